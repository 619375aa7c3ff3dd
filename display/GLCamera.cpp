/*
 * Holds a view as a target point, three rotation angles and a distance, and turns it into OpenGL
 * matrices. Update loads the projection and modelview, reads them back, and derives the eye and
 * the light from them; Project, UnProject and the pixel moves work from those copies. In parallel
 * projection the distance also sets the visible height, so zooming changes the same value in both
 * modes. SetViewport must give a height above zero before Update runs, since the aspect ratio
 * divides by it. SetScale and GetScale also need the screen density and unit length.
 */
#include "display/GLCamera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "kernel/foundation/box.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/single.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/vector.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kTiny = 1e-14;
constexpr double kSqrt2 = 1.4142135623730951;

// A window coordinate as a whole pixel, truncated toward zero. The matrices' rounding leaves a pixel's own point a
// hair to either side of its pixel; plain truncation would give the pixel before it half the time.
int truncatePixel(double coordinate)
{
    // Within a millionth of a whole number the nearest one wins: 12.9999999 gives 13, while 12.7
    // gives 12 and -0.5 gives 0.
    const double whole = std::nearbyint(coordinate);
    return static_cast<int>(std::fabs(coordinate - whole) < 1e-6 ? whole : std::trunc(coordinate));
}

double tanHalf(double degrees) { return std::tan(degrees / 2.0 * kRadiansPerDegree); }

// Divides by the length unchecked, so the caller must rule out a zero vector first, as LookAt and
// SetLightDirection do.
Point3 unit(const Point3& v) { return pm::scale(v, 1.0 / pm::length(v)); }

// The rotation part of a column-major matrix: element (row r, column c) at m[4 c + r].
double at(const double* m, int row, int column) { return m[4 * column + row]; }

void rotation(double* m, double degrees, int a, int b)
{
    // The plane of axes a and b turns from a towards b.
    CGLCamera::SetIdentity(m);
    const double radians = degrees * kRadiansPerDegree;
    const double c = std::cos(radians), s = std::sin(radians);
    m[4 * a + a] = c;
    m[4 * a + b] = s;
    m[4 * b + a] = -s;
    m[4 * b + b] = c;
}

} // namespace

// ---- Guards ----

CGLContextGuard::CGLContextGuard(HDC dc, HGLRC rc) : m_made(false)
{
    // With either handle null the guard does nothing, and the OpenGL calls in its scope go to
    // whatever context is already current.
    if (!dc || !rc) return;
    if (wglGetCurrentContext() != rc) wglMakeCurrent(dc, rc);
    m_made = true;
}

CGLContextGuard::~CGLContextGuard()
{
    // Leaves no context current, even when this one was current before the guard was made. An
    // inner guard therefore ends the context for the outer scope too, which is why Rotate calls
    // Update last.
    if (m_made) wglMakeCurrent(nullptr, nullptr);
}

CGLMatrixGuard::CGLMatrixGuard(int mode) : m_mode(mode), m_savedMode(GL_MODELVIEW)
{
    GLint saved = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &saved);
    m_savedMode = saved;
    glMatrixMode(static_cast<GLenum>(m_mode));
    glPushMatrix();
    glLoadIdentity();
}

CGLMatrixGuard::~CGLMatrixGuard()
{
    // The scope may have switched the matrix mode, so the guarded stack is selected again before
    // the pop; otherwise another stack would lose a matrix.
    glMatrixMode(static_cast<GLenum>(m_mode));
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(m_savedMode));
}

// ---- Construction and window ----

CGLCamera::CGLCamera()
    : m_hDC(nullptr), m_hRC(nullptr), m_perspective(1), m_windowX(0), m_windowY(0), m_width(0), m_height(0),
      m_centerX(0), m_centerY(0), m_screenDensity(0.0), m_screenUnitLength(0.0), m_eye{0, 0, 0}, m_target{0, 0, 0},
      m_up{0, 1, 0}, m_lightPosition{0, 0, 0}, m_lightDirection{0, 0, 0}, m_rotation{0, 0, 0}, m_distanceOffset(0.0),
      m_dataCenter{0, 0, 0}, m_dataRadius(0.0), m_boundingRadius(0.0), m_near(kUnsetClip), m_far(kUnsetClip),
      m_nearDivisor(200.0), m_farDivisor(50.0), m_fieldOfView(45.0), m_horizontalFov(0.0), m_distance(1.0),
      m_unitsPerMetre(1000.0), m_unitCode(8), m_depthOffsetScale(1.0), m_depthOffset(0.0), m_viewport{0, 0, 0, 0}
{
    // UpdateEye reads the modelview copy and can run before the first Update has filled it.
    SetIdentity(m_modelview);
    SetIdentity(m_projection);
}

