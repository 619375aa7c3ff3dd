#include "platform/win32/wgl.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "platform/win32/message_queue.h"
#include "platform/win32/window.h"
#include "platform/win32/window_internal.h"
#include "platform/win32/x_display.h"

namespace {

// ---- X errors ----

// X reports a refused request through a process-wide handler that ends the program unless replaced. Requests
// that can be refused (a pbuffer too large for the server) run with the calling thread's trap set and a sync
// after them; other errors go to the handler that was there before.
thread_local bool trapping = false;
thread_local int trappedError = 0;
XErrorHandler previousHandler = nullptr;

int TrapError(Display* display, XErrorEvent* event)
{
    if (trapping) {
        trappedError = event->error_code;
        return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, event) : 0;
}

// ---- Pixel formats ----

struct Format {
    GLXFBConfig config;
    PIXELFORMATDESCRIPTOR description;
    int maxWidth;
    int maxHeight;
};

int Attribute(Display* display, GLXFBConfig config, int name)
{
    int value = 0;
    glXGetFBConfigAttrib(display, config, name, &value);
    return value;
}

BYTE Bits(int value) { return static_cast<BYTE>(value < 0 ? 0 : value > 255 ? 255 : value); }

// The display's configurations that draw RGBA into pbuffers, single-sampled, in the server's order.
const std::vector<Format>& Formats()
{
    static const std::vector<Format>* const formats = [] {
        auto* list = new std::vector<Format>;
        Display* display = GetXDisplay();
        if (display == nullptr) return list;
        previousHandler = XSetErrorHandler(TrapError);
        int count = 0;
        GLXFBConfig* configs = glXGetFBConfigs(display, DefaultScreen(display), &count);
        for (int i = 0; i < count; ++i) {
            const GLXFBConfig config = configs[i];
            if (!(Attribute(display, config, GLX_DRAWABLE_TYPE) & GLX_PBUFFER_BIT)) continue;
            if (!(Attribute(display, config, GLX_RENDER_TYPE) & GLX_RGBA_BIT)) continue;
            if (Attribute(display, config, GLX_SAMPLE_BUFFERS) != 0) continue;
            const int red = Attribute(display, config, GLX_RED_SIZE);
            const int green = Attribute(display, config, GLX_GREEN_SIZE);
            const int blue = Attribute(display, config, GLX_BLUE_SIZE);
            const int alpha = Attribute(display, config, GLX_ALPHA_SIZE);
            if (red <= 0 || green <= 0 || blue <= 0) continue;
            PIXELFORMATDESCRIPTOR d{};
            d.nSize = sizeof(PIXELFORMATDESCRIPTOR);
            d.nVersion = 1;
            d.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
            if (Attribute(display, config, GLX_DOUBLEBUFFER)) d.dwFlags |= PFD_DOUBLEBUFFER;
            if (Attribute(display, config, GLX_STEREO)) d.dwFlags |= PFD_STEREO;
            d.iPixelType = PFD_TYPE_RGBA;
            d.cColorBits = Bits(red + green + blue);
            d.cRedBits = Bits(red);
            d.cRedShift = Bits(green + blue);
            d.cGreenBits = Bits(green);
            d.cGreenShift = Bits(blue);
            d.cBlueBits = Bits(blue);
            d.cBlueShift = 0;
            d.cAlphaBits = Bits(alpha);
            d.cAlphaShift = Bits(red + green + blue);
            d.cAccumRedBits = Bits(Attribute(display, config, GLX_ACCUM_RED_SIZE));
            d.cAccumGreenBits = Bits(Attribute(display, config, GLX_ACCUM_GREEN_SIZE));
            d.cAccumBlueBits = Bits(Attribute(display, config, GLX_ACCUM_BLUE_SIZE));
            d.cAccumAlphaBits = Bits(Attribute(display, config, GLX_ACCUM_ALPHA_SIZE));
            d.cAccumBits = Bits(d.cAccumRedBits + d.cAccumGreenBits + d.cAccumBlueBits + d.cAccumAlphaBits);
            d.cDepthBits = Bits(Attribute(display, config, GLX_DEPTH_SIZE));
            d.cStencilBits = Bits(Attribute(display, config, GLX_STENCIL_SIZE));
            d.cAuxBuffers = Bits(Attribute(display, config, GLX_AUX_BUFFERS));
            d.iLayerType = PFD_MAIN_PLANE;
            list->push_back(Format{config, d, Attribute(display, config, GLX_MAX_PBUFFER_WIDTH),
                                   Attribute(display, config, GLX_MAX_PBUFFER_HEIGHT)});
        }
        if (configs != nullptr) XFree(configs);
        return list;
    }();
    return *formats;
}

const Format* FormatOf(int number)
{
    const std::vector<Format>& formats = Formats();
    if (number < 1 || number > static_cast<int>(formats.size())) return nullptr;
    return &formats[static_cast<size_t>(number - 1)];
}

// How far a format is from what was asked: a mismatch of buffering or stereo outweighs everything, then missing
// bits (colour before alpha and depth before stencil and the rest), then bits beyond what was asked.
int64_t Distance(const PIXELFORMATDESCRIPTOR& have, const PIXELFORMATDESCRIPTOR& want)
{
    int64_t distance = 0;
    const auto flagMismatch = [&](DWORD flag, DWORD dontCare) {
        if (!(want.dwFlags & dontCare) && ((have.dwFlags & flag) != 0) != ((want.dwFlags & flag) != 0))
            distance += int64_t{1} << 40;
    };
    flagMismatch(PFD_DOUBLEBUFFER, PFD_DOUBLEBUFFER_DONTCARE);
    flagMismatch(PFD_STEREO, PFD_STEREO_DONTCARE);
    const auto bits = [&](int has, int wanted, int64_t missingWeight) {
        if (has < wanted)
            distance += missingWeight * (wanted - has);
        else
            distance += has - wanted;
    };
    bits(have.cColorBits, want.cColorBits, int64_t{1} << 30);
    bits(have.cAlphaBits, want.cAlphaBits, int64_t{1} << 22);
    if (!(want.dwFlags & PFD_DEPTH_DONTCARE)) bits(have.cDepthBits, want.cDepthBits, int64_t{1} << 22);
    bits(have.cStencilBits, want.cStencilBits, int64_t{1} << 14);
    bits(have.cAccumBits, want.cAccumBits, int64_t{1} << 14);
    bits(have.cAuxBuffers, want.cAuxBuffers, int64_t{1} << 14);
    return distance;
}

// ---- Surfaces and contexts ----

// A window's pixel format and the pbuffer it draws into (0 until a context is first made current on it).
struct Surface {
    int format = 0;
    GLXPbuffer pbuffer = 0;
    int width = 0;
    int height = 0;
};

struct Context {
    GLXContext glx = nullptr;
    int format = 0;
    DWORD thread = 0;     // the thread it is current on, 0 when none
    bool handedOn = false; // the GLX context served an earlier owner, whose state goes at its first bind
    bool saved = false;    // its default state is saved on GL's attribute stacks (from its first bind on)
};

// A GLX context an owner has deleted, kept to serve the next context of its format: creating and destroying one
// per paint is what a window's paint otherwise costs most.
struct Spare {
    GLXContext glx;
    int format;
    bool used; // an owner has had it current since it was new or last reset
};
constexpr size_t sparesPerFormat = 2;

struct State {
    std::mutex mutex;
    std::unordered_map<HWND, Surface> surfaces;
    std::unordered_map<std::uintptr_t, Context> contexts;
    std::vector<Spare> spares;
    std::uintptr_t next = 0x30000;
};

State& Wgl()
{
    static State* state = new State;
    return *state;
}

HWND WindowOf(HDC dc)
{
    HWND window = nullptr;
    if (dc == nullptr || !win32_internal::DeviceContextWindow(dc, &window) || !IsWindow(window)) return nullptr;
    return window;
}

std::uintptr_t KeyOf(HGLRC context) { return reinterpret_cast<std::uintptr_t>(context); }

// The handle of the context GLX has current on the calling thread when it is one of ours; call with the lock held.
std::uintptr_t CurrentKeyLocked(State& state)
{
    GLXContext current = glXGetCurrentContext();
    if (current == nullptr) return 0;
    for (const auto& [key, context] : state.contexts)
        if (context.glx == current) return key;
    return 0;
}

// Makes the surface's pbuffer the window's client size (at least 1 x 1); false when the server refuses it.
bool SizeSurfaceLocked(Display* display, Surface& surface, int width, int height)
{
    width = width < 1 ? 1 : width;
    height = height < 1 ? 1 : height;
    if (surface.pbuffer != 0 && surface.width == width && surface.height == height) return true;
    const Format* format = FormatOf(surface.format);
    if (format == nullptr || width > format->maxWidth || height > format->maxHeight) return false;
    const int attributes[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, GLX_PRESERVED_CONTENTS, True, None};
    trapping = true;
    trappedError = 0;
    GLXPbuffer pbuffer = glXCreatePbuffer(display, format->config, attributes);
    XSync(display, False);
    trapping = false;
    if (pbuffer == 0 || trappedError != 0) return false;
    // GLX keeps a pbuffer that is still current somewhere until it is released there.
    if (surface.pbuffer != 0) glXDestroyPbuffer(display, surface.pbuffer);
    surface.pbuffer = pbuffer;
    surface.width = width;
    surface.height = height;
    return true;
}

// Reads the pbuffer's frame (the buffer drawing goes to) as bottom-up blue-green-red rows padded to four bytes.
std::vector<BYTE> ReadFrame(int width, int height)
{
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    std::vector<BYTE> frame(stride * static_cast<size_t>(height));
    glFinish();
    GLint drawBuffer = GL_BACK, readBuffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadBuffer(static_cast<GLenum>(drawBuffer));
    glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, frame.data());
    glReadBuffer(static_cast<GLenum>(readBuffer));
    glPopClientAttrib();
    return frame;
}

