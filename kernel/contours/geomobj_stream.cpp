// Geometry object records. Values go out as they lie in memory, which is the
// little-endian stream layout on the platforms the kernel is built for; the
// name crosses between wchar_t and UTF-16 here.

#include "kernel/contours/geomobj_stream.h"

#include <bit>
#include <cstdint>

#include "kernel/curves/trace_stream.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"

static_assert(std::endian::native == std::endian::little, "the stream layout is little-endian");

namespace {

constexpr int kNameUnits = GEOMOBJ_STREAM_NAME_UNITS;
// Bytes of a record after its count, before its traces: name, units and type.
constexpr int64_t kHeaderBytes = kNameUnits * 2 + 4 + 4;
// The least a stored trace list takes: its count, then a count per trace.
constexpr int64_t kCountBytes = 4;
constexpr char32_t kReplacement = 0xFFFD;

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The name's first UTF-16 units, at most kNameUnits, cut before a pair that would not fit; the rest zero.
void encodeName(const wchar_t* name, uint16_t units[kNameUnits])
{
    int used = 0;
    for (int i = 0; i < GEOMOBJ_NAME_LENGTH && name[i] != 0; ++i) {
        char32_t c = static_cast<char32_t>(name[i]);
        if (isSurrogate(c) || c > 0x10FFFF) c = kReplacement;
        if (c < 0x10000) {
            if (used + 1 > kNameUnits) break;
            units[used++] = static_cast<uint16_t>(c);
        } else {
            if (used + 2 > kNameUnits) break;
            c -= 0x10000;
            units[used++] = static_cast<uint16_t>(0xD800 + (c >> 10));
            units[used++] = static_cast<uint16_t>(0xDC00 + (c & 0x3FF));
        }
    }
    for (int i = used; i < kNameUnits; ++i) units[i] = 0;
}

// The characters of the units up to the first zero, terminated; a surrogate without its partner becomes U+FFFD.
void decodeName(const uint16_t units[kNameUnits], wchar_t* name)
{
    int count = 0;
    while (count < kNameUnits && units[count] != 0) ++count;
    int out = 0;
    for (int i = 0; i < count; ++i) {
        const char32_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            name[out++] = static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00));
        } else {
            name[out++] = static_cast<wchar_t>(isSurrogate(unit) ? kReplacement : unit);
        }
    }
    name[out] = 0;
}

// Reads what follows the count C into a new object; the object is handed out only whole.
int readBody(double version, FioHandle stream, int32_t count, GeomObj** out)
{
    int64_t remaining = 0;
    if (FIORemaining(stream, &remaining) == KRT_OK &&
        (remaining < kHeaderBytes + kCountBytes || count > (remaining - kHeaderBytes - kCountBytes) / kCountBytes))
        return KRT_ERR_READ;
    uint16_t units[kNameUnits];
    int32_t fields[2] = {0, 0}; // units, type
    if (FIORead(units, sizeof units[0], kNameUnits, stream) != static_cast<size_t>(kNameUnits) ||
        FIORead(fields, sizeof fields[0], 2, stream) != 2)
        return KRT_ERR_READ;
    // The trace list repeats the count; a record whose two counts differ is corrupt.
    int32_t listCount = 0;
    if (FIORead(&listCount, sizeof listCount, 1, stream) != 1 || listCount != count ||
        FIOSeek(stream, -static_cast<int32_t>(sizeof listCount), 1) != 0)
        return KRT_ERR_READ;
    GeomObj* object = nullptr;
    int status = GEOMOBJCreate(fields[0], fields[1], &object);
    if (status != KRT_OK) return status;
    decodeName(units, object->name);
    TraceNode* traces = nullptr;
    status = TRACEListRead(version, stream, &traces);
    if (status != KRT_OK) {
        GEOMOBJFree(&object);
        return status;
    }
    GEOMOBJSetTraces(object, traces);
    object->stamp = KRTNextId();
    *out = object;
    return KRT_OK;
}

} // namespace

int GEOMOBJWrite(double version, FioHandle stream, GeomObj* object)
{
    const int32_t count = GEOMOBJCountTraces(object);
    if (FIOWrite(&count, sizeof count, 1, stream) != 1) return KRT_ERR_WRITE;
    if (count == 0) return KRT_OK;
    uint16_t units[kNameUnits];
    encodeName(object->name, units);
    if (FIOWrite(units, sizeof units[0], kNameUnits, stream) != static_cast<size_t>(kNameUnits)) return KRT_ERR_WRITE;
    if (FIOWrite(&object->units, sizeof object->units, 1, stream) != 1) return KRT_ERR_WRITE;
    if (FIOWrite(&object->type, sizeof object->type, 1, stream) != 1) return KRT_ERR_WRITE;
    return TRACEListWrite(version, stream, object->traces);
}

int GEOMOBJRead(double version, FioHandle stream, GeomObj** out)
{
    if (!out) return KRT_ERR_ARG;
    int32_t count = 0;
    if (FIORead(&count, sizeof count, 1, stream) != 1) return KRT_ERR_READ;
    if (count == 0) return KRT_OK;
    if (count < 0) return KRT_ERR_READ;
    return readBody(version, stream, count, out);
}
