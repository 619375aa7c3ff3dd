// The rectangle pass: what a grown rectangle may contain, its tests, and the
// node kinds at the border between relief and flat nodes.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/decimation/decimation_fixtures.h"
#include "tests/decimation/topology_fixture.h"

namespace {

using dectest::Grid;
using dectest::makeGrid;
using dectest::Topology;

TEST(RectanglePass, TwoByTwoReliefIsOneRectangleNumberedFromTheSeed)
{
    Grid g = makeGrid(2, 2, 1.0, [](int i, int j) { return 1.0 + 0.5 * i + 0.25 * j; });
    CMeshDecimator d(0.25, 2.0, 0.001, true);
    ASSERT_EQ(d.DecimateGrid(1.0, g.heights.data(), g.mask.data(), 2, 2, 0, 0, 0, 1, 1, 2), KRT_OK);
    ASSERT_EQ(d.GetFaces().size(), 1u);
    std::vector<std::pair<int, int>> nodes;
    for (const CDecimatorPoint* p : d.GetPoints()) nodes.push_back({p->i, p->j});
    EXPECT_EQ(nodes, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    EXPECT_TRUE(d.RectanglesSucceeded());
}

TEST(RectanglePass, ReliefRectanglesStopAtAZeroStrip)
{
    // A strip of zero heights across a relief: column 6 and row 4.
    Grid g = makeGrid(14, 11, 1.0, [](int i, int j) { return i == 6 || j == 4 ? 0.0 : 1.0 + 0.01 * i; });
    CMeshDecimator relief(0.0, 100.0, 0.5, true), flat(0.0, 100.0, 0.5, false);
    for (CMeshDecimator* d : {&relief, &flat})
        ASSERT_EQ(d->DecimateGrid(1.0, g.heights.data(), g.mask.data(), g.nx, g.ny, 0, 0, 0, 13, 10, 2), KRT_OK);
    int reliefFaces = 0;
    for (const CDecimatorFace* f : relief.GetFaces()) {
        const auto r = dectest::faceRect(*f);
        if (f->kind != 1) continue;
        ++reliefFaces;
        // Flat nodes only on its border.
        for (int i = r[0] + 1; i < r[2]; ++i)
            for (int j = r[1] + 1; j < r[3]; ++j) EXPECT_NE(g.m(i, j), 0) << i << "," << j;
    }
    EXPECT_GT(reliefFaces, 0);
    // Beside the strip the relief part takes every triangle; only where the two strips cross are corners all flat.
    EXPECT_LE(flat.GetTriangleCount(), 2);
    EXPECT_EQ(relief.GetVertexCount(), flat.GetVertexCount());
}

TEST(RectanglePass, BoundaryNodesAreFlatNodesBesideRelief)
{
    // Zero outside a raised block: flat rectangles meet the block, boundary rectangles take in its edge.
    Grid g = makeGrid(16, 14, 1.0, [](int i, int j) { return i >= 6 && i <= 11 && j >= 5 && j <= 10 ? 2.0 : 0.0; });
    CMeshDecimator d(0.25, 100.0, 0.01, true);
    ASSERT_EQ(d.DecimateGrid(1.0, g.heights.data(), g.mask.data(), g.nx, g.ny, 0, 0, 0, 15, 13, 2), KRT_OK);
    int boundary = 0;
    for (int i = 0; i < g.nx; ++i)
        for (int j = 0; j < g.ny; ++j) {
            if (!d.GetGrid().IsBoundary(i, j)) continue;
            ++boundary;
            EXPECT_EQ(g.m(i, j), 0) << i << "," << j;
            // Flat corners of relief rectangles and flat nodes below or left of relief nodes.
            bool touches = false;
            for (int di = -1; di <= 1; ++di)
                for (int dj = -1; dj <= 1; ++dj) {
                    const int a = i + di, b = j + dj;
                    touches = touches || (a >= 0 && b >= 0 && a < g.nx && b < g.ny && g.m(a, b));
                }
            EXPECT_TRUE(touches) << i << "," << j;
        }
    EXPECT_GT(boundary, 0);
}

// Every rectangle the pass accepted passes the three tests itself, measured by a second builder, including
// those made smaller after their last test (withdrawn lines, resolved stops, lines given up to a neighbour).
TEST(RectanglePass, EveryAcceptedRectanglePassesItsTests)
{
    int faces = 0;
    for (uint64_t seed = 1; seed < 60; ++seed) {
        const dectest::RandomCase rc = dectest::randomCase(seed);
        const Grid& g = rc.grid;
        Topology pass(g.nx, g.ny, rc.settings.aspect, rc.settings.length, rc.settings.deviation);
        pass.heights = g.heights;
        pass.mask = g.mask;
        ASSERT_EQ(pass.builder->Run(&pass.faces, {}), KRT_OK);
        Topology judge(g.nx, g.ny, rc.settings.aspect, rc.settings.length, rc.settings.deviation);
        judge.heights = g.heights;
        judge.mask = g.mask;
        for (const CDecimatorFace* f : pass.faces) {
            const auto r = dectest::faceRect(*f);
            ++faces;
            EXPECT_TRUE(judge.builder->CheckRectangle(r[0], r[1], r[2], r[3]))
                << "seed " << seed << ": " << r[0] << "," << r[1] << " - " << r[2] << "," << r[3];
        }
        EXPECT_TRUE(pass.consistent()) << "seed " << seed;
    }
    EXPECT_GT(faces, 1000);
}

// The growth test keeps the height range of the growing rectangle instead of measuring it again; its verdicts
// must be those of a builder that measures every rectangle afresh.
TEST(RectanglePass, RectangleTestGivesTheSameVerdictsGrowingOrAfresh)
{
    const int nx = 18, ny = 15;
    Topology growing(nx, ny, 0.0, 100.0, 0.05);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            // Flat terraces with a few bumps: the nearly-flat shortcut decides often, but not always.
            const double bump = (i * 7 + j * 3) % 11 == 0 ? 0.08 : 0.0;
            growing.heights[i * ny + j] = static_cast<float>(std::floor(i / 6.0) * 0.03 + bump);
        }
    int passes = 0, fails = 0;
    for (int i0 = 0; i0 < nx - 1; i0 += 3)
        for (int j0 = 0; j0 < ny - 1; j0 += 2) {
            // Grow as the pass does: a column, then a row, step after step, then columns alone.
            int i1 = i0, j1 = j0;
            for (int step = 0; step < 24; ++step) {
                if (step % 2 == 0 || j1 == ny - 1) {
                    if (i1 == nx - 1) break;
                    ++i1;
                } else {
                    ++j1;
                }
                Topology fresh(nx, ny, 0.0, 100.0, 0.05);
                fresh.heights = growing.heights;
                const bool verdict = growing.builder->CheckRectangle(i0, j0, i1, j1);
                EXPECT_EQ(verdict, fresh.builder->CheckRectangle(i0, j0, i1, j1))
                    << i0 << "," << j0 << " - " << i1 << "," << j1;
                verdict ? ++passes : ++fails;
            }
        }
    EXPECT_GT(passes, 20);
    EXPECT_GT(fails, 20);
}

TEST(RectanglePass, LengthTestSparesOneCell)
{
    Topology t(4, 4, 0.25, 0.5, 0.01);
    EXPECT_TRUE(t.builder->CheckRectangle(0, 0, 1, 1));
    EXPECT_TRUE(t.builder->CheckRectangle(0, 0, 1, 0));
    EXPECT_FALSE(t.builder->CheckRectangle(0, 0, 2, 1));
    EXPECT_FALSE(t.builder->CheckRectangle(0, 0, 0, 2));
}

TEST(RectanglePass, ChordAndPlaneTests)
{
    Topology t(6, 6, 0.0, 100.0, 0.3);
    auto setHeight = [&](int i, int j, float z) { t.heights[i * 6 + j] = z; };
    struct Case {
        const char* what;
        int i, j;
        float z;
        bool passes;
    };
    // On the 4 x 4 rectangle from (0, 0), everything else at height 0.
    const Case cases[] = {
        {"a side node within the deviation", 2, 0, 0.29f, true},
        {"a side node beyond it", 2, 0, 0.31f, false},
        {"an inner node beyond it", 1, 3, -0.31f, false},
        {"a node on the diagonal beyond it", 2, 2, 0.31f, false},
        {"an inner node within it", 3, 1, 0.2f, true},
    };
    for (const Case& c : cases) {
        std::fill(t.heights.begin(), t.heights.end(), 0.0f);
        setHeight(c.i, c.j, c.z);
        EXPECT_EQ(t.builder->CheckRectangle(0, 0, 4, 4), c.passes) << c.what;
    }
}

} // namespace
