/*
 * Stores element copies or pointers in a ring of equal blocks, growing by one block when count
 * reaches capacity. SlotAddress turns an index into an address and relies on capacity being blocks
 * x blockSize, so linking a block and raising capacity belong together. The two families differ
 * mainly in slot width: an element slot is twice the element size, a pointer slot exactly one
 * pointer. Sorting runs one shared selection sort over each family's getter and swap, which moves
 * contents between slots, so a kept address can show another element afterwards.
 */
#include "kernel/foundation/chunk_array.h"

#include <cstdlib>
#include <cstring>

#include "kernel/foundation/ring_nodes.h"
#include "kernel/foundation/status.h"

namespace {

// Locates slot `index % blockSize` of block `index / blockSize`; null when there is no such block. The last
// block (capacity / blockSize - 1) is the head's prev: appends, which mostly write there, need no walk.
char* SlotAddress(RNode* blocks, int blockSize, int capacity, std::size_t slotBytes, int index)
{
    // Division truncates toward zero, so with blockSize 4 index -1 would give block 0 and slot -1,
    // an address in front of the block.
    if (index < 0) return nullptr;
    RNode* block = nullptr;
    // With blockSize 4 and capacity 12, index 9 is in block 2 = 12 / 4 - 1, so the head's prev is
    // taken and the slot is 9 % 4 = 1.
    if (blocks && index / blockSize == capacity / blockSize - 1)
        block = blocks->prev;
    else
        LSTNodeAt(blocks, index / blockSize, &block);
    if (block == nullptr) return nullptr;
    return static_cast<char*>(block->data) + static_cast<std::size_t>(index % blockSize) * slotBytes;
}

// The stride between elements: the element fills the first half of its slot. For elemSize 12 the
// elements of a block start at bytes 0, 24, 48 and so on.
std::size_t ElemSlotBytes(const ChunkArray* array) { return 2 * static_cast<std::size_t>(array->elemSize); }

// Gives the slot itself, so that reads, writes and swaps share it. Callers dereference the result
// unchecked and must pass an index from 0 to capacity - 1.
void** PtrSlot(ChunkPtrArray* array, int index)
{
    return reinterpret_cast<void**>(
        SlotAddress(array->blocks, array->blockSize, array->capacity, sizeof(void*), index));
}

bool InRange(int index, int count) { return index >= 0 && index < count; }

// Adds a block of `blockBytes` nominal bytes (allocated at twice that) to a block ring.
int AddBlock(RNode** blocks, std::size_t blockBytes)
{
    // The doubled allocation is what makes room for element slots: 4 elements of 12 bytes ask for
    // 48 and get 96, four slots of 24. Pointer slots use only the first half.
    RNode* node = RNODENew(static_cast<int>(blockBytes));
    if (node == nullptr) return KRT_ERR_NOMEM;
    return LSTNodeAppend(node, blocks);
}

void ZeroBlocks(RNode* blocks, std::size_t blockBytes)
{
    // The ring has no null end, so the node count bounds the walk. `blocks` is a copy of the
    // caller's head, which stays where it is.
    for (int i = 0, n = LSTNodeCount(blocks); i < n; ++i, blocks = blocks->next)
        std::memset(blocks->data, 0, 2 * blockBytes);
}

void Counted(int32_t& count, int32_t& highWater)
{
    ++count;
    if (highWater < count) highWater = count;
}

// Selection sort by position: for each place, the first smallest of the rest
// (by the comparator on what `itemAt` gives) is swapped in.
template <typename ItemAt, typename Swap>
int SelectionSort(int count, ARRCompareFn compare, ItemAt itemAt, Swap swap)
{
    for (int i = 0; i < count; ++i) {
        int candidate = i;
        for (int j = i + 1; j < count; ++j) {
            // Only a strictly smaller item takes over, yet the sort is not stable: for 2a, 2b, 1
            // the first swap gives 1, 2b, 2a.
            if (compare(itemAt(candidate), itemAt(j)) > 0) candidate = j;
        }
        // Called even when i is already the right place, so `swap` must accept equal indexes. A
        // failure stops the sort with the array partly ordered.
        int status = swap(i, candidate);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

} // namespace

int ARRChunkCreate(int elemSize, int blockSize, ChunkArray** outArray)
{
    if (outArray == nullptr || elemSize <= 0 || blockSize <= 0) return KRT_ERR_ARG;
    // Zeroed memory gives the empty ring, count 0 and capacity 0 that the first ARRChunkAddBlock
    // builds on.
    ChunkArray* array = static_cast<ChunkArray*>(std::calloc(1, sizeof(ChunkArray)));
    if (array == nullptr) return KRT_ERR_NOMEM;
    array->elemSize = elemSize;
    array->blockSize = blockSize;
    // Needs elemSize and blockSize set beforehand, since the block's byte size comes from them.
    if (ARRChunkAddBlock(array) != KRT_OK) {
        std::free(array);
        return KRT_ERR_NOMEM;
    }
    *outArray = array;
    return KRT_OK;
}

int ARRChunkPtrCreate(int blockSize, ChunkPtrArray** outArray)
{
    if (outArray == nullptr || blockSize <= 0) return KRT_ERR_ARG;
    ChunkPtrArray* array = static_cast<ChunkPtrArray*>(std::calloc(1, sizeof(ChunkPtrArray)));
    if (array == nullptr) return KRT_ERR_NOMEM;
    array->blockSize = blockSize;
    if (ARRChunkPtrAddBlock(array) != KRT_OK) {
        std::free(array);
        return KRT_ERR_NOMEM;
    }
    *outArray = array;
    return KRT_OK;
}

void ARRChunkFree(ChunkArray* array)
{
    if (array == nullptr) return;
    RNODEFreeRing(&array->blocks);
    std::free(array);
}

void ARRChunkPtrFree(ChunkPtrArray* array)
{
    if (array == nullptr) return;
    RNODEFreeRing(&array->blocks);
    std::free(array);
}

int ARRChunkAddBlock(ChunkArray* array)
{
    if (array == nullptr) return KRT_ERR_ARG;
    int status = AddBlock(&array->blocks, static_cast<std::size_t>(array->blockSize) * array->elemSize);
    // Raised only once the block is linked; otherwise SlotAddress would take the head's prev for a
    // block that is not there.
    if (status == KRT_OK) array->capacity += array->blockSize;
    return status;
}

int ARRChunkPtrAddBlock(ChunkPtrArray* array)
{
    if (array == nullptr) return KRT_ERR_ARG;
    int status = AddBlock(&array->blocks, static_cast<std::size_t>(array->blockSize) * sizeof(void*));
    if (status == KRT_OK) array->capacity += array->blockSize;
    return status;
}

int ARRChunkAppend(const void* element, ChunkArray* array)
{
    if (array == nullptr || element == nullptr) return KRT_ERR_ARG;
    // With blockSize 4 the fifth append finds count 4 = capacity 4 and grows to 8, so index 4 is
    // slot 0 of the new block. After a clear, the kept blocks are filled again before any is
    // added.
    if (array->count == array->capacity && ARRChunkAddBlock(array) != KRT_OK) return KRT_ERR_NOMEM;
    char* slot = SlotAddress(array->blocks, array->blockSize, array->capacity, ElemSlotBytes(array), array->count);
    std::memcpy(slot, element, array->elemSize);
    Counted(array->count, array->highWater);
    return KRT_OK;
}

int ARRChunkPtrAppend(void* pointer, ChunkPtrArray* array)
{
    if (array == nullptr || pointer == nullptr) return KRT_ERR_ARG;
    if (array->count == array->capacity && ARRChunkPtrAddBlock(array) != KRT_OK) return KRT_ERR_NOMEM;
    *PtrSlot(array, array->count) = pointer;
    Counted(array->count, array->highWater);
    return KRT_OK;
}

void* ARRChunkGetAt(ChunkArray* array, int index)
{
    if (array == nullptr || !InRange(index, array->count)) return nullptr;
    return SlotAddress(array->blocks, array->blockSize, array->capacity, ElemSlotBytes(array), index);
}

void* ARRChunkPtrGetAt(ChunkPtrArray* array, int index)
{
    // The bound is count, not capacity: slots past the last append exist but are not read.
    if (array == nullptr || !InRange(index, array->count)) return nullptr;
    return *PtrSlot(array, index);
}

void ARRChunkPtrSetAt(ChunkPtrArray* array, int index, void* pointer)
{
    // Unlike ARRChunkPtrAppend this accepts a null pointer, so a null from ARRChunkPtrGetAt can
    // also mean a slot set to null here, and a sort would pass that null to its comparator.
    if (array != nullptr && InRange(index, array->count)) *PtrSlot(array, index) = pointer;
}

void* ARRChunkNextAt(ChunkArray* array, int index, void* previous)
{
    if (array == nullptr || index < 0) return nullptr;
    // Inside a block the next slot is one stride on; at a block's first index `previous` is
    // ignored and the block is looked up, so a loop may start at 0 with null. With blockSize 4,
    // indexes 0, 4 and 8 do the lookup. The index is not compared with count, so the caller must
    // stop there.
    if (index % array->blockSize != 0)
        return previous != nullptr ? static_cast<char*>(previous) + ElemSlotBytes(array) : nullptr;
    return SlotAddress(array->blocks, array->blockSize, array->capacity, ElemSlotBytes(array), index);
}

void ARRChunkClear(ChunkArray* array)
{
    if (array == nullptr) return;
    // The whole block is zeroed, not only its first half, so that no stale
    // element bytes outlive the clear.
    ZeroBlocks(array->blocks, static_cast<std::size_t>(array->blockSize) * array->elemSize);
    array->count = 0;
    array->highWater = 0;
}

void ARRChunkPtrClear(ChunkPtrArray* array)
{
    if (array == nullptr) return;
    ZeroBlocks(array->blocks, static_cast<std::size_t>(array->blockSize) * sizeof(void*));
    array->count = 0;
    array->highWater = 0;
}

int ARRChunkSwap(ChunkArray* array, int first, int second)
{
    if (array == nullptr || !InRange(first, array->count) || !InRange(second, array->count)) return KRT_ERR_ARG;
    // SelectionSort relies on this for items already in place; it saves the allocation and keeps
    // memcpy from copying a slot onto itself.
    if (first == second) return KRT_OK;
    void* scratch = std::calloc(2, static_cast<std::size_t>(array->elemSize));
    // Checked before anything is copied, so running out of memory leaves both elements whole, and
    // a sort that stops here has lost none.
    if (scratch == nullptr) return KRT_ERR_NOMEM;
    void* a = ARRChunkGetAt(array, first);
    void* b = ARRChunkGetAt(array, second);
    std::memcpy(scratch, a, array->elemSize);
    std::memcpy(a, b, array->elemSize);
    std::memcpy(b, scratch, array->elemSize);
    std::free(scratch);
    return KRT_OK;
}

int ARRChunkPtrSwap(ChunkPtrArray* array, int first, int second)
{
    if (array == nullptr || !InRange(first, array->count) || !InRange(second, array->count)) return KRT_ERR_ARG;
    void** a = PtrSlot(array, first);
    void** b = PtrSlot(array, second);
    void* kept = *a;
    *a = *b;
    *b = kept;
    return KRT_OK;
}

int ARRChunkSort(ARRCompareFn compare, ChunkArray* array)
{
    if (array == nullptr || compare == nullptr) return KRT_ERR_EMPTY;
    // An array with no elements gives KRT_OK, as the loop never runs; KRT_ERR_EMPTY stands for
    // null arguments only. KRT_ERR_NOMEM from a swap comes back to the caller.
    return SelectionSort(
        array->count, compare, [array](int i) { return ARRChunkGetAt(array, i); },
        [array](int i, int j) { return ARRChunkSwap(array, i, j); });
}

int ARRChunkPtrSort(ARRCompareFn compare, ChunkPtrArray* array)
{
    if (array == nullptr || compare == nullptr) return KRT_ERR_EMPTY;
    return SelectionSort(
        array->count, compare, [array](int i) { return ARRChunkPtrGetAt(array, i); },
        [array](int i, int j) { return ARRChunkPtrSwap(array, i, j); });
}

int ARRChunkMemory(ChunkArray* array)
{
    if (array == nullptr) return 0;
    const int perBlock = array->blockSize * array->elemSize + static_cast<int>(sizeof(RNode));
    return static_cast<int>(sizeof(ChunkArray)) + LSTNodeCount(array->blocks) * perBlock;
}

int ARRChunkPtrMemory(ChunkPtrArray* array)
{
    if (array == nullptr) return 0;
    // Two blocks of 10 pointers give 24 + 2 x (40 + 12) = 128, whatever the real pointer size is.
    return 24 + LSTNodeCount(array->blocks) * (4 * array->blockSize + 12);
}
