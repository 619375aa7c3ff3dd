/*
 * Measures a circle's radius from a source curve or a closed trace and shows it with a bent
 * leader, from the arrow tip P3 on the circle to P2 and on along a landing to P14, with the label
 * at P13. ComputeLayout runs ComputeValue first, because the leader and label positions depend on
 * the centre, radius and label width it stores. P2 and the normal P12 must be set before the
 * layout. Drawing, hit tests and the box then use the resulting points, adding the circle where
 * HasCentreMark holds.
 */
#include "dimensions/DimensionArc.h"

#include "database/MCurve.h"
#include "database/MDataBase.h"
#include "dimensions/DimensionMath.h"
#include "dimensions/DimensionStyle.h"
#include "display/MDBaseViewInterface.h"
#include "kernel/curves/arc_stroke.h"
#include "kernel/curves/segment.h"
#include "kernel/curves/trace_centroid.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/box.h"

using namespace dimmath;

CDimensionArc::CDimensionArc() : CDimension(nullptr)
{
    m_kind = DIM_LINEAR_ALIGNED;
    m_label = L"TEST";
}

CDimensionArc::CDimensionArc(MDataBase* dataBase) : CDimension(dataBase) { AttachDataBase(dataBase); }

bool CDimensionArc::Update() { return UpdateAll(); }

bool CDimensionArc::ComputeValue()
{
    m_label = L"NO VALUE";
    // A curve with either bit supplies radius and centre directly, and the trace is then not
    // looked at.
    if (m_sourceCurve && (m_sourceCurve->GetTypeFlags() & (0x100 | 0x200))) {
        m_radius = m_sourceCurve->GetRadius();
        m_sourceCurve->GetCenter(&m_centre);
    } else {
        if (!m_trace || !TRCQIsClosed3D(m_trace))
            return false;
        // The distance from centroid to start point is the radius only if the trace is a circle:
        // centroid (10,0,0) and start (13,4,0) give 5. Locals keep the old centre when a call
        // fails.
        Point3 centre{0, 0, 0}, start, tangent;
        if (TRACEGetCentroid(m_trace, &centre) != 0 || TRACEGetPointTangent(0, m_trace, &start, &tangent) != 0)
            return false;
        m_centre = centre;
        m_radius = Length(Sub(start, centre));
    }
    // The radius is stored for diameter kinds too; FormatValue receives the kind along with it.
    m_value = m_radius;
    CString unit;
    const double centre[3] = {m_centre.x, m_centre.y, m_centre.z};
    FormatValue(m_kind, m_value, centre, UnitText(), unit, m_label);
    m_labelWidth = EstimateLabelWidth();
    return true;
}

bool CDimensionArc::ComputeLayout()
{
    Point3* p = m_points;
    p[10] = Axis(m_frame, 0);
    p[11] = Axis(m_frame, 1);
    ComputeValue();
    // The tip is where the ray from the centre through P2 crosses the circle. With centre (0,0,0),
    // radius 5 and P2 = (8,0,0) it is (5,0,0) and the arrow direction is (-1,0,0); for P2 =
    // (3,0,0) the direction is (1,0,0). P2 at the centre or on the circle gives no direction and
    // fails.
    Point3 v = Sub(p[2], m_centre);
    if (!Unit(v))
        return false;
    const Point3 arcPoint = Add(m_centre, Mul(v, m_radius));
    Point3 w = Sub(p[2], arcPoint);
    if (!Unit(w))
        return false;
    Point3 side = Cross(Mul(w, -1.0), p[12]);
    if (!Unit(side))
        return false;
    m_arcPoint = arcPoint;
    // There is one tip, so the second arrow's points repeat the first's.
    p[3] = p[4] = arcPoint;
    p[6] = p[7] = Mul(w, -1.0);
    p[8] = p[9] = side;
    const double shoulder = Style().m_shoulderLength;
    // With first axis (1,0,0), shoulder 2, label width 6 and P2 = (-8,0,0), a leftward leader puts
    // P14 at x = -10 and P13 at -16, so the text runs back to the landing. A leader square to the
    // axis counts as leftward.
    if (Dot(w, p[10]) <= 0.0) {
        // The leader leaves to the left: the label ends where the landing ends.
        p[14] = Sub(p[2], Mul(p[10], shoulder));
        p[13] = Sub(p[2], Mul(p[10], shoulder + m_labelWidth));
    } else {
        p[14] = Add(p[2], Mul(p[10], shoulder));
        p[13] = p[14];
    }
    return true;
}

