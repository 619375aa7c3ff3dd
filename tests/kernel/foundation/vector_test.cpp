/*
 * Checks 3D vector predicates and angles, the building of axis frames, rotations about an axis and
 * 3x3 matrix products. Most tests walk a table of inputs with the expected status and output;
 * rotations and products are compared with an independent formula or an explicit sum instead.
 * Outputs are usually preset to a value no row expects, so a call that leaves its output unwritten
 * fails. The tolerance preset is state shared by the whole process, so the tests that load one use
 * a fixture that puts preset 0 back. Matrices are stored row by row, and a frame's rows are its x,
 * y and z axes.
 */
#include "kernel/foundation/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/kernel/kernel_test_support.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

using namespace kestrova_test;

namespace {

class Vectors : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends a test early, so preset 1 does not leak into the tests that
    // follow.
    void TearDown() override { TOLLoadPreset(0); }
};

TEST_F(Vectors, NormalizeUsesPerComponentDistanceTolerance)
{
    struct Row {
        int preset;
        Point3 in;
        int status;
        Point3 out;
    };
    // The same 5e-6 vector is normalized under preset 0 and refused under preset 1, so the limit
    // follows the loaded preset. A refused vector keeps its components.
    const Row rows[] = {
        {0, {3, 4, 0}, KRT_OK, {0.6, 0.8, 0}},
        {0, {0, 0, 0}, KRT_ERR_DEGENERATE, {0, 0, 0}},
        // length 1.56e-6 but every component within 1e-6: refused
        {0, {9e-7, 9e-7, 9e-7}, KRT_ERR_DEGENERATE, {9e-7, 9e-7, 9e-7}},
        {0, {5e-6, 0, 0}, KRT_OK, {1, 0, 0}},
        {1, {5e-6, 0, 0}, KRT_ERR_DEGENERATE, {5e-6, 0, 0}},
        {1, {0, -2e-5, 0}, KRT_OK, {0, -1, 0}},
        {1, {0, 0, -250.0}, KRT_OK, {0, 0, -1}},
    };
    for (const Row& r : rows) {
        TOLLoadPreset(r.preset);
        // VECNormalize works in place, so it gets a copy and the const row stays intact.
        Point3 v = r.in;
        EXPECT_EQ(VECNormalize(&v), r.status);
        expectNear(v, r.out, 1e-15);
    }
}

TEST(VectorsMisc, ToFloatRoundsToSinglePrecision)
{
    // 0.1 and 1/3 change when rounded to float, while -2.5 is exact in both precisions and must
    // come through unchanged.
    Point3 v{0.1, 1.0 / 3.0, -2.5};
    VECToFloat(&v);
    EXPECT_EQ(v.x, static_cast<double>(0.1f));
    EXPECT_EQ(v.y, static_cast<double>(1.0f / 3.0f));
    EXPECT_EQ(v.z, -2.5);
}

TEST_F(Vectors, Collinear)
{
    struct Row {
        Point3 p1, p2, p3;
        int status, flag;
    };
    // When two neighbouring points coincide there is no direction to compare: the status is
    // KRT_ERR_DEGENERATE, yet the flag still reads 1. A caller that looks at the flag alone sees
    // such points as collinear.
    const Row rows[] = {
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, KRT_OK, 1},
        {{0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}, KRT_OK, 1}, // reversal
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, KRT_OK, 0},
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, KRT_ERR_DEGENERATE, 1},
        {{0, 0, 0}, {1, 1, 1}, {1, 1, 1}, KRT_ERR_DEGENERATE, 1},
        {{1, 1, 1}, {2, 2, 2}, {3, 3, 3.001}, KRT_OK, 0},
    };
    for (const Row& r : rows) {
        // Neither 0 nor 1, so the flag must be written on the degenerate rows too.
        int flag = -7;
        EXPECT_EQ(VECCollinear(&r.p1, &r.p2, &r.p3, &flag), r.status);
        EXPECT_EQ(flag, r.flag);
    }
}

