#include "dialogs/PageCurvePicks.h"

#include <cstdlib>

#include "database/MDataBase.h"
#include "framework/DlgInputCmd.h"
#include "framework/KdrDoc.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/afx_module_state.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/Rop.h"
#include "resources/pictures.h"

void PickPageCurves(CWnd* page, CDlgSingleSelectCmd** command, CObList** list)
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    CKdrDoc* doc = CKdrDoc::GetInstance();
    delete *command;
    *command = nullptr;
    Rop* current = handler != nullptr ? handler->GetCurrentOperation() : nullptr;
    if (handler != nullptr) handler->SetCurrentOperation(nullptr);
    if (doc != nullptr) doc->UpdateAllViews(nullptr, HINT_REDRAW, nullptr);

    // The sheet goes out of the way: a nested page's parent is only the sheet's inner tab window.
    *command = new CDlgSingleSelectCmd(0, page->GetTopLevelParent());
    delete *list;
    *list = (*command)->GetObjects();
    if (*list != nullptr && doc != nullptr) {
        SelectionChange change{*list, nullptr, nullptr};
        doc->UpdateAllViews(nullptr, HINT_OBJECTS_SELECTED, &change);
    }

    if (handler != nullptr) handler->SetCurrentOperation(current);
    if (doc != nullptr) doc->UpdateAllViews(nullptr, HINT_REDRAW, nullptr);
    if (page->GetSafeHwnd() != nullptr) page->UpdateData(FALSE);
}

void StorePageCurves(RopObjectRefs** refs, CObList* picked, bool selectionStandsIn)
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    MDataBase* db = handler != nullptr ? handler->GetModelDataBase() : nullptr;
    CObList* curves = picked;
    if (curves == nullptr && selectionStandsIn && db != nullptr) curves = db->GetCurveSelection();
    if (handler == nullptr || curves == nullptr || curves->IsEmpty()) return;
    if (*refs == nullptr) {
        *refs = static_cast<RopObjectRefs*>(std::calloc(1, sizeof(RopObjectRefs)));
        if (*refs == nullptr) return;
    }
    handler->CollectCurves(*refs, curves);
}

HICON LoadPickIcon()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CBitmap bitmap;
    CImageList list;
    if (bitmap.LoadBitmap(IDB_PICK) && list.Create(15, 15, ILC_COLOR24 | ILC_MASK, 1, 1) &&
        list.Add(&bitmap, RGB(0, 255, 0)) == 0)
        return list.ExtractIcon(0);
    return nullptr;
}
