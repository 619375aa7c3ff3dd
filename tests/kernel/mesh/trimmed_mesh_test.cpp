/*
 * Builds meshes of planar and bicubic surfaces cut by parameter-space loops and checks them with
 * the shared trimmed-face helpers. Loops are traces of (u, v) points with the outer boundary
 * counter-clockwise and holes clockwise; a quadtree is built from surface and loops, then the
 * mesher takes the tree together with the same loops. Finished meshes are tested for closed
 * topology, for plan area against known or Shapely values, and on the curved face for deviation.
 * Other tests call the intermediate steps directly, where vertex numbering matters: cell corners
 * take the first ids, then loop points.
 */
#include "kernel/mesh/trimmed_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/contours/region_faces.h"
#include "kernel/curves/polygon_triangulate.h"
#include "kernel/curves/trace_convert.h"
#include "kernel/mesh/quad_mesh.h"
#include "kernel/shapes/face_loops.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/curves/surface_fixture.h"
#include "tests/kernel/kernel_test_support.h"
#include "tests/kernel/mesh/facet_deviation.h"
#include "tests/kernel/mesh/mesh_fixture.h"
#include "tests/kernel/mesh/trimmed_fixture.h"

namespace {

using namespace kestrova_test;
using namespace surface_test;
using namespace trimmed_test;
using meshtest::OwnedMesh;

// The closed polygon through the (u, v) corners, in the order given.
Trace* loopOf(const std::vector<std::pair<double, double>>& corners)
{
    // The trace holds u as x and v as y with z at 0. The corners are listed without repeating the
    // first one, since the polygon closes itself.
    std::vector<TP> points;
    for (const auto& [u, v] : corners) points.push_back({u, v, 0});
    return makePolygon(points);
}

// A circle of n points, counter-clockwise or clockwise.
Trace* circleLoop(double cu, double cv, double r, int n, bool clockwise)
{
    Ring2 ring = circleRing(cu, cv, r, n);
    // Reversing from the second point keeps the start at angle 0 and turns only the direction:
    // with n = 4 the angles 0, 90, 180, 270 become 0, 270, 180, 90.
    if (clockwise) std::reverse(ring.begin() + 1, ring.end());
    return loopOf(ring);
}

// The mesh of the surface trimmed by the loops, through the trimmed tree at the tolerance.
Mesh* trimmedMesh(const KdrSurface& surface, TraceNode* loops, double tolerance, int* status)
{
    // The tree is a local owner, so it lives through the meshing call below and is gone once this
    // function returns. The caller takes the mesh.
    OwnedTree tree;
    *status = FACETBuildTrimmedQuadtree(tolerance, &surface, loops, &tree.root);
    Mesh* mesh = nullptr;
    // Meshing runs only on a tree that was built, so the first failure is the status reported and
    // the mesh stays null.
    if (*status == KRT_OK) *status = FACETMeshTrimmedQuadtree(L"TestMesh", &surface, loops, tree.root, &mesh);
    return mesh;
}

// The (u, v) of a surface point whose x and y grow with u and v, by Newton steps on x and y.
std::pair<double, double> uvOf(const KdrSurface& surface, const Point3& p)
{
    // Starts at the middle of the unit square and always takes 30 steps, with no convergence test.
    // The surface must keep the x, y Jacobian non-zero, as each step divides by its determinant.
    double u = 0.5, v = 0.5;
    for (int k = 0; k < 30; ++k) {
        const double h = 1e-7;
        const Point3 s = facet_deviation::surfaceAt(surface.surface, u, v);
        const Point3 su = facet_deviation::surfaceAt(surface.surface, u + h, v);
        const Point3 sv = facet_deviation::surfaceAt(surface.surface, u, v + h);
        // Forward differences give the Jacobian: a and b are dx/du and dx/dv, c and d are dy/du
        // and dy/dv. The 2 x 2 system is then solved by Cramer's rule.
        const double a = (su.x - s.x) / h, b = (sv.x - s.x) / h, c = (su.y - s.y) / h, d = (sv.y - s.y) / h;
        const double ex = p.x - s.x, ey = p.y - s.y, det = a * d - b * c;
        // The clamp stops a long step from leaving the unit domain, so points on the rim settle at
        // exactly 0 or 1 at worst.
        u = std::clamp(u + (d * ex - b * ey) / det, 0.0, 1.0);
        v = std::clamp(v + (a * ey - c * ex) / det, 0.0, 1.0);
    }
    return {u, v};
}

// The planar 10 x 10 face with holes: its mesh against Shapely, exactly for straight trims, within the chord error
// of the circle's polygon for a circular hole.
TEST(TrimmedMesh, PlanarFaceWithASquareAndACircularHoleIsWatertightWithTheShapelyArea)
{
    const int sides = 48;
    // The largest gap between the circle and a side of its 48-gon, in parameter units: 0.15 * (1 -
    // cos(3.75 degrees)) is about 0.00032, or 0.0032 on the face.
    const double r = 0.15, chord = r * (1 - std::cos(M_PI / sides));
    for (bool withCircle : {false, true}) {
        SCOPED_TRACE(withCircle ? "square and circle" : "square");
        OwnedStack stack;
        const KdrSurface surface = plane(stack);
        OwnedList loops(
            {loopOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), loopOf({{0.15, 0.2}, {0.15, 0.45}, {0.4, 0.45}, {0.4, 0.2}})});
        if (withCircle) loops.add(circleLoop(0.7, 0.6, r, sides, true));
        int status = 0;
        OwnedMesh mesh;
        mesh.m = trimmedMesh(surface, loops.first, 0.01, &status);
        ASSERT_EQ(status, KRT_OK);
        ASSERT_NE(mesh.m, nullptr);
        expectWatertight(mesh.m, withCircle ? 3 : 2);
        // Shapely gets the region in model units, ten times the (u, v) values of the loops above.
        std::vector<Ring2> region = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{1.5, 2}, {1.5, 4.5}, {4, 4.5}, {4, 2}}};
        // 4096 sides stand in for the true circle; their own area error, about 3e-6, vanishes
        // beside the allowance.
        if (withCircle) region.push_back(circleRing(7, 6, 10 * r, 4096));
        std::vector<double> areas;
        std::string why;
        if (!shapelyAreas({region}, &areas, &why)) GTEST_SKIP() << why;
        // Circumference times chord gap bounds the area between circle and polygon: 9.42 * 0.0032
        // is about 0.030, while the 48-gon really differs by about 0.020. Straight trims have no
        // such gap, so only rounding is allowed.
        const double allowed = withCircle ? 2 * M_PI * 10 * r * 10 * chord : 1e-9;
        EXPECT_NEAR(planArea(soupOf(mesh.m)), areas[0], allowed);
    }
}