void CGLCamera::SetContexts(HDC dc, HGLRC rc)
{
    m_hDC = dc;
    m_hRC = rc;
}

void CGLCamera::SetViewport(int x, int y, int width, int height)
{
    // A height of zero or less is ignored and the earlier window kept, because the horizontal
    // field and the aspect ratio divide by the height.
    if (height <= 0) return;
    m_windowX = x;
    m_windowY = y;
    m_width = width;
    m_height = height;
    m_centerX = width / 2;
    m_centerY = height / 2;
    UpdateHorizontalFov();
    Update();
}

// ---- View set-up ----

void CGLCamera::Reset()
{
    Point3 eye, target, up;
    StandardViewVectors(1, eye, target, up);
    m_fieldOfView = 45.0;
    m_lightDirection = {0, 0, 1};
    m_perspective = 0;
    m_dataCenter = {0, 0, 0};
    m_boundingRadius = 1000.0;
    m_dataRadius = 1000.0;
    ComputeClipPlanes(m_near, m_far);
    LookAt(eye, target, up);
}

void CGLCamera::FitBox(const Box& box)
{
    // Takes the data centre and radii from the box, but looks at the world origin from 10 units
    // above it. CenterOnData is what moves the view onto the data.
    Point3 eye, target, up;
    StandardViewVectors(1, eye, target, up);
    m_fieldOfView = 45.0;
    m_lightDirection = {0, 0, 1};
    m_perspective = 0;
    SetDataBoxes(box, box);
    ComputeClipPlanes(m_near, m_far);
    LookAt(eye, target, up);
}

void CGLCamera::SetStandardView(int view)
{
    Point3 eye, target, up;
    if (!StandardViewVectors(view, eye, target, up)) return;
    // Only the direction of the table's eye matters here: LookAt turns it into angles, then
    // CenterOnData replaces its target and distance. The order counts, since CenterOnData places
    // the eye with the rotation LookAt has just loaded.
    LookAt(eye, target, up);
    CenterOnData();
}

// Turns the three vectors into the angles, distance and target that Update works from. Nothing
// changes when eye and target coincide, when up is zero, or when up lies along the line of sight,
// since no sideways axis could be found.
void CGLCamera::LookAt(const Point3& eye, const Point3& target, const Point3& up)
{
    const Point3 toEye = pm::sub(eye, target);
    const double distance = pm::length(toEye);
    if (distance < kTiny || pm::length(up) < kTiny) return;
    const Point3 d = pm::scale(toEye, 1.0 / distance);
    const Point3 u0 = unit(up);
    // With unit d and u0, k is 1 - u0·d, the divisor that makes the result square to d. For d =
    // (0,0,1) and up (0, 0.6, 0.8), k is 0.2, (u0 - d) / k is (0,3,-1), and adding d gives
    // (0,3,0), so the up axis becomes (0,1,0).
    const double k = pm::dot(d, d) - pm::dot(u0, d);
    if (std::fabs(k) < kTiny) return;
    // The part of up square to d. An up vector opposite to d leaves nothing: refused like one along d.
    const Point3 square = pm::add(pm::scale(pm::sub(u0, d), pm::dot(d, d) / k), d);
    if (pm::length(square) < kTiny) return;
    const Point3 u = unit(square);
    const Point3 x = unit(pm::cross(u, d));
    AnglesFromAxes(x, u, d, m_rotation[0], m_rotation[1], m_rotation[2]);
    m_distance = distance;
    m_target = target;
    m_eye = eye;
    m_up = u;
    Update();
}

void CGLCamera::SetUp(const Point3& up) { LookAt(m_eye, m_target, up); }

void CGLCamera::SetEye(const Point3& eye)
{
    // The target takes the same shift as the eye, so the angles and the distance stay valid;
    // SetTarget does the reverse.
    m_target = pm::add(m_target, pm::sub(eye, m_eye));
    m_eye = eye;
    Update();
}

void CGLCamera::SetTarget(const Point3& target)
{
    m_eye = pm::add(m_eye, pm::sub(target, m_target));
    m_target = target;
    Update();
}

void CGLCamera::SetDistance(double distance)
{
    m_distance = distance;
    // UpdateEye comes before Update because Update takes the clip planes from the eye before it
    // works the eye out again.
    UpdateEye();
    Update();
}

