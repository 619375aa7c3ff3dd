/*
 * Evaluates an arc as centre + radius * (cos t * xaxis + sin t * yaxis), with t running from 0 to
 * m_angle. The NURBS form, the bounding box and the transform all rest on that formula, so the
 * axes must stay unit length and perpendicular. The constructors store what they are given without
 * checking it; GetNurbForm and IsArc test radius and angle when they are called. Write and Read
 * must keep the same field order.
 */
#include "platform/opennurbs/ON_ArcCurve.h"
#include "platform/opennurbs/ON_BoundingBox.h"
#include "platform/opennurbs/nurbs_detail.h"

#include <algorithm>
#include <cmath>

#include "platform/opennurbs/ON_NurbsCurve.h"
#include "platform/opennurbs/ON_Plane.h"
#include "platform/opennurbs/curve_shape.h"

ON_OBJECT_IMPLEMENT(ON_ArcCurve, "ON_Curve", "52F11417-0CCB-4467-B8B7-B18A4C1A25C8")

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
// Angles within this of a full turn are a full turn; span counts round down by this much.
constexpr double kAngleTolerance = 1e-9;

} // namespace

ON_ArcCurve::ON_ArcCurve() = default;

ON_ArcCurve::ON_ArcCurve(const ON_3dPoint& center, double radius, double angle_radians)
    : m_center(center), m_radius(radius), m_angle(angle_radians)
{
}

ON_ArcCurve::ON_ArcCurve(const ON_3dPoint& center, const ON_3dPoint& xaxis, const ON_3dPoint& yaxis, double radius,
                         double angle_radians)
    : m_center(center), m_xaxis(xaxis), m_yaxis(yaxis), m_radius(radius), m_angle(angle_radians)
{
}

ON_ArcCurve::ON_ArcCurve(const ON_Circle& circle)
    : ON_ArcCurve(circle.plane.origin, ON_3dPoint(circle.plane.xaxis.x, circle.plane.xaxis.y, circle.plane.xaxis.z),
                  ON_3dPoint(circle.plane.yaxis.x, circle.plane.yaxis.y, circle.plane.yaxis.z), circle.radius, kTwoPi)
{
}

// The cast picks the circle constructor, which sets a full turn; the body then narrows it to the
// arc's own angle. A delegating constructor cannot initialise members itself, hence the
// assignment.
ON_ArcCurve::ON_ArcCurve(const ON_Arc& arc) : ON_ArcCurve(static_cast<const ON_Circle&>(arc))
{
    m_angle = arc.angle;
}

int ON_ArcCurve::Dimension() const { return m_dim; }

int ON_ArcCurve::Degree() const { return 2; }

bool ON_ArcCurve::IsClosed() const { return std::fabs(m_angle - kTwoPi) <= kAngleTolerance; }

int ON_ArcCurve::GetNurbForm(ON_NurbsCurve& nurbs, double) const
{
    // Written as negated comparisons so that a NaN radius or angle is refused too.
    if (!(m_radius > 0.0) || !std::isfinite(m_radius) || !(m_angle > 0.0) || m_angle > kTwoPi + kAngleTolerance)
        return 0;
    // Each span covers at most a quarter turn: 100 degrees gives 1.11, so 2 spans of 50 degrees.
    // The allowance keeps a full circle at 4 spans when rounding pushes the quotient just above 4.
    const int spans = std::max(1, static_cast<int>(std::ceil(m_angle / (kTwoPi / 4.0) - kAngleTolerance)));
    const double span = m_angle / spans;
    const double w = std::cos(span / 2.0);
    // Built in a local curve, so nurbs stays untouched when Create fails.
    ON_NurbsCurve arc;
    if (!arc.Create(m_dim, true, 3, 2 * spans + 1)) return 0;
    const auto at = [this](double angle, double radius) {
        const double c = radius * std::cos(angle), s = radius * std::sin(angle);
        return ON_3dPoint(m_center.x + c * m_xaxis.x + s * m_yaxis.x, m_center.y + c * m_xaxis.y + s * m_yaxis.y,
                          m_center.z + c * m_xaxis.z + s * m_yaxis.z);
    };
    const auto put = [&arc](int i, const ON_3dPoint& p, double weight) {
        const double cv[4] = {p.x, p.y, p.z, weight};
        // A planar arc has no z, so its weight moves up to the third place.
        double planar[3] = {p.x, p.y, weight};
        arc.SetCV(i, ON::euclidean_rational, arc.Dimension() == 2 ? planar : cv);
    };
    for (int s = 0; s <= spans; ++s) {
        // A full circle ends exactly on its start.
        const ON_3dPoint end = s == spans && IsClosed() ? at(0.0, m_radius) : at(s * span, m_radius);
        put(2 * s, end, 1.0);
        // The middle point is where the tangents at both span ends meet. For radius 1 and a 90
        // degree span it lies 1.4142 from the centre with weight 0.7071.
        if (s < spans) put(2 * s + 1, at((s + 0.5) * span, m_radius / w), w);
        // Each span boundary is a double knot, the two ends included. One quarter-turn span gets
        // 0, 0, pi/2, pi/2: four knots for three control points of order 3.
        arc.SetKnot(2 * s, s * span);
        arc.SetKnot(2 * s + 1, s * span);
    }
    nurbs = arc;
    return 1;
}

ON_Curve* ON_ArcCurve::DuplicateCurve() const { return new ON_ArcCurve(*this); }

