// Meshes from vertex-index triples, and their export.

#include "kernel/mesh/indexed_mesh.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/utf16_field.h"
#include "kernel/mesh/mesh_finalize.h"

namespace {

// Bytes of a point element and of an index element that are read.
constexpr int kPointBytes = 3 * static_cast<int>(sizeof(double));
constexpr int kIndexBytes = static_cast<int>(sizeof(int32_t));

// Steps by elemSize, so wider elements work too; the copy avoids reading an int32 through a
// possibly misaligned address.
int32_t indexAt(const ElemArray* indices, int k)
{
    int32_t v = 0;
    std::memcpy(&v, static_cast<const char*>(indices->data) + static_cast<size_t>(k) * indices->elemSize, sizeof v);
    return v;
}

// A triple that names one vertex twice has no area and would make an edge from a vertex to itself,
// so it is left out.
bool usable(int32_t a, int32_t b, int32_t c) { return a != b && b != c && a != c; }

// KRT_OK when every index read lies in 0..vertexCount-1 and some triple has three distinct indices.
int checkIndices(const ElemArray* indices, int vertexCount)
{
    if (!indices || !indices->data || indices->count <= 0 || indices->elemSize < kIndexBytes) return KRT_ERR_ARG;
    // Whole triples only: with 8 indices, 2 triples are read and the last two indices are ignored.
    const int triples = indices->count / 3;
    bool any = false;
    for (int t = 0; t < triples; ++t) {
        const int32_t a = indexAt(indices, 3 * t), b = indexAt(indices, 3 * t + 1), c = indexAt(indices, 3 * t + 2);
        // Degenerate triples are range-checked too, so one bad index rejects the array even where
        // its triple would be skipped.
        for (int32_t i : {a, b, c})
            if (i < 0 || i >= vertexCount) return KRT_ERR_ARG;
        any = any || usable(a, b, c);
    }
    return any ? KRT_OK : KRT_ERR_ARG;
}

// Adds every triple with three distinct indices.
void addTriples(const ElemArray* indices, Mesh* mesh)
{
    const int triples = indices->count / 3;
    for (int t = 0; t < triples; ++t) {
        const int32_t a = indexAt(indices, 3 * t), b = indexAt(indices, 3 * t + 1), c = indexAt(indices, 3 * t + 2);
        // The status can be dropped because checkIndices has already found every index read here
        // in range.
        if (usable(a, b, c)) MESHAddIndexedTriangle(a, b, c, mesh);
    }
}

// Gives each vertex, in array order, a run of the pool as long as its count, then empties the lists.
void handOutRuns(Mesh* mesh)
{
    // Counts 4, 2, 4, 2 give runs starting at slots 0, 4, 6 and 10 and a pool size of 12. The
    // counts go back to 0 because MESHAddIndexedTriangle uses them as the next free place in each
    // list.
    int64_t slot = 0;
    for (int k = 0; k < mesh->vertexcount; ++k) {
        MeshVertex& v = mesh->vertices[k];
        v.edgelist = mesh->edgepool + slot;
        slot += v.edgelistcount;
        v.edgelistcount = 0;
    }
    mesh->edgepoolsize = static_cast<int32_t>(slot);
    mesh->edgepoolused = mesh->edgepoolsize;
}

// The two passes over a mesh whose vertices are set: the first with room estimated from the triples, the
// second into arrays sized exactly to what the first made.
int buildTopology(const ElemArray* indices, Mesh* mesh)
{
    const int triples = indices->count / 3;
    int64_t usableTriples = 0;
    // A caller's table may carry anything in these fields. The ownership flag has to go because
    // the lists will point into the pool, and MESHFree would otherwise free them one by one.
    for (int k = 0; k < mesh->vertexcount; ++k) {
        mesh->vertices[k].edgelistcount = 0;
        mesh->vertices[k].flags &= ~MESH_VERTEX_OWNS_LIST;
    }
    for (int t = 0; t < triples; ++t) {
        const int32_t a = indexAt(indices, 3 * t), b = indexAt(indices, 3 * t + 1), c = indexAt(indices, 3 * t + 2);
        if (!usable(a, b, c)) continue;
        ++usableTriples;
        // Each triangle gives a vertex at most two edges.
        for (int32_t i : {a, b, c}) mesh->vertices[i].edgelistcount += 2;
    }
    // Six pool slots per triangle, two for each corner; the pool size is kept in an int32.
    if (6 * usableTriples > INT32_MAX) return KRT_ERR_NOMEM;
    mesh->edgestride = 1;
    mesh->edgepool = static_cast<MeshEdge**>(std::calloc(static_cast<size_t>(6 * usableTriples), sizeof(MeshEdge*)));
    mesh->edges = static_cast<MeshEdge*>(std::calloc(static_cast<size_t>(3 * usableTriples), sizeof(MeshEdge)));
    mesh->triangles = static_cast<MeshTriangle*>(std::calloc(static_cast<size_t>(usableTriples), sizeof(MeshTriangle)));
    if (!mesh->edgepool || !mesh->edges || !mesh->triangles) return KRT_ERR_NOMEM;
    handOutRuns(mesh);
    // Leaves true counts behind. Triples (0, 1, 2) and (0, 2, 3) were given 12 slots and room for
    // 6 edges, but they share edge 0-2, so 5 edges and 10 list entries remain.
    addTriples(indices, mesh);

    // Every count is now exact: the pool and the edges shrink to it, and the same triples are added again.
    int64_t listed = 0;
    for (int k = 0; k < mesh->vertexcount; ++k) listed += mesh->vertices[k].edgelistcount;
    MeshEdge** pool =
        static_cast<MeshEdge**>(std::realloc(mesh->edgepool, sizeof(MeshEdge*) * static_cast<size_t>(listed)));
    if (!pool) return KRT_ERR_NOMEM;
    // Stored at once, so that a failure further down frees the block that is now valid.
    mesh->edgepool = pool;
    std::memset(mesh->edgepool, 0, sizeof(MeshEdge*) * static_cast<size_t>(listed));
    MeshEdge* edges =
        static_cast<MeshEdge*>(std::realloc(mesh->edges, sizeof(MeshEdge) * static_cast<size_t>(mesh->edgecount)));
    if (!edges) return KRT_ERR_NOMEM;
    mesh->edges = edges;
    // The blocks may have moved, which leaves the pointers of the first pass stale, so everything
    // is wiped and rebuilt. Empty tri0 and tri1 links are also what MESHAddIndexedTriangle looks
    // for.
    std::memset(mesh->edges, 0, sizeof(MeshEdge) * static_cast<size_t>(mesh->edgecount));
    std::memset(mesh->triangles, 0, sizeof(MeshTriangle) * static_cast<size_t>(mesh->trianglecount));
    mesh->edgecount = 0;
    mesh->trianglecount = 0;
    // Must come before the second pass, whose appends need the exact counts turned into tightly
    // packed runs.
    handOutRuns(mesh);
    addTriples(indices, mesh);

    // Adding triangles sets no normals, so they are computed once the edges are complete.
    const int status = MESHComputeNormals(mesh);
    if (status != KRT_OK) return status;
    MESHResetVisitStamps(mesh);
    mesh->stamp = KRTNextId();
    return KRT_OK;
}

// A zero-filled mesh record with the name; null without memory.
Mesh* newMesh(const wchar_t* name)
{
    Mesh* mesh = static_cast<Mesh*>(std::calloc(1, sizeof(Mesh)));
    if (mesh) U16CopyCut(mesh->name, MESH_NAME_CHARS, name);
    return mesh;
}

// Hands the mesh out on success, frees it otherwise.
int finish(int status, Mesh* mesh, Mesh** out)
{
    // Frees whatever was built so far, including a vertex table taken over from the caller.
    if (status != KRT_OK) {
        MESHFree(&mesh);
        return status;
    }
    *out = mesh;
    return KRT_OK;
}

} // namespace

