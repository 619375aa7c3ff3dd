#pragma once
// The interface thread's windows on the X display, for a person at a desktop.
//
// While the desktop shows, every visible top-level window of the interface
// thread is an X window of its own on the process's one connection
// (x_display.h): its client area, with its menu bar above it when it has one,
// placed where the window says in screen coordinates (the X screen's), sized
// to it, titled with its text, and kept above its owner (a transient of the
// owner's X window, restacked in the windows' z order). Pop-ups without a
// caption (menus, tool tips) are placed by us alone; the others are left to a
// window manager when one runs, and follow where it moves or sizes them
// (SetWindowPos, so the window gets WM_SIZE).
//
// Painting: a window shows its client picture as CopyClientPicture composes
// it. When the interface thread has nothing left to take it compares each
// window's pictures and places with what it last showed and copies only the
// area that changed; an exposed X window gets its whole picture again.
//
// Input becomes the messages a user's input gives on Windows, posted to the
// interface thread: button presses, releases and double clicks (within
// 500 ms and 4 pixels, for classes with CS_DBLCLKS), moves (with the buttons
// held), the wheel (WM_MOUSEWHEEL at the window under the pointer), each to
// the window holding the capture or else the deepest enabled visible window
// under the pointer that does not let clicks through (WM_NCHITTEST
// HTTRANSPARENT); a press on the menu bar is WM_NCLBUTTONDOWN with HTMENU.
// Keys go to the focus (else the top-level window) as WM_KEYDOWN and
// WM_KEYUP with their virtual-key codes, the characters coming from the
// loop's TranslateMessage. Input is taken in turn, as on Windows: an X event
// becomes its message only once the input messages before it have been
// taken, so keys typed right after a click go to the focus the click gave.
// The window manager's close is WM_SYSCOMMAND
// SC_CLOSE, as the window's close box gives it. A window that is disabled, or
// lies in a disabled one (the owner of a modal dialog), gets no input.
//
// Tracked pop-up menus are answered by the mouse: a press and release on an
// enabled item chooses it (an inner pop-up opens beside its item), a press
// elsewhere or Escape chooses nothing.
//
// A lost X connection ends the process with a message on standard error and
// exit code 1.

#include <string>

#include "platform/win32/win_types.h"

// Starts showing the windows; on the interface thread only. FALSE, with the reason, without an X display or
// when it already shows.
BOOL XDesktopStart(std::wstring* reason);
// Takes every window off the screen; what was shown stays as windows.
void XDesktopStop();
// TRUE while the windows show.
BOOL XDesktopShowing();
// Puts what changed on the screen now, as the interface thread does whenever it has nothing to take.
void XDesktopShowChanges();
// The X window that shows a top-level window, 0 when none does (for tests and tools that drive the display).
unsigned long XDesktopWindowOf(HWND window);
