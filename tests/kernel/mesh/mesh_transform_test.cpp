/*
 * Checks moving, turning, mirroring and scaling whole meshes, and the feature and inside-trace
 * queries. The main test applies each transform to a fresh random sheet and compares every vertex
 * with a formula worked out independently, then checks the normals, the change stamp and the links
 * between records. Further tests cover arguments that must change nothing, small cases with known
 * numbers, and a round trip through a tilted frame. The queries run on hand-built edges, a flat
 * fan, a cube and triangles placed in that same frame, some of them edited directly to reach
 * deleted and unused records.
 */
#include "kernel/mesh/mesh_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "kernel/curves/trace_list.h"
#include "tests/kernel/kernel_test_support.h"
#include "mesh_fixture.h"

using namespace meshtest;
using kestrova_test::OwnedTrace;

namespace {

// A wavy sheet of nx x ny points with random heights, two triangles per cell.
Arrays randomSheet(int nx, int ny, unsigned seed)
{
    // A fixed seed gives the same heights on every run, so a failure can be repeated.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> height(-2.0, 2.0);
    Arrays a;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) a.points.push_back({0.7 * i - 3.0, 0.9 * j + 1.0, height(rng)});
    for (int i = 0; i + 1 < nx; ++i)
        for (int j = 0; j + 1 < ny; ++j) {
            // Points were stored column by column, so point (i, j) is at i * ny + j, and adding ny
            // moves to the next i. With ny = 7 the first cell gives triangles 0, 7, 8 and 0, 8, 1,
            // both wound the same way round their shared diagonal.
            const int p = i * ny + j;
            a.indices.insert(a.indices.end(), {p, p + ny, p + ny + 1, p, p + ny + 1, p + 1});
        }
    return a;
}

// Copies the positions out by value, so the result stays a record of the mesh at this moment after
// a transform changes it in place.
std::vector<Point3> positions(const Mesh* m)
{
    std::vector<Point3> out;
    for (int k = 0; k < m->vertexcount; ++k) out.push_back(at(&m->vertices[k]));
    return out;
}

// Every live triangle's normal is the unit normal of its corners as they now stand.
void expectNormalsRecomputed(const Mesh* m, const char* what)
{
    for (int t = 0; t < m->trianglecount; ++t) {
        if (m->triangles[t].flags & MESH_TRIANGLE_FLAGGED) continue;
        const std::vector<Point3> c = corners(m, t);
        // The cross product of side 0-1 with side 1-2 points the same way as that of 0-1 with 0-2,
        // so the winding of the corners alone decides the sign. That is what makes this check
        // notice a normal merely carried along by a mirror.
        const Point3 n = kestrova_test::unit(kestrova_test::cross({c[1].x - c[0].x, c[1].y - c[0].y, c[1].z - c[0].z},
                                                                  {c[2].x - c[1].x, c[2].y - c[1].y, c[2].z - c[1].z}));
        kestrova_test::expectNear(m->triangles[t].normal, n, 1e-9, what);
    }
}

// Rounds to single precision and widens again, to predict results that a transform stores at that
// precision.
double toSingle(double v) { return static_cast<double>(static_cast<float>(v)); }

// A right-handed frame with unit axes, stored as rows x, y, z, with its origin away from zero. No
// axis lies along a world axis, so swapped rows and columns or a forgotten origin shift would
// show. The double cross product keeps z exactly square to x, and y follows from those two.
Csys tiltedFrame()
{
    const Point3 x = kestrova_test::unit({1, 1, 0});
    const Point3 z = kestrova_test::unit({0.2, -0.2, 1});
    const Point3 zz = kestrova_test::unit(kestrova_test::cross(x, kestrova_test::cross(z, x)));
    const Point3 y = kestrova_test::cross(zz, x);
    return {{3, -2, 1.5}, {{x.x, x.y, x.z, y.x, y.y, y.z, zz.x, zz.y, zz.z}}};
}

