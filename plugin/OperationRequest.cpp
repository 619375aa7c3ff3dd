/*
 * Makes, reads and frees the request behind a parameter sheet, using calloc and free throughout,
 * so a request must come from OperationRequestCreate and end in OperationRequestRelease.
 */
#include "plugin/OperationRequest.h"

#include <cstdlib>

#include "kernel/foundation/status.h"

int OperationRequestCreate(int kind, const wchar_t* name, Rop* edited, OperationRequest** out)
{
    if (!out) return KRT_ERR_ARG;
    *out = nullptr;
    // Zero-filled, so all five block pointers start null and a request released before it gets a
    // block is still valid.
    auto* request = static_cast<OperationRequest*>(std::calloc(1, sizeof(OperationRequest)));
    if (!request) return KRT_ERR_NOMEM;
    request->editTarget = static_cast<OperationEditRecord*>(std::calloc(1, sizeof(OperationEditRecord)));
    if (!request->editTarget) {
        std::free(request);
        return KRT_ERR_NOMEM;
    }
    request->kind = kind;
    RopCopyName(request->name, name);
    request->editTarget->operation = edited;
    *out = request;
    return KRT_OK;
}

Rop* OperationRequestEdited(const OperationRequest* request)
{
    return request && request->editTarget ? request->editTarget->operation : nullptr;
}

void OperationRequestRelease(OperationRequest** request)
{
    if (!request || !*request) return;
    OperationRequest* r = *request;
    // The blocks no commit took (a new operation's, or the copy an edit worked on): released with what they own, as
    // an operation's are.
    Rop shell{};
    // The shell only borrows the pointers so that FreeData can free them; a block a commit has
    // nulled is passed as null.
    shell.relief = r->relief;
    shell.rasVec = r->rasVec;
    shell.sweep = r->sweep;
    shell.puff = r->puff;
    shell.workspace = r->workspace;
    shell.FreeData();
    // Only the record goes: the operation it names is not owned and lives on.
    std::free(r->editTarget);
    std::free(r);
    *request = nullptr;
}
