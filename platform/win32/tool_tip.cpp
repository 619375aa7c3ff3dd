// The tool-tip class: tools, the delays on timers, the text asked of the
// tool's window, and the tip window that shows it (controls.h).

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "platform/win32/controls_internal.h"
#include "platform/win32/system_metrics.h"
#include "platform/win32/wide_text.h"

namespace win32_internal {

namespace {

constexpr UINT_PTR showTimer = 1; // the initial or reshow delay is over
constexpr UINT_PTR popTimer = 2;  // the auto-pop delay is over
constexpr LONG cursorHeight = 20; // the tip stands this far below the mouse point
// The space between the tip's 1-pixel border and its text; Show and Paint must both count it.
constexpr LONG padX = 3, padY = 1;

// A tool is known by its window and id together. With TTF_IDISHWND in the flags the id is itself a
// window handle.
struct Tool {
    UINT flags = 0;
    HWND window = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    // The text is asked of the window each time it is needed; `text` is then empty.
    bool callback = false;
    std::wstring text;
    LPARAM lParam = 0;
};

// The current tool is kept as window and id, not as a pointer, because adding or deleting tools
// moves the elements of the vector.
struct TipState {
    std::vector<Tool> tools;
    bool active = true;
    UINT initial = 500, autopop = 5000, reshow = 100;
    // Stays set after a click or the auto-pop delay has hidden the tip, which keeps it from coming
    // back while the mouse rests on the same tool.
    bool hasCurrent = false; // a tool is under the mouse
    HWND currentWindow = nullptr;
    UINT_PTR currentId = 0;
    bool shown = false;
    POINT point{0, 0}; // the last mouse point, in screen coordinates
    std::wstring text; // what the tip shows
};

// The wheel messages lie above this range; they carry screen coordinates, while Relay converts
// from client ones.
bool IsMouseMessage(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MBUTTONDBLCLK; }

// The first match wins. The pointer holds only until the list of tools changes.
Tool* FindTool(TipState& state, HWND window, UINT_PTR id)
{
    for (Tool& tool : state.tools)
        if (tool.window == window && tool.id == id) return &tool;
    return nullptr;
}

// The tool's area in screen coordinates; false when its window has gone or is hidden.
bool ToolArea(const Tool& tool, RECT* area)
{
    // A TTF_IDISHWND tool covers the present client area of the window its id names, so its stored
    // rectangle is not used and a resize needs no message.
    HWND window = (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.window;
    if (!IsWindow(window) || !IsWindowVisible(window)) return false;
    RECT rect = tool.rect;
    if (tool.flags & TTF_IDISHWND) GetClientRect(window, &rect);
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ClientToScreen(window, &corners[0]);
    ClientToScreen(window, &corners[1]);
    *area = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    return true;
}

// Where tools overlap, the one added first wins. Right and bottom edges are outside, so tools that
// touch do not share a pixel.
const Tool* ToolAt(const TipState& state, POINT screen)
{
    for (const Tool& tool : state.tools) {
        RECT area{};
        if (ToolArea(tool, &area) && screen.x >= area.left && screen.x < area.right && screen.y >= area.top &&
            screen.y < area.bottom)
            return &tool;
    }
    return nullptr;
}

// Leaves `hasCurrent` and the show timer alone: each caller decides whether the tool may show
// again.
void Hide(HWND tip, TipState& state)
{
    KillTimer(tip, popTimer);
    if (!state.shown) return;
    state.shown = false;
    ShowWindow(tip, SW_HIDE);
}

// Asks the tool's window for its text in the notification `Info` (wide or narrow); the characters it gave
// (up to the end of szText when it filled that in) and the flags it answered with.
template <typename Info, typename Char>
std::basic_string_view<Char> AskText(HWND tip, const Tool& tool, UINT code, Info* info)
{
    info->hdr = NMHDR{tip, tool.id, code};
    // The window may fill szText or point lpszText at a text of its own; preset like this, the
    // first way needs no change to the pointer.
    info->lpszText = info->szText;
    info->uFlags = tool.flags;
    info->lParam = tool.lParam;
    SendMessageW(tool.window, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(info));
    if (info->lpszText == nullptr || info->lpszText == reinterpret_cast<Char*>(static_cast<intptr_t>(-1))) return {};
    // szText may be filled to its last place without a terminator, so its view is bounded by the
    // array; a text of the window's own must be terminated. The view points into `info` or that
    // text and must be copied before either goes.
    const std::basic_string_view<Char> whole =
        info->lpszText == info->szText ? std::basic_string_view<Char>(info->szText, std::size(info->szText))
                                       : std::basic_string_view<Char>(info->lpszText);
    return whole.substr(0, whole.find(Char(0)));
}

// The text of a tool; a callback tool's window is asked, wide or narrow as it answers WM_NOTIFYFORMAT.
std::wstring TextOf(HWND tip, Tool tool, TipState& state)
{
    // `tool` is a copy because the messages sent below run the window's code, which may add or
    // delete tools and so move the original.
    if (!tool.callback) return tool.text;
    if (!IsWindow(tool.window)) return std::wstring();
    std::wstring text;
    UINT flags = tool.flags;
    // Only NFR_ANSI selects the narrow form; an answer of 0 from a window that ignores the
    // question gives the wide one.
    if (SendMessageW(tool.window, WM_NOTIFYFORMAT, reinterpret_cast<WPARAM>(tip), NF_QUERY) == NFR_ANSI) {
        NMTTDISPINFOA info{};
        // A text that is not UTF-8 shows nothing rather than something else.
        if (!WideFromUtf8(AskText<NMTTDISPINFOA, char>(tip, tool, TTN_NEEDTEXTA, &info), text)) text.clear();
        flags = info.uFlags;
    } else {
        NMTTDISPINFOW info{};
        text = AskText<NMTTDISPINFOW, wchar_t>(tip, tool, TTN_NEEDTEXTW, &info);
        flags = info.uFlags;
    }
    // The window may keep the text in the tool from now on.
    if (flags & TTF_DI_SETITEM) {
        // Looked up again, as the window may have deleted the tool while it was asked. Once kept,
        // the text is returned without asking.
        if (Tool* kept = FindTool(state, tool.window, tool.id)) {
            kept->callback = false;
            kept->text = text;
        }
    }
    return text;
}

// Places and shows the tip for the current tool; nothing for an empty text.
void Show(HWND tip, TipState& state)
{
    // Found anew when the timer fires, because the tool may have gone during the delay.
    const Tool* current = state.hasCurrent ? FindTool(state, state.currentWindow, state.currentId) : nullptr;
    if (current == nullptr || !state.active) return;
    // `current` must not be used after this call: the window's answer may have changed the list it
    // points into.
    const std::wstring text = TextOf(tip, *current, state);
    if (text.empty()) return;
    state.text = text;
    SetWindowTextW(tip, text.c_str());
    HDC screen = GetDC(nullptr);
    RECT measured{0, 0, 0, 0};
    // Paint must draw with the same prefix flag and font as are measured here, or the text will
    // not fit. Neither selects a font into its DC.
    const UINT prefix = (GetWindowLongPtrW(tip, GWL_STYLE) & TTS_NOPREFIX) ? DT_NOPREFIX : 0;
    DrawTextW(screen, text.c_str(), static_cast<int>(text.size()), &measured, DT_CALCRECT | prefix);
    ReleaseDC(nullptr, screen);
    // Padding and border on both sides add 8 to the width and 4 to the height: a text of 100 by 13
    // gets a window of 108 by 17.
    const LONG width = measured.right + 2 * (padX + 1), height = measured.bottom + 2 * (padY + 1);
    LONG x = state.point.x, y = state.point.y + cursorHeight;
    // Kept on the screen: at x 1000 a tip 108 wide moves to 1024 - 108 = 916. The outer max lets a
    // tip wider than the screen start at 0, so its beginning stays visible.
    x = std::max<LONG>(0, std::min<LONG>(x, GetSystemMetrics(SM_CXSCREEN) - width));
    y = std::max<LONG>(0, std::min<LONG>(y, GetSystemMetrics(SM_CYSCREEN) - height));
    // SWP_NOACTIVATE leaves the keyboard with the window the user is working in.
    SetWindowPos(tip, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(tip, nullptr, TRUE);
    state.shown = true;
    SetTimer(tip, popTimer, state.autopop, nullptr);
}

void Relay(HWND tip, TipState& state, const MSG& msg)
{
    if (!state.active || !IsMouseMessage(msg.message) || !IsWindow(msg.hwnd)) return;
    POINT screen{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    ClientToScreen(msg.hwnd, &screen);
    if (msg.message != WM_MOUSEMOVE) {
        // A click hides the tip; it comes back only after the mouse has left the tool.
        KillTimer(tip, showTimer);
        Hide(tip, state);
        return;
    }
    const Tool* under = ToolAt(state, screen);
    // Stored on each move, also within one tool, so the tip appears where the mouse is when the
    // delay ends and not where it entered.
    state.point = screen;
    if (under == nullptr) {
        KillTimer(tip, showTimer);
        Hide(tip, state);
        state.hasCurrent = false;
        return;
    }
    // Moves within the current tool do not restart the timer: the delay counts from the moment the
    // tool was entered.
    if (state.hasCurrent && under->window == state.currentWindow && under->id == state.currentId) {
        if (state.shown && (under->flags & TTF_TRACK)) {
            SetWindowPos(tip, HWND_TOPMOST, screen.x, screen.y + cursorHeight, 0, 0,
                         SWP_NOSIZE | SWP_NOACTIVATE);
        }
        return;
    }
    // Read before Hide clears it. Going straight from a tool with a visible tip to another takes
    // the short reshow delay, by default 100 ms instead of 500; crossing a gap hides the tip first
    // and so takes the initial one.
    const bool wasShown = state.shown;
    Hide(tip, state);
    state.hasCurrent = true;
    state.currentWindow = under->window;
    state.currentId = under->id;
    SetTimer(tip, showTimer, wasShown ? state.reshow : state.initial, nullptr);
}

void Paint(HWND tip, const TipState& state)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(tip, &paint);
    if (dc == nullptr) return;
    RECT client{};
    GetClientRect(tip, &client);
    // The whole area is filled with the border colour, then all but its outer pixel with the
    // background, which leaves a 1-pixel frame.
    FillRect(dc, &client, reinterpret_cast<HBRUSH>(COLOR_WINDOWTEXT + 1));
    RECT inside{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    FillRect(dc, &inside, reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1));
    // Undoes the enlargement made in Show: a window of 108 by 17 gives back the 100 by 13 that
    // were measured.
    RECT text{inside.left + padX, inside.top + padY, inside.right - padX, inside.bottom - padY};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    const UINT prefix = (GetWindowLongPtrW(tip, GWL_STYLE) & TTS_NOPREFIX) ? DT_NOPREFIX : 0;
    DrawTextW(dc, state.text.c_str(), static_cast<int>(state.text.size()), &text, prefix);
    EndPaint(tip, &paint);
}

// ---- Tools watched through a message hook (TTF_SUBCLASS) ----

struct Watchers {
    // One hook serves all the tips of a thread; it sees only the messages that this thread
    // fetches.
    HHOOK hook = nullptr;
    std::vector<HWND> tips;
};

Watchers& ThreadWatchers()
{
    thread_local Watchers watchers;
    return watchers;
}

// Tells whether one of the tip's TTF_SUBCLASS tools belongs to `window`, so that a tip hears only
// of windows it asked to watch.
bool Watches(HWND tip, HWND window)
{
    std::shared_ptr<TipState> state = StateOf<TipState>(tip);
    if (!state) return false;
    for (const Tool& tool : state->tools)
        if ((tool.flags & TTF_SUBCLASS) &&
            ((tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) == window : tool.window == window))
            return true;
    return false;
}

LRESULT WatchMessages(int code, WPARAM wParam, LPARAM lParam)
{
    Watchers& watchers = ThreadWatchers();
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    // Only messages being removed from the queue count; one that is merely peeked at would
    // otherwise be relayed again when it is fetched.
    if (code == HC_ACTION && wParam == PM_REMOVE && msg != nullptr && IsMouseMessage(msg->message)) {
        // A copy, because relaying may create or destroy tips and change the list. A tip destroyed
        // during the loop is caught by IsWindow.
        const std::vector<HWND> tips = watchers.tips;
        for (HWND tip : tips)
            if (IsWindow(tip) && Watches(tip, msg->hwnd))
                SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
    }
    return CallNextHookEx(watchers.hook, code, wParam, lParam);
}

// Called for each TTF_SUBCLASS tool added, so both steps do nothing when already done. A hook that
// could not be set is tried again at the next call.
void Watch(HWND tip)
{
    Watchers& watchers = ThreadWatchers();
    if (std::find(watchers.tips.begin(), watchers.tips.end(), tip) == watchers.tips.end())
        watchers.tips.push_back(tip);
    if (watchers.hook == nullptr)
        watchers.hook = SetWindowsHookExW(WH_GETMESSAGE, WatchMessages, nullptr, GetCurrentThreadId());
}

// The hook itself stays and, with no tips listed, just passes messages on.
void StopWatching(HWND tip)
{
    Watchers& watchers = ThreadWatchers();
    watchers.tips.erase(std::remove(watchers.tips.begin(), watchers.tips.end(), tip), watchers.tips.end());
}

Tool ToolFrom(const TOOLINFOW& info)
{
    Tool tool;
    tool.flags = info.uFlags;
    tool.window = info.hwnd;
    tool.id = info.uId;
    tool.rect = info.rect;
    // The callback marker is not a real text address, so it is ruled out before the text is
    // copied. A null text becomes empty, and Show displays nothing for it.
    tool.callback = info.lpszText == LPSTR_TEXTCALLBACKW;
    if (!tool.callback && info.lpszText != nullptr) tool.text = info.lpszText;
    tool.lParam = info.lParam;
    return tool;
}

} // namespace

LRESULT ToolTipProc(HWND tip, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Holding the shared pointer keeps the state alive to the end of the message, even if code
    // called from here destroys the window.
    std::shared_ptr<TipState> state = ControlState<TipState>(tip);
    if (!state) return DefWindowProcW(tip, message, wParam, lParam);
    // Meaningful only for the messages that carry a tool; the others read lParam in their own way.
    auto* info = reinterpret_cast<TOOLINFOW*>(lParam);
    switch (message) {
    case TTM_ADDTOOLW:
        if (info == nullptr || (info->hwnd == nullptr && !(info->uFlags & TTF_IDISHWND))) return FALSE;
        state->tools.push_back(ToolFrom(*info));
        if (info->uFlags & TTF_SUBCLASS) Watch(tip);
        return TRUE;
    case TTM_DELTOOLW: {
        if (info == nullptr) return 0;
        auto& tools = state->tools;
        tools.erase(std::remove_if(tools.begin(), tools.end(),
                                   [info](const Tool& t) { return t.window == info->hwnd && t.id == info->uId; }),
                    tools.end());
        // Deleting the current tool also stops a delay still running for it.
        if (state->hasCurrent && state->currentWindow == info->hwnd && state->currentId == info->uId) {
            state->hasCurrent = false;
            KillTimer(tip, showTimer);
            Hide(tip, *state);
        }
        return 0;
    }
    case TTM_NEWTOOLRECTW:
        if (info != nullptr)
            if (Tool* tool = FindTool(*state, info->hwnd, info->uId)) tool->rect = info->rect;
        return 0;
    case TTM_GETTOOLINFOW: {
        const Tool* tool = info != nullptr ? FindTool(*state, info->hwnd, info->uId) : nullptr;
        if (tool == nullptr) return FALSE;
        info->uFlags = tool->flags;
        info->rect = tool->rect;
        info->lParam = tool->lParam;
        return TRUE;
    }
    case TTM_SETTOOLINFOW:
        if (info != nullptr)
            if (Tool* tool = FindTool(*state, info->hwnd, info->uId)) *tool = ToolFrom(*info);
        return 0;
    case TTM_UPDATETIPTEXTW:
        if (info != nullptr)
            if (Tool* tool = FindTool(*state, info->hwnd, info->uId)) {
                // A callback tool drops its stored text, so TextOf has to ask the window.
                tool->callback = info->lpszText == LPSTR_TEXTCALLBACKW;
                tool->text = tool->callback || info->lpszText == nullptr ? std::wstring() : info->lpszText;
            }
        return 0;
    case TTM_GETTEXTW: {
        const Tool* tool = info != nullptr ? FindTool(*state, info->hwnd, info->uId) : nullptr;
        if (tool == nullptr || info->lpszText == nullptr || info->lpszText == LPSTR_TEXTCALLBACKW) return FALSE;
        // The buffer's size in characters, 80 when not given. It is thus at least 1, so room - 1
        // cannot wrap; a size of 10 takes 9 characters and the terminator.
        const size_t room = wParam == 0 ? 80 : wParam;
        const std::wstring text = TextOf(tip, *tool, *state);
        const size_t length = std::min(text.size(), room - 1);
        std::copy(text.begin(), text.begin() + static_cast<ptrdiff_t>(length), info->lpszText);
        info->lpszText[length] = L'\0';
        return TRUE;
    }
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(state->tools.size());
    case TTM_ACTIVATE:
        state->active = wParam != 0;
        // Forgetting the current tool lets the next mouse move over it start a fresh delay once
        // the tip is active again.
        if (!state->active) {
            KillTimer(tip, showTimer);
            Hide(tip, *state);
            state->hasCurrent = false;
        }
        return 0;
    case TTM_RELAYEVENT:
        if (lParam != 0) Relay(tip, *state, *reinterpret_cast<const MSG*>(lParam));
        return 0;
    case TTM_SETDELAYTIME: {
        // The low word is read as signed: 0xFFFF becomes -1, and a negative value restores the
        // default.
        const int asked = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        const UINT ms = asked < 0 ? 500u : static_cast<UINT>(asked);
        switch (wParam) {
        case TTDT_AUTOMATIC:
            // The three delays keep the ratio of the defaults: 200 gives 200, 2000 and 40; a
            // negative value gives 500, 5000 and 100.
            state->initial = ms;
            state->autopop = 10 * ms;
            state->reshow = ms / 5;
            break;
        case TTDT_RESHOW: state->reshow = asked < 0 ? 100u : ms; break;
        case TTDT_AUTOPOP: state->autopop = asked < 0 ? 5000u : ms; break;
        case TTDT_INITIAL: state->initial = ms; break;
        default: break;
        }
        return 0;
    }
    case TTM_GETDELAYTIME:
        switch (wParam) {
        case TTDT_RESHOW: return state->reshow;
        case TTDT_AUTOPOP: return state->autopop;
        case TTDT_INITIAL: return state->initial;
        default: return 0;
        }
    case TTM_POP:
        Hide(tip, *state);
        return 0;
    case WM_TIMER:
        // A window timer repeats until it is killed, so each is stopped as it fires.
        KillTimer(tip, wParam);
        if (wParam == showTimer) Show(tip, *state);
        if (wParam == popTimer) Hide(tip, *state);
        return 0;
    case WM_PAINT: Paint(tip, *state); return 0;
    // Paint covers the whole client area, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_DESTROY: StopWatching(tip); return 0;
    default: return DefWindowProcW(tip, message, wParam, lParam);
    }
}

} // namespace win32_internal