void CGLCamera::SetAngles(double rx, double ry, double rz)
{
    m_rotation[0] = rx;
    m_rotation[1] = ry;
    m_rotation[2] = rz;
    UpdateEye();
    Update();
}

void CGLCamera::SetFieldOfView(double degrees)
{
    m_fieldOfView = degrees;
    UpdateHorizontalFov();
    Update();
}

void CGLCamera::SetParallel()
{
    m_perspective = 0;
    Update();
}

void CGLCamera::SetPerspective()
{
    m_perspective = 1;
    Update();
}

void CGLCamera::SetLightDirection(const Point3& direction)
{
    if (pm::length(direction) < 1e-6) return;
    // The direction is in the camera's axes, so the light turns with the view; (0,0,1) puts it at
    // the eye.
    m_lightDirection = unit(direction);
    Update();
}

void CGLCamera::SetNearClip(double value)
{
    m_near = value;
    Update();
}

void CGLCamera::SetFarClip(double value)
{
    m_far = value;
    Update();
}

void CGLCamera::SetDistanceOffset(double offset) { m_distanceOffset = offset; }

void CGLCamera::SetDataBoxes(const Box& data, const Box& displayable)
{
    Box dataBox = data, shownBox = displayable;
    // When just one box is set it serves as both. When neither is, a cube from -100 to 100 stands
    // in, which gives a data radius of 173.2 and a bounding radius of 346.4.
    if (BOXIsSet(&data)) {
        if (!BOXIsSet(&displayable)) shownBox = data;
    } else if (BOXIsSet(&displayable)) {
        dataBox = displayable;
    } else {
        dataBox = Box{{-100, -100, -100, 100, 100, 100}};
        shownBox = dataBox;
    }
    const Point3 dataMid = ptMid(dataBox.minCorner(), dataBox.maxCorner());
    const Point3 shownMid = ptMid(shownBox.minCorner(), shownBox.maxCorner());
    m_dataCenter = dataMid;
    m_dataRadius = ptDist(dataBox.minCorner(), dataBox.maxCorner()) / 2.0;
    // Uses the shown box's whole diagonal, not half of it, plus the distance between the two
    // centres. The clip planes are set from this radius, while CenterOnData uses the smaller data
    // radius.
    m_boundingRadius =
        std::max(m_dataRadius, ptDist(shownBox.minCorner(), shownBox.maxCorner())) + ptDist(dataMid, shownMid);
}

void CGLCamera::CenterOnData()
{
    m_target = m_dataCenter;
    // At this distance a sphere of the data radius just touches the top and bottom of a
    // perspective view: radius 100 at 45 degrees gives 100 / sin 22.5° = 261.3.
    m_distance = m_dataRadius / std::sin(m_fieldOfView / 2.0 * kRadiansPerDegree);
    UpdateEye();
    Update();
}

// ---- Navigation ----

void CGLCamera::ZoomIn(double factor)
{
    // Factors of 1 or less are ignored, so this can't zoom out or divide by zero. Only the part of
    // the distance beyond the offset is scaled: offset 10, distance 110 and factor 2 give 60, and
    // ZoomOut by 2 gives 110 again.
    if (factor <= 1.0) return;
    m_distance = m_distanceOffset + (m_distance - m_distanceOffset) / factor;
    UpdateEye();
    Update();
}

void CGLCamera::ZoomOut(double factor)
{
    if (factor <= 1.0) return;
    m_distance = m_distanceOffset + factor * (m_distance - m_distanceOffset);
    UpdateEye();
    Update();
}

void CGLCamera::ZoomInAt(int x, int y, double factor)
{
    if (factor <= 1.0) return;
    const Point3 move = MoveToCenter(x, y);
    m_distance = m_distanceOffset + (m_distance - m_distanceOffset) / factor;
    // MoveToCenter has already shifted the target by the whole move; taking back move / factor
    // keeps the point under the pixel where it was. With factor 2 the target ends half the move
    // away, and the remaining half spans the same number of pixels at the new scale.
    m_target = pm::sub(m_target, pm::scale(move, 1.0 / factor));
    UpdateEye();
    Update();
}

void CGLCamera::ZoomOutAt(int x, int y, double factor)
{
    if (factor <= 1.0) return;
    const Point3 move = MoveToCenter(x, y);
    m_distance = m_distanceOffset + factor * (m_distance - m_distanceOffset);
    // Takes back more than MoveToCenter added, so the target ends up on the far side: with factor
    // 2 it lies one move away from the pixel's point, beyond its old place.
    m_target = pm::sub(m_target, pm::scale(move, factor));
    UpdateEye();
    Update();
}

