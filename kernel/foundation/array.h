#pragma once
// Growable arrays: `ElemArray` holds copies of fixed-size elements in one
// contiguous block, `PtrArray` holds pointers it does not own. Both grow by a
// fixed step and remember the largest count reached since the last clear.
// Removes, drops and truncations with an index out of range remove nothing
// and return 0: dropping through index -1 is how callers remove nothing.

#include <cstdint>

// Copies of fixed-size elements in one zero-filled block.
struct ElemArray {
    void* data;        // capacity x elemSize bytes
    int32_t elemSize;  // bytes per element, positive
    int32_t count;     // elements in use
    int32_t capacity;  // elements the block holds
    int32_t highWater; // largest count since creation or the last clear
    int32_t growStep;  // elements added when full (5 when created with <= 0)
};

// Pointers the array does not own, in one null-filled slot block.
struct PtrArray {
    void** slots;      // capacity pointer slots
    int32_t count;     // slots in use
    int32_t capacity;  // slots allocated
    int32_t highWater; // largest count since creation or the last clear
    int32_t growStep;  // slots added when full (5 when created with <= 0)
};

// Comparator of two elements or two slots, as for qsort.
typedef int (*ARRCompareFn)(const void* first, const void* second);

// ---- ElemArray ----
// New array of `capacity` zero elements; -2 for capacity or size <= 0; -7; *outArray set only on success.
int ARRCreate(int elemSize, int capacity, int growStep, ElemArray** outArray);
// Frees the block and the header; nothing for null.
void ARRFree(ElemArray* array);
// Copies the element to the end, growing first when full; -2 for a null array or element; -7.
int ARRAppend(const void* element, ElemArray* array);
// Inserts a copy at index 0..count; -2 for null arguments or an index outside; -7.
int ARRInsertAt(const void* element, int index, ElemArray* array);
// Removes the element at the index (later ones move down); 0 also when nothing was removed.
int ARRRemoveAt(ElemArray* array, int index);
// Removes elements 0..index; the rest moves to the front; 0 also when nothing was removed.
int ARRDropThrough(ElemArray* array, int index);
// Zeroes the places from the new count up and sets the count; 0 also when nothing changed.
int ARRTruncate(ElemArray* array, int newCount);
// Exchanges two elements; -2 for a null array or an index outside 0..count-1; -7.
int ARRSwap(ElemArray* array, int first, int second);
// Reverses the elements in place; -2 for a null array.
int ARRReverse(ElemArray* array);
// New array with the same size, capacity, step, count, high-water mark and elements; -2; -7.
int ARRCopy(ElemArray* array, ElemArray** outArray);
// Appends all of `source` to `target` and empties `source`; -2 for null or differing sizes; -7.
int ARRMoveAll(ElemArray* target, ElemArray* source);
// Zeroes the whole block; count and high-water mark 0; -2 for null.
int ARRClear(ElemArray* array);
// Sorts the used elements with qsort; -2 for null.
int ARRSort(ElemArray* array, ARRCompareFn compare);
// The count; 0 for null.
int ARRCount(ElemArray* array);
// count x elemSize; 0 for null.
int ARRBytesUsed(ElemArray* array);
// capacity x elemSize; 0 for null.
int ARRBytesAllocated(ElemArray* array);
// Enlarges the block to `newCapacity` places (never shrinks); -2 for null; -7 with the array unchanged.
int ARRGrow(ElemArray* array, int newCapacity);
// Resizes the block to exactly `count` places (an empty array keeps no block); -2 for null; -7.
int ARRShrink(ElemArray* array);

// ---- PtrArray ----
// New array of `capacity` null slots; -2 for capacity <= 0; -7; *outArray set only on success.
int ARRPtrCreate(int capacity, int growStep, PtrArray** outArray);
// Frees the slot block and the header (never what the slots point to); nothing for null.
void ARRPtrFree(PtrArray* array);
// Stores the pointer (null allowed) at the end, growing first when full; -2 for a null array; -7.
int ARRPtrAppend(void* pointer, PtrArray* array);
// Inserts a non-null pointer at index 0..count; -2 for null arguments or an index outside; -7.
int ARRPtrInsertAt(void* pointer, int index, PtrArray* array);
// Removes the slot at the index (later ones move down); 0 also when nothing was removed.
int ARRPtrRemoveAt(PtrArray* array, int index);
// Removes slots 0..index; the rest moves to the front; 0 also when nothing was removed.
int ARRPtrDropThrough(PtrArray* array, int index);
// Nulls the slots from the new count up and sets the count; 0 also when nothing changed.
int ARRPtrTruncate(PtrArray* array, int newCount);
// Exchanges two slots; -2 for a null array or an index outside 0..count-1.
int ARRPtrSwap(PtrArray* array, int first, int second);
// Reverses the slots in place; -2 for a null array.
int ARRPtrReverse(PtrArray* array);
// New array with the same capacity, step, count, high-water mark and pointers; -2; -7.
int ARRPtrCopy(PtrArray* array, PtrArray** outArray);
// Appends all of `source` to `target` and empties `source`; -2 for null; -7.
int ARRPtrMoveAll(PtrArray* target, PtrArray* source);
// Nulls every slot; count and high-water mark 0; -2 for null.
int ARRPtrClear(PtrArray* array);
// Sorts the used slots with qsort (the comparator gets slot addresses); -2 for null.
int ARRPtrSort(PtrArray* array, ARRCompareFn compare);
// The count; 0 for null.
int ARRPtrCount(PtrArray* array);
// Enlarges the slot block to `newCapacity` (never shrinks); -2 for null; -7 with the array unchanged.
int ARRPtrGrow(PtrArray* array, int newCapacity);
// Resizes the slot block to exactly `count` (an empty array keeps no block); -2 for null; -7.
int ARRPtrShrink(PtrArray* array);
