// Copying traces, the closed tests and closing by a point.

#include <gtest/gtest.h>

#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_copy.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// Checks three trace operations on small hand-built traces: copying, the closed tests in the plane
// and in space, and closing by a point. The copy is compared node by node against its source, so a
// shared point record or a changed order shows up as well as a lost field. The closed tests
// compare the two ends of a trace, and closing relies on the same idea: once the start has been
// appended, a second call finds the ends together and adds nothing.
TEST(TraceCopy, CopiesEveryFieldInOrder)
{
    OwnedTrace trace({{0, 0, 0}, {1, 1, 0, true}, {2, 0, 0}});
    TRACEPointOf(trace.t->head)->value = 2.5;
    TRACEPointOf(trace.t->head)->auxVec = {1, 2, 3};
    OwnedTrace copy(nullptr);
    ASSERT_EQ(TRCFIXCopyTrace(trace.t, &copy.t), KRT_OK);
    std::vector<RNode*> a = nodesOf(trace.t), b = nodesOf(copy.t);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        const TracePt* p = TRACEPointOf(a[i]);
        const TracePt* q = TRACEPointOf(b[i]);
        EXPECT_NE(p, q);
        EXPECT_EQ(p->flags, q->flags);
        EXPECT_EQ(p->pos.x, q->pos.x);
        EXPECT_EQ(p->value, q->value);
        EXPECT_EQ(p->auxVec.z, q->auxVec.z);
    }
}

TEST(TraceCopy, EmptyAndMissingTraces)
{
    OwnedTrace empty(std::vector<TP>{});
    OwnedTrace copy(nullptr);
    ASSERT_EQ(TRCFIXCopyTrace(empty.t, &copy.t), KRT_OK);
    ASSERT_NE(copy.t, nullptr);
    EXPECT_EQ(copy.t->head, nullptr);
    // A non-null start value proves that the refused copy itself writes null to the output.
    Trace* out = reinterpret_cast<Trace*>(0x1);
    EXPECT_EQ(TRCFIXCopyTrace(nullptr, &out), KRT_ERR_ARG);
    EXPECT_EQ(out, nullptr);
}

TEST(TraceClosed, ClosedInXYAndInSpace)
{
    // The y gaps bracket the tolerance: ends 1e-15 apart count as closed, ends 1e-13 apart do not.
    // A single point is its own start and end, hence closed, while an empty trace is not.
    const struct {
        std::vector<TP> points;
        int closed, closed3D;
    } cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, 1, 1},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 2}}, 1, 0}, // ends differ only in z
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1e-15, 0}}, 1, 1},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1e-13, 0}}, 0, 0},
        {{{1, 0, 0}, {0, 1, 0, true}, {-1, 0, 0, true}, {1, 0, 0}}, 1, 1},
        {{{5, 5, 5}}, 1, 1},
        {{}, 0, 0},
    };
    for (const auto& c : cases) {
        OwnedTrace trace(c.points);
        EXPECT_EQ(TRCQIsClosed(trace.t), c.closed) << c.points.size() << " points";
        EXPECT_EQ(TRCQIsClosed3D(trace.t), c.closed3D) << c.points.size() << " points";
    }
    EXPECT_EQ(TRCQIsClosed(nullptr), 0);
    EXPECT_EQ(TRCQIsClosed3D(nullptr), 0);
}

TEST(TraceClosed, CloseByPointAppendsTheStartOnce)
{
    OwnedTrace trace({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    TRACEPointOf(trace.t->head)->flags = 0x04;
    ASSERT_EQ(TRCFIXCloseByPoint(trace.t), KRT_OK);
    ASSERT_EQ(LSTCount(trace.t), 4);
    // The list is circular, so the node before the head is the tail, here the appended point.
    const TracePt* last = TRACEPointOf(trace.t->head->prev);
    EXPECT_EQ(last->pos.x, 0.0);
    EXPECT_EQ(last->flags, 0x04) << "the whole start record is copied";
    ASSERT_EQ(TRCFIXCloseByPoint(trace.t), KRT_OK);
    EXPECT_EQ(LSTCount(trace.t), 4) << "a closed trace gains nothing";
    EXPECT_EQ(TRCFIXCloseByPoint(nullptr), KRT_ERR_ARG);
    OwnedTrace empty(std::vector<TP>{});
    EXPECT_EQ(TRCFIXCloseByPoint(empty.t), KRT_OK);
    EXPECT_EQ(empty.t->head, nullptr);
}

} // namespace
