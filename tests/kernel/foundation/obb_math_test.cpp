// The oriented-box tree's matrix and eigen routines: products against plain
// sums, the Jacobi decomposition against NumPy, printers and the stopwatch.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "kernel/foundation/obb_math.h"
#include "tests/kernel/foundation/double_script.h"

namespace {

// Entries are stored row by row: row 1, column 2 is m[5].
double at(const Matrix3& m, int r, int c) { return m.m[3 * r + c]; }

Matrix3 randomMatrix(std::mt19937& rng)
{
    // The generator is passed by reference, so successive calls continue one sequence and give
    // different matrices.
    std::uniform_real_distribution<double> u(-2, 2);
    Matrix3 m;
    for (double& v : m.m) v = u(rng);
    return m;
}

Matrix3 rotation(double ax, double ay, double az)
{
    // The result is X * Y * Z, so a column vector is turned about z first and about x last. It is
    // built with OBBMatMul, which the product test checks against plain sums.
    const double cx = std::cos(ax), sx = std::sin(ax), cy = std::cos(ay), sy = std::sin(ay), cz = std::cos(az),
                 sz = std::sin(az);
    const Matrix3 x{{1, 0, 0, 0, cx, -sx, 0, sx, cx}}, y{{cy, 0, sy, 0, 1, 0, -sy, 0, cy}},
        z{{cz, -sz, 0, sz, cz, 0, 0, 0, 1}};
    Matrix3 xy, r;
    OBBMatMul(&xy, &x, &y);
    OBBMatMul(&r, &xy, &z);
    return r;
}

TEST(ObbMath, ProductsAgreeWithPlainSums)
{
    // The fixed seed makes a failing round repeat in every run.
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        const Matrix3 a = randomMatrix(rng), b = randomMatrix(rng);
        // The vectors reuse entries of the random matrices, so they change each round without
        // further draws.
        const Point3 v{a.m[0], b.m[4], a.m[8] - b.m[2]}, w{b.m[1], a.m[3], b.m[7]};
        Matrix3 ab, abt, atb;
        OBBMatMul(&ab, &a, &b);
        OBBMatMulTransposed(&abt, &a, &b);
        OBBMatTransposeMul(&atb, &a, &b);
        Matrix3 abv;
        // Adds v[i] to every entry of row i, not just to one column; the check below expects s1 +
        // v[i] for each j.
        OBBMatMulAddVec(&abv, &a, &b, &v);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // The three sums are the entries of A B, of A times B transposed and of A
                // transposed times B. They differ only in which index runs over k.
                double s1 = 0, s2 = 0, s3 = 0;
                for (int k = 0; k < 3; ++k) {
                    s1 += at(a, i, k) * at(b, k, j);
                    s2 += at(a, i, k) * at(b, j, k);
                    s3 += at(a, k, i) * at(b, k, j);
                }
                EXPECT_NEAR(at(ab, i, j), s1, 1e-12);
                EXPECT_NEAR(at(abt, i, j), s2, 1e-12);
                EXPECT_NEAR(at(atb, i, j), s3, 1e-12);
                EXPECT_NEAR(at(abv, i, j), s1 + v[i], 1e-12);
            }
        Point3 mv, mtv, mva, smva, smtv;
        OBBMatVec(&mv, &a, &v);
        OBBMatTransposeVec(&mtv, &a, &v);
        OBBMatVecAdd(&mva, &a, &v, &w);
        OBBScaledMatVecAdd(&smva, 2.5, &a, &v, &w);
        OBBScaledMatTransposeVec(&smtv, -3, &a, &v);
        for (int i = 0; i < 3; ++i) {
            double s1 = 0, s2 = 0;
            for (int k = 0; k < 3; ++k) {
                s1 += at(a, i, k) * v[k];
                s2 += at(a, k, i) * v[k];
            }
            EXPECT_NEAR(mv[i], s1, 1e-12);
            EXPECT_NEAR(mtv[i], s2, 1e-12);
            EXPECT_NEAR(mva[i], s1 + w[i], 1e-12);
            EXPECT_NEAR(smva[i], 2.5 * s1 + w[i], 1e-12);
            EXPECT_NEAR(smtv[i], -3 * s2, 1e-12);
        }
        // The skew matrix is the cross product; the adjugate is the inverse times the determinant.
        Matrix3 skew, adj, prod;
        OBBSkewMatrix(&skew, &v);
        Point3 sx, cx;
        OBBMatVec(&sx, &skew, &w);
        OBBVecCross(&cx, &v, &w);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(sx[i], cx[i], 1e-12);
        OBBMatAdjugate(&adj, &a);
        OBBMatMul(&prod, &adj, &a);
        // The determinant is expanded along the first row. Adjugate times matrix must equal it
        // times the identity, which holds without a division and so needs no guard against
        // singular matrices.
        const double det = at(a, 0, 0) * (at(a, 1, 1) * at(a, 2, 2) - at(a, 1, 2) * at(a, 2, 1)) -
                           at(a, 0, 1) * (at(a, 1, 0) * at(a, 2, 2) - at(a, 1, 2) * at(a, 2, 0)) +
                           at(a, 0, 2) * (at(a, 1, 0) * at(a, 2, 1) - at(a, 1, 1) * at(a, 2, 0));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(at(prod, i, j), i == j ? det : 0.0, 1e-11);
    }
}

