#include "kernel/contours/region_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/curves/trace_list.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/trace_build.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// A trace list built from polygons, and the tree on it.
struct Trees : ::testing::Test {
    TraceNode* list = nullptr;
    Loop* ring = nullptr;
    Trace* add(Trace* trace)
    {
        TraceNode* node = nullptr;
        EXPECT_EQ(SHAPEMakeTraceNode(trace, &node), KRT_OK);
        LSTNodeAppend(node, &list);
        return trace;
    }
    void build()
    {
        ASSERT_EQ(RGNLoopsFromTraces(list, &ring), KRT_OK);
        ASSERT_EQ(RGNBuildTree(&ring), KRT_OK);
    }
    ~Trees() override
    {
        freeLoopTree(&ring);
        TRACEListFree(&list);
    }
};

TEST_F(Trees, SingleTraceGivesOneLoopWithoutIslands)
{
    Trace* a = add(makeSquare(0, 0, 4));
    build();
    EXPECT_EQ(tracesOf(ring), std::vector<Trace*>{a});
    EXPECT_EQ(ring->innerloops, nullptr);
}

TEST_F(Trees, DisjointLoopsEndUpInReverseOrder)
{
    Trace* a = add(makeSquare(0, 0, 1));
    Trace* b = add(makeSquare(2, 0, 1));
    Trace* c = add(makeSquare(4, 0, 1));
    build();
    EXPECT_EQ(tracesOf(ring), (std::vector<Trace*>{c, b, a}));
}

TEST_F(Trees, NestedSquaresThenLiftedToTwoLevels)
{
    Trace* inner = add(makeSquare(4, 4, 2));
    Trace* outer = add(makeSquare(0, 0, 10));
    Trace* middle = add(makeSquare(2, 2, 6));
    build();
    ASSERT_EQ(tracesOf(ring), std::vector<Trace*>{outer});
    ASSERT_EQ(tracesOf(ring->innerloops), std::vector<Trace*>{middle});
    ASSERT_EQ(tracesOf(ring->innerloops->innerloops), std::vector<Trace*>{inner});
    ASSERT_EQ(RGNLiftNestedBoundaries(&ring), KRT_OK);
    ASSERT_EQ(tracesOf(ring), (std::vector<Trace*>{outer, inner}));
    EXPECT_EQ(tracesOf(ring->innerloops), std::vector<Trace*>{middle});
    EXPECT_EQ(ring->innerloops->innerloops, nullptr);
    EXPECT_EQ(ring->next->innerloops, nullptr);
}

TEST_F(Trees, DuplicateKeepsTheLaterLoopWithTheEarlierOnesIslands)
{
    add(makeSquare(0, 0, 10));
    Trace* island = add(makeSquare(3, 3, 2));
    Trace* again = add(makeSquare(0, 0, 10));
    build();
    ASSERT_EQ(tracesOf(ring), std::vector<Trace*>{again});
    EXPECT_EQ(tracesOf(ring->innerloops), std::vector<Trace*>{island});
}

TEST_F(Trees, DiamondTouchingTheSidesIsAnIslandNotADuplicate)
{
    Trace* box = add(makeSquare(0, 0, 4));
    Trace* diamond = add(makePolygon({{2, 0}, {4, 2}, {2, 4}, {0, 2}}));
    build();
    ASSERT_EQ(tracesOf(ring), std::vector<Trace*>{box});
    EXPECT_EQ(tracesOf(ring->innerloops), std::vector<Trace*>{diamond});
    int inside = 0;
    ASSERT_EQ(RGNTraceInTrace(box, diamond, &inside), KRT_OK);
    EXPECT_EQ(inside, 0);
}

TEST_F(Trees, LoopSharingASideIsPlacedByItsFirstPointOffTheOther)
{
    Trace* big = add(makeSquare(0, 0, 4));
    Trace* half = add(makePolygon({{0, 0}, {2, 0}, {2, 4}, {0, 4}}));
    int inside = 0;
    ASSERT_EQ(RGNTraceInTrace(half, big, &inside), KRT_OK);
    EXPECT_EQ(inside, 1);
    build();
    ASSERT_EQ(tracesOf(ring), std::vector<Trace*>{big});
    EXPECT_EQ(tracesOf(ring->innerloops), std::vector<Trace*>{half});
}

TEST_F(Trees, BoxesThatDoNotOverlapAreOutsideWithoutAPointTest)
{
    Trace* a = add(makeSquare(0, 0, 1));
    Trace* b = add(makeSquare(1, 0, 1)); // boxes touch: tested point by point
    Trace* far = add(makeSquare(9, 9, 1));
    int inside = -5;
    ASSERT_EQ(RGNTraceInTrace(a, far, &inside), KRT_OK);
    EXPECT_EQ(inside, 0);
    ASSERT_EQ(RGNTraceInTrace(a, b, &inside), KRT_OK);
    EXPECT_EQ(inside, 0);
}

