/*
 * Shows a labelled progress bar inside a pane of the main window's status bar and lets kernel code
 * drive it through free functions. Those functions act on one current bar, held in an atomic
 * pointer, and do nothing or return 0 when there is none. Creating a bar saves the pane's text and
 * fits the control behind its label; clearing hides the control and puts text back, but keeps the
 * window, so the next position or step call shows it again. Destroying the bar ends its use.
 */
#include "kernel/foundation/progress_bar.h"

#include <atomic>

#include "kernel/foundation/run_state.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afx_module_state.h"

IMPLEMENT_DYNCREATE(CProgressBar, CProgressCtrl)

BEGIN_MESSAGE_MAP(CProgressBar, CProgressCtrl)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

// Returned by the colour setters when there is no window; its top byte is set, which RGB() never
// does.
constexpr COLORREF noColour = 0xFF000000;

// The atomic covers the pointer alone, so the bar must outlive any call another thread is making
// on it.
std::atomic<CProgressBar*> currentBar{nullptr};

} // namespace

CProgressBar::CProgressBar() = default;

CProgressBar::CProgressBar(LPCWSTR label, int percent, int upperBound, BOOL smooth, int paneIndex)
    : m_label(label != nullptr ? label : L"")
{
    // A failed Create is not reported: the object then has no window, and its methods check for
    // that. The label is already stored above because Create can return before storing it.
    Create(label, percent, upperBound, smooth, paneIndex);
}

CProgressBar::~CProgressBar()
{
    // Clear must come before DestroyWindow, as it returns at once without a window and the pane
    // would keep the label.
    Clear();
    if (GetSafeHwnd() != nullptr) DestroyWindow();
}

CStatusBar* CProgressBar::GetStatusBar()
{
    CWnd* main = AfxGetMainWnd();
    if (main == nullptr || main->GetSafeHwnd() == nullptr) return nullptr;
    CWnd* bar = nullptr;
    if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, main))
        bar = frame->GetMessageBar();
    else
        bar = main->GetDescendantWindow(static_cast<int>(AFX_IDW_STATUS_BAR), TRUE);
    // The downcast turns a missing bar, or a window of another class, into null.
    return DYNAMIC_DOWNCAST(CStatusBar, bar);
}

BOOL CProgressBar::Create(LPCWSTR label, int percent, int upperBound, BOOL smooth, int paneIndex)
{
    CStatusBar* statusBar = GetStatusBar();
    if (statusBar == nullptr) return FALSE;
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (smooth) style |= PBS_SMOOTH;
    CRect pane;
    statusBar->GetItemRect(paneIndex, &pane);
    if (!CProgressCtrl::Create(style, pane, statusBar, 1)) return FALSE;
    SetRange(0, upperBound, 1);
    SetStep(1);
    m_label = label != nullptr ? label : L"";
    m_percent = percent;
    m_paneIndex = paneIndex;
    // The text has to be read before Resize, which writes the label into the same pane.
    m_savedPaneText = statusBar->GetPaneText(paneIndex);
    Resize();
    return TRUE;
}

BOOL CProgressBar::Resize()
{
    if (GetSafeHwnd() == nullptr) return FALSE;
    CStatusBar* statusBar = GetStatusBar();
    if (statusBar == nullptr) return FALSE;
    // A hidden bar leaves the pane's text alone, so an erase arriving after Clear does not write
    // the label over the restored text.
    if (GetStyle() & WS_VISIBLE) {
        statusBar->SetPaneText(m_paneIndex, m_label);
        statusBar->UpdateWindow();
    }
    CRect rect;
    statusBar->GetItemRect(m_paneIndex, &rect);
    rect.left += 1;
    if (!m_label.IsEmpty()) {
        // The label stands in front of the bar, measured in the status bar's own font.
        CClientDC dc(statusBar);
        CFont* previous = dc.SelectObject(statusBar->GetFont());
        rect.left += dc.GetTextExtent(m_label).cx;
        dc.SelectObject(previous);
    }
    // The percentage applies to the width left after the label. With a pane from 0 to 200, a label
    // 49 wide and 50 percent, left is 50 and right becomes 125, then 124.
    rect.right -= (rect.right - rect.left) * (100 - m_percent) / 100;
    rect.right -= 1;
    if (rect.right < rect.left) rect.right = rect.left;
    const int inset = (rect.bottom - rect.top) / 10;
    rect.top += inset;
    rect.bottom -= inset;
    // OnEraseBkgnd calls Resize, so moving only on a real change keeps an erase from asking for
    // another repaint each time.
    if (rect != m_lastRect) {
        MoveWindow(&rect, TRUE);
        m_lastRect = rect;
    }
    return TRUE;
}

void CProgressBar::SetText(LPCWSTR label)
{
    m_label = label != nullptr ? label : L"";
    Resize();
}

void CProgressBar::SetSize(int percent)
{
    m_percent = percent;
    Resize();
}

BOOL CProgressBar::SetRange(int lower, int upper, int step)
{
    if (GetSafeHwnd() == nullptr) return FALSE;
    SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper);
    SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step));
    return TRUE;
}

// The position and step calls go through here first, so using a hidden bar makes it visible again;
// false tells them there is no window to send to.
bool CProgressBar::Show()
{
    const HWND window = GetSafeHwnd();
    if (window == nullptr) return false;
    // The style word is set directly: the kernel may step the bar from the thread doing the work.
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
    if (!(style & WS_VISIBLE)) ::SetWindowLongPtrW(window, GWL_STYLE, style | WS_VISIBLE);
    return true;
}

