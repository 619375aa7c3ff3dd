// Crossings of elements and traces: the element table, self-crossings with
// the joints left out, crossings of two traces and of a trace with a list,
// the crossing tests and the order of places.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "tests/kernel/kernel_test_support.h"
#include "kernel/curves/intersections.h"

using namespace kestrova_test;

namespace {

const double R3 = std::sqrt(3.0) / 2.0; // sin 60 degrees
// Sine and cosine of 45 degrees. The arc case of the self-crossing table needs it: the circle
// about (4, 1) with radius 1 meets the line x + y = 5 at (4 + H, 1 - H).
const double H = std::sqrt(0.5);

// One crossing as the call must return it: the point, then s along the first element and t along
// the second. Both are fractions from the element's own first point, so s = 0.5 is halfway along a
// line or an arc.
struct Expected {
    double x, y, z, s, t;
};

struct ElementCase {
    const char* name;
    // A fourth value of true marks a point the arc passes through rather than ends at. One such
    // point between two ends makes an arc, and two of them with equal ends make a full circle.
    std::vector<TP> a, b; // each trace holds exactly one element
    std::vector<Expected> solutions;
};

// Upper half of the unit circle, counter-clockwise from (1,0) to (-1,0).
const std::vector<TP> UPPER_ARC = {{1, 0, 0}, {0, 1, 0, true}, {-1, 0, 0}};
// The unit circle, counter-clockwise from (1,0).
const std::vector<TP> UNIT_CIRCLE = {{1, 0, 0}, {0, 1, 0, true}, {-1, 0, 0, true}, {1, 0, 0}};

// Each row crosses the first elements of two traces and compares the solutions by position, so the
// order within a row matters as well as the values.
TEST(ElementCrossings, Table)
{
    // Arc parameters are shares of the sweep in the direction of travel. In the clockwise arc row
    // the arc runs from 180 degrees down to 0 and is met at 60 degrees, which gives (180 - 60) /
    // 180 = 2/3. On the clockwise circle about (1, 0) the point (0.5, R3) lies 240 degrees
    // clockwise of the start, so t is again 240 / 360 = 2/3.
    const ElementCase cases[] = {
        {"lines secant", {{0, 0, 0}, {2, 2, 0}}, {{0, 2, 0}, {2, 0, 0}}, {{1, 1, 0, 0.5, 0.5}}},
        {"lines touching at end points", {{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{1, 0, 0, 1, 0}}},
        {"collinear lines sharing a stretch, z of each side's first point",
         {{0, 0, 1}, {4, 0, 1}},
         {{2, 0, 2}, {6, 0, 2}},
         {{2, 0, 1, 0.5, 0}, {4, 0, 2, 1, 0.5}}},
        {"collinear lines touching end to end", {{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}, {}},
        {"crossing 1e-10 beyond an end", {{0, 0, 0}, {1, 0, 0}}, {{1 + 1e-10, -1, 0}, {1 + 1e-10, 1, 0}}, {}},
        {"line secant to a circle", {{-2, 0, 0}, {2, 0, 0}}, UNIT_CIRCLE, {{-1, 0, 0, 0.25, 0.5}, {1, 0, 0, 0.75, 0}}},
        {"line tangent to a circle", {{-2, 1, 0}, {2, 1, 0}}, UNIT_CIRCLE, {{0, 1, 0, 0.5, 0.25}}},
        {"line through an arc's circle, one crossing off the arc comes second",
         {{0, -2, 0}, {0, 2, 0}},
         UPPER_ARC,
         {{0, 1, 0, 0.75, 0.5}}},
        {"clockwise arc measured from its first point",
         {{0.5, -2, 0}, {0.5, 2, 0}},
         {{-1, 0, 0}, {0, 1, 0, true}, {1, 0, 0}},
         {{0.5, R3, 0, (R3 + 2) / 4, 2.0 / 3.0}}},
        {"arc ending on the start of a line that runs into its circle",
         UPPER_ARC,
         {{-1, 0, 0}, {0, -0.5, 0}},
         {{-1, 0, 0, 1, 0}}},
        {"line leaving a circle from a point on it: one crossing",
         UNIT_CIRCLE,
         {{-1, 0, 0}, {-2, -1, 0}},
         {{-1, 0, 0, 0.5, 0}}},
        {"two arcs", UPPER_ARC, {{2, 0, 0}, {1, 1, 0, true}, {0, 0, 0}}, {{0.5, R3, 0, 1.0 / 3.0, 2.0 / 3.0}}},
        {"circle against a clockwise circle",
         UNIT_CIRCLE,
         {{2, 0, 0}, {1, -1, 0, true}, {0, 0, 0, true}, {2, 0, 0}},
         {{0.5, R3, 0, 1.0 / 6.0, 2.0 / 3.0}, {0.5, -R3, 0, 5.0 / 6.0, 1.0 / 3.0}}},
        {"point element", {{0, 0, 0}}, {{-1, 0, 0}, {1, 0, 0}}, {}},
        {"arc of collinear points crosses nothing",
         {{-1, 0, 0}, {0, 0, 0, true}, {1, 0, 0}},
         {{0, -1, 0}, {0, 1, 0}},
         {}},
    };
    for (const ElementCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The traces must stay alive through the checks, because the elements taken from them
        // refer to their nodes.
        OwnedTrace ta(c.a), tb(c.b);
        TraceEle a = elementsOf(ta.t).at(0), b = elementsOf(tb.t).at(0);
        // Two slots are enough: the rows hold at most two solutions, as for a line through a
        // circle or the two ends of a shared collinear stretch.
        Point3 p[2];
        double s[2], t[2];
        // Starts at a value no row expects, so a call that leaves the count unwritten fails even
        // in the rows without a crossing.
        int count = -1;
        EXPECT_EQ(TRCQIntersectElements(&a, &b, &p[0], &s[0], &t[0], &p[1], &s[1], &t[1], &count), KRT_OK);
        // Stops here on a mismatch, since the loop below uses count to index both the two result
        // slots and the row's solutions.
        ASSERT_EQ(count, static_cast<int>(c.solutions.size()));
        for (int i = 0; i < count; ++i) {
            const Expected& e = c.solutions[i];
            expectPoint(p[i], e.x, e.y, e.z, 1e-9);
            EXPECT_NEAR(s[i], e.s, 1e-9);
            EXPECT_NEAR(t[i], e.t, 1e-9);
        }
        // With no crossing the parameters must be set to exactly -1, which lies outside the range
        // 0 to 1 of a real parameter. The arrays start uninitialised, so the values can only come
        // from the call.
        if (count == 0) {
            EXPECT_EQ(s[0], -1.0);
            EXPECT_EQ(t[1], -1.0);
        }
    }
}

// Boxes are checked for a line, an arc, a single point and a missing element. The line falls in y
// and rises in x and z, so its corners must be sorted per axis: y gives -1 as the minimum although
// it belongs to the end point.
TEST(ElementCrossings, BoxesOfElements)
{
    OwnedTrace line({{0, 0, 0}, {2, -1, 3}});
    OwnedTrace arc(UPPER_ARC);
    OwnedTrace point({{5, 5, 5}});
    Box box;
    TRCQGetElementBox(&elementsOf(line.t)[0], &box);
    expectPoint(box.minCorner(), 0, -1, 0);
    expectPoint(box.maxCorner(), 2, 0, 3);
    TRCQGetElementBox(&elementsOf(arc.t)[0], &box);
    // The first three values of v are the minimum corner and the last three the maximum, so v[1]
    // and v[4] are the lowest and highest y. The tolerance of 0.02 leaves room for an arc box that
    // is not exact.
    EXPECT_NEAR(box.v[1], 0.0, 0.02);
    EXPECT_NEAR(box.v[4], 1.0, 0.02); // the arc's top, not only its points
    TRCQGetElementBox(&elementsOf(point.t)[0], &box);
    // A minimum x above the maximum x marks a box that holds nothing, so a one-point element gives
    // no extent, not even its own point.
    EXPECT_GT(box.v[0], box.v[3]); // empty
    Box untouched = box;
    // A missing element must leave the caller's box alone. The bytes are compared with a copy, so
    // a rewrite of a single coordinate would show.
    TRCQGetElementBox(nullptr, &box);
    EXPECT_EQ(std::memcmp(&box, &untouched, sizeof box), 0);
}

// The places of one self-crossing: (element index, parameter) on each pass and the shared point.
struct SelfCrossing {
    // Element indices count from 0 along the trace, and the earlier pass comes first: indexA is
    // below indexB in every row.
    int indexA;
    double s;
    int indexB;
    double t;
    double x, y;
};

// The crossings are listed in the order the search must return them, by first element and then by
// second.
struct SelfCase {
    const char* name;
    std::vector<TP> points;
    std::vector<SelfCrossing> crossings;
};

TEST(SelfIntersections, Table)
{
    // Where a vertex is visited twice, each pair of elements meeting there counts unless the two
    // are neighbours or only touch end to end on one line. At (1, 1) in the third row elements 1
    // and 2 meet 4 and 5, which gives four crossings. In the bow tie 1 with 4 and 2 with 5 are
    // collinear, so two remain.
    const SelfCase cases[] = {
        {"closed square: corners and the closing joint are joints",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}},
         {}},
        {"figure-eight of four lines",
         {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 0}},
         {{0, 0.5, 2, 0.5, 1, 1}}},
        {"trace touching itself at a vertex: every pair of elements meeting there",
         {{0, 0, 0}, {3, 0, 0}, {1, 1, 0}, {3, 3, 0}, {0, 3, 0}, {1, 1, 0}, {-1, 0.5, 0}},
         {{1, 1, 4, 1, 1, 1}, {1, 1, 5, 0, 1, 1}, {2, 0, 4, 1, 1, 1}, {2, 0, 5, 0, 1, 1}}},
        {"closed bow tie touching itself at a vertex: collinear passes only touch end to end",
         {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}, {0, 0, 0}},
         {{1, 1, 5, 0, 1, 1}, {2, 0, 4, 1, 1, 1}}},
        {"loop with an arc crossed by a later line",
         {{0, 0, 0}, {4, 0, 0}, {5, 1, 0, true}, {4, 2, 0}, {3, 2, 0}, {6, -1, 0}},
         {{1, 0.25, 3, (1 + H) / 3, 4 + H, 1 - H}}},
        {"crossing beside the closing joint of a line and an arc still counts",
         {{1, 0, 0}, {-1, 2, 0}, {-1, 0, 0}, {-0.6, 0.8, 0, true}, {1, 0, 0}},
         {{0, 0.5, 2, 0.5, 0, 1}}},
        {"open trace whose end lies on its first element",
         {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {2, 0, 0}},
         {{0, 0.5, 2, 1, 2, 0}}},
    };
    for (const SelfCase& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace trace(c.points);
        OwnedIntersections found;
        ASSERT_EQ(TRCQSelfIntersections(trace.t, found.a), KRT_OK);
        // The count has to match before the loop, which reads the expected crossings by the same
        // index.
        ASSERT_EQ(found.count(), static_cast<int>(c.crossings.size()));
        std::vector<TraceEle> ele = elementsOf(trace.t);
        for (int i = 0; i < found.count(); ++i) {
            const Intersection& r = found.at(i);
            const SelfCrossing& e = c.crossings[i];
            EXPECT_EQ(r.kind, 1);
            EXPECT_EQ(r.first.trace, trace.t);
            EXPECT_EQ(r.second.trace, trace.t);
            EXPECT_EQ(r.first.eleIndex, e.indexA);
            EXPECT_EQ(r.second.eleIndex, e.indexB);
            // The start node and the element index name the same place in two ways and must agree
            // on both passes.
            EXPECT_EQ(r.first.startNode, ele[e.indexA].startNode);
            EXPECT_EQ(r.second.startNode, ele[e.indexB].startNode);
            EXPECT_NEAR(r.first.param, e.s, 1e-9);
            EXPECT_NEAR(r.second.param, e.t, 1e-9);
            expectPoint(r.first.point, e.x, e.y, 0, 1e-9);
            expectPoint(r.second.point, e.x, e.y, 0, 1e-9);
        }
        // The yes-or-no test must agree with the full search: 0 for a row without crossings and 1
        // for any other.
        int flag = -1;
        EXPECT_EQ(TRCQIsSelfIntersecting(trace.t, &flag), KRT_OK);
        EXPECT_EQ(flag, c.crossings.empty() ? 0 : 1);
    }
}