void CGLCamera::ZoomWindow(int x0, int y0, int x1, int y1)
{
    const int spanX = std::abs(x1 - x0), spanY = std::abs(y1 - y0);
    if (spanX == 0 || spanY == 0 || m_width <= 0 || m_height <= 0) return;
    const int cx = static_cast<int>(x0 + (x1 - x0) / 2.0);
    const int cy = static_cast<int>(y0 + (y1 - y0) / 2.0);
    const double w = m_width, h = m_height;
    // Every ratio is a real division: in integers a rectangle smaller than the window would give 0, and a
    // corner on the centre row would divide by zero.
    double distance = 0.0;
    if (m_perspective == 0) {
        // The side of the rectangle that fills the window first decides the zoom. For a 200 by 300
        // rectangle in an 800 by 600 window the height does: h2 is 150, w2 is 200, and the
        // distance is halved.
        if (w / h > static_cast<double>(spanX) / spanY) {
            const double h2 = spanY / 2.0;
            const int w2 = static_cast<int>(2.0 * h2 / h * w / 2.0);
            distance = 2.0 * w2 * m_distance / w;
        } else {
            const double w2 = spanX / 2.0;
            const int h2 = static_cast<int>(2.0 * w2 / w * h / 2.0);
            distance = 2.0 * h2 * m_distance / h;
        }
    } else {
        // Measured from the second corner to the window centre. In an 800 by 600 window the corner
        // (600, 400) gives r = 2, above 1.33, so the x offset counts: yEdge is 450 and the
        // distance is halved. A corner on the centre row makes r infinite and also takes the x
        // branch.
        const double r = std::fabs((2.0 * x1 - w) / (2.0 * y1 - h));
        const double yEdge = w / h > r ? std::fabs(y1 - h / 2.0) + h / 2.0
                                       : static_cast<int>(h / 2.0 + h / w * std::fabs(x1 - w / 2.0));
        distance = std::fabs((yEdge - h / 2.0) / (h / 2.0)) * m_distance;
    }
    // A rectangle too thin to measure would put the eye on the target.
    if (!(distance > 0.0)) return;
    // Done while m_distance still has its old value, because the pixel offset is turned into world
    // units at the current scale.
    MoveToCenter(cx, cy);
    Update();
    m_distance = distance;
    UpdateEye();
    Update();
}

void CGLCamera::CenterAt(int x, int y)
{
    MoveToCenter(x, y);
    Update();
}

void CGLCamera::Pan(int x0, int y0, int x1, int y1)
{
    Point3 r;
    if (m_perspective == 0) {
        // In parallel projection a pixel step is the same length at every depth, so two points on
        // the near plane give the shift. In perspective the near plane would give too small a
        // shift, so the step is measured at the target's distance instead.
        r = pm::sub(UnProject(x0, y0), UnProject(x1, y1));
    } else {
        if (x0 == x1 && y0 == y1) return;
        r = pixelOffsetInWorld(x0 - x1, y0 - y1);
        if (VECIsZero(&r)) return;
    }
    SetTarget(pm::add(m_target, r));
}

// Adds turns about the camera's own axes. The first block multiplies the increments onto the
// present orientation and reads new angles from the product; the second builds the inverse
// rotation from those angles, which UpdateEye and UpdateUp need in m_modelview.
void CGLCamera::Rotate(const Point3& increments)
{
    CGLContextGuard context(m_hDC, m_hRC);
    {
        CGLMatrixGuard matrix(GL_MODELVIEW);
        glRotatef(static_cast<GLfloat>(m_rotation[0]), 1, 0, 0);
        glRotatef(static_cast<GLfloat>(m_rotation[1]), 0, 1, 0);
        glRotatef(static_cast<GLfloat>(m_rotation[2]), 0, 0, 1);
        glRotatef(static_cast<GLfloat>(increments.x), 1, 0, 0);
        glRotatef(static_cast<GLfloat>(increments.y), 0, 1, 0);
        glRotatef(static_cast<GLfloat>(increments.z), 0, 0, 1);
        glGetDoublev(GL_MODELVIEW_MATRIX, m_modelview);
        GetAnglesFromModelview(m_rotation[0], m_rotation[1], m_rotation[2]);
    }
    {
        CGLMatrixGuard matrix(GL_MODELVIEW);
        glRotatef(static_cast<GLfloat>(-m_rotation[2]), 0, 0, 1);
        glRotatef(static_cast<GLfloat>(-m_rotation[1]), 0, 1, 0);
        glRotatef(static_cast<GLfloat>(-m_rotation[0]), 1, 0, 0);
        glGetDoublev(GL_MODELVIEW_MATRIX, m_modelview);
        UpdateEye();
        UpdateUp();
    }
    Update();
}

