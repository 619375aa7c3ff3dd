// Fuzz target: the view camera's record reader on arbitrary bytes. The first
// byte picks the stream kind (bit 0: archive mode, else a memory file in stdio
// mode); the rest is the stream. A failed read must leave the camera exactly
// as it was; a camera read whole is written again as the record's first 404
// bytes, with the later validity word in both of its places.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/ViewCamera.h"
#include "kernel/foundation/status.h"
#include "tests/fuzz/fuzz_stream.h"

namespace {

void Check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

// The camera's record in memory, in stdio mode.
size_t RecordOf(const CViewCamera& cam, unsigned char* out)
{
    FioModeScope scope(FIO_STDIO);
    // One byte more than the record: a memory file written to its last byte puts a null there when it closes.
    unsigned char buffer[CViewCamera::kRecordBytes + 1] = {};
    std::FILE* fp = fmemopen(buffer, sizeof buffer, "wb");
    Check(fp != nullptr);
    Check(cam.Write(fp) == KRT_OK);
    const long size = std::ftell(fp);
    std::fclose(fp);
    std::memcpy(out, buffer, CViewCamera::kRecordBytes);
    return static_cast<size_t>(size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzOnStream(data, size, [&](FioHandle stream, size_t streamSize) {
        CViewCamera cam;
        cam.Init(3, 320, 200);
        unsigned char before[CViewCamera::kRecordBytes];
        Check(RecordOf(cam, before) == sizeof before);
        const int status = cam.Read(stream);
        unsigned char after[CViewCamera::kRecordBytes];
        Check(RecordOf(cam, after) == sizeof after);
        if (status != KRT_OK) {
            Check(status == KRT_ERR_READ);
            Check(streamSize < sizeof after);
            Check(std::memcmp(before, after, sizeof after) == 0);
            return;
        }
        Check(streamSize >= sizeof after);
        // The later validity word wins, so the record is written back with it in both places.
        unsigned char expected[CViewCamera::kRecordBytes];
        std::memcpy(expected, data + 1, sizeof expected);
        std::memcpy(expected, expected + sizeof expected - sizeof(int32_t), sizeof(int32_t));
        Check(std::memcmp(after, expected, sizeof after) == 0);
        // Whatever was read, the camera's arithmetic stays defined.
        int px = 0, py = 0;
        cam.WorldToPixel(CVec3D(1, 2, 3), &px, &py);
        cam.ZoomExtents();
        cam.ZoomSphere();
        cam.Resize(100, 100);
    });
    return 0;
}
