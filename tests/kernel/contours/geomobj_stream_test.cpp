// The geometry object's stream record in both stream modes: golden bytes
// packed by Python's struct, names cut at 129 UTF-16 units, round trips, and
// readers that refuse cut or inflated records without handing anything out.

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "byte_layout.h"
#include "kernel/contours/geomobj_stream.h"
#include "tests/kernel/kernel_test_support.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/stream_fixture.h"

using namespace kestrova_test;

namespace {

using kestrova_test::Bytes;
using kestrova_test::Concat;
using kestrova_test::Le32;
using kestrova_test::LeDouble;

// An object freed at the end of the test.
struct Held {
    GeomObj* o = nullptr;
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    // Runs too when a read was refused and o is still null; GEOMOBJFree accepts a pointer to a
    // null object.
    ~Held() { GEOMOBJFree(&o); }
};

// An object named `name` (units 1, type 7) holding the traces.
void makeObject(Held* held, const std::wstring& name, const std::vector<std::vector<TP>>& traces)
{
    // A failing ASSERT_ macro returns from this helper alone, and the calling test carries on.
    // These macros need a void function, which is why the object comes back through held.
    ASSERT_EQ(GEOMOBJCreate(1, 7, &held->o), KRT_OK);
    // The length must stay strictly below the array size: copy writes no terminator, so the name
    // ends at a zero that has to be in the array already.
    ASSERT_LT(name.size(), static_cast<size_t>(GEOMOBJ_NAME_LENGTH));
    name.copy(held->o->name, name.size());
    // Each trace goes over to the object, which frees it together with itself.
    for (const std::vector<TP>& t : traces) ASSERT_EQ(GEOMOBJAddTrace(makeTrace(t), held->o), KRT_OK);
}

// The record bytes packed by tests/tools/geomobj_record.py; false when Python cannot run.
bool pythonRecord(const std::string& args, Bytes* bytes)
{
    // KESTROVA_TEST_TOOLS has to be a string literal, because the compiler joins it to its
    // neighbours. The arguments follow as one command line, so callers quote those holding
    // semicolons or backslashes.
    return kestrova_test::BytesFromHexCommand("/usr/bin/python3 " KESTROVA_TEST_TOOLS "/geomobj_record.py " + args,
                                              bytes);
}

// A record by hand: count, name units (zero-filled to 129), units, type, then the given list bytes.
Bytes record(int32_t count, const std::vector<uint16_t>& name, const Bytes& list)
{
    Bytes bytes = Le32(count);
    // The name field has a fixed size: a short name is padded with zero units and units past the
    // 129th are dropped. Each unit goes low byte first, so 0xD83D becomes 3D D8.
    for (int i = 0; i < GEOMOBJ_STREAM_NAME_UNITS; ++i) {
        const uint16_t unit = i < static_cast<int>(name.size()) ? name[i] : 0;
        bytes.push_back(static_cast<unsigned char>(unit));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return Concat({bytes, Le32(1), Le32(7), list});
}

// A trace list of one trace with one point, version 4.
Bytes onePointList(int32_t listCount = 1)
{
    // The count is a parameter of its own, so a case can claim more traces than the single one
    // that follows. With its flags that list is 4 + 4 + 24 + 4 = 36 bytes.
    return Concat({Le32(listCount), Le32(1), LeDouble(1), LeDouble(2), LeDouble(3), Le32(0)});
}

class GeomObjStreamTest : public kestrova_test::StreamTest {
protected:
    Bytes Written(double version, GeomObj* object)
    {
        // The check is an EXPECT because ASSERT_ macros cannot be used in a function that returns
        // a value.
        FioHandle stream = NewStream();
        EXPECT_EQ(GEOMOBJWrite(version, stream, object), KRT_OK);
        return Contents();
    }
};

TEST_P(GeomObjStreamTest, WithoutTracesIsFourZeroBytesAndNoObject)
{
    Held empty;
    ASSERT_EQ(GEOMOBJCreate(1, 7, &empty.o), KRT_OK);
    // The name is set to show that it does not survive: without traces the record stops after the
    // zero count, just as for a null object. Reading that count succeeds and leaves the pointer
    // null.
    wcscpy(empty.o->name, L"lost");
    EXPECT_EQ(Written(4.0, empty.o), Le32(0));
    EXPECT_EQ(Written(4.0, nullptr), Le32(0));
    Held back;
    EXPECT_EQ(GEOMOBJRead(4.0, StreamHolding(Le32(0)), &back.o), KRT_OK);
    EXPECT_EQ(back.o, nullptr);
}

TEST_P(GeomObjStreamTest, RecordMatchesThePythonPackedBytes)
{
    Held held;
    makeObject(&held, L"AB", {{{0, 0, 0}, {1.5, -2, 3, true}}});
    Bytes expected;
    // The true of the second point appears as flags 16 in the packed bytes. GTEST_SKIP returns
    // from the test, so without Python none of the comparisons below run.
    if (!pythonRecord("4 AB 1 7 '0,0,0,0;1.5,-2,3,16'", &expected)) GTEST_SKIP() << "python3 is not available";
    EXPECT_EQ(Written(4.0, held.o), expected);
    // Count 4, name 129 * 2 = 258, units and type 8, list count 4, point count 4, then two points
    // of three doubles and a flags word: 334 bytes in all.
    ASSERT_EQ(expected.size(), 4u + 258 + 8 + 4 + 4 + 2 * 28);

    // Version 3 drops the flags; a name with a character outside the basic plane takes a surrogate pair.
    Held other;
    makeObject(&other, L"x\U0001F600y", {{{1, 2, 3}}, {{4, 5, 6}, {7, 8, 9}}});
    // The doubled backslash leaves one in the command, and the single quotes keep the shell from
    // touching it, so the script receives the escape as plain text and not the character.
    if (!pythonRecord("3 'x\\U0001f600y' 1 7 '1,2,3,0' '4,5,6,0;7,8,9,0'", &expected))
        GTEST_SKIP() << "python3 is not available";
    EXPECT_EQ(Written(3.0, other.o), expected);
}

TEST_P(GeomObjStreamTest, RoundTripKeepsNameUnitsTypeAndTraces)
{
    Held held;
    makeObject(&held, L"Rail \u00e9\U0001F600", {{{0, 0, 0}, {1, 1, 0, true}, {2, 0, 0}}, {{5, 5, 5}, {6, 6, 6}}});
    // Both values differ from the 1 and 7 that makeObject passes, so a reader that filled in fixed
    // values would be caught.
    held.o->units = -1;
    held.o->type = 12;
    // Takes a number from the running counter. The object read later must have a higher stamp,
    // which shows that it gets a fresh one on reading.
    const int before = KRTNextId();
    Held back;
    ASSERT_EQ(GEOMOBJRead(4.0, StreamHolding(Written(4.0, held.o)), &back.o), KRT_OK);
    ASSERT_NE(back.o, nullptr);
    EXPECT_EQ(std::wstring(back.o->name), L"Rail \u00e9\U0001F600");
    EXPECT_EQ(back.o->units, -1);
    EXPECT_EQ(back.o->type, 12);
    EXPECT_GT(back.o->stamp, before);
    ASSERT_EQ(GEOMOBJCountTraces(back.o), 2);
    EXPECT_EQ(TRACEPointOf(back.o->traces->trace->head->next)->flags, TRACEPT_ARC_MID);
    expectPoint(positionsOf(back.o->traces->next->trace)[1], 6, 6, 6);
    // The record has no room for the box, so the reader has to rebuild it from the points. Exact
    // comparison works because the doubles pass through the stream unchanged.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(back.o->box.v[i], held.o->box.v[i]);
    EXPECT_EQ(back.o->curves, nullptr);
    EXPECT_EQ(back.o->stack, nullptr);
}

struct NameCase {
    const char* name;
    std::wstring written;
    std::wstring readBack;
};

TEST_P(GeomObjStreamTest, NamesAreCutAt129UnitsWithoutSplittingAPair)
{
    const std::wstring pair = L"\U0001F600";
    // In the third case 128 letters fill units 0 to 127, so the pair would need units 128 and 129.
    // The last one kept is 128, and the whole pair goes. In the fourth the pair takes 127 and 128
    // and just the z is lost.
    const NameCase cases[] = {
        {"200 units", std::wstring(200, L'n'), std::wstring(129, L'n')},
        {"10 units", std::wstring(10, L't'), std::wstring(10, L't')},
        {"a pair across the cut", std::wstring(128, L'a') + pair, std::wstring(128, L'a')},
        {"a pair ending at the cut", std::wstring(127, L'a') + pair + L"z", std::wstring(127, L'a') + pair},
        {"empty", L"", L""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        Held held;
        makeObject(&held, c.written, {{{0, 0, 0}}});
        Held back;
        ASSERT_EQ(GEOMOBJRead(4.0, StreamHolding(Written(4.0, held.o)), &back.o), KRT_OK);
        EXPECT_EQ(std::wstring(back.o->name), c.readBack);
    }
}

TEST_P(GeomObjStreamTest, LoneSurrogatesReadBackAsReplacementCharacters)
{
    Held back;
    // The first 0xD800 is followed by a letter, 0xDC00 has no high half before it, and 0xDBFF is
    // followed by the zero padding; each becomes U+FFFD. The neighbours 0xD83D and 0xDE00 form a
    // proper pair and become one character.
    const Bytes bytes = record(1, {'a', 0xD800, 'b', 0xDC00, 0xD83D, 0xDE00, 0xDBFF}, onePointList());
    ASSERT_EQ(GEOMOBJRead(4.0, StreamHolding(bytes), &back.o), KRT_OK);
    EXPECT_EQ(std::wstring(back.o->name), L"a\uFFFDb\uFFFD\U0001F600\uFFFD");
    // A name filling all 129 units has no terminator on the stream and still ends in memory.
    Held full;
    ASSERT_EQ(GEOMOBJRead(4.0, StreamHolding(record(1, std::vector<uint16_t>(129, 'q'), onePointList())), &full.o),
              KRT_OK);
    EXPECT_EQ(std::wstring(full.o->name), std::wstring(129, L'q'));
}

TEST_P(GeomObjStreamTest, EveryTruncationIsAReadFailure)
{
    Held held;
    makeObject(&held, L"cut", {{{0, 0, 0}, {1, 1, 1}}, {{2, 2, 2}, {3, 3, 3}, {4, 4, 4}}});
    const Bytes whole = Written(4.0, held.o);
    // Lengths run from 0 to one byte short of the whole. An empty stream is therefore an error,
    // unlike a zero count, and a cut inside the second trace must not hand out an object holding
    // the first.
    for (size_t size = 0; size < whole.size(); ++size) {
        Held back;
        EXPECT_EQ(GEOMOBJRead(4.0, StreamHolding(Bytes(whole.begin(), whole.begin() + size)), &back.o), KRT_ERR_READ)
            << size << " of " << whole.size() << " bytes";
        EXPECT_EQ(back.o, nullptr);
    }
}

struct CorruptCase {
    const char* name;
    Bytes bytes;
};

// The counts are set against the bytes that follow. For example, 70 point counts alone would take
// 280 bytes where the list has 36, and the INT_MAX points are backed by a single double.
const CorruptCase kCorrupt[] = {
    {"negative count", record(-1, {}, onePointList())},
    {"huge count", record(INT_MAX, {}, onePointList())},
    {"count beyond what remains", record(70, {}, onePointList())},
    {"list count differs", record(2, {}, Concat({onePointList(2), Le32(1), LeDouble(0), LeDouble(0), LeDouble(0)}))},
    {"list count differs the other way", record(1, {}, Concat({onePointList(2), Le32(0)}))},
    {"huge point count", record(1, {}, Concat({Le32(1), Le32(INT_MAX), LeDouble(1)}))},
    {"negative point count", record(1, {}, Concat({Le32(1), Le32(-5)}))},
};

TEST_P(GeomObjStreamTest, InflatedOrInconsistentCountsAreRefused)
{
    for (const CorruptCase& c : kCorrupt) {
        SCOPED_TRACE(c.name);
        Held back;
        EXPECT_EQ(GEOMOBJRead(4.0, StreamHolding(c.bytes), &back.o), KRT_ERR_READ);
        EXPECT_EQ(back.o, nullptr);
    }
    // The record's own bytes, by hand, read back.
    Held good;
    // Built by the same helper with matching counts, this shows that the layout itself is accepted
    // and that the refusals above are not caused by it.
    ASSERT_EQ(GEOMOBJRead(4.0, StreamHolding(record(1, {'o', 'k'}, onePointList())), &good.o), KRT_OK);
    EXPECT_EQ(std::wstring(good.o->name), L"ok");
}

TEST_P(GeomObjStreamTest, WritingToAReadOnlyStreamFails)
{
    Held held;
    makeObject(&held, L"ro", {{{0, 0, 0}}});
    // StreamHolding gives a stream to read from, so the write must report its own error. The same
    // empty stream gives a read error below.
    EXPECT_EQ(GEOMOBJWrite(4.0, StreamHolding({}), held.o), KRT_ERR_WRITE);
    Held back;
    EXPECT_EQ(GEOMOBJRead(4.0, StreamHolding({}), &back.o), KRT_ERR_READ);
    // The null output pointer is refused even though a zero count would produce no object to
    // store.
    EXPECT_EQ(GEOMOBJRead(4.0, StreamHolding(Le32(0)), nullptr), KRT_ERR_ARG);
}

// Runs each test of the fixture once per stream mode, so both modes must give the same bytes and
// the same errors.
INSTANTIATE_TEST_SUITE_P(Modes, GeomObjStreamTest, ::testing::Values(FIO_STDIO, FIO_ARCHIVE),
                         kestrova_test::StreamModeName);

} // namespace
