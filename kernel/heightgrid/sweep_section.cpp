// Cross-sections of the sweep builder and their placement along a rail.

#include <cmath>
#include <initializer_list>

#include "kernel/curves/trace_convert.h"
#include "kernel/curves/trace_element.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/curves/trace_translate.h"
#include "kernel/heightgrid/sweep.h"
#include "kernel/shapes/arc_traces.h"

namespace {

int AppendPoint(Trace* trace, const Point3& pos)
{
    TracePt pt{};
    pt.pos = pos;
    return LSTAppend(trace, &pt);
}

int LinearSection(int mode, const Point3& a, const Point3& b, const Point3& s, Trace* trace)
{
    if (mode == SWEEP_MODE_BOUNDARY) {
        for (const Point3& p : {a, b, s})
            if (int status = AppendPoint(trace, p); status != KRT_OK) return status;
        return KRT_OK;
    }
    for (const Point3& p : {b, s})
        if (int status = AppendPoint(trace, p); status != KRT_OK) return status;
    XFMTranslateTrace(trace, &a);
    return KRT_OK;
}

// Moves every point of the arc trace `from` onto the end of `to` and destroys it.
int AppendTrace(Trace** from, Trace** to) { return LSTMergeInto(from, to); }

int ConcaveSection(const Point3& a, const Point3& b, Trace** trace)
{
    // The hollow quarters dip toward the rail: their middle points sit at a
    // fraction of the apex height, so the section never rises above it.
    const double c = 1.0 - std::cos(M_PI / 4.0);
    const Point3 apex{0.0, 0.0, b.z};
    const Point3 mid1{c * a.x, b.y, c * b.z};
    const Point3 mid2{-c * a.x, b.y, c * b.z};
    const Point3 end{-a.x, a.y, a.z};
    Trace* first = nullptr;
    Trace* second = nullptr;
    int status = SHAPEMakeArcTrace(&a, &mid1, &apex, &first);
    if (status == KRT_OK) status = SHAPEMakeArcTrace(&apex, &mid2, &end, &second);
    if (status == KRT_OK) status = AppendTrace(&second, &first);
    LSTDestroy(&second);
    if (status != KRT_OK) {
        LSTDestroy(&first);
        return status;
    }
    LSTDestroy(trace);
    *trace = first;
    return KRT_OK;
}

int EllipticalSection(const Point3& a, const Point3& b, Trace* trace)
{
    for (int i = 0; i <= 50; ++i) {
        const double t = i * M_PI / 50.0;
        if (int status = AppendPoint(trace, {std::cos(t) * a.x, 0.0, std::sin(t) * b.z}); status != KRT_OK)
            return status;
    }
    return KRT_OK;
}

int SectionPoints(int mode, const Point3& a, const Point3& b, int type, Trace** trace)
{
    const Point3 s{-a.x, 0.0, 0.0};
    switch (type) {
    case SECTION_LINEAR: return LinearSection(mode, a, b, s, *trace);
    case SECTION_CONVEX_ARC: {
        Trace* arc = nullptr;
        const int status = SHAPEMakeArcTrace(&s, &b, &a, &arc);
        if (status != KRT_OK) return status;
        LSTDestroy(trace);
        *trace = arc;
        return KRT_OK;
    }
    case SECTION_CONCAVE_ARC: return ConcaveSection(a, b, trace);
    case SECTION_ELLIPTICAL_ARC: return EllipticalSection(a, b, *trace);
    default: return KRT_ERR_ARG;
    }
}

} // namespace

int RELIEFBuildSweepSection(int mode, const double* A, const double* B, int type, int /*fill*/, int /*closed*/,
                            Trace** out)
{
    // An unknown type would give an empty section, which the revolution
    // cannot walk: it is refused rather than swept as nothing.
    if (!A || !B || !out || type < SECTION_LINEAR || type > SECTION_ELLIPTICAL_ARC) return KRT_ERR_ARG;
    double tol = 0.0;
    if (int status = TOLGet(TOL_ARC, &tol); status != KRT_OK) return status;
    const Point3 a{A[0], A[1], A[2]};
    const Point3 b{B[0], B[1], B[2]};
    Trace* trace = nullptr;
    int status = LSTCreate(sizeof(TracePt), &trace);
    if (status != KRT_OK) return status;
    status = SectionPoints(mode, a, b, type, &trace);
    if (status == KRT_OK && TRACEHasArcs(trace)) {
        Trace* stroked = nullptr;
        status = TRACEStroke(tol, trace, &stroked);
        LSTDestroy(&trace);
        trace = stroked;
        if (status != KRT_OK) LSTDestroy(&trace);
    }
    if (status != KRT_OK) {
        LSTDestroy(&trace);
        return status;
    }
    *out = trace;
    return KRT_OK;
}

void RELIEFPlaceSection(const SweepPlaced* section, const Point3* origin, const Point3* y, const Point3* z,
                        SweepPlaced* placed)
{
    // x = y x z: the section's +x side lies left of the direction y points away from.
    const Point3 x{y->y * z->z - y->z * z->y, y->z * z->x - y->x * z->z, y->x * z->y - y->y * z->x};
    for (int k = 0; k < section->count; ++k) {
        const Point3& q = section->pts[k];
        placed->pts[k] = {origin->x + q.x * x.x + q.y * y->x + q.z * z->x,
                          origin->y + q.x * x.y + q.y * y->y + q.z * z->y,
                          origin->z + q.x * x.z + q.y * y->z + q.z * z->z};
    }
    placed->count = section->count;
}
