// The windows' OpenGL binding on GLX pbuffers: pixel formats, contexts moving between windows, each window's
// frame kept in its client picture, pbuffers that follow the client size, releasing and deleting contexts.
// Needs the X display (xvfb-run under scripts/test).

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glx.h>

#include <array>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/win32/windows.h"
#include "window_support.h"

// The software OpenGL driver and Xlib keep allocations past their last use; they are theirs.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\nleak:libGLX_mesa.so\nleak:libglut.so\nleak:libX11.so\n";
}

namespace {

using Colour = std::array<int, 3>;

PIXELFORMATDESCRIPTOR Wanted(DWORD flags, BYTE colour, BYTE depth, BYTE type = PFD_TYPE_RGBA)
{
    PIXELFORMATDESCRIPTOR wanted{};
    wanted.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    wanted.nVersion = 1;
    wanted.dwFlags = flags;
    wanted.iPixelType = type;
    wanted.cColorBits = colour;
    wanted.cDepthBits = depth;
    return wanted;
}

constexpr DWORD windowFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;

// What a window shows: its size and whether every pixel has one colour (which).
struct Shown {
    int width = 0, height = 0;
    bool uniform = false;
    Colour colour{};
};

Shown Picture(HWND window)
{
    Shown shown;
    HBITMAP bitmap = CopyClientPicture(window);
    if (bitmap == nullptr) return shown;
    DIBSECTION section{};
    GetObjectW(bitmap, sizeof section, &section);
    shown.width = section.dsBm.bmWidth;
    shown.height = section.dsBm.bmHeight;
    const BYTE* bits = static_cast<const BYTE*>(section.dsBm.bmBits);
    shown.colour = {bits[2], bits[1], bits[0]};
    shown.uniform = true;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const BYTE* p = bits + static_cast<size_t>(y) * section.dsBm.bmWidthBytes + static_cast<size_t>(x) * 3;
            if (Colour{p[2], p[1], p[0]} != shown.colour) shown.uniform = false;
        }
    DeleteObject(bitmap);
    return shown;
}

