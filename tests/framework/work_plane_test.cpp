// The work plane: picking lines against the plane, snapping and holding to
// its axes, mapping between plane and world, fitting around a box, unit
// changes, and the grid drawn in OpenGL feedback mode.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "framework/KdrDoc.h"
#include "framework/WorkPlane.h"
#include "tests/display/gl_context.h"

namespace {

// The tolerance is absolute, which suits the small coordinates used here, and `what` names the
// table row in the failure message, since the helper's own line is the same for every row.
void expectPoint(const Point3& got, const Point3& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-12) << what;
    EXPECT_NEAR(got.y, want.y, 1e-12) << what;
    EXPECT_NEAR(got.z, want.z, 1e-12) << what;
}

// A frame turned 90 degrees about z and lifted: x axis (0, 1, 0), y axis (-1, 0, 0).
Csys turnedFrame()
{
    // The nine axis numbers run x axis, y axis, normal, so m[6] to m[8] hold the normal. Plane
    // point (2, 1) lands at (1, 2, 3) + 2 * (0, 1, 0) + 1 * (-1, 0, 0) = (0, 4, 3).
    return Csys{{1, 2, 3}, {{0, 1, 0, -1, 0, 0, 0, 0, 1}}};
}

} // namespace

TEST(WorkPlane, LinesMeetThePlaneSnappedOrNot)
{
    struct Case {
        const char* what;
        Csys frame;
        int snap;
        Point3 direction, point, hit;
    };
    const Csys world = WorldFrame();
    Csys shifted = world;
    shifted.origin = {0.5, 0, 0};
    // Snapping rounds in plane coordinates, not world ones. With the origin at x 0.5, a hit at 2.3
    // is 1.8 cells out, rounds to 2 and returns as 2.5. On the turned plane (1.4, 4.6) is u 2.6, v
    // -0.4, which rounds to (3, 0) and maps to (1, 5, 3). A parallel line has no hit, so its point
    // stays at z 7 unsnapped but falls onto the plane when snapped.
    const Case cases[] = {
        {"straight down", world, 0, {0, 0, -1}, {2.3, 4.7, 10}, {2.3, 4.7, 0}},
        {"straight down, snapped", world, 1, {0, 0, -1}, {2.3, 4.7, 10}, {2, 5, 0}},
        {"halves away from zero", world, 1, {0, 0, -1}, {2.5, -2.5, 10}, {3, -3, 0}},
        {"below half a cell towards zero", world, 1, {0, 0, -1}, {-0.4, 0.49, 10}, {0, 0, 0}},
        {"slanted line", world, 0, {1, 1, -2}, {0, 0, 4}, {2, 2, 0}},
        {"parallel line keeps its point", world, 0, {1, 0, 0}, {2, 3, 7}, {2, 3, 7}},
        {"parallel line keeps its point, snapped", world, 1, {1, 0, 0}, {2.2, 3, 7}, {2, 3, 0}},
        {"grid counted from the origin", shifted, 1, {0, 0, -1}, {2.3, 0.2, 10}, {2.5, 0, 0}},
        {"turned plane at z 3", turnedFrame(), 1, {0, 0, -1}, {1.4, 4.6, 10}, {1, 5, 3}},
    };
    for (const Case& c : cases) {
        CWorkPlane plane(c.frame);
        plane.m_snap = c.snap;
        // The nines are no case's answer, so a pick that returned the point without also writing
        // it to `hit` would fail.
        Point3 hit{9, 9, 9};
        expectPoint(plane.PickPoint(c.direction, c.point, hit), c.hit, c.what);
        expectPoint(hit, c.hit, c.what);
        Point3 snapped{}, plain{};
        // The first output follows m_snap, so with the flag off it equals the plain hit. The
        // second ignores the flag and must match IntersectLine.
        plane.PickPointBoth(c.direction, c.point, snapped, plain);
        expectPoint(snapped, c.hit, c.what);
        Point3 unsnapped{};
        plane.IntersectLine(c.direction, c.point, unsnapped);
        expectPoint(plain, unsnapped, c.what);
    }
}