// A long open walk of random lines, found crossing itself many times: every pair of lines that crosses, once, in
// the order of the pairs (first line, then second), as a plain test of every pair finds them. A trace of this
// many lines is searched by sorting its elements' boxes rather than pair by pair.
TEST(SelfIntersections, LongRandomWalkGivesEveryCrossingInPairOrder)
{
    // A fixed seed repeats the walk from run to run. The distribution may still give other numbers
    // with another standard library, so the expected crossings are computed from the points and
    // not written down.
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> step(-0.8, 0.8);
    std::vector<TP> points{{5, 5, 0}};
    while (points.size() < 300) {
        // The reference is read while the new point is built, before push_back can move the
        // storage, so it is still valid there. It must not be used after the push.
        const TP& last = points.back();
        points.push_back({last.x + step(rng), last.y + step(rng), 0});
    }
    struct Crossing {
        int a, b;
        double x, y;
    };
    // Filled by a plain double loop with the smaller index outside, which gives the pair order the
    // search has to match.
    std::vector<Crossing> want;
    for (int a = 0; a + 1 < static_cast<int>(points.size()); ++a)
        for (int b = a + 2; b + 1 < static_cast<int>(points.size()); ++b) {
            const TP &p0 = points[a], &p1 = points[a + 1], &q0 = points[b], &q1 = points[b + 1];
            const double dx = p1.x - p0.x, dy = p1.y - p0.y, ex = q1.x - q0.x, ey = q1.y - q0.y;
            // Cross product of the two directions. It is 0 for parallel lines, and the divisions
            // then give an infinity or NaN, which fails the range test below.
            const double den = dx * ey - dy * ex;
            // Solves p0 + s * d = q0 + t * e by cross products. For (0,0)-(2,2) against
            // (0,2)-(2,0), den is -8 and both numerators are -4, so s = t = 0.5.
            const double s = ((q0.x - p0.x) * ey - (q0.y - p0.y) * ex) / den;
            const double t = ((q0.x - p0.x) * dy - (q0.y - p0.y) * dx) / den;
            if (s > 0 && s < 1 && t > 0 && t < 1) want.push_back({a, b, p0.x + s * dx, p0.y + s * dy});
        }
    // Guards the test itself: a walk with few crossings would say little about the order or
    // completeness of the search.
    ASSERT_GT(want.size(), 20u);
    OwnedTrace trace(points);
    OwnedIntersections found;
    ASSERT_EQ(TRCQSelfIntersections(trace.t, found.a), KRT_OK);
    ASSERT_EQ(found.count(), static_cast<int>(want.size()));
    for (int i = 0; i < found.count(); ++i) {
        const Intersection& r = found.at(i);
        // Stops at the first pair out of place, since one missing or extra pair would shift all
        // later ones and bury the cause.
        ASSERT_EQ(r.first.eleIndex, want[i].a) << "crossing " << i;
        ASSERT_EQ(r.second.eleIndex, want[i].b) << "crossing " << i;
        expectPoint(r.first.point, want[i].x, want[i].y, 0, 1e-9);
    }
    int flag = 0;
    EXPECT_EQ(TRCQIsSelfIntersecting(trace.t, &flag), KRT_OK);
    EXPECT_EQ(flag, 1);
}

