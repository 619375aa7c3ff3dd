/*
 * Stores a tensor-product NURBS surface as two knot vectors and one flat control-point array, and
 * evaluates, edits, bounds and archives it. Create and a successful Read set the orders, counts
 * and arrays together, and the other methods index the arrays on the strength of that agreement.
 * An order of 0 marks the empty surface. Rational points are held multiplied by their weight:
 * SetCV multiplies, GetCV divides, and PointAt blends the weighted values in both directions
 * before it converts the result to a plain point.
 */
#include "platform/opennurbs/ON_NurbsSurface.h"
#include "platform/opennurbs/ON_BoundingBox.h"

#include <algorithm>
#include <cstddef>

#include "platform/opennurbs/nurbs_detail.h"
#include "platform/opennurbs/tight_box.h"

ON_OBJECT_IMPLEMENT(ON_NurbsSurface, "ON_Surface", "B0E558F1-E1A4-45B2-8779-7D27F6AB419F")

namespace {

// Parameters across the other direction at which the end iso curves of a closed surface must agree.
constexpr int kClosedSamples = 7;

} // namespace

ON_NurbsSurface::ON_NurbsSurface() = default;

ON_NurbsSurface::ON_NurbsSurface(int dimension, bool is_rational, int order0, int order1, int cv_count0, int cv_count1)
{
    // The result of Create is dropped, so bad arguments leave an empty surface; a caller can tell
    // by Order(0) being 0.
    Create(dimension, is_rational, order0, order1, cv_count0, cv_count1);
}

bool ON_NurbsSurface::Create(int dimension, bool is_rational, int order0, int order1, int cv_count0, int cv_count1)
{
    // Everything is checked before the first assignment, which is what keeps the old surface
    // intact on failure.
    if (dimension < 1 || order0 < 2 || order1 < 2 || cv_count0 < order0 || cv_count1 < order1) return false;
    m_dim = dimension;
    m_is_rat = is_rational;
    m_order[0] = order0;
    m_order[1] = order1;
    m_cv_count[0] = cv_count0;
    m_cv_count[1] = cv_count1;
    // A cubic direction (order 4) with 4 control points gets 4 + 4 - 2 = 6 knots. They are all
    // zero, so the domain has no length until the caller sets them.
    for (int dir = 0; dir < 2; ++dir)
        m_knot[dir].assign(static_cast<std::size_t>(m_order[dir]) + m_cv_count[dir] - 2, 0.0);
    const std::size_t points = static_cast<std::size_t>(cv_count0) * cv_count1;
    // Stride() reads m_dim and m_is_rat, so both must be set before this line.
    m_cv.assign(points * Stride(), 0.0);
    if (m_is_rat)
        for (std::size_t k = 0; k < points; ++k) m_cv[k * Stride() + m_dim] = 1.0;
    return true;
}

int ON_NurbsSurface::Stride() const { return m_dim + (m_is_rat ? 1 : 0); }

bool ON_NurbsSurface::GoodDir(int dir) const { return dir == 0 || dir == 1; }

int ON_NurbsSurface::Dimension() const { return m_dim; }

bool ON_NurbsSurface::IsRational() const { return m_is_rat; }

int ON_NurbsSurface::Order(int dir) const { return GoodDir(dir) ? m_order[dir] : 0; }

int ON_NurbsSurface::Degree(int dir) const { return Order(dir) > 0 ? Order(dir) - 1 : 0; }

int ON_NurbsSurface::CVCount(int dir) const { return GoodDir(dir) ? m_cv_count[dir] : 0; }

int ON_NurbsSurface::KnotCount(int dir) const { return GoodDir(dir) ? static_cast<int>(m_knot[dir].size()) : 0; }

// KnotCount is 0 for a bad direction, so the range test also keeps m_knot from being indexed with
// one.
double ON_NurbsSurface::Knot(int dir, int i) const { return i >= 0 && i < KnotCount(dir) ? m_knot[dir][i] : 0.0; }

// Only the index is checked. Keeping the knots in non-decreasing order is up to the caller, who
// may pass through unordered states while filling them in.
bool ON_NurbsSurface::SetKnot(int dir, int i, double value)
{
    if (i < 0 || i >= KnotCount(dir)) return false;
    m_knot[dir][i] = value;
    return true;
}

