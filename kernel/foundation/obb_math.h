#pragma once
// Matrix, vector and eigen routines of the oriented-box tree. A Matrix3 here
// is nine doubles row by row, m[3 r + c] the entry of row r and column c; a
// matrix used as an orientation carries the box's axes in its columns, so
// that R x maps a point from the box's frame into its parent's frame and
// R^T x maps it back. Every call writes into storage the caller gives and
// none allocates. A result may not share storage with an argument unless its
// line says so.

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "kernel/foundation/types.h"

// Sweeps after which the Jacobi method gives up.
constexpr int OBB_JACOBI_MAX_SWEEPS = 50;

// ---- Scalars ----
inline double OBBMax3(double a, double b, double c) { return a > b ? (a > c ? a : c) : (b > c ? b : c); }
inline double OBBMin3(double a, double b, double c) { return a < b ? (a < c ? a : c) : (b < c ? b : c); }
// *min = v when v < *min; otherwise *max = v when v > *max.
inline void OBBMinMax(double* min, double* max, double v)
{
    if (v < *min)
        *min = v;
    else if (v > *max)
        *max = v;
}

// ---- Matrices ----
inline void OBBMatIdentity(Matrix3* m) { *m = Matrix3{{1, 0, 0, 0, 1, 0, 0, 0, 1}}; }
inline void OBBMatCopy(Matrix3* mr, const Matrix3* m) { *mr = *m; }
inline void OBBVecCopy(Point3* vr, const Point3* v) { *vr = *v; }
// *vr = column c of m.
inline void OBBMatColumn(Point3* vr, const Matrix3* m, int c) { *vr = {m->m[c], m->m[3 + c], m->m[6 + c]}; }
// Column cr of mr = column c of m; the other columns of mr stay (mr may be m).
inline void OBBMatCopyColumn(Matrix3* mr, int cr, const Matrix3* m, int c)
{
    const double a = m->m[c], b = m->m[3 + c], d = m->m[6 + c];
    mr->m[cr] = a, mr->m[3 + cr] = b, mr->m[6 + cr] = d;
}
// mr[i][j] = (m1 m2)[i][j] + v[i].
void OBBMatMulAddVec(Matrix3* mr, const Matrix3* m1, const Matrix3* m2, const Point3* v);
// mr = m1 m2.
inline void OBBMatMul(Matrix3* mr, const Matrix3* m1, const Matrix3* m2)
{
    const double* a = m1->m;
    const double* b = m2->m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            mr->m[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
}
// mr = m1 m2^T.
inline void OBBMatMulTransposed(Matrix3* mr, const Matrix3* m1, const Matrix3* m2)
{
    const double* a = m1->m;
    const double* b = m2->m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            mr->m[3 * i + j] = a[3 * i] * b[3 * j] + a[3 * i + 1] * b[3 * j + 1] + a[3 * i + 2] * b[3 * j + 2];
}
// mr = m1^T m2.
inline void OBBMatTransposeMul(Matrix3* mr, const Matrix3* m1, const Matrix3* m2)
{
    const double* a = m1->m;
    const double* b = m2->m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) mr->m[3 * i + j] = a[i] * b[j] + a[3 + i] * b[3 + j] + a[6 + i] * b[6 + j];
}
// mr = the adjugate of m: its inverse times its determinant, for a rotation its inverse.
void OBBMatAdjugate(Matrix3* mr, const Matrix3* m);
// m = the cross-product matrix of v: m x = v cross x.
void OBBSkewMatrix(Matrix3* m, const Point3* v);

