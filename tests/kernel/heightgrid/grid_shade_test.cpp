#include "kernel/heightgrid/grid_shade.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <ostream>

#include "display/gl_context.h"
#include "display/gldraw.h"
#include "tests/kernel/kernel_test_support.h"
#include "kernel/heightgrid/contour_trace.h"
#include "kernel/heightgrid/grid_blocks.h"

using namespace kestrova_test;

namespace {

using Rgb = std::array<int, 3>;

constexpr Rgb kColour0{0, 255, 0};
constexpr Rgb kColour1{255, 255, 0};
constexpr Rgb kColour2{255, 0, 255};

// Pixel tests of the grid drawings in the 64 x 64 pixel view: a grid of 7 x 7
// nodes 8 pixels apart from (8, 8), so that blocks of 2 x 2 cells are
// squares of 16 pixels and the view's edge stays background.
class GridDrawing : public GlPixelTest {
protected:
    void SetUp() override
    {
        GlPixelTest::SetUp();
        if (IsSkipped()) return;
        GLDRAWSetColor0(0, 1, 0);
        GLDRAWSetColor1(1, 1, 0);
        GLDRAWSetColor2(1, 0, 1);
    }
    void TearDown() override
    {
        GLDRAWSetColor0(0, 0, 0);
        GLDRAWSetColor1(0, 0, 0);
        GLDRAWSetColor2(1, 0, 0);
        GlPixelTest::TearDown();
    }
    static GBuff* grid(double height)
    {
        return makeGrid(7, 7, 8.0, 8, 8, 0, [=](int, int) { return height; });
    }
    static void markNodes(GBuff* g, int i0, int i1, int j0, int j1, uint32_t state)
    {
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j) setTraceState(g, i, j, state);
    }
    Rgb at(int x, int y) const { return pixel(x, y); }
};

TEST_F(GridDrawing, ShadedGridIsColouredWhereTheContourRuns)
{
    OwnedGrid g(grid(10.0));
    markNodes(g, 0, 2, 0, 2, GBUFF_TS_PASSED); // block (0, 0) lies on the contour
    setTraceState(g, 6, 6, GBUFF_TS_BLOCKED);  // a contour stopped at the far corner
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    ASSERT_EQ(GBUFFDrawShadedBlocks(g, 0, 6, 0, 6), KRT_OK);
    EXPECT_EQ(at(12, 12), kColour1);
    EXPECT_EQ(at(21, 13), kColour1);
    EXPECT_EQ(at(52, 52), kColour2) << "the triangle touching the blocked node";
    EXPECT_EQ(at(44, 44), kColour0) << "its neighbour across the block's diagonal";
    EXPECT_EQ(at(32, 32), kColour0);
    for (const auto& p : {std::array<int, 2>{4, 4}, {60, 60}, {4, 32}, {32, 60}})
        EXPECT_EQ(at(p[0], p[1]), kBackground);
    EXPECT_EQ(drawnRowsInColumn(30), 48);
}

TEST_F(GridDrawing, BottomFacesFaceDownAndOnlyUnderRaisedTriangles)
{
    // Columns 0 to 2 lie on the base; the rest stand 10 above it and are on the contour.
    OwnedGrid g(makeGrid(7, 7, 8.0, 8, 8, 0, [](int i, int) { return i <= 2 ? 0.0 : 10.0; }));
    markNodes(g, 4, 6, 0, 6, GBUFF_TS_PASSED);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT); // what faces away from the viewer above: the bottom
    ASSERT_EQ(GBUFFDrawShadedBlocks(g, 0, 6, 0, 6), KRT_OK);
    EXPECT_EQ(at(52, 32), kColour0);
    EXPECT_EQ(at(16, 32), kBackground) << "no bottom under triangles on the base";
    glClear(GL_COLOR_BUFFER_BIT);
    glCullFace(GL_BACK); // the top, every triangle facing up
    ASSERT_EQ(GBUFFDrawShadedBlocks(g, 0, 6, 0, 6), KRT_OK);
    EXPECT_EQ(at(52, 32), kColour1);
    EXPECT_EQ(at(16, 32), kColour0);
    EXPECT_EQ(drawnRowsInColumn(16), 48);
    EXPECT_EQ(drawnRowsInColumn(52), 48);
}

