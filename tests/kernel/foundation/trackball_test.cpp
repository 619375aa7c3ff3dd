/*
 * Checks a virtual trackball that turns a drag between two plane points into a rotation, and the
 * quaternion and matrix helpers beneath it. Each drag point is lifted onto a sphere near the
 * centre or a hyperbolic sheet further out, and the rotation follows from the two lifted points.
 * Expected results are recomputed here by independent formulas. Quaternions hold the scalar part
 * last, and matrices are stored row by row for column vectors. The radius and the count of
 * products persist between calls, so the tests must allow for both.
 */
#include "kernel/foundation/trackball.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

void expectMatrixNear(const Matrix3& got, const Matrix3& want, double tol)
{
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(got.m[i], want.m[i], tol) << "element " << i;
}

// Restores the default radius so that the order of tests does not matter.
class Trackball : public ::testing::Test {
protected:
    void TearDown() override { G3DTrackballSetSize(1.0); }
};

TEST_F(Trackball, SurfaceHeights)
{
    // At the centre the height is the radius. At distance 0.5 the sphere gives sqrt(1 - 0.25) =
    // 0.866, and at distance 1 the outer sheet gives r * r / (2d) = 0.5.
    EXPECT_DOUBLE_EQ(G3DTrackballZ(1, 0, 0), 1.0);
    EXPECT_NEAR(G3DTrackballZ(1, 0.5, 0), 0.8660254037844386, 1e-15);
    EXPECT_DOUBLE_EQ(G3DTrackballZ(1, 1, 0), 0.5);
    // Both pieces meet at d = r / sqrt 2.
    const double r = 3.0, d = r / std::sqrt(2.0);
    // One point is just inside the seam and the next is on it. At d = r / sqrt 2 both formulas
    // give d, so a jump in height would show here.
    EXPECT_NEAR(G3DTrackballZ(r, d * (1 - 1e-12), 0), d, 1e-9);
    EXPECT_NEAR(G3DTrackballZ(r, d, 0), d, 1e-12);
}

// The rotation angle of a drag, recomputed from the lifted points: 2 asin(|p1 - p2| / 2r).
double dragAngle(double r, double x1, double y1, double x2, double y2)
{
    auto lift = [r](double x, double y) {
        const double d = std::hypot(x, y);
        return d < r / std::sqrt(2.0) ? std::sqrt(r * r - d * d) : r * r / (2.0 * d);
    };
    const double dz = lift(x1, y1) - lift(x2, y2);
    const double chord = std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2) + dz * dz);
    // Points on the outer sheet lie off the sphere, so their chord can exceed 2r. Without the
    // clamp asin would then return NaN.
    return 2.0 * std::asin(std::min(1.0, chord / (2.0 * r)));
}

TEST_F(Trackball, SizeFallsBackToOneForBadRadii)
{
    // NaN fails every ordered comparison, so a test such as radius <= 0 does not catch it. It
    // needs its own row.
    const double bad[] = {0.0, -2.0, std::numeric_limits<double>::quiet_NaN()};
    for (double radius : bad) {
        G3DTrackballSetSize(radius);
        double q[4];
        G3DTrackballQuat(0, 0, 0.3, 0, q);
        // The scalar part is the cosine of half the rotation angle, hence twice the arc cosine.
        EXPECT_NEAR(2.0 * std::acos(q[3]), dragAngle(1.0, 0, 0, 0.3, 0), 1e-12) << "radius " << radius;
    }
    G3DTrackballSetSize(0.8);
    double q[4];
    G3DTrackballQuat(0, 0, 0.3, 0, q);
    EXPECT_NEAR(2.0 * std::acos(q[3]), dragAngle(0.8, 0, 0, 0.3, 0), 1e-12);
    // The two radii give about 0.384 and 0.305 radians for this drag, so the check above could not
    // pass if the new size were ignored.
    EXPECT_GT(std::fabs(dragAngle(0.8, 0, 0, 0.3, 0) - dragAngle(1.0, 0, 0, 0.3, 0)), 1e-3);
}