// ---- Handing a context on ----

// A context handed on keeps giving out GL names above every one it gave before; past this many it is retired
// rather than cleared name by name.
constexpr GLuint handedOnNames = 1024;

GLint Integer(GLenum name)
{
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

// Whether the current context is in the modes a new one starts in, for what lies outside the attribute groups
// and has no call that sets it back: nothing on the attribute stacks but the defaults its first bind saved,
// drawing (not selecting, feeding back or inside glBegin), no display list open, no program or framebuffer bound.
bool InStartingModes()
{
    return Integer(GL_ATTRIB_STACK_DEPTH) == 1 && Integer(GL_CLIENT_ATTRIB_STACK_DEPTH) == 1 &&
           Integer(GL_RENDER_MODE) == GL_RENDER && Integer(GL_NAME_STACK_DEPTH) == 0 &&
           Integer(GL_LIST_INDEX) == 0 && Integer(GL_CURRENT_PROGRAM) == 0 &&
           Integer(GL_DRAW_FRAMEBUFFER_BINDING) == 0 && Integer(GL_READ_FRAMEBUFFER_BINDING) == 0;
}

// Deletes every display list and texture earlier owners made. GL gives out names above the highest it ever gave
// or had bound, so the names it gives now bound all that can exist.
bool DeleteObjects()
{
    const GLuint lists = glGenLists(1);
    GLuint textures = 0;
    glGenTextures(1, &textures);
    if (lists == 0 || textures == 0 || lists >= handedOnNames || textures >= handedOnNames) return false;
    glDeleteLists(1, static_cast<GLsizei>(lists));
    std::vector<GLuint> names(textures);
    std::iota(names.begin(), names.end(), 1u);
    glDeleteTextures(static_cast<GLsizei>(textures), names.data());
    return true;
}

void ResetMatrixStack(GLenum mode, GLenum depthName)
{
    glMatrixMode(mode);
    for (GLint depth = Integer(depthName); depth > 1; --depth)
        glPopMatrix();
    glLoadIdentity();
}

// Every matrix stack back to one identity matrix: neither the matrices nor the depths are attribute state.
void ResetMatrixStacks()
{
    ResetMatrixStack(GL_MODELVIEW, GL_MODELVIEW_STACK_DEPTH);
    ResetMatrixStack(GL_PROJECTION, GL_PROJECTION_STACK_DEPTH);
    const GLint units = Integer(GL_MAX_TEXTURE_COORDS);
    for (GLint unit = 0; unit < units; ++unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        ResetMatrixStack(GL_TEXTURE, GL_TEXTURE_STACK_DEPTH);
    }
}

// Whether the default textures (name 0) hold no image at any level: images are no attribute state either.
bool DefaultTexturesEmpty()
{
    const std::pair<GLenum, GLenum> images[] = {
        {GL_TEXTURE_1D, GL_MAX_TEXTURE_SIZE},
        {GL_TEXTURE_2D, GL_MAX_TEXTURE_SIZE},
        {GL_TEXTURE_3D, GL_MAX_3D_TEXTURE_SIZE},
        {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_MAX_CUBE_MAP_TEXTURE_SIZE},
        {GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_MAX_CUBE_MAP_TEXTURE_SIZE},
        {GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_MAX_CUBE_MAP_TEXTURE_SIZE},
        {GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_MAX_CUBE_MAP_TEXTURE_SIZE},
        {GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_MAX_CUBE_MAP_TEXTURE_SIZE},
        {GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, GL_MAX_CUBE_MAP_TEXTURE_SIZE},
    };
    for (const auto& [target, sizeName] : images)
        for (GLint level = 0, size = Integer(sizeName); size > 0; ++level, size /= 2) {
            GLint width = 0;
            glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &width);
            if (width != 0) return false;
        }
    return true;
}

