#include <vector>

#include "platform/win32/cursor.h"
#include "platform/win32/menu.h"
#include "platform/win32/resource_strings.h"

HMENU LoadMenuW(HINSTANCE module, LPCWSTR name)
{
    if (name == nullptr || !IS_INTRESOURCE(name)) return nullptr;
    const ResourceMenu* resource = FindResourceMenu(module, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
    if (resource == nullptr || resource->items == nullptr) return nullptr;

    HMENU menu = CreateMenu();
    // The menus an item may go into: open[d] takes the items of depth d. After a plain item of depth d only
    // depths up to d are open; after a pop-up, its own items one level deeper as well.
    std::vector<HMENU> open{menu};
    for (int i = 0; i < resource->itemCount; ++i) {
        const ResourceMenuItem& item = resource->items[i];
        if (item.depth >= open.size()) {
            DestroyMenu(menu);
            return nullptr;
        }
        open.resize(item.depth + 1u);
        if ((item.flags & MF_POPUP) != 0) {
            HMENU popup = CreatePopupMenu();
            AppendMenuW(open.back(), item.flags, reinterpret_cast<UINT_PTR>(popup), item.text);
            open.push_back(popup);
        } else {
            AppendMenuW(open.back(), item.flags, item.id, (item.flags & MF_SEPARATOR) != 0 ? nullptr : item.text);
        }
    }
    return menu;
}
