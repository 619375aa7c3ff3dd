// The dimension base: construction, value texts (with the fractions checked
// against exact rational arithmetic), point transforms and arrow heads.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "database/MDataBase.h"
#include "database/MSurface.h"
#include "dimensions/Dimension.h"
#include "dimensions/DimensionStyle.h"
#include "kernel/contours/geomobj.h"
#include "tests/dimensions/dimension_checks.h"

using dimension_test::Narrow;

namespace {

// The base with the kind operations a concrete kind must give; none is reached here.
class BareDimension : public CDimension {
public:
    using CDimension::CDimension;
    bool Pick(const void*, double*) override { return false; }
    bool IsInRegion(Trace*) override { return false; }
    bool GetBoundingBox(int, Box*) override { return false; }
};

// The helper asserts inside its own body, so a failure names these lines and not the caller's;
// `what` is there to tell which call went wrong. The tolerance is an absolute 1e-9 on each
// coordinate, which suits the small values used here.
void ExpectPoint(const Point3& p, double x, double y, double z, const char* what)
{
    EXPECT_NEAR(p.x, x, 1e-9) << what;
    EXPECT_NEAR(p.y, y, 1e-9) << what;
    EXPECT_NEAR(p.z, z, 1e-9) << what;
}

// Each test gets a fresh database, so a style changed in one test does not reach the next. Within
// a test the change stays, because style() hands out the database's current style by reference.
class DimensionBase : public ::testing::Test {
protected:
    MDataBase db;
    DimensionStyle& style() { return *db.GetCurrentDimensionStyle(); }
};

TEST_F(DimensionBase, ConstructionTakesTheTypeWordWorldFrameAndTextSettings)
{
    BareDimension d(&db);
    EXPECT_EQ(d.GetTypeFlags(), 0x3f000u);
    EXPECT_EQ(d.GetDataBase(), &db);
    // Origin first, then the x, y and z axes, as twelve doubles in a row. The byte comparison
    // relies on the frame being laid out that way, and it would also tell -0.0 from 0.0.
    const double world[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(&d.m_frame, world, sizeof world), 0);
    EXPECT_EQ(d.m_text.mode, 2);
    EXPECT_DOUBLE_EQ(d.m_text.textHeight, 0.5);
    EXPECT_DOUBLE_EQ(d.m_text.extentX, 1.0); // twice the text height
    EXPECT_DOUBLE_EQ(d.m_text.extentY, 1.0);
    // The services answer false for every option and no alignment: the options are 0, the code keeps 0.
    EXPECT_EQ(d.m_text.optionA, 0);
    EXPECT_EQ(d.m_text.optionB, 0);
    EXPECT_EQ(d.m_text.optionC, 0);
    EXPECT_EQ(d.m_text.alignment, 0);
    ASSERT_NE(d.m_textBlock, nullptr);
    // The block is compared byte by byte, so a field of GeomObj that starts with anything but zero
    // bytes fails here.
    GeomObj zero{};
    EXPECT_EQ(std::memcmp(d.m_textBlock, &zero, sizeof zero), 0);
}

TEST_F(DimensionBase, SetGeometryStoresPointsInArgumentOrder)
{
    BareDimension d(&db);
    Point3 p[15];
    // The x of each point is its own index, so x alone shows later which source point landed in a
    // slot.
    for (int i = 0; i < 15; ++i) p[i] = Point3{double(i), 100.0 + i, -double(i)};
    // Arguments: P0, P1, P2, P3-P5, P13, P14, P6 .. P12 carry the values 0 .. 14 in argument order.
    d.SetGeometry(0x400, L"AB", &p[0], &p[1], &p[2], &p[3], &p[6], &p[7], &p[8], &p[9], &p[10], &p[11], &p[12],
                  &p[13], &p[14]);
    EXPECT_EQ(d.m_kind, 0x400);
    EXPECT_EQ(Narrow(d.m_label), "AB");
    // The fourth point argument is the start of three points in a row: p[4] and p[5] are never
    // passed by themselves, yet P4 and P5 hold 4 and 5. The next two arguments go to P13 and P14,
    // so P6 receives p[8] and the rest follow two places on.
    const int stored[15] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 6, 7}; // value held by P0 .. P14
    for (int i = 0; i < 15; ++i) EXPECT_EQ(d.m_points[i].x, stored[i]) << "P" << i;
}

