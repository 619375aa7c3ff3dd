// The model database's selections and their reports. A whole selection is
// replaced or toggled from a list of objects; the group's SelectionChange
// trio then tells which objects left the selection, which stayed and which
// were added, in that order, because the broadcast deselects the first list
// in the host and selects the other two.
//
// The trio is computed from the lists alone; the selection then follows
// through MoveObject, which refuses an object that is not in the group's
// master list or is deleted. Such an object is reported as added but never
// selected.

#include "database/MDataBase.h"

#include <unordered_set>

#include "database/MObject.h"

namespace {

using ObjectSet = std::unordered_set<const CObject*>;

// Collects the entries by address, so duplicates collapse to one. A null list gives an empty set,
// which lets callers treat "no list" like an empty one.
ObjectSet setOf(const CObList* list)
{
    ObjectSet set;
    if (list)
        for (POSITION at = list->GetHeadPosition(); at != nullptr;) set.insert(list->GetNext(at));
    return set;
}

// RemoveAll drops the entries but does not delete the objects they point to. The three lists
// themselves must exist, as they are used without a null check.
void emptyReport(SelectionChange& change)
{
    change.left->RemoveAll();
    change.stayed->RemoveAll();
    change.added->RemoveAll();
}

// Appends the entries of `from` to `to`, each object once.
void appendOnce(CObList& to, const CObList* from)
{
    if (!from) return;
    // Seeding the set from `to` also skips entries that were there before the call, not only
    // repeats within `from`.
    ObjectSet seen = setOf(&to);
    for (POSITION at = from->GetHeadPosition(); at != nullptr;) {
        CObject* object = from->GetNext(at);
        if (seen.insert(object).second) to.AddTail(object);
    }
}

// Fills the trio: each listed object (once) goes to `inSelection` when the selection holds it, else to
// `added`; each selected object that is not listed goes to `notListed`.
void computeChange(const CObList* objects, const CObList* selection, CObList* inSelection, CObList* notListed,
                   CObList* added)
{
    // Worked case: objects A, B, B and selection B, C put B in `inSelection`, A in `added` and C
    // in `notListed`. The first two follow the order of `objects`, the third that of the
    // selection. With null `objects`, the whole selection goes to `notListed`.
    const ObjectSet selected = setOf(selection);
    const ObjectSet listed = setOf(objects);
    if (objects) {
        ObjectSet seen;
        for (POSITION at = objects->GetHeadPosition(); at != nullptr;) {
            CObject* object = objects->GetNext(at);
            if (!seen.insert(object).second) continue;
            (selected.count(object) ? inSelection : added)->AddTail(object);
        }
    }
    if (selection)
        for (POSITION at = selection->GetHeadPosition(); at != nullptr;) {
            CObject* object = selection->GetNext(at);
            if (!listed.count(object)) notListed->AddTail(object);
        }
}

} // namespace

// ---- Membership ----

int MDataBase::IsObjectSelected(const MObject* object) const
{
    for (const CMObList* selection : {&m_curveSelection, &m_surfaceSelection, &m_otherSelection})
        if (IsObjectInList(object, selection)) return 1;
    return 0;
}

int MDataBase::IsObjectInList(const MObject* object, const CObList* list)
{
    // Find takes a non-const pointer, hence the cast; it only compares addresses, walking the list
    // from its head.
    return list && list->Find(const_cast<MObject*>(object)) ? 1 : 0;
}

// ---- Report computations ----

void MDataBase::ComputeSelectionChange(const CObList* objects, const CObList* selection, SelectionChange* change)
{
    if (!change) return;
    // `objects` must not be one of the report's own lists, because they are emptied here before
    // `objects` is read.
    emptyReport(*change);
    computeChange(objects, selection, change->stayed, change->left, change->added);
}

// Same computation as ComputeSelectionChange with two outputs swapped: a listed object that is
// selected leaves, an unlisted one stays. With B, C selected and A, B listed, replacing gives left
// C, stayed B, added A; toggling gives left B, stayed C, added A.
void MDataBase::ComputeToggleChange(const CObList* objects, const CObList* selection, SelectionChange* change)
{
    if (!change) return;
    emptyReport(*change);
    computeChange(objects, selection, change->left, change->stayed, change->added);
}

// ---- Replacing and toggling ----

