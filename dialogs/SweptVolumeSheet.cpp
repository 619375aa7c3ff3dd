/*
 * Runs a dialog page that turns a section drawn on a plot, plus picked rail curves, into sweep
 * parameters. LoadFrom fills page members and plot before the window exists; OnInitDialog then
 * builds the controls, the plot window and the tool bar around those values. The drawn geometry
 * stays in plot units inside the plot object, and its scale alone decides what user size it stands
 * for. Results leave by two paths, StoreTo into a parameter block and OnOK into a running command,
 * and both convert through GetSectionPoints. A base page supplies the tooltips, and a small sheet
 * class answers requests for tip text.
 */
#include "dialogs/SweptVolumeSheet.h"

#include <cstdarg>
#include <cwchar>

#include "MFCExtensions/CDlgBars.h"
#include "dialogs/PageCurvePicks.h"
#include "dialogs/VolumeCmds.h"
#include "display/GLPlot.h"
#include "framework/DlgInputCmd.h"
#include "platform/mfc/afx_module_state.h"
#include "plugin/OperationRequest.h"
#include "project/Rop.h"
#include "resources/dialog_templates.h"
#include "resources/pictures.h"

namespace {

// Plot units per 1.0 x scale, and the profile's origin.
constexpr double unitsPerScale = 250.0;
constexpr double plotOrigin = 25.0;
// The plot window's side in pixels.
constexpr int plotSide = 300;
// The combine modes' labels in list order.
constexpr UINT modeStrings[4] = {6033, 6032, 6034, 6035};

bool Up(const NMHDR* header) { return reinterpret_cast<const NMUPDOWN*>(header)->iDelta < 0; }

} // namespace

// ---- CToolTipPage ----

CToolTipPage::CToolTipPage(UINT templateId, UINT captionId) : CPropertyPage(templateId, captionId) {}

CToolTipPage::~CToolTipPage() = default;

void CToolTipPage::AddTip(int controlId, UINT stringId) { m_tips.AddTail(TipID{controlId, stringId}); }

void CToolTipPage::SetTipText(int controlId, LPCWSTR format, ...)
{
    CWnd* control = GetDlgItem(controlId);
    // Both the control and the tooltip window must exist, so a call made before the page opens
    // changes nothing.
    if (control == nullptr || m_toolTip.GetSafeHwnd() == nullptr || format == nullptr) return;
    wchar_t text[1025];
    va_list arguments;
    va_start(arguments, format);
    std::vswprintf(text, 1025, format, arguments);
    va_end(arguments);
    // The buffer holds 1024 characters and a terminator; writing the last element by hand keeps
    // the text terminated even when the formatted result is too long.
    text[1024] = L'\0';
    m_toolTip.UpdateTipText(text, control);
}

void CToolTipPage::SetTipText(int controlId, UINT stringId)
{
    CWnd* control = GetDlgItem(controlId);
    if (control == nullptr || m_toolTip.GetSafeHwnd() == nullptr) return;
    m_toolTip.UpdateTipText(stringId, control);
}

// Tips are attached once, from the list as it stands now: an AddTip call made after this point
// adds to the list but gives the control no tool.
BOOL CToolTipPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    EnableToolTips(TRUE);
    if (!m_toolTip.Create(this, TTS_ALWAYSTIP)) return TRUE;
    // String ids are looked up in this module's resources from here on, not in those of the host
    // program.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    for (POSITION at = m_tips.GetHeadPosition(); at != nullptr;) {
        const TipID& tip = m_tips.GetNext(at);
        CWnd* control = GetDlgItem(tip.controlId);
        if (control == nullptr) continue;
        // A control with string id 0 is still registered with an empty text, because SetTipText
        // only updates a tool that already exists.
        if (tip.stringId != 0)
            m_toolTip.AddTool(control, tip.stringId);
        else
            m_toolTip.AddTool(control, L"");
    }
    m_toolTip.Activate(TRUE);
    return TRUE;
}

BOOL CToolTipPage::PreTranslateMessage(MSG* msg)
{
    // The tooltip control sees no mouse traffic of the other controls by itself, so it is relayed
    // from here. The message goes on to the base class in either case.
    if (msg != nullptr && msg->message >= WM_MOUSEMOVE && msg->message <= WM_MBUTTONDBLCLK &&
        msg->message != WM_LBUTTONDBLCLK && msg->message != WM_RBUTTONDBLCLK && m_toolTip.GetSafeHwnd() != nullptr)
        m_toolTip.RelayEvent(msg);
    return CPropertyPage::PreTranslateMessage(msg);
}