// Turns eye, target and up together about the vertical line through the data centre, so the data
// keeps its place relative to that axis. LookAt then finds the angles again.
void CGLCamera::RotateAboutZ(double degrees)
{
    double m[16];
    RotationZ(m, degrees);
    const Point3 eye = pm::add(m_dataCenter, RotateVector(m, pm::sub(m_eye, m_dataCenter)));
    const Point3 target = pm::add(m_dataCenter, RotateVector(m, pm::sub(m_target, m_dataCenter)));
    const Point3 up = RotateVector(m, m_up);
    LookAt(eye, target, up);
}

// ---- Units and scale ----

void CGLCamera::SetUnits(int unitCode, double unitsPerMetre)
{
    // A listed code overrides the value passed in; other codes use it as given. Zero becomes 1
    // because GetScale divides by the result.
    double value = unitsPerMetre;
    switch (unitCode) {
    case 1: value = 1.0 / 0.3048; break;    // feet
    case 2: value = 1.0 / 1609.344; break;  // miles
    case 3: value = 0.001; break;           // kilometres
    case 7: value = 1.0 / 0.0254; break;    // inches
    case 8: value = 1000.0; break;          // millimetres
    case 10: value = 1.0; break;            // metres
    default: break;
    }
    m_unitsPerMetre = value == 0.0 ? 1.0 : value;
    m_unitCode = unitCode;
}

void CGLCamera::SetScreenDensity(double density) { m_screenDensity = density; }

void CGLCamera::SetScreenUnitLength(double millimetres) { m_screenUnitLength = millimetres; }

// Window pixels over pixels per screen unit, times the unit's length in millimetres: 960 pixels at
// 96 per unit of 25.4 mm are 0.254 m.
double CGLCamera::windowHeightMetres() const { return m_height / m_screenDensity * m_screenUnitLength / 1000.0; }

void CGLCamera::SetScale(double scale)
{
    // Solves GetScale for the distance. With 1000 units per metre, a window 0.254 m high and scale
    // 100, the view must be 25400 units high, which at 45 degrees and no offset takes a distance
    // of about 30660.
    m_distance = m_unitsPerMetre * windowHeightMetres() * scale / (2.0 * tanHalf(m_fieldOfView)) + m_distanceOffset;
    UpdateEye();
    Update();
}

double CGLCamera::GetScale() const
{
    double left, top, right, bottom;
    GetFrustumExtents(left, top, right, bottom);
    return (top - bottom) / (windowHeightMetres() * m_unitsPerMetre);
}

// ---- Queries ----

void CGLCamera::GetViewportCenter(int& x, int& y) const
{
    x = m_centerX;
    y = m_centerY;
}

void CGLCamera::GetAngles(double& rx, double& ry, double& rz) const
{
    rx = m_rotation[0];
    ry = m_rotation[1];
    rz = m_rotation[2];
}

void CGLCamera::GetClipPlanes(double& nearPlane, double& farPlane) const
{
    nearPlane = m_near;
    farPlane = m_far;
}

void CGLCamera::GetUnits(int& unitCode, double& unitsPerMetre) const
{
    unitCode = m_unitCode;
    unitsPerMetre = m_unitsPerMetre;
}

void CGLCamera::GetFrustumExtents(double& left, double& top, double& right, double& bottom) const
{
    // Half the visible height at the target: 414.2 for 45 degrees and 1000 units beyond the
    // offset. In an 800 by 600 window the half width is then 552.3.
    const double e = tanHalf(m_fieldOfView) * (m_distance - m_distanceOffset);
    const double halfWidth = SGLRound(e * m_width / static_cast<double>(m_height));
    const double halfHeight = SGLRound(e);
    left = -halfWidth;
    top = halfHeight;
    right = halfWidth;
    bottom = -halfHeight;
}

void CGLCamera::GetPixelSize(double& width, double& height) const
{
    double left, top, right, bottom;
    GetFrustumExtents(left, top, right, bottom);
    width = (right - left) / m_width;
    height = (top - bottom) / m_height;
}

int CGLCamera::ViewDirection(Point3& direction) const
{
    Point3 v = pm::sub(m_target, m_eye);
    VECToFloat(&v);
    const int status = VECNormalize(&v);
    // On failure, such as eye and target at the same point, the caller's vector is left untouched
    // and only the status tells.
    if (status == KRT_OK) direction = v;
    return status;
}

