// Building oriented-box trees: the boxes hold their triangles, the shape of
// the hierarchy, the root's orientation against NumPy, degenerate leaves,
// empty and refused builds, aborts and single boxes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "kernel/cam/part_tree.h"
#include "kernel/foundation/run_state.h"
#include "tests/kernel/cam/tree_fixture.h"
#include "tests/kernel/foundation/double_script.h"

namespace {

using namespace treetest;

int liveCount(const Mesh* m)
{
    int n = 0;
    for (int k = 0; k < m->trianglecount; ++k) n += MESHIsLiveTriangle(&m->triangles[k]);
    return n;
}

// The checks every built tree passes: 2n - 1 boxes reached in array order depth first, every leaf one triangle
// and every triangle one leaf, every corner inside every box above it, frames orthonormal.
void expectSoundTree(const PartTree* tree, int live)
{
    ASSERT_EQ(tree->state, PART_TREE_BUILT);
    ASSERT_EQ(tree->count, live);
    ASSERT_EQ(tree->boxCapacity, 2 * live);
    const std::vector<WorldBox> boxes = worldBoxes(tree);
    ASSERT_EQ(static_cast<int>(boxes.size()), 2 * live - 1);
    double extent = 0;
    for (const WorldBox& w : boxes) extent = std::max({extent, w.box->d.x, w.box->d.y, w.box->d.z});
    std::set<int> ids;
    // Boxes are handed out depth first: each inner box, as a preorder walk reaches it, takes the next two for its
    // first and second child.
    int next = 1;
    for (size_t k = 0; k < boxes.size(); ++k) {
        const WorldBox& w = boxes[k];
        EXPECT_EQ(!w.box->first, !w.box->second);
        if (w.box->first) {
            EXPECT_EQ(w.box->first, &tree->boxes[next]);
            EXPECT_EQ(w.box->second, &tree->boxes[next + 1]);
            next += 2;
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double dot = 0;
                for (int r = 0; r < 3; ++r) dot += w.R.m[3 * r + i] * w.R.m[3 * r + j];
                ASSERT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-9) << "box " << k;
            }
        if (w.box->first) {
            EXPECT_EQ(w.box->tri, nullptr);
            continue;
        }
        ASSERT_NE(w.box->tri, nullptr);
        ids.insert(w.box->tri->id);
        EXPECT_EQ(w.box->tri, &tree->tris[w.box->tri->id]);
        // The triangle's corners lie in this leaf and in every box above it.
        for (const Point3& p : cornersOf(w.box->tri->tri))
            for (int b = static_cast<int>(k); b >= 0; b = boxes[b].parent)
                ASSERT_LE(outside(boxes[b], p), 1e-12 * (1 + extent)) << "leaf " << k << " box " << b;
    }
    EXPECT_EQ(static_cast<int>(ids.size()), live);
}

TEST(PartTree, RandomSoupsWithDegenerateTriangles)
{
    std::mt19937 rng(11);
    const SoupKinds kinds{0.1, 0.05, 0.05};
    for (int n : {1, 2, 3, 7, 64, 500, 3000}) {
        OwnedMesh mesh(soupMesh(rng, randomTriangles(rng, n, {10, 4, 1}, 0.8), kinds));
        ASSERT_NE(mesh.m, nullptr);
        const int live = liveCount(mesh.m);
        if (live == 0) continue;
        OwnedTree tree;
        ASSERT_EQ(OBBBuildMeshTree(mesh.m, &tree.t), KRT_OK) << n;
        expectSoundTree(tree.t, live);
        // Triangles enter in index order, deleted ones never.
        int next = 0;
        for (int k = 0; k < mesh->trianglecount; ++k) {
            if (!MESHIsLiveTriangle(&mesh->triangles[k])) continue;
            EXPECT_EQ(tree->tris[next].tri, &mesh->triangles[k]);
            EXPECT_EQ(tree->tris[next].mesh, mesh.m);
            EXPECT_EQ(tree->tris[next].id, next);
            ++next;
        }
    }
}