double ON_NurbsSurface::SuperfluousKnot(int dir, int end) const
{
    if (!GoodDir(dir)) return 0.0;
    return on_detail::superfluousKnot(m_order[dir], KnotCount(dir), m_knot[dir].data(), end);
}

const double* ON_NurbsSurface::CV(int i, int j) const
{
    if (i < 0 || j < 0 || i >= m_cv_count[0] || j >= m_cv_count[1]) return nullptr;
    // The v index runs fastest: with 4 points in v and a stride of 4, point (2, 1) starts at (2 *
    // 4 + 1) * 4 = 36. The pointer is good only until Create, Read or an assignment replaces the
    // array.
    return &m_cv[(static_cast<std::size_t>(i) * m_cv_count[1] + j) * Stride()];
}

bool ON_NurbsSurface::GetCV(int i, int j, ON::point_style style, double* cv) const
{
    const double* stored = CV(i, j);
    if (!stored || !cv || (style != ON::not_rational && style != ON::euclidean_rational)) return false;
    const double w = m_is_rat ? stored[m_dim] : 1.0;
    // A zero weight cannot be divided by, so such a point comes back as its stored coordinates.
    for (int c = 0; c < m_dim; ++c) cv[c] = m_is_rat && w != 0.0 ? stored[c] / w : stored[c];
    // This style needs room for Dimension() + 1 doubles in cv; the other needs Dimension().
    if (style == ON::euclidean_rational) cv[m_dim] = w;
    return true;
}

bool ON_NurbsSurface::SetCV(int i, int j, ON::point_style style, const double* cv)
{
    if (!CV(i, j) || !cv || (style != ON::not_rational && style != ON::euclidean_rational)) return false;
    // In the style without a weight the point takes weight 1, replacing any weight it had before.
    const double w = style == ON::euclidean_rational ? cv[m_dim] : 1.0;
    // A surface without weights has nowhere to keep one, so a weight other than 1 is refused
    // before anything is written.
    if (!m_is_rat && w != 1.0) return false;
    double* stored = &m_cv[(static_cast<std::size_t>(i) * m_cv_count[1] + j) * Stride()];
    // The point (1, 2, 3) with weight 2 is stored as 2, 4, 6, 2, and GetCV divides it back to (1,
    // 2, 3).
    for (int c = 0; c < m_dim; ++c) stored[c] = m_is_rat ? w * cv[c] : cv[c];
    if (m_is_rat) stored[m_dim] = w;
    return true;
}

// For order 4 and 4 control points the domain runs from knot 2 to knot 3 of the 6. The direction
// must be 0 or 1, because m_order is indexed before Knot can check it.
double ON_NurbsSurface::DomainMin(int dir) const { return Knot(dir, m_order[dir] - 2); }

double ON_NurbsSurface::DomainMax(int dir) const { return Knot(dir, m_cv_count[dir] - 1); }

bool ON_NurbsSurface::IsPeriodic(int dir) const
{
    if (!GoodDir(dir) || !on_detail::knotsArePeriodic(m_order[dir], m_cv_count[dir], m_knot[dir].data())) return false;
    const int p = Degree(dir), n = m_cv_count[dir], across = m_cv_count[1 - dir];
    // With degree 3 and 7 points, rows 0, 1, 2 must equal rows 4, 5, 6. The comparison is exact
    // and takes in the weights, so a rounding difference in one coordinate makes the direction not
    // periodic.
    for (int i = 0; i < p; ++i) {
        for (int k = 0; k < across; ++k) {
            const double* head = dir == 0 ? CV(i, k) : CV(k, i);
            const double* tail = dir == 0 ? CV(n - p + i, k) : CV(k, n - p + i);
            for (int c = 0; c < Stride(); ++c)
                if (head[c] != tail[c]) return false;
        }
    }
    return true;
}

