// The model database's operations on whole groups: the box over the lists a
// scope word chooses, transforms and copies of those lists, drawing, picking
// and counting over every group, deleting by group, list and layer,
// undeleting, adding other objects, and the reset of chosen groups.
//
// Everything here is built on the list loops and the state moves, so the
// state word of an object and the lists that hold it stay together: a
// deleted object stays in its master list and joins its deleted list, and an
// object leaves every list of its group before it is destroyed.

#include <memory>
#include <unordered_set>
#include <vector>

#include "database/MDataBase.h"
#include "database/MDataBaseClipBoard.h"
#include "database/MDBaseMopsInterface.h"
#include "database/MCurve.h"
#include "kernel/contours/geomobj.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/ring.h"
#include "kernel/mesh/part.h"

namespace {

// Empties each given list (null lists are skipped).
void emptyLists(std::initializer_list<CObList*> lists)
{
    for (CObList* list : lists)
        if (list) list->RemoveAll();
}

// Takes every entry naming one of `going` out of the list (null lists are skipped).
void removeEntries(CObList* list, const std::unordered_set<const CObject*>& going)
{
    if (!list) return;
    for (POSITION at = list->GetHeadPosition(); at != nullptr;) {
        // GetNext moves `at` on to the following entry, so the position of the entry under test is
        // kept first. RemoveAt then frees only that node, and the walk goes on from a position
        // that is still valid.
        const POSITION here = at;
        if (going.count(list->GetNext(at)) != 0) list->RemoveAt(here);
    }
}

// Appends the entries of `hits` to `to` and frees `hits`.
void takeOver(CObList* to, CObList* hits)
{
    // The lists hold pointers, so appending carries the hits over and deleting `hits` frees the
    // list alone, not the objects it names. `hits` must therefore be a heap list that nobody else
    // keeps.
    MDataBase::AppendObjects(to, hits);
    delete hits;
}

} // namespace

// Turns a scope word into one list per group, and the box, transform and copy methods all choose
// their lists through it. An entry can be null, so code that walks an entry itself must test it
// first, as UpdateBox does.
MDataBase::ChosenLists MDataBase::ChooseLists(int scope)
{
    return {ChosenList(scope, SCOPE_CURVES, m_curveList, m_curveSelection),
            ChosenList(scope, SCOPE_SURFACES, m_surfaceList, m_surfaceSelection),
            ChosenList(scope, SCOPE_OTHERS, m_otherList, m_otherSelection)};
}

// ---- Box and transforms ----

void MDataBase::UpdateBox(int scope, const Csys* frame, Box* box)
{
    // The box is initialised before any list is looked at, so nothing of its old content survives,
    // and a scope that chooses no list leaves it just as BOXInit made it.
    if (!box) return;
    BOXInit(box);
    const ChosenLists chosen = ChooseLists(scope);
    for (CMObList* list : {chosen.curves, chosen.surfaces, chosen.others}) {
        if (!list) continue;
        Box listBox;
        ComputeListBox(frame, list, &listBox);
        BOXUnion(box, &listBox, box);
    }
}

// Moves the chosen lists, then works out m_box again over everything instead of shifting it. If
// only the curves move by 10, the box must still cover the surfaces that stayed, so an offset box
// would be wrong. The other transforms below end the same way for the same reason.
void MDataBase::MoveGroups(int scope, const Point3* offset)
{
    const ChosenLists chosen = ChooseLists(scope);
    for (CMObList* list : {chosen.curves, chosen.surfaces, chosen.others}) MoveObjects(list, offset);
    UpdateBox(SCOPE_EVERYTHING, nullptr, &m_box);
}

void MDataBase::RotateGroups(int scope, const Point3* centre, const Point3* axis, double angle)
{
    const ChosenLists chosen = ChooseLists(scope);
    for (CMObList* list : {chosen.curves, chosen.surfaces, chosen.others}) RotateObjects(list, centre, axis, angle);
    UpdateBox(SCOPE_EVERYTHING, nullptr, &m_box);
}

