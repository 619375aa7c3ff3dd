/*
 * Measures the angle between two leg traces and turns it into a label, an arc object and screen
 * drawing. Update takes ends and tangents from the legs and stores the vertex, which ComputeValue
 * and ComputeLayout then read, so it has to succeed before either gives a meaningful result. P13
 * links those two: ComputeValue uses it to choose which of the angles at the vertex is meant, and
 * ComputeLayout first sets it to P2 and later moves it to the label anchor. Drawing, hit tests and
 * the box work from the stored results and do not go back to the legs.
 */
#include "dimensions/DimensionAngle.h"

#include <cmath>

#include "database/MCurve.h"
#include "database/MDataBase.h"
#include "dimensions/DimensionMath.h"
#include "dimensions/DimensionStyle.h"
#include "display/MDBaseViewInterface.h"
#include "kernel/contours/geomobj.h"
#include "kernel/curves/arc.h"
#include "kernel/curves/arc_stroke.h"
#include "kernel/curves/segment.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/vector.h"
#include "kernel/shapes/arc_traces.h"
#include "kernel/shapes/trace_build.h"

using namespace dimmath;

namespace {

// Where the line through a along da meets the line through b along db (taken in their common plane); false for
// parallel lines.
bool MeetLines(const Point3& a, const Point3& da, const Point3& b, const Point3& db, Point3* meet)
{
    // Solves a + t*da = b + s*db by crossing both sides with db, which removes s and leaves t*n =
    // (b - a) x db. With a = (0,0,0), da = (1,0,0), b = (3,-1,0), db = (0,1,0), n is (0,0,1), t is
    // 3 and the lines meet at (3,0,0).
    const Point3 n = Cross(da, db);
    const double nn = Dot(n, n);
    // The limit scales with both lengths, so it bounds the sine of the angle and long and short
    // legs are judged alike. The negated comparison also refuses NaN.
    if (!(std::sqrt(nn) > 1e-14 * Length(da) * Length(db)) || nn == 0.0)
        return false;
    const double t = Dot(Cross(Sub(b, a), db), n) / nn;
    *meet = Add(a, Mul(da, t));
    return true;
}

} // namespace

CDimensionAngle::CDimensionAngle(MDataBase* dataBase) : CDimension(dataBase)
{
    m_kind = DIM_LINEAR_ALIGNED;
    m_label = L"TEST";
}

bool CDimensionAngle::Update()
{
    if (!m_legA || !m_legB)
        return false;
    Point3 startA, startB, endA, endB, tangentA, tangentB;
    // The calls with 1 write into the same tangent variables as the calls with 0, so the tangents
    // kept are those of the later calls; the order matters.
    if (TRACEGetPointTangent(0, m_legA, &startA, &tangentA) != 0 ||
        TRACEGetPointTangent(0, m_legB, &startB, &tangentB) != 0 ||
        TRACEGetPointTangent(1, m_legA, &endA, &tangentA) != 0 ||
        TRACEGetPointTangent(1, m_legB, &endB, &tangentB) != 0)
        return false;
    // The lines through the legs, also when the legs only share an end; parallel legs have no vertex.
    Point3 vertex;
    if (!MeetLines(startA, Sub(endA, startA), startB, Sub(endB, startB), &vertex))
        return false;
    // Members change only from here on, so a failed call keeps the last good state. UpdateAll
    // comes last because ComputeValue reads the vertex and tangents.
    m_startA = startA;
    m_startB = startB;
    m_endA = endA;
    m_endB = endB;
    m_tangentA = tangentA;
    m_tangentB = tangentB;
    m_vertex = vertex;
    return UpdateAll();
}

bool CDimensionAngle::ComputeValue()
{
    Point3* p = m_points;
    // Set before the first check, so a failure shows in the label while m_value keeps its former
    // number.
    m_label = L"NO VALUE";
    Point3 x = Sub(p[13], m_vertex);
    if (!Unit(x))
        return false;
    p[8] = m_tangentA;
    p[9] = m_tangentB;
    int reversed = 0;
    // A tangent may point either way along its leg, so each is turned to the side of P13: with x =
    // (1,0,0), (-0.6,0.8,0) becomes (0.6,-0.8,0).
    for (Point3* leg : {&p[8], &p[9]}) {
        if (Dot(*leg, x) < 0.0) {
            *leg = Mul(*leg, -1.0);
            ++reversed;
        }
    }
    // The cross product of two unit vectors is as long as the sine of their angle. Below, fmin
    // keeps a length rounded slightly above 1 from making asin return NaN.
    const double s = Length(Cross(p[8], p[9]));
    const double aA = std::asin(std::fmin(1.0, Length(Cross(p[8], x))));
    const double aB = std::asin(std::fmin(1.0, Length(Cross(p[9], x))));
    if ((s < aA || s < aB) && std::fabs(aA - aB) >= s) {
        if (aB < aA)
            p[8] = Mul(p[8], -1.0);
        else
            p[9] = Mul(p[9], -1.0);
    }
    // asin yields at most 90 degrees, so the sign of the dot product picks the obtuse case: legs
    // 120 degrees apart have a sine of about 0.866, asin gives 60, and 180 - 60 = 120.
    double angle = std::asin(std::fmin(1.0, s)) * 180.0 / M_PI;
    if (Dot(p[9], p[8]) < 0.0)
        angle = 180.0 - angle;
    m_orientation = reversed == 1 ? -1 : 1;
    m_value = angle;
    CString unit;
    FormatValue(m_kind, m_value, nullptr, L"deg", unit, m_label);
    m_labelWidth = EstimateLabelWidth();
    return true;
}

