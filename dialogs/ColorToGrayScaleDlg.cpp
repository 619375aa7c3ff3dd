#include <algorithm>
#include <cwchar>

#include "MFCExtensions/CDlgBars.h"
#include "dialogs/ReliefParamSheet.h"
#include "display/PreviewFileDialog.h"
#include "platform/mfc/afx_message_box.h"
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
// The first view of a picture: its larger side this many pixels.
constexpr float firstViewPixels = 275.0f;

// A new 24-bit copy of `image`; null when the copy holds no picture.
CRasterImage* CopyOf(const CxImage& image)
{
    auto* copy = new CRasterImage;
    copy->Copy(image);
    if (!copy->IsValid()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

void CopyText(wchar_t* field, const CString& text)
{
    std::wcsncpy(field, static_cast<LPCWSTR>(text), ROP_NAME_CHARS - 1);
    field[ROP_NAME_CHARS - 1] = L'\0';
}

bool SameColour(const RGBQUAD& a, const RGBQUAD& b)
{
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed;
}

} // namespace

IMPLEMENT_DYNCREATE(CColorToGrayScaleDlg, CChildPropertyPage)

BEGIN_MESSAGE_MAP(CColorToGrayScaleDlg, CChildPropertyPage)
ON_COMMAND(ID_RELIEF_OPEN_IMAGE, OnOpenRasterImage)
ON_BN_CLICKED(IDC_RELIEF_RESET, OnReset)
ON_BN_CLICKED(IDC_RELIEF_INVERT, OnInvert)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_MOUSEWHEEL()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CColorToGrayScaleDlg::CColorToGrayScaleDlg()
    : CChildPropertyPage(IDD_RELIEF_PARAMETERS), m_name(L"Relief Operation"), m_pSourceWnd(new COpenGL),
      m_pGrayWnd(new COpenGL)
{
    std::fill(std::begin(m_filterStates), std::end(m_filterStates), -1);
}

CColorToGrayScaleDlg::~CColorToGrayScaleDlg()
{
    // The windows only borrow the pictures: they let go of them before anything is freed.
    for (COpenGL* window : {m_pSourceWnd, m_pGrayWnd}) {
        window->SetDisplayImage(nullptr);
        if (window->GetSafeHwnd() != nullptr) window->DestroyWindow();
        delete window;
    }
    delete m_pSourceImage;
    delete m_pGrayImage;
    delete m_pReducedImage;
    delete m_pFilteredImage;
}

// ---- Loading and storing ----

void CColorToGrayScaleDlg::LoadFrom(RopReliefParams* block)
{
    if (block == nullptr) return;
    m_invert = block->invertColor;
    m_combineMode = block->combineMode >= 0 && block->combineMode <= 3 ? block->combineMode : 0;
    std::copy(std::begin(block->filterFlags), std::begin(block->filterFlags) + RELIEF_COLOR_BUTTONS, m_filterStates);
    m_name = CString(block->name);

    CRasterImage* image = block->image;
    if (image == nullptr || !image->IsValid()) return;
    if (image->GetBpp() != 24) image->IncreaseBpp(24);
    if (image->GetWidth() == 0 || image->GetHeight() == 0) return;
    CRasterImage* source = CopyOf(*image);
    CRasterImage* grey = source != nullptr ? CopyOf(*source) : nullptr;
    if (grey == nullptr) {
        delete source;
        return;
    }
    m_pSourceWnd->SetDisplayImage(source);
    m_pGrayWnd->SetDisplayImage(grey);
    delete m_pSourceImage;
    delete m_pGrayImage;
    m_pSourceImage = source;
    m_pGrayImage = grey;
    const float zoom = firstViewPixels / static_cast<float>(std::max(grey->GetWidth(), grey->GetHeight()));
    m_pSourceWnd->SetZoom(zoom);
    m_pGrayWnd->SetZoom(zoom);
    RebuildGrayImage();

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
    CopyText(block->name, m_name);
    if (!m_imagePath.IsEmpty()) CopyText(block->imagePath, m_imagePath);
    if (m_pGrayImage != nullptr && m_pSourceImage != nullptr) {
        // The block gets a copy of its own: the commit's worker never sees the page's pictures.
        if (block->image == nullptr) block->image = new CRasterImage;
        block->image->Copy(*m_pSourceImage);
    }
    block->filterCount = static_cast<int32_t>(m_filterColors.size());
    std::fill(std::begin(block->filterFlags), std::end(block->filterFlags), -1);
    for (int i = 0; i < static_cast<int>(m_filterColors.size()) && i < RELIEF_COLOR_BUTTONS; ++i)
        block->filterFlags[i] = m_pImagePage != nullptr && m_pImagePage->IsButtonChecked(i) ? 1 : 0;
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
    m_pGrayWnd->SetColorToGrayDlg(this);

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

    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    const struct {
        COpenGL* window;
        UINT placeholder;
        UINT id;
    } windows[] = {{m_pSourceWnd, IDC_RELIEF_SOURCE_BOX, 0}, {m_pGrayWnd, IDC_RELIEF_GREY_BOX, 1}};
    for (const auto& w : windows) {
        CRect rect;
        if (CWnd* box = GetDlgItem(static_cast<int>(w.placeholder))) {
            box->GetWindowRect(&rect);
            ScreenToClient(&rect);
        }
        w.window->Create(nullptr, nullptr, style, rect, this, w.id);
    }

    if (!PlaceToolBar()) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    m_toolBar.EnableToolTips(TRUE);
    m_toolBar.EnableTrackingToolTips(TRUE);

    if (m_pImagePage != nullptr) {
        if (m_pImagePage->m_filterOn != 0)
            m_pImagePage->OnFilterOn();
        else
            m_pImagePage->OnFilterOff();
        for (int i = 0; i < RELIEF_COLOR_BUTTONS && i < m_pImagePage->GetButtonCount(); ++i)
            if (m_filterStates[i] == 1) m_pImagePage->GetButtonList()[i]->SetCheck(1);
        ApplyColorFilterAll(m_pImagePage->GetButtonList(), m_pImagePage->GetButtonCount());
    }
    RedrawPreviews();
    return TRUE;
}

bool CColorToGrayScaleDlg::PlaceToolBar()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM) ||
        !m_toolBar.LoadToolBar(IDR_RELIEF_TOOLBAR))
        return false;
    MakeRoomForDialogBars(this);
    return true;
}

