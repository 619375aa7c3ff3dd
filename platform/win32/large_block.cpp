#include "platform/win32/large_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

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
    // Aligned to a huge page and a whole number of them, so that every page of it can be one: a block
    // whose ends share huge pages with other memory faults its first and last 2 MB in 4 KB pages.
    void* block = nullptr;
    const size_t whole = RoundUp(bytes, kHugePage);
    if (posix_memalign(&block, kHugePage, whole) != 0) return nullptr;
    madvise(block, whole, MADV_HUGEPAGE);
    // A zeroed block must not be written here (that would fault every page in now). Its pages are its own
    // (whole pages, private anonymous memory), so dropping them makes every one read zero and fault fresh
    // on first write; on memory the system just mapped there is nothing to drop.
    if (zeroed && madvise(block, whole, MADV_DONTNEED) != 0) std::memset(block, 0, bytes);
    return block;
}
