// Finalisation: the all-pairs merge, collapsed edges, edge links, normals and
// the corner lookups of a triangle.

#include "kernel/mesh/mesh_finalize.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "kernel/foundation/box.h"
#include "mesh_fixture.h"

namespace {

using namespace meshtest;

// Six corners become four vertices, because (1, 0, 0) and (0, 1, 0) each occur twice. Six edges
// become five, because the diagonal between those two points is added once per triangle and
// joined.
TEST(MeshFinalize, TwoTrianglesShareOneEdge)
{
    OwnedMesh mesh(finalised({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}));
    ASSERT_NE(mesh.m, nullptr);
    EXPECT_EQ(liveVertices(mesh.m), 4);
    EXPECT_EQ(liveEdges(mesh.m), 5);
    const MeshTriangle* first = &mesh->triangles[0];
    const MeshTriangle* second = &mesh->triangles[1];
    int shared = 0;
    for (int k = 0; k < mesh->edgecount; ++k) {
        const MeshEdge& e = mesh->edges[k];
        // An edge with an empty tri1 borders a single triangle, so only a live edge with both
        // slots filled counts as shared.
        if ((e.flags & MESH_EDGE_DELETED) || !e.tri1) continue;
        ++shared;
        // The slots follow the order of insertion: the earlier triangle sits in tri0 and the later
        // one in tri1.
        EXPECT_EQ(e.tri0, first);
        EXPECT_EQ(e.tri1, second);
    }
    EXPECT_EQ(shared, 1);
    for (const MeshTriangle* t : {first, second}) {
        EXPECT_EQ(t->normal.x, 0.0);
        EXPECT_EQ(t->normal.y, 0.0);
        EXPECT_EQ(t->normal.z, 1.0);
    }
    // The first three values are the minimum corner and the last three the maximum; both triangles
    // lie in z = 0, so the box has no height.
    const Box want{{0, 0, 0, 1, 1, 0}};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(mesh->box.v[k], want.v[k]);
    EXPECT_EQ(mesh->visitstamp, 1);
    // Edges are stored three per triangle, so edge 3 runs from (1, 0, 0) to (1, 1, 0). It is a
    // border edge, which shows that the stamp is not limited to shared edges.
    EXPECT_EQ(mesh->edges[3].visitstamp, 1);
    expectLinksHold(mesh.m);
}

// Coordinates are compared after rounding to float, whose step just above 1 is about 1.19e-7. An
// offset of 1e-8 is under half a step and vanishes; 2e-7 rounds to two steps. In that row only (0,
// 1, 0) merges, so six corners leave five vertices.
TEST(MeshFinalize, AllPairsMergeJoinsOnlyEqualSinglePrecisionPoints)
{
    struct Row {
        const char* what;
        double x;
        int liveVertices;
    };
    const Row rows[] = {
        {"1.00000001 is stored as 1.0", 1.00000001, 4},
        {"1.0000002 is stored 2.4e-7 away", 1.0000002, 5},
    };
    for (const Row& r : rows) {
        // The second triangle's copy of (1, 0, 0) has the x of the row; (0, 1, 0) is shared exactly.
        OwnedMesh mesh(finalised({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{r.x, 0, 0}, {1, 1, 0}, {0, 1, 0}}}));
        ASSERT_NE(mesh.m, nullptr);
        EXPECT_EQ(liveVertices(mesh.m), r.liveVertices) << r.what;
        expectLinksHold(mesh.m, r.what);
    }
}

