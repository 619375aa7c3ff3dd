#pragma once
// Growable arrays: `ElemArray` holds copies of fixed-size elements in one
// contiguous block, `PtrArray` holds pointers it does not own. Both grow by a
// fixed step and remember the largest count reached since the last clear.
// Removes, drops and truncations with an index out of range remove nothing
// and return 0: dropping through index -1 is how callers remove nothing.

#include <cstdint>

// Copies of fixed-size elements in one zero-filled block.
struct ElemArray {
    void* data;        // capacity x elemSize bytes; owned
    int32_t elemSize;  // bytes per element, positive
    int32_t count;     // elements in use
    int32_t capacity;  // elements the block holds
    int32_t highWater; // largest count since creation or the last clear
    int32_t growStep;  // elements added when full (5 when created with <= 0)
};

// Pointers the array does not own, in one null-filled slot block.
struct PtrArray {
    void** slots;      // capacity pointer slots; the block owned, what the slots point to never
    int32_t count;     // slots in use
    int32_t capacity;  // slots allocated
    int32_t highWater; // largest count since creation or the last clear
    int32_t growStep;  // slots added when full (5 when created with <= 0)
};

// Comparator of two elements or two slots, as for qsort.
typedef int (*ARRCompareFn)(const void* first, const void* second);

// ---- ElemArray (array.cpp) ----
// New array of `capacity` zero elements; KRT_ERR_ARG for capacity or size <= 0; KRT_ERR_NOMEM; *outArray set only on success.
int ARRCreate(int elemSize, int capacity, int growStep, ElemArray** outArray);
// Frees the block and the header; nothing for null.
void ARRFree(ElemArray* array);
// Copies the element to the end, growing first when full; KRT_ERR_ARG for a null array or element; KRT_ERR_NOMEM.
int ARRAppend(const void* element, ElemArray* array);
// Inserts a copy at index 0..count; KRT_ERR_ARG for null arguments or an index outside; KRT_ERR_NOMEM.
int ARRInsertAt(const void* element, int index, ElemArray* array);
// Removes the element at the index (later ones move down); 0 also when nothing was removed.
int ARRRemoveAt(ElemArray* array, int index);
// Removes elements 0..index; the rest moves to the front; 0 also when nothing was removed.
int ARRDropThrough(ElemArray* array, int index);
// Zeroes the places from the new count up and sets the count; 0 also when nothing changed.
int ARRTruncate(ElemArray* array, int newCount);
// Exchanges two elements; KRT_ERR_ARG for a null array or an index outside 0..count-1; KRT_ERR_NOMEM.
int ARRSwap(ElemArray* array, int first, int second);
// Reverses the elements in place; KRT_ERR_ARG for a null array.
int ARRReverse(ElemArray* array);
// New array with the same size, capacity, step, count, high-water mark and elements; KRT_ERR_ARG; KRT_ERR_NOMEM.
int ARRCopy(ElemArray* array, ElemArray** outArray);
// Appends all of `source` to `target` and empties `source`; KRT_ERR_ARG for null or differing sizes; KRT_ERR_NOMEM.
int ARRMoveAll(ElemArray* target, ElemArray* source);
// Zeroes the whole block; count and high-water mark 0; KRT_ERR_ARG for null.
int ARRClear(ElemArray* array);
// Sorts the used elements with qsort; KRT_ERR_ARG for null.
int ARRSort(ElemArray* array, ARRCompareFn compare);
// The count; 0 for null.
int ARRCount(ElemArray* array);
// count x elemSize; 0 for null.
int ARRBytesUsed(ElemArray* array);
// capacity x elemSize; 0 for null.
int ARRBytesAllocated(ElemArray* array);
// Enlarges the block to `newCapacity` places (never shrinks); KRT_ERR_ARG for null; KRT_ERR_NOMEM with the array unchanged.
int ARRGrow(ElemArray* array, int newCapacity);
// Resizes the block to exactly `count` places (an empty array keeps no block); KRT_ERR_ARG for null; KRT_ERR_NOMEM.
int ARRShrink(ElemArray* array);

// ---- PtrArray (ptr_array.cpp): each call runs its ElemArray twin on the slot block ----
// New array of `capacity` null slots; KRT_ERR_ARG for capacity <= 0; KRT_ERR_NOMEM; *outArray set only on success.
int ARRPtrCreate(int capacity, int growStep, PtrArray** outArray);
// Frees the slot block and the header (never what the slots point to); nothing for null.
void ARRPtrFree(PtrArray* array);
// Stores the pointer (null allowed) at the end, growing first when full; KRT_ERR_ARG for a null array; KRT_ERR_NOMEM.
int ARRPtrAppend(void* pointer, PtrArray* array);
// Inserts a non-null pointer at index 0..count; KRT_ERR_ARG for null arguments or an index outside; KRT_ERR_NOMEM.
int ARRPtrInsertAt(void* pointer, int index, PtrArray* array);
// Removes the slot at the index (later ones move down); 0 also when nothing was removed.
int ARRPtrRemoveAt(PtrArray* array, int index);
// Removes slots 0..index; the rest moves to the front; 0 also when nothing was removed.
int ARRPtrDropThrough(PtrArray* array, int index);
// Nulls the slots from the new count up and sets the count; 0 also when nothing changed.
int ARRPtrTruncate(PtrArray* array, int newCount);
// Exchanges two slots; KRT_ERR_ARG for a null array or an index outside 0..count-1.
int ARRPtrSwap(PtrArray* array, int first, int second);
// Reverses the slots in place; KRT_ERR_ARG for a null array.
int ARRPtrReverse(PtrArray* array);
// New array with the same capacity, step, count, high-water mark and pointers; KRT_ERR_ARG; KRT_ERR_NOMEM.
int ARRPtrCopy(PtrArray* array, PtrArray** outArray);
// Appends all of `source` to `target` and empties `source`; KRT_ERR_ARG for null; KRT_ERR_NOMEM.
int ARRPtrMoveAll(PtrArray* target, PtrArray* source);
// Nulls every slot; count and high-water mark 0; KRT_ERR_ARG for null.
int ARRPtrClear(PtrArray* array);
// Sorts the used slots with qsort (the comparator gets slot addresses); KRT_ERR_ARG for null.
int ARRPtrSort(PtrArray* array, ARRCompareFn compare);
// The count; 0 for null.
int ARRPtrCount(PtrArray* array);
// Enlarges the slot block to `newCapacity` (never shrinks); KRT_ERR_ARG for null; KRT_ERR_NOMEM with the array unchanged.
int ARRPtrGrow(PtrArray* array, int newCapacity);
// Resizes the slot block to exactly `count` (an empty array keeps no block); KRT_ERR_ARG for null; KRT_ERR_NOMEM.
int ARRPtrShrink(PtrArray* array);
