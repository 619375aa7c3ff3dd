/*
 * Stores a NURBS curve as one flat array of control points and one of knots, evaluates it, and
 * answers questions about its shape. Create or Read sets the sizes, and the other methods find
 * control point i at i times Stride(). Stored points are homogeneous when the curve is rational;
 * GetCV and SetCV convert to and from Euclidean values, and PointAt evaluates in the stored form
 * and converts at the end. IsLinear and IsPolyline judge the control points, whereas IsArc and the
 * non-periodic part of IsClosed judge points evaluated on the curve. An order below 2 marks an
 * empty curve, which most methods test for first.
 */
#include "platform/opennurbs/ON_NurbsCurve.h"
#include "platform/opennurbs/ON_BoundingBox.h"

#include <algorithm>
#include <cstddef>

#include "platform/opennurbs/nurbs_detail.h"
#include "platform/opennurbs/tight_box.h"
#include "platform/opennurbs/ON_ArcCurve.h"
#include "platform/opennurbs/curve_shape.h"

ON_OBJECT_IMPLEMENT(ON_NurbsCurve, "ON_Curve", "6EE1E15B-0933-492D-A4A4-9042045572C1")

ON_NurbsCurve::ON_NurbsCurve() = default;

ON_NurbsCurve::ON_NurbsCurve(int dimension, bool is_rational, int order, int cv_count)
{
    // The result is dropped: sizes that Create refuses leave an empty curve, recognisable by
    // Order() being 0.
    Create(dimension, is_rational, order, cv_count);
}

bool ON_NurbsCurve::Create(int dimension, bool is_rational, int order, int cv_count)
{
    if (dimension < 1 || order < 2 || cv_count < order) return false;
    // The dimension and the rational flag must be set before Stride() is used below. A rational
    // 3-D curve of order 4 with 6 control points gets 4 + 6 - 2 = 8 knots and 6 x 4 = 24 values,
    // and its domain runs from knot 2 to knot 5.
    m_dim = dimension;
    m_is_rat = is_rational;
    m_order = order;
    m_cv_count = cv_count;
    m_knot.assign(static_cast<std::size_t>(order) + cv_count - 2, 0.0);
    m_cv.assign(static_cast<std::size_t>(cv_count) * Stride(), 0.0);
    if (m_is_rat)
        for (int i = 0; i < cv_count; ++i) m_cv[static_cast<std::size_t>(i) * Stride() + m_dim] = 1.0;
    return true;
}

int ON_NurbsCurve::Stride() const { return m_dim + (m_is_rat ? 1 : 0); }

int ON_NurbsCurve::Dimension() const { return m_dim; }

bool ON_NurbsCurve::IsRational() const { return m_is_rat; }

int ON_NurbsCurve::Order() const { return m_order; }

int ON_NurbsCurve::Degree() const { return m_order > 0 ? m_order - 1 : 0; }

int ON_NurbsCurve::CVCount() const { return m_cv_count; }

int ON_NurbsCurve::KnotCount() const { return static_cast<int>(m_knot.size()); }

double ON_NurbsCurve::Knot(int i) const { return i >= 0 && i < KnotCount() ? m_knot[i] : 0.0; }

bool ON_NurbsCurve::SetKnot(int i, double value)
{
    if (i < 0 || i >= KnotCount()) return false;
    m_knot[i] = value;
    return true;
}

double ON_NurbsCurve::SuperfluousKnot(int end) const
{
    return on_detail::superfluousKnot(m_order, KnotCount(), m_knot.data(), end);
}

const double* ON_NurbsCurve::CV(int i) const
{
    // The pointer leads into m_cv, so it lasts only until Create, Read or an assignment replaces
    // the array.
    return i >= 0 && i < m_cv_count ? &m_cv[static_cast<std::size_t>(i) * Stride()] : nullptr;
}

bool ON_NurbsCurve::GetCV(int i, ON::point_style style, double* cv) const
{
    const double* stored = CV(i);
    if (!stored || !cv || (style != ON::not_rational && style != ON::euclidean_rational)) return false;
    // A stored (4, 6, 2, 2) comes out as (2, 3, 1) with weight 2. With weight 0 the stored
    // coordinates are handed out undivided.
    const double w = m_is_rat ? stored[m_dim] : 1.0;
    for (int c = 0; c < m_dim; ++c) cv[c] = m_is_rat && w != 0.0 ? stored[c] / w : stored[c];
    // In this style the caller's buffer needs one more value than the dimension.
    if (style == ON::euclidean_rational) cv[m_dim] = w;
    return true;
}