TEST(WorkPlane, ConstrainedPointsTakeTheNearerAxisLine)
{
    struct Case {
        Point3 first, second, out;
    };
    // The larger of the two in-plane differences picks the axis line through the first point. In
    // the last row the points drop to (1, 1, 0) and (-6, 2, 0); the differences are 7 and 1, so x
    // is kept and y comes from the first point.
    const Case cases[] = {
        {{0, 0, 0}, {5, 1, 0}, {5, 0, 0}},
        {{0, 0, 0}, {1, 5, 0}, {0, 5, 0}},
        {{0, 0, 0}, {3, 3, 0}, {0, 3, 0}}, // a tie takes the y line
        {{1, 1, 4}, {-6, 2, 8}, {-6, 1, 0}}, // both points dropped onto the plane first
    };
    const CWorkPlane plane;
    for (const Case& c : cases) {
        Point3 out{};
        plane.ConstrainToAxes({0, 0, -1}, c.first, c.second, out);
        expectPoint(out, c.out, "constrained");
    }
}

TEST(WorkPlane, MappingAndProjectingRoundTrip)
{
    // The third frame stands upright: its y axis is world z, and its normal (0.8, -0.6, 0) is the
    // cross product of its x and y axes. It catches code that assumes a level plane.
    const Csys frames[] = {WorldFrame(), turnedFrame(),
                           Csys{{-4, 0.5, 2}, {{0.6, 0.8, 0, 0, 0, 1, 0.8, -0.6, 0}}}};
    for (const Csys& frame : frames) {
        const CWorkPlane plane(frame);
        const double uvs[][2] = {{3.5, -2}, {0, 7}, {-1.25, -1.25}};
        for (const auto& uv : uvs) {
            // The array is both input and output: plane coordinates go in and world coordinates
            // replace them.
            double values[3] = {uv[0], uv[1], 42}; // w is forced to 0
            plane.MapPlaneToWorld(values);
            const Point3 world{values[0], values[1], values[2]};
            double back[3] = {9, 9, 9};
            plane.ProjectPointToPlane(world, back);
            EXPECT_NEAR(back[0], uv[0], 1e-12);
            EXPECT_NEAR(back[1], uv[1], 1e-12);
            // This comparison is exact, so the third value has to be zero itself and not a
            // rounding residue.
            EXPECT_EQ(back[2], 0.0);
            // A point off the plane projects to the same coordinates.
            const Point3 lifted{world.x + 5 * frame.axes.m[6], world.y + 5 * frame.axes.m[7],
                                world.z + 5 * frame.axes.m[8]};
            plane.ProjectPointToPlane(lifted, back);
            EXPECT_NEAR(back[0], uv[0], 1e-12);
            EXPECT_NEAR(back[1], uv[1], 1e-12);
        }
    }
    // The turned plane's mapping goes along its own axes.
    const CWorkPlane turned(turnedFrame());
    double values[3] = {2, 1, 0};
    turned.MapPlaneToWorld(values);
    expectPoint({values[0], values[1], values[2]}, {0, 4, 3}, "turned mapping");
}

