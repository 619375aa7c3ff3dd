// Tool offsets of a mesh: closed forms on a ridge and a wall, the edge
// rectangles against the tip positions of a ball touching random convex
// edges, the build's argument checks, rebuilds, abort and statistics.

#include "kernel/mesh/mesh_offsets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#include "kernel/foundation/point_math.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/run_state.h"
#include "kernel/shapes/tool_geometry.h"
#include "offsets_fixture.h"
#include "tests/kernel/kernel_test_support.h"
#include "tests/kernel/step_bar.h"

namespace {

using namespace offsettest;
using kestrova_test::expectNear;
using kestrova_test::StepBar;

// Slack of a stored single-precision extent.
double floatSlack(double v) { return 4e-7 * (1 + std::fabs(v)); }

// Lists the records of a chunk array as typed pointers, and a null array gives an empty list. The
// cast is unchecked, so T must be the type the array holds. The pointers refer to the array's own
// storage and should not be kept across a rebuild.
template <typename T>
std::vector<T*> records(ChunkArray* array)
{
    std::vector<T*> out;
    for (int k = 0; array && k < array->count; ++k) out.push_back(static_cast<T*>(ARRChunkGetAt(array, k)));
    return out;
}

// A plain search by edge pointer. Null means that the edge has no rectangle, which several tests
// rely on as an answer and not as an error.
EdgeOffset* offsetOf(MeshOffsets* o, const MeshEdge* e)
{
    for (EdgeOffset* r : records<EdgeOffset>(o->edgeOffsets))
        if (r->edge == e) return r;
    return nullptr;
}

// A ridge along x at height h between two faces falling to y = +w and y = -w at height 0.
Mesh* ridge(double length, double w, double h)
{
    // Vertices 0 and 1 form the ridge, 2 and 3 the foot at +w, 4 and 5 the foot at -w. The corner
    // order makes all four normals point upwards; triangle 0,1,3, for example, has a normal along
    // (0, h, w).
    return fromArrays({{{0, 0, h}, {length, 0, h}, {0, w, 0}, {length, w, 0}, {0, -w, 0}, {length, -w, 0}},
                       {0, 1, 3, 0, 3, 2, 0, 5, 1, 0, 4, 5}});
}

// The numbers give a 3-4-5 slope: with w 1.5 and h 2 the face is 2.5 long, so s is 0.8 and c is
// 0.6. The offsets on the two sides are then (0, 0.6, -0.3) and (0, -0.6, -0.3).
TEST(MeshOffsets, BallOnASymmetricRidge)
{
    const double L = 4, w = 1.5, h = 2, R = 0.75, tol = 0.01;
    OwnedMesh mesh(ridge(L, w, h));
    ASSERT_NE(mesh.m, nullptr);
    OwnedCutter ball;
    makeBall(R, &ball);
    // The result is stored in the mesh's own field, so the later lookups and the vertex flags
    // belong to one and the same build.
    ASSERT_EQ(MOFFBuild(tol, ball.t, mesh.m, &mesh->offsets), KRT_OK);
    MeshOffsets* o = mesh->offsets;
    ASSERT_NE(o, nullptr);
    // A non-zero stamp marks a finished build. The abort test shows that an interrupted one keeps
    // 0.
    EXPECT_NE(o->stamp, 0);

    // Each triangle's offset takes a corner to the tip of the ball resting on the face: R (N - z).
    const double s = h / std::hypot(h, w), c = w / std::hypot(h, w);
    ASSERT_EQ(o->triangleOffsets->count, mesh->trianglecount);
    for (TriangleOffset* t : records<TriangleOffset>(o->triangleOffsets)) {
        Point3 corners[3], moved[3];
        ASSERT_EQ(MOFFGetOffsetTriangle(t, corners, moved), KRT_OK);
        // The ridge corners have y = 0, so the sign of the sum comes from the foot corners and
        // tells which face the triangle lies on.
        const double side = (corners[0].y + corners[1].y + corners[2].y) > 0 ? 1 : -1;
        expectNear(t->offset, {0, side * R * s, R * c - R}, 1e-12, "triangle offset");
        for (int k = 0; k < 3; ++k) expectNear(moved[k], pm::add(corners[k], t->offset), 1e-12, "moved corner");
    }

    // The ridge's rectangle spans the edge and the tips from one face's normal over to the other's.
    const MeshEdge* top = nullptr;
    // Only the ridge has both ends at height h. The diagonals and the end edges each have an end
    // at height 0.
    for (int k = 0; k < mesh->edgecount; ++k)
        if (mesh->edges[k].vert0->z == h && mesh->edges[k].vert1->z == h) top = &mesh->edges[k];
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->flags & MESH_EDGE_HAS_OFFSET);
    // Both sides of the ridge have a face, so the edge must not be marked as one-sided.
    EXPECT_FALSE(top->flags & MESH_EDGE_ONE_SIDED);
    const EdgeOffset* r = offsetOf(o, top);
    ASSERT_NE(r, nullptr);
    // The margin widens the rectangle at both ends, and the shift then moves both ends the same
    // way. Along the edge this gives -0.0000009 to 4.0000011.
    const double margin = 1e-6, shift = 1e-7;
    EXPECT_NEAR(r->alongStart, -margin + shift, floatSlack(0));
    EXPECT_NEAR(r->alongEnd, L + margin + shift, floatSlack(L));
    // Across the edge the tips reach 0.75 * 0.8 = 0.6 to either side, before the margin and the
    // shift.
    EXPECT_NEAR(r->acrossStart, -R * s - margin + shift, floatSlack(R));
    EXPECT_NEAR(r->acrossEnd, R * s + margin + shift, floatSlack(R));

