#include "platform/win32/large_block.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// Below this a block is served as any other: its few pages fault cheaply.
constexpr size_t kLargeBlock = size_t(4) << 20;

size_t RoundUp(size_t bytes, size_t step) { return (bytes + step - 1) / step * step; }

} // namespace

void* LargeBlockAlloc(size_t bytes, bool zeroed)
{
    if (bytes == 0) bytes = 1;
    if (bytes < kLargeBlock) return zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
    if (bytes > SIZE_MAX - kHugePage) return nullptr;
    if (!zeroed) {
        // Aligned to a huge page and a whole number of them, so that every page of it can be one.
        void* block = nullptr;
        const size_t whole = RoundUp(bytes, kHugePage);
        if (posix_memalign(&block, kHugePage, whole) != 0) return nullptr;
        madvise(block, whole, MADV_HUGEPAGE);
        return block;
    }
    // A zeroed block must not be written here (that would fault every page in now): calloc gives fresh zero
    // pages for blocks this large, and the huge pages are asked for over the aligned part inside it.
    void* block = std::calloc(1, bytes);
    if (!block) return nullptr;
    const uintptr_t begin = RoundUp(reinterpret_cast<uintptr_t>(block), kHugePage);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) / kHugePage * kHugePage;
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    return block;
}