bool CDimensionAngle::ComputeLayout()
{
    Point3* p = m_points;
    // P13 may still hold the label anchor of an earlier layout, so it is reset before ComputeValue
    // reads it.
    p[13] = p[2];
    if (!ComputeValue())
        return false;
    const double radius = Length(Sub(p[2], m_vertex));
    if (radius < 1e-14)
        return false;
    m_radius = radius;
    p[0] = Add(m_vertex, Mul(p[8], radius));
    p[1] = Add(m_vertex, Mul(p[9], radius));
    // The bisector runs from the chord's midpoint to the vertex and is then turned to P2's side.
    // Legs in opposite directions put the midpoint on the vertex, which leaves no direction, and
    // the layout fails.
    Point3 w = Sub(m_vertex, Mul(Add(p[0], p[1]), 0.5));
    if (!Unit(w))
        return false;
    if (Dot(Sub(p[2], m_vertex), w) < 0.0)
        w = Mul(w, -1.0);
    // With a radius of 10 and a text gap of 2 the anchor lies 12 from the vertex.
    p[13] = Add(m_vertex, Mul(w, radius + Style().m_textGap));

    auto inPlane = [&](const Point3& v, Point3* out) {
        double uvw[3];
        ProjectPointToPlane(&v, uvw);
        Point3 q{uvw[0], uvw[1], uvw[2]};
        if (!Unit(q))
            return false;
        *out = q;
        return true;
    };
    if (!inPlane(Sub(p[0], p[1]), &p[10]) || !Unit(p[8]) || !Unit(p[9]) ||
        !inPlane(Mul(Add(p[8], p[9]), 0.5), &p[11]))
        return false;
    // Keeps the second text axis on the positive side of the frame's second axis: a frame
    // direction (0,-1) becomes (0,1).
    if (Dot(p[11], Axis(m_frame, 1)) < 0.0)
        p[11] = Mul(p[11], -1.0);
    if (m_textBlock)
        TRACEListFree(&m_textBlock->traces);
    return true;
}

bool CDimensionAngle::BuildGraphics()
{
    Point3* p = m_points;
    Arc arc{};
    ARCFrom3Points2D(&p[3], &p[4], &p[5], &arc);
    Trace* trace = nullptr;
    int status = SHAPEMakeArcTrace(&p[0], &p[2], &p[1], &trace);
    TraceNode* node = nullptr;
    if (status == 0)
        status = SHAPEMakeTraceNode(trace, &node);
    if (status != 0) {
        KRTReportError(status);
        return false;
    }
    MCurve* curve = new MCurve(node->trace, m_dataBase);
    node->trace = nullptr; // the curve owns the trace now
    // Frees just the node; without the cleared pointer the curve's trace would go with it.
    TRACEListFree(&node);
    // 0x100 is one of the two bits CDimensionArc::ComputeValue tests before it takes radius and
    // centre from a curve, so both are set along with it.
    curve->AddTypeFlags(0x100);
    curve->SetRadius(arc.radius);
    curve->SetCenter(&arc.centre);
    m_curves.AddTail(curve);
    return true;
}

