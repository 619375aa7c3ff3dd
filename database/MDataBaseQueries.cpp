// Read-only questions to the model database and its small list utilities:
// counts of live objects, look-ups by position, kernel record and host id,
// boxes, filters by geometry, colour and layer.

#include <cmath>
#include <cstring>
#include <new>

#include "database/MCurve.h"
#include "database/MDataBase.h"
#include "database/MSurface.h"
#include "framework/KdrDoc.h"
#include "framework/Layer.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/box.h"
#include "kernel/mesh/mesh_query.h"
#include "platform/mfc/afx_message_box.h"
#include "platform/opennurbs/ON_UUID.h"

namespace {

constexpr UINT IDS_OBJECT_LAYER_GONE = 62612;
// Widens both ends of the radius range, so a search with low equal to high still finds its curves:
// 5 to 5 accepts anything strictly between 4.999999 and 5.000001.
constexpr double RADIUS_TOLERANCE = 1e-6;
// Serves twice in SelectCurvesParallelToFrame: as the tolerance given to the plane test and as the
// allowed distance of the absolute cosine from 1. As an angle the latter is about 0.0014 radians,
// or 0.08 degrees.
constexpr double PARALLEL_TOLERANCE = 1e-6;

// The cast is unchecked, so the list may hold only MObject entries or nulls; nulls and dead
// objects are passed over.
int countLive(const CObList& list)
{
    int count = 0;
    for (POSITION at = list.GetHeadPosition(); at != nullptr;) {
        const MObject* object = static_cast<const MObject*>(list.GetNext(at));
        if (object && object->IsLive()) ++count;
    }
    return count;
}

// Calls fn(object, index) for each live object of the list with its position among the live ones; stops at the
// first call that answers true and returns that object's live position, else -1.
template <typename Fn>
int findLive(const CObList& list, Fn fn)
{
    // Only live objects advance the index: in a list of live, dead, live, the third entry has
    // index 1.
    int index = 0;
    for (POSITION at = list.GetHeadPosition(); at != nullptr;) {
        MObject* object = static_cast<MObject*>(list.GetNext(at));
        if (!object || !object->IsLive()) continue;
        if (fn(object)) return index;
        ++index;
    }
    return -1;
}

MCurve* asCurve(MObject* object)
{
    // The type flag is tested first and the runtime class second; an object that fails either
    // gives null, so callers need just one null test.
    return object && (object->GetTypeFlags() & MTYPE_CURVE) ? DYNAMIC_DOWNCAST(MCurve, object) : nullptr;
}

MSurface* asSurface(MObject* object)
{
    return object && (object->GetTypeFlags() & MTYPE_SURFACE) ? DYNAMIC_DOWNCAST(MSurface, object) : nullptr;
}

// Layers are compared by address, so a different layer object with equal contents does not match.
// Null entries and dead objects never reach `fn`.
template <typename Fn>
void forEachLiveOnLayer(const CObList& list, const CLayer* layer, Fn fn)
{
    for (POSITION at = list.GetHeadPosition(); at != nullptr;) {
        MGraphic* object = static_cast<MGraphic*>(list.GetNext(at));
        if (object && object->IsLive() && object->GetLayer() == layer) fn(object);
    }
}

} // namespace

// ---- Counts ----

int MDataBase::GetSelectedCurveCount() const { return countLive(m_curveSelection); }

int MDataBase::GetSelectedSurfaceCount() const { return countLive(m_surfaceSelection); }

int MDataBase::GetTriangleCount() const
{
    int total = 0;
    for (POSITION at = m_surfaceList.GetHeadPosition(); at != nullptr;) {
        MSurface* surface = asSurface(static_cast<MObject*>(m_surfaceList.GetNext(at)));
        // A null entry, an entry that is no surface, a dead surface and one without a mesh all end
        // as a null mesh and add nothing to the total.
        const Mesh* mesh = surface && surface->IsLive() ? surface->GetKernelObject() : nullptr;
        int32_t triangles = 0, down = 0, flagged = 0;
        // The other two figures are required by the call but not used here; a mesh whose
        // statistics call returns non-zero is left out of the sum.
        if (mesh && MESHGetTriangleStats(mesh, &triangles, &down, &flagged) == 0) total += triangles;
    }
    return total;
}

// ---- Look-ups ----