TEST(PartTree, RootAxisIsNumpysPrincipalAxis)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> angle(-M_PI, M_PI);
    for (int round = 0; round < 6; ++round) {
        // An elongated soup turned at random, so that the principal axis is well defined and not a coordinate axis.
        std::vector<Tri> tris = randomTriangles(rng, 300 + 100 * round, {12, 3, 1}, 0.5, {1, -2, 3});
        Matrix3 r{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        const double a = angle(rng), b = angle(rng);
        const Matrix3 rz{{std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1}};
        const Matrix3 rx{{1, 0, 0, 0, std::cos(b), -std::sin(b), 0, std::sin(b), std::cos(b)}};
        OBBMatMul(&r, &rz, &rx);
        for (Tri& t : tris)
            for (Point3* p : {&t.a, &t.b, &t.c}) OBBMatVec(p, &r, p);
        OwnedMesh mesh(soupMesh(rng, tris, {0.1, 0, 0}));
        ASSERT_NE(mesh.m, nullptr);
        OwnedTree tree;
        ASSERT_EQ(OBBBuildMeshTree(mesh.m, &tree.t), KRT_OK);
        // The reference sees the live triangles as the tree reads them (single-precision corners).
        std::vector<double> flat;
        for (int k = 0; k < tree->count; ++k)
            for (const Point3& p : cornersOf(tree->tris[k].tri)) flat.insert(flat.end(), {p.x, p.y, p.z});
        std::vector<double> ref;
        std::string why;
        ASSERT_TRUE(kestrova_test::runDoubleScript("principal_axis.py", flat, &ref, &why)) << why;
        ASSERT_EQ(ref.size(), 4u);
        ASSERT_LT(ref[3], 0.5) << "the soup is not elongated enough for a clear axis";
        const Matrix3& R = tree->boxes[0].R;
        const double dot = R.m[0] * ref[0] + R.m[3] * ref[1] + R.m[6] * ref[2];
        EXPECT_NEAR(std::fabs(dot), 1.0, 1e-9) << "round " << round;
    }
}

TEST(PartTree, OneTriangleIsALeafRoot)
{
    std::mt19937 rng(1);
    OwnedMesh mesh(meshtest::addTriangles({{{0, 0, 0}, {4, 0, 0}, {1, 2, 0}}}));
    OwnedTree tree;
    ASSERT_EQ(OBBBuildMeshTree(mesh.m, &tree.t), KRT_OK);
    const PartTreeBox& root = tree->boxes[0];
    EXPECT_EQ(root.first, nullptr);
    EXPECT_EQ(root.second, nullptr);
    EXPECT_EQ(root.tri, &tree->tris[0]);
    // First axis along the longest edge (corner 0 to corner 1), third along the normal: a flat box.
    EXPECT_NEAR(std::fabs(root.R.m[0]), 1, 1e-15);
    EXPECT_NEAR(std::fabs(root.R.m[8]), 1, 1e-15);
    EXPECT_NEAR(root.d.x, 2, 1e-15);
    EXPECT_NEAR(root.d.y, 1, 1e-15);
    EXPECT_NEAR(root.d.z, 0, 1e-15);
    EXPECT_NEAR(root.T.x, 2, 1e-15);
    EXPECT_NEAR(root.T.y, 1, 1e-15);
}

TEST(PartTree, TwoTrianglesKeepListOrderWhereverTheyLie)
{
    // The second triangle lies below the first along every axis; the list order still decides.
    OwnedMesh mesh(
        meshtest::addTriangles({{{10, 10, 0}, {11, 10, 0}, {10, 11, 0}}, {{-5, -5, 0}, {-4, -5, 0}, {-5, -4, 0}}}));
    OwnedTree tree;
    ASSERT_EQ(OBBBuildMeshTree(mesh.m, &tree.t), KRT_OK);
    const PartTreeBox& root = tree->boxes[0];
    ASSERT_EQ(root.first, &tree->boxes[1]);
    ASSERT_EQ(root.second, &tree->boxes[2]);
    EXPECT_EQ(root.first->tri->id, 0);
    EXPECT_EQ(root.second->tri->id, 1);
}

TEST(PartTree, CentroidsOnOneSideAreHalvedByPosition)
{
    // Five triangles whose centroids are all exactly the origin: none falls below the mean, so the first child
    // takes the first two.
    std::vector<Tri> tris;
    for (int k = 0; k < 5; ++k) {
        const double a = k + 1, b = k + 2;
        tris.push_back({{a, 0, double(k)}, {0, b, -double(k)}, {-a, -b, 0}});
    }
    OwnedMesh mesh(meshtest::addTriangles(tris));
    OwnedTree tree;
    ASSERT_EQ(OBBBuildMeshTree(mesh.m, &tree.t), KRT_OK);
    expectSoundTree(tree.t, 5);
    // The root's first child holds triangles 0 and 1: an inner box with two leaves.
    const PartTreeBox* first = tree->boxes[0].first;
    ASSERT_NE(first->first, nullptr);
    std::set<int> ids{first->first->tri->id, first->second->tri->id};
    EXPECT_EQ(ids, (std::set<int>{0, 1}));
}

