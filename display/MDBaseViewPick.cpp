// Picking, region tests and object snaps of the view interface. Every measurement is the view state's, in the
// screen pixels of this interface's view (the active view for an interface without one), which the view state
// receives before each question.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "database/MCurve.h"
#include "display/MDBaseViewInterface.h"
#include "display/PickGeometry.h"
#include "display/SnapResult.h"
#include "display/ViewState.h"
#include "kernel/contours/point_in_trace.h"
#include "kernel/curves/arc_stroke.h"
#include "kernel/curves/intersections.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_copy.h"
#include "kernel/curves/trace_element.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/mesh/mesh_finalize.h"
#include "kernel/mesh/mesh_transform.h"
#include "kernel/shapes/arc_centre.h"
#include "kernel/shapes/trace_plane.h"

namespace {

// Screen pixels within which a pick hits.
constexpr double kPickDistance = 5.0;

// The view state's distance from the pick to a point or segment.
double Measure(const CViewState* state, const void* pick, const Point3& a, const Point3& b)
{
    // The view state takes coordinates as plain triples, so both points are copied out. A caller
    // after the distance to a single point passes it as both ends.
    const double first[3] = {a.x, a.y, a.z}, second[3] = {b.x, b.y, b.z};
    return state->PickDistance(first, second, pick, nullptr);
}

// A measured distance that counts as a hit: the view state's -1 measures nothing.
bool Near(double distance) { return distance >= 0.0 && distance < kPickDistance; }

// Each consecutive pair of the points measured; true at the first hit. *distance holds the last one measured.
bool PickChain(const CViewState* state, const void* pick, const Point3* points, int count, double* distance)
{
    // The -1 start matches the view state's own answer for nothing measured. With a count of 0
    // neither branch below runs, so the result is false and *distance keeps what the caller put
    // there.
    double last = -1.0;
    bool hit = false;
    if (count == 1) {
        last = Measure(state, pick, points[0], points[0]);
        hit = Near(last);
    }
    // The search stops at the first segment within the limit, not the nearest: for segments at 7,
    // 4 and 1 pixels it ends at the second and reports 4.
    for (int i = 1; i < count && !hit; ++i) {
        last = Measure(state, pick, points[i - 1], points[i]);
        hit = Near(last);
    }
    // After a miss this is the last segment's distance, not the smallest: 9, 6 and 30 give 30. It
    // can also be -1, so the value means a hit only together with a true result.
    if (distance && count > 0) *distance = last;
    return hit;
}

const Point3* PointsOf(const ElemArray* points)
{
    // The element size is the only evidence that the array holds Point3 records, so it is checked
    // before the cast. A null array and an array of another element size both come back as null,
    // which the callers treat as no hit.
    return points && points->elemSize == int(sizeof(Point3)) ? static_cast<const Point3*>(points->data) : nullptr;
}

// A deep copy of a trace, freed with the holder.
struct TraceCopy {
    Trace* trace = nullptr;
    explicit TraceCopy(Trace* source)
    {
        // A null source and a failed copy both end as a null trace, so users test the trace before
        // use and the destructor then has nothing to free.
        if (!source || TRCFIXCopyTrace(source, &trace) != KRT_OK) trace = nullptr;
    }
    ~TraceCopy()
    {
        if (trace) LSTDestroy(&trace);
    }
    // Two holders of one trace would both destroy it, hence no copying.
    TraceCopy(const TraceCopy&) = delete;
    TraceCopy& operator=(const TraceCopy&) = delete;
};

// The unit normal of a trace's plane; a straight trace counts as lying in the xy plane.
bool PlaneNormal(Trace* trace, Point3* normal)
{
    int planar = 0;
    const int status = TRACEGetPlaneNormal(1e-6, trace, &planar, normal);
    if (status == KRT_ERR_COLLINEAR) {
        *normal = {0, 0, 1};
        return true;
    }
    return status == KRT_OK;
}

} // namespace

// Null without a view state, which each caller answers with false. The pick view is changed even
// though the method is const, because const covers the pointer and not the state it points to.
CViewState* MDBaseViewInterface::PickState() const
{
    if (!m_viewState) return nullptr;
    m_viewState->SetPickView(m_view ? m_view : m_viewState->GetActiveView());
    return m_viewState;
}

// The points are joined in order and the last is not joined to the first, so a closed outline has
// to repeat its first point at the end to have its closing side tested.
bool MDBaseViewInterface::PickCurve(const ElemArray* points, const void* pick, double* distance)
{
    const CViewState* state = PickState();
    const Point3* p = PointsOf(points);
    if (!state || !pick || !p) return false;
    return PickChain(state, pick, p, points->count, distance);
}

