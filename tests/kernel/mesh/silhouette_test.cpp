/*
 * Checks how the edges of a triangle mesh are chained into traces: open boundaries, feature edges,
 * outlines of flat areas, and walks along feature edges from a given corner or edge. Small meshes
 * are built from arrays, triangles or a box stock, and the traces that come back are turned into
 * point lists to compare closure, point counts, edges and areas. For the sheet with a hole the
 * expected values come from an external script, elsewhere they are worked out by hand. The calls
 * put temporary marks on the mesh, so the tests also look for marks left behind.
 */
#include "kernel/mesh/silhouette.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kernel/curves/trace_list.h"
#include "kernel/mesh/mesh_transform.h"
#include "kernel/mesh/stock_mesh.h"
#include "tests/kernel/kernel_test_support.h"
#include "mesh_fixture.h"

using namespace meshtest;
using kestrova_test::OwnedList;
using kestrova_test::OwnedTrace;
using kestrova_test::positionsOf;
using kestrova_test::tracesOf;

namespace {

// A sheet of n x n unit cells with the cells [h0, h1) x [h0, h1) left out, two triangles per cell.
Arrays sheetWithHole(int n, int h0, int h1)
{
    Arrays a;
    // All (n + 1) x (n + 1) points are added, even one inside the hole that no triangle uses, so
    // that the index stays i * (n + 1) + j. The sheet rises by 0.1 per step in i, which leaves its
    // plan areas unchanged.
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) a.points.push_back({double(i), double(j), 0.1 * i});
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Both ranges are half open: 2 and 4 leave out cells 2 and 3 each way, four cells with
            // a rim of eight edges.
            if (i >= h0 && i < h1 && j >= h0 && j < h1) continue;
            // With n = 6, cell (1, 2) has p = 9 and q = 16, giving triangles 9, 16, 17 and 9, 17,
            // 10. Both run anticlockwise in plan, so neighbours agree along shared edges.
            const int p = i * (n + 1) + j, q = p + n + 1;
            a.indices.insert(a.indices.end(), {p, q, q + 1, p, q + 1, p + 1});
        }
    return a;
}

// Edges are pairs of point indices with the smaller first, because the test orders its own pairs
// that way before comparing the sets.
struct BoundaryReference {
    double outer = 0, holes = 0;
    std::set<std::pair<int, int>> edges;
};

// NumPy's count of the edges used once and Shapely's areas; false when the reference cannot run.
bool referenceBoundary(const Arrays& in, BoundaryReference* ref)
{
    const MeshScriptRun run("mesh_boundary.py", in);
    const bool ok = run.ok();
    std::ifstream out(run.output());
    std::string line;
    // A line starting with "areas" carries the outer and the hole area; any other line is read as
    // a word followed by two point indices. After a failed run nothing is read and ref keeps its
    // initial values.
    while (ok && std::getline(out, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "areas") {
            words >> ref->outer >> ref->holes;
        } else {
            int i = 0, j = 0;
            words >> i >> j;
            ref->edges.insert({i, j});
        }
    }
    return ok;
}

// Plan area of a closed list whose last point repeats the first, since the sum does not wrap round
// by itself. The unit square's terms add up to 2, halved to 1. The absolute value makes the
// direction of travel irrelevant.
double shoelaceArea(const std::vector<Point3>& pts)
{
    double sum = 0;
    for (size_t k = 0; k + 1 < pts.size(); ++k) sum += pts[k].x * pts[k + 1].y - pts[k + 1].x * pts[k].y;
    return std::fabs(sum) / 2;
}

// Exact on purpose: a closed trace must end on the very coordinates it started with, not merely
// near them.
bool same(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool closed(Trace* trace)
{
    const std::vector<Point3> p = positionsOf(trace);
    // More than two points are asked for, so a trace that only repeats a single point does not
    // count as closed.
    return p.size() > 2 && same(p.front(), p.back());
}

// Takes the first point within 1e-6 on each axis, which is unambiguous for sheet points one unit
// apart. A point that is not found gives -1, and the pair built from it then fails the comparison
// with the reference edges.
int indexOfPoint(const Arrays& a, const Point3& p)
{
    for (size_t k = 0; k < a.points.size(); ++k)
        if (std::fabs(a.points[k].x - p.x) < 1e-6 && std::fabs(a.points[k].y - p.y) < 1e-6 &&
            std::fabs(a.points[k].z - p.z) < 1e-6)
            return static_cast<int>(k);
    return -1;
}

void expectNoMarks(const Mesh* m)
{
    for (int k = 0; k < m->trianglecount; ++k) EXPECT_FALSE(m->triangles[k].flags & MESH_MARK) << "triangle " << k;
    for (int k = 0; k < m->edgecount; ++k) EXPECT_FALSE(m->edges[k].flags & MESH_MARK) << "edge " << k;
    for (int k = 0; k < m->vertexcount; ++k) EXPECT_FALSE(m->vertices[k].flags & MESH_MARK) << "vertex " << k;
}

// Without margins the box fills 0 to 2, 0 to 3 and 0 to 1 exactly, and the tests compare with
// these numbers without tolerance. The caller owns the mesh and must check it for null, as a
// failed build does not stop here.
Mesh* boxStock231()
{
    const Box box = kestrova_test::makeBox(0, 0, 0, 2, 3, 1);
    const Point3 margin{0, 0, 0};
    Mesh* mesh = nullptr;
    EXPECT_EQ(STOCKCreateBoxMesh(&box, &margin, &mesh), KRT_OK);
    return mesh;
}

} // namespace

