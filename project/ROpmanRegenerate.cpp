// Committing and regenerating operations: a sheet's request becomes an
// operation, computed under the progress dialog. The dialog's worker runs the
// builder, then the project's display mesh from a copy of the project's heights
// as the join will combine them (the arrays the views only try to lock), so
// that Abort reaches nearly the whole step; everything that touches the
// document, the defaults or a message box runs on the interface thread, before
// the worker starts (work curves) or after its join (the rest of the
// regeneration). A cancelled run leaves nothing of itself in the project grid:
// on the worker a builder's combination waits for the join and is dropped with
// the run, and a mesh the worker changed is built again from the grid.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "MFCExtensions/CKesProgressDlg.h"
#include "database/MDataBase.h"
#include "database/MObject.h"
#include "framework/KdrDoc.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/memory_budget.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "platform/mfc/afx_message_box.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/OperationRequest.h"
#include "plugin/ProjectPlace.h"
#include "plugin/ProjectStep.h"
#include "project/ROpman.h"
#include "project/ReliefObject.h"
#include "project/Rop.h"

namespace {

constexpr int RESULT_CANCELLED = KRT_ERR_ABORTED;

constexpr UINT IDS_NO_CURVES_SELECTED = 62631;
constexpr UINT IDS_BORDERS_NOT_CLOSED = 62630;
constexpr UINT IDS_INVALID_CURVES = 62635;
// At the opening of a document: "%1" in %2, its curves not found, or a value refused.
constexpr UINT IDS_OPENED_CURVES_NOT_FOUND = 62667;
constexpr UINT IDS_OPENED_VALUE_REFUSED = 62668;
// At the opening of a document: "%1" in %2 is not computed, then the message the failure has elsewhere (%3).
constexpr UINT IDS_OPENED_NOT_COMPUTED = 62669;
// Several operations so named (%1) are not computed, then that message (%2).
constexpr UINT IDS_NAMED_NOT_COMPUTED = 62677;

void Broadcast(int hint, void* object) { CKdrDoc::GetInstance()->UpdateAllViews(nullptr, hint, object); }

// The text of string `id`; empty when there is none.
std::wstring StringText(UINT id)
{
    CString text;
    return text.LoadString(id) ? std::wstring(text.GetString()) : std::wstring();
}

// Shows the message of string `id` with the operation's name for %1, the document for %2 and `detail` for %3.
void ShowOpenedFailure(UINT id, const std::wstring& operation, const std::wstring& document,
                       const std::wstring& detail = L"")
{
    const LPCWSTR values[] = {operation.c_str(), document.c_str(), detail.c_str()};
    CString text;
    AfxFormatStrings(text, id, values, 3);
    if (!text.IsEmpty()) AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION, id);
}

// The combine mode of an operation's block; -1 for a kind without one.
int CombineModeOf(const Rop& rop)
{
    switch (rop.type) {
    case ROP_RELIEF: return rop.relief ? rop.relief->combineMode : -1;
    case ROP_SWEEP: return rop.sweep ? rop.sweep->combineMode : -1;
    case ROP_PUFF: return rop.puff ? rop.puff->combineMode : -1;
    default: return -1;
    }
}

// Copies a block's name into the operation's.
void CopyName(Rop& rop, const wchar_t (&name)[ROP_NAME_CHARS]) { std::copy(name, name + ROP_NAME_CHARS, rop.name); }

// The request's block (the one of its kind) moved into `op`, whose own block pointers are null: the request no
// longer holds it.
void MoveBlock(OperationRequest& request, Rop& op)
{
    op.workspace = request.workspace;
    op.relief = request.relief;
    op.rasVec = request.rasVec;
    op.sweep = request.sweep;
    op.puff = request.puff;
    request.workspace = nullptr;
    request.relief = nullptr;
    request.rasVec = nullptr;
    request.sweep = nullptr;
    request.puff = nullptr;
}

// Frees the block records of a request whose pictures and references an operation took over, nulling them.
void TakeBlocks(OperationRequest& request)
{
    std::free(request.relief);
    std::free(request.rasVec);
    std::free(request.sweep);
    std::free(request.puff);
    std::free(request.workspace);
    request.relief = nullptr;
    request.rasVec = nullptr;
    request.sweep = nullptr;
    request.puff = nullptr;
    request.workspace = nullptr;
}

} // namespace

