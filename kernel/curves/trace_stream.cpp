// Trace and trace-list streams. Values go out as they lie in memory, which is
// the little-endian stream layout on the platforms the kernel is built for.
// Readers check every stored count against what remains of the stream before
// they loop, and never hand out a partly read record.

#include "kernel/curves/trace_stream.h"

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstdlib>

#include "kernel/curves/trace_close.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/status.h"

static_assert(std::endian::native == std::endian::little, "the stream layout is little-endian");

namespace {

// Point records carry their flags from this stream version on.
constexpr double kFlagsVersion = 4.0;
// Gap under which the ends of a trace read from a stream are snapped together.
constexpr double kSnapTolerance = 1e-12;
// The smallest number of bytes a stored trace takes: its point count.
constexpr int64_t kTraceCountSize = 4;

bool HasFlags(double version) { return version >= kFlagsVersion; }

int64_t PointSize(double version) { return HasFlags(version) ? 28 : 24; }

// Reads a stored count; KRT_ERR_READ when it is cut, negative or more items
// of itemSize bytes than the stream still holds.
int ReadCount(FioHandle stream, int64_t itemSize, int32_t* count)
{
    int32_t stored = 0;
    if (FIORead(&stored, sizeof stored, 1, stream) != 1) return KRT_ERR_READ;
    if (stored < 0) return KRT_ERR_READ;
    int64_t remaining = 0;
    if (FIORemaining(stream, &remaining) == KRT_OK && stored > remaining / itemSize) return KRT_ERR_READ;
    *count = stored;
    return KRT_OK;
}

// Reads one point record into a zero-filled point.
int ReadPoint(double version, FioHandle stream, TracePt* point)
{
    double xyz[3];
    if (FIORead(xyz, sizeof xyz[0], 3, stream) != 3) return KRT_ERR_READ;
    *point = TracePt{};
    point->pos = {xyz[0], xyz[1], xyz[2] <= -DBL_MAX ? 0.0 : xyz[2]};
    if (HasFlags(version) && FIORead(&point->flags, sizeof point->flags, 1, stream) != 1) return KRT_ERR_READ;
    return KRT_OK;
}

int ReadPoints(double version, FioHandle stream, int32_t count, Trace* trace)
{
    for (int32_t i = 0; i < count; ++i) {
        TracePt point;
        int status = ReadPoint(version, stream, &point);
        if (status == KRT_OK) status = LSTAppend(trace, &point);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

// Wraps the trace in a new zero-filled node at the end of the list; -7 leaves the trace to the caller.
int AppendNode(Trace* trace, TraceNode** list)
{
    TraceNode* node = static_cast<TraceNode*>(calloc(1, sizeof(TraceNode)));
    if (!node) return KRT_ERR_NOMEM;
    node->next = node->prev = node;
    node->trace = trace;
    const int status = LSTNodeAppend(node, list);
    if (status != KRT_OK) free(node);
    return status;
}

} // namespace

int TRACEWrite(double version, FioHandle stream, Trace* trace)
{
    if (!trace) return KRT_OK;
    const int32_t count = LSTCount(trace);
    if (FIOWrite(&count, sizeof count, 1, stream) != 1) return KRT_ERR_WRITE;
    if (!trace->head) return KRT_OK;
    RNode* node = trace->head;
    do {
        const TracePt* point = TRACEPointOf(node);
        const double xyz[3] = {point->pos.x, point->pos.y, point->pos.z};
        if (FIOWrite(xyz, sizeof xyz[0], 3, stream) != 3) return KRT_ERR_WRITE;
        if (HasFlags(version) && FIOWrite(&point->flags, sizeof point->flags, 1, stream) != 1) return KRT_ERR_WRITE;
        node = node->next;
    } while (node != trace->head);
    return KRT_OK;
}

int TRACERead(double version, FioHandle stream, Trace** out)
{
    if (!stream) return KRT_OK;
    if (!out) return KRT_ERR_ARG;
    int32_t count = 0;
    int status = ReadCount(stream, PointSize(version), &count);
    if (status != KRT_OK || count == 0) return status;
    Trace* trace = nullptr;
    status = LSTCreate(sizeof(TracePt), &trace);
    if (status != KRT_OK) return status;
    status = ReadPoints(version, stream, count, trace);
    if (status != KRT_OK) {
        LSTDestroy(&trace);
        return status;
    }
    *out = trace;
    return KRT_OK;
}

int TRACEListWrite(double version, FioHandle stream, TraceNode* first)
{
    if (!first) return KRT_OK;
    const int32_t count = TRACEListCount(first);
    if (FIOWrite(&count, sizeof count, 1, stream) != 1) return KRT_ERR_WRITE;
    TraceNode* node = first;
    do {
        const int status = TRACEWrite(version, stream, node->trace);
        if (status != KRT_OK) return status;
        node = node->next;
    } while (node != first);
    return KRT_OK;
}

int TRACEListRead(double version, FioHandle stream, TraceNode** out)
{
    if (!stream) return KRT_OK;
    if (!out) return KRT_ERR_ARG;
    int32_t count = 0;
    int status = ReadCount(stream, kTraceCountSize, &count);
    if (status != KRT_OK || count == 0) return status;
    TraceNode* list = nullptr;
    for (int32_t i = 0; i < count && status == KRT_OK; ++i) {
        Trace* trace = nullptr;
        status = TRACERead(version, stream, &trace);
        if (status != KRT_OK || !trace) continue;
        TRCFIXCloseBySnap(kSnapTolerance, trace);
        status = AppendNode(trace, &list);
        if (status != KRT_OK) LSTDestroy(&trace);
    }
    if (status != KRT_OK) {
        TRACEListFree(&list);
        return status;
    }
    *out = list;
    return KRT_OK;
}
