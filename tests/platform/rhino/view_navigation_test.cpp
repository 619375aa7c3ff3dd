// The views' camera moves by the mouse and what a click reads off a view: an
// orbit keeps the target in the middle and turns the camera about it, a pan
// and a zoom keep the point under the mouse under it, a click meets the
// view's construction plane, and objects are found near a click or inside a
// window.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/opennurbs/ON_LineCurve.h"
#include "platform/opennurbs/ON_Viewport.h"
#include "platform/opennurbs/ON_Xform.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoObject.h"
#include "platform/rhino/RhinoViewNavigation.h"

namespace {

constexpr int kPortWidth = 400, kPortHeight = 300;

// A Top-like parallel view 40 x 30 units about the origin, or a perspective one from the front right, above.
ON_Viewport MakeView(bool perspective)
{
    ON_Viewport vp;
    vp.SetScreenPort(0, kPortWidth, kPortHeight, 0);
    if (perspective) {
        vp.SetCamera(ON_3dPoint(60, -80, 50), ON_3dPoint(-60, 80, -50), ON_3dPoint(0, 0, 1));
        vp.ChangeToPerspectiveProjection(std::sqrt(60.0 * 60 + 80 * 80 + 50 * 50), 50.0);
        vp.SetFrustumNearFar(1, 1000);
    } else {
        vp.SetCamera(ON_3dPoint(0, 0, 100), ON_3dPoint(0, 0, -1), ON_3dPoint(0, 1, 0));
        vp.SetFrustum(-20, 20, -15, 15, 1, 1000);
        vp.SetTargetPoint(ON_3dPoint(0, 0, 0));
    }
    return vp;
}

ON_3dPoint ScreenOf(const ON_Viewport& vp, const ON_3dPoint& world)
{
    ON_Xform xform;
    EXPECT_TRUE(vp.GetXform(ON::world_cs, ON::screen_cs, xform));
    return xform * world;
}

double Distance(const ON_3dPoint& a, const ON_3dPoint& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

TEST(ViewNavigation, OrbitTurnsTheCameraAboutTheTargetWhichStaysInTheMiddle)
{
    ON_Viewport vp = MakeView(true);
    const ON_3dPoint target = vp.TargetPoint(), before = vp.CameraLocation();
    ASSERT_TRUE(RhinoViewOrbit(vp, 40, 0));
    // The same distance from the target, elsewhere, still looking at it.
    EXPECT_NEAR(Distance(vp.CameraLocation(), target), Distance(before, target), 1e-9);
    EXPECT_GT(Distance(vp.CameraLocation(), before), 1.0);
    const ON_3dPoint middle = ScreenOf(vp, target);
    EXPECT_NEAR(middle.x, kPortWidth / 2.0, 1e-6);
    EXPECT_NEAR(middle.y, kPortHeight / 2.0, 1e-6);
    // A sideways drag turns about the world's z axis: the camera's height stays.
    EXPECT_NEAR(vp.CameraLocation().z, before.z, 1e-9);
    // Dragging down tilts it: the height changes, and dragging back up brings it home.
    ASSERT_TRUE(RhinoViewOrbit(vp, 0, 30));
    EXPECT_GT(std::abs(vp.CameraLocation().z - before.z), 1.0);
    ASSERT_TRUE(RhinoViewOrbit(vp, 0, -30));
    ASSERT_TRUE(RhinoViewOrbit(vp, -40, 0));
    EXPECT_NEAR(Distance(vp.CameraLocation(), before), 0.0, 1e-6);
}

TEST(ViewNavigation, PanAndZoomKeepThePointUnderTheMouseUnderIt)
{
    for (const bool perspective : {false, true}) {
        SCOPED_TRACE(perspective ? "perspective" : "parallel");
        ON_Viewport vp = MakeView(perspective);
        // A point at the target's depth, seen at some pixel.
        const ON_3dPoint seen = ScreenOf(vp, vp.TargetPoint());
        ASSERT_TRUE(RhinoViewPan(vp, 25, -10));
        const ON_3dPoint panned = ScreenOf(vp, MakeView(perspective).TargetPoint());
        EXPECT_NEAR(panned.x, seen.x + 25, 1e-6);
        EXPECT_NEAR(panned.y, seen.y - 10, 1e-6);

        ON_Viewport zoomed = MakeView(perspective);
        const int x = 300, y = 80;
        ON_Xform toScreen;
        ASSERT_TRUE(zoomed.GetXform(ON::world_cs, ON::screen_cs, toScreen));
        const ON_3dPoint targetOnScreen = toScreen * zoomed.TargetPoint();
        const double before = ScreenOf(zoomed, ON_3dPoint(0, 0, 0)).x;
        ASSERT_TRUE(RhinoViewZoomAt(zoomed, 2, x, y));
        // Two notches in: the picture grows by 1 / 0.8^2 about the middle of pixel (x, y).
        const double scale = 1.0 / (kZoomStep * kZoomStep);
        const ON_3dPoint after = ScreenOf(zoomed, MakeView(perspective).TargetPoint());
        EXPECT_NEAR(after.x, x + 0.5 + (targetOnScreen.x - x - 0.5) * scale, 1e-6);
        EXPECT_NEAR(after.y, y + 0.5 + (targetOnScreen.y - y - 0.5) * scale, 1e-6);
        EXPECT_NE(before, after.x);
        EXPECT_FALSE(RhinoViewZoomAt(zoomed, std::nan(""), x, y));
    }
}

TEST(ViewNavigation, AClickMeetsTheViewsConstructionPlane)
{
    struct Case {
        const char* name;
        ON_3dPoint location, direction, up;
        int axis; // the coordinate that is 0 on the plane
    };
    const Case cases[] = {
        {"Top", ON_3dPoint(0, 0, 100), ON_3dPoint(0, 0, -1), ON_3dPoint(0, 1, 0), 2},
        {"Front", ON_3dPoint(0, -100, 0), ON_3dPoint(0, 1, 0), ON_3dPoint(0, 0, 1), 1},
        {"Right", ON_3dPoint(100, 0, 0), ON_3dPoint(-1, 0, 0), ON_3dPoint(0, 0, 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ON_Viewport vp;
        vp.SetScreenPort(0, kPortWidth, kPortHeight, 0);
        vp.SetCamera(c.location, c.direction, c.up);
        vp.SetFrustum(-20, 20, -15, 15, 1, 1000);
        ON_3dPoint point;
        ASSERT_TRUE(RhinoViewPlanePoint(vp, 299, 74, &point));
        EXPECT_EQ(point[c.axis], 0.0);
        // The point is drawn where the click was (the middle of the pixel).
        const ON_3dPoint back = ScreenOf(vp, point);
        EXPECT_NEAR(back.x, 299.5, 1e-6);
        EXPECT_NEAR(back.y, 74.5, 1e-6);
    }
    // A perspective view meets the ground plane ahead of it, and not a ray that runs above the horizon.
    ON_Viewport vp = MakeView(true);
    ON_3dPoint point;
    ASSERT_TRUE(RhinoViewPlanePoint(vp, kPortWidth / 2, kPortHeight / 2, &point));
    EXPECT_EQ(point.z, 0.0);
    EXPECT_LT(Distance(point, vp.TargetPoint()), 1.0);
    // Looking level from above the ground, the top row's rays rise and never meet it.
    ASSERT_TRUE(vp.SetCamera(ON_3dPoint(0, -100, 10), ON_3dPoint(0, 1, 0), ON_3dPoint(0, 0, 1)));
    EXPECT_FALSE(RhinoViewPlanePoint(vp, kPortWidth / 2, 0, &point));
    EXPECT_TRUE(RhinoViewPlanePoint(vp, kPortWidth / 2, kPortHeight - 1, &point));
}

TEST(ViewNavigation, ObjectsAreFoundNearAClickOrInsideAWindow)
{
    CRhinoDoc& doc = *RhinoApp().ActiveDoc();
    RhinoApp().FileNew();
    const CRhinoObject* across = doc.AddCurveObject(ON_LineCurve(ON_3dPoint(-10, 0, 0), ON_3dPoint(10, 0, 0)));
    const CRhinoObject* corner = doc.AddCurveObject(ON_LineCurve(ON_3dPoint(12, 10, 0), ON_3dPoint(14, 12, 0)));
    ASSERT_NE(across, nullptr);
    ASSERT_NE(corner, nullptr);
    const ON_Viewport vp = MakeView(false); // 10 pixels a unit
    // On the line's middle, a few pixels off it, and well away from both.
    const ON_3dPoint middle = ScreenOf(vp, ON_3dPoint(0, 0, 0));
    const int x = static_cast<int>(middle.x), y = static_cast<int>(middle.y);
    EXPECT_LT(RhinoViewObjectDistance(vp, *across, x, y), 1.0);
    ASSERT_EQ(RhinoViewObjectsNear(vp, doc, x, y + 4).size(), 1u);
    EXPECT_EQ(RhinoViewObjectsNear(vp, doc, x, y + 4).front(), across);
    EXPECT_TRUE(RhinoViewObjectsNear(vp, doc, x, y + 30).empty());
    // A window round the short line alone, then round both.
    const ON_3dPoint a = ScreenOf(vp, ON_3dPoint(11, 13, 0)), b = ScreenOf(vp, ON_3dPoint(15, 9, 0));
    const auto inside = RhinoViewObjectsInside(vp, doc, static_cast<int>(a.x), static_cast<int>(a.y),
                                               static_cast<int>(b.x), static_cast<int>(b.y));
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside.front(), corner);
    EXPECT_EQ(RhinoViewObjectsInside(vp, doc, 0, 0, kPortWidth, kPortHeight).size(), 2u);
    RhinoApp().FileNew();
}

} // namespace
