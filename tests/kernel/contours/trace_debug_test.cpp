// The NaN check of traces and the debug drawing, which must only read.

#include "kernel/contours/trace_debug.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "kernel/curves/trace_walk.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every byte of every point of the trace, for a before-and-after comparison.
std::vector<unsigned char> bytesOf(Trace* trace)
{
    std::vector<unsigned char> bytes;
    // Raw bytes also cover flags and the other fields of a point, which a comparison of
    // coordinates would miss.
    for (RNode* node : nodesOf(trace)) {
        const auto* raw = reinterpret_cast<const unsigned char*>(TRACEPointOf(node));
        bytes.insert(bytes.end(), raw, raw + sizeof(TracePt));
    }
    return bytes;
}

} // namespace

TEST(TraceNaN, OnlyPointsOfLinesArcsAndCirclesAreTested)
{
    // The fourth value of a point marks the middle of an arc; a circle has two such middles. A
    // point is tested only as part of an element, so a lone NaN point, which forms none, gives 0.
    struct Case {
        const char* name;
        std::vector<TP> points;
        int want;
    } cases[] = {
        {"second point x", {{0, 0, 0}, {kNaN, 0, 0}, {1, 1, 0}}, 1},
        {"arc middle z", {{0, 0, 0}, {1, 1, kNaN, true}, {2, 0, 0}}, 1},
        {"circle second middle", {{1, 0, 0}, {0, 1, 0, true}, {-1, kNaN, 0, true}, {1, 0, 0}}, 1},
        {"last point y", {{0, 0, 0}, {1, 0, 0}, {1, kNaN, 0}}, 1},
        {"clean", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0, true}, {0, 2, 0}}, 0},
        {"only point is NaN", {{kNaN, kNaN, kNaN}}, 0},
        {"no points", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace t(c.points);
        EXPECT_EQ(KRTTraceHasNaN(t.t), c.want);
    }
    EXPECT_EQ(KRTTraceHasNaN(nullptr), 0);
}

TEST(TraceNaN, ReportWritesTestOncePerTraceWithANaN)
{
    OwnedList list;
    list.add(makeTrace({{0, 0, 0}, {kNaN, 0, 0}}));
    list.add(makeTrace({{0, 0, 0}, {1, 0, 0}}));
    list.add(makeTrace({{0, kNaN, 0}, {1, 0, 0}}));
    testing::internal::CaptureStdout();
    // The call must finish before the captured text is fetched, since fetching also ends the
    // capture and lets the next one start.
    const int result = KRTReportNaNTraces(list.first);
    // The first and third traces hold a NaN, so the word appears twice, with no separator or line
    // break. The result stays 0 even then, so it cannot be used to learn whether a NaN was found.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "TestTest");
    EXPECT_EQ(result, 0);

    testing::internal::CaptureStdout();
    EXPECT_EQ(KRTReportNaNTraces(nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(TraceDebugDraw, EveryRoutineLeavesWhatItDrawsUntouched)
{
    // Lines, an arc, a full circle, flagged points and a one-point trace.
    OwnedList list;
    list.add(makeTrace({{0, 0, 0}, {1, 0, 0}, {1.5, 0.5, 0, true}, {1, 1, 0}, {0, 0, 0}}));
    list.add(makeCircle(0, 0, 1));
    list.add(makeTrace({{3, 3, 3}}));
    // Set before the snapshot is taken, so the flag belongs to the state that drawing has to
    // preserve.
    TRACEPointOf(list.first->trace->head)->flags |= 1;
    std::vector<std::vector<unsigned char>> before;
    for (Trace* trace : tracesOf(list.first)) before.push_back(bytesOf(trace));

    CutGroup* group = makeGroup({});
    group->traces = list.first; // borrowed: only the group is freed
    Loop* outer = makeLoop(list.first->trace);
    outer->innerloops = makeLoop(list.first->next->trace);
    // The list is a ring, so prev of the first node is the last one, the one-point trace. The
    // loops nest three deep and borrow their traces from the list.
    outer->innerloops->innerloops = makeLoop(list.first->prev->trace);

    KRTDebugDrawTraceList(3, list.first);
    KRTDebugDrawTraceListDefault(list.first);
    KRTDebugDrawTraceListPoints(list.first);
    KRTDebugDrawCutGroups(group);
    KRTDebugDrawLoops(outer);
    // The walk starts from a null cursor and hands over one element at a time.
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(list.first->trace, &cursor, &ele)) KRTDebugDrawElement(2, &ele);
    TRACEForEachTrace(list.first, KRTDebugDrawTraceRails);

    // The number of snapshots bounds this walk; the ring itself has no null end to stop at.
    TraceNode* node = list.first;
    for (const auto& bytes : before) {
        EXPECT_EQ(bytesOf(node->trace), bytes);
        node = node->next;
    }
    EXPECT_EQ(outer->trace, list.first->trace);
    EXPECT_EQ(group->traces, list.first);

    // Nothing given, nothing drawn, nothing touched.
    KRTDebugDrawTrace(1, nullptr);
    KRTDebugDrawElement(1, nullptr);
    KRTDebugDrawTraceList(1, nullptr);
    KRTDebugDrawCutGroups(nullptr);
    KRTDebugDrawLoops(nullptr);
    KRTDebugDrawTracePoints(nullptr);
    KRTDebugDrawTraceRails(nullptr);

    // Freed from the inside out, because each loop is reached through the one around it. The
    // traces are left to the list that owns them.
    free(outer->innerloops->innerloops);
    free(outer->innerloops);
    free(outer);
    free(group);
}
