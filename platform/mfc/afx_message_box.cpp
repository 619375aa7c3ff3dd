/*
 * Shows message boxes through MessageBoxIndirectW; the overload taking a string id finds the text,
 * then calls the one taking text.
 */
#include "platform/mfc/afx_message_box.h"

#include "platform/mfc/CWinApp.h"

namespace {

LPCWSTR Caption()
{
    CWinApp* app = AfxGetApp();
    return (app != nullptr && app->m_pszAppName != nullptr) ? app->m_pszAppName : L"Kestrova";
}

} // namespace

int AfxMessageBox(LPCWSTR text, UINT type, UINT helpId)
{
    MSGBOXPARAMSW params{sizeof(MSGBOXPARAMSW), nullptr, text ? text : L"", Caption(), type, helpId};
    return MessageBoxIndirectW(&params);
}

int AfxMessageBox(UINT promptId, UINT type, UINT helpId)
{
    LPCWSTR text = AfxFindString(promptId);
    // With `helpId` left at -1, prompt 61712 gets help context 61712; 0 stays 0.
    return AfxMessageBox(text ? text : L"", type, helpId == static_cast<UINT>(-1) ? promptId : helpId);
}
