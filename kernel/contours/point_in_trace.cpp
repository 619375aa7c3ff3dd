// Even-odd point-in-trace test with retried ray directions.

#include "kernel/contours/point_in_trace.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "kernel/curves/arc.h"
#include "kernel/curves/arc_stroke.h"
#include "kernel/curves/circle_closest.h"
#include "kernel/curves/line_arc_intersect.h"
#include "kernel/foundation/point_math.h"
#include "kernel/curves/seg_intersect.h"
#include "kernel/curves/segment.h"
#include "kernel/curves/trace_box.h"
#include "kernel/curves/trace_convert.h"
#include "kernel/curves/trace_element.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/foundation/vector.h"

namespace {

constexpr double kZero = 1e-14;
constexpr double kRangeHigh = 1.00000000000001;
constexpr double kShortElement = 1e-6;
constexpr double kRayTurn = 0.19198621771937627; // 11 degrees

bool inRange(double v) { return v > -kZero && v < kRangeHigh; }
bool atElementEnd(double t) { return std::fabs(t) <= kZero || std::fabs(t - 1.0) <= kZero; }
bool atRayStart(const Point3& x, const Point3& start, double s)
{
    return (std::fabs(x.x - start.x) <= kZero && std::fabs(x.y - start.y) <= kZero) || std::fabs(s) <= kZero;
}

Point3 flat(const TracePt* p) { return {p->pos.x, p->pos.y, 0.0}; }

void crossLine(const Point3* rs, const Point3* re, const TraceEle* ele, int* count, int* degenerate, int* result)
{
    const Point3 a = flat(ele->pts[0]), b = flat(ele->pts[1]);
    Point3 x{}, x2{};
    double s = 0, t = 0, s2 = 0, t2 = 0;
    int kind = ISECT_NONE;
    ISECTSegmentSegment(rs, re, &a, &b, &x, &s, &t, &x2, &s2, &t2, &kind);
    // Along or parallel to the line: no crossing point of its own, so the count cannot be trusted.
    if (kind == ISECT_PARALLEL || kind == ISECT_OVERLAP || kind == ISECT_TOO_SHORT) {
        *degenerate = 1;
        return;
    }
    if (kind != ISECT_CROSS) return;
    if (atRayStart(x, *rs, s)) {
        *result = -1;
        return;
    }
    if (atElementEnd(t)) *degenerate = 1;
    if (s > 0.0 && s < 1.0 && t > 0.0 && t < 1.0) ++*count;
}

// One crossing of the ray's line with an arc or circle: its point, ray parameter and element parameter.
struct ArcHit {
    Point3 x;
    double s, t;
};

// The crossings of the ray with the element's own span (a circle's whole turn); false when none or no circle.
bool arcHits(const Point3* rs, const Point3* re, const TraceEle* ele, ArcHit hits[2], int* n, int* degenerate)
{
    const Point3 q0 = flat(ele->pts[0]), q1 = flat(ele->pts[1]), q2 = flat(ele->pts[2]);
    int found = 0;
    if (ISECTLineCircle(rs, re, &q0, &q1, &q2, &hits[0].x, &hits[0].s, &hits[0].t, &hits[1].x, &hits[1].s, &hits[1].t,
                        &found) != KRT_OK ||
        found == 0)
        return false;
    Arc arc{};
    if (ARCFrom3Points2D(&q0, &q1, &q2, &arc) != KRT_OK) return false;
    Point3 foot{};
    double u = 0, d = 0;
    SEGProjectToLine2D(&arc.centre, rs, re, &foot, &u, &d);
    if (found == 1 && std::fabs(d - arc.radius) < kZero) {
        *degenerate = 1; // the ray only touches the circle
        return false;
    }
    *n = 0;
    for (int i = 0; i < found; ++i) {
        ArcHit h = hits[i];
        if (ele->kind == TELE_ARC) {
            Point3 onArc{};
            if (ARCProjectPoint(&h.x, &arc, arc.radius, arc.startAngle, arc.endAngle, arc.clockwise, &onArc, &h.t,
                                nullptr) != KRT_OK)
                continue;
        }
        // Only the element's own span counts: the rest of its circle is no part of the trace.
        if (inRange(h.t)) hits[(*n)++] = h;
    }
    return *n > 0;
}

void crossArc(const Point3* rs, const Point3* re, const TraceEle* ele, int* count, int* degenerate, int* result)
{
    ArcHit hits[2]{};
    int n = 0;
    if (!arcHits(rs, re, ele, hits, &n, degenerate)) return;
    for (int i = 0; i < n; ++i)
        if (atRayStart(hits[i].x, *rs, hits[i].s)) {
            *result = -1;
            return;
        }
    for (int i = 0; i < n; ++i) {
        if (!inRange(hits[i].s)) continue;
        // Through the joint with the next element: both would count it, so the direction is retried.
        if (atElementEnd(hits[i].t)) {
            *degenerate = 1;
            continue;
        }
        ++*count;
    }
}

// Whether a line element lies wholly on one side of the ray's line, clear of it by far more than the rounding of
// any crossing, and is surely not parallel to the ray: such a line can neither cross the ray nor hold its start,
// so it leaves the count as it is. On a trace of thousands of lines most are such, and the test costs a few
// products instead of a full crossing test. `span` bounds every distance on the trace (the ray's length).
bool lineClearOfRay(const Point3* start, const Point3& dir, double span, const TraceEle& ele)
{
    const Point3& a = ele.pts[0]->pos;
    const Point3& b = ele.pts[1]->pos;
    const double sideA = dir.x * (a.y - start->y) - dir.y * (a.x - start->x);
    const double sideB = dir.x * (b.y - start->y) - dir.y * (b.x - start->x);
    const double dirSize = std::fabs(dir.x) + std::fabs(dir.y);
    const double margin = 1e-9 * dirSize * (span + 1.0);
    if (!((sideA > margin && sideB > margin) || (sideA < -margin && sideB < -margin))) return false;
    // Nearly parallel lines go to the full test, which calls them degenerate whatever their place.
    const double ex = b.x - a.x, ey = b.y - a.y;
    return std::fabs(dir.x * ey - dir.y * ex) > 1e-12 * dirSize * (std::fabs(ex) + std::fabs(ey));
}

// One element's part of a ray cast (dir = end - start, span its size); true when the cast ends at it: the start lies
// on it, or the ray meets it unreliably.
bool castElement(const Point3* start, const Point3* end, const Point3& dir, double span, const TraceEle& ele,
                 int* count, int* degenerate, int* result)
{
    if (ele.kind == TELE_LINE && lineClearOfRay(start, dir, span, ele)) return false;
    double length = 0.0;
    TRACEElementLength(&ele, &length);
    if (length < kShortElement) return false;
    TRCQRayCrossElement(start, end, &ele, count, degenerate, result);
    return *result == -1 || *degenerate;
}

// One ray cast: the crossing count, whether it was degenerate, and -1 in *result when the point lies on the trace.
void castRay(const Point3* start, const Point3* end, Trace* trace, int* count, int* degenerate, int* result)
{
    *count = 0;
    *degenerate = 0;
    const Point3 dir{end->x - start->x, end->y - start->y, 0.0};
    const double span = std::fabs(dir.x) + std::fabs(dir.y);
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(trace, &cursor, &ele))
        if (castElement(start, end, dir, span, ele, count, degenerate, result)) return;
}

