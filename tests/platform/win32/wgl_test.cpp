// The windows' OpenGL binding on GLX pbuffers: pixel formats, contexts moving between windows, each window's
// frame kept in its client picture, pbuffers that follow the client size, releasing and deleting contexts, and
// deleted contexts handed to the next owner in the state of a new one.
// Needs the X display (xvfb-run under scripts/test).

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/windows.h"
#include "window_support.h"


namespace {

using Colour = std::array<int, 3>;

// Builds a request for a pixel format; the fields not given here stay zero.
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

// Serves both as the request for the test windows and as the mask that the chosen format is
// checked against.
constexpr DWORD windowFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;

// What a window shows: its size and whether every pixel has one colour (which).
struct Shown {
    // Both stay 0 when the window has no picture to copy.
    int width = 0, height = 0;
    bool uniform = false;
    Colour colour{};
};

// Copies the client picture and compares each pixel with the first one, so a single stray pixel
// clears `uniform` while `colour` keeps the first pixel's value.
Shown Picture(HWND window)
{
    Shown shown;
    HBITMAP bitmap = CopyClientPicture(window);
    if (bitmap == nullptr) return shown;
    // For a DIB section GetObjectW also fills in the row length and the address of the pixels,
    // which the scan below needs.
    DIBSECTION section{};
    GetObjectW(bitmap, sizeof section, &section);
    shown.width = section.dsBm.bmWidth;
    shown.height = section.dsBm.bmHeight;
    const BYTE* bits = static_cast<const BYTE*>(section.dsBm.bmBits);
    // The bytes of a pixel lie in the order blue, green, red, so they are turned round to compare
    // with a Colour.
    shown.colour = {bits[2], bits[1], bits[0]};
    shown.uniform = true;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            // Rows are stepped by their stored length, not by width times 3, because bitmap rows
            // are padded to 4 bytes: a row of 31 pixels has 93 bytes of colour but takes 96.
            const BYTE* p = bits + static_cast<size_t>(y) * section.dsBm.bmWidthBytes + static_cast<size_t>(x) * 3;
            if (Colour{p[2], p[1], p[0]} != shown.colour) shown.uniform = false;
        }
    // The pixels belong to the bitmap, so it is deleted only after the scan.
    DeleteObject(bitmap);
    return shown;
}

