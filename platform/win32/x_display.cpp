#include "platform/win32/x_display.h"

#include <GL/freeglut.h>
#include <X11/Xlib.h>

#include <cstdlib>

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
        return opened;
    }();
    return display;
}
