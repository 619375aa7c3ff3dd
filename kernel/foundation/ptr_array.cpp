// PtrArray: the pointer twin of ElemArray. Each operation runs the element
// array's code on a view of the pointer array whose elements are the slots,
// so both twins share one implementation of every rule.
#include <cstdlib>

#include "kernel/foundation/array.h"
#include "kernel/foundation/status.h"

namespace {

// The view borrows the slot block rather than copying it. The initializer is positional, so the
// values must stay in ElemArray's member order.
ElemArray ViewOf(const PtrArray* array)
{
    return ElemArray{array->slots,     static_cast<int32_t>(sizeof(void*)),
                     array->count,     array->capacity,
                     array->highWater, array->growStep};
}

// The element size is not carried back: a pointer array has no such field, and ViewOf supplies
// sizeof(void*) again each time.
void StoreView(const ElemArray& view, PtrArray* array)
{
    array->slots = static_cast<void**>(view.data);
    array->count = view.count;
    array->capacity = view.capacity;
    array->highWater = view.highWater;
    array->growStep = view.growStep;
}

// Runs an element-array operation on the pointer array's view and keeps its effect.
template <typename Operation>
int OnView(PtrArray* array, Operation operation)
{
    ElemArray view = ViewOf(array);
    int status = operation(&view);
    // Stored back whatever the status, because the operation may have replaced the block; without
    // this the array would keep the old address and counts.
    StoreView(view, array);
    return status;
}

} // namespace

int ARRPtrCreate(int capacity, int growStep, PtrArray** outArray)
{
    if (outArray == nullptr || capacity <= 0) return KRT_ERR_ARG;
    ElemArray* created = nullptr;
    int status = ARRCreate(static_cast<int>(sizeof(void*)), capacity, growStep, &created);
    if (status != KRT_OK) return status;
    PtrArray* array = static_cast<PtrArray*>(std::calloc(1, sizeof(PtrArray)));
    if (array == nullptr) {
        // The created array still owns its block here, so it is released as a whole.
        ARRFree(created);
        return KRT_ERR_NOMEM;
    }
    StoreView(*created, array);
    // Plain free on the header alone: ARRFree would take the slots that `array` has just adopted.
    std::free(created); // the block now belongs to the pointer array
    *outArray = array;
    return KRT_OK;
}

void ARRPtrFree(PtrArray* array)
{
    if (array == nullptr) return;
    // Frees the slots but not what they point to; the pointed-to objects stay with the caller.
    std::free(array->slots);
    std::free(array);
}

int ARRPtrAppend(void* pointer, PtrArray* array)
{
    if (array == nullptr) return KRT_ERR_ARG;
    // The element is the pointer itself, so its address is passed; passing `pointer` would store
    // bytes of the object instead. A null pointer is accepted as an element here.
    return OnView(array, [&](ElemArray* view) { return ARRAppend(&pointer, view); });
}

int ARRPtrInsertAt(void* pointer, int index, PtrArray* array)
{
    // Unlike appending, inserting refuses a null pointer.
    if (array == nullptr || pointer == nullptr) return KRT_ERR_ARG;
    return OnView(array, [&](ElemArray* view) { return ARRInsertAt(&pointer, index, view); });
}

int ARRPtrRemoveAt(PtrArray* array, int index)
{
    // Removing from a null array counts as done, as in the two functions below, while adding to
    // one is an argument error.
    if (array == nullptr) return KRT_OK;
    return OnView(array, [&](ElemArray* view) { return ARRRemoveAt(view, index); });
}

int ARRPtrDropThrough(PtrArray* array, int index)
{
    if (array == nullptr) return KRT_OK;
    return OnView(array, [&](ElemArray* view) { return ARRDropThrough(view, index); });
}

int ARRPtrTruncate(PtrArray* array, int newCount)
{
    if (array == nullptr) return KRT_OK;
    return OnView(array, [&](ElemArray* view) { return ARRTruncate(view, newCount); });
}

int ARRPtrSwap(PtrArray* array, int first, int second)
{
    if (array == nullptr || first < 0 || second < 0 || first >= array->count || second >= array->count)
        return KRT_ERR_ARG;
    void* kept = array->slots[first];
    array->slots[first] = array->slots[second];
    array->slots[second] = kept;
    return KRT_OK;
}

int ARRPtrReverse(PtrArray* array)
{
    if (array == nullptr) return KRT_ERR_ARG;
    // Swaps from both ends towards the middle: with 5 slots, 0 with 4 and 1 with 3, while slot 2
    // stays. The indices are in range by construction, so the status of the swap is not looked at.
    for (int i = 0; i < array->count / 2; ++i) ARRPtrSwap(array, i, array->count - 1 - i);
    return KRT_OK;
}

int ARRPtrCopy(PtrArray* array, PtrArray** outArray)
{
    if (array == nullptr || outArray == nullptr) return KRT_ERR_ARG;
    // The copy gets its own slots holding the same pointers, so both arrays then refer to the same
    // objects.
    ElemArray view = ViewOf(array);
    ElemArray* copied = nullptr;
    int status = ARRCopy(&view, &copied);
    if (status != KRT_OK) return status;
    PtrArray* copy = static_cast<PtrArray*>(std::calloc(1, sizeof(PtrArray)));
    if (copy == nullptr) {
        ARRFree(copied);
        return KRT_ERR_NOMEM;
    }
    StoreView(*copied, copy);
    std::free(copied);
    *outArray = copy;
    return KRT_OK;
}

int ARRPtrMoveAll(PtrArray* target, PtrArray* source)
{
    if (target == nullptr || source == nullptr) return KRT_ERR_ARG;
    // Two views of one array would overwrite each other when stored back, so a move onto itself
    // stops here.
    if (target == source) return KRT_OK;
    ElemArray sourceView = ViewOf(source);
    int status = OnView(target, [&](ElemArray* view) { return ARRMoveAll(view, &sourceView); });
    // OnView keeps the target's changes; the source's view lies outside it and must be stored by
    // hand, also after a failure.
    StoreView(sourceView, source);
    return status;
}

int ARRPtrClear(PtrArray* array)
{
    if (array == nullptr) return KRT_ERR_ARG;
    return OnView(array, [](ElemArray* view) { return ARRClear(view); });
}

int ARRPtrSort(PtrArray* array, ARRCompareFn compare)
{
    if (array == nullptr) return KRT_ERR_ARG;
    return OnView(array, [&](ElemArray* view) { return ARRSort(view, compare); });
}

int ARRPtrCount(PtrArray* array) { return array != nullptr ? array->count : 0; }

int ARRPtrGrow(PtrArray* array, int newCapacity)
{
    if (array == nullptr) return KRT_ERR_ARG;
    return OnView(array, [&](ElemArray* view) { return ARRGrow(view, newCapacity); });
}

int ARRPtrShrink(PtrArray* array)
{
    if (array == nullptr) return KRT_ERR_ARG;
    return OnView(array, [](ElemArray* view) { return ARRShrink(view); });
}
