/*
 * Loads, filters and stores the picture of a sheet's main page and drives the colour buttons of
 * its nested page. Data runs from the source picture to a reduced copy, then to a filtered copy,
 * and from there to the processed picture that the derived page makes. The button page reports
 * clicks to the main page, which reads the button states back when it filters. The two pages hold
 * plain pointers to each other, and much of the code accepts a missing partner or a missing
 * window. Because the image windows borrow their pictures, a new picture is handed to its window
 * before the old one is deleted.
 */
#include "dialogs/ImageFilterPage.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "display/PreviewFileDialog.h"
#include "framework/DlgInputCmd.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/afx_message_box.h"
#include "platform/mfc/afx_module_state.h"
#include "project/RasterImage.h"
#include "project/Rop.h"
#include "resources/dialog_templates.h"
#include "resources/pictures.h"

namespace {

// The first view of a picture: its larger side this many pixels.
constexpr float firstViewPixels = 275.0f;

// A new 24-bit copy of `image`; null when the copy holds no picture.
CRasterImage* CopyOf(const CxImage& image)
{
    // The caller owns the returned copy and must delete it.
    auto* copy = new CRasterImage;
    copy->Copy(image);
    if (!copy->IsValid()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// The distance is taken in space, so a tilted rectangle still gives its true sides: (0, 0, 0) to
// (3, 4, 0) is 5.
double Distance(const double a[3], const double b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The fourth byte of RGBQUAD is left out, so two pixels that differ only there count as one
// colour.
bool SameColour(const RGBQUAD& a, const RGBQUAD& b)
{
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed;
}

} // namespace

void CopyToField(wchar_t* field, const CString& text)
{
    // wcsncpy writes no terminator when the text fills the space it is given, so the last
    // character of the field is set by hand. The field must hold ROP_NAME_CHARS characters.
    std::wcsncpy(field, static_cast<LPCWSTR>(text), ROP_NAME_CHARS - 1);
    field[ROP_NAME_CHARS - 1] = L'\0';
}

// ---- The colour buttons ----

IMPLEMENT_DYNAMIC(CColorButtonPage, CChildPropertyPage)

BEGIN_MESSAGE_MAP(CColorButtonPage, CChildPropertyPage)
ON_BN_CLICKED(IDC_RELIEF_FILTER_OFF, OnFilterOff)
ON_BN_CLICKED(IDC_RELIEF_FILTER_ON, OnFilterOn)
ON_CONTROL_RANGE(BN_CLICKED, IDC_RELIEF_COLOR_FIRST, IDC_RELIEF_COLOR_LAST, OnColorButton)
END_MESSAGE_MAP()

CColorButtonPage::CColorButtonPage(UINT templateId) : CChildPropertyPage(templateId) {}

CColorButtonPage::~CColorButtonPage() = default;

void CColorButtonPage::ExchangeColorButtons(CDataExchange* exchange)
{
    // The ids must be consecutive: button 0 is 1318 and button 31 is 1349. OnColorButton turns an
    // id back into an index by the same rule.
    for (int i = 0; i < FILTER_COLOR_BUTTONS; ++i)
        DDX_Control(exchange, static_cast<int>(IDC_RELIEF_COLOR_FIRST) + i, m_colorButtons[i]);
    // The radio exchange yields the position within the group, so off is 0 and on is 1, the values
    // the two filter handlers set.
    DDX_Radio(exchange, IDC_RELIEF_FILTER_OFF, m_filterOn);
}

void CColorButtonPage::InitColorButtons()
{
    // Clearing first keeps a repeated call from listing the buttons twice. The pointers refer to
    // members of this page and are good for as long as it lives.
    m_buttonList.clear();
    for (CColorCheck& button : m_colorButtons) {
        m_buttonList.push_back(&button);
        button.SetButtonStyle(BS_OWNERDRAW | WS_TABSTOP, TRUE);
        button.SetColor(0);
    }
}

bool CColorButtonPage::IsButtonChecked(int index) const
{
    return index >= 0 && index < FILTER_COLOR_BUTTONS && m_colorButtons[index].GetCheck() == 1;
}

void CColorButtonPage::ReleaseButtons()
{
    // A button without a window takes the released state straight into its field.
    for (CColorCheck& button : m_colorButtons)
        if (button.GetSafeHwnd() != nullptr)
            button.SetCheck(0);
        else
            button.m_nChecked = 0;
}

void CColorButtonPage::SetColorButtons(const ColorArray& colors)
{
    const int count = static_cast<int>(colors.size());
    for (int i = 0; i < FILTER_COLOR_BUTTONS; ++i) {
        CColorCheck& button = m_colorButtons[i];
        if (i < count) {
            const RGBQUAD& c = colors[static_cast<size_t>(i)];
            button.SetColor(RGB(c.rgbRed, c.rgbGreen, c.rgbBlue));
        }
        // A hidden button keeps its last colour and its check; only its visibility changes here.
        if (button.GetSafeHwnd() != nullptr) button.ShowWindow(i < count ? SW_SHOW : SW_HIDE);
    }
    if (GetSafeHwnd() != nullptr) {
        Invalidate(TRUE);
        UpdateWindow();
    }
}

void CColorButtonPage::OnFilterOff()
{
    m_filterOn = 0;
    if (m_pFilterOwner != nullptr) m_pFilterOwner->ShowUnfiltered();
    // The buttons are disabled but not released, so their presses count again when the filter is
    // switched on.
    for (CColorCheck& button : m_colorButtons)
        if (button.GetSafeHwnd() != nullptr) button.EnableWindow(FALSE);
}

void CColorButtonPage::OnFilterOn()
{
    m_filterOn = 1;
    for (CColorCheck& button : m_colorButtons)
        if (button.GetSafeHwnd() != nullptr) button.EnableWindow(TRUE);
    // The owner comes last because preparing the filter recolours the buttons and applies their
    // states.
    if (m_pFilterOwner != nullptr) m_pFilterOwner->PrepareColorFilter();
}

void CColorButtonPage::OnColorButton(UINT id)
{
    const int index = static_cast<int>(id) - static_cast<int>(IDC_RELIEF_COLOR_FIRST);
    if (index < 0 || index >= FILTER_COLOR_BUTTONS) return;
    // An owner-drawn button does not toggle by itself, so the click is turned into a state here.
    // This must come before the owner is called, since the owner reads the new state.
    m_colorButtons[index].SetCheck(m_colorButtons[index].GetCheck() == 1 ? 0 : 1);
    if (m_pFilterOwner != nullptr) m_pFilterOwner->ApplyColorFilterOne(index);
}

// ---- The main page ----

IMPLEMENT_DYNAMIC(CImageFilterPage, CChildPropertyPage)

BEGIN_MESSAGE_MAP(CImageFilterPage, CChildPropertyPage)
ON_WM_PAINT()
END_MESSAGE_MAP()

CImageFilterPage::CImageFilterPage(UINT templateId)
    : CChildPropertyPage(templateId), m_pSourceWnd(new COpenGL), m_pProcessedWnd(new COpenGL)
{
    // RestoreFilter presses a button only for a 1, so -1 leaves every button alone until a derived
    // page fills in loaded states.
    std::fill(std::begin(m_filterStates), std::end(m_filterStates), -1);
}

CImageFilterPage::~CImageFilterPage()
{
    // The windows only borrow the pictures: they let go of them before anything is freed.
    for (COpenGL* window : {m_pSourceWnd, m_pProcessedWnd}) {
        window->SetDisplayImage(nullptr);
        if (window->GetSafeHwnd() != nullptr) window->DestroyWindow();
        delete window;
    }
    delete m_pSourceImage;
    delete m_pProcessedImage;
    delete m_pReducedImage;
    delete m_pFilteredImage;
}

bool CImageFilterPage::LoadPicture(CRasterImage* image)
{
    if (image == nullptr || !image->IsValid()) return false;
    // The caller's own picture is raised in place, and the copies below are taken from the result.
    if (image->GetBpp() != 24) image->IncreaseBpp(24);
    if (image->GetWidth() == 0 || image->GetHeight() == 0) return false;
    CRasterImage* source = CopyOf(*image);
    // Both copies are made before any member changes, so a failure leaves the page with its old
    // pictures.
    CRasterImage* processed = source != nullptr ? CopyOf(*source) : nullptr;
    if (processed == nullptr) {
        delete source;
        return false;
    }
    m_pSourceWnd->SetDisplayImage(source);
    m_pProcessedWnd->SetDisplayImage(processed);
    delete m_pSourceImage;
    delete m_pProcessedImage;
    m_pSourceImage = source;
    m_pProcessedImage = processed;
    // The larger side sets the zoom: a picture of 550 by 400 gets 275 / 550 = 0.5 and shows as 275
    // by 200. The zero-size test above keeps the divisor from being 0.
    const float zoom = firstViewPixels / static_cast<float>(std::max(processed->GetWidth(), processed->GetHeight()));
    m_pSourceWnd->SetZoom(zoom);
    m_pProcessedWnd->SetZoom(zoom);
    // The processed picture is still a plain copy of the source here; the derived page now turns
    // it into its own result.
    RebuildProcessed();
    return true;
}

bool CImageFilterPage::OpenPicture()
{
    const CString filter = CString(L"All Files (*.bmp;*.jpg;*.gif)| *.bmp;*.jpg;*.gif|") +
                           L"Bitmap (*.bmp)| *.bmp|" + L"JPEG (*.jpg)| *.jpg|" + L"GIF (*.gif)| *.gif|";
    CPreviewFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
    if (dialog.DoModal() != IDOK) return false;
    const CString path = dialog.GetPathName();
    CRasterImage* source = nullptr;
    // The strict comparison leaves room for the terminator in the block's field, so an accepted
    // path is never cut by CopyToField. A longer path is not even tried.
    if (path.GetLength() < ROP_NAME_CHARS) {
        source = new CRasterImage;
        // The tests run in order, and the depth is raised only for a picture that has loaded, has
        // a size and is not 24 bits yet.
        if (!source->Load(static_cast<LPCWSTR>(path)) || !source->IsValid() || source->GetWidth() == 0 ||
            source->GetHeight() == 0 || (source->GetBpp() != 24 && !source->IncreaseBpp(24))) {
            delete source;
            source = nullptr;
        }
    }
    CRasterImage* processed = source != nullptr ? CopyOf(*source) : nullptr;
    if (processed == nullptr) {
        // Nothing changes: the page keeps the picture it had.
        delete source;
        const CString reason = path.GetLength() < ROP_NAME_CHARS ? L"could not be read" : L"has too long a path";
        AfxMessageBox(CString(L"The picture \"") + path + L"\" " + reason + L".", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_imagePath = path;
    Invalidate(TRUE);
    UpdateWindow();
    m_fileName = dialog.GetFileName();
    // The windows take the new pictures before the old ones are deleted, so neither is left
    // pointing at freed memory.
    m_pSourceWnd->SetDisplayImage(source);
    m_pProcessedWnd->SetDisplayImage(processed);
    delete m_pSourceImage;
    delete m_pProcessedImage;
    m_pSourceImage = source;
    m_pProcessedImage = processed;
    if (m_pButtonPage != nullptr && m_pButtonPage->m_filterOn != 0) {
        // The old colour list names the old picture's colours: the buttons let go and the reduction is made
        // again for this one.
        m_pButtonPage->ReleaseButtons();
        // Preparing the filter applies the button states, which is why the release has to come
        // first. It also rebuilds the processed picture, so RebuildProcessed is needed only in the
        // other branch.
        PrepareColorFilter();
    } else {
        RebuildProcessed();
    }
    FitPreviews();
    m_pSourceImage->GetDpi(m_xDpi, m_yDpi);
    return true;
}

void CImageFilterPage::StorePicture(CRasterImage*& blockImage, wchar_t* pathField) const
{
    // An empty path means no picture was opened here, and the path already in the block stays.
    if (!m_imagePath.IsEmpty()) CopyToField(pathField, m_imagePath);
    if (m_pProcessedImage != nullptr && m_pSourceImage != nullptr) {
        // The block gets a copy of its own: the commit's worker never sees the page's pictures.
        if (blockImage == nullptr) blockImage = new CRasterImage;
        // The source is stored rather than the filtered or processed picture, so both can be made
        // again from it with the stored button states.
        blockImage->Copy(*m_pSourceImage);
    }
}

void CImageFilterPage::StoreFilterStates(int32_t& count, int32_t* states) const
{
    count = static_cast<int32_t>(m_filterColors.size());
    // With three colours and only button 1 pressed, the count is 3 and the states are 0, 1, 0,
    // followed by -1 to the end.
    std::fill(states, states + FILTER_COLOR_BUTTONS, -1);
    for (int i = 0; i < static_cast<int>(m_filterColors.size()) && i < FILTER_COLOR_BUTTONS; ++i)
        states[i] = m_pButtonPage != nullptr && m_pButtonPage->IsButtonChecked(i) ? 1 : 0;
}

void CImageFilterPage::CreatePreviews(UINT sourceBox, UINT processedBox)
{
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    const struct {
        COpenGL* window;
        UINT placeholder;
        UINT id;
    } windows[] = {{m_pSourceWnd, sourceBox, 0}, {m_pProcessedWnd, processedBox, 1}};
    for (const auto& w : windows) {
        CRect rect;
        if (CWnd* box = GetDlgItem(static_cast<int>(w.placeholder))) {
            box->GetWindowRect(&rect);
            // The placeholder's rectangle comes in screen coordinates, while a child window is
            // created in those of its parent.
            ScreenToClient(&rect);
        }
        w.window->Create(nullptr, nullptr, style, rect, this, w.id);
    }
}

bool CImageFilterPage::PlaceToolBar(UINT toolBarId)
{
    // The tool bar resource must be looked up in this module rather than in the host's.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM) ||
        !m_toolBar.LoadToolBar(toolBarId))
        return false;
    CRect client, rest;
    GetClientRect(&client);
    // The query moves nothing and only returns the area the bar would leave. With a client area of
    // 400 by 300 and a bar 28 high, the rest starts at 28 and is 272 high, so the controls move
    // down 28 and the page grows by 300 - 272 = 28.
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST, reposQuery, &rest, &client);
    const CPoint offset(rest.left - client.left, rest.top - client.top);
    for (CWnd* child = GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
        // The bar is a child too, and moving it with the controls would leave its place empty.
        if (child->GetSafeHwnd() == m_toolBar.GetSafeHwnd()) continue;
        CRect rect;
        child->GetWindowRect(&rect);
        ScreenToClient(&rect);
        rect.OffsetRect(offset);
        child->MoveWindow(&rect, FALSE);
    }
    CRect window;
    GetWindowRect(&window);
    window.right += client.Width() - rest.Width();
    window.bottom += client.Height() - rest.Height();
    // The page is itself a child window, so MoveWindow expects its parent's coordinates.
    if (CWnd* parent = GetParent()) parent->ScreenToClient(&window);
    MoveWindow(&window, FALSE);
    // No pane fills what is left: the previews keep their places (the source window is child 0).
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST);
    m_toolBar.EnableToolTips(TRUE);
    m_toolBar.EnableTrackingToolTips(TRUE);
    return true;
}

void CImageFilterPage::RestoreFilter()
{
    if (m_pButtonPage == nullptr) return;
    // The switch is replayed first because Filter On builds the colour list that the button states
    // refer to. The stored presses come after it and therefore need the second application below.
    // When no colour list exists, that last call returns at once.
    if (m_pButtonPage->m_filterOn != 0)
        m_pButtonPage->OnFilterOn();
    else
        m_pButtonPage->OnFilterOff();
    for (int i = 0; i < FILTER_COLOR_BUTTONS && i < m_pButtonPage->GetButtonCount(); ++i)
        if (m_filterStates[i] == 1) m_pButtonPage->GetButtonList()[i]->SetCheck(1);
    ApplyColorFilterAll(m_pButtonPage->GetButtonList(), m_pButtonPage->GetButtonCount());
}

void CImageFilterPage::OnPaint()
{
    {
        // Constructing and destroying the paint context validates the page; without it Windows
        // would keep sending WM_PAINT. Its scope ends before the previews are drawn.
        CPaintDC dc(this);
    }
    RedrawPreviews();
}

void CImageFilterPage::RedrawPreviews()
{
    if (m_pProcessedWnd->GetSafeHwnd() != nullptr) m_pProcessedWnd->Redraw();
    if (m_pSourceWnd->GetSafeHwnd() != nullptr) m_pSourceWnd->Redraw();
}

COpenGL* CImageFilterPage::OtherImageWindow(const COpenGL* window)
{
    if (window == m_pSourceWnd) return m_pProcessedWnd;
    if (window == m_pProcessedWnd) return m_pSourceWnd;
    // A window that is neither of the two has no partner.
    return nullptr;
}

void CImageFilterPage::FitPreviews()
{
    if (m_pSourceWnd->GetSafeHwnd() != nullptr) m_pSourceWnd->FitImage();
    if (m_pProcessedWnd->GetSafeHwnd() != nullptr) m_pProcessedWnd->FitImage();
}

void CImageFilterPage::ShowUnfiltered()
{
    // With the filter on, the source window shows the filtered picture, so the source has to be
    // handed back to it.
    m_pSourceWnd->SetDisplayImage(m_pSourceImage);
    RebuildProcessed();
    RedrawPreviews();
}

// ---- The colour filter ----

void CImageFilterPage::PrepareColorFilter()
{
    if (m_pSourceImage == nullptr) return;
    // The two working pictures are created at first use and then refilled, so switching the filter
    // on again allocates no new objects.
    if (m_pReducedImage == nullptr) m_pReducedImage = new CRasterImage;
    if (m_pFilteredImage == nullptr) m_pFilteredImage = new CRasterImage;
    m_pReducedImage->Copy(*m_pSourceImage);
    m_pReducedImage->DecreaseBpp(8, false, nullptr, FILTER_COLOR_BUTTONS);
    // Back at 24 bits, the pixels can be compared with the list as plain colours, though no more
    // than 32 different ones remain.
    m_pReducedImage->IncreaseBpp(24);
    // The filtered picture starts as a full copy, because filtering writes only the pixels whose
    // colour is in the list.
    m_pFilteredImage->Copy(*m_pReducedImage);
    m_filterColors.clear();
    CReliefObject relief;
    relief.CollectColors(m_pReducedImage, m_filterColors);
    // The reduction keeps at most 32 colours; a button stands for each.
    if (m_filterColors.size() > static_cast<size_t>(FILTER_COLOR_BUTTONS)) m_filterColors.resize(FILTER_COLOR_BUTTONS);
    if (m_pButtonPage != nullptr) {
        m_pButtonPage->SetColorButtons(m_filterColors);
        ApplyColorFilterAll(m_pButtonPage->GetButtonList(), m_pButtonPage->GetButtonCount());
    }
    // Filtering returns early when the colour list is empty, so the processed window is given its
    // picture here as well.
    m_pProcessedWnd->SetDisplayImage(m_pProcessedImage);
    if (m_pProcessedWnd->GetSafeHwnd() != nullptr) m_pProcessedWnd->Redraw();
}

void CImageFilterPage::FilterColors(int index, CColorCheck* const* buttons, int buttonCount)
{
    if (m_filterColors.empty() || m_pReducedImage == nullptr || m_pFilteredImage == nullptr) return;
    // The smaller of the two sizes bounds the loop, so no pixel outside either picture is touched.
    const long width = static_cast<long>(std::min(m_pReducedImage->GetWidth(), m_pFilteredImage->GetWidth()));
    const long height = static_cast<long>(std::min(m_pReducedImage->GetHeight(), m_pFilteredImage->GetHeight()));
    const int count = static_cast<int>(m_filterColors.size());
    bool removed[FILTER_COLOR_BUTTONS] = {};
    // The states are read once, before the pixel loop. The list is cut to 32 when it is built,
    // which keeps i inside the array; a colour without a button stays false and is kept.
    for (int i = 0; i < count && i < buttonCount; ++i) removed[i] = buttons[i] != nullptr && buttons[i]->GetCheck() == 1;
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            // The colour is read from the reduced picture, which filtering never changes. The
            // filtered one may already be black here, and a released button could not bring its
            // colour back from that.
            const RGBQUAD c = m_pReducedImage->GetPixelColor(x, y, false);
            // An index of -1 runs through the whole list, while 5 tests colour 5 alone and leaves
            // pixels of other colours as earlier calls made them.
            for (int i = index < 0 ? 0 : index; i < (index < 0 ? count : index + 1); ++i) {
                if (!SameColour(c, m_filterColors[static_cast<size_t>(i)])) continue;
                m_pFilteredImage->SetPixelColor(x, y, removed[i] ? RGBQUAD{0, 0, 0, 0} : m_filterColors[static_cast<size_t>(i)]);
                break;
            }
        }
    }
    m_pSourceWnd->SetDisplayImage(m_pFilteredImage);
    if (m_pSourceWnd->GetSafeHwnd() != nullptr) m_pSourceWnd->Redraw();
    // This runs after the pixel loop because the derived page makes its picture from the finished
    // filtered one. The processed window is drawn only after that.
    ProcessedFromFiltered();
    m_pProcessedWnd->SetDisplayImage(m_pProcessedImage);
    if (m_pProcessedWnd->GetSafeHwnd() != nullptr) m_pProcessedWnd->Redraw();
}

