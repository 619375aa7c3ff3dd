// Trace and trace-list streams, each test in stdio and in archive mode.

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "byte_layout.h"
#include "tests/kernel/kernel_test_support.h"
#include "kernel/curves/trace_stream.h"
#include "kernel/foundation/stream_fixture.h"

using namespace kestrova_test;

namespace {

using kestrova_test::Bytes;
using kestrova_test::Concat;
using kestrova_test::Le32;
using kestrova_test::LeDouble;

// Start, arc middle, end: one three-point arc.
const std::vector<TP> kArc = {{1, 2, 3}, {4, 5, 6, true}, {7, 8, 9}};

// The 88 bytes of kArc written with version 4.0.
Bytes ArcBytesV4()
{
    // A 4-byte point count comes first, then 28 bytes for each point: three doubles and 4 bytes of
    // flags, so 4 + 3 * 28 = 88. The 0x10 after the second point marks the arc middle.
    return Concat({Le32(3), LeDouble(1), LeDouble(2), LeDouble(3), Le32(0), LeDouble(4), LeDouble(5), LeDouble(6),
                   Le32(0x10), LeDouble(7), LeDouble(8), LeDouble(9), Le32(0)});
}

std::vector<int> FlagsOf(Trace* trace)
{
    std::vector<int> flags;
    for (RNode* node : nodesOf(trace)) flags.push_back(TRACEPointOf(node)->flags);
    return flags;
}

// Tests on this fixture run once in stdio and once in archive mode, so both modes must produce and
// accept the same bytes.
class TraceStreamTest : public kestrova_test::StreamTest {
protected:
    // Writes the trace with the version and returns the bytes.
    Bytes Written(double version, Trace* trace)
    {
        FioHandle stream = NewStream();
        // EXPECT and not ASSERT, because a fatal gtest assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(TRACEWrite(version, stream, trace), KRT_OK);
        return Contents();
    }
};

TEST_P(TraceStreamTest, ArcWithVersion4IsTheGolden88Bytes)
{
    OwnedTrace arc(kArc);
    const Bytes bytes = Written(4.0, arc.t);
    EXPECT_EQ(bytes.size(), 88u);
    EXPECT_EQ(bytes, ArcBytesV4());
}

TEST_P(TraceStreamTest, GoldenBytesReadBackAsOneArc)
{
    OwnedTrace back(nullptr);
    ASSERT_EQ(TRACERead(4.0, StreamHolding(ArcBytesV4()), &back.t), KRT_OK);
    ASSERT_NE(back.t, nullptr);
    EXPECT_EQ(FlagsOf(back.t), (std::vector<int>{0, 0x10, 0}));
    EXPECT_EQ(TRACECountElements(back.t), 1);
    // A null cursor makes the first call deliver the first element of the trace.
    RNode* cursor = nullptr;
    TraceEle ele{};
    ASSERT_EQ(TRACENextElement(back.t, &cursor, &ele), 1);
    EXPECT_EQ(ele.kind, TELE_ARC);
    const std::vector<Point3> positions = positionsOf(back.t);
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_EQ(positions[1].x, 4.0);
    EXPECT_EQ(positions[2].z, 9.0);
}

TEST_P(TraceStreamTest, PointsReadBackWithOnlyPositionAndFlags)
{
    OwnedTrace arc(kArc);
    for (RNode* node : nodesOf(arc.t)) {
        // Nonzero values go in here so that the zeros after reading show that value and normal do
        // not travel through the stream.
        TRACEPointOf(node)->value = 7.5;
        TRACEPointOf(node)->normal = {0, 0, 1};
    }
    OwnedTrace back(nullptr);
    ASSERT_EQ(TRACERead(4.0, StreamHolding(Written(4.0, arc.t)), &back.t), KRT_OK);
    for (RNode* node : nodesOf(back.t)) {
        EXPECT_EQ(TRACEPointOf(node)->value, 0.0);
        EXPECT_EQ(TRACEPointOf(node)->normal.z, 0.0);
    }
}

TEST_P(TraceStreamTest, VersionBelow4DropsTheFlags)
{
    OwnedTrace arc(kArc);
    const Bytes bytes = Written(3.0, arc.t);
    // Without flags a point takes 24 bytes: 4 + 3 * 24 = 76.
    EXPECT_EQ(bytes.size(), 76u);
    // The count and the first position fill exactly 4 + 24 = 28 bytes.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 28), Concat({Le32(3), LeDouble(1), LeDouble(2), LeDouble(3)}));

    OwnedTrace back(nullptr);
    ASSERT_EQ(TRACERead(3.0, StreamHolding(bytes), &back.t), KRT_OK);
    EXPECT_EQ(FlagsOf(back.t), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(TRACECountElements(back.t), 2); // the arc is now two lines
}

TEST_P(TraceStreamTest, ReadingWithAnotherVersionFails)
{
    // The stream starts with the point count and carries no version, so the reader has to be given
    // the version used for writing. Here it looks for 3 * 28 = 84 bytes of points where only 72
    // follow.
    OwnedTrace arc(kArc);
    OwnedTrace back(nullptr);
    // 72 bytes after the count cannot hold three 28-byte points.
    EXPECT_EQ(TRACERead(4.0, StreamHolding(Written(3.0, arc.t)), &back.t), KRT_ERR_READ);
    EXPECT_EQ(back.t, nullptr);
}

TEST_P(TraceStreamTest, LowestZBecomesZeroButOtherCoordinatesStay)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Heights of -DBL_MAX and -infinity come back as 0, while -1e300 is still an ordinary height.
    // The same -DBL_MAX in x or y is kept. The round trip covers writing and reading together, so
    // it does not tell which side converts.
    OwnedTrace trace({{-DBL_MAX, 1, -DBL_MAX}, {2, -DBL_MAX, -inf}, {3, 3, -1e300}});
    OwnedTrace back(nullptr);
    ASSERT_EQ(TRACERead(4.0, StreamHolding(Written(4.0, trace.t)), &back.t), KRT_OK);
    const std::vector<Point3> p = positionsOf(back.t);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].x, -DBL_MAX);
    EXPECT_EQ(p[0].z, 0.0);
    EXPECT_EQ(p[1].y, -DBL_MAX);
    EXPECT_EQ(p[1].z, 0.0);
    EXPECT_EQ(p[2].z, -1e300);
}

