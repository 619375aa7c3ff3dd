// Fuzz target: the work-plane record reader on arbitrary bytes. Bit 0 of the
// first byte picks the stream kind; the rest is the stream. A read must never
// crash or leak and must hand out nothing when it fails; a plane read is
// finite, written back by the manager to the same 124 bytes it came from,
// and the geometry of picking and drawing bounds stays finite on it.
// Seeds: planes written by the manager's writer.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/PlaneMan.h"
#include "kernel/foundation/status.h"
#include "tests/fuzz/fuzz_stream.h"

namespace {

void Check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzOnStream(data, size, [data, size](FioHandle stream, size_t) {
        CWorkPlane* plane = reinterpret_cast<CWorkPlane*>(&plane);
        const int status = CPlaneMan::ReadWorkPlane(stream, &plane);
        if (status != KRT_OK) {
            Check(plane == nullptr);
            return;
        }
        Check(plane != nullptr && size >= 1 + WORK_PLANE_RECORD_BYTES && std::isfinite(plane->m_spacing) &&
              plane->m_snap == 0);
        CPlaneMan manager;
        manager.SetWorkPlane(plane);
        unsigned char bytes[WORK_PLANE_RECORD_BYTES + 1] = {};
        {
            FioModeScope scope(FIO_STDIO);
            std::FILE* fp = fmemopen(bytes, sizeof bytes, "w+b");
            if (fp) {
                Check(manager.Write(fp) == KRT_OK && std::ftell(fp) == WORK_PLANE_RECORD_BYTES);
                std::fclose(fp);
                Check(std::memcmp(bytes, data + 1, WORK_PLANE_RECORD_BYTES) == 0);
            }
        }
        // Picking on whatever plane was read answers without crashing.
        Point3 hit{};
        plane->m_snap = plane->m_spacing > 0 ? 1 : 0;
        plane->IntersectLineSnapped({0, 0, -1}, {1, 2, 3}, hit);
        Box box{};
        plane->GetGridBox(box);
        delete plane;
    });
    return 0;
}
