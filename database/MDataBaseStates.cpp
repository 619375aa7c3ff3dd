// The model database's state moves: select, deselect, delete and undelete
// by object and by list, transfers between lists, the purge by state,
// stamps, and selection by the objects' own pick and region tests.
//
// Every path keeps the two records of an object's state together: its state
// word equals the kind of the list it was last moved into, a master list
// keeps it for its life, and a selection or deleted list holds it exactly
// while its state says so, never twice. Deleting never frees an object, so
// the list positions the host bridge records stay valid.

#include "database/MDataBase.h"

#include <cfloat>
#include <unordered_set>
#include <vector>

#include "database/GCurve.h"
#include "database/GSurface.h"
#include "database/MDBaseMopsInterface.h"
#include "database/MGraphic.h"
#include "kernel/foundation/run_state.h"

namespace {

// A pick nearer than this puts its object at the head of the selection.
constexpr double PICK_NEAR_DISTANCE = 10000.0;

} // namespace

// ---- The primitive ----

bool MDataBase::Accepts(const CMObList& to, const MObject* object)
{
    if (to.GetKind() & MLIST_MASTER) return true;
    if (to.Find(const_cast<MObject*>(object))) return false;
    return (to.GetKind() & MLIST_SELECTION) == 0 || object->IsLive();
}

bool MDataBase::MoveObject(CMObList* from, MObject* object, CMObList* to)
{
    if (!from || from->IsEmpty() || !to || !object) return false;
    const POSITION at = from->Find(object);
    if (!at || !Accepts(*to, object)) return false;
    if ((from->GetKind() & MLIST_MASTER) == 0) from->RemoveAt(at);
    object->SetState(to->GetKind());
    if ((to->GetKind() & MLIST_MASTER) == 0) to->AddTail(object);
    return true;
}

bool MDataBase::IsUsed(MObject* object) const { return m_mopsInterface && m_mopsInterface->IsObjectUsed(object); }

void MDataBase::MoveEach(CObList* objects, CMObList& from, CMObList& to)
{
    if (!objects) return;
    // Entries are gathered first: `objects` may be `from` itself, whose entries the moves remove.
    std::vector<MObject*> listed;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;)
        listed.push_back(static_cast<MObject*>(objects->GetNext(at)));
    for (MObject* object : listed) MoveObject(&from, object, &to);
}

// ---- Select and deselect ----

bool MDataBase::DeselectCurve(MObject* object) { return MoveObject(&m_curveSelection, object, &m_curveList); }

bool MDataBase::DeselectSurface(MObject* object) { return MoveObject(&m_surfaceSelection, object, &m_surfaceList); }

void MDataBase::SelectCurveList(CObList* objects) { MoveEach(objects, m_curveList, m_curveSelection); }

void MDataBase::DeselectCurveList(CObList* objects) { MoveEach(objects, m_curveSelection, m_curveList); }

void MDataBase::SelectSurfaceList(CObList* objects) { MoveEach(objects, m_surfaceList, m_surfaceSelection); }

void MDataBase::DeselectSurfaceList(CObList* objects) { MoveEach(objects, m_surfaceSelection, m_surfaceList); }

void MDataBase::ClearSelection(CMObList& selection)
{
    for (POSITION at = selection.GetHeadPosition(); at != nullptr;) {
        if (MObject* object = static_cast<MObject*>(selection.GetNext(at))) object->SetState(MSTATE_NORMAL);
    }
    selection.RemoveAllObjects();
}

void MDataBase::ClearCurveSelection() { ClearSelection(m_curveSelection); }

void MDataBase::ClearSurfaceSelection() { ClearSelection(m_surfaceSelection); }

void MDataBase::ClearOtherSelection() { ClearSelection(m_otherSelection); }

void MDataBase::SelectAllLive(ObjectGroup group)
{
    for (POSITION at = group.master.GetHeadPosition(); at != nullptr;) {
        MObject* object = static_cast<MObject*>(group.master.GetNext(at));
        if (object && object->IsLive()) MoveObject(&group.master, object, &group.selection);
    }
}

void MDataBase::SelectAllCurves() { SelectAllLive(Curves()); }

void MDataBase::SelectAllSurfaces() { SelectAllLive(Surfaces()); }

// ---- Delete and undelete ----

bool MDataBase::DeleteFromGroup(ObjectGroup group, MObject* object, int force)
{
    if (!object) return false;
    if (force == 0 && IsUsed(object)) return false;
    MoveObject(&group.selection, object, &group.master);
    return MoveObject(&group.master, object, &group.deleted);
}

bool MDataBase::DeleteCurve(MObject* object, int force) { return DeleteFromGroup(Curves(), object, force); }

bool MDataBase::DeleteSurface(MObject* object, int force) { return DeleteFromGroup(Surfaces(), object, force); }

bool MDataBase::UndeleteCurve(MObject* object) { return MoveObject(&m_deletedCurveList, object, &m_curveList); }

