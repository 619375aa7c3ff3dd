// The mesh record's life cycle and the growth of vertex edge lists.

#include "kernel/mesh/mesh.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "kernel/foundation/box.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/single.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/utf16_field.h"
#include "kernel/mesh/grid_merge.h"
#include "kernel/mesh/mesh_offsets.h"

namespace {

// Zero-filled block of `count` records, or null; a count of 0 gives a one-byte block so that an empty array
// still has an address that frees.
template <typename T>
T* zeroArray(int64_t count)
{
    return static_cast<T*>(std::calloc(count > 0 ? static_cast<size_t>(count) : 1, sizeof(T)));
}

// Only flagged lists are blocks of their own. The others point into the edge pool, and passing
// such an address to free would be invalid, so the flag must match where the list lies.
void freeOwnedLists(Mesh* mesh)
{
    for (int k = 0; k < mesh->vertexcount; ++k) {
        MeshVertex& v = mesh->vertices[k];
        if (!(v.flags & MESH_VERTEX_OWNS_LIST)) continue;
        std::free(v.edgelist);
        v.edgelist = nullptr;
        v.flags &= ~MESH_VERTEX_OWNS_LIST;
    }
}

// The record of the other array at the index `record` has in its own; null stays null.
template <typename T>
T* sameIndex(const T* record, const T* sourceBase, T* copyBase)
{
    // The distance from the base is the index, so a record at index 7 of the source gives the
    // copy's record 7. The record must lie in the source array.
    return record ? copyBase + (record - sourceBase) : nullptr;
}

// Re-points an edge copied from `from` to the same indices of the other arrays.
void repointEdge(MeshEdge& e, const Mesh* from, MeshVertex* vertices, MeshTriangle* triangles)
{
    e.vert0 = sameIndex(e.vert0, from->vertices, vertices);
    e.vert1 = sameIndex(e.vert1, from->vertices, vertices);
    e.tri0 = sameIndex(e.tri0, from->triangles, triangles);
    e.tri1 = sameIndex(e.tri1, from->triangles, triangles);
}

// Re-points a triangle copied from `from` to the same indices of the other edge array.
void repointTriangle(MeshTriangle& t, const Mesh* from, MeshEdge* edges)
{
    t.edge0 = sameIndex(t.edge0, from->edges, edges);
    t.edge1 = sameIndex(t.edge1, from->edges, edges);
    t.edge2 = sameIndex(t.edge2, from->edges, edges);
}

// New arrays of a grown mesh; the old ones stay until every reference is moved.
struct GrownArrays {
    MeshVertex* vertices = nullptr;
    MeshEdge* edges = nullptr;
    MeshTriangle* triangles = nullptr;
    MeshEdge** pool = nullptr;

    // Three vertices and three edges per triangle, as MESHAddTriangle uses them. After a partial
    // failure the caller must call release, which copes with the null members.
    bool allocate(int64_t triangleCapacity, int64_t poolSize)
    {
        vertices = zeroArray<MeshVertex>(3 * triangleCapacity);
        edges = zeroArray<MeshEdge>(3 * triangleCapacity);
        triangles = zeroArray<MeshTriangle>(triangleCapacity);
        pool = zeroArray<MeshEdge*>(poolSize);
        return vertices && edges && triangles && pool;
    }
    void release()
    {
        std::free(vertices);
        std::free(edges);
        std::free(triangles);
        std::free(pool);
    }
};

// Moves every record and reference of the mesh into the grown arrays, each to its own index.
void moveInto(Mesh* mesh, const GrownArrays& to)
{
    const MeshEdge* e0 = mesh->edges;
    MeshEdge** const p0 = mesh->edgepool;
    for (int k = 0; k < mesh->vertexcount; ++k) {
        MeshVertex& v = to.vertices[k];
        v = mesh->vertices[k];
        // While triangles are being added every list lies in the pool.
        if (v.edgelist && !(v.flags & MESH_VERTEX_OWNS_LIST)) v.edgelist = to.pool + (v.edgelist - p0);
    }
    for (int64_t s = 0; s < mesh->edgepoolused && s < mesh->edgepoolsize; ++s)
        to.pool[s] = sameIndex(p0[s], e0, to.edges);
    for (int k = 0; k < mesh->vertexcount; ++k) {
        MeshVertex& v = to.vertices[k];
        // Owned lists are not copied: the old and new vertex records point at the same block,
        // whose entries are rewritten in place to the new edges.
        if (v.flags & MESH_VERTEX_OWNS_LIST)
            for (int n = 0; n < v.edgelistcount; ++n) v.edgelist[n] = sameIndex(v.edgelist[n], e0, to.edges);
    }
    for (int k = 0; k < mesh->edgecount; ++k) {
        to.edges[k] = mesh->edges[k];
        repointEdge(to.edges[k], mesh, to.vertices, to.triangles);
    }
    for (int k = 0; k < mesh->trianglecount; ++k) {
        to.triangles[k] = mesh->triangles[k];
        repointTriangle(to.triangles[k], mesh, to.edges);
    }
}

} // namespace

