// The decimator's entry points: small grids whose result is known, the two
// parts, statuses, abort, the dumps and the consistency checks.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "tests/decimation/decimation_fixtures.h"

namespace {

using dectest::Grid;
using dectest::makeGrid;
using dectest::Result;
using dectest::Settings;

// Runs CMeshDecimator on small height grids and compares the mesh with results worked out by hand.
// In most tests dectest::decimate makes one run for either the relief or the flat part and hands
// back a Result; the others drive a decimator directly to reach its points, faces, edges or
// writers. Heights and mask lie column after column, node (i, j) at i * ny + j, and vertices are
// packed as x, y, z. The area helper here is signed, positive for a counter-clockwise triangle
// seen from +z, so comparing it with a positive area checks the winding too.
double planArea(const Result& r, int t)
{
    const double* a = &r.vertices[3 * r.indices[3 * t]];
    const double* b = &r.vertices[3 * r.indices[3 * t + 1]];
    const double* c = &r.vertices[3 * r.indices[3 * t + 2]];
    return 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
}

// Takes the grid by value, so the caller's mask stays as it was. With the whole mask at 1 the
// relief part receives all the triangles and no relief border can stop a rectangle.
Grid allRelief(Grid g)
{
    std::fill(g.mask.begin(), g.mask.end(), 1);
    return g;
}

TEST(DecimateGrid, FlatThreeByThreeIsTwoTrianglesOnFourCorners)
{
    const Grid g = allRelief(makeGrid(3, 3, 1.0, [](int, int) { return 0.0; }));
    // A diagonal of 2.83 is well under the limiting length 10 and a flat grid cannot leave the
    // deviation, so one rectangle covers all four cells and the five other nodes drop out.
    const Settings s{0.25, 10.0, 0.001};
    const Result relief = dectest::decimate(g, s, true);
    ASSERT_EQ(relief.status, KRT_OK);
    // Seed first, then the corners (i1, j0), (i0, j1), (i1, j1).
    EXPECT_EQ(relief.vertices, (std::vector<double>{0, 0, 0, 2, 0, 0, 0, 2, 0, 2, 2, 0}));
    ASSERT_EQ(relief.triangles(), 2);
    // The 2 x 2 square splits into halves of 2.0 each; a clockwise triangle would give -2.0 and
    // fail.
    for (int t = 0; t < 2; ++t) EXPECT_DOUBLE_EQ(planArea(relief, t), 2.0);
    // Cut along the diagonal from (0, 0) to (2, 2): both triangles hold ids 0 and 3.
    for (int t = 0; t < 2; ++t) {
        const std::set<int> ids(relief.indices.begin() + 3 * t, relief.indices.begin() + 3 * t + 3);
        EXPECT_TRUE(ids.count(0) && ids.count(3)) << "triangle " << t;
    }
    // The part decides which triangles are handed out, not which vertices exist: the flat run
    // lists the same four corners and no triangle.
    const Result flat = dectest::decimate(g, s, false);
    EXPECT_EQ(flat.vertices, relief.vertices);
    EXPECT_EQ(flat.triangles(), 0);
}

TEST(DecimateGrid, RidgeSplitsOnlyWhenItLeavesTheChordalDeviation)
{
    // Three columns by two rows, the middle column one unit high.
    auto ridge = [](int i, int) { return i == 1 ? 1.0 : 0.0; };
    struct Case {
        double deviation;
        bool exportMask; // else every node is relief
        int vertices, reliefTriangles, flatTriangles;
    };
    const Case cases[] = {
        {0.5, false, 6, 4, 0},
        {1.5, false, 4, 2, 0},
        // With the export's mask only the ridge is relief, and a rectangle grown from a flat node never takes
        // in a relief node, whatever the deviation; the ridge's triangles all belong to the relief part.
        {0.5, true, 6, 4, 0},
        {1.5, true, 6, 4, 0},
    };
    for (const Case& c : cases) {
        Grid g = makeGrid(3, 2, 1.0, ridge);
        // Without this call the mask from makeGrid stays, which marks just the ridge column as
        // relief.
        if (!c.exportMask) g = allRelief(g);
        const Settings s{0.25, 10.0, c.deviation};
        const Result relief = dectest::decimate(g, s, true);
        const Result flat = dectest::decimate(g, s, false);
        SCOPED_TRACE(testing::Message() << "deviation " << c.deviation << (c.exportMask ? ", export mask" : ""));
        ASSERT_EQ(relief.status, KRT_OK);
        EXPECT_EQ(relief.vertices.size(), 3u * c.vertices);
        EXPECT_EQ(relief.triangles(), c.reliefTriangles);
        EXPECT_EQ(flat.triangles(), c.flatTriangles);
        // The two parts together must cover the plan once. Two cells by one cell give 2.0, so a
        // gap, an overlap or a triangle handed to both parts would change the sum.
        double area = 0;
        for (int t = 0; t < relief.triangles(); ++t) area += planArea(relief, t);
        for (int t = 0; t < flat.triangles(); ++t) area += planArea(flat, t);
        EXPECT_DOUBLE_EQ(area, 2.0);
    }
}

// A plane passes the deviation test at whatever size, which leaves the length as the sole limit.
// Columns and rows are added in turn: 3 x 3 cells have a diagonal of 4.24 and 4 x 3 exactly 5,
// which is still accepted; 5 x 3 would give 5.83 and 4 x 4 would give 5.66.
TEST(DecimateGrid, PlaneGrowsAlikeInBothDirectionsUntilTheLimitingLength)
{
    const Grid g = allRelief(makeGrid(11, 11, 1.0, [](int i, int j) { return 0.3 * i + 0.2 * j; }));
    CMeshDecimator d(0.25, 5.0, 0.001, true);
    ASSERT_EQ(d.DecimateGrid(g.cell, g.heights.data(), g.mask.data(), g.nx, g.ny, 0, 0, 0, 10, 10, 5), KRT_OK);
    ASSERT_FALSE(d.GetFaces().empty());
    const auto first = dectest::faceRect(*d.GetFaces().front());
    EXPECT_EQ(first, (std::array<int, 4>{0, 0, 4, 3})); // 4 x 3 cells: a diagonal of exactly 5
    for (const CDecimatorFace* f : d.GetFaces()) {
        const auto r = dectest::faceRect(*f);
        // Index differences serve as lengths here because the cell is 1.0.
        EXPECT_LE(std::hypot(r[2] - r[0], r[3] - r[1]), 5.0);
    }
}

// The length test lets a single cell pass although its diagonal, 1.41, exceeds 0.5; otherwise no
// rectangle could form at all. So the 5 x 4 cells each give two triangles, 40 in all, and the 30
// nodes all stay as vertices.
TEST(DecimateGrid, LimitingLengthBelowOneCellKeepsEveryCell)
{
    const Grid g = allRelief(makeGrid(6, 5, 1.0, [](int i, int j) { return 0.1 * i * j; }));
    const Result r = dectest::decimate(g, Settings{0.25, 0.5, 0.001}, true);
    ASSERT_EQ(r.status, KRT_OK);
    EXPECT_EQ(r.vertices.size(), 3u * 6 * 5);
    EXPECT_EQ(r.triangles(), 2 * 5 * 4);
}

// One row or column has no cell to span, so no face forms, yet the run succeeds. What remains is
// the seed at the box minimum with the height of node (0, 0), here 2.0.
TEST(DecimateGrid, SingleRowOrColumnIsOneVertex)
{
    for (auto [nx, ny] : {std::pair{1, 5}, std::pair{5, 1}, std::pair{1, 1}}) {
        Grid g = makeGrid(
            nx, ny, 0.5, [](int i, int j) { return 2.0 + i + j; }, 3.0, -4.0);
        const Result r = dectest::decimate(g, Settings{}, true);
        ASSERT_EQ(r.status, KRT_OK) << nx << " x " << ny;
        EXPECT_EQ(r.vertices, (std::vector<double>{3.0, -4.0, 2.0})) << nx << " x " << ny;
        EXPECT_EQ(r.triangles(), 0);
    }
}

TEST(DecimateGrid, MaskSelectsThePart)
{
    Grid g = makeGrid(9, 7, 1.0, [](int i, int j) { return std::sin(0.5 * i) + std::cos(0.4 * j); });
    const Settings s{0.25, 4.0, 0.05};
    // Both masks are uniform, so relief and flat nodes never meet inside the grid and the
    // rectangles grow alike. A mixed mask does shape them: the ridge above at deviation 1.5 keeps
    // 6 vertices instead of 4.
    std::fill(g.mask.begin(), g.mask.end(), 0);
    const Result reliefOfFlat = dectest::decimate(g, s, true);
    const Result flatOfFlat = dectest::decimate(g, s, false);
    std::fill(g.mask.begin(), g.mask.end(), 1);
    const Result reliefOfRelief = dectest::decimate(g, s, true);
    const Result flatOfRelief = dectest::decimate(g, s, false);
    // The mask changes which part takes a triangle, never the subdivision.
    EXPECT_EQ(reliefOfFlat.triangles(), 0);
    EXPECT_EQ(flatOfRelief.triangles(), 0);
    EXPECT_GT(flatOfFlat.triangles(), 0);
    EXPECT_EQ(flatOfFlat.indices, reliefOfRelief.indices);
    EXPECT_EQ(reliefOfFlat.vertices, flatOfFlat.vertices);
    EXPECT_EQ(reliefOfFlat.vertices, reliefOfRelief.vertices);
}

TEST(DecimateGrid, VerticesAreThePointsFloatsWidened)
{
    // A grid far from the origin with a spacing no float holds exactly.
    const Grid g = allRelief(makeGrid(
        5, 4, 0.1, [](int i, int j) { return 0.7 + 0.01 * i * j; }, 1234.5, -77.3));
    // The limiting length 0.05 is below the cell of 0.1, so each of the 5 x 4 nodes becomes a
    // vertex and can be compared.
    CMeshDecimator d(0.25, 0.05, 0.001, true);
    ASSERT_EQ(
        d.DecimateGrid(g.cell, g.heights.data(), g.mask.data(), g.nx, g.ny, g.xmin, g.ymin, 0, g.xmax(), g.ymax(), 1),
        KRT_OK);
    // GetVertices fills a buffer the caller provides, so the count has to be read first, three
    // doubles to a vertex.
    std::vector<double> v(3 * d.GetVertexCount());
    d.GetVertices(v.data());
    ASSERT_EQ(d.GetVertexCount(), 20);
    for (int k = 0; k < d.GetVertexCount(); ++k) {
        const CDecimatorPoint* p = d.GetPoints()[k];
        // A point's id is its place in the list, and so also the number by which triangle indices
        // refer to its vertex.
        EXPECT_EQ(p->id, k);
        // The position is computed in double, narrowed to float and widened again. Comparing with
        // the plain double would fail, as 1234.6 has no exact float.
        EXPECT_EQ(v[3 * k], double(static_cast<float>(g.xmin + p->i * g.cell)));
        EXPECT_EQ(v[3 * k + 1], double(static_cast<float>(g.ymin + p->j * g.cell)));
        EXPECT_EQ(v[3 * k + 2], double(g.heights[p->i * g.ny + p->j]));
    }
}

// Ids count from 0 within each run. A counter carried over from the first run would shift the
// second run's indices and lift their minimum above 0.
TEST(DecimateGrid, TwoDecimatorsBothNumberFromZero)
{
    const Grid g = allRelief(makeGrid(8, 6, 1.0, [](int i, int j) { return 0.2 * i * i + 0.1 * j; }));
    const Settings s{0.25, 6.0, 0.05};
    const Result first = dectest::decimate(g, s, true);
    const Result second = dectest::decimate(g, s, true);
    EXPECT_EQ(first.indices, second.indices);
    EXPECT_EQ(*std::min_element(second.indices.begin(), second.indices.end()), 0);
}

TEST(DecimateGrid, RefusesBadInputWithAnEmptyResult)
{
    std::vector<float> h(16, 1.0f);
    std::vector<int> m(16, 1);
    // A NaN makes every ordered comparison false, so a test such as cell <= 0 lets it through; it
    // needs a check of its own.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double cell;
        const float* heights;
        const int* mask;
        int nx, ny;
        double xmin;
    };
    const Case cases[] = {
        {"no columns", 1.0, h.data(), m.data(), 0, 4, 0.0},
        {"negative rows", 1.0, h.data(), m.data(), 4, -1, 0.0},
        {"no heights", 1.0, nullptr, m.data(), 4, 4, 0.0},
        {"no mask", 1.0, h.data(), nullptr, 4, 4, 0.0},
        {"zero cell", 0.0, h.data(), m.data(), 4, 4, 0.0},
        {"negative cell", -1.0, h.data(), m.data(), 4, 4, 0.0},
        {"cell not a number", nan, h.data(), m.data(), 4, 4, 0.0},
        {"infinite cell", inf, h.data(), m.data(), 4, 4, 0.0},
        {"box not finite", 1.0, h.data(), m.data(), 4, 4, nan},
        {"more nodes than an int counts", 1.0, h.data(), m.data(), 65536, 32768, 0.0},
    };
    // The arrays hold just 16 values, so the last case has to be refused before a node is read:
    // 65536 * 32768 is 2147483648, one more than a 32-bit int can hold.
    for (const Case& c : cases) {
        CMeshDecimator d(0.25, 10, 0.01, true);
        EXPECT_EQ(d.DecimateGrid(c.cell, c.heights, c.mask, c.nx, c.ny, c.xmin, 0, 0, 3, 3, 1), KRT_ERR_ARG) << c.what;
        EXPECT_EQ(d.GetVertexCount(), 0) << c.what;
        EXPECT_EQ(d.GetTriangleCount(), 0) << c.what;
        // SetGrid applies the same checks when called by itself, here after the refused run on the
        // same decimator.
        EXPECT_EQ(d.SetGrid(c.cell, c.heights, c.mask, c.nx, c.ny, c.xmin, 0, 0, 3, 3, 1), KRT_ERR_ARG) << c.what;
    }
    // A second grid on one decimator is refused; the first result stays as it was.
    CMeshDecimator d(0.25, 10, 0.01, true);
    ASSERT_EQ(d.DecimateGrid(1.0, h.data(), m.data(), 4, 4, 0, 0, 0, 3, 3, 1), KRT_OK);
    const int vertices = d.GetVertexCount(), triangles = d.GetTriangleCount();
    // These are the arguments that succeeded a moment ago, so the refusal can come from nothing
    // but the earlier run.
    EXPECT_EQ(d.DecimateGrid(1.0, h.data(), m.data(), 4, 4, 0, 0, 0, 3, 3, 1), KRT_ERR_ARG);
    EXPECT_EQ(d.GetVertexCount(), vertices);
    EXPECT_EQ(d.GetTriangleCount(), triangles);
}