    // Every vertex has live edges: a disc of the ball's radius (widened by 4e-7) on each.
    ASSERT_EQ(o->vertexOffsets->count, liveVertices(mesh.m));
    for (VertexOffset* v : records<VertexOffset>(o->vertexOffsets)) {
        EXPECT_TRUE(v->vertex->flags & MESH_VERTEX_HAS_OFFSET);
        // Stored centres are single precision, so the expected value goes through the same
        // conversion and can be compared exactly.
        EXPECT_EQ(v->centreX, static_cast<float>(v->vertex->x));
        EXPECT_EQ(v->centreY, static_cast<float>(v->vertex->y));
        EXPECT_EQ(v->radius, static_cast<float>(R + 4e-7));
    }
}

// A vertical face is the limiting case: its normal is level, so the ball's tip lies a full radius
// to the side of the contact point and a full radius below it.
TEST(MeshOffsets, BallAgainstAVerticalWall)
{
    const double L = 3, H = 2, R = 0.5;
    // A wall in the plane y = 0 facing -y.
    OwnedMesh mesh(fromArrays({{{0, 0, 0}, {L, 0, 0}, {L, 0, H}, {0, 0, H}}, {0, 1, 2, 0, 2, 3}}));
    ASSERT_NE(mesh.m, nullptr);
    OwnedCutter ball;
    makeBall(R, &ball);
    ASSERT_EQ(MOFFBuild(0.01, ball.t, mesh.m, &mesh->offsets), KRT_OK);
    // The normal is (0, -1, 0), so R (N - z) gives (0, -0.5, -0.5) for both triangles.
    for (TriangleOffset* t : records<TriangleOffset>(mesh->offsets->triangleOffsets))
        expectNear(t->offset, {0, -R, -R}, 1e-12, "wall triangle offset");
    // The top edge has one vertical face: the ball stands anywhere within its diameter across it, no sweep margin.
    const MeshEdge* top = nullptr;
    // The wall's diagonal has one end at height 0, which leaves only the top edge to match.
    for (int k = 0; k < mesh->edgecount; ++k)
        if (mesh->edges[k].vert0->z == H && mesh->edges[k].vert1->z == H) top = &mesh->edges[k];
    ASSERT_NE(top, nullptr);
    const EdgeOffset* r = offsetOf(mesh->offsets, top);
    ASSERT_NE(r, nullptr);
    // Only the shift of 1e-7 remains here. The ridge in the test above has the 1e-6 margin as
    // well.
    EXPECT_NEAR(r->alongStart, 1e-7, floatSlack(0));
    EXPECT_NEAR(r->alongEnd, L + 1e-7, floatSlack(L));
    EXPECT_NEAR(r->acrossStart, -R + 1e-7, floatSlack(R));
    EXPECT_NEAR(r->acrossEnd, R + 1e-7, floatSlack(R));
    Point3 q[4];
    ASSERT_EQ(MOFFGetEdgeOffsetCorners(r, q), KRT_OK);
    for (const Point3& p : q) {
        // The corners are given at the height of the edge itself, not at that of the ball's tip.
        EXPECT_EQ(p.z, H);
        EXPECT_NEAR(std::fabs(p.y), R, 1e-6);
    }
}

