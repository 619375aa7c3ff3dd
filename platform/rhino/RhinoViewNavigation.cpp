/*
 * Turns mouse input into camera changes on an ON_Viewport and turns pixels back into world points
 * and picked objects. The orbit, pan, zoom and plane-point functions first copy the camera,
 * frustum and screen port into a Frame, then compute from that copy, so no later setter disturbs
 * the numbers in use. Orbit, pan and perspective zoom set the camera first and the target only if
 * that succeeded; zoom in a parallel view resizes the frustum instead. Picking goes the other way,
 * projecting world points to the screen and measuring there in pixels.
 */
#include "platform/rhino/RhinoViewNavigation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/opennurbs/ON_Curve.h"
#include "platform/opennurbs/ON_Mesh.h"
#include "platform/opennurbs/ON_NurbsCurve.h"
#include "platform/opennurbs/ON_Point.h"
#include "platform/opennurbs/ON_Viewport.h"
#include "platform/opennurbs/ON_Xform.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoObject.h"

namespace {

// ON_3dPoint serves for positions and for vectors alike in these helpers.
ON_3dPoint add(const ON_3dPoint& a, const ON_3dPoint& b) { return ON_3dPoint(a.x + b.x, a.y + b.y, a.z + b.z); }
ON_3dPoint sub(const ON_3dPoint& a, const ON_3dPoint& b) { return ON_3dPoint(a.x - b.x, a.y - b.y, a.z - b.z); }
ON_3dPoint scaled(const ON_3dPoint& a, double s) { return ON_3dPoint(a.x * s, a.y * s, a.z * s); }
double dot(const ON_3dPoint& a, const ON_3dPoint& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
ON_3dPoint cross(const ON_3dPoint& a, const ON_3dPoint& b)
{
    return ON_3dPoint(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The vector turned by `angle` about the unit axis (Rodrigues).
ON_3dPoint turned(const ON_3dPoint& v, const ON_3dPoint& axis, double angle)
{
    // The axis must have unit length, or the result is scaled as well as turned. Positive angles
    // run counterclockwise seen from the axis tip: (1,0,0) about (0,0,1) by 90 degrees gives
    // (0,1,0).
    const double c = std::cos(angle), s = std::sin(angle);
    return add(add(scaled(v, c), scaled(cross(axis, v), s)), scaled(axis, dot(axis, v) * (1 - c)));
}

struct Frame {
    ON_3dPoint location, x, y, z;
    double left = 0, right = 0, bottom = 0, top = 0, nearDist = 0, farDist = 0;
    int portLeft = 0, portRight = 0, portBottom = 0, portTop = 0;
};

bool frameOf(const ON_Viewport& vp, Frame* f)
{
    if (!vp.IsValid()) return false;
    vp.GetCameraFrame(f->location, f->x, f->y, f->z);
    vp.GetFrustum(&f->left, &f->right, &f->bottom, &f->top, &f->nearDist, &f->farDist);
    vp.GetScreenPort(&f->portLeft, &f->portRight, &f->portBottom, &f->portTop);
    // cameraPoint divides by the port's width and height, so a port with no extent is refused
    // here. Differences are signed, so either vertical order of top and bottom works.
    return f->portRight != f->portLeft && f->portBottom != f->portTop;
}

// The pixel's point on the near plane in camera coordinates (x right, y up).
void cameraPoint(const Frame& f, double px, double py, double* u, double* v)
{
    *u = f.left + (px - f.portLeft) / (f.portRight - f.portLeft) * (f.right - f.left);
    *v = f.top + (py - f.portTop) / (f.portBottom - f.portTop) * (f.bottom - f.top);
}

// The pixel's ray in world coordinates: a point on it and its direction.
void rayOf(const ON_Viewport& vp, const Frame& f, double px, double py, ON_3dPoint* from, ON_3dPoint* direction)
{
    double u = 0, v = 0;
    // The half pixel aims at the pixel's centre. With a port 0 to 200 wide and a frustum from -1
    // to 1, pixel 99 gives 99.5 / 200 * 2 - 1 = -0.005. The perspective direction is not
    // normalised: its forward part is nearDist.
    cameraPoint(f, px + 0.5, py + 0.5, &u, &v);
    const ON_3dPoint across = add(scaled(f.x, u), scaled(f.y, v));
    if (vp.IsPerspectiveProjection()) {
        *from = f.location;
        *direction = sub(across, scaled(f.z, f.nearDist));
    } else {
        *from = add(f.location, across);
        *direction = scaled(f.z, -1.0);
    }
}

// World units per pixel at the depth of the point (the target's, for a perspective view).
double unitsPerPixel(const ON_Viewport& vp, const ON_3dPoint& at)
{
    double pixels = 0;
    // The scale comes as pixels per world unit and is inverted; 0 stands for failure, which the
    // caller has to test.
    return vp.GetWorldToScreenScale(at, &pixels) && pixels > 0 ? 1.0 / pixels : 0.0;
}

bool toScreen(const ON_Xform& xform, const ON_3dPoint& world, double* x, double* y)
{
    const ON_3dPoint p = xform * world;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    *x = p.x;
    *y = p.y;
    return true;
}

double segmentDistance(double ax, double ay, double bx, double by, double px, double py)
{
    const double dx = bx - ax, dy = by - ay, length = dx * dx + dy * dy;
    // Parameter of the nearest point on the line; a segment of no length takes its start. For
    // (0,0)-(10,0) and the point (13,4), t is 1.3, clamped to 1, and the distance is 5.
    double t = length > 0 ? ((px - ax) * dx + (py - ay) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(ax + t * dx - px, ay + t * dy - py);
}

// The curve's points, enough of them along each span to follow it within a pixel at any usual zoom.
std::vector<ON_3dPoint> curvePoints(const ON_Curve& curve)
{
    ON_NurbsCurve nurbs;
    std::vector<ON_3dPoint> points;
    if (!curve.GetNurbForm(nurbs) || nurbs.CVCount() < 2) return points;
    const int order = nurbs.Order();
    // The curve's domain lies between these two knots, the outer ones only shaping the ends. An
    // order 4 curve with 7 control points runs from knot 2 to knot 6 and has 4 spans, so 64 steps
    // and 65 points.
    const double start = nurbs.Knot(order - 2), end = nurbs.Knot(nurbs.CVCount() - 1);
    const int perSpan = order > 2 ? 16 : 1;
    const int spans = std::max(1, nurbs.CVCount() - order + 1);
    const int count = spans * perSpan;
    for (int i = 0; i <= count; ++i) points.push_back(nurbs.PointAt(start + (end - start) * i / count));
    return points;
}

bool pickable(const CRhinoObject* object)
{
    return object != nullptr && !object->IsDeleted() && object->IsVisible() && object->IsSelectable(true);
}

} // namespace

bool RhinoViewOrbit(ON_Viewport& vp, int dx, int dy)
{
    Frame f;
    if (!frameOf(vp, &f)) return false;
    const ON_3dPoint target = vp.TargetPoint();
    const ON_3dPoint worldZ(0, 0, 1);
    ON_3dPoint offset = sub(f.location, target), up = f.y;
    // Dragging right brings the model's right side toward the viewer: the camera goes the other way.
    const double yaw = -dx * kOrbitRadiansPerPixel, pitch = -dy * kOrbitRadiansPerPixel;
    // Yaw turns about world Z, which keeps the horizon level; the side axis gets the same yaw
    // before it serves as the pitch axis. Offset and up take identical turns, so the distance to
    // the target stays and pitching over the pole needs no special case.
    offset = turned(offset, worldZ, yaw);
    up = turned(up, worldZ, yaw);
    const ON_3dPoint side = turned(f.x, worldZ, yaw);
    offset = turned(offset, side, pitch);
    up = turned(up, side, pitch);
    const ON_3dPoint location = add(target, offset);
    // The view direction is the reversed offset, so the camera faces the target afterwards even if
    // it did not before.
    if (!vp.SetCamera(location, scaled(offset, -1.0), up)) return false;
    vp.SetTargetPoint(target);
    return true;
}

bool RhinoViewPan(ON_Viewport& vp, int dx, int dy)
{
    Frame f;
    if (!frameOf(vp, &f)) return false;
    const double units = unitsPerPixel(vp, vp.TargetPoint());
    // Written as a negation so that NaN is refused along with 0. At 20 pixels per unit, units is
    // 0.05, and a drag of 10 pixels right moves the camera 0.5 to its left.
    if (!(units > 0)) return false;
    // The scene follows the mouse: the camera moves against the drag (screen y runs down).
    const ON_3dPoint move = add(scaled(f.x, -dx * units), scaled(f.y, dy * units));
    // Camera and target shift by the same vector, which preserves the view direction and the
    // target's depth.
    if (!vp.SetCameraLocation(add(f.location, move))) return false;
    vp.SetTargetPoint(add(vp.TargetPoint(), move));
    return true;
}

bool RhinoViewZoomAt(ON_Viewport& vp, double notches, int x, int y)
{
    Frame f;
    if (!frameOf(vp, &f)) return false;
    // The share of the distance or frustum size that remains: 0 notches give 1, no change. An
    // extreme count can overflow to infinity or underflow to 0, which would collapse the view, so
    // both are refused.
    const double keep = std::pow(kZoomStep, notches);
    if (!std::isfinite(keep) || !(keep > 0)) return false;
    if (vp.IsPerspectiveProjection()) {
        // Camera and target move toward the point under the cursor at the target's depth: the picture grows
        // about it and it stays under the cursor.
        ON_3dPoint from, direction;
        rayOf(vp, f, x, y, &from, &direction);
        // The camera looks along -z, so depth is positive only for a target in front of it.
        const double depth = dot(sub(vp.TargetPoint(), f.location), scaled(f.z, -1.0));
        const double along = dot(direction, scaled(f.z, -1.0));
        if (!(depth > 0) || !(along > 0)) return false;
        // Stretches the ray until its forward part equals the target's depth: with along 2 and
        // depth 10 the factor is 5.
        const ON_3dPoint under = add(from, scaled(direction, depth / along));
        const ON_3dPoint target = add(under, scaled(sub(vp.TargetPoint(), under), keep));
        // Camera and target shrink toward the same point by the same factor, so the direction
        // between them holds while their distance is multiplied by keep.
        if (!vp.SetCameraLocation(add(under, scaled(sub(f.location, under), keep)))) return false;
        vp.SetTargetPoint(target);
        return true;
    }
    double u = 0, v = 0;
    cameraPoint(f, x + 0.5, y + 0.5, &u, &v);
    // Scales the frustum about the cursor. With left -10, right 10, u 5 and keep 0.5 the new sides
    // are -2.5 and 7.5, and u still sits three quarters of the way across.
    return vp.SetFrustum(u + (f.left - u) * keep, u + (f.right - u) * keep, v + (f.bottom - v) * keep,
                         v + (f.top - v) * keep, f.nearDist, f.farDist);
}

bool RhinoViewPlanePoint(const ON_Viewport& vp, int x, int y, ON_3dPoint* point)
{
    Frame f;
    if (!frameOf(vp, &f)) return false;
    ON_3dPoint from, direction;
    rayOf(vp, f, x, y, &from, &direction);
    // A parallel camera looking along a world axis draws on the plane through the origin facing it.
    ON_3dPoint normal(0, 0, 1);
    // Perspective views always use the plane z = 0. In a parallel view the largest component of
    // the camera's z axis picks the normal; a tie with z falls to the z plane.
    if (!vp.IsPerspectiveProjection()) {
        const ON_3dPoint& z = f.z;
        if (std::abs(z.y) > std::abs(z.x) && std::abs(z.y) > std::abs(z.z))
            normal = ON_3dPoint(0, 1, 0);
        else if (std::abs(z.x) > std::abs(z.z))
            normal = ON_3dPoint(1, 0, 0);
    }
    const double across = dot(direction, normal);
    // A ray almost parallel to the plane has no usable crossing; *point is left untouched on
    // failure.
    if (std::abs(across) < 1e-12) return false;
    const double t = -dot(from, normal) / across;
    // In perspective a crossing at or behind the camera is not visible. A parallel ray may cross
    // on either side of its starting point.
    if (vp.IsPerspectiveProjection() && !(t > 0)) return false;
    *point = add(from, scaled(direction, t));
    // Exactly on the plane, whatever rounding gave.
    if (normal.x != 0) point->x = 0;
    if (normal.y != 0) point->y = 0;
    if (normal.z != 0) point->z = 0;
    return true;
}

// Distance in pixels from the pixel's centre, or -1 when none can be given: no transform, a point
// that does not project to finite coordinates, or geometry that yields no points.
double RhinoViewObjectDistance(const ON_Viewport& vp, const CRhinoObject& object, int x, int y)
{
    ON_Xform xform;
    if (!vp.GetXform(ON::world_cs, ON::screen_cs, xform)) return -1;
    const double px = x + 0.5, py = y + 0.5;
    const ON_Object* geometry = object.Geometry();
    std::vector<ON_3dPoint> points;
    bool joined = false;
    if (const ON_Curve* curve = ON_Curve::Cast(geometry)) {
        points = curvePoints(*curve);
        joined = true;
    } else if (const ON_Point* single = ON_Point::Cast(geometry)) {
        points.push_back(single->point);
    } else if (const ON_Mesh* mesh = ON_Mesh::Cast(geometry)) {
        // A mesh is measured to its vertices alone, so a pixel within a large face counts its
        // distance to the nearest corner.
        for (int i = 0; i < mesh->VertexCount(); ++i)
            points.push_back(ON_3dPoint(mesh->m_V[i].x, mesh->m_V[i].y, mesh->m_V[i].z));
    }
    double best = std::numeric_limits<double>::infinity();
    double lastX = 0, lastY = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        double sx = 0, sy = 0;
        if (!toScreen(xform, points[i], &sx, &sy)) return -1;
        // Curve samples after the first are measured as segments from the previous one; lastX and
        // lastY are meaningful only from the second point on.
        best = std::min(best,
                        joined && i > 0 ? segmentDistance(lastX, lastY, sx, sy, px, py) : std::hypot(sx - px, sy - py));
        lastX = sx;
        lastY = sy;
    }
    return std::isfinite(best) ? best : -1;
}

std::vector<const CRhinoObject*> RhinoViewObjectsNear(const ON_Viewport& vp, const CRhinoDoc& doc, int x, int y)
{
    std::vector<std::pair<double, const CRhinoObject*>> near;
    for (const CRhinoObject* object : doc.Objects()) {
        if (!pickable(object)) continue;
        const double distance = RhinoViewObjectDistance(vp, *object, x, y);
        // The lower bound matters, since -1 would otherwise pass as the nearest hit.
        if (distance >= 0 && distance <= kPickPixels) near.emplace_back(distance, object);
    }
    // Nearest first; the stable sort leaves objects at equal distance in document order.
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const CRhinoObject*> objects;
    for (const auto& [distance, object] : near) objects.push_back(object);
    return objects;
}

std::vector<const CRhinoObject*> RhinoViewObjectsInside(const ON_Viewport& vp, const CRhinoDoc& doc, int x0, int y0,
                                                        int x1, int y1)
{
    ON_Xform xform;
    std::vector<const CRhinoObject*> inside;
    if (!vp.GetXform(ON::world_cs, ON::screen_cs, xform)) return inside;
    // The two corners may come in any order, so a drag in any direction works.
    const double left = std::min(x0, x1), right = std::max(x0, x1), top = std::min(y0, y1), bottom = std::max(y0, y1);
    for (const CRhinoObject* object : doc.Objects()) {
        if (!pickable(object)) continue;
        const ON_BoundingBox box = object->BoundingBox();
        if (!box.IsValid()) continue;
        bool all = true;
        // An object counts as inside when all eight corners of its bounding box do, which is
        // stricter than testing the geometry itself. The bits of the index choose max or min:
        // corner 5 takes max x, min y, max z.
        for (int corner = 0; corner < 8 && all; ++corner) {
            const ON_3dPoint p((corner & 1) ? box.m_max.x : box.m_min.x, (corner & 2) ? box.m_max.y : box.m_min.y,
                               (corner & 4) ? box.m_max.z : box.m_min.z);
            double sx = 0, sy = 0;
            all = toScreen(xform, p, &sx, &sy) && sx >= left && sx <= right && sy >= top && sy <= bottom;
        }
        if (all) inside.push_back(object);
    }
    return inside;
}
