/*
 * The reflected selection notice becomes a posted message, so the parent acts on it only after the
 * control's notification handling has returned.
 */
#include "MFCExtensions/CFlatTabCtrl.h"

IMPLEMENT_DYNAMIC(CFlatTabCtrl, CTabCtrl)

BEGIN_MESSAGE_MAP(CFlatTabCtrl, CTabCtrl)
ON_WM_CREATE()
ON_NOTIFY_REFLECT(TCN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()

int CFlatTabCtrl::OnCreate(LPCREATESTRUCTW create) { return CTabCtrl::OnCreate(create) == -1 ? -1 : 0; }

void CFlatTabCtrl::OnSelChange(NMHDR*, LRESULT* result)
{
    if (CWnd* parent = GetParent()) parent->PostMessage(selectionMessage, 0, 0);
    *result = 0;
}
