/*
 * Provides test windows that record what they receive, plus helpers to create them, drain the
 * queue and measure text. One window class logs raw messages and the other turns notifications
 * from controls into readable lines; both look up a reply that a test may have set in advance.
 * Logs and replies are process-wide and shared by all windows of a class, so a test should clear
 * them before relying on their contents. Window classes are registered the first time their name
 * is asked for.
 */
#include "window_support.h"

#include <map>

namespace win32_test {

namespace {

// Logs before handling, so a message that default handling sends in turn appears after its cause.
// A preset answer of zero counts as none and passes the message to DefWindowProcW, so a test
// cannot use it to suppress default handling.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    RecordingClass::Log().push_back(Seen{window, message, wParam, lParam});
    const LRESULT answer = RecordingClass::Answer(message);
    if (answer != 0) return answer;
    return DefWindowProcW(window, message, wParam, lParam);
}

// A function-local static is built on first use, which avoids depending on initialisation order
// between source files.
std::map<UINT, LRESULT>& Answers()
{
    static std::map<UINT, LRESULT> answers;
    return answers;
}

// Kept apart from the other map because its keys are notification codes, not message numbers.
std::map<UINT, LRESULT>& NotifyAnswers()
{
    static std::map<UINT, LRESULT> answers;
    return answers;
}

// The class must be known first because codes overlap between controls: CBN_SELCHANGE and
// LBN_SELCHANGE are both 1. Codes without a name here fall through to the numeric form at the end.
std::string CommandName(HWND control, WORD code)
{
    wchar_t name[32];
    GetClassNameW(control, name, 32);
    const std::wstring cls = name;
    if (cls == WC_BUTTON) {
        switch (code) {
        case BN_CLICKED: return "BN_CLICKED";
        case BN_SETFOCUS: return "BN_SETFOCUS";
        case BN_KILLFOCUS: return "BN_KILLFOCUS";
        default: break;
        }
    } else if (cls == WC_EDIT) {
        switch (code) {
        case EN_SETFOCUS: return "EN_SETFOCUS";
        case EN_KILLFOCUS: return "EN_KILLFOCUS";
        case EN_CHANGE: return "EN_CHANGE";
        case EN_UPDATE: return "EN_UPDATE";
        case EN_MAXTEXT: return "EN_MAXTEXT";
        default: break;
        }
    } else if (cls == WC_COMBOBOX) {
        switch (code) {
        case CBN_SELCHANGE: return "CBN_SELCHANGE";
        case CBN_SETFOCUS: return "CBN_SETFOCUS";
        case CBN_KILLFOCUS: return "CBN_KILLFOCUS";
        case CBN_EDITCHANGE: return "CBN_EDITCHANGE";
        case CBN_EDITUPDATE: return "CBN_EDITUPDATE";
        case CBN_DROPDOWN: return "CBN_DROPDOWN";
        case CBN_CLOSEUP: return "CBN_CLOSEUP";
        case CBN_SELENDOK: return "CBN_SELENDOK";
        case CBN_SELENDCANCEL: return "CBN_SELENDCANCEL";
        default: break;
        }
    } else if (cls == WC_LISTBOX) {
        switch (code) {
        case LBN_SELCHANGE: return "LBN_SELCHANGE";
        case LBN_DBLCLK: return "LBN_DBLCLK";
        case LBN_SETFOCUS: return "LBN_SETFOCUS";
        case LBN_KILLFOCUS: return "LBN_KILLFOCUS";
        default: break;
        }
    } else if (cls == WC_STATIC && code == STN_CLICKED) {
        return "STN_CLICKED";
    }
    return "WM_COMMAND " + std::to_string(code);
}

std::string NotifyName(UINT code)
{
    if (code == NM_RELEASEDCAPTURE) return "NM_RELEASEDCAPTURE";
    if (code == UDN_DELTAPOS) return "UDN_DELTAPOS";
    if (code == TCN_SELCHANGING) return "TCN_SELCHANGING";
    if (code == TCN_SELCHANGE) return "TCN_SELCHANGE";
    // Common control codes count down from zero in an unsigned type; the cast prints 0xFFFFFFFE as
    // -2.
    return "WM_NOTIFY " + std::to_string(static_cast<int>(code));
}

std::string ScrollName(WORD code)
{
    switch (code) {
    case TB_THUMBTRACK: return "TB_THUMBTRACK";
    case TB_THUMBPOSITION: return "TB_THUMBPOSITION";
    case TB_ENDTRACK: return "TB_ENDTRACK";
    case TB_LINEUP: return "TB_LINEUP";
    case TB_LINEDOWN: return "TB_LINEDOWN";
    case TB_PAGEUP: return "TB_PAGEUP";
    case TB_PAGEDOWN: return "TB_PAGEDOWN";
    default: return std::to_string(code);
    }
}

// Writes one line per notification, the name first and then the numbers, such as "BN_CLICKED 7"
// for a click on control 7. Other messages get the default dialog handling and leave no line.
LRESULT NotificationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& lines = NotificationLog::Lines();
    switch (message) {
    case WM_COMMAND:
        // A control passes its handle in lParam, with the code in the high word and its id in the
        // low word. Menus and accelerators pass zero, leaving only the id to print.
        if (lParam != 0)
            lines.push_back(CommandName(reinterpret_cast<HWND>(lParam), HIWORD(wParam)) + " " +
                            std::to_string(LOWORD(wParam)));
        else
            lines.push_back("WM_COMMAND " + std::to_string(LOWORD(wParam)));
        return 0;
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        std::string line = NotifyName(header->code) + " " + std::to_string(header->idFrom);
        if (header->code == UDN_DELTAPOS) {
            // This cast is valid for UDN_DELTAPOS alone, whose NMUPDOWN begins with the NMHDR
            // already read.
            const NMUPDOWN* change = reinterpret_cast<const NMUPDOWN*>(lParam);
            line += ' ';
            line += std::to_string(change->iDelta);
        }
        lines.push_back(line);
        // Uses find so that a lookup adds no entry. The fallback of 0 lets a control proceed; a
        // nonzero reply to TCN_SELCHANGING or UDN_DELTAPOS refuses the change.
        auto it = NotifyAnswers().find(header->code);
        return it != NotifyAnswers().end() ? it->second : 0;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The position is a signed 16-bit value, so the cast prints 0xFFFF as -1 rather than
        // 65535.
        lines.push_back(std::string(message == WM_HSCROLL ? "WM_HSCROLL " : "WM_VSCROLL ") +
                        ScrollName(LOWORD(wParam)) + " " + std::to_string(static_cast<SHORT>(HIWORD(wParam))));
        return 0;
    default: return DefDlgProcW(window, message, wParam, lParam);
    }
}

} // namespace

