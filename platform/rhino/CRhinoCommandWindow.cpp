/*
 * Shows the host's printed lines above an edit control and turns what is typed there into queued
 * script lines. The window passes its keys and the focus to the edit, whose replaced procedure
 * catches Enter and Escape; both lead to Submit, which splits the text and appends it to the
 * queue. WaitLine notes the verbs being waited for, then pumps messages, idle work and redraws
 * until the queue has a line or the host closes. Lines are peeked first and removed by a separate
 * TakeLine. Both window procedures find their object through the window's user data, which the
 * destructor clears before the window goes.
 */
#include "platform/rhino/CRhinoCommandWindow.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "platform/mfc/CWinThread.h"
#include "platform/mfc/CWnd.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoMainFrame.h"
#include "platform/rhino/CRhinoViewWindow.h"
#include "platform/rhino/RhinoScriptWords.h"
#include "platform/win32/wide_text.h"

namespace {

constexpr int kHistoryLines = 4;
constexpr int kLineHeight = 15;
constexpr int kMargin = 3;
constexpr std::size_t kKeptLines = 200;
const wchar_t kPrompt[] = L"Command: ";
const wchar_t kClassName[] = L"KestrovaCommandLine";

CRhinoCommandWindow* current = nullptr;

} // namespace

CRhinoCommandWindow::CRhinoCommandWindow() { current = this; }

CRhinoCommandWindow::~CRhinoCommandWindow()
{
    // A command line made later may have taken this place already; then it stays the current one.
    if (current == this) current = nullptr;
    if (m_edit != nullptr && IsWindow(m_edit) && m_edit_proc != nullptr) {
        // The edit gets its own procedure back before it is destroyed, so none of its last
        // messages reaches this object.
        SetWindowLongPtrW(m_edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_edit_proc));
        SetWindowLongPtrW(m_edit, GWLP_USERDATA, 0);
    }
    if (m_window != nullptr && IsWindow(m_window)) {
        // With the pointer cleared, the messages sent during DestroyWindow go to the default
        // procedure. The edit is a child and is destroyed along with the window.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
}

CRhinoCommandWindow* CRhinoCommandWindow::Current() { return current; }

// Four rows of history and the typed row give 5 * 15 + 2 * 3 = 81 pixels.
int CRhinoCommandWindow::PreferredHeight() { return (kHistoryLines + 1) * kLineHeight + 2 * kMargin; }

bool CRhinoCommandWindow::Create(HWND parent)
{
    // The class is registered on the first call and the answer kept, since registering the same
    // class name twice fails.
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = WindowProc;
        windowClass.lpszClassName = kClassName;
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        return RegisterClassW(&windowClass) != 0;
    }();
    if (!registered) return false;
    m_window = CreateWindowExW(WS_EX_CLIENTEDGE, kClassName, L"Command", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                               1, 1, parent, nullptr, nullptr, nullptr);
    if (m_window == nullptr) return false;
    m_edit = CreateWindowExW(0, WC_EDIT, L"", WS_CHILD | WS_VISIBLE | ES_LEFT | ES_AUTOHSCROLL, 0, 0, 1, 1, m_window,
                             nullptr, nullptr, nullptr);
    if (m_edit == nullptr) {
        DestroyWindow(m_window);
        m_window = nullptr;
        return false;
    }
    // The pointer is stored before the procedure is replaced, because EditProc reads it on its
    // first message.
    SetWindowLongPtrW(m_edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_edit_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CRhinoCommandWindow::EditProc)));
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Size messages that came before the pointer was stored went to the default procedure, so the
    // edit is placed here.
    LayOut();
    return true;
}