bool ON_NurbsCurve::SetCV(int i, ON::point_style style, const double* cv)
{
    if (i < 0 || i >= m_cv_count || !cv || (style != ON::not_rational && style != ON::euclidean_rational)) return false;
    const double w = style == ON::euclidean_rational ? cv[m_dim] : 1.0;
    // A curve without weights has no place for one. The refusal comes before the first write, so
    // the control point keeps its values.
    if (!m_is_rat && w != 1.0) return false;
    double* stored = &m_cv[static_cast<std::size_t>(i) * Stride()];
    // The reverse of GetCV: (2, 3, 1) with weight 2 is stored as (4, 6, 2, 2).
    for (int c = 0; c < m_dim; ++c) stored[c] = m_is_rat ? w * cv[c] : cv[c];
    if (m_is_rat) stored[m_dim] = w;
    return true;
}

bool ON_NurbsCurve::IsPeriodic() const
{
    if (!on_detail::knotsArePeriodic(m_order, m_cv_count, m_knot.data())) return false;
    const int p = Degree();
    for (int i = 0; i < p; ++i) {
        const double* head = CV(i);
        // At degree 3 with 7 control points, points 0, 1, 2 are compared with 4, 5, 6. The
        // comparison is exact and includes the weights.
        const double* tail = CV(m_cv_count - p + i);
        for (int c = 0; c < Stride(); ++c)
            if (head[c] != tail[c]) return false;
    }
    return true;
}

bool ON_NurbsCurve::IsClosed() const
{
    if (m_order < 2) return false;
    // Periodic curves are settled here, without evaluating any point.
    if (IsPeriodic()) return true;
    const double t0 = Knot(m_order - 2), t1 = Knot(m_cv_count - 1);
    const ON_3dPoint start = PointAt(t0);
    if (!on_detail::pointsCoincide(start, PointAt(t1))) return false;
    // Two inner points apart from the start and from each other: more than a point or a segment run back.
    const ON_3dPoint a = PointAt(t0 + (t1 - t0) / 3.0), b = PointAt(t0 + 2.0 * (t1 - t0) / 3.0);
    return !on_detail::pointsCoincide(start, a) && !on_detail::pointsCoincide(start, b) &&
           !on_detail::pointsCoincide(a, b);
}

int ON_NurbsCurve::GetNurbForm(ON_NurbsCurve& nurbs, double) const
{
    if (m_order < 2) return 0;
    // The caller may pass this very curve, which then needs no copy.
    if (&nurbs != this) nurbs = *this;
    return 1;
}

ON_3dPoint ON_NurbsCurve::PointAtStart() const { return PointAt(Knot(m_order - 2)); }

ON_3dPoint ON_NurbsCurve::PointAtEnd() const { return PointAt(Knot(m_cv_count - 1)); }

ON_3dPoint ON_NurbsCurve::PointAt(double t) const
{
    // Without this, an empty curve would go into the evaluation with no control points. It also
    // covers PointAtStart and PointAtEnd, where Knot answers 0 for the missing index.
    if (m_order < 2) return ON_3dPoint();
    const on_detail::FullKnotView U(m_order, KnotCount(), m_knot.data());
    // Works on the stored values, weights included; the division by the weight must wait until the
    // blending is done, or a rational curve would come out wrong.
    const std::vector<double> h =
        on_detail::deBoor(m_order, m_cv_count, U, Stride(), t, [this](int i) { return CV(i); });
    return on_detail::euclidean(h.data(), m_dim, m_is_rat);
}

ON_Curve* ON_NurbsCurve::DuplicateCurve() const { return new ON_NurbsCurve(*this); }

ON_NurbsCurve* ON_NurbsCurve::Cast(ON_Object* object) { return dynamic_cast<ON_NurbsCurve*>(object); }

const ON_NurbsCurve* ON_NurbsCurve::Cast(const ON_Object* object) { return dynamic_cast<const ON_NurbsCurve*>(object); }

namespace {

// Transforms control points stored as in the storage note: homogeneous when rational; a 2-D point as z = 0.
void transformStoredPoints(std::vector<double>& cv, int dimension, bool rational, const ON_Xform& xform)
{
    const std::size_t stride = static_cast<std::size_t>(dimension + (rational ? 1 : 0));
    // An empty curve has stride 0, and the loop below would then never advance or end.
    if (stride == 0) return;
    for (std::size_t at = 0; at + stride <= cv.size(); at += stride) {
        // Missing coordinates are 0 and a missing weight is 1: a rational 2-D point stored as (2,
        // 4, 2) goes in as (2, 4, 0, 2). Coordinates past the third are left as they are.
        double h[4] = {0.0, 0.0, 0.0, rational ? cv[at + dimension] : 1.0};
        for (int i = 0; i < dimension && i < 3; ++i) h[i] = cv[at + i];
        xform.TransformHomogeneous(h);
        for (int i = 0; i < dimension && i < 3; ++i) cv[at + i] = h[i];
        if (rational) cv[at + dimension] = h[3];
    }
}

} // namespace

