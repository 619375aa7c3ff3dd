// The dump's lines keep the format texts they are read by; a small formatter of their three conversions writes the
// numbers through to_chars, which no locale reaches (fprintf's %f takes the decimal point of LC_NUMERIC).

#include "platform/nlib/nlib_dump.h"

#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/win32/file_access.h"

namespace {

// One value of a line: %d takes an int, %p an address, %f a double.
struct Arg {
    // The constructors are implicit, so a braced list of plain values becomes a list of Args. Each
    // fills one field, and the letter in the format decides which is read, so letter and type must
    // agree: an int under %f would print 0.000000.
    Arg(int value) : whole(value) {}
    Arg(const void* value) : address(value) {}
    Arg(double value) : real(value) {}
    long long whole = 0;
    const void* address = nullptr;
    double real = 0;
};

// to_chars writes no terminating null, so the length comes from the pointer at which it stopped.
void appendChars(std::string& line, std::to_chars_result result, const char* start)
{
    line.append(start, size_t(result.ptr - start));
}

// The format with its conversions replaced, in order, by the values.
std::string format(const char* text, std::initializer_list<Arg> args)
{
    std::string line;
    const Arg* next = args.begin();
    char number[64];
    for (const char* at = text; *at; ++at) {
        // A percent sign at the end of the text, or one met after the values have run out, is
        // copied as it stands. Text without values therefore passes through unchanged, which
        // knotBlock relies on.
        if (*at != '%' || !at[1] || next == args.end()) {
            line += *at;
            continue;
        }
        // Steps over the percent sign to its letter, and the loop then steps over the letter.
        // Letters other than d and f are treated as an address, and no width or precision is
        // understood.
        const char kind = *++at;
        const Arg& arg = *next++;
        if (kind == 'd') {
            appendChars(line, std::to_chars(number, number + sizeof number, arg.whole), number);
        } else if (kind == 'f') {
            // Six fixed decimals, the default of printf's %f: 0.5 becomes 0.500000.
            appendChars(line, std::to_chars(number, number + sizeof number, arg.real, std::chars_format::fixed, 6),
                        number);
        } else if (!arg.address) {
            line += "(nil)";
        } else {
            // to_chars gives bare lowercase hex digits, so the prefix is added by hand.
            line += "0x";
            appendChars(line,
                        std::to_chars(number, number + sizeof number, reinterpret_cast<uintptr_t>(arg.address), 16),
                        number);
        }
    }
    return line;
}

// Lines into a file, remembering the first failure and the length of the last line.
class DumpWriter {
public:
    // The stream is borrowed: the writer neither opens nor closes it.
    explicit DumpWriter(std::FILE* file) : file_(file) {}

