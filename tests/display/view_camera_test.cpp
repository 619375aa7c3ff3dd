// The parallel view camera: its set-ups, conversions, zooms and turns on
// worked cases, and its 404-byte record in both stream modes.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "byte_layout.h"
#include "display/ViewCamera.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/foundation/stream_fixture.h"

using namespace kestrova_test;

namespace {

// Absolute tolerance for values that pass through arithmetic. Values that are copied or must come
// out bit for bit are compared with EXPECT_EQ or memcmp instead.
constexpr double kEps = 1e-9;

// Takes a CVec3D, and a CPoint3D doesn't convert to one implicitly, so callers wrap directions
// such as up explicitly.
void ExpectVec(const CVec3D& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, kEps);
    EXPECT_NEAR(p.y, y, kEps);
    EXPECT_NEAR(p.z, z, kEps);
}

// The bounds come as low corner, then high corner (umin, vmin, umax, vmax), while the camera's
// record stores umin, umax, vmin, vmax.
void ExpectWindow(const CViewCamera& cam, double umin, double vmin, double umax, double vmax)
{
    double u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    cam.GetWindow(&u0, &v0, &u1, &v1);
    EXPECT_NEAR(u0, umin, kEps);
    EXPECT_NEAR(v0, vmin, kEps);
    EXPECT_NEAR(u1, umax, kEps);
    EXPECT_NEAR(v1, vmax, kEps);
}

// r, s and n unit and perpendicular, n from target to eye, up = s, the inverse the transpose.
void ExpectFrame(const CViewCamera& cam)
{
    const double* m = cam.viewMatrix;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Dot product of rows i and j of the row-major matrix: 1 on the diagonal, 0 elsewhere.
            const double d = m[3 * i] * m[3 * j] + m[3 * i + 1] * m[3 * j + 1] + m[3 * i + 2] * m[3 * j + 2];
            EXPECT_NEAR(d, i == j ? 1.0 : 0.0, kEps) << "rows " << i << ", " << j;
            // Exact on purpose: the inverse must be the transposed numbers themselves, not the
            // rounded result of a separate inversion.
            EXPECT_EQ(cam.inverseMatrix[3 * i + j], m[3 * j + i]);
        }
    }
    // Needs an eye apart from the target, since the length divides below. The sign of r is left
    // free by these checks, so the standard views compare it on their own.
    const CPoint3D toEye = cam.eye - cam.target;
    const double length = toEye.Length();
    EXPECT_NEAR(m[6], toEye.x / length, kEps);
    EXPECT_NEAR(m[7], toEye.y / length, kEps);
    EXPECT_NEAR(m[8], toEye.z / length, kEps);
    EXPECT_NEAR(cam.up.x, m[3], kEps);
    EXPECT_NEAR(cam.up.y, m[4], kEps);
    EXPECT_NEAR(cam.up.z, m[5], kEps);
}

// One standard view with its target at the origin. The right vector is up × n: for kind 4, (0, 0,
// 1) × (1, 0, 0) = (0, 1, 0).
struct StandardCase {
    int kind;
    CVec3D eye;
    CPoint3D up;
    double right[3];
};

