// Binary cutter records and cutter lists, each test in stdio and in archive
// mode.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "byte_layout.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/tool.h"
#include "kernel/shapes/tool_stream.h"
#include "tests/kernel/kernel_test_support.h"
#include "tests/kernel/foundation/stream_fixture.h"
#include "tests/kernel/shapes/tool_fixture.h"

using namespace kestrova_test;

namespace {

using kestrova_test::Bytes;
using kestrova_test::Concat;
using kestrova_test::Le32;
using kestrova_test::LeDouble;

// A text as a zero-padded field of UTF-16LE units (BMP characters only).
Bytes Utf16(const std::wstring& text, size_t units)
{
    // A field of 129 units gives 258 bytes; "F6" fills the first four and the rest stay zero. The
    // text must not be longer than the field, since the loop runs over the text and not over the
    // field. A terminator is left only if the text is shorter.
    Bytes bytes(units * 2, 0);
    for (size_t i = 0; i < text.size(); ++i) {
        // Low byte first, then high byte: U+4E2D becomes 2D 4E.
        bytes[2 * i] = static_cast<unsigned char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(text[i] >> 8);
    }
    return bytes;
}

Bytes Zeros(size_t count) { return Bytes(count, 0); }

// The count must not exceed the size of the bytes, because the end iterator is computed without a
// check. A count of 0 gives an empty result, which the cut-record test uses.
Bytes Prefix(const Bytes& bytes, size_t count) { return Bytes(bytes.begin(), bytes.begin() + count); }

// The bytes with the patch written over them at the offset.
Bytes Patched(Bytes bytes, size_t offset, const Bytes& patch)
{
    // The copy overwrites in place and does not grow the record, so offset plus patch size must
    // stay within it. The bytes come in by value, so the caller's record keeps its content.
    std::copy(patch.begin(), patch.end(), bytes.begin() + offset);
    return bytes;
}

// Record bytes of each older version: the version-5 layout cut after its last block.
size_t VersionBytes(double version)
{
    // The thresholds run from newest to oldest, and the first match wins. The cuts follow from the
    // layout: 842 bytes end after the material text, 862 after the direction and the reserved pair
    // and real, and 2922 after the extra text. Version 4.0, for example, fails the first test and
    // gets 2922.
    if (version >= 5) return TOOL_RECORD_BYTES;
    if (version >= 4) return 2922;
    if (version >= 2.5) return 862;
    return 842;
}

// The flat cutter of the golden record: id 12, "F6", diameter 6, flutes 20 long, 50 long, tool 7, 2 flutes, "HSS".
void MakeGoldenFlat(OwnedTool& tool)
{
    // ASSERT_EQ can be used only in a function that returns void, which is why the cutter is
    // handed back through the holder.
    CutterArgs args;
    args.name = L"F6";
    args.diameter = 6;
    args.flute = 20;
    args.total = 50;
    ASSERT_EQ(createTool(args, &tool.t), KRT_OK);
    // Creation gives cutters differing ids, so the fixed id has to be set afterwards for the bytes
    // to be predictable. The tool number, flute count and material are not creation arguments
    // either.
    tool.t->id = 12;
    tool.t->toolNumber = 7;
    tool.t->flutes = 2;
    std::wcscpy(tool.t->material, L"HSS");
}

Bytes GoldenFlatBytes()
{
    // The fields stand in stored order. Running offsets are id 0, name 4, type 262, radius 266,
    // corner 274, flute length 282, total length 290, taper 298, tip 306, tool number 314, flutes
    // 318, a reserved integer 322, material 326 and direction 842. The recess flag is at 862, ring
    // width at 866, extra text at 874, neck at 2922 and the spare value at 2934. Zeros from 2942
    // bring the record to 3234 bytes. A field changed here shifts the offsets used by the tests
    // below.
    return Concat({Le32(12),           Utf16(L"F6", 129), Le32(1),     LeDouble(3), LeDouble(0), LeDouble(20),
                   LeDouble(50),       LeDouble(0),       LeDouble(0), Le32(7),     Le32(2),     Le32(0),
                   Utf16(L"HSS", 258), Le32(1),           Le32(0),     Le32(0),     LeDouble(0), Le32(0),
                   LeDouble(0),        Utf16(L"", 1024),  LeDouble(0), Le32(0),     LeDouble(0), Zeros(192 + 100)});
}

// Owns a cutter list read back by a test.
struct ReadList {
    ToolNode* first = nullptr;
    ReadList() = default;
    // A copied holder would free the same list twice, so copying is ruled out.
    ReadList(const ReadList&) = delete;
    ReadList& operator=(const ReadList&) = delete;
    // Runs on early returns too, so a failed ASSERT after the list was handed over does not leak
    // it.
    ~ReadList() { TOOLFreeList(&first); }
};

ToolNode* NodeOf(MTool* tool)
{
    // The node starts as a ring of one, with both links pointing to itself, before LSTNodeAppend
    // joins it to a list. The cutter may be null; the list tests use such nodes to check that they
    // are left out of the written list.
    ToolNode* node = static_cast<ToolNode*>(calloc(1, sizeof(ToolNode)));
    node->next = node->prev = node;
    node->tool = tool;
    return node;
}

class ToolStreamTest : public kestrova_test::StreamTest {
protected:
    // Opens a fresh stream, so the bytes hold this one record. The write is checked with EXPECT
    // because a fatal assertion cannot be used in a method that returns a value; after a failure
    // the caller still gets whatever was written.
    Bytes Written(const MTool* tool)
    {
        FioHandle stream = NewStream();
        EXPECT_EQ(TOOLWrite(stream, tool), KRT_OK);
        return Contents();
    }
};

TEST_P(ToolStreamTest, FlatCutterIsTheGoldenRecord)
{
    OwnedTool flat;
    MakeGoldenFlat(flat);
    const Bytes bytes = Written(flat.t);
    ASSERT_EQ(bytes.size(), 3234u);
    EXPECT_EQ(Prefix(bytes, 4), Le32(12));
    // Spelled as raw bytes instead of through Utf16, so a mistake in that helper cannot hide on
    // both sides of the comparison. 0x46 is "F" and 0x36 is "6".
    EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.begin() + 8), (Bytes{0x46, 0, 0x36, 0}));
    EXPECT_EQ(Bytes(bytes.begin() + 262, bytes.begin() + 266), Le32(1));
    // The double 3.0 is 0x4008000000000000, low byte first: the record stores the radius, half of
    // the diameter 6.
    EXPECT_EQ(Bytes(bytes.begin() + 266, bytes.begin() + 274), (Bytes{0, 0, 0, 0, 0, 0, 0x08, 0x40}));
    EXPECT_EQ(Bytes(bytes.begin() + 314, bytes.begin() + 318), Le32(7));
    EXPECT_EQ(Bytes(bytes.begin() + 842, bytes.begin() + 846), Le32(1));
    // The tail after the spare value is 3234 - 2942 = 292 bytes, the same as the 192 + 100 in
    // GoldenFlatBytes.
    EXPECT_EQ(Bytes(bytes.begin() + 2942, bytes.end()), Zeros(3234 - 2942));
    EXPECT_EQ(bytes, GoldenFlatBytes());
}

