#pragma once
// The list control in report view: columns with titles over rows of items,
// each item a text per column (its sub-items), a state and the caller's
// value. It draws its header and rows, selects a row on a click, and tells
// its parent through WM_NOTIFY (NMLISTVIEW).
//
// ---- Layout (fixed; what hit tests and pictures are checked against) ----
// - Columns stand side by side from x = 0, each its own width. Without
//   LVS_NOCOLUMNHEADER a header LIST_HEADER_HEIGHT pixels high holds the
//   titles; rows LIST_ITEM_HEIGHT pixels high follow it in item order, from
//   the first row shown (the vertical scroll position); rows and header stand
//   the horizontal scroll position's pixels further left.
// - Drawing: COLOR_WINDOW behind everything; the header in COLOR_BTNFACE
//   with a COLOR_BTNSHADOW line under it and at each column's right edge, the
//   titles in COLOR_BTNTEXT. A cell's text starts LIST_TEXT_PAD pixels inside
//   its column (or ends that far inside for LVCFMT_RIGHT, or is centred for
//   LVCFMT_CENTER) and is centred in the row, clipped to the cell. A selected
//   item is filled with COLOR_HIGHLIGHT and its text is COLOR_HIGHLIGHTTEXT
//   while the control has the focus or has LVS_SHOWSELALWAYS: its first
//   cell, or with LVS_EX_FULLROWSELECT every cell of the row; else the text
//   is COLOR_WINDOWTEXT. With LVS_EX_GRIDLINES a COLOR_BTNFACE line runs under
//   every row slot down to the client's bottom and at every column's right
//   edge.
//
// ---- Behaviour ----
// - LVM_INSERTITEMW inserts at iItem (clamped to the count) with the text of
//   column 0; an iSubItem other than 0 is refused (-1). LVM_SETITEMTEXTW sets
//   any column's text, columns without text read "".
// - LVM_DELETEITEM sends LVN_DELETEITEM for the item; LVM_DELETEALLITEMS
//   sends LVN_DELETEALLITEMS once (iItem -1), then LVN_DELETEITEM for each
//   item unless the parent answered non-zero.
// - LVM_SETITEMSTATE (wParam: item, -1 for every item) changes the state
//   bits in stateMask and sends LVN_ITEMCHANGED for each item that changed.
// - Left button down on a row: the focus, then that item alone selected and
//   focused (LVN_ITEMCHANGED for each change), then NM_CLICK. Below the last
//   row: every item deselected, then NM_CLICK.
// - Up, Down, Page Up, Page Down (a page less one row), Home and End make
//   the item they reach from the focused one the only one selected and
//   focused, and bring it into view.
// - Scrolling: the vertical bar counts rows (range: the items, page: the
//   whole rows below the header), the horizontal one pixels (range: the
//   columns' widths, page: the client width); each shows while it has
//   something to scroll. WM_VSCROLL and WM_HSCROLL scroll by a row (a
//   horizontal line is LIST_ITEM_HEIGHT pixels), a page or to the thumb; the
//   wheel scrolls three rows a notch. LVM_ENSUREVISIBLE scrolls as little as
//   shows the item's whole row.
// - WM_SETREDRAW FALSE keeps the control from invalidating itself until
//   WM_SETREDRAW TRUE, which invalidates it.

#include "platform/win32/controls.h"

inline constexpr LPCWSTR WC_LISTVIEW = L"SysListView32";

constexpr int LIST_HEADER_HEIGHT = 20;
constexpr int LIST_ITEM_HEIGHT = 17;
constexpr int LIST_TEXT_PAD = 6;

// Styles.
constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;

// Extended styles.
constexpr DWORD LVS_EX_GRIDLINES = 0x00000001;
constexpr DWORD LVS_EX_CHECKBOXES = 0x00000004;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;

// Messages.
constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;
constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19; // wParam: the item; TRUE when it exists
constexpr UINT LVM_SCROLL = LVM_FIRST + 20;        // wParam: pixels right; lParam: pixels down (whole rows)
constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
constexpr UINT LVM_GETTOPINDEX = LVM_FIRST + 39;
constexpr UINT LVM_GETCOUNTPERPAGE = LVM_FIRST + 40;
constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
constexpr UINT LVM_GETITEMW = LVM_FIRST + 75;
constexpr UINT LVM_SETITEMW = LVM_FIRST + 76;
constexpr UINT LVM_INSERTITEMW = LVM_FIRST + 77;
constexpr UINT LVM_GETCOLUMNW = LVM_FIRST + 95;
constexpr UINT LVM_INSERTCOLUMNW = LVM_FIRST + 97;
constexpr UINT LVM_GETITEMTEXTW = LVM_FIRST + 115;
constexpr UINT LVM_SETITEMTEXTW = LVM_FIRST + 116;
// Not a Win32 message: the number of columns.
constexpr UINT LVM_KES_GETCOLUMNCOUNT = LVM_FIRST + 0x200;

// Item fields.
constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;

// Item states.
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;

// LVM_GETNEXTITEM flags.
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;

// LVM_GETITEMRECT codes.
constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_LABEL = 2;

// Column fields and formats.
constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
constexpr UINT LVCF_SUBITEM = 0x0008;
constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;

// Notifications.
constexpr UINT LVN_FIRST = 0U - 100U;
constexpr UINT LVN_ITEMCHANGED = LVN_FIRST - 1;
constexpr UINT LVN_DELETEITEM = LVN_FIRST - 3;
constexpr UINT LVN_DELETEALLITEMS = LVN_FIRST - 4;

struct LVITEMW {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
typedef LVITEMW* LPLVITEMW;
typedef LVITEMW LVITEM;

struct LVCOLUMNW {
    UINT mask;
    int fmt;
    int cx;
    LPWSTR pszText;
    int cchTextMax;
    int iSubItem;
};
typedef LVCOLUMNW* LPLVCOLUMNW;
typedef LVCOLUMNW LVCOLUMN;

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
typedef NMLISTVIEW* LPNMLISTVIEW;
