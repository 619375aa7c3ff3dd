// Turning sense, closing points, side orientation and smoothing of traces.

#include "kernel/curves/contour_utils.h"

#include <gtest/gtest.h>

#include "kernel/foundation/tolerance.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// A trace whose points carry side points at the given offset from their positions.
Trace* withSides(const std::vector<TP>& points, Point3 offset)
{
    // The caller owns the trace, so the tests hand it to an OwnedTrace or an OwnedList.
    Trace* trace = makeTrace(points);
    for (RNode* node : nodesOf(trace)) {
        TracePt* pt = TRACEPointOf(node);
        pt->sidePt = {pt->pos.x + offset.x, pt->pos.y + offset.y, pt->pos.z + offset.z};
    }
    return trace;
}

} // namespace

// 1 is counter-clockwise, -1 clockwise and 0 a trace that encloses nothing. The square from (5, 5)
// guards against a sense that depends on where the trace lies. In the disc and circle rows the
// points marked true lie on the round part between its ends.
TEST(TraceTurn, SenseOfSquaresArcsAndDegenerateTraces)
{
    PresetScope mm(PRESET_MM);
    struct Case {
        const char* name;
        std::vector<TP> points;
        int want;
    } cases[] = {
        {"square counter-clockwise", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, 1},
        {"square clockwise", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}, -1},
        {"square away from the origin", {{5, 5, 3}, {6, 5, 3}, {6, 6, 3}, {5, 6, 3}, {5, 5, 3}}, 1},
        {"half disc counter-clockwise", {{-1, 0, 0}, {1, 0, 0}, {0, 1, 0, true}, {-1, 0, 0}}, 1},
        {"half disc clockwise", {{-1, 0, 0}, {0, 1, 0, true}, {1, 0, 0}, {-1, 0, 0}}, -1},
        {"full circle clockwise", {{1, 0, 0}, {0, -1, 0, true}, {-1, 0, 0, true}, {1, 0, 0}}, -1},
        {"line through the origin", {{-1, -1, 0}, {2, 2, 0}}, 0},
        {"there and back", {{0, 0, 0}, {3, 1, 0}, {0, 0, 0}}, 0},
        {"single point", {{4, 5, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace t(c.points);
        // 7 is none of the expected senses, so a call that writes nothing is caught.
        int sense = 7;
        ASSERT_EQ(G3DTraceTurn(t.t, &sense), KRT_OK);
        EXPECT_EQ(sense, c.want);
    }
    int sense = 7;
    EXPECT_EQ(G3DTraceTurn(nullptr, &sense), KRT_ERR_ARG);
    // A null trace is refused, yet the sense is still cleared from 7 to 0.
    EXPECT_EQ(sense, 0);
}

// The ends are compared in XY, as the row with z 0 and 5 loses its last point. A gap of 1e-13
// already counts as different, so that row keeps all four. A lone point is both first and last but
// stays.
TEST(DropClosingPoint, RemovesOnlyARepeatedLastPoint)
{
    struct Case {
        const char* name;
        std::vector<TP> points;
        int wantCount;
    } cases[] = {
        {"closed", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, 3},
        {"ends differ only in z", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 5}}, 3},
        {"ends 1e-13 apart", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1e-13, 0, 0}}, 4},
        {"open", {{0, 0, 0}, {1, 0, 0}}, 2},
        {"one point", {{0, 0, 0}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace t(c.points);
        ASSERT_EQ(G3DDropClosingPoint(t.t), KRT_OK);
        EXPECT_EQ(LSTCount(t.t), c.wantCount);
        // The repeated last point goes, not the first: in the row differing in z, the head keeps z
        // 0 rather than 5.
        expectPoint(TRACEPointOf(t.t->head)->pos, c.points[0].x, c.points[0].y, c.points[0].z);
    }
    EXPECT_EQ(G3DDropClosingPoint(nullptr), KRT_ERR_ARG);
    OwnedTrace empty(std::vector<TP>{});
    // An empty trace is only required to fail; the kind of error is left open.
    EXPECT_NE(G3DDropClosingPoint(empty.t), KRT_OK);
}