// ---- Work curves ----

void CROpman::PrepareWorkCurves(const Rop* op)
{
    FreePreparedCurves();
    m_curvesRefused = false;
    if (!op) return;
    const RopObjectRefs* records[3] = {};
    if (op->type == ROP_RELIEF && op->relief) records[0] = op->relief->curves;
    if (op->type == ROP_SWEEP && op->sweep) records[0] = op->sweep->rails;
    if (op->type == ROP_PUFF && op->puff) {
        records[0] = op->puff->borderCurves;
        records[1] = op->puff->detailCurves;
    }
    for (const RopObjectRefs* refs : records) {
        if (!refs) continue;
        TraceNode* traces = nullptr;
        TakeWorkCurves(refs, &traces);
        m_prepared.push_back({refs, traces});
    }
}

void CROpman::FreePreparedCurves()
{
    for (PreparedCurves& prepared : m_prepared) TRACEListFree(&prepared.traces);
    m_prepared.clear();
}

void CROpman::TakeWorkCurves(const RopObjectRefs* refs, TraceNode** list)
{
    *list = nullptr;
    if (!refs) return;
    for (PreparedCurves& prepared : m_prepared) {
        if (prepared.refs != refs) continue;
        *list = prepared.traces;
        prepared.traces = nullptr;
        return;
    }
    // Made here only on the interface thread: the worker never reads the document.
    if (OnWorker() || !refs->objects || LSTCount(refs->objects) == 0) return;
    MDataBase* dataBase = handler ? handler->GetModelDataBase() : nullptr;
    if (!dataBase) return;
    // A curve whose host object is deleted (a relief's containment curve, which the operation keeps listed) is no
    // curve of the document: it would still be read from the deleted host object, which a document saved then
    // does not hold.
    const auto isLive = [](RNode* node) {
        const MObject* listed = RopObjectFromNode(node);
        return listed && listed->IsLive();
    };
    Ring* live = nullptr;
    if (LSTFindNode(refs->objects->head, [&isLive](RNode* node) { return !isLive(node); })) {
        if (LSTCreate(static_cast<int>(sizeof(MObject*)), &live) != KRT_OK) return;
        LSTForEachNode(refs->objects->head, [&](RNode* node) {
            if (isLive(node)) LSTAppend(live, node->data);
        });
    }
    Ring* const objects = live ? live : refs->objects;
    if (LSTCount(objects) > 0 && dataBase->BuildWorkCurvesFromObjects(objects, list) != KRT_OK) m_curvesRefused = true;
    LSTDestroy(&live);
}

// ---- Combining ----

int CROpman::CombineIntoProject(Rop* project, Rop* op, int mode)
{
    if (!project || !op) return KRT_ERR_ARG;
    if (OnWorker()) {
        m_pending.push_back({project, op, mode});
        return KRT_OK;
    }
    return CReliefObject::CombineGrids(project->grid, op->grid, mode);
}

void CROpman::FreeIfNew(Rop** op)
{
    if (!op || !*op || (*op)->computed != 0 || ContainsOperation(*op)) return;
    (*op)->FreeData();
    std::free(*op);
    *op = nullptr;
}

// ---- Regenerating ----

int CROpman::RunBuilder(Rop* op, int* status)
{
    *status = KRT_OK;
    Rop* project = FindProject(op);
    // The worker of a progress run checks against the ledger its interface thread brought up to date.
    if (!OnWorker()) HoldProjectMemory();
    *status = CheckOperationMemory(op, project);
    if (*status != KRT_OK) return *status;
    switch (op->type) {
    case ROP_WORKSPACE: *status = BuildWorkspace(op); break;
    case ROP_RELIEF:
        if (op->relief) CopyName(*op, op->relief->name);
        *status = BuildRelief(op, project);
        break;
    case ROP_RASTER_TO_VECTOR:
        if (op->rasVec) CopyName(*op, op->rasVec->name);
        *status = BuildRasterToVector(op, project);
        break;
    case ROP_SWEEP:
        if (op->sweep) CopyName(*op, op->sweep->name);
        *status = BuildSweep(op, project);
        break;
    case ROP_PUFF:
        if (op->puff) CopyName(*op, op->puff->name);
        *status = BuildPuff(op, project);
        break;
    default: break;
    }
    // An abort the builder did not see itself still makes the build unfinished.
    if (*status == KRT_OK && OnWorker() && KRTIsAborted()) *status = KRT_ERR_ABORTED;
    return *status;
}

