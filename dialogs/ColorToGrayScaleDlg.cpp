/*
 * Runs the page on which a picture is turned into a grey relief image, and carries its settings
 * between a relief parameter block and the controls. LoadFrom copies the block into members,
 * DoDataExchange moves members to and from the controls, and StoreTo writes the members back into
 * a block. The image page supplies colour weights and filter buttons, while the parameters page
 * receives the relief's sizes; either pointer may be null and is tested before use. Reset, invert
 * and filter changes meet in RebuildGrayImage, which makes the grey picture anew from the source
 * picture.
 */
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

// The project of the command handler's current operation, when it has one with its workspace block.
Rop* CurrentProject()
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    Rop* current = handler != nullptr ? handler->GetCurrentOperation() : nullptr;
    Rop* project = current != nullptr && handler->opman != nullptr ? handler->opman->FindProject(current) : nullptr;
    // A project without a workspace block counts as none, so callers can read the workspace after
    // one null test.
    return project != nullptr && project->workspace != nullptr ? project : nullptr;
}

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
    // RebuildGrayImage reads weights and button states through this pointer, and the base class is
    // handed the same page so that both work with one set of buttons.
    m_pImagePage = page;
    SetButtonPage(page);
}

// ---- Loading and storing ----

void CColorToGrayScaleDlg::LoadFrom(RopReliefParams* block)
{
    if (block == nullptr) return;
    m_invert = block->invertColor;
    // A mode outside 0 to 3 falls back to 0, so a stored 7 becomes Create and the value is a valid
    // position in the mode list.
    m_combineMode = block->combineMode >= 0 && block->combineMode <= 3 ? block->combineMode : 0;
    std::copy(std::begin(block->filterFlags), std::begin(block->filterFlags) + RELIEF_COLOR_BUTTONS, m_filterStates);
    m_name = CString(block->name);

    // Flags, mode and name are already taken over at this point, so they hold even when the
    // picture can't be loaded; only the sizing below is skipped.
    if (!LoadPicture(block->image)) return;

    double xDpi = 0.0, yDpi = 0.0;
    m_pSourceImage->GetDpi(xDpi, yDpi);
    // Sizes are filled in only while both are still 0; a single non-zero side counts as already
    // set and is kept.
    if (m_pParamsPage == nullptr || m_pParamsPage->m_sizeX != 0.0 || m_pParamsPage->m_sizeY != 0.0) return;
    if (xDpi == 0.0 || yDpi == 0.0) {
        FitSizesToProject();
        return;
    }
    Rop* project = CurrentProject();
    if (project == nullptr) return;
    m_pParamsPage->m_sizeX = project->workspace->width;
    m_pParamsPage->m_sizeY = project->workspace->length;
    m_aspectRatio = static_cast<double>(m_pSourceImage->GetWidth()) / static_cast<double>(m_pSourceImage->GetHeight());
    if (m_aspectRatio != 0.0 && block->keepAspect != 0) {
        if (m_aspectRatio >= 1.0)
            m_pParamsPage->m_sizeY = m_pParamsPage->m_sizeX / m_aspectRatio;
        else
            m_pParamsPage->m_sizeX = m_aspectRatio * m_pParamsPage->m_sizeY;
    }
}

void CColorToGrayScaleDlg::FitSizesToProject()
{
    if (m_pSourceImage == nullptr || m_pParamsPage == nullptr) return;
    const double width = static_cast<double>(m_pSourceImage->GetWidth());
    const double height = static_cast<double>(m_pSourceImage->GetHeight());
    m_aspectRatio = width / height;
    const Rop* project = CurrentProject();
    const RopWorkspaceParams* workspace = project != nullptr ? project->workspace : nullptr;
    if (workspace != nullptr && workspace->width > 0.0 && workspace->length > 0.0) {
        // The largest rectangle of the picture's shape that the project holds.
        const double scale = std::min(workspace->width / width, workspace->length / height);
        m_pParamsPage->m_sizeX = width * scale;
        m_pParamsPage->m_sizeY = height * scale;
        // The empty text replaces a note left by an earlier picture that had no project to fit
        // into.
        m_pParamsPage->SetSizeNote(L"");
    } else {
        m_pParamsPage->m_sizeX = width;
        m_pParamsPage->m_sizeY = height;
        m_pParamsPage->SetSizeNote(L"The picture has no resolution and there is no project to fit it into: it "
                                   L"is sized at one pixel a unit.");
    }
}

