/*
 * Finds where lines meet a plane given by a frame, converts between plane and world coordinates,
 * and draws the plane's grid with OpenGL. Picking goes through IntersectLine: the snapped, paired
 * and axis-held picks start from its hit and then round or project it. Snapping, axis holding and
 * drawing use the stored y axis, while MapPlaneToWorld and ProjectPointToPlane rebuild y from z
 * and x, so the two groups agree only when the stored y is that unit cross product. Fitting and
 * unit conversion change the spacing and half extents that the grid is later counted from.
 */
#include "framework/WorkPlane.h"

#include <GL/gl.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "framework/KdrDoc.h"
#include "kernel/curves/segment.h"
#include "kernel/foundation/primitives3d.h"
#include "kernel/foundation/tolerance.h"

namespace {

Point3 add(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point3 sub(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 scale(const Point3& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A grid coordinate rounded to a whole number of spacings, halves away from zero.
double snapToSpacing(double c, double s)
{
    // Rounding works on the magnitude and the sign is put back last, so both sides of the origin
    // behave alike: with s = 1, 2.5 leaves r = 0.5, which is not below s / 2, and gives 3, while
    // -2.5 gives -3.
    const double a = std::fabs(c);
    const double k = std::trunc(a / s);
    const double r = a - k * s;
    const double snapped = s / 2 > r ? k * s : (k + 1) * s;
    return c > 0 ? snapped : -snapped;
}

// A document colour word 0x00BBGGRR as the current OpenGL colour.
void setColour(DWORD bgr)
{
    // Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128/255 and blue 1.
    glColor3f(static_cast<float>(bgr & 0xFF) / 255.0f, static_cast<float>((bgr >> 8) & 0xFF) / 255.0f,
              static_cast<float>((bgr >> 16) & 0xFF) / 255.0f);
}

// Most grid cells on each side of the origin: a plane read with a spacing far below its extents (or none)
// would otherwise ask for more lines than any view can show, or a count no int holds.
constexpr double kMaxCells = 1000000.0;

// Cells of a half extent, at least one and at most kMaxCells.
int cellCount(double halfExtent, double spacing)
{
    const double n = TOLRound(halfExtent / spacing);
    if (!(n >= 1)) return 1; // also when the quotient is not a number
    // The cap comes before the cast because converting a double beyond int's range is undefined.
    return static_cast<int>(n < kMaxCells ? n : kMaxCells);
}

} // namespace

Csys WorldFrame()
{
    return Csys{{0, 0, 0}, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
}

CWorkPlane::CWorkPlane() : CWorkPlane(WorldFrame()) {}

CWorkPlane::CWorkPlane(const Csys& frame)
    : m_snap(0), m_spacing(1.0), m_marginCells(5), m_halfExtentX(25.0), m_halfExtentY(25.0), m_frame(frame)
{
}

void CWorkPlane::GetFrameVectors(Point3& origin, Point3& xAxis, Point3& zAxis) const
{
    origin = m_frame.origin;
    xAxis = axis(0);
    zAxis = axis(2);
}

bool CWorkPlane::operator!=(const CWorkPlane& other) const
{
    // The numbers are compared by value but the frame by bytes, so 0.0 and -0.0 are equal as a
    // spacing and different as an origin coordinate.
    return m_spacing != other.m_spacing || m_marginCells != other.m_marginCells ||
           m_halfExtentX != other.m_halfExtentX || m_halfExtentY != other.m_halfExtentY ||
           std::memcmp(&m_frame, &other.m_frame, sizeof(Csys)) != 0;
}

Point3& CWorkPlane::IntersectLine(const Point3& direction, const Point3& point, Point3& hit) const
{
    // The line is passed on as two points, so direction needs no particular length, but a zero one
    // would make both points the same.
    const Point3 end = add(point, direction);
    const Point3 normal = axis(2);
    Point3 x{0, 0, 0};
    double t = 0;
    int flag = 0;
    G3DLinePlane(&point, &end, &m_frame.origin, &normal, &x, &t, &flag);
    hit = flag ? x : point;
    return hit;
}

Point3& CWorkPlane::IntersectLineSnapped(const Point3& direction, const Point3& point, Point3& hit) const
{
    IntersectLine(direction, point, hit);
    if (!m_snap) return hit;
    // Only the x and y components are kept, so even a point returned for a parallel line lands on
    // the plane. With spacing 1, components 2.5 and -0.4 become 3 and 0.
    const Point3 d = sub(hit, m_frame.origin);
    const double u = snapToSpacing(dot(d, axis(0)), m_spacing);
    const double v = snapToSpacing(dot(d, axis(1)), m_spacing);
    hit = add(add(m_frame.origin, scale(axis(0), u)), scale(axis(1), v));
    return hit;
}

void CWorkPlane::PickPointBoth(const Point3& direction, const Point3& point, Point3& snapped, Point3& plain) const
{
    // The second call reads point after the first has written snapped, so the two must not be the
    // same object.
    IntersectLineSnapped(direction, point, snapped);
    IntersectLine(direction, point, plain);
}

Point3& CWorkPlane::ConstrainToAxes(const Point3& direction, const Point3& first, const Point3& second,
                                    Point3& out) const
{
    Point3 ha, hb;
    IntersectLine(direction, first, ha);
    IntersectLine(direction, second, hb);
    const Point3 xEnd = add(ha, axis(0));
    const Point3 yEnd = add(ha, axis(1));
    Point3 fx = hb, fy = hb;
    double tx = 0, ty = 0, dx = 0, dy = 0;
    SEGProjectToLine3D(&hb, &ha, &xEnd, &fx, &tx, &dx);
    SEGProjectToLine3D(&hb, &ha, &yEnd, &fy, &ty, &dy);
    // The foot on the line with the smaller distance wins. If the second hit is 5 along x and 1
    // along y from the first, it is 1 from the x line and 5 from the y line, so fx is taken.
    out = std::fabs(dy) > std::fabs(dx) ? fx : fy;
    return out;
}

Point3 CWorkPlane::yDirection() const
{
    const Point3 z = axis(2), x = axis(0);
    // The order z cross x makes the frame right-handed: z = (0,0,1) and x = (1,0,0) give (0,1,0).
    Point3 y{z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x};
    const double length = std::sqrt(dot(y, y));
    if (length > 1e-14) y = scale(y, 1.0 / length);
    return y;
}

Point3 CWorkPlane::toWorld(double u, double v) const
{
    return add(add(m_frame.origin, scale(axis(0), u)), scale(axis(1), v));
}

void CWorkPlane::MapPlaneToWorld(double uvw[3]) const
{
    // The world point is complete before uvw is overwritten, since the array is both input and
    // output. The incoming uvw[2] is ignored.
    const Point3 world = add(add(m_frame.origin, scale(axis(0), uvw[0])), scale(yDirection(), uvw[1]));
    uvw[0] = world.x;
    uvw[1] = world.y;
    uvw[2] = world.z;
}

void CWorkPlane::ProjectPointToPlane(const Point3& point, double uvw[3]) const
{
    const Point3 normal = axis(2);
    const Point3 d = sub(point, m_frame.origin);
    const double nn = dot(normal, normal);
    // Dividing by the squared length lets the normal have any length: d = (3,4,6) with normal
    // (0,0,2) gives 12 / 4 = 3 and the foot (3,4,0). A zero normal leaves d as it is, avoiding a
    // division by zero.
    const Point3 foot = nn > 0 ? sub(d, scale(normal, dot(d, normal) / nn)) : d;
    uvw[0] = dot(foot, axis(0));
    uvw[1] = dot(foot, yDirection());
    uvw[2] = 0;
}

void CWorkPlane::FitToBox(const Box& box)
{
    const Csys world = WorldFrame();
    m_frame.axes = world.axes;
    // The frame is changed before the tests below, so it is reset even when the grid size is kept.
    // An empty box, with minima DBL_MAX and maxima -DBL_MAX, centres at 0.
    for (int i = 0; i < 3; ++i) m_frame.origin[i] = (box.v[i] + box.v[i + 3]) / 2;
    for (int i = 0; i < 3; ++i)
        if (box.v[i] == DBL_MAX || box.v[i + 3] == -DBL_MAX) return;
    const double width = box.v[3] - box.v[0];
    const double depth = box.v[4] - box.v[1];
    const double spacing = std::fmax(width, depth) / 25;
    // A flat point of a box would give zero cells of zero size: the grid keeps its size.
    if (!(spacing > 0)) return;
    m_spacing = spacing;
    // Rounding up makes the half extent a whole number of cells that covers the box. A 100 by 50
    // box with 5 margin cells gets spacing 4 and half extents (13 + 5) * 4 = 72 and (7 + 5) * 4 =
    // 48.
    m_halfExtentX = std::ceil(std::fabs(width) * 0.5 / spacing) * spacing + m_marginCells * spacing;
    m_halfExtentY = std::ceil(std::fabs(depth) * 0.5 / spacing) * spacing + m_marginCells * spacing;
}

void CWorkPlane::ToMillimetres()
{
    // Scaling spacing and extents together keeps the number of cells the same.
    m_spacing *= 25.4;
    m_halfExtentX *= 25.4;
    m_halfExtentY *= 25.4;
}

void CWorkPlane::ToInches()
{
    m_spacing /= 25.4;
    m_halfExtentX /= 25.4;
    m_halfExtentY /= 25.4;
}

void CWorkPlane::GetGridBox(Box& box) const
{
    const int nx = cellCount(m_halfExtentX, m_spacing);
    const int ny = cellCount(m_halfExtentY, m_spacing);
    const Point3& o = m_frame.origin;
    // The count cancels out, so the box reaches the stored half extent up to rounding; cellCount's
    // minimum of 1 keeps the division defined.
    box.v[0] = o.x - nx * (m_halfExtentX / nx);
    box.v[3] = o.x + nx * (m_halfExtentX / nx);
    box.v[1] = o.y - ny * (m_halfExtentY / ny);
    box.v[4] = o.y + ny * (m_halfExtentY / ny);
    box.v[2] = box.v[5] = o.z;
}

void CWorkPlane::Draw() const
{
    if (m_spacing > 1e-14) DrawGrid();
}

void CWorkPlane::DrawGrid() const
{
    const double s = m_spacing;
    const int nx = cellCount(m_halfExtentX, s);
    const int ny = cellCount(m_halfExtentY, s);
    const CKdrDoc* doc = CKdrDoc::GetInstance();

    GLfloat savedWidth = 1.0f;
    glGetFloatv(GL_LINE_WIDTH, &savedWidth);
    // With lighting on, OpenGL would take colours from the material and ignore those set by
    // glColor3f.
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);

    const auto line = [this](double u0, double v0, double u1, double v1) {
        const Point3 a = toWorld(u0, v0), b = toWorld(u1, v1);
        glBegin(GL_LINES);
        // Passing the address of x relies on x, y and z being consecutive doubles in Point3.
        glVertex3dv(&a.x);
        glVertex3dv(&b.x);
        glEnd();
    };

    setColour(doc->m_planeColors[1]);
    glLineWidth(1.25f);
    line(0, 0, 0, ny * s);
    setColour(doc->m_planeColors[0]);
    glLineWidth(1.25f);
    line(0, 0, nx * s, 0);

    setColour(doc->m_planeColors[2]);
    glLineWidth(1.0f);
    // The central line is drawn only on its negative side here and in the next loop, so the grid
    // colour does not cover the coloured positive halves.
    for (int i = -nx; i <= nx; ++i) {
        const double x = i * s;
        if (i == 0)
            line(0, 0, 0, -ny * s);
        else
            line(x, ny * s, x, -ny * s);
    }
    for (int j = -ny; j <= ny; ++j) {
        const double y = j * s;
        if (j == 0)
            line(0, 0, -nx * s, 0);
        else
            line(nx * s, y, -nx * s, y);
    }

    glLineWidth(savedWidth);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}
