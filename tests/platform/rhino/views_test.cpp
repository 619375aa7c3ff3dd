// The host's views: cameras, redraw order, draw callbacks, display modes and
// captured pictures read back by an independent PNG reader.

#include <GL/gl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/mfc/dialog_lines.h"
#include "platform/rhino/CRhinoScript.h"
#include "platform/rhino/rhino_test_support.h"
#include "platform/rhino/view_picture.h"


namespace {

using rhino_test::DocumentTest;

// ViewTest opens its four views at this size, and the pixel loops and the conversion to OpenGL's
// rows below count on it.
constexpr int kWidth = 200;
constexpr int kHeight = 150;

using rhino_test::CaptureAndRead;
using rhino_test::FromColor;
using rhino_test::Picture;
using rhino_test::ReadPicture;
using rhino_test::Rgb;
using rhino_test::TempPicture;
using rhino_test::ToScreen;

// Pixels are compared with these for exact equality, so a drawing that blended or smoothed its
// edges would no longer match.
const Rgb kBackground = FromColor(RhinoViewBackgroundColor);
const Rgb kBlack{0, 0, 0};
const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};
const Rgb kBlue{0, 0, 255};

// Points along a curve, closer together than a pixel in any of the test views.
std::vector<ON_3dPoint> SampleCurve(const ON_Curve& curve, int count = 800)
{
    ON_NurbsCurve nurbs;
    std::vector<ON_3dPoint> points;
    // A curve without a NURBS form gives an empty list.
    if (!curve.GetNurbForm(nurbs)) return points;
    // openNURBS leaves out the extra knot at each end, so the domain runs from knot[order - 2] to
    // knot[cv count - 1]: for a cubic with 4 control points, from knot 2 to knot 3 of 6.
    const double t0 = nurbs.Knot(nurbs.Order() - 2), t1 = nurbs.Knot(nurbs.CVCount() - 1);
    // Both ends are included, so a count of 800 gives 801 points.
    for (int i = 0; i <= count; ++i) points.push_back(nurbs.PointAt(t0 + (t1 - t0) * i / count));
    return points;
}

// One quad in the plane z = 0. By the right-hand rule the counter-clockwise order faces +z,
// towards the Top camera, and the other order faces away from it.
ON_Mesh SquareOnMesh(double x0, double y0, double size, bool counter_clockwise)
{
    ON_Mesh mesh;
    mesh.m_V = {{float(x0), float(y0), 0},
                {float(x0 + size), float(y0), 0},
                {float(x0 + size), float(y0 + size), 0},
                {float(x0), float(y0 + size), 0}};
    ON_MeshFace face;
    if (counter_clockwise) {
        face.vi[0] = 0, face.vi[1] = 1, face.vi[2] = 2, face.vi[3] = 3;
    } else {
        // The same four corners from the same start, walked the other way round; only the facing
        // changes.
        face.vi[0] = 0, face.vi[1] = 3, face.vi[2] = 2, face.vi[3] = 1;
    }
    mesh.m_F.push_back(face);
    return mesh;
}

// Writes what each slot of a redraw does, as one line per call.
class RecordingCallback : public CRhinoDrawCallback {
public:
    std::vector<std::string> calls;
    // Left as it is, the box is empty and adds nothing to a view's extents; a test sets it to make
    // the view take in more.
    ON_BoundingBox box;
    // Runs inside the slot that is being recorded, so a test can look at the OpenGL state there,
    // or add and remove callbacks in the middle of a redraw.
    std::function<void(const char*, CRhinoViewport&)> during;

    ON_BoundingBox BoundingBox(CRhinoViewport& vp, CRhinoDoc&) override
    {
        Note("box", vp);
        return box;
    }
    void DrawPassOne(CRhinoViewport& vp, CRhinoDoc&) override { Note("one", vp); }
    void DrawPassTwo(CRhinoViewport& vp, CRhinoDoc&) override { Note("two", vp); }
    void DrawPassThree(CRhinoViewport& vp, CRhinoDoc&) override { Note("three", vp); }
    void DrawDecorations(CRhinoViewport& vp, CRhinoDoc&) override { Note("decorations", vp); }
    void DrawEverything(CRhinoViewport& vp, CRhinoDoc&) override { Note("everything", vp); }

private:
    // The call is recorded before the hook runs, so it counts even when the hook removes this
    // callback from the view.
    void Note(const char* what, CRhinoViewport& vp)
    {
        calls.push_back(what);
        if (during) during(what, vp);
    }
};

// A callback added to a view for the length of a test.
class Added {
public:
    // Holds references to both, so the view and the callback must outlive it. Declaring the
    // callback first is enough, since locals are destroyed in reverse order.
    Added(CRhinoView& view, CRhinoDrawCallback& callback) : m_view(view), m_callback(callback)
    {
        EXPECT_TRUE(view.AddDrawCallback(&callback));
    }
    // The result is dropped because a test may have removed the callback already, as the test of
    // callbacks changed during a redraw does.
    ~Added() { m_view.RemoveDrawCallback(&m_callback); }

private:
    CRhinoView& m_view;
    CRhinoDrawCallback& m_callback;
};

// Drawing tests need the X display that scripts/test gives them.
#define REQUIRE_DISPLAY()                                                                                              \
    if (!CRhinoView::HaveDisplay()) GTEST_SKIP() << "no X display; run the tests under xvfb-run -a"

// Closes the standard views a test opened: a later test of the program that forks a child to open or import a file
// would otherwise have the child redraw them over the X connection it shares with this process.
void closeStandardViews()
{
    // A view that is not open is passed over, so calling this again, or after a test has closed a
    // view itself, does no harm.
    for (const wchar_t* name : {L"Top", L"Front", L"Right", L"Perspective"})
        if (CRhinoView* view = RhinoApp().FindView(name)) RhinoApp().CloseView(view);
}

// Closes them when a test that opened them ends, however it ends.
struct StandardViewsClosed {
    ~StandardViewsClosed() { closeStandardViews(); }
};