void CColorToGrayScaleDlg::StoreTo(RopReliefParams* block)
{
    if (block == nullptr) return;
    // A property page has no window until it is first shown, and UpdateData needs one. FALSE
    // copies members to controls, so edits reach the block only if UpdateData(TRUE) brought them
    // into the members beforehand.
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
    // On saving, a name that is too long makes this call throw, so nothing after it runs: m_name
    // and m_combineMode keep their old values, while m_invert has already been read.
    DDV_MaxChars(exchange, name, ROP_NAME_CHARS - 1);
    m_name = name;
    if (exchange->m_bSaveAndValidate) {
        const int entry = m_typeBox.GetCurSel();
        // GetCurSel gives -1 when nothing is selected, and the previous mode then stays.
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
        // LoadString has to look in this module's own resources. The enclosing block ends the
        // switch as soon as the texts are loaded.
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        for (int i = 0; i < 4; ++i) {
            CString text;
            text.LoadString(modeStrings[i]);
            // InsertString puts each text at the given position even in a sorting list, which
            // keeps position and mode value the same number.
            m_typeBox.InsertString(i, text);
        }
    }
    // A selection made before the list had entries doesn't take, so the mode is selected once they
    // are in.
    m_typeBox.SetCurSel(m_combineMode);
    // Typing stops at the length DoDataExchange accepts, one less than the field to leave room for
    // the terminating null.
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
    // Without a processed picture the base class's OnOK is not reached, though the controls have
    // been read.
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
    // Client rows 97 to 375 move the focus, which also takes it away from a control being edited.
    if (point.y > previewTop && point.y < previewBottom && m_pSourceWnd->GetSafeHwnd() != nullptr)
        m_pSourceWnd->SetFocus();
    Default();
}

// ---- Commands ----

void CColorToGrayScaleDlg::OnOpenRasterImage()
{
    if (OpenPicture()) {
        m_aspectRatio = static_cast<double>(m_pSourceImage->GetWidth()) / static_cast<double>(m_pSourceImage->GetHeight());
        if (m_pParamsPage != nullptr) {
            if (m_xDpi != 0.0 && m_yDpi != 0.0) {
                // Pixels divided by resolution give the size: 600 pixels at 300 dots make 2.
                m_pParamsPage->m_sizeX = m_pSourceImage->GetWidth() / m_xDpi;
                m_pParamsPage->m_sizeY = m_pSourceImage->GetHeight() / m_yDpi;
                m_pParamsPage->SetSizeNote(L"");
            } else {
                // The sizes of the picture before would give this one another shape.
                FitSizesToProject();
            }
            // Before that page has a window the new sizes just wait in its members.
            if (m_pParamsPage->GetSafeHwnd() != nullptr) m_pParamsPage->UpdateData(FALSE);
        }
        UpdateData(FALSE);
    }
    if (m_toolBar.GetSafeHwnd() != nullptr) m_toolBar.Invalidate();
}

void CColorToGrayScaleDlg::OnReset()
{
    if (m_pImagePage == nullptr) return;
    // Equal weights of 255 are also what RebuildGrayImage uses when there is no image page.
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
    // Reads the invert box into m_invert, which the rebuild uses. A refused name ends the handler
    // here with the preview unchanged.
    if (!UpdateData(TRUE)) return;
    // Made again as the builder will make it: with unequal weights 255 minus the grey shown is not the grey of
    // the inverted colours.
    RebuildGrayImage();
    RedrawPreviews();
    UpdateData(FALSE);
}

// ---- Grey preview and colour filter ----

void CColorToGrayScaleDlg::RebuildGrayImage()
{
    if (m_pSourceImage == nullptr || m_pProcessedImage == nullptr) return;
    const int filterOn = m_pImagePage != nullptr && m_pImagePage->m_filterOn != 0 ? 1 : 0;
    // Pressed buttons remove their colours; before the colour list is made nothing is removed.
    int32_t flags[RELIEF_FILTER_COLOURS] = {};
    // Bounded by the array as well as by the colour list; flags beyond the list's end stay 0.
    for (int i = 0; i < RELIEF_FILTER_COLOURS && i < static_cast<int>(m_filterColors.size()); ++i)
        flags[i] = m_pImagePage != nullptr && m_pImagePage->IsButtonChecked(i) ? 1 : 0;
    // The filter reduces the grey picture itself: it starts as the source, as the builder's working copy does.
    if (filterOn != 0) m_pProcessedImage->Copy(*m_pSourceImage);
    CReliefObject relief;
    relief.SetSourceImage(m_pSourceImage);
    relief.SetGrayImage(m_pProcessedImage);
    if (m_pImagePage != nullptr)
        relief.SetWeights(static_cast<int32_t>(m_pImagePage->m_red), static_cast<int32_t>(m_pImagePage->m_green),
                          static_cast<int32_t>(m_pImagePage->m_blue));
    else
        relief.SetWeights(255, 255, 255);
    // On failure the processed window keeps the image it was last given.
    if (!relief.MakeReliefGray(filterOn, flags, m_invert)) return;
    m_pProcessedWnd->SetDisplayImage(m_pProcessedImage);
    if (filterOn != 0 && m_pProcessedWnd->GetSafeHwnd() != nullptr) m_pProcessedWnd->Redraw();
}

void CColorToGrayScaleDlg::ProcessedFromFiltered() { RebuildGrayImage(); }