TEST(WorkPlane, FitToBoxUnitsAndGridBox)
{
    struct Case {
        const char* what;
        Box box;
        Point3 origin;
        double spacing, halfX, halfY;
    };
    const double E = DBL_MAX;
    // The half extents are whole cells, rounded up, plus the five margin cells. For the wide box
    // 50 / 4 = 12.5 gives 13 + 5 = 18 cells, or 72, and 25 / 4 gives 7 + 5 = 12 cells, or 48. A
    // box with no width or depth still moves the origin to its centre, here z 6 between 5 and 7.
    const Case cases[] = {
        {"wide box", {{0, 0, 0, 100, 50, 10}}, {50, 25, 5}, 4, 72, 48},
        {"deep box", {{-10, -20, 0, 10, 30, 0}}, {0, 5, 0}, 2, 20, 36},
        {"empty box keeps the grid", {{E, E, E, -E, -E, -E}}, {0, 0, 0}, 1, 25, 25},
        {"point box keeps the grid", {{3, 4, 5, 3, 4, 7}}, {3, 4, 6}, 1, 25, 25},
    };
    for (const Case& c : cases) {
        // Starting from a turned frame makes the axis check below meaningful: fitting must bring
        // back the world axes, even for the empty box.
        CWorkPlane plane(turnedFrame());
        plane.FitToBox(c.box);
        Csys frame{};
        plane.GetFrame(frame);
        // The inverted empty box has no centre, so its origin in the table is only a filler and is
        // not compared.
        if (c.box.v[0] != E) expectPoint(frame.origin, c.origin, c.what);
        const Csys world = WorldFrame();
        for (int i = 0; i < 9; ++i) EXPECT_EQ(frame.axes.m[i], world.axes.m[i]) << c.what;
        EXPECT_DOUBLE_EQ(plane.m_spacing, c.spacing) << c.what;
        EXPECT_DOUBLE_EQ(plane.m_halfExtentX, c.halfX) << c.what;
        EXPECT_DOUBLE_EQ(plane.m_halfExtentY, c.halfY) << c.what;
        EXPECT_EQ(plane.m_marginCells, 5) << c.what;
    }

    CWorkPlane plane;
    plane.SetOrigin({10, 0, 1});
    plane.ToMillimetres();
    // Lengths scale by 25.4, so 25 becomes 635, while the margin is a count of cells and stays 5.
    EXPECT_DOUBLE_EQ(plane.m_spacing, 25.4);
    EXPECT_DOUBLE_EQ(plane.m_halfExtentX, 635);
    EXPECT_DOUBLE_EQ(plane.m_halfExtentY, 635);
    EXPECT_EQ(plane.m_marginCells, 5);
    Point3 origin{};
    plane.GetOrigin(origin);
    expectPoint(origin, {10, 0, 1}, "the origin stays in its units");
    plane.ToInches();
    EXPECT_DOUBLE_EQ(plane.m_spacing, 1);
    EXPECT_DOUBLE_EQ(plane.m_halfExtentX, 25);

    // The grid box is measured along the world axes around the origin, flat at its z.
    plane.m_halfExtentX = 10;
    plane.m_halfExtentY = 0.2; // less than a cell still spans one
    Box box{};
    plane.GetGridBox(box);
    // The order is the three minimums, then the three maximums. Origin (10, 0, 1) with half
    // extents 10 and 0.2 gives x 0 to 20, y -0.2 to 0.2, and z 1 twice.
    const double want[6] = {0, -0.2, 1, 20, 0.2, 1};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(box.v[i], want[i]) << "grid box value " << i;
    // A plane read with no spacing, or one far below its extents, still spans its half extents.
    for (const double spacing : {0.0, 1e-300}) {
        // A cell count taken as half extent over spacing would be infinite for 0 and 1e301 for
        // 1e-300, so the box must not depend on converting such a count to an integer.
        plane.m_spacing = spacing;
        plane.GetGridBox(box);
        EXPECT_DOUBLE_EQ(box.v[0], 0) << spacing;
        EXPECT_DOUBLE_EQ(box.v[3], 20) << spacing;
        EXPECT_DOUBLE_EQ(box.v[4], 0.2) << spacing;
    }
}