// Great-circle blend of two unit normals.
Point3 slerp(const Point3& a, const Point3& b, double s)
{
    // Rounding can push the dot product of two equal unit vectors just past 1, where acos gives
    // NaN, so it is clamped first.
    const double theta = std::acos(std::clamp(pm::dot(a, b), -1.0, 1.0));
    // For nearly equal normals the sine below is close to 0 and the division would fail, so the
    // first normal is returned. Opposite normals are not covered; callers need an angle below 180
    // degrees.
    if (theta < 1e-12) return a;
    // At right angles and s = 0.5 both weights are 0.7071, so the blend stays a unit vector, which
    // a straight average would not.
    const double k0 = std::sin((1 - s) * theta) / std::sin(theta), k1 = std::sin(s * theta) / std::sin(theta);
    return pm::add(pm::scale(a, k0), pm::scale(b, k1));
}

// Turns a normal to the upper side whatever the corner order of its face, then makes it unit
// length. The input must not be zero.
Point3 unitUp(Point3 n)
{
    if (n.z < 0) n = pm::scale(n, -1);
    return pm::scale(n, 1 / pm::length(n));
}

// Checks the rectangles from both sides on random ridges: each sampled tip must lie inside, and
// the width must not exceed what those tips span.
TEST(MeshOffsets, EdgeRectanglesHoldEveryTipOfABallTouchingTheEdge)
{
    // The fixed seed makes each run use the same ridges, so a trial number in a failure message
    // can be reproduced.
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> u(0, 1);
    int ridges = 0, borders = 0;
    for (int trial = 0; trial < 60; ++trial) {
        // Edge pq with a face dropping to its left (apex a) and one to its right (apex b): a convex ridge.
        const double angle = 2 * M_PI * u(rng), len = 0.5 + 3 * u(rng);
        const Point3 p{4 * u(rng) - 2, 4 * u(rng) - 2, 2 * u(rng)};
        // `left` is the edge's level direction turned a quarter turn to the left, so a positive
        // side in apex() means left of p to q.
        const Point3 d{std::cos(angle), std::sin(angle), 0}, left{-d.y, d.x, 0};
        const Point3 q{p.x + len * d.x, p.y + len * d.y, p.z + len * (u(rng) - 0.5)};
        auto apex = [&](double side) {
            // The drop is at least 0.05 below the point of the edge line at the same `t`, and both
            // faces fall away from the edge, so the ridge is convex in every trial.
            const double t = u(rng), off = 0.2 + 2 * u(rng), drop = 0.05 + 3 * u(rng);
            return Point3{p.x + t * (q.x - p.x) + side * off * left.x, p.y + t * (q.y - p.y) + side * off * left.y,
                          p.z + t * (q.z - p.z) - drop};
        };
        const Point3 a = apex(1), b = apex(-1);
        // The triangles run along the shared edge in opposite directions, 0 to 1 and 1 to 0, which
        // makes both face upwards.
        OwnedMesh mesh(fromArrays({{p, q, a, b}, {0, 1, 2, 1, 0, 3}}));
        ASSERT_NE(mesh.m, nullptr);
        OwnedCutter ball;
        // The radius runs from 0.1 to 2.1 and the tolerance from 0.1 to 5.1 percent of it, well
        // below the diameter at which a build is refused.
        const double R = 0.1 + 2 * u(rng), tol = R * (0.001 + 0.05 * u(rng));
        makeBall(R, &ball);
        ASSERT_EQ(MOFFBuild(tol, ball.t, mesh.m, &mesh->offsets), KRT_OK);

        for (int k = 0; k < mesh->edgecount; ++k) {
            MeshEdge* e = &mesh->edges[k];
            const EdgeOffset* r = offsetOf(mesh->offsets, e);
            // The edge's flag and the presence of its record must agree, so either can be used to
            // ask whether a rectangle exists.
            ASSERT_EQ(r != nullptr, (e->flags & MESH_EDGE_HAS_OFFSET) != 0);
            ASSERT_NE(r, nullptr) << "every edge of a ridge and its borders is convex";
            Point3 n0{}, n1{};
            if (e->tri0 && e->tri1) {
                n0 = unitUp(e->tri0->normal);
                n1 = unitUp(e->tri1->normal);
                ++ridges;
            } else {
                // A border: from the face's normal over to the level normal pointing away from the face.
                const MeshTriangle* t = e->tri0;
                n0 = unitUp(t->normal);
                const Point3 e0 = pointOf(e->vert0), e1 = pointOf(e->vert1);
                // Divided by the length seen from above, so the x and y parts form a unit vector
                // even on a sloping edge. The z part is not used afterwards.
                const Point3 dir = pm::scale(pm::sub(e1, e0), 1 / ptDistXY(e0, e1));
                Point3 side{-dir.y, dir.x, 0};
                Point3 centroid{};
                for (const Point3& c : corners(mesh.m, static_cast<int>(t - mesh->triangles)))
                    centroid = pm::add(centroid, pm::scale(c, 1.0 / 3));
                // If the face's centroid lies on the side this vector points to, it is turned
                // round, so that the sweep ends facing away from the face.
                if ((centroid.x - e0.x) * side.x + (centroid.y - e0.y) * side.y > 0) side = pm::scale(side, -1);
                n1 = side;
                ++borders;
            }
            Point3 q4[4];
            ASSERT_EQ(MOFFGetEdgeOffsetCorners(r, q4), KRT_OK);
            // Corner 1 is reached from corner 0 by going across the edge, and corner 2 by going
            // along it. The two differences serve as the rectangle's axes.
            const Point3 alongAxis = pm::sub(q4[2], q4[0]), acrossAxis = pm::sub(q4[1], q4[0]);
            const double alongLen = ptLenXY(alongAxis), acrossLen = ptLenXY(acrossAxis);
            // A tip may stick out by the build's tolerance. The small extra term grows with the
            // sizes involved, to cover single-precision storage.
            const double slack = tol + 1e-5 * (1 + R + len);
            double lo = HUGE_VAL, hi = -HUGE_VAL;
            for (int m = 0; m <= 40; ++m)
                for (int g = 0; g <= 10; ++g) {
                    // The step m runs from the first normal at 0 to the second at 40. With 11
                    // points along the edge this gives 451 tips per edge.
                    const Point3 normal = slerp(n0, n1, m / 40.0);
                    const Point3 on =
                        pm::add(pointOf(e->vert0), pm::scale(pm::sub(pointOf(e->vert1), pointOf(e->vert0)), g / 10.0));
                    Point3 tip{};
                    ASSERT_EQ(TOOLGetContactPoint(ball.t, &on, &normal, &tip), KRT_OK);
                    // The height is dropped, as the rectangle is compared as seen from above.
                    const Point3 rel{tip.x - q4[0].x, tip.y - q4[0].y, 0};
                    const double along = pm::dot(rel, alongAxis) / alongLen;
                    const double across = pm::dot(rel, acrossAxis) / acrossLen;
                    EXPECT_GE(along, -slack) << "trial " << trial << " edge " << k;
                    EXPECT_LE(along, alongLen + slack) << "trial " << trial << " edge " << k;
                    EXPECT_GE(across, -slack) << "trial " << trial << " edge " << k;
                    EXPECT_LE(across, acrossLen + slack) << "trial " << trial << " edge " << k;
                    // The outermost tips across the edge are kept for the width check after the
                    // loops. The tolerance is not allowed for there, so a rectangle that is too
                    // generous fails as well.
                    lo = std::min(lo, across);
                    hi = std::max(hi, across);
                }
            // And no wider than the tips need.
            EXPECT_LE(acrossLen - (hi - lo), 2e-6 + 1e-5 * R) << "trial " << trial << " edge " << k;
        }
    }
    // Each trial has 5 edges, one ridge and four borders, so 60 trials give 60 and 240. These
    // limits show that both branches above were really taken.
    EXPECT_GT(ridges, 50);
    EXPECT_GT(borders, 200);
}

