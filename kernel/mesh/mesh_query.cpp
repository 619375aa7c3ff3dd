// Queries on a finished mesh.

#include "kernel/mesh/mesh_query.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "kernel/curves/segment.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/spatial_grid.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/mesh_finalize.h"
#include "kernel/mesh/mesh_offsets.h"

namespace {

// Bounds both the lengths that may be divided by and, in classifyTwoFaces, a dot product of two
// offsets.
constexpr double kZero = 1e-14;
// Neighbours within this dot product of the triangle's normal smooth its vertex normal.
constexpr double kSmoothDot = 0.8;
// A triangle whose normal's z is at least this in magnitude is flat.
constexpr double kFlatZ = 0.999999;
// Margin of the valley test.
constexpr double kSideMargin = 1e-6;

Point3 position(const MeshVertex* v) { return {v->x, v->y, v->z}; }

// Lets two faces be compared whatever their winding; a normal with z 0 keeps its stored direction.
Point3 upward(Point3 n) { return n.z < 0 ? pm::scale(n, -1.0) : n; }

// Takes faces looking up and looking down alike. For a unit normal the limit allows a tilt of
// about 0.08 degrees.
bool isFlat(const MeshTriangle* t) { return std::fabs(t->normal.z) >= kFlatZ; }

// The normalised vector, or the vector itself when it is no longer than zero.
Point3 unitWhenLong(const Point3& v)
{
    const double length = pm::length(v);
    return length > kZero ? pm::scale(v, 1.0 / length) : v;
}

// Both triangles live: the valley test of the convexity classification.
int classifyTwoFaces(const MeshEdge* e)
{
    Point3 c0{}, c1{};
    if (MESHGetTriangleCentroid(e->tri0, &c0) != KRT_OK || MESHGetTriangleCentroid(e->tri1, &c1) != KRT_OK) return 1;
    const Point3 a = position(e->vert0), b = position(e->vert1);
    Point3 f0{}, f1{};
    double t = 0;
    // Each foot less its centroid points from the face to the edge line. With the edge on the x
    // axis and centroids at y = 2 and y = -1 the offsets are -2 and 1; their negative product puts
    // the faces on opposite sides.
    if (SEGProjectToLine2D(&c0, &a, &b, &f0, &t, nullptr) != KRT_OK) return 1;
    if (SEGProjectToLine2D(&c1, &a, &b, &f1, &t, nullptr) != KRT_OK) return 1;
    // Both centroids on one side of the edge in plan: the faces fold over each other.
    if (pm::dot(pm::sub(f0, c0), pm::sub(f1, c1)) > kZero) return 1;
    Point3 d = pm::sub(c1, c0);
    const double length = pm::length(d);
    if (length <= kZero) return 0;
    d = pm::scale(d, 1.0 / length);
    const Point3 up0 = upward(e->tri0->normal), up1 = upward(e->tri1->normal);
    // In a valley d leaves the first face on its upper side and comes down onto the second.
    // Centroids (-1, 0, 1) and (1, 0, 1) with upward normals (0.71, 0, 0.71) and (-0.71, 0, 0.71)
    // give 0.71 and -0.71, which passes. Coplanar faces give 0 twice and count as convex.
    if (!(pm::dot(d, up0) > kSideMargin && pm::dot(d, up1) < -kSideMargin)) return 1;
    // The same test in plan.
    d.z = 0;
    const double planLength = pm::length(d);
    if (planLength <= kZero) return 1;
    d = pm::scale(d, 1.0 / planLength);
    // Only the horizontal parts of the normals count now, so a face with normal (0, 0, 1) gives 0
    // and the edge is answered 1.
    return pm::dot(d, up0) > kSideMargin && pm::dot(d, up1) < -kSideMargin ? 0 : 1;
}

// The mesh entity a hit names: the record itself, or for an offset the record its first word points at.
void* entityUnder(const GridHit& hit)
{
    if (!hit.entity) return nullptr;
    switch (hit.kind) {
    case GRID_VERTICES:
    case GRID_EDGES:
    case GRID_TRIANGLES: return hit.entity;
    case GRID_TRI_OFFSETS:
    case GRID_EDGE_OFFSETS:
    // Holds only while each offset record keeps the pointer to its mesh entity as its first
    // member.
    case GRID_VERTEX_OFFSETS: return *static_cast<void**>(hit.entity);
    default: return nullptr;
    }
}

const GridHit* hitsOf(const ElemArray* hits)
{
    // The element size is the only check that the array holds GridHit records; on a mismatch both
    // callers treat the list as absent.
    return hits && hits->data && hits->elemSize == static_cast<int32_t>(sizeof(GridHit))
               ? static_cast<const GridHit*>(hits->data)
               : nullptr;
}

} // namespace

