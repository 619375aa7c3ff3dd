#pragma once
// CFlatTabCtrl: a tab control that tells its parent of the user's choice of
// another tab by posting it WM_USER + 10 (wParam and lParam 0) in place of
// TCN_SELCHANGE, which the parent does not receive.

#include "platform/mfc/CTabCtrl.h"

class CFlatTabCtrl : public CTabCtrl {
    DECLARE_DYNAMIC(CFlatTabCtrl)
public:
    // What the parent is posted when another tab was picked.
    static constexpr UINT selectionMessage = WM_USER + 10;

    int OnCreate(LPCREATESTRUCTW create);
    void OnSelChange(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()
};
