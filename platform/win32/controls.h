#pragma once
// The standard controls: push, check and radio buttons, edits, statics,
// combo boxes, list boxes, sliders (track bars), spins (up-down controls),
// progress bars, tab controls and tool tips. Each is a window class whose procedure
// keeps the control's state and answers the messages below, notifying its
// parent with WM_COMMAND or WM_NOTIFY as the standard controls do.
//
// User actions: WM_USERACTION stands for what a user's input does to a
// control (a click, text typed and the focus left, an entry chosen, a thumb
// dragged, a spin arrow pressed, a tab clicked), with the notifications that
// input gives, in the order it gives them. Script lines post it to the
// control (PostUserAction), so that it arrives through the queue as input
// does. Sent with UA_QUERY added to the action, a control answers whether it
// takes that action and argument (1) or not (0).

#include <string>

#include "platform/win32/gdi.h"
#include "platform/win32/scroll_bar.h"
#include "platform/win32/window.h"

// ---- Class names ----
inline constexpr LPCWSTR WC_BUTTON = L"Button";
inline constexpr LPCWSTR WC_EDIT = L"Edit";
inline constexpr LPCWSTR WC_STATIC = L"Static";
inline constexpr LPCWSTR WC_COMBOBOX = L"ComboBox";
inline constexpr LPCWSTR WC_LISTBOX = L"ListBox";
inline constexpr LPCWSTR TRACKBAR_CLASS = L"msctls_trackbar32";
inline constexpr LPCWSTR UPDOWN_CLASS = L"msctls_updown32";
inline constexpr LPCWSTR PROGRESS_CLASS = L"msctls_progress32";
inline constexpr LPCWSTR WC_TABCONTROL = L"SysTabControl32";

// ---- User actions ----
constexpr UINT WM_USERACTION = 0x03F0;
constexpr WPARAM UA_CLICK = 1;      // buttons (and notifying statics): a click
constexpr WPARAM UA_CHECK = 2;      // check boxes and radio buttons: clicked when not checked
constexpr WPARAM UA_UNCHECK = 3;    // check boxes: clicked when checked
constexpr WPARAM UA_SETTEXT = 4;    // edits and combo boxes with an edit: focus, the text typed, focus left
constexpr WPARAM UA_CHOOSE = 5;     // combo and list boxes: entry lParam chosen
constexpr WPARAM UA_SLIDE = 6;      // sliders: thumb dragged to position lParam and released
constexpr WPARAM UA_SPIN_UP = 7;    // spins: the up arrow
constexpr WPARAM UA_SPIN_DOWN = 8;  // spins: the down arrow
constexpr WPARAM UA_SELECT_TAB = 9; // tab controls: tab lParam clicked
constexpr WPARAM UA_PRESS_BUTTON = 10; // tool bars: the button of command lParam pressed and released
constexpr WPARAM UA_QUERY = 0x100;  // added to an action: ask whether the control takes it

// What a tool bar answers to UA_PRESS_BUTTON | UA_QUERY: no such button, it takes the press, the button is
// disabled.
constexpr LRESULT UA_NO_BUTTON = 0;
constexpr LRESULT UA_TAKEN = 1;
constexpr LRESULT UA_BUTTON_DISABLED = 2;

// Posts a user action to a control; FALSE for a dead control.
BOOL PostUserAction(HWND control, WPARAM action, LPARAM argument);
// Posts UA_SETTEXT with the text to type.
BOOL PostUserText(HWND control, LPCWSTR text);

// ---- Common notifications (WM_NOTIFY codes) ----
constexpr UINT NM_FIRST = 0;
constexpr UINT NM_CLICK = NM_FIRST - 2;
constexpr UINT NM_DBLCLK = NM_FIRST - 3;
constexpr UINT NM_RELEASEDCAPTURE = NM_FIRST - 16;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;