int MESHGetTriangleBox(const MeshTriangle* triangle, Box* box)
{
    if (!triangle || !box) return KRT_ERR_ARG;
    MeshVertex* c[3];
    const int status = MESHGetTriangleVertices(triangle, c);
    if (status != KRT_OK) return status;
    BOXInit(box);
    for (const MeshVertex* v : c) {
        const Point3 p = position(v);
        BOXAddPoint(&p, box);
    }
    return KRT_OK;
}

int MESHGetTriangleCentroid(const MeshTriangle* triangle, Point3* centroid)
{
    if (!triangle || !centroid) return KRT_ERR_ARG;
    MeshVertex* c[3];
    const int status = MESHGetTriangleVertices(triangle, c);
    if (status != KRT_OK) return status;
    *centroid = pm::scale(pm::add(pm::add(position(c[0]), position(c[1])), position(c[2])), 1.0 / 3.0);
    return KRT_OK;
}

int MESHUpdateBox(Mesh* mesh)
{
    if (!mesh) return KRT_ERR_ARG;
    // Gathered in a local box, so that a lookup failing halfway leaves the mesh's own box whole.
    Box box;
    BOXInit(&box);
    for (int k = 0; k < mesh->trianglecount; ++k) {
        const MeshTriangle* t = &mesh->triangles[k];
        if (t->flags & MESH_TRIANGLE_FLAGGED) continue;
        MeshVertex* c[3];
        const int status = MESHGetTriangleVertices(t, c);
        if (status != KRT_OK) return status;
        for (const MeshVertex* v : c) {
            const Point3 p = position(v);
            BOXAddPoint(&p, &box);
        }
    }
    mesh->box = box;
    return KRT_OK;
}

int MESHGetTriangleStats(const Mesh* mesh, int32_t* total, int32_t* facingDown, int32_t* flagged)
{
    // Runs before the argument check, so the outputs that were given read 0 even when the call
    // fails.
    for (int32_t* out : {total, facingDown, flagged})
        if (out) *out = 0;
    if (!mesh || !total || !facingDown || !flagged) return KRT_ERR_ARG;
    *total = mesh->trianglecount;
    for (int k = 0; k < mesh->trianglecount; ++k) {
        const MeshTriangle& t = mesh->triangles[k];
        // A flagged triangle that also faces down counts only as flagged; an unflagged one with
        // normal z 0 adds to neither count.
        if (t.flags & MESH_TRIANGLE_FLAGGED)
            ++*flagged;
        else if (t.normal.z < 0)
            ++*facingDown;
    }
    return KRT_OK;
}

int MESHGetVertexNormal(const MeshVertex* vertex, const MeshTriangle* triangle, Point3* normal)
{
    if (!vertex || !triangle || !normal) return KRT_ERR_EMPTY;
    const Point3 own = triangle->normal;
    Point3 sum = own;
    for (int n = 0; n < vertex->edgelistcount; ++n) {
        const MeshEdge* e = vertex->edgelist[n];
        if (!e) continue;
        // A neighbour reached through both its edges at the vertex is added twice, the triangle's
        // own normal once. Comparing with own, not with the running sum, keeps the choice
        // independent of edge order: for unit normals a tilt of 30 degrees (0.87) joins, 45
        // degrees (0.71) does not.
        for (const MeshTriangle* u : {e->tri0, e->tri1})
            if (MESHIsLiveTriangle(u) && u != triangle && pm::dot(u->normal, own) >= kSmoothDot)
                sum = pm::add(sum, u->normal);
    }
    // Each normal added has a positive dot product with own, so the additions cannot cancel it;
    // the sum is near zero only when own is.
    const double length = pm::length(sum);
    *normal = length > kZero ? pm::scale(sum, 1.0 / length) : own;
    return KRT_OK;
}

int MESHGetVertexAverageNormal(const MeshVertex* vertex, Point3* normal)
{
    if (!vertex || !normal) return KRT_ERR_EMPTY;
    Point3 sum{0, 0, 0};
    for (int n = 0; n < vertex->edgelistcount; ++n) {
        const MeshEdge* e = vertex->edgelist[n];
        if (!e) continue;
        for (int k = 0, count = MESHEdgeTriangleCount(e); k < count; ++k) {
            const MeshTriangle* u = MESHEdgeTriangle(e, k);
            // There is no smoothing limit here, so opposed normals can cancel, and callers cannot
            // count on a result of unit length.
            if (MESHIsLiveTriangle(u)) sum = pm::add(sum, u->normal);
        }
    }
    *normal = unitWhenLong(sum);
    return KRT_OK;
}

