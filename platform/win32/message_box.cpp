/*
 * Answers message-box and beep requests where there may be no screen. MessageBoxW fills a record
 * for MessageBoxIndirectW, which moves the request to the interface thread when one is set and
 * then asks the installed observer, or prints the box and picks its default button.
 * MessageBoxWindow is a separate path that builds a real dialog and runs its own message loop
 * until the box is gone. Both paths take their button set and default from the same style
 * decoding. The observers are shared by all threads, each guarded by its own lock.
 */
#include "platform/win32/message_box.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/dialog_template.h"
#include "platform/win32/gdi.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/system_metrics.h"

namespace {

// An installable observer: a function and its context, swapped under a lock.
template <typename Fn>
class Observer {
public:
    // Only the previous function comes back, not its context, so a caller that wants to restore an
    // observer later must keep that context itself.
    Fn Install(Fn fn, void* context)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Fn previous = m_fn;
        m_fn = fn;
        m_context = context;
        return previous;
    }
    // The installed function and its context, read together.
    Fn Current(void** context)
    {
        // The lock covers just the copying. Callers run the function after it is released, so an
        // observer may install another or show a further box without deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        *context = m_context;
        return m_fn;
    }

private:
    std::mutex m_mutex;
    Fn m_fn = nullptr;
    void* m_context = nullptr;
};

Observer<MessageBoxObserverFn> boxObserver;
Observer<MessageBeepObserverFn> beepObserver;

const char* IconName(DWORD style)
{
    // The icon is a value within the mask, not a set of separate bits: 0x30 is the warning icon,
    // not stop and question together.
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND: return "stop";
    case MB_ICONQUESTION: return "question";
    case MB_ICONEXCLAMATION: return "warning";
    case MB_ICONASTERISK: return "information";
    default: return "none";
    }
}

void PrintBox(const MSGBOXPARAMSW* params)
{
    // Caption and text may be null, and %ls needs a real string, so null prints as empty.
    std::fprintf(stderr, "[message box] %ls: %ls (icon %s, help id %u)\n",
                 params->lpszCaption ? params->lpszCaption : L"", params->lpszText ? params->lpszText : L"",
                 IconName(params->dwStyle), static_cast<unsigned>(params->dwContextHelpId));
}

struct BoxCall {
    const MSGBOXPARAMSW* params;
};

// Runs on whichever thread calls it, so the observer is called on that thread too.
int ShowHere(const MSGBOXPARAMSW* params)
{
    void* context = nullptr;
    MessageBoxObserverFn observer = boxObserver.Current(&context);
    if (observer != nullptr) return observer(params, context);
    PrintBox(params);
    return MessageBoxDefaultButton(params->dwStyle);
}

} // namespace

int MessageBoxButtons(DWORD style, int buttons[3])
{
    // Indexed by the MB_TYPEMASK value, so the rows must stay in the order of the MB_* type
    // constants; a 0 ends a shorter row.
    static const int table[][3] = {
        {IDOK, 0, 0},     {IDOK, IDCANCEL, 0},   {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO, 0}, {IDRETRY, IDCANCEL, 0}};
    const DWORD type = style & MB_TYPEMASK;
    // A type past the table, 6 to 15, is treated as a box of OK alone.
    const int* row = table[type < 6 ? type : 0];
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        if (row[i] == 0) break;
        buttons[count++] = row[i];
    }
    // Entries from the count on are left unwritten, so callers must read only those below it.
    return count;
}

int MessageBoxDefaultButton(DWORD style)
{
    int buttons[3];
    const int count = MessageBoxButtons(style, buttons);
    // MB_YESNO with MB_DEFBUTTON2 is 0x104: index 1 of two buttons, so IDNO. With MB_OK the same
    // index is past the single button, and the first, IDOK, is taken.
    const int index = static_cast<int>((style & MB_DEFMASK) >> 8);
    return buttons[index < count ? index : 0];
}

MessageBoxObserverFn SetMessageBoxObserver(MessageBoxObserverFn observer, void* context)
{
    return boxObserver.Install(observer, context);
}