TEST(ViewCamera, StandardViewsBuildTheirFrames)
{
    const double s2 = std::sqrt(0.5);
    // Kinds 5 and 6 expect the same frame. Kind 7 looks from (10, -10, 10), so n is (1, -1, 1) /
    // √3 and up is (-1, 1, 2) / √6, which are perpendicular: -1 - 1 + 2 = 0.
    const StandardCase cases[] = {
        {1, CVec3D(0, 0, 10), CPoint3D(0, 1, 0), {1, 0, 0}},
        {2, CVec3D(0, 0, -10), CPoint3D(0, 1, 0), {-1, 0, 0}},
        {3, CVec3D(-10, 0, 0), CPoint3D(0, 0, 1), {0, -1, 0}},
        {4, CVec3D(10, 0, 0), CPoint3D(0, 0, 1), {0, 1, 0}},
        {5, CVec3D(0, -10, 0), CPoint3D(0, 0, 1), {1, 0, 0}},
        {6, CVec3D(0, -10, 0), CPoint3D(0, 0, 1), {1, 0, 0}},
        {7, CVec3D(10, -10, 10), CPoint3D(-std::sqrt(1.0 / 6), std::sqrt(1.0 / 6), std::sqrt(2.0 / 3)), {s2, s2, 0}},
    };
    for (const StandardCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        CViewCamera cam;
        cam.Init(c.kind, 800, 600);
        EXPECT_EQ(cam.IsValid(), 1);
        ExpectVec(cam.GetEye(), c.eye.x, c.eye.y, c.eye.z);
        ExpectVec(cam.GetTarget(), 0, 0, 0);
        ExpectVec(CVec3D(cam.up), c.up.x, c.up.y, c.up.z);
        double right[3];
        cam.GetViewRight(right);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(right[i], c.right[i], kEps);
        }
        ExpectFrame(cam);
        double zoom = 0;
        EXPECT_EQ(*cam.GetZoomFactor(&zoom), 1.0);
        // The extents start inverted, low bound above high bound, so that the first point added
        // replaces both.
        EXPECT_EQ(cam.extUmin, 1e10);
        EXPECT_EQ(cam.extVmax, -1e10);
        EXPECT_EQ(cam.sphereRadius, 100.0);
        EXPECT_EQ(cam.paramCount, 256);
    }
}

// The shorter side of the viewport spans -5 to 5 and the longer one is stretched by the aspect: 5
// × 800 / 600 = 20/3.
TEST(ViewCamera, WindowFollowsTheAspect)
{
    CViewCamera wide;
    wide.Init(1, 800, 600);
    ExpectWindow(wide, -20.0 / 3, -5, 20.0 / 3, 5);
    CViewCamera tall;
    tall.Init(4, 600, 800);
    ExpectWindow(tall, -5, -20.0 / 3, 5, 20.0 / 3);
    double pick = 0;
    tall.GetPickSize(&pick);
    // At this scale of 10 / 600 units per pixel, 0.075 is 4.5 pixels.
    EXPECT_NEAR(pick, 0.075, kEps);
}

TEST(ViewCamera, WorldWindowAndPixelConversions)
{
    CViewCamera cam;
    cam.Init(1, 800, 600);
    double u = 0, v = 0;
    // Window coordinates are measured from the eye along r and s. In the top view these are world
    // x and y, and the depth is dropped, so the way back can't recover z = 0.
    cam.WorldToWindow(CVec3D(1, 2, 0), &u, &v);
    EXPECT_NEAR(u, 1, kEps);
    EXPECT_NEAR(v, 2, kEps);
    CVec3D back;
    cam.WindowToWorld(1, 2, &back);
    ExpectVec(back, 1, 2, 10); // in the view plane through the eye

    // Pixel (0, 0) is the window's low corner; rows grow with v.
    cam.PixelToWindow(0, 0, &u, &v);
    EXPECT_NEAR(u, -20.0 / 3, kEps);
    EXPECT_NEAR(v, -5, kEps);
    cam.PixelToWindow(400, 600, &u, &v);
    EXPECT_NEAR(u, 0, kEps);
    EXPECT_NEAR(v, 5, kEps);

    int px = 0, py = 0;
    // The row is returned as well as stored. EXPECT_EQ binds its operands by reference, so py is
    // read after the call has written it.
    EXPECT_EQ(cam.WorldToPixel(CVec3D(1, 2, -3), &px, &py), py);
    EXPECT_EQ(px, 460); // (1 + 20/3) × 800 / (40/3) = 460
    EXPECT_EQ(py, 420); // (2 + 5) × 600 / 10 = 420
    // Truncation toward zero on both sides of the window's low corner.
    cam.WindowToPixel(-20.0 / 3 - 0.01, -5 + 0.01, &px, &py);
    // At 60 pixels per unit the column is -0.6 and the row 0.6. Rounding down would give column
    // -1.
    EXPECT_EQ(px, 0);
    EXPECT_EQ(py, 0);
    // Far outside the window the pixel is held at the int range.
    cam.WindowToPixel(1e300, -1e300, &px, &py);
    // Converting a double outside the int range is undefined in C++, so the value has to be
    // limited before the cast.
    EXPECT_EQ(px, INT_MAX);
    EXPECT_EQ(py, INT_MIN);

    cam.PixelToWorld(400, 300, &back);
    ExpectVec(back, 0, 0, 10);
}

