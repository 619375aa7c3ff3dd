// What the standard controls share: notifying the parent and the text that
// a posted user action carries.

#include <algorithm>
#include <cwctype>
#include <unordered_map>

#include "platform/win32/controls_internal.h"
#include "platform/win32/image_list.h"

namespace win32_internal {

namespace {

// Texts of posted UA_SETTEXT actions by key, until the control takes them or the message is dropped.
struct ActionTexts {
    // Guards both the map and the counter; PostUserText and TakeActionText hold it for every
    // access.
    std::mutex mutex;
    std::unordered_map<LPARAM, std::wstring> texts;
    // The first text gets key 1, the next 2, and so on. The key travels as the message's lParam in
    // place of a pointer.
    LPARAM next = 1;
};

// The store is made on the first call and not deleted, so it stays usable while other static
// objects are being destroyed at exit.
ActionTexts& Texts()
{
    static ActionTexts* texts = new ActionTexts;
    return *texts;
}

// Folds one wchar_t to one wchar_t by the C locale's rules, so folding leaves a text's length as
// it was and two texts can be compared position by position.
wchar_t Folded(wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); }

} // namespace

void NotifyCommand(HWND control, WORD code)
{
    HWND parent = GetAncestor(control, GA_PARENT);
    if (parent == nullptr) return;
    // The control's id goes in the low word and the code in the high one: id 5 with code 0x0300
    // gives wParam 0x03000005.
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
                 reinterpret_cast<LPARAM>(control));
}

void SendDrawItem(HWND control, HDC dc, UINT type, UINT item, UINT action, UINT state, const RECT& rect,
                  ULONG_PTR data)
{
    HWND parent = GetAncestor(control, GA_PARENT);
    if (parent == nullptr) return;
    // Only a context obtained here is released below; one passed in stays the caller's.
    HDC own = dc != nullptr ? nullptr : GetDC(control);
    DRAWITEMSTRUCT draw{type,   static_cast<UINT>(GetDlgCtrlID(control)), item, action, state, control,
                        dc != nullptr ? dc : own, rect, data};
    // The struct lives on this stack frame, which works because SendMessageW returns only after
    // the parent has handled the message.
    if (draw.hDC != nullptr) SendMessageW(parent, WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
    if (own != nullptr) ReleaseDC(control, own);
}

UINT MeasureItemHeight(HWND control, UINT item, ULONG_PTR data)
{
    RECT client{};
    GetClientRect(control, &client);
    // The height is preset, so a missing parent or one that ignores the message still yields a
    // usable row. A client rectangle starts at 0, so its right edge is the width offered.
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
    // A caller's header may be the first member of a larger notification struct. The parent gets
    // that same address, so whatever it writes there is visible to the caller afterwards.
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
    // The message has room for only 16 bits of position: 70000 arrives as 4464.
    SendMessageW(parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(position)),
                 reinterpret_cast<LPARAM>(control));
}

// Moves the text out and erases its entry under one lock, so a second call with the same key, like
// one with an unknown key, gives an empty string.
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
    // Taking the text and discarding the result is what frees it; other messages are left alone.
    if (msg.message == WM_USERACTION && msg.wParam == UA_SETTEXT) TakeActionText(msg.lParam);
}

bool MatchesText(const std::wstring& text, LPCWSTR pattern, bool prefix)
{
    // A null pattern matches nothing, whereas an empty one used as a prefix matches every text.
    if (pattern == nullptr) return false;
    std::size_t i = 0;
    for (; pattern[i] != L'\0'; ++i)
        if (i >= text.size() || Folded(text[i]) != Folded(pattern[i])) return false;
    // Here i is the pattern's length. "Open" against "op" ends with i = 2: a match as a prefix,
    // but not as a whole text of length 4.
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
    // Stops at the first entry that sorts after the new one, so equal texts keep their order of
    // arrival: "APPLE" added to "Apple", "pear" gets index 1. This relies on the existing entries
    // being in order already.
    int index = 0;
    while (index < Count() && !before(item.text, items[static_cast<std::size_t>(index)].text)) ++index;
    items.insert(items.begin() + index, item);
    return index;
}

int ListItems::Insert(int index, LPCWSTR text)
{
    if (index == -1) index = Count();
    // An index equal to the count is still valid and appends.
    if (index < 0 || index > Count()) return -1;
    items.insert(items.begin() + index, Item{text != nullptr ? text : L"", 0, false});
    return index;
}

int ListItems::Find(int start, LPCWSTR pattern, bool prefix) const
{
    const int count = Count();
    if (count == 0) return -1;
    // A start outside the list searches from entry 0. For the last entry this gives `count`, which
    // the modulo below turns into 0.
    const int first = (start < -1 || start >= count) ? 0 : start + 1;
    // Visits each entry once, the start entry last: with 4 entries and start 2 the order is 3, 0,
    // 1, 2. So a sole match at `start` is found again.
    for (int k = 0; k < count; ++k) {
        const int index = (first + k) % count;
        if (MatchesText(items[static_cast<std::size_t>(index)].text, pattern, prefix)) return index;
    }
    return -1;
}

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)); }

