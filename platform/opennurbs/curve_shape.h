#pragma once
// Shared inner workings of the curves' shape tests (IsLinear, IsPolyline,
// IsArc): whether points run along one segment, whether sample points follow
// one circle, and points of an arc. Every distance is compared with the
// caller's tolerance as it is, in the curve's own units. Not part of the
// library's public face.

#include <vector>

#include "platform/opennurbs/ON_3dPoint.h"
#include "platform/opennurbs/ON_3dVector.h"

class ON_ArcCurve;
class ON_Plane;

namespace on_detail {

// The circle an arc test found: centre, unit axes (x toward the first sample, y a quarter turn on in the
// direction of travel), radius and the angle the samples turn through.
struct ArcFit {
    ON_3dPoint center;
    ON_3dVector xaxis;
    ON_3dVector yaxis;
    double radius = 0.0;
    double angle = 0.0;
};

// True when the first and last points are more than the tolerance apart and every point lies within the
// tolerance of the segment between them, in order from first to last (never turning back).
bool pointsRunStraight(const std::vector<ON_3dPoint>& points, double tolerance);

// True when the samples, in order, lie within the tolerance of one circle (and of its plane, and of the given
// plane when there is one) and turn one way about its centre through more than nothing and at most a whole
// turn. The circle is written to *fit when given.
bool samplesFollowArc(const std::vector<ON_3dPoint>& samples, double tolerance, const ON_Plane* plane, ArcFit* fit);

// The point of the arc at angle t from its start.
ON_3dPoint arcPointAt(const ON_ArcCurve& arc, double t);

// `count` + 1 points of the arc, evenly spread from its start to its end.
std::vector<ON_3dPoint> arcSamples(const ON_ArcCurve& arc, int count);

// The arc curve of a fit.
void arcFromFit(const ArcFit& fit, ON_ArcCurve& arc);

} // namespace on_detail