TEST(WorkPlane, ComparisonIgnoresOnlyTheSnapFlag)
{
    const CWorkPlane base;
    CWorkPlane snapping;
    snapping.m_snap = 1;
    EXPECT_FALSE(base != snapping);
    const auto changed = [](auto change) {
        CWorkPlane plane;
        change(plane);
        return plane;
    };
    // Each variant differs from the default plane in one value. The order matters, because entries
    // 4 and 5 are read by index below.
    const CWorkPlane variants[] = {
        changed([](CWorkPlane& p) { p.m_spacing = 2; }),
        changed([](CWorkPlane& p) { p.m_marginCells = 4; }),
        changed([](CWorkPlane& p) { p.m_halfExtentX = 20; }),
        changed([](CWorkPlane& p) { p.m_halfExtentY = 20; }),
        changed([](CWorkPlane& p) { p.SetOriginZ(-0.5); }),
        changed([](CWorkPlane& p) { p.m_frame.axes.m[8] = -1; }),
    };
    for (const CWorkPlane& variant : variants) {
        EXPECT_TRUE(base != variant);
        EXPECT_TRUE(variant != base);
    }
    EXPECT_EQ(variants[4].GetOriginZ(), -0.5);
    Point3 o{}, x{}, z{};
    // Only m[8] was changed, so the frame is left-handed. The normal must come from the stored
    // axis; a cross product of x and y would give +1.
    variants[5].GetFrameVectors(o, x, z);
    expectPoint(x, {1, 0, 0}, "x axis");
    expectPoint(z, {0, 0, -1}, "normal");
}

namespace {

// One line of the feedback: both ends in window coordinates and the colour of the first.
struct FedBackLine {
    float x0, y0, x1, y1;
    float r, g, b;
};

// Runs `draw` in feedback mode and returns its lines; any other token fails the test.
template <typename Draw>
std::vector<FedBackLine> feedBackLines(Draw draw)
{
    std::vector<GLfloat> buffer(1 << 15);
    // OpenGL needs the buffer set before feedback mode is entered, and the vector must not be
    // resized until that mode is left.
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written, or a negative number on
    // overflow, in which case the loop below does not run.
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer overflow";
    std::vector<FedBackLine> lines;
    for (GLint i = 0; i < used;) {
        const bool isLine = buffer[i] == GLfloat(GL_LINE_TOKEN) || buffer[i] == GLfloat(GL_LINE_RESET_TOKEN);
        EXPECT_TRUE(isLine) << "unexpected feedback token " << buffer[i];
        // Other tokens have other lengths, so the position of the next one would be unknown.
        if (!isLine) break;
        const GLfloat* a = &buffer[i + 1];
        const GLfloat* b = &buffer[i + 8];
        lines.push_back({a[0], a[1], b[0], b[1], a[3], a[4], a[5]});
        // A line takes 15 floats: the token, then two vertices of x, y, z, r, g, b, a. That puts
        // the vertices at offsets 1 and 8.
        i += 15;
    }
    return lines;
}

} // namespace

class WorkPlaneGrid : public GlPixelTest {
protected:
    void SetUp() override
    {
        GlPixelTest::SetUp();
        // A skip in the base set-up does not leave this function, so the OpenGL calls below need
        // their own check.
        if (IsSkipped()) return;
        // Plane point (u, v) at window (u + 32, v + 32).
        glTranslated(32, 32, 0);
        CKdrDoc* doc = CKdrDoc::GetInstance();
        // The colours are packed with red in the lowest byte, so 0x804020 reads as red 0x20, green
        // 0x40, blue 0x80.
        doc->m_planeColors[0] = 0x0000FF; // x axis red
        doc->m_planeColors[1] = 0x00FF00; // y axis green
        doc->m_planeColors[2] = 0x804020; // grid (32, 64, 128)
    }
    void TearDown() override
    {
        CKdrDoc* doc = CKdrDoc::GetInstance();
        // The document is a shared instance, so colours left in it would carry over into later
        // tests.
        for (DWORD& colour : doc->m_planeColors) colour = 0;
        GlPixelTest::TearDown();
    }
};