// ---- Buttons ----
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_OWNERDRAW = 0xB;
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD BS_ICON = 0x40;
constexpr DWORD BS_BITMAP = 0x80;
constexpr DWORD BS_MULTILINE = 0x2000;
constexpr DWORD BS_PUSHLIKE = 0x1000;
constexpr DWORD BS_FLAT = 0x8000;
constexpr DWORD BS_NOTIFY = 0x4000;

constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT BM_GETIMAGE = 0x00F6;
constexpr UINT BM_SETIMAGE = 0x00F7;

constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;
constexpr int BST_PUSHED = 4;
constexpr int BST_FOCUS = 8;

constexpr WORD BN_CLICKED = 0;
constexpr WORD BN_DOUBLECLICKED = 5;
constexpr WORD BN_SETFOCUS = 6;
constexpr WORD BN_KILLFOCUS = 7;

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;

// Buttons paint themselves in the classic look (DrawFrameControl's parts, the window's font, disabled text
// embossed):
// - push buttons: the raised face with the caption centred on one line (wrapped with BS_MULTILINE); a default
//   push button (BS_DEFPUSHBUTTON) inside a one-pixel COLOR_WINDOWFRAME frame; while pressed, a
//   COLOR_BTNSHADOW outline inside that frame with the caption one pixel right and down; a focus rectangle
//   (DrawFocusRect) 3 pixels inside the face (4 in a default frame) while focused. Push buttons ask their
//   parent with WM_CTLCOLORBTN but always show COLOR_BTNFACE.
// - check boxes and radio buttons: the box or disc (DrawFrameControl) centred vertically at the left, the
//   caption 4 pixels right of it, on the brush the parent answers to WM_CTLCOLORSTATIC; a three-state box in
//   its indeterminate state shows a grey mark; a focus rectangle round the caption while focused.
// - group boxes: an etched frame from half the caption's height down, the caption 8 pixels from the left on
//   the WM_CTLCOLORSTATIC brush. A group box draws nothing else: it is transparent (WS_EX_TRANSPARENT is
//   added when it is made), so the controls inside it show whatever their order.
// - a push button with an image (BM_SETIMAGE) shows it centred in place of the caption; a flat one
//   (BS_FLAT) shows only the image on the button face.

// ---- Owner drawing ----
// An owner-drawn button (BS_OWNERDRAW) or list box (LBS_OWNERDRAWFIXED, LBS_OWNERDRAWVARIABLE) draws nothing
// itself: it sends WM_DRAWITEM to its parent, with its own device context, for each part to draw.
// - Button: WM_PAINT draws ODA_DRAWENTIRE; a press (mouse down, space) and the release that follows each draw
//   ODA_SELECT (ODS_SELECTED while pressed), then the release sends BN_CLICKED; gaining and losing the focus
//   draw ODA_FOCUS; enabling and disabling repaint.
// - List box: WM_PAINT erases with COLOR_WINDOW and draws each item from the top in ODA_DRAWENTIRE (one
//   request with itemID -1 when the list is empty); a change of selection draws ODA_SELECT for the item left
//   and the item chosen. Item heights are asked of the parent with WM_MEASUREITEM: once at creation for a
//   fixed list, for each item added or inserted for a variable one; without an answer an item is 16 pixels.
// - itemState: ODS_SELECTED (pressed button, selected item), ODS_FOCUS, ODS_DISABLED (a disabled control).
constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_BUTTON = 4;

constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;

constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;

// What WM_DRAWITEM asks to be drawn.
struct DRAWITEMSTRUCT {
    UINT CtlType;  // ODT_BUTTON or ODT_LISTBOX
    UINT CtlID;    // the control's id
    UINT itemID;   // a list item's index (-1: none); 0 for a button
    UINT itemAction; // ODA_*
    UINT itemState;  // ODS_*
    HWND hwndItem;   // the control
    HDC hDC;         // the control's device context, released after the message
    RECT rcItem;     // what to draw, in the control's client coordinates
    ULONG_PTR itemData; // a list item's data
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

// What WM_MEASUREITEM asks: the height of a list item (itemHeight, filled in by the parent).
struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;     // the item's index (-1 for the fixed height of every item)
    UINT itemWidth;  // the client width
    UINT itemHeight; // 16 unless the parent answers
    ULONG_PTR itemData;
};
typedef MEASUREITEMSTRUCT* LPMEASUREITEMSTRUCT;

