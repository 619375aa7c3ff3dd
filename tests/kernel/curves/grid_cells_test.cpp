// Cells of an entity grid near boxes, segments and lines, against distances
// computed apart from the kernel.

#include "kernel/curves/grid_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"

namespace {

// A grid record over plain cells: nx x ny cells of size c from (x0, y0).
struct PlainGrid {
    // The grid record below points into this vector, so a copied PlainGrid would still refer to
    // the cells of the one it was copied from.
    std::vector<GridCell> cells;
    SpatialGrid g{};
    PlainGrid(int nx, int ny, double c, double x0, double y0) : cells(static_cast<size_t>(nx) * ny)
    {
        g.nx = nx;
        g.ny = ny;
        g.cell = c;
        g.xmin = x0;
        g.ymin = y0;
        g.xmax = x0 + nx * c;
        g.ymax = y0 + ny * c;
        g.cells = cells.data();
        g.ncells = nx * ny;
    }
    // Works for pointers into this grid's own cells. The tests number cell (i, j) as i * ny + j,
    // so j runs fastest.
    int index(const GridCell* cell) const { return static_cast<int>(cell - cells.data()); }
};

// Owns a ring whose elements are GridCell pointers. The ring is made up front because the listing
// functions take the ring itself, not the address of a ring pointer. Destroying it leaves the
// cells alone; they belong to the PlainGrid.
struct OwnedGridCells {
    Ring* r = nullptr;
    OwnedGridCells() { EXPECT_EQ(LSTCreate(sizeof(GridCell*), &r), KRT_OK); }
    OwnedGridCells(const OwnedGridCells&) = delete;
    OwnedGridCells& operator=(const OwnedGridCells&) = delete;
    ~OwnedGridCells() { LSTDestroy(&r); }
    // The listed cells' indices in order.
    std::vector<int> indices(const PlainGrid& grid) const
    {
        std::vector<int> out;
        // The node's data is a stored GridCell pointer, hence the extra level of indirection.
        LSTForEachNode(r->head, [&](RNode* node) { out.push_back(grid.index(*static_cast<GridCell**>(node->data))); });
        return out;
    }
};

// Worked out here from the grid's origin and cell size rather than through SGRIDCellCentre, so the
// expected lists do not lean on the kernel's own centres.
Point3 centreOf(const PlainGrid& grid, int i, int j)
{
    return {grid.g.xmin + (i + 0.5) * grid.g.cell, grid.g.ymin + (j + 0.5) * grid.g.cell, 0};
}

// Distance in plan from c to the segment a-b; z plays no part. The projection is clamped to the
// ends: for a = (0, 0), b = (4, 0), c = (6, 3) the raw t is 24 / 16 = 1.5, which becomes 1, so the
// distance is measured to b. A segment without length gives t = 0, the distance to a.
double segmentDistance(const Point3& c, const Point3& a, const Point3& b)
{
    const double ux = b.x - a.x, uy = b.y - a.y, len2 = ux * ux + uy * uy;
    const double t = len2 > 0 ? std::clamp(((c.x - a.x) * ux + (c.y - a.y) * uy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(a.x + t * ux - c.x, a.y + t * uy - c.y);
}

TEST(GridCells, ReachCentresAndRanges)
{
    PlainGrid grid(6, 4, 0.5, -1, 2);
    // Half of the 0.5 cell is 0.25, and sqrt(2.1) lies slightly above the sqrt(2) of a half
    // diagonal. A centre within this reach therefore takes in any cell the shape touches.
    EXPECT_DOUBLE_EQ(SGRIDCellReach(&grid.g), std::sqrt(2.1) * 0.25 + 1e-6);
    const Point3 c = SGRIDCellCentre(&grid.g, 2, 3);
    // Column 2 from -1 gives -1 + 2.5 * 0.5 = 0.25, and row 3 from 2 gives 2 + 3.5 * 0.5 = 3.75.
    EXPECT_DOUBLE_EQ(c.x, 0.25);
    EXPECT_DOUBLE_EQ(c.y, 3.75);

    struct Row {
        const char* what;
        double x0, x1, y0, y1;
        int plain[4];   // i0, i1, j0, j1
        int widened[4]; // i0, i1, j0, j1; i0 > i1 or j0 > j1 when empty
    } rows[] = {
        {"inside", -0.4, 0.1, 2.6, 2.9, {1, 2, 1, 1}, {1, 2, 1, 1}},
        {"on cell boundaries", -0.5, 0.5, 2.5, 3.0, {1, 3, 1, 2}, {0, 3, 0, 2}},
        {"beyond x maximum", 2.2, 2.4, 2.1, 2.2, {5, 5, 0, 0}, {6, 5, 0, 0}},
        {"less than a cell below x minimum", -1.4, -1.1, 2.1, 2.2, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"more than a cell below x minimum", -2.4, -1.6, 2.1, 2.2, {0, 0, 0, 0}, {0, -1, 0, 0}},
        {"over the whole grid", -5, 5, -5, 9, {0, 5, 0, 3}, {0, 5, 0, 3}},
        {"a NaN", std::nan(""), 0, 2.1, 2.2, {0, 2, 0, 0}, {6, 2, 0, 0}},
    };
    for (const Row& r : rows) {
        int got[4];
        // The plain range is clamped into the grid, so a box outside still names border cells: x
        // from 2.2 to 2.4 lies past the maximum of 2 and gives column 5 twice.
        SGRIDGetCellRange(&grid.g, r.x0, r.x1, r.y0, r.y1, &got[0], &got[1], &got[2], &got[3]);
        EXPECT_EQ(std::vector<int>(got, got + 4), std::vector<int>(r.plain, r.plain + 4)) << r.what;
        // The box range takes in the lower neighbour when an edge lies on a cell boundary: x =
        // -0.5 is index 1 exactly, so the range starts at 0. It also reports boxes off the grid as
        // empty by crossing its bounds, such as 6 and 5, and a NaN ends up empty too.
        SGRIDGetBoxCellRange(&grid.g, r.x0, r.x1, r.y0, r.y1, &got[0], &got[1], &got[2], &got[3]);
        EXPECT_EQ(std::vector<int>(got, got + 4), std::vector<int>(r.widened, r.widened + 4)) << r.what;
    }
}

TEST(GridCells, SegmentCellsAgainstDistances)
{
    std::mt19937 rng(106);
    // The values reach past the grid, which covers -1..5.75 by -0.5..4.75, so some ends fall
    // outside it.
    std::uniform_real_distribution<double> u(-2, 7);
    PlainGrid grid(9, 7, 0.75, -1, -0.5);
    const double reach = SGRIDCellReach(&grid.g);
    int listedTotal = 0;
    for (int trial = 0; trial < 500; ++trial) {
        const Point3 a{u(rng), u(rng), 0};
        // Every tenth segment shrinks to a point. In the others the ends differ in z by 1, which
        // must not change the result.
        const Point3 b = trial % 10 == 0 ? a : Point3{u(rng), u(rng), 1};
        const double extra = trial % 3 == 0 ? 0.0 : 0.3 * std::fabs(u(rng));
        OwnedGridCells cells;
        ASSERT_EQ(SGRIDListSegmentCells(&a, &b, extra, &grid.g, cells.r), KRT_OK);
        const std::vector<int> got = cells.indices(grid);
        listedTotal += static_cast<int>(got.size());
        // Only the cells of the plain range of the segment's box are considered.
        int i0, i1, j0, j1;
        SGRIDGetCellRange(&grid.g, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y), &i0,
                          &i1, &j0, &j1);
        std::vector<int> want;
        bool ambiguous = false;
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j) {
                const double d = segmentDistance(centreOf(grid, i, j), a, b);
                // A centre this close to the limit can fall on either side through rounding, so
                // such a trial skips the list comparison.
                ambiguous = ambiguous || std::fabs(d - (reach + extra)) < 1e-9;
                // Both loops run upwards, so want is in ascending index order, and the comparison
                // below checks the order of the listed cells too.
                if (d <= reach + extra) want.push_back(i * grid.g.ny + j);
            }
        if (!ambiguous) {
            EXPECT_EQ(got, want) << "trial " << trial;
        }
        // A segment that lies in the grid lists the cell of each end.
        for (const Point3& p : {a, b}) {
            const int i = static_cast<int>((p.x - grid.g.xmin) / grid.g.cell);
            const int j = static_cast<int>((p.y - grid.g.ymin) / grid.g.cell);
            // The cast truncates towards zero, so a point slightly left of the grid would also
            // give column 0: (-1.3 + 1) / 0.75 = -0.4 becomes 0. The tests against xmin and ymin
            // keep such points out.
            if (p.x > grid.g.xmin && p.y > grid.g.ymin && i < grid.g.nx && j < grid.g.ny) {
                EXPECT_NE(std::find(got.begin(), got.end(), i * grid.g.ny + j), got.end()) << "trial " << trial;
            }
        }
    }
    // Keeps the trials from passing on lists that are nearly all empty.
    EXPECT_GT(listedTotal, 2000);

    // A segment wholly outside still gets the nearest border cells, when their centres are within reach.
    OwnedGridCells outside;
    const Point3 a{-1.2, 1.0, 0}, b{-1.1, 1.2, 0};
    ASSERT_EQ(SGRIDListSegmentCells(&a, &b, 0, &grid.g, outside.r), KRT_OK);
    // Cell 2 is column 0, row 2, with its centre at (-0.625, 1.375). The nearest point of the
    // segment is b, hypot(0.475, 0.175) = 0.506 away, which is within the reach of about 0.543.
    EXPECT_EQ(outside.indices(grid), std::vector<int>{2});
    OwnedGridCells none;
    EXPECT_EQ(SGRIDListSegmentCells(&a, nullptr, 0, &grid.g, none.r), KRT_ERR_ARG);
    EXPECT_EQ(SGRIDListSegmentCells(&a, &b, 0, nullptr, none.r), KRT_ERR_ARG);
    // Neither refused call may have put a cell into the ring.
    EXPECT_EQ(LSTCount(none.r), 0);
}

TEST(GridCells, LineCellsAgainstDistances)
{
    std::mt19937 rng(1061);
    std::uniform_real_distribution<double> u(-1, 6);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI);
    PlainGrid grid(8, 10, 0.6, -1, -1);
    const double reach = SGRIDCellReach(&grid.g);
    for (int trial = 0; trial < 300; ++trial) {
        const Point3 p{u(rng), u(rng), 0};
        // Every seventh direction is 5e-7 long, under the 1e-6 limit used below; the others are at
        // least 0.1. The z of 3 must not make a short direction count as long.
        const double t = angle(rng), len = trial % 7 == 0 ? 5e-7 : 0.1 + std::fabs(u(rng));
        const Point3 v{len * std::cos(t), len * std::sin(t), 3};
        const double extra = trial % 2 ? 0.0 : 0.2;
        OwnedGridCells cells;
        ASSERT_EQ(SGRIDListLineCells(&p, &v, extra, &grid.g, cells.r), KRT_OK);
        std::vector<int> want;
        bool ambiguous = false;
        // A line has no ends, so the whole grid is searched here, not the cell range of a box as
        // for segments.
        for (int i = 0; i < grid.g.nx; ++i)
            for (int j = 0; j < grid.g.ny; ++j) {
                const Point3 c = centreOf(grid, i, j);
                // A direction too short in plan stands for a vertical line: the distance to p.
                const double d = len < 1e-6 ? std::hypot(c.x - p.x, c.y - p.y)
                                            : std::fabs((c.x - p.x) * std::sin(t) - (c.y - p.y) * std::cos(t));
                // The sine and cosine are those of a unit direction, so the distance above does
                // not depend on len, and the list must not depend on it either.
                ambiguous = ambiguous || std::fabs(d - (reach + extra)) < 1e-9;
                if (d <= reach + extra) want.push_back(i * grid.g.ny + j);
            }
        if (!ambiguous) {
            EXPECT_EQ(cells.indices(grid), want) << "trial " << trial;
        }
    }
    OwnedGridCells none;
    const Point3 p{0, 0, 0};
    // Each of these two calls lacks one pointer, first the grid and then the ring.
    EXPECT_EQ(SGRIDListLineCells(&p, &p, 0, nullptr, none.r), KRT_ERR_ARG);
    EXPECT_EQ(SGRIDListLineCells(&p, &p, 0, &grid.g, nullptr), KRT_ERR_ARG);
}

} // namespace
