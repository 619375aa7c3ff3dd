/*
 * Serves private heaps from the C allocator, recording each block with its size under the heap's
 * own lock, so that a heap can enforce its limit, refuse foreign pointers and release what is left
 * when it is destroyed.
 */
#include "platform/win32/heap.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

struct PrivateHeap {
    std::mutex mutex;
    SIZE_T maximumSize = 0; // 0: growable
    SIZE_T bytesInUse = 0;
    std::unordered_map<void*, SIZE_T> blocks;
};

} // namespace

HANDLE HeapCreate(DWORD, SIZE_T, SIZE_T maximumSize)
{
    PrivateHeap* heap = new (std::nothrow) PrivateHeap;
    if (heap != nullptr) heap->maximumSize = maximumSize;
    return heap;
}

LPVOID HeapAlloc(HANDLE handle, DWORD flags, SIZE_T bytes)
{
    auto* heap = static_cast<PrivateHeap*>(handle);
    if (heap == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(heap->mutex);
    // bytesInUse never exceeds a set maximum, so the subtraction cannot wrap, as adding `bytes`
    // could. With 70 of 100 in use, 30 fits and 31 does not.
    if (heap->maximumSize != 0 && bytes > heap->maximumSize - heap->bytesInUse) return nullptr;
    // A request for 0 bytes still gets a block of its own, recorded as size 0.
    void* block = (flags & HEAP_ZERO_MEMORY) ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
    if (block == nullptr) return nullptr;
    try {
        heap->blocks.emplace(block, bytes);
    } catch (const std::bad_alloc&) {
        std::free(block);
        return nullptr;
    }
    heap->bytesInUse += bytes;
    return block;
}

BOOL HeapFree(HANDLE handle, DWORD, LPVOID block)
{
    auto* heap = static_cast<PrivateHeap*>(handle);
    if (heap == nullptr) return FALSE;
    std::lock_guard<std::mutex> lock(heap->mutex);
    auto it = heap->blocks.find(block);
    if (it == heap->blocks.end()) return FALSE;
    heap->bytesInUse -= it->second;
    heap->blocks.erase(it);
    std::free(block);
    return TRUE;
}

BOOL HeapDestroy(HANDLE handle)
{
    auto* heap = static_cast<PrivateHeap*>(handle);
    if (heap == nullptr) return FALSE;
    for (auto& entry : heap->blocks) std::free(entry.first);
    delete heap;
    return TRUE;
}
