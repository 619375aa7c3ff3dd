#include "display/GLCamera.h"
#include "display/ToolShapeDraw.h"

#include "display/gl_window.h"
#include "kernel/foundation/status.h"
#include "kernel/kernel_test_support.h"
#include "kernel/shapes/tool_profile.h"
#include "platform/mfc/dialog_lines.h"
#include "platform/rhino/view_picture.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

using kestrova_test::OwnedTrace;

namespace {

// Signed distance from (x, z) to the side view of a ball-nose cutter of radius r and length L standing on its tip
// at the origin: negative inside.
double ballNoseSide(double x, double z, double r, double length)
{
    const double dx = std::fabs(x) - r, dz = std::max(r - z, z - length);
    const double box = dx > 0 || dz > 0 ? std::hypot(std::max(dx, 0.0), std::max(dz, 0.0)) : std::max(dx, dz);
    const double ball = std::hypot(x, z - r) - r;
    return std::min(box, ball);
}

} // namespace

// A ball-nose cutter drawn shaded into a window, seen from the front through the window's camera and captured as
// the user would with `snap`: every pixel more than one pixel inside its outline is drawn, every pixel more than
// one pixel outside is background, the flutes below the flute length in their colour and the shank above it in
// the other.
TEST(ToolShapeWindow, ShadedBallNoseShowsItsSilhouetteInTwoZones)
{
    constexpr int kWidth = 160, kHeight = 200;
    GLWindow window(L"Ball nose", kWidth, kHeight);
    if (!window.CanDraw()) GTEST_SKIP() << "no OpenGL pixel format (run the tests under xvfb-run -a)";

    const double r = 10, length = 60, flute = 35;
    Trace* stroked = nullptr;
    Trace* exact = nullptr;
    ASSERT_EQ(TOOLProfileBall(0.001, r, 0, r, 0, flute, length, &stroked, &exact), KRT_OK);
    OwnedTrace strokedOwner(stroked), exactOwner(exact);

    CGLCamera camera;
    camera.SetContexts(window.DC(), window.RC());
    camera.SetViewport(0, 0, kWidth, kHeight);
    camera.Reset();
    const Box box{{-r, -r, 0, r, r, length}};
    camera.SetDataBoxes(box, box);
    camera.SetStandardView(5);

    const ColorRGB flutes{220, 40, 20}, shank{20, 60, 230};
    const rhino_test::Rgb background{64, 128, 192};
    {
        CGLContextGuard current(window.DC(), window.RC());
        glClearColor(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Lit from the camera's light at the eye, with OpenGL's ambient light, so that every face keeps its hue.
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        const Point3 tip{0, 0, 0};
        ASSERT_EQ(GLDRAWToolShape(1, stroked, &tip, nullptr, nullptr, &flutes, &shank, 20), KRT_OK);
        ASSERT_TRUE(SwapBuffers(window.DC()));
    }

    const std::string png = rhino_test::TempPicture("ball_nose");
    ScriptLine snap;
    snap.number = 1;
    snap.words = {L"snap", L"Ball nose", std::wstring(png.begin(), png.end())};
    std::wstring reason;
    ASSERT_TRUE(ScriptRunDialogLine(snap, &reason)) << std::string(reason.begin(), reason.end());
    rhino_test::Picture picture;
    ASSERT_TRUE(rhino_test::ReadPicture(png, picture));
    ASSERT_EQ(picture.width, kWidth);
    ASSERT_EQ(picture.height, kHeight);

    // Pixel centres in the world: the front view puts world x to the right and world z up.
    double pixelWidth, pixelHeight;
    camera.GetPixelSize(pixelWidth, pixelHeight);
    const double pixel = std::max(pixelWidth, pixelHeight);
    int inside = 0, missing = 0, stray = 0, wrongZone = 0;
    for (int row = 0; row < kHeight; ++row) {
        for (int x = 0; x < kWidth; ++x) {
            const Point3 corner = camera.UnProject(x, kHeight - 1 - row);
            const double wx = corner.x + pixelWidth / 2, wz = corner.z + pixelHeight / 2;
            const double d = ballNoseSide(wx, wz, r, length);
            const rhino_test::Rgb rgb = picture.At(x, row);
            const bool drawn = !(rgb == background);
            if (d < -pixel) {
                ++inside;
                if (!drawn) ++missing;
                if (wz < flute - pixel && !(rgb.r > rgb.b)) ++wrongZone;
                if (wz > flute + pixel && !(rgb.b > rgb.r)) ++wrongZone;
            } else if (d > pixel && drawn) {
                ++stray;
            }
        }
    }
    // The cutter is about 56 pixels wide and 167 high in this window.
    EXPECT_GT(inside, 8000);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(stray, 0);
    EXPECT_EQ(wrongZone, 0);
}
