#pragma once
// Private heaps. Every heap serialises its own use, whatever the flags say,
// so that two threads may share one.

#include "platform/win32/win_types.h"

constexpr DWORD HEAP_NO_SERIALIZE = 0x00000001;
constexpr DWORD HEAP_GENERATE_EXCEPTIONS = 0x00000004;
constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008;

// New heap; `maximumSize` 0 means growable; null when out of memory.
HANDLE HeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize);
// A block of `bytes` (zero-filled with HEAP_ZERO_MEMORY); null when it does not fit or no memory.
LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
// Frees a block of the heap; FALSE for a block the heap does not hold.
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID block);
// Frees the heap and every block still in it; FALSE for a null heap.
BOOL HeapDestroy(HANDLE heap);
