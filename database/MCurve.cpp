/*
 * Implements the model's curve object over a GCurve wrapper that it owns: drawing, picking,
 * snapping, shape classification, centre and radius, and intersections with other curves. Display
 * work goes through the view interface; drawing and picking hand it a tessellated polyline, while
 * region tests and snaps hand it the trace itself. FindIntersections ties two curves together:
 * each owns an item per crossing, and a pair in the caller's list points to both items.
 * ReleaseItems and ReleaseGeometry undo those links from either end, so pair and curves may go in
 * any order.
 */
#include "database/MCurve.h"

#include <new>

#include "database/GCurve.h"
#include "database/MDataBase.h"
#include "display/MDBaseViewInterface.h"
#include "kernel/curves/intersections.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/arc_centre.h"
#include "kernel/shapes/trace_plane.h"
#include "platform/mfc/CArchive.h"

// Creating an object by its run-time class uses the default constructor, which leaves the curve
// without a wrapper.
IMPLEMENT_SERIAL(MCurve, MWire, 1)

namespace {

// Whether the trace has a plane: a trace of collinear points counts as planar (in XY); any other failure does not.
bool hasPlane(Trace* trace)
{
    int planar = 0;
    Point3 normal{};
    const int status = TRACEGetPlaneNormal(1e-6, trace, &planar, &normal);
    return status == KRT_OK || status == KRT_ERR_COLLINEAR;
}

// Takes the item out of its curve's list.
void unlistItem(CurveIntersectionItem* item)
{
    // An item that is no longer in the list is left alone, since Find then gives a null position.
    if (!item->owner) return;
    CObList& items = item->owner->GetIntersectionItems();
    if (POSITION at = items.Find(item)) items.RemoveAt(at);
}

} // namespace

// Each item leaves its curve's list before it is deleted; otherwise that curve's ReleaseGeometry
// would delete it again. A slot is null when its curve was released first, and such a slot is
// skipped.
void CurveIntersectionPair::ReleaseItems()
{
    for (CurveIntersectionItem** slot : {&first, &second}) {
        if (!*slot) continue;
        unlistItem(*slot);
        delete *slot;
        *slot = nullptr;
    }
}

MCurve::MCurve() : m_wrapper(nullptr), m_parameter(-1.0), m_intersectionItems(10) { Init(nullptr); }

MCurve::MCurve(Trace* trace, MDataBase* owner) : m_wrapper(nullptr), m_parameter(-1.0), m_intersectionItems(10)
{
    // Init must come first because it sets the wrapper to null and the type flags to the plain
    // curve type. ClassifyShape must come last because it reads the trace through the wrapper.
    Init(owner);
    m_wrapper = new GCurve(trace);
    AddTypeFlags(ClassifyShape());
}

MCurve::~MCurve() { MCurve::ReleaseGeometry(); }

// Nothing of the curve goes through the archive, and the base class's version is not called
// either.
void MCurve::Serialize(CArchive&) {}

void MCurve::Init(MDataBase* owner)
{
    SetTypeFlags(MTYPE_CURVE);
    m_parameter = -1.0;
    // The wrapper is dropped without being deleted, so Init is only for a curve that holds none
    // yet.
    m_wrapper = nullptr;
    InitGraphic(owner);
}

// ---- Geometry slots ----

void MCurve::ReleaseGeometry()
{
    delete m_wrapper;
    m_wrapper = nullptr;
    while (!m_intersectionItems.IsEmpty()) {
        CurveIntersectionItem* item = static_cast<CurveIntersectionItem*>(m_intersectionItems.RemoveHead());
        // The pair outlives the item, so its slot is cleared here and a later ReleaseItems does
        // not touch freed memory. The partner item stays in the other curve's list, and the pair
        // itself stays with whoever holds it.
        if (CurveIntersectionPair* pair = item->pair) {
            if (pair->first == item) pair->first = nullptr;
            if (pair->second == item) pair->second = nullptr;
        }
        delete item;
    }
}

void MCurve::TransformByFrame(int direction, const Csys* frame)
{
    if (m_wrapper) m_wrapper->TransformByFrame(direction, frame);
}

GObject* MCurve::GetGeometry() const { return m_wrapper; }

// A wrapper of another kind is ignored and the present one kept. The wrapper held before is not
// deleted on either path, so the caller has to see to it.
void MCurve::SetGeometry(GObject* geometry)
{
    if (!geometry) {
        m_wrapper = nullptr;
        return;
    }
    if (GCurve* curve = dynamic_cast<GCurve*>(geometry)) m_wrapper = curve;
}

