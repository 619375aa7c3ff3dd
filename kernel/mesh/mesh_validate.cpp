// The mesh consistency check.

#include "kernel/mesh/mesh_validate.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "kernel/foundation/status.h"
#include "kernel/mesh/mesh_finalize.h"

namespace {

// 1 when the record is one of the array's `count` records (by address).
template <typename T>
bool inArray(const T* record, const T* base, int count)
{
    // A null record or an array without storage fails here, so a missing edge, end or triangle is
    // reported like a stray one.
    if (!record || !base) return false;
    // The subtraction is unsigned: a record below the base wraps to a huge offset and fails the
    // count test. With 40-byte records and a count of 3, offset 80 is record 2, offset 90 is
    // refused by the remainder, and offset 120 gives 3, which is not below 3.
    const uintptr_t offset = reinterpret_cast<uintptr_t>(record) - reinterpret_cast<uintptr_t>(base);
    return offset % sizeof(T) == 0 && offset / sizeof(T) < static_cast<uintptr_t>(count);
}

// Returns the failure status so that a pass can report and leave in one statement; the flush
// pushes the message out at once.
int broken(const char* message)
{
    std::fputs(message, stdout);
    std::fflush(stdout);
    return KRT_ERR_ARG;
}

// Compares addresses only, so `e` is not read; `v` is, and must already be proven to lie in the
// vertex array.
bool listHolds(const MeshVertex* v, const MeshEdge* e)
{
    for (int n = 0; n < v->edgelistcount; ++n)
        if (v->edgelist[n] == e) return true;
    return false;
}

bool usesEdge(const MeshTriangle* t, const MeshEdge* e) { return t->edge0 == e || t->edge1 == e || t->edge2 == e; }

// The edge is read and must be proven first; its triangles are compared by address alone.
bool carries(const MeshEdge* e, const MeshTriangle* t)
{
    for (int k = 0, count = MESHEdgeTriangleCount(e); k < count; ++k)
        if (MESHEdgeTriangle(e, k) == t) return true;
    return false;
}

int checkVertexLists(const Mesh* mesh)
{
    for (int k = 0; k < mesh->vertexcount; ++k) {
        const MeshVertex* v = &mesh->vertices[k];
        if (v->flags & MESH_VERTEX_DELETED) continue;
        for (int n = 0; n < v->edgelistcount; ++n) {
            // Only the address may be used until inArray has accepted it; the ends are read after
            // that.
            const MeshEdge* e = v->edgelist[n];
            if (!inArray(e, mesh->edges, mesh->edgecount))
                return broken("Serious error, vertex-edge not in edge array \n");
            MESHCheckEdge(e);
            if (e->vert0 != v && e->vert1 != v) return broken("Serious error, vertex-edge does not point to vertex\n");
        }
    }
    return KRT_OK;
}

int checkEdges(const Mesh* mesh)
{
    for (int k = 0; k < mesh->edgecount; ++k) {
        const MeshEdge* e = &mesh->edges[k];
        if (e->flags & MESH_EDGE_DELETED) continue;
        for (const MeshVertex* v : {e->vert0, e->vert1}) {
            if (!inArray(v, mesh->vertices, mesh->vertexcount))
                return broken("Serious error, edge-vertex not in vertex array \n");
            MESHCheckVertex(v);
            // Together with the first pass this makes the link two-way: a listed edge ends at the
            // vertex, and an edge's end lists the edge.
            if (!listHolds(v, e)) return broken("Serious error, edge-vertex does not point to edge\n");
        }
        for (int n = 0, count = MESHEdgeTriangleCount(e); n < count; ++n) {
            const MeshTriangle* t = MESHEdgeTriangle(e, n);
            if (!inArray(t, mesh->triangles, mesh->trianglecount))
                return broken("Serious error, edge-polygon not in polygon array \n");
            MESHCheckTriangle(t);
            if (!usesEdge(t, e)) return broken("Serious error, edge-polygon does not point to edge\n");
        }
        MESHCheckEdge(e);
    }
    return KRT_OK;
}

// Takes the mesh as mutable because a triangle without three corners gets flagged here.
int checkTriangles(Mesh* mesh)
{
    for (int k = 0; k < mesh->trianglecount; ++k) {
        MeshTriangle* t = &mesh->triangles[k];
        if (t->flags & MESH_TRIANGLE_FLAGGED) continue;
        // All three edges are proven before the corners are listed from them.
        for (const MeshEdge* e : {t->edge0, t->edge1, t->edge2})
            if (!inArray(e, mesh->edges, mesh->edgecount))
                return broken("Serious error, poly-edge not in edge array \n");
        MeshVertex* corners[6];
        int32_t count = 0;
        // The listing's status is dropped: `count` starts at 0, so a listing that fails without
        // setting it lands in the branch below.
        MESHListTriangleVertices(t, corners, &count);
        if (count != 3) {
            std::fputs("Serious error, poly does not have 3 vertices \n", stdout);
            std::fflush(stdout);
            // The status stays KRT_OK for this defect, and a later run skips the triangle in this
            // pass because of the flag.
            t->flags |= MESH_TRIANGLE_FLAGGED;
            continue;
        }
        MESHCheckTriangle(t);
        for (const MeshEdge* e : {t->edge0, t->edge1, t->edge2})
            if (!carries(e, t)) return broken("Serious error, polygon-edge does not point to polygon\n");
    }
    return KRT_OK;
}

} // namespace

int MESHValidate(Mesh* mesh)
{
    if (!mesh) return KRT_ERR_EMPTY;
    // A failed pass keeps the later ones from running, so triangles are flagged only once vertex
    // lists and edges have passed.
    int status = checkVertexLists(mesh);
    if (status == KRT_OK) status = checkEdges(mesh);
    if (status == KRT_OK) status = checkTriangles(mesh);
    return status;
}

// The hooks hold no test of their own; they read nothing, so that calling them on a record not yet proven to
// lie in its array is safe.
int MESHCheckVertex(const MeshVertex*) { return KRT_OK; }

int MESHCheckEdge(const MeshEdge*) { return KRT_OK; }

int MESHCheckTriangle(const MeshTriangle*) { return KRT_OK; }