TEST(ObbMath, ColumnsVectorsAndScalars)
{
    // All nine entries differ, so a mix-up of rows and columns shows: column 1 is 2, 5, 8, whereas
    // row 1 is 4, 5, 6.
    const Matrix3 m{{1, 2, 3, 4, 5, 6, 7, 8, 9}};
    Point3 c;
    OBBMatColumn(&c, &m, 1);
    EXPECT_EQ(c.x, 2);
    EXPECT_EQ(c.y, 5);
    EXPECT_EQ(c.z, 8);
    Matrix3 r = m;
    // Column 2 (3, 6, 9) replaces column 0 (1, 4, 7); the other two columns must stay as they
    // were.
    OBBMatCopyColumn(&r, 0, &m, 2);
    const Matrix3 expect{{3, 2, 3, 6, 5, 6, 9, 8, 9}};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(r.m[k], expect.m[k]);
    // Rotation adjugate is its transpose.
    const Matrix3 rot = rotation(0.3, -1.1, 2.0);
    Matrix3 adj;
    OBBMatAdjugate(&adj, &rot);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(at(adj, i, j), at(rot, j, i), 1e-14);
    Point3 v{3, 4, 12};
    // The length is exact: 9 + 16 + 144 = 169, the square of 13.
    EXPECT_DOUBLE_EQ(OBBVecLength(&v), 13);
    OBBVecNormalize(&v);
    EXPECT_DOUBLE_EQ(OBBVecLength(&v), 1);
    EXPECT_EQ(OBBMax3(1, 3, 2), 3);
    EXPECT_EQ(OBBMin3(1, -3, 2), -3);
    // A value below the minimum never reaches the maximum test.
    double lo = 0, hi = -5;
    // Since -1 lowers the minimum, hi stays at -5 although -1 is greater. A caller therefore has
    // to start both bounds from a real value, not from inverted extremes.
    OBBMinMax(&lo, &hi, -1);
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, -5);
    OBBMinMax(&lo, &hi, 4);
    EXPECT_EQ(hi, 4);
}

// The matrix checks that hold whatever the order of the eigenvalues: V orthonormal and A V = V diag(d).
void expectDecomposition(const Matrix3& a, const Matrix3& v, const double d[3], double scale, int index)
{
    // Eigenvectors are the columns of V, and column j belongs to d[j], so d must be passed in the
    // order the routine gave it, unsorted. The orthonormality margin is absolute, while the second
    // margin grows with the size of the eigenvalues. A failed assertion leaves only this helper,
    // and the caller's loop goes on.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double vtv = 0, av = 0;
            for (int k = 0; k < 3; ++k) {
                vtv += at(v, k, i) * at(v, k, j);
                av += at(a, i, k) * at(v, k, j);
            }
            ASSERT_NEAR(vtv, i == j ? 1.0 : 0.0, 1e-12) << "matrix " << index;
            ASSERT_NEAR(av, at(v, i, j) * d[j], 1e-10 * scale) << "matrix " << index;
        }
}