TEST(MeshFinalize, DegenerateTriangles)
{
    struct Row {
        const char* what;
        Tri tri;
        bool flagged;
        Point3 normal;
        int liveEdges;
    };
    const Row rows[] = {
        // The collapsed edge goes; the two others join as one edge between the same two vertices. The triangle is
        // flagged before the normals are computed, so it keeps the normal it had.
        {"two coincident points", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, true, {0.25, 0.5, 0.75}, 1},
        {"collinear points", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, true, {0, 0, 1}, 3},
        {"a proper triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, false, {0, 0, 1}, 3},
        {"clockwise from above", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, false, {0, 0, -1}, 3},
    };
    for (const Row& r : rows) {
        OwnedMesh mesh(addTriangles({r.tri}));
        ASSERT_NE(mesh.m, nullptr);
        // addTriangles already stored (0, 0, 1), which is also the result expected for two of the
        // rows. A value no row computes tells a normal that was left alone from one that was
        // written; its parts are exact in binary, so they can be compared with ==.
        mesh->triangles[0].normal = {0.25, 0.5, 0.75};
        ASSERT_EQ(MESHFinalize(mesh.m), KRT_OK) << r.what;
        const MeshTriangle& t = mesh->triangles[0];
        EXPECT_EQ((t.flags & MESH_TRIANGLE_FLAGGED) != 0, r.flagged) << r.what;
        EXPECT_EQ(t.normal.x, r.normal.x) << r.what;
        EXPECT_EQ(t.normal.y, r.normal.y) << r.what;
        EXPECT_EQ(t.normal.z, r.normal.z) << r.what;
        EXPECT_EQ(liveEdges(mesh.m), r.liveEdges) << r.what;
    }
    // Collinear points still lie in the box; a collapsed triangle's do not.
    OwnedMesh collinear(finalised({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}));
    EXPECT_EQ(collinear->box.v[3], 2.0);
    // With no other triangle to widen it, the box keeps its inverted start values, minimum at
    // DBL_MAX and maximum at -DBL_MAX, and so counts as not set.
    OwnedMesh collapsed(finalised({{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}}));
    EXPECT_FALSE(BOXIsSet(&collapsed->box));
    EXPECT_EQ(collapsed->box.v[0], DBL_MAX);
    EXPECT_EQ(collapsed->box.v[3], -DBL_MAX);
}

// An edge has room for two triangles only. The nine corners reduce to two shared points and three
// apexes, hence five vertices.
TEST(MeshFinalize, ThirdTriangleOnAnEdgeKeepsItsOwnEdge)
{
    OwnedMesh mesh(finalised({{{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}},
                              {{1, 0, 0}, {0, 0, 0}, {0.5, -1, 0}},
                              {{0, 0, 0}, {1, 0, 0}, {0.5, 0, 1}}}));
    ASSERT_NE(mesh.m, nullptr);
    EXPECT_EQ(liveVertices(mesh.m), 5);
    // Edges between (0,0,0) and (1,0,0): edge 0 carries the first two, the third triangle's edge 6 stays.
    const MeshEdge& survivor = mesh->edges[0];
    EXPECT_EQ(survivor.tri0, &mesh->triangles[0]);
    EXPECT_EQ(survivor.tri1, &mesh->triangles[1]);
    EXPECT_TRUE(mesh->edges[3].flags & MESH_EDGE_DELETED);
    EXPECT_FALSE(mesh->edges[6].flags & MESH_EDGE_DELETED);
    EXPECT_EQ(mesh->edges[6].tri0, &mesh->triangles[2]);
    // The first triangle keeps three edges, the second adds two because its edge 3 joined edge 0,
    // and the third keeps all of its own.
    EXPECT_EQ(liveEdges(mesh.m), 3 + 2 + 3);
    expectLinksHold(mesh.m);
}

TEST(MeshFinalize, RunningAgainFindsNothingNew)
{
    OwnedMesh mesh(finalised({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}));
    ASSERT_NE(mesh.m, nullptr);
    EXPECT_EQ(MESHFinalize(mesh.m), KRT_OK);
    EXPECT_EQ(liveVertices(mesh.m), 4);
    EXPECT_EQ(liveEdges(mesh.m), 5);
    expectLinksHold(mesh.m);
    // The whole run and its single steps report a null mesh with different codes. The list below
    // also compiles only while the four steps have the same signature.
    EXPECT_EQ(MESHFinalize(nullptr), KRT_ERR_ARG);
    for (auto step : {MESHMergeVerticesBrute, MESHFlagCollapsedEdges, MESHLinkEdges, MESHComputeNormals})
        EXPECT_EQ(step(nullptr), KRT_ERR_EMPTY);
}

// Each triangle brings two edges to the origin, so the merged vertex lists 2 * 9 = 18 entries.
// Neighbouring triangles share a spoke, which leaves ten live spokes and nine outer edges. The
// list count is therefore not the number of live edges at a vertex.
TEST(MeshFinalize, NineTrianglesAtOneVertexMoveItsListToAnOwnedBlock)
{
    std::vector<Tri> fan;
    for (int k = 0; k < 9; ++k) fan.push_back({{0, 0, 0}, {double(k + 1), 1, 0}, {double(k + 2), 1, 0}});
    OwnedMesh mesh(finalised(fan));
    ASSERT_NE(mesh.m, nullptr);
    const MeshVertex& centre = mesh->vertices[0];
    EXPECT_EQ(centre.edgelistcount, 18);
    EXPECT_TRUE(centre.flags & MESH_VERTEX_OWNS_LIST);
    // The owner flag and the pointer have to agree: a list marked as owned must lie outside the
    // mesh's common pool, on either side of it.
    EXPECT_TRUE(centre.edgelist < mesh->edgepool || centre.edgelist >= mesh->edgepool + mesh->edgepoolsize);
    EXPECT_EQ(liveVertices(mesh.m), 11);
    EXPECT_EQ(liveEdges(mesh.m), 9 + 10);
    expectLinksHold(mesh.m);
}

TEST(MeshFinalize, AVertexWithSevenEdgesIsNoKeeper)
{
    // The first copy of the origin gets five extra entries by hand (seven in all): it takes in no copy, and the
    // all-pairs merge offers a vertex only to earlier ones, so the second copy stays too.
    OwnedMesh mesh(addTriangles({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {0, 1, 0}, {-1, 0, 0}}}));
    ASSERT_NE(mesh.m, nullptr);
    MeshVertex& first = mesh->vertices[0];
    // Slots 0 and 1 hold the vertex's two real edges. The same edge is repeated in slots 2 to 6,
    // so the limit goes by entries, not by distinct edges.
    for (int k = 0; k < 5; ++k) first.edgelist[2 + k] = &mesh->edges[0];
    first.edgelistcount = 7;
    // Only the merge step runs here; the padded list is not a state the later steps should be
    // given.
    ASSERT_EQ(MESHMergeVerticesBrute(mesh.m), KRT_OK);
    EXPECT_FALSE(first.flags & MESH_VERTEX_DELETED);
    EXPECT_FALSE(mesh->vertices[3].flags & MESH_VERTEX_DELETED);
    // An unchanged count shows that the entries of the second copy were not appended either.
    EXPECT_EQ(first.edgelistcount, 7);
    EXPECT_TRUE(mesh->vertices[4].flags & MESH_VERTEX_DELETED); // (0, 1, 0) merged as usual
}

