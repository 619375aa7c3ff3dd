/*
 * Answers pick, snap and region queries against one host view. The distance, hit and projection
 * queries load a fresh Projection from m_pickView on each call, so a moved camera counts at the
 * next query and no projection is cached. World points are first tested or cut against the near
 * plane, then projected to pixels, then compared in 2D with the pick point. The pick view must be
 * set beforehand and still be alive, since only null is checked. The rest hands out the single
 * instance and looks up views through the host application.
 */
#include "display/ViewState.h"

#include <algorithm>
#include <cmath>

#include "platform/opennurbs/ON_Viewport.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoView.h"
#include "platform/rhino/CRhinoViewport.h"

namespace {

CViewState* instance = nullptr;

} // namespace

CViewState* CViewState::GetInstance()
{
    if (!instance) instance = new CViewState;
    return instance;
}

void CViewState::ReleaseInstance()
{
    // Deleting null does nothing, so repeated calls are harmless. The reset to null lets
    // GetInstance build a new object; pointers handed out earlier dangle from here on.
    delete instance;
    instance = nullptr;
}

CViewState::CViewState() : shaded(1), allEdges(1), edgesOverShading(1), extraWire(0) {}

double* CViewState::GetPickTolerance(double* tolerance) const
{
    if (tolerance) *tolerance = 0.1;
    return tolerance;
}

namespace {

struct Screen {
    double x, y;
};

// The pick view's projection: world to screen, and the camera frame to tell what lies behind the camera.
struct Projection {
    ON_Xform toScreen;
    ON_3dPoint location, z;
    bool perspective = false;
    double nearDistance = 0.0;

