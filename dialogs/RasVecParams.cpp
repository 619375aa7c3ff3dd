/*
 * Keeps the black-and-white threshold of a tracing in step between a slider, a spin and an edit,
 * and shows its effect in the owner's previews. All three handlers set m_threshold and end in
 * ShowThreshold; the slider and the spin get there through Rethreshold, which also rewrites the
 * edit with m_writingEdit raised. Threshold and colour filter exclude each other: while the filter
 * is on, the handlers leave the threshold alone, and switching the filter on disables the three
 * controls.
 */
#include <algorithm>

#include "dialogs/VectorParamSheet.h"
#include "project/Rop.h"
#include "resources/dialog_templates.h"

namespace {

constexpr UINT maxThreshold = 255;

} // namespace

IMPLEMENT_DYNCREATE(CRasVecParams, CColorButtonPage)

BEGIN_MESSAGE_MAP(CRasVecParams, CColorButtonPage)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_RASVEC_THRESHOLD_SLIDER, OnThresholdSlider)
ON_NOTIFY(UDN_DELTAPOS, IDC_RASVEC_THRESHOLD_SPIN, OnThresholdSpin)
ON_EN_CHANGE(IDC_RASVEC_THRESHOLD, OnThresholdTyped)
END_MESSAGE_MAP()

CRasVecParams::CRasVecParams() : CColorButtonPage(IDD_RASVEC_IMAGE_EDITS) {}

CRasVecParams::~CRasVecParams() = default;

// The same owner is kept here for the threshold preview and handed to the base class for the
// colour filter.
void CRasVecParams::SetOwner(CRasterToVectorDlg* owner)
{
    m_pOwner = owner;
    SetFilterOwner(owner);
}

void CRasVecParams::LoadFrom(const RopRasVecParams* block)
{
    if (block == nullptr) return;
    // A stored value outside the range would be refused by every later exchange: it is kept within it.
    m_threshold = static_cast<UINT>(std::clamp<int32_t>(block->threshold, 0, static_cast<int32_t>(maxThreshold)));
    m_filterOn = block->useColorFilter != 0 ? 1 : 0;
}

void CRasVecParams::StoreTo(RopRasVecParams* block) const
{
    if (block == nullptr) return;
    block->threshold = static_cast<int32_t>(m_threshold);
    block->useColorFilter = m_filterOn;
}

void CRasVecParams::DoDataExchange(CDataExchange* exchange)
{
    CChildPropertyPage::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_RASVEC_THRESHOLD_SPIN, m_thresholdSpin);
    DDX_Control(exchange, IDC_RASVEC_THRESHOLD_SLIDER, m_thresholdSlider);
    // A threshold outside 0-255 is refused before it is taken: the old one stays.
    UINT threshold = m_threshold;
    DDX_Text(exchange, IDC_RASVEC_THRESHOLD, threshold);
    DDV_MinMaxUInt(exchange, threshold, 0, maxThreshold);
    m_threshold = threshold;
    // Comes last, so a refused threshold ends the exchange before the colour buttons are reached.
    ExchangeColorButtons(exchange);
}

BOOL CRasVecParams::OnInitDialog()
{
    CChildPropertyPage::OnInitDialog();
    // The range must be set before the position: a new slider runs from 0 to 100 and would cut a
    // threshold of 128 to 100. For 0 or 255 the thumb stands at the nearest end, while m_threshold
    // keeps the exact value.
    m_thresholdSlider.SetRange(1, 254, FALSE);
    m_thresholdSlider.SetTicFreq(4);
    m_thresholdSlider.SetPos(static_cast<int>(m_threshold));
    InitColorButtons();
    return TRUE;
}

void CRasVecParams::EnableThreshold(BOOL enable)
{
    // Without a window no control is looked up, so the filter handlers may run before the page has
    // been shown.
    for (int id : {IDC_RASVEC_THRESHOLD_SLIDER, IDC_RASVEC_THRESHOLD_SPIN, IDC_RASVEC_THRESHOLD})
        if (CWnd* control = GetSafeHwnd() != nullptr ? GetDlgItem(id) : nullptr) control->EnableWindow(enable);
}

void CRasVecParams::OnFilterOff()
{
    EnableThreshold(TRUE);
    CColorButtonPage::OnFilterOff();
}

void CRasVecParams::OnFilterOn()
{
    EnableThreshold(FALSE);
    CColorButtonPage::OnFilterOn();
}

void CRasVecParams::Rethreshold()
{
    ShowThreshold();
    // UpdateData(FALSE) can change the edit's text and so raise EN_CHANGE; the flag keeps
    // OnThresholdTyped from answering it.
    m_writingEdit = true;
    UpdateData(FALSE);
    m_writingEdit = false;
}

void CRasVecParams::ShowThreshold()
{
    if (m_pOwner == nullptr) return;
    // The picture has to be rebuilt before the redraw, or the previews would show the old
    // threshold.
    m_pOwner->UpdateBlackWhite();
    m_pOwner->RedrawPreviews();
}

// The notification comes when the mouse lets go of the slider, so the picture is rebuilt once for
// a drag and not at each position passed.
void CRasVecParams::OnThresholdSlider(NMHDR*, LRESULT* result)
{
    *result = 0;
    if (m_filterOn != 0) return;
    m_threshold = static_cast<UINT>(m_thresholdSlider.GetPos());
    Rethreshold();
}

void CRasVecParams::OnThresholdSpin(NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (!UpdateData(TRUE) || m_filterOn != 0) return;
    m_threshold = static_cast<UINT>(SpinStep(m_threshold, 1.0, 0.0, header));
    // SpinStep is not given the upper limit, so a step from 255 to 256 is cut back here.
    if (m_threshold > maxThreshold) m_threshold = maxThreshold;
    m_thresholdSlider.SetPos(static_cast<int>(m_threshold));
    Rethreshold();
}

void CRasVecParams::OnThresholdTyped()
{
    if (m_writingEdit || m_filterOn != 0 || GetSafeHwnd() == nullptr) return;
    UINT typed = 0;
    // Empty text, a number such as 300 and the threshold already in force all end here, so the
    // picture is not rebuilt without need.
    if (!AfxReadDlgItemNumber(m_hWnd, IDC_RASVEC_THRESHOLD, &typed) || typed > maxThreshold || typed == m_threshold)
        return;
    // At every change, as the spin steps it: the preview shows the threshold a Return given right after the typing
    // traces with. The edit keeps its text and caret.
    m_threshold = typed;
    m_thresholdSlider.SetPos(static_cast<int>(m_threshold));
    ShowThreshold();
}
