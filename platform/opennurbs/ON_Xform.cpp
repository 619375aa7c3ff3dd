/*
 * Builds, combines, applies and inverts 4 by 4 matrices acting on column points. The factories
 * start from the identity the default constructor makes and overwrite at most the top three rows,
 * so their bottom row stays 0, 0, 0, 1. Points pass through TransformHomogeneous and then the
 * divide by w, while directions skip both the last column and the divide.
 */
#include "platform/opennurbs/ON_Xform.h"

#include <cmath>
#include <utility>

ON_Xform::ON_Xform()
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m_xform[r][c] = r == c ? 1.0 : 0.0;
}

ON_Xform::ON_Xform(const double rows[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m_xform[r][c] = rows[r][c];
}

ON_Xform ON_Xform::Identity() { return ON_Xform(); }

ON_Xform ON_Xform::Translation(const ON_3dPoint& delta)
{
    ON_Xform xform;
    xform.m_xform[0][3] = delta.x;
    xform.m_xform[1][3] = delta.y;
    xform.m_xform[2][3] = delta.z;
    return xform;
}

ON_Xform ON_Xform::Scale(const ON_3dPoint& fixed, double factor)
{
    ON_Xform xform;
    for (int i = 0; i < 3; ++i) {
        xform.m_xform[i][i] = factor;
        // Keeps the fixed point in place: with factor 3 and a fixed x of 2 the entry is 2 * (1 -
        // 3) = -4, and 3 * 2 - 4 is 2 again.
        xform.m_xform[i][3] = fixed[i] * (1.0 - factor);
    }
    return xform;
}

ON_Xform ON_Xform::Rotation(double angle, const ON_3dPoint& axis, const ON_3dPoint& center)
{
    ON_Xform xform;
    const double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // A zero axis has no direction to normalise, so the result is the identity.
    if (length <= 0.0) return xform;
    const double x = axis.x / length, y = axis.y / length, z = axis.z / length;
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    // Axis-angle matrix, counterclockwise seen from the tip of the axis: a quarter turn about z
    // takes x to y.
    const double rotation[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                                   {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                                   {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    for (int r = 0; r < 3; ++r) {
        // Ends as the center minus the rotated center, the translation that leaves the center
        // where it was.
        double moved = center[r];
        for (int k = 0; k < 3; ++k) {
            xform.m_xform[r][k] = rotation[r][k];
            moved -= rotation[r][k] * center[k];
        }
        xform.m_xform[r][3] = moved;
    }
    return xform;
}

ON_Xform ON_Xform::operator*(const ON_Xform& other) const
{
    ON_Xform product;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += m_xform[r][k] * other.m_xform[k][c];
            product.m_xform[r][c] = sum;
        }
    return product;
}

bool ON_Xform::operator==(const ON_Xform& other) const
{
    // The comparison is exact, so a matrix that is off by rounding is not equal, and IsIdentity
    // inherits this.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m_xform[r][c] != other.m_xform[r][c]) return false;
    return true;
}

ON_3dPoint ON_Xform::operator*(const ON_3dPoint& point) const
{
    double h[4] = {point.x, point.y, point.z, 1.0};
    TransformHomogeneous(h);
    if (h[3] != 0.0 && h[3] != 1.0) return ON_3dPoint(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
    return ON_3dPoint(h[0], h[1], h[2]);
}

void ON_Xform::TransformHomogeneous(double point[4]) const
{
    // Each row needs all four original coordinates, so point is overwritten only after the last
    // row is done.
    double result[4];
    for (int r = 0; r < 4; ++r)
        result[r] =
            m_xform[r][0] * point[0] + m_xform[r][1] * point[1] + m_xform[r][2] * point[2] + m_xform[r][3] * point[3];
    for (int r = 0; r < 4; ++r) point[r] = result[r];
}

ON_3dPoint ON_Xform::TransformVector(const ON_3dPoint& v) const
{
    return ON_3dPoint(m_xform[0][0] * v.x + m_xform[0][1] * v.y + m_xform[0][2] * v.z,
                      m_xform[1][0] * v.x + m_xform[1][1] * v.y + m_xform[1][2] * v.z,
                      m_xform[2][0] * v.x + m_xform[2][1] * v.y + m_xform[2][2] * v.z);
}

bool ON_Xform::IsIdentity() const { return *this == ON_Xform(); }

bool ON_Xform::Invert()
{
    // Gauss-Jordan with partial pivoting on [M | I].
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c) a[r][c] = c < 4 ? m_xform[r][c] : (c - 4 == r ? 1.0 : 0.0);
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        // Taking the largest remaining entry lets the elimination get past a zero on the diagonal
        // and limits rounding error.
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // m_xform is still untouched here, which is what leaves it unchanged for a singular
        // matrix.
        if (std::fabs(a[pivot][col]) < 1e-300) return false;
        if (pivot != col)
            for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
        // Copied first because the loop overwrites a[col][col] with 1 on its way along the row.
        const double scale = a[col][col];
        for (int c = 0; c < 8; ++c) a[col][c] /= scale;
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0) continue;
            const double factor = a[r][col];
            for (int c = 0; c < 8; ++c) a[r][c] -= factor * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m_xform[r][c] = a[r][c + 4];
    return true;
}
