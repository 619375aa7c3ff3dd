/*
 * Keeps the red, green and blue weights used to turn a picture into grey in step between sliders,
 * spins and edits. A slider or spin first reads the whole page, then changes one weight and writes
 * all of them back, while typing takes the weights without any message. Letting go of a slider
 * also has the owner rebuild the grey picture and redraw its previews. The colour buttons on the
 * same page are handled by the base class.
 */
#include "dialogs/ReliefParamSheet.h"
#include "project/Rop.h"
#include "resources/dialog_templates.h"

namespace {

// A stored value out of range becomes full weight and not the nearest limit: -5 and 300 both give
// 255. A stored 0 is valid and stays 0.
UINT WeightOf(int32_t value) { return value >= 0 && value <= 255 ? static_cast<UINT>(value) : 255u; }

} // namespace

IMPLEMENT_DYNCREATE(CReliefImagePage, CColorButtonPage)

BEGIN_MESSAGE_MAP(CReliefImagePage, CColorButtonPage)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_RELIEF_RED_SLIDER, OnRedSlider)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_RELIEF_GREEN_SLIDER, OnGreenSlider)
ON_NOTIFY(NM_RELEASEDCAPTURE, IDC_RELIEF_BLUE_SLIDER, OnBlueSlider)
ON_NOTIFY(UDN_DELTAPOS, IDC_RELIEF_BLUE_SPIN, OnBlueSpin)
ON_NOTIFY(UDN_DELTAPOS, IDC_RELIEF_GREEN_SPIN, OnGreenSpin)
ON_NOTIFY(UDN_DELTAPOS, IDC_RELIEF_RED_SPIN, OnRedSpin)
ON_EN_CHANGE(IDC_RELIEF_BLUE, OnWeightEdited)
ON_EN_CHANGE(IDC_RELIEF_GREEN, OnWeightEdited)
ON_EN_CHANGE(IDC_RELIEF_RED, OnWeightEdited)
END_MESSAGE_MAP()

CReliefImagePage::CReliefImagePage() : CColorButtonPage(IDD_RELIEF_IMAGE_EDITS) {}

void CReliefImagePage::SetOwner(CColorToGrayScaleDlg* owner)
{
    m_pOwner = owner;
    SetFilterOwner(owner);
}

CReliefImagePage::~CReliefImagePage() = default;

void CReliefImagePage::LoadFrom(const RopReliefParams* block)
{
    if (block == nullptr) return;
    m_red = WeightOf(block->weightRed);
    m_green = WeightOf(block->weightGreen);
    m_blue = WeightOf(block->weightBlue);
    // Any value other than 0 counts as on and is brought to 1, which is also what StoreTo writes
    // back.
    m_filterOn = block->useColorFilter != 0 ? 1 : 0;
}

void CReliefImagePage::StoreTo(RopReliefParams* block) const
{
    if (block == nullptr) return;
    block->weightRed = static_cast<int32_t>(m_red);
    block->weightGreen = static_cast<int32_t>(m_green);
    block->weightBlue = static_cast<int32_t>(m_blue);
    block->useColorFilter = m_filterOn;
}

void CReliefImagePage::DoDataExchange(CDataExchange* exchange)
{
    CChildPropertyPage::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_RELIEF_GREEN_SLIDER, m_greenSlider);
    DDX_Control(exchange, IDC_RELIEF_BLUE_SLIDER, m_blueSlider);
    DDX_Control(exchange, IDC_RELIEF_RED_SLIDER, m_redSlider);
    DDX_Control(exchange, IDC_RELIEF_RED_SPIN, m_redSpin);
    DDX_Control(exchange, IDC_RELIEF_GREEN_SPIN, m_greenSpin);
    DDX_Control(exchange, IDC_RELIEF_BLUE_SPIN, m_blueSpin);
    // A weight outside 0-255 is refused before it is taken: the old weight stays.
    const struct {
        int id;
        UINT* weight;
    } weights[] = {{IDC_RELIEF_RED, &m_red}, {IDC_RELIEF_GREEN, &m_green}, {IDC_RELIEF_BLUE, &m_blue}};
    for (const auto& w : weights) {
        // Starts from the member because, when the exchange writes, this copy is what the edit
        // shows.
        UINT value = *w.weight;
        DDX_Text(exchange, w.id, value);
        // A refusal ends the loop at once. If green is refused, red has already been taken, while
        // green and blue keep their old weights.
        DDV_MinMaxUInt(exchange, value, 0, 255);
        *w.weight = value;
    }
    ExchangeColorButtons(exchange);
}

