/*
 * Builds a small roof-shaped part with a cutter's offsets filed in a spatial grid, then checks the
 * height grids made from it. One set-up object owns the part, cutter and spatial grid and passes
 * them to the kernel as plain pointers, so it has to live as long as a grid that refers to them.
 * The tests compare cell sizes, margins and list counts with values worked out by hand, set one
 * grid up repeatedly to see what is kept, and match the contours of a refined cell against a
 * separately sampled finer grid.
 */
#include "kernel/cam/machining_grids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "kernel/cam/refresh_grid.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/ring.h"
#include "kernel/mesh/entity_grid.h"
#include "kernel/mesh/mesh_offsets.h"
#include "tests/kernel/cam/machining_fixture.h"
#include "tests/kernel/kernel_test_support.h"

using namespace machiningtest;
using kestrova_test::OwnedGrid;

namespace {

// The roof with a cutter's offsets filed in a spatial grid, as a machining set-up holds them.
struct MachiningSetup {
    TrianglePart part{roof()};
    OwnedTool tool;
    SpatialGrid* sg = nullptr;
    MachiningParams params{};
    MachiningSetup(int type, double R, double r, double tol1, double tol2)
    {
        makeCutter(type, R, r, &tool);
        // The offsets have to exist before the spatial grid is prepared, since they are what it
        // files. EXPECT is used because googletest's fatal assertions cannot stand in a
        // constructor.
        for (Mesh* m : meshtest::meshesOf(part.p)) EXPECT_EQ(MOFFBuild(0.001, tool.t, m, &m->offsets), KRT_OK);
        EXPECT_EQ(SGRIDPrepare(GRID_TRI_OFFSETS | GRID_EDGE_OFFSETS | GRID_VERTEX_OFFSETS, part.p, &part->box, R, &sg),
                  KRT_OK);
        // The parameters only borrow the tool, part and grid, and are valid while this object
        // lives.
        params = {tol1, tol2, tool.t, part.p, sg};
    }
    // The body runs before the members are destroyed, so the spatial grid goes first, while the
    // part and cutter it was made from still exist.
    ~MachiningSetup() { SGRIDFree(&sg); }
};

// Classifies a node for the contour tracer; the context is the level. The comparison is strict, so
// a node exactly at the level counts as not above, as in the finer grid's check below.
int above(void* context, GBuff* grid, int i, int j)
{
    return grid->heights[GBUFFNodeOffset(grid, i, j)] > *static_cast<double*>(context);
}

} // namespace

TEST(MachiningGrids, ScanListsCoverTheBoxWithAtLeastAHundredCells)
{
    MachiningSetup s(TOOL_BALL, 0.5, 0.5, 0.01, 0.03);
    struct Case {
        double cell, want;
        int nx, ny;
    };
    // The cell is the requested one unless that gives fewer than a hundred cells along the 10
    // side: 0.5 is cut to 10 / 100 = 0.1, giving 101 by 41 nodes, while 0.05 stands and gives 201
    // by 81.
    for (const Case& c : {Case{0.5, 0.1, 101, 41}, Case{0.05, 0.05, 201, 81}}) {
        OwnedGrid g(kestrova_test::freshGrid());
        const Box box = kestrova_test::makeBox(10, 4, 1, 0, 0, 0); // corners in either order
        ASSERT_EQ(GBUFFSetupScanLists(&s.params, c.cell, &box, g), KRT_OK);
        EXPECT_NEAR(g->cell, c.want, 1e-15);
        EXPECT_EQ(g->dx, g->cell);
        EXPECT_EQ(g->nx, c.nx);
        EXPECT_EQ(g->ny, c.ny);
        EXPECT_EQ(g->range[0], 0.0);
        EXPECT_EQ(g->range[1], 10.0);
        // The mean of the two tolerances, 0.01 and 0.03.
        EXPECT_DOUBLE_EQ(g->tol, 0.02);
        EXPECT_GE(g->nnodes, c.nx * c.ny);
        g->heights[c.nx * c.ny - 1] = 1.0f; // the lattice's arrays hold every node
        g->flags[c.nx * c.ny - 1] = GBUFF_TOUCHED;
        EXPECT_EQ(static_cast<PtrArray*>(g->columnlists)->count, c.nx);
        EXPECT_EQ(static_cast<PtrArray*>(g->rowlists)->count, c.ny);
        EXPECT_EQ(static_cast<ElemArray*>(g->scanpoints)->capacity, 500);
        EXPECT_EQ(static_cast<ElemArray*>(g->scanrecords)->elemSize, static_cast<int>(sizeof(TracePt)));
    }
}