TEST_F(WorkPlaneGrid, EachLineOnItsOwnWithTheAxisHalvesInTheirColours)
{
    // With a spacing of 1, a half extent of 25.3 must still draw 25 whole cells each way, so both
    // passes expect the same lines.
    for (const double half : {25.0, 25.3}) {
        CWorkPlane plane;
        plane.m_halfExtentX = half;
        plane.m_halfExtentY = half;
        glLineWidth(3.0f);
        glEnable(GL_LIGHTING);
        const std::vector<FedBackLine> lines = feedBackLines([&] { plane.Draw(); });
        // Two coloured axis halves come first, then 51 lines of constant x (indices 2 to 52) and
        // 51 of constant y (53 to 103).
        ASSERT_EQ(lines.size(), 2u + 51u + 51u) << "half extent " << half;
        const auto near = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
        const auto isLine = [&](const FedBackLine& l, float x0, float y0, float x1, float y1) {
            return near(l.x0, x0 + 32) && near(l.y0, y0 + 32) && near(l.x1, x1 + 32) && near(l.y1, y1 + 32);
        };
        EXPECT_TRUE(isLine(lines[0], 0, 0, 0, 25));
        EXPECT_TRUE(near(lines[0].g, 1) && near(lines[0].r, 0)) << "y axis green";
        EXPECT_TRUE(isLine(lines[1], 0, 0, 25, 0));
        EXPECT_TRUE(near(lines[1].r, 1) && near(lines[1].g, 0)) << "x axis red";
        for (int i = -25; i <= 25; ++i) {
            const FedBackLine& l = lines[2 + (i + 25)];
            // The positive half was already drawn in the axis colour, so the centre line covers
            // just the negative half and never paints over it.
            if (i == 0)
                EXPECT_TRUE(isLine(l, 0, 0, 0, -25)) << "the negative half of the y axis";
            else
                EXPECT_TRUE(isLine(l, i, 25, i, -25)) << "grid line x = " << i;
            EXPECT_TRUE(near(l.r, 32 / 255.0f) && near(l.g, 64 / 255.0f) && near(l.b, 128 / 255.0f));
        }
        for (int j = -25; j <= 25; ++j) {
            const FedBackLine& l = lines[53 + (j + 25)];
            if (j == 0)
                EXPECT_TRUE(isLine(l, 0, 0, -25, 0)) << "the negative half of the x axis";
            else
                EXPECT_TRUE(isLine(l, 25, j, -25, j)) << "grid line y = " << j;
            EXPECT_TRUE(near(l.b, 128 / 255.0f));
        }
        GLfloat width = 0;
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(width, 3.0f) << "line width restored";
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
        // Drawing leaves both switches on, so they are turned off before the next pass and the
        // next test.
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
    }
}

TEST_F(WorkPlaneGrid, ATurnedPlaneDrawsAlongItsAxesAndNoSpacingDrawsNothing)
{
    CWorkPlane plane(Csys{{2, 1, 0}, {{0, 1, 0, -1, 0, 0, 0, 0, 1}}});
    plane.m_halfExtentX = 3;
    plane.m_halfExtentY = 2;
    std::vector<FedBackLine> lines = feedBackLines([&] { plane.DrawGrid(); });
    // Half extents 3 and 2 at spacing 1 give 2 * 3 + 1 = 7 and 2 * 2 + 1 = 5 grid lines. The x
    // half goes from (2, 1) to (2, 4), which is window (34, 33) to (34, 36).
    ASSERT_EQ(lines.size(), 2u + 7u + 5u);
    // The x axis half runs from the origin along world y.
    EXPECT_NEAR(lines[1].x0, 34, 1e-3);
    EXPECT_NEAR(lines[1].y0, 33, 1e-3);
    EXPECT_NEAR(lines[1].x1, 34, 1e-3);
    EXPECT_NEAR(lines[1].y1, 36, 1e-3);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);

    // This spacing is above zero but would mean about 3e14 cells, so a test for zero alone would
    // not stop the drawing. An overflow also returns no lines, but the helper's own check reports
    // it.
    plane.m_spacing = 1e-14;
    lines = feedBackLines([&] { plane.Draw(); });
    EXPECT_TRUE(lines.empty());
}
