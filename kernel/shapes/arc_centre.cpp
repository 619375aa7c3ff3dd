// Centre and radius of an arc element's circle.

#include "kernel/shapes/arc_centre.h"

#include "kernel/curves/arc.h"
#include "kernel/foundation/csys.h"
#include "kernel/foundation/status.h"

int SHAPEArcCenter(const TracePt* p0, const TracePt* p1, const TracePt* p2, Point3* centre)
{
    if (!p0 || !p1 || !p2 || !centre) return KRT_ERR_EMPTY;
    Arc arc{};
    Csys frame{};
    // Collinear points have no centre: the status says so, so that no caller
    // mistakes the untouched output for a result.
    int status = ARCFrom3Points3D(&p0->pos, &p1->pos, &p2->pos, &arc, &frame);
    if (status != KRT_OK) return status;
    pttoabs(&frame, &arc.centre, centre);
    return KRT_OK;
}

int SHAPEArcCenterRadius(const TracePt* p0, const TracePt* p1, const TracePt* p2, Point3* centre, double* radius)
{
    if (!p0 || !p1 || !p2 || !centre || !radius) return KRT_ERR_EMPTY;
    if (!(p1->flags & TRACEPT_ARC_MID)) return KRT_ERR_FAIL;
    // Arc or circle, the circle through the three points is the same one.
    Arc arc{};
    Csys frame{};
    int status = ARCCircleFrom3Points3D(&p0->pos, &p1->pos, &p2->pos, &arc, &frame);
    if (status != KRT_OK) return status;
    pttoabs(&frame, &arc.centre, centre);
    *radius = arc.radius;
    return KRT_OK;
}
