#include "display/PreviewFileDialog.h"

#include <GL/gl.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>

#include "MFCExtensions/CKDRReadBitmap.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/afx_module_state.h"
#include "project/RasterImage.h"
#include "resources/dialog_templates.h"

// ---- The pane ----

CPreviewOGLChildWnd::CPreviewOGLChildWnd() = default;

CPreviewOGLChildWnd::~CPreviewOGLChildWnd() { delete m_pReader; }

void CPreviewOGLChildWnd::SetPicturePath(const CString& path)
{
    delete m_pReader;
    m_pReader = nullptr;
    if (path.IsEmpty()) return;
    CKDRReadBitmap* reader = nullptr;
    try {
        reader = new CKDRReadBitmap(path);
        std::wstring extension = path.GetLength() >= 4 ? path.Right(4).GetString() : path.GetString();
        for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        if (extension == L".bmp" || extension == L".gif" || extension == L".jpg")
            reader->LoadImageFile();
        else
            reader->ReadEmbeddedImage();
        m_pReader = reader;
    } catch (...) {
        // A file that cannot be read is no picture; the pane says so by itself.
        delete reader;
        m_pReader = nullptr;
    }
}

CRasterImage* CPreviewOGLChildWnd::GetPicture() const
{
    CRasterImage* image = m_pReader != nullptr ? m_pReader->GetImage() : nullptr;
    if (image == nullptr || image->GetHeight() == 0 || image->GetWidth() == 0 || image->GetBits() == nullptr)
        return nullptr;
    return image;
}