int MessageBoxIndirectW(const MSGBOXPARAMSW* params)
{
    if (params == nullptr) return 0;
    const DWORD interfaceThread = GetInterfaceThreadId();
    if (interfaceThread != 0 && interfaceThread != GetCurrentThreadId()) {
        // The record can live on this stack because the sender waits for the call to finish before
        // going on.
        BoxCall call{params};
        const LRESULT answer = SendThreadCall(
            interfaceThread, [](void* c) -> LRESULT { return ShowHere(static_cast<BoxCall*>(c)->params); }, &call);
        // Button ids start at 1, which leaves 0 free to mean that no answer came back.
        if (answer != 0) return static_cast<int>(answer);
        // The interface thread has ended: the box is shown here.
    }
    return ShowHere(params);
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    MSGBOXPARAMSW params{sizeof(MSGBOXPARAMSW), owner, text, caption, type, 0};
    return MessageBoxIndirectW(&params);
}

MessageBeepObserverFn SetMessageBeepObserver(MessageBeepObserverFn observer, void* context)
{
    return beepObserver.Install(observer, context);
}

// Unlike a box, a beep is not handed to the interface thread: the observer runs on the caller's.
BOOL MessageBeep(UINT type)
{
    void* context = nullptr;
    MessageBeepObserverFn observer = beepObserver.Current(&context);
    if (observer != nullptr)
        observer(type, context);
    else
        std::fputc('\a', stderr);
    return TRUE;
}

// ---- The box as a window ----

namespace {

constexpr short kBoxButtonWidth = 50;  // dialog units
constexpr short kBoxButtonHeight = 14;
constexpr short kBoxMargin = 7;
constexpr short kBoxGap = 4;

const wchar_t* BoxButtonCaption(int button)
{
    switch (button) {
    case IDOK: return L"OK";
    case IDCANCEL: return L"Cancel";
    case IDABORT: return L"&Abort";
    case IDRETRY: return L"&Retry";
    case IDIGNORE: return L"&Ignore";
    case IDYES: return L"&Yes";
    case IDNO: return L"&No";
    default: return L"";
    }
}

// The answer the box gives when it is closed rather than answered.
int CloseAnswer(const int buttons[3], int count)
{
    // Yes/No and Abort/Retry/Ignore boxes yield 0, which BoxProc takes as a refusal to close.
    for (int i = 0; i < count; ++i)
        if (buttons[i] == IDCANCEL) return IDCANCEL;
    return count == 1 && buttons[0] == IDOK ? IDOK : 0;
}

struct BoxWindow {
    int answer = 0;
    int closeAnswer = 0;
};

INT_PTR BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Points to the BoxWindow on MessageBoxWindow's stack, stored by WM_INITDIALOG, so the window
    // must not outlive that call.
    auto* state = reinterpret_cast<BoxWindow*>(GetWindowLongPtrW(box, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: SetWindowLongPtrW(box, DWLP_USER, lParam); return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        // Escape and the close box answer as closing does; a box without a way to close refuses them.
        if (id == IDCANCEL && GetDlgItem(box, IDCANCEL) == nullptr) id = state->closeAnswer;
        // In an OK box, IDCANCEL has become IDOK by now and passes; in a Yes/No box it has become
        // 0 and the box stays open.
        if (id == 0 || GetDlgItem(box, id) == nullptr) return TRUE;
        // The answer is stored before the window goes, since the modal loop ends once the window
        // is gone and then returns it.
        state->answer = id;
        DestroyWindow(box);
        return TRUE;
    }
    case WM_CLOSE:
        if (state->closeAnswer != 0) {
            state->answer = state->closeAnswer;
            DestroyWindow(box);
        }
        return TRUE;
    default: return FALSE;
    }
}

// The text's size in dialog units, measured line by line in the stock font.
SIZE BoxTextSize(const std::wstring& text)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    LONG width = 0, height = 0;
    std::size_t from = 0;
    do {
        const std::size_t end = text.find(L'\n', from);
        const std::wstring line = text.substr(from, end == std::wstring::npos ? std::wstring::npos : end - from);
        SIZE size{};
        // An empty line is measured as one space so that it still adds its height.
        GetTextExtentPoint32W(dc, line.empty() ? L" " : line.c_str(), static_cast<int>(line.empty() ? 1 : line.size()),
                              &size);
        width = std::max(width, size.cx);
        height += size.cy;
        // Going one past the end stops the loop, while a text ending in a line break gets one
        // more, empty line.
        from = end == std::wstring::npos ? text.size() + 1 : end + 1;
    } while (from <= text.size());
    SelectObject(dc, oldFont);
    ReleaseDC(nullptr, dc);
    // Pixels to dialog units (MulDiv(x, 6, 4) and MulDiv(y, 13, 8) the other way), rounded up.
    return SIZE{(width * 4 + 5) / 6, (height * 8 + 12) / 13};
}

} // namespace

