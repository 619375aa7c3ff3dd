// Point and plane queries on one mesh triangle.

#include "kernel/mesh/mesh_triangle_query.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "kernel/curves/triangle_distance.h"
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
// A plane normal this short or shorter gives no direction (as a frame's axis would refuse it).
constexpr double kShortNormal = 1e-6;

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

// Where segment ab meets the plane (p, unit n): an end on the plane (within zero length) is the crossing
// itself; a segment lying in the plane has none.
bool edgeCrossing(const Point3& a, const Point3& b, const Point3& p, const Point3& n, Point3* x)
{
    double sa = pm::dot(pm::sub(a, p), n), sb = pm::dot(pm::sub(b, p), n);
    if (std::fabs(sa) <= kZero) sa = 0;
    if (std::fabs(sb) <= kZero) sb = 0;
    if (sa == 0 && sb == 0) return false;
    if ((sa > 0 && sb > 0) || (sa < 0 && sb < 0)) return false;
    if (sa == 0)
        *x = a;
    else if (sb == 0)
        *x = b;
    else
        *x = pm::addScaled(a, pm::sub(b, a), sa / (sa - sb));
    return true;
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
    const double length = pm::length(*n);
    if (!(length > kShortNormal)) return KRT_ERR_DEGENERATE;
    const Point3 unit = pm::scale(*n, 1.0 / length);
    // Each edge is cut by the plane itself, where its ends' signed distances change sign: the crossings lie on
    // the whole (unbounded) section line, also when the triangle stands square to the plane.
    for (MeshEdge* e : {triangle->edge0, triangle->edge1, triangle->edge2}) {
        if (!e || !e->vert0 || !e->vert1) return KRT_ERR_ARG;
        Point3 x{};
        if (!edgeCrossing(position(e->vert0), position(e->vert1), *p, unit, &x)) continue;
        if (*count == 0) {
            *x1 = x;
            *edge1 = e;
            *count = 1;
        } else if (ptDist(x, *x1) > kZero) {
            *x2 = x;
            *edge2 = e;
            *count = 2;
            break;
        }
    }
    return KRT_OK;
}
