/*
 * Checks the builders of simple stock meshes: boxes, flat rectangles, single facets, walls
 * extruded from a path, and cylinders. Each builder hands its mesh back through a pointer,
 * OwnedMesh takes it over, and the tests compare name, live counts, normals and bounds with values
 * worked out by hand. The bounds come from MESHGetFrameBox, which has its own test at the end, so
 * a fault there shows up in the builder tests as well. Refused calls are given a marker address to
 * see whether the output pointer is written.
 */
#include "kernel/mesh/stock_mesh.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "kernel/foundation/box.h"
#include "tests/kernel/kernel_test_support.h"
#include "mesh_fixture.h"

using namespace meshtest;
using kestrova_test::OwnedTrace;

namespace {

// Reads the first three entries without checking, so the list must hold a triangle's three
// corners.
Point3 centroid(const std::vector<Point3>& c)
{
    return {(c[0].x + c[1].x + c[2].x) / 3, (c[0].y + c[1].y + c[2].y) / 3, (c[0].z + c[1].z + c[2].z) / 3};
}

// Every live edge carries two triangles, and the triangles run along each edge once in each direction.
void expectClosedAndConsistent(const Mesh* m)
{
    // Triangle 0, 1, 2 counts the directed edges 0-1, 1-2 and 2-0, and a neighbour turned the same
    // way supplies 1-0. A count of 2 means two triangles run the same way along an edge; a missing
    // reverse means a gap.
    std::map<std::pair<int, int>, int> directed;
    for (int t = 0; t < m->trianglecount; ++t) {
        if (m->triangles[t].flags & MESH_TRIANGLE_FLAGGED) continue;
        const std::vector<int> c = cornerIndices(m, t);
        for (int k = 0; k < 3; ++k) ++directed[{c[k], c[(k + 1) % 3]}];
    }
    for (const auto& [edge, count] : directed) {
        EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
        EXPECT_EQ(directed.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
    }
    // The map is built from corners alone, so the links stored on the edges are checked
    // separately.
    for (int e = 0; e < m->edgecount; ++e) {
        if (m->edges[e].flags & MESH_EDGE_DELETED) continue;
        EXPECT_TRUE(m->edges[e].tri0 && m->edges[e].tri1) << "edge " << e;
    }
}

} // namespace

TEST(StockBox, MarginsSidewaysAndUpOnly)
{
    const Point3 margin{0.5, 0.5, 0.5};
    // The same box twice, the second time with its lower and upper corners exchanged; both must
    // give the same mesh.
    const Box boxes[] = {kestrova_test::makeBox(0, 0, 0, 1, 2, 3), kestrova_test::makeBox(1, 2, 3, 0, 0, 0)};
    std::vector<Point3> first;
    for (const Box& box : boxes) {
        Mesh* made = nullptr;
        ASSERT_EQ(STOCKCreateBoxMesh(&box, &margin, &made), KRT_OK);
        OwnedMesh mesh(made);
        EXPECT_STREQ(mesh->name, L"Stock Mesh");
        Box bounds{};
        ASSERT_EQ(MESHGetFrameBox(nullptr, mesh.m, &bounds), KRT_OK);
        // The margin of 0.5 widens x and y on both sides but z only upwards: 0 to 1 becomes -0.5
        // to 1.5, while 0 to 3 becomes 0 to 3.5.
        const double want[6] = {-0.5, -0.5, 0, 1.5, 2.5, 3.5};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(bounds.v[i], want[i]) << i;
        EXPECT_EQ(liveVertices(mesh.m), 8);
        // Twelve box edges and one diagonal for each of the six faces.
        EXPECT_EQ(liveEdges(mesh.m), 18);
        EXPECT_EQ(liveTriangles(mesh.m), 12);
        const Point3 centre{0.5, 1.0, 1.75};
        for (int t = 0; t < 12; ++t) {
            const Point3 c = centroid(corners(mesh.m, t));
            const Point3 out{c.x - centre.x, c.y - centre.y, c.z - centre.z};
            // The faces lie 1, 1.5 and 1.75 from the centre, so an outward unit normal gives at
            // least 1 and an inward one a negative value; 0.4 separates them with room to spare.
            EXPECT_GT(kestrova_test::dot(mesh->triangles[t].normal, out), 0.4) << "triangle " << t;
        }
        expectClosedAndConsistent(mesh.m);
        expectLinksHold(mesh.m);
        std::vector<Point3> all;
        for (int t = 0; t < 12; ++t)
            for (const Point3& p : corners(mesh.m, t)) all.push_back(p);
        if (first.empty()) {
            first = all;
        } else {
            // Compares bytes, so the triangles and their corners must also come in the same order,
            // not just cover the same box.
            EXPECT_EQ(std::memcmp(first.data(), all.data(), all.size() * sizeof(Point3)), 0) << "swapped corners";
        }
    }
    // A refused call must not write its output; the marker address is only compared, never
    // followed.
    Mesh* untouched = reinterpret_cast<Mesh*>(0x1);
    EXPECT_EQ(STOCKCreateBoxMesh(nullptr, &margin, &untouched), KRT_ERR_ARG);
    EXPECT_EQ(untouched, reinterpret_cast<Mesh*>(0x1));
}

TEST(StockRectangles, PartingPlaneAndRectangle)
{
    // The z values are given upper first, 4 and then 2, to check that the builders cope with
    // exchanged limits.
    const Box box = kestrova_test::makeBox(1, -1, 4, 3, 2, 2);
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, which lets builders
        // with different parameters share one table.
        int (*build)(const Box*, Mesh**);
        const wchar_t* meshName;
        double want[6];
    };
    // The parting plane keeps the box's x and y and lies halfway up, at (4 + 2) / 2 = 3. The
    // rectangle lies at the lower z, 2, and grows by 1 in x and 2 in y: 1 to 3 becomes 0 to 4, and
    // -1 to 2 becomes -3 to 4.
    const Case cases[] = {
        {"parting plane",
         [](const Box* b, Mesh** m) { return STOCKCreatePartingPlaneMesh(b, m); },
         L"Parting Plane Mesh",
         {1, -1, 3, 3, 2, 3}},
        {"rectangle",
         [](const Box* b, Mesh** m) { return STOCKCreateRectMesh(b, 1, 2, m); },
         L"Stock Mesh",
         {0, -3, 2, 4, 4, 2}},
    };
    for (const Case& c : cases) {
        Mesh* made = nullptr;
        ASSERT_EQ(c.build(&box, &made), KRT_OK) << c.name;
        OwnedMesh mesh(made);
        EXPECT_STREQ(mesh->name, c.meshName);
        EXPECT_EQ(liveTriangles(mesh.m), 2) << c.name;
        Box bounds{};
        ASSERT_EQ(MESHGetFrameBox(nullptr, mesh.m, &bounds), KRT_OK);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(bounds.v[i], c.want[i]) << c.name << " " << i;
        for (int t = 0; t < 2; ++t) kestrova_test::expectPoint(mesh->triangles[t].normal, 0, 0, 1);
        EXPECT_EQ(c.build(nullptr, &made), KRT_ERR_ARG) << c.name;
    }
}