void MDataBase::ApplySelectionChange(ObjectGroup group, SelectionChange** change)
{
    // The caller gets the address of the group's trio, not a copy, so the group's next report
    // overwrites what it points to.
    if (change) *change = &group.change;
    // The selection is emptied before it is refilled, because MoveObject refuses an object the
    // selection already holds and nothing else here removes the objects that left. The rebuilt
    // selection therefore has the stayed objects first and the added ones behind them.
    ClearSelection(group.selection);
    MoveEach(group.change.stayed, group.master, group.selection);
    MoveEach(group.change.added, group.master, group.selection);
}

// The change has to be computed first, since applying it clears the old selection it is compared
// with. A null or empty `objects` deselects the whole group and reports it as left.
void MDataBase::ReplaceSelection(ObjectGroup group, CObList* objects, SelectionChange** change)
{
    ComputeSelectionChange(objects, &group.selection, &group.change);
    ApplySelectionChange(group, change);
}

// A null or empty `objects` leaves the same objects selected and reports them all as stayed.
void MDataBase::ToggleSelection(ObjectGroup group, CObList* objects, SelectionChange** change)
{
    ComputeToggleChange(objects, &group.selection, &group.change);
    ApplySelectionChange(group, change);
}

void MDataBase::SelectSurfaces(CObList* objects, SelectionChange** change)
{
    ReplaceSelection(Surfaces(), objects, change);
}

void MDataBase::SelectCurves(CObList* objects, SelectionChange** change)
{
    ReplaceSelection(Curves(), objects, change);
}

void MDataBase::SelectOthers(CObList* objects, SelectionChange** change)
{
    ReplaceSelection(Others(), objects, change);
}

void MDataBase::ToggleSurfaceSelection(CObList* objects, SelectionChange** change)
{
    ToggleSelection(Surfaces(), objects, change);
}

void MDataBase::ToggleCurveSelection(CObList* objects, SelectionChange** change)
{
    ToggleSelection(Curves(), objects, change);
}

void MDataBase::ToggleOtherSelection(CObList* objects, SelectionChange** change)
{
    ToggleSelection(Others(), objects, change);
}

void MDataBase::SelectCurvesFromNodeList(Ring* objects, SelectionChange** change)
{
    // The 10 is the list's allocation block size, not a limit. An empty or null ring leaves this
    // list empty, so the call clears the curve selection.
    CObList named(10);
    RNode* head = objects ? objects->head : nullptr;
    if (head) {
        RNode* node = head;
        do {
            // Each node's data points to a slot holding the object pointer. That pointer is only
            // compared with the curve list's entries; the object is not read until a match shows
            // the list holds it.
            const MObject* entry = *static_cast<MObject* const*>(node->data);
            for (POSITION at = m_curveList.GetHeadPosition(); at != nullptr;) {
                MObject* curve = static_cast<MObject*>(m_curveList.GetNext(at));
                if (curve == entry && curve->IsLive() && (curve->GetTypeFlags() & MTYPE_CURVE)) {
                    named.AddTail(curve);
                    break;
                }
            }
            // The ring is circular and has no null end, so the walk stops on returning to the
            // head.
            node = node->next;
        } while (node != head);
    }
    SelectCurves(&named, change);
}

void MDataBase::ExtendCurveSelection(CObList* objects, SelectionChange** change)
{
    if (change) *change = &m_curveSelectionChange;
    ComputeToggleChange(objects, &m_curveSelection, &m_curveSelectionChange);
    // Only the added objects move and nothing is cleared, so selected curves keep their places.
    // With B, C selected and A, B listed, the selection becomes B, C, A.
    MoveEach(m_curveSelectionChange.added, m_curveList, m_curveSelection);
}

// ---- Whole groups with a report ----

void MDataBase::SelectAllWithReport(ObjectGroup group, SelectionChange** change)
{
    if (change) *change = &group.change;
    emptyReport(group.change);
    // The old selection has to be copied before ClearSelection empties it.
    appendOnce(*group.change.stayed, &group.selection);
    for (POSITION at = group.master.GetHeadPosition(); at != nullptr;) {
        CObject* entry = group.master.GetNext(at);
        // Objects that were already selected are listed here too, as the refill below reads only
        // this list. With master A, B, C, where B is selected and C is not live, stayed is B,
        // added is A, B, and the selection becomes A, B in master order.
        if (static_cast<MObject*>(entry)->IsLive()) group.change.added->AddTail(entry);
    }
    ClearSelection(group.selection);
    MoveEach(group.change.added, group.master, group.selection);
}

