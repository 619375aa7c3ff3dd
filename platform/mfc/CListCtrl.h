/*
 * Turns operations on rows and columns into LVM_ messages sent to the control's window. No state
 * is kept here, so the window must exist first and every answer comes from the control. Structures
 * travel by pointer, and their `mask` tells the control which fields to read or fill. Sub-item 0
 * is the row's own text; higher numbers are the further columns.
 */
#pragma once
// CListCtrl: the list control (list_view.h) through its messages.

#include "platform/mfc/CString.h"
#include "platform/mfc/CWnd.h"
#include "platform/win32/list_view.h"

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // ---- Extended styles ----
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    // Every extended style replaced; the old ones.
    DWORD SetExtendedStyle(DWORD style)
    {
        // The zero before the style is the mask of bits to change, and zero means all of them. To
        // add one style, pass it combined with GetExtendedStyle().
        return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
    }

    // ---- Columns ----
    int InsertColumn(int index, const LVCOLUMNW* column)
    {
        return static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                                            reinterpret_cast<LPARAM>(column)));
    }
    // A column with a title, a format (LVCFMT_*) and a width (-1: the title's width and its margins); sub-item
    // -1 leaves the sub-item unset. The index, or -1.
    int InsertColumn(int index, LPCWSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int index) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(index))); }
    int GetColumnWidth(int index) const
    {
        return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(index)));
    }
    BOOL SetColumnWidth(int index, int width)
    {
        // The width goes as a full LPARAM, so the negative values LVSCW_AUTOSIZE (-1) and
        // LVSCW_AUTOSIZE_USEHEADER (-2) keep their sign.
        return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index), width));
    }
    // The caller sets `mask` beforehand; for the title it also supplies pszText and cchTextMax.
    BOOL GetColumn(int index, LVCOLUMNW* column) const
    {
        return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(column)));
    }
    int GetColumnCount() const { return static_cast<int>(SendMessage(LVM_KES_GETCOLUMNCOUNT)); }

    // ---- Items ----
    int InsertItem(const LVITEMW* item)
    {
        // The row comes from the structure's iItem, not from the message's first argument. A
        // sorted list may place it elsewhere, so use the returned index.
        return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(item)));
    }
    int InsertItem(int index, LPCWSTR text);
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    BOOL SetItemText(int item, int subItem, LPCWSTR text);
    CString GetItemText(int item, int subItem) const;
    // iItem and iSubItem choose the cell. Text needs a caller's buffer in pszText with its size in
    // cchTextMax.
    BOOL GetItem(LVITEMW* item) const { return static_cast<BOOL>(SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(const LVITEMW* item) { return static_cast<BOOL>(SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item))); }
    DWORD_PTR GetItemData(int item) const;
    BOOL SetItemData(int item, DWORD_PTR data);
    // Only bits in `mask` are answered: with LVIS_SELECTED the result is nonzero just for a
    // selected row.
    UINT GetItemState(int item, UINT mask) const
    {
        return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(item), static_cast<LPARAM>(mask)));
    }
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
    // The search starts after `item`, and -1 starts it at the top. With LVNI_SELECTED and rows 1
    // and 3 selected, feeding each result back in gives 1, 3, -1.
    int GetNextItem(int item, int flags) const
    {
        return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(item), MAKELPARAM(flags, 0)));
    }
    BOOL GetItemRect(int item, LPRECT rect, UINT code) const;
    // Rows below move up by one, so delete several from the highest index down.
    BOOL DeleteItem(int item) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(item))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
};
