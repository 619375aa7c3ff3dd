/*
 * Holds the sizes, insertion point, resolution and tolerances that a raster-to-vector tracing is
 * made with, and keeps them in step with the controls of the "Vector Edits" page. LoadFrom fills
 * the members from a parameter block, DoDataExchange moves them to and from the controls, and
 * StoreTo writes them back. Most spins and the rectangle pick read the edits, change members and
 * then write the edits again, while typing in a size edit goes through OnSizeTyped, which rewrites
 * the other size alone. These paths share m_writingEdits, so that text written by the page is not
 * taken for typing. CheckValues tries the values on a copy of the block, reports a refusal and
 * leads the user to the edit concerned.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

#include "dialogs/VectorParamSheet.h"
#include "platform/mfc/afx_message_box.h"
#include "project/ReliefObject.h"
#include "project/Rop.h"
#include "resources/dialog_templates.h"

namespace {

// The sizes, the insertion point and the smoothing tolerance share this step through
// StepAfterExchange; the resolution and the arc tolerance have their own.
constexpr double sizeStep = 0.1;
constexpr double resolutionStep = 10.0;
constexpr double arcToleranceStep = 0.01;

} // namespace

IMPLEMENT_DYNCREATE(CRasVecAdvanced, CChildPropertyPage)

BEGIN_MESSAGE_MAP(CRasVecAdvanced, CChildPropertyPage)
ON_BN_CLICKED(IDC_RASVEC_PICK_RECT, OnPickRectangle)
ON_BN_CLICKED(IDC_RASVEC_KEEP_ASPECT, OnKeepAspect)
ON_BN_CLICKED(IDC_RASVEC_SMOOTH, OnSmooth)
ON_BN_CLICKED(IDC_RASVEC_ARC_FIT, OnArcFit)
ON_NOTIFY(UDN_DELTAPOS, IDC_RASVEC_SIZE_W_SPIN, OnSizeWSpin)
ON_NOTIFY(UDN_DELTAPOS, IDC_RASVEC_SIZE_H_SPIN, OnSizeHSpin)
ON_NOTIFY(UDN_DELTAPOS, IDC_RASVEC_SMOOTH_TOL_SPIN, OnSmoothTolSpin)
ON_NOTIFY(UDN_DELTAPOS, IDC_RASVEC_INSERT_X_SPIN, OnInsertXSpin)
ON_NOTIFY(UDN_DELTAPOS, IDC_RASVEC_INSERT_Y_SPIN, OnInsertYSpin)
ON_NOTIFY(UDN_DELTAPOS, IDC_RASVEC_RESOLUTION_SPIN, OnResolutionSpin)
ON_NOTIFY(UDN_DELTAPOS, IDC_RASVEC_ARC_TOL_SPIN, OnArcTolSpin)
ON_EN_CHANGE(IDC_RASVEC_SIZE_W, OnSizeWChanged)
ON_EN_CHANGE(IDC_RASVEC_SIZE_H, OnSizeHChanged)
ON_WM_SIZE()
END_MESSAGE_MAP()

CRasVecAdvanced::CRasVecAdvanced() : CChildPropertyPage(IDD_RASVEC_VECTOR_EDITS) {}

CRasVecAdvanced::~CRasVecAdvanced()
{
    // The page owns this icon: a button does not free an icon that was set on it.
    if (m_pickImage != nullptr) ::DestroyIcon(m_pickImage);
}

// Fills the members only; a page already on screen shows them after the next UpdateData(FALSE).
void CRasVecAdvanced::LoadFrom(const RopRasVecParams* block)
{
    if (block == nullptr) return;
    m_arcFit = block->checkArcFit;
    m_arcTolerance = block->arcFitTolerance;
    // A resolution below 1 would be refused by every later exchange: it becomes 1.
    m_resolution = block->resolution >= 1 ? static_cast<UINT>(block->resolution) : 1u;
    // The Smooth check is kept in the block's fitArcs and the arc fit check in its checkArcFit.
    // StoreTo uses the same pairing, so the two methods must be changed together.
    m_smooth = block->fitArcs;
    m_keepAspect = block->keepAspect;
    m_sizeW = block->sizeX;
    m_sizeH = block->sizeY;
    m_smoothTolerance = block->tolerance;
    const Point3 first = block->corner1, third = block->corner2;
    m_firstCorner[0] = first.x;
    m_firstCorner[1] = first.y;
    m_firstCorner[2] = first.z;
    m_thirdCorner[0] = third.x;
    m_thirdCorner[1] = third.y;
    m_thirdCorner[2] = third.z;
    // The insertion point starts equal to the first corner. StoreTo relies on this: it takes a
    // later difference between the two as a move.
    m_insertX = first.x;
    m_insertY = first.y;
}

// Works from the members, so text typed since the last exchange is stored only if a handler has
// already taken it.
void CRasVecAdvanced::StoreTo(RopRasVecParams* block) const
{
    if (block == nullptr) return;
    block->checkArcFit = m_arcFit;
    block->arcFitTolerance = m_arcTolerance;
    block->resolution = static_cast<int32_t>(m_resolution);
    block->fitArcs = m_smooth;
    block->keepAspect = m_keepAspect;
    block->sizeX = m_sizeW;
    block->sizeY = m_sizeH;
    block->tolerance = m_smoothTolerance;
    // A third corner with all three coordinates exactly 0 means that there is no rectangle.
    const bool haveRectangle = m_thirdCorner[0] != 0.0 || m_thirdCorner[1] != 0.0 || m_thirdCorner[2] != 0.0;
    // Compared exactly, since LoadFrom and OnPickRectangle copy the corner's own numbers. Any
    // difference, however small, counts as a move. The height takes no part, because the page has
    // no edit for it.
    const bool moved = m_insertX != m_firstCorner[0] || m_insertY != m_firstCorner[1];
    // An unmoved rectangle goes out with its corners as they came in, whichever way round they
    // lie. A size changed since then reaches the block through sizeX and sizeY alone.
    if (haveRectangle && !moved) {
        block->corner1 = Point3{m_firstCorner[0], m_firstCorner[1], m_firstCorner[2]};
        block->corner2 = Point3{m_thirdCorner[0], m_thirdCorner[1], m_thirdCorner[2]};
    } else {
        // What the edits show is where the curves go; the points keep their heights.
        block->corner1 = Point3{m_insertX, m_insertY, block->corner1.z};
        // The second point is the insertion point plus the sizes: inserting at (2, 3) with sizes 4
        // and 5 gives the corners (2, 3) and (6, 8).
        block->corner2 = Point3{m_insertX + m_sizeW, m_insertY + m_sizeH, block->corner2.z};
    }
}

// Runs in both directions. When reading, a refused value leaves by an exception that UpdateData
// turns into FALSE, so the lines after the refusing call do not run.
void CRasVecAdvanced::DoDataExchange(CDataExchange* exchange)
{
    CChildPropertyPage::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_RASVEC_RESOLUTION_SPIN, m_resolutionSpin);
    DDX_Control(exchange, IDC_RASVEC_ARC_TOL_SPIN, m_arcTolSpin);
    DDX_Control(exchange, IDC_RASVEC_INSERT_Y_SPIN, m_insertYSpin);
    DDX_Control(exchange, IDC_RASVEC_INSERT_X_SPIN, m_insertXSpin);
    DDX_Control(exchange, IDC_RASVEC_SMOOTH_TOL_SPIN, m_smoothTolSpin);
    DDX_Control(exchange, IDC_RASVEC_PICK_RECT, m_pickButton);
    // What the page writes into its size edits is no typing of the user's: no size follows the other meanwhile.
    const bool writing = m_writingEdits;
    // Raised only when values go out to the controls. A read leaves the flag as it was, so an
    // exchange broken off by a refused value has nothing to put back.
    m_writingEdits = writing || !exchange->m_bSaveAndValidate;
    // Every value is read into a copy first: a refused one leaves all the page's values as they were.
    int keepAspect = m_keepAspect, smooth = m_smooth, arcFit = m_arcFit;
    double smoothTolerance = m_smoothTolerance, sizeW = m_sizeW, sizeH = m_sizeH, insertY = m_insertY,
           insertX = m_insertX, arcTolerance = m_arcTolerance;
    UINT resolution = m_resolution;
    DDX_Check(exchange, IDC_RASVEC_KEEP_ASPECT, keepAspect);
    DDX_Check(exchange, IDC_RASVEC_SMOOTH, smooth);
    DDX_Text(exchange, IDC_RASVEC_SMOOTH_TOL, smoothTolerance);
    DDX_Text(exchange, IDC_RASVEC_SIZE_W, sizeW);
    DDX_Text(exchange, IDC_RASVEC_SIZE_H, sizeH);
    DDX_Text(exchange, IDC_RASVEC_INSERT_Y, insertY);
    DDX_Text(exchange, IDC_RASVEC_INSERT_X, insertX);
    // The range check must follow this call directly, because a refusal puts the focus on the edit
    // exchanged last.
    DDX_Text(exchange, IDC_RASVEC_RESOLUTION, resolution);
    // The block keeps the resolution as a signed 32-bit number.
    DDV_MinMaxUInt(exchange, resolution, 1, INT_MAX);
    DDX_Text(exchange, IDC_RASVEC_ARC_TOL, arcTolerance);
    DDX_Check(exchange, IDC_RASVEC_ARC_FIT, arcFit);
    m_keepAspect = keepAspect;
    m_smooth = smooth;
    m_smoothTolerance = smoothTolerance;
    m_sizeW = sizeW;
    m_sizeH = sizeH;
    m_insertY = insertY;
    m_insertX = insertX;
    m_resolution = resolution;
    m_arcTolerance = arcTolerance;
    m_arcFit = arcFit;
    // Returns to the state found on entry rather than to false, so an exchange made during another
    // write does not end that write's protection.
    m_writingEdits = writing;
}

BOOL CRasVecAdvanced::OnInitDialog()
{
    // Must come first: the first exchange happens in here, and its DDX_Control calls attach
    // m_pickButton to its window, which SetIcon needs.
    CChildPropertyPage::OnInitDialog();
    // The image is kept by the page object, so a window made a second time uses it again. If
    // loading fails, the button just stays without an icon.
    if (m_pickImage == nullptr) m_pickImage = LoadPickIcon();
    if (m_pickImage != nullptr) m_pickButton.SetIcon(m_pickImage);
    return TRUE;
}

bool CRasVecAdvanced::CheckValues(const RopRasVecParams& block)
{
    // Only this copy receives the page's values, so the caller's block stays unchanged whatever
    // the outcome. Fields that this page does not set are judged as the caller gave them.
    RopRasVecParams planned = block;
    StoreTo(&planned);
    const CReliefObject::RasVecRefusal refusal = CReliefObject::RasterToVectorRefusal(planned);
    if (refusal == CReliefObject::RasVecRefusal::none) return true;
    // The message comes before the focus is moved, because its box takes the focus for as long as
    // it is open.
    AfxMessageBox(RefusalText(refusal), MB_OK | MB_ICONEXCLAMATION);
    ShowRefusedValue(refusal);
    return false;
}

CString CRasVecAdvanced::RefusalText(CReliefObject::RasVecRefusal refusal) const
{
    using Refusal = CReliefObject::RasVecRefusal;
    // Used in the four cases that concern a single side. For sizeY and fewDotsY it is false, which
    // selects the name and value of Size H.
    const bool width = refusal == Refusal::sizeX || refusal == Refusal::fewDotsX;
    const wchar_t* const sizeName = width ? L"Size W" : L"Size H";
    const double size = width ? m_sizeW : m_sizeH;
    CString text;
    switch (refusal) {
    case Refusal::sizes:
        text.Format(L"The tracing has no size: Size W is %g and Size H is %g. Enter sizes greater than 0 on "
                    L"\"Vector Edits\".",
                    m_sizeW, m_sizeH);
        break;
    case Refusal::sizeX:
    case Refusal::sizeY:
        text.Format(L"The tracing's %ls is %g. Enter a size greater than 0 on \"Vector Edits\".", sizeName, size);
        break;
    case Refusal::resolution:
        text.Format(L"The tracing's Resolution is %u. Enter a resolution of 1 or more on \"Vector Edits\".",
                    m_resolution);
        break;
    case Refusal::fewDotsX:
    case Refusal::fewDotsY:
        text.Format(L"The tracing's %ls of %g at Resolution %u is less than one dot. Enter a larger size or "
                    L"resolution on \"Vector Edits\".",
                    sizeName, size, m_resolution);
        break;
    case Refusal::manyDots: {
        // Two limits apply and the lower one is reported. Both are brought to one type because
        // std::min needs equal types.
        const unsigned long long most = std::min<unsigned long long>(
            CxImage::GetPixelLimit(), static_cast<unsigned long long>(RELIEF_MAX_GRID_NODES));
        // A started dot does not count: 2.55 at resolution 10 is 25.5 and is shown as 25. The
        // products stay double, so sizes far too large still print instead of overflowing an
        // integer.
        text.Format(L"The tracing's Size W %g and Size H %g at Resolution %u make %.0f x %.0f dots, more than a "
                    L"tracing may have (%lu a side and %llu in all). Enter smaller sizes or a lower resolution on "
                    L"\"Vector Edits\".",
                    m_sizeW, m_sizeH, m_resolution, std::trunc(m_resolution * m_sizeW),
                    std::trunc(m_resolution * m_sizeH), static_cast<unsigned long>(CXIMAGE_MAX_SIDE), most);
        break;
    }
    // Takes placement and any refusal without a case of its own. A new enumerator would get this
    // text, and ShowRefusedValue would send it to Size W, unless both methods are extended.
    default:
        text.Format(L"The tracing's insertion point (%g, %g) or a tolerance is not a number a tracing can be placed "
                    L"with. Enter them again on \"Vector Edits\".",
                    m_insertX, m_insertY);
        break;
    }
    return text;
}

void CRasVecAdvanced::ShowRefusedValue(CReliefObject::RasVecRefusal refusal)
{
    using Refusal = CReliefObject::RasVecRefusal;
    // The starting choice, kept for refusals that concern both sides, such as sizes and manyDots.
    int edit = IDC_RASVEC_SIZE_W;
    if (refusal == Refusal::sizeY || refusal == Refusal::fewDotsY) edit = IDC_RASVEC_SIZE_H;
    if (refusal == Refusal::resolution) edit = IDC_RASVEC_RESOLUTION;
    if (refusal == Refusal::placement) edit = IDC_RASVEC_INSERT_X;
    // As a refused exchange leaves it: the page shown (its window made, if this is its first showing), the edit
    // taking the typing with its text selected.
    CNestedPropSheet* nested = m_pOwner != nullptr ? m_pOwner->GetNestedSheet(0) : nullptr;
    if (nested != nullptr && nested->GetSafeHwnd() != nullptr) nested->SetActivePage(this);
    // The window is looked for only now, because the activation above may just have made it. If
    // there is none, the message has to be enough.
    if (CWnd* control = GetSafeHwnd() != nullptr ? GetDlgItem(edit) : nullptr) {
        control->SetFocus();
        control->SendMessage(EM_SETSEL, 0, -1);
    }
}

void CRasVecAdvanced::OnSize(UINT type, int cx, int cy)
{
    // The main page passes its own WM_SIZE on as soon as it knows this page, which can be before
    // this page has a window.
    if (GetSafeHwnd() == nullptr) return;
    // Called for this page's own WM_SIZE and, directly, for the main page's: only a redraw, no default handling
    // of another window's message.
    (void)type;
    (void)cx;
    (void)cy;
    Invalidate(TRUE);
}

// ---- Checks ----

void CRasVecAdvanced::OnKeepAspect() { m_keepAspect = IsDlgButtonChecked(IDC_RASVEC_KEEP_ASPECT) == BST_CHECKED; }

void CRasVecAdvanced::OnSmooth()
{
    // Reads the page so that m_smooth is current when it decides whether the tolerance edit and
    // its spin are enabled.
    if (!UpdateData(TRUE)) return;
    for (int id : {IDC_RASVEC_SMOOTH_TOL, IDC_RASVEC_SMOOTH_TOL_SPIN})
        if (CWnd* control = GetDlgItem(id)) control->EnableWindow(m_smooth != 0);
}

void CRasVecAdvanced::OnArcFit() { m_arcFit = IsDlgButtonChecked(IDC_RASVEC_ARC_FIT) == BST_CHECKED; }

// ---- Spins ----

void CRasVecAdvanced::StepAfterExchange(double& value, const NMHDR* header, LRESULT* result,
                                        const std::function<void()>& then)
{
    *result = 0;
    // value refers to a member, so this read refreshes it too: with 2.5 typed over an old 2.0, the
    // step starts from 2.5. It also takes text typed in the other edits, which the write below
    // would otherwise replace with old values.
    if (!UpdateData(TRUE)) return;
    value = SpinStep(value, sizeStep, 0.0, header);
    // Runs between the step and the write, so a size that follows the stepped one is shown by the
    // same write.
    if (then) then();
    UpdateData(FALSE);
}

void CRasVecAdvanced::OnSizeWSpin(NMHDR* header, LRESULT* result)
{
    // true names Size W as the given side, so Size H is the one recalculated; OnSizeHSpin does the
    // reverse.
    StepAfterExchange(m_sizeW, header, result, [this] { FollowSize(true); });
}
void CRasVecAdvanced::OnSizeHSpin(NMHDR* header, LRESULT* result)
{
    StepAfterExchange(m_sizeH, header, result, [this] { FollowSize(false); });
}
void CRasVecAdvanced::OnSmoothTolSpin(NMHDR* header, LRESULT* result)
{
    StepAfterExchange(m_smoothTolerance, header, result);
}
// Once a step takes the insertion point away from the first corner, StoreTo builds the rectangle
// from this point and the sizes instead of the stored corners.
void CRasVecAdvanced::OnInsertXSpin(NMHDR* header, LRESULT* result) { StepAfterExchange(m_insertX, header, result); }
void CRasVecAdvanced::OnInsertYSpin(NMHDR* header, LRESULT* result) { StepAfterExchange(m_insertY, header, result); }

void CRasVecAdvanced::OnResolutionSpin(NMHDR* header, LRESULT* result)
{
    *result = 0;
    m_resolution = static_cast<UINT>(SpinStep(m_resolution, resolutionStep, 1.0, header));
    UpdateData(FALSE);
}

void CRasVecAdvanced::OnArcTolSpin(NMHDR* header, LRESULT* result)
{
    *result = 0;
    m_arcTolerance = SpinStep(m_arcTolerance, arcToleranceStep, 0.0, header);
    UpdateData(FALSE);
}

// ---- Sizes kept to the picture's shape ----

bool CRasVecAdvanced::FollowSize(bool width)
{
    // Width divided by height. Zero stands for an unknown shape, whether there is no owner or the
    // owner has no usable picture.
    const double aspect = m_pOwner != nullptr ? m_pOwner->GetAspectRatio() : 0.0;
    const double given = width ? m_sizeW : m_sizeH;
    // Written as !(x > 0.0) so that a value that is not a number fails as well; x <= 0.0 would let
    // it through. Neither size has been touched when this returns false.
    if (m_keepAspect == 0 || !(aspect > 0.0) || !(given > 0.0)) return false;
    // With an aspect of 1.5, a width of 3 gives a height of 2, and a height of 2 gives a width of
    // 3. The given side is not rewritten.
    if (width)
        m_sizeH = m_sizeW / aspect;
    else
        m_sizeW = m_sizeH * aspect;
    return true;
}

void CRasVecAdvanced::OnSizeTyped(bool width)
{
    // Setting an edit's text from the program raises the same notification as typing, so the
    // page's own writes are stopped here.
    if (m_writingEdits || GetSafeHwnd() == nullptr) return;
    double typed = 0.0;
    // An edit that is empty or holds only "0" on the way to "0.5" changes nothing: both sizes wait
    // until the text is a number above 0.
    if (!AfxReadDlgItemNumber(m_hWnd, width ? IDC_RASVEC_SIZE_W : IDC_RASVEC_SIZE_H, &typed) || !(typed > 0.0)) return;
    // At every change rather than when the edit is left: a Generate given by Return right after the typing, the
    // edit never left, sees both sizes.
    double& given = width ? m_sizeW : m_sizeH;
    // FollowSize reads the given size from the member, so the typed number has to be placed there
    // before it is known whether the other side will follow.
    const double before = given;
    given = typed;
    if (!FollowSize(width)) {
        // With no shape to keep, the typed number is not taken here; the next exchange reads it
        // from the edit.
        given = before;
        return;
    }
    // Only the other edit is written: the one being typed in keeps its text and caret.
    m_writingEdits = true;
    CDataExchange exchange(this, FALSE);
    // This write raises a change notification for the other edit. With the flag set, the
    // OnSizeTyped call that follows returns at once instead of recalculating the size being typed.
    DDX_Text(&exchange, width ? IDC_RASVEC_SIZE_H : IDC_RASVEC_SIZE_W, width ? m_sizeH : m_sizeW);
    m_writingEdits = false;
}

void CRasVecAdvanced::OnSizeWChanged() { OnSizeTyped(true); }
void CRasVecAdvanced::OnSizeHChanged() { OnSizeTyped(false); }

// ---- The rectangle pick ----

void CRasVecAdvanced::OnPickRectangle()
{
    // Text already typed is taken first, since the write at the end replaces the contents of every
    // edit.
    if (!UpdateData(TRUE)) return;
    double width = 0.0, height = 0.0;
    if (!PickRectangle(this, m_firstCorner, m_thirdCorner, &width, &height)) return;
    m_sizeW = width;
    m_sizeH = height;
    // Putting the insertion point on the picked corner makes StoreTo see an unmoved rectangle, so
    // both picked points are stored with their heights.
    m_insertX = m_firstCorner[0];
    m_insertY = m_firstCorner[1];
    if (GetSafeHwnd() != nullptr) UpdateData(FALSE);
}