bool CDimensionArc::BuildGraphics()
{
    // If the second line fails, the first stays in the curve list until the graphics are freed.
    return AddLineObject(&m_points[3], &m_points[2]) && AddLineObject(&m_points[2], &m_points[14]);
}

void CDimensionArc::Draw(ColorRGB* colour, int mode, int flags)
{
    MDBaseViewInterface* view = m_dataBase ? m_dataBase->GetViewInterface() : nullptr;
    if (!view)
        return;
    Point3* p = m_points;
    if (!(flags & DIM_DRAW_LABEL_ONLY)) {
        Point3 triangle[3];
        if (MakeArrowTriangle(&p[3], &p[6], &p[8], triangle))
            view->DrawArrowHead(triangle, &p[12], colour, mode, flags);
        if (HasCentreMark()) {
            view->DrawPoint(&p[0], colour, mode, flags);
            view->DrawPoint(&p[1], colour, mode, flags);
            view->DrawPoint(&p[2], colour, mode, flags);
            view->DrawPoint(&m_centre, colour, mode, flags);
            BYTE showStart = 0, showArrow = 0;
            double tolerance = 0.01;
            m_dataBase->GetSnapOptions(&showStart, &showArrow, &tolerance);
            // Passes the address of P0, so the circle's points must stay in order at the start of
            // the array.
            view->DrawArc(&p[0], colour, mode, flags, tolerance);
        }
        view->DrawSegment(&p[3], &p[2], colour, mode, flags);
        view->DrawSegment(&p[2], &p[14], colour, mode, flags);
    }
    CString unit, label;
    const double centre[3] = {m_centre.x, m_centre.y, m_centre.z};
    FormatValue(m_kind, m_value, centre, UnitText(), unit, label);
    view->DrawStrokeText(label, &p[13], &p[10], &p[11], &p[12], colour, flags);
}

bool CDimensionArc::Pick(const void* pick, double* distance)
{
    Point3* p = m_points;
    // The leader, then circle and centre, then the landing: the first hit sets the distance.
    if (HitTestElement(DIM_LINEAR_ALIGNED, &p[3], &p[2], &p[14], m_label, &p[13], pick, distance))
        return true;
    if (HasCentreMark() && (HitTestElement(m_kind, &p[0], &p[1], &p[2], m_label, &p[13], pick, distance) ||
                            HitTestElement(0x2000, &m_centre, &m_centre, &m_centre, m_label, &p[13], pick, distance)))
        return true;
    return HitTestElement(DIM_LINEAR_ALIGNED, &p[2], &p[14], &p[3], m_label, &p[13], pick, distance);
}

bool CDimensionArc::IsInRegion(Trace* region)
{
    Point3* p = m_points;
    if (HitTestPoints(DIM_LINEAR_ALIGNED, &p[3], &p[2], &p[14], m_label, &p[13], region))
        return true;
    if (HasCentreMark() && (HitTestPoints(m_kind, &p[0], &p[1], &p[2], m_label, &p[13], region) ||
                            HitTestPoints(0x2000, &m_centre, &m_centre, &m_centre, m_label, &p[13], region)))
        return true;
    return HitTestPoints(DIM_LINEAR_ALIGNED, &p[2], &p[14], &p[3], m_label, &p[13], region);
}

bool CDimensionArc::GetBoundingBox(int, Box* box)
{
    BOXInit(box);
    Point3* p = m_points;
    Box piece;
    // A circle without a box ends the method early, still with true and without the leader's
    // extent.
    if (HasCentreMark()) {
        // Circle kind 0 of the box: the whole circle through the three points.
        if (ARCGetBox(0, &p[0], &p[1], &p[2], &piece) != 0)
            return true;
        BOXUnion(box, &piece, box);
    }
    const Point3* ends[2][2] = {{&p[3], &p[2]}, {&p[2], &p[14]}};
    for (auto& segment : ends) {
        if (SEGGetBox(segment[0], segment[1], &piece) != 0)
            break;
        BOXUnion(box, &piece, box);
    }
    return true;
}

void CDimensionArc::CopyTo(CDimension* target)
{
    CDimension::CopyTo(target);
    // Trace and source curve are shared by pointer, so a later ComputeValue on the copy reads the
    // same objects.
    if (auto* arc = dynamic_cast<CDimensionArc*>(target)) {
        arc->m_trace = m_trace;
        arc->m_sourceCurve = m_sourceCurve;
        arc->m_centre = m_centre;
        arc->m_arcPoint = m_arcPoint;
        arc->m_radius = m_radius;
    }
}