// Makes the file-local routine reachable for other geometry that stores its control points the
// same way.
void on_detail::transformControlPoints(std::vector<double>& cv, int dimension, bool rational, const ON_Xform& xform)
{
    transformStoredPoints(cv, dimension, rational, xform);
}

bool ON_NurbsCurve::Transform(const ON_Xform& xform)
{
    transformStoredPoints(m_cv, m_dim, m_is_rat, xform);
    return true;
}

unsigned int ON_NurbsCurve::SizeOf() const
{
    return SizeOfWith(sizeof(ON_NurbsCurve), ON_SizeOfArray(m_knot) + ON_SizeOfArray(m_cv));
}

bool ON_NurbsCurve::GetBBox(double* boxmin, double* boxmax, bool grow) const
{
    // The control polygon holds the curve (weights are positive).
    ON_BoundingBox box;
    // GetCV writes as many values as the dimension, so the buffer must grow with it; it never has
    // fewer than the three coordinates read below.
    std::vector<double> point(static_cast<std::size_t>(std::max(m_dim, 3)) + 1, 0.0);
    for (int i = 0; i < m_cv_count; ++i) {
        if (!GetCV(i, ON::not_rational, point.data())) continue;
        box.Set(ON_3dPoint(point[0], m_dim > 1 ? point[1] : 0.0, m_dim > 2 ? point[2] : 0.0), true);
    }
    return ON_BoundingBoxToCorners(box, boxmin, boxmax, grow);
}

bool ON_NurbsCurve::Write(ON_BinaryArchive& archive) const
{
    // Read takes the values in this same order: the four sizes, the knots, then the control
    // points.
    return archive.WriteInt(m_dim) && archive.WriteInt(m_is_rat ? 1 : 0) && archive.WriteInt(m_order) &&
           archive.WriteInt(m_cv_count) && on_detail::writeDoubles(archive, m_knot) &&
           on_detail::writeDoubles(archive, m_cv);
}

bool ON_NurbsCurve::Read(ON_BinaryArchive& archive)
{
    // Everything goes into locals first and the members are set only after the last check, so a
    // false return leaves the curve as it was.
    int dim = 0, rational = 0, order = 0, count = 0;
    std::vector<double> knots, cvs;
    if (!archive.ReadInt(&dim) || !archive.ReadInt(&rational) || !archive.ReadInt(&order) || !archive.ReadInt(&count) ||
        !on_detail::readDoubles(archive, knots) || !on_detail::readDoubles(archive, cvs))
        return false;
    // An empty curve writes only zeros and empty arrays. It has to be accepted here, since the
    // size rules below would refuse it.
    if (dim == 0 && order == 0 && count == 0 && knots.empty() && cvs.empty()) {
        *this = ON_NurbsCurve();
        return true;
    }
    // The sizes must agree with the counts: the arrays were read within what the archive holds.
    if (dim < 1 || order < 2 || count < order || (rational != 0 && rational != 1)) return false;
    const std::size_t stride = static_cast<std::size_t>(dim) + static_cast<std::size_t>(rational);
    // Dividing avoids a product of count and stride that could overflow, and the remainder catches
    // a partial point. With stride 4 and count 6, 24 values pass; 25 also divide to 6 but leave 1
    // over. The stride is at least 1, because dim was checked above.
    if (knots.size() != static_cast<std::size_t>(order) + count - 2 ||
        cvs.size() / stride != static_cast<std::size_t>(count) || cvs.size() % stride != 0)
        return false;
    m_dim = dim;
    m_is_rat = rational == 1;
    m_order = order;
    m_cv_count = count;
    m_knot.swap(knots);
    m_cv.swap(cvs);
    return true;
}

ON_BoundingBox ON_NurbsCurve::TightBox() const
{
    if (m_order < 2 || m_cv_count < m_order) return BoundingBox();
    // Each point is widened to four homogeneous values, with 0 for missing coordinates and 1 for a
    // missing weight.
    std::vector<double> cv(static_cast<std::size_t>(m_cv_count) * 4, 0.0);
    for (int i = 0; i < m_cv_count; ++i) {
        const double* stored = CV(i);
        double* h = &cv[static_cast<std::size_t>(i) * 4];
        for (int c = 0; c < m_dim && c < 3; ++c) h[c] = stored[c];
        h[3] = m_is_rat ? stored[m_dim] : 1.0;
    }
    return on_detail::tightNurbsBox(std::move(cv), m_cv_count, 1, m_order, 1,
                                    on_detail::fullKnots(m_order, KnotCount(), m_knot.data()), {});
}