void SetRowScrollBars(HWND control, RowScroll& scroll, const RowExtent& extent, int clientWidth)
{
    // With 10 rows and a page of 4 the last valid top is 6. The inner max keeps the upper bound
    // from falling below 0, which std::clamp does not allow.
    scroll.top = std::clamp(scroll.top, 0, std::max(0, extent.rows - extent.page));
    scroll.left = std::clamp(scroll.left, 0, std::max(0, extent.width - clientWidth));
    // A scroll bar's maximum is inclusive, hence rows - 1: range 0 to 9 with page 4 lets the thumb
    // reach 9 - 4 + 1 = 6, the same limit as the clamp above.
    const SCROLLINFO vertical{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, extent.rows - 1,
                              static_cast<UINT>(extent.page), scroll.top, 0};
    SetScrollInfo(control, SB_VERT, &vertical, TRUE);
    const SCROLLINFO horizontal{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, extent.width - 1,
                                static_cast<UINT>(std::max(clientWidth, 0)), scroll.left, 0};
    SetScrollInfo(control, SB_HORZ, &horizontal, TRUE);
}

// The result is not limited to the valid range; SetRowScrollBars clamps it once it is stored in
// the RowScroll.
int RowScrollTarget(HWND control, bool vertical, WORD code, int current, int line)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(control, vertical ? SB_VERT : SB_HORZ, &info);
    const int page = std::max(1, static_cast<int>(info.nPage));
    switch (code) {
    case SB_LINEUP: return current - line;
    case SB_LINEDOWN: return current + line;
    case SB_PAGEUP: return current - page;
    case SB_PAGEDOWN: return current + page;
    case SB_THUMBTRACK:
    // The track position is read from the bar because it has 32 bits, while the message carries
    // 16.
    case SB_THUMBPOSITION: return info.nTrackPos;
    case SB_TOP: return info.nMin;
    case SB_BOTTOM: return info.nMax;
    default: return current;
    }
}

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
        // The text is stored before the post, so a receiver on another thread finds it. The lock
        // ends with this block because TakeActionText below locks the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(Texts().mutex);
        key = Texts().next++;
        Texts().texts[key] = text != nullptr ? text : L"";
    }
    if (PostMessageW(control, WM_USERACTION, UA_SETTEXT, key)) return TRUE;
    // No message carries the key after a failed post, so the entry is removed here.
    TakeActionText(key);
    return FALSE;
}

namespace win32_internal {

std::wstring StoredText(HWND window)
{
    const int length = static_cast<int>(DefWindowProcW(window, WM_GETTEXTLENGTH, 0, 0));
    // The reported length leaves out the terminator that WM_GETTEXT writes: "abc" needs 4
    // characters, and the resize below cuts the string back to 3.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    DefWindowProcW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

HGDIOBJ ControlFont(HWND control)
{
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
    return font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT);
}

HBRUSH ControlBrush(HWND control, HDC dc, UINT message)
{
    // The defaults first, so that a parent that sets only some colours keeps the rest.
    HBRUSH brush = reinterpret_cast<HBRUSH>(DefWindowProcW(control, message, reinterpret_cast<WPARAM>(dc), 0));
    HWND parent = GetAncestor(control, GA_PARENT);
    if (parent == nullptr) return brush;
    HBRUSH answered = reinterpret_cast<HBRUSH>(
        SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    return answered != nullptr ? answered : brush;
}

void DrawControlText(HDC dc, const std::wstring& text, RECT rect, UINT format, bool enabled)
{
    SetBkMode(dc, TRANSPARENT);
    // Passing the length keeps DrawTextW from stopping at a null character inside the text.
    const int count = static_cast<int>(text.size());
    if (enabled) {
        DrawTextW(dc, text.c_str(), count, &rect, format);
        return;
    }
    // Saved because the embossing changes the text colour twice; the caller gets it back, while
    // the background mode stays transparent.
    const COLORREF colour = GetTextColor(dc);
    RECT shifted{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextW(dc, text.c_str(), count, &shifted, format);
    SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
    DrawTextW(dc, text.c_str(), count, &rect, format);
    SetTextColor(dc, colour);
}

bool ImageSize(LPARAM image, UINT type, SIZE* size)
{
    int width = 0, height = 0;
    if (type == IMAGE_ICON) {
        if (!GetIconSize(reinterpret_cast<HICON>(image), &width, &height)) return false;
        *size = SIZE{width, height};
        return true;
    }
    BITMAP info{};
    if (GetObjectW(reinterpret_cast<HBITMAP>(image), sizeof info, &info) == 0) return false;
    *size = SIZE{info.bmWidth, info.bmHeight};
    return true;
}

void DrawImage(HDC dc, LPARAM image, UINT type, int x, int y)
{
    if (type == IMAGE_ICON) {
        // Zero width and height without DI_DEFAULTSIZE draw the icon at its own size.
        DrawIconEx(dc, x, y, reinterpret_cast<HICON>(image), 0, 0, 0, nullptr, DI_NORMAL);
        return;
    }
    SIZE size{};
    if (!ImageSize(image, type, &size)) return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, reinterpret_cast<HBITMAP>(image));
    // Selecting fails for a bitmap already held by another context, and then nothing is drawn.
    // After drawing, the old bitmap goes back in before the memory context is deleted, so the
    // caller's bitmap is free again.
    if (old != nullptr) {
        BitBlt(dc, x, y, size.cx, size.cy, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
    }
    DeleteDC(memory);
}

ControlPainter::ControlPainter(HWND control) : m_control(control)
{
    if (BeginPaint(control, &m_paint) == nullptr) return;
    GetClientRect(control, &m_client);
    m_oldFont = SelectObject(m_paint.hdc, ControlFont(control));
}

ControlPainter::~ControlPainter()
{
    if (m_paint.hdc == nullptr) return;
    // The font must be restored while the context is still valid, so before EndPaint.
    if (m_oldFont != nullptr) SelectObject(m_paint.hdc, m_oldFont);
    EndPaint(m_control, &m_paint);
}

} // namespace win32_internal
