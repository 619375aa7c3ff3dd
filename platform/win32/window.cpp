/*
 * Keeps the process's windows and window classes in one table behind one mutex, and builds on it
 * the creation, destruction, search and attributes of windows and their default message handling.
 * Functions look an entry up by handle under the lock, and let the lock go before a window
 * procedure, hook or enumeration callback runs, since those call back into the same functions.
 * CreateWindowExW enters a window in the table before sending it messages; DestroyWindow sends its
 * messages first and removes the entries last. Helpers whose names end in Locked need the lock
 * already held.
 */
#include "platform/win32/window.h"

#include <unistd.h>

#include <algorithm>
#include <cwctype>
#include <unordered_map>

#include "platform/win32/controls_internal.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window_internal.h"

namespace win32_internal {

namespace {

// The window table and the registered classes. Leaked on purpose: threads may end after static destructors ran.
struct Table {
    // Guards the table and the changing fields of its entries. It is not recursive: calling a
    // function that takes it while holding it would deadlock.
    std::mutex mutex;
    // Shared ownership lets a caller of FindEntry go on using an entry after it has left the
    // table.
    std::unordered_map<HWND, std::shared_ptr<WindowEntry>> windows;
    std::vector<HWND> topLevel; // in z order, the top first
    uintptr_t next = 0x20000;   // handle values: multiples of 4 from here, never reused
    std::vector<std::shared_ptr<const WindowClass>> classes;
};

Table& TheTable()
{
    static Table* table = new Table;
    return *table;
}

// Class keys are stored folded and lookups fold again, so both must go through here. A null name
// becomes the empty key, which matches nothing because AddClass refuses empty names.
std::wstring FoldedName(LPCWSTR name)
{
    std::wstring key = name != nullptr ? name : L"";
    for (wchar_t& c : key) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return key;
}

// Needs the table lock. The returned pointer keeps the class alive even if it is unregistered
// later.
std::shared_ptr<const WindowClass> FindClassLocked(LPCWSTR name)
{
    const std::wstring key = FoldedName(name);
    for (const auto& windowClass : TheTable().classes)
        if (windowClass->key == key) return windowClass;
    return nullptr;
}

// Answers 0 for a missing name or procedure and for a name already taken in any mix of cases,
// standard class names included.
WORD AddClass(const WNDCLASSW& info)
{
    if (info.lpszClassName == nullptr || info.lpszClassName[0] == L'\0' || info.lpfnWndProc == nullptr) return 0;
    std::lock_guard<std::mutex> lock(TableMutex());
    if (FindClassLocked(info.lpszClassName)) return 0;
    auto windowClass = std::make_shared<WindowClass>();
    windowClass->info = info;
    windowClass->name = info.lpszClassName;
    windowClass->key = FoldedName(info.lpszClassName);
    windowClass->menu = info.lpszMenuName != nullptr ? info.lpszMenuName : L"";
    // The caller's strings may be gone after the call, so the stored info is pointed at the
    // class's own copies. A copied WindowClass would still point into the original's strings.
    windowClass->info.lpszClassName = windowClass->name.c_str();
    windowClass->info.lpszMenuName = windowClass->menu.c_str();
    TheTable().classes.push_back(windowClass);
    return static_cast<WORD>(0xC000 + TheTable().classes.size());
}

// Removes a window from the table and from its parent's or the top-level list; call with the lock held.
void EraseLocked(HWND window)
{
    Table& table = TheTable();
    auto it = table.windows.find(window);
    if (it == table.windows.end()) return;
    // Keeps the entry alive past the erase below, as its parent is still to be read.
    const std::shared_ptr<WindowEntry> entry = it->second;
    table.windows.erase(it);
    std::vector<HWND>* siblings = &table.topLevel;
    // When the parent has already left the table, the top-level list is searched instead; it does
    // not hold the window and stays unchanged.
    if (WindowEntry* parent = EntryLocked(entry->parent)) siblings = &parent->children;
    siblings->erase(std::remove(siblings->begin(), siblings->end(), window), siblings->end());
}

// Parents hear of the destruction before their children. The child list is read after the parent's
// handler has run, so children it destroyed itself are not visited, and it is a copy that later
// handlers cannot disturb.
void SendDestroy(HWND window)
{
    SendMessageW(window, WM_DESTROY, 0, 0);
    for (HWND child : ChildWindows(window)) SendDestroy(child);
}

// Works from the leaves up. The entry goes last, so the window can still be looked up while
// WM_NCDESTROY is handled and its timers, scroll bars, input state, picture and surface are
// dropped.
void SendNcDestroy(HWND window)
{
    for (HWND child : ChildWindows(window)) SendNcDestroy(child);
    SendMessageW(window, WM_NCDESTROY, 0, 0);
    KillWindowTimers(window);
    ForgetScrollBars(window);
    ForgetInput(window);
    ForgetClientPicture(window);
    ForgetWindowSurface(window);
    std::lock_guard<std::mutex> lock(TableMutex());
    EraseLocked(window);
}

// Climbs parent links only, so a window owned by `root` does not count as inside it. GetAncestor
// takes the lock at each step, so call this without it.
bool IsInTree(HWND root, HWND window)
{
    for (HWND w = window; w != nullptr; w = GetAncestor(w, GA_PARENT))
        if (w == root) return true;
    return false;
}

} // namespace

std::mutex& TableMutex() { return TheTable().mutex; }

// The plain pointer is good only while the lock is held; after that another thread may remove the
// entry.
WindowEntry* EntryLocked(HWND window)
{
    if (window == nullptr) return nullptr;
    auto it = TheTable().windows.find(window);
    return it == TheTable().windows.end() ? nullptr : it->second.get();
}

// For use without the lock. The entry stays valid memory, but the window may leave the table at
// any moment after the return.
std::shared_ptr<WindowEntry> FindEntry(HWND window)
{
    if (window == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(TableMutex());
    auto it = TheTable().windows.find(window);
    return it == TheTable().windows.end() ? nullptr : it->second;
}

// False for a dead window as well, whichever thread asks.
bool OnOwnerThread(HWND window)
{
    std::shared_ptr<WindowEntry> entry = FindEntry(window);
    return entry && entry->threadId == GetCurrentThreadId();
}

// Returns a copy, so the caller can run callbacks while the real list changes.
std::vector<HWND> TopLevelWindows()
{
    std::lock_guard<std::mutex> lock(TableMutex());
    return TheTable().topLevel;
}

// Hands out the live list, so the lock must be held for as long as the reference is used.
std::vector<HWND>& TopLevelWindowsLocked() { return TheTable().topLevel; }

// A copy in list order; empty for a dead window.
std::vector<HWND> ChildWindows(HWND window)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    WindowEntry* entry = EntryLocked(window);
    return entry != nullptr ? entry->children : std::vector<HWND>{};
}

// The procedure is copied under the lock and called outside it. Replacing it during the call
// therefore takes effect from the next message on.
LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC procedure = nullptr;
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        if (WindowEntry* entry = EntryLocked(window)) procedure = entry->procedure;
    }
    return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}

