#pragma once
// Message boxes and the system beep. There is no screen: a box goes to the
// installed observer (tests, the host's script), or is printed to standard
// error and answered with its default button when nothing observes it. A box
// asked for on another thread than the interface thread (message_queue.h) is
// shown by the interface thread, as a message sent to it.

#include "platform/win32/win_types.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;

constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFMASK = 0x00000F00;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;

// The description of one message box.
struct MSGBOXPARAMSW {
    UINT cbSize;           // size of this record
    HWND hwndOwner;        // owner window, or null
    LPCWSTR lpszText;      // the message
    LPCWSTR lpszCaption;   // the title, or null
    DWORD dwStyle;         // MB_* buttons and icon
    DWORD dwContextHelpId; // help context of the box
};

// Receives every box shown while installed and returns the button pressed.
typedef int (*MessageBoxObserverFn)(const MSGBOXPARAMSW* params, void* context);
// Receives every beep while installed.
typedef void (*MessageBeepObserverFn)(UINT type, void* context);

// Installs (or with null removes) the message-box observer; returns the previous one.
MessageBoxObserverFn SetMessageBoxObserver(MessageBoxObserverFn observer, void* context);
// The buttons of a box style in their order (at most 3); their number.
int MessageBoxButtons(DWORD style, int buttons[3]);
// The button a box answers with when nobody presses one: the one MB_DEFBUTTONn names, else the first.
int MessageBoxDefaultButton(DWORD style);
// Shows a box described by `params`; returns the button pressed.
int MessageBoxIndirectW(const MSGBOXPARAMSW* params);
// Shows the box as a window of its own, as a desktop shows it: a modal dialog with the text and the buttons
// (its owner disabled meanwhile), placed in the middle of the owner (of the screen without one); returns the
// button pressed, or IDCANCEL (IDOK for a box of OK alone) when it is closed. On the interface thread only: 0
// elsewhere.
int MessageBoxWindow(const MSGBOXPARAMSW* params);
// Shows a box with text, caption and MB_* style, help context 0; returns the button pressed.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// Installs (or with null removes) the beep observer; returns the previous one.
MessageBeepObserverFn SetMessageBeepObserver(MessageBeepObserverFn observer, void* context);
// Sounds the beep of the given type (0xFFFFFFFF: the standard beep); TRUE.
BOOL MessageBeep(UINT type);