void CColorToGrayScaleDlg::OnOK()
{
    UpdateData(TRUE);
    if (m_pGrayImage != nullptr) CChildPropertyPage::OnOK();
}

void CColorToGrayScaleDlg::OnCancel() { CChildPropertyPage::OnCancel(); }

void CColorToGrayScaleDlg::OnSize(UINT type, int cx, int cy)
{
    Default();
    if (m_pParamsPage != nullptr) m_pParamsPage->OnOwnerSize(type, cx, cy);
}

void CColorToGrayScaleDlg::OnPaint()
{
    {
        CPaintDC dc(this);
    }
    if (m_pGrayWnd->GetSafeHwnd() != nullptr) m_pGrayWnd->Redraw();
    if (m_pSourceWnd->GetSafeHwnd() != nullptr) m_pSourceWnd->Redraw();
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

void CColorToGrayScaleDlg::RedrawPreviews()
{
    if (m_pGrayWnd->GetSafeHwnd() != nullptr) m_pGrayWnd->Redraw();
    if (m_pSourceWnd->GetSafeHwnd() != nullptr) m_pSourceWnd->Redraw();
}

COpenGL* CColorToGrayScaleDlg::OtherImageWindow(const COpenGL* window)
{
    if (window == m_pSourceWnd) return m_pGrayWnd;
    if (window == m_pGrayWnd) return m_pSourceWnd;
    return nullptr;
}

void CColorToGrayScaleDlg::FitPreviews()
{
    if (m_pSourceWnd->GetSafeHwnd() != nullptr) m_pSourceWnd->FitImage();
    if (m_pGrayWnd->GetSafeHwnd() != nullptr) m_pGrayWnd->FitImage();
}

// ---- Commands ----

void CColorToGrayScaleDlg::OnOpenRasterImage()
{
    const CString filter = CString(L"All Files (*.bmp;*.jpg;*.gif)| *.bmp;*.jpg;*.gif|") +
                           L"Bitmap (*.bmp)| *.bmp|" + L"JPEG (*.jpg)| *.jpg|" + L"GIF (*.gif)| *.gif|";
    CPreviewFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
    if (dialog.DoModal() == IDOK) {
        const CString path = dialog.GetPathName();
        CRasterImage* source = nullptr;
        if (path.GetLength() < ROP_NAME_CHARS) {
            source = new CRasterImage;
            if (!source->Load(static_cast<LPCWSTR>(path)) || !source->IsValid() || source->GetWidth() == 0 ||
                source->GetHeight() == 0 || (source->GetBpp() != 24 && !source->IncreaseBpp(24))) {
                delete source;
                source = nullptr;
            }
        }
        CRasterImage* grey = source != nullptr ? CopyOf(*source) : nullptr;
        if (grey == nullptr) {
            // Nothing changes: the page keeps the picture it had.
            delete source;
            const CString reason = path.GetLength() < ROP_NAME_CHARS ? L"could not be read" : L"has too long a path";
            AfxMessageBox(CString(L"The picture \"") + path + L"\" " + reason + L".", MB_OK | MB_ICONEXCLAMATION);
        } else {
            m_imagePath = path;
            Invalidate(TRUE);
            UpdateWindow();
            m_fileName = dialog.GetFileName();
            m_pSourceWnd->SetDisplayImage(source);
            m_pGrayWnd->SetDisplayImage(grey);
            delete m_pSourceImage;
            delete m_pGrayImage;
            m_pSourceImage = source;
            m_pGrayImage = grey;
            if (m_pImagePage != nullptr && m_pImagePage->m_filterOn != 0) {
                // The old colour list names the old picture's colours: the buttons let go and the reduction is
                // made again for this one.
                m_pImagePage->ReleaseButtons();
                PrepareColorFilter();
            } else {
                RebuildGrayImage();
            }
            FitPreviews();
            m_aspectRatio = static_cast<double>(grey->GetWidth()) / static_cast<double>(grey->GetHeight());
            m_pSourceImage->GetDpi(m_xDpi, m_yDpi);
            if (m_xDpi != 0.0 && m_yDpi != 0.0 && m_pParamsPage != nullptr) {
                m_pParamsPage->m_sizeX = m_pSourceImage->GetWidth() / m_xDpi;
                m_pParamsPage->m_sizeY = m_pSourceImage->GetHeight() / m_yDpi;
                if (m_pParamsPage->GetSafeHwnd() != nullptr) m_pParamsPage->UpdateData(FALSE);
            }
            UpdateData(FALSE);
        }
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
    relief.SetGrayImage(m_pGrayImage);
    if (relief.InvertGrayImage()) {
        m_pGrayWnd->SetDisplayImage(m_pGrayImage);
        RedrawPreviews();
    }
    UpdateData(FALSE);
}

// ---- Grey preview and colour filter ----

void CColorToGrayScaleDlg::RebuildGrayImage()
{
    if (m_pImagePage != nullptr && m_pImagePage->m_filterOn != 0) {
        GreyFromFiltered();
        m_pGrayWnd->SetDisplayImage(m_pGrayImage);
        if (m_pGrayWnd->GetSafeHwnd() != nullptr) m_pGrayWnd->Redraw();
        return;
    }
    CReliefObject relief;
    relief.SetSourceImage(m_pSourceImage);
    relief.SetGrayImage(m_pGrayImage);
    if (m_pImagePage != nullptr)
        relief.SetWeights(static_cast<int32_t>(m_pImagePage->m_red), static_cast<int32_t>(m_pImagePage->m_green),
                          static_cast<int32_t>(m_pImagePage->m_blue));
    else
        relief.SetWeights(255, 255, 255);
    if (relief.MakeGrayImage(m_invert)) m_pGrayWnd->SetDisplayImage(m_pGrayImage);
}

void CColorToGrayScaleDlg::GreyFromFiltered()
{
    if (m_pFilteredImage == nullptr || m_pSourceImage == nullptr || m_pGrayImage == nullptr) return;
    // Every picture was made from the same source; the bounds keep a mismatch from reading past any of them.
    const long width = static_cast<long>(std::min({m_pFilteredImage->GetWidth(), m_pSourceImage->GetWidth(),
                                                   m_pGrayImage->GetWidth()}));
    const long height = static_cast<long>(std::min({m_pFilteredImage->GetHeight(), m_pSourceImage->GetHeight(),
                                                    m_pGrayImage->GetHeight()}));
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
            m_pGrayImage->SetPixelColor(x, y, grey);
        }
    }
}