    // On false the members may be only partly filled, so callers must drop the projection.
    bool Load(const CRhinoView* view)
    {
        if (!view) return false;
        const ON_Viewport& vp = view->Viewport().VP();
        if (!vp.GetXform(ON::world_cs, ON::screen_cs, toScreen)) return false;
        location = vp.CameraLocation();
        z = vp.CameraZ();
        perspective = vp.IsPerspectiveProjection();
        double l, r, b, t, f;
        if (!vp.GetFrustum(&l, &r, &b, &t, &nearDistance, &f)) return false;
        return true;
    }
    // Depth in front of the camera (positive ahead).
    double Depth(const Point3& p) const
    {
        // The camera's z axis points back towards the viewer, hence the minus sign. With the
        // camera at (0,0,10), z = (0,0,1) and p = (0,0,4), the result is 6.
        return -((p.x - location.x) * z.x + (p.y - location.y) * z.y + (p.z - location.z) * z.z);
    }
    bool Visible(const Point3& p) const { return !perspective || Depth(p) >= nearDistance; }
    Screen Project(const Point3& p) const
    {
        // The transform divides by the homogeneous weight, so in a perspective view points must
        // pass Visible or ClipToNear first; one behind the camera would land mirrored on the
        // screen.
        const ON_3dPoint s = toScreen * ON_3dPoint(p.x, p.y, p.z);
        return {s.x, s.y};
    }
};

Point3 At(const double* p) { return {p[0], p[1], p[2]}; }

double SegmentDistance(Screen pick, Screen a, Screen b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = 0.0;
    // Zero length keeps t at 0 and measures to a. The clamp stops at the ends: pick (13,4) against
    // (0,0)-(10,0) gives t = 1.3, cut to 1, and a distance of 5.
    if (length2 > 0.0) t = std::clamp(((pick.x - a.x) * dx + (pick.y - a.y) * dy) / length2, 0.0, 1.0);
    return std::hypot(pick.x - (a.x + t * dx), pick.y - (a.y + t * dy));
}

// The part of the segment a-b in front of a perspective camera's near plane; false when none is.
bool ClipToNear(const Projection& view, Point3& a, Point3& b)
{
    if (!view.perspective) return true;
    const double da = view.Depth(a) - view.nearDistance, db = view.Depth(b) - view.nearDistance;
    if (da < 0.0 && db < 0.0) return false;
    if (da >= 0.0 && db >= 0.0) return true;
    // The signs differ here, so the divisor cannot be zero. With da = -2 and db = 6, t is 0.25 and
    // a moves a quarter of the way to b.
    const double t = da / (da - db);
    const Point3 cut{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
    (da < 0.0 ? a : b) = cut;
    return true;
}

// Twice the signed area of o, a, b: the sign tells on which side of the line o-a the point b lies,
// and zero means collinear.
double Cross(Screen o, Screen a, Screen b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

} // namespace

double CViewState::PickDistance(const double* first, const double* second, const void* pickContext, void*) const
{
    if (!pickContext || !first || !second) return -1.0;
    const auto* pick = static_cast<const PickContext*>(pickContext);
    Projection view;
    if (!view.Load(m_pickView)) return VIEW_PICK_FAR;
    Point3 a = At(first), b = At(second);
    // Clipping changes the local copies, so the caller's points stay as they were.
    if (!ClipToNear(view, a, b)) return VIEW_PICK_FAR;
    return SegmentDistance({pick->x, pick->y}, view.Project(a), view.Project(b));
}

int CViewState::PickSegmentHit(const double* first, const double* second, const void* pickContext, void*) const
{
    if (!pickContext || !first || !second) return -1;
    const auto* pick = static_cast<const PickContext*>(pickContext);
    Projection view;
    if (!view.Load(m_pickView)) return 0;
    const Point3 a = At(first), b = At(second);
    // Unlike PickDistance, nothing is clipped: one hidden end rules out the whole segment.
    if (!view.Visible(a) || !view.Visible(b)) return 0;
    const Screen sa = view.Project(a), sb = view.Project(b);
    // This tests the box, not the line: for (10,10)-(50,50) a pick at (45,12) counts although it
    // lies about 23 pixels from the segment.
    const bool inX = pick->x >= std::min(sa.x, sb.x) && pick->x <= std::max(sa.x, sb.x);
    const bool inY = pick->y >= std::min(sa.y, sb.y) && pick->y <= std::max(sa.y, sb.y);
    return inX && inY ? 1 : 0;
}

double CViewState::PickTriangleDistance(const void* triangle, const void* pickContext, int* hit) const
{
    if (!pickContext || !triangle) return -1.0;
    const auto* pick = static_cast<const PickContext*>(pickContext);
    const auto* corners = static_cast<const double(*)[3]>(triangle);
    // The returns after this point go through report, which keeps *hit in step with the distance.
    const auto report = [hit](double distance, bool isHit) {
        if (hit) *hit = isHit ? 1 : 0;
        return distance;
    };
    Projection view;
    if (!view.Load(m_pickView)) return report(VIEW_PICK_FAR, false);
    Point3 p[3];
    for (int k = 0; k < 3; ++k) p[k] = At(corners[k]);
    // A triangle reaching behind the camera is measured by its visible outline only.
    bool allVisible = true;
    for (const Point3& corner : p) allVisible = allVisible && view.Visible(corner);
    const Screen at{pick->x, pick->y};
    if (allVisible) {
        const Screen s0 = view.Project(p[0]), s1 = view.Project(p[1]), s2 = view.Project(p[2]);
        // Equal signs mean inside, for either winding. Corners (0,0), (10,0), (0,10) with the pick
        // at (2,2) give 20, 60 and 20.
        const double c0 = Cross(s0, s1, at), c1 = Cross(s1, s2, at), c2 = Cross(s2, s0, at);
        // Seen edge-on, the three corners are collinear, and a pick anywhere on their line would
        // give three zeros and pass as inside. Such triangles go to the outline distance instead.
        const bool degenerate = Cross(s0, s1, s2) == 0.0;
        if (!degenerate && ((c0 >= 0 && c1 >= 0 && c2 >= 0) || (c0 <= 0 && c1 <= 0 && c2 <= 0)))
            return report(0.0, true);
    }
    // Stays at this value when all three edges are clipped away, which also reports no hit.
    double best = VIEW_PICK_FAR;
    for (int k = 0; k < 3; ++k) {
        Point3 a = p[k], b = p[(k + 1) % 3];
        if (!ClipToNear(view, a, b)) continue;
        best = std::min(best, SegmentDistance(at, view.Project(a), view.Project(b)));
    }
    // The limit is strict: 4.9 pixels is a hit, 5.0 is not. The value from GetPickTolerance plays
    // no part here.
    return report(best, best < 5.0);
}

void CViewState::GetPickFrame(Csys* frame) const
{
    if (!frame) return;
    *frame = Csys{{0, 0, 0}, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
    // The world frame is already stored, so both early returns leave the caller a complete frame.
    if (!m_pickView) return;
    ON_3dPoint location, x, y, z;
    if (!m_pickView->Viewport().VP().GetCameraFrame(location, x, y, z)) return;
    *frame = Csys{{location.x, location.y, location.z}, {{x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z}}};
}

bool CViewState::ProjectToScreen(const Point3& point, double* x, double* y) const
{
    Projection view;
    if (!view.Load(m_pickView) || !view.Visible(point)) return false;
    const Screen s = view.Project(point);
    if (x) *x = s.x;
    if (y) *y = s.y;
    return true;
}

bool CViewState::GetEyeDirection(const Point3& at, Point3* direction) const
{
    if (!m_pickView || !direction) return false;
    const ON_Viewport& vp = m_pickView->Viewport().VP();
    // A parallel view has one direction for all points; a perspective view replaces it with the
    // vector from the point to the camera.
    ON_3dPoint d = vp.CameraZ();
    if (vp.IsPerspectiveProjection()) {
        const ON_3dPoint eye = vp.CameraLocation();
        d = ON_3dPoint(eye.x - at.x, eye.y - at.y, eye.z - at.z);
    }
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The negated comparison also rejects a NaN length.
    if (!(length > 1e-14)) return false;
    *direction = {d.x / length, d.y / length, d.z / length};
    return true;
}

CRhinoView* CViewState::GetActiveView() const { return RhinoApp().ActiveView(); }

namespace {

// The views of the active document, standard and page views alike.
int activeDocumentViews(ON_SimpleArray<CRhinoView*>& views)
{
    const CRhinoDoc* doc = RhinoApp().ActiveDoc();
    return doc ? doc->GetViewList(views, true, true) : 0;
}

} // namespace

int CViewState::GetViewCount() const
{
    // The list is built anew on each call, so an index is good only while the host's set of views
    // stays the same.
    ON_SimpleArray<CRhinoView*> views;
    activeDocumentViews(views);
    return views.Count();
}

CRhinoView* CViewState::GetView(int index) const
{
    ON_SimpleArray<CRhinoView*> views;
    activeDocumentViews(views);
    return index >= 0 && index < views.Count() ? views[index] : nullptr;
}
