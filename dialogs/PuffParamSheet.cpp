/*
 * Edits one puff operation's parameters on a property page and moves them between a parameter
 * block, the page's members and the controls. LoadFrom fills the members, DoDataExchange carries
 * most of them to and from the controls, and StoreTo writes them to the block. The profile shape
 * and its handle live in the preview object alone, so loading, storing and the tool bar all go
 * through it. Picked curves arrive through PickPageCurves and leave either with StoreTo or, for
 * the interactive command, through OnOK into Build.
 */
#include "dialogs/PuffParamSheet.h"

#include <cstring>
#include <cwchar>

#include "dialogs/PageCurvePicks.h"
#include "dialogs/VolumeCmds.h"
#include "display/GLPlot.h"
#include "framework/DlgInputCmd.h"
#include "platform/mfc/afx_module_state.h"
#include "plugin/OperationRequest.h"
#include "project/Rop.h"
#include "resources/dialog_templates.h"

namespace {

constexpr int previewSide = 300;
constexpr double heightStep = 0.1;
constexpr int smoothingMax = 20;
// In the order of the combine modes, since the index is what the block stores: mode 0 shows string
// 6033, mode 1 string 6032.
constexpr UINT modeStrings[4] = {6033, 6032, 6034, 6035};

// The page sets no range on its spins, and an up-down control then runs from 100 down to 0, so its
// up arrow reports a negative delta.
bool Up(const NMHDR* header) { return reinterpret_cast<const NMUPDOWN*>(header)->iDelta < 0; }

} // namespace

BEGIN_MESSAGE_MAP(CPuffVectorDlg, CPropertyPage)
ON_COMMAND(ID_PUFF_SPHERE, OnSphere)
ON_COMMAND(ID_PUFF_ELLIPSE, OnEllipse)
ON_COMMAND(ID_PUFF_PARABOLA, OnParabola)
ON_NOTIFY(UDN_DELTAPOS, IDC_PUFF_HEIGHT_SPIN, OnHeightSpin)
ON_NOTIFY(UDN_DELTAPOS, IDC_PUFF_SMOOTHING_SPIN, OnSmoothingSpin)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_PUFF_SMOOTHING_SLIDER, OnSmoothingSlider)
ON_EN_CHANGE(IDC_PUFF_HEIGHT, OnEdited)
ON_BN_CLICKED(IDC_PUFF_PICK_BORDERS, OnPickBorders)
ON_BN_CLICKED(IDC_PUFF_PICK_DETAILS, OnPickDetails)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

CPuffVectorDlg::CPuffVectorDlg() : CPropertyPage(IDD_PUFF_PARAMETERS), m_name(L"Operation 1"), m_pPreview(new CGLPuff) {}

CPuffVectorDlg::~CPuffVectorDlg()
{
    delete m_pPreview;
    delete m_pBordersCmd;
    delete m_pDetailsCmd;
    delete m_pBorders;
    delete m_pDetails;
    if (m_pickImage != nullptr) ::DestroyIcon(m_pickImage);
}

void CPuffVectorDlg::LoadFrom(const RopPuffParams* block)
{
    if (block == nullptr) return;
    m_smooth = block->smooth;
    // A value out of range is replaced by the default, not clamped: 25 loads as 3, not 20. The
    // combine mode falls back to 0 in the same way.
    m_smoothing = block->smoothing >= 0 && block->smoothing <= smoothingMax ? block->smoothing : 3;
    m_puffHeight = block->maxHeight;
    m_name = CString(block->name);
    m_combineMode = block->combineMode >= 0 && block->combineMode <= 3 ? block->combineMode : 0;
    m_pPreview->m_profileType = block->shape;
    // Adds the axis that GetProfile subtracts: with the axis at 150, a profile height of 40 puts
    // the handle at 190.
    if (block->shape >= CGLPuff::SPHERICAL && block->shape <= CGLPuff::PARABOLOIDAL)
        m_pPreview->Handle(block->shape)[1] = block->profileH + CGLPuff::axis;
}

