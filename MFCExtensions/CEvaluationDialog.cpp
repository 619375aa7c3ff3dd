/*
 * Runs a modeless welcome window whose buttons open documents, help and addresses through the
 * shell. OnInitDialog binds the picture button, sets the check box from the command handler's flag
 * and builds the banner icon. The click handlers go through two helpers, one that requires the
 * file to exist and one that requires the expected address scheme. Closing leads from
 * DestroyWindow to PostNcDestroy, which deletes the object, and the destructor then frees the
 * icon.
 */
#include "MFCExtensions/CEvaluationDialog.h"

#include "framework/PlugInEnvironment.h"
#include "kernel/mesh/mesh_io.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afx_module_state.h"
#include "plugin/KestrovaCmdHandler.h"
#include "resources/dialog_templates.h"
#include "resources/pictures.h"

BEGIN_MESSAGE_MAP(CEvaluationDialog, CDialog)
ON_BN_CLICKED(IDC_EVAL_FEATURES, OnFeaturePresentation)
ON_BN_CLICKED(IDC_EVAL_GETTING_STARTED, OnGettingStarted)
ON_BN_CLICKED(IDC_EVAL_ONLINE_HELP, OnOnlineHelp)
ON_BN_CLICKED(IDC_EVAL_WEB_SITE, OnWebSite)
ON_BN_CLICKED(IDC_EVAL_MAIL_TO, OnMailTo)
ON_BN_CLICKED(IDC_EVAL_DO_NOT_SHOW, OnDoNotShow)
END_MESSAGE_MAP()

namespace {

constexpr UINT IDS_WEB_SITE = 62103;
constexpr UINT IDS_SUPPORT_MAIL = 62627;

// Hands a document of the plug-in folder to the shell when it is there.
void OpenDocument(const wchar_t* relative)
{
    // The folder and the relative path are joined as they are, so the folder text has to end with
    // its own separator.
    const CString path = CPlugInEnvironment::GetInstance()->GetPlugInFolder() + relative;
    if (MESHIOFileExists(path.GetString())) ShellExecuteW(nullptr, nullptr, path.GetString(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Hands the text of string `id` to the shell when it is an address of the kind wanted ("https://", "mailto:").
void OpenAddress(UINT id, const wchar_t* scheme)
{
    CString address;
    if (!address.LoadString(id)) return;
    const int length = static_cast<int>(wcslen(scheme));
    // A bare scheme with nothing after it is refused too. The check matters because ShellExecuteW
    // would open a file or program just as readily as an address.
    if (address.GetLength() <= length || address.Left(length).CompareNoCase(scheme) != 0) return;
    ShellExecuteW(nullptr, nullptr, address.GetString(), nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace

CEvaluationDialog::CEvaluationDialog(CWnd* parent) : CDialog(IDD_EVALUATION, parent) {}

CEvaluationDialog::~CEvaluationDialog()
{
    // The button does not own the icon it shows, so it is released here, after the window has
    // gone.
    if (m_banner != nullptr) DestroyIcon(m_banner);
}

void CEvaluationDialog::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_EVAL_PICTURE, m_picture);
}

BOOL CEvaluationDialog::OnInitDialog()
{
    // The base call runs the data exchange that attaches m_picture, so it must come before
    // SetIcon.
    CDialog::OnInitDialog();
    const CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    CheckDlgButton(IDC_EVAL_DO_NOT_SHOW, handler != nullptr && handler->gettingStarted == 1 ? BST_CHECKED : BST_UNCHECKED);

    // Makes this module's resources current until the function returns, so that LoadBitmap
    // searches here and not in the host program.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CBitmap banner;
    if (banner.LoadBitmap(IDB_WELCOME)) {
        CImageList list;
        // Add returns the index of the new image, 0 in an empty list and -1 on failure. Pixels of
        // RGB(192, 192, 192) become transparent.
        if (list.Create(433, 69, ILC_COLOR24 | ILC_MASK, 1, 1) && list.Add(&banner, RGB(192, 192, 192)) == 0) {
            // The extracted icon is independent of the list and the bitmap, both of which end with
            // this block.
            m_banner = list.ExtractIcon(0);
            m_picture.SetIcon(m_banner);
        }
    }
    return TRUE;
}

void CEvaluationDialog::OnFeaturePresentation() { OpenDocument(L"FeaturePresentation/KestrovaFeaturePresentation.htm"); }

void CEvaluationDialog::OnGettingStarted()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    OpenDocument(L"Tutorials/KestrovaGSG.pdf");
}

void CEvaluationDialog::OnOnlineHelp()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const CString path = CPlugInEnvironment::GetInstance()->GetHelpFilePath();
    if (!MESHIOFileExists(path.GetString())) return;
    CWnd* main = AfxGetMainWnd();
    HtmlHelpW(main != nullptr ? main->GetSafeHwnd() : nullptr, path.GetString(), HH_DISPLAY_TOPIC, 0);
}

void CEvaluationDialog::OnWebSite()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    OpenAddress(IDS_WEB_SITE, L"https://");
}

void CEvaluationDialog::OnMailTo()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    OpenAddress(IDS_SUPPORT_MAIL, L"mailto:");
}

void CEvaluationDialog::OnDoNotShow()
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    // Toggles the flag instead of reading the box; the two agree because OnInitDialog set the box
    // from the flag. A nonzero value becomes 0.
    if (handler != nullptr) handler->gettingStarted = handler->gettingStarted == 0 ? 1 : 0;
}

// A modeless dialog must be destroyed, not ended with EndDialog. The object is deleted during this
// call, so nothing after it may use a member.
void CEvaluationDialog::OnOK() { DestroyWindow(); }

void CEvaluationDialog::OnCancel() { DestroyWindow(); }

// Requires an object made with new.
void CEvaluationDialog::PostNcDestroy() { delete this; }