// Two windows with the same pixel format, so that one context can be made current on either.
// dcs[i] is the device context of windows[i] and is held for the whole test.
class Wgl : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        // A skip returns from here, but TearDown still runs; it then finds no device contexts and
        // null windows, and has nothing to release.
        if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display (run under xvfb-run)";
        for (HWND& window : windows) {
            window = win32_test::MakeRecordingWindow();
            ASSERT_NE(window, nullptr);
            HDC dc = GetDC(window);
            const PIXELFORMATDESCRIPTOR wanted = Wanted(windowFlags, 24, 32);
            format = ChoosePixelFormat(dc, &wanted);
            ASSERT_GT(format, 0);
            // The format has to be set before a context can be created for the window.
            ASSERT_TRUE(SetPixelFormat(dc, format, &wanted));
            // Added only once the format is set, so after a failure halfway the list is shorter
            // than the array of windows; TearDown therefore counts by the list.
            dcs.push_back(dc);
        }
    }
    void TearDown() override
    {
        // No context may still be current on a window that is about to be destroyed.
        wglMakeCurrent(nullptr, nullptr);
        for (size_t i = 0; i < dcs.size(); ++i) ReleaseDC(windows[i], dcs[i]);
        for (HWND window : windows)
            if (window != nullptr) DestroyWindow(window);
    }

    // Clears window `w` to the colour (or leaves its frame when `clear` is false) with `context` and swaps.
    void Frame(HGLRC context, int w, bool clear, Colour colour = {})
    {
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_TRUE(wglMakeCurrent(dcs[static_cast<size_t>(w)], context));
        if (clear) {
            // OpenGL takes colour parts from 0 to 1, so 255 becomes 1.0. Tests use only 0 and 255,
            // which survive the way to the frame and back without rounding.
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
    // Besides filling the description, the call returns the highest format index, so valid indices
    // run from 1 to this count.
    const int count = DescribePixelFormat(dcs[0], format, sizeof described, &described);
    ASSERT_GE(count, format);
    EXPECT_EQ(described.dwFlags & windowFlags, windowFlags);
    EXPECT_EQ(described.iPixelType, PFD_TYPE_RGBA);
    EXPECT_GE(described.cColorBits, 24);
    // The closest the display has to 32 depth bits.
    EXPECT_GE(described.cDepthBits, 16);
    // 0 and count + 1 lie just outside the valid range on either side.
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
        // Only a request without double buffering gets this extra look; the flag has to be absent
        // from the format that was chosen.
        if (chosen > 0 && !(c.wanted.dwFlags & PFD_DOUBLEBUFFER)) {
            PIXELFORMATDESCRIPTOR single{};
            DescribePixelFormat(dcs[0], chosen, sizeof single, &single);
            EXPECT_EQ(single.dwFlags & PFD_DOUBLEBUFFER, 0u) << "buffering as asked when the display has it";
        }
    }

    // The same format again is fine, another one is not.
    EXPECT_TRUE(SetPixelFormat(dcs[0], format, nullptr));
    if (count > 1) {
        // Picks a valid index that differs from the one set: 2 if the window has format 1,
        // otherwise 1. That needs at least two formats. The refusal is thus due to the change and
        // not to a bad index.
        EXPECT_FALSE(SetPixelFormat(dcs[0], format == 1 ? 2 : 1, nullptr));
    }
    EXPECT_FALSE(SetPixelFormat(dcs[0], 0, nullptr));
    EXPECT_FALSE(SetPixelFormat(dcs[0], count + 1, nullptr));
    // A window without a format gets no context.
    HWND bare = win32_test::MakeRecordingWindow();
    HDC bareDc = GetDC(bare);
    // The device context is good and only SetPixelFormat has been left out, so the null result
    // comes from the missing format.
    EXPECT_EQ(wglCreateContext(bareDc), nullptr);
    ReleaseDC(bare, bareDc);
    DestroyWindow(bare);
}