TEST(TraceSideSense, LeftSidePointsGiveMinusOne)
{
    // Travel is along +x, so an offset of +y is to the left and -y to the right.
    OwnedTrace left(withSides({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 0}));
    OwnedTrace right(withSides({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, -1, 0}));
    // Offset forward and up, which is neither left nor right in XY. It gives 0 just as the right
    // side does, so 0 means no more than not left.
    OwnedTrace along(withSides({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {1, 0, 5}));
    int sense = 5;
    ASSERT_EQ(G3DTraceSideSense(left.t, &sense), KRT_OK);
    EXPECT_EQ(sense, -1);
    ASSERT_EQ(G3DTraceSideSense(right.t, &sense), KRT_OK);
    EXPECT_EQ(sense, 0);
    ASSERT_EQ(G3DTraceSideSense(along.t, &sense), KRT_OK);
    EXPECT_EQ(sense, 0);
}

TEST(OrientTracesBySide, PutsSidePointsRightForZeroLeftForOne)
{
    for (int side : {0, 1}) {
        SCOPED_TRACE(side);
        // A fresh list for each side, because the call reverses traces in place and would leave
        // altered input for the second round.
        OwnedList list;
        list.add(withSides({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 0}));  // left of travel
        list.add(withSides({{0, 5, 0}, {1, 5, 0}, {2, 5, 0}}, {0, -1, 0})); // right of travel
        ASSERT_EQ(G3DOrientTracesBySide(side, list.first), KRT_OK);
        for (Trace* trace : tracesOf(list.first)) {
            int sense = 0;
            ASSERT_EQ(G3DTraceSideSense(trace, &sense), KRT_OK);
            // Reversing a trace leaves its side points where they are but puts them on the other
            // hand. Side 0 wants them right, sense 0, so the first trace turns round; side 1 wants
            // them left, sense -1, so the second one does.
            EXPECT_EQ(sense, side == 1 ? -1 : 0);
        }
        // The left trace was reversed for side 0 only.
        EXPECT_EQ(TRACEPointOf(list.first->trace->head)->pos.x, side == 0 ? 2.0 : 0.0);
    }
    // No list means nothing to orient, which counts as success.
    EXPECT_EQ(G3DOrientTracesBySide(0, nullptr), KRT_OK);
}

TEST(AverageTrace, MidpointsBetweenTheEndsAndCopiesOfShortTraces)
{
    // Four points give five: the two ends stay and the three edges add their midpoints, so (0, 0,
    // 0) and (2, 0, 2) yield (1, 0, 1).
    OwnedTrace four({{0, 0, 0}, {2, 0, 2}, {2, 2, 0}, {0, 2, 4}});
    TRACEPointOf(four.t->head->next)->value = 9.0;
    Trace* out = nullptr;
    ASSERT_EQ(G3DAverageTrace(four.t, &out), KRT_OK);
    OwnedTrace averaged(out);
    const std::vector<Point3> pts = positionsOf(averaged.t);
    ASSERT_EQ(pts.size(), 5u);
    expectPoint(pts[0], 0, 0, 0);
    expectPoint(pts[1], 1, 0, 1);
    expectPoint(pts[2], 2, 1, 1);
    expectPoint(pts[3], 1, 2, 2);
    expectPoint(pts[4], 0, 2, 4);
    EXPECT_EQ(TRACEPointOf(averaged.t->head->next)->value, 9.0); // other fields come from input point i

    // Three points are too few to average, but the result is still a new trace that needs its own
    // owner.
    OwnedTrace three({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    Trace* copy = nullptr;
    ASSERT_EQ(G3DAverageTrace(three.t, &copy), KRT_OK);
    OwnedTrace copied(copy);
    EXPECT_NE(copied.t, three.t);
    const std::vector<Point3> same = positionsOf(copied.t);
    ASSERT_EQ(same.size(), 3u);
    expectPoint(same[2], 1, 1, 0);

    // Starts as a non-null pointer to show that a null input, though accepted, leaves the output
    // pointer alone.
    Trace* untouched = three.t;
    EXPECT_EQ(G3DAverageTrace(nullptr, &untouched), KRT_OK);
    EXPECT_EQ(untouched, three.t);
}

TEST(SmoothTrace, TwoPassesAddTwoPointsAndShortTracesStay)
{
    // Held by a bare pointer until the call is done, since G3DSmoothTrace puts a new trace in its
    // place. original is compared by address and not read.
    Trace* trace = makeTrace({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    Trace* original = trace;
    ASSERT_EQ(G3DSmoothTrace(&trace), KRT_OK);
    OwnedTrace smoothed(trace);
    EXPECT_NE(trace, original);
    const std::vector<Point3> pts = positionsOf(trace);
    // Each pass adds one point: 4, then 5, then 6.
    ASSERT_EQ(pts.size(), 6u);
    // First pass: (0,0) (2,0) (4,2) (2,4) (0,4); second: midpoints of those.
    expectPoint(pts[0], 0, 0, 0);
    expectPoint(pts[1], 1, 0, 0);
    expectPoint(pts[2], 3, 1, 0);
    expectPoint(pts[3], 3, 3, 0);
    expectPoint(pts[4], 1, 4, 0);
    expectPoint(pts[5], 0, 4, 0);

    // Three points come back as the same trace, where G3DAverageTrace would give a copy.
    OwnedTrace shortTrace({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    Trace* before = shortTrace.t;
    ASSERT_EQ(G3DSmoothTrace(&shortTrace.t), KRT_OK);
    EXPECT_EQ(shortTrace.t, before);
    EXPECT_EQ(LSTCount(shortTrace.t), 3);

    // A null trace and a null pointer to it are both errors here, while averaging lets a null
    // trace pass.
    Trace* none = nullptr;
    EXPECT_EQ(G3DSmoothTrace(&none), KRT_ERR_ARG);
    EXPECT_EQ(G3DSmoothTrace(nullptr), KRT_ERR_ARG);
}