int MESHCreate(const wchar_t* name, const int32_t* capacity, Mesh** out)
{
    if (!out || (capacity && *capacity < 0)) return KRT_ERR_ARG;
    // No capacity, or 0, means the default. The value is not recorded in the mesh;
    // MESHAddTriangleGrow takes it from its caller.
    const int64_t n = capacity && *capacity > 0 ? *capacity : MESH_DEFAULT_CAPACITY;
    // MESHAddTriangle uses three runs of the stride per triangle, so four leave spare slots. The
    // product is formed in 64 bits, so the limit test sees the true size.
    const int64_t poolSize = 4 * n * MESH_CREATE_STRIDE;
    if (poolSize > INT32_MAX) return KRT_ERR_NOMEM;
    Mesh* mesh = static_cast<Mesh*>(std::calloc(1, sizeof(Mesh)));
    if (!mesh) return KRT_ERR_NOMEM;
    mesh->edgestride = MESH_CREATE_STRIDE;
    U16CopyCut(mesh->name, MESH_NAME_CHARS, name);
    BOXInit(&mesh->box);
    mesh->triangles = zeroArray<MeshTriangle>(n);
    mesh->edges = zeroArray<MeshEdge>(3 * n);
    mesh->vertices = zeroArray<MeshVertex>(3 * n);
    mesh->edgepool = zeroArray<MeshEdge*>(poolSize);
    if (!mesh->triangles || !mesh->edges || !mesh->vertices || !mesh->edgepool) {
        MESHFree(&mesh);
        return KRT_ERR_NOMEM;
    }
    mesh->edgepoolsize = static_cast<int32_t>(poolSize);
    mesh->stamp = KRTNextId();
    *out = mesh;
    return KRT_OK;
}

int MESHAddTriangle(const Point3 points[3], const Point3* normal, Mesh* mesh)
{
    if (!points || !normal || !mesh) return KRT_ERR_ARG;
    // No room check and no search for shared vertices: every triangle brings three vertices and
    // three edges of its own. The caller must have room, or go through MESHAddTriangleGrow.
    const int a = mesh->vertexcount, b = mesh->edgecount;
    MeshVertex* v = mesh->vertices + a;
    MeshEdge* e = mesh->edges + b;
    MeshTriangle* t = mesh->triangles + mesh->trianglecount;
    for (int k = 0; k < 3; ++k) {
        v[k].x = SGLRound(points[k].x);
        v[k].y = SGLRound(points[k].y);
        v[k].z = SGLRound(points[k].z);
        const Point3 stored{v[k].x, v[k].y, v[k].z};
        BOXAddPoint(&stored, &mesh->box);
        // Runs are handed out at a fixed stride. In a mesh filled only this way, vertex k starts
        // at slot k * edgestride, the layout MESHHasStrideRuns tests for. The stride must be at
        // least 2 to hold the edges listed below.
        v[k].edgelist = mesh->edgepool + mesh->edgepoolused;
        mesh->edgepoolused += mesh->edgestride;
    }
    e[0].vert0 = &v[0];
    e[0].vert1 = &v[1];
    e[1].vert0 = &v[1];
    e[1].vert1 = &v[2];
    // The third edge runs from corner 0 to corner 2, not back from 2 to 0 as in
    // MESHAddIndexedTriangle, so code walking the edges must not expect their directions to form a
    // loop.
    e[2].vert0 = &v[0];
    e[2].vert1 = &v[2];
    v[0].edgelist[0] = &e[0];
    v[0].edgelist[1] = &e[2];
    v[1].edgelist[0] = &e[0];
    v[1].edgelist[1] = &e[1];
    v[2].edgelist[0] = &e[1];
    v[2].edgelist[1] = &e[2];
    for (int k = 0; k < 3; ++k) {
        v[k].edgelistcount = 2;
        e[k].tri0 = t;
    }
    t->edge0 = &e[0];
    t->edge1 = &e[1];
    t->edge2 = &e[2];
    t->normal = *normal;
    mesh->vertexcount += 3;
    mesh->edgecount += 3;
    mesh->trianglecount += 1;
    return KRT_OK;
}