TEST_F(Trees, PointInLoopWithIslands)
{
    add(makeSquare(0, 0, 10));
    add(makeSquare(3, 3, 4));
    build();
    struct Case {
        Point3 p;
        int expected;
    } cases[] = {{{1, 1, 0}, 1}, {{5, 5, 0}, 0}, {{3, 5, 0}, -1}, {{0, 5, 0}, -1}, {{12, 5, 0}, 0}};
    for (const Case& c : cases) {
        int inside = 7;
        ASSERT_EQ(RGNPointInLoop(&c.p, ring, ring->innerloops, &inside), KRT_OK);
        EXPECT_EQ(inside, c.expected) << c.p.x << "," << c.p.y;
    }
}

TEST_F(Trees, PointInTreeReachesBoundariesInsideIslands)
{
    add(makeSquare(0, 0, 10));
    add(makeSquare(2, 2, 6));
    add(makeSquare(4, 4, 2));
    build();
    struct Case {
        Point3 p;
        int expected;
    } cases[] = {{{1, 1, 0}, 1}, {{3, 3, 0}, 0}, {{5, 5, 0}, 1}, {{4, 5, 0}, -1}, {{20, 5, 0}, 0}};
    for (const Case& c : cases) {
        int inside = 0;
        ASSERT_EQ(RGNPointInTree(&c.p, ring, &inside), KRT_OK);
        EXPECT_EQ(inside, c.expected) << c.p.x << "," << c.p.y;
    }
}

TEST_F(Trees, DepthFirstLiftPutsLiftedLoopsBehindTheirOuterLoop)
{
    Trace* outer1 = add(makeSquare(0, 0, 10));
    Trace* island1 = add(makeSquare(2, 2, 6));
    Trace* nested1 = add(makeSquare(4, 4, 2));
    Trace* outer2 = add(makeSquare(20, 0, 10));
    build();
    ASSERT_EQ(RGNLiftNestedBoundariesDepthFirst(&ring), KRT_OK);
    EXPECT_EQ(tracesOf(ring), (std::vector<Trace*>{outer2, outer1, nested1}));
    (void)island1;
}

TEST_F(Trees, FailingTestPutsEveryLoopBack)
{
    add(makeSquare(0, 0, 10));
    add(makeSquare(2, 2, 2));
    add(makeSquare(20, 0, 1));
    ASSERT_EQ(RGNLoopsFromTraces(list, &ring), KRT_OK);
    // A loop without a trace makes the point test fail.
    LSTNodeAppend(makeLoop(nullptr), &ring);
    EXPECT_EQ(RGNBuildTree(&ring), KRT_ERR_EMPTY);
    int count = 0;
    for (Loop* loop : ringNodes(ring)) count += 1 + LSTNodeCount(loop->innerloops);
    EXPECT_EQ(count, 4);
}

TEST_F(Trees, ArgumentsAreChecked)
{
    EXPECT_EQ(RGNLoopsFromTraces(nullptr, &ring), KRT_ERR_EMPTY);
    EXPECT_EQ(ring, nullptr);
    EXPECT_EQ(RGNBuildTree(nullptr), KRT_ERR_EMPTY);
    EXPECT_EQ(RGNBuildTree(&ring), KRT_OK);
    EXPECT_EQ(RGNLiftNestedBoundaries(nullptr), KRT_ERR_EMPTY);
    Loop* none = nullptr;
    EXPECT_EQ(RGNInsertLoop(&none, &ring), KRT_ERR_EMPTY);
    EXPECT_EQ(RGNBuildHolderTrees(nullptr), KRT_ERR_EMPTY);
}

TEST_F(Trees, OpenTracesArePlacedByTheirBoxes)
{
    Trace* outer = add(makeSquare(0, 0, 10));
    ShapePoint open[] = {{{2, 2, 0}, false}, {{4, 3, 0}, false}, {{3, 5, 0}, false}};
    TraceNode* node = nullptr;
    ASSERT_EQ(SHAPEBuildTraceList(open, 3, &node), KRT_OK);
    LSTNodeAppend(node, &list);
    ASSERT_EQ(RGNLoopsFromTraces(list, &ring), KRT_OK);
    ASSERT_EQ(RGNBuildTreeWithOpen(&ring), KRT_OK);
    ASSERT_EQ(tracesOf(ring), std::vector<Trace*>{outer});
    EXPECT_EQ(tracesOf(ring->innerloops), std::vector<Trace*>{node->trace});
}