TEST(VectorsMisc, AngleBetween)
{
    const Point3 x{1, 0, 0}, y{0, 1, 0}, down{0, 0, -1}, up{0, 0, 1};
    struct Row {
        Point3 from, to;
        const Point3* normal;
        int status;
        double angle;
    };
    // Without a normal the angle stays within 0 to pi. A normal sets the sense of turning: x to y
    // turns about +z, so seen from down the quarter turn becomes 2 pi - pi/2 = 3 pi/2. Inputs need
    // not have unit length. A tilt of 1e-7 must read as 0 to within 1e-12, so tiny angles collapse
    // to zero.
    const Row rows[] = {
        {x, y, nullptr, KRT_OK, kPi / 2},
        {x, y, &down, KRT_OK, 3 * kPi / 2},
        {x, y, &up, KRT_OK, kPi / 2},
        {x, {-1, 0, 0}, nullptr, KRT_OK, kPi},
        {x, {1, 1e-7, 0}, nullptr, KRT_OK, 0.0},
        {{2, 0, 0}, {1, 1, 0}, nullptr, KRT_OK, kPi / 4},
        {{1e-6, 0, 0}, y, nullptr, KRT_ERR_DEGENERATE, 0.0},
        {x, {0, 0, 0}, nullptr, KRT_ERR_DEGENERATE, 0.0},
    };
    for (const Row& r : rows) {
        // Refused rows expect 0, so a failing call must overwrite this value.
        double angle = 99.0;
        EXPECT_EQ(VECAngleBetween(&r.from, &r.to, r.normal, &angle), r.status);
        EXPECT_NEAR(angle, r.angle, 1e-12);
    }
}

TEST(VectorsMisc, AngleXY)
{
    struct Row {
        Point3 from, to;
        double sine, cosine, degrees;
    };
    // Only x and y count: the z values 5 and -3 do not disturb the 45 degrees. Degrees run
    // counterclockwise past 180, so a sine of -1 gives 270, not -90. A zero vector is no error
    // here; it gives 0 for the sine, the cosine and the angle.
    const Row rows[] = {
        {{1, 0, 0}, {0, -1, 0}, -1, 0, 270},
        {{0, 0, 0}, {1, 1, 0}, 0, 0, 0},
        {{1, 0, 5}, {1, 1, -3}, std::sqrt(0.5), std::sqrt(0.5), 45},
        {{2, 0, 0}, {-3, 0, 0}, 0, -1, 180},
        {{0, 1, 0}, {0, 7, 0}, 0, 1, 0},
    };
    for (const Row& r : rows) {
        double s = 9, c = 9, d = 9;
        EXPECT_EQ(VECAngleXY(&r.from, &r.to, &s, &c, &d), KRT_OK);
        EXPECT_NEAR(s, r.sine, 1e-15);
        EXPECT_NEAR(c, r.cosine, 1e-15);
        EXPECT_NEAR(d, r.degrees, 1e-12);
    }
    double d = 0;
    const Point3 a{1, 0, 0}, b{0, 1, 0};
    // The sine and cosine outputs are optional; the degrees must come out without them.
    EXPECT_EQ(VECAngleXY(&a, &b, nullptr, nullptr, &d), KRT_OK);
    EXPECT_NEAR(d, 90.0, 1e-12);
}

TEST(VectorsMisc, PlaneNormal)
{
    struct Row {
        Point3 p0, p1, p2, normal;
    };
    // The normal follows the turn from p0 over p1 to p2, counterclockwise giving +z. In the last
    // row the edges (0, 3, 0) and (0, 0, 4) have the cross product (12, 0, 0), scaled to (1, 0,
    // 0). Collinear or coincident points give the zero vector, the only sign that there is no
    // plane.
    const Row rows[] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}}, {{0, 0, 0}, {1, 0, 0}, {1, -1, 0}, {0, 0, -1}},
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}}, {{1, 1, 1}, {1, 1, 1}, {2, 0, 0}, {0, 0, 0}},
        {{0, 0, 5}, {0, 3, 5}, {0, 3, 9}, {1, 0, 0}},
    };
    for (const Row& r : rows) {
        Point3 n{7, 7, 7};
        VECPlaneNormal(&r.p0, &r.p1, &r.p2, &n);
        expectNear(n, r.normal, 1e-15);
    }
}

