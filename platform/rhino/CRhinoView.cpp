/*
 * Draws a document into off-screen GLX pbuffers and keeps each finished picture in memory. Create
 * lists a view in a mutex-guarded registry and then tells the watchers; Redraw and Capture both
 * lead to Draw, which runs the callbacks' passes around the objects' own drawing and reads the
 * pixels into m_frame, the source for SaveLastFrame's PNG. Callbacks may add or remove callbacks,
 * invalidate or close the view while it draws, so m_in_redraw and each entry's active flag decide
 * what takes effect at once and what waits for the end of the redraw.
 */
#include "platform/rhino/CRhinoView.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/cximage/CxImage.h"
#include "platform/opennurbs/ON_Brep.h"
#include "platform/opennurbs/ON_Curve.h"
#include "platform/opennurbs/ON_Mesh.h"
#include "platform/opennurbs/ON_NurbsCurve.h"
#include "platform/opennurbs/ON_Point.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoEventWatcher.h"
#include "platform/rhino/CRhinoLayerTable.h"
#include "platform/win32/x_display.h"

ON_BoundingBox CRhinoDrawCallback::BoundingBox(CRhinoViewport&, CRhinoDoc&) { return ON_BoundingBox(); }
void CRhinoDrawCallback::DrawPassOne(CRhinoViewport&, CRhinoDoc&) {}
void CRhinoDrawCallback::DrawPassTwo(CRhinoViewport&, CRhinoDoc&) {}
void CRhinoDrawCallback::DrawPassThree(CRhinoViewport&, CRhinoDoc&) {}
void CRhinoDrawCallback::DrawDecorations(CRhinoViewport&, CRhinoDoc&) {}
void CRhinoDrawCallback::DrawEverything(CRhinoViewport&, CRhinoDoc&) {}

namespace {

// The mutex guards both lists and the counter. Numbering starts at 1, so the 0 given by the view's
// constructor means not yet listed.
struct Registry {
    std::mutex mutex;
    std::vector<CRhinoView*> open;
    std::vector<CRhinoView*> closed; // kept alive for callers that still hold them
    unsigned int next_serial_number = 1;
};

Registry& Views()
{
    // Never destroyed, like the application that owns the views.
    static Registry* registry = new Registry;
    return *registry;
}

// Indexed by standard_view, so the order here must match that enum.
const wchar_t* const kNames[] = {L"Top", L"Front", L"Right", L"Perspective"};

// The colour an object draws in: the selection colour, else its own or its layer's.
ON_Color ObjectColor(const CRhinoObject& object)
{
    // Selection wins over every colour source. Any source other than the object itself falls
    // through to the layer, and an object without a layer draws black.
    if (object.IsSelected()) return RhinoSelectedObjectColor;
    const CRhinoObjectAttributes& attributes = object.Attributes();
    if (attributes.m_color_source == ON_3dmObjectAttributes::color_from_object) return attributes.m_color;
    const CRhinoLayer* layer = object.ObjectLayer();
    return layer ? ON_Color(layer->m_color) : ON_Color(0);
}

void GlColor(ON_Color color)
{
    glColor3ub(static_cast<GLubyte>(color.Red()), static_cast<GLubyte>(color.Green()),
               static_cast<GLubyte>(color.Blue()));
}

// Loads a row-major transform into the current OpenGL matrix (column-major).
void LoadMatrix(const ON_Xform& xform)
{
    double m[16];
    // The element at row r, column c goes to index c * 4 + r: a translation along x, at [0][3],
    // lands in m[12].
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) m[column * 4 + row] = xform.m_xform[row][column];
    glLoadMatrixd(m);
}

// Draws a curve as a polyline whose chords stay within a quarter pixel of the curve on screen.
class CurveTessellator {
public:
    // Only references are kept, so the curve and the transform must outlive the tessellator.
    CurveTessellator(const ON_NurbsCurve& curve, const ON_Xform& to_screen) : m_curve(curve), m_to_screen(to_screen) {}

