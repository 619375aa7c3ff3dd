// Point and plane queries on one mesh triangle.

#include "kernel/mesh/mesh_triangle_query.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "kernel/curves/seg_intersect.h"
#include "kernel/curves/triangle_distance.h"
#include "kernel/foundation/csys.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/primitives3d.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/triangle_query.h"
#include "kernel/foundation/vector.h"
#include "kernel/mesh/mesh_finalize.h"

namespace {

constexpr double kZero = 1e-14;
// Slack of the summed-area test.
constexpr double kAreaSlack = 1e-6;

Point3 position(const MeshVertex* v) { return {v->x, v->y, v->z}; }

// The triangle's corners as points; the corner lookup's status.
int cornersOf(const MeshTriangle* triangle, Point3 corner[3])
{
    if (!triangle) return KRT_ERR_EMPTY;
    MeshVertex* v[3];
    const int status = MESHGetTriangleVertices(triangle, v);
    if (status != KRT_OK) return status;
    for (int k = 0; k < 3; ++k) corner[k] = position(v[k]);
    return KRT_OK;
}

// 1 when p, lying on the line of segment ab in XY, lies between its ends (within zero length).
bool betweenEndsXY(const Point3& p, const Point3& a, const Point3& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length <= kZero) return ptDistXY(p, a) <= kZero;
    const double along = ((p.x - a.x) * dx + (p.y - a.y) * dy) / length;
    return along >= -kZero && along <= length + kZero;
}

// A point of the frame with its local z dropped.
Point3 flatInFrame(const Csys& frame, const Point3& p)
{
    Point3 local{};
    ptfromabs(&frame, &p, &local);
    local.z = 0;
    return local;
}

} // namespace

int G3DPointInMeshTriangleXY(const Point3* p, const MeshTriangle* triangle, MeshEdge** edge, int* inside)
{
    *inside = 0;
    MeshVertex* listed[6];
    int32_t count = 0;
    const int status = MESHListTriangleVertices(triangle, listed, &count);
    if (status != KRT_OK) return status;
    // A flagged triangle lists no corner: it covers nothing.
    if (count < 3) return KRT_OK;
    const Point3 a = position(listed[0]), b = position(listed[1]), c = position(listed[2]);
    const double area = G3DTriangleArea2XY(&a, &b, &c);
    double sum = 0;
    for (MeshEdge* e : {triangle->edge0, triangle->edge1, triangle->edge2}) {
        if (!e || !e->vert0 || !e->vert1) return KRT_ERR_ARG;
        const Point3 e0 = position(e->vert0), e1 = position(e->vert1);
        sum += G3DTriangleArea2XY(&e0, &e1, p);
        if (sum <= kZero) {
            // On the edge's line: inside only between its ends, as a point beyond them lies outside a triangle.
            if (!betweenEndsXY(*p, e0, e1)) return KRT_OK;
            *edge = e;
            *inside = 1;
            return KRT_OK;
        }
        if (sum > area + kAreaSlack) return KRT_OK;
    }
    *inside = 1;
    return KRT_OK;
}

int G3DPointTriangleDistance(const MeshTriangle* triangle, const Point3* p, double* dist, Point3* nearest)
{
    *dist = DBL_MAX;
    Point3 corner[3];
    const int status = cornersOf(triangle, corner);
    if (status != KRT_OK) return status;
    return G3DRayTriangleDistance(corner, &triangle->normal, p, dist, nearest);
}

int G3DPlaneCutsTriangle(const MeshTriangle* triangle, const Point3* p, const Point3* n)
{
    Point3 corner[3];
    if (cornersOf(triangle, corner) != KRT_OK) return 0;
    Point3 x{}, dir{};
    int flag = 0;
    G3DPlanePlaneLine(&corner[0], &triangle->normal, p, n, &x, &dir, &flag);
    if (!flag) return 0;
    int above = 0, below = 0;
    for (const Point3& c : corner) {
        // A difference too short to normalise keeps its length: a corner on the plane.
        Point3 w = pm::sub(c, *p);
        VECNormalize(&w);
        const double s = pm::dot(w, *n);
        above += s > kZero ? 1 : 0;
        below += s < -kZero ? 1 : 0;
    }
    return above == 3 || below == 3 ? 0 : 1;
}

int G3DPlaneTriangleSection(const MeshTriangle* triangle, const Point3* p, const Point3* n, Point3* x1,
                            MeshEdge** edge1, Point3* x2, MeshEdge** edge2, int32_t* count)
{
    *count = 0;
    Point3 corner[3];
    const int status = cornersOf(triangle, corner);
    if (status != KRT_OK) return status;
    Point3 lp{}, ld{};
    int flag = 0;
    G3DPlanePlaneLine(&corner[0], &triangle->normal, p, n, &lp, &ld, &flag);
    if (!flag) return KRT_OK;
    Csys frame{*p, {}};
    if (FRAMEFromZ(n, &frame.axes) != KRT_OK) return KRT_ERR_DEGENERATE;
    // The section line is unbounded: the piece handed to the segment crossing reaches past every corner.
    const Point3 s = flatInFrame(frame, lp);
    Point3 u = pm::sub(flatInFrame(frame, pm::add(lp, ld)), s);
    const double ul = pm::length(u);
    if (ul <= kZero) return KRT_OK;
    u = pm::scale(u, 1.0 / ul);
    double reach = 1.0;
    for (const Point3& c : corner) reach = std::fmax(reach, ptDist(flatInFrame(frame, c), s) + 1.0);
    const Point3 s0 = pm::addScaled(s, u, -reach), s1 = pm::addScaled(s, u, reach);
    for (MeshEdge* e : {triangle->edge0, triangle->edge1, triangle->edge2}) {
        if (!e || !e->vert0 || !e->vert1) return KRT_ERR_ARG;
        const Point3 e0 = flatInFrame(frame, position(e->vert0)), e1 = flatInFrame(frame, position(e->vert1));
        Point3 x{}, other{};
        double ta = 0, tb = 0, ta2 = 0, tb2 = 0;
        int kind = ISECT_NONE;
        ISECTSegmentSegment(&s0, &s1, &e0, &e1, &x, &ta, &tb, &other, &ta2, &tb2, &kind);
        if (kind != ISECT_CROSS) continue;
        x.z = 0; // the crossing lies in the cutting plane
        Point3 world{};
        pttoabs(&frame, &x, &world);
        if (*count == 0) {
            *x1 = world;
            *edge1 = e;
            *count = 1;
        } else if (ptDist(world, *x1) > kZero) {
            *x2 = world;
            *edge2 = e;
            *count = 2;
            break;
        }
    }
    return KRT_OK;
}