// Each test starts with the four standard views open, in wireframe, and ends with them closed.
// Tests that need shading switch the mode themselves.
class ViewTest : public DocumentTest {
protected:
    void TearDown() override
    {
        // The views go before the base class takes down its own part, and this runs even when an
        // assertion ended the test early.
        closeStandardViews();
        DocumentTest::TearDown();
    }
    void SetUp() override
    {
        DocumentTest::SetUp();
        // A fatal failure here returns from SetUp, and the test framework then skips the test's
        // body, so View can count on all four views.
        ASSERT_TRUE(RhinoApp().CreateStandardViews(kWidth, kHeight));
        for (const wchar_t* name : {L"Top", L"Front", L"Right", L"Perspective"}) {
            CRhinoView* view = RhinoApp().FindView(name);
            ASSERT_NE(view, nullptr);
            view->Viewport().SetDisplayMode(ON::wireframe_display);
        }
    }
    // Dereferences what FindView returns, which is null for a name that is not open. Use it for
    // the four standard names, and not after closing that view.
    CRhinoView& View(const wchar_t* name) { return *RhinoApp().FindView(name); }
    const CRhinoCurveObject* AddColoured(const ON_Curve& curve, ON_Color colour)
    {
        ON_3dmObjectAttributes attributes = doc().DefaultAttributes();
        // Without this source the object would not take its colour from m_color, and the pixel
        // checks would look for a colour that is not drawn.
        attributes.m_color_source = ON_3dmObjectAttributes::color_from_object;
        attributes.m_color = colour;
        return doc().AddCurveObject(curve, &attributes);
    }
};

