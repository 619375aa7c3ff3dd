// Full-turn parameters of points on circles.

#include "kernel/curves/turn_param.h"

#include "kernel/curves/arc_eval.h"
#include "kernel/foundation/status.h"

int ARCTurnParamFrom(const Arc* arc, double start, const Point3* p, double* t)
{
    constexpr double kZero = 1e-14;
    double param = 0.0;
    const int status = ARCParamAtPoint(arc, start, start + ARC_TWO_PI, 0, p, &param);
    if (status != KRT_OK) return status;
    // One turn is enough: -0.25 becomes 0.75 and 1.25 becomes 0.25, while an exact 1.0 stays.
    if (param <= -kZero)
        param += 1.0;
    else if (param >= 1.0 + kZero)
        param -= 1.0;
    *t = arc->clockwise == 1 ? 1.0 - param : param;
    return KRT_OK;
}