// The overlap from x = 1 to x = 4 would give two crossings if the elements were compared as a
// pair, as for collinear lines in the element table. Being neighbours, they are skipped.
TEST(SelfIntersections, NeighboursAreNeverIntersected)
{
    // Elements 0 and 1 run back over each other; only neighbours overlap.
    OwnedTrace trace({{0, 0, 0}, {4, 0, 0}, {1, 0, 0}});
    OwnedIntersections found;
    EXPECT_EQ(TRCQSelfIntersections(trace.t, found.a), KRT_OK);
    EXPECT_EQ(found.count(), 0);
}

TEST(SelfIntersections, MissingAndShortTraces)
{
    OwnedIntersections found;
    EXPECT_EQ(TRCQSelfIntersections(nullptr, found.a), KRT_ERR_EMPTY);
    // The flag starts at 7 to show that a missing trace resets it to 0 besides returning the
    // error.
    int flag = 7;
    EXPECT_EQ(TRCQIsSelfIntersecting(nullptr, &flag), KRT_ERR_EMPTY);
    EXPECT_EQ(flag, 0);
    // Elements 0 and 2 run parallel, just 1e-8 apart. The call must succeed and report no crossing
    // at this size.
    OwnedTrace tiny({{0, 0, 0}, {1e-8, 0, 0}, {0, 1e-8, 0}, {1e-8, 1e-8, 0}});
    EXPECT_EQ(TRCQSelfIntersections(tiny.t, found.a), KRT_OK);
    EXPECT_EQ(found.count(), 0);
}

