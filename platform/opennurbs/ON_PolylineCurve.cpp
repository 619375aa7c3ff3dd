/*
 * Implements a curve of straight pieces from two parallel arrays, the points and one parameter for
 * each. Bounds, transforms and shape tests need only the points, while the NURBS form and the
 * archive use both arrays. The arrays are public and can drift apart in length, so GetNurbForm
 * compares their sizes before pairing them.
 */
#include "platform/opennurbs/ON_PolylineCurve.h"
#include "platform/opennurbs/ON_BoundingBox.h"
#include "platform/opennurbs/nurbs_detail.h"

#include "platform/opennurbs/ON_NurbsCurve.h"
#include "platform/opennurbs/nurbs_detail.h"
#include "platform/opennurbs/curve_shape.h"

ON_OBJECT_IMPLEMENT(ON_PolylineCurve, "ON_Curve", "6A78F70D-BAEB-4559-B4AF-2244639ABD43")

ON_PolylineCurve::ON_PolylineCurve() = default;

ON_PolylineCurve::ON_PolylineCurve(const std::vector<ON_3dPoint>& points) : m_pline(points)
{
    // Four points get the parameters 0, 1, 2 and 3, so each piece spans one unit whatever its
    // length.
    for (std::size_t i = 0; i < points.size(); ++i) m_t.push_back(static_cast<double>(i));
}

ON_PolylineCurve::ON_PolylineCurve(const ON_Polyline& polyline)
    : ON_PolylineCurve(std::vector<ON_3dPoint>(polyline.Array(), polyline.Array() + polyline.Count()))
{
}

int ON_PolylineCurve::Dimension() const { return m_dim; }

int ON_PolylineCurve::Degree() const { return 1; }

bool ON_PolylineCurve::IsClosed() const
{
    // A closed triangle is stored as A, B, C, A, four points. A, B, A only runs out and back and
    // does not count as closed.
    return m_pline.size() >= 4 && on_detail::pointsCoincide(m_pline.front(), m_pline.back());
}

int ON_PolylineCurve::GetNurbForm(ON_NurbsCurve& nurbs, double) const
{
    const int count = static_cast<int>(m_pline.size());
    ON_NurbsCurve polyline;
    // A curve of order 2 has as many knots as control points, so each parameter serves directly as
    // the knot of its point.
    if (m_t.size() != m_pline.size() || !polyline.Create(m_dim, false, 2, count)) return 0;
    for (int i = 0; i < count; ++i) {
        const double cv[3] = {m_pline[i].x, m_pline[i].y, m_pline[i].z};
        polyline.SetCV(i, ON::not_rational, cv);
        polyline.SetKnot(i, m_t[i]);
    }
    // The result is built aside and assigned last, so a failure leaves the caller's curve as it
    // was.
    nurbs = polyline;
    return 1;
}

ON_Curve* ON_PolylineCurve::DuplicateCurve() const { return new ON_PolylineCurve(*this); }

bool ON_PolylineCurve::Transform(const ON_Xform& xform)
{
    // Moving the corners moves the pieces between them. The parameters stay as they are.
    for (ON_3dPoint& point : m_pline) point = xform * point;
    return true;
}

unsigned int ON_PolylineCurve::SizeOf() const
{
    return SizeOfWith(sizeof(ON_PolylineCurve), ON_SizeOfArray(m_pline) + ON_SizeOfArray(m_t));
}

bool ON_PolylineCurve::GetBBox(double* boxmin, double* boxmax, bool grow) const
{
    ON_BoundingBox box;
    // The corners alone bound the curve, since a straight piece does not leave the box of its
    // ends.
    for (const ON_3dPoint& point : m_pline) box.Set(point, true);
    return ON_BoundingBoxToCorners(box, boxmin, boxmax, grow);
}

bool ON_PolylineCurve::Write(ON_BinaryArchive& archive) const
{
    // Read takes the values in this same order: dimension, point count, points, parameters.
    if (!archive.WriteInt(m_dim) || !archive.WriteInt(static_cast<int>(m_pline.size()))) return false;
    for (const ON_3dPoint& point : m_pline)
        if (!on_detail::writePoint(archive, point)) return false;
    return on_detail::writeDoubles(archive, m_t);
}

bool ON_PolylineCurve::Read(ON_BinaryArchive& archive)
{
    int count = 0;
    // Values go straight into the members, so after a false return the curve may hold old and new
    // data mixed.
    if (!archive.ReadInt(&m_dim) || (m_dim != 2 && m_dim != 3) || !archive.ReadCount(&count, 24)) return false;
    m_pline.assign(static_cast<std::size_t>(count), ON_3dPoint());
    for (ON_3dPoint& point : m_pline)
        if (!on_detail::readPoint(archive, point)) return false;
    return on_detail::readDoubles(archive, m_t);
}

// ---- Shape tests ----

bool ON_PolylineCurve::IsLinear(double tolerance) const { return on_detail::pointsRunStraight(m_pline, tolerance); }

int ON_PolylineCurve::IsPolyline(ON_SimpleArray<ON_3dPoint>* points) const
{
    if (m_pline.size() < 2) return 0;
    // Points are added behind what the caller's array already holds.
    if (points)
        for (const ON_3dPoint& p : m_pline) points->Append(p);
    return static_cast<int>(m_pline.size());
}

// The arc argument is left untouched. A poly-curve with a polyline among its segments is therefore
// not an arc either.
bool ON_PolylineCurve::IsArc(const ON_Plane*, ON_ArcCurve*, double) const { return false; }
