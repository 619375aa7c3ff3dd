/*
 * Drives the camera through its operations and compares the outcome with geometry worked out by
 * hand, with OpenGL's own matrices and with a NumPy script. In the fixture's tests the camera is
 * given no context of its own, so what it loads is read back from the current one. A case usually
 * calls start() for a known state, applies an operation, then reads the getters or projects points
 * through the loaded matrices. Points to be followed must be taken before the operation, because
 * the helpers use whatever matrices are loaded then. The last test instead gives the camera a
 * window's context and watches which context is current.
 */
#include "display/GLCamera.h"

#include "display/gl_context.h"
#include "display/gl_window.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Matrix4 = std::array<double, 16>;

// Takes the name of a matrix query, such as GL_MODELVIEW_MATRIX, not the matrix mode GL_MODELVIEW.
// The sixteen values come column by column: row r of column c is element 4c + r, and the
// translation is in elements 12 to 14.
Matrix4 glMatrix(GLenum which)
{
    Matrix4 m{};
    glGetDoublev(which, m.data());
    return m;
}

::testing::AssertionResult near(const Point3& got, const Point3& want, double tol)
{
    // A tolerance of 0 asks for the same coordinates, which the tests use to show that nothing
    // moved. A distance that is not a number fails the comparison.
    if (ptDist(got, want) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") is not ("
                                         << want.x << ", " << want.y << ", " << want.z << ")";
}

::testing::AssertionResult nearMatrix(const Matrix4& got, const Matrix4& want, double tol)
{
    for (int i = 0; i < 16; ++i) {
        // The tolerance is absolute up to magnitude 1 and relative above it: with 1e-6, an
        // expected 0.5 may be off by 1e-6 and an expected 2000 by 0.002. Far clip distances would
        // otherwise need a looser limit for the whole matrix.
        const double scale = std::max(1.0, std::fabs(want[i]));
        // Written as a negated "within tolerance", so an element that is not a number is reported
        // as a difference.
        if (!(std::fabs(got[i] - want[i]) <= tol * scale))
            return ::testing::AssertionFailure() << "element " << i << ": " << got[i] << " is not " << want[i];
    }
    return ::testing::AssertionSuccess();
}

// The vector must not be null, since its length is divided by unchecked.
Point3 unitOf(const Point3& v) { return pm::scale(v, 1.0 / pm::length(v)); }

// What the reference script needs of a camera's state.
struct ViewState {
    // An int because it is printed with %d as the first value of the script's argument. The fields
    // that follow are printed in the order they are declared.
    int perspective;
    Point3 eye, target, up;
    double fov, width, height, nearPlane, farPlane, distance, offset;
};

// The state a camera reports, with its field of view (which it has no query for) given.
ViewState stateOf(const CGLCamera& camera, double fov)
{
    // Reads the state after the operation under test. The field of view passed in has to be the
    // one the camera is using, or the reference projection will differ for a reason that has
    // nothing to do with the camera.
    ViewState s{};
    s.perspective = camera.IsPerspective() ? 1 : 0;
    camera.GetEye(s.eye);
    camera.GetTarget(s.target);
    camera.GetUp(s.up);
    s.fov = fov;
    s.width = camera.GetWidth();
    s.height = camera.GetHeight();
    camera.GetClipPlanes(s.nearPlane, s.farPlane);
    s.distance = camera.GetDistance();
    s.offset = camera.GetDistanceOffset();
    return s;
}

// NumPy's look-at modelview and projection for each state; empty with the reason when python3 cannot run.
std::vector<std::pair<Matrix4, Matrix4>> referenceMatrices(const std::vector<ViewState>& states, std::string& why)
{
    // The states go into one command line as one argument each, so Python starts once for a whole
    // table of cases.
    std::string command = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/camera_matrices.py";
    for (const ViewState& s : states) {
        // Seventeen significant digits carry a double over exactly. Sixteen of them at no more
        // than 24 characters, with the flag and the commas, come to about 400 characters, well
        // within the buffer.
        char arg[1024];
        std::snprintf(arg, sizeof arg, " %d,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g",
                      s.perspective, s.eye.x, s.eye.y, s.eye.z, s.target.x, s.target.y, s.target.z, s.up.x, s.up.y,
                      s.up.z, s.fov, s.width, s.height, s.nearPlane, s.farPlane, s.distance, s.offset);
        command += arg;
    }
    // Error output is merged into the same pipe, so that the reason for a failure ends up in the
    // skip message.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::vector<std::pair<Matrix4, Matrix4>> out;
    std::string text;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    // The output is read to its end before pclose, which waits for the script and gives its exit
    // status. A pipe that did not open is not passed to pclose.
    if (!pipe || pclose(pipe) != 0) {
        why = "python3 with numpy is not available: " + text;
        return {};
    }
    std::istringstream lines(text);
    for (size_t i = 0; i < states.size(); ++i) {
        std::pair<Matrix4, Matrix4> m;
        // Each state takes 32 numbers from the output, the modelview's 16 and then the
        // projection's 16. Once a read fails the stream stays failed, so one check after both
        // loops is enough.
        for (double& x : m.first) lines >> x;
        for (double& x : m.second) lines >> x;
        if (!lines) {
            why = "the reference printed too little: " + text;
            return {};
        }
        out.push_back(m);
    }
    return out;
}

// The target plane's point under window point (x, y), through the matrices loaded in the context.
Point3 onTargetPlane(const CGLCamera& camera, double x, double y)
{
    // Projects the target to learn its window depth, then takes the window point back to the world
    // at that same depth. Points of equal depth lie in a plane square to the view direction, in
    // parallel and in perspective views alike. Window y counts upwards from the bottom edge.
    const Matrix4 modelview = glMatrix(GL_MODELVIEW_MATRIX), projection = glMatrix(GL_PROJECTION_MATRIX);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    Point3 target, ignored;
    camera.GetTarget(target);
    double depth = 0;
    gluProject(target.x, target.y, target.z, modelview.data(), projection.data(), viewport, &ignored.x, &ignored.y,
               &depth);
    Point3 p;
    gluUnProject(x, y, depth, modelview.data(), projection.data(), viewport, &p.x, &p.y, &p.z);
    return p;
}

// Window position of a world point through the matrices loaded in the context, unrounded.
std::array<double, 2> windowOf(const Point3& p)
{
    // Kept as doubles so that tests can ask for hundredths of a pixel. As in onTargetPlane, y
    // counts from the bottom, which is also how the camera's pixel arguments are compared with it.
    const Matrix4 modelview = glMatrix(GL_MODELVIEW_MATRIX), projection = glMatrix(GL_PROJECTION_MATRIX);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    double x, y, z;
    gluProject(p.x, p.y, p.z, modelview.data(), projection.data(), viewport, &x, &y, &z);
    return {x, y};
}

// Holds one camera that start() replaces, so the cases of a table do not inherit each other's
// state. The small getters turn the camera's output arguments into values that can be used inside
// an expectation.
class GLCameraTest : public GlPixelTest {
protected:
    // An 800 x 600 window on the top view, parallel unless asked otherwise.
    void start(bool perspective = false)
    {
        // Assigning a new camera drops the units, offsets, data boxes and light direction that an
        // earlier case may have set. After Reset the eye is at (0, 0, 10), the target at the
        // origin and the field of view 45 degrees.
        camera = CGLCamera();
        camera.SetViewport(0, 0, 800, 600);
        camera.Reset();
        if (perspective) camera.SetPerspective();
    }
    Point3 eye() const
    {
        Point3 p;
        camera.GetEye(p);
        return p;
    }
    Point3 target() const
    {
        Point3 p;
        camera.GetTarget(p);
        return p;
    }
    Point3 up() const
    {
        Point3 p;
        camera.GetUp(p);
        return p;
    }
    CGLCamera camera;
};

} // namespace