bool MDBaseViewInterface::PickSurface(const Mesh* mesh, const void* pick, double* distance)
{
    const CViewState* state = PickState();
    if (!state || !pick || !mesh) return false;
    // DBL_MAX doubles as the mark for no hit: it is what *distance holds after a miss and what the
    // return value is tested against. The early return above leaves *distance untouched.
    double best = DBL_MAX;
    if (distance) *distance = best;
    for (int i = 0; i < mesh->trianglecount; ++i) {
        const MeshTriangle& triangle = mesh->triangles[i];
        if (triangle.flags & MESH_TRIANGLE_FLAGGED) continue;
        MeshVertex* corners[3] = {nullptr, nullptr, nullptr};
        // Zero is success here. A triangle whose corners cannot all be fetched is passed over,
        // since the three pointers are dereferenced next.
        if (MESHGetTriangleVertices(&triangle, corners) != 0 || !corners[0] || !corners[1] || !corners[2]) continue;
        const double points[3][3] = {{corners[0]->x, corners[0]->y, corners[0]->z},
                                     {corners[1]->x, corners[1]->y, corners[1]->z},
                                     {corners[2]->x, corners[2]->y, corners[2]->z}};
        int hit = 0;
        const double d = state->PickTriangleDistance(points, pick, &hit);
        if (hit && d >= 0.0 && d < best) {
            best = d;
            // One hit settles the answer, so the distance reported belongs to the first triangle
            // hit in array order and need not be the mesh's smallest.
            break;
        }
    }
    if (distance) *distance = best;
    return best != DBL_MAX;
}

bool MDBaseViewInterface::CurveInRegion(Trace* region, Trace* curve)
{
    const CViewState* state = PickState();
    if (!state || !region || !curve) return false;
    Csys frame;
    state->GetPickFrame(&frame);
    // The kernel takes both traces into the frame and back; copies keep the callers' traces bit for bit.
    const TraceCopy regionCopy(region), curveCopy(curve);
    if (!regionCopy.trace || !curveCopy.trace) return false;
    int inside = 0;
    // The call must succeed and also set the flag: a kernel failure reads as not inside.
    return TRCQAllPointsInside(&frame, regionCopy.trace, curveCopy.trace, &inside) == KRT_OK && inside != 0;
}

bool MDBaseViewInterface::SurfaceInRegion(Trace* region, const Mesh* mesh)
{
    const CViewState* state = PickState();
    if (!state || !region || !mesh) return false;
    Csys frame;
    state->GetPickFrame(&frame);
    int inside = 0;
    return MESHIsInsideTrace(&frame, region, mesh, &inside) == KRT_OK && inside != 0;
}

bool MDBaseViewInterface::SnapCurve(int modes, const void* pick, Trace* curve, SnapResult* result)
{
    CViewState* state = PickState();
    if (!state || !pick || !curve || !result) return false;
    double tolerance = 0.1;
    state->GetPickTolerance(&tolerance);
    // This is the upper bound for a candidate, and kPickDistance is not applied in this method.
    // True therefore says only that some candidate could be measured, and the caller judges from
    // result->distance whether it is close enough.
    double best = 100000;
    bool found = false;
    // A strictly nearer candidate replaces the result: ties keep the earlier one.
    const auto offer = [&](const Point3& point, int kind) {
        const double d = Measure(state, pick, point, point);
        // Besides the view state's -1, the negated comparison turns away a distance that is not a
        // number.
        if (d < 0.0 || !(d < best)) return;
        best = d;
        result->point = point;
        result->distance = d;
        result->kind = kind;
        found = true;
    };
    Point3 point{}, tangent{};
    // The loop below offers only pts[0] of each element, so this point is fetched separately.
    // Being offered first, it is kept over an element point at the same distance. The tangent is
    // filled in by the call but not needed.
    if ((modes & SNAP_END) && TRACEGetPointTangent(1, curve, &point, &tangent) == KRT_OK) offer(point, SNAP_END);
    // Only a closed trace offers its centroid. It comes before the arc centres, so one of those
    // replaces it only when strictly nearer.
    if ((modes & SNAP_CENTRE) && TRCQIsClosed3D(curve) && G3DTraceCentroid(curve, &point) == KRT_OK)
        offer(point, SNAP_CENTRE);
    RNode* cursor = nullptr;
    TraceEle ele{};
    // A null cursor starts the walk, and each call moves it on and refills ele until the return
    // value is no longer 1.
    while (TRACENextElement(curve, &cursor, &ele) == 1) {
        if (modes & SNAP_END) offer(ele.pts[0]->pos, SNAP_END);
        if ((modes & SNAP_MIDDLE) && ele.kind != TELE_POINT) {
            TRACEElementMidpoint(&ele, &point);
            offer(point, SNAP_MIDDLE);
        }
        // Quadrants and arc centres apply to arcs and circles only. A snap meant for other kinds
        // of element has to stand above this line.
        if (ele.kind != TELE_ARC && ele.kind != TELE_CIRCLE) continue;
        if (modes & SNAP_QUADRANT) {
            Point3 quadrants[4];
            int count = 0;
            TRACEElementQuadrantPoints(&ele, quadrants, &count);
            // The second bound keeps the read inside the array whatever count comes back.
            for (int k = 0; k < count && k < 4; ++k) offer(quadrants[k], SNAP_QUADRANT);
        }
        if ((modes & SNAP_CENTRE) && SHAPEArcCenter(ele.pts[0], ele.pts[1], ele.pts[2], &point) == KRT_OK)
            offer(point, SNAP_CENTRE);
    }
    return found;
}