std::shared_ptr<void> WindowState(HWND window)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    WindowEntry* entry = EntryLocked(window);
    return entry != nullptr ? entry->state : nullptr;
}

void SetWindowState(HWND window, std::shared_ptr<void> state)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    // The former state loses this owner while the lock is held, so a destructor that runs here
    // must not call anything that takes the table lock.
    if (WindowEntry* entry = EntryLocked(window)) entry->state = std::move(state);
}

void SetTemplateId(HWND window, UINT templateId)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    if (WindowEntry* entry = EntryLocked(window)) entry->templateId = templateId;
}

UINT TemplateIdOf(HWND window)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    WindowEntry* entry = EntryLocked(window);
    return entry != nullptr ? entry->templateId : 0;
}

// Clears away a thread's windows without sending any messages to them.
void ForgetThreadWindows(DWORD threadId)
{
    // Handles are gathered first because erasing inside the loop over the map would invalidate its
    // iterator. Their order does not matter: EraseLocked copes with a parent that went before its
    // child.
    std::vector<HWND> dead;
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        for (const auto& [handle, entry] : TheTable().windows)
            if (entry->threadId == threadId) dead.push_back(handle);
        for (HWND window : dead) {
            EraseLocked(window);
            ForgetClientPicture(window);
        }
    }
    // Outside the table lock: freeing a surface talks to the X server.
    for (HWND window : dead) ForgetWindowSurface(window);
}

