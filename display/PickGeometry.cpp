/*
 * Tests whether points, arcs and circles lie inside a region as seen in a frame, and supplies the
 * vector and line arithmetic for such picking. Both region tests work the same way: they take a
 * private copy of the region into the frame, map the points by the same transform, and stop at the
 * first point found outside. The mapping functions change the caller's points in place, while the
 * region tests leave the caller's data alone. No state is kept between calls.
 */
#include "display/PickGeometry.h"

#include <cmath>
#include <algorithm>
#include <initializer_list>

#include "kernel/contours/point_in_trace.h"
#include "kernel/curves/arc_stroke.h"
#include "kernel/curves/trace_convert.h"
#include "kernel/curves/trace_copy.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/tolerance.h"

namespace {

// Lengths are tested as !(length > kTiny), which rejects a NaN length along with the short ones.
constexpr double kTiny = 1e-14;
constexpr int kNoRegion = -9;

Point3 Sub(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 Add(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point3 Scale(const Point3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const Point3& a) { return std::sqrt(Dot(a, a)); }
Point3 Cross(const Point3& a, const Point3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Point3 Axis(const Csys& frame, int row) { return {frame.axes.m[3 * row], frame.axes.m[3 * row + 1], frame.axes.m[3 * row + 2]}; }

// Direction 0 maps into the frame, any other value out of it. The dot products undo the rotation
// only while the axes are orthonormal. With origin (10,0,0), x axis (0,1,0) and y axis (-1,0,0),
// the point (10,5,0) becomes (5,0,0), and mapping that out gives (10,5,0) again.
Point3 MapPoint(int direction, const Csys& frame, const Point3& p, bool withOrigin)
{
    const Point3 x = Axis(frame, 0), y = Axis(frame, 1), z = Axis(frame, 2);
    if (direction == 0) {
        const Point3 d = withOrigin ? Sub(p, frame.origin) : p;
        return {Dot(d, x), Dot(d, y), Dot(d, z)};
    }
    const Point3 out = Add(Add(Scale(x, p.x), Scale(y, p.y)), Scale(z, p.z));
    return withOrigin ? Add(frame.origin, out) : out;
}

// A query that reports an error counts as outside.
bool Inside(const Point3& p, Trace* region)
{
    int result = 0;
    return TRCQPointInTrace(&p, region, &result) == 0 && result != 0;
}

// A copy of the region taken into the frame, so that the caller's region stays as it was to the last bit; null
// when it cannot be copied.
struct FrameRegion {
    Trace* trace = nullptr;
    FrameRegion(const Csys* frame, Trace* region)
    {
        if (TRCFIXCopyTrace(region, &trace) != 0) trace = nullptr;
        if (trace) TRACETransformCsys(0, frame, trace);
    }
    ~FrameRegion()
    {
        if (trace) LSTDestroy(&trace);
    }
    // Two owners of one trace would destroy it twice.
    FrameRegion(const FrameRegion&) = delete;
    FrameRegion& operator=(const FrameRegion&) = delete;
};

} // namespace

bool PICKNormalizeVector(Point3* vector)
{
    if (!vector) return false;
    const double length = Length(*vector);
    if (!(length > kTiny)) return false;
    *vector = Scale(*vector, 1.0 / length);
    return true;
}

// The sine of the angle at A comes from the cross product of unit vectors, its cosine then gives
// the distance along the line. With A (0,0,0), B (1,0,0) and P (3,4,0), the length is 5, the sine
// 0.8, the foot (3,0,0) and the offset (0,1,0).
bool PICKProjectPointToLine(const Point3* a, const Point3* b, const Point3* p, Point3* foot, Point3* direction,
                            Point3* offset)
{
    if (!a || !b || !p || !foot || !direction || !offset) return false;
    Point3 v = Sub(*p, *a);
    *offset = v;
    const double length = Length(v);
    if (!(length > kTiny)) return false;
    v = Scale(v, 1.0 / length);
    Point3 d = Sub(*b, *a);
    if (!PICKNormalizeVector(&d)) return false;
    *direction = d;
    // Rounding can lift the sine just above 1, where asin would give NaN.
    const double s = std::min(1.0, Length(Cross(v, d)));
    *foot = Add(*a, Scale(d, std::cos(std::asin(s)) * length));
    *offset = Sub(*p, *foot);
    // For a point on the line this returns false, with foot and direction already written.
    return PICKNormalizeVector(offset);
}

bool PICKProjectSegmentToLine(const Point3* a, const Point3* b, Point3* l0, Point3* l1, Point3* crossing)
{
    if (!a || !b || !l0 || !l1 || !crossing) return false;
    // Taken before either end moves, so both are pushed by the same step. Moving L0 far back puts
    // the feet ahead of it, as the projection requires. The caller's ends stay pushed even when
    // the result is false.
    const Point3 d = Sub(*l1, *l0);
    *l0 = Sub(*l0, Scale(d, 99999999.0));
    *l1 = Add(*l1, Scale(d, 99999999.0));
    Point3 fa, fb, direction, offset;
    PICKProjectPointToLine(l0, l1, a, &fa, &direction, &offset);
    PICKProjectPointToLine(l0, l1, b, &fb, &direction, &offset);
    // Similar triangles divide the segment in the ratio da to db. For a (0,3,0), b (4,-1,0) and
    // the x axis, 3 / (3 + 1) of the way gives (3,0,0). The distances carry no sign, so the ends
    // are presumed to lie on opposite sides.
    const double da = Length(Sub(fa, *a)), db = Length(Sub(fb, *b));
    const Point3 ab = Sub(*b, *a);
    const double length = Length(ab);
    if (!(da > kTiny) || !(db > kTiny) || !(length > kTiny)) return false;
    *crossing = Add(*a, Scale(ab, (length * da / (da + db)) / length));
    return true;
}

void PICKMapThreePoints(int direction, const Csys* frame, Point3* p1, Point3* p2, Point3* p3)
{
    if (!frame) return;
    for (Point3* p : {p1, p2, p3})
        if (p) *p = MapPoint(direction, *frame, *p, true);
}

void PICKTurnThreeVectors(int direction, const Csys* frame, Point3* v1, Point3* v2, Point3* v3)
{
    if (!frame) return;
    for (Point3* v : {v1, v2, v3})
        if (v) *v = MapPoint(direction, *frame, *v, false);
}

void PICKMapPointList(int direction, const Csys* frame, ElemArray* points)
{
    // The element size guards the cast below; a list of other elements is left untouched.
    if (!frame || !points || points->elemSize != int(sizeof(Point3))) return;
    auto* p = static_cast<Point3*>(points->data);
    for (int i = 0; i < points->count; ++i) p[i] = MapPoint(direction, *frame, p[i], true);
}

int PICKArcPointsInRegion(const Csys* frame, Trace* region, int kind, Point3* p1, Point3* p2, Point3* p3,
                          bool* selected)
{
    // Cleared first, so that each early return leaves a definite answer.
    if (selected) *selected = false;
    if (!frame || !region || !p1 || !p2 || !p3) return kNoRegion;
    // Copies of the points: the caller's stay as they were to the last bit.
    Point3 q1 = *p1, q2 = *p2, q3 = *p3;
    const FrameRegion copy(frame, region);
    if (!copy.trace) return 0;
    region = copy.trace;
    PICKMapThreePoints(0, frame, &q1, &q2, &q3);
    bool inside = false;
    const bool arc = kind == 0x100 || kind == 0x200, circle = kind == 0x40 || kind == 0x20;
    if (arc || circle) {
        double tolerance = 0.01;
        TOLGet(TOL_ARC, &tolerance);
        ElemArray* stroke = nullptr;
        if (ARRCreate(sizeof(Point3), 50, 50, &stroke) == 0) {
            const int status = arc ? ARCTessellate(tolerance, &q1, &q2, &q3, stroke)
                                   : ARCTessellateCircle(tolerance, &q1, &q2, &q3, stroke);
            // A failed or empty stroke must stay unselected, hence the count test before inside
            // becomes true.
            if (status == 0 && stroke->count > 0) {
                inside = true;
                const auto* p = static_cast<const Point3*>(stroke->data);
                for (int i = 0; i < stroke->count && inside; ++i) inside = Inside(p[i], region);
            }
            ARRFree(stroke);
        }
    } else if (kind == 0x10 || kind == 0x8 || kind == 0x1 || kind == 0x2 || kind == 0x4) {
        // Only the two ends are tested, not the stretch between them.
        inside = Inside(q1, region) && Inside(q2, region);
    } else if (kind == 0x2000) {
        inside = Inside(q1, region);
    }
    if (selected) *selected = inside;
    return 0;
}

int PICKPointsInRegion(const Csys* frame, Trace* region, int, ElemArray* points, bool* selected)
{
    if (selected) *selected = false;
    if (!frame || !region) return kNoRegion;
    // Without the count test an empty list would skip the loop and come out selected.
    if (!points || points->count == 0 || points->elemSize != int(sizeof(Point3))) return 0;
    const FrameRegion copy(frame, region);
    if (!copy.trace) return 0;
    bool inside = true;
    const auto* p = static_cast<const Point3*>(points->data);
    for (int i = 0; i < points->count && inside; ++i) inside = Inside(MapPoint(0, *frame, p[i], true), copy.trace);
    if (selected) *selected = inside;
    return 0;
}

int PICKCopyPointArray(ElemArray** member, const ElemArray* source)
{
    if (!member) return kNoRegion;
    ElemArray* copy = nullptr;
    const int status = ARRCreate(sizeof(Point3), 50, 50, &copy);
    if (status != 0) return status;
    if (source && source->elemSize == int(sizeof(Point3))) {
        const auto* p = static_cast<const Point3*>(source->data);
        for (int i = 0; i < source->count; ++i) {
            const int appended = ARRAppend(&p[i], copy);
            if (appended != 0) {
                ARRFree(copy);
                return appended;
            }
        }
    }
    // The old array goes only once the copy is complete, so a failure keeps the member intact and
    // the source may be the member's own array.
    if (*member) ARRFree(*member);
    *member = copy;
    return 0;
}
