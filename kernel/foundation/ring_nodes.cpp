#include "kernel/foundation/ring_nodes.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#include "kernel/foundation/status.h"
#include "platform/win32/large_block.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A kept block's memory is out of bounds until handed out again, as freed memory would be.
#define KEPT_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define KEPT_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define KEPT_POISON(address, size) ((void)(address), (void)(size))
#define KEPT_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

// A block: this header, then `capacity` node headers, then `capacity`
// buffers of `stride` bytes. `inUse` counts the nodes handed out and not
// freed, plus one while someone holds the block; at 0 the block goes.
struct RNodeBlock {
    std::atomic<long> inUse;
    RNodeBlock* next;  // next block of a chain of held blocks
    int32_t capacity;  // nodes in the block
    int32_t handed;    // nodes handed out since the block was made or emptied
    int32_t elemSize;  // element size the block was made for
    int32_t stride;    // bytes per buffer: the element size rounded up to 8
    std::size_t bytes; // bytes allocated
};

namespace {

// Large blocks are aligned to and sized in huge pages, which the system is
// asked to use for them: one fault per 2 MiB instead of one per 4 KiB.
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kHeaderBytes = (sizeof(RNodeBlock) + 63) / 64 * 64;

// Freed blocks of one huge page are kept, up to this many bytes, and handed
// out again before the system is asked for memory: a page fault costs far
// more than the work a tracing does per point, and the traces of one call
// are mostly freed before the next call.
constexpr std::size_t kKeptBytes = std::size_t(256) << 20;

// The kept blocks (linked through `next`), shared by all threads.
struct KeptBlocks {
    std::mutex lock;
    RNodeBlock* first = nullptr;
    std::size_t bytes = 0;
};

KeptBlocks& keptBlocks()
{
    static KeptBlocks* kept = new KeptBlocks; // never destroyed: blocks may be freed during exit
    return *kept;
}

int strideOf(int elemSize) { return (elemSize + 7) / 8 * 8; }

RNode* nodesOf(RNodeBlock* block) { return reinterpret_cast<RNode*>(reinterpret_cast<char*>(block) + kHeaderBytes); }

char* buffersOf(RNodeBlock* block) { return reinterpret_cast<char*>(nodesOf(block) + block->capacity); }

void freeBlock(RNodeBlock* block)
{
    if (block->bytes == kHugePage) {
        KeptBlocks& kept = keptBlocks();
        std::lock_guard<std::mutex> guard(kept.lock);
        if (kept.bytes + block->bytes <= kKeptBytes) {
            block->next = kept.first;
            kept.first = block;
            kept.bytes += block->bytes;
            KEPT_POISON(reinterpret_cast<char*>(block) + kHeaderBytes, block->bytes - kHeaderBytes);
            return;
        }
    }
    block->~RNodeBlock();
    std::free(block);
}

// A kept block of one huge page, or a new one from the system; null without memory.
void* hugePageMemory()
{
    {
        KeptBlocks& kept = keptBlocks();
        std::lock_guard<std::mutex> guard(kept.lock);
        if (RNodeBlock* block = kept.first) {
            kept.first = block->next;
            kept.bytes -= block->bytes;
            block->~RNodeBlock();
            KEPT_UNPOISON(block, kHugePage);
            return block;
        }
    }
    return RNODEAllocLarge(kHugePage);
}

// Gives back `count` nodes of the block; true when that left the block with no node in use and no holder.
bool giveBack(RNodeBlock* block, long count)
{
    return block->inUse.fetch_sub(count, std::memory_order_acq_rel) == count;
}

// Walks the ring in the slot, emptying it, and frees heap nodes with their
// buffers; block nodes are counted back to their blocks a run at a time (a
// ring filled from a block holds long runs of one block), and each block left
// with nothing in use goes to `emptied`.
template <typename Emptied>
void releaseRing(RNode** headSlot, Emptied emptied)
{
    if (headSlot == nullptr || *headSlot == nullptr) return;
    RNode* head = *headSlot;
    *headSlot = nullptr;
    head->prev->next = nullptr; // the ring becomes a chain ending at the old last node
    RNodeBlock* run = nullptr;
    long runLength = 0;
    for (RNode* node = head; node != nullptr;) {
        RNode* next = node->next;
        if (node->block != run) {
            if (run != nullptr && giveBack(run, runLength)) emptied(run);
            run = node->block;
            runLength = 0;
        }
        if (run != nullptr) {
            ++runLength;
        } else {
            std::free(node->data);
            std::free(node);
        }
        node = next;
    }
    if (run != nullptr && giveBack(run, runLength)) emptied(run);
}

} // namespace

void* RNODEAllocLarge(std::size_t bytes)
{
    if (bytes < kHugePage / 2) return std::malloc(bytes > 0 ? bytes : 1);
    return LargeBlockHugePages(bytes);
}

RNode* RNODENew(int bufferUnit)
{
    RNode* node = static_cast<RNode*>(std::calloc(1, sizeof(RNode)));
    if (node == nullptr) return nullptr;
    node->data = std::calloc(2, static_cast<std::size_t>(bufferUnit));
    if (node->data == nullptr) {
        std::free(node);
        return nullptr;
    }
    node->next = node;
    node->prev = node;
    return node;
}