TEST_P(ToolStreamTest, GoldenRecordReadsBackWithItsIdAndRebuiltOutline)
{
    OwnedTool back;
    // The stored id survives reading, unlike in TOOLCopy and TOOLCreateOffset, which give the new
    // cutter a different one.
    ASSERT_EQ(TOOLRead(5.0, StreamHolding(GoldenFlatBytes()), &back.t), KRT_OK);
    ASSERT_NE(back.t, nullptr);
    EXPECT_EQ(back.t->id, 12);
    EXPECT_EQ(back.t->type, TOOL_FLAT);
    EXPECT_EQ(back.t->radius, 3.0);
    // The top radius has no field in the flat record. It is derived again on reading, and with no
    // taper it equals the radius.
    EXPECT_EQ(back.t->topRadius, 3.0);
    EXPECT_EQ(back.t->direction, TOOL_CLOCKWISE);
    EXPECT_EQ(back.t->toolNumber, 7);
    EXPECT_EQ(back.t->flutes, 2);
    EXPECT_EQ(std::wstring(back.t->name), L"F6");
    EXPECT_EQ(std::wstring(back.t->material), L"HSS");
    // The 3234 bytes of a flat cutter carry no points, so this outline can come only from a
    // rebuild out of the dimensions.
    ASSERT_NE(back.t->strokedProfile, nullptr);
    EXPECT_EQ(LSTCount(back.t->strokedProfile), 7);
}