TEST_F(DimensionBase, FormatValueByKindAndStyle)
{
    BareDimension d(&db);
    const double centre[3] = {1, 2, 3};
    // In the decimal format the precision counts from one decimal: 0 prints 12.345 as 12.3, and
    // angular 2 prints 45.26 as 45.260. Diameter kinds double the value, so 2.5 reads D 5.0. Angle
    // kinds take the angular precision and put deg in place of the unit passed in. For fractions,
    // linear precision 2 means 3 decimals, hence eighths.
    struct Case {
        int kind, precision, angular, format;
        double value;
        const wchar_t* unit;
        const char* label;
        const char* unitOut;
    } cases[] = {
        {0x1, 0, 0, 0, 12.345, L"mm", "12.3 mm", "mm"},
        {0x4, 0, 0, 0, 5.0, L"in", "5.0 in", "in"},
        {0x8, 0, 0, 0, 3.0, L"in", "R 3.0 in", "in"},
        {0x10, 0, 0, 0, 2.5, L"in", "D 5.0 in", "in"},
        {0x20, 0, 0, 0, 3.0, L"in", "R 3.0 in Center: 1.0, 2.0, 3.0", "in"},
        {0x40, 1, 0, 0, 3.0, L"in", "D 6.00 in Center: 1.00, 2.00, 3.00", "in"},
        {0x100, 0, 0, 0, 45.26, L"in", "45.3 deg", "deg"},
        {0x200, 0, 2, 0, 45.26, L"in", "45.260 deg", "deg"},
        // Decimals outside 1..6 are held to the range.
        {0x2, 9, 0, 0, 1.0, L"in", "1.000000 in", "in"},
        {0x2, -4, 0, 0, 1.26, L"in", "1.3 in", "in"},
        {0x100, 0, 7, 0, 1.0, L"in", "1.000000 deg", "deg"},
        // Fractions over 2^decimals, feet and inches.
        {0x1, 2, 0, 1, 2.25, L"in", "2 1/4 in", "in"},
        {0x10, 2, 0, 1, 1.375, L"in", "D 2 6/8 in", "in"}, // doubled before the fraction, not reduced
        {0x100, 2, 0, 1, 30.5, L"in", "30 1/2 deg", "deg"},
        {0x1, 0, 0, 2, 63.5, L"in", "5ft 3 1/2 in", "in"},
        {0x8, 0, 0, 2, 60.0, L"in", "R 5ft in", "in"},
        {0x100, 0, 0, 2, 45.0, L"in", " deg", "deg"},
    };
    // One dimension serves all the cases: the style is read when the value is formatted, so
    // setting it just before the call is enough.
    for (const Case& c : cases) {
        style().m_linearPrecision = c.precision;
        style().m_angularPrecision = c.angular;
        style().m_numberFormat = c.format;
        CString unit, label;
        d.FormatValue(c.kind, c.value, centre, c.unit, unit, label);
        EXPECT_EQ(Narrow(label), c.label) << "kind " << c.kind << " value " << c.value;
        EXPECT_EQ(Narrow(unit), c.unitOut) << "kind " << c.kind;
    }
    // A note is not a measured kind: the label stays.
    CString unit, label = L"keep";
    d.FormatValue(0x800, 1.0, centre, L"in", unit, label);
    EXPECT_EQ(Narrow(label), "keep");
}

TEST(DimensionFraction, PartsOverEighths)
{
    // The part after the whole number is counted in eighths and rounded, and it is shortened where
    // the denominator divides by it evenly. 2.25 leaves 2 eighths and 8 / 2 is 4, giving 1/4; 0.75
    // leaves 6, and 8 / 6 is not whole, so 6/8 stays.
    struct Case {
        double x;
        const char* text;
    } cases[] = {
        {2.25, "2 1/4"}, {0.375, "3/8"}, {0.75, "6/8"}, {3.0, "3"}, {0.0, ""},
        {2.99, "2 8/8"}, // 7.92 eighths are taken up to 8, and 8 / 7.92 is not whole
        {-0.5, ""},      {0.0625, ""}, // half an eighth rounds down
        {0.07, "1/8"},
        // 0.1 eighths are taken up to 1: the text is 1/8 whatever 8 / 0.8 is.
        {0.1, "1/8"},
    };
    for (const Case& c : cases) {
        // The old text proves that the result replaces what was there, also for zero and negative
        // values, where it becomes empty.
        CString text = L"old";
        CDimension::FormatFraction(c.x, 8, text);
        EXPECT_EQ(Narrow(text), c.text) << c.x;
    }
}

