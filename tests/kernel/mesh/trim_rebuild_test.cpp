/*
 * Checks the steps that link trims in space with a surface's parameter plane, from the lines of
 * the parameter grid and its cell triangles to projecting points, rebuilding (u, v) traces from
 * edges and tracing a part's trims in 3-D. Projection and rebuilding run on two roads, a parameter
 * grid and a ring of quadtree leaves, which a test builds from one surface at one tolerance before
 * it calls them. The projection test and the main edge test evaluate the surface at the returned
 * (u, v) and measure how far that lies from the point or edge they began with. Surfaces and curves
 * are built on an NLib stack that must outlive the records pointing at them, while small owner
 * types free grids, leaves and traces at the end of their scope.
 */
#include "kernel/mesh/trim_rebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "kernel/curves/trace_list.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/vector.h"
#include "tests/kernel/curves/surface_fixture.h"
#include "tests/kernel/kernel_test_support.h"
#include "tests/kernel/shapes/surface_curve_fixture.h"

namespace {

using namespace surface_curve;
using kestrova_test::OwnedList;
using kestrova_test::OwnedTrace;
using kestrova_test::positionsOf;

double distance(const Point3& a, const Point3& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// A parameter grid freed when the test ends.
struct OwnedValueGrid {
    // Value-initialised, so the destructor passes null arrays and not stray pointers when an
    // assertion leaves the test before the grid is built.
    ParamGrid grid{};
    OwnedValueGrid() = default;
    // A copy would hold the same two arrays, and both destructors would free them.
    OwnedValueGrid(const OwnedValueGrid&) = delete;
    OwnedValueGrid& operator=(const OwnedValueGrid&) = delete;
    ~OwnedValueGrid() { NLIBFreeParamGrid(&grid); }
};

// The leaves of a surface's untrimmed quadtree, with the tree, freed when the test ends.
struct OwnedLeaves {
    // The destructor body frees the ring first and this member is destroyed after it, so the tree
    // is still there while its leaf list is taken down.
    surface_test::OwnedTree tree;
    QuadRingNode* ring = nullptr;
    // GoogleTest's fatal assertions cannot be used in a constructor, so a failed build is recorded
    // as a test failure and construction goes on with whatever root and ring hold by then.
    OwnedLeaves(double tolerance, const KdrSurface& surface)
    {
        EXPECT_EQ(FACETBuildUntrimmedQuadtree(tolerance, &surface, &tree.root), KRT_OK);
        EXPECT_EQ(FACETQuadListLeaves(tree.root, &ring), KRT_OK);
    }
    OwnedLeaves(const OwnedLeaves&) = delete;
    OwnedLeaves& operator=(const OwnedLeaves&) = delete;
    ~OwnedLeaves() { LSTNodeFreeAll(&ring); }
};

// Copies the numbers out, so the result does not depend on the grid's lifetime. The array must
// hold doubles, because the cast does not check the element size.
std::vector<double> valuesOf(const ElemArray* values)
{
    const auto* data = static_cast<const double*>(values->data);
    return {data, data + values->count};
}

// A grid of the given values (not from a surface).
void fillGrid(ParamGrid* grid, const std::vector<double>& u, const std::vector<double>& v)
{
    // A fatal failure here returns from this helper only, so the calling test would carry on with
    // a partly filled grid.
    ASSERT_EQ(ARRCreate(sizeof(double), 4, 4, &grid->uValues), KRT_OK);
    ASSERT_EQ(ARRCreate(sizeof(double), 4, 4, &grid->vValues), KRT_OK);
    for (double x : u) ARRAppend(&x, grid->uValues);
    for (double x : v) ARRAppend(&x, grid->vValues);
    // Keeps the rule checked on built grids, that the node count is the product of the two line
    // counts: three u values and three v values give 9.
    grid->nodeCount = int(u.size() * v.size());
}

// ---- The parameter grid ----

// The lines run strictly upwards from the domain's low end to its high end and hold every cusp; a flat bilinear
// patch has no line inside; a curved one has several.
TEST(SurfaceParameterLines, SortedLinesFromEdgeToEdgeWithTheCusps)
{
    struct Case {
        const char* name;
        KdrSurface (*surface)(NlibStack*);
        std::vector<double> mustHoldU;
        // Lower bounds on the number of lines, counting both domain ends, so 2 means that no line
        // inside is required. For u a bound of 2 is also taken as the exact count further down.
        size_t fewestU, fewestV;
    };
    const Case cases[] = {
        {"flat plane", [](NlibStack* s) { return surface_test::plane(s); }, {}, 2, 2},
        {"bump", surface_test::bump, {}, 4, 4},
        {"crease", surface_test::crease, {0.5}, 3, 2},
        {"cylinder", surface_test::cylinder, {}, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        surface_test::OwnedStack stack;
        const KdrSurface surface = c.surface(stack);
        OwnedValueGrid owned;
        ASSERT_EQ(NLIBBuildParamGrid(0.01, &surface, &owned.grid), KRT_OK);
        const std::vector<double> u = valuesOf(owned.grid.uValues), v = valuesOf(owned.grid.vValues);
        double umin = 0, umax = 0, vmin = 0, vmax = 0;
        U_surpar(surface.surface, &umin, &umax, &vmin, &vmax);
        EXPECT_EQ(owned.grid.nodeCount, int(u.size() * v.size()));
        // The ends are compared exactly: the first and last lines must be the domain limits
        // themselves, not values stepped towards them with rounding.
        EXPECT_EQ(u.front(), umin);
        EXPECT_EQ(u.back(), umax);
        EXPECT_EQ(v.front(), vmin);
        EXPECT_EQ(v.back(), vmax);
        // Searches for a neighbouring pair whose left value is greater than or equal to the right
        // one, so finding none proves a strict rise. A repeated line such as 0, 0.5, 0.5, 1 would
        // be found and fail.
        EXPECT_TRUE(std::adjacent_find(u.begin(), u.end(), std::greater_equal<double>()) == u.end());
        EXPECT_TRUE(std::adjacent_find(v.begin(), v.end(), std::greater_equal<double>()) == v.end());
        EXPECT_GE(u.size(), c.fewestU);
        EXPECT_GE(v.size(), c.fewestV);
        // Only the flat plane has this bound, so this pins it to its two edge lines in u. The v
        // count has no such check, and the crease and the cylinder may have more than two v lines.
        if (c.fewestU == 2) {
            EXPECT_EQ(u.size(), 2u);
        }
        // An exact search: the crease needs a line at precisely 0.5, and a line close beside it
        // does not count.
        for (double cusp : c.mustHoldU) EXPECT_NE(std::find(u.begin(), u.end(), cusp), u.end()) << cusp;
    }
}

// A missing surface, or a record without its NLib surface, gives KRT_ERR_EMPTY, while a zero or
// negative tolerance gives KRT_ERR_ARG. The same two pointers go through all four calls, so one
// check at the end shows that none of them handed out an array.
TEST(SurfaceParameterLines, RefusalsHandNothingOut)
{
    surface_test::OwnedStack stack;
    const KdrSurface surface = surface_test::bump(stack);
    const KdrSurface bare{};
    ElemArray *u = nullptr, *v = nullptr;
    EXPECT_EQ(NLIBSurfaceParameterLines(0.01, nullptr, &u, &v), KRT_ERR_EMPTY);
    EXPECT_EQ(NLIBSurfaceParameterLines(0.01, &bare, &u, &v), KRT_ERR_EMPTY);
    EXPECT_EQ(NLIBSurfaceParameterLines(0.0, &surface, &u, &v), KRT_ERR_ARG);
    EXPECT_EQ(NLIBSurfaceParameterLines(-1.0, &surface, &u, &v), KRT_ERR_ARG);
    EXPECT_EQ(u, nullptr);
    EXPECT_EQ(v, nullptr);
    // The grid builder reports the same status for the bare record and leaves the grid as it was,
    // with null arrays and a node count of 0.
    ParamGrid grid{};
    EXPECT_EQ(NLIBBuildParamGrid(0.01, &bare, &grid), KRT_ERR_EMPTY);
    EXPECT_EQ(grid.uValues, nullptr);
    EXPECT_EQ(grid.nodeCount, 0);
}

// Triangle 1 of cell (i, j) is nodes (i, j), (i + 1, j), (i + 1, j + 1), triangle 2 nodes (i, j), (i + 1, j + 1),
// (i, j + 1), in space and in (u, v); cells outside the grid give KRT_ERR_REBUILD.
TEST(GridCellTriangle, CornersInBothFormsAndCellsOutsideTheGrid)
{
    surface_test::OwnedStack stack;
    const KdrSurface surface = surface_test::plane(stack); // (10u, 10v, 0)
    OwnedValueGrid owned;
    fillGrid(&owned.grid, {0, 0.5, 1}, {0, 0.25, 1});
    Point3 triangle[3]{}, uv[3]{};
    // Cell (1, 0) spans u from 0.5 to 1 and v from 0 to 0.25. Its far corner (1, 0.25) lies at
    // (10, 2.5, 0) in space. As the u and v lines are spaced differently, swapped indices would
    // give other corners.
    ASSERT_EQ(NLIBGridCellTriangle(surface.surface, &owned.grid, 1, 0, 1, triangle, uv), KRT_OK);
    const Point3 first[3] = {{0.5, 0, 0}, {1, 0, 0}, {1, 0.25, 0}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(uv[k].x, first[k].x);
        EXPECT_EQ(uv[k].y, first[k].y);
        EXPECT_LT(distance(triangle[k], {10 * first[k].x, 10 * first[k].y, 0}), 1e-12);
    }
    // Cell (0, 1) spans u from 0 to 0.5 and v from 0.25 to 1, and triangle 2 takes its upper left
    // half. Only the (u, v) corners are compared here.
    ASSERT_EQ(NLIBGridCellTriangle(surface.surface, &owned.grid, 0, 1, 2, triangle, uv), KRT_OK);
    const Point3 second[3] = {{0, 0.25, 0}, {0.5, 1, 0}, {0, 1, 0}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(uv[k].x, second[k].x);
        EXPECT_EQ(uv[k].y, second[k].y);
    }
    // Three lines in each direction bound two cells, so valid indices are 0 and 1. Index 2 names
    // the last line, which has no cell beyond it.
    const int outside[][2] = {{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {2, 2}};
    for (const auto& cell : outside)
        EXPECT_EQ(NLIBGridCellTriangle(surface.surface, &owned.grid, cell[0], cell[1], 1, triangle, uv),
                  KRT_ERR_REBUILD)
            << cell[0] << ", " << cell[1];
    // The cell is valid here and the triangle number is not, which is told apart by KRT_ERR_ARG in
    // place of KRT_ERR_REBUILD.
    EXPECT_EQ(NLIBGridCellTriangle(surface.surface, &owned.grid, 0, 0, 3, triangle, uv), KRT_ERR_ARG);
}

// The (u, v) of a point of a skew triangle is the vertices' (u, v) blended as the point lies between them, also
// for a point off the triangle's plane (its foot counts) or outside it; a triangle without a normal gives the first
// vertex's (u, v).
TEST(TrianglePointToUV, BlendsTheVerticesParametersAsThePointLiesBetweenThem)
{
    const Point3 triangle[3] = {{1, 2, 0.5}, {4, 2.5, 1.5}, {2, 5, -1}};
    const Point3 uv[3] = {{0.2, 0.1, 0}, {0.7, 0.15, 0}, {0.3, 0.9, 0}};
    Point3 normal{};
    VECPlaneNormal(&triangle[0], &triangle[1], &triangle[2], &normal);
    // The three weights of each row sum to 1, the outside row included (1.5 - 0.2 - 0.3). For 0.6,
    // 0.3, 0.1 the expected u is 0.12 + 0.21 + 0.03 = 0.36 and v is 0.06 + 0.045 + 0.09 = 0.195,
    // and the offset of 0.25 must not change them.
    const double weights[][4] = {
        // w0, w1, w2, offset along the normal
        {1, 0, 0, 0},          {0, 1, 0, 0},        {0, 0, 1, 0},         {1 / 3.0, 1 / 3.0, 1 / 3.0, 0},
        {0.6, 0.3, 0.1, 0.25}, {0.1, 0.1, 0.8, -2}, {1.5, -0.2, -0.3, 0}, // outside
    };
    for (const auto& w : weights) {
        Point3 p{}, expected{};
        for (int k = 0; k < 3; ++k) {
            p = pm::addScaled(p, triangle[k], w[k]);
            expected = pm::addScaled(expected, uv[k], w[k]);
        }
        // Applied to the point alone, after the blend, so the expected (u, v) remains that of the
        // foot on the triangle's plane.
        p = pm::addScaled(p, normal, w[3]);
        Point3 out{};
        ASSERT_EQ(NLIBTrianglePointToUV(triangle, uv, &p, &out), KRT_OK);
        EXPECT_NEAR(out.x, expected.x, 1e-12) << w[0] << " " << w[1] << " " << w[2];
        EXPECT_NEAR(out.y, expected.y, 1e-12) << w[0] << " " << w[1] << " " << w[2];
        EXPECT_EQ(out.z, 0.0);
    }
    // Three points on one line span no plane. The call still returns KRT_OK, with (0.2, 0.1) from
    // the first vertex, so callers get no error for a degenerate triangle.
    const Point3 flat[3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    Point3 out{};
    const Point3 p{0.5, 0, 0};
    ASSERT_EQ(NLIBTrianglePointToUV(flat, uv, &p, &out), KRT_OK);
    EXPECT_EQ(out.x, uv[0].x);
    EXPECT_EQ(out.y, uv[0].y);
}

// The box is 0 to 2, 0 to 3 and 0 to 1, grown by the reach on every side with its bounds included.
// So x = 2.5 is inside at reach 0.5, while z = 1.6 is past 1.5 and x = -0.51 is past -0.5. Only
// the box counts: (2, 3, 1) is a corner of it away from the triangle and is still inside.
TEST(TriangleBoxReach, PointWithinTheGrownBox)
{
    const Point3 triangle[3] = {{0, 0, 0}, {2, 0, 1}, {1, 3, 0}};
    struct Case {
        Point3 p;
        double reach;
        int inside;
    };
    const Case cases[] = {
        {{1, 1, 0.5}, 0, 1},   {{2, 3, 1}, 0, 1},      {{2.5, 1, 0}, 0, 0},     {{2.5, 1, 0}, 0.5, 1},
        {{1, 1, 1.6}, 0.5, 0}, {{1, -0.4, 0}, 0.5, 1}, {{-0.51, 0, 0}, 0.5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NLIBTriangleBoxReach(triangle, &c.p, c.reach), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
}

// ---- Projections ----

// Points on and just off the bump project to (u, v) whose surface points lie within the tolerance of them, by the
// local search around any node (a far node hands over to the whole grid), the whole grid and the leaves.
TEST(ProjectToSurface, GridAndLeavesFindTheParametersOfPointsNearTheSurface)
{
    const double tol = 0.01;
    surface_test::OwnedStack stack;
    const KdrSurface surface = surface_test::bump(stack);
    OwnedValueGrid owned;
    ASSERT_EQ(NLIBBuildParamGrid(tol, &surface, &owned.grid), KRT_OK);
    OwnedLeaves leaves(tol, surface);
    const int nu = owned.grid.uValues->count, nv = owned.grid.vValues->count;
    // Each row is u, v and a shift added to z. The shifts stay below the tolerance of 0.01.
    const double samples[][3] = {{0.13, 0.77, 0}, {0.5, 0.5, 0.004}, {0.61, 0.02, -0.003}, {0.999, 0.4, 0}};
    for (const auto& s : samples) {
        SCOPED_TRACE(testing::Message() << s[0] << ", " << s[1]);
        Point3 p = surface_test::at(surface, s[0], s[1]);
        p.z += s[2];
        // Starts at -1, so the check after the search shows that a node was really written.
        int i = -1, j = -1;
        double nodeDist = 0;
        ASSERT_EQ(NLIBNearestGridNode(&p, surface.surface, &owned.grid, &i, &j, &nodeDist), KRT_OK);
        ASSERT_GE(i, 0);
        const Point3 node = surface_test::at(surface, static_cast<double*>(owned.grid.uValues->data)[i],
                                             static_cast<double*>(owned.grid.vValues->data)[j]);
        // Recomputes the distance from the node's own parameters. This also ties i to the u values
        // and j to the v values, since swapped indices would lead to another node.
        EXPECT_NEAR(distance(node, p), nodeDist, 1e-12);
        // Gives the four searches one signature, so they all pass through the same two checks. The
        // lambdas hold p, i and j by reference and are called within the same round of the loop.
        struct Road {
            const char* name;
            std::function<int(Point3*, Point3*)> project;
        };
        const Road roads[] = {
            {"near node",
             [&](Point3* on, Point3* uv) {
                 return NLIBProjectToSurfaceLocal(tol, &p, i, j, surface.surface, &owned.grid, on, uv);
             }},
            {"far node",
             [&](Point3* on, Point3* uv) {
                 // Mirrors the nearest node's indices: column nu - 1 becomes column 0, so a point
                 // near one edge starts its search at the opposite one.
                 return NLIBProjectToSurfaceLocal(tol, &p, nu - 1 - i, nv - 1 - j, surface.surface, &owned.grid, on,
                                                  uv);
             }},
            {"whole grid",
             [&](Point3* on, Point3* uv) {
                 double d = 0;
                 return NLIBProjectToSurfaceAll(&p, surface.surface, &owned.grid, &d, on, uv);
             }},
            {"leaves",
             [&](Point3* on, Point3* uv) {
                 return NLIBProjectToSurfaceCells(tol, &p, surface.surface, leaves.ring, on, uv);
             }},
        };
        for (const Road& road : roads) {
            SCOPED_TRACE(road.name);
            Point3 on{}, uv{};
            ASSERT_EQ(road.project(&on, &uv), KRT_OK);
            // The sample's own surface point lies |s[2]| away from p, so a good projection can be
            // no worse than that plus the tolerance: 0.014 for the shift of 0.004. The surface at
            // the returned (u, v) is measured separately and gets one tolerance more, 0.024.
            EXPECT_LE(distance(on, p), std::fabs(s[2]) + tol);
            EXPECT_LE(distance(surface_test::at(surface, uv.x, uv.y), p), std::fabs(s[2]) + 2 * tol);
        }
    }
    Point3 on{}, uv{};
    double d = 0;
    // Without value arrays, a leaf ring or a surface there is nothing to search, and the call must
    // say so with KRT_ERR_EMPTY.
    ParamGrid empty{};
    const Point3 p{0, 0, 0};
    EXPECT_EQ(NLIBProjectToSurfaceAll(&p, surface.surface, &empty, &d, &on, &uv), KRT_ERR_EMPTY);
    EXPECT_EQ(NLIBProjectToSurfaceCells(tol, &p, surface.surface, nullptr, &on, &uv), KRT_ERR_EMPTY);
    EXPECT_EQ(NLIBProjectToSurfaceCells(tol, &p, nullptr, leaves.ring, &on, &uv), KRT_ERR_EMPTY);
}

// ---- Trims rebuilt from their edges ----

enum class RoadKind { Grid, Leaves };

// A surface, its grid and leaves at the tolerance, and trims over edges on it; everything freed at the end.
class EdgeRebuild : public ::testing::Test {
protected:
    // Declared ahead of the record vectors, so it is destroyed after them. The edge curves made by
    // trimOver live on it until the test ends.
    surface_test::OwnedStack stack;

    // A trim over a new edge: the cubic through S(C(t)).
    NlibTrim* trimOver(const KdrSurface& surface, const UVCurve& c, bool reversed = false)
    {
        // Each record has its own heap allocation because the edge points at the curve, the trim
        // points at the edge and the caller keeps the trim. Growing the vectors moves only the
        // owning pointers, so these addresses stay valid.
        curves_.push_back(std::make_unique<KdrCurve>());
        curves_.back()->curve = edgeOnSurface(stack, surface, c);
        edges_.push_back(std::make_unique<NlibEdge>());
        edges_.back()->curve = curves_.back().get();
        trims_.push_back(std::make_unique<NlibTrim>());
        trims_.back()->edge = edges_.back().get();
        trims_.back()->reversed = reversed ? 1 : 0;
        return trims_.back().get();
    }

    // Takes the inputs of both roads so that tests can loop over them. The grid road ignores the
    // leaves, and the leaves road ignores the grid.
    static int rebuild(RoadKind road, double tol, const KdrSurface& surface, const ParamGrid* grid,
                       QuadRingNode* leaves, const NlibTrim* trim, TraceNode** ring)
    {
        return road == RoadKind::Grid ? NLIBTrimUVTraceFromEdge(tol, &surface, grid, trim, ring)
                                      : NLIBTrimUVTraceFromEdgeCells(tol, &surface, leaves, trim, ring);
    }

private:
    std::vector<std::unique_ptr<KdrCurve>> curves_;
    std::vector<std::unique_ptr<NlibEdge>> edges_;
    std::vector<std::unique_ptr<NlibTrim>> trims_;
};

struct EdgeCase {
    const char* name;
    // Besides making the surface, this pointer is the key by which the edge test finds the grid
    // and leaves already built for it.
    KdrSurface (*surface)(NlibStack*);
    UVCurve curve;
    bool reversed;
};

// Every rebuilt (u, v) lies on the surface within 3 x tolerance of the edge, the trace runs from the image of the
// trim's start to that of its end (against the edge for a reversed trim), and its image follows the whole edge.
TEST_F(EdgeRebuild, SurfaceAtEveryRebuiltPointLiesOnTheEdge)
{
    const double tol = 0.01;
    const std::vector<EdgeCase> cases{
        {"cylinder iso-v arc", surface_test::cylinder, uvLine(4, 0.4, 9.5, 0.4), false},
        {"cylinder generator", surface_test::cylinder, uvLine(5, 0.1, 5, 0.9), false},
        {"cylinder helix", surface_test::cylinder, uvLine(3.5, 0.1, 10.5, 0.9), false},
        {"cylinder helix reversed", surface_test::cylinder, uvLine(3.5, 0.1, 10.5, 0.9), true},
        {"bump diagonal", surface_test::bump, uvLine(0.05, 0.1, 0.95, 0.85), false},
        {"bump arc over the top", surface_test::bump, uvArc(0.5, 0.5, 0.3, 0, 4.7), false},
        {"bump iso-u line reversed", surface_test::bump, uvLine(0.3, 0.05, 0.3, 0.95), true},
    };
    // One grid and one set of leaves per surface, shared by every edge on it, as a brep's trims share their face's.
    struct Built {
        KdrSurface (*make)(NlibStack*);
        KdrSurface surface;
        OwnedValueGrid grid;
        // Held by pointer because its constructor builds the tree at once and needs the surface,
        // which is only filled in by the loop below.
        std::unique_ptr<OwnedLeaves> leaves;
    };
    Built built[] = {{surface_test::cylinder, {}, {}, nullptr}, {surface_test::bump, {}, {}, nullptr}};
    for (Built& b : built) {
        b.surface = b.make(stack);
        ASSERT_EQ(NLIBBuildParamGrid(tol, &b.surface, &b.grid.grid), KRT_OK);
        b.leaves = std::make_unique<OwnedLeaves>(tol, b.surface);
    }
    for (RoadKind road : {RoadKind::Grid, RoadKind::Leaves})
        for (const EdgeCase& c : cases) {
            const char* roadName = road == RoadKind::Grid ? "grid" : "leaves";
            SCOPED_TRACE(testing::Message() << c.name << " by " << roadName);
            // Every maker other than the first falls to the second entry. The assertion after it
            // stops a case on a third surface from being tested against the wrong grid.
            Built& on = c.surface == built[0].make ? built[0] : built[1];
            ASSERT_EQ(c.surface, on.make);
            const KdrSurface& surface = on.surface;
            NlibTrim* trim = trimOver(surface, c.curve, c.reversed);
            OwnedList ring;
            ASSERT_EQ(rebuild(road, tol, surface, &on.grid.grid, on.leaves->ring, trim, &ring.first), KRT_OK);
            ASSERT_EQ(TRACEListCount(ring.first), 1);
            const std::vector<Point3> uv = positionsOf(ring.first->trace);
            ASSERT_GE(uv.size(), 2u);
            // The edge is sampled finely, so that the polyline's own deviation from the curve
            // stays small beside the limit of 3 x 0.01 = 0.03.
            const std::vector<Point3> edge = samplesOf(trim->edge->curve->curve, 4000);
            std::vector<Point3> image;
            double largest = 0;
            for (const Point3& q : uv) {
                image.push_back(surface_test::at(surface, q.x, q.y));
                largest = std::max(largest, distanceToPolyline(image.back(), edge));
            }
            std::printf("[ %s by %s ] largest distance of S(u, v) from the edge: %.3g (tolerance %g, %zu points)\n",
                        c.name, roadName, largest, tol, uv.size());
            EXPECT_LE(largest, 3 * tol);
            // Distance to the edge says nothing about direction, so the ends are compared as well.
            // For a reversed trim the trace must begin where the edge ends.
            const Point3 start = c.reversed ? edge.back() : edge.front();
            const Point3 end = c.reversed ? edge.front() : edge.back();
            EXPECT_LE(distance(image.front(), start), 3 * tol);
            EXPECT_LE(distance(image.back(), end), 3 * tol);
            // Measures the other way round, from the edge to the image. A trace that stopped short
            // or cut off a bend could have every point on the edge and pass the first check, but
            // it would leave edge samples uncovered here.
            double uncovered = 0;
            for (const Point3& e : edge) uncovered = std::max(uncovered, distanceToPolyline(e, image));
            EXPECT_LE(uncovered, 3 * tol);
        }
}

// Two points far apart over the bump's top make a chord the refinement may not follow (its midpoint's projection
// strays from the span): both roads keep the two plain projections.
TEST_F(EdgeRebuild, SpanTheSurfaceStraysFromKeepsThePlainPoints)
{
    const double tol = 0.01;
    const KdrSurface surface = surface_test::bump(stack);
    OwnedValueGrid grid;
    ASSERT_EQ(NLIBBuildParamGrid(tol, &surface, &grid.grid), KRT_OK);
    OwnedLeaves leaves(tol, surface);
    // The input trace has just two points, at u = 0.1 and u = 0.9 on the line v = 0.5, so the
    // whole crossing is one span.
    OwnedTrace across(
        kestrova_test::makePolyline({surface_test::at(surface, 0.1, 0.5), surface_test::at(surface, 0.9, 0.5)}));
    for (RoadKind road : {RoadKind::Grid, RoadKind::Leaves}) {
        Trace* uv = nullptr;
        ASSERT_EQ(road == RoadKind::Grid ? NLIBTraceToUVTrace(tol, across.t, &surface, &grid.grid, &uv)
                                         : NLIBTraceToUVTraceCells(tol, across.t, &surface, leaves.ring, &uv),
                  KRT_OK);
        OwnedTrace owned(uv);
        const std::vector<Point3> points = positionsOf(uv);
        // Exactly two points means that no point was put between the ends. Giving up the
        // refinement is no error here, as the call above must still return KRT_OK.
        ASSERT_EQ(points.size(), 2u);
        EXPECT_NEAR(points[0].x, 0.1, 0.01);
        EXPECT_NEAR(points[1].x, 0.9, 0.01);
        EXPECT_NEAR(points[1].y, 0.5, 0.01);
    }
}

// The refinement of one span counts its calls: a call that finds more than 50 fails with KRT_ERR_REBUILD and
// leaves the counter, one that finds 50 still runs.
TEST_F(EdgeRebuild, MoreThanFiftyRefinementsFail)
{
    const double tol = 0.01;
    const KdrSurface surface = surface_test::bump(stack);
    OwnedValueGrid grid;
    ASSERT_EQ(NLIBBuildParamGrid(tol, &surface, &grid.grid), KRT_OK);
    OwnedLeaves leaves(tol, surface);
    const Point3 uvA{0.3, 0.5, 0}, uvB{0.5, 0.5, 0};
    const Point3 a = surface_test::at(surface, uvA.x, uvA.y), b = surface_test::at(surface, uvB.x, uvB.y);
    for (RoadKind road : {RoadKind::Grid, RoadKind::Leaves}) {
        // The counter goes in and comes out: the caller sets how many calls count as already made
        // and reads back the total.
        auto refine = [&](int* calls, Trace** out) {
            return road == RoadKind::Grid
                       ? NLIBRefineUVSegment(tol, &a, &uvA, &b, &uvB, &a, &b, surface.surface, &grid.grid, calls, out)
                       : NLIBRefineUVSegmentCells(tol, &a, &uvA, &b, &uvB, &a, &b, surface.surface, leaves.ring, calls,
                                                  out);
        };
        // Already over the limit on entry, so the first call must refuse before it counts itself
        // or creates a trace.
        int calls = NLIB_REFINE_MAX_CALLS + 1;
        Trace* out = nullptr;
        EXPECT_EQ(refine(&calls, &out), KRT_ERR_REBUILD);
        EXPECT_EQ(calls, NLIB_REFINE_MAX_CALLS + 1);
        EXPECT_EQ(out, nullptr);
        calls = 0;
        ASSERT_EQ(refine(&calls, &out), KRT_OK);
        OwnedTrace fresh(out);
        // Counted from zero, this is the number of calls n that the span takes, and the limits
        // below derive from it. If n were 5, a start at 47 would make the fifth call find 51 and
        // fail, while a start at 46 would let it find 50 and run.
        const int needed = calls;
        ASSERT_GT(needed, 1) << "the span must need refining";
        const std::vector<Point3> points = positionsOf(out);
        ASSERT_FALSE(points.empty());
        // The refined points run up to the end of the span and include it.
        EXPECT_NEAR(points.back().x, uvB.x, 1e-12);
        // The same span started with fewer calls left than it needs fails part way.
        calls = NLIB_REFINE_MAX_CALLS + 2 - needed;
        // Starts null and is handed to an owner whatever the status, so points gathered before the
        // failure are freed.
        Trace* partial = nullptr;
        EXPECT_EQ(refine(&calls, &partial), KRT_ERR_REBUILD);
        OwnedTrace dropped(partial);
        calls = NLIB_REFINE_MAX_CALLS + 1 - needed;
        Trace* whole = nullptr;
        EXPECT_EQ(refine(&calls, &whole), KRT_OK);
        OwnedTrace kept(whole);
        // The last call found 50 and added itself, so a run that just fits ends one above the
        // limit. A further call with this counter would be refused.
        EXPECT_EQ(calls, NLIB_REFINE_MAX_CALLS + 1);
    }
}

// The chain from trim to edge to curve is broken one link later each time: no trim, a trim without
// an edge, an edge without a curve. Both roads must report KRT_ERR_EMPTY and leave the ring null.
TEST_F(EdgeRebuild, MissingRecordsAreRefused)
{
    const KdrSurface surface = surface_test::bump(stack);
    OwnedValueGrid grid;
    ASSERT_EQ(NLIBBuildParamGrid(0.01, &surface, &grid.grid), KRT_OK);
    OwnedLeaves leaves(0.01, surface);
    NlibTrim bare{};
    NlibEdge edgeless{};
    NlibTrim withBareEdge{};
    withBareEdge.edge = &edgeless;
    for (RoadKind road : {RoadKind::Grid, RoadKind::Leaves}) {
        OwnedList ring;
        EXPECT_EQ(rebuild(road, 0.01, surface, &grid.grid, leaves.ring, nullptr, &ring.first), KRT_ERR_EMPTY);
        EXPECT_EQ(rebuild(road, 0.01, surface, &grid.grid, leaves.ring, &bare, &ring.first), KRT_ERR_EMPTY);
        EXPECT_EQ(rebuild(road, 0.01, surface, &grid.grid, leaves.ring, &withBareEdge, &ring.first), KRT_ERR_EMPTY);
        EXPECT_EQ(ring.first, nullptr);
    }
    Trace* out = nullptr;
    EXPECT_EQ(NLIBTraceToUVTrace(0.01, nullptr, &surface, &grid.grid, &out), KRT_ERR_EMPTY);
    EXPECT_EQ(NLIBTraceToUVTraceCells(0.01, nullptr, &surface, leaves.ring, &out), KRT_ERR_EMPTY);
    EXPECT_EQ(out, nullptr);
}

// ---- A part's 3-D trim traces ----

// A part with one bump face of two loops: every trim gets its trace, and the walk hands each segment of each
// trace to the callback in order.
TEST(PartTrimTraces, EveryTrimGetsItsTraceAndTheWalkVisitsEverySegment)
{
    surface_test::OwnedStack stack;
    KdrSurface surface = surface_test::bump(stack);
    std::vector<std::unique_ptr<KdrCurve>> curves;
    std::vector<std::unique_ptr<NlibTrim>> trims;
    // These trims carry only a parameter curve and no edge. Curves are stored in the order of
    // creation, which is also their order in the loops, and the expected segments and the failure
    // case below rely on that.
    auto trimOf = [&](NlibCurve* c) {
        curves.push_back(std::make_unique<KdrCurve>());
        curves.back()->curve = c;
        trims.push_back(std::make_unique<NlibTrim>());
        trims.back()->paramCurve = curves.back().get();
        return trims.back().get();
    };
    NlibLoop outer{}, hole{};
    // The lists hold pointers, so the element size is that of a pointer and each append is given
    // the address of a pointer variable.
    ASSERT_EQ(LSTCreate(sizeof(void*), &outer.trims), KRT_OK);
    ASSERT_EQ(LSTCreate(sizeof(void*), &hole.trims), KRT_OK);
    for (const auto& side : std::vector<std::vector<NlibPoint>>{
             {{0.1, 0.1, 0}, {0.9, 0.1, 0}}, {{0.9, 0.1, 0}, {0.9, 0.9, 0}}, {{0.9, 0.9, 0}, {0.1, 0.1, 0}}}) {
        NlibTrim* t = trimOf(nlib_test::makePolyline(stack, side));
        LSTAppend(outer.trims, &t);
    }
    // The circle stays inside the triangle: its centre is 0.25 from the lower side, 0.3 from the
    // right one and about 0.18 from the diagonal, against a radius of 0.1.
    NlibTrim* circle = trimOf(nlib_test::makeCircle(stack, {0.6, 0.35, 0}, 0.1));
    LSTAppend(hole.trims, &circle);
    NlibFace face{};
    face.surface = &surface;
    ASSERT_EQ(LSTCreate(sizeof(void*), &face.loops), KRT_OK);
    NlibLoop* loops[] = {&outer, &hole};
    for (NlibLoop* loop : loops) LSTAppend(face.loops, &loop);
    PartGeom* part = nullptr;
    ASSERT_EQ(PARTCreate(0, 0, &part), KRT_OK);
    // Declared after the face and its loops, so the part is freed while they still exist.
    std::unique_ptr<PartGeom, void (*)(PartGeom*)> ownedPart(part, [](PartGeom* p) { PARTFree(&p); });
    // A part without a face list is refused by both the tracing and the walk.
    EXPECT_EQ(NLIBPartTrimTraces(0.01, part), KRT_ERR_EMPTY);
    EXPECT_EQ(NLIBWalkTrimTraces(
                  part, [](int, const Point3*, const Point3*, void*) {}, nullptr),
              KRT_ERR_EMPTY);
    ASSERT_EQ(LSTCreate(sizeof(void*), &part->faces), KRT_OK);
    NlibFace* facePtr = &face;
    LSTAppend(part->faces, &facePtr);

    ASSERT_EQ(NLIBPartTrimTraces(0.01, part), KRT_OK);
    std::vector<Point3> expected;
    size_t segments = 0;
    for (const auto& c : curves) {
        ASSERT_NE(c->xyzTrace, nullptr);
        const std::vector<Point3> points = positionsOf(c->xyzTrace);
        ASSERT_GE(points.size(), 2u);
        // The curve at its first knot is the trim's start in (u, v). Put through the surface, it
        // must be the first point of the 3-D trace.
        const NlibPoint uv = nlib_test::at(c->curve, c->curve->knots->U[0]);
        EXPECT_LT(distance(points.front(), surface_test::at(surface, uv.x, uv.y)), 1e-9);
        // Each segment adds both of its ends, so inner points appear twice: P0, P1, P2 gives P0,
        // P1, P1, P2. Nothing joins the last point of one trace to the first of the next.
        for (size_t k = 0; k + 1 < points.size(); ++k) {
            expected.push_back(points[k]);
            expected.push_back(points[k + 1]);
        }
        segments += points.size() - 1;
    }
    // Reached through the walk's context pointer, as the callback captures nothing.
    struct Walked {
        std::vector<Point3> ends;
        bool kindsAllOne = true;
    } walked;
    ASSERT_EQ(NLIBWalkTrimTraces(
                  part,
                  [](int kind, const Point3* from, const Point3* to, void* context) {
                      auto* w = static_cast<Walked*>(context);
                      w->kindsAllOne = w->kindsAllOne && kind == 1;
                      w->ends.push_back(*from);
                      w->ends.push_back(*to);
                  },
                  &walked),
              KRT_OK);
    EXPECT_TRUE(walked.kindsAllOne);
    // Fatal, because the loop below indexes the walked ends by the expected list's length.
    ASSERT_EQ(walked.ends.size(), 2 * segments);
    // A distance of exactly zero: the walk must hand over the stored points without recomputing
    // them.
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(distance(walked.ends[k], expected[k]), 0.0) << k;

    // A trim without a plain curve stops the run there: the traces before it are made, those after it are not.
    for (const auto& c : curves) LSTDestroy(&c->xyzTrace);
    // Curve 1 is the second side of the outer loop, so only curve 0 comes before it. Curve 2 is
    // the third side and curve 3 the circle, which shows that the stop also keeps the next loop
    // from being traced. The old traces had to go first, or those of the earlier run would hide
    // this.
    curves[1]->curve = nullptr;
    EXPECT_EQ(NLIBPartTrimTraces(0.01, part), KRT_ERR_EMPTY);
    EXPECT_NE(curves[0]->xyzTrace, nullptr);
    EXPECT_EQ(curves[2]->xyzTrace, nullptr);
    EXPECT_EQ(curves[3]->xyzTrace, nullptr);

    // The curve, loop and face records have no owner for these traces and lists, so they are
    // released by hand. The part's face list is not among them, as it goes with the part.
    for (const auto& c : curves) LSTDestroy(&c->xyzTrace);
    LSTDestroy(&outer.trims);
    LSTDestroy(&hole.trims);
    LSTDestroy(&face.loops);
}

} // namespace
