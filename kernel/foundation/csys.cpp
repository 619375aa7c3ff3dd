#include "kernel/foundation/csys.h"

#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/vector.h"

void ptfromabs(const Csys* csys, const Point3* p, Point3* local)
{
    *local = pm::apply(csys->axes, pm::sub(*p, csys->origin));
}

void pttoabs(const Csys* csys, const Point3* l, Point3* world)
{
    const Matrix3& a = csys->axes;
    Point3 w = csys->origin;
    w = pm::addScaled(w, pm::row(a, 0), l->x);
    w = pm::addScaled(w, pm::row(a, 1), l->y);
    w = pm::addScaled(w, pm::row(a, 2), l->z);
    *world = w;
}

namespace {

int failBisector(int status, Point3* out)
{
    *out = {0.0, 0.0, 0.0};
    return status;
}

} // namespace

int VECBisector(const Point3* a, const Point3* b, Point3* out)
{
    Point3 ua = *a, ub = *b;
    int status = VECNormalize(&ua);
    if (status == KRT_OK) status = VECNormalize(&ub);
    if (status != KRT_OK) return failBisector(status, out);
    // In the frame whose x is a and whose z is a x b, b lies in the upper
    // half of the XY plane, so the bisector is x turned by half the angle.
    const Point3 n = pm::cross(ua, ub);
    Csys frame{{0.0, 0.0, 0.0}, {}};
    if (FRAMEFromXZ(&ua, &n, &frame.axes) != KRT_OK) return failBisector(KRT_ERR_DEGENERATE, out);
    Point3 la, lb;
    ptfromabs(&frame, &ua, &la);
    ptfromabs(&frame, &ub, &lb);
    const Point3 up{0.0, 0.0, 1.0};
    double t = 0.0;
    status = VECAngleBetween(&la, &lb, &up, &t);
    if (status != KRT_OK) return failBisector(status, out);
    XFMRotateVector(&la, &up, t / 2.0, &la);
    pttoabs(&frame, &la, out);
    return KRT_OK;
}