TEST_F(GLCameraTest, ResetOn800By600LooksDownFromTenAboveTheOrigin)
{
    start();
    EXPECT_TRUE(camera.IsParallel());
    EXPECT_FALSE(camera.IsPerspective());
    EXPECT_TRUE(near(eye(), {0, 0, 10}, 1e-12));
    EXPECT_TRUE(near(target(), {0, 0, 0}, 0));
    EXPECT_TRUE(near(up(), {0, 1, 0}, 1e-12));
    EXPECT_DOUBLE_EQ(camera.GetDistance(), 10.0);
    double rx, ry, rz;
    camera.GetAngles(rx, ry, rz);
    // The degree factor 57.29577951308 stops short of 180 / pi: a right angle comes out 3.65e-12 short of 90.
    EXPECT_NEAR(rx, -3.65e-12, 0.01e-12);
    EXPECT_NEAR(ry, 0.0, 1e-11);
    EXPECT_NEAR(rz, 0.0, 1e-11);
    int cx = 0, cy = 0;
    camera.GetViewportCenter(cx, cy);
    EXPECT_EQ(cx, 400);
    EXPECT_EQ(cy, 300);
    // The viewport has to reach OpenGL as well as the camera's own fields.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
}

TEST_F(GLCameraTest, ViewportWithoutHeightChangesNothing)
{
    // Odd sizes show that the centre is a whole-number half: 801 / 2 gives 400 and 601 / 2 gives
    // 300.
    camera.SetViewport(0, 0, 801, 601);
    for (int height : {0, -5}) {
        // A height of 0 or less refuses the whole call: the new width 320 and the origin (3, 4),
        // usable in themselves, are dropped with it.
        camera.SetViewport(3, 4, 320, height);
        EXPECT_EQ(camera.GetWidth(), 801);
        EXPECT_EQ(camera.GetHeight(), 601);
        int cx = 0, cy = 0;
        camera.GetViewportCenter(cx, cy);
        EXPECT_EQ(cx, 400);
        EXPECT_EQ(cy, 300);
    }
}

TEST_F(GLCameraTest, ZoomStepsTowardsAndAwayFromTheOffset)
{
    struct Case {
        const char* name;
        double offset;
        bool in;
        double factor;
        double distance;
    };
    // What is scaled is the distance beyond the offset. From 10 with offset 2, zooming in by 2
    // gives 2 + 8 / 2 = 6 and zooming out by 3 gives 2 + 8 * 3 = 26. Factors of 1 or less do
    // nothing, so zooming in by 0.5 does not turn into zooming out.
    const Case cases[] = {
        {"in by 2", 0, true, 2, 5},        {"in by 1 does nothing", 0, true, 1, 10},
        {"in by 0.5 does nothing", 0, true, 0.5, 10}, {"out by 2", 0, false, 2, 20},
        {"out by 1 does nothing", 0, false, 1, 10},   {"in by 2 above an offset", 2, true, 2, 6},
        {"out by 3 above an offset", 2, false, 3, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        camera.SetDistanceOffset(c.offset);
        if (c.in)
            camera.ZoomIn(c.factor);
        else
            camera.ZoomOut(c.factor);
        EXPECT_NEAR(camera.GetDistance(), c.distance, 1e-12);
        EXPECT_TRUE(near(eye(), {0, 0, c.distance}, 1e-9));
        EXPECT_DOUBLE_EQ(camera.GetDistanceOffset(), c.offset);
    }
}

// The data sphere shows through CenterOnData (target on the centre, distance radius / sin(fov / 2)) and the clip
// planes of the parallel view (far = distance to the centre + √2 · bounding radius).
TEST_F(GLCameraTest, DataBoxesGiveTheDataSphereAndTheBoundingRadius)
{
    // A box as BOXInit leaves it, holding no point; the camera takes it to mean that there is no
    // such data.
    Box unset;
    BOXInit(&unset);
    const Box small{{0, 0, 0, 2, 4, 4}};   // centre (1, 2, 2), half diagonal 3
    const Box large{{-5, -5, -5, 5, 5, 5}}; // centre 0, diagonal 10√3
    struct Case {
        const char* name;
        Box data, shown;
        Point3 centre;
        double radius, bounding;
    };
    const double r3 = std::sqrt(3.0);
    // The sphere comes from the data box, or from the displayable box when there is no data. The
    // bounding radius fits the displayable box's full diagonal plus the distance between the two
    // centres: 10√3 + 3 when both are set, because (1, 2, 2) lies 3 from the origin. One box alone
    // gives its diagonal, 6. With neither, the values are those of a box from -100 to 100.
    const Case cases[] = {
        {"neither set", unset, unset, {0, 0, 0}, 100 * r3, 200 * r3},
        {"data only", small, unset, {1, 2, 2}, 3, 6},
        {"displayable only", unset, small, {1, 2, 2}, 3, 6},
        {"both", small, large, {1, 2, 2}, 3, 10 * r3 + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        camera.SetDataBoxes(c.data, c.shown);
        camera.CenterOnData();
        EXPECT_TRUE(near(target(), c.centre, 1e-12));
        // The distance at which a sphere of this radius just fits a 45 degree view: for radius 3
        // it is 3 / 0.38268 = 7.839. With bounding radius 6 the far plane then lies at 7.839 +
        // 8.485 = 16.325.
        const double distance = c.radius / std::sin(22.5 * std::numbers::pi / 180);
        EXPECT_NEAR(camera.GetDistance(), distance, 1e-9 * distance);
        double nearPlane, farPlane;
        camera.GetClipPlanes(nearPlane, farPlane);
        EXPECT_NEAR(farPlane, distance + std::sqrt(2.0) * c.bounding, 1e-9 * farPlane);
        // In a parallel view the near plane mirrors the far one and lies behind the eye, so data
        // there is not cut away.
        EXPECT_NEAR(nearPlane, -farPlane, 1e-9 * farPlane);
    }
}

TEST_F(GLCameraTest, UnitsTakeExactFactorsForKnownCodes)
{
    struct Case {
        int code;
        double given;
        double perMetre;
    };
    // Codes 4 and 13 take the given value, a negative one included, and code 4 falls back to 1
    // when it is given 0. The other codes have a factor of their own, and the 7 and 99 given with
    // codes 1 and 10 are ignored.
    const Case cases[] = {
        {8, 0, 1000.0},        {4, 0, 1.0},          {4, 25.4, 25.4},      {1, 7, 1 / 0.3048},
        {7, 0, 1 / 0.0254},    {2, 0, 1 / 1609.344}, {3, 0, 0.001},        {10, 99, 1.0},
        {13, -2.5, -2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << ", given " << c.given);
        camera.SetUnits(c.code, c.given);
        int code = 0;
        double perMetre = 0;
        camera.GetUnits(code, perMetre);
        EXPECT_EQ(code, c.code);
        EXPECT_DOUBLE_EQ(perMetre, c.perMetre);
    }
}

// Each standard view looks from its direction with its up vector made square to the view, centred on the data.
TEST_F(GLCameraTest, StandardViewsLookFromTheirSides)
{
    struct Case {
        int view;
        // The direction runs from the target to the eye, the opposite of what ViewDirection
        // returns.
        Point3 from, up;
    };
    const Case cases[] = {
        {1, {0, 0, 1}, {0, 1, 0}},  {2, {0, 0, -1}, {0, 1, 0}}, {3, {-1, 0, 0}, {0, 0, 1}},
        {4, {1, 0, 0}, {0, 0, 1}},  {5, {0, -1, 0}, {0, 0, 1}}, {6, {0, 1, 0}, {0, 0, 1}},
        {7, {1, -1, 1}, {0, 0, 1}},
    };
    const Box data{{-1, 2, 0, 3, 4, 4}}; // centre (1, 3, 2), half diagonal 3
    for (bool perspective : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "view " << c.view << (perspective ? " perspective" : " parallel"));
            start(perspective);
            camera.SetDataBoxes(data, data);
            camera.SetStandardView(c.view);
            const Point3 from = unitOf(c.from);
            // Removes from the up vector its part along the view and brings the rest to length 1.
            // For view 7, z less a third of (1, -1, 1) is (-1, 1, 2) / 3, which becomes (-1, 1, 2)
            // / √6. For the six side views the up vector is already square and stays as it is.
            const Point3 square = unitOf(pm::addScaled(c.up, from, -pm::dot(c.up, from)));
            const double distance = 3 / std::sin(22.5 * std::numbers::pi / 180);
            EXPECT_TRUE(near(target(), {1, 3, 2}, 1e-12));
            EXPECT_NEAR(camera.GetDistance(), distance, 1e-9);
            // The eye lies on the line through the data centre, so an error in either the
            // direction or the distance shows here.
            EXPECT_TRUE(near(eye(), pm::addScaled({1, 3, 2}, from, distance), 1e-5));
            EXPECT_TRUE(near(up(), square, 1e-6));
            Point3 direction;
            ASSERT_EQ(camera.ViewDirection(direction), KRT_OK);
            EXPECT_TRUE(near(direction, pm::scale(from, -1), 1e-6));
        }
    }
}

