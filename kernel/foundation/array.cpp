// ElemArray: copies of fixed-size elements in one zero-filled block.
#include "kernel/foundation/array.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kernel/foundation/status.h"

namespace {

// The index is widened before multiplying, so the byte offset is not computed in int. An index
// equal to the capacity gives the end of the block, which is fine for empty moves.
char* At(ElemArray* array, int index)
{
    return static_cast<char*>(array->data) + static_cast<std::size_t>(index) * array->elemSize;
}

std::size_t Bytes(const ElemArray* array, int count) { return static_cast<std::size_t>(count) * array->elemSize; }

// Zeroes the elements from the index on. Those past the high-water mark (and the count) are zero already, so a
// clear costs what was used since the last one, not the capacity: a walk that clears a path sized for every trace
// after each short chain would otherwise grow with the square of the traces.
void ZeroFrom(ElemArray* array, int index)
{
    // The high-water mark reaches elements a caller has just dropped from the count: truncating 10
    // to 3 clears places 3 to 9. The capacity caps it because ARRShrink can leave the mark above
    // the block's size.
    const int end = std::min(array->capacity, std::max(array->count, array->highWater));
    if (array->data != nullptr && index < end) std::memset(At(array, index), 0, Bytes(array, end - index));
}

// Adds one step at most, which is enough because callers add a single element. After ARRShrink
// emptied the array, capacity 0 grows to growStep.
int GrowWhenFull(ElemArray* array)
{
    if (array->count < array->capacity) return KRT_OK;
    return ARRGrow(array, array->capacity + array->growStep);
}

void Counted(ElemArray* array)
{
    ++array->count;
    if (array->highWater < array->count) array->highWater = array->count;
}

} // namespace

int ARRCreate(int elemSize, int capacity, int growStep, ElemArray** outArray)
{
    // A negative element size would turn every copy into a huge one: refused like 0.
    if (outArray == nullptr || capacity <= 0 || elemSize <= 0) return KRT_ERR_ARG;
    ElemArray* array = static_cast<ElemArray*>(std::calloc(1, sizeof(ElemArray)));
    if (array == nullptr) return KRT_ERR_NOMEM;
    array->data = std::calloc(static_cast<std::size_t>(capacity), static_cast<std::size_t>(elemSize));
    if (array->data == nullptr) {
        std::free(array);
        return KRT_ERR_NOMEM;
    }
    array->elemSize = elemSize;
    array->capacity = capacity;
    // A step of 0 would let GrowWhenFull succeed without making room, so it is replaced here.
    array->growStep = growStep > 0 ? growStep : 5;
    *outArray = array;
    return KRT_OK;
}

void ARRFree(ElemArray* array)
{
    if (array == nullptr) return;
    std::free(array->data);
    std::free(array);
}

int ARRAppend(const void* element, ElemArray* array)
{
    // A null array passes index 0 only to reach the null check in ARRInsertAt.
    return ARRInsertAt(element, array != nullptr ? array->count : 0, array);
}

int ARRInsertAt(const void* element, int index, ElemArray* array)
{
    if (array == nullptr || element == nullptr || index < 0 || index > array->count) return KRT_ERR_ARG;
    // Must come before any At call, since growing replaces the block. The element must lie outside
    // this array, because growing frees the old block and the shift below moves its contents.
    if (GrowWhenFull(array) != KRT_OK) return KRT_ERR_NOMEM;
    // With count 4 and index 1, elements 1 to 3 move to 2 to 4; an append moves zero bytes. The
    // ranges overlap, so memmove is required.
    std::memmove(At(array, index + 1), At(array, index), Bytes(array, array->count - index));
    std::memcpy(At(array, index), element, array->elemSize);
    Counted(array);
    return KRT_OK;
}

int ARRRemoveAt(ElemArray* array, int index)
{
    if (array == nullptr || index < 0 || index >= array->count) return KRT_OK;
    // Removing index 1 of 4 moves two elements down; removing the last moves none.
    std::memmove(At(array, index), At(array, index + 1), Bytes(array, array->count - index - 1));
    --array->count;
    // Clears the place just vacated, which still holds a duplicate of the last element, so that
    // unused places stay zero.
    ZeroFrom(array, array->count);
    return KRT_OK;
}

int ARRDropThrough(ElemArray* array, int index)
{
    if (array == nullptr || index < 0 || index >= array->count) return KRT_OK;
    // Dropping everything goes through ARRClear, which also resets the high-water mark; a partial
    // drop keeps it.
    if (index == array->count - 1) return ARRClear(array);
    const int rest = array->count - index - 1;
    std::memmove(At(array, 0), At(array, index + 1), Bytes(array, rest));
    array->count = rest;
    ZeroFrom(array, rest);
    return KRT_OK;
}

int ARRTruncate(ElemArray* array, int newCount)
{
    if (array == nullptr || newCount < 0 || newCount >= array->count) return KRT_OK;
    // The old count is not lost to ZeroFrom: the high-water mark is at least that large and still
    // bounds the range to clear.
    array->count = newCount;
    ZeroFrom(array, newCount);
    return KRT_OK;
}

