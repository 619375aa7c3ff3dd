/*
 * Models a camera with its frustum and screen port and derives the transforms between world,
 * camera, clip and screen space. The camera looks along the negative m_z axis, and the frustum
 * sides are measured at the near distance, so in perspective a change of near has to scale them to
 * keep the view angle. Setters check their input before they store it. The transform, pixel scale
 * and zoom methods first ask IsValid, which keeps their divisors away from zero.
 */
#include "platform/opennurbs/ON_Viewport.h"

#include <algorithm>
#include <cmath>

namespace {

ON_3dPoint sub(const ON_3dPoint& a, const ON_3dPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
ON_3dPoint add(const ON_3dPoint& a, const ON_3dPoint& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
ON_3dPoint scaled(const ON_3dPoint& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(const ON_3dPoint& a, const ON_3dPoint& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
ON_3dPoint cross(const ON_3dPoint& a, const ON_3dPoint& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const ON_3dPoint& a) { return std::sqrt(dot(a, a)); }
bool finite(const ON_3dPoint& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// The eight corners of a valid box.
void corners(const ON_BoundingBox& box, ON_3dPoint out[8])
{
    // The bits of i pick the side on each axis: i = 5, binary 101, gives maximum x, minimum y and
    // maximum z.
    for (int i = 0; i < 8; ++i)
        out[i] = {(i & 1) ? box.m_max.x : box.m_min.x, (i & 2) ? box.m_max.y : box.m_min.y,
                  (i & 4) ? box.m_max.z : box.m_min.z};
}

ON_Xform rows(const double m[4][4]) { return ON_Xform(m); }

} // namespace

// Starts above the origin looking straight down. The half-width 20 * 640 / 480 is about 26.67,
// which fits a 640 by 480 port.
ON_Viewport::ON_Viewport()
    : m_location(0, 0, 100), m_x(1, 0, 0), m_y(0, 1, 0), m_z(0, 0, 1), m_target(0, 0, 0), m_left(-20 * 640.0 / 480.0),
      m_right(20 * 640.0 / 480.0), m_bottom(-20), m_top(20), m_near(1), m_far(1000)
{
}

bool ON_Viewport::ChangeToParallelProjection()
{
    if (m_projection == ON::parallel_view) return true;
    const double d = dot(sub(m_target, m_location), CameraDirection());
    // Perspective sides are measured at the near distance and parallel ones hold at any depth, so
    // they are enlarged to the size seen at the target. With near 1 and the target 100 away, a
    // half-height of 0.24 becomes 24. A target not in front of the camera leaves the sides
    // unscaled.
    const double s = d > 0 ? d / m_near : 1.0;
    m_left *= s;
    m_right *= s;
    m_bottom *= s;
    m_top *= s;
    m_projection = ON::parallel_view;
    return true;
}

bool ON_Viewport::ChangeToPerspectiveProjection(double target_distance, double lens_length)
{
    if (!(target_distance > 0) || !std::isfinite(target_distance) || !(lens_length > 0) || !std::isfinite(lens_length))
        return false;
    m_projection = ON::perspective_view;
    // The camera stays where it is and the target is placed in front of it.
    m_target = add(m_location, scaled(CameraDirection(), target_distance));
    const double n = target_distance * 0.01;
    // The ratio of half to near is 12 / lens_length, which Camera35mmLensLength inverts. Distance
    // 100 and lens 50 give near 1 and half 0.24, and 12 * 1 / 0.24 is 50 again.
    const double half = 12.0 * n / lens_length;
    const double width = std::abs(m_port_right - m_port_left), height = std::abs(m_port_bottom - m_port_top);
    const double aspect = height > 0 ? width / height : 1.0;
    double hw = half, hh = half;
    // The lens sets the shorter side and the longer one grows with the port: an aspect of 4/3
    // makes 0.24 high and 0.32 wide.
    if (aspect >= 1.0)
        hw = half * aspect;
    else
        hh = half / aspect;
    m_left = -hw;
    m_right = hw;
    m_bottom = -hh;
    m_top = hh;
    m_near = n;
    m_far = target_distance * 10.0;
    return true;
}

bool ON_Viewport::SetCameraLocation(const ON_3dPoint& location)
{
    if (!finite(location)) return false;
    m_location = location;
    return true;
}

bool ON_Viewport::SetCamera(const ON_3dPoint& location, const ON_3dPoint& direction, const ON_3dPoint& up)
{
    if (!finite(location) || !finite(direction) || !finite(up)) return false;
    const double dl = length(direction);
    if (!(dl > 0)) return false;
    // Reversed, because the camera looks along -z.
    const ON_3dPoint z = scaled(direction, -1.0 / dl);
    // Takes out the part of up that lies along z, so up need not be perpendicular to the
    // direction.
    ON_3dPoint y = sub(up, scaled(z, dot(up, z)));
    const double yl = length(y);
    // Nothing is left when up is zero or parallel to the direction, and no frame can be built. The
    // limit scales with up's length. The members are set only after this last check.
    if (!(yl > 1e-12 * std::max(1.0, length(up)))) return false;
    y = scaled(y, 1.0 / yl);
    m_location = location;
    m_z = z;
    m_y = y;
    // Y cross z completes a right-handed frame: direction (0,0,-1) with up (0,1,0) gives x =
    // (1,0,0).
    m_x = cross(y, z);
    return true;
}

ON_3dPoint ON_Viewport::CameraDirection() const { return scaled(m_z, -1.0); }

bool ON_Viewport::GetCameraFrame(ON_3dPoint& location, ON_3dPoint& x, ON_3dPoint& y, ON_3dPoint& z) const
{
    location = m_location;
    x = m_x;
    y = m_y;
    z = m_z;
    return true;
}

bool ON_Viewport::SetFrustum(double left, double right, double bottom, double top, double near_dist, double far_dist)
{
    for (double v : {left, right, bottom, top, near_dist, far_dist})
        if (!std::isfinite(v)) return false;
    if (!(left < right) || !(bottom < top) || !(near_dist < far_dist)) return false;
    // Perspective divides by the near distance, so it must be positive. A parallel view may have
    // its near plane behind the camera.
    if (m_projection == ON::perspective_view && !(near_dist > 0)) return false;
    m_left = left;
    m_right = right;
    m_bottom = bottom;
    m_top = top;
    m_near = near_dist;
    m_far = far_dist;
    return true;
}

bool ON_Viewport::GetFrustum(double* left, double* right, double* bottom, double* top, double* near_dist,
                             double* far_dist) const
{
    if (left) *left = m_left;
    if (right) *right = m_right;
    if (bottom) *bottom = m_bottom;
    if (top) *top = m_top;
    if (near_dist) *near_dist = m_near;
    if (far_dist) *far_dist = m_far;
    return true;
}

bool ON_Viewport::SetFrustumNearFar(double near_dist, double far_dist)
{
    if (!std::isfinite(near_dist) || !std::isfinite(far_dist) || !(near_dist < far_dist)) return false;
    if (m_projection == ON::perspective_view) {
        if (!(near_dist > 0)) return false;
        // Scaling the sides with near keeps the angle and the lens: near 1 to 2 takes a
        // half-height of 0.24 to 0.48.
        const double s = near_dist / m_near;
        m_left *= s;
        m_right *= s;
        m_bottom *= s;
        m_top *= s;
    }
    m_near = near_dist;
    m_far = far_dist;
    return true;
}

double ON_Viewport::Camera35mmLensLength() const
{
    if (m_projection != ON::perspective_view) return 0.0;
    // The shorter side is used because ChangeToPerspectiveProjection applies the lens to that one.
    const double half = 0.5 * std::min(m_right - m_left, m_top - m_bottom);
    return half > 0 ? 12.0 * m_near / half : 0.0;
}

bool ON_Viewport::SetScreenPort(int left, int right, int bottom, int top, int near_z, int far_z)
{
    // Only an empty port is refused. Left may exceed right and bottom may exceed top, as on
    // screens with y running down, so port sizes are taken as absolute values elsewhere.
    if (left == right || bottom == top) return false;
    m_port_left = left;
    m_port_right = right;
    m_port_bottom = bottom;
    m_port_top = top;
    m_port_near = near_z;
    m_port_far = far_z;
    return true;
}

bool ON_Viewport::GetScreenPort(int* left, int* right, int* bottom, int* top) const
{
    if (left) *left = m_port_left;
    if (right) *right = m_port_right;
    if (bottom) *bottom = m_port_bottom;
    if (top) *top = m_port_top;
    return true;
}

bool ON_Viewport::SetFrustumAspectToScreenPort()
{
    const double width = std::abs(m_port_right - m_port_left), height = std::abs(m_port_bottom - m_port_top);
    if (!(width > 0) || !(height > 0)) return false;
    const double centre = 0.5 * (m_left + m_right);
    // Height and centre are kept and only the width changes: a height of 40 on an 800 by 400 port
    // gives a half-width of 40.
    const double half = 0.5 * (m_top - m_bottom) * width / height;
    m_left = centre - half;
    m_right = centre + half;
    return true;
}

bool ON_Viewport::IsValid() const
{
    if (!finite(m_location) || std::abs(length(m_x) - 1) > 1e-9 || std::abs(length(m_y) - 1) > 1e-9 ||
        std::abs(length(m_z) - 1) > 1e-9)
        return false;
    if (!(m_left < m_right) || !(m_bottom < m_top) || !(m_near < m_far)) return false;
    if (m_projection == ON::perspective_view && !(m_near > 0)) return false;
    return m_port_left != m_port_right && m_port_bottom != m_port_top;
}

bool ON_Viewport::GetXform(ON::coordinate_system from, ON::coordinate_system to, ON_Xform& xform) const
{
    if (!IsValid() || from > ON::screen_cs || to > ON::screen_cs) return false;
    const ON_3dPoint& L = m_location;
    // The rows are the camera axes, and the last column moves the camera location to the origin.
    const double world_to_camera[4][4] = {{m_x.x, m_x.y, m_x.z, -dot(m_x, L)},
                                          {m_y.x, m_y.y, m_y.z, -dot(m_y, L)},
                                          {m_z.x, m_z.y, m_z.z, -dot(m_z, L)},
                                          {0, 0, 0, 1}};
    const double l = m_left, r = m_right, b = m_bottom, t = m_top, n = m_near, f = m_far;
    double camera_to_clip[4][4];
    if (m_projection == ON::perspective_view) {
        // After division by w, which is the depth in front of the camera, near lands on -1 and far
        // on +1.
        const double m[4][4] = {{2 * n / (r - l), 0, (r + l) / (r - l), 0},
                                {0, 2 * n / (t - b), (t + b) / (t - b), 0},
                                {0, 0, -(f + n) / (f - n), -2 * f * n / (f - n)},
                                {0, 0, -1, 0}};
        std::copy(&m[0][0], &m[0][0] + 16, &camera_to_clip[0][0]);
    } else {
        // The same -1 to +1 box as in perspective, but w stays 1, so size does not depend on
        // depth.
        const double m[4][4] = {{2 / (r - l), 0, 0, -(r + l) / (r - l)},
                                {0, 2 / (t - b), 0, -(t + b) / (t - b)},
                                {0, 0, -2 / (f - n), -(f + n) / (f - n)},
                                {0, 0, 0, 1}};
        std::copy(&m[0][0], &m[0][0] + 16, &camera_to_clip[0][0]);
    }
    const double pl = m_port_left, pr = m_port_right, pb = m_port_bottom, pt = m_port_top;
    const double pn = m_port_near, pf = m_port_far;
    // Maps -1..1 onto the port: with left 0 and right 800, x = -1, 0 and 1 become 0, 400 and 800.
    // A reversed port simply flips the axis.
    const double clip_to_screen[4][4] = {{0.5 * (pr - pl), 0, 0, 0.5 * (pr + pl)},
                                         {0, 0.5 * (pt - pb), 0, 0.5 * (pt + pb)},
                                         {0, 0, 0.5 * (pf - pn), 0.5 * (pf + pn)},
                                         {0, 0, 0, 1}};
    // Step i leads from system i to system i + 1, so this order must match the numbering of the
    // coordinate_system values.
    const ON_Xform steps[3] = {rows(world_to_camera), rows(camera_to_clip), rows(clip_to_screen)};
    const unsigned int lo = std::min(from, to), hi = std::max(from, to);
    ON_Xform forward = ON_Xform::Identity();
    // Each later step is multiplied on the left so that the earlier one acts first. Equal systems
    // leave the identity.
    for (unsigned int i = lo; i < hi; ++i) forward = steps[i] * forward;
    // The chain is always built upwards, and the opposite direction is its inverse. A failed
    // inversion leaves xform untouched.
    if (from > to && !forward.Invert()) return false;
    xform = forward;
    return true;
}

bool ON_Viewport::GetWorldToScreenScale(const ON_3dPoint& point, double* pixels_per_unit) const
{
    if (!pixels_per_unit || !IsValid() || !finite(point)) return false;
    double width = m_right - m_left;
    if (m_projection == ON::perspective_view) {
        const double depth = dot(sub(point, m_location), CameraDirection());
        if (!(depth > 0)) return false;
        // Widens the frustum from near to the point's depth: width 0.64 at near 1 is 64 at depth
        // 100, which on a 640 pixel port is 10 pixels per unit.
        width *= depth / m_near;
    }
    *pixels_per_unit = std::abs(m_port_right - m_port_left) / width;
    return true;
}

bool ON_Viewport::ZoomExtents(const ON_BoundingBox& box)
{
    if (!box.IsValid() || !IsValid()) return false;
    const ON_3dPoint centre = box.Center();
    ON_3dPoint c[8];
    corners(box, c);
    double hw = 0, hh = 0, radius = 0;
    for (const ON_3dPoint& p : c) {
        const ON_3dPoint v = sub(p, centre);
        // Half-extents along the camera's own axes fit the parallel view. The radius of the sphere
        // around the box fits the perspective one and the depth range.
        hw = std::max(hw, std::abs(dot(v, m_x)));
        hh = std::max(hh, std::abs(dot(v, m_y)));
        radius = std::max(radius, length(v));
    }
    // A point or a box seen edge-on still gets a view of some size around it.
    if (!(radius > 0)) radius = 1.0;
    if (hw < 1e-6 * radius && hh < 1e-6 * radius) hw = hh = radius;
    const double width = std::abs(m_port_right - m_port_left), height = std::abs(m_port_bottom - m_port_top);
    const double aspect = width / height;
    if (m_projection == ON::perspective_view) {
        // The shorter side's half-angle, from the lens.
        const double tangent = 12.0 / Camera35mmLensLength();
        // A sphere fits a cone of half-angle a at distance radius / sin(a), and the root over the
        // tangent is 1 / sin(a). The 1.05 leaves a margin: lens 50 has tangent 0.24, so radius 1
        // needs about 4.5.
        const double distance = 1.05 * radius * std::sqrt(1 + tangent * tangent) / tangent;
        // With a very wide angle the distance nears the radius and the difference could drop to
        // zero or below, so a small share of the distance keeps near positive.
        const double n = std::max(distance - 1.1 * radius, distance * 1e-3);
        double half_w = n * tangent, half_h = n * tangent;
        if (aspect >= 1.0)
            half_w *= aspect;
        else
            half_h /= aspect;
        m_location = add(centre, scaled(m_z, distance));
        m_left = -half_w;
        m_right = half_w;
        m_bottom = -half_h;
        m_top = half_h;
        m_near = n;
        m_far = distance + 1.1 * radius;
    } else {
        hw *= 1.1;
        hh *= 1.1;
        // The side that is too small for the port grows, so the box still fits: 1.1 by 1.1 on an
        // aspect of 2 becomes 2.2 by 1.1. This also fills in a half-extent of zero.
        if (hw / hh > aspect)
            hh = hw / aspect;
        else
            hw = hh * aspect;
        // Puts the whole sphere between near and far: radius 2 gives distance 5, near 1.5 and far
        // 8.5, with the sphere from 3 to 7.
        const double distance = 2 * radius + 1;
        m_location = add(centre, scaled(m_z, distance));
        m_left = -hw;
        m_right = hw;
        m_bottom = -hh;
        m_top = hh;
        m_near = distance - 1.5 * radius - 0.5;
        m_far = distance + 1.5 * radius + 0.5;
    }
    m_target = centre;
    return true;
}

bool ON_Viewport::SetClippingToBox(const ON_BoundingBox& box)
{
    if (!box.IsValid()) return false;
    ON_3dPoint c[8];
    corners(box, c);
    const ON_3dPoint direction = CameraDirection();
    double lo = 0, hi = 0;
    for (int i = 0; i < 8; ++i) {
        const double d = dot(sub(c[i], m_location), direction);
        // The first corner starts both limits, because starting from 0 would pull the camera's own
        // depth into the range.
        lo = i ? std::min(lo, d) : d;
        hi = i ? std::max(hi, d) : d;
    }
    // The second term keeps near and far apart for a flat box facing the camera: all corners at
    // depth 100 give a pad of 0.1 and a range of 99.9 to 100.1.
    const double pad = 0.05 * (hi - lo) + 1e-3 * std::max(1.0, std::abs(hi));
    if (m_projection == ON::perspective_view) {
        // A box with no corner in front of the camera cannot be clipped to in perspective.
        if (!(hi > 0)) return false;
        // When the box reaches behind the camera, near falls back to a small share of far: depths
        // -10 to 100 give far 105.6 and near 0.01056. SetFrustumNearFar then rescales the sides.
        return SetFrustumNearFar(std::max(lo - pad, (hi + pad) * 1e-4), hi + pad);
    }
    return SetFrustumNearFar(lo - pad, hi + pad);
}
