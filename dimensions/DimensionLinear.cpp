/*
 * Measures the distance between two points along a frame axis or along their joining line, then
 * lays out, draws and hit-tests the figure showing it. The steps share the point array. The value
 * step puts the measured points on the axis for the axis kinds and stores the label width; the
 * layout derives line ends, arrow directions and label anchor from them; drawing, picking and the
 * box read the results. The value step has to precede the layout, which centres the label with the
 * stored width.
 */
#include "dimensions/DimensionLinear.h"

#include <cfloat>
#include <cmath>

#include "database/MDataBase.h"
#include "dimensions/DimensionMath.h"
#include "dimensions/DimensionStyle.h"
#include "display/MDBaseViewInterface.h"
#include "kernel/curves/segment.h"
#include "kernel/foundation/box.h"

using namespace dimmath;

CDimensionLinear::CDimensionLinear(MDataBase* dataBase) : CDimension(dataBase)
{
    m_kind = DIM_LINEAR_HORIZONTAL;
    m_label = L"TEST";
}

bool CDimensionLinear::Update() { return UpdateAll(); }

// With the frame at the origin and world axes, P0 (1, 2, 0) and P1 (4, 6, 0) give 3 horizontally,
// 4 vertically and 5 along the joining line. The axis kinds overwrite the measured points, so a
// second run starts from the feet.
bool CDimensionLinear::ComputeValue()
{
    Point3* p = m_points;
    if (m_kind == DIM_LINEAR_HORIZONTAL || m_kind == DIM_LINEAR_VERTICAL) {
        // The measuring line through the frame origin along its x or y axis; P1's projection writes last.
        const Point3 axis = Axis(m_frame, m_kind == DIM_LINEAR_HORIZONTAL ? 0 : 1);
        for (int i = 0; i < 2; ++i) {
            Point3 foot;
            bool onLine = false;
            // A failure at P1 returns with P0 already replaced by its foot.
            if (!ProjectToLine(m_frame.origin, axis, p[i], &foot, &p[10], &p[11], &onLine))
                return false;
            p[i] = foot;
        }
    }
    const Point3 d = Sub(p[0], p[1]);
    m_value = std::sqrt(Dot(d, d));
    CString unit;
    FormatValue(m_kind, m_value, nullptr, UnitText(), unit, m_label);
    m_labelWidth = EstimateLabelWidth();
    return true;
}

// Along the joining line, P0 (0, 0, 0), P1 (10, 0, 0) and P2 (4, 3, 0) give the foot (4, 0, 0) and
// offset (0, 3, 0), so P3 is (0, 3, 0) and P4 is (10, 3, 0). The axis kinds instead run a line
// through P2 and give P0 and P1 separate offsets.
bool CDimensionLinear::ComputeLayout()
{
    Point3* p = m_points;
    const DimensionStyle& style = Style();
    const bool aligned = m_kind == DIM_LINEAR_ALIGNED;
    bool onLine = false;
    Point3 base, direction, foot;
    if (aligned) {
        base = p[0];
        direction = Sub(p[1], p[0]);
        // P2 must lie off the measuring line: its offset is the dimension line's.
        if (!ProjectToLine(base, direction, p[2], &foot, &p[10], &p[11], &onLine) || onLine)
            return false;
        p[11] = Sub(p[2], foot);
    } else {
        base = p[2];
        direction = Axis(m_frame, m_kind == DIM_LINEAR_VERTICAL ? 1 : 0);
        if (!ProjectToLine(base, direction, p[0], &foot, &p[10], &p[11], &onLine))
            return false;
        p[11] = Sub(foot, p[0]);
    }
    p[3] = Add(p[0], p[11]);
    if (!aligned) {
        if (!ProjectToLine(base, direction, p[1], &foot, &p[10], &p[11], &onLine))
            return false;
        p[11] = Sub(foot, p[1]);
    }
    p[4] = Add(p[1], p[11]);

    // For the axis kinds P11 now holds P1's offset, so P1 on the dimension line fails here even
    // when P0 is off it. The negated test also rejects NaN.
    const double length = std::sqrt(Dot(p[11], p[11]));
    if (!(length > 1e-14))
        return false;
    p[11] = Mul(p[11], 1.0 / length);
    // The aligned offset is perpendicular to P1 - P0 by construction: only the axis kinds turn it upward.
    if (!aligned && Dot(p[11], Axis(m_frame, 1)) < 0.0)
        p[11] = Mul(p[11], -1.0);

    p[13] = Mul(Add(p[3], p[4]), 0.5);
    p[5] = p[13];
    // Taken while P13 is still the middle, so the arrows point outwards; the label step below then
    // moves P13.
    p[6] = Sub(p[3], p[13]);
    p[7] = Sub(p[4], p[13]);
    p[13] = Sub(Add(p[13], Mul(p[11], style.m_textGap)), Mul(p[10], m_labelWidth / 2.0));
    p[8] = p[9] = p[11];
    p[5] = p[13];
    return true;
}