TEST_F(Trees, HolderLoopsShareOrCopyTheTraces)
{
    Trace* a = add(makeSquare(0, 0, 10));
    add(makeSquare(2, 2, 2));
    RegionHolder holder{};
    holder.next = holder.prev = &holder;
    holder.traces = list;
    // Freed however the test ends: the copied loops own their traces, the shared ones borrow the list's.
    struct Release {
        RegionHolder& h;
        ~Release()
        {
            for (Trace* copy : tracesOf(h.copiedloops)) LSTDestroy(&copy);
            freeLoopTree(&h.sharedloops);
            freeLoopTree(&h.copiedloops);
        }
    } release{holder};
    ASSERT_EQ(RGNBuildHolderTrees(&holder), KRT_OK);
    ASSERT_EQ(tracesOf(holder.sharedloops), std::vector<Trace*>{a});
    EXPECT_EQ(LSTNodeCount(holder.sharedloops->innerloops), 1);
    ASSERT_EQ(RGNHolderLoopsFromCopies(&holder), KRT_OK);
    std::vector<Trace*> copies = tracesOf(holder.copiedloops);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[0], a);
    EXPECT_EQ(LSTCount(copies[0]), LSTCount(a));
}

TEST_F(Trees, IslandWalkersVisitOnlyTheDirectIslandsInRingOrder)
{
    add(makeSquare(0, 0, 20));
    Trace* left = add(makeSquare(2, 2, 6));
    Trace* right = add(makeSquare(12, 2, 6));
    add(makeSquare(4, 4, 2)); // inside `left`: nested one level deeper, not an island of the outer loop
    build();
    ASSERT_EQ(LSTNodeCount(ring), 1);
    std::vector<Trace*> seen;
    RGNForEachIsland(ring, [&seen](Loop* island) { seen.push_back(island->trace); });
    EXPECT_EQ(seen, tracesOf(ring->innerloops));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE((seen == std::vector<Trace*>{left, right}) || (seen == std::vector<Trace*>{right, left}));

    // The status walker stops at the first failure and hands it back.
    seen.clear();
    EXPECT_EQ(RGNForEachIslandWhileOk(ring,
                                      [&seen](Loop* island) {
                                          seen.push_back(island->trace);
                                          return KRT_ERR_NOMEM;
                                      }),
              KRT_ERR_NOMEM);
    EXPECT_EQ(seen.size(), 1u);

    // A loop without islands calls nothing.
    const Loop* leaf = ring->innerloops->trace == right ? ring->innerloops : ring->innerloops->next;
    ASSERT_EQ(leaf->trace, right);
    int calls = 0;
    RGNForEachIsland(leaf, [&calls](Loop*) { ++calls; });
    EXPECT_EQ(RGNForEachIslandWhileOk(leaf,
                                      [&calls](Loop*) {
                                          ++calls;
                                          return KRT_ERR_ARG;
                                      }),
              KRT_OK);
    EXPECT_EQ(calls, 0);
}

} // namespace

namespace {

// Every ring of a tree, depth first: the traces of each ring in order, one ring after another.
void ringsOf(Loop* ring, std::vector<std::vector<Trace*>>* out)
{
    out->push_back(tracesOf(ring));
    LSTForEachNode(ring, [out](Loop* loop) { ringsOf(loop->innerloops, out); });
}

// The rings (as ringsOf gives them) of the tree that inserting the list's loops one by one gives, each compared with
// every loop of the rings on its way and the traces walked afresh.
std::vector<std::vector<Trace*>> ringsOfLoopByLoopInsertion(TraceNode* list)
{
    std::vector<std::vector<Trace*>> rings;
    Loop* source = nullptr;
    EXPECT_EQ(RGNLoopsFromTraces(list, &source), KRT_OK);
    Loop* tree = nullptr;
    LSTNodePop(&source, &tree);
    while (source) {
        Loop* loop = nullptr;
        LSTNodePop(&source, &loop);
        const int status = RGNInsertLoop(&loop, &tree);
        EXPECT_EQ(status, KRT_OK);
        if (status != KRT_OK) {
            LSTNodeAppend(loop, &tree);
            LSTNodeConcat(source, &tree);
            source = nullptr;
        }
    }
    ringsOf(tree, &rings);
    freeLoopTree(&tree);
    return rings;
}

} // namespace