TEST(ViewCamera, ZoomsAndPans)
{
    CViewCamera cam;
    cam.Init(1, 800, 600);
    cam.Zoom(2);
    ExpectWindow(cam, -10.0 / 3, -2.5, 10.0 / 3, 2.5);
    double zoom = 0;
    EXPECT_EQ(*cam.GetZoomFactor(&zoom), 2.0);
    // A factor that is not a positive finite number is refused.
    for (double bad : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
        cam.Zoom(bad);
    }
    ExpectWindow(cam, -10.0 / 3, -2.5, 10.0 / 3, 2.5);

    // Eye and target both move by the first point minus the second, (1, -2, 0), which brings the
    // first point to where the second was on screen.
    cam.Pan(CVec3D(1, 1, 0), CVec3D(0, 3, 0));
    ExpectVec(cam.GetEye(), 1, -2, 10);
    ExpectVec(cam.GetTarget(), 1, -2, 0);
    // The target keeps its offset of 10 below the eye, so the view direction doesn't change.
    cam.MoveEyeTo(CVec3D(0, 0, 5));
    ExpectVec(cam.GetTarget(), 0, 0, -5);

    // A rectangle narrower than 1e-6 changes nothing.
    const CViewCamera before = cam;
    // The height of 1 is acceptable, so the width of 5e-7 alone causes the refusal.
    cam.ZoomWindow(0, 0, 0.0000005, 1);
    ExpectWindow(cam, before.umin, before.vmin, before.umax, before.vmax);
    ExpectVec(cam.GetEye(), 0, 0, 5);

    // The rectangle u 1..3, v 1..2 on a 4:3 window: its width decides; its centre lands on the eye.
    CViewCamera win;
    win.Init(1, 800, 600);
    // A width of 2 at 4:3 needs a height of 1.5, which covers the requested 1. Fitting the height
    // instead would give a width of 4/3 and cut the rectangle.
    win.ZoomWindow(1, 1, 3, 2);
    ExpectVec(win.GetEye(), 2, 1.5, 10);
    ExpectWindow(win, -1, -0.75, 1, 0.75);
    // The zoom factor is the initial width over the new one: (40/3) / 2.
    EXPECT_NEAR(*win.GetZoomFactor(&zoom), 20.0 / 3, kEps);

    // Zooming about a point keeps that point's window position.
    CViewCamera about;
    about.Init(1, 800, 600);
    double u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    about.WorldToWindow(CVec3D(3, 1, 0), &u0, &v0);
    // The eye moves to (2.25, 0.75), so the point's window u falls from 3 to 0.75. The window
    // shrinks by the same factor of 4, which leaves the pixel at (580, 360).
    about.ZoomAbout(CVec3D(3, 1, 0), 4);
    about.WorldToWindow(CVec3D(3, 1, 0), &u1, &v1);
    EXPECT_NEAR(u1, u0 / 4, kEps);
    EXPECT_NEAR(v1, v0 / 4, kEps);
    int pa = 0, pb = 0, qa = 0, qb = 0;
    CViewCamera plain;
    plain.Init(1, 800, 600);
    plain.WorldToPixel(CVec3D(3, 1, 0), &pa, &pb);
    about.WorldToPixel(CVec3D(3, 1, 0), &qa, &qb);
    EXPECT_EQ(pa, qa);
    EXPECT_EQ(pb, qb);
}

