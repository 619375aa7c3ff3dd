#include "platform/win32/cursor.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/win32/resource_strings.h"

// A cursor handle points at one of these; they live as long as the process, as shared cursors do.
struct HICON__ {
    UINT id;
    const ResourceCursor* resource; // null for a system cursor
};

namespace {

// The shape every system cursor is drawn with here: an arrow, hot spot at its tip.
const char* const arrowRows[] = {
    "#               ", "##              ", "#.#             ", "#..#            ", "#...#           ",
    "#....#          ", "#.....#         ", "#......#        ", "#.......#       ", "#........#      ",
    "#.....#####     ", "#..#..#         ", "#.# #..#        ", "##  #..#        ", "#    #..#       ",
    "     #..#       ", "      ##        ",
};
const ResourceCursor arrow{0, 16, 17, 0, 0, arrowRows};

std::mutex cursorMutex;
HCURSOR current = nullptr;

// Every cursor handed out, by module and id (a null module: the system's).
std::map<std::pair<HINSTANCE, UINT>, std::unique_ptr<HICON__>>& Loaded()
{
    static std::map<std::pair<HINSTANCE, UINT>, std::unique_ptr<HICON__>> loaded;
    return loaded;
}

bool IsSystemCursor(UINT id)
{
    switch (id) {
    case 32512: case 32513: case 32514: case 32515: case 32646: case 32648: case 32649: return true;
    default: return false;
    }
}

bool Known(HCURSOR cursor)
{
    for (const auto& entry : Loaded())
        if (entry.second.get() == cursor) return true;
    return false;
}

} // namespace

HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name)
{
    if (!IS_INTRESOURCE(name)) return nullptr;
    const UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
    const ResourceCursor* resource = nullptr;
    if (module == nullptr) {
        if (!IsSystemCursor(id)) return nullptr;
    } else if ((resource = FindResourceCursor(module, id)) == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(cursorMutex);
    std::unique_ptr<HICON__>& slot = Loaded()[{module, id}];
    if (!slot) slot.reset(new HICON__{id, resource});
    return slot.get();
}

HCURSOR SetCursor(HCURSOR cursor)
{
    std::lock_guard<std::mutex> lock(cursorMutex);
    const HCURSOR previous = current;
    current = cursor;
    return previous;
}

HCURSOR GetCursor()
{
    std::lock_guard<std::mutex> lock(cursorMutex);
    return current;
}

UINT CursorId(HCURSOR cursor)
{
    std::lock_guard<std::mutex> lock(cursorMutex);
    return cursor != nullptr && Known(cursor) ? cursor->id : 0;
}

bool CursorPicture(HCURSOR cursor, int* width, int* height, POINT* hotSpot, const char* const** rows)
{
    std::lock_guard<std::mutex> lock(cursorMutex);
    if (cursor == nullptr || !Known(cursor)) return false;
    const ResourceCursor& shape = cursor->resource != nullptr ? *cursor->resource : arrow;
    if (width != nullptr) *width = shape.width;
    if (height != nullptr) *height = shape.height;
    if (hotSpot != nullptr) *hotSpot = POINT{shape.hotX, shape.hotY};
    if (rows != nullptr) *rows = shape.rows;
    return true;
}