TEST(StockFacets, TriangleAndQuad)
{
    const Point3 tri[3] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}};
    // Opposed to the winding on purpose: the sides (2, 0, 0) and (0, 3, 0) have the cross product
    // (0, 0, 6), which points up.
    const Point3 down{0, 0, -1};
    Mesh* made = nullptr;
    ASSERT_EQ(STOCKCreateTriangleMesh(tri, &down, &made), KRT_OK);
    OwnedMesh triangle(made);
    EXPECT_EQ(liveTriangles(triangle.m), 1);
    kestrova_test::expectPoint(triangle->triangles[0].normal, 0, 0, 1); // the winding decides, not the normal given
    EXPECT_EQ(STOCKCreateTriangleMesh(nullptr, &down, &made), KRT_ERR_ARG);
    EXPECT_EQ(STOCKCreateTriangleMesh(tri, nullptr, &made), KRT_ERR_ARG);

    // The outline is closed by repeating its first point, which must not become a fifth vertex.
    const Point3 quad[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    ASSERT_EQ(STOCKCreateQuadMesh(quad, &made), KRT_OK);
    OwnedMesh square(made);
    EXPECT_EQ(liveTriangles(square.m), 2);
    EXPECT_EQ(liveVertices(square.m), 4);
    EXPECT_EQ(liveEdges(square.m), 5); // split along the diagonal P0-P2
    EXPECT_EQ(STOCKCreateQuadMesh(nullptr, &made), KRT_ERR_ARG);
}

