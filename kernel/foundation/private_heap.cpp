// The kernel's private heap. The platform heap serialises every heap, so the
// no-serialisation flag is passed as the kernel always has but two threads
// may still share one heap.
#include "kernel/foundation/run_state.h"
#include "platform/win32/heap.h"

HANDLE KRTHeapCreate(int initialSize)
{
    return HeapCreate(HEAP_NO_SERIALIZE, initialSize > 0 ? static_cast<SIZE_T>(initialSize) : 0, 0);
}

void* KRTHeapAlloc(HANDLE heap, int bytes)
{
    if (bytes < 0) return nullptr;
    return HeapAlloc(heap, HEAP_ZERO_MEMORY | HEAP_NO_SERIALIZE, static_cast<SIZE_T>(bytes));
}

int KRTHeapFree(HANDLE heap, void* block) { return HeapFree(heap, HEAP_NO_SERIALIZE, block); }

int KRTHeapDestroy(HANDLE heap) { return HeapDestroy(heap); }