TEST_P(ToolStreamTest, OlderVersionsReadTheirBlocksAndLeaveTheRestZero)
{
    // A version-2 record knows no direction: counter-clockwise. A version-2.5 record knows no recess.
    CutterArgs args;
    // Recess, ring and neck are set to non-zero values so that a zero read back shows the field
    // was left out, not that it was zero to begin with.
    args.recessed = 1;
    args.ring = 2;
    args.neck = 8;
    OwnedTool tool;
    ASSERT_EQ(createTool(args, &tool.t), KRT_OK);
    const Bytes bytes = Written(tool.t);
    // The record is cut exactly where the version's blocks end. A reader that asked for one more
    // block would run out of bytes and fail, so success here also proves that it stops in time.
    for (double version : {2.0, 2.5, 4.0}) {
        SCOPED_TRACE(version);
        OwnedTool back;
        ASSERT_EQ(TOOLRead(version, StreamHolding(Prefix(bytes, VersionBytes(version))), &back.t), KRT_OK);
        EXPECT_EQ(back.t->direction, version >= 2.5 ? TOOL_CLOCKWISE : TOOL_COUNTER_CLOCKWISE);
        EXPECT_EQ(back.t->recessed, version >= 4 ? 1 : 0);
        EXPECT_EQ(back.t->ringWidth, version >= 4 ? 2.0 : 0.0);
        // The neck starts at offset 2922, just where a version-4 record ends, so none of these
        // three versions can deliver the 8 that was written.
        EXPECT_EQ(back.t->neckDiameter, 0.0);
    }
}

TEST_P(ToolStreamTest, ShortWritesFail)
{
    OwnedTool flat;
    MakeGoldenFlat(flat);
    // A stream made for reading fixed bytes takes no record, and the write has to report this
    // instead of claiming success.
    EXPECT_EQ(TOOLWrite(StreamHolding({}), flat.t), KRT_ERR_WRITE);
    FioHandle stream = NewStream();
    // Writing no cutter is a success that adds no bytes at all, not even an empty record.
    EXPECT_EQ(TOOLWrite(stream, nullptr), KRT_OK);
    EXPECT_TRUE(Contents().empty());
}

TEST_P(ToolStreamTest, OutlineCutterWithoutItsOutlineStillEndsItsRecord)
{
    OwnedTrace outline(stepOutline());
    CutterArgs args;
    args.type = TOOL_FROM_TRACE;
    args.outline = outline.t;
    OwnedTool source;
    ASSERT_EQ(createTool(args, &source.t), KRT_OK);
    OwnedTool grown;
    // TOOLCreateOffset copies the type but builds no profiles. The result is an outline cutter
    // with nothing to store as its outline.
    ASSERT_EQ(TOOLCreateOffset(source.t, 1, &grown.t), KRT_OK);
    ASSERT_EQ(grown.t->exactProfile, nullptr);
    // An empty outline ends the record where a reader looks for its end; without an outline it cannot be built.
    ToolNode* list = nullptr;
    LSTNodeAppend(NodeOf(grown.t), &list);
    // The node owns the cutter from here on. Without clearing the holder, both it and the list
    // would free the same cutter.
    grown.t = nullptr;
    ReadList owner;
    owner.first = list;
    FioHandle stream = NewStream();
    ASSERT_EQ(TOOLWriteList(stream, list), KRT_OK);
    const Bytes bytes = Contents();
    // The parts are the list count (4), the fixed record (3234), the profile text of 1024 units
    // (2048) and the outline's point count (4), which is zero.
    EXPECT_EQ(bytes.size(), 4u + 3234 + 2048 + 4);
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), Le32(0));
    ToolNode* back = nullptr;
    // The bytes are complete, so this is not a read error. The zero point count leaves nothing to
    // build a profile from, which gives KRT_ERR_EMPTY.
    EXPECT_EQ(TOOLReadList(5.0, StreamHolding(bytes), &back), KRT_ERR_EMPTY);
    EXPECT_EQ(back, nullptr);
}

