/*
 * Runs N_tessur on trimmed surfaces and judges the mesh it hands out, by its topology, its area
 * and how far the surface strays from the flat triangles. A test puts a surface and its loops of
 * curves on an OwnedStack and passes them to tessellate, which lays them out as the library's
 * pointer arrays and copies the outcome into a Result. expectSound then checks orientation,
 * watertightness and the edge table, while the tests add point counts, areas or deviations of
 * their own. For input that must be refused, only the NLIB_FAILED status and untouched outputs are
 * checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "platform/nlib/nlib.h"
#include "tests/platform/nlib/nlib_fixture.h"
#include "tests/platform/nlib/tess_checks.h"

namespace {

using nlib_test::kPi;
using nlib_test::makeCircle;
using nlib_test::makePolyline;
using nlib_test::OwnedStack;
using tess_check::Pt;
using tess_check::Tri;

using Loop = std::vector<NlibCurve*>;
using Region = std::vector<Loop>; // the outer loop, then its holes

// A surface over [0, 1] x [0, 1] of degree p in both directions from an (n x n) net of points (size x, size y, z).
NlibSurface* gridSurface(NlibStack* stack, int p, int n, double size, double (*z)(double, double))
{
    // The library takes highest indices, not counts, so a net of n x n points is asked for as n -
    // 1 by n - 1.
    NlibHPoint** rows = S_getc2d(n - 1, n - 1, stack);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = size * i / (n - 1), y = size * j / (n - 1);
            // z gives heights of control points. Above degree 1 the surface follows them without
            // passing through them all, so deviations are measured against the evaluated surface
            // and not against z.
            rows[i][j] = {x, y, z(x, y), 1.0};
        }
    // A clamped, evenly spaced knot vector on [0, 1]: p + 1 zeros, n - p - 1 inner knots, p + 1
    // ones. With p = 3 and n = 7 the inner knots are 0.25, 0.5 and 0.75, which makes 11 knots and
    // m = 10.
    std::vector<double> knots(p + 1, 0.0);
    for (int k = 1; k < n - p; ++k) knots.push_back(double(k) / (n - p));
    knots.insert(knots.end(), p + 1, 1.0);
    NlibSurface* surface = S_getsus(stack);
    const int m = static_cast<int>(knots.size()) - 1;
    // Both directions share one degree, count and knot vector. The check is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(U_maksu2(surface, rows, n - 1, n - 1, static_cast<int16_t>(p), static_cast<int16_t>(p), knots.data(),
                       knots.data(), m, m, stack),
              NLIB_OK);
    return surface;
}

// The plane (10 u, 10 v, 0).
NlibSurface* plane(NlibStack* stack)
{
    return gridSurface(stack, 1, 2, 10.0, [](double, double) { return 0.0; });
}

// A bicubic bump of height 1.5 over a 4 x 4 square.
NlibSurface* bump(NlibStack* stack)
{
    return gridSurface(stack, 3, 7, 4.0,
                       [](double x, double y) { return 1.5 * std::exp(-((x - 2) * (x - 2) + (y - 2) * (y - 2))); });
}

NlibCurve* polyline(NlibStack* stack, std::vector<NlibPoint> uv) { return makePolyline(stack, uv); }

// The square [u0, u1] x [v0, v1] as one closed polyline, counter-clockwise unless `clockwise`.
NlibCurve* squareLoop(NlibStack* stack, double u0, double v0, double u1, double v1, bool clockwise = false)
{
    // The first point is repeated at the end to close the polyline, so reversing the list keeps
    // the same start and end point and changes only the direction.
    std::vector<NlibPoint> uv{{u0, v0, 0}, {u1, v0, 0}, {u1, v1, 0}, {u0, v1, 0}, {u0, v0, 0}};
    if (clockwise) std::reverse(uv.begin(), uv.end());
    return polyline(stack, uv);
}

// What one tessellation handed out, read back through N_tesbat and N_tesbae.
struct Result {
    int16_t status = NLIB_FAILED;
    std::vector<double> u, v;
    std::vector<Tri> tris;
    std::vector<std::pair<int, int>> edges;

    // The third coordinate is zero, so checkWatertight looks for points on edges in the parameter
    // plane and not on the surface in space.
    std::vector<Pt> uvPoints() const
    {
        std::vector<Pt> points;
        for (size_t k = 0; k < u.size(); ++k) points.push_back({u[k], v[k], 0.0});
        return points;
    }
    // Sums signed areas, so a clockwise triangle would subtract from the total. The tests compare
    // it with the area of the outer loops less that of the holes.
    double uvArea() const
    {
        double area = 0;
        for (const Tri& t : tris) area += cross(t);
        return area;
    }
    // The signed area of a triangle in (u, v), positive when counter-clockwise: (0,0), (1,0),
    // (0,1) gives 0.5 * (1 * 1 - 0 * 0) = 0.5.
    double cross(const Tri& t) const
    {
        return 0.5 * ((u[t[1]] - u[t[0]]) * (v[t[2]] - v[t[0]]) - (v[t[1]] - v[t[0]]) * (u[t[2]] - u[t[0]]));
    }
};

// Passes the regions to N_tessur as nested arrays: the curves of each outer loop, then for each
// region an array of holes, each an array of curves. The vectors here own those arrays and must
// live until the call returns.
Result tessellate(NlibSurface* surface, const std::vector<Region>& regions, double tol1, double tol2, double tol3,
                  NlibStack* stack)
{
    std::vector<NlibCurve**> outer;
    std::vector<int> hOuterCurves, hInner;
    std::vector<std::vector<NlibCurve**>> holeArrays(regions.size());
    std::vector<NlibCurve***> inner;
    std::vector<std::vector<int>> holeCounts(regions.size());
    std::vector<int*> hInnerCurves;
    // A const region would only give pointers to const elements, which do not fit NlibCurve**, so
    // the arrays point into this copy.
    std::vector<Region> copies = regions;
    for (size_t r = 0; r < copies.size(); ++r) {
        outer.push_back(copies[r][0].data());
        // Counts go over as highest indices: a loop of one curve gives 0 and an empty loop gives
        // -1.
        hOuterCurves.push_back(static_cast<int>(copies[r][0].size()) - 1);
        // The outer loop is not a hole, hence 2 less than the size: a region without holes gives 1
        // - 2 = -1.
        hInner.push_back(static_cast<int>(copies[r].size()) - 2);
        for (size_t h = 1; h < copies[r].size(); ++h) {
            holeArrays[r].push_back(copies[r][h].data());
            holeCounts[r].push_back(static_cast<int>(copies[r][h].size()) - 1);
        }
        // Taken only once the region's holes are all added, since a push_back may move the array
        // that data() points to.
        inner.push_back(holeArrays[r].empty() ? nullptr : holeArrays[r].data());
        hInnerCurves.push_back(holeCounts[r].empty() ? nullptr : holeCounts[r].data());
    }
    Result result;
    double *u = nullptr, *v = nullptr;
    int hPoints = -1;
    NlibTessellation *triangulation = nullptr, *companion = nullptr;
    result.status = N_tessur(surface, outer.data(), inner.data(), static_cast<int>(regions.size()) - 1,
                             hOuterCurves.data(), hInner.data(), hInnerCurves.data(), tol1, tol2, tol3, &u, &v,
                             &hPoints, &triangulation, &companion, stack);
    // A failed call must leave its outputs as they were, here null. There is then nothing to read
    // back, so the Result goes out with its status and empty lists.
    if (result.status != NLIB_OK) {
        EXPECT_EQ(u, nullptr);
        EXPECT_EQ(triangulation, nullptr);
        return result;
    }
    // hPoints is the highest index, so the range ends one past it. Copying makes the Result
    // independent of the stack's arrays.
    result.u.assign(u, u + hPoints + 1);
    result.v.assign(v, v + hPoints + 1);
    // The highest indices start at -1, so a read-back that fails without writing them adds nothing
    // in the loops below.
    int *a = nullptr, *b = nullptr, *c = nullptr, hTris = -1, hEdges = -1;
    EXPECT_EQ(N_tesbat(triangulation, companion, hPoints, &a, &b, &c, &hTris, stack), NLIB_OK);
    // The triangles are copied before the next call, which puts new pointers into a and b.
    for (int t = 0; t <= hTris; ++t) result.tris.push_back({a[t], b[t], c[t]});
    EXPECT_EQ(N_tesbae(triangulation, companion, hPoints, &a, &b, &hEdges, stack), NLIB_OK);
    for (int e = 0; e <= hEdges; ++e) result.edges.push_back({a[e], b[e]});
    return result;
}

NlibPoint surfaceAt(const NlibSurface* surface, double u, double v)
{
    NlibPoint p{};
    EXPECT_EQ(N_surevn(surface, u, v, 1, 2, &p), NLIB_OK);
    return p;
}

// Checks what every sound tessellation shows: triangles counter-clockwise, watertight with the loops given, and
// the edge table holding each triangle edge exactly once.
void expectSound(const Result& r, int boundaryLoops)
{
    // An ASSERT in this helper returns from the helper only; the calling test goes on with its own
    // checks.
    ASSERT_EQ(r.status, NLIB_OK);
    ASSERT_FALSE(r.tris.empty());
    for (const Tri& t : r.tris) ASSERT_GT(r.cross(t), 0) << t[0] << " " << t[1] << " " << t[2];
    // The slack is in parameter units. A simple region contributes one boundary loop for its outer
    // loop and one for each hole.
    const auto tight = tess_check::checkWatertight(r.tris, r.uvPoints(), 1e-12);
    EXPECT_EQ(tight.fault, "");
    EXPECT_EQ(tight.boundaryLoops, boundaryLoops);
    std::set<std::pair<int, int>> fromTriangles, fromTable;
    // minmax puts the smaller index first, so the edge 3-5 of one triangle and 5-3 of its
    // neighbour become one entry.
    for (const Tri& t : r.tris)
        for (int k = 0; k < 3; ++k) fromTriangles.insert(std::minmax(t[k], t[(k + 1) % 3]));
    // The insert reports false for an edge already there, which catches a table listing an edge
    // twice, in either direction.
    for (const auto& e : r.edges) EXPECT_TRUE(fromTable.insert(std::minmax(e.first, e.second)).second);
    EXPECT_EQ(fromTable, fromTriangles);
}

// The largest distance of the surface from the flat triangles, sampled on a barycentric grid in (u, v).
double parametricDeviation(const NlibSurface* surface, const Result& r, int steps = 8)
{
    double worst = 0;
    for (const Tri& t : r.tris) {
        NlibPoint corner[3];
        for (int k = 0; k < 3; ++k) corner[k] = surfaceAt(surface, r.u[t[k]], r.v[t[k]]);
        for (int i = 0; i <= steps; ++i)
            for (int j = 0; i + j <= steps; ++j) {
                // The weights sum to 1 and are used for both the parameters and the corners, so
                // each surface point is compared with the flat point of the same weights. That
                // distance is at least the distance to the triangle itself. With 8 steps a
                // triangle gets 45 samples.
                const double w[3] = {double(i) / steps, double(j) / steps, double(steps - i - j) / steps};
                double u = 0, v = 0, x = 0, y = 0, z = 0;
                for (int k = 0; k < 3; ++k) {
                    u += w[k] * r.u[t[k]];
                    v += w[k] * r.v[t[k]];
                    x += w[k] * corner[k].x;
                    y += w[k] * corner[k].y;
                    z += w[k] * corner[k].z;
                }
                // Rounding in the weighted sums can carry a parameter just past 0 or 1, outside
                // the surface's domain.
                const NlibPoint s = surfaceAt(surface, std::clamp(u, 0.0, 1.0), std::clamp(v, 0.0, 1.0));
                worst = std::max(worst, std::hypot(s.x - x, s.y - y, s.z - z));
            }
    }
    return worst;
}

TEST(NlibTessellation, SquareHoleInAPlaneIsExactAndWatertight)
{
    OwnedStack stack;
    NlibSurface* surface = plane(stack);
    // The hole given counter-clockwise, as four separate sides: the tessellation turns it round.
    const Loop hole{polyline(stack, {{0.3, 0.3, 0}, {0.5, 0.3, 0}}), polyline(stack, {{0.5, 0.3, 0}, {0.5, 0.5, 0}}),
                    polyline(stack, {{0.5, 0.5, 0}, {0.3, 0.5, 0}}), polyline(stack, {{0.3, 0.5, 0}, {0.3, 0.3, 0}})};
    const int before = stack.Blocks();
    const Result r = tessellate(surface, {{{squareLoop(stack, 0, 0, 1, 1)}, hole}}, 0.01, 0.01, 1e-9, stack);
    expectSound(r, 2);
    // The hole is 0.2 x 0.2, hence 0.04.
    EXPECT_NEAR(r.uvArea(), 1.0 - 0.04, 1e-12);
    // A plane needs no refinement: the loops' eight corners are all the points.
    EXPECT_EQ(r.u.size(), 8u);
    // A polygon with one hole and 8 corners in all splits into 8 + 2 * 1 - 2 = 8 triangles.
    EXPECT_EQ(r.tris.size(), 8u);
    // Everything handed out lives on the caller's stack.
    EXPECT_GT(stack.Blocks(), before);
}

TEST(NlibTessellation, CircularHoleInABumpStaysWithinTheTolerances)
{
    OwnedStack stack;
    NlibSurface* surface = bump(stack);
    const double tol = 0.01, r0 = 0.2;
    const Result r = tessellate(surface, {{{squareLoop(stack, 0, 0, 1, 1)}, {makeCircle(stack, {0.5, 0.5, 0}, r0)}}}, tol,
                                tol, 1e-9, stack);
    expectSound(r, 2);
    // The sampled deviation may exceed the tolerance by a tenth, so up to 0.011 passes here.
    EXPECT_LE(parametricDeviation(surface, r), 1.1 * tol);
    // The hole's points lie on the circle, and its pieces within the tolerance of it on the surface.
    int onCircle = 0;
    for (size_t k = 0; k < r.u.size(); ++k)
        if (std::fabs(std::hypot(r.u[k] - 0.5, r.v[k] - 0.5) - r0) < 1e-12) ++onCircle;
    EXPECT_GE(onCircle, 16);
    // Refinement made the mesh finer than the loops alone, and the area is the square's less the circle's.
    EXPECT_GT(r.u.size(), static_cast<size_t>(onCircle) + 4);
    // The hole is a polygon with its corners on the circle, so it is smaller than the disc. The
    // allowance is a strip 0.01 wide along the circumference, about 0.0126.
    EXPECT_NEAR(r.uvArea(), 1.0 - kPi * r0 * r0, 2 * kPi * r0 * 0.01);
}

TEST(NlibTessellation, FinerToleranceGivesFinerSoundMeshes)
{
    OwnedStack stack;
    NlibSurface* surface = bump(stack);
    size_t previous = 0;
    // The tolerances must go from coarse to fine, as each round has to give more triangles than
    // the one before.
    for (double tol : {0.05, 0.01, 0.002}) {
        SCOPED_TRACE(tol);
        const Result r = tessellate(surface, {{{squareLoop(stack, 0, 0, 1, 1)}}}, tol, tol, 1e-9, stack);
        expectSound(r, 1);
        EXPECT_LE(parametricDeviation(surface, r), 1.1 * tol);
        EXPECT_GT(r.tris.size(), previous);
        previous = r.tris.size();
        EXPECT_NEAR(r.uvArea(), 1.0, 1e-12);
    }
}

TEST(NlibTessellation, SeveralHolesSeveralOuterLoopsAndATouchingHole)
{
    OwnedStack stack;
    NlibSurface* surface = plane(stack);
    // Holes in a row share the ray of the bridge search; a second region lies beside the first.
    const Region first{{squareLoop(stack, 0, 0, 0.45, 1)},
                       {squareLoop(stack, 0.1, 0.1, 0.2, 0.2)},
                       {squareLoop(stack, 0.25, 0.1, 0.35, 0.2)},
                       {makeCircle(stack, {0.2, 0.6, 0}, 0.1)}};
    const Region second{{squareLoop(stack, 0.5, 0, 1, 1)}};
    const Result r = tessellate(surface, {first, second}, 0.01, 0.01, 1e-9, stack);
    // Four loops from the first region, one outer and three holes, and one from the second.
    expectSound(r, 5);
    // A hole touching the outer loop at one of its points shares that point.
    const Region touching{{polyline(stack, {{0, 0, 0}, {1, 0, 0}, {1, 0.5, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}})},
                          {polyline(stack, {{1, 0.5, 0}, {0.7, 0.4, 0}, {0.7, 0.6, 0}, {1, 0.5, 0}})}};
    const Result t = tessellate(surface, {touching}, 0.01, 0.01, 1e-9, stack);
    ASSERT_EQ(t.status, NLIB_OK);
    // Five distinct outer points and three of the hole, less the one they share. The hole is a
    // triangle of base 0.2 and height 0.3, so its area is 0.03.
    EXPECT_EQ(t.u.size(), 7u);
    EXPECT_NEAR(t.uvArea(), 1.0 - 0.03, 1e-12);
    // Two boundary edges leave the shared point, and the walk may take either first, closing one
    // loop or two. So only the fault is compared, not the number of loops.
    EXPECT_EQ(tess_check::checkWatertight(t.tris, t.uvPoints(), 1e-12).fault, "");
}

TEST(NlibTessellation, NearlyStraightRunsOfPointsGiveNoSliverWithAPointOnItsSide)
{
    OwnedStack stack;
    NlibSurface* surface = bump(stack);
    // A thin loop whose long sides are polygonised into runs of points that stray from their lines by rounding;
    // one corner lies outside the domain and is clamped onto its side.
    for (double tol : {0.1, 0.02, 0.005}) {
        SCOPED_TRACE(tol);
        const Result r =
            tessellate(surface, {{{polyline(stack, {{1, 0.012, 0}, {1.016, 0, 0}, {0.5, 0.24, 0}, {1, 0.012, 0}})}}},
                       tol, tol, 1e-9, stack);
        expectSound(r, 1);
        std::set<std::pair<double, double>> distinct;
        // Compared exactly, without a tolerance: two indices with the same (u, v) make the set
        // smaller than the list.
        for (size_t k = 0; k < r.u.size(); ++k) distinct.insert({r.u[k], r.v[k]});
        EXPECT_EQ(distinct.size(), r.u.size()) << "a point made twice";
    }
}

TEST(NlibTessellation, PointsNearerThanTheThirdToleranceMerge)
{
    OwnedStack stack;
    NlibSurface* surface = plane(stack);
    // Four sides whose joints miss each other by 1e-10.
    const double gap = 1e-10;
    const Loop sides{polyline(stack, {{0, 0, 0}, {1, 0, 0}}), polyline(stack, {{1, gap, 0}, {1, 1, 0}}),
                     polyline(stack, {{1 - gap, 1, 0}, {0, 1, 0}}), polyline(stack, {{0, 1 - gap, 0}, {0, gap, 0}})};
    const Result merged = tessellate(surface, {{sides}}, 0.01, 0.01, 1e-9, stack);
    expectSound(merged, 1);
    // Eight curve ends lie in four pairs 1e-10 apart. A merge distance of 1e-9 joins each pair
    // into one corner, while 1e-12 below keeps all eight.
    EXPECT_EQ(merged.u.size(), 4u);
    const Result kept = tessellate(surface, {{sides}}, 0.01, 0.01, 1e-12, stack);
    expectSound(kept, 1);
    EXPECT_EQ(kept.u.size(), 8u);
}

TEST(NlibTessellation, CrossingOrCollapsedLoopsFail)
{
    OwnedStack stack;
    NlibSurface* surface = plane(stack);
    const Loop outer{squareLoop(stack, 0, 0, 1, 1)};
    struct Case {
        const char* name;
        std::vector<Region> regions;
        double tol3;
    };
    // Each entry breaks one rule on how loops may lie. The hole on an outer side meets it between
    // the side's corners, unlike the touching hole above that shares a corner. The bow tie crosses
    // itself at (0.5, 0.5). The sliver is 1e-8 high, so at 1e-6 its long sides merge.
    const std::vector<Case> cases{
        {"hole crossing the outer loop", {{outer, {squareLoop(stack, 0.8, 0.4, 1.2, 0.6)}}}, 1e-9},
        {"hole outside", {{outer, {squareLoop(stack, 2, 2, 3, 3)}}}, 1e-9},
        {"overlapping holes",
         {{outer, {squareLoop(stack, 0.2, 0.2, 0.5, 0.5)}, {squareLoop(stack, 0.4, 0.4, 0.7, 0.7)}}},
         1e-9},
        {"hole inside a hole",
         {{outer, {squareLoop(stack, 0.2, 0.2, 0.7, 0.7)}, {squareLoop(stack, 0.3, 0.3, 0.4, 0.4)}}},
         1e-9},
        {"hole touching an outer side", {{outer, {squareLoop(stack, 0.5, 0.4, 1.0, 0.6)}}}, 1e-9},
        {"bow tie", {{{polyline(stack, {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}})}}}, 1e-9},
        {"loop folded onto itself", {{{polyline(stack, {{0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}, {0, 0, 0}})}}}, 1e-9},
        {"a point", {{{polyline(stack, {{0.5, 0.5, 0}, {0.5, 0.5, 0}})}}}, 1e-9},
        {"sliver narrower than the merge distance", {{{squareLoop(stack, 0.2, 0.2, 0.8, 0.2 + 1e-8)}}}, 1e-6},
        {"regions overlapping", {{outer}, {{squareLoop(stack, 0.5, 0.5, 1.5, 1.5)}}}, 1e-9},
        {"region inside a region", {{outer}, {{squareLoop(stack, 0.2, 0.2, 0.4, 0.4)}}}, 1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tessellate(surface, c.regions, 0.01, 0.01, c.tol3, stack).status, NLIB_FAILED);
    }
    // The sliver is a sound loop at a smaller merge distance.
    EXPECT_EQ(tessellate(surface, {{{squareLoop(stack, 0.2, 0.2, 0.8, 0.2 + 1e-8)}}}, 0.01, 0.01, 1e-9, stack).status,
              NLIB_OK);
}

TEST(NlibTessellation, BadInputFailsWithoutWriting)
{
    OwnedStack stack;
    NlibSurface* surface = plane(stack);
    const std::vector<Region> good{{{squareLoop(stack, 0, 0, 1, 1)}}};
    // Neither of the first two tolerances may be zero, negative, NaN or infinite; the other one
    // stays valid so that a failure points at the one under test.
    for (double tol : {0.0, -1.0, double(NAN), double(INFINITY)}) {
        EXPECT_EQ(tessellate(surface, good, tol, 0.01, 1e-9, stack).status, NLIB_FAILED);
        EXPECT_EQ(tessellate(surface, good, 0.01, tol, 1e-9, stack).status, NLIB_FAILED);
    }
    EXPECT_EQ(tessellate(surface, good, 0.01, 0.01, -1e-9, stack).status, NLIB_FAILED);
    NlibSurface empty{};
    EXPECT_EQ(tessellate(&empty, good, 0.01, 0.01, 1e-9, stack).status, NLIB_FAILED);
    // A loop holding a null curve, then a loop with no curves, which reaches the library with a
    // highest index of -1.
    EXPECT_EQ(tessellate(surface, {{{nullptr}}}, 0.01, 0.01, 1e-9, stack).status, NLIB_FAILED);
    EXPECT_EQ(tessellate(surface, {{{}}}, 0.01, 0.01, 1e-9, stack).status, NLIB_FAILED);
    int* a = nullptr;
    int* b = nullptr;
    int* c = nullptr;
    // No valid highest index is -7, so finding it unchanged below shows that the failed calls did
    // not write the count.
    int h = -7;
    EXPECT_EQ(N_tesbat(nullptr, nullptr, 3, &a, &b, &c, &h, stack), NLIB_FAILED);
    EXPECT_EQ(N_tesbae(nullptr, nullptr, 3, &a, &b, &h, stack), NLIB_FAILED);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(h, -7);
}

} // namespace
