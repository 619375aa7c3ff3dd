#pragma once
// Menus: a menu bar or pop-up is a list of items (text with a command id,
// a separator, a pop-up of its own, or an item its owner draws). Menus live
// in one table of the process, behind handles that are never reused; a
// window keeps the menu bar set on it. The command line opens pop-ups and
// chooses items by their text, and answers tracked pop-ups through the
// chooser installed with SetPopupMenuChooser.
//
// A tracked pop-up is shown while its chooser runs: a top-level window of
// class "#32768" at the point given, one item under the other. Text items are
// drawn in the stock GUI font on the button face (disabled ones in grey
// text); an owner-drawn item (MF_OWNERDRAW; the `text` argument is then its
// item data) is measured and drawn by the owner window through
// WM_MEASUREITEM and WM_DRAWITEM (CtlType ODT_MENU, itemID the command id,
// hwndItem the menu's handle), as a real pop-up asks it.

#include "platform/win32/win_types.h"

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its pop-ups.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// `item` is a command id, or with MF_POPUP the pop-up's handle.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text);
// Inserts before the item at `position` (MF_BYPOSITION; -1 or past the end appends) or before the item with
// that command id (MF_BYCOMMAND).
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text);
// Takes the item out; a pop-up is kept (DeleteMenu destroys it).
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// -1 for a bad handle.
int GetMenuItemCount(HMENU menu);
// The command id of the item at the position; -1 for a pop-up, 0 for a separator.
UINT GetMenuItemID(HMENU menu, int position);
// The pop-up at the position, or null.
HMENU GetSubMenu(HMENU menu, int position);
// Copies the item's text (as GetWindowTextW does); the length copied, or the whole length when `text` is null.
int GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int max, UINT flags);
// The item's MF_ flags (a pop-up's count of items in the high byte); (UINT)-1 when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// The previous check state (MF_CHECKED or MF_UNCHECKED), (DWORD)-1 when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
// The previous enable flags, or (BOOL)-1 when there is no such item.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
// A window's menu bar; SetMenu does not destroy the previous one.
BOOL SetMenu(HWND window, HMENU menu);
HMENU GetMenu(HWND window);
BOOL DrawMenuBar(HWND window);
// A new menu made of the menu resource `name` (MAKEINTRESOURCEW of its id) of the module, which the caller
// destroys; null when the module has no such menu or its items are not nested as a menu's are (an item deeper
// than one level below the item before it, or below an item that is no pop-up).
HMENU LoadMenuW(HINSTANCE module, LPCWSTR name);

// TrackPopupMenu flags. The alignment and button flags are taken and have no effect: nothing is shown.
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;  // no WM_INITMENU / WM_INITMENUPOPUP to the owner
constexpr UINT TPM_RETURNCMD = 0x0100; // return the chosen command instead of posting WM_COMMAND

// Chooses an item of a tracked pop-up: its command id, or 0 for none. With `notify`, every inner pop-up it
// opens on the way to the item gets WM_INITMENUPOPUP at the owner first.
typedef UINT (*PopupMenuChooserFn)(HMENU menu, HWND owner, BOOL notify, void* context);
// Installs (or with null removes) the chooser; the previous one. Without one every tracked pop-up is dismissed.
PopupMenuChooserFn SetPopupMenuChooser(PopupMenuChooserFn chooser, void* context);

// The window of the pop-up being tracked on this thread and its menu (the innermost one), or null.
HWND GetTrackedPopupWindow();
HMENU GetTrackedPopupMenu();
// The item data of an owner-drawn item; 0 for any other or none.
ULONG_PTR GetMenuItemData(HMENU menu, UINT item, UINT flags);

// A window's menu bar shows above its client area on a screen, SM_CYMENU high, its items side by side from the
// left, each as wide as its text and a margin each side. A press on it (WM_NCLBUTTONDOWN with HTMENU, left to
// DefWindowProcW) tracks the pop-up of the item there below the item, and its command goes to the window.
// The rectangle in screen coordinates of item `item` (a position) of the window's menu bar, or of the pop-up
// tracked in `window`; FALSE when there is no such item.
BOOL GetMenuItemRect(HWND window, HMENU menu, UINT item, LPRECT rect);
// The position of the item of the window's menu bar, or of the pop-up tracked in `window`, under the screen
// point; -1 when none is.
int MenuItemFromPoint(HWND window, HMENU menu, POINT screen);

// Opens the pop-up for the owner: WM_INITMENU and WM_INITMENUPOPUP (unless TPM_NONOTIFY), then the pop-up's
// window is made at (x, y) and drawn, then the chooser picks an item; the window goes when it has. With TPM_RETURNCMD: the chosen command, 0 when nothing was chosen. Without: the command is
// posted to the owner as WM_COMMAND and the result is TRUE; FALSE when nothing was chosen. FALSE for a bad
// menu or owner.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