RNode* RNODETakeSpare(RNode** spareSlot, int bufferUnit)
{
    RNode* node = nullptr;
    if (LSTNodePop(spareSlot, &node) == KRT_OK) return node;
    return RNODENew(bufferUnit);
}

void RNODEFreeRing(RNode** headSlot) { releaseRing(headSlot, freeBlock); }

void RNODEFree(RNode* node)
{
    if (node == nullptr) return;
    node->next = node->prev = node;
    RNODEFreeRing(&node);
}

int RNODEBlockNodesIn(long bytes, int elemSize)
{
    const long perNode = static_cast<long>(sizeof(RNode)) + strideOf(elemSize > 0 ? elemSize : 1);
    const long nodes = (bytes - static_cast<long>(kHeaderBytes)) / perNode;
    return nodes < 1 ? 1 : nodes > INT32_MAX ? INT32_MAX : static_cast<int>(nodes);
}

RNodeBlock* RNODEBlockNew(int capacity, int elemSize)
{
    if (capacity < 1 || elemSize < 1) return nullptr;
    const int stride = strideOf(elemSize);
    const std::size_t need =
        kHeaderBytes + static_cast<std::size_t>(capacity) * (sizeof(RNode) + static_cast<std::size_t>(stride));
    // A block that fits one huge page (with more than half of it in use) takes a whole one.
    void* memory = nullptr;
    std::size_t bytes = need;
    if (need <= kHugePage && 2 * need > kHugePage) {
        bytes = kHugePage;
        memory = hugePageMemory();
    } else if (need > kHugePage) {
        bytes = (need + kHugePage - 1) / kHugePage * kHugePage;
        memory = RNODEAllocLarge(bytes);
    } else {
        memory = std::malloc(need);
    }
    if (memory == nullptr) return nullptr;
    RNodeBlock* block = new (memory) RNodeBlock;
    block->inUse.store(1, std::memory_order_relaxed);
    block->next = nullptr;
    block->capacity = capacity;
    block->handed = 0;
    block->elemSize = elemSize;
    block->stride = stride;
    block->bytes = bytes;
    return block;
}

int RNODEBlockRoom(const RNodeBlock* block) { return block != nullptr ? block->capacity - block->handed : 0; }

int RNODEBlockElemSize(const RNodeBlock* block) { return block != nullptr ? block->elemSize : 0; }

int RNODEBlockTake(RNodeBlock* block, int count, RNode** ringSlot)
{
    if (block == nullptr || ringSlot == nullptr || count < 0 || count > block->capacity - block->handed)
        return KRT_ERR_ARG;
    if (count == 0) return KRT_OK;
    RNode* nodes = nodesOf(block) + block->handed;
    char* buffer = buffersOf(block) + static_cast<std::size_t>(block->handed) * block->stride;
    for (int k = 0; k < count; ++k, buffer += block->stride) {
        RNode* node = nodes + k;
        node->next = k + 1 < count ? node + 1 : nodes;
        node->prev = k > 0 ? node - 1 : nodes + (count - 1);
        node->data = buffer;
        node->block = block;
    }
    block->handed += count;
    block->inUse.fetch_add(count, std::memory_order_relaxed);
    return LSTNodeConcat(nodes, ringSlot);
}

void RNODEBlockPrefault(RNodeBlock* block)
{
    if (block == nullptr || block->handed >= block->capacity) return;
    static const long page = sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096;
    auto touch = [](char* from, char* to) {
        if (from >= to) return;
        const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(from);
        for (std::uintptr_t p = first - first % page + page; p < reinterpret_cast<std::uintptr_t>(to); p += page)
            *reinterpret_cast<volatile char*>(p) = 0;
        *reinterpret_cast<volatile char*>(from) = 0;
    };
    touch(reinterpret_cast<char*>(nodesOf(block) + block->handed),
          reinterpret_cast<char*>(nodesOf(block) + block->capacity));
    touch(buffersOf(block) + static_cast<std::size_t>(block->handed) * block->stride,
          buffersOf(block) + static_cast<std::size_t>(block->capacity) * block->stride);
}

void RNODEBlockRelease(RNodeBlock** blockSlot)
{
    if (blockSlot == nullptr || *blockSlot == nullptr) return;
    if (giveBack(*blockSlot, 1)) freeBlock(*blockSlot);
    *blockSlot = nullptr;
}

RNodeBlock* RNODEBlockPop(RNodeBlock** chainSlot)
{
    if (chainSlot == nullptr || *chainSlot == nullptr) return nullptr;
    RNodeBlock* block = *chainSlot;
    *chainSlot = block->next;
    block->next = nullptr;
    return block;
}

void RNODEReclaimRing(RNode** headSlot, int elemSize, RNodeBlock** reclaimedSlot)
{
    releaseRing(headSlot, [elemSize, reclaimedSlot](RNodeBlock* block) {
        if (reclaimedSlot == nullptr || block->elemSize != elemSize) {
            freeBlock(block);
            return;
        }
        block->handed = 0;
        block->inUse.store(1, std::memory_order_relaxed);
        block->next = *reclaimedSlot;
        *reclaimedSlot = block;
    });
}