TEST(PartTree, DegenerateLeavesGetSoundFrames)
{
    struct Case {
        const char* name;
        Tri tri;
    };
    const Case cases[] = {
        {"coincident", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}},
        {"collinear", {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}},
        {"collinear, repeated corner", {{0, 0, 5}, {0, 0, 5}, {0, 2, 5}}},
    };
    for (const Case& c : cases) {
        OwnedMesh mesh(meshtest::addTriangles({c.tri}));
        OwnedTree tree;
        ASSERT_EQ(OBBBuildMeshTree(mesh.m, &tree.t), KRT_OK) << c.name;
        expectSoundTree(tree.t, 1);
        const PartTreeBox& root = tree->boxes[0];
        for (double v : root.R.m) EXPECT_TRUE(std::isfinite(v)) << c.name;
        EXPECT_TRUE(std::isfinite(root.d.x) && std::isfinite(root.d.y) && std::isfinite(root.d.z)) << c.name;
        // Collinear corners: the first axis along the line, so the box is a segment.
        if (c.tri.a.x != c.tri.c.x || c.tri.a.y != c.tri.c.y) {
            EXPECT_NEAR(root.d.y, 0, 1e-12) << c.name;
            EXPECT_NEAR(root.d.z, 0, 1e-12) << c.name;
        }
    }
    OwnedMesh mesh(meshtest::addTriangles({{{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}}));
    OwnedTree tree;
    ASSERT_EQ(OBBBuildMeshTree(mesh.m, &tree.t), KRT_OK);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(tree->boxes[0].R.m[k], k % 4 == 0 ? 1.0 : 0.0);
}

TEST(PartTree, MomentsOfATriangle)
{
    TriMoment m;
    const Point3 p{0, 0, 0}, q{2, 0, 0}, r{0, 2, 0};
    OBBTriangleMoment(&m, &p, &q, &r);
    EXPECT_DOUBLE_EQ(m.A, 2);
    EXPECT_DOUBLE_EQ(m.m[0], 2.0 / 3);
    // Second moment of x over the plate: integral x^2 dA = A / 12 (9 cx^2 + sum of corner x^2) = 4/3.
    EXPECT_DOUBLE_EQ(m.s[0], 4.0 / 3);
    EXPECT_DOUBLE_EQ(m.s[1], m.s[3]);
    EXPECT_DOUBLE_EQ(m.s[1], 2.0 / 3);
    // Zero area: the plain sum of the corner products.
    const Point3 a{1, 2, 3};
    OBBTriangleMoment(&m, &a, &a, &a);
    EXPECT_EQ(m.A, 0);
    EXPECT_DOUBLE_EQ(m.s[0], 3);
    EXPECT_DOUBLE_EQ(m.s[5], 18);
    MomentAccum acc;
    OBBClearAccum(&acc);
    OBBTriangleMoment(&m, &p, &q, &r);
    OBBAccumMoment(&acc, &m);
    OBBAccumMoment(&acc, &m);
    Point3 mean;
    OBBAccumMean(&mean, &acc);
    EXPECT_DOUBLE_EQ(mean.x, 2.0 / 3);
    Matrix3 cov;
    OBBAccumCovariance(&cov, &acc);
    // Variance of x over the plate: 4/3 / 2 - (2/3)^2 = 2/9, twice for two copies.
    EXPECT_NEAR(cov.m[0], 2 * 2 * (2.0 / 9), 1e-15);
}

TEST(PartTree, EigenSortedPutsTheLargestFirst)
{
    for (const Matrix3& c : {Matrix3{{1, 0, 0, 0, 2, 0, 0, 0, 3}}, Matrix3{{1, 0, 0, 0, 3, 0, 0, 0, 2}},
                             Matrix3{{3, 0, 0, 0, 1, 0, 0, 0, 2}}, Matrix3{{2, 0, 0, 0, 3, 0, 0, 0, 1}}}) {
        Matrix3 r;
        OBBEigenSorted(&r, &c);
        Point3 axis;
        OBBMatColumn(&axis, &r, 0);
        Point3 image;
        OBBMatVec(&image, &c, &axis);
        EXPECT_NEAR(OBBVecDot(&image, &axis), 3, 1e-15);
    }
}