int CROpman::FinishRegeneration(Rop** op, int status)
{
    Rop* rop = *op;
    CKestrovaCmdHandler* h = handler;
    // The defaults follow the user: a sweep's and a puff's whatever their build gave, the others' on success.
    if (h && (status == KRT_OK || rop->type == ROP_SWEEP || rop->type == ROP_PUFF)) {
        switch (rop->type) {
        case ROP_WORKSPACE: if (rop->workspace) h->StoreSetupDefaults(rop->workspace); break;
        case ROP_RELIEF: if (rop->relief) h->StoreReliefDefaults(rop->relief); break;
        case ROP_RASTER_TO_VECTOR: if (rop->rasVec) h->StoreVectorDefaults(rop->rasVec); break;
        case ROP_SWEEP: if (rop->sweep) h->StoreSweepDefaults(rop->sweep); break;
        case ROP_PUFF: if (rop->puff) h->StorePuffDefaults(rop->puff); break;
        default: break;
        }
    }
    if (status != KRT_OK) {
        const bool curves = rop->type == ROP_SWEEP || rop->type == ROP_PUFF;
        UINT message = 0;
        if (curves && status == KRT_ERR_ARG) message = IDS_NO_CURVES_SELECTED;
        if (curves && status == -3) message = IDS_BORDERS_NOT_CLOSED;
        if (curves && status == -4) message = IDS_INVALID_CURVES;
        // Curves refused when the work curves were made had their message then: the build they left without
        // curves adds none.
        const bool told = m_curvesRefused && curves && status == KRT_ERR_ARG;
        // Computed by anything but its sheet, a listed operation without curves is named (NoteWithoutCurves).
        const bool named = curves && status == KRT_ERR_ARG && !told && m_openedDocument.empty() && rop != m_sheetOp &&
                           ContainsOperation(rop);
        const int advice = rop->type == ROP_WORKSPACE ? KRT_ADVICE_WORKSPACE : KRT_ADVICE_OPERATION;
        const std::wstring name(rop->name, wcsnlen(rop->name, ROP_NAME_CHARS));
        // A new operation that failed is never announced: nothing would keep it.
        FreeIfNew(op);
        HoldProjectMemory();
        if (told) return status;
        if (named) {
            NoteWithoutCurves(rop);
            return status;
        }
        // At an opening nobody picked curves or typed values: every message names what failed and where.
        if (!m_openedDocument.empty() && status != KRT_ERR_FAIL && status != KRT_ERR_ABORTED) {
            if (status == KRT_ERR_ARG) {
                ShowOpenedFailure(curves ? IDS_OPENED_CURVES_NOT_FOUND : IDS_OPENED_VALUE_REFUSED, name,
                                  m_openedDocument);
            } else {
                std::wstring detail;
                if (message != 0)
                    detail = StringText(message);
                else if (status == KRT_ERR_MEMORY_SHARE)
                    detail = KRTMemoryRefusalText(KRTLastRefusedBytes(), KRTLastRefusedLeft(), advice, 0,
                                                  KRTLastRefusedKept());
                else
                    detail = KRTErrorText(status);
                ShowOpenedFailure(IDS_OPENED_NOT_COMPUTED, name, m_openedDocument, detail);
            }
        } else if (message != 0)
            AfxMessageBox(message, MB_OK, 0);
        else if (status == KRT_ERR_MEMORY_SHARE)
            KRTReportMemoryRefusal(KRTLastRefusedBytes(), KRTLastRefusedLeft(), advice, 0, KRTLastRefusedKept());
        else if (status != KRT_ERR_FAIL && status != KRT_ERR_ABORTED)
            KRTReportError(status);
        return status;
    }
    if (rop->type != ROP_RASTER_TO_VECTOR) ShowProject(rop);
    if (h) h->UpdatePhantomBoundingBox(rop);
    if (rop->type == ROP_WORKSPACE && rop->workspace && h && h->GetModelDataBase()) {
        const RopWorkspaceParams& w = *rop->workspace;
        const double m = std::max(w.length, w.width);
        const Point3 o = w.corner1;
        // The top is the largest of the three sums: with a negative origin a smaller one would invert the box.
        const double top = std::max({o.x + m, o.y + m, o.z + m});
        h->GetModelDataBase()->UpdatePhantomBoundingBox(Box{{o.x, o.y, o.z, o.x + m, o.y + m, top}});
    }
    rop->computed = 1;
    rop->stopped = 0;
    HoldProjectMemory();
    Broadcast(HINT_REDRAW, nullptr);
    return status;
}

