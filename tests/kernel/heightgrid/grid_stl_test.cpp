#include "kernel/heightgrid/grid_stl.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/kernel/kernel_test_support.h"
#include "tests/kernel/stl_check.h"

using namespace kestrova_test;

namespace {

// Heights that vary along j only, with single bumps at least three nodes
// apart along i: every straight run of three nodes along i is level, so the
// block rule merges only triangles that lie in one plane and the solid's
// volume is that of the grid's own triangles. Whole numbers and halves are
// written exactly in the text.
double stlHeight(int i, int j)
{
    const double ground = 1.0 + 0.5 * ((j * j) % 5);
    const bool bump = i % 4 == 1 && j % 3 == 2;
    return bump ? ground + 1.5 + 0.5 * (i % 3) : ground;
}

// Volume between the base height and the grid's surface over the window:
// each cell split along its diagonal from (i, j + 1) to (i + 1, j), except
// the cells of a last odd column or row, split from (i, j) to (i + 1, j + 1);
// heights below the base count as the base.
double volumeUnderGrid(const GBuff* grid, int i0, int i1, int j0, int j1)
{
    auto h = [&](int i, int j) {
        return std::max(0.0, double(grid->heights[GBUFFNodeOffset(grid, i, j)]) - grid->basez);
    };
    const double half = grid->dx * grid->dy / 2;
    double volume = 0;
    for (int i = i0; i < i1; ++i)
        for (int j = j0; j < j1; ++j) {
            const bool leftOver = ((i1 - i0) % 2 == 1 && i == i1 - 1) || ((j1 - j0) % 2 == 1 && j == j1 - 1);
            const double a = h(i, j), b = h(i + 1, j), c = h(i, j + 1), d = h(i + 1, j + 1);
            volume += leftOver ? half * ((a + b + d) + (a + c + d)) / 3 : half * ((a + b + c) + (b + c + d)) / 3;
        }
    return volume;
}

double signedVolume(const std::vector<Facet>& facets)
{
    double six = 0;
    for (const Facet& f : facets) six += dot(f.corner[0], cross(f.corner[1], f.corner[2]));
    return six / 6;
}

TEST(StlText, SmallFlatWindowGivesTopBottomAndWalls)
{
    OwnedGrid grid(makeGrid(3, 3, 1.0, 0, 0, 0, [](int, int) { return 1.0; }));
    TextFile out;
    ASSERT_EQ(GBUFFWriteStlText(out.get(), grid, 0, 2, 0, 2), KRT_OK);
    const std::string text = out.text();
    // The two top facets of the planar block, both facing up.
    const std::string top = "SOLID\n"
                            " FACET NORMAL 0.000000e+00 0.000000e+00 1.000000e+00\n"
                            "   OUTER LOOP\n"
                            "     VERTEX   0.000000e+00 2.000000e+00 1.000000e+00\n"
                            "     VERTEX   2.000000e+00 0.000000e+00 1.000000e+00\n"
                            "     VERTEX   2.000000e+00 2.000000e+00 1.000000e+00\n"
                            "   ENDLOOP\n"
                            " ENDFACET\n"
                            " FACET NORMAL 0.000000e+00 0.000000e+00 1.000000e+00\n"
                            "   OUTER LOOP\n"
                            "     VERTEX   0.000000e+00 2.000000e+00 1.000000e+00\n"
                            "     VERTEX   0.000000e+00 0.000000e+00 1.000000e+00\n"
                            "     VERTEX   2.000000e+00 0.000000e+00 1.000000e+00\n"
                            "   ENDLOOP\n"
                            " ENDFACET\n"
                            " FACET NORMAL 0.000000e+00 0.000000e+00 -1.000000e+00\n";
    EXPECT_EQ(text.substr(0, top.size()), top);
    const std::vector<Facet> facets = parseStl(text);
    EXPECT_EQ(facets.size(), 2u + 2u + 4u * 2u);
    expectClosedSolid(facets, true);
    EXPECT_NEAR(signedVolume(facets), 4.0, 1e-12);
}

TEST(StlText, GridOnItsBaseWritesAnEmptySolid)
{
    OwnedGrid grid(makeGrid(5, 4, 1.0, 0, 0, 2.5));
    setHeight(grid, 1, 1, 1.0); // below the base counts as on it
    TextFile out;
    ASSERT_EQ(GBUFFWriteStlText(out.get(), grid, 0, 4, 0, 3), KRT_OK);
    EXPECT_EQ(out.text(), "SOLID\nENDSOLID\n");
}

TEST(StlText, WindowsOfEveryShapeAreClosedSolidsHoldingTheVolumeUnderTheGrid)
{
    struct Row {
        const char* what;
        int i0, i1, j0, j1;
    };
    const Row rows[] = {
        {"whole grid, even cell counts", 0, 12, 0, 10},
        {"odd column count", 0, 11, 0, 10},
        {"odd row count", 0, 12, 0, 9},
        {"both odd, inner window", 1, 10, 2, 9},
        {"one cell", 3, 4, 5, 6},
        {"one column of cells", 2, 3, 0, 10},
        {"one row of cells", 0, 12, 7, 8},
    };
    OwnedGrid grid(makeGrid(13, 11, 0.5, -3, 4, 0.5, [](int i, int j) { return 0.5 + stlHeight(i, j); }));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TextFile out;
        ASSERT_EQ(GBUFFWriteStlText(out.get(), grid, r.i0, r.i1, r.j0, r.j1), KRT_OK);
        const std::vector<Facet> facets = parseStl(out.text());
        expectClosedSolid(facets, true);
        const double want = volumeUnderGrid(grid, r.i0, r.i1, r.j0, r.j1);
        EXPECT_NEAR(signedVolume(facets), want, 1e-9 * want);
        // Top facets face up, bottom facets down, walls sideways.
        for (const Facet& f : facets) {
            int onBase = 0;
            for (const Point3& c : f.corner) onBase += c.z == grid->basez;
            if (onBase == 0) {
                EXPECT_GT(f.normal.z, 0.0);
            } else if (onBase == 3) {
                EXPECT_EQ(f.normal.z, -1.0);
            } else {
                EXPECT_NEAR(f.normal.z, 0.0, 1e-12);
            }
        }
    }
}

