// The edit class: a line (or lines) of text with a selection.

#include <algorithm>
#include <cwctype>

#include "platform/win32/controls_internal.h"
#include "platform/win32/dialog.h"
#include "platform/win32/scroll_bar.h"

namespace win32_internal {

namespace {

struct EditState {
    std::size_t selectionStart = 0;
    std::size_t selectionEnd = 0; // the caret
    std::size_t limit = 0x7FFFFFFE;
    bool modified = false;
    bool focused = false;
    int firstLine = 0; // a multi-line edit's top line shown
    int scrolledX = 0; // pixels a single-line edit's text is scrolled to the left
};

std::wstring TextOf(HWND edit) { return StoredText(edit); }

// The text as shown: a password's characters masked.
std::wstring ShownText(HWND edit)
{
    std::wstring text = TextOf(edit);
    if (StyleOf(edit) & ES_PASSWORD) text.assign(text.size(), L'*');
    return text;
}

bool IsMultiLine(HWND edit) { return (StyleOf(edit) & ES_MULTILINE) != 0; }

// A line as shown: where it starts in the text and how many characters it shows (its line break left out).
struct ShownLine {
    std::size_t start = 0;
    std::size_t length = 0;
};

// Measures text in the edit's font.
class Measure {
public:
    explicit Measure(HWND edit) : m_edit(edit), m_dc(GetDC(edit))
    {
        m_old = SelectObject(m_dc, ControlFont(edit));
        TEXTMETRICW metrics{};
        GetTextMetricsW(m_dc, &metrics);
        m_height = std::max<LONG>(1, metrics.tmHeight);
    }
    ~Measure()
    {
        if (m_old != nullptr) SelectObject(m_dc, m_old);
        ReleaseDC(m_edit, m_dc);
    }
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;
    int Width(const std::wstring& text, std::size_t start, std::size_t count) const
    {
        SIZE size{};
        GetTextExtentPoint32W(m_dc, text.c_str() + start, static_cast<int>(count), &size);
        return size.cx;
    }
    int LineHeight() const { return m_height; }

private:
    HWND m_edit;
    HDC m_dc;
    HGDIOBJ m_old = nullptr;
    int m_height = 1;
};

// Between the edit's sides and its text, as the classic edit leaves for its font.
constexpr int margin = 3;

int ClientWidth(HWND edit)
{
    RECT client{};
    GetClientRect(edit, &client);
    return client.right - client.left;
}

int VisibleLines(HWND edit, const Measure& measure)
{
    RECT client{};
    GetClientRect(edit, &client);
    return std::max(1, static_cast<int>(client.bottom - client.top) / measure.LineHeight());
}

// Breaks a line of the text at spaces so that each piece fits `width`, as a multi-line edit without
// ES_AUTOHSCROLL wraps; a word wider than that stays whole.
void WrapLine(const std::wstring& text, ShownLine line, int width, const Measure& measure, std::vector<ShownLine>* out)
{
    while (line.length > 0 && measure.Width(text, line.start, line.length) > width) {
        std::size_t fit = 0;
        for (std::size_t i = line.start; i < line.start + line.length; ++i) {
            if (text[i] != L' ') continue;
            if (measure.Width(text, line.start, i + 1 - line.start) > width && fit != 0) break;
            fit = i + 1 - line.start;
        }
        if (fit == 0 || fit >= line.length) break;
        out->push_back(ShownLine{line.start, fit});
        line = ShownLine{line.start + fit, line.length - fit};
    }
    out->push_back(line);
}

// The lines the edit shows: one for a single-line edit; for a multi-line one the text's lines (split at CR LF
// or LF), wrapped unless ES_AUTOHSCROLL.
std::vector<ShownLine> LinesOf(HWND edit, const std::wstring& text, const Measure& measure)
{
    std::vector<ShownLine> lines;
    if (!IsMultiLine(edit)) {
        lines.push_back(ShownLine{0, text.size()});
        return lines;
    }
    const bool wraps = !(StyleOf(edit) & ES_AUTOHSCROLL);
    const int width = ClientWidth(edit) - 2 * margin;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(L'\n', start);
        std::size_t length = (end == std::wstring::npos ? text.size() : end) - start;
        if (length > 0 && text[start + length - 1] == L'\r') --length;
        if (wraps)
            WrapLine(text, ShownLine{start, length}, width, measure, &lines);
        else
            lines.push_back(ShownLine{start, length});
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return lines;
}

// The line a character is on: the last that starts at or before it.
int LineOfCharacter(const std::vector<ShownLine>& lines, std::size_t index)
{
    int line = 0;
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i].start <= index) line = static_cast<int>(i);
    return line;
}

