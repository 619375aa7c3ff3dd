// Window rectangles, placement, visibility, enabling, focus, capture and
// painting.

#include <algorithm>

#include "platform/win32/gdi.h"
#include "platform/win32/system_metrics.h"
#include "platform/win32/window.h"
#include "platform/win32/window_internal.h"

namespace win32_internal {

namespace {

// Holds each window's rectangle, show state and enabling in the shared table and turns changes to
// them into messages. SetWindowPos, ShowWindow and EnableWindow first pass the call to the owner
// thread, then change the entry under the table mutex, and send messages only once it is released,
// because a window procedure may call straight back in here. Invalidation just sets flags in the
// entry and wakes the owner's queue; WindowNeedingPaint later finds the window, or UpdateWindow
// sends WM_PAINT at once. Focus, active window and capture are kept per thread in the variable
// below and need no lock.
thread_local ThreadInput threadInput;

// Guards `cursor` alone. The point is one for the whole process, unlike the per-thread focus and
// capture, so it needs a lock of its own.
std::mutex cursorMutex;
POINT cursor{};

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// The screen position of a window's client origin; call with the table mutex held.
POINT ClientOriginLocked(const WindowEntry* entry)
{
    const RECT frame = NonClientOf(entry->style, entry->exStyle);
    POINT origin{entry->rect.left + frame.left, entry->rect.top + frame.top};
    // A child's rect is relative to its parent's client area, so origins add up along the parent
    // chain: a child at (10, 20) with a one-pixel border, in a parent whose client origin is (100,
    // 130), starts at (111, 151). A top-level rect is already in screen coordinates and ends the
    // recursion.
    if (entry->style & WS_CHILD) {
        if (const WindowEntry* parent = EntryLocked(entry->parent)) {
            const POINT parentOrigin = ClientOriginLocked(parent);
            origin.x += parentOrigin.x;
            origin.y += parentOrigin.y;
        }
    }
    return origin;
}

// The left and top are 0, so right and bottom double as width and height. Each is clamped: a
// window 10 wide with 6 of frame on both sides gets a client width of 0, not -2. A minimised
// window has no client area whatever its rect says.
RECT ClientRectLocked(const WindowEntry* entry)
{
    if (entry->iconic) return RECT{0, 0, 0, 0};
    const RECT frame = NonClientOf(entry->style, entry->exStyle);
    return RECT{0, 0, std::max<LONG>(0, Width(entry->rect) - frame.left - frame.right),
                std::max<LONG>(0, Height(entry->rect) - frame.top - frame.bottom)};
}

// Client size and client origin (in the parent's client coordinates, or the screen's) for WM_SIZE and WM_MOVE.
void Placement(HWND window, LPARAM* size, LPARAM* position)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    const WindowEntry* entry = EntryLocked(window);
    // For a dead window the outputs stay as the caller set them, so the caller must initialise
    // both. MAKELPARAM keeps 16 bits of each value, so a negative position has to be read back as
    // a signed 16-bit number.
    if (entry == nullptr) return;
    const RECT client = ClientRectLocked(entry);
    const RECT frame = NonClientOf(entry->style, entry->exStyle);
    *size = MAKELPARAM(client.right, client.bottom);
    *position = MAKELPARAM(entry->rect.left + frame.left, entry->rect.top + frame.top);
}

// Walks from `window` up its parents. A window contains itself, and a null `window` (no focus, for
// instance) is contained in nothing.
bool Contains(HWND root, HWND window)
{
    for (HWND w = window; w != nullptr; w = GetAncestor(w, GA_PARENT))
        if (w == root) return true;
    return false;
}

// Sets or clears WS_VISIBLE, with WM_SHOWWINDOW first; returns whether it was visible.
bool SetVisible(HWND window, bool visible)
{
    bool was = false;
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        WindowEntry* entry = EntryLocked(window);
        if (entry == nullptr) return false;
        was = (entry->style & WS_VISIBLE) != 0;
    }
    if (was == visible) return was;
    // Sent with the mutex released and the style still unchanged, so the handler sees the old
    // visibility. It may also destroy the window, which is why the entry is looked up again below
    // and not kept across the send.
    SendMessageW(window, WM_SHOWWINDOW, visible ? TRUE : FALSE, 0);
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        WindowEntry* entry = EntryLocked(window);
        if (entry == nullptr) return was;
        if (visible)
            entry->style |= WS_VISIBLE;
        else
            entry->style &= ~WS_VISIBLE;
    }
    // Hiding takes the focus away from the window or a descendant that holds it, so that keys do
    // not go on to something that no longer shows.
    if (visible)
        InvalidateRect(window, nullptr, TRUE);
    else if (Contains(window, GetFocus()))
        SetFocus(nullptr);
    if (!visible && !(GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD)) NoteTopLevelChanged();
    return was;
}