int MESHAddTriangleGrow(const Point3 points[3], const Point3* normal, int32_t* capacity, Mesh* mesh)
{
    if (!points || !normal || !capacity || *capacity < 0 || !mesh) return KRT_ERR_ARG;
    if (mesh->trianglecount >= *capacity) {
        // Never below the records in use, so that a caller's stale count cannot shrink the arrays.
        int64_t grown = 2 * static_cast<int64_t>(*capacity);
        // Doubling alone is not enough: a capacity of 0 stays 0 and is raised to 1, and a capacity
        // of 10 with 50 triangles in use gives 20, raised to 51.
        if (grown < static_cast<int64_t>(mesh->trianglecount) + 1)
            grown = static_cast<int64_t>(mesh->trianglecount) + 1;
        const int64_t poolSize = grown * 4 * mesh->edgestride;
        if (poolSize > INT32_MAX || 3 * grown > INT32_MAX || poolSize < mesh->edgepoolused) return KRT_ERR_NOMEM;
        // New arrays first: a failed allocation leaves the mesh as it was.
        GrownArrays grownArrays;
        if (!grownArrays.allocate(grown, poolSize)) {
            grownArrays.release();
            return KRT_ERR_NOMEM;
        }
        moveInto(mesh, grownArrays);
        // Freed only after the move, which reads them. The owned lists are left alone because the
        // new vertex records now point at them. Pointers into the old arrays held elsewhere are
        // dead from here on.
        std::free(mesh->vertices);
        std::free(mesh->edges);
        std::free(mesh->triangles);
        std::free(mesh->edgepool);
        mesh->vertices = grownArrays.vertices;
        mesh->edges = grownArrays.edges;
        mesh->triangles = grownArrays.triangles;
        mesh->edgepool = grownArrays.pool;
        mesh->edgepoolsize = static_cast<int32_t>(poolSize);
        *capacity = static_cast<int32_t>(grown);
    }
    return MESHAddTriangle(points, normal, mesh);
}