// Each row has one thing wrong. A refusal must leave the output pointer, the mesh stamp and the
// edge flags as they were.
TEST(MeshOffsets, BuildRefusesBadRequestsBeforeChangingAnything)
{
    OwnedMesh mesh(ridge(2, 1, 1));
    ASSERT_NE(mesh.m, nullptr);
    OwnedCutter ball;
    makeBall(0.5, &ball);
    OwnedCutter outline;
    makeBall(0.5, &outline);
    outline.t->type = TOOL_FLAT_OUTLINE;
    const int32_t stamp = mesh->stamp;
    struct Row {
        const char* what;
        double tol;
        const MTool* tool;
        Mesh* mesh;
        // A flag and not a pointer in the row, because the address passed is that of the mesh's
        // own field and is chosen at the call.
        bool nullAddress;
        int want;
    } rows[] = {
        {"no cutter", 0.01, nullptr, mesh.m, false, KRT_ERR_EMPTY},
        {"no mesh", 0.01, ball.t, nullptr, false, KRT_ERR_EMPTY},
        {"no address", 0.01, ball.t, mesh.m, true, KRT_ERR_ARG},
        {"a profiled cutter", 0.01, outline.t, mesh.m, false, KRT_ERR_ARG},
        {"a tolerance of 0", 0, ball.t, mesh.m, false, KRT_ERR_ARG},
        {"a negative tolerance", -0.1, ball.t, mesh.m, false, KRT_ERR_ARG},
        {"a tolerance of the diameter", 1.0, ball.t, mesh.m, false, KRT_ERR_ARG},
        {"a NaN tolerance", std::nan(""), ball.t, mesh.m, false, KRT_ERR_ARG},
    };
    for (const Row& r : rows) {
        // The diameter is 1.0, so a tolerance of 1.0 is the first one too large. NaN has its own
        // row because every ordering comparison with it is false, so a plain range test could let
        // it through.
        EXPECT_EQ(MOFFBuild(r.tol, r.tool, r.mesh, r.nullAddress ? nullptr : &mesh->offsets), r.want) << r.what;
        EXPECT_EQ(mesh->offsets, nullptr) << r.what;
        EXPECT_EQ(mesh->stamp, stamp) << r.what;
    }
    for (int k = 0; k < mesh->edgecount; ++k) EXPECT_FALSE(mesh->edges[k].flags & MESH_EDGE_HAS_OFFSET);

    // A cutter whose radius was zeroed after creation is refused too.
    ball.t->radius = 0;
    // The radius is checked at the time of the build, so a cutter that was valid when created does
    // not get past it.
    EXPECT_EQ(MOFFBuild(0.01, ball.t, mesh.m, &mesh->offsets), KRT_ERR_ARG);
    EXPECT_EQ(mesh->offsets, nullptr);

    // A mesh without triangles: the triangle array cannot be made, and no empty record is left behind.
    const int32_t none = 4;
    OwnedMesh empty;
    ASSERT_EQ(MESHCreate(L"empty", &none, &empty.m), KRT_OK);
    // The radius is put back first, so the refusal that follows comes from the empty mesh and not
    // from the cutter.
    ball.t->radius = 0.5;
    EXPECT_EQ(MOFFBuild(0.01, ball.t, empty.m, &empty->offsets), KRT_ERR_ARG);
    EXPECT_EQ(empty->offsets, nullptr);
}