// ---- CSweptVolumeDlg ----

BEGIN_MESSAGE_MAP(CSweptVolumeDlg, CToolTipPage)
ON_COMMAND(ID_SWEEP_LINE, OnSectionLine)
ON_COMMAND(ID_SWEEP_CONVEX_ARC, OnSectionConvexArc)
ON_COMMAND(ID_SWEEP_CONCAVE_ARC, OnSectionConcaveArc)
ON_COMMAND(ID_SWEEP_ELLIPSE, OnSectionEllipse)
ON_COMMAND(ID_SWEEP_SPLINE, OnSectionSpline)
ON_UPDATE_COMMAND_UI(ID_SWEEP_SPLINE, OnUpdateSectionSpline)
ON_NOTIFY(UDN_DELTAPOS, IDC_SWEEP_SCALE_SPIN, OnScaleSpin)
ON_EN_CHANGE(IDC_SWEEP_SCALE, OnScaleEdited)
ON_EN_CHANGE(IDC_SWEEP_NAME, OnValuesEdited)
ON_BN_CLICKED(IDC_SWEEP_FILL, OnValuesEdited)
ON_BN_CLICKED(IDC_SWEEP_PICK_RAILS, OnPickRails)
END_MESSAGE_MAP()

CSweptVolumeDlg::CSweptVolumeDlg() : CToolTipPage(IDD_SWEPT_VOLUME), m_name(L"Operation 1"), m_pPlot(new CGLPlot)
{
    // Named here, before the page's window exists, so that the button's tip is attached when the page opens.
    AddTip(ID_SWEEP_LINE, IDS_OPERATION_INFO);
    AddTip(ID_SWEEP_CONVEX_ARC, IDS_OPERATION_INFO);
    AddTip(IDC_SWEEP_PICK_RAILS, IDS_OPERATION_INFO);
}

CSweptVolumeDlg::~CSweptVolumeDlg()
{
    // Deleting a null pointer does nothing, so a page on which no pick was ever made needs no
    // checks here; only the icon handle is tested.
    delete m_pPlot;
    delete m_pSelectCmd;
    delete m_pRails;
    if (m_pickImage != nullptr) ::DestroyIcon(m_pickImage);
}

void CSweptVolumeDlg::LoadFrom(const RopSweepParams* block)
{
    if (block == nullptr) return;
    // The mode later serves as an index into the four-entry list, so anything outside 0 to 3
    // becomes 0.
    m_combineMode = block->combineMode >= 0 && block->combineMode <= 3 ? block->combineMode : 0;
    m_sectionType = block->section;
    m_fill = block->fill;
    m_name = CString(block->name);
    const double s = PlotScaleUsable(block->sectionScale) ? block->sectionScale : 1.0;
    m_pPlot->m_scale = s;
    // The Scale box shows what the plot's sides stand for: the section points are read at that scale, and typing
    // into the box changes it. A block's own edit scale may differ (a new block's comes from another setting).
    m_editScale = s;
    // With s = 2 this is 125 plot units per user unit: a point at x = 1 lands at 1 x 125 + 25 =
    // 150, and GetSectionPoints turns it back as (150 - 25) x 2 / 250 = 1.
    const double toPlot = unitsPerScale / s;
    switch (block->section) {
    case 0:
        m_pPlot->m_pointA[0] = block->secPt1.x * toPlot + plotOrigin;
        m_pPlot->m_pointA[1] = block->secPt1.z * toPlot + plotOrigin;
        m_pPlot->m_pointB[0] = block->secPt2.x * toPlot + plotOrigin;
        m_pPlot->m_pointB[1] = block->secPt2.z * toPlot + plotOrigin;
        break;
    // Radii and semi-axes are lengths, not positions, so they are scaled without adding the
    // origin.
    case 1:
    case 2:
        m_pPlot->m_radius1 = block->secPt1.x * toPlot;
        m_pPlot->m_radius2 = block->secPt2.z * toPlot;
        break;
    case 3:
        m_pPlot->m_semiA = block->secPt1.x * toPlot;
        m_pPlot->m_semiB = block->secPt2.z * toPlot;
        break;
    default:
        break;
    }
    m_pPlot->m_profileType = m_sectionType;
}

