// Arc element measures used by the trace measures (middle and quadrant
// points of arc and circle elements).

#include "kernel/curves/arc_measures.h"

#include <cmath>

#include "kernel/curves/arc_eval.h"
#include "kernel/foundation/csys.h"
#include "kernel/foundation/status.h"

namespace {

bool isMid(const TracePt* pt) { return (pt->flags & TRACEPT_ARC_MID) != 0; }

// Checks the three points of an element: KRT_ERR_EMPTY for a missing one, KRT_ERR_FAIL for an unflagged middle.
int checkElement(const TracePt* p0, const TracePt* p1, const TracePt* p2)
{
    if (!p0 || !p1 || !p2) return KRT_ERR_EMPTY;
    if (!isMid(p1)) return KRT_ERR_FAIL;
    return KRT_OK;
}

// Keeps a quadrant point of a three-point arc only inside its parameter band.
bool onArc(const Arc& arc, const Point3& local)
{
    double t = 0.0;
    if (ARCParamAtPoint(&arc, arc.startAngle, arc.endAngle, arc.clockwise, &local, &t) != KRT_OK) return false;
    return t > -1e-14 && t < 1.00000000000001;
}

} // namespace

int SHAPEArcMidPoint(const TracePt* p0, const TracePt* p1, const TracePt* p2, Point3* point)
{
    int status = checkElement(p0, p1, p2);
    if (status != KRT_OK) return status;
    int kind = isMid(p2) ? 0 : 1;
    Point3 at{}, tangent{};
    status = ARCEvalPointTangent(kind, &p0->pos, &p1->pos, &p2->pos, 0.5, &at, &tangent);
    // A failed evaluation leaves no point: the caller must not take a stale one.
    if (status != KRT_OK) return status;
    *point = at;
    return KRT_OK;
}

int SHAPEArcExtremePoints(const TracePt* a, const TracePt* b, const TracePt* c, Point3 points[4], int* count)
{
    *count = 0;
    int status = checkElement(a, b, c);
    if (status != KRT_OK) return status;
    bool circle = isMid(c);
    Arc arc{};
    Csys frame{};
    status = ARCFrom3Points3D(&a->pos, &b->pos, &c->pos, &arc, &frame);
    if (status == KRT_ERR_COLLINEAR) return KRT_OK;
    if (status != KRT_OK) return status;
    const double halfPi = 1.5707963267948966;
    for (int q = 0; q < 4; ++q) {
        double angle = q * halfPi;
        Point3 local{arc.centre.x + arc.radius * std::cos(angle), arc.centre.y + arc.radius * std::sin(angle),
                     arc.centre.z};
        if (!circle && !onArc(arc, local)) continue;
        pttoabs(&frame, &local, &points[*count]);
        ++*count;
    }
    return KRT_OK;
}