TEST(ViewCamera, ZoomExtentsAndSphere)
{
    // Nothing gathered on 400 × 300: the rectangle u -10..10, v -7..7 (integer quotients).
    CViewCamera none;
    none.Init(1, 400, 300);
    // With the extents still inverted, the call falls back to a rectangle derived from the
    // viewport size and leaves the camera valid.
    none.ZoomExtents();
    // Width 20 decides over height 14 at 4:3; the window keeps the aspect.
    ExpectWindow(none, -10, -7.5, 10, 7.5);
    EXPECT_EQ(none.IsValid(), 1);

    CViewCamera cam;
    cam.Init(1, 800, 600);
    cam.AddPoint(0, 0, 0);
    // Points are gathered by their window coordinates, so in this top view z = 7 has no effect on
    // the extents.
    cam.AddPoint(10, 3, 7);
    EXPECT_EQ(cam.extUmin, 0);
    EXPECT_EQ(cam.extUmax, 10);
    EXPECT_EQ(cam.extVmax, 3);
    // With the margin the rectangle is 10.2 by 3.2. Width 10.2 needs a height of 7.65 at 4:3, more
    // than 3.2, so half the width, 5.1, sets the window.
    cam.ZoomExtents(); // margin 0.1: u -0.1..10.1 decides
    ExpectVec(cam.GetEye(), 5, 1.5, 10);
    ExpectWindow(cam, -5.1, -5.1 * 0.75, 5.1, 5.1 * 0.75);

    CViewCamera sphere;
    sphere.Init(1, 600, 600);
    sphere.sphereCentre.Set(1, 2, 3);
    sphere.sphereRadius = 2;
    // The eye moves only within the view plane, to the sphere's x and y, and keeps z = 10. The
    // window's half size becomes the radius.
    sphere.ZoomSphere();
    ExpectVec(sphere.GetEye(), 1, 2, 10);
    ExpectWindow(sphere, -2, -2, 2, 2);
    sphere.ResetExtents();
    EXPECT_EQ(sphere.extUmin, 1e10);
    ExpectVec(sphere.sphereCentre, 0, 0, 0);
    EXPECT_EQ(sphere.sphereRadius, 100.0);
}

TEST(ViewCamera, ResizeKeepsCentreAndScale)
{
    CViewCamera cam;
    cam.Init(1, 800, 600);
    cam.ZoomWindow(1, 1, 3, 2.5);
    // World units per pixel, 2 / 800 = 0.0025. Halving the viewport's width must therefore halve
    // the window's width to 1 and leave its height at 1.5.
    const double scale = (cam.umax - cam.umin) / 800;
    cam.Resize(400, 600);
    EXPECT_NEAR((cam.umax - cam.umin) / 400, scale, kEps);
    EXPECT_NEAR((cam.vmax - cam.vmin) / 600, scale, kEps);
    EXPECT_NEAR(cam.umin + cam.umax, 0, kEps);
    cam.Resize(0, 10); // refused
    EXPECT_EQ(cam.width, 400);
}

TEST(ViewCamera, DegenerateSetUpIsRefused)
{
    CViewCamera cam;
    cam.Init(1, 800, 600);
    const CViewCamera before = cam;
    // Eye and target coincide, so there is no viewing direction.
    cam.SetCamera(CVec3D(1, 1, 1), CVec3D(1, 1, 1), CPoint3D(0, 0, 1));
    // Up is parallel to the viewing direction, so no right vector can be formed from the two.
    cam.SetCamera(CVec3D(0, 0, 5), CVec3D(0, 0, 0), CPoint3D(0, 0, 2));
    cam.Init(1, 0, 600);
    EXPECT_EQ(std::memcmp(cam.viewMatrix, before.viewMatrix, sizeof cam.viewMatrix), 0);
    ExpectVec(cam.GetEye(), 0, 0, 10);
    EXPECT_EQ(cam.width, 800);

    // A well-formed camera: window by aspect again, the sphere kept.
    cam.sphereRadius = 7;
    // Zoom and radius are moved off their defaults first, to show that SetCamera resets the one
    // and keeps the other.
    cam.Zoom(3);
    // The up vector has length 3. ExpectFrame then requires the stored up to be the unit vector s.
    cam.SetCamera(CVec3D(0, -5, 0), CVec3D(0, 0, 0), CPoint3D(0, 0, 3));
    ExpectFrame(cam);
    ExpectWindow(cam, -20.0 / 3, -5, 20.0 / 3, 5);
    EXPECT_EQ(cam.zoomFactor, 1.0);
    EXPECT_EQ(cam.sphereRadius, 7);
}

