/*
 * Lets the user edit display and export settings and previews the colour-related ones on the open
 * project. Control handlers read every control into the members through one exchange, change or
 * use the members, and write them back where a value was stepped. Colours bypass that exchange:
 * the picker sets them and the buttons show them. Changes to colour, base height or display type
 * go through ApplyToCurrentProject, while decimation values only change members. The opening
 * values are saved at start-up so that Cancel can run the same recolouring with them.
 */
#include "dialogs/KestrovaOptionsDlg.h"

#include <algorithm>

#include "MFCExtensions/CSelColorDlg.h"
#include "framework/PlugInEnvironment.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win32/controls.h"
#include "platform/win32/html_help.h"
#include "plugin/BrowserControlBar.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
#include "project/ROpman.h"

namespace {

constexpr COLORREF buttonText = RGB(1, 1, 1);
constexpr COLORREF buttonDisabled = RGB(128, 128, 128);
constexpr int buttonBevel = 2;

// The up arrow sends a negative delta: it raises the value.
template <typename T>
T Stepped(T value, const NMHDR* header, T step)
{
    // Only the sign of iDelta counts, so one notification moves the value by exactly one step
    // however large the delta is. With 0.25 and a step of 0.1, a delta of -1 or -5 gives 0.35.
    // Limits are left to the callers.
    return reinterpret_cast<const NMUPDOWN*>(header)->iDelta < 0 ? value + step : value - step;
}

} // namespace

// Both display type buttons share one handler, which learns the choice from the exchange. Of the
// edits only the base height reports its changes, because it alone affects the preview; the
// decimation edits are read at the next exchange.
BEGIN_MESSAGE_MAP(CKestrovaOptionsDlg, CDialog)
ON_BN_CLICKED(IDC_OPTIONS_RELIEF_COLOR, OnReliefColor)
ON_BN_CLICKED(IDC_OPTIONS_BASE_COLOR, OnBaseColor)
ON_EN_CHANGE(IDC_OPTIONS_BASE_HEIGHT, OnChangeBaseHeight)
ON_NOTIFY(UDN_DELTAPOS, IDC_OPTIONS_BASE_HEIGHT_SPIN, OnDeltaPosBaseHeight)
ON_BN_CLICKED(IDC_OPTIONS_SINGLE_COLOR, OnDisplayType)
ON_BN_CLICKED(IDC_OPTIONS_TWO_COLORS, OnDisplayType)
ON_BN_CLICKED(IDC_OPTIONS_DECIMATE, OnDecimate)
ON_NOTIFY(UDN_DELTAPOS, IDC_OPTIONS_ASPECT_SPIN, OnDeltaPosAspectRatio)
ON_NOTIFY(UDN_DELTAPOS, IDC_OPTIONS_LENGTH_SPIN, OnDeltaPosLimitingLength)
ON_NOTIFY(UDN_DELTAPOS, IDC_OPTIONS_DEVIATION_SPIN, OnDeltaPosChordalDeviation)
ON_BN_CLICKED(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CKestrovaOptionsDlg::CKestrovaOptionsDlg(CWnd* parent) : CDialog(IDD, parent) {}

CKestrovaOptionsDlg::~CKestrovaOptionsDlg() = default;

void CKestrovaOptionsDlg::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_OPTIONS_BASE_HEIGHT_SPIN, m_spinBaseHeight);
    DDX_Control(exchange, IDC_OPTIONS_BASE_COLOR, m_btnBaseColor);
    DDX_Control(exchange, IDC_OPTIONS_RELIEF_COLOR, m_btnReliefColor);
    DDX_Check(exchange, IDC_OPTIONS_REGEN_ON_LOAD, m_bRegenOnLoad);
    DDX_Text(exchange, IDC_OPTIONS_BASE_HEIGHT, m_dBaseHeight);
    // The radio value is an index counted from the group's first button, so single colour must
    // stay first: it gives 0 and two colours gives 1, the values EnableBaseControls tests.
    DDX_Radio(exchange, IDC_OPTIONS_SINGLE_COLOR, m_nDisplayType);
    DDX_Check(exchange, IDC_OPTIONS_MESH_WITH_BASE, m_bMeshWithBase);
    DDX_Check(exchange, IDC_OPTIONS_DECIMATE, m_bDecimate);
    DDX_Text(exchange, IDC_OPTIONS_ASPECT_RATIO, m_fAspectRatio);
    DDX_Text(exchange, IDC_OPTIONS_LIMITING_LENGTH, m_fLimitingLength);
    DDX_Text(exchange, IDC_OPTIONS_CHORDAL_DEVIATION, m_fChordalDeviation);
}

