/*
 * Checks when a height grid is rebuilt, where its nodes lie, and which heights it takes from a
 * part, from a cutter dropped on a part or from another grid. A grid remembers the request it was
 * built for: an equal request leaves its id alone, a differing one rebuilds it under a larger id,
 * so the tests of reuse save the id and compare it after the next call. Cutter heights are
 * compared with values that reference() returns for the same input passed as JSON. A cutter
 * dropped through a spatial grid needs the tool offsets built on the meshes first, then the
 * spatial grid, then the height grid.
 */
#include "kernel/cam/refresh_grid.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/foundation/run_state.h"
#include "kernel/foundation/spatial_grid.h"
#include "kernel/mesh/entity_grid.h"
#include "kernel/mesh/mesh_offsets.h"
#include "kernel/shapes/tool_geometry.h"
#include "tests/kernel/cam/machining_fixture.h"
#include "tests/kernel/kernel_test_support.h"

using namespace machiningtest;
using kestrova_test::makeGrid;
using kestrova_test::OwnedGrid;

namespace {

// Owns one spatial grid and frees it when the test leaves its scope, also when a failed ASSERT
// returns early. Keep one holder per grid: a copy would carry the same pointer, and both
// destructors would free it.
struct OwnedSpatial {
    SpatialGrid* g = nullptr;
    ~OwnedSpatial() { SGRIDFree(&g); }
};

// The part's tool offsets for the cutter filed in a spatial grid.
void offsetGrid(PartGeom* part, const MTool* tool, double tol, OwnedSpatial* sg)
{
    // The offsets are stored in each mesh before the spatial grid that files them is prepared
    // below. A failed ASSERT returns from this helper alone, so the calling test carries on with
    // whatever sg then holds.
    for (Mesh* m : meshtest::meshesOf(part)) ASSERT_EQ(MOFFBuild(tol, tool, m, &m->offsets), KRT_OK);
    ASSERT_EQ(SGRIDPrepare(GRID_TRI_OFFSETS | GRID_EDGE_OFFSETS | GRID_VERTEX_OFFSETS, part, &part->box,
                           MOFFCuttingRadius(tool), &sg->g),
              KRT_OK);
}

// Order is x minimum, x maximum, y minimum, y maximum, z minimum, z maximum. Several expected node
// counts below derive from this 2 by 1 plan area, so changing it means recomputing them.
const double kRange[6] = {0, 2, 0, 1, -5, 5};

} // namespace

