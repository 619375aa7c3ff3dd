// The plug-in menu's hooks: the Browser check mark, the items' commands, and
// the Unload item with its removal of the host's registration.

#include "framework/KdrDoc.h"
#include "framework/PlugInEnvironment.h"
#include "kernel/foundation/ring.h"
#include "platform/mfc/afx_message_box.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/win32/html_help.h"
#include "platform/win32/menu.h"
#include "platform/win32/message_box.h"
#include "platform/win32/wide_text.h"
#include "plugin/AboutDlg.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
#include "project/ROpman.h"
#include "project/Rop.h"
#include "register/HostRegistration.h"
#include "resources/menus.h"

namespace {

constexpr UINT IDS_UNLOAD_QUESTION = 62620;
constexpr UINT IDS_REGISTRY_ENTRY_ERROR = 62632;
constexpr UINT IDS_REGISTRY_READ_ERROR = 62633;

// The registry cannot be read: nothing is deleted.
int unreadableRegistry()
{
    AfxMessageBox(IDS_REGISTRY_READ_ERROR, MB_OK | MB_ICONSTOP);
    return 1;
}

} // namespace

void CKestrovaPlugIn::OnInitPlugInMenuPopups(WPARAM wparam, LPARAM lparam)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // A window's system menu is none of ours.
    if (HIWORD(static_cast<DWORD_PTR>(lparam)) == 1) return;
    HMENU popup = reinterpret_cast<HMENU>(wparam);
    const UINT check = IsControlBarVisible(m_browserBar) ? MF_CHECKED : MF_UNCHECKED;
    const int count = GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i)
        if (GetMenuItemID(popup, i) == ID_KESTROVA_BROWSER)
            CheckMenuItem(popup, static_cast<UINT>(i), MF_BYPOSITION | check);
}

bool CKestrovaPlugIn::OnPlugInMenuCommand(WPARAM wparam)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    switch (LOWORD(static_cast<DWORD_PTR>(wparam))) {
    case ID_KESTROVA_HELP_TOPICS: {
        // The help call opens only a help file that is there: a missing one starts no viewer.
        CWnd* main = AfxGetMainWnd();
        HtmlHelpW(main != nullptr ? main->GetSafeHwnd() : nullptr,
                  CPlugInEnvironment::GetInstance()->GetHelpFilePath().GetString(), HH_DISPLAY_TOPIC, 0);
        break;
    }
    case ID_KESTROVA_GETTING_STARTED: ShowWelcomeWindow(); break;
    case ID_KESTROVA_WEBSITE:
        if (CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance()) handler->OpenWebSite();
        break;
    case ID_KESTROVA_BROWSER:
        if (IsControlBarVisible(m_browserBar))
            if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) m_browserUnits = doc->Properties().UnitsAndTolerances();
        ToggleBrowser(m_browserBar);
        break;
    case ID_KESTROVA_ABOUT: {
        CAboutDlg about;
        about.DoModal();
        break;
    }
    case ID_KESTROVA_UNLOAD: UnloadCommand(); break;
    default: break;
    }
    return true;
}

void CKestrovaPlugIn::UnloadCommand()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (AfxMessageBox(IDS_UNLOAD_QUESTION, MB_OKCANCEL) != IDOK) return;
    RemoveRegistration();
    HideBrowser();
    RemovePlugInMenu();
    // The current operations leave the manager's list before they are freed: nothing freed is reached through
    // the list later or saved with the document. The trees are rebuilt without them.
    if (CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance(); handler != nullptr && handler->currentOps) {
        if (handler->opman != nullptr)
            LSTForEachNode(handler->currentOps->head,
                           [handler](RNode* node) { handler->opman->RemoveOperation(RopFromNode(node)); });
        CROpman::FreeOperationList(handler->currentOps);
    }
    CKdrDoc::GetInstance()->UpdateAllViews(nullptr, 6, nullptr);
}

int CKestrovaPlugIn::RemoveRegistration()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    HKEY machine = nullptr;
    if (!RetryRegistryStep([&] { return RegConnectRegistryW(nullptr, HKEY_LOCAL_MACHINE, &machine); }))
        return unreadableRegistry();
    // Only read: what the plug-in deletes it opens on its own, below.
    HKEY host = nullptr;
    if (!RetryRegistryStep([&] { return RegOpenKeyExA(machine, kHostKey, 0, KEY_READ, &host); })) {
        RegCloseKey(machine);
        return unreadableRegistry();
    }
    MostRecentValue mostRecent;
    const bool read = RetryRegistryStep([&] { return QueryMostRecent(host, mostRecent); });
    RegCloseKey(host);
    // A "MostRecent" that names no one installation (empty, not text, a path) would lead the deletion elsewhere.
    std::string installation;
    if (!read || !InstallationName(mostRecent, installation)) {
        RegCloseKey(machine);
        return unreadableRegistry();
    }
    std::wstring key;
    if (!WideFromUtf8(PlugInRegistrationKey(installation), key)) {
        RegCloseKey(machine);
        return unreadableRegistry();
    }
    DeleteRegistryTree(key.c_str(), nullptr, machine);
    RegCloseKey(machine);
    return 0;
}

bool CKestrovaPlugIn::DeleteRegistryTree(LPCWSTR subKey, LPCWSTR valueName, HKEY parent)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const std::string key = Utf8FromWide(subKey != nullptr ? subKey : L"");
    const std::string value = valueName != nullptr ? Utf8FromWide(valueName) : std::string();
    const TreeDeletion outcome =
        DeleteRegistryKeyTree(key.c_str(), valueName != nullptr ? value.c_str() : nullptr, parent);
    if (outcome == TreeDeletion::notOpened || outcome == TreeDeletion::notDeleted)
        AfxMessageBox(IDS_REGISTRY_ENTRY_ERROR, MB_OK | MB_ICONSTOP);
    return outcome == TreeDeletion::deleted;
}