BOOL CKestrovaOptionsDlg::OnInitDialog()
{
    // The base call runs the first exchange, which ties the button and spin members to their
    // controls, so it has to come before the Attach calls below.
    CDialog::OnInitDialog();
    m_crStartBase = m_crBase;
    m_crStartRelief = m_crRelief;
    m_dStartBaseHeight = m_dBaseHeight;
    m_nStartDisplayType = m_nDisplayType;
    // Cleared at each opening, so a recolouring from an earlier run of the same object cannot make
    // Cancel touch the project.
    m_bRecoloured = false;
    m_btnReliefColor.Attach(IDC_OPTIONS_RELIEF_COLOR, this, m_crRelief, buttonText, buttonDisabled, buttonBevel);
    m_btnBaseColor.Attach(IDC_OPTIONS_BASE_COLOR, this, m_crBase, buttonText, buttonDisabled, buttonBevel);
    EnableBaseControls();
    EnableDecimationControls();

    // The dialog opens topmost, in its own size, at the top-left corner of the browser's dialog, where the
    // button that opened it is; without a browser at the main window's corner.
    CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find();
    CWnd* anchor = plugIn != nullptr ? plugIn->GetBrowserDlg() : nullptr;
    if (anchor == nullptr || anchor->GetSafeHwnd() == nullptr) anchor = AfxGetMainWnd();
    if (anchor != nullptr && anchor->GetSafeHwnd() != nullptr) {
        CRect place, own;
        // Both rectangles are in screen coordinates. With the anchor's corner at (200, 150) and a
        // dialog of 300 x 400, the dialog lands at (200, 150) and stays 300 x 400.
        anchor->GetWindowRect(&place);
        GetWindowRect(&own);
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, place.left, place.top, own.Width(), own.Height(), SWP_SHOWWINDOW);
    }
    return TRUE;
}

void CKestrovaOptionsDlg::OnCancel()
{
    // Without a recolouring the project is left untouched. Otherwise the opening values go back
    // into the members first, because ApplyToCurrentProject colours from the members.
    if (m_bRecoloured) {
        m_crBase = m_crStartBase;
        m_crRelief = m_crStartRelief;
        m_dBaseHeight = m_dStartBaseHeight;
        m_nDisplayType = m_nStartDisplayType;
        ApplyToCurrentProject();
    }
    CDialog::OnCancel();
}

void CKestrovaOptionsDlg::ApplyToCurrentProject()
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    Rop* current = handler != nullptr ? handler->GetCurrentOperation() : nullptr;
    // A null handler also leaves current null, so the first test returns before handler is
    // dereferenced for opman.
    if (current == nullptr || handler->opman == nullptr) return;
    // By the heights the views show: the project's, every operation of it combined.
    Rop* project = handler->opman->FindProject(current);
    handler->opman->SetVertexColors(project, project, m_crRelief, m_crBase, m_dBaseHeight, m_nDisplayType);
    // Set only beyond the early return: with no current operation nothing was coloured, and Cancel
    // has nothing to undo.
    m_bRecoloured = true;
    if (CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find()) plugIn->UpdateBrowser(nullptr, 0, nullptr);
}

void CKestrovaOptionsDlg::EnableBaseControls()
{
    const BOOL enable = m_nDisplayType == 1 ? TRUE : FALSE;
    for (UINT id : {IDC_OPTIONS_BASE_HEIGHT, IDC_OPTIONS_BASE_HEIGHT_SPIN, IDC_OPTIONS_BASE_COLOR,
                    IDC_OPTIONS_BASE_COLOR_LABEL, IDC_OPTIONS_BASE_HEIGHT_LABEL})
        if (HWND control = ::GetDlgItem(m_hWnd, static_cast<int>(id))) ::EnableWindow(control, enable);
}

void CKestrovaOptionsDlg::EnableDecimationControls()
{
    // Disabling blocks input only. The values stay in the members and still take part in every
    // exchange.
    const BOOL enable = m_bDecimate != 0 ? TRUE : FALSE;
    for (UINT id : {IDC_OPTIONS_ASPECT_RATIO, IDC_OPTIONS_LIMITING_LENGTH, IDC_OPTIONS_CHORDAL_DEVIATION,
                    IDC_OPTIONS_ASPECT_SPIN, IDC_OPTIONS_LENGTH_SPIN, IDC_OPTIONS_DEVIATION_SPIN})
        if (HWND control = ::GetDlgItem(m_hWnd, static_cast<int>(id))) ::EnableWindow(control, enable);
}

