#include <algorithm>

#include "MFCExtensions/CDlgBars.h"
#include "dialogs/ReliefParamSheet.h"
#include "platform/mfc/afx_module_state.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/ROpman.h"
#include "project/RasterImage.h"
#include "project/Rop.h"
#include "resources/dialog_templates.h"

namespace {

// The mode list's texts, at positions 0 to 3: Create, Unite, Subtract, Intersect.
constexpr UINT modeStrings[4] = {6033, 6032, 6034, 6035};
// Pixels of the page's client area between which the pointer gives the source window the focus (the previews'
// band), exclusive.
constexpr int previewTop = 96;
constexpr int previewBottom = 376;
} // namespace

IMPLEMENT_DYNCREATE(CColorToGrayScaleDlg, CImageFilterPage)

BEGIN_MESSAGE_MAP(CColorToGrayScaleDlg, CImageFilterPage)
ON_COMMAND(ID_RELIEF_OPEN_IMAGE, OnOpenRasterImage)
ON_BN_CLICKED(IDC_RELIEF_RESET, OnReset)
ON_BN_CLICKED(IDC_RELIEF_INVERT, OnInvert)
ON_WM_SIZE()
ON_WM_MOUSEWHEEL()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CColorToGrayScaleDlg::CColorToGrayScaleDlg() : CImageFilterPage(IDD_RELIEF_PARAMETERS), m_name(L"Relief Operation") {}

CColorToGrayScaleDlg::~CColorToGrayScaleDlg() = default;

void CColorToGrayScaleDlg::SetImagePage(CReliefImagePage* page)
{
    m_pImagePage = page;
    SetButtonPage(page);
}

// ---- Loading and storing ----

void CColorToGrayScaleDlg::LoadFrom(RopReliefParams* block)
{
    if (block == nullptr) return;
    m_invert = block->invertColor;
    m_combineMode = block->combineMode >= 0 && block->combineMode <= 3 ? block->combineMode : 0;
    std::copy(std::begin(block->filterFlags), std::begin(block->filterFlags) + RELIEF_COLOR_BUTTONS, m_filterStates);
    m_name = CString(block->name);

    if (!LoadPicture(block->image)) return;

    double xDpi = 0.0, yDpi = 0.0;
    m_pSourceImage->GetDpi(xDpi, yDpi);
    if (xDpi == 0.0 || yDpi == 0.0 || m_pParamsPage == nullptr) return;
    if (m_pParamsPage->m_sizeX != 0.0 || m_pParamsPage->m_sizeY != 0.0) return;
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    Rop* current = handler != nullptr ? handler->GetCurrentOperation() : nullptr;
    if (current == nullptr) return;
    Rop* project = handler->opman != nullptr ? handler->opman->FindProject(current) : nullptr;
    if (project != nullptr && project->workspace != nullptr) {
        m_pParamsPage->m_sizeX = project->workspace->width;
        m_pParamsPage->m_sizeY = project->workspace->length;
    }
    m_aspectRatio = static_cast<double>(m_pSourceImage->GetWidth()) / static_cast<double>(m_pSourceImage->GetHeight());
    if (m_aspectRatio != 0.0 && block->keepAspect != 0) {
        if (m_aspectRatio >= 1.0)
            m_pParamsPage->m_sizeY = m_pParamsPage->m_sizeX / m_aspectRatio;
        else
            m_pParamsPage->m_sizeX = m_aspectRatio * m_pParamsPage->m_sizeY;
    }
}

void CColorToGrayScaleDlg::StoreTo(RopReliefParams* block)
{
    if (block == nullptr) return;
    if (GetSafeHwnd() != nullptr) UpdateData(FALSE);
    block->combineMode = m_combineMode;
    block->invertColor = m_invert;
    CopyToField(block->name, m_name);
    StorePicture(block->image, block->imagePath);
    StoreFilterStates(block->filterCount, block->filterFlags);
}

void CColorToGrayScaleDlg::DoDataExchange(CDataExchange* exchange)
{
    CChildPropertyPage::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_RELIEF_MODE, m_typeBox);
    DDX_Check(exchange, IDC_RELIEF_INVERT, m_invert);
    // The name must fit the block's field; a longer one is refused and the old one stays.
    CString name = m_name;
    DDX_Text(exchange, IDC_RELIEF_NAME, name);
    DDV_MaxChars(exchange, name, ROP_NAME_CHARS - 1);
    m_name = name;
    if (exchange->m_bSaveAndValidate) {
        const int entry = m_typeBox.GetCurSel();
        if (entry >= 0 && entry <= 3) m_combineMode = entry;
    } else {
        m_typeBox.SetCurSel(m_combineMode);
    }
}

// ---- The page's window ----

BOOL CColorToGrayScaleDlg::OnInitDialog()
{
    CChildPropertyPage::OnInitDialog();
    m_pSourceWnd->SetColorToGrayDlg(this);
    m_pProcessedWnd->SetColorToGrayDlg(this);

    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        for (int i = 0; i < 4; ++i) {
            CString text;
            text.LoadString(modeStrings[i]);
            m_typeBox.InsertString(i, text);
        }
    }
    m_typeBox.SetCurSel(m_combineMode);
    if (CWnd* name = GetDlgItem(IDC_RELIEF_NAME)) name->SendMessage(EM_LIMITTEXT, ROP_NAME_CHARS - 1);

    CreatePreviews(IDC_RELIEF_SOURCE_BOX, IDC_RELIEF_GREY_BOX);
    if (!PlaceToolBar(IDR_RELIEF_TOOLBAR)) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    RestoreFilter();
    RedrawPreviews();
    return TRUE;
}