void CSweptVolumeDlg::StoreTo(RopSweepParams* block)
{
    if (block == nullptr) return;
    // The list is asked only if its window exists and something is selected; otherwise the mode
    // kept from loading is stored, so a page that was never shown keeps its value.
    if (m_modeBox.GetSafeHwnd() != nullptr && m_modeBox.GetCurSel() >= 0) m_combineMode = m_modeBox.GetCurSel();
    block->combineMode = m_combineMode;
    std::wcsncpy(block->name, static_cast<LPCWSTR>(m_name), ROP_NAME_CHARS - 1);
    // wcsncpy writes no terminator when the name fills the space it is given, so the last element
    // is set here.
    block->name[ROP_NAME_CHARS - 1] = L'\0';
    block->section = m_sectionType;
    block->scale = m_editScale;
    block->fill = m_fill;

    GetSectionPoints(&block->secPt1, &block->secPt2);
    block->sectionScale = m_pPlot->m_scale;
    StorePageCurves(&block->rails, m_pRails, true);
}

// Inverse of the conversion in LoadFrom. It uses the plot's own scale, not the edit's, so the
// points match what is drawn: at scale 1, a plot point (150, 275) gives (0.5, 0, 1). Section type
// 4 writes neither output, so callers must pass in points that already hold values.
void CSweptVolumeDlg::GetSectionPoints(Point3* first, Point3* second) const
{
    const CGLPlot& plot = *m_pPlot;
    const double toUser = plot.m_scale / unitsPerScale;
    switch (m_sectionType) {
    case 0:
        *first = Point3{(plot.m_pointA[0] - plotOrigin) * toUser, 0.0, (plot.m_pointA[1] - plotOrigin) * toUser};
        *second = Point3{(plot.m_pointB[0] - plotOrigin) * toUser, 0.0, (plot.m_pointB[1] - plotOrigin) * toUser};
        break;
    case 1:
    case 2:
        *first = Point3{plot.m_radius1 * toUser, 0.0, 0.0};
        *second = Point3{0.0, 0.0, plot.m_radius2 * toUser};
        break;
    case 3:
        *first = Point3{plot.m_semiA * toUser, 0.0, 0.0};
        *second = Point3{0.0, 0.0, plot.m_semiB * toUser};
        break;
    default:
        break;
    }
}

void CSweptVolumeDlg::OnOK()
{
    CToolTipPage::OnOK();
    auto* sheet = dynamic_cast<CVolumeCmdSheet*>(GetParent());
    auto* command = sheet != nullptr ? dynamic_cast<CSweptVolumeCmd*>(sheet->GetCommand()) : nullptr;
    // The exchange comes last in this test, so the user is shown a refusal message only when a
    // command and rails are there to build from.
    if (command == nullptr || m_pRails == nullptr || m_pRails->IsEmpty() || !UpdateData(TRUE)) return;
    if (m_modeBox.GetSafeHwnd() != nullptr && m_modeBox.GetCurSel() >= 0) m_combineMode = m_modeBox.GetCurSel();
    // Zeroed first, since GetSectionPoints may leave both untouched.
    Point3 first{0.0, 0.0, 0.0}, second{0.0, 0.0, 0.0};
    GetSectionPoints(&first, &second);
    command->Build(m_pRails, m_sectionType, m_combineMode, first, second, m_fill);
}

void CSweptVolumeDlg::ShowCursorPosition(float x, float y)
{
    // The members are kept as well as the controls, so that a later exchange writes the same
    // read-outs back.
    m_cursorX.Format(L"%f", static_cast<double>(x));
    m_cursorY.Format(L"%f", static_cast<double>(y));
    // Only the read-outs: an edit being typed into keeps its text.
    if (GetSafeHwnd() == nullptr) return;
    SetDlgItemText(IDC_SWEEP_CURSOR_X, m_cursorX);
    SetDlgItemText(IDC_SWEEP_CURSOR_Y, m_cursorY);
}