// Builds twice on one mesh, with two faces flagged in between, to show which objects a rebuild
// reuses and which records disappear.
TEST(MeshOffsets, DeletedFacesAndRebuilds)
{
    OwnedMesh mesh(ridge(2, 1, 1));
    ASSERT_NE(mesh.m, nullptr);
    OwnedCutter ball;
    makeBall(0.5, &ball);
    ASSERT_EQ(MOFFBuild(0.01, ball.t, mesh.m, &mesh->offsets), KRT_OK);
    MeshOffsets* o = mesh->offsets;
    // The addresses are remembered because a rebuild refills the same arrays instead of making new
    // ones.
    ChunkArray* arrays[3] = {o->triangleOffsets, o->edgeOffsets, o->vertexOffsets};
    const int edges = o->edgeOffsets->count;
    const int32_t stamp = o->stamp, meshStamp = mesh->stamp;

    // The ridge edge loses both faces: no rectangle, no flag; the other edges of those faces keep theirs only
    // while a live face remains.
    MeshEdge* top = nullptr;
    for (int k = 0; k < mesh->edgecount; ++k)
        if (mesh->edges[k].vert0->z == 1 && mesh->edges[k].vert1->z == 1) top = &mesh->edges[k];
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(top->tri0 && top->tri1);
    // Flagging these two faces leaves the ridge and the edges 1-3 and 5-1 without a live face. The
    // diagonals 0-3 and 0-5 still border one.
    top->tri0->flags |= MESH_TRIANGLE_FLAGGED;
    top->tri1->flags |= MESH_TRIANGLE_FLAGGED;
    ASSERT_EQ(MOFFBuild(0.01, ball.t, mesh.m, &mesh->offsets), KRT_OK);
    EXPECT_EQ(mesh->offsets, o);
    EXPECT_EQ(o->triangleOffsets, arrays[0]);
    EXPECT_EQ(o->edgeOffsets, arrays[1]);
    EXPECT_EQ(o->vertexOffsets, arrays[2]);
    EXPECT_GT(o->stamp, stamp);
    EXPECT_GT(mesh->stamp, meshStamp);
    // The flag set by the first build has to be cleared, otherwise it would promise a rectangle
    // that is no longer in the array.
    EXPECT_FALSE(top->flags & MESH_EDGE_HAS_OFFSET);
    EXPECT_EQ(offsetOf(o, top), nullptr);
    EXPECT_LT(o->edgeOffsets->count, edges);
    // Deleted triangles keep their place with a zero offset.
    ASSERT_EQ(o->triangleOffsets->count, mesh->trianglecount);
    // Keeping a record for the flagged triangles means that the offset array still has one entry
    // per mesh triangle.
    for (TriangleOffset* t : records<TriangleOffset>(o->triangleOffsets))
        if (t->triangle->flags & MESH_TRIANGLE_FLAGGED) expectNear(t->offset, {0, 0, 0}, 0, "deleted triangle");

    // An edge with only its second triangle pointer set is treated as the edge of that one face.
    MeshEdge* border = nullptr;
    // Looks for an edge with a single face that is still live. Edges whose only face was flagged
    // above would give no rectangle to compare.
    for (int k = 0; k < mesh->edgecount && !border; ++k)
        if (MESHEdgeTriangleCount(&mesh->edges[k]) == 1 && MESHIsLiveTriangle(mesh->edges[k].tri0))
            border = &mesh->edges[k];
    ASSERT_NE(border, nullptr);
    EdgeOffset first{}, second{};
    ASSERT_EQ(MOFFComputeEdgeOffset(0.1, ball.t, border, &first), 4);
    // Moves the face to the second slot and leaves the first one null. The same edge is then
    // computed again and must give identical numbers.
    std::swap(border->tri0, border->tri1);
    EXPECT_EQ(MOFFComputeEdgeOffset(0.1, ball.t, border, &second), 4);
    // Swapped back so that the mesh has its original links again.
    std::swap(border->tri0, border->tri1);
    EXPECT_EQ(first.alongStart, second.alongStart);
    EXPECT_EQ(first.acrossStart, second.acrossStart);
    EXPECT_EQ(first.acrossEnd, second.acrossEnd);
}

