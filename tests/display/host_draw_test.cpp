// The drawing primitives aimed at a host view: what they draw lands in the
// view's captured picture where the view's projection puts it; without a
// target viewport nothing is drawn.

#include "display/HostDraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/rhino/rhino_test_support.h"
#include "platform/rhino/view_picture.h"

namespace {

using rhino_test::CaptureAndRead;
using rhino_test::FromColor;
using rhino_test::Picture;
using rhino_test::Rgb;
using rhino_test::ToScreen;

constexpr int kWidth = 200;
constexpr int kHeight = 150;
const Rgb kBackground = FromColor(RhinoViewBackgroundColor);
const Rgb kRed{255, 0, 0};
const Rgb kBlue{0, 0, 255};

// Runs a function in the view's second pass, with the given box as what it draws.
class FunctionCallback : public CRhinoDrawCallback {
public:
    // May be left empty, in which case the pass draws nothing.
    std::function<void(CRhinoViewport&)> draw;
    // Decides the zoom: the view is fitted to this box before a capture, so tests change it to get
    // another scale.
    ON_BoundingBox box{{-5, -3, 0}, {5, 3, 0}};

    void DrawPassTwo(CRhinoViewport& vp, CRhinoDoc&) override
    {
        if (draw) draw(vp);
    }
    ON_BoundingBox BoundingBox(CRhinoViewport&, CRhinoDoc&) override { return box; }
};

class HostDrawing : public rhino_test::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // The skip leaves view null, and TearDown relies on that to know there is no callback to
        // remove.
        if (!CRhinoView::HaveDisplay()) GTEST_SKIP() << "no X display; run the tests under xvfb-run -a";
        ASSERT_TRUE(RhinoApp().CreateStandardViews(kWidth, kHeight));
        view = RhinoApp().FindView(L"Top");
        ASSERT_NE(view, nullptr);
        view->Viewport().SetDisplayMode(ON::wireframe_display);
        ASSERT_TRUE(view->AddDrawCallback(&callback));
    }
    void TearDown() override
    {
        // The view was given the address of a fixture member, so it has to let go of it before the
        // fixture is destroyed.
        if (view) view->RemoveDrawCallback(&callback);
        VIEWUseOpenGL();
        // The drawing target is shared between tests, so none may be left pointing at this test's
        // viewport.
        VIEWSetTargetViewport(nullptr);
        DocumentTest::TearDown();
    }
    // Zooms to the callback's box and captures the view.
    Picture capture()
    {
        view->ZoomExtents();
        Picture picture;
        EXPECT_TRUE(CaptureAndRead(*view, picture));
        return picture;
    }
    static int count(const Picture& picture, const Rgb& colour)
    {
        // Counts exact colour matches over the whole picture.
        int n = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) n += picture.At(x, y) == colour;
        return n;
    }

    CRhinoView* view = nullptr;
    FunctionCallback callback;
};