// Tests one point of b against a; -1 and 1 both count as inside.
int testPoint(const Point3* p, Trace* a, int* inside)
{
    int result = 0;
    const int status = TRCQPointInTrace(p, a, &result);
    *inside = result != 0;
    return status;
}

// Walks b's elements; *flag as TRCQAllPointsInside hands it out.
int allPointsInside(double chordTol, Trace* a, Trace* b, int* flag)
{
    ElemArray* scratch = nullptr;
    ARCGetScratchPoints(&scratch);
    if (!scratch) return KRT_ERR_NOMEM;
    RNode* cursor = nullptr;
    TraceEle ele{};
    int inside = 0, status = KRT_OK;
    while (TRACENextElement(b, &cursor, &ele)) {
        if (ele.kind == TELE_ARC || ele.kind == TELE_CIRCLE) {
            const Point3 *p0 = &ele.pts[0]->pos, *p1 = &ele.pts[1]->pos, *p2 = &ele.pts[2]->pos;
            status = ele.kind == TELE_ARC ? ARCTessellate(chordTol, p0, p1, p2, scratch)
                                          : ARCTessellateCircle(chordTol, p0, p1, p2, scratch);
            if (status != KRT_OK) return status;
            const Point3* pts = static_cast<const Point3*>(scratch->data);
            for (int i = 0; i < scratch->count; ++i) {
                testPoint(&pts[i], a, &inside);
                if (!inside) return KRT_OK;
            }
            continue;
        }
        if ((status = testPoint(&ele.pts[0]->pos, a, &inside)) != KRT_OK) return status;
        if (!inside) return KRT_OK;
        if (ele.kind == TELE_POINT) {
            *flag = 1;
            return KRT_OK;
        }
    }
    if (!b->head) return KRT_OK;
    if ((status = testPoint(&TRACEPointOf(b->head->prev)->pos, a, &inside)) != KRT_OK) return status;
    *flag = inside;
    return KRT_OK;
}

} // namespace