// ---- Edits ----
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;

// An edit paints itself in the classic look: its text in the window's font on the brush its parent answers to
// WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC when read-only or disabled: COLOR_BTNFACE by default), disabled text in
// COLOR_GRAYTEXT, each character '*' with ES_PASSWORD; while focused, the selection in COLOR_HIGHLIGHTTEXT on
// COLOR_HIGHLIGHT and the caret as a one-pixel line the text's height. A single-line edit shows its text 3
// pixels from the left (ES_CENTER: centred, ES_RIGHT: at the right), centred vertically, scrolled sideways so
// that the caret shows. A multi-line edit shows its lines from its first visible line down, each line of the
// text wrapped at spaces to the width unless ES_AUTOHSCROLL, and scrolls so that the caret's line shows when
// the caret moves or text is typed; the up and down arrows move the caret a line, the wheel scrolls 3 lines a
// notch.
// Editing as a person expects: the arrows, Home and End move the caret (Ctrl with an arrow a word, Ctrl with
// Home or End to the text's ends), with Shift they select from where the selection began; a press of the left
// button puts the caret there (Shift: selects to there), moving with it held selects, a double click selects a
// word (words lie between blanks). A typed character replaces the selection. Ctrl+A selects everything; Ctrl+C
// (Ctrl+Insert) copies, Ctrl+X (Shift+Delete) cuts, Ctrl+V (Shift+Insert) pastes, Ctrl+Z undoes, as the
// control characters those keys type; other control characters type nothing. One step of undo: the text and
// selection before the last change (a run of typed characters is one change); a program's WM_SETTEXT forgets
// it. A read-only edit copies but changes nothing; a password is never copied; a single-line edit pastes the
// clipboard's first line; an ES_NUMBER edit refuses a paste or a character that is not a digit (a beep). With WS_VSCROLL its bar shows its lines (range: all of them, page: a screenful, position: the first
// visible line; disabled while all show) and scrolls it: a line by an arrow, a screenful by the track, to the
// thumb's line by the thumb.
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_LINESCROLL = 0x00B6;  // lParam: lines to scroll a multi-line edit down (up when negative)
constexpr UINT EM_SCROLLCARET = 0x00B7; // scrolls the caret's line into view
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;   // the lines shown (wrapped lines counted apart)
constexpr UINT EM_LINEINDEX = 0x00BB;      // wParam line (-1: the caret's): the index of its first character
constexpr UINT EM_LINEFROMCHAR = 0x00C9;   // wParam character (-1: the caret): the line it is on
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE; // the top line shown; 0 for a single-line edit
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr UINT EM_CANUNDO = 0x00C6;         // whether EM_UNDO has a change to take back
constexpr UINT EM_UNDO = 0x00C7;            // takes back the last change; a second undo brings it again
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD; // forgets the change EM_UNDO would take back
constexpr UINT EM_POSFROMCHAR = 0x00D6;     // wParam character: its left edge and its line's top (x low, y high)
constexpr UINT EM_CHARFROMPOS = 0x00D7;     // lParam client point (x low, y high): the nearest character boundary
                                            // (low word) and its line (high word)
// Clipboard messages an edit answers: WM_COPY puts the selection on the clipboard (clipboard.h), WM_CUT too and
// then deletes it, WM_PASTE replaces the selection with the clipboard's text, WM_CLEAR deletes the selection,
// WM_UNDO is EM_UNDO.
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;

constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;
constexpr WORD EN_MAXTEXT = 0x0501;

