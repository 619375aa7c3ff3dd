// Queries on a finished mesh: boxes, centroids, statistics, vertex normals,
// edge classes, projected ranges and the marks of grid hit lists.

#include "kernel/mesh/mesh_query.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/foundation/box.h"
#include "kernel/foundation/spatial_grid.h"
#include "kernel/mesh/mesh_offsets.h"
#include "mesh_fixture.h"

namespace {

using namespace meshtest;

// The one edge of the mesh that carries two triangles.
MeshEdge* sharedEdge(Mesh* m)
{
    // Takes the lowest-numbered match and returns a pointer into the mesh's own edge table, so the
    // mesh must outlive it. With several shared edges the rest go unnoticed; the meshes used here
    // have one.
    for (int k = 0; k < m->edgecount; ++k)
        if (!(m->edges[k].flags & MESH_EDGE_DELETED) && m->edges[k].tri0 && m->edges[k].tri1) return &m->edges[k];
    return nullptr;
}

// Two triangles on the edge (0, 0, h) - (0, 1, h), their far corners at (-1, 0.5, zl) and (1, 0.5, zr).
Mesh* hinge(double h, double zl, double zr)
{
    // The second triangle runs the shared edge backwards (1, 0 against 0, 1), so both wind the
    // same way: with all heights equal, both normals point up.
    return fromArrays({{{0, 0, h}, {0, 1, h}, {-1, 0.5, zl}, {1, 0.5, zr}}, {0, 1, 2, 1, 0, 3}});
}

TEST(MeshQuery, TriangleBoxCentroidAndMeshBox)
{
    // The fourth point belongs to no triangle. Centroid by hand: x = (0 + 3 + 0) / 3 = 1, y = 6 /
    // 3 = 2, z = (0 + 1 - 2) / 3 = -1/3.
    OwnedMesh mesh(fromArrays({{{0, 0, 0}, {3, 0, 1}, {0, 6, -2}, {9, 9, 9}}, {0, 1, 2}}));
    ASSERT_NE(mesh.m, nullptr);
    Box box{};
    ASSERT_EQ(MESHGetTriangleBox(&mesh->triangles[0], &box), KRT_OK);
    const Box want{{0, 0, -2, 3, 6, 1}};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(box.v[k], want.v[k]);
    Point3 c{};
    ASSERT_EQ(MESHGetTriangleCentroid(&mesh->triangles[0], &c), KRT_OK);
    EXPECT_DOUBLE_EQ(c.x, 1);
    EXPECT_DOUBLE_EQ(c.y, 2);
    EXPECT_DOUBLE_EQ(c.z, -1.0 / 3);
    // The mesh box takes the live triangles' corners only, not the unused point.
    mesh->box = Box{{-5, -5, -5, 5, 5, 5}};
    // The box set just before reaches down to -5 on every axis, so an update that merged into the
    // old box instead of starting afresh would keep those minima and fail.
    ASSERT_EQ(MESHUpdateBox(mesh.m), KRT_OK);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(mesh->box.v[k], want.v[k]);
    mesh->triangles[0].flags |= MESH_TRIANGLE_FLAGGED;
    ASSERT_EQ(MESHUpdateBox(mesh.m), KRT_OK);
    // With its one triangle flagged the mesh has no live corners left, and the box must end up
    // unset rather than keep the previous extents.
    EXPECT_FALSE(BOXIsSet(&mesh->box));
    // A triangle whose first two edges share no vertex: the lookup's status, outputs untouched.
    MeshVertex v[4] = {};
    MeshEdge e0 = edgeOf(&v[0], &v[1]), e1 = edgeOf(&v[2], &v[3]);
    MeshTriangle broken = triangleOf(&e0, &e1, &e0);
    Box kept{{7, 7, 7, 7, 7, 7}};
    EXPECT_EQ(MESHGetTriangleBox(&broken, &kept), KRT_ERR_ARG);
    EXPECT_EQ(kept.v[0], 7.0);
    EXPECT_EQ(MESHGetTriangleCentroid(nullptr, &c), KRT_ERR_ARG);
    EXPECT_EQ(MESHUpdateBox(nullptr), KRT_ERR_ARG);
}

TEST(MeshQuery, TriangleStatsCountAFlaggedDownwardTriangleAsFlagged)
{
    // The same three corners wound three ways: the first triangle faces up, the second and third
    // face down.
    OwnedMesh mesh(fromArrays({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 1, 1, 0, 2}}));
    ASSERT_NE(mesh.m, nullptr);
    mesh->triangles[2].flags |= MESH_TRIANGLE_FLAGGED; // faces down too
    int32_t total = -1, down = -1, flagged = -1;
    ASSERT_EQ(MESHGetTriangleStats(mesh.m, &total, &down, &flagged), KRT_OK);
    EXPECT_EQ(total, 3);
    // Two triangles face down, but the flagged one is taken out first, so each triangle lands in
    // at most one of the two classes.
    EXPECT_EQ(down, 1);
    EXPECT_EQ(flagged, 1);
    EXPECT_EQ(MESHGetTriangleStats(nullptr, &total, &down, &flagged), KRT_ERR_ARG);
    // The counters held 3, 1 and 1 from the call before, so a sum of zero shows that the failing
    // call reset them.
    EXPECT_EQ(total + down + flagged, 0);
}

