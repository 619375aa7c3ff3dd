#include "dialogs/KestrovaSetup.h"

#include <climits>
#include <cmath>

#include "framework/DlgInputCmd.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/status.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/afx_module_state.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/OperationRequest.h"
#include "project/ROpman.h"
#include "project/ReliefObject.h"
#include "project/Rop.h"
#include "resources/dialog_templates.h"
#include "resources/pictures.h"

namespace {

// The step of the length and width arrows: the single-precision 0.1.
const double sizeStep = static_cast<double>(0.1f);
// The slider's span: 7 dots per millimetre, 100 per inch.
constexpr UINT mmSpan = 7;
constexpr UINT inchSpan = 100;
constexpr COLORREF seeThrough = RGB(0, 255, 0);

double Distance(const double a[3], const double b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The first picture of bitmap `id` cut as `width` x `height` with pure green see-through, as an icon; null when
// the bitmap is missing.
HICON IconOfBitmap(UINT id, int width, int height)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(id)) return nullptr;
    CImageList list;
    if (!list.Create(width, height, ILC_COLOR24 | ILC_MASK, 1, 1) || list.Add(&bitmap, seeThrough) != 0) return nullptr;
    return list.ExtractIcon(0);
}

} // namespace

// ---- The page ----

IMPLEMENT_DYNAMIC(CKestrovaSetup, CPropertyPage)

BEGIN_MESSAGE_MAP(CKestrovaSetup, CPropertyPage)
ON_BN_CLICKED(IDC_SETUP_PICK, OnPick)
ON_WM_SIZE()
ON_NOTIFY(UDN_DELTAPOS, IDC_SETUP_LENGTH_SPIN, OnLengthSpin)
ON_NOTIFY(UDN_DELTAPOS, IDC_SETUP_WIDTH_SPIN, OnWidthSpin)
ON_NOTIFY(UDN_DELTAPOS, IDC_SETUP_DOTS_SPIN, OnDotsSpin)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_SETUP_SLIDER, OnSliderReleased)
ON_EN_CHANGE(IDC_SETUP_LENGTH, OnLengthChange)
ON_EN_CHANGE(IDC_SETUP_WIDTH, OnWidthChange)
ON_EN_CHANGE(IDC_SETUP_DOTS, OnDotsChange)
END_MESSAGE_MAP()

CKestrovaSetup::CKestrovaSetup() : CPropertyPage(IDD_KES_SETUP) {}

CKestrovaSetup::~CKestrovaSetup()
{
    delete m_pRectCmd;
    if (m_pickImage != nullptr) ::DestroyIcon(m_pickImage);
    if (m_pictureIcon != nullptr) ::DestroyIcon(m_pictureIcon);
}

void CKestrovaSetup::LoadFrom(const RopWorkspaceParams* block)
{
    if (block == nullptr) return;
    m_dots = static_cast<UINT>(block->resolution);
    m_length = block->length;
    m_width = block->width;
    m_firstCorner[0] = block->corner1.x;
    m_firstCorner[1] = block->corner1.y;
    m_firstCorner[2] = block->corner1.z;
    m_thirdCorner[0] = block->corner2.x;
    m_thirdCorner[1] = block->corner2.y;
    m_thirdCorner[2] = block->corner2.z;
    m_metric = block->unitIndex;
}

void CKestrovaSetup::StoreTo(RopWorkspaceParams* block) const
{
    if (block == nullptr) return;
    block->resolution = static_cast<int32_t>(m_dots);
    block->length = m_length;
    block->width = m_width;
    block->corner1 = Point3{m_firstCorner[0], m_firstCorner[1], m_firstCorner[2]};
    block->corner2 = Point3{m_thirdCorner[0], m_thirdCorner[1], m_thirdCorner[2]};
}