// ---- Matrices and vectors (vr may be an argument vector) ----
// *vr = m v.
inline void OBBMatVec(Point3* vr, const Matrix3* m, const Point3* v)
{
    const double* a = m->m;
    const double x = v->x, y = v->y, z = v->z;
    *vr = {a[0] * x + a[1] * y + a[2] * z, a[3] * x + a[4] * y + a[5] * z, a[6] * x + a[7] * y + a[8] * z};
}
// *vr = m v1 + v2.
inline void OBBMatVecAdd(Point3* vr, const Matrix3* m, const Point3* v1, const Point3* v2)
{
    Point3 p;
    OBBMatVec(&p, m, v1);
    *vr = {p.x + v2->x, p.y + v2->y, p.z + v2->z};
}
// *vr = s (m v1) + v2.
inline void OBBScaledMatVecAdd(Point3* vr, double s, const Matrix3* m, const Point3* v1, const Point3* v2)
{
    Point3 p;
    OBBMatVec(&p, m, v1);
    *vr = {s * p.x + v2->x, s * p.y + v2->y, s * p.z + v2->z};
}
// *vr = m^T v.
inline void OBBMatTransposeVec(Point3* vr, const Matrix3* m, const Point3* v)
{
    const double* a = m->m;
    const double x = v->x, y = v->y, z = v->z;
    *vr = {a[0] * x + a[3] * y + a[6] * z, a[1] * x + a[4] * y + a[7] * z, a[2] * x + a[5] * y + a[8] * z};
}
// *vr = s (m^T v).
inline void OBBScaledMatTransposeVec(Point3* vr, double s, const Matrix3* m, const Point3* v)
{
    Point3 p;
    OBBMatTransposeVec(&p, m, v);
    *vr = {s * p.x, s * p.y, s * p.z};
}

// ---- Vectors (vr may be an argument) ----
inline void OBBVecSub(Point3* vr, const Point3* v1, const Point3* v2)
{
    *vr = {v1->x - v2->x, v1->y - v2->y, v1->z - v2->z};
}
inline void OBBVecAdd(Point3* vr, const Point3* v1, const Point3* v2)
{
    *vr = {v1->x + v2->x, v1->y + v2->y, v1->z + v2->z};
}
// *vr = v1 + s v2.
inline void OBBVecAddScaled(Point3* vr, const Point3* v1, const Point3* v2, double s)
{
    *vr = {v1->x + s * v2->x, v1->y + s * v2->y, v1->z + s * v2->z};
}
// *vr = v1 cross v2.
inline void OBBVecCross(Point3* vr, const Point3* v1, const Point3* v2)
{
    *vr = {v1->y * v2->z - v1->z * v2->y, v1->z * v2->x - v1->x * v2->z, v1->x * v2->y - v1->y * v2->x};
}
inline double OBBVecDot(const Point3* v1, const Point3* v2) { return v1->x * v2->x + v1->y * v2->y + v1->z * v2->z; }
inline double OBBVecLength(const Point3* v) { return std::sqrt(OBBVecDot(v, v)); }
// v scaled to unit length in place; a zero vector becomes NaN: the caller guards it.
inline void OBBVecNormalize(Point3* v)
{
    const double k = 1.0 / OBBVecLength(v);
    *v = {v->x * k, v->y * k, v->z * k};
}
// *vr = s v.
inline void OBBVecScale(Point3* vr, const Point3* v, double s) { *vr = {s * v->x, s * v->y, s * v->z}; }

// ---- Eigen decomposition ----
// Cyclic Jacobi method on the symmetric matrix a (its diagonal and upper entries are read; the upper off-diagonal
// entries are driven to 0 in place). The sweep count used (0 for a diagonal matrix), with the eigenvectors in the
// columns of v and the eigenvalues, in the same order, in d. After OBB_JACOBI_MAX_SWEEPS sweeps without
// convergence a line goes to standard error and that count comes back with v and d unwritten.
int OBBJacobiEigen(Matrix3* v, double d[3], Matrix3* a);

// ---- Diagnostics ----
// "%g %g %g\n" for each row of m, to standard output or to the stream.
void OBBPrintMatrix(const Matrix3* m);
void OBBPrintMatrixToFile(FILE* stream, const Matrix3* m);
// "%g %g %g\n" with the vector, to standard output or to the stream.
void OBBPrintVector(const Point3* v);
void OBBPrintVectorToFile(FILE* stream, const Point3* v);

// ---- Stopwatch: milliseconds kept in 32 bits, so every difference is modulo 2^32 ----
// *start = now; *total = 0 when total is given.
void OBBTimerStart(uint32_t* start, uint32_t* total);
// The milliseconds since *start; added to *total when total is given.
uint32_t OBBTimerStop(const uint32_t* start, uint32_t* total);