TEST_P(ToolStreamTest, CutRecordsFailAndLeaveNoCutter)
{
    OwnedTrace outline(stepOutline());
    CutterArgs args;
    args.type = TOOL_FROM_TRACE;
    args.outline = outline.t;
    OwnedTool profiled;
    ASSERT_EQ(createTool(args, &profiled.t), KRT_OK);
    const Bytes bytes = Written(profiled.t);
    // After the fixed record come the profile text, a point count and the points. A point takes 28
    // bytes, three doubles and a 32-bit integer, and this outline has four.
    ASSERT_EQ(bytes.size(), 3234u + 2048 + 4 + 4 * 28);
    // The cuts fall at field edges: 0 and 3 before the id is complete, 4 right after it, 261 one
    // byte short of the name's end, 841 of the material's, 2921 of the extra text's and 3233 of
    // the fixed record's. At 3234 the whole outline part is gone. The profile text ends at 5282,
    // so 5281 cuts its last byte and 5283 cuts into the point count. The last case loses one byte
    // of the final point.
    for (size_t cut : {size_t{0}, size_t{3}, size_t{4}, size_t{261}, size_t{841}, size_t{2921}, size_t{3233},
                       size_t{3234}, size_t{5281}, size_t{5283}, bytes.size() - 1}) {
        MTool* back = nullptr;
        EXPECT_NE(TOOLRead(5.0, StreamHolding(Prefix(bytes, cut)), &back), KRT_OK) << cut;
        EXPECT_EQ(back, nullptr) << cut;
    }
}

TEST_P(ToolStreamTest, TextsReadBackCutAndMended)
{
    Bytes bytes = GoldenFlatBytes();
    // The name fills its field without a terminator: it ends at 128 units.
    for (size_t i = 0; i < 129; ++i) {
        bytes[4 + 2 * i] = 'x';
        bytes[4 + 2 * i + 1] = 0;
    }
    // The material holds a lone high surrogate before "B".
    const Bytes material = Concat({Bytes{0x00, 0xD8}, Bytes{'B', 0}, Bytes{0, 0}});
    // The six bytes replace "HSS" exactly, and their third unit is the new terminator. The
    // surrogate without a partner reads back as U+FFFD, and the "B" after it is kept.
    std::copy(material.begin(), material.end(), bytes.begin() + 326);
    OwnedTool back;
    ASSERT_EQ(TOOLRead(5.0, StreamHolding(bytes), &back.t), KRT_OK);
    EXPECT_EQ(std::wstring(back.t->name), std::wstring(128, L'x'));
    EXPECT_EQ(std::wstring(back.t->material), std::wstring(L"\uFFFDB"));
}

INSTANTIATE_TEST_SUITE_P(Modes, ToolStreamTest, ::testing::Values(FIO_STDIO, FIO_ARCHIVE),
                         kestrova_test::StreamModeName);

// ---- Round trips: every type, every version ----

struct RoundTripCase {
    std::string name;
    size_t args; // index into everyTypeArgs
    double version;
};

// GoogleTest finds this overload by argument type and prints the case name in its messages instead
// of a dump of the object.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

