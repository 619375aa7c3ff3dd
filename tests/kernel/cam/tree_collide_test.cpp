// Overlap queries: the contact set against all pairs under random
// placements, the triangle test against an edge-through-triangle test,
// single boxes, first contacts, refusals, the collector and per-thread
// results.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "kernel/cam/tree_collide.h"
#include "kernel/foundation/chunk_array.h"
#include "tests/kernel/cam/tree_fixture.h"

namespace {

using namespace treetest;
using Pairs = std::vector<std::pair<int, int>>;

// Returns a rotation matrix stored row by row. Normalising four independent normal samples spreads
// the rotations evenly, with no favoured axis. As a check on the signs, w = z = 0.7071 with x = y
// = 0 gives the first row 0, -1, 0 and the second 1, 0, 0, a quarter turn about z.
Matrix3 randomRotation(std::mt19937& rng)
{
    // A random unit quaternion.
    std::normal_distribution<double> g;
    double w = g(rng), x = g(rng), y = g(rng), z = g(rng);
    const double n = std::sqrt(w * w + x * x + y * y + z * z);
    w /= n, x /= n, y /= n, z /= n;
    return Matrix3{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y), 2 * (x * y + w * z),
                    1 - 2 * (x * x + z * z), 2 * (y * z - w * x), 2 * (x * z - w * y), 2 * (y * z + w * x),
                    1 - 2 * (x * x + y * y)}};
}

// Copies the contacts of this thread's last query in the order they were recorded. Take the copy
// before the next query, which replaces them. The ids are positions in each tree's tris array, or
// -1 on the side of a single box.
Pairs contactsOfLastQuery()
{
    Pairs out;
    const ContactPair* c = OBBGetContacts();
    for (int k = 0; k < OBBGetContactCount(); ++k) out.emplace_back(c[k].id1, c[k].id2);
    return out;
}

// Every pair of triangles the triangle test finds touching, the first tree's corners placed in the second's frame
// as the query places them.
Pairs allPairs(const PartTree* t1, const Matrix3& R1, const Point3& T1, double s1, const PartTree* t2,
               const Matrix3& R2, const Point3& T2, double s2)
{
    Matrix3 mR;
    // A point x of the first tree goes to s1 R1 x + T1 in space and from there into the second
    // tree's frame. Collected, that is ms mR x + mT, with mR = R2^T R1 and mT = R2^T (T1 - T2) /
    // s2. Without rotation, s1 = 2, s2 = 4 and an x distance of 8 send x = 1 to 0.5 + 2 = 2.5.
    OBBMatTransposeMul(&mR, &R2, &R1);
    Point3 dt, mT;
    OBBVecSub(&dt, &T1, &T2);
    OBBScaledMatTransposeVec(&mT, 1.0 / s2, &R2, &dt);
    const double ms = s1 / s2;
    std::vector<std::vector<Point3>> q(t2->count);
    // The second tree's corners stay in their own frame, so they are fetched once and not again
    // for each triangle of the first tree.
    for (int j = 0; j < t2->count; ++j) q[j] = cornersOf(t2->tris[j].tri);
    Pairs out;
    for (int i = 0; i < t1->count; ++i) {
        std::vector<Point3> p = cornersOf(t1->tris[i].tri);
        // Each corner is overwritten in place, so the helper has to read the whole input point
        // before it writes the output. The order of operations must match the query's, because
        // pairs that barely touch can change with the rounding.
        for (Point3& x : p) OBBScaledMatVecAdd(&x, ms, &mR, &x, &mT);
        for (int j = 0; j < t2->count; ++j)
            if (OBBTrianglesIntersect(&p[0], &p[1], &p[2], &q[j][0], &q[j][1], &q[j][2])) out.emplace_back(i, j);
    }
    // The loops run upwards in i and then j, so the list is already sorted and can be compared
    // directly with a sorted list of contacts.
    return out;
}

