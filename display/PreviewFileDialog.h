#pragma once
// The open-file dialog through which every picture enters: the system's open
// dialog with a child template (FILEOPEN_TEMPLATE) that adds a square preview
// pane on the right. While the user moves through folders and files the pane
// shows the selected picture scaled to fit; a file that is not a picture that
// can be shown hides the pane and shows "Preview not available".
//
// A folder change clears the pane; every selection, the first after a
// folder change included, shows its picture.

#include "MFCExtensions/COGLChildWnd.h"
#include "platform/mfc/CFileDialog.h"

class CKDRReadBitmap;
class CRasterImage;

// The preview pane: an OpenGL child window that draws one picture, read through CKDRReadBitmap.
class CPreviewOGLChildWnd : public COGLChildWnd {
public:
    CPreviewOGLChildWnd();
    ~CPreviewOGLChildWnd() override;

    // Replaces the picture by the one at `path`: ".bmp", ".gif" and ".jpg" names (any case) are loaded as image
    // files, any other file is searched for an embedded picture. An empty path, a file that does not decode or
    // one without a picture leave no picture; nothing is reported.
    void SetPicturePath(const CString& path);
    // The picture shown, or null: one with a width, a height and pixels.
    CRasterImage* GetPicture() const;
    // Clears to grey 0.75 and draws the picture fitted into the window with its aspect kept, centred across the
    // other direction; a picture of another depth is converted to 24 bits first, and stays so.
    void DrawScene() override;

    CKDRReadBitmap* m_pReader = nullptr; // owned; null without a picture
};

class CPreviewFileDialog : public CFileDialog {
    DECLARE_DYNAMIC(CPreviewFileDialog)
public:
    // CFileDialog's arguments, passed on; then the child template FILEOPEN_TEMPLATE of the plug-in.
    explicit CPreviewFileDialog(BOOL openFileDialog, LPCWSTR defaultExtension = nullptr, LPCWSTR fileName = nullptr,
                                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr,
                                CWnd* parent = nullptr);
    ~CPreviewFileDialog() override;

    // IDOK when a file was chosen (GetPathName, GetFileName), else IDCANCEL, also when the dialog fails.
    INT_PTR DoModal() override;

    CString m_strTitle;                       // the system dialog's title when not empty; "" at first
    CRect m_PreviewRect;                      // the pane's place in the system dialog's client area, 252 x 252
    int m_bFolderChanged = 0;                 // set by a folder change until the next selection
    CPreviewOGLChildWnd* m_pPreview = nullptr; // owned; made in OnInitDialog

protected:
    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnFileNameChange() override;
    void OnFolderChange() override;
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    void OnMove(int x, int y);
    DECLARE_MESSAGE_MAP()

private:
    // The preview rectangle from the hidden group box 6000.
    void ComputePreviewRect();
};
