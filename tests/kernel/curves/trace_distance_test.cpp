// Centroids, closest points, closest ends, sides and distances of traces.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "kernel/curves/trace_centroid.h"
#include "kernel/curves/trace_closest.h"
#include "kernel/curves/trace_distance.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// Tests the geometric queries on traces: centroid failures, the closest point on a trace, the
// closest pair of ends, the side a point lies on, and distances between elements and whole traces.
// Elements are taken from a trace by walking it with a cursor, and the element distance is tested
// alone before the minimum over two traces. Results come back through output arguments, so many
// tests preset these to values that cannot be right and then check whether a failing call clears,
// replaces or keeps them.
const std::vector<TP> kSquare10 = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
const std::vector<TP> kUnitSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};

// The index-th element of a trace.
TraceEle elementAt(Trace* trace, int index)
{
    // A null cursor starts the walk at the first element and each call moves it on, so index 0
    // takes one step. The expectation inside the loop reports an index past the end.
    RNode* cursor = nullptr;
    TraceEle ele{};
    for (int i = 0; i <= index; ++i) EXPECT_EQ(TRACENextElement(trace, &cursor, &ele), 1);
    return ele;
}

TEST(TraceCentroid, NoAreaOrNoTraceIsAFailureNotRawSums)
{
    Point3 centroid{9, 9, 9};
    EXPECT_EQ(TRACEGetCentroid(nullptr, &centroid), KRT_ERR_ARG);
    expectPoint(centroid, 0, 0, 0, 0);
    // Closed, but there and back along one line: nothing to divide by.
    OwnedTrace flat({{0, 0, 0}, {4, 4, 0}, {0, 0, 0}});
    // The first call zeroed the centroid, so it is filled again to show that this failure clears
    // it too.
    centroid = {9, 9, 9};
    EXPECT_EQ(TRACEGetCentroid(flat.t, &centroid), KRT_ERR_DEGENERATE);
    expectPoint(centroid, 0, 0, 0, 0);
}

TEST(TraceClosestPoint, PointBesideTheClosingElementOfTheSquare)
{
    OwnedTrace t(kSquare10);
    const std::vector<RNode*> nodes = nodesOf(t.t);
    // The point is 1 from the left edge and 2 from the bottom one. The left edge is the last
    // element and runs from (0, 10) down to (0, 0), so y = 2 lies 8/10 along it.
    const Point3 p{1, 2, 0};
    Point3 closest{};
    double distance = 0, parameter = 0;
    TracePt *first = nullptr, *second = nullptr;
    RNode *start = nullptr, *next = nullptr;
    ASSERT_EQ(TRACEClosestPoint2D(&p, t.t, &closest, &distance, &parameter, &first, &second, &start, &next), KRT_OK);
    EXPECT_NEAR(distance, 1, 1e-12);
    expectPoint(closest, 0, 2, 0);
    EXPECT_NEAR(parameter, 0.8, 1e-12);
    EXPECT_EQ(start, nodes[3]);
    EXPECT_EQ(next, nodes[4]);
    EXPECT_EQ(first, TRACEPointOf(nodes[3]));
    EXPECT_EQ(second, TRACEPointOf(nodes[4]));

    // In space the same element wins, with the distance through the height.
    const Point3 above{1, 2, 5};
    ASSERT_EQ(TRACEClosestPoint3D(&above, t.t, &closest, &distance, &parameter, &first, &second, &start, &next),
              KRT_OK);
    // The offset is 1 in x and 5 in z, giving sqrt(1 + 25); the closest point stays on the trace
    // at z = 0.
    EXPECT_NEAR(distance, std::sqrt(26.0), 1e-12);
    expectPoint(closest, 0, 2, 0);
    EXPECT_NEAR(parameter, 0.8, 1e-12);
    EXPECT_EQ(start, nodes[3]);
}