int MESHCopy(const Mesh* source, Mesh** out)
{
    if (!out || !source || source->trianglecount <= 0 || source->edgecount <= 0 || source->vertexcount <= 0)
        return KRT_ERR_ARG;
    // A merge may have grown lists past the pool's size: the copy's pool takes them all.
    int64_t listed = 0;
    for (int k = 0; k < source->vertexcount; ++k) listed += source->vertices[k].edgelistcount;
    const int64_t poolSize = listed > source->edgepoolsize ? listed : source->edgepoolsize;
    if (poolSize > INT32_MAX) return KRT_ERR_NOMEM;
    Mesh* copy = static_cast<Mesh*>(std::calloc(1, sizeof(Mesh)));
    if (!copy) return KRT_ERR_NOMEM;
    std::memcpy(copy->name, source->name, sizeof copy->name);
    copy->units = source->units;
    copy->vertexcount = source->vertexcount;
    copy->edgecount = source->edgecount;
    copy->trianglecount = source->trianglecount;
    copy->vertices = zeroArray<MeshVertex>(source->vertexcount);
    copy->edges = zeroArray<MeshEdge>(source->edgecount);
    copy->triangles = zeroArray<MeshTriangle>(source->trianglecount);
    copy->edgepool = zeroArray<MeshEdge*>(poolSize);
    if (!copy->vertices || !copy->edges || !copy->triangles || !copy->edgepool) {
        // The copy's vertices are still zero-filled, so no ownership flag is set and none of the
        // source's lists can be freed here.
        MESHFree(&copy);
        return KRT_ERR_NOMEM;
    }
    copy->edgepoolused = source->edgepoolused;
    copy->edgepoolsize = static_cast<int32_t>(poolSize);
    copy->edgestride = source->edgestride;
    int64_t slot = 0;
    for (int k = 0; k < source->vertexcount; ++k) {
        const MeshVertex& from = source->vertices[k];
        MeshVertex& to = copy->vertices[k];
        to.x = from.x;
        to.y = from.y;
        to.z = from.z;
        to.edgelistcount = from.edgelistcount;
        // The list goes into the copy's pool even where the source vertex owned a block, so the
        // flag must not come along.
        to.flags = from.flags & ~MESH_VERTEX_OWNS_LIST;
        // Lists are packed end to end, whatever the stride: counts 2, 3, 2 start at slots 0, 2 and
        // 5. An append that trusted the stride could run into the next list, so MESHHasStrideRuns
        // has to be asked again for the copy.
        to.edgelist = copy->edgepool + slot;
        for (int n = 0; n < from.edgelistcount; ++n)
            to.edgelist[n] = sameIndex(from.edgelist[n], source->edges, copy->edges);
        slot += from.edgelistcount;
    }
    // Edges and triangles keep everything but their visit stamps, which start at 0.
    for (int k = 0; k < source->edgecount; ++k) {
        MeshEdge& to = copy->edges[k];
        to = source->edges[k];
        repointEdge(to, source, copy->vertices, copy->triangles);
        to.visitstamp = 0;
    }
    for (int k = 0; k < source->trianglecount; ++k) {
        MeshTriangle& to = copy->triangles[k];
        to = source->triangles[k];
        repointTriangle(to, source, copy->edges);
        to.visitstamp = 0;
    }
    copy->box = source->box;
    // The copy shares the source's stamp rather than drawing a new one. Offsets are not copied and
    // stay null.
    copy->stamp = source->stamp;
    copy->visitstamp = source->visitstamp;
    *out = copy;
    return KRT_OK;
}

int MESHFree(Mesh** mesh)
{
    if (!mesh) return KRT_ERR_EMPTY;
    Mesh* m = *mesh;
    // A null mesh counts as already freed, and the pointer is nulled at the end, so a second call
    // through the same pointer returns KRT_OK.
    if (!m) return KRT_OK;
    // Must come first: the flags and list addresses are in the vertex array freed next.
    if (m->vertices) freeOwnedLists(m);
    std::free(m->vertices);
    std::free(m->edges);
    std::free(m->triangles);
    std::free(m->edgepool);
    if (m->offsets) MOFFFree(&m->offsets);
    std::free(m);
    *mesh = nullptr;
    return KRT_OK;
}

void MESHReset(Mesh* mesh)
{
    if (!mesh) return;
    if (mesh->vertices) {
        // Comes before the wipe, which would erase the vertices' addresses of their owned lists.
        // The arrays keep their size for reuse.
        freeOwnedLists(mesh);
        std::memset(mesh->vertices, 0, sizeof(MeshVertex) * static_cast<size_t>(mesh->vertexcount));
    }
    if (mesh->edges) std::memset(mesh->edges, 0, sizeof(MeshEdge) * static_cast<size_t>(mesh->edgecount));
    if (mesh->triangles)
        std::memset(mesh->triangles, 0, sizeof(MeshTriangle) * static_cast<size_t>(mesh->trianglecount));
    if (mesh->edgepool) std::memset(mesh->edgepool, 0, sizeof(MeshEdge*) * static_cast<size_t>(mesh->edgepoolsize));
    mesh->vertexcount = mesh->edgecount = mesh->trianglecount = 0;
    mesh->edgepoolused = 0;
    mesh->stamp = 0;
}