TEST_F(Trackball, EqualPointsGiveNoRotation)
{
    // The nines would show a component that the call left unwritten.
    double q[4] = {9, 9, 9, 9};
    G3DTrackballQuat(0.25, -0.5, 0.25, -0.5, q);
    EXPECT_EQ(q[0], 0.0);
    EXPECT_EQ(q[1], 0.0);
    EXPECT_EQ(q[2], 0.0);
    EXPECT_EQ(q[3], 1.0);
    Matrix3 m{};
    G3DTrackballMatrix(0.25, -0.5, 0.25, -0.5, &m);
    expectMatrixNear(m, Matrix3{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, 0.0);
}

TEST_F(Trackball, QuaternionAndMatrixAgreeAndTurnTheBallWithTheDrag)
{
    // The third drag has both ends on the outer sheet, and the last runs from the centre to 1.5,
    // beyond the radius, so it crosses the seam.
    const double drags[][4] = {{0, 0, 0.3, 0}, {0.1, 0.2, -0.4, 0.5}, {0.9, 0.1, -0.8, -0.6}, {0, 0, 0, -1.5}};
    for (const auto& d : drags) {
        SCOPED_TRACE(::testing::Message() << d[0] << "," << d[1] << " -> " << d[2] << "," << d[3]);
        double q[4];
        Matrix3 fromQuat{}, direct{};
        G3DTrackballQuat(d[0], d[1], d[2], d[3], q);
        EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0, 1e-12);
        G3DQuatToMatrix(q, &fromQuat);
        G3DTrackballMatrix(d[0], d[1], d[2], d[3], &direct);
        expectMatrixNear(fromQuat, direct, 1e-12);
        expectRightHandedOrthonormal(direct, 1e-12);
        // The axis is p2 x p1, so the rotation carries the lifted end point back towards the start.
        const Point3 p1{d[0], d[1], G3DTrackballZ(1, d[0], d[1])};
        const Point3 p2{d[2], d[3], G3DTrackballZ(1, d[2], d[3])};
        const Point3 axis = unit(cross(p2, p1));
        const double phi = dragAngle(1.0, d[0], d[1], d[2], d[3]);
        // Rotating the x axis yields the matrix's first column, which row-by-row storage places at
        // elements 0, 3 and 6.
        const Point3 want = rodrigues({1, 0, 0}, axis, phi);
        EXPECT_NEAR(direct.m[0], want.x, 1e-12);
        EXPECT_NEAR(direct.m[3], want.y, 1e-12);
        EXPECT_NEAR(direct.m[6], want.z, 1e-12);
    }
}

TEST_F(Trackball, AxisAngleQuaternionNormalisesTheCallersAxis)
{
    Point3 axis{0, 0, 2};
    double q[4];
    G3DAxisAngleQuat(&axis, M_PI, q);
    // The axis is normalised in place: the caller's (0, 0, 2) has become (0, 0, 1).
    expectNear(axis, {0, 0, 1}, 0.0);
    EXPECT_EQ(q[0], 0.0);
    EXPECT_EQ(q[1], 0.0);
    EXPECT_DOUBLE_EQ(q[2], 1.0);
    // This is cos(M_PI / 2), which is not quite zero because M_PI is a rounded value.
    EXPECT_NEAR(q[3], 6.123233995736766e-17, 1e-30);

    // A zero axis has no direction to normalise. The result is the identity quaternion whatever
    // the angle, and the axis stays zero.
    Point3 zero{0, 0, 0};
    G3DAxisAngleQuat(&zero, 1.0, q);
    EXPECT_EQ(q[3], 1.0);
    EXPECT_EQ(q[0] + q[1] + q[2], 0.0);
    expectNear(zero, {0, 0, 0}, 0.0);
}

TEST_F(Trackball, AxisAngleMatrixIsRodrigues)
{
    const Point3 axis = unit({1, -2, 0.5});
    const double phi = 0.7;
    Matrix3 m{};
    // The function takes the cosine and sine of the angle, not the angle itself, and is given an
    // axis already of unit length.
    G3DAxisAngleMatrix(std::cos(phi), std::sin(phi), &axis, &m);
    const Point3 basis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int j = 0; j < 3; ++j) {
        const Point3 col = rodrigues(basis[j], axis, phi);
        EXPECT_NEAR(m.m[j], col.x, 1e-14);
        EXPECT_NEAR(m.m[3 + j], col.y, 1e-14);
        EXPECT_NEAR(m.m[6 + j], col.z, 1e-14);
    }
}