TEST_F(HostDrawing, LinesPointsAndColoursReachTheTargetViewport)
{
    struct Colour {
        unsigned char r, g, b;
    };
    const std::vector<Colour> colours{{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {1, 2, 3}, {200, 100, 50}};
    std::vector<unsigned int> seen;
    callback.draw = [&](CRhinoViewport& vp) {
        // Cleared on entry so that a repeated pass does not append to the colours of an earlier
        // one. The size check below expects one entry per colour.
        seen.clear();
        VIEWSetTargetViewport(&vp);
        VIEWUseHostViewport();
        for (const Colour& c : colours) {
            VIEWSetColor(c.r, c.g, c.b);
            seen.push_back(static_cast<unsigned int>(vp.DrawColor()));
        }
        // The loop ends on another colour, so red is set again for the line.
        VIEWSetColor(255, 0, 0);
        const Point3 a{-5, 3, 0}, b{5, 3, 0}, p{0, -3, 0};
        VIEWDrawLine(&a, &b);
        VIEWSetColor(0, 0, 255);
        VIEWDrawPoint(&p);
        VIEWSetTargetViewport(nullptr);
    };
    const Picture picture = capture();
    // Samples 41 points along the line, both ends included, so a gap or a shortened line is found.
    for (double x = -5; x <= 5; x += 0.25) EXPECT_TRUE(picture.Near(ToScreen(*view, {x, 3, 0}), kRed)) << x;
    EXPECT_TRUE(picture.Near(ToScreen(*view, {0, -3, 0}), kBlue));
    // The origin lies between the line at y = 3 and the point at y = -3, so it shows that red was
    // not painted everywhere.
    EXPECT_FALSE(picture.Near(ToScreen(*view, {0, 0, 0}), kRed));
    // Packed red in the low byte, and back to the same three channels.
    ASSERT_EQ(seen.size(), colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const Colour& c = colours[i];
        // For (1, 2, 3) this is 1 + 512 + 196608 = 197121. Three different channel values make a
        // swapped order visible.
        EXPECT_EQ(seen[i], c.r + 256u * c.g + 65536u * c.b) << i;
        EXPECT_EQ(FromColor(ON_Color(seen[i])), (Rgb{c.r, c.g, c.b})) << i;
    }
}

TEST_F(HostDrawing, WithoutTargetViewportNothingIsDrawn)
{
    // The start values differ, so the comparison fails if the callback never runs.
    unsigned int before = 1, after = 2;
    callback.draw = [&](CRhinoViewport& vp) {
        // A target is set and then taken away, so the test covers clearing one and not just never
        // having had one.
        VIEWSetTargetViewport(&vp);
        VIEWSetTargetViewport(nullptr);
        VIEWUseHostViewport();
        // Blue is set on the viewport directly. The calls below ask for red, so a colour that got
        // through would change the value read at the end.
        vp.SetDrawColor(ON_Color(0, 0, 255));
        before = static_cast<unsigned int>(vp.DrawColor());
        VIEWSetColor(255, 0, 0);
        const Point3 a{-5, 3, 0}, b{5, 3, 0}, p{0, -3, 0};
        VIEWDrawLine(&a, &b);
        VIEWDrawPoint(&p);
        const Point3 origin{0, 0, 0}, x{1, 0, 0};
        VIEWDrawAxisArrow(1, &origin, &x, L"X", 40);
        const Csys frame{{0, 0, 0}, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
        VIEWDrawFrameAxes(1, 255, 0, 0, &frame, 40);
        after = static_cast<unsigned int>(vp.DrawColor());
    };
    const Picture picture = capture();
    EXPECT_EQ(after, before) << "the colour was not set";
    EXPECT_EQ(count(picture, kRed), 0);
    EXPECT_EQ(count(picture, kBlue), 0);
    // Stricter than the two counts above: a mark in any colour, label text included, leaves fewer
    // background pixels.
    EXPECT_EQ(count(picture, kBackground), picture.width * picture.height);
}

TEST_F(HostDrawing, FrameAxesKeepTheirPixelLengthAndLabelDistanceAtEveryZoom)
{
    unsigned int afterNullFrame = 0;
    callback.draw = [&](CRhinoViewport& vp) {
        VIEWSetTargetViewport(&vp);
        VIEWUseHostViewport();
        vp.SetDrawColor(ON_Color(0, 0, 255));
        // Asks for green with a null frame. The viewport must still hold blue, which packs to 255
        // * 65536.
        VIEWDrawFrameAxes(1, 0, 255, 0, nullptr, 40);
        afterNullFrame = static_cast<unsigned int>(vp.DrawColor());
        const Csys frame{{0, 0, 0}, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
        VIEWDrawFrameAxes(1, 255, 0, 0, &frame, 40);
        // An arrow without a label draws only its line: down the screen from the origin, in the current colour.
        vp.SetDrawColor(ON_Color(0, 0, 255));
        const Point3 origin{0, 0, 0}, down{0, -1, 0};
        VIEWDrawAxisArrow(0, &origin, &down, nullptr, 30);
        VIEWSetTargetViewport(nullptr);
    };
    // The second box is ten times larger, so a length measured in world units would shrink tenfold
    // on screen, while one in pixels stays the same.
    for (const double half : {5.0, 50.0}) {
        callback.box = ON_BoundingBox({-half, -half, 0}, {half, half, 0});
        const Picture picture = capture();
        EXPECT_EQ(afterNullFrame, 255u * 65536u) << "a null frame leaves the colour";
        const ON_3dPoint o = ToScreen(*view, {0, 0, 0});
        const ON_3dPoint ex = ToScreen(*view, {1, 0, 0}), ey = ToScreen(*view, {0, 1, 0});
        // Screen directions of the world x and y axes.
        const double lx = std::hypot(ex.x - o.x, ex.y - o.y), ly = std::hypot(ey.x - o.x, ey.y - o.y);
        // Unit vectors measured from projected points, so the checks below do not assume which way
        // the screen axes run.
        const double xdx = (ex.x - o.x) / lx, xdy = (ex.y - o.y) / lx, ydx = (ey.x - o.x) / ly, ydy = (ey.y - o.y) / ly;
        // Turns a distance in pixels from the projected origin into a screen point.
        const auto along = [&](double dx, double dy, double pixels) {
            return ON_3dPoint(o.x + dx * pixels, o.y + dy * pixels, 0);
        };
        // All three distances lie within the 40 pixel axes. Scaled by 0.75 they become 6, 15 and
        // 27, within the 30 pixel arrow.
        for (const double at : {8.0, 20.0, 36.0}) {
            EXPECT_TRUE(picture.Near(along(xdx, xdy, at), kRed)) << half << " x axis at " << at;
            EXPECT_TRUE(picture.Near(along(ydx, ydy, at), kRed)) << half << " y axis at " << at;
            EXPECT_TRUE(picture.Near(along(-ydx, -ydy, at * 0.75), kBlue)) << half << " unlabelled arrow";
        }
        // The lines stop at 40 pixels and the unlabelled one at 30; the labels sit 16 pixels further on.
        EXPECT_FALSE(picture.Near(along(xdx, xdy, 45), kRed)) << half;
        EXPECT_FALSE(picture.Near(along(-ydx, -ydy, 36), kBlue)) << half;
        for (const auto& [dx, dy, label] : {std::tuple{xdx, xdy, "X"}, std::tuple{ydx, ydy, "Y"}}) {
            const ON_3dPoint anchor = along(dx, dy, 56);
            double sx = 0, sy = 0;
            int n = 0;
            // Averages the red pixels within 12 of the anchor to find the label's centre. Along
            // the axis the search begins at 56 - 12 = 44, beyond the end of the line, so the line
            // does not pull the average towards the origin.
            for (int y = int(anchor.y) - 12; y <= int(anchor.y) + 12; ++y)
                for (int x = int(anchor.x) - 12; x <= int(anchor.x) + 12; ++x)
                    if (picture.Inside(x, y) && picture.At(x, y) == kRed) sx += x + 0.5, sy += y + 0.5, ++n;
            // Stops the test before the divisions below when no label was found, and rejects a few
            // stray pixels as a label.
            ASSERT_GT(n, 5) << half << " label " << label;
            EXPECT_NEAR(sx / n, anchor.x, 3) << half << " label " << label;
            EXPECT_NEAR(sy / n, anchor.y, 3) << half << " label " << label;
        }
    }
}

} // namespace
