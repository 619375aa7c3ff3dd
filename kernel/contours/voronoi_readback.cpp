// Offset read-back: the kit's offset curves as closed traces of lines and
// three-point arcs.

#include "kernel/contours/voronoi_bridge.h"

#include <cmath>

#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/vector.h"
#include "kernel/shapes/trace_build.h"
#include "platform/voronoi/voronoi_kit.h"

namespace {

// Turns the offset curves in the kit's tables into closed traces appended to the caller's list. A
// curve is an inclusive range of elements; an element stores its start vertex and ends where the
// next one starts, the last at the first. An arc's end is thus known only one step later, so
// readCurve leaves the arc pending and the following VDOFFAppendOffsetElement call writes its
// middle and end points.
constexpr double kTwoPi = 6.283185307179586;

// Undoes the scaling first, then the shift: with scale 1000 and shiftX 5, a kit x of 2000 becomes
// 7.
Point3 toModel(const VDTables& kit, double x, double y)
{
    return {x / kit.scale + kit.shiftX, y / kit.scale + kit.shiftY, 0.0};
}

int appendPoint(Trace* trace, const Point3& at, int flags)
{
    TracePt pt{};
    pt.flags = flags;
    pt.pos = at;
    return LSTAppend(trace, &pt);
}

// What an element's arc turns about: the centre (model) and orientation; false for a straight piece or another kind.
bool arcOf(const VDTables& kit, const VDOffsetElement& e, Point3* centre, int* orientation)
{
    // The site index selects from the points here and from the arcs below. An index outside its
    // table gives false, so readCurve skips that element as neither arc nor line.
    if (e.kind == VD_OFF_POINT_ARC) {
        if (e.site < 0 || static_cast<std::size_t>(e.site) >= kit.points.size()) return false;
        *centre = toModel(kit, kit.points[static_cast<std::size_t>(e.site)].x,
                          kit.points[static_cast<std::size_t>(e.site)].y);
        *orientation = -1;
        return true;
    }
    if (e.kind == VD_OFF_ARC_CCW || e.kind == VD_OFF_ARC_CW) {
        if (e.site < 0 || static_cast<std::size_t>(e.site) >= kit.arcs.size()) return false;
        const VDArc& arc = kit.arcs[static_cast<std::size_t>(e.site)];
        *centre = toModel(kit, arc.cx, arc.cy);
        *orientation = e.kind == VD_OFF_ARC_CCW ? 1 : -1;
        return true;
    }
    return false;
}

// A curve of one arc element runs from its vertex all the way round back to it: a full circle.
int appendCircle(const VDTables& kit, const VDOffsetElement& e, const Point3& centre, int orientation, Trace* trace)
{
    const Point3 start = toModel(kit, e.x, e.y);
    const Point3 axis{0.0, 0.0, 1.0};
    // Points a third and two thirds of the way round fix the circle, and the sign of orientation
    // fixes the direction in which they are visited.
    const Point3 radial = pm::sub(start, centre);
    Point3 m1{}, m2{};
    XFMRotateVector(&radial, &axis, orientation * kTwoPi / 3, &m1);
    XFMRotateVector(&radial, &axis, orientation * 2 * kTwoPi / 3, &m2);
    int status = appendPoint(trace, start, 0);
    if (status == KRT_OK) status = appendPoint(trace, pm::add(centre, m1), TRACEPT_ARC_MID);
    if (status == KRT_OK) status = appendPoint(trace, pm::add(centre, m2), TRACEPT_ARC_MID);
    if (status == KRT_OK) status = appendPoint(trace, start, 0);
    return status;
}

// The trace of one offset curve.
int readCurve(const VDTables& kit, const VDOffsetCurve& curve, Trace* trace)
{
    const VDOffsetElement& first = kit.elements[static_cast<std::size_t>(curve.first)];
    Point3 around{};
    int turn = 0;
    // A vertex lying on the centre leaves no radius to rotate, so that curve goes through the loop
    // and yields its vertex twice.
    if (curve.first == curve.last && arcOf(kit, first, &around, &turn) &&
        ptDistXY(toModel(kit, first.x, first.y), around) > 0.0)
        return appendCircle(kit, first, around, turn, trace);

    // The pending arc: from start about centre in the orientation's sense.
    Point3 start{}, centre{};
    int orientation = 0, pending = 0;
    int status = KRT_OK;
    for (int i = curve.first; i <= curve.last && status == KRT_OK; ++i) {
        const VDOffsetElement& e = kit.elements[static_cast<std::size_t>(i)];
        const bool arc = arcOf(kit, e, &around, &turn);
        if (!arc && e.kind != VD_OFF_LINE) continue;
        const Point3 vertex = toModel(kit, e.x, e.y);
        // This vertex ends the previous element, completing a pending arc or going in as a plain
        // point. The call must come before start, centre and orientation are overwritten with this
        // element's arc.
        status = VDOFFAppendOffsetElement(vertex.x, vertex.y, orientation, &start, &centre, &pending, trace);
        const VDOffsetElement& next = kit.elements[static_cast<std::size_t>(i < curve.last ? i + 1 : curve.first)];
        // Measured in kit units: an arc whose ends nearly meet is left to the next vertex as a plain point.
        if (status == KRT_OK && arc && std::hypot(next.x - e.x, next.y - e.y) > 1e-6) {
            start = vertex;
            centre = around;
            orientation = turn;
            pending = 1;
        }
    }
    // Returning to the first vertex closes the trace and completes an arc left pending by the last
    // element. A line from A followed by an arc from B gives A, B, the arc's middle, A.
    if (status == KRT_OK) {
        const Point3 closing = toModel(kit, first.x, first.y);
        status = VDOFFAppendOffsetElement(closing.x, closing.y, orientation, &start, &centre, &pending, trace);
    }
    return status;
}

bool curveFits(const VDTables& kit, const VDOffsetCurve& curve)
{
    return curve.first >= 0 && curve.first <= curve.last && static_cast<std::size_t>(curve.last) < kit.elements.size();
}

} // namespace