// Sets the current vertex values and materials to a new context's. They are attribute state, but the driver
// keeps its own copy of what was last given, which glPopAttrib leaves behind and which comes back at its next flush.
void ResetCurrentValues()
{
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glSecondaryColor3f(0.0f, 0.0f, 0.0f);
    glIndexf(1.0f);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glFogCoordf(0.0f);
    glEdgeFlag(GL_TRUE);
    const GLint units = Integer(GL_MAX_TEXTURE_COORDS);
    for (GLint unit = 0; unit < units; ++unit)
        glMultiTexCoord4f(static_cast<GLenum>(GL_TEXTURE0 + unit), 0.0f, 0.0f, 0.0f, 1.0f);
    const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
}

// Brings the current context, which an earlier owner used, back to the state a new context has before its first
// bind: what the attribute groups hold comes off the attribute stacks, where its first bind saved it, and the rest
// is set back here. False when something cannot be set back: the context is then not handed on.
bool ResetHandedOn()
{
    if (!InStartingModes() || !DeleteObjects()) return false;
    ResetMatrixStacks();
    glSelectBuffer(0, nullptr);
    glFeedbackBuffer(0, GL_2D, nullptr);
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glPopClientAttrib();
    glPopAttrib();
    ResetCurrentValues();
    return Integer(GL_ATTRIB_STACK_DEPTH) == 0 && Integer(GL_CLIENT_ATTRIB_STACK_DEPTH) == 0 &&
           DefaultTexturesEmpty() && glGetError() == GL_NO_ERROR;
}

