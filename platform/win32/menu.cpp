#include "platform/win32/menu.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/message_queue.h"
#include "platform/win32/window.h"

namespace {

struct MenuItem {
    UINT flags = 0; // MF_POPUP, MF_SEPARATOR, MF_CHECKED, MF_GRAYED, MF_DISABLED
    UINT id = 0;
    HMENU popup = nullptr;
    std::wstring text;
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

struct MenuTable {
    std::mutex mutex;
    std::map<HMENU, Menu> menus;
    std::map<HWND, HMENU> bars;
    uintptr_t next = 1;
};

MenuTable& Table()
{
    // Never destroyed: objects destroyed at exit may still take their menus out.
    static MenuTable* table = new MenuTable;
    return *table;
}

Menu* Find(MenuTable& table, HMENU menu)
{
    auto found = table.menus.find(menu);
    return found != table.menus.end() ? &found->second : nullptr;
}

// The item `position` names (by position, or by command id depth-first through the pop-ups); null when none.
MenuItem* Locate(MenuTable& table, HMENU handle, UINT position, UINT flags, Menu** owner = nullptr,
                 size_t* index = nullptr)
{
    Menu* menu = Find(table, handle);
    if (menu == nullptr) return nullptr;
    if ((flags & MF_BYPOSITION) != 0) {
        if (position >= menu->items.size()) return nullptr;
        if (owner) *owner = menu;
        if (index) *index = position;
        return &menu->items[position];
    }
    for (size_t i = 0; i < menu->items.size(); ++i) {
        MenuItem& item = menu->items[i];
        if ((item.flags & MF_POPUP) != 0) {
            if (MenuItem* inner = Locate(table, item.popup, position, flags, owner, index)) return inner;
        } else if ((item.flags & MF_SEPARATOR) == 0 && item.id == position) {
            if (owner) *owner = menu;
            if (index) *index = i;
            return &item;
        }
    }
    return nullptr;
}

HMENU Make(bool popup)
{
    MenuTable& table = Table();
    std::lock_guard lock(table.mutex);
    HMENU handle = reinterpret_cast<HMENU>(table.next++);
    table.menus[handle].popup = popup;
    return handle;
}

void Destroy(MenuTable& table, HMENU handle)
{
    auto found = table.menus.find(handle);
    if (found == table.menus.end()) return;
    std::vector<MenuItem> items = std::move(found->second.items);
    table.menus.erase(found);
    for (const MenuItem& item : items)
        if ((item.flags & MF_POPUP) != 0) Destroy(table, item.popup);
}

bool MakeItem(MenuTable& table, UINT flags, UINT_PTR item, LPCWSTR text, MenuItem& made)
{
    made.flags = flags & (MF_POPUP | MF_SEPARATOR | MF_CHECKED | MF_GRAYED | MF_DISABLED);
    if ((flags & MF_POPUP) != 0) {
        made.popup = reinterpret_cast<HMENU>(item);
        if (Find(table, made.popup) == nullptr) return false;
    } else if ((flags & MF_SEPARATOR) == 0) {
        made.id = static_cast<UINT>(item);
    }
    if ((flags & MF_SEPARATOR) == 0 && text != nullptr) made.text = text;
    return true;
}

} // namespace

HMENU CreateMenu() { return Make(false); }

HMENU CreatePopupMenu() { return Make(true); }

BOOL DestroyMenu(HMENU menu)
{
    MenuTable& table = Table();
    std::lock_guard lock(table.mutex);
    if (Find(table, menu) == nullptr) {
        return FALSE;
    }
    Destroy(table, menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    MenuTable& table = Table();
    std::lock_guard lock(table.mutex);
    return Find(table, menu) != nullptr;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text)
{
    return InsertMenuW(menu, static_cast<UINT>(-1), (flags & ~MF_BYCOMMAND) | MF_BYPOSITION, item, text);
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text)
{
    MenuTable& table = Table();
    std::lock_guard lock(table.mutex);
    Menu* target = Find(table, menu);
    MenuItem made;
    if (target == nullptr || !MakeItem(table, flags, item, text, made) || made.popup == menu) {
        return FALSE;
    }
    size_t index = target->items.size();
    if ((flags & MF_BYPOSITION) != 0) {
        index = std::min<size_t>(position, target->items.size());
    } else {
        Menu* owner = nullptr;
        if (Locate(table, menu, position, flags, &owner, &index) == nullptr) {
            return FALSE;
        }
        target = owner;
    }
    target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(made));
    return TRUE;
}

static BOOL Take(HMENU menu, UINT position, UINT flags, bool destroy)
{
    MenuTable& table = Table();
    std::lock_guard lock(table.mutex);
    Menu* owner = nullptr;
    size_t index = 0;
    if (Locate(table, menu, position, flags, &owner, &index) == nullptr) {
        return FALSE;
    }
    MenuItem item = owner->items[index];
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
    if (destroy && (item.flags & MF_POPUP) != 0) Destroy(table, item.popup);
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return Take(menu, position, flags, false); }

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return Take(menu, position, flags, true); }