void CImageFilterPage::ApplyColorFilterAll(CColorCheck* const* buttons, int count) { FilterColors(-1, buttons, count); }

void CImageFilterPage::ApplyColorFilterOne(int index)
{
    // The limit is the list's length, not 32, and a negative index is refused so that it cannot
    // reach FilterColors as the mark for all colours.
    if (index < 0 || index >= static_cast<int>(m_filterColors.size()) || m_pButtonPage == nullptr) return;
    FilterColors(index, m_pButtonPage->GetButtonList(), m_pButtonPage->GetButtonCount());
}

// ---- What the size pages share ----

bool PickRectangle(CWnd* page, double first[3], double third[3], double* width, double* height)
{
    auto* command = new CDlgRectInputCmd(0, page->GetTopLevelParent());
    const CRhinoCommand::result result = command->GetRectangle();
    // The getter has returned and the sheet is restored: the pick is read here, only when it succeeded.
    double corners[4][3] = {};
    // The corners live in the command object, so they are copied out before it is deleted. The
    // deletion comes before the result is tested, so a cancelled pick frees the object too.
    command->GetCorners(corners[0], corners[1], corners[2], corners[3]);
    delete command;
    if (result != CRhinoCommand::success) return false;
    // Corners 0 and 2 are opposite each other. Corner 1 serves only to measure the sides, and
    // corner 3 is not used.
    for (int k = 0; k < 3; ++k) {
        first[k] = corners[0][k];
        third[k] = corners[2][k];
    }
    *width = Distance(corners[0], corners[1]);
    *height = Distance(corners[1], corners[2]);
    return true;
}

double SpinStep(double value, double step, double floor, const NMHDR* header)
{
    // Only the sign of the delta counts, not its size. From 0.3 with a step of 0.5 and a floor of
    // 0.1, a step down gives -0.2 and so returns 0.1. The header must belong to an up-down
    // notification, since it is read as one unchecked.
    const double stepped = reinterpret_cast<const NMUPDOWN*>(header)->iDelta < 0 ? value + step : value - step;
    return stepped < floor ? floor : stepped;
}
