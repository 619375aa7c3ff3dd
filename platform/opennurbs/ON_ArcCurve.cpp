#include "platform/opennurbs/ON_ArcCurve.h"

#include <cmath>

#include "platform/opennurbs/ON_NurbsCurve.h"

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

int ON_ArcCurve::Dimension() const { return m_dim; }

int ON_ArcCurve::Degree() const { return 2; }

bool ON_ArcCurve::IsClosed() const { return std::fabs(m_angle - kTwoPi) <= kAngleTolerance; }

int ON_ArcCurve::GetNurbForm(ON_NurbsCurve& nurbs, double) const
{
    if (!(m_radius > 0.0) || !std::isfinite(m_radius) || !(m_angle > 0.0) || m_angle > kTwoPi + kAngleTolerance)
        return 0;
    const int spans = std::max(1, static_cast<int>(std::ceil(m_angle / (kTwoPi / 4.0) - kAngleTolerance)));
    const double span = m_angle / spans;
    const double w = std::cos(span / 2.0);
    ON_NurbsCurve arc;
    if (!arc.Create(m_dim, true, 3, 2 * spans + 1)) return 0;
    const auto at = [this](double angle, double radius) {
        const double c = radius * std::cos(angle), s = radius * std::sin(angle);
        return ON_3dPoint(m_center.x + c * m_xaxis.x + s * m_yaxis.x, m_center.y + c * m_xaxis.y + s * m_yaxis.y,
                          m_center.z + c * m_xaxis.z + s * m_yaxis.z);
    };
    const auto put = [&arc](int i, const ON_3dPoint& p, double weight) {
        const double cv[4] = {p.x, p.y, p.z, weight};
        double planar[3] = {p.x, p.y, weight};
        arc.SetCV(i, ON::euclidean_rational, arc.Dimension() == 2 ? planar : cv);
    };
    for (int s = 0; s <= spans; ++s) {
        // A full circle ends exactly on its start.
        const ON_3dPoint end = s == spans && IsClosed() ? at(0.0, m_radius) : at(s * span, m_radius);
        put(2 * s, end, 1.0);
        if (s < spans) put(2 * s + 1, at((s + 0.5) * span, m_radius / w), w);
        arc.SetKnot(2 * s, s * span);
        arc.SetKnot(2 * s + 1, s * span);
    }
    nurbs = arc;
    return 1;
}

ON_Curve* ON_ArcCurve::DuplicateCurve() const { return new ON_ArcCurve(*this); }