int GetMenuItemCount(HMENU menu)
{
    MenuTable& table = Table();
    std::lock_guard lock(table.mutex);
    Menu* found = Find(table, menu);
    return found != nullptr ? static_cast<int>(found->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    MenuTable& table = Table();
    std::lock_guard lock(table.mutex);
    MenuItem* item = position < 0 ? nullptr : Locate(table, menu, static_cast<UINT>(position), MF_BYPOSITION);
    if (item == nullptr || (item->flags & MF_POPUP) != 0) return static_cast<UINT>(-1);
    return item->id;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    MenuTable& table = Table();
    std::lock_guard lock(table.mutex);
    MenuItem* item = position < 0 ? nullptr : Locate(table, menu, static_cast<UINT>(position), MF_BYPOSITION);
    return item != nullptr && (item->flags & MF_POPUP) != 0 ? item->popup : nullptr;
}

int GetMenuStringW(HMENU menu, UINT position, LPWSTR text, int max, UINT flags)
{
    MenuTable& table = Table();
    std::lock_guard lock(table.mutex);
    MenuItem* item = Locate(table, menu, position, flags);
    if (item == nullptr) return 0;
    const int length = static_cast<int>(item->text.size());
    if (text == nullptr) return length;
    if (max <= 0) return 0;
    const int copied = std::min(length, max - 1);
    std::copy_n(item->text.data(), copied, text);
    text[copied] = L'\0';
    return copied;
}

UINT GetMenuState(HMENU menu, UINT position, UINT flags)
{
    MenuTable& table = Table();
    std::lock_guard lock(table.mutex);
    MenuItem* item = Locate(table, menu, position, flags);
    if (item == nullptr) return static_cast<UINT>(-1);
    if ((item->flags & MF_POPUP) == 0) return item->flags;
    Menu* popup = Find(table, item->popup);
    const UINT count = popup != nullptr ? static_cast<UINT>(std::min<size_t>(popup->items.size(), 255)) : 0;
    return (count << 8) | item->flags;
}

DWORD CheckMenuItem(HMENU menu, UINT position, UINT check)
{
    MenuTable& table = Table();
    std::lock_guard lock(table.mutex);
    MenuItem* item = Locate(table, menu, position, check & MF_BYPOSITION);
    if (item == nullptr) return static_cast<DWORD>(-1);
    const DWORD previous = item->flags & MF_CHECKED;
    item->flags = (item->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return previous;
}

BOOL EnableMenuItem(HMENU menu, UINT position, UINT enable)
{
    MenuTable& table = Table();
    std::lock_guard lock(table.mutex);
    MenuItem* item = Locate(table, menu, position, enable & MF_BYPOSITION);
    if (item == nullptr) return static_cast<BOOL>(-1);
    const BOOL previous = static_cast<BOOL>(item->flags & (MF_GRAYED | MF_DISABLED));
    item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return previous;
}

BOOL SetMenu(HWND window, HMENU menu)
{
    if (!IsWindow(window)) {
        return FALSE;
    }
    MenuTable& table = Table();
    std::lock_guard lock(table.mutex);
    if (menu != nullptr && Find(table, menu) == nullptr) {
        return FALSE;
    }
    if (menu == nullptr)
        table.bars.erase(window);
    else
        table.bars[window] = menu;
    return TRUE;
}

HMENU GetMenu(HWND window)
{
    if (!IsWindow(window)) return nullptr;
    MenuTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto found = table.bars.find(window);
    return found != table.bars.end() && Find(table, found->second) != nullptr ? found->second : nullptr;
}

BOOL DrawMenuBar(HWND window) { return IsWindow(window); }

namespace {

struct ChooserState {
    std::mutex mutex;
    PopupMenuChooserFn chooser = nullptr;
    void* context = nullptr;
};

ChooserState& Chooser()
{
    static ChooserState* state = new ChooserState;
    return *state;
}

} // namespace

PopupMenuChooserFn SetPopupMenuChooser(PopupMenuChooserFn chooser, void* context)
{
    ChooserState& state = Chooser();
    std::lock_guard lock(state.mutex);
    const PopupMenuChooserFn previous = state.chooser;
    state.chooser = chooser;
    state.context = context;
    return previous;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int, int, int, HWND owner, const RECT*)
{
    if (!IsMenu(menu) || !IsWindow(owner)) return FALSE;
    const bool notify = (flags & TPM_NONOTIFY) == 0;
    if (notify) {
        SendMessageW(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
        SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
    }
    PopupMenuChooserFn chooser = nullptr;
    void* context = nullptr;
    {
        ChooserState& state = Chooser();
        std::lock_guard lock(state.mutex);
        chooser = state.chooser;
        context = state.context;
    }
    const UINT chosen = chooser != nullptr ? chooser(menu, owner, notify ? TRUE : FALSE, context) : 0;
    if ((flags & TPM_RETURNCMD) != 0) return static_cast<BOOL>(chosen);
    if (chosen == 0) return FALSE;
    PostMessageW(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}
