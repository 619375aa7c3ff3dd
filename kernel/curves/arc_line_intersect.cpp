// Arc-first segment crossings and the tolerant span test.

#include "kernel/curves/arc_line_intersect.h"

#include <cmath>
#include <utility>

#include "kernel/curves/arc.h"
#include "kernel/curves/line_arc_intersect.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

namespace {

// Whether g names the angle `end` within tol, 0 and 2 pi being one angle.
bool atAngle(double g, double end, double tol)
{
    return std::fabs(g - end) <= tol || (std::fabs(g) <= tol && std::fabs(end - ARC_TWO_PI) <= tol) ||
           (std::fabs(end) <= tol && std::fabs(g - ARC_TWO_PI) <= tol);
}

} // namespace

int ISECTArcLine(const Point3* q0, const Point3* q1, const Point3* q2, const Point3* a0, const Point3* a1, Point3* p1,
                 double* f1, double* g1, Point3* p2, double* f2, double* g2, int* count)
{
    const int status = ISECTLineArc(a0, a1, q0, q1, q2, p1, f1, g1, p2, f2, g2, count);
    if (status != KRT_OK) return status;
    // Only the pairs that carry results are turned round.
    if (*count >= 1) std::swap(*f1, *g1);
    if (*count >= 2) std::swap(*f2, *g2);
    return KRT_OK;
}

int ISECTAngleInSpanTol(double a, double b, double g, int* in)
{
    *in = 0;
    double tol = 0.0;
    const int status = TOLGet(TOL_ANGLE, &tol);
    if (status != KRT_OK) return status;
    if (atAngle(g, a, tol) || atAngle(g, b, tol))
        *in = 1;
    else if (b <= a)
        *in = (g >= a - tol || g <= b + tol) ? 1 : 0;
    else
        *in = (g >= a - tol && g <= b + tol) ? 1 : 0;
    return KRT_OK;
}