// A picture of hundreds of shapes (squares holding specks, rings around them, squares whose boxes overlap without
// nesting, a duplicate) gives the tree that inserting its loops one by one, each compared with the traces walked
// afresh, gives: the build's kept boxes change nothing of where a loop goes or of the order of any ring.
TEST_F(Trees, ManyShapesGiveTheTreeOfLoopByLoopInsertion)
{
    std::vector<Trace*> traces;
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c) {
            const double x = 20.0 * c, y = 20.0 * r;
            const int kind = (r * 12 + c) % 5;
            traces.push_back(add(makeSquare(x, y, 10)));
            if (kind == 1 || kind == 3) traces.push_back(add(makeSquare(x + 4, y + 4, 2))); // a speck inside
            if (kind == 2) traces.push_back(add(makeSquare(x - 4, y - 4, 18)));             // a ring around it
            if (kind == 3)
                traces.push_back(add(makePolygon({{x + 8, y + 8, 0}, {x + 16, y + 8, 0}, {x + 8, y + 16, 0}})));
            if (kind == 4) traces.push_back(add(makeSquare(x, y, 10))); // a duplicate
        }
    // Outlines of hundreds of lines, which the build tests points against through an index of their elements: a
    // ring about everything, and a star over some of the squares.
    std::vector<TP> around, star;
    for (int k = 0; k < 300; ++k)
        around.push_back({115 + 200 * std::cos(k * M_PI / 150), 115 + 200 * std::sin(k * M_PI / 150)});
    for (int k = 0; k < 200; ++k) {
        const double r = k % 2 ? 31.0 : 47.0;
        star.push_back({111 + r * std::cos(k * M_PI / 100), 109 + r * std::sin(k * M_PI / 100)});
    }
    traces.push_back(add(makePolygon(around)));
    // A loop with no box to look it up by: loops after it are compared with every loop of the ring.
    traces.push_back(add(makePolygon({{60, 60, 0}, {std::nan(""), 61, 0}, {62, 60, 0}})));
    traces.push_back(add(makePolygon(star)));
    ASSERT_GT(traces.size(), 200u); // past the box table's first size
    build();
    std::vector<std::vector<Trace*>> built;
    ringsOf(ring, &built);
    EXPECT_EQ(built, ringsOfLoopByLoopInsertion(list));
    const auto holders = std::count_if(built.begin(), built.end(), [](const auto& r) { return !r.empty(); });
    EXPECT_GT(holders, 60); // loops holding islands, some two levels deep: not one flat ring
}

// A background region holding hundreds of islands, as a photograph's does: its ring of islands, and the rings inside
// islands, come out link for link and in the order that inserting loop by loop gives. Some islands come before their
// holder (the background, a region over a block of them, a duplicate of that region taking its islands over), some
// touch their neighbours or have a duplicate or a diamond with the same box, some hold a boundary with an island.
TEST_F(Trees, ManyIslandsInOneRegionGiveTheTreeOfLoopByLoopInsertion)
{
    std::vector<Trace*> early, later;
    const auto blockRegion = [](double side) { return makeSquare(9, 9, side); }; // about rows and columns 0-9
    for (int r = 0; r < 24; ++r) {
        if (r == 5) later.push_back(blockRegion(100));
        if (r == 8) later.push_back(blockRegion(100)); // a duplicate of the block's region
        for (int c = 0; c < 24; ++c) {
            const double x = 10.0 + 10 * c, y = 10.0 + 10 * r;
            if (r % 2 == 0 && c % 2 == 0 && (r / 2 + c / 2) % 3 == 0) {
                later.push_back(makeSquare(x, y, 10)); // shares sides with its neighbours
                continue;
            }
            const int kind = (r * 24 + c) % 5;
            (kind == 4 ? early : later).push_back(makeSquare(x, y, 8));
            if (kind == 1) {
                later.push_back(makeSquare(x + 2, y + 2, 4)); // a boundary inside the island
                later.push_back(makeSquare(x + 3, y + 3, 2)); // and an island of that
            }
            if (kind == 2) later.push_back(makeSquare(x, y, 8));
            if (kind == 3)
                later.push_back(makePolygon({{x + 4, y, 0}, {x + 8, y + 4, 0}, {x + 4, y + 8, 0}, {x, y + 4, 0}}));
        }
    }
    for (Trace* trace : early) add(trace);
    add(makeSquare(0, 0, 260)); // the background
    for (Trace* trace : later) add(trace);
    build();
    std::vector<std::vector<Trace*>> built;
    ringsOf(ring, &built);
    EXPECT_EQ(built, ringsOfLoopByLoopInsertion(list));

    // The shape the comparison is about: the background holds hundreds of islands and the block's region, which
    // holds the islands of its block, among them nested ones.
    ASSERT_EQ(tracesOf(ring).size(), 1u);
    const std::vector<Trace*> islands = tracesOf(ring->innerloops);
    EXPECT_GT(islands.size(), 400u);
    const Loop* block =
        LSTFindNode(ring->innerloops, [](const Loop* l) { return l->innerloops && LSTNodeCount(l->innerloops) > 64; });
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(LSTNodeCount(block->innerloops), 100);
    const auto nested = std::count_if(built.begin(), built.end(), [](const auto& r) { return r.size() == 1; });
    EXPECT_GT(nested, 100);
}
