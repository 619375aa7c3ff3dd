#include "platform/win32/x_display.h"

#include <GL/freeglut.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The protocol's request code of SetInputFocus (its header's name clashes with ours).
constexpr unsigned char kSetInputFocusRequest = 42;

// A request the server refused: a focus given to a window that was unmapped meanwhile is expected and passed over;
// any other is said in one line. Nothing the server refuses ends the process: a window manager may take a window
// from under a request at any moment (it reparents, unmaps or destroys it), and the windows go on without it.
int RefusedRequest(Display* display, XErrorEvent* event)
{
    if (event->request_code == kSetInputFocusRequest) return 0;
    char error[256] = {};
    XGetErrorText(display, event->error_code, error, sizeof error);
    char request[256] = {};
    const std::string number = std::to_string(event->request_code);
    XGetErrorDatabaseText(display, "XRequest", number.c_str(), ("request " + number).c_str(), request, sizeof request);
    std::fflush(stdout);
    std::fprintf(stderr, "kestrova: the X display refused %s on 0x%lx: %s; going on\n", request, event->resourceid,
                 error);
    std::fflush(stderr);
    return 0;
}

int ConnectionLost(Display*)
{
    std::fflush(stdout);
    std::fputs("kestrova: the connection to the X display was lost; ending\n", stderr);
    std::fflush(stderr);
    _exit(1);
}

} // namespace

Display* GetXDisplay()
{
    static Display* const display = []() -> Display* {
        const char* name = std::getenv("DISPLAY");
        if (name == nullptr || *name == '\0') return nullptr;
        XInitThreads();
        Display* opened = XOpenDisplay(name);
        if (opened == nullptr) return nullptr;
        int argc = 1;
        char program[] = "kestrova";
        char* argv[] = {program, nullptr};
        glutInit(&argc, argv);
        // After GLUT's set-up: Xlib's handlers are the process's, whichever connection they were set for.
        XSetErrorHandler(RefusedRequest);
        XSetIOErrorHandler(ConnectionLost);
        return opened;
    }();
    return display;
}