// Pins down which parts of a request count as a change. Content, plan range, floor, cell and
// tolerance do; the z part of the range does not.
TEST(RefreshGrid, UpdateRebuildsOnlyForAChangedRequest)
{
    OwnedGrid g(kestrova_test::freshGrid());
    ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, nullptr, nullptr, kRange, 0.0, 0.25, 0.01, nullptr, g), KRT_OK);
    // With no origin, no cutter and no source there is nothing to take heights from, so the grid
    // has its layout but no kind.
    EXPECT_EQ(g->kind, GBUFF_KIND_NONE);
    EXPECT_EQ(g->nx, 13); // 2 + 2 x 0.5 of widening over 0.25
    // The same widening in y: 1 + 2 x 0.5 = 2, which is 8 cells of 0.25 and so 9 nodes.
    EXPECT_EQ(g->ny, 9);
    EXPECT_DOUBLE_EQ(g->range[0], -0.5);
    const int id = g->id;
    ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, nullptr, nullptr, kRange, 0.0, 0.25, 0.01, nullptr, g), KRT_OK);
    EXPECT_EQ(g->id, id) << "same request";
    const double zOnly[6] = {0, 2, 0, 1, -50, 50};
    ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, nullptr, nullptr, zOnly, 0.0, 0.25, 0.01, nullptr, g), KRT_OK);
    EXPECT_EQ(g->id, id) << "only z changed";

    struct Case {
        const char* what;
        int content;
        double range[6];
        double floorz, cell, tol;
    };
    // Each row departs from the base request in one value alone, so a failure names the comparison
    // that was missed.
    const Case cases[] = {
        {"content", GBUFF_CONTENT_HEIGHTS | GBUFF_CONTENT_NORMALS, {0, 2, 0, 1, -5, 5}, 0.0, 0.25, 0.01},
        {"x maximum", GBUFF_CONTENT_HEIGHTS, {0, 2.5, 0, 1, -5, 5}, 0.0, 0.25, 0.01},
        {"y minimum", GBUFF_CONTENT_HEIGHTS, {0, 2, -1, 1, -5, 5}, 0.0, 0.25, 0.01},
        {"floor", GBUFF_CONTENT_HEIGHTS, {0, 2, 0, 1, -5, 5}, -1.0, 0.25, 0.01},
        {"cell", GBUFF_CONTENT_HEIGHTS, {0, 2, 0, 1, -5, 5}, 0.0, 0.2, 0.01},
        {"tolerance", GBUFF_CONTENT_HEIGHTS, {0, 2, 0, 1, -5, 5}, 0.0, 0.25, 0.02},
    };
    for (const Case& c : cases) {
        // A fresh grid per row keeps the rows independent. With one shared grid, a row would be
        // compared with the request of the row before it and differ from it in two values.
        OwnedGrid h(kestrova_test::freshGrid());
        ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, nullptr, nullptr, kRange, 0.0, 0.25, 0.01, nullptr, h),
                  KRT_OK);
        const int before = h->id;
        ASSERT_EQ(GBUFFUpdateGrid(c.content, nullptr, nullptr, c.range, c.floorz, c.cell, c.tol, nullptr, h), KRT_OK);
        EXPECT_GT(h->id, before) << c.what;
        EXPECT_EQ(h->content, c.content) << c.what;
    }
}

// A request for dimensions gives the node counts and leaves the height and flag arrays null, so
// code that asks for the layout alone must not read them. Such a grid is reused like any other
// when the request repeats.
TEST(RefreshGrid, DimensionsOnlyAllocateNothing)
{
    OwnedGrid g(kestrova_test::freshGrid());
    ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_DIMENSIONS, nullptr, nullptr, kRange, 0.0, 0.25, 0.01, nullptr, g), KRT_OK);
    EXPECT_EQ(g->nx, 13);
    EXPECT_EQ(g->heights, nullptr);
    EXPECT_EQ(g->flags, nullptr);
    const int id = g->id;
    ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_DIMENSIONS, nullptr, nullptr, kRange, 0.0, 0.25, 0.01, nullptr, g), KRT_OK);
    EXPECT_EQ(g->id, id);
}

// Here nnodes is the capacity of the arrays, not the number of nodes in use. Loops over a grid
// must therefore run to nx * ny, which can be smaller after a rebuild for a smaller range.
TEST(RefreshGrid, RebuildKeepsArraysThatFitAndGrowsThoseThatDoNot)
{
    OwnedGrid g(kestrova_test::freshGrid());
    ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, nullptr, nullptr, kRange, 0.0, 0.25, 0.01, nullptr, g), KRT_OK);
    float* heights = g->heights;
    const int nnodes = g->nnodes;
    // Widened to 2 by 2 this needs 81 nodes, which fit in the 13 x 9 = 117 already allocated. The
    // array pointer and the capacity must then stay as they were.
    const double smaller[6] = {0, 1, 0, 1, 0, 0};
    ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, nullptr, nullptr, smaller, 0.0, 0.25, 0.01, nullptr, g), KRT_OK);
    EXPECT_EQ(g->heights, heights);
    EXPECT_EQ(g->nnodes, nnodes);
    EXPECT_EQ(g->nx * g->ny, 9 * 9);
    // Widened to 9 by 9 this takes 36 cells and 37 nodes a side. That is 1369 nodes, more than
    // 117, so the arrays have to grow and the capacity equals the use again.
    const double larger[6] = {0, 8, 0, 8, 0, 0};
    ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, nullptr, nullptr, larger, 0.0, 0.25, 0.01, nullptr, g), KRT_OK);
    EXPECT_EQ(g->nnodes, 37 * 37);
    EXPECT_EQ(g->nx * g->ny, g->nnodes);
}