TEST_F(GLCameraTest, ViewsOutsideOneToSevenChangeNothing)
{
    start();
    // Starts from view 6 and not from the view Reset gives, so that falling back to the top view
    // for an unknown number would show as a change.
    camera.SetStandardView(6);
    const Point3 eyeBefore = eye(), upBefore = up();
    const Matrix4 before = glMatrix(GL_MODELVIEW_MATRIX);
    for (int view : {0, 8, -1}) {
        camera.SetStandardView(view);
        EXPECT_TRUE(near(eye(), eyeBefore, 0));
        EXPECT_TRUE(near(up(), upBefore, 0));
        EXPECT_TRUE(nearMatrix(glMatrix(GL_MODELVIEW_MATRIX), before, 0));
    }
}

// The matrices the camera loads, and stores, equal NumPy's look-at of its eye, target and up and NumPy's
// orthographic box or perspective of its field of view, size and clip planes. The look-at and the Euler angles
// behind the modelview are computed apart, so a wrong angle shows.
TEST_F(GLCameraTest, MatricesEqualTheLookAtAndProjectionOfTheState)
{
    struct Case {
        const char* name;
        bool perspective;
        int view;            // a standard view, or 0 for the LookAt below
        Point3 eye, target, up;
        double offset;
    };
    // Where a standard view is named, the eye, target and up columns are unused. No data boxes are
    // set, so those views sit at the distance for a sphere of radius 100√3, about 452.6. The looks
    // along an axis and with a tilted up vector exercise angles that the standard views do not
    // reach.
    const Case cases[] = {
        {"top, parallel", false, 1, {}, {}, {}, 0},
        {"iso, parallel", false, 7, {}, {}, {}, 0},
        {"left, perspective", true, 3, {}, {}, {}, 0},
        {"bottom, perspective", true, 2, {}, {}, {}, 0},
        {"slanted look, parallel, with an offset", false, 0, {30, -12, 7}, {2, 5, -1}, {0.3, 0.2, 1}, 4},
        {"slanted look, perspective", true, 0, {-3, 40, 22}, {1, -2, 0.5}, {1, 0, 0.1}, 0},
        {"from below looking up the y axis", true, 0, {0, -50, 0}, {0, 0, 0}, {0, 0, -1}, 0},
        {"along x with a tilted up", false, 0, {-25, 0, 0}, {0, 0, 0}, {0, 1, 1}, 0},
    };
    std::vector<ViewState> states;
    // Filled inside the loop because the next case's start() loads other matrices into the same
    // context.
    std::vector<std::pair<Matrix4, Matrix4>> loaded;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.perspective);
        camera.SetDistanceOffset(c.offset);
        if (c.view)
            camera.SetStandardView(c.view);
        else
            camera.LookAt(c.eye, c.target, c.up);
        if (!c.view) {
            // The target must come back exactly as it was given; the eye is allowed a small
            // rounding error.
            EXPECT_TRUE(near(eye(), c.eye, 1e-4));
            EXPECT_TRUE(near(target(), c.target, 0));
        }
        // 45 is the field of view start() leaves, and no case changes it.
        states.push_back(stateOf(camera, 45.0));
        loaded.emplace_back(glMatrix(GL_MODELVIEW_MATRIX), glMatrix(GL_PROJECTION_MATRIX));
    }
    std::string why;
    const auto reference = referenceMatrices(states, why);
    // The eye and target checks in the loop above have already run by now; without NumPy just the
    // matrix comparison is skipped.
    if (reference.empty()) GTEST_SKIP() << why;
    for (size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // The camera builds the modelview from single-precision rotations and translations.
        EXPECT_TRUE(nearMatrix(loaded[i].first, reference[i].first, 2e-6));
        EXPECT_TRUE(nearMatrix(loaded[i].second, reference[i].second, 1e-6));
    }
}

