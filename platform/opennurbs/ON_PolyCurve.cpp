/*
 * Implements a curve made of other curves laid end to end, kept as owned pointers in one vector.
 * Queries walk the segments in order and combine their answers, by maximum, by union of boxes or
 * by a test at each joint. Append checks only for null, so whether neighbours really meet is left
 * to the shape tests, which compare each start with the end before it. Copying and transforming
 * work on duplicates, so two chains do not share a segment.
 */
#include "platform/opennurbs/ON_PolyCurve.h"
#include "platform/opennurbs/ON_BoundingBox.h"

#include <algorithm>
#include <cstddef>

#include "platform/opennurbs/ON_NurbsCurve.h"
#include "platform/opennurbs/nurbs_detail.h"
#include "platform/opennurbs/ON_ArcCurve.h"
#include "platform/opennurbs/curve_shape.h"

ON_OBJECT_IMPLEMENT(ON_PolyCurve, "ON_Curve", "6A8A33CB-45FF-4D77-A982-A1E073EB3422")

ON_PolyCurve::ON_PolyCurve() = default;

ON_PolyCurve::ON_PolyCurve(const ON_PolyCurve& other) : ON_Curve(other)
{
    // Each segment is duplicated rather than its pointer copied, because both chains delete what
    // they hold.
    for (const ON_Curve* segment : other.m_segment) m_segment.push_back(segment->DuplicateCurve());
}

ON_PolyCurve& ON_PolyCurve::operator=(const ON_PolyCurve& other)
{
    if (this != &other) {
        // The copy is built before anything changes. After the swap it holds the old segments and
        // deletes them on leaving the scope.
        ON_PolyCurve copy(other);
        std::swap(m_segment, copy.m_segment);
    }
    return *this;
}

ON_PolyCurve::~ON_PolyCurve() { DeleteSegments(); }

void ON_PolyCurve::DeleteSegments()
{
    for (ON_Curve* segment : m_segment) delete segment;
    m_segment.clear();
}

bool ON_PolyCurve::Append(ON_Curve* segment)
{
    if (!segment) return false;
    // From here the chain deletes the segment, so the caller must not delete it or append it a
    // second time.
    m_segment.push_back(segment);
    return true;
}

int ON_PolyCurve::Count() const { return static_cast<int>(m_segment.size()); }

// The pointer stays owned by the chain and dangles once Transform, Read or an assignment has
// replaced the segments.
ON_Curve* ON_PolyCurve::SegmentCurve(int i) const { return i >= 0 && i < Count() ? m_segment[i] : nullptr; }

int ON_PolyCurve::Dimension() const
{
    int dimension = 0;
    for (const ON_Curve* segment : m_segment) dimension = std::max(dimension, segment->Dimension());
    return dimension;
}

int ON_PolyCurve::Degree() const
{
    int degree = 0;
    for (const ON_Curve* segment : m_segment) degree = std::max(degree, segment->Degree());
    return degree;
}

bool ON_PolyCurve::IsClosed() const
{
    if (m_segment.empty()) return false;
    if (m_segment.size() == 1) return m_segment.front()->IsClosed();
    const ON_3dPoint start = PointAtStart();
    if (!on_detail::pointsCoincide(start, PointAtEnd())) return false;
    // Points a third and two thirds along the chain apart from the start and from each other: the chain is
    // more than a point or a segment run back along itself.
    const ON_3dPoint a = PointAtFraction(1.0 / 3.0), b = PointAtFraction(2.0 / 3.0);
    // For a line out from A to B and a second one back, a third along is 2/3 of the first segment
    // and two thirds along is 1/3 of the second. Both are the same point, so the chain is not
    // closed.
    return !on_detail::pointsCoincide(start, a) && !on_detail::pointsCoincide(start, b) &&
           !on_detail::pointsCoincide(a, b);
}

ON_3dPoint ON_PolyCurve::PointAtFraction(double f) const
{
    const int count = Count();
    // With 3 segments and f = 0.5, f * count is 1.5: segment 1 at local 0.5. The clamp serves f =
    // 1, which would give index 3 and becomes segment 2 at local 1. At least one segment is
    // needed.
    const int s = std::clamp(static_cast<int>(f * count), 0, count - 1);
    const double local = f * count - s;
    // A nested chain answers 0 from GetNurbForm, so its point has to come from the same division
    // into equal shares.
    if (const ON_PolyCurve* nested = Cast(m_segment[s])) return nested->PointAtFraction(local);
    ON_NurbsCurve nurbs;
    if (!m_segment[s]->GetNurbForm(nurbs)) return ON_3dPoint();
    // The curve's domain runs between these two knots. A two-point line of order 2 has knots 0 and
    // 1, and they are its ends.
    const double t0 = nurbs.Knot(nurbs.Order() - 2), t1 = nurbs.Knot(nurbs.CVCount() - 1);
    return nurbs.PointAt(t0 + local * (t1 - t0));
}

int ON_PolyCurve::GetNurbForm(ON_NurbsCurve&, double) const { return 0; }

ON_3dPoint ON_PolyCurve::PointAtStart() const
{
    return m_segment.empty() ? ON_3dPoint() : m_segment.front()->PointAtStart();
}

ON_3dPoint ON_PolyCurve::PointAtEnd() const
{
    return m_segment.empty() ? ON_3dPoint() : m_segment.back()->PointAtEnd();
}

ON_Curve* ON_PolyCurve::DuplicateCurve() const { return new ON_PolyCurve(*this); }

ON_PolyCurve* ON_PolyCurve::Cast(ON_Object* object) { return dynamic_cast<ON_PolyCurve*>(object); }

const ON_PolyCurve* ON_PolyCurve::Cast(const ON_Object* object) { return dynamic_cast<const ON_PolyCurve*>(object); }

