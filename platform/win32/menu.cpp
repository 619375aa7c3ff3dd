/*
 * Keeps menus as lists of items in a table for the whole process and shows pop-ups from them.
 * Handles index that table, and the helpers that take the table by reference expect its mutex to
 * be held already. Tracking a pop-up notifies the owner, copies the menu's items, measures them
 * and makes a window, then runs the installed chooser and turns its answer into a command. What is
 * being tracked is kept per thread, with the innermost pop-up last. The menu bar is built on top:
 * it tracks one pop-up after another for as long as the closing one has left a request for the
 * next.
 */
#include "platform/win32/menu.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/system_metrics.h"
#include "platform/win32/window.h"
#include "platform/win32/window_internal.h"

namespace {

// One entry of a menu. Its flags decide which other fields count: `popup` holds a handle only with
// MF_POPUP, `id` stays 0 for pop-ups and separators, and `data` is set only with MF_OWNERDRAW, in
// which case `text` stays empty.
struct MenuItem {
    UINT flags = 0; // MF_POPUP, MF_SEPARATOR, MF_CHECKED, MF_GRAYED, MF_DISABLED
    UINT id = 0;
    HMENU popup = nullptr;
    std::wstring text;
    ULONG_PTR data = 0; // an owner-drawn item's data
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

// The mutex is not recursive, so code that holds it must not call the public menu functions or
// send messages to a window procedure that may call them. `bars` maps a window to the handle set
// on it, and an entry can outlast its menu. `next` is the value of the next handle; it starts at 1
// so that no handle is null.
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

// The pointer is good only while the table's mutex stays held: another thread could destroy the
// menu as soon as it is released.
Menu* Find(MenuTable& table, HMENU menu)
{
    auto found = table.menus.find(menu);
    return found != table.menus.end() ? &found->second : nullptr;
}

// The item `position` names (by position, or by command id depth-first through the pop-ups); null when none.
MenuItem* Locate(MenuTable& table, HMENU handle, UINT position, UINT flags, Menu** owner = nullptr,
                 size_t* index = nullptr)
{
    // The item returned points into a vector, so inserting into or erasing from that menu
    // invalidates it. `owner` and `index` are written only on success, and a caller can rely on
    // their old values otherwise.
    Menu* menu = Find(table, handle);
    if (menu == nullptr) return nullptr;
    // A position counts in this menu alone and does not descend into pop-ups.
    if ((flags & MF_BYPOSITION) != 0) {
        if (position >= menu->items.size()) return nullptr;
        if (owner) *owner = menu;
        if (index) *index = position;
        return &menu->items[position];
    }
    // A pop-up item is searched through but is not matched itself, since it has no command id;
    // separators are skipped because their id of 0 would match a search for 0. With duplicate ids
    // the first one in depth-first order wins, and `owner` is then the menu that directly holds
    // it, perhaps an inner pop-up.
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

// Takes the menu out of the table before going into its pop-ups. A handle met a second time on the
// way down is then no longer found, which ends the recursion there, and the items being walked are
// a local list that the erasing cannot touch.
void Destroy(MenuTable& table, HMENU handle)
{
    auto found = table.menus.find(handle);
    if (found == table.menus.end()) return;
    std::vector<MenuItem> items = std::move(found->second.items);
    table.menus.erase(found);
    for (const MenuItem& item : items)
        if ((item.flags & MF_POPUP) != 0) Destroy(table, item.popup);
}

// Fills `made` from the arguments of an insertion; false when MF_POPUP names a menu that does not
// exist.
bool MakeItem(MenuTable& table, UINT flags, UINT_PTR item, LPCWSTR text, MenuItem& made)
{
    // Only the item's own flags are kept. MF_BYPOSITION merely says how the caller addressed the
    // item, and would otherwise turn up in what GetMenuState returns.
    made.flags = flags & (MF_POPUP | MF_SEPARATOR | MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_OWNERDRAW);
    if ((flags & MF_POPUP) != 0) {
        made.popup = reinterpret_cast<HMENU>(item);
        if (Find(table, made.popup) == nullptr) return false;
    } else if ((flags & MF_SEPARATOR) == 0) {
        made.id = static_cast<UINT>(item);
    }
    // An owner-drawn item has no text: the argument is the owner's data for it.
    if ((flags & MF_OWNERDRAW) != 0)
        made.data = reinterpret_cast<ULONG_PTR>(text);
    else if ((flags & MF_SEPARATOR) == 0 && text != nullptr)
        made.text = text;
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
    // As an unsigned number, -1 is larger than any list here, so InsertMenuW clamps it to the end.
    // The lock is left to InsertMenuW, because taking it here too would deadlock.
    return InsertMenuW(menu, static_cast<UINT>(-1), (flags & ~MF_BYCOMMAND) | MF_BYPOSITION, item, text);
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text)
{
    MenuTable& table = Table();
    std::lock_guard lock(table.mutex);
    Menu* target = Find(table, menu);
    MenuItem made;
    // A menu is refused as its own pop-up, since a search by command would enter it again without
    // end. For other items `made.popup` is null, which cannot equal a handle that was found.
    if (target == nullptr || !MakeItem(table, flags, item, text, made) || made.popup == menu) {
        return FALSE;
    }
    size_t index = target->items.size();
    if ((flags & MF_BYPOSITION) != 0) {
        // With three items, position 1 puts the new one between the first and the second, and
        // position 7 becomes 3, which appends.
        index = std::min<size_t>(position, target->items.size());
    } else {
        Menu* owner = nullptr;
        if (Locate(table, menu, position, flags, &owner, &index) == nullptr) {
            return FALSE;
        }
        // The item with that command may sit in an inner pop-up; the new one then goes into that
        // pop-up's list, as `index` counts there.
        target = owner;
    }
    target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(made));
    return TRUE;
}

// Shared by RemoveMenu and DeleteMenu, which differ only in whether a pop-up is destroyed along
// with its item. A pop-up that is kept remains in the table under its handle and can be inserted
// again.
static BOOL Take(HMENU menu, UINT position, UINT flags, bool destroy)
{
    MenuTable& table = Table();
    std::lock_guard lock(table.mutex);
    Menu* owner = nullptr;
    size_t index = 0;
    if (Locate(table, menu, position, flags, &owner, &index) == nullptr) {
        return FALSE;
    }
    // Copied first, because erasing invalidates the reference while the pop-up's handle is still
    // needed afterwards.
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
    // `max` counts the terminator: "Open" with a `max` of 3 gives "Op" and the result 2.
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
    // The count is capped at 255 to fit in one byte: a plain pop-up with three items gives 0x0310.
    // Its bits overlap flags such as MF_OWNERDRAW (0x0100), so a caller has to test MF_POPUP
    // before reading the high byte.
    const UINT count = popup != nullptr ? static_cast<UINT>(std::min<size_t>(popup->items.size(), 255)) : 0;
    return (count << 8) | item->flags;
}

DWORD CheckMenuItem(HMENU menu, UINT position, UINT check)
{
    MenuTable& table = Table();
    std::lock_guard lock(table.mutex);
    // `check` carries both the way the item is addressed and its new state, so only the addressing
    // bit goes to Locate.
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
    // Both bits are replaced together. MF_ENABLED is 0, so passing it clears whichever of them was
    // set.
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
    // A null menu takes the window's bar away. The previous menu stays in the table either way,
    // and whoever made it still has to destroy it.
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
    // The bar may have been destroyed since it was set, and then the window counts as having none.
    // As handles are not reused, an old entry cannot come to mean a newer menu.
    return found != table.bars.end() && Find(table, found->second) != nullptr ? found->second : nullptr;
}

// Only the window is checked: the bar's layout is computed afresh whenever it is asked for, so
// there is nothing stored to renew.
BOOL DrawMenuBar(HWND window) { return IsWindow(window); }

ULONG_PTR GetMenuItemData(HMENU menu, UINT position, UINT flags)
{
    MenuTable& table = Table();
    std::lock_guard lock(table.mutex);
    MenuItem* item = Locate(table, menu, position, flags);
    return item != nullptr ? item->data : 0;
}

namespace {

// The function and its context sit behind one mutex so that a tracking thread reads a matching
// pair, not a new function with an old context.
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
    // The previous context is not handed back, so a caller that means to restore the old chooser
    // must know its context itself.
    return previous;
}

namespace {

// The drawing of a shown pop-up.
constexpr int kTextMargin = 4; // above and below a text item's line
constexpr int kSeparatorHeight = 8;
constexpr int kMinimumWidth = 60;

struct ShownItem {
    MenuItem item;
    RECT rect; // in the pop-up's client area
};

// A tracked pop-up's window and what it shows.
struct Shown {
    HMENU menu = nullptr;
    HWND owner = nullptr;
    HWND window = nullptr;
    std::vector<ShownItem> items;
};

// The pop-ups tracked on this thread, innermost last.
thread_local std::vector<Shown*> tracked;

Shown* ShownOf(HWND window)
{
    for (Shown* shown : tracked)
        if (shown->window == window) return shown;
    return nullptr;
}

HFONT MenuFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

void PaintPopup(HWND window)
{
    PAINTSTRUCT paint{};
    // BeginPaint and EndPaint run even when no tracked pop-up belongs to the window; without them
    // the update region would stay invalid and WM_PAINT would keep coming.
    HDC dc = BeginPaint(window, &paint);
    Shown* shown = ShownOf(window);
    if (dc != nullptr && shown != nullptr) {
        RECT client{};
        GetClientRect(window, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        HGDIOBJ oldFont = SelectObject(dc, MenuFont());
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        for (ShownItem& shownItem : shown->items) {
            const MenuItem& item = shownItem.item;
            // A copy, because the text branch moves its edges while the stored rectangle still
            // serves later paints and GetMenuItemRect.
            RECT rect = shownItem.rect;
            const bool disabled = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
            // Tested before the separator flag, so an item with both is drawn by its owner;
            // ShowPopup measures in the same order.
            if ((item.flags & MF_OWNERDRAW) != 0) {
                DRAWITEMSTRUCT draw{};
                draw.CtlType = ODT_MENU;
                draw.itemID = item.id;
                draw.itemAction = ODA_DRAWENTIRE;
                draw.itemState = (disabled ? ODS_DISABLED : 0) | ((item.flags & MF_GRAYED) ? ODS_GRAYED : 0) |
                                 ((item.flags & MF_CHECKED) ? ODS_CHECKED : 0);
                draw.hwndItem = reinterpret_cast<HWND>(shown->menu);
                draw.hDC = dc;
                draw.rcItem = rect;
                draw.itemData = item.data;
                // Sent without the table's lock, so the owner may call menu functions while it
                // draws.
                SendMessageW(shown->owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
            } else if ((item.flags & MF_SEPARATOR) != 0) {
                // A line one pixel high in the middle of the item: for a top of 20 and a bottom of
                // 28 it runs from 24 to 25.
                RECT line{rect.left + 2, (rect.top + rect.bottom) / 2, rect.right - 2,
                          (rect.top + rect.bottom) / 2 + 1};
                FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
            } else {
                SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
                if ((item.flags & MF_CHECKED) != 0) {
                    RECT mark{rect.left, rect.top, rect.left + GetSystemMetrics(SM_CXMENUCHECK) + kTextMargin,
                              rect.bottom};
                    DrawFrameControl(dc, &mark, DFC_MENU, DFCS_MENUCHECK);
                }
                // The label after the check mark's room; its accelerator, after a tab, at the right.
                const size_t tab = item.text.find(L'\t');
                // Without a tab, `tab` is npos and the label is the whole text.
                const std::wstring label = item.text.substr(0, tab);
                rect.left += GetSystemMetrics(SM_CXMENUCHECK) + kTextMargin;
                DrawTextW(dc, label.c_str(), -1, &rect, DT_SINGLELINE | DT_VCENTER);
                if (tab != std::wstring::npos) {
                    const std::wstring keys = item.text.substr(tab + 1);
                    rect.right -= GetSystemMetrics(SM_CXMENUCHECK);
                    // DT_NOPREFIX draws an ampersand in the accelerator as it is, while in the
                    // label it marks the underlined letter.
                    DrawTextW(dc, keys.c_str(), -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
                }
            }
        }
        SetBkMode(dc, oldMode);
        SelectObject(dc, oldFont);
    }
    EndPaint(window, &paint);
}

LRESULT PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PaintPopup(window);
        return 0;
    }
    // Reports the background as erased, because PaintPopup fills the whole client area itself;
    // erasing first would only add flicker.
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcW(window, message, wParam, lParam);
}

LPCWSTR PopupClass()
{
    // Registered once per process, on the first pop-up. A failure is remembered too: pop-ups then
    // get no window, though their choosers still run.
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = PopupProc;
        windowClass.lpszClassName = L"#32768";
        return RegisterClassW(&windowClass) != 0;
    }();
    return registered ? L"#32768" : nullptr;
}

// Lays the items out one under the other (owner-drawn ones as the owner measures them) and shows the window.
void ShowPopup(Shown& shown, int x, int y)
{
    {
        // The items are copied in a block of their own so that the lock is gone before
        // WM_MEASUREITEM is sent; an owner calling a menu function from its handler would
        // otherwise deadlock.
        MenuTable& table = Table();
        std::lock_guard lock(table.mutex);
        if (Menu* menu = Find(table, shown.menu))
            for (const MenuItem& item : menu->items) shown.items.push_back({item, RECT{}});
    }
    HDC screen = GetDC(nullptr);
    HGDIOBJ oldFont = screen != nullptr ? SelectObject(screen, MenuFont()) : nullptr;
    int width = kMinimumWidth, top = 0;
    const int check = GetSystemMetrics(SM_CXMENUCHECK);
    for (ShownItem& shownItem : shown.items) {
        const MenuItem& item = shownItem.item;
        int itemWidth = 0, itemHeight = 0;
        if ((item.flags & MF_OWNERDRAW) != 0) {
            // The record starts at zero, so an item whose owner does not answer takes up no room.
            MEASUREITEMSTRUCT measure{};
            measure.CtlType = ODT_MENU;
            measure.itemID = item.id;
            measure.itemData = item.data;
            SendMessageW(shown.owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
            itemWidth = static_cast<int>(measure.itemWidth);
            itemHeight = static_cast<int>(measure.itemHeight);
        } else if ((item.flags & MF_SEPARATOR) != 0) {
            itemHeight = kSeparatorHeight;
        } else {
            // The label and the accelerator after a tab, a gap of two check marks between them.
            const size_t tab = item.text.find(L'\t');
            const std::wstring label = item.text.substr(0, tab);
            SIZE size{}, keys{};
            if (screen != nullptr) GetTextExtentPoint32W(screen, label.c_str(), static_cast<int>(label.size()), &size);
            if (screen != nullptr && tab != std::wstring::npos)
                GetTextExtentPoint32W(screen, item.text.c_str() + tab + 1, static_cast<int>(item.text.size() - tab - 1),
                                      &keys);
            // With a check mark 16 wide, a label of 40 and an accelerator of 50, this is 32 + 8 +
            // 40 + 32 + 50 = 162. PaintPopup then starts the label at 20 and ends the accelerator
            // at 146.
            itemWidth = 2 * check + 2 * kTextMargin + size.cx + (tab != std::wstring::npos ? 2 * check + keys.cx : 0);
            itemHeight = size.cy + 2 * kTextMargin;
        }
        shownItem.rect = RECT{0, top, itemWidth, top + itemHeight};
        width = std::max(width, itemWidth);
        top += itemHeight;
    }
    if (screen != nullptr) {
        SelectObject(screen, oldFont);
        ReleaseDC(nullptr, screen);
    }
    // The widest item is known only after the loop, so the right edges are set in a second pass;
    // accelerators line up and every item can be hit across the full width.
    for (ShownItem& shownItem : shown.items) shownItem.rect.right = width;
    LPCWSTR windowClass = PopupClass();
    if (windowClass == nullptr) return;
    // A menu without items still gets a window, one pixel high.
    shown.window = CreateWindowExW(0, windowClass, L"", WS_POPUP | WS_VISIBLE, x, y, width, std::max(top, 1), nullptr,
                                   nullptr, nullptr, nullptr);
}

} // namespace

// May be null while a pop-up is tracked, if its window does not exist yet or could not be made;
// GetTrackedPopupMenu names the menu even then.
HWND GetTrackedPopupWindow() { return tracked.empty() ? nullptr : tracked.back()->window; }

HMENU GetTrackedPopupMenu() { return tracked.empty() ? nullptr : tracked.back()->menu; }

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    if (!IsMenu(menu) || !IsWindow(owner)) return FALSE;
    const bool notify = (flags & TPM_NONOTIFY) == 0;
    // These go out before ShowPopup copies the items, so what the owner checks, greys or adds in
    // response is already in the pop-up shown.
    if (notify) {
        SendMessageW(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
        SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
    }
    PopupMenuChooserFn chooser = nullptr;
    void* context = nullptr;
    {
        // Copied out so that the chooser runs without this lock and may itself track a pop-up or
        // install another chooser.
        ChooserState& state = Chooser();
        std::lock_guard lock(state.mutex);
        chooser = state.chooser;
        context = state.context;
    }
    // The pop-up shows (and its owner draws its own items) while the choice is made.
    Shown shown;
    shown.menu = menu;
    shown.owner = owner;
    // Registered before the window is made, so that an owner measuring its items can already ask
    // which menu is tracked, and painting can find the items. A pop-up tracked from within the
    // chooser is added after this one and gone before the chooser returns, so the last entry is
    // this one again at the pop below.
    tracked.push_back(&shown);
    ShowPopup(shown, x, y);
    const UINT chosen = chooser != nullptr ? chooser(menu, owner, notify ? TRUE : FALSE, context) : 0;
    tracked.pop_back();
    if (shown.window != nullptr) DestroyWindow(shown.window);
    if ((flags & TPM_RETURNCMD) != 0) return static_cast<BOOL>(chosen);
    if (chosen == 0) return FALSE;
    // Posted, not sent, so the owner handles the command after tracking has unwound. The zero high
    // word marks it as coming from a menu.
    PostMessageW(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}

// ---- The menu bar ----

namespace {

constexpr int kBarMargin = 7; // each side of a bar item's text

// The bar items' rectangles in the bar's own coordinates (its top-left corner at 0, 0).
std::vector<RECT> BarLayout(HMENU bar)
{
    std::vector<std::wstring> texts;
    {
        // One text per item, separators and empty texts included, so that an index into the result
        // is the item's position in the bar.
        MenuTable& table = Table();
        std::lock_guard lock(table.mutex);
        if (Menu* menu = Find(table, bar))
            for (const MenuItem& item : menu->items) texts.push_back(item.text);
    }
    std::vector<RECT> rects;
    HDC screen = GetDC(nullptr);
    HGDIOBJ oldFont = screen != nullptr ? SelectObject(screen, MenuFont()) : nullptr;
    int left = 0;
    const int height = GetSystemMetrics(SM_CYMENU);
    for (const std::wstring& text : texts) {
        std::wstring shown;
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] != L'&' || (i + 1 < text.size() && text[++i] == L'&')) shown += text[i];
        SIZE size{};
        if (screen != nullptr) GetTextExtentPoint32W(screen, shown.c_str(), static_cast<int>(shown.size()), &size);
        // Texts measuring 30 and 40 give items from 0 to 44 and from 44 to 98.
        const int width = size.cx + 2 * kBarMargin;
        rects.push_back(RECT{left, 0, left + width, height});
        left += width;
    }
    if (screen != nullptr) {
        SelectObject(screen, oldFont);
        ReleaseDC(nullptr, screen);
    }
    return rects;
}

// The screen point of the bar's top-left corner: right above the window's client area.
POINT BarOrigin(HWND window)
{
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    origin.y -= GetSystemMetrics(SM_CYMENU);
    return origin;
}

} // namespace

BOOL GetMenuItemRect(HWND window, HMENU menu, UINT item, LPRECT rect)
{
    if (rect == nullptr || !IsWindow(window)) return FALSE;
    // A tracked pop-up is recognised only on the thread tracking it, and its rectangles come from
    // the copy made when it was shown.
    if (Shown* shown = ShownOf(window); shown != nullptr && shown->menu == menu) {
        if (item >= shown->items.size()) return FALSE;
        *rect = shown->items[item].rect;
        // The rectangle is passed as its two corner points, and the null target window stands for
        // the screen.
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(rect), 2);
        return TRUE;
    }
    if (menu == nullptr || GetMenu(window) != menu) return FALSE;
    const std::vector<RECT> layout = BarLayout(menu);
    if (item >= layout.size()) return FALSE;
    const POINT origin = BarOrigin(window);
    *rect = RECT{layout[item].left + origin.x, layout[item].top + origin.y, layout[item].right + origin.x,
                 layout[item].bottom + origin.y};
    return TRUE;
}

int MenuItemFromPoint(HWND window, HMENU menu, POINT screen)
{
    // A bad or null handle counts as -1, so the loop does not run and the result is -1.
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        RECT rect{};
        // Right and bottom edges are exclusive, so a point on the border of two neighbours belongs
        // to the second one only.
        if (GetMenuItemRect(window, menu, static_cast<UINT>(i), &rect) && screen.x >= rect.left &&
            screen.x < rect.right && screen.y >= rect.top && screen.y < rect.bottom)
            return i;
    }
    return -1;
}