TEST(TraceClosestEnds, PairingsInOrder)
{
    struct Case {
        const char* name;
        std::vector<TP> first, second;
        // The pairing names the end of the first trace, then that of the second. In the tie, end
        // to start and start to end both measure 1, and end to start is kept.
        int pairing;
        double distance;
    } cases[] = {
        {"end to start", {{0, 0, 0}, {10, 0, 0}}, {{11, 0, 0}, {20, 5, 0}}, TRACE_PAIR_END_START, 1},
        {"end to end", {{0, 0, 0}, {10, 0, 0}}, {{20, 5, 0}, {10, 2, 0}}, TRACE_PAIR_END_END, 2},
        {"start to start", {{0, 0, 0}, {10, 0, 0}}, {{0, 0, 3}, {-20, 5, 0}}, TRACE_PAIR_START_START, 3},
        {"start to end", {{0, 0, 0}, {10, 0, 0}}, {{-20, 5, 0}, {-4, 0, 0}}, TRACE_PAIR_START_END, 4},
        {"end-start and start-end tie: the earlier wins",
         {{0, 0, 0}, {10, 0, 0}},
         {{11, 0, 0}, {-1, 0, 0}},
         TRACE_PAIR_END_START,
         1},
    };
    for (const Case& c : cases) {
        OwnedTrace a(c.first), b(c.second);
        int pairing = -1;
        double distance = -1;
        ASSERT_EQ(TRACEClosestEnds(a.t, b.t, &pairing, &distance), KRT_OK) << c.name;
        EXPECT_EQ(pairing, c.pairing) << c.name;
        EXPECT_NEAR(distance, c.distance, 1e-12) << c.name;
    }
}

TEST(TraceClosestEnds, NothingPairsIsAFailureWithTheTrueDistance)
{
    // The nearest ends, x = 1 and x = 200001, are too far apart to be paired. The distance is
    // still reported, while the pairing keeps its old value, so callers must check the status
    // before using it.
    OwnedTrace a({{0, 0, 0}, {1, 0, 0}}), b({{200001, 0, 0}, {300000, 0, 0}});
    int pairing = 7;
    double distance = -1;
    EXPECT_EQ(TRACEClosestEnds(a.t, b.t, &pairing, &distance), KRT_ERR_EMPTY);
    EXPECT_EQ(pairing, 7);
    EXPECT_NEAR(distance, 200000, 1e-9);
    EXPECT_EQ(TRACEClosestEnds(nullptr, b.t, &pairing, &distance), KRT_ERR_ARG);
    EXPECT_EQ(pairing, 7);
}

TEST(TracePointSide, LeftRightAndOn)
{
    // The base runs left to right and the arc returns over the top, so the inside is on the left.
    // From (0, 0.7) the arc is 0.3 away and the base 0.7, so the arc decides.
    const std::vector<TP> halfDisc = {{-1, 0, 0}, {1, 0, 0}, {0, 1, 0, true}, {-1, 0, 0}};
    // A counter-clockwise square with its first corner doubled. The point (-0.5, -0.5) is nearest
    // that corner, where the first element has no direction; the next one runs along +x, which
    // puts the point on its right.
    const std::vector<TP> degenerateStart = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    const std::vector<TP> clockwiseSquare = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
    struct Case {
        const char* name;
        std::vector<TP> trace;
        Point3 p;
        // 1 is left of the direction of travel, -1 is right, and 0 means on the trace or that no
        // side can be given.
        int side;
    } cases[] = {
        {"inside a counter-clockwise square", kUnitSquare, {0.5, 0.5, 0}, 1},
        {"outside it", kUnitSquare, {2, 0.5, 0}, -1},
        {"on an edge", kUnitSquare, {0.5, 0, 0}, 0},
        {"inside a clockwise square", clockwiseSquare, {0.5, 0.5, 0}, -1},
        {"inside a half disc, nearest its arc", halfDisc, {0, 0.7, 0}, 1},
        {"outside a half disc, beyond its arc", halfDisc, {0, 1.5, 0}, -1},
        {"nearest a line without length: the next element's direction", degenerateStart, {-0.5, -0.5, 0}, -1},
        {"a trace of one point has no side", {{0, 0, 0}}, {1, 1, 0}, 0},
        {"no element gives a direction", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {1, 1, 0}, 0},
    };
    for (const Case& c : cases) {
        OwnedTrace t(c.trace);
        EXPECT_EQ(TRACEPointSide2D(&c.p, t.t), c.side) << c.name;
    }
    const Point3 p{0, 0, 0};
    EXPECT_EQ(TRACEPointSide2D(&p, nullptr), 0);
}