// The value need not be a real brush: the dialog class stores a system colour index plus 1 in its
// place.
HBRUSH ClassBackgroundBrush(HWND window)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    const WindowEntry* entry = EntryLocked(window);
    return entry != nullptr && entry->windowClass ? entry->windowClass->info.hbrBackground : nullptr;
}

HCURSOR ClassCursor(HWND window)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    const WindowEntry* entry = EntryLocked(window);
    return entry != nullptr && entry->windowClass ? entry->windowClass->info.hCursor : nullptr;
}

// Call it without the table lock, which AddClass takes. RegisterClassW calls it first, so a
// program cannot claim a standard name before the built-in class has it.
void EnsureStandardClasses()
{
    static std::once_flag once;
    // The body uses AddClass directly; RegisterClassW would enter the same call_once again and
    // never return.
    std::call_once(once, [] {
        struct Standard {
            LPCWSTR name;
            WNDPROC procedure;
        };
        const Standard standard[] = {
            {WC_BUTTON, ButtonProc},         {WC_EDIT, EditProc},
            {WC_STATIC, StaticProc},         {WC_COMBOBOX, ComboBoxProc},
            {WC_LISTBOX, ListBoxProc},       {TRACKBAR_CLASS, TrackbarProc},
            {UPDOWN_CLASS, UpDownProc},      {PROGRESS_CLASS, ProgressProc},
            {WC_TABCONTROL, TabControlProc}, {WC_DIALOG, DefDlgProcW},
            {TOOLTIPS_CLASS, ToolTipProc},   {WC_TREEVIEW, TreeViewProc},
            {WC_LISTVIEW, ListViewProc},     {L"ComboLBox", ListBoxProc},
        };
        for (const Standard& s : standard) {
            WNDCLASSW info{};
            info.lpfnWndProc = s.procedure;
            info.lpszClassName = s.name;
            // Dialogs erase in the button face colour, as the standard dialog class does.
            if (s.procedure == DefDlgProcW) info.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            info.hCursor = LoadCursorW(nullptr, s.procedure == EditProc ? IDC_IBEAM : IDC_ARROW);
            // These take a quick second press as a double click: an edit selects a word, a list box chooses its
            // entry, a tab control takes it as another press, a tree or a list view tells its parent (which
            // opens what the item stands for).
            if (s.procedure == EditProc || s.procedure == ListBoxProc || s.procedure == TabControlProc ||
                s.procedure == TreeViewProc || s.procedure == ListViewProc)
                info.style |= CS_DBLCLKS;
            AddClass(info);
        }
    });
}

} // namespace win32_internal

using namespace win32_internal;

WORD RegisterClassW(const WNDCLASSW* windowClass)
{
    EnsureStandardClasses();
    return windowClass != nullptr ? AddClass(*windowClass) : 0;
}

// A class stays registered while any window in the table still uses it.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    std::shared_ptr<const WindowClass> windowClass = FindClassLocked(className);
    if (!windowClass) return FALSE;
    for (const auto& [handle, entry] : TheTable().windows)
        if (entry->windowClass == windowClass) return FALSE;
    auto& classes = TheTable().classes;
    // The search cannot miss, since the class was found under this same lock.
    classes.erase(std::find(classes.begin(), classes.end(), windowClass));
    return TRUE;
}

BOOL GetClassInfoW(HINSTANCE, LPCWSTR className, WNDCLASSW* out)
{
    EnsureStandardClasses();
    std::lock_guard<std::mutex> lock(TableMutex());
    std::shared_ptr<const WindowClass> windowClass = FindClassLocked(className);
    if (!windowClass) return FALSE;
    // The name pointers in the copy point into the class's own strings, so they last only as long
    // as the class does.
    if (out != nullptr) *out = windowClass->info;
    return TRUE;
}

// Returns the characters copied without the terminator; a dead window leaves an empty string and
// 0.
int GetClassNameW(HWND window, LPWSTR buffer, int bufferSize)
{
    if (buffer == nullptr || bufferSize <= 0) return 0;
    std::lock_guard<std::mutex> lock(TableMutex());
    WindowEntry* entry = EntryLocked(window);
    buffer[0] = L'\0';
    if (entry == nullptr) return 0;
    const std::wstring& name = entry->windowClass->name;
    // One place is kept for the terminator: a class named "Viewer" read into a buffer of 4 gives
    // "Vie" and 3.
    const int count = std::min(static_cast<int>(name.size()), bufferSize - 1);
    std::copy(name.begin(), name.begin() + count, buffer);
    buffer[count] = L'\0';
    return count;
}