LPCWSTR RecordingClass::Name()
{
    // The static initialiser runs once however often the name is requested, so the class is not
    // registered twice.
    static const bool registered = [] {
        WNDCLASSW info{};
        info.lpfnWndProc = RecordingProc;
        info.lpszClassName = L"KestrovaTestRecorder";
        return RegisterClassW(&info) != 0;
    }();
    (void)registered;
    return L"KestrovaTestRecorder";
}

std::vector<Seen>& RecordingClass::Log()
{
    static std::vector<Seen> log;
    return log;
}

// Returns copies in the order of arrival, which stay valid after the log is cleared or grows.
std::vector<Seen> RecordingClass::Of(HWND window, UINT message)
{
    std::vector<Seen> found;
    for (const Seen& seen : Log())
        if (seen.window == window && seen.message == message) found.push_back(seen);
    return found;
}

std::vector<UINT> RecordingClass::MessagesOf(HWND window)
{
    std::vector<UINT> found;
    for (const Seen& seen : Log())
        if (seen.window == window) found.push_back(seen.message);
    return found;
}

// Returns a reference for the test to assign to. Merely asking for a message adds an entry of 0,
// which reads as no answer.
LRESULT& RecordingClass::Answer(UINT message) { return Answers()[message]; }

void RecordingClass::Clear()
{
    Log().clear();
    Answers().clear();
}

LPCWSTR NotificationLog::ClassName()
{
    static const bool registered = [] {
        WNDCLASSW info{};
        info.lpfnWndProc = NotificationProc;
        info.lpszClassName = L"KestrovaTestNotificationLog";
        return RegisterClassW(&info) != 0;
    }();
    (void)registered;
    return L"KestrovaTestNotificationLog";
}

std::vector<std::string>& NotificationLog::Lines()
{
    static std::vector<std::string> lines;
    return lines;
}

LRESULT& NotificationLog::NotifyAnswer(UINT code) { return NotifyAnswers()[code]; }

void NotificationLog::Clear()
{
    Lines().clear();
    NotifyAnswers().clear();
}

// Runs until the calling thread's queue is empty, including messages posted during dispatch, and
// returns how many were taken. A window that posts to itself every time would keep this from
// ending.
int Pump()
{
    int count = 0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        ++count;
    }
    return count;
}

std::wstring WindowText(HWND window)
{
    // Titles longer than 63 characters are cut to leave room for the terminator.
    wchar_t buffer[64];
    GetWindowTextW(window, buffer, 64);
    return buffer;
}

int StockCellHeight()
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // The original font goes back before the context is deleted, so the stock font is not left
    // selected in it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return static_cast<int>(metrics.tmHeight);
}

void NotifyingParentTest::SetUp()
{
    NotificationLog::Clear();
    m_parent = CreateWindowExW(0, NotificationLog::ClassName(), L"parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                               nullptr, nullptr, nullptr, nullptr);
    // A fatal failure in SetUp makes the framework skip the test body, which could not work
    // without a parent.
    ASSERT_NE(m_parent, nullptr);
}

void NotifyingParentTest::TearDown()
{
    // Destroying and pumping can still add lines, so the log is cleared last.
    DestroyWindow(m_parent);
    Pump();
    NotificationLog::Clear();
}

HWND MakeRecordingWindow(DWORD style, HWND parent, int id)
{
    // The menu parameter carries the control id when the style includes WS_CHILD. Going through
    // UINT_PTR widens the int to pointer size before the cast.
    return CreateWindowExW(0, RecordingClass::Name(), L"recorder", style, 10, 20, 300, 200, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
}

} // namespace win32_test