void MDataBase::ScaleGroups(int scope, double sx, double sy, double sz)
{
    const ChosenLists chosen = ChooseLists(scope);
    for (CMObList* list : {chosen.curves, chosen.surfaces, chosen.others}) ScaleObjects(list, sx, sy, sz);
    UpdateBox(SCOPE_EVERYTHING, nullptr, &m_box);
}

void MDataBase::MirrorGroups(int scope, const double* centre, int type)
{
    const ChosenLists chosen = ChooseLists(scope);
    for (CMObList* list : {chosen.curves, chosen.surfaces, chosen.others}) MirrorObjects(list, centre, type);
    UpdateBox(SCOPE_EVERYTHING, nullptr, &m_box);
}

void MDataBase::TransformGroupsByFrame(int scope, int direction, const Csys* frame)
{
    const ChosenLists chosen = ChooseLists(scope);
    for (CMObList* list : {chosen.curves, chosen.surfaces, chosen.others}) TransformObjects(list, direction, frame);
    UpdateBox(SCOPE_EVERYTHING, nullptr, &m_box);
}

// The scope chooses the lists to copy from, and the three list arguments keep the groups apart,
// each being handed only to its own group's copy call. The database box is worked out again once
// all three calls are done.
void MDataBase::CopyMoveGroups(int scope, const Point3* offset, CObList* curves, CObList* surfaces, CObList* others)
{
    const ChosenLists chosen = ChooseLists(scope);
    CopyAndMoveObjects(chosen.curves, offset, curves);
    CopyAndMoveObjects(chosen.surfaces, offset, surfaces);
    CopyAndMoveObjects(chosen.others, offset, others);
    UpdateBox(SCOPE_EVERYTHING, nullptr, &m_box);
}

void MDataBase::CopyRotateGroups(int scope, const Point3* centre, const Point3* axis, double angle, CObList* curves,
                                 CObList* surfaces, CObList* others)
{
    const ChosenLists chosen = ChooseLists(scope);
    CopyAndRotateObjects(chosen.curves, centre, axis, angle, curves);
    CopyAndRotateObjects(chosen.surfaces, centre, axis, angle, surfaces);
    CopyAndRotateObjects(chosen.others, centre, axis, angle, others);
    UpdateBox(SCOPE_EVERYTHING, nullptr, &m_box);
}

void MDataBase::CopyMirrorGroups(int scope, const double* centre, int type, CObList* curves, CObList* surfaces,
                                 CObList* others)
{
    const ChosenLists chosen = ChooseLists(scope);
    CopyAndMirrorObjects(chosen.curves, centre, type, curves);
    CopyAndMirrorObjects(chosen.surfaces, centre, type, surfaces);
    CopyAndMirrorObjects(chosen.others, centre, type, others);
    UpdateBox(SCOPE_EVERYTHING, nullptr, &m_box);
}

// ---- Drawing ----

void MDataBase::DrawAllGroups(int flags)
{
    // Surfaces go first, so curves and other objects are drawn after them. The coloured variant
    // and both selection drawings keep this order.
    for (CMObList* list : {&m_surfaceList, &m_curveList, &m_otherList}) DrawListByState(list, flags);
}

void MDataBase::DrawAllSelections(int flags)
{
    for (CMObList* list : {&m_surfaceSelection, &m_curveSelection, &m_otherSelection}) DrawListByState(list, flags);
}

void MDataBase::DrawEverything(int flags)
{
    // A selected object is listed in its master list and in its selection, so it is offered to
    // DrawListByState in both passes. The selections come second, so what they draw comes after
    // the plain groups.
    DrawAllGroups(flags);
    DrawAllSelections(flags);
}

void MDataBase::DrawAllWithColors(const ColorRGB16* colour, int style, int flags)
{
    for (CMObList* list : {&m_surfaceList, &m_curveList, &m_otherList})
        DrawListByStateWithColors(list, colour, style, flags);
}

void MDataBase::DrawSelectionWithColors(const ColorRGB16* colour, int style, int flags)
{
    for (CMObList* list : {&m_surfaceSelection, &m_curveSelection, &m_otherSelection})
        DrawListByStateWithColors(list, colour, style, flags);
}

