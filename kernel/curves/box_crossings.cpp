// Line crossings of a box outline in XY.

#include "kernel/curves/box_crossings.h"

#include <cmath>

#include "kernel/curves/seg_intersect.h"

namespace {

constexpr double kEdgeLow = -1e-14;
constexpr double kEdgeHigh = 1.00000000000001;
// Crossings closer than this in XY are one crossing (a corner shared by two edges).
constexpr double kSameCrossing = 1e-6;

// The outline's edges in order bottom, right, top, left; each is a pair of box corners.
void outlineEdges(const Box* box, Point3 from[4], Point3 to[4])
{
    const double x0 = box->v[0], y0 = box->v[1], z0 = box->v[2];
    const double x1 = box->v[3], y1 = box->v[4], z1 = box->v[5];
    from[0] = {x0, y0, z0};
    to[0] = {x1, y0, z1};
    from[1] = {x1, y0, z0};
    to[1] = {x1, y1, z1};
    from[2] = {x1, y1, z1};
    to[2] = {x0, y1, z0};
    from[3] = {x0, y1, z1};
    to[3] = {x0, y0, z0};
}

// True and the crossing with its parameter on a-b when the line meets the edge within the edge.
bool crossEdge(const Point3* a, const Point3* b, const Point3* e0, const Point3* e1, Point3* p, double* tLine)
{
    Point3 p2{};
    double tEdge = 0.0, tA2 = 0.0, tB2 = 0.0;
    int kind = ISECT_NONE;
    if (ISECTSegmentSegment(a, b, e0, e1, p, tLine, &tEdge, &p2, &tA2, &tB2, &kind) != 0) return false;
    if (kind != ISECT_CROSS && kind != ISECT_LINES_CROSS) return false;
    return tEdge > kEdgeLow && tEdge < kEdgeHigh;
}

} // namespace

void BOXIntersectLineXY(const Box* box, const Point3* a, const Point3* b, Point3* point1, double* par1, Point3* point2,
                        double* par2, int* count)
{
    *count = 0;
    Point3 from[4], to[4];
    outlineEdges(box, from, to);
    for (int i = 0; i < 4; ++i) {
        Point3 p{};
        double t = 0.0;
        if (!crossEdge(a, b, &from[i], &to[i], &p, &t)) continue;
        if (*count == 0) {
            *point1 = p;
            *par1 = t;
            *count = 1;
            continue;
        }
        if (std::hypot(p.x - point1->x, p.y - point1->y) <= kSameCrossing) continue;
        *point2 = p;
        *par2 = t;
        *count = 2;
    }
}
