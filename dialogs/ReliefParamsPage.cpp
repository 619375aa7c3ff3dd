/*
 * Runs the page on which the relief's height, sizes, smoothing, insertion point and curves are
 * set. LoadFrom fills the members from the block, DoDataExchange moves them to and from the
 * controls, and StoreTo writes them out. The spin, slider and size handlers share one pattern:
 * read the edits into the members, stop if a text is refused, change the members, show them again.
 * The size handlers also apply the owner page's aspect ratio while the lock is on.
 */
#include <cmath>
#include <cstdlib>

#include "dialogs/PageCurvePicks.h"
#include "dialogs/ReliefParamSheet.h"
#include "framework/DlgInputCmd.h"
#include "platform/mfc/afx_message_box.h"
#include "platform/mfc/afx_module_state.h"
#include "project/Rop.h"
#include "resources/dialog_templates.h"

namespace {

// The step for the sizes, the height and the insertion point; smoothing moves by whole units
// instead.
constexpr double sizeStep = 0.1;

// The up arrow of a spin control sends a negative iDelta.
bool Up(const NMHDR* header) { return reinterpret_cast<const NMUPDOWN*>(header)->iDelta < 0; }

} // namespace

IMPLEMENT_DYNCREATE(CReliefParamsPage, CChildPropertyPage)

BEGIN_MESSAGE_MAP(CReliefParamsPage, CChildPropertyPage)
ON_BN_CLICKED(IDC_RELIEF_PICK_RECT, OnPickRectangle)
ON_NOTIFY(UDN_DELTAPOS, IDC_RELIEF_SIZE_X_SPIN, OnSizeXSpin)
ON_NOTIFY(UDN_DELTAPOS, IDC_RELIEF_SIZE_Y_SPIN, OnSizeYSpin)
ON_NOTIFY(UDN_DELTAPOS, IDC_RELIEF_HEIGHT_SPIN, OnHeightSpin)
ON_EN_KILLFOCUS(IDC_RELIEF_SIZE_X, OnSizeXEdited)
ON_EN_KILLFOCUS(IDC_RELIEF_SIZE_Y, OnSizeYEdited)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_RELIEF_SMOOTHING_SLIDER, OnSmoothingSlider)
ON_NOTIFY(UDN_DELTAPOS, IDC_RELIEF_SMOOTHING_SPIN, OnSmoothingSpin)
ON_BN_CLICKED(IDC_RELIEF_PICK_POINT, OnPickPoint)
ON_NOTIFY(UDN_DELTAPOS, IDC_RELIEF_INSERT_Y_SPIN, OnInsertYSpin)
ON_NOTIFY(UDN_DELTAPOS, IDC_RELIEF_INSERT_X_SPIN, OnInsertXSpin)
ON_EN_CHANGE(IDC_RELIEF_HEIGHT, OnEditChanged)
ON_EN_CHANGE(IDC_RELIEF_SIZE_X, OnEditChanged)
ON_EN_CHANGE(IDC_RELIEF_SIZE_Y, OnEditChanged)
ON_EN_CHANGE(IDC_RELIEF_INSERT_X, OnEditChanged)
ON_EN_CHANGE(IDC_RELIEF_INSERT_Y, OnEditChanged)
ON_WM_SIZE()
ON_BN_CLICKED(IDC_RELIEF_PICK_CURVES, OnPickCurves)
END_MESSAGE_MAP()

CReliefParamsPage::CReliefParamsPage() : CChildPropertyPage(IDD_RELIEF_PARAM_EDITS) {}

// Deleting null does nothing, so a page on which nothing was picked needs no tests here. The icon
// is freed by the page because the buttons only borrow it.
CReliefParamsPage::~CReliefParamsPage()
{
    delete m_pPointCmd;
    delete m_pCurveCmd;
    delete m_pPickedCurves;
    if (m_pickImage != nullptr) ::DestroyIcon(m_pickImage);
}

