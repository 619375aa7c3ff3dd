// The edge masks of the contour tracer: one streaming pass over the flag
// words, split into column ranges over the work crew's threads.
//
// Under the default test the pass only reads the flag words: a range reads
// its own columns and the first column of the next, and notes the trace
// states it finds rather than clearing them, so that whoever writes the new
// states clears the old ones in the same stroke. A caller's test may read
// trace states, so under it they are cleared first: each range clears its
// own columns, and the edges along x of a range's last column, which read the
// next range's first column, wait for a second phase.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/work_crew.h"
#include "kernel/heightgrid/contour_trace.h"
#include "platform/win32/large_block.h"

namespace {

// Column ranges per thread: ranges of uneven cost (busy parts of a picture)
// even out, and a thread that is preempted or wakes late holds up little.
// A caller's test costs far more per column than the default one: its
// ranges are shorter still.
constexpr int kRangesPerThread = 8;
constexpr int kCallbackRangesPerThread = 32;
// Mask memory from this size up is taken on a huge page: a fresh small page costs a fault on its first write,
// and on the machines measured one huge page's fault cost what about eight small pages' did, so a block of
// this many small pages would cost more faulted one at a time than as one huge page.
constexpr std::size_t kHugePageMaskBytes = std::size_t(64) << 10;

constexpr int bitIndex(uint32_t bit)
{
    int k = 0;
    while (!(bit & 1u)) {
        bit >>= 1;
        ++k;
    }
    return k;
}

constexpr int kMarkShift = 7 - bitIndex(GBUFF_MARK);
constexpr int kOutsideShift = 7 - bitIndex(GBUFF_OUTSIDE);
constexpr int kTouchedShift = 7 - bitIndex(GBUFF_TOUCHED);

// The bits the default edge test reads, of 64 nodes of a column, one bit per node.
struct Planes {
    uint64_t mark, outside, touched;
};

// The default edge test, 64 node pairs at once: no boundary when neither node
// is touched or both are outside; else a boundary when exactly one is
// marked, or, neither being marked, when exactly one is touched or exactly
// one is outside.
uint64_t boundaryOf(const Planes& a, const Planes& b)
{
    return (a.touched | b.touched) & ~(a.outside & b.outside) &
           ((a.mark ^ b.mark) | (~a.mark & ((a.touched ^ b.touched) | (a.outside ^ b.outside))));
}

// Clears the trace states found among `count` flag words.
void clearStates(uint32_t* words, int count)
{
    for (int k = 0; k < count; ++k)
        if (words[k] & GBUFF_TRACESTATE) words[k] &= ~static_cast<uint32_t>(GBUFF_TRACESTATE);
}

// Planes of up to 64 flag words; the words holding a trace state, as bits.
uint64_t planesOf(const uint32_t* words, int count, Planes* out)
{
    Planes p{0, 0, 0};
    uint64_t states = 0;
    for (int k = 0; k < count; ++k) {
        const uint32_t w = words[k];
        states |= static_cast<uint64_t>((w & GBUFF_TRACESTATE) != 0) << k;
        p.mark |= static_cast<uint64_t>((w >> bitIndex(GBUFF_MARK)) & 1u) << k;
        p.outside |= static_cast<uint64_t>((w >> bitIndex(GBUFF_OUTSIDE)) & 1u) << k;
        p.touched |= static_cast<uint64_t>((w >> bitIndex(GBUFF_TOUCHED)) & 1u) << k;
    }
    *out = p;
    return states;
}

#if defined(__SSE2__)
// planesOf for 64 words, sixteen at a time: the low bytes of the words are
// packed into one register, and each bit becomes a 16-bit mask by moving it
// to the top of its byte. Words with a trace state are found by comparing
// their state bits with zero, packed the same way.
uint64_t planesOf64(const uint32_t* words, Planes* out)
{
    static_assert(GBUFF_MARK < 0x80 && GBUFF_OUTSIDE < 0x80 && GBUFF_TOUCHED < 0x80, "the bits sit in the low byte");
    const __m128i lowBits = _mm_set1_epi32(0x7F); // below the saturation of both packs
    const __m128i stateBits = _mm_set1_epi32(static_cast<int>(GBUFF_TRACESTATE));
    const __m128i zero = _mm_setzero_si128();
    Planes p{0, 0, 0};
    uint64_t stateless = 0;
    for (int g = 0; g < 4; ++g) {
        const __m128i* at = reinterpret_cast<const __m128i*>(words + 16 * g);
        const __m128i a0 = _mm_loadu_si128(at), a1 = _mm_loadu_si128(at + 1);
        const __m128i a2 = _mm_loadu_si128(at + 2), a3 = _mm_loadu_si128(at + 3);
        const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(_mm_and_si128(a0, lowBits), _mm_and_si128(a1, lowBits)),
                                              _mm_packs_epi32(_mm_and_si128(a2, lowBits), _mm_and_si128(a3, lowBits)));
        // -1 where a word holds no state; the packs keep -1 and 0.
        const __m128i none = _mm_packs_epi16(_mm_packs_epi32(_mm_cmpeq_epi32(_mm_and_si128(a0, stateBits), zero),
                                                             _mm_cmpeq_epi32(_mm_and_si128(a1, stateBits), zero)),
                                             _mm_packs_epi32(_mm_cmpeq_epi32(_mm_and_si128(a2, stateBits), zero),
                                                             _mm_cmpeq_epi32(_mm_and_si128(a3, stateBits), zero)));
        const int shift = 16 * g;
        stateless |= static_cast<uint64_t>(_mm_movemask_epi8(none)) << shift;
        p.mark |= static_cast<uint64_t>(_mm_movemask_epi8(_mm_slli_epi16(bytes, kMarkShift))) << shift;
        p.outside |= static_cast<uint64_t>(_mm_movemask_epi8(_mm_slli_epi16(bytes, kOutsideShift))) << shift;
        p.touched |= static_cast<uint64_t>(_mm_movemask_epi8(_mm_slli_epi16(bytes, kTouchedShift))) << shift;
    }
    *out = p;
    return ~stateless;
}
#else
uint64_t planesOf64(const uint32_t* words, Planes* out) { return planesOf(words, 64, out); }
#endif