void MDataBase::SelectAllSurfacesWithReport(SelectionChange** change) { SelectAllWithReport(Surfaces(), change); }

void MDataBase::SelectAllCurvesWithReport(SelectionChange** change) { SelectAllWithReport(Curves(), change); }

void MDataBase::SelectAllOthersWithReport(SelectionChange** change) { SelectAllWithReport(Others(), change); }

void MDataBase::DeselectWithReport(ObjectGroup group, CObList* objects, SelectionChange** change)
{
    if (change) *change = &group.change;
    // `objects` must not be the group's selection itself: this move would empty it before the
    // report below reads it.
    MoveEach(objects, group.selection, group.master);
    emptyReport(group.change);
    // Every listed object is reported once as left, including one that was not selected and that
    // MoveEach therefore passed over.
    appendOnce(*group.change.left, objects);
}

void MDataBase::DeselectSurfacesWithReport(CObList* objects, SelectionChange** change)
{
    DeselectWithReport(Surfaces(), objects, change);
}

void MDataBase::DeselectCurvesWithReport(CObList* objects, SelectionChange** change)
{
    DeselectWithReport(Curves(), objects, change);
}

void MDataBase::DeselectOthersWithReport(CObList* objects, SelectionChange** change)
{
    DeselectWithReport(Others(), objects, change);
}

void MDataBase::DeselectObjectsWithReport(CObList* objects, SelectionChange** curveChange,
                                          SelectionChange** surfaceChange, SelectionChange** otherChange)
{
    CObList curves(10), surfaces(10), others(10);
    // Splitting copies the entries into local lists, so `objects` may be one of the selections
    // here. All three reports are renewed, even for a kind with no entries.
    SplitObjectsByKind(objects, &curves, &surfaces, &others);
    DeselectSurfacesWithReport(&surfaces, surfaceChange);
    DeselectCurvesWithReport(&curves, curveChange);
    DeselectOthersWithReport(&others, otherChange);
}

void MDataBase::SplitObjectsByKind(const CObList* objects, CObList* curves, CObList* surfaces, CObList* others)
{
    if (!objects) return;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;) {
        CObject* entry = objects->GetNext(at);
        const int flags = entry ? static_cast<MObject*>(entry)->GetTypeFlags() : 0;
        // The curve flag is tested first, so an object with both flags counts as a curve. A null
        // entry has flags 0 and goes to `others`. A null output list drops its kind, and the
        // outputs are appended to, not emptied.
        CObList* to = (flags & MTYPE_CURVE) ? curves : (flags & MTYPE_SURFACE) ? surfaces : others;
        if (to) to->AddTail(entry);
    }
}

void MDataBase::ClearWithReport(ObjectGroup group, SelectionChange** change)
{
    if (change) *change = &group.change;
    emptyReport(group.change);
    // Copied before the clear, which empties the list being read.
    appendOnce(*group.change.left, &group.selection);
    ClearSelection(group.selection);
}

void MDataBase::ClearSurfaceSelectionWithReport(SelectionChange** change) { ClearWithReport(Surfaces(), change); }

void MDataBase::ClearCurveSelectionWithReport(SelectionChange** change) { ClearWithReport(Curves(), change); }

void MDataBase::ClearOtherSelectionWithReport(SelectionChange** change) { ClearWithReport(Others(), change); }

// ---- Other objects without a report ----

void MDataBase::SelectOtherObjects(CObList* objects) { MoveEach(objects, m_otherList, m_otherSelection); }

void MDataBase::DeselectOtherObjects(CObList* objects) { MoveEach(objects, m_otherSelection, m_otherList); }

// Returns false when the object is null or not in the selection. The master list already holds the
// object, so the move only removes it from the selection and resets its state.
bool MDataBase::DeselectOtherObject(MObject* object) { return MoveObject(&m_otherSelection, object, &m_otherList); }

// Unlike the reporting variant, this does not clear first: selected objects keep their places, the
// other live ones follow at the tail, and the group's report stays as it was.
void MDataBase::SelectAllLiveOthers() { SelectAllLive(Others()); }
