// Arc and circle trace constructors.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "kernel/foundation/status.h"
#include "kernel/shapes/arc_traces.h"
#include "kernel/shapes/trace_build.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// Positions and arc flags of a trace.
void expectTrace(Trace* t, const std::vector<TP>& want, double tol = 1e-12)
{
    // A size mismatch returns from this helper only, so the calling test carries on with its
    // remaining checks.
    const auto nodes = nodesOf(t);
    ASSERT_EQ(nodes.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const TracePt* p = TRACEPointOf(nodes[i]);
        SCOPED_TRACE(i);
        expectPoint(p->pos, want[i].x, want[i].y, want[i].z, tol);
        EXPECT_EQ(p->flags, want[i].mid ? TRACEPT_ARC_MID : 0);
        // Tolerance 0: the constructors must leave the normal exactly zero, whatever tolerance the
        // positions are given.
        expectPoint(p->normal, 0, 0, 0, 0);
    }
}

TEST(ArcTraces, FromThreePoints)
{
    const Point3 a{1, 0, 0}, b{0, 1, 0}, c{-1, 0, 0};
    Trace* t = nullptr;
    ASSERT_EQ(SHAPEMakeArcTrace(&a, &b, &c, &t), KRT_OK);
    // t is reused as the output of the next constructor, so each result gets its owner before the
    // following call overwrites the pointer.
    OwnedTrace arc(t);
    expectTrace(t, {{1, 0, 0}, {0, 1, 0, true}, {-1, 0, 0}});
    ASSERT_EQ(SHAPEMakeCircleTrace3Points(&a, &b, &c, &t), KRT_OK);
    OwnedTrace circle(t);
    // A circle is stored as four points: the start, two flagged middles and the start again, so b
    // and c both become middles here, while the arc above keeps c as its unflagged end.
    expectTrace(t, {{1, 0, 0}, {0, 1, 0, true}, {-1, 0, 0, true}, {1, 0, 0}});
    Trace* untouched = nullptr;
    EXPECT_EQ(SHAPEMakeArcTrace(&a, nullptr, &c, &untouched), KRT_ERR_EMPTY);
    EXPECT_EQ(untouched, nullptr);
}

TEST(ArcTraces, CircleAboutCentreInItsFrame)
{
    const Point3 o{0, 0, 0}, x{1, 0, 0}, z{0, 0, 1};
    Trace* t = nullptr;
    ASSERT_EQ(SHAPEMakeCircleTrace(&o, 2.0, &x, &z, &t), KRT_OK);
    OwnedTrace circle(t);
    const double s3 = std::sqrt(3.0);
    // The points sit at 0, 120 and 240 degrees from the x direction: 2 cos 120 = -1 and 2 sin 120
    // = sqrt 3.
    expectTrace(t, {{2, 0, 0}, {-1, s3, 0, true}, {-1, -s3, 0, true}, {2, 0, 0}});
    // Upside down the circle runs the other way.
    const Point3 down{0, 0, -1}, c{5, 5, 1};
    ASSERT_EQ(SHAPEMakeCircleTrace(&c, 1.0, &x, &down, &t), KRT_OK);
    OwnedTrace flipped(t);
    // With the normal down, normal cross x is (0, -1, 0), so the 120 degree point has y = 5 -
    // sqrt(3)/2 instead of 5 + sqrt(3)/2.
    expectTrace(t, {{6, 5, 1}, {4.5, 5 - s3 / 2, 1, true}, {4.5, 5 + s3 / 2, 1, true}, {6, 5, 1}});
}

TEST(ArcTraces, CircleFailuresHandOutNothing)
{
    const Point3 o{0, 0, 0}, x{1, 0, 0}, z{0, 0, 1}, slanted{1, 0, 1};
    Trace* t = nullptr;
    // The x direction must be perpendicular to the normal; slanted has a component of 1 along z.
    EXPECT_EQ(SHAPEMakeCircleTrace(&o, 1.0, &slanted, &z, &t), KRT_ERR_DEGENERATE);
    EXPECT_EQ(SHAPEMakeCircleTrace(&o, 0.0, &x, &z, &t), KRT_ERR_ARG);
    EXPECT_EQ(t, nullptr);
}

