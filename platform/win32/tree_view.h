#pragma once
// The tree control: items in a hierarchy, each with a text, two images, a
// state and the caller's value; it draws its visible items, answers hit
// tests, moves its caret and expands and collapses items by mouse and keys,
// and tells its parent through WM_NOTIFY (NMTREEVIEWW, NMTVKEYDOWN).
//
// ---- Layout (fixed; what hit tests and pictures are checked against) ----
// - The visible items (top-level items, and the children of expanded visible
//   items, in order) stand in rows TREE_ITEM_HEIGHT pixels high; the first row
//   shown is the one the vertical scroll position names, at the top of the
//   client area, and everything stands the horizontal scroll position's
//   pixels further left.
// - An item of level L (its number of ancestors) starts at x = (L + r) *
//   indent, r being 1 with TVS_LINESATROOT and 0 without. The indent is
//   TREE_INDENT unless set. The indent before that start holds the expand
//   button (TVS_HASBUTTONS, items with children, a TREE_BUTTON_SIZE square
//   centred in the indent and the row) of items below the top level, and of
//   top-level ones with TVS_LINESATROOT.
// - From the start: the state image (state image list set and a state image
//   index in TVIS_STATEIMAGEMASK above 0), then the image (normal image list
//   set), each as wide as its list, then the label: the text's width in the
//   control's font plus TREE_LABEL_PAD on each side, the whole row high.
// - Drawing: COLOR_WINDOW behind everything; a label whose item has
//   TVIS_SELECTED or TVIS_DROPHILITED is filled with COLOR_HIGHLIGHT and its
//   text drawn in COLOR_HIGHLIGHTTEXT while the control has the focus, or
//   with TVS_SHOWSELALWAYS, or for the drop highlight; else the text is
//   COLOR_WINDOWTEXT on the window colour. The text starts TREE_LABEL_PAD in
//   and is centred in the row. Buttons are COLOR_BTNSHADOW squares with a
//   black minus (and a plus's upright for collapsed items). No lines are drawn.
//
// ---- Behaviour ----
// - TVM_SELECTITEM with TVGN_CARET: TVN_SELCHANGINGW (a non-zero answer
//   keeps the caret), the old caret loses TVIS_SELECTED, the new one gains
//   it, its collapsed ancestors expand, then TVN_SELCHANGEDW. Selecting the
//   caret again sends nothing. TVGN_DROPHILITE moves TVIS_DROPHILITED.
// - TVM_EXPAND: TVN_ITEMEXPANDINGW (a non-zero answer stops it), the state
//   changes, TVN_ITEMEXPANDEDW. An item without children does not expand.
//   A collapse that hides the caret makes the collapsed item the caret, as
//   TVM_SELECTITEM does (TVC_UNKNOWN).
// - Deleting an item deletes its branch (TVN_DELETEITEMW for each, the item
//   first); deleting the caret leaves no caret and sends nothing else.
// - Left button down on a button toggles the item (as TVM_EXPAND, the action
//   TVE_TOGGLE's); on the image, label or state image: the focus, then the
//   item becomes the caret (TVC_BYMOUSE); a move past SM_CXDRAG or
//   SM_CYDRAG with the button still down sends TVN_BEGINDRAGW (right button:
//   TVN_BEGINRDRAGW) unless TVS_DISABLEDRAGDROP; the button going up after a
//   press the control took sends NM_CLICK (right button: NM_RCLICK).
// - A left double click on a button, image or label toggles the item, then
//   sends NM_DBLCLK; a right double click sends NM_RDBLCLK and nothing else.
// - Keys: TVN_KEYDOWN for every key first; Up and Down move the caret to the
//   previous or next visible item (TVC_BYKEYBOARD), Page Up and Page Down a
//   page less one row, Home and End to the first and last; Left collapses an
//   expanded item, else goes to the parent; Right expands a collapsed item
//   with children, else goes to the first child.
// - Scrolling: the vertical bar counts rows (range: the visible items, page:
//   the whole rows the client area holds), the horizontal one pixels (range:
//   the widest row's label end, page: the client width); each shows while it
//   has something to scroll. WM_VSCROLL and WM_HSCROLL scroll by a row (a
//   horizontal line is TREE_INDENT pixels), a page or to the thumb; the wheel
//   scrolls three rows a notch. A new caret, however it came, and
//   TVM_ENSUREVISIBLE scroll as little as shows the item's whole row;
//   TVM_SELECTITEM with TVGN_FIRSTVISIBLE makes the item the first row shown.
// - With TVS_EDITLABELS a click (press and release without a drag) on the
//   label of the item that was the caret before the press edits that label
//   once GetDoubleClickTime has passed, as TVM_EDITLABELW does, unless the
//   parent answered NM_CLICK with non-zero. A press, a double click, a key
//   or the focus leaving before then, or another caret, cancels it, and it
//   needs the caret unchanged and the control holding the keyboard.
// - Label editing (TVM_EDITLABELW, TVS_EDITLABELS not needed): the caret
//   moves to the item, TVN_BEGINLABELEDITW (non-zero answer: no editing), an
//   edit over the label holds the text with all of it selected. Enter, or the
//   edit losing the focus, ends with TVN_ENDLABELEDITW carrying the new text
//   (a non-zero answer keeps it); Escape or TVM_ENDEDITLABELNOW with TRUE
//   ends with a null text, which changes nothing.
// - TVM_CREATEDRAGIMAGE: an image list (ILC_COLOR24, no mask) holding one
//   picture of the item's label rectangle: the text in COLOR_WINDOWTEXT on
//   COLOR_WINDOW; null for an item that is not visible.
// - WM_SETREDRAW FALSE keeps the control from invalidating itself until
//   WM_SETREDRAW TRUE, which invalidates it.
// - User actions: UA_EXPAND and UA_COLLAPSE (lParam: the item) run the
//   expand processing a button click runs, for an item that is visible and
//   has children (else refused).