// One transform with its independent prediction. The prediction takes a vertex's position before
// the transform, and a tolerance of 0 asks for the exact value.
struct TransformCase {
    const char* name;
    std::function<void(Mesh*)> apply;
    std::function<Point3(const Point3&)> expected;
    double tol;
};

} // namespace

TEST(MeshTransform, AgreesWithDirectEvaluation)
{
    // The axis has unit length, as the rotation formula used for the prediction requires.
    const Point3 axis = kestrova_test::unit({1, 2, 3});
    const Point3 through{2, -1, 0.5};
    const double angle = 0.7;
    const Csys frame = tiltedFrame();
    const auto x = kestrova_test::rowOf(frame.axes, 0), y = kestrova_test::rowOf(frame.axes, 1),
               z = kestrova_test::rowOf(frame.axes, 2);
    const std::vector<TransformCase> cases{
        {"translate",
         [](Mesh* m) {
             const Point3 v{1.5, -2, 3};
             MESHTranslate(m, &v);
         },
         [](const Point3& p) {
             return Point3{p.x + 1.5, p.y - 2, p.z + 3};
         },
         0},
        {"rotate", [&](Mesh* m) { MESHRotate(m, &through, &axis, angle); },
         [&](const Point3& p) {
             // The formula turns about an axis through the origin, so the point is first taken
             // relative to the given point on the axis and shifted back afterwards.
             const Point3 r =
                 kestrova_test::rodrigues({p.x - through.x, p.y - through.y, p.z - through.z}, axis, angle);
             return Point3{r.x + through.x, r.y + through.y, r.z + through.z};
         },
         1e-12},
        {"mirror xy",
         [](Mesh* m) {
             // Only the coordinate across the plane matters. The plane z = 5 sends z to 2 * 5 - z,
             // so a height of 1 becomes 9.
             const Point3 c{0, 0, 5};
             MESHMirror(m, MIRROR_XY, &c);
         },
         [](const Point3& p) {
             return Point3{p.x, p.y, 10 - p.z};
         },
         1e-12},
        {"mirror xz",
         [](Mesh* m) {
             // The plane y = 1 gives 2 * 1 - y, and x and z are unchanged.
             const Point3 c{0, 1, 0};
             MESHMirror(m, MIRROR_XZ, &c);
         },
         [](const Point3& p) {
             return Point3{p.x, 2 - p.y, p.z};
         },
         1e-12},
        {"mirror yz",
         [](Mesh* m) {
             // The plane x = -1 gives 2 * -1 - x, so x = 3 goes to -5.
             const Point3 c{-1, 0, 0};
             MESHMirror(m, MIRROR_YZ, &c);
         },
         [](const Point3& p) {
             return Point3{-2 - p.x, p.y, p.z};
         },
         1e-12},
        {"scale uniform", [](Mesh* m) { MESHScaleUniform(m, 3.1); },
         [](const Point3& p) {
             // Each product is rounded to single precision when stored, and the prediction has to
             // round too because no tolerance is allowed.
             return Point3{toSingle(p.x * 3.1), toSingle(p.y * 3.1), toSingle(p.z * 3.1)};
         },
         0},
        {"scale per axis", [](Mesh* m) { MESHScale(m, -2, 3, 0); },
         [](const Point3& p) {
             // Factors of zero or less count as 1, so of -2, 3 and 0 only the 3 on y has an
             // effect.
             return Point3{toSingle(p.x), toSingle(p.y * 3), toSingle(p.z)}; // every product rounded, factor 1 too
         },
         0},
        {"frame to world", [&](Mesh* m) { MESHTransformByFrame(1, m, &frame); },
         [&](const Point3& p) {
             // Coordinates in the frame become weights on its axes, added to the origin.
             return Point3{frame.origin.x + p.x * x.x + p.y * y.x + p.z * z.x,
                           frame.origin.y + p.x * x.y + p.y * y.y + p.z * z.y,
                           frame.origin.z + p.x * x.z + p.y * y.z + p.z * z.z};
         },
         1e-12},
        {"world to frame", [&](Mesh* m) { MESHTransformByFrame(0, m, &frame); },
         [&](const Point3& p) {
             // The reverse way: subtract the origin and project onto each axis. Plain dot products
             // are enough because the axes have unit length and are square to one another.
             const Point3 d{p.x - frame.origin.x, p.y - frame.origin.y, p.z - frame.origin.z};
             return Point3{kestrova_test::dot(d, x), kestrova_test::dot(d, y), kestrova_test::dot(d, z)};
         },
         1e-12},
    };
    for (const TransformCase& c : cases) {
        // Each case gets its own mesh from the same seed, so no case sees the result of an earlier
        // one. A 9 by 7 sheet has 63 points and 8 * 6 * 2 = 96 triangles.
        OwnedMesh mesh(fromArrays(randomSheet(9, 7, 11)));
        ASSERT_TRUE(mesh.m);
        const std::vector<Point3> before = positions(mesh.m);
        const Box box = mesh->box;
        const int stamp = mesh->stamp;
        c.apply(mesh.m);
        // The stamp has to differ after any real change. Its new value is not fixed, so nothing
        // should rely on a particular step.
        EXPECT_NE(mesh->stamp, stamp) << c.name;
        const std::vector<Point3> after = positions(mesh.m);
        // Vertices are matched by index, which holds only because a transform moves records in
        // place and does not reorder them.
        for (size_t k = 0; k < before.size(); ++k)
            kestrova_test::expectNear(after[k], c.expected(before[k]), c.tol, c.name);
        expectNormalsRecomputed(mesh.m, c.name);
        if (std::strcmp(c.name, "translate") == 0) {
            // Moved with the vertices, not recomputed.
            EXPECT_EQ(mesh->box.v[0], box.v[0] + 1.5);
            // Slots 4 and 5 are the maximum y and z, so they shift by -2 and 3 like the vertices.
            EXPECT_EQ(mesh->box.v[4], box.v[4] - 2);
            EXPECT_EQ(mesh->box.v[5], box.v[5] + 3);
        }
        expectLinksHold(mesh.m, c.name);
    }
}

