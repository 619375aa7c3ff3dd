// Matrix and vector products, the Jacobi eigen decomposition, printers and
// the stopwatch of the oriented-box tree.

#include "kernel/foundation/obb_math.h"

#include <time.h>

// Each component of v goes to a whole row: on a zero product, v = (1, 2, 3) gives rows 1 1 1, 2 2
// 2 and 3 3 3.
void OBBMatMulAddVec(Matrix3* mr, const Matrix3* m1, const Matrix3* m2, const Point3* v)
{
    OBBMatMul(mr, m1, m2);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) mr->m[3 * i + j] += (*v)[i];
}

void OBBMatAdjugate(Matrix3* mr, const Matrix3* m)
{
    const double* a = m->m;
    for (int i = 0; i < 3; ++i) {
        // Taking the indices cyclically puts the cofactor signs in without a separate factor, and
        // reading a by (j, i) does the transposing. For i = 0, j = 1 the result is a[7] a[2] -
        // a[8] a[1].
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            mr->m[3 * i + j] = a[3 * j1 + i1] * a[3 * j2 + i2] - a[3 * j1 + i2] * a[3 * j2 + i1];
        }
    }
}

void OBBSkewMatrix(Matrix3* m, const Point3* v) { *m = Matrix3{{0, -v->z, v->y, v->z, 0, -v->x, -v->y, v->x, 0}}; }

namespace {

// (x, y) turned by the rotation of sine s and tau = s / (1 + cos).
inline void rotatePair(double& x, double& y, double s, double tau)
{
    // Both old values are kept because each result needs both. As s tau = 1 - cos, the lines
    // amount to x cos - y s and y cos + x s.
    const double g = x, h = y;
    x = g - s * (h + g * tau);
    y = h + s * (g - h * tau);
}

} // namespace

// Each sweep zeroes the three upper entries in turn by plane rotations and gathers the same
// rotations in V. For diagonal 2, 2, 5 and a[1] = 1 the first rotation has t = 1, moves the
// diagonal to 1, 3, 5, and the next sweep returns 1.
int OBBJacobiEigen(Matrix3* v, double d[3], Matrix3* a)
{
    double* A = a->m;
    Matrix3 vv;
    OBBMatIdentity(&vv);
    double* V = vv.m;
    double b[3], z[3] = {0, 0, 0}, dd[3];
    for (int k = 0; k < 3; ++k) b[k] = dd[k] = A[4 * k];
    // The upper off-diagonal entry of each pair, and for each pair the two
    // entries the rotation mixes besides it.
    static const int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    static const int kOther[3][2] = {{2, 5}, {1, 5}, {1, 2}};
    for (int sweep = 0; sweep < OBB_JACOBI_MAX_SWEEPS; ++sweep) {
        const double sm = std::fabs(A[1]) + std::fabs(A[2]) + std::fabs(A[5]);
        if (sm == 0.0) {
            *v = vv;
            for (int k = 0; k < 3; ++k) d[k] = dd[k];
            return sweep;
        }
        // The first three sweeps skip small entries and spend rotations on the large ones; later
        // sweeps rotate whatever is not zero.
        const double threshold = sweep < 3 ? 0.2 * sm / 9.0 : 0.0;
        for (int pair = 0; pair < 3; ++pair) {
            const int p = kPairs[pair][0], q = kPairs[pair][1];
            double& apq = A[3 * p + q];
            const double g = 100.0 * std::fabs(apq);
            // After four sweeps an entry too small to change either diagonal value, even a
            // hundredfold, is dropped without a rotation.
            if (sweep > 3 && std::fabs(dd[p]) + g == std::fabs(dd[p]) && std::fabs(dd[q]) + g == std::fabs(dd[q])) {
                apq = 0.0;
                continue;
            }
            if (!(std::fabs(apq) > threshold)) continue;
            double h = dd[q] - dd[p];
            double t;
            // With h this dominant, theta squared could overflow, so t takes its limit apq / h.
            // Otherwise t is the smaller root, which keeps the rotation within 45 degrees.
            if (std::fabs(h) + g == std::fabs(h)) {
                t = apq / h;
            } else {
                const double theta = 0.5 * h / apq;
                t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
                if (theta < 0.0) t = -t;
            }
            const double c = 1.0 / std::sqrt(1.0 + t * t), s = t * c, tau = s / (1.0 + c);
            h = t * apq;
            z[p] -= h;
            z[q] += h;
            dd[p] -= h;
            dd[q] += h;
            apq = 0.0;
            rotatePair(A[kOther[pair][0]], A[kOther[pair][1]], s, tau);
            for (int j = 0; j < 3; ++j) rotatePair(V[3 * j + p], V[3 * j + q], s, tau);
        }
        // The diagonal is rebuilt from the sweep's summed changes, which holds down the rounding
        // error of the many small updates in dd.
        for (int k = 0; k < 3; ++k) {
            b[k] += z[k];
            dd[k] = b[k];
            z[k] = 0.0;
        }
    }
    std::fprintf(stderr, "eigen: too many iterations in Jacobi transform (%d).\n", OBB_JACOBI_MAX_SWEEPS);
    return OBB_JACOBI_MAX_SWEEPS;
}

void OBBPrintMatrixToFile(FILE* stream, const Matrix3* m)
{
    const double* a = m->m;
    std::fprintf(stream, "%g %g %g\n%g %g %g\n%g %g %g\n", a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
}

void OBBPrintMatrix(const Matrix3* m) { OBBPrintMatrixToFile(stdout, m); }

void OBBPrintVectorToFile(FILE* stream, const Point3* v) { std::fprintf(stream, "%g %g %g\n", v->x, v->y, v->z); }

void OBBPrintVector(const Point3* v) { OBBPrintVectorToFile(stdout, v); }

namespace {

// Wall-clock milliseconds, wrapped to 32 bits.
uint32_t nowMilliseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1000000);
    return static_cast<uint32_t>(ms);
}

} // namespace

void OBBTimerStart(uint32_t* start, uint32_t* total)
{
    if (start) *start = nowMilliseconds();
    if (total) *total = 0;
}

// *start is not moved, so stops 10 and 25 ms after one start return 10 and 25 and add 35 to
// *total.
uint32_t OBBTimerStop(const uint32_t* start, uint32_t* total)
{
    // Unsigned subtraction wraps, so an interval across the 2^32 boundary still comes out right.
    const uint32_t elapsed = nowMilliseconds() - (start ? *start : 0u);
    if (total) *total += elapsed;
    return elapsed;
}