TEST(VectorsMisc, RaysConverge)
{
    struct Row {
        Point3 p0, d0, p1, d1;
        int expected;
    };
    // Rays in the same direction give 0 even when one starts straight ahead of the other, and so
    // do rays that already share their start.
    const Row rows[] = {
        {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {-1, 0, 0}, 1}, // head-on
        {{0, 0, 0}, {-1, 0, 0}, {5, 0, 0}, {1, 0, 0}, 0}, // back to back
        {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {1, 0, 0}, 0},  // same direction
        {{0, 0, 0}, {0, 1, 0}, {5, 0, 0}, {0, 1, 0}, 0},  // same direction, side by side
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, 0},  // common start
    };
    for (const Row& r : rows) EXPECT_EQ(VECRaysConverge(&r.p0, &r.d0, &r.p1, &r.d1), r.expected);
    // Sideways first ray with the second heading away: w . d0 = 0 > -1e-14 gives 1.
    const Point3 p0{0, 0, 0}, d0{0, 1, 0}, p1{5, 0, 0}, d1{1, 0, 0};
    EXPECT_EQ(VECRaysConverge(&p0, &d0, &p1, &d1), 1);
}

TEST_F(Vectors, EqualityAtMillimetreInchAndSubMillimetreScale)
{
    struct Row {
        const char* what;
        int preset;
        Point3 a, b;
        int withinDist, equal;
    };
    const Row rows[] = {
        {"mm corner", 1, {250.0, 120.5, 30.0}, {250.000008, 120.5, 29.999992}, 1, 0},
        {"mm corner off", 1, {250.0, 120.5, 30.0}, {250.0, 120.50002, 30.0}, 0, 0},
        {"in corner", 0, {9.84, 4.74, 1.18}, {9.8400008, 4.74, 1.1799992}, 1, 0},
        {"in corner off", 0, {9.84, 4.74, 1.18}, {9.84, 4.74, 1.180002}, 0, 0},
        {"sub-mm", 1, {0.0004, 0.0002, 0.0}, {0.000405, 0.0002, -0.000004}, 1, 0},
        {"sub-mm off", 1, {0.0004, 0.0002, 0.0}, {0.00042, 0.0002, 0.0}, 0, 0},
        {"sub-mm identical", 1, {0.0004, 0.0002, 0.0}, {0.0004, 0.0002, 0.0}, 1, 1},
    };
    for (const Row& r : rows) {
        TOLLoadPreset(r.preset);
        double dist = 0;
        // Reads the tolerance of the preset just loaded, so the load has to come first.
        ASSERT_EQ(TOLGet(TOL_DIST, &dist), KRT_OK);
        EXPECT_EQ(VECEqualWithin(&r.a, &r.b, dist), r.withinDist) << r.what;
        EXPECT_EQ(VECNearlyEqual(&r.a, &r.b, dist), r.withinDist) << r.what;
        // VECEqual takes no tolerance: points 8e-6 apart pass the two tests above but are not
        // equal here.
        EXPECT_EQ(VECEqual(&r.a, &r.b), r.equal) << r.what;
        // the distance test is Euclidean, so it can only be stricter than the per-component one
        EXPECT_LE(VECWithinDistance(dist, &r.a, &r.b), r.withinDist) << r.what;
    }
}

TEST(VectorsMisc, ZeroAndDistance)
{
    // A component of exactly 1e-14 still counts as zero, with either sign; 2e-14 does not.
    const Point3 tiny{1e-14, -1e-14, 0}, notTiny{0, 2e-14, 0};
    EXPECT_EQ(VECIsZero(&tiny), 1);
    EXPECT_EQ(VECIsZero(&notTiny), 0);
    const Point3 a{0, 0, 0}, b{3, 4, 0};
    // The limit is inclusive: the points are exactly 5 apart (3-4-5 triangle).
    EXPECT_EQ(VECWithinDistance(5.0, &a, &b), 1);
    EXPECT_EQ(VECWithinDistance(4.999, &a, &b), 0);
    // per component within 4, but 5 apart
    EXPECT_EQ(VECEqualWithin(&a, &b, 4.0), 1);
    EXPECT_EQ(VECWithinDistance(4.0, &a, &b), 0);
}