BOOL CReliefImagePage::OnInitDialog()
{
    // The first exchange happens in here and attaches the three sliders to their windows, so
    // nothing below may come before it.
    CChildPropertyPage::OnInitDialog();
    const struct {
        CSliderCtrl* slider;
        UINT weight;
    } sliders[] = {{&m_redSlider, m_red}, {&m_greenSlider, m_green}, {&m_blueSlider, m_blue}};
    for (const auto& s : sliders) {
        // The range comes before the position: a new slider ends at 100 and would cut a weight of
        // 255 to that.
        s.slider->SetRange(0, 255, FALSE);
        s.slider->SetTicFreq(16);
        s.slider->SetPos(static_cast<int>(s.weight));
    }
    InitColorButtons();
    return TRUE;
}

void CReliefImagePage::OnWeightSlider(UINT& weight, CSliderCtrl& slider, LRESULT* result)
{
    *result = 0;
    // The edits are read first, so weights typed for the other two colours survive the write
    // below. The slider's position then replaces whatever its own edit held.
    if (!UpdateData(TRUE)) return;
    weight = static_cast<UINT>(slider.GetPos());
    UpdateData(FALSE);
    if (m_pOwner != nullptr) {
        // The grey picture must be rebuilt before the redraw, or the previews would show the old
        // weights.
        m_pOwner->RebuildGrayImage();
        m_pOwner->RedrawPreviews();
    }
}

void CReliefImagePage::OnRedSlider(NMHDR*, LRESULT* result) { OnWeightSlider(m_red, m_redSlider, result); }
void CReliefImagePage::OnGreenSlider(NMHDR*, LRESULT* result) { OnWeightSlider(m_green, m_greenSlider, result); }
void CReliefImagePage::OnBlueSlider(NMHDR*, LRESULT* result) { OnWeightSlider(m_blue, m_blueSlider, result); }

void CReliefImagePage::OnWeightSpin(UINT& weight, CSliderCtrl& slider, const NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (!UpdateData(TRUE)) return;
    const auto* spin = reinterpret_cast<const NMUPDOWN*>(header);
    // Only the sign of iDelta counts, a negative one raising the weight, so each notification
    // moves it by 1. The weight is unsigned: without the test for 0, a step down from 0 would wrap
    // round to a huge number and be cut to 255 below.
    if (spin->iDelta < 0)
        ++weight;
    else if (weight > 0)
        --weight;
    // A step up from 255 gives 256 and is brought back here, before the slider and the edit show
    // it.
    if (weight > 255) weight = 255;
    // The exchange writes the edits but not the slider positions, so the slider is moved by hand.
    slider.SetPos(static_cast<int>(weight));
    UpdateData(FALSE);
}

void CReliefImagePage::OnRedSpin(NMHDR* header, LRESULT* result) { OnWeightSpin(m_red, m_redSlider, header, result); }
void CReliefImagePage::OnGreenSpin(NMHDR* header, LRESULT* result)
{
    OnWeightSpin(m_green, m_greenSlider, header, result);
}
void CReliefImagePage::OnBlueSpin(NMHDR* header, LRESULT* result)
{
    OnWeightSpin(m_blue, m_blueSlider, header, result);
}

void CReliefImagePage::OnWeightEdited()
{
    // A quiet read: the weight changes once the text is a number in range, and no message interrupts the typing.
    const struct {
        int id;
        UINT* weight;
    } weights[] = {{IDC_RELIEF_RED, &m_red}, {IDC_RELIEF_GREEN, &m_green}, {IDC_RELIEF_BLUE, &m_blue}};
    for (const auto& w : weights) {
        UINT value = 0;
        // One handler serves the three edits, so each change reads all of them. An edit that is
        // empty or holds 300 leaves its weight as it was and does not stop the other two from
        // being read.
        if (AfxReadDlgItemNumber(m_hWnd, w.id, &value) && value <= 255) *w.weight = value;
    }
}