int CGLCamera::ReverseViewDirection(Point3& direction) const
{
    Point3 v = pm::sub(m_eye, m_target);
    const int status = VECNormalize(&v);
    if (status == KRT_OK) direction = v;
    return status;
}

int CGLCamera::PickDirection(int x, int y, Point3& direction) const
{
    // Parallel lines of sight all run the same way, so the pixel matters only in perspective,
    // where the ray goes from the eye through the pixel's point on the near plane.
    if (m_perspective == 0) return ViewDirection(direction);
    Point3 v = pm::sub(UnProject(x, y), m_eye);
    VECToFloat(&v);
    const int status = VECNormalize(&v);
    if (status == KRT_OK) direction = v;
    return status;
}

Point3 CGLCamera::UnProject(int x, int y) const
{
    Point3 p{0, 0, 0};
    // Depth 0 is the near plane. Pixels count from the bottom left, as OpenGL has them, and the
    // matrices are those saved by the last Update, so no context need be current.
    gluUnProject(x, y, 0.0, m_modelview, m_projection, m_viewport, &p.x, &p.y, &p.z);
    return p;
}

void CGLCamera::Project(const Point3& point, int& x, int& y) const
{
    double wx = 0, wy = 0, wz = 0;
    gluProject(point.x, point.y, point.z, m_modelview, m_projection, m_viewport, &wx, &wy, &wz);
    x = truncatePixel(wx);
    y = truncatePixel(wy);
}

// ---- OpenGL ----

void CGLCamera::loadProjection(double orthographicAspect, double perspectiveAspect) const
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (m_perspective == 0) {
        // The height follows the distance, since moving the eye alone would not change the size of
        // anything in parallel projection.
        const double e = tanHalf(m_fieldOfView) * (m_distance - m_distanceOffset);
        glOrtho(-e * orthographicAspect, e * orthographicAspect, -e, e, m_near, m_far);
    } else {
        gluPerspective(m_fieldOfView, perspectiveAspect, m_near, m_far);
    }
}

void CGLCamera::placeLight() const
{
    const GLfloat position[4] = {static_cast<GLfloat>(m_lightPosition.x), static_cast<GLfloat>(m_lightPosition.y),
                                 static_cast<GLfloat>(m_lightPosition.z), 1.0f};
    // OpenGL transforms the position by the modelview current at this call, so the view's
    // modelview must be loaded before it; the position itself is in world coordinates.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
}

void CGLCamera::Update()
{
    CGLContextGuard context(m_hDC, m_hRC);
    GLint savedMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &savedMode);
    glViewport(0, 0, m_width, m_height);
    ComputeClipPlanes(m_near, m_far);
    const double aspect = m_width / static_cast<double>(m_height);
    loadProjection(aspect, aspect);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The angles are undone in reverse order with opposite signs, which makes this the inverse of
    // the camera's placement: the target goes to the origin, the axes are aligned, then the scene
    // moves back by the distance.
    glTranslatef(0.0f, 0.0f, static_cast<GLfloat>(-m_distance));
    glRotatef(static_cast<GLfloat>(-m_rotation[2]), 0, 0, 1);
    glRotatef(static_cast<GLfloat>(-m_rotation[1]), 0, 1, 0);
    glRotatef(static_cast<GLfloat>(-m_rotation[0]), 1, 0, 0);
    glTranslatef(static_cast<GLfloat>(-m_target.x), static_cast<GLfloat>(-m_target.y),
                 static_cast<GLfloat>(-m_target.z));

    glGetDoublev(GL_MODELVIEW_MATRIX, m_modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, m_projection);
    glGetIntegerv(GL_VIEWPORT, m_viewport);

    // These steps need the modelview just read back, and placeLight must follow
    // UpdateLightPosition while the modelview stack is still selected.
    UpdateEye();
    UpdateLightPosition();
    placeLight();
    glMatrixMode(static_cast<GLenum>(savedMode));
}

// Draws the same view into another size, in the context the caller has made current. The saved
// viewport and matrices stay, so Project and UnProject still answer in the window's own pixels.
// The new size's aspect applies to parallel projection; perspective keeps the window's.
void CGLCamera::ApplyProjection(int width, int height)
{
    GLint savedMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &savedMode);
    glViewport(0, 0, width, height);
    loadProjection(width / static_cast<double>(height), m_width / static_cast<double>(m_height));
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(m_modelview);
    placeLight();
    glMatrixMode(static_cast<GLenum>(savedMode));
}