// The arc's start is already in the trace from the call before, so only middle and end are added.
// start and centre are read only while pending is set.
int VDOFFAppendOffsetElement(double x, double y, int orientation, const Point3* start, const Point3* centre,
                             int* pending, Trace* trace)
{
    const Point3 end{x, y, 0.0};
    if (!*pending) return appendPoint(trace, end, 0);
    *pending = 0;
    const Point3 axis{0.0, 0.0, orientation == 1 ? 1.0 : -1.0};
    const Point3 vec0 = pm::sub(*start, *centre);
    const Point3 vec1 = pm::sub(end, *centre);
    double angle = 0.0;
    // An arc too small to turn through (radius 1e-6 or less) is left as its chord.
    if (VECAngleBetween(&vec0, &vec1, &axis, &angle) != KRT_OK) return appendPoint(trace, end, 0);
    Point3 midvec{};
    // Half the angle reaches the arc's middle: from (1, 0) to (0, 1) about the origin with
    // orientation 1, about (0.71, 0.71). The result is then rescaled to the start's radius.
    XFMRotateVector(&vec0, &axis, angle / 2, &midvec);
    const double length = pm::length(midvec);
    if (length > 1e-14) midvec = pm::scale(midvec, 1.0 / length);
    const double radius = ptDistXY(*start, *centre);
    int status = appendPoint(trace, pm::add(*centre, pm::scale(midvec, radius)), TRACEPT_ARC_MID);
    if (status == KRT_OK) status = appendPoint(trace, end, 0);
    return status;
}

int VDOFFReadOffsets(double /*tolerance*/, TraceNode** list)
{
    if (!list) return KRT_ERR_ARG;
    const VDTables& kit = *API_Tables();
    for (const VDOffsetCurve& curve : kit.curves) {
        if (!curveFits(kit, curve)) continue;
        Trace* trace = nullptr;
        int status = LSTCreate(sizeof(TracePt), &trace);
        if (status != KRT_OK) return status;
        status = readCurve(kit, curve, trace);
        if (status == KRT_OK && LSTCount(trace) == 0) {
            LSTDestroy(&trace);
            continue;
        }
        TraceNode* node = nullptr;
        if (status == KRT_OK) status = SHAPEMakeTraceNode(trace, &node);
        // Until a node has been made, the trace belongs to this function and must be released on
        // failure. Nodes of earlier curves stay in the list.
        if (status != KRT_OK) {
            LSTDestroy(&trace);
            return status;
        }
        LSTNodeAppend(node, list);
    }
    return KRT_OK;
}