// Set bits of the words: the processor's popcount instruction where it has
// one, else a sum of bit fields (the compiler's default target has none).
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("popcnt"))) long countWithInstruction(const uint64_t* words, long count)
{
    long bits = 0;
    for (long k = 0; k < count; ++k) bits += __builtin_popcountll(words[k]);
    return bits;
}
#endif

long countBits(const uint64_t* words, long count)
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool hasPopcount = __builtin_cpu_supports("popcnt");
    if (hasPopcount) return countWithInstruction(words, count);
#endif
    long bits = 0;
    for (long k = 0; k < count; ++k) {
        uint64_t v = words[k];
        v = v - ((v >> 1) & 0x5555555555555555ull);
        v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
        v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        bits += static_cast<long>((v * 0x0101010101010101ull) >> 56);
    }
    return bits;
}

// One pass and its column ranges.
struct MaskPass {
    GBuff* grid;
    void* edgeContext;
    GBuffEdgeTest edgeTest;
    GBuffEdgeMasks* masks;
    int nx, ny, words;
    std::vector<int> rangeStart; // range r is columns rangeStart[r] .. rangeStart[r + 1] - 1
    std::vector<long> edges;     // boundary edges found by each range

    uint32_t* column(int i) const { return grid->flags + GBUFFNodeOffset(grid, i, 0); }
    uint64_t* alongX(int i) const { return masks->alongX + static_cast<long>(i) * words; }
    uint64_t* alongY(int i) const { return masks->alongY + static_cast<long>(i) * words; }
    uint64_t* stale(int i) const { return masks->stale + static_cast<long>(i) * words; }

    // Bits of edges along y that exist in word w: node j + 1 must be in the column.
    uint64_t alongYValid(int w) const
    {
        const int valid = ny - 1 - 64 * w;
        return valid >= 64 ? ~0ull : valid <= 0 ? 0ull : (1ull << valid) - 1;
    }

    // Planes of column i, and where its words hold trace states (when `states` is not null).
    void readColumn(int i, Planes* out, uint64_t* states) const
    {
        const uint32_t* words0 = column(i);
        for (int w = 0; w < words; ++w) {
            const uint32_t* at = words0 + 64 * w;
            const int count = std::min(64, ny - 64 * w);
            const uint64_t found = count == 64 ? planesOf64(at, &out[w]) : planesOf(at, count, &out[w]);
            if (states) states[w] = found;
        }
    }

