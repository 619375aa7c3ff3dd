// Joining traces of a list and re-starting closed traces at a location.

#include "kernel/curves/trace_join.h"

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "kernel/curves/trace_area.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// Twice the signed XY area of the polygon through the positions (positive counter-clockwise).
double signedTwiceArea(const std::vector<Point3>& pts)
{
    // Adds the cross product of each pair of neighbours and no closing edge, so the last point has
    // to repeat the first. The square with side 10 gives 0 + 100 + 100 + 0 = 200. Writing the
    // limit as i + 1 < size keeps an empty list from wrapping around.
    double sum = 0.0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) sum += pts[i].x * pts[i + 1].y - pts[i].y * pts[i + 1].x;
    return sum;
}

// The points of a trace, one by one: positions within tol, arc middles where wanted.
void expectPointsAndArcs(Trace* trace, const std::vector<TP>& want, double tol = 1e-12)
{
    const std::vector<RNode*> nodes = nodesOf(trace);
    // Guards the indexing below. A failed ASSERT leaves only this helper, and the calling test
    // runs on.
    ASSERT_EQ(nodes.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        // Adds the point's index to the failure messages in this loop.
        SCOPED_TRACE(i);
        const TracePt* pt = TRACEPointOf(nodes[i]);
        expectPoint(pt->pos, want[i].x, want[i].y, want[i].z, tol);
        // Compares just the arc-middle bit; other flags may differ unnoticed.
        EXPECT_EQ((pt->flags & TRACEPT_ARC_MID) != 0, want[i].mid);
    }
}

Trace* segmentXY(double x0, double y0, double x1, double y1) { return makeTrace({{x0, y0, 0}, {x1, y1, 0}}); }

} // namespace