void CKestrovaSetup::DoDataExchange(CDataExchange* exchange)
{
    CPropertyPage::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_SETUP_UNIT_LABEL, m_unitLabel);
    DDX_Control(exchange, IDC_SETUP_PICTURE, m_picture);
    DDX_Control(exchange, IDC_SETUP_SLIDER, m_slider);
    DDX_Control(exchange, IDC_SETUP_PICK, m_pickButton);
    DDX_Control(exchange, IDC_SETUP_DOTS_SPIN, m_dotsSpin);
    DDX_Control(exchange, IDC_SETUP_WIDTH_SPIN, m_widthSpin);
    DDX_Control(exchange, IDC_SETUP_LENGTH_SPIN, m_lengthSpin);
    DDX_Text(exchange, IDC_SETUP_LENGTH, m_length);
    DDX_Text(exchange, IDC_SETUP_WIDTH, m_width);
    // No project has fewer than one dot per unit, and the block keeps the dots as a signed 32-bit number. The
    // value is checked before it is taken: a refused one leaves the dots as they were.
    UINT dots = m_dots;
    DDX_Text(exchange, IDC_SETUP_DOTS, dots);
    DDV_MinMaxUInt(exchange, dots, 1, INT_MAX);
    // A project Generate could not make is refused here, with what stands in its way (a grid past the most nodes
    // a grid may have, or past this machine's memory share, each named), never at Generate.
    if (exchange->m_bSaveAndValidate) {
        RopWorkspaceParams planned{};
        planned.resolution = static_cast<int32_t>(dots);
        planned.length = m_length;
        planned.width = m_width;
        // Beside what the other projects hold, the edited one's own holding counted as free: the check
        // Generate makes.
        CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
        const int check = handler != nullptr && handler->opman != nullptr
                              ? handler->opman->CheckProjectMemory(planned, m_editing)
                              : CReliefObject::CheckWorkspaceMemory(planned, m_editing);
        if (check != KRT_OK) {
            KRTReportError(check);
            exchange->Fail();
        }
    }
    m_dots = dots;
}

BOOL CKestrovaSetup::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    if (m_pickImage == nullptr) m_pickImage = IconOfBitmap(IDB_SETUP_PICK, 48, 21);
    if (m_pickImage != nullptr) m_pickButton.SetIcon(m_pickImage);
    if (m_pictureIcon == nullptr) m_pictureIcon = IconOfBitmap(IDB_SETUP_PICTURE, 128, 128);
    if (m_pictureIcon != nullptr) m_picture.SetIcon(m_pictureIcon);
    ShowRange();
    UpdateData(FALSE);
    return TRUE;
}

void CKestrovaSetup::ShowRange()
{
    if (m_metric == 0) {
        m_slider.SetRange(static_cast<int>(m_inchMin), static_cast<int>(m_inchMin + inchSpan), FALSE);
        m_slider.SetTic(10);
        m_slider.SetTicFreq(10);
        m_unitLabel.SetWindowText(L"dots/inches");
    } else {
        m_slider.SetRange(static_cast<int>(m_mmMin), static_cast<int>(m_mmMin + mmSpan), FALSE);
        m_slider.SetTic(1);
        m_slider.SetTicFreq(1);
        m_unitLabel.SetWindowText(L"dots/mm");
    }
    m_slider.SetPos(static_cast<int>(m_dots));
}

void CKestrovaSetup::RecentreSlider()
{
    UINT& minimum = m_metric != 0 ? m_mmMin : m_inchMin;
    const UINT span = m_metric != 0 ? mmSpan : inchSpan;
    const UINT below = m_metric != 0 ? 4 : 50;
    // Strictly inside the range: a value at either end moves it too.
    if (minimum < m_dots && m_dots < minimum + span) return;
    // The range starts below the value but never below 1, and keeps its span; it never wraps.
    minimum = m_dots > below ? m_dots - below : 1;
    if (minimum > static_cast<UINT>(INT_MAX) - span) minimum = static_cast<UINT>(INT_MAX) - span;
    m_slider.SetRange(static_cast<int>(minimum), static_cast<int>(minimum + span), FALSE);
    m_slider.SetPos(static_cast<int>(std::min<UINT>(m_dots, static_cast<UINT>(INT_MAX))));
}

void CKestrovaSetup::OnPick()
{
    if (!UpdateData(TRUE)) return;
    delete m_pRectCmd;
    m_pRectCmd = new CDlgRectInputCmd(0, GetParent());
    m_pRectCmd->GetRectangle();
    // The getter has returned and the sheet is restored: the pick is read here.
    double corners[4][3] = {};
    m_pRectCmd->GetCorners(corners[0], corners[1], corners[2], corners[3]);
    bool allEqual = true;
    for (int i = 1; i < 4; ++i)
        for (int k = 0; k < 3; ++k) allEqual = allEqual && corners[i][k] == corners[0][k];
    if (!allEqual) {
        for (int k = 0; k < 3; ++k) {
            m_firstCorner[k] = corners[0][k];
            m_secondCorner[k] = corners[1][k];
            m_thirdCorner[k] = corners[2][k];
        }
        m_width = Distance(m_firstCorner, m_secondCorner);
        m_length = Distance(m_secondCorner, m_thirdCorner);
        if (GetSafeHwnd() != nullptr) UpdateData(FALSE);
    }
    delete m_pRectCmd;
    m_pRectCmd = nullptr;
}