TEST(DecimateGrid, AbortAtAnyPollLeavesAnEmptyResult)
{
    Grid g = makeGrid(30, 24, 1.0, [](int i, int j) {
        const double r = std::hypot(i - 14.0, j - 11.0);
        return r < 9 ? 2.0 * std::cos(r / 6.0) : 0.0;
    });
    const Settings s{0.25, 8.0, 0.01};
    int polls = 0;
    // A first run counts the polls and lets each one pass: the comma expression increments, then
    // yields false. The grid and settings stay the same, so poll numbers mean the same steps in
    // the runs below.
    ASSERT_EQ(dectest::decimate(g, s, true, [&] { return ++polls, false; }).status, KRT_OK);
    // With more than 10 polls, polls / 3 is at least 3, which keeps the three stops distinct.
    ASSERT_GT(polls, 10);
    // The first poll, one in the rectangle pass, and the last (triangulation): nothing stays, nothing leaks.
    for (int stop : {1, polls / 3, polls}) {
        int calls = 0;
        // Once the stop is reached the answer stays true, so a further poll after the abort would
        // get the same reply.
        const Result r = dectest::decimate(g, s, true, [&] { return ++calls >= stop; });
        EXPECT_EQ(r.status, KRT_ERR_ABORTED) << "stop at poll " << stop;
        EXPECT_TRUE(r.vertices.empty() && r.indices.empty() && r.faces.empty()) << "stop at poll " << stop;
    }
}