TEST(ViewCamera, TurnsKeepTheFrame)
{
    const double centre[3] = {0, 0, 0};
    CViewCamera cam;
    cam.Init(1, 800, 600);
    // Turning the eye about the right axis by 90° looks along +y from (0, 0, 10).
    cam.TurnAboutRight(90);
    ExpectFrame(cam);
    ExpectVec(cam.GetTarget(), 0, 10, 10);
    ExpectVec(CVec3D(cam.up), 0, 0, 1);

    CViewCamera normal;
    normal.Init(1, 800, 600);
    // Eye and target both lie on the axis, so only up turns, from +y to -x.
    normal.TurnAboutNormal(90);
    ExpectVec(normal.GetTarget(), 0, 0, 0);
    ExpectVec(CVec3D(normal.up), -1, 0, 0);

    // Orbiting the top view about the origin's right axis by 90° gives the front view.
    CViewCamera orbit;
    orbit.Init(1, 800, 600);
    // Here the eye travels around the centre, unlike TurnAboutRight, which leaves it in place.
    orbit.OrbitAboutRight(centre, 90);
    ExpectVec(orbit.GetEye(), 0, -10, 0);
    ExpectVec(CVec3D(orbit.up), 0, 0, 1);
    ExpectFrame(orbit);
    // Starts from the front view reached above, where up is world z, so the eye goes from (0, -10,
    // 0) to (10, 0, 0).
    orbit.OrbitAboutUp(centre, 90);
    ExpectVec(orbit.GetEye(), 10, 0, 0);
    ExpectVec(CVec3D(orbit.up), 0, 0, 1);

    // The world z turn by 90° takes the front view to the right view.
    CViewCamera world;
    world.Init(5, 800, 600);
    world.RotateAboutWorldZ(centre, 90);
    ExpectVec(world.GetEye(), 10, 0, 0);
    CViewCamera right;
    right.Init(4, 800, 600);
    // Comparing all nine entries with kind 4 shows that the whole frame turned along with the eye.
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(world.viewMatrix[i], right.viewMatrix[i], kEps);
    }
    world.RotateAboutWorldX(centre, 90);
    ExpectFrame(world);
    world.RotateAboutWorldY(centre, 30);
    ExpectFrame(world);

    // A drag to the right turns about the up axis s; no drag is the identity.
    double drag[9];
    right.DragRotation(0, 0, 45, drag);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // A drag of zero length gives no axis to turn about, so the result must be the exact identity.
    // The byte comparison would reject even a negative zero.
    EXPECT_EQ(std::memcmp(drag, identity, sizeof drag), 0);
    right.DragRotation(10, 0, 90, drag);
    CPoint3D s(right.viewMatrix[3], right.viewMatrix[4], right.viewMatrix[5]);
    // A turn about s leaves s where it is, so the transformed vector must equal the original row.
    CViewCamera::TransformVector(drag, &s);
    ExpectVec(CVec3D(s), right.viewMatrix[3], right.viewMatrix[4], right.viewMatrix[5]);

    // RotateViewMatrix turns the frame only.
    double turn[9];
    // The arguments are cosine 0, sine 1 and the axis (0, 0, 1), a quarter turn whose first row is
    // (0, -1, 0). Multiplied from the left onto the view matrix, that row yields -s as the new r.
    CViewCamera::AxisAngleMatrix(0, 1, 0, 0, 1, turn);
    right.RotateViewMatrix(turn);
    ExpectVec(right.GetEye(), 10, 0, 0);
    EXPECT_NEAR(right.viewMatrix[2], -1, kEps); // the rows mix: the new r is the old -s
    EXPECT_EQ(right.inverseMatrix[1], right.viewMatrix[3]);
}

