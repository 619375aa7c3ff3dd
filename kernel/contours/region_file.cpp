#include "kernel/contours/region_file.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "kernel/contours/trace_edits.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/file_write.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/string_to_double.h"
#include "kernel/shapes/trace_build.h"

namespace {

// The file keeps the line ends of the platform it was made for: CR LF.
constexpr const char* kLineEnd = "\r\n";

std::FILE* OpenFile(const wchar_t* fileName, const char* mode)
{
    if (fileName == nullptr || fileName[0] == L'\0') {
        return nullptr;
    }
    return std::fopen(KRTUtf8(fileName).c_str(), mode);
}

// A trace with no point writes no block.
bool HasBlock(Trace* trace) { return trace != nullptr && LSTCount(trace) > 0; }

int WriteLine(std::FILE* file, const char* text)
{
    return std::fprintf(file, "%s%s", text, kLineEnd) < 0 ? KRT_ERR_WRITE_TEXT : KRT_OK;
}

int WritePoint(std::FILE* file, const TracePt* point)
{
    const char* arcMark = (point->flags & TRACEPT_ARC_MID) != 0 ? ", 1" : "";
    const int written =
        std::fprintf(file, "%.6f,%.6f,%.6f%s%s", point->pos.x, point->pos.y, point->pos.z, arcMark, kLineEnd);
    return written < 0 ? KRT_ERR_WRITE_TEXT : KRT_OK;
}

// ---- Reading ----

// The duplicate test of a read, in time linear in the file: every trace of
// the list is keyed by its point count and a hash of its positions, and only
// traces under the same key are compared point by point. Comparing each new
// block with every trace read before made a file of 80k small blocks take
// minutes.
//
// The keys sit in one open-addressed table rather than a node per trace: small
// nodes freed between the traces' points left the heap so cut up that the
// allocations of the next read grew slower with the size of the last one.
//
// The hash is keyed by a value drawn once per process: with a fixed hash a
// file could be made of distinct traces that all share one run of the table,
// and the read would be quadratic again.
class TraceIndex {
public:
    // The hash of a trace without points.
    static uint64_t HashStart() { return Key(); }

    // Folds one position into a trace's hash, in order, so that reversed traces differ.
    static uint64_t HashPoint(uint64_t hash, const Point3& pos)
    {
        hash = HashValue(hash, pos.x);
        hash = HashValue(hash, pos.y);
        return HashValue(hash, pos.z);
    }

    // Keys the traces already in the list; 0 or KRT_ERR_NOMEM.
    int AddList(TraceNode* first)
    {
        int status = KRT_OK;
        TraceNode* node = first;
        if (node) do {
                if (node->trace != nullptr && node->trace->head != nullptr) {
                    uint64_t hash = HashStart();
                    int count = 0;
                    TRACEForEachPoint(node->trace, [&](TracePt* p) {
                        hash = HashPoint(hash, p->pos);
                        ++count;
                    });
                    status = Add(node->trace, count, hash);
                }
                node = node->next;
            } while (status == KRT_OK && node != first);
        return status;
    }

    // 0; KRT_ERR_NOMEM with the index unchanged.
    int Add(Trace* trace, int count, uint64_t hash)
    {
        // At most half full, so that a probe meets an empty slot soon.
        if (2 * (used_ + 1) > slots_.size()) {
            const int status = Grow();
            if (status != KRT_OK) return status;
        }
        Place(Slot{hash, count, trace});
        ++used_;
        return KRT_OK;
    }

    // True when a keyed trace has exactly the positions of the trace (count and hash its own).
    bool Holds(Trace* trace, int count, uint64_t hash) const
    {
        if (slots_.empty()) return false;
        const size_t mask = slots_.size() - 1;
        for (size_t at = hash & mask; slots_[at].trace != nullptr; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.hash == hash && slot.count == count && TRCQSamePositions(trace, slot.trace)) return true;
        }
        return false;
    }

private:
    struct Slot {
        uint64_t hash;
        int count;    // points of the trace
        Trace* trace; // borrowed from the list; null for an empty slot
    };

    static uint64_t Key()
    {
        static const uint64_t key = [] {
            uint64_t drawn = 0x84222325CBF29CE4u ^ reinterpret_cast<uintptr_t>(&Key);
            try {
                std::random_device device;
                drawn ^= (static_cast<uint64_t>(device()) << 32) ^ device();
            } catch (...) {
                // No entropy source: the address above still differs from run to run.
            }
            return drawn;
        }();
        return key;
    }