// ---- Statics ----
// A static paints itself on the brush its parent answers to WM_CTLCOLORSTATIC:
// - text (SS_LEFT, SS_CENTER, SS_RIGHT): word-wrapped to its width, placed left, centred or right, '&'
//   underlining the next character unless SS_NOPREFIX; SS_LEFTNOWORDWRAP and SS_SIMPLE: one line per line of
//   text, unwrapped; SS_CENTERIMAGE: one line centred vertically. Clipped to the control. A disabled static's
//   text is embossed (see DrawControlText in the substitute).
// - SS_ICON, SS_BITMAP: the image set with STM_SETICON or STM_SETIMAGE at the top-left (centred with
//   SS_CENTERIMAGE), clipped; the control keeps its size.
// - SS_BLACKRECT, SS_GRAYRECT, SS_WHITERECT: filled with COLOR_WINDOWFRAME, COLOR_BTNSHADOW, COLOR_WINDOW;
//   SS_BLACKFRAME, SS_GRAYFRAME, SS_WHITEFRAME: a one-pixel outline in those colours; SS_ETCHEDHORZ,
//   SS_ETCHEDVERT, SS_ETCHEDFRAME: an etched line along the top, the left side, or all round (EDGE_ETCHED);
//   SS_SUNKEN adds a sunken one-pixel edge round any of them.
constexpr DWORD SS_LEFT = 0x00;
constexpr DWORD SS_CENTER = 0x01;
constexpr DWORD SS_RIGHT = 0x02;
constexpr DWORD SS_ICON = 0x03;
constexpr DWORD SS_BLACKRECT = 0x04;
constexpr DWORD SS_GRAYRECT = 0x05;
constexpr DWORD SS_WHITERECT = 0x06;
constexpr DWORD SS_BLACKFRAME = 0x07;
constexpr DWORD SS_GRAYFRAME = 0x08;
constexpr DWORD SS_WHITEFRAME = 0x09;
constexpr DWORD SS_SIMPLE = 0x0B;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x0C;
constexpr DWORD SS_BITMAP = 0x0E;
constexpr DWORD SS_ETCHEDHORZ = 0x10;
constexpr DWORD SS_ETCHEDVERT = 0x11;
constexpr DWORD SS_ETCHEDFRAME = 0x12;
constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD SS_NOPREFIX = 0x0080;
constexpr DWORD SS_NOTIFY = 0x0100;
constexpr DWORD SS_CENTERIMAGE = 0x0200;
constexpr DWORD SS_SUNKEN = 0x1000;

constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;

constexpr WORD STN_CLICKED = 0;

// ---- Combo boxes ----
constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_HASSTRINGS = 0x0200;

constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr int CB_ERR = -1;

constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DBLCLK = 2;
constexpr WORD CBN_SETFOCUS = 3;
constexpr WORD CBN_KILLFOCUS = 4;
constexpr WORD CBN_EDITCHANGE = 5;
constexpr WORD CBN_EDITUPDATE = 6;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;
constexpr WORD CBN_SELENDOK = 9;
constexpr WORD CBN_SELENDCANCEL = 10;

// ---- List boxes ----
// Entries stand one below the other, 16 pixels each (owner-drawn ones as WM_MEASUREITEM answers), from the first
// shown (LB_GETTOPINDEX) at the top of the client area. Each is drawn 2 pixels in from the left, centred in its
// row, in the colours WM_CTLCOLORLISTBOX answers; a selected entry on COLOR_HIGHLIGHT in COLOR_HIGHLIGHTTEXT (on
// COLOR_BTNFACE in COLOR_GRAYTEXT when the list is disabled, whose other entries are COLOR_GRAYTEXT too); the
// caret in a focus rectangle while the list has the focus.
// - A list made with WS_VSCROLL shows its bar while it has entries out of sight (always with
//   LBS_DISABLENOSCROLL, disabled when there are none); WM_VSCROLL scrolls by an entry, a page or to the thumb, the
//   wheel by three entries a notch. A selection set by a program, a click or a key scrolls as little as shows it.
// - A click selects the entry under the mouse (LBS_MULTIPLESEL: turns it over; LBS_EXTENDEDSEL: alone, turned
//   over with Ctrl, from the last plain click with Shift) and sends LBN_SELCHANGE when that changed something
//   (LBS_NOTIFY); a double click does the same, then sends LBN_DBLCLK. Up, Down, Page Up, Page Down (a page less
//   one entry), Home and End select the entry they reach (LBS_MULTIPLESEL: move the caret, Space turns it over).
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;

constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETSEL = 0x0185;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_GETSELCOUNT = 0x0190;
constexpr UINT LB_GETSELITEMS = 0x0191;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198; // wParam: the item; lParam: the RECT filled in client coordinates
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0; // wParam: item (a fixed list: any), lParam: height
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr UINT LB_ITEMFROMPOINT = 0x01A9; // lParam: a client point; the item, and 1 in the high word when outside
constexpr int LB_ERR = -1;

constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
constexpr WORD LBN_SETFOCUS = 4;
constexpr WORD LBN_KILLFOCUS = 5;

// ---- Sliders ----
// Classic look (fixed; what pictures are checked against): the channel is a sunken edge 4 pixels deep, the thumb a
// raised rectangle SLIDER_THUMB_LENGTH pixels along the channel and as deep as the slider allows up to
// SLIDER_THUMB_DEPTH; the thumb's centre stands SLIDER_THUMB_LENGTH / 2 + 2 pixels in at the minimum and as far
// from the other end at the maximum, the positions between spread evenly. Unless TBS_NOTICKS, a tick mark
// SLIDER_TICK_LENGTH pixels long stands 2 pixels beyond the thumb at each end of the range, every TBM_SETTICFREQ
// positions with TBS_AUTOTICKS and at each TBM_SETTIC: below (right of) the channel, above (left of) it with
// TBS_TOP (TBS_LEFT), on both sides with TBS_BOTH; SLIDER_TICK_SPACE pixels are kept for them on each such side.
// The background is what WM_CTLCOLORSTATIC answers; a focus rectangle surrounds the client area while focused.
// A press on the thumb holds it: each move sends TB_THUMBTRACK with the position nearest the mouse, the release
// TB_THUMBPOSITION then TB_ENDTRACK (the held thumb is drawn sunken). A press elsewhere pages towards the mouse
// (TB_PAGEUP, TB_PAGEDOWN; TBM_SETPAGESIZE's step), its release sends TB_ENDTRACK.
constexpr int SLIDER_THUMB_LENGTH = 11;
constexpr int SLIDER_THUMB_DEPTH = 20;
constexpr int SLIDER_TICK_LENGTH = 3;
constexpr int SLIDER_TICK_SPACE = 6;
constexpr DWORD TBS_AUTOTICKS = 0x0001;
constexpr DWORD TBS_VERT = 0x0002;
constexpr DWORD TBS_HORZ = 0x0000;
constexpr DWORD TBS_TOP = 0x0004;
constexpr DWORD TBS_LEFT = 0x0004;
constexpr DWORD TBS_BOTH = 0x0008;
constexpr DWORD TBS_NOTICKS = 0x0010;

constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_SETTIC = WM_USER + 4;
constexpr UINT TBM_SETPOS = WM_USER + 5;
constexpr UINT TBM_SETRANGE = WM_USER + 6;
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
constexpr UINT TBM_CLEARTICS = WM_USER + 9;
constexpr UINT TBM_GETNUMTICS = WM_USER + 16;
constexpr UINT TBM_SETTICFREQ = WM_USER + 20;
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
constexpr UINT TBM_GETLINESIZE = WM_USER + 24;

constexpr WORD TB_LINEUP = 0;
constexpr WORD TB_LINEDOWN = 1;
constexpr WORD TB_PAGEUP = 2;
constexpr WORD TB_PAGEDOWN = 3;
constexpr WORD TB_THUMBPOSITION = 4;
constexpr WORD TB_THUMBTRACK = 5;
constexpr WORD TB_ENDTRACK = 8;

// ---- Spins ----
// Two DrawFrameControl DFC_SCROLL buttons share the client area: up above down, or (UDS_HORZ) left (down) beside
// right (up); DFCS_INACTIVE when disabled. A press on one steps as its user action does and shows it pushed until
// the button goes up.
constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;