bool ON_NurbsSurface::IsClosed(int dir) const
{
    // The empty surface has to be turned away here: PointAt would give the origin for both ends
    // and they would seem to meet.
    if (!GoodDir(dir) || m_order[0] < 2) return false;
    if (IsPeriodic(dir)) return true;
    const int other = 1 - dir;
    const double a = DomainMin(other), b = DomainMax(other);
    for (int k = 0; k < kClosedSamples; ++k) {
        // Both ends of the other domain are included: over 0 to 3 the samples are 0, 0.5, 1 and so
        // on up to 3.
        const double s = a + (b - a) * k / (kClosedSamples - 1);
        const ON_3dPoint low = dir == 0 ? PointAt(DomainMin(0), s) : PointAt(s, DomainMin(1));
        const ON_3dPoint high = dir == 0 ? PointAt(DomainMax(0), s) : PointAt(s, DomainMax(1));
        if (!on_detail::pointsCoincide(low, high)) return false;
    }
    return true;
}

int ON_NurbsSurface::GetNurbForm(ON_NurbsSurface& nurbs, double) const
{
    if (m_order[0] < 2) return 0;
    // The surface already is its own NURBS form, so the copy is exact and the tolerance has no
    // part in it. The return value is 0 for an empty surface and 1 otherwise.
    if (&nurbs != this) nurbs = *this;
    return 1;
}

ON_3dPoint ON_NurbsSurface::PointAt(double u, double v) const
{
    if (m_order[0] < 2) return ON_3dPoint();
    const std::vector<double> U = on_detail::fullKnots(m_order[0], KnotCount(0), m_knot[0].data());
    const std::vector<double> V = on_detail::fullKnots(m_order[1], KnotCount(1), m_knot[1].data());
    // Every row is evaluated at v, then the row points are blended in u.
    std::vector<std::vector<double>> rows;
    rows.reserve(m_cv_count[0]);
    for (int i = 0; i < m_cv_count[0]; ++i)
        rows.push_back(on_detail::deBoor(m_order[1], m_cv_count[1], V, Stride(), v, [&](int j) { return CV(i, j); }));
    // The rows still carry their weights here, and dividing them earlier would bend a rational
    // surface out of shape. Halfway between x = 0 with weight 1 and x = 4 with weight 3, the
    // stored values 0 and 12 blend to 6 and the weights to 2, giving x = 3 and not 2.
    const std::vector<double> h =
        on_detail::deBoor(m_order[0], m_cv_count[0], U, Stride(), u, [&](int i) { return rows[i].data(); });
    return on_detail::euclidean(h.data(), m_dim, m_is_rat);
}

ON_Surface* ON_NurbsSurface::DuplicateSurface() const { return new ON_NurbsSurface(*this); }

ON_NurbsSurface* ON_NurbsSurface::Cast(ON_Object* object) { return dynamic_cast<ON_NurbsSurface*>(object); }

const ON_NurbsSurface* ON_NurbsSurface::Cast(const ON_Object* object)
{
    return dynamic_cast<const ON_NurbsSurface*>(object);
}

bool ON_NurbsSurface::Transform(const ON_Xform& xform)
{
    on_detail::transformControlPoints(m_cv, m_dim, m_is_rat, xform);
    return true;
}

unsigned int ON_NurbsSurface::SizeOf() const
{
    return SizeOfWith(sizeof(ON_NurbsSurface),
                      ON_SizeOfArray(m_knot[0]) + ON_SizeOfArray(m_knot[1]) + ON_SizeOfArray(m_cv));
}

bool ON_NurbsSurface::GetBBox(double* boxmin, double* boxmax, bool grow) const
{
    // The control net holds the surface (weights are positive).
    ON_BoundingBox box;
    // GetCV writes Dimension() values, which may be more than the three used below, so the buffer
    // grows with the dimension.
    std::vector<double> point(static_cast<std::size_t>(std::max(m_dim, 3)) + 1, 0.0);
    for (int i = 0; i < CVCount(0); ++i)
        for (int j = 0; j < CVCount(1); ++j) {
            if (!GetCV(i, j, ON::not_rational, point.data())) continue;
            box.Set(ON_3dPoint(point[0], m_dim > 1 ? point[1] : 0.0, m_dim > 2 ? point[2] : 0.0), true);
        }
    return ON_BoundingBoxToCorners(box, boxmin, boxmax, grow);
}

