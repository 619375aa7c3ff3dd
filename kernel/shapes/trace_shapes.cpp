// Trace-list shapes: points, lines, quadrilaterals, rectangles, polylines.

#include "kernel/shapes/trace_shapes.h"

#include <cmath>
#include <vector>

#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/trace_build.h"

namespace {

// Hands the list out and clears the caller's int on success.
int buildList(const ShapePoint* points, int count, TraceNode** out, int* flag)
{
    // The check on out sits here for all the shapes, so each caller tests only its own input
    // before building its points.
    if (!out) return KRT_ERR_ARG;
    const int status = SHAPEBuildTraceList(points, count, out);
    // The flag is written on success only and may be null, as it is for the rounded rectangle,
    // which has no status parameter.
    if (status == KRT_OK && flag) *flag = 0;
    return status;
}

// Compares x and y and ignores z, so two points one above the other count as the same. The
// tolerance is absolute and tiny: it absorbs rounding near zero, not a modelling gap.
bool samePlanPoint(const Point3& a, const Point3& b)
{
    return std::fabs(a.x - b.x) <= 1e-14 && std::fabs(a.y - b.y) <= 1e-14;
}

// The middle of the corner arc from b to a2 about c: the point of the arc nearest the corner.
Point3 cornerMiddle(const Point3& b, const Point3& a2, const Point3& c, double r)
{
    // w runs from the centre to the middle of the chord; stretching it to length r lands on the
    // arc. With c = (0, 0), r = 1, b = (1, 0) and a2 = (0, 1), w is (0.5, 0.5) and the result
    // about (0.707, 0.707).
    const Point3 w = pm::sub(pm::scale(pm::add(b, a2), 0.5), c);
    return pm::addScaled(c, w, r / pm::length(w));
}

} // namespace

int SHAPEMakePointTraceList(const Point3* point, TraceNode** out, int* status)
{
    if (!point) return KRT_ERR_ARG;
    const ShapePoint pts[1] = {{*point, false}};
    return buildList(pts, 1, out, status);
}

int SHAPEMakeLineTraceList(const Point3* p1, const Point3* p2, TraceNode** out, int* status)
{
    if (!p1 || !p2) return KRT_ERR_ARG;
    const ShapePoint pts[2] = {{*p1, false}, {*p2, false}};
    return buildList(pts, 2, out, status);
}

int SHAPEMakeQuadTraceList(const Point3 corners[4], TraceNode** out, int* status)
{
    if (!corners) return KRT_ERR_ARG;
    // The first corner is repeated as the fifth point, which is what closes the outline.
    const ShapePoint pts[5] = {
        {corners[0], false}, {corners[1], false}, {corners[2], false}, {corners[3], false}, {corners[0], false}};
    return buildList(pts, 5, out, status);
}

int SHAPEMakeBoxRectTraceList(const Box* box, TraceNode** out)
{
    if (!box) return KRT_ERR_ARG;
    // The box keeps its minimum corner in v[0..2] and its maximum corner in v[3..5], so this is
    // the mean of the two heights.
    const double z = (box->v[2] + box->v[5]) / 2.0;
    const Point3 corners[4] = {
        {box->v[0], box->v[1], z}, {box->v[3], box->v[1], z}, {box->v[3], box->v[4], z}, {box->v[0], box->v[4], z}};
    int unused = 0;
    return SHAPEMakeQuadTraceList(corners, out, &unused);
}

int SHAPEMakeRoundedRectTraceList(const Point3 corners[4], double radius, TraceNode** out)
{
    if (!corners) return KRT_ERR_ARG;
    const Point3 &p0 = corners[0], &p1 = corners[1], &p2 = corners[2], &p3 = corners[3];
    // Only two sides are measured. The opposite sides reuse their directions u and v, so the
    // corners must form a true rectangle, given in order around it.
    const double l1 = pm::length(pm::sub(p1, p0));
    const double l2 = pm::length(pm::sub(p2, p1));
    // Two arcs share each side, so r may take at most half of the shorter one: sides 10 and 4 with
    // radius 3 give r = 2.
    const double r = std::fmin(radius, std::fmin(l1, l2) / 2.0);
    // A tiny, zero or negative radius gives plain corners. Passing this test also means both sides
    // are at least 2e-6 long, so the divisions by l1 and l2 below cannot divide by zero.
    if (r < 1e-6) {
        int unused = 0;
        return SHAPEMakeQuadTraceList(corners, out, &unused);
    }
    const Point3 u = pm::scale(pm::sub(p1, p0), 1.0 / l1);
    const Point3 v = pm::scale(pm::sub(p2, p1), 1.0 / l2);
    // Tangent points: each edge runs from its a to its b.
    const Point3 a[4] = {pm::addScaled(p0, u, r), pm::addScaled(p1, v, r), pm::addScaled(p2, u, -r),
                         pm::addScaled(p3, v, -r)};
    const Point3 b[4] = {pm::addScaled(p1, u, -r), pm::addScaled(p2, v, -r), pm::addScaled(p3, u, r),
                         pm::addScaled(p0, v, r)};
    // Centres of the corner arcs that follow edges 0..3 (at p1, p2, p3, p0).
    const Point3 c[4] = {pm::addScaled(b[0], v, r), pm::addScaled(b[1], u, -r), pm::addScaled(a[3], u, r),
                         pm::addScaled(a[0], v, r)};
    std::vector<ShapePoint> pts;
    for (int edge = 0; edge < 4; ++edge) {
        const int next = (edge + 1) % 4;
        pts.push_back({a[edge], false});
        // An edge exactly 2 r long has no straight part: its b is its a.
        if (!samePlanPoint(b[edge], a[edge])) pts.push_back({b[edge], false});
        // The true flag marks the point as an arc's middle; the points before and after it are the
        // arc's ends. An ordinary rectangle yields 4 x 3 + 1 = 13 points, and a square rounded to
        // a full circle yields 9.
        pts.push_back({cornerMiddle(b[edge], a[next], c[edge], r), true});
    }
    // The last corner arc, at p0, ends here, back on the first point.
    pts.push_back({a[0], false});
    return buildList(pts.data(), static_cast<int>(pts.size()), out, nullptr);
}

int SHAPEMakePolylineTraceList(int close, const double* height, ElemArray* points, TraceNode** out, int* status)
{
    if (!points || points->count < 1) return KRT_ERR_ARG;
    const Point3* p = static_cast<const Point3*>(points->data);
    std::vector<ShapePoint> pts;
    for (int i = 0; i < points->count; ++i) {
        ShapePoint sp = {p[i], false};
        // The height is set before the closing point is copied, so that point gets it too.
        if (height) sp.pos.z = *height;
        pts.push_back(sp);
    }
    // A single point equals itself, so closing a one-point array adds nothing.
    if (close && !samePlanPoint(pts.front().pos, pts.back().pos)) pts.push_back(pts.front());
    return buildList(pts.data(), static_cast<int>(pts.size()), out, status);
}
