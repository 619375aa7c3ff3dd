#include "kernel/contours/region_file.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "kernel/contours/trace_edits.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/report.h"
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

// What one read knows about the file so far.
struct ReadState {
    bool firstLine = true;
    int version = 0;
    const wchar_t* keyword = L"REGION"; // block keyword in capitals
    const wchar_t* keywordSmall = L"region";
    Trace* open = nullptr; // block being read
    int duplicates = 0;
};

enum class LineRead { Line, End, Bad };

// Reads one line without its line end (LF or CR LF). Lines longer than the
// reader takes, and lines holding a NUL or a non-ASCII byte, are Bad: no
// line the writer makes is like that.
LineRead ReadLine(std::FILE* file, std::wstring* line)
{
    line->clear();
    bool bad = false;
    int c = std::fgetc(file);
    if (c == EOF) {
        return std::ferror(file) ? LineRead::Bad : LineRead::End;
    }
    for (; c != EOF && c != '\n'; c = std::fgetc(file)) {
        if (c == 0 || c > 0x7F || static_cast<int>(line->size()) > RGNFILE_MAX_LINE) {
            bad = true;
        } else {
            line->push_back(static_cast<wchar_t>(c));
        }
    }
    if (!line->empty() && line->back() == L'\r') {
        line->pop_back();
    }
    if (std::ferror(file) || static_cast<int>(line->size()) > RGNFILE_MAX_LINE) {
        bad = true;
    }
    return bad ? LineRead::Bad : LineRead::Line;
}

bool IsWord(const std::wstring& text, const wchar_t* capitals, const wchar_t* small)
{
    return text == capitals || text == small;
}

// Splits a keyword line at its first comma or blank: the writer puts a
// blank there, older files a comma.
void SplitKeyword(const std::wstring& line, std::wstring* field, std::wstring* word)
{
    const size_t cut = line.find_first_of(L", ");
    *field = line.substr(0, cut);
    *word = cut == std::wstring::npos ? std::wstring() : line.substr(cut + 1);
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

// A coordinate field: one finite number, blanks around it allowed, nothing else.
bool ParseCoordinate(const std::wstring& field, double* value)
{
    const wchar_t* end = nullptr;
    if (!StringToDoubleEnd(field.c_str(), value, &end)) {
        return false;
    }
    return OnlyBlanks(end) && std::isfinite(*value);
}

// The arc mark field: an integer, blanks around it allowed.
bool ParseMark(const std::wstring& field, long* mark)
{
    const wchar_t* text = field.c_str();
    wchar_t* end = nullptr;
    *mark = std::wcstol(text, &end, 10);
    return end != text && OnlyBlanks(end);
}

// A point line: x, y, z and an optional arc mark, separated by commas.
int ParsePoint(const std::wstring& line, int version, TracePt* point)
{
    std::wstring fields[4];
    int count = 0;
    size_t start = 0;
    while (true) {
        if (count == 4) {
            return KRT_ERR_READ;
        }
        const size_t comma = line.find(L',', start);
        fields[count++] = line.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
        if (comma == std::wstring::npos) {
            break;
        }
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
    if (LSTCount(trace) == 0) {
        LSTDestroy(&trace);
        return KRT_OK;
    }
    if (TRCQTraceInList(trace, *list)) {
        LSTDestroy(&trace);
        ++state->duplicates;
        return KRT_OK;
    }
    TraceNode* node = nullptr;
    const int status = SHAPEMakeTraceNode(trace, &node);
    if (status != KRT_OK) {
        LSTDestroy(&trace);
        return status;
    }
    LSTNodeAppend(node, list);
    return KRT_OK;
}

int HandleBlockWord(ReadState* state, const std::wstring& word, TraceNode** list)
{
    if (word.empty()) {
        return KRT_OK;
    }
    if (IsWord(word, L"START", L"start")) {
        // A block opened inside another lost its end.
        if (state->open != nullptr) {
            return KRT_ERR_READ;
        }
        return LSTCreate(static_cast<int>(sizeof(TracePt)), &state->open);
    }
    if (IsWord(word, L"END", L"end")) {
        if (state->open == nullptr) {
            return KRT_ERR_READ;
        }
        return FinishBlock(state, list);
    }
    return KRT_ERR_READ;
}

// The first line fixes the version and the block keyword; 1 when it was a version line.
int HandleFirstLine(ReadState* state, const std::wstring& field, const std::wstring& word, int* consumed)
{
    state->firstLine = false;
    *consumed = 0;
    if (IsWord(field, L"VERSION", L"version")) {
        if (word != L"2.0") {
            return KRT_ERR_READ;
        }
        state->version = 2;
        *consumed = 1;
        return KRT_OK;
    }
    if (!IsWord(field, L"REGION", L"region")) {
        state->keyword = L"POLYLINE";
        state->keywordSmall = L"polyline";
    }
    return KRT_OK;
}

int HandleLine(ReadState* state, const std::wstring& line, TraceNode** list)
{
    if (line.empty()) {
        return KRT_OK;
    }
    std::wstring field;
    std::wstring word;
    SplitKeyword(line, &field, &word);
    if (state->firstLine) {
        int consumed = 0;
        const int status = HandleFirstLine(state, field, word, &consumed);
        if (status != KRT_OK || consumed) {
            return status;
        }
    }
    if (IsWord(field, state->keyword, state->keywordSmall)) {
        return HandleBlockWord(state, word, list);
    }
    // Anything else must be a point of an open block.
    if (state->open == nullptr) {
        return KRT_ERR_READ;
    }
    TracePt point{};
    int status = ParsePoint(line, state->version, &point);
    if (status == KRT_OK) {
        status = LSTAppend(state->open, &point);
    }
    return status;
}

int ReadLines(std::FILE* file, ReadState* state, TraceNode** list)
{
    std::wstring line;
    while (true) {
        const LineRead read = ReadLine(file, &line);
        if (read == LineRead::End) {
            // A block still open at the end of the file lost its end.
            return state->open != nullptr ? KRT_ERR_READ : KRT_OK;
        }
        if (read == LineRead::Bad) {
            return KRT_ERR_READ;
        }
        const int status = HandleLine(state, line, list);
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

int RGNFILEWrite(const wchar_t* fileName, TraceNode* first)
{
    std::FILE* file = OpenFile(fileName, "wb");
    if (file == nullptr) {
        return KRT_ERR_NOFILE;
    }
    int status = WriteLine(file, "VERSION 2.0");
    for (TraceNode* node = first; status == KRT_OK && node != nullptr;) {
        if (node->trace != nullptr && LSTCount(node->trace) > 0) {
            status = RGNFILEWriteTrace(file, node->trace);
        }
        node = node->next == first ? nullptr : node->next;
    }
    if (std::fclose(file) != 0 && status == KRT_OK) {
        status = KRT_ERR_WRITE_TEXT;
    }
    return status;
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
    const int status = ReadLines(file, &state, list);
    LSTDestroy(&state.open);
    std::fclose(file);
    if (status == KRT_OK) {
        *duplicates = state.duplicates;
    }
    return status;
}