// A context's first bind, GLX having made it current on the surface: a context handed on is reset, or replaced
// by a new GLX context when it cannot be, and the default state is saved for the next owner. False when no GLX
// context could be had.
bool BeginOwnerLocked(Display* display, Context& made, const Surface& surface)
{
    if (made.handedOn) {
        made.handedOn = false;
        if (ResetHandedOn()) {
            // What a new context's first bind sets from its surface.
            glViewport(0, 0, surface.width, surface.height);
            glScissor(0, 0, surface.width, surface.height);
        } else {
            glXMakeContextCurrent(display, None, None, nullptr);
            glXDestroyContext(display, made.glx);
            made.glx = glXCreateNewContext(display, FormatOf(made.format)->config, GLX_RGBA_TYPE, nullptr, True);
            if (made.glx == nullptr || !glXMakeContextCurrent(display, surface.pbuffer, surface.pbuffer, made.glx))
                return false;
        }
    }
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    made.saved = true;
    return true;
}

void DestroySpares()
{
    State& state = Wgl();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (const Spare& spare : state.spares)
        glXDestroyContext(GetXDisplay(), spare.glx);
    state.spares.clear();
}

// Keeps a deleted context's GLX context to serve a later owner of its format, or destroys it when enough are kept.
void GiveBackLocked(State& state, Display* display, const Context& context)
{
    if (context.glx == nullptr) return;
    size_t kept = 0;
    for (const Spare& spare : state.spares)
        kept += spare.format == context.format ? 1 : 0;
    if (kept >= sparesPerFormat) {
        glXDestroyContext(display, context.glx);
        return;
    }
    static const bool releasedAtExit = std::atexit(DestroySpares) == 0;
    (void)releasedAtExit;
    state.spares.push_back(Spare{context.glx, context.format, context.handedOn || context.saved});
}