    static uint64_t HashValue(uint64_t hash, double value)
    {
        // The comparison is ==: -0 must hash as +0. (A NaN never matches, whatever its hash.)
        const double number = value == 0.0 ? 0.0 : value;
        uint64_t bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        bits ^= Key();
        bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
        bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
        bits ^= bits >> 31;
        return (hash ^ bits) * 0x9E3779B97F4A7C15u;
    }

    void Place(const Slot& slot)
    {
        const size_t mask = slots_.size() - 1;
        size_t at = slot.hash & mask;
        while (slots_[at].trace != nullptr) at = (at + 1) & mask;
        slots_[at] = slot;
    }

    int Grow()
    {
        std::vector<Slot> old;
        try {
            std::vector<Slot> larger(slots_.empty() ? 64 : 2 * slots_.size(), Slot{0, 0, nullptr});
            old.swap(slots_);
            slots_.swap(larger);
        } catch (const std::bad_alloc&) {
            return KRT_ERR_NOMEM;
        }
        for (const Slot& slot : old) {
            if (slot.trace != nullptr) Place(slot);
        }
        return KRT_OK;
    }

    std::vector<Slot> slots_; // a power of two of them, or none
    size_t used_ = 0;
};

// What one read knows about the file so far.
struct ReadState {
    bool firstLine = true;
    int version = 0;
    const wchar_t* keyword = L"REGION"; // block keyword in capitals
    const wchar_t* keywordSmall = L"region";
    Trace* open = nullptr; // block being read
    int openCount = 0;     // its points, counted as they are read
    uint64_t openHash = 0; // and the hash of their positions
    int duplicates = 0;
    TraceIndex index; // every trace of the list, for the duplicate test
};

enum class LineRead { Line, End, Bad };

// Reads one line without its line end (LF or CR LF). Lines longer than the
// reader takes, and lines holding a NUL or a non-ASCII byte, are Bad: no
// line the writer makes is like that. The refusal comes at the first byte
// that makes the line Bad; the rest of it is never read, so a file without
// line ends, or a device that never ends, cannot hold the reader.
LineRead ReadLine(std::FILE* file, std::wstring* line)
{
    line->clear();
    // The file is this read's own: no other thread shares its lock.
    int c = getc_unlocked(file);
    if (c == EOF) {
        return std::ferror(file) ? LineRead::Bad : LineRead::End;
    }
    for (; c != EOF && c != '\n'; c = getc_unlocked(file)) {
        // One character past the limit is kept only when a line end may follow (the CR of CR LF).
        if (c == 0 || c > 0x7F || static_cast<int>(line->size()) > RGNFILE_MAX_LINE) {
            return LineRead::Bad;
        }
        line->push_back(static_cast<wchar_t>(c));
    }
    if (!line->empty() && line->back() == L'\r') {
        line->pop_back();
    }
    if (std::ferror(file) || static_cast<int>(line->size()) > RGNFILE_MAX_LINE) {
        return LineRead::Bad;
    }
    return LineRead::Line;
}

// True when the first length characters of text are the word in one of its two spellings.
bool IsWord(const wchar_t* text, size_t length, const wchar_t* capitals, const wchar_t* small)
{
    return length == std::wcslen(capitals) &&
           (std::wmemcmp(text, capitals, length) == 0 || std::wmemcmp(text, small, length) == 0);
}

bool OnlyBlanks(const wchar_t* text)
{
    for (; *text != L'\0'; ++text) {
        if (*text != L' ' && *text != L'\t') {
            return false;
        }
    }
    return true;
}

// A coordinate field: one finite decimal number, blanks around it allowed,
// nothing else. The hexadecimal, infinity and NaN forms the conversion also
// takes are refused: they hold letters other than an exponent's "e".
bool ParseCoordinate(const wchar_t* field, double* value)
{
    const wchar_t* end = nullptr;
    if (!StringToDoubleEnd(field, value, &end) || !OnlyBlanks(end) || !std::isfinite(*value)) {
        return false;
    }
    for (const wchar_t* c = field; c != end; ++c) {
        const wchar_t small = static_cast<wchar_t>(*c | 0x20);
        if (small >= L'a' && small <= L'z' && small != L'e') {
            return false;
        }
    }
    return true;
}

