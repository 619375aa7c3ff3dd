/*
 * Builds an off-screen GLX context and hands it to a test fixture that reads back what was drawn.
 * The fixture's setup creates the context and fixes the view and clear colour. Test bodies then
 * draw and read pixels, and teardown checks for an OpenGL error before dropping the context. Each
 * test gets its own context and pbuffer, but all of them share one X connection.
 */
#include "display/gl_context.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <vector>

struct GlContext::Handles {
    Display* display = nullptr;
    GLXPbuffer pbuffer = 0;
    GLXContext context = nullptr;
};


namespace {

// One connection for the whole test process, never closed: closing it
// unloads the OpenGL driver, whose own allocations would then show up as
// leaks without a module to blame.
Display* sharedDisplay(const char* name)
{
    // Opened on the first call only. Later calls get the same result whatever name they pass,
    // including null if that first attempt failed.
    static Display* const display = XOpenDisplay(name);
    return display;
}

} // namespace

std::unique_ptr<GlContext> GlContext::create(int width, int height, std::string& why)
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        why = "no X display (DISPLAY unset); run the tests under xvfb-run -a";
        return nullptr;
    }
    auto handles = std::make_unique<Handles>();
    handles->display = sharedDisplay(name);
    if (!handles->display) {
        why = std::string("cannot open X display ") + name;
        return nullptr;
    }
    const int attributes[] = {GLX_DRAWABLE_TYPE,
                              GLX_PBUFFER_BIT,
                              GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_RED_SIZE,
                              8,
                              GLX_GREEN_SIZE,
                              8,
                              GLX_BLUE_SIZE,
                              8,
                              GLX_DEPTH_SIZE,
                              24,
                              None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(handles->display, DefaultScreen(handles->display), attributes, &count);
    // Ownership moves to the result before anything can fail, so each early return below runs the
    // destructor, which frees just the handles that were created.
    std::unique_ptr<GlContext> result(new GlContext(std::move(handles)));
    Handles& h = *result->handles_;
    if (!configs || count == 0) {
        if (configs) XFree(configs);
        why = "no GLX frame-buffer configuration with a pbuffer";
        return nullptr;
    }
    const int pbufferAttributes[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, None};
    // Pbuffer and context come from the same configuration, which keeps them compatible when they
    // are made current together.
    h.pbuffer = glXCreatePbuffer(h.display, configs[0], pbufferAttributes);
    h.context = glXCreateNewContext(h.display, configs[0], GLX_RGBA_TYPE, nullptr, True);
    XFree(configs);
    if (!h.pbuffer || !h.context || !glXMakeContextCurrent(h.display, h.pbuffer, h.pbuffer, h.context)) {
        why = "cannot create and make current a GLX pbuffer context";
        return nullptr;
    }
    return result;
}

GlContext::GlContext(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

GlContext::~GlContext()
{
    Handles& h = *handles_;
    if (h.context) {
        // A context that is still current is not destroyed until it is released, so it is released
        // first.
        glXMakeContextCurrent(h.display, None, None, nullptr);
        glXDestroyContext(h.display, h.context);
    }
    if (h.pbuffer) glXDestroyPbuffer(h.display, h.pbuffer);
}

void GlPixelTest::SetUp()
{
    std::string why;
    context_ = GlContext::create(kSize, kSize, why);
    // The skip returns from SetUp with a null context_. TearDown still runs, which is why it tests
    // the pointer.
    if (!context_) GTEST_SKIP() << why;
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel. The depth range of 100 either way leaves room for triangles tilted
    // out of the z = 0 plane.
    glOrtho(0, kSize, 0, kSize, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // Rows are packed without padding. With the default alignment of 4, a one-pixel column would
    // take 4 bytes a row and overrun the 3 * 64 = 192 bytes that drawnRowsInColumn allocates.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glClearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlPixelTest::TearDown()
{
    if (context_) {
        // glGetError needs a current context, so this comes before the reset.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the test left an OpenGL error";
    }
    context_.reset();
}

std::array<int, 3> GlPixelTest::pixel(int x, int y) const
{
    glFinish();
    unsigned char rgb[3] = {0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

int GlPixelTest::drawnRowsInColumn(int x) const
{
    glFinish();
    std::vector<unsigned char> column(3 * kSize);
    glReadPixels(x, 0, 1, kSize, GL_RGB, GL_UNSIGNED_BYTE, column.data());
    int drawn = 0;
    for (int y = 0; y < kSize; ++y) {
        const unsigned char* rgb = &column[3 * y];
        if (rgb[0] != kBackground[0] || rgb[1] != kBackground[1] || rgb[2] != kBackground[2]) ++drawn;
    }
    return drawn;
}

void lightFrom(const Point3& direction)
{
    // The fourth component 0 makes the light directional. OpenGL transforms it by the current
    // modelview matrix, which the fixture leaves as identity.
    const GLfloat position[] = {float(direction.x), float(direction.y), float(direction.z), 0.0f};
    const GLfloat white[] = {1, 1, 1, 1};
    const GLfloat none[] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
}