// A null block leaves the constructor's values standing. The block's curves are not loaded: the
// page knows only those picked on it.
void CReliefParamsPage::LoadFrom(const RopReliefParams* block)
{
    if (block == nullptr) return;
    m_height = block->height;
    m_sizeX = block->sizeX;
    m_sizeY = block->sizeY;
    // A smoothing outside 0 to 20 loads as 3, for example 25 or -1. Kept as it was, it would be
    // refused by the range check at the next read of the edits and stop the handlers that begin
    // with one.
    m_smoothing = block->smoothing >= 0 && block->smoothing <= 20 ? static_cast<UINT>(block->smoothing) : 3u;
    m_keepAspect = block->keepAspect;
    m_insertion[0] = block->position.x;
    m_insertion[1] = block->position.y;
    m_insertion[2] = block->position.z;
    m_insertX = m_insertion[0];
    m_insertY = m_insertion[1];
}

// Writes the members as the last exchange or pick left them; the edits themselves are not read
// here.
void CReliefParamsPage::StoreTo(RopReliefParams* block)
{
    if (block == nullptr) return;
    block->height = m_height;
    block->sizeX = m_sizeX;
    block->sizeY = m_sizeY;
    block->smoothing = static_cast<int32_t>(m_smoothing);
    // What the edits show is where the relief goes: typed, stepped or picked; z stays the point's.
    block->position = Point3{m_insertX, m_insertY, m_insertion[2]};
    block->keepAspect = m_keepAspect;

    StorePageCurves(&block->curves, m_pPickedCurves, true);
}

void CReliefParamsPage::DoDataExchange(CDataExchange* exchange)
{
    CChildPropertyPage::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_RELIEF_PICK_CURVES, m_curvesButton);
    DDX_Control(exchange, IDC_RELIEF_SMOOTHING_SLIDER, m_smoothingSlider);
    DDX_Control(exchange, IDC_RELIEF_INSERT_Y_SPIN, m_insertYSpin);
    DDX_Control(exchange, IDC_RELIEF_INSERT_X_SPIN, m_insertXSpin);
    DDX_Control(exchange, IDC_RELIEF_SIZE_Y_SPIN, m_sizeYSpin);
    DDX_Control(exchange, IDC_RELIEF_SIZE_X_SPIN, m_sizeXSpin);
    DDX_Control(exchange, IDC_RELIEF_PICK_RECT, m_rectButton);
    // Every value is read into a copy first: a refused one leaves all the page's values as they were.
    double height = m_height, sizeX = m_sizeX, sizeY = m_sizeY, insertX = m_insertX, insertY = m_insertY;
    UINT smoothing = m_smoothing;
    DDX_Text(exchange, IDC_RELIEF_HEIGHT, height);
    DDX_Text(exchange, IDC_RELIEF_SIZE_X, sizeX);
    DDX_Text(exchange, IDC_RELIEF_SIZE_Y, sizeY);
    DDX_Text(exchange, IDC_RELIEF_SMOOTHING, smoothing);
    // The check has to follow the smoothing exchange directly, since a refusal is reported on the
    // control exchanged last.
    DDV_MinMaxUInt(exchange, smoothing, 0, 20);
    DDX_Text(exchange, IDC_RELIEF_INSERT_X, insertX);
    DDX_Text(exchange, IDC_RELIEF_INSERT_Y, insertY);
    // Reached only when nothing above was refused: a refusal throws, and UpdateData catches it and
    // returns FALSE. When the edits are being filled, the copies are unchanged and these
    // assignments alter nothing.
    m_height = height;
    m_sizeX = sizeX;
    m_sizeY = sizeY;
    m_smoothing = smoothing;
    m_insertX = insertX;
    m_insertY = insertY;
    DDX_Control(exchange, IDC_RELIEF_PICK_POINT, m_pointButton);
    DDX_Check(exchange, IDC_RELIEF_KEEP_ASPECT, m_keepAspect);
}