// The arc mark field: an integer, blanks around it allowed.
bool ParseMark(const wchar_t* field, long* mark)
{
    wchar_t* end = nullptr;
    *mark = std::wcstol(field, &end, 10);
    return end != field && OnlyBlanks(end);
}

// A point line: x, y, z and an optional arc mark, separated by commas. The
// line is cut into its fields in place.
int ParsePoint(wchar_t* line, int version, TracePt* point)
{
    wchar_t* fields[4] = {};
    int count = 0;
    for (wchar_t* start = line;;) {
        if (count == 4) {
            return KRT_ERR_READ;
        }
        fields[count++] = start;
        wchar_t* comma = std::wcschr(start, L',');
        if (comma == nullptr) {
            break;
        }
        *comma = L'\0';
        start = comma + 1;
    }
    if (count < 3) {
        return KRT_ERR_READ;
    }
    *point = TracePt{};
    if (!ParseCoordinate(fields[0], &point->pos.x) || !ParseCoordinate(fields[1], &point->pos.y) ||
        !ParseCoordinate(fields[2], &point->pos.z)) {
        return KRT_ERR_READ;
    }
    if (count == 4) {
        long mark = 0;
        if (!ParseMark(fields[3], &mark)) {
            return KRT_ERR_READ;
        }
        if (version == 2 && mark == 1) {
            point->flags = TRACEPT_ARC_MID;
        }
    }
    return KRT_OK;
}

// Hands a finished block to the list, or drops it when the list already holds its points.
int FinishBlock(ReadState* state, TraceNode** list)
{
    Trace* trace = state->open;
    state->open = nullptr;
    if (state->openCount == 0) {
        LSTDestroy(&trace);
        return KRT_OK;
    }
    if (state->index.Holds(trace, state->openCount, state->openHash)) {
        LSTDestroy(&trace);
        ++state->duplicates;
        return KRT_OK;
    }
    TraceNode* node = nullptr;
    int status = SHAPEMakeTraceNode(trace, &node);
    if (status == KRT_OK) {
        status = state->index.Add(trace, state->openCount, state->openHash);
        if (status != KRT_OK) {
            std::free(node);
        }
    }
    if (status != KRT_OK) {
        LSTDestroy(&trace);
        return status;
    }
    LSTNodeAppend(node, list);
    return KRT_OK;
}

int HandleBlockWord(ReadState* state, const wchar_t* word, TraceNode** list)
{
    const size_t length = std::wcslen(word);
    if (length == 0) {
        return KRT_OK;
    }
    if (IsWord(word, length, L"START", L"start")) {
        // A block opened inside another lost its end.
        if (state->open != nullptr) {
            return KRT_ERR_READ;
        }
        if (KRTPollAbort()) {
            return KRT_ERR_ABORTED;
        }
        state->openCount = 0;
        state->openHash = TraceIndex::HashStart();
        return LSTCreate(static_cast<int>(sizeof(TracePt)), &state->open);
    }
    if (IsWord(word, length, L"END", L"end")) {
        if (state->open == nullptr) {
            return KRT_ERR_READ;
        }
        return FinishBlock(state, list);
    }
    return KRT_ERR_READ;
}

// The first line fixes the version and the block keyword; 1 when it was a version line.
int HandleFirstLine(ReadState* state, const wchar_t* field, size_t fieldLength, const wchar_t* word, int* consumed)
{
    state->firstLine = false;
    *consumed = 0;
    if (IsWord(field, fieldLength, L"VERSION", L"version")) {
        if (std::wcscmp(word, L"2.0") != 0) {
            return KRT_ERR_READ;
        }
        state->version = 2;
        *consumed = 1;
        return KRT_OK;
    }
    if (!IsWord(field, fieldLength, L"REGION", L"region")) {
        state->keyword = L"POLYLINE";
        state->keywordSmall = L"polyline";
    }
    return KRT_OK;
}