int MESHGetBox(const Mesh* mesh, Box* box)
{
    if (!mesh || !box) return KRT_ERR_ARG;
    *box = mesh->box;
    return KRT_OK;
}

int MESHFlipNormalsUp(Mesh* mesh)
{
    if (!mesh) return KRT_ERR_EMPTY;
    for (int k = 0; k < mesh->trianglecount; ++k) {
        Point3& n = mesh->triangles[k].normal;
        // Only z changes sign: (0.6, 0, -0.8) becomes (0.6, 0, 0.8), a mirror image in the xy
        // plane and not the reversed vector. Corners and edges keep their order.
        if (n.z < 0) n.z = -n.z;
    }
    return KRT_OK;
}

int MESHHasStrideRuns(const Mesh* mesh)
{
    if (!mesh || !mesh->edgepool || mesh->edgestride < 1) return 0;
    if (static_cast<int64_t>(mesh->vertexcount) * mesh->edgestride > mesh->edgepoolsize) return 0;
    for (int k = 0; k < mesh->vertexcount; ++k) {
        const MeshVertex& v = mesh->vertices[k];
        // Owned lists lie outside the pool and are passed over. One triangle over three vertices
        // built by MESHCreateFromVertexTable has stride 1 but runs at slots 0, 2 and 4, so the
        // answer there is 0.
        if (!(v.flags & MESH_VERTEX_OWNS_LIST) &&
            v.edgelist != mesh->edgepool + static_cast<int64_t>(k) * mesh->edgestride)
            return 0;
    }
    return 1;
}

int MESHOwnedListRoom(int count)
{
    // 5 gives 16 and 17 gives 32. Doubling stops at 2^30, before it would overflow an int; beyond
    // that the count itself is the room.
    int room = 16;
    while (room < count && room < (1 << 30)) room *= 2;
    return room < count ? count : room;
}

int MESHAppendVertexEdge(Mesh* mesh, MeshVertex* vertex, MeshEdge* edge, int strideRuns)
{
    if (!mesh || !vertex) return KRT_ERR_ARG;
    if (vertex->flags & MESH_VERTEX_OWNS_LIST)
        return SGRIDAppendVertexEdge(edge, &vertex->edgelist, &vertex->edgelistcount);
    const int c = vertex->edgelistcount;
    // strideRuns must come from a layout where each run really has edgestride slots; in a packed
    // pool this write could land in the next vertex's list.
    if (strideRuns && c < mesh->edgestride) {
        vertex->edgelist[c] = edge;
        vertex->edgelistcount = c + 1;
        return KRT_OK;
    }
    // The pooled run is full (or its size unknown): the list moves to a block of its own, and the pool
    // slots stay as they are.
    MeshEdge** block = zeroArray<MeshEdge*>(MESHOwnedListRoom(c + 1));
    if (!block) return KRT_ERR_NOMEM;
    if (c > 0) std::memcpy(block, vertex->edgelist, sizeof(MeshEdge*) * static_cast<size_t>(c));
    block[c] = edge;
    vertex->edgelist = block;
    vertex->edgelistcount = c + 1;
    // From now on appends take the branch at the top, and MESHFree frees the block.
    vertex->flags |= MESH_VERTEX_OWNS_LIST;
    return KRT_OK;
}

int MESHMergeVertexInto(Mesh* mesh, MeshVertex* keeper, MeshVertex* from, int strideRuns)
{
    if (!mesh || !keeper || !from) return KRT_ERR_ARG;
    // keeper and from must be different records, because the loop reads from's list while keeper's
    // grows.
    for (int n = 0; n < from->edgelistcount; ++n) {
        MeshEdge* e = from->edgelist[n];
        if (e->vert0 == from) e->vert0 = keeper;
        if (e->vert1 == from) e->vert1 = keeper;
        const int status = MESHAppendVertexEdge(mesh, keeper, e, strideRuns);
        // No rollback: edges handled so far stay with keeper, and from is not marked deleted.
        if (status != KRT_OK) return status;
    }
    // The record stays in the array, so other vertices keep their indices.
    from->flags |= MESH_VERTEX_DELETED;
    return KRT_OK;
}