bool MDataBase::GetCurveHostObjectId(const MObject* object, unsigned char id[16]) const
{
    // Cleared before any test, so a false return from the checks below leaves sixteen zero bytes
    // and not the caller's old contents. The size is spelled out because an array parameter is a
    // pointer, and sizeof would give the pointer's size.
    std::memset(id, 0, 16);
    // Restricts the answer to live members of the master curve list; a surface, or a curve not in
    // that list, gives false.
    if (!object || !object->IsLive() || IndexIn(m_curveList, object) < 0) return false;
    ON_UUID uuid;
    if (!GetHostObjectUuid(object, &uuid)) return false;
    static_assert(sizeof(ON_UUID) == 16, "a host id is 16 bytes");
    std::memcpy(id, &uuid, 16);
    return true;
}

bool MDataBase::FindObjectsByHostId(const unsigned char id[16], CObList* objects)
{
    if (!objects) return false;
    // Earlier contents are dropped before the search, so the list never mixes two queries.
    // RemoveAll empties the list without deleting the objects it pointed to.
    objects->RemoveAll();
    ON_UUID uuid;
    std::memcpy(&uuid, id, 16);
    return CollectObjectsOfHostUuid(uuid, objects);
}

// The index counts every entry, dead ones included, so it is not interchangeable with the result
// of IndexOfLiveCurve. With a dead curve followed by a live one, IndexOfLiveCurve gives 0 for the
// live curve, while GetCurveAt(0) returns the dead one.
MObject* MDataBase::GetCurveAt(int index)
{
    // Must come before FindIndex, which gives a null position for an index past the end, and GetAt
    // may not be called with that.
    if (index < 0 || index >= m_curveList.GetCount()) return nullptr;
    return static_cast<MObject*>(m_curveList.GetAt(m_curveList.FindIndex(index)));
}

int MDataBase::IndexOfLiveCurve(const MObject* object) const
{
    if (!object) return -1;
    return findLive(m_curveList, [object](MObject* listed) { return listed == object; });
}

// Matches the trace by address, not by geometry, and returns a position among the live curves, or
// -1.
int MDataBase::IndexOfCurveByTrace(const Trace* trace) const
{
    return findLive(m_curveList, [trace](MObject* listed) {
        const MCurve* curve = DYNAMIC_DOWNCAST(MCurve, listed);
        return curve && curve->GetKernelObject() == trace;
    });
}

MObject* MDataBase::FindCurveByTrace(const Trace* trace) const
{
    for (POSITION at = m_curveList.GetHeadPosition(); at != nullptr;) {
        MCurve* curve = asCurve(static_cast<MObject*>(m_curveList.GetNext(at)));
        if (curve && curve->IsLive() && curve->GetKernelObject() == trace) return curve;
    }
    return nullptr;
}

MObject* MDataBase::FindSurfaceByMesh(const Mesh* mesh) const
{
    for (POSITION at = m_surfaceList.GetHeadPosition(); at != nullptr;) {
        MSurface* surface = asSurface(static_cast<MObject*>(m_surfaceList.GetNext(at)));
        if (surface && surface->IsLive() && surface->GetKernelObject() == mesh) return surface;
    }
    return nullptr;
}

// ---- List utilities ----

CObList* MDataBase::AppendObjects(CObList* destination, const CObList* source)
{
    // The destination is handed back in every case, so a null destination returns null. Only
    // pointers are copied, and both lists then refer to the same objects. The two lists must
    // differ: with two or more entries, appending to the list being walked would keep its end out
    // of reach.
    if (!destination || !source || source->IsEmpty()) return destination;
    for (POSITION at = source->GetHeadPosition(); at != nullptr;) destination->AddTail(source->GetNext(at));
    return destination;
}

CObList* MDataBase::MergeLists(const CObList* first, const CObList* second)
{
    const bool firstEmpty = !first || first->IsEmpty();
    const bool secondEmpty = !second || second->IsEmpty();
    // Two empty or null inputs give null, not an empty list, so callers must test the result.
    // Otherwise they receive a new list to delete, with the first list's entries ahead of the
    // second's and duplicates kept.
    if (firstEmpty && secondEmpty) return nullptr;
    CObList* merged = new CObList(10);
    AppendObjects(merged, first);
    AppendObjects(merged, second);
    return merged;
}

