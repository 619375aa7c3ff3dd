// Fuzz target: the trace stream readers on arbitrary bytes. The first byte
// picks the stream kind (bit 0: archive mode, else a memory file in stdio
// mode), the point layout (bit 1: version 4.0, else 3.0) and the record
// (bit 2: a trace list, else one trace); the rest is the stream. A reader
// must never crash or leak, must hand out nothing when it fails, and what it
// hands out must be well formed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_stream.h"
#include "kernel/foundation/status.h"
#include "tests/fuzz/fuzz_stream.h"

namespace {

void Check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

// Reads the record; on success the result is walked and freed, on failure nothing may have come out.
void ReadRecord(FioHandle stream, double version, bool list, size_t size)
{
    const double pointSize = version >= 4.0 ? 28.0 : 24.0;
    if (list) {
        TraceNode* first = nullptr;
        if (TRACEListRead(version, stream, &first) != KRT_OK) {
            Check(first == nullptr);
            return;
        }
        int points = 0;
        for (TraceNode* node = first; node; node = node->next == first ? nullptr : node->next) {
            Check(node->trace != nullptr && LSTCount(node->trace) > 0);
            points += LSTCount(node->trace);
        }
        Check(points * pointSize <= static_cast<double>(size));
        TRACEListFree(&first);
        return;
    }
    Trace* trace = nullptr;
    if (TRACERead(version, stream, &trace) != KRT_OK) {
        Check(trace == nullptr);
        return;
    }
    if (trace) {
        Check(LSTCount(trace) * pointSize <= static_cast<double>(size));
        LSTDestroy(&trace);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const double version = size > 0 && (data[0] & 2) != 0 ? 4.0 : 3.0;
    const bool list = size > 0 && (data[0] & 4) != 0;
    FuzzOnStream(data, size, [version, list](FioHandle stream, size_t streamSize) {
        ReadRecord(stream, version, list, streamSize);
    });
    return 0;
}
