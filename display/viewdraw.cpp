/*
 * Draws lines, points and colours either through OpenGL or through the host's callbacks, as a
 * file-wide switch decides. Callers pick the mode, set a host target if they need one, then set
 * the colour and draw; mode and target persist until changed. The vertex, triangle and box
 * functions issue OpenGL calls whichever mode is selected. OpenGL drawing needs a context current
 * on the calling thread.
 */
#include "display/viewdraw.h"

#include <GL/gl.h>

namespace {

// The drawing target: false for OpenGL, true for the host viewport. Set by the callers before they draw.
bool drawToHost = false;
// The host viewport and the calls that draw into it; both set or both null.
CRhinoViewport* targetViewport = nullptr;
// Only the address is kept, so the table must outlive its use as target.
const ViewHostDrawing* hostCalls = nullptr;

// Computed from the first context that draws a point, then kept for every later one, so that points keep
// one size across views. Touched only by the thread that draws.
bool pointSizeComputed = false;
float pointSize = 0.0f;

// The host's viewport when host drawing is selected and a viewport is set, else null.
CRhinoViewport* hostTarget() { return drawToHost ? targetViewport : nullptr; }

Point3 positionOf(const MeshVertex* v) { return {v->x, v->y, v->z}; }

void vertex(const Point3* p)
{
    glVertex3f(static_cast<GLfloat>(p->x), static_cast<GLfloat>(p->y), static_cast<GLfloat>(p->z));
}

void normal(const Point3* n)
{
    glNormal3f(static_cast<GLfloat>(n->x), static_cast<GLfloat>(n->y), static_cast<GLfloat>(n->z));
}

} // namespace

void VIEWUseOpenGL() { drawToHost = false; }

// The target is left alone, so it survives a switch to OpenGL and back.
void VIEWUseHostViewport() { drawToHost = true; }

void VIEWSetHostTarget(CRhinoViewport* viewport, const ViewHostDrawing* calls)
{
    // A target counts only with all three callbacks present, which is why the drawing functions
    // test the viewport alone. An incomplete one also clears the target set before.
    const bool complete = viewport && calls && calls->setColor && calls->line && calls->point;
    targetViewport = complete ? viewport : nullptr;
    hostCalls = complete ? calls : nullptr;
}

CRhinoViewport* VIEWTargetViewport() { return targetViewport; }

void VIEWSetColor(unsigned char r, unsigned char g, unsigned char b)
{
    if (!drawToHost) {
        glColor3ub(r, g, b);
        return;
    }
    if (CRhinoViewport* viewport = hostTarget()) hostCalls->setColor(viewport, VIEWPackColor(r, g, b));
}

void VIEWDrawLine(const Point3* p0, const Point3* p1)
{
    if (!p0 || !p1) return;
    // Returns even without a target, so host mode draws nothing here rather than falling through
    // to OpenGL.
    if (drawToHost) {
        if (CRhinoViewport* viewport = hostTarget()) hostCalls->line(viewport, p0, p1);
        return;
    }
    glBegin(GL_LINES);
    glVertex3d(p0->x, p0->y, p0->z);
    glVertex3d(p1->x, p1->y, p1->z);
    glEnd();
}

float VIEWPointSize()
{
    if (!pointSizeComputed) {
        GLfloat range[2] = {0.0f, 0.0f};
        GLfloat granularity = 0.0f;
        glGetFloatv(GL_POINT_SIZE_RANGE, range);
        glGetFloatv(GL_POINT_SIZE_GRANULARITY, &granularity);
        // Twenty-five steps above the smallest size: a minimum of 1.0 and a granularity of 0.125
        // give 4.125. The first call must come outside a glBegin/glEnd pair, where OpenGL does not
        // allow these queries.
        pointSize = granularity * 25.0f + range[0];
        pointSizeComputed = true;
    }
    return pointSize;
}

