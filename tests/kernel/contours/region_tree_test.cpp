#include "kernel/contours/region_tree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "kernel/curves/trace_list.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/trace_build.h"

namespace {

struct XY {
    double x, y;
};

// A closed polygon trace: the first point repeated at the end.
Trace* closedPolygon(const std::vector<XY>& pts)
{
    std::vector<ShapePoint> sp;
    for (const XY& p : pts) sp.push_back({{p.x, p.y, 0}, false});
    sp.push_back(sp.front());
    Trace* trace = nullptr;
    EXPECT_EQ(SHAPEBuildTrace(sp.data(), int(sp.size()), &trace), KRT_OK);
    return trace;
}

std::vector<XY> square(double x0, double y0, double side)
{
    return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
}

// Frees the loop nodes of a tree (never the traces, which the list owns).
void freeTree(Loop** ring)
{
    while (*ring) {
        Loop* loop = nullptr;
        LSTNodePop(ring, &loop);
        freeTree(&loop->innerloops);
        std::free(loop);
    }
}

// A trace list built from polygons, and the tree on it.
struct Trees : ::testing::Test {
    TraceNode* list = nullptr;
    Loop* ring = nullptr;
    Trace* add(const std::vector<XY>& pts)
    {
        TraceNode* node = nullptr;
        Trace* trace = closedPolygon(pts);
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
        freeTree(&ring);
        TRACEListFree(&list);
    }
};

std::vector<Trace*> traces(Loop* ring)
{
    std::vector<Trace*> out;
    Loop* loop = ring;
    if (loop) {
        do {
            out.push_back(loop->trace);
            loop = loop->next;
        } while (loop != ring);
    }
    return out;
}

TEST_F(Trees, SingleTraceGivesOneLoopWithoutIslands)
{
    Trace* a = add(square(0, 0, 4));
    build();
    EXPECT_EQ(traces(ring), std::vector<Trace*>{a});
    EXPECT_EQ(ring->innerloops, nullptr);
}

TEST_F(Trees, DisjointLoopsEndUpInReverseOrder)
{
    Trace* a = add(square(0, 0, 1));
    Trace* b = add(square(2, 0, 1));
    Trace* c = add(square(4, 0, 1));
    build();
    EXPECT_EQ(traces(ring), (std::vector<Trace*>{c, b, a}));
}

TEST_F(Trees, NestedSquaresThenLiftedToTwoLevels)
{
    Trace* inner = add(square(4, 4, 2));
    Trace* outer = add(square(0, 0, 10));
    Trace* middle = add(square(2, 2, 6));
    build();
    ASSERT_EQ(traces(ring), std::vector<Trace*>{outer});
    ASSERT_EQ(traces(ring->innerloops), std::vector<Trace*>{middle});
    ASSERT_EQ(traces(ring->innerloops->innerloops), std::vector<Trace*>{inner});
    ASSERT_EQ(RGNLiftNestedBoundaries(&ring), KRT_OK);
    ASSERT_EQ(traces(ring), (std::vector<Trace*>{outer, inner}));
    EXPECT_EQ(traces(ring->innerloops), std::vector<Trace*>{middle});
    EXPECT_EQ(ring->innerloops->innerloops, nullptr);
    EXPECT_EQ(ring->next->innerloops, nullptr);
}

TEST_F(Trees, DuplicateKeepsTheLaterLoopWithTheEarlierOnesIslands)
{
    add(square(0, 0, 10));
    Trace* island = add(square(3, 3, 2));
    Trace* again = add(square(0, 0, 10));
    build();
    ASSERT_EQ(traces(ring), std::vector<Trace*>{again});
    EXPECT_EQ(traces(ring->innerloops), std::vector<Trace*>{island});
}

TEST_F(Trees, DiamondTouchingTheSidesIsAnIslandNotADuplicate)
{
    Trace* box = add(square(0, 0, 4));
    Trace* diamond = add({{2, 0}, {4, 2}, {2, 4}, {0, 2}});
    build();
    ASSERT_EQ(traces(ring), std::vector<Trace*>{box});
    EXPECT_EQ(traces(ring->innerloops), std::vector<Trace*>{diamond});
    int inside = 0;
    ASSERT_EQ(RGNTraceInTrace(box, diamond, &inside), KRT_OK);
    EXPECT_EQ(inside, 0);
}

TEST_F(Trees, LoopSharingASideIsPlacedByItsFirstPointOffTheOther)
{
    Trace* big = add(square(0, 0, 4));
    Trace* half = add({{0, 0}, {2, 0}, {2, 4}, {0, 4}});
    int inside = 0;
    ASSERT_EQ(RGNTraceInTrace(half, big, &inside), KRT_OK);
    EXPECT_EQ(inside, 1);
    build();
    ASSERT_EQ(traces(ring), std::vector<Trace*>{big});
    EXPECT_EQ(traces(ring->innerloops), std::vector<Trace*>{half});
}

TEST_F(Trees, BoxesThatDoNotOverlapAreOutsideWithoutAPointTest)
{
    Trace* a = add(square(0, 0, 1));
    Trace* b = add(square(1, 0, 1)); // boxes touch: tested point by point
    Trace* far = add(square(9, 9, 1));
    int inside = -5;
    ASSERT_EQ(RGNTraceInTrace(a, far, &inside), KRT_OK);
    EXPECT_EQ(inside, 0);
    ASSERT_EQ(RGNTraceInTrace(a, b, &inside), KRT_OK);
    EXPECT_EQ(inside, 0);
}

TEST_F(Trees, PointInLoopWithIslands)
{
    add(square(0, 0, 10));
    add(square(3, 3, 4));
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
    add(square(0, 0, 10));
    add(square(2, 2, 6));
    add(square(4, 4, 2));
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
    Trace* outer1 = add(square(0, 0, 10));
    Trace* island1 = add(square(2, 2, 6));
    Trace* nested1 = add(square(4, 4, 2));
    Trace* outer2 = add(square(20, 0, 10));
    build();
    ASSERT_EQ(RGNLiftNestedBoundariesDepthFirst(&ring), KRT_OK);
    EXPECT_EQ(traces(ring), (std::vector<Trace*>{outer2, outer1, nested1}));
    (void)island1;
}

TEST_F(Trees, FailingTestPutsEveryLoopBack)
{
    add(square(0, 0, 10));
    add(square(2, 2, 2));
    add(square(20, 0, 1));
    ASSERT_EQ(RGNLoopsFromTraces(list, &ring), KRT_OK);
    // A loop without a trace makes the point test fail.
    Loop* broken = static_cast<Loop*>(std::calloc(1, sizeof(Loop)));
    broken->next = broken->prev = broken;
    LSTNodeAppend(broken, &ring);
    EXPECT_EQ(RGNBuildTree(&ring), KRT_ERR_EMPTY);
    int count = 0;
    Loop* loop = ring;
    do {
        count += 1 + LSTNodeCount(loop->innerloops);
        loop = loop->next;
    } while (loop != ring);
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
    Trace* outer = add(square(0, 0, 10));
    ShapePoint open[] = {{{2, 2, 0}, false}, {{4, 3, 0}, false}, {{3, 5, 0}, false}};
    TraceNode* node = nullptr;
    ASSERT_EQ(SHAPEBuildTraceList(open, 3, &node), KRT_OK);
    LSTNodeAppend(node, &list);
    ASSERT_EQ(RGNLoopsFromTraces(list, &ring), KRT_OK);
    ASSERT_EQ(RGNBuildTreeWithOpen(&ring), KRT_OK);
    ASSERT_EQ(traces(ring), std::vector<Trace*>{outer});
    EXPECT_EQ(traces(ring->innerloops), std::vector<Trace*>{node->trace});
}

TEST_F(Trees, HolderLoopsShareOrCopyTheTraces)
{
    Trace* a = add(square(0, 0, 10));
    add(square(2, 2, 2));
    RegionHolder holder{};
    holder.next = holder.prev = &holder;
    holder.traces = list;
    ASSERT_EQ(RGNBuildHolderTrees(&holder), KRT_OK);
    ASSERT_EQ(traces(holder.sharedloops), std::vector<Trace*>{a});
    EXPECT_EQ(LSTNodeCount(holder.sharedloops->innerloops), 1);
    ASSERT_EQ(RGNHolderLoopsFromCopies(&holder), KRT_OK);
    std::vector<Trace*> copies = traces(holder.copiedloops);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[0], a);
    EXPECT_EQ(LSTCount(copies[0]), LSTCount(a));
    for (Trace* copy : copies) LSTDestroy(&copy);
    freeTree(&holder.sharedloops);
    freeTree(&holder.copiedloops);
}

TEST_F(Trees, IslandWalkersVisitOnlyTheDirectIslandsInRingOrder)
{
    add(square(0, 0, 20));
    Trace* left = add(square(2, 2, 6));
    Trace* right = add(square(12, 2, 6));
    add(square(4, 4, 2)); // inside `left`: nested one level deeper, not an island of the outer loop
    build();
    ASSERT_EQ(LSTNodeCount(ring), 1);
    std::vector<Trace*> seen;
    RGNForEachIsland(ring, [&seen](Loop* island) { seen.push_back(island->trace); });
    EXPECT_EQ(seen, traces(ring->innerloops));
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