TEST(DimensionFraction, AgreesWithExactRationals)
{
    // The process id keeps test runs that go on at the same time from writing to one file.
    const std::string path = ::testing::TempDir() + "kestrova_fractions_" + std::to_string(getpid()) + ".txt";
    FILE* out = std::fopen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    const double values[] = {0.0,    0.5,    1.0 / 3, 2.0 / 3,  0.1,      0.2,   0.3,    0.99,     1.015625,
                             12.125, 7.4375, 5.03125, 0.984375, 100.0078125, 3.1415926, 2.71828, 0.0234375, 9.96875};
    for (int denominator : {2, 4, 8, 16, 32, 64}) {
        for (double x : values) {
            CString text;
            CDimension::FormatFraction(x, denominator, text);
            // Seventeen significant digits bring the same double back when read, so the script
            // works on the exact value formatted here. The text comes last because it may hold a
            // space or be empty.
            std::fprintf(out, "%.17g %d %s\n", x, denominator, Narrow(text).c_str());
        }
    }
    std::fclose(out);
    // The tools directory is a string literal joined in at compile time. Error output is merged
    // into the pipe so that a failing script explains itself in the assertion message.
    const std::string command = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/fraction_reference.py " + path + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) output += line;
    // pclose waits for the script to end, so the file must not be removed before this.
    const int status = pclose(pipe);
    std::remove(path.c_str());
    EXPECT_EQ(status, 0) << output;
    // 6 denominators times 18 values make 108 lines. The count catches a script that read fewer,
    // and must follow a change to either list.
    EXPECT_EQ(output.rfind("ok 108", 0), 0u) << output;
}

TEST_F(DimensionBase, FeetAndInches)
{
    BareDimension d(&db);
    // 63.5 is 5 x 12 + 3.5, and precision 0 counts in halves: 5ft 3 1/2. Precision 2 counts in
    // eighths, so 25.125 is 2 x 12 + 1 1/8. Without a feet part the text keeps its leading space.
    struct Case {
        int precision;
        double x;
        const char* text;
    } cases[] = {
        {0, 63.5, "5ft 3 1/2"}, {0, 60.0, "5ft"}, {0, 0.5, " 1/2"}, {0, 12.0, " 12"},
        {0, 0.0, ""},           {2, 25.125, "2ft 1 1/8"},
    };
    for (const Case& c : cases) {
        style().m_linearPrecision = c.precision;
        CString text = L"old";
        d.FormatFeetInches(c.x, text);
        EXPECT_EQ(Narrow(text), c.text) << c.x;
    }
}

TEST(DimensionPointTransforms, SinglePoints)
{
    // A zero move and a zero rotation leave the point bit for bit.
    Point3 p{0.1, -0.0, 1e300};
    // The bytes are compared because == takes -0.0 and 0.0 as equal. Adding a zero offset to -0.0
    // would give 0.0 and fail here.
    const Point3 before = p;
    const Point3 zero{0, 0, 0}, zAxis{0, 0, 1};
    CDimension::MovePoint(&p, &zero);
    CDimension::RotatePoint(&p, &zero, &zAxis, 0.0);
    EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0);

    // Relative to the centre the point is (1, 0, 5); the quarter turn makes it (0, 1, 5), and
    // adding the centre back gives (1, 1, 5).
    Point3 r{2, 0, 5};
    const Point3 centre{1, 0, 0};
    CDimension::RotatePoint(&r, &centre, &zAxis, M_PI / 2);
    ExpectPoint(r, 1, 1, 5, "quarter turn about (1, 0, 0)");

    // x rounded to single precision, factor 1 and negative factors leave a coordinate.
    Point3 s{1.1, 2, 3};
    CDimension::ScalePoint(&s, 3, 1, -2);
    // An exact comparison on purpose: the plain double product 1.1 x 3 would not match.
    EXPECT_EQ(s.x, 3.299999952316284);
    EXPECT_EQ(s.y, 2.0);
    EXPECT_EQ(s.z, 3.0);

    // Type 0 mirrors z, 1 mirrors y and 2 mirrors x, through the base point: for y, 2 x 5 - 7 = 3.
    // Type 5 stands for an unknown type and leaves the point as it is.
    const Point3 base{0, 5, 0};
    struct Case {
        int type;
        Point3 expected;
    } mirrors[] = {{0, {1, 7, -2}}, {1, {1, 3, 2}}, {2, {-1, 7, 2}}, {5, {1, 7, 2}}};
    for (const Case& c : mirrors) {
        Point3 m{1, 7, 2};
        CDimension::MirrorPoint(&m, &base, c.type);
        ExpectPoint(m, c.expected.x, c.expected.y, c.expected.z, "mirror");
    }

    // Out of a rotated, moved frame and back in.
    const double h = std::sqrt(0.5);
    // Origin (1, 2, 3) with the axes turned 45 degrees about z. The point (1, 0, 2) becomes the
    // origin plus one x axis (h, h, 0) plus two z axes. The flag 1 goes out of the frame, 0 back
    // into it.
    const Csys frame{{1, 2, 3}, {{h, h, 0, -h, h, 0, 0, 0, 1}}};
    Point3 t{1, 0, 2};
    CDimension::TransformPoint(&t, 1, &frame);
    ExpectPoint(t, 1 + h, 2 + h, 5, "out of the frame");
    CDimension::TransformPoint(&t, 0, &frame);
    ExpectPoint(t, 1, 0, 2, "round trip");
}

