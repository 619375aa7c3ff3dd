#pragma once
// Large blocks: the per-node arrays of grids and the pixels of pictures, tens of
// megabytes each. A fresh block costs one page fault per page it is first
// written through, which dominates a pass over it; blocks of several megabytes
// therefore ask the system for transparent huge pages (one fault per 2 MB).
// Every block may be freed with std::free, small or large, so that callers which
// free per-node arrays themselves need not know where an array came from; the
// owners that know (grids, pictures) release them instead, and the process keeps
// a few released large blocks for the next block of about their size.

#include <cstddef>
#include <cstdlib>
#include <new>

// A block of `bytes` (at least one byte) freed with std::free; zero-filled when `zeroed` (a large zeroed block
// is left untouched: the system hands out zero pages). Null when there is no memory.
void* LargeBlockAlloc(size_t bytes, bool zeroed);

// Uninitialised memory of at least `bytes`, in whole huge pages on a huge-page boundary, with the system asked to
// back it with huge pages (a hint: without them all still works). Freed with std::free or LargeBlockRelease; null
// when there is no memory.
void* LargeBlockHugePages(size_t bytes);

// Frees a block of the malloc family (from LargeBlockAlloc or not; null does nothing) like std::free, except
// that a large block on a huge-page boundary is kept for a later LargeBlockAlloc of about its size. At most
// 256 MB in 8 blocks are kept; the oldest are freed to make room.
void LargeBlockRelease(void* block);
// The bytes kept for reuse now.
size_t LargeBlockKeptBytes();

// Vector storage from LargeBlockAlloc, always zeroed. Elements a vector value-initialises without a value are
// left as the block gave them (zero, untouched), so that sizing a vector of pixels does not write every page
// twice. Fit only for vectors sized once: a vector shrunk and grown again within its capacity keeps the old
// values.
template <typename T>
struct LargeBlockAllocator {
    using value_type = T;

    LargeBlockAllocator() noexcept = default;
    template <typename U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        if (count > size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        void* block = LargeBlockAlloc(count * sizeof(T), true);
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) noexcept { LargeBlockRelease(block); }

    template <typename U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(static_cast<Args&&>(args)...);
    }

    template <typename U>
    bool operator==(const LargeBlockAllocator<U>&) const noexcept
    {
        return true;
    }
};