// Trims meeting the cells of a 3 x 3 tree exactly: a diagonal through two cell corners, a side along a row of cell
// sides; the meshed area is the loop's area.
struct CellCase {
    const char* name;
    std::vector<std::pair<double, double>> loop;
    // In model units, where one parameter unit is 10 long: the first triangle covers 4.5 in (u,
    // v), hence 450.
    double area;
    // Upper end of both parameter ranges, which start at 0. With 3 the thirds fall on whole
    // numbers; with 1 they are not exact in floating point, and the last case's long side, u + v =
    // 1, runs through (1/3, 2/3) and (2/3, 1/3).
    double domain = 3;
};

TEST(TrimmedMesh, TrimsThroughCellCornersAndAlongCellSidesStayWatertight)
{
    const CellCase cases[] = {
        {"diagonal through corners", {{0, 0}, {3, 0}, {0, 3}}, 450},
        {"along a row of sides", {{0, 0}, {3, 0}, {3, 1}, {0, 1}}, 300},
        {"inner square on cell sides", {{1, 1}, {2, 1}, {2, 2}, {1, 2}}, 100},
        {"triangle across the thirds of the unit domain", {{0.1, 0.1}, {0.9, 0.1}, {0.1, 0.9}}, 32, 1},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedStack stack;
        const KdrSurface surface = plane(stack, 0, c.domain, 0, c.domain);
        OwnedList loops({loopOf(c.loop)});
        int status = 0;
        OwnedMesh mesh;
        mesh.m = trimmedMesh(surface, loops.first, 0.01, &status);
        ASSERT_EQ(status, KRT_OK);
        ASSERT_NE(mesh.m, nullptr);
        expectWatertight(mesh.m, 1);
        EXPECT_NEAR(planArea(soupOf(mesh.m)), c.area, 1e-9);
    }
}

TEST(TrimmedMesh, BicubicWithACircularHoleIsWatertightAndWithinTheTolerance)
{
    OwnedStack stack;
    const KdrSurface surface = bump(stack);
    const double tolerance = 0.01;
    OwnedList loops({loopOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), circleLoop(0.45, 0.55, 0.2, 64, true)});
    int status = 0;
    OwnedMesh mesh;
    mesh.m = trimmedMesh(surface, loops.first, tolerance, &status);
    ASSERT_EQ(status, KRT_OK);
    ASSERT_NE(mesh.m, nullptr);
    expectWatertight(mesh.m, 2);
    const Soup soup = soupOf(mesh.m);
    std::vector<double> uv;
    std::vector<int> ids;
    // One (u, v) pair is stored for every mesh vertex, used or not, so that triangle ids still
    // index the pairs without remapping.
    for (const Point3& p : soup.points) {
        const auto [u, v] = uvOf(surface, p);
        uv.push_back(u);
        uv.push_back(v);
    }
    for (const auto& t : soup.triangles) ids.insert(ids.end(), t.begin(), t.end());
    // Deviation is measured between the facets and the surface at the recovered parameters, with a
    // tenth of the tolerance as leeway.
    EXPECT_LE(facet_deviation::largestDeviation(surface.surface, uv, ids), 1.1 * tolerance);
}