TEST(SilhouetteRegions, BoundaryOfASheetWithAHoleAgainstNumpyAndShapely)
{
    const Arrays sheet = sheetWithHole(6, 2, 4);
    BoundaryReference ref;
    ASSERT_TRUE(referenceBoundary(sheet, &ref)) << "reference script failed";
    // The outline of 6 x 6 cells has 24 edges and the 2 x 2 hole has 8.
    ASSERT_EQ(ref.edges.size(), 24u + 8u); // the reference really sees the hole
    OwnedMesh mesh(fromArrays(sheet));
    ASSERT_TRUE(mesh.m);
    OwnedList list;
    ASSERT_EQ(SILHBuildEdgeRegions(SILH_BOUNDARY_EDGES, mesh.m, &list.first), KRT_OK);
    const std::vector<Trace*> traces = tracesOf(list.first);
    ASSERT_EQ(traces.size(), 2u);
    std::set<std::pair<int, int>> chained;
    std::vector<double> areas;
    for (Trace* trace : traces) {
        EXPECT_TRUE(closed(trace));
        const std::vector<Point3> p = positionsOf(trace);
        for (size_t k = 0; k + 1 < p.size(); ++k) {
            // Ordering the two indices makes an edge the same whichever way the trace runs along
            // it, so a second visit in either direction is caught.
            const int i = indexOfPoint(sheet, p[k]), j = indexOfPoint(sheet, p[k + 1]);
            EXPECT_TRUE(chained.insert({std::min(i, j), std::max(i, j)}).second) << "edge chained twice";
        }
        areas.push_back(shoelaceArea(p));
    }
    EXPECT_EQ(chained, ref.edges);
    // The order of the traces is not relied on; after sorting, the hole's area comes first and the
    // outline's, which takes in the hole, second.
    std::sort(areas.begin(), areas.end());
    EXPECT_NEAR(areas[1], ref.outer, 1e-9);
    EXPECT_NEAR(areas[0], ref.holes, 1e-9);
    expectNoMarks(mesh.m);
}

TEST(SilhouetteRegions, SmallBoundaries)
{
    // A closed trace repeats its first point, so a loop of three edges has 4 points and one of
    // four edges has 5. The diagonal of the square belongs to two triangles and is no boundary.
    struct Case {
        const char* name;
        std::vector<Tri> tris;
        std::vector<size_t> pointCounts; // per trace, in list order
    };
    const std::vector<Case> cases{
        {"single triangle", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {4}},
        {"unit square", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, {5}},
        // Two squares touching at (1, 1), chained from that corner: a figure eight splits in two.
        {"figure eight",
         {{{1, 1, 0}, {2, 1, 0}, {2, 2, 0}},
          {{1, 1, 0}, {2, 2, 0}, {1, 2, 0}},
          {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}},
          {{1, 1, 0}, {0, 0, 0}, {1, 0, 0}}},
         {5, 5}},
    };
    for (const Case& c : cases) {
        OwnedMesh mesh(finalised(c.tris));
        ASSERT_TRUE(mesh.m);
        OwnedList list;
        ASSERT_EQ(SILHBuildEdgeRegions(SILH_BOUNDARY_EDGES, mesh.m, &list.first), KRT_OK) << c.name;
        const std::vector<Trace*> traces = tracesOf(list.first);
        ASSERT_EQ(traces.size(), c.pointCounts.size()) << c.name;
        for (size_t k = 0; k < traces.size(); ++k) {
            EXPECT_EQ(positionsOf(traces[k]).size(), c.pointCounts[k]) << c.name;
            EXPECT_TRUE(closed(traces[k])) << c.name;
        }
        expectNoMarks(mesh.m);
    }
    // The single triangle runs along its first edge, then to the third corner and back.
    OwnedMesh one(finalised({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}));
    ASSERT_TRUE(one.m);
    OwnedList list;
    ASSERT_EQ(SILHBuildEdgeRegions(SILH_BOUNDARY_EDGES, one.m, &list.first), KRT_OK);
    ASSERT_TRUE(list.first);
    // The expected start is taken from the mesh itself, so the check follows the direction in
    // which the edge is stored.
    const MeshEdge* e0 = one->triangles[0].edge0;
    const std::vector<Point3> p = positionsOf(list.first->trace);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_TRUE(same(p[0], at(e0->vert0)));
    EXPECT_TRUE(same(p[1], at(e0->vert1)));
    EXPECT_TRUE(same(p[3], p[0]));
}