void CColorToGrayScaleDlg::PrepareColorFilter()
{
    if (m_pSourceImage == nullptr) return;
    if (m_pReducedImage == nullptr) m_pReducedImage = new CRasterImage;
    if (m_pFilteredImage == nullptr) m_pFilteredImage = new CRasterImage;
    m_pReducedImage->Copy(*m_pSourceImage);
    m_pReducedImage->DecreaseBpp(8, false, nullptr, RELIEF_COLOR_BUTTONS);
    m_pReducedImage->IncreaseBpp(24);
    m_pFilteredImage->Copy(*m_pReducedImage);
    m_filterColors.clear();
    CReliefObject relief;
    relief.CollectColors(m_pReducedImage, m_filterColors);
    // The reduction keeps at most 32 colours; a button stands for each.
    if (m_filterColors.size() > static_cast<size_t>(RELIEF_COLOR_BUTTONS)) m_filterColors.resize(RELIEF_COLOR_BUTTONS);
    if (m_pImagePage != nullptr) {
        m_pImagePage->SetColorButtons(m_filterColors);
        ApplyColorFilterAll(m_pImagePage->GetButtonList(), m_pImagePage->GetButtonCount());
    }
    m_pGrayWnd->SetDisplayImage(m_pGrayImage);
    if (m_pGrayWnd->GetSafeHwnd() != nullptr) m_pGrayWnd->Redraw();
}