int MessageBoxWindow(const MSGBOXPARAMSW* params)
{
    if (params == nullptr || GetCurrentThreadId() != GetInterfaceThreadId()) return 0;
    int buttons[3] = {};
    const int count = MessageBoxButtons(params->dwStyle, buttons);
    const std::wstring text = params->lpszText != nullptr ? params->lpszText : L"";
    const SIZE textSize = BoxTextSize(text);
    // Three buttons take 3 * 50 + 2 * 4 = 158 units, so such a box is at least 172 wide with its
    // margins.
    const short buttonsWidth = static_cast<short>(count * kBoxButtonWidth + (count - 1) * kBoxGap);
    const short width = static_cast<short>(std::max<LONG>(textSize.cx, buttonsWidth) + 2 * kBoxMargin);
    const short textBottom = static_cast<short>(kBoxMargin + textSize.cy);
    std::vector<DialogItemTemplate> items;
    items.push_back(DialogItemTemplate{L"Static", text.c_str(), WS_VISIBLE, 0, kBoxMargin, kBoxMargin,
                                       static_cast<short>(textSize.cx), static_cast<short>(textSize.cy), 0xFFFF});
    const int defaultButton = MessageBoxDefaultButton(params->dwStyle);
    for (int i = 0; i < count; ++i)
        items.push_back(DialogItemTemplate{
            L"Button", BoxButtonCaption(buttons[i]),
            static_cast<DWORD>(WS_VISIBLE | WS_TABSTOP | (buttons[i] == defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON)),
            0, static_cast<short>((width - buttonsWidth) / 2 + i * (kBoxButtonWidth + kBoxGap)),
            static_cast<short>(textBottom + kBoxMargin), kBoxButtonWidth, kBoxButtonHeight, static_cast<WORD>(buttons[i])});
    const short height = static_cast<short>(textBottom + 2 * kBoxMargin + kBoxButtonHeight);
    const DialogTemplate dialog{0,
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                0,
                                0,
                                0,
                                width,
                                height,
                                params->lpszCaption != nullptr ? params->lpszCaption : L"Error",
                                nullptr,
                                items.data(),
                                static_cast<int>(items.size())};
    BoxWindow state;
    state.closeAnswer = CloseAnswer(buttons, count);
    // A child window given as owner is replaced by its top-level window, the one to be disabled
    // and centred on.
    HWND owner = params->hwndOwner != nullptr ? GetAncestor(params->hwndOwner, GA_ROOT) : nullptr;
    HWND box = CreateDialogIndirectParamW(nullptr, &dialog, owner, BoxProc, reinterpret_cast<LPARAM>(&state));
    if (box == nullptr) return ShowHere(params);
    // In the middle of the owner, else of the screen.
    RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, rect{};
    if (owner != nullptr) GetWindowRect(owner, &around);
    GetWindowRect(box, &rect);
    SetWindowPos(box, nullptr, (around.left + around.right - (rect.right - rect.left)) / 2,
                 (around.top + around.bottom - (rect.bottom - rect.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // An owner that was already disabled is left alone, so that closing this box does not enable
    // it under another modal window.
    const bool disabledOwner = owner != nullptr && IsWindowEnabled(owner);
    if (disabledOwner) EnableWindow(owner, FALSE);
    ShowWindow(box, SW_SHOW);
    if (HWND first = GetDlgItem(box, defaultButton)) SetFocus(first);
    MSG msg{};
    bool quit = false;
    while (IsWindow(box)) {
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            quit = true;
            break;
        }
        // A message handled as dialog keyboard input must not be dispatched a second time.
        if (!IsDialogMessageW(box, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (disabledOwner) EnableWindow(owner, TRUE);
    if (quit) {
        if (IsWindow(box)) DestroyWindow(box);
        // GetMessageW has removed the WM_QUIT, so it is posted again with its exit code for the
        // outer loop to end as well.
        PostQuitMessage(static_cast<int>(msg.wParam));
        // The user chose nothing here; a box that cannot be closed reports its default button
        // instead of 0.
        return state.closeAnswer != 0 ? state.closeAnswer : defaultButton;
    }
    return state.answer;
}