TEST(TrimmedMesh, CellTestsAndTraceSteps)
{
    OwnedStack stack;
    const KdrSurface surface = plane(stack, 0, 3, 0, 3);
    OwnedList loops({loopOf({{0, 0}, {3, 0}, {3, 3}, {0, 3}}), loopOf({{1, 1}, {1, 2}, {2, 2}, {2, 1}})});
    OwnedTree tree;
    ASSERT_EQ(FACETBuildTrimmedQuadtree(0.01, &surface, loops.first, &tree.root), KRT_OK);
    QuadRingNode* leaves = nullptr;
    ASSERT_EQ(FACETQuadListLeaves(tree.root, &leaves), KRT_OK);
    int inside = 0, inHole = 0;
    LSTForEachNode(leaves, [&](QuadRingNode* n) {
        // Neither valid answer is -5, so a call that returns success without setting the flag
        // fails the comparison.
        int flag = -5;
        EXPECT_EQ(FACETCellInsideRegion(n->cell, loops.first, &flag), KRT_OK);
        const double cu = n->cell->centreU + 0.5 * (n->cell->right - n->cell->left);
        const double cv = n->cell->centreV + 0.5 * (n->cell->top - n->cell->bottom);
        const bool hole = cu > 1 && cu < 2 && cv > 1 && cv < 2;
        EXPECT_EQ(flag, hole ? 0 : 1);
        (hole ? inHole : inside) += 1;
    });
    // Both counts must be positive, or the loop could pass without having seen one of the two
    // answers.
    EXPECT_GT(inHole, 0);
    EXPECT_GT(inside, 0);
    // The boundary of a leaf runs counter-clockwise from SW and closes on it with the same id.
    Trace* cell = nullptr;
    // Balancing comes before numbering, and numbering before the boundary trace, because the
    // trace's tags are compared with the cell's corner ids.
    ASSERT_EQ(FACETQuadBalance(tree.root), KRT_OK);
    int count = 0;
    OwnedArray<double> uv;
    ASSERT_EQ(FACETQuadNumberVertices(tree.root, &count, &uv.a), KRT_OK);
    ASSERT_EQ(FACETCellBoundaryTrace(leaves->cell, &cell), KRT_OK);
    OwnedTrace owned(cell);
    const TracePt* first = TRACEPointOf(cell->head);
    // The list is circular, so the node before the head is the last point.
    const TracePt* last = TRACEPointOf(cell->head->prev);
    EXPECT_EQ(TRITracePointTag(first), leaves->cell->cornerIds[0]);
    EXPECT_EQ(TRITracePointTag(last), TRITracePointTag(first));
    EXPECT_EQ(first->pos.x, last->pos.x);
    LSTNodeFreeAll(&leaves);
    // Loop points take the ids after the corners; a closed loop's last point repeats its first id.
    const int before = count;
    ASSERT_EQ(FACETAddTraceVertices(loops.first, &count, &uv.a), KRT_OK);
    // Two squares add four ids each; the repeated closing points add none. The outer loop takes
    // before to before + 3, so the hole starts at before + 4.
    EXPECT_EQ(count, before + 8);
    // The array counts doubles, two for each vertex.
    EXPECT_EQ(uv.a->count, 2 * count);
    Trace* hole = loops.first->next->trace;
    EXPECT_EQ(TRITracePointTag(TRACEPointOf(hole->head)), before + 4);
    EXPECT_EQ(TRITracePointTag(TRACEPointOf(hole->head->prev)), before + 4);
    EXPECT_EQ(FACETAddTraceVertices(nullptr, &count, &uv.a), KRT_ERR_ARG);
}