TEST(StockWalls, ExtrusionOfAPolyline)
{
    const Point3 up{0, 0, 1};
    struct Case {
        const char* name;
        std::vector<Point3> points;
        std::vector<Point3> normals; // per triangle
    };
    // Each segment gives two triangles whose normal is its direction crossed with up: (1, 0, 0) x
    // (0, 0, 1) = (0, -1, 0). The segment of length 5e-7 gets no wall, so the second case also has
    // four triangles, not six.
    const Case cases[] = {
        {"two segments", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, -1, 0}, {0, -1, 0}, {1, 0, 0}, {1, 0, 0}}},
        {"short segment skipped",
         {{0, 0, 0}, {1, 0, 0}, {1, 5e-7, 0}, {1, 1, 0}},
         {{0, -1, 0}, {0, -1, 0}, {1, 0, 0}, {1, 0, 0}}},
    };
    for (const Case& c : cases) {
        OwnedTrace trace(kestrova_test::makePolyline(c.points));
        Mesh* made = nullptr;
        ASSERT_EQ(STOCKCreateExtrusionMesh(trace.t, &up, 2, &made), KRT_OK) << c.name;
        OwnedMesh mesh(made);
        EXPECT_STREQ(mesh->name, L"ExtrusionMesh");
        // Fatal, because the loop below uses the triangle number as an index into the expected
        // normals.
        ASSERT_EQ(mesh->trianglecount, static_cast<int>(c.normals.size())) << c.name;
        for (int t = 0; t < mesh->trianglecount; ++t) {
            kestrova_test::expectNear(mesh->triangles[t].normal, c.normals[t], 1e-12, c.name);
        }
        Box bounds{};
        ASSERT_EQ(MESHGetFrameBox(nullptr, mesh.m, &bounds), KRT_OK);
        EXPECT_EQ(bounds.v[5], 2);
    }
    OwnedTrace empty(kestrova_test::makePolyline({}));
    // The extrusion clears its output to null both when there is nothing to build and when it
    // refuses a null path. The profile cylinder below treats a null path as success and leaves the
    // output alone.
    Mesh* made = reinterpret_cast<Mesh*>(0x1);
    if (empty.t) {
        EXPECT_EQ(STOCKCreateExtrusionMesh(empty.t, &up, 2, &made), KRT_OK);
        EXPECT_EQ(made, nullptr);
    }
    made = reinterpret_cast<Mesh*>(0x1);
    EXPECT_EQ(STOCKCreateExtrusionMesh(nullptr, &up, 2, &made), KRT_ERR_ARG);
    EXPECT_EQ(made, nullptr);
    made = reinterpret_cast<Mesh*>(0x1);
    EXPECT_EQ(STOCKCreateProfileCylinderMesh(nullptr, &up, 2, &made), KRT_OK);
    EXPECT_EQ(made, reinterpret_cast<Mesh*>(0x1));
}

TEST(StockWalls, ProfileCylinderStrokesArcs)
{
    OwnedTrace circle(kestrova_test::makeCircle(0, 0, 2));
    const Point3 up{0, 0, 1};
    Mesh* made = nullptr;
    ASSERT_EQ(STOCKCreateProfileCylinderMesh(circle.t, &up, 3, &made), KRT_OK);
    OwnedMesh mesh(made);
    EXPECT_STREQ(mesh->name, L"Cylinder Stock Mesh");
    EXPECT_GT(mesh->trianglecount, 8); // far more than the four points of the circle give
    for (int t = 0; t < mesh->trianglecount; ++t) {
        const Point3 c = centroid(corners(mesh.m, t));
        // Flat walls cut slightly inside the circle, so the centroids fall a little short of 2.
        // Walls between just four points would put them at about 1.49, well outside the tolerance.
        EXPECT_NEAR(std::hypot(c.x, c.y), 2, 0.05);
        EXPECT_NEAR(mesh->triangles[t].normal.z, 0, 1e-6);
    }
}