std::vector<RoundTripCase> RoundTripCases()
{
    std::vector<RoundTripCase> cases;
    // The outline dies when this function returns, and the arguments built from it point to it.
    // The cases therefore keep an index, and the test builds the arguments anew with its own
    // outline.
    OwnedTrace outline(stepOutline());
    const std::vector<TypedArgs> allArgs = everyTypeArgs(outline.t);
    for (size_t i = 0; i < allArgs.size(); ++i) {
        for (double version : {2.0, 2.5, 4.0, 5.0}) {
            // Times ten keeps the half versions apart: 2.5 becomes "V25", where a plain cast would
            // give 2 for both 2.0 and 2.5. Test names may not contain a dot.
            std::string v = std::to_string(static_cast<int>(version * 10));
            cases.push_back({allArgs[i].name + "V" + v, i, version});
        }
    }
    return cases;
}

class ToolRoundTripTest : public kestrova_test::StreamTestWith<RoundTripCase> {};

TEST_P(ToolRoundTripTest, ReadsBackWhatTheVersionHolds)
{
    const double version = Param().version;
    OwnedTrace outline(stepOutline());
    CutterArgs args = everyTypeArgs(outline.t)[Param().args].args;
    // Alternating by index lets both directions pass through the record. For version 2.0 the
    // clockwise cutters are the ones that show the fallback to counter-clockwise.
    args.clockwise = Param().args % 2 == 0 ? 1 : 0;
    args.tip = 118;
    // The name mixes a Latin letter, a Chinese character and one beyond the BMP, which takes two
    // UTF-16 units in the record.
    args.name = L"Cutter \u00e9\u4e2d \U0001F600";
    OwnedTool tool;
    ASSERT_EQ(createTool(args, &tool.t), KRT_OK);
    tool.t->toolNumber = 41;
    tool.t->flutes = 3;
    // The reserved values differ from zero and from one another, so a swapped or skipped field
    // shows up in the checks below.
    tool.t->reservedInt = -5;
    tool.t->reservedPair[0] = 6;
    tool.t->reservedPair[1] = 7;
    tool.t->reservedReal = 0.5;
    tool.t->reservedV5 = 9;
    std::wcscpy(tool.t->material, L"Carbide");
    std::wcscpy(tool.t->extraText, L"extra");
    std::wcscpy(tool.t->profileText, L"profile");

    FioHandle stream = NewStream();
    ASSERT_EQ(TOOLWrite(stream, tool.t), KRT_OK);
    const Bytes bytes = Contents();
    // One full record is written, and older versions are simulated by cutting it. This works
    // because later versions only append blocks to the earlier layout.
    const Bytes record = Prefix(bytes, version >= 5 ? bytes.size() : VersionBytes(version));
    OwnedTool back;
    const int status = TOOLRead(version, StreamHolding(record), &back.t);
    if (tool.t->type == TOOL_FROM_TRACE && version < 5) {
        // Before version 5 a record carries no outline to build from.
        EXPECT_EQ(status, KRT_ERR_EMPTY);
        EXPECT_EQ(back.t, nullptr);
        return;
    }
    ASSERT_EQ(status, KRT_OK);
    const MTool& a = *tool.t;
    const MTool& b = *back.t;
    EXPECT_EQ(b.id, a.id);
    EXPECT_EQ(std::wstring(b.name), std::wstring(a.name));
    EXPECT_EQ(b.type, a.type);
    EXPECT_EQ(b.radius, a.radius);
    EXPECT_EQ(b.cornerRadius, a.cornerRadius);
    EXPECT_EQ(b.fluteLength, a.fluteLength);
    EXPECT_EQ(b.totalLength, a.totalLength);
    EXPECT_EQ(b.taperAngle, a.taperAngle);
    EXPECT_EQ(b.tipAngle, 118.0);
    EXPECT_EQ(b.toolNumber, 41);
    EXPECT_EQ(b.flutes, 3);
    EXPECT_EQ(b.reservedInt, -5);
    EXPECT_EQ(std::wstring(b.material), L"Carbide");
    EXPECT_EQ(b.topRadius, a.topRadius);
    // The flags match the block boundaries of VersionBytes: direction and reserved values from
    // 2.5, recess and extra text from 4, neck and spare value from 5.
    const bool v25 = version >= 2.5, v4 = version >= 4, v5 = version >= 5;
    EXPECT_EQ(b.direction, v25 ? a.direction : TOOL_COUNTER_CLOCKWISE);
    EXPECT_EQ(b.reservedPair[1], v25 ? 7 : 0);
    EXPECT_EQ(b.reservedReal, v25 ? 0.5 : 0.0);
    EXPECT_EQ(b.recessed, v4 ? a.recessed : 0);
    EXPECT_EQ(b.ringWidth, v4 ? a.ringWidth : 0.0);
    EXPECT_EQ(std::wstring(b.extraText), v4 ? L"extra" : L"");
    EXPECT_EQ(b.neckDiameter, v5 ? a.neckDiameter : 0.0);
    EXPECT_EQ(b.reservedV5, v5 ? 9 : 0);
    EXPECT_EQ(b.spareReal, v5 ? a.spareReal : 0.0);
    // The profile text belongs to the outline part, so it is stored for type TOOL_FROM_TRACE
    // alone. Other types drop the "profile" set above.
    EXPECT_EQ(std::wstring(b.profileText), v5 && a.type == TOOL_FROM_TRACE ? L"profile" : L"");
    ASSERT_NE(b.strokedProfile, nullptr);
    ASSERT_NE(b.exactProfile, nullptr);
    if (!v5) return;
    // Everything stored came back: the outline is rebuilt the same and the record writes out the same bytes.
    const std::vector<Point3> exactA = positionsOf(a.exactProfile), exactB = positionsOf(b.exactProfile);
    ASSERT_EQ(exactA.size(), exactB.size());
    for (size_t i = 0; i < exactA.size(); ++i) expectPoint(exactB[i], exactA[i].x, exactA[i].y, exactA[i].z, 0);
    EXPECT_EQ(TOOLCompare(&a, &b), 1);
    stream = NewStream();
    ASSERT_EQ(TOOLWrite(stream, back.t), KRT_OK);
    // The bytes cover the id and the reserved fields as well, so this catches a loss that
    // TOOLCompare does not look at.
    EXPECT_EQ(Contents(), bytes);
}

