// The slider (track bar), spin (up-down) and progress bar classes: a position
// in a range.

#include <algorithm>
#include <string>
#include <utility>

#include "platform/win32/controls_internal.h"
#include "platform/win32/dialog.h"

namespace win32_internal {

namespace {

// What one slider remembers between messages. Each change of the position or of an end clamps the
// position again, so it stays between the two ends, whichever of them is the greater.
struct SliderState {
    int minimum = 0;
    int maximum = 100;
    int position = 0;
    int page = 20;
    int line = 1;
    int frequency = 1;
    // Kept as given, duplicates included. A later change of range leaves them here; TicCount and
    // TickPositions pass over those not strictly between the ends.
    std::vector<int> tics; // set with TBM_SETTIC
    bool dragging = false; // the thumb is held
    int grab = 0;          // from the thumb's centre to the mouse, along the channel, while held
    bool focused = false;
};

// What one spin remembers between messages. The lower end may be the greater number, so code that
// compares with the ends must sort them first, as Spin and Clamp do.
struct SpinState {
    int lower = 100; // the standard control's range runs from 100 down to 0
    int upper = 0;
    int position = 0;
    HWND buddy = nullptr;
    int base = 10;
    std::vector<UDACCEL> accel{{0, 1}};
    int pressed = 0; // the arrow held down: 1 the up (or right) one, -1 the down (or left) one
};

// What one progress bar remembers between messages. CLR_DEFAULT is stored as it is and turned into
// a system colour at each paint, so the bar follows a change of the system colours.
struct ProgressState {
    int minimum = 0;
    int maximum = 100;
    int step = 10;
    int position = 0;
    COLORREF bar = CLR_DEFAULT;
    COLORREF background = CLR_DEFAULT;
};

// Accepts the ends in either order, since a spin may run from 100 down to 0 and std::clamp is
// undefined when low exceeds high: Clamp(120, 100, 0) gives 100. The value is 64 bits wide so that
// callers can add a step to a position near the limits of int and clamp the sum.
int Clamp(long long value, int low, int high)
{
    if (low > high) std::swap(low, high);
    return static_cast<int>(std::clamp<long long>(value, low, high));
}

// Carries out one keyboard step as a whole gesture. The position is stored before the notices go
// out, so a parent that asks for it with TBM_GETPOS gets the new one. The notices are sent even
// when the clamp left the position where it was.
void SlideTo(HWND slider, SliderState& state, int position, WORD code)
{
    const bool vertical = (StyleOf(slider) & TBS_VERT) != 0;
    state.position = Clamp(position, state.minimum, state.maximum);
    InvalidateRect(slider, nullptr, TRUE);
    NotifyScroll(slider, vertical, code, state.position);
    NotifyScroll(slider, vertical, TB_ENDTRACK, 0);
}

// Counts what TickPositions would list, so the two must follow the same rules. With range 0 to
// 100, TBS_AUTOTICKS and frequency 20, the loop adds 20, 40, 60 and 80, and the answer is 6 with
// the ends. A tick set by hand at 40 counts once more.
int TicCount(HWND slider, const SliderState& state)
{
    const DWORD style = StyleOf(slider);
    if (style & TBS_NOTICKS) return 0;
    int count = 2; // the two ends
    if ((style & TBS_AUTOTICKS) && state.frequency > 0)
        for (int p = state.minimum + state.frequency; p < state.maximum; p += state.frequency) ++count;
    for (int tic : state.tics)
        if (tic > state.minimum && tic < state.maximum) ++count;
    return count;
}

// Presses a spin arrow: UDN_DELTAPOS (a non-zero answer cancels), the new position, the buddy's text, then the
// scroll messages.
void Spin(HWND spin, SpinState& state, bool up)
{
    // Up means towards the upper end, which may be the smaller number: with the initial range, 100
    // down to 0, the up arrow subtracts 1.
    const int towardsUpper = state.upper >= state.lower ? 1 : -1;
    NMUPDOWN change{};
    change.iPos = state.position;
    change.iDelta = up ? towardsUpper : -towardsUpper;
    // The parent is asked before anything changes. iDelta is read again after the call, so a
    // parent that writes 5 there makes this step 5.
    if (NotifyParent(spin, UDN_DELTAPOS, &change.hdr) != 0) return;
    long long next = static_cast<long long>(state.position) + change.iDelta;
    const int low = std::min(state.lower, state.upper);
    const int high = std::max(state.lower, state.upper);
    // Wrapping lands on the opposite end itself and drops the excess: in 0 to 100, 98 plus 5 gives
    // 0, not 2. Without UDS_WRAP the clamp below stops at the end.
    if ((StyleOf(spin) & UDS_WRAP) && (next < low || next > high)) next = next < low ? high : low;
    state.position = Clamp(next, low, high);
    if ((StyleOf(spin) & UDS_SETBUDDYINT) && state.buddy != nullptr)
        SetWindowTextW(state.buddy, std::to_wstring(state.position).c_str());
    const bool horizontal = (StyleOf(spin) & UDS_HORZ) != 0;
    // Sent after the buddy's text is set, so a parent that reads the buddy on this message finds
    // the new number.
    NotifyScroll(spin, !horizontal, SB_THUMBPOSITION, state.position);
    NotifyScroll(spin, !horizontal, SB_ENDSCROLL, state.position);
}

// ---- Sliders: layout, drawing, the mouse ----

bool Vertical(HWND slider) { return (StyleOf(slider) & TBS_VERT) != 0; }

// A slider's parts, along its channel (x for a horizontal slider, y for a vertical one) and across it.
struct SliderLayout {
    int start = 0, end = 0;        // where the thumb's centre stands at the minimum and at the maximum
    int across = 0;                // the thumb's and the channel's centre line
    // Client coordinates, already turned to the slider's direction; right and bottom lie one past
    // the last pixel.
    RECT channel{}, thumb{};
    int tickNear = -1, tickFar = -1; // where tick marks start across, before and after the thumb (-1: none)
};

// Works out the parts along and across the channel, the same way for both directions, and turns
// them into x and y at the end. Painting and the mouse both use it, so a press is tested against
// the thumb where it is drawn.
SliderLayout LayOutSlider(HWND slider, const SliderState& state, int position)
{
    RECT client{};
    GetClientRect(slider, &client);
    const bool vertical = Vertical(slider);
    const DWORD style = StyleOf(slider);
    const int length = vertical ? client.bottom : client.right, depth = vertical ? client.right : client.bottom;
    const bool ticks = !(style & TBS_NOTICKS);
    const bool before = ticks && (style & (TBS_TOP | TBS_BOTH)); // above, or left of, the channel
    // Without TBS_TOP or TBS_BOTH the ticks stand after the thumb: below it, or to its right in a
    // vertical slider.
    const bool after = ticks && (!(style & TBS_TOP) || (style & TBS_BOTH));
    const int room = SLIDER_TICK_SPACE;
    // The thumb gets the depth left by the tick margins and 4 spare pixels, but at least 8, so in
    // a very shallow control it can reach past the client area. SLIDER_THUMB_DEPTH must not be
    // below 8, since std::clamp needs ordered bounds.
    const int thumbDepth =
        std::clamp(depth - (before ? room : 0) - (after ? room : 0) - 4, 8, SLIDER_THUMB_DEPTH);
    SliderLayout layout;
    // Centres the thumb in the depth outside the tick margins: with no ticks, a depth of 30 and a
    // thumb 20 deep, top is 5.
    const int top = (before ? room : 0) + std::max(0, (depth - (before ? room : 0) - (after ? room : 0) - thumbDepth) / 2);
    layout.across = top + thumbDepth / 2;
    layout.start = SLIDER_THUMB_LENGTH / 2 + 2;
    // In a control shorter than the thumb needs, the end falls back to the start, so the travel is
    // 0 and not negative; PositionAt tests for that.
    layout.end = std::max(layout.start, length - SLIDER_THUMB_LENGTH / 2 - 3);
    const long long span = static_cast<long long>(state.maximum) - state.minimum;
    // A linear map from range to travel, multiplied in 64 bits: in 0 to 100 over 200 pixels,
    // position 25 stands 50 pixels past the start. An empty range puts the thumb at the start and
    // avoids a division by 0.
    const int centre = layout.start + (span > 0 ? static_cast<int>((layout.end - layout.start) *
                                                                     (static_cast<long long>(position) - state.minimum) / span)
                                                 : 0);
    // The a values run along the channel and the c values across it; a vertical slider swaps them.
    auto oriented = [vertical](int a0, int c0, int a1, int c1) {
        return vertical ? RECT{c0, a0, c1, a1} : RECT{a0, c0, a1, c1};
    };
    layout.channel = oriented(layout.start - 3, layout.across - 2, layout.end + 4, layout.across + 2);
    // The extra 1 makes up for the exclusive edge, so the thumb reaches equally far on both sides
    // of its centre pixel.
    layout.thumb = oriented(centre - SLIDER_THUMB_LENGTH / 2, top, centre + SLIDER_THUMB_LENGTH / 2 + 1, top + thumbDepth);
    // Near marks end 2 pixels before the thumb, and far marks begin 2 pixels after it.
    if (before) layout.tickNear = top - 2 - SLIDER_TICK_LENGTH;
    if (after) layout.tickFar = top + thumbDepth + 2;
    return layout;
}

// Where the thumb's centre stands for a position.
int TickAt(const SliderLayout& layout, const SliderState& state, int position)
{
    // The same formula as for the thumb in LayOutSlider. Change both together, or the marks no
    // longer line up with the thumb's centre.
    const long long span = static_cast<long long>(state.maximum) - state.minimum;
    return layout.start + (span > 0 ? static_cast<int>((layout.end - layout.start) *
                                                       (static_cast<long long>(position) - state.minimum) / span)
                                    : 0);
}

// The position whose thumb centre stands nearest a point along the channel.
int PositionAt(const SliderLayout& layout, const SliderState& state, int along)
{
    const int width = layout.end - layout.start;
    // With no travel there is nothing to divide by, and each point means the minimum.
    if (width <= 0) return state.minimum;
    const long long span = static_cast<long long>(state.maximum) - state.minimum;
    const long long offset = std::clamp(along - layout.start, 0, width);
    // Adding half the width rounds to the nearest position. In 0 to 10 over 200 pixels, positions
    // lie 20 pixels apart: offset 29 gives (290 + 100) / 200 = 1, and offset 30 gives 2.
    return Clamp(state.minimum + (offset * span + width / 2) / width, state.minimum, state.maximum);
}

// Lists the marks to draw, in no sorted order: the automatic ones come before those set by hand,
// and the maximum is last. A position may occur twice, which draws the same mark again.
std::vector<int> TickPositions(HWND slider, const SliderState& state)
{
    std::vector<int> ticks;
    if (StyleOf(slider) & TBS_NOTICKS) return ticks;
    ticks.push_back(state.minimum);
    // A frequency of 0 would keep the loop from advancing, hence the test. Counting in 64 bits
    // lets the sum pass a maximum near the limit of int and end the loop.
    if ((StyleOf(slider) & TBS_AUTOTICKS) && state.frequency > 0)
        for (long long p = static_cast<long long>(state.minimum) + state.frequency; p < state.maximum; p += state.frequency)
            ticks.push_back(static_cast<int>(p));
    for (int tic : state.tics)
        if (tic > state.minimum && tic < state.maximum) ticks.push_back(tic);
    ticks.push_back(state.maximum);
    return ticks;
}

// The channel sunken across the slider, the ticks beside it, the raised thumb at the position (held: drawn
// pressed in), a focus rectangle round the client area while focused; a disabled slider's ticks are
// COLOR_BTNSHADOW and its thumb flat.
void PaintSlider(HWND slider, const SliderState& state)
{
    ControlPainter painter(slider);
    HDC dc = painter.dc();
    if (dc == nullptr) return;
    RECT client = painter.client();
    FillRect(dc, &client, ControlBrush(slider, dc, WM_CTLCOLORSTATIC));
    const bool enabled = IsWindowEnabled(slider) != FALSE, vertical = Vertical(slider);
    const SliderLayout layout = LayOutSlider(slider, state, state.position);
    // Drawn from back to front: the thumb comes after the channel because it covers part of it.
    RECT channel = layout.channel;
    DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
    HBRUSH tickBrush = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_BTNSHADOW);
    for (int position : TickPositions(slider, state)) {
        const int at = TickAt(layout, state, position);
        // One position gives up to two marks, one for each side that has ticks.
        for (int from : {layout.tickNear, layout.tickFar}) {
            if (from < 0) continue;
            const RECT tick = vertical ? RECT{from, at, from + SLIDER_TICK_LENGTH, at + 1}
                                       : RECT{at, from, at + 1, from + SLIDER_TICK_LENGTH};
            FillRect(dc, &tick, tickBrush);
        }
    }
    RECT thumb = layout.thumb;
    if (enabled)
        DrawEdge(dc, &thumb, state.dragging ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
    else
        DrawEdge(dc, &thumb, BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
    // Comes last so that no other part is painted over it.
    if (state.focused) DrawFocusRect(dc, &client);
}

// A press on the thumb holds it (moves send TB_THUMBTRACK, the release TB_THUMBPOSITION); elsewhere on the
// channel it pages towards the point (TB_PAGEUP or TB_PAGEDOWN). The release ends with TB_ENDTRACK.
void SliderMouse(HWND slider, SliderState& state, UINT message, POINT point)
{
    if (!IsWindowEnabled(slider)) return;
    const bool vertical = Vertical(slider);
    const int along = vertical ? point.y : point.x;
    // Laid out from the position before this message, which is where the user sees the thumb.
    const SliderLayout layout = LayOutSlider(slider, state, state.position);
    const int centre = TickAt(layout, state, state.position);
    switch (message) {
    case WM_LBUTTONDOWN: {
        SetFocus(slider);
        // With the capture, moves and the release arrive even when the mouse has left the slider.
        // It also marks the press as taken here: the release is ignored without it.
        SetCapture(slider);
        const RECT& t = layout.thumb;
        if (point.x >= t.left && point.x < t.right && point.y >= t.top && point.y < t.bottom) {
            state.dragging = true;
            // Keeps the thumb from jumping to the mouse. Pressed 3 pixels past its centre, grab is
            // 3, and a later move to 83 asks for the position nearest 80.
            state.grab = along - centre;
            InvalidateRect(slider, nullptr, TRUE);
            return;
        }
        // The side of the thumb's centre decides the direction, and one press moves one page.
        // dragging stays false, so moves that follow do nothing until the release.
        const int page = along < centre ? -state.page : state.page;
        state.position = Clamp(static_cast<long long>(state.position) + page, state.minimum, state.maximum);
        InvalidateRect(slider, nullptr, TRUE);
        NotifyScroll(slider, vertical, page < 0 ? TB_PAGEUP : TB_PAGEDOWN, state.position);
        return;
    }
    case WM_MOUSEMOVE: {
        if (!state.dragging) return;
        const int position = PositionAt(layout, state, along - state.grab);
        // Several pixels can stand for one position, so a move is announced only when the position
        // changes.
        if (position == state.position) return;
        state.position = position;
        InvalidateRect(slider, nullptr, TRUE);
        NotifyScroll(slider, vertical, TB_THUMBTRACK, state.position);
        return;
    }
    case WM_LBUTTONUP:
        if (GetCapture() != slider) return;
        if (state.dragging) {
            // Cleared before ReleaseCapture, so the WM_CAPTURECHANGED it causes finds no drag left
            // to end.
            state.dragging = false;
            InvalidateRect(slider, nullptr, TRUE);
            NotifyScroll(slider, vertical, TB_THUMBPOSITION, state.position);
        }
        NotifyScroll(slider, vertical, TB_ENDTRACK, 0);
        ReleaseCapture();
        return;
    default: return;
    }
}

// ---- Spins ----

bool Horizontal(HWND spin) { return (StyleOf(spin) & UDS_HORZ) != 0; }

// The two arrow buttons: up above down, or down (left) beside up (right) with UDS_HORZ.
void SpinButtons(HWND spin, RECT* up, RECT* down)
{
    RECT client{};
    GetClientRect(spin, &client);
    if (Horizontal(spin)) {
        // An odd width gives its extra pixel to the up button: 17 splits into 8 for down and 9 for
        // up.
        const LONG middle = client.right / 2;
        *down = RECT{0, 0, middle, client.bottom};
        *up = RECT{middle, 0, client.right, client.bottom};
    } else {
        // Here the down button is the second one and gets the extra pixel of an odd height.
        const LONG middle = client.bottom / 2;
        *up = RECT{0, 0, client.right, middle};
        *down = RECT{0, middle, client.right, client.bottom};
    }
}

// The two buttons cover the client area between them, so no background is filled first. The sign
// of pressed selects the one drawn pushed.
void PaintSpin(HWND spin, const SpinState& state)
{
    ControlPainter painter(spin);
    HDC dc = painter.dc();
    if (dc == nullptr) return;
    RECT up{}, down{};
    SpinButtons(spin, &up, &down);
    const UINT inactive = IsWindowEnabled(spin) ? 0 : DFCS_INACTIVE;
    const bool horizontal = Horizontal(spin);
    DrawFrameControl(dc, &up, DFC_SCROLL,
                     (horizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLUP) | (state.pressed > 0 ? DFCS_PUSHED : 0) | inactive);
    DrawFrameControl(dc, &down, DFC_SCROLL,
                     (horizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLDOWN) | (state.pressed < 0 ? DFCS_PUSHED : 0) |
                         inactive);
}

} // namespace

// Answers a slider's messages from its state. The shared pointer keeps that state alive to the end
// of the call, even if a parent destroys the slider while being notified. Changes made with the
// TBM_ messages are not announced to the parent; those made by keys, the mouse or WM_USERACTION
// are.
LRESULT TrackbarProc(HWND slider, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<SliderState> state = ControlState<SliderState>(slider);
    if (!state) return DefWindowProcW(slider, message, wParam, lParam);
    switch (message) {
    case TBM_GETPOS: return state->position;
    case TBM_GETRANGEMIN: return state->minimum;
    case TBM_GETRANGEMAX: return state->maximum;
    case TBM_SETPOS:
        state->position = Clamp(lParam, state->minimum, state->maximum);
        // Here wParam is just the redraw flag: with 0 the new position is stored and shows at the
        // next paint.
        if (wParam) InvalidateRect(slider, nullptr, TRUE);
        return 0;
    case TBM_SETRANGE:
        // The words are read as signed, so 0xFFF6 is -10 and not 65526. Ends that need more than
        // 16 bits go through TBM_SETRANGEMIN and TBM_SETRANGEMAX.
        state->minimum = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        state->maximum = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
        state->position = Clamp(state->position, state->minimum, state->maximum);
        if (wParam) InvalidateRect(slider, nullptr, TRUE);
        return 0;
    case TBM_SETRANGEMIN:
        state->minimum = static_cast<int>(lParam);
        // Setting one end at a time can leave the minimum above the maximum for a while. From 0 to
        // 100 at position 50, a new minimum of 200 clamps to between 100 and 200, giving 100; a
        // maximum of 300 then moves it to 200.
        state->position = Clamp(state->position, state->minimum, state->maximum);
        if (wParam) InvalidateRect(slider, nullptr, TRUE);
        return 0;
    case TBM_SETRANGEMAX:
        state->maximum = static_cast<int>(lParam);
        state->position = Clamp(state->position, state->minimum, state->maximum);
        if (wParam) InvalidateRect(slider, nullptr, TRUE);
        return 0;
    case TBM_SETTIC:
        // Both ends are accepted, but a tick there adds nothing, as the ends have marks of their
        // own.
        if (lParam < state->minimum || lParam > state->maximum) return FALSE;
        state->tics.push_back(static_cast<int>(lParam));
        InvalidateRect(slider, nullptr, TRUE);
        return TRUE;
    case TBM_CLEARTICS:
        state->tics.clear();
        if (wParam) InvalidateRect(slider, nullptr, TRUE);
        return 0;
    case TBM_GETNUMTICS: return TicCount(slider, *state);
    case TBM_SETTICFREQ:
        state->frequency = static_cast<int>(wParam);
        InvalidateRect(slider, nullptr, TRUE);
        return 0;
    // Stores the new size and answers the one it replaces.
    case TBM_SETPAGESIZE: return std::exchange(state->page, static_cast<int>(lParam));
    case TBM_GETPAGESIZE: return state->page;
    case TBM_SETLINESIZE: return std::exchange(state->line, static_cast<int>(lParam));
    case TBM_GETLINESIZE: return state->line;
    case WM_KEYDOWN:
        // Down raises the position just as Right does, which suits a vertical slider too, where
        // the maximum is at the bottom.
        if (wParam == VK_RIGHT || wParam == VK_DOWN)
            SlideTo(slider, *state, state->position + state->line, TB_LINEDOWN);
        if (wParam == VK_LEFT || wParam == VK_UP) SlideTo(slider, *state, state->position - state->line, TB_LINEUP);
        return 0;
    // Tells the dialog to leave the arrow keys to the slider instead of moving the focus with
    // them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_PAINT: PaintSlider(slider, *state); return 0;
    case WM_ENABLE: InvalidateRect(slider, nullptr, TRUE); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        state->focused = message == WM_SETFOCUS;
        InvalidateRect(slider, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    // The coordinates are signed: while the mouse is captured, a point left of or above the slider
    // is negative.
    case WM_LBUTTONUP: SliderMouse(slider, *state, message, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_CAPTURECHANGED:
        // The capture can be lost during a drag. The thumb is let go where it stands, and no
        // notice is sent.
        if (state->dragging) {
            state->dragging = false;
            InvalidateRect(slider, nullptr, TRUE);
        }
        return 0;
    case WM_USERACTION: {
        // UA_QUERY is a flag on top of the action: with it the slider just tells whether it takes
        // the action and changes nothing. Without it, lParam is the position to drag to.
        const bool takes = (wParam & ~UA_QUERY) == UA_SLIDE;
        if (wParam & UA_QUERY) return takes ? 1 : 0;
        if (!takes) return 0;
        // A drag: the thumb follows, is let go, and the slider releases the mouse.
        SetFocus(slider);
        const bool vertical = (StyleOf(slider) & TBS_VERT) != 0;
        state->position = Clamp(lParam, state->minimum, state->maximum);
        InvalidateRect(slider, nullptr, TRUE);
        NotifyScroll(slider, vertical, TB_THUMBTRACK, state->position);
        NotifyScroll(slider, vertical, TB_THUMBPOSITION, state->position);
        NotifyScroll(slider, vertical, TB_ENDTRACK, 0);
        NotifyParent(slider, NM_RELEASEDCAPTURE);
        return 0;
    }
    default: return DefWindowProcW(slider, message, wParam, lParam);
    }
}

// Answers a spin's messages from its state, held by a shared pointer for the whole call as in
// TrackbarProc. Positions set by message go straight in, with no notice to the parent; arrow
// presses and WM_USERACTION go through Spin, which asks the parent first.
LRESULT UpDownProc(HWND spin, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<SpinState> state = ControlState<SpinState>(spin);
    if (!state) return DefWindowProcW(spin, message, wParam, lParam);
    switch (message) {
    case UDM_SETRANGE:
        // The low word is the upper end and the high word the lower one, both signed.
        state->upper = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        state->lower = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
        state->position = Clamp(state->position, state->lower, state->upper);
        return 0;
    case UDM_GETRANGE: return MAKELRESULT(static_cast<WORD>(state->upper), static_cast<WORD>(state->lower));
    case UDM_SETRANGE32:
        // The other way round from UDM_SETRANGE: the lower end comes first, in wParam.
        state->lower = static_cast<int>(wParam);
        state->upper = static_cast<int>(lParam);
        state->position = Clamp(state->position, state->lower, state->upper);
        return 0;
    case UDM_GETRANGE32:
        // Either pointer may be null when the caller wants just one end.
        if (wParam != 0) *reinterpret_cast<int*>(wParam) = state->lower;
        if (lParam != 0) *reinterpret_cast<int*>(lParam) = state->upper;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        const int old = state->position;
        // UDM_SETPOS reads the low word as signed, so 0xFFFF asks for -1; UDM_SETPOS32 takes the
        // full int.
        const long long wanted = message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)))
                                                       : static_cast<int>(lParam);
        state->position = Clamp(wanted, state->lower, state->upper);
        if ((StyleOf(spin) & UDS_SETBUDDYINT) && state->buddy != nullptr)
            SetWindowTextW(state->buddy, std::to_wstring(state->position).c_str());
        return old;
    }
    // Only the low 16 bits fit: position -1 comes back as 65535, and the caller has to narrow it
    // to a signed word. UDM_GETPOS32 returns the whole value.
    case UDM_GETPOS: return MAKELRESULT(static_cast<WORD>(state->position), 0);
    case UDM_GETPOS32:
        // FALSE reports that there was no error in reading the position.
        if (lParam != 0) *reinterpret_cast<BOOL*>(lParam) = FALSE;
        return state->position;
    case UDM_SETBUDDY: {
        const HWND old = state->buddy;
        // Only the handle is stored. The buddy's text is first written when the position is next
        // set or stepped, and only with UDS_SETBUDDYINT.
        state->buddy = reinterpret_cast<HWND>(wParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(state->buddy);
    case UDM_SETBASE: {
        // A base other than 10 or 16 is refused with 0 and the old one stays.
        if (wParam != 10 && wParam != 16) return 0;
        return std::exchange(state->base, static_cast<int>(wParam));
    }
    case UDM_GETBASE: return state->base;
    case UDM_SETACCEL:
        if (wParam == 0 || lParam == 0) return FALSE;
        // wParam is the number of records. They are copied, so the caller's array need not outlive
        // the call.
        state->accel.assign(reinterpret_cast<const UDACCEL*>(lParam),
                            reinterpret_cast<const UDACCEL*>(lParam) + wParam);
        return TRUE;
    case UDM_GETACCEL: {
        // Copies no more than the caller has room for but answers the full count, so a caller can
        // ask with 0 first and then bring a large enough array.
        const std::size_t count = std::min<std::size_t>(wParam, state->accel.size());
        if (lParam != 0) std::copy_n(state->accel.begin(), count, reinterpret_cast<UDACCEL*>(lParam));
        return static_cast<LRESULT>(state->accel.size());
    }
    case WM_PAINT: PaintSpin(spin, *state); return 0;
    case WM_ENABLE: InvalidateRect(spin, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // A press on an arrow steps once and shows the arrow pushed until the button goes up.
        if (!IsWindowEnabled(spin)) return 0;
        RECT up{}, down{};
        SpinButtons(spin, &up, &down);
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // A point not on the up button counts as down, since the two buttons share out the client
        // area.
        const bool onUp = point.x >= up.left && point.x < up.right && point.y >= up.top && point.y < up.bottom;
        // Set before Spin notifies the parent, so a paint during those notices already shows the
        // arrow pushed.
        state->pressed = onUp ? 1 : -1;
        SetCapture(spin);
        InvalidateRect(spin, nullptr, TRUE);
        Spin(spin, *state, onUp);
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        // pressed is cleared before ReleaseCapture below, so the WM_CAPTURECHANGED it causes ends
        // at this test.
        if (state->pressed == 0) return 0;
        state->pressed = 0;
        InvalidateRect(spin, nullptr, TRUE);
        if (message == WM_LBUTTONUP && GetCapture() == spin) ReleaseCapture();
        return 0;
    case WM_USERACTION: {
        const WPARAM action = wParam & ~UA_QUERY;
        const bool takes = action == UA_SPIN_UP || action == UA_SPIN_DOWN;
        if (wParam & UA_QUERY) return takes ? 1 : 0;
        // Steps as a press would, but without the capture or the pushed look.
        if (takes) Spin(spin, *state, action == UA_SPIN_UP);
        return 0;
    }
    default: return DefWindowProcW(spin, message, wParam, lParam);
    }
}

// The background in its colour, then the filled part of the range in the bar colour: from the left, or from
// the bottom for a vertical bar. CLR_DEFAULT stands for the system colours.
void PaintProgress(HWND bar, const ProgressState& state)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(bar, &paint);
    if (dc == nullptr) return;
    RECT client{};
    GetClientRect(bar, &client);
    const COLORREF background = state.background == CLR_DEFAULT ? GetSysColor(COLOR_BTNFACE) : state.background;
    const COLORREF filled = state.bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : state.bar;
    FillDeviceRect(dc, client, background);
    const long long span = static_cast<long long>(state.maximum) - state.minimum;
    // An empty range shows the background alone and avoids a division by 0.
    if (span > 0) {
        // Measured from the minimum and multiplied in 64 bits, rounding down: in 0 to 200,
        // position 50 fills 30 pixels of a bar 120 wide.
        const long long done = static_cast<long long>(state.position) - state.minimum;
        RECT part = client;
        if (StyleOf(bar) & PBS_VERTICAL)
            part.top = client.bottom - static_cast<LONG>((client.bottom - client.top) * done / span);
        else
            part.right = client.left + static_cast<LONG>((client.right - client.left) * done / span);
        FillDeviceRect(dc, part, filled);
    }
    EndPaint(bar, &paint);
}

// Answers a progress bar's messages from its state. The position on entry is saved first, because
// the messages that move it answer with the old one.
LRESULT ProgressProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ProgressState> state = ControlState<ProgressState>(bar);
    if (!state) return DefWindowProcW(bar, message, wParam, lParam);
    const int old = state->position;
    // The common ending of the messages that move the position: it repaints if the position
    // differs from the one on entry, then gives the old one as the answer. The background need not
    // be erased, as PaintProgress fills the whole client area.
    auto changed = [bar, old, state] {
        if (state->position != old) InvalidateRect(bar, nullptr, FALSE);
        return static_cast<LRESULT>(old);
    };
    switch (message) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        // Packed before the ends are overwritten, with 16 bits for each.
        const LRESULT oldRange = MAKELRESULT(static_cast<WORD>(state->minimum), static_cast<WORD>(state->maximum));
        if (message == PBM_SETRANGE) {
            // Unlike a slider's, these words are unsigned: 0xFFFF is 65535.
            state->minimum = LOWORD(static_cast<DWORD_PTR>(lParam));
            state->maximum = HIWORD(static_cast<DWORD_PTR>(lParam));
        } else {
            state->minimum = static_cast<int>(wParam);
            state->maximum = static_cast<int>(lParam);
        }
        state->position = Clamp(state->position, state->minimum, state->maximum);
        changed();
        return oldRange;
    }
    case PBM_GETRANGE:
        if (lParam != 0) *reinterpret_cast<PBRANGE*>(lParam) = PBRANGE{state->minimum, state->maximum};
        // The record gets both ends; wParam chooses which one is the answer, non-zero for the
        // minimum.
        return wParam ? state->minimum : state->maximum;
    case PBM_SETPOS:
        state->position = Clamp(static_cast<int>(wParam), state->minimum, state->maximum);
        return changed();
    case PBM_DELTAPOS:
        state->position =
            Clamp(static_cast<long long>(state->position) + static_cast<int>(wParam), state->minimum, state->maximum);
        return changed();
    case PBM_SETSTEP: return std::exchange(state->step, static_cast<int>(wParam));
    case PBM_STEPIT: {
        // The standard control starts again from the minimum when a step passes the maximum.
        const long long next = static_cast<long long>(state->position) + state->step;
        // In 0 to 100 with step 30, 90 goes to 0, not 20, while 70 reaches 100 and stays. A
        // negative step stops at the minimum.
        state->position = next > state->maximum ? state->minimum : Clamp(next, state->minimum, state->maximum);
        return changed();
    }
    case PBM_GETPOS: return state->position;
    case PBM_SETBARCOLOR:
    case PBM_SETBKCOLOR: {
        // A reference to the chosen field lets both messages share the exchange and the repaint.
        COLORREF& colour = message == PBM_SETBARCOLOR ? state->bar : state->background;
        const COLORREF previous = std::exchange(colour, static_cast<COLORREF>(lParam));
        InvalidateRect(bar, nullptr, TRUE);
        return static_cast<LRESULT>(previous);
    }
    case WM_PAINT: PaintProgress(bar, *state); return 0;
    default: return DefWindowProcW(bar, message, wParam, lParam);
    }
}

} // namespace win32_internal