// The counterpart of the test above: a call that changes nothing must leave the stamp alone, so
// that an unchanged mesh is not taken for a changed one. Scale factors of zero or less belong here
// too, since they are ignored and do not collapse or mirror the mesh.
TEST(MeshTransform, NoOpArgumentsKeepTheStamp)
{
    const Point3 zero{0, 0, 0}, up{0, 0, 1};
    const std::vector<std::pair<const char*, std::function<void(Mesh*)>>> noOps{
        {"translate by zero", [&](Mesh* m) { MESHTranslate(m, &zero); }},
        {"rotate by zero", [&](Mesh* m) { MESHRotate(m, &zero, &up, 0.0); }},
        {"scale by -2", [](Mesh* m) { MESHScaleUniform(m, -2); }},
        {"scale by 0", [](Mesh* m) { MESHScaleUniform(m, 0); }},
        {"scale by 1", [](Mesh* m) { MESHScaleUniform(m, 1); }},
        {"scale axes 1, 0, -3", [](Mesh* m) { MESHScale(m, 1, 0, -3); }},
    };
    for (const auto& [name, apply] : noOps) {
        OwnedMesh mesh(fromArrays(randomSheet(4, 4, 3)));
        ASSERT_TRUE(mesh.m);
        // Any known value will do; it is set by hand so that a renewed stamp stands out.
        mesh->stamp = 4242;
        const std::vector<Point3> before = positions(mesh.m);
        apply(mesh.m);
        EXPECT_EQ(mesh->stamp, 4242) << name;
        const std::vector<Point3> after = positions(mesh.m);
        // Compared bit for bit, because even a tiny drift from multiplying by 1 or turning by 0
        // would mean the vertices were rewritten.
        EXPECT_EQ(std::memcmp(before.data(), after.data(), before.size() * sizeof(Point3)), 0) << name;
        apply(nullptr); // a missing mesh is ignored
    }
}

