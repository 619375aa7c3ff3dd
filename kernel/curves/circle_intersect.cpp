// Circle-circle and arc-arc crossings in XY.

#include "kernel/curves/circle_intersect.h"

#include <cmath>
#include <utility>

#include "kernel/curves/arc_eval.h"
#include "kernel/curves/line_arc_intersect.h"
#include "kernel/curves/turn_param.h"
#include "kernel/foundation/status.h"

namespace {

constexpr double kZero = 1e-14;

// One crossing: its point and its parameters on the first and the second curve.
struct Hit {
    Point3 p;
    double u;
    double w;
};

// The crossings found so far; n says how many entries carry results.
struct Hits {
    Hit at[2];
    int n;
};

// Hands the first `written` hits to the caller's result pairs.
void writeHits(const Hits& hits, int written, Point3* p1, double* u1, double* w1, Point3* p2, double* u2, double* w2)
{
    if (written >= 1) {
        *p1 = hits.at[0].p;
        *u1 = hits.at[0].u;
        *w1 = hits.at[0].w;
    }
    if (written >= 2) {
        *p2 = hits.at[1].p;
        *u2 = hits.at[1].u;
        *w2 = hits.at[1].w;
    }
}

void orderByFirstParam(Hits& hits)
{
    if (hits.n == 2 && hits.at[1].u < hits.at[0].u) std::swap(hits.at[0], hits.at[1]);
}

// Parameter of a polar angle on the span a..b, reversed for a clockwise record.
int spanParam(double a, double b, int cw, double angle, double* u)
{
    const int status = ARCAngleToParam(a, b, angle, u);
    if (status == KRT_OK && cw == 1) *u = 1.0 - *u;
    return status;
}

// The crossing points of two circles (z 0); n = 3 for one circle.
void circleCrossPoints(const Point3& c1, double r1, const Point3& c2, double r2, Hits& hits)
{
    hits.n = 0;
    const double dx = c2.x - c1.x, dy = c2.y - c1.y;
    const double D = std::sqrt(dx * dx + dy * dy);
    if (D <= kZero && std::fabs(r1 - r2) <= kZero) {
        hits.n = 3;
        return;
    }
    // With different radii about one centre the containment test below reports no crossing; no direction exists.
    if (D == 0.0 || D - r1 - r2 > kZero) return;
    const double ux = dx / D, uy = dy / D;
    auto along = [&](const Point3& from, double k) { return Point3{from.x + k * ux, from.y + k * uy, 0.0}; };
    if (std::fabs(D - (r1 + r2)) <= kZero) {
        hits = {{{along(c1, r1), 0.0, 0.0}}, 1};
        return;
    }
    if (r1 - (D + r2) > kZero || r2 - (D + r1) > kZero) return;
    if (std::fabs(r1 - (D + r2)) <= kZero) {
        hits = {{{along(c1, r1), 0.0, 0.0}}, 1};
        return;
    }
    if (std::fabs(r2 - (D + r1)) <= kZero) {
        hits = {{{along(c1, -r1), 0.0, 0.0}}, 1};
        return;
    }
    // Foot of the common chord and its half-length, by the formula that stays accurate for the layout.
    double x = 0.0, h2 = 0.0;
    Point3 foot{};
    if (D - r1 > kZero && D - r2 > kZero) {
        x = (r2 * r2 + D * D - r1 * r1) / (2.0 * D);
        h2 = r2 * r2 - x * x;
        foot = along(c1, D - x);
    } else if (r1 > r2) {
        x = (r1 * r1 - r2 * r2 - D * D) / (2.0 * D);
        h2 = r2 * r2 - x * x;
        foot = along(c1, D + x);
    } else {
        x = (r2 * r2 - r1 * r1 - D * D) / (2.0 * D);
        h2 = r1 * r1 - x * x;
        foot = along(c2, -(D + x));
    }
    if (h2 < 0.0) {
        hits = {{{foot, 0.0, 0.0}}, 1};
        return;
    }
    const double h = std::sqrt(h2);
    hits.at[0].p = {foot.x - h * uy, foot.y + h * ux, 0.0};
    hits.at[1].p = {foot.x + h * uy, foot.y - h * ux, 0.0};
    hits.n = 2;
}

int circleHits(const Arc* arc1, double r1, const Arc* arc2, double r2, Hits& hits)
{
    circleCrossPoints(arc1->centre, r1, arc2->centre, r2, hits);
    if (hits.n == 3) return KRT_OK;
    for (int i = 0; i < hits.n; ++i) {
        int status = ARCParamAtPoint(arc1, 0.0, ARC_TWO_PI, 0, &hits.at[i].p, &hits.at[i].u);
        if (status != KRT_OK || (status = ARCParamAtPoint(arc2, 0.0, ARC_TWO_PI, 0, &hits.at[i].p, &hits.at[i].w)))
            return status;
    }
    orderByFirstParam(hits);
    return KRT_OK;
}

// The two arc spans of ISECTArcArcSpans.
struct SpanPair {
    const Arc* arc1;
    double r1, s1, e1;
    int cw1;
    const Arc* arc2;
    double r2, s2, e2;
    int cw2;
};

// An end of one span (angle, own parameter `ownParam`) that lies in the other span, as a hit.
int sharedEnd(const Arc* other, double r, double s, double e, int cw, double angle, double ownParam, bool endOfFirst,
              Hits& hits)
{
    int in = 0;
    int status = ISECTAngleInSpan(s, e, angle, &in);
    if (status != KRT_OK || !in) return status;
    double param = 0.0;
    Point3 point{};
    if ((status = ARCAngleToParam(s, e, angle, &param)) != KRT_OK ||
        (status = ARCPointAtParam(other, r, s, e, 0, param, &point)) != KRT_OK)
        return status;
    if (cw == 1) param = 1.0 - param;
    Hit& hit = hits.at[hits.n++];
    hit.p = point;
    hit.u = endOfFirst ? ownParam : param;
    hit.w = endOfFirst ? param : ownParam;
    return KRT_OK;
}

// Both spans on one circle: the ends of each that lie in the other, at most two.
int sharedEnds(const SpanPair& sp, Hits& hits)
{
    hits.n = 0;
    const double startW = sp.cw2 == 1 ? 1.0 : 0.0, startU = sp.cw1 == 1 ? 1.0 : 0.0;
    int status = sharedEnd(sp.arc1, sp.r1, sp.s1, sp.e1, sp.cw1, sp.s2, startW, false, hits);
    if (status == KRT_OK) status = sharedEnd(sp.arc1, sp.r1, sp.s1, sp.e1, sp.cw1, sp.e2, 1.0 - startW, false, hits);
    if (status == KRT_OK && hits.n < 2)
        status = sharedEnd(sp.arc2, sp.r2, sp.s2, sp.e2, sp.cw2, sp.s1, startU, true, hits);
    if (status == KRT_OK && hits.n < 2)
        status = sharedEnd(sp.arc2, sp.r2, sp.s2, sp.e2, sp.cw2, sp.e1, 1.0 - startU, true, hits);
    return status;
}

// Turns a hit's full-circle parameters into span parameters; inSpans 0 when it lies outside either span.
int toSpanParams(const SpanPair& sp, Hit& hit, int* inSpans)
{
    const double g1 = hit.u * ARC_TWO_PI, g2 = hit.w * ARC_TWO_PI;
    int in1 = 0, in2 = 0;
    *inSpans = 0;
    int status = ISECTAngleInSpan(sp.s1, sp.e1, g1, &in1);
    if (status != KRT_OK || !in1 || (status = ISECTAngleInSpan(sp.s2, sp.e2, g2, &in2)) != KRT_OK || !in2)
        return status;
    if ((status = spanParam(sp.s1, sp.e1, sp.cw1, g1, &hit.u)) != KRT_OK ||
        (status = spanParam(sp.s2, sp.e2, sp.cw2, g2, &hit.w)) != KRT_OK)
        return status;
    *inSpans = 1;
    return KRT_OK;
}

// Keeps the circle crossings that lie in both spans, converted to span parameters.
int keepInSpans(const SpanPair& sp, Hits& hits)
{
    Hits kept{};
    kept.n = 0;
    for (int i = 0; i < hits.n; ++i) {
        int in = 0;
        const int status = toSpanParams(sp, hits.at[i], &in);
        if (status != KRT_OK) return status;
        if (in) kept.at[kept.n++] = hits.at[i];
    }
    hits = kept;
    return KRT_OK;
}

int spanHits(const SpanPair& sp, Hits& hits, int* count)
{
    int status = circleHits(sp.arc1, sp.r1, sp.arc2, sp.r2, hits);
    if (status != KRT_OK) return status;
    if (hits.n == 3) {
        *count = 3;
        status = sharedEnds(sp, hits);
    } else {
        status = keepInSpans(sp, hits);
        *count = hits.n;
    }
    if (status == KRT_OK) orderByFirstParam(hits);
    return status;
}

int buildArcs(const Point3* p0, const Point3* p1, const Point3* p2, const Point3* q0, const Point3* q1,
              const Point3* q2, Arc* arc1, Arc* arc2)
{
    const int status = ARCFrom3Points2D(p0, p1, p2, arc1);
    return status != KRT_OK ? status : ARCFrom3Points2D(q0, q1, q2, arc2);
}

} // namespace

