// What the standard controls share: notifying the parent and the text that
// a posted user action carries.

#include <algorithm>
#include <cwctype>
#include <unordered_map>

#include "platform/win32/controls_internal.h"

namespace win32_internal {

namespace {

// Texts of posted UA_SETTEXT actions by key, until the control takes them or the message is dropped.
struct ActionTexts {
    std::mutex mutex;
    std::unordered_map<LPARAM, std::wstring> texts;
    LPARAM next = 1;
};

ActionTexts& Texts()
{
    static ActionTexts* texts = new ActionTexts;
    return *texts;
}

wchar_t Folded(wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); }

} // namespace

void NotifyCommand(HWND control, WORD code)
{
    HWND parent = GetAncestor(control, GA_PARENT);
    if (parent == nullptr) return;
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
                 reinterpret_cast<LPARAM>(control));
}

void SendDrawItem(HWND control, HDC dc, UINT type, UINT item, UINT action, UINT state, const RECT& rect,
                  ULONG_PTR data)
{
    HWND parent = GetAncestor(control, GA_PARENT);
    if (parent == nullptr) return;
    HDC own = dc != nullptr ? nullptr : GetDC(control);
    DRAWITEMSTRUCT draw{type,   static_cast<UINT>(GetDlgCtrlID(control)), item, action, state, control,
                        dc != nullptr ? dc : own, rect, data};
    if (draw.hDC != nullptr) SendMessageW(parent, WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
    if (own != nullptr) ReleaseDC(control, own);
}

UINT MeasureItemHeight(HWND control, UINT item, ULONG_PTR data)
{
    RECT client{};
    GetClientRect(control, &client);
    MEASUREITEMSTRUCT measure{ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(control)), item,
                              static_cast<UINT>(client.right), 16, data};
    HWND parent = GetAncestor(control, GA_PARENT);
    if (parent != nullptr) SendMessageW(parent, WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
    return measure.itemHeight;
}

LRESULT NotifyParent(HWND control, UINT code, NMHDR* header)
{
    HWND parent = GetAncestor(control, GA_PARENT);
    if (parent == nullptr) return 0;
    NMHDR bare{};
    NMHDR* sent = header != nullptr ? header : &bare;
    sent->hwndFrom = control;
    sent->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    sent->code = code;
    return SendMessageW(parent, WM_NOTIFY, sent->idFrom, reinterpret_cast<LPARAM>(sent));
}

void NotifyScroll(HWND control, bool vertical, WORD code, int position)
{
    HWND parent = GetAncestor(control, GA_PARENT);
    if (parent == nullptr) return;
    SendMessageW(parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(position)),
                 reinterpret_cast<LPARAM>(control));
}

std::wstring TakeActionText(LPARAM key)
{
    std::lock_guard<std::mutex> lock(Texts().mutex);
    auto it = Texts().texts.find(key);
    if (it == Texts().texts.end()) return std::wstring();
    std::wstring text = std::move(it->second);
    Texts().texts.erase(it);
    return text;
}

void ReleaseMessagePayload(const MSG& msg)
{
    if (msg.message == WM_USERACTION && msg.wParam == UA_SETTEXT) TakeActionText(msg.lParam);
}

bool MatchesText(const std::wstring& text, LPCWSTR pattern, bool prefix)
{
    if (pattern == nullptr) return false;
    std::size_t i = 0;
    for (; pattern[i] != L'\0'; ++i)
        if (i >= text.size() || Folded(text[i]) != Folded(pattern[i])) return false;
    return prefix || i == text.size();
}

int ListItems::Add(LPCWSTR text, bool sorted)
{
    Item item{text != nullptr ? text : L"", 0, false};
    if (!sorted) {
        items.push_back(item);
        return Count() - 1;
    }
    auto before = [](const std::wstring& a, const std::wstring& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](wchar_t x, wchar_t y) { return Folded(x) < Folded(y); });
    };
    int index = 0;
    while (index < Count() && !before(item.text, items[static_cast<std::size_t>(index)].text)) ++index;
    items.insert(items.begin() + index, item);
    return index;
}

int ListItems::Insert(int index, LPCWSTR text)
{
    if (index == -1) index = Count();
    if (index < 0 || index > Count()) return -1;
    items.insert(items.begin() + index, Item{text != nullptr ? text : L"", 0, false});
    return index;
}

int ListItems::Find(int start, LPCWSTR pattern, bool prefix) const
{
    const int count = Count();
    if (count == 0) return -1;
    const int first = (start < -1 || start >= count) ? 0 : start + 1;
    for (int k = 0; k < count; ++k) {
        const int index = (first + k) % count;
        if (MatchesText(items[static_cast<std::size_t>(index)].text, pattern, prefix)) return index;
    }
    return -1;
}

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)); }

} // namespace win32_internal

using namespace win32_internal;

BOOL PostUserAction(HWND control, WPARAM action, LPARAM argument)
{
    return PostMessageW(control, WM_USERACTION, action, argument);
}

BOOL PostUserText(HWND control, LPCWSTR text)
{
    LPARAM key = 0;
    {
        std::lock_guard<std::mutex> lock(Texts().mutex);
        key = Texts().next++;
        Texts().texts[key] = text != nullptr ? text : L"";
    }
    if (PostMessageW(control, WM_USERACTION, UA_SETTEXT, key)) return TRUE;
    TakeActionText(key);
    return FALSE;
}