void CColorToGrayScaleDlg::FilterColors(int index, CColorCheck* const* buttons, int buttonCount)
{
    if (m_filterColors.empty() || m_pReducedImage == nullptr || m_pFilteredImage == nullptr) return;
    const long width = static_cast<long>(std::min(m_pReducedImage->GetWidth(), m_pFilteredImage->GetWidth()));
    const long height = static_cast<long>(std::min(m_pReducedImage->GetHeight(), m_pFilteredImage->GetHeight()));
    const int count = static_cast<int>(m_filterColors.size());
    bool removed[RELIEF_COLOR_BUTTONS] = {};
    for (int i = 0; i < count && i < buttonCount; ++i) removed[i] = buttons[i] != nullptr && buttons[i]->GetCheck() == 1;
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            const RGBQUAD c = m_pReducedImage->GetPixelColor(x, y, false);
            for (int i = index < 0 ? 0 : index; i < (index < 0 ? count : index + 1); ++i) {
                if (!SameColour(c, m_filterColors[static_cast<size_t>(i)])) continue;
                m_pFilteredImage->SetPixelColor(x, y, removed[i] ? RGBQUAD{0, 0, 0, 0} : m_filterColors[static_cast<size_t>(i)]);
                break;
            }
        }
    }
    m_pSourceWnd->SetDisplayImage(m_pFilteredImage);
    if (m_pSourceWnd->GetSafeHwnd() != nullptr) m_pSourceWnd->Redraw();
    GreyFromFiltered();
    m_pGrayWnd->SetDisplayImage(m_pGrayImage);
    if (m_pGrayWnd->GetSafeHwnd() != nullptr) m_pGrayWnd->Redraw();
}

void CColorToGrayScaleDlg::ApplyColorFilterAll(CColorCheck* const* buttons, int count) { FilterColors(-1, buttons, count); }

void CColorToGrayScaleDlg::ApplyColorFilterOne(int index)
{
    if (index < 0 || index >= static_cast<int>(m_filterColors.size()) || m_pImagePage == nullptr) return;
    FilterColors(index, m_pImagePage->GetButtonList(), m_pImagePage->GetButtonCount());
}

void CColorToGrayScaleDlg::ShowUnfiltered()
{
    m_pSourceWnd->SetDisplayImage(m_pSourceImage);
    RebuildGrayImage();
    RedrawPreviews();
}
