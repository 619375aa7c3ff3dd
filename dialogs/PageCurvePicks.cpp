#include "dialogs/PageCurvePicks.h"

#include <cstdlib>

#include "database/MDataBase.h"
#include "framework/DlgInputCmd.h"
#include "framework/KdrDoc.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/afx_message_box.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/Rop.h"
#include "resources/pictures.h"

namespace {

// What a pick with nothing to pick says: a line on the command line, then a message saying where curves come from.
const wchar_t kNoCurveLine[] = L"No curve to pick: the document holds none.";
const wchar_t kNoCurveMessage[] =
    L"There is no curve in the document to pick. Draw one, or put a tracing's curves into the document: choose the "
    L"tracing in the Vectors Tree and Export All from its menu.";

// Whether the active document holds a curve the pick can take: shown, not locked.
bool HasPickableCurve()
{
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (doc == nullptr) return false;
    CRhinoObjectIterator objects(*doc, CRhinoObjectIterator::normal_objects);
    objects.EnableVisibleFilter(true);
    objects.SetObjectFilter(ON::curve_object);
    for (const CRhinoObject* object = objects.First(); object != nullptr; object = objects.Next())
        if (object->IsSelectable(true)) return true;
    return false;
}

} // namespace

void PickPageCurves(CWnd* page, CDlgSingleSelectCmd** command, CObList** list)
{
    CKdrDoc* doc = CKdrDoc::GetInstance();
    delete *command;
    *command = nullptr;
    delete *list;
    *list = nullptr;
    // Nothing to pick would leave the user in a pick that nothing ends: told what to do, the sheet stays.
    if (!HasPickableCurve()) {
        RhinoApp().Print(L"%ls\n", kNoCurveLine);
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        AfxMessageBox(kNoCurveMessage, MB_OK | MB_ICONINFORMATION);
        if (page->GetSafeHwnd() != nullptr) page->UpdateData(FALSE);
        return;
    }

    // The sheet goes out of the way: a nested page's parent is only the sheet's inner tab window. The views show
    // what they showed (the current project, the curves) while the user picks there.
    *command = new CDlgSingleSelectCmd(0, page->GetTopLevelParent());
    *list = (*command)->GetObjects();
    if (*list != nullptr && doc != nullptr) {
        SelectionChange change{*list, nullptr, nullptr};
        doc->UpdateAllViews(nullptr, HINT_OBJECTS_SELECTED, &change);
    }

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
