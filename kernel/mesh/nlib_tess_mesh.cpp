// A kernel mesh with full edge topology from the tessellator's point, edge and triangle tables.

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "kernel/foundation/run_state.h"
#include "kernel/foundation/single.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/mesh_finalize.h"
#include "kernel/mesh/nlib_tessellate.h"

namespace {

// The edge in both vertices' lists, the first one's list searched in order; null when they share none.
MeshEdge* commonEdge(const MeshVertex* a, const MeshVertex* b)
{
    // Edges are matched by pointer, which works because the build enters each edge in the lists of
    // both its end vertices. The lists are filled in edge-table order, so when two table entries
    // join the same pair of vertices the lower-numbered one is returned. The later duplicate then
    // never gets a triangle and ends up flagged deleted.
    for (int i = 0; i < a->edgelistcount; ++i)
        for (int j = 0; j < b->edgelistcount; ++j)
            if (a->edgelist[i] == b->edgelist[j]) return a->edgelist[i];
    return nullptr;
}

// A vector of length 1e-14 or less comes back unscaled, which avoids dividing by zero. In
// setTriangle the cross product with such a side stays below the 1e-10 limit, so the triangle is
// flagged.
Point3 unitOrSelf(Point3 d)
{
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return length > 1e-14 ? Point3{d.x / length, d.y / length, d.z / length} : d;
}

// The three edges of triangle a, b, c into its slots, pairs without an edge flagging it; then its normal.
void setTriangle(Mesh* mesh, int a, int b, int c, MeshTriangle* triangle)
{
    const int pairs[3][2] = {{a, b}, {b, c}, {c, a}};
    MeshEdge** slots[3] = {&triangle->edge0, &triangle->edge1, &triangle->edge2};
    // The counter moves only when an edge is found, so found edges are packed to the front. If b-c
    // has no edge, edge0 holds a-b, edge1 holds c-a and edge2 stays null; a slot therefore does
    // not tell which side it is.
    int filled = 0;
    for (const auto& pair : pairs) {
        MeshEdge* edge = commonEdge(&mesh->vertices[pair[0]], &mesh->vertices[pair[1]]);
        if (edge)
            *slots[filled++] = edge;
        else
            triangle->flags |= MESH_TRIANGLE_FLAGGED;
    }
    const MeshVertex &A = mesh->vertices[a], &B = mesh->vertices[b], &C = mesh->vertices[c];
    // Both sides run from b and are scaled first, so the length of n is the sine of the angle at b
    // and the limit below tests shape, not size. The order e2 x e1 follows the right-hand rule for
    // a, b, c: a (1,0,0), b (0,0,0), c (0,1,0) gives (0,0,-1).
    const Point3 e1 = unitOrSelf({A.x - B.x, A.y - B.y, A.z - B.z});
    const Point3 e2 = unitOrSelf({C.x - B.x, C.y - B.y, C.z - B.z});
    const Point3 n{e2.y * e1.z - e2.z * e1.y, e2.z * e1.x - e2.x * e1.z, e2.x * e1.y - e2.y * e1.x};
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // A triangle with its corners nearly in line keeps the zero normal it was allocated with and
    // is flagged instead.
    if (length > 1e-10)
        triangle->normal = {n.x / length, n.y / length, n.z / length};
    else
        triangle->flags |= MESH_TRIANGLE_FLAGGED;
}

bool indicesInRange(const int* column, int count, int pointCount)
{
    // An empty column passes without being read, so its pointer may be null when the count is 0.
    for (int i = 0; i < count; ++i)
        if (column[i] < 0 || column[i] >= pointCount) return false;
    return true;
}

template <typename T>
T* zeroed(int count)
{
    // At least one element is requested, so an empty table still gives a pointer and null means
    // only that memory ran out. The build relies on the zero fill for list counts, flags and
    // triangle links.
    return static_cast<T*>(std::calloc(static_cast<size_t>(count > 0 ? count : 1), sizeof(T)));
}

} // namespace