// A kept GLX context of the format, or a new one; null when GLX makes none.
Context TakeLocked(State& state, Display* display, int format)
{
    for (auto spare = state.spares.rbegin(); spare != state.spares.rend(); ++spare) {
        if (spare->format != format) continue;
        Context taken{spare->glx, format, 0, spare->used, false};
        state.spares.erase(std::next(spare).base());
        return taken;
    }
    return Context{glXCreateNewContext(display, FormatOf(format)->config, GLX_RGBA_TYPE, nullptr, True), format};
}

} // namespace

namespace win32_internal {

void ForgetWindowSurface(HWND window)
{
    State& state = Wgl();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto it = state.surfaces.find(window);
    if (it == state.surfaces.end()) return;
    if (it->second.pbuffer != 0) glXDestroyPbuffer(GetXDisplay(), it->second.pbuffer);
    // The software driver lets a GLX context hold on to the buffers of drawables it was current on after they
    // are destroyed, until the context goes: kept spares grew by a window-sized frame for many of the sheets
    // opened and closed over a session, given back only now and then. The next window's first paint makes a
    // context afresh, and its later paints reuse it.
    const int format = it->second.format;
    state.surfaces.erase(it);
    std::erase_if(state.spares, [format](const Spare& spare) {
        if (spare.format != format) return false;
        glXDestroyContext(GetXDisplay(), spare.glx);
        return true;
    });
}

} // namespace win32_internal

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* wanted)
{
    if (wanted == nullptr || WindowOf(dc) == nullptr || GetXDisplay() == nullptr) return 0;
    if (wanted->iPixelType != PFD_TYPE_RGBA) return 0;
    if (wanted->dwFlags & (PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI)) return 0;
    const std::vector<Format>& formats = Formats();
    int best = 0;
    int64_t bestDistance = 0;
    for (size_t i = 0; i < formats.size(); ++i) {
        const int64_t distance = Distance(formats[i].description, *wanted);
        if (best == 0 || distance < bestDistance) {
            best = static_cast<int>(i) + 1;
            bestDistance = distance;
        }
    }
    return best;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*)
{
    HWND window = WindowOf(dc);
    if (window == nullptr || FormatOf(format) == nullptr) return FALSE;
    State& state = Wgl();
    std::lock_guard<std::mutex> lock(state.mutex);
    Surface& surface = state.surfaces[window];
    if (surface.format != 0 && surface.format != format) return FALSE;
    surface.format = format;
    return TRUE;
}

int DescribePixelFormat(HDC dc, int format, UINT bytes, LPPIXELFORMATDESCRIPTOR out)
{
    if (WindowOf(dc) == nullptr) return 0;
    const Format* found = FormatOf(format);
    if (found == nullptr) return 0;
    if (out != nullptr && bytes >= sizeof(PIXELFORMATDESCRIPTOR)) *out = found->description;
    return static_cast<int>(Formats().size());
}

HGLRC wglCreateContext(HDC dc)
{
    HWND window = WindowOf(dc);
    Display* display = GetXDisplay();
    if (window == nullptr || display == nullptr) return nullptr;
    State& state = Wgl();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto surface = state.surfaces.find(window);
    if (surface == state.surfaces.end()) return nullptr;
    if (FormatOf(surface->second.format) == nullptr) return nullptr;
    Context made = TakeLocked(state, display, surface->second.format);
    if (made.glx == nullptr) return nullptr;
    const std::uintptr_t key = state.next;
    state.next += 4;
    state.contexts.emplace(key, made);
    return reinterpret_cast<HGLRC>(key);
}