#include "platform/win32/controls.h"
#include "platform/win32/image_list.h"

inline constexpr LPCWSTR WC_TREEVIEW = L"SysTreeView32";

struct _TREEITEM;
typedef _TREEITEM* HTREEITEM;

inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000));
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE));
inline HTREEITEM const TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFD));

constexpr int TREE_ITEM_HEIGHT = 18;
constexpr int TREE_INDENT = 19;
constexpr int TREE_BUTTON_SIZE = 9;
constexpr int TREE_LABEL_PAD = 2;

constexpr WPARAM UA_EXPAND = 11;
constexpr WPARAM UA_COLLAPSE = 12;

constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_INFOTIP = 0x0800; // the parent is asked for item tips; kept as a style only

constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;

constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_CUT = 0x0004;
constexpr UINT TVIS_DROPHILITED = 0x0008;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_EXPANDEDONCE = 0x0040;
constexpr UINT TVIS_OVERLAYMASK = 0x0F00;
constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }

constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;

constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;
constexpr UINT TVGN_NEXTVISIBLE = 0x0006;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x0007;
constexpr UINT TVGN_DROPHILITE = 0x0008;
constexpr UINT TVGN_CARET = 0x0009;
constexpr UINT TVGN_LASTVISIBLE = 0x000A;

constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
constexpr UINT TVHT_ABOVE = 0x0100;
constexpr UINT TVHT_BELOW = 0x0200;
constexpr UINT TVHT_TORIGHT = 0x0400;
constexpr UINT TVHT_TOLEFT = 0x0800;

constexpr UINT TVC_UNKNOWN = 0;
constexpr UINT TVC_BYMOUSE = 1;
constexpr UINT TVC_BYKEYBOARD = 2;

constexpr WPARAM TVSIL_NORMAL = 0;
constexpr WPARAM TVSIL_STATE = 2;

