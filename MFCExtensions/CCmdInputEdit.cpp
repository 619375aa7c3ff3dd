/*
 * Copies keyboard and wheel input to the document's views before the edit control handles it. Key
 * events share one record inside the document, while a wheel turn uses a local one; characters and
 * message translation go straight to the base class.
 */
#include "MFCExtensions/CCmdInputEdit.h"

#include "framework/AppServices.h"
#include "framework/KdrDoc.h"

BEGIN_MESSAGE_MAP(CCmdInputEdit, CEdit)
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_CHAR()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CCmdInputEdit::CCmdInputEdit() = default;

CCmdInputEdit::~CCmdInputEdit() = default;

BOOL CCmdInputEdit::PreTranslateMessage(MSG* msg) { return CEdit::PreTranslateMessage(msg); }

void CCmdInputEdit::BroadcastKey(int hint, UINT key, UINT repeat, UINT flags)
{
    CKdrDoc* doc = CAppServices::GetInstance()->GetDoc();
    // The record is overwritten by the next key, so a view that needs the values later must copy
    // them.
    doc->m_lastKey.keyCode = static_cast<int32_t>(key);
    doc->m_lastKey.repeatCount = static_cast<int32_t>(repeat);
    doc->m_lastKey.keyFlags = static_cast<int32_t>(flags);
    // A null sender means that no view is left out.
    doc->UpdateAllViews(nullptr, hint, &doc->m_lastKey);
}

void CCmdInputEdit::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    BroadcastKey(HINT_KEY_DOWN, key, repeat, flags);
    CEdit::OnKeyDown(key, repeat, flags);
}

void CCmdInputEdit::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    BroadcastKey(HINT_KEY_UP, key, repeat, flags);
    CEdit::OnKeyUp(key, repeat, flags);
}

void CCmdInputEdit::OnChar(UINT character, UINT repeat, UINT flags) { CEdit::OnChar(character, repeat, flags); }

BOOL CCmdInputEdit::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // The delta in a record of three values, so that a receiver reading past the first stays inside it.
    KdrWheelEvent wheel{delta, 0, nullptr};
    // The record lives on the stack, so receivers may use its pointer only during this call.
    CAppServices::GetInstance()->GetDoc()->UpdateAllViews(nullptr, HINT_MOUSE_WHEEL, &wheel);
    return CEdit::OnMouseWheel(flags, delta, point);
}