Trace* MCurve::GetKernelObject() const { return m_wrapper ? m_wrapper->GetTrace() : nullptr; }

MGraphic* MCurve::Clone() { return CloneOver<MCurve>(m_wrapper); }

bool MCurve::SnapIntersection(int modes, const void* pick, MCurve* other, SnapResult* result)
{
    MDBaseViewInterface* view = GetViewInterface();
    Trace* trace = GetKernelObject();
    Trace* otherTrace = other ? other->GetKernelObject() : nullptr;
    if (!view || !trace || !otherTrace) return false;
    // The test above has already turned away a null other curve, which has no trace, so it can be
    // used here.
    if (!IsSelectable() || !IsVisible() || !other->IsSelectable() || !other->IsVisible()) return false;
    return view->SnapCurveIntersection(this, modes, pick, trace, otherTrace, result);
}

// ---- Drawing, picking, regions and snaps ----

namespace {

// The database's display options: the two curve switches and the tessellation tolerance.
struct CurveOptions {
    BYTE showStart = 0, showDirection = 0;
    double tolerance = 0.1;
};

// A curve without an owning database gets the defaults: both switches off and a tolerance of 0.1.
CurveOptions OptionsOf(const MCurve& curve)
{
    CurveOptions options;
    if (curve.GetOwner()) curve.GetOwner()->GetSnapOptions(&options.showStart, &options.showDirection, &options.tolerance);
    return options;
}

} // namespace

bool MCurve::DrawWithColor(const ColorRGB16* colour, int style, int flags)
{
    MDBaseViewInterface* view = GetViewInterface();
    if (!view || !m_wrapper || !GetKernelObject() || !colour || !IsVisible()) return false;
    const CurveOptions options = OptionsOf(*this);
    ElemArray* points = nullptr;
    // The polyline lies in the thread's shared array: it is not freed here and must be used before
    // another curve is tessellated.
    m_wrapper->Tessellate(options.tolerance, &points);
    Point3 start{}, middle{}, tangent{};
    m_wrapper->GetDirectionMarks(&start, &middle, &tangent);
    // The view is given the address of a local copy, so the caller's colour cannot change.
    ColorRGB16 drawn = *colour;
    return view->DrawCurve(points, options.showStart != 0, options.showDirection != 0, &start, &middle, &tangent,
                           &drawn, style, flags) == 0;
}

bool MCurve::Draw(int flags)
{
    ColorRGB16 colour{};
    GetDisplayColor(&colour);
    return DrawWithColor(&colour, GetStyle(), flags);
}

bool MCurve::Pick(const void* pick, double* distance)
{
    if (!GetKernelObject()) return false;
    if (!IsSelectable() || !IsVisible()) {
        // The distance is set to -1 only for a curve that is hidden or not selectable. Without a
        // trace or a view it keeps the caller's value.
        if (distance) *distance = -1.0;
        return false;
    }
    MDBaseViewInterface* view = GetViewInterface();
    if (!view) return false;
    ElemArray* points = nullptr;
    m_wrapper->Tessellate(OptionsOf(*this).tolerance, &points);
    return view->PickCurve(points, pick, distance);
}

bool MCurve::IsInRegion(Trace* region)
{
    MDBaseViewInterface* view = GetViewInterface();
    Trace* trace = GetKernelObject();
    if (!view || !trace || !IsSelectable() || !IsVisible()) return false;
    return view->CurveInRegion(region, trace);
}

bool MCurve::Snap(int modes, const void* pick, SnapResult* result)
{
    MDBaseViewInterface* view = GetViewInterface();
    Trace* trace = GetKernelObject();
    if (!view || !trace || !IsSelectable() || !IsVisible()) return false;
    return view->SnapCurve(modes, pick, trace, result);
}

// ---- Curve measures ----