bool MDBaseViewInterface::SnapCurveIntersection(void*, int modes, const void* pick, Trace* first, Trace* second,
                                                SnapResult* result)
{
    // Tested before PickState, so a call without this mode leaves the view state's pick view
    // alone.
    if (!(modes & SNAP_INTERSECTION)) return false;
    CViewState* state = PickState();
    if (!state || !pick || !first || !second || !result) return false;
    Point3 na{}, nb{};
    if (!PlaneNormal(first, &na) || !PlaneNormal(second, &nb)) return false;
    // Crossings are found in xy: they mean something only for curves in parallel planes.
    if (!TOLEqualWithin(std::fabs(na.x * nb.x + na.y * nb.y + na.z * nb.z), 1.0, 1e-6)) return false;
    int cross = 0;
    if (TRCQTracesCross(1e-14, first, second, &cross) != KRT_OK || !cross) return false;
    ElemArray* crossings = nullptr;
    // The array belongs to this method from here on. The code below has a single way out, through
    // ARRFree; a return added in between would leak it.
    if (ARRCreate(sizeof(Intersection), 5, 10, &crossings) != KRT_OK) return false;
    bool found = false;
    if (TRCQIntersectTraces(first, second, crossings) == KRT_OK) {
        double best = 1000000;
        const auto* items = static_cast<const Intersection*>(crossings->data);
        for (int i = 0; i < crossings->count; ++i) {
            const Point3& point = items[i].first.point;
            const double d = Measure(state, pick, point, point);
            // The rule is the one in SnapCurve: unmeasured points are skipped and ties keep the
            // earlier crossing.
            if (d < 0.0 || !(d < best)) continue;
            best = d;
            result->point = point;
            result->distance = d;
            result->kind = SNAP_INTERSECTION;
            found = true;
        }
    }
    ARRFree(crossings);
    return found;
}

bool MDBaseViewInterface::SnapMeshVertex(int, int windowX, int windowY, const Mesh* mesh, SnapResult* result)
{
    const CViewState* state = PickState();
    if (!state || !mesh || !result) return false;
    double best = 1000000;
    const MeshVertex* nearest = nullptr;
    for (int i = 0; i < mesh->vertexcount; ++i) {
        const MeshVertex& vertex = mesh->vertices[i];
        if (!MESHIsFeatureVertex(&vertex)) continue;
        double x = 0, y = 0;
        // A vertex behind a perspective camera has no place on the screen.
        if (!state->ProjectToScreen({vertex.x, vertex.y, vertex.z}, &x, &y)) continue;
        // The larger of the two offsets is the distance, not the straight line: 3 pixels across
        // and 4 down count as 4, not 5. The region of equal distance is thus a square around the
        // cursor.
        const double d = std::max(std::fabs(x - windowX), std::fabs(y - windowY));
        if (d < best) {
            best = d;
            nearest = &vertex;
        }
    }
    // The result is written only after the whole search, so a failed one leaves it as the caller
    // had it.
    if (!nearest) return false;
    result->point = {nearest->x, nearest->y, nearest->z};
    result->distance = best;
    // These are the cursor coordinates passed in, not the vertex's place on the screen, while
    // result->point is the vertex in model coordinates.
    result->windowX = windowX;
    result->windowY = windowY;
    result->kind = SNAP_END;
    // The result borrows the caller's mesh, so this pointer is good only while that mesh exists.
    result->object = const_cast<Mesh*>(mesh);
    result->objectType = 16;
    return true;
}

