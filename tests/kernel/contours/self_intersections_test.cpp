#include "kernel/contours/self_intersections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_copy.h"
#include "kernel/curves/trace_area.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/trace_build.h"

namespace {

struct XY {
    double x, y;
};

Trace* polyline(const std::vector<XY>& pts)
{
    std::vector<ShapePoint> sp;
    for (const XY& p : pts) sp.push_back({{p.x, p.y, 0}, false});
    Trace* trace = nullptr;
    EXPECT_EQ(SHAPEBuildTrace(sp.data(), int(sp.size()), &trace), KRT_OK);
    return trace;
}

// A closed figure eight crossing at (8/3, 4/3): lobes of area 8/3 and 32/3.
Trace* figureEight() { return polyline({{0, 0}, {8, 4}, {8, 0}, {0, 2}, {0, 0}}); }
Trace* unitSquare() { return polyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}); }

// Areas of the closed traces of a list, ascending.
std::vector<double> areas(TraceNode* list)
{
    std::vector<double> out;
    TraceNode* node = list;
    if (!node) return out;
    do {
        double a = 0;
        if (TRCQIsClosed(node->trace)) {
            EXPECT_EQ(TRACEGetArea(node->trace, &a), KRT_OK);
            out.push_back(std::fabs(a));
        }
        node = node->next;
    } while (node != list);
    std::sort(out.begin(), out.end());
    return out;
}

double totalLength(TraceNode* list)
{
    double total = 0;
    TraceNode* node = list;
    do {
        double l = 0;
        EXPECT_EQ(TRACEGetLength(node->trace, &l), KRT_OK);
        total += l;
        node = node->next;
    } while (node != list);
    return total;
}

TEST(SplitIntoLoops, FigureEightGivesItsTwoLobesAndLeavesTheTraceWithTheCaller)
{
    Trace* trace = figureEight();
    TraceNode* loops = nullptr;
    ASSERT_EQ(TRCFIXSplitIntoLoops(0, &trace, &loops), KRT_OK);
    ASSERT_NE(trace, nullptr);
    std::vector<double> a = areas(loops);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_NEAR(a[0], 8.0 / 3, 1e-9);
    EXPECT_NEAR(a[1], 32.0 / 3, 1e-9);
    TraceNode* node = loops;
    do {
        EXPECT_TRUE(TRCQIsClosed(node->trace));
        node = node->next;
    } while (node != loops);
    TRACEListFree(&loops);
    LSTDestroy(&trace);
}

TEST(SplitIntoLoops, SmallLobesAreDroppedByArea)
{
    Trace* trace = figureEight();
    TraceNode* loops = nullptr;
    ASSERT_EQ(TRCFIXSplitIntoLoops(2, &trace, &loops), KRT_OK);
    std::vector<double> a = areas(loops);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_NEAR(a[0], 32.0 / 3, 1e-9);
    TRACEListFree(&loops);
    LSTDestroy(&trace);
}

TEST(SplitIntoLoops, TraceThatCrossesNowhereBecomesTheOnlyMember)
{
    Trace* trace = unitSquare();
    Trace* given = trace;
    TraceNode* loops = nullptr;
    ASSERT_EQ(TRCFIXSplitIntoLoops(0, &trace, &loops), KRT_OK);
    EXPECT_EQ(trace, nullptr);
    ASSERT_NE(loops, nullptr);
    EXPECT_EQ(loops->trace, given);
    EXPECT_EQ(TRACEListCount(loops), 1);
    TRACEListFree(&loops);
    Trace* none = nullptr;
    EXPECT_EQ(TRCFIXSplitIntoLoops(0, &none, &loops), KRT_ERR_EMPTY);
    EXPECT_EQ(TRCFIXSplitIntoLoops(0, nullptr, &loops), KRT_ERR_EMPTY);
}

// An open curve with a curl: a tail, a 2 x 2 loop, another tail, 12 long in all.
TEST(SplitIntoLoops, OpenPiecesAreKeptOnlyWhenAsked)
{
    for (bool keep : {false, true}) {
        Trace* trace = polyline({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, -2}});
        TraceNode* pieces = nullptr;
        ASSERT_EQ(keep ? TRCFIXSplitIntoLoopsKeepOpen(0, &trace, &pieces) : TRCFIXSplitIntoLoops(0, &trace, &pieces),
                  KRT_OK);
        ASSERT_NE(pieces, nullptr);
        if (keep)
            EXPECT_NEAR(totalLength(pieces), 12, 1e-9);
        else
            EXPECT_NEAR(totalLength(pieces), 8, 1e-9);
        ASSERT_EQ(areas(pieces).size(), 1u);
        EXPECT_NEAR(areas(pieces)[0], 4, 1e-9);
        TRACEListFree(&pieces);
        LSTDestroy(&trace);
    }
}