void CColorToGrayScaleDlg::OnOK()
{
    UpdateData(TRUE);
    if (m_pProcessedImage != nullptr) CChildPropertyPage::OnOK();
}

void CColorToGrayScaleDlg::OnCancel() { CChildPropertyPage::OnCancel(); }

void CColorToGrayScaleDlg::OnSize(UINT type, int cx, int cy)
{
    Default();
    if (m_pParamsPage != nullptr) m_pParamsPage->OnOwnerSize(type, cx, cy);
}

BOOL CColorToGrayScaleDlg::OnMouseWheel(UINT, short, CPoint)
{
    // The source window zooms both previews; the wheel reaches it through the focus.
    if (m_pSourceWnd->GetSafeHwnd() != nullptr) m_pSourceWnd->SetFocus();
    return static_cast<BOOL>(Default());
}

void CColorToGrayScaleDlg::OnMouseMove(UINT, CPoint point)
{
    if (point.y > previewTop && point.y < previewBottom && m_pSourceWnd->GetSafeHwnd() != nullptr)
        m_pSourceWnd->SetFocus();
    Default();
}

// ---- Commands ----

void CColorToGrayScaleDlg::OnOpenRasterImage()
{
    if (OpenPicture()) {
        m_aspectRatio = static_cast<double>(m_pSourceImage->GetWidth()) / static_cast<double>(m_pSourceImage->GetHeight());
        if (m_xDpi != 0.0 && m_yDpi != 0.0 && m_pParamsPage != nullptr) {
            m_pParamsPage->m_sizeX = m_pSourceImage->GetWidth() / m_xDpi;
            m_pParamsPage->m_sizeY = m_pSourceImage->GetHeight() / m_yDpi;
            if (m_pParamsPage->GetSafeHwnd() != nullptr) m_pParamsPage->UpdateData(FALSE);
        }
        UpdateData(FALSE);
    }
    if (m_toolBar.GetSafeHwnd() != nullptr) m_toolBar.Invalidate();
}

void CColorToGrayScaleDlg::OnReset()
{
    if (m_pImagePage == nullptr) return;
    m_pImagePage->m_red = m_pImagePage->m_green = m_pImagePage->m_blue = 255;
    if (m_pImagePage->GetSafeHwnd() != nullptr) {
        m_pImagePage->m_redSlider.SetPos(255);
        m_pImagePage->m_greenSlider.SetPos(255);
        m_pImagePage->m_blueSlider.SetPos(255);
        m_pImagePage->UpdateData(FALSE);
    }
    RebuildGrayImage();
    RedrawPreviews();
}

void CColorToGrayScaleDlg::OnInvert()
{
    if (!UpdateData(TRUE)) return;
    CReliefObject relief;
    relief.SetSourceImage(m_pSourceImage);
    relief.SetGrayImage(m_pProcessedImage);
    if (relief.InvertGrayImage()) {
        m_pProcessedWnd->SetDisplayImage(m_pProcessedImage);
        RedrawPreviews();
    }
    UpdateData(FALSE);
}

// ---- Grey preview and colour filter ----

void CColorToGrayScaleDlg::RebuildGrayImage()
{
    if (m_pImagePage != nullptr && m_pImagePage->m_filterOn != 0) {
        ProcessedFromFiltered();
        m_pProcessedWnd->SetDisplayImage(m_pProcessedImage);
        if (m_pProcessedWnd->GetSafeHwnd() != nullptr) m_pProcessedWnd->Redraw();
        return;
    }
    CReliefObject relief;
    relief.SetSourceImage(m_pSourceImage);
    relief.SetGrayImage(m_pProcessedImage);
    if (m_pImagePage != nullptr)
        relief.SetWeights(static_cast<int32_t>(m_pImagePage->m_red), static_cast<int32_t>(m_pImagePage->m_green),
                          static_cast<int32_t>(m_pImagePage->m_blue));
    else
        relief.SetWeights(255, 255, 255);
    if (relief.MakeGrayImage(m_invert)) m_pProcessedWnd->SetDisplayImage(m_pProcessedImage);
}

void CColorToGrayScaleDlg::ProcessedFromFiltered()
{
    if (m_pFilteredImage == nullptr || m_pSourceImage == nullptr || m_pProcessedImage == nullptr) return;
    // Every picture was made from the same source; the bounds keep a mismatch from reading past any of them.
    const long width = static_cast<long>(std::min({m_pFilteredImage->GetWidth(), m_pSourceImage->GetWidth(),
                                                   m_pProcessedImage->GetWidth()}));
    const long height = static_cast<long>(std::min({m_pFilteredImage->GetHeight(), m_pSourceImage->GetHeight(),
                                                    m_pProcessedImage->GetHeight()}));
    const UINT wr = m_pImagePage != nullptr ? m_pImagePage->m_red : 255;
    const UINT wg = m_pImagePage != nullptr ? m_pImagePage->m_green : 255;
    const UINT wb = m_pImagePage != nullptr ? m_pImagePage->m_blue : 255;
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            const RGBQUAD filtered = m_pFilteredImage->GetPixelColor(x, y, false);
            RGBQUAD grey{0, 0, 0, 0};
            if (filtered.rgbRed != 0 || filtered.rgbGreen != 0 || filtered.rgbBlue != 0) {
                const RGBQUAD c = m_pSourceImage->GetPixelColor(x, y, false);
                const UINT s = c.rgbRed * wr + c.rgbGreen * wg + c.rgbBlue * wb;
                double v = s / 255.0 / 3.0;
                if (m_invert != 0) v = 255.0 - v;
                const BYTE g = static_cast<BYTE>(static_cast<int>(v) & 0xFF);
                grey = RGBQUAD{g, g, g, 0};
            }
            m_pProcessedImage->SetPixelColor(x, y, grey);
        }
    }
}
