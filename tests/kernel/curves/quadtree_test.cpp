/*
 * Builds quadtrees over the parameter rectangle of small surfaces and checks where they are cut,
 * how cells are found from each other and how loops refine them. Split values taken from the knots
 * steer the first cuts, then flatness, twist and, in trimmed trees, the boxes of the loops.
 * Surfaces live on an NLib stack and cells belong to their tree, while the rings that queries
 * return merely point at cells. Children are numbered 0 to 3 as south-west, south-east, north-east
 * and north-west, and directions 0 to 3 as south, east, north and west. Tests of queries start
 * from a one-leaf tree and split it by hand.
 */
#include "kernel/curves/quadtree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/curves/surface_fixture.h"
#include "tests/kernel/kernel_test_support.h"

namespace {

using namespace surface_test;
using kestrova_test::makeNode;
using kestrova_test::makeRectangle;
using kestrova_test::OwnedList;

// A ring of cells freed when the test ends.
struct OwnedQuadCells {
    QuadRingNode* head = nullptr;
    OwnedQuadCells() = default;
    OwnedQuadCells(const OwnedQuadCells&) = delete;
    OwnedQuadCells& operator=(const OwnedQuadCells&) = delete;
    // Frees the ring's nodes and leaves the cells to the tree; leavesOf relies on this, as it
    // returns cells after its ring is gone.
    ~OwnedQuadCells() { LSTNodeFreeAll(&head); }
    std::vector<QuadNode*> cells() const
    {
        std::vector<QuadNode*> out;
        LSTForEachNode(head, [&](QuadRingNode* n) { out.push_back(n->cell); });
        return out;
    }
};

// A null list reads as an empty one, so a missing list shows up as a wrong size rather than a
// crash.
std::vector<double> valuesOf(const ElemArray* list)
{
    if (!list) return {};
    const auto* d = static_cast<const double*>(list->data);
    return std::vector<double>(d, d + list->count);
}

struct Rect {
    double ulo, uhi, vlo, vhi;
};

// A cell stores its cut point and the distances from there to its four sides, so the centre need
// not be the middle. A root over 0 to 1 cut at 1/3 has left 1/3 and right 2/3, which gives back 0
// and 1.
Rect rectOf(const QuadNode* n)
{
    return {n->centreU - n->left, n->centreU + n->right, n->centreV - n->bottom, n->centreV + n->top};
}

std::vector<QuadNode*> leavesOf(const QuadNode* root)
{
    OwnedQuadCells ring;
    EXPECT_EQ(FACETQuadListLeaves(root, &ring.head), KRT_OK);
    return ring.cells();
}

// Splits leaves by hand: the plane's one-leaf tree is the start of every hand-made tree.
QuadNode* split(int kind, QuadNode* leaf)
{
    // Kind 3 cuts in both directions and kind 1 in u alone. The leaf is changed in place, so
    // pointers to it stay good and it becomes the parent of the new cells.
    EXPECT_EQ(FACETQuadSplitLeaf(kind, leaf, nullptr), KRT_OK);
    return leaf;
}

// ---- Split values ----

struct SplitCase {
    const char* name;
    KdrSurface (*make)(NlibStack*);
    int mode;
    std::vector<double> u, v;
};

// plane takes further arguments with defaults, which a pointer to it would not supply, so the
// table needs this one-argument form.
KdrSurface unitPlane(NlibStack* s) { return plane(s); }

// A periodic quadratic band left unclamped: no knot run reaches the degree, but it closes in u.
KdrSurface unclampedBand(NlibStack* stack)
{
    // The angle uses i % 4, so points 4 and 5 repeat 0 and 1 and the band closes. Highest point
    // index 5 and degree 2 need highest knot index 5 + 2 + 1 = 8, hence nine knots; the curve's
    // range in u is from knot 2 to knot 6.
    Net net(6, std::vector<NlibPoint>(2));
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 2; ++j) {
            const double a = 2 * nlib_test::kPi * (i % 4) / 4;
            net[i][j] = {std::cos(a), std::sin(a), double(j)};
        }
    return makeSurface(stack, 2, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 0, 1, 1}, net);
}