int MCurve::ClassifyShape() const
{
    Trace* trace = GetKernelObject();
    if (!trace) return 0;
    int bits = 0;
    int points = 0, lines = 0, arcs = 0, circles = 0;
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(trace, &cursor, &ele)) {
        switch (ele.kind) {
        case TELE_POINT:
            bits |= MTYPE_SHAPE_POINT;
            ++points;
            break;
        case TELE_LINE:
            bits |= MTYPE_SHAPE_LINE;
            ++lines;
            break;
        case TELE_ARC:
            bits |= MTYPE_SHAPE_ARC;
            ++arcs;
            break;
        case TELE_CIRCLE:
            bits |= MTYPE_SHAPE_CIRCLE;
            ++circles;
            break;
        default: break;
        }
    }
    // The bits tell which kinds occur and the counts how often, so a single shape needs one kind
    // and one element. One line is a line and three lines are a polyline, but two arcs, or a line
    // with an arc, give 0, as does an empty trace.
    if (bits == MTYPE_SHAPE_POINT && points == 1) return MTYPE_SHAPE_POINT;
    if (bits == MTYPE_SHAPE_ARC && arcs == 1) return MTYPE_SHAPE_ARC;
    if (bits == MTYPE_SHAPE_CIRCLE && circles == 1) return MTYPE_SHAPE_CIRCLE;
    if (bits == MTYPE_SHAPE_LINE && lines == 1) return MTYPE_SHAPE_LINE;
    if (bits == MTYPE_SHAPE_LINE && lines > 1) return MTYPE_SHAPE_POLYLINE;
    return 0;
}

double MCurve::ComputeCenterAndRadius(Point3* centre) const
{
    Trace* trace = GetKernelObject();
    if (!trace || !centre) return -1.0;
    const int shape = ClassifyShape();
    if (shape == MTYPE_SHAPE_ARC || shape == MTYPE_SHAPE_CIRCLE) {
        RNode* cursor = nullptr;
        TraceEle ele{};
        // ClassifyShape has found exactly one element of this kind, so the first one gives the
        // three points that fix the circle.
        if (!TRACENextElement(trace, &cursor, &ele)) return -1.0;
        // Collinear points have no circle through them: the curve has no centre.
        Point3 found{};
        if (SHAPEArcCenter(ele.pts[0], ele.pts[1], ele.pts[2], &found) != KRT_OK) return -1.0;
        *centre = found;
        return ptDist(ele.pts[0]->pos, found);
    }
    // Any other closed curve gets its centroid as centre and the distance from there to its start
    // point as radius. A square of side 2 that starts at a corner gives about 1.414. The centre is
    // written only once every step has succeeded, so a result of -1 leaves it untouched.
    if (!TRCQIsClosed3D(trace)) return -1.0;
    Point3 centroid{};
    if (G3DTraceCentroid(trace, &centroid) != KRT_OK) return -1.0;
    Point3 start{}, tangent{};
    if (TRACEGetPointTangent(0, trace, &start, &tangent) != KRT_OK) return -1.0;
    *centre = centroid;
    return ptDist(centroid, start);
}

void MCurve::FindIntersections(MCurve* other, CObList* pairs)
{
    // A curve is not intersected with itself, nor below with another curve object that holds the
    // same trace.
    if (!other || other == this || !pairs) return;
    Trace* mine = GetKernelObject();
    Trace* theirs = other->GetKernelObject();
    if (!mine || !theirs || mine == theirs) return;
    if (!hasPlane(mine) || !hasPlane(theirs)) return;
    int cross = 0;
    // The crossing test comes first, so curves that do not cross cost no array and leave the list
    // as it was.
    if (TRCQTracesCross(1e-14, mine, theirs, &cross) != KRT_OK || !cross) return;
    ElemArray* found = nullptr;
    if (ARRCreate(static_cast<int>(sizeof(Intersection)), 5, 10, &found) != KRT_OK) return;
    TRCQIntersectTraces(mine, theirs, found);
    // The data pointer is taken only after the call that fills the array.
    const Intersection* records = static_cast<const Intersection*>(found->data);
    for (int k = 0; k < found->count; ++k) {
        CurveIntersectionItem* asking = new (std::nothrow) CurveIntersectionItem();
        CurveIntersectionItem* partner = new (std::nothrow) CurveIntersectionItem();
        CurveIntersectionPair* pair = new (std::nothrow) CurveIntersectionPair();
        // A crossing is recorded whole or not at all: deleting a null pointer does nothing, so
        // whichever parts were made are freed. Pairs from earlier crossings stay in place.
        if (!asking || !partner || !pair) {
            delete asking;
            delete partner;
            delete pair;
            break;
        }
        asking->owner = this;
        partner->owner = other;
        // Both items take the point from the first half of the record, so the two curves hold
        // exactly the same coordinates.
        asking->point = partner->point = records[k].first.point;
        asking->pair = partner->pair = pair;
        pair->first = asking;
        pair->second = partner;
        // From here each curve owns its item, and the caller's list holds the pair. Two crossings
        // add two items to each curve and two pairs to the list, after anything already there.
        m_intersectionItems.AddTail(asking);
        other->m_intersectionItems.AddTail(partner);
        pairs->AddTail(pair);
    }
    ARRFree(found);
}