TEST(VectorsMisc, ChordAngle)
{
    struct Row {
        double radius, height;
        int status;
        double angle;
    };
    // The expected angles fit 2 acos(1 - height / radius): radius 2 and height 1 give 2 acos(0.5)
    // = 2 pi/3. Heights run from 0 to the radius, a half circle at most. NAN needs its own row
    // because it compares false with both bounds.
    const Row rows[] = {
        {1, 1, KRT_OK, kPi},         {1, 0, KRT_OK, 0},
        {2, 1, KRT_OK, 2 * kPi / 3}, // chord at half the radius: 120 degrees
        {1, 1.5, KRT_ERR_ARG, 0},    {1, -0.1, KRT_ERR_ARG, 0},
        {1, NAN, KRT_ERR_ARG, 0},
    };
    for (const Row& r : rows) {
        double angle = 5;
        EXPECT_EQ(G3DChordAngle(r.radius, r.height, &angle), r.status);
        EXPECT_NEAR(angle, r.angle, 1e-14);
    }
}

// Compares the three axes of a frame with the rows of m; a tol of 0 leaves no room for rounding.
void expectRows(const Matrix3& m, const Point3& x, const Point3& y, const Point3& z, double tol)
{
    expectNear(rowOf(m, 0), x, tol, "row x");
    expectNear(rowOf(m, 1), y, tol, "row y");
    expectNear(rowOf(m, 2), z, tol, "row z");
}

TEST(Frames, FromZEdgeCases)
{
    Matrix3 m;
    const Point3 z2{0, 0, 2}, y1{0, 1, 0};
    ASSERT_EQ(FRAMEFromZ(&z2, &m), KRT_OK);
    expectRows(m, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0);
    // A z axis alone leaves the turn about it open, so this pins the x and y chosen for it: (0, 0,
    // -1) x (-1, 0, 0) = (0, 1, 0).
    ASSERT_EQ(FRAMEFromZ(&y1, &m), KRT_OK);
    expectRows(m, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, 0);
}

TEST(Frames, FromZIsRightHandedAlongAnyDirection)
{
    const Point3 dirs[] = {{1, 0, 0},       {0, -1, 0},  {0, 0, -3},   {1, 1, 1},           {0.3, 0.91, 0.1},
                           {0.3, 0.9, 0.1}, {-2, 5, -7}, {1e-5, 0, 0}, {25.4, -12.7, 0.001}};
    for (const Point3& d : dirs) {
        Matrix3 m;
        ASSERT_EQ(FRAMEFromZ(&d, &m), KRT_OK);
        // Checks the properties of a frame rather than particular x and y axes, so the choice of
        // those stays free here.
        expectRightHandedOrthonormal(m, 1e-15);
        expectNear(rowOf(m, 2), unit(d), 1e-15);
    }
}

