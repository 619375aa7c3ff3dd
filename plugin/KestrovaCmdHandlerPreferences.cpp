// The handler's commands outside the operations: the export under its
// progress dialog, the preferences dialog, the host document's objects made
// model objects when the browser opens, and the web link.

#include "MFCExtensions/CKesExportProgressDlg.h"
#include "database/MDataBase.h"
#include "dialogs/KestrovaOptionsDlg.h"
#include "framework/KdrDoc.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/win32/shell_execute.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/ROpman.h"

namespace {

// The web address of the menu's link.
constexpr UINT STRING_WEB_SITE = 62103;

// Objects LoadHostObjects makes model objects of: points, curves, surfaces, breps and meshes.
constexpr unsigned int HOST_OBJECT_KINDS = 0x3D;

} // namespace

// ---- Export ----

int CKestrovaCmdHandler::ExportToRhino()
{
    // The export's worker checks its meshes against what the projects hold now.
    if (opman != nullptr) opman->HoldProjectMemory();
    CKesExportProgressDlg dialog(nullptr);
    dialog.m_pOpman = opman;
    dialog.DoModal();
    return 0;
}

// ---- Preferences ----

void CKestrovaCmdHandler::EditPreferences()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CKestrovaOptionsDlg dialog(nullptr);
    dialog.m_crBase = colorBase;
    dialog.m_crRelief = colorRelief;
    dialog.m_dBaseHeight = baseZHeight;
    dialog.m_bRegenOnLoad = regenOnLoad;
    dialog.m_nDisplayType = reliefDisplayType;
    dialog.m_bMeshWithBase = meshSingle;
    dialog.m_bDecimate = decimateCheck;
    dialog.m_fAspectRatio = decimateAspectRatio;
    dialog.m_fLimitingLength = decimateLimitingLength;
    dialog.m_fChordalDeviation = decimateChordalDeviation;
    if (dialog.DoModal() != IDOK) return;
    colorBase = dialog.m_crBase;
    colorRelief = dialog.m_crRelief;
    baseZHeight = dialog.m_dBaseHeight;
    regenOnLoad = dialog.m_bRegenOnLoad;
    reliefDisplayType = dialog.m_nDisplayType;
    meshSingle = dialog.m_bMeshWithBase;
    decimateCheck = dialog.m_bDecimate;
    decimateAspectRatio = dialog.m_fAspectRatio;
    decimateLimitingLength = dialog.m_fLimitingLength;
    decimateChordalDeviation = dialog.m_fChordalDeviation;
}

// ---- Host objects ----

void CKestrovaCmdHandler::LoadHostObjects(CObList* list)
{
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (doc == nullptr) return;
    CRhinoObjectIterator it(*doc, CRhinoObjectIterator::normal_or_locked_objects, CRhinoObjectIterator::active_objects);
    it.EnableSelectedObjectFilter(false);
    it.SetObjectFilter(HOST_OBJECT_KINDS);
    for (CRhinoObject* object = it.First(); object != nullptr; object = it.Next()) {
        AddHostObject(object, list);
        if (object->IsSelected(false) > 0) SelectHostObject(object);
    }
}

void CKestrovaCmdHandler::AddHostObject(CRhinoObject* host, CObList* list)
{
    if (dataBase != nullptr) dataBase->AddHostObject(host, list);
}

void CKestrovaCmdHandler::SelectHostObject(CRhinoObject* host)
{
    CKdrDoc* doc = CKdrDoc::GetInstance();
    if (doc == nullptr) return;
    SelectionChange* surfaceChange = nullptr;
    SelectionChange* curveChange = nullptr;
    doc->CollectSelectionOfHostObject(host, true, true, &surfaceChange, &curveChange);
    doc->UpdateAllViews(this, HINT_SURFACE_SELECTION, surfaceChange);
    doc->UpdateAllViews(this, HINT_CURVE_SELECTION, curveChange);
}

// ---- The web link ----

void CKestrovaCmdHandler::OpenWebSite()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CString address;
    address.LoadString(STRING_WEB_SITE);
    // A language library may put anything into the string: only an https address is handed to the shell.
    if (address.Left(8).CompareNoCase(L"https://") != 0 || address.GetLength() <= 8) return;
    ShellExecuteW(nullptr, nullptr, address, nullptr, nullptr, SW_SHOWNORMAL);
}
