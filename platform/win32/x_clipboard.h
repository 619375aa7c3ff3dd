#pragma once
// The clipboard's text on the X display while the desktop shows (x_desktop.h),
// so that text moves between the host and other programs as a person expects.
//
// Copying makes the process the owner of the display's CLIPBOARD selection,
// through a window of its own that never shows; other programs then get the
// text as UTF8_STRING (TARGETS lists it). Pasting while another program owns
// CLIPBOARD asks it for UTF8_STRING and waits for the answer up to half a
// second; no owner, a refusal, a silence or a transfer in parts (INCR) leaves
// the process's own clipboard text. Everything runs on the interface thread,
// on the process's one connection; the desktop hands the selection events it
// reads to XClipboardHandleEvent.

#include <string>

union _XEvent;
typedef union _XEvent XEvent;

// The text is now the CLIPBOARD selection's, owned by this process; false without a desktop, off the interface
// thread, or when the display refused the ownership.
bool XClipboardOwn(const std::wstring& text);
// Whether this process owns the CLIPBOARD selection.
bool XClipboardOwned();
// The CLIPBOARD selection's text from the program that owns it; false without a desktop, off the interface
// thread, without another owner, or when none came in time.
bool XClipboardFetch(std::wstring* text);
// Answers a selection event of the clipboard's window (a request for the text, the loss of the ownership); false
// for any other event.
bool XClipboardHandleEvent(const XEvent& event);