void CGLCamera::SetDepthOffset(double offset)
{
    if (offset == m_depthOffset) return;
    CGLContextGuard context(m_hDC, m_hRC);
    glMatrixMode(GL_PROJECTION);
    Point3 direction{0, 0, 0};
    ViewDirection(direction);
    double a = offset;
    if (m_perspective == 0) {
        a *= m_depthOffsetScale;
        // The shift goes on top of the one already in the projection, so only the difference is
        // added: with a scale of 1, going from 2 to 5 moves by 3.
        const Point3 shift = pm::scale(direction, a - m_depthOffset);
        glTranslated(shift.x, shift.y, shift.z);
        m_depthOffset = a;
    } else {
        a = 0.05 * m_depthOffsetScale * a;
        glLoadMatrixd(m_projection);
        glTranslated(direction.x, direction.y, direction.z);
        glScaled(1.0 - a, 1.0 - a, 1.0 - a);
        glTranslated(-direction.x, -direction.y, -direction.z);
    }
    glMatrixMode(GL_MODELVIEW);
    glDepthFunc(a > 0.0 ? GL_LEQUAL : GL_LESS);
}

// ---- Steps ----

void CGLCamera::ComputeClipPlanes(double& nearPlane, double& farPlane) const
{
    const double d = ptDist(m_eye, m_dataCenter);
    const double s = kSqrt2 * m_boundingRadius;
    const double a = std::max(m_fieldOfView, m_horizontalFov);
    farPlane = d + s;
    if (m_perspective == 0) {
        // A parallel view may have its near plane behind the eye, so what lies behind the eye
        // within the bounding radius is still drawn.
        nearPlane = -d - s;
        return;
    }
    // Perspective needs a near plane above zero. With the eye inside the padded sphere, d - s is
    // negative and the floor applies: a bounding radius of 100 gives s = 141.4 and, with the
    // divisor 200, a near plane at 0.707. The cosine allows for points at the side of the view,
    // whose depth is less than their distance.
    nearPlane = std::max(SGLRound(std::cos(a / 2.0 * kRadiansPerDegree)) * (d - s), s / m_nearDivisor);
    farPlane = std::max(farPlane, s / m_farDivisor);
}

void CGLCamera::UpdateEye() { m_eye = pm::addScaled(m_target, InverseRotateVector(m_modelview, {0, 0, 1}), m_distance); }

void CGLCamera::UpdateUp() { m_up = InverseRotateVector(m_modelview, {0, 1, 0}); }

void CGLCamera::UpdateLightPosition()
{
    m_lightPosition = pm::addScaled(m_target, InverseRotateVector(m_modelview, m_lightDirection), m_distance);
}

void CGLCamera::UpdateHorizontalFov()
{
    // The last factor is twice the degrees in a radian, turning the half angle into the full one:
    // 45 degrees in an 800 by 600 window gives about 57.8.
    m_horizontalFov = std::atan(tanHalf(m_fieldOfView) * m_width / static_cast<double>(m_height)) * 114.59155902616;
}

Point3 CGLCamera::pixelOffsetInWorld(int dx, int dy) const
{
    double pixelWidth, pixelHeight;
    GetPixelSize(pixelWidth, pixelHeight);
    return InverseRotateVector(m_modelview, {dx * pixelWidth, dy * pixelHeight, 0.0});
}

// Shifts eye and target together, so angles and distance hold. The matrices stay as they were
// until the caller runs Update; the move is returned so the zooms can take part of it back.
Point3 CGLCamera::MoveToCenter(int x, int y)
{
    const Point3 move = m_perspective == 0 ? pm::sub(UnProject(x, y), UnProject(m_centerX, m_centerY))
                                           : pixelOffsetInWorld(x - m_centerX, y - m_centerY);
    m_eye = pm::add(m_eye, move);
    m_target = pm::add(m_target, move);
    return move;
}

bool CGLCamera::StandardViewVectors(int view, Point3& eye, Point3& target, Point3& up)
{
    struct View {
        Point3 eye, up;
    };
    // Views 1 and 2 look along z, so their up is y; z would lie along the line of sight and LookAt
    // would refuse it.
    static constexpr View kViews[7] = {
        {{0, 0, 10}, {0, 1, 0}},   {{0, 0, -10}, {0, 1, 0}}, {{-10, 0, 0}, {0, 0, 1}}, {{10, 0, 0}, {0, 0, 1}},
        {{0, -10, 0}, {0, 0, 1}}, {{0, 10, 0}, {0, 0, 1}},  {{10, -10, 10}, {0, 0, 1}},
    };
    if (view < 1 || view > 7) return false;
    eye = kViews[view - 1].eye;
    target = {0, 0, 0};
    up = kViews[view - 1].up;
    return true;
}

