/*
 * Keeps the grid box and turns plan points into node indices by way of the double-precision
 * minimum and the cell size, so both are set before a lookup. ClearFlags sizes its bit arrays from
 * the node counts, which therefore come first.
 */
#include "decimation/DecimatorGrid.h"

#include <algorithm>
#include <cmath>

void CDecimatorGrid::SetBoxMin(double x, double y, double z)
{
    m_origin[0] = x;
    m_origin[1] = y;
    m_box[0] = static_cast<float>(x);
    m_box[1] = static_cast<float>(y);
    m_box[2] = static_cast<float>(z);
}

void CDecimatorGrid::SetBoxMax(double x, double y, double z)
{
    m_box[3] = static_cast<float>(x);
    m_box[4] = static_cast<float>(y);
    m_box[5] = static_cast<float>(z);
}

namespace {

int nearestIndex(double t)
{
    int k = static_cast<int>(t);
    if (std::fabs(t - k) > 0.5) k += t > k ? 1 : -1;
    return k;
}

} // namespace

void CDecimatorGrid::ToNode(double x, double y, int* i, int* j) const
{
    *i = nearestIndex((x - m_origin[0]) / m_cell);
    *j = nearestIndex((y - m_origin[1]) / m_cell);
}

bool CDecimatorGrid::IsReliefAt(double x, double y) const
{
    int i = 0, j = 0;
    ToNode(x, y, &i, &j);
    return IsRelief(i, j);
}

void CDecimatorGrid::ClearFlags()
{
    const std::size_t n = static_cast<std::size_t>(m_nx) * m_ny;
    m_covered.assign(n, false);
    m_boundary.assign(n, false);
}

void CDecimatorGrid::CopyHeightCopy(float* out) const { std::copy(m_heightCopy.begin(), m_heightCopy.end(), out); }