TEST_P(TraceStreamTest, NoTraceWritesNothingAndAnEmptyTraceReadsAsNone)
{
    FioHandle stream = NewStream();
    // A null trace leaves out even the count, whereas an empty trace below writes a count of 0.
    EXPECT_EQ(TRACEWrite(4.0, stream, nullptr), KRT_OK);
    EXPECT_EQ(TRACEListWrite(4.0, stream, nullptr), KRT_OK);
    EXPECT_TRUE(Contents().empty());

    OwnedTrace empty(std::vector<TP>{});
    const Bytes bytes = Written(4.0, empty.t);
    EXPECT_EQ(bytes, Le32(0));
    // A made-up address that is never dereferenced; finding it again afterwards proves that the
    // reader did not assign the output.
    Trace* untouched = reinterpret_cast<Trace*>(0x10);
    EXPECT_EQ(TRACERead(4.0, StreamHolding(bytes), &untouched), KRT_OK);
    EXPECT_EQ(untouched, reinterpret_cast<Trace*>(0x10));
    // A null stream counts as nothing to read and succeeds, but a null output pointer is an
    // argument error.
    EXPECT_EQ(TRACERead(4.0, nullptr, &untouched), KRT_OK);
    EXPECT_EQ(TRACERead(4.0, StreamHolding(bytes), nullptr), KRT_ERR_ARG);
}