// A ends at (10, 0), where B also ends, so B is turned round. C then follows from (10, 10), and D,
// which ends at (0, 10), is turned as well. The eight end points shrink to five: each meeting
// point is kept once, and the start is repeated as the end.
TEST(TraceJoinEnds, FourSidesInAnyDirectionCloseOneCounterClockwiseSquare)
{
    OwnedList list;
    list.add(segmentXY(0, 0, 10, 0));   // A
    list.add(segmentXY(10, 10, 10, 0)); // B, reversed
    list.add(segmentXY(10, 10, 0, 10)); // C
    list.add(segmentXY(0, 0, 0, 10));   // D, reversed
    ASSERT_EQ(TRACEJoinEnds(0.001, &list.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(list.first), 1);
    Trace* square = list.first->trace;
    expectPointsAndArcs(square, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
    double area = 0.0;
    ASSERT_EQ(TRACEGetArea(square, &area), KRT_OK);
    EXPECT_NEAR(area, 100.0, 1e-9);
    // The sign gives the direction: these points sum to 200, while the clockwise order would give
    // -200.
    EXPECT_GT(signedTwiceArea(positionsOf(square)), 0.0);
}

// The second piece ends at x = 1, where the first ends, so it is reversed to run from 1 to 2. Only
// then does the third piece, starting at 2, have an end to follow.
TEST(TraceJoinEnds, ReversedMiddlePieceThenFollowerMakeOneTrace)
{
    OwnedList list;
    list.add(segmentXY(0, 0, 1, 0));
    list.add(segmentXY(2, 0, 1, 0));
    list.add(segmentXY(2, 0, 3, 0));
    ASSERT_EQ(TRACEJoinEnds(0.01, &list.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(list.first), 1);
    expectPointsAndArcs(list.first->trace, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
}

// Both pieces start at x = 5. Turning the second gives 4 to 5, which goes in front of 5 to 6, and
// the shared point is kept once. The result ends at (6, 0), where the third piece can follow.
TEST(TraceJoinEnds, StartMeetingStartReversesThePartnerAndKeepsOneNode)
{
    OwnedList list;
    list.add(segmentXY(5, 0, 6, 0));
    list.add(segmentXY(5, 0, 4, 0));
    list.add(segmentXY(6, 0, 6, 1)); // meets the joined trace's end only after the restart
    ASSERT_EQ(TRACEJoinEnds(0.01, &list.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(list.first), 1);
    expectPointsAndArcs(list.first->trace, {{4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {6, 1, 0}});
}

// The line ends at (5, 5), where the second closed trace starts and ends, and starts on a corner
// of the first. Neither contact leads to a join, and the line keeps its two points.
TEST(TraceJoinEnds, ClosedTracesAreNeitherJoinedNorPartners)
{
    OwnedList list;
    list.add(makeTrace({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}));
    list.add(segmentXY(1, 1, 5, 5));
    list.add(makeTrace({{5, 5, 0}, {6, 5, 0}, {6, 6, 0}, {5, 5, 0}}));
    ASSERT_EQ(TRACEJoinEnds(0.01, &list.first), KRT_OK);
    EXPECT_EQ(TRACEListCount(list.first), 3);
    EXPECT_EQ(LSTCount(list.first->next->trace), 2);
}

// The first gap is nominally equal to the tolerance; in doubles 1.01 - 1 comes out slightly above
// 0.01. The third piece lies far beyond both.
TEST(TraceJoinEnds, PiecesApartByTheToleranceOrFarApartStaySeparate)
{
    OwnedList list;
    list.add(segmentXY(0, 0, 1, 0));
    list.add(segmentXY(1.01, 0, 2, 0));
    list.add(segmentXY(5e5, 0, 6e5, 0));
    ASSERT_EQ(TRACEJoinEnds(0.01, &list.first), KRT_OK);
    EXPECT_EQ(TRACEListCount(list.first), 3);
}

TEST(TraceJoinEnds, MissingOrEmptyListIsAnArgumentError)
{
    TraceNode* empty = nullptr;
    EXPECT_EQ(TRACEJoinEnds(0.01, nullptr), KRT_ERR_ARG);
    EXPECT_EQ(TRACEJoinEnds(0.01, &empty), KRT_ERR_ARG);
    EXPECT_EQ(TRACEJoinEndToStart(0.01, &empty), KRT_ERR_ARG);
    EXPECT_EQ(TRACEListReverse(nullptr), KRT_ERR_ARG);
    OwnedTrace square({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}});
    OwnedList loose;
    loose.add(segmentXY(0, 0, 1, 0));
    EXPECT_EQ(TRACEJoinIntoList(0.01, &loose.first, &empty), KRT_ERR_ARG);
    // On this error the loose piece stays with its own list, which still has to free it.
    EXPECT_NE(loose.first, nullptr);
    // The trace is valid and closed here, so the missing location alone causes the error.
    EXPECT_EQ(TRACEStartAtLocation(nullptr, square.t), KRT_ERR_ARG);
    TraceLoc loc{};
    EXPECT_EQ(TRACEStartAtLocation(&loc, nullptr), KRT_ERR_ARG);
}

// The second trace ends at (1, 0), where the first starts, so the two become one from 0 to 2. The
// last trace also touches (2, 0), but with its end, and joining it would need a reversal, which
// this function does not do.
TEST(TraceJoinEndToStart, JoinsFollowersButNeverReverses)
{
    OwnedList list;
    list.add(segmentXY(1, 0, 2, 0)); // follows the second
    list.add(segmentXY(0, 0, 1, 0));
    list.add(segmentXY(5, 0, 4, 0)); // far from every end
    list.add(segmentXY(3, 0, 2, 0)); // ends where the joined trace ends: opposite direction, stays
    ASSERT_EQ(TRACEJoinEndToStart(0.01, &list.first), KRT_OK);
    // The follower's node went; the first trace now leads from (0,0).
    ASSERT_EQ(TRACEListCount(list.first), 3);
    expectPointsAndArcs(list.first->trace, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    expectPointsAndArcs(list.first->next->trace, {{5, 0, 0}, {4, 0, 0}});
    expectPointsAndArcs(list.first->prev->trace, {{3, 0, 0}, {2, 0, 0}});
}

// The loose piece starts where the first trace ends and ends where the second starts. The three
// become one trace in the first node, the successor's node goes, and the distant trace remains, so
// three nodes become two. The loose list is left empty.
TEST(TraceJoinIntoList, LoosePieceBetweenTwoOpenTracesJoinsAllThree)
{
    OwnedList list;
    list.add(segmentXY(0, 0, 1, 0)); // predecessor
    list.add(segmentXY(2, 0, 3, 0)); // successor
    list.add(segmentXY(9, 9, 8, 8));
    OwnedList loose;
    loose.add(segmentXY(1, 0, 2, 0));
    ASSERT_EQ(TRACEJoinIntoList(0.01, &loose.first, &list.first), KRT_OK);
    EXPECT_EQ(loose.first, nullptr);
    ASSERT_EQ(TRACEListCount(list.first), 2);
    expectPointsAndArcs(list.first->trace, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
}

// The piece ends at x = 2, where the listed trace starts, so it goes in front and the trace now
// starts at x = 1.
TEST(TraceJoinIntoList, OneSidedAndUnmatchedPieces)
{
    OwnedList list;
    list.add(segmentXY(2, 0, 3, 0));
    OwnedList loose;
    loose.add(segmentXY(1, 0, 2, 0));
    ASSERT_EQ(TRACEJoinIntoList(0.01, &loose.first, &list.first), KRT_OK);
    EXPECT_EQ(loose.first, nullptr);
    expectPointsAndArcs(list.first->trace, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});

    OwnedList far;
    far.add(segmentXY(7, 7, 8, 8));
    ASSERT_EQ(TRACEJoinIntoList(0.01, &far.first, &list.first), KRT_OK);
    // A piece without a partner is not added to the target; it stays in the loose list, which
    // continues to own it.
    ASSERT_NE(far.first, nullptr);
    EXPECT_EQ(TRACEListCount(list.first), 1);
}

// Only the points inside each trace change order. The nodes keep their places and stamps, so
// pointers to them remain usable.
TEST(TraceListReverse, ReversesEveryTraceInPlaceKeepingListOrder)
{
    OwnedList list;
    list.add(segmentXY(0, 0, 1, 0), 1);
    list.add(makeTrace({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}), 2);
    TraceNode* head = list.first;
    ASSERT_EQ(TRACEListReverse(list.first), KRT_OK);
    EXPECT_EQ(list.first, head);
    EXPECT_EQ(list.first->stamp, 1);
    expectPointsAndArcs(list.first->trace, {{1, 0, 0}, {0, 0, 0}});
    expectPointsAndArcs(list.first->next->trace, {{0, 2, 0}, {0, 1, 0}, {0, 0, 0}});
}

// ---- Re-starting closed traces ----

TEST(TraceStartAtLocation, OpenTraceAndFirstNodeAtZeroChangeNothing)
{
    // The location is half way along the second line, but the trace is open, so it is not cut
    // there.
    OwnedTrace open({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    TraceLoc loc{};
    loc.startNode = nodesOf(open.t)[1];
    loc.point = {1, 0.5, 0};
    loc.param = 0.5;
    ASSERT_EQ(TRACEStartAtLocation(&loc, open.t), KRT_OK);
    expectPointsAndArcs(open.t, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});

    // This trace is closed and already starts at the requested node; with param 0 there is nothing
    // to move or split.
    OwnedTrace square({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}});
    loc.startNode = square.t->head;
    loc.param = 0.0;
    ASSERT_EQ(TRACEStartAtLocation(&loc, square.t), KRT_OK);
    EXPECT_EQ(LSTCount(square.t), 4);
    EXPECT_EQ(loc.startNode, square.t->head);
}

// The location lies half way between (2, 0) and (2, 2). Two copies of it are put in, so five
// points become seven. The old end and the old start, both at (0, 0), are kept as neighbours and
// form a zero-length line, which code that walks the result has to expect.
TEST(TraceStartAtLocation, LineSplitInTwoIdenticalCopiesSecondStarts)
{
    OwnedTrace square({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
    RNode* s = nodesOf(square.t)[1];
    TraceLoc loc{};
    loc.startNode = s;
    loc.point = {2, 1, 0};
    loc.param = 0.5;
    ASSERT_EQ(TRACEStartAtLocation(&loc, square.t), KRT_OK);
    EXPECT_EQ(loc.startNode, s);
    // S, L, L, end in the ring; the second L starts, the first ends the trace.
    expectPointsAndArcs(square.t, {{2, 1, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {2, 1, 0}});
    // The start node is still the same node, but it has moved from index 1 to index 5.
    EXPECT_EQ(nodesOf(square.t)[5], s);
}

// The location is the top of the upper arc, which becomes two quarter arcs with new middles at 45
// and 135 degrees, where both coordinates have the size h = sqrt(0.5). The point (0, 1) was the
// flagged middle and is now a plain end of both halves. Four points become seven.
TEST(TraceStartAtLocation, ArcSplitIntoTwoArcsAtTheLocation)
{
    // Half disc: diameter from (-1,0) to (1,0), then the upper arc back.
    OwnedTrace disc({{-1, 0, 0}, {1, 0, 0}, {0, 1, 0, true}, {-1, 0, 0}});
    RNode* s = nodesOf(disc.t)[1];
    TraceLoc loc{};
    loc.startNode = s;
    loc.point = {0, 1, 0};
    loc.param = 0.5;
    ASSERT_EQ(TRACEStartAtLocation(&loc, disc.t), KRT_OK);
    EXPECT_EQ(loc.startNode, s);
    const double h = std::sqrt(0.5);
    expectPointsAndArcs(
        disc.t, {{0, 1, 0}, {-h, h, 0, true}, {-1, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {h, h, 0, true}, {0, 1, 0}}, 1e-9);
    EXPECT_EQ(nodesOf(disc.t)[4], s);
}

// The restarted circle must again have four points: start, two middles and end. The middles are
// spread evenly from the location: a quarter turn plus a third is 210 degrees, plus two thirds is
// 330 degrees. No split into arcs takes place.
TEST(TraceStartAtLocation, FullCircleRestartsAtTheLocationAndDropsItsOldStart)
{
    OwnedTrace circle(makeCircle(0, 0, 1));
    TraceLoc loc{};
    loc.startNode = circle.t->head;
    loc.point = {0, 1, 0};
    loc.param = 0.25;
    ASSERT_EQ(TRACEStartAtLocation(&loc, circle.t), KRT_OK);
    // L', P1 at 1/4 + 1/3 of the turn, P2 at 1/4 + 2/3, L.
    const double a1 = 2 * M_PI * (0.25 + 1.0 / 3.0), a2 = 2 * M_PI * (0.25 + 2.0 / 3.0);
    expectPointsAndArcs(
        circle.t, {{0, 1, 0}, {std::cos(a1), std::sin(a1), 0, true}, {std::cos(a2), std::sin(a2), 0, true}, {0, 1, 0}},
        1e-9);
    // The location must name the head of the restarted trace, so that it stays usable after the
    // call.
    EXPECT_EQ(loc.startNode, circle.t->head);
}

// With param 0 no line is split. One extra point at (2, 2) lets the trace both start and end
// there, so five points become six, again with the old end and old start side by side.
TEST(TraceStartAtLocation, AtAnElementStartTheTraceStartsAndEndsThere)
{
    OwnedTrace square({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
    RNode* s = nodesOf(square.t)[2];
    TraceLoc loc{};
    loc.startNode = s;
    loc.point = {2, 2, 0};
    loc.param = 0.0;
    ASSERT_EQ(TRACEStartAtLocation(&loc, square.t), KRT_OK);
    expectPointsAndArcs(square.t, {{2, 2, 0}, {0, 2, 0}, {0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    // The head's prev link leads to the last node: the original node ends the trace, and the added
    // point starts it.
    EXPECT_EQ(square.t->head->prev, s);
}
