#pragma once
// A polyline as a value: its points in order.

#include "platform/opennurbs/ON_3dPoint.h"
#include "platform/opennurbs/ON_SimpleArray.h"

class ON_Polyline : public ON_SimpleArray<ON_3dPoint> {
public:
    ON_Polyline() = default;
    int PointCount() const { return Count(); }
    int SegmentCount() const { return Count() > 0 ? Count() - 1 : 0; }
    // Drops every point that lies within the tolerance of the point kept before it (with 0: exact repeats);
    // the number dropped.
    int Clean(double tolerance = 0.0);
    // At least two finite points, each further than the tolerance from the one before.
    bool IsValid(double tolerance = 0.0) const;
};