bool MDataBase::UndeleteSurface(MObject* object) { return MoveObject(&m_deletedSurfaceList, object, &m_surfaceList); }

// ---- Whole lists ----

void MDataBase::TransferObjects(CMObList* from, CMObList* to, int force, CObList* moved, int)
{
    if (!from || from->IsEmpty() || !to) return;
    for (POSITION at = from->GetHeadPosition(); at != nullptr;) {
        const POSITION here = at;
        MObject* object = static_cast<MObject*>(from->GetNext(at));
        if (!object || (force == 0 && IsUsed(object)) || !Accepts(*to, object)) continue;
        if ((from->GetKind() & MLIST_MASTER) == 0) from->RemoveAt(here);
        object->SetState(to->GetKind());
        if ((to->GetKind() & MLIST_MASTER) == 0) to->AddTail(object);
        if (moved) moved->AddTail(object);
    }
}

void MDataBase::DeleteObjectsByState(int mask, CObList* list, int force)
{
    if (!list) return;
    // Entries go first and each object is deleted once afterwards, so an object listed twice is never
    // deleted twice.
    std::vector<MObject*> doomed;
    std::unordered_set<MObject*> going;
    std::unordered_set<MObject*> staying;
    for (POSITION at = list->GetHeadPosition(); at != nullptr;) {
        const POSITION here = at;
        MObject* object = static_cast<MObject*>(list->GetNext(at));
        if (!object || staying.count(object)) continue;
        if (!going.count(object)) {
            const bool goes = (object->GetState() & mask) != 0 && (force != 0 || !IsUsed(object));
            if (!goes) {
                staying.insert(object);
                continue;
            }
            going.insert(object);
            doomed.push_back(object);
        }
        list->RemoveAt(here);
    }
    ForgetDoomed(doomed, force);
    for (MObject* object : doomed) delete object;
}

bool MDataBase::TransferObject(CMObList* from, MObject* object, CMObList* to)
{
    if (!from || !object || !to) return false;
    const POSITION at = from->Find(object);
    if (!at) return false;
    if ((to->GetKind() & MLIST_MASTER) == 0 && to->Find(object)) return false;
    from->RemoveAt(at);
    to->AddTail(object);
    return true;
}

void MDataBase::DeleteObjectsKeepGeometry(CObList* objects)
{
    if (!objects) return;
    std::vector<CObject*> listed;
    std::unordered_set<CObject*> seen;
    while (!objects->IsEmpty()) {
        CObject* entry = objects->RemoveHead();
        if (entry && seen.insert(entry).second) listed.push_back(entry);
    }
    for (CObject* entry : listed) {
        if (MGraphic* graphic = DYNAMIC_DOWNCAST(MGraphic, entry)) {
            GObject* wrapper = graphic->GetGeometry();
            if (GCurve* curve = dynamic_cast<GCurve*>(wrapper)) curve->SetTrace(nullptr);
            if (GSurface* surface = dynamic_cast<GSurface*>(wrapper)) surface->SetMesh(nullptr);
        }
        delete entry;
    }
}

// ---- Stamps ----

void MDataBase::RenewStamps(CObList* objects)
{
    if (!objects) return;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;) {
        if (MObject* object = static_cast<MObject*>(objects->GetNext(at))) object->SetStamp(KRTNextId());
    }
}

void MDataBase::RenewCurveSelectionStamps() { RenewStamps(&m_curveSelection); }

// ---- Selection by hits ----

bool MDataBase::SelectByHits(CMObList& master, CMObList& selection, const void* pick, Trace* region)
{
    bool hit = false;
    for (POSITION at = master.GetHeadPosition(); at != nullptr;) {
        MGraphic* object = DYNAMIC_DOWNCAST(MGraphic, master.GetNext(at));
        if (!object || !object->IsLive()) continue;
        double distance = DBL_MAX; // a hit that tells no distance counts as far
        const bool hits = region ? object->IsInRegion(region) : object->Pick(pick, &distance);
        if (!hits) continue;
        hit = true;
        // An object already selected keeps its place.
        if (!Accepts(selection, object)) continue;
        object->SetState(selection.GetKind());
        if (!region && distance < PICK_NEAR_DISTANCE)
            selection.AddHead(object);
        else
            selection.AddTail(object);
    }
    return hit;
}

bool MDataBase::PickCurvesIntoSelection(const void* pick)
{
    return SelectByHits(m_curveList, m_curveSelection, pick, nullptr);
}

bool MDataBase::PickSurfacesIntoSelection(const void* pick)
{
    return SelectByHits(m_surfaceList, m_surfaceSelection, pick, nullptr);
}

bool MDataBase::RegionSelectCurves(Trace* region)
{
    return region && SelectByHits(m_curveList, m_curveSelection, nullptr, region);
}

bool MDataBase::RegionSelectSurfaces(Trace* region)
{
    return region && SelectByHits(m_surfaceList, m_surfaceSelection, nullptr, region);
}
