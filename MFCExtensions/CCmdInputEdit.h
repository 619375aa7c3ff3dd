#pragma once
// CCmdInputEdit: an edit whose key and wheel input is also told to the whole
// system through the document's broadcast: each key down and up as hint
// 1001 and 1002 with the document's key record (filled with the key first),
// each wheel turn as hint 1003 with a KdrWheelEvent holding the delta. The
// edit then handles the input as any edit does, so typing still edits.

#include <cstdint>

#include "platform/mfc/CEdit.h"

class CCmdInputEdit : public CEdit {
public:
    CCmdInputEdit();
    ~CCmdInputEdit() override;

    BOOL PreTranslateMessage(MSG* msg) override;

    int32_t m_spareA = 0; // kept for callers; nothing reads it
    int32_t m_spareB = 0; // the same

protected:
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnKeyUp(UINT key, UINT repeat, UINT flags);
    void OnChar(UINT character, UINT repeat, UINT flags);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    // Fills the document's key record and broadcasts it with `hint`.
    static void BroadcastKey(int hint, UINT key, UINT repeat, UINT flags);
};