// A multi-line edit with WS_VSCROLL shows its lines on its bar: all of them as the range, a screenful as the page,
// the first visible line as the position; the bar stays, disabled, while everything shows.
void SyncScrollBar(HWND edit, const EditState& state)
{
    if (!IsMultiLine(edit) || !(StyleOf(edit) & WS_VSCROLL)) return;
    const Measure measure(edit);
    const int count = static_cast<int>(LinesOf(edit, ShownText(edit), measure).size());
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, count - 1,
                    static_cast<UINT>(VisibleLines(edit, measure)), state.firstLine, 0};
    SetScrollInfo(edit, SB_VERT, &info, TRUE);
}

// Keeps the caret in view: a multi-line edit scrolls to the caret's line, a single-line edit sideways to it.
void ScrollToCaret(HWND edit, EditState& state)
{
    const Measure measure(edit);
    const std::wstring text = ShownText(edit);
    const std::size_t caret = std::min(state.selectionEnd, text.size());
    if (IsMultiLine(edit)) {
        const int line = LineOfCharacter(LinesOf(edit, text, measure), caret);
        const int visible = VisibleLines(edit, measure);
        if (line < state.firstLine) state.firstLine = line;
        if (line >= state.firstLine + visible) state.firstLine = line - visible + 1;
        SyncScrollBar(edit, state);
        return;
    }
    const int room = std::max(1, ClientWidth(edit) - 2 * margin - 1);
    const int caretX = measure.Width(text, 0, caret);
    if (caretX - state.scrolledX > room) state.scrolledX = caretX - room;
    if (caretX < state.scrolledX) state.scrolledX = caretX;
    // Text that fits again shows from its start.
    if (measure.Width(text, 0, text.size()) <= room) state.scrolledX = 0;
}

// Scrolls a multi-line edit by `lines`, between its first line and the last page; whether it moved.
bool ScrollLines(HWND edit, EditState& state, int lines)
{
    const Measure measure(edit);
    const int count = static_cast<int>(LinesOf(edit, ShownText(edit), measure).size());
    const int last = std::max(0, count - VisibleLines(edit, measure));
    const int first = std::clamp(state.firstLine + lines, 0, last);
    if (first == state.firstLine) return false;
    state.firstLine = first;
    SyncScrollBar(edit, state);
    InvalidateRect(edit, nullptr, TRUE);
    return true;
}

