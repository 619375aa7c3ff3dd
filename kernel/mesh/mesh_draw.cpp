/*
 * Filters a mesh's records and hands the survivors to callbacks, view drawing or a
 * nearest-candidate search. Edge and triangle traversals share small templates that skip dead
 * records and run a lambda on the rest; the vertex loops and the diagnostics walk their arrays
 * directly. Picking has three layers: an entry point supplies VIEWProjectPoint, its With form
 * checks the pointers and sets the starting best, and a Nearest step searches one mesh and lowers
 * that best. The Nearest steps check neither mesh nor projection, and each measures distance its
 * own way, so a best value from one must not be passed to another.
 */
#include "kernel/mesh/mesh_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "display/dbgdraw.h"
#include "display/viewdraw.h"
#include "kernel/curves/segment.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/spatial_grid.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/mesh_finalize.h"
#include "kernel/mesh/mesh_query.h"
#include "kernel/mesh/mesh_transform.h"

namespace {

Point3 positionOf(const MeshVertex* v) { return {v->x, v->y, v->z}; }

bool liveEdge(const MeshEdge& edge) { return !(edge.flags & MESH_EDGE_DELETED); }

template <typename Fn>
void forEachLiveEdge(const Mesh* mesh, Fn fn)
{
    for (int32_t k = 0; k < mesh->edgecount; ++k) {
        if (liveEdge(mesh->edges[k])) fn(mesh->edges[k]);
    }
}

// Deleted edges are dropped before the feature test, so MESHIsFeatureEdge is asked only about live
// ones.
template <typename Fn>
void forEachFeatureEdge(const Mesh* mesh, Fn fn)
{
    forEachLiveEdge(mesh, [&](const MeshEdge& edge) {
        if (MESHIsFeatureEdge(&edge)) fn(edge);
    });
}

// fn(triangle, corners) for every live triangle whose corners can be found.
template <typename Fn>
void forEachLiveTriangle(const Mesh* mesh, Fn fn)
{
    for (int32_t k = 0; k < mesh->trianglecount; ++k) {
        const MeshTriangle& triangle = mesh->triangles[k];
        if (triangle.flags & MESH_TRIANGLE_FLAGGED) continue;
        MeshVertex* corners[3];
        // The corners are derived from the edges rather than stored, so the lookup can fail; fn
        // then never sees a partly filled corner array.
        if (MESHGetTriangleVertices(&triangle, corners) != KRT_OK) continue;
        fn(triangle, corners);
    }
}

void drawEdge(const MeshEdge& edge)
{
    const Point3 a = positionOf(edge.vert0), b = positionOf(edge.vert1);
    VIEWDrawLine(&a, &b);
}

void debugEdge(const MeshVertex* from, const MeshVertex* to)
{
    const Point3 a = positionOf(from), b = positionOf(to);
    DBGDRAWEdge(&a, &b);
}

// The two facing tests leave a gap between them. A vertical wall with normal z of 0, or a rounding
// residue below 1e-14, counts as down, while a z of 1e-8 is neither down nor up, so an edge
// between that face and an upward one is no silhouette.
bool facesDown(const MeshTriangle* t) { return t->normal.z < 1e-14; }
bool facesUp(const MeshTriangle* t) { return t->normal.z > 1e-6; }

bool listsEdge(const MeshTriangle* t, const MeshEdge* edge)
{
    return t->edge0 == edge || t->edge1 == edge || t->edge2 == edge;
}

// The integer window coordinates are put in a point with z 0, so the 3D vector helpers give plain
// window distances.
Point3 windowPoint(MeshWindowProjectFn project, const MeshVertex* v)
{
    const Point3 p = positionOf(v);
    int sx = 0, sy = 0;
    project(&p, &sx, &sy);
    return {static_cast<double>(sx), static_cast<double>(sy), 0.0};
}

} // namespace

void MESHDRAWForEachFeatureEdge(const Mesh* mesh, MeshEdgeCallback callback)
{
    if (!mesh || !callback) return;
    forEachFeatureEdge(mesh, [&](const MeshEdge& edge) { callback(edge.vert0, edge.vert1); });
}

void MESHDRAWForEachEdge(const Mesh* mesh, MeshEdgeCallback callback)
{
    if (!mesh || !callback) return;
    forEachLiveEdge(mesh, [&](const MeshEdge& edge) { callback(edge.vert0, edge.vert1); });
}

void MESHDRAWForEachFeatureVertex(const Mesh* mesh, MeshVertexCallback callback)
{
    if (!mesh || !callback) return;
    for (int32_t k = 0; k < mesh->vertexcount; ++k) {
        if (MESHIsFeatureVertex(&mesh->vertices[k])) callback(&mesh->vertices[k]);
    }
}

void MESHDRAWForEachTriangle(const Mesh* mesh, MeshTriangleCallback callback)
{
    if (!mesh || !callback) return;
    forEachLiveTriangle(mesh, [&](const MeshTriangle& triangle, MeshVertex* const* c) {
        callback(c[0], c[1], c[2], &triangle.normal);
    });
}