TEST(MeshTransform, WorkedExamples)
{
    OwnedMesh mesh(finalised({{{2, 0, 0}, {3, 0, 7}, {2, 1, 7}}}));
    ASSERT_TRUE(mesh.m);
    const Point3 pivot{1, 0, 0}, z{0, 0, 1};
    // A quarter turn about the vertical line through (1, 0, 0). The first corner lies at offset
    // (1, 0, 0) from it, which turns to (0, 1, 0), and adding the pivot back gives (1, 1, 0).
    MESHRotate(mesh.m, &pivot, &z, M_PI / 2);
    kestrova_test::expectPoint(at(&mesh->vertices[0]), 1, 1, 0, 1e-15);

    OwnedMesh mirrored(finalised({{{0, 0, 7}, {1, 0, 7}, {0, 1, 7}}}));
    ASSERT_TRUE(mirrored.m);
    const Point3 plane{0, 0, 5};
    MESHMirror(mirrored.m, MIRROR_XY, &plane);
    // Height 7 mirrored in the plane z = 5 is 10 - 7 = 3.
    EXPECT_EQ(mirrored->vertices[0].z, 3);
    // The winding is kept: the normal is the reverse of the mirror image of the old one, still up.
    kestrova_test::expectPoint(mirrored->triangles[0].normal, 0, 0, 1);
    const int stamp = mirrored->stamp;
    // A deliberately wrong normal: when it comes back as (0, 0, 1) it must have been computed
    // again from the corners.
    mirrored->triangles[0].normal = {0, 0, 9};
    MESHMirror(mirrored.m, 7, &plane); // no plane: nothing moves, normals and stamp renewed
    EXPECT_EQ(mirrored->vertices[0].z, 3);
    EXPECT_NE(mirrored->stamp, stamp);
    kestrova_test::expectPoint(mirrored->triangles[0].normal, 0, 0, 1);

    OwnedMesh scaled(finalised({{{0.1, 0, 0}, {1, 0, 0}, {0, 1, 0}}}));
    ASSERT_TRUE(scaled.m);
    MESHScaleUniform(scaled.m, 3);
    // Rounding happens twice, once when the corner 0.1 is stored and once for the product. Plain
    // double arithmetic would give 0.30000000000000004, which the next line rules out.
    EXPECT_EQ(scaled->vertices[0].x, toSingle(toSingle(0.1) * 3)); // the corner was stored at single precision
    EXPECT_NE(scaled->vertices[0].x, 0.30000000000000004);
}

TEST(MeshTransform, MirroredClosedBoxFacesInward)
{
    OwnedMesh cube(fromArrays(kCube));
    ASSERT_TRUE(cube.m);
    const Point3 through{0.5, 0.5, 0.5};
    // Mirroring moves the corners but keeps their order in each triangle, so the recomputed
    // normals of a closed solid end up pointing into it. Callers who need outward normals have to
    // turn them afterwards.
    MESHMirror(cube.m, MIRROR_YZ, &through);
    for (int t = 0; t < cube->trianglecount; ++t) {
        const std::vector<Point3> c = corners(cube.m, t);
        // The vector from the cube's centre to the triangle's centroid points outward, so a
        // negative dot product with the normal means that the triangle faces inward.
        const Point3 out{(c[0].x + c[1].x + c[2].x) / 3 - 0.5, (c[0].y + c[1].y + c[2].y) / 3 - 0.5,
                         (c[0].z + c[1].z + c[2].z) / 3 - 0.5};
        EXPECT_LT(kestrova_test::dot(cube->triangles[t].normal, out), -0.1) << "triangle " << t;
    }
}

TEST(MeshTransform, FrameOutAndBackRestoresTheMesh)
{
    OwnedMesh mesh(fromArrays(randomSheet(8, 8, 21)));
    ASSERT_TRUE(mesh.m);
    const std::vector<Point3> before = positions(mesh.m);
    const Csys frame = tiltedFrame();
    // The second call with 0 undoes the first with 1. The small tolerance also shows that these
    // moves do not round to single precision as scaling does.
    MESHTransformByFrame(1, mesh.m, &frame);
    MESHTransformByFrame(0, mesh.m, &frame);
    const std::vector<Point3> after = positions(mesh.m);
    for (size_t k = 0; k < before.size(); ++k) kestrova_test::expectNear(after[k], before[k], 1e-12, "round trip");
}

