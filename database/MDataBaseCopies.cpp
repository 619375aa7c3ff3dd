// The model database's copies of its selection on the clipboard and the
// copy reports that name what was copied; the scratch curves, which live
// outside the groups; the crossings of curves and the nearest snap over the
// whole model; and the two links to the host bridge and the view state.
//
// The clipboard owns its copies; a paste hands new copies to the caller, so
// the clipboard can be pasted again. Copy reports hold pointers only.

#include <cfloat>
#include <unordered_set>
#include <vector>

#include "database/MCurve.h"
#include "database/MDBaseMopsInterface.h"
#include "database/MDataBase.h"
#include "database/MDataBaseClipBoard.h"
#include "display/MDBaseViewInterface.h"
#include "display/SnapResult.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/box.h"

namespace {

// Empties the report's lists, then: the third takes `first`, the second `second`, the first `third`.
void fillReport(SelectionChange& report, const CObList* first, const CObList* second, const CObList* third)
{
    // Emptying comes before the appends, so a report describes one operation and never mixes in
    // entries from an earlier one.
    for (CObList* list : {report.left, report.stayed, report.added}) list->RemoveAll();
    MDataBase::AppendObjects(report.added, first);
    MDataBase::AppendObjects(report.stayed, second);
    MDataBase::AppendObjects(report.left, third);
}

// The model curve of a list entry; null for anything else.
MCurve* curveOf(CObject* entry) { return DYNAMIC_DOWNCAST(MCurve, entry); }

// The live model curves of the list, in list order.
std::vector<MCurve*> liveCurves(const CObList& list)
{
    std::vector<MCurve*> curves;
    for (POSITION at = list.GetHeadPosition(); at != nullptr;) {
        MCurve* curve = curveOf(list.GetNext(at));
        if (curve && curve->IsLive()) curves.push_back(curve);
    }
    return curves;
}

// Whether the two curves' boxes overlap.
bool boxesOverlap(MCurve* a, MCurve* b)
{
    // Both boxes are initialised before the curves fill them in. The test is a cheap filter that
    // spares curve pairs with separate boxes the full crossing search.
    Box boxA, boxB;
    BOXInit(&boxA);
    BOXInit(&boxB);
    a->GetBoundingBox(&boxA);
    b->GetBoundingBox(&boxB);
    int overlap = 0;
    BOXOverlap(&boxA, &boxB, &overlap);
    return overlap != 0;
}

} // namespace

// ---- Copy reports ----

void MDataBase::SetCurveCopyReport(const CObList* first, const CObList* second, const CObList* third)
{
    fillReport(m_curveCopyReport, first, second, third);
}

void MDataBase::SetSurfaceCopyReport(const CObList* first, const CObList* second, const CObList* third)
{
    fillReport(m_surfaceCopyReport, first, second, third);
}

void MDataBase::SetOtherCopyReport(const CObList* first, const CObList* second, const CObList* third)
{
    fillReport(m_otherCopyReport, first, second, third);
}

void MDataBase::ClearCurveCopyReport() { fillReport(m_curveCopyReport, nullptr, nullptr, nullptr); }

void MDataBase::ClearSurfaceCopyReport() { fillReport(m_surfaceCopyReport, nullptr, nullptr, nullptr); }

void MDataBase::ClearOtherCopyReport() { fillReport(m_otherCopyReport, nullptr, nullptr, nullptr); }

// ---- The clipboard ----

void MDataBase::CopySelectionOf(CMObList& selection, CObList& clipboard, int force, CObList* copied)
{
    // With force 0, objects in use are passed over; any other value copies them too. The originals
    // go to `copied` and their clones to the clipboard list, in the same order, so if both lists
    // start empty, entry n of one is the source of entry n of the other. An object that yields no
    // clone enters neither.
    for (POSITION at = selection.GetHeadPosition(); at != nullptr;) {
        MGraphic* object = DYNAMIC_DOWNCAST(MGraphic, selection.GetNext(at));
        if (!object || (force == 0 && IsUsed(object))) continue;
        MGraphic* copy = object->Clone();
        if (!copy) continue;
        if (copied) copied->AddTail(object);
        clipboard.AddTail(copy);
    }
}

