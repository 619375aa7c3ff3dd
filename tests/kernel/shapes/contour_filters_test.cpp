// Contour list filters: by size, by area, closed only.

#include <gtest/gtest.h>

#include <vector>

#include "kernel/shapes/contour_filters.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// A closed square of side s at height z (area s * s).
Trace* square(double s, double z = 0, double endZ = 0)
{
    return makeTrace({{0, 0, z}, {s, 0, z}, {s, s, z}, {0, s, z}, {0, 0, endZ}});
}

TEST(DropSmallTraces, ClosedByAreaOpenByLength)
{
    OwnedList list;
    list.add(square(1.0), 1);                          // area 1 = minimum: dropped
    list.add(square(1.01), 2);                         // a little larger: kept
    list.add(makeTrace({{0, 0, 0}, {2, 0, 0}}), 3);    // length 2 = minimum: dropped
    list.add(makeTrace({{0, 0, 0}, {2.01, 0, 0}}), 4); // kept
    list.add(makeTrace({{0, 0, 0}, {100, 0, 0}, {100, 0.1, 0}, {0, 0.1, 0}, {0, 0, 0}}),
             5); // long, closed, area 10: kept
    list.add(makeTrace({{0, 0, 0}, {0.1, 0, 0}, {0.1, 0.1, 0}, {0, 0.1, 0}, {0, 0, 0}}),
             6);                                                     // closed, area 0.01: dropped
    list.add(makeTrace({{0, 0, 0}, {1.5, 0, 0}, {1.5, 0.4, 0}}), 7); // open, spans a box but short: dropped
    list.add(square(0.5, 0, 7), 8);      // ends differ only in z: closed, area 0.25: dropped
    list.add(makeTrace({{3, 3, 3}}), 9); // one point: dropped
    TraceNode* keptFirst = list.first->next;
    ASSERT_EQ(OFFSETDropSmallTraces(2.0, 1.0, &list.first), KRT_OK);
    EXPECT_EQ(stampsOf(list.first), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(list.first, keptFirst); // relinked, not copied
}

TEST(DropSmallTraces, SinglePointGoesForZeroMinimaAndEmptyListsStay)
{
    OwnedList list;
    list.add(makeTrace({{3, 3, 3}}), 1);
    ASSERT_EQ(OFFSETDropSmallTraces(0.0, 0.0, &list.first), KRT_OK);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(OFFSETDropSmallTraces(0.0, 0.0, &list.first), KRT_OK);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(OFFSETDropSmallTraces(0.0, 0.0, nullptr), KRT_OK);
}

TEST(DropTracesByArea, BandAndOpenTraces)
{
    const double two = 4.0, negative = -1.0;
    struct Case {
        const double* max;
        std::vector<int> kept;
    } cases[] = {{nullptr, {2, 3}}, {&two, {2}}, {&negative, {}}};
    for (const Case& c : cases) {
        OwnedList list;
        list.add(square(1.0), 1);                       // area 1 = minimum: dropped
        list.add(square(2.0), 2);                       // area 4 = maximum: kept
        list.add(square(3.0), 3);                       // area 9 > maximum
        list.add(makeTrace({{0, 0, 0}, {9, 0, 0}}), 4); // open: always dropped
        ASSERT_EQ(OFFSETDropTracesByArea(1.0, c.max, &list.first), KRT_OK);
        EXPECT_EQ(stampsOf(list.first), c.kept);
    }
    EXPECT_EQ(OFFSETDropTracesByArea(1.0, nullptr, nullptr), KRT_OK);
}

TEST(KeepClosedTraces, OpenOnesGo)
{
    OwnedList list;
    list.add(makeTrace({{0, 0, 0}, {9, 0, 0}}), 1);
    list.add(square(0.001), 2);
    list.add(makeTrace({{0, 0, 0}, {9, 0, 0}, {9, 9, 0}}), 3);
    ASSERT_EQ(OFFSETKeepClosedTraces(&list.first), KRT_OK);
    EXPECT_EQ(stampsOf(list.first), (std::vector<int>{2}));
    OwnedList open;
    open.add(makeTrace({{0, 0, 0}, {9, 0, 0}}), 1);
    ASSERT_EQ(OFFSETKeepClosedTraces(&open.first), KRT_OK);
    EXPECT_EQ(open.first, nullptr);
}

} // namespace