void CPuffVectorDlg::StoreTo(RopPuffParams* block)
{
    if (block == nullptr) return;
    // Before the window exists, or with nothing selected (-1), the loaded mode stands. The other
    // values come from the members, as the last successful read of the controls left them.
    if (m_modeBox.GetSafeHwnd() != nullptr && m_modeBox.GetCurSel() >= 0) m_combineMode = m_modeBox.GetCurSel();
    block->smooth = m_smooth;
    block->smoothing = m_smoothing;
    block->shape = m_pPreview->m_profileType;
    block->combineMode = m_combineMode;
    block->maxHeight = m_puffHeight;
    // wcsncpy writes no terminator when the name fills the count, so the last place is set
    // separately.
    std::wcsncpy(block->name, static_cast<LPCWSTR>(m_name), ROP_NAME_CHARS - 1);
    block->name[ROP_NAME_CHARS - 1] = L'\0';
    GetProfile(&block->profileH, &block->profileR);
    StorePageCurves(&block->borderCurves, m_pBorders, true);
    // Without a detail pick the block's existing detail references stay untouched.
    if (m_pDetails != nullptr) StorePageCurves(&block->detailCurves, m_pDetails, false);
}

void CPuffVectorDlg::GetProfile(double* height, double* width) const
{
    const int shape = m_pPreview->m_profileType;
    *height = m_pPreview->Handle(shape)[1] - CGLPuff::axis;
    *width = shape == CGLPuff::PARABOLOIDAL ? 2.0 * CGLPuff::halfWidth : CGLPuff::halfWidth;
}

void CPuffVectorDlg::OnOK()
{
    CPropertyPage::OnOK();
    auto* sheet = dynamic_cast<CVolumeCmdSheet*>(GetParent());
    auto* command = sheet != nullptr ? dynamic_cast<CPuffVectorCmd*>(sheet->GetCommand()) : nullptr;
    // A cancelled pick leaves a null list, so both null and empty count as nothing picked. One
    // picked list is enough, and unlike in StoreTo the database's selection does not stand in.
    const bool picked = (m_pBorders != nullptr && !m_pBorders->IsEmpty()) ||
                        (m_pDetails != nullptr && !m_pDetails->IsEmpty());
    if (command == nullptr || !picked || !UpdateData(TRUE)) return;
    if (m_modeBox.GetSafeHwnd() != nullptr && m_modeBox.GetCurSel() >= 0) m_combineMode = m_modeBox.GetCurSel();
    double height = 0.0, width = 0.0;
    GetProfile(&height, &width);
    command->Build(m_pBorders, m_pDetails, m_pPreview->m_profileType, m_combineMode, height, width, m_puffHeight,
                   m_smooth, m_smoothing);
}

void CPuffVectorDlg::SelectShape(int shape)
{
    // The page keeps no copy of the shape; GetProfile, StoreTo and OnOK read it back from here.
    m_pPreview->m_profileType = shape;
    m_pPreview->Redraw();
}

void CPuffVectorDlg::DoDataExchange(CDataExchange* exchange)
{
    CPropertyPage::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_PUFF_SMOOTHING_SPIN, m_smoothingSpin);
    DDX_Control(exchange, IDC_PUFF_HEIGHT_SPIN, m_heightSpin);
    DDX_Control(exchange, IDC_PUFF_SMOOTHING_SLIDER, m_smoothingSlider);
    DDX_Control(exchange, IDC_PUFF_MODE, m_modeBox);
    DDX_Control(exchange, IDC_PUFF_PICK_BORDERS, m_bordersButton);
    DDX_Control(exchange, IDC_PUFF_PICK_DETAILS, m_detailsButton);
    // Read into copies first: a refused value leaves all of the page's values as they were.
    CString name = m_name;
    double height = m_puffHeight;
    int smoothing = m_smoothing, smooth = m_smooth;
    DDX_Text(exchange, IDC_PUFF_NAME, name);
    // Directly after its DDX call, because a failed check returns the focus to the control
    // exchanged last.
    DDV_MaxChars(exchange, name, ROP_NAME_CHARS - 1);
    DDX_Text(exchange, IDC_PUFF_HEIGHT, height);
    DDX_Text(exchange, IDC_PUFF_SMOOTHING, smoothing);
    DDV_MinMaxInt(exchange, smoothing, 0, smoothingMax);
    DDX_Check(exchange, IDC_PUFF_SMOOTH, smooth);
    // Reached only when nothing was refused, as a failed exchange or check leaves by an exception.
    // The combine mode is not exchanged here; StoreTo and OnOK read it from the box.
    m_name = name;
    m_puffHeight = height;
    m_smoothing = smoothing;
    m_smooth = smooth;
}