void MESHDRAWForEachShadedTriangle(const Mesh* mesh, MeshShadedTriangleCallback callback)
{
    if (!mesh || !callback) return;
    forEachLiveTriangle(mesh, [&](const MeshTriangle& triangle, MeshVertex* const* c) {
        Point3 normals[3];
        for (int k = 0; k < 3; ++k) {
            // When no corner normal can be had, the flat face normal stands in, so the callback
            // receives three usable pointers for each triangle.
            if (MESHGetVertexNormal(c[k], &triangle, &normals[k]) != KRT_OK) normals[k] = triangle.normal;
        }
        callback(c[0], &normals[0], c[1], &normals[1], c[2], &normals[2]);
    });
}

int MESHDRAWSharpEdges(const Mesh* mesh)
{
    // Only a missing array counts as empty: a mesh with an allocated edge array and an edgecount
    // of 0 draws nothing and returns KRT_OK.
    if (!mesh || !mesh->edges) return KRT_ERR_EMPTY;
    // Deleted edges are skipped: a merged-away duplicate keeps one triangle and would draw as a border.
    forEachLiveEdge(mesh, [](const MeshEdge& edge) {
        // The null tests must come first, because the dot product reads both normals. With unit
        // normals, 0.85 corresponds to a fold of about 32 degrees: a 45 degree fold (dot 0.71) is
        // drawn, a 20 degree one (0.94) is not.
        if (!edge.tri0 || !edge.tri1 || pm::dot(edge.tri0->normal, edge.tri1->normal) < MESHDRAW_SHARP_DOT) {
            drawEdge(edge);
        }
    });
    return KRT_OK;
}

int MESHDRAWSilhouetteEdges(const Mesh* mesh)
{
    if (!mesh || !mesh->edges) return KRT_ERR_EMPTY;
    forEachLiveEdge(mesh, [](const MeshEdge& edge) {
        // A border edge is drawn whichever way its triangle faces; returning here also keeps the
        // facing tests below from reading a null triangle.
        if (!edge.tri0 || !edge.tri1) {
            drawEdge(edge);
            return;
        }
        // Both orders are tried because which triangle sits in tri0 says nothing about which one
        // faces up.
        const bool downUp = facesDown(edge.tri0) && facesUp(edge.tri1);
        const bool upDown = facesDown(edge.tri1) && facesUp(edge.tri0);
        if ((downUp || upDown) && MESHIsConvexEdge(&edge)) drawEdge(edge);
    });
    return KRT_OK;
}

int MESHDRAWHitVertices(const ElemArray* hits)
{
    // The list carries untyped data, so the element size is compared before the cast; a list of
    // another record size is ignored without an error.
    if (!hits || !hits->data || hits->elemSize != static_cast<int32_t>(sizeof(GridHit))) return KRT_OK;
    const GridHit* h = static_cast<const GridHit*>(hits->data);
    for (int32_t k = 0; k < hits->count; ++k) {
        // The kind must be tested before the cast below, since entity is a MeshVertex only for
        // vertex hits.
        if (h[k].kind != GRID_VERTICES || !h[k].entity) continue;
        const Point3 p = positionOf(static_cast<const MeshVertex*>(h[k].entity));
        VIEWDrawPoint(&p);
    }
    return KRT_OK;
}

const MeshVertex* MESHDRAWNearestFeatureVertex(MeshWindowProjectFn project, const Mesh* mesh, int x, int y,
                                               long long* limit)
{
    const MeshVertex* best = nullptr;
    for (int32_t k = 0; k < mesh->vertexcount; ++k) {
        const MeshVertex* v = &mesh->vertices[k];
        if (!MESHIsFeatureVertex(v)) continue;
        const Point3 p = positionOf(v);
        int sx = 0, sy = 0;
        project(&p, &sx, &sy);
        // For a mouse at (100, 100) and a vertex at (103, 96) the distance is max(3, 4) = 4.
        // Widening before the subtraction keeps far-off window coordinates from overflowing int.
        const long long d =
            std::max(std::llabs(static_cast<long long>(x) - sx), std::llabs(static_cast<long long>(y) - sy));
        if (d < *limit) {
            best = v;
            *limit = d;
        }
    }
    return best;
}

MeshEdge* MESHDRAWNearestFeatureEdgeEnd(MeshWindowProjectFn project, const Mesh* mesh, int x, int y, double* best,
                                        MeshVertex** end)
{
    const Point3 mouse{static_cast<double>(x), static_cast<double>(y), 0.0};
    MeshEdge* bestEdge = nullptr;
    forEachFeatureEdge(mesh, [&](const MeshEdge& e) {
        for (MeshVertex* v : {e.vert0, e.vert1}) {
            const Point3 d = pm::sub(windowPoint(project, v), mouse);
            // Squares are compared to save the root, so offsets of 3 and 4 give 25; a caller
            // passing its own limit must square it first.
            const double squared = pm::dot(d, d);
            if (squared < *best) {
                *best = squared;
                // The mesh is read as const, but the caller gets a writable pointer to the mesh's
                // own record, not a copy.
                bestEdge = const_cast<MeshEdge*>(&e);
                if (end) *end = v;
            }
        }
    });
    return bestEdge;
}