namespace {

// The menu bar whose pop-ups are tracked on this thread: its window, the item whose pop-up shows, and the item
// whose pop-up is to show once that one has closed (-1: none); each with whether a press on the item opened it.
struct BarTracking {
    HWND window = nullptr;
    int shown = -1;
    bool shownByPress = false;
    int next = -1;
    bool nextByPress = false;
};
thread_local BarTracking barTracking;

} // namespace

namespace win32_internal {

void TrackMenuBar(HWND window, POINT screen)
{
    // Messages handled while a pop-up is tracked can lead back here on the same thread. The outer
    // call's loop is still running and owns the state, so the inner one does nothing.
    if (barTracking.window != nullptr) return;
    HMENU bar = GetMenu(window);
    int position = MenuItemFromPoint(window, bar, screen);
    barTracking.window = window;
    barTracking.nextByPress = true;
    // One pop-up after the other, as long as the one closing asks for another of the bar's.
    while (position >= 0 && IsWindow(window) && GetMenu(window) == bar) {
        HMENU popup = GetSubMenu(bar, position);
        RECT item{};
        // An item without a pop-up ends the tracking, and no command is sent for it.
        if (popup == nullptr || !GetMenuItemRect(window, bar, static_cast<UINT>(position), &item)) break;
        barTracking.shown = position;
        barTracking.shownByPress = barTracking.nextByPress;
        // Cleared before tracking, so that only a request made while this pop-up shows leads to
        // another.
        barTracking.next = -1;
        TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN, item.left, item.bottom, 0, window, nullptr);
        position = barTracking.next;
    }
    // Reached on each way out of the loop; until `window` is null again, the check at the top
    // would turn further presses away.
    barTracking = BarTracking{};
}