void CSweptVolumeDlg::DoDataExchange(CDataExchange* exchange)
{
    CToolTipPage::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_SWEEP_PICK_RAILS, m_railButton);
    DDX_Control(exchange, IDC_SWEEP_SCALE_SPIN, m_scaleSpin);
    DDX_Control(exchange, IDC_SWEEP_MODE, m_modeBox);
    DDX_Control(exchange, IDC_SWEEP_PICTURE, m_picture);
    // Read into copies first: a refused value leaves all of the page's values as they were.
    CString name = m_name;
    double scale = m_editScale;
    int fill = m_fill;
    // A failed conversion or check leaves this function by an exception, so the assignments below
    // run only when all three values were accepted. Each range or length check stands right after
    // its own DDX_Text, because the framework returns the focus to the control exchanged last.
    DDX_Text(exchange, IDC_SWEEP_NAME, name);
    DDV_MaxChars(exchange, name, ROP_NAME_CHARS - 1);
    DDX_Text(exchange, IDC_SWEEP_SCALE, scale);
    DDV_MinMaxDouble(exchange, scale, PLOT_SCALE_MIN, PLOT_SCALE_MAX);
    DDX_Check(exchange, IDC_SWEEP_FILL, fill);
    m_name = name;
    m_editScale = scale;
    m_fill = fill;
    DDX_Text(exchange, IDC_SWEEP_CURSOR_X, m_cursorX);
    DDX_Text(exchange, IDC_SWEEP_CURSOR_Y, m_cursorY);
}

BOOL CSweptVolumeDlg::OnInitDialog()
{
    // The base call runs the first data exchange, which attaches the control members; the button,
    // list and picture can be used only after it.
    CToolTipPage::OnInitDialog();
    if (m_pickImage == nullptr) m_pickImage = LoadPickIcon();
    if (m_pickImage != nullptr) m_railButton.SetIcon(m_pickImage);
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        for (int i = 0; i < 4; ++i) {
            CString text;
            text.LoadString(modeStrings[i]);
            // Inserting at an explicit position keeps the labels in table order, so the list index
            // equals the combine mode.
            m_modeBox.InsertString(i, text);
        }
    }
    m_modeBox.SetCurSel(m_combineMode);
    if (CWnd* name = GetDlgItem(IDC_SWEEP_NAME)) name->SendMessage(EM_LIMITTEXT, ROP_NAME_CHARS - 1);

    CRect frame;
    if (CWnd* box = GetDlgItem(IDC_SWEEP_PLOT_BOX)) {
        box->GetWindowRect(&frame);
        ScreenToClient(&frame);
    }
    // A square at the lower left of the placeholder box: with its left at 10 and its bottom at
    // 400, the plot covers x 10 to 310 and y 100 to 400.
    const CRect plotRect(frame.left, frame.bottom - plotSide, frame.left + plotSide, frame.bottom);
    m_pPlot->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, plotRect, this,
                    IDC_SWEEP_PLOT);
    m_pPlot->SetSweptVolumeDlg(this);

    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        if (!m_toolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_BORDER_BOTTOM, AFX_IDW_TOOLBAR) ||
            !m_toolBar.LoadToolBar(IDR_SWEEP_TOOLBAR)) {
            EndDialog(IDCANCEL);
            return FALSE;
        }
        // The order of these four must match the picture indexes in SelectSection's table.
        m_pictures[0].LoadBitmap(IDB_SWEEP_LINE);
        m_pictures[1].LoadBitmap(IDB_SWEEP_CONVEX);
        m_pictures[2].LoadBitmap(IDB_SWEEP_CONCAVE);
        m_pictures[3].LoadBitmap(IDB_SWEEP_ELLIPSE);
    }
    MakeRoomForDialogBars(this);
    m_picture.SetBitmap(m_pictures[0]);
    m_shownPicture = IDB_SWEEP_LINE;
    UpdateData(TRUE);
    // Done last, as it needs the plot window, the picture control and the loaded bitmaps. A loaded
    // type outside 0 to 3 keeps the line picture set above.
    if (m_sectionType >= 0 && m_sectionType <= 3) SelectSection(m_sectionType);
    return TRUE;
}

