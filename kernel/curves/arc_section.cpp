// Vertical sections of arcs and circles.

#include "kernel/curves/arc_section.h"

#include <cmath>

#include "kernel/curves/arc.h"
#include "kernel/curves/line_arc_intersect.h"
#include "kernel/foundation/status.h"

namespace {

constexpr double kZero = 1e-14;

using CrossFn = int (*)(const Point3*, const Point3*, const Point3*, const Point3*, const Point3*, Point3*, double*,
                        double*, Point3*, double*, double*, int*);

// The section line as a segment long enough to cross the whole circle through the three points: centred on the
// centre's foot on the line and reaching beyond the circle on both sides, so no crossing is cut off however far
// from q it lies.
int sectionSegment(const Point3* a0, const Point3* a1, const Point3* a2, const Point3* q, const Point3& v, Point3* s0,
                   Point3* s1)
{
    Arc circle{};
    const int status = ARCFrom3Points2D(a0, a1, a2, &circle);
    if (status != KRT_OK) return status;
    const double len = std::hypot(v.x, v.y);
    const Point3 u{v.x / len, v.y / len, 0.0};
    const double along = (circle.centre.x - q->x) * u.x + (circle.centre.y - q->y) * u.y;
    const Point3 foot{q->x + along * u.x, q->y + along * u.y, q->z};
    const double reach = 2.0 * circle.radius + 1.0;
    *s0 = {foot.x - reach * u.x, foot.y - reach * u.y, q->z};
    *s1 = {foot.x + reach * u.x, foot.y + reach * u.y, q->z};
    return KRT_OK;
}

int section(CrossFn cross, const Point3* a0, const Point3* a1, const Point3* a2, const Point3* q, const Point3* n,
            Point3* x1, double* t1, Point3* x2, double* t2, int* count)
{
    *count = 0;
    // The horizontal direction lying in the plane: n x (0, 0, 1).
    const Point3 v{n->y, -n->x, 0.0};
    if (std::hypot(v.x, v.y) <= kZero) return KRT_OK;
    Point3 s0{}, s1{};
    int status = sectionSegment(a0, a1, a2, q, v, &s0, &s1);
    if (status != KRT_OK) return status;
    double lineT1 = 0.0, lineT2 = 0.0;
    status = cross(&s0, &s1, a0, a1, a2, x1, &lineT1, t1, x2, &lineT2, t2, count);
    if (status != KRT_OK) return status;
    const double z = (a0->z + a1->z + a2->z) / 3.0;
    x1->z = z;
    x2->z = z;
    return KRT_OK;
}

} // namespace

int G3DArcSection(const Point3* a0, const Point3* a1, const Point3* a2, const Point3* q, const Point3* n, Point3* x1,
                  double* t1, Point3* x2, double* t2, int* count)
{
    return section(ISECTLineArc, a0, a1, a2, q, n, x1, t1, x2, t2, count);
}

int G3DCircleSection(const Point3* a0, const Point3* a1, const Point3* a2, const Point3* q, const Point3* n, Point3* x1,
                     double* t1, Point3* x2, double* t2, int* count)
{
    return section(ISECTLineCircle, a0, a1, a2, q, n, x1, t1, x2, t2, count);
}
