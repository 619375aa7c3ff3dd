/*
 * Checks how self-crossing traces are cut into loops, reduced to one loop or split into pieces,
 * and how a list of traces is copied. Most tests start from two small outlines of known area and
 * judge the result by area, length and count instead of comparing points. Ownership is checked
 * along with the geometry: the loop-splitting calls take the address of the trace because they may
 * move it into the result list and leave null behind, while the piece-splitting calls take the
 * trace itself and leave it whole.
 */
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
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// A closed figure eight crossing at (8/3, 4/3): lobes of area 8/3 and 32/3.
Trace* figureEight() { return makeTrace({{0, 0}, {8, 4}, {8, 0}, {0, 2}, {0, 0}}); }
Trace* unitSquare() { return makeSquare(0, 0, 1); }

// Areas of the closed traces of a list, ascending.
std::vector<double> areas(TraceNode* list)
{
    std::vector<double> out;
    for (Trace* trace : tracesOf(list)) {
        double a = 0;
        // Open traces are skipped, so the size of the result is also the number of closed members
        // in the list.
        if (TRCQIsClosed(trace)) {
            EXPECT_EQ(TRACEGetArea(trace, &a), KRT_OK);
            // The two lobes of a figure eight wind in opposite directions, so their signed areas
            // differ in sign. Counted counter-clockwise as positive, the uncut figure nets 8/3 -
            // 32/3 = -8, a value that matches neither lobe.
            out.push_back(std::fabs(a));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Sums open and closed members alike, which is how the open-curve test can tell whether the tails
// were kept.
double totalLength(TraceNode* list)
{
    double total = 0;
    for (Trace* trace : tracesOf(list)) {
        double l = 0;
        EXPECT_EQ(TRACEGetLength(trace, &l), KRT_OK);
        total += l;
    }
    return total;
}

TEST(SplitIntoLoops, FigureEightGivesItsTwoLobesAndLeavesTheTraceWithTheCaller)
{
    OwnedTrace trace(figureEight());
    OwnedList loops;
    ASSERT_EQ(TRCFIXSplitIntoLoops(0, &trace.t, &loops.first), KRT_OK);
    ASSERT_NE(trace.t, nullptr);
    std::vector<double> a = areas(loops.first);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_NEAR(a[0], 8.0 / 3, 1e-9);
    EXPECT_NEAR(a[1], 32.0 / 3, 1e-9);
    for (Trace* loop : tracesOf(loops.first)) EXPECT_TRUE(TRCQIsClosed(loop));
}

TEST(SplitIntoLoops, SmallLobesAreDroppedByArea)
{
    OwnedTrace trace(figureEight());
    OwnedList loops;
    // The first argument is not a plain area limit: with 2 the lobe of 8/3 goes, although 8/3 is
    // more than 2, and the lobe of 32/3 stays.
    ASSERT_EQ(TRCFIXSplitIntoLoops(2, &trace.t, &loops.first), KRT_OK);
    std::vector<double> a = areas(loops.first);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_NEAR(a[0], 32.0 / 3, 1e-9);
}

TEST(SplitIntoLoops, TraceThatCrossesNowhereBecomesTheOnlyMember)
{
    OwnedTrace trace(unitSquare());
    Trace* given = trace.t;
    OwnedList loops;
    ASSERT_EQ(TRCFIXSplitIntoLoops(0, &trace.t, &loops.first), KRT_OK);
    // With nothing to cut, the trace itself moves into the list. The caller's pointer is cleared
    // so that the trace has one owner, and the member is the same object, not a copy.
    EXPECT_EQ(trace.t, nullptr);
    ASSERT_NE(loops.first, nullptr);
    EXPECT_EQ(loops.first->trace, given);
    EXPECT_EQ(TRACEListCount(loops.first), 1);
    TRACEListFree(&loops.first);
    Trace* none = nullptr;
    EXPECT_EQ(TRCFIXSplitIntoLoops(0, &none, &loops.first), KRT_ERR_EMPTY);
    EXPECT_EQ(TRCFIXSplitIntoLoops(0, nullptr, &loops.first), KRT_ERR_EMPTY);
}

// An open curve with a curl: a tail, a 2 x 2 loop, another tail, 12 long in all.
TEST(SplitIntoLoops, OpenPiecesAreKeptOnlyWhenAsked)
{
    for (bool keep : {false, true}) {
        // The last segment crosses the first at (2, 0). That leaves a tail of 2, a closed loop of
        // 8 and another tail of 2, so dropping the open pieces takes the total from 12 to 8.
        OwnedTrace trace({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, -2}});
        OwnedList pieces;
        ASSERT_EQ(keep ? TRCFIXSplitIntoLoopsKeepOpen(0, &trace.t, &pieces.first)
                       : TRCFIXSplitIntoLoops(0, &trace.t, &pieces.first),
                  KRT_OK);
        ASSERT_NE(pieces.first, nullptr);
        if (keep)
            EXPECT_NEAR(totalLength(pieces.first), 12, 1e-9);
        else
            EXPECT_NEAR(totalLength(pieces.first), 8, 1e-9);
        ASSERT_EQ(areas(pieces.first).size(), 1u);
        EXPECT_NEAR(areas(pieces.first)[0], 4, 1e-9);
    }
}

TEST(ResolveSelfIntersections, KeepsTheLongestLoop)
{
    OwnedTrace trace(figureEight());
    ASSERT_EQ(TRCFIXResolveSelfIntersections(&trace.t), KRT_OK);
    double a = 0;
    ASSERT_EQ(TRACEGetArea(trace.t, &a), KRT_OK);
    // The lobes are similar triangles with perimeters of about 7.7 and 15.5, so the longest loop
    // is also the one of area 32/3.
    EXPECT_NEAR(std::fabs(a), 32.0 / 3, 1e-9);
    OwnedTrace square(unitSquare());
    Trace* given = square.t;
    ASSERT_EQ(TRCFIXResolveSelfIntersections(&square.t), KRT_OK);
    // A trace without crossings comes back as the same object with its five points, the closing
    // repeat included.
    EXPECT_EQ(square.t, given);
    EXPECT_EQ(LSTCount(square.t), 5);
    EXPECT_EQ(TRCFIXResolveSelfIntersections(nullptr), KRT_ERR_ARG);
}

TEST(ResolveSelfIntersections, ListKeepsOrderAndEveryNode)
{
    OwnedList list;
    TraceNode* a = nullptr;
    TraceNode* b = nullptr;
    ASSERT_EQ(SHAPEMakeTraceNode(figureEight(), &a), KRT_OK);
    LSTNodeAppend(a, &list.first);
    ASSERT_EQ(SHAPEMakeTraceNode(unitSquare(), &b), KRT_OK);
    LSTNodeAppend(b, &list.first);
    ASSERT_EQ(TRCFIXResolveSelfIntersectionsList(&list.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(list.first), 2);
    EXPECT_EQ(list.first, a);
    // The areas are sorted, so index 1 is the figure eight's surviving lobe and index 0 the
    // square. An unresolved figure eight would show 8 here.
    EXPECT_NEAR(areas(list.first)[1], 32.0 / 3, 1e-9);
    EXPECT_EQ(TRCFIXResolveSelfIntersectionsList(nullptr), KRT_ERR_ARG);
}

TEST(SplitSelfIntersecting, ClosedFigureEightGivesTwoOpenPiecesAndStaysWhole)
{
    OwnedTrace trace(figureEight());
    OwnedList pieces;
    ASSERT_EQ(TRCFIXSplitSelfIntersecting(trace.t, &pieces.first), KRT_OK);
    EXPECT_EQ(TRACEListCount(pieces.first), 2);
    EXPECT_EQ(LSTCount(trace.t), 5);
    TRACEListFree(&pieces.first);
    ASSERT_EQ(TRCFIXSplitSelfIntersectingJoined(trace.t, &pieces.first), KRT_OK);
    // Only closed traces are counted by areas, so two entries mean that the joined variant closed
    // both pieces.
    EXPECT_EQ(areas(pieces.first).size(), 2u);
}

TEST(CopyTraceList, DeepCopiesNodesAndTraces)
{
    OwnedList list;
    TraceNode* a = nullptr;
    ASSERT_EQ(SHAPEMakeTraceNode(unitSquare(), &a), KRT_OK);
    a->stamp = 7;
    a->userData[3] = 42;
    LSTNodeAppend(a, &list.first);
    // A node without a trace must survive the copy as a node whose trace is null.
    list.add(nullptr);
    OwnedList copy;
    ASSERT_EQ(TRCFIXCopyTraceList(list.first, &copy.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(copy.first), 2);
    EXPECT_NE(copy.first->trace, a->trace);
    EXPECT_EQ(LSTCount(copy.first->trace), 5);
    EXPECT_EQ(copy.first->stamp, 7);
    EXPECT_EQ(copy.first->userData[3], 42);
    EXPECT_EQ(copy.first->next->trace, nullptr);
    // Starts as a non-null marker that is never dereferenced, so the null found afterwards proves
    // that the refused call cleared its output.
    TraceNode* refused = reinterpret_cast<TraceNode*>(0x1);
    EXPECT_EQ(TRCFIXCopyTraceList(nullptr, &refused), KRT_ERR_ARG);
    EXPECT_EQ(refused, nullptr);
}

} // namespace
