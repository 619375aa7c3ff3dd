#pragma once
// CColorListBox: an owner-drawn list box whose items are colour swatches.
// An item's data is its colour (a COLORREF); its text is kept but not drawn.
// Every item is as high as a menu check mark. A selected item is filled with
// its own colour like any other: the selection leaves no mark of its own. A
// disabled list shows every item in the button face colour.

#include "platform/mfc/CListBox.h"

class CColorListBox : public CListBox {
    DECLARE_DYNAMIC(CColorListBox)
public:
    CColorListBox();
    ~CColorListBox() override;

    // Adds an item; with a colour, the colour becomes its data. The index, negative on failure.
    int AddColorString(LPCWSTR text);
    int AddColorString(LPCWSTR text, COLORREF colour);
    // Inserts an item before `index`; with a colour, the colour becomes its data. The index, negative on failure.
    int InsertColorString(int index, LPCWSTR text);
    int InsertColorString(int index, LPCWSTR text, COLORREF colour);
    // Gives item `index` a new colour and repaints the list at once.
    void SetItemColor(int index, COLORREF colour);

    void DrawItem(LPDRAWITEMSTRUCT draw) override;
    void MeasureItem(LPMEASUREITEMSTRUCT measure) override;

protected:
    DECLARE_MESSAGE_MAP()
};