    void Draw()
    {
        // The curve's domain runs from knot order - 2 to knot count - 1. With order 4 and 4
        // control points the loop runs once, for k = 2, between knots 2 and 3.
        const int order = m_curve.Order(), count = m_curve.CVCount();
        if (order < 2 || count < order) return;
        glBegin(GL_LINE_STRIP);
        bool first = true;
        for (int k = order - 2; k < count - 1; ++k) {
            const double t0 = m_curve.Knot(k), t1 = m_curve.Knot(k + 1);
            // Repeated knots make spans of no length, which would only add duplicate points. The
            // negated test also skips a span whose knots are not numbers.
            if (!(t1 > t0)) continue;
            const ON_3dPoint p0 = m_curve.PointAt(t0), p1 = m_curve.PointAt(t1);
            // Span emits only the end of each piece, so the strip's very first point has to be
            // sent here, once.
            if (first) Vertex(p0);
            first = false;
            Span(t0, p0, t1, p1, 0);
        }
        glEnd();
    }

private:
    void Vertex(const ON_3dPoint& p) { glVertex3d(p.x, p.y, p.z); }

    void Span(double t0, const ON_3dPoint& p0, double t1, const ON_3dPoint& p1, int depth)
    {
        // Halves the parameter range until the chord is close enough, then emits the chord's end.
        // Going through the left half before the right keeps the vertices in curve order, as a
        // line strip needs.
        const double tm = 0.5 * (t0 + t1);
        const ON_3dPoint pm = m_curve.PointAt(tm);
        // Every span is split a few times so that a bulge between samples cannot hide.
        if (depth >= 12 || (depth >= 3 && Deviation(p0, pm, p1) < 0.25)) {
            Vertex(p1);
            return;
        }
        Span(t0, p0, tm, pm, depth + 1);
        Span(tm, pm, t1, p1, depth + 1);
    }

    // Distance in pixels of the middle point from the chord.
    double Deviation(const ON_3dPoint& a, const ON_3dPoint& m, const ON_3dPoint& b) const
    {
        // Measured after projection to the screen, so the same curve gets more chords when zoomed
        // in. For a chord from (0, 0) to (10, 0) and a middle point (5, 0.2), the cross product 2
        // divided by the length 10 gives 0.2 pixel, under the 0.25 limit.
        const ON_3dPoint sa = m_to_screen * a, sm = m_to_screen * m, sb = m_to_screen * b;
        const double dx = sb.x - sa.x, dy = sb.y - sa.y;
        const double length = std::sqrt(dx * dx + dy * dy);
        const double mx = sm.x - sa.x, my = sm.y - sa.y;
        // When both ends fall on the same pixel position, as with a closed loop or a line seen
        // end-on, there is no chord direction to divide by, so the plain distance to the start is
        // used.
        if (!(length > 1e-12)) return std::sqrt(mx * mx + my * my);
        const double d = std::abs(mx * dy - my * dx) / length;
        // A result that is not finite counts as a huge deviation, so the span is split further and
        // not accepted.
        return std::isfinite(d) ? d : 1e9;
    }

    const ON_NurbsCurve& m_curve;
    const ON_Xform& m_to_screen;
};

void DrawMeshEdges(const ON_Mesh& mesh)
{
    const int n = mesh.VertexCount();
    glBegin(GL_LINES);
    for (const ON_MeshFace& face : mesh.m_F) {
        // The modulo in the loop below joins the last corner back to the first. An edge shared by
        // two faces is drawn once for each.
        const int corners = face.IsQuad() ? 4 : 3;
        for (int i = 0; i < corners; ++i) {
            const int a = face.vi[i], b = face.vi[(i + 1) % corners];
            // A face with an index outside the vertex array loses just the edges that use it.
            if (a < 0 || a >= n || b < 0 || b >= n) continue;
            glVertex3f(mesh.m_V[a].x, mesh.m_V[a].y, mesh.m_V[a].z);
            glVertex3f(mesh.m_V[b].x, mesh.m_V[b].y, mesh.m_V[b].z);
        }
    }
    glEnd();
}

