/*
 * Manages the picture that a tracing is made from, together with the operation's name and its
 * inversion. The source picture is turned into a processed one, either by the threshold in
 * UpdateBlackWhite or from the colour-filtered picture in ProcessedFromFiltered, and
 * RebuildProcessed chooses between them by the image page's filter state. The picture's pixel
 * counts and resolution also supply the vector page with its first sizes and with the aspect ratio
 * it keeps. The image page and the vector page are reached through pointers that may be null.
 */
#include <algorithm>

#include "dialogs/VectorParamSheet.h"
#include "project/RasterImage.h"
#include "project/Rop.h"
#include "resources/dialog_templates.h"

IMPLEMENT_DYNCREATE(CRasterToVectorDlg, CImageFilterPage)

BEGIN_MESSAGE_MAP(CRasterToVectorDlg, CImageFilterPage)
ON_COMMAND(ID_RELIEF_OPEN_IMAGE, OnOpenRasterImage)
ON_BN_CLICKED(IDC_RASVEC_RESET, OnReset)
ON_BN_CLICKED(IDC_RASVEC_INVERT, OnInvert)
ON_WM_SIZE()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CRasterToVectorDlg::CRasterToVectorDlg() : CImageFilterPage(IDD_RASVEC_PARAMETERS), m_name(L"Raster To Vector Geometry")
{
}

CRasterToVectorDlg::~CRasterToVectorDlg() = default;

void CRasterToVectorDlg::SetImageEditsPage(CRasVecParams* page)
{
    m_pImageEditsPage = page;
    SetButtonPage(page);
}

// ---- Loading and storing ----

void CRasterToVectorDlg::LoadFrom(RopRasVecParams* block)
{
    if (block == nullptr) return;
    m_name = CString(block->name);
    m_invert = block->invert != 0 ? 1 : 0;
    // Copies FILTER_COLOR_BUTTONS flags whatever count the block holds, so both arrays must have
    // at least that many.
    std::copy(std::begin(block->filterFlags), std::begin(block->filterFlags) + FILTER_COLOR_BUTTONS, m_filterStates);
    // Without a picture there is nothing to take sizes from. The vector page must already be
    // loaded from the same block, since the test below reads its sizes.
    if (!LoadPicture(block->image)) return;
    // A new operation (sizes still 0) covers the picture's own size when it says how large it is.
    if (m_pVectorPage != nullptr && m_pVectorPage->m_sizeW == 0.0 && m_pVectorPage->m_sizeH == 0.0)
        SizesFromResolution();
}

void CRasterToVectorDlg::StoreTo(RopRasVecParams* block)
{
    if (block == nullptr) return;
    CopyToField(block->name, m_name);
    block->invert = m_invert;
    StoreFilterStates(block->filterCount, block->filterFlags);
    StorePicture(block->image, block->imagePath);
}

bool CRasterToVectorDlg::SizesFromResolution()
{
    if (m_pSourceImage == nullptr || m_pVectorPage == nullptr) return false;
    double xDpi = 0.0, yDpi = 0.0;
    m_pSourceImage->GetDpi(xDpi, yDpi);
    // A resolution of 0 means that the picture does not state one. The sizes then stay as they
    // were, and the divisions below are not reached.
    if (xDpi == 0.0 || yDpi == 0.0) return false;
    // Pixels divided by dots per inch give inches: 600 pixels at 300 dpi make a size of 2.
    m_pVectorPage->m_sizeW = m_pSourceImage->GetWidth() / xDpi;
    m_pVectorPage->m_sizeH = m_pSourceImage->GetHeight() / yDpi;
    return true;
}

double CRasterToVectorDlg::GetAspectRatio() const
{
    // Zero tells CRasVecAdvanced::FollowSize that no shape is known, so neither size follows the
    // other.
    if (m_pSourceImage == nullptr || m_pSourceImage->GetWidth() == 0 || m_pSourceImage->GetHeight() == 0) return 0.0;
    const double width = m_pSourceImage->GetWidth(), height = m_pSourceImage->GetHeight();
    double xDpi = 0.0, yDpi = 0.0;
    // Both directions count, as they can differ: 600 x 600 pixels at 300 by 150 dpi measure 2 by
    // 4, a ratio of 0.5, although the pixel counts alone give 1.
    m_pSourceImage->GetDpi(xDpi, yDpi);
    // The shape the sizes from the resolution give (SizesFromResolution), so that keeping it keeps those sizes'.
    if (xDpi != 0.0 && yDpi != 0.0) return (width / xDpi) / (height / yDpi);
    // With no resolution stated, pixels are taken as square.
    return width / height;
}

void CRasterToVectorDlg::DoDataExchange(CDataExchange* exchange)
{
    CChildPropertyPage::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_RASVEC_RESET, m_resetButton);
    // The name must fit the block's field; a longer one is refused and the old one stays.
    CString name = m_name;
    DDX_Text(exchange, IDC_RASVEC_NAME, name);
    // One character of the field is left for the terminator. This must stay directly after the
    // name's DDX_Text, whose edit gets the focus on a refusal.
    DDV_MaxChars(exchange, name, ROP_NAME_CHARS - 1);
    m_name = name;
    DDX_Check(exchange, IDC_RASVEC_INVERT, m_invert);
}

// ---- The page's window ----

