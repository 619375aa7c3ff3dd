/*
 * Sets, checks and measures a segment; Create stores both ends before checking them, so a false
 * result still replaces the old line.
 */
#include "platform/opennurbs/ON_Line.h"

#include <cmath>

#include "platform/opennurbs/ON_3dVector.h"
#include "platform/opennurbs/ON_Curve.h"

bool ON_Line::Create(const ON_3dPoint& start, const ON_3dPoint& end)
{
    from = start;
    to = end;
    return IsValid();
}

bool ON_Line::IsValid() const
{
    const double length = Length();
    return std::isfinite(length) && length > ON_ZERO_TOLERANCE;
}

double ON_Line::Length() const { return (to - from).Length(); }