constexpr UINT UDM_SETRANGE = WM_USER + 101;
constexpr UINT UDM_GETRANGE = WM_USER + 102;
constexpr UINT UDM_SETPOS = WM_USER + 103;
constexpr UINT UDM_GETPOS = WM_USER + 104;
constexpr UINT UDM_SETBUDDY = WM_USER + 105;
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
constexpr UINT UDM_SETACCEL = WM_USER + 107;
constexpr UINT UDM_GETACCEL = WM_USER + 108;
constexpr UINT UDM_SETBASE = WM_USER + 109;
constexpr UINT UDM_GETBASE = WM_USER + 110;
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;
constexpr UINT UDM_SETPOS32 = WM_USER + 113;
constexpr UINT UDM_GETPOS32 = WM_USER + 114;

constexpr UINT UDN_FIRST = 0U - 721U;
constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;

// What UDN_DELTAPOS tells: the position before the change and the change asked for.
struct NMUPDOWN {
    NMHDR hdr;
    int iPos;
    int iDelta; // +1 towards the upper end of the range, -1 towards the lower
};
typedef NMUPDOWN* LPNMUPDOWN;

// An acceleration step of a spin.
struct UDACCEL {
    UINT nSec;
    UINT nInc;
};

// ---- Progress bars ----
constexpr DWORD PBS_SMOOTH = 0x01;
constexpr DWORD PBS_VERTICAL = 0x04;

constexpr UINT PBM_SETRANGE = WM_USER + 1;   // lParam: low word minimum, high word maximum; the old range
constexpr UINT PBM_SETPOS = WM_USER + 2;     // wParam: position; the old position
constexpr UINT PBM_DELTAPOS = WM_USER + 3;   // wParam: increment; the old position
constexpr UINT PBM_SETSTEP = WM_USER + 4;    // wParam: step; the old step
constexpr UINT PBM_STEPIT = WM_USER + 5;     // advances by the step (wrapping past the maximum); the old position
constexpr UINT PBM_SETRANGE32 = WM_USER + 6; // wParam minimum, lParam maximum; the old range, 16 bits each
constexpr UINT PBM_GETRANGE = WM_USER + 7;   // wParam TRUE: the minimum, else the maximum; both into a PBRANGE
constexpr UINT PBM_GETPOS = WM_USER + 8;
constexpr UINT PBM_SETBARCOLOR = WM_USER + 9; // the old colour
constexpr UINT CCM_SETBKCOLOR = 0x2001;       // the old colour
constexpr UINT PBM_SETBKCOLOR = CCM_SETBKCOLOR;

// The range PBM_GETRANGE fills in.
struct PBRANGE {
    int iLow;
    int iHigh;
};

// ---- Tab controls ----
constexpr DWORD TCS_SINGLELINE = 0x0000;
constexpr DWORD TCS_BUTTONS = 0x0100;
constexpr DWORD TCS_MULTILINE = 0x0200;
constexpr DWORD TCS_FOCUSNEVER = 0x8000;

constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETIMAGELIST = TCM_FIRST + 2;
constexpr UINT TCM_SETIMAGELIST = TCM_FIRST + 3; // lParam: the HIMAGELIST of the tabs' pictures (not owned); the old one
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
constexpr UINT TCM_GETROWCOUNT = TCM_FIRST + 44;
constexpr UINT TCM_GETCURFOCUS = TCM_FIRST + 47;
constexpr UINT TCM_SETCURFOCUS = TCM_FIRST + 48;
constexpr UINT TCM_GETITEMW = TCM_FIRST + 60;
constexpr UINT TCM_SETITEMW = TCM_FIRST + 61;
constexpr UINT TCM_INSERTITEMW = TCM_FIRST + 62;
constexpr UINT TCM_HITTEST = TCM_FIRST + 13; // lParam: a TCHITTESTINFO; the tab at its point, or -1

constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCIF_IMAGE = 0x0002;
constexpr UINT TCIF_PARAM = 0x0008;
constexpr UINT TCIF_STATE = 0x0010;