TEST(MeshQuery, VertexNormalSmoothsOverNeighboursWithinTheAngle)
{
    struct Row {
        const char* what;
        Point3 neighbour;
        Point3 want;
    };
    // At a vertex of the shared edge the neighbour is reached through two of the vertex's edges: its normal
    // counts twice.
    const double s = std::sqrt(1.2 * 1.2 + 2.6 * 2.6);
    // At a dot product of exactly 0.8 the neighbour still counts: (0, 0, 1) + 2 * (0, 0.6, 0.8) =
    // (0, 1.2, 2.6), divided by its length s. With y = 0.61 the dot product is about 0.792 and
    // only the triangle's own normal remains.
    const Row rows[] = {
        {"coplanar", {0, 0, 1}, {0, 0, 1}},
        {"folded by 90 degrees", {0, 1, 0}, {0, 0, 1}},
        {"a dot product of exactly 0.8", {0, 0.6, 0.8}, {0, 1.2 / s, 2.6 / s}},
        {"just past the angle", {0, 0.61, std::sqrt(1 - 0.61 * 0.61)}, {0, 0, 1}},
    };
    for (const Row& r : rows) {
        OwnedMesh mesh(hinge(0, 0, 0));
        ASSERT_NE(mesh.m, nullptr);
        // The corners stay flat while the stored normals are replaced, so the result has to come
        // from the normals and not from the geometry.
        mesh->triangles[0].normal = {0, 0, 1};
        mesh->triangles[1].normal = r.neighbour;
        Point3 n{};
        ASSERT_EQ(MESHGetVertexNormal(&mesh->vertices[0], &mesh->triangles[0], &n), KRT_OK);
        EXPECT_NEAR(n.x, r.want.x, 1e-15) << r.what;
        EXPECT_NEAR(n.y, r.want.y, 1e-15) << r.what;
        EXPECT_NEAR(n.z, r.want.z, 1e-15) << r.what;
    }
    OwnedMesh mesh(hinge(0, 0, 0));
    Point3 n{};
    // A null vertex gives KRT_ERR_EMPTY, not the KRT_ERR_ARG that the triangle and mesh queries
    // above give for null.
    EXPECT_EQ(MESHGetVertexNormal(nullptr, &mesh->triangles[0], &n), KRT_ERR_EMPTY);
    // The average: each triangle once per edge slot that reaches it, normalised; flagged ones left out.
    mesh->triangles[0].normal = {1, 0, 0};
    mesh->triangles[1].normal = {0, 1, 0};
    ASSERT_EQ(MESHGetVertexAverageNormal(&mesh->vertices[2], &n), KRT_OK); // only the first triangle
    EXPECT_EQ(n.x, 1.0);
    // Vertex 0 has three edges: the shared one reaches both triangles and the outer two reach one
    // each. The sum is (2, 2, 0), which normalises to sqrt(0.5) in x and y.
    ASSERT_EQ(MESHGetVertexAverageNormal(&mesh->vertices[0], &n), KRT_OK);
    EXPECT_NEAR(n.x, std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(n.y, std::sqrt(0.5), 1e-15);
    mesh->triangles[0].flags |= MESH_TRIANGLE_FLAGGED;
    mesh->triangles[1].normal = {0, 1e-15, 0}; // too short to normalise: left as summed
    ASSERT_EQ(MESHGetVertexAverageNormal(&mesh->vertices[0], &n), KRT_OK);
    // The second triangle is reached through two edges, so its 1e-15 is added twice; doubling is
    // exact, which allows the comparison without a tolerance.
    EXPECT_EQ(n.y, 2e-15);
}

TEST(MeshQuery, ConvexEdges)
{
    struct Row {
        const char* what;
        double h, zl, zr;
        uint32_t flag0, flag1;
        int convex;
    };
    // An edge higher than both far corners is convex, one lower is not, and flat counts as convex.
    // Flagging one triangle of a valley leaves a single live one, which makes the edge convex;
    // flagging both gives 0.
    const Row rows[] = {
        {"ridge of a roof", 1, 0, 0, 0, 0, 1},
        {"floor of a V-shaped valley", 0, 1, 1, 0, 0, 0},
        {"flat", 0, 0, 0, 0, 0, 1},
        {"valley, one triangle flagged", 0, 1, 1, MESH_TRIANGLE_FLAGGED, 0, 1},
        {"valley, both flagged", 0, 1, 1, MESH_TRIANGLE_FLAGGED, MESH_TRIANGLE_FLAGGED, 0},
    };
    for (const Row& r : rows) {
        OwnedMesh mesh(hinge(r.h, r.zl, r.zr));
        ASSERT_NE(mesh.m, nullptr);
        mesh->triangles[0].flags |= r.flag0;
        mesh->triangles[1].flags |= r.flag1;
        EXPECT_EQ(MESHIsConvexEdge(sharedEdge(mesh.m)), r.convex) << r.what;
    }
    // One triangle: 1 while it is live; a deleted edge: 0; an edge without triangles: 1.
    OwnedMesh single(fromArrays({{{0, 0, 0}, {1, 0, 0}, {0, 1, 1}}, {0, 1, 2}}));
    // The checks below build on each other: the triangle is flagged, then detached from the edge,
    // then the edge is deleted. Their order matters, since each expects the state left by the one
    // before.
    MeshEdge* e = &single->edges[0];
    EXPECT_EQ(MESHIsConvexEdge(e), 1);
    single->triangles[0].flags |= MESH_TRIANGLE_FLAGGED;
    EXPECT_EQ(MESHIsConvexEdge(e), 0);
    e->tri0 = nullptr;
    EXPECT_EQ(MESHIsConvexEdge(e), 1);
    e->flags |= MESH_EDGE_DELETED;
    // The same edge without triangles gave 1 a moment ago, so the deleted flag outranks that case.
    EXPECT_EQ(MESHIsConvexEdge(e), 0);
    // Both faces on one side of the edge in plan: folded, convex.
    OwnedMesh folded(fromArrays({{{0, 0, 0}, {0, 1, 0}, {-1, 0.5, 0}, {-1, 0.5, 1}}, {0, 1, 2, 1, 0, 3}}));
    EXPECT_EQ(MESHIsConvexEdge(sharedEdge(folded.m)), 1);
}

TEST(MeshQuery, FlatBorderSides)
{
    struct Row {
        const char* what;
        Arrays arrays;
        int result, side;
    };
    // Exactly one of the two faces must be flat. Side 1 means that the other face drops below the
    // flat one, side 2 that it rises above.
    const Row rows[] = {
        {"flat top, wall below", {{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0.5, 0, 0}}, {0, 1, 2, 1, 0, 3}}, 1, 1},
        {"flat floor, wall rising above", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, 0, 1}}, {0, 1, 2, 1, 0, 3}}, 1, 2},
        {"two flat faces", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, -1, 0}}, {0, 1, 2, 1, 0, 3}}, 0, 0},
        {"two sloped faces", {{{0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0.5, -1, 1}}, {0, 1, 2, 1, 0, 3}}, 0, 0},
    };
    for (const Row& r : rows) {
        OwnedMesh mesh(fromArrays(r.arrays));
        ASSERT_NE(mesh.m, nullptr);
        int32_t side = 0;
        EXPECT_EQ(MESHGetFlatBorderSide(sharedEdge(mesh.m), &side), r.result) << r.what;
        // The side is compared only when a flat border was found; nothing is expected of it
        // otherwise.
        if (r.result) {
            EXPECT_EQ(side, r.side) << r.what;
        }
    }
    OwnedMesh single(fromArrays({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}}));
    MeshEdge* border = &single->edges[0];
    int32_t side = 0;
    // Flatness is judged by the stored normal and holds for faces pointing down as well. A z of
    // -0.9999995 passes and -0.99995 does not, so the limit lies between them.
    single->triangles[0].normal = {0, 0.001, -0.9999995}; // still flat
    EXPECT_EQ(MESHGetFlatBorderSide(border, &side), 1);
    EXPECT_EQ(side, 1);
    single->triangles[0].normal = {0, 0.01, -0.99995};
    EXPECT_EQ(MESHGetFlatBorderSide(border, &side), 0);
    single->triangles[0].normal = {0, 0, 1};
    // The normal was made flat again first, so the mark alone turns the result to 0.
    border->flags |= MESH_MARK;
    EXPECT_EQ(MESHGetFlatBorderSide(border, &side), 0);
}