BOOL CPuffVectorDlg::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    if (m_pickImage == nullptr) m_pickImage = LoadPickIcon();
    if (m_pickImage != nullptr) {
        // The buttons only borrow the icon; it must outlive them and is destroyed by the page's
        // destructor.
        m_bordersButton.SetIcon(m_pickImage);
        m_detailsButton.SetIcon(m_pickImage);
    }
    // A vertical slider has its minimum at the top, so positions are negated smoothings: smoothing
    // 3 sits at -3, and 20 at -20, the top.
    m_smoothingSlider.SetRange(-smoothingMax, 0, FALSE);
    m_smoothingSlider.SetTicFreq(1);
    m_smoothingSlider.SetPos(-m_smoothing);
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        for (int i = 0; i < 4; ++i) {
            CString text;
            text.LoadString(modeStrings[i]);
            // InsertString does not sort, so each item's index stays equal to its combine mode.
            m_modeBox.InsertString(i, text);
        }
    }
    m_modeBox.SetCurSel(m_combineMode);
    if (CWnd* name = GetDlgItem(IDC_PUFF_NAME)) name->SendMessage(EM_LIMITTEXT, ROP_NAME_CHARS - 1);

    CRect frame;
    if (CWnd* box = GetDlgItem(IDC_PUFF_PREVIEW_BOX)) {
        box->GetWindowRect(&frame);
        ScreenToClient(&frame);
    }
    // A square on the box's lower left corner, whatever the box's own size: with left 10 and
    // bottom 400 it spans 10 to 310 across and 100 to 400 down.
    const CRect previewRect(frame.left, frame.bottom - previewSide, frame.left + previewSide, frame.bottom);
    m_pPreview->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, previewRect, this,
                       0);
    m_pPreview->SetPuffDlg(this);

    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        if (!m_toolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_BORDER_BOTTOM, AFX_IDW_TOOLBAR) ||
            !m_toolBar.LoadToolBar(IDR_PUFF_TOOLBAR)) {
            EndDialog(IDCANCEL);
            return FALSE;
        }
    }
    // Tips are optional: if this fails the page opens without them, whereas a missing tool bar
    // ends the dialog.
    if (m_toolTip.Create(this, TTS_ALWAYSTIP)) {
        // Top-most, but not shown before a button asks for it: an empty tip would stand over the page.
        m_toolTip.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
        m_toolTip.Activate(TRUE);
        m_toolBar.SetToolTips(&m_toolTip);
        m_toolBar.EnableToolTips(TRUE);
    }
    MakeRoomForDialogBars(this);
    return TRUE;
}

BOOL CPuffVectorDlg::PreTranslateMessage(MSG* msg)
{
    // A frame window refreshes its tool bar buttons in idle time, which a page does not get, so it
    // is done with each message. FALSE leaves controls without an update handler enabled.
    UpdateDialogControls(this, FALSE);
    return CPropertyPage::PreTranslateMessage(msg);
}

void CPuffVectorDlg::OnSphere() { SelectShape(CGLPuff::SPHERICAL); }
void CPuffVectorDlg::OnEllipse() { SelectShape(CGLPuff::ELLIPSOIDAL); }
void CPuffVectorDlg::OnParabola() { SelectShape(CGLPuff::PARABOLOIDAL); }