TEST(TrimmedMesh, ACrossingOnAPointTooFarFromItIsAMismatch)
{
    OwnedTrace a(makePolyline({{0, 0, 0}, {1, 0, 0}}));
    OwnedTrace b(makePolyline({{0.5, -1, 0}, {0.5, 1, 0}}));
    OwnedIntersections crossings;
    ASSERT_EQ(TRCQIntersectTraces(a.t, b.t, crossings.a), KRT_OK);
    ASSERT_EQ(crossings.a->count, 1);
    // Claim the crossing lies at the start of b's element while b starts far away.
    auto* record = static_cast<Intersection*>(crossings.a->data);
    // The true crossing is (0.5, 0), halfway along both traces. Parameter 0 puts it at b's start,
    // (0.5, -1), a whole unit away.
    record->second.param = 0.0;
    OwnedArray<double> uv;
    ARRCreate(sizeof(double), 4, 4, &uv.a);
    int count = 0;
    EXPECT_EQ(FACETInsertIntersectionVertices(crossings.a, a.t, &count, &uv.a), KRT_ERR_MISMATCH);
    // Honest crossings give a new vertex, a new point on each trace, and both share its id.
    ASSERT_EQ(ARRClear(crossings.a), KRT_OK);
    // Intersecting afresh replaces the altered record. The refused call must have left the count
    // at 0 and the traces at two points, as the checks below rely on both.
    ASSERT_EQ(TRCQIntersectTraces(a.t, b.t, crossings.a), KRT_OK);
    ASSERT_EQ(FACETInsertIntersectionVertices(crossings.a, a.t, &count, &uv.a), KRT_OK);
    // The second call works from the same records, so b's new point reuses the id made for a and
    // the count stays at 1.
    ASSERT_EQ(FACETInsertIntersectionVertices(crossings.a, b.t, &count, &uv.a), KRT_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(LSTCount(a.t), 3);
    EXPECT_EQ(LSTCount(b.t), 3);
    EXPECT_EQ(TRITracePointTag(TRACEPointOf(a.t->head->next)), 0);
    EXPECT_EQ(TRITracePointTag(TRACEPointOf(b.t->head->next)), 0);
    // The inserted point split a's single segment in two, so the element index stored in the
    // crossing has to be refreshed from the trace.
    EXPECT_EQ(FACETRenumberIntersectionElements(a.t, crossings.a), KRT_OK);
    EXPECT_EQ(static_cast<Intersection*>(crossings.a->data)->first.eleIndex, 1);
}

TEST(TrimmedMesh, MissingArgumentsAreRefused)
{
    OwnedStack stack;
    const KdrSurface surface = plane(stack);
    OwnedList loops({loopOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}})});
    OwnedTree tree;
    // The tree is valid, so each call below is refused for its one bad argument alone.
    ASSERT_EQ(FACETBuildTrimmedQuadtree(0.01, &surface, loops.first, &tree.root), KRT_OK);
    Mesh* mesh = nullptr;
    KdrSurface empty{};
    EXPECT_EQ(FACETMeshTrimmedQuadtree(L"TestMesh", &surface, nullptr, tree.root, &mesh), KRT_ERR_ARG);
    EXPECT_EQ(FACETMeshTrimmedQuadtree(L"TestMesh", &empty, loops.first, tree.root, &mesh), KRT_ERR_ARG);
    EXPECT_EQ(FACETMeshTrimmedQuadtree(L"TestMesh", &surface, loops.first, nullptr, &mesh), KRT_ERR_ARG);
    EXPECT_EQ(mesh, nullptr);
}

} // namespace

namespace {

TEST(TrimmedMesh, AFaceFromRegionsWithAnIslandTouchingItsBoundaryIsWatertight)
{
    OwnedStack stack;
    const KdrSurface surface = plane(stack);
    // The island's first corner is also a corner of the outer boundary, so the two loops pinch at
    // (0.5, 0.05). Opening that pinch merges them, which is why one loop is expected later.
    OwnedList traces({loopOf({{0.1, 0.1}, {0.5, 0.05}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}}),
                      loopOf({{0.5, 0.05}, {0.3, 0.3}, {0.7, 0.3}})});
    Ring* faces = nullptr;
    const double tolerance = 1e-3;
    ASSERT_EQ(FACETFacesFromRegions(tolerance, traces.first, surface.surface, &faces, stack), KRT_OK);
    NlibFace* face = *static_cast<NlibFace**>(faces->head->data);
    TraceNode* loops = nullptr;
    int status = FACETFaceLoopsToTraces(tolerance, face, &loops);
    // Ownership is taken before any assertion can leave the test, and the status check waits until
    // the faces are freed for the same reason.
    OwnedList owned;
    owned.first = loops;
    FACETFreeRegionFaces(&faces);
    ASSERT_EQ(status, KRT_OK);
    ASSERT_EQ(LSTNodeCount(loops), 1);
    OwnedMesh mesh;
    mesh.m = trimmedMesh(surface, loops, tolerance, &status);
    ASSERT_EQ(status, KRT_OK);
    ASSERT_NE(mesh.m, nullptr);
    expectWatertight(mesh.m, 1);
    // The boundary less the island's triangle, less the sliver the opened pinch gives up.
    const double boundary = 64 + 100 * 0.5 * 0.8 * 0.05, island = 100 * 0.5 * 0.4 * 0.25;
    // The expected area is 64 + 2 - 5 = 61, and the allowance for the sliver is 100 * 0.001 * 0.6
    // = 0.06.
    EXPECT_NEAR(planArea(soupOf(mesh.m)), boundary - island, 100 * tolerance * 0.6);
}

} // namespace