TEST(Frames, RefusedDirectionsZeroTheAxes)
{
    const Point3 zero{0, 0, 0}, short1{1e-6, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    // skew . x = 1 is far from perpendicular; nearPerp . x = 1e-7 is close enough to be accepted.
    const Point3 skew{1, 1, 0}, nearPerp{1e-7, 1, 0};
    Matrix3 m;
    // The frame call is an argument, so it has already written m when the body runs.
    auto expectZeroed = [&](int status, const char* what) {
        EXPECT_EQ(status, KRT_ERR_DEGENERATE) << what;
        for (double v : m.m) EXPECT_EQ(v, 0.0) << what;
        // Refills m so that the next refusal has to write the zeros itself.
        m = Matrix3{{9, 9, 9, 9, 9, 9, 9, 9, 9}};
    };
    m = Matrix3{{9, 9, 9, 9, 9, 9, 9, 9, 9}};
    expectZeroed(FRAMEFromZ(&zero, &m), "z zero");
    expectZeroed(FRAMEFromZ(&short1, &m), "z 1e-6");
    expectZeroed(FRAMEFromXZ(&x, &skew, &m), "xz not perpendicular");
    expectZeroed(FRAMEFromXZ(&zero, &z, &m), "xz zero x");
    expectZeroed(FRAMEFromXY(&x, &skew, &m), "xy not perpendicular");
    expectZeroed(FRAMEFromXY(&x, &short1, &m), "xy short y");
    expectZeroed(FRAMEFromXYZ(&x, &skew, &z, &m), "xyz x.y");
    expectZeroed(FRAMEFromXYZ(&x, &y, &skew, &m), "xyz y.z");
    expectZeroed(FRAMEFromXYZ(&skew, &z, &z, &m), "xyz y.z parallel");
    // within 1e-6 of perpendicular is accepted, rows as computed
    EXPECT_EQ(FRAMEFromXY(&x, &nearPerp, &m), KRT_OK);
}

TEST(Frames, FromPairsAndTriple)
{
    Matrix3 m;
    const Point3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    ASSERT_EQ(FRAMEFromXZ(&x, &z, &m), KRT_OK);
    expectRows(m, x, y, z, 0);
    const Point3 x2{0, 3, 0}, z2{-2, 0, 0};
    ASSERT_EQ(FRAMEFromXZ(&x2, &z2, &m), KRT_OK);
    // Both inputs are scaled to length 1 and y is z cross x: (-1, 0, 0) x (0, 1, 0) = (0, 0, -1).
    expectRows(m, {0, 1, 0}, {0, 0, -1}, {-1, 0, 0}, 0);
    ASSERT_EQ(FRAMEFromXY(&x2, &z2, &m), KRT_OK);
    // Here z2 serves as the y axis, and z follows as x cross y: (0, 1, 0) x (-1, 0, 0) = (0, 0,
    // 1).
    expectRows(m, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, 0);
    const Point3 a{1, 1, 0}, b{-1, 1, 0};
    ASSERT_EQ(FRAMEFromXY(&a, &b, &m), KRT_OK);
    expectRightHandedOrthonormal(m, 1e-15);
    ASSERT_EQ(FRAMEFromXYZ(&x, &y, &z, &m), KRT_OK);
    expectRows(m, x, y, z, 0);
    // a left-handed triple is kept as given
    const Point3 mz{0, 0, -5};
    ASSERT_EQ(FRAMEFromXYZ(&a, &b, &mz, &m), KRT_OK);
    // a cross b points along +z, so the expected -z shows that the third axis is only scaled, not
    // flipped to make the frame right-handed.
    expectRows(m, unit(a), unit(b), {0, 0, -1}, 1e-15);
}

TEST(Rotations, MatchRodriguesFormula)
{
    const Point3 axes[] = {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}, unit({1, 1, 1}), unit({-2, 0.5, 3})};
    // Includes no turn, a negative angle, a half turn and an angle beyond pi.
    const double angles[] = {0.0, kPi / 2, -kPi / 3, 2.0, kPi, 5.5};
    const Point3 vectors[] = {{1, 0, 0}, {0.3, -4, 2.5}, {25.4, 0, -0.001}};
    for (const Point3& k : axes)
        for (double t : angles)
            for (const Point3& v : vectors) {
                Point3 out;
                XFMRotateVector(&v, &k, t, &out);
                expectNear(out, rodrigues(v, k, t), 1e-12);
                Matrix3 r;
                // Takes the cosine before the sine, and the axis must have unit length for the
                // result to be orthonormal.
                XFMAxisRotation(std::cos(t), std::sin(t), &k, &r);
                expectRightHandedOrthonormal(r, 1e-14);
                // turning back by the opposite angle restores the vector
                Point3 back;
                XFMRotateVector(&out, &k, -t, &back);
                expectNear(back, v, 1e-12);
            }
}