TEST(ResolveSelfIntersections, KeepsTheLongestLoop)
{
    Trace* trace = figureEight();
    ASSERT_EQ(TRCFIXResolveSelfIntersections(&trace), KRT_OK);
    double a = 0;
    ASSERT_EQ(TRACEGetArea(trace, &a), KRT_OK);
    EXPECT_NEAR(std::fabs(a), 32.0 / 3, 1e-9);
    LSTDestroy(&trace);
    Trace* square = unitSquare();
    Trace* given = square;
    ASSERT_EQ(TRCFIXResolveSelfIntersections(&square), KRT_OK);
    EXPECT_EQ(square, given);
    EXPECT_EQ(LSTCount(square), 5);
    LSTDestroy(&square);
    EXPECT_EQ(TRCFIXResolveSelfIntersections(nullptr), KRT_ERR_ARG);
}

TEST(ResolveSelfIntersections, ListKeepsOrderAndEveryNode)
{
    TraceNode* list = nullptr;
    TraceNode* a = nullptr;
    TraceNode* b = nullptr;
    ASSERT_EQ(SHAPEMakeTraceNode(figureEight(), &a), KRT_OK);
    ASSERT_EQ(SHAPEMakeTraceNode(unitSquare(), &b), KRT_OK);
    LSTNodeAppend(a, &list);
    LSTNodeAppend(b, &list);
    ASSERT_EQ(TRCFIXResolveSelfIntersectionsList(&list), KRT_OK);
    ASSERT_EQ(TRACEListCount(list), 2);
    EXPECT_EQ(list, a);
    EXPECT_NEAR(areas(list)[1], 32.0 / 3, 1e-9);
    TRACEListFree(&list);
    EXPECT_EQ(TRCFIXResolveSelfIntersectionsList(nullptr), KRT_ERR_ARG);
}

TEST(SplitSelfIntersecting, ClosedFigureEightGivesTwoOpenPiecesAndStaysWhole)
{
    Trace* trace = figureEight();
    TraceNode* pieces = nullptr;
    ASSERT_EQ(TRCFIXSplitSelfIntersecting(trace, &pieces), KRT_OK);
    EXPECT_EQ(TRACEListCount(pieces), 2);
    EXPECT_EQ(LSTCount(trace), 5);
    TRACEListFree(&pieces);
    ASSERT_EQ(TRCFIXSplitSelfIntersectingJoined(trace, &pieces), KRT_OK);
    EXPECT_EQ(areas(pieces).size(), 2u);
    TRACEListFree(&pieces);
    LSTDestroy(&trace);
}

TEST(CopyTraceList, DeepCopiesNodesAndTraces)
{
    TraceNode* list = nullptr;
    TraceNode* a = nullptr;
    ASSERT_EQ(SHAPEMakeTraceNode(unitSquare(), &a), KRT_OK);
    a->stamp = 7;
    a->userData[3] = 42;
    LSTNodeAppend(a, &list);
    TraceNode* empty = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
    empty->next = empty->prev = empty;
    LSTNodeAppend(empty, &list);
    TraceNode* copy = nullptr;
    ASSERT_EQ(TRCFIXCopyTraceList(list, &copy), KRT_OK);
    ASSERT_EQ(TRACEListCount(copy), 2);
    EXPECT_NE(copy->trace, a->trace);
    EXPECT_EQ(LSTCount(copy->trace), 5);
    EXPECT_EQ(copy->stamp, 7);
    EXPECT_EQ(copy->userData[3], 42);
    EXPECT_EQ(copy->next->trace, nullptr);
    TRACEListFree(&copy);
    TRACEListFree(&list);
    copy = reinterpret_cast<TraceNode*>(0x1);
    EXPECT_EQ(TRCFIXCopyTraceList(nullptr, &copy), KRT_ERR_ARG);
    EXPECT_EQ(copy, nullptr);
}

} // namespace
