// The system's cursors: fixed handles, one per standard cursor.

#include "platform/win32/window.h"

namespace {

// One object per standard cursor, so that each has a handle of its own for the process's life.
struct StandardCursor {
    int id;
};
StandardCursor standardCursors[] = {{32512}, {32513}, {32514}, {32515}};

} // namespace

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    if (instance != nullptr) return nullptr;
    const uintptr_t id = reinterpret_cast<uintptr_t>(name);
    for (StandardCursor& cursor : standardCursors)
        if (static_cast<uintptr_t>(cursor.id) == id) return reinterpret_cast<HCURSOR>(&cursor);
    return nullptr;
}
