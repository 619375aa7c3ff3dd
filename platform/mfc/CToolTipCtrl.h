#pragma once
// CToolTipCtrl: a tool-tip control (controls.h tells how a tip finds its
// tool, waits out its delays and asks for its text).

#include "platform/mfc/CString.h"
#include "platform/mfc/CWnd.h"

class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl();
    ~CToolTipCtrl() override;

    // Makes the tip window (hidden, top-most, owned by `parent`'s window) with the TTS_* styles; FALSE on failure.
    virtual BOOL Create(CWnd* parent, DWORD style = 0);
    // Adds a tool that the tip watches itself (TTF_SUBCLASS): `window`'s whole client area (no rectangle: the
    // tool is the window, its notifications go to its parent), or `rect` of it under `toolId`. The text is
    // copied, or LPSTR_TEXTCALLBACK; a string id is looked up now (the current module's, else the host's).
    BOOL AddTool(CWnd* window, LPCWSTR text = LPSTR_TEXTCALLBACK, LPCRECT rect = nullptr, UINT_PTR toolId = 0);
    BOOL AddTool(CWnd* window, UINT textId, LPCRECT rect = nullptr, UINT_PTR toolId = 0);
    void DelTool(CWnd* window, UINT_PTR toolId = 0);
    void Activate(BOOL activate);
    // Lets the tip see a mouse message.
    void RelayEvent(LPMSG msg);
    // The tool's text (a callback tool's window is asked).
    void GetText(CString& text, CWnd* window, UINT_PTR toolId = 0) const;
    void UpdateTipText(LPCWSTR text, CWnd* window, UINT_PTR toolId = 0);
    void UpdateTipText(UINT textId, CWnd* window, UINT_PTR toolId = 0);
    void SetToolRect(CWnd* window, UINT_PTR toolId, LPCRECT rect);
    int GetToolCount() const;
    // TTDT_* delays in milliseconds.
    void SetDelayTime(UINT delay) { SetDelayTime(TTDT_AUTOMATIC, static_cast<int>(delay)); }
    void SetDelayTime(DWORD which, int milliseconds);
    int GetDelayTime(DWORD which) const;
    // Hides the tip.
    void Pop();

private:
    // What names a tool: the window and the id, as AddTool made them.
    TOOLINFOW Named(CWnd* window, UINT_PTR toolId) const;
};
