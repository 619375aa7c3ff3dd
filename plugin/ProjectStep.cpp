#include "plugin/ProjectStep.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "MFCExtensions/CWorkerDialog.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/memory_budget.h"
#include "kernel/foundation/run_state.h"
#include "kernel/heightgrid/gbuff.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/win32/message_queue.h"
#include "plugin/OperationTreePage.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/ROpman.h"

namespace {

CROpman* Manager()
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    return handler != nullptr ? handler->opman : nullptr;
}

bool Listed(const std::vector<Rop*>& order, const Rop* op) { return std::find(order.begin(), order.end(), op) != order.end(); }

// The workspace whose project `op` belongs to in `order`: the last one at or before it; null when none is.
Rop* ProjectIn(const std::vector<Rop*>& order, const Rop* op)
{
    Rop* project = nullptr;
    for (Rop* listed : order) {
        if (listed != nullptr && listed->type == ROP_WORKSPACE) project = listed;
        if (listed == op) return project;
    }
    return nullptr;
}

// Each workspace of `order` with the operations that follow it up to the next one.
std::vector<std::pair<Rop*, std::vector<Rop*>>> ProjectsIn(const std::vector<Rop*>& order)
{
    std::vector<std::pair<Rop*, std::vector<Rop*>>> projects;
    for (Rop* op : order) {
        if (op == nullptr) continue;
        if (op->type == ROP_WORKSPACE)
            projects.push_back({op, {}});
        else if (!projects.empty())
            projects.back().second.push_back(op);
    }
    return projects;
}

// A computed workspace's grid and display mesh are combined again from its operations whenever it is listed
// (CROpman::CombineAgain): one kept out of the list lets go of them, keeping its values and its computed mark. One
// not computed keeps what it has, as nothing would make it again.
void LetGoOfDerived(Rop& workspace)
{
    if (workspace.type != ROP_WORKSPACE || workspace.computed == 0) return;
    CROpman* manager = Manager();
    std::unique_lock<std::recursive_mutex> hold;
    if (manager != nullptr) hold = std::unique_lock<std::recursive_mutex>(manager->DisplayArraysLock());
    GBUFFFree(&workspace.grid);
    if (RopWorkspaceParams* block = workspace.workspace) {
        delete block->meshVertices;
        delete block->meshIndices;
        delete block->meshNormals;
        delete block->meshColors;
        block->meshVertices = nullptr;
        block->meshIndices = nullptr;
        block->meshNormals = nullptr;
        block->meshColors = nullptr;
        block->meshGrid = nullptr;
        block->meshGridId = 0;
    }
}

// "1 step", "3 steps".
std::wstring Steps(int count) { return std::to_wstring(count) + (count == 1 ? L" step" : L" steps"); }

// LetUndoGo asked on a progress run's worker (a regeneration, an export): the interface thread lets the steps go
// and the worker waits for what it freed. The interface thread serves what a worker sends it both while the run's
// dialog shows and while it joins the worker, so the wait always ends; a thread it may wait for without serving
// (the kernel's crew) is never sent from. A run being stopped keeps the user's steps.
uint64_t LetUndoGoFromWorker(uint64_t wanted)
{
    const DWORD interfaceThread = GetInterfaceThreadId();
    if (CWorkerDialog::OfCallingWorker() == nullptr || interfaceThread == 0 || KRTIsAborted()) return 0;
    struct Request {
        uint64_t wanted;
        uint64_t freed;
    } request{wanted, 0};
    SendThreadCall(
        interfaceThread,
        [](void* context) -> LRESULT {
            auto* asked = static_cast<Request*>(context);
            asked->freed = RhinoApp().IsInterfaceThread() ? CProjectStep::LetUndoGo(asked->wanted) : 0;
            return 1;
        },
        &request);
    return request.freed;
}

} // namespace

CProjectStep::CProjectStep(const wchar_t* description) : m_description(description != nullptr ? description : L"")
{
    if (CROpman* manager = Manager()) m_before = manager->Order();
    m_after = m_before;
}

CProjectStep::~CProjectStep()
{
    KRTHoldMemory(this, 0);
    for (Rop* op : Owned()) {
        op->FreeData();
        std::free(op);
    }
    for (Version& version : m_versions) {
        if (version.part == Part::content)
            version.other.FreeData();
        else if (version.part == Part::grid)
            GBUFFFree(&version.other.grid);
    }
}

// ---- What the change alters ----

void CProjectStep::TakeContent(Rop* op, const Rop& other)
{
    if (op == nullptr) return;
    m_versions.push_back({op, Part::content, other});
    Hold();
}

void CProjectStep::TakeGrid(Rop* op)
{
    if (op == nullptr) return;
    Version version{op, Part::grid, Rop{}};
    version.other.type = op->type;
    version.other.grid = op->grid;
    version.other.computed = op->computed;
    version.other.stopped = op->stopped;
    op->grid = nullptr;
    op->computed = 0;
    op->stopped = 0;
    m_versions.push_back(version);
    Hold();
}