// Enters the window in the table, asks the hooks, then sends WM_NCCREATE, WM_CREATE, WM_SIZE and
// WM_MOVE before showing it. Hooks and handlers can each refuse or destroy the window, and the
// result is then null.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    EnsureStandardClasses();
    auto entry = std::make_shared<WindowEntry>();
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        // The checks that can fail come before a handle is taken or a list is changed, so an early
        // return has nothing to undo.
        entry->windowClass = FindClassLocked(className);
        if (!entry->windowClass) return nullptr;
        WindowEntry* parentEntry = EntryLocked(parent);
        if (parent != nullptr && parentEntry == nullptr) return nullptr;
        if ((style & WS_CHILD) && parentEntry == nullptr) return nullptr;
        // A default x sets y too, whatever y was given, just as a default width replaces the
        // height.
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) {
            width = 320;
            height = 240;
        }
        Table& table = TheTable();
        entry->handle = reinterpret_cast<HWND>(table.next);
        table.next += 4;
        entry->procedure = entry->windowClass->info.lpfnWndProc;
        entry->threadId = GetCurrentThreadId();
        entry->queue = CurrentQueue();
        // The window starts hidden even when asked to be visible; ShowWindow at the end shows it,
        // after the creation messages.
        entry->style = style & ~WS_VISIBLE;
        entry->exStyle = exStyle;
        entry->text = windowName != nullptr ? windowName : L"";
        // Negative sizes become 0, so right and bottom never lie before left and top.
        entry->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
        entry->instance = instance;
        if (style & WS_CHILD) {
            entry->parent = parent;
            // For a child the menu argument carries its id, the one GetDlgItem searches for.
            entry->id = reinterpret_cast<UINT_PTR>(menu);
            parentEntry->children.push_back(entry->handle);
        } else {
            // The owner of a top-level window is always a top-level window.
            HWND owner = parent;
            // Climbs from a child to its top-level window: given a button inside a dialog as
            // parent, the first step sets the owner to the dialog, which is no child, and the loop
            // ends.
            for (WindowEntry* e = parentEntry; e != nullptr && (e->style & WS_CHILD); e = EntryLocked(e->parent))
                owner = e->parent;
            entry->owner = owner;
            // A new top-level window comes to the top of the z order.
            table.topLevel.insert(table.topLevel.begin(), entry->handle);
        }
        table.windows[entry->handle] = entry;
    }
    const HWND window = entry->handle;
    // Handlers see the style as asked for, WS_VISIBLE included, and the position after defaults
    // were filled in. The structure lives on this stack frame, so its address must not be kept
    // after the message.
    CREATESTRUCTW create{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                         windowName, className, exStyle};
    CBT_CREATEWNDW cbt{&create, HWND_TOP};
    // A hook's refusal comes before any creation message, so the entry is removed without
    // destruction messages.
    if (CallCbtHooks(HCBT_CREATEWND, reinterpret_cast<WPARAM>(window), reinterpret_cast<LPARAM>(&cbt)) != 0) {
        std::lock_guard<std::mutex> lock(TableMutex());
        EraseLocked(window);
        return nullptr;
    }
    if (SendMessageW(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) == 0) {
        // A window refused at WM_NCCREATE gets WM_NCDESTROY but no WM_DESTROY, as it was never
        // given WM_CREATE.
        SendNcDestroy(window);
        return nullptr;
    }
    if (SendMessageW(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        // From WM_CREATE on the window counts as created, so it takes the full way out, through
        // DestroyWindow.
        DestroyWindow(window);
        return nullptr;
    }
    RECT client{};
    GetClientRect(window, &client);
    // Width goes in the low word and height in the high one: a client area of 320 by 240 is sent
    // as 0x00F00140.
    SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    POINT origin{0, 0};
    // The client origin is given relative to the parent's client area, or to the screen for a
    // top-level window, where GetAncestor answers null.
    MapWindowPoints(window, GetAncestor(window, GA_PARENT), &origin, 1);
    SendMessageW(window, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    // Any of the handlers above may have destroyed the window, so it is looked up again before
    // showing and again before returning.
    if (IsWindow(window) && (style & WS_VISIBLE)) ShowWindow(window, SW_SHOW);
    return IsWindow(window) ? window : nullptr;
}

// Works only on the thread that created the window. Owned windows go first, then focus and capture
// are given up, then the tree gets its messages and leaves the table.
BOOL DestroyWindow(HWND window)
{
    std::shared_ptr<WindowEntry> entry = FindEntry(window);
    if (!entry || entry->threadId != GetCurrentThreadId()) return FALSE;
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        // Stops a second run when a handler, say for WM_DESTROY, calls DestroyWindow on the same
        // window again.
        if (entry->destroying) return FALSE;
        entry->destroying = true;
    }
    if (CallCbtHooks(HCBT_DESTROYWND, reinterpret_cast<WPARAM>(window), 0) != 0) {
        std::lock_guard<std::mutex> lock(TableMutex());
        // A hook's refusal clears the mark, so that a later attempt can succeed.
        entry->destroying = false;
        return FALSE;
    }
    // Windows it owns go first.
    std::vector<HWND> owned;
    {
        // Owners are set only on windows created top-level, so this list is the one to search.
        // Handles are collected first because destroying a window needs the lock and changes the
        // list.
        std::lock_guard<std::mutex> lock(TableMutex());
        for (HWND top : TheTable().topLevel)
            if (WindowEntry* e = EntryLocked(top); e != nullptr && e->owner == window) owned.push_back(top);
    }
    // An owned window of another thread refuses the call and stays.
    for (HWND w : owned) DestroyWindow(w);
    bool shownTopLevel = false;
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        // True only for a visible window that is no child. It must be read before the next line
        // clears the visible bit.
        shownTopLevel = (entry->style & (WS_VISIBLE | WS_CHILD)) == WS_VISIBLE;
        entry->style &= ~WS_VISIBLE;
    }
    // Focus and capture must go while the entries still exist, since IsInTree finds its way
    // through their parent links.
    if (IsInTree(window, GetFocus())) SetFocus(nullptr);
    if (IsInTree(window, GetCapture())) ReleaseCapture();
    if (shownTopLevel) NoteTopLevelChanged();
    // The whole tree gets WM_DESTROY before any of it gets WM_NCDESTROY, so a parent's WM_DESTROY
    // handler still finds the children it had.
    SendDestroy(window);
    SendNcDestroy(window);
    return TRUE;
}