int ARRSwap(ElemArray* array, int first, int second)
{
    if (array == nullptr || first < 0 || second < 0 || first >= array->count || second >= array->count)
        return KRT_ERR_ARG;
    // Besides saving the allocation, this keeps memcpy from being given the same region twice.
    if (first == second) return KRT_OK;
    void* scratch = std::malloc(static_cast<std::size_t>(array->elemSize));
    if (scratch == nullptr) return KRT_ERR_NOMEM;
    std::memcpy(scratch, At(array, first), array->elemSize);
    std::memcpy(At(array, first), At(array, second), array->elemSize);
    std::memcpy(At(array, second), scratch, array->elemSize);
    std::free(scratch);
    return KRT_OK;
}

int ARRReverse(ElemArray* array)
{
    if (array == nullptr) return KRT_ERR_ARG;
    // The middle element of an odd count stays put. A failed swap ends the loop with the outer
    // pairs already exchanged.
    for (int i = 0; i < array->count / 2; ++i) {
        int status = ARRSwap(array, i, array->count - 1 - i);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

int ARRCopy(ElemArray* array, ElemArray** outArray)
{
    if (array == nullptr || outArray == nullptr) return KRT_ERR_ARG;
    ElemArray* copy = nullptr;
    int status = ARRCreate(array->elemSize, array->capacity, array->growStep, &copy);
    if (status != KRT_OK) return status;
    // Only used elements are copied; the places beyond them are already zero from ARRCreate.
    std::memcpy(copy->data, array->data, Bytes(array, array->count));
    copy->count = array->count;
    copy->highWater = array->highWater;
    *outArray = copy;
    return KRT_OK;
}

int ARRMoveAll(ElemArray* target, ElemArray* source)
{
    if (target == nullptr || source == nullptr || target->elemSize != source->elemSize) return KRT_ERR_ARG;
    // Going on would double the count and then empty the very array that received the elements.
    if (target == source) return KRT_OK;
    const int total = target->count + source->count;
    // Grows to exactly the total, without adding a step, so the next append may grow again.
    if (total > target->capacity && ARRGrow(target, total) != KRT_OK) return KRT_ERR_NOMEM;
    std::memcpy(At(target, target->count), source->data, Bytes(source, source->count));
    target->count = total;
    if (target->highWater < total) target->highWater = total;
    // The source keeps its block and high-water mark, and that mark tells ZeroFrom how far the
    // moved elements reached.
    source->count = 0;
    ZeroFrom(source, 0);
    return KRT_OK;
}

int ARRClear(ElemArray* array)
{
    if (array == nullptr) return KRT_ERR_ARG;
    // Must run before the two resets: ZeroFrom takes its range from count and highWater, and with
    // both at 0 it would clear nothing.
    ZeroFrom(array, 0);
    array->count = 0;
    array->highWater = 0;
    return KRT_OK;
}

int ARRSort(ElemArray* array, ARRCompareFn compare)
{
    if (array == nullptr || compare == nullptr) return KRT_ERR_ARG;
    // Also keeps qsort away from the null block of an array emptied by ARRShrink.
    if (array->count > 1)
        std::qsort(array->data, static_cast<std::size_t>(array->count), static_cast<std::size_t>(array->elemSize),
                   compare);
    return KRT_OK;
}

int ARRCount(ElemArray* array) { return array != nullptr ? array->count : 0; }

int ARRBytesUsed(ElemArray* array) { return array != nullptr ? array->count * array->elemSize : 0; }

int ARRBytesAllocated(ElemArray* array) { return array != nullptr ? array->capacity * array->elemSize : 0; }

int ARRGrow(ElemArray* array, int newCapacity)
{
    if (array == nullptr) return KRT_ERR_ARG;
    if (newCapacity <= array->capacity) return KRT_OK;
    // A fresh calloc block rather than realloc, because the added places must be zero: ZeroFrom
    // never clears beyond the high-water mark. The old block is freed only once the new one
    // exists, so failure changes nothing.
    void* block = std::calloc(static_cast<std::size_t>(newCapacity), static_cast<std::size_t>(array->elemSize));
    if (block == nullptr) return KRT_ERR_NOMEM;
    if (array->data != nullptr) std::memcpy(block, array->data, Bytes(array, array->capacity));
    std::free(array->data);
    array->data = block;
    array->capacity = newCapacity;
    return KRT_OK;
}

int ARRShrink(ElemArray* array)
{
    if (array == nullptr) return KRT_ERR_ARG;
    if (array->count == array->capacity) return KRT_OK;
    if (array->count == 0) {
        // An empty array keeps no block; the next append grows it again.
        std::free(array->data);
        // Data and capacity are reset together, so the next append sees a full array and allocates
        // through ARRGrow.
        array->data = nullptr;
        array->capacity = 0;
        return KRT_OK;
    }
    // count is above 0 here, so realloc never gets a zero size. On failure the old block remains
    // valid and the array is unchanged.
    void* block = std::realloc(array->data, Bytes(array, array->count));
    if (block == nullptr) return KRT_ERR_NOMEM;
    array->data = block;
    array->capacity = array->count;
    return KRT_OK;
}