// The tree query must return the same set of pairs as testing all triangles against all others.
// Anything missing means a box test cut off a branch it should have entered; anything extra means
// a leaf pair was recorded without a true triangle hit.
TEST(TreeCollide, RandomPlacementsFindExactlyTheAllPairsContacts)
{
    // The seed is fixed, so a failing size and round can be run again with the same random
    // numbers.
    std::mt19937 rng(2026);
    std::uniform_real_distribution<double> u(-1, 1), logScale(-1, 1);
    const int sizes[][2] = {{200, 200}, {500, 300}, {1000, 200}, {2000, 400}, {300, 2000}, {800, 800}};
    int withContacts = 0;
    for (const auto& size : sizes) {
        OwnedMesh m1(soupMesh(rng, randomTriangles(rng, size[0], {4, 4, 4}, 0.5), {0.05, 0.02, 0.02}));
        OwnedMesh m2(soupMesh(rng, randomTriangles(rng, size[1], {3, 5, 2}, 0.6), {0.05, 0.02, 0.02}));
        OwnedTree t1, t2;
        ASSERT_EQ(OBBBuildMeshTree(m1.m, &t1.t), KRT_OK);
        ASSERT_EQ(OBBBuildMeshTree(m2.m, &t2.t), KRT_OK);
        for (int round = 0; round < 3; ++round) {
            const Matrix3 R1 = randomRotation(rng), R2 = randomRotation(rng);
            // Scales run from 0.1 to 10, so the ratio between the two trees can reach 100 either
            // way. That exercises both the scaling of boxes and the choice of which tree to
            // descend.
            const double s1 = std::pow(10.0, logScale(rng)), s2 = std::pow(10.0, logScale(rng));
            // Placements near enough for the soups to meet.
            const Point3 T1{u(rng), u(rng), u(rng)}, T2{u(rng), u(rng), u(rng)};
            const int n = OBBCollide(t1.t, &R1, &T1, s1, t2.t, &R2, &T2, s2, OBB_ALL_CONTACTS);
            // Refusals are negative codes, so the return value is checked before it is used as a
            // count.
            ASSERT_GE(n, 0);
            Pairs found = contactsOfLastQuery();
            ASSERT_EQ(static_cast<int>(found.size()), n);
            // The query reports in the order of its descent, which need not be by id. Sorting also
            // brings repeated pairs side by side for the next check.
            std::sort(found.begin(), found.end());
            EXPECT_EQ(std::adjacent_find(found.begin(), found.end()), found.end()) << "a pair reported twice";
            const Pairs expected = allPairs(t1.t, R1, T1, s1, t2.t, R2, T2, s2);
            ASSERT_EQ(found, expected) << size[0] << " x " << size[1] << " round " << round;
            withContacts += n > 0;
            // Far fewer box pairs than all pairs of leaves: the descent prunes.
            EXPECT_LT(OBBGetBoxTestCount(), static_cast<int>(t1->count) * t2->count / 4);
        }
    }
    // There are 6 sizes with 3 rounds each, 18 placements in all. Without this bound the test
    // could pass on empty lists alone.
    EXPECT_GE(withContacts, 12) << "the placements should mostly meet";
}

// A reference triangle test of its own kind: two triangles in general position meet exactly when an edge of one
// passes through the other. Unset when the pair lies within `margin` of touching.
struct EdgeTest {
    // Both flags are shared by the six calls made for one pair of triangles. A call can turn
    // decided off or hit on but never back, so start each pair with a new EdgeTest.
    bool decided = true;
    bool hit = false;
};

// Solves for the point where the line from a to b crosses the plane of t. uu and vv are its
// weights along the two triangle sides and tt its position along the edge. For t = (0,0,0),
// (1,0,0), (0,1,0) and an edge from (0.25, 0.25, -1) to (0.25, 0.25, 1), det is -2, uu and vv are
// 0.25 and tt is 0.5: a hit.
void edgeThroughTriangle(const Point3& a, const Point3& b, const Point3 t[3], double margin, EdgeTest* out)
{
    Point3 e1, e2, d, s, h, qv;
    OBBVecSub(&e1, &t[1], &t[0]);
    OBBVecSub(&e2, &t[2], &t[0]);
    OBBVecSub(&d, &b, &a);
    OBBVecCross(&h, &d, &e2);
    const double det = OBBVecDot(&e1, &h);
    // det goes to zero when the edge runs parallel to the plane or the triangle has no area.
    // Returning here also keeps the divisions below away from zero.
    if (std::fabs(det) < margin) {
        out->decided = false;
        return;
    }
    OBBVecSub(&s, &a, &t[0]);
    const double uu = OBBVecDot(&s, &h) / det;
    OBBVecCross(&qv, &s, &e1);
    const double vv = OBBVecDot(&d, &qv) / det, tt = OBBVecDot(&e2, &qv) / det;
    // These five values are zero exactly on the three sides of the triangle and at the two ends of
    // the edge. A value near zero means rounding could tip the answer, so the pair is left out of
    // the comparison.
    for (double m : {uu, vv, 1 - uu - vv, tt, 1 - tt})
        if (std::fabs(m) < margin) out->decided = false;
    // A hit may be set on a pair that is already undecided, so the caller has to look at decided
    // first.
    if (uu >= 0 && vv >= 0 && uu + vv <= 1 && tt >= 0 && tt <= 1) out->hit = true;
}