int ISECTCircleCircleRadii(const Arc* arc1, double r1, const Arc* arc2, double r2, Point3* p1, double* c1, double* k1,
                           Point3* p2, double* c2, double* k2, int* count)
{
    *count = 0;
    Hits hits{};
    const int status = circleHits(arc1, r1, arc2, r2, hits);
    if (status != KRT_OK) return status;
    *count = hits.n;
    writeHits(hits, hits.n == 3 ? 0 : hits.n, p1, c1, k1, p2, c2, k2);
    return KRT_OK;
}

int ISECTArcArcSpans(const Arc* arc1, double r1, double s1, double e1, int cw1, const Arc* arc2, double r2, double s2,
                     double e2, int cw2, Point3* p1, double* u1, double* w1, Point3* p2, double* u2, double* w2,
                     int* count, int* endCount)
{
    *count = 0;
    if (endCount) *endCount = 0;
    const SpanPair sp{arc1, r1, s1, e1, cw1, arc2, r2, s2, e2, cw2};
    Hits hits{};
    int found = 0;
    const int status = spanHits(sp, hits, &found);
    if (status != KRT_OK) return status;
    *count = found;
    if (found == 3 && endCount) *endCount = hits.n;
    writeHits(hits, hits.n, p1, u1, w1, p2, u2, w2);
    return KRT_OK;
}

