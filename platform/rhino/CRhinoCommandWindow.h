#pragma once
// The host's command line on a desktop: a window at the foot of the main
// frame that shows what the host prints (the last lines that fit) and, below
// it, the line being typed after "Command: ", in an edit control, so that the
// line is edited as any edit box is (the caret, selection by Shift and the
// mouse, Ctrl+A, copy, cut, paste and undo). Enter runs the typed line as a
// script line; Escape cancels what waits for an answer (a getter), else clears
// the typed text. While a getter waits, Escape pressed anywhere in the host's
// windows cancels it too. Keys and characters sent to the window itself go to its
// edit, and so does the keyboard when the window gets it.
//
// It is also the source of the lines the host runs while the desktop shows:
// typed lines, and the lines a click in a view gives a waiting getter
// (`point`, `rect`, `pick`). Waiting for a line runs the interface thread
// (messages, idle work, the views' redraws) until one comes or the main frame
// goes; failures and printed text go to standard output and error as a
// script's do, and into the window.

#include <deque>
#include <string>
#include <vector>

#include "platform/mfc/dialog_lines.h"

class CRhinoCommandWindow : public ScriptLineSource {
public:
    CRhinoCommandWindow();
    ~CRhinoCommandWindow() override;
    CRhinoCommandWindow(const CRhinoCommandWindow&) = delete;
    CRhinoCommandWindow& operator=(const CRhinoCommandWindow&) = delete;

    // Makes the window as a child of `parent`; false on failure.
    bool Create(HWND parent);
    HWND Window() const { return m_window; }
    // The edit the line is typed into.
    HWND Edit() const { return m_edit; }
    // The command line while one exists, else null.
    static CRhinoCommandWindow* Current();
    // The height the window wants for its lines of history and the typed line.
    static int PreferredHeight();

    // Queues a line as if typed and entered (shown in the history after the prompt).
    void Submit(const std::wstring& text);
    // Whether a getter waits for a line of that verb now.
    bool Awaits(const std::wstring& verb) const;
    // Whether a point, rectangle or object getter waits now.
    bool AwaitsGetter() const;
    // Adds printed text to the history.
    void Show(const std::wstring& text);
    // Ends the waiting: no more lines come (the host is closing).
    void Close() { m_closed = true; }
    // Work run each time the line has run what is queued and the idle work while it waits for a line; null: none.
    void SetIdleWork(void (*work)()) { m_idle_work = work; }

    bool PeekLine(ScriptLine* line) override;
    bool PeekVerb(std::wstring* verb) override;
    void TakeLine() override;
    void ReportFailure(int lineNumber, const std::wstring& reason) override;
    void Print(const std::wstring& text) override;
    bool WaitLine(ScriptLine* line, const std::vector<std::wstring>& verbs) override;
    bool AnswersWindows() const override { return false; }

    // What the window shows, for tests: the history, one entry a line, and the typed text.
    const std::deque<std::wstring>& History() const { return m_history; }
    std::wstring Typed() const;

private:
    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The edit's procedure in front of its own: Enter and Escape are the command line's.
    static LRESULT EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();
    void LayOut();
    // Enter or Escape pressed in the line.
    void Enter();
    void Escape();
    // Runs what is queued and the idle work once; false when the frame went or the application is ending.
    bool RunOnce();

    HWND m_window = nullptr;
    HWND m_edit = nullptr;
    WNDPROC m_edit_proc = nullptr; // the edit's own procedure
    std::deque<std::wstring> m_history;
    std::wstring m_partial; // printed text not yet ended by a newline
    std::deque<ScriptLine> m_lines;
    std::vector<std::wstring> m_awaited;
    int m_next_number = 1;
    bool m_closed = false;
    void (*m_idle_work)() = nullptr;
};
