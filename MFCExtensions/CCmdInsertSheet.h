#pragma once
// CCmdInsertSheet: a property sheet whose Help command opens the plug-in's
// help file at the context its caller set; without one, Help does nothing.

#include "platform/mfc/CPropertyPage.h"
#include "platform/mfc/CString.h"

class CCmdInsertSheet : public CPropertySheet {
    DECLARE_DYNAMIC(CCmdInsertSheet)
public:
    // The framework's Help command.
    enum : UINT { ID_HELP_COMMAND = 0xE146 };

    explicit CCmdInsertSheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit CCmdInsertSheet(LPCWSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CCmdInsertSheet() override;

    // The help context Help opens; -1 for none.
    void SetHelpContext(int context) { m_helpContext = context; }
    int GetHelpContext() const { return m_helpContext; }

    int m_value = 0;    // kept for callers; nothing reads it
    CString m_textA;    // the same
    CString m_textB;    // the same

protected:
    // HtmlHelp of the plug-in's help file at the help context on the main window; nothing with -1.
    void OnHelp();
    DECLARE_MESSAGE_MAP()

private:
    int m_helpContext = -1;
};
