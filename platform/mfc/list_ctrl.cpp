// CListCtrl (CListCtrl.h).

#include "platform/mfc/CListCtrl.h"

#include <vector>

#include "platform/win32/gdi.h"

// Turns calls into LVCOLUMNW and LVITEMW records and sends them to a list view window as messages.
// The object keeps no copy of columns, rows or texts, so each answer comes from the control at the
// time of the call. The window has to be made first, with Create or CreateEx.
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_LISTVIEW, nullptr, style, rect, parent, id);
}

BOOL CListCtrl::CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::CreateEx(exStyle, WC_LISTVIEW, nullptr, style, rect, parent, id);
}

// A null heading becomes an empty one. The value -1 is a switch in both places: as width it asks
// for the heading's own width, as subItem it leaves LVCF_SUBITEM out of the mask.
int CListCtrl::InsertColumn(int index, LPCWSTR heading, int format, int width, int subItem)
{
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.fmt = format;
    column.pszText = const_cast<LPWSTR>(heading != nullptr ? heading : L"");
    if (width == -1) {
        // The title's width in the control's font, with the cell's margins on both sides.
        width = 2 * LIST_TEXT_PAD;
        if (HDC dc = ::GetDC(m_hWnd)) {
            // The heading has to be measured in the font the control uses; a null answer means it
            // was given none, so the default GUI font is measured instead.
            HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
            HGDIOBJ old = ::SelectObject(dc, font != nullptr ? font : ::GetStockObject(DEFAULT_GUI_FONT));
            SIZE size{0, 0};
            const CString text(column.pszText);
            ::GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &size);
            ::SelectObject(dc, old);
            ::ReleaseDC(m_hWnd, dc);
            width += size.cx;
        }
    }
    column.mask |= LVCF_WIDTH;
    column.cx = width;
    if (subItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = subItem;
    }
    return InsertColumn(index, &column);
}

int CListCtrl::InsertItem(int index, LPCWSTR text)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<LPWSTR>(text != nullptr ? text : L"");
    return InsertItem(&item);
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCWSTR text)
{
    LVITEMW info{};
    info.iSubItem = subItem;
    info.pszText = const_cast<LPWSTR>(text != nullptr ? text : L"");
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&info)));
}

CString CListCtrl::GetItemText(int item, int subItem) const
{
    // Grown until the text fits, as the control copies what fits and says how much it copied.
    for (int room = 64;; room *= 2) {
        std::vector<wchar_t> buffer(static_cast<std::size_t>(room), L'\0');
        LVITEMW info{};
        info.iSubItem = subItem;
        info.pszText = buffer.data();
        info.cchTextMax = room;
        const int copied = static_cast<int>(
            SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&info)));
        // A count of 63 from the first buffer of 64 may be a whole text or a cut one, so it is
        // read again with 128; 62 or fewer is surely whole.
        if (copied < room - 1) return CString(buffer.data());
    }
}

DWORD_PTR CListCtrl::GetItemData(int item) const
{
    LVITEMW info{};
    info.mask = LVIF_PARAM;
    info.iItem = item;
    return GetItem(&info) ? static_cast<DWORD_PTR>(info.lParam) : 0;
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data)
{
    LVITEMW info{};
    info.mask = LVIF_PARAM;
    info.iItem = item;
    info.lParam = static_cast<LPARAM>(data);
    return SetItem(&info);
}

// Only the bits in mask change: state 0 with mask LVIS_SELECTED deselects the row and leaves its
// focus alone.
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    LVITEMW info{};
    info.state = state;
    info.stateMask = mask;
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&info)));
}

BOOL CListCtrl::GetItemRect(int item, LPRECT rect, UINT code) const
{
    if (rect == nullptr) return FALSE;
    // The message reads from left which part of the row is wanted, then overwrites the rectangle
    // with the answer.
    rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(rect)));
}
