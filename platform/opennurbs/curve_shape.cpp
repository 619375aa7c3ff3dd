/*
 * Tests whether points lie along one segment or one circle, and converts between arc curves and
 * points. samplesFollowArc takes a circle from three of the samples, checks each sample against it
 * and adds up the turning. arcFromFit makes a curve of the resulting ArcFit, and arcSamples goes
 * the other way, from a curve to points.
 */
#include "platform/opennurbs/curve_shape.h"

#include <cmath>

#include "platform/opennurbs/ON_ArcCurve.h"
#include "platform/opennurbs/ON_Plane.h"

namespace on_detail {

namespace {

constexpr double kTwoPi = 6.28318530717958647692;
// Slack on the angle sums: a whole circle sampled point by point adds up to 2 pi only within rounding.
constexpr double kAngleSlack = 1e-9;

ON_3dVector vectorOf(const ON_3dPoint& p) { return ON_3dVector(p); }

// The centre of the circle through three points (in their plane); false when they are (nearly) collinear.
bool circleThrough(const ON_3dPoint& a, const ON_3dPoint& b, const ON_3dPoint& c, ON_3dPoint* center)
{
    const ON_3dVector ab = b - a, ac = c - a;
    const ON_3dVector n = ON_CrossProduct(ab, ac);
    const double nn = ON_DotProduct(n, n);
    const double scale = ON_DotProduct(ab, ab) * ON_DotProduct(ac, ac);
    // nn over scale is the squared sine of the angle at a, so the limit is a sine of 1e-12
    // whatever the size of the circle; coincident points give 0 > 0 and fail too.
    if (!(nn > 1e-24 * scale) || !std::isfinite(nn)) return false;
    // Circumcentre: a + ((|ac|^2 (n x ab)) + (|ab|^2 (ac x n))) / (2 |n|^2).
    const ON_3dVector offset =
        (ON_CrossProduct(n, ab) * ON_DotProduct(ac, ac) + ON_CrossProduct(ac, n) * ON_DotProduct(ab, ab)) * (0.5 / nn);
    *center = a + offset;
    return true;
}

} // namespace

bool pointsRunStraight(const std::vector<ON_3dPoint>& points, double tolerance)
{
    if (points.size() < 2 || !(tolerance >= 0.0)) return false;
    const ON_3dPoint& first = points.front();
    ON_3dVector direction = points.back() - first;
    const double length = direction.Length();
    if (!(length > tolerance) || !direction.Unitize()) return false;
    // The farthest position so far. Measuring steps back from it stops small ones adding up: with
    // tolerance 0.1, positions 1.0, 0.95, 0.88 fail at 0.88, which is below 0.9.
    double reached = 0.0;
    for (const ON_3dPoint& p : points) {
        const ON_3dVector v = p - first;
        const double along = ON_DotProduct(v, direction);
        const ON_3dVector across = v - direction * along;
        // Written as a negation so that a NaN distance fails as well.
        if (!(across.Length() <= tolerance)) return false;
        if (along < -tolerance || along > length + tolerance || along < reached - tolerance) return false;
        if (along > reached) reached = along;
    }
    return true;
}

bool samplesFollowArc(const std::vector<ON_3dPoint>& samples, double tolerance, const ON_Plane* plane, ArcFit* fit)
{
    const std::size_t n = samples.size();
    if (n < 3 || !(tolerance >= 0.0)) return false;
    const ON_3dPoint& a = samples[0];
    // Samples at thirds are used instead of the last one, because a closed arc ends where it
    // starts; nine samples give indices 0, 3 and 6.
    const ON_3dPoint& b = samples[n / 3];
    const ON_3dPoint& c = samples[(2 * n) / 3];
    ON_3dPoint center;
    if (!circleThrough(a, b, c, &center)) return false;
    // The normal turns the way the samples go: a, then b, then c.
    ON_3dVector normal = ON_CrossProduct(b - a, c - b);
    if (!normal.Unitize()) return false;
    const double radius = (a - center).Length();
    // With a radius inside the tolerance, points bunched around the centre could pass as a circle.
    if (!(radius > tolerance)) return false;
    double turned = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const ON_3dVector v = samples[i] - center;
        if (!(std::fabs(v.Length() - radius) <= tolerance)) return false;
        if (!(std::fabs(ON_DotProduct(v, normal)) <= tolerance)) return false;
        if (plane && !(std::fabs(ON_DotProduct(samples[i] - plane->origin, plane->zaxis)) <= tolerance)) return false;
        if (i == 0) continue;
        const ON_3dVector u = samples[i - 1] - center;
        // The signed angle from the previous sample, between -pi and pi. Samples more than half a
        // turn apart read as turning back and are refused, so the sampling must be denser than
        // that.
        const double step = std::atan2(ON_DotProduct(ON_CrossProduct(u, v), normal), ON_DotProduct(u, v));
        if (step < -kAngleSlack) return false;
        turned += step;
    }
    // Refuses samples that go nowhere or run on into a second lap.
    if (!(turned > kAngleSlack) || turned > kTwoPi + kAngleSlack) return false;
    if (fit) {
        fit->center = center;
        fit->xaxis = a - center;
        fit->xaxis.Unitize();
        // The normal follows the direction of travel, so this product lies a quarter turn on from
        // xaxis that way.
        fit->yaxis = ON_CrossProduct(normal, fit->xaxis);
        fit->yaxis.Unitize();
        fit->radius = radius;
        fit->angle = turned > kTwoPi ? kTwoPi : turned;
        // A sum within rounding of a whole turn is a whole circle.
        if (std::fabs(fit->angle - kTwoPi) <= kAngleSlack) fit->angle = kTwoPi;
    }
    return true;
}

ON_3dPoint arcPointAt(const ON_ArcCurve& arc, double t)
{
    const double c = std::cos(t) * arc.m_radius, s = std::sin(t) * arc.m_radius;
    return arc.m_center + (vectorOf(arc.m_xaxis) * c + vectorOf(arc.m_yaxis) * s);
}

std::vector<ON_3dPoint> arcSamples(const ON_ArcCurve& arc, int count)
{
    std::vector<ON_3dPoint> points;
    // count must be at least 1, since zero would divide 0 by 0; a count of 4 gives five points, at
    // 0, 1/4, 1/2, 3/4 and all of the angle.
    for (int i = 0; i <= count; ++i) points.push_back(arcPointAt(arc, arc.m_angle * i / count));
    return points;
}

void arcFromFit(const ArcFit& fit, ON_ArcCurve& arc)
{
    arc = ON_ArcCurve(fit.center, ON_3dPoint(fit.xaxis.x, fit.xaxis.y, fit.xaxis.z),
                      ON_3dPoint(fit.yaxis.x, fit.yaxis.y, fit.yaxis.z), fit.radius, fit.angle);
}

} // namespace on_detail