    void put(const char* text, std::initializer_list<Arg> args = {})
    {
        const std::string line = format(text, args);
        // The length is recorded even when the line is not written. After a first failure nothing
        // further is sent to the file, so the output stops at that point.
        last_ = int(line.size());
        if (ok_ && std::fputs(line.c_str(), file_) == EOF) ok_ = false;
    }
    int lastLength() const { return last_; }
    // 0 while every write so far went through, else NLIB_DUMP_WRITE_FAILED.
    int status() const { return ok_ && !std::ferror(file_) ? 0 : NLIB_DUMP_WRITE_FAILED; }

private:
    std::FILE* file_;
    bool ok_ = true;
    int last_ = 0;
};

// ---- What a block needs to be written ----

bool knotsOk(const NlibKnots* k) { return k && k->m >= -1 && (k->m < 0 || k->U); }

// As with the knots, n is the highest index: -1 means no points, and only then may the array be
// null.
bool polygonOk(const NlibPolygon* p) { return p && p->n >= -1 && (p->n < 0 || p->Pw); }

bool netOk(const NlibNet* net)
{
    // hu and hv are highest indices. A row pointer may be null only when the rows are empty (hv =
    // -1), because netBlock reads every row up to hv.
    if (!net || net->hu < -1 || net->hv < -1 || (net->hu >= 0 && !net->rows)) return false;
    for (int i = 0; i <= net->hu; ++i)
        if (net->hv >= 0 && !net->rows[i]) return false;
    return true;
}

bool curveOk(const NlibCurve* c) { return c && knotsOk(c->knots) && polygonOk(c->polygon); }

bool surfaceOk(const NlibSurface* s) { return s && netOk(s->net) && knotsOk(s->U) && knotsOk(s->V); }

// highest is an index too: -1 stands for an empty list, which may be null.
bool curvesOk(NlibCurve* const* curves, int highest)
{
    if (highest < -1 || (highest >= 0 && !curves)) return false;
    for (int k = 0; k <= highest; ++k)
        if (!curveOk(curves[k])) return false;
    return true;
}

// Walks the same nested arrays as NLIBDumpTrimmedSurface: outer[i][k] is curve k of outer loop i,
// and inner[i][j][k] is curve k of its inner loop j. Every level is tested before it is indexed,
// so the writing code can follow the pointers without tests of its own.
bool loopsOk(NlibCurve*** outer, NlibCurve**** inner, int hOuter, const int* hOuterCurves, const int* hInner,
             int** hInnerCurves)
{
    if (hOuter < -1) return false;
    if (hOuter >= 0 && (!outer || !hOuterCurves || !hInner)) return false;
    for (int i = 0; i <= hOuter; ++i) {
        if (!curvesOk(outer[i], hOuterCurves[i]) || hInner[i] < -1) return false;
        // An outer loop without inner loops has hInner[i] = -1, and its inner arrays may then be
        // null.
        if (hInner[i] >= 0 && (!inner || !inner[i] || !hInnerCurves || !hInnerCurves[i])) return false;
        for (int j = 0; j <= hInner[i]; ++j)
            if (!curvesOk(inner[i][j], hInnerCurves[i][j])) return false;
    }
    return true;
}

// ---- Blocks on a writer (inputs checked) ----

void knotBlock(DumpWriter& out, const NlibKnots* knots)
{
    out.put("KNOT VECTOR  of length %d \n", {knots->m + 1});
    std::string all;
    // The knots form a single line with no separator between them, so 0 and 1 give
    // 0.0000001.000000; each number ends six digits after its point.
    for (int k = 0; k <= knots->m; ++k) all += format("%f", {knots->U[k]});
    all += "\n";
    out.put(all.c_str());
}

// Writes the stored homogeneous coordinates, not divided by the weight.
void pointLine(DumpWriter& out, const NlibHPoint& p) { out.put("%f %f %f %f \n", {p.x, p.y, p.z, p.w}); }

void polygonBlock(DumpWriter& out, const NlibPolygon* polygon)
{
    out.put("CONTROL POLYGON of length %d \n", {polygon->n + 1});
    for (int k = 0; k <= polygon->n; ++k) pointLine(out, polygon->Pw[k]);
}

void netBlock(DumpWriter& out, const NlibNet* net)
{
    out.put("CONTROL NET of size %d X %d \n", {net->hu + 1, net->hv + 1});
    for (int i = 0; i <= net->hu; ++i) {
        // A blank line goes before each row, which shows where a new u index begins.
        out.put("\n");
        for (int j = 0; j <= net->hv; ++j) pointLine(out, net->rows[i][j]);
    }
}

// The curve's address in the opening and closing lines ties the two together. It differs from run
// to run, so two dumps of equal curves need not match.
void curveBlock(DumpWriter& out, const NlibCurve* curve)
{
    out.put("\n CURVE %p -------------------\n", {static_cast<const void*>(curve)});
    out.put("degree %d\n", {int(curve->degree)});
    knotBlock(out, curve->knots);
    polygonBlock(out, curve->polygon);
    out.put("CURVE %p -------------------\n", {static_cast<const void*>(curve)});
}

void surfaceBlock(DumpWriter& out, const NlibSurface* surface)
{
    out.put("\n SURFACE %p -------------------\n", {static_cast<const void*>(surface)});
    out.put("U Degree  %d      V Degree %d\n", {int(surface->p), int(surface->q)});
    out.put("U Knot vector\n");
    knotBlock(out, surface->U);
    out.put("V Knot vector\n");
    knotBlock(out, surface->V);
    netBlock(out, surface->net);
    out.put("SURFACE %p --------------------\n", {static_cast<const void*>(surface)});
}

// A block written on its own when its input is complete.
template <typename Record, typename Check, typename Block>
int oneBlock(std::FILE* file, const Record* record, Check check, Block block)
{
    // The whole record is checked before anything is written, so bad input leaves the stream
    // untouched. The caller keeps the stream, which is neither flushed nor closed here.
    if (!file || !check(record)) return NLIB_DUMP_BAD_INPUT;
    DumpWriter out(file);
    block(out, record);
    return out.status();
}

// Also the last line of a trimmed surface dump, so its length is what NLIBDumpTrimmedSurface
// returns on success.
const char* const RULE = "\n ////////////////////////////////////////////////////\n";

} // namespace