int HandleLine(ReadState* state, std::wstring* line, TraceNode** list)
{
    if (line->empty()) {
        return KRT_OK;
    }
    // A keyword stands before the first comma or blank; its word is all that follows that one character.
    const wchar_t* text = line->c_str();
    const size_t fieldLength = std::wcscspn(text, L", ");
    const wchar_t* word = text[fieldLength] != L'\0' ? text + fieldLength + 1 : text + fieldLength;
    if (state->firstLine) {
        int consumed = 0;
        const int status = HandleFirstLine(state, text, fieldLength, word, &consumed);
        if (status != KRT_OK || consumed) {
            return status;
        }
    }
    if (IsWord(text, fieldLength, state->keyword, state->keywordSmall)) {
        return HandleBlockWord(state, word, list);
    }
    // Anything else must be a point of an open block.
    if (state->open == nullptr) {
        return KRT_ERR_READ;
    }
    TracePt point{};
    int status = ParsePoint(line->data(), state->version, &point);
    if (status == KRT_OK) {
        status = LSTAppend(state->open, &point);
    }
    if (status == KRT_OK) {
        ++state->openCount;
        state->openHash = TraceIndex::HashPoint(state->openHash, point.pos);
    }
    return status;
}

int ReadLines(std::FILE* file, ReadState* state, TraceNode** list)
{
    std::wstring line;
    try {
        // Room for the longest line and its CR: reading never allocates again.
        line.reserve(RGNFILE_MAX_LINE + 2);
    } catch (const std::bad_alloc&) {
        return KRT_ERR_NOMEM;
    }
    while (true) {
        const LineRead read = ReadLine(file, &line);
        if (read == LineRead::End) {
            // A block still open at the end of the file lost its end.
            return state->open != nullptr ? KRT_ERR_READ : KRT_OK;
        }
        if (read == LineRead::Bad) {
            return KRT_ERR_READ;
        }
        const int status = HandleLine(state, &line, list);
        if (status != KRT_OK) {
            return status;
        }
    }
}

} // namespace

int RGNFILEWriteTrace(std::FILE* file, Trace* trace)
{
    if (trace == nullptr) {
        return KRT_OK;
    }
    if (file == nullptr) {
        return KRT_ERR_WRITE_TEXT;
    }
    int status = WriteLine(file, "REGION START");
    for (RNode* node = trace->head; status == KRT_OK && node != nullptr;) {
        status = WritePoint(file, TRACEPointOf(node));
        node = node->next == trace->head ? nullptr : node->next;
    }
    if (status == KRT_OK) {
        status = WriteLine(file, "REGION END");
    }
    return status;
}

int RGNFILEWriteList(std::FILE* file, TraceNode* first)
{
    if (file == nullptr) {
        return KRT_ERR_WRITE_TEXT;
    }
    int status = WriteLine(file, "VERSION 2.0");
    TRACEForEachTrace(first, [&](Trace* trace) {
        if (status == KRT_OK && HasBlock(trace)) {
            status = RGNFILEWriteTrace(file, trace);
        }
    });
    return status;
}

int RGNFILEWrite(const wchar_t* fileName, TraceNode* first)
{
    return KRTWriteFile(fileName, KRT_ERR_NOFILE, [&](std::FILE* file) { return RGNFILEWriteList(file, first); });
}

int RGNFILEBlockCount(TraceNode* first)
{
    int blocks = 0;
    TRACEForEachTrace(first, [&](Trace* trace) { blocks += HasBlock(trace) ? 1 : 0; });
    return blocks;
}

int RGNFILEAppendTrace(const wchar_t* fileName, Trace* trace)
{
    if (trace == nullptr) {
        return KRT_OK;
    }
    std::FILE* file = OpenFile(fileName, "ab");
    if (file == nullptr) {
        return KRT_ERR_NOFILE;
    }
    int status = RGNFILEWriteTrace(file, trace);
    if (std::fclose(file) != 0 && status == KRT_OK) {
        status = KRT_ERR_WRITE_TEXT;
    }
    return status;
}

int RGNFILERead(const wchar_t* fileName, TraceNode** list, int* duplicates)
{
    if (list == nullptr || duplicates == nullptr) {
        return KRT_ERR_ARG;
    }
    std::FILE* file = OpenFile(fileName, "rb");
    if (file == nullptr) {
        return KRT_ERR_NOFILE;
    }
    ReadState state;
    int status = state.index.AddList(*list);
    if (status == KRT_OK) {
        status = ReadLines(file, &state, list);
    }
    LSTDestroy(&state.open);
    std::fclose(file);
    if (status == KRT_OK) {
        *duplicates = state.duplicates;
    }
    return status;
}