void CKestrovaSetup::OnSize(UINT, int, int)
{
    Default();
    Invalidate(TRUE);
}

void CKestrovaSetup::OnLengthSpin(NMHDR* header, LRESULT* result)
{
    UpdateData(TRUE);
    const auto* spin = reinterpret_cast<const NMUPDOWN*>(header);
    m_length = spin->iDelta < 0 ? m_length + sizeStep : m_length - sizeStep;
    if (m_length <= 0) m_length = sizeStep;
    UpdateData(FALSE);
    *result = 0;
}

void CKestrovaSetup::OnWidthSpin(NMHDR* header, LRESULT* result)
{
    UpdateData(TRUE);
    const auto* spin = reinterpret_cast<const NMUPDOWN*>(header);
    m_width = spin->iDelta < 0 ? m_width + sizeStep : m_width - sizeStep;
    if (m_width <= 0) m_width = sizeStep;
    UpdateData(FALSE);
    *result = 0;
}

void CKestrovaSetup::OnDotsSpin(NMHDR* header, LRESULT* result)
{
    UpdateData(TRUE);
    const auto* spin = reinterpret_cast<const NMUPDOWN*>(header);
    // Never below 1, never past what the block keeps.
    if (spin->iDelta < 0) {
        if (m_dots < static_cast<UINT>(INT_MAX)) ++m_dots;
    } else if (m_dots > 1) {
        --m_dots;
    }
    if (m_dots < 1) m_dots = 1;
    UpdateData(FALSE);
    *result = 0;
}

void CKestrovaSetup::OnSliderReleased(NMHDR*, LRESULT* result)
{
    m_dots = static_cast<UINT>(m_slider.GetPos());
    UpdateData(FALSE);
    *result = 0;
}

void CKestrovaSetup::OnLengthChange() { AfxReadDlgItemNumber(m_hWnd, IDC_SETUP_LENGTH, &m_length); }

void CKestrovaSetup::OnWidthChange() { AfxReadDlgItemNumber(m_hWnd, IDC_SETUP_WIDTH, &m_width); }

void CKestrovaSetup::OnDotsChange()
{
    UINT dots = 0;
    if (!AfxReadDlgItemNumber(m_hWnd, IDC_SETUP_DOTS, &dots) || dots < 1 || dots > static_cast<UINT>(INT_MAX)) return;
    m_dots = dots;
    // The slider exists once the page's controls are attached.
    if (m_slider.GetSafeHwnd() != nullptr) RecentreSlider();
}

// ---- The sheet ----

IMPLEMENT_DYNAMIC(CWorkSpaceParamsSheet, CKesPropertySheetModeless)

BEGIN_MESSAGE_MAP(CWorkSpaceParamsSheet, CKesPropertySheetModeless)
END_MESSAGE_MAP()

CWorkSpaceParamsSheet::CWorkSpaceParamsSheet(UINT captionId, CWnd* parent, UINT selectPage, OperationRequest* request)
    : CKesPropertySheetModeless(captionId, parent, selectPage, request)
{
    AddPages();
}

CWorkSpaceParamsSheet::CWorkSpaceParamsSheet(LPCWSTR caption, CWnd* parent, UINT selectPage,
                                             OperationRequest* request)
    : CKesPropertySheetModeless(caption, parent, selectPage, request)
{
    AddPages();
}

CWorkSpaceParamsSheet::~CWorkSpaceParamsSheet() { delete m_pSetup; }

void CWorkSpaceParamsSheet::AddPages()
{
    m_pSetup = new CKestrovaSetup;
    const OperationRequest* request = GetRequest();
    m_pSetup->LoadFrom(request != nullptr ? request->workspace : nullptr);
    m_pSetup->m_editing = OperationRequestEdited(request);
    AddPage(m_pSetup);
    SetHelpId(IDD_KES_SETUP);
    SetGenerateMode();
}

void CWorkSpaceParamsSheet::StorePageValues() { StorePages(); }

void CWorkSpaceParamsSheet::StorePages()
{
    OperationRequest* request = GetRequest();
    if (request != nullptr) m_pSetup->StoreTo(request->workspace);
}