TEST(MachiningGrids, ASecondSetUpKeepsItsListsAndEmptiesItsWorkArrays)
{
    MachiningSetup s(TOOL_BALL, 0.5, 0.5, 0.01, 0.03);
    OwnedGrid g(kestrova_test::freshGrid());
    const Box big = kestrova_test::makeBox(0, 0, 0, 10, 4, 1);
    ASSERT_EQ(GBUFFSetupScanLists(&s.params, 0.05, &big, g), KRT_OK);
    auto* columns = static_cast<PtrArray*>(g->columnlists);
    auto* first = static_cast<Trace*>(columns->slots[0]);
    const TracePt pt = kestrova_test::tracePoint(1, 2, 3);
    // One entry goes into a column list and one into each of two work arrays, so that what is kept
    // and what is emptied can be told apart after the next set-up.
    ASSERT_EQ(LSTAppend(first, &pt), KRT_OK);
    const Point3 p{1, 2, 3};
    ASSERT_EQ(ARRAppend(&p, static_cast<ElemArray*>(g->scanpoints)), KRT_OK);
    ASSERT_EQ(LSTStackPush(static_cast<NodeStack*>(g->scanstack), &pt), KRT_OK);

    const Box small = kestrova_test::makeBox(0, 0, 0, 2, 1, 1);
    // The smaller box makes the cell finer as well: 2 / 100 = 0.02 replaces 0.05, hence 101 by 51
    // nodes.
    ASSERT_EQ(GBUFFSetupScanLists(&s.params, 0.05, &small, g), KRT_OK);
    EXPECT_EQ(g->nx, 101);
    EXPECT_EQ(g->ny, 51);
    EXPECT_EQ(g->columnlists, columns);
    // The lists never shrink here: 201 remain for 101 columns, so the grid's nx and not this count
    // tells how many are in use.
    EXPECT_EQ(columns->count, 201);
    EXPECT_EQ(columns->slots[0], first);
    // A kept list also keeps its points; setting up again does not empty it.
    EXPECT_EQ(LSTCount(first), 1);
    EXPECT_EQ(static_cast<ElemArray*>(g->scanpoints)->count, 0);
    EXPECT_EQ(LSTStackCount(static_cast<NodeStack*>(g->scanstack)), 0);

    const Box wider = kestrova_test::makeBox(0, 0, 0, 12, 4, 1);
    ASSERT_EQ(GBUFFSetupScanLists(&s.params, 0.05, &wider, g), KRT_OK);
    // 12 / 0.05 + 1 = 241 columns, more than the 201 at hand, so lists are added.
    EXPECT_EQ(static_cast<PtrArray*>(g->columnlists)->count, 241);

    MachiningParams noTool = s.params;
    noTool.tool = nullptr;
    MachiningParams noPart = s.params;
    noPart.part = nullptr;
    EXPECT_EQ(GBUFFSetupScanLists(&noTool, 0.05, &big, g), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFSetupScanLists(&noPart, 0.05, &big, g), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFSetupScanLists(nullptr, 0.05, &big, g), KRT_ERR_ARG);
}

TEST(MachiningGrids, TraceCutterGridSpacingFollowsRadiusAndTolerance)
{
    struct Case {
        double tol1, tol2, h;
    };
    // The spacing is half the chord that lies the mean tolerance inside the ball's circle: with
    // radius 3 and mean 0.02 it is the root of 9 - 2.98 * 2.98, about 0.346. In the second case
    // the mean, 4, exceeds the radius, and the spacing is that mean itself.
    const Case cases[] = {{0.01, 0.03, std::sqrt(9 - 2.98 * 2.98)}, {3.0, 5.0, 4.0}};
    kestrova_test::OwnedTrace trace(kestrova_test::makeRectangle(0.5, 0.5, 3.5, 2.5));
    for (const Case& c : cases) {
        MachiningSetup s(TOOL_BALL, 3.0, 3.0, c.tol1, c.tol2);
        GBuff* raw = nullptr;
        ASSERT_EQ(GBUFFBuildTraceCutterBuff(trace.t, &s.params, &raw), KRT_OK);
        // Takes over the raw grid. Being declared after the set-up it is freed first, while the
        // spatial grid its origin points to is still there.
        OwnedGrid g(raw);
        EXPECT_NEAR(g->cell, c.h, 1e-12);
        // The margin round the trace is the radius plus ten cells, and the grid adds two more
        // cells on each side. With a spacing of 4 that is 43 + 8, so x starts at 0.5 - 51 = -50.5.
        const double m = 3.0 + 10 * c.h;
        EXPECT_NEAR(g->range[0], 0.5 - m - 2 * c.h, 1e-9);
        EXPECT_NEAR(g->range[3], 2.5 + m + 2 * c.h, 1e-9);
        // Ten cells below 0.5, the lowest z of the roof.
        EXPECT_DOUBLE_EQ(g->floorz, 0.5 - 10 * c.h);
        EXPECT_DOUBLE_EQ(g->tol, (c.tol1 + c.tol2) / 2);
        EXPECT_EQ(g->kind, GBUFF_KIND_PART_CUTTER);
        EXPECT_EQ(g->origin, s.sg);
    }
    EXPECT_NEAR(std::sqrt(9 - 2.98 * 2.98), 0.3458, 1e-4);
    MachiningSetup s(TOOL_BALL, 3.0, 3.0, 0.01, 0.03);
    GBuff* raw = nullptr;
    MachiningParams noGrid = s.params;
    noGrid.sgrid = nullptr;
    EXPECT_EQ(GBUFFBuildTraceCutterBuff(trace.t, &noGrid, &raw), KRT_ERR_ARG);
    EXPECT_EQ(raw, nullptr);
}