void DrawMeshShaded(const ON_Mesh& mesh)
{
    const int n = mesh.VertexCount();
    glBegin(GL_TRIANGLES);
    for (const ON_MeshFace& face : mesh.m_F) {
        const int triangles = face.IsQuad() ? 2 : 1;
        for (int t = 0; t < triangles; ++t) {
            // Splits a quad as a fan from its first corner: (0, 1, 2) for t = 0 and (0, 2, 3) for
            // t = 1. A triangle uses only the first.
            const int idx[3] = {face.vi[0], face.vi[t + 1], face.vi[t + 2]};
            if (std::any_of(idx, idx + 3, [n](int i) { return i < 0 || i >= n; })) continue;
            const ON_3fPoint& a = mesh.m_V[idx[0]];
            const ON_3fPoint& b = mesh.m_V[idx[1]];
            const ON_3fPoint& c = mesh.m_V[idx[2]];
            const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
            const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
            // The cross product of two sides gives one flat normal for the triangle. It points to
            // the side from which the corners run counter-clockwise, the side SetPassState treats
            // as the front.
            double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
            // A triangle without area has no normal, and dividing by its zero length would send
            // invalid numbers to OpenGL.
            if (!(length > 0)) continue;
            glNormal3d(nx / length, ny / length, nz / length);
            glVertex3f(a.x, a.y, a.z);
            glVertex3f(b.x, b.y, b.z);
            glVertex3f(c.x, c.y, c.z);
        }
    }
    glEnd();
}

} // namespace

// The view's pbuffer and context on the shared connection.
struct CRhinoView::Surface {
    Display* display = nullptr;
    GLXPbuffer pbuffer = 0;
    GLXContext context = nullptr;

    // Releases only what belongs to this view. The display connection is shared and stays open,
    // and either handle may be unset when MakeSurface gave up halfway.
    ~Surface()
    {
        if (context) glXDestroyContext(display, context);
        if (pbuffer) glXDestroyPbuffer(display, pbuffer);
    }
};

bool CRhinoView::HaveDisplay() { return GetXDisplay() != nullptr; }

