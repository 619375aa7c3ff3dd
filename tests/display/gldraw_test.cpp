/*
 * Checks triangle, line and colour drawing calls against a real OpenGL context, one small table of
 * cases per rule. Results are observed in three ways: pixels read back from the window, OpenGL
 * state such as current colour, normal and line width, and feedback mode, which returns the
 * emitted vertices themselves. The preset colours outlive a test, so their fixture restores them,
 * while OpenGL state goes away with each test's context.
 */
#include "display/gldraw.h"

#include "display/gl_context.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

namespace {

constexpr std::array<int, 3> kRedChannels{255, 0, 0};
constexpr std::array<int, 3> kBlack{0, 0, 0};

std::array<double, 4> currentColour()
{
    std::array<double, 4> rgba{};
    glGetDoublev(GL_CURRENT_COLOR, rgba.data());
    return rgba;
}

float currentLineWidth()
{
    GLfloat width = 0.0f;
    glGetFloatv(GL_LINE_WIDTH, &width);
    return width;
}

// Fills the window's middle with one triangle in the current colour.
void drawTriangleAtCentre()
{
    // At y = 24 this triangle spans x from 16 to 48, so the pixel (32, 24) that the colour tests
    // read is well inside it.
    const Point3 a{8, 8, 0}, b{56, 8, 0}, c{32, 56, 0};
    glBegin(GL_TRIANGLES);
    GLDRAWTriangle(&a, &b, &c);
    glEnd();
}

// One vertex of the GL_3D_COLOR_TEXTURE feedback: window position, colour
// and texture coordinates.
struct FedBackVertex {
    // The members follow the order of the feedback record, 3 + 4 + 4 = 11 floats.
    // feedBackTriangles takes its stride from the size of this struct, so a member added here
    // would break the parsing.
    float x, y, z;
    float rgba[4];
    float strq[4];
};

struct FedBackTriangle {
    FedBackVertex v[3];
};

// Runs `draw` in feedback mode and returns the triangles it produced; any
// other primitive fails the test.
template <typename Draw>
std::vector<FedBackTriangle> feedBackTriangles(Draw draw)
{
    // A triangle takes 2 + 3 * 11 = 35 floats, so 117 of them fit. On overflow glRenderMode
    // returns a negative count, the loop does not run and the result is empty.
    std::vector<GLfloat> buffer(4096);
    // The buffer has to be set before feedback mode is entered. While that mode is on, nothing
    // reaches the window.
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode is what yields the number of floats written.
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<FedBackTriangle> triangles;
    constexpr int kFloatsPerVertex = sizeof(FedBackVertex) / sizeof(float);
    for (GLint i = 0; i < used;) {
        EXPECT_EQ(buffer[i], GLfloat(GL_POLYGON_TOKEN)) << "unexpected feedback token";
        EXPECT_EQ(buffer[i + 1], 3.0f) << "polygon that is not a triangle";
        // The length of any other record is not known here, so parsing stops instead of reading on
        // from a wrong offset.
        if (buffer[i] != GL_POLYGON_TOKEN || buffer[i + 1] != 3.0f) break;
        FedBackTriangle triangle;
        for (int k = 0; k < 3; ++k) {
            const GLfloat* f = &buffer[i + 2 + k * kFloatsPerVertex];
            triangle.v[k] = {f[0], f[1], f[2], {f[3], f[4], f[5], f[6]}, {f[7], f[8], f[9], f[10]}};
        }
        triangles.push_back(triangle);
        i += 2 + 3 * kFloatsPerVertex;
    }
    return triangles;
}

} // namespace

class GldrawPresetColours : public GlPixelTest {
protected:
    void TearDown() override
    {
        // The presets live for the process; put back the start values so
        // the order the tests run in does not matter.
        GLDRAWSetColor0(0, 0, 0);
        GLDRAWSetColor1(0, 0, 0);
        GLDRAWSetColor2(1, 0, 0);
        // The base class comes last because it destroys the context.
        GlPixelTest::TearDown();
    }
};

TEST_F(GldrawPresetColours, StartAsBlackBlackRed)
{
    struct Case {
        int preset;
        std::array<int, 3> drawn;
    };
    const Case cases[] = {{0, kBlack}, {1, kBlack}, {2, kRedChannels}};
    for (const Case& c : cases) {
        // A colour that matches no preset, so a selection that did nothing would be noticed.
        glColor3d(0.2, 0.4, 0.6);
        GLDRAWSetColor(c.preset);
        const std::array<double, 4> rgba = currentColour();
        // Exact comparison works because the start values use only 0 and 1, which survive the
        // conversion to float and back.
        EXPECT_EQ(rgba[0], c.drawn[0] / 255.0) << "preset " << c.preset;
        EXPECT_EQ(rgba[1], c.drawn[1] / 255.0) << "preset " << c.preset;
        EXPECT_EQ(rgba[2], c.drawn[2] / 255.0) << "preset " << c.preset;
        glClear(GL_COLOR_BUFFER_BIT);
        drawTriangleAtCentre();
        EXPECT_EQ(pixel(32, 24), c.drawn) << "preset " << c.preset;
    }
}