BOOL IsWindow(HWND window) { return FindEntry(window) ? TRUE : FALSE; }

BOOL IsChild(HWND parent, HWND window)
{
    if (parent == nullptr || window == parent) return FALSE;
    std::lock_guard<std::mutex> lock(TableMutex());
    // Climbs through any depth of children and stops at the first window without WS_CHILD, so
    // ownership does not count.
    for (WindowEntry* e = EntryLocked(window); e != nullptr && (e->style & WS_CHILD); e = EntryLocked(e->parent))
        if (e->parent == parent) return TRUE;
    return FALSE;
}

HWND GetParent(HWND window)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    WindowEntry* entry = EntryLocked(window);
    if (entry == nullptr) return nullptr;
    if (entry->style & WS_CHILD) return entry->parent;
    // Only a popup reports its owner here; for other top-level windows the answer is null, and
    // GetWindow with GW_OWNER tells the owner.
    return (entry->style & WS_POPUP) ? entry->owner : nullptr;
}

// Moves the window between lists and returns its former parent. Null can mean failure or that it
// had no parent before. WS_CHILD is left as it was, and GetParent and GetAncestor go by that bit.
HWND SetParent(HWND window, HWND parent)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    WindowEntry* entry = EntryLocked(window);
    WindowEntry* parentEntry = EntryLocked(parent);
    if (entry == nullptr || (parent != nullptr && parentEntry == nullptr) || parent == window) return nullptr;
    const HWND old = entry->parent;
    std::vector<HWND>* siblings = &TheTable().topLevel;
    // Without an old parent the window is taken from the top-level list.
    if (WindowEntry* oldParent = EntryLocked(old)) siblings = &oldParent->children;
    siblings->erase(std::remove(siblings->begin(), siblings->end(), window), siblings->end());
    entry->parent = parent;
    if (parentEntry != nullptr) {
        parentEntry->children.push_back(window);
    } else {
        TheTable().topLevel.push_back(window);
    }
    return old;
}