TEST(TraceElementDistance, CasesByKind)
{
    const double r = 1 / std::sqrt(2.0);
    // A quarter of the unit circle about the origin, facing away from the quarter about (5, 0)
    // below. The nearest ends are (0, 1) and (5, -1), which gives sqrt(25 + 4); the other pairs
    // are at least sqrt(37) apart.
    OwnedTrace upperLeft({{0, 1, 0}, {-r, r, 0, true}, {-1, 0, 0}});
    OwnedTrace lowerRightOf5({{5, -1, 0}, {5 + r, -r, 0, true}, {6, 0, 0}});
    OwnedTrace rightHalf({{0, -1, 0}, {1, 0, 0, true}, {0, 1, 0}});
    // An arc of 120 degrees about (3, 0). The full circles come closest at (1, 0) and (2, 0), but
    // (2, 0) is not on this arc, so its end at x = 3 - sqrt(0.75) takes over.
    OwnedTrace topOf3({{3 + std::sqrt(0.75), 0.5, 0}, {3, 1, 0, true}, {3 - std::sqrt(0.75), 0.5, 0}});
    OwnedTrace leftLine({{-3, -1, 0}, {-3, 1, 0}});
    // The start (0, -1) of the right half is sqrt(10) from the centre (-3, 0), so the gap is
    // sqrt(10) - 1. The closest circle point lies just below the x axis, past the upper half, so
    // its parameter is about 1.9 and not within 0 to 1.
    OwnedTrace circleAtMinus3({{-2, 0, 0}, {-3, 1, 0, true}, {-4, 0, 0, true}, {-2, 0, 0}});
    // These cross at (2, 2), yet the element distance is taken from the ends: (0, 0) to (2, 2) is
    // sqrt(8), with parameters 0 and 0.5. A result of 0 must not be expected for crossing
    // elements.
    OwnedTrace diagonal({{0, 0, 0}, {4, 4, 0}}), antiDiagonal({{0, 4, 0}, {4, 0, 0}});
    const double k = 1 / std::sqrt(10.0);
    struct Case {
        const char* name;
        Trace* a;
        Trace* b;
        double distance;
        Point3 pA, pB;
        double tA, tB;
    } cases[] = {
        {"arcs whose circles come closest off both: nearest ends",
         upperLeft.t,
         lowerRightOf5.t,
         std::sqrt(29.0),
         {0, 1, 0},
         {5, -1, 0},
         0,
         0},
        {"first arc's point on it, second's off: the second's nearer end",
         rightHalf.t,
         topOf3.t,
         std::hypot(2 - std::sqrt(0.75), 0.5),
         {1, 0, 0},
         {3 - std::sqrt(0.75), 0.5, 0},
         0.5,
         1},
        {"arc facing away from a line: nearest ends, line parameter of the end",
         rightHalf.t,
         leftLine.t,
         3,
         {0, -1, 0},
         {-3, -1, 0},
         0,
         0},
        {"line against an arc facing away", leftLine.t, rightHalf.t, 3, {-3, -1, 0}, {0, -1, 0}, 0, 0},
        // A circle's parameter is taken on the arc through its first three points, here the upper half.
        {"arc facing away from a circle: its start on a tie",
         rightHalf.t,
         circleAtMinus3.t,
         std::sqrt(10.0) - 1,
         {0, -1, 0},
         {-3 + 3 * k, -k, 0},
         0,
         (2 * M_PI - std::atan(1.0 / 3)) / M_PI},
        {"crossing lines: the nearest end to the other segment, not 0",
         diagonal.t,
         antiDiagonal.t,
         std::sqrt(8.0),
         {0, 0, 0},
         {2, 2, 0},
         0,
         0.5},
    };
    for (const Case& c : cases) {
        const TraceEle a = elementAt(c.a, 0), b = elementAt(c.b, 0);
        double distance = -1, tA = -1, tB = -1;
        Point3 pA{}, pB{};
        ASSERT_EQ(TRACEElementDistance2D(&a, &b, &distance, &pA, &pB, &tA, &tB), KRT_OK) << c.name;
        EXPECT_NEAR(distance, c.distance, 1e-9) << c.name;
        expectPoint(pA, c.pA.x, c.pA.y, c.pA.z, 1e-9);
        expectPoint(pB, c.pB.x, c.pB.y, c.pB.z, 1e-9);
        EXPECT_NEAR(tA, c.tA, 1e-9) << c.name;
        EXPECT_NEAR(tB, c.tB, 1e-9) << c.name;
    }
}

TEST(TraceElementDistance, RefusedElements)
{
    // A one-point trace still yields an element, but one that the distance refuses. Both refusals
    // set the distance to DBL_MAX, so it can never pass for a close hit.
    OwnedTrace line({{0, 0, 0}, {1, 0, 0}}), point({{5, 5, 0}});
    const TraceEle a = elementAt(line.t, 0), p = elementAt(point.t, 0);
    double distance = 0, tA = 0, tB = 0;
    Point3 pA{}, pB{};
    EXPECT_EQ(TRACEElementDistance2D(&a, nullptr, &distance, &pA, &pB, &tA, &tB), KRT_ERR_EMPTY);
    EXPECT_EQ(distance, DBL_MAX);
    EXPECT_EQ(TRACEElementDistance2D(&a, &p, &distance, &pA, &pB, &tA, &tB), KRT_ERR_ARG);
    EXPECT_EQ(distance, DBL_MAX);
}