TEST(MeshFeature, EdgeByNormalAngle)
{
    MeshVertex v[4]{};
    MeshEdge shared = edgeOf(&v[0], &v[1]);
    // Completes (0, s, 0.75) to unit length: s is the root of 1 - 0.5625, about 0.661.
    const double s = std::sqrt(1 - 0.75 * 0.75);
    struct Case {
        Point3 n0, n1;
        int feature;
    };
    // The first normal is (0, 0, 1), so the dot product of each pair is simply the z of the
    // second. An edge is a feature when that value lies from -0.75 to 0.75 with both ends
    // included, which is a turn of roughly 41 to 139 degrees. Flat and fully folded pairs both
    // fall outside, and 0.7500001 is just past the limit.
    const Case cases[] = {
        {{0, 0, 1}, {0, s, 0.75}, 1},  // exactly 0.75
        {{0, 0, 1}, {0, s, -0.75}, 1}, // exactly -0.75
        {{0, 0, 1}, {0, 0, 1}, 0},     // flat
        {{0, 0, 1}, {0, 0, -1}, 0},    // folded back on itself
        {{0, 0, 1}, {0, std::sqrt(1 - 0.7500001 * 0.7500001), 0.7500001}, 0},
    };
    for (const Case& c : cases) {
        MeshTriangle t0 = triangleOf(&shared, nullptr, nullptr, c.n0);
        MeshTriangle t1 = triangleOf(&shared, nullptr, nullptr, c.n1);
        // The triangles live only for one pass of the loop, so both links are set again before
        // every call.
        shared.tri0 = &t0;
        shared.tri1 = &t1;
        EXPECT_EQ(MESHIsFeatureEdge(&shared), c.feature) << c.n1.z;
    }
    MeshTriangle t0 = triangleOf(&shared, nullptr, nullptr);
    shared.tri0 = &t0;
    shared.tri1 = nullptr;
    EXPECT_EQ(MESHIsFeatureEdge(&shared), 1); // boundary
    // The deleted flag is decisive: the same edge was a boundary feature one line earlier.
    shared.flags = MESH_EDGE_DELETED;
    EXPECT_EQ(MESHIsFeatureEdge(&shared), 0);
    // An edge with no triangle on either side is not a boundary and so not a feature.
    MeshEdge alone = edgeOf(&v[2], &v[3]);
    EXPECT_EQ(MESHIsFeatureEdge(&alone), 0);
}

TEST(MeshFeature, VertexOnAFeature)
{
    // A flat fan around the centre vertex 0: its edges are all smooth, the rim's vertices lie on the boundary.
    OwnedMesh fan(
        fromArrays({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1}}));
    ASSERT_TRUE(fan.m);
    // One feature edge is enough to make a vertex a feature. The centre has only flat spokes,
    // while each rim vertex also ends two boundary edges.
    EXPECT_EQ(MESHIsFeatureVertex(&fan->vertices[0]), 0);
    for (int k = 1; k < 5; ++k) EXPECT_EQ(MESHIsFeatureVertex(&fan->vertices[k]), 1) << k;
    OwnedMesh cube(fromArrays(kCube));
    ASSERT_TRUE(cube.m);
    // At every corner of the cube faces meet at right angles, where the dot product is 0, well
    // inside the feature range.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(MESHIsFeatureVertex(&cube->vertices[k]), 1) << k;
}