TEST_P(TraceStreamTest, ListRoundTripDropsEmptyTracesAndKeepsOrder)
{
    OwnedList list;
    list.add(makeTrace(kArc));
    list.add(makeTrace({}));
    list.add(makeTrace({{0, 0, 0}, {5, 0, 0}}));
    FioHandle stream = NewStream();
    ASSERT_EQ(TRACEListWrite(4.0, stream, list.first), KRT_OK);
    const Bytes bytes = Contents();
    EXPECT_EQ(bytes.size(), 4u + 88u + 4u + 60u);
    // The stored count still includes the empty trace; it disappears on reading, which leaves two
    // nodes.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), Le32(3));

    OwnedList back;
    ASSERT_EQ(TRACEListRead(4.0, StreamHolding(bytes), &back.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(back.first), 2);
    EXPECT_EQ(LSTCount(back.first->trace), 3);
    EXPECT_EQ(LSTCount(back.first->next->trace), 2);
    // The sizes above leave no room for stamp or userData, so nodes that were read start with
    // zeros there.
    EXPECT_EQ(back.first->stamp, 0);
    EXPECT_EQ(back.first->userData[0], 0);
}

TEST_P(TraceStreamTest, ListOfNoTracesReadsAsNoList)
{
    // With a list count of 0 the output is not assigned at all, so callers must set it beforehand
    // if they test it afterwards.
    TraceNode* untouched = reinterpret_cast<TraceNode*>(0x10);
    EXPECT_EQ(TRACEListRead(4.0, StreamHolding(Le32(0)), &untouched), KRT_OK);
    EXPECT_EQ(untouched, reinterpret_cast<TraceNode*>(0x10));
    // Traces that all read as empty give an empty list.
    OwnedList back;
    EXPECT_EQ(TRACEListRead(4.0, StreamHolding(Concat({Le32(2), Le32(0), Le32(0)})), &back.first), KRT_OK);
    EXPECT_EQ(back.first, nullptr);
}

struct SnapCase {
    const char* name;
    double gap;   // XY distance of the end point from the start point
    bool snapped; // whether the end comes back on the start
};

// gtest finds this overload by argument lookup and prints the case name instead of the raw bytes
// of the struct.
void PrintTo(const SnapCase& snap, std::ostream* os) { *os << snap.name; }

class TraceListSnapTest : public kestrova_test::StreamTestWith<SnapCase> {};

TEST_P(TraceListSnapTest, NearlyClosedTracesAreSnappedShut)
{
    const SnapCase& snap = Param();
    OwnedList list;
    // The end lies 2 above the start, so a snap can only depend on the XY gap, and a changed z
    // reveals that the whole point was copied.
    list.add(makeTrace({{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1 + snap.gap, 1, 2}}));
    FioHandle stream = NewStream();
    ASSERT_EQ(TRACEListWrite(4.0, stream, list.first), KRT_OK);
    OwnedList back;
    ASSERT_EQ(TRACEListRead(4.0, StreamHolding(Contents()), &back.first), KRT_OK);
    const std::vector<Point3> p = positionsOf(back.first->trace);
    ASSERT_EQ(p.size(), 4u);
    if (snap.snapped) {
        EXPECT_EQ(p[3].x, 1.0);
        EXPECT_EQ(p[3].z, 0.0); // z follows the start point too
    } else {
        // Exact comparison works because an unsnapped coordinate passes through the stream as the
        // same double.
        EXPECT_EQ(p[3].x, 1 + snap.gap);
        EXPECT_EQ(p[3].z, 2.0);
    }
}

// The snap limit lies between 1e-13 and 1e-11. A gap of exactly 0 is not snapped either: the end
// then keeps its own height of 2.
const SnapCase kSnapCases[] = {
    {"Gap1e13", 1e-13, true},
    {"Gap1e11", 1e-11, false},
    {"Closed", 0.0, false},
};

INSTANTIATE_TEST_SUITE_P(Modes, TraceListSnapTest,
                         ::testing::Combine(::testing::Values(FIO_STDIO, FIO_ARCHIVE), ::testing::ValuesIn(kSnapCases)),
                         kestrova_test::StreamCaseName<SnapCase>);

TEST_P(TraceStreamTest, EveryCutOfATraceFailsWithoutATrace)
{
    const Bytes whole = ArcBytesV4();
    // Sizes 0 to 3 cut the count itself, sizes 4 to 87 cut the points; the full 88 bytes are left
    // out because they read successfully.
    for (size_t size = 0; size < whole.size(); ++size) {
        Trace* out = nullptr;
        const int status = TRACERead(4.0, StreamHolding(Bytes(whole.begin(), whole.begin() + size)), &out);
        // A cut count is a short read like any other.
        EXPECT_EQ(status, KRT_ERR_READ) << "cut at " << size;
        EXPECT_EQ(out, nullptr) << "cut at " << size;
    }
}

TEST_P(TraceStreamTest, EveryCutOfAListFailsWithoutAList)
{
    const Bytes whole = Concat({Le32(2), ArcBytesV4(), ArcBytesV4()});
    // The list is 4 + 88 + 88 = 180 bytes long. A cut at 92 leaves the first trace complete, yet
    // even then no partial list may be handed out.
    for (size_t size = 0; size < whole.size(); ++size) {
        TraceNode* out = nullptr;
        const int status = TRACEListRead(4.0, StreamHolding(Bytes(whole.begin(), whole.begin() + size)), &out);
        EXPECT_EQ(status, KRT_ERR_READ) << "cut at " << size;
        EXPECT_EQ(out, nullptr) << "cut at " << size;
    }
}

// One count field to overwrite in an otherwise valid list stream, and the status expected from
// reading it.
struct CorruptCase {
    const char* name;
    size_t offset;  // byte offset of the count field in the list stream
    uint32_t value; // what is stored there instead
    int status;     // what the reader reports
};

void PrintTo(const CorruptCase& corrupt, std::ostream* os) { *os << corrupt.name; }

class TraceStreamCorruptTest : public kestrova_test::StreamTestWith<CorruptCase> {};

TEST_P(TraceStreamCorruptTest, BadCountsFailWithoutAllocatingOrHandingOut)
{
    // A list of two arc traces: list count at 0, trace counts at 4 and 92.
    Bytes bytes = Concat({Le32(2), ArcBytesV4(), ArcBytesV4()});
    const Bytes field = Le32(Param().value);
    // Only these four bytes change and the stream keeps its length, so the count is the one thing
    // that disagrees with the data.
    std::memcpy(bytes.data() + Param().offset, field.data(), field.size());
    TraceNode* out = nullptr;
    EXPECT_EQ(TRACEListRead(4.0, StreamHolding(bytes), &out), Param().status);
    EXPECT_EQ(out, nullptr);
}

// The counts are read as signed, so 0xFFFFFFFF is -1. Seven points in the first trace need 196
// bytes but only 172 follow its count; six would need 168 and still fit. Four points in the second
// trace need 112 bytes where 84 are left.
const CorruptCase kCorruptCases[] = {
    {"ListCountNegative", 0, 0xFFFFFFFFu, KRT_ERR_READ},
    {"ListCountMostNegative", 0, 0x80000000u, KRT_ERR_READ},
    {"ListCountHuge", 0, 0x7FFFFFFFu, KRT_ERR_READ},
    {"ListCountOneTooMany", 0, 3, KRT_ERR_READ}, // the third trace's count is cut
    {"FirstTraceCountNegative", 4, 0xFFFFFFFFu, KRT_ERR_READ},
    {"FirstTraceCountHuge", 4, 0x7FFFFFFFu, KRT_ERR_READ},
    {"FirstTraceCountBeyondTheStream", 4, 7, KRT_ERR_READ},
    {"SecondTraceCountNegative", 92, 0xFFFFFFFEu, KRT_ERR_READ},
    {"SecondTraceCountHuge", 92, 0x7FFFFFFFu, KRT_ERR_READ},
    {"SecondTraceCountOneTooMany", 92, 4, KRT_ERR_READ},
};

// Two modes times ten cases give 20 runs.
INSTANTIATE_TEST_SUITE_P(Modes, TraceStreamCorruptTest,
                         ::testing::Combine(::testing::Values(FIO_STDIO, FIO_ARCHIVE),
                                            ::testing::ValuesIn(kCorruptCases)),
                         kestrova_test::StreamCaseName<CorruptCase>);

TEST_P(TraceStreamTest, WritingToAStreamThatRefusesFails)
{
    OwnedTrace arc(kArc);
    // Both calls need real data to write, since a null trace or list returns KRT_OK without
    // writing anything.
    OwnedList list;
    list.add(makeTrace(kArc));
    FioHandle readOnly = StreamHolding(Bytes(8, 0));
    EXPECT_EQ(TRACEWrite(4.0, readOnly, arc.t), KRT_ERR_WRITE);
    EXPECT_EQ(TRACEListWrite(4.0, readOnly, list.first), KRT_ERR_WRITE);
}

INSTANTIATE_TEST_SUITE_P(Modes, TraceStreamTest, ::testing::Values(FIO_STDIO, FIO_ARCHIVE),
                         kestrova_test::StreamModeName);

} // namespace