// The contours of one refined cell against those a grid sampled at a tenth of the cell gives: every point the
// refined cell emits is the middle of a lattice edge whose ends the finer grid classes differently, and every
// such edge of the cell gets a point.
TEST(MachiningGrids, RefinedCellContoursFollowTheFinerGrid)
{
    MachiningSetup s(TOOL_BALL, 0.6, 0.6, 0.001, 0.001);
    OwnedGrid coarse(kestrova_test::freshGrid());
    const double range[6] = {-0.5, 4.5, -0.5, 3.5, 0, 0};
    ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, s.sg, s.tool.t, range, -3.0, 0.5, 0.001, nullptr, coarse), KRT_OK);
    // Cell (5, 7) straddles the ridge at y = 1.5: from (0, 1) to (0.5, 1.5) in plan after the widening.
    const int ci = 5, cj = 7;
    // The corner is taken from the grid's own range, since the update widens the range it was
    // given.
    const double x0 = coarse->range[0] + ci * 0.5, y0 = coarse->range[2] + cj * 0.5;
    double level = 1.35;
    kestrova_test::OwnedList list;
    // Each callback follows its context: the level goes with the classifier, while the marker and
    // the emitter get none.
    ASSERT_EQ(GBUFFTraceCellContours(coarse, ci, cj, &level, above, nullptr, kestrova_test::markEdge, nullptr,
                                     kestrova_test::midpointEmitter, &list.first),
              KRT_OK);
    // Points are kept as whole numbers of half fine cells, 0.025, measured from the cell's corner.
    // The middle of the edge between nodes 1 and 2 lies at 0.075 and becomes 3. Rounding absorbs
    // float error, and the set drops a point that is emitted twice.
    std::set<std::pair<long, long>> emitted;
    for (Trace* t : kestrova_test::tracesOf(list.first))
        for (const Point3& p : kestrova_test::positionsOf(t))
            emitted.insert({std::lround((p.x - x0) / 0.025), std::lround((p.y - y0) / 0.025)});
    // Two empty sets would compare equal below, so a level that misses the cell must fail here.
    ASSERT_FALSE(emitted.empty());

    OwnedGrid fine(kestrova_test::freshGrid());
    // Inset by 0.1, two fine cells, on each side because the update widens it again: 0.3 + 0.2 =
    // 0.5 is ten cells of 0.05, the 11 nodes checked below, and the lattice then matches the
    // coarse cell.
    const double inner[6] = {x0 + 0.1, x0 + 0.4, y0 + 0.1, y0 + 0.4, 0, 0};
    ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, s.sg, s.tool.t, inner, -3.0, 0.05, 0.001, nullptr, fine), KRT_OK);
    ASSERT_EQ(fine->nx, 11);
    auto cls = [&](int i, int j) { return fine->heights[GBUFFNodeOffset(fine, i, j)] > level; };
    std::set<std::pair<long, long>> boundary;
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j) {
            // In half cells node i lies at 2i, so the middle of the edge to its right is at 2i +
            // 1. The last node of a row or column has no such edge.
            if (i < 10 && cls(i, j) != cls(i + 1, j)) boundary.insert({2 * i + 1, 2 * j});
            if (j < 10 && cls(i, j) != cls(i, j + 1)) boundary.insert({2 * i, 2 * j + 1});
        }
    EXPECT_EQ(emitted, boundary);

    // This grid is made without a spatial grid or cutter, so there is nothing to sample a cell
    // more finely from, and tracing it is refused.
    OwnedGrid flat(kestrova_test::freshGrid());
    ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, nullptr, nullptr, range, 0.0, 0.5, 0.001, nullptr, flat), KRT_OK);
    EXPECT_EQ(GBUFFTraceCellContours(flat, 1, 1, &level, above, nullptr, kestrova_test::markEdge, nullptr,
                                     kestrova_test::midpointEmitter, &list.first),
              KRT_ERR_ARG);
    EXPECT_EQ(GBUFFTraceCellContours(coarse, -1, 1, &level, above, nullptr, kestrova_test::markEdge, nullptr,
                                     kestrova_test::midpointEmitter, &list.first),
              KRT_ERR_ARG);
}