// The corner shared by edge0 and edge1 becomes the middle one; the far end of edge0 comes first
// and the far end of edge1 last. The four rows cover each way the two edges can be directed.
TEST(MeshTriangleCorners, OrderFollowsTheFirstTwoEdges)
{
    MeshVertex v[4] = {};
    MeshVertex &a = v[0], &b = v[1], &c = v[2];
    struct Row {
        const char* what;
        MeshEdge first, second;
        MeshVertex* want[3];
    };
    const Row rows[] = {
        {"a1 = b0", edgeOf(&a, &b), edgeOf(&b, &c), {&a, &b, &c}},
        {"a1 = b1", edgeOf(&a, &b), edgeOf(&c, &b), {&a, &b, &c}},
        {"a0 = b0 (edge0 from B to A, edge1 from B to C)", edgeOf(&b, &a), edgeOf(&b, &c), {&a, &b, &c}},
        {"a0 = b1", edgeOf(&b, &a), edgeOf(&c, &b), {&a, &b, &c}},
    };
    for (const Row& r : rows) {
        // The rows are const while a triangle holds pointers to mutable edges, so each pass wires
        // up its own copies.
        MeshEdge first = r.first, second = r.second, third = edgeOf(&a, &c);
        MeshTriangle t = triangleOf(&first, &second, &third);
        MeshVertex* out[3] = {};
        ASSERT_EQ(MESHGetTriangleVertices(&t, out), KRT_OK) << r.what;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(out[k], r.want[k]) << r.what << " corner " << k;
        // Three edges have six ends, the most that can be listed when none coincide; a closed
        // triangle repeats each corner, which leaves three.
        MeshVertex* listed[6];
        int32_t count = 0;
        EXPECT_EQ(MESHListTriangleVertices(&t, listed, &count), KRT_OK);
        EXPECT_EQ(count, 3) << r.what;
        t.flags = MESH_TRIANGLE_FLAGGED; // the flag is not consulted by the ordered lookup
        EXPECT_EQ(MESHGetTriangleVertices(&t, out), KRT_OK) << r.what;
        // The count goes in as 3 and comes out as 0, so the call overwrites it instead of adding
        // to it.
        EXPECT_EQ(MESHListTriangleVertices(&t, listed, &count), KRT_OK);
        EXPECT_EQ(count, 0) << r.what;
    }
    // Edges that share no vertex, a missing edge, a missing triangle; a broken triangle lists six vertices.
    MeshEdge apart0 = edgeOf(&a, &b), apart1 = edgeOf(&c, &v[3]), third = edgeOf(&a, &c);
    MeshTriangle broken = triangleOf(&apart0, &apart1, &third);
    MeshVertex* out[3];
    // The third edge, from A to C, touches both of the others, but that does not help: the order
    // needs a vertex common to the first two.
    EXPECT_EQ(MESHGetTriangleVertices(&broken, out), KRT_ERR_ARG);
    MeshTriangle missing = triangleOf(&apart0, nullptr, &third);
    EXPECT_EQ(MESHGetTriangleVertices(&missing, out), KRT_ERR_ARG);
    EXPECT_EQ(MESHGetTriangleVertices(nullptr, out), KRT_ERR_EMPTY);
    MeshVertex extra[2] = {};
    MeshEdge wide = edgeOf(&extra[0], &extra[1]);
    MeshTriangle six = triangleOf(&apart0, &apart1, &wide);
    MeshVertex* listed[6];
    int32_t count = 0;
    EXPECT_EQ(MESHListTriangleVertices(&six, listed, &count), KRT_OK);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(MESHListTriangleVertices(nullptr, listed, &count), KRT_ERR_EMPTY);
}