TEST(Viewport, StandardCamerasMapTheAxesAsNamed)
{
    // Screen y grows downwards, so "up" is a smaller y.
    struct Case {
        const wchar_t* name;
        // World points one unit from the origin. In the Front view, for example, world z runs up
        // the screen and the camera stands on the -y side.
        ON_3dPoint right, up, toward_viewer;
    } cases[] = {
        {L"Top", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {L"Front", {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {L"Right", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    // Declared before the views are made, so that they are closed even when an assertion returns
    // early. This test has no ViewTest fixture to do it.
    const StandardViewsClosed closed;
    ASSERT_TRUE(RhinoApp().CreateStandardViews(kWidth, kHeight));
    for (const Case& c : cases) {
        SCOPED_TRACE(rhino_test::narrow(c.name));
        const CRhinoView& view = *RhinoApp().FindView(c.name);
        EXPECT_TRUE(view.Viewport().VP().IsParallelProjection());
        const ON_3dPoint o = ToScreen(view, {0, 0, 0});
        const ON_3dPoint r = ToScreen(view, c.right), u = ToScreen(view, c.up), t = ToScreen(view, c.toward_viewer);
        // One unit has to cover more than half a pixel, so a collapsed projection cannot pass for
        // the right direction.
        EXPECT_GT(r.x - o.x, 0.5);
        EXPECT_NEAR(r.y, o.y, 1e-9);
        EXPECT_LT(u.y - o.y, -0.5);
        EXPECT_NEAR(u.x, o.x, 1e-9);
        // Nearer the camera is a smaller depth; the screen position does not move.
        EXPECT_LT(t.z, o.z);
        EXPECT_NEAR(t.x, o.x, 1e-9);
        EXPECT_NEAR(t.y, o.y, 1e-9);
    }
    // The lower-case name finds the view too, since the lookup ignores case.
    const CRhinoView& perspective = *RhinoApp().FindView(L"perspective");
    EXPECT_TRUE(perspective.Viewport().VP().IsPerspectiveProjection());
    EXPECT_NEAR(perspective.Viewport().VP().Camera35mmLensLength(), 50.0, 1e-9);
}

TEST(Viewport, PerspectiveTargetProjectsToTheCentreAndScaleFallsWithDepth)
{
    ON_Viewport vp;
    // Bottom is 200 and top is 0, which makes screen y grow downwards.
    vp.SetScreenPort(0, 300, 200, 0);
    ASSERT_TRUE(vp.SetCamera({10, -20, 15}, {-10, 20, -15}, {0, 0, 1}));
    // The distance is the length of the camera's offset, (10, -20, 15): sqrt(725), about 26.9.
    // Looking along (-10, 20, -15), that puts the target at the origin before the zoom.
    ASSERT_TRUE(vp.ChangeToPerspectiveProjection(std::sqrt(100.0 + 400 + 225), 50));
    // Gives the frustum the port's 3 : 2 shape, so that a unit covers as many pixels across as
    // down.
    vp.SetFrustumAspectToScreenPort();
    ON_BoundingBox box({-3, -1, 0}, {5, 2, 4});
    ASSERT_TRUE(vp.ZoomExtents(box));
    ON_Xform to_screen;
    ASSERT_TRUE(vp.GetXform(ON::world_cs, ON::screen_cs, to_screen));
    // The target is read after ZoomExtents, which may move it; the middle of the 300 x 200 port is
    // (150, 100).
    const ON_3dPoint centre = to_screen * vp.TargetPoint();
    EXPECT_NEAR(centre.x, 150.0, 1e-6);
    EXPECT_NEAR(centre.y, 100.0, 1e-6);
    // Every corner of the zoomed box is on the screen.
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose the corner: i = 5 sets the first and the third, giving (5,
        // -1, 4).
        const ON_3dPoint s = to_screen * ON_3dPoint((i & 1) ? 5 : -3, (i & 2) ? 2 : -1, (i & 4) ? 4 : 0);
        EXPECT_GE(s.x, 0);
        EXPECT_LE(s.x, 300);
        EXPECT_GE(s.y, 0);
        EXPECT_LE(s.y, 200);
    }
    // Pixels per unit measured against the transform, at the target and twice as deep.
    const ON_3dPoint eye = vp.CameraLocation(), target = vp.TargetPoint(), x = vp.CameraX();
    // eye + 2 * (target - eye) = 2 * target - eye: on the same line of sight, at twice the depth.
    const ON_3dPoint deep(2 * target.x - eye.x, 2 * target.y - eye.y, 2 * target.z - eye.z);
    for (const ON_3dPoint& p : {target, deep}) {
        double scale = 0;
        ASSERT_TRUE(vp.GetWorldToScreenScale(p, &scale));
        // The step runs along the camera's x axis, so both points have the same depth and the
        // pixel difference is proportional to the step.
        const ON_3dPoint a = to_screen * p,
                         b = to_screen * ON_3dPoint(p.x + 0.01 * x.x, p.y + 0.01 * x.y, p.z + 0.01 * x.z);
        EXPECT_NEAR(scale, (b.x - a.x) / 0.01, 1e-6 * scale);
    }
    double at_target = 0, at_deep = 0;
    vp.GetWorldToScreenScale(target, &at_target);
    vp.GetWorldToScreenScale(deep, &at_deep);
    // In perspective the scale goes with 1 / depth, so twice the depth halves it.
    EXPECT_NEAR(at_deep, at_target / 2, 1e-9 * at_target);
    // Behind the camera there is no scale.
    double behind = 0;
    // 2 * eye - target mirrors the target through the eye, to a point behind the camera.
    EXPECT_FALSE(vp.GetWorldToScreenScale(ON_3dPoint(2 * eye.x - target.x, 2 * eye.y - target.y, 2 * eye.z - target.z),
                                          &behind));
    // The way back from the screen reaches the same world point.
    ON_Xform from_screen;
    ASSERT_TRUE(vp.GetXform(ON::screen_cs, ON::world_cs, from_screen));
    // The screen point keeps its depth in z. With x and y alone the way back would give a whole
    // line of sight, not one point.
    const ON_3dPoint back = from_screen * (to_screen * ON_3dPoint(1, 1, 1));
    EXPECT_NEAR(back.x, 1, 1e-9);
    EXPECT_NEAR(back.y, 1, 1e-9);
    EXPECT_NEAR(back.z, 1, 1e-9);
}

TEST(Viewport, RefusesCamerasAndFrustumsThatProjectNothing)
{
    ON_Viewport vp;
    EXPECT_FALSE(vp.SetCamera({0, 0, 0}, {0, 0, 0}, {0, 1, 0}));
    // The up vector is parallel to the view direction, which leaves the camera's sideways axis
    // undefined; the zero direction above fails for want of any direction.
    EXPECT_FALSE(vp.SetCamera({0, 0, 0}, {0, 0, -1}, {0, 0, 2}));
    EXPECT_FALSE(vp.SetCamera({NAN, 0, 0}, {0, 0, -1}, {0, 1, 0}));
    // Left is greater than right here, and near is greater than far in the next call.
    EXPECT_FALSE(vp.SetFrustum(1, -1, -1, 1, 1, 10));
    EXPECT_FALSE(vp.SetFrustum(-1, 1, -1, 1, 10, 1));
    // A default box is empty, so there is nothing to frame.
    EXPECT_FALSE(vp.ZoomExtents(ON_BoundingBox()));
    EXPECT_FALSE(vp.ChangeToPerspectiveProjection(0, 50));
    ASSERT_TRUE(vp.ChangeToPerspectiveProjection(100, 50));
    // Perspective divides by depth, so a near plane at depth 0 has no projection. The refusals
    // must also leave the viewport valid, which the next line asks.
    EXPECT_FALSE(vp.SetFrustum(-1, 1, -1, 1, 0, 10)) << "a perspective near plane at the eye";
    EXPECT_TRUE(vp.IsValid());
    // Parallel scale is the port over the frustum, wherever the point is.
    ON_Viewport parallel;
    parallel.SetScreenPort(0, 400, 300, 0);
    parallel.SetFrustum(-10, 10, -7.5, 7.5, 1, 100);
    double scale = 0;
    ASSERT_TRUE(parallel.GetWorldToScreenScale({3, 4, -50}, &scale));
    // 400 pixels over 20 units, and 300 over 15: 20 pixels a unit both ways. The point's z of -50
    // plays no part.
    EXPECT_DOUBLE_EQ(scale, 20.0);
}

// A probe outside a picture fails the test that placed it and reads as no colour, never beyond the pixels.
TEST(ViewPicture, ProbesOutsideThePictureFailAndMatchNoColour)
{
    rhino_test::Picture picture;
    picture.width = 3;
    picture.height = 2;
    picture.rgb.assign(3 * 3 * 2, 0);
    picture.rgb[3 * (1 * 3 + 2)] = 255; // (2, 1): red
    EXPECT_EQ(picture.At(2, 1), (rhino_test::Rgb{255, 0, 0}));
    // One step over each edge: right, bottom, left and top.
    for (const auto& [x, y] : {std::pair{3, 0}, std::pair{0, 2}, std::pair{-1, 0}, std::pair{0, -1}}) {
        SCOPED_TRACE(::testing::Message() << x << ", " << y);
        // Starts as black, the colour of most of the picture, so a read that assigned nothing
        // could not pass for kOutside.
        rhino_test::Rgb read{0, 0, 0};
        // Catches the failure that At reports and demands its text, so the expected failure does
        // not fail this test.
        EXPECT_NONFATAL_FAILURE(read = picture.At(x, y), "outside the 3 x 2 picture");
        EXPECT_EQ(read, rhino_test::Picture::kOutside);
    }
    // Near looks only at pixels inside: a point at the edge finds the corner's colour and fails nothing.
    EXPECT_TRUE(picture.Near({3.2, 2.4, 0}, {255, 0, 0}));
    // All nine pixels around (-5, -5) are outside, so black is not found although the picture is
    // mostly black. Around (3.2, 2.4) above, (2, 1) was the one pixel inside.
    EXPECT_FALSE(picture.Near({-5, -5, 0}, {0, 0, 0}));
}

TEST_F(ViewTest, ViewListLookupCloseAndReopen)
{
    ON_SimpleArray<CRhinoView*> views;
    ASSERT_EQ(doc().GetViewList(views, true, true), 4);
    // The checks below read views[0] and views[3], so this call, which finds no view, must leave
    // the list as it was.
    EXPECT_EQ(doc().GetViewList(views, false, true), 0);
    EXPECT_EQ(RhinoApp().FindView(L"tOP"), views[0]);
    EXPECT_EQ(RhinoApp().FindView(L"PERSPECTIVE"), views[3]);
    EXPECT_EQ(RhinoApp().FindView(L"Side"), nullptr);
    EXPECT_EQ(RhinoApp().FindView(nullptr), nullptr);
    for (int i = 0; i < views.Count(); ++i) {
        EXPECT_EQ(CRhinoView::FromRuntimeSerialNumber(views[i]->RuntimeSerialNumber()), views[i]);
        EXPECT_EQ(views[i]->Viewport().ParentView(), views[i]);
        EXPECT_EQ(views[i]->Width(), kWidth);
    }
    // Watchers hear of each view made, once it is listed among the open views.
    struct ViewWatcher : CRhinoEventWatcher {
        // The flag tells whether the serial number already led to the view at the moment of the
        // event.
        std::vector<std::pair<CRhinoView*, bool>> made;
        void OnCreateView(CRhinoView* view) override
        {
            made.emplace_back(view, CRhinoView::FromRuntimeSerialNumber(view->RuntimeSerialNumber()) == view);
        }
    } watcher;
    watcher.Register();
    EXPECT_TRUE(RhinoApp().CreateStandardViews(kWidth, kHeight)) << "a second call adds nothing";
    EXPECT_TRUE(watcher.made.empty());
    ON_SimpleArray<CRhinoView*> again;
    EXPECT_EQ(doc().GetViewList(again), 4);

    // Closing the active view: the active view moves on; the closed one keeps its object for late callers.
    CRhinoView* front = RhinoApp().FindView(L"Front");
    RhinoApp().SetActiveView(front);
    EXPECT_EQ(RhinoApp().ActiveView(), front);
    RecordingCallback callback;
    ASSERT_TRUE(front->AddDrawCallback(&callback));
    // Taken before closing, to show afterwards that the number no longer leads to a view.
    const unsigned int old_serial = front->RuntimeSerialNumber();
    RhinoApp().CloseView(front);
    EXPECT_TRUE(front->IsClosed());
    EXPECT_EQ(RhinoApp().FindView(L"Front"), nullptr);
    EXPECT_EQ(CRhinoView::FromRuntimeSerialNumber(old_serial), nullptr);
    EXPECT_NE(RhinoApp().ActiveView(), front);
    EXPECT_FALSE(front->RemoveDrawCallback(&callback)) << "closing dropped the callback";
    EXPECT_FALSE(front->AddDrawCallback(&callback));
    ON_wString reason;
    EXPECT_FALSE(front->Capture(L"/tmp/never.png", &reason));
    // The list is emptied first, since it still holds the four views of the earlier call.
    EXPECT_EQ(doc().GetViewList(again = ON_SimpleArray<CRhinoView*>()), 3);

    // Reopened: a new view with a serial number never used before.
    ASSERT_TRUE(RhinoApp().CreateStandardViews(kWidth, kHeight));
    CRhinoView* reopened = RhinoApp().FindView(L"Front");
    ASSERT_NE(reopened, nullptr);
    EXPECT_NE(reopened, front);
    // The list still holds the closed Front view along with the other three, so the new number is
    // compared with its old one as well.
    for (int i = 0; i < views.Count(); ++i) EXPECT_GT(reopened->RuntimeSerialNumber(), views[i]->RuntimeSerialNumber());
    // One entry: the three views that stayed open were not made again, and the new one was already
    // listed when the event came.
    EXPECT_EQ(watcher.made, (std::vector<std::pair<CRhinoView*, bool>>{{reopened, true}}));
    watcher.UnRegister();
    EXPECT_EQ(callback.calls.size(), 0u);
}

TEST_F(ViewTest, DocumentRedrawInvalidatesAndIdleRedrawsOnlyInvalidViews)
{
    // Skips by returning from the function it stands in, so it belongs in the test body, ahead of
    // whatever draws.
    REQUIRE_DISPLAY();
    // Draws what the setup left invalid, so the count taken below starts from a valid view.
    RhinoApp().RedrawInvalidViews();
    CRhinoView& top = View(L"Top");
    EXPECT_FALSE(top.IsInvalid());
    const unsigned int before = top.RedrawCount();
    RhinoApp().RedrawInvalidViews();
    EXPECT_EQ(top.RedrawCount(), before) << "a valid view is not redrawn";
    // Marks the views and draws nothing yet; the next RedrawInvalidViews draws each marked view
    // once.
    doc().Redraw();
    EXPECT_TRUE(top.IsInvalid());
    EXPECT_TRUE(View(L"Perspective").IsInvalid());
    RhinoApp().RedrawInvalidViews();
    EXPECT_EQ(top.RedrawCount(), before + 1);
    EXPECT_FALSE(top.IsInvalid());

    // Off the interface thread a redraw only marks the view.
    std::thread worker([&] {
        top.Redraw();
        ON_wString reason;
        EXPECT_FALSE(top.Capture(L"/tmp/kestrova_never.png", &reason));
        EXPECT_EQ(rhino_test::narrow(reason.Array()), "views draw only on the interface thread");
    });
    // The count and the flag are read after the join, so what the worker did is complete and
    // visible here.
    worker.join();
    EXPECT_EQ(top.RedrawCount(), before + 1);
    EXPECT_TRUE(top.IsInvalid());
    RhinoApp().RedrawInvalidViews();
    EXPECT_EQ(top.RedrawCount(), before + 2);
}

TEST_F(ViewTest, EachCameraShowsTheAxesAsNamed)
{
    REQUIRE_DISPLAY();
    AddColoured(ON_LineCurve({0, 0, 0}, {10, 0, 0}), ON_Color(255, 0, 0));
    AddColoured(ON_LineCurve({0, 0, 0}, {0, 10, 0}), ON_Color(0, 255, 0));
    AddColoured(ON_LineCurve({0, 0, 0}, {0, 0, 10}), ON_Color(0, 0, 255));
    struct Case {
        const wchar_t* name;
        // In the Top view, for example, x is red and runs right, y is green and runs up, and z is
        // blue and points at the viewer.
        Rgb right, up; // the axes seen as segments to the right of and above the origin
        Rgb edge_on;   // the axis pointing at the viewer, seen as (at most) a dot
    } cases[] = {
        {L"Top", kRed, kGreen, kBlue},
        {L"Front", kRed, kBlue, kGreen},
        {L"Right", kGreen, kBlue, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rhino_test::narrow(c.name));
        CRhinoView& view = View(c.name);
        view.ZoomExtents();
        Picture picture;
        ASSERT_TRUE(CaptureAndRead(view, picture));
        const ON_3dPoint origin = ToScreen(view, {0, 0, 0});
        double x = 0, y = 0;
        // Centroid returns the pixel count and overwrites x and y with the mean position. For a
        // segment that starts at the origin the mean lies halfway along it, clearly to one side.
        ASSERT_GT(picture.Centroid(c.right, x, y), 20);
        EXPECT_GT(x - origin.x, 20) << "the segment runs right";
        EXPECT_NEAR(y, origin.y, 1.5);
        ASSERT_GT(picture.Centroid(c.up, x, y), 20);
        EXPECT_LT(y - origin.y, -20) << "the segment runs up";
        EXPECT_NEAR(x, origin.x, 1.5);
        // Just the count matters here: seen end on, the axis shrinks to a dot of a few pixels or
        // is covered by the others.
        EXPECT_LE(picture.Centroid(c.edge_on, x, y), 4);
    }
}

TEST_F(ViewTest, PerspectiveTargetIsDrawnAtTheCentre)
{
    REQUIRE_DISPLAY();
    ASSERT_NE(doc().AddPointObject({3, 4, 5}), nullptr);
    AddColoured(ON_LineCurve({-5, 0, 0}, {10, 8, 6}), ON_Color(0, 0, 255));
    CRhinoView& view = View(L"Perspective");
    view.ZoomExtents();
    const ON_3dPoint target = view.Viewport().VP().TargetPoint();
    const ON_3dPoint centre = ToScreen(view, target);
    EXPECT_NEAR(centre.x, kWidth / 2.0, 1e-6);
    EXPECT_NEAR(centre.y, kHeight / 2.0, 1e-6);
    // A point placed at the target shows at the middle pixel.
    ON_3dmObjectAttributes red = doc().DefaultAttributes();
    red.m_color_source = ON_3dmObjectAttributes::color_from_object;
    red.m_color = ON_Color(255, 0, 0);
    // Added after the zoom and without zooming again, so the target and its place on the screen
    // stay as computed above.
    ASSERT_NE(doc().AddPointObject(target, &red), nullptr);
    Picture picture;
    ASSERT_TRUE(CaptureAndRead(view, picture));
    EXPECT_TRUE(picture.Near(centre, kRed));
}

TEST_F(ViewTest, CapturedPictureShowsEveryObjectOnBackground)
{
    REQUIRE_DISPLAY();
    const ON_PolylineCurve polyline({{-8, -6, 0}, {-2, 5, 0}, {4, -3, 0}, {9, 6, 0}});
    const ON_ArcCurve circle({2, 1, 0}, 4.5, 2 * std::numbers::pi);
    ASSERT_NE(doc().AddCurveObject(polyline), nullptr);
    ASSERT_NE(doc().AddCurveObject(circle), nullptr);
    ASSERT_NE(doc().AddMeshObject(SquareOnMesh(-7, 2, 3, true)), nullptr);
    // The samples cover everything that should be drawn: 801 points on the polyline, 801 on the
    // circle and 201 on each edge of the square.
    std::vector<ON_3dPoint> samples = SampleCurve(polyline);
    const std::vector<ON_3dPoint> round = SampleCurve(circle);
    samples.insert(samples.end(), round.begin(), round.end());
    for (const auto& edge : {std::pair<ON_3dPoint, ON_3dPoint>{{-7, 2, 0}, {-4, 2, 0}},
                             {{-4, 2, 0}, {-4, 5, 0}},
                             {{-4, 5, 0}, {-7, 5, 0}},
                             {{-7, 5, 0}, {-7, 2, 0}}}) {
        const std::vector<ON_3dPoint> along = SampleCurve(ON_LineCurve(edge.first, edge.second), 200);
        samples.insert(samples.end(), along.begin(), along.end());
    }
    for (const wchar_t* name : {L"Top", L"Perspective"}) {
        SCOPED_TRACE(rhino_test::narrow(name));
        CRhinoView& view = View(name);
        view.ZoomExtents();
        Picture picture;
        ASSERT_TRUE(CaptureAndRead(view, picture));
        EXPECT_EQ(picture.width, kWidth);
        EXPECT_EQ(picture.height, kHeight);
        // One flag a pixel, set within two pixels of a sample. Two checks work together: missed
        // counts samples with nothing drawn near them, and stray counts drawn pixels that no
        // sample explains.
        std::vector<char> near_object(static_cast<std::size_t>(kWidth) * kHeight, 0);
        int missed = 0;
        for (const ON_3dPoint& world : samples) {
            const ON_3dPoint s = ToScreen(view, world);
            ASSERT_TRUE(picture.Inside(int(s.x), int(s.y))) << "zoomed to extents, every object is in the picture";
            // Near reaches one pixel and the mask two, so a line rounded to the neighbouring pixel
            // passes both checks.
            if (!picture.Near(s, kBlack)) ++missed;
            for (int y = int(s.y) - 2; y <= int(s.y) + 2; ++y)
                for (int x = int(s.x) - 2; x <= int(s.x) + 2; ++x)
                    if (picture.Inside(x, y)) near_object[static_cast<std::size_t>(y) * kWidth + x] = 1;
        }
        EXPECT_EQ(missed, 0) << "samples without a wire-coloured pixel within one pixel";
        int stray = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (!near_object[static_cast<std::size_t>(y) * kWidth + x] && !(picture.At(x, y) == kBackground))
                    ++stray;
        EXPECT_EQ(stray, 0) << "pixels away from every object that are not background";
    }
}

TEST_F(ViewTest, RedrawRunsTheSlotsInOrderAroundTheObjects)
{
    REQUIRE_DISPLAY();
    ASSERT_NE(doc().AddCurveObject(ON_LineCurve({-5, 0, 0}, {5, 0, 0})), nullptr);
    CRhinoView& view = View(L"Top");
    view.ZoomExtents();
    const ON_3dPoint middle = ToScreen(view, {0, 0, 0});
    RecordingCallback callback;
    std::vector<std::string> seen;
    callback.during = [&](const char* what, CRhinoViewport& vp) {
        EXPECT_EQ(vp.ParentView(), &view);
        // The box slot comes before the drawing passes, so the frame's OpenGL state is not asked
        // for there.
        if (std::string(what) == "box") return;
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << what;
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << what;
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0)) << what;
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << what << ": no culling in wireframe";
        // Whether the line is already in the frame tells where the objects were drawn.
        unsigned char rgb[3] = {1, 1, 1};
        // OpenGL counts rows from the bottom and the screen point from the top: in a port 150
        // high, row 75 becomes 150 - 1 - 75 = 74. The buffer starts as 1, 1, 1, so a read that
        // wrote nothing does not count as the black line.
        glReadPixels(int(middle.x), kHeight - 1 - int(middle.y), 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        seen.push_back(std::string(what) + (rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0 ? "+line" : ""));
    };
    Added added(view, callback);
    view.Redraw();
    EXPECT_EQ(callback.calls, (std::vector<std::string>{"box", "one", "two", "three", "decorations", "everything"}));
    // The line is absent in pass one and there from pass two on, so the objects are drawn between
    // those two.
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two+line", "three+line", "decorations+line", "everything+line"}));
    // In shaded mode the passes find back faces culled.
    view.Viewport().SetDisplayMode(ON::shaded_display);
    bool culled = false;
    // This replaces the earlier hook, so the wireframe expectation of no culling is not applied to
    // the shaded redraw.
    callback.during = [&](const char* what, CRhinoViewport&) {
        if (std::string(what) == "two")
            culled = glIsEnabled(GL_CULL_FACE) && [] {
                // Reached when culling is on, thanks to the && before it; the mode alone would say
                // nothing about whether faces are culled.
                GLint face = 0;
                glGetIntegerv(GL_CULL_FACE_MODE, &face);
                return face == GL_BACK;
            }();
    };
    view.Redraw();
    EXPECT_TRUE(culled);
}

TEST_F(ViewTest, CallbacksChangedDuringARedrawActFromTheNext)
{
    REQUIRE_DISPLAY();
    CRhinoView& view = View(L"Front");
    // These are declared before the Added objects, so they still exist when those take them off
    // the view.
    RecordingCallback late, leaving;
    RecordingCallback first;
    bool added = false;
    first.during = [&](const char* what, CRhinoViewport&) {
        if (std::string(what) != "one") return;
        // The hook runs again in the second redraw, where adding late again would be refused and
        // fail this expectation.
        if (!added) {
            EXPECT_TRUE(view.AddDrawCallback(&late));
        }
        added = true;
        view.RemoveDrawCallback(&leaving);
    };
    Added a(view, first);
    // Added after first, so in pass one first has its turn earlier and can remove this one before
    // it is called.
    Added b(view, leaving);
    view.Redraw();
    EXPECT_TRUE(late.calls.empty()) << "added in pass one of this redraw";
    // The box slot goes through the callbacks before pass one begins, so leaving was still on the
    // view then.
    EXPECT_EQ(leaving.calls, (std::vector<std::string>{"box"})) << "removed before its turn in pass one: no call";
    view.Redraw();
    EXPECT_EQ(late.calls, (std::vector<std::string>{"box", "one", "two", "three", "decorations", "everything"}));
    // late has no Added object of its own, so it must come off here, before it goes out of scope
    // while the view stays open.
    EXPECT_TRUE(view.RemoveDrawCallback(&late));
    EXPECT_FALSE(view.RemoveDrawCallback(&late));
    EXPECT_FALSE(view.AddDrawCallback(nullptr));
    EXPECT_FALSE(view.AddDrawCallback(&first)) << "already added";
}

TEST_F(ViewTest, WireframeShowsEdgesAndShadedShowsLitFrontFaces)
{
    REQUIRE_DISPLAY();
    // Seen from the top: one square faces the camera, the other faces away.
    ASSERT_NE(doc().AddMeshObject(SquareOnMesh(-6, -2, 4, true)), nullptr);
    // The first square spans x from -6 to -2 and this one from 2 to 6, so their middles are at
    // (-4, 0) and (4, 0), with the lower edges at y = -2.
    ASSERT_NE(doc().AddMeshObject(SquareOnMesh(2, -2, 4, false)), nullptr);
    CRhinoView& view = View(L"Top");
    view.ZoomExtents();
    const ON_3dPoint front_middle = ToScreen(view, {-4, 0, 0}), back_middle = ToScreen(view, {4, 0, 0});
    const ON_3dPoint front_edge = ToScreen(view, {-4, -2, 0}), back_edge = ToScreen(view, {4, -2, 0});

    Picture wire;
    ASSERT_TRUE(CaptureAndRead(view, wire));
    EXPECT_EQ(wire.At(int(front_middle.x), int(front_middle.y)), kBackground);
    EXPECT_EQ(wire.At(int(back_middle.x), int(back_middle.y)), kBackground);
    EXPECT_TRUE(wire.Near(front_edge, kBlack));
    EXPECT_TRUE(wire.Near(back_edge, kBlack));

    view.Viewport().SetDisplayMode(ON::shaded_display);
    EXPECT_EQ(view.Viewport().DisplayMode(), ON::shaded_display);
    Picture shaded;
    ASSERT_TRUE(CaptureAndRead(view, shaded));
    const Rgb lit = shaded.At(int(front_middle.x), int(front_middle.y));
    EXPECT_FALSE(lit == kBackground);
    // A bound and not an exact value, since the lighting scales the material's colour.
    EXPECT_GT(lit.r, 200) << "facing the light at the camera";
    EXPECT_TRUE(lit.r == lit.g && lit.g == lit.b) << "the grey material";
    EXPECT_EQ(shaded.At(int(back_middle.x), int(back_middle.y)), kBackground) << "back faces are culled";
    EXPECT_FALSE(shaded.Near(front_edge, kBlack)) << "no wire edges on shaded meshes";

    // Selected objects take the selection colour in both modes.
    const CRhinoObject* square = doc().Objects().front();
    square->Select(true);
    Picture selected;
    ASSERT_TRUE(CaptureAndRead(view, selected));
    const Rgb yellow = selected.At(int(front_middle.x), int(front_middle.y));
    EXPECT_GT(yellow.r, 200);
    EXPECT_GT(yellow.g, 200);
    // Yellow is much red and green with little blue; the limits leave room for shading.
    EXPECT_LT(yellow.b, 60);
}

// Draws with the viewport's calls in its second pass.
class PrimitiveCallback : public CRhinoDrawCallback {
public:
    // A value that the redraw must replace: the test expects 0 afterwards, so 12345 would mean
    // that the pass did not run.
    ON_Color previous = 12345;
    int text_height = 12;
    void DrawPassTwo(CRhinoViewport& vp, CRhinoDoc&) override
    {
        // SetDrawColor returns the colour it replaces. Putting that back at the end of the pass
        // lets the second capture start from the same colour as the first.
        previous = vp.SetDrawColor(ON_Color(255, 0, 0));
        vp.DrawLine({-5, 3, 0}, {5, 3, 0});
        vp.SetDrawColor(ON_Color(0, 0, 255));
        vp.DrawPoint({0, -3, 0});
        vp.SetDrawColor(ON_Color(0, 255, 0));
        vp.DrawString(L"XW", 1, ON_3dPoint(0, 0, 0), 1, 0, text_height, L"Arial");
        vp.SetDrawColor(previous);
    }
    // Encloses the line, the point and the text's anchor. The document is empty in this test, so
    // this box alone gives ZoomExtents something to frame.
    ON_BoundingBox BoundingBox(CRhinoViewport&, CRhinoDoc&) override { return ON_BoundingBox({-5, -3, 0}, {5, 3, 0}); }
};

TEST_F(ViewTest, ViewportDrawingCallsDrawWhereTheTransformSays)
{
    REQUIRE_DISPLAY();
    CRhinoView& view = View(L"Top");
    PrimitiveCallback callback;
    Added added(view, callback);
    view.ZoomExtents();
    // The callback's box alone sets the extents.
    EXPECT_TRUE(view.Viewport().IsVisible(ON_BoundingBox({-5, -3, 0}, {5, 3, 0})));
    EXPECT_TRUE(view.Viewport().IsVisible(ON_3dPoint(5, 3, 0)));
    EXPECT_FALSE(view.Viewport().IsVisible(ON_3dPoint(50, 3, 0)));
    EXPECT_FALSE(view.Viewport().IsVisible(ON_BoundingBox({40, 40, 0}, {50, 50, 1})));
    int heights[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        // The callback reads the height during the next capture, so it has to be set before
        // CaptureAndRead.
        callback.text_height = i == 0 ? 12 : 18;
        Picture picture;
        ASSERT_TRUE(CaptureAndRead(view, picture));
        // Steps of 0.25 are exact in binary, so the loop ends on x = 5 and tests 41 points, both
        // ends included.
        for (double x = -5; x <= 5; x += 0.25) EXPECT_TRUE(picture.Near(ToScreen(view, {x, 3, 0}), kRed)) << x;
        EXPECT_TRUE(picture.Near(ToScreen(view, {0, -3, 0}), kBlue));
        double cx = 0, cy = 0;
        ASSERT_GT(picture.Centroid(kGreen, cx, cy), 10) << "the text";
        const ON_3dPoint anchor = ToScreen(view, {0, 0, 0});
        EXPECT_NEAR(cx, anchor.x, 5) << "centred on its point";
        EXPECT_NEAR(cy, anchor.y, 5);
        // The start values lie outside the picture, so the first green pixel sets both; rows 70 to
        // 78 give a height of 9.
        int top = kHeight, bottom = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (picture.At(x, y) == kGreen) top = std::min(top, y), bottom = std::max(bottom, y);
        heights[i] = bottom - top + 1;
    }
    EXPECT_GT(heights[1], heights[0]) << "18-point text is taller than 12-point";
    EXPECT_EQ(static_cast<unsigned int>(callback.previous), 0u) << "the colour before the first set";
    // Outside a redraw the drawing calls draw nothing and keep the colour.
    CRhinoViewport& vp = view.Viewport();
    EXPECT_FALSE(vp.IsDrawing());
    const ON_Color old = vp.SetDrawColor(ON_Color(1, 2, 3));
    // Setting the old colour returns the one set just before, which shows that it was kept outside
    // a redraw. Red is the low byte: 1 + 512 + 196608 = 197121.
    EXPECT_EQ(static_cast<unsigned int>(vp.SetDrawColor(old)), 1u + 2u * 256 + 3u * 65536);
    vp.DrawLine({0, 0, 0}, {1, 1, 1});
}

TEST_F(ViewTest, ZoomExtentsTakesObjectsAndCallbackBoxes)
{
    CRhinoView& view = View(L"Right");
    ASSERT_NE(doc().AddCurveObject(ON_LineCurve({0, -100, 0}, {0, -90, 5})), nullptr);
    view.ZoomExtents();
    EXPECT_TRUE(view.Viewport().IsVisible(ON_3dPoint(0, -100, 0)));
    EXPECT_FALSE(view.Viewport().IsVisible(ON_3dPoint(0, 200, 0)));
    RecordingCallback callback;
    // A box with no object in it, 300 units from the line, so its visibility shows that callback
    // boxes count.
    callback.box = ON_BoundingBox({0, 190, 0}, {0, 210, 3});
    Added added(view, callback);
    view.ZoomExtents();
    EXPECT_TRUE(view.Viewport().IsVisible(ON_3dPoint(0, 200, 0)));
    EXPECT_TRUE(view.Viewport().IsVisible(ON_3dPoint(0, -100, 0)));
    // A hidden object does not count.
    const CRhinoObject* far_line = doc().AddCurveObject(ON_LineCurve({0, 900, 0}, {0, 910, 0}));
    ASSERT_TRUE(doc().HideObject(far_line));
    view.ZoomExtents();
    EXPECT_FALSE(view.Viewport().IsVisible(ON_3dPoint(0, 905, 0)));
}

TEST_F(ViewTest, ZoomSelectedTakesOnlyTheSelectedVisibleObjects)
{
    CRhinoView& view = View(L"Top");
    const CRhinoObject* nearLine = doc().AddCurveObject(ON_LineCurve({0, 0, 0}, {10, 0, 0}));
    const CRhinoObject* farLine = doc().AddCurveObject(ON_LineCurve({500, 0, 0}, {510, 0, 0}));
    ASSERT_TRUE(nearLine != nullptr && farLine != nullptr);
    RecordingCallback callback;
    callback.box = ON_BoundingBox({-300, -300, 0}, {-290, -290, 0});
    Added added(view, callback);
    view.ZoomExtents();
    // Asks the viewport at each call, so the same helper serves before and after a zoom.
    const auto visible = [&view](double x, double y) { return view.Viewport().IsVisible(ON_3dPoint(x, y, 0)); };
    // Both far places must be visible first; otherwise their absence after ZoomSelected would
    // prove nothing.
    ASSERT_TRUE(visible(505, 0) && visible(-295, -295));
    // Nothing selected: the view stays as it was.
    view.ZoomSelected();
    EXPECT_TRUE(visible(505, 0));
    EXPECT_TRUE(visible(-295, -295));
    // The near line alone: the far one and the callback's box fall outside.
    nearLine->Select(true);
    view.ZoomSelected();
    EXPECT_TRUE(visible(0, 0));
    EXPECT_TRUE(visible(10, 0));
    EXPECT_FALSE(visible(505, 0));
    EXPECT_FALSE(visible(-295, -295));
    // Selected but hidden counts for nothing.
    farLine->Select(true);
    // Hidden after it was selected, so the zoom has to look at visibility as well as selection.
    ASSERT_TRUE(doc().HideObject(farLine));
    view.ZoomSelected();
    EXPECT_FALSE(visible(505, 0));
}

// tests/tools/demo_check.py probes the demo's pictures where it computes the host puts things after Zoom extents;
// its transforms of Top and Perspective must be the views' own, here for a box off the origin and taller than wide,
// in ports wider and taller than high.
TEST_F(ViewTest, DemoCheckerProjectsAsTheViewsAfterZoomExtents)
{
    const ON_BoundingBox objectBox({-8, -6, 0}, {70, 50, 10});
    ASSERT_NE(doc().AddCurveObject(ON_LineCurve(objectBox.m_min, objectBox.m_max)), nullptr);
    RecordingCallback callback;
    // Together with the object's box this spans (-8, -6, -60) to (70, 60, 60), the same box that
    // the Python script below is given. Change one and the other must follow.
    callback.box = ON_BoundingBox({-2, -2, -60}, {60, 60, 60});
    const std::vector<ON_3dPoint> points = {{0, 0, 0},   {60, 0, 0},   {60, 60, 4},  {0, 60, 0},
                                            {-8, -6, 0}, {70, 50, 10}, {25, 30, -20}};
    std::string coordinates;
    for (const ON_3dPoint& p : points)
        coordinates += std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ",";
    // Closed however the test ends.
    const auto close = [](CRhinoView* view) { CRhinoView::Close(view); };
    // The deleter closes the view through the host, so an assertion that returns early leaves no
    // extra view open.
    const std::unique_ptr<CRhinoView, decltype(close)> tallTop(
        CRhinoView::Create(doc(), CRhinoView::top_view, 150, 200, nullptr), close);
    const std::unique_ptr<CRhinoView, decltype(close)> tallPerspective(
        CRhinoView::Create(doc(), CRhinoView::perspective_view, 150, 200, nullptr), close);
    ASSERT_TRUE(tallTop != nullptr && tallPerspective != nullptr);
    struct Case {
        CRhinoView* view;
        const char* checkerName;
    };
    // The script prints one line a case in this order, and the loop at the end reads them back in
    // the same order.
    const std::vector<Case> cases = {Case{&View(L"Top"), "top"}, Case{&View(L"Perspective"), "perspective"},
                                     Case{tallTop.get(), "top"}, Case{tallPerspective.get(), "perspective"}};
    // The checker's screen points, one line a case, from one Python run (it takes a while to start).
    std::string script = "import sys; sys.path.insert(0, \"" KESTROVA_TEST_TOOLS "\"); import demo_check, numpy as np; "
                         "box = (np.array([-8, -6, -60.0]), np.array([70, 60, 60.0])); "
                         "points = np.array([" +
                         coordinates + "]).reshape(-1, 3); ";
    for (const Case& c : cases)
        script += std::string("print(*demo_check.make_view(\"") + c.checkerName + "\", box, " +
                  std::to_string(c.view->Width()) + ", " + std::to_string(c.view->Height()) +
                  ").screen(points).ravel()); ";
    // The script stands between single quotes for the shell, so it must contain none itself; its
    // strings use double quotes.
    const std::string command = "/usr/bin/python3 -c '" + script + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string printed;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) printed += buffer;
    // pclose waits for Python and returns its status, so an exception in the script ends the test
    // here, before its output is read.
    ASSERT_EQ(pclose(pipe), 0) << command;
    std::istringstream lines(printed);
    for (const Case& c : cases) {
        CRhinoView& view = *c.view;
        SCOPED_TRACE(std::string(c.checkerName) + " " + std::to_string(view.Width()) + "x" +
                     std::to_string(view.Height()));
        // Added for this one pass of the loop, so the callback's box is part of the extents when
        // the view zooms.
        Added added(view, callback);
        view.ZoomExtents();
        ON_Xform toScreen;
        ASSERT_TRUE(view.Viewport().VP().GetXform(ON::world_cs, ON::screen_cs, toScreen));
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << printed;
        std::istringstream words(line);
        for (const ON_3dPoint& p : points) {
            const double(*m)[4] = toScreen.m_xform;
            // The homogeneous divisor: x and y become pixels after division by w, which changes
            // with depth in a perspective view.
            const double w = m[3][0] * p.x + m[3][1] * p.y + m[3][2] * p.z + m[3][3];
            const double x = (m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3]) / w;
            const double y = (m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3]) / w;
            double checkerX = 0, checkerY = 0;
            // Seven points need fourteen numbers on the line; a shorter line fails here instead of
            // comparing zeros.
            ASSERT_TRUE(words >> checkerX >> checkerY) << line;
            EXPECT_NEAR(checkerX, x, 1e-6) << "x of (" << p.x << ", " << p.y << ", " << p.z << ")";
            EXPECT_NEAR(checkerY, y, 1e-6) << "y of (" << p.x << ", " << p.y << ", " << p.z << ")";
        }
    }
}

// Fills the whole frame with red at the end of the redraw.
class AllRed : public CRhinoDrawCallback {
public:
    void DrawEverything(CRhinoViewport&, CRhinoDoc&) override
    {
        // Runs in the last slot, so the clear wipes the objects too. The clear colour stays red
        // afterwards, so the next redraw has to set its own.
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

TEST_F(ViewTest, SnapWritesTheFrameLastDrawnWithoutDrawing)
{
    REQUIRE_DISPLAY();
    CRhinoView& top = View(L"Top");
    AllRed red;
    Picture drawn, snapped, redrawn, captured;
    {
        // The block takes the callback off before the snaps, so a fresh drawing would show the
        // background and the last frame shows red.
        Added added(top, red);
        ASSERT_TRUE(CaptureAndRead(top, drawn));
    }
    ASSERT_EQ(drawn.At(0, 0), kRed);
    // The callback is gone and the view waits for a redraw: a snap shows what was drawn last. The script's
    // idle after the line redraws the view, so the next snap shows the new frame.
    top.Invalidate();
    const std::string first = TempPicture("snap_first"), second = TempPicture("snap_second");
    ScriptLineQueue lines;
    for (const std::string& line :
         {"snap Top \"" + first + "\"", "snap top \"" + second + "\"",
          std::string("snap Top /nonexistent-folder/top.png"), std::string("snap Nowhere ") + first})
        lines.Add(std::wstring(line.begin(), line.end()));
    EXPECT_EQ(RhinoRunScriptLines(lines, true), 1);
    ASSERT_EQ(lines.failures.size(), 2u);
    EXPECT_EQ(lines.failures[0].rfind(L"3: snap: Top: the picture could not be written", 0), 0u)
        << rhino_test::narrow(lines.failures[0].c_str());
    // This line names the first snap's file, so it must fail before writing, or the red frame
    // compared below would be lost.
    EXPECT_EQ(lines.failures[1], L"4: snap: no window \"Nowhere\"");
    ASSERT_TRUE(ReadPicture(first, snapped));
    EXPECT_EQ(snapped.width, kWidth);
    EXPECT_EQ(snapped.height, kHeight);
    // Compares the whole picture with the red one captured earlier.
    EXPECT_EQ(snapped.rgb, drawn.rgb) << "the frame drawn last, not a new one";
    ASSERT_TRUE(ReadPicture(second, redrawn));
    // Between the two snaps the script's idle redrew the view without the callback, so the corner
    // is background again.
    EXPECT_EQ(redrawn.At(0, 0), kBackground);
    ASSERT_TRUE(CaptureAndRead(top, captured));
    EXPECT_EQ(redrawn.rgb, captured.rgb);
}

// Without a display the views exist and keep their state; pictures cannot be taken.
TEST(ViewsWithoutDisplay, CaptureFailsAndSaysWhy)
{
    // In this style the child starts the test program anew, so it unsets DISPLAY before it has
    // opened a connection, and this process keeps its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code tells which step went wrong: 2 views not made, 3 no Top view or a display
    // reported, 4 a capture succeeded, 5 a redraw was counted, 6 SaveLastFrame succeeded or gave
    // another reason than Capture. Code 0 and the reason on stderr are both required.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            if (!RhinoApp().CreateStandardViews(64, 48)) std::exit(2);
            CRhinoView* top = RhinoApp().FindView(L"Top");
            if (!top || CRhinoView::HaveDisplay()) std::exit(3);
            top->Redraw();
            RhinoApp().RedrawInvalidViews();
            ON_wString reason;
            if (top->Capture(L"/tmp/kestrova_no_display.png", &reason)) std::exit(4);
            ON_wString last;
            if (top->SaveLastFrame(L"/tmp/kestrova_no_display.png", &last) || last != reason) std::exit(6);
            std::fprintf(stderr, "%s\n", rhino_test::narrow(reason.Array()).c_str());
            std::exit(top->RedrawCount() == 0 ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "no X display \\(run under xvfb-run\\)");
}

} // namespace
