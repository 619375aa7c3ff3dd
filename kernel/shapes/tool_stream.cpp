// Cutter records and lists. Values go out as they lie in memory, which is the
// little-endian stream layout on the platforms the kernel is built for.

#include "kernel/shapes/tool_stream.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "kernel/curves/trace_stream.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/utf16_field.h"

// Cutter records and rings of cutters move between memory and a binary stream here. TOOLWrite puts
// out the newest layout, while TOOLRead takes a version and reads just the blocks that version
// holds, then hands the raw numbers to TOOLSet to build the cutter again. No version goes into the
// stream, so the caller has to supply the right one when reading. The list functions put a count
// in front of the records and rely on the same circular node rings that the free and id functions
// walk.
static_assert(std::endian::native == std::endian::little, "the stream layout is little-endian");

namespace {

// Record versions at which blocks were added.
constexpr double kDirectionVersion = 2.5;
constexpr double kRecessVersion = 4.0;
constexpr double kNeckVersion = 5.0;
// The trace stream version of a type-12 outline.
constexpr double kOutlineStreamVersion = 5.0;
// The reserved tail of a version-5 record.
constexpr int kReservedDoubles = 24;
constexpr int kReservedInts = 25;

// Bytes a record of the version takes at least.
int64_t recordBytes(double version)
{
    if (version >= kNeckVersion) return TOOL_RECORD_BYTES;
    if (version >= kRecessVersion) return 2922;
    // The steps follow the blocks: version 2.5 adds three ints and a double (842 + 20 = 862),
    // version 4 adds an int, a double and a 2048-byte text (862 + 2060 = 2922). A field added to
    // readFields has to be counted here too.
    if (version >= kDirectionVersion) return 862;
    return 842;
}

// A NaN would fail every version comparison and pass for the oldest layout, and infinity would
// pass for the newest, so both are refused before any comparison.
bool goodVersion(double version) { return std::isfinite(version) && version >= 0.0; }

// Writes fields one by one until the first short write.
class FieldWriter {
public:
    explicit FieldWriter(FioHandle stream) : stream_(stream) {}
    int Status() const { return status_; }

    void Int(int32_t value) { Put(&value, sizeof value, 1); }
    void Double(double value) { Put(&value, sizeof value, 1); }
    // The field buffer bounds units: it must not exceed TOOL_TEXT_CHARS.
    void Text(const wchar_t* text, int chars, int units)
    {
        uint16_t field[TOOL_TEXT_CHARS];
        U16EncodeField(text, chars, field, units);
        Put(field, sizeof field[0], units);
    }
    template <typename T>
    void Zeros(int count)
    {
        // Sized for the larger of the two reserved counts, 25, so either element type fits; a
        // larger count would read past the array.
        T zeros[kReservedInts > kReservedDoubles ? kReservedInts : kReservedDoubles] = {};
        Put(zeros, sizeof(T), count);
    }

private:
    void Put(const void* data, size_t size, size_t count)
    {
        // The first failure sticks and turns later writes into no-ops, so callers can write a
        // whole run of fields and check Status once.
        if (status_ == KRT_OK && FIOWrite(data, size, count, stream_) != count) status_ = KRT_ERR_WRITE;
    }

    FioHandle stream_;
    int status_ = KRT_OK;
};

// Reads fields one by one until the first short read or non-finite number.
class FieldReader {
public:
    explicit FieldReader(FioHandle stream) : stream_(stream) {}
    int Status() const { return status_; }

