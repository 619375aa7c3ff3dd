/*
 * Checks the walk that hands out the triangles covering a window of grid nodes, given by inclusive
 * node bounds. A collecting sink gathers the triangles into a vector, and a shared tiling check
 * then tests their facing, total area, edges and point coverage. Further tests cover negative
 * spacings, early stops, refused arguments and the small node queries. Facing is measured on real
 * positions, while coverage is measured in node indices.
 */
#include "kernel/heightgrid/grid_window.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <ostream>
#include <utility>
#include <vector>

#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

using NodeTri = std::array<GBuffNode, 3>;

// The context must point to a vector of NodeTri; returning KRT_OK keeps the walk going.
int collect(void* context, const GBuff*, GBuffNode a, GBuffNode b, GBuffNode c)
{
    static_cast<std::vector<NodeTri>*>(context)->push_back({a, b, c});
    return KRT_OK;
}

std::vector<NodeTri> windowTriangles(const GBuff* grid, int i0, int i1, int j0, int j1)
{
    std::vector<NodeTri> tris;
    EXPECT_EQ(GBUFFForEachWindowTriangle(grid, i0, i1, j0, j1, collect, &tris), KRT_OK);
    return tris;
}

// Twice the signed plan area of a triangle from the node positions.
double nodeTriTurn(const GBuff* grid, const NodeTri& t)
{
    // Real positions carry the signs of dx and dy, so a negative spacing flips the result for the
    // same node order.
    const Point3 a = GBUFFNodePosition(grid, t[0]), b = GBUFFNodePosition(grid, t[1]),
                 c = GBUFFNodePosition(grid, t[2]);
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Takes x and y in node steps, not plan units. The strict comparisons leave a point on an edge in
// no triangle, and a triangle clockwise in node indices contains nothing.
bool insideTri(const NodeTri& t, double x, double y)
{
    auto side = [&](GBuffNode p, GBuffNode q) { return (q.i - p.i) * (y - p.j) - (q.j - p.j) * (x - p.i); };
    return side(t[0], t[1]) > 0 && side(t[1], t[2]) > 0 && side(t[2], t[0]) > 0;
}

using Edge = std::pair<std::pair<int, int>, std::pair<int, int>>;

// The window is tiled: triangles face up, points in every cell lie in exactly
// one triangle, and neighbours share whole edges, each run once either way;
// edges used once lie on the window's rim.
void expectTiling(const GBuff* grid, const std::vector<NodeTri>& tris, int i0, int i1, int j0, int j1)
{
    double area = 0;
    // Keyed by start and end node, so two neighbours that both face up run their shared edge in
    // opposite directions and fill two entries.
    std::map<Edge, int> directed;
    for (const NodeTri& t : tris) {
        EXPECT_GT(nodeTriTurn(grid, t), 0.0);
        area += nodeTriTurn(grid, t) / 2;
        for (int k = 0; k < 3; ++k) {
            const GBuffNode p = t[k], q = t[(k + 1) % 3];
            ++directed[{{p.i, p.j}, {q.i, q.j}}];
        }
    }
    EXPECT_NEAR(area, (i1 - i0) * grid->dx * (j1 - j0) * grid->dy, 1e-9);
    for (const auto& [edge, count] : directed) {
        EXPECT_EQ(count, 1);
        // An inner edge has its reverse in the map. A long edge facing two half edges has none, so
        // a crack of that kind shows up as an open edge off the rim.
        if (directed.count({edge.second, edge.first})) continue;
        const auto [p, q] = edge;
        const bool onRim = (p.first == q.first && (p.first == i0 || p.first == i1)) ||
                           (p.second == q.second && (p.second == j0 || p.second == j1));
        EXPECT_TRUE(onRim) << "open edge (" << p.first << "," << p.second << ")-(" << q.first << "," << q.second << ")";
    }
    // One point in each of the four quarters that a cell's two diagonals cut, so neither diagonal
    // passes through a sample point.
    const double offsets[4][2] = {{0.3, 0.1}, {0.9, 0.6}, {0.1, 0.3}, {0.6, 0.9}};
    for (int i = i0; i < i1; ++i)
        for (int j = j0; j < j1; ++j)
            for (const auto& o : offsets) {
                int n = 0;
                for (const NodeTri& t : tris) n += insideTri(t, i + o[0], j + o[1]);
                ASSERT_EQ(n, 1) << "cell " << i << "," << j;
            }
}

TEST(WindowTriangles, TileEveryWindowWithWholeSharedEdges)
{
    struct Row {
        int i0, i1, j0, j1;
    };
    OwnedGrid grid(makeGrid(12, 11, 1.0, 0, 0, 0, bumpyHeight));
    // The windows include odd starts, odd cell counts, a single cell and a strip one cell wide.
    // The last, 6..6, has no cells: its expected area is 0 and the sampling loops do not run.
    for (const Row r : {Row{0, 11, 0, 10}, Row{0, 10, 0, 10}, Row{1, 10, 2, 9}, Row{4, 5, 4, 5}, Row{0, 11, 3, 4},
                        Row{6, 6, 0, 10}}) {
        SCOPED_TRACE(::testing::Message() << r.i0 << ".." << r.i1 << " x " << r.j0 << ".." << r.j1);
        expectTiling(grid, windowTriangles(grid, r.i0, r.i1, r.j0, r.j1), r.i0, r.i1, r.j0, r.j1);
    }
}

TEST(WindowTriangles, UncutBlockEdgesAreSplitWhereTheNeighbourCutsThem)
{
    // A plane with one bump at the centre of block (1, 1): that block gets
    // eight triangles, its planar neighbours two each plus the splits.
    OwnedGrid grid(makeGrid(7, 7, 1.0, 0, 0, 0, [](int i, int j) { return i == 3 && j == 3 ? 5.0 : 1.0 + i; }));
    // The plane would give 4 at node (3, 3), so the 5 there bends only runs through that node; the
    // block's sides stay straight although the block itself is cut.
    const std::vector<NodeTri> tris = windowTriangles(grid, 0, 6, 0, 6);
    expectTiling(grid, tris, 0, 6, 0, 6);
    // 8 planar blocks of two triangles, 4 of them split once: 16 + 4, and the bumped block's 8.
    EXPECT_EQ(tris.size(), 28u);
}

TEST(WindowTriangles, FaceUpWhateverTheSpacingSigns)
{
    OwnedGrid grid(makeGrid(5, 5, 1.0, 0, 0, 0, bumpyHeight));
    grid->dy = -1.0;
    for (const NodeTri& t : windowTriangles(grid, 0, 4, 0, 4)) EXPECT_GT(nodeTriTurn(grid, t), 0.0);
    // With both spacings negative the plan is mirrored twice, so the node order that faces up is
    // again that of positive spacings.
    grid->dx = -1.0;
    for (const NodeTri& t : windowTriangles(grid, 0, 4, 0, 3)) EXPECT_GT(nodeTriTurn(grid, t), 0.0);
}

TEST(WindowTriangles, SinkStatusEndsTheWalkAndBadWindowsAreRefused)
{
    OwnedGrid grid(makeGrid(5, 5, 1.0, 0, 0, 0, bumpyHeight));
    struct Counter {
        int calls = 0;
    } counter;
    auto stopAtThree = [](void* context, const GBuff*, GBuffNode, GBuffNode, GBuffNode) -> int {
        return ++static_cast<Counter*>(context)->calls == 3 ? KRT_ERR_EMPTY : KRT_OK;
    };
    EXPECT_EQ(GBUFFForEachWindowTriangle(grid, 0, 4, 0, 4, stopAtThree, &counter), KRT_ERR_EMPTY);
    // Exactly three calls show that nothing is handed out after the sink's error.
    EXPECT_EQ(counter.calls, 3);
    std::vector<NodeTri> tris;
    // Five nodes a side make 4 the last valid index, so 5 is one past the end.
    EXPECT_EQ(GBUFFForEachWindowTriangle(grid, 0, 5, 0, 4, collect, &tris), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFForEachWindowTriangle(grid, -1, 4, 0, 4, collect, &tris), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFForEachWindowTriangle(grid, 3, 2, 0, 4, collect, &tris), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFForEachWindowTriangle(grid, 0, 4, 0, 4, nullptr, &tris), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFForEachWindowTriangle(nullptr, 0, 4, 0, 4, collect, &tris), KRT_ERR_ARG);
    // The vector is shared by the refused calls above, so this shows that none of them reached the
    // sink.
    EXPECT_TRUE(tris.empty());
    EXPECT_EQ(GBUFFForEachWindowTriangle(grid, 2, 2, 1, 3, collect, &tris), KRT_OK);
    EXPECT_TRUE(tris.empty()) << "a window one node wide holds no cells";
}

TEST(WindowTriangles, NodeQueries)
{
    OwnedGrid grid(makeGrid(3, 4, 0.5, 10, 20, 0, [](int i, int j) { return i + 10.0 * j; }));
    // Expected values: 10 + 2 * 0.5 = 11, 20 + 3 * 0.5 = 21.5, and height 2 + 10 * 3 = 32.
    const Point3 p = GBUFFNodePosition(grid, {2, 3});
    EXPECT_DOUBLE_EQ(p.x, 11.0);
    EXPECT_DOUBLE_EQ(p.y, 21.5);
    EXPECT_DOUBLE_EQ(p.z, 32.0);
    EXPECT_EQ(GBUFFNodeInGrid(grid, {2, 3}), 1);
    EXPECT_EQ(GBUFFNodeInGrid(grid, {3, 0}), 0);
    EXPECT_EQ(GBUFFNodeInGrid(grid, {0, -1}), 0);
    EXPECT_EQ(GBUFFNodeInGrid(nullptr, {0, 0}), 0);
    EXPECT_EQ(GBUFFWindowInGrid(grid, 0, 2, 0, 3), 1);
    // The upper bounds are inclusive: with four nodes in j, 3 fits and 4 does not.
    EXPECT_EQ(GBUFFWindowInGrid(grid, 0, 2, 0, 4), 0);
    grid->nnodes = 5; // arrays shorter than the lattice: not read
    EXPECT_EQ(GBUFFWindowInGrid(grid, 0, 1, 0, 1), 0);
    // Puts back 3 * 4 nodes before the grid is freed at the end of the scope.
    grid->nnodes = 12;
}

} // namespace