// Both values are read before either message goes out, so WM_SIZE carries the size as it stood
// before the WM_MOVE handler ran.
void SendPlacement(HWND window, WPARAM sizeType, bool moved, bool sized)
{
    LPARAM size = 0, position = 0;
    Placement(window, &size, &position);
    if (moved) SendMessageW(window, WM_MOVE, 0, position);
    if (sized) SendMessageW(window, WM_SIZE, sizeType, size);
}

// Minimises, maximises or restores; sends WM_SIZE (and WM_MOVE) before returning.
void ChangeState(HWND window, int command)
{
    WPARAM sizeType = SIZE_RESTORED;
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        WindowEntry* entry = EntryLocked(window);
        if (entry == nullptr) return;
        // The rectangle to go back to is saved only when leaving the normal state. Maximising and
        // then minimising therefore keeps the original place, where saving each time would
        // overwrite it with the full-screen one.
        const bool wasNormal = !entry->iconic && !entry->zoomed;
        if (command == SW_MINIMIZE) {
            if (entry->iconic) return;
            if (wasNormal) entry->restoredRect = entry->rect;
            entry->iconic = true;
            entry->style |= WS_MINIMIZE;
            entry->style &= ~WS_MAXIMIZE;
            // Parks the window far outside the screen, whose area begins at (0, 0). SetWindowPos
            // leaves this rect alone while the window is iconic and changes restoredRect instead.
            entry->rect = RECT{-32000, -32000, -32000 + GetSystemMetrics(SM_CXMINIMIZED),
                               -32000 + GetSystemMetrics(SM_CYMINIMIZED)};
            sizeType = SIZE_MINIMIZED;
        } else if (command == SW_MAXIMIZE) {
            // A window that was maximised and then minimised does not return here: it goes on and
            // is brought back to its full size.
            if (entry->zoomed && !entry->iconic) return;
            if (wasNormal) entry->restoredRect = entry->rect;
            entry->iconic = false;
            entry->zoomed = true;
            entry->style = (entry->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            // A top-level window fills the screen. A child fills its parent's client area, which
            // also begins at (0, 0) because a child's rect is relative to it.
            RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
            if (const WindowEntry* parent = (entry->style & WS_CHILD) ? EntryLocked(entry->parent) : nullptr)
                area = ClientRectLocked(parent);
            entry->rect = area;
            sizeType = SIZE_MAXIMIZED;
        } else {
            // Besides saving work, this keeps restoredRect from being used before it was ever
            // filled: a window that has never left the normal state may still have an empty one.
            if (wasNormal) return;
            entry->iconic = false;
            entry->zoomed = false;
            entry->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            entry->rect = entry->restoredRect;
        }
    }
    SendPlacement(window, sizeType, true, true);
    if (sizeType != SIZE_MINIMIZED) InvalidateRect(window, nullptr, TRUE);
}

// Arguments of a ShowWindow call on their way to the owner thread. The struct lies on the caller's
// stack and is passed by address, which holds because the caller waits for the result.
struct ShowCall {
    HWND window;
    int command;
};

