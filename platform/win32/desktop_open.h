#pragma once
// Handing a file or an address to the desktop. A session that names its desktop in XDG_CURRENT_DESKTOP opens it
// with xdg-open, started without a shell; other sessions (the tests, a terminal) print the request instead.

#include <string>

// True when the session names its desktop.
bool OnDesktop();

// Starts xdg-open on `target` as its one argument, without a shell; a thread of its own reaps the child. False
// when xdg-open cannot be started.
bool OpenWithDesktop(const std::string& target);