MeshEdge* MESHFindEdge(const MeshVertex* a, const MeshVertex* b)
{
    if (!a || !b) return nullptr;
    for (const MeshVertex* v : {a, b})
        for (int n = 0; n < v->edgelistcount; ++n) {
            MeshEdge* e = v->edgelist[n];
            // Direction is ignored, so a neighbour that runs along the edge the other way finds it
            // too.
            if (e && ((e->vert0 == a && e->vert1 == b) || (e->vert0 == b && e->vert1 == a))) return e;
        }
    return nullptr;
}

int MESHAddIndexedTriangle(int a, int b, int c, Mesh* mesh)
{
    if (!mesh) return KRT_ERR_ARG;
    for (int i : {a, b, c})
        if (i < 0 || i >= mesh->vertexcount) return KRT_ERR_ARG;
    MeshVertex* v[3] = {&mesh->vertices[a], &mesh->vertices[b], &mesh->vertices[c]};
    MeshEdge* e[3];
    // (k + 1) % 3 pairs the corners as a-b, b-c and c-a.
    for (int k = 0; k < 3; ++k) {
        MeshVertex* first = v[k];
        MeshVertex* second = v[(k + 1) % 3];
        e[k] = MESHFindEdge(first, second);
        if (e[k]) continue;
        // A new edge takes its direction from this triangle. It goes into both end lists, so
        // either vertex leads to it. Records are linked by address, so the arrays must not move
        // while triangles are added.
        e[k] = &mesh->edges[mesh->edgecount++];
        first->edgelist[first->edgelistcount++] = e[k];
        second->edgelist[second->edgelistcount++] = e[k];
        e[k]->vert0 = first;
        e[k]->vert1 = second;
    }
    MeshTriangle* t = &mesh->triangles[mesh->trianglecount++];
    t->edge0 = e[0];
    t->edge1 = e[1];
    t->edge2 = e[2];
    // The first user goes to tri0, the second to tri1. A third finds both taken: the triangle
    // still refers to the edge, but the edge does not refer back.
    for (MeshEdge* edge : e) {
        if (!edge->tri0)
            edge->tri0 = t;
        else if (!edge->tri1)
            edge->tri1 = t;
    }
    return KRT_OK;
}

