#pragma once
// The host's main frame: a frame window with the status bar (whose first
// pane shows the progress of long work), a menu bar that plug-ins add their
// pop-ups to, and four dock sites (AFX_IDW_DOCKBAR_*) for dock bars, which
// take room from the frame's sides as the bars in them ask (RecalcLayout).
// A plug-in's pop-up stays the plug-in's: its commands and openings go to it.

#include <utility>
#include <vector>

#include "platform/mfc/CFrameWnd.h"

class CRhinoPlugIn;

class CRhinoMainFrame : public CFrameWnd {
public:
    CRhinoMainFrame();
    ~CRhinoMainFrame() override;

    // Makes the window, its bars and sites; FALSE on failure.
    BOOL CreateFrame();
    CStatusBar& StatusBar() { return m_status_bar; }

    // Appends the pop-up under the text to the menu bar for the plug-in.
    bool InsertPlugInMenu(HMENU popup, const wchar_t* text, CRhinoPlugIn* owner);
    // Takes the pop-up out of the menu bar; false when it is not there.
    bool RemovePlugInMenu(HMENU popup);
    // Shows the prompt the owner of the item's menu gives for it in the status bar's first pane.
    void ShowMenuPrompt(HMENU popup, UINT command_id);
    // The plug-in owning the pop-up (it or a pop-up inside it), or null.
    CRhinoPlugIn* PopupOwner(HMENU popup) const;
    // Forgets the plug-in's pop-ups (the plug-in is going); in the frame there is, if any.
    static void ForgetPlugIn(CRhinoPlugIn* plugin);

    // Asked before the frame closes (WM_CLOSE); the close goes on only when it answers true. Null: no question.
    void SetCloseGuard(bool (*allow)()) { m_close_guard = allow; }
    // Typing that reaches the frame itself (no window of it has the focus) goes to this window; null: none.
    void SetKeyTarget(HWND window) { m_key_target = window; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CStatusBar m_status_bar;
    CDockBar m_dock_sites[4];
    std::vector<std::pair<HMENU, CRhinoPlugIn*>> m_plugin_menus;
    bool (*m_close_guard)() = nullptr;
    HWND m_key_target = nullptr;
};