int CProgressBar::SetPos(int position)
{
    // The control answers with its previous position, so 0 can mean either that or no window.
    return Show() ? static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(position))) : 0;
}

int CProgressBar::OffsetPos(int delta)
{
    return Show() ? static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta))) : 0;
}

int CProgressBar::SetStep(int step)
{
    return Show() ? static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))) : 0;
}

int CProgressBar::StepIt() { return Show() ? static_cast<int>(SendMessage(PBM_STEPIT)) : 0; }

COLORREF CProgressBar::SetBarColor(COLORREF colour)
{
    if (GetSafeHwnd() == nullptr) return noColour;
    return static_cast<COLORREF>(SendMessage(PBM_SETBARCOLOR, 0, static_cast<LPARAM>(colour)));
}

COLORREF CProgressBar::SetBkColor(COLORREF colour)
{
    if (GetSafeHwnd() == nullptr) return noColour;
    return static_cast<COLORREF>(SendMessage(PBM_SETBKCOLOR, 0, static_cast<LPARAM>(colour)));
}

void CProgressBar::Clear()
{
    if (GetSafeHwnd() == nullptr) return;
    // Hiding comes first, because Resize writes the label whenever the visible bit is set.
    Hide();
    CStatusBar* statusBar = GetStatusBar();
    if (statusBar == nullptr) return;
    // Pane 0 gets the idle message instead of the saved text; other panes get back what Create
    // read.
    if (m_paneIndex != 0) {
        statusBar->SetPaneText(m_paneIndex, m_savedPaneText);
    } else {
        LPCWSTR idle = AfxFindString(AFX_IDS_IDLEMESSAGE);
        statusBar->SetPaneText(0, idle != nullptr ? idle : L"");
    }
    statusBar->UpdateWindow();
}

void CProgressBar::Hide()
{
    const HWND window = GetSafeHwnd();
    if (window != nullptr)
        ::SetWindowLongPtrW(window, GWL_STYLE,
                            ::GetWindowLongPtrW(window, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_VISIBLE));
}

// The smooth bit stays on afterwards, so a bar shown again later still carries it.
void CProgressBar::HideSmooth()
{
    if (GetSafeHwnd() == nullptr) return;
    Hide();
    ::SetWindowLongPtrW(GetSafeHwnd(), GWL_STYLE, ::GetWindowLongPtrW(GetSafeHwnd(), GWL_STYLE) | PBS_SMOOTH);
}

BOOL CProgressBar::PeekAndPump()
{
    // A worker thread does not pump messages; it only learns here whether the run was aborted.
    // FALSE tells the caller to stop.
    if (GetCurrentThreadId() != GetInterfaceThreadId()) return KRTIsAborted() ? FALSE : TRUE;
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return TRUE;
    MSG waiting;
    // PumpMessage waits when the queue is empty, so the peek checks first and leaves the message
    // for it to fetch.
    while (::PeekMessageW(&waiting, nullptr, 0, 0, PM_NOREMOVE)) {
        if (!app->PumpMessage()) {
            // The application's own loop must see the quit that ended this pump.
            ::PostQuitMessage(0);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CProgressBar::OnEraseBkgnd(CDC* dc)
{
    // The pane may have moved or changed size with the status bar, so the bar is fitted again
    // before its background is drawn.
    Resize();
    return CProgressCtrl::OnEraseBkgnd(dc);
}

// ---- The current bar ----

CProgressBar* KRTProgressCreate(const wchar_t* label, int percent, int upperBound, int smooth, int paneIndex)
{
    auto* bar = new CProgressBar(label, percent, upperBound, smooth ? TRUE : FALSE, paneIndex);
    // The store deletes nothing, so an earlier bar must be destroyed first. The returned pointer
    // stays owned here and is released by KRTProgressDestroy.
    currentBar.store(bar);
    return bar;
}

void KRTProgressDestroy()
{
    // Taking the pointer out before deleting means later calls find no bar, and a second destroy
    // deletes null. Windows requires the thread that created the window to destroy it.
    CWnd* bar = currentBar.exchange(nullptr);
    delete bar;
}

CProgressBar* KRTProgressCurrent() { return currentBar.load(); }

int KRTProgressSetRange(int lower, int upper, int step)
{
    CProgressBar* bar = currentBar.load();
    return bar != nullptr ? bar->SetRange(lower, upper, step) : 0;
}

void KRTProgressSetText(const wchar_t* label)
{
    if (CProgressBar* bar = currentBar.load()) bar->SetText(label);
}

void KRTProgressSetSize(int percent)
{
    if (CProgressBar* bar = currentBar.load()) bar->SetSize(percent);
}

int KRTProgressSetPos(int position)
{
    CProgressBar* bar = currentBar.load();
    return bar != nullptr ? bar->SetPos(position) : 0;
}

int KRTProgressStep()
{
    CProgressBar* bar = currentBar.load();
    return bar != nullptr ? bar->StepIt() : 0;
}

void KRTProgressClear()
{
    if (CProgressBar* bar = currentBar.load()) bar->Clear();
}

void KRTProgressHideClear()
{
    if (CProgressBar* bar = currentBar.load()) {
        bar->HideSmooth();
        bar->Clear();
    }
}

// The bar stays current and keeps its window, so a later step brings it back.
void KRTProgressClearHide()
{
    if (CProgressBar* bar = currentBar.load()) {
        bar->Clear();
        bar->Hide();
    }
}