// Interrupts a build partway and checks what is left: complete triangle offsets, some edge
// offsets, an empty vertex array and no stamp.
TEST(MeshOffsets, AnAbortEndsTheBuildUnstamped)
{
    OwnedMesh mesh(ridge(2, 1, 1));
    ASSERT_NE(mesh.m, nullptr);
    OwnedCutter ball;
    makeBall(0.5, &ball);
    StepBar bar(1); // asks for the abort when first stepped
    // The progress control is global, so it reaches the build without being passed as an argument.
    SetGlobalProgressCtrl(bar.Window());
    // The triangle loop's step only counts; the edge loop's advances the bar, which asks for the abort that the
    // vertex loop then sees.
    const int32_t meshStamp = mesh->stamp;
    const int status = MOFFBuild(0.01, ball.t, mesh.m, &mesh->offsets);
    // Cleared before the first assertion, because an early return would leave the global pointing
    // at a bar that no longer exists.
    SetGlobalProgressCtrl(nullptr);
    EXPECT_EQ(status, KRT_ERR_ABORTED);
    ASSERT_NE(mesh->offsets, nullptr);
    // The record stays attached to the mesh although it is incomplete, so the zero stamp is what
    // tells it from a finished one.
    EXPECT_EQ(mesh->offsets->stamp, 0);
    EXPECT_EQ(mesh->stamp, meshStamp);
    EXPECT_EQ(mesh->offsets->triangleOffsets->count, mesh->trianglecount);
    EXPECT_GT(mesh->offsets->edgeOffsets->count, 0);
    ASSERT_NE(mesh->offsets->vertexOffsets, nullptr);
    EXPECT_EQ(mesh->offsets->vertexOffsets->count, 0);
    // The aborted build must end its operation and clear the abort request, or the next operation
    // would start as already aborted.
    EXPECT_EQ(KRTIsOperationRunning(), 0);
    EXPECT_EQ(KRTIsAborted(), 0);
}