TEST_F(Wgl, EachWindowKeepsItsOwnFrameAtItsClientSize)
{
    // One frame of a case: an optional resize, then a clear or none, then a swap, all with the
    // same context.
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
        // Each case starts with new windows, so no size or frame is carried over. TearDown does
        // not empty `dcs`, and SetUp appends to it, so without the clear in between the old
        // handles would stay in front of the new ones.
        TearDown();
        dcs.clear();
        SetUp();
        // Created from window 0 but used on both windows, which works because they share a pixel
        // format.
        HGLRC context = wglCreateContext(dcs[0]);
        ASSERT_NE(context, nullptr);
        bool drawn[2] = {false, false};
        for (const Step& step : c.steps) {
            if (step.width > 0) {
                // MoveWindow takes the outer size, so the wanted client size is first grown by the
                // window's frame. The client area then comes out at exactly 120 by 80, for
                // example.
                RECT frame{0, 0, step.width, step.height};
                AdjustWindowRectEx(&frame, WS_OVERLAPPED, FALSE, 0);
                MoveWindow(windows[step.window], 10, 20, frame.right - frame.left, frame.bottom - frame.top, FALSE);
            }
            Frame(context, step.window, step.clear, step.colour);
            // Noted per window, because a window that no step touched has no colour to expect.
            drawn[step.window] = true;
        }
        // The context is gone before the pictures are read, so each frame has to be kept by its
        // window and not by the context that drew it.
        ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
        EXPECT_TRUE(wglDeleteContext(context));
        for (int w = 0; w < 2; ++w) {
            SCOPED_TRACE(w);
            const Shown shown = Picture(windows[w]);
            RECT client{};
            GetClientRect(windows[w], &client);
            // Holds for both windows, drawn or not: the picture follows the current client size,
            // not the size at the last swap.
            EXPECT_EQ(shown.width, client.right);
            EXPECT_EQ(shown.height, client.bottom);
            if (c.expected[w].width > 0) {
                EXPECT_EQ(shown.width, c.expected[w].width);
                EXPECT_EQ(shown.height, c.expected[w].height);
            }
            // The contents of a window without a frame are left unchecked; only its size counts.
            if (!drawn[w]) continue;
            EXPECT_TRUE(shown.uniform);
            EXPECT_EQ(shown.colour, c.expected[w].colour);
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
// Declared by hand; the sanitizer's runtime library provides it. AddressSanitizer replaces the
// allocator, so the C library's own figures would miss what the program allocates.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// The bytes the process has allocated, the OpenGL driver's included.
size_t AllocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    // Counts the bytes in use and not the size of the heap, so freed memory that the allocator
    // holds back does not look like growth.
    return mallinfo2().uordblks;
#endif
}

TEST_F(Wgl, WindowsThatComeAndGoLeaveNoFramesBehind)
{
    // A sheet's plot: a window of its own each time the sheet opens, each paint making a context, drawing and
    // deleting it; the window goes when the sheet closes.
    constexpr int kWidth = 400, kHeight = 300, kWindows = 30, kWarm = 5;
    // One life of such a window. Assertions in here leave only the lambda, so the loop below has
    // to ask for a failure itself.
    const auto openPaintClose = [this] {
        HWND window = win32_test::MakeRecordingWindow();
        ASSERT_NE(window, nullptr);
        RECT frame{0, 0, kWidth, kHeight};
        AdjustWindowRectEx(&frame, WS_OVERLAPPED, FALSE, 0);
        MoveWindow(window, 10, 20, frame.right - frame.left, frame.bottom - frame.top, FALSE);
        HDC dc = GetDC(window);
        const PIXELFORMATDESCRIPTOR wanted = Wanted(windowFlags, 24, 32);
        EXPECT_TRUE(SetPixelFormat(dc, format, &wanted));
        // Two paints, so that the second creates its context on a window that already has a frame
        // and a pbuffer.
        for (int paint = 0; paint < 2; ++paint) {
            HGLRC context = wglCreateContext(dc);
            ASSERT_NE(context, nullptr);
            ASSERT_TRUE(wglMakeCurrent(dc, context));
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            EXPECT_TRUE(SwapBuffers(dc));
            // Released first and then deleted, and the window is destroyed last.
            wglMakeCurrent(nullptr, nullptr);
            EXPECT_TRUE(wglDeleteContext(context));
        }
        ReleaseDC(window, dc);
        DestroyWindow(window);
    };
    size_t warm = 0;
    for (int k = 1; k <= kWindows; ++k) {
        openPaintClose();
        // Without this the loop would go on after a failed window and measure memory that means
        // nothing.
        if (HasFatalFailure()) return;
        // The base is taken after five windows, when what the driver and the binding allocate once
        // and keep is likely to be there already.
        if (k == kWarm) warm = AllocatedBytes();
    }
    // Less than one window's colour frame over all the windows after the warm ones.
    const size_t grown = AllocatedBytes() > warm ? AllocatedBytes() - warm : 0;
    // The limit is 400 * 300 * 4 = 480000 bytes for 25 windows together. One frame kept per window
    // would come to 12000000. Growth counts as 0 when less is allocated than at the base, since
    // the unsigned difference would wrap.
    EXPECT_LT(grown, size_t{kWidth} * kHeight * 4) << "bytes kept by " << kWindows - kWarm << " windows gone";
}

TEST_F(Wgl, ANullPairReleasesTheContextAndDeletingACurrentContextReleasesItFirst)
{
    HGLRC context = wglCreateContext(dcs[0]);
    ASSERT_NE(context, nullptr);
    // Creating a context does not make it current.
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    ASSERT_TRUE(wglMakeCurrent(dcs[0], context));
    EXPECT_EQ(wglGetCurrentContext(), context);
    // GLX is asked as well, so that the binding's own record and the real state cannot drift apart
    // unnoticed.
    EXPECT_NE(glXGetCurrentContext(), nullptr);
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(glXGetCurrentContext(), nullptr);

    // A frame swapped while nothing draws there is still read from the window's pbuffer.
    ASSERT_TRUE(wglMakeCurrent(dcs[1], context));
    glClearColor(1.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The clear has been drawn but not swapped when the context is released, so the swap that
    // follows has to fetch the frame with nothing current on this thread, and must leave it that
    // way.
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_TRUE(SwapBuffers(dcs[1]));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    const Shown shown = Picture(windows[1]);
    EXPECT_TRUE(shown.uniform);
    EXPECT_EQ(shown.colour, (Colour{255, 255, 0}));

    // Current on this thread: another thread can neither take nor delete it.
    ASSERT_TRUE(wglMakeCurrent(dcs[0], context));
    // Both start as TRUE, so the checks pass only if the other thread really got a refusal.
    BOOL taken = TRUE, deleted = TRUE;
    // The thread only stores its results; they are checked after the join, when no other thread
    // writes to them.
    std::thread([&] {
        taken = wglMakeCurrent(dcs[1], context);
        deleted = wglDeleteContext(context);
    }).join();
    EXPECT_FALSE(taken);
    EXPECT_FALSE(deleted);
    // Still current on this thread: the owner may delete it without releasing it, and both records
    // of the current context must then be empty.
    EXPECT_TRUE(wglDeleteContext(context));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    // The handle is dead from here on: a second delete and a new bind are refused even though the
    // GLX context behind it may live on for the next owner.
    EXPECT_FALSE(wglDeleteContext(context));
    EXPECT_FALSE(wglMakeCurrent(dcs[0], context));
    // A window that never had a context made current on it has no frame to swap.
    HWND fresh = win32_test::MakeRecordingWindow();
    HDC freshDc = GetDC(fresh);
    // The window has no pixel format either, and no earlier swap to fall back on.
    EXPECT_FALSE(SwapBuffers(freshDc));
    ReleaseDC(fresh, freshDc);
    DestroyWindow(fresh);
}

// ---- Contexts handed on ----

// What a context shows of its state, each value under a name, so that a difference names what differs.
using Snapshot = std::map<std::string, std::vector<double>>;

// Reads the state of the current context by name. The order matters, because some queries depend
// on the active texture unit, which this function changes and leaves at unit 0.
Snapshot StateOf()
{
    Snapshot state;
    // The error flag first: the other queries must not be what sets it.
    state["error"] = {static_cast<double>(glGetError())};
    // Reads any value as doubles into room for 16, the size of a matrix, and keeps the first
    // `count`. A value the query did not write stays at -7 and stands out in a failure message.
    const auto get = [&](const char* name, GLenum what, size_t count) {
        std::vector<GLdouble> values(16, -7.0);
        glGetDoublev(what, values.data());
        values.resize(count);
        state[name] = values;
    };
    const std::pair<const char*, GLenum> enables[] = {
        {"depth test", GL_DEPTH_TEST}, {"lighting", GL_LIGHTING},       {"light 0", GL_LIGHT0},
        {"blend", GL_BLEND},           {"scissor test", GL_SCISSOR_TEST}, {"2-D texturing", GL_TEXTURE_2D},
        {"cull face", GL_CULL_FACE},   {"vertex array", GL_VERTEX_ARRAY},
    };
    for (const auto& [name, what] : enables)
        state[name] = {static_cast<double>(glIsEnabled(what))};
    get("clear colour", GL_COLOR_CLEAR_VALUE, 4);
    get("current colour", GL_CURRENT_COLOR, 4);
    get("current normal", GL_CURRENT_NORMAL, 3);
    get("current texture coordinates", GL_CURRENT_TEXTURE_COORDS, 4);
    // Material values have a query of their own and cannot go through `get`.
    GLfloat diffuse[4] = {-7, -7, -7, -7};
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, diffuse);
    state["back diffuse material"] = {diffuse[0], diffuse[1], diffuse[2], diffuse[3]};
    get("line width", GL_LINE_WIDTH, 1);
    get("viewport", GL_VIEWPORT, 4);
    get("scissor box", GL_SCISSOR_BOX, 4);
    get("matrix mode", GL_MATRIX_MODE, 1);
    get("modelview matrix", GL_MODELVIEW_MATRIX, 16);
    get("modelview depth", GL_MODELVIEW_STACK_DEPTH, 1);
    get("projection matrix", GL_PROJECTION_MATRIX, 16);
    get("projection depth", GL_PROJECTION_STACK_DEPTH, 1);
    get("active texture", GL_ACTIVE_TEXTURE, 1);
    // Each texture unit has its own matrix stack, so unit 1 is selected for these two queries. The
    // active unit has already been recorded above, before this change.
    glActiveTexture(GL_TEXTURE1);
    get("texture 1 matrix", GL_TEXTURE_MATRIX, 16);
    get("texture 1 depth", GL_TEXTURE_STACK_DEPTH, 1);
    // Back to unit 0, so that the texture binding and the texture width below are read from there.
    glActiveTexture(GL_TEXTURE0);
    get("unpack alignment", GL_UNPACK_ALIGNMENT, 1);
    get("pack row length", GL_PACK_ROW_LENGTH, 1);
    get("pixel zoom", GL_ZOOM_X, 1);
    get("raster position", GL_CURRENT_RASTER_POSITION, 4);
    get("vertex array size", GL_VERTEX_ARRAY_SIZE, 1);
    get("bound 2-D texture", GL_TEXTURE_BINDING_2D, 1);
    get("list base", GL_LIST_BASE, 1);
    get("render mode", GL_RENDER_MODE, 1);
    get("attribute stack", GL_ATTRIB_STACK_DEPTH, 1);
    get("client attribute stack", GL_CLIENT_ATTRIB_STACK_DEPTH, 1);
    // Level 0 of whatever texture is bound, which in a new context is the default one. It has
    // width 0 without an image; -1 means that the query wrote nothing.
    GLint width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    state["default texture width"] = {static_cast<double>(width)};
    std::vector<double> objects;
    // One number for each name: 2 for a texture, 1 for a list, 3 for both and 0 for neither.
    // Texture 5 and list 6 left behind would show as 2 in fifth place and 1 in sixth.
    for (GLuint name = 1; name <= 8; ++name)
        objects.push_back(glIsTexture(name) * 2 + glIsList(name));
    state["textures and lists 1-8"] = objects;
    return state;
}

// Runs `use` in a new GLX context of the current context's configuration on its drawable, as this binding gives
// out a new context (its defaults saved on the attribute stacks at its first bind); the current binding comes back.
template <typename Use>
void InNewContext(Use use)
{
    // Display, drawable and context are noted before anything changes, since they are needed to
    // bring the binding back.
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    GLXContext ours = glXGetCurrentContext();
    int id = 0, count = 0;
    glXQueryContext(display, ours, GLX_FBCONFIG_ID, &id);
    const int attributes[] = {GLX_FBCONFIG_ID, id, None};
    // Asking by id gives the very configuration of the current context, so the new context fits
    // the same drawable.
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    ASSERT_GT(count, 0);
    // Shares with no other context, so textures and lists of the current one do not appear in it.
    GLXContext fresh = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
    // Xlib frees what it gave; this program reaches it only through the binding's library.
    const auto xFree = reinterpret_cast<int (*)(void*)>(dlsym(RTLD_DEFAULT, "XFree"));
    ASSERT_NE(xFree, nullptr);
    xFree(configs);
    ASSERT_NE(fresh, nullptr);
    // The same drawable is used on purpose: a context's first bind sets the viewport and scissor
    // box to the drawable's size, so both sides of a comparison start from equal sizes.
    ASSERT_TRUE(glXMakeContextCurrent(display, drawable, drawable, fresh));
    // These two pushes make the attribute stacks one deep, as in a context the binding gives out;
    // without them the stack depths in a Snapshot would differ.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    use();
    // The old context is made current again before the new one is destroyed, so the caller's later
    // OpenGL calls reach its own context.
    glXMakeContextCurrent(display, drawable, drawable, ours);
    glXDestroyContext(display, fresh);
}

// An owner on window 0 leaves a context in some state and deletes it; the tests then look at what
// the next owner gets on window 1.
class WglHandedOn : public Wgl {
protected:
    void SetUp() override
    {
        Wgl::SetUp();
        // A skip or failure in the base class returns only from its own SetUp, so it has to be
        // asked for here before the windows are used.
        if (IsSkipped() || HasFatalFailure()) return;
        // The next owner draws at another size than the last, as a window beside it does.
        RECT frame{0, 0, 120, 80};
        AdjustWindowRectEx(&frame, WS_OVERLAPPED, FALSE, 0);
        MoveWindow(windows[1], 10, 20, frame.right - frame.left, frame.bottom - frame.top, FALSE);
    }

    // An owner that makes a context current on window 0, runs `use` and deletes the context; the GLX context
    // that served it.
    template <typename Use>
    GLXContext Owner(Use use)
    {
        HGLRC context = wglCreateContext(dcs[0]);
        EXPECT_NE(context, nullptr);
        EXPECT_TRUE(wglMakeCurrent(dcs[0], context));
        // Has to be read while the context is current. After the delete the value serves only for
        // comparison.
        GLXContext served = glXGetCurrentContext();
        use();
        wglMakeCurrent(nullptr, nullptr);
        EXPECT_TRUE(wglDeleteContext(context));
        return served;
    }
};

// OpenGL keeps the address given to glVertexPointer, not the data, so this has to outlive the
// function that sets it.
GLfloat vertices[6] = {0, 0, 1, 0, 0, 1};
// Static for the same reason: the selection buffer's address stays with the context after the
// owner is done.
GLuint selected[16];

TEST_F(WglHandedOn, TheNextOwnerSeesTheStateOfANewContext)
{
    // One way to leave a context. The changes capture nothing and are therefore plain function
    // pointers.
    struct Case {
        const char* what;
        void (*change)();
        // If false, the test does not ask which GLX context serves the next owner, only that its
        // state is that of a new one.
        bool handedOn; // the same GLX context serves the next owner
    };
    const Case cases[] = {
        {"enables",
         [] {
             // All of these are off in a new context, so each one left on shows in the snapshot.
             for (GLenum what : {GL_DEPTH_TEST, GL_LIGHTING, GL_LIGHT0, GL_BLEND, GL_SCISSOR_TEST, GL_TEXTURE_2D,
                                 GL_CULL_FACE})
                 glEnable(what);
         },
         true},
        {"colours, current values, material and line width",
         [] {
             glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
             glColor4f(0.5f, 0.6f, 0.7f, 0.8f);
             glNormal3f(1.0f, 0.0f, 0.0f);
             glTexCoord2f(0.25f, 0.75f);
             const GLfloat diffuse[4] = {0.1f, 0.9f, 0.1f, 1.0f};
             // Sets both faces, although the snapshot reads only the back one.
             glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
             glLineWidth(3.0f);
         },
         true},
        {"matrices and stack depths",
         [] {
             // Leaves the stacks at different depths: projection 2, modelview 3, and texture unit
             // 1 at 2. The matrix mode and the active unit are left changed too, so a reset that
             // assumes either would work on the wrong stack.
             glMatrixMode(GL_PROJECTION);
             glPushMatrix();
             glOrtho(0, 10, 0, 10, -1, 1);
             glMatrixMode(GL_MODELVIEW);
             glPushMatrix();
             glPushMatrix();
             glTranslated(1, 2, 3);
             glActiveTexture(GL_TEXTURE1);
             glMatrixMode(GL_TEXTURE);
             glPushMatrix();
             glRotated(30, 0, 0, 1);
         },
         true},
        {"viewport and scissor box",
         [] {
             // Neither box fits window 0 or window 1, so a leftover cannot pass for a proper size.
             glViewport(3, 4, 5, 6);
             glScissor(1, 2, 3, 4);
         },
         true},
        {"pixel store, zoom and raster position",
         [] {
             glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
             // A pack setting beside the unpack setting: both belong to the client state, which
             // glPushAttrib does not save.
             glPixelStorei(GL_PACK_ROW_LENGTH, 7);
             glPixelZoom(2.0f, 3.0f);
             glRasterPos2f(0.5f, 0.5f);
         },
         true},
        {"client arrays",
         [] {
             glEnableClientState(GL_VERTEX_ARRAY);
             glVertexPointer(3, GL_FLOAT, 0, vertices);
         },
         true},
        {"a bound texture and a display list left undeleted",
         [] {
             GLuint texture = 0;
             glGenTextures(1, &texture);
             glBindTexture(GL_TEXTURE_2D, texture);
             const GLubyte pixel[4] = {255, 0, 0, 255};
             glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
             // Makes two lists, of which only the first is compiled; the second exists as an empty
             // list, and both have to be gone afterwards.
             const GLuint list = glGenLists(2);
             glNewList(list, GL_COMPILE);
             glEndList();
             glListBase(list);
             // Names no call gave out are objects once bound or compiled.
             glBindTexture(GL_TEXTURE_2D, 5);
             glNewList(6, GL_COMPILE);
             glEndList();
         },
         true},
        {"a pending error", [] { glEnable(GL_TRUE); }, true},
        {"an image in the default texture",
         [] {
             // No texture is bound here, so the image goes into texture 0, which cannot be deleted
             // the way a named texture can.
             const GLubyte pixel[4] = {255, 0, 0, 255};
             glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
         },
         false},
        {"attributes pushed and not popped",
         [] {
             // An extra level on the stack: a single pop would bring back what was saved here and
             // not the defaults.
             glPushAttrib(GL_ENABLE_BIT);
             glEnable(GL_BLEND);
         },
         false},
        {"a display list left open",
         [] {
             // While the list is open, glEnable is recorded in it and not carried out, and
             // commands meant to reset the state would meet the same end.
             glNewList(glGenLists(1), GL_COMPILE);
             glEnable(GL_BLEND);
         },
         false},
        {"selection mode with a name pushed",
         [] {
             glSelectBuffer(16, selected);
             // The context is deleted while in selection mode, where drawing produces hit records
             // and no pixels.
             glRenderMode(GL_SELECT);
             glInitNames();
             glPushName(3);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Owner has deleted its context by the time it returns, so the next create can be served
        // by it.
        const GLXContext served = Owner(c.change);
        HGLRC next = wglCreateContext(dcs[1]);
        ASSERT_NE(next, nullptr);
        ASSERT_TRUE(wglMakeCurrent(dcs[1], next));
        if (c.handedOn) {
            EXPECT_EQ(glXGetCurrentContext(), served) << "the deleted context serves the next owner";
        }
        // Taken before InNewContext binds another context, and as the first OpenGL use by this
        // owner, so an error left pending is still there to be seen.
        const Snapshot seen = StateOf();
        Snapshot expected;
        InNewContext([&] { expected = StateOf(); });
        // Both snapshots come from StateOf and so have the same names; each is compared by itself
        // so that a failure says which value differs.
        for (const auto& [name, values] : expected)
            EXPECT_EQ(seen.at(name), values) << name;
        // The last owner drew on window 0, whose size differs, so a viewport kept from there fails
        // here.
        EXPECT_EQ(seen.at("viewport"), (std::vector<double>{0, 0, 120, 80})) << "set from the next owner's window";
        ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
        EXPECT_TRUE(wglDeleteContext(next));
    }
}

// Draws what depends on most of the state a context starts with: a triangle in the default colour and matrices,
// a small image through the default pixel store and zoom, and a line of the default width; the frame read back.
std::vector<GLubyte> DrawScene()
{
    // The frame is cleared first, so two runs on the same drawable do not see each other's
    // drawing.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    glVertex2f(-0.9f, -0.9f);
    glVertex2f(0.5f, -0.8f);
    glVertex2f(-0.2f, 0.7f);
    glEnd();
    // Three rows of three RGB pixels, 9 bytes each, padded to 12 by the default alignment of 4.
    // With a leftover alignment of 1 the second row would be read from byte 9 instead of 12 and
    // its colours would shift.
    const GLubyte image[3 * 4 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 255, 0, 255,
                                      90,  90, 90, 30, 60, 200, 200, 30, 60, 60, 200, 30, 10, 20, 30, 250, 240, 230};
    // With identity matrices and a viewport of 120 by 80 this is pixel (72, 48); a leftover
    // rotation or scale would move the image.
    glRasterPos2f(0.2f, 0.2f);
    glDrawPixels(3, 3, GL_RGB, GL_UNSIGNED_BYTE, image);
    glBegin(GL_LINES);
    // The ends differ in depth, so a depth test left on could change the line where it meets other
    // drawing.
    glVertex3f(-1.0f, 0.9f, 0.5f);
    glVertex3f(1.0f, 0.8f, -0.5f);
    glEnd();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Four bytes a pixel: 120 * 80 * 4 = 38400 bytes for window 1. Rows of whole 4-byte pixels
    // need no padding.
    std::vector<GLubyte> frame(static_cast<size_t>(viewport[2]) * static_cast<size_t>(viewport[3]) * 4);
    glReadPixels(0, 0, viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    return frame;
}

TEST_F(WglHandedOn, TheNextOwnerDrawsWhatANewContextDraws)
{
    // Each setting here would spoil the scene if it survived. Depth testing with GL_NEVER alone
    // would drop everything drawn, and the zoom would enlarge the small image.
    const GLXContext served = Owner([] {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_NEVER);
        glEnable(GL_LIGHTING);
        glColor3f(0.2f, 0.9f, 0.1f);
        glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
        glMatrixMode(GL_PROJECTION);
        glOrtho(-3, 3, -3, 3, -3, 3);
        glMatrixMode(GL_MODELVIEW);
        glRotated(45, 0, 0, 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelZoom(4.0f, 4.0f);
        glLineWidth(5.0f);
        glShadeModel(GL_FLAT);
    });
    HGLRC next = wglCreateContext(dcs[1]);
    ASSERT_TRUE(wglMakeCurrent(dcs[1], next));
    // Makes sure that the used context is the one tested; a new one would pass the comparison
    // without proving anything.
    EXPECT_EQ(glXGetCurrentContext(), served);
    const std::vector<GLubyte> drawn = DrawScene();
    std::vector<GLubyte> expected;
    InNewContext([&] { expected = DrawScene(); });
    // The size comes from the viewport that DrawScene read, so this also shows that the viewport
    // is that of window 1.
    ASSERT_EQ(drawn.size(), size_t{120 * 80 * 4});
    EXPECT_TRUE(drawn == expected) << "the frame differs from a new context's";
    // Two empty frames would be equal as well, so a full-valued byte has to turn up somewhere.
    EXPECT_NE(std::count(drawn.begin(), drawn.end(), 255), 0) << "the scene draws something";
    ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_TRUE(wglDeleteContext(next));
}

TEST_F(WglHandedOn, ThreadsPaintingAtOnceEachGetAContextInTheNewState)
{
    const Colour colours[2] = {{255, 0, 0}, {0, 0, 255}};
    // One flag for each thread, each written only by its own thread until the join.
    bool startedClean[2] = {true, true};
    const auto paint = [&](int w) {
        for (int i = 0; i < 20; ++i) {
            HGLRC context = wglCreateContext(dcs[static_cast<size_t>(w)]);
            // A failure is noted in the flag and ends this thread's loop; the test thread reports
            // it later.
            if (context == nullptr || !wglMakeCurrent(dcs[static_cast<size_t>(w)], context)) {
                startedClean[w] = false;
                return;
            }
            // Starts at -1, so a query that writes nothing is not taken for a clear colour of
            // zeros.
            GLfloat clear[4] = {-1, -1, -1, -1};
            glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
            // Every round leaves the clear colour set with alpha 1, red for window 0 and blue for
            // window 1. A context handed on without a reset therefore shows at once, whichever
            // thread used it last.
            if (clear[0] != 0 || clear[1] != 0 || clear[2] != 0 || clear[3] != 0) startedClean[w] = false;
            const Colour& colour = colours[w];
            glClearColor(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            SwapBuffers(dcs[static_cast<size_t>(w)]);
            // Released and deleted in each round, so that contexts are given back and taken again
            // while the other thread does the same.
            wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(context);
        }
    };
    std::thread other(paint, 1);
    // The test's own thread paints window 0 while the other paints window 1, so each window is
    // used by one thread only.
    paint(0);
    // The flags and pictures are read only after both loops have ended.
    other.join();
    for (int w = 0; w < 2; ++w) {
        SCOPED_TRACE(w);
        EXPECT_TRUE(startedClean[w]);
        const Shown shown = Picture(windows[w]);
        EXPECT_TRUE(shown.uniform);
        // The last frame of each window must have its own colour throughout; a mix-up of contexts
        // or pbuffers between the threads would show the other one.
        EXPECT_EQ(shown.colour, colours[w]);
    }
}

} // namespace
