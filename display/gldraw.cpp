#include "display/gldraw.h"
#include "display/viewhooks.h"

#include <GL/gl.h>

#include <cmath>

namespace {

struct Rgb {
    double r, g, b;
};

// Preset colours for the life of the process; only the three setters change
// them. Unguarded: they are set and used by the thread that draws, which is
// the one owning the current OpenGL context.
Rgb presetColours[3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}};

Point3 difference(const Point3& to, const Point3& from) { return {to.x - from.x, to.y - from.y, to.z - from.z}; }

Point3 cross(const Point3& u, const Point3& v)
{
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

// Scales v to unit length; false (v untouched) when it has none to scale.
bool normalise(Point3& v)
{
    const double length = std::hypot(v.x, v.y, v.z);
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    v = {v.x / length, v.y / length, v.z / length};
    return true;
}

void emitVertex(float s, float t, const Point3& normal, const Point3& corner)
{
    glTexCoord2f(s, t);
    glNormal3f(float(normal.x), float(normal.y), float(normal.z));
    glVertex3f(float(corner.x), float(corner.y), float(corner.z));
}

// Written so that a NaN request also ends at the narrowest width rather than
// reaching OpenGL.
double clampLineWidth(double width)
{
    if (width > GLDRAW_MAX_LINE_WIDTH) width = GLDRAW_MAX_LINE_WIDTH;
    if (!(width >= GLDRAW_MIN_LINE_WIDTH)) width = GLDRAW_MIN_LINE_WIDTH;
    return width;
}

float currentLineWidth()
{
    GLfloat width = 1.0f;
    glGetFloatv(GL_LINE_WIDTH, &width);
    return width;
}

void drawLine(const Point3* a, const Point3* b)
{
    if (!a || !b) return;
    glBegin(GL_LINES);
    glVertex3dv(&a->x);
    glVertex3dv(&b->x);
    glEnd();
}

// Unit normal of the triangle by its winding.
Point3 faceNormal(const Point3& a, const Point3& b, const Point3& c)
{
    // Coincident or collinear corners span no plane; a fixed normal keeps the
    // shading defined instead of dividing by zero.
    const Point3 fallback{0.0, 0.0, 1.0};
    Point3 e1 = difference(b, a);
    Point3 e2 = difference(c, b);
    if (!normalise(e1) || !normalise(e2)) return fallback;
    Point3 normal = cross(e1, e2);
    if (!normalise(normal)) return fallback;
    return normal;
}

} // namespace

void GLDRAWSetColor0(double r, double g, double b) { presetColours[0] = {r, g, b}; }

void GLDRAWSetColor1(double r, double g, double b) { presetColours[1] = {r, g, b}; }

void GLDRAWSetColor2(double r, double g, double b) { presetColours[2] = {r, g, b}; }

void GLDRAWSetColor(int preset)
{
    if (preset < 0 || preset > 2) return;
    const Rgb& colour = presetColours[preset];
    glColor3d(colour.r, colour.g, colour.b);
}

void GLDRAWTriangle(const Point3* a, const Point3* b, const Point3* c)
{
    if (!a || !b || !c) return;
    const Point3 normal = faceNormal(*a, *b, *c);
    emitVertex(0.0f, 0.0f, normal, *a);
    emitVertex(0.0f, 1.0f, normal, *b);
    emitVertex(1.0f, 1.0f, normal, *c);
}

void GLDRAWColorLine(int colourIndex, const Point3* a, const Point3* b)
{
    VIEWSetColorIndex(colourIndex);
    drawLine(a, b);
}

void GLDRAWColorWideLine(int colourIndex, double width, const Point3* a, const Point3* b)
{
    VIEWSetColorIndex(colourIndex);
    GLDRAWWideLine(width, a, b);
}

void GLDRAWWideLine(double width, const Point3* a, const Point3* b)
{
    const float previous = GLDRAWSetLineWidth(width);
    drawLine(a, b);
    glLineWidth(previous);
}

float GLDRAWSetLineWidth(double width)
{
    const float previous = currentLineWidth();
    glLineWidth(float(clampLineWidth(width)));
    return previous;
}

double GLDRAWLineWidthFromWeight(int weight)
{
    if (weight == 0) return GLDRAW_MIN_LINE_WIDTH;
    if (weight > 10) return GLDRAW_MAX_LINE_WIDTH;
    return weight;
}
