#pragma once
// The progress bar of long kernel work (loading, faceting, creating objects):
// a progress control inside a pane of the main frame's status bar, with a
// short label in front of it, and a C interface that keeps one current bar
// for the kernel code, which never sees the class.
//
// Without a main window with a status bar the control is not made: the bar
// object still exists and every call on it does nothing. Any change of the
// position, or a step, shows the bar; erasing its background places it
// again, so that it follows the status bar's size.

#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CProgressCtrl.h"

class CProgressBar : public CProgressCtrl {
    DECLARE_DYNCREATE(CProgressBar)
public:
    // An empty bar without a window (what creation by class makes).
    CProgressBar();
    // A bar taking `percent` of pane `paneIndex` after `label`, with the range 0 to `upperBound`.
    CProgressBar(LPCWSTR label, int percent = 100, int upperBound = 100, BOOL smooth = FALSE, int paneIndex = 0);
    // Gives the pane its text back, then the window goes.
    ~CProgressBar() override;

    // Makes the control in the status bar's pane; FALSE when there is no status bar.
    BOOL Create(LPCWSTR label, int percent = 100, int upperBound = 100, BOOL smooth = FALSE, int paneIndex = 0);
    // The main window's status bar (a frame's message bar, else its descendant AFX_IDW_STATUS_BAR); null when
    // there is none.
    CStatusBar* GetStatusBar();
    // Places the bar in its pane after the label; FALSE without a window or a status bar.
    BOOL Resize();
    void SetText(LPCWSTR label);
    void SetSize(int percent);
    // Sets the range and the step; FALSE without a window.
    BOOL SetRange(int lower, int upper, int step);
    // Each shows the bar first; the previous position (0 without a window).
    int SetPos(int position);
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();
    // The previous colour; 0xFF000000 without a window.
    COLORREF SetBarColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);
    // Hides the bar and gives the pane its text back: the saved one, or the idle message in pane 0.
    void Clear();
    void Hide();
    // Hides the bar and makes it smooth.
    void HideSmooth();
    // On the interface thread: dispatches what is waiting; FALSE (a quit posted again) when the application's
    // loop must end. Elsewhere nothing is pumped: FALSE only when the running work was asked to abort.
    BOOL PeekAndPump();

    int m_percent = 0;   // share of the pane after the label, 0-100
    int m_paneIndex = 0; // 0 is the message pane
    CString m_label;
    CString m_savedPaneText;
    CRect m_lastRect;

protected:
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    // Adds WS_VISIBLE; FALSE without a window.
    bool Show();
};

// ---- The current bar of the kernel ----
// Each does nothing (or returns 0) while there is no current bar.

// Makes a bar on the heap the current one (a current bar before it is left as it is); the new bar.
CProgressBar* KRTProgressCreate(const wchar_t* label, int percent, int upperBound, int smooth, int paneIndex);
// Deletes the current bar; none is current afterwards.
void KRTProgressDestroy();
// The current bar; null when none.
CProgressBar* KRTProgressCurrent();
int KRTProgressSetRange(int lower, int upper, int step);
void KRTProgressSetText(const wchar_t* label);
void KRTProgressSetSize(int percent);
// Sets the position (showing the bar); the previous one.
int KRTProgressSetPos(int position);
// Steps (showing the bar); the previous position.
int KRTProgressStep();
void KRTProgressClear();
// Hides the bar smooth, then clears it.
void KRTProgressHideClear();
// Clears the bar, then hides it.
void KRTProgressClearHide();
