#pragma once
// The property sheet under every operation sheet: it stays open beside the
// host while the user picks in the host's views (minimised meanwhile), so it
//
// - keeps the kernel's operation-running flag raised while sheets are open:
//   the first sheet constructed raises it, the last one gone clears it (each
//   sheet counts once, when its window goes or, never shown, when deleted);
// - keeps its OK, Cancel, Apply and Help buttons shown and enabled when
//   modeless;
// - opens topmost at the top-left corner of the application's main window,
//   in its own size;
// - routes the thread's keyboard messages through its dialog handling with a
//   message hook, so that Tab, the arrows, Enter and Escape work in it while
//   the host runs the message loop;
// - passes a restore (after a pick in the host) on to its active page as
//   WM_SIZE, so that the page collects the pick;
// - opens the plug-in's help at its help context id.
//
// A modeless sheet owns itself: once the message that destroyed its window
// has been handled to the end (at once when none was running) it deletes
// itself, and a derived sheet's destructor frees the pages it made. Everything
// runs on the interface thread.

#include <vector>

#include "platform/mfc/CPropertySheet.h"

// The keyboard routing of the open modeless sheets: one record for the process, with one WH_GETMESSAGE hook on
// the interface thread while any sheet is routed. A keyboard message that the thread takes off its queue is
// offered to the dialog handling of the newest routed sheet, then of the ones before it; when one handles it, the
// message becomes WM_NULL so that nothing else handles it a second time.
class CSheetMessageHook {
public:
    // Routes keys to `window` ahead of the sheets routed before, installing the hook on the calling thread for the
    // first; true when `window` is routed. False for a null window or when the hook cannot be installed.
    static bool Install(HWND window);
    // Ends the routing to `window`; the hook goes with the last routed window.
    static void Remove(HWND window);
    // The hook procedure.
    static LRESULT GetMessageProc(int code, WPARAM removal, LPARAM message);

private:
    static CSheetMessageHook& Record();

    std::vector<HWND> m_windows; // routed sheets, the newest last
    HHOOK m_hook = nullptr;
};

class CPickPropertySheet : public CPropertySheet {
    DECLARE_DYNAMIC(CPickPropertySheet)
public:
    // The framework's sheet with Help (PSH_HASHELP); the operation-running flag is raised from here on.
    explicit CPickPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit CPickPropertySheet(LPCWSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPickPropertySheet() override;

    // The help context id the Help button opens; -1 (the start) means no help.
    void SetHelpId(int id);
    int GetHelpId() const { return m_helpId; }
    // Destroys the windows of the property pages among the first children, then the sheet's own window.
    void DestroySheet();

    // A modeless sheet that could not be made stays its caller's to delete.
    BOOL Create(CWnd* parent = nullptr, DWORD style = static_cast<DWORD>(-1), DWORD exStyle = 0) override;
    BOOL OnInitDialog() override;
    // The active page's OnOK, then the sheet ends with IDOK.
    void OnOK();
    // The active page's OnCancel, then the sheet ends with IDCANCEL.
    void OnCancel();

protected:
    void OnSize(UINT type, int cx, int cy);
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnDestroy();
    void OnHelp();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

    int m_helpId = -1;

private:
    // Opens this sheet's count; the first open sheet raises the operation-running flag.
    void CountUp();
    // Closes it, once; the last open sheet clears the flag.
    void CountDown();

    static int s_openSheets;
    bool m_counted = false;    // this sheet is among the open ones
    int m_depth = 0;           // messages of this sheet being handled, nested
    bool m_creating = false;   // inside Create
    bool m_windowGone = false; // a modeless window was destroyed: the object deletes itself
    bool m_deleting = false;   // the destructor runs
};