void CProjectStep::KeepName(Rop* op, const wchar_t* other)
{
    if (op == nullptr) return;
    Version version{op, Part::name, Rop{}};
    version.other.type = op->type;
    RopCopyName(version.other.name, other);
    m_versions.push_back(version);
}

// ---- Ending the change ----

void CProjectStep::Keep(CProjectStep* step, bool show, Rop* caret)
{
    if (step == nullptr) return;
    if (CROpman* manager = Manager()) step->m_after = manager->Order();
    if (step->m_after == step->m_before && step->m_versions.empty()) {
        delete step;
        return;
    }
    if (show) step->Show(caret != nullptr ? caret : step->CaretOf(step->m_before, step->m_after));
    step->Hold();
    // Without undo, what the change took out goes now.
    if (!step->Record()) delete step;
    KeepWithinShare();
}

void CProjectStep::RollBack(CProjectStep* step)
{
    if (step == nullptr) return;
    if (CROpman* manager = Manager()) step->m_after = manager->Order();
    step->Apply(false);
    delete step;
}

bool CProjectStep::Record()
{
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (doc == nullptr) return false;
    // A step of its own, or a part of the record of the command that runs.
    const unsigned int record = doc->BeginUndoRecord(m_description.c_str());
    const bool kept = doc->AddCustomUndoEvent(this);
    if (record != 0) doc->EndUndoRecord(record);
    return kept;
}

// ---- Undo and Redo ----

void CProjectStep::Undo(CRhinoDoc&) { Apply(false); }

void CProjectStep::Redo(CRhinoDoc&) { Apply(true); }

void CProjectStep::Swap(Version& version)
{
    Rop& op = *version.op;
    switch (version.part) {
    case Part::content: std::swap(op, version.other); break;
    case Part::grid:
        std::swap(op.grid, version.other.grid);
        std::swap(op.computed, version.other.computed);
        std::swap(op.stopped, version.other.stopped);
        break;
    case Part::name: {
        wchar_t now[ROP_NAME_CHARS] = {};
        RopCopyName(now, RopStoredName(op));
        RopSetName(op, version.other.name);
        RopCopyName(version.other.name, now);
        break;
    }
    }
}

void CProjectStep::Apply(bool redo)
{
    CROpman* manager = Manager();
    if (manager == nullptr) return;
    // An operation changed twice by one step gets its first version back last.
    if (redo)
        for (Version& version : m_versions) Swap(version);
    else
        for (auto version = m_versions.rbegin(); version != m_versions.rend(); ++version) Swap(*version);
    const std::vector<Rop*>& from = redo ? m_before : m_after;
    const std::vector<Rop*>& to = redo ? m_after : m_before;
    manager->SetOrder(to);
    m_done = redo;
    Show(CaretOf(from, to));
    Hold();
}

// ---- What the step holds ----

std::vector<Rop*> CProjectStep::Owned() const
{
    const std::vector<Rop*>& mine = m_done ? m_before : m_after;
    const std::vector<Rop*>& now = m_done ? m_after : m_before;
    std::vector<Rop*> owned;
    for (Rop* op : mine)
        if (op != nullptr && !Listed(now, op)) owned.push_back(op);
    return owned;
}

uint64_t CProjectStep::HeldBytes() const
{
    uint64_t bytes = 0;
    for (const Rop* op : Owned()) bytes += CROpman::HeldBytes(*op);
    for (const Version& version : m_versions)
        if (version.part != Part::name) bytes += CROpman::HeldBytes(version.other);
    return bytes;
}

void CProjectStep::Hold()
{
    for (Rop* op : Owned()) LetGoOfDerived(*op);
    for (Version& version : m_versions)
        if (version.part == Part::content) LetGoOfDerived(version.other);
    KRTHoldMemory(this, HeldBytes(), true);
}

// ---- Showing ----

std::vector<Rop*> CProjectStep::Touched() const
{
    std::vector<Rop*> touched;
    const auto add = [&touched](Rop* workspace) {
        if (workspace != nullptr && !Listed(touched, workspace)) touched.push_back(workspace);
    };
    const auto before = ProjectsIn(m_before), after = ProjectsIn(m_after);
    for (const auto* side : {&before, &after})
        for (const auto& project : *side) {
            Rop* const workspace = project.first;
            const auto& others = side == &before ? after : before;
            const auto same = std::find_if(others.begin(), others.end(),
                                           [workspace](const auto& other) { return other.first == workspace; });
            if (same == others.end() || same->second != project.second) add(workspace);
        }
    for (const Version& version : m_versions) {
        if (version.op->type == ROP_WORKSPACE) {
            add(version.op);
            continue;
        }
        add(ProjectIn(m_before, version.op));
        add(ProjectIn(m_after, version.op));
    }
    return touched;
}