TEST_F(GLCameraTest, ProjectOfUnProjectGivesThePixelBack)
{
    for (bool perspective : {false, true}) {
        start(perspective);
        camera.LookAt({12, -30, 18}, {1, 2, 3}, {0, 0, 1});
        // Includes the corner (0, 0) and points at the edges, where a slip in the size or the
        // aspect ratio is largest. The comparison is exact, so Project has to round to the pixel
        // and not cut off.
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {400, 300}, {17, 583}, {799, 1}, {523, 211}}) {
            SCOPED_TRACE(::testing::Message() << (perspective ? "perspective" : "parallel") << " (" << x << ", "
                                              << y << ")");
            // Values that belong to no pixel of the window, so an output Project leaves alone
            // fails.
            int px = -1, py = -1;
            camera.Project(camera.UnProject(x, y), px, py);
            EXPECT_EQ(px, x);
            EXPECT_EQ(py, y);
        }
    }
}

// Zooming at a window point keeps the target plane's point under it there, within a pixel.
TEST_F(GLCameraTest, ZoomAtKeepsThePointUnderThePixel)
{
    struct Case {
        bool perspective, in;
        int x, y;
        double factor;
    };
    // Both directions of zoom in both projections, at points well away from the middle. The last
    // case zooms at the window's centre, where the view has no need to shift.
    const Case cases[] = {{false, true, 620, 140, 3},  {false, false, 35, 500, 2}, {true, true, 700, 80, 2.5},
                          {true, false, 100, 420, 1.5}, {false, true, 400, 300, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.perspective ? "perspective" : "parallel") << (c.in ? " in" : " out")
                                          << " at (" << c.x << ", " << c.y << ")");
        start(c.perspective);
        camera.LookAt({20, -60, 45}, {3, 1, 2}, {0, 0, 1});
        // Taken before the zoom, while the old matrices are loaded; windowOf below then looks the
        // same world point up through the new ones.
        const Point3 under = onTargetPlane(camera, c.x, c.y);
        const double before = camera.GetDistance();
        if (c.in)
            camera.ZoomInAt(c.x, c.y, c.factor);
        else
            camera.ZoomOutAt(c.x, c.y, c.factor);
        // Keeping the point under the pixel must not change the amount of zoom: the distance is
        // scaled by the plain factor, as when zooming at the centre.
        EXPECT_NEAR(camera.GetDistance(), c.in ? before / c.factor : before * c.factor, 1e-9 * before);
        const auto at = windowOf(under);
        EXPECT_NEAR(at[0], c.x, 1.0);
        EXPECT_NEAR(at[1], c.y, 1.0);
    }
}

// A pan from (x0, y0) to (x1, y1) brings the target plane's point under the first pixel to the second.
TEST_F(GLCameraTest, PanMovesAWorldPointByThePixelOffset)
{
    for (bool perspective : {false, true}) {
        SCOPED_TRACE(perspective ? "perspective" : "parallel");
        start(perspective);
        camera.LookAt({-15, -40, 30}, {2, 2, 0}, {0, 0, 1});
        const Point3 grabbed = onTargetPlane(camera, 250, 410);
        const double distance = camera.GetDistance();
        // A move of 360 pixels to the right and 315 down, since y counts from the bottom.
        camera.Pan(250, 410, 610, 95);
        const auto at = windowOf(grabbed);
        EXPECT_NEAR(at[0], 610, 1.0);
        EXPECT_NEAR(at[1], 95, 1.0);
        // Eye and target have to move together, which leaves their distance as it was.
        EXPECT_NEAR(camera.GetDistance(), distance, 1e-9);
    }
}