bool ON_NurbsSurface::Write(ON_BinaryArchive& archive) const
{
    // Read takes the fields in this same order, so the two must change together. The points go out
    // as stored, already weighted.
    return archive.WriteInt(m_dim) && archive.WriteInt(m_is_rat ? 1 : 0) && archive.WriteInt(m_order[0]) &&
           archive.WriteInt(m_order[1]) && archive.WriteInt(m_cv_count[0]) && archive.WriteInt(m_cv_count[1]) &&
           on_detail::writeDoubles(archive, m_knot[0]) && on_detail::writeDoubles(archive, m_knot[1]) &&
           on_detail::writeDoubles(archive, m_cv);
}

bool ON_NurbsSurface::Read(ON_BinaryArchive& archive)
{
    // All is read into locals and checked first, so a failed read or a refused body leaves the
    // surface as it was.
    int dim = 0, rational = 0, order[2] = {0, 0}, count[2] = {0, 0};
    std::vector<double> knots[2], cvs;
    if (!archive.ReadInt(&dim) || !archive.ReadInt(&rational) || !archive.ReadInt(&order[0]) ||
        !archive.ReadInt(&order[1]) || !archive.ReadInt(&count[0]) || !archive.ReadInt(&count[1]) ||
        !on_detail::readDoubles(archive, knots[0]) || !on_detail::readDoubles(archive, knots[1]) ||
        !on_detail::readDoubles(archive, cvs))
        return false;
    // An empty surface is written as zeros and empty arrays, which the checks below would refuse.
    if (dim == 0 && order[0] == 0 && order[1] == 0 && count[0] == 0 && count[1] == 0 && cvs.empty() &&
        knots[0].empty() && knots[1].empty()) {
        *this = ON_NurbsSurface();
        return true;
    }
    if (dim < 1 || (rational != 0 && rational != 1)) return false;
    for (int dir = 0; dir < 2; ++dir)
        if (order[dir] < 2 || count[dir] < order[dir] ||
            knots[dir].size() != static_cast<std::size_t>(order[dir]) + count[dir] - 2)
            return false;
    const std::size_t stride = static_cast<std::size_t>(dim) + static_cast<std::size_t>(rational);
    // Dividing avoids the overflow that multiplying counts from the archive could cause; count[0]
    // is at least 2 by now. For a 3 by 4 rational grid in 3D, 48 values make 12 points and 12 / 3
    // = 4. With 52 values, 13 / 3 is also 4, and the remainder test is what refuses them.
    if (cvs.size() % stride != 0 ||
        cvs.size() / stride / static_cast<std::size_t>(count[0]) != static_cast<std::size_t>(count[1]) ||
        (cvs.size() / stride) % static_cast<std::size_t>(count[0]) != 0)
        return false;
    m_dim = dim;
    m_is_rat = rational == 1;
    for (int dir = 0; dir < 2; ++dir) {
        m_order[dir] = order[dir];
        m_cv_count[dir] = count[dir];
        m_knot[dir].swap(knots[dir]);
    }
    m_cv.swap(cvs);
    return true;
}

ON_BoundingBox ON_NurbsSurface::TightBox() const
{
    // With no proper grid there is nothing to refine, so the control-point box answers instead.
    for (int dir = 0; dir < 2; ++dir)
        if (m_order[dir] < 2 || m_cv_count[dir] < m_order[dir]) return BoundingBox();
    // Each point is widened to x, y, z and weight whatever the dimension. A rational 2D point
    // stored as 6, 4, 2 becomes 6, 4, 0, 2, still weighted; coordinates past the third are
    // dropped.
    std::vector<double> cv(static_cast<std::size_t>(m_cv_count[0]) * m_cv_count[1] * 4, 0.0);
    for (int i = 0; i < m_cv_count[0]; ++i)
        for (int j = 0; j < m_cv_count[1]; ++j) {
            const double* stored = CV(i, j);
            double* h = &cv[(static_cast<std::size_t>(i) * m_cv_count[1] + j) * 4];
            for (int c = 0; c < m_dim && c < 3; ++c) h[c] = stored[c];
            h[3] = m_is_rat ? stored[m_dim] : 1.0;
        }
    return on_detail::tightNurbsBox(std::move(cv), m_cv_count[0], m_cv_count[1], m_order[0], m_order[1],
                                    on_detail::fullKnots(m_order[0], KnotCount(0), m_knot[0].data()),
                                    on_detail::fullKnots(m_order[1], KnotCount(1), m_knot[1].data()));
}
