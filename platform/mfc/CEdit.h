/*
 * Wraps a text edit's window messages in typed methods; the text, selection and limits live in the
 * control, not in the object.
 */
#pragma once
// CEdit: a text edit.

#include "platform/mfc/CWnd.h"

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Positions count characters from 0; 0 and -1 select the whole text, and a start of -1 removes
    // the selection.
    void SetSel(int start, int end, BOOL noScroll = FALSE)
    {
        (void)noScroll, SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
    }
    void GetSel(int& start, int& end) const
    {
        DWORD s = 0, e = 0;
        // The positions come back through the pointers, because the message's return value has
        // only 16 bits for each.
        SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        start = static_cast<int>(s);
        end = static_cast<int>(e);
    }
    void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE)
    {
        SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text));
    }
    // 0 sets the control's largest limit rather than forbidding input.
    void LimitText(int characters = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(characters)); }
    void SetLimitText(UINT characters) { SendMessage(EM_SETLIMITTEXT, characters); }
    UINT GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }
    BOOL GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
    void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, modified); }
};