TEST(StlText, FacetCountFollowsTheBlocksAndTheRim)
{
    // A plane: every block gives two triangles. 4 x 2 blocks = 16 top
    // facets, 16 bottom facets; the rim has 12 block edges, each wall of two.
    OwnedGrid grid(makeGrid(9, 5, 1.0, 0, 0, 0, [](int i, int j) { return 1.0 + 0.5 * i + 0.25 * j; }));
    TextFile out;
    ASSERT_EQ(GBUFFWriteStlText(out.get(), grid, 0, 8, 0, 4), KRT_OK);
    const std::vector<Facet> facets = parseStl(out.text());
    EXPECT_EQ(facets.size(), 16u + 16u + 12u * 2u);
    expectClosedSolid(facets, true);
    // A bump at a block's centre makes eight triangles there; its neighbours'
    // whole block edges are split where the bumped block cuts them.
    setHeight(grid, 3, 1, 9.0);
    TextFile bumped;
    ASSERT_EQ(GBUFFWriteStlText(bumped.get(), grid, 0, 8, 0, 4), KRT_OK);
    const std::vector<Facet> more = parseStl(bumped.text());
    expectClosedSolid(more, true);
    EXPECT_GT(more.size(), facets.size());
    EXPECT_NEAR(signedVolume(more), volumeUnderGrid(grid, 0, 8, 0, 4), 1e-9);
}

TEST(StlText, LowGroundLeavesTheBaseOpenButTheSolidClosed)
{
    // A block of nodes on the base in one corner and a trench below it along
    // one side: those triangles are left out top and bottom alike.
    OwnedGrid grid(makeGrid(9, 9, 1.0, 0, 0, 0, [](int i, int j) {
        if (i <= 3 && j <= 3) return 0.0;
        if (j == 8) return -2.0;
        return stlHeight(i, j);
    }));
    TextFile out;
    ASSERT_EQ(GBUFFWriteStlText(out.get(), grid, 0, 8, 0, 8), KRT_OK);
    const std::vector<Facet> facets = parseStl(out.text());
    expectClosedSolid(facets, false);
    EXPECT_NEAR(signedVolume(facets), volumeUnderGrid(grid, 0, 8, 0, 8), 1e-9 * volumeUnderGrid(grid, 0, 8, 0, 8));
    for (const Facet& f : facets)
        for (const Point3& c : f.corner) EXPECT_GE(c.z, grid->basez);
}