void MDataBase::DrawOthers(int flags) { DrawListByState(&m_otherList, flags); }

void MDataBase::DrawOthersWithColors(const ColorRGB16* colour, int style, int flags)
{
    DrawListByStateWithColors(&m_otherList, colour, style, flags);
}

void MDataBase::DrawSelectedOthersWithColors(const ColorRGB16* colour, int style, int flags)
{
    DrawListByStateWithColors(&m_otherSelection, colour, style, flags);
}

// The scratch list has no kind, so a drawing by state would reach none of its curves: its live curves are drawn.
void MDataBase::DrawScratchCurves(int flags) { DrawLiveObjects(&m_scratchCurveList, flags); }

// ---- Picking and filtering ----

CObList* MDataBase::PickAll(const void* pick, int typeMask)
{
    // The unique_ptr frees the gathered list if a later pick throws. On success release() hands it
    // to the caller, who must delete it; with no hits it is an empty list, not null. The 10 is the
    // block size in which the list allocates its nodes, not a limit on hits.
    auto hits = std::make_unique<CObList>(10);
    for (CMObList* list : {&m_curveList, &m_otherList, &m_surfaceList})
        takeOver(hits.get(), PickObjects(pick, list, typeMask));
    return hits.release();
}

// Works like PickAll, with a region in place of a pick: hits come in the order curves, others,
// surfaces, and the caller deletes the returned list but not the objects in it.
CObList* MDataBase::FindAllInRegion(Trace* region, int typeMask)
{
    auto found = std::make_unique<CObList>(10);
    for (CMObList* list : {&m_curveList, &m_otherList, &m_surfaceList})
        takeOver(found.get(), FindObjectsInRegion(region, list, typeMask));
    return found.release();
}

// The list from PickObjects is passed straight on, so the caller has to delete it, just as
// takeOver does for the group-wide picks.
CObList* MDataBase::PickOthers(const void* pick, int typeMask) { return PickObjects(pick, &m_otherList, typeMask); }

CObList* MDataBase::PickSelectedOthers(const void* pick, int typeMask)
{
    return PickObjects(pick, &m_otherSelection, typeMask);
}

CObList* MDataBase::FindOthersInRegion(Trace* region, int typeMask)
{
    return FindObjectsInRegion(region, &m_otherList, typeMask);
}

CObList* MDataBase::FindSelectedOthersInRegion(Trace* region, int typeMask)
{
    return FindObjectsInRegion(region, &m_otherSelection, typeMask);
}

// One result list serves all three calls and is not emptied here, so a caller that wants only the
// new matches should pass an empty list.
void MDataBase::CollectAllByColorMask(int typeMask, int colorCount, const int* colorMask, CObList* result)
{
    for (CMObList* list : {&m_curveList, &m_surfaceList, &m_otherList})
        CollectByColorMask(list, typeMask, colorCount, colorMask, result);
}

void MDataBase::CollectOthersByColorMask(int typeMask, int colorCount, const int* colorMask, CObList* result)
{
    CollectByColorMask(&m_otherList, typeMask, colorCount, colorMask, result);
}

// The type flags are tested in order and only one branch runs: with both the curve and the surface
// bit set, only curves are picked. The answer is 1 whether or not anything was hit, so it can't be
// used as a hit test.
int MDataBase::PickIntoSelection(const void* pick, int typeFlags)
{
    if (typeFlags & MTYPE_CURVE)
        PickCurvesIntoSelection(pick);
    else if (typeFlags & MTYPE_SURFACE)
        PickSurfacesIntoSelection(pick);
    return 1;
}

int MDataBase::RegionIntoSelection(Trace* region, int typeFlags)
{
    if (typeFlags & MTYPE_CURVE)
        RegionSelectCurves(region);
    else if (typeFlags & MTYPE_SURFACE)
        RegionSelectSurfaces(region);
    return 1;
}

bool MDataBase::PickOtherIntoSelection(const void*, int) { return false; }

bool MDataBase::RegionOtherIntoSelection(Trace*, int) { return false; }

// ---- Counts ----