TEST(DecimateGrid, TopologyHoldsAfterEveryFace)
{
    // Terraces at heights 1, 2 and 3 with steps at radius 3 and 6, then a drop to 0 at radius 8:
    // relief and flat nodes meet along a round border.
    Grid masked = makeGrid(26, 21, 1.0, [](int i, int j) {
        const double r = std::hypot(i - 12.0, j - 9.0);
        return r < 8 ? 1.0 + std::floor(r / 3.0) : 0.0;
    });
    Grid wavy = makeGrid(22, 19, 0.5, [](int i, int j) { return std::sin(0.6 * i) * std::cos(0.5 * j); });
    for (Grid* g : {&masked, &wavy}) {
        CMeshDecimator d(0.25, 6.0, 0.02, true);
        int checks = 0, broken = 0;
        // The abort check is polled once per seed (after the face before it) and once per face afterwards.
        auto check = [&] {
            ++checks;
            broken += !CMeshDecimator::CheckTopology(d.GetPoints(), d.GetColumnEdges(), d.GetRowEdges(), d.GetFaces());
            return false;
        };
        ASSERT_EQ(d.DecimateGrid(g->cell, g->heights.data(), g->mask.data(), g->nx, g->ny, 0, 0, 0, g->xmax(),
                                 g->ymax(), 1, check),
                  KRT_OK);
        // Guards against a vacuous pass: without enough polls, broken would stay 0 with little or
        // nothing checked.
        EXPECT_GT(checks, static_cast<int>(d.GetFaces().size()));
        EXPECT_EQ(broken, 0);
        EXPECT_TRUE(CMeshDecimator::CheckTopology(d.GetPoints(), d.GetColumnEdges(), d.GetRowEdges(), d.GetFaces()));
        EXPECT_TRUE(d.CheckTriangleVertices());
    }
}