TEST_F(GridDrawing, OddWindowsDrawTheirLastColumnAndRow)
{
    OwnedGrid g(grid(5.0));
    // Nodes 1 to 4: three cells each way, one block and a column and row of single cells.
    ASSERT_EQ(GBUFFDrawShadedBlocks(g, 1, 4, 1, 4), KRT_OK);
    EXPECT_EQ(at(36, 20), kColour0);
    EXPECT_EQ(at(20, 36), kColour0);
    EXPECT_EQ(at(36, 36), kColour0);
    EXPECT_EQ(at(12, 30), kBackground);
    EXPECT_EQ(at(44, 30), kBackground);
    EXPECT_EQ(drawnRowsInColumn(30), 24);
    EXPECT_EQ(GBUFFDrawShadedBlocks(g, 0, 7, 0, 6), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFDrawShadedBlocks(nullptr, 0, 1, 0, 1), KRT_ERR_ARG);
}

TEST_F(GridDrawing, ColourOfATriangleFromItsCornerTypesAndHeights)
{
    struct Row {
        const char* what;
        std::array<int, 3> types;
        std::array<double, 3> z;
        Rgb want;
    };
    const Row rows[] = {
        {"no contour corner", {0, 0, 0}, {1, 1, 1}, kColour0},
        {"all on the contour", {1, 1, 1}, {1, 5, 1}, kColour1},
        {"one on it, both others above", {1, 0, 0}, {1, 1.002, 1.5}, kColour1},
        {"one on it, one other not clearly above", {1, 0, 0}, {1, 1.0005, 1.5}, kColour0},
        {"two on it, the third above both", {1, 1, 0}, {1, 2, 2.5}, kColour1},
        {"two on it, the third above only one", {1, 1, 0}, {1, 3, 2.5}, kColour0},
        {"a blocked corner", {2, 0, 0}, {1, 1, 1}, kColour2},
        {"a blocked corner among contour corners", {1, 2, 1}, {1, 1, 1}, kColour2},
    };
    for (const Row& r : rows) {
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(GL_TRIANGLES);
        GLDRAWSetColor(2); // whatever was set before must not show through
        GBUFFDrawColouredTriangle({16, 16, r.z[0]}, {48, 16, r.z[1]}, {32, 48, r.z[2]}, r.types[0], r.types[1],
                                  r.types[2]);
        glEnd();
        EXPECT_EQ(at(32, 26), r.want) << r.what;
    }
}

TEST_F(GridDrawing, ShadedTriangleBelowTheBaseIsNotDrawn)
{
    OwnedGrid g(grid(-3.0));
    glBegin(GL_TRIANGLES);
    GBUFFDrawShadedTriangle(g, {0, 0}, {6, 0}, {0, 6});
    GBUFFDrawShadedTriangle(g, {0, 0}, {7, 0}, {0, 6}); // reaches outside the grid
    glEnd();
    EXPECT_EQ(drawnRowsInColumn(20), 0);
    setHeight(g, 6, 0, 4.0); // one corner up: drawn, raised to the base where below it
    glBegin(GL_TRIANGLES);
    GBUFFDrawShadedTriangle(g, {0, 0}, {6, 0}, {0, 6});
    glEnd();
    EXPECT_EQ(at(20, 20), kColour0);
}

TEST_F(GridDrawing, BlockTrianglesAreDrawnFromTheStore)
{
    OwnedGrid g(grid(10.0));
    markNodes(g, 0, 2, 0, 2, GBUFF_TS_PASSED);
    ASSERT_EQ(GBUFFDrawBlockTriangles(g), KRT_OK); // no store yet: nothing
    EXPECT_EQ(drawnRowsInColumn(16), 0);
    ASSERT_EQ(GBUFFBuildAllBlockTriangles(g), KRT_OK);
    ASSERT_EQ(GBUFFDrawBlockTriangles(g), KRT_OK);
    EXPECT_EQ(at(16, 16), kColour1);
    EXPECT_EQ(at(32, 32), kColour0);
    EXPECT_EQ(at(4, 4), kBackground);
    EXPECT_EQ(drawnRowsInColumn(30), 48);
    // A window is widened to whole blocks: (0, 1, 0, 1) draws block (0, 0) only.
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(GBUFFDrawBlockTrianglesIn(g, 0, 1, 0, 1), KRT_OK);
    EXPECT_EQ(at(16, 16), kColour1);
    EXPECT_EQ(at(32, 40), kBackground);
    EXPECT_EQ(GBUFFDrawBlockTrianglesIn(g, 0, 9, 0, 1), KRT_ERR_ARG);
    // Triangles lying on the base are not drawn.
    OwnedGrid flat(grid(0.0));
    ASSERT_EQ(GBUFFBuildAllBlockTriangles(flat), KRT_OK);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(GBUFFDrawBlockTriangles(flat), KRT_OK);
    EXPECT_EQ(drawnRowsInColumn(30), 0);
    EXPECT_EQ(GBUFFDrawBlockTriangles(nullptr), KRT_ERR_ARG);
}

} // namespace
