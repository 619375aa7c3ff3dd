// The modal loop of dialogs and sheets.

#include <string>

#include "platform/mfc/CWinThread.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/dialog_lines.h"

namespace {

// Registers the window as the innermost target of dialog lines while the loop runs.
class ModalScope {
public:
    explicit ModalScope(HWND window) : m_window(window) { ScriptPushModal(window); }
    ~ModalScope() { ScriptPopModal(m_window); }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    HWND m_window;
};

std::wstring CaptionOf(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

} // namespace

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0 && ::IsWindow(m_hWnd); }

void CWnd::EndModalLoop(int result)
{
    m_nModalResult = result;
    m_nFlags &= ~WF_CONTINUEMODAL;
}

int CWnd::RunModalLoop(DWORD flags)
{
    m_nFlags |= WF_MODALLOOP | WF_CONTINUEMODAL;
    const HWND self = m_hWnd;
    ModalScope scope(self);
    bool shown = !(flags & MLF_SHOWONIDLE);
    LONG idleCount = 0;
    uint64_t quietSince = GetRealTickCount();
    int timesQuiet = 0;
    while (ContinueModal()) {
        // What is queued and due.
        bool dispatched = false;
        MSG msg;
        while (ContinueModal() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            dispatched = true;
            if (msg.message == WM_QUIT) {
                // The application is ending: the loop ends and the quit goes on to the outer loop.
                PostQuitMessage(static_cast<int>(msg.wParam));
                EndModalLoop(-1);
                break;
            }
            if (!AfxPreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        if (!ContinueModal()) break;
        if (!shown) {
            ::ShowWindow(self, SW_SHOWNORMAL);
            ::UpdateWindow(self);
            shown = true;
        }
        // Idle time.
        if (!(flags & MLF_NOKICKIDLE)) ::SendMessageW(self, WM_KICKIDLE, 0, idleCount++);
        AfxRunIdle();
        if (!ContinueModal()) break;
        if (dispatched || ScriptTakeAnswer()) {
            quietSince = GetRealTickCount();
            continue;
        }
        // Nothing to do: wait for a post, a sent message or a timer, up to the quiet limit.
        if (WaitMessageUntil(quietSince + ScriptGetQuietLimit())) continue;
        const std::wstring reason =
            L"no answer came for \"" + CaptionOf(self) + L"\" within the quiet limit: it was cancelled";
        if (ScriptLineSource* source = ScriptGetLineSource()) source->ReportFailure(ScriptCurrentLine(), reason);
        if (++timesQuiet >= 2) {
            // Its cancel path did not end it: the loop ends it.
            EndModalLoop(IDCANCEL);
            break;
        }
        ::SendMessageW(self, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(self, IDCANCEL)));
        quietSince = GetRealTickCount();
    }
    m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
    return m_nModalResult;
}