// Sends the log to a file, writes the statistics of a part with two meshes and looks for the
// expected lines in the text.
TEST(MeshOffsets, StatisticsLines)
{
    const std::string path = ::testing::TempDir() + "kestrova_offsets_log_" + std::to_string(getpid());
    ASSERT_EQ(KRTSetLogFile(std::filesystem::path(path).wstring().c_str()), KRT_OK);
    NewPart part;
    std::mt19937 rng(7);
    Mesh* withOffsets = part.add(terrain(rng, 40, 30, 0, 0, 0.5, 0, 2));
    part.add(ridge(1, 1, 1));
    ASSERT_NE(withOffsets, nullptr);
    OwnedCutter ball;
    makeBall(0.5, &ball);
    // Only the first mesh gets offsets, yet the last line expected below counts 2 meshes.
    ASSERT_EQ(MOFFBuild(0.01, ball.t, withOffsets, &withOffsets->offsets), KRT_OK);
    MOFFLogStatistics(part.p);
    // A null part is accepted and must not disturb the lines already written.
    MOFFLogStatistics(nullptr);
    KRTSetLogFile(L"");
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    const MeshOffsets* o = withOffsets->offsets;
    const int v = ARRChunkMemory(o->vertexOffsets), e = ARRChunkMemory(o->edgeOffsets),
              t = ARRChunkMemory(o->triangleOffsets);
    ASSERT_GT(t, 64 * 1024);
    // The bytes are added before the division, so the total can exceed the sum of the printed
    // figures: three arrays of 1500 bytes show 1 Kb each, but together make 4 Kb.
    const int total = (v + e + t + static_cast<int>(sizeof(MeshOffsets))) / 1024;
    // Each line is searched for inside the whole text, so anything else the log puts around it
    // does not matter.
    for (const std::string& line : {std::string("Offset Geom Statistics:"),
                                    "Total Memory for vertex offsets:  " + std::to_string(v / 1024) + " Kb",
                                    "Total Memory for edge offsets:  " + std::to_string(e / 1024) + " Kb",
                                    "Total Memory for triangle offsets:  " + std::to_string(t / 1024) + " Kb",
                                    "Total Memory for 2 offset meshes:  " + std::to_string(total) + " Kb"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
}

} // namespace