    void Int(int32_t* value) { Get(value, sizeof *value, 1); }
    void Double(double* value)
    {
        Get(value, sizeof *value, 1);
        // The value is examined only after a complete read, and a NaN or infinity ends the reading
        // just as a short read does.
        if (status_ == KRT_OK && !std::isfinite(*value)) status_ = KRT_ERR_READ;
    }
    void Text(wchar_t* text, int chars, int units)
    {
        uint16_t field[TOOL_TEXT_CHARS];
        Get(field, sizeof field[0], units);
        // After a short read the buffer is not fully filled, so it is decoded only when the status
        // is still good.
        if (status_ == KRT_OK) U16DecodeField(field, units, text, chars);
    }
    template <typename T>
    void Skip(int count)
    {
        // The skipped values are not examined, so reserved doubles may hold any bits without
        // failing the record.
        T dropped[kReservedInts > kReservedDoubles ? kReservedInts : kReservedDoubles];
        Get(dropped, sizeof(T), count);
    }

private:
    void Get(void* data, size_t size, size_t count)
    {
        if (status_ == KRT_OK && FIORead(data, size, count, stream_) != count) status_ = KRT_ERR_READ;
    }

    FioHandle stream_;
    int status_ = KRT_OK;
};

// The corner radius that derives the stored type again. A tapered ball stores its radius as corner radius, while
// its ball, meeting the taper at the radius, is radius / cos a: given as stored it would come back a tapered bull.
double derivingCorner(const MTool& tool)
{
    // For example, a stored corner radius of 5 with a 10 degree taper gives 5 / 0.9848, about
    // 5.077.
    if (tool.type != TOOL_TAPER_BALL || tool.taperAngle == 0.0) return tool.cornerRadius;
    const double c = std::cos(tool.taperAngle * 3.141592653589793 / 180.0);
    // Near 90 degrees the cosine is almost zero and the quotient would explode, so the stored
    // radius is used unchanged there.
    return c > 1e-12 ? tool.cornerRadius / c : tool.cornerRadius;
}

// Reads the blocks the version holds into the zero-filled cutter, and a type-12 record's outline into *outline.
int readFields(double version, FioHandle stream, MTool* tool, Trace** outline)
{
    FieldReader in(stream);
    in.Int(&tool->id);
    in.Text(tool->name, TOOL_NAME_CHARS, TOOL_NAME_CHARS);
    in.Int(&tool->type);
    in.Double(&tool->radius);
    in.Double(&tool->cornerRadius);
    in.Double(&tool->fluteLength);
    in.Double(&tool->totalLength);
    in.Double(&tool->taperAngle);
    in.Double(&tool->tipAngle);
    in.Int(&tool->toolNumber);
    in.Int(&tool->flutes);
    in.Int(&tool->reservedInt);
    in.Text(tool->material, TOOL_MATERIAL_CHARS, TOOL_MATERIAL_CHARS);
    // Blocks newer than the version are not read and keep the zeros the record was allocated with.
    if (version >= kDirectionVersion) {
        in.Int(&tool->direction);
        in.Int(&tool->reservedPair[0]);
        in.Int(&tool->reservedPair[1]);
        in.Double(&tool->reservedReal);
    }
    if (version >= kRecessVersion) {
        in.Int(&tool->recessed);
        in.Double(&tool->ringWidth);
        in.Text(tool->extraText, TOOL_TEXT_CHARS, TOOL_TEXT_CHARS);
    }
    if (version >= kNeckVersion) {
        in.Double(&tool->neckDiameter);
        in.Int(&tool->reservedV5);
        in.Double(&tool->spareReal);
        in.Skip<double>(kReservedDoubles);
        in.Skip<int32_t>(kReservedInts);
        // This text exists only in type-12 records and comes after the reserved tail, so the type
        // must already have been read.
        if (tool->type == TOOL_FROM_TRACE) in.Text(tool->profileText, TOOL_TEXT_CHARS, TOOL_TEXT_CHARS);
    }
    if (in.Status() != KRT_OK) return in.Status();
    // A type-12 record older than version 5 carries no outline; it still succeeds here and leaves
    // *outline null for TOOLSet to judge.
    if (version < kNeckVersion || tool->type != TOOL_FROM_TRACE) return KRT_OK;
    const int status = TRACERead(version, stream, outline);
    if (status != KRT_OK) return status;
    // FieldReader does not see the trace's numbers, so the point positions get their own
    // finiteness check.
    bool finite = true;
    TRACEForEachPoint(*outline, [&](TracePt* pt) {
        finite = finite && std::isfinite(pt->pos.x) && std::isfinite(pt->pos.y) && std::isfinite(pt->pos.z);
    });
    return finite ? KRT_OK : KRT_ERR_READ;
}

} // namespace