TEST(StockCylinder, ClosedWithBothCapsUp)
{
    const Point3 centre{0, 0, 0}, xDir{1, 0, 0}, axis{0, 0, 1};
    Mesh* made = nullptr;
    ASSERT_EQ(STOCKCreateCylinderMesh(&centre, &xDir, &axis, 1, 1, &made), KRT_OK);
    OwnedMesh mesh(made);
    EXPECT_STREQ(mesh->name, L"Cylinder Stock Mesh");
    ASSERT_EQ(mesh->trianglecount % 4, 0);
    ASSERT_GE(mesh->trianglecount, 12);
    // Triangles come in groups of four for each step round the circle: bottom cap, two walls, top
    // cap. The bottom cap faces up as well, so its normal points into the body.
    for (int t = 0; t < mesh->trianglecount; t += 4) {
        kestrova_test::expectPoint(mesh->triangles[t].normal, 0, 0, 1, 1e-12);     // bottom cap
        kestrova_test::expectPoint(mesh->triangles[t + 3].normal, 0, 0, 1, 1e-12); // top cap
        for (int w = 1; w <= 2; ++w) {
            const Point3 c = centroid(corners(mesh.m, t + w));
            // With radius 1 and the axis through the origin, the centroid's plan position is
            // nearly a unit vector pointing outwards, so a wall facing out gives almost 1.
            EXPECT_GT(kestrova_test::dot(mesh->triangles[t + w].normal, {c.x, c.y, 0}), 0.9) << "wall " << t + w;
        }
    }
    Box bounds{};
    ASSERT_EQ(MESHGetFrameBox(nullptr, mesh.m, &bounds), KRT_OK);
    EXPECT_NEAR(bounds.v[0], -1, 0.01); // the stroked circle's points
    EXPECT_NEAR(bounds.v[3], 1, 1e-6);  // the start at centre + radius x xDir
    EXPECT_EQ(bounds.v[5], 1);
    // An axis without length gives no direction to build along and is refused like a null pointer.
    // The marker is compared once, after all four refusals.
    const Point3 zero{0, 0, 0};
    made = reinterpret_cast<Mesh*>(0x1);
    EXPECT_EQ(STOCKCreateCylinderMesh(&centre, &xDir, &zero, 1, 1, &made), KRT_ERR_ARG);
    EXPECT_EQ(STOCKCreateCylinderMesh(nullptr, &xDir, &axis, 1, 1, &made), KRT_ERR_ARG);
    EXPECT_EQ(STOCKCreateCylinderMesh(&centre, nullptr, &axis, 1, 1, &made), KRT_ERR_ARG);
    EXPECT_EQ(STOCKCreateCylinderMesh(&centre, &xDir, nullptr, 1, 1, &made), KRT_ERR_ARG);
    EXPECT_EQ(made, reinterpret_cast<Mesh*>(0x1));
}

TEST(MeshFrameBox, InAFrameAndWithoutLiveTriangles)
{
    OwnedMesh mesh(finalised({{{1, 2, 3}, {4, 2, 3}, {1, 6, 5}}}));
    ASSERT_TRUE(mesh.m);
    // The axes are unchanged and the origin moves to x = 1, so only x shifts: 1 to 4 becomes 0 to
    // 3.
    const Csys moved{{1, 0, 0}, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
    Box box{};
    ASSERT_EQ(MESHGetFrameBox(&moved, mesh.m, &box), KRT_OK);
    const double want[6] = {0, 2, 3, 3, 6, 5};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(box.v[i], want[i]) << i;
    // With its only triangle out of use, the mesh still gives a success, but the box stays inside
    // out, lower limit DBL_MAX and upper -DBL_MAX. A caller has to test for that before using the
    // numbers.
    mesh->triangles[0].flags |= MESH_TRIANGLE_FLAGGED;
    ASSERT_EQ(MESHGetFrameBox(&moved, mesh.m, &box), KRT_OK);
    EXPECT_EQ(box.v[0], DBL_MAX);
    EXPECT_EQ(box.v[3], -DBL_MAX);
    EXPECT_EQ(MESHGetFrameBox(nullptr, nullptr, &box), KRT_ERR_ARG);
}
