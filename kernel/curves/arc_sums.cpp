// Arc element terms of the area, orientation and centroid sums.

#include "kernel/curves/arc_sums.h"

#include "kernel/curves/arc_stroke.h"
#include "kernel/curves/trace.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

namespace {

// Strokes the element and hands every consecutive pair of its points to `term`.
// A failed stroke stands for the chord p0 -> p2 so that a closed trace's sums
// stay defined; an empty stroke is the one failure reported.
template <typename Term>
int forEachChord(int kind, const Point3* p0, const Point3* p1, const Point3* p2, Term term)
{
    if (!p0 || !p1 || !p2) return KRT_ERR_EMPTY;
    double tol = 0.0;
    TOLGet(TOL_ARC, &tol);
    ElemArray* pts = nullptr;
    ARCGetScratchPoints(&pts);
    if (!pts) return KRT_ERR_NOMEM;
    int status = kind == TELE_ARC ? ARCTessellate(tol, p0, p1, p2, pts) : ARCTessellateCircle(tol, p0, p1, p2, pts);
    if (status != KRT_OK) {
        term(*p0, *p2);
        return KRT_OK;
    }
    if (pts->count == 0) return KRT_ERR_FAIL;
    const Point3* q = static_cast<const Point3*>(pts->data);
    for (int i = 1; i < pts->count; ++i) term(q[i - 1], q[i]);
    return KRT_OK;
}

} // namespace

int SHAPEArcAreaSum(int kind, const Point3* p0, const Point3* p1, const Point3* p2, double* sum)
{
    if (!sum) return KRT_ERR_EMPTY;
    return forEachChord(kind, p0, p1, p2,
                        [sum](const Point3& a, const Point3& b) { *sum += (b.x + a.x) * (b.y - a.y) * 0.5; });
}

int SHAPEArcCrossSum(int kind, const Point3* p0, const Point3* p1, const Point3* p2, double* sum)
{
    if (!sum) return KRT_ERR_EMPTY;
    return forEachChord(kind, p0, p1, p2, [sum](const Point3& a, const Point3& b) { *sum += a.x * b.y - a.y * b.x; });
}

int SHAPEArcCentroidSum(int kind, const Point3* p0, const Point3* p1, const Point3* p2, const Point3* ref, double* area,
                        Point3* moments)
{
    if (!ref || !area || !moments) return KRT_ERR_EMPTY;
    const Point3 r = *ref;
    return forEachChord(kind, p0, p1, p2, [&](const Point3& a, const Point3& b) {
        const double w = (a.x - r.x) * (b.y - r.y) - (a.y - r.y) * (b.x - r.x);
        *area += w;
        moments->x += w * (r.x + a.x + b.x);
        moments->y += w * (r.y + a.y + b.y);
    });
}