// A refused request must not leave the old result looking valid. The grid is reset, so its stored
// request matches nothing and the next good request builds it anew.
TEST(RefreshGrid, FailedUpdateLeavesAResetGridThatTheNextRequestRebuilds)
{
    OwnedGrid g(kestrova_test::freshGrid());
    ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, nullptr, nullptr, kRange, 0.0, 0.25, 0.01, nullptr, g), KRT_OK);
    // A marker value: reading zero after the failure shows that the heights were cleared and that
    // the array itself is still there to read.
    g->heights[3] = 7.0f;
    EXPECT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, nullptr, nullptr, kRange, 0.0, 0.0, 0.01, nullptr, g),
              KRT_ERR_ARG);
    EXPECT_EQ(g->content, -1);
    EXPECT_EQ(g->heights[3], 0.0f);
    // The x minimum lies above the maximum. This call starts from a grid that is already reset, so
    // a second refusal in a row is covered too.
    const double reversed[6] = {2, 0, 0, 1, 0, 0};
    EXPECT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, nullptr, nullptr, reversed, 0.0, 0.25, 0.01, nullptr, g),
              KRT_ERR_ARG);
    // This is the same request as the one before the failures. Had the grid kept its old content
    // and request, it could have been taken for up to date.
    EXPECT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, nullptr, nullptr, kRange, 0.0, 0.25, 0.01, nullptr, g), KRT_OK);
    EXPECT_EQ(g->content, GBUFF_CONTENT_HEIGHTS);
    EXPECT_EQ(GBUFFUpdateGrid(1, nullptr, nullptr, kRange, 0.0, 0.25, 0.01, nullptr, nullptr), KRT_ERR_ARG);
}

// A grid also depends on objects outside the request's numbers. A part is recognised by its stamp,
// a cutter and a source grid by their id, so whoever alters one of them must give it a new number
// from KRTNextId, or the grid built from it stays as it is.
TEST(RefreshGrid, RenewedOriginCutterOrSourceCausesARebuild)
{
    TrianglePart part(roof());
    OwnedGrid rasterised(kestrova_test::freshGrid());
    ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, part.p, nullptr, kRange, 0.0, 0.25, 0.01, nullptr, rasterised),
              KRT_OK);
    EXPECT_EQ(rasterised->kind, GBUFF_KIND_RASTERISED);
    int id = rasterised->id;
    ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, part.p, nullptr, kRange, 0.0, 0.25, 0.01, nullptr, rasterised),
              KRT_OK);
    EXPECT_EQ(rasterised->id, id);
    // Nothing in the geometry changes here. The new stamp on its own has to cause the rebuild.
    part->stamp = KRTNextId();
    ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, part.p, nullptr, kRange, 0.0, 0.25, 0.01, nullptr, rasterised),
              KRT_OK);
    EXPECT_GT(rasterised->id, id) << "part renewed";

    OwnedTool ball;
    makeCutter(TOOL_BALL, 0.5, 0.5, &ball);
    OwnedGrid image(kestrova_test::freshGrid());
    // The origin is null and the heights come from the grid passed as source instead. The image
    // keeps a pointer to that source, so the source has to outlive it.
    ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, nullptr, ball.t, kRange, 0.0, 0.25, 0.01, rasterised, image),
              KRT_OK);
    EXPECT_EQ(image->kind, GBUFF_KIND_CUTTER_IMAGE);
    EXPECT_EQ(image->source, rasterised.grid);
    id = image->id;
    ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, nullptr, ball.t, kRange, 0.0, 0.25, 0.01, rasterised, image),
              KRT_OK);
    EXPECT_EQ(image->id, id) << "nothing changed";
    ball->id = KRTNextId();
    ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, nullptr, ball.t, kRange, 0.0, 0.25, 0.01, rasterised, image),
              KRT_OK);
    EXPECT_GT(image->id, id) << "cutter renewed";
    id = image->id;
    rasterised->id = KRTNextId();
    ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, nullptr, ball.t, kRange, 0.0, 0.25, 0.01, rasterised, image),
              KRT_OK);
    EXPECT_GT(image->id, id) << "source renewed";

    // A grid whose source has a source of its own is rebuilt on every update.
    OwnedGrid second(kestrova_test::freshGrid());
    // The source here is itself a cutter image. Its own id does not tell whether the grid beneath
    // it has been renewed, so an equal id cannot prove that this grid is current.
    ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, nullptr, ball.t, kRange, 0.0, 0.25, 0.01, image, second), KRT_OK);
    id = second->id;
    ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, nullptr, ball.t, kRange, 0.0, 0.25, 0.01, image, second), KRT_OK);
    EXPECT_GT(second->id, id);
}

