#include "platform/mfc/afx_message_box.h"

#include <atomic>

#include "platform/mfc/CWinApp.h"
#include "resources/string_table.h"

namespace {

// A plug-in module loads its strings from its own resources until told otherwise.
std::atomic<HINSTANCE> resourceModule{KestrovaResources()};

LPCWSTR Caption()
{
    CWinApp* app = AfxGetApp();
    return (app != nullptr && app->m_pszAppName != nullptr) ? app->m_pszAppName : L"Kestrova";
}

} // namespace

HINSTANCE AfxGetResourceHandle() { return resourceModule.load(); }

void AfxSetResourceHandle(HINSTANCE module) { resourceModule.store(module); }

int AfxMessageBox(LPCWSTR text, UINT type, UINT helpId)
{
    MSGBOXPARAMSW params{sizeof(MSGBOXPARAMSW), nullptr, text ? text : L"", Caption(), type, helpId};
    return MessageBoxIndirectW(&params);
}

int AfxMessageBox(UINT promptId, UINT type, UINT helpId)
{
    LPCWSTR text = FindResourceString(AfxGetResourceHandle(), promptId);
    return AfxMessageBox(text ? text : L"", type, helpId == static_cast<UINT>(-1) ? promptId : helpId);
}