    void alongYOf(const Planes* planes, uint64_t* out) const
    {
        for (int w = 0; w < words; ++w) {
            const Planes& a = planes[w];
            const Planes next = w + 1 < words ? planes[w + 1] : Planes{0, 0, 0};
            const Planes b{(a.mark >> 1) | (next.mark << 63), (a.outside >> 1) | (next.outside << 63),
                           (a.touched >> 1) | (next.touched << 63)};
            out[w] = boundaryOf(a, b) & alongYValid(w);
        }
    }

    void alongXOf(const Planes* planes, const Planes* nextPlanes, uint64_t* out) const
    {
        for (int w = 0; w < words; ++w) out[w] = boundaryOf(planes[w], nextPlanes[w]);
    }

    // The default test on range r, reading the next range's first column
    // too; nothing is written to the flag words. `planes` has room for two
    // columns, `bits` for three: a column's mask words are made and counted
    // there, then copied out.
    void defaultRange(int r, Planes* planes, uint64_t* bits)
    {
        const int c0 = rangeStart[r], c1 = rangeStart[r + 1];
        Planes* a = planes;
        Planes* b = planes + words;
        uint64_t* x = bits;
        uint64_t* y = bits + words;
        uint64_t* states = bits + 2 * words;
        long found = 0;
        readColumn(c0, a, states);
        for (int i = c0; i < c1; ++i) {
            std::copy(states, states + words, stale(i));
            alongYOf(a, y);
            if (i + 1 < nx) {
                readColumn(i + 1, b, states);
                alongXOf(a, b, x);
                std::swap(a, b);
            } else {
                std::fill(x, x + words, 0ull);
            }
            found += countBits(x, words) + countBits(y, words);
            std::copy(x, x + words, alongX(i));
            std::copy(y, y + words, alongY(i));
        }
        edges[r] = found;
    }

    // Edges along x of column i (i + 1 < nx) by the caller's test. The
    // test's answers go into the bits without a branch: most are 0, and the
    // call is what costs.
    void testAlongX(int i) const
    {
        uint64_t* x = alongX(i);
        for (int w = 0; w < words; ++w) {
            uint64_t bits = 0;
            const int j0 = 64 * w;
            for (int b = 0, end = std::min(64, ny - j0); b < end; ++b)
                bits |= static_cast<uint64_t>(edgeTest(edgeContext, grid, i, j0 + b, i + 1, j0 + b) != 0) << b;
            x[w] = bits;
        }
    }

    // Edges along y of column i by the caller's test.
    void testAlongY(int i) const
    {
        uint64_t* y = alongY(i);
        for (int w = 0; w < words; ++w) {
            uint64_t bits = 0;
            const int j0 = 64 * w;
            for (int b = 0, end = std::min(64, ny - 1 - j0); b < end; ++b)
                bits |= static_cast<uint64_t>(edgeTest(edgeContext, grid, i, j0 + b, i, j0 + b + 1) != 0) << b;
            y[w] = bits;
        }
    }

    // First phase of range r under a caller's test: everything that reads
    // only its own columns. A column's trace states are cleared just before
    // the test first reads it, while its flag words are still in the cache.
    void callbackFirstPhase(int r) const
    {
        const int c0 = rangeStart[r], c1 = rangeStart[r + 1];
        clearColumn(c0);
        for (int i = c0; i < c1; ++i) {
            if (i + 1 < c1) clearColumn(i + 1);
            testAlongY(i);
            if (i + 1 < c1) testAlongX(i);
        }
        if (c1 == nx) std::memset(alongX(nx - 1), 0, sizeof(uint64_t) * words);
    }

    void clearColumn(int i) const
    {
        clearStates(column(i), ny);
        std::memset(stale(i), 0, sizeof(uint64_t) * words);
    }

    // Second phase of range r under a caller's test: the edges along x of its last column.
    void callbackSecondPhase(int r) const
    {
        if (rangeStart[r + 1] < nx) testAlongX(rangeStart[r + 1] - 1);
    }

    void count(int r)
    {
        const long span = static_cast<long>(rangeStart[r + 1] - rangeStart[r]) * words;
        edges[r] = countBits(alongX(rangeStart[r]), span) + countBits(alongY(rangeStart[r]), span);
    }
};

int threadCount(long nodes) { return nodes >= GBUFFTraceCrewNodes() ? CREWThreads() : 1; }

} // namespace

int GBUFFIsBoundaryEdge(void* /*context*/, GBuff* grid, int i1, int j1, int i2, int j2)
{
    Planes a{}, b{};
    planesOf(grid->flags + GBUFFNodeOffset(grid, i1, j1), 1, &a);
    planesOf(grid->flags + GBUFFNodeOffset(grid, i2, j2), 1, &b);
    return static_cast<int>(boundaryOf(a, b) & 1u);
}

