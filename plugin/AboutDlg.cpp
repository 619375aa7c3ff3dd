/*
 * Fills a dialog with a bitmap and a version line once, at initialisation, and ends it on a click.
 * OnInitDialog hands the bitmap to the picture control, then passes the path of the resource
 * module to ProductVersionText, which formats the fixed part of that file's version record. Clicks
 * on the picture arrive as a control notification and clicks on the dialog itself as a mouse
 * message, so two handlers lead to OnOK.
 */
#include "plugin/AboutDlg.h"

#include <vector>

#include "platform/mfc/afx_module_state.h"
#include "platform/win32/module_file.h"
#include "platform/win32/version_info.h"
#include "resources/dialog_templates.h"
#include "resources/pictures.h"

namespace {

constexpr UINT IDS_PRODUCT_VERSION = 62625;
constexpr DWORD kModuleNameCharacters = 520;

} // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
ON_STN_CLICKED(IDC_ABOUT_PICTURE, OnPictureClicked)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(IDD_ABOUTBOX, parent) {}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::DoDataExchange(CDataExchange* exchange) { CDialog::DoDataExchange(exchange); }

void CAboutDlg::OnOK() { CDialog::OnOK(); }

CString CAboutDlg::ProductVersionText(LPCWSTR fileName)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(fileName, &handle);
    if (size == 0) return CString();
    std::vector<unsigned char> record(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // On success fixed points into record, so record has to live until the text is formatted.
    if (!GetFileVersionInfoW(fileName, handle, size, record.data()) ||
        !VerQueryValueW(record.data(), L"\\", reinterpret_cast<LPVOID*>(&fixed), &length) || length < sizeof *fixed)
        return CString();
    CString label;
    label.LoadString(IDS_PRODUCT_VERSION);
    CString text;
    // Each DWORD holds two numbers, high word first: 0x00010002 and 0x00030004 give 1,2,3,4 after
    // the label.
    text.Format(L"%s %u,%u,%u,%u", label.GetString(), HIWORD(fixed->dwProductVersionMS),
                LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS),
                LOWORD(fixed->dwProductVersionLS));
    return text;
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!m_picture.LoadBitmap(IDB_SPLASH)) return FALSE;
    SendDlgItemMessage(IDC_ABOUT_PICTURE, STM_SETIMAGE, IMAGE_BITMAP,
                       reinterpret_cast<LPARAM>(static_cast<HBITMAP>(m_picture)));

    // The version of the module the plug-in's resources come from: its file holds the record.
    wchar_t moduleName[kModuleNameCharacters] = {};
    const DWORD copied = GetModuleFileNameW(AfxGetInstanceHandle(), moduleName, kModuleNameCharacters);
    // A path cut to the buffer names another file, or none: then there is no version to show.
    if (copied == 0 || copied >= kModuleNameCharacters) return TRUE;
    SetDlgItemText(IDC_ABOUT_VERSION, ProductVersionText(moduleName));
    return TRUE;
}

void CAboutDlg::OnPictureClicked() { OnOK(); }

void CAboutDlg::OnLButtonDown(UINT flags, CPoint point)
{
    // Ending a modal dialog only marks its loop to stop; the window still exists for the base call
    // below.
    OnOK();
    CDialog::OnLButtonDown(flags, point);
}