INSTANTIATE_TEST_SUITE_P(Modes, ToolRoundTripTest,
                         ::testing::Combine(::testing::Values(FIO_STDIO, FIO_ARCHIVE),
                                            ::testing::ValuesIn(RoundTripCases())),
                         kestrova_test::StreamCaseName<RoundTripCase>);

// ---- Corrupt records ----

struct CorruptCase {
    std::string name;
    size_t offset; // where the patch goes, in the golden flat record
    Bytes patch;
    int status;
};

void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

class ToolCorruptTest : public kestrova_test::StreamTestWith<CorruptCase> {};

TEST_P(ToolCorruptTest, FailsCleanly)
{
    // A plain pointer instead of an owning holder, because the reader is expected to hand back
    // nothing on failure.
    MTool* back = nullptr;
    EXPECT_EQ(TOOLRead(5.0, StreamHolding(Patched(GoldenFlatBytes(), Param().offset, Param().patch)), &back),
              Param().status);
    EXPECT_EQ(back, nullptr);
}

// The offsets refer to the layout in GoldenFlatBytes. Values that are not finite fail as read
// errors, while finite values that break a cutter rule give KRT_ERR_ARG: a corner of 4, for
// example, exceeds the radius of 3. Type 12 calls for an outline after byte 3234, where the record
// ends, so that case runs out of bytes.
const CorruptCase kCorruptCases[] = {
    {"NaNRadius", 266, LeDouble(std::nan("")), KRT_ERR_READ},
    {"InfiniteTaper", 298, LeDouble(INFINITY), KRT_ERR_READ},
    {"NaNRingWidth", 866, LeDouble(std::nan("")), KRT_ERR_READ},
    {"InfiniteNeck", 2922, LeDouble(-INFINITY), KRT_ERR_READ},
    {"TypeFour", 262, Le32(4), KRT_ERR_ARG},
    {"NegativeLength", 290, LeDouble(-50), KRT_ERR_ARG},
    {"CornerAboveRadius", 274, LeDouble(4), KRT_ERR_ARG},
    {"OutlineTypeWithoutOutline", 262, Le32(12), KRT_ERR_READ},
};