int TOOLWrite(FioHandle stream, const MTool* tool)
{
    // A null cutter writes no bytes, which agrees with TOOLWriteList leaving empty nodes out of
    // its count.
    if (!tool) return KRT_OK;
    FieldWriter out(stream);
    out.Int(tool->id);
    out.Text(tool->name, TOOL_NAME_CHARS, TOOL_NAME_CHARS);
    out.Int(tool->type);
    out.Double(tool->radius);
    out.Double(tool->cornerRadius);
    out.Double(tool->fluteLength);
    out.Double(tool->totalLength);
    out.Double(tool->taperAngle);
    out.Double(tool->tipAngle);
    out.Int(tool->toolNumber);
    out.Int(tool->flutes);
    out.Int(tool->reservedInt);
    out.Text(tool->material, TOOL_MATERIAL_CHARS, TOOL_MATERIAL_CHARS);
    out.Int(tool->direction);
    out.Int(tool->reservedPair[0]);
    out.Int(tool->reservedPair[1]);
    out.Double(tool->reservedReal);
    out.Int(tool->recessed);
    out.Double(tool->ringWidth);
    out.Text(tool->extraText, TOOL_TEXT_CHARS, TOOL_TEXT_CHARS);
    out.Double(tool->neckDiameter);
    out.Int(tool->reservedV5);
    out.Double(tool->spareReal);
    out.Zeros<double>(kReservedDoubles);
    out.Zeros<int32_t>(kReservedInts);
    if (out.Status() != KRT_OK || tool->type != TOOL_FROM_TRACE) return out.Status();
    out.Text(tool->profileText, TOOL_TEXT_CHARS, TOOL_TEXT_CHARS);
    // TRACEWrite uses the stream directly and knows nothing of the writer's stuck status, so a
    // failure has to stop here.
    if (out.Status() != KRT_OK) return out.Status();
    if (tool->exactProfile) return TRACEWrite(kOutlineStreamVersion, stream, tool->exactProfile);
    // A cutter without its outline (an offset copy) still ends its record where a reader looks for the end.
    out.Int(0);
    return out.Status();
}

int TOOLRead(double version, FioHandle stream, MTool** out)
{
    if (!stream) return KRT_OK;
    if (!out) return KRT_ERR_ARG;
    if (!goodVersion(version)) return KRT_ERR_READ;
    int64_t remaining = 0;
    // A stream too short for the smallest record is refused before allocating. If the remaining
    // size can't be told, the field reader still catches the short read.
    if (FIORemaining(stream, &remaining) == KRT_OK && remaining < recordBytes(version)) return KRT_ERR_READ;
    MTool* tool = static_cast<MTool*>(std::calloc(1, sizeof(MTool)));
    if (!tool) return KRT_ERR_NOMEM;
    Trace* outline = nullptr;
    int status = readFields(version, stream, tool, &outline);
    if (status == KRT_OK) {
        // TOOLSet takes no id, so the one read is kept aside and put back afterwards.
        const int32_t id = tool->id;
        // TOOLSet fills the same record the name lies in, so it gets a separate copy.
        wchar_t name[TOOL_NAME_CHARS];
        U16CopyCut(name, TOOL_NAME_CHARS - 1, tool->name);
        // The record stores a radius while this argument is a diameter: a stored 5 goes in as 10.
        status = TOOLSet(tool->type, name, tool->direction == TOOL_CLOCKWISE ? 1 : 0, 2.0 * tool->radius,
                         derivingCorner(*tool), tool->fluteLength, tool->totalLength, tool->taperAngle, tool->tipAngle,
                         tool->recessed, tool->ringWidth, tool->neckDiameter, tool->spareReal, outline, tool);
        tool->id = id;
    }
    // The outline is released on success and failure alike, including one left by a failed read.
    if (outline) LSTDestroy(&outline);
    if (status != KRT_OK) {
        // On failure *out keeps its previous value.
        TOOLFree(&tool);
        return status;
    }
    *out = tool;
    return KRT_OK;
}

