#pragma once
// The process's one connection to the X display, shared by everything that
// draws with OpenGL: the host's views and the windows' rendering contexts
// (wgl.h). It is opened on first use from DISPLAY, after XInitThreads, and
// GLUT is set up on it once, because the drawing calls' bitmap fonts need
// GLUT. Without DISPLAY, or when the display cannot be reached, there is no
// connection: drawing is skipped and pixel formats are refused. The
// connection is never closed: closing it would unload the OpenGL driver under
// contexts that callers may still name.
//
// A request the server refuses never ends the process: it is said in one line
// on standard error ("kestrova: the X display refused ...; going on"), except
// a focus given to a window unmapped meanwhile, which is expected. A lost
// connection ends the process with a message on standard error and exit
// code 1.

struct _XDisplay;
typedef struct _XDisplay Display;

// The connection, or null without a display.
Display* GetXDisplay();