constexpr UINT TV_FIRST = 0x1100;
constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;
constexpr UINT TVM_EXPAND = TV_FIRST + 2;
constexpr UINT TVM_GETITEMRECT = TV_FIRST + 4; // lParam: a RECT whose first field holds the item; wParam: text only
constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
constexpr UINT TVM_GETINDENT = TV_FIRST + 6;
constexpr UINT TVM_SETINDENT = TV_FIRST + 7;
constexpr UINT TVM_GETIMAGELIST = TV_FIRST + 8;
constexpr UINT TVM_SETIMAGELIST = TV_FIRST + 9;
constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;
constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;
constexpr UINT TVM_GETEDITCONTROL = TV_FIRST + 15;
constexpr UINT TVM_GETVISIBLECOUNT = TV_FIRST + 16;
constexpr UINT TVM_HITTEST = TV_FIRST + 17;
constexpr UINT TVM_CREATEDRAGIMAGE = TV_FIRST + 18;
constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;
constexpr UINT TVM_ENDEDITLABELNOW = TV_FIRST + 22;
constexpr UINT TVM_GETITEMHEIGHT = TV_FIRST + 28;
constexpr UINT TVM_GETITEMSTATE = TV_FIRST + 39;
constexpr UINT TVM_INSERTITEMW = TV_FIRST + 50;
constexpr UINT TVM_GETITEMW = TV_FIRST + 62;
constexpr UINT TVM_SETITEMW = TV_FIRST + 63;
constexpr UINT TVM_EDITLABELW = TV_FIRST + 65;

constexpr UINT TVN_FIRST = 0U - 400U;
constexpr UINT TVN_SELCHANGINGW = TVN_FIRST - 50;
constexpr UINT TVN_SELCHANGEDW = TVN_FIRST - 51;
constexpr UINT TVN_GETDISPINFOW = TVN_FIRST - 52;
constexpr UINT TVN_ITEMEXPANDINGW = TVN_FIRST - 54;
constexpr UINT TVN_ITEMEXPANDEDW = TVN_FIRST - 55;
constexpr UINT TVN_BEGINDRAGW = TVN_FIRST - 56;
constexpr UINT TVN_BEGINRDRAGW = TVN_FIRST - 57;
constexpr UINT TVN_DELETEITEMW = TVN_FIRST - 58;
constexpr UINT TVN_BEGINLABELEDITW = TVN_FIRST - 59;
constexpr UINT TVN_ENDLABELEDITW = TVN_FIRST - 60;
constexpr UINT TVN_KEYDOWN = TVN_FIRST - 12;

constexpr UINT NM_RCLICK = NM_FIRST - 5;
constexpr UINT NM_RDBLCLK = NM_FIRST - 6;
constexpr UINT NM_SETFOCUS = NM_FIRST - 7;
constexpr UINT NM_KILLFOCUS = NM_FIRST - 8;

// An item as read and written.
struct TVITEMW {
    UINT mask; // TVIF_* fields that count
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText; // the text; a buffer of cchTextMax characters when read
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren; // read: 1 when the item has children; written: taken as it is until children come
    LPARAM lParam;
};
typedef TVITEMW* LPTVITEMW;

struct TVINSERTSTRUCTW {
    HTREEITEM hParent;      // TVI_ROOT or null: a top-level item
    HTREEITEM hInsertAfter; // TVI_FIRST, TVI_LAST, TVI_SORT or a child of hParent
    TVITEMW item;
};
typedef TVINSERTSTRUCTW* LPTVINSERTSTRUCTW;

struct TVHITTESTINFO {
    POINT pt; // client coordinates
    UINT flags;
    HTREEITEM hItem;
};

struct NMTREEVIEWW {
    NMHDR hdr;
    UINT action; // TVC_* for a selection, TVE_* for an expansion
    TVITEMW itemOld;
    TVITEMW itemNew;
    POINT ptDrag;
};
typedef NMTREEVIEWW* LPNMTREEVIEWW;

#pragma pack(push, 1)
struct NMTVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};
#pragma pack(pop)

struct NMTVDISPINFOW {
    NMHDR hdr;
    TVITEMW item;
};