TEST(MeshQuery, ProjectedRangeWidensTheCallersSeed)
{
    // The projection below gives u = 3, 2, -2 and w = 4, 10, -12 for the three points. The maximum
    // of 10 comes from the vertex deleted next; without it vmax would be 4.
    OwnedMesh mesh(fromArrays({{{1, 2, 0}, {-3, 5, 0}, {4, -6, 0}}, {0, 1, 2}}));
    mesh->vertices[1].flags |= MESH_VERTEX_DELETED; // deleted vertices count too
    // The range only grows from these values, so a caller has to set them before the call. Here
    // each expected bound lies beyond the zero it started from.
    double umin = 0, vmin = 0, umax = 0, vmax = 0;
    MESHGetProjectedRange(
        mesh.m, [](const MeshVertex* v, double* u, double* w) { *u = v->x + v->y, *w = 2 * v->y; }, &umin, &vmin, &umax,
        &vmax);
    EXPECT_EQ(umin, -2.0);
    EXPECT_EQ(umax, 3.0);
    EXPECT_EQ(vmin, -12.0);
    EXPECT_EQ(vmax, 10.0);
    MESHGetProjectedRange(nullptr, nullptr, &umin, &vmin, &umax, &vmax);
}

TEST(MeshHitList, ClearMarksByKindAndReportDuplicates)
{
    MeshVertex v{};
    MeshEdge e{};
    MeshTriangle t{};
    MeshVertex ov{};
    MeshEdge oe{};
    MeshTriangle ot{};
    // The extra bit 0x1 stands for unrelated flags, which must survive the clearing.
    v.flags = e.flags = t.flags = MESH_MARK | 0x1;
    ov.flags = MESH_OFFSET_MARK | MESH_MARK;
    oe.flags = MESH_OFFSET_MARK | MESH_MARK;
    ot.flags = MESH_TRIANGLE_OFFSET_MARK | MESH_MARK;
    // The offset records only point at their elements. The marks sit in the elements' flags, so
    // clearing has to follow the pointer, and triangles use an offset mark constant of their own.
    TriangleOffset to{&ot, {}};
    EdgeOffset eo{&oe, 0, 0, 0, 0};
    VertexOffset vo{&ov, 0, 0, 0};
    SizedArray hits(sizeof(GridHit), 8);
    const GridHit list[] = {{0, GRID_VERTICES, &v, 0},
                            {0, GRID_EDGES, &e, 0},
                            {0, GRID_TRIANGLES, &t, 0},
                            {0, GRID_TRI_OFFSETS, &to, 0},
                            {0, GRID_EDGE_OFFSETS, &eo, 0},
                            {0, GRID_VERTEX_OFFSETS, &vo, 0},
                            {0, 0x2, &v, 0}};
    for (const GridHit& h : list) ASSERT_EQ(ARRAppend(&h, hits.a), KRT_OK);
    MESHClearHitMarks(hits.a);
    EXPECT_EQ(v.flags, 0x1u);
    EXPECT_EQ(e.flags, 0x1u);
    EXPECT_EQ(t.flags, 0x1u);
    EXPECT_EQ(ov.flags, static_cast<uint32_t>(MESH_MARK)); // only the offset mark goes
    EXPECT_EQ(oe.flags, static_cast<uint32_t>(MESH_MARK));
    EXPECT_EQ(ot.flags, static_cast<uint32_t>(MESH_MARK));
    MESHClearHitMarks(nullptr);

    // The same vertex three times: one message per pair. The same record under another kind is no duplicate.
    SizedArray dup(sizeof(GridHit), 4);
    // The edge hit carries the vertex's address on purpose, so that its kind alone sets it apart
    // from the other three.
    for (const GridHit& h : {GridHit{0, GRID_VERTICES, &v, 0}, GridHit{0, GRID_VERTICES, &v, 0},
                             GridHit{0, GRID_EDGES, &v, 0}, GridHit{0, GRID_VERTICES, &v, 0}})
        ASSERT_EQ(ARRAppend(&h, dup.a), KRT_OK);
    // Entries 0, 1 and 3 match, which makes the pairs 0-1, 0-3 and 1-3 and so three messages.
    // Finding duplicates is still not an error: the status stays KRT_OK.
    std::string out = stdoutOf([&] { EXPECT_EQ(MESHReportDuplicateHits(dup.a), KRT_OK); });
    EXPECT_EQ(out, "Duplicate elements found\nDuplicate elements found\nDuplicate elements found\n");
    // This list holds v twice, but under different kinds, so nothing is printed.
    EXPECT_EQ(stdoutOf([&] { EXPECT_EQ(MESHReportDuplicateHits(hits.a), KRT_OK); }), "");
    EXPECT_EQ(MESHReportDuplicateHits(nullptr), KRT_OK);
}

} // namespace
