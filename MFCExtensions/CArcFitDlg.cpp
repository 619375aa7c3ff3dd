/*
 * Moves three numbers and three check boxes between the dialog's controls and its public members,
 * and opens help from the button or F1. Both help routes meet in ShowHelp; the base class's OK
 * handler runs the saving exchange and closes the dialog only when it succeeds.
 */
#include "MFCExtensions/CArcFitDlg.h"

#include "framework/PlugInEnvironment.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win32/html_help.h"

BEGIN_MESSAGE_MAP(CArcFitDlg, CDialog)
ON_COMMAND(IDHELP, OnHelp)
ON_EN_CHANGE(IDC_ARC_FIT_MAX_RADIUS, OnChangeMaxRadius)
ON_MESSAGE(WM_HELPINFO, OnHelpInfo)
END_MESSAGE_MAP()

CArcFitDlg::CArcFitDlg(CWnd* parent) : CDialog(IDD, parent) {}

CArcFitDlg::~CArcFitDlg() = default;

void CArcFitDlg::DoDataExchange(CDataExchange* exchange)
{
    // One list serves both directions; the exchange object's mode decides whether members fill
    // controls or controls fill members.
    CDialog::DoDataExchange(exchange);
    DDX_Text(exchange, IDC_ARC_FIT_TOLERANCE, m_tolerance);
    DDX_Text(exchange, IDC_ARC_FIT_MIN_RADIUS, m_minRadius);
    DDX_Text(exchange, IDC_ARC_FIT_MAX_RADIUS, m_maxRadius);
    DDX_Check(exchange, IDC_ARC_FIT_ARCS, m_fitArcs);
    DDX_Check(exchange, IDC_ARC_FIT_LINES, m_keepLines);
    DDX_Check(exchange, IDC_ARC_FIT_CLOSE, m_closeGaps);
}

BOOL CArcFitDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    return TRUE;
}

void CArcFitDlg::OnOK() { CDialog::OnOK(); }

void CArcFitDlg::OnCancel() { CDialog::OnCancel(); }

void CArcFitDlg::OnHelp() { ShowHelp(); }

void CArcFitDlg::OnChangeMaxRadius() {}

LRESULT CArcFitDlg::OnHelpInfo(WPARAM, LPARAM)
{
    ShowHelp();
    return TRUE;
}

void CArcFitDlg::ShowHelp()
{
    const CString path = CPlugInEnvironment::GetInstance()->GetHelpFilePath();
    CWnd* main = AfxGetMainWnd();
    // Without a main window the help opens unowned.
    HtmlHelpW(main != nullptr ? main->GetSafeHwnd() : nullptr, path.GetString(), HH_HELP_CONTEXT, IDD);
}