int MDataBase::GetLiveObjectCount() const { return GetCurveCount() + GetSurfaceCount(); }

// Counts curves and surfaces only, in line with GetLiveObjectCount; other objects are counted
// separately by GetOtherCount.
int MDataBase::GetObjectCountOnLayer(const CLayer* layer) const
{
    return CountLiveCurvesOnLayer(layer) + CountLiveSurfacesOnLayer(layer);
}

int MDataBase::GetOtherCount() const { return CountLive(m_otherList); }

void MDataBase::CollectOthersOnLayer(CObList*, const CLayer*) const {}

// ---- Deleting and undeleting ----

bool MDataBase::DeleteOther(MObject* object, int force) { return DeleteFromGroup(Others(), object, force); }

// The group of an object is found by trying: each delete answers false when it did not take the
// object, and the next group is asked. IsUsed is not consulted here, so objects that operations
// use are put forward for deletion too.
void MDataBase::DeleteObjectsForced(CObList* objects)
{
    if (!objects) return;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;) {
        MObject* object = static_cast<MObject*>(objects->GetNext(at));
        if (!DeleteCurve(object, 1) && !DeleteSurface(object, 1)) DeleteOther(object, 1);
    }
}

bool MDataBase::DeleteObject(MObject* object, int force)
{
    if (!object) return false;
    // Other objects are tried before the use check, so that check stands in front of curves and
    // surfaces only. DeleteOther is given `force` and has to settle the matter for its own group.
    if (DeleteOther(object, force)) return true;
    if (force == 0 && IsUsed(object)) return false;
    return DeleteCurve(object, force) || DeleteSurface(object, force);
}

void MDataBase::DeleteObjects(CObList* objects, int force, CObList* curves, CObList* surfaces, CObList* others)
{
    // The report lists are emptied before `objects` is read, so `objects` must not be one of them:
    // its entries would be gone before the loop starts.
    emptyLists({curves, surfaces, others});
    if (!objects) return;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;) {
        MObject* object = static_cast<MObject*>(objects->GetNext(at));
        // Use is checked once here, which is why the deletes below are called with force 1
        // whatever the caller passed. A used object is skipped only when `force` is 0, and it then
        // appears in no report.
        if (!object || (force == 0 && IsUsed(object))) continue;
        // The chain stops at the first group that takes the object, so it is reported at most
        // once. `report` ends up null when no group took it or when the caller gave no list for
        // that group.
        CObList* report = DeleteCurve(object, 1)     ? curves
                          : DeleteSurface(object, 1) ? surfaces
                          : DeleteOther(object, 1)   ? others
                                                     : nullptr;
        if (report) report->AddTail(object);
    }
}

void MDataBase::DeleteGroups(int scope, int force, CObList* curves, CObList* surfaces, CObList* others)
{
    emptyLists({curves, surfaces, others});
    // Each row ties a scope bit to its group and report list, so one loop serves all three. With
    // SCOPE_CURVES and SCOPE_SELECTIONS, for example, the surface and other rows are skipped and
    // only the curve selection is transferred. The group's members refer to the database's own
    // lists, so the transfers act on those.
    const struct {
        int bit;
        ObjectGroup group;
        CObList* report;
    } groups[] = {
        {SCOPE_CURVES, Curves(), curves}, {SCOPE_SURFACES, Surfaces(), surfaces}, {SCOPE_OTHERS, Others(), others}};
    for (const auto& each : groups) {
        if ((scope & each.bit) == 0) continue;
        if (scope & SCOPE_SELECTIONS)
            TransferObjects(&each.group.selection, &each.group.deleted, force, each.report, MDRAW_HIGHLIGHT);
        if (scope & SCOPE_MASTER_LISTS) {
            // The selection is cleared before the master list is transferred, because a selected
            // object is in both lists and the selection should not go on naming objects that are
            // being deleted.
            ClearSelection(each.group.selection);
            TransferObjects(&each.group.master, &each.group.deleted, force, each.report, MDRAW_SELECTED);
        }
    }
    UpdateBox(SCOPE_EVERYTHING, nullptr, &m_box);
}

