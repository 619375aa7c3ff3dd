// What the view interface draws for model objects and dimension pieces, read back through OpenGL feedback:
// the curve's start point in the colour its flags choose, a surface's lines and triangles by its flags and the
// view state's switches, the arrow head's outline and two fills, the tool by display mode, the colour services
// as tables, and the raw OpenGL state each service leaves on.

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <cmath>
#include <functional>
#include <vector>

#include "database/MDataBase.h"
#include "database/MCurve.h"
#include "dimensions/DimensionAngle.h"
#include "dimensions/DimensionArc.h"
#include "dimensions/DimensionLinear.h"
#include "dimensions/DimensionObject.h"
#include "dimensions/DimensionPolygon.h"
#include "display/MDBaseViewInterface.h"
#include "display/ViewState.h"
#include "display/gl_context.h"
#include "display/viewdraw.h"
#include "framework/KdrDoc.h"
#include "framework/Layer.h"
#include "kernel/foundation/array.h"
#include "kernel/kernel_test_support.h"
#include "kernel/mesh/mesh_fixture.h"
#include "kernel/shapes/tool.h"
#include "platform/mfc/snap_support.h"
#include "platform/opennurbs/ON_Viewport.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoView.h"
#include "platform/rhino/CRhinoViewport.h"

namespace {

// The primitives of one feedback pass: points with their first colour, lines, polygons.
struct Fed {
    // One entry for each point token, in drawing order, so pointColours[0] is the colour of the
    // first point drawn; channels are rounded back to 0..255.
    std::vector<std::array<int, 3>> pointColours;
    int points = 0, lines = 0, polygons = 0;
    // The colour at each line's first vertex only. A colour change along a line would not show
    // here.
    std::vector<std::array<int, 3>> lineColours;
};

// Runs the callable with OpenGL in feedback mode, where primitives are still transformed and
// clipped but come back as a stream of floats instead of reaching the pixels, then counts that
// stream by token. Whatever is clipped away entirely leaves no token, so the tests must keep their
// coordinates inside the window for the counts to hold.
template <typename Draw>
Fed FeedBack(Draw draw)
{
    // Room for about a million floats. A triangle takes 23 of them: the token, the vertex count
    // and three vertices of seven.
    std::vector<GLfloat> buffer(1 << 20);
    // The buffer has to be given before the switch to GL_FEEDBACK, which is an error without one.
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written, or a negative number when the
    // buffer was too small.
    const GLint used = glRenderMode(GL_RENDER);
    // An EXPECT, since ASSERT cannot be used in a function that returns a value. After an overflow
    // the loop below does not run and the result is empty.
    EXPECT_GE(used, 0) << "feedback buffer overflow";
    Fed fed;
    constexpr int kVertex = 7; // x, y, z, r, g, b, a
    // Takes the index of a vertex's first float; the colour follows x, y and z. Rounding matters,
    // because 200 / 255 held as a float may come back slightly under 200 and would be cut to 199.
    const auto colourAt = [&](GLint i) {
        return std::array<int, 3>{int(std::lround(buffer[i + 3] * 255)), int(std::lround(buffer[i + 4] * 255)),
                                  int(std::lround(buffer[i + 5] * 255))};
    };
    // The index moves only inside the body: one step for the token, then exactly the length of
    // that token's data. A wrong length in one branch would make the next read take a coordinate
    // for a token.
    for (GLint i = 0; i < used;) {
        const GLfloat token = buffer[i++];
        if (token == GL_POINT_TOKEN) {
            ++fed.points;
            fed.pointColours.push_back(colourAt(i));
            i += kVertex;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            // A strip or loop arrives as one token for each segment, so this counts segments, not
            // draw calls. The reset token marks a restarted line stipple and has the same data.
            ++fed.lines;
            fed.lineColours.push_back(colourAt(i));
            i += 2 * kVertex;
        } else if (token == GL_POLYGON_TOKEN) {
            ++fed.polygons;
            // The float after the token is the vertex count n, followed by n vertices: 1 + 3 * 7 =
            // 22 floats for a triangle. Clipping may add corners, but it stays one polygon.
            i += 1 + int(buffer[i]) * kVertex;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else if (token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN || token == GL_COPY_PIXEL_TOKEN) {
            // Bitmaps and pixel copies carry one vertex for the raster position. They are stepped
            // over without being counted, so zero counts say nothing about them.
            i += kVertex;
        } else {
            // The data length of an unknown token is unknown too, so reading cannot go on from
            // here.
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
    }
    return fed;
}

// Widens the record's channels to int, so that it compares directly with the colours read by
// FeedBack.
std::array<int, 3> Rgb(const ColorRGB& c) { return {c.red, c.green, c.blue}; }

// Gives every test a view interface bound to its own view state, and a known background in the
// document's display settings. Tests change state_ and display() between draws and expect the next
// draw to follow them.
class ViewModelDraw : public GlPixelTest {
protected:
    void SetUp() override
    {
        GlPixelTest::SetUp();
        VIEWUseOpenGL();
        display().backgroundColor = 0x00204060; // red 0x60, green 0x40, blue 0x20
    }
    void TearDown() override
    {
        // The settings belong to the document singleton and outlive the fixture, so they go back
        // to their defaults here; otherwise the shading style or tool mode of one test would reach
        // the next.
        display() = KdrDisplaySettings{};
        GlPixelTest::TearDown();
    }
    static KdrDisplaySettings& display() { return CKdrDoc::GetInstance()->m_display; }

    CViewState state_;
    // Holds the address of state_, so state_ is declared first and destroyed last. It starts with
    // a null view; only the dome test sets one.
    MDBaseViewInterface view_{nullptr, &state_};
};

// The packed background of SetUp with its low byte first: 0x00204060 gives red 0x60, green 0x40,
// blue 0x20.
constexpr std::array<int, 3> kBackgroundRgb{0x60, 0x40, 0x20};
// Each channel taken from 255: (96, 64, 32) becomes (159, 191, 223).
constexpr std::array<int, 3> kInverseRgb{255 - 0x60, 255 - 0x40, 255 - 0x20};

TEST_F(ViewModelDraw, CurveStartPointColourByFlags)
{
    ElemArray* points = nullptr;
    ASSERT_EQ(ARRCreate(sizeof(Point3), 4, 4, &points), 0);
    for (const Point3& p : {Point3{10, 10, 0}, Point3{30, 20, 0}, Point3{50, 50, 0}}) ARRAppend(&p, points);
    const Point3 start{10, 10, 0}, middle{30, 20, 0}, tangent{1, 0, 0};
    struct Case {
        const char* name;
        int flags;
        std::array<int, 3> rgb;
    };
    // The erased flag is looked at before the highlight: 0x80 | 0x1000 still draws in (96, 64,
    // 32). For a curve 0x3000 gives the plain inverse, unlike dimension pieces and surfaces, which
    // have a separate colour for both flags together.
    const Case cases[] = {
        {"as given", 0, {10, 200, 30}},
        {"erased", 0x80, kBackgroundRgb},
        {"erased wins over highlighted", 0x80 | 0x1000, kBackgroundRgb},
        {"highlighted", 0x1000, kInverseRgb},
        {"selected", 0x2000, kInverseRgb},
        {"both", 0x3000, kInverseRgb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made afresh for each case, because DrawCurve writes the drawn colour back into it.
        ColorRGB colour{10, 200, 30};
        const Fed fed = FeedBack([&] {
            EXPECT_EQ(view_.DrawCurve(points, true, true, &start, &middle, &tangent, &colour, 0, c.flags), 0);
        });
        // Stops the test here when no point came back, since the next line reads the first colour.
        ASSERT_EQ(fed.points, 1);
        EXPECT_EQ(fed.pointColours[0], c.rgb);
        EXPECT_EQ(Rgb(colour), c.rgb) << "the colour record holds the colour drawn";
        EXPECT_EQ(fed.lines, 0) << "polylines draw nothing";
    }
    // Without the start switch a longer list shows nothing; a one-point list shows its point.
    ColorRGB colour{1, 2, 3};
    EXPECT_EQ(FeedBack([&] { view_.DrawCurve(points, false, false, &start, &middle, &tangent, &colour, 0, 0); }).points,
              0);
    // Turns the same list into a one-point list in place; its storage is left alone and is still
    // freed below.
    points->count = 1;
    EXPECT_EQ(FeedBack([&] { view_.DrawCurve(points, false, false, &start, &middle, &tangent, &colour, 0, 0); }).points,
              1);
    ARRFree(points);
}

TEST_F(ViewModelDraw, SurfaceByFlagsAndViewStateSwitches)
{
    // A flat 3 x 3 grid facing the viewer, 20 pixels a cell: 18 triangles, 33 edges, the 12 boundary edges the
    // only feature edges and, seen from above, the only silhouettes.
    meshtest::Arrays grid;
    // Point (i, j) gets the index 4 * i + j, and its coordinates run from 2 to 62.
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 3; ++j) grid.points.push_back({2.0 + 20 * i, 2.0 + 20 * j, 0});
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // a is the cell's corner and b its neighbour in x. The triangles (a, b, b + 1) and (a,
            // b + 1, a + 1) share a diagonal; the first cell gives 0, 4, 5 and 0, 5, 1,
            // counter-clockwise seen from +z. The 9 diagonals and 24 cell sides make the 33 edges.
            const int a = 4 * i + j, b = 4 * (i + 1) + j;
            for (int k : {a, b, b + 1, a, b + 1, a + 1}) grid.indices.push_back(k);
        }
    Mesh* mesh = meshtest::fromArrays(grid);
    ASSERT_NE(mesh, nullptr);
    struct Case {
        const char* name;
        int shaded, allEdges, edgesOver, extraWire, style, flags;
        int lines, triangles;
    };
    // The rows also fix which switch wins. Feature edges and silhouettes are drawn separately, so
    // the wire view with both has 12 + 12 = 24 lines although they are the same edges here. Flag
    // 0x800 fills even in the style that otherwise draws no triangles, 0x3000 keeps to the 12
    // outline edges though every edge is asked for, and the erased flag beats the silhouette flag.
    const Case cases[] = {
        {"shaded, edges over the shading", 1, 1, 1, 0, 32799, 0, 12, 18},
        {"shaded alone: only the triangles", 1, 1, 0, 0, 32799, 0, 0, 18},
        {"flat shading", 1, 0, 1, 0, 32798, 0, 12, 18},
        {"another shading style draws no triangles", 1, 0, 1, 0, 32797, 0, 12, 0},
        {"wire, every edge", 0, 1, 0, 0, 32799, 0, 33, 0},
        {"wire, feature edges", 0, 0, 0, 0, 32799, 0, 12, 0},
        {"wire with the silhouettes too", 0, 0, 0, 1, 32799, 0, 24, 0},
        {"highlighted: the outline", 1, 1, 1, 0, 32799, 0x1000, 12, 0},
        {"selected: the mesh drawing", 1, 1, 1, 0, 32799, 0x2000, 12, 18},
        {"both: the outline", 0, 1, 0, 0, 32799, 0x3000, 12, 0},
        {"silhouettes", 1, 1, 1, 0, 32799, 0x400, 12, 0},
        {"filled, shaded", 1, 1, 0, 0, 32799, 0x800, 0, 18},
        {"filled, wire", 0, 1, 0, 0, 32797, 0x800, 0, 18},
        {"erased", 1, 1, 1, 0, 32799, 0x80 | 0x400, 0, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state_.shaded = c.shaded;
        state_.allEdges = c.allEdges;
        state_.edgesOverShading = c.edgesOver;
        state_.extraWire = c.extraWire;
        display().shadingStyle = c.style;
        ColorRGB colour{10, 200, 30};
        // With any flag set DrawSurface must return true; for flags 0 its result is left unchecked
        // and only the drawing counts.
        const Fed fed = FeedBack([&] { EXPECT_TRUE(view_.DrawSurface(mesh, &colour, c.flags) || c.flags == 0); });
        EXPECT_EQ(fed.lines, c.lines);
        EXPECT_EQ(fed.polygons, c.triangles);
    }
    // Highlighted alone shows the feature edges in the inverse background colour.
    ColorRGB colour{10, 200, 30};
    // The other switches stay as the last case left them, with every edge asked for; the highlight
    // flag alone decides on the outline.
    state_.shaded = 0;
    const Fed outline = FeedBack([&] { view_.DrawSurface(mesh, &colour, 0x1000); });
    ASSERT_FALSE(outline.lineColours.empty());
    EXPECT_EQ(outline.lineColours[0], kInverseRgb);
    MESHFree(&mesh);
}

TEST_F(ViewModelDraw, ColourServices)
{
    struct Background {
        DWORD packed;
        std::array<int, 3> inverse, highlightSelected, filled;
    };
    // The filled colour is the background times 1.1, cut to a whole number: 96, 64, 32 give 105.6,
    // 70.4, 35.2 and so 105, 70, 35. The colour for highlighted and selected together is 255 minus
    // that. In the light row red 255 and blue 240 reach the limit, while green 230 becomes 253.
    const Background backgrounds[] = {
        {0x00204060, kInverseRgb, {255 - 105, 255 - 70, 255 - 35}, {105, 70, 35}},
        // A light background: 1.1 times held at 255, not wrapped round to a dark fill.
        {0x00F0E6FF, {0, 25, 15}, {0, 2, 0}, {255, 253, 255}},
        {0x00000000, {255, 255, 255}, {255, 255, 255}, {0, 0, 0}},
    };
    for (const Background& b : backgrounds) {
        SCOPED_TRACE(b.packed);
        display().backgroundColor = b.packed;
        ColorRGB c{};
        view_.GetInverseBackgroundColor(&c);
        EXPECT_EQ(Rgb(c), b.inverse);
        view_.GetHighlightSelectedColor(&c);
        EXPECT_EQ(Rgb(c), b.highlightSelected);
        // Piece colours by flags.
        const ColorRGB background{uint16_t(b.packed & 0xFF), uint16_t((b.packed >> 8) & 0xFF),
                                  uint16_t((b.packed >> 16) & 0xFF)};
        // Without flags a piece has the fixed colour (250, 150, 0), whatever the background.
        // Erased wins over highlighted, either single flag gives the inverse, and the two together
        // give the colour derived from the lifted background.
        const struct {
            int flags;
            std::array<int, 3> rgb;
        } pieces[] = {{0, {250, 150, 0}}, {0x80 | 0x1000, Rgb(background)}, {0x1000, b.inverse},
                      {0x2000, b.inverse}, {0x3000, b.highlightSelected}};
        for (const auto& p : pieces) {
            view_.GetPieceColor(&c, p.flags);
            EXPECT_EQ(Rgb(c), p.rgb) << p.flags;
        }
        // Surface colours: filled under edges or in a wire view lifts the background, shaded alone keeps it.
        const ColorRGB given{10, 200, 30};
        // The order of precedence shows in the combined flags: erased beats filled, highlighted
        // beats filled, and 0x3000 decides even when the silhouette flag is set. With none of
        // these the given colour passes through unchanged.
        const struct {
            int shaded, edgesOver, flags;
            std::array<int, 3> rgb;
        } surfaces[] = {
            {1, 1, 0x800, b.filled},           {0, 0, 0x800, b.filled},
            {1, 0, 0x800, {10, 200, 30}},      {1, 0, 0x800 | 0x1000, b.inverse},
            {1, 1, 0x400 | 0x3000, b.highlightSelected}, {1, 1, 0x80 | 0x800, Rgb(background)},
            {0, 0, 0, {10, 200, 30}},
        };
        for (const auto& s : surfaces) {
            state_.shaded = s.shaded;
            state_.edgesOverShading = s.edgesOver;
            // Cleared for each row, so a colour left by the row before cannot pass for this one's
            // result.
            ColorRGB out{};
            view_.GetSurfaceColor(&given, &out, s.flags);
            EXPECT_EQ(Rgb(out), s.rgb) << s.flags << " shaded " << s.shaded;
        }
    }
}

TEST_F(ViewModelDraw, ArrowHeadOutlineAndTwoFillsLeavingTheNormal)
{
    const Point3 triangle[3] = {{10, 10, 0}, {40, 12, 0}, {20, 40, 0}};
    const Point3 normal{0, 0, 1};
    // A second copy goes to the calls, so that a change made through the pointer shows against the
    // untouched normal.
    Point3 callers = normal;
    ColorRGB colour{};
    // The head is outlined by three lines and filled twice, which is why one triangle counts as
    // two polygons. The colour record starts black and is filled in by the service from the flags.
    const Fed fed = FeedBack([&] { view_.DrawArrowHead(triangle, &callers, &colour, 0, 0); });
    EXPECT_EQ(fed.lines, 3);
    EXPECT_EQ(fed.polygons, 2);
    ASSERT_EQ(fed.lineColours.size(), 3u);
    EXPECT_EQ(fed.lineColours[0], (std::array<int, 3>{250, 150, 0}));
    EXPECT_EQ(callers.x, normal.x);
    EXPECT_EQ(callers.z, normal.z) << "the caller's normal is not negated";
    // The fill on its own has no outline but the same two polygons, and flag 0x1000 turns the
    // piece colour into the inverse background.
    const Fed filled = FeedBack([&] { view_.DrawFilledTriangle(triangle, &callers, &colour, 0, 0x1000); });
    EXPECT_EQ(filled.lines, 0);
    EXPECT_EQ(filled.polygons, 2);
    EXPECT_EQ(Rgb(colour), kInverseRgb);
    const Point3 a{5, 5, 0}, b{50, 50, 0};
    // Two services share one pass. The counts stay apart because the segment yields only a line
    // token and the point only a point token.
    const Fed segment = FeedBack([&] {
        view_.DrawSegment(&a, &b, &colour, 0, 0x80);
        view_.DrawPoint(&b, &colour, 0, 0);
    });
    EXPECT_EQ(segment.lines, 1);
    EXPECT_EQ(segment.lineColours[0], kBackgroundRgb);
    EXPECT_EQ(segment.points, 1);
    // Arcs and labels go to hooks that draw nothing.
    const Point3 arc[3] = {{10, 10, 0}, {20, 20, 0}, {30, 10, 0}};
    const Fed hooks = FeedBack([&] {
        view_.DrawAngleArc(arc, &colour, 0, 0, 0.01);
        view_.DrawArc(arc, &colour, 0, 0, 0.01);
        view_.DrawLabelText(CString(std::wstring(300, L'x').c_str()), &a, nullptr, &colour, 0);
    });
    // Counts are never negative, so a zero sum means that each one is zero.
    EXPECT_EQ(hooks.lines + hooks.points + hooks.polygons, 0);
}

// Switches the states off, calls one service and looks at what is on afterwards. Callers that draw
// next inherit this state, so a service that stops setting it changes their picture, not its own.
TEST_F(ViewModelDraw, RawStateOnAfterEveryService)
{
    Mesh* mesh = meshtest::fromArrays(meshtest::kUnitSquare);
    ASSERT_NE(mesh, nullptr);
    const Point3 a{5, 5, 0}, b{50, 50, 0};
    const Point3 triangle[3] = {{10, 10, 0}, {40, 12, 0}, {20, 40, 0}};
    const Point3 normal{0, 0, 1};
    ColorRGB colour{};
    struct Case {
        const char* name;
        std::function<void()> draw;
        // True asks for the state to be on afterwards. False means that it is not checked, not
        // that it must be off.
        bool depth, lights;
    };
    const Case cases[] = {
        {"curve", [&] { view_.DrawCurve(nullptr, true, false, &a, &a, &a, &colour, 0, 0); }, true, false},
        {"surface", [&] { view_.DrawSurface(mesh, &colour, 0); }, false, true},
        {"surface outline", [&] { view_.DrawSurface(mesh, &colour, 0x1000); }, false, true},
        {"silhouettes", [&] { view_.DrawSurface(mesh, &colour, 0x400); }, false, true},
        {"filled", [&] { view_.DrawSurface(mesh, &colour, 0x800); }, false, true},
        {"arrow head", [&] { view_.DrawArrowHead(triangle, &normal, &colour, 0, 0); }, true, true},
        {"segment", [&] { view_.DrawSegment(&a, &b, &colour, 0, 0); }, true, true},
        {"point", [&] { view_.DrawPoint(&a, &colour, 0, 0); }, true, true},
        {"label", [&] { view_.DrawLabelText(CString(L"12.5"), &a, nullptr, &colour, 0); }, true, true},
        {"stroke text",
         [&] {
             const Point3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
             view_.DrawStrokeText(CString(L"7"), &a, &x, &y, &z, &colour, 0);
         },
         true, true},
    };
    // Every service runs under both settings of the shaded switch, since the state it leaves must
    // not depend on the path taken inside.
    for (const bool shaded : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            state_.shaded = shaded;
            // Switched off before each call, so whatever is on afterwards was switched on by that
            // service and not by the one before.
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_LIGHTING);
            glDisable(GL_LIGHT0);
            GLint depthBefore = 0;
            // Taken just before the call: an unmatched push would show as a greater depth, and an
            // extra pop as a smaller one.
            glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
            c.draw();
            if (c.depth) {
                EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
            }
            // Lighting has no column in the table because every service must leave it on, the
            // curve included.
            EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
            if (c.lights) {
                EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
            }
            EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
            GLint depthAfter = 0;
            glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
            EXPECT_EQ(depthAfter, depthBefore) << "matrices pushed are popped";
            // Reading the error also clears it, so a failure is reported under the case that
            // caused it rather than under a later one.
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
    MESHFree(&mesh);
}

TEST_F(ViewModelDraw, ToolByDisplayMode)
{
    MTool* tool = nullptr;
    ASSERT_EQ(TOOLCreate(L"ball", 1, 20, 10, 30, 50, 0, 0, 0, 0, TOOL_BALL, 0, 0, nullptr, &tool), 0);
    const Point3 at{32, 32, 0}, axis{0, 1, 0};
    struct Case {
        int mode;
        bool lines, triangles, stippleWhileDrawing;
    };
    // Mode 0 draws filled triangles, 1 only lines, 2 triangles through a stipple and 3 nothing.
    const Case cases[] = {
        {0, false, true, false},
        {1, true, false, false},
        {2, false, true, true},
        {3, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        display().toolDisplayMode = c.mode;
        // Starts from a known state, so the check after the draw speaks of this call alone.
        glDisable(GL_POLYGON_STIPPLE);
        const Fed fed = FeedBack([&] { view_.DrawTool(tool, &at, &axis, nullptr); });
        // Only whether there are lines or triangles is compared; their number depends on how
        // finely the tool is divided.
        EXPECT_EQ(fed.lines > 0, c.lines);
        EXPECT_EQ(fed.polygons > 0, c.triangles);
        EXPECT_FALSE(glIsEnabled(GL_POLYGON_STIPPLE)) << "the stipple is switched off again";
        if (c.mode == 2) {
            // The stipple is 32 rows of 32 bits, four bytes a row, so 128 bytes. OpenGL keeps the
            // pattern after stippling is disabled, which lets it be read back here.
            GLubyte pattern[128] = {};
            glGetPolygonStipple(pattern);
            const GLubyte rows[4] = {0xEE, 0x55, 0xAA, 0x55};
            // The four row values repeat down the pattern: row 5 has to equal rows[1] in each of
            // its four bytes.
            for (int row = 0; row < 32; ++row)
                for (int k = 0; k < 4; ++k) EXPECT_EQ(pattern[4 * row + k], rows[row % 4]) << row;
        }
        // The wire form ignores the mode but for 3.
        const Fed wire = FeedBack([&] { view_.DrawToolWire(tool, &at, &axis, nullptr); });
        EXPECT_EQ(wire.lines > 0, c.mode != 3);
        EXPECT_EQ(wire.polygons, 0);
    }
    // Back to the mode that draws triangles, so an empty result below comes from the null tool and
    // not from the mode.
    display().toolDisplayMode = 0;
    const Fed none = FeedBack([&] { view_.DrawTool(nullptr, &at, &axis, nullptr); });
    EXPECT_EQ(none.lines + none.polygons + none.points, 0);
    TOOLFree(&tool);
}

} // namespace

namespace {

// Silhouettes of a dome seen from the host's perspective camera: the boundary, feature and sign-changing edges
// that tests/tools/silhouette_reference.py finds with NumPy.
TEST_F(ViewModelDraw, DomeSilhouettesEqualTheReference)
{
    // The standard views have to exist before one can be found by name.
    ASSERT_TRUE(RhinoApp().CreateStandardViews(320, 240));
    CRhinoView* view = RhinoApp().FindView(L"Perspective");
    ASSERT_NE(view, nullptr);
    // The silhouettes depend on the eye of this view, while the fixture still maps world x and y
    // to pixels. The edges are therefore chosen by the perspective camera but drawn flat, where
    // they can be matched to vertices.
    view_.SetView(view);
    // Five rings from the pole to the equator, 16 segments: the bottom left open.
    meshtest::Arrays dome;
    // 1 + 5 * 16 = 81 vertices, and 16 + 4 * 32 = 144 triangles.
    constexpr int kRings = 5, kSegments = 16;
    constexpr double kPi = 3.14159265358979323846;
    dome.points.push_back({32, 32, 20});
    for (int i = 1; i <= kRings; ++i)
        for (int j = 0; j < kSegments; ++j) {
            // Rings are 18 degrees apart and segments 22.5. Ring 5 lies at 90 degrees, so the rim
            // has radius 20 and height 0 up to rounding.
            const double polar = i * kPi / 2 / kRings, around = j * 2 * kPi / kSegments;
            dome.points.push_back({32 + 20 * std::sin(polar) * std::cos(around),
                                   32 + 20 * std::sin(polar) * std::sin(around), 20 * std::cos(polar)});
        }
    // Index 0 is the pole and ring r starts at 1 + (r - 1) * 16, so at(2, 3) is 20. The remainder
    // closes the ring: at(1, 16) is at(1, 0), which is 1, so no seam of doubled vertices arises.
    const auto at = [](int ring, int j) { return ring == 0 ? 0 : 1 + (ring - 1) * kSegments + (j % kSegments); };
    for (int i = 0; i < kRings; ++i)
        for (int j = 0; j < kSegments; ++j) {
            // At the pole a quad would have two equal corners, so each segment gets a single
            // triangle.
            if (i == 0) {
                for (int k : {0, at(1, j), at(1, j + 1)}) dome.indices.push_back(k);
                continue;
            }
            for (int k : {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)})
                dome.indices.push_back(k);
        }
    Mesh* mesh = meshtest::fromArrays(dome);
    ASSERT_NE(mesh, nullptr);

    // The mesh's own vertices and triangles, and the eye, for the reference.
    const ON_3dPoint eye = view->Viewport().VP().CameraLocation();
    std::ostringstream text;
    // Seventeen digits bring a double back exactly, so the script judges each edge on the same
    // numbers as the drawing code.
    text.precision(17);
    text << "eye " << (view->Viewport().VP().IsPerspectiveProjection() ? 1 : 0) << ' ' << eye.x << ' ' << eye.y
         << ' ' << eye.z << '\n';
    for (int i = 0; i < mesh->vertexcount; ++i)
        text << "v " << mesh->vertices[i].x << ' ' << mesh->vertices[i].y << ' ' << mesh->vertices[i].z << '\n';
    for (int t = 0; t < mesh->trianglecount; ++t) {
        // Flagged triangles are left out, so the script sees only the rest of the mesh's own list.
        if (mesh->triangles[t].flags & MESH_TRIANGLE_FLAGGED) continue;
        MeshVertex* c[3];
        ASSERT_EQ(MESHGetTriangleVertices(&mesh->triangles[t], c), 0);
        // The distance from the start of the vertex array is the vertex index, the same numbering
        // that the drawn lines are matched to below.
        text << (c[0] - mesh->vertices) << ' ' << (c[1] - mesh->vertices) << ' ' << (c[2] - mesh->vertices) << '\n';
    }
    const std::string path = ::testing::TempDir() + "kestrova_silhouette.txt";
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the script opens it.
    std::ofstream(path) << text.str();
    std::string output;
    const bool ran = snap_test::RunCommand("/usr/bin/python3 " KESTROVA_TEST_TOOLS "/silhouette_reference.py " + path,
                                           &output);
    // Removed before the check, so a failed run leaves no file behind.
    std::remove(path.c_str());
    ASSERT_TRUE(ran) << output;
    std::set<std::pair<int, int>> want;
    std::istringstream lines(output);
    // Reads pairs until the text ends or something is not a number. The smaller index must come
    // first, as in the drawn set, for the two sets to compare equal.
    for (int a, b; lines >> a >> b;) want.insert({a, b});

    // The drawn lines, matched to vertices by their window position (the fixture draws world x, y as pixels).
    const auto vertexAt = [&](double x, double y) {
        // Height is ignored because window z is a depth. That is enough, as no two dome vertices
        // share x and y: even the two outer rings are almost one pixel apart, far more than the
        // tolerance for float feedback. Returns -1 when nothing matches.
        for (int i = 0; i < mesh->vertexcount; ++i)
            if (std::fabs(mesh->vertices[i].x - x) < 1e-3 && std::fabs(mesh->vertices[i].y - y) < 1e-3) return i;
        return -1;
    };
    std::vector<GLfloat> buffer(1 << 16);
    // FeedBack keeps no positions, so this pass reads the buffer itself. GL_3D has no colour: a
    // vertex is three floats and a line six after its token.
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    ColorRGB colour{10, 200, 30};
    view_.DrawSurface(mesh, &colour, 0x400);
    const GLint used = glRenderMode(GL_RENDER);
    std::set<std::pair<int, int>> drawn;
    for (GLint i = 0; i < used;) {
        const GLfloat token = buffer[i++];
        ASSERT_TRUE(token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) << token;
        // x and y of the first end are at i and i + 1, those of the second at i + 3 and i + 4; the
        // depths between them are skipped.
        const int a = vertexAt(buffer[i], buffer[i + 1]), b = vertexAt(buffer[i + 3], buffer[i + 4]);
        i += 6;
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        // Ordering the two ends makes the direction of drawing irrelevant, so an edge drawn once
        // from each neighbouring triangle would be caught as a repeat.
        EXPECT_TRUE(drawn.insert({std::min(a, b), std::max(a, b)}).second) << "each edge once";
    }
    EXPECT_EQ(drawn, want);
    // The open rim and more: a dome seen from the side turns some faces away.
    EXPECT_GT(want.size(), size_t(kSegments));
    MESHFree(&mesh);
    view_.SetView(nullptr);
}

// A linear dimension draws two extension lines, its dimension line, two arrow heads (three lines and two fills
// each) and its stroke label, whose characters go to a hook that draws nothing here; the label-only flag leaves
// the label alone.
TEST_F(ViewModelDraw, LinearDimensionPiecesAndLabelOnly)
{
    MDataBase db;
    // The value and then the layout are computed before drawing; Draw is given only a colour and
    // flags and takes its geometry from the object.
    CDimensionLinear dimension(&db);
    dimension.m_points[0] = Point3{0, 0, 0};
    dimension.m_points[1] = Point3{3, 4, 0};
    dimension.m_points[2] = Point3{0, 6, 0};
    // The direction out of the plane z = 0 in which the points lie; the other dimension tests set
    // the same entry.
    dimension.m_points[12] = Point3{0, 0, 1};
    ASSERT_TRUE(dimension.ComputeValue());
    ASSERT_TRUE(dimension.ComputeLayout());
    ColorRGB colour{};
    const Fed all = FeedBack([&] { dimension.Draw(&colour, 0, 0); });
    const Fed label = FeedBack([&] { dimension.Draw(&colour, 0, 0x4000); });
    EXPECT_EQ(all.polygons, 4);
    EXPECT_EQ(label.polygons, 0);
    EXPECT_EQ(label.lines, 0);
    // Two extension lines and the dimension line, then three outline lines for each of the two
    // heads: 9 in all.
    EXPECT_EQ(all.lines, 3 + 2 * 3);
}

// An arc dimension draws its arrow head (three lines, two fills), the leader and the landing; the centre kinds
// add the three circle points and the centre mark (the circle goes to a hook that draws nothing here).
TEST_F(ViewModelDraw, ArcDimensionPieces)
{
    MDataBase db;
    MCurve circle;
    circle.AddTypeFlags(0x200);
    circle.SetRadius(3.0);
    const Point3 centre{10, 10, 0}; // every point inside the window
    circle.SetCenter(&centre);
    CDimensionArc dimension(&db);
    // The dimension holds the address of the local curve, which is declared before it and so
    // outlives it.
    dimension.m_sourceCurve = &circle;
    dimension.m_points[0] = Point3{5, 15, 0};
    dimension.m_points[1] = Point3{15, 5, 0};
    dimension.m_points[2] = Point3{15, 15, 0};
    dimension.m_points[12] = Point3{0, 0, 1};
    ColorRGB colour{};
    for (const int kind : {0x8, 0x40}) {
        SCOPED_TRACE(kind);
        // The layout is computed again after each change of kind, so that Draw does not work from
        // the previous kind's points.
        dimension.m_kind = kind;
        ASSERT_TRUE(dimension.ComputeLayout());
        const Fed all = FeedBack([&] { dimension.Draw(&colour, 0, 0); });
        const Fed label = FeedBack([&] { dimension.Draw(&colour, 0, 0x4000); });
        EXPECT_EQ(all.lines, 3 + 2);
        EXPECT_EQ(all.polygons, 2);
        // Kind 0x40 adds three circle points and the centre mark, 4 in all; the lines and fills
        // are the same for both kinds.
        EXPECT_EQ(all.points, kind == 0x40 ? 4 : 0);
        EXPECT_EQ(label.lines + label.polygons + label.points, 0);
    }
}

// An angle dimension draws two arrow heads, and the legs P0 - P2 - P1 for kind 0x200 (the arc goes to a hook that
// draws nothing here).
TEST_F(ViewModelDraw, AngleDimensionPieces)
{
    MDataBase db;
    CDimensionAngle dimension(&db);
    // No layout is computed here. Entries 3 to 9 are filled in by hand with the two arrow tips and
    // the unit directions of their heads, so the test depends on Draw alone.
    Point3* p = dimension.m_points;
    p[0] = Point3{20, 10, 0};
    p[1] = Point3{10, 20, 0};
    p[2] = Point3{17, 17, 0};
    p[3] = p[0];
    p[4] = p[1];
    p[5] = p[2];
    p[6] = Point3{0, -1, 0};
    p[7] = Point3{-1, 0, 0};
    p[8] = Point3{1, 0, 0};
    p[9] = Point3{0, 1, 0};
    p[12] = Point3{0, 0, 1};
    ColorRGB colour{};
    for (const int kind : {0x100, 0x200}) {
        SCOPED_TRACE(kind);
        dimension.m_kind = kind;
        const Fed all = FeedBack([&] { dimension.Draw(&colour, 0, 0); });
        const Fed label = FeedBack([&] { dimension.Draw(&colour, 0, 0x4000); });
        // Two heads give 6 lines, and the two legs of kind 0x200 make it 8.
        EXPECT_EQ(all.lines, 2 * 3 + (kind == 0x200 ? 2 : 0));
        EXPECT_EQ(all.polygons, 4);
        EXPECT_EQ(label.lines + label.polygons + label.points, 0);
    }
}

// A leader draws its polyline and arrow head; the label-only flag leaves neither (the polyline and the notes'
// texts go to hooks that draw nothing here, so the arrow head shows it).
TEST_F(ViewModelDraw, LeaderDimensionPieces)
{
    MDataBase db;
    CDimensionPolygon leader(&db);
    ElemArray* points = nullptr;
    ASSERT_EQ(ARRCreate(sizeof(Point3), 4, 4, &points), 0);
    for (const Point3& p : {Point3{10, 10, 0}, Point3{30, 10, 0}, Point3{30, 20, 0}}) ARRAppend(&p, points);
    leader.m_kind = 0x1000;
    // The list stays the test's own: it is freed below, after the last Draw that may read it.
    leader.m_pointList = points;
    leader.m_points[3] = Point3{10, 10, 0};
    leader.m_points[6] = Point3{-1, 0, 0};
    leader.m_points[8] = Point3{0, 1, 0};
    leader.m_points[12] = Point3{0, 0, 1};
    ColorRGB colour{};
    const Fed all = FeedBack([&] { leader.Draw(&colour, 0, 0); });
    const Fed label = FeedBack([&] { leader.Draw(&colour, 0, 0x4000); });
    EXPECT_EQ(all.lines, 3);
    EXPECT_EQ(all.polygons, 2);
    EXPECT_EQ(label.lines + label.polygons + label.points, 0);
    // The same points with kind 0 draw nothing, so it is the kind that decides and not the data
    // present.
    leader.m_kind = 0;
    const Fed none = FeedBack([&] { leader.Draw(&colour, 0, 0); });
    EXPECT_EQ(none.lines + none.polygons + none.points, 0);
    ARRFree(points);
}

} // namespace

namespace {

// The four dimension objects in the database, on one layer: all drawn by the database while the layer shows (in
// the dimension colour, whatever the layer's colour), none when it is off or locked, whether drawn through the
// database, the graphic object or the dimension part.
TEST_F(ViewModelDraw, DimensionObjectsDrawFromTheDatabaseBehindTheirLayer)
{
    MDataBase db;
    // The layer is green on purpose: a piece drawn in the layer's colour would differ from the
    // (250, 150, 0) expected below.
    CLayer layer(L"Dims", true, true, ColorRGB16{0, 200, 0}, 0, true, true);
    auto* linear = new MDimensionObjLinear(&db);
    linear->m_points[0] = Point3{0, 0, 0};
    linear->m_points[1] = Point3{3, 4, 0};
    linear->m_points[2] = Point3{0, 6, 0};
    linear->m_points[12] = Point3{0, 0, 1};
    ASSERT_TRUE(linear->ComputeValue());
    ASSERT_TRUE(linear->ComputeLayout());
    MCurve circle;
    circle.AddTypeFlags(0x200);
    circle.SetRadius(3.0);
    const Point3 centre{10, 10, 0};
    circle.SetCenter(&centre);
    auto* arc = new MDimensionObjArc(&db);
    arc->m_kind = 0x8;
    arc->m_sourceCurve = &circle;
    arc->m_points[2] = Point3{15, 15, 0};
    arc->m_points[12] = Point3{0, 0, 1};
    ASSERT_TRUE(arc->ComputeLayout());
    auto* angle = new MDimensionObjAngle(&db);
    Point3* p = angle->m_points;
    // Only the entries for the arrow heads are set. Kind 0x100 draws no legs, so the corner points
    // 0 to 2 are not needed.
    p[3] = Point3{20, 10, 0};
    p[4] = Point3{10, 20, 0};
    p[6] = Point3{0, -1, 0};
    p[7] = Point3{-1, 0, 0};
    p[8] = Point3{1, 0, 0};
    p[9] = Point3{0, 1, 0};
    p[12] = Point3{0, 0, 1};
    angle->m_kind = 0x100;
    ElemArray* points = nullptr;
    ASSERT_EQ(ARRCreate(sizeof(Point3), 4, 4, &points), 0);
    for (const Point3& v : {Point3{10, 10, 0}, Point3{30, 10, 0}}) ARRAppend(&v, points);
    auto* leader = new MDimensionObjPolygon(&db);
    leader->m_kind = 0x1000;
    leader->m_pointList = points;
    leader->m_points[3] = Point3{10, 10, 0};
    leader->m_points[6] = Point3{-1, 0, 0};
    leader->m_points[8] = Point3{0, 1, 0};
    leader->m_points[12] = Point3{0, 0, 1};
    struct Piece {
        MDimensionObj* object;
        int lines, polygons;
    };
    // The counts are those of the single-dimension tests: linear 3 + 6, arc 3 + 2, angle 6, leader
    // 3 lines, with two fills for every arrow head.
    const Piece pieces[] = {{linear, 9, 4}, {arc, 5, 2}, {angle, 6, 4}, {leader, 3, 2}};
    for (const Piece& piece : pieces) {
        piece.object->SetLayer(&layer);
        db.AddOther(piece.object);
    }
    const Fed all = FeedBack([&] { db.DrawAll(0); });
    EXPECT_EQ(all.lines, 9 + 5 + 6 + 3);
    EXPECT_EQ(all.polygons, 4 + 2 + 4 + 2);
    for (const auto& colour : all.lineColours) EXPECT_EQ(colour, (std::array<int, 3>{250, 150, 0}));
    for (const Piece& piece : pieces) {
        // Draw also reports whether it drew, so the visible case checks the result that must turn
        // false behind a hidden or locked layer.
        const Fed one = FeedBack([&] { EXPECT_TRUE(piece.object->Draw(0)); });
        EXPECT_EQ(one.lines, piece.lines);
        EXPECT_EQ(one.polygons, piece.polygons);
    }

    struct Switches {
        const char* name;
        bool displayed, selectable;
    };
    for (const Switches& s : {Switches{"layer off", false, true}, Switches{"layer locked", true, false}}) {
        SCOPED_TRACE(s.name);
        // Changes the layer in place; the objects keep their pointer to it, so nothing has to be
        // added to the database again.
        layer.SetProperties(L"Dims", true, s.displayed, ColorRGB16{0, 200, 0}, 0, s.selectable, true);
        const Fed none = FeedBack([&] { db.DrawAll(0); });
        EXPECT_EQ(none.lines + none.polygons + none.points, 0);
        for (const Piece& piece : pieces) {
            ColorRGB colour{};
            // All three ways of drawing share one pass, so a single primitive from any of them
            // makes the sum non-zero.
            const Fed one = FeedBack([&] {
                EXPECT_FALSE(piece.object->Draw(0));
                EXPECT_FALSE(piece.object->DrawWithColor(&colour, 1, 0));
                piece.object->DimensionPart()->Draw(&colour, 0, 0);
            });
            EXPECT_EQ(one.lines + one.polygons + one.points, 0);
        }
    }
    // Emptied by hand while the layer, the circle and the point list still exist. The database is
    // declared first and would otherwise be destroyed after the layer and circle its objects point
    // to.
    db.ResetContents(true);
    ARRFree(points);
}

} // namespace
