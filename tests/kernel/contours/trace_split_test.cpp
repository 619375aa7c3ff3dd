// Cutting traces at places: pieces, cut marks, middle points of cut arcs, the
// join across the start of a closed trace, tags, and the list forms.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/kernel_test_support.h"
#include "kernel/curves/intersections.h"
#include "kernel/contours/trace_split.h"
#include "kernel/curves/arc.h"
#include "kernel/curves/trace_area.h"

using namespace kestrova_test;

namespace {

// Signed area (shoelace, XY) of the polygon through a trace's points, closed from its last point to its first.
double shoelaceAreaOfTrace(Trace* trace)
{
    // Twice the area is summed edge by edge, with the modulo adding the edge from last point to
    // first. A trace that repeats its start point gains only a zero term there. Counterclockwise
    // gives a positive result. Arc middles count as plain corners.
    const std::vector<Point3> p = positionsOf(trace);
    double twice = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point3& a = p[i];
        const Point3& b = p[(i + 1) % p.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice * 0.5;
}

// Adds a crossing whose first place is on the trace and whose second is on no trace of the test.
void addPlace(OwnedIntersections& isects, Trace* trace, int index, double param, const Point3& point)
{
    // An address with no object behind it: it only has to differ from the traces under test and
    // must never be read through.
    static Trace* const elsewhere = reinterpret_cast<Trace*>(0x10);
    std::vector<TraceEle> ele = elementsOf(trace);
    // An index equal to the element count means the end point, which starts no element, so the
    // last node is used. TRCQIntersectTraces reports a hit on the end of a closed trace in the
    // same form.
    RNode* node = index < static_cast<int>(ele.size()) ? ele[index].startNode : trace->head->prev;
    ASSERT_EQ(TRCQAddIntersection(&point, trace, node, param, index, &point, elsewhere, reinterpret_cast<RNode*>(0x10),
                                  0, 0, isects.a),
              KRT_OK);
}

// The cut mark of every point of a trace, in order.
std::vector<int> cutMarks(Trace* trace)
{
    std::vector<int> marks;
    for (RNode* node : nodesOf(trace)) marks.push_back((TRACEPointOf(node)->flags & TRACEPT_CUT) ? 1 : 0);
    return marks;
}

TEST(SplitTrace, NoPlaceGivesOneUnmarkedCopyWithTheTag)
{
    OwnedTrace trace({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    trace.t->reserved = 9;
    // A stale mark from an earlier cut, which must not show up in the copy.
    TRACEPointOf(trace.t->head->next)->flags |= TRACEPT_CUT;
    OwnedIntersections none;
    // A null array and an empty one must act alike. The first pass already clears the stale mark
    // in the input, so the second starts from an unmarked trace.
    for (ElemArray* array : {static_cast<ElemArray*>(nullptr), none.a}) {
        OwnedList out;
        ASSERT_EQ(TRCFIXSplitAtSelfIntersections(array, trace.t, &out.first), KRT_OK);
        std::vector<Trace*> pieces = tracesOf(out.first);
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_NE(pieces[0], trace.t);
        expectPositions(pieces[0], {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
        EXPECT_EQ(cutMarks(pieces[0]), (std::vector<int>{0, 0, 0}));
        EXPECT_EQ(pieces[0]->reserved, 9);
    }
    EXPECT_EQ(cutMarks(trace.t), (std::vector<int>{0, 0, 0})); // cleared in the input as it was copied
}

TEST(SplitTrace, OpenLineCutInTheMiddle)
{
    OwnedTrace line({{0, 0, 0}, {10, 0, 0}});
    line.t->reserved = 4;
    OwnedIntersections isects;
    addPlace(isects, line.t, 0, 0.5, {5, 0, 0});
    OwnedList out;
    ASSERT_EQ(TRCFIXSplitAtSelfIntersections(isects.a, line.t, &out.first), KRT_OK);
    std::vector<Trace*> pieces = tracesOf(out.first);
    ASSERT_EQ(pieces.size(), 2u);
    expectPositions(pieces[0], {{0, 0, 0}, {5, 0, 0}});
    expectPositions(pieces[1], {{5, 0, 0}, {10, 0, 0}});
    // Both pieces own a copy of the cut point, and only those touching ends are marked; the free
    // ends of the open line stay 0.
    EXPECT_EQ(cutMarks(pieces[0]), (std::vector<int>{0, 1}));
    EXPECT_EQ(cutMarks(pieces[1]), (std::vector<int>{1, 0}));
    EXPECT_EQ(pieces[0]->reserved, 4);
    EXPECT_EQ(pieces[1]->reserved, 4);
}

// With two elements, element 1 at parameter 1 and index 2 at parameter 0 name the same end point.
// All three places must mark the existing point and must not split off a piece of zero length.
TEST(SplitTrace, PlacesOnTheEndsMarkThemWithoutExtraPieces)
{
    const struct {
        const char* name;
        int index;
        double param;
        Point3 point;
        std::vector<int> marks;
    } cases[] = {
        {"place on the start point", 0, 0.0, {0, 0, 0}, {1, 0, 0}},
        {"place at the end of the last element", 1, 1.0, {4, 4, 0}, {0, 0, 1}},
        {"place on the end point after the last element", 2, 0.0, {4, 4, 0}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace path({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}});
        OwnedIntersections isects;
        addPlace(isects, path.t, c.index, c.param, c.point);
        OwnedList out;
        ASSERT_EQ(TRCFIXSplitAtSelfIntersections(isects.a, path.t, &out.first), KRT_OK);
        std::vector<Trace*> pieces = tracesOf(out.first);
        ASSERT_EQ(pieces.size(), 1u);
        expectPositions(pieces[0], {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}});
        EXPECT_EQ(cutMarks(pieces[0]), c.marks);
    }
}

TEST(SplitTrace, FigureEightGivesTwoClosedLoopsWithTheOriginalAreas)
{
    OwnedTrace eight({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 0}});
    eight.t->reserved = 3;
    OwnedIntersections isects;
    ASSERT_EQ(TRCQSelfIntersections(eight.t, isects.a), KRT_OK);
    // One record holds both visits to (1, 1), halfway along elements 0 and 2. The joint where the
    // trace closes is not counted as a crossing.
    ASSERT_EQ(isects.count(), 1);
    OwnedList out;
    ASSERT_EQ(TRCFIXSplitAtSelfIntersections(isects.a, eight.t, &out.first), KRT_OK);
    std::vector<Trace*> pieces = tracesOf(out.first);
    // Two cuts give three runs. Since the trace is closed, the last run, (1,1), (0,2), (0,0), and
    // the first, (0,0), (1,1), are joined across the start point, leaving two loops.
    ASSERT_EQ(pieces.size(), 2u);
    expectPositions(pieces[0], {{1, 1, 0}, {2, 2, 0}, {2, 0, 0}, {1, 1, 0}});
    // The piece through the start point comes last.
    expectPositions(pieces[1], {{1, 1, 0}, {0, 2, 0}, {0, 0, 0}, {1, 1, 0}});
    // The first lobe turns clockwise and has signed area -1, the second +1, so absolute values are
    // needed before adding.
    double lobes = 0.0;
    for (Trace* piece : pieces) {
        const std::vector<int> marks = cutMarks(piece);
        EXPECT_EQ(marks.front(), 1);
        EXPECT_EQ(marks.back(), 1);
        EXPECT_EQ(piece->reserved, 3);
        EXPECT_NEAR(std::fabs(shoelaceAreaOfTrace(piece)), 1.0, 1e-12);
        lobes += std::fabs(shoelaceAreaOfTrace(piece));
    }
    // The lobes turn opposite ways: the signed area of the eight cancels, their absolute areas add up.
    EXPECT_NEAR(shoelaceAreaOfTrace(eight.t), 0.0, 1e-12);
    EXPECT_NEAR(lobes, 2.0, 1e-12);
}

TEST(SplitTrace, FigureEightWithAnArcLobeKeepsTheLobeAreas)
{
    // Left lobe: the triangle (0,0), (1,1), (0,2), area 1. Right lobe: the triangle (1,1), (2,2), (2,0) and the
    // half disc of radius 1 bulging to the right, area 1 + pi / 2.
    OwnedTrace eight({{0, 0, 0}, {2, 2, 0}, {3, 1, 0, true}, {2, 0, 0}, {0, 2, 0}, {0, 0, 0}});
    OwnedIntersections isects;
    ASSERT_EQ(TRCQSelfIntersections(eight.t, isects.a), KRT_OK);
    ASSERT_EQ(isects.count(), 1);
    OwnedList out;
    ASSERT_EQ(TRCFIXSplitAtSelfIntersections(isects.a, eight.t, &out.first), KRT_OK);
    std::vector<Trace*> pieces = tracesOf(out.first);
    ASSERT_EQ(pieces.size(), 2u);
    double areas[2] = {};
    for (int i = 0; i < 2; ++i) {
        // The lobes turn opposite ways, yet both areas are expected to be positive, so the
        // expected values below carry no sign.
        ASSERT_EQ(TRACEGetArea(pieces[i], &areas[i]), KRT_OK); // closed, or the area would be refused
        EXPECT_EQ(elementsOf(pieces[i]).size(), 3u);
    }
    // The arc is measured by its stroke, so allow the stroke's shortfall.
    EXPECT_NEAR(areas[0], 1.0 + M_PI / 2.0, 0.01);
    EXPECT_NEAR(areas[1], 1.0, 1e-12);
    EXPECT_NEAR(areas[0] + areas[1], 2.0 + M_PI / 2.0, 0.01);
    // The arc survives uncut with its own middle point.
    EXPECT_EQ(elementsOf(pieces[0])[1].kind, TELE_ARC);
    expectPoint(elementsOf(pieces[0])[1].pts[1]->pos, 3, 1, 0);
}

TEST(SplitTrace, CrossingAtTheClosingJointCutsOnlyTheEnds)
{
    // A line through the start point of a closed square meets its first element at 0 and its last at 1.
    OwnedTrace square({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
    // The line y = -x touches the square only at its corner (0, 0), so both reports come from the
    // one joint.
    OwnedTrace line({{-1, 1, 0}, {1, -1, 0}});
    OwnedIntersections isects;
    ASSERT_EQ(TRCQIntersectTraces(square.t, line.t, isects.a), KRT_OK);
    ASSERT_EQ(isects.count(), 2);
    EXPECT_EQ(isects.at(0).first.eleIndex, 0);
    EXPECT_EQ(isects.at(0).first.param, 0.0);
    EXPECT_EQ(isects.at(1).first.eleIndex, 4); // moved past the last element onto the end point
    EXPECT_EQ(isects.at(1).first.param, 0.0);
    EXPECT_EQ(isects.at(1).first.startNode, square.t->head->prev);
    OwnedList out;
    ASSERT_EQ(TRCFIXSplitAtSelfIntersections(isects.a, square.t, &out.first), KRT_OK);
    std::vector<Trace*> pieces = tracesOf(out.first);
    ASSERT_EQ(pieces.size(), 1u);
    expectPositions(pieces[0], {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
    // Both reports fall on existing ends, so the square stays whole and its first and last points,
    // equal in position, each get the mark.
    EXPECT_EQ(cutMarks(pieces[0]), (std::vector<int>{1, 0, 0, 0, 1}));
    // The line is cut in two at the joint.
    OwnedList lineOut;
    // The same records serve the other trace: the line is the second place in each of them, where
    // the square was the first, so the splitter has to look for its trace on both sides.
    ASSERT_EQ(TRCFIXSplitAtSelfIntersections(isects.a, line.t, &lineOut.first), KRT_OK);
    std::vector<Trace*> halves = tracesOf(lineOut.first);
    ASSERT_EQ(halves.size(), 3u); // the two reports of the joint make a one-point piece between them
    expectPositions(halves[1], {{0, 0, 0}});
}

// A single place does not trigger the join across the start, unlike the figure eight with its two.
// Joining here would turn the square back into one trace that starts and ends at (2, 1), so the
// two pieces keep their ends at (0, 0).
TEST(SplitTrace, ClosedTraceWithOnePlaceKeepsTwoPieces)
{
    OwnedTrace square({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
    OwnedIntersections isects;
    addPlace(isects, square.t, 1, 0.5, {2, 1, 0});
    OwnedList out;
    ASSERT_EQ(TRCFIXSplitAtSelfIntersections(isects.a, square.t, &out.first), KRT_OK);
    std::vector<Trace*> pieces = tracesOf(out.first);
    ASSERT_EQ(pieces.size(), 2u);
    expectPositions(pieces[0], {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}});
    expectPositions(pieces[1], {{2, 1, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
}

// Distance of a point from the unit circle about the origin, and its angle in degrees.
double offCircle(const Point3& p) { return std::fabs(std::hypot(p.x, p.y) - 1.0); }
// The result lies between -180 and 180, so points just above and just below the negative x axis
// give angles of opposite sign.
double degrees(const Point3& p) { return std::atan2(p.y, p.x) * 180.0 / M_PI; }

TEST(SplitTrace, CutArcKeepsItsMiddlePointsOnTheCircle)
{
    OwnedTrace arc({{1, 0, 0}, {0, 1, 0, true}, {-1, 0, 0}});
    // The arc sweeps 180 degrees from (1, 0), so parameter 0.4 is 72 degrees. The pieces cover 0
    // to 72 and 72 to 180, whose middles are 36 and 126 degrees. The old middle at 90 would still
    // lie on the second piece but not halfway, so both middles have to be computed anew.
    const Point3 place = {std::cos(0.4 * M_PI), std::sin(0.4 * M_PI), 0};
    OwnedIntersections isects;
    addPlace(isects, arc.t, 0, 0.4, place);
    OwnedList out;
    ASSERT_EQ(TRCFIXSplitAtSelfIntersections(isects.a, arc.t, &out.first), KRT_OK);
    std::vector<Trace*> pieces = tracesOf(out.first);
    ASSERT_EQ(pieces.size(), 2u);
    for (Trace* piece : pieces) {
        std::vector<TraceEle> ele = elementsOf(piece);
        ASSERT_EQ(ele.size(), 1u);
        EXPECT_EQ(ele[0].kind, TELE_ARC);
        EXPECT_LT(offCircle(ele[0].pts[1]->pos), 1e-12);
        // Masking both bits and comparing with one checks two things: the new middle is flagged as
        // an arc middle and it carries no cut mark.
        EXPECT_EQ(ele[0].pts[1]->flags & (TRACEPT_ARC_MID | TRACEPT_CUT), TRACEPT_ARC_MID);
    }
    EXPECT_NEAR(degrees(elementsOf(pieces[0])[0].pts[1]->pos), 36.0, 1e-9);  // parameter 0.2
    EXPECT_NEAR(degrees(elementsOf(pieces[1])[0].pts[1]->pos), 126.0, 1e-9); // parameter 0.7
    EXPECT_EQ(cutMarks(pieces[0]), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(cutMarks(pieces[1]), (std::vector<int>{1, 0, 0}));
}

TEST(SplitTrace, CutCircleBecomesArcsOnTheCircle)
{
    // A clockwise unit circle from (1,0), cut where a line crosses it at (0,-1) and (0,1).
    OwnedTrace circle({{1, 0, 0}, {0, -1, 0, true}, {-1, 0, 0, true}, {1, 0, 0}});
    OwnedTrace line({{0, -2, 0}, {0, 2, 0}});
    OwnedIntersections isects;
    ASSERT_EQ(TRCQIntersectTraces(circle.t, line.t, isects.a), KRT_OK);
    ASSERT_EQ(isects.count(), 2);
    // Running clockwise from (1, 0), a quarter turn reaches (0, -1) and three quarters reach (0,
    // 1).
    EXPECT_NEAR(isects.at(0).first.param, 0.25, 1e-12);
    EXPECT_NEAR(isects.at(1).first.param, 0.75, 1e-12);
    OwnedList out;
    ASSERT_EQ(TRCFIXSplitAtSelfIntersections(isects.a, circle.t, &out.first), KRT_OK);
    std::vector<Trace*> pieces = tracesOf(out.first);
    // The piece from (0,-1) to (0,1), then the one from (0,1) through the start point back to (0,-1).
    ASSERT_EQ(pieces.size(), 2u);
    // The joined piece runs from 90 degrees through the start at 0 to -90. The start point stays
    // in it as a joint, so it consists of two quarter arcs with middles at 45 and -45, while the
    // other piece is a single half circle.
    const std::vector<std::vector<double>> middles = {{180.0}, {45.0, -45.0}};
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::vector<TraceEle> ele = elementsOf(pieces[i]);
        ASSERT_EQ(ele.size(), middles[i].size());
        for (size_t k = 0; k < ele.size(); ++k) {
            EXPECT_EQ(ele[k].kind, TELE_ARC);
            EXPECT_LT(offCircle(ele[k].pts[1]->pos), 1e-12);
            EXPECT_LT(offCircle(ele[k].pts[2]->pos), 1e-12);
            const double angle = degrees(ele[k].pts[1]->pos);
            // A middle at (-1, 0) may come out as 180 or -180 depending on the sign of a tiny y,
            // so both are folded to 180.
            EXPECT_NEAR(std::fabs(angle) > 179.0 ? 180.0 : angle, middles[i][k], 1e-9);
            Arc record = {};
            ASSERT_EQ(ARCFrom3Points2D(&ele[k].pts[0]->pos, &ele[k].pts[1]->pos, &ele[k].pts[2]->pos, &record), KRT_OK);
            EXPECT_EQ(record.clockwise, 1); // the pieces run the way the circle ran
        }
        const std::vector<int> marks = cutMarks(pieces[i]);
        EXPECT_EQ(marks.front(), 1);
        EXPECT_EQ(marks.back(), 1);
    }
}

// The pieces are 0 to 3, the point 3 alone, and 3 to 10. Equal places are not merged, so callers
// of the splitter must expect traces with one point and no element.
TEST(SplitTrace, EqualPlacesGiveAOnePointPiece)
{
    OwnedTrace line({{0, 0, 0}, {10, 0, 0}});
    OwnedIntersections isects;
    addPlace(isects, line.t, 0, 0.3, {3, 0, 0});
    addPlace(isects, line.t, 0, 0.3, {3, 0, 0});
    OwnedList out;
    ASSERT_EQ(TRCFIXSplitAtSelfIntersections(isects.a, line.t, &out.first), KRT_OK);
    std::vector<Trace*> pieces = tracesOf(out.first);
    ASSERT_EQ(pieces.size(), 3u);
    expectPositions(pieces[1], {{3, 0, 0}});
    EXPECT_EQ(cutMarks(pieces[1]), (std::vector<int>{1}));
}

TEST(SplitTrace, ReusedOutListKeepsTheTagsOfEarlierEntries)
{
    OwnedList out;
    // New pieces are appended after entries already in the list, and the line's tag 2 goes to
    // those pieces alone; the earlier entry keeps its 7.
    out.add(makeTrace({{5, 5, 0}, {6, 6, 0}}));
    out.first->trace->reserved = 7;
    OwnedTrace line({{0, 0, 0}, {10, 0, 0}});
    line.t->reserved = 2;
    OwnedIntersections isects;
    addPlace(isects, line.t, 0, 0.5, {5, 0, 0});
    ASSERT_EQ(TRCFIXSplitAtSelfIntersections(isects.a, line.t, &out.first), KRT_OK);
    std::vector<Trace*> traces = tracesOf(out.first);
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(traces[0]->reserved, 7);
    EXPECT_EQ(traces[1]->reserved, 2);
    EXPECT_EQ(traces[2]->reserved, 2);
}

TEST(SplitTrace, MissingArguments)
{
    OwnedList out;
    // A null or empty trace succeeds and leaves the list untouched, whereas a missing output list
    // is an error.
    EXPECT_EQ(TRCFIXSplitAtSelfIntersections(nullptr, nullptr, &out.first), KRT_OK);
    EXPECT_EQ(out.first, nullptr);
    OwnedTrace line({{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(TRCFIXSplitAtSelfIntersections(nullptr, line.t, nullptr), KRT_ERR_ARG);
    OwnedTrace empty(std::vector<TP>{});
    EXPECT_EQ(TRCFIXSplitAtSelfIntersections(nullptr, empty.t, &out.first), KRT_OK);
    EXPECT_EQ(out.first, nullptr);
}

TEST(SplitLists, MutualCrossingsCutEveryTrace)
{
    OwnedList list;
    list.add(makeTrace({{0, 0, 0}, {2, 2, 0}}));
    list.add(makeTrace({{0, 2, 0}, {2, 0, 0}}));
    list.add(makeTrace({{5, 5, 0}, {6, 5, 0}}));
    tracesOf(list.first)[0]->reserved = 1;
    tracesOf(list.first)[1]->reserved = 2;
    tracesOf(list.first)[2]->reserved = 3;
    ASSERT_EQ(TRCFIXSplitAtMutualIntersections(&list.first), KRT_OK);
    std::vector<Trace*> pieces = tracesOf(list.first);
    // The diagonals cross at (1, 1) and yield two pieces each; the third trace meets nothing and
    // stays whole. Pieces take the place of their source in list order, which the tag sequence 1,
    // 1, 2, 2, 3 confirms.
    ASSERT_EQ(pieces.size(), 5u);
    const int tags[] = {1, 1, 2, 2, 3};
    for (size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(pieces[i]->reserved, tags[i]);
    expectPositions(pieces[0], {{0, 0, 0}, {1, 1, 0}});
    expectPositions(pieces[3], {{1, 1, 0}, {2, 0, 0}});
    EXPECT_EQ(cutMarks(pieces[4]), (std::vector<int>{0, 0}));

    // Here an empty list is refused just like a null pointer, unlike an empty trace in the
    // single-trace call.
    TraceNode* empty = nullptr;
    EXPECT_EQ(TRCFIXSplitAtMutualIntersections(&empty), KRT_ERR_ARG);
    EXPECT_EQ(TRCFIXSplitAtMutualIntersections(nullptr), KRT_ERR_ARG);
}

TEST(SplitLists, PairOfListsAndListByRing)
{
    OwnedList a, b;
    a.add(makeTrace({{0, 0, 0}, {4, 0, 0}}));
    b.add(makeTrace({{1, -1, 0}, {1, 1, 0}}));
    b.add(makeTrace({{3, -1, 0}, {3, 1, 0}}));
    ASSERT_EQ(TRCFIXSplitListPairAtIntersections(&a.first, &b.first), KRT_OK);
    // The horizontal line is cut at x = 1 and x = 3 into three pieces, and each vertical into two.
    // Both lists are rewritten, so the traces are fetched again through their heads.
    std::vector<Trace*> pa = tracesOf(a.first), pb = tracesOf(b.first);
    ASSERT_EQ(pa.size(), 3u);
    ASSERT_EQ(pb.size(), 4u);
    expectPositions(pa[1], {{1, 0, 0}, {3, 0, 0}});
    expectPositions(pb[3], {{3, 0, 0}, {3, 1, 0}});

    OwnedList ring, cut;
    ring.add(makeTrace({{0, 0, 0}, {4, 0, 0}}));
    cut.add(makeTrace({{2, -1, 0}, {2, 1, 0}}));
    // The pointer is kept to show that the first list is only read: after the call it must hold
    // the very same trace with the same points, while the second list is cut in two.
    Trace* ringTrace = ring.first->trace;
    ASSERT_EQ(TRCFIXSplitListByList(ring.first, &cut.first), KRT_OK);
    EXPECT_EQ(tracesOf(cut.first).size(), 2u);
    ASSERT_EQ(tracesOf(ring.first).size(), 1u);
    EXPECT_EQ(ring.first->trace, ringTrace);
    expectPositions(ringTrace, {{0, 0, 0}, {4, 0, 0}});

    TraceNode* empty = nullptr;
    EXPECT_EQ(TRCFIXSplitListPairAtIntersections(&a.first, &empty), KRT_ERR_ARG);
    EXPECT_EQ(TRCFIXSplitListByList(nullptr, &cut.first), KRT_ERR_ARG);
    EXPECT_EQ(TRCFIXSplitListByList(ring.first, &empty), KRT_ERR_ARG);
}

} // namespace
