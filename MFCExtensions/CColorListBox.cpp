/*
 * Keeps a colour in the data of list items and paints them as plain filled rectangles. The adding
 * and inserting methods store the text first and then attach the colour to the index the list box
 * returned; DrawItem later receives that colour back in itemData. No colours are held in the
 * object itself, so the list box is their single store.
 */
#include "MFCExtensions/CColorListBox.h"

#include "platform/mfc/CDC.h"

IMPLEMENT_DYNAMIC(CColorListBox, CListBox)

BEGIN_MESSAGE_MAP(CColorListBox, CListBox)
END_MESSAGE_MAP()

namespace {

// Fills with a brush made for the fill and deleted after it.
void Fill(CDC& dc, const RECT& rect, COLORREF colour)
{
    CBrush brush(colour);
    dc.FillRect(&rect, &brush);
}

} // namespace

CColorListBox::CColorListBox() = default;

CColorListBox::~CColorListBox() = default;

int CColorListBox::AddColorString(LPCWSTR text) { return AddString(text); }

int CColorListBox::AddColorString(LPCWSTR text, COLORREF colour)
{
    // The list box may place the item elsewhere than at the end, as a sorted one does, so the
    // colour must go to the returned index.
    const int index = AddString(text);
    if (index >= 0) SetItemData(index, colour);
    return index;
}

int CColorListBox::InsertColorString(int index, LPCWSTR text) { return InsertString(index, text); }

int CColorListBox::InsertColorString(int index, LPCWSTR text, COLORREF colour)
{
    const int inserted = InsertString(index, text);
    if (inserted >= 0) SetItemData(inserted, colour);
    return inserted;
}

void CColorListBox::SetItemColor(int index, COLORREF colour)
{
    SetItemData(index, colour);
    // Changing an item's data does not repaint it, so the whole list is redrawn before the call
    // returns.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CColorListBox::MeasureItem(LPMEASUREITEMSTRUCT measure)
{
    measure->itemHeight = static_cast<UINT>(GetSystemMetrics(SM_CYMENUCHECK));
}

void CColorListBox::DrawItem(LPDRAWITEMSTRUCT draw)
{
    // An item ID of -1 means there is no item to draw, as when an empty list gets the focus.
    if (static_cast<int>(draw->itemID) < 0) return;
    CDC* dc = CDC::FromHandle(draw->hDC);
    if (dc == nullptr) return;
    const COLORREF colour = static_cast<COLORREF>(draw->itemData);
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    if (selected && (draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) Fill(*dc, draw->rcItem, colour);
    if (!selected && (draw->itemAction & ODA_SELECT)) Fill(*dc, draw->rcItem, GetSysColor(COLOR_WINDOW));
    // This fill covers the same rectangle as the two above, so it decides what is seen.
    Fill(*dc, draw->rcItem, (draw->itemState & ODS_DISABLED) ? GetSysColor(COLOR_BTNFACE) : colour);
}
