// Fuzz target: the DXF mesh import on arbitrary bytes. The bytes are written
// to a file of this process and imported. The reader must never crash, leak or
// allocate beyond what the file can describe; it fails only with its own
// statuses, and then hands out no part; a part it hands out holds meshes that
// pass the consistency check, with finite coordinates.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "kernel/foundation/status.h"
#include "kernel/mesh/dxf_import.h"
#include "kernel/mesh/mesh_validate.h"
#include "kernel/mesh/part.h"

namespace {

void Check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

const std::string& FilePath()
{
    static const std::string path = "/tmp/kestrova_fuzz_dxf_" + std::to_string(getpid()) + ".dxf";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = FilePath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    const std::wstring name(path.begin(), path.end());
    PartGeom* part = nullptr;
    const int status = DXFINReadPartFile(name.c_str(), &part);
    std::remove(path.c_str());
    Check(status == KRT_OK || status == KRT_ERR_READ || status == KRT_ERR_SEEK);
    Check((status == KRT_OK) == (part != nullptr));
    if (part != nullptr) {
        LSTForEachNode(part->meshes->head, [](RNode* node) {
            Mesh* mesh = *static_cast<Mesh**>(node->data);
            Check(mesh->trianglecount > 0);
            for (int v = 0; v < mesh->vertexcount; ++v) {
                const MeshVertex& p = mesh->vertices[v];
                Check(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            }
            Check(MESHValidate(mesh) == KRT_OK);
        });
    }
    PARTFree(&part);
    return 0;
}
