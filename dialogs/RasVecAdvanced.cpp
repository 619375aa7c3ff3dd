#include <climits>

#include "dialogs/VectorParamSheet.h"
#include "project/Rop.h"
#include "resources/dialog_templates.h"

namespace {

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
ON_WM_SIZE()
END_MESSAGE_MAP()

CRasVecAdvanced::CRasVecAdvanced() : CChildPropertyPage(IDD_RASVEC_VECTOR_EDITS) {}

CRasVecAdvanced::~CRasVecAdvanced()
{
    if (m_pickImage != nullptr) ::DestroyIcon(m_pickImage);
}

void CRasVecAdvanced::LoadFrom(const RopRasVecParams* block)
{
    if (block == nullptr) return;
    m_arcFit = block->checkArcFit;
    m_arcTolerance = block->arcFitTolerance;
    // A resolution below 1 would be refused by every later exchange: it becomes 1.
    m_resolution = block->resolution >= 1 ? static_cast<UINT>(block->resolution) : 1u;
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
    m_insertX = first.x;
    m_insertY = first.y;
}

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
    const bool haveRectangle = m_thirdCorner[0] != 0.0 || m_thirdCorner[1] != 0.0 || m_thirdCorner[2] != 0.0;
    const bool moved = m_insertX != m_firstCorner[0] || m_insertY != m_firstCorner[1];
    if (haveRectangle && !moved) {
        block->corner1 = Point3{m_firstCorner[0], m_firstCorner[1], m_firstCorner[2]};
        block->corner2 = Point3{m_thirdCorner[0], m_thirdCorner[1], m_thirdCorner[2]};
    } else {
        // What the edits show is where the curves go; the points keep their heights.
        block->corner1 = Point3{m_insertX, m_insertY, block->corner1.z};
        block->corner2 = Point3{m_insertX + m_sizeW, m_insertY + m_sizeH, block->corner2.z};
    }
}

void CRasVecAdvanced::DoDataExchange(CDataExchange* exchange)
{
    CChildPropertyPage::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_RASVEC_RESOLUTION_SPIN, m_resolutionSpin);
    DDX_Control(exchange, IDC_RASVEC_ARC_TOL_SPIN, m_arcTolSpin);
    DDX_Control(exchange, IDC_RASVEC_INSERT_Y_SPIN, m_insertYSpin);
    DDX_Control(exchange, IDC_RASVEC_INSERT_X_SPIN, m_insertXSpin);
    DDX_Control(exchange, IDC_RASVEC_SMOOTH_TOL_SPIN, m_smoothTolSpin);
    DDX_Control(exchange, IDC_RASVEC_PICK_RECT, m_pickButton);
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
    DDX_Text(exchange, IDC_RASVEC_RESOLUTION, resolution);
    DDV_MinMaxUInt(exchange, resolution, 1, UINT_MAX);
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
}

BOOL CRasVecAdvanced::OnInitDialog()
{
    CChildPropertyPage::OnInitDialog();
    if (m_pickImage == nullptr) m_pickImage = LoadPickIcon();
    if (m_pickImage != nullptr) m_pickButton.SetIcon(m_pickImage);
    return TRUE;
}

void CRasVecAdvanced::OnSize(UINT type, int cx, int cy)
{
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
    if (!UpdateData(TRUE)) return;
    for (int id : {IDC_RASVEC_SMOOTH_TOL, IDC_RASVEC_SMOOTH_TOL_SPIN})
        if (CWnd* control = GetDlgItem(id)) control->EnableWindow(m_smooth != 0);
}

void CRasVecAdvanced::OnArcFit() { m_arcFit = IsDlgButtonChecked(IDC_RASVEC_ARC_FIT) == BST_CHECKED; }

// ---- Spins ----

void CRasVecAdvanced::StepAfterExchange(double& value, const NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (!UpdateData(TRUE)) return;
    value = SpinStep(value, sizeStep, 0.0, header);
    UpdateData(FALSE);
}

void CRasVecAdvanced::OnSizeWSpin(NMHDR* header, LRESULT* result) { StepAfterExchange(m_sizeW, header, result); }
void CRasVecAdvanced::OnSizeHSpin(NMHDR* header, LRESULT* result) { StepAfterExchange(m_sizeH, header, result); }
void CRasVecAdvanced::OnSmoothTolSpin(NMHDR* header, LRESULT* result)
{
    StepAfterExchange(m_smoothTolerance, header, result);
}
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

// ---- The rectangle pick ----

void CRasVecAdvanced::OnPickRectangle()
{
    if (!UpdateData(TRUE)) return;
    double width = 0.0, height = 0.0;
    if (!PickRectangle(this, m_firstCorner, m_thirdCorner, &width, &height)) return;
    m_sizeW = width;
    m_sizeH = height;
    m_insertX = m_firstCorner[0];
    m_insertY = m_firstCorner[1];
    if (GetSafeHwnd() != nullptr) UpdateData(FALSE);
}