TEST_F(GldrawPresetColours, OtherPresetNumbersLeaveTheColourUnchanged)
{
    // The numbers lie just above, just below and far outside the valid presets 0 to 2.
    for (int preset : {3, -1, 100}) {
        glColor3d(0.2, 0.4, 0.6);
        GLDRAWSetColor(preset);
        const std::array<double, 4> rgba = currentColour();
        EXPECT_NEAR(rgba[0], 0.2, 1e-6) << "preset " << preset;
        EXPECT_NEAR(rgba[1], 0.4, 1e-6) << "preset " << preset;
        EXPECT_NEAR(rgba[2], 0.6, 1e-6) << "preset " << preset;
        glClear(GL_COLOR_BUFFER_BIT);
        drawTriangleAtCentre();
        // The colour set above in 8-bit channels: 0.2 * 255 = 51, 0.4 * 255 = 102, 0.6 * 255 =
        // 153.
        EXPECT_EQ(pixel(32, 24), (std::array<int, 3>{51, 102, 153})) << "preset " << preset;
    }
}

TEST_F(GldrawPresetColours, SettersReplaceOnlyTheirOwnPreset)
{
    GLDRAWSetColor0(0.0, 1.0, 0.0);
    GLDRAWSetColor1(0.0, 0.0, 1.0);
    GLDRAWSetColor2(1.0, 1.0, 1.0);
    const std::array<int, 3> expected[] = {{0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int preset = 0; preset < 3; ++preset) {
        GLDRAWSetColor(preset);
        glClear(GL_COLOR_BUFFER_BIT);
        drawTriangleAtCentre();
        EXPECT_EQ(pixel(32, 24), expected[preset]) << "preset " << preset;
    }
    // Preset 1 changes after all three were set, and preset 0 must still draw green.
    GLDRAWSetColor1(0.5, 0.5, 0.5);
    GLDRAWSetColor(0);
    glClear(GL_COLOR_BUFFER_BIT);
    drawTriangleAtCentre();
    EXPECT_EQ(pixel(32, 24), expected[0]) << "setting preset 1 changed preset 0";
}

using GldrawTriangle = GlPixelTest;

TEST_F(GldrawTriangle, EmitsCornersInOrderWithFixedTextureCoordinates)
{
    const Point3 a{10, 12, 0}, b{50, 14, 0}, c{30, 52, 0};
    // Feedback reports window coordinates. Under the fixture's view these equal the world x and y,
    // so the corners can be compared directly.
    const std::vector<FedBackTriangle> triangles = feedBackTriangles([&] {
        glBegin(GL_TRIANGLES);
        GLDRAWTriangle(&a, &b, &c);
        glEnd();
    });
    ASSERT_EQ(triangles.size(), 1u);
    const Point3 corners[] = {a, b, c};
    const float texture[3][2] = {{0, 0}, {0, 1}, {1, 1}};
    for (int k = 0; k < 3; ++k) {
        const FedBackVertex& v = triangles[0].v[k];
        EXPECT_FLOAT_EQ(v.x, float(corners[k].x)) << "corner " << k;
        EXPECT_FLOAT_EQ(v.y, float(corners[k].y)) << "corner " << k;
        EXPECT_FLOAT_EQ(v.strq[0], texture[k][0]) << "corner " << k;
        EXPECT_FLOAT_EQ(v.strq[1], texture[k][1]) << "corner " << k;
    }
}

TEST_F(GldrawTriangle, NullCornerEmitsNothing)
{
    const Point3 a{10, 10, 0}, b{50, 10, 0}, c{30, 50, 0};
    const Point3 d{10, 40, 0}, e{20, 40, 0}, f{15, 50, 0};
    // A null call between two triangles must not add a vertex that would
    // shift the assembly of the following triangle.
    const std::vector<FedBackTriangle> triangles = feedBackTriangles([&] {
        glBegin(GL_TRIANGLES);
        GLDRAWTriangle(&a, &b, &c);
        GLDRAWTriangle(nullptr, &b, &c);
        GLDRAWTriangle(&a, nullptr, &c);
        GLDRAWTriangle(&a, &b, nullptr);
        GLDRAWTriangle(&d, &e, &f);
        glEnd();
    });
    // Had each null call emitted its two remaining corners, the six extra vertices would have
    // formed two more triangles, giving four here.
    ASSERT_EQ(triangles.size(), 2u);
    EXPECT_FLOAT_EQ(triangles[1].v[0].x, float(d.x));
    EXPECT_FLOAT_EQ(triangles[1].v[2].y, float(f.y));

    glColor3d(1, 1, 1);
    glBegin(GL_TRIANGLES);
    GLDRAWTriangle(nullptr, &b, &c);
    glEnd();
    EXPECT_EQ(drawnRowsInColumn(30), 0);
}

TEST_F(GldrawTriangle, IsLitByItsUnitFaceNormal)
{
    // Light along (0, 0.6, 0.8); the lit grey of a white face is 255 times
    // the cosine between its normal and the light. The edges are long and
    // not at right angles, so an unnormalised normal would show too.
    struct Case {
        const char* what;
        Point3 a, b, c;
        double cosine;
    };
    // The third case has edges (40, 0, 0) and (20, 40, -30), whose cross product (0, 1200, 1600)
    // has length 2000 and gives the normal (0, 0.6, 0.8), the light direction itself. The fourth
    // gives (0, -1, 1) / sqrt(2), so the cosine is (0.8 - 0.6) / sqrt(2) and the grey is 36.
    const Case cases[] = {
        {"facing +z", {10, 10, 0}, {50, 10, 0}, {30, 50, 0}, 0.8},
        {"facing -z (wound the other way)", {10, 10, 0}, {30, 50, 0}, {50, 10, 0}, 0.0},
        {"facing the light", {10, 10, 0}, {50, 10, 0}, {30, 50, -30}, 1.0},
        {"tilted 45 degrees towards -y", {10, 10, 0}, {50, 10, 0}, {30, 50, 40}, 0.2 / std::sqrt(2.0)},
    };
    lightFrom({0.0, 0.6, 0.8});
    for (const Case& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3d(1, 1, 1);
        glBegin(GL_TRIANGLES);
        GLDRAWTriangle(&c.a, &c.b, &c.c);
        glEnd();
        const int grey = int(std::lround(255 * c.cosine));
        // The cases differ only in depth and winding, so this pixel is inside the triangle in each
        // of them.
        const std::array<int, 3> drawn = pixel(30, 24);
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(drawn[channel], grey, 2) << c.what;
        }
    }
    glDisable(GL_LIGHTING);
}