// Compares two different methods on random pairs in the unit cube. Pairs in exact contact or in
// one plane are not judged here; they are covered by the table of fixed cases in the next test.
TEST(TreeCollide, TriangleTestAgreesWithEdgesThroughTriangles)
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> u(0, 1);
    int compared = 0, hits = 0;
    for (int k = 0; k < 100000; ++k) {
        Point3 p[3], q[3];
        for (Point3& x : p) x = {u(rng), u(rng), u(rng)};
        for (Point3& x : q) x = {u(rng), u(rng), u(rng)};
        EdgeTest ref;
        // Three edges of p against q and three of q against p. Both directions are needed, since
        // one triangle can pierce the other with its edges while none of the other's edges cross
        // it.
        for (int i = 0; i < 3; ++i) {
            edgeThroughTriangle(p[i], p[(i + 1) % 3], q, 1e-9, &ref);
            edgeThroughTriangle(q[i], q[(i + 1) % 3], p, 1e-9, &ref);
        }
        if (!ref.decided) continue;
        ++compared;
        hits += ref.hit;
        ASSERT_EQ(OBBTrianglesIntersect(&p[0], &p[1], &p[2], &q[0], &q[1], &q[2]), ref.hit ? 1 : 0) << "pair " << k;
    }
    // Keeps the margin honest: if it threw out more than about one pair in a hundred, the
    // agreement would prove less.
    EXPECT_GT(compared, 99000);
    // Both answers are well represented.
    EXPECT_GT(hits, compared / 20);
    // Together with the check above, hits must make up between 5 and 95 percent of the pairs, so a
    // test that gave one constant answer could not pass.
    EXPECT_LT(hits, compared - compared / 20);
}

