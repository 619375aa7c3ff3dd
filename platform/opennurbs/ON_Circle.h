#pragma once
// Circles and circular arcs as values: a plane whose origin is the centre, a
// radius and, for an arc, the angle it turns through from the plane's x axis
// toward its y axis.

#include "platform/opennurbs/ON_3dPoint.h"
#include "platform/opennurbs/ON_Plane.h"

class ON_Circle {
public:
    ON_Circle() = default;
    // The circle through the three points: centre the circumcentre, x axis toward the first point, normal so
    // that the points follow one another counter-clockwise. False, the circle left as it was, when two points
    // coincide, the three are collinear (within a relative 1e-12) or not finite.
    bool Create(const ON_3dPoint& p, const ON_3dPoint& q, const ON_3dPoint& r);
    // A valid plane and a finite radius above 0.
    bool IsValid() const;
    const ON_3dPoint& Center() const { return plane.origin; }
    double Radius() const { return radius; }
    // The point at the angle (radians) from the x axis toward the y axis.
    ON_3dPoint PointAt(double angle) const;

    ON_Plane plane;
    double radius = 1.0;
};

class ON_Arc : public ON_Circle {
public:
    ON_Arc() = default;
    // The arc from `start` through `middle` to `end`: the circle through them, starting at `start`, turning
    // through the angle at which `end` lies. False as ON_Circle::Create, and for an end on the start.
    bool Create(const ON_3dPoint& start, const ON_3dPoint& middle, const ON_3dPoint& end);
    // A valid circle turned through an angle in (0, 2 pi].
    bool IsValid() const;
    double AngleRadians() const { return angle; }
    ON_3dPoint StartPoint() const { return PointAt(0.0); }
    ON_3dPoint EndPoint() const { return PointAt(angle); }

    double angle = 0.0;
};
