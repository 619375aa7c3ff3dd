// Shared inner workings of the NURBS curve and surface classes.

#include "platform/opennurbs/nurbs_detail.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace on_detail {

// Returns the extra knot a full knot vector has before the first stored knot (end 0) or after the
// last. A clamped end repeats its end knot, another extends by the neighbouring span: for order 4,
// knots 0 0 0 1 1 1 give 0 and 1, while 0 1 2 3 4 5 give -1 and 6.
double superfluousKnot(int order, int knotCount, const double* knots, int end)
{
    if (knotCount < 1) return 0.0;
    if (knotCount < 2 || order < 2) return end ? knots[knotCount - 1] : knots[0];
    const int p = order - 1;
    if (end == 0) {
        // Clamped when the first p knots are equal.
        const bool clamped = p - 1 < knotCount && knots[p - 1] == knots[0];
        return clamped ? knots[0] : knots[0] - (knots[1] - knots[0]);
    }
    const double last = knots[knotCount - 1];
    const bool clamped = knotCount - p >= 0 && knots[knotCount - p] == last;
    return clamped ? last : last + (last - knots[knotCount - 2]);
}

std::vector<double> fullKnots(int order, int knotCount, const double* knots)
{
    std::vector<double> U;
    U.reserve(static_cast<std::size_t>(knotCount) + 2);
    U.push_back(superfluousKnot(order, knotCount, knots, 0));
    U.insert(U.end(), knots, knots + knotCount);
    U.push_back(superfluousKnot(order, knotCount, knots, 1));
    return U;
}

ON_3dPoint euclidean(const double* cv, int dimension, bool rational)
{
    double c[3] = {0.0, 0.0, 0.0};
    const double w = rational ? cv[dimension] : 1.0;
    // Coordinates are divided by the weight stored after them, but a zero weight leaves them as
    // they are; those past the third are dropped and absent ones stay 0.
    for (int i = 0; i < dimension && i < 3; ++i) c[i] = w != 0.0 ? cv[i] / w : cv[i];
    return ON_3dPoint(c[0], c[1], c[2]);
}

bool knotsArePeriodic(int order, int cvCount, const double* knots)
{
    const int p = order - 1;
    if (p < 2 || cvCount < 2 * p) return false;
    // One period is cvCount - p spans; the 2p - 2 spans that lie outside the domain must repeat spans inside it.
    const int period = cvCount - p;
    // Makes the match relative to the whole knot range once that exceeds 1.
    const double scale = std::max(1.0, std::fabs(knots[order + cvCount - 3] - knots[0]));
    // For order 4 and 7 control points the period is 4, so spans 0 to 3 are compared with spans 4
    // to 7. A zero span, as at a clamped end, is refused.
    for (int i = 0; i <= 2 * p - 3; ++i) {
        const double head = knots[i + 1] - knots[i];
        const double tail = knots[i + 1 + period] - knots[i + period];
        if (!(head > 0.0) || std::fabs(head - tail) > 1e-12 * scale) return false;
    }
    return true;
}

bool pointsCoincide(const ON_3dPoint& a, const ON_3dPoint& b)
{
    for (int i = 0; i < 3; ++i) {
        // Each axis has its own slack: 1e-10 up to size 1, then growing with the coordinate, so
        // 1e-7 at 1000.
        const double size = std::max({1.0, std::fabs(a[i]), std::fabs(b[i])});
        if (!(std::fabs(a[i] - b[i]) <= 1e-10 * size)) return false;
    }
    return true;
}

} // namespace on_detail

bool on_detail::writePoint(ON_BinaryArchive& archive, const ON_3dPoint& point)
{
    return archive.WriteDouble(point.x) && archive.WriteDouble(point.y) && archive.WriteDouble(point.z);
}

bool on_detail::readPoint(ON_BinaryArchive& archive, ON_3dPoint& point)
{
    // Must keep the x, y, z order of writePoint; a failure partway can leave the point half
    // updated.
    return archive.ReadDouble(&point.x) && archive.ReadDouble(&point.y) && archive.ReadDouble(&point.z);
}

bool on_detail::writeDoubles(ON_BinaryArchive& archive, const std::vector<double>& values)
{
    if (!archive.WriteInt(static_cast<int>(values.size()))) return false;
    for (double value : values)
        if (!archive.WriteDouble(value)) return false;
    return true;
}

bool on_detail::readDoubles(ON_BinaryArchive& archive, std::vector<double>& values)
{
    int count = 0;
    if (!archive.ReadCount(&count, 8)) return false;
    // Sized before the values are read, so after a failed read the vector keeps its full length,
    // with 0 in the entries not reached.
    values.assign(static_cast<std::size_t>(count), 0.0);
    for (double& value : values)
        if (!archive.ReadDouble(&value)) return false;
    return true;
}