void MDataBase::CopySelectionToClipboard(int force, CObList* curves, CObList* surfaces, CObList* others)
{
    // Without a clipboard the call ends here, leaving the caller's lists and the reports as they
    // were.
    if (!m_clipBoard) return;
    m_clipBoard->Empty();
    for (CObList* list : {curves, surfaces, others})
        if (list) list->RemoveAll();
    // Each report takes the whole selection, including used objects that the copying below skips
    // when force is 0, so an entry here does not prove that a copy exists. This also replaces
    // pointers to clipboard copies that an earlier paste reported and that Empty has just deleted.
    SetCurveCopyReport(&m_curveSelection);
    SetSurfaceCopyReport(&m_surfaceSelection);
    SetOtherCopyReport(&m_otherSelection);
    CopySelectionOf(m_curveSelection, m_clipBoard->m_curves, force, curves);
    CopySelectionOf(m_surfaceSelection, m_clipBoard->m_surfaces, force, surfaces);
    CopySelectionOf(m_otherSelection, m_clipBoard->m_others, force, others);
}

void MDataBase::CopySelectionToClipboardUnchecked(CObList* curves, CObList* surfaces, CObList* others)
{
    // Force 1 means IsUsed is not consulted.
    CopySelectionToClipboard(1, curves, surfaces, others);
}

void MDataBase::FillClipboardFromSelection()
{
    if (!m_clipBoard) return;
    m_clipBoard->Empty();
    // Force 1 takes used objects as well, and the null list means the originals are not handed
    // back. Unlike CopySelectionToClipboard, this leaves the copy reports alone.
    CopySelectionOf(m_curveSelection, m_clipBoard->m_curves, 1, nullptr);
    CopySelectionOf(m_surfaceSelection, m_clipBoard->m_surfaces, 1, nullptr);
    CopySelectionOf(m_otherSelection, m_clipBoard->m_others, 1, nullptr);
}

void MDataBase::PasteFromClipboard(CObList* curves, CObList* surfaces, CObList* others)
{
    if (!m_clipBoard) return;
    // Ties each clipboard list to the caller's list and the report setter of the same group, so
    // that one loop serves all three groups.
    const struct {
        CObList& clipboard;
        CObList* out;
        void (MDataBase::*report)(const CObList*, const CObList*, const CObList*);
    } groups[] = {{m_clipBoard->m_curves, curves, &MDataBase::SetCurveCopyReport},
                  {m_clipBoard->m_surfaces, surfaces, &MDataBase::SetSurfaceCopyReport},
                  {m_clipBoard->m_others, others, &MDataBase::SetOtherCopyReport}};
    for (const auto& group : groups) {
        // A null output list skips the cloning for that group only; its report is still set, and
        // it names the clipboard's own copies, not the pasted ones.
        if (group.out) {
            group.out->RemoveAll();
            for (POSITION at = group.clipboard.GetHeadPosition(); at != nullptr;) {
                MGraphic* object = DYNAMIC_DOWNCAST(MGraphic, group.clipboard.GetNext(at));
                MGraphic* copy = object ? object->Clone() : nullptr;
                if (!copy) continue;
                // Pasted copies go on the layer that is current now, whatever layer the clipboard
                // copy carries.
                copy->SetLayer(GetCurrentLayer());
                group.out->AddTail(copy);
            }
        }
        (this->*group.report)(&group.clipboard, nullptr, nullptr);
    }
}

// ---- Scratch curves ----

void MDataBase::AddScratchCurve(MObject* object)
{
    if (object) m_scratchCurveList.AddTail(object);
}

bool MDataBase::RemoveScratchCurve(MObject* object)
{
    // A null object counts as not found. Only the list entry goes; the object itself is not
    // deleted here.
    const POSITION at = object ? m_scratchCurveList.Find(object) : nullptr;
    if (!at) return false;
    m_scratchCurveList.RemoveAt(at);
    return true;
}

void MDataBase::AddScratchCurves(TraceNode* first)
{
    TRACEForEachTrace(first, [this](Trace* trace) {
        if (trace) m_scratchCurveList.AddTail(new MCurve(trace, this));
    });
}

bool MDataBase::RemoveScratchCurves(TraceNode* first)
{
    // Turns false as soon as one trace has no scratch curve, but the walk goes on. With three
    // traces of which two have curves, both curves are removed and the result is false. A null
    // trace matches nothing and so also gives false.
    bool everyFound = true;
    CObList removed(10);
    TRACEForEachTrace(first, [&](Trace* trace) {
        for (POSITION at = m_scratchCurveList.GetHeadPosition(); at != nullptr;) {
            // GetNext moves `at` on, so the entry's own position is kept for RemoveAt.
            const POSITION here = at;
            MCurve* curve = curveOf(m_scratchCurveList.GetNext(at));
            if (curve && trace && curve->GetKernelObject() == trace) {
                m_scratchCurveList.RemoveAt(here);
                removed.AddTail(curve);
                // Leaves the lambda only: at most one curve is removed per trace, and the walk
                // continues with the next one.
                return;
            }
        }
        everyFound = false;
    });
    // The traces are the nodes': the curves go without them.
    DeleteObjectsKeepGeometry(&removed);
    return everyFound;
}

