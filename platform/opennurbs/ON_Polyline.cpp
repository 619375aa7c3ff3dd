/*
 * Drops repeated points from a polyline and checks one for validity, both by the distance between
 * neighbours, where a distance equal to the tolerance still counts as a repeat.
 */
#include "platform/opennurbs/ON_Polyline.h"

#include <cmath>

#include "platform/opennurbs/ON_3dVector.h"

namespace {

double gap(const ON_3dPoint& a, const ON_3dPoint& b) { return (b - a).Length(); }

} // namespace

int ON_Polyline::Clean(double tolerance)
{
    int dropped = 0;
    for (int i = 1; i < Count();) {
        if (gap((*this)[i - 1], (*this)[i]) <= tolerance) {
            // The index stays, so the next point is measured from the same kept point. For 0, 0.6
            // and 1.2 on a line with tolerance 1, 0.6 goes and 1.2 stays.
            Remove(i);
            ++dropped;
        } else {
            ++i;
        }
    }
    return dropped;
}

bool ON_Polyline::IsValid(double tolerance) const
{
    if (Count() < 2) return false;
    for (int i = 0; i < Count(); ++i) {
        const ON_3dPoint& p = (*this)[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
        // The negated test also fails a distance that is not a number.
        if (i > 0 && !(gap((*this)[i - 1], p) > tolerance)) return false;
    }
    return true;
}