// Only the minima move, in whole cells counted from the reference minima. The maxima stay as
// given. With a cell of 0.5, an x minimum 2.7 cells above the reference becomes 2 cells and a y
// minimum 1.2 cells above becomes 1.
TEST(RefreshGrid, SnapMovesMinimaDownOntoTheReferenceLattice)
{
    const double reference[6] = {1.0, 9.0, -2.0, 9.0, 0, 0};
    struct Case {
        double xmin, ymin, wantX, wantY;
    };
    const Case cases[] = {
        {1.0 - 2 * 0.5, -2.0 - 0.25, 1.0 - 3 * 0.5, -2.0}, // -2 cells gives -3; -0.5 cells gives 0
        {1.0 + 2.7 * 0.5, -2.0 + 1.2 * 0.5, 1.0 + 2 * 0.5, -2.0 + 0.5},
        {1.0, -2.0, 1.0, -2.0},
    };
    for (const Case& c : cases) {
        double range[6] = {c.xmin, 20, c.ymin, 21, 3, 4};
        GBUFFSnapRange(0.5, reference, range);
        EXPECT_DOUBLE_EQ(range[0], c.wantX);
        EXPECT_DOUBLE_EQ(range[2], c.wantY);
        EXPECT_EQ(range[1], 20);
        EXPECT_EQ(range[3], 21);
    }
}

// Nodes of an aligned grid fall on positions that the reference lattice also has, whatever range
// is asked for, and the grid's z range is set from its heights.
TEST(RefreshGrid, AlignedUpdateSitsOnTheReferenceLatticeAndSpansItsHeights)
{
    TrianglePart part(roof());
    const double reference[6] = {-0.1, 5, -0.1, 5, 0, 0};
    OwnedGrid g(kestrova_test::freshGrid());
    const double range[6] = {0.3, 3.7, 0.2, 2.9, 0, 0};
    ASSERT_EQ(
        GBUFFUpdateAlignedGrid(GBUFF_CONTENT_HEIGHTS, part.p, nullptr, 0.2, range, reference, -1.0, 0.01, nullptr, g),
        KRT_OK);
    // The distance from the reference minimum in cells must be a whole number. Here 0.3 less two
    // cells of 0.2 is -0.1, which is the reference minimum itself and gives k = 0 or a negative
    // whole number, depending on the snap.
    const double k = (g->range[0] - reference[0]) / 0.2;
    EXPECT_NEAR(k, std::round(k), 1e-9);
    // Snapping may push the minimum outwards but must not eat into the two cells of widening.
    EXPECT_LE(g->range[0], range[0] - 0.4 + 1e-12);
    EXPECT_EQ(g->floorz, -1.0);
    float lo = FLT_MAX, hi = -FLT_MAX;
    for (int n = 0; n < g->nx * g->ny; ++n) {
        lo = std::min(lo, g->heights[n]);
        hi = std::max(hi, g->heights[n]);
    }
    // These are exact comparisons, since lo and hi are picked from the stored floats and widen to
    // double without rounding.
    EXPECT_EQ(g->range[4], lo);
    EXPECT_EQ(g->range[5], hi);
    EXPECT_NEAR(hi, 2.0, 0.05);
    const int id = g->id;
    ASSERT_EQ(
        GBUFFUpdateAlignedGrid(GBUFF_CONTENT_HEIGHTS, part.p, nullptr, 0.2, range, reference, -1.0, 0.01, nullptr, g),
        KRT_OK);
    EXPECT_EQ(g->id, id);
}