// Draws part of a line from x, highlighted or not; the x where it ends.
int DrawRun(HDC dc, const std::wstring& text, std::size_t start, std::size_t count, int x, int top, int height,
            const RECT& client, bool highlighted, const Measure& measure)
{
    if (count == 0) return x;
    const int width = measure.Width(text, start, count);
    const COLORREF normal = GetTextColor(dc);
    if (highlighted) {
        const RECT behind{x, top, x + width, top + height};
        const RECT shown{std::max(behind.left, client.left), std::max(behind.top, client.top),
                         std::min(behind.right, client.right), std::min(behind.bottom, client.bottom)};
        FillRect(dc, &shown, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    ExtTextOutW(dc, x, top, ETO_CLIPPED, &client, text.c_str() + start, static_cast<UINT>(count), nullptr);
    SetTextColor(dc, normal);
    return x + width;
}

void Paint(HWND edit, const EditState& state)
{
    ControlPainter painter(edit);
    HDC dc = painter.dc();
    if (dc == nullptr) return;
    const DWORD style = StyleOf(edit);
    const bool enabled = IsWindowEnabled(edit) != FALSE;
    const RECT client = painter.client();
    HBRUSH brush = ControlBrush(edit, dc, (style & ES_READONLY) || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    FillRect(dc, &client, brush);
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    const Measure measure(edit);
    const std::wstring text = ShownText(edit);
    const std::vector<ShownLine> lines = LinesOf(edit, text, measure);
    const int height = measure.LineHeight();
    const bool multiLine = IsMultiLine(edit);
    const int top = multiLine ? 0 : (client.bottom - client.top - height) / 2;
    const std::size_t from = std::min(state.selectionStart, state.selectionEnd);
    const std::size_t to = std::max(state.selectionStart, state.selectionEnd);
    const int room = client.right - client.left - 2 * margin;
    for (int i = multiLine ? state.firstLine : 0; i < static_cast<int>(lines.size()); ++i) {
        const int y = top + (i - (multiLine ? state.firstLine : 0)) * height;
        if (y >= client.bottom) break;
        const ShownLine& line = lines[static_cast<std::size_t>(i)];
        const int width = measure.Width(text, line.start, line.length);
        int x = margin - (multiLine ? 0 : state.scrolledX);
        if (width <= room && (style & ES_CENTER)) x = margin + (room - width) / 2;
        if (width <= room && (style & ES_RIGHT) && !(style & ES_CENTER)) x = margin + room - width;
        const std::size_t end = line.start + line.length;
        const std::size_t a = state.focused ? std::clamp(from, line.start, end) : end;
        const std::size_t b = state.focused ? std::clamp(to, line.start, end) : end;
        int at = DrawRun(dc, text, line.start, a - line.start, x, y, height, client, false, measure);
        at = DrawRun(dc, text, a, b - a, at, y, height, client, true, measure);
        DrawRun(dc, text, b, end - b, at, y, height, client, false, measure);
        const std::size_t caret = state.selectionEnd;
        if (state.focused && caret >= line.start && caret <= end && LineOfCharacter(lines, caret) == i) {
            const int caretX = x + measure.Width(text, line.start, caret - line.start);
            const RECT bar{caretX, y, caretX + 1, y + height};
            FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
    }
}

// Moves the caret a line up or down in a multi-line edit, to the same column or the line's end.
void MoveCaretLine(HWND edit, EditState& state, int step)
{
    const Measure measure(edit);
    const std::vector<ShownLine> lines = LinesOf(edit, ShownText(edit), measure);
    const int line = LineOfCharacter(lines, state.selectionEnd);
    const int target = std::clamp(line + step, 0, static_cast<int>(lines.size()) - 1);
    const std::size_t column = state.selectionEnd - lines[static_cast<std::size_t>(line)].start;
    const ShownLine& to = lines[static_cast<std::size_t>(target)];
    state.selectionEnd = to.start + std::min(column, to.length);
}

void StoreText(HWND edit, const std::wstring& text)
{
    DefWindowProcW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    InvalidateRect(edit, nullptr, TRUE);
}

// Replaces the selection with `inserted` as typing does: cut to the limit, caret after it, EN_CHANGE.
void ReplaceSelection(HWND edit, EditState& state, std::wstring inserted)
{
    std::wstring text = TextOf(edit);
    const std::size_t start = std::min(state.selectionStart, text.size());
    const std::size_t end = std::min(std::max(state.selectionEnd, start), text.size());
    const std::size_t room =
        state.limit > text.size() - (end - start) ? state.limit - (text.size() - (end - start)) : 0;
    const bool cut = inserted.size() > room;
    if (cut) inserted.resize(room);
    if (StyleOf(edit) & ES_UPPERCASE) std::transform(inserted.begin(), inserted.end(), inserted.begin(), ::towupper);
    if (StyleOf(edit) & ES_LOWERCASE) std::transform(inserted.begin(), inserted.end(), inserted.begin(), ::towlower);
    text.replace(start, end - start, inserted);
    state.selectionStart = state.selectionEnd = start + inserted.size();
    state.modified = true;
    StoreText(edit, text);
    ScrollToCaret(edit, state);
    NotifyCommand(edit, EN_UPDATE);
    NotifyCommand(edit, EN_CHANGE);
    if (cut) NotifyCommand(edit, EN_MAXTEXT);
}

void Select(HWND edit, EditState& state, LPARAM start, LPARAM end)
{
    const std::size_t length = TextOf(edit).size();
    if (start < 0) {
        state.selectionStart = state.selectionEnd = std::min(state.selectionEnd, length);
        return;
    }
    std::size_t a = std::min(static_cast<std::size_t>(start), length);
    std::size_t b = end < 0 ? length : std::min(static_cast<std::size_t>(end), length);
    if (a > b) std::swap(a, b);
    state.selectionStart = a;
    state.selectionEnd = b;
    InvalidateRect(edit, nullptr, TRUE);
}

} // namespace

LRESULT EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<EditState> state = ControlState<EditState>(edit);
    if (!state) return DefWindowProcW(edit, message, wParam, lParam);
    const DWORD style = StyleOf(edit);
    switch (message) {
    case WM_SETTEXT: {
        DefWindowProcW(edit, WM_SETTEXT, wParam, lParam);
        state->selectionStart = state->selectionEnd = 0;
        state->modified = false;
        state->firstLine = state->scrolledX = 0;
        SyncScrollBar(edit, *state);
        InvalidateRect(edit, nullptr, TRUE);
        // A single-line edit tells its parent of every change of its text, even one made by a program.
        if (!(style & ES_MULTILINE)) {
            NotifyCommand(edit, EN_UPDATE);
            NotifyCommand(edit, EN_CHANGE);
        }
        return TRUE;
    }
    case EM_GETSEL: {
        if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(state->selectionStart);
        if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(state->selectionEnd);
        return MAKELRESULT(static_cast<DWORD>(state->selectionStart), static_cast<DWORD>(state->selectionEnd));
    }
    case EM_SETSEL:
        Select(edit, *state, static_cast<LPARAM>(static_cast<int>(wParam)), static_cast<int>(lParam));
        return 0;
    case EM_REPLACESEL: ReplaceSelection(edit, *state, lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : L""); return 0;
    case EM_SETLIMITTEXT: state->limit = wParam != 0 ? wParam : 0x7FFFFFFE; return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(state->limit);
    case EM_SCROLLCARET:
        ScrollToCaret(edit, *state);
        InvalidateRect(edit, nullptr, TRUE);
        return TRUE;
    case EM_LINESCROLL:
        if (!(style & ES_MULTILINE)) return FALSE;
        ScrollLines(edit, *state, static_cast<int>(lParam));
        return TRUE;
    case EM_GETFIRSTVISIBLELINE: return (style & ES_MULTILINE) ? state->firstLine : 0;
    case EM_GETLINECOUNT: {
        const Measure measure(edit);
        return static_cast<LRESULT>(LinesOf(edit, ShownText(edit), measure).size());
    }
    case EM_LINEINDEX: {
        const Measure measure(edit);
        const std::vector<ShownLine> lines = LinesOf(edit, ShownText(edit), measure);
        const int line = static_cast<int>(wParam) < 0 ? LineOfCharacter(lines, state->selectionEnd)
                                                       : static_cast<int>(wParam);
        return line < static_cast<int>(lines.size()) ? static_cast<LRESULT>(lines[static_cast<std::size_t>(line)].start)
                                                      : -1;
    }
    case EM_LINEFROMCHAR: {
        const Measure measure(edit);
        const std::size_t at = static_cast<int>(wParam) < 0 ? state->selectionEnd : static_cast<std::size_t>(wParam);
        return LineOfCharacter(LinesOf(edit, ShownText(edit), measure), at);
    }
    case WM_CREATE: SyncScrollBar(edit, *state); return 0;
    case WM_VSCROLL: {
        if (!(style & ES_MULTILINE)) return 0;
        const Measure measure(edit);
        const int page = VisibleLines(edit, measure);
        switch (LOWORD(wParam)) {
        case SB_LINEUP: ScrollLines(edit, *state, -1); break;
        case SB_LINEDOWN: ScrollLines(edit, *state, 1); break;
        case SB_PAGEUP: ScrollLines(edit, *state, -page); break;
        case SB_PAGEDOWN: ScrollLines(edit, *state, page); break;
        case SB_TOP: ScrollLines(edit, *state, -state->firstLine); break;
        case SB_BOTTOM: ScrollLines(edit, *state, 0x7FFF); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            ScrollLines(edit, *state, static_cast<int>(HIWORD(wParam)) - state->firstLine);
            break;
        default: break;
        }
        return 0;
    }
    case WM_PAINT: Paint(edit, *state); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE: InvalidateRect(edit, nullptr, TRUE); return 0;
    case WM_MOUSEWHEEL:
        if (!(style & ES_MULTILINE)) return DefWindowProcW(edit, message, wParam, lParam);
        // Three lines a notch; a notch is 120.
        ScrollLines(edit, *state, -3 * static_cast<SHORT>(HIWORD(wParam)) / 120);
        return 0;
    case EM_GETMODIFY: return state->modified ? TRUE : FALSE;
    case EM_SETMODIFY: state->modified = wParam != 0; return 0;
    case EM_SETREADONLY:
        SetWindowLongPtrW(edit, GWL_STYLE, static_cast<LONG>(wParam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
        return TRUE;
    case WM_CHAR: {
        if (style & ES_READONLY) return 0;
        const wchar_t typed = static_cast<wchar_t>(wParam);
        if (typed == 0x08) {
            if (state->selectionStart == state->selectionEnd && state->selectionStart > 0) --state->selectionStart;
            ReplaceSelection(edit, *state, L"");
        } else if (typed == L'\r' && (style & ES_MULTILINE)) {
            ReplaceSelection(edit, *state, L"\r\n");
        } else if (typed >= 0x20 && !((style & ES_NUMBER) && (typed < L'0' || typed > L'9'))) {
            ReplaceSelection(edit, *state, std::wstring(1, typed));
        }
        return 0;
    }
    case WM_KEYDOWN: {
        const std::size_t length = TextOf(edit).size();
        std::size_t& caret = state->selectionEnd;
        switch (wParam) {
        case VK_HOME: caret = 0; break;
        case VK_END: caret = length; break;
        case VK_LEFT: caret = caret > 0 ? caret - 1 : 0; break;
        case VK_RIGHT: caret = std::min(caret + 1, length); break;
        case VK_UP:
        case VK_DOWN:
            if (!(style & ES_MULTILINE)) return 0;
            MoveCaretLine(edit, *state, wParam == VK_UP ? -1 : 1);
            break;
        case VK_DELETE:
            if (!(style & ES_READONLY)) {
                if (state->selectionStart == state->selectionEnd) state->selectionEnd = std::min(caret + 1, length);
                ReplaceSelection(edit, *state, L"");
            }
            return 0;
        default: return 0;
        }
        state->selectionStart = caret;
        ScrollToCaret(edit, *state);
        InvalidateRect(edit, nullptr, TRUE);
        return 0;
    }
    case WM_SETFOCUS:
        state->focused = true;
        InvalidateRect(edit, nullptr, TRUE);
        NotifyCommand(edit, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        state->focused = false;
        InvalidateRect(edit, nullptr, TRUE);
        NotifyCommand(edit, EN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | ((style & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0);
    case WM_USERACTION: {
        const WPARAM action = wParam & ~UA_QUERY;
        const bool takes = action == UA_SETTEXT && !(style & ES_READONLY);
        if (wParam & UA_QUERY) return takes ? 1 : 0;
        std::wstring text = TakeActionText(lParam);
        if (!takes) return 0;
        SetFocus(edit);
        Select(edit, *state, 0, -1);
        ReplaceSelection(edit, *state, std::move(text));
        SetFocus(nullptr);
        return 0;
    }
    default: return DefWindowProcW(edit, message, wParam, lParam);
    }
}

} // namespace win32_internal