int FACETMeshFromTessellation(const NlibPoint* points, const int* alfE, const int* betE, const int* alfT,
                              const int* betT, const int* gamT, int pointCount, int edgeCount, int triangleCount,
                              Mesh** out)
{
    if (!out || pointCount < 0 || edgeCount < 0 || triangleCount < 0 || (pointCount > 0 && !points) ||
        (edgeCount > 0 && (!alfE || !betE)) || (triangleCount > 0 && (!alfT || !betT || !gamT)))
        return KRT_ERR_ARG;
    // All five columns are checked before anything is allocated, since the loops below use the
    // values as vertex positions without further tests.
    if (!indicesInRange(alfE, edgeCount, pointCount) || !indicesInRange(betE, edgeCount, pointCount) ||
        !indicesInRange(alfT, triangleCount, pointCount) || !indicesInRange(betT, triangleCount, pointCount) ||
        !indicesInRange(gamT, triangleCount, pointCount))
        return KRT_ERR_ARG;
    Mesh* mesh = zeroed<Mesh>(1);
    if (!mesh) return KRT_ERR_NOMEM;
    int status = KRT_OK;
    mesh->vertices = zeroed<MeshVertex>(pointCount);
    if (!mesh->vertices) status = KRT_ERR_NOMEM;
    if (status == KRT_OK) {
        mesh->vertexcount = pointCount;
        for (int i = 0; i < pointCount; ++i) {
            // Rounding comes first, so the triangle normals are computed from the coordinates the
            // mesh really stores.
            mesh->vertices[i].x = SGLRound(points[i].x);
            mesh->vertices[i].y = SGLRound(points[i].y);
            mesh->vertices[i].z = SGLRound(points[i].z);
        }
        mesh->edges = zeroed<MeshEdge>(edgeCount);
        if (!mesh->edges) status = KRT_ERR_NOMEM;
    }
    int poolSize = 0;
    if (status == KRT_OK) {
        mesh->edgecount = edgeCount;
        for (int j = 0; j < edgeCount; ++j) {
            mesh->edges[j].vert0 = &mesh->vertices[alfE[j]];
            mesh->edges[j].vert1 = &mesh->vertices[betE[j]];
            // First of two passes over the edges: here the vertices' list lengths are only
            // counted, so that one shared pool of exactly the right size can be allocated.
            ++mesh->vertices[alfE[j]].edgelistcount;
            ++mesh->vertices[betE[j]].edgelistcount;
        }
        for (int i = 0; i < pointCount; ++i) {
            // An unused point is flagged rather than dropped, because removing it would shift the
            // positions the edge and triangle tables refer to.
            if (mesh->vertices[i].edgelistcount == 0) mesh->vertices[i].flags |= MESH_VERTEX_DELETED;
            poolSize += mesh->vertices[i].edgelistcount;
        }
        mesh->edgestride = 1;
        mesh->edgepool = zeroed<MeshEdge*>(poolSize);
        if (!mesh->edgepool) status = KRT_ERR_NOMEM;
    }
    if (status == KRT_OK) {
        mesh->edgepoolsize = poolSize;
        mesh->edgepoolused = poolSize;
        // Each vertex gets its own stretch of the pool: counts 2, 3, 2, 3 start at 0, 2, 5 and 7.
        // The count is then set to 0 to serve as the write position in the second pass, which
        // brings it back to its old value.
        int slot = 0;
        for (int i = 0; i < pointCount; ++i) {
            MeshVertex& vertex = mesh->vertices[i];
            vertex.edgelist = mesh->edgepool + slot;
            slot += vertex.edgelistcount;
            vertex.edgelistcount = 0;
        }
        for (int j = 0; j < edgeCount; ++j) {
            MeshEdge* edge = &mesh->edges[j];
            edge->vert0->edgelist[edge->vert0->edgelistcount++] = edge;
            edge->vert1->edgelist[edge->vert1->edgelistcount++] = edge;
        }
        mesh->triangles = zeroed<MeshTriangle>(triangleCount);
        if (!mesh->triangles) status = KRT_ERR_NOMEM;
    }
    if (status == KRT_OK) {
        mesh->trianglecount = triangleCount;
        // This needs the finished edge lists, because a triangle's edges are found only through
        // its vertices.
        for (int i = 0; i < triangleCount; ++i) setTriangle(mesh, alfT[i], betT[i], gamT[i], &mesh->triangles[i]);
        for (int i = 0; i < triangleCount; ++i) {
            MeshTriangle* triangle = &mesh->triangles[i];
            for (MeshEdge* edge : {triangle->edge0, triangle->edge1, triangle->edge2}) {
                if (!edge) {
                    triangle->flags |= MESH_TRIANGLE_FLAGGED;
                    continue;
                }
                // The first triangle on an edge goes to tri0 and the next to tri1, so a border
                // edge keeps a null tri1.
                if (!edge->tri0)
                    edge->tri0 = triangle;
                else
                    edge->tri1 = triangle;
            }
        }
        // Only after every triangle has been linked does a null tri0 prove that an edge belongs to
        // none.
        for (int j = 0; j < edgeCount; ++j)
            if (!mesh->edges[j].tri0) mesh->edges[j].flags |= MESH_EDGE_DELETED;
        status = MESHComputeNormals(mesh);
    }
    // Every failure after the mesh is allocated ends here: the partly built mesh is freed and *out
    // is left as it was.
    if (status != KRT_OK) {
        MESHFree(&mesh);
        return status;
    }
    mesh->stamp = KRTNextId();
    *out = mesh;
    return KRT_OK;
}