// Carries a SetWindowPos call in the same way. The owner thread repeats the whole call, and there
// the OnOwnerThread test passes.
struct PosCall {
    HWND window;
    HWND insertAfter;
    int x, y, width, height;
    UINT flags;
};

struct EnableCall {
    HWND window;
    BOOL enable;
};

// The list runs from the top of the z order down. The window is taken out before the place is
// looked up, since erasing shifts the positions: moving C behind A in [A, B, C] gives [A, B], then
// [A, C, B]. A window missing from the list leaves it unchanged, and an `insertAfter` that is not
// a sibling puts the window at the bottom.
void Reorder(std::vector<HWND>& siblings, HWND window, HWND insertAfter)
{
    auto it = std::find(siblings.begin(), siblings.end(), window);
    if (it == siblings.end()) return;
    siblings.erase(it);
    if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        siblings.insert(siblings.begin(), window);
    } else if (insertAfter == HWND_BOTTOM) {
        siblings.push_back(window);
    } else {
        auto after = std::find(siblings.begin(), siblings.end(), insertAfter);
        siblings.insert(after == siblings.end() ? siblings.end() : after + 1, window);
    }
}

} // namespace

std::vector<FrameRing> FrameRingsOf(DWORD style, DWORD exStyle)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    std::vector<FrameRing> rings;
    if ((style & WS_THICKFRAME) || (style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        // The order of the tests matches FrameOf, a thick frame before a dialog frame, so that as
        // many rings are made as the border is wide. A width of 4 gives the outer edge, the
        // highlight ring and two rings of plain face.
        const int width = GetSystemMetrics((style & WS_THICKFRAME) ? SM_CXFRAME : SM_CXDLGFRAME);
        rings.push_back({GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW)});
        if (width > 1) rings.push_back({GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW)});
        for (int i = 2; i < width; ++i) rings.push_back({face, face});
    } else if (style & WS_BORDER) {
        for (int i = 0; i < GetSystemMetrics(SM_CXBORDER); ++i)
            rings.push_back({GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME)});
    }
    if (exStyle & WS_EX_CLIENTEDGE) {
        // Always two rings, while FrameOf adds SM_CXEDGE for the same style: that metric has to
        // stay 2 for the picture and the geometry to agree.
        rings.push_back({GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT)});
        rings.push_back({GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT)});
    }
    if (exStyle & WS_EX_STATICEDGE) rings.push_back({GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT)});
    return rings;
}

RECT FrameOf(DWORD style, DWORD exStyle)
{
    int border = 0;
    // At most one of these three borders counts, the first that matches; the client and static
    // edges then add to it. With a border of 1 and an edge of 2, a WS_BORDER window with a client
    // edge has 3 pixels on each side.
    if (style & WS_THICKFRAME)
        border = GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        border = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        border = GetSystemMetrics(SM_CXBORDER);
    if (exStyle & WS_EX_CLIENTEDGE) border += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE) border += GetSystemMetrics(SM_CXBORDER);
    RECT frame{border, border, border, border};
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be compared. A plain
    // non-zero test would give a title bar's height to a window with only a border.
    if ((style & WS_CAPTION) == WS_CAPTION) frame.top += GetSystemMetrics(SM_CYCAPTION);
    return frame;
}

RECT NonClientOf(DWORD style, DWORD exStyle)
{
    RECT frame = FrameOf(style, exStyle);
    // Scroll bars take room only on the right and at the bottom, so showing or hiding one changes
    // the client size but never the client origin.
    if (style & WS_VSCROLL) frame.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) frame.bottom += GetSystemMetrics(SM_CYHSCROLL);
    return frame;
}

bool ShowsFrameLocked(const WindowEntry& entry) { return (entry.style & (WS_VSCROLL | WS_HSCROLL)) != 0; }

