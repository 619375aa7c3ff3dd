/*
 * Runs tables of codes and values through the length-unit conversions and compares the results
 * with expected numbers. The centimetre is the common base: one table converts to it and back,
 * another converts between pairs of units. The last two tables cover the unit a length is
 * displayed in and the value expressed in that unit. Codes outside the named ones, such as 11, -1,
 * 42 and 99, have rows too, because they must also give a definite result.
 */
#include "kernel/foundation/units.h"

#include <gtest/gtest.h>

namespace {

TEST(Units, ToAndFromCentimetres)
{
    struct Row {
        int code;
        double value, cm;
    };
    const Row rows[] = {
        {UNIT_FEET, 1, 30.48},
        {UNIT_MILES, 1, 160934.4},
        {UNIT_KILOMETRES, 1, 100000},
        {UNIT_MICRONS, 1, 0.0001},
        {UNIT_MICROINCHES, 1, 2.54e-6},
        {UNIT_MILS, 1, 0.00254},
        {UNIT_INCHES, 1, 2.54},
        {UNIT_MILLIMETRES, 25.4, 2.54},
        {UNIT_CENTIMETRES, 7, 7},
        {UNIT_METRES, 0.5, 50},
        {UNIT_NONE, 3, 3},
        {11, 5, 5},
        {-1, 5, 5},
    };
    for (const Row& r : rows) {
        double cm = -1, back = -1;
        UNITToCentimetres(r.code, r.value, &cm);
        EXPECT_DOUBLE_EQ(cm, r.cm) << "code " << r.code;
        // Starts from the computed cm, not the table's, so this checks the round trip: 25.4 mm to
        // 2.54 cm and back to 25.4.
        UNITFromCentimetres(r.code, cm, &back);
        EXPECT_DOUBLE_EQ(back, r.value) << "code " << r.code;
    }
}

TEST(Units, Convert)
{
    struct Row {
        int from;
        double value;
        int to;
        double expected;
    };
    // UNIT_NONE on either side leaves the number alone (3 stays 3), while the unknown code 11 is
    // still scaled.
    const Row rows[] = {
        {UNIT_INCHES, 1.0, UNIT_MILLIMETRES, 25.4},
        {UNIT_FEET, 1.0, UNIT_INCHES, 12.0},
        {UNIT_NONE, 3.0, UNIT_MILLIMETRES, 3.0},
        {UNIT_MILLIMETRES, 3.0, UNIT_NONE, 3.0},
        {11, 5.0, UNIT_MILLIMETRES, 50.0}, // unknown code: taken as centimetres
        {UNIT_MILS, 1000.0, UNIT_INCHES, 1.0},
        {UNIT_MICROINCHES, 1e6, UNIT_MILS, 1000.0},
        {UNIT_MILES, 1.0, UNIT_FEET, 5280.0},
        {UNIT_KILOMETRES, 1.0, UNIT_METRES, 1000.0},
        {UNIT_MICRONS, 250.0, UNIT_MILLIMETRES, 0.25},
        {UNIT_MILLIMETRES, 0.0254, UNIT_MILS, 1.0},
    };
    for (const Row& r : rows) {
        double out = -1;
        UNITConvert(r.from, r.value, r.to, &out);
        EXPECT_DOUBLE_EQ(out, r.expected) << r.from << " -> " << r.to;
    }
    double exact = 0;
    UNITConvert(UNIT_INCHES, 1.0, UNIT_MILLIMETRES, &exact);
    // EXPECT_EQ allows no rounding slack, unlike EXPECT_DOUBLE_EQ: the result must be the very
    // double that 2.54 * 10 gives.
    EXPECT_EQ(exact, 2.54 * 10);
}

TEST(Units, DisplayUnits)
{
    struct Row {
        int code, display;
    };
    const Row rows[] = {
        {UNIT_NONE, UNIT_INCHES},
        {UNIT_FEET, UNIT_INCHES},
        {UNIT_MILES, UNIT_INCHES},
        {UNIT_KILOMETRES, UNIT_MILLIMETRES},
        {UNIT_MICRONS, UNIT_MILLIMETRES},
        {UNIT_MICROINCHES, UNIT_INCHES},
        {UNIT_MILS, UNIT_INCHES},
        {UNIT_INCHES, UNIT_INCHES},
        {UNIT_MILLIMETRES, UNIT_MILLIMETRES},
        {UNIT_CENTIMETRES, UNIT_MILLIMETRES},
        {UNIT_METRES, UNIT_MILLIMETRES},
        {42, UNIT_INCHES},
    };
    for (const Row& r : rows) {
        int out = -1;
        UNITDefaultDisplay(r.code, &out);
        EXPECT_EQ(out, r.display) << "code " << r.code;
    }
}

TEST(Units, ToDisplay)
{
    struct Row {
        int code;
        double value, expected;
    };
    // A mile is 5280 * 12 = 63360 inches. UNIT_NONE and the unknown 99 keep their value, although
    // UNITDefaultDisplay answers inches for UNIT_NONE and the unknown 42.
    const Row rows[] = {
        {UNIT_MILES, 1.0, 63360.0},   {UNIT_INCHES, 2.0, 2.0},       {UNIT_FEET, 2.0, 24.0},
        {UNIT_MILS, 500.0, 0.5},      {UNIT_MICROINCHES, 2e6, 2.0},  {UNIT_KILOMETRES, 0.001, 1000.0},
        {UNIT_MICRONS, 20.0, 0.02},   {UNIT_CENTIMETRES, 2.5, 25.0}, {UNIT_METRES, 1.2, 1200.0},
        {UNIT_MILLIMETRES, 7.0, 7.0}, {UNIT_NONE, 7.0, 7.0},         {99, 7.0, 7.0},
    };
    for (const Row& r : rows) EXPECT_DOUBLE_EQ(UNITToDisplay(r.code, r.value), r.expected) << "code " << r.code;
}

} // namespace
