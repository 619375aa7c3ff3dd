#pragma once
// COptSetUp: a property sheet for options with no pages or behaviour of its
// own; a caller adds the pages. The options dialog the plug-in shows is the
// operation dialogs' own (CKestrovaOptionsDlg).

#include "platform/mfc/CPropertyPage.h"

class COptSetUp : public CPropertySheet {
    DECLARE_DYNAMIC(COptSetUp)
public:
    explicit COptSetUp(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit COptSetUp(LPCWSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
    ~COptSetUp() override;

protected:
    DECLARE_MESSAGE_MAP()
};