void InvalidateFrame(HWND window)
{
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        WindowEntry* entry = EntryLocked(window);
        if (entry == nullptr) return;
        entry->needsFramePaint = true;
    }
    // NotePaintNeeded takes the table mutex itself, and std::mutex is not recursive, so the block
    // above has to end first.
    NotePaintNeeded(window);
}

ThreadInput& CurrentInput() { return threadInput; }

// Clears the fields silently: no WM_KILLFOCUS or WM_CAPTURECHANGED goes to the dying window,
// unlike in SetFocus and ReleaseCapture.
void ForgetInput(HWND window)
{
    ThreadInput& input = threadInput;
    if (input.focus == window) input.focus = nullptr;
    if (input.active == window) input.active = nullptr;
    if (input.capture == window) input.capture = nullptr;
}

void NotePaintNeeded(HWND window)
{
    std::shared_ptr<ThreadQueue> queue;
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        WindowEntry* entry = EntryLocked(window);
        if (entry == nullptr) return;
        entry->needsPaint = true;
        queue = entry->queue.lock();
    }
    // Done after the table mutex is released, as the lock order forbids taking a queue mutex
    // inside it. The shared pointer keeps the queue alive meanwhile; if the queue is already gone,
    // the flag stays set and nobody is woken.
    if (queue) WakeQueue(*queue);
}

HWND WindowNeedingPaint()
{
    const DWORD self = GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(TableMutex());
    HWND best = nullptr;
    for (HWND top : TopLevelWindowsLocked()) {
        // Depth first in z order: a parent paints before its children.
        std::vector<HWND> stack{top};
        while (!stack.empty()) {
            const HWND window = stack.back();
            stack.pop_back();
            WindowEntry* entry = EntryLocked(window);
            // Skipping a hidden window skips its descendants too, since its children are never
            // pushed.
            if (entry == nullptr || !(entry->style & WS_VISIBLE)) continue;
            // A window of another thread is passed over, but its children are still searched. The
            // flag is not cleared here, so the same window is answered again until something such
            // as ValidateRect clears it.
            if (entry->needsPaint && entry->threadId == self) {
                best = window;
                break;
            }
            // Pushed in reverse because the stack gives back the last one first: children [A, B]
            // go on as B, A, and A, the upper one, is looked at first.
            for (auto it = entry->children.rbegin(); it != entry->children.rend(); ++it) stack.push_back(*it);
        }
        if (best != nullptr) break;
    }
    return best;
}

void NoteCursor(POINT screenPoint)
{
    std::lock_guard<std::mutex> lock(cursorMutex);
    cursor = screenPoint;
}

} // namespace win32_internal

using namespace win32_internal;