TEST(ViewCamera, MatrixHelpers)
{
    double a[9], b[9], out[9];
    CViewCamera::MatrixFromRows(CPoint3D(1, 2, 3), CPoint3D(4, 5, 6), CPoint3D(7, 8, 10), a);
    CViewCamera::MatrixFromColumns(CPoint3D(1, 2, 3), CPoint3D(4, 5, 6), CPoint3D(7, 8, 10), b);
    CViewCamera::TransposeMatrix(a, out);
    EXPECT_EQ(std::memcmp(out, b, sizeof out), 0);
    CViewCamera::CopyMatrix(a, out);
    // The product must be complete before out is written. If 14 had already replaced out[0],
    // out[1] would come to 14 × 4 + 2 × 5 + 3 × 6 = 84 instead of 32.
    CViewCamera::MultiplyMatrices(out, b, out); // out may be an argument
    EXPECT_EQ(out[0], 14);                      // row 0 · row 0
    EXPECT_EQ(out[1], 32);
    EXPECT_EQ(out[8], 213);
    CVec3D p(1, 0, 0);
    // The point is multiplied as a column, so (1, 0, 0) picks out the first column. As a row it
    // would give (1, 2, 3).
    CViewCamera::TransformPoint(a, &p);
    ExpectVec(p, 1, 4, 7);
}

TEST(Vec3D, IndexingAndArithmetic)
{
    CVec3D v(1, 2, 3);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(v[2], 3);
    EXPECT_EQ(v[3], 3);
    EXPECT_EQ(v[-1], 3);
    v = v;
    ExpectVec(v, 1, 2, 3);
    // Subtracting two positions yields a direction of the other type, here (3, 4, 5).
    const CPoint3D d = CVec3D(4, 6, 8) - v;
    EXPECT_NEAR(d.Length(), std::sqrt(9.0 + 16 + 25), kEps);
    ExpectVec(CVec3D(d.Cross(CPoint3D(0, 0, 1))), 4, -3, 0);
    CPoint3D half = d * 0.5;
    half /= 0.5;
    ExpectVec(CVec3D(half), 3, 4, 5);
    v += d;
    v -= CVec3D(1, 1, 1);
    ExpectVec(v, 3, 5, 7);
    ExpectVec(CVec3D() + CPoint3D(), 0, 0, 0);
}

// A camera with every recorded field distinct.
CViewCamera DistinctCamera()
{
    CViewCamera cam;
    cam.Init(7, 640, 480);
    cam.reservedA = 11;
    cam.reservedB = -12;
    cam.reservedC = 0.25;
    cam.reservedD = -0.5;
    // Takes window, eye, target and zoom factor off their initial values. The 4 by 3 rectangle
    // fits the aspect exactly and gives a factor of (40/3) / 4 = 10/3.
    cam.ZoomWindow(-1, -2, 3, 1);
    cam.AddPoint(1, 2, 3);
    cam.sphereCentre.Set(4, 5, 6);
    cam.sphereRadius = 42;
    cam.paramCount = 99;
    cam.paramPoint[1] = -7;
    return cam;
}

// Builds the expected record field by field in little-endian order, independently of Write. The
// sizes add up to 20 + 160 + 144 + 48 + 4 + 24 + 4 = 404 bytes without padding, and the valid flag
// stands at both ends.
Bytes RecordOf(const CViewCamera& c)
{
    Bytes bytes = Concat({Le32(c.valid), Le32(c.reservedA), Le32(c.reservedB), Le32(c.width), Le32(c.height)});
    const double doubles[] = {c.umin,    c.umax,  c.vmin,  c.vmax,       c.extUmin,   c.extUmax,  c.extVmin,
                              c.extVmax, c.eye.x, c.eye.y, c.eye.z,      c.target.x,  c.target.y, c.target.z,
                              c.up.x,    c.up.y,  c.up.z,  c.zoomFactor, c.reservedC, c.reservedD};
    for (double d : doubles) {
        bytes = Concat({bytes, LeDouble(d)});
    }
    for (const double* m : {c.viewMatrix, c.inverseMatrix}) {
        for (int i = 0; i < 9; ++i) {
            bytes = Concat({bytes, LeDouble(m[i])});
        }
    }
    for (double d : {c.sphereCentre.x, c.sphereCentre.y, c.sphereCentre.z, c.sphereRadius, c.paramA, c.paramB}) {
        bytes = Concat({bytes, LeDouble(d)});
    }
    bytes = Concat({bytes, Le32(c.paramCount)});
    for (double d : c.paramPoint) {
        bytes = Concat({bytes, LeDouble(d)});
    }
    return Concat({bytes, Le32(c.valid)});
}