TEST(QuadtreeSplitValues, CuspsComeFirstThenDivisions)
{
    // The lists are not sorted: divisions follow the cusps. The cylinder has cusps at its ends 3
    // and 11, then the half (3 + 11) / 2 = 7. The unclamped band has no cusp, so its u list holds
    // just the half of 2 to 6, which is 4.
    const SplitCase cases[] = {
        {"plane untrimmed", unitPlane, 0, {0, 1}, {0, 1}},
        {"plane trimmed: thirds after the cusps", unitPlane, 1, {0, 1, 1.0 / 3, 2.0 / 3}, {0, 1, 1.0 / 3, 2.0 / 3}},
        {"crease: the triple knot and a linear-free v", crease, 0, {0, 0.5, 1}, {0, 1}},
        {"bump: single interior knots are no cusps", bump, 0, {0, 1}, {0, 1}},
        {"cylinder: closed with end cusps only is halved", cylinder, 0, {3, 11, 7}, {0, 1, 1.0 / 3, 2.0 / 3}},
        {"unclamped closed band: no cusps, still a list", unclampedBand, 0, {4}, {0, 1, 1.0 / 3, 2.0 / 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedStack stack;
        const KdrSurface s = c.make(stack);
        ElemArray* u = nullptr;
        ElemArray* v = nullptr;
        ASSERT_EQ(FACETSurfaceSplitValues(c.mode, s.surface, &u, &v), KRT_OK);
        const auto us = valuesOf(u), vs = valuesOf(v);
        // Freed as soon as the values are copied, because a failing ASSERT below leaves the test
        // at once and would leak both lists.
        ARRFree(u);
        ARRFree(v);
        ASSERT_EQ(us.size(), c.u.size());
        for (size_t k = 0; k < us.size(); ++k) EXPECT_NEAR(us[k], c.u[k], 1e-12) << "u " << k;
        ASSERT_EQ(vs.size(), c.v.size());
        for (size_t k = 0; k < vs.size(); ++k) EXPECT_NEAR(vs[k], c.v[k], 1e-12) << "v " << k;
    }
}

TEST(QuadtreeSplitValues, RefusesTooFewKnotsAndBadArguments)
{
    OwnedStack stack;
    // The plane's v knots {0, 0, 1, 1} are the shortest a surface holds; cut their highest index to 2.
    KdrSurface s = plane(stack);
    s.surface->V->m = 2;
    ElemArray* u = nullptr;
    ElemArray* v = nullptr;
    EXPECT_EQ(FACETSurfaceCusps(s.surface, &u, &v), KRT_ERR_TOO_FEW);
    // u has enough knots, yet its list stays null too: a failure in v yields no half result.
    EXPECT_EQ(u, nullptr);
    EXPECT_EQ(FACETSurfaceCusps(nullptr, &u, &v), KRT_ERR_EMPTY);
    int flat = 0, small = 0;
    double chord = 0;
    const KdrSurface p = plane(stack);
    // 3 is refused as the third argument; the pole test below passes 2.
    EXPECT_EQ(FACETCellIsFlat(0.1, p.surface, 3, 0, 1, 0, 1, &flat, &chord, &small), KRT_ERR_ARG);
}

// ---- Builders ----

TEST(QuadtreeBuild, PlaneStaysOneLeafUntrimmedAndIsCutAtTheFirstDivisionTrimmed)
{
    OwnedStack stack;
    const KdrSurface s = plane(stack);
    OwnedTree untrimmed;
    ASSERT_EQ(FACETBuildUntrimmedQuadtree(0.01, &s, &untrimmed.root), KRT_OK);
    EXPECT_TRUE(FACETQuadIsLeaf(untrimmed.root));
    EXPECT_TRUE(FACETQuadIsRoot(untrimmed.root));
    // A new cell has no ids for its corners yet, which is marked by -1.
    for (int id : untrimmed.root->cornerIds) EXPECT_EQ(id, -1);

    OwnedList loops;
    loops.first = makeNode(makeRectangle(0.5, 0.5, 0.52, 0.52));
    OwnedTree trimmed;
    ASSERT_EQ(FACETBuildTrimmedQuadtree(0.01, &s, loops.first, &trimmed.root), KRT_OK);
    EXPECT_TRUE(FACETQuadIsSplitU(trimmed.root));
    EXPECT_TRUE(FACETQuadIsSplitV(trimmed.root));
    // The box lies near the middle, but the root is still cut at the first division, 1/3;
    // refinement around the loop happens further down the tree.
    EXPECT_DOUBLE_EQ(trimmed.root->centreU, 1.0 / 3);
    EXPECT_DOUBLE_EQ(trimmed.root->centreV, 1.0 / 3);
}

TEST(QuadtreeBuild, KnotOfFullMultiplicityAlwaysCutsAndClosedSurfaceIsHalvedFirst)
{
    OwnedStack stack;
    const KdrSurface c = crease(stack);
    OwnedTree coarse;
    // With a tolerance of 100 flatness asks for no cut on this small surface, so the split at 0.5
    // comes from the triple knot.
    ASSERT_EQ(FACETBuildUntrimmedQuadtree(100.0, &c, &coarse.root), KRT_OK);
    EXPECT_TRUE(FACETQuadIsSplitU(coarse.root));
    EXPECT_EQ(coarse.root->centreU, 0.5);
    // The crease is no cell boundary of a leaf's inside at any tolerance.
    for (double tol : {0.1, 0.01}) {
        OwnedTree tree;
        ASSERT_EQ(FACETBuildUntrimmedQuadtree(tol, &c, &tree.root), KRT_OK);
        for (QuadNode* leaf : leavesOf(tree.root)) {
            const Rect r = rectOf(leaf);
            // The comparisons are strict because a leaf may end or begin at 0.5; it just may not
            // have the crease in its inside.
            EXPECT_FALSE(r.ulo < 0.5 && 0.5 < r.uhi) << "leaf [" << r.ulo << ", " << r.uhi << "] crosses the crease";
        }
    }
    const KdrSurface cyl = cylinder(stack);
    OwnedTree closed;
    ASSERT_EQ(FACETBuildUntrimmedQuadtree(100.0, &cyl, &closed.root), KRT_OK);
    EXPECT_TRUE(FACETQuadIsSplitU(closed.root));
    // The cylinder's u range is 3 to 11, so the halving cut is at 7, again at a tolerance too
    // large to ask for one.
    EXPECT_EQ(closed.root->centreU, 7.0);
}

TEST(QuadtreeBuild, PoleIsRefinedUntilChordsAreWithinTheTolerance)
{
    OwnedStack stack;
    const KdrSurface s = pole(stack);
    const double tol = 0.01;
    OwnedTree tree;
    ASSERT_EQ(FACETBuildUntrimmedQuadtree(tol, &s, &tree.root), KRT_OK);
    int touching = 0;
    for (QuadNode* leaf : leavesOf(tree.root)) {
        const Rect r = rectOf(leaf);
        // Picks the leaves whose lower u side is the pole at u = 0.
        if (r.ulo != 0.0) continue;
        ++touching;
        // Along v the pole's chords vanish: the cell beside it is only kept once its v chords at u = uhi are short
        // or its iso-lines lie within the tolerance.
        int flat = 0, small = 0;
        double chord = 0;
        // Puts a finished leaf through the flatness test again at the tolerance the tree was built
        // with; a leaf that failed it should have been split.
        ASSERT_EQ(FACETCellIsFlat(tol, s.surface, 2, r.ulo, r.uhi, r.vlo, r.vhi, &flat, &chord, &small), KRT_OK);
        EXPECT_TRUE(flat) << "[" << r.ulo << ", " << r.uhi << "] x [" << r.vlo << ", " << r.vhi << "]";
    }
    EXPECT_GT(touching, 4) << "the pole's neighbourhood is refined";
}

TEST(QuadtreeBuild, RefusesBadInput)
{
    OwnedStack stack;
    const KdrSurface s = plane(stack);
    QuadNode* root = nullptr;
    // NaN is neither below nor above 0, and infinity is above it, so a plain test for negative or
    // zero values would let both through.
    for (double tol : {0.0, -1.0, double(NAN), double(INFINITY)}) {
        EXPECT_EQ(FACETBuildUntrimmedQuadtree(tol, &s, &root), KRT_ERR_ARG) << tol;
        OwnedList loops;
        loops.first = makeNode(makeRectangle(0.2, 0.2, 0.3, 0.3));
        EXPECT_EQ(FACETBuildTrimmedQuadtree(tol, &s, loops.first, &root), KRT_ERR_ARG) << tol;
    }
    // A surface record without NLib geometry gets the same status as a null record.
    const KdrSurface none{};
    EXPECT_EQ(FACETBuildUntrimmedQuadtree(0.1, &none, &root), KRT_ERR_EMPTY);
    EXPECT_EQ(FACETBuildUntrimmedQuadtree(0.1, nullptr, &root), KRT_ERR_EMPTY);
    EXPECT_EQ(FACETBuildTrimmedQuadtree(0.1, &s, nullptr, &root), KRT_ERR_EMPTY);
    // root was passed to each failing call above and must still be null, as nothing here would
    // free a tree.
    EXPECT_EQ(root, nullptr);
}

TEST(QuadtreeBuild, FlatDirectionsStillSplitATwistedCell)
{
    OwnedStack stack;
    // A bilinear saddle: every iso-line is straight, so the line tests pass; its two triangles' normals differ
    // little at this size, yet the middle lies 0.25 from the triangles' diagonal point.
    const Net net{{{0, 0, 0}, {0, 10, 0.5}}, {{10, 0, 0.5}, {10, 10, 0}}};
    const KdrSurface s = makeSurface(stack, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, net);
    int twisted = 0;
    // The corner heights are 0, 0.5, 0.5 and 0, so the middle is at 0.25 while the diagonals pass
    // it at 0 and 0.5. The gap is 0.25 whichever diagonal is taken: too much for a tolerance of
    // 0.1, within one of 0.3.
    ASSERT_EQ(FACETCellIsTwisted(0.1, s.surface, 0, 1, 0, 1, &twisted), KRT_OK);
    EXPECT_EQ(twisted, 1);
    OwnedTree tree;
    ASSERT_EQ(FACETBuildUntrimmedQuadtree(0.1, &s, &tree.root), KRT_OK);
    EXPECT_TRUE(FACETQuadIsSplitU(tree.root) && FACETQuadIsSplitV(tree.root));
    ASSERT_EQ(FACETCellIsTwisted(0.3, s.surface, 0, 1, 0, 1, &twisted), KRT_OK);
    EXPECT_EQ(twisted, 0);
}

// ---- Queries ----

TEST(QuadtreeQueries, CornersAreRoundedToSinglePrecision)
{
    OwnedStack stack;
    const KdrSurface s = plane(stack, 0.1, 0.7, 0.3, 0.9);
    OwnedTree tree;
    ASSERT_EQ(FACETBuildUntrimmedQuadtree(0.1, &s, &tree.root), KRT_OK);
    // Corners run counter-clockwise from the south-west, in the same order as the children.
    const double expect[4][2] = {{0.1, 0.3}, {0.7, 0.3}, {0.7, 0.9}, {0.1, 0.9}};
    for (int c = 0; c < 4; ++c) {
        Point3 p{};
        ASSERT_EQ(FACETQuadCorner(c, tree.root, &p), KRT_OK);
        // None of the four limits is exact in single precision, so rounding shows: 0.1 comes back
        // as about 0.1000000015. Exact equality holds because the expected value is rounded the
        // same way.
        EXPECT_EQ(p.x, double(float(expect[c][0])));
        EXPECT_EQ(p.y, double(float(expect[c][1])));
        EXPECT_EQ(p.z, 0.0);
    }
    Point3 p{};
    EXPECT_EQ(FACETQuadCorner(4, tree.root, &p), KRT_ERR_ARG);
    EXPECT_EQ(FACETQuadCorner(0, nullptr, &p), KRT_ERR_ARG);
    // A null cell is neither leaf nor split and has no children, so walks over missing cells need
    // no check of their own.
    EXPECT_FALSE(FACETQuadIsLeaf(nullptr));
    EXPECT_FALSE(FACETQuadIsSplitU(nullptr));
    EXPECT_EQ(FACETQuadChild(0, nullptr), nullptr);
    EXPECT_EQ(FACETQuadChild(4, tree.root), nullptr);
}

// Root four ways; its SW four ways again; its NE in u only.
struct HandTree : ::testing::Test {
    // Members are destroyed in reverse order, so the stack, declared first, outlives the tree.
    OwnedStack stack;
    OwnedTree tree;
    QuadNode *sw = nullptr, *se = nullptr, *ne = nullptr, *nw = nullptr;
    void SetUp() override
    {
        const KdrSurface s = plane(stack);
        ASSERT_EQ(FACETBuildUntrimmedQuadtree(0.1, &s, &tree.root), KRT_OK);
        split(3, tree.root);
        // The four names are pointers into the tree, taken after the root's split because the
        // children do not exist before it.
        sw = tree.root->children[0];
        se = tree.root->children[1];
        ne = tree.root->children[2];
        nw = tree.root->children[3];
        split(3, sw);
        split(1, ne);
    }
};

TEST_F(HandTree, SplitKindsAndCounts)
{
    EXPECT_TRUE(FACETQuadIsSplitU(ne));
    EXPECT_FALSE(FACETQuadIsSplitV(ne));
    // A cut in u makes two cells but fills four slots: 0 and 3 hold the left half, 1 and 2 the
    // right. Code that visits the slots has to skip the repeats, or the halves would be counted
    // twice.
    EXPECT_EQ(ne->children[0], ne->children[3]);
    EXPECT_EQ(ne->children[1], ne->children[2]);
    int nodes = 0;
    ASSERT_EQ(FACETQuadNodeCount(tree.root, &nodes), KRT_OK);
    // Root, its four children, four under SW and two under NE make 11. Of these root, SW and NE
    // are split, which leaves 8 leaves.
    EXPECT_EQ(nodes, 1 + 4 + 4 + 2);
    EXPECT_EQ(leavesOf(tree.root).size(), 2u + 4u + 2u);
    EXPECT_EQ(FACETQuadNodeCount(nullptr, &nodes), KRT_ERR_ARG);
    const Rect right = rectOf(ne->children[1]);
    EXPECT_DOUBLE_EQ(right.ulo, 0.75);
    EXPECT_DOUBLE_EQ(right.uhi, 1.0);
    EXPECT_DOUBLE_EQ(right.vlo, 0.5);
    EXPECT_DOUBLE_EQ(right.vhi, 1.0);
    int visited = 0;
    // The callback gets a leaf with its corners and the caller's context, here the counter. It
    // compares corner 0 exactly, which works because both sides carry the same single-precision
    // rounding.
    ASSERT_EQ(FACETQuadWalkCells(
                  tree.root,
                  [](const QuadNode* leaf, const Point3 corners[4], void* ctx) -> int {
                      Point3 sw{};
                      FACETQuadCorner(0, leaf, &sw);
                      ++*static_cast<int*>(ctx);
                      return sw.x == corners[0].x && sw.y == corners[0].y ? KRT_OK : KRT_ERR_FAIL;
                  },
                  &visited),
              KRT_OK);
    EXPECT_EQ(visited, 8);
}

// A neighbour is the cell of the same size on that side, returned whether it is split or not. The
// answer is null at the domain's edge and also where that side belongs to a larger leaf, so null
// alone does not mean the edge.
TEST_F(HandTree, NeighboursAcrossEdgesTowardCoarserAndTowardSplitEquals)
{
    // Across a domain edge.
    EXPECT_EQ(FACETQuadNeighbour(3, sw), nullptr);
    EXPECT_EQ(FACETQuadNeighbour(0, se), nullptr);
    EXPECT_EQ(FACETQuadNeighbour(0, tree.root), nullptr);
    // Siblings and equal cells split further.
    EXPECT_EQ(FACETQuadNeighbour(3, se), sw);
    EXPECT_EQ(FACETQuadNeighbour(0, nw), sw);
    EXPECT_EQ(FACETQuadNeighbour(1, nw), ne);
    EXPECT_EQ(FACETQuadNeighbour(2, se), ne);
    // From a small cell toward a coarser leaf.
    EXPECT_EQ(FACETQuadNeighbour(1, sw->children[1]), nullptr);
    EXPECT_EQ(FACETQuadNeighbour(2, sw->children[3]), nullptr);
    // Halves of NE: SE below is a wider leaf; across the cut each half sees the other.
    EXPECT_EQ(FACETQuadNeighbour(0, ne->children[1]), nullptr);
    EXPECT_EQ(FACETQuadNeighbour(3, ne->children[1]), ne->children[0]);
    EXPECT_EQ(FACETQuadNeighbour(1, ne->children[0]), ne->children[1]);
}

// The leaves touching a side are listed counter-clockwise as seen from the cell: along its south
// side from west to east, along its north side from east to west, and along its west side from
// north to south, so SW's child 2 comes before its child 1. A domain edge and a coarser leaf both
// give an empty ring with a success status.
TEST_F(HandTree, SideLeavesRunCounterClockwise)
{
    const struct {
        const char* name;
        int direction;
        QuadNode* cell;
        std::vector<QuadNode*> expect;
    } cases[] = {
        {"west of SE: SW's east column, south to north", 3, se, {sw->children[2], sw->children[1]}},
        {"south of NW: SW's north row, west to east", 0, nw, {sw->children[3], sw->children[2]}},
        {"north of SE: NE's halves, east to west", 2, se, {ne->children[1], ne->children[0]}},
        {"east of NW: NE's left half", 1, nw, {ne->children[0]}},
        {"domain edge", 3, nw, {}},
        {"toward a coarser leaf", 1, sw->children[1], {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedQuadCells ring;
        ASSERT_EQ(FACETQuadSideLeaves(c.direction, c.cell, &ring.head), KRT_OK);
        EXPECT_EQ(ring.cells(), c.expect);
        // Starts at -1 because 0 is a valid answer for two of the cases.
        int count = -1;
        ASSERT_EQ(FACETQuadCountSideLeaves(c.direction, c.cell, &count), KRT_OK);
        EXPECT_EQ(count, int(c.expect.size()));
    }
    QuadRingNode* ring = nullptr;
    EXPECT_EQ(FACETQuadSideLeaves(0, nullptr, &ring), KRT_ERR_ARG);
}

// ---- Refinement around loops ----

TEST(QuadtreeRefine, LoopBoxInsideOneLeafGetsACutThroughIt)
{
    OwnedStack stack;
    const KdrSurface s = plane(stack);
    const struct {
        const char* name;
        double u0, v0, u1, v1;
        bool inDomain, cutOnEdge;
    } cases[] = {
        {"small hole off centre", 0.61, 0.12, 0.63, 0.15, true, false},
        {"hole in a corner cell", 0.01, 0.9, 0.02, 0.97, true, false},
        {"thin in u", 0.1, 0.2, 0.1000001, 0.8, true, false},
        // The centre 0.5 of the middle third lies on the box's edge: the one cut runs along that edge, and the
        // leaf beyond it holds the box.
        {"centre on the box edge counts as inside", 0.5, 0.5, 0.6, 0.6, true, true},
        {"outside the domain", 1.2, 0.2, 1.3, 0.3, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedList loops;
        loops.first = makeNode(makeRectangle(c.u0, c.v0, c.u1, c.v1));
        // plain shows what the surface alone needs, one leaf, so further cells in trimmed come
        // from the division values and the loop.
        OwnedTree plain, trimmed;
        ASSERT_EQ(FACETBuildUntrimmedQuadtree(0.1, &s, &plain.root), KRT_OK);
        ASSERT_EQ(FACETBuildTrimmedQuadtree(0.1, &s, loops.first, &trimmed.root), KRT_OK);
        QuadNode* leaf = nullptr;
        // A successful search may still give null: it means that no single leaf holds the whole
        // box, which is what refinement aims for.
        ASSERT_EQ(FACETQuadFindLeafForTrace(trimmed.root, loops.first->trace, &leaf), KRT_OK);
        if (c.cutOnEdge) {
            ASSERT_NE(leaf, nullptr);
            const Rect r = rectOf(leaf);
            // The middle third's centre is reached by arithmetic on 1/3 and 2/3, so it may miss
            // 0.5 by a rounding error, hence the margin. The cut may run in u or in v, and one is
            // enough.
            EXPECT_TRUE(std::fabs(r.ulo - 0.5) < 1e-12 || std::fabs(r.vlo - 0.5) < 1e-12)
                << "the cut runs along the box's edge: " << r.ulo << " " << r.uhi << " " << r.vlo << " " << r.vhi;
        } else {
            EXPECT_EQ(leaf, nullptr) << "no single leaf holds the loop's box any more";
        }
        if (!c.inDomain) {
            int before = 0, after = 0;
            FACETQuadNodeCount(plain.root, &before);
            // The trimmed tree is cut in thirds; refining again changes nothing for a loop outside.
            FACETQuadNodeCount(trimmed.root, &after);
            // The trimmed build has refined once already; a second pass must leave the count
            // alone, since a box outside the domain lies in no leaf.
            ASSERT_EQ(FACETQuadRefineAroundTraces(trimmed.root, loops.first), KRT_OK);
            int again = 0;
            FACETQuadNodeCount(trimmed.root, &again);
            EXPECT_EQ(again, after);
            EXPECT_EQ(before, 1);
        } else {
            // Some leaf boundary passes through the box.
            bool cut = false;
            for (QuadNode* l : leavesOf(trimmed.root)) {
                const Rect r = rectOf(l);
                // A leaf that meets the box without holding it whole must have a side running
                // through or along the box. Touching counts: a leaf ending at u = 0.5 meets the
                // box that starts at 0.5 but does not hold it.
                const bool overlaps = r.ulo <= c.u1 && r.uhi >= c.u0 && r.vlo <= c.v1 && r.vhi >= c.v0;
                const bool holds = r.ulo <= c.u0 && r.uhi >= c.u1 && r.vlo <= c.v0 && r.vhi >= c.v1;
                cut = cut || (overlaps && !holds);
            }
            EXPECT_TRUE(cut);
        }
    }
}

TEST(QuadtreeRefine, ListsLeavesHoldingLoopBoxes)
{
    OwnedStack stack;
    const KdrSurface s = plane(stack);
    OwnedTree tree;
    ASSERT_EQ(FACETBuildUntrimmedQuadtree(0.1, &s, &tree.root), KRT_OK);
    split(3, tree.root);
    OwnedList loops;
    // After the split at 0.5 the first box lies in the north-east quarter and the third in the
    // north-west. The second, 0.4 to 0.6, spans the centre and fits no quarter, so it adds no
    // leaf.
    loops.first = makeNode(makeRectangle(0.6, 0.6, 0.7, 0.7));
    LSTNodeAppend(makeNode(makeRectangle(0.4, 0.4, 0.6, 0.6)), &loops.first);
    LSTNodeAppend(makeNode(makeRectangle(0.1, 0.6, 0.2, 0.7)), &loops.first);
    OwnedQuadCells ring;
    ASSERT_EQ(FACETQuadListLeavesForTraces(tree.root, loops.first, &ring.head), KRT_OK);
    EXPECT_EQ(ring.cells(), (std::vector<QuadNode*>{tree.root->children[2], tree.root->children[3]}));
    // A null loop list is an argument error here, whereas the trimmed build reports it as
    // KRT_ERR_EMPTY.
    EXPECT_EQ(FACETQuadListLeavesForTraces(tree.root, nullptr, &ring.head), KRT_ERR_ARG);
    EXPECT_EQ(FACETQuadRefineAroundTraces(nullptr, loops.first), KRT_ERR_ARG);
}

} // namespace
