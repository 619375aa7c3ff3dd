// From curves to cells: curves prepared into closed boundaries, nested into a
// region tree, reshaped to two levels and filled region by region, compared
// node by node with Shapely's even-odd membership of the same curves.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/contours/chaining.h"
#include "kernel/contours/region_prep.h"
#include "kernel/contours/region_tree.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/heightgrid/region_fill.h"
#include "kernel/shapes/arc_stroking.h"
#include "kernel/shapes/trace_build.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

using Ring = std::vector<ShapePoint>;

ShapePoint at(double x, double y, bool mid = false) { return {{x, y, 0}, mid}; }

void appendTrace(const Ring& pts, TraceNode** list)
{
    TraceNode* node = nullptr;
    ASSERT_EQ(SHAPEBuildTraceList(pts.data(), int(pts.size()), &node), KRT_OK);
    LSTNodeAppend(node, list);
}

Ring closed(Ring pts)
{
    pts.push_back(pts.front());
    return pts;
}

// The scene: an outer boundary in three open pieces with a rounded corner
// (centre (45, 45), radius 10), two islands, and a boundary inside the first island.
const double kR = 10, kC = 45, kS = std::sqrt(0.5);
const Ring kPieces[3] = {
    {at(5, 5), at(55, 5), at(55, 45)},
    {at(55, 45), at(kC + kR * kS, kC + kR * kS, true), at(45, 55)},
    {at(45, 55), at(5, 55), at(5, 5)},
};
const Ring kIslands[3] = {
    closed({at(10, 10), at(25, 10), at(25, 25), at(10, 25)}),
    closed({at(35, 12.3), at(50.2, 12.3), at(42.6, 28.7)}),
    closed({at(14.4, 14.4), at(20.6, 14.4), at(20.6, 20.6), at(14.4, 20.6)}),
};

// The same curves as Shapely rings, the arc finely sampled.
std::vector<std::vector<Point3>> referenceRings()
{
    std::vector<Point3> outer{{5, 5, 0}, {55, 5, 0}};
    for (int k = 0; k <= 400; ++k) {
        const double a = M_PI / 2 * k / 400;
        outer.push_back({kC + kR * std::cos(a), kC + kR * std::sin(a), 0});
    }
    outer.push_back({5, 55, 0});
    std::vector<std::vector<Point3>> rings{outer};
    for (const Ring& island : kIslands) {
        std::vector<Point3> r;
        for (size_t k = 0; k + 1 < island.size(); ++k) r.push_back(island[k].pos);
        rings.push_back(r);
    }
    return rings;
}

// Shapely's answer per node: inside flag and distance to the nearest ring; empty when Shapely is missing.
bool reference(const GBuff* grid, std::vector<int>* inside, std::vector<double>* distance)
{
    char path[] = "/tmp/kestrova_regionXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return false;
    FILE* f = fdopen(fd, "w");
    std::fprintf(f, "G %.17g %.17g %.17g %.17g %d %d\n", grid->range[0], grid->range[2], grid->dx, grid->dy, grid->nx,
                 grid->ny);
    for (const auto& ring : referenceRings()) {
        std::fprintf(f, "R");
        for (const Point3& p : ring) std::fprintf(f, " %.17g %.17g", p.x, p.y);
        std::fprintf(f, "\n");
    }
    std::fclose(f);
    const std::string cmd = std::string("/usr/bin/python3 ") + KESTROVA_TEST_TOOLS "/region_fill_reference.py " + path;
    FILE* pipe = popen(cmd.c_str(), "r");
    int flag = 0;
    double d = 0;
    while (pipe && std::fscanf(pipe, "%d %lf", &flag, &d) == 2) {
        inside->push_back(flag);
        distance->push_back(d);
    }
    const int rc = pipe ? pclose(pipe) : -1;
    std::remove(path);
    return rc == 0 && int(inside->size()) == grid->nx * grid->ny;
}

TEST(RegionRoad, CurvesToCellsMatchShapely)
{
    double arcTol = 0;
    ASSERT_EQ(TOLGet(TOL_ARC, &arcTol), KRT_OK);
    // The open pieces of the outer boundary are chained into one curve first:
    // the preparation joins only the pieces of one input curve.
    OwnedList curves;
    TraceNode*& outer = curves.first;
    for (const Ring& piece : kPieces) appendTrace(piece, &outer);
    ASSERT_EQ(CHAINJoinTraces(1e-6, 0, &outer), KRT_OK);
    ASSERT_EQ(TRACEListCount(outer), 1);
    for (const Ring& island : kIslands) appendTrace(island, &curves.first);

    OwnedList prepared;
    ASSERT_EQ(TRCFIXPrepareRegions(TRCFIX_PREP_KEEP_Z, arcTol / 2, curves.first, &prepared.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(prepared.first), 4);
    const double chordTol = 0.01;
    ASSERT_EQ(SHAPEStrokeTraceList(chordTol, &prepared.first), KRT_OK);
    OwnedLoops owned;
    Loop*& tree = owned.first;
    ASSERT_EQ(RGNLoopsFromTraces(prepared.first, &tree), KRT_OK);
    ASSERT_EQ(RGNBuildTree(&tree), KRT_OK);
    ASSERT_EQ(RGNLiftNestedBoundaries(&tree), KRT_OK);
    ASSERT_EQ(LSTNodeCount(tree), 2); // the outer boundary and the boundary inside its first island

    const Box box{{0, 0, 0, 60, 60, 0}};
    OwnedGrid grid;
    ASSERT_EQ(GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, 0.5, 60, 60, &grid.grid), KRT_OK);
    ASSERT_EQ(GBUFFAllocFlags(grid), KRT_OK);
    const int nodes = grid->nx * grid->ny;
    std::vector<int> filled(nodes, 0);
    Loop* region = tree;
    do {
        ASSERT_EQ(GBUFFFillRegion(region, grid), KRT_OK);
        for (int k = 0; k < nodes; ++k) filled[k] |= !(grid->flags[k] & GBUFF_OUTSIDE);
        region = region->next;
    } while (region != tree);

    std::vector<int> expected;
    std::vector<double> distance;
    const bool haveReference = reference(grid, &expected, &distance);
    // Crossings round to the nearest node, so nodes within half a cell (and
    // the chord tolerance) of a boundary may go either way.
    const double band = 0.5 * grid->dx + chordTol + 1e-9;
    int compared = 0, insideCount = 0, mismatches = 0;
    for (int k = 0; haveReference && k < nodes; ++k) {
        if (distance[k] <= band) continue;
        ++compared;
        insideCount += expected[k];
        if (filled[k] != expected[k] && ++mismatches <= 10)
            ADD_FAILURE() << "node " << k / grid->ny << "," << k % grid->ny << " filled " << filled[k];
    }
    if (!haveReference) GTEST_SKIP() << "python3 with shapely is not available";
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(compared, 10000);
    EXPECT_GT(insideCount, 5000);
}

} // namespace