constexpr UINT TCN_FIRST = 0U - 550U;
constexpr UINT TCN_SELCHANGE = TCN_FIRST - 1;
constexpr UINT TCN_SELCHANGING = TCN_FIRST - 2;

// One tab.
struct TCITEMW {
    UINT mask; // TCIF_* fields that count
    DWORD dwState;
    DWORD dwStateMask;
    LPWSTR pszText; // the caption (a buffer of cchTextMax characters when read)
    int cchTextMax;
    int iImage;
    LPARAM lParam; // the caller's value
};
typedef TCITEMW* LPTCITEMW;

// What TCM_HITTEST asks about: a point of the client area, and whether a tab lies under it.
constexpr UINT TCHT_NOWHERE = 0x0001;
constexpr UINT TCHT_ONITEM = 0x0006;
struct TCHITTESTINFO {
    POINT pt;
    UINT flags;
};

// A tab control is used as a person expects: a press on a tab (or a double click) gives it the keyboard
// (unless TCS_FOCUSNEVER) and picks that tab; with the keyboard, the arrows pick the neighbouring tab, Home and
// End the first and last, Ctrl+Tab the next and Ctrl+Shift+Tab the one before, round the row. Each pick that
// changes the tab sends the parent TCN_SELCHANGING (a non-zero answer keeps the tab) and then TCN_SELCHANGE,
// as the `tab` script line does; TCM_SETCURSEL notifies nothing. While it has the keyboard the current tab
// shows a focus rectangle round its caption.

// The height of a tab row and the inset of a tab control's display area, in pixels.
constexpr int TAB_ROW_HEIGHT = 21;
constexpr int TAB_DISPLAY_INSET = 4;

// ---- Tool tips ----
// A tool tip is a top-level window of its own that shows a tool's text
// after the mouse has rested over the tool for the initial delay. It sees
// the mouse through TTM_RELAYEVENT (or, for tools added with TTF_SUBCLASS,
// through a message hook on its thread) and times the delays with timers on
// itself, so virtual time reaches them.
// - A tool is a window's client area (TTF_IDISHWND: uId is the window) or a
//   rectangle of `hwnd`'s client area named by uId. The first tool added
//   whose area holds the mouse point is the tool under the mouse.
// - Moving onto a tool starts the initial delay (the reshow delay when a tip
//   was showing); moving off every tool, a button going down or up,
//   TTM_POP, TTM_ACTIVATE FALSE and the auto-pop delay hide the tip. A
//   TTF_TRACK tool's tip follows each point the mouse moves to.
// - When the delay passes the tip takes the tool's text; for a text of
//   LPSTR_TEXTCALLBACKW it sends TTN_NEEDTEXTW to `hwnd` (TTN_NEEDTEXTA,
//   its text UTF-8, when `hwnd` answers WM_NOTIFYFORMAT with NFR_ANSI),
//   with idFrom the tool's uId, lpszText pointing at szText, which is empty.
//   An empty text shows nothing. TTF_DI_SETITEM in the answer keeps the text.
// - The tip's client area is a one-pixel COLOR_WINDOWTEXT border around
//   COLOR_INFOBK, with the text in the stock GUI font and COLOR_INFOTEXT 3
//   pixels in from the sides and 1 from the top and bottom inside it; its
//   window text is the tip's text. It stands 20 pixels below the mouse point (the cursor's height),
//   moved inside the screen, and is shown without being activated.
// - TTS_ALWAYSTIP is accepted and changes nothing: every window of this
//   desktop belongs to the active application.
inline constexpr LPCWSTR TOOLTIPS_CLASS = L"tooltips_class32";

constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02; // '&' drawn as it is (else it marks the next character)

constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_TRACK = 0x0020;
constexpr UINT TTF_DI_SETITEM = 0x8000;