MeshEdge* MESHDRAWNearestFeatureEdge(MeshWindowProjectFn project, const Mesh* mesh, int x, int y, double* best)
{
    const Point3 mouse{static_cast<double>(x), static_cast<double>(y), 0.0};
    MeshEdge* bestEdge = nullptr;
    forEachFeatureEdge(mesh, [&](const MeshEdge& e) {
        const Point3 p0 = windowPoint(project, e.vert0), p1 = windowPoint(project, e.vert1);
        Point3 foot{};
        double t = 0.0, distance = 0.0;
        // This distance is not squared, unlike the one in the edge-end search.
        SEGClosestPoint2D(&mouse, &p0, &p1, &foot, &t, &distance);
        if (distance < *best) {
            *best = distance;
            bestEdge = const_cast<MeshEdge*>(&e);
        }
    });
    return bestEdge;
}

void MESHDRAWPickFeatureVertexWith(MeshWindowProjectFn project, const Mesh* mesh, int x, int y, Point3* out)
{
    if (!project || !mesh || !out) return;
    long long limit = MESHDRAW_PICK_LIMIT;
    const MeshVertex* best = MESHDRAWNearestFeatureVertex(project, mesh, x, y, &limit);
    if (best) *out = positionOf(best);
}

void MESHDRAWPickFeatureVertex(const Mesh* mesh, int x, int y, Point3* out)
{
    MESHDRAWPickFeatureVertexWith(VIEWProjectPoint, mesh, x, y, out);
}

void MESHDRAWPickFeatureEdgeEndWith(MeshWindowProjectFn project, const Mesh* mesh, int x, int y, MeshEdge** edge,
                                    MeshVertex** vertex)
{
    if (!project || !mesh || !edge || !vertex) return;
    // Starting from the largest double lets any finite squared distance win. Both outputs are then
    // assigned unconditionally, so an earlier selection is overwritten with null when nothing is
    // found, unlike in the other two picks.
    double best = 1.7976931348623157e308;
    MeshVertex* bestVertex = nullptr;
    *edge = MESHDRAWNearestFeatureEdgeEnd(project, mesh, x, y, &best, &bestVertex);
    *vertex = bestVertex;
}

void MESHDRAWPickFeatureEdgeEnd(const Mesh* mesh, int x, int y, MeshEdge** edge, MeshVertex** vertex)
{
    MESHDRAWPickFeatureEdgeEndWith(VIEWProjectPoint, mesh, x, y, edge, vertex);
}

void MESHDRAWPickFeatureEdgeWith(MeshWindowProjectFn project, int x, int y, const Mesh* mesh, MeshEdge** edge)
{
    if (!project || !mesh || !edge) return;
    // With 32-bit window coordinates two points lie at most about 6.1e9 apart, so this start
    // excludes no feature edge.
    double best = 1e11;
    MeshEdge* bestEdge = MESHDRAWNearestFeatureEdge(project, mesh, x, y, &best);
    if (bestEdge) *edge = bestEdge;
}

void MESHDRAWPickFeatureEdge(int x, int y, const Mesh* mesh, MeshEdge** edge)
{
    MESHDRAWPickFeatureEdgeWith(VIEWProjectPoint, x, y, mesh, edge);
}

int MESHDRAWDebugTriangles(const Mesh* mesh)
{
    if (!mesh || !mesh->triangles) return KRT_ERR_EMPTY;
    for (int32_t k = 0; k < mesh->trianglecount; ++k) {
        const MeshTriangle& triangle = mesh->triangles[k];
        if (triangle.flags & MESH_TRIANGLE_FLAGGED) continue;
        MeshVertex* v[6];
        int32_t count = 0;
        if (MESHListTriangleVertices(&triangle, v, &count) != KRT_OK || count < 3) continue;
        // Edges are drawn per triangle, so one shared by two live triangles is handed over twice.
        debugEdge(v[0], v[1]);
        debugEdge(v[1], v[2]);
        debugEdge(v[2], v[0]);
    }
    return KRT_OK;
}

void MESHDRAWCheckNormals(const Mesh* mesh)
{
    if (!mesh) return;
    for (int32_t k = 0; k < mesh->edgecount; ++k) {
        const MeshEdge& edge = mesh->edges[k];
        if (!edge.tri0 || !edge.tri1) continue;
        // The absolute value skips pairs folded back onto each other (dot near -1) as well as
        // nearly flat ones.
        if (std::fabs(pm::dot(edge.tri0->normal, edge.tri1->normal)) > MESH_FEATURE_DOT) continue;
        for (const MeshTriangle* t : {edge.tri0, edge.tri1}) {
            // A length of 1.0000005 passes, one of 1.00001 is reported.
            if (std::fabs(1.0 - pm::length(t->normal)) > 1e-6) std::fputs("Ha", stdout);
        }
        for (const MeshTriangle* t : {edge.tri0, edge.tri1}) {
            // The triangle is expected to point back to this very edge record; an edge that
            // neither triangle lists is handed over twice.
            if (!listsEdge(t, &edge)) debugEdge(edge.vert0, edge.vert1);
        }
    }
    std::fflush(stdout);
}
