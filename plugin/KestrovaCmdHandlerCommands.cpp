// The operation commands: each prepares a new parameter block from the
// defaults, asks for a picture where its kind needs one, and opens the sheet
// of its kind on a request. The operation itself comes into being only when
// the sheet's Generate hands the request back (AddOperation). Editing opens
// the same sheets on an operation's own block.
//
// Ownership: a new block belongs to the command until an opener takes it; an
// opener takes it in every case (the request frees it with the sheet, or the
// opener frees it when no request can be made), so that a Cancel, a closed
// sheet or a failed opening leaks nothing. An edit works on a copy of the
// operation's block, owned as a new block is: the operation changes only when
// Generate commits the copy (CROpman::CommitOperation).

#include <cstdlib>
#include <cwchar>

#include "dialogs/KestrovaSetup.h"
#include "dialogs/PuffParamSheet.h"
#include "dialogs/ReliefParamSheet.h"
#include "dialogs/SweptVolumeSheet.h"
#include "dialogs/VectorParamSheet.h"
#include "display/PreviewFileDialog.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "platform/mfc/afx_message_box.h"
#include "platform/mfc/afx_module_state.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/OperationRequest.h"
#include "project/ROpman.h"
#include "project/RasterImage.h"
#include "project/Rop.h"

namespace {

// Caption strings and help contexts of the sheets.
constexpr UINT CAPTION_SETUP = 62166;
constexpr UINT CAPTION_RELIEF = 33266;
constexpr UINT CAPTION_VECTOR = 3;
constexpr UINT CAPTION_SWEEP = 4;
constexpr UINT CAPTION_PUFF = 62168;
constexpr int HELP_SETUP = 6004;
constexpr int HELP_RELIEF = 6004;
constexpr int HELP_VECTOR = 1376;
constexpr int HELP_SWEEP = 1377;
constexpr int HELP_PUFF = 1376;

// The text of the refusal of an edit while a sheet is open or an operation runs.
constexpr UINT MESSAGE_EDIT_REFUSED = 62050;

// Frees a block of a new operation that no request took, with its picture and reference records.
void FreeNewBlocks(RopWorkspaceParams* workspace, RopReliefParams* relief, RopRasVecParams* rasVec,
                   RopSweepParams* sweep, RopPuffParams* puff)
{
    Rop shell{};
    shell.workspace = workspace;
    shell.relief = relief;
    shell.rasVec = rasVec;
    shell.sweep = sweep;
    shell.puff = puff;
    shell.FreeData();
}

// The slots of one kind's block in a request.
struct BlockSlots {
    RopWorkspaceParams* workspace = nullptr;
    RopReliefParams* relief = nullptr;
    RopRasVecParams* rasVec = nullptr;
    RopSweepParams* sweep = nullptr;
    RopPuffParams* puff = nullptr;
};

// Steps every opener shares: the caption, the request with its block and name, the sheet of `Sheet` created
// modeless in generate mode with the help id. 1 when the sheet is open; KRT_ERR_NOMEM when the request cannot be
// made (reported; a new block freed); 0 when the sheet's window cannot be made (the request and a new block go
// with the sheet).
template <class Sheet>
int OpenSheet(int kind, UINT captionId, int helpId, const BlockSlots& block, const wchar_t* blockName, Rop* edited)
{
    wchar_t caption[ROPMAN_CAPTION_CHARS] = {};
    CROpman::LoadCommandCaption(captionId, caption);
    OperationRequest* request = nullptr;
    const wchar_t* name = edited != nullptr && blockName != nullptr ? blockName : caption;
    if (OperationRequestCreate(kind, name, edited, &request) != KRT_OK) {
        KRTReportError(KRT_ERR_NOMEM);
        FreeNewBlocks(block.workspace, block.relief, block.rasVec, block.sweep, block.puff);
        return KRT_ERR_NOMEM;
    }
    request->workspace = block.workspace;
    request->relief = block.relief;
    request->rasVec = block.rasVec;
    request->sweep = block.sweep;
    request->puff = block.puff;
    auto* sheet = new Sheet(caption, nullptr, 0, request);
    sheet->SetHelpId(helpId);
    sheet->SetGenerateMode();
    if (!sheet->Create(nullptr, static_cast<DWORD>(-1), 0)) {
        // A sheet that could not be made is its caller's: deleting it releases the request.
        delete sheet;
        return 0;
    }
    return 1;
}

// The picture file a command asks for: the open dialog with preview; false when it was not answered with OK.
bool AskForPicture(CString* path)
{
    const CString filter = CString(L"All Files (*.bmp;*.jpg;*.gif)| *.bmp;*.jpg;*.gif|") +
                           L"Bitmap (*.bmp)| *.bmp|" + L"JPEG (*.jpg)| *.jpg|" + L"GIF (*.gif)| *.gif|";
    CPreviewFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, nullptr);
    if (dialog.DoModal() != IDOK) return false;
    *path = dialog.GetPathName();
    return true;
}