TEST_F(Trackball, QuaternionToMatrixQuarterTurnAboutZ)
{
    // Sine and cosine of 45 degrees make a turn of 90 degrees, which carries x onto y: the first
    // column is (0, 1, 0).
    const double q[4] = {0, 0, 0.7071067811865476, 0.7071067811865476};
    Matrix3 m{};
    G3DQuatToMatrix(q, &m);
    expectMatrixNear(m, Matrix3{{0, -1, 0, 1, 0, 0, 0, 0, 1}}, 1e-15);
}

TEST_F(Trackball, ProductIsFirstRotationThenSecond)
{
    double qa[4], qb[4], product[4];
    Point3 ax{1, 0, 0}, az{0, 0, 1};
    G3DAxisAngleQuat(&ax, 0.4, qa);
    G3DAxisAngleQuat(&az, 1.1, qb);
    // Both inputs have unit length, so it makes no visible difference if this product happens to
    // be one that is rescaled.
    G3DQuatMultiply(qa, qb, product);
    Matrix3 ma{}, mb{}, mp{};
    G3DQuatToMatrix(qa, &ma);
    G3DQuatToMatrix(qb, &mb);
    G3DQuatToMatrix(product, &mp);
    // Applying a then b to column vectors is the matrix product mb ma.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k) sum += mb.m[3 * i + k] * ma.m[3 * k + j];
            EXPECT_NEAR(mp.m[3 * i + j], sum, 1e-14) << i << "," << j;
        }
    // Identity first gives the second quaternion; the output may be an input.
    const double identity[4] = {0, 0, 0, 1};
    double same[4] = {qb[0], qb[1], qb[2], qb[3]};
    // Here one array is both input and output, so the components must all be read before any is
    // overwritten.
    G3DQuatMultiply(identity, same, same);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(same[i], qb[i], 1e-15);
}

TEST_F(Trackball, RenormalizeDividesByTheLength)
{
    double q[4] = {0, 0, 0, 2};
    G3DQuatRenormalize(q);
    EXPECT_EQ(q[3], 1.0);
    // The length is sqrt(1 + 4 + 4 + 16) = 5, so 1 becomes 0.2 and 4 becomes 0.8.
    double r[4] = {1, 2, 2, 4};
    G3DQuatRenormalize(r);
    EXPECT_DOUBLE_EQ(r[0], 0.2);
    EXPECT_DOUBLE_EQ(r[3], 0.8);
    double zero[4] = {0, 0, 0, 0};
    G3DQuatRenormalize(zero);
    for (double v : zero) EXPECT_EQ(v, 0.0);
}

TEST_F(Trackball, EveryNinetyEighthProductIsRescaled)
{
    // A scaled identity shows when a product was rescaled: (0,0,0,1) x (0,0,0,2) is 2, or 1 after rescaling.
    const double one[4] = {0, 0, 0, 1};
    const double two[4] = {0, 0, 0, 2};
    int firstRescaled = -1;
    // Products made by earlier tests have already advanced the count, so the first rescaling can
    // fall anywhere in a period. Its index becomes the reference for later ones.
    for (int i = 0; i < 3 * 98; ++i) {
        double out[4];
        G3DQuatMultiply(one, two, out);
        const bool rescaled = out[3] == 1.0;
        EXPECT_TRUE(rescaled || out[3] == 2.0);
        if (!rescaled) continue;
        if (firstRescaled < 0)
            firstRescaled = i;
        else
            EXPECT_EQ((i - firstRescaled) % 98, 0) << "product " << i;
    }
    // The loop alone would also pass if nothing were ever rescaled. These checks demand a first
    // rescaling within one full period.
    ASSERT_GE(firstRescaled, 0);
    EXPECT_LT(firstRescaled, 98);
}

} // namespace