void MDataBase::DeleteAll(int force, CObList* curves, CObList* surfaces, CObList* others)
{
    DeleteGroups(SCOPE_EVERYTHING, force, curves, surfaces, others);
}

void MDataBase::DeleteAllUnreported(int force)
{
    // These lists only receive the reports and vanish on return. They hold pointers, so the
    // deleted objects themselves live on in the database's lists and can still be undeleted.
    CObList curves(10), surfaces(10), others(10);
    DeleteAll(force, &curves, &surfaces, &others);
}

void MDataBase::DeleteObjectsOnLayer(const CLayer* layer, int force, CObList* curves, CObList* surfaces,
                                     CObList* others)
{
    emptyLists({curves, surfaces, others});
    // The objects on the layer are gathered into scratch lists first and deleted afterwards, so
    // the loop never walks a list that the deletion is changing.
    CObList curvesOnLayer(10), surfacesOnLayer(10), othersOnLayer(10);
    CollectLiveCurvesOnLayer(&curvesOnLayer, layer);
    CollectLiveSurfacesOnLayer(&surfacesOnLayer, layer);
    CollectOthersOnLayer(&othersOnLayer, layer);
    const struct {
        CObList& onLayer;
        ObjectGroup group;
        CObList* report;
    } groups[] = {
        {curvesOnLayer, Curves(), curves}, {surfacesOnLayer, Surfaces(), surfaces}, {othersOnLayer, Others(), others}};
    for (const auto& each : groups)
        for (POSITION at = each.onLayer.GetHeadPosition(); at != nullptr;) {
            MObject* object = static_cast<MObject*>(each.onLayer.GetNext(at));
            // Here `force` goes through to DeleteFromGroup, and an object it refuses is left out
            // of the report. A null report list is allowed.
            if (DeleteFromGroup(each.group, object, force) && each.report) each.report->AddTail(object);
        }
    UpdateBox(SCOPE_EVERYTHING, nullptr, &m_box);
}

void MDataBase::UndeleteObjects(CObList* objects)
{
    if (!objects) return;
    // The layer repair gets the whole list before the first object is restored. After it, each
    // object is tried as a curve, then as a surface, and only when both answer false is it moved
    // out of the deleted others.
    RepairObjectLayers(objects);
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;) {
        MObject* object = static_cast<MObject*>(objects->GetNext(at));
        if (!UndeleteCurve(object) && !UndeleteSurface(object)) MoveObject(&m_deletedOtherList, object, &m_otherList);
    }
}

// ---- Adding other objects ----

void MDataBase::AddOther(MGraphic* object)
{
    // The master list holds an object once: adding it again would make it count, draw and delete twice.
    if (!object || m_otherList.Find(object)) return;
    // An addition needs only the new object's own box merged in, so the walk over every list that
    // UpdateBox makes is avoided.
    Box own;
    BOXInit(&own);
    object->GetBoundingBox(&own);
    UnionBox(&own);
    // The state is set before the object joins the list, so a mark it arrives with does not come
    // along. An object still marked deleted would otherwise be destroyed by the next
    // PurgeDeletedObjects, which goes by the state of whatever the master list holds.
    object->SetState(MSTATE_NORMAL);
    m_otherList.AddTail(object);
}

void MDataBase::AddOthers(CObList* objects)
{
    if (!objects) return;
    // DYNAMIC_DOWNCAST gives null for an entry that is not an MGraphic, and AddOther ignores null,
    // so such entries are passed over without stopping the rest.
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;)
        AddOther(DYNAMIC_DOWNCAST(MGraphic, objects->GetNext(at)));
}

// ---- Resetting chosen groups ----