HWND GetAncestor(HWND window, UINT flags)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    WindowEntry* entry = EntryLocked(window);
    if (entry == nullptr) return nullptr;
    // Null for a top-level window, which is what ends the upward walks of IsInTree and of the
    // mouse wheel.
    if (flags == GA_PARENT) return (entry->style & WS_CHILD) ? entry->parent : nullptr;
    while ((entry->style & WS_CHILD) && EntryLocked(entry->parent) != nullptr) entry = EntryLocked(entry->parent);
    // From the root the owners are followed to the last one; any flag other than this and
    // GA_PARENT gives the root itself.
    if (flags == GA_ROOTOWNER)
        while (EntryLocked(entry->owner) != nullptr) entry = EntryLocked(entry->owner);
    return entry->handle;
}

HWND GetWindow(HWND window, UINT command)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    WindowEntry* entry = EntryLocked(window);
    if (entry == nullptr) return nullptr;
    if (command == GW_CHILD) return entry->children.empty() ? nullptr : entry->children.front();
    if (command == GW_OWNER) return entry->owner;
    const std::vector<HWND>* siblings = &TheTable().topLevel;
    // Siblings are the parent's children for a child window and the top-level list for the others.
    if (WindowEntry* parent = (entry->style & WS_CHILD) ? EntryLocked(entry->parent) : nullptr)
        siblings = &parent->children;
    auto it = std::find(siblings->begin(), siblings->end(), window);
    switch (command) {
    case GW_HWNDFIRST: return siblings->empty() ? nullptr : siblings->front();
    case GW_HWNDLAST: return siblings->empty() ? nullptr : siblings->back();
    // The first or last sibling, or a window not found in the list, has no neighbour on that side
    // and gives null.
    case GW_HWNDNEXT: return (it == siblings->end() || it + 1 == siblings->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == siblings->end() || it == siblings->begin()) ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM context)
{
    if (callback == nullptr) return FALSE;
    // Walks a copy of the list: windows made meanwhile are not visited, and those an earlier
    // callback destroyed are skipped by the IsWindow test.
    for (HWND top : TopLevelWindows())
        if (IsWindow(top) && !callback(top, context)) return FALSE;
    return TRUE;
}

namespace {

// Visits each child before that child's own children. A false answer is passed up through all
// levels and ends the whole walk.
bool EnumTree(HWND parent, WNDENUMPROC callback, LPARAM context)
{
    for (HWND child : ChildWindows(parent)) {
        if (!IsWindow(child)) continue;
        if (!callback(child, context)) return false;
        // If the callback destroyed the child, its child list is empty and nothing more is visited
        // there.
        if (!EnumTree(child, callback, context)) return false;
    }
    return true;
}

} // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM context)
{
    if (callback == nullptr) return FALSE;
    // A dead or null parent has no children, so the walk ends at once and the answer is TRUE.
    return EnumTree(parent, callback, context) ? TRUE : FALSE;
}

HWND GetDlgItem(HWND parent, int id)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    WindowEntry* entry = EntryLocked(parent);
    if (entry == nullptr) return nullptr;
    // Looks at direct children only and takes the first with the id. A negative id is widened with
    // its sign, so -1 matches an id stored with all bits set.
    for (HWND child : entry->children)
        if (WindowEntry* c = EntryLocked(child); c != nullptr && c->id == static_cast<UINT_PTR>(id)) return child;
    return nullptr;
}