class Wgl : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display (run under xvfb-run)";
        for (HWND& window : windows) {
            window = win32_test::MakeRecordingWindow();
            ASSERT_NE(window, nullptr);
            HDC dc = GetDC(window);
            const PIXELFORMATDESCRIPTOR wanted = Wanted(windowFlags, 24, 32);
            format = ChoosePixelFormat(dc, &wanted);
            ASSERT_GT(format, 0);
            ASSERT_TRUE(SetPixelFormat(dc, format, &wanted));
            dcs.push_back(dc);
        }
    }
    void TearDown() override
    {
        wglMakeCurrent(nullptr, nullptr);
        for (size_t i = 0; i < dcs.size(); ++i) ReleaseDC(windows[i], dcs[i]);
        for (HWND window : windows)
            if (window != nullptr) DestroyWindow(window);
    }

    // Clears window `w` to the colour (or leaves its frame when `clear` is false) with `context` and swaps.
    void Frame(HGLRC context, int w, bool clear, Colour colour = {})
    {
        ASSERT_TRUE(wglMakeCurrent(dcs[static_cast<size_t>(w)], context));
        if (clear) {
            glClearColor(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        ASSERT_TRUE(SwapBuffers(dcs[static_cast<size_t>(w)]));
    }

    HWND windows[2] = {};
    std::vector<HDC> dcs;
    int format = 0;
};

TEST_F(Wgl, PixelFormatsAreChosenDescribedAndSetOncePerWindow)
{
    PIXELFORMATDESCRIPTOR described{};
    const int count = DescribePixelFormat(dcs[0], format, sizeof described, &described);
    ASSERT_GE(count, format);
    EXPECT_EQ(described.dwFlags & windowFlags, windowFlags);
    EXPECT_EQ(described.iPixelType, PFD_TYPE_RGBA);
    EXPECT_GE(described.cColorBits, 24);
    // The closest the display has to 32 depth bits.
    EXPECT_GE(described.cDepthBits, 16);
    EXPECT_EQ(DescribePixelFormat(dcs[0], 0, sizeof described, nullptr), 0);
    EXPECT_EQ(DescribePixelFormat(dcs[0], count + 1, sizeof described, nullptr), 0);

    struct Case {
        const char* what;
        PIXELFORMATDESCRIPTOR wanted;
        bool found;
    };
    const Case cases[] = {
        {"single-buffered", Wanted(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL, 24, 24), true},
        {"no depth asked", Wanted(windowFlags, 24, 0), true},
        {"colour index", Wanted(windowFlags, 8, 0, PFD_TYPE_COLORINDEX), false},
        {"GDI drawing", Wanted(windowFlags | PFD_SUPPORT_GDI, 24, 24), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int chosen = ChoosePixelFormat(dcs[0], &c.wanted);
        EXPECT_EQ(chosen > 0, c.found);
        if (chosen > 0 && !(c.wanted.dwFlags & PFD_DOUBLEBUFFER)) {
            PIXELFORMATDESCRIPTOR single{};
            DescribePixelFormat(dcs[0], chosen, sizeof single, &single);
            EXPECT_EQ(single.dwFlags & PFD_DOUBLEBUFFER, 0u) << "buffering as asked when the display has it";
        }
    }

    // The same format again is fine, another one is not.
    EXPECT_TRUE(SetPixelFormat(dcs[0], format, nullptr));
    if (count > 1) {
        EXPECT_FALSE(SetPixelFormat(dcs[0], format == 1 ? 2 : 1, nullptr));
    }
    EXPECT_FALSE(SetPixelFormat(dcs[0], 0, nullptr));
    EXPECT_FALSE(SetPixelFormat(dcs[0], count + 1, nullptr));
    // A window without a format gets no context.
    HWND bare = win32_test::MakeRecordingWindow();
    HDC bareDc = GetDC(bare);
    EXPECT_EQ(wglCreateContext(bareDc), nullptr);
    ReleaseDC(bare, bareDc);
    DestroyWindow(bare);
}

TEST_F(Wgl, EachWindowKeepsItsOwnFrameAtItsClientSize)
{
    struct Step {
        int window;
        int width, height; // a new client size first, 0: as it is
        bool clear;
        Colour colour;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Shown expected[2]; // width 0: whatever the window's client size
    };
    const Colour red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0};
    const Case cases[] = {
        {"two windows, two clears",
         {{0, 0, 0, true, red}, {1, 0, 0, true, blue}},
         {{0, 0, true, red}, {0, 0, true, blue}}},
        {"a window's pbuffer keeps its frame while the context draws elsewhere",
         {{0, 0, 0, true, red}, {1, 0, 0, true, blue}, {0, 0, 0, false, {}}},
         {{0, 0, true, red}, {0, 0, true, blue}}},
        {"a resize gives a pbuffer of the new size",
         {{0, 0, 0, true, red}, {0, 120, 80, true, green}},
         {{120, 80, true, green}, {0, 0, false, {}}}},
        {"a window smaller than before",
         {{1, 0, 0, true, red}, {1, 31, 17, true, blue}},
         {{0, 0, false, {}}, {31, 17, true, blue}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        dcs.clear();
        SetUp();
        HGLRC context = wglCreateContext(dcs[0]);
        ASSERT_NE(context, nullptr);
        bool drawn[2] = {false, false};
        for (const Step& step : c.steps) {
            if (step.width > 0) {
                RECT frame{0, 0, step.width, step.height};
                AdjustWindowRectEx(&frame, WS_OVERLAPPED, FALSE, 0);
                MoveWindow(windows[step.window], 10, 20, frame.right - frame.left, frame.bottom - frame.top, FALSE);
            }
            Frame(context, step.window, step.clear, step.colour);
            drawn[step.window] = true;
        }
        ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
        EXPECT_TRUE(wglDeleteContext(context));
        for (int w = 0; w < 2; ++w) {
            SCOPED_TRACE(w);
            const Shown shown = Picture(windows[w]);
            RECT client{};
            GetClientRect(windows[w], &client);
            EXPECT_EQ(shown.width, client.right);
            EXPECT_EQ(shown.height, client.bottom);
            if (c.expected[w].width > 0) {
                EXPECT_EQ(shown.width, c.expected[w].width);
                EXPECT_EQ(shown.height, c.expected[w].height);
            }
            if (!drawn[w]) continue;
            EXPECT_TRUE(shown.uniform);
            EXPECT_EQ(shown.colour, c.expected[w].colour);
        }
    }
}

TEST_F(Wgl, ANullPairReleasesTheContextAndDeletingACurrentContextReleasesItFirst)
{
    HGLRC context = wglCreateContext(dcs[0]);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    ASSERT_TRUE(wglMakeCurrent(dcs[0], context));
    EXPECT_EQ(wglGetCurrentContext(), context);
    EXPECT_NE(glXGetCurrentContext(), nullptr);
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(glXGetCurrentContext(), nullptr);

    // A frame swapped while nothing draws there is still read from the window's pbuffer.
    ASSERT_TRUE(wglMakeCurrent(dcs[1], context));
    glClearColor(1.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_TRUE(SwapBuffers(dcs[1]));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    const Shown shown = Picture(windows[1]);
    EXPECT_TRUE(shown.uniform);
    EXPECT_EQ(shown.colour, (Colour{255, 255, 0}));

    // Current on this thread: another thread can neither take nor delete it.
    ASSERT_TRUE(wglMakeCurrent(dcs[0], context));
    BOOL taken = TRUE, deleted = TRUE;
    std::thread([&] {
        taken = wglMakeCurrent(dcs[1], context);
        deleted = wglDeleteContext(context);
    }).join();
    EXPECT_FALSE(taken);
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(wglDeleteContext(context));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    EXPECT_FALSE(wglDeleteContext(context));
    EXPECT_FALSE(wglMakeCurrent(dcs[0], context));
    // A window that never had a context made current on it has no frame to swap.
    HWND fresh = win32_test::MakeRecordingWindow();
    HDC freshDc = GetDC(fresh);
    EXPECT_FALSE(SwapBuffers(freshDc));
    ReleaseDC(fresh, freshDc);
    DestroyWindow(fresh);
}

} // namespace