TEST(PartTree, NoLiveTriangleGivesStatus5AndNoTree)
{
    std::mt19937 rng(3);
    OwnedMesh flagged(soupMesh(rng, randomTriangles(rng, 20, {1, 1, 1}, 0.3), {1.0, 0, 0}));
    OwnedMesh empty(meshtest::addTriangles({}));
    for (Mesh* mesh : {flagged.m, empty.m}) {
        OwnedTree tree;
        // A tree the pointer held before is freed by the build (the leak check would see it otherwise).
        const Point3 x{1, 0, 0}, y{0, 1, 0}, c{0, 0, 0}, s{1, 1, 1};
        ASSERT_EQ(OBBBuildBoxTree(&x, &y, &c, &s, &tree.t), KRT_OK);
        EXPECT_EQ(OBBBuildMeshTree(mesh, &tree.t), OBB_TREE_EMPTY);
        EXPECT_EQ(tree.t, nullptr);
    }
    NewPart part;
    OwnedTree tree;
    EXPECT_EQ(OBBBuildPartTree(part.p, &tree.t), OBB_TREE_EMPTY);
    Mesh* m = soupMesh(rng, randomTriangles(rng, 5, {1, 1, 1}, 0.3), {1.0, 0, 0});
    ASSERT_EQ(PARTAddMesh(m, part.p), KRT_OK);
    EXPECT_EQ(OBBBuildPartTree(part.p, &tree.t), OBB_TREE_EMPTY);
    EXPECT_EQ(tree.t, nullptr);
    EXPECT_EQ(KRTIsOperationRunning(), 0);
}

TEST(PartTree, PartTreeListsEveryMeshInRingOrder)
{
    std::mt19937 rng(8);
    NewPart part;
    std::vector<Mesh*> meshes;
    int live = 0;
    for (int k = 0; k < 3; ++k) {
        Mesh* m = soupMesh(rng, randomTriangles(rng, 40 + 10 * k, {5, 5, 5}, 0.6, {5.0 * k, 0, 0}), {0.2, 0, 0});
        live += liveCount(m);
        ASSERT_EQ(PARTAddMesh(m, part.p), KRT_OK);
        meshes.push_back(m);
    }
    OwnedTree tree;
    ASSERT_EQ(OBBBuildPartTree(part.p, &tree.t), KRT_OK);
    EXPECT_EQ(KRTIsOperationRunning(), 0);
    expectSoundTree(tree.t, live);
    int next = 0;
    for (Mesh* m : meshes)
        for (int k = 0; k < m->trianglecount; ++k)
            if (MESHIsLiveTriangle(&m->triangles[k])) {
                EXPECT_EQ(tree->tris[next].mesh, m);
                EXPECT_EQ(tree->tris[next].tri, &m->triangles[k]);
                ++next;
            }
}

TEST(PartTree, RefusalsLeaveTheRunStateAlone)
{
    OwnedTree tree;
    KRTBeginOperation();
    EXPECT_EQ(OBBBuildPartTree(nullptr, &tree.t), KRT_ERR_ARG);
    EXPECT_EQ(KRTIsOperationRunning(), 1);
    KRTEndOperation();
    NewPart part;
    EXPECT_EQ(OBBBuildPartTree(part.p, nullptr), KRT_ERR_ARG);
    EXPECT_EQ(OBBBuildMeshTree(nullptr, &tree.t), KRT_ERR_ARG);
    EXPECT_EQ(OBBBuildBoxTree(nullptr, nullptr, nullptr, nullptr, &tree.t), KRT_ERR_ARG);
    EXPECT_EQ(tree.t, nullptr);
}

TEST(PartTree, AbortGivesNoTree)
{
    std::mt19937 rng(4);
    OwnedMesh mesh(soupMesh(rng, randomTriangles(rng, 30, {1, 1, 1}, 0.3)));
    OwnedTree tree;
    KRTBeginOperation();
    KRTRequestAbort();
    EXPECT_EQ(OBBBuildMeshTree(mesh.m, &tree.t), KRT_ERR_ABORTED);
    EXPECT_EQ(tree.t, nullptr);
    KRTEndOperation();
    // Without the abort the same mesh builds.
    EXPECT_EQ(OBBBuildMeshTree(mesh.m, &tree.t), KRT_OK);
}