void VIEWDrawPoint(const Point3* p)
{
    if (!p) return;
    if (drawToHost) {
        if (CRhinoViewport* viewport = hostTarget()) hostCalls->point(viewport, p);
        return;
    }
    const float size = VIEWPointSize();
    GLfloat saved = 1.0f;
    // Saved and put back afterwards, so the caller's own point size survives.
    glGetFloatv(GL_POINT_SIZE, &saved);
    glPointSize(size);
    glBegin(GL_POINTS);
    glVertex3d(p->x, p->y, p->z);
    glEnd();
    glPointSize(saved);
}

void VIEWBeginLines()
{
    // Host lines are complete calls and need no bracket. The mode must not change before
    // VIEWEndLines, or glBegin and glEnd no longer pair up.
    if (!drawToHost) glBegin(GL_LINES);
}

void VIEWEndLines()
{
    if (!drawToHost) glEnd();
}

void VIEWLineVertices(const Point3* p0, const Point3* p1)
{
    // Skipping both vertices keeps the pairing in an open GL_LINES bracket intact; a single one
    // would shift every later line.
    if (!p0 || !p1) return;
    glVertex3d(p0->x, p0->y, p0->z);
    glVertex3d(p1->x, p1->y, p1->z);
}

void VIEWLineVertices(const MeshVertex* p0, const MeshVertex* p1)
{
    if (!p0 || !p1) return;
    glVertex3d(p0->x, p0->y, p0->z);
    glVertex3d(p1->x, p1->y, p1->z);
}

void VIEWFlatTriangle(const Point3* a, const Point3* b, const Point3* c, const Point3* n)
{
    // All or nothing, so an open GL_TRIANGLES bracket keeps its groups of three.
    if (!a || !b || !c || !n) return;
    normal(n);
    vertex(a);
    vertex(b);
    vertex(c);
}

void VIEWFlatTriangle(const MeshVertex* a, const MeshVertex* b, const MeshVertex* c, const Point3* n)
{
    // A null n is caught by the overload called below.
    if (!a || !b || !c) return;
    const Point3 pa = positionOf(a), pb = positionOf(b), pc = positionOf(c);
    VIEWFlatTriangle(&pa, &pb, &pc, n);
}

void VIEWSmoothTriangle(const Point3* a, const Point3* na, const Point3* b, const Point3* nb, const Point3* c,
                        const Point3* nc)
{
    if (!a || !na || !b || !nb || !c || !nc) return;
    // OpenGL attaches the current normal to a vertex as it is issued, so each normal must precede
    // its corner.
    normal(na);
    vertex(a);
    normal(nb);
    vertex(b);
    normal(nc);
    vertex(c);
}

void VIEWSmoothTriangle(const MeshVertex* a, const Point3* na, const MeshVertex* b, const Point3* nb,
                        const MeshVertex* c, const Point3* nc)
{
    if (!a || !b || !c) return;
    const Point3 pa = positionOf(a), pb = positionOf(b), pc = positionOf(c);
    VIEWSmoothTriangle(&pa, na, &pb, nb, &pc, nc);
}

void VIEWDrawSolidBox(unsigned char r, unsigned char g, unsigned char b, const Box* box)
{
    if (!box) return;
    // Corners run round the base rectangle: a box from (0,0,0) to (2,3,4) gives (0,0), (2,0),
    // (2,3), (0,3).
    const double x[4] = {box->v[0], box->v[3], box->v[3], box->v[0]};
    const double y[4] = {box->v[1], box->v[1], box->v[4], box->v[4]};
    const double zmin = box->v[2], zmax = box->v[5];
    glColor3ub(r, g, b);
    const double faces[2] = {zmax, zmin};
    for (const double z : faces) {
        glBegin(GL_POLYGON);
        for (int i = 0; i < 4; ++i) glVertex3d(x[i], y[i], z);
        glEnd();
    }
    for (int i = 0; i < 4; ++i) {
        // Wraps round, so the fourth side joins corner 3 to corner 0.
        const int next = (i + 1) % 4;
        glBegin(GL_POLYGON);
        glVertex3d(x[i], y[i], zmin);
        glVertex3d(x[i], y[i], zmax);
        glVertex3d(x[next], y[next], zmax);
        glVertex3d(x[next], y[next], zmin);
        glEnd();
    }
}