int MESHCreateFromArrays(const wchar_t* name, const ElemArray* points, const ElemArray* indices, Mesh** out)
{
    if (!out || !points || !points->data || points->count <= 0 || points->elemSize < kPointBytes) return KRT_ERR_ARG;
    int status = checkIndices(indices, points->count);
    if (status != KRT_OK) return status;
    Mesh* mesh = newMesh(name);
    if (!mesh) return KRT_ERR_NOMEM;
    mesh->vertices = static_cast<MeshVertex*>(std::calloc(static_cast<size_t>(points->count), sizeof(MeshVertex)));
    if (!mesh->vertices) return finish(KRT_ERR_NOMEM, mesh, out);
    mesh->vertexcount = points->count;
    for (int k = 0; k < points->count; ++k) {
        double xyz[3];
        std::memcpy(xyz, static_cast<const char*>(points->data) + static_cast<size_t>(k) * points->elemSize,
                    sizeof xyz);
        mesh->vertices[k].x = xyz[0];
        mesh->vertices[k].y = xyz[1];
        mesh->vertices[k].z = xyz[2];
    }
    return finish(buildTopology(indices, mesh), mesh, out);
}

int MESHCreateFromVertexTable(const wchar_t* name, const ElemArray* indices, int vertexCount, MeshVertex** table,
                              Mesh** out)
{
    if (!out || !table || !*table || vertexCount <= 0) return KRT_ERR_ARG;
    int status = checkIndices(indices, vertexCount);
    if (status != KRT_OK) return status;
    Mesh* mesh = newMesh(name);
    if (!mesh) return KRT_ERR_NOMEM;
    // From here on the mesh owns the table and finish frees it on failure; an earlier return,
    // including a failed newMesh, leaves it with the caller.
    mesh->vertices = *table;
    mesh->vertexcount = vertexCount;
    *table = nullptr;
    return finish(buildTopology(indices, mesh), mesh, out);
}