int GBUFFBuildEdgeMasks(GBuff* grid, void* edgeContext, GBuffEdgeTest edgeTest, GBuffEdgeMasks* masks)
{
    if (!grid || !grid->flags || !edgeTest || !masks || grid->nx < 1 || grid->ny < 1 ||
        static_cast<long long>(grid->nx) * grid->ny > grid->nnodes)
        return KRT_ERR_ARG;
    const int nx = grid->nx, ny = grid->ny, words = (ny + 63) / 64;
    const long nodes = static_cast<long>(nx) * ny;
    const int threads = threadCount(nodes);
    const bool byDefault = edgeTest == GBUFFIsBoundaryEdge;
    const int ranges =
        std::min(nx, threads > 1 ? threads * (byDefault ? kRangesPerThread : kCallbackRangesPerThread) : 1);
    const int64_t columnWords = static_cast<int64_t>(nx) * words;
    // Memory is reused from an earlier grid when there is enough: fresh
    // pages cost a fault each, more than the pass spends on them.
    if (masks->capacity < columnWords) {
        GBUFFFreeEdgeMasks(masks);
        uint64_t* block = GBUFFAllocMaskWords(3 * columnWords);
        if (!block) return KRT_ERR_NOMEM;
        masks->alongX = block;
        masks->alongY = block + columnWords;
        masks->stale = block + 2 * columnWords;
        masks->capacity = columnWords;
    }
    masks->words = words;
    masks->edges = 0;
    MaskPass pass{grid, edgeContext, edgeTest, masks, nx, ny, words, {}, {}};
    for (int r = 0; r <= ranges; ++r) pass.rangeStart.push_back(static_cast<int>(static_cast<long>(nx) * r / ranges));
    pass.edges.assign(ranges, 0);
    // Under the default test, two columns of planes and a column of each mask per range.
    Planes* planes = nullptr;
    uint64_t* bits = nullptr;
    if (byDefault) {
        planes = static_cast<Planes*>(std::malloc(sizeof(Planes) * 2 * words * static_cast<std::size_t>(ranges)));
        bits = static_cast<uint64_t*>(std::malloc(sizeof(uint64_t) * 3 * words * static_cast<std::size_t>(ranges)));
        if (!planes || !bits) {
            std::free(planes);
            std::free(bits);
            return KRT_ERR_NOMEM;
        }
    }
    std::atomic<bool> aborted{false};
    auto firstPhase = [&](int r) {
        if (aborted.load(std::memory_order_relaxed) || KRTIsAborted()) {
            aborted.store(true, std::memory_order_relaxed);
            return;
        }
        if (byDefault) {
            pass.defaultRange(r, planes + 2 * static_cast<std::size_t>(words) * r,
                              bits + 3 * static_cast<std::size_t>(words) * r);
        } else {
            pass.callbackFirstPhase(r);
        }
    };
    CREWRunEach(ranges, threads - 1, firstPhase);
    std::free(planes);
    std::free(bits);
    if (!byDefault && !aborted) {
        // The last column of each range reads the next range's first, cleared in the first phase.
        CREWRunEach(ranges, threads - 1, [&](int r) {
            pass.callbackSecondPhase(r);
            pass.count(r);
        });
    }
    // Words past the lattice hold no node, but their trace states went with the others' before.
    if (nodes < grid->nnodes) clearStates(grid->flags + nodes, static_cast<int>(grid->nnodes - nodes));
    if (aborted) return KRT_ERR_ABORTED;
    for (long e : pass.edges) masks->edges += e;
    return KRT_OK;
}

void GBUFFFreeEdgeMasks(GBuffEdgeMasks* masks)
{
    if (!masks) return;
    std::free(masks->alongX); // the block of all three
    *masks = GBuffEdgeMasks{};
}

uint64_t* GBUFFAllocMaskWords(int64_t words)
{
    if (words < 1 || static_cast<uint64_t>(words) > SIZE_MAX / sizeof(uint64_t)) return nullptr;
    const std::size_t bytes = static_cast<std::size_t>(words) * sizeof(uint64_t);
    void* memory = bytes >= kHugePageMaskBytes ? LargeBlockHugePages(bytes) : std::malloc(bytes);
    return static_cast<uint64_t*>(memory);
}
