// The OpenGL child window: a scene drawn in a paint shows in the window's
// picture; each paint has a rendering context of its own; without a display
// there is no pixel format, and a paint draws and shows nothing.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "MFCExtensions/COGLChildWnd.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/snap_support.h"

namespace {

using snap_test::Png;

// The same number picks the window in the Snap calls, which pass it as text.
enum : UINT { IDC_SCENE = 700 };

// A red triangle on blue; it notes what each paint found of OpenGL before it drew.
class TriangleWnd : public COGLChildWnd {
public:
    // The state is noted before anything is set; read later, it would show this paint's own values
    // and not what was inherited.
    void DrawScene() override
    {
        contexts.push_back(wglGetCurrentContext());
        GLfloat clear[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        // A new context clears to 0, 0, 0, 0, so the sum is 0; the blue set below would leave 0 +
        // 0 + 1 + 1 = 2 behind if the context were reused.
        inheritedClear.push_back(clear[0] + clear[1] + clear[2] + clear[3]);
        inheritedCulling.push_back(glIsEnabled(GL_CULL_FACE) == GL_TRUE);
        CRect client;
        GetClientRect(&client);
        glViewport(0, 0, client.Width(), client.Height());
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Left enabled on purpose as a trace for the next paint to look for. The triangle still
        // shows, since its corners run counter-clockwise and so face the front.
        glEnable(GL_CULL_FACE);
        glColor3f(1.0f, 0.0f, 0.0f);
        glBegin(GL_TRIANGLES);
        glVertex2f(-0.8f, -0.8f);
        glVertex2f(0.8f, -0.8f);
        glVertex2f(0.0f, 0.8f);
        glEnd();
    }
    std::vector<HGLRC> contexts;
    std::vector<float> inheritedClear;
    std::vector<bool> inheritedCulling;
};

// A parent window holding one 100 x 80 scene window.
struct Holder {
    // Draining the queue here lets the first paint happen before the constructor returns.
    Holder()
    {
        parent.CreateEx(0, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)),
                        L"Scene holder", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr);
        scene.Create(AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 90), &parent, IDC_SCENE);
        ScriptRunToQuiescence();
    }
    // Destroying the parent also destroys the scene window, and the queue is drained while both
    // objects still exist.
    ~Holder()
    {
        parent.DestroyWindow();
        ScriptRunToQuiescence();
    }
    CWnd parent;
    TriangleWnd scene;
};

bool HaveDisplay()
{
    // An empty DISPLAY counts as no display, the same as a missing one.
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

TEST(OglChildWindow, TheSceneShowsAndEachPaintStartsAfresh)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display (run under xvfb-run)";
    Holder holder;
    ASSERT_EQ(holder.scene.contexts.size(), 1u) << "one paint when the window first shows";
    Png png;
    ASSERT_TRUE(snap_test::Snap(L"700", "ogl_scene", &png));
    ASSERT_EQ(png.width, 100);
    ASSERT_EQ(png.height, 80);
    EXPECT_EQ(png.At(50, 45), std::vector<int>({255, 0, 0})) << "inside the triangle";
    // The base lies at -0.8, which in 80 rows is (1 + 0.8) / 2 * 80 = 72 from the top: row 70 is
    // still red and row 76 already blue.
    EXPECT_EQ(png.At(50, 70), std::vector<int>({255, 0, 0})) << "near its base, at the bottom";
    EXPECT_EQ(png.At(50, 76), std::vector<int>({0, 0, 255})) << "below the base";
    EXPECT_EQ(png.At(3, 3), std::vector<int>({0, 0, 255})) << "outside it";
    EXPECT_EQ(png.At(96, 3), std::vector<int>({0, 0, 255}));
    EXPECT_EQ(wglGetCurrentContext(), nullptr) << "no context stays current after a paint";

    // Invalidate only marks the window; the second paint runs while the queue is drained.
    holder.scene.Invalidate();
    ScriptRunToQuiescence();
    ASSERT_EQ(holder.scene.contexts.size(), 2u);
    EXPECT_NE(holder.scene.contexts[0], holder.scene.contexts[1]);
    EXPECT_EQ(holder.scene.inheritedClear[1], 0.0f) << "the first paint's clear colour is gone";
    EXPECT_FALSE(holder.scene.inheritedCulling[1]) << "the first paint's culling is gone";
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    ASSERT_TRUE(snap_test::Snap(L"700", "ogl_scene_again", &png));
    EXPECT_EQ(png.At(50, 45), std::vector<int>({255, 0, 0}));
}

// Run in a process of its own without DISPLAY (below).
TEST(OglChildWindowWithoutDisplay, NothingIsDrawnOrShown)
{
    if (HaveDisplay()) GTEST_SKIP() << "runs without DISPLAY, from the test below";
    Holder holder;
    holder.scene.Invalidate();
    ScriptRunToQuiescence();
    EXPECT_TRUE(holder.scene.contexts.empty());
    // The picture, when the window has one at all, holds nothing drawn: every pixel black.
    int drawn = 0;
    // No picture at all is accepted too and leaves the count at 0. The copy belongs to the test,
    // which deletes it below.
    if (HBITMAP picture = CopyClientPicture(holder.scene.GetSafeHwnd())) {
        DIBSECTION section{};
        GetObjectW(picture, sizeof section, &section);
        const BYTE* bits = static_cast<const BYTE*>(section.dsBm.bmBits);
        // Each pixel takes three bytes, while rows are stepped by bmWidthBytes, so padding at a
        // row's end is not counted.
        for (LONG y = 0; y < section.dsBm.bmHeight; ++y)
            for (LONG x = 0; x < 3 * section.dsBm.bmWidth; ++x) drawn += bits[y * section.dsBm.bmWidthBytes + x] != 0;
        DeleteObject(picture);
    }
    EXPECT_EQ(drawn, 0);
    EXPECT_TRUE(holder.scene.IsWindow()) << "the window still exists";
}

TEST(OglChildWindow, WithoutADisplayThereIsNoPixelFormatAndNothingShows)
{
    std::string output;
    // The path names this test program by process number, because /proc/self would mean whichever
    // process looks it up, here env. The shard variables are removed since an inherited shard
    // could leave out the one test asked for.
    const bool passed = snap_test::RunCommand(
        "env -u DISPLAY -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX /proc/" + std::to_string(getpid()) +
            "/exe --gtest_filter=OglChildWindowWithoutDisplay.NothingIsDrawnOrShown",
        &output);
    EXPECT_TRUE(passed) << output;
    // A run that skips the test or matches none also exits with success, so the output has to show
    // one passed test and no skip.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
}

} // namespace