TEST(ObbMath, JacobiAgreesWithNumpy)
{
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> u(-1, 1), logScale(-6, 6), angle(-M_PI, M_PI);
    // All the inputs are collected first so that the reference script runs just once: 2000 + 200 *
    // 3 = 2600 matrices.
    std::vector<Matrix3> matrices;
    // Random symmetric matrices, each with its own magnitude from 1e-6 to 1e6.
    for (int k = 0; k < 2000; ++k) {
        const double s = std::pow(10.0, logScale(rng));
        Matrix3 m;
        // Each value is drawn once and written to both mirrored places, so the matrix is exactly
        // symmetric.
        for (int i = 0; i < 3; ++i)
            for (int j = i; j < 3; ++j) m.m[3 * i + j] = m.m[3 * j + i] = s * u(rng);
        matrices.push_back(m);
    }
    // Entries spread from 1e-6 to 1e6 inside one matrix, repeated eigenvalues and nearly diagonal ones.
    for (int k = 0; k < 200; ++k) {
        Matrix3 m;
        for (int i = 0; i < 3; ++i)
            for (int j = i; j < 3; ++j) m.m[3 * i + j] = m.m[3 * j + i] = std::pow(10.0, logScale(rng)) * u(rng);
        matrices.push_back(m);
        // The value a stands twice on the diagonal, giving a double eigenvalue; every third time b
        // equals a as well, and all three coincide.
        const double a = u(rng) * 100, b = (k % 3 == 0) ? a : u(rng) * 100;
        const Matrix3 r = rotation(angle(rng), angle(rng), angle(rng));
        const Matrix3 d{{a, 0, 0, 0, a, 0, 0, 0, b}};
        Matrix3 rd, rep;
        OBBMatMul(&rd, &r, &d);
        OBBMatMulTransposed(&rep, &rd, &r);
        // Rounding in R D R^T can leave mirrored entries slightly different. Copying the upper
        // ones down makes the matrix exactly symmetric, so the reference and a routine that reads
        // only the upper triangle see the same input.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < i; ++j) rep.m[3 * i + j] = rep.m[3 * j + i];
        matrices.push_back(rep);
        Matrix3 nd{{u(rng) * 10, 0, 0, 0, u(rng) * 10, 0, 0, 0, u(rng) * 10}};
        // Tiny couplings beside diagonal entries of up to 10: the rotations they need are minute
        // but must still bring the off-diagonal entries to exactly zero.
        nd.m[1] = nd.m[3] = 1e-12 * u(rng);
        nd.m[5] = nd.m[7] = 1e-9 * u(rng);
        matrices.push_back(nd);
    }
    std::vector<double> flat;
    for (const Matrix3& m : matrices) flat.insert(flat.end(), m.m, m.m + 9);
    std::vector<double> ref;
    std::string why;
    ASSERT_TRUE(kestrova_test::runDoubleScript("symmetric_eigen.py", flat, &ref, &why)) << why;
    // Nine numbers go in and three eigenvalues come out for each matrix; a wrong count would shift
    // every later comparison.
    ASSERT_EQ(ref.size(), 3 * matrices.size());
    int maxSweeps = 0;
    for (size_t k = 0; k < matrices.size(); ++k) {
        // The routine works in place and destroys its input, so it gets a copy; the original is
        // needed for the check of A V = V diag(d).
        Matrix3 a = matrices[k], v;
        double d[3];
        const int sweeps = OBBJacobiEigen(&v, d, &a);
        ASSERT_LT(sweeps, OBB_JACOBI_MAX_SWEEPS) << "matrix " << k;
        maxSweeps = std::max(maxSweeps, sweeps);
        EXPECT_EQ(a.m[1], 0.0);
        EXPECT_EQ(a.m[2], 0.0);
        EXPECT_EQ(a.m[5], 0.0);
        // The reference values are ascending and the routine's order isn't fixed, so a sorted copy
        // is compared while d stays paired with the columns of v.
        double sorted[3] = {d[0], d[1], d[2]};
        std::sort(sorted, sorted + 3);
        // The largest eigenvalue in magnitude sets the margin: 1e6 allows an error of 1e-4. The
        // 1e-300 keeps the scale above zero should every eigenvalue be 0.
        const double scale =
            std::max({std::fabs(ref[3 * k]), std::fabs(ref[3 * k + 1]), std::fabs(ref[3 * k + 2]), 1e-300});
        for (int i = 0; i < 3; ++i) ASSERT_NEAR(sorted[i], ref[3 * k + i], 1e-10 * scale) << "matrix " << k;
        expectDecomposition(matrices[k], v, d, scale, static_cast<int>(k));
    }
    // The sweeps stay well inside the limit the tree trusts an orientation to.
    EXPECT_LE(maxSweeps, 10);
}