// Unlike the copy loops that transform their clones, this one has no live test, so dead objects
// are cloned too. It also follows entries appended during the walk, so source and destination must
// be different lists.
void MDataBase::CloneObjects(const CObList* source, CObList* destination)
{
    if (!source || !destination) return;
    for (POSITION at = source->GetHeadPosition(); at != nullptr;) {
        MGraphic* object = static_cast<MGraphic*>(source->GetNext(at));
        if (MGraphic* copy = object ? object->Clone() : nullptr) destination->AddTail(copy);
    }
}

void MDataBase::ReverseList(CObList* objects)
{
    if (!objects) return;
    POSITION front = objects->GetHeadPosition();
    POSITION back = objects->GetTailPosition();
    // Swaps the stored pointers from both ends inward and leaves the nodes in place. Five entries
    // take two swaps and the middle one stays; an empty list or a single entry takes none. A
    // position saved earlier stays valid but may now refer to another object.
    for (INT_PTR k = objects->GetCount() / 2; k > 0; --k) {
        CObject* first = objects->GetAt(front);
        objects->SetAt(front, objects->GetAt(back));
        objects->SetAt(back, first);
        // Called only to step the two positions, which are passed by reference; the returned
        // objects are ignored.
        objects->GetNext(front);
        objects->GetPrev(back);
    }
}

// ---- Boxes ----

void MDataBase::UnionBox(const Box* box)
{
    if (box) BOXUnion(&m_box, box, &m_box);
}

void MDataBase::ComputeListBox(const Csys* frame, CObList* objects, Box* box)
{
    if (!box) return;
    // Set up before the list is tested, so a null list, or one without live objects, leaves the
    // caller with a freshly initialised box and not stale values.
    BOXInit(box);
    if (!objects) return;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;) {
        MGraphic* object = static_cast<MGraphic*>(objects->GetNext(at));
        if (!object || !object->IsLive()) continue;
        Box own;
        // Each object starts from its own initialised box, so nothing carries over from the object
        // before it.
        BOXInit(&own);
        if (frame)
            object->ComputeBoundingBox(frame, &own);
        else
            object->GetBoundingBox(&own);
        BOXUnion(box, &own, box);
    }
}

void MDataBase::GetHostBox(Box* box) { GetHostObjectsBox(box, true, nullptr); }

void MDataBase::GetHostBoxInFrame(const Csys* frame, Box* box) { GetHostObjectsBox(box, true, frame); }

void MDataBase::UpdateBoxFromHost() { GetHostObjectsBox(&m_box, true, nullptr); }

void MDataBase::GetCurvesHostBox(int visibleOnly, Box* box) { GetHostCurvesBox(box, visibleOnly != 0, nullptr); }

void MDataBase::GetSurfacesHostBox(int visibleOnly, Box* box) { GetHostSurfacesBox(box, visibleOnly != 0, nullptr); }

// ---- Filters ----

CObList* MDataBase::SelectCurvesByRadius(double low, double high, const CObList* objects)
{
    // A list is returned even for null input, so callers need no null test, but they must delete
    // it. The curves in it still belong elsewhere.
    CObList* found = new CObList(10);
    if (!objects) return found;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;) {
        MCurve* curve = asCurve(static_cast<MObject*>(objects->GetNext(at)));
        if (!curve) continue;
        Point3 centre{};
        const double radius = curve->ComputeCenterAndRadius(&centre);
        if (radius > low - RADIUS_TOLERANCE && radius < high + RADIUS_TOLERANCE) found->AddTail(curve);
    }
    return found;
}

CObList* MDataBase::SelectCurvesParallelToFrame(const Csys* frame, const CObList* objects)
{
    CObList* found = new CObList(10);
    if (!objects || !frame) return found;
    // Elements 6 to 8 of the axis matrix are taken as the x, y and z of the frame's third axis.
    const double* z = &frame->axes.m[6];
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;) {
        MCurve* curve = asCurve(static_cast<MObject*>(objects->GetNext(at)));
        Trace* trace = curve ? curve->GetKernelObject() : nullptr;
        if (!trace) continue;
        int planar = 0;
        Point3 normal{};
        if (TRACEGetPlaneNormal(PARALLEL_TOLERANCE, trace, &planar, &normal) != 0 || !planar) continue;
        const double dot = normal.x * z[0] + normal.y * z[1] + normal.z * z[2];
        // The outer sign is dropped so that a normal pointing against the axis also counts: a dot
        // of -1 passes, while 0.5 misses by 0.5. This holds only if both vectors have unit length.
        if (std::fabs(std::fabs(dot) - 1.0) <= PARALLEL_TOLERANCE) found->AddTail(curve);
    }
    return found;
}