// Also usable before the window exists: the type then reaches the page and the plot, and the
// picture is skipped. Five types share four bitmaps, so type 4 shows picture 1, the convex one.
void CSweptVolumeDlg::SelectSection(int type)
{
    static const struct {
        int picture;
        UINT id;
    } pictures[5] = {{0, IDB_SWEEP_LINE},    {1, IDB_SWEEP_CONVEX}, {2, IDB_SWEEP_CONCAVE},
                     {3, IDB_SWEEP_ELLIPSE}, {1, IDB_SWEEP_CONVEX}};
    if (type < 0 || type > 4) return;
    m_sectionType = type;
    m_pPlot->SetProfileType(type);
    if (m_picture.GetSafeHwnd() != nullptr) {
        m_picture.SetBitmap(m_pictures[pictures[type].picture]);
        m_shownPicture = pictures[type].id;
    }
}

void CSweptVolumeDlg::OnSectionLine() { SelectSection(0); }
void CSweptVolumeDlg::OnSectionConvexArc() { SelectSection(1); }
void CSweptVolumeDlg::OnSectionConcaveArc() { SelectSection(2); }
void CSweptVolumeDlg::OnSectionEllipse() { SelectSection(3); }
void CSweptVolumeDlg::OnSectionSpline() { SelectSection(4); }
void CSweptVolumeDlg::OnUpdateSectionSpline(CCmdUI* state) { state->Enable(FALSE); }

void CSweptVolumeDlg::OnScaleSpin(NMHDR* header, LRESULT* result)
{
    *result = 0;
    // Text typed into the box is read first and becomes the value that is stepped; if it is
    // refused, the step is dropped.
    if (!UpdateData(TRUE)) return;
    m_editScale = Up(header) ? m_editScale * 10.0 : m_editScale / 10.0;
    // A step past the end lands on the limit: 500000 stepped up gives 5000000, which is cut to
    // 1000000. The drawn shape stays as it is, so its size in user units follows the scale.
    if (m_editScale > PLOT_SCALE_MAX) m_editScale = PLOT_SCALE_MAX;
    if (m_editScale < PLOT_SCALE_MIN) m_editScale = PLOT_SCALE_MIN;
    m_pPlot->m_scale = m_editScale;
    m_pPlot->Redraw();
    UpdateData(FALSE);
}

void CSweptVolumeDlg::OnScaleEdited()
{
    // Read quietly while the user types: a number in range reaches the plot at once; anything else waits for the
    // controls to be read, where it is refused.
    CString text;
    GetDlgItemText(IDC_SWEEP_SCALE, text);
    wchar_t* end = nullptr;
    const double scale = std::wcstod(static_cast<LPCWSTR>(text), &end);
    // No number could be read, as with an empty box or a lone minus sign.
    if (end == static_cast<LPCWSTR>(text)) return;
    while (*end == L' ') ++end;
    // Text left after the number rejects the entry: "2.5 " is taken, "2.5x" is not. The edit
    // itself is never rewritten here, so typing is not disturbed.
    if (*end != L'\0' || !PlotScaleUsable(scale)) return;
    m_editScale = scale;
    m_pPlot->m_scale = scale;
    m_pPlot->Redraw();
}

// Exchanges the whole page, so a change to the name or the check box also validates the scale box
// at that moment.
void CSweptVolumeDlg::OnValuesEdited() { UpdateData(TRUE); }

void CSweptVolumeDlg::OnPickRails() { PickPageCurves(this, &m_pSelectCmd, &m_pRails); }

// ---- CSweptVolumeParams ----

BEGIN_MESSAGE_MAP(CSweptVolumeParams, CSweptVolumeParams::COnePageSheet)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

BOOL CSweptVolumeParams::OnToolTipText(UINT, NMHDR* header, LRESULT* result)
{
    auto* tip = reinterpret_cast<TOOLTIPTEXTW*>(header);
    // Returning FALSE, here and for an id without a string, leaves the notification unhandled so
    // that it can be routed further.
    if (header->idFrom == 0) return FALSE;
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CString text;
    if (!text.LoadString(static_cast<UINT>(header->idFrom))) return FALSE;
    // The notification's own buffer holds 80 characters, so 79 are copied and the last is the
    // terminator. Pointing lpszText at that buffer keeps the text valid after the local string is
    // gone.
    std::wcsncpy(tip->szText, static_cast<LPCWSTR>(text), 79);
    tip->szText[79] = L'\0';
    tip->lpszText = tip->szText;
    *result = 0;
    return TRUE;
}
