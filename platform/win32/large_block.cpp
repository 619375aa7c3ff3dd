#include "platform/win32/large_block.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// Below this a block is served as any other: its few pages fault cheaply.
constexpr size_t kLargeBlock = size_t(4) << 20;

size_t RoundUp(size_t bytes, size_t step) { return (bytes + step - 1) / step * step; }

// Released blocks kept for reuse: the grids and pictures a build frees are most often made again at
// the same size by the next build, and a kept block costs no page faults. Over the cap the oldest go.
constexpr size_t kPoolCap = size_t(256) << 20;
constexpr size_t kPoolBlocks = 8;

struct Kept {
    void* block;
    size_t bytes; // whole huge pages, all usable
};

struct Pool {
    std::mutex lock;
    std::vector<Kept> kept; // oldest first
    size_t bytes = 0;
};

Pool& ThePool()
{
    // Never destroyed: blocks may be released while other statics are torn down.
    static Pool* pool = new Pool();
    return *pool;
}

// A kept block of at least `whole` bytes and not more than twice that (a far larger block is left for a
// larger request), the smallest such; null when there is none.
void* TakeKept(size_t whole)
{
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> guard(pool.lock);
    size_t best = pool.kept.size();
    for (size_t k = 0; k < pool.kept.size(); ++k) {
        const size_t bytes = pool.kept[k].bytes;
        if (bytes >= whole && bytes / 2 <= whole && (best == pool.kept.size() || bytes < pool.kept[best].bytes))
            best = k;
    }
    if (best == pool.kept.size()) return nullptr;
    void* block = pool.kept[best].block;
    pool.bytes -= pool.kept[best].bytes;
    pool.kept.erase(pool.kept.begin() + std::ptrdiff_t(best));
    return block;
}

} // namespace

void LargeBlockRelease(void* block)
{
    if (!block) return;
    // What the allocator says the block holds, so that any block of the malloc family is handled right,
    // wherever it came from; only large blocks on a huge-page boundary are kept.
    const size_t whole = malloc_usable_size(block) / kHugePage * kHugePage;
    if (whole < kLargeBlock || whole > kPoolCap || reinterpret_cast<uintptr_t>(block) % kHugePage != 0) {
        std::free(block);
        return;
    }
    std::vector<void*> dropped;
    {
        Pool& pool = ThePool();
        std::lock_guard<std::mutex> guard(pool.lock);
        while (!pool.kept.empty() && (pool.bytes + whole > kPoolCap || pool.kept.size() >= kPoolBlocks)) {
            dropped.push_back(pool.kept.front().block);
            pool.bytes -= pool.kept.front().bytes;
            pool.kept.erase(pool.kept.begin());
        }
        pool.kept.push_back(Kept{block, whole});
        pool.bytes += whole;
    }
    for (void* old : dropped) std::free(old);
}

size_t LargeBlockKeptBytes()
{
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.bytes;
}

void* LargeBlockHugePages(size_t bytes)
{
    if (bytes > SIZE_MAX - kHugePage) return nullptr;
    const size_t whole = RoundUp(bytes > 0 ? bytes : 1, kHugePage);
    void* block = nullptr;
    if (posix_memalign(&block, kHugePage, whole) != 0) return nullptr;
    madvise(block, whole, MADV_HUGEPAGE);
    return block;
}

void* LargeBlockAlloc(size_t bytes, bool zeroed)
{
    if (bytes == 0) bytes = 1;
    if (bytes < kLargeBlock) return zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
    if (bytes > SIZE_MAX - kHugePage) return nullptr;
    // Aligned to a huge page and a whole number of them, so that every page of it can be one: a block
    // whose ends share huge pages with other memory faults its first and last 2 MB in 4 KB pages.
    const size_t whole = RoundUp(bytes, kHugePage);
    if (void* kept = TakeKept(whole)) {
        // Its pages are faulted in already: zeroing them costs a pass over memory and no faults.
        if (zeroed) std::memset(kept, 0, bytes);
        return kept;
    }
    void* block = LargeBlockHugePages(whole);
    if (!block) return nullptr;
    // A zeroed block must not be written here (that would fault every page in now). Its pages are its own
    // (whole pages, private anonymous memory), so dropping them makes every one read zero and fault fresh
    // on first write; on memory the system just mapped there is nothing to drop.
    if (zeroed && madvise(block, whole, MADV_DONTNEED) != 0) std::memset(block, 0, bytes);
    return block;
}