void CGLCamera::AnglesFromAxes(const Point3& x, const Point3& y, const Point3& z, double& rx, double& ry,
                               double& rz)
{
    // Here the turns about x and z act about the same line, so rx is fixed at 0 and rz takes the
    // whole turn. The view from +x with z up gives 0, 90, 90.
    if (std::fabs(z.y) < kTiny && std::fabs(z.z) < kTiny) {
        // Looking along the world x axis: the turn about z is read from the y axis.
        rx = 0.0;
        ry = 90.0;
        rz = SignedAcos(y.y, y.z);
        if (z.x < 0.0) {
            ry = -ry;
            rz = -rz;
        }
        return;
    }
    Point3 v{0.0, z.y, z.z};
    const double l = pm::length(v);
    if (l > kTiny) v = pm::scale(v, 1.0 / l);
    // The z axis is (sin ry, -sin rx cos ry, cos rx cos ry), so its y and z parts give rx, and
    // their length gives the size of ry. rx runs from -270 to 90: a z axis of (0,-1,0) gives -270,
    // the same turn as 90.
    rx = SignedAcos(v.y, v.z) - 90.0;
    ry = std::acos(std::min(l, 1.0)) * kDegreesPerRadian;
    if (!(z.x > 0.0)) ry = -ry;
    double m[16];
    RotationX(m, -rx);
    // With rx undone, the x axis has sin rz as its y part, and its x part has the sign of cos rz.
    // That sign picks the half turn: y = 0.5 gives 30 degrees, or 150 when x is negative.
    Point3 t = RotateVector(m, x);
    t.y = std::clamp(t.y, -1.0, 1.0);
    const double s = std::asin(t.y) * kDegreesPerRadian;
    rz = t.x >= 0.0 ? s : 180.0 - s;
}

void CGLCamera::GetAnglesFromModelview(double& rx, double& ry, double& rz) const
{
    // Expects the camera's axes as the matrix columns, which is what Rotate's first block builds.
    // The modelview that Update leaves is the inverse of that.
    AnglesFromAxes(RotateVector(m_modelview, {1, 0, 0}), RotateVector(m_modelview, {0, 1, 0}),
                   RotateVector(m_modelview, {0, 0, 1}), rx, ry, rz);
}

double CGLCamera::SignedAcos(double x, double sign)
{
    // Held to the domain: a unit vector's component may stray past 1 by a rounding step.
    const double degrees = std::acos(std::clamp(x, -1.0, 1.0)) * kDegreesPerRadian;
    // A sign of exactly 0 counts as negative, so x = -1 with sign 0 gives -180.
    return sign > 0.0 ? degrees : -degrees;
}

// ---- 4 × 4 column-major matrices ----

Point3 CGLCamera::TransformPoint(const double* m, const Point3& p)
{
    const Point3 r = RotateVector(m, p);
    return {r.x + m[12], r.y + m[13], r.z + m[14]};
}

Point3 CGLCamera::RotateVector(const double* m, const Point3& v)
{
    return {at(m, 0, 0) * v.x + at(m, 0, 1) * v.y + at(m, 0, 2) * v.z,
            at(m, 1, 0) * v.x + at(m, 1, 1) * v.y + at(m, 1, 2) * v.z,
            at(m, 2, 0) * v.x + at(m, 2, 1) * v.y + at(m, 2, 2) * v.z};
}

Point3 CGLCamera::InverseRotateVector(const double* m, const Point3& v)
{
    // Multiplies by the transpose, which is the inverse only while the 3 by 3 part is a pure
    // rotation; a scaled matrix would give wrong lengths.
    return {at(m, 0, 0) * v.x + at(m, 1, 0) * v.y + at(m, 2, 0) * v.z,
            at(m, 0, 1) * v.x + at(m, 1, 1) * v.y + at(m, 2, 1) * v.z,
            at(m, 0, 2) * v.x + at(m, 1, 2) * v.y + at(m, 2, 2) * v.z};
}

void CGLCamera::SetIdentity(double* m)
{
    for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0 : 0.0;
}

void CGLCamera::RotationX(double* m, double degrees) { rotation(m, degrees, 1, 2); }

// The axis pair runs z to x, not x to z, so that a positive angle turns the same way round as
// glRotate does.
void CGLCamera::RotationY(double* m, double degrees) { rotation(m, degrees, 2, 0); }

void CGLCamera::RotationZ(double* m, double degrees) { rotation(m, degrees, 0, 1); }
