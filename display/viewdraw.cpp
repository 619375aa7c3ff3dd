#include "display/viewdraw.h"

#include <GL/gl.h>

namespace {

// Computed from the first context that draws a point, then kept for every later one, so that points keep
// one size across views. Touched only by the thread that draws.
bool pointSizeComputed = false;
float pointSize = 0.0f;

} // namespace

void VIEWSetColor(unsigned char r, unsigned char g, unsigned char b) { glColor3ub(r, g, b); }

void VIEWDrawLine(const Point3* p0, const Point3* p1)
{
    if (!p0 || !p1) return;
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
        pointSize = granularity * 25.0f + range[0];
        pointSizeComputed = true;
    }
    return pointSize;
}

void VIEWDrawPoint(const Point3* p)
{
    if (!p) return;
    const float size = VIEWPointSize();
    GLfloat saved = 1.0f;
    glGetFloatv(GL_POINT_SIZE, &saved);
    glPointSize(size);
    glBegin(GL_POINTS);
    glVertex3d(p->x, p->y, p->z);
    glEnd();
    glPointSize(saved);
}
