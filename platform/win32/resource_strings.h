#pragma once
// Module resources: a module's string table, dialog templates, bitmaps and
// tool bars, and LoadStringW reading from the table.

#include "platform/win32/dialog_template.h"
#include "platform/win32/win_types.h"

// One string of a string table.
struct ResourceString {
    UINT id;
    LPCWSTR text;
};

// A bitmap of a module: the bytes of a BMP file.
struct ResourceBitmap {
    UINT id;
    const BYTE* bytes;
    DWORD size;
};

// A cursor of a module: `width` x `height` pixels given as `height` rows of `width` characters from the top,
// '#' black, '.' white, anything else see-through; the hot spot is the pixel the mouse point is.
struct ResourceCursor {
    UINT id;
    WORD width;
    WORD height;
    WORD hotX;
    WORD hotY;
    const char* const* rows;
};

// A tool bar of a module: its button images are the bitmap of the same id, `width` x `height` each, side by
// side from the left; its buttons are `items` in order, each a command id, or 0 for a separator (which takes
// no image).
struct ResourceToolBar {
    UINT id;
    WORD width;
    WORD height;
    const WORD* items;
    int itemCount;
};

// One item of a menu resource. Items come in order; the items after a pop-up (MF_POPUP) one level deeper, up to
// the next item at its own level or above, are the pop-up's. A separator (MF_SEPARATOR) has no id or text; a
// pop-up has no id. Other flags (MF_CHECKED, MF_GRAYED) are the item's state when the menu is loaded.
struct ResourceMenuItem {
    WORD depth; // 0 for the menu's own items
    UINT flags;
    UINT id;
    LPCWSTR text;
};

// A menu resource: a menu bar (or the top of a pop-up list) of the items in order.
struct ResourceMenu {
    UINT id;
    const ResourceMenuItem* items;
    int itemCount;
};

// A dialog template known by name as well as by id.
struct ResourceDialogName {
    LPCWSTR name; // compared without regard to case
    UINT id;      // the template's id in the same module
};

// The resources of one module: its string table, sorted by id, its dialog templates, bitmaps, tool bars and
// cursors.
struct ResourceModule {
    const ResourceString* strings;
    int count;
    const DialogTemplate* dialogs = nullptr;
    int dialogCount = 0;
    const ResourceBitmap* bitmaps = nullptr;
    int bitmapCount = 0;
    const ResourceToolBar* toolBars = nullptr;
    int toolBarCount = 0;
    const ResourceCursor* cursors = nullptr;
    int cursorCount = 0;
    const ResourceDialogName* dialogNames = nullptr;
    int dialogNameCount = 0;
    const ResourceMenu* menus = nullptr;
    int menuCount = 0;
};

// The text of a string id in the module, or null when it has none.
LPCWSTR FindResourceString(HINSTANCE module, UINT id);
// Copies the string of `id` into `buffer` (cut to `bufferSize` - 1 characters, terminated);
// returns the characters copied, 0 when the module has no such string.
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int bufferSize);
// The bitmap or tool bar `id` of the module, or null when it has none.
const ResourceBitmap* FindResourceBitmap(HINSTANCE module, UINT id);
const ResourceToolBar* FindResourceToolBar(HINSTANCE module, UINT id);
const ResourceCursor* FindResourceCursor(HINSTANCE module, UINT id);
const ResourceMenu* FindResourceMenu(HINSTANCE module, UINT id);
// The dialog template `name` names in the module: an id made with MAKEINTRESOURCEW, or a template name; null
// when the module has none.
const DialogTemplate* FindResourceDialogByName(HINSTANCE module, LPCWSTR name);
