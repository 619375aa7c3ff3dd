// STL text of meshes and parts, and the facet counter.

#include "kernel/mesh/mesh_stl.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "kernel/curves/nlib_records.h"
#include "kernel/foundation/file_write.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/stl_text.h"
#include "kernel/mesh/mesh_finalize.h"

namespace {

// Which triangles a writer takes: every live one, or those inside a window.
struct Window {
    bool limited;
    double xmin, xmax, ymin, ymax;
    bool holds(const MeshVertex* v) const
    {
        return !limited || (xmin <= v->x && v->x <= xmax && ymin <= v->y && v->y <= ymax);
    }
};

constexpr Window kEverywhere{false, 0, 0, 0, 0};

Point3 positionOf(const MeshVertex* v) { return {v->x, v->y, v->z}; }

// The facets of the mesh's live triangles that the window holds.
void writeFacets(StlTextWriter& out, const Mesh* mesh, const Window& window)
{
    for (int32_t k = 0; k < mesh->trianglecount; ++k) {
        const MeshTriangle& t = mesh->triangles[k];
        if (t.flags & MESH_TRIANGLE_FLAGGED) continue;
        MeshVertex* corners[3];
        if (MESHGetTriangleVertices(&t, corners) != KRT_OK) continue;
        if (!window.holds(corners[0]) || !window.holds(corners[1]) || !window.holds(corners[2])) continue;
        out.facet(t.normal, positionOf(corners[0]), positionOf(corners[1]), positionOf(corners[2]));
    }
}

bool hasTable(const Mesh* mesh) { return mesh && mesh->triangles; }

int writeMesh(std::FILE* file, const Mesh* mesh)
{
    StlTextWriter out(file);
    if (mesh->trianglecount > 0) {
        out.line("SOLID\n");
        writeFacets(out, mesh, kEverywhere);
        out.line("ENDSOLID\n");
    }
    return out.status();
}

bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The counter reads the text in blocks and looks only where a 'U' or 'u' stands, the second letter of "OUTER" and
// "outer": the bytes between are passed over many at a time, so counting costs little more than reading.
constexpr size_t kCountBlock = size_t(1) << 18;
// Room before the block for what one block leaves to the next (its last four bytes, and the two before the first
// of them: a word's letter before its 'U' and the byte before that), and the blocks' alignment, so that every read
// lands on a cache line.
constexpr size_t kCountCarry = 64;

// Where the counter stands in its buffer: text[0, have) is read, 'U's before `from` are counted.
struct WordScan {
    size_t have = 0;
    size_t from = 0;
    bool atStart = true; // text[0] is the first byte of the rest of the text: no blank is needed before it
    bool ended = false;  // nothing follows text[have - 1]

    // Where a 'U' may stand that can be decided now: its word's last letter and the byte after it are read.
    size_t decidedEnd() const { return ended ? have : (have > 4 ? have - 4 : 0); }

    // Moves the undecided end of the text, and the two bytes before it, to just before `block`, where the next
    // block is read; returns where the text starts now.
    char* keepTail(char* text, char* block)
    {
        const size_t end = decidedEnd();
        const size_t keepFrom = end >= 2 ? end - 2 : 0;
        const size_t kept = have - keepFrom;
        std::memmove(block - kept, text + keepFrom, kept);
        if (keepFrom > 0) atStart = false;
        have = kept;
        from = end - keepFrom;
        return block - kept;
    }
};

// True when the letter at `at` ('U' or 'u') is the second of a whole word "OUTER" or "outer".
inline bool outerWordAt(const char* text, const WordScan& scan, size_t at)
{
    // The word as the kernel's writers write it, between spaces: two loads of four bytes.
    if (at >= 2 && at + 4 < scan.have) {
        uint32_t head, tail;
        std::memcpy(&head, text + at - 2, 4);
        std::memcpy(&tail, text + at + 1, 4);
        uint32_t spacedHead, spacedTail;
        std::memcpy(&spacedHead, " OUT", 4);
        std::memcpy(&spacedTail, "TER ", 4);
        if (head == spacedHead && tail == spacedTail) return true;
    }
    const char* word = text[at] == 'U' ? "OUTER" : "outer";
    if (at == 0 || at + 3 >= scan.have) return false;
    if (text[at - 1] != word[0] || text[at + 1] != word[2] || text[at + 2] != word[3] || text[at + 3] != word[4])
        return false;
    const bool blankBefore = at == 1 ? scan.atStart : isBlank(static_cast<unsigned char>(text[at - 2]));
    const bool blankAfter = at + 4 == scan.have ? scan.ended : isBlank(static_cast<unsigned char>(text[at + 4]));
    return blankBefore && blankAfter;
}

// The whole words "OUTER" and "outer" whose 'U' stands in [scan.from, scan.decidedEnd()), looked for a byte at a
// time ('U' and 'u' are the two bytes that read 'u' with the lower-case bit set).
int32_t countOuterWordsBytewise(const char* text, const WordScan& scan, size_t at)
{
    int32_t words = 0;
    for (const size_t end = scan.decidedEnd(); at < end; ++at)
        if ((text[at] | 0x20) == 'u') words += outerWordAt(text, scan, at) ? 1 : 0;
    return words;
}

#if defined(__x86_64__)
// The same 32 bytes a step: each step's letters taken from the bits of one comparison, the rest byte by byte.
__attribute__((target("avx2"))) int32_t countOuterWordsAvx2(const char* text, const WordScan& scan)
{
    const __m256i lowerCase = _mm256_set1_epi8(0x20), u = _mm256_set1_epi8('u');
    const size_t end = scan.decidedEnd();
    int32_t words = 0;
    size_t at = scan.from;
    for (; at + 32 <= end; at += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + at));
        for (unsigned hits = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_or_si256(bytes, lowerCase), u)));
             hits != 0; hits &= hits - 1)
            words += outerWordAt(text, scan, at + size_t(__builtin_ctz(hits))) ? 1 : 0;
    }
    return words + countOuterWordsBytewise(text, scan, at);
}