// ---- Shape tests ----

namespace {

// Samples per knot span in the arc test: enough that a curve off its circle between them shows somewhere.
constexpr int kArcSamplesPerSpan = 8;

} // namespace

std::vector<ON_3dPoint> ON_NurbsCurve::EuclideanPoints(int first, int last) const
{
    std::vector<ON_3dPoint> points;
    // Both ends are included and must be valid indices, because CV gives null outside the curve.
    for (int i = first; i <= last; ++i) points.push_back(on_detail::euclidean(CV(i), m_dim, m_is_rat));
    return points;
}

bool ON_NurbsCurve::IsLinear(double tolerance) const
{
    return m_order >= 2 && on_detail::pointsRunStraight(EuclideanPoints(0, m_cv_count - 1), tolerance);
}

int ON_NurbsCurve::IsPolyline(ON_SimpleArray<ON_3dPoint>* points) const
{
    if (m_order < 2 || m_cv_count < 2) return 0;
    const int degree = m_order - 1;
    // The control points that end the pieces: all of them at degree 1.
    std::vector<int> ends;
    if (degree == 1) {
        for (int i = 0; i < m_cv_count; ++i) ends.push_back(i);
    } else {
        // Clamped at both ends, and each inner knot repeated exactly degree times: the curve passes through the
        // control point where each run of inner knots starts, and is a Bezier curve between two such points.
        const int last = KnotCount() - 1;
        // Take degree 2 with 5 control points and knots 0 0 1 1 2 2. Both end pairs match, the
        // inner run starts at index 2 and has length 2, and the piece ends become control points
        // 0, 2 and 4.
        bool pieces = m_knot[0] == m_knot[degree - 1] && m_knot[last] == m_knot[last - degree + 1];
        ends.push_back(0);
        // The inner knots run from index degree to CVCount - 2. The loop stops at the first run
        // whose length isn't the degree.
        for (int i = degree; pieces && i <= m_cv_count - 2;) {
            int run = 1;
            while (i + run <= m_cv_count - 2 && m_knot[i + run] == m_knot[i]) ++run;
            pieces = run == degree;
            ends.push_back(i);
            i += run;
        }
        ends.push_back(m_cv_count - 1);
        // Each piece must span exactly degree control points beyond its start, and all of its
        // points must run straight, not just its ends.
        for (std::size_t k = 0; pieces && k + 1 < ends.size(); ++k)
            pieces = ends[k + 1] - ends[k] == degree &&
                     on_detail::pointsRunStraight(EuclideanPoints(ends[k], ends[k + 1]), ON_ZERO_TOLERANCE);
        if (!pieces) {
            // Not made of straight pieces, but maybe straight as a whole.
            if (!IsLinear()) return 0;
            // Replaces whatever ends were gathered so far, so a straight curve counts as a
            // polyline of two points.
            ends = {0, m_cv_count - 1};
        }
    }
    // Reached only on success, so the caller's array is untouched when the answer is 0.
    if (points)
        for (int i : ends) points->Append(on_detail::euclidean(CV(i), m_dim, m_is_rat));
    return static_cast<int>(ends.size());
}

bool ON_NurbsCurve::IsArc(const ON_Plane* plane, ON_ArcCurve* arc, double tolerance) const
{
    if (m_order < 2 || m_cv_count < m_order) return false;
    std::vector<ON_3dPoint> samples;
    const double t0 = Knot(m_order - 2), t1 = Knot(m_cv_count - 1);
    // The start is taken once here and each span below begins at s = 1, so a knot shared by two
    // spans isn't sampled twice. A curve of a single span gives 1 + 8 = 9 samples.
    samples.push_back(PointAt(t0));
    for (int i = m_order - 2; i < m_cv_count - 1; ++i) {
        const double a = std::max(Knot(i), t0), b = std::min(Knot(i + 1), t1);
        // Repeated knots make spans of no length, which would only repeat a point.
        if (!(b > a)) continue;
        // On the span from 2 to 4 the samples fall at 2.25, 2.5 and so on up to 4.
        for (int s = 1; s <= kArcSamplesPerSpan; ++s) samples.push_back(PointAt(a + (b - a) * s / kArcSamplesPerSpan));
    }
    on_detail::ArcFit fit;
    if (!on_detail::samplesFollowArc(samples, tolerance, plane, &fit)) return false;
    // Written only after the samples have passed, so on false the caller's arc keeps its value.
    if (arc) on_detail::arcFromFit(fit, *arc);
    return true;
}