// The normal OpenGL holds after the triangle was emitted.
static std::array<float, 3> normalAfterTriangle(const Point3& a, const Point3& b, const Point3& c)
{
    // A start value that no case expects: if the triangle call set no normal, this would be read
    // back and the comparison would fail.
    glNormal3f(0.3f, 0.3f, 0.3f);
    glBegin(GL_TRIANGLES);
    GLDRAWTriangle(&a, &b, &c);
    glEnd();
    std::array<float, 3> normal{-1, -1, -1};
    glGetFloatv(GL_CURRENT_NORMAL, normal.data());
    return normal;
}

TEST_F(GldrawTriangle, NormalFollowsTheWindingAtAnyScale)
{
    struct Case {
        const char* what;
        Point3 a, b, c;
        std::array<float, 3> normal;
    };
    // A plain cross product fails on the last two cases: 1e200 * 1e200 overflows a double, and
    // 1e-200 * 1e-200 underflows to zero. The expected normals are still of unit length.
    const Case cases[] = {
        {"unit, clockwise seen from +z", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {"in the xz plane", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"huge coordinates", {0, 0, 0}, {0, 1e200, 0}, {1e200, 0, 0}, {0, 0, -1}},
        {"tiny coordinates", {0, 0, 0}, {1e-200, 0, 0}, {0, 0, 1e-200}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        const std::array<float, 3> normal = normalAfterTriangle(c.a, c.b, c.c);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(normal[k], c.normal[k], 1e-6) << c.what;
        }
    }
}

TEST_F(GldrawTriangle, DegenerateCornersGetTheNormalPlusZ)
{
    struct Case {
        const char* what;
        Point3 a, b, c;
    };
    // In each case the edges are parallel or zero, so the cross product is zero and has no
    // direction. The collinear case, for example, crosses (1, 1, 1) with (3, 3, 3).
    const Case cases[] = {
        {"first two coincide", {1, 2, 3}, {1, 2, 3}, {5, 6, 7}},
        {"last two coincide", {1, 2, 3}, {5, 6, 7}, {5, 6, 7}},
        {"all three coincide", {4, 4, 4}, {4, 4, 4}, {4, 4, 4}},
        {"collinear", {0, 0, 0}, {1, 1, 1}, {3, 3, 3}},
        {"folded back on itself", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::array<float, 3> normal = normalAfterTriangle(c.a, c.b, c.c);
        // Compared exactly, since the fallback is a fixed vector and not a computed one.
        EXPECT_EQ(normal[0], 0.0f) << c.what;
        EXPECT_EQ(normal[1], 0.0f) << c.what;
        EXPECT_EQ(normal[2], 1.0f) << c.what;
    }
}

class GldrawLines : public GlPixelTest {
protected:
    // A horizontal line through the window's middle, on a half-pixel row so
    // that odd and even widths both cover whole rows.
    const Point3 start_{2.0, 32.5, 0.0};
    const Point3 end_{62.0, 32.5, 0.0};

    // Column 32 crosses the line between its ends at x = 2 and x = 62, so the rows drawn there are
    // its width in pixels.
    int thickness() const { return drawnRowsInColumn(32); }
};

TEST_F(GldrawLines, WideLinesDrawAtTheClampedWidthAndRestoreTheOldOne)
{
    struct Case {
        double requested;
        int rows; // below one pixel, a line still covers one row
    };
    const Case cases[] = {{25, 10}, {10, 10}, {3, 3}, {0.1, 1}};
    for (const Case& c : cases) {
        for (bool coloured : {false, true}) {
            // The old width differs from every requested and clamped width, so a missing restore
            // shows up below.
            glLineWidth(2.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glColor3d(1, 1, 0);
            if (coloured) {
                // The leading 4 must not affect the colour: both variants are expected to draw in
                // the yellow set above.
                GLDRAWColorWideLine(4, c.requested, &start_, &end_);
            } else {
                GLDRAWWideLine(c.requested, &start_, &end_);
            }
            EXPECT_EQ(thickness(), c.rows) << "width " << c.requested << (coloured ? " coloured" : "");
            EXPECT_EQ(pixel(32, 32), (std::array<int, 3>{255, 255, 0})) << "width " << c.requested;
            EXPECT_EQ(currentLineWidth(), 2.0f) << "width " << c.requested << (coloured ? " coloured" : "");
        }
    }
}

TEST_F(GldrawLines, SetLineWidthClampsAndReturnsTheOldWidth)
{
    struct Case {
        double requested;
        float kept;
    };
    // Widths are kept within 0.5 to 10. Zero, negative values and NaN all end at the lower bound.
    const Case cases[] = {{25, 10}, {10, 10},  {10.5, 10},         {3, 3}, {0.5, 0.5}, {0.1, 0.5},
                          {0, 0.5}, {-4, 0.5}, {std::nan(""), 0.5}};
    float before = 1.0f;
    glLineWidth(before);
    for (const Case& c : cases) {
        // The cases form a chain: each call must return what the previous one kept. The second
        // call, for example, returns 10 and not the 25 that was asked for before it.
        EXPECT_EQ(GLDRAWSetLineWidth(c.requested), before) << "width " << c.requested;
        EXPECT_EQ(currentLineWidth(), c.kept) << "width " << c.requested;
        before = c.kept;
    }
    GLDRAWSetLineWidth(25);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3d(1, 1, 1);
    glBegin(GL_LINES);
    // Drawn with plain OpenGL calls to show that the clamped width is really in force. Passing the
    // address of x relies on x, y and z lying next to each other in Point3.
    glVertex3dv(&start_.x);
    glVertex3dv(&end_.x);
    glEnd();
    EXPECT_EQ(thickness(), 10);
}

TEST_F(GldrawLines, ColorLineDrawsInTheCurrentColourAndWidth)
{
    glLineWidth(4.0f);
    glColor3d(0, 1, 0);
    // The 3 changes neither colour nor width: the line is expected in green and 4 pixels thick.
    GLDRAWColorLine(3, &start_, &end_);
    EXPECT_EQ(thickness(), 4);
    EXPECT_EQ(pixel(32, 32), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(currentLineWidth(), 4.0f);
}

TEST_F(GldrawLines, MissingEndDrawsNothing)
{
    glLineWidth(3.0f);
    glColor3d(1, 1, 1);
    GLDRAWColorLine(1, nullptr, &end_);
    GLDRAWWideLine(5, &start_, nullptr);
    GLDRAWColorWideLine(2, 5, nullptr, nullptr);
    // The window still has the background from SetUp, so a single stray pixel in this column would
    // be counted.
    EXPECT_EQ(thickness(), 0);
    EXPECT_EQ(currentLineWidth(), 3.0f);
}
