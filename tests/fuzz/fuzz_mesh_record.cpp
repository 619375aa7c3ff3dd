// Fuzz target: the mesh and part record readers on arbitrary bytes. Bit 0 of
// the first byte picks the stream kind (fuzz_stream.h); bits 1 to 3 pick the
// reader: the current, 2.5 and 2.54 mesh forms, the versioned part record at
// versions 5, 2.54, 2.5, 3.5 and the 2.5 part record. A reader must never
// crash or leak, must hand out nothing when it fails, and every link of what
// it hands out must lie inside its mesh's tables.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kernel/curves/nlib_records.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/mesh_io.h"
#include "tests/fuzz/fuzz_stream.h"

namespace {

void Check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

template <typename T>
bool Inside(const T* record, const T* table, int32_t count)
{
    return record >= table && record < table + count;
}

// Every link of the mesh points into its own tables or pool.
void CheckMesh(const Mesh* mesh, size_t size)
{
    Check(mesh->vertexcount >= 0 && mesh->edgecount >= 0 && mesh->trianglecount >= 0);
    Check(static_cast<double>(mesh->vertexcount) * 12 <= static_cast<double>(size));
    for (int32_t k = 0; k < mesh->vertexcount; ++k) {
        const MeshVertex& v = mesh->vertices[k];
        for (int32_t n = 0; n < v.edgelistcount; ++n)
            Check(Inside<MeshEdge>(v.edgelist[n], mesh->edges, mesh->edgecount));
    }
    for (int32_t k = 0; k < mesh->edgecount; ++k) {
        const MeshEdge& e = mesh->edges[k];
        Check(Inside<MeshVertex>(e.vert0, mesh->vertices, mesh->vertexcount));
        Check(Inside<MeshVertex>(e.vert1, mesh->vertices, mesh->vertexcount));
        for (const MeshTriangle* t : {e.tri0, e.tri1}) Check(!t || Inside(t, mesh->triangles, mesh->trianglecount));
    }
    for (int32_t k = 0; k < mesh->trianglecount; ++k) {
        const MeshTriangle& t = mesh->triangles[k];
        for (const MeshEdge* e : {t.edge0, t.edge1, t.edge2}) Check(Inside(e, mesh->edges, mesh->edgecount));
    }
}

void ReadMesh(int reader, FioHandle stream, size_t size)
{
    Mesh* mesh = nullptr;
    const int status = reader == 0   ? MESHIOReadMesh(stream, &mesh)
                       : reader == 1 ? MESHIOReadMeshV25(stream, &mesh)
                                     : MESHIOReadMeshV254(stream, &mesh);
    if (status != KRT_OK) {
        Check(mesh == nullptr);
        return;
    }
    if (mesh) {
        CheckMesh(mesh, size);
        MESHFree(&mesh);
    }
}

void ReadPart(int reader, FioHandle stream, size_t size)
{
    static const double kVersions[] = {5.0, 2.54, 2.5, 3.5};
    PartGeom* part = nullptr;
    const int status =
        reader == 7 ? PARTReadGeomFileV25(stream, &part) : PARTReadGeomFile(kVersions[reader - 3], stream, &part);
    if (status != KRT_OK) {
        Check(part == nullptr);
        return;
    }
    if (part) {
        NLIBForEachSlot<Mesh>(part->meshes, [size](Mesh*& mesh) { CheckMesh(mesh, size); });
        PARTFree(&part);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int reader = size > 0 ? (data[0] >> 1) & 7 : 0;
    FuzzOnStream(data, size, [reader](FioHandle stream, size_t streamSize) {
        if (reader < 3) {
            ReadMesh(reader, stream, streamSize);
        } else {
            ReadPart(reader, stream, streamSize);
        }
    });
    return 0;
}
