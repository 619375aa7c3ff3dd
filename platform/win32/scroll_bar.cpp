// The standard scroll bars of a window's frame (scroll_bar.h): their values,
// when they show, how they are drawn and how a press on them scrolls.

#include "platform/win32/scroll_bar.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/win32/controls_internal.h"
#include "platform/win32/cursor.h"
#include "platform/win32/system_metrics.h"
#include "platform/win32/window_internal.h"

namespace win32_internal {

namespace {

// One bar's values.
struct Bar {
    // These defaults (0 to 100, no page, position 0) are also what a window without an entry
    // reads.
    int minimum = 0;
    int maximum = 100;
    UINT page = 0;
    int position = 0;
    int trackPosition = 0;  // where a drag holds the thumb
    bool tracking = false;  // a drag of the thumb is going on
    UINT disabledArrows = 0; // ESB_* as EnableScrollBar set them
};

// A window's two bars, SB_HORZ first.
struct Bars {
    Bar bar[2];
};

// The mutex and the map below are allocated once and never destroyed, so threads or destructors
// still running at exit can use them.
std::mutex& BarsMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

std::unordered_map<HWND, Bars>& AllBars()
{
    static auto* bars = new std::unordered_map<HWND, Bars>;
    return *bars;
}

bool IsBar(int which) { return which == SB_HORZ || which == SB_VERT; }

// Gives a copy, so the caller can work on one consistent set of values without the lock. Reading
// adds no entry for the window.
Bar ReadBar(HWND window, int which)
{
    std::lock_guard<std::mutex> lock(BarsMutex());
    auto found = AllBars().find(window);
    return found != AllBars().end() ? found->second.bar[which] : Bar{};
}

// Runs `change` on the window's bar under the lock; what it answers.
template <typename Change>
auto ChangeBar(HWND window, int which, Change change)
{
    // The mutex is not recursive: `change` must not call ReadBar or ChangeBar, nor send a message
    // whose handler could, or the thread would lock itself out. The first change of a window makes
    // its entry with the defaults.
    std::lock_guard<std::mutex> lock(BarsMutex());
    return change(AllBars()[window].bar[which]);
}

// The highest position: the range less all but one line of the page.
int LastPosition(const Bar& bar)
{
    // With a range of 0 to 100 and a page of 10 this is 100 - 9 = 91, where the page shows 91 to
    // 100. A page of 0 or 1 leaves the whole range. The outer max keeps the result from falling
    // below the minimum, which the clamp in Clamped relies on.
    return std::max(bar.minimum, bar.maximum - std::max(static_cast<int>(bar.page) - 1, 0));
}

int Clamped(const Bar& bar, int position) { return std::clamp(position, bar.minimum, LastPosition(bar)); }

// Whether the range has something to scroll.
bool CanScroll(const Bar& bar)
{
    // The range counts both ends: 0 to 9 is ten lines, so a page of 10 shows them all and cannot
    // scroll, while a page of 9 can. The sum is done in 64 bits because the difference of two ints
    // may not fit an int.
    return bar.maximum > bar.minimum &&
           static_cast<long long>(bar.page) <= static_cast<long long>(bar.maximum) - bar.minimum;
}

DWORD StyleBit(int which) { return which == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

// Shows or hides the bars `bits` names; WM_SIZE with the new client size when that changed the style.
void ShowBars(HWND window, DWORD bits, bool show)
{
    const DWORD style = StyleOf(window);
    const DWORD next = show ? (style | bits) : (style & ~bits);
    // Stopping here also ends the recursion when a WM_SIZE handler sets the scroll values again:
    // the second call finds the style already right and sends no further WM_SIZE.
    if (next == style) return;
    SetWindowLongPtrW(window, GWL_STYLE, static_cast<LONG_PTR>(static_cast<LONG>(next)));
    // Without bars the frame has nothing of its own to show.
    if (!(next & (WS_VSCROLL | WS_HSCROLL))) ForgetFramePicture(window);
    RECT client{};
    GetClientRect(window, &client);
    SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    InvalidateRect(window, nullptr, TRUE);
    InvalidateFrame(window);
}

// Runs `call` on the window's owner thread, as the calls that change a window do.
template <typename Call>
LRESULT OnOwner(HWND window, Call call)
{
    if (OnOwnerThread(window)) return call();
    // The call is handed over by the address of a local, so it must have finished running when
    // RunOnOwnerThread returns.
    return RunOnOwnerThread(
        window, [](void* context) -> LRESULT { return (*static_cast<Call*>(context))(); }, &call);
}

// ---- Layout ----

enum class Part { none, arrowBefore, pageBefore, thumb, pageAfter, arrowAfter };

// A bar's parts along its length, in pixels from its start.
struct Along {
    int length = 0;      // the whole bar
    int arrow = 0;       // each arrow button
    int trackStart = 0;  // the track, between the arrows
    int trackLength = 0;
    bool hasThumb = false;
    int thumbStart = 0;
    int thumbLength = 0;
};

int PositionSpan(const Bar& bar) { return LastPosition(bar) - bar.minimum; }

// Works out the parts from the bar's size and values; PaintBar, PartAt and Drag all rely on this
// one result, so what is drawn is what the mouse hits. Example: length 200, thickness 16, range 0
// to 99, page 25 gives arrows of 16 and a track of 168.
Along LayOut(int length, int thickness, const Bar& bar, bool enabled)
{
    Along along;
    along.length = length;
    // On a bar too short for two full arrows they share it: length 20 and thickness 16 give two
    // arrows of 10 and no track.
    along.arrow = std::min(thickness, length / 2);
    along.trackStart = along.arrow;
    along.trackLength = std::max(0, length - 2 * along.arrow);
    // Returning here leaves hasThumb false, and PartAt then answers none for the whole track; the
    // arrows keep their places.
    if (!enabled || !CanScroll(bar) || bar.disabledArrows == ESB_DISABLE_BOTH ||
        along.trackLength < SCROLL_MIN_THUMB)
        return along;
    const long long range = static_cast<long long>(bar.maximum) - bar.minimum + 1;
    // The thumb takes the page's share of the track: 168 * 25 / 100 = 42 in the example above.
    // Without a page it is as long as the bar is thick. The clamp keeps it big enough to grab and
    // no longer than the track.
    const int wanted = bar.page == 0 ? thickness : static_cast<int>(along.trackLength * static_cast<long long>(bar.page) / range);
    along.thumbLength = std::clamp(wanted, SCROLL_MIN_THUMB, along.trackLength);
    const int free = along.trackLength - along.thumbLength;
    const int span = PositionSpan(bar);
    // During a drag the thumb follows the mouse even if the window has not yet taken over the new
    // position.
    const int shown = bar.tracking ? bar.trackPosition : bar.position;
    // The position's share of the span is applied to the free part of the track. In the example
    // free is 126 and the span 75, so position 25 starts the thumb at 16 + 42 = 58, and position
    // 75 at 142, ending exactly at the track's end, 184.
    along.thumbStart = along.trackStart + (span > 0 ? static_cast<int>(static_cast<long long>(free) *
                                                                        (shown - bar.minimum) / span)
                                                    : 0);
    along.hasThumb = true;
    return along;
}

// The ranges are half-open and tested from the ends inwards. A place before or past the bar is
// none, as is every place on a hidden bar, whose length is 0.
Part PartAt(const Along& along, int at)
{
    if (at < 0 || at >= along.length) return Part::none;
    if (at < along.arrow) return Part::arrowBefore;
    if (at >= along.length - along.arrow) return Part::arrowAfter;
    if (!along.hasThumb) return Part::none;
    if (at < along.thumbStart) return Part::pageBefore;
    if (at < along.thumbStart + along.thumbLength) return Part::thumb;
    return Part::pageAfter;
}

// The rectangle of [start, start + length) along a bar that lies in `whole`.
RECT Piece(const RECT& whole, bool vertical, int start, int length)
{
    if (vertical) return RECT{whole.left, whole.top + start, whole.right, whole.top + start + length};
    return RECT{whole.left + start, whole.top, whole.left + start + length, whole.bottom};
}

// The bar's rectangle in window coordinates; empty when it is not shown.
RECT BarRect(HWND window, int which)
{
    RECT vertical{}, horizontal{}, corner{};
    ScrollBarRects(window, &vertical, &horizontal, &corner);
    return which == SB_VERT ? vertical : horizontal;
}

// Takes the bar's values from the caller instead of reading them again, so layout and caller work
// from the same copy even if another thread changes the bar meanwhile.
Along LayOutBar(HWND window, int which, const Bar& bar)
{
    const RECT rect = BarRect(window, which);
    const bool vertical = which == SB_VERT;
    const int length = vertical ? rect.bottom - rect.top : rect.right - rect.left;
    const int thickness = vertical ? rect.right - rect.left : rect.bottom - rect.top;
    return LayOut(length, thickness, bar, IsWindowEnabled(window) != FALSE);
}

// ---- Pressing ----

// A press on a bar of a window of this thread, from the button going down to its going up.
struct Press {
    // Null while no press is going on; the other fields count only when it is set.
    HWND window = nullptr;
    int which = SB_VERT;
    Part part = Part::none;
    int grab = 0; // from the thumb's start to the mouse, for a drag
};

// One press per thread. It is seen only by the thread that set it, so the press, mouse and paint
// calls for a window must run on the same thread.
thread_local Press press;

bool Pressed(HWND window, int which, Part part)
{
    return press.window == window && press.which == which && press.part == part;
}

// The message carries just the low 16 bits of the position: 70000 arrives as 4464. While the thumb
// is dragged, GetScrollInfo with SIF_TRACKPOS gives the whole value. The zero lParam marks a
// window's own bar, as opposed to a scroll bar control.
void SendScroll(HWND window, int which, WORD code, int position)
{
    SendMessageW(window, which == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
                 MAKEWPARAM(code, static_cast<WORD>(position)), 0);
}

// The mouse's place along the bar, from a client point or a screen point.
int MouseAlong(HWND window, int which, POINT point, bool screen)
{
    if (!screen) ClientToScreen(window, &point);
    RECT outer{};
    GetWindowRect(window, &outer);
    const RECT rect = BarRect(window, which);
    // Bar rectangles are relative to the window's outer corner, so that corner is taken off first:
    // with the window at y 100 and the bar's top at 30, a mouse at screen y 180 is 50 along the
    // bar.
    return which == SB_VERT ? point.y - outer.top - rect.top : point.x - outer.left - rect.left;
}

// Turns the mouse's place back into a position, the reverse of LayOut. It changes only
// trackPosition; the position itself moves when the window sets it in answer to the messages.
void Drag(HWND window, int which, int along)
{
    Bar bar = ReadBar(window, which);
    const Along layout = LayOutBar(window, which, bar);
    // The thumb can vanish in mid-drag, as when the window is disabled or its range shrinks; the
    // last tracked position then stays.
    if (!layout.hasThumb) return;
    const int free = layout.trackLength - layout.thumbLength;
    // Taking off the grab offset keeps the same spot of the thumb under the mouse, and the clamp
    // stops the thumb at the track's ends.
    const int start = std::clamp(along - press.grab, layout.trackStart, layout.trackStart + free);
    const int span = PositionSpan(bar);
    // Adding half of free rounds to the nearest position: with free 126 and span 75, an offset of
    // 43 gives (3225 + 63) / 126 = 26, where plain division would give 25.
    const int position =
        bar.minimum + (free > 0 ? static_cast<int>((static_cast<long long>(start - layout.trackStart) * span +
                                                    free / 2) / free)
                                : 0);
    const bool moved = ChangeBar(window, which, [position](Bar& b) {
        const bool changed = b.trackPosition != position;
        b.trackPosition = position;
        return changed;
    });
    // Mouse moves that stay within one position send nothing. The message goes out after the lock
    // is released, since its handler may well set the scroll values.
    if (!moved) return;
    InvalidateFrame(window);
    SendScroll(window, which, SB_THUMBTRACK, position);
}

void Release(HWND window, int which)
{
    const Part part = press.part;
    // The press is cleared before any message goes out, so handlers find no press going on. The
    // part is saved first because it decides what to send.
    press = Press{};
    ReleaseCapture();
    if (part == Part::thumb) {
        // Tracking ends before the message, so from here on the thumb is drawn at the bar's own
        // position. A window that does not set that position in answer sees the thumb go back to
        // where it was.
        const int position = ChangeBar(window, which, [](Bar& b) {
            b.tracking = false;
            return b.trackPosition;
        });
        SendScroll(window, which, SB_THUMBPOSITION, position);
    }
    // Ends the press on every part; after a thumb drag it follows SB_THUMBPOSITION.
    SendScroll(window, which, SB_ENDSCROLL, 0);
    InvalidateFrame(window);
}

// ---- Drawing ----

void Fill(HDC dc, const RECT& rect, int colourIndex) { FillRect(dc, &rect, GetSysColorBrush(colourIndex)); }

void DrawArrowButton(HDC dc, RECT rect, UINT direction, bool pressed, bool enabled)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    DrawFrameControl(dc, &rect, DFC_SCROLL,
                     direction | (pressed ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
}

void PaintBar(HWND window, HDC dc, int which)
{
    const RECT rect = BarRect(window, which);
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    const Bar bar = ReadBar(window, which);
    const bool vertical = which == SB_VERT;
    const Along along = LayOutBar(window, which, bar);
    // A bar that is shown but has nothing to scroll, or whose window is disabled, is drawn with
    // both arrows greyed.
    const bool usable = IsWindowEnabled(window) && CanScroll(bar);
    Fill(dc, Piece(rect, vertical, along.trackStart, along.trackLength), COLOR_SCROLLBAR);
    if (along.hasThumb) {
        // While a page area is held, the track on that side of the thumb is darkened. The area is
        // laid out afresh at each paint, so it shrinks as the thumb moves towards the mouse.
        if (Pressed(window, which, Part::pageBefore))
            Fill(dc, Piece(rect, vertical, along.trackStart, along.thumbStart - along.trackStart), COLOR_3DDKSHADOW);
        if (Pressed(window, which, Part::pageAfter)) {
            const int after = along.thumbStart + along.thumbLength;
            Fill(dc, Piece(rect, vertical, after, along.trackStart + along.trackLength - after), COLOR_3DDKSHADOW);
        }
        RECT thumb = Piece(rect, vertical, along.thumbStart, along.thumbLength);
        DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
    DrawArrowButton(dc, Piece(rect, vertical, 0, along.arrow), vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT,
                    Pressed(window, which, Part::arrowBefore), usable && !(bar.disabledArrows & ESB_DISABLE_LTUP));
    DrawArrowButton(dc, Piece(rect, vertical, along.length - along.arrow, along.arrow),
                    vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT, Pressed(window, which, Part::arrowAfter),
                    usable && !(bar.disabledArrows & ESB_DISABLE_RTDN));
}

// ---- The calls, on the owner thread ----

int SetInfo(HWND window, int which, SCROLLINFO info, BOOL redraw)
{
    const UINT mask = info.fMask;
    // Range and page are settled before the position, because its limit depends on both. With
    // range 0 to 100 and page 10, a position of 150 is stored as 91; cutting the range to 0 to 50
    // later moves it to 41, even though no position was given.
    const int position = ChangeBar(window, which, [&info, mask](Bar& bar) {
        if (mask & SIF_RANGE) {
            bar.minimum = info.nMin;
            // A reversed range collapses to its minimum, so the range below is at least 1.
            bar.maximum = std::max(info.nMin, info.nMax);
        }
        if (mask & SIF_PAGE) bar.page = info.nPage;
        const long long range = static_cast<long long>(bar.maximum) - bar.minimum + 1;
        if (bar.page > range) bar.page = static_cast<UINT>(range);
        if (mask & SIF_POS) bar.position = info.nPos;
        bar.position = Clamped(bar, bar.position);
        bar.trackPosition = Clamped(bar, bar.trackPosition);
        return bar.position;
    });
    // Setting only the position never shows or hides the bar. Otherwise the bar shows when there
    // is something to scroll; SIF_DISABLENOSCROLL keeps it on show, greyed, when there is not.
    // This runs outside the lock because ShowBars sends WM_SIZE.
    if (mask & (SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL)) {
        const bool needed = CanScroll(ReadBar(window, which));
        ShowBars(window, StyleBit(which), needed || (mask & SIF_DISABLENOSCROLL));
    }
    // The style is read again since ShowBars may just have hidden the bar.
    if (redraw && (StyleOf(window) & StyleBit(which))) InvalidateFrame(window);
    return position;
}

} // namespace

void PaintScrollBars(HWND window, HDC windowDc)
{
    RECT vertical{}, horizontal{}, corner{};
    ScrollBarRects(window, &vertical, &horizontal, &corner);
    PaintBar(window, windowDc, SB_VERT);
    PaintBar(window, windowDc, SB_HORZ);
    if (corner.right > corner.left) Fill(windowDc, corner, COLOR_BTNFACE);
}

// Starts a press: finds the part under the mouse, takes the capture and scrolls once, or begins a
// drag. Any hit other than HTVSCROLL counts as the horizontal bar. Later mouse messages reach the
// press through ScrollBarTakesMouse.
void PressScrollBar(HWND window, int hit, POINT screen)
{
    const int which = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
    if (!IsWindowEnabled(window) || press.window != nullptr) return;
    const Bar bar = ReadBar(window, which);
    const Along along = LayOutBar(window, which, bar);
    const int at = MouseAlong(window, which, screen, true);
    const Part part = PartAt(along, at);
    const bool arrowOff = (part == Part::arrowBefore && (bar.disabledArrows & ESB_DISABLE_LTUP)) ||
                          (part == Part::arrowAfter && (bar.disabledArrows & ESB_DISABLE_RTDN));
    if (part == Part::none || !CanScroll(bar) || arrowOff) return;
    // The press is recorded before the capture and the scroll message, so a repaint during the
    // handler already draws the part as pressed. The grab offset has meaning only for the thumb.
    press = Press{window, which, part, at - along.thumbStart};
    SetCapture(window);
    InvalidateFrame(window);
    switch (part) {
    // The horizontal bar uses the same codes, since SB_LINELEFT and SB_PAGELEFT equal SB_LINEUP
    // and SB_PAGEUP, and likewise to the right. The window moves the position itself in its
    // handler.
    case Part::arrowBefore: SendScroll(window, which, SB_LINEUP, 0); break;
    case Part::arrowAfter: SendScroll(window, which, SB_LINEDOWN, 0); break;
    case Part::pageBefore: SendScroll(window, which, SB_PAGEUP, 0); break;
    case Part::pageAfter: SendScroll(window, which, SB_PAGEDOWN, 0); break;
    case Part::thumb:
        ChangeBar(window, which, [](Bar& b) {
            b.tracking = true;
            // Starting from the present position keeps the thumb still until the mouse moves;
            // otherwise it would jump to where an earlier drag ended.
            b.trackPosition = b.position;
            return 0;
        });
        break;
    case Part::none: break;
    }
}

// Answers true when the message belonged to the press and must not go on to the window. Messages
// that neither move the mouse nor release the left button are left to the caller.
bool ScrollBarTakesMouse(const MSG& msg)
{
    if (press.window == nullptr || msg.hwnd != press.window) return false;
    if (GetCapture() != press.window) {
        // The capture was taken away: the press ends without a word.
        ChangeBar(press.window, press.which, [](Bar& b) { return b.tracking = false; });
        InvalidateFrame(press.window);
        press = Press{};
        return false;
    }
    // Non-client mouse messages carry screen points, the others client points.
    const bool screen = msg.message == WM_NCMOUSEMOVE || msg.message == WM_NCLBUTTONUP;
    const POINT point{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    const HWND window = press.window;
    const int which = press.which;
    switch (msg.message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
        if (press.part == Part::thumb) Drag(window, which, MouseAlong(window, which, point, screen));
        return true;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        // The place of release is tracked before Release reads trackPosition, so the final
        // position is right even if no move message came just before. This may send one last
        // SB_THUMBTRACK.
        if (press.part == Part::thumb) Drag(window, which, MouseAlong(window, which, point, screen));
        Release(window, which);
        return true;
    default: return false;
    }
}

void ForgetScrollBars(HWND window)
{
    // Only a press of the calling thread can be cleared. Without the erase below, a later window
    // given the same handle would start with this one's values.
    if (press.window == window) press = Press{};
    std::lock_guard<std::mutex> lock(BarsMutex());
    AllBars().erase(window);
}

} // namespace win32_internal

using namespace win32_internal;

int SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    if (!IsWindow(window) || !IsBar(bar) || info == nullptr) return 0;
    // The values are copied before the owner thread takes over, so the work there does not depend
    // on the caller's structure.
    const SCROLLINFO copy = *info;
    return static_cast<int>(OnOwner(window, [=] { return static_cast<LRESULT>(SetInfo(window, bar, copy, redraw)); }));
}

BOOL GetScrollInfo(HWND window, int bar, LPSCROLLINFO info)
{
    // A wrong cbSize is refused before anything is written. Fields whose flag is not set are left
    // as the caller had them.
    if (!IsWindow(window) || !IsBar(bar) || info == nullptr || info->cbSize != sizeof(SCROLLINFO)) return FALSE;
    const Bar values = ReadBar(window, bar);
    if (info->fMask & SIF_RANGE) {
        info->nMin = values.minimum;
        info->nMax = values.maximum;
    }
    if (info->fMask & SIF_PAGE) info->nPage = values.page;
    if (info->fMask & SIF_POS) info->nPos = values.position;
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = values.tracking ? values.trackPosition : values.position;
    return TRUE;
}

int SetScrollPos(HWND window, int bar, int position, BOOL redraw)
{
    if (!IsWindow(window) || !IsBar(bar)) return 0;
    // Read first, because SetScrollInfo answers with the new position after clamping, while this
    // call answers with the old one.
    const int before = ReadBar(window, bar).position;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, position, 0};
    SetScrollInfo(window, bar, &info, redraw);
    return before;
}

int GetScrollPos(HWND window, int bar)
{
    if (!IsWindow(window) || !IsBar(bar)) return 0;
    return ReadBar(window, bar).position;
}

BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw)
{
    if (!IsWindow(window) || !IsBar(bar)) return FALSE;
    // The page is kept and the position brought into the new range. An empty range such as 0 to 0
    // also hides the bar, as SetInfo finds nothing to scroll.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, minimum, maximum, 0, 0, 0};
    SetScrollInfo(window, bar, &info, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND window, int bar, LPINT minimum, LPINT maximum)
{
    if (!IsWindow(window) || !IsBar(bar) || minimum == nullptr || maximum == nullptr) return FALSE;
    const Bar values = ReadBar(window, bar);
    *minimum = values.minimum;
    *maximum = values.maximum;
    return TRUE;
}

BOOL ShowScrollBar(HWND window, int bar, BOOL show)
{
    if (!IsWindow(window) || (!IsBar(bar) && bar != SB_BOTH)) return FALSE;
    // Both bits go into one style change, so SB_BOTH causes a single WM_SIZE. The bar's values are
    // untouched, and a later change of range or page decides anew whether it shows.
    const DWORD bits = bar == SB_BOTH ? (WS_VSCROLL | WS_HSCROLL) : StyleBit(bar);
    OnOwner(window, [=] {
        ShowBars(window, bits, show != FALSE);
        return LRESULT{0};
    });
    return TRUE;
}

BOOL EnableScrollBar(HWND window, int bar, UINT arrows)
{
    if (!IsWindow(window) || (!IsBar(bar) && bar != SB_BOTH) || arrows > ESB_DISABLE_BOTH) return FALSE;
    bool changed = false;
    for (int which : {SB_HORZ, SB_VERT}) {
        if (bar != SB_BOTH && bar != which) continue;
        // The new arrows are stored in either case; the exchange only tells whether they differ
        // from the old. Setting the same arrows twice therefore gives FALSE the second time.
        // ESB_DISABLE_BOTH also takes away the thumb, in LayOut.
        changed |= ChangeBar(window, which, [arrows](Bar& b) { return std::exchange(b.disabledArrows, arrows) != arrows; });
    }
    if (changed) InvalidateFrame(window);
    return changed ? TRUE : FALSE;
}