bool ON_ArcCurve::Transform(const ON_Xform& xform)
{
    // An arc stays an arc only under a transform that keeps its plane's angles and scales it evenly.
    const ON_3dPoint center = xform * m_center;
    // Moves the centre and the points at angles 0 and 90 degrees; the differences from the new
    // centre give the new axes and radius, so translation drops out.
    const ON_3dPoint xend = xform * ON_3dPoint(m_center.x + m_radius * m_xaxis.x, m_center.y + m_radius * m_xaxis.y,
                                               m_center.z + m_radius * m_xaxis.z);
    const ON_3dPoint yend = xform * ON_3dPoint(m_center.x + m_radius * m_yaxis.x, m_center.y + m_radius * m_yaxis.y,
                                               m_center.z + m_radius * m_yaxis.z);
    const ON_3dPoint x(xend.x - center.x, xend.y - center.y, xend.z - center.z);
    const ON_3dPoint y(yend.x - center.x, yend.y - center.y, yend.z - center.z);
    const double xlength = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
    const double ylength = std::sqrt(y.x * y.x + y.y * y.y + y.z * y.z);
    if (!(xlength > 0.0) || !(ylength > 0.0)) return false;
    const double tolerance = 1e-9 * std::max(xlength, ylength);
    // The dot product grows with length squared, so its limit is the length tolerance times
    // another length. Scaling x by 2 and y by 1 fails the first test, a shear the second. Members
    // are assigned only after both pass.
    if (std::fabs(xlength - ylength) > tolerance || std::fabs(x.x * y.x + x.y * y.y + x.z * y.z) > tolerance * xlength)
        return false;
    m_center = center;
    m_xaxis = ON_3dPoint(x.x / xlength, x.y / xlength, x.z / xlength);
    m_yaxis = ON_3dPoint(y.x / ylength, y.y / ylength, y.z / ylength);
    m_radius = xlength;
    return true;
}

bool ON_ArcCurve::GetBBox(double* boxmin, double* boxmax, bool grow) const
{
    // The ends, and per coordinate the angles inside the arc where that coordinate is extreme.
    const auto pointAt = [this](double t) {
        const double c = std::cos(t), s = std::sin(t);
        return ON_3dPoint(m_center.x + m_radius * (c * m_xaxis.x + s * m_yaxis.x),
                          m_center.y + m_radius * (c * m_xaxis.y + s * m_yaxis.y),
                          m_center.z + m_radius * (c * m_xaxis.z + s * m_yaxis.z));
    };
    ON_BoundingBox box(pointAt(0.0), pointAt(0.0));
    box.Set(pointAt(m_angle), true);
    for (int i = 0; i < 3; ++i) {
        if (m_xaxis[i] == 0.0 && m_yaxis[i] == 0.0) continue;
        // Coordinate i is radius * (cos t * xaxis[i] + sin t * yaxis[i]) plus the centre, which
        // peaks at this angle and bottoms out half a turn later.
        double t = std::atan2(m_yaxis[i], m_xaxis[i]);
        for (int k = 0; k < 4; ++k, t += M_PI) {
            // Adding two turns makes the angle positive before fmod brings it into [0, 2 pi). For
            // a half circle on the default axes, y has its extremes at 90 and 270 degrees; only 90
            // lies within the arc and widens the box.
            const double turned = std::fmod(t + 4.0 * M_PI, 2.0 * M_PI);
            if (turned <= m_angle) box.Set(pointAt(turned), true);
        }
    }
    return ON_BoundingBoxToCorners(box, boxmin, boxmax, grow);
}

bool ON_ArcCurve::Write(ON_BinaryArchive& archive) const
{
    return on_detail::writePoint(archive, m_center) && on_detail::writePoint(archive, m_xaxis) &&
           on_detail::writePoint(archive, m_yaxis) && archive.WriteDouble(m_radius) && archive.WriteDouble(m_angle) &&
           archive.WriteInt(m_dim);
}

bool ON_ArcCurve::Read(ON_BinaryArchive& archive)
{
    // Fields are filled in place, so a failed read can leave some of them already replaced.
    return on_detail::readPoint(archive, m_center) && on_detail::readPoint(archive, m_xaxis) &&
           on_detail::readPoint(archive, m_yaxis) && archive.ReadDouble(&m_radius) && archive.ReadDouble(&m_angle) &&
           archive.ReadInt(&m_dim) && (m_dim == 2 || m_dim == 3);
}

// ---- Shape tests ----

bool ON_ArcCurve::IsLinear(double) const { return false; }

int ON_ArcCurve::IsPolyline(ON_SimpleArray<ON_3dPoint>*) const { return 0; }

bool ON_ArcCurve::IsArc(const ON_Plane* plane, ON_ArcCurve* arc, double tolerance) const
{
    if (!(m_radius > 0.0) || !std::isfinite(m_radius) || !(m_angle > 0.0) || m_angle > kTwoPi + kAngleTolerance)
        return false;
    if (plane) {
        // Measures sampled points along the plane's z axis, which gives a distance only if that
        // axis has unit length. A NaN distance counts as off the plane.
        for (const ON_3dPoint& p : on_detail::arcSamples(*this, 16))
            if (!(std::fabs(ON_DotProduct(p - plane->origin, plane->zaxis)) <= tolerance)) return false;
    }
    if (arc) *arc = *this;
    return true;
}
