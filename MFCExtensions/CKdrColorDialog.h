#pragma once
// CKdrColorDialog: the standard colour dialog with a title the caller sets
// (m_strTitle, before DoModal); an empty title keeps the dialog's own.

#include "platform/mfc/CColorDialog.h"
#include "platform/mfc/CString.h"

class CKdrColorDialog : public CColorDialog {
    DECLARE_DYNAMIC(CKdrColorDialog)
public:
    explicit CKdrColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    ~CKdrColorDialog() override;

    BOOL OnInitDialog() override;

    CString m_strTitle; // empty after construction

protected:
    DECLARE_MESSAGE_MAP()
};