// ---- Crossings ----

void MDataBase::ComputeCurveIntersections(MCurve* curve)
{
    if (!curve) return;
    // The curve is skipped when the list reaches it, so it is not paired with itself. Only the
    // others are tested for being live.
    for (MCurve* other : liveCurves(m_curveList))
        if (other != curve && boxesOverlap(curve, other)) curve->FindIntersections(other, &m_curveIntersections);
}

void MDataBase::ComputeAllCurveIntersections()
{
    const std::vector<MCurve*> curves = liveCurves(m_curveList);
    // Starting j at i + 1 visits each unordered pair once and no curve with itself: four curves
    // give six pairs, not sixteen.
    for (std::size_t i = 0; i < curves.size(); ++i)
        for (std::size_t j = i + 1; j < curves.size(); ++j)
            if (boxesOverlap(curves[i], curves[j])) curves[i]->FindIntersections(curves[j], &m_curveIntersections);
}

void MDataBase::RecomputeCurveIntersections(MCurve* curve)
{
    if (!curve) return;
    // The records are gathered first: freeing one takes its items out of the curve's list.
    std::vector<CurveIntersectionPair*> pairs;
    // Several items can point to the same record. Items with records P, Q, P give the list P, Q;
    // without the set, P would be deleted twice.
    std::unordered_set<CurveIntersectionPair*> seen;
    CObList& items = curve->GetIntersectionItems();
    for (POSITION at = items.GetHeadPosition(); at != nullptr;) {
        CurveIntersectionItem* item = static_cast<CurveIntersectionItem*>(items.GetNext(at));
        if (item->pair && seen.insert(item->pair).second) pairs.push_back(item->pair);
    }
    // Every entry for the record leaves the database's list before the delete, so no dangling
    // pointer stays there for FindNearestSnap to read.
    for (CurveIntersectionPair* pair : pairs) {
        while (POSITION at = m_curveIntersections.Find(pair)) m_curveIntersections.RemoveAt(at);
        pair->ReleaseItems();
        delete pair;
    }
    // Runs last, so that the fresh records are not among those just deleted.
    ComputeCurveIntersections(curve);
}

// ---- The nearest snap ----

bool MDataBase::FindNearestSnap(int modes, const void* pick, SnapResult* result)
{
    bool found = false;
    SnapResult best{};
    // Starting at the largest double lets any smaller distance win the first comparison.
    best.distance = DBL_MAX;
    const auto offer = [&](const SnapResult& candidate) {
        // The comparison is strict, so the first of equals stays: distances 5, 3, 3 keep the
        // second candidate. Curves are offered before surfaces, and both before crossings, which
        // settles ties in that order.
        if (candidate.distance < best.distance) {
            best = candidate;
            found = true;
        }
    };
    for (CMObList* list : {&m_curveList, &m_surfaceList})
        for (POSITION at = list->GetHeadPosition(); at != nullptr;) {
            MGraphic* object = DYNAMIC_DOWNCAST(MGraphic, list->GetNext(at));
            SnapResult candidate{};
            if (object && object->IsLive() && object->Snap(modes, pick, &candidate)) offer(candidate);
        }
    // Crossings count only when the mode bit is set and a view interface exists to map the pair.
    // They come from the stored records; nothing is recomputed here.
    if ((modes & SNAP_INTERSECTION) && m_viewInterface)
        for (POSITION at = m_curveIntersections.GetHeadPosition(); at != nullptr;) {
            const CurveIntersectionPair* pair = static_cast<CurveIntersectionPair*>(m_curveIntersections.GetNext(at));
            SnapResult candidate{};
            if (m_viewInterface->MapObjectPair(modes, pick, pair, &candidate)) offer(candidate);
        }
    // When nothing is found the caller's result stays untouched. A null result is allowed and
    // makes this a plain yes-or-no query.
    if (found && result) *result = best;
    return found;
}

// ---- The host and the view ----

void MDataBase::AddUnboundHostObjects() { AdoptUnlinkedHostObjects(); }

void MDataBase::SetViewState(CViewState* viewState)
{
    // The pointer is stored even when neither interface exists; each one present is then given the
    // same pointer, null included.
    m_viewState = viewState;
    if (m_viewInterface) m_viewInterface->SetViewState(viewState);
    if (m_mopsInterface) m_mopsInterface->SetViewState(viewState);
}