INSTANTIATE_TEST_SUITE_P(Modes, ToolCorruptTest,
                         ::testing::Combine(::testing::Values(FIO_STDIO, FIO_ARCHIVE),
                                            ::testing::ValuesIn(kCorruptCases)),
                         kestrova_test::StreamCaseName<CorruptCase>);

class ToolOutlineCorruptTest : public kestrova_test::StreamTest {};

TEST_P(ToolOutlineCorruptTest, BadOutlinePointsFailCleanly)
{
    // A type-12 record whose outline has a NaN point, then one whose point count is negative.
    const Bytes head = Concat({Patched(GoldenFlatBytes(), 262, Le32(12)), Utf16(L"", 1024)});
    // The first point is sound and the NaN is the y of the second, so the reader has one good
    // point in hand when it must give up.
    const Bytes nanPoint = Concat({head, Le32(2), LeDouble(0), LeDouble(0), LeDouble(0), Le32(0), LeDouble(3),
                                   LeDouble(std::nan("")), LeDouble(0), Le32(0)});
    const Bytes negative = Concat({head, Le32(static_cast<uint32_t>(-2))});
    for (const Bytes& bytes : {nanPoint, negative}) {
        MTool* back = nullptr;
        EXPECT_EQ(TOOLRead(5.0, StreamHolding(bytes), &back), KRT_ERR_READ);
        EXPECT_EQ(back, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ToolOutlineCorruptTest, ::testing::Values(FIO_STDIO, FIO_ARCHIVE),
                         kestrova_test::StreamModeName);

// ---- Lists ----

class ToolListTest : public kestrova_test::StreamTest {};

TEST_P(ToolListTest, WritesOnlyNodesWithACutterAndReadsThemBackInOrder)
{
    ToolNode* list = nullptr;
    MTool* a = nullptr;
    MTool* b = nullptr;
    // A corner of 5 equals the default radius of 5, which makes this cutter a ball.
    CutterArgs ball;
    ball.corner = 5;
    ASSERT_EQ(createTool(CutterArgs{}, &a), KRT_OK);
    ASSERT_EQ(createTool(ball, &b), KRT_OK);
    // The larger id comes first, so a maximum taken from the last node would give 4 instead of 30.
    a->id = 30;
    b->id = 4;
    LSTNodeAppend(NodeOf(a), &list);
    LSTNodeAppend(NodeOf(nullptr), &list);
    LSTNodeAppend(NodeOf(b), &list);
    // The holder frees the nodes together with both cutters, so a and b must not be freed
    // separately.
    ReadList written;
    written.first = list;
    EXPECT_EQ(TOOLListMaxId(list), 30);

    FioHandle stream = NewStream();
    ASSERT_EQ(TOOLWriteList(stream, list), KRT_OK);
    const Bytes bytes = Contents();
    ASSERT_EQ(bytes.size(), 4u + 2 * 3234);
    // The count covers the written cutters, not the three nodes. A count of 3 would send the
    // reader after a record that does not exist.
    EXPECT_EQ(Prefix(bytes, 4), Le32(2));
    ReadList back;
    ASSERT_EQ(TOOLReadList(5.0, StreamHolding(bytes), &back.first), KRT_OK);
    ASSERT_EQ(LSTNodeCount(back.first), 2);
    EXPECT_EQ(back.first->tool->id, 30);
    EXPECT_EQ(back.first->next->tool->id, 4);
    EXPECT_EQ(back.first->next->tool->type, TOOL_BALL);
    EXPECT_EQ(TOOLListMaxId(back.first), 30);
}

TEST_P(ToolListTest, CountsAndCutListsFailCleanly)
{
    OwnedTool flat;
    MakeGoldenFlat(flat);
    // A marker address that must not be dereferenced or freed. It shows that reading zero cutters
    // leaves the caller's pointer alone instead of setting it to null.
    ToolNode* untouched = reinterpret_cast<ToolNode*>(0x1);
    ToolNode* result = untouched;
    // No cutters: success, and no list.
    EXPECT_EQ(TOOLReadList(5.0, StreamHolding(Le32(0)), &result), KRT_OK);
    EXPECT_EQ(result, untouched);
    // The marker has to go before the failing cases, which check that the result is null.
    result = nullptr;
    struct Case {
        const char* name;
        Bytes bytes;
        int status;
    };
    // Where a good record comes before the failure, the caller still gets no partial list. The
    // last case keeps the error of the record that failed, KRT_ERR_ARG, instead of turning it into
    // a read error.
    const Case cases[] = {
        {"negative count", Le32(static_cast<uint32_t>(-3)), KRT_ERR_READ},
        {"two announced, one there", Concat({Le32(2), GoldenFlatBytes()}), KRT_ERR_READ},
        {"a million announced", Concat({Le32(1000000), GoldenFlatBytes()}), KRT_ERR_READ},
        {"cut count", Bytes{1, 0}, KRT_ERR_READ},
        {"second record corrupt", Concat({Le32(2), GoldenFlatBytes(), Patched(GoldenFlatBytes(), 262, Le32(4))}),
         KRT_ERR_ARG},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TOOLReadList(5.0, StreamHolding(c.bytes), &result), c.status) << c.name;
        EXPECT_EQ(result, nullptr) << c.name;
    }
    EXPECT_EQ(TOOLReadList(5.0, nullptr, &result), KRT_ERR_ARG);
}

TEST_P(ToolListTest, EmptyListsWriteACountOfZero)
{
    FioHandle stream = NewStream();
    ASSERT_EQ(TOOLWriteList(stream, nullptr), KRT_OK);
    EXPECT_EQ(Contents(), Le32(0));
    ToolNode* empty = NodeOf(nullptr);
    ReadList owner;
    owner.first = empty;
    // With no cutter to look at, the maximum is -1, whether the list is null or has a node without
    // a cutter.
    EXPECT_EQ(TOOLListMaxId(empty), -1);
    EXPECT_EQ(TOOLListMaxId(nullptr), -1);
    stream = NewStream();
    ASSERT_EQ(TOOLWriteList(stream, empty), KRT_OK);
    EXPECT_EQ(Contents(), Le32(0));
}

INSTANTIATE_TEST_SUITE_P(Modes, ToolListTest, ::testing::Values(FIO_STDIO, FIO_ARCHIVE), kestrova_test::StreamModeName);

TEST(ToolRecord, NoStreamReadsNothingAndBadVersionsAreRefused)
{
    MTool* back = nullptr;
    // A missing stream counts as nothing to read for a single record, but TOOLReadList answers the
    // same input with KRT_ERR_ARG.
    EXPECT_EQ(TOOLRead(5.0, nullptr, &back), KRT_OK);
    EXPECT_EQ(back, nullptr);
    kestrova_test::StreamMedia media(FIO_STDIO);
    // The bytes are a valid record, so the refusal can come only from the version number. HUGE_VAL
    // stands for infinity here.
    for (double version : {std::nan(""), -1.0, HUGE_VAL}) {
        EXPECT_EQ(TOOLRead(version, media.StreamHolding(GoldenFlatBytes()), &back), KRT_ERR_READ) << version;
        EXPECT_EQ(back, nullptr);
    }
}

TEST(ToolRecord, DefaultNeckIsTheDiameter)
{
    OwnedTool tool;
    ASSERT_EQ(createTool(CutterArgs{}, &tool.t), KRT_OK);
    // Set beforehand to show that the call also resets this field to zero, besides filling the
    // neck with twice the radius of 5.
    tool.t->reservedV5 = 3;
    EXPECT_EQ(TOOLDefaultNeck(tool.t), tool.t);
    EXPECT_EQ(tool.t->neckDiameter, 10.0);
    EXPECT_EQ(tool.t->reservedV5, 0);
    EXPECT_EQ(TOOLDefaultNeck(nullptr), nullptr);
}

} // namespace