TEST(TraceMinDistance, ClosestElementPair)
{
    OwnedTrace a({{0, 0, 0}, {10, 0, 0}});
    // The second element drops from (5, 3) to (5, 1) and is nearest at its end, hence parameter 1.
    // The last element has no length and sits on that same point; it must not replace the second
    // as the reported one.
    OwnedTrace b({{0, 3, 0}, {5, 3, 0}, {5, 1, 0}, {5, 1, 0}});
    const std::vector<RNode*> nodesOfB = nodesOf(b.t);
    double distance = 0, paramA = 0, paramB = 0;
    Point3 pointA{}, pointB{};
    // Each pair receives the start and end of the closest element, as point records and as list
    // nodes.
    TracePt *endsA[2] = {}, *endsB[2] = {};
    RNode *nodesA[2] = {}, *nodesB[2] = {};
    TRACEMinDistance(a.t, b.t, &distance, &paramA, &pointA, endsA, nodesA, &paramB, &pointB, endsB, nodesB);
    EXPECT_NEAR(distance, 1, 1e-12);
    expectPoint(pointA, 5, 0, 0);
    expectPoint(pointB, 5, 1, 0);
    EXPECT_NEAR(paramA, 0.5, 1e-12);
    EXPECT_NEAR(paramB, 1, 1e-12);
    EXPECT_EQ(endsB[0], TRACEPointOf(nodesOfB[1]));
    EXPECT_EQ(endsB[1], TRACEPointOf(nodesOfB[2]));
    EXPECT_EQ(nodesB[0], nodesOfB[1]);
    EXPECT_EQ(nodesB[1], nodesOfB[2]);
    EXPECT_EQ(nodesA[0], a.t->head);
    EXPECT_EQ(endsA[1], TRACEPointOf(a.t->head->next));
}

TEST(TraceMinDistance, ShortElementsTakeNoPart)
{
    // The second trace is 1 away but just 1e-7 long, so no pair of elements is compared. The
    // distance and parameters become DBL_MAX and the points keep their preset values, so the
    // distance has to be checked before the points are read.
    OwnedTrace a({{0, 0, 0}, {10, 0, 0}}), tiny({{5, 1, 0}, {5, 1 + 1e-7, 0}});
    double distance = 0, paramA = 0, paramB = 0;
    Point3 pointA{7, 7, 7}, pointB{7, 7, 7};
    TracePt *endsA[2] = {}, *endsB[2] = {};
    RNode *nodesA[2] = {}, *nodesB[2] = {};
    TRACEMinDistance(a.t, tiny.t, &distance, &paramA, &pointA, endsA, nodesA, &paramB, &pointB, endsB, nodesB);
    EXPECT_EQ(distance, DBL_MAX);
    EXPECT_EQ(paramA, DBL_MAX);
    EXPECT_EQ(paramB, DBL_MAX);
    expectPoint(pointA, 7, 7, 7, 0);
    TRACEMinDistance(nullptr, tiny.t, &distance, &paramA, &pointA, endsA, nodesA, &paramB, &pointB, endsB, nodesB);
    EXPECT_EQ(distance, DBL_MAX);
}

TEST(TraceMinDistance, ArcAgainstLine)
{
    // A half circle of radius 1 about (0, 3), bulging down towards the x axis.
    OwnedTrace arc({{-1, 3, 0}, {0, 2, 0, true}, {1, 3, 0}}), axis({{-5, 0, 0}, {5, 0, 0}});
    double distance = 0, paramA = 0, paramB = 0;
    Point3 pointA{}, pointB{};
    TracePt *endsA[2] = {}, *endsB[2] = {};
    RNode *nodesA[2] = {}, *nodesB[2] = {};
    TRACEMinDistance(arc.t, axis.t, &distance, &paramA, &pointA, endsA, nodesA, &paramB, &pointB, endsB, nodesB);
    EXPECT_NEAR(distance, 2, 1e-12);
    expectPoint(pointA, 0, 2, 0, 1e-12);
    expectPoint(pointB, 0, 0, 0, 1e-12);
    EXPECT_NEAR(paramA, 0.5, 1e-12);
    EXPECT_NEAR(paramB, 0.5, 1e-12);
    // The second entry is the end of the arc, its third point, and not the flagged middle point
    // that follows the start.
    EXPECT_EQ(endsA[1], TRACEPointOf(arc.t->head->prev));
}

} // namespace