std::wstring CRhinoCommandWindow::Typed() const
{
    if (m_edit == nullptr || !IsWindow(m_edit)) return L"";
    // One character more than the length leaves room for the terminating null that GetWindowTextW
    // writes; the text is then cut to the count it returns.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(m_edit)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(m_edit, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The edit on the last row, after the prompt.
void CRhinoCommandWindow::LayOut()
{
    if (m_edit == nullptr) return;
    RECT client{};
    GetClientRect(m_window, &client);
    // The rows left for history, counted as in Paint so that the edit and the prompt share a row.
    // A height of 81 gives 75 / 15 - 1 = 4; a window too low for one row gives 0.
    const int rows = std::max(0, (client.bottom - 2 * kMargin) / kLineHeight - 1);
    HDC dc = GetDC(m_window);
    // The prompt is measured in the font Paint draws it with, or the edit would not start where
    // the prompt ends.
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE prompt{};
    GetTextExtentPoint32W(dc, kPrompt, static_cast<int>(std::wcslen(kPrompt)), &prompt);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, oldFont);
    ReleaseDC(m_window, dc);
    // The edit keeps a few pixels before its text and centres it: its text starts where the prompt's ends, on
    // the prompt's line.
    const int left = kMargin + prompt.cx - 3;
    const int height = kLineHeight + 2;
    // With 4 rows and a text height of 13, the edit of height 17 starts at 3 + 60 - 2 = 61, two
    // pixels above the prompt's row at 63.
    const int top = kMargin + rows * kLineHeight - (height - static_cast<int>(metrics.tmHeight)) / 2;
    MoveWindow(m_edit, left, top, std::max<int>(1, client.right - left - kMargin), height, TRUE);
}

LRESULT CRhinoCommandWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CRhinoCommandWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: self->Paint(); return 0;
    case WM_SIZE: self->LayOut(); return 0;
    case WM_CHAR:
    case WM_KEYDOWN:
    // Sent on to the edit, these messages pass through EditProc, so Enter and Escape work here
    // too.
    case WM_KEYUP: return self->m_edit != nullptr ? SendMessageW(self->m_edit, message, wParam, lParam) : 0;
    case WM_SETFOCUS:
    case WM_LBUTTONDOWN:
        if (self->m_edit != nullptr) SetFocus(self->m_edit);
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CRhinoCommandWindow::EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CRhinoCommandWindow*>(GetWindowLongPtrW(edit, GWLP_USERDATA));
    // Without its object the edit still answers as a plain window.
    if (self == nullptr || self->m_edit_proc == nullptr) return DefWindowProcW(edit, message, wParam, lParam);
    if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        if (wParam == VK_RETURN)
            self->Enter();
        else
            self->Escape();
        return 0;
    }
    // The characters of Enter and Escape have been answered by their keys.
    if (message == WM_CHAR && (wParam == L'\r' || wParam == 0x1B)) return 0;
    return CallWindowProcW(self->m_edit_proc, edit, message, wParam, lParam);
}

void CRhinoCommandWindow::Paint()
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_window, &paint);
    if (dc == nullptr) return;
    RECT client{};
    GetClientRect(m_window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    // The newest lines that fit above the typed line, the oldest on top.
    const int rows = std::max(0, (client.bottom - 2 * kMargin) / kLineHeight - 1);
    // Gathered newest first, so cutting the list to the number of rows drops the oldest lines.
    std::vector<std::wstring> shown;
    if (!m_partial.empty()) shown.push_back(m_partial);
    for (auto it = m_history.rbegin(); it != m_history.rend() && static_cast<int>(shown.size()) < rows; ++it)
        shown.push_back(*it);
    if (static_cast<int>(shown.size()) > rows) shown.resize(static_cast<std::size_t>(rows));
    // Fewer lines than rows sit at the bottom: 2 lines in 4 rows start at 3 + 2 * 15 = 33.
    int top = kMargin + (rows - static_cast<int>(shown.size())) * kLineHeight;
    for (auto it = shown.rbegin(); it != shown.rend(); ++it, top += kLineHeight)
        TextOutW(dc, kMargin, top, it->c_str(), static_cast<int>(it->size()));
    TextOutW(dc, kMargin, kMargin + rows * kLineHeight, kPrompt, static_cast<int>(std::wcslen(kPrompt)));
    SelectObject(dc, oldFont);
    EndPaint(m_window, &paint);
}

void CRhinoCommandWindow::Enter()
{
    const std::wstring line = Typed();
    SetWindowTextW(m_edit, L"");
    if (!line.empty()) Submit(line);
}

void CRhinoCommandWindow::Escape()
{
    // The awaited verbs are set for as long as WaitLine runs, so this is how a wait is recognised.
    // The answer is queued like a typed line.
    if (!m_awaited.empty())
        Submit(L"cancel");
    else
        SetWindowTextW(m_edit, L"");
}