TEST(Rotations, QuarterTurnAboutZInPlace)
{
    const Point3 z{0, 0, 1};
    Point3 v{1, 0, 0};
    Point3 separate;
    XFMRotateVector(&v, &z, kPi / 2, &separate);
    expectNear(separate, {0, 1, 0}, 1e-15);
    // Input and output are the same vector, so no component may be overwritten while it is still
    // needed. The separate result is computed first because this call replaces v.
    XFMRotateVector(&v, &z, kPi / 2, &v);
    EXPECT_EQ(std::memcmp(&v, &separate, sizeof v), 0);
}

TEST(Matrices, ProductsAgainstExplicitSums)
{
    const Matrix3 a{{1, 2, 3, 4, 5, 6, 7, 8, 10}};
    const Matrix3 b{{-1, 0.5, 2, 3, -2, 1, 0, 4, -3}};
    auto at = [](const Matrix3& m, int i, int j) { return m.m[3 * i + j]; };
    Matrix3 ab, abT, aTb;
    EXPECT_EQ(XFMMultiply(&a, &b, &ab), KRT_OK);
    EXPECT_EQ(XFMMultiplyTransposed(&a, &b, &abT), KRT_OK);
    EXPECT_EQ(XFMTransposeMultiply(&a, &b, &aTb), KRT_OK);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // s1 sums row i of a with column j of b, s2 uses row j of b (b transposed), and s3
            // uses column i of a (a transposed). For i = j = 0 they are -1 + 6 + 0 = 5, -1 + 1 + 6
            // = 6 and -1 + 12 + 0 = 11.
            double s1 = 0, s2 = 0, s3 = 0;
            for (int k = 0; k < 3; ++k) {
                s1 += at(a, i, k) * at(b, k, j);
                s2 += at(a, i, k) * at(b, j, k);
                s3 += at(a, k, i) * at(b, k, j);
            }
            // Exact comparison works because the entries are small integers and halves, whose sums
            // carry no rounding error.
            EXPECT_EQ(at(ab, i, j), s1);
            EXPECT_EQ(at(abT, i, j), s2);
            EXPECT_EQ(at(aTb, i, j), s3);
        }
    // out aliasing either operand gives the same result
    Matrix3 x = a;
    XFMMultiply(&x, &b, &x);
    EXPECT_EQ(XFMEqualWithin(0.0, &x, &ab), 1);
    Matrix3 y = b;
    XFMMultiply(&a, &y, &y);
    EXPECT_EQ(XFMEqualWithin(0.0, &y, &ab), 1);
    Matrix3 w = a;
    // The hardest aliasing case: both operands and the output are one matrix.
    XFMTransposeMultiply(&w, &w, &w);
    Matrix3 aTa;
    XFMTransposeMultiply(&a, &a, &aTa);
    EXPECT_EQ(XFMEqualWithin(0.0, &w, &aTa), 1);
}

TEST(Matrices, RotationComposition)
{
    // Two turns about one axis compose to the sum of the angles; R R^T = I.
    const Point3 k = unit({1, -2, 2});
    Matrix3 r1, r2, r12, sum, rrT;
    XFMAxisRotation(std::cos(0.4), std::sin(0.4), &k, &r1);
    XFMAxisRotation(std::cos(1.1), std::sin(1.1), &k, &r2);
    XFMAxisRotation(std::cos(1.5), std::sin(1.5), &k, &sum);
    XFMMultiply(&r1, &r2, &r12);
    // 0.4 + 1.1 = 1.5, equal only up to rounding, hence a tolerance of a few 1e-15.
    EXPECT_EQ(XFMEqualWithin(1e-15 * 8, &r12, &sum), 1);
    XFMMultiplyTransposed(&r1, &r1, &rrT);
    const Matrix3 id{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    EXPECT_EQ(XFMEqualWithin(1e-15 * 4, &rrT, &id), 1);
    // Guards against a comparison that accepts everything: a turn by 0.4 differs from the identity
    // by far more than 1e-3.
    EXPECT_EQ(XFMEqualWithin(1e-3, &r1, &id), 0);
}

} // namespace
