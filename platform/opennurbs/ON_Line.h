#pragma once
// A straight segment between two points, as a value.

#include "platform/opennurbs/ON_3dPoint.h"

class ON_Line {
public:
    ON_Line() = default;
    ON_Line(const ON_3dPoint& start, const ON_3dPoint& end) : from(start), to(end) {}
    // Sets both ends; false when they lie within ON_ZERO_TOLERANCE of each other or are not finite (no line).
    bool Create(const ON_3dPoint& start, const ON_3dPoint& end);
    // Finite ends further apart than ON_ZERO_TOLERANCE.
    bool IsValid() const;
    double Length() const;

    ON_3dPoint from;
    ON_3dPoint to;
};