namespace {

// Mesa's software rasteriser bins a redraw's triangles in blocks it frees when the redraw ends. With the C library's
// first thresholds the freed top of the heap goes back to the kernel at once and returns as fresh pages, zeroed,
// at the next flush of bins: a view of a few million triangles then spends most of its redraw in page faults (ten
// times the drawing itself). Freed memory up to a few flushes' worth is kept for the next one instead, and the
// thresholds stay where the library's own adjustment would take them.
void KeepRasteriserMemoryBetweenFlushes()
{
    // Both settings hold for the whole process, not just for drawing. 32 << 20 is 32 MiB and 64 <<
    // 20 is 64 MiB.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

// The context every view's context shares its objects with (buffers, textures, lists), made with the first view
// and kept for the process, so that what one view sends to OpenGL serves all of them and outlives a closed view.
GLXContext SharedObjectsContext(Display* display, GLXFBConfig config)
{
    // The static's initialiser runs once, with the first caller's display and config; the
    // arguments of later calls are not used.
    static GLXContext shared = [display, config] {
        KeepRasteriserMemoryBetweenFlushes();
        return glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
    }();
    return shared;
}

} // namespace

CRhinoView::CRhinoView(CRhinoDoc& doc, standard_view kind, int width, int height)
    : m_doc(&doc), m_kind(kind), m_serial_number(0), m_width(width), m_height(height), m_viewport(this)
{
    ON_Viewport& vp = m_viewport.m_vp;
    // The port's bottom is the height and its top is 0, so screen y runs downwards.
    vp.SetScreenPort(0, width, height, 0);
    switch (kind) {
    case top_view: vp.SetCamera(ON_3dPoint(0, 0, 100), ON_3dPoint(0, 0, -1), ON_3dPoint(0, 1, 0)); break;
    case front_view: vp.SetCamera(ON_3dPoint(0, -100, 0), ON_3dPoint(0, 1, 0), ON_3dPoint(0, 0, 1)); break;
    case right_view: vp.SetCamera(ON_3dPoint(100, 0, 0), ON_3dPoint(-1, 0, 0), ON_3dPoint(0, 0, 1)); break;
    case perspective_view: {
        // From the front right, above.
        const ON_3dPoint offset(60, -80, 50);
        // The direction is the negated offset, so the camera looks straight at the world origin.
        // The target distance below is the length of that offset, the square root of 12500, about
        // 111.8.
        vp.SetCamera(offset, ON_3dPoint(-offset.x, -offset.y, -offset.z), ON_3dPoint(0, 0, 1));
        vp.ChangeToPerspectiveProjection(std::sqrt(60.0 * 60 + 80 * 80 + 50 * 50), 50.0);
        break;
    }
    }
    vp.SetFrustumAspectToScreenPort();
}

// Defined here and not in the header because destroying m_surface needs the complete Surface type.
CRhinoView::~CRhinoView() = default;

CRhinoView* CRhinoView::Create(CRhinoDoc& doc, standard_view kind, int width, int height, ON_wString* reason)
{
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        if (reason) *reason = L"a view's size must be 1 to 16384 pixels each way";
        return nullptr;
    }
    // Held by a unique_ptr so that the failure return below deletes the half-made view.
    std::unique_ptr<CRhinoView> view(new CRhinoView(doc, kind, width, height));
    // Without a display this is skipped and the view is still made, with no surface; Draw and
    // Capture check for that.
    if (GetXDisplay()) {
        view->m_surface = MakeSurface(width, height);
        if (!view->m_surface) {
            if (reason) *reason = L"the X display gives no OpenGL pbuffer for a view";
            return nullptr;
        }
    }
    {
        Registry& views = Views();
        std::lock_guard<std::mutex> lock(views.mutex);
        // Number and list position are taken under one lock, so the open list stays in order of
        // serial number.
        view->m_serial_number = views.next_serial_number++;
        views.open.push_back(view.get());
    }
    // From here the registry's lists hold the view as a plain pointer. The lock is already
    // released, so a watcher may call OpenViews, or even Create, without blocking on it.
    CRhinoView* made = view.release();
    // Told once the view is listed, so that a watcher finds it among the open views.
    RhinoDispatchEvent([made](CRhinoEventWatcher& watcher) { watcher.OnCreateView(made); });
    return made;
}

std::unique_ptr<CRhinoView::Surface> CRhinoView::MakeSurface(int width, int height)
{
    Display* display = GetXDisplay();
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
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    auto surface = std::make_unique<Surface>();
    surface->display = display;
    if (configs && count > 0) {
        // The pbuffer has exactly the view's size, which is why SetSize has to make a new surface.
        const int size[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, None};
        surface->pbuffer = glXCreatePbuffer(display, configs[0], size);
        surface->context =
            glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, SharedObjectsContext(display, configs[0]), True);
    }
    // Frees only the returned array, after the last use of its entries.
    if (configs) XFree(configs);
    // If only one of the two was made, the Surface destructor releases it on this return.
    if (!surface->pbuffer || !surface->context) return nullptr;
    return surface;
}

bool CRhinoView::SetSize(int width, int height)
{
    // Refused during a redraw because Draw is using the surface and reads the pixels with m_width
    // and m_height.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || m_closed || m_in_redraw) return false;
    if (width == m_width && height == m_height) return true;
    if (m_surface) {
        // The new surface is made before the old one is dropped, so a failure leaves the view as
        // it was.
        std::unique_ptr<Surface> surface = MakeSurface(width, height);
        if (!surface) return false;
        m_surface = std::move(surface);
    }
    m_width = width;
    m_height = height;
    // The old picture has the old dimensions. SaveLastFrame copies all of m_frame into an image of
    // the current size, so the two must match.
    m_frame.clear();
    ON_Viewport& vp = m_viewport.m_vp;
    vp.SetScreenPort(0, width, height, 0);
    vp.SetFrustumAspectToScreenPort();
    Invalidate();
    return true;
}