int GetDlgCtrlID(HWND window)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    WindowEntry* entry = EntryLocked(window);
    return entry != nullptr ? static_cast<int>(entry->id) : 0;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId)
{
    std::shared_ptr<WindowEntry> entry = FindEntry(window);
    // The table holds windows of this process only, so a live window's process id is our own.
    if (processId != nullptr) *processId = entry ? static_cast<DWORD>(getpid()) : 0;
    return entry ? entry->threadId : 0;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    WindowEntry* entry = EntryLocked(window);
    if (entry == nullptr) return 0;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(entry->procedure);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(entry->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>((entry->style & WS_CHILD) ? entry->parent : entry->owner);
    case GWLP_ID: return static_cast<LONG_PTR>(entry->id);
    // Going through LONG extends the sign: a style with the top bit set comes out negative, as a
    // 32-bit result would.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(entry->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(entry->exStyle));
    case GWLP_USERDATA: return entry->userData;
    case DWLP_MSGRESULT: return entry->dialogValues[0];
    case DWLP_DLGPROC: return entry->dialogValues[1];
    case DWLP_USER: return entry->dialogValues[2];
    default: return 0;
    }
}

// Stores one attribute and returns the former value. Nothing is sent, moved or repainted: changing
// the style here only changes the stored bits.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    WindowEntry* entry = EntryLocked(window);
    if (entry == nullptr) return 0;
    LONG_PTR old = 0;
    // Serves the integer fields; the pointer fields need reinterpret_cast and are handled in their
    // own cases.
    auto swap = [&old, value](auto& field) {
        old = static_cast<LONG_PTR>(field);
        field = static_cast<std::remove_reference_t<decltype(field)>>(value);
    };
    switch (index) {
    case GWLP_WNDPROC:
        // The former procedure is returned so that a replacement can pass messages on to it with
        // CallWindowProcW.
        old = reinterpret_cast<LONG_PTR>(entry->procedure);
        entry->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(entry->instance);
        entry->instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GWLP_ID: swap(entry->id); break;
    case GWL_STYLE:
        old = static_cast<LONG>(entry->style);
        entry->style = static_cast<DWORD>(value);
        break;
    case GWL_EXSTYLE:
        old = static_cast<LONG>(entry->exStyle);
        entry->exStyle = static_cast<DWORD>(value);
        break;
    case GWLP_USERDATA: swap(entry->userData); break;
    case DWLP_MSGRESULT: swap(entry->dialogValues[0]); break;
    case DWLP_DLGPROC: swap(entry->dialogValues[1]); break;
    case DWLP_USER: swap(entry->dialogValues[2]); break;
    // An index not listed changes nothing and returns 0, which may also be a genuine former value.
    default: break;
    }
    return old;
}

// Keeps the low 32 bits only, so pointer values need GetWindowLongPtrW.
LONG GetWindowLongW(HWND window, int index) { return static_cast<LONG>(GetWindowLongPtrW(window, index)); }

LONG SetWindowLongW(HWND window, int index, LONG value)
{
    return static_cast<LONG>(SetWindowLongPtrW(window, index, value));
}

BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    if (!IsWindow(window)) return FALSE;
    // Goes through the window procedure so that a control can act on its new text; null is turned
    // into an empty string first.
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : L"")) != 0;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int bufferSize)
{
    if (buffer == nullptr || bufferSize <= 0) return 0;
    // Leaves a valid empty string even if the window's procedure writes nothing.
    buffer[0] = L'\0';
    if (OnOwnerThread(window))
        return static_cast<int>(SendMessageW(window, WM_GETTEXT, bufferSize, reinterpret_cast<LPARAM>(buffer)));
    // Another thread's window: its text as kept, without asking it.
    return static_cast<int>(DefWindowProcW(window, WM_GETTEXT, bufferSize, reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND window)
{
    if (OnOwnerThread(window)) return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    return static_cast<int>(DefWindowProcW(window, WM_GETTEXTLENGTH, 0, 0));
}

// The behaviour of messages a procedure does not handle itself. Cases that read or change the
// entry take the lock; those that send further messages or draw run without it.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // CreateWindowExW gives up on 0, so this must be nonzero. An unhandled WM_CREATE gets 0 from
    // the default case, which lets creation go on.
    case WM_NCCREATE: return TRUE;
    case WM_SETTEXT: {
        std::lock_guard<std::mutex> lock(TableMutex());
        WindowEntry* entry = EntryLocked(window);
        if (entry == nullptr) return FALSE;
        entry->text = lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        return TRUE;
    }
    case WM_GETTEXT: {
        LPWSTR buffer = reinterpret_cast<LPWSTR>(lParam);
        const int size = static_cast<int>(wParam);
        if (buffer == nullptr || size <= 0) return 0;
        std::lock_guard<std::mutex> lock(TableMutex());
        WindowEntry* entry = EntryLocked(window);
        buffer[0] = L'\0';
        if (entry == nullptr) return 0;
        // The count leaves room for the terminator and is what the caller gets back.
        const int count = std::min(static_cast<int>(entry->text.size()), size - 1);
        std::copy(entry->text.begin(), entry->text.begin() + count, buffer);
        buffer[count] = L'\0';
        return count;
    }
    case WM_GETTEXTLENGTH: {
        std::lock_guard<std::mutex> lock(TableMutex());
        WindowEntry* entry = EntryLocked(window);
        return entry != nullptr ? static_cast<LRESULT>(entry->text.size()) : 0;
    }
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SETCURSOR: {
        // The parent may choose the cursor over its children; else the class cursor shows in the client area.
        const HWND parent = (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0 ? GetParent(window) : nullptr;
        // A parent that ends up here itself asks its own parent, may set its class cursor and
        // answers FALSE; the child's cursor, set afterwards, then wins.
        if (parent != nullptr && SendMessageW(parent, WM_SETCURSOR, wParam, lParam) != 0) return TRUE;
        if (static_cast<short>(LOWORD(lParam)) == HTCLIENT)
            if (const HCURSOR cursor = ClassCursor(window)) SetCursor(cursor);
        return FALSE;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // Nothing is drawn, but the begin and end pair marks the area as painted; without it
        // WM_PAINT would keep coming.
        if (BeginPaint(window, &paint) != nullptr) EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND: {
        const HBRUSH brush = ClassBackgroundBrush(window);
        RECT client{};
        // Answering 0 says that the background has not been erased, as for a class without a
        // brush.
        if (brush == nullptr || !GetClientRect(window, &client)) return 0;
        return FillRect(reinterpret_cast<HDC>(wParam), &client, brush) != 0 ? 1 : 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        const int background =
            message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX ? COLOR_WINDOW
            : message == WM_CTLCOLORSCROLLBAR                          ? COLOR_SCROLLBAR
                                                                        : COLOR_BTNFACE;
        HDC dc = reinterpret_cast<HDC>(wParam);
        // The text background is set to the same system colour as the returned brush, so the text
        // does not stand out in a box of another colour.
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(background));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(background));
    }
    case WM_SETFONT: {
        {
            std::lock_guard<std::mutex> lock(TableMutex());
            // Stores the handle only; the lock is let go before the repaint is asked for.
            if (WindowEntry* entry = EntryLocked(window)) entry->font = reinterpret_cast<HFONT>(wParam);
        }
        if (lParam != 0) InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    case WM_GETFONT: {
        std::lock_guard<std::mutex> lock(TableMutex());
        WindowEntry* entry = EntryLocked(window);
        return entry != nullptr ? reinterpret_cast<LRESULT>(entry->font) : 0;
    }
    case WM_SYSCOMMAND:
        // The low four bits of the command are not part of it: 0xF063 is treated as 0xF060,
        // SC_CLOSE.
        switch (wParam & 0xFFF0) {
        // Sent as WM_CLOSE rather than destroying at once, so the window's procedure can still
        // decline.
        case SC_CLOSE: SendMessageW(window, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
        default: break;
        }
        return 0;
    case WM_NCPAINT: PaintFrame(window); return 0;
    case WM_NCHITTEST: return HitTestFrame(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        // A quick second press counts as another press on a scroll bar, but does not open the menu
        // bar again.
        if (wParam == HTVSCROLL || wParam == HTHSCROLL)
            PressScrollBar(window, static_cast<int>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (wParam == HTMENU && message == WM_NCLBUTTONDOWN)
            TrackMenuBar(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_MOUSEWHEEL: {
        // An unhandled wheel goes up to the parent.
        HWND parent = GetAncestor(window, GA_PARENT);
        // Each parent that leaves the wheel unhandled passes it on in the same way, until a
        // top-level window, which has no parent here, answers 0.
        return parent != nullptr ? SendMessageW(parent, message, wParam, lParam) : 0;
    }
    default: return 0;
    }
}

// Calls the given procedure directly, without looking at the window's current one, so a replaced
// procedure can be reached without looping back to its replacement.
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}