CROpman::GatheredCurveMessages::GatheredCurveMessages(CROpman& manager) : m_manager(manager)
{
    ++m_manager.m_gatherings;
}

CROpman::GatheredCurveMessages::~GatheredCurveMessages()
{
    if (--m_manager.m_gatherings == 0) m_manager.TellWithoutCurves();
}

void CROpman::NoteWithoutCurves(const Rop* op)
{
    if (std::find(m_withoutCurves.begin(), m_withoutCurves.end(), op) == m_withoutCurves.end())
        m_withoutCurves.push_back(op);
    if (m_gatherings == 0) TellWithoutCurves();
}

void CROpman::TellWithoutCurves()
{
    std::vector<const Rop*> named;
    for (const Rop* op : m_withoutCurves)
        if (ContainsOperation(op)) named.push_back(op);
    m_withoutCurves.clear();
    if (named.empty()) return;
    const std::wstring message = StringText(IDS_NO_CURVES_SELECTED);
    if (named.size() == 1) {
        const ProjectPlace place = ProjectPlaceOf(*named.front(), operations, *this);
        ShowOpenedFailure(IDS_OPENED_NOT_COMPUTED, place.operation, ProjectInWords(place), message);
        return;
    }
    const std::wstring names = OperationsInWords(named, operations, *this);
    const LPCWSTR values[] = {names.c_str(), message.c_str()};
    CString text;
    AfxFormatStrings(text, IDS_NAMED_NOT_COMPUTED, values, 2);
    if (!text.IsEmpty()) AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION, IDS_NAMED_NOT_COMPUTED);
}

void CROpman::ShowProjectAsJoined(Rop* op)
{
    if (op->type == ROP_RASTER_TO_VECTOR) return;
    Rop* project = op->type == ROP_WORKSPACE ? op : FindProject(op);
    if (!project || !project->workspace || !project->grid || !project->grid->heights) return;
    const GBuff* shown = project->grid;
    GBuff combined{};
    std::vector<float> heights;
    if (!m_pending.empty()) {
        try {
            heights.assign(project->grid->heights, project->grid->heights + project->grid->nnodes);
        } catch (const std::bad_alloc&) {
            return; // the join builds it
        }
        // The project's grid but for its heights, which are the copy's: nothing else of it is written.
        combined = *project->grid;
        combined.heights = heights.data();
        for (const PendingCombine& pending : m_pending)
            if (pending.project != project ||
                CReliefObject::CombineGrids(&combined, pending.op->grid, pending.mode) != KRT_OK)
                return;
        shown = &combined;
    }
    m_meshShownOnWorker = project;
    // Recorded as showing the project's grid as the join leaves it: should the run be cancelled, the heights
    // compared then tell that it does not.
    BuildMesh(*shown, *project->grid, project);
}

int CROpman::RegenerateOperation(Rop** op)
{
    if (!op || !*op) return KRT_OK;
    // Off a progress run the work curves are made by the build itself.
    if (!OnWorker()) m_curvesRefused = false;
    int status = KRT_OK;
    RunBuilder(*op, &status);
    if (OnWorker()) {
        // The display mesh still runs here, where Abort stops it; the rest on the interface thread after the join
        // (RunWithProgress).
        if (status == KRT_OK) ShowProjectAsJoined(*op);
        m_workerStatus = status;
        return status;
    }
    return FinishRegeneration(op, status);
}