// A tool.
struct TOOLINFOW {
    UINT cbSize;     // sizeof(TOOLINFOW)
    UINT uFlags;     // TTF_*
    HWND hwnd;       // the window told of the tool (TTN_NEEDTEXT goes there)
    UINT_PTR uId;    // the tool's id, or with TTF_IDISHWND its window
    RECT rect;       // the tool's area in hwnd's client coordinates (not with TTF_IDISHWND)
    HINSTANCE hinst; // unused
    LPWSTR lpszText; // the text (copied), or LPSTR_TEXTCALLBACKW
    LPARAM lParam;   // the caller's value, handed back in TTN_NEEDTEXT
    void* lpReserved;
};
typedef TOOLINFOW* LPTOOLINFOW;
// A tool's text that its window gives each time it is needed.
inline LPWSTR const LPSTR_TEXTCALLBACKW = reinterpret_cast<LPWSTR>(static_cast<intptr_t>(-1));
inline LPSTR const LPSTR_TEXTCALLBACKA = reinterpret_cast<LPSTR>(static_cast<intptr_t>(-1));

constexpr UINT TTM_ACTIVATE = WM_USER + 1;      // wParam: TRUE to show tips, FALSE to stop
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;  // wParam TTDT_*, lParam milliseconds (-1: the default)
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;    // lParam: the MSG of a mouse message
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_GETDELAYTIME = WM_USER + 21; // wParam TTDT_*
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_ADDTOOLW = WM_USER + 50;     // lParam TOOLINFOW; TRUE when added
constexpr UINT TTM_DELTOOLW = WM_USER + 51;     // lParam TOOLINFOW naming hwnd and uId
constexpr UINT TTM_NEWTOOLRECTW = WM_USER + 52; // lParam TOOLINFOW naming the tool, with its new rect
constexpr UINT TTM_GETTOOLINFOW = WM_USER + 53; // fills flags, rect and lParam (not the text); TRUE when found
constexpr UINT TTM_SETTOOLINFOW = WM_USER + 54;
// wParam: characters in lpszText's buffer (0: 80); lParam: TOOLINFOW naming the tool. A callback tool is asked.
constexpr UINT TTM_GETTEXTW = WM_USER + 56;
constexpr UINT TTM_UPDATETIPTEXTW = WM_USER + 57;

constexpr WPARAM TTDT_AUTOMATIC = 0; // sets the initial delay, the auto-pop delay 10 times and reshow a fifth
constexpr WPARAM TTDT_RESHOW = 1;    // 100 ms at first
constexpr WPARAM TTDT_AUTOPOP = 2;   // 5000 ms at first
constexpr WPARAM TTDT_INITIAL = 3;   // 500 ms at first

constexpr UINT TTN_FIRST = 0U - 520U;
constexpr UINT TTN_GETDISPINFOA = TTN_FIRST;
constexpr UINT TTN_GETDISPINFOW = TTN_FIRST - 10;
constexpr UINT TTN_NEEDTEXTA = TTN_GETDISPINFOA;
constexpr UINT TTN_NEEDTEXTW = TTN_GETDISPINFOW;

// What TTN_NEEDTEXTW asks to be filled in: the text in szText or through lpszText.
struct NMTTDISPINFOW {
    NMHDR hdr; // hwndFrom: the tip; idFrom: the tool's uId
    LPWSTR lpszText;
    WCHAR szText[80];
    HINSTANCE hinst;
    UINT uFlags; // the tool's flags (TTF_IDISHWND tells idFrom is a window); TTF_DI_SETITEM keeps the text
    LPARAM lParam;
};
// The same for TTN_NEEDTEXTA, its text UTF-8.
struct NMTTDISPINFOA {
    NMHDR hdr;
    LPSTR lpszText;
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};
typedef NMTTDISPINFOW TOOLTIPTEXTW;
typedef NMTTDISPINFOA TOOLTIPTEXTA;

// Asked of the window a notification goes to: NF_QUERY in lParam; the answer NFR_ANSI or NFR_UNICODE.
constexpr UINT WM_NOTIFYFORMAT = 0x0055;
constexpr LPARAM NF_QUERY = 3;
constexpr LRESULT NFR_ANSI = 1;
constexpr LRESULT NFR_UNICODE = 2;
