/*
 * Checks a tolerance table that all threads share, the comparison and rounding functions built
 * around it, and a small path helper. The fixture's tests load a preset, read slots back through
 * one helper and compare them bit for bit, so expected values are written as the exact doubles the
 * table holds. Loading a preset replaces what TOLSet stored, which is why teardown can undo any
 * test with a single call. The comparison tests contrast a fixed limit with the distance slot of
 * the loaded unit.
 */
#include "kernel/foundation/tolerance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "kernel/foundation/path_name.h"
#include "kernel/foundation/status.h"

namespace {

// The table is process-wide: every test leaves it at the start-up preset.
class ToleranceTable : public ::testing::Test {
protected:
    void TearDown() override { TOLLoadPreset(0); }
    // A failed expectation here does not stop the calling test. The -1.0 start value then comes
    // back, and no preset holds it, so the caller's own comparison fails as well.
    static double slot(int s)
    {
        double v = -1.0;
        EXPECT_EQ(TOLGet(s, &v), KRT_OK);
        return v;
    }
};

TEST_F(ToleranceTable, StartsWithInchPreset)
{
    // No TOLLoadPreset has run in this process yet when the first test runs;
    // TearDown restores the same values, so this holds in any order.
    EXPECT_EQ(TOLGetPreset(), 0);
    EXPECT_EQ(slot(TOL_ARC), 0.001);
    EXPECT_EQ(slot(TOL_DIST), 1e-6);
}

TEST_F(ToleranceTable, PresetsHoldTheirValues)
{
    struct Row {
        int slot;
        double inch;
        double mm;
    };
    // Only three slots depend on the unit: the distance and arc slots grow by ten in millimetres
    // and TOL_SLOT2 by a hundred. The other five are the same in both columns.
    const Row rows[] = {
        {TOL_ZERO, 1e-14, 1e-14},  {TOL_DIST, 1e-6, 9.999999999999999e-06},
        {TOL_SLOT2, 1e-12, 1e-10}, {TOL_COLLINEAR, 5e-7, 5e-7},
        {TOL_SLOT4, 5e-7, 5e-7},   {TOL_SLOT5, 1e-8, 1e-8},
        {TOL_ANGLE, 1e-9, 1e-9},   {TOL_ARC, 0.001, 0.01},
    };
    // Millimetres go first, so the later load of preset 0 has to bring the inch values back and
    // cannot pass on values left from start-up.
    TOLLoadPreset(1);
    EXPECT_EQ(TOLGetPreset(), 1);
    for (const Row& r : rows) EXPECT_EQ(slot(r.slot), r.mm) << "slot " << r.slot;
    TOLLoadPreset(0);
    EXPECT_EQ(TOLGetPreset(), 0);
    for (const Row& r : rows) EXPECT_EQ(slot(r.slot), r.inch) << "slot " << r.slot;
}

TEST_F(ToleranceTable, AnyNonZeroPresetLoadsMillimetresAndIsRemembered)
{
    // The number is kept as given, not reduced to 1: after loading 5, TOLGetPreset returns 5 while
    // the arc slot reads 0.01.
    for (int preset : {5, 2, -1}) {
        TOLLoadPreset(preset);
        EXPECT_EQ(TOLGetPreset(), preset);
        EXPECT_EQ(slot(TOL_ARC), 0.01);
    }
}

TEST_F(ToleranceTable, MillimetreDistanceIsJustBelowOneHundredThousandth)
{
    TOLLoadPreset(1);
    const double dist = slot(TOL_DIST);
    // In doubles 10.0 * 1e-6 rounds to 9.999999999999999e-06, just under the literal 1e-5. An
    // exact comparison with 1e-5 would therefore fail.
    EXPECT_EQ(dist, 10.0 * 1e-6);
    EXPECT_LT(dist, 1e-5);
}

TEST_F(ToleranceTable, BadSlotIsRefusedAndChangesNothing)
{
    for (int bad : {-1, 8, 100}) {
        double out = 42.0;
        EXPECT_EQ(TOLGet(bad, &out), KRT_ERR_ARG);
        EXPECT_EQ(out, 42.0);
        EXPECT_EQ(TOLSet(bad, 7.0), KRT_ERR_ARG);
    }
    // No preset holds 7.0, so finding it in a slot would show that a refused TOLSet had still
    // written somewhere.
    for (int s = 0; s < TOL_SLOT_COUNT; ++s) EXPECT_NE(slot(s), 7.0);
    EXPECT_EQ(TOLGet(TOL_ARC, nullptr), KRT_ERR_ARG);
}

TEST_F(ToleranceTable, SetOverwritesOneSlotUntilNextPreset)
{
    EXPECT_EQ(TOLSet(TOL_ARC, 0.5), KRT_OK);
    EXPECT_EQ(slot(TOL_ARC), 0.5);
    EXPECT_EQ(slot(TOL_DIST), 1e-6);
    TOLLoadPreset(0);
    EXPECT_EQ(slot(TOL_ARC), 0.001);
}

// A reader on another thread sees, in every slot, a value of one of the two
// presets while the table is switched under it.
TEST_F(ToleranceTable, WorkerReadsWhileInterfaceSwitchesPresets)
{
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    // The two reads are separate calls and a switch may fall between them, so an inch arc beside a
    // millimetre distance is legal. Each value is therefore judged alone.
    std::thread worker([&] {
        while (!stop.load()) {
            double arc = 0.0, dist = 0.0;
            TOLGet(TOL_ARC, &arc);
            TOLGet(TOL_DIST, &dist);
            if (arc != 0.001 && arc != 0.01) ++bad;
            if (dist != 1e-6 && dist != 9.999999999999999e-06) ++bad;
        }
    });
    // i & 1 alternates presets 0 and 1. The last i is 19999, which leaves millimetres loaded until
    // TearDown runs.
    for (int i = 0; i < 20000; ++i) TOLLoadPreset(i & 1);
    stop = true;
    worker.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST(TolerantCompare, FixedLiteralsAreInclusive)
{
    struct Row {
        double a, b;
        int equal, within1e6;
    };
    // With 0.0 on one side the difference is exactly the other literal, so 1e-14 and 1e-6 test the
    // limits themselves without rounding noise.
    const Row rows[] = {
        {0.0, 1e-14, 1, 1}, {0.0, 2e-14, 0, 1}, {0.0, 1e-6, 0, 1}, {0.0, 1.1e-6, 0, 0}, {-3.0, -3.0, 1, 1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(TOLEqual(r.a, r.b), r.equal) << r.a << " " << r.b;
        EXPECT_EQ(TOLEqual(r.b, r.a), r.equal);
        EXPECT_EQ(TOLEqualCoarse(r.a, r.b), r.within1e6) << r.a << " " << r.b;
    }
    // 1.5 - 1.0 is exactly 0.5 in binary, so this pair sits on the caller's limit and counts as
    // equal.
    EXPECT_EQ(TOLEqualWithin(1.0, 1.5, 0.5), 1);
    EXPECT_EQ(TOLEqualWithin(1.0, 1.5000001, 0.5), 0);
}

// The fixed 1e-14 is absolute: it separates neighbouring doubles at model
// scale, while the unit's distance slot is what decides geometric equality.
TEST_F(ToleranceTable, ComparisonsAtMillimetreInchAndSubMillimetreScale)
{
    struct Row {
        const char* what;
        int preset;
        double a, b;
        int withinDist;
        int equal;
    };
    // Doubles near 1000 lie about 1.1e-13 apart, so there the fixed 1e-14 accepts only identical
    // values. Near 0.0001 the spacing is far finer, and a gap of 5e-15 still passes as equal.
    const Row rows[] = {
        // millimetre document, metre-sized part
        {"mm 1000 vs +9e-6", 1, 1000.0, 1000.000009, 1, 0},
        {"mm 1000 vs +2e-5", 1, 1000.0, 1000.00002, 0, 0},
        {"mm 25.4 identical", 1, 25.4, 25.4, 1, 1},
        // inch document, the same part in inches
        {"in 39.37 vs +9e-7", 0, 39.37, 39.3700009, 1, 0},
        {"in 39.37 vs +2e-6", 0, 39.37, 39.370002, 0, 0},
        {"in 1.0 vs 25.4/25.4", 0, 1.0, 25.4 / 25.4, 1, 1},
        // sub-millimetre coordinates
        {"mm 0.0001 vs 0.000105", 1, 0.0001, 0.000105, 1, 0},
        {"mm 0.0001 vs 0.00012", 1, 0.0001, 0.00012, 0, 0},
        {"mm 0.0001 vs +5e-15", 1, 0.0001, 0.0001 + 5e-15, 1, 1},
        {"in 0.00001 vs 0.0000105", 0, 0.00001, 0.0000105, 1, 0},
        {"in 0.00001 vs 0.000012", 0, 0.00001, 0.000012, 0, 0},
    };
    for (const Row& r : rows) {
        TOLLoadPreset(r.preset);
        const double dist = slot(TOL_DIST);
        EXPECT_EQ(TOLEqualWithin(r.a, r.b, dist), r.withinDist) << r.what;
        EXPECT_EQ(TOLEqual(r.a, r.b), r.equal) << r.what;
    }
}

TEST(TolerantRound, WholeNumbers)
{
    struct Row {
        double x, expected;
    };
    // Exact halves go towards minus infinity: 2.5 gives 2, 0.5 gives 0 and -2.5 gives -3.
    // std::round would give 3, 1 and -3.
    const Row rows[] = {
        {2.5, 2.0},
        {-2.5, -3.0},
        {2.6, 3.0},
        {2.4, 2.0},
        {-2.6, -3.0},
        {2.999999999999999, 3.0},
        {3.000000000000001, 3.0},
        {4.0, 4.0},
        {-0.0000000000000005, 0.0},
        {0.5, 0.0},
    };
    for (const Row& r : rows) EXPECT_EQ(TOLRound(r.x), r.expected) << r.x;
}

TEST(TolerantRound, Decimals)
{
    struct Row {
        double x;
        int n;
        double expected;
    };
    // The value is scaled by a power of ten, rounded as a whole number and scaled back: 12.3456
    // becomes 1234.56, then 1235, then 12.35. A negative count acts like zero, so 2.5 with -3
    // gives 2.
    const Row rows[] = {
        {1.225, 2, 1.22}, // scales to exactly 122.5: the half goes down
        {1.235, 2, 1.24}, // scales to 123.50000000000001: not a half
        {-1.25, 1, -1.3}, // -12.5 goes down to -13
        {2.5, 0, 2.0},    {2.5, -3, 2.0}, {0.125, 2, 0.12}, {12.3456, 2, 12.35}, {7.0, 5, 7.0},
    };
    for (const Row& r : rows) EXPECT_EQ(TOLRoundDecimals(r.x, r.n), r.expected) << r.x << " to " << r.n;
    for (double x : {2.6, -2.5, 3.000000000000001}) EXPECT_EQ(TOLRoundDecimals(x, 0), TOLRound(x));
}

TEST(FileNameIndex, LastSeparator)
{
    struct Row {
        const wchar_t* path;
        int expected;
    };
    // The result is the index just after the last separator of either kind, or 0 without one. For
    // "dir\" that is 4, the terminating zero, so the file name is empty.
    const Row rows[] = {
        {L"C:\\dir\\image.bmp", 7},
        {L"a/b", 2},
        {L"name.bmp", 0},
        {L"dir\\", 4},
        {L"", 0},
        {L"a/b\\c", 4},
        {nullptr, 0},
    };
    for (const Row& r : rows) EXPECT_EQ(FIOFileNameIndex(r.path), r.expected);
}

} // namespace