void CPuffVectorDlg::OnHeightSpin(NMHDR* header, LRESULT* result)
{
    *result = 0;
    // Read first, so that the step starts from the typed number; a refused value takes no step.
    if (!UpdateData(TRUE)) return;
    m_puffHeight = Up(header) ? m_puffHeight + heightStep : m_puffHeight - heightStep;
    // From 0.05 a step down would give -0.05; it stops at 0.
    if (m_puffHeight < 0.0) m_puffHeight = 0.0;
    UpdateData(FALSE);
}

void CPuffVectorDlg::OnSmoothingSpin(NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (!UpdateData(TRUE)) return;
    if (Up(header)) {
        if (m_smoothing < smoothingMax) ++m_smoothing;
    } else if (m_smoothing > 0) {
        --m_smoothing;
    }
    // The data exchange attaches the slider but does not move it, so its position is set here.
    m_smoothingSlider.SetPos(-m_smoothing);
    UpdateData(FALSE);
}

void CPuffVectorDlg::OnSmoothingSlider(NMHDR*, LRESULT* result)
{
    *result = 0;
    // Sent when the mouse lets go, so the number follows at the end of a drag: position -7 gives
    // smoothing 7.
    m_smoothing = -m_smoothingSlider.GetPos();
    UpdateData(FALSE);
}

// Writing the box from UpdateData(FALSE) does not come back here, as the framework holds back
// control notifications during an exchange.
void CPuffVectorDlg::OnEdited() { UpdateData(TRUE); }

void CPuffVectorDlg::OnPickBorders()
{
    // PickPageCurves ends by writing the members back to the controls, so typed values not read
    // first would be lost.
    if (!UpdateData(TRUE)) return;
    PickPageCurves(this, &m_pBordersCmd, &m_pBorders);
}

void CPuffVectorDlg::OnPickDetails()
{
    if (!UpdateData(TRUE)) return;
    PickPageCurves(this, &m_pDetailsCmd, &m_pDetails);
}

BOOL CPuffVectorDlg::OnToolTipText(UINT, NMHDR* header, LRESULT* result)
{
    UINT_PTR id = header->idFrom;
    const bool wide = header->code == TTN_NEEDTEXTW;
    // The flags lie behind the text buffer, whose size differs between the two structures, so each
    // must be read through its own type.
    const UINT flags = wide ? reinterpret_cast<TOOLTIPTEXTW*>(header)->uFlags
                            : reinterpret_cast<TOOLTIPTEXTA*>(header)->uFlags;
    // With this flag idFrom holds the button's window handle, not its id.
    if ((flags & TTF_IDISHWND) != 0) id = static_cast<UINT_PTR>(::GetDlgCtrlID(reinterpret_cast<HWND>(id)));
    CString full;
    if (id != 0) {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        full.LoadString(static_cast<UINT>(id));
    }
    // The resource string holds a prompt, a line break and the tip: "Draw a ball\nBall" gives
    // "Ball". Without a line break the tip is empty.
    const int newline = full.Find(L'\n');
    CString tip = newline >= 0 ? full.Mid(newline + 1) : CString();
    // The structure's buffer holds 80 characters, the last one for the terminator.
    if (tip.GetLength() > 79) tip = tip.Left(79);
    if (wide) {
        auto* text = reinterpret_cast<TOOLTIPTEXTW*>(header);
        std::wcsncpy(text->szText, static_cast<LPCWSTR>(tip), 79);
        text->szText[79] = L'\0';
        text->lpszText = text->szText;
    } else {
        auto* text = reinterpret_cast<TOOLTIPTEXTA*>(header);
        std::string narrow;
        // The narrow form keeps ASCII only; other characters become question marks.
        for (int i = 0; i < tip.GetLength(); ++i) narrow += tip[i] < 128 ? static_cast<char>(tip[i]) : '?';
        std::strncpy(text->szText, narrow.c_str(), 79);
        text->szText[79] = '\0';
        text->lpszText = text->szText;
    }
    *result = 0;
    if (m_toolTip.GetSafeHwnd() != nullptr)
        m_toolTip.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOMOVE);
    return TRUE;
}
