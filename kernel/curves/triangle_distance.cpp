/*
 * Drops the point onto the triangle's plane and, when the foot falls outside, takes the nearest of
 * the three edges instead.
 */
#include "kernel/curves/triangle_distance.h"

#include <cfloat>
#include <cmath>

#include "kernel/curves/segment.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/triangle_query.h"

int G3DRayTriangleDistance(const Point3 triangle[3], const Point3* n, const Point3* p, double* dist, Point3* nearest)
{
    *dist = DBL_MAX;
    // Signed: a point 3 units out on the side n points to gives -3, hence the fabs below.
    const double t = pm::dot(pm::sub(triangle[0], *p), *n);
    const Point3 foot = pm::addScaled(*p, *n, t);
    int inside = 0;
    if (G3DPointInTriangleAlong(&foot, triangle, n, &inside) != KRT_OK) return KRT_ERR_DEGENERATE;
    if (inside) {
        *dist = std::fabs(t);
        *nearest = foot;
        return KRT_OK;
    }
    int status = KRT_OK;
    for (int k = 0; k < 3; ++k) {
        Point3 onEdge{};
        double u = 0, d = 0;
        status = SEGClosestPoint3D(p, &triangle[k], &triangle[(k + 1) % 3], &onEdge, &u, &d);
        // The strict comparison lets the earlier edge keep a tie.
        if (d < *dist) {
            *dist = d;
            *nearest = onEdge;
        }
    }
    return status;
}