TEST(MeshInsideTrace, EveryUsedVertexInside)
{
    const Csys frame = tiltedFrame();
    // A square of side 10 about the frame's origin, drawn in world coordinates.
    std::vector<Point3> square;
    // The first corner is repeated at the end to close the outline.
    for (auto [u, v] : {std::pair{-5, -5}, {5, -5}, {5, 5}, {-5, 5}, {-5, -5}}) {
        const Point3 x = kestrova_test::rowOf(frame.axes, 0), y = kestrova_test::rowOf(frame.axes, 1);
        square.push_back({frame.origin.x + u * x.x + v * y.x, frame.origin.y + u * x.y + v * y.y,
                          frame.origin.z + u * x.z + v * y.z});
    }
    OwnedTrace trace(kestrova_test::makePolyline(square));
    const std::vector<Point3> traceBefore = kestrova_test::positionsOf(trace.t);

    // Places a point by its frame coordinates: u and v in the plane of the square, w along the
    // frame's z axis away from it.
    auto inFrame = [&](double u, double v, double w) {
        const Point3 x = kestrova_test::rowOf(frame.axes, 0), y = kestrova_test::rowOf(frame.axes, 1),
                     z = kestrova_test::rowOf(frame.axes, 2);
        return Point3{frame.origin.x + u * x.x + v * y.x + w * z.x, frame.origin.y + u * x.y + v * y.y + w * z.y,
                      frame.origin.z + u * x.z + v * y.z + w * z.z};
    };
    // The heights 3, -4 and 8 lie well off the square's plane. The answer is still inside, so only
    // u and v count.
    OwnedMesh inside(finalised({{inFrame(-1, -1, 3), inFrame(2, -1, -4), inFrame(0, 4, 8)}}));
    // The second corner has u = 7, beyond the square's side at u = 5, while the other two lie
    // inside. A single corner outside is enough for the answer 0.
    OwnedMesh crossing(finalised({{inFrame(-1, -1, 0), inFrame(7, -1, 0), inFrame(0, 4, 0)}}));
    ASSERT_TRUE(inside.m && crossing.m);
    // Neither 0 nor 1, so the check shows that the call itself wrote the answer.
    int flag = -1;
    EXPECT_EQ(MESHIsInsideTrace(&frame, trace.t, inside.m, &flag), KRT_OK);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(MESHIsInsideTrace(&frame, trace.t, crossing.m, &flag), KRT_OK);
    EXPECT_EQ(flag, 0);

    // The vertex outside no longer counts once deleted, or once it has no edges.
    crossing->vertices[1].flags |= MESH_VERTEX_DELETED;
    EXPECT_EQ(MESHIsInsideTrace(&frame, trace.t, crossing.m, &flag), KRT_OK);
    EXPECT_EQ(flag, 1);
    // Undone before the next check, so that the empty edge list alone has to take the vertex out
    // of the count.
    crossing->vertices[1].flags &= ~MESH_VERTEX_DELETED;
    const int count = crossing->vertices[1].edgelistcount;
    crossing->vertices[1].edgelistcount = 0;
    EXPECT_EQ(MESHIsInsideTrace(&frame, trace.t, crossing.m, &flag), KRT_OK);
    EXPECT_EQ(flag, 1);
    crossing->vertices[1].edgelistcount = count;

    // A missing trace or mesh is not an error here: the call returns OK and writes 0, so the
    // return code alone does not tell the caller that anything was tested.
    flag = -1;
    EXPECT_EQ(MESHIsInsideTrace(&frame, nullptr, inside.m, &flag), KRT_OK);
    EXPECT_EQ(flag, 0);
    flag = -1;
    EXPECT_EQ(MESHIsInsideTrace(&frame, trace.t, nullptr, &flag), KRT_OK);
    EXPECT_EQ(flag, 0);

    // The caller's trace stays bit for bit as it was.
    const std::vector<Point3> traceAfter = kestrova_test::positionsOf(trace.t);
    // The sizes must agree first, since the byte comparison reads the same length from both
    // arrays.
    ASSERT_EQ(traceAfter.size(), traceBefore.size());
    EXPECT_EQ(std::memcmp(traceAfter.data(), traceBefore.data(), traceBefore.size() * sizeof(Point3)), 0);
}