void MDataBase::PurgeGroup(ObjectGroup group, int mask, int force)
{
    // A deleted object is listed in the master and the deleted list, a selected one in the master list and
    // the selection: the doomed are gathered once from both lists and taken out of all three before any is
    // destroyed, so no list keeps a freed object and none is destroyed twice.
    std::vector<MObject*> doomed;
    // Remembers every object already met. With master {A, B}, deleted {B} and only B marked
    // deleted, B is doomed on the walk of the master list and skipped on the second, so `doomed`
    // is {B} and B is destroyed once.
    std::unordered_set<MObject*> seen;
    for (CMObList* list : {&group.master, &group.deleted})
        for (POSITION at = list->GetHeadPosition(); at != nullptr;) {
            MObject* object = static_cast<MObject*>(list->GetNext(at));
            if (!object || !seen.insert(object).second) continue;
            // An object is doomed when its state shares at least one bit with `mask`. Without
            // force, one that is still in use stays in all its lists.
            if ((object->GetState() & mask) != 0 && (force != 0 || !IsUsed(object))) doomed.push_back(object);
        }
    // Find is repeated until it fails, so even an object entered twice in a list leaves no entry
    // behind.
    for (MObject* object : doomed)
        for (CMObList* list : {&group.master, &group.deleted, &group.selection})
            while (POSITION at = list->Find(object)) list->RemoveAt(at);
    // This must come before the deletes: the interface to the operations is handed each object and
    // needs it still alive.
    ForgetDoomed(doomed, force);
    for (MObject* object : doomed) delete object;
}

// Clears the pointers kept outside the group's own lists: the selection-change and copy reports,
// the ring for the kernel and, on a forced purge, the operations. These outlast the purge and
// would otherwise name destroyed objects.
void MDataBase::ForgetDoomed(const std::vector<MObject*>& doomed, int force)
{
    if (doomed.empty()) return;
    // List entries come back as CObject pointers, so the set is keyed by that type and a lookup
    // compares addresses without touching the object.
    const std::unordered_set<const CObject*> going(doomed.begin(), doomed.end());
    for (SelectionChange* report : {&m_surfaceSelectionChange, &m_curveSelectionChange, &m_otherSelectionChange,
                                    &m_surfaceCopyReport, &m_curveCopyReport, &m_otherCopyReport})
        for (CObList* list : {report->left, report->stayed, report->added}) removeEntries(list, going);
    // The ring handed to the kernel is filled afresh for each use: what it held is of no more use.
    if (m_curvePointerRing) LSTClear(m_curvePointerRing);
    // Only a forced purge destroys curves that operations use: they let go of them first.
    if (force != 0 && m_mopsInterface)
        for (MObject* object : doomed) m_mopsInterface->ForgetObject(object);
}

void MDataBase::PurgeDeletedObjects()
{
    // Only objects whose state has the deleted bit go. Force is 1, so those still in use go as
    // well, after the operations have let go of them; none of them can be undeleted afterwards.
    for (ObjectGroup group : {Curves(), Surfaces(), Others()}) PurgeGroup(group, MSTATE_DELETED, 1);
    UpdateBox(SCOPE_EVERYTHING, nullptr, &m_box);
}

// The scope word does two jobs: its group bits choose the groups, and the whole word is passed to
// PurgeGroup as the state mask. An object in a chosen group is therefore kept if its state shares
// no bit with the scope.
void MDataBase::ResetGroups(int scope, int force)
{
    // The clipboard is emptied whichever groups are chosen, and before any object is destroyed.
    if (m_clipBoard) m_clipBoard->Empty();
    if (scope & SCOPE_CURVES) {
        PurgeGroup(Curves(), scope, force);
        FreeCurveIntersections();
        // The work curves' nodes may name traces the purge freed.
        if (m_workCurves) {
            m_workCurves->stamp = -1;
            PoolTraceNodes(m_workCurves);
        }
    }
    if (scope & SCOPE_SURFACES) {
        PurgeGroup(Surfaces(), scope, force);
        // The work part is reset with the surfaces much as the work curves are with the curves: it
        // gets the same stamp and its mesh ring is emptied, but the part itself is kept.
        if (m_workPart) {
            m_workPart->stamp = -1;
            if (m_workPart->meshes) LSTClear(m_workPart->meshes);
        }
    }
    if (scope & SCOPE_OTHERS) PurgeGroup(Others(), scope, force);
    UpdateBox(SCOPE_EVERYTHING, nullptr, &m_box);
}
