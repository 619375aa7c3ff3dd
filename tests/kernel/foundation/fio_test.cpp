/*
 * Tests the stream layer that reads and writes tagged records, each an 8-byte header of tag and
 * body length followed by the body. The FioTest and FioSkipTest cases run in both stdio and
 * archive mode, through a fixture that supplies writable streams, read-only streams over given
 * bytes, and the stored contents. Writers learn the length only after the body, so they go back
 * and patch the header; readers use that length to pass over tags they don't know. The last tests
 * cover the mode setting itself, which is kept per thread and restored by a scope object.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "kernel/foundation/fio.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/stream_fixture.h"
#include "byte_layout.h"

namespace {

using kestrova_test::Bytes;
using kestrova_test::Concat;
using kestrova_test::Le32;
using kestrova_test::StreamTest;

using FioTest = StreamTest;

TEST_P(FioTest, BackPatchedRecordStoresItsBodyLength)
{
    FioHandle stream = NewStream();
    FioRecord record{};
    ASSERT_EQ(FIOBeginRecord(stream, 2, &record), KRT_OK);
    const double body[3] = {1.0, 2.0, 3.0};
    ASSERT_EQ(FIOWrite(body, sizeof body[0], 3, stream), 3u);
    ASSERT_EQ(FIOEndRecord(stream, &record), KRT_OK);

    // 8 header bytes and 3 * 8 body bytes. Ending the record must leave the position after the
    // body, not at the patched header, or the next record would overwrite this one.
    EXPECT_EQ(FIOTell(stream), 32);
    const Bytes bytes = Contents();
    ASSERT_EQ(bytes.size(), 32u);
    // Little-endian tag 2, then length 0x18 = 24: the length counts the body only, without the 8
    // header bytes.
    const Bytes header = {0x02, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00};
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), header);
    double back[3] = {};
    std::memcpy(back, bytes.data() + 8, sizeof back);
    EXPECT_EQ(back[0], 1.0);
    EXPECT_EQ(back[2], 3.0);
}

TEST_P(FioTest, BackPatchingByHandMatchesTheHelpers)
{
    // The pattern record writers follow when they patch the header themselves.
    FioHandle stream = NewStream();
    const int p0 = FIOTell(stream);
    // The -1 holds the place of the length until the body has been written. FIOSkipRecord refuses
    // a negative length, so a header left unpatched cannot be skipped.
    const FioIndex open = {2, -1};
    ASSERT_EQ(FIOWriteIndex(stream, &open), KRT_OK);
    const int p1 = FIOTell(stream);
    const Bytes body(24, 0xAB);
    ASSERT_EQ(FIOWrite(body.data(), 1, body.size(), stream), body.size());
    const int p2 = FIOTell(stream);
    ASSERT_EQ(FIOSeek(stream, p0, 0), 0);
    // With p0 = 0, p1 = 8 and p2 = 32 the length is 24. Subtracting p0 instead would count the
    // header too.
    const FioIndex patched = {2, p2 - p1};
    ASSERT_EQ(FIOWriteIndex(stream, &patched), KRT_OK);
    // Returns to the end of the body, so that whatever is written next follows the record.
    ASSERT_EQ(FIOSeek(stream, p2, 0), 0);

    EXPECT_EQ(Contents(), Concat({Le32(2), Le32(24), body}));
}

TEST_P(FioTest, ReaderPassesOverAnUnknownTagToTheNextHeader)
{
    FioHandle stream = NewStream();
    FioRecord unknown{};
    ASSERT_EQ(FIOBeginRecord(stream, 2, &unknown), KRT_OK);
    const Bytes body(24, 0x11);
    ASSERT_EQ(FIOWrite(body.data(), 1, body.size(), stream), body.size());
    ASSERT_EQ(FIOEndRecord(stream, &unknown), KRT_OK);
    FioRecord known{};
    ASSERT_EQ(FIOBeginRecord(stream, 7, &known), KRT_OK);
    const int32_t value = 1234;
    ASSERT_EQ(FIOWrite(&value, sizeof value, 1, stream), 1u);
    ASSERT_EQ(FIOEndRecord(stream, &known), KRT_OK);

    FioHandle reader = StreamHolding(Contents());
    FioIndex index{};
    ASSERT_EQ(FIOReadIndex(reader, &index), 1);
    EXPECT_EQ(index.tag, 2);
    // Skipping starts from just after the header, where FIOReadIndex leaves the stream: 8 + 24 =
    // 32, the start of the second header.
    ASSERT_EQ(FIOSkipRecord(reader, &index), KRT_OK);
    EXPECT_EQ(FIOTell(reader), 32);
    ASSERT_EQ(FIOReadIndex(reader, &index), 1);
    EXPECT_EQ(index.tag, 7);
    EXPECT_EQ(index.length, 4);
    int32_t back = 0;
    ASSERT_EQ(FIORead(&back, sizeof back, 1, reader), 1u);
    EXPECT_EQ(back, 1234);
    // A clean end of the stream is reported as 0, which is what ends a loop over records.
    EXPECT_EQ(FIOReadIndex(reader, &index), 0);
}

TEST_P(FioTest, ReadIndexAtEndOrCutShortLeavesTheIndexAlone)
{
    // Holds 0, 4 and 6 of the 8 header bytes. Even with a complete tag the index must stay
    // unchanged, so a caller never sees half a header.
    for (const Bytes& stored : {Bytes{}, Le32(5), Bytes{1, 0, 0, 0, 8, 0}}) {
        FioHandle reader = StreamHolding(stored);
        FioIndex index = {-5, -6};
        EXPECT_EQ(FIOReadIndex(reader, &index), 0);
        EXPECT_EQ(index.tag, -5);
        EXPECT_EQ(index.length, -6);
    }
}

struct SkipCase {
    const char* name;
    int32_t length;
    int status;
    int landsAt; // position after the call
};

// gtest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// SkipCase. Failures then show the case's name instead of its raw bytes.
void PrintTo(const SkipCase& skip, std::ostream* os) { *os << skip.name; }

class FioSkipTest : public kestrova_test::StreamTestWith<SkipCase> {};

TEST_P(FioSkipTest, SkipsOnlyLengthsTheStreamHolds)
{
    const SkipCase& skip = Param();
    // The stream holds a header and 16 more bytes.
    FioHandle reader = StreamHolding(Concat({Le32(3), Le32(static_cast<uint32_t>(skip.length)), Bytes(16, 0)}));
    FioIndex index{};
    ASSERT_EQ(FIOReadIndex(reader, &index), 1);
    EXPECT_EQ(FIOSkipRecord(reader, &index), skip.status);
    EXPECT_EQ(FIOTell(reader), skip.landsAt);
}

// Positions include the 8 header bytes: a length of 10 lands at 18, and 16 lands exactly at the
// end, 24, which is allowed. One byte more fails. A refused skip stays at 8, just after the
// header. INT32_MAX also guards the bounds check itself, since 8 + INT32_MAX does not fit in 32
// bits.
const SkipCase kSkipCases[] = {
    {"Zero", 0, KRT_OK, 8},
    {"Part", 10, KRT_OK, 18},
    {"ToTheEnd", 16, KRT_OK, 24},
    {"MinusOne", -1, KRT_ERR_SEEK, 8},
    {"MostNegative", INT32_MIN, KRT_ERR_SEEK, 8},
    {"BeyondTheEnd", 17, KRT_ERR_SEEK, 8},
    {"Huge", INT32_MAX, KRT_ERR_SEEK, 8},
};

// Pairs both modes with the seven cases, giving 14 tests.
INSTANTIATE_TEST_SUITE_P(Modes, FioSkipTest,
                         ::testing::Combine(::testing::Values(FIO_STDIO, FIO_ARCHIVE), ::testing::ValuesIn(kSkipCases)),
                         kestrova_test::StreamCaseName<SkipCase>);

TEST_P(FioTest, SkipRecordWithoutIndexFails)
{
    FioHandle reader = StreamHolding(Bytes(8, 0));
    EXPECT_EQ(FIOSkipRecord(reader, nullptr), KRT_ERR_SEEK);
}

TEST_P(FioTest, SeeksFromStartAndFromCurrentPosition)
{
    FioHandle reader = StreamHolding(Concat({Le32(10), Le32(20), Le32(30)}));
    int32_t value = 0;
    ASSERT_EQ(FIOSeek(reader, 8, 0), 0);
    ASSERT_EQ(FIORead(&value, 4, 1, reader), 1u);
    EXPECT_EQ(value, 30);
    // Origin 1 counts from the current position: the read ended at 12, so -8 leads to 4, where 20
    // is stored.
    ASSERT_EQ(FIOSeek(reader, -8, 1), 0);
    EXPECT_EQ(FIOTell(reader), 4);
    ASSERT_EQ(FIORead(&value, 4, 1, reader), 1u);
    EXPECT_EQ(value, 20);
    // A target before the start and an unknown origin both fail, and neither moves the stream from
    // 8, where the last read ended.
    EXPECT_NE(FIOSeek(reader, -1, 0), 0);
    EXPECT_NE(FIOSeek(reader, 0, 7), 0);
    EXPECT_EQ(FIOTell(reader), 8);
}

TEST_P(FioTest, ReadsAndWritesItemCounts)
{
    FioHandle stream = NewStream();
    const int32_t values[3] = {1, -2, 3};
    EXPECT_EQ(FIOWrite(values, sizeof values[0], 3, stream), 3u);
    EXPECT_EQ(FIOWrite(values, sizeof values[0], 0, stream), 0u);
    ASSERT_EQ(FIOSeek(stream, 0, 0), 0);
    int32_t back[3] = {};
    EXPECT_EQ(FIORead(back, sizeof back[0], 3, stream), 3u);
    EXPECT_EQ(back[1], -2);
    // The stream is at its end after the three items, so a further read gets none.
    EXPECT_EQ(FIORead(back, sizeof back[0], 1, stream), 0u);
}

TEST_P(FioTest, ShortReadInArchiveModeReadsNothing)
{
    // 20 bytes hold two and a half doubles.
    FioHandle reader = StreamHolding(Bytes(20, 0x40));
    double values[3] = {};
    const size_t got = FIORead(values, sizeof values[0], 3, reader);
    // Archive mode reads all the requested items or nothing, and leaves the position where it was.
    // Stdio mode delivers the two whole doubles in the first 16 bytes, so callers must compare the
    // count with what they asked for in either mode.
    if (Mode() == FIO_ARCHIVE) {
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(FIOTell(reader), 0);
    } else {
        EXPECT_EQ(got, 2u); // the file library reports the whole items it got
    }
}

TEST_P(FioTest, WritesToAReadOnlyStreamAreShort)
{
    FioHandle reader = StreamHolding(Bytes(8, 0));
    const FioIndex index = {1, 2};
    // Header writes report a status, whereas FIOWrite below reports failure only through its item
    // count.
    EXPECT_EQ(FIOWriteIndex(reader, &index), KRT_ERR_WRITE);
    FioRecord record{};
    EXPECT_EQ(FIOBeginRecord(reader, 1, &record), KRT_ERR_WRITE);
    EXPECT_EQ(FIOWrite(&index, sizeof index, 1, reader), 0u);
}

TEST_P(FioTest, RemainingCountsFromTheCurrentPosition)
{
    FioHandle reader = StreamHolding(Bytes(12, 0));
    int64_t remaining = -1;
    ASSERT_EQ(FIORemaining(reader, &remaining), KRT_OK);
    EXPECT_EQ(remaining, 12);
    ASSERT_EQ(FIOSeek(reader, 5, 0), 0);
    ASSERT_EQ(FIORemaining(reader, &remaining), KRT_OK);
    // 12 - 5 = 7, and the next check shows that measuring did not move the stream.
    EXPECT_EQ(remaining, 7);
    EXPECT_EQ(FIOTell(reader), 5);
    EXPECT_EQ(FIORemaining(reader, nullptr), KRT_ERR_ARG);
}

// The failure value differs by call: 0 items for reads and writes, nonzero for a seek, -1 for a
// position, 0 for a header read and a status code for the rest.
TEST_P(FioTest, NullStreamFailsEveryCall)
{
    int32_t value = 0;
    FioIndex index = {1, 1};
    EXPECT_EQ(FIORead(&value, 4, 1, nullptr), 0u);
    EXPECT_EQ(FIOWrite(&value, 4, 1, nullptr), 0u);
    EXPECT_NE(FIOSeek(nullptr, 0, 0), 0);
    EXPECT_EQ(FIOTell(nullptr), -1);
    EXPECT_EQ(FIOReadIndex(nullptr, &index), 0);
    EXPECT_EQ(FIOWriteIndex(nullptr, &index), KRT_ERR_WRITE);
    int64_t remaining = 0;
    EXPECT_EQ(FIORemaining(nullptr, &remaining), KRT_ERR_ARG);
}

INSTANTIATE_TEST_SUITE_P(Modes, FioTest, ::testing::Values(FIO_STDIO, FIO_ARCHIVE), kestrova_test::StreamModeName);

TEST(FioModeTest, OtherValuesLeaveTheModeAlone)
{
    // Declared first so that its destructor puts the mode back, whatever FIOSetMode selects in the
    // test body.
    FioModeScope scope(FIO_ARCHIVE);
    FIOSetMode(2);
    EXPECT_EQ(FIOGetMode(), FIO_ARCHIVE);
    FIOSetMode(-1);
    EXPECT_EQ(FIOGetMode(), FIO_ARCHIVE);
    FIOSetMode(FIO_STDIO);
    EXPECT_EQ(FIOGetMode(), FIO_STDIO);
}

TEST(FioModeTest, ScopeRestoresStdioModeAfterADocument)
{
    // Relies on earlier tests on this thread having restored the mode; one that leaks archive mode
    // fails here.
    ASSERT_EQ(FIOGetMode(), FIO_STDIO);
    {
        FioModeScope document(FIO_ARCHIVE);
        EXPECT_EQ(FIOGetMode(), FIO_ARCHIVE);
        FIOSetMode(FIO_ARCHIVE); // document code may select it again inside
        {
            // Scopes nest: leaving this one brings back the archive mode it found, not a fixed
            // default.
            FioModeScope nested(FIO_STDIO);
            EXPECT_EQ(FIOGetMode(), FIO_STDIO);
        }
        EXPECT_EQ(FIOGetMode(), FIO_ARCHIVE);
    }
    EXPECT_EQ(FIOGetMode(), FIO_STDIO);
}

TEST(FioModeTest, AnotherThreadKeepsStdioModeWhileADocumentStreams)
{
    FioModeScope document(FIO_ARCHIVE);
    int seen = -1;
    std::thread worker([&seen] { seen = FIOGetMode(); });
    // The join makes the worker's write to seen visible before it is compared. The worker starts
    // in stdio mode, so code that moves streaming to another thread has to select archive mode
    // there.
    worker.join();
    EXPECT_EQ(seen, FIO_STDIO);
}

} // namespace