int ISECTArcArc(const Point3* p0, const Point3* p1, const Point3* p2, const Point3* q0, const Point3* q1,
                const Point3* q2, Point3* r1, double* u1, double* w1, Point3* r2, double* u2, double* w2, int* count,
                int* endCount)
{
    *count = 0;
    if (endCount) *endCount = 0;
    Arc arc1{}, arc2{};
    const int status = buildArcs(p0, p1, p2, q0, q1, q2, &arc1, &arc2);
    if (status != KRT_OK) return status;
    return ISECTArcArcSpans(&arc1, arc1.radius, arc1.startAngle, arc1.endAngle, arc1.clockwise, &arc2, arc2.radius,
                            arc2.startAngle, arc2.endAngle, arc2.clockwise, r1, u1, w1, r2, u2, w2, count, endCount);
}

int ISECTCircleCircle(const Point3* p0, const Point3* p1, const Point3* p2, const Point3* q0, const Point3* q1,
                      const Point3* q2, Point3* r1, double* u1, double* w1, Point3* r2, double* u2, double* w2,
                      int* count)
{
    *count = 0;
    Arc arc1{}, arc2{};
    int status = buildArcs(p0, p1, p2, q0, q1, q2, &arc1, &arc2);
    if (status != KRT_OK) return status;
    const SpanPair sp{&arc1, arc1.radius, 0.0, ARC_TWO_PI, arc1.clockwise,
                      &arc2, arc2.radius, 0.0, ARC_TWO_PI, arc2.clockwise};
    Hits hits{};
    int found = 0;
    if ((status = spanHits(sp, hits, &found)) != KRT_OK) return status;
    // Every written result, the second end of a shared stretch included, is measured from each circle's start.
    for (int i = 0; i < hits.n; ++i) {
        if ((status = ARCTurnParamFrom(&arc1, arc1.startAngle, &hits.at[i].p, &hits.at[i].u)) != KRT_OK ||
            (status = ARCTurnParamFrom(&arc2, arc2.startAngle, &hits.at[i].p, &hits.at[i].w)) != KRT_OK)
            return status;
    }
    *count = found;
    writeHits(hits, hits.n, r1, u1, w1, r2, u2, w2);
    return KRT_OK;
}