void CDimensionAngle::Draw(ColorRGB* colour, int mode, int flags)
{
    MDBaseViewInterface* view = m_dataBase ? m_dataBase->GetViewInterface() : nullptr;
    if (!view)
        return;
    Point3* p = m_points;
    if (!(flags & DIM_DRAW_LABEL_ONLY)) {
        if (m_kind == DIM_ANGLE_WITH_LEGS) {
            view->DrawSegment(&p[0], &p[2], colour, mode, flags);
            view->DrawSegment(&p[2], &p[1], colour, mode, flags);
        }
        BYTE showStart = 0, showArrow = 0;
        double tolerance = 0.01;
        m_dataBase->GetSnapOptions(&showStart, &showArrow, &tolerance);
        // The point between the ends goes second here, though it is stored last.
        const Point3 arc[3] = {p[3], p[5], p[4]};
        view->DrawAngleArc(arc, colour, mode, flags, tolerance);
        Point3 triangle[3];
        if (MakeArrowTriangle(&p[3], &p[6], &p[8], triangle))
            view->DrawArrowHead(triangle, &p[12], colour, mode, flags);
        if (MakeArrowTriangle(&p[4], &p[7], &p[9], triangle))
            view->DrawArrowHead(triangle, &p[12], colour, mode, flags);
    }
    CString unit, label;
    // Formatted into a local, so m_label, which the hit tests use, stays as last computed.
    FormatValue(m_kind, m_value, nullptr, L"deg", unit, label);
    view->DrawStrokeText(label, &p[13], &p[10], &p[11], &p[12], colour, flags);
}

bool CDimensionAngle::Pick(const void* pick, double* distance)
{
    Point3* p = m_points;
    // The first element hit ends the search, so the distance belongs to that element and need not
    // be the smallest.
    if (HitTestElement(m_kind, &p[3], &p[5], &p[4], m_label, &p[13], pick, distance))
        return true;
    return m_kind == DIM_ANGLE_WITH_LEGS &&
           (HitTestElement(DIM_LINEAR_HORIZONTAL, &p[0], &p[2], &p[4], m_label, &p[13], pick, distance) ||
            HitTestElement(DIM_LINEAR_HORIZONTAL, &p[2], &p[1], &p[4], m_label, &p[13], pick, distance));
}

bool CDimensionAngle::IsInRegion(Trace* region)
{
    Point3* p = m_points;
    if (HitTestPoints(m_kind, &p[3], &p[5], &p[4], m_label, &p[13], region))
        return true;
    return m_kind == DIM_ANGLE_WITH_LEGS &&
           (HitTestPoints(DIM_LINEAR_HORIZONTAL, &p[0], &p[2], &p[4], m_label, &p[13], region) ||
            HitTestPoints(DIM_LINEAR_HORIZONTAL, &p[2], &p[1], &p[4], m_label, &p[13], region));
}

bool CDimensionAngle::GetBoundingBox(int, Box* box)
{
    // The result is true even when a piece has no box: a failed arc leaves the box as BOXInit set
    // it, a failed leg keeps what was joined so far. Label and arrow heads are not included.
    BOXInit(box);
    Point3* p = m_points;
    Box piece;
    // Arc kind 1: the arc from P3 through P5 to P4 only.
    if (ARCGetBox(1, &p[3], &p[5], &p[4], &piece) != 0)
        return true;
    BOXUnion(box, &piece, box);
    if (m_kind == DIM_ANGLE_WITH_LEGS) {
        const Point3* ends[2][2] = {{&p[0], &p[2]}, {&p[2], &p[1]}};
        for (auto& segment : ends) {
            if (SEGGetBox(segment[0], segment[1], &piece) != 0)
                break;
            BOXUnion(box, &piece, box);
        }
    }
    return true;
}

bool CDimensionAngle::ComputeValueFromPoints()
{
    // Here P3 is the apex: P3 = (0,0,0), P4 = (1,0,0), P5 = (0,2,0) give the axis (0,0,1) and 90
    // degrees. Parallel sides have no normal and fail, leaving the old label.
    Point3* p = m_points;
    Point3 a = Sub(p[4], p[3]), b = Sub(p[5], p[3]);
    if (!Unit(a) || !Unit(b))
        return false;
    Point3 axis = Cross(a, b);
    if (!Unit(axis))
        return false;
    double angle = 0.0;
    if (VECAngleBetween(&a, &b, &axis, &angle) != 0)
        return false;
    m_value = angle * 180.0 / M_PI;
    CString unit;
    FormatValue(m_kind, m_value, nullptr, L"deg", unit, m_label);
    m_labelWidth = EstimateLabelWidth();
    return true;
}

void CDimensionAngle::CopyTo(CDimension* target)
{
    CDimension::CopyTo(target);
    // A target of another kind receives the base part alone. The leg pointers are shared, so both
    // dimensions then depend on the same traces.
    if (auto* angle = dynamic_cast<CDimensionAngle*>(target)) {
        angle->m_legA = m_legA;
        angle->m_legB = m_legB;
        angle->m_startA = m_startA;
        angle->m_startB = m_startB;
        angle->m_endA = m_endA;
        angle->m_endB = m_endB;
        angle->m_vertex = m_vertex;
        angle->m_radius = m_radius;
        angle->m_tangentA = m_tangentA;
        angle->m_tangentB = m_tangentB;
    }
}
