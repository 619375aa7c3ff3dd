// What the per-view callback draws, read back through OpenGL feedback: a grid's lattice (every edge once, in the
// layer colour) and traced curves (every segment, red; arcs and circles as chains within the chord tolerance;
// empty traces passed over).

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <vector>

#include "database/MDataBase.h"
#include "display/MDBaseViewInterface.h"
#include "display/gl_context.h"
#include "display/viewdraw.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/heightgrid/gbuff.h"
#include "kernel/kernel_test_support.h"
#include "plugin/KestrovaCmdHandler.h"

using namespace kestrova_test;

namespace {

// One line of the feedback: its two window points and the first one's colour (0..255).
struct FedLine {
    Point3 a, b;
    std::array<int, 3> rgb;
};

template <typename Draw>
std::vector<FedLine> FeedBackLines(Draw draw)
{
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer overflow";
    std::vector<FedLine> out;
    constexpr int kFloatsPerVertex = 7;
    for (GLint i = 0; i < used;) {
        const GLfloat token = buffer[i++];
        if (token != GL_LINE_TOKEN && token != GL_LINE_RESET_TOKEN) {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
        FedLine line;
        const GLfloat* f = &buffer[i];
        line.a = {f[0], f[1], 0};
        line.b = {f[kFloatsPerVertex], f[kFloatsPerVertex + 1], 0};
        for (int c = 0; c < 3; ++c) line.rgb[c] = int(std::lround(f[3 + c] * 255.0));
        out.push_back(line);
        i += 2 * kFloatsPerVertex;
    }
    return out;
}

class ViewDrawFeedback : public GlPixelTest {
protected:
    void SetUp() override
    {
        GlPixelTest::SetUp();
        if (IsSkipped()) return;
        VIEWUseOpenGL();
    }
};

// A grid of nx x ny nodes from (x0, y0) with the given spacing, heights rising along both axes.
GBuff* MakeGrid(int nx, int ny, double x0, double y0, double spacing)
{
    const Box range{{x0, y0, 0, x0 + (nx - 1) * spacing, y0 + (ny - 1) * spacing, 0}};
    GBuff* grid = nullptr;
    EXPECT_EQ(GBUFFBuildExactRangeBuff(&range, Point3{0, 0, 0}, 0.1, spacing, (nx - 1) * spacing,
                                       (ny - 1) * spacing, &grid),
              0);
    if (grid == nullptr) return nullptr;
    EXPECT_EQ(grid->nx, nx);
    EXPECT_EQ(grid->ny, ny);
    for (int k = 0; k < grid->nx * grid->ny; ++k) grid->heights[k] = static_cast<float>(k % 7);
    return grid;
}

TEST_F(ViewDrawFeedback, TheGridLatticeHasEveryEdgeOnceInTheLayerColour)
{
    MDataBase* db = CKestrovaCmdHandler::GetInstance()->GetModelDataBase();
    ASSERT_NE(db, nullptr);
    db->SetLayerColor(20, 200, 90);
    struct Case {
        int nx, ny;
        double spacing;
        size_t lines;
    };
    const Case cases[] = {{3, 4, 1.0, 17}, {101, 51, 0.5, 10150}, {1, 5, 1.0, 4}, {4, 1, 1.0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nx) + " x " + std::to_string(c.ny));
        GBuff* grid = MakeGrid(c.nx, c.ny, 5, 5, c.spacing);
        ASSERT_NE(grid, nullptr);
        MDBaseViewInterface callback;
        const std::vector<FedLine> lines = FeedBackLines([&] { callback.DrawGridWire(grid); });
        EXPECT_EQ(lines.size(), c.lines);
        // Each edge joins neighbouring nodes: one spacing apart, never a diagonal or a jump between rows.
        for (const FedLine& line : lines) {
            const double dx = std::fabs(line.a.x - line.b.x), dy = std::fabs(line.a.y - line.b.y);
            ASSERT_NEAR(dx + dy, c.spacing, 1e-3);
            ASSERT_TRUE(dx < 1e-3 || dy < 1e-3);
            ASSERT_EQ(line.rgb, (std::array<int, 3>{20, 200, 90}));
        }
        GBUFFFree(&grid);
    }
}

TEST_F(ViewDrawFeedback, TracesDrawRedSegmentsPassingOverEmptyOnes)
{
    using DrawList = void (*)(TraceList);
    const DrawList drawers[] = {&MDBaseViewInterface::DrawTraceList, &MDBaseViewInterface::DrawTraceListGL};
    for (DrawList draw : drawers) {
        std::vector<Point3> five, eight;
        for (int k = 0; k < 5; ++k) five.push_back({10.0 + k, 10.0 + (k % 2), 0});
        for (int k = 0; k < 8; ++k) eight.push_back({10.0 + k, 30.0 + 2 * (k % 2), 0});
        OwnedList list;
        list.add(makePolyline(five));
        list.add(makeTrace({})); // a trace without points
        LSTNodeAppend(makeNode(nullptr), &list.first); // a node without a trace
        list.add(makePolyline(eight));
        glColor3d(0, 0, 1);
        const std::vector<FedLine> lines = FeedBackLines([&] { draw(list.first); });
        ASSERT_EQ(lines.size(), 11u);
        for (const FedLine& line : lines) EXPECT_EQ(line.rgb, (std::array<int, 3>{255, 0, 0}));
        EXPECT_NEAR(lines[10].b.x, 17, 1e-3) << "the last trace drawn to its end";
        EXPECT_NEAR(lines[10].b.y, 32, 1e-3);
    }
}

TEST_F(ViewDrawFeedback, ArcsAndCirclesAreChainsWithinTheChordTolerance)
{
    // A chord tolerance coarse enough that the tessellation's cap on segments does not bind.
    double previous = 0;
    ASSERT_EQ(TOLGet(TOL_ARC, &previous), 0);
    const double tol = 0.05;
    ASSERT_EQ(TOLSet(TOL_ARC, tol), 0);
    struct Case {
        const char* name;
        Trace* trace;
        double sweep; // radians the chain turns through about (30, 30)
    };
    Case cases[] = {
        {"circle", makeCircle(30, 30, 5), 2 * M_PI},
        // A half circle: start, flagged middle, end.
        {"arc", makeTrace({{35, 30, 0}, {30, 35, 0, true}, {25, 30, 0}}), M_PI},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedList list({c.trace});
        const std::vector<FedLine> lines = FeedBackLines([&] { MDBaseViewInterface::DrawTraceListGL(list.first); });
        ASSERT_GE(lines.size(), 5u) << "a polygon, not the three points joined";
        double turned = 0;
        for (size_t k = 0; k < lines.size(); ++k) {
            const FedLine& line = lines[k];
            for (const Point3& p : {line.a, line.b}) EXPECT_NEAR(std::hypot(p.x - 30, p.y - 30), 5, 2e-3);
            const double middle = std::hypot((line.a.x + line.b.x) / 2 - 30, (line.a.y + line.b.y) / 2 - 30);
            EXPECT_LE(5 - middle, tol + 1e-3) << "segment " << k << " strays beyond the chord tolerance";
            if (k > 0) {
                EXPECT_NEAR(lines[k - 1].b.x, line.a.x, 1e-3) << "a chain, no gaps";
            }
            turned += std::fabs(std::remainder(std::atan2(line.b.y - 30, line.b.x - 30) -
                                                   std::atan2(line.a.y - 30, line.a.x - 30),
                                               2 * M_PI));
        }
        EXPECT_NEAR(turned, c.sweep, 1e-3);
        EXPECT_LT(lines.size(), 99u) << "the chord tolerance is the one set";
    }
    TOLSet(TOL_ARC, previous);
}

} // namespace