std::vector<CRhinoView*> CRhinoView::OpenViews()
{
    Registry& views = Views();
    std::lock_guard<std::mutex> lock(views.mutex);
    // Returns a copy, so callers can loop over it without the lock while views are opened or
    // closed.
    return views.open;
}

CRhinoView* CRhinoView::FromRuntimeSerialNumber(unsigned int serial_number)
{
    for (CRhinoView* view : OpenViews())
        if (view->m_serial_number == serial_number) return view;
    return nullptr;
}

void CRhinoView::Close(CRhinoView* view)
{
    if (!view || view->m_closed) return;
    Registry& views = Views();
    {
        std::lock_guard<std::mutex> lock(views.mutex);
        auto it = std::find(views.open.begin(), views.open.end(), view);
        if (it == views.open.end()) return;
        views.open.erase(it);
        // The view is moved, not deleted, so a pointer held elsewhere can still be asked IsClosed.
        views.closed.push_back(view);
    }
    view->m_closed = true;
    // This also stops the passes of a redraw under way: Draw asks IsActive before each callback
    // and no longer finds any.
    view->m_callbacks.clear();
    view->m_frame = {};
    // During a redraw the surface's context is still current, so Draw drops the surface itself
    // once it has finished.
    if (!view->m_in_redraw) view->m_surface.reset();
}

void CRhinoView::InvalidateViews(const CRhinoDoc& doc)
{
    for (CRhinoView* view : OpenViews())
        if (view->m_doc == &doc) view->Invalidate();
}

const wchar_t* CRhinoView::Name() const { return kNames[m_kind]; }

bool CRhinoView::AddDrawCallback(CRhinoDrawCallback* callback)
{
    if (!callback || m_closed) return false;
    for (const Entry& entry : m_callbacks)
        if (entry.callback == callback) return false;
    // An entry added during a redraw starts inactive and Draw activates it at the end. A callback
    // removed and added again within one redraw therefore also waits for the next.
    m_callbacks.push_back({callback, !m_in_redraw});
    Invalidate();
    return true;
}

bool CRhinoView::RemoveDrawCallback(CRhinoDrawCallback* callback)
{
    for (auto it = m_callbacks.begin(); it != m_callbacks.end(); ++it) {
        if (it->callback == callback) {
            // Erasing during a redraw does not upset the passes, because Draw loops over its own
            // copy of the pointers.
            m_callbacks.erase(it);
            Invalidate();
            return true;
        }
    }
    return false;
}

int CRhinoView::GetDrawCallbacks(ON_SimpleArray<CRhinoDrawCallback*>& callbacks) const
{
    // Appends to whatever the array already holds. Inactive entries are included, and the result
    // counts this view's callbacks, not the array's length.
    for (const Entry& entry : m_callbacks) callbacks.Append(entry.callback);
    return static_cast<int>(m_callbacks.size());
}

bool CRhinoView::IsActive(CRhinoDrawCallback* callback) const
{
    // Compares pointers without following them, so Draw can ask about a callback that was removed
    // and deleted in the meantime.
    for (const Entry& entry : m_callbacks)
        if (entry.callback == callback) return entry.active;
    return false;
}

void CRhinoView::Redraw()
{
    // Drawing makes a GLX context current on the calling thread and cannot be nested, so in both
    // cases only the atomic flag is set.
    if (m_in_redraw || !RhinoApp().IsInterfaceThread()) {
        Invalidate();
        return;
    }
    Draw();
}