// Returns the length of the last line written, or one of the NLIB_DUMP codes. The input is checked
// in full before the path is touched, so incomplete data cannot disturb an existing file.
int NLIBDumpTrimmedSurface(const char* path, const NlibSurface* surface, NlibCurve*** outer, NlibCurve**** inner,
                           int hOuter, const int* hOuterCurves, const int* hInner, int** hInnerCurves)
{
    if (!path || !surfaceOk(surface) || !loopsOk(outer, inner, hOuter, hOuterCurves, hInner, hInnerCurves))
        return NLIB_DUMP_BAD_INPUT;
    bool opened = false;
    int last = 0;
    const auto write = [&](std::FILE* file) {
        opened = true;
        DumpWriter out(file);
        out.put(RULE);
        surfaceBlock(out, surface);
        for (int i = 0; i <= hOuter; ++i) {
            out.put("___________OUTER LOOP %d ____________\n", {i});
            for (int k = 0; k <= hOuterCurves[i]; ++k) curveBlock(out, outer[i][k]);
            for (int j = 0; j <= hInner[i]; ++j) {
                out.put("_______INNER LOOP %d  of OUTER LOOP %d _________\n", {j, i});
                for (int k = 0; k <= hInnerCurves[i][j]; ++k) curveBlock(out, inner[i][j][k]);
            }
        }
        out.put(RULE);
        last = out.lastLength();
        // Buffered text may fail only when it reaches the file, so the stream is flushed before
        // success is reported.
        return std::fflush(file) == 0 && out.status() == 0;
    };
    // Written by the rule every file the programs write follows: a file replaced whole, a device or FIFO in place.
    if (FileWriteStream(path, write, FileReplaceOptions(), nullptr) == 0) return last;
    // The callback sets opened as soon as it gets a stream. If it never ran, the failure came
    // before any writing; otherwise it happened during or after it.
    return opened ? NLIB_DUMP_WRITE_FAILED : NLIB_DUMP_OPEN_FAILED;
}

int NLIBDumpSurface(std::FILE* file, const NlibSurface* surface)
{
    return oneBlock(file, surface, surfaceOk, surfaceBlock);
}

int NLIBDumpCurve(std::FILE* file, const NlibCurve* curve) { return oneBlock(file, curve, curveOk, curveBlock); }

int NLIBDumpKnotVector(std::FILE* file, const NlibKnots* knots) { return oneBlock(file, knots, knotsOk, knotBlock); }

int NLIBDumpControlPolygon(std::FILE* file, const NlibPolygon* polygon)
{
    return oneBlock(file, polygon, polygonOk, polygonBlock);
}

int NLIBDumpControlNet(std::FILE* file, const NlibNet* net) { return oneBlock(file, net, netOk, netBlock); }