BOOL GetWindowRect(HWND window, LPRECT rect)
{
    if (rect == nullptr) return FALSE;
    std::lock_guard<std::mutex> lock(TableMutex());
    const WindowEntry* entry = EntryLocked(window);
    if (entry == nullptr) return FALSE;
    *rect = entry->rect;
    if (entry->style & WS_CHILD) {
        if (const WindowEntry* parent = EntryLocked(entry->parent)) {
            // Only the direct parent is needed, as its client origin already sums up the ancestors
            // above it. On failure the caller's rectangle is left untouched.
            const POINT origin = ClientOriginLocked(parent);
            *rect = RECT{rect->left + origin.x, rect->top + origin.y, rect->right + origin.x, rect->bottom + origin.y};
        }
    }
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect)
{
    if (rect == nullptr) return FALSE;
    std::lock_guard<std::mutex> lock(TableMutex());
    const WindowEntry* entry = EntryLocked(window);
    if (entry == nullptr) return FALSE;
    *rect = ClientRectLocked(entry);
    return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point)
{
    if (point == nullptr) return FALSE;
    std::lock_guard<std::mutex> lock(TableMutex());
    const WindowEntry* entry = EntryLocked(window);
    if (entry == nullptr) return FALSE;
    const POINT origin = ClientOriginLocked(entry);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point)
{
    if (point == nullptr) return FALSE;
    std::lock_guard<std::mutex> lock(TableMutex());
    const WindowEntry* entry = EntryLocked(window);
    if (entry == nullptr) return FALSE;
    const POINT origin = ClientOriginLocked(entry);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    // A null handle stands for the screen, whose origin is (0, 0). Mapping from a window at (100,
    // 50) to one at (30, 20) shifts by (70, 30), so the point (5, 5) becomes (75, 35).
    POINT fromOrigin{0, 0}, toOrigin{0, 0};
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        if (from != nullptr) {
            const WindowEntry* entry = EntryLocked(from);
            if (entry == nullptr) return 0;
            fromOrigin = ClientOriginLocked(entry);
        }
        if (to != nullptr) {
            const WindowEntry* entry = EntryLocked(to);
            if (entry == nullptr) return 0;
            toOrigin = ClientOriginLocked(entry);
        }
    }
    const LONG dx = fromOrigin.x - toOrigin.x;
    const LONG dy = fromOrigin.y - toOrigin.y;
    for (UINT i = 0; points != nullptr && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The shift is packed with dx in the low word and dy in the high one. Two windows with the
    // same origin also give 0, so 0 alone does not tell a dead handle from no shift.
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

// Grows a client rectangle by the frame: with a border of 1, (0, 0, 100, 50) becomes (-1, -1, 101,
// 51). Scroll bars are not included, because FrameOf leaves them out, and the menu argument has no
// effect.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle)
{
    if (rect == nullptr) return FALSE;
    const RECT frame = FrameOf(style, exStyle);
    rect->left -= frame.left;
    rect->top -= frame.top;
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    if (!OnOwnerThread(window)) {
        PosCall call{window, insertAfter, x, y, width, height, flags};
        // The lambda captures nothing, so it converts to the plain function pointer that is asked
        // for, and the arguments travel through `call`. A window that is dead by then gives 0,
        // which reads as FALSE.
        return static_cast<BOOL>(RunOnOwnerThread(
            window,
            [](void* c) -> LRESULT {
                auto* p = static_cast<PosCall*>(c);
                return SetWindowPos(p->window, p->insertAfter, p->x, p->y, p->width, p->height, p->flags);
            },
            &call));
    }
    bool moved = false, sized = false;
    WPARAM sizeType = SIZE_RESTORED;
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        WindowEntry* entry = EntryLocked(window);
        if (entry == nullptr) return FALSE;
        // A minimised window keeps its place for when it is restored.
        RECT& target = entry->iconic ? entry->restoredRect : entry->rect;
        // Starting from the present rectangle lets move and size apply independently. Moving (10,
        // 10, 110, 60) to (20, 30) with SWP_NOSIZE gives (20, 30, 120, 80). A negative width or
        // height becomes 0.
        RECT next = target;
        if (!(flags & SWP_NOMOVE)) next = RECT{x, y, x + Width(target), y + Height(target)};
        if (!(flags & SWP_NOSIZE))
            next = RECT{next.left, next.top, next.left + std::max(width, 0), next.top + std::max(height, 0)};
        moved = next.left != target.left || next.top != target.top;
        sized = Width(next) != Width(target) || Height(next) != Height(target);
        target = next;
        // Only the rectangle for later has changed, not where the window is now, so neither the
        // messages nor the repaint below are due.
        if (entry->iconic) moved = sized = false;
        if (entry->zoomed) sizeType = SIZE_MAXIMIZED;
        if (!(flags & SWP_NOZORDER)) {
            if (insertAfter == HWND_TOPMOST) entry->exStyle |= WS_EX_TOPMOST;
            if (insertAfter == HWND_NOTOPMOST) entry->exStyle &= ~WS_EX_TOPMOST;
            // A child is ordered among its parent's children, any other window in the top-level
            // list. The pointer leads into the table and is good only while the mutex is held.
            std::vector<HWND>* siblings = &TopLevelWindowsLocked();
            if (WindowEntry* parent = (entry->style & WS_CHILD) ? EntryLocked(entry->parent) : nullptr)
                siblings = &parent->children;
            Reorder(*siblings, window, insertAfter);
        }
    }
    // The new rectangle is already stored, so a WM_SHOWWINDOW handler that asks for it gets the
    // new place.
    if (flags & SWP_SHOWWINDOW) SetVisible(window, true);
    if (flags & SWP_HIDEWINDOW) SetVisible(window, false);
    if (moved || sized) {
        // As the system's default handling does, the change is told first as a whole, then as move and size.
        RECT placed{};
        // Read afresh, since a handler run by the show or hide above may have moved the window
        // again. The result is in screen coordinates, while WINDOWPOS wants a child's position
        // relative to its parent, hence the conversion.
        GetWindowRect(window, &placed);
        POINT corner{placed.left, placed.top};
        if (HWND parent = GetAncestor(window, GA_PARENT)) ScreenToClient(parent, &corner);
        WINDOWPOS changed{window, insertAfter, corner.x, corner.y, placed.right - placed.left,
                          placed.bottom - placed.top, flags};
        SendMessageW(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&changed));
        SendPlacement(window, sizeType, moved, sized);
        if (!(flags & SWP_NOREDRAW)) InvalidateRect(window, nullptr, TRUE);
    }
    // A move alone leaves the frame as it was drawn, because the scroll bars keep their place
    // within the window; a new size shifts them.
    if ((sized || (flags & SWP_FRAMECHANGED)) && !(flags & SWP_NOREDRAW)) InvalidateFrame(window);
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    // The null handle has the same value as HWND_TOP, so without SWP_NOZORDER each move would also
    // raise the window.
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL ShowWindow(HWND window, int command)
{
    if (!OnOwnerThread(window)) {
        ShowCall call{window, command};
        return static_cast<BOOL>(RunOnOwnerThread(
            window,
            [](void* c) -> LRESULT {
                auto* p = static_cast<ShowCall*>(c);
                return ShowWindow(p->window, p->command);
            },
            &call));
    }
    if (!IsWindow(window)) return FALSE;
    // Read before anything changes, because the answer is the earlier visibility and not whether
    // the call worked.
    const bool wasVisible = (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
    switch (command) {
    case SW_HIDE: SetVisible(window, false); break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        // Shown first and then changed, so WM_SHOWWINDOW arrives before the WM_MOVE and WM_SIZE
        // that ChangeState sends.
        SetVisible(window, true);
        ChangeState(window, SW_MINIMIZE);
        break;
    case SW_MAXIMIZE:
        SetVisible(window, true);
        ChangeState(window, SW_MAXIMIZE);
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        SetVisible(window, true);
        ChangeState(window, SW_RESTORE);
        break;
    default: SetVisible(window, true); break;
    }
    // The commands that show without activating leave the active window alone, and a child never
    // becomes it. Activation is only recorded here; no message is sent for it.
    if (command != SW_HIDE && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_SHOWMINNOACTIVE &&
        !(GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD))
        CurrentInput().active = window;
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    const WindowEntry* entry = EntryLocked(window);
    if (entry == nullptr) return FALSE;
    // A child shows only if each window above it does too, so one hidden ancestor is enough for
    // FALSE. The walk ends at the first window that is not a child.
    for (; entry != nullptr; entry = (entry->style & WS_CHILD) ? EntryLocked(entry->parent) : nullptr)
        if (!(entry->style & WS_VISIBLE)) return FALSE;
    return TRUE;
}

BOOL IsIconic(HWND window)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    const WindowEntry* entry = EntryLocked(window);
    return entry != nullptr && entry->iconic;
}

