// Trace boxes in world coordinates and in a frame.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "kernel/curves/trace_box.h"
#include "tests/kernel/kernel_test_support.h"
#include "kernel/foundation/box.h"

using namespace kestrova_test;

namespace {

void expectBoxListed(const Box& box, std::initializer_list<double> want, double tol)
{
    int i = 0;
    for (double v : want) {
        EXPECT_NEAR(box.v[i], v, tol) << "bound " << i;
        ++i;
    }
}

bool isEmptyBox(const Box& box)
{
    return box.v[0] == DBL_MAX && box.v[1] == DBL_MAX && box.v[2] == DBL_MAX && box.v[3] == -DBL_MAX &&
           box.v[4] == -DBL_MAX && box.v[5] == -DBL_MAX;
}

TEST(TraceBox, ClosedCircleUnderTheMillimetrePreset)
{
    PresetScope mm(PRESET_MM);
    OwnedTrace trace(makeCircle(3, 4, 2, 1));
    Box box;
    ASSERT_EQ(TRACEGetBox(trace.t, &box), KRT_OK);
    // The tessellation reaches x = 1 and 5 and comes within the sagitta of y = 2 and 6; 0.01 widens x and y.
    expectBoxListed(box, {0.99, 1.991117, 1, 5.01, 6.008883, 1}, 1e-6);
    EXPECT_EQ(box.v[2], 1.0);
    EXPECT_EQ(box.v[5], 1.0);
}

TEST(TraceBox, OnePointTraceIsThePoint)
{
    OwnedTrace trace({{1, -2, 3}});
    Box box;
    ASSERT_EQ(TRACEGetBox(trace.t, &box), KRT_OK);
    expectBoxListed(box, {1, -2, 3, 1, -2, 3}, 0);
}

TEST(TraceBox, LinesAndAnArcInTheInchPreset)
{
    PresetScope inch(PRESET_INCH);
    // A polyline that ends with the half circle about (2, 0) of radius 1 over the top, at z = 4.
    OwnedTrace trace({{0, -1, 4}, {1, 0, 4}, {2, 1, 4, true}, {3, 0, 4}});
    Box box;
    ASSERT_EQ(TRACEGetBox(trace.t, &box), KRT_OK);
    EXPECT_DOUBLE_EQ(box.v[0], 0.0);
    EXPECT_DOUBLE_EQ(box.v[1], -1.0);
    EXPECT_NEAR(box.v[3], 3.001, 1e-12) << "the arc's box is widened by the arc tolerance";
    // The top of the arc lies between two stroked points: within the chord tolerance below 1, then widened.
    EXPECT_GT(box.v[4], 1.0);
    EXPECT_LE(box.v[4], 1.001);
    EXPECT_EQ(box.v[2], 4.0);
    EXPECT_EQ(box.v[5], 4.0);
}

TEST(TraceBox, ArcThatCannotBeBuiltIsBoxedByItsPoints)
{
    // Box a real circle first so that the shared arc scratch points hold another arc's points.
    OwnedTrace circle(makeCircle(3, 4, 2, 1));
    Box box;
    ASSERT_EQ(TRACEGetBox(circle.t, &box), KRT_OK);
    OwnedTrace trace({{0, 0, 0}, {0, 0, 0, true}, {2, 0, 0}});
    ASSERT_EQ(TRACEGetBox(trace.t, &box), KRT_OK);
    expectBoxListed(box, {0, 0, 0, 2, 0, 0}, 0);
}

TEST(TraceBox, MissingAndEmptyTraces)
{
    Box box{{7, 7, 7, 7, 7, 7}};
    EXPECT_EQ(TRACEGetBox(nullptr, &box), KRT_OK);
    expectBoxListed(box, {7, 7, 7, 7, 7, 7}, 0);
    EXPECT_EQ(TRACEGetBoxInCsys(nullptr, nullptr, &box), KRT_OK);
    expectBoxListed(box, {7, 7, 7, 7, 7, 7}, 0);

    OwnedTrace empty(std::vector<TP>{});
    EXPECT_EQ(TRACEGetBox(empty.t, &box), KRT_ERR_EMPTY);
    EXPECT_TRUE(isEmptyBox(box));
    box = Box{{7, 7, 7, 7, 7, 7}};
    EXPECT_EQ(TRACEGetBoxInCsys(nullptr, empty.t, &box), KRT_ERR_EMPTY);
    EXPECT_TRUE(isEmptyBox(box));
}

TEST(TraceBox, ListBoxIsTheUnion)
{
    Box box{{7, 7, 7, 7, 7, 7}};
    EXPECT_EQ(TRACEListGetBox(nullptr, &box), KRT_ERR_EMPTY);
    expectBoxListed(box, {7, 7, 7, 7, 7, 7}, 0);
    OwnedList list;
    list.add(makeTrace({{0, 0, 0}, {1, 2, 0}}));
    list.add(makeTrace({{-3, 1, 5}}));
    list.add(makeTrace({}));
    list.add(nullptr);
    ASSERT_EQ(TRACEListGetBox(list.first, &box), KRT_OK);
    expectBoxListed(box, {-3, 0, 0, 1, 2, 5}, 0);
}

TEST(TraceBox, FrameBoxWithoutAFrameIsTheWorldBox)
{
    PresetScope mm(PRESET_MM);
    OwnedTrace trace(makeCircle(3, 4, 2, 1));
    Box world, framed;
    ASSERT_EQ(TRACEGetBox(trace.t, &world), KRT_OK);
    ASSERT_EQ(TRACEGetBoxInCsys(nullptr, trace.t, &framed), KRT_OK);
    expectBoxListed(framed, {world.v[0], world.v[1], world.v[2], world.v[3], world.v[4], world.v[5]}, 0);
}

TEST(TraceBox, FrameBoxIsTakenInLocalCoordinates)
{
    // A frame at (10, 0, 0) turned a quarter about z: local x is world y, local y is world -x.
    Csys frame{{10, 0, 0}, {{0, 1, 0, -1, 0, 0, 0, 0, 1}}};
    OwnedTrace lines({{10, 0, 0}, {10, 3, 0}, {8, 3, 2}});
    Box box;
    ASSERT_EQ(TRACEGetBoxInCsys(&frame, lines.t, &box), KRT_OK);
    expectBoxListed(box, {0, 0, 0, 3, 2, 2}, 1e-12);
    EXPECT_DOUBLE_EQ(TRACEPointOf(lines.t->head->prev)->pos.x, 8.0) << "the trace itself is not moved";

    // An arc is stroked first: the half circle about (10, 0) of radius 1 through world (10, 1).
    PresetScope inch(PRESET_INCH);
    OwnedTrace arc({{11, 0, 0}, {10, 1, 0, true}, {9, 0, 0}});
    ASSERT_EQ(TRACEGetBoxInCsys(&frame, arc.t, &box), KRT_OK);
    EXPECT_NEAR(box.v[0], 0.0, 1e-12);
    EXPECT_NEAR(box.v[3], 1.0, 1e-3);
    EXPECT_NEAR(box.v[1], -1.0, 1e-12);
    EXPECT_NEAR(box.v[4], 1.0, 1e-12);
}

TEST(TraceBox, ListFrameBox)
{
    Csys frame{{0, 0, 5}, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
    OwnedList list;
    list.add(makeTrace({{0, 0, 5}, {1, 1, 5}}));
    list.add(makeTrace({{-1, 2, 6}}));
    Box box;
    ASSERT_EQ(TRACEListGetBoxInCsys(&frame, list.first, &box), KRT_OK);
    expectBoxListed(box, {-1, 0, 0, 1, 2, 1}, 0);
    EXPECT_EQ(TRACEListGetBoxInCsys(&frame, nullptr, &box), KRT_ERR_EMPTY);
}

} // namespace