void CPreviewOGLChildWnd::DrawScene()
{
    CRect client;
    GetClientRect(&client);
    const int w = client.Width();
    const int h = client.Height();
    glViewport(0, 0, w, h);
    glClearColor(0.75f, 0.75f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    CRasterImage* image = GetPicture();
    if (image == nullptr || w <= 0 || h <= 0) return;
    if (image->GetBpp() != 24 && !image->IncreaseBpp(24)) return;
    const double W = image->GetWidth();
    const double H = image->GetHeight();
    // The full width first; when the picture is then too tall, the full height.
    double dw = w;
    double dh = H * w / W;
    int x = 0, y = 0;
    if (dh > h) {
        dh = h;
        dw = W * h / H;
        x = (w - static_cast<int>(dw)) / 2;
    } else {
        y = (h - static_cast<int>(dh)) / 2;
    }
    glRasterPos2i(x, y);
    glPixelZoom(static_cast<GLfloat>(dw / W), static_cast<GLfloat>(dh / H));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDrawPixels(static_cast<GLsizei>(image->GetWidth()), static_cast<GLsizei>(image->GetHeight()), GL_BGR_EXT,
                 GL_UNSIGNED_BYTE, image->GetBits());
    glPixelZoom(1.0f, 1.0f);
}

// ---- The dialog ----

IMPLEMENT_DYNAMIC(CPreviewFileDialog, CFileDialog)

BEGIN_MESSAGE_MAP(CPreviewFileDialog, CFileDialog)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_MOVE()
END_MESSAGE_MAP()

CPreviewFileDialog::CPreviewFileDialog(BOOL openFileDialog, LPCWSTR defaultExtension, LPCWSTR fileName, DWORD flags,
                                       LPCWSTR filter, CWnd* parent)
    : CFileDialog(openFileDialog, defaultExtension, fileName, flags, filter, parent)
{
    m_ofn.Flags |= OFN_ENABLETEMPLATE;
    m_ofn.hInstance = AfxGetStaticModuleState()->m_hCurrentResourceHandle;
    m_ofn.lpTemplateName = L"FILEOPEN_TEMPLATE";
    m_bFolderChanged = 0;
    m_pPreview = nullptr;
    m_strTitle = L"";
}

CPreviewFileDialog::~CPreviewFileDialog()
{
    // The pane's window went with the system dialog; its object is the dialog's.
    delete m_pPreview;
}

INT_PTR CPreviewFileDialog::DoModal()
{
    if (m_ofn.lpstrFile != nullptr && m_ofn.nMaxFile > 0) {
        const std::size_t length = std::wcslen(m_ofn.lpstrFile);
        if (length < m_ofn.nMaxFile) std::wmemset(m_ofn.lpstrFile + length, L'\0', m_ofn.nMaxFile - length);
    }
    const HWND focus = ::GetFocus();
    m_ofn.hwndOwner = PreModal();
    const bool disabledOwner = m_ofn.hwndOwner != nullptr && ::IsWindowEnabled(m_ofn.hwndOwner);
    if (disabledOwner) ::EnableWindow(m_ofn.hwndOwner, FALSE);
    AfxSetFileDialogInit(this);

    // The system dialog runs on a whole copy of the record, its size field that of the record on an NT system of
    // a version above 4 (every system this runs on); the answer is copied back.
    OPENFILENAMEW extended = m_ofn;
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (::GetVersionExW(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion > 4)
        extended.lStructSize = sizeof(OPENFILENAMEW);
    const BOOL chosen = m_bOpenFileDialog ? ::GetOpenFileNameW(&extended) : ::GetSaveFileNameW(&extended);
    m_ofn = extended;
    m_ofn.lStructSize = sizeof(OPENFILENAMEW);

    AfxSetFileDialogInit(nullptr);
    if (disabledOwner) ::EnableWindow(m_ofn.hwndOwner, TRUE);
    if (focus != nullptr && ::IsWindow(focus)) ::SetFocus(focus);
    PostModal();
    return chosen ? IDOK : IDCANCEL;
}

BOOL CPreviewFileDialog::OnInitDialog()
{
    CFileDialog::OnInitDialog();
    CWnd* parent = GetParent();
    if (!m_strTitle.IsEmpty() && parent != nullptr) parent->SetWindowText(m_strTitle);

    delete m_pPreview;
    m_pPreview = new CPreviewOGLChildWnd;
    m_pPreview->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                       CRect(0, 0, 250, 250), this, 0);

    // "Preview not available" shows whole in whatever font the dialog draws: its label grows to the message's
    // width when the template made it narrower (within the pane), and the pane's layout centres it.
    if (CWnd* label = GetDlgItem(IDC_FILEOPEN_NO_PREVIEW)) {
        CString message;
        label->GetWindowText(message);
        CClientDC dc(label);
        CFont* old = label->GetFont() != nullptr ? dc.SelectObject(label->GetFont()) : nullptr;
        const int needed = dc.GetTextExtent(message).cx;
        if (old != nullptr) dc.SelectObject(old);
        CRect place;
        label->GetWindowRect(&place);
        if (needed > place.Width())
            label->SetWindowPos(nullptr, 0, 0, std::min(needed, 246), place.Height(),
                                SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The template takes the parent's width and room for the pane; the system dialog grows to hold it.
    CRect parentRect, selfRect;
    if (parent != nullptr) parent->GetWindowRect(&parentRect);
    GetWindowRect(&selfRect);
    SetWindowPos(nullptr, 0, 0, parentRect.Width() + 2 * 3 + 250, selfRect.Height(), SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

void CPreviewFileDialog::ComputePreviewRect()
{
    CRect box;
    if (CWnd* group = GetDlgItem(IDC_FILEOPEN_PREVIEW_BOX)) group->GetWindowRect(&box);
    m_PreviewRect = CRect(box.left, box.top, box.left + 252, box.top + 252);
    GetParent()->ScreenToClient(&m_PreviewRect);
}

void CPreviewFileDialog::OnSize(UINT, int, int)
{
    Default();
    if (GetParent() == nullptr) return;
    ComputePreviewRect();
    if (m_pPreview != nullptr && m_pPreview->GetSafeHwnd() != nullptr) m_pPreview->MoveWindow(&m_PreviewRect, TRUE);
    if (CWnd* label = GetDlgItem(IDC_FILEOPEN_NO_PREVIEW)) {
        CRect place;
        label->GetWindowRect(&place);
        GetParent()->ScreenToClient(&place);
        const int offset = (250 - place.Width()) / 2;
        const int left = m_PreviewRect.left + (offset < 0 ? 2 : offset);
        const int top = m_PreviewRect.top + 125;
        label->MoveWindow(left, top, place.Width(), place.Height(), TRUE);
    }
    Invalidate(TRUE);
}

void CPreviewFileDialog::OnPaint()
{
    CPaintDC dc(this);
    // A sunken frame one pixel outside the pane.
    CRect frame = m_PreviewRect;
    frame.InflateRect(1, 1);
    dc.Draw3dRect(&frame, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));

    CWnd* label = GetDlgItem(IDC_FILEOPEN_NO_PREVIEW);
    if (m_pPreview != nullptr && m_pPreview->GetSafeHwnd() != nullptr && m_pPreview->GetPicture() != nullptr) {
        m_pPreview->ShowWindow(SW_SHOW);
        if (label != nullptr) label->ShowWindow(SW_HIDE);
        m_pPreview->RedrawWindow();
    } else {
        if (m_pPreview != nullptr && m_pPreview->GetSafeHwnd() != nullptr) m_pPreview->ShowWindow(SW_HIDE);
        if (label != nullptr) label->ShowWindow(SW_SHOW);
    }
}

void CPreviewFileDialog::OnMove(int, int) {}

BOOL CPreviewFileDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* notify = reinterpret_cast<const OFNOTIFYW*>(lParam);
    if (notify != nullptr && notify->hdr.code == CDN_SELCHANGE) {
        OnFileNameChange();
        return TRUE;
    }
    if (notify != nullptr && notify->hdr.code == CDN_FOLDERCHANGE) {
        OnFolderChange();
        return TRUE;
    }
    return CFileDialog::OnNotify(wParam, lParam, result);
}

void CPreviewFileDialog::OnFileNameChange()
{
    // Every selection shows its picture, the first after a folder change too (the dialog enters its folder as
    // it opens, so skipping that one left the first picture chosen without a preview).
    if (m_pPreview != nullptr) {
        m_pPreview->SetPicturePath(GetPathName());
        InvalidateRect(&m_PreviewRect, TRUE);
    }
    m_bFolderChanged = 0;
}

void CPreviewFileDialog::OnFolderChange()
{
    m_bFolderChanged = 1;
    if (m_pPreview != nullptr) {
        m_pPreview->SetPicturePath(L"");
        InvalidateRect(&m_PreviewRect, TRUE);
    }
}
