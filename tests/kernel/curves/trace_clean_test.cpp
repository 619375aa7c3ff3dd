// Degenerate clean-up, appending and the list filters.

#include <gtest/gtest.h>

#include "kernel/curves/trace_clean.h"
#include "kernel/curves/trace_convert.h"
#include "tests/kernel/kernel_test_support.h"
#include "kernel/curves/trace_measure.h"

using namespace kestrova_test;

namespace {

// The x, y, z of every point of a trace, flattened.
std::vector<double> coordsOf(Trace* trace)
{
    std::vector<double> out;
    for (const Point3& p : positionsOf(trace)) {
        out.push_back(p.x);
        out.push_back(p.y);
        out.push_back(p.z);
    }
    return out;
}

// Rounding to nine decimals, then removing zero-length elements, as region preparation does.
TEST(TraceClean, RoundingThenRemovalDropsOnlyPointsRoundedOntoTheirNeighbour)
{
    const struct {
        double secondX;
        int pointsLeft;
    } cases[] = {{0.9999999996, 3}, {0.999999998, 4}};
    for (const auto& c : cases) {
        OwnedTrace trace({{0, 0, 0}, {c.secondX, 0, 0}, {1, 0, 0}, {1, 1, 0}});
        TRACERoundCoords(trace.t);
        ASSERT_EQ(TRACERemoveDegenerate(&trace.t), KRT_OK);
        ASSERT_NE(trace.t, nullptr);
        EXPECT_EQ(LSTCount(trace.t), c.pointsLeft) << c.secondX;
        double length = 0;
        EXPECT_EQ(TRACEGetLength(trace.t, &length), KRT_OK);
        EXPECT_NEAR(length, 2.0, 1e-15) << c.secondX;
    }
}

struct DegenerateCase {
    const char* name;
    std::vector<TP> points;
    std::vector<double> after; // coordinates left; empty: the trace is destroyed
};

void PrintTo(const DegenerateCase& c, std::ostream* os) { *os << c.name; }

class RemoveDegenerateTest : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(RemoveDegenerateTest, LeavesThePointsOfNonZeroElements)
{
    const DegenerateCase& c = GetParam();
    OwnedTrace trace(c.points);
    ASSERT_EQ(TRACERemoveDegenerate(&trace.t), KRT_OK);
    if (c.after.empty()) {
        EXPECT_EQ(trace.t, nullptr) << "a one-point result is destroyed and the pointer nulled";
        return;
    }
    ASSERT_NE(trace.t, nullptr);
    EXPECT_EQ(coordsOf(trace.t), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Traces, RemoveDegenerateTest,
    ::testing::Values(
        DegenerateCase{"RepeatedStart", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {0, 0, 0, 1, 0, 0}},
        DegenerateCase{"TwoEqualPoints", {{2, 2, 2}, {2, 2, 2}}, {}}, DegenerateCase{"OnePoint", {{2, 2, 2}}, {}},
        DegenerateCase{
            "RunOfEqualPoints", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 0, 0, 1, 0, 0, 2, 0, 0}},
        DegenerateCase{"RepeatedEnd", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {0, 0, 0, 1, 0, 0}},
        DegenerateCase{"LineOf1e-15IsRemoved", {{0, 0, 0}, {1e-15, 0, 0}, {1, 0, 0}}, {0, 0, 0, 1, 0, 0}},
        DegenerateCase{"LineOf1e-13Stays", {{0, 0, 0}, {1e-13, 0, 0}, {1, 0, 0}}, {0, 0, 0, 1e-13, 0, 0, 1, 0, 0}},
        DegenerateCase{"CoincidentArcIsRemovedWithMiddleAndEnd",
                       {{0, 0, 0}, {5, 5, 5}, {5, 5, 5, true}, {5, 5, 5}, {6, 5, 5}},
                       {0, 0, 0, 5, 5, 5, 6, 5, 5}},
        DegenerateCase{"CoincidentCircleIsRemoved",
                       {{1, 1, 0}, {1, 1, 0, true}, {1, 1, 0, true}, {1, 1, 0}, {2, 1, 0}},
                       {1, 1, 0, 2, 1, 0}},
        DegenerateCase{"RealArcStays", {{0, 0, 0}, {1, 1, 0, true}, {2, 0, 0}, {2, 0, 0}}, {0, 0, 0, 1, 1, 0, 2, 0, 0}},
        DegenerateCase{"ZeroArcThenZeroLine", {{3, 0, 0}, {3, 0, 0, true}, {3, 0, 0}, {3, 0, 0}}, {}}),
    [](const ::testing::TestParamInfo<DegenerateCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

TEST(TraceClean, RemoveDegenerateLeavesEmptyAndMissingTraces)
{
    OwnedTrace empty(std::vector<TP>{});
    Trace* before = empty.t;
    EXPECT_EQ(TRACERemoveDegenerate(&empty.t), KRT_OK);
    EXPECT_EQ(empty.t, before);
    Trace* none = nullptr;
    EXPECT_EQ(TRACERemoveDegenerate(&none), KRT_OK);
    EXPECT_EQ(TRACERemoveDegenerate(nullptr), KRT_OK);
}

TEST(TraceClean, RemoveNextPoint)
{
    OwnedTrace trace({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    std::vector<RNode*> n = nodesOf(trace.t);
    EXPECT_EQ(TRACERemoveNextPoint(n[0], &trace.t), KRT_OK);
    EXPECT_EQ(coordsOf(trace.t), (std::vector<double>{0, 0, 0, 2, 0, 0}));
    EXPECT_EQ(TRACERemoveNextPoint(nullptr, &trace.t), KRT_ERR_EMPTY);
    EXPECT_EQ(TRACERemoveNextPoint(n[0], nullptr), KRT_ERR_EMPTY);
    Trace* none = nullptr;
    EXPECT_EQ(TRACERemoveNextPoint(n[0], &none), KRT_ERR_EMPTY);
    OwnedTrace single({{1, 1, 1}});
    EXPECT_EQ(TRACERemoveNextPoint(single.t->head, &single.t), KRT_ERR_EMPTY) << "a lone node has no successor";
    EXPECT_EQ(LSTCount(single.t), 1);
}

TEST(TraceClean, IsDegenerate)
{
    const struct {
        std::vector<TP> points;
        int degenerate;
    } cases[] = {
        {{}, 1},
        {{{1, 1, 1}}, 1},
        {{{1, 1, 1}, {1, 1, 1}}, 1},
        {{{1, 1, 1}, {1, 1, 1 + 1e-15}}, 1},
        {{{1, 1, 1}, {1, 1, 2}}, 0},
        {{{0, 0, 0}, {1, 1, 0, true}, {2, 0, 0}}, 0},
    };
    for (const auto& c : cases) {
        OwnedTrace trace(c.points);
        EXPECT_EQ(TRACEIsDegenerate(trace.t), c.degenerate) << c.points.size() << " points";
    }
    EXPECT_EQ(TRACEIsDegenerate(nullptr), 1);
}

TEST(TraceClean, AppendLeavesNoZeroLineAtTheJoint)
{
    OwnedTrace dest({{0, 0, 0}, {1, 0, 0}});
    OwnedTrace source({{1, 0, 0}, {1, 1, 0}});
    ASSERT_EQ(TRACEAppend(&source.t, &dest.t), KRT_OK);
    EXPECT_EQ(source.t, nullptr);
    EXPECT_EQ(coordsOf(dest.t), (std::vector<double>{0, 0, 0, 1, 0, 0, 1, 1, 0}));
}

TEST(TraceClean, AppendOfTheSamePointDestroysTheDestination)
{
    OwnedTrace dest({{4, 4, 4}});
    OwnedTrace source({{4, 4, 4}});
    ASSERT_EQ(TRACEAppend(&source.t, &dest.t), KRT_OK);
    EXPECT_EQ(source.t, nullptr);
    EXPECT_EQ(dest.t, nullptr);
}

TEST(TraceClean, AppendErrors)
{
    OwnedTrace dest({{0, 0, 0}, {1, 0, 0}});
    Trace* none = nullptr;
    EXPECT_EQ(TRACEAppend(&none, &dest.t), KRT_ERR_ARG);
    EXPECT_EQ(TRACEAppend(nullptr, &dest.t), KRT_ERR_ARG);
    OwnedTrace source({{1, 0, 0}, {2, 0, 0}});
    Trace* noDest = nullptr;
    EXPECT_EQ(TRACEAppend(&source.t, &noDest), KRT_ERR_ARG);
    EXPECT_NE(source.t, nullptr) << "a failed merge keeps the source";
    EXPECT_EQ(LSTCount(dest.t), 2);
}

// A list with a line of length 1, a zero-length trace, a closed square, a one-point trace and a line of length 3.
class ListFilterTest : public ::testing::Test {
protected:
    OwnedList list;
    void SetUp() override
    {
        list.add(makeTrace({{0, 0, 0}, {1, 0, 0}}), 1);
        list.add(makeTrace({{5, 5, 5}, {5, 5, 5}}), 2);
        list.add(makeTrace({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}), 3);
        list.add(makeTrace({{7, 7, 7}}), 4);
        list.add(makeTrace({{0, 0, 0}, {0, 3, 0}}), 5);
    }
};

TEST_F(ListFilterTest, DropDegenerate)
{
    EXPECT_EQ(TRACEListDropDegenerate(&list.first), KRT_OK);
    EXPECT_EQ(stampsOf(list.first), (std::vector<int>{1, 3, 5}));
}

TEST_F(ListFilterTest, DropShort)
{
    EXPECT_EQ(TRACEListDropShort(0.0, &list.first), KRT_OK);
    EXPECT_EQ(stampsOf(list.first), (std::vector<int>{1, 3, 5})) << "minimum 0 drops only zero lengths";
    EXPECT_EQ(TRACEListDropShort(1.0, &list.first), KRT_OK);
    EXPECT_EQ(stampsOf(list.first), (std::vector<int>{3, 5})) << "a length equal to the minimum is dropped";
    EXPECT_EQ(TRACEListDropShort(10.0, &list.first), KRT_OK);
    EXPECT_EQ(list.first, nullptr);
}

TEST_F(ListFilterTest, RemoveDegenerateFreesVanishedTraces)
{
    EXPECT_EQ(TRACEListRemoveDegenerate(&list.first), KRT_OK);
    EXPECT_EQ(stampsOf(list.first), (std::vector<int>{1, 3, 5}));
}

TEST_F(ListFilterTest, SeparateEmptyKeepsOrder)
{
    OwnedList second;
    EXPECT_EQ(TRACEListSeparateEmpty(&list.first, &second.first), KRT_OK);
    EXPECT_EQ(stampsOf(list.first), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(stampsOf(second.first), (std::vector<int>{2, 4}));
}

TEST_F(ListFilterTest, SeparateClosed)
{
    OwnedList second;
    EXPECT_EQ(TRACEListSeparateClosed(&list.first, &second.first), KRT_OK);
    EXPECT_EQ(stampsOf(list.first), (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(stampsOf(second.first), (std::vector<int>{3}));
}

TEST(TraceListFilters, EmptyAndMissingLists)
{
    TraceNode* empty = nullptr;
    EXPECT_EQ(TRACEListDropDegenerate(&empty), KRT_OK);
    EXPECT_EQ(TRACEListDropShort(1.0, &empty), KRT_OK);
    EXPECT_EQ(TRACEListRemoveDegenerate(&empty), KRT_OK);
    EXPECT_EQ(TRACEListSeparateEmpty(&empty, &empty), KRT_OK);
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(TRACEListDropDegenerate(nullptr), KRT_ERR_ARG);
    EXPECT_EQ(TRACEListSeparateClosed(&empty, nullptr), KRT_ERR_ARG);
}

} // namespace
