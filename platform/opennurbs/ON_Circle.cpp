#include "platform/opennurbs/ON_Circle.h"

#include <cmath>

#include "platform/opennurbs/ON_3dVector.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
// Three points whose spanned parallelogram is smaller than this share of the product of its sides are collinear.
constexpr double kCollinear = 1e-12;

bool finite(const ON_3dPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

} // namespace

bool ON_Circle::Create(const ON_3dPoint& p, const ON_3dPoint& q, const ON_3dPoint& r)
{
    if (!finite(p) || !finite(q) || !finite(r)) return false;
    const ON_3dVector u = q - p, v = r - p;
    const ON_3dVector w = ON_CrossProduct(u, v);
    const double uu = ON_DotProduct(u, u), vv = ON_DotProduct(v, v), ww = ON_DotProduct(w, w);
    if (!(uu > 0.0) || !(vv > 0.0) || !(std::sqrt(ww) > kCollinear * std::sqrt(uu * vv))) return false;
    // The circumcentre: p + (|v|^2 (w x u) + |u|^2 (v x w)) / (2 |w|^2).
    const ON_3dVector offset = (ON_CrossProduct(w, u) * vv + ON_CrossProduct(v, w) * uu) * (0.5 / ww);
    const ON_3dPoint centre = p + offset;
    ON_3dVector xaxis = p - centre;
    const double length = xaxis.Length();
    ON_3dVector zaxis = w;
    if (!xaxis.Unitize() || !zaxis.Unitize() || !std::isfinite(length)) return false;
    ON_Plane frame;
    frame.origin = centre;
    frame.xaxis = xaxis;
    frame.zaxis = zaxis;
    frame.yaxis = ON_CrossProduct(zaxis, xaxis);
    frame.UpdateEquation();
    plane = frame;
    radius = length;
    return true;
}

bool ON_Circle::IsValid() const { return plane.IsValid() && std::isfinite(radius) && radius > 0.0; }

ON_3dPoint ON_Circle::PointAt(double t) const
{
    return plane.origin + plane.xaxis * (radius * std::cos(t)) + plane.yaxis * (radius * std::sin(t));
}

bool ON_Arc::Create(const ON_3dPoint& start, const ON_3dPoint& middle, const ON_3dPoint& end)
{
    ON_Circle circle;
    if (!circle.Create(start, middle, end)) return false;
    // The points run counter-clockwise about the normal, so the end's angle is the turn through the middle.
    const ON_3dVector d = end - circle.plane.origin;
    double turn = std::atan2(ON_DotProduct(d, circle.plane.yaxis), ON_DotProduct(d, circle.plane.xaxis));
    if (turn <= 0.0) turn += kTwoPi;
    if (!(turn > 0.0)) return false;
    static_cast<ON_Circle&>(*this) = circle;
    angle = turn;
    return true;
}

bool ON_Arc::IsValid() const { return ON_Circle::IsValid() && angle > 0.0 && angle <= kTwoPi; }
