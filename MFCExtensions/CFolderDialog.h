#pragma once
// CFolderDialog: the open-file dialog turned into a folder chooser. The file
// name and file type controls are hidden, the file list reaches down to the
// buttons, OK reads "Select" and the title "Choose folder". Select ends the
// dialog with IDOK and the chosen folder in the caller's string: the folder
// selected in the list when the selection is one, else the folder the dialog
// shows (asked of the dialog; the process's current folder never changes).
// Cancel leaves the string as it was. One folder chooser at a time: the
// dialog window's procedure is replaced and the previous one kept class-wide.

#include "platform/mfc/CFileDialog.h"

class CFolderDialog : public CFileDialog {
    DECLARE_DYNAMIC(CFolderDialog)
public:
    // `selectedFolder` receives the chosen folder (not owned).
    explicit CFolderDialog(CString* selectedFolder);
    ~CFolderDialog() override;

protected:
    BOOL OnInitDialog() override;
    // Hides the name and type controls, moves OK beside Cancel, stretches the list, sets the texts and takes
    // over the dialog window's procedure.
    void OnInitDone() override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()

private:
    // Select (WM_COMMAND IDOK, code 0) ends the dialog with the folder; everything else goes on to the
    // procedure the window had.
    static LRESULT FolderProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    // The folder to answer with: the selected one when it is a folder, else the one shown; empty when the
    // dialog answers neither.
    CString ChosenFolder() const;

    static WNDPROC s_previousProc;
    CString* m_selectedFolder;
};
