/*
 * Implements a straight segment directly on its two end points: transform, box, storage and shape
 * tests work from them, and GetNurbForm builds a NURBS curve for callers that need one. m_dim is
 * passed on to that form and stored in the archive.
 */
#include "platform/opennurbs/ON_LineCurve.h"
#include "platform/opennurbs/ON_BoundingBox.h"
#include "platform/opennurbs/nurbs_detail.h"

#include "platform/opennurbs/ON_NurbsCurve.h"
#include "platform/opennurbs/curve_shape.h"

ON_OBJECT_IMPLEMENT(ON_LineCurve, "ON_Curve", "16495247-A34C-427D-A1E8-F450C83D4997")

ON_LineCurve::ON_LineCurve() = default;

ON_LineCurve::ON_LineCurve(const ON_Line& line) : ON_LineCurve(line.from, line.to) {}

ON_LineCurve::ON_LineCurve(const ON_3dPoint& from, const ON_3dPoint& to) : m_from(from), m_to(to) {}

int ON_LineCurve::Dimension() const { return m_dim; }

int ON_LineCurve::Degree() const { return 1; }

bool ON_LineCurve::IsClosed() const { return false; }

int ON_LineCurve::GetNurbForm(ON_NurbsCurve& nurbs, double) const
{
    ON_NurbsCurve line;
    // Order 2 with 2 control points takes 2 + 2 - 2 = 2 knots, here 0 and 1. The curve is built in
    // a local so that nurbs stays untouched when Create fails.
    if (!line.Create(m_dim, false, 2, 2)) return 0;
    const double from[3] = {m_from.x, m_from.y, m_from.z};
    const double to[3] = {m_to.x, m_to.y, m_to.z};
    line.SetCV(0, ON::not_rational, from);
    line.SetCV(1, ON::not_rational, to);
    line.SetKnot(0, 0.0);
    line.SetKnot(1, 1.0);
    nurbs = line;
    return 1;
}

ON_Curve* ON_LineCurve::DuplicateCurve() const { return new ON_LineCurve(*this); }

bool ON_LineCurve::Transform(const ON_Xform& xform)
{
    m_from = xform * m_from;
    m_to = xform * m_to;
    return true;
}

bool ON_LineCurve::GetBBox(double* boxmin, double* boxmax, bool grow) const
{
    // Starting with a box around one end and growing it by the other works whichever end has the
    // larger coordinates.
    ON_BoundingBox box(m_from, m_from);
    box.Set(m_to, true);
    return ON_BoundingBoxToCorners(box, boxmin, boxmax, grow);
}

bool ON_LineCurve::Write(ON_BinaryArchive& archive) const
{
    return on_detail::writePoint(archive, m_from) && on_detail::writePoint(archive, m_to) && archive.WriteInt(m_dim);
}

bool ON_LineCurve::Read(ON_BinaryArchive& archive)
{
    // The fields must come in the order Write puts them. They go straight into the members, so a
    // false result can leave the curve partly overwritten.
    return on_detail::readPoint(archive, m_from) && on_detail::readPoint(archive, m_to) && archive.ReadInt(&m_dim) &&
           (m_dim == 2 || m_dim == 3);
}

// ---- Shape tests ----

bool ON_LineCurve::IsLinear(double tolerance) const { return on_detail::pointsRunStraight({m_from, m_to}, tolerance); }

int ON_LineCurve::IsPolyline(ON_SimpleArray<ON_3dPoint>* points) const
{
    if (points) {
        points->Append(m_from);
        points->Append(m_to);
    }
    // Counts 2 even when the ends coincide.
    return 2;
}

bool ON_LineCurve::IsArc(const ON_Plane*, ON_ArcCurve*, double) const { return false; }