void TRCQRayBegin(const Box* box, TraceRay* ray)
{
    const Point3 zAxis{0.0, 0.0, 1.0};
    XFMAxisRotation(std::cos(kRayTurn), std::sin(kRayTurn), &zAxis, &ray->turn);
    ray->dir = pm::apply(ray->turn, Point3{1.0, 0.0, 0.0});
    const Point3 lo = box->minCorner(), hi = box->maxCorner();
    const Point3 centre = ptMid(lo, hi);
    ray->length = 4.0 * std::max(ptDistXY(centre, lo), ptDistXY(centre, hi));
}

void TRCQRayTurn(TraceRay* ray) { ray->dir = pm::apply(ray->turn, ray->dir); }

Point3 TRCQRayEnd(const Point3* start, const TraceRay* ray)
{
    return {start->x + ray->length * ray->dir.x, start->y + ray->length * ray->dir.y, 0.0};
}

int TRCQPointOutsideBox(const Point3* point, const Box* box, double tol, int* result)
{
    if (point->x < box->v[0] - tol || point->x > box->v[3] + tol || point->y < box->v[1] - tol ||
        point->y > box->v[4] + tol)
        *result = -1;
    return KRT_OK;
}

int TRCQRayCrossElement(const Point3* rayStart, const Point3* rayEnd, const TraceEle* ele, int* count, int* degenerate,
                        int* result)
{
    *degenerate = 0;
    if (ele->kind == TELE_ARC || ele->kind == TELE_CIRCLE)
        crossArc(rayStart, rayEnd, ele, count, degenerate, result);
    else if (ele->kind == TELE_LINE)
        crossLine(rayStart, rayEnd, ele, count, degenerate, result);
    return KRT_OK;
}

int TRCQPointInTrace(const Point3* point, Trace* trace, int* result)
{
    if (!result) return KRT_ERR_ARG;
    *result = 0;
    if (!trace) return KRT_ERR_EMPTY;
    if (!point) return KRT_ERR_ARG;
    if (!trace->head) return KRT_OK;
    Box box{};
    TRACEGetBox(trace, &box);
    return TRCQPointInTraceBoxed(point, trace, &box, result);
}

namespace {

// The first ray's side coordinate of a point: its distance from the line through the origin along the unit ray
// direction d, signed.
double sideOf(const Point3& d, const Point3& p) { return d.x * p.y - d.y * p.x; }

} // namespace

// The elements of a trace in order, and for the first ray direction the line elements by the band of side
// coordinates each spans, widened by far more than the rounding of any side test: a line whose band misses the side
// coordinate of a ray's start lies wholly to one side of the ray, and the cast passes over it without a test.
struct TraceRayIndex {
    std::vector<TraceEle> elements;
    std::vector<int> always;  // elements tested from every start: not lines, nearly along the ray, or very long
    std::vector<int> starts;  // per band: where its lines begin in members (one more entry than bands)
    std::vector<int> members; // the lines of each band, in trace order
    Point3 dir{};             // the first ray direction (unit)
    double low = 0.0, width = 1.0;
    int bands = 0;
};

