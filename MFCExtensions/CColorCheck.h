#pragma once
// CColorCheck: an owner-drawn check box whose box is filled with a colour
// (the image pages' palette boxes). The button changes its checked state only
// when told (SetCheck); a press shows the state a click would give.
//
// Drawn in the button's own pixels: the caption in (16, 1, cx + 20, 15), cx
// its width; the 11 x 11 swatch at (2, 2) in a sunken two-pixel frame; when
// checked, a two-stroke mark in the mark colour; the focus rectangle
// (18, 1, cx + 24, 15) inverted when the focus changes or is held; a disabled
// button greys its swatch and caption.

#include "platform/mfc/CButton.h"

class CColorCheck : public CButton {
    DECLARE_DYNAMIC(CColorCheck)
public:
    CColorCheck();
    ~CColorCheck() override;

    // The swatch colour; the mark becomes 255 minus it (as a 32-bit integer, of which drawing uses the low 24
    // bits). Does not redraw.
    void SetColor(COLORREF colour);
    void SetMarkColor(COLORREF colour);
    void SetCaptionColor(COLORREF colour);
    // checked = 1 when `state` is 1, else 0; then BM_SETCHECK with `state`.
    virtual void SetCheck(int state);
    // 1 when checked, else 0.
    virtual int GetCheck() const;

    void DrawItem(LPDRAWITEMSTRUCT draw) override;

    int m_nChecked = 0;
    int m_nLastAction = 0;          // ODA_ bits of the last draw
    int m_nLastState = 0;           // ODS_ bits of the last draw
    COLORREF m_crSwatch = RGB(230, 0, 0);
    int m_nMarkColor = 0;           // a COLORREF in an int: 255 minus the swatch
    COLORREF m_crCaption = 0;
    COLORREF m_crGreyCaption = 0;   // set to RGB(100, 100, 100) by every draw

protected:
    DECLARE_MESSAGE_MAP()

private:
    void FillSwatch(CDC& dc) const;
    void DrawMark(CDC& dc) const;
};