int TOOLWriteList(FioHandle stream, ToolNode* first)
{
    int32_t count = 0;
    ToolNode* node = first;
    // Empty nodes are left out of the count as of the records.
    if (node) do {
            if (node->tool) ++count;
            node = node->next;
        } while (node != first);
    // A null list still writes a zero count, which TOOLReadList accepts as an empty list.
    if (FIOWrite(&count, sizeof count, 1, stream) != 1) return KRT_ERR_WRITE;
    if (!first) return KRT_OK;
    node = first;
    do {
        const int status = TOOLWrite(stream, node->tool);
        if (status != KRT_OK) return status;
        node = node->next;
    } while (node != first);
    return KRT_OK;
}

int TOOLReadList(double version, FioHandle stream, ToolNode** out)
{
    if (!stream || !out) return KRT_ERR_ARG;
    if (!goodVersion(version)) return KRT_ERR_READ;
    int32_t count = 0;
    if (FIORead(&count, sizeof count, 1, stream) != 1) return KRT_ERR_READ;
    // An empty list succeeds without touching *out, so callers should set it to null beforehand.
    if (count == 0) return KRT_OK;
    if (count < 0) return KRT_ERR_READ;
    int64_t remaining = 0;
    // Bounds the count before any record is read: with 8419 bytes left at version 0, 8419 / 842 is
    // 9, so a count of 10 is refused.
    if (FIORemaining(stream, &remaining) == KRT_OK && count > remaining / recordBytes(version)) return KRT_ERR_READ;
    ToolNode* list = nullptr;
    int status = KRT_OK;
    for (int32_t i = 0; i < count && status == KRT_OK; ++i) {
        MTool* tool = nullptr;
        status = TOOLRead(version, stream, &tool);
        // On an error, continue leads to the loop condition, which ends the loop.
        if (status != KRT_OK || !tool) continue;
        ToolNode* node = static_cast<ToolNode*>(std::calloc(1, sizeof(ToolNode)));
        if (!node) {
            TOOLFree(&tool);
            status = KRT_ERR_NOMEM;
            continue;
        }
        // A new node is linked to itself, a ring of one, before it joins the list.
        node->next = node->prev = node;
        node->tool = tool;
        LSTNodeAppend(node, &list);
    }
    if (status != KRT_OK) {
        // One bad record discards the cutters already read; there is no partial result.
        TOOLFreeList(&list);
        return status;
    }
    *out = list;
    return KRT_OK;
}

int TOOLFreeList(ToolNode** first)
{
    if (!first || !*first) return KRT_OK;
    ToolNode* node = *first;
    do {
        // Only the cutters go in this pass. The nodes must outlive it, since the walk follows next
        // and stops on returning to *first.
        if (node->tool) TOOLFree(&node->tool);
        node = node->next;
    } while (node != *first);
    return LSTNodeFreeAll(first);
}

int TOOLListMaxId(ToolNode* first)
{
    // Stays -1 for an empty list or one without cutters.
    int best = -1;
    if (!first) return best;
    ToolNode* node = first;
    do {
        if (node->tool && node->tool->id > best) best = node->tool->id;
        node = node->next;
    } while (node != first);
    return best;
}

MTool* TOOLDefaultNeck(MTool* tool)
{
    if (tool) {
        // The neck becomes as wide as the cutter: radius 4 gives a neck diameter of 8.
        tool->neckDiameter = 2.0 * tool->radius;
        tool->reservedV5 = 0;
    }
    return tool;
}