TEST(StlText, NumbersAreWrittenAsTheCLocalesExponentForm)
{
    const double values[] = {0.0, 1.0, -2.5, 123456789.0, 1e-300, -7.77777777e-5, -1e15, 0.1};
    for (double v : values) {
        OwnedGrid grid(makeGrid(2, 2, 1.0, v, 0, 0, [](int, int) { return 1.0; }));
        TextFile out;
        ASSERT_EQ(GBUFFWriteStlFacet(out.get(), grid, {0, 0}, {1, 0}, {0, 1}), KRT_OK);
        char want[64];
        std::snprintf(want, sizeof want, "     VERTEX   %e %e %e\n", grid->range[0], 0.0, 1.0);
        EXPECT_NE(out.text().find(want), std::string::npos) << want << " in\n" << out.text();
    }
}

TEST(StlFacet, WrittenFacingUpOrNotAtAll)
{
    OwnedGrid grid(makeGrid(3, 3, 1.0, 0, 0, 1.0, [](int i, int j) { return i + j == 0 ? 1.0 : 2.0 + i; }));
    TextFile out;
    // Clockwise seen from +z: written the other way round.
    ASSERT_EQ(GBUFFWriteStlFacet(out.get(), grid, {0, 0}, {0, 1}, {1, 0}), KRT_OK);
    const std::vector<Facet> facets = parseStl("SOLID\n" + out.text() + "ENDSOLID\n");
    ASSERT_EQ(facets.size(), 1u);
    EXPECT_GT(facets[0].normal.z, 0.0);
    EXPECT_EQ(facets[0].key[0], "0.000000e+00 0.000000e+00 1.000000e+00");
    EXPECT_EQ(facets[0].key[1], "1.000000e+00 0.000000e+00 3.000000e+00");
    // On the base (node (0, 0) only) or below it: nothing.
    setHeight(grid, 0, 1, 0.5);
    setHeight(grid, 1, 0, 1.0);
    TextFile none;
    EXPECT_EQ(GBUFFWriteStlFacet(none.get(), grid, {0, 0}, {0, 1}, {1, 0}), KRT_OK);
    EXPECT_EQ(none.text(), "");
    EXPECT_EQ(GBUFFWriteStlFacet(none.get(), grid, {0, 0}, {0, 3}, {1, 0}), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFWriteStlFacet(none.get(), nullptr, {0, 0}, {0, 1}, {1, 0}), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFWriteStlFacet(nullptr, grid, {0, 0}, {0, 1}, {1, 0}), KRT_ERR_ARG);
}

TEST(StlText, BadArgumentsWriteNothing)
{
    OwnedGrid grid(makeGrid(4, 4, 1.0, 0, 0, 0, [](int, int) { return 1.0; }));
    TextFile out;
    struct Row {
        int i0, i1, j0, j1;
    };
    for (const Row r : {Row{-1, 3, 0, 3}, Row{0, 4, 0, 3}, Row{0, 3, 0, 4}, Row{2, 1, 0, 3}, Row{0, 3, 3, 2}})
        EXPECT_EQ(GBUFFWriteStlText(out.get(), grid, r.i0, r.i1, r.j0, r.j1), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFWriteStlText(out.get(), nullptr, 0, 3, 0, 3), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFWriteStlText(nullptr, grid, 0, 3, 0, 3), KRT_ERR_ARG);
    EXPECT_EQ(out.text(), "");
    // A one-node window holds no cells.
    EXPECT_EQ(GBUFFWriteStlText(out.get(), grid, 2, 2, 1, 1), KRT_OK);
    EXPECT_EQ(out.text(), "SOLID\nENDSOLID\n");
}

TEST(StlText, WriteFailuresAreReported)
{
    OwnedGrid grid(makeGrid(5, 5, 1.0, 0, 0, 0, [](int, int) { return 1.0; }));
    // A stream opened for reading refuses every write.
    std::FILE* readOnly = std::fopen("/proc/self/cmdline", "r");
    ASSERT_NE(readOnly, nullptr);
    EXPECT_EQ(GBUFFWriteStlText(readOnly, grid, 0, 4, 0, 4), KRT_ERR_WRITE_TEXT);
    EXPECT_EQ(GBUFFWriteStlFacet(readOnly, grid, {0, 0}, {1, 0}, {0, 1}), KRT_ERR_WRITE_TEXT);
    std::fclose(readOnly);
    // A full device: the failure shows when the buffered text is flushed.
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(GBUFFWriteStlText(full, grid, 0, 4, 0, 4), KRT_ERR_WRITE_TEXT);
    std::fclose(full);
}

} // namespace
