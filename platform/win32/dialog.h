#pragma once
// Dialogs: windows made from a dialog template, and the dialog manager's
// keyboard handling.
//
// A dialog is a window of the dialog class (or of the template's class, whose
// procedure passes what it leaves to DefDlgProcW) with one child per control
// of its template. Dialog units become pixels as MulDiv(x, 6, 4) across and
// MulDiv(y, 13, 8) down, whatever the font. IsDialogMessageW moves the focus
// with Tab and Shift+Tab over the controls with WS_TABSTOP (entering children
// with WS_EX_CONTROLPARENT), with the arrow keys inside a group (checking
// automatic radio buttons), presses the default button on Enter and sends
// IDCANCEL on Escape.

#include "platform/win32/dialog_template.h"
#include "platform/win32/message_queue.h"

inline constexpr LPCWSTR WC_DIALOG = L"#32770";

// Dialog styles.
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_CONTROL = 0x0400; // a dialog that is a control of another: no caption, WS_EX_CONTROLPARENT
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CONTEXTHELP = 0x2000;

// Dialog messages.
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

// What a control answers to WM_GETDLGCODE.
constexpr UINT DLGC_WANTARROWS = 0x0001;
constexpr UINT DLGC_WANTTAB = 0x0002;
constexpr UINT DLGC_WANTALLKEYS = 0x0004;
constexpr UINT DLGC_WANTMESSAGE = 0x0004;
constexpr UINT DLGC_HASSETSEL = 0x0008;
constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr UINT DLGC_RADIOBUTTON = 0x0040;
constexpr UINT DLGC_WANTCHARS = 0x0080;
constexpr UINT DLGC_STATIC = 0x0100;
constexpr UINT DLGC_BUTTON = 0x2000;

typedef INT_PTR (*DLGPROC)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Rounds number * numerator / denominator to the nearest integer, halves away from zero; -1 when the
// denominator is 0.
int MulDiv(int number, int numerator, int denominator);
// Converts a rectangle from dialog units to pixels by the dialog's base units, which come from its font (the
// stock GUI font for a null dialog or one without a font): a unit across is a quarter of the average width of
// the letters A-Z and a-z (half their summed widths over 26, rounded), a unit down an eighth of the font's cell
// height, MulDiv(x, across, 4) and MulDiv(y, down, 8).
BOOL MapDialogRect(HWND dialog, LPRECT rect);
// The base units of the stock GUI font: across in the low word, down in the high word.
LONG GetDialogBaseUnits();

// Makes a dialog from a template: the frame hidden, its controls, WM_INITDIALOG (wParam the first control with
// WS_TABSTOP, lParam `param`; a non-zero answer gives that control the focus), then shown when the template
// says WS_VISIBLE. A child dialog (WS_CHILD) is placed in its parent's client area. Null when the frame or a
// control cannot be made or the dialog destroyed itself during WM_INITDIALOG.
HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* dialog, HWND parent, DLGPROC procedure,
                                LPARAM param);
// The same with template `id` of the module.
HWND CreateDialogParamW(HINSTANCE instance, UINT id, HWND parent, DLGPROC procedure, LPARAM param);
// The id of the template a dialog was made from; 0 for other windows.
UINT GetDialogTemplateId(HWND dialog);
// What a dialog does with a message its dialog procedure leaves alone.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Handles a message for the dialog or one of its descendants, keyboard navigation included; TRUE when the
// message was for the dialog (it has then been dispatched), FALSE otherwise.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
// The next (or previous) control with WS_TABSTOP after `control`, wrapping; the first (last) for null.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The next (or previous) enabled, visible control of `control`'s group, wrapping.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// ---- Controls by id ----
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int bufferSize);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// The control's text as an integer; `translated` says whether it was one (blanks around it allowed).
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and unchecks the other buttons with ids from `first` to `last`.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
