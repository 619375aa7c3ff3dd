#pragma once
// The host's main frame: a frame window with the status bar (whose first
// pane shows the progress of long work), a menu bar that plug-ins add their
// pop-ups to, and four dock sites (AFX_IDW_DOCKBAR_*) for dock bars, which
// take room from the frame's sides as the bars in them ask (RecalcLayout).
// A plug-in's pop-up stays the plug-in's: its commands and openings go to it.
//
// The host's own pop-ups come first in the bar: File (New, Open..., Save,
// Save As..., Import..., Export..., Exit), Edit (Undo, Redo, Delete, Select
// All) and View (Zoom Extents, Shaded, Wireframe, the last two checked as the
// active view shows). Each item runs the line a script would type for it
// (New, Open "<file>", Save, SaveAs "<file>", Import, Export, Quit, Undo,
// Redo, Delete, SelAll, Zoom extents, Display <view> shaded|wire), a file
// item with the file a file dialog asks for (nothing runs when it is
// cancelled). On a desktop the line goes to the command line after what was
// typed before it; in a script it runs at once (RhinoRunMenuLine).
//
// Accelerators, while they are on (a desktop): Ctrl+N, Ctrl+O, Ctrl+S,
// Ctrl+Z, Ctrl+Y and Delete choose their items from whichever window of the
// interface thread has the keyboard, unless a modal window keeps the frame
// from input. The editing keys (Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Z and
// Delete) stay with a focus that edits text (an edit control, the command
// line while it has typing); all but Ctrl+Z stay with one that takes typing
// for something else (a tree that cuts, pastes and deletes with them), where
// Ctrl+Z, as everywhere else, undoes in the document.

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
    // Whether the frame may close now: the close guard's answer (it may ask the user), true without one.
    bool AllowsClose() const { return m_close_guard == nullptr || m_close_guard(); }
    // Typing that reaches the frame itself (no window of it has the focus) goes to this window, and so does the
    // focus given to the frame; null: none.
    void SetKeyTarget(HWND window) { m_key_target = window; }
    // Turns the accelerators on or off (off at first).
    void EnableAccelerators(bool on);
    // The item an accelerator key chooses with the keyboard's focus where it is now, or 0 when the key is none or
    // belongs to the focus (`control`: Ctrl is down). An edit box keeps its editing keys, a window that takes
    // typing otherwise (a tree) all but Ctrl+Z; the command line keeps Ctrl+Z while it can undo typing and Delete
    // while it holds text, else they choose Undo and Delete.
    static UINT AcceleratorCommand(WPARAM key, bool control, HWND focus);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CStatusBar m_status_bar;
    CDockBar m_dock_sites[4];
    std::vector<std::pair<HMENU, CRhinoPlugIn*>> m_plugin_menus;
    bool (*m_close_guard)() = nullptr;
    HWND m_key_target = nullptr;
    HHOOK m_accelerators = nullptr;
};
