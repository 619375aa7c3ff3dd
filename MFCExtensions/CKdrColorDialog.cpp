/*
 * The title is set after the base class has initialised the dialog; returning TRUE lets the system
 * give focus to the default control.
 */
#include "MFCExtensions/CKdrColorDialog.h"

IMPLEMENT_DYNAMIC(CKdrColorDialog, CColorDialog)

BEGIN_MESSAGE_MAP(CKdrColorDialog, CColorDialog)
END_MESSAGE_MAP()

CKdrColorDialog::CKdrColorDialog(COLORREF initial, DWORD flags, CWnd* parent) : CColorDialog(initial, flags, parent) {}

CKdrColorDialog::~CKdrColorDialog() = default;

BOOL CKdrColorDialog::OnInitDialog()
{
    CColorDialog::OnInitDialog();
    if (!m_strTitle.IsEmpty()) SetWindowText(m_strTitle);
    return TRUE;
}