TEST(ArcTraces, ByAngle)
{
    const Point3 o{0, 0, 0}, s{1, 0, 0};
    Trace* t = nullptr;
    ASSERT_EQ(SHAPEMakeArcTraceAngle(&o, &s, 90.0, &t), KRT_OK);
    OwnedTrace ccw(t);
    const double h = std::sqrt(0.5);
    // The middle lies at half the sweep, 45 degrees here; the -180 arc below has its middle at -90
    // degrees, (0, -1).
    expectTrace(t, {{1, 0, 0}, {h, h, 0, true}, {0, 1, 0}});
    ASSERT_EQ(SHAPEMakeArcTraceAngle(&o, &s, -180.0, &t), KRT_OK);
    OwnedTrace cw(t);
    expectTrace(t, {{1, 0, 0}, {0, -1, 0, true}, {-1, 0, 0}});

    Trace* none = nullptr;
    const Point3 high{1, 0, 1};
    struct Bad {
        const Point3* start;
        double degrees;
        // Full turns of either sign and a zero sweep are refused, as is a start on the centre,
        // which gives no radius. A start off the centre's plane is reported as degenerate instead.
        int status;
    } cases[] = {{&s, 360.0, KRT_ERR_ARG},
                 {&s, -360.0, KRT_ERR_ARG},
                 {&s, 0.0, KRT_ERR_ARG},
                 {&o, 90.0, KRT_ERR_ARG},
                 {&high, 90.0, KRT_ERR_DEGENERATE}};
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_EQ(SHAPEMakeArcTraceAngle(&o, c.start, c.degrees, &none), c.status);
        EXPECT_EQ(none, nullptr);
    }
}

TEST(ArcTraces, ThroughPointsInPlan)
{
    // Built in XY at the mean height; the halfway point of the arc from (1,0) over (0,1) to (-1,0).
    const double h = std::sqrt(0.5);
    // The mean height is (0 + 3 + 6) / 3 = 3. b sits at 45 degrees, so the expected middle (0, 1)
    // shows that the halfway point is computed, not copied from b.
    const Point3 a{1, 0, 0}, b{h, h, 3}, c{-1, 0, 6};
    Trace* t = nullptr;
    ASSERT_EQ(SHAPEMakeArcTrace2D(&a, &b, &c, &t), KRT_OK);
    OwnedTrace arc(t);
    expectTrace(t, {{1, 0, 3}, {0, 1, 3, true}, {-1, 0, 3}}, 1e-9);
    const Point3 d{2, 0, 0};
    Trace* none = nullptr;
    // Coincident points are told apart from distinct points on one line, which give the collinear
    // status below.
    EXPECT_EQ(SHAPEMakeArcTrace2D(&a, &d, &d, &none), KRT_ERR_DEGENERATE);
    const Point3 e{3, 0, 0};
    EXPECT_EQ(SHAPEMakeArcTrace2D(&a, &d, &e, &none), KRT_ERR_COLLINEAR);
    EXPECT_EQ(none, nullptr);
}

TEST(ArcTraces, CentreAndEnds)
{
    const Point3 c{1, 1, 0}, s{3, 1, 0}, e{1, 3, 0};
    Trace* t = nullptr;
    ASSERT_EQ(SHAPEMakeArcTraceCenterEnds(&c, &s, &e, &t), KRT_OK);
    OwnedTrace arc(t);
    const double h = std::sqrt(2.0);
    // Radius 2 with the middle at 45 degrees: 1 + 2 cos 45 = 1 + sqrt 2.
    expectTrace(t, {{3, 1, 0}, {1 + h, 1 + h, 0, true}, {1, 3, 0}}, 1e-9);
    const Point3 opposite{-1, 1, 0};
    Trace* none = nullptr;
    // Ends half a turn apart are on one line with the centre, so nothing decides which side the
    // arc takes.
    EXPECT_EQ(SHAPEMakeArcTraceCenterEnds(&c, &s, &opposite, &none), KRT_ERR_COLLINEAR);
    EXPECT_EQ(none, nullptr);
}