BOOL CRasterToVectorDlg::OnInitDialog()
{
    CChildPropertyPage::OnInitDialog();
    m_pSourceWnd->SetRasterToVectorDlg(this);
    m_pProcessedWnd->SetRasterToVectorDlg(this);
    // Stops the typing at the same length that DoDataExchange checks. Text set by the program is
    // not held back by this limit, so both are needed.
    if (CWnd* name = GetDlgItem(IDC_RASVEC_NAME)) name->SendMessage(EM_LIMITTEXT, ROP_NAME_CHARS - 1);
    CreatePreviews(IDC_RASVEC_SOURCE_BOX, IDC_RASVEC_BW_BOX);
    if (!PlaceToolBar(IDR_RELIEF_TOOLBAR)) {
        // If the toolbar cannot be placed, the dialog ends as cancelled, before the filter is
        // restored or a preview drawn.
        EndDialog(IDCANCEL);
        return FALSE;
    }
    RestoreFilter();
    RedrawPreviews();
    return TRUE;
}

void CRasterToVectorDlg::OnSize(UINT type, int cx, int cy)
{
    Default();
    // A direct call and not a message: the vector page only redraws itself, and returns at once
    // while it has no window.
    if (m_pVectorPage != nullptr) m_pVectorPage->OnSize(type, cx, cy);
}

BOOL CRasterToVectorDlg::OnMouseWheel(UINT flags, short delta, CPoint)
{
    (void)flags;
    // Both previews get the same wheel movement, so source and result are zoomed together.
    if (m_pSourceWnd->GetSafeHwnd() != nullptr) m_pSourceWnd->ZoomByWheel(delta);
    if (m_pProcessedWnd->GetSafeHwnd() != nullptr) m_pProcessedWnd->ZoomByWheel(delta);
    return static_cast<BOOL>(Default());
}

// ---- Commands ----

void CRasterToVectorDlg::OnOpenRasterImage()
{
    if (OpenPicture()) {
        // A picture that says how large it is sets the size, whatever the page showed before.
        if (SizesFromResolution() && m_pVectorPage->GetSafeHwnd() != nullptr) m_pVectorPage->UpdateData(FALSE);
        UpdateData(FALSE);
    }
    if (m_toolBar.GetSafeHwnd() != nullptr) m_toolBar.Invalidate();
}

void CRasterToVectorDlg::OnReset()
{
    // Only the inversion is reset; the threshold and the colour filter keep their settings.
    m_invert = 0;
    CheckDlgButton(IDC_RASVEC_INVERT, BST_UNCHECKED);
    RebuildProcessed();
    RedrawPreviews();
}

void CRasterToVectorDlg::OnInvert()
{
    // The box is the truth: the other controls (a name being typed) are not exchanged here.
    m_invert = IsDlgButtonChecked(IDC_RASVEC_INVERT) == BST_CHECKED ? 1 : 0;
    RebuildProcessed();
    RedrawPreviews();
}

// ---- The black-and-white preview ----

bool CRasterToVectorDlg::UpdateBlackWhite()
{
    // A converter that lives for this call only works on the page's own pictures, reading the
    // source and leaving the result in m_pProcessedImage.
    CReliefObject converter;
    converter.SetSourceImage(m_pSourceImage);
    converter.SetGrayImage(m_pProcessedImage);
    // The middle of the range stands in while no image page is connected.
    const UINT threshold = m_pImageEditsPage != nullptr ? m_pImageEditsPage->m_threshold : 128u;
    // If the conversion fails, the preview window is not given a picture and the caller gets
    // false.
    if (!converter.ThresholdToBlackWhite(threshold, m_invert)) return false;
    m_pProcessedWnd->SetDisplayImage(m_pProcessedImage);
    return true;
}

void CRasterToVectorDlg::RebuildProcessed()
{
    // A filter that is switched on but has no filtered picture yet falls through to the threshold,
    // so there is still something to show.
    if (m_pImageEditsPage != nullptr && m_pImageEditsPage->m_filterOn != 0 && m_pFilteredImage != nullptr) {
        ProcessedFromFiltered();
        m_pProcessedWnd->SetDisplayImage(m_pProcessedImage);
        if (m_pProcessedWnd->GetSafeHwnd() != nullptr) m_pProcessedWnd->Redraw();
        return;
    }
    UpdateBlackWhite();
}

void CRasterToVectorDlg::ProcessedFromFiltered()
{
    if (m_pFilteredImage == nullptr || m_pProcessedImage == nullptr) return;
    // Both were made from the same source; the bounds keep a mismatch from reading past either.
    const long width = static_cast<long>(std::min(m_pFilteredImage->GetWidth(), m_pProcessedImage->GetWidth()));
    const long height = static_cast<long>(std::min(m_pFilteredImage->GetHeight(), m_pProcessedImage->GetHeight()));
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            const RGBQUAD c = m_pFilteredImage->GetPixelColor(x, y, true);
            // One channel above 0 is enough: (0, 0, 1) becomes black, and only pure black (0, 0,
            // 0) becomes white.
            const bool coloured = c.rgbRed > 0 || c.rgbGreen > 0 || c.rgbBlue > 0;
            m_pProcessedImage->SetPixelColor(x, y, coloured ? RGBQUAD{0, 0, 0, 0} : RGBQUAD{255, 255, 255, 0}, false);
        }
    }
}