// A fitted grid is not widened: its end nodes sit on the range itself and the cell is adjusted to
// divide it. Both directions must come out with the same spacing, otherwise the request is refused
// and the grid reset.
TEST(RefreshGrid, FittedGridSpansItsRangeAndRefusesUnequalSpacings)
{
    OwnedGrid g(kestrova_test::freshGrid());
    const double square[6] = {0, 1, 0, 1, 0, 0};
    OwnedSpatial sg;
    TrianglePart part(roof());
    ASSERT_EQ(SGRIDPrepare(GRID_TRIANGLES, part.p, &part->box, 0.5, &sg.g), KRT_OK);
    ASSERT_EQ(GBUFFBuildFittedGrid(GBUFF_CONTENT_HEIGHTS, sg.g, nullptr, square, 0.3, 0.01, g), KRT_OK);
    // A side of 1 at a wished cell of 0.3 is 3.33 cells, fitted as 3, so there are 4 nodes and the
    // real cell is 1/3.
    EXPECT_EQ(g->nx, 4);
    EXPECT_EQ(g->ny, 4);
    EXPECT_DOUBLE_EQ(g->dx, 1.0 / 3);
    EXPECT_EQ(g->cell, g->dx);
    // Pierced heights: the flank plane through (0, 0, 0.5), (4, 0, 0.8), (4, 1.5, 2) and (0, 1.5, 1.6).
    const float h = g->heights[GBUFFNodeOffset(g, 3, 1)];
    // Node (3, 1) lies at x = 1, y = 1/3. The slopes are 0.45 / 6 = 0.075 in x and 4.8 / 6 = 0.8
    // in y, so the height is 0.5 + 0.075 + 0.2667 = 0.8417.
    EXPECT_NEAR(h, 0.5 + (0.45 + 4.8 / 3) / 6, 1e-6);
    EXPECT_TRUE(g->flags[GBUFFNodeOffset(g, 3, 1)] & GBUFF_TOUCHED);
    EXPECT_FALSE(g->flags[GBUFFNodeOffset(g, 3, 0)] & GBUFF_TOUCHED) << "on the part's edge: outside";

    // In y, 0.5 can be split into one cell of 0.5 or two of 0.25. Neither equals the 1/3 found in
    // x.
    const double oblong[6] = {0, 1, 0, 0.5, 0, 0};
    EXPECT_EQ(GBUFFBuildFittedGrid(GBUFF_CONTENT_HEIGHTS, sg.g, nullptr, oblong, 0.3, 0.01, g), KRT_ERR_ARG);
    EXPECT_EQ(g->content, -1);
    const double thin[6] = {0, 1, 0, 0.1, 0, 0};
    EXPECT_EQ(GBUFFBuildFittedGrid(GBUFF_CONTENT_HEIGHTS, sg.g, nullptr, thin, 0.3, 0.01, g), KRT_ERR_ARG);
}

TEST(RefreshGrid, FittedGridFarFromTheOriginAcceptsRoundedSpacings)
{
    // A cell of a grid lying near x = 10 000 refined at a tenth: the spacings differ by the rounding of the
    // coordinates only.
    const double x0 = 10000.0 + 7 * 0.037, y0 = 3.0 + 7 * 0.037;
    // Doubles near 10 000 are about 2e-12 apart and those near 3 about 4e-16, so the two sides of
    // nominally 0.037 differ slightly. An exact test for equal spacings would refuse this square.
    const double range[6] = {x0, x0 + 0.037, y0, y0 + 0.037, 0, 0};
    OwnedGrid g(kestrova_test::freshGrid());
    ASSERT_EQ(GBUFFBuildFittedGrid(GBUFF_CONTENT_HEIGHTS | GBUFF_CONTENT_DIMENSIONS, nullptr, nullptr, range, 0.0037,
                                   0.01, g),
              KRT_ERR_ARG)
        << "no origin to pierce";
    OwnedGrid h(kestrova_test::freshGrid());
    TrianglePart part(std::vector<Tri>{{{9999, 2, 1}, {10002, 2, 1}, {10000, 6, 1}}});
    OwnedSpatial sg;
    ASSERT_EQ(SGRIDPrepare(GRID_TRIANGLES, part.p, &part->box, 0.5, &sg.g), KRT_OK);
    ASSERT_EQ(GBUFFBuildFittedGrid(GBUFF_CONTENT_HEIGHTS, sg.g, nullptr, range, 0.0037, 0.01, h), KRT_OK);
    EXPECT_EQ(h->nx, 11);
    EXPECT_EQ(h->ny, 11);
    EXPECT_GT(std::fabs(h->dx - h->dy), 1e-14) << "the case needs spacings that differ by rounding";
    // The tolerance has to lie between the rounding noise checked above and a real difference in
    // spacing.
    EXPECT_NEAR(h->dx, h->dy, 1e-11);
    EXPECT_EQ(h->heights[GBUFFNodeOffset(h, 5, 5)], 1.0f);
}