TEST(ArcTraces, FromArcRecord)
{
    Csys frame{};
    frame.origin = {10, 0, 2};
    // Ones on the diagonal of the 3x3 matrix make the axes the identity, so the frame only shifts
    // by its origin.
    frame.axes.m[0] = frame.axes.m[4] = frame.axes.m[8] = 1.0;
    Arc arc{};
    arc.radius = 2;
    arc.startAngle = 0;
    arc.endAngle = kPi;
    Trace* t = nullptr;
    ASSERT_EQ(SHAPEMakeTraceFromArc(arc, frame, &t), KRT_OK);
    OwnedTrace half(t);
    expectTrace(t, {{12, 0, 2}, {10, 2, 2, true}, {8, 0, 2}});
    // A full turn in radians switches the result from a three-point arc to the four-point circle
    // form.
    arc.endAngle = 2 * kPi;
    ASSERT_EQ(SHAPEMakeTraceFromArc(arc, frame, &t), KRT_OK);
    OwnedTrace full(t);
    const double s3 = std::sqrt(3.0);
    expectTrace(t, {{12, 0, 2}, {9, s3, 2, true}, {9, -s3, 2, true}, {12, 0, 2}});
}

TEST(ArcTraces, LocalArcTurnsInItsOwnSense)
{
    PresetScope inch(PRESET_INCH);
    const Point3 c{5, 5, 0}, s{6, 5, 0}, e{5, 6, 0};
    const double h = std::sqrt(0.5);
    Trace* t = nullptr;
    // Counter-clockwise quarter: the points turn left from the x axis.
    ASSERT_EQ(SHAPEMakeLocalArcTrace(&c, &s, &e, 1.0, 0, &t), KRT_OK);
    OwnedTrace ccw(t);
    // The result is relative to the centre: (6, 5) becomes (1, 0) and (5, 6) becomes (0, 1).
    expectTrace(t, {{1, 0, 0}, {h, h, 0, true}, {0, 1, 0}});
    // Clockwise from s to e is three quarters, turning right.
    ASSERT_EQ(SHAPEMakeLocalArcTrace(&c, &s, &e, 1.0, 1, &t), KRT_OK);
    OwnedTrace cw(t);
    // Half of the -270 degree sweep is -135 degrees, hence the middle at (-h, -h).
    expectTrace(t, {{1, 0, 0}, {-h, -h, 0, true}, {0, 1, 0}});
    Trace* none = nullptr;
    // The radius passed in must agree with the points: s is 1 from the centre, not 2. Equal ends
    // are refused too, not taken as a full circle.
    EXPECT_EQ(SHAPEMakeLocalArcTrace(&c, &s, &e, 2.0, 0, &none), KRT_ERR_ARG);
    EXPECT_EQ(SHAPEMakeLocalArcTrace(&c, &s, &s, 1.0, 0, &none), KRT_ERR_DEGENERATE);
    EXPECT_EQ(none, nullptr);
}

TEST(ArcTraces, TraceNodeWrapsOneTrace)
{
    OwnedList list;
    const Point3 a{0, 0, 0}, b{1, 1, 0}, c{2, 0, 0};
    Trace* t = nullptr;
    ASSERT_EQ(SHAPEMakeArcTrace(&a, &b, &c, &t), KRT_OK);
    TraceNode* node = nullptr;
    ASSERT_EQ(SHAPEMakeTraceNode(t, &node), KRT_OK);
    // t gets no OwnedTrace here, because the list holds it through the node.
    list.first = node;
    // A single node is a ring of one, linked to itself both ways.
    EXPECT_EQ(node->next, node);
    EXPECT_EQ(node->prev, node);
    EXPECT_EQ(node->trace, t);
    EXPECT_EQ(node->stamp, 0);
    TraceNode* none = nullptr;
    EXPECT_EQ(SHAPEMakeTraceNode(nullptr, &none), KRT_ERR_EMPTY);
    EXPECT_EQ(none, nullptr);
}

} // namespace