// Counts the lines of a text file.
int lineCount(const std::string& path)
{
    // A file that cannot be opened counts as 0 lines, since the first read fails; a last line
    // without a newline still counts.
    std::ifstream in(path);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) ++n;
    return n;
}

// Owns a uniquely named file for the length of a test. The constructor creates it empty and closes
// it at once, as the writers take a path and open it themselves; the destructor deletes it, also
// when an ASSERT leaves the test early.
struct TempPath {
    std::string path;
    TempPath()
    {
        path = ::testing::TempDir() + "kestrova_dump_XXXXXX";
        // mkstemp replaces the six X's in place, so it needs the string's writable buffer.
        const int fd = mkstemp(path.data());
        if (fd >= 0) close(fd);
    }
    ~TempPath() { std::remove(path.c_str()); }
};

TEST(DecimatorDumps, StlDumpHasSevenLinesPerTriangleAndTheVertices)
{
    const Grid g = allRelief(makeGrid(7, 6, 1.0, [](int i, int j) { return 0.3 * i * j; }));
    const Result r = dectest::decimate(g, Settings{0.25, 4.0, 0.1}, true);
    ASSERT_GT(r.triangles(), 2);
    TempPath out;
    const int nv = static_cast<int>(r.vertices.size() / 3);
    ASSERT_EQ(CMeshDecimator::WriteStlDump(out.path.c_str(), r.vertices.data(), nv, r.indices.data(), r.triangles()),
              KRT_OK);
    // Two lines frame the whole file: 3 triangles would give 3 * 7 + 2 = 23.
    EXPECT_EQ(lineCount(out.path), 7 * r.triangles() + 2);
    // The first facet: its normal (B - A) x (C - A) and corners, as written.
    std::ifstream in(out.path);
    std::string solid, facet, outer;
    std::getline(in, solid);
    std::getline(in, facet);
    std::getline(in, outer);
    EXPECT_EQ(solid, "solid xyz");
    EXPECT_EQ(outer, "outer loop");
    const double* a = &r.vertices[3 * r.indices[0]];
    const double* b = &r.vertices[3 * r.indices[1]];
    const double* c = &r.vertices[3 * r.indices[2]];
    double n[3];
    ASSERT_EQ(std::sscanf(facet.c_str(), "facet normal %lf %lf %lf", &n[0], &n[1], &n[2]), 3);
    // The normal is written at its full length, so its z is twice the triangle's plan area rather
    // than a cosine. The values return from text, hence the tolerance.
    EXPECT_NEAR(n[2], (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]), 1e-6);
    EXPECT_GT(n[2], 0); // counter-clockwise from +z
    // The stream now stands just after the "outer loop" line, so the next three lines must be the
    // corners in index order.
    for (const double* p : {a, b, c}) {
        std::string line;
        std::getline(in, line);
        double v[3];
        ASSERT_EQ(std::sscanf(line.c_str(), "vertex %lf %lf %lf", &v[0], &v[1], &v[2]), 3);
        EXPECT_NEAR(v[0], p[0], 1e-6);
        EXPECT_NEAR(v[1], p[1], 1e-6);
        EXPECT_NEAR(v[2], p[2], 1e-6);
    }
}