// The picture at `path`, loaded by its content; null after a message naming the file and the reason when the path
// does not fit a block's path field, the file does not decode or the picture has no pixels.
CRasterImage* LoadPicture(const CString& path)
{
    CString reason;
    CRasterImage* image = nullptr;
    if (path.GetLength() >= ROP_NAME_CHARS) {
        reason = L"its path is longer than 255 characters";
    } else {
        image = new CRasterImage;
        if (!image->Load(static_cast<LPCWSTR>(path), 0)) {
            const char* why = image->GetLastError();
            reason = CString(L"it could not be read");
            if (why != nullptr && *why != '\0') reason += CString(L" (") + CString(why) + L")";
        } else if (!image->IsValid() || image->GetWidth() == 0 || image->GetHeight() == 0) {
            reason = L"the picture is empty";
        } else {
            return image;
        }
        delete image;
    }
    AfxMessageBox(CString(L"The picture \"") + path + L"\" cannot be used: " + reason + L".",
                  MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
}

void Broadcast(void* sender, int hint, void* object)
{
    if (CKdrDoc* doc = CKdrDoc::GetInstance()) doc->UpdateAllViews(sender, hint, object);
}

} // namespace

// ---- Openers ----

int CKestrovaCmdHandler::OpenSetupSheet(RopWorkspaceParams* block, Rop** edited)
{
    Rop* op = edited != nullptr ? *edited : nullptr;
    BlockSlots slots;
    slots.workspace = block;
    return OpenSheet<CWorkSpaceParamsSheet>(ROP_WORKSPACE, CAPTION_SETUP, HELP_SETUP, slots,
                                            block != nullptr ? block->name : nullptr, op);
}

int CKestrovaCmdHandler::OpenReliefSheet(RopReliefParams* block, Rop** edited)
{
    Rop* op = edited != nullptr ? *edited : nullptr;
    BlockSlots slots;
    slots.relief = block;
    return OpenSheet<CReliefParamSheet>(ROP_RELIEF, CAPTION_RELIEF, HELP_RELIEF, slots,
                                        block != nullptr ? block->name : nullptr, op);
}

int CKestrovaCmdHandler::OpenVectorSheet(RopRasVecParams* block, Rop** edited)
{
    Rop* op = edited != nullptr ? *edited : nullptr;
    BlockSlots slots;
    slots.rasVec = block;
    return OpenSheet<CVectorParamSheet>(ROP_RASTER_TO_VECTOR, CAPTION_VECTOR, HELP_VECTOR, slots,
                                        block != nullptr ? block->name : nullptr, op);
}

int CKestrovaCmdHandler::OpenSweepSheet(RopSweepParams* block, Rop** edited)
{
    Rop* op = edited != nullptr ? *edited : nullptr;
    BlockSlots slots;
    slots.sweep = block;
    return OpenSheet<CSweptVolumeParams>(ROP_SWEEP, CAPTION_SWEEP, HELP_SWEEP, slots,
                                         block != nullptr ? block->name : nullptr, op);
}

int CKestrovaCmdHandler::OpenPuffSheet(RopPuffParams* block, Rop** edited)
{
    Rop* op = edited != nullptr ? *edited : nullptr;
    BlockSlots slots;
    slots.puff = block;
    return OpenSheet<CPuffParamSheet>(ROP_PUFF, CAPTION_PUFF, HELP_PUFF, slots, block != nullptr ? block->name : nullptr,
                                      op);
}

// ---- Commands ----

void CKestrovaCmdHandler::SetupWorkspace()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    auto* block = static_cast<RopWorkspaceParams*>(std::calloc(1, sizeof(RopWorkspaceParams)));
    if (block == nullptr) {
        KRTReportError(KRT_ERR_NOMEM);
        return;
    }
    FillSetupDefaults(block);
    Rop* none = nullptr;
    OpenSetupSheet(block, &none);
    Broadcast(this, HINT_OPERATION_ADDED, nullptr);
    SetCurrentOperation(nullptr);
}

void CKestrovaCmdHandler::CreateRelief()
{
    if (EnsureProject() != 0) return;
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CString path;
    if (!AskForPicture(&path)) return;
    CRasterImage* image = LoadPicture(path);
    if (image == nullptr) return;
    auto* block = static_cast<RopReliefParams*>(std::calloc(1, sizeof(RopReliefParams)));
    RopObjectRefs* curves = static_cast<RopObjectRefs*>(std::calloc(1, sizeof(RopObjectRefs)));
    if (block == nullptr || curves == nullptr) {
        std::free(block);
        std::free(curves);
        delete image;
        KRTReportError(KRT_ERR_NOMEM);
        return;
    }
    block->curves = curves;
    FillReliefDefaults(block);
    RopCopyName(block->imagePath, static_cast<LPCWSTR>(path));
    block->image = image;
    Rop* none = nullptr;
    OpenReliefSheet(block, &none);
}