HWND TrackedMenuBar(int* position)
{
    if (position != nullptr) *position = barTracking.shown;
    return barTracking.window;
}

// Only records the request: the shown pop-up stays until its chooser returns, and then
// TrackMenuBar's loop picks `next` up. False for the item already showing, for one without a
// pop-up and when no bar is tracked; a request made earlier then stands.
bool OpenMenuBarItemNext(int position)
{
    if (barTracking.window == nullptr || position < 0 || position >= GetMenuItemCount(GetMenu(barTracking.window)) ||
        position == barTracking.shown || GetSubMenu(GetMenu(barTracking.window), position) == nullptr)
        return false;
    barTracking.next = position;
    barTracking.nextByPress = false;
    return true;
}

// True when the pop-up now shown should close, false when it should stay. A press on another item
// with a pop-up also asks for that one; a press elsewhere, or on an item without one, leaves no
// new request.
bool PressMenuBarItem(int position)
{
    if (barTracking.window != nullptr && position >= 0 && position == barTracking.shown) {
        // A second press on the item closes what the first opened; one on an item the pointer or a key opened
        // keeps it, until the next.
        if (barTracking.shownByPress) return true;
        // If item 0 was pressed open and the pointer moved on to item 1, the first press on 1
        // lands here and keeps it open; the second finds the flag set and closes it.
        barTracking.shownByPress = true;
        return false;
    }
    // OpenMenuBarItemNext has just marked the request as not made by a press, so the mark is put
    // right after it succeeds.
    if (OpenMenuBarItemNext(position)) barTracking.nextByPress = true;
    return true;
}

bool MenuBarItemAsked() { return barTracking.next >= 0; }

} // namespace win32_internal
