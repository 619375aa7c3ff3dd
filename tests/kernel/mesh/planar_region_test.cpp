/*
 * Meshes flat regions, given as closed loops with optional holes, and checks their area,
 * watertightness and error codes. Each meshing test builds loops from point lists, passes them
 * with a bounding box to the mesher, and compares the plan area of the resulting triangles with a
 * Shapely or hand-computed figure. The solid tests turn the same kind of region into a part and
 * pick out its meshes by index. Where two regions are linked into one list, the test unlinks them
 * again before they go out of scope.
 */
#include "kernel/mesh/planar_region.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/foundation/status.h"
#include "kernel/mesh/part_faceting.h"
#include "tests/kernel/kernel_test_support.h"
#include "tests/kernel/mesh/mesh_fixture.h"
#include "tests/kernel/mesh/trimmed_fixture.h"
#include "tests/platform/nlib/nlib_fixture.h"

namespace {

using namespace kestrova_test;
using namespace trimmed_test;
using meshtest::OwnedMesh;

const Box kBox = makeBox(0, 0, 0, 10, 10, 0);
const std::vector<TP> kOuter = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
// Runs clockwise as listed, while kOuter runs counter-clockwise; both repeat their first point to
// close. The side of 2.5 gives an area of 6.25 and a perimeter of 10.
const std::vector<TP> kRegionSquare = {{1.5, 2}, {1.5, 4.5}, {4, 4.5}, {4, 2}, {1.5, 2}};

// Works on a copy, so the shared constant loops keep their order. A closed loop stays closed,
// since its first and last points are equal.
std::vector<TP> reversed(std::vector<TP> points)
{
    std::reverse(points.begin(), points.end());
    return points;
}

// The outer square with the square hole and a circular hole of radius 1.5 at (7, 6), as arcs.
std::vector<TP> circle(bool clockwise)
{
    // The second point sets the direction from (8.5, 6): by way of (7, 7.5) the loop runs
    // counter-clockwise, by way of (7, 4.5) clockwise.
    std::vector<TP> points = {{8.5, 6}, {7, 7.5, 0, true}, {5.5, 6, 0, true}, {8.5, 6}};
    if (clockwise) points = {{8.5, 6}, {7, 4.5, 0, true}, {5.5, 6, 0, true}, {8.5, 6}};
    return points;
}

// The expected areas are 100 - 6.25 = 93.75 with the square hole alone, and about 86.68 once the
// circle's 7.07 is taken off too. Turning all loops round must not change either.
TEST(PlanarRegion, AreasMatchShapelyInEitherOrientation)
{
    const double tolerance = 0.01;
    struct Case {
        const char* name;
        std::vector<TP> outer;
        std::vector<std::vector<TP>> holes;
        bool withCircle;
    };
    const Case cases[] = {
        {"square hole", kOuter, {reversed(kRegionSquare)}, false},
        {"clockwise outer, counter-clockwise hole", reversed(kOuter), {kRegionSquare}, false},
        {"square and circular holes", kOuter, {reversed(kRegionSquare), circle(true)}, true},
        {"the same turned round", reversed(kOuter), {kRegionSquare, circle(false)}, true},
    };
    std::vector<double> areas;
    std::string why;
    // Fills areas[0] without the circle and areas[1] with it, the order the lookup below relies
    // on. If no reference areas can be had, the test is skipped rather than failed.
    if (!shapelyAreas({{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{1.5, 2}, {1.5, 4.5}, {4, 4.5}, {4, 2}}},
                       {{{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                        {{1.5, 2}, {1.5, 4.5}, {4, 4.5}, {4, 2}},
                        circleRing(7, 6, 1.5, 4096)}},
                      &areas, &why))
        GTEST_SKIP() << why;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Region region(c.outer, c.holes);
        OwnedMesh mesh;
        ASSERT_EQ(FACETMeshPlanarRegion(tolerance, &region.outer, &kBox, &mesh.m), KRT_OK);
        ASSERT_NE(mesh.m, nullptr);
        EXPECT_STREQ(mesh.m->name, L"TestMesh");
        EXPECT_EQ(mesh.m->face, nullptr);
        expectWatertight(mesh.m, 1 + static_cast<int>(c.holes.size()));
        // The circle's polygon lies within the chord tolerance inside the circle.
        const double allowed = c.withCircle ? 2 * M_PI * 1.5 * tolerance : 1e-9;
        // With the circle, the allowance is a band one tolerance wide along its circumference, 2 *
        // pi * 1.5 * 0.01, or about 0.094. Straight-sided regions have no chord error, so they get
        // only rounding room.
        EXPECT_NEAR(planArea(soupOf(mesh.m)), areas[c.withCircle ? 1 : 0], allowed);
        // The caller's traces are as they were.
        EXPECT_EQ(LSTCount(region.outer.trace), static_cast<int>(c.outer.size()));
    }
}

TEST(PlanarRegion, IslandsOfALaterLoopAreMeshedToo)
{
    Region first({{0, 0}, {4, 0}, {4, 10}, {0, 10}, {0, 0}});
    Region second({{5, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 0}}, {{{6, 2}, {6, 4}, {8, 4}, {8, 2}, {6, 2}}});
    LSTNodeAppend(&second.outer, &first.outer);
    OwnedMesh mesh;
    const int status = FACETMeshPlanarRegion(0.01, &first.outer, &kBox, &mesh.m);
    // Comes before the first ASSERT, which would return from the test with the two local regions
    // still linked.
    LSTNodeUnlink(&second.outer, &first.outer);
    ASSERT_EQ(status, KRT_OK);
    EXPECT_NEAR(planArea(soupOf(mesh.m)), 40 + 50 - 4, 1e-9);
    // Two outer loops and one hole make three boundary loops.
    expectWatertight(mesh.m, 3);
}

TEST(PlanarRegion, RefusalsAndFailures)
{
    Region region(kOuter);
    Mesh* mesh = nullptr;
    // Each box has no extent along one axis of the plane, so no mapping onto it can exist.
    const Box flatX = makeBox(0, 0, 0, 0, 10, 0), flatY = makeBox(0, 0, 0, 10, 0, 0);
    EXPECT_EQ(FACETMeshPlanarRegion(0.01, &region.outer, &flatX, &mesh), KRT_ERR_DEGENERATE);
    EXPECT_EQ(FACETMeshPlanarRegion(0.01, &region.outer, &flatY, &mesh), KRT_ERR_DEGENERATE);
    EXPECT_EQ(FACETMeshPlanarRegion(0.01, nullptr, &kBox, &mesh), KRT_ERR_ARG);
    // A region beside its box is squeezed onto the box's edge and leaves nothing to mesh: the trimmed mesher
    // fails, then the fallback, whose failure comes back rather than the box without holes.
    Region beside({{20, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 0}});
    const int status = FACETMeshPlanarRegion(0.01, &beside.outer, &kBox, &mesh);
    EXPECT_NE(status, KRT_OK);
    EXPECT_EQ(mesh, nullptr);
    // A failed EXPECT lets the test run on, so a mesh made against expectation is still released
    // here.
    if (mesh) MESHFree(&mesh);
    nlib_test::OwnedStack stack;
    NlibCurve* curve = nullptr;
    EXPECT_EQ(NLIBPolylineFromTrace(0, nullptr, &curve, stack), KRT_ERR_EMPTY);
    EXPECT_EQ(NLIBMapCurveToPlaneDomain(nullptr, curve), KRT_ERR_EMPTY);
}

TEST(PlanarRegion, PolylinesRunEitherWayAndMapOntoTheUnitSquare)
{
    nlib_test::OwnedStack stack;
    NlibSurface* plane = nullptr;
    const Box box = makeBox(2, 4, 1, 6, 12, 1);
    ASSERT_EQ(NLIBMakePlaneSurface(&box, &plane, stack), KRT_OK);
    OwnedTrace trace(makePolyline({{2, 4, 1}, {6, 8, 1}, {4, 12, 1}}));
    NlibCurve* curve = nullptr;
    ASSERT_EQ(NLIBPolylineFromTrace(1, trace.t, &curve, stack), KRT_OK);
    ASSERT_EQ(NLIBMapCurveToPlaneDomain(plane, curve), KRT_OK);
    // n is the highest index, not the count, so 2 means three points.
    ASSERT_EQ(curve->polygon->n, 2);
    const NlibHPoint* p = curve->polygon->Pw;
    // The leading 1 passed to NLIBPolylineFromTrace runs the trace backwards, so p[0] is the
    // trace's last point (4, 12). The box starts at (2, 4) and measures 4 by 8, which gives ((4 -
    // 2) / 4, (12 - 4) / 8) = (0.5, 1).
    EXPECT_NEAR(p[0].x / p[0].w, 0.5, 1e-15);
    EXPECT_NEAR(p[0].y / p[0].w, 1.0, 1e-15);
    EXPECT_NEAR(p[1].x / p[1].w, 1.0, 1e-15);
    EXPECT_NEAR(p[1].y / p[1].w, 0.5, 1e-15);
    EXPECT_NEAR(p[2].x / p[2].w, 0.0, 1e-15);
    EXPECT_EQ(p[2].z, 0.0);
}

TEST(RegionSolid, TopBottomAndAWallPerBoundaryLoop)
{
    Region region(kOuter, {reversed(kRegionSquare)});
    Loop* tree = &region.outer;
    meshtest::OwnedPart part;
    ASSERT_EQ(PARTCreateRegionSolid(-5, 0.01, &tree, &kBox, &part.p), KRT_OK);
    // Top and bottom come first, then one wall for the outer loop and one for the hole.
    ASSERT_EQ(PARTCountMeshes(part.p), 4);
    const Mesh* top = meshtest::meshAt(part.p, 0);
    const Mesh* bottom = meshtest::meshAt(part.p, 1);
    EXPECT_EQ(top->trianglecount, bottom->trianglecount);
    EXPECT_DOUBLE_EQ(bottom->vertices[0].z, -5.0);
    EXPECT_DOUBLE_EQ(part.p->box.v[2], -5.0);
    EXPECT_DOUBLE_EQ(part.p->box.v[5], 0.0);
    double walls = 0;
    for (int k = 2; k < 4; ++k) walls += surfaceArea(soupOf(meshtest::meshAt(part.p, k)));
    EXPECT_NEAR(walls, 5 * (40 + 10), 1e-6);

    Loop* none = nullptr;
    PartGeom* out = nullptr;
    EXPECT_EQ(PARTCreateRegionSolid(-5, 0.01, &none, &kBox, &out), KRT_ERR_ARG);
    EXPECT_EQ(out, nullptr);
}

TEST(RegionSolid, AFinStandsOnTheTopsFirstEdgeOfOneRegionOnly)
{
    Region first(kOuter);
    Region second({{20, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 0}});
    LSTNodeAppend(&second.outer, &first.outer);
    Loop* tree = &first.outer;
    PartGeom* out = nullptr;
    // EXPECT rather than ASSERT, so that a failure still reaches the unlinking below.
    EXPECT_EQ(PARTCreateRegionSolidWithFin(-5, 0.01, &tree, &kBox, &out), KRT_ERR_TOO_MANY);
    EXPECT_EQ(out, nullptr);
    LSTNodeUnlink(&second.outer, &first.outer);
    Loop* none = nullptr;
    EXPECT_EQ(PARTCreateRegionSolidWithFin(-5, 0.01, &none, &kBox, &out), KRT_ERR_ARG);

    meshtest::OwnedPart part;
    ASSERT_EQ(PARTCreateRegionSolidWithFin(-5, 0.01, &tree, &kBox, &part.p), KRT_OK);
    // One loop without holes gives top, bottom and a single wall, which leaves index 3 for the
    // fin.
    ASSERT_EQ(PARTCountMeshes(part.p), 4);
    const Mesh* fin = meshtest::meshAt(part.p, 3);
    ASSERT_EQ(fin->trianglecount, 1);
    EXPECT_NEAR(fin->triangles[0].normal.z, 0.0, 1e-12);
    // Starting from 0, the top's height, the minimum reaches -5 only if the fin really extends
    // down to the bottom.
    double lowest = 0;
    for (int k = 0; k < fin->vertexcount; ++k) lowest = std::min(lowest, fin->vertices[k].z);
    EXPECT_DOUBLE_EQ(lowest, -5.0);
}

} // namespace