TEST_F(DimensionBase, PluralTransformsReachAllFifteenPoints)
{
    BareDimension d(&db), target(&db);
    for (int i = 0; i < 15; ++i) d.m_points[i] = Point3{double(i), 0, 0};
    d.CopyTo(&target);
    const Point3 offset{0, 1, 0};
    // Move and Mirror change the object they are called on: (i, 0, 0) goes to (i, 1, 0) and then,
    // with x mirrored, to (-i, 1, 0).
    target.Move(&offset);
    const Point3 base{0, 0, 0};
    target.Mirror(&base, 2);
    for (int i = 0; i < 15; ++i) ExpectPoint(target.m_points[i], -i, 1, 0, "moved and mirrored");
    d.MovePoints(&offset, &target); // a plural form works on its target only
    // y reaches 2 because the offset is added to the target's own points; moving copies of the
    // source's points would have given (i, 1, 0).
    for (int i = 0; i < 15; ++i) {
        ExpectPoint(target.m_points[i], -i, 2, 0, "target");
        ExpectPoint(d.m_points[i], i, 0, 0, "source");
    }
}

TEST_F(DimensionBase, ArrowHeads)
{
    BareDimension d(&db);
    // The directions have lengths 2 and 3 on purpose: the head still measures 0.3 by 0.15, so
    // their length must not count.
    const Point3 tip{1, 2, 0}, along{2, 0, 0}, side{0, 3, 0}, none{0, 0, 0};
    Point3 triangle[3];
    ASSERT_TRUE(d.MakeArrowTriangle(&tip, &along, &side, triangle));
    ExpectPoint(triangle[0], 1, 2, 0, "tip");
    ExpectPoint(triangle[1], 0.7, 1.85, 0, "base corner"); // back 0.3, aside half of 0.3
    ExpectPoint(triangle[2], 0.7, 2.15, 0, "far corner");
    // The scale multiplies the whole head: 0.6 back from x = 1 is 0.4, and 0.3 aside from y = 2 is
    // 1.7.
    style().m_scale = 2.0;
    ASSERT_TRUE(d.MakeArrowTriangle(&tip, &along, &side, triangle));
    ExpectPoint(triangle[1], 0.4, 1.7, 0, "scaled base corner");
    style().m_scale = 1.0;

    d.m_points[12] = Point3{0, 0, 1};
    // A zero side or direction gives no head, and the list must stay empty after the refusal.
    EXPECT_FALSE(d.AddArrowHead(&tip, &along, &none));
    EXPECT_FALSE(d.AddArrowHead(&tip, &none, &side));
    EXPECT_EQ(d.m_arrows.GetCount(), 0);
    ASSERT_TRUE(d.AddArrowHead(&tip, &along, &side));
    ASSERT_EQ(d.m_arrows.GetCount(), 1);
    auto* arrow = dynamic_cast<MSurface*>(d.m_arrows.GetHead());
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->GetTypeFlags() & 0x400);
    ASSERT_NE(arrow->GetKernelObject(), nullptr);

    // P3 and P4 with their directions and sides: two more.
    d.m_points[3] = tip;
    d.m_points[4] = Point3{5, 2, 0};
    d.m_points[6] = Point3{-1, 0, 0};
    d.m_points[7] = Point3{1, 0, 0};
    d.m_points[8] = d.m_points[9] = side;
    EXPECT_TRUE(d.AddArrowHeads());
    // AddArrowHeads appends to the list without clearing it: the one head from before plus two.
    EXPECT_EQ(d.m_arrows.GetCount(), 3);
}

} // namespace
