/*
 * Keeps the document's operations in one ordered list that owns them, and works out from position
 * alone which project an operation belongs to. Adding, inserting and prepending first look the
 * operation up with FindNode, so these calls cannot list one twice. Clearing, destroying or
 * replacing the list drops the host's undo records before any operation is freed, because those
 * steps still name them. Changes to the list end with HoldProjectMemory, which brings the memory
 * ledger in line with what is now listed.
 */
#include "project/ROpman.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "platform/mfc/CString.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/Rop.h"

CROpman::CROpman(CKestrovaCmdHandler* owner) : handler(owner), operations(nullptr), m_objects(10)
{
    // The list stores pointers, not records, which is why later calls pass the address of a Rop*
    // as the element. After a failure the null list is what the other methods test for.
    if (LSTCreate(static_cast<int>(sizeof(Rop*)), &operations) != KRT_OK) operations = nullptr;
}

CROpman::CROpman() : handler(nullptr), operations(nullptr), m_objects(10) {}

CROpman::~CROpman()
{
    if (operations) {
        FreeOperationList(operations);
        LSTDestroy(&operations);
    }
    HoldProjectMemory();
}

// ---- The list ----

void CROpman::ForgetSteps()
{
    // Off the interface thread nothing is forgotten and the undo records stay.
    if (!RhinoApp().IsInterfaceThread()) return;
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->ClearUndoRecords();
}

RNode* CROpman::FindNode(const Rop* op) const
{
    if (!operations) return nullptr;
    return LSTFindNode(operations->head, [op](RNode* node) { return RopFromNode(node) == op; });
}

void CROpman::FreeOperationList(Ring* list)
{
    // Each record's own data goes before the record, which is released with std::free and so must
    // come from the C allocator. The nodes hold dangling pointers until LSTClear, so nothing may
    // read the list in between.
    if (!list) return;
    LSTForEachNode(list->head, [](RNode* node) {
        Rop* rop = RopFromNode(node);
        if (!rop) return;
        rop->FreeData();
        std::free(rop);
    });
    LSTClear(list);
}

void CROpman::ClearOperations()
{
    // The host's history keeps steps that would put these operations back: they go first.
    ForgetSteps();
    FreeOperationList(operations);
    if (handler) handler->SetCurrentOperation(nullptr);
    HoldProjectMemory();
    ReturnFreedMemory();
}

void CROpman::Reset()
{
    ClearOperations();
    // A new document or one opened: the deleted objects of the one before went with it.
    HoldDeletedObjectMemory();
}

int CROpman::AddOperation(Rop* op)
{
    // This test comes first, so without a list even a null operation gives KRT_OK; the status
    // alone does not prove that the operation is listed.
    if (!operations) return KRT_OK;
    if (!op) return KRT_ERR_ARG;
    if (FindNode(op)) return KRT_OK;
    const int status = LSTAppend(operations, &op);
    HoldProjectMemory();
    return status;
}

void CROpman::RemoveOperation(Rop* op)
{
    if (!op) return;
    // The node goes to the list's spare ring for reuse; the operation stays the caller's.
    if (RNode* node = FindNode(op)) LSTRemove(node, operations);
    HoldProjectMemory();
}

int CROpman::InsertOperationAfter(Rop* after, Rop* op)
{
    if (!operations) return KRT_OK;
    if (!op) return KRT_ERR_ARG;
    RNode* node = FindNode(after);
    // An operation listed twice would be freed twice.
    if (!node || FindNode(op)) return KRT_OK;
    const int status = LSTInsertAfter(node, operations, &op);
    HoldProjectMemory();
    return status;
}

int CROpman::PrependOperation(Rop* op)
{
    if (!operations) return KRT_OK;
    if (!op) return KRT_ERR_ARG;
    if (FindNode(op)) return KRT_OK;
    const int status = LSTPrepend(operations, &op);
    HoldProjectMemory();
    return status;
}

bool CROpman::ContainsOperation(const Rop* op) const { return FindNode(op) != nullptr; }

std::vector<Rop*> CROpman::Order() const
{
    std::vector<Rop*> order;
    if (operations) LSTForEachNode(operations->head, [&order](RNode* node) { order.push_back(RopFromNode(node)); });
    return order;
}