// Three failures, three codes: index 3 with vertices 0 to 2, a directory that does not exist, and
// a device that opens normally but refuses the data. In the last case buffered output may show the
// error only at the flush or close.
TEST(DecimatorDumps, FailuresAreReported)
{
    const double v[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const int bad[3] = {0, 1, 3};
    TempPath out;
    EXPECT_EQ(CMeshDecimator::WriteStlDump(out.path.c_str(), v, 3, bad, 1), KRT_ERR_ARG);
    const int good[3] = {0, 1, 2};
    EXPECT_EQ(CMeshDecimator::WriteStlDump("/nonexistent-dir/dump.stl", v, 3, good, 1), KRT_ERR_OPEN);
    EXPECT_EQ(CMeshDecimator::WriteStlDump("/dev/full", v, 3, good, 1), KRT_ERR_WRITE_TEXT);
}

TEST(DecimatorDumps, BoundaryPointsAndFlatNodesAboveZero)
{
    // Relief in the right half; two flat nodes carry a height (a mask the heights do not explain).
    Grid g = makeGrid(8, 6, 1.0, [](int i, int j) { return i >= 4 ? 1.0 + 0.2 * j : 0.0; });
    // Heights set after makeGrid leave the mask at 0, which makes these two flat nodes with a
    // height.
    g.h(1, 2) = 0.5f;
    g.h(2, 4) = 0.00005f;
    CMeshDecimator d(0.25, 10, 0.01, true);
    ASSERT_EQ(d.DecimateGrid(g.cell, g.heights.data(), g.mask.data(), g.nx, g.ny, 0, 0, 0, 7, 5, 2), KRT_OK);
    TempPath nodes, points;
    ASSERT_EQ(d.WriteReliefBoundaryNodes(nodes.path.c_str()), KRT_OK);
    std::ifstream in(nodes.path);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    // Node (2, 4) is left out because its height is too small to count, not because it prints as
    // zero: six decimals would show 0.000050.
    EXPECT_EQ(lines, (std::vector<std::string>{"1.000000 2.000000 0.500000"}));

    ASSERT_EQ(d.WriteBoundaryPoints(points.path.c_str()), KRT_OK);
    int expected = 0;
    for (const CDecimatorTriangle* t : d.GetTriangles()) {
        const CDecimatorPoint* const* c = t->corner;
        // The corner order matters: a triangle counts when its first corner is flat and the other
        // two are relief, and it adds three lines to the file.
        expected += g.m(c[0]->i, c[0]->j) == 0 && g.m(c[1]->i, c[1]->j) && g.m(c[2]->i, c[2]->j);
    }
    // With no such triangle an empty file would satisfy the line count below.
    EXPECT_GT(expected, 0);
    EXPECT_EQ(lineCount(points.path), 3 * expected);
}

TEST(DecimatorChecks, TopologyCheckFindsABrokenLink)
{
    const Grid g = allRelief(makeGrid(6, 5, 1.0, [](int i, int j) { return 0.1 * i * j; }));
    CMeshDecimator d(0.25, 10, 0.05, true);
    ASSERT_EQ(d.DecimateGrid(1.0, g.heights.data(), g.mask.data(), 6, 5, 0, 0, 0, 5, 4, 1), KRT_OK);
    ASSERT_TRUE(CMeshDecimator::CheckTopology(d.GetPoints(), d.GetColumnEdges(), d.GetRowEdges(), d.GetFaces()));
    // A face that names another face's edge as its own, and a point list missing a point.
    std::vector<CDecimatorFace*> faces = d.GetFaces();
    ASSERT_GE(faces.size(), 2u);
    // The copy carries the links of faces[1] but has its own address, so the edges it names belong
    // to a different face. It goes into a copied list; the decimator's own faces stay intact for
    // the second check.
    CDecimatorFace stranger = *faces[1];
    faces.push_back(&stranger);
    EXPECT_FALSE(CMeshDecimator::CheckTopology(d.GetPoints(), d.GetColumnEdges(), d.GetRowEdges(), faces));
    // The last point is dropped while edges and faces still refer to it. Each check gets one
    // damaged list and three sound ones, so a refusal has a single cause.
    std::vector<CDecimatorPoint*> points(d.GetPoints().begin(), d.GetPoints().end() - 1);
    EXPECT_FALSE(CMeshDecimator::CheckTopology(points, d.GetColumnEdges(), d.GetRowEdges(), d.GetFaces()));
}

} // namespace
