// The edit class: a line (or lines) of text with a selection.

#include <algorithm>
#include <cwctype>

#include "platform/win32/clipboard.h"
#include "platform/win32/controls_internal.h"
#include "platform/win32/dialog.h"
#include "platform/win32/message_box.h"
#include "platform/win32/scroll_bar.h"

namespace win32_internal {

namespace {

// What the edit's one step of undo brings back: the text and selection before the last change.
struct UndoRecord {
    bool held = false;
    std::wstring text;
    std::size_t anchor = 0;
    std::size_t caret = 0;
};

struct EditState {
    // The selection runs between the anchor and the caret, either way round; the caret is where typing goes
    // and what Shift with a movement key moves.
    std::size_t anchor = 0;
    std::size_t caret = 0;
    std::size_t limit = 0x7FFFFFFE;
    bool modified = false;
    bool focused = false;
    bool dragging = false; // the left button went down on the edit and selects as the mouse moves
    bool typing = false;   // the last change was a character typed at the caret: the next one joins its undo
    UndoRecord undo;
    int firstLine = 0; // a multi-line edit's top line shown
    int scrolledX = 0; // pixels a single-line edit's text is scrolled to the left

    std::size_t From() const { return std::min(anchor, caret); }
    std::size_t To() const { return std::max(anchor, caret); }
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
    SCROLLINFO info{sizeof(SCROLLINFO),
                    SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                    0,
                    count - 1,
                    static_cast<UINT>(VisibleLines(edit, measure)),
                    state.firstLine,
                    0};
    SetScrollInfo(edit, SB_VERT, &info, TRUE);
}

// Keeps the caret in view: a multi-line edit scrolls to the caret's line, a single-line edit sideways to it.
// Keeps the caret in view: a multi-line edit scrolls to the caret's line, a single-line edit sideways to it.
void ScrollToCaret(HWND edit, EditState& state)
{
    const Measure measure(edit);
    const std::wstring text = ShownText(edit);
    const std::size_t caret = std::min(state.caret, text.size());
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

// Where line `i` of the shown lines starts in the client area: its text's left end and its top.
POINT LineOrigin(HWND edit, const EditState& state, const std::wstring& text, const ShownLine& line, int i,
                 const Measure& measure)
{
    RECT client{};
    GetClientRect(edit, &client);
    const DWORD style = StyleOf(edit);
    const int height = measure.LineHeight();
    const bool multiLine = IsMultiLine(edit);
    const int top = multiLine ? 0 : (client.bottom - client.top - height) / 2;
    const int room = client.right - client.left - 2 * margin;
    const int width = measure.Width(text, line.start, line.length);
    int x = margin - (multiLine ? 0 : state.scrolledX);
    if (width <= room && (style & ES_CENTER)) x = margin + (room - width) / 2;
    if (width <= room && (style & ES_RIGHT) && !(style & ES_CENTER)) x = margin + room - width;
    return POINT{x, top + (i - (multiLine ? state.firstLine : 0)) * height};
}

// The character boundary nearest a point of the client area: on the line under it (the first or last shown
// when above or below them), the boundary nearest its x.
std::size_t CharacterAt(HWND edit, const EditState& state, POINT at)
{
    const Measure measure(edit);
    const std::wstring text = ShownText(edit);
    const std::vector<ShownLine> lines = LinesOf(edit, text, measure);
    int i = 0;
    if (IsMultiLine(edit)) {
        const int row = at.y >= 0 ? at.y / measure.LineHeight() : -1;
        i = std::clamp(state.firstLine + row, 0, static_cast<int>(lines.size()) - 1);
    }
    const ShownLine& line = lines[static_cast<std::size_t>(i)];
    const POINT origin = LineOrigin(edit, state, text, line, i, measure);
    int left = origin.x;
    for (std::size_t k = 0; k < line.length; ++k) {
        const int width = measure.Width(text, line.start + k, 1);
        if (at.x < left + (width + 1) / 2) return line.start + k;
        left += width;
    }
    return line.start + line.length;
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
    const std::size_t from = state.From(), to = state.To();
    for (int i = IsMultiLine(edit) ? state.firstLine : 0; i < static_cast<int>(lines.size()); ++i) {
        const ShownLine& line = lines[static_cast<std::size_t>(i)];
        const POINT origin = LineOrigin(edit, state, text, line, i, measure);
        const int x = origin.x, y = origin.y;
        if (y >= client.bottom) break;
        const std::size_t end = line.start + line.length;
        const std::size_t a = state.focused ? std::clamp(from, line.start, end) : end;
        const std::size_t b = state.focused ? std::clamp(to, line.start, end) : end;
        int at = DrawRun(dc, text, line.start, a - line.start, x, y, height, client, false, measure);
        at = DrawRun(dc, text, a, b - a, at, y, height, client, true, measure);
        DrawRun(dc, text, b, end - b, at, y, height, client, false, measure);
        const std::size_t caret = state.caret;
        if (state.focused && caret >= line.start && caret <= end && LineOfCharacter(lines, caret) == i) {
            const int caretX = x + measure.Width(text, line.start, caret - line.start);
            const RECT bar{caretX, y, caretX + 1, y + height};
            FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
    }
}

// The caret a line up or down in a multi-line edit, at the same column or the line's end.
std::size_t CaretOnLine(HWND edit, const EditState& state, int step)
{
    const Measure measure(edit);
    const std::vector<ShownLine> lines = LinesOf(edit, ShownText(edit), measure);
    const int line = LineOfCharacter(lines, state.caret);
    const int target = std::clamp(line + step, 0, static_cast<int>(lines.size()) - 1);
    const std::size_t column = state.caret - lines[static_cast<std::size_t>(line)].start;
    const ShownLine& to = lines[static_cast<std::size_t>(target)];
    return to.start + std::min(column, to.length);
}

// The first or (`end`) last boundary of the shown line the caret is on.
std::size_t CaretLineEnd(HWND edit, const EditState& state, bool end)
{
    const Measure measure(edit);
    const std::vector<ShownLine> lines = LinesOf(edit, ShownText(edit), measure);
    const ShownLine& line = lines[static_cast<std::size_t>(LineOfCharacter(lines, state.caret))];
    return end ? line.start + line.length : line.start;
}

// Words are runs of characters between blanks and line breaks, as the edit's default word breaking has them.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// The word (or the run of blanks) the character at `index` belongs to: [first, last).
std::pair<std::size_t, std::size_t> WordAround(const std::wstring& text, std::size_t index)
{
    if (text.empty()) return {0, 0};
    if (index >= text.size()) index = text.size() - 1;
    const bool blank = IsBlank(text[index]);
    std::size_t first = index, last = index + 1;
    while (first > 0 && IsBlank(text[first - 1]) == blank) --first;
    while (last < text.size() && IsBlank(text[last]) == blank) ++last;
    return {first, last};
}

// Where Ctrl with an arrow takes the caret: the start of the next word, or of this or the previous one.
std::size_t NextWordStart(const std::wstring& text, std::size_t at, bool forward)
{
    if (forward) {
        while (at < text.size() && !IsBlank(text[at])) ++at;
        while (at < text.size() && IsBlank(text[at])) ++at;
        return at;
    }
    while (at > 0 && IsBlank(text[at - 1])) --at;
    while (at > 0 && !IsBlank(text[at - 1])) --at;
    return at;
}

void StoreText(HWND edit, const std::wstring& text)
{
    DefWindowProcW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    InvalidateRect(edit, nullptr, TRUE);
}

// Replaces the selection with `inserted` as typing does: cut to the limit, caret after it, EN_CHANGE. A change
// the user can take back (`undoable`) keeps the text before it as the undo, except that a character typed
// right after another joins that one's undo, so one undo takes back a typed run.
void ReplaceSelection(HWND edit, EditState& state, std::wstring inserted, bool undoable, bool typed = false)
{
    std::wstring text = TextOf(edit);
    const std::size_t start = std::min(state.From(), text.size());
    const std::size_t end = std::min(state.To(), text.size());
    const std::size_t room =
        state.limit > text.size() - (end - start) ? state.limit - (text.size() - (end - start)) : 0;
    const bool cut = inserted.size() > room;
    if (cut) inserted.resize(room);
    if (StyleOf(edit) & ES_UPPERCASE) std::transform(inserted.begin(), inserted.end(), inserted.begin(), ::towupper);
    if (StyleOf(edit) & ES_LOWERCASE) std::transform(inserted.begin(), inserted.end(), inserted.begin(), ::towlower);
    if (undoable && !(typed && state.typing)) state.undo = UndoRecord{true, text, state.anchor, state.caret};
    state.typing = typed;
    text.replace(start, end - start, inserted);
    state.anchor = state.caret = start + inserted.size();
    state.modified = true;
    StoreText(edit, text);
    ScrollToCaret(edit, state);
    NotifyCommand(edit, EN_UPDATE);
    NotifyCommand(edit, EN_CHANGE);
    if (cut) NotifyCommand(edit, EN_MAXTEXT);
}

// Sets the selection: the anchor and the caret, each kept within the text.
void SetSelection(HWND edit, EditState& state, std::size_t anchor, std::size_t caret)
{
    const std::size_t length = TextOf(edit).size();
    state.anchor = std::min(anchor, length);
    state.caret = std::min(caret, length);
    state.typing = false;
    ScrollToCaret(edit, state);
    InvalidateRect(edit, nullptr, TRUE);
}

// EM_SETSEL: from `start` to `end` (-1: the end of the text), the caret at the end; a start of -1 takes the
// selection away and leaves the caret.
void Select(HWND edit, EditState& state, LPARAM start, LPARAM end)
{
    const std::size_t length = TextOf(edit).size();
    if (start < 0) {
        SetSelection(edit, state, state.caret, state.caret);
        return;
    }
    std::size_t a = std::min(static_cast<std::size_t>(start), length);
    std::size_t b = end < 0 ? length : std::min(static_cast<std::size_t>(end), length);
    if (a > b) std::swap(a, b);
    SetSelection(edit, state, a, b);
}

// The selected text is put on the clipboard; a password is never copied.
bool Copy(HWND edit, const EditState& state)
{
    if ((StyleOf(edit) & ES_PASSWORD) || state.From() == state.To()) return false;
    SetClipboardText(TextOf(edit).substr(state.From(), state.To() - state.From()));
    return true;
}

// What a paste inserts: the clipboard's text; into a single-line edit only its first line, into an ES_NUMBER
// edit nothing unless it is digits only.
bool PastedText(HWND edit, std::wstring* text)
{
    if (!GetClipboardText(text)) return false;
    const DWORD style = StyleOf(edit);
    if (!(style & ES_MULTILINE)) text->resize(std::min(text->size(), text->find_first_of(L"\r\n")));
    if ((style & ES_NUMBER) && text->find_first_not_of(L"0123456789") != std::wstring::npos) return false;
    return true;
}

// One step of undo, which the next undo takes back in turn.
bool Undo(HWND edit, EditState& state)
{
    if (!state.undo.held || (StyleOf(edit) & ES_READONLY)) return false;
    const UndoRecord back = state.undo;
    state.undo = UndoRecord{true, TextOf(edit), state.anchor, state.caret};
    state.typing = false;
    StoreText(edit, back.text);
    state.anchor = std::min(back.anchor, back.text.size());
    state.caret = std::min(back.caret, back.text.size());
    state.modified = true;
    ScrollToCaret(edit, state);
    NotifyCommand(edit, EN_UPDATE);
    NotifyCommand(edit, EN_CHANGE);
    return true;
}

// The editing keys: WM_COPY, WM_CUT, WM_PASTE, WM_CLEAR and EM_UNDO as the control characters Ctrl+C, Ctrl+X,
// Ctrl+V and Ctrl+Z give them, and Ctrl+A selecting everything.
void EditingCharacter(HWND edit, EditState& state, wchar_t typed)
{
    switch (typed) {
    case 0x01: SetSelection(edit, state, 0, TextOf(edit).size()); break;
    case 0x03: SendMessageW(edit, WM_COPY, 0, 0); break;
    case 0x18: SendMessageW(edit, WM_CUT, 0, 0); break;
    case 0x16: SendMessageW(edit, WM_PASTE, 0, 0); break;
    case 0x1A: SendMessageW(edit, EM_UNDO, 0, 0); break;
    default: break;
    }
}

void KeyDown(HWND edit, EditState& state, WPARAM key)
{
    const DWORD style = StyleOf(edit);
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const std::wstring text = TextOf(edit);
    std::size_t caret = state.caret;
    switch (key) {
    case VK_HOME: caret = control || !(style & ES_MULTILINE) ? 0 : CaretLineEnd(edit, state, false); break;
    case VK_END: caret = control || !(style & ES_MULTILINE) ? text.size() : CaretLineEnd(edit, state, true); break;
    case VK_LEFT:
    case VK_RIGHT: {
        const bool forward = key == VK_RIGHT;
        if (control)
            caret = NextWordStart(text, caret, forward);
        else if (!shift && state.anchor != state.caret)
            caret = forward ? state.To() : state.From(); // the selection goes, the caret at its side
        else
            caret = forward ? std::min(caret + 1, text.size()) : (caret > 0 ? caret - 1 : 0);
        break;
    }
    case VK_UP:
    case VK_DOWN:
        if (!(style & ES_MULTILINE)) return;
        caret = CaretOnLine(edit, state, key == VK_UP ? -1 : 1);
        break;
    case VK_DELETE:
        if (style & ES_READONLY) return;
        if (shift) { // Shift+Delete cuts
            SendMessageW(edit, WM_CUT, 0, 0);
            return;
        }
        if (state.anchor == state.caret) {
            if (caret >= text.size()) return;
            state.caret = caret + 1;
        }
        ReplaceSelection(edit, state, L"", true);
        return;
    case VK_INSERT:
        if (control) SendMessageW(edit, WM_COPY, 0, 0);
        if (shift) SendMessageW(edit, WM_PASTE, 0, 0);
        return;
    default: return;
    }
    SetSelection(edit, state, shift ? state.anchor : caret, caret);
}

void Character(HWND edit, EditState& state, wchar_t typed)
{
    const DWORD style = StyleOf(edit);
    if (typed < 0x20 && typed != 0x08 && typed != L'\r') {
        EditingCharacter(edit, state, typed);
        return;
    }
    if (style & ES_READONLY) return;
    if (typed == 0x08) {
        if (state.anchor == state.caret) {
            if (state.caret == 0) return;
            state.anchor = state.caret - 1;
        }
        ReplaceSelection(edit, state, L"", true);
    } else if (typed == L'\r') {
        if (style & ES_MULTILINE) ReplaceSelection(edit, state, L"\r\n", true);
    } else if (typed >= 0x20 && typed != 0x7F) {
        if ((style & ES_NUMBER) && (typed < L'0' || typed > L'9')) {
            MessageBeep(0);
            return;
        }
        ReplaceSelection(edit, state, std::wstring(1, typed), true, true);
    }
}

// The left button: a press puts the caret under the mouse (Shift: selects from the anchor to there) and selects
// while the mouse moves with the button down; a double click selects the word under it.
void Mouse(HWND edit, EditState& state, UINT message, WPARAM keys, LPARAM lParam)
{
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_LBUTTONDOWN: {
        if (GetFocus() != edit) SetFocus(edit);
        const std::size_t caret = CharacterAt(edit, state, at);
        SetSelection(edit, state, (keys & MK_SHIFT) ? state.anchor : caret, caret);
        state.dragging = true;
        SetCapture(edit);
        break;
    }
    case WM_LBUTTONDBLCLK: {
        if (GetFocus() != edit) SetFocus(edit);
        const std::size_t at_ = CharacterAt(edit, state, at);
        const std::wstring text = TextOf(edit);
        // The character right of the boundary, or left of it at a word's end.
        const std::size_t index = at_ > 0 && (at_ >= text.size() || IsBlank(text[at_])) ? at_ - 1 : at_;
        const auto [first, last] = WordAround(text, index);
        SetSelection(edit, state, first, last);
        break;
    }
    case WM_MOUSEMOVE:
        if (state.dragging && (keys & MK_LBUTTON))
            SetSelection(edit, state, state.anchor, CharacterAt(edit, state, at));
        break;
    case WM_LBUTTONUP:
        state.dragging = false;
        if (GetCapture() == edit) ReleaseCapture();
        break;
    default: break;
    }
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
        state->anchor = state->caret = 0;
        state->modified = false;
        state->typing = false;
        state->undo = UndoRecord{};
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
        const DWORD from = static_cast<DWORD>(state->From()), to = static_cast<DWORD>(state->To());
        if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = from;
        if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = to;
        return MAKELRESULT(from, to);
    }
    case EM_SETSEL:
        Select(edit, *state, static_cast<LPARAM>(static_cast<int>(wParam)), static_cast<int>(lParam));
        return 0;
    case EM_REPLACESEL:
        ReplaceSelection(edit, *state, lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : L"", wParam != 0);
        return 0;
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
        const int line = static_cast<int>(wParam) < 0 ? LineOfCharacter(lines, state->caret) : static_cast<int>(wParam);
        return line < static_cast<int>(lines.size()) ? static_cast<LRESULT>(lines[static_cast<std::size_t>(line)].start)
                                                     : -1;
    }
    case EM_LINEFROMCHAR: {
        const Measure measure(edit);
        const std::size_t at = static_cast<int>(wParam) < 0 ? state->caret : static_cast<std::size_t>(wParam);
        return LineOfCharacter(LinesOf(edit, ShownText(edit), measure), at);
    }
    case EM_CHARFROMPOS: {
        const std::size_t at = CharacterAt(edit, *state, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        const Measure measure(edit);
        const int line = LineOfCharacter(LinesOf(edit, ShownText(edit), measure), at);
        return MAKELRESULT(static_cast<WORD>(at), static_cast<WORD>(line));
    }
    case EM_POSFROMCHAR: {
        const Measure measure(edit);
        const std::wstring text = ShownText(edit);
        if (wParam > text.size()) return -1;
        const std::vector<ShownLine> lines = LinesOf(edit, text, measure);
        const int i = LineOfCharacter(lines, wParam);
        const ShownLine& line = lines[static_cast<std::size_t>(i)];
        const POINT origin = LineOrigin(edit, *state, text, line, i, measure);
        const int x = origin.x + measure.Width(text, line.start, wParam - line.start);
        return MAKELRESULT(static_cast<WORD>(x), static_cast<WORD>(origin.y));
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
        case SB_THUMBPOSITION: ScrollLines(edit, *state, static_cast<int>(HIWORD(wParam)) - state->firstLine); break;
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
    case EM_CANUNDO: return state->undo.held && !(style & ES_READONLY) ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER: state->undo = UndoRecord{}; return 0;
    case EM_UNDO:
    case WM_UNDO: return Undo(edit, *state) ? TRUE : FALSE;
    case WM_COPY: Copy(edit, *state); return 0;
    case WM_CUT:
        if (!(style & ES_READONLY) && Copy(edit, *state)) ReplaceSelection(edit, *state, L"", true);
        return 0;
    case WM_CLEAR:
        if (!(style & ES_READONLY) && state->anchor != state->caret) ReplaceSelection(edit, *state, L"", true);
        return 0;
    case WM_PASTE: {
        std::wstring pasted;
        if (style & ES_READONLY) return 0;
        if (!PastedText(edit, &pasted)) {
            MessageBeep(0);
            return 0;
        }
        ReplaceSelection(edit, *state, std::move(pasted), true);
        return 0;
    }
    case WM_CHAR: Character(edit, *state, static_cast<wchar_t>(wParam)); return 0;
    case WM_KEYDOWN: KeyDown(edit, *state, wParam); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: Mouse(edit, *state, message, wParam, lParam); return 0;
    case WM_CAPTURECHANGED: state->dragging = false; return 0;
    case WM_SETFOCUS:
        state->focused = true;
        InvalidateRect(edit, nullptr, TRUE);
        NotifyCommand(edit, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        state->focused = false;
        state->typing = false;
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
        ReplaceSelection(edit, *state, std::move(text), true);
        SetFocus(nullptr);
        return 0;
    }
    default: return DefWindowProcW(edit, message, wParam, lParam);
    }
}

} // namespace win32_internal