void CKestrovaCmdHandler::CreateVectors()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    auto* block = static_cast<RopRasVecParams*>(std::calloc(1, sizeof(RopRasVecParams)));
    if (block == nullptr) {
        KRTReportError(KRT_ERR_NOMEM);
        return;
    }
    FillVectorDefaults(block);
    CString path;
    CRasterImage* image = AskForPicture(&path) ? LoadPicture(path) : nullptr;
    if (image == nullptr) {
        // No picture to trace: the block prepared for it goes at once.
        FreeNewBlocks(nullptr, nullptr, block, nullptr, nullptr);
        return;
    }
    block->image = image;
    RopCopyName(block->imagePath, static_cast<LPCWSTR>(path));
    Rop* none = nullptr;
    OpenVectorSheet(block, &none);
    Broadcast(this, HINT_OPERATION_ADDED, nullptr);
}

void CKestrovaCmdHandler::CreateSweep()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (EnsureProject() != 0) return;
    auto* block = static_cast<RopSweepParams*>(std::calloc(1, sizeof(RopSweepParams)));
    auto* rails = static_cast<RopObjectRefs*>(std::calloc(1, sizeof(RopObjectRefs)));
    if (block == nullptr || rails == nullptr) {
        std::free(block);
        std::free(rails);
        KRTReportError(KRT_ERR_NOMEM);
        return;
    }
    block->rails = rails;
    FillSweepDefaults(block);
    Rop* none = nullptr;
    OpenSweepSheet(block, &none);
    Broadcast(this, HINT_OPERATION_ADDED, nullptr);
}

void CKestrovaCmdHandler::CreatePuff()
{
    if (EnsureProject() != 0) return;
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    auto* block = static_cast<RopPuffParams*>(std::calloc(1, sizeof(RopPuffParams)));
    auto* borders = static_cast<RopObjectRefs*>(std::calloc(1, sizeof(RopObjectRefs)));
    auto* details = static_cast<RopObjectRefs*>(std::calloc(1, sizeof(RopObjectRefs)));
    if (block == nullptr || borders == nullptr || details == nullptr) {
        std::free(block);
        std::free(borders);
        std::free(details);
        KRTReportError(KRT_ERR_NOMEM);
        return;
    }
    block->borderCurves = borders;
    block->detailCurves = details;
    FillPuffDefaults(block);
    Rop* none = nullptr;
    OpenPuffSheet(block, &none);
    Broadcast(this, HINT_OPERATION_ADDED, nullptr);
}

// ---- Projects and editing ----

int CKestrovaCmdHandler::EnsureProject()
{
    const Rop* first = currentOps != nullptr && LSTCount(currentOps) > 0 ? RopFromNode(currentOps->head) : nullptr;
    if (opman != nullptr && opman->FindProject(first) != nullptr) return 0;
    SetupWorkspace();
    return -1;
}

void CKestrovaCmdHandler::EditOperation(Rop** rop)
{
    if (rop == nullptr || *rop == nullptr) return;
    if (KRTIsOperationRunning()) {
        AfxMessageBox(MESSAGE_EDIT_REFUSED, MB_OK);
        return;
    }
    Rop* op = *rop;
    // The sheet edits a copy of the block, which shows the operation's name as stored; a workspace keeps its label
    // apart.
    Rop* copy = nullptr;
    if (op->CloneParameters(&copy) != KRT_OK || copy == nullptr) {
        KRTReportError(KRT_ERR_NOMEM);
        return;
    }
    if (op->type != ROP_WORKSPACE) RopSetName(*copy, RopStoredName(*op));
    Rop shell = *copy;
    std::free(copy);
    switch (op->type) {
    case ROP_WORKSPACE:
        if (shell.workspace != nullptr) OpenSetupSheet(shell.workspace, rop);
        break;
    case ROP_RELIEF:
        if (shell.relief != nullptr) OpenReliefSheet(shell.relief, rop);
        break;
    case ROP_RASTER_TO_VECTOR:
        if (shell.rasVec != nullptr) OpenVectorSheet(shell.rasVec, rop);
        break;
    case ROP_SWEEP:
        if (shell.sweep != nullptr) OpenSweepSheet(shell.sweep, rop);
        break;
    case ROP_PUFF:
        if (shell.puff != nullptr) OpenPuffSheet(shell.puff, rop);
        break;
    default:
        shell.FreeData();
        break;
    }
    Broadcast(this, HINT_REDRAW, nullptr);
}