// Works like CollectByColorMask but without the state test, so dead or selected objects can be
// collected as well. Matches are appended to whatever `result` already holds.
void MDataBase::CollectByColorMaskAnyState(const CObList* objects, int typeMask, int colorCount, const int* colorMask,
                                           CObList* result)
{
    if (!objects || !result) return;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;) {
        MGraphic* object = static_cast<MGraphic*>(objects->GetNext(at));
        if (object && (object->GetTypeFlags() & typeMask) && object->MatchesFilter(typeMask, colorCount, colorMask))
            result->AddTail(object);
    }
}

void MDataBase::CollectByColorMask(const CMObList* objects, int typeMask, int colorCount, const int* colorMask,
                                   CObList* result)
{
    if (!objects || !result) return;
    const int kind = objects->GetKind();
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;) {
        MGraphic* object = static_cast<MGraphic*>(objects->GetNext(at));
        // One shared bit is enough in both masks: the state must meet the list's kind, and the
        // type must meet `typeMask`, before the colour filter is asked.
        if (object && (object->GetState() & kind) && (object->GetTypeFlags() & typeMask) &&
            object->MatchesFilter(typeMask, colorCount, colorMask))
            result->AddTail(object);
    }
}

void MDataBase::CollectCurvesByColorMask(int typeMask, int colorCount, const int* colorMask, CObList* result)
{
    CollectByColorMask(&m_curveList, typeMask, colorCount, colorMask, result);
}

void MDataBase::CollectSurfacesByColorMask(int typeMask, int colorCount, const int* colorMask, CObList* result)
{
    CollectByColorMask(&m_surfaceList, typeMask, colorCount, colorMask, result);
}

CObList* MDataBase::GetCurvesOfKind(int typeMask)
{
    CObList* found = new CObList(10);
    CollectByColorMask(&m_curveList, typeMask, 0, nullptr, found);
    return found;
}

// ---- Layers ----

void MDataBase::SetLayerColor(unsigned short red, unsigned short green, unsigned short blue)
{
    m_layerColor = ColorRGB16{red, green, blue};
}

void MDataBase::RepairObjectLayers(CObList* objects)
{
    CLayerList* layers = CKdrDoc::GetInstance()->GetLayerList();
    if (!objects || !layers) return;
    CLayer* current = layers->GetAt(layers->GetCurrentIndex());
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;) {
        MGraphic* object = static_cast<MGraphic*>(objects->GetNext(at));
        // A negative index means that the object's layer is not in the document's list; objects
        // whose layer is found there are left untouched.
        if (!object || layers->IndexOf(object->GetLayer()) >= 0) continue;
        // Without a current layer the object keeps the layer it has, and the message appears once
        // for each such object, not once for the call.
        if (current)
            object->SetLayer(current);
        else
            AfxMessageBox(IDS_OBJECT_LAYER_GONE, MB_OK);
    }
}

int MDataBase::CountLiveCurvesOnLayer(const CLayer* layer) const
{
    int count = 0;
    forEachLiveOnLayer(m_curveList, layer, [&count](MGraphic*) { ++count; });
    return count;
}

int MDataBase::CountLiveSurfacesOnLayer(const CLayer* layer) const
{
    int count = 0;
    forEachLiveOnLayer(m_surfaceList, layer, [&count](MGraphic*) { ++count; });
    return count;
}

int MDataBase::GetOtherCountOnLayer(const CLayer* layer) const
{
    int count = 0;
    forEachLiveOnLayer(m_otherList, layer, [&count](MGraphic*) { ++count; });
    return count;
}

void MDataBase::CollectLiveCurvesOnLayer(CObList* objects, const CLayer* layer) const
{
    // Appends without clearing, so successive calls can gather several layers in one list; a null
    // list makes the call do nothing.
    if (objects) forEachLiveOnLayer(m_curveList, layer, [objects](MGraphic* object) { objects->AddTail(object); });
}

void MDataBase::CollectLiveSurfacesOnLayer(CObList* objects, const CLayer* layer) const
{
    if (objects) forEachLiveOnLayer(m_surfaceList, layer, [objects](MGraphic* object) { objects->AddTail(object); });
}
