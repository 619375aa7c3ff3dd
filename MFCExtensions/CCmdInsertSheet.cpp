/*
 * Gives a property sheet a Help command tied to a context number that the caller sets beforehand.
 */
#include "MFCExtensions/CCmdInsertSheet.h"

#include "framework/PlugInEnvironment.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win32/html_help.h"

IMPLEMENT_DYNAMIC(CCmdInsertSheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CCmdInsertSheet, CPropertySheet)
ON_COMMAND(CCmdInsertSheet::ID_HELP_COMMAND, OnHelp)
END_MESSAGE_MAP()

CCmdInsertSheet::CCmdInsertSheet(UINT captionId, CWnd* parent, UINT selectPage)
    : CPropertySheet(captionId, parent, selectPage)
{
}

CCmdInsertSheet::CCmdInsertSheet(LPCWSTR caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage)
{
}

CCmdInsertSheet::~CCmdInsertSheet()
{
    m_helpContext = -1;
}

void CCmdInsertSheet::OnHelp()
{
    // Without this test, -1 would be cast to a huge unsigned context number and the help viewer
    // opened with it.
    if (m_helpContext == -1) return;
    const CString path = CPlugInEnvironment::GetInstance()->GetHelpFilePath();
    CWnd* main = AfxGetMainWnd();
    // With no main window the help opens unowned.
    HtmlHelpW(main != nullptr ? main->GetSafeHwnd() : nullptr, path.GetString(), HH_HELP_CONTEXT,
              static_cast<DWORD_PTR>(m_helpContext));
}
