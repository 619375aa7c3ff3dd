// Fuzz target: the geometry object record reader on arbitrary bytes. The
// first byte picks the stream kind (bit 0: archive mode, else a memory file in
// stdio mode) and the point layout (bit 1: version 4.0, else 3.0); the rest is
// the stream. The reader must never crash or leak, must hand out nothing when
// it fails, and what it hands out must be well formed: a terminated name of at
// most 129 characters, no more traces than the stream could hold, each with
// points, and a box around them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwchar>

#include "kernel/contours/geomobj_stream.h"
#include "kernel/curves/trace_box.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/status.h"
#include "tests/fuzz/fuzz_stream.h"

namespace {

void Check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

void ReadRecord(FioHandle stream, double version, size_t size)
{
    GeomObj* object = nullptr;
    if (GEOMOBJRead(version, stream, &object) != KRT_OK) {
        Check(object == nullptr);
        return;
    }
    if (object == nullptr) {
        return;
    }
    Check(std::wcslen(object->name) <= GEOMOBJ_STREAM_NAME_UNITS);
    const double pointSize = version >= 4.0 ? 28.0 : 24.0;
    int points = 0;
    Box box;
    BOXInit(&box);
    for (TraceNode* node = object->traces; node; node = node->next == object->traces ? nullptr : node->next) {
        Check(node->trace != nullptr && LSTCount(node->trace) > 0);
        points += LSTCount(node->trace);
        Box part;
        BOXInit(&part);
        if (TRACEGetBox(node->trace, &part) == KRT_OK) {
            BOXUnion(&box, &part, &box);
        }
    }
    Check(points * pointSize <= static_cast<double>(size));
    for (int i = 0; i < 6; ++i) {
        Check(box.v[i] == object->box.v[i] || (box.v[i] != box.v[i] && object->box.v[i] != object->box.v[i]));
    }
    GEOMOBJFree(&object);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const double version = size > 0 && (data[0] & 2) != 0 ? 4.0 : 3.0;
    FuzzOnStream(data, size,
                 [version](FioHandle stream, size_t streamSize) { ReadRecord(stream, version, streamSize); });
    return 0;
}