int CROpman::RegenerateNamingPlace(Rop** op, const std::wstring& where)
{
    const std::wstring opened = m_openedDocument;
    m_openedDocument = where;
    const int status = RegenerateOperation(op);
    m_openedDocument = opened;
    return status;
}

int CROpman::RunWithProgress(Rop** op)
{
    if (!op || !*op) return KRT_OK;
    // An operation past the memory share is refused before its curves are traced or its worker starts.
    HoldProjectMemory();
    const int memory = CheckOperationMemory(*op, FindProject(*op));
    if (memory != KRT_OK) {
        m_curvesRefused = false;
        FinishRegeneration(op, memory);
        return KRT_OK;
    }
    PrepareWorkCurves(*op);
    // What a listed operation holds from its last computation: an Abort gives it back, so that every later
    // recombination of its project keeps it until the operation is computed to its end.
    GBuff* previous = nullptr;
    const bool keepsPrevious =
        ContainsOperation(*op) && (*op)->type != ROP_WORKSPACE && (*op)->type != ROP_RASTER_TO_VECTOR;
    if (keepsPrevious) {
        previous = (*op)->grid;
        (*op)->grid = nullptr;
    }
    m_pending.clear();
    m_meshShownOnWorker = nullptr;
    m_workerStatus = KRT_OK;
    m_interfaceThread = std::this_thread::get_id();
    m_onWorker = true;
    INT_PTR result = IDCANCEL;
    Rop* left = *op;
    {
        CKesProgressDlg dialog(nullptr);
        dialog.m_pOp = *op;
        dialog.m_pOpman = this;
        result = dialog.DoModal();
        left = dialog.m_pOp;
    }
    m_onWorker = false;
    FreePreparedCurves();
    // The worker only computes: it never releases the operation.
    *op = left;
    if (result != IDOK) {
        // Nothing of the run reaches the project grid; a new operation goes, a listed one waits to be computed.
        m_pending.clear();
        if (*op && ContainsOperation(*op)) {
            (*op)->computed = 0;
            if (keepsPrevious) {
                GBUFFFree(&(*op)->grid);
                (*op)->grid = previous;
                previous = nullptr;
                // Without a last result it is in no combination of its project, nor in one an opening would make.
                if ((*op)->grid == nullptr) (*op)->stopped = 1;
            }
        } else if (*op) {
            (*op)->FreeData();
            std::free(*op);
            *op = nullptr;
        }
        GBUFFFree(&previous);
        // The worker may have shown the project as the run would have left it: it shows its grid again.
        if (m_meshShownOnWorker != nullptr && (m_meshShownOnWorker == *op || ContainsOperation(m_meshShownOnWorker)))
            ShowProject(m_meshShownOnWorker);
        m_meshShownOnWorker = nullptr;
        HoldProjectMemory();
        ReturnFreedMemory();
        return RESULT_CANCELLED;
    }
    // A build that made no grid (one that stopped before replacing it) leaves the operation what it had.
    if (keepsPrevious && *op && !(*op)->grid) {
        (*op)->grid = previous;
        previous = nullptr;
    }
    GBUFFFree(&previous);
    int status = m_workerStatus;
    for (const PendingCombine& pending : m_pending) {
        if (status != KRT_OK) break;
        status = CReliefObject::CombineGrids(pending.project->grid, pending.op->grid, pending.mode);
    }
    m_pending.clear();
    FinishRegeneration(op, status);
    ReturnFreedMemory();
    return KRT_OK;
}