void CRhinoCommandWindow::Submit(const std::wstring& text)
{
    Show(std::wstring(kPrompt) + text + L"\n");
    ScriptLine line;
    // The number is used up even if the text holds no words and nothing is queued.
    line.number = m_next_number++;
    std::wstring reason;
    // A line that cannot be split is queued all the same, as a marker word and the reason, so that
    // whoever takes it can report it under its number.
    if (!ScriptSplitLine(text, &line.words, &reason)) line.words = {L"#unsplittable", reason};
    if (!line.words.empty()) m_lines.push_back(line);
}

bool CRhinoCommandWindow::Awaits(const std::wstring& verb) const
{
    return std::find(m_awaited.begin(), m_awaited.end(), verb) != m_awaited.end();
}

bool CRhinoCommandWindow::AwaitsGetter() const { return Awaits(L"point") || Awaits(L"rect") || Awaits(L"pick"); }

void CRhinoCommandWindow::Show(const std::wstring& text)
{
    for (wchar_t c : text) {
        if (c == L'\n') {
            // Printed text may come in pieces: "ab\ncd" ends the line "ab" and keeps "cd" until
            // the next newline.
            m_history.push_back(m_partial);
            m_partial.clear();
        } else if (c != L'\r') {
            m_partial += c;
        }
    }
    while (m_history.size() > kKeptLines) m_history.pop_front();
    if (m_window != nullptr) InvalidateRect(m_window, nullptr, TRUE);
}

bool CRhinoCommandWindow::PeekLine(ScriptLine* line)
{
    // The line stays at the front of the queue until TakeLine is called; peeking again gives the
    // same one.
    if (m_lines.empty()) return false;
    *line = m_lines.front();
    return true;
}

bool CRhinoCommandWindow::PeekVerb(std::wstring* verb)
{
    if (m_lines.empty() || m_lines.front().words.empty()) return false;
    *verb = m_lines.front().words[0];
    return true;
}

void CRhinoCommandWindow::TakeLine()
{
    if (!m_lines.empty()) m_lines.pop_front();
}

void CRhinoCommandWindow::ReportFailure(int lineNumber, const std::wstring& reason)
{
    // Standard output is flushed first so that the failure comes after what was printed before it.
    std::fflush(stdout);
    std::fprintf(stderr, "script:%d: %s\n", lineNumber, Utf8FromWide(reason).c_str());
    std::fflush(stderr);
    Show(reason + L"\n");
}

void CRhinoCommandWindow::Print(const std::wstring& text) { RhinoApp().Print(L"%ls\n", text.c_str()); }

bool CRhinoCommandWindow::RunOnce()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            m_closed = true;
            return false;
        }
        // While a getter waits, Escape ends it wherever the keyboard is in the host (a tree of the browser, a view,
        // the line), as on the line itself.
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && AwaitsGetter()) {
            // The key is not dispatched further, or the edit's own Escape would queue a second
            // cancel.
            Submit(L"cancel");
            continue;
        }
        if (!AfxPreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    AfxRunIdle();
    RhinoApp().RedrawInvalidViews();
    CRhinoViewWindow::ShowRedrawnViews();
    // The main frame can go while the messages above are handled; m_closed then stays set for
    // later waits.
    if (RhinoApp().MainFrame() == nullptr) m_closed = true;
    return !m_closed;
}

bool CRhinoCommandWindow::WaitLine(ScriptLine* line, const std::vector<std::wstring>& verbs)
{
    // A message handler or the idle work may start a wait of its own, so the outer wait's verbs
    // are put back at the end.
    const std::vector<std::wstring> outer = m_awaited;
    m_awaited = verbs;
    bool got = false;
    for (;;) {
        if (PeekLine(line)) {
            got = true;
            break;
        }
        if (!RunOnce()) break;
        if (m_idle_work != nullptr) m_idle_work();
        // The messages or the idle work may have queued a line, and the wait below could otherwise
        // sleep with that line ready.
        if (PeekLine(line)) {
            got = true;
            break;
        }
        MSG msg;
        // The thread sleeps only when no message is pending; a pending one is left in the queue
        // for the next RunOnce.
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) WaitMessage();
    }
    m_awaited = outer;
    return got;
}