bool CDimensionLinear::BuildGraphics()
{
    const Point3* p = m_points;
    return AddLineObject(&p[0], &p[3]) && AddLineObject(&p[3], &p[4]) && AddLineObject(&p[4], &p[1]);
}

// With offset and overshoot 0.5, a line from (0, 0, 0) to (0, 3, 0) runs from (0, 0.5, 0) to (0,
// 3.5, 0). Coinciding points get a zero direction instead of a division by zero, and return
// unshifted.
void CDimensionLinear::ExtensionLine(const Point3& from, const Point3& to, Point3* start, Point3* end) const
{
    const DimensionStyle& style = Style();
    Point3 u = Sub(to, from);
    const double length = std::sqrt(Dot(u, u));
    u = length > 1e-14 ? Mul(u, 1.0 / length) : Point3{0, 0, 0};
    *start = Add(from, Mul(u, style.m_extensionOffset));
    *end = Add(to, Mul(u, style.m_extensionOvershoot));
}

// Uses the layout's formula with the label width multiplied by the style's scale; at scale 1.0 and
// an unchanged width it gives P13.
Point3 CDimensionLinear::DrawAnchor() const
{
    const DimensionStyle& style = Style();
    const Point3* p = m_points;
    const Point3 middle = Mul(Add(p[3], p[4]), 0.5);
    return Sub(Add(middle, Mul(p[11], style.m_textGap)), Mul(p[10], style.m_scale * m_labelWidth / 2.0));
}

void CDimensionLinear::Draw(ColorRGB* colour, int mode, int flags)
{
    MDBaseViewInterface* view = m_dataBase ? m_dataBase->GetViewInterface() : nullptr;
    if (!view)
        return;
    Point3* p = m_points;
    // Has to precede DrawAnchor, which reads this width.
    m_labelWidth = EstimateLabelWidth();
    const Point3 anchor = DrawAnchor();
    if (!(flags & DIM_DRAW_LABEL_ONLY)) {
        Point3 a0, a1, b0, b1;
        ExtensionLine(p[0], p[3], &a0, &a1);
        ExtensionLine(p[1], p[4], &b0, &b1);
        view->DrawSegment(&a0, &a1, colour, mode, flags);
        view->DrawSegment(&p[3], &p[4], colour, mode, flags);
        view->DrawSegment(&b0, &b1, colour, mode, flags);
        Point3 triangle[3];
        if (MakeArrowTriangle(&p[3], &p[6], &p[8], triangle))
            view->DrawArrowHead(triangle, &p[12], colour, mode, flags);
        if (MakeArrowTriangle(&p[4], &p[7], &p[9], triangle))
            view->DrawArrowHead(triangle, &p[12], colour, mode, flags);
    }
    CString unit, label;
    FormatValue(m_kind, m_value, nullptr, UnitText(), unit, label);
    view->DrawStrokeText(label, &anchor, &p[10], &p[11], &p[12], colour, flags);
}

bool CDimensionLinear::Pick(const void* pick, double* distance)
{
    const Point3* p = m_points;
    return HitTestElement(m_kind, &p[3], &p[4], &p[5], m_label, &p[13], pick, distance) ||
           HitTestElement(m_kind, &p[0], &p[3], &p[5], m_label, &p[13], pick, distance) ||
           HitTestElement(m_kind, &p[1], &p[4], &p[5], m_label, &p[13], pick, distance);
}

bool CDimensionLinear::IsInRegion(Trace* region)
{
    const Point3* p = m_points;
    return HitTestPoints(m_kind, &p[3], &p[4], &p[5], m_label, &p[13], region) ||
           HitTestPoints(m_kind, &p[0], &p[3], &p[5], m_label, &p[13], region) ||
           HitTestPoints(m_kind, &p[1], &p[4], &p[5], m_label, &p[13], region);
}

bool CDimensionLinear::GetBoundingBox(int, Box* box)
{
    BOXInit(box);
    const Point3* p = m_points;
    const Point3* ends[3][2] = {{&p[0], &p[3]}, {&p[3], &p[4]}, {&p[4], &p[1]}};
    // A failing segment ends the loop; the result is still true, with the box of the segments
    // before it.
    for (auto& segment : ends) {
        Box piece;
        if (SEGGetBox(segment[0], segment[1], &piece) != 0)
            break;
        BOXUnion(box, &piece, box);
    }
    return true;
}