// The footprint is a square table of size x size entries with the cutter axis at its centre. The
// caller owns the table and releases it with std::free.
TEST(RefreshGrid, CutterFootprintIsTheNegatedCutterSurfaceWithinItsRadius)
{
    OwnedTool ball;
    makeCutter(TOOL_BALL, 1.3, 1.3, &ball);
    double* image = nullptr;
    int size = 0;
    ASSERT_EQ(GBUFFCutterFootprint(ball.t, 1.3, 0.5, &image, &size), KRT_OK);
    // A radius of 1.3 is 2.6 cells of 0.5, so three cells are needed on each side of the centre: 2
    // x 3 + 1 = 7. The outer ring lies at 1.5 or more and holds no cutter.
    EXPECT_EQ(size, 7);
    for (int a = 0; a < size; ++a)
        for (int b = 0; b < size; ++b) {
            const double d = std::hypot((a - 3) * 0.5, (b - 3) * 0.5);
            const double e = image[a * size + b];
            // The cutter surface rises from its tip by r - sqrt(r^2 - d^2). One cell out, d = 0.5
            // gives sqrt(1.44) = 1.2, a rise of 0.1 and an entry of -0.1. Beyond the radius the
            // entry is so low that it can never win a maximum.
            const double want = d > 1.3 ? -DBL_MAX : -(1.3 - std::sqrt(1.3 * 1.3 - d * d));
            EXPECT_NEAR(e, want, 1e-12);
        }
    std::free(image);
    EXPECT_EQ(GBUFFCutterFootprint(ball.t, 0.0, 0.5, &image, &size), KRT_ERR_ARG);
    // At a cell of 1e-9 the table would be about two thousand million entries wide, so the request
    // is refused instead of being sized.
    EXPECT_EQ(GBUFFCutterFootprint(ball.t, 1.0, 1e-9, &image, &size), KRT_ERR_ARG);
}

// Each image node takes the largest sum of a source height and the footprint entry at that offset,
// starting from the floor. A node counts as touched exactly when its height has left the floor.
TEST(RefreshGrid, CutterImageIsAGreyDilationOfTheSource)
{
    const double floorz = -1.0;
    OwnedGrid source(makeGrid(11, 9, 0.5, 2.0, 1.0, floorz, [](int i, int j) {
        if ((i * 5 + j * 3) % 7 == 0) return -1.0; // at the floor: contributes nothing
        return std::sin(0.7 * i) * 2 + std::cos(1.3 * j);
    }));
    source->floorz = floorz;
    OwnedTool ball;
    makeCutter(TOOL_BALL, 1.3, 1.3, &ball);
    OwnedGrid image(kestrova_test::freshGrid());
    const double range[6] = {source->range[0], source->range[0] + 5.0, source->range[2], source->range[2] + 4.0, 0, 0};
    ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, nullptr, ball.t, range, floorz, 0.5, 0.01, source, image), KRT_OK);
    // The source has 11 x 9 nodes and the image gains two cells on each side, hence 15 x 13 and
    // the pad of 2 given to the reference.
    ASSERT_EQ(image->nx, 15);
    ASSERT_EQ(image->ny, 13);
    double* fp = nullptr;
    int size = 0;
    ASSERT_EQ(GBUFFCutterFootprint(ball.t, 1.3, 0.5, &fp, &size), KRT_OK);
    // Both tables are copied into vectors at once, so the raw footprint can be freed before any
    // ASSERT below could return and leak it.
    std::vector<double> entries(fp, fp + size * size);
    std::free(fp);
    std::vector<double> src(source->heights, source->heights + 99);
    const std::vector<double> want =
        reference("{\"mode\":\"dilate\",\"nx\":11,\"ny\":9,\"pad\":2,\"size\":" + std::to_string(size) +
                  ",\"floorz\":-1,\"src\":" + numbers(src) + ",\"fp\":" + numbers(entries) + "}");
    ASSERT_EQ(want.size(), 15u * 13u);
    int touched = 0;
    for (int n = 0; n < 15 * 13; ++n) {
        EXPECT_NEAR(image->heights[n], want[n], 1e-6) << n;
        const bool t = image->flags[n] & GBUFF_TOUCHED;
        // The floor is compared as a float because that is how the heights are stored.
        EXPECT_EQ(t, image->heights[n] != static_cast<float>(floorz)) << n;
        touched += t;
    }
    // Guards the test itself: touched and untouched nodes must both occur, or the check on the
    // flags would say little.
    EXPECT_GT(touched, 100);
    EXPECT_LT(touched, 15 * 13);
}

