#pragma once
// CColorButton: an owner-drawn push button with a solid face colour, a
// bevelled frame, an optional centred caption and a focus rectangle 4 pixels
// inside its edge. It takes over a button of a dialog (Attach); attaching the
// same button again replaces its colours.
//
// The bevel's absolute value is the frame's width in pixels, its sign the
// direction: positive raised (light top-left), negative sunken, 0 none. Ring
// i from the outside is grey 255 / (i + 2) dark and 63 / (i + 1) + 192 light;
// a one-pixel frame is white and RGB(128, 128, 128); the innermost ring of a
// wider sunken frame has RGB(1, 1, 1) bottom and right. A pressed focused
// button shows a one-pixel sunken frame whatever its bevel.

#include "platform/mfc/CButton.h"

class CDC;

class CColorButton : public CButton {
    DECLARE_DYNAMIC(CColorButton)
public:
    CColorButton();
    ~CColorButton() override;

    // Takes over the child `id` of `parent` and keeps the colours and bevel; FALSE, changing nothing, when the
    // parent has no such child. The caller invalidates the button to show new colours.
    BOOL Attach(UINT id, CWnd* parent, COLORREF face, COLORREF text, COLORREF disabled, int bevel);
    // Keeps the face colour and repaints the whole button.
    BOOL SetFaceColor(COLORREF colour);
    COLORREF GetFaceColor() const { return m_crFace; }
    COLORREF GetTextColor() const { return m_crText; }
    COLORREF GetDisabledColor() const { return m_crDisabled; }
    int GetBevel() const { return m_nBevel; }

    void DrawItem(LPDRAWITEMSTRUCT draw) override;

    void FillFace(CDC* dc, CRect rect, COLORREF colour);
    void DrawBevel(CDC* dc, CRect rect, int bevel);
    // The text centred on one line (DT_CENTER | DT_VCENTER | DT_SINGLELINE), transparent, in `colour`.
    void DrawCaption(CDC* dc, CRect rect, const CString& text, COLORREF colour);
    // A one-pixel solid line from (x1, y1) to (x2, y2), its end point not drawn.
    void DrawLine(CDC* dc, long x1, long y1, long x2, long y2, COLORREF colour);
    // The same from the rectangle's left-top to its right-bottom.
    void DrawLine(CDC* dc, CRect ends, COLORREF colour);

    // Set by Attach; not set before.
    COLORREF m_crText;
    COLORREF m_crFace;
    COLORREF m_crDisabled;
    int m_nBevel;

protected:
    DECLARE_MESSAGE_MAP()
};
