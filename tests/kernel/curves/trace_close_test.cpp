// Closing traces whose ends nearly meet, and the all-closed test of a ring.

#include <gtest/gtest.h>

#include "tests/kernel/kernel_test_support.h"
#include "kernel/curves/trace_close.h"
#include "kernel/curves/trace_closed.h"

using namespace kestrova_test;

namespace {

TEST(CloseTraces, AllClosed)
{
    OwnedList ring;
    ring.add(makeTrace({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 5}}));
    EXPECT_EQ(TRCQAllClosed(ring.first), 0);
    ring.add(makeTrace({{0, 0, 0}, {1, 0, 0}}));
    EXPECT_EQ(TRCQAllClosed(ring.first), -1);
    EXPECT_EQ(TRCQAllClosed(nullptr), KRT_ERR_EMPTY);
}

TEST(CloseTraces, SnapWithinTheWindowOnly)
{
    const struct {
        const char* name;
        double endX;
        bool snaps;
    } cases[] = {
        {"gap equal to the tolerance", 0.5, true},
        {"gap above the tolerance", 0.5000001, false},
        {"gap of 1e-14 or less counts as closed", 1e-15, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace trace({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {c.endX, 0, 2}});
        TRACEPointOf(trace.t->head->prev)->flags = 0x4;
        TRCFIXCloseBySnap(0.5, trace.t);
        const TracePt* last = TRACEPointOf(trace.t->head->prev);
        if (c.snaps)
            expectPoint(last->pos, 0, 0, 0, 0);
        else
            expectPoint(last->pos, c.endX, 0, 2, 0);
        EXPECT_EQ(last->flags, 0x4);
    }
    TRCFIXCloseBySnap(1.0, nullptr);
    OwnedList ring;
    ring.add(makeTrace({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0.1, 0, 0}}));
    ring.add(makeTrace({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0.2, 0}}));
    TRCFIXCloseBySnapList(0.5, ring.first);
    for (Trace* trace : tracesOf(ring.first)) EXPECT_EQ(TRCQIsClosed(trace), 1);
}

TEST(CloseTraces, NearlyClosedNeedsABentLongTrace)
{
    const struct {
        const char* name;
        std::vector<TP> points;
        bool closes;
    } cases[] = {
        {"bent and long", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0.1, 0.1}}, true},
        {"straight", {{0, 0, 0}, {4, 0, 0}, {0.1, 0, 0}}, false},
        {"not longer than twice the tolerance", {{0, 0, 0}, {0.2, 0, 0}, {0.2, 0.2, 0}, {0, 0.1, 0}}, false},
        {"gap above the tolerance", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0.6, 0}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace trace(c.points);
        TRACEPointOf(trace.t->head)->value = 8.0;
        TRCFIXCloseNearlyClosed(0.5, trace.t);
        const TracePt* last = TRACEPointOf(trace.t->head->prev);
        if (c.closes) {
            expectPoint(last->pos, 0, 0, 0, 0);
            EXPECT_EQ(last->value, 8.0); // the whole record is copied
        } else {
            EXPECT_EQ(last->value, 0.0);
        }
    }
    OwnedList ring;
    ring.add(makeTrace({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0.1, 0, 0}}));
    TRCFIXCloseNearlyClosedList(0.5, ring.first);
    EXPECT_EQ(TRCQIsClosed3D(ring.first->trace), 1);
}

TEST(CloseTraces, SeparateClosableMovesAndClosesInOrder)
{
    OwnedList in, out;
    in.add(makeTrace({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0, 0}}), 1);   // closed
    in.add(makeTrace({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 3, 0}}), 2);   // open
    in.add(makeTrace({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0.2, 0, 0}}), 3); // closable
    in.add(makeTrace({{0, 0, 0}, {4, 0, 0}, {0.2, 0, 0}}), 4);            // straight
    EXPECT_EQ(TRCFIXSeparateClosable(0.5, &in.first, &out.first), KRT_OK);
    ASSERT_EQ(LSTNodeCount(in.first), 2);
    ASSERT_EQ(LSTNodeCount(out.first), 2);
    EXPECT_EQ(in.first->stamp, 2);
    EXPECT_EQ(in.first->next->stamp, 4);
    EXPECT_EQ(out.first->stamp, 1);
    EXPECT_EQ(out.first->next->stamp, 3);
    EXPECT_EQ(TRCQIsClosed3D(out.first->next->trace), 1);

    TraceNode* empty = nullptr;
    EXPECT_EQ(TRCFIXSeparateClosable(0.5, &empty, &out.first), KRT_OK);
    EXPECT_EQ(TRCFIXSeparateClosable(0.5, &in.first, nullptr), KRT_ERR_ARG);
}

TEST(CloseTraces, SeparateClosableReportsAFailedStraightnessTest)
{
    // A closed trace shorter than the straightness tolerance cannot be tested and stays behind.
    OwnedList in, out;
    in.add(makeTrace({{0, 0, 0}, {0, 0, 0}}), 1);
    EXPECT_NE(TRCFIXSeparateClosable(0.5, &in.first, &out.first), KRT_OK);
    EXPECT_EQ(LSTNodeCount(in.first), 1);
    EXPECT_EQ(out.first, nullptr);
}

} // namespace