TEST_F(GLCameraTest, LookAtRefusesWhatHasNoViewFrame)
{
    struct Case {
        const char* name;
        Point3 eye, target, up;
    };
    // In each case the cross product of view direction and up vector is zero, so no sideways axis
    // can be made: one of the two vectors is null, or they are parallel. The length of the up
    // vector does not matter, as the 4 and -4 show.
    const Case cases[] = {
        {"eye on the target", {1, 2, 3}, {1, 2, 3}, {0, 0, 1}},
        {"no up vector", {5, 5, 5}, {0, 0, 0}, {0, 0, 0}},
        {"up along the view", {0, 0, 9}, {0, 0, 1}, {0, 0, 4}},
        {"up against the view", {0, 0, 9}, {0, 0, 1}, {0, 0, -4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        // A slanted view, so that a reset to the start view is noticed as well as a half-applied
        // LookAt.
        camera.LookAt({4, -7, 9}, {1, 1, 1}, {0, 0, 1});
        const Point3 eyeBefore = eye(), targetBefore = target(), upBefore = up();
        double before[3], after[3];
        // The stored angles are compared too, and exactly: an angle changed without a reload would
        // otherwise show up at the next rebuild.
        camera.GetAngles(before[0], before[1], before[2]);
        const Matrix4 modelview = glMatrix(GL_MODELVIEW_MATRIX);
        camera.LookAt(c.eye, c.target, c.up);
        camera.GetAngles(after[0], after[1], after[2]);
        EXPECT_TRUE(near(eye(), eyeBefore, 0));
        EXPECT_TRUE(near(target(), targetBefore, 0));
        EXPECT_TRUE(near(up(), upBefore, 0));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(after[i], before[i]);
        EXPECT_TRUE(nearMatrix(glMatrix(GL_MODELVIEW_MATRIX), modelview, 0));
    }
}

// A parallel window zoom brings the rectangle's centre to the window's and its limiting side to the window's
// edges; a perspective one whose corner lies on the centre row zooms by the corner's column.
TEST_F(GLCameraTest, ZoomWindowFillsTheWindowWithTheRectangle)
{
    {
        SCOPED_TRACE("parallel, limited by the width");
        start();
        camera.LookAt({0, 0, 50}, {0, 0, 0}, {0, 1, 0});
        // The points to follow are taken before the zoom: the middle of the rectangle (300, 200)
        // to (500, 300) and the middles of its left and right sides.
        const Point3 centre = onTargetPlane(camera, 400, 250);
        const Point3 left = onTargetPlane(camera, 300, 250), right = onTargetPlane(camera, 500, 250);
        const double distance = camera.GetDistance();
        camera.ZoomWindow(300, 200, 500, 300);
        // The width allows a factor of 800 / 200 = 4 and the height 600 / 100 = 6. The smaller one
        // is used, so that the whole rectangle stays in view.
        EXPECT_NEAR(camera.GetDistance(), distance / 4, 1e-9);
        const auto c = windowOf(centre), l = windowOf(left), r = windowOf(right);
        EXPECT_NEAR(c[0], 400, 1.0);
        EXPECT_NEAR(c[1], 300, 1.0);
        EXPECT_NEAR(l[0], 0, 1.0);
        EXPECT_NEAR(r[0], 800, 1.0);
    }
    {
        SCOPED_TRACE("parallel, limited by the height");
        start();
        camera.LookAt({0, 0, 50}, {0, 0, 0}, {0, 1, 0});
        const Point3 bottom = onTargetPlane(camera, 150, 100), top = onTargetPlane(camera, 150, 400);
        // Here the width would allow 800 / 100 = 8 but the height 600 / 300 = 2, so the bottom and
        // top sides land on the window's edges.
        camera.ZoomWindow(100, 100, 200, 400);
        EXPECT_NEAR(windowOf(bottom)[1], 0, 2.0);
        EXPECT_NEAR(windowOf(top)[1], 600, 2.0);
        EXPECT_NEAR(windowOf(top)[0], 400, 1.0);
    }
    {
        SCOPED_TRACE("perspective, corner on the centre row");
        start(true);
        const double distance = camera.GetDistance();
        // The second corner has no vertical offset from the centre (400, 300). Its 200 columns
        // count as 200 * 600 / 800 = 150 rows, half of the window's half height of 300, so the
        // distance is halved.
        camera.ZoomWindow(200, 150, 600, 300);
        // The corner's column 600 is 200 pixels right of the centre: 150 pixels of height at this aspect.
        EXPECT_NEAR(camera.GetDistance(), distance / 2, 1e-9);
        EXPECT_TRUE(std::isfinite(eye().z));
    }
    // The first rectangle has no width and the second no height. Neither gives a usable factor,
    // and the view must stay exactly as it was in both projections.
    for (const auto& r : std::vector<std::array<int, 4>>{{300, 200, 300, 400}, {100, 250, 500, 250}}) {
        SCOPED_TRACE("a rectangle without width or height");
        for (bool perspective : {false, true}) {
            start(perspective);
            const Point3 eyeBefore = eye();
            camera.ZoomWindow(r[0], r[1], r[2], r[3]);
            EXPECT_TRUE(near(eye(), eyeBefore, 0));
            EXPECT_DOUBLE_EQ(camera.GetDistance(), 10.0);
        }
    }
}

// Turning about the camera's own axes: a quarter turn about x tips the top view into the front view, one about
// z turns its up vector to −x.
TEST_F(GLCameraTest, RotateTurnsAboutTheCameraAxes)
{
    struct Case {
        const char* name;
        Point3 increments;
        Point3 from, up;
    };
    // The directions are counted from the top view, where the camera's axes are the world's.
    // Turning by 30 about x tips the eye to (0, -sin 30, cos 30) and the up vector to (0, cos 30,
    // sin 30).
    const Case cases[] = {
        {"x by 90", {90, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {"z by 90", {0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},
        {"y by -90", {0, -90, 0}, {-1, 0, 0}, {0, 1, 0}},
        {"x by 30", {30, 0, 0}, {0, -0.5, std::sqrt(0.75)}, {0, std::sqrt(0.75), 0.5}},
    };
    std::vector<ViewState> states;
    std::vector<Matrix4> loaded;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        camera.Rotate(c.increments);
        // The angle about y is read back as the arc cosine of a length near 1 taken from a single-precision
        // matrix, which keeps it to about 0.02 degrees.
        EXPECT_TRUE(near(unitOf(pm::sub(eye(), target())), c.from, 5e-4));
        EXPECT_TRUE(near(up(), c.up, 5e-4));
        EXPECT_NEAR(camera.GetDistance(), 10, 1e-12);
        states.push_back(stateOf(camera, 45));
        loaded.push_back(glMatrix(GL_MODELVIEW_MATRIX));
    }
    std::string why;
    const auto reference = referenceMatrices(states, why);
    if (reference.empty()) GTEST_SKIP() << why;
    // The reference is built from the eye, target and up vector the camera reports, so the small
    // angle error allowed above cancels out and the modelview can be held to a much tighter limit.
    for (size_t i = 0; i < loaded.size(); ++i) EXPECT_TRUE(nearMatrix(loaded[i], reference[i].first, 2e-6));
}

TEST_F(GLCameraTest, RotateAboutZTurnsAboutTheDataCentre)
{
    start();
    // The centre lies away from the origin, so a turn about the world's z axis would carry the
    // target from (10, 2) to (-2, 10) and be noticed.
    const Box data{{8, 0, 0, 12, 4, 2}}; // centre (10, 2, 1)
    camera.SetDataBoxes(data, data);
    camera.SetStandardView(5);
    const double distance = camera.GetDistance();
    camera.RotateAboutZ(90);
    EXPECT_TRUE(near(target(), {10, 2, 1}, 1e-9));
    // View 5 has the eye at (10, 2 - distance, 1). A quarter turn about the vertical line through
    // the data centre takes the offset (0, -distance) to (distance, 0).
    EXPECT_TRUE(near(eye(), {10 + distance, 2, 1}, 1e-5));
    EXPECT_TRUE(near(up(), {0, 0, 1}, 1e-6));
}

// Angles read back from the axes they make describe the same frame.
TEST_F(GLCameraTest, AnglesFromAxesRebuildTheFrame)
{
    // At 90 and -90 about y the turns about x and z fall together and many pairs of angles give
    // the same frame. Beyond 90 a different triple can describe it too. The test therefore
    // compares axes, not angles.
    const double angles[][3] = {{0, 0, 0},     {30, -20, 50},  {-75, 40, 170}, {10, 89.9, -30},
                                {0, 90, 35},   {0, -90, -120}, {120, 10, 5},   {-150, -60, 100}};
    for (const auto& a : angles) {
        SCOPED_TRACE(::testing::Message() << a[0] << ", " << a[1] << ", " << a[2]);
        // The camera's frame axes are the columns of Rx(rx) Ry(ry) Rz(rz).
        double rx[16], ry[16], rz[16];
        CGLCamera::RotationX(rx, a[0]);
        CGLCamera::RotationY(ry, a[1]);
        CGLCamera::RotationZ(rz, a[2]);
        // Holds the three matrices by reference. The same lambda gives the original frame now and,
        // once the matrices are refilled from the angles read back, the rebuilt one. The innermost
        // turn, about z, is applied first.
        auto frameAxis = [&](const Point3& e) {
            return CGLCamera::RotateVector(rx, CGLCamera::RotateVector(ry, CGLCamera::RotateVector(rz, e)));
        };
        // Stored as points before the matrices are overwritten, so they remain the frame to
        // compare with.
        const Point3 x = frameAxis({1, 0, 0}), y = frameAxis({0, 1, 0}), z = frameAxis({0, 0, 1});
        double bx, by, bz;
        CGLCamera::AnglesFromAxes(x, y, z, bx, by, bz);
        CGLCamera::RotationX(rx, bx);
        CGLCamera::RotationY(ry, by);
        CGLCamera::RotationZ(rz, bz);
        EXPECT_TRUE(near(frameAxis({1, 0, 0}), x, 1e-9));
        EXPECT_TRUE(near(frameAxis({0, 1, 0}), y, 1e-9));
        EXPECT_TRUE(near(frameAxis({0, 0, 1}), z, 1e-9));
    }
}

// The rotation matrices equal OpenGL's own (which it keeps in single precision), and the vector products follow
// them.
TEST_F(GLCameraTest, MatrixFunctionsAgreeWithOpenGL)
{
    struct Case {
        void (*rotation)(double*, double);
        Point3 axis;
    };
    const Case cases[] = {{CGLCamera::RotationX, {1, 0, 0}}, {CGLCamera::RotationY, {0, 1, 0}},
                          {CGLCamera::RotationZ, {0, 0, 1}}};
    double z30[16];
    CGLCamera::RotationZ(z30, 30);
    // The positive sine in element 1 and the negative one in element 4 fix both the
    // column-by-column layout and the counterclockwise sense.
    EXPECT_DOUBLE_EQ(z30[0], std::cos(std::numbers::pi / 6));
    EXPECT_DOUBLE_EQ(z30[5], std::cos(std::numbers::pi / 6));
    EXPECT_DOUBLE_EQ(z30[1], std::sin(std::numbers::pi / 6));
    EXPECT_DOUBLE_EQ(z30[4], -std::sin(std::numbers::pi / 6));
    // The reference matrices are built on the modelview stack, which is the one read back below.
    glMatrixMode(GL_MODELVIEW);
    for (const Case& c : cases) {
        for (double degrees : {-135.0, 17.0, 90.0}) {
            double ours[16];
            c.rotation(ours, degrees);
            glLoadIdentity();
            glRotated(degrees, c.axis.x, c.axis.y, c.axis.z);
            Matrix4 mine;
            std::copy(ours, ours + 16, mine.begin());
            EXPECT_TRUE(nearMatrix(mine, glMatrix(GL_MODELVIEW_MATRIX), 1e-7));
        }
    }
    glLoadIdentity();
    // The translation is issued first and so stands on the left: a point is rotated and then
    // moved. The matrix therefore keeps (3, -4, 5) unrotated in its last column.
    glTranslated(3, -4, 5);
    glRotated(40, 1, 2, 3);
    const Matrix4 m = glMatrix(GL_MODELVIEW_MATRIX);
    const Point3 v{0.5, -2, 7};
    // The product with the upper 3 x 3 part alone. RotateVector must leave the translation out,
    // and TransformPoint must add it afterwards.
    const Point3 rotated{m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                         m[2] * v.x + m[6] * v.y + m[10] * v.z};
    EXPECT_TRUE(near(CGLCamera::RotateVector(m.data(), v), rotated, 1e-12));
    EXPECT_TRUE(near(CGLCamera::TransformPoint(m.data(), v), pm::add(rotated, {3, -4, 5}), 1e-12));
    // Looser than the checks above because OpenGL's single-precision rotation is not exactly
    // orthogonal, so turning there and back leaves a small error.
    EXPECT_TRUE(near(CGLCamera::InverseRotateVector(m.data(), rotated), v, 1e-5));
    double identity[16];
    CGLCamera::SetIdentity(identity);
    EXPECT_TRUE(near(CGLCamera::TransformPoint(identity, v), v, 0));
    glLoadIdentity();
}

// Light 0 sits at target + distance · Rᵀ(light direction): with the light along +z it is at the eye.
TEST_F(GLCameraTest, LightFollowsTheViewDirection)
{
    struct Case {
        Point3 direction;
        Point3 inEyeSpace; // for distance 10
    };
    // The last is too short to take: the light stays along +z.
    const Case cases[] = {{{0, 0, 1}, {0, 0, 0}}, {{2, 0, 0}, {10, 0, -10}}, {{0, 3, 4}, {0, 6, -2}}, {{0, 0, 5e-7}, {0, 0, 0}}};
    for (const Case& c : cases) {
        start();
        camera.LookAt({5, -8, 3}, {-1, 0, -3}, {0, 0, 1});
        camera.SetDistance(10);
        camera.SetLightDirection(c.direction);
        GLfloat position[4];
        // OpenGL returns the position in eye space, as transformed by the modelview that was
        // loaded when the light was set. The result therefore also depends on the camera placing
        // the light with its view loaded.
        glGetLightfv(GL_LIGHT0, GL_POSITION, position);
        EXPECT_TRUE(near({position[0], position[1], position[2]}, c.inEyeSpace, 1e-4));
        // A last component of 1 makes it a light at a position and not one from a direction.
        EXPECT_EQ(position[3], 1.0f);
    }
}

TEST_F(GLCameraTest, ClipPlanesEncloseTheBoundingSphere)
{
    start();
    // Without a call to SetDataBoxes the bounding radius is 1000, so s is about 1414.2 and the
    // parallel planes lie at -1424.2 and 1424.2.
    const double s = std::sqrt(2.0) * 1000;
    double nearPlane, farPlane;
    camera.GetClipPlanes(nearPlane, farPlane);
    EXPECT_NEAR(nearPlane, -10 - s, 1e-9);
    EXPECT_NEAR(farPlane, 10 + s, 1e-9);

    // Perspective close in: the near plane's floor √2 · radius / 200.
    camera.SetPerspective();
    camera.GetClipPlanes(nearPlane, farPlane);
    // The eye is inside the sphere here, and 10 - 1414.2 is no distance a perspective near plane
    // could take. The floor of about 7.07 keeps it positive.
    EXPECT_NEAR(nearPlane, s / 200, 1e-12);
    EXPECT_NEAR(farPlane, 10 + s, 1e-9);

    // Far out: cos of half the wider field of view, in single precision, times what lies before the sphere.
    camera.SetDistance(5000);
    camera.GetClipPlanes(nearPlane, farPlane);
    const double horizontal = 2 * std::atan(std::tan(22.5 * std::numbers::pi / 180) * 800 / 600);
    // The window is wider than it is high, so the horizontal angle counts: about 57.8 degrees,
    // with a half-angle cosine of 0.8754. Times 5000 - 1414.2 = 3585.8 this puts the near plane at
    // about 3139.
    EXPECT_NEAR(nearPlane, double(float(std::cos(horizontal / 2))) * (5000 - s), 1e-9);
    EXPECT_NEAR(farPlane, 5000 + s, 1e-9);

    // SetNearClip and SetFarClip store a value the rebuild replaces.
    camera.SetNearClip(1.0);
    camera.SetFarClip(2.0);
    double again[2];
    camera.GetClipPlanes(again[0], again[1]);
    EXPECT_EQ(again[0], nearPlane);
    EXPECT_EQ(again[1], farPlane);
}

// At scale 1 a document length shows at its true size: at 96 pixels per inch of 25.4 mm, 25.4 document
// millimetres span 96 pixels; at scale s the window shows s times as much.
TEST_F(GLCameraTest, TrueScaleShowsDocumentLengthsAtTheirSize)
{
    for (double scale : {1.0, 2.5}) {
        SCOPED_TRACE(scale);
        start();
        camera.SetScreenDensity(96);
        camera.SetScreenUnitLength(25.4);
        // Code 8 sets 1000 document units to the metre, so a document unit is a millimetre, the
        // unit the 25.4 of the screen is in as well.
        camera.SetUnits(8, 0);
        camera.SetScale(scale);
        EXPECT_NEAR(camera.GetScale(), scale, 1e-6);
        const auto a = windowOf({0, 0, 0}), b = windowOf({25.4, 0, 0});
        // At scale 2.5 the 25.4 units span 96 / 2.5 = 38.4 pixels.
        EXPECT_NEAR(b[0] - a[0], 96 / scale, 0.01);
    }
}

TEST_F(GLCameraTest, DirectionsAndPixelSize)
{
    start(true);
    // The eye is 50 from the target, as 30, 40 and 50 make a right triangle, so the view direction
    // is (0, 0.6, -0.8).
    camera.LookAt({0, -30, 40}, {0, 0, 0}, {0, 0, 1});
    Point3 view, back, pick;
    ASSERT_EQ(camera.ViewDirection(view), KRT_OK);
    ASSERT_EQ(camera.ReverseViewDirection(back), KRT_OK);
    EXPECT_TRUE(near(view, {0, 0.6, -0.8}, 1e-6));
    EXPECT_TRUE(near(back, {0, -0.6, 0.8}, 1e-6));
    // The ray through a corner pixel runs from the eye through that pixel's near-plane point.
    ASSERT_EQ(camera.PickDirection(0, 0, pick), KRT_OK);
    EXPECT_TRUE(near(pick, unitOf(pm::sub(camera.UnProject(0, 0), eye())), 1e-6));
    // A corner ray leaves the view axis by a cosine of about 0.82, so returning the plain view
    // direction would fail here.
    EXPECT_LT(pm::dot(pick, view), 0.95);
    camera.SetParallel();
    // In a parallel view the rays run side by side, and the direction for a corner pixel is
    // exactly the view direction.
    ASSERT_EQ(camera.PickDirection(0, 0, pick), KRT_OK);
    EXPECT_TRUE(near(pick, view, 0));

    double width, height, left, top, right, bottom;
    camera.GetFrustumExtents(left, top, right, bottom);
    camera.GetPixelSize(width, height);
    // Half the height visible at the target's distance: 0.41421 * 50 = 20.71, and with the aspect
    // 800 / 600 half the width is 27.61. The extents are held in single precision, hence the casts
    // in the exact comparisons.
    const double e = std::tan(22.5 * std::numbers::pi / 180) * 50;
    EXPECT_EQ(top, double(float(e)));
    EXPECT_EQ(bottom, -top);
    EXPECT_EQ(right, double(float(e * 800 / 600)));
    EXPECT_EQ(left, -right);
    // The full width over 800 pixels is about 0.069, and the height over 600 gives the same, so
    // pixels are square.
    EXPECT_DOUBLE_EQ(width, 2 * right / 800);
    EXPECT_DOUBLE_EQ(height, 2 * top / 600);

    // The eye on the target leaves no direction.
    camera.SetPerspective();
    camera.SetDistance(0);
    // A marker value: on failure the output argument has to stay as the caller left it.
    Point3 untouched{7, 7, 7};
    EXPECT_EQ(camera.ViewDirection(untouched), KRT_ERR_DEGENERATE);
    EXPECT_EQ(camera.ReverseViewDirection(untouched), KRT_ERR_DEGENERATE);
    EXPECT_TRUE(near(untouched, {7, 7, 7}, 0));
}

TEST_F(GLCameraTest, MoveToCenterAtTheCentreMovesNothing)
{
    for (bool perspective : {false, true}) {
        start(perspective);
        camera.LookAt({3, -9, 14}, {1, 1, 1}, {0, 0, 1});
        const Point3 eyeBefore = eye();
        // (400, 300) is the centre of the 800 x 600 window, so the move returned and the change to
        // the eye are both nil.
        const Point3 move = camera.MoveToCenter(400, 300);
        EXPECT_TRUE(near(move, {0, 0, 0}, 1e-9));
        EXPECT_TRUE(near(eye(), eyeBefore, 1e-9));
    }
}

// The depth offset shifts the projection along the view direction (parallel) or scales it about a point one unit
// along it (perspective), and chooses the depth test that lets what is drawn again win.
TEST_F(GLCameraTest, DepthOffsetShiftsTheProjection)
{
    for (bool perspective : {false, true}) {
        SCOPED_TRACE(perspective ? "perspective" : "parallel");
        start(perspective);
        camera.LookAt({0, -30, 40}, {0, 0, 0}, {0, 0, 1});
        Point3 d;
        ASSERT_EQ(camera.ViewDirection(d), KRT_OK);
        // The expected matrix is built with OpenGL calls on top of the camera's own projection,
        // which is put back before the camera is asked to do the same.
        const Matrix4 stored = glMatrix(GL_PROJECTION_MATRIX);
        glMatrixMode(GL_PROJECTION);
        if (perspective) {
            // The calls apply to a point in reverse order: it is moved by -d, scaled by 0.9 and
            // moved back. The point d itself therefore stays where it is.
            glTranslated(d.x, d.y, d.z);
            glScaled(0.9, 0.9, 0.9);
            glTranslated(-d.x, -d.y, -d.z);
        } else {
            glTranslated(2 * d.x, 2 * d.y, 2 * d.z);
        }
        const Matrix4 want = glMatrix(GL_PROJECTION_MATRIX);
        glLoadMatrixd(stored.data());
        // Selects a matrix mode the camera does not need, to show that SetDepthOffset chooses the
        // projection itself and leaves the modelview selected.
        glMatrixMode(GL_TEXTURE);

        camera.SetDepthOffset(2.0);
        EXPECT_TRUE(nearMatrix(glMatrix(GL_PROJECTION_MATRIX), want, 1e-12));
        GLint mode = 0, depthFunc = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        EXPECT_EQ(mode, GL_MODELVIEW);
        EXPECT_EQ(depthFunc, GL_LEQUAL);

        // The same offset again changes nothing; a negative one chooses the plain depth test.
        const Matrix4 now = glMatrix(GL_PROJECTION_MATRIX);
        // A depth test that neither sign of the offset selects, so a call that sets the test again
        // is noticed.
        glDepthFunc(GL_ALWAYS);
        // The perspective round passes 0 where the parallel one repeats 2; both have to leave the
        // depth test and the projection as they are.
        camera.SetDepthOffset(perspective ? 0.0 : 2.0);
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        EXPECT_EQ(depthFunc, GL_ALWAYS);
        EXPECT_TRUE(nearMatrix(glMatrix(GL_PROJECTION_MATRIX), now, 0));
        camera.SetDepthOffset(-1.0);
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        EXPECT_EQ(depthFunc, GL_LESS);
    }
}

TEST_F(GLCameraTest, MatrixGuardRestoresStackAndMode)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Neither matrix is the identity, so a guard that failed to restore one would be caught by the
    // exact comparison at the end.
    glTranslated(1, 2, 3);
    const Matrix4 projection = glMatrix(GL_PROJECTION_MATRIX);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(30, 0, 0, 1);
    const Matrix4 modelview = glMatrix(GL_MODELVIEW_MATRIX);
    for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(GL_MODELVIEW);
        {
            // Within its scope the guard has the given mode selected and the identity loaded on
            // that stack. Its end brings back both the previous matrix and the previous mode.
            CGLMatrixGuard guard(static_cast<int>(mode));
            GLint current = 0;
            glGetIntegerv(GL_MATRIX_MODE, &current);
            EXPECT_EQ(current, GLint(mode));
            Matrix4 identity;
            CGLCamera::SetIdentity(identity.data());
            EXPECT_TRUE(nearMatrix(glMatrix(mode == GL_PROJECTION ? GL_PROJECTION_MATRIX : GL_MODELVIEW_MATRIX),
                                   identity, 0));
            // Changes the guarded matrix, so that the check after the scope proves a real restore.
            glScaled(5, 5, 5);
        }
        GLint current = 0;
        glGetIntegerv(GL_MATRIX_MODE, &current);
        EXPECT_EQ(current, GL_MODELVIEW);
        EXPECT_TRUE(nearMatrix(glMatrix(GL_PROJECTION_MATRIX), projection, 0));
        EXPECT_TRUE(nearMatrix(glMatrix(GL_MODELVIEW_MATRIX), modelview, 0));
    }
}

// A camera on a window makes the window's context current for each operation and leaves none current afterwards,
// whatever was current before; what it loads stays in its own context.
TEST(GLCameraContexts, EveryOperationLeavesNoContextCurrent)
{
    GLWindow window(L"camera window", 320, 240);
    GLWindow other(L"other window", 64, 48);
    if (!window.CanDraw() || !other.CanDraw()) GTEST_SKIP() << "no OpenGL pixel format (run under xvfb-run -a)";
    CGLCamera camera;
    // From here on the camera has a context of its own, which it must select itself instead of
    // drawing into whichever one is current.
    camera.SetContexts(window.DC(), window.RC());
    struct Operation {
        const char* name;
        std::function<void(CGLCamera&)> run;
    };
    const Box box{{-3, -2, 0, 5, 4, 6}};
    // The operations run in this order on one camera and each builds on the state left before it,
    // so the viewport and Reset come first. Each is run three times, once for each starting
    // context.
    const Operation operations[] = {
        {"SetViewport", [](CGLCamera& c) { c.SetViewport(0, 0, 320, 240); }},
        {"Reset", [](CGLCamera& c) { c.Reset(); }},
        {"FitBox", [&box](CGLCamera& c) { c.FitBox(box); }},
        {"SetStandardView", [](CGLCamera& c) { c.SetStandardView(7); }},
        {"LookAt", [](CGLCamera& c) { c.LookAt({9, -14, 11}, {1, 0, 3}, {0, 0, 1}); }},
        {"SetUp", [](CGLCamera& c) { c.SetUp({0.1, 0, 1}); }},
        {"SetEye", [](CGLCamera& c) { c.SetEye({10, -15, 12}); }},
        {"SetTarget", [](CGLCamera& c) { c.SetTarget({1, 1, 3}); }},
        {"SetDistance", [](CGLCamera& c) { c.SetDistance(30); }},
        {"SetAngles", [](CGLCamera& c) { c.SetAngles(-40, 10, 25); }},
        {"SetFieldOfView", [](CGLCamera& c) { c.SetFieldOfView(35); }},
        {"SetPerspective", [](CGLCamera& c) { c.SetPerspective(); }},
        {"SetLightDirection", [](CGLCamera& c) { c.SetLightDirection({1, 1, 1}); }},
        {"SetNearClip", [](CGLCamera& c) { c.SetNearClip(0.5); }},
        {"SetFarClip", [](CGLCamera& c) { c.SetFarClip(500); }},
        {"CenterOnData", [](CGLCamera& c) { c.CenterOnData(); }},
        {"ZoomIn", [](CGLCamera& c) { c.ZoomIn(1.5); }},
        {"ZoomOut", [](CGLCamera& c) { c.ZoomOut(1.2); }},
        {"ZoomInAt", [](CGLCamera& c) { c.ZoomInAt(40, 200, 2); }},
        {"ZoomOutAt", [](CGLCamera& c) { c.ZoomOutAt(300, 20, 2); }},
        {"ZoomWindow", [](CGLCamera& c) { c.ZoomWindow(50, 40, 250, 200); }},
        {"CenterAt", [](CGLCamera& c) { c.CenterAt(100, 100); }},
        {"Pan", [](CGLCamera& c) { c.Pan(10, 10, 60, 90); }},
        {"Rotate", [](CGLCamera& c) { c.Rotate({20, -10, 5}); }},
        {"RotateAboutZ", [](CGLCamera& c) { c.RotateAboutZ(30); }},
        {"SetDepthOffset", [](CGLCamera& c) { c.SetDepthOffset(1.5); }},
        {"SetParallel", [](CGLCamera& c) { c.SetParallel(); }},
        {"SetScale", [](CGLCamera& c) {
             c.SetScreenDensity(96);
             c.SetScreenUnitLength(25.4);
             c.SetScale(2);
         }},
        {"Update", [](CGLCamera& c) { c.Update(); }},
    };
    struct Before {
        const char* name;
        HDC dc;
        HGLRC rc;
    };
    const Before befores[] = {{"none current", nullptr, nullptr},
                              {"its own current", window.DC(), window.RC()},
                              {"another current", other.DC(), other.RC()}};
    for (const Operation& operation : operations) {
        for (const Before& before : befores) {
            SCOPED_TRACE(::testing::Message() << operation.name << ", " << before.name);
            // Set again before each run, because the run before it left no context current. Two
            // null handles release the current one.
            ASSERT_TRUE(wglMakeCurrent(before.dc, before.rc));
            operation.run(camera);
            EXPECT_EQ(wglGetCurrentContext(), nullptr);
        }
    }
    // The camera's own context holds its viewport and view: the target lies on the view axis at the distance.
    ASSERT_TRUE(wglMakeCurrent(window.DC(), window.RC()));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 240);
    Point3 target;
    camera.GetTarget(target);
    // In eye space the viewer is at the origin looking along -z, which puts the target at (0, 0,
    // -distance) whatever the operations did to the angles. The temporary matrix lives until the
    // end of the statement, so passing its data pointer is valid.
    const Point3 inView = CGLCamera::TransformPoint(glMatrix(GL_MODELVIEW_MATRIX).data(), target);
    EXPECT_TRUE(near(inView, {0, 0, -camera.GetDistance()}, 1e-4 * camera.GetDistance()));
    // The other window's context was never drawn into by the camera.
    ASSERT_TRUE(wglMakeCurrent(other.DC(), other.RC()));
    glGetIntegerv(GL_VIEWPORT, viewport);
    // OpenGL sets a new context's viewport to the window's size when it is first made current, and
    // its modelview starts as the identity. Both must still be so, although this context was
    // current when a third of the runs began.
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 48);
    Matrix4 identity;
    CGLCamera::SetIdentity(identity.data());
    EXPECT_TRUE(nearMatrix(glMatrix(GL_MODELVIEW_MATRIX), identity, 0));
    // Releases the context before the two windows go out of scope.
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
}