// Comparing records covers each stored field, both matrices included, and is exact to the bit.
void ExpectSameRecord(const CViewCamera& a, const CViewCamera& b) { EXPECT_EQ(RecordOf(a), RecordOf(b)); }

class ViewCameraRecord : public StreamTest {};

TEST_P(ViewCameraRecord, GoldenBytesAndRoundTrip)
{
    const CViewCamera cam = DistinctCamera();
    FioHandle out = NewStream();
    ASSERT_EQ(cam.Write(out), KRT_OK);
    const Bytes written = Contents();
    ASSERT_EQ(written.size(), 404u);
    EXPECT_EQ(written, RecordOf(cam));
    // Fixed fields at their offsets: width at 12, zoom factor at 156, the count at 372, the flag again at 400.
    EXPECT_EQ(Bytes(written.begin() + 12, written.begin() + 16), Le32(640));
    EXPECT_EQ(Bytes(written.begin() + 156, written.begin() + 164), LeDouble(cam.zoomFactor));
    EXPECT_EQ(Bytes(written.begin() + 372, written.begin() + 376), Le32(99));
    EXPECT_EQ(Bytes(written.begin() + 400, written.end()), Le32(1));

    CViewCamera back;
    ASSERT_EQ(back.Read(StreamHolding(written)), KRT_OK);
    ExpectSameRecord(back, cam);
}

TEST_P(ViewCameraRecord, TheLaterFlagWins)
{
    CViewCamera cam = DistinctCamera();
    Bytes record = RecordOf(cam);
    const Bytes zero = Le32(0);
    // Only the closing flag is cleared, and the one at offset 0 stays 1. A zero flag is no read
    // error: the call succeeds and the other fields are loaded.
    std::copy(zero.begin(), zero.end(), record.begin() + 400);
    CViewCamera back;
    ASSERT_EQ(back.Read(StreamHolding(record)), KRT_OK);
    EXPECT_EQ(back.IsValid(), 0);
    EXPECT_EQ(back.width, 640);
}

TEST_P(ViewCameraRecord, EveryTruncationFailsAndChangesNothing)
{
    const Bytes record = RecordOf(DistinctCamera());
    CViewCamera other;
    other.Init(2, 100, 50);
    const Bytes untouched = RecordOf(other);
    // Runs through lengths 0 to 403. Even at 400, with only the closing flag absent, the camera
    // must stay as it was, so Read can't store fields as they arrive.
    for (size_t n = 0; n < record.size(); ++n) {
        // A fresh copy for each length keeps one read from influencing the next.
        CViewCamera cam = other;
        ASSERT_EQ(cam.Read(StreamHolding(Bytes(record.begin(), record.begin() + n))), KRT_ERR_READ) << n;
        ASSERT_EQ(RecordOf(cam), untouched) << n;
    }
}

TEST_P(ViewCameraRecord, AFailedWriteReports)
{
    const CViewCamera cam = DistinctCamera();
    // A read-only stream takes no bytes.
    EXPECT_EQ(cam.Write(StreamHolding(Bytes{})), KRT_ERR_WRITE);
}

// Runs each record test once per stream mode against the same expected bytes, so both modes must
// produce and accept an identical record.
INSTANTIATE_TEST_SUITE_P(Modes, ViewCameraRecord, ::testing::Values(FIO_STDIO, FIO_ARCHIVE), StreamModeName);

} // namespace
