#pragma once
// The host on a desktop: the main frame and every window of the plug-ins on
// the X display (x_desktop.h), driven by a person's mouse and keyboard.
//
// The frame's middle (the pane the frame's bars leave) holds the four views
// (CRhinoViewWindow: Top and Perspective above, Front and Right below) and,
// under them, the command line (CRhinoCommandWindow), whose lines run as a
// script's do until `Quit` or the frame is closed. Closing the frame (its
// close box, the window manager's close) asks "Save changes to <file>?" first
// when the document differs from what was last opened, saved or made new:
// Yes saves (to its file, else one a save dialog asks for) and closes, No
// closes, Cancel (or a save that fails) keeps it open. Message boxes show as
// windows of their own and wait for a button.

#include <functional>

// Runs the desktop until the frame closes or `Quit`; the exit code: 0, or 2 without an X display or a main frame
// (said on standard error). `first`, when given, runs before the windows show (a script given beside them): what it
// changes is a change not saved, as typed it would be, so the title is marked and the close asks; false from it
// ends the desktop there, with 0, before anything shows.
int RhinoRunDesktop(const std::function<bool()>& first = nullptr);