TEST(SilhouetteRegions, ClosedMeshAndOtherKinds)
{
    OwnedMesh cube(fromArrays(kCube));
    ASSERT_TRUE(cube.m);
    OwnedList none;
    // Each edge of a closed mesh has two triangles, so there is no boundary; that is a success
    // with an empty list, not an error.
    EXPECT_EQ(SILHBuildEdgeRegions(SILH_BOUNDARY_EDGES, cube.m, &none.first), KRT_OK);
    EXPECT_EQ(none.first, nullptr);

    // Feature edges: the twelve cube edges, each in exactly one trace, no face diagonal.
    OwnedList features;
    ASSERT_EQ(SILHBuildEdgeRegions(SILH_FEATURE_EDGES, cube.m, &features.first), KRT_OK);
    // Segments are counted instead of traces: three feature edges meet at each corner of a cube,
    // so the edges cannot all form one loop, and how they are divided is left open.
    int segments = 0;
    for (Trace* trace : tracesOf(features.first)) {
        const std::vector<Point3> p = positionsOf(trace);
        for (size_t k = 0; k + 1 < p.size(); ++k) {
            // A cube edge changes one coordinate, a face diagonal two.
            const int differing = (p[k].x != p[k + 1].x) + (p[k].y != p[k + 1].y) + (p[k].z != p[k + 1].z);
            EXPECT_EQ(differing, 1) << "a diagonal was chained";
            ++segments;
        }
    }
    EXPECT_EQ(segments, 12);

    // Any other kind chains nothing, yet cleans what the list already holds.
    OwnedList list;
    // The first polyline has no length and is dropped whole; the second loses its repeated (1, 0,
    // 0) and goes from four points to three.
    list.add(kestrova_test::makePolyline({{0, 0, 0}, {0, 0, 0}}));
    list.add(kestrova_test::makePolyline({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    ASSERT_EQ(SILHBuildEdgeRegions(3, cube.m, &list.first), KRT_OK);
    const std::vector<Trace*> kept = tracesOf(list.first);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(positionsOf(kept[0]).size(), 3u);
    EXPECT_EQ(SILHBuildEdgeRegions(SILH_BOUNDARY_EDGES, nullptr, &list.first), KRT_ERR_ARG);
    expectNoMarks(cube.m);
}

TEST(SilhouetteRegions, FlatAreasOfTheBoxStock)
{
    OwnedMesh box(boxStock231());
    ASSERT_TRUE(box.m);
    struct Case {
        const char* name;
        Csys frame;
        bool useFrame;
        int axis;                // the coordinate the outlines are constant in
        std::set<double> levels; // its values
    };
    // The frame's last three numbers, (1, 0, 0), are its z axis, so flat now means facing along
    // the mesh's x: the faces at x = 0 and x = 2. The outlines come back in mesh coordinates,
    // hence axis 0.
    const Case cases[] = {
        {"no frame", {}, false, 2, {0, 1}},
        {"frame along x", {{0, 0, 0}, {{0, 1, 0, 0, 0, 1, 1, 0, 0}}}, true, 0, {0, 2}},
    };
    for (const Case& c : cases) {
        OwnedList list;
        ASSERT_EQ(SILHBuildFlatRegions(c.useFrame ? &c.frame : nullptr, box.m, &list.first), KRT_OK) << c.name;
        const std::vector<Trace*> traces = tracesOf(list.first);
        ASSERT_EQ(traces.size(), 2u) << c.name;
        std::set<double> levels;
        for (Trace* trace : traces) {
            const std::vector<Point3> p = positionsOf(trace);
            // Four corners and the closing point: the diagonal between a face's two triangles is
            // not part of the outline.
            EXPECT_EQ(p.size(), 5u) << c.name;
            EXPECT_TRUE(closed(trace)) << c.name;
            for (const Point3& q : p) EXPECT_EQ(q[c.axis], p[0][c.axis]) << c.name;
            // Two traces on the same level would leave one entry in the set and fail the
            // comparison. Without a frame the levels are 0 and 1, so the underside counts as flat
            // too.
            levels.insert(p[0][c.axis]);
        }
        EXPECT_EQ(levels, c.levels) << c.name;
        expectNoMarks(box.m);
    }
    // Walls only: nothing is flat.
    OwnedTrace path(kestrova_test::makePolyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    const Point3 up{0, 0, 1};
    Mesh* walls = nullptr;
    ASSERT_EQ(STOCKCreateExtrusionMesh(path.t, &up, 1, &walls), KRT_OK);
    OwnedMesh wallMesh(walls);
    OwnedList list;
    EXPECT_EQ(SILHBuildFlatRegions(nullptr, wallMesh.m, &list.first), KRT_OK);
    EXPECT_EQ(list.first, nullptr);
}

TEST(SilhouetteWalks, AroundTheTopOfTheBox)
{
    OwnedMesh box(boxStock231());
    ASSERT_TRUE(box.m);
    MeshVertex* corner = nullptr;
    for (int k = 0; k < box->vertexcount && !corner; ++k) {
        if (!(box->vertices[k].flags & MESH_VERTEX_DELETED) && box->vertices[k].z == 1) corner = &box->vertices[k];
    }
    ASSERT_TRUE(corner);
    // A fatal check in here leaves only the lambda, and the test goes on. Five points with four
    // distinct plan positions, all at z = 1, mean one full turn round the top without stepping
    // down a vertical edge.
    auto expectTopLoop = [&](Trace* trace, const char* what) {
        const std::vector<Point3> p = positionsOf(trace);
        ASSERT_EQ(p.size(), 5u) << what;
        EXPECT_TRUE(same(p.front(), p.back())) << what;
        std::set<std::pair<double, double>> distinct;
        for (const Point3& q : p) {
            EXPECT_EQ(q.z, 1) << what;
            distinct.insert({q.x, q.y});
        }
        EXPECT_EQ(distinct.size(), 4u) << what;
    };

    Trace* chain = nullptr;
    // Start and end are the same corner, so the chain has to go all the way round before it stops.
    ASSERT_EQ(SILHTraceFeatureChain(box.m, corner, nullptr, corner, &chain), KRT_OK);
    OwnedTrace chainOwner(chain);
    expectTopLoop(chain, "chain");
    expectNoMarks(box.m);

    MeshEdge* topEdge = nullptr;
    // The corner's edges may include a face diagonal and do include the vertical edge; the feature
    // test rules out the first and the two heights the second.
    for (int k = 0; k < corner->edgelistcount && !topEdge; ++k) {
        MeshEdge* e = corner->edgelist[k];
        if (MESHIsFeatureEdge(e) && e->vert0->z == 1 && e->vert1->z == 1) topEdge = e;
    }
    ASSERT_TRUE(topEdge);
    Trace* loop = nullptr;
    ASSERT_EQ(SILHTraceFeatureLoop(box.m, topEdge, &loop), KRT_OK);
    OwnedTrace loopOwner(loop);
    expectTopLoop(loop, "loop");
    expectNoMarks(box.m);

    // A marker address that is never dereferenced. From a corner to itself there is no path: the
    // call succeeds and leaves the output as it was, so it must be set to null before the next
    // call and its owner.
    Trace* path = reinterpret_cast<Trace*>(0x1);
    EXPECT_EQ(SILHShortestFeaturePath(box.m, topEdge, corner, topEdge, corner, &path), KRT_OK);
    EXPECT_EQ(path, reinterpret_cast<Trace*>(0x1));
    MeshVertex* other = topEdge->vert0 == corner ? topEdge->vert1 : topEdge->vert0;
    path = nullptr;
    ASSERT_EQ(SILHShortestFeaturePath(box.m, topEdge, corner, topEdge, other, &path), KRT_OK);
    OwnedTrace pathOwner(path);
    const std::vector<Point3> p = positionsOf(path);
    ASSERT_GE(p.size(), 2u);
    EXPECT_TRUE(same(p.front(), at(corner)));
    // Every step runs along a box edge.
    for (size_t k = 0; k + 1 < p.size(); ++k) {
        const int differing = (p[k].x != p[k + 1].x) + (p[k].y != p[k + 1].y) + (p[k].z != p[k + 1].z);
        EXPECT_EQ(differing, 1);
    }
    expectNoMarks(box.m);
    EXPECT_EQ(SILHTraceFeatureChain(nullptr, corner, nullptr, corner, &chain), KRT_ERR_ARG);
    EXPECT_EQ(SILHTraceFeatureLoop(box.m, nullptr, &loop), KRT_ERR_ARG);
}