BOOL CReliefParamsPage::OnInitDialog()
{
    // The base call runs the first exchange, which attaches the button and slider members to their
    // windows; the calls below need that.
    CChildPropertyPage::OnInitDialog();
    // Loaded once and kept, so a window created again for the same page reuses the icon.
    if (m_pickImage == nullptr) m_pickImage = LoadPickIcon();
    if (m_pickImage != nullptr)
        for (CButton* button : {&m_rectButton, &m_pointButton, &m_curvesButton}) button->SetIcon(m_pickImage);
    m_smoothingSlider.SetRange(0, 20, FALSE);
    m_smoothingSlider.SetTicFreq(1);
    m_smoothingSlider.SetPos(static_cast<int>(m_smoothing));
    SetSizeNote(m_sizeNote);
    UpdateData(TRUE);
    return TRUE;
}

// May be called before the page has a window. The text is then only kept, and OnInitDialog calls
// again to show it.
void CReliefParamsPage::SetSizeNote(const CString& note)
{
    m_sizeNote = note;
    CWnd* label = GetSafeHwnd() != nullptr ? GetDlgItem(IDC_RELIEF_SIZE_NOTE) : nullptr;
    if (label == nullptr) return;
    label->SetWindowText(note);
    label->ShowWindow(note.IsEmpty() ? SW_HIDE : SW_SHOW);
}