int MESHIsConvexEdge(const MeshEdge* edge)
{
    if (!edge || (edge->flags & MESH_EDGE_DELETED)) return 0;
    switch (MESHEdgeTriangleCount(edge)) {
    case 0: return 1;
    case 1: return MESHIsLiveTriangle(edge->tri0 ? edge->tri0 : edge->tri1);
    default: break;
    }
    const bool live0 = MESHIsLiveTriangle(edge->tri0), live1 = MESHIsLiveTriangle(edge->tri1);
    if (!live0 && !live1) return 0;
    if (live0 != live1) return 1;
    if (!edge->vert0 || !edge->vert1) return 1;
    return classifyTwoFaces(edge);
}

int MESHGetFlatBorderSide(const MeshEdge* edge, int32_t* side)
{
    if (!edge || !side || (edge->flags & MESH_MARK)) return 0;
    const MeshTriangle* t0 = edge->tri0;
    const MeshTriangle* t1 = edge->tri1;
    const bool flat0 = t0 && isFlat(t0), flat1 = t1 && isFlat(t1);
    // A missing triangle counts as not flat, so the open border of a flat face passes. From here
    // on flat is never null, while other may be.
    if (flat0 == flat1) return 0;
    const MeshTriangle* flat = flat0 ? t0 : t1;
    const MeshTriangle* other = flat0 ? t1 : t0;
    if (!other) {
        *side = 1;
        return 1;
    }
    Point3 cFlat{}, cOther{};
    // Heights are compared at the centroids: a flat triangle at z = 5 gets side 1 beside a
    // centroid at 3, and side 2 beside one at 7 or 5.
    if (MESHGetTriangleCentroid(flat, &cFlat) != KRT_OK || MESHGetTriangleCentroid(other, &cOther) != KRT_OK) return 0;
    *side = cOther.z < cFlat.z ? 1 : 2;
    return 1;
}

void MESHGetProjectedRange(const Mesh* mesh, MeshProjectFn project, double* umin, double* vmin, double* umax,
                           double* vmax)
{
    if (!mesh || !project || !umin || !vmin || !umax || !vmax) return;
    for (int k = 0; k < mesh->vertexcount; ++k) {
        double u = 0, v = 0;
        project(&mesh->vertices[k], &u, &v);
        // Minimum and maximum are tested separately, without else: with seeds such as 1e30 and
        // -1e30 the first vertex has to set both ends.
        if (*umax < u) *umax = u;
        if (*umin > u) *umin = u;
        if (*vmax < v) *vmax = v;
        if (*vmin > v) *vmin = v;
    }
}

void MESHClearHitMarks(ElemArray* hits)
{
    const GridHit* h = hitsOf(hits);
    if (!h) return;
    for (int k = 0; k < hits->count; ++k) {
        void* under = entityUnder(h[k]);
        if (!under) continue;
        // The kind settles both the type to cast to and the bit to clear, so a new kind needs a
        // case here and in entityUnder.
        switch (h[k].kind) {
        case GRID_VERTICES: static_cast<MeshVertex*>(under)->flags &= ~MESH_MARK; break;
        case GRID_EDGES: static_cast<MeshEdge*>(under)->flags &= ~MESH_MARK; break;
        case GRID_TRIANGLES: static_cast<MeshTriangle*>(under)->flags &= ~MESH_MARK; break;
        case GRID_TRI_OFFSETS: static_cast<MeshTriangle*>(under)->flags &= ~MESH_TRIANGLE_OFFSET_MARK; break;
        case GRID_EDGE_OFFSETS: static_cast<MeshEdge*>(under)->flags &= ~MESH_OFFSET_MARK; break;
        case GRID_VERTEX_OFFSETS: static_cast<MeshVertex*>(under)->flags &= ~MESH_OFFSET_MARK; break;
        default: break;
        }
    }
}

int MESHReportDuplicateHits(ElemArray* hits)
{
    const GridHit* h = hitsOf(hits);
    if (!h) return KRT_OK;
    // Compares the addresses as listed, not the entities under offsets. An entity listed three
    // times makes three pairs and three lines, and the time grows with the square of the count.
    for (int i = 0; i < hits->count; ++i)
        for (int j = i + 1; j < hits->count; ++j)
            if (h[i].kind == h[j].kind && h[i].entity == h[j].entity) std::fputs("Duplicate elements found\n", stdout);
    std::fflush(stdout);
    return KRT_OK;
}