int CROpman::SetOrder(const std::vector<Rop*>& order)
{
    if (!operations) return KRT_ERR_NOMEM;
    // This copy is the only record of the old order once the list is cleared. `order` must name
    // each operation once, since duplicates are not filtered here.
    const std::vector<Rop*> was = Order();
    // The nodes go to the list's spare ring and come back from it: the new order takes no more nodes than the old
    // one unless it is longer.
    LSTClear(operations);
    for (Rop* op : order) {
        if (LSTAppend(operations, &op) == KRT_OK) continue;
        LSTClear(operations);
        // With A, B listed and A, B, C asked for, a failure on C hands two nodes back, enough to
        // list A and B again.
        for (Rop* back : was) LSTAppend(operations, &back);
        HoldProjectMemory();
        return KRT_ERR_NOMEM;
    }
    HoldProjectMemory();
    return KRT_OK;
}

void CROpman::DestroyOperationList()
{
    if (!operations) return;
    ForgetSteps();
    FreeOperationList(operations);
    LSTDestroy(&operations);
    HoldProjectMemory();
}

void CROpman::SetOperationList(Ring** list)
{
    if (!list) return;
    if (*list) {
        // Given the list already held, only the caller's pointer is nulled; destroying it first
        // would leave a freed ring to adopt.
        if (*list != operations) {
            DestroyOperationList();
            operations = *list;
        }
        *list = nullptr;
    } else {
        // With nothing to adopt, the present ring is emptied but kept for further use.
        ForgetSteps();
        FreeOperationList(operations);
    }
    if (handler) handler->SetCurrentOperation(nullptr);
    HoldProjectMemory();
}

int CROpman::CheckOperationType(int type) { return type >= ROP_RELIEF && type <= ROP_PUFF ? type : -1; }

// ---- Projects ----

Rop* CROpman::FindProject(const Rop* op)
{
    // Computations under a progress dialog ask this between their steps.
    KRTStepProgress();
    if (!operations) return nullptr;
    // A new operation is built in the project it will join, never in another one that would keep its heights.
    if (op != nullptr && op == m_joiningOp && FindNode(m_joiningProject) != nullptr && FindNode(op) == nullptr)
        return m_joiningProject;
    Rop* project = nullptr;
    RNode* node = operations->head;
    // The count ends the walk, not a null link. The workspace is noted before the match is tested,
    // so a workspace is its own project. In W1, R1, W2, R2, asking for R1 gives W1, while an
    // unlisted operation runs to the end and gives W2.
    for (int k = LSTCount(operations); k > 0; --k, node = node->next) {
        Rop* rop = RopFromNode(node);
        if (rop && rop->type == ROP_WORKSPACE) project = rop;
        if (rop == op) break;
    }
    return project;
}

bool CROpman::HasComputedProject(const Rop* op)
{
    // An unlisted operation must leave here, as FindProject would otherwise answer with the last
    // workspace.
    if (!op || op->type == ROP_WORKSPACE || op->type == ROP_RASTER_TO_VECTOR || !ContainsOperation(op)) return true;
    const Rop* project = FindProject(op);
    return project != nullptr && project->computed != 0;
}

std::vector<Rop*> CROpman::ProjectOperations(const Rop* workspace) const
{
    std::vector<Rop*> run;
    if (!operations || !workspace || workspace->type != ROP_WORKSPACE) return run;
    RNode* node = operations->head;
    for (int k = LSTCount(operations); k > 0; --k, node = node->next) {
        Rop* rop = RopFromNode(node);
        // An empty run means the workspace has not been reached yet. In W1, R1, W2, R2, asking for
        // W1 collects W1 and R1 and stops at W2.
        if (run.empty()) {
            if (rop == workspace) run.push_back(rop);
            continue;
        }
        if (rop && rop->type == ROP_WORKSPACE) break;
        if (rop) run.push_back(rop);
    }
    return run;
}

void CROpman::LoadCommandCaption(UINT id, wchar_t* out)
{
    if (!out) return;
    CString text;
    if (!text.LoadString(id)) text.Empty();
    const int lineFeed = text.Find(L'\n');
    const wchar_t* caption = lineFeed >= 0 ? text.GetString() + lineFeed + 1 : L"*****";
    int n = 0;
    // The bound keeps one place for the terminator: at most 255 characters are copied, so `out`
    // needs room for ROPMAN_CAPTION_CHARS.
    for (; n + 1 < ROPMAN_CAPTION_CHARS && caption[n] != L'\0'; ++n) out[n] = caption[n];
    out[n] = L'\0';
}