BOOL wglMakeCurrent(HDC dc, HGLRC context)
{
    Display* display = GetXDisplay();
    State& state = Wgl();
    const DWORD self = GetCurrentThreadId();
    if (context == nullptr) {
        if (display == nullptr) return TRUE;
        std::lock_guard<std::mutex> lock(state.mutex);
        // Only a context of ours is released: a view's own GLX context is not this binding's to end.
        const std::uintptr_t current = CurrentKeyLocked(state);
        if (current == 0) return TRUE;
        glXMakeContextCurrent(display, None, None, nullptr);
        state.contexts[current].thread = 0;
        return TRUE;
    }
    HWND window = WindowOf(dc);
    RECT client{};
    if (window == nullptr || display == nullptr || !GetClientRect(window, &client)) return FALSE;
    std::lock_guard<std::mutex> lock(state.mutex);
    auto found = state.contexts.find(KeyOf(context));
    if (found == state.contexts.end()) return FALSE;
    Context& made = found->second;
    if (made.glx == nullptr || (made.thread != 0 && made.thread != self)) return FALSE;
    auto surface = state.surfaces.find(window);
    if (surface == state.surfaces.end() || surface->second.format != made.format) return FALSE;
    if (!SizeSurfaceLocked(display, surface->second, client.right - client.left, client.bottom - client.top))
        return FALSE;
    const std::uintptr_t previous = CurrentKeyLocked(state);
    if (!glXMakeContextCurrent(display, surface->second.pbuffer, surface->second.pbuffer, made.glx)) return FALSE;
    if (previous != 0 && previous != KeyOf(context)) state.contexts[previous].thread = 0;
    if (!made.saved && !BeginOwnerLocked(display, made, surface->second)) return FALSE;
    made.thread = self;
    return TRUE;
}

BOOL wglDeleteContext(HGLRC context)
{
    Display* display = GetXDisplay();
    State& state = Wgl();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto found = state.contexts.find(KeyOf(context));
    if (found == state.contexts.end() || display == nullptr) return FALSE;
    if (found->second.thread != 0 && found->second.thread != GetCurrentThreadId()) return FALSE;
    if (glXGetCurrentContext() == found->second.glx) glXMakeContextCurrent(display, None, None, nullptr);
    GiveBackLocked(state, display, found->second);
    state.contexts.erase(found);
    return TRUE;
}

HGLRC wglGetCurrentContext()
{
    if (GetXDisplay() == nullptr) return nullptr;
    State& state = Wgl();
    std::lock_guard<std::mutex> lock(state.mutex);
    return reinterpret_cast<HGLRC>(CurrentKeyLocked(state));
}

BOOL SwapBuffers(HDC dc)
{
    HWND window = WindowOf(dc);
    Display* display = GetXDisplay();
    if (window == nullptr || display == nullptr) return FALSE;
    std::vector<BYTE> frame;
    int width = 0, height = 0;
    {
        State& state = Wgl();
        std::lock_guard<std::mutex> lock(state.mutex);
        auto surface = state.surfaces.find(window);
        if (surface == state.surfaces.end() || surface->second.pbuffer == 0) return FALSE;
        const Surface& s = surface->second;
        width = s.width;
        height = s.height;
        if (glXGetCurrentContext() != nullptr && glXGetCurrentDrawable() == s.pbuffer) {
            frame = ReadFrame(width, height);
        } else {
            // Nothing of this thread draws there now: a context of the window's format reads the frame, and the
            // thread's own binding comes back afterwards.
            const Format* format = FormatOf(s.format);
            GLXContext reader = format != nullptr
                                    ? glXCreateNewContext(display, format->config, GLX_RGBA_TYPE, nullptr, True)
                                    : nullptr;
            if (reader == nullptr) return FALSE;
            Display* previousDisplay = glXGetCurrentDisplay();
            GLXContext previousContext = glXGetCurrentContext();
            GLXDrawable previousDraw = glXGetCurrentDrawable(), previousRead = glXGetCurrentReadDrawable();
            const bool read = glXMakeContextCurrent(display, s.pbuffer, s.pbuffer, reader);
            if (read) frame = ReadFrame(width, height);
            if (previousContext != nullptr)
                glXMakeContextCurrent(previousDisplay != nullptr ? previousDisplay : display, previousDraw,
                                      previousRead, previousContext);
            else
                glXMakeContextCurrent(display, None, None, nullptr);
            glXDestroyContext(display, reader);
            if (!read) return FALSE;
        }
    }
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    win32_internal::SetClientPicture(window, width, height, frame.data(), stride);
    return TRUE;
}
