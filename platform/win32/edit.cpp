// The edit class: a line (or lines) of text with a selection.

#include <algorithm>
#include <cwctype>

#include "platform/win32/controls_internal.h"
#include "platform/win32/dialog.h"

namespace win32_internal {

namespace {

struct EditState {
    std::size_t selectionStart = 0;
    std::size_t selectionEnd = 0;
    std::size_t limit = 0x7FFFFFFE;
    bool modified = false;
};

std::wstring TextOf(HWND edit)
{
    const int length = static_cast<int>(DefWindowProcW(edit, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    DefWindowProcW(edit, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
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
    case EM_SCROLLCARET: return TRUE;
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
        case VK_DELETE:
            if (!(style & ES_READONLY)) {
                if (state->selectionStart == state->selectionEnd) state->selectionEnd = std::min(caret + 1, length);
                ReplaceSelection(edit, *state, L"");
            }
            return 0;
        default: return 0;
        }
        state->selectionStart = caret;
        return 0;
    }
    case WM_LBUTTONDOWN: SetFocus(edit); return 0; // a click puts the typing there
    case WM_SETFOCUS: NotifyCommand(edit, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: NotifyCommand(edit, EN_KILLFOCUS); return 0;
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
