#pragma once
// A tool bar and a status bar that live inside a dialog rather than a frame
// window. The framework's bars ask the frame they sit in for the state of
// their items at idle; a dialog is no frame, so these ask their parent
// window instead: the update requests of the bars' commands reach the
// hosting dialog's message map. The idle message itself comes from the
// host's frame, which sends WM_IDLEUPDATECMDUI to all its descendants.

#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CToolBar.h"

class CDlgToolBar : public CToolBar {
public:
    CDlgToolBar();
    ~CDlgToolBar() override;

protected:
    // When the bar is visible and has a parent: OnUpdateCmdUI with the parent as the target, wParam the flag
    // that disables buttons without a handler. 0.
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// Makes room for the bars of a dialog above (or beside) its controls: lays the bars out in the client rectangle
// to learn the offset they need, moves every child that is not a control bar by that offset, grows the dialog
// by the same amount and lays the bars out again. The dialogs' own controls keep their places relative to each
// other.
void MakeRoomForDialogBars(CWnd* dialog);

class CDlgStatusBar : public CStatusBar {
public:
    CDlgStatusBar();
    ~CDlgStatusBar() override;

protected:
    // The same for the status bar's panes.
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