int TRCQRayIndexBuild(Trace* trace, const Box* box, TraceRayIndex** index)
{
    if (!index) return KRT_ERR_ARG;
    *index = nullptr;
    if (!trace || !box) return KRT_ERR_ARG;
    TraceRay ray{};
    TRCQRayBegin(box, &ray);
    const Point3 d = ray.dir;
    const double L = ray.length;
    // C bounds every coordinate met: the box's (which hold every start tested) and the banded lines' ends.
    double C = 0.0;
    for (int k : {0, 1, 3, 4}) C = std::max(C, std::fabs(box->v[k]));
    if (!std::isfinite(C) || !std::isfinite(L) || !(L > 0.0)) return KRT_ERR_ARG;
    const auto finite = [](const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    auto* made = new (std::nothrow) TraceRayIndex;
    if (!made) return KRT_ERR_NOMEM;
    made->dir = d;
    try {
        RNode* cursor = nullptr;
        TraceEle ele{};
        while (TRACENextElement(trace, &cursor, &ele)) {
            made->elements.push_back(ele);
            if (ele.kind == TELE_LINE && finite(ele.pts[0]->pos) && finite(ele.pts[1]->pos))
                for (int e = 0; e < 2; ++e)
                    C = std::max({C, std::fabs(ele.pts[e]->pos.x), std::fabs(ele.pts[e]->pos.y)});
        }
        // A cast from start s tests a line clear when both its ends lie more than 1e-9 |dir| (|dir| + 1) to one side
        // of the ray, |dir| about 1.2 L; the ray's direction, its end point rounded, and the side products' rounding
        // each move a side by a few units in 2^-52 of the coordinates' and the ray's size.
        const double eps = 0x1p-52;
        const double slack = 1.5e-9 * (1.2 * L + 1.0) + 64.0 * eps * (C * (C + L) / L + C);
        const double parallel = 2e-12 * (std::fabs(d.x) + std::fabs(d.y)) + 64.0 * eps * (C + L) / L + 1e-15;
        struct Band {
            int element;
            double lo, hi;
        };
        std::vector<Band> lines;
        double lowest = INFINITY, highest = -INFINITY;
        for (int k = 0; k < static_cast<int>(made->elements.size()); ++k) {
            const TraceEle& e = made->elements[static_cast<size_t>(k)];
            bool tested = e.kind != TELE_LINE || !finite(e.pts[0]->pos) || !finite(e.pts[1]->pos);
            if (!tested) {
                const Point3& a = e.pts[0]->pos;
                const Point3& b = e.pts[1]->pos;
                const double ex = b.x - a.x, ey = b.y - a.y;
                tested = !(std::fabs(d.x * ey - d.y * ex) > parallel * (std::fabs(ex) + std::fabs(ey)));
                if (!tested) {
                    const double ua = sideOf(d, a), ub = sideOf(d, b);
                    lines.push_back({k, std::min(ua, ub) - slack, std::max(ua, ub) + slack});
                    lowest = std::min(lowest, lines.back().lo);
                    highest = std::max(highest, lines.back().hi);
                }
            }
            if (tested) made->always.push_back(k);
        }
        if (!lines.empty()) {
            made->bands = std::max<int>(1, static_cast<int>(lines.size() / 2));
            made->low = lowest;
            made->width = (highest - lowest) / made->bands;
            if (!(made->width > 0.0)) made->bands = 1, made->width = 1.0;
        }
        const auto bandOf = [made](double u) {
            const double b = std::floor((u - made->low) / made->width);
            return b <= 0.0 ? 0 : (b >= made->bands - 1 ? made->bands - 1 : static_cast<int>(b));
        };
        constexpr int kMostBands = 64; // a line over more bands than this is tested from every start
        std::vector<int> counts(static_cast<size_t>(made->bands) + 1, 0);
        std::vector<Band> banded;
        for (const Band& line : lines) {
            const int b0 = bandOf(line.lo), b1 = bandOf(line.hi);
            if (b1 - b0 >= kMostBands) {
                made->always.push_back(line.element);
                continue;
            }
            banded.push_back(line);
            for (int b = b0; b <= b1; ++b) ++counts[static_cast<size_t>(b) + 1];
        }
        std::sort(made->always.begin(), made->always.end());
        made->starts.assign(counts.size(), 0);
        for (size_t b = 1; b < counts.size(); ++b) made->starts[b] = made->starts[b - 1] + counts[b];
        made->members.resize(static_cast<size_t>(made->starts.back()));
        std::vector<int> fill(made->starts.begin(), made->starts.end() - 1);
        for (const Band& line : banded)
            for (int b = bandOf(line.lo); b <= bandOf(line.hi); ++b)
                made->members[static_cast<size_t>(fill[static_cast<size_t>(b)]++)] = line.element;
    } catch (const std::bad_alloc&) {
        delete made;
        return KRT_ERR_NOMEM;
    }
    *index = made;
    return KRT_OK;
}

void TRCQRayIndexFree(TraceRayIndex** index)
{
    if (!index) return;
    delete *index;
    *index = nullptr;
}

namespace {

// castRay along the first ray direction over the elements the index cannot put wholly to one side, in trace order.
void castIndexed(const Point3* start, const Point3* end, Trace* trace, const TraceRayIndex& index, int* count,
                 int* degenerate, int* result)
{
    const double u = sideOf(index.dir, *start);
    if (!std::isfinite(u)) return castRay(start, end, trace, count, degenerate, result);
    *count = 0;
    *degenerate = 0;
    const Point3 dir{end->x - start->x, end->y - start->y, 0.0};
    const double span = std::fabs(dir.x) + std::fabs(dir.y);
    const int* lines = nullptr;
    int nlines = 0;
    if (index.bands > 0) {
        // Every line whose band holds u is in u's band (the band of a value only grows with it); the others of the
        // band are tested as the walk tests them.
        const double b = std::floor((u - index.low) / index.width);
        const int band = b <= 0.0 ? 0 : (b >= index.bands - 1 ? index.bands - 1 : static_cast<int>(b));
        lines = index.members.data() + index.starts[static_cast<size_t>(band)];
        nlines = index.starts[static_cast<size_t>(band) + 1] - index.starts[static_cast<size_t>(band)];
    }
    const int* always = index.always.data();
    const int nalways = static_cast<int>(index.always.size());
    for (int a = 0, l = 0; a < nalways || l < nlines;) {
        const int k = l >= nlines || (a < nalways && always[a] < lines[l]) ? always[a++] : lines[l++];
        if (castElement(start, end, dir, span, index.elements[static_cast<size_t>(k)], count, degenerate, result))
            return;
    }
}

} // namespace

int TRCQPointInTraceIndexed(const Point3* point, Trace* trace, const Box* box, const TraceRayIndex* index, int* result)
{
    if (!result) return KRT_ERR_ARG;
    *result = 0;
    if (!trace) return KRT_ERR_EMPTY;
    if (!point || !box) return KRT_ERR_ARG;
    if (!trace->head) return KRT_OK;
    int outside = 0;
    TRCQPointOutsideBox(point, box, kZero, &outside);
    if (outside == -1) return KRT_OK;

    TraceRay ray{};
    TRCQRayBegin(box, &ray);
    const Point3 start{point->x, point->y, 0.0};
    int count = 0, degenerate = 0, onTrace = 0;
    for (int attempt = 0; attempt < TRCQ_RAY_TRIES; ++attempt) {
        if (attempt > 0) TRCQRayTurn(&ray);
        const Point3 end = TRCQRayEnd(&start, &ray);
        if (attempt == 0 && index)
            castIndexed(&start, &end, trace, *index, &count, &degenerate, &onTrace);
        else
            castRay(&start, &end, trace, &count, &degenerate, &onTrace);
        if (onTrace == -1) {
            *result = -1;
            return KRT_OK;
        }
        if (!degenerate) break;
    }
    *result = count % 2;
    return KRT_OK;
}

int TRCQPointInTraceBoxed(const Point3* point, Trace* trace, const Box* box, int* result)
{
    return TRCQPointInTraceIndexed(point, trace, box, nullptr, result);
}

int TRCQAllPointsInside(const Csys* frame, Trace* a, Trace* b, int* flag)
{
    if (flag) *flag = 0;
    if (!a || !b) return KRT_ERR_EMPTY;
    if (!frame || !flag) return KRT_ERR_ARG;
    double chordTol = 0.0;
    int status = TOLGet(TOL_ARC, &chordTol);
    if (status != KRT_OK) return status;
    TRACETransformCsys(0, frame, a);
    if (b != a) TRACETransformCsys(0, frame, b);
    status = allPointsInside(chordTol, a, b, flag);
    TRACETransformCsys(1, frame, a);
    if (b != a) TRACETransformCsys(1, frame, b);
    return status;
}