int CROpman::CommitOperation(OperationRequest* request)
{
    if (!request) return KRT_OK;
    Rop* op = OperationRequestEdited(request);
    const bool isNew = op == nullptr;
    // An edited operation no longer listed has nothing the sheet's values could go into.
    if (!isNew && !ContainsOperation(op)) return KRT_OK;
    auto* step = new CProjectStep(isNew ? L"Generate" : L"Edit");
    if (isNew && (request->relief || request->rasVec || request->sweep || request->puff || request->workspace)) {
        const int made = Rop::SetParams(request->kind, request->name, request->workspace, request->relief,
                                        request->rasVec, request->sweep, request->puff, &op);
        if (made != KRT_OK) {
            delete step;
            KRTReportError(made);
            return made;
        }
        TakeBlocks(*request);
    } else if (!isNew) {
        // The sheet edited a copy of the operation's block: the operation takes it as its new content, to be
        // computed, and the step keeps the content it had, for Undo or for an Abort to give back. A project's
        // label stays its own.
        Rop next{};
        next.type = op->type;
        if (request->workspace || request->relief || request->rasVec || request->sweep || request->puff) {
            MoveBlock(*request, next);
        } else {
            // A request that brings no block computes the operation again with the values it has.
            Rop* copy = nullptr;
            if (op->CloneParameters(&copy) != KRT_OK || copy == nullptr) {
                delete step;
                KRTReportError(KRT_ERR_NOMEM);
                return KRT_ERR_NOMEM;
            }
            next = *copy;
            std::free(copy);
        }
        if (next.type == ROP_WORKSPACE)
            RopCopyName(next.name, op->name);
        else
            RopSetName(next, RopStoredName(next));
        const Rop had = *op;
        *op = next;
        step->TakeContent(op, had);
    }
    // A curve the sheet picked may have been deleted while the sheet stood open: the operation is computed with the
    // curves the document holds, as the document saved then opens.
    if (op) ForgetDeletedCurves(*op);
    // A new operation is computed in the project the tree will put it under, chosen before the run.
    if (isNew && op && op->type != ROP_WORKSPACE && op->type != ROP_RASTER_TO_VECTOR && handler) {
        m_joiningOp = op;
        m_joiningProject = handler->ProjectANewOperationJoins();
    }
    Rop* const joins = m_joiningProject;
    m_sheetOp = op;
    const int result = RunWithProgress(&op);
    m_sheetOp = nullptr;
    m_joiningOp = nullptr;
    m_joiningProject = nullptr;
    // Stopped or failed (a new operation is freed then): the change is not made, and an edited operation is as it
    // was before its sheet, values and grid.
    if (result != KRT_OK || !op || op->computed == 0) {
        if (!isNew) {
            CProjectStep::RollBack(step);
            return result;
        }
        delete step;
        // A build that failed (not one stopped, whose run never reaches the project grid): the project it was to
        // join is combined again from what its operations hold, whatever the build left in its grid.
        if (result == KRT_OK) RebuildProjectGrid(joins, false);
        return result;
    }
    Broadcast(HINT_OPERATION_ADDED, op);
    if (isNew && !ContainsOperation(op)) {
        // No list took it (no project to put it in): nothing would ever free it.
        op->FreeData();
        std::free(op);
        op = nullptr;
    } else if (handler) {
        handler->SetCurrentOperation(op);
    }
    Broadcast(HINT_REDRAW, nullptr);
    // A project set up anew lies on other nodes: what its operations hold no longer fits it, and they are computed
    // again there, the step keeping what they held.
    if (!isNew && op->type == ROP_WORKSPACE && op->grid)
        for (Rop* member : ProjectOperations(op))
            if (member != op && member->type != ROP_RASTER_TO_VECTOR && member->grid &&
                !LiesOnNodes(*member->grid, *op->grid))
                step->TakeGrid(member);
    RebuildProjectGrid(op);
    if (op)
        CProjectStep::Keep(step, false);
    else
        delete step;
    return KRT_OK;
}

int CROpman::RebuildProjectGrid(Rop* op, bool computeMissing, int* missing)
{
    Rop* project = operations ? FindProject(op) : nullptr;
    CombineMembers(project, computeMissing, missing);
    if (project && project->grid) ShowProject(project);
    return KRT_OK;
}

void CROpman::CombineProjectGrid(Rop* op) { CombineMembers(operations ? FindProject(op) : nullptr, false, nullptr); }

