/*
 * Holds a view's camera, projection, display mode and draw colour, and draws lines, points and
 * text at world points with OpenGL. A change of camera or mode invalidates the parent view, if
 * there is one, so that it redraws. The drawing calls use the colour set last and return at once
 * unless m_drawing is set, since they need a current context. The visibility tests use the stored
 * camera alone, so they also work outside a redraw.
 */
#include "platform/rhino/CRhinoViewport.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <string>

#include "platform/rhino/CRhinoView.h"

CRhinoViewport::CRhinoViewport(CRhinoView* parent) : m_parent(parent) {}

CRhinoView* CRhinoViewport::ParentView() const { return m_parent; }

const wchar_t* CRhinoViewport::Name() const { return m_parent ? m_parent->Name() : L""; }

ON::display_mode CRhinoViewport::DisplayMode() const { return m_mode; }

void CRhinoViewport::SetDisplayMode(ON::display_mode mode)
{
    m_mode = mode == ON::default_display ? ON::wireframe_display : mode;
    if (m_parent) m_parent->Invalidate();
}

const ON_Viewport& CRhinoViewport::VP() const { return m_vp; }

bool CRhinoViewport::SetVP(const ON_Viewport& vp, bool maintain_frustum)
{
    // Checks a copy, so a refused camera leaves the stored one untouched. The port is taken from
    // the stored camera because it belongs to the view, whatever the caller's says.
    ON_Viewport next = vp;
    int left, right, bottom, top;
    m_vp.GetScreenPort(&left, &right, &bottom, &top);
    next.SetScreenPort(left, right, bottom, top);
    if (maintain_frustum) {
        double l, r, b, t, n, f;
        m_vp.GetFrustum(&l, &r, &b, &t, &n, &f);
        next.SetFrustum(l, r, b, t, n, f);
    }
    if (!next.IsValid()) return false;
    m_vp = next;
    if (m_parent) m_parent->Invalidate();
    return true;
}

ON_Color CRhinoViewport::SetDrawColor(ON_Color color)
{
    const ON_Color old = m_draw_color;
    m_draw_color = color;
    return old;
}

ON_Color CRhinoViewport::DrawColor() const { return m_draw_color; }

void CRhinoViewport::DrawLine(const ON_3dPoint& from, const ON_3dPoint& to)
{
    if (!m_drawing) return;
    // The pushed state brings lighting and colour back after the line, so shaded drawing that
    // follows is not affected.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glColor3ub(static_cast<GLubyte>(m_draw_color.Red()), static_cast<GLubyte>(m_draw_color.Green()),
               static_cast<GLubyte>(m_draw_color.Blue()));
    glBegin(GL_LINES);
    glVertex3d(from.x, from.y, from.z);
    glVertex3d(to.x, to.y, to.z);
    glEnd();
    glPopAttrib();
}

void CRhinoViewport::DrawPoint(const ON_3dPoint& point)
{
    if (!m_drawing) return;
    // GL_POINT_BIT is added so that the point size is restored as well.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POINT_BIT);
    glDisable(GL_LIGHTING);
    glPointSize(4.0f);
    glColor3ub(static_cast<GLubyte>(m_draw_color.Red()), static_cast<GLubyte>(m_draw_color.Green()),
               static_cast<GLubyte>(m_draw_color.Blue()));
    glBegin(GL_POINTS);
    glVertex3d(point.x, point.y, point.z);
    glEnd();
    glPopAttrib();
}

void CRhinoViewport::DrawString(const wchar_t* text, int middle, const ON_3dPoint& point, int, int, int height,
                                const wchar_t*)
{
    if (!m_drawing || !text || !*text) return;
    // The two bitmap sizes GLUT has of Helvetica: the nearer one to the asked height.
    void* font = height >= 15 ? GLUT_BITMAP_HELVETICA_18 : GLUT_BITMAP_HELVETICA_12;
    // A height of 14 takes the 12 font; 15, equally far from both, takes the 18.
    const int font_height = height >= 15 ? 18 : 12;
    // The bitmap font covers Latin-1; other characters show as '?'.
    std::string latin;
    for (const wchar_t* c = text; *c; ++c) latin += *c > 0 && *c < 256 ? static_cast<char>(*c) : '?';
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    // Lighting would colour the raster position.
    glDisable(GL_LIGHTING);
    glColor3ub(static_cast<GLubyte>(m_draw_color.Red()), static_cast<GLubyte>(m_draw_color.Green()),
               static_cast<GLubyte>(m_draw_color.Blue()));
    // The raster position takes on the current colour when it is set, so glColor3ub must come
    // first.
    glRasterPos3d(point.x, point.y, point.z);
    if (middle) {
        const int width = glutBitmapLength(font, reinterpret_cast<const unsigned char*>(latin.c_str()));
        // An empty bitmap draws nothing but shifts the raster position in pixels: a text 60 wide
        // in the 12 font moves by -30 and -6.
        glBitmap(0, 0, 0, 0, -0.5f * static_cast<float>(width), -0.5f * static_cast<float>(font_height), nullptr);
    }
    for (const char c : latin) glutBitmapCharacter(font, static_cast<unsigned char>(c));
    glPopAttrib();
}

bool CRhinoViewport::IsVisible(const ON_3dPoint& point) const
{
    ON_BoundingBox box;
    box.Set(point, false);
    return IsVisible(box);
}

bool CRhinoViewport::IsVisible(const ON_BoundingBox& box) const
{
    if (!box.IsValid()) return false;
    ON_Xform to_clip;
    if (!m_vp.GetXform(ON::world_cs, ON::clip_cs, to_clip)) return false;
    // Outside when every corner lies beyond one and the same plane of the clip cube (w > 0 inside).
    int outside[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: 5 gives maximum x, minimum y and maximum z.
        double p[4] = {(i & 1) ? box.m_max.x : box.m_min.x, (i & 2) ? box.m_max.y : box.m_min.y,
                       (i & 4) ? box.m_max.z : box.m_min.z, 1.0};
        to_clip.TransformHomogeneous(p);
        for (int axis = 0; axis < 3; ++axis) {
            if (p[axis] < -p[3]) ++outside[2 * axis];
            if (p[axis] > p[3]) ++outside[2 * axis + 1];
        }
    }
    // With all eight corners at x > w, outside[1] reaches 8 and the box is hidden. A box that
    // misses the volume without lying wholly beyond one plane still counts as visible.
    for (const int count : outside)
        if (count == 8) return false;
    return true;
}