// Judges the members, not the edits. With Size X 40 and Size Y 0 the message names Size Y and
// shows 0; a negative size counts as missing too.
bool CReliefParamsPage::CheckSizes() const
{
    // Not "greater than 0" is missing too: a NaN typed as text fails both tests.
    const bool xMissing = !(m_sizeX > 0.0), yMissing = !(m_sizeY > 0.0);
    if (!xMissing && !yMissing) return true;
    CString text;
    if (xMissing && yMissing)
        text.Format(L"The relief has no size: Size X is %g and Size Y is %g. Enter sizes greater than 0 on "
                    L"\"Parameter Edits\".",
                    m_sizeX, m_sizeY);
    else
        text.Format(L"The relief's %ls is %g. Enter a size greater than 0 on \"Parameter Edits\".",
                    xMissing ? L"Size X" : L"Size Y", xMissing ? m_sizeX : m_sizeY);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void CReliefParamsPage::OnOwnerSize(UINT, int, int)
{
    if (GetSafeHwnd() != nullptr) Invalidate(TRUE);
}

void CReliefParamsPage::OnSize(UINT type, int cx, int cy)
{
    Default();
    OnOwnerSize(type, cx, cy);
}

void CReliefParamsPage::OnEditChanged() {}

// ---- Spins and edits ----

void CReliefParamsPage::OnSizeSpin(bool sizeX, const NMHDR* header, LRESULT* result)
{
    *result = 0;
    // Takes in text typed but not yet read, which the UpdateData(FALSE) at the end would otherwise
    // overwrite.
    if (!UpdateData(TRUE)) return;
    double& value = sizeX ? m_sizeX : m_sizeY;
    value = SpinStep(value, sizeStep, sizeStep, header);
    const double aspect = m_pOwner != nullptr ? m_pOwner->GetAspectRatio() : 1.0;
    // The aspect is width over height: at 2, a Size X of 4 gives a Size Y of 2, and a Size Y of 3
    // gives a Size X of 6. The test for 0 keeps the division valid, and a size stepped to 0 leaves
    // the other one alone.
    if (m_keepAspect != 0 && value != 0.0 && aspect != 0.0) {
        if (sizeX)
            m_sizeY = m_sizeX / aspect;
        else
            m_sizeX = m_sizeY * aspect;
    }
    UpdateData(FALSE);
}

void CReliefParamsPage::OnSizeXSpin(NMHDR* header, LRESULT* result) { OnSizeSpin(true, header, result); }
void CReliefParamsPage::OnSizeYSpin(NMHDR* header, LRESULT* result) { OnSizeSpin(false, header, result); }

void CReliefParamsPage::OnHeightSpin(NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (!UpdateData(TRUE)) return;
    m_height = SpinStep(m_height, sizeStep, 0.0, header);
    UpdateData(FALSE);
}

void CReliefParamsPage::OnSmoothingSpin(NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (!UpdateData(TRUE)) return;
    // The value stops at 20 and at 0. It is unsigned, so a step down from 0 would wrap round to a
    // huge number.
    if (Up(header)) {
        if (m_smoothing < 20) ++m_smoothing;
    } else if (m_smoothing > 0) {
        --m_smoothing;
    }
    // The exchange covers the edit but not the slider's position, so the slider is moved here to
    // match.
    m_smoothingSlider.SetPos(static_cast<int>(m_smoothing));
    UpdateData(FALSE);
}

void CReliefParamsPage::OnInsertXSpin(NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (!UpdateData(TRUE)) return;
    m_insertX = SpinStep(m_insertX, sizeStep, 0.0, header);
    UpdateData(FALSE);
}

void CReliefParamsPage::OnInsertYSpin(NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (!UpdateData(TRUE)) return;
    m_insertY = SpinStep(m_insertY, sizeStep, 0.0, header);
    UpdateData(FALSE);
}

// Runs when a size edit loses the focus, whether or not its text changed. Unlike the spin, it
// passes on a 0: with the lock on, a Size X of 0 makes Size Y 0 as well.
void CReliefParamsPage::OnSizeEdited(bool sizeX)
{
    if (!UpdateData(TRUE)) return;
    const double aspect = m_pOwner != nullptr ? m_pOwner->GetAspectRatio() : 1.0;
    if (m_keepAspect != 0 && aspect != 0.0) {
        if (sizeX)
            m_sizeY = m_sizeX / aspect;
        else
            m_sizeX = aspect * m_sizeY;
    }
    UpdateData(FALSE);
}

void CReliefParamsPage::OnSizeXEdited() { OnSizeEdited(true); }
void CReliefParamsPage::OnSizeYEdited() { OnSizeEdited(false); }

void CReliefParamsPage::OnSmoothingSlider(NMHDR*, LRESULT* result)
{
    *result = 0;
    if (!UpdateData(TRUE)) return;
    // Must come after the read above, which puts the edit's old number into m_smoothing; the
    // slider's position then replaces it.
    m_smoothing = static_cast<UINT>(m_smoothingSlider.GetPos());
    UpdateData(FALSE);
}

// ---- Picks ----

void CReliefParamsPage::OnPickRectangle()
{
    if (!UpdateData(TRUE)) return;
    double width = 0.0, height = 0.0;
    if (!PickRectangle(this, m_firstCorner, m_thirdCorner, &width, &height)) return;
    // The first corner becomes the insertion point, z included. No edit shows z, so it reaches the
    // block through m_insertion[2].
    for (int k = 0; k < 3; ++k) m_insertion[k] = m_firstCorner[k];
    // The aspect lock does not act on a picked rectangle.
    m_sizeX = width;
    m_sizeY = height;
    m_insertX = m_insertion[0];
    m_insertY = m_insertion[1];
    // If the page has no window when the pick returns, the members still keep the result and no
    // exchange is tried.
    if (GetSafeHwnd() != nullptr) UpdateData(FALSE);
}

void CReliefParamsPage::OnPickPoint()
{
    if (!UpdateData(TRUE)) return;
    delete m_pPointCmd;
    m_pPointCmd = new CDlgPtInputCmd(0, GetTopLevelParent());
    const CRhinoCommand::result result = m_pPointCmd->GetPoint();
    // The point is copied out before its command is deleted. The command goes on success and on
    // cancel alike, and the null keeps the destructor from deleting it twice.
    const ON_3dPoint point = m_pPointCmd->GetPickedPoint();
    delete m_pPointCmd;
    m_pPointCmd = nullptr;
    if (result != CRhinoCommand::success) return;
    m_insertion[0] = point.x;
    m_insertion[1] = point.y;
    m_insertion[2] = point.z;
    m_insertX = point.x;
    m_insertY = point.y;
    if (GetSafeHwnd() != nullptr) UpdateData(FALSE);
}

void CReliefParamsPage::OnPickCurves()
{
    if (!UpdateData(TRUE)) return;
    // Both pointers go by address so that the pick can replace them. The command and the list
    // outlive this call, and the destructor frees them.
    PickPageCurves(this, &m_pCurveCmd, &m_pPickedCurves);
}
