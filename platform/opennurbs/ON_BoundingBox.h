#pragma once
// An axis-aligned box by its minimum and maximum corners; empty (not valid)
// while a minimum coordinate is above its maximum.

#include "platform/opennurbs/ON_3dPoint.h"

class ON_BoundingBox {
public:
    // The empty box.
    ON_BoundingBox();
    ON_BoundingBox(const ON_3dPoint& min, const ON_3dPoint& max);

    // True when every minimum coordinate is at most its maximum and all are finite.
    bool IsValid() const;
    // True in the empty state (a minimum above its maximum); a box spoilt by a coordinate that is not a number is
    // neither empty nor valid.
    bool IsEmpty() const;
    // Back to empty.
    void Destroy();
    // Grows the box to hold the point; an empty box becomes the point.
    void Set(const ON_3dPoint& point, bool grow);
    // Grows the box to hold the other one (an empty other changes nothing; a spoilt one spoils this one).
    void Union(const ON_BoundingBox& other);
    // The centre; the origin of an empty box.
    ON_3dPoint Center() const;
    // The minimum and maximum corners.
    ON_3dPoint Min() const { return m_min; }
    ON_3dPoint Max() const { return m_max; }

    ON_3dPoint m_min;
    ON_3dPoint m_max;
};

// Writes the box as corners for GetBBox: when grow is set and the given corners form a box, the result holds
// them too. False (corners untouched) when the box is empty and there is nothing to grow.
bool ON_BoundingBoxToCorners(const ON_BoundingBox& box, double* boxmin, double* boxmax, bool grow);
