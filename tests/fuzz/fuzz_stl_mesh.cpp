// Fuzz target: the host's STL reader on arbitrary bytes. It must never crash
// or leak; a refused input leaves the mesh empty with a reason; a mesh it
// reads has finite vertices and faces inside them, and writing it as ASCII
// reads back to as many faces and vertices.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/rhino/RhinoStl.h"

namespace {

void Check(bool holds)
{
    if (!holds) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ON_Mesh mesh;
    std::wstring reason;
    if (!RhinoReadStl(data, size, mesh, reason)) {
        Check(!reason.empty() && mesh.VertexCount() == 0 && mesh.FaceCount() == 0);
        return 0;
    }
    Check(mesh.FaceCount() > 0 && mesh.TriangleCount() == mesh.FaceCount());
    for (const ON_3fPoint& v : mesh.m_V) Check(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    for (const ON_MeshFace& f : mesh.m_F)
        for (int k = 0; k < 4; ++k) Check(f.vi[k] >= 0 && f.vi[k] < mesh.VertexCount());
    const std::string text = RhinoWriteStlAscii({&mesh}, "fuzz");
    ON_Mesh back;
    Check(RhinoReadStl(reinterpret_cast<const unsigned char*>(text.data()), text.size(), back, reason));
    Check(back.FaceCount() == mesh.FaceCount() && back.VertexCount() == mesh.VertexCount());
    return 0;
}