TEST(ObbMath, JacobiDiagonalNeedsNoSweep)
{
    Matrix3 a{{3, 0, 0, 0, -1, 0, 0, 0, 2}}, v;
    double d[3];
    // With nothing to eliminate the eigenvalues come back in diagonal order, unsorted, and V is
    // the identity, whose ones sit at indices 0, 4 and 8.
    EXPECT_EQ(OBBJacobiEigen(&v, d, &a), 0);
    EXPECT_EQ(d[0], 3);
    EXPECT_EQ(d[1], -1);
    EXPECT_EQ(d[2], 2);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(v.m[k], k % 4 == 0 ? 1.0 : 0.0);
}

TEST(ObbMath, JacobiReadsOnlyTheUpperTriangle)
{
    // The lower entries are garbage; the result is that of the mirrored upper triangle.
    Matrix3 a{{2, 1, 0, 99, 2, 0, -7, 5, 5}}, v;
    double d[3];
    OBBJacobiEigen(&v, d, &a);
    // The upper triangle gives the block (2, 1; 1, 2) with eigenvalues 1 and 3, and a separate 5.
    // Sorting removes the dependence on their order.
    std::sort(d, d + 3);
    EXPECT_NEAR(d[0], 1, 1e-14);
    EXPECT_NEAR(d[1], 3, 1e-14);
    EXPECT_NEAR(d[2], 5, 1e-14);
}

TEST(ObbMath, PrintersWriteNarrowText)
{
    const Matrix3 m{{1, 2.5, -3, 4, 5, 6, 7, 8, 1e-7}};
    const Point3 v{0.125, -2, 3e10};
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    OBBPrintMatrixToFile(f, &m);
    OBBPrintVectorToFile(f, &v);
    // Back to the start, since reading would otherwise begin after the text just written.
    std::rewind(f);
    char buffer[256] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buffer, n), "1 2.5 -3\n4 5 6\n7 8 1e-07\n0.125 -2 3e+10\n");
    // The stdout versions must give the same text as the file versions; they are called in the
    // opposite order, so the expected lines swap too.
    testing::internal::CaptureStdout();
    OBBPrintVector(&v);
    OBBPrintMatrix(&m);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "0.125 -2 3e+10\n1 2.5 -3\n4 5 6\n7 8 1e-07\n");
}

TEST(ObbMath, StopwatchCountsAndWraps)
{
    // The total starts at 77 to show that starting the stopwatch resets it to zero.
    uint32_t start = 0, total = 77;
    OBBTimerStart(&start, &total);
    EXPECT_EQ(total, 0u);
    // Sleeps 20 ms; the lower bound of 15 allows for a coarse clock and the upper one of 5000 for
    // a busy machine.
    usleep(20000);
    const uint32_t elapsed = OBBTimerStop(&start, &total);
    EXPECT_GE(elapsed, 15u);
    EXPECT_LT(elapsed, 5000u);
    EXPECT_EQ(total, elapsed);
    // A start just below 2^32 ms: the difference comes out modulo 2^32, not negative.
    uint32_t now = 0;
    OBBTimerStart(&now, nullptr);
    const uint32_t before = now + 10u; // "started" 2^32 - 10 ms before now
    const uint32_t wrapped = OBBTimerStop(&before, nullptr);
    // 4294967286 is 2^32 - 10, the smallest result once the clock has reached now.
    EXPECT_GE(wrapped, 4294967286u);
}

} // namespace