BOOL IsZoomed(HWND window)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    const WindowEntry* entry = EntryLocked(window);
    return entry != nullptr && entry->zoomed;
}

BOOL BringWindowToTop(HWND window) { return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL EnableWindow(HWND window, BOOL enable)
{
    if (!OnOwnerThread(window)) {
        EnableCall call{window, enable};
        return static_cast<BOOL>(RunOnOwnerThread(
            window,
            [](void* c) -> LRESULT {
                auto* p = static_cast<EnableCall*>(c);
                return EnableWindow(p->window, p->enable);
            },
            &call));
    }
    bool wasDisabled = false;
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        WindowEntry* entry = EntryLocked(window);
        if (entry == nullptr) return FALSE;
        wasDisabled = (entry->style & WS_DISABLED) != 0;
        // Nothing to do when the state already matches: for a disabled window and `enable` FALSE
        // both sides are true. The `!` also folds a non-zero BOOL other than 1. The answer is TRUE
        // when the window was disabled before, here and at the end.
        if (wasDisabled == !enable) return wasDisabled;
        if (enable)
            entry->style &= ~WS_DISABLED;
        else
            entry->style |= WS_DISABLED;
    }
    // A disabled window must not keep the keyboard, whether it holds the focus itself or a
    // descendant does. This happens before WM_ENABLE, so its handler already finds the focus gone.
    if (!enable && Contains(window, GetFocus())) SetFocus(nullptr);
    SendMessageW(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    InvalidateRect(window, nullptr, TRUE);
    InvalidateFrame(window);
    if (enable && !(GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD)) NoteTopLevelChanged();
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    const WindowEntry* entry = EntryLocked(window);
    return entry != nullptr && !(entry->style & WS_DISABLED);
}

HWND SetFocus(HWND window)
{
    if (window != nullptr && !OnOwnerThread(window)) return nullptr;
    ThreadInput& input = CurrentInput();
    const HWND old = input.focus;
    if (window == old) return old;
    if (old != nullptr && IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // Set between the two messages: a WM_KILLFOCUS handler that calls GetFocus still gets the old
    // window, a WM_SETFOCUS handler the new one.
    input.focus = window;
    if (window != nullptr) {
        input.active = GetAncestor(window, GA_ROOT);
        SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    // A handle that never named a window of this thread answers as a failure would.
    return old != nullptr || window == nullptr || IsWindow(window) ? old : nullptr;
}

HWND GetFocus()
{
    ThreadInput& input = CurrentInput();
    // A handle that died while it had the focus is dropped here when next asked for.
    // GetActiveWindow and GetCapture do the same with their fields.
    if (input.focus != nullptr && !IsWindow(input.focus)) input.focus = nullptr;
    return input.focus;
}

HWND SetActiveWindow(HWND window)
{
    if (window != nullptr && !OnOwnerThread(window)) return nullptr;
    ThreadInput& input = CurrentInput();
    const HWND old = input.active;
    // Activating a child activates the top-level window it lies in. No message is sent and the
    // focus stays where it is.
    input.active = window != nullptr ? GetAncestor(window, GA_ROOT) : nullptr;
    return old;
}

HWND GetActiveWindow()
{
    ThreadInput& input = CurrentInput();
    if (input.active != nullptr && !IsWindow(input.active)) input.active = nullptr;
    return input.active;
}

BOOL SetForegroundWindow(HWND window)
{
    if (!IsWindow(window)) return FALSE;
    SetActiveWindow(window);
    return TRUE;
}

// There is no process-wide foreground window here: each thread gets its own active window as the
// answer.
HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND SetCapture(HWND window)
{
    if (window != nullptr && !OnOwnerThread(window)) return nullptr;
    ThreadInput& input = CurrentInput();
    const HWND old = input.capture;
    input.capture = window;
    // The new capture is already stored, so the handler sees it through GetCapture. Capturing the
    // same window again sends nothing.
    if (old != nullptr && old != window && IsWindow(old))
        SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return old;
}

BOOL ReleaseCapture()
{
    ThreadInput& input = CurrentInput();
    const HWND old = input.capture;
    // Cleared before the message, so a handler that calls ReleaseCapture again finds nothing to
    // release and the calls do not recurse.
    input.capture = nullptr;
    if (old != nullptr && IsWindow(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    ThreadInput& input = CurrentInput();
    if (input.capture != nullptr && !IsWindow(input.capture)) input.capture = nullptr;
    return input.capture;
}

BOOL GetCursorPos(LPPOINT point)
{
    if (point == nullptr) return FALSE;
    std::lock_guard<std::mutex> lock(cursorMutex);
    *point = cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    // Only sets the point that GetCursorPos reports; no mouse message results.
    NoteCursor(POINT{x, y});
    return TRUE;
}

BOOL InvalidateRect(HWND window, LPCRECT, BOOL erase)
{
    if (window == nullptr) return FALSE;
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        WindowEntry* entry = EntryLocked(window);
        if (entry == nullptr) return FALSE;
        // The flag is only ever set here: a later call without `erase` does not withdraw an
        // earlier wish to erase. The rectangle argument is not used, so the whole client area
        // becomes due.
        if (erase) entry->needsErase = true;
    }
    NotePaintNeeded(window);
    return TRUE;
}

BOOL ValidateRect(HWND window, LPCRECT)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    WindowEntry* entry = EntryLocked(window);
    if (entry == nullptr) return FALSE;
    // Validates the whole window, whatever rectangle was passed. needsFramePaint is left alone, so
    // a WM_NCPAINT that is due stays due.
    entry->needsPaint = false;
    entry->needsErase = false;
    return TRUE;
}

BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL)
{
    std::lock_guard<std::mutex> lock(TableMutex());
    WindowEntry* entry = EntryLocked(window);
    if (entry == nullptr || !entry->needsPaint) {
        if (rect != nullptr) *rect = RECT{0, 0, 0, 0};
        return FALSE;
    }
    // No smaller region is tracked, so the update rectangle is the whole client area or empty.
    if (rect != nullptr) *rect = ClientRectLocked(entry);
    return TRUE;
}

BOOL UpdateWindow(HWND window)
{
    if (!IsWindow(window)) return FALSE;
    bool needs = false;
    {
        std::lock_guard<std::mutex> lock(TableMutex());
        const WindowEntry* entry = EntryLocked(window);
        needs = entry != nullptr && entry->needsPaint && (entry->style & WS_VISIBLE);
    }
    // Goes straight to the window procedure and not through the posted messages, with the mutex
    // released because painting calls back into the table. A hidden window keeps its flag until it
    // is shown.
    if (needs) SendMessageW(window, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL RedrawWindow(HWND window, LPCRECT rect, void*, UINT flags)
{
    if (!IsWindow(window)) return FALSE;
    if (flags & RDW_INVALIDATE) InvalidateRect(window, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
    if ((flags & RDW_INVALIDATE) && (flags & RDW_FRAME)) InvalidateFrame(window);
    if (flags & RDW_VALIDATE) ValidateRect(window, rect);
    // The children are only marked here, with RDW_UPDATENOW taken out, so that the whole tree is
    // marked before anything paints.
    if (flags & RDW_ALLCHILDREN)
        for (HWND child : ChildWindows(window)) RedrawWindow(child, nullptr, nullptr, flags & ~RDW_UPDATENOW);
    if (flags & RDW_UPDATENOW) {
        UpdateWindow(window);
        // The parent has painted by now, and its children follow with only the update flags, so
        // they are not invalidated a second time. ChildWindows returns a copy, so a paint handler
        // may add or destroy children during the loop.
        if (flags & RDW_ALLCHILDREN)
            for (HWND child : ChildWindows(window))
                RedrawWindow(child, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    return TRUE;
}