int MESHExportToArrays(const Mesh* mesh, ElemArray* points, ElemArray* indices)
{
    if (!mesh || !points || !indices || points->elemSize < kPointBytes || indices->elemSize < kIndexBytes)
        return KRT_ERR_ARG;
    int status = ARRClear(points);
    if (status == KRT_OK) status = ARRClear(indices);
    if (status != KRT_OK) return status;
    // Elements wider than what is written are appended zero-filled beyond it.
    const size_t width =
        static_cast<size_t>(points->elemSize > indices->elemSize ? points->elemSize : indices->elemSize);
    char* element = static_cast<char*>(std::calloc(1, width));
    if (!element) return KRT_ERR_NOMEM;
    // Deleted vertices are written as well, so a vertex keeps its index and the triangles' indices
    // stay right.
    for (int k = 0; k < mesh->vertexcount && status == KRT_OK; ++k) {
        const double xyz[3] = {mesh->vertices[k].x, mesh->vertices[k].y, mesh->vertices[k].z};
        std::memcpy(element, xyz, sizeof xyz);
        status = ARRAppend(element, points);
    }
    // Clears the last point's coordinates; without this, index elements wider than four bytes
    // would carry them along.
    std::memset(element, 0, width);
    for (int k = 0; k < mesh->trianglecount && status == KRT_OK; ++k) {
        const MeshTriangle* t = &mesh->triangles[k];
        // Flagged triangles are left out, so later triples move up and need not match the
        // triangle's own index.
        if (t->flags & MESH_TRIANGLE_FLAGGED) continue;
        MeshVertex* c[3];
        status = MESHGetTriangleVertices(t, c);
        for (int n = 0; n < 3 && status == KRT_OK; ++n) {
            const int32_t index = static_cast<int32_t>(c[n] - mesh->vertices);
            std::memcpy(element, &index, sizeof index);
            status = ARRAppend(element, indices);
        }
    }
    std::free(element);
    return status;
}

int MESHExportToBuffers(const Mesh* mesh, double** points, int32_t** indices)
{
    if (!mesh || !points || !indices) return KRT_ERR_ARG;
    // The extra element keeps the request above zero bytes, where calloc may return null, so null
    // here means no memory.
    double* xyz = static_cast<double*>(std::calloc(3 * static_cast<size_t>(mesh->vertexcount) + 1, sizeof(double)));
    int32_t* triples =
        static_cast<int32_t*>(std::calloc(3 * static_cast<size_t>(mesh->trianglecount) + 1, sizeof(int32_t)));
    int status = xyz && triples ? KRT_OK : KRT_ERR_NOMEM;
    for (int k = 0; k < mesh->vertexcount && status == KRT_OK; ++k) {
        xyz[3 * k] = mesh->vertices[k].x;
        xyz[3 * k + 1] = mesh->vertices[k].y;
        xyz[3 * k + 2] = mesh->vertices[k].z;
    }
    for (int k = 0; k < mesh->trianglecount && status == KRT_OK; ++k) {
        const MeshTriangle* t = &mesh->triangles[k];
        // The slot is k, not a running count, so a flagged triangle leaves its zeros and the ones
        // after it keep their place.
        if (t->flags & MESH_TRIANGLE_FLAGGED) continue;
        MeshVertex* c[3];
        status = MESHGetTriangleVertices(t, c);
        for (int n = 0; n < 3 && status == KRT_OK; ++n)
            triples[3 * k + n] = static_cast<int32_t>(c[n] - mesh->vertices);
    }
    if (status != KRT_OK) {
        // Either buffer may be null here, which free accepts.
        std::free(xyz);
        std::free(triples);
        return status;
    }
    *points = xyz;
    *indices = triples;
    return KRT_OK;
}