// The rows run in order on one table, so each depends on the entries left by those before it. The
// function gets no capacity, so the caller must leave room for an append; the four slots here are
// enough.
TEST(MeshFindOrAddVertex, FindsWithinTheToleranceElseAppends)
{
    MeshVertex table[4] = {};
    int32_t count = 1; // one entry, at the origin
    struct Row {
        Point3 p;
        int index;
        int count;
    };
    // The tolerance is 1e-6 inclusive and applies per axis: (0, -1e-6, 1e-6) is about 1.41e-6 from
    // the origin in a straight line and still matches entry 0. The last row finds the entry that
    // the second one appended.
    const Row rows[] = {{{1e-6, 0, 0}, 0, 1}, {{1.1e-6, 0, 0}, 1, 2}, {{0, -1e-6, 1e-6}, 0, 2}, {{1.1e-6, 0, 0}, 1, 2}};
    for (const Row& r : rows) {
        MeshVertex* found = nullptr;
        ASSERT_EQ(MESHFindOrAddVertex(table, &count, &r.p, &found), KRT_OK);
        EXPECT_EQ(found - table, r.index);
        EXPECT_EQ(count, r.count);
    }
    // The appended point keeps its full double value and is not rounded to float.
    EXPECT_EQ(table[1].x, 1.1e-6);
    // Starting from a non-null pointer proves that the failing call clears the result itself.
    MeshVertex* found = table;
    EXPECT_EQ(MESHFindOrAddVertex(nullptr, &count, &rows[0].p, &found), KRT_ERR_EMPTY);
    EXPECT_EQ(found, nullptr);
}

} // namespace