TEST(PartTree, UnreadableTriangleFailsTheBuild)
{
    MeshVertex v[4] = {};
    v[1].x = 1;
    v[2].y = 1;
    v[3].z = 5;
    MeshEdge e0 = meshtest::edgeOf(&v[0], &v[1]), e1 = meshtest::edgeOf(&v[2], &v[3]),
             e2 = meshtest::edgeOf(&v[0], &v[2]);
    MeshTriangle broken = meshtest::triangleOf(&e0, &e1, &e2);
    OwnedTree tree;
    ASSERT_NE(tree.t = OBBCreateTree(), nullptr);
    ASSERT_EQ(OBBBeginTree(tree.t), KRT_OK);
    ASSERT_EQ(OBBAddTriangle(tree.t, nullptr, &broken), KRT_OK);
    EXPECT_EQ(OBBEndTree(tree.t), KRT_ERR_ARG);
    EXPECT_EQ(tree->state, PART_TREE_BEGUN);
    EXPECT_EQ(tree->boxes, nullptr);
}

TEST(PartTree, BuildSequenceStates)
{
    std::mt19937 rng(9);
    OwnedMesh mesh(soupMesh(rng, randomTriangles(rng, 10, {1, 1, 1}, 0.3)));
    OwnedTree tree;
    tree.t = OBBCreateTree();
    ASSERT_NE(tree.t, nullptr);
    EXPECT_EQ(tree->state, PART_TREE_NEW);
    // Triangles only go to a begun tree.
    EXPECT_EQ(OBBAddMeshTriangles(mesh.m, tree.t), KRT_ERR_ARG);
    EXPECT_EQ(OBBBeginTree(tree.t), KRT_OK);
    EXPECT_EQ(OBBEndTree(tree.t), OBB_TREE_EMPTY);
    EXPECT_EQ(tree->state, PART_TREE_BEGUN);
    EXPECT_EQ(OBBBeginTree(tree.t), KRT_ERR_ARG);
    ASSERT_EQ(OBBAddMeshTriangles(mesh.m, tree.t), KRT_OK);
    ASSERT_EQ(OBBAddMeshTriangles(mesh.m, tree.t), KRT_OK);
    EXPECT_EQ(tree->count, 20);
    ASSERT_EQ(OBBEndTree(tree.t), KRT_OK);
    expectSoundTree(tree.t, 20);
    EXPECT_EQ(OBBAddMeshTriangles(mesh.m, tree.t), KRT_ERR_ARG);
    const Point3 x{1, 0, 0}, y{0, 1, 0}, c{0, 0, 0}, s{1, 1, 1};
    EXPECT_EQ(OBBSetSingleBox(&x, &y, &c, &s, tree.t), KRT_ERR_ARG);
    // Begun again, the tree is empty and takes triangles anew.
    EXPECT_EQ(OBBBeginTree(tree.t), KRT_OK);
    EXPECT_EQ(tree->count, 0);
    EXPECT_EQ(tree->boxes, nullptr);
    ASSERT_EQ(OBBSetSingleBox(&x, &y, &c, &s, tree.t), KRT_OK);
    EXPECT_EQ(OBBAddMeshTriangles(mesh.m, tree.t), KRT_ERR_ARG);
}

TEST(PartTree, SingleBoxTakesItsAxesAsGiven)
{
    const Point3 x{0, 2, 0}, y{-1, 0, 0}, c{1, 2, 3}, s{4, 6, 8};
    OwnedTree tree;
    ASSERT_EQ(OBBBuildBoxTree(&x, &y, &c, &s, &tree.t), KRT_OK);
    EXPECT_EQ(tree->single, 1);
    EXPECT_EQ(tree->count, 0);
    EXPECT_EQ(tree->state, PART_TREE_BUILT);
    const PartTreeBox& b = tree->boxes[0];
    const double expect[9] = {0, -1, 0, 2, 0, 0, 0, 0, 2};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(b.R.m[k], expect[k]);
    EXPECT_EQ(b.T.z, 3);
    EXPECT_EQ(b.d.x, 2);
    EXPECT_EQ(b.d.z, 4);
    EXPECT_EQ(b.tri, nullptr);
    EXPECT_EQ(b.first, nullptr);
}

} // namespace
