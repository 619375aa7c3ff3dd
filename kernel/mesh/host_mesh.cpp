/*
 * Turns an ON_Mesh into a kernel mesh whose triangles share vertices. ONCONVMeshFromONMesh
 * allocates a table of three vertices per triangle, has the faces unfolded into it as loose
 * corners, and then welds the table in place, so that its front holds the distinct vertices and a
 * separate array holds one index per corner. Table and indices go to MESHCreateFromVertexTable,
 * which takes the table over and builds edges and triangles. Each step runs only while the status
 * is still good, so one cleanup at the end serves success and failure alike.
 */
#include "kernel/mesh/host_mesh.h"

#include <cstdlib>

#include "kernel/foundation/array.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/spatial_grid.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/indexed_mesh.h"
#include "kernel/mesh/mesh_finalize.h"
#include "platform/opennurbs/ON_Mesh.h"

namespace {

// Above this many triangles the weld goes through the point hash; a linear search is quicker below it.
constexpr int kHashedWeldTriangles = 2500;
constexpr int kIndexGrowStep = 100;

double squaredDistance(const Point3& a, const Point3& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

bool faceIndicesValid(const ON_MeshFace& face, int vertexCount)
{
    // A triangle face repeats its third index in the fourth place, so all four are checked for
    // triangles and quads alike.
    for (int index : face.vi)
        if (index < 0 || index >= vertexCount) return false;
    return true;
}

void writeVertex(const Point3& p, MeshVertex* table, int32_t* count)
{
    MeshVertex& v = table[(*count)++];
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
}

void writeTriangle(const Point3& a, const Point3& b, const Point3& c, MeshVertex* table, int32_t* count)
{
    writeVertex(a, table, count);
    writeVertex(b, table, count);
    writeVertex(c, table, count);
}

Point3 cornerOf(const ON_Mesh& hostMesh, int index)
{
    const ON_3fPoint& p = hostMesh.m_V[static_cast<size_t>(index)];
    return {p[0], p[1], p[2]};
}

// Welds the table's vertices in place, in the order written, into its front, appending each one's index.
int weldVertices(MeshVertex* table, int32_t written, SpatialGrid* hash, int32_t* unique, ElemArray* indices)
{
    *unique = 0;
    // The welded front never passes i, so a corner is read before a new vertex can take its slot.
    // Corners P, Q, R, P, R, S leave four vertices and the indices 0, 1, 2, 0, 2, 3.
    for (int32_t i = 0; i < written; ++i) {
        const Point3 point = {table[i].x, table[i].y, table[i].z};
        MeshVertex* found = nullptr;
        int status = hash ? SGRIDFindOrAddPoint(hash, SGRID_HASH_BUCKETS, table, unique, &point, &found)
                          : MESHFindOrAddVertex(table, unique, &point, &found);
        if (status != KRT_OK) return status;
        const int32_t index = static_cast<int32_t>(found - table);
        status = ARRAppend(&index, indices);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

} // namespace

int ONCONVMeshTriangleCount(const ON_Mesh& hostMesh) { return hostMesh.TriangleCount() + 2 * hostMesh.QuadCount(); }

int ONCONVMeshToVertexTriples(const ON_Mesh* hostMesh, MeshVertex* table, int32_t* count)
{
    if (!hostMesh) return KRT_ERR_EMPTY;
    if (!table || !count) return KRT_ERR_ARG;
    const int vertexCount = hostMesh->VertexCount();
    // Checked before anything is written, so a bad face leaves the table and *count untouched.
    for (const ON_MeshFace& face : hostMesh->m_F)
        if (!faceIndicesValid(face, vertexCount)) return KRT_ERR_ARG;
    *count = 0;
    for (const ON_MeshFace& face : hostMesh->m_F) {
        const Point3 a = cornerOf(*hostMesh, face.vi[0]), b = cornerOf(*hostMesh, face.vi[1]);
        const Point3 c = cornerOf(*hostMesh, face.vi[2]), d = cornerOf(*hostMesh, face.vi[3]);
        if (face.IsTriangle()) {
            writeTriangle(a, b, c, table, count);
        } else if (squaredDistance(b, d) >= squaredDistance(a, c)) {
            writeTriangle(a, b, c, table, count);
            writeTriangle(a, c, d, table, count);
        } else {
            // Here B-D is the shorter diagonal: with A (0,0), B (1,0), C (3,3), D (0,1) its square
            // is 2 against 18 for A-C. Both triangles keep the quad's winding.
            writeTriangle(b, c, d, table, count);
            writeTriangle(b, d, a, table, count);
        }
    }
    return KRT_OK;
}

int ONCONVMeshFromONMesh(const wchar_t* name, const ON_Mesh* hostMesh, Mesh** out)
{
    if (!hostMesh) return KRT_ERR_EMPTY;
    if (!out) return KRT_ERR_ARG;
    const int triangles = ONCONVMeshTriangleCount(*hostMesh);
    if (triangles <= 0) return KRT_ERR_ARG;
    MeshVertex* table = static_cast<MeshVertex*>(std::calloc(3 * static_cast<size_t>(triangles), sizeof(MeshVertex)));
    if (!table) return KRT_ERR_NOMEM;
    int32_t written = 0;
    int status = ONCONVMeshToVertexTriples(hostMesh, table, &written);
    SpatialGrid* hash = nullptr;
    if (status == KRT_OK && triangles > kHashedWeldTriangles) status = SGRIDCreateHash(SGRID_HASH_BUCKETS, &hash);
    ElemArray* indices = nullptr;
    if (status == KRT_OK) status = ARRCreate(sizeof(int32_t), 3 * triangles, kIndexGrowStep, &indices);
    int32_t unique = 0;
    if (status == KRT_OK) status = weldVertices(table, written, hash, &unique, indices);
    SGRIDFree(&hash);
    if (status == KRT_OK) {
        // Indices are plain numbers, so the table may move. If the shrink fails, the old block is
        // still valid and is freed below.
        MeshVertex* shrunk = static_cast<MeshVertex*>(std::realloc(table, unique * sizeof(MeshVertex)));
        if (shrunk)
            table = shrunk;
        else
            status = KRT_ERR_NOMEM;
    }
    Mesh* mesh = nullptr;
    if (status == KRT_OK) status = MESHCreateFromVertexTable(name, indices, unique, &table, &mesh);
    if (status == KRT_OK) {
        mesh->stamp = KRTNextId();
        *out = mesh;
    }
    ARRFree(indices);
    // Null by now if the mesh took the table over, otherwise still owned here.
    std::free(table);
    return status;
}
