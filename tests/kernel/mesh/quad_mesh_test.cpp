/*
 * Checks the meshes made from quadtrees over a surface's (u, v) domain, and those made from grids
 * of u and v values. The main path builds a tree, balances it so that no leaf side meets more than
 * two leaves, numbers the corners and then lists triangles by those numbers. Numbering stores the
 * ids in the tree's cells, so it has to come before the triangles are read. The results are tested
 * for cracks, for orientation and for their distance from the surface. Further tests split a
 * one-leaf tree by hand to reach chosen neighbour patterns, and compare the grid's cut values with
 * the quadtree's.
 */
#include "kernel/mesh/quad_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "kernel/foundation/nlib_data.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/surface_grid.h"
#include "tests/kernel/curves/surface_fixture.h"
#include "tests/kernel/mesh/facet_deviation.h"

namespace {

using namespace surface_test;

// Frees the mesh at scope end, which also covers tests that an ASSERT leaves early. Copying is
// deleted because two owners would free the same mesh twice.
struct OwnedQuadMesh {
    Mesh* mesh = nullptr;
    OwnedQuadMesh() = default;
    OwnedQuadMesh(const OwnedQuadMesh&) = delete;
    OwnedQuadMesh& operator=(const OwnedQuadMesh&) = delete;
    ~OwnedQuadMesh() { MESHFree(&mesh); }
};

// Only the temporary ring is freed here. The returned cells still belong to the tree, so the
// pointers are good only while it lives and must not be freed by the caller.
std::vector<QuadNode*> leavesOf(const QuadNode* root)
{
    QuadRingNode* ring = nullptr;
    EXPECT_EQ(FACETQuadListLeaves(root, &ring), KRT_OK);
    std::vector<QuadNode*> out;
    LSTForEachNode(ring, [&](QuadRingNode* n) { out.push_back(n->cell); });
    LSTNodeFreeAll(&ring);
    return out;
}

// The balanced, numbered tree's vertices and triangles.
struct Facets {
    int vertices = 0;
    // Two doubles per vertex: vertex k is at uv[2k], uv[2k + 1].
    std::vector<double> uv;
    // Three vertex ids per triangle, in the order that sets its orientation.
    std::vector<int> ids;
    int triangles = 0;
};

// Copies the kernel's arrays into vectors and frees them, so the result outlives the tree. Pass
// balance as false to read the tree exactly as it stands; it must then be balanced already.
Facets facetsOf(QuadNode* root, bool balance = true)
{
    Facets f;
    if (balance) {
        EXPECT_EQ(FACETQuadBalance(root), KRT_OK);
    }
    ElemArray* uv = nullptr;
    EXPECT_EQ(FACETQuadNumberVertices(root, &f.vertices, &uv), KRT_OK);
    if (uv) f.uv.assign(static_cast<double*>(uv->data), static_cast<double*>(uv->data) + uv->count);
    ARRFree(uv);
    ElemArray* indices = nullptr;
    EXPECT_EQ(FACETQuadTriangles(root, &f.triangles, &indices), KRT_OK);
    if (indices) f.ids.assign(static_cast<int*>(indices->data), static_cast<int*>(indices->data) + indices->count);
    ARRFree(indices);
    return f;
}

// Half the cross product of the two sides leaving the first corner, positive when
// counter-clockwise. For (0, 0), (1, 0), (1, 1) it is (1 * 1 - 1 * 0) / 2 = 0.5.
double signedArea(const Facets& f, int t)
{
    const int a = f.ids[3 * t], b = f.ids[3 * t + 1], c = f.ids[3 * t + 2];
    const double ax = f.uv[2 * a], ay = f.uv[2 * a + 1];
    return ((f.uv[2 * b] - ax) * (f.uv[2 * c + 1] - ay) - (f.uv[2 * c] - ax) * (f.uv[2 * b + 1] - ay)) / 2;
}

// Every leaf side touches at most two leaves; every (u, v) has one id; every triangle is counter-clockwise; every
// edge is used once each way, except edges on the domain's boundary (once).
void expectCrackFree(const QuadNode* root, const Facets& f)
{
    // Sides are numbered 0 south, 1 east, 2 north, 3 west. The ASSERTs here leave only this
    // helper, not the test that called it.
    for (QuadNode* leaf : leavesOf(root))
        for (int d = 0; d < 4; ++d) {
            int n = 0;
            ASSERT_EQ(FACETQuadCountSideLeaves(d, leaf, &n), KRT_OK);
            ASSERT_LE(n, 2) << "side " << d << " of a leaf";
        }
    ASSERT_EQ(int(f.uv.size()), 2 * f.vertices);
    ASSERT_EQ(int(f.ids.size()), 3 * f.triangles);
    // Compares coordinates exactly. If neighbouring cells gave their common corner two ids, the
    // set would come out smaller than the vertex count.
    std::set<std::pair<double, double>> distinct;
    for (int k = 0; k < f.vertices; ++k) distinct.insert({f.uv[2 * k], f.uv[2 * k + 1]});
    EXPECT_EQ(int(distinct.size()), f.vertices) << "one id per corner";
    // Corner 0 of the root is its south-west end and corner 2 its north-east end, so the two span
    // the whole domain.
    Point3 lo{}, hi{};
    FACETQuadCorner(0, root, &lo);
    FACETQuadCorner(2, root, &hi);
    // Counts each edge by direction. Two counter-clockwise triangles sharing an edge run it in
    // opposite directions, so a count of 2 would mean a flipped or overlapping triangle.
    std::map<std::pair<int, int>, int> directed;
    for (int t = 0; t < f.triangles; ++t) {
        ASSERT_GT(signedArea(f, t), 0.0) << "triangle " << t;
        for (int k = 0; k < 3; ++k) ++directed[{f.ids[3 * t + k], f.ids[3 * t + (k + 1) % 3]}];
    }
    // Both ends must lie on the same side of the domain; an edge cutting from one side to another
    // is interior.
    auto onBoundary = [&](int a, int b) {
        const double ua = f.uv[2 * a], va = f.uv[2 * a + 1], ub = f.uv[2 * b], vb = f.uv[2 * b + 1];
        return (ua == ub && (ua == lo.x || ua == hi.x)) || (va == vb && (va == lo.y || va == hi.y));
    };
    int boundary = 0;
    for (const auto& [edge, count] : directed) {
        ASSERT_EQ(count, 1) << "edge " << edge.first << "-" << edge.second << " used twice the same way";
        // A crack shows up here: if one cell uses the edge a-b while its neighbour uses a-m and
        // m-b, none of the three finds its reverse, and an interior edge without one fails.
        if (!directed.count({edge.second, edge.first})) {
            ASSERT_TRUE(onBoundary(edge.first, edge.second))
                << "open edge " << edge.first << "-" << edge.second << " inside the domain: a crack";
            ++boundary;
        }
    }
    // Without this, a result holding no triangles would pass every loop above.
    EXPECT_GT(boundary, 0);
}

Point3 evaluate(const KdrSurface& s, double u, double v) { return facet_deviation::surfaceAt(s.surface, u, v); }

double largestDeviation(const KdrSurface& s, const Facets& f)
{
    return facet_deviation::largestDeviation(s.surface, f.uv, f.ids);
}

// ---- Crack-free and within the tolerance ----

struct SurfaceCase {
    const char* name;
    // Builds the surface on the stack it is given, so that stack must outlive the surface.
    KdrSurface (*make)(NlibStack*);
};

TEST(QuadMesh, CrackFreeAndWithinTheToleranceOnEveryShape)
{
    const SurfaceCase shapes[] = {
        {"bicubic bump", bump}, {"crease at a full knot", crease}, {"pole", pole}, {"closed cylinder", cylinder}};
    for (const auto& shape : shapes)
        for (double tol : {0.1, 0.01, 0.001}) {
            SCOPED_TRACE(std::string(shape.name) + " at " + std::to_string(tol));
            OwnedStack stack;
            const KdrSurface s = shape.make(stack);
            OwnedTree tree;
            ASSERT_EQ(FACETBuildUntrimmedQuadtree(tol, &s, &tree.root), KRT_OK);
            const Facets f = facetsOf(tree.root);
            expectCrackFree(tree.root, f);
            const double worst = largestDeviation(s, f);
            std::printf("%-22s tol %-6g triangles %6d largest deviation %.3g (%.2f tol)\n", shape.name, tol,
                        f.triangles, worst, worst / tol);
            // The sampled deviation may pass the tolerance by a tenth: up to 0.011 for a tolerance
            // of 0.01.
            EXPECT_LE(worst, 1.1 * tol);
        }
}

TEST(QuadMesh, MeshOfTheTreeMatchesItsFacets)
{
    OwnedStack stack;
    const KdrSurface s = bump(stack);
    OwnedTree tree;
    ASSERT_EQ(FACETBuildUntrimmedQuadtree(0.01, &s, &tree.root), KRT_OK);
    OwnedQuadMesh mesh;
    ASSERT_EQ(FACETMeshUntrimmedQuadtree(L"TestMesh", &s, tree.root, &mesh.mesh), KRT_OK);
    // The tree stays balanced and numbered: reading it again gives the same facets.
    const Facets f = facetsOf(tree.root, false);
    EXPECT_EQ(mesh.mesh->trianglecount, f.triangles);
    EXPECT_EQ(mesh.mesh->vertexcount, f.vertices);
    // Compares every seventh vertex for exact equality, which holds only if mesh vertex k was
    // evaluated at the k-th numbered (u, v).
    for (int k = 0; k < f.vertices; k += 7) {
        const Point3 p = evaluate(s, f.uv[2 * k], f.uv[2 * k + 1]);
        EXPECT_EQ(mesh.mesh->vertices[k].x, p.x);
        EXPECT_EQ(mesh.mesh->vertices[k].z, p.z);
    }
    Mesh* none = nullptr;
    // A surface without a record and a missing tree are both refused, and the output pointer stays
    // null.
    const KdrSurface empty{};
    EXPECT_EQ(FACETMeshUntrimmedQuadtree(L"TestMesh", &empty, tree.root, &none), KRT_ERR_ARG);
    EXPECT_EQ(FACETMeshUntrimmedQuadtree(L"TestMesh", &s, nullptr, &none), KRT_ERR_ARG);
    EXPECT_EQ(none, nullptr);
}

TEST(QuadMesh, CornerJustOutsideTheDomainIsSnappedBeforeItIsEvaluated)
{
    OwnedStack stack;
    // 0.1 rounds up in single precision, so the NE corner lies past the domain's u and v ends.
    const KdrSurface s = plane(stack, 0.0, 0.1, 0.0, 0.1);
    // The test depends on this rounding: with a bound that rounded down, the corner would lie
    // inside the domain and nothing would need snapping.
    ASSERT_GT(double(float(0.1)), 0.1);
    OwnedTree tree;
    ASSERT_EQ(FACETBuildUntrimmedQuadtree(0.5, &s, &tree.root), KRT_OK);
    OwnedQuadMesh mesh;
    ASSERT_EQ(FACETMeshUntrimmedQuadtree(L"TestMesh", &s, tree.root, &mesh.mesh), KRT_OK);
    ASSERT_EQ(mesh.mesh->vertexcount, 4);
    // Vertex 2 is the north-east corner. EXPECT_DOUBLE_EQ allows four units in the last place, far
    // less than the single-precision excess of about 1.5e-9 in u would cause.
    EXPECT_DOUBLE_EQ(mesh.mesh->vertices[2].x, 1.0);
    EXPECT_DOUBLE_EQ(mesh.mesh->vertices[2].y, 1.0);
}

// ---- Fine nets ----

// A 24 x 24 bicubic net over 10 x 10 with uniform interior knots. Its points sit either evenly (x = 10 i / 23, so
// (u, v) runs unevenly near the clamped ends) or at the knots' averages (so the map from (u, v) to (x, y) is
// linear and a plane stays one cell).
constexpr int kFineNet = 24;

// z receives both the indices and the position of each control point, so a caller can raise a
// single point by index or shape the net by x and y.
KdrSurface fineNet(NlibStack* stack, bool evenPoints, const std::function<double(int, int, double, double)>& z)
{
    std::vector<double> interior;
    // Gives 20 interior knots, k / 21. With four at each clamped end that makes 28, the 24 + 3 + 1
    // a cubic with 24 control points needs.
    for (int k = 1; k < kFineNet - 3; ++k) interior.push_back(double(k) / (kFineNet - 3));
    const std::vector<double> knots = clamped(3, interior);
    // The two placements differ most near the ends. For i = 1 the even one gives 10 / 23, about
    // 0.43, while the knot average gives 10 * (0 + 0 + 1 / 21) / 3, about 0.16.
    auto place = [&](int i) {
        return evenPoints ? 10.0 * i / (kFineNet - 1) : 10.0 * (knots[i + 1] + knots[i + 2] + knots[i + 3]) / 3;
    };
    Net net(kFineNet, std::vector<NlibPoint>(kFineNet));
    for (int i = 0; i < kFineNet; ++i)
        for (int j = 0; j < kFineNet; ++j) net[i][j] = {place(i), place(j), z(i, j, place(i), place(j))};
    return makeSurface(stack, 3, 3, knots, knots, net);
}

struct FineNetCase {
    const char* name;
    bool evenPoints;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    double (*z)(int i, int j, double x, double y);
    double tolerance;
    int steps;        // barycentric samples per triangle side: fine enough to find a bump between coarse vertices
    int maxTriangles; // 0: no bound
};

// A bump narrower than a cell could pass the flatness samples (a flat cell over many knot spans, the bump between
// its iso-lines), and a triangle of a fan from a side's middle could stray where the cell's plain pair did not.
TEST(QuadMesh, FineNetWithANarrowBumpStaysWithinTheTolerance)
{
    // A raised point of 0.05 lifts the surface by at most 0.05 * (2 / 3) * (2 / 3), about 0.022,
    // since a uniform cubic basis function peaks at 2 / 3. That is over twice the tolerance of
    // 0.01, so leaving the plane as one flat cell would fail. The lift covers just 4 of the 21
    // knot spans each way.
    const FineNetCase cases[] = {
        {"tilted plane with a Gaussian bump", true,
         [](int, int, double x, double y) {
             // The bump drops to 1 / e of its height about 0.89 from its centre (7, 3), roughly
             // two spacings of the even net.
             return 0.05 * x + 0.02 * y + 0.8 * std::exp(-((x - 7) * (x - 7) + (y - 3) * (y - 3)) / 0.8);
         },
         0.005, 4, 0},
        {"plane with one raised point (10, 4)", false,
         [](int i, int j, double, double) { return i == 10 && j == 4 ? 0.05 : 0.0; }, 0.01, 48, 0},
        {"plane with one raised point (7, 12)", false,
         [](int i, int j, double, double) { return i == 7 && j == 12 ? 0.05 : 0.0; }, 0.01, 48, 0},
        {"plane", false, [](int, int, double, double) { return 0.0; }, 0.01, 6, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedStack stack;
        const KdrSurface s = fineNet(stack, c.evenPoints, c.z);
        OwnedTree tree;
        ASSERT_EQ(FACETBuildUntrimmedQuadtree(c.tolerance, &s, &tree.root), KRT_OK);
        const Facets f = facetsOf(tree.root);
        expectCrackFree(tree.root, f);
        const double worst = facet_deviation::largestDeviation(s.surface, f.uv, f.ids, c.steps);
        std::printf("%-38s tol %-6g triangles %6d largest deviation %.3g (%.2f tol)\n", c.name, c.tolerance,
                    f.triangles, worst, worst / c.tolerance);
        EXPECT_LE(worst, 1.1 * c.tolerance);
        // Only the plain plane sets a bound: its two triangles prove that the finer sampling does
        // not split a cell that is already flat.
        if (c.maxTriangles) {
            EXPECT_LE(f.triangles, c.maxTriangles);
        }
    }
}

// ---- Trees made by hand ----

struct PlaneTree : ::testing::Test {
    // Declared before the surface built on it and the tree, so it is destroyed after both.
    OwnedStack stack;
    KdrSurface surface{};
    OwnedTree tree;
    void SetUp() override
    {
        surface = plane(stack);
        ASSERT_EQ(FACETBuildUntrimmedQuadtree(0.1, &surface, &tree.root), KRT_OK);
        // The hand-made splits start from a single leaf, which a plane gives at this tolerance.
        ASSERT_TRUE(FACETQuadIsLeaf(tree.root));
    }
    // Kind 3 makes four quarters, kind 1 a left and a right half. The returned node is the one
    // passed in, now a parent.
    static QuadNode* split(int kind, QuadNode* leaf)
    {
        EXPECT_EQ(FACETQuadSplitLeaf(kind, leaf, nullptr), KRT_OK);
        return leaf;
    }
    // The leaf of a 4 x 4 grid at column i, row j.
    QuadNode* cell(int i, int j) const
    {
        // Turns column and row into a child slot, slots running counter-clockwise from the
        // south-west. For cell(1, 2) the big cell is quarter[0][1] = 3, north-west, and inside it
        // quarter[1][0] = 1, south-east. The tree must have been through makeGrid4 first.
        const int quarter[2][2] = {{0, 3}, {1, 2}};
        const QuadNode* big = tree.root->children[quarter[i / 2][j / 2]];
        return big->children[quarter[i % 2][j % 2]];
    }
    void makeGrid4()
    {
        split(3, tree.root);
        for (QuadNode* child : tree.root->children) split(3, child);
    }
};

TEST_F(PlaneTree, OneLeafGivesFourVerticesAndTwoTriangles)
{
    const Facets f = facetsOf(tree.root);
    EXPECT_EQ(f.vertices, 4);
    // Corners are numbered counter-clockwise from the south-west, and both triangles share the
    // diagonal from 0 to 2.
    EXPECT_EQ(f.uv, (std::vector<double>{0, 0, 1, 0, 1, 1, 0, 1}));
    EXPECT_EQ(f.ids, (std::vector<int>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(tree.root->cornerIds[2], 2);
    OwnedQuadMesh brute;
    ASSERT_EQ(FACETBruteForceMesh(&surface, tree.root, &brute.mesh), KRT_OK);
    EXPECT_EQ(brute.mesh->trianglecount, 2);
    Mesh* none = nullptr;
    // No tree counts as success with no mesh here, unlike FACETMeshUntrimmedQuadtree, which
    // returns KRT_ERR_ARG.
    EXPECT_EQ(FACETBruteForceMesh(&surface, nullptr, &none), KRT_OK);
    EXPECT_EQ(none, nullptr);
}

TEST_F(PlaneTree, FourLeavesShareTheirMiddleVertex)
{
    split(3, tree.root);
    const Facets f = facetsOf(tree.root);
    // Sixteen leaf corners fall together into a 3 x 3 grid of nine vertices.
    EXPECT_EQ(f.vertices, 9);
    const int middle = tree.root->children[0]->cornerIds[2];
    // Each quarter meets the middle at the corner opposite its own slot: the south-west one at
    // corner 2, the south-east one at corner 3.
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(tree.root->children[slot]->cornerIds[(slot + 2) % 4], middle);
    EXPECT_EQ(f.uv[2 * middle], 0.5);
    EXPECT_EQ(f.uv[2 * middle + 1], 0.5);
    expectCrackFree(tree.root, f);
}

// Bit d of the type says that side d has a middle vertex, because the cell across it is split.
// Type 5, for example, has bits 0 and 2 set, so the south and north neighbours are split.
TEST_F(PlaneTree, SixteenFansTileTheirCellAndUseEveryMiddleVertex)
{
    for (int type = 0; type < 16; ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        // The splits of the previous type would otherwise carry over, so every type starts from a
        // new tree.
        FACETFreeQuadtree(&tree.root);
        ASSERT_EQ(FACETBuildUntrimmedQuadtree(0.1, &surface, &tree.root), KRT_OK);
        makeGrid4();
        QuadNode* middleCell = cell(1, 1);
        QuadNode* across[4] = {cell(1, 0), cell(2, 1), cell(1, 2), cell(0, 1)};
        for (int d = 0; d < 4; ++d)
            if (type & (1 << d)) split(3, across[d]);
        // Not balanced here: one extra split across a side puts two leaves on it, which the rule
        // already allows.
        const Facets f = facetsOf(tree.root, false);
        int got = -1, middle[4] = {};
        ASSERT_EQ(FACETQuadCellType(middleCell, &got, middle), KRT_OK);
        EXPECT_EQ(got, type);
        ElemArray* indices = nullptr;
        ASSERT_EQ(ARRCreate(sizeof(int), 6, 6, &indices), KRT_OK);
        int count = 0;
        ASSERT_EQ(FACETQuadCellTriangles(middleCell, &count, indices), KRT_OK);
        // Keeps the whole tree's coordinates, because the cell's triangles use the tree's vertex
        // ids.
        Facets cellFacets = f;
        cellFacets.ids.assign(static_cast<int*>(indices->data), static_cast<int*>(indices->data) + indices->count);
        cellFacets.triangles = count;
        ARRFree(indices);
        double area = 0.0;
        std::set<int> used;
        for (int t = 0; t < count; ++t) {
            const double a = signedArea(cellFacets, t);
            EXPECT_GT(a, 0.0) << "triangle " << t;
            area += a;
            for (int k = 0; k < 3; ++k) used.insert(cellFacets.ids[3 * t + k]);
        }
        // The cell measures 0.25 by 0.25. Positive triangles that add up to 0.0625 leave no room
        // for a gap unless something overlaps or sticks out.
        EXPECT_NEAR(area, 0.0625, 1e-12);
        for (int d = 0; d < 4; ++d) {
            if (!(type & (1 << d))) {
                EXPECT_EQ(middle[d], -1);
                continue;
            }
            EXPECT_TRUE(used.count(middle[d])) << "middle of side " << d;
            Point3 mid{};
            ASSERT_EQ(FACETQuadSideMidPoint(d, middleCell, &mid), KRT_OK);
            EXPECT_EQ(f.uv[2 * middle[d]], mid.x);
            EXPECT_EQ(f.uv[2 * middle[d] + 1], mid.y);
            // The cell spans 0.25 to 0.5 each way, so the south side's middle is (0.375, 0.25).
            // These are exact binary fractions, hence the exact comparison.
            const double expectU[4] = {0.375, 0.5, 0.375, 0.25}, expectV[4] = {0.25, 0.375, 0.5, 0.375};
            EXPECT_EQ(mid.x, expectU[d]);
            EXPECT_EQ(mid.y, expectV[d]);
        }
        for (int c = 0; c < 4; ++c) EXPECT_TRUE(used.count(middleCell->cornerIds[c]));
        // The four corners plus one middle per set bit: type 5 uses six vertices, and no others.
        EXPECT_EQ(int(used.size()), 4 + __builtin_popcount(type));
        expectCrackFree(tree.root, f);
        Point3 mid{};
        for (int d = 0; d < 4; ++d)
            if (!(type & (1 << d))) {
                // A side with a single leaf across it has no middle vertex to report.
                EXPECT_EQ(FACETQuadSideMidPoint(d, middleCell, &mid), KRT_ERR_ARG);
            }
    }
}

TEST_F(PlaneTree, BalanceSplitsALeafBesideThreeOrMoreAndLeavesABalancedTreeAlone)
{
    // The left half borders four leaves: the right half's west quarters are each split four ways.
    split(1, tree.root);
    QuadNode* left = tree.root->children[0];
    QuadNode* right = tree.root->children[1];
    split(3, right);
    split(3, right->children[0]);
    split(3, right->children[3]);
    // Each of the two west quarters puts two of its own quarters against the left half, which
    // makes four.
    int beside = 0;
    ASSERT_EQ(FACETQuadCountSideLeaves(1, left, &beside), KRT_OK);
    EXPECT_EQ(beside, 4);
    int type = 0, middle[4] = {};
    EXPECT_EQ(FACETQuadCellType(left, &type, middle), KRT_ERR_ARG) << "types need a balanced tree";
    EXPECT_FALSE(FACETQuadLeafOkEastWest(left));
    EXPECT_TRUE(FACETQuadLeafOkSouthNorth(left));
    ASSERT_EQ(FACETQuadBalance(tree.root), KRT_OK);
    // Halving the left leaf in v leaves each half beside two of the four leaves. A cut in u would
    // have left the eastern part still beside all four.
    EXPECT_TRUE(FACETQuadIsSplitV(left) && !FACETQuadIsSplitU(left)) << "split across the crowded side";
    int nodes = 0, again = 0;
    ASSERT_EQ(FACETQuadNodeCount(tree.root, &nodes), KRT_OK);
    ASSERT_EQ(FACETQuadBalance(tree.root), KRT_OK);
    ASSERT_EQ(FACETQuadNodeCount(tree.root, &again), KRT_OK);
    EXPECT_EQ(again, nodes) << "a balanced tree is unchanged";
    expectCrackFree(tree.root, facetsOf(tree.root));
    EXPECT_EQ(FACETQuadBalance(nullptr), KRT_ERR_ARG);
}

// ---- Grid meshes ----

TEST(SurfaceGrid, TwoValuesEachWayGiveOneCellOfTwoTriangles)
{
    OwnedStack stack;
    const KdrSurface s = plane(stack);
    ElemArray* u = nullptr;
    ElemArray* v = nullptr;
    ASSERT_EQ(ARRCreate(sizeof(double), 2, 1, &u), KRT_OK);
    ASSERT_EQ(ARRCreate(sizeof(double), 2, 1, &v), KRT_OK);
    for (double x : {0.0, 1.0}) {
        ARRAppend(&x, u);
        ARRAppend(&x, v);
    }
    OwnedQuadMesh mesh;
    ASSERT_EQ(FACETMeshSurfaceGrid(L"Grid", &s, u, v, &mesh.mesh), KRT_OK);
    EXPECT_EQ(mesh.mesh->vertexcount, 4);
    EXPECT_EQ(mesh.mesh->trianglecount, 2);
    EXPECT_EQ(mesh.mesh->vertices[1].x, 10.0);
    EXPECT_EQ(mesh.mesh->vertices[2].y, 10.0);
    // One value in v leaves no interval, so no cell can be formed.
    ARRTruncate(v, 1);
    Mesh* none = nullptr;
    EXPECT_EQ(FACETMeshSurfaceGrid(L"Grid", &s, u, v, &none), KRT_ERR_ARG);
    EXPECT_EQ(none, nullptr);
    ARRFree(u);
    ARRFree(v);
}

// The grid has to cut wherever the adaptive tree would, or its cells could be coarser than the
// tolerance needs. Only the u cuts are compared with the tree.
TEST(SurfaceGrid, CollectedValuesHoldTheCutsTheQuadtreeMakes)
{
    OwnedStack stack;
    const struct {
        const char* name;
        KdrSurface (*make)(NlibStack*);
        bool flat;
    } cases[] = {{"flat plane adds nothing", [](NlibStack* st) { return plane(st); }, true},
                 {"crease cut at its knot", crease, false},
                 {"bump", bump, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KdrSurface s = c.make(stack);
        ElemArray* cu = nullptr;
        ElemArray* cv = nullptr;
        ASSERT_EQ(FACETSurfaceSplitValues(0, s.surface, &cu, &cv), KRT_OK);
        ElemArray* u = nullptr;
        ElemArray* v = nullptr;
        ASSERT_EQ(ARRCreate(sizeof(double), 8, 8, &u), KRT_OK);
        ASSERT_EQ(ARRCreate(sizeof(double), 8, 8, &v), KRT_OK);
        double umin, umax, vmin, vmax;
        U_surpar(s.surface, &umin, &umax, &vmin, &vmax);
        ASSERT_EQ(FACETCollectSplitValues(0.01, s.surface, umin, umax, vmin, vmax, cu, cv, u, v), KRT_OK);
        if (c.flat) {
            EXPECT_EQ(ARRCount(u) + ARRCount(v), 0);
        } else {
            // Every centre the quadtree cuts at is collected.
            OwnedTree tree;
            ASSERT_EQ(FACETBuildUntrimmedQuadtree(0.01, &s, &tree.root), KRT_OK);
            // The values are sorted here because binary_search needs ascending order.
            ASSERT_EQ(ARRSort(u, FACETCompareDoubles), KRT_OK);
            const auto* us = static_cast<const double*>(u->data);
            std::vector<const QuadNode*> pending{tree.root};
            while (!pending.empty()) {
                const QuadNode* n = pending.back();
                pending.pop_back();
                if (FACETQuadIsSplitU(n)) {
                    // Looks for exactly the same double, so both routines must arrive at the
                    // centre by equal arithmetic.
                    EXPECT_TRUE(std::binary_search(us, us + u->count, n->centreU)) << n->centreU;
                }
                // A child that stands in more than one slot of its parent is pushed once, since
                // its first entry is still pending.
                for (const QuadNode* child : n->children)
                    if (child && std::find(pending.begin(), pending.end(), child) == pending.end())
                        pending.push_back(child);
            }
            for (int k = 1; k < u->count; ++k) EXPECT_LE(us[k - 1], us[k]);
        }
        // A tolerance of zero is refused.
        EXPECT_EQ(FACETCollectSplitValues(0.0, s.surface, 0, 1, 0, 1, cu, cv, u, v), KRT_ERR_ARG);
        ARRFree(cu);
        ARRFree(cv);
        ARRFree(u);
        ARRFree(v);
    }
}

TEST(SurfaceGrid, CompareDoublesOrdersAscending)
{
    // The last pair differs by 2e300, far outside an int, so the result has to come from comparing
    // the values and not from converting their difference. Negative and positive zero count as
    // equal.
    const struct {
        double a, b;
        int expect;
    } cases[] = {{1, 2, -1}, {2, 1, 1}, {3, 3, 0}, {-0.0, 0.0, 0}, {-1e300, 1e300, -1}};
    for (const auto& c : cases) EXPECT_EQ(FACETCompareDoubles(&c.a, &c.b), c.expect) << c.a << " " << c.b;
}

} // namespace