// The line passes through the corner at (2, 0), which is both the end of element 0 and the start
// of element 1. Each element reports it, and the end of element 0 is rewritten as parameter 0 of
// element 1, so the two records name the same place.
TEST(TraceCrossings, VertexCrossingIsReportedOncePerElementAndKeptOnceInAList)
{
    OwnedTrace corner({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    OwnedTrace line({{3, -1, 0}, {1, 1, 0}});
    OwnedIntersections found;
    ASSERT_EQ(TRCQIntersectTraces(corner.t, line.t, found.a), KRT_OK);
    ASSERT_EQ(found.count(), 2);
    RNode* vertex = corner.t->head->next;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(found.at(i).first.startNode, vertex);
        EXPECT_EQ(found.at(i).first.eleIndex, 1);
        EXPECT_EQ(found.at(i).first.param, 0.0);
        EXPECT_EQ(found.at(i).second.eleIndex, 0);
        EXPECT_NEAR(found.at(i).second.param, 0.5, 1e-12);
    }
    OwnedList list;
    list.add(makeTrace({{3, -1, 0}, {1, 1, 0}}));
    list.add(corner.t);
    // The list holds the line and the corner itself. One result shows three things: the two old
    // records are cleared, the corner is not crossed with itself, and the repeated place is kept
    // once.
    ASSERT_EQ(TRCQIntersectWithList(corner.t, list.first, found.a), KRT_OK);
    ASSERT_EQ(found.count(), 1);
    EXPECT_EQ(found.at(0).first.trace, corner.t);
    EXPECT_EQ(found.at(0).second.trace, list.first->trace);
    list.first->next->trace = nullptr; // the corner is owned by its OwnedTrace
}

// A crossing at the end of an element moves to the start of the next one. Past the last element
// there is none, so the index becomes the element count, 2 here, with parameter 0 and the last
// node as start node.
TEST(TraceCrossings, CrossingAtTheVeryEndNamesTheEndPoint)
{
    OwnedTrace path({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    OwnedTrace line({{1, 2, 0}, {3, 2, 0}});
    OwnedIntersections found;
    ASSERT_EQ(TRCQIntersectTraces(path.t, line.t, found.a), KRT_OK);
    ASSERT_EQ(found.count(), 1);
    const TraceLoc& place = found.at(0).first;
    EXPECT_EQ(place.eleIndex, 2); // the number of elements
    EXPECT_EQ(place.param, 0.0);
    // The nodes form a ring, so the one before the head is the last point of the trace.
    EXPECT_EQ(place.startNode, path.t->head->prev);
    expectPoint(place.point, 2, 2, 0);
}

TEST(TraceCrossings, CollinearStretchAndEndToEnd)
{
    OwnedTrace a({{0, 0, 0}, {4, 0, 0}});
    OwnedTrace b({{2, 0, 0}, {6, 0, 0}});
    OwnedTrace c({{4, 0, 0}, {5, 0, 0}});
    OwnedIntersections found;
    ASSERT_EQ(TRCQIntersectTraces(a.t, b.t, found.a), KRT_OK);
    ASSERT_EQ(found.count(), 2);
    expectPoint(found.at(0).first.point, 2, 0, 0);
    expectPoint(found.at(1).first.point, 4, 0, 0);
    // Emptied so that the count of 0 below speaks for the second call alone. That pair shares just
    // the point (4, 0) end to end on one line, which is no crossing.
    ARRClear(found.a);
    ASSERT_EQ(TRCQIntersectTraces(a.t, c.t, found.a), KRT_OK);
    EXPECT_EQ(found.count(), 0);
}

TEST(TraceCrossings, MissingTracesAndLists)
{
    OwnedTrace a({{0, 0, 0}, {4, 0, 0}});
    OwnedIntersections found;
    // A missing trace in a pair counts as nothing to cross and is no error, unlike a missing list
    // further down, which is refused as a bad argument.
    EXPECT_EQ(TRCQIntersectTraces(a.t, nullptr, found.a), KRT_OK);
    EXPECT_EQ(found.count(), 0);
    int flag = 5;
    EXPECT_EQ(TRCQTracesCross(0.0, nullptr, a.t, &flag), KRT_OK);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(TRCQIntersectWithList(a.t, nullptr, found.a), KRT_ERR_ARG);
    EXPECT_EQ(TRCQIntersectWithList(nullptr, nullptr, found.a), KRT_ERR_ARG);

    // A list holding only the trace itself clears the array and finds nothing.
    OwnedTrace b({{2, -1, 0}, {2, 1, 0}});
    // Leaves one crossing in the array, so that the next search can be seen to clear it.
    ASSERT_EQ(TRCQIntersectTraces(a.t, b.t, found.a), KRT_OK);
    ASSERT_EQ(found.count(), 1);
    OwnedList self;
    self.add(a.t);
    EXPECT_EQ(TRCQIntersectWithList(a.t, self.first, found.a), KRT_OK);
    EXPECT_EQ(found.count(), 0);
    // The trace belongs to a, so the list must let go of it before both are destroyed, or it would
    // be freed twice.
    self.first->trace = nullptr;

    Point3 p = {0, 0, 0};
    // A place without a start node is refused, and so is a missing node cursor in the call below.
    // Neither may leave a partial record, which the final count confirms.
    EXPECT_EQ(TRCQAddIntersection(&p, a.t, nullptr, 0, 0, &p, b.t, b.t->head, 0, 0, found.a), KRT_ERR_EMPTY);
    TraceEle e = elementsOf(a.t)[0];
    RNode* cursor = e.endNode;
    EXPECT_EQ(TRCQAddNormalizedIntersection(&p, a.t, &e, nullptr, 0, b.t, &e, &cursor, 0, found.a), KRT_ERR_EMPTY);
    EXPECT_EQ(found.count(), 0);
}

TEST(TraceCrossings, CrossAnywhereAndAwayFromTheEnds)
{
    const struct {
        const char* name;
        std::vector<TP> a, b;
        // cross says whether the traces meet at all, and inside whether they meet away from the
        // ends of both. One end on the other's middle gives 1 and 0, because the meeting point is
        // still an end of one trace.
        int cross, inside;
    } cases[] = {
        {"crossing in the middle", {{0, 0, 0}, {2, 2, 0}}, {{0, 2, 0}, {2, 0, 0}}, 1, 1},
        {"meeting end to start", {{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, 1, 0},
        {"one end on the other's middle", {{0, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, 1, 0},
        {"apart", {{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {1, 1, 0}}, 0, 0},
        {"crossing within the tolerance of a start, as a parameter",
         {{0, 0, 0}, {10, 0, 0}},
         {{0.05, -1, 0}, {0.05, 1, 0}},
         1,
         0},
        {"crossing just past the tolerance of a start", {{0, 0, 0}, {10, 0, 0}}, {{0.2, -1, 0}, {0.2, 1, 0}}, 1, 1},
        {"crossing at a middle vertex of both",
         {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}},
         {{0, 2, 0}, {1, 1, 0}, {2, 2, 0}},
         1,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace a(c.a), b(c.b);
        int flag = -1;
        EXPECT_EQ(TRCQTracesCross(0.0, a.t, b.t, &flag), KRT_OK);
        EXPECT_EQ(flag, c.cross);
        // The tolerance is compared with the parameter, not a distance. On a line of length 10, x
        // = 0.05 gives 0.005 and counts as the start, while x = 0.2 gives 0.02 and counts as
        // inside. A middle vertex also has parameter 0 but is no end of the trace, so it counts.
        EXPECT_EQ(TRCQTracesCrossInside(0.01, a.t, b.t, &flag), KRT_OK);
        EXPECT_EQ(flag, c.inside);
    }
}

TEST(TraceLocations, OrderByElementThenParameter)
{
    TraceLoc places[] = {
        {nullptr, nullptr, {}, 0.7, 1}, {nullptr, nullptr, {}, 0.2, 3}, {nullptr, nullptr, {}, 0.1, 1},
        {nullptr, nullptr, {}, 0.9, 0}, {nullptr, nullptr, {}, 0.1, 1},
    };
    EXPECT_EQ(TRCQCompareLocations(&places[2], &places[4]), 0);
    EXPECT_EQ(TRCQCompareLocations(&places[2], &places[0]), -1);
    // The element index decides before the parameter: element 3 at 0.2 comes after element 1 at
    // 0.7.
    EXPECT_EQ(TRCQCompareLocations(&places[1], &places[0]), 1);
    // The comparison has the form qsort expects. qsort does not keep equal items in order, which
    // is harmless here because the two equal places are identical.
    std::qsort(places, 5, sizeof(TraceLoc), TRCQCompareLocations);
    const double params[] = {0.9, 0.1, 0.1, 0.7, 0.2};
    const int indices[] = {0, 1, 1, 1, 3};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(places[i].eleIndex, indices[i]);
        EXPECT_EQ(places[i].param, params[i]);
    }
}

} // namespace