void CROpman::CombineMembers(Rop* project, bool computeMissing, int* missing)
{
    if (missing) *missing = 0;
    if (!project || !project->grid) return;
    GBuff* grid = project->grid;
    // The project's operations: from the one after the workspace to the next workspace.
    std::vector<Rop*> members = ProjectOperations(project);
    if (!members.empty()) members.erase(members.begin());
    if (grid->heights) std::fill(grid->heights, grid->heights + grid->nnodes, 0.0f);
    for (Rop* rop : members) {
        if (rop->type == ROP_RASTER_TO_VECTOR) continue;
        if (!rop->grid || rop->grid->nx != grid->nx || rop->grid->ny != grid->ny) {
            if (!computeMissing) {
                if (missing) ++*missing;
                continue;
            }
            // A sweep or puff whose curves were all deleted has nothing to compute: it shows as not computed, and
            // its project is combined without it, quietly (what computes it by name says so).
            if ((rop->type == ROP_SWEEP || rop->type == ROP_PUFF) && CurvesUsed(*rop) == 0) continue;
            // Its builder combines it: combined again here it would count twice.
            Rop* copy = rop;
            RegenerateOperation(&copy);
            continue;
        }
        CReliefObject::CombineGrids(grid, rop->grid, CombineModeOf(*rop));
    }
}

void CROpman::TakeOutOfProject(Rop* op)
{
    Rop* project = op != nullptr && op->type != ROP_WORKSPACE && ContainsOperation(op) ? FindProject(op) : nullptr;
    RemoveOperation(op);
    if (project == nullptr || project->computed == 0 || op->type == ROP_RASTER_TO_VECTOR) return;
    RebuildProjectGrid(project);
    Broadcast(HINT_REDRAW, nullptr);
}

bool CROpman::LiesOnNodes(const GBuff& grid, const GBuff& project)
{
    const auto same = [](double a, double b) { return std::fabs(a - b) <= 1e-9 * (1.0 + std::fabs(a)); };
    return grid.nx == project.nx && grid.ny == project.ny && same(grid.range[0], project.range[0]) &&
           same(grid.range[2], project.range[2]) && same(grid.dx, project.dx) && same(grid.dy, project.dy);
}

void CROpman::CombineIntoItsProject(Rop* op)
{
    if (!op || op->type == ROP_WORKSPACE || op->type == ROP_RASTER_TO_VECTOR || !ContainsOperation(op)) return;
    Rop* project = FindProject(op);
    if (!project || project->computed == 0 || !project->grid) return;
    // A grid of another project with the same node counts would still put its heights in the wrong places.
    if (op->grid && !LiesOnNodes(*op->grid, *project->grid)) GBUFFFree(&op->grid);
    RebuildProjectGrid(project);
    HoldProjectMemory();
    Broadcast(HINT_REDRAW, nullptr);
}

void CROpman::CombineAgain(Rop* workspace)
{
    if (!workspace || workspace->type != ROP_WORKSPACE || !ContainsOperation(workspace)) return;
    // A project not generated that has a grid is combined again too: what it shows follows its operations.
    if (!workspace->grid) {
        if (workspace->computed == 0) return;
        HoldProjectMemory();
        const int built = BuildWorkspace(workspace);
        if (built != KRT_OK) {
            // Left not generated, as a project refused at its opening is; its export then says so.
            GBUFFFree(&workspace->grid);
            workspace->computed = 0;
            HoldProjectMemory();
            if (built == KRT_ERR_MEMORY_SHARE)
                KRTReportMemoryRefusal(KRTLastRefusedBytes(), KRTLastRefusedLeft(), KRT_ADVICE_WORKSPACE, 0,
                                       KRTLastRefusedKept());
            else
                KRTReportError(built);
            return;
        }
    }
    RebuildProjectGrid(workspace, false);
    HoldProjectMemory();
}

int CROpman::RegenerateOperations(Ring* list)
{
    if (!list) return KRT_OK;
    const int count = LSTCount(list);
    std::vector<Rop*> ops;
    LSTForEachNode(list->head, [&ops](RNode* node) { ops.push_back(RopFromNode(node)); });
    int result = KRT_OK;
    for (Rop* rop : ops) {
        if (!rop) continue;
        if (handler) handler->SetCurrentOperation(rop);
        result = RunWithProgress(&rop);
        if (result != KRT_OK) return result;
        Broadcast(HINT_OPERATION_SHOWN, handler ? handler->GetCurrentOperation() : rop);
        Broadcast(HINT_REDRAW, nullptr);
    }
    if (count > 1 && handler) handler->SetCurrentOperation(nullptr);
    Broadcast(HINT_REDRAW, nullptr);
    return result;
}