// Settles the borderline cases: touching counts as intersecting, even in a single point, and a gap
// of 1e-9 between parallel planes counts as apart.
TEST(TreeCollide, TouchingTrianglesIntersect)
{
    struct Case {
        const char* name;
        Point3 p[3], q[3];
        int expected;
    };
    // The later rows use repeated or collinear corners. Their cross product is zero, so a test
    // that relies on the triangle's normal has nothing to separate them with and must still tell
    // near from far.
    const Case cases[] = {
        {"shared corner", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {2, 0, 1}, {2, 1, 0}}, 1},
        {"shared edge", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, 1},
        {"corner on a face", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0.5, 0.5, 0}, {1, 1, 1}, {0, 1, 1}}, 1},
        {"coplanar overlapping", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{1, 1, 0}, {-1, 0.5, 0}, {0.5, -1, 0}}, 1},
        {"coplanar apart", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 1, 0}, {2, 1, 0}, {1, 2, 0}}, 0},
        {"parallel planes", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1e-9}, {1, 0, 1e-9}, {0, 1, 1e-9}}, 0},
        // Triangles without a normal: points and segments, near and far.
        {"two far points", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}, 0},
        {"one point twice", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, 1},
        {"point beside a segment", {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}, {{-1, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0},
        {"point on a segment", {{0.5, 0, 0}, {0.5, 0, 0}, {0.5, 0, 0}}, {{-1, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 1},
        {"point beyond a segment's end", {{3, 0, 0}, {3, 0, 0}, {3, 0, 0}}, {{-1, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0},
        {"crossing segments", {{-1, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {{0, -1, 0}, {0, 1, 0}, {0, 0.5, 0}}, 1},
        {"skew segments", {{-1, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {{0, -1, 1}, {0, 1, 1}, {0, 0.5, 1}}, 0},
        {"lines meet beyond an end", {{-1, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {{3, -1, 0}, {3, 1, 0}, {3, 0, 0}}, 0},
        {"parallel segments apart", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}}, 0},
        {"collinear segments overlapping", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{1.5, 0, 0}, {3, 0, 0}, {4, 0, 0}}, 1},
        {"segment in a triangle's plane, outside",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}},
         0},
        {"segment in a triangle's plane, across",
         {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
         {{-1, 0.5, 0}, {1, 0.5, 0}, {3, 0.5, 0}},
         1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OBBTrianglesIntersect(&c.p[0], &c.p[1], &c.p[2], &c.q[0], &c.q[1], &c.q[2]), c.expected) << c.name;
        // The answer must not depend on which triangle comes first.
        EXPECT_EQ(OBBTrianglesIntersect(&c.q[0], &c.q[1], &c.q[2], &c.p[0], &c.p[1], &c.p[2]), c.expected) << c.name;
    }
}

// A random triangle soup with its tree, plus room for a single-box tree and an identity placement
// to pass to queries.
struct Scene {
    OwnedMesh mesh;
    OwnedTree tree;
    OwnedTree block;
    Matrix3 I{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    Point3 zero{0, 0, 0};
    explicit Scene(int n, unsigned seed = 17)
    {
        std::mt19937 rng(seed);
        mesh.m = soupMesh(rng, randomTriangles(rng, n, {4, 4, 4}, 0.5));
        // The constructor and makeBlock use EXPECT because a constructor cannot use the returning
        // ASSERT macros. A failed build is reported and the test goes on.
        EXPECT_EQ(OBBBuildMeshTree(mesh.m, &tree.t), KRT_OK);
    }
    // Builds a box aligned with the axes. Size is the full extent, so 0.2 in z reaches from -0.1
    // to 0.1. One test calls this twice on the same scene, so the build has to accept a block that
    // already holds a tree.
    void makeBlock(Point3 centre, Point3 size)
    {
        const Point3 x{1, 0, 0}, y{0, 1, 0};
        EXPECT_EQ(OBBBuildBoxTree(&x, &y, &centre, &size, &block.t), KRT_OK);
    }
};

// A box tree has no triangles. Its side of a contact is recorded as -1, and a hit there means that
// the box reaches the leaf's box, not that it touches the triangle itself.
TEST(TreeCollide, SingleBoxAgainstTriangles)
{
    Scene scene(300);
    // A block around the whole soup: every triangle once, -1 on the block's side.
    scene.makeBlock({0, 0, 0}, {20, 20, 20});
    const int n = OBBCollideInPlace(scene.block.t, scene.tree.t, OBB_ALL_CONTACTS);
    ASSERT_EQ(n, scene.tree->count);
    std::set<int> ids;
    for (const auto& [a, b] : contactsOfLastQuery()) {
        EXPECT_EQ(a, -1);
        ids.insert(b);
    }
    // As many different ids as contacts means that no triangle was reported twice.
    EXPECT_EQ(static_cast<int>(ids.size()), n);
    // The other order puts -1 second.
    ASSERT_EQ(OBBCollideInPlace(scene.tree.t, scene.block.t, OBB_ALL_CONTACTS), n);
    for (const auto& [a, b] : contactsOfLastQuery()) {
        EXPECT_GE(a, 0);
        EXPECT_EQ(b, -1);
    }
    // A thin slab meets only the leaves whose boxes reach it; each of those reaches it.
    scene.makeBlock({0, 0, 0}, {20, 20, 0.2});
    const int slab = OBBCollideInPlace(scene.block.t, scene.tree.t, OBB_ALL_CONTACTS);
    EXPECT_GT(slab, 0);
    EXPECT_LT(slab, n);
    for (const auto& [a, b] : contactsOfLastQuery()) {
        double lo = 1e300, hi = -1e300;
        for (const Point3& p : cornersOf(scene.tree->tris[b].tri)) lo = std::min(lo, p.z), hi = std::max(hi, p.z);
        // Leaf boxes may be tilted, so a leaf reaches a little beyond its triangle's z range, never far.
        EXPECT_LT(lo, 0.1 + 0.5);
        EXPECT_GT(hi, -0.1 - 0.5);
    }
    // Two blocks that overlap record nothing.
    OwnedTree other;
    const Point3 x{1, 0, 0}, y{0, 1, 0}, c{0.5, 0, 0}, s{1, 1, 1};
    ASSERT_EQ(OBBBuildBoxTree(&x, &y, &c, &s, &other.t), KRT_OK);
    EXPECT_EQ(OBBCollideInPlace(scene.block.t, other.t, OBB_ALL_CONTACTS), 0);
    // Two roots that are both leaves take one box test. The count is per query, otherwise the
    // tests of the slab query would still be in it.
    EXPECT_EQ(OBBGetBoxTestCount(), 1);
}

TEST(TreeCollide, ApartRootsAndFirstContact)
{
    Scene a(200, 1), b(200, 2);
    const Point3 far{100, 0, 0};
    EXPECT_EQ(OBBCollide(a.tree.t, &a.I, &a.zero, 1, b.tree.t, &a.I, &far, 1, OBB_ALL_CONTACTS), 0);
    // The soups lie around the origin and the second is moved 100 away, so the two root boxes
    // settle the query without any descent.
    EXPECT_EQ(OBBGetBoxTestCount(), 1);
    const int all = OBBCollideInPlace(a.tree.t, b.tree.t, OBB_ALL_CONTACTS);
    // More than one contact is needed, or stopping at the first would look the same as a full
    // query.
    ASSERT_GT(all, 1);
    // Left unsorted on purpose, because the last check compares the order in which contacts are
    // found.
    const Pairs every = contactsOfLastQuery();
    EXPECT_EQ(OBBCollideInPlace(a.tree.t, b.tree.t, OBB_FIRST_CONTACT), 1);
    // The first contact is the first of the full query's order.
    EXPECT_EQ(contactsOfLastQuery().front(), every.front());
}

TEST(TreeCollide, SelfQueryHoldsEveryTriangleAndItsNeighbours)
{
    // A finalised grid of triangles: neighbours share corners.
    std::vector<Tri> tris;
    // A 6 by 6 field of squares, each cut along a diagonal, 72 triangles in all. The height of a
    // corner comes from the same product 0.1 * i * j in each square that has it, so shared corners
    // are equal to the last bit.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            const Point3 a{double(i), double(j), 0.1 * i * j}, b{i + 1.0, double(j), 0.1 * (i + 1) * j},
                c{i + 1.0, j + 1.0, 0.1 * (i + 1) * (j + 1)}, d{double(i), j + 1.0, 0.1 * i * (j + 1)};
            tris.push_back({a, b, c});
            tris.push_back({a, c, d});
        }
    OwnedMesh mesh(meshtest::finalised(tris));
    OwnedTree tree;
    ASSERT_EQ(OBBBuildMeshTree(mesh.m, &tree.t), KRT_OK);
    OBBCollideInPlace(tree.t, tree.t, OBB_ALL_CONTACTS);
    std::set<std::pair<int, int>> found;
    for (const auto& p : contactsOfLastQuery()) found.insert(p);
    for (int i = 0; i < tree->count; ++i) {
        const std::vector<Point3> pi = cornersOf(tree->tris[i].tri);
        for (int j = 0; j < tree->count; ++j) {
            const std::vector<Point3> pj = cornersOf(tree->tris[j].tri);
            bool shares = false;
            for (const Point3& x : pi)
                for (const Point3& y : pj) shares = shares || (x.x == y.x && x.y == y.y && x.z == y.z);
            if (shares) {
                EXPECT_TRUE(found.count({i, j})) << i << " " << j;
            }
        }
    }
}

// A refused query must leave the contacts and the box test count of the last good one as they
// were. Callers therefore have to check the return code, as the stored results alone do not show
// that a query failed.
TEST(TreeCollide, RefusedQueriesKeepTheLastResults)
{
    Scene a(150, 3), b(150, 4);
    const int n = OBBCollideInPlace(a.tree.t, b.tree.t, OBB_ALL_CONTACTS);
    ASSERT_GT(n, 0);
    const Pairs before = contactsOfLastQuery();
    const int tests = OBBGetBoxTestCount();
    OwnedTree begun;
    // Created and begun but never finished, so the tree exists and still has to be refused.
    begun.t = OBBCreateTree();
    ASSERT_EQ(OBBBeginTree(begun.t), KRT_OK);
    const double nan = std::nan("");
    struct Case {
        const char* name;
        const PartTree* t1;
        double s1, s2;
    };
    // NaN fails every comparison, so a check written as scale <= 0 would let it through, and
    // infinity would pass a check for positive values alone.
    const Case cases[] = {{"tree not built", begun.t, 1, 1}, {"no tree", nullptr, 1, 1},
                          {"zero scale", a.tree.t, 0, 1},    {"negative scale", a.tree.t, 1, -2},
                          {"NaN scale", a.tree.t, nan, 1},   {"infinite scale", a.tree.t, 1, INFINITY}};
    for (const Case& c : cases) {
        EXPECT_EQ(OBBCollide(c.t1, &a.I, &a.zero, c.s1, b.tree.t, &a.I, &a.zero, c.s2, 1), KRT_ERR_ARG) << c.name;
        EXPECT_EQ(contactsOfLastQuery(), before) << c.name;
        EXPECT_EQ(OBBGetBoxTestCount(), tests) << c.name;
    }
    EXPECT_EQ(OBBCollide(a.tree.t, nullptr, &a.zero, 1, b.tree.t, &a.I, &a.zero, 1, 1), KRT_ERR_ARG);
}

// The collector runs a full query itself and turns the recorded ids into triangle pointers. The
// lists run in parallel: entry k of both comes from contact k, so a triangle with several contacts
// appears several times.
TEST(TreeCollide, CollectorListsTouchingTriangles)
{
    Scene a(150, 5), b(150, 6);
    ChunkPtrArray *l1 = nullptr, *l2 = nullptr;
    ASSERT_EQ(ARRChunkPtrCreate(16, &l1), KRT_OK);
    ASSERT_EQ(ARRChunkPtrCreate(16, &l2), KRT_OK);
    ASSERT_EQ(OBBCollectTouchingTriangles(a.tree.t, b.tree.t, l1, l2), KRT_OK);
    const Pairs contacts = contactsOfLastQuery();
    ASSERT_GT(contacts.size(), 0u);
    ASSERT_EQ(l1->count, static_cast<int>(contacts.size()));
    ASSERT_EQ(l2->count, static_cast<int>(contacts.size()));
    for (size_t k = 0; k < contacts.size(); ++k) {
        EXPECT_EQ(ARRChunkPtrGetAt(l1, static_cast<int>(k)), a.tree->tris[contacts[k].first].tri);
        EXPECT_EQ(ARRChunkPtrGetAt(l2, static_cast<int>(k)), b.tree->tris[contacts[k].second].tri);
    }
    // One list may be left out.
    ASSERT_EQ(OBBCollectTouchingTriangles(a.tree.t, b.tree.t, nullptr, l2), KRT_OK);
    // The second list was already filled by the first call. An unchanged count shows that the
    // collector empties a list before filling it.
    EXPECT_EQ(l2->count, static_cast<int>(contacts.size()));
    // A refused query empties the lists and does not read the contacts left from before.
    OwnedTree begun;
    begun.t = OBBCreateTree();
    ASSERT_EQ(OBBBeginTree(begun.t), KRT_OK);
    // The contacts of the previous query are still stored after a refusal, so the collector has to
    // look at the query's result before it reads them.
    EXPECT_EQ(OBBCollectTouchingTriangles(begun.t, b.tree.t, l1, l2), KRT_ERR_ARG);
    EXPECT_EQ(l1->count, 0);
    EXPECT_EQ(l2->count, 0);
    // Against a single box only the triangle side is listed.
    a.makeBlock({0, 0, 0}, {20, 20, 20});
    ASSERT_EQ(OBBCollectTouchingTriangles(a.block.t, b.tree.t, l1, l2), KRT_OK);
    // The id -1 stands for no triangle and must not be used as an index. The lists then no longer
    // match entry for entry, since the first stays empty.
    EXPECT_EQ(l1->count, 0);
    EXPECT_EQ(l2->count, b.tree->count);
    ARRChunkPtrFree(l1);
    ARRChunkPtrFree(l2);
}

// Contacts and counts are kept per thread. Results must be read on the thread that ran the query,
// and a query elsewhere does not disturb them.
TEST(TreeCollide, EachThreadReadsItsOwnLastQuery)
{
    Scene a(200, 7), b(200, 8);
    const int here = OBBCollideInPlace(a.tree.t, b.tree.t, OBB_ALL_CONTACTS);
    ASSERT_GT(here, 0);
    const Pairs mine = contactsOfLastQuery();
    // Starting at -1 tells a value the thread wrote, which should be 0, from one it never reached.
    int there = -1, thereCount = -1;
    std::thread other([&] {
        // A fresh thread has no results yet, then its own.
        thereCount = OBBGetContactCount();
        const Point3 far{100, 0, 0};
        there = OBBCollide(a.tree.t, &a.I, &a.zero, 1, b.tree.t, &a.I, &far, 1, OBB_ALL_CONTACTS);
    });
    // The join comes before the reads, so both values are complete and there is no race on them.
    other.join();
    EXPECT_EQ(thereCount, 0);
    EXPECT_EQ(there, 0);
    EXPECT_EQ(contactsOfLastQuery(), mine);
}

} // namespace