bool ON_PolyCurve::Transform(const ON_Xform& xform)
{
    // All or nothing: the segments are transformed as copies first.
    std::vector<ON_Curve*> moved;
    for (const ON_Curve* segment : m_segment) {
        ON_Curve* copy = segment->DuplicateCurve();
        // The failed copy is not in the list yet, so it is deleted apart from the finished ones.
        // Deleting null does nothing.
        if (!copy || !copy->Transform(xform)) {
            delete copy;
            for (ON_Curve* done : moved) delete done;
            return false;
        }
        moved.push_back(copy);
    }
    // The old segments go only once every copy has been transformed. The assignment copies the
    // pointers, which the chain then owns.
    DeleteSegments();
    m_segment = moved;
    return true;
}

unsigned int ON_PolyCurve::SizeOf() const
{
    std::size_t segments = ON_SizeOfArray(m_segment);
    for (const ON_Curve* segment : m_segment) segments += segment->SizeOf();
    return SizeOfWith(sizeof(ON_PolyCurve), segments);
}

bool ON_PolyCurve::GetBBox(double* boxmin, double* boxmax, bool grow) const
{
    // The union is gathered in a local box, and the caller's corners and the grow flag are left to
    // the final call.
    ON_BoundingBox box;
    for (const ON_Curve* segment : m_segment) box.Union(segment->BoundingBox());
    return ON_BoundingBoxToCorners(box, boxmin, boxmax, grow);
}

ON_BoundingBox ON_PolyCurve::TightBox() const
{
    ON_BoundingBox box;
    for (const ON_Curve* segment : m_segment) box.Union(segment->TightBox());
    return box;
}

bool ON_PolyCurve::Write(ON_BinaryArchive& archive) const
{
    // The count goes first and each segment follows as a whole object, so that Read can create the
    // right class for each.
    if (!archive.WriteInt(Count())) return false;
    for (const ON_Curve* segment : m_segment)
        if (!archive.WriteObject(*segment)) return false;
    return true;
}

bool ON_PolyCurve::Read(ON_BinaryArchive& archive)
{
    int count = 0;
    // Every segment takes at least a chunk header.
    if (!archive.ReadCount(&count, 8)) return false;
    // A count that cannot be read leaves the old segments in place. A failure further on leaves
    // the chain with the segments read so far.
    DeleteSegments();
    for (int i = 0; i < count; ++i) {
        ON_Object* object = nullptr;
        if (archive.ReadObject(&object) != 1) return false;
        ON_Curve* segment = ON_Curve::Cast(object);
        if (!segment || segment == this) {
            delete object;
            return false;
        }
        m_segment.push_back(segment);
    }
    return true;
}

// ---- Shape tests ----

namespace {

double gap(const ON_3dPoint& a, const ON_3dPoint& b) { return (a - b).Length(); }

} // namespace

bool ON_PolyCurve::IsLinear(double tolerance) const
{
    if (m_segment.empty()) return false;
    std::vector<ON_3dPoint> ends;
    for (std::size_t i = 0; i < m_segment.size(); ++i) {
        const ON_Curve* segment = m_segment[i];
        if (!segment->IsLinear(tolerance)) return false;
        // Written as a negated comparison so that a distance that is not a number fails too.
        if (i > 0 && !(gap(segment->PointAtStart(), ends.back()) <= tolerance)) return false;
        if (i == 0) ends.push_back(segment->PointAtStart());
        // The list holds the first start and then every end, so 3 segments give 4 points.
        ends.push_back(segment->PointAtEnd());
    }
    // Straight segments can still meet at an angle, so the joints are tested together.
    return on_detail::pointsRunStraight(ends, tolerance);
}

int ON_PolyCurve::IsPolyline(ON_SimpleArray<ON_3dPoint>* points) const
{
    if (m_segment.empty()) return 0;
    ON_SimpleArray<ON_3dPoint> corners;
    for (const ON_Curve* segment : m_segment) {
        ON_SimpleArray<ON_3dPoint> own;
        if (segment->IsPolyline(&own) < 2) return 0;
        // Each segment starts on the corner the one before ended on; that corner is kept once.
        if (corners.Count() > 0 && !on_detail::pointsCoincide(corners[corners.Count() - 1], own[0])) return 0;
        // The first segment gives all its points and later ones skip their first: segments of 3
        // and 2 points make 4 corners.
        for (int k = corners.Count() > 0 ? 1 : 0; k < own.Count(); ++k) corners.Append(own[k]);
    }
    // The caller's array is touched only on success, and the corners are added after what it
    // already holds.
    if (points)
        for (int k = 0; k < corners.Count(); ++k) points->Append(corners[k]);
    return corners.Count();
}

bool ON_PolyCurve::IsArc(const ON_Plane* plane, ON_ArcCurve* arc, double tolerance) const
{
    if (m_segment.empty()) return false;
    std::vector<ON_3dPoint> samples;
    for (const ON_Curve* segment : m_segment) {
        ON_ArcCurve own;
        if (!segment->IsArc(plane, &own, tolerance)) return false;
        std::vector<ON_3dPoint> points = on_detail::arcSamples(own, 16);
        if (!samples.empty() && !(gap(samples.back(), points.front()) <= tolerance)) return false;
        // Later segments leave out their first sample, which repeats the joint already stored.
        samples.insert(samples.end(), points.begin() + (samples.empty() ? 0 : 1), points.end());
    }
    on_detail::ArcFit fit;
    // Segments that are arcs of different circles, as in an S shape, pass the loop and are turned
    // down here.
    if (!on_detail::samplesFollowArc(samples, tolerance, plane, &fit)) return false;
    if (arc) on_detail::arcFromFit(fit, *arc);
    return true;
}