bool MDBaseViewInterface::HitTestArc(int kind, const Point3* p1, const Point3* p2, const Point3* p3, int,
                                     const void* pick, double* distance)
{
    const CViewState* state = PickState();
    // All three points are required, even for the kinds below that measure only one or two of
    // them.
    if (!state || !pick || !p1 || !p2 || !p3) return false;
    // The kind is a set of bits and the first group that matches wins: 0x120 carries 0x100 and
    // 0x20, and is stroked by ARCTessellate because the arc bits are tested first.
    if (kind & (0x100 | 0x200 | 0x40 | 0x20)) {
        double tolerance = 0.01;
        TOLGet(TOL_ARC, &tolerance);
        ElemArray* scratch = nullptr;
        // The points are used in place and not freed here, unlike the crossings that
        // SnapCurveIntersection creates for itself.
        ARCGetScratchPoints(&scratch);
        if (!scratch) return false;
        const int status = (kind & (0x100 | 0x200)) ? ARCTessellate(tolerance, p1, p2, p3, scratch)
                                                   : ARCTessellateCircle(tolerance, p1, p2, p3, scratch);
        // A single point makes no segment, so this counts as a miss and *distance is not written.
        if (status != KRT_OK || scratch->count < 2) return false;
        return PickChain(state, pick, static_cast<const Point3*>(scratch->data), scratch->count, distance);
    }
    if (kind & (0x10 | 0x8 | 0x1 | 0x2 | 0x4)) {
        const Point3 segment[2] = {*p1, *p2};
        return PickChain(state, pick, segment, 2, distance);
    }
    if (kind & 0x2000) return PickChain(state, pick, p1, 1, distance);
    // An exact comparison, not a bit test: 0x401 has already been taken as a segment above. A hit
    // from PickSegmentHit returns without writing *distance; otherwise p1 alone is measured.
    if (kind == 0x400) {
        const double a[3] = {p1->x, p1->y, p1->z}, b[3] = {p2->x, p2->y, p2->z};
        if (state->PickSegmentHit(a, b, pick, nullptr) > 0) return true;
        return PickChain(state, pick, p1, 1, distance);
    }
    return false;
}

bool MDBaseViewInterface::HitTestPoints(int kind, Point3* p1, Point3* p2, Point3* p3, int, Trace* region)
{
    const CViewState* state = PickState();
    if (!state || kind == 0x400) return false;
    Csys frame;
    state->GetPickFrame(&frame);
    bool selected = false;
    // The call reports success as 0 and its answer in selected, and both are needed. Kind 0x400
    // never gets this far.
    return PICKArcPointsInRegion(&frame, region, kind, p1, p2, p3, &selected) == 0 && selected;
}

bool MDBaseViewInterface::HitTestPolygon(int kind, const ElemArray* points, const void* pick, double* distance)
{
    const CViewState* state = PickState();
    const Point3* p = PointsOf(points);
    // The order matters: p is null whenever points is null, so the count is read only from a real
    // array. As in PickCurve, the last point is not joined to the first.
    if (!state || !pick || !p || kind == 0x400 || points->count < 2) return false;
    return PickChain(state, pick, p, points->count, distance);
}

bool MDBaseViewInterface::HitTestPointList(int spare, ElemArray* points, Trace* region)
{
    const CViewState* state = PickState();
    if (!state) return false;
    Csys frame;
    state->GetPickFrame(&frame);
    bool selected = false;
    return PICKPointsInRegion(&frame, region, spare, points, &selected) == 0 && selected;
}

bool MDBaseViewInterface::MapObjectPair(int, const void* pick, const CurveIntersectionPair* pair,
                                        SnapResult* result) const
{
    if (!pair || !result) return false;
    const CViewState* state = PickState();
    if (!state) return false;
    // Both sides must have an owner that is live and not hidden, or the result stays untouched.
    // Passing this loop also proves pair->first non-null, which the code after it relies on.
    for (const CurveIntersectionItem* side : {pair->first, pair->second}) {
        const MCurve* curve = side ? side->owner : nullptr;
        if (!curve || !curve->IsLive() || curve->IsHidden()) return false;
    }
    const Point3 point = pair->first->point;
    // The distance is stored as measured, with no pixel limit, so -1 can reach the caller along
    // with a true result.
    result->distance = Measure(state, pick, point, point);
    result->point = point;
    result->kind = SNAP_INTERSECTION;
    return true;
}