// Flat and bull cutters dropped on the roof through their tool offsets, against dense sampling of the triangles.
TEST(RefreshGrid, CutterDroppedOnOffsetsMatchesDenseSampling)
{
    struct Case {
        int type;
        double R, r;
    };
    const Case cases[] = {{TOOL_FLAT, 0.6, 0.0}, {TOOL_BULL, 0.6, 0.25}, {TOOL_BALL, 0.6, 0.6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TrianglePart part(roof());
        OwnedTool tool;
        makeCutter(c.type, c.R, c.r, &tool);
        OwnedSpatial sg;
        offsetGrid(part.p, tool.t, 0.001, &sg);
        OwnedGrid g(kestrova_test::freshGrid());
        const double range[6] = {-0.7, 4.7, -0.7, 3.7, 0, 0};
        ASSERT_EQ(GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, sg.g, tool.t, range, -3.0, 0.125, 0.001, nullptr, g), KRT_OK);
        EXPECT_EQ(g->kind, GBUFF_KIND_PART_CUTTER);
        // 121 samples give the 120 intervals used in the slack below. Changing this number changes
        // the slack that is justified.
        const int samples = 121;
        const std::vector<double> want = reference("{\"mode\":\"tipdrop\",\"R\":" + number(c.R) +
                                                   ",\"r\":" + number(c.r) + ",\"samples\":" + std::to_string(samples) +
                                                   ",\"tris\":" + trianglesJson(roof()) + "," + latticeJson(g) + "}");
        ASSERT_EQ(want.size(), static_cast<size_t>(g->nx * g->ny));
        // Samples 4/120 apart in plan: the sampled drop lies below the true one by at most the slope over half that.
        const double slack = 0.04;
        double lo = DBL_MAX, hi = -DBL_MAX;
        for (int n = 0; n < g->nx * g->ny; ++n) {
            const bool touched = g->flags[n] & GBUFF_TOUCHED;
            if (std::isinf(want[n])) continue; // no sample within reach; the exact drop may still touch
            ASSERT_TRUE(touched) << n;
            // The lower bound is tight because a finite set of samples cannot push the cutter
            // higher than the full surface does. The upper bound has to allow for the gaps between
            // samples.
            EXPECT_GE(g->heights[n], want[n] - 1e-5) << n;
            EXPECT_LE(g->heights[n], want[n] + slack) << n;
            lo = std::min(lo, static_cast<double>(g->heights[n]));
            hi = std::max(hi, static_cast<double>(g->heights[n]));
        }
        // Nodes out of reach were skipped above, so a floor height of -3 that slipped into the
        // grid's z range would show here as a wrong minimum.
        EXPECT_EQ(g->range[4], lo);
        EXPECT_EQ(g->range[5], hi);
    }
}