Rop* CProjectStep::CaretOf(const std::vector<Rop*>& from, const std::vector<Rop*>& to) const
{
    for (Rop* op : to)
        if (!Listed(from, op)) return op;
    for (const Version& version : m_versions)
        if (Listed(to, version.op)) return version.op;
    // The one that moved farthest: a dragged operation, or the workspace of a dragged project.
    Rop* moved = nullptr;
    std::ptrdiff_t farthest = 0;
    for (std::size_t k = 0; k < to.size(); ++k) {
        const auto was = std::find(from.begin(), from.end(), to[k]);
        if (was == from.end()) continue;
        const std::ptrdiff_t distance = std::abs((was - from.begin()) - std::ptrdiff_t(k));
        if (distance > farthest) {
            farthest = distance;
            moved = to[k];
        }
    }
    if (moved != nullptr) return moved;
    // Only what went: the nearest of its kind before it, a project's caret never an operation of another project.
    for (std::size_t k = 0; k < from.size(); ++k) {
        if (Listed(to, from[k])) continue;
        const auto kindOf = [](const Rop* op) {
            return op->type == ROP_WORKSPACE ? 0 : op->type == ROP_RASTER_TO_VECTOR ? 1 : 2;
        };
        const int kind = kindOf(from[k]);
        const auto fits = [&](const Rop* op) {
            return Listed(to, op) && (kind == 2 ? kindOf(op) != 1 : kindOf(op) == kind);
        };
        for (std::size_t j = k; j-- > 0;)
            if (fits(from[j])) return from[j];
        for (std::size_t j = k + 1; j < from.size(); ++j)
            if (fits(from[j]) && kind != 2) return from[j];
        return nullptr;
    }
    return nullptr;
}

void CProjectStep::Show(Rop* caret) const
{
    CROpman* manager = Manager();
    if (manager == nullptr) return;
    for (Rop* workspace : Touched()) manager->CombineAgain(workspace);
    manager->HoldProjectMemory();
    // Every page shows the list; the one that shows the caret comes last, as its selection makes the current
    // operation. A page may go while another shows (its window with it): the list of pages is taken afresh.
    std::vector<COperationTreePage*> pages = COperationTreePage::LivePages();
    std::stable_partition(pages.begin(), pages.end(), [caret](const COperationTreePage* page) {
        return caret == nullptr || !page->ShowsOperation(*caret);
    });
    for (COperationTreePage* page : pages) {
        const auto& live = COperationTreePage::LivePages();
        if (std::find(live.begin(), live.end(), page) != live.end()) page->ShowList(caret);
    }
    CROpman::ReturnFreedMemory();
    if (CKdrDoc* document = CKdrDoc::GetInstance()) document->UpdateAllViews(nullptr, HINT_REDRAW, nullptr);
}

// ---- The host's history ----

bool CProjectStep::NextIsPlugInStep(bool redo)
{
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    ON_SimpleArray<const CRhinoUndoEventHandler*> parts;
    if (doc == nullptr || doc->CustomUndoEventsOfNext(redo, parts) == 0) return false;
    for (int i = 0; i < parts.Count(); ++i)
        if (dynamic_cast<const CProjectStep*>(parts[i]) != nullptr) return true;
    return false;
}

void CProjectStep::KeepWithinShare()
{
    // The projects and what Undo keeps stay within the share together.
    CROpman::HoldDeletedObjectMemory();
    const uint64_t held = KRTHeldMemory(nullptr), budget = KRTMemoryBudget();
    if (held > budget) LetUndoGo(held - budget);
}

uint64_t CProjectStep::LetUndoGo(uint64_t wanted)
{
    if (wanted == 0) return 0;
    if (!RhinoApp().IsInterfaceThread()) return LetUndoGoFromWorker(wanted);
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    // A step forgotten frees what it holds, which may itself be checked against the share: that asks no more.
    static bool letting = false;
    if (doc == nullptr || letting) return 0;
    letting = true;
    // The host's deleted objects entered as they are now: what the document freed since counts as let go.
    const uint64_t before = KRTKeptMemory();
    CROpman::HoldDeletedObjectMemory();
    int undone = 0, redone = 0;
    for (;;) {
        const uint64_t now = KRTKeptMemory();
        if (now + wanted <= before) break;
        if (doc->ForgetFarthestRedoRecord())
            ++redone;
        else if (doc->ForgetOldestUndoRecord())
            ++undone;
        else
            break;
        // A forgotten record frees the deleted objects only it could bring back.
        CROpman::HoldDeletedObjectMemory();
    }
    letting = false;
    const uint64_t after = KRTKeptMemory();
    if (undone + redone == 0) return 0;
    CROpman::ReturnFreedMemory();
    // Said again only when Undo reaches back less far than when it was last said: at the share, each new step lets
    // the oldest go and Undo reaches as far as before.
    static int toldAt = -1;
    const int reach = doc->UndoRecordCount() + doc->RedoRecordCount();
    const bool told = reach == toldAt;
    toldAt = reach;
    if (told) return before > after ? before - after : 0;
    std::wstring said;
    if (undone > 0) said = L"Undo now reaches back less far: its " + Steps(undone) + L" furthest back went";
    if (redone > 0)
        said += (said.empty() ? L"Redo now reaches less far: " : L", and Redo reaches less far: ") + Steps(redone) +
                L" it could make again went";
    said += L", so that the projects and what Undo keeps stay within Kestrova's memory share of " +
            KRTFormatBytes(KRTMemoryBudget()) + L".";
    RhinoApp().Print(L"%ls\n", said.c_str());
    return before > after ? before - after : 0;
}