// The same 16 bytes a step, with SSE2, which every x86-64 processor has.
int32_t countOuterWordsSse2(const char* text, const WordScan& scan)
{
    const __m128i lowerCase = _mm_set1_epi8(0x20), u = _mm_set1_epi8('u');
    const size_t end = scan.decidedEnd();
    int32_t words = 0;
    size_t at = scan.from;
    for (; at + 16 <= end; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        for (unsigned hits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(bytes, lowerCase), u))); hits != 0;
             hits &= hits - 1)
            words += outerWordAt(text, scan, at + size_t(__builtin_ctz(hits))) ? 1 : 0;
    }
    return words + countOuterWordsBytewise(text, scan, at);
}
#endif

int32_t countOuterWords(const char* text, const WordScan& scan)
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? countOuterWordsAvx2(text, scan) : countOuterWordsSse2(text, scan);
#else
    return countOuterWordsBytewise(text, scan, scan.from);
#endif
}

} // namespace

int MESHWriteStl(std::FILE* file, const Mesh* mesh)
{
    if (!file || !hasTable(mesh)) return KRT_ERR_EMPTY;
    return writeMesh(file, mesh);
}

int MESHPrintStl(const Mesh* mesh)
{
    if (!hasTable(mesh)) return KRT_ERR_EMPTY;
    return writeMesh(stdout, mesh);
}

int MESHWriteStlInWindow(std::FILE* file, const Mesh* mesh, double xmin, double xmax, double ymin, double ymax)
{
    if (!file || !hasTable(mesh)) return KRT_ERR_EMPTY;
    StlTextWriter out(file);
    out.line("SOLID\n");
    writeFacets(out, mesh, {true, xmin, xmax, ymin, ymax});
    out.line("ENDSOLID\n");
    return out.status();
}

int MESHWriteStlFile(const wchar_t* fileName, const Mesh* mesh)
{
    if (!hasTable(mesh)) return KRT_ERR_EMPTY;
    if (!fileName) return KRT_ERR_ARG;
    return KRTWriteFile(fileName, KRT_ERR_NOFILE, [&](std::FILE* file) { return writeMesh(file, mesh); });
}

int PARTWriteStlInWindow(std::FILE* file, const PartGeom* part, double xmin, double xmax, double ymin, double ymax)
{
    if (!file || !part) return KRT_ERR_EMPTY;
    StlTextWriter out(file);
    out.line("SOLID\n");
    const Window window{true, xmin, xmax, ymin, ymax};
    NLIBForEachSlot<Mesh>(part->meshes, [&](Mesh*& mesh) {
        if (hasTable(mesh)) writeFacets(out, mesh, window);
    });
    out.line("ENDSOLID\n");
    return out.status();
}

int PARTWriteStl(const wchar_t* fileName, const PartGeom* part)
{
    if (!part) return KRT_ERR_EMPTY;
    if (!fileName) return KRT_ERR_ARG;
    return KRTWriteFile(fileName, KRT_ERR_WRITE, [&](std::FILE* file) {
        int status = KRT_OK;
        NLIBForEachSlot<Mesh>(part->meshes, [&](Mesh*& mesh) {
            if (status == KRT_OK) status = MESHWriteStl(file, mesh);
        });
        return status;
    });
}

int MESHCountStlFacets(std::FILE* file, int32_t* count)
{
    if (!file || !count) return KRT_ERR_EMPTY;
    *count = 0;
    std::unique_ptr<char[], void (*)(char*)> buffer(
        static_cast<char*>(std::aligned_alloc(kCountCarry, kCountCarry + kCountBlock)),
        [](char* memory) { std::free(memory); });
    if (!buffer) return KRT_ERR_NOMEM;
    char* const block = buffer.get() + kCountCarry;
    char* text = block;
    WordScan scan;
    for (;;) {
        const size_t got = std::fread(block, 1, kCountBlock, file);
        scan.have += got;
        scan.ended = got < kCountBlock;
        *count += countOuterWords(text, scan);
        if (scan.ended) break;
        text = scan.keepTail(text, block);
    }
    return KRT_OK;
}