void CKestrovaOptionsDlg::PickColour(COLORREF& colour, CColorButton& button, UINT id)
{
    CSelColorDlg picker(GetRValue(colour), GetGValue(colour), GetBValue(colour), nullptr);
    if (picker.DoModal() != IDOK) return;
    // The reference is to the dialog's own member, so this assignment must precede
    // ApplyToCurrentProject, which reads that member. The controls are not read here: the height
    // and display type used are those of the last exchange.
    colour = picker.GetColor();
    button.Attach(id, this, colour, buttonText, buttonDisabled, buttonBevel);
    Invalidate(TRUE);
    ApplyToCurrentProject();
}

void CKestrovaOptionsDlg::OnReliefColor() { PickColour(m_crRelief, m_btnReliefColor, IDC_OPTIONS_RELIEF_COLOR); }

void CKestrovaOptionsDlg::OnBaseColor() { PickColour(m_crBase, m_btnBaseColor, IDC_OPTIONS_BASE_COLOR); }

void CKestrovaOptionsDlg::OnChangeBaseHeight()
{
    // Text that is no number has been refused with the framework's message; the project keeps its colours.
    if (!UpdateData(TRUE)) return;
    // Runs while the user is still typing, so intermediate numbers colour the project too, such as
    // 0.2 on the way to 0.25.
    ApplyToCurrentProject();
}

bool CKestrovaOptionsDlg::ReadForStep(LRESULT* result)
{
    *result = 0;
    // A value that cannot be read is not stepped: the edits keep what was typed.
    return UpdateData(TRUE) != FALSE;
}

void CKestrovaOptionsDlg::OnDeltaPosBaseHeight(NMHDR* header, LRESULT* result)
{
    if (!ReadForStep(result)) return;
    // Stepping down stops at zero: 0.005 less 0.01 would be -0.005 and becomes 0.0. There is no
    // upper limit.
    m_dBaseHeight = std::max(0.0, Stepped(m_dBaseHeight, header, 0.01));
    ApplyToCurrentProject();
    UpdateData(FALSE);
}

void CKestrovaOptionsDlg::OnDisplayType()
{
    if (!UpdateData(TRUE)) return;
    // The exchange above has just set m_nDisplayType, which both this call and EnableBaseControls
    // depend on.
    ApplyToCurrentProject();
    EnableBaseControls();
}

void CKestrovaOptionsDlg::OnDecimate()
{
    if (!UpdateData(TRUE)) return;
    EnableDecimationControls();
}

void CKestrovaOptionsDlg::OnDeltaPosAspectRatio(NMHDR* header, LRESULT* result)
{
    if (!ReadForStep(result)) return;
    // The ratio is held within 0 to 1 at both ends: 0.95 stepped up would be 1.05 and becomes 1.0.
    m_fAspectRatio = std::clamp(Stepped(m_fAspectRatio, header, 0.1f), 0.0f, 1.0f);
    UpdateData(FALSE);
}

void CKestrovaOptionsDlg::OnDeltaPosLimitingLength(NMHDR* header, LRESULT* result)
{
    if (!ReadForStep(result)) return;
    m_fLimitingLength = std::max(0.0f, Stepped(m_fLimitingLength, header, 0.1f));
    UpdateData(FALSE);
}

void CKestrovaOptionsDlg::OnDeltaPosChordalDeviation(NMHDR* header, LRESULT* result)
{
    if (!ReadForStep(result)) return;
    // The step is ten times the default of 0.001, so from there one step up gives 0.011 and one
    // step down gives 0.
    m_fChordalDeviation = std::max(0.0f, Stepped(m_fChordalDeviation, header, 0.01f));
    UpdateData(FALSE);
}

void CKestrovaOptionsDlg::OnHelp()
{
    const CString path = CPlugInEnvironment::GetInstance()->GetHelpFilePath();
    CWnd* main = AfxGetMainWnd();
    // The dialog's resource number doubles as the help context id, so the help file has to map
    // that number to a topic. The main window, not this dialog, is passed as the caller.
    HtmlHelpW(main != nullptr ? main->GetSafeHwnd() : nullptr, path.GetString(), HH_HELP_CONTEXT,
              static_cast<DWORD_PTR>(IDD_KESTROVA_OPTIONS));
}