void CRhinoView::SetPassState() const
{
    // Runs before each callback, so one callback's changes to depth testing, lighting or culling
    // do not reach the next. Other OpenGL state is not reset here. GL_LEQUAL lets a later pass
    // draw over a surface at the same depth.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // Wireframe shows edges from every side, so culling is off; the other modes hide faces that
    // are turned away.
    if (m_viewport.m_mode == ON::wireframe_display) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
    }
}

bool CRhinoView::Draw()
{
    if (m_closed) return false;
    if (!m_surface) {
        // Nothing to draw into: the view stays as it is, valid.
        m_invalid = false;
        return false;
    }
    Display* display = m_surface->display;
    // The caller's context comes back afterwards.
    GLXContext previous_context = glXGetCurrentContext();
    // The drawables and display are saved along with the context, since all of them are needed to
    // make it current again.
    GLXDrawable previous_draw = glXGetCurrentDrawable(), previous_read = glXGetCurrentReadDrawable();
    Display* previous_display = glXGetCurrentDisplay();
    // Failing here returns before any flag changes, so an invalid view stays invalid.
    if (!glXMakeContextCurrent(display, m_surface->pbuffer, m_surface->pbuffer, m_surface->context)) return false;

    m_in_redraw = true;
    // Cleared before the callbacks run, so that an Invalidate made by one of them survives and
    // leads to another redraw.
    m_invalid = false;
    CRhinoViewport& vp = m_viewport;
    CRhinoDoc& doc = *m_doc;
    // The callbacks of this redraw: those added before it began.
    std::vector<CRhinoDrawCallback*> callbacks;
    for (const Entry& entry : m_callbacks)
        if (entry.active) callbacks.push_back(entry.callback);

    glViewport(0, 0, m_width, m_height);
    const ON_Color background = RhinoViewBackgroundColor;
    glClearColor(background.Red() / 255.0f, background.Green() / 255.0f, background.Blue() / 255.0f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Near and far planes around everything that will be drawn.
    ON_BoundingBox box;
    // The boxes are gathered anew in each redraw because objects and callbacks may have changed
    // since the last one.
    for (const CRhinoObject* object : doc.Objects())
        if (!object->IsDeleted() && object->IsVisible()) box.Union(object->BoundingBox(&vp));
    // A callback's BoundingBox may itself remove another callback, so each is checked just before
    // its call.
    for (CRhinoDrawCallback* callback : callbacks)
        if (IsActive(callback)) box.Union(callback->BoundingBox(vp, doc));
    // With nothing to show, the clipping planes stay as they were.
    if (box.IsValid()) vp.m_vp.SetClippingToBox(box);

    ON_Xform camera_to_clip, world_to_camera;
    vp.m_vp.GetXform(ON::camera_cs, ON::clip_cs, camera_to_clip);
    // The transforms are fetched after the clipping planes are set, since the projection depends
    // on them.
    vp.m_vp.GetXform(ON::world_cs, ON::camera_cs, world_to_camera);
    glMatrixMode(GL_PROJECTION);
    LoadMatrix(camera_to_clip);
    glMatrixMode(GL_MODELVIEW);
    // Light 0 sits at the camera: placed while the model-view matrix is the identity.
    glLoadIdentity();
    // The last value, 1, makes this a light at a point and not one shining from a direction.
    const GLfloat at_camera[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, at_camera);
    LoadMatrix(world_to_camera);
    vp.m_drawing = true;

    const auto pass = [&](void (CRhinoDrawCallback::*slot)(CRhinoViewport&, CRhinoDoc&)) {
        for (CRhinoDrawCallback* callback : callbacks) {
            // One removed meanwhile is not called again.
            if (!IsActive(callback)) continue;
            SetPassState();
            (callback->*slot)(vp, doc);
        }
    };
    pass(&CRhinoDrawCallback::DrawPassOne);
    // DrawObjects changes lighting, colour and point size; the push and pop keep those changes
    // from DrawPassTwo and the passes after it.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    SetPassState();
    DrawObjects();
    glPopAttrib();
    pass(&CRhinoDrawCallback::DrawPassTwo);
    pass(&CRhinoDrawCallback::DrawPassThree);
    pass(&CRhinoDrawCallback::DrawDecorations);
    pass(&CRhinoDrawCallback::DrawEverything);
    glFinish();
    // The frame stays with the view, as a window keeps its last swapped picture.
    m_frame.assign(static_cast<size_t>(FrameStride(m_width)) * static_cast<size_t>(m_height), 0);
    // A callback may have changed the packing, so it is set explicitly. Rows padded to 4 bytes
    // match FrameStride: a width of 5 gives 15 bytes, stored as 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, m_width, m_height, GL_BGR, GL_UNSIGNED_BYTE, m_frame.data());

    vp.m_drawing = false;
    m_in_redraw = false;
    ++m_redraw_count;
    // Callbacks added during this redraw take part from the next one on.
    for (Entry& entry : m_callbacks) entry.active = true;
    // This comes before the surface can be dropped below, so that a context is not destroyed while
    // still current.
    if (previous_context)
        glXMakeContextCurrent(previous_display, previous_draw, previous_read, previous_context);
    else
        glXMakeContextCurrent(display, None, None, nullptr);
    // Closed by a callback during the redraw: the pbuffer goes now.
    if (m_closed) m_surface.reset();
    return true;
}

void CRhinoView::DrawObjects()
{
    const CRhinoViewport& vp = m_viewport;
    const bool shaded = vp.m_mode != ON::wireframe_display;
    ON_Xform to_screen;
    vp.m_vp.GetXform(ON::world_cs, ON::screen_cs, to_screen);
    for (const CRhinoObject* object : m_doc->Objects()) {
        // A plug-in's phantom (a box with no kind) only takes part in zooming.
        if (object->IsDeleted() || !object->IsVisible() || object->ObjectType() == ON::unknown_object_type) continue;
        const ON_Object* geometry = object->Geometry();
        const ON_Color color = ObjectColor(*object);
        // A mesh object supplies its own mesh and a brep the ones GetMeshes hands out. A brep that
        // has none yet leaves the list empty, matches neither point nor curve further down, and
        // draws nothing.
        std::vector<const ON_Mesh*> meshes;
        if (const ON_Mesh* mesh = ON_Mesh::Cast(geometry)) {
            meshes.push_back(mesh);
        } else if (ON_Brep::Cast(geometry)) {
            ON_SimpleArray<const ON_Mesh*> render;
            object->GetMeshes(render);
            for (int i = 0; i < render.Count(); ++i) meshes.push_back(render[i]);
        }
        if (!meshes.empty()) {
            if (shaded) {
                glEnable(GL_LIGHTING);
                // With lighting on, glColor has no effect on a surface unless colour material ties
                // it to the material's ambient and diffuse parts.
                glEnable(GL_COLOR_MATERIAL);
                glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
                // Shaded surfaces ignore the object's and layer's colour: white normally, yellow
                // when selected.
                GlColor(object->IsSelected() ? ON_Color(RhinoSelectedObjectColor) : ON_Color(RhinoShadedMaterialColor));
                for (const ON_Mesh* mesh : meshes) DrawMeshShaded(*mesh);
                glDisable(GL_COLOR_MATERIAL);
            } else {
                glDisable(GL_LIGHTING);
                GlColor(color);
                for (const ON_Mesh* mesh : meshes) DrawMeshEdges(*mesh);
            }
            continue;
        }
        // Points and curves carry no normals, so they are drawn unlit, in their plain colour.
        glDisable(GL_LIGHTING);
        GlColor(color);
        if (const ON_Point* point = ON_Point::Cast(geometry)) {
            glPointSize(4.0f);
            glBegin(GL_POINTS);
            glVertex3d(point->point.x, point->point.y, point->point.z);
            glEnd();
        } else if (const ON_Curve* curve = ON_Curve::Cast(geometry)) {
            ON_NurbsCurve nurbs;
            // The transform maps world points to pixels, which makes the tessellator's
            // quarter-pixel limit depend on the present zoom.
            if (curve->GetNurbForm(nurbs)) CurveTessellator(nurbs, to_screen).Draw();
        }
    }
}

void CRhinoView::ZoomExtents()
{
    ON_BoundingBox box;
    for (const CRhinoObject* object : m_doc->Objects())
        if (!object->IsDeleted() && object->IsVisible()) box.Union(object->BoundingBox(&m_viewport));
    // Copied first, because a BoundingBox call may change m_callbacks.
    std::vector<CRhinoDrawCallback*> callbacks;
    for (const Entry& entry : m_callbacks) callbacks.push_back(entry.callback);
    // Outside a redraw every copied callback is asked; during one, a callback that is still
    // inactive has to wait.
    for (CRhinoDrawCallback* callback : callbacks)
        if (IsActive(callback) || !m_in_redraw) box.Union(callback->BoundingBox(m_viewport, *m_doc));
    // The view is invalidated only when the camera accepted the box, so an empty document causes
    // no redraw.
    if (m_viewport.m_vp.ZoomExtents(box)) Invalidate();
}

void CRhinoView::ZoomSelected()
{
    ON_BoundingBox box;
    for (const CRhinoObject* object : m_doc->Objects())
        if (!object->IsDeleted() && object->IsVisible() && object->IsSelected())
            box.Union(object->BoundingBox(&m_viewport));
    if (m_viewport.m_vp.ZoomExtents(box)) Invalidate();
}

bool CRhinoView::Capture(const wchar_t* png_path, ON_wString* reason)
{
    const auto fail = [reason](const wchar_t* why) {
        if (reason) *reason = why;
        return false;
    };
    // Everything that can be known beforehand is checked before drawing, and the first failing
    // check supplies the reason.
    if (!png_path || !*png_path) return fail(L"no file name for the picture");
    if (m_closed) return fail(L"the view is closed");
    if (!m_surface) return fail(L"no X display (run under xvfb-run)");
    if (!RhinoApp().IsInterfaceThread()) return fail(L"views draw only on the interface thread");
    // Draw must not be entered again from one of its own callbacks.
    if (m_in_redraw) return fail(L"the view is being drawn");
    if (!Draw()) return fail(L"the view could not be drawn");
    return SaveLastFrame(png_path, reason);
}

bool CRhinoView::SaveLastFrame(const wchar_t* png_path, ON_wString* reason) const
{
    const auto fail = [reason](const wchar_t* why) {
        if (reason) *reason = why;
        return false;
    };
    if (!png_path || !*png_path) return fail(L"no file name for the picture");
    // An empty frame has two causes: a view with a surface, or a closed one, simply has no
    // picture, while an open view without a surface never had a display.
    if (m_frame.empty())
        return fail(m_surface || m_closed ? L"the view has not been drawn" : L"no X display (run under xvfb-run)");
    CxImage image;
    if (!image.Create(static_cast<DWORD>(m_width), static_cast<DWORD>(m_height), 24))
        return fail(L"no memory for the picture");
    // CxImage rows are bottom-up, blue-green-red, padded to four bytes: OpenGL's own order with that packing.
    std::memcpy(image.GetBits(0), m_frame.data(), m_frame.size());
    if (!image.Save(png_path, CXIMAGE_FORMAT_PNG)) {
        ON_wString why(L"the picture could not be written: ");
        for (const char* c = image.GetLastError(); *c; ++c) {
            // Widens the message one byte at a time. Going through unsigned char keeps bytes above
            // 127 from turning into negative values.
            const wchar_t one[2] = {static_cast<wchar_t>(static_cast<unsigned char>(*c)), 0};
            why += one;
        }
        if (reason) *reason = why;
        return false;
    }
    // Success clears the reason, so a caller reusing the string does not see an earlier failure.
    if (reason) *reason = L"";
    return true;
}
