/*
 * Runs a tabbed sheet of pages: it builds a dialog template in memory around the largest page,
 * makes the window from it and then works through messages. Clicks, tab changes and the PSM_*
 * messages meet in SheetProc, which calls the Press and ShowPage methods; these ask the pages
 * through NotifyPage, where 0 means consent. The order of m_pages must match the order of the
 * tabs, since one index, m_active, serves both. m_modified holds the pages with unapplied changes
 * and alone decides whether Apply is enabled. Pages are held as plain pointers and are not deleted
 * here.
 */
#include <algorithm>

#include "platform/mfc/CPropertyPage.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afx_module_state.h"

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
ON_WM_CLOSE()
END_MESSAGE_MAP()

namespace {

inline constexpr LPCWSTR sheetClass = L"KestrovaPropertySheet";

// The sheet's layout in dialog units: a margin, the tab control around the pages, a row of 50 x 14 buttons.
constexpr short margin = 7;
constexpr short buttonWidth = 50;
constexpr short buttonHeight = 14;
constexpr short buttonGap = 4;
constexpr short tabExtraWidth = 6;   // the tab control's frame around the pages
constexpr short tabExtraHeight = 20; // its tab row and frame

void RegisterSheetClass()
{
    // The static's initializer runs once, at the first sheet, so the class is not registered again
    // for later ones. The result is not read: if registration failed, MakeSheet fails when it
    // creates the window.
    static const bool registered = [] {
        WNDCLASSW info{};
        info.lpfnWndProc = SheetProc;
        info.lpszClassName = sheetClass;
        return RegisterClassW(&info) != 0;
    }();
    (void)registered;
}

// Maps a PSBTN_* value to the command id of a button. Finish counts as OK; Back and Next give 0,
// which PSM_PRESSBUTTON ignores.
int ButtonFor(int button)
{
    switch (button) {
    case PSBTN_OK:
    case PSBTN_FINISH: return IDOK;
    case PSBTN_CANCEL: return IDCANCEL;
    case PSBTN_APPLYNOW: return ID_APPLY_NOW;
    case PSBTN_HELP: return ID_HELP;
    default: return 0;
    }
}

} // namespace

CPropertySheet::CPropertySheet() { Construct(static_cast<LPCWSTR>(nullptr)); }

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
{
    Construct(captionId, parent, selectPage);
}

CPropertySheet::CPropertySheet(LPCWSTR caption, CWnd* parent, UINT selectPage)
{
    Construct(caption, parent, selectPage);
}

CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::Construct(UINT captionId, CWnd* parent, UINT selectPage)
{
    CString caption;
    caption.LoadString(captionId);
    Construct(caption.GetString(), parent, selectPage);
}

void CPropertySheet::Construct(LPCWSTR caption, CWnd* parent, UINT selectPage)
{
    m_strCaption = caption;
    m_pParentWnd = parent;
    // Construct clears all flags, so PSH_HASHELP or PSH_NOAPPLYNOW must be set after it and before
    // the window is made, when MakeSheet picks the buttons.
    m_psh = PROPSHEETHEADERW{sizeof(PROPSHEETHEADERW), PSH_DEFAULT, nullptr, nullptr, nullptr, 0, selectPage};
    // The index is not checked here, as pages are usually added later; OnInitDialog falls back to
    // page 0 when it is out of range.
    m_active = static_cast<int>(selectPage);
}

// ---- Pages ----

void CPropertySheet::AddPage(CPropertyPage* page)
{
    // Null and a page already in the sheet are ignored. Only the pointer is stored, so the page
    // object must outlive its stay in the sheet.
    if (page == nullptr || GetPageIndex(page) >= 0) return;
    m_pages.push_back(page);
    m_psh.nPages = static_cast<UINT>(m_pages.size());
    if (m_hWnd != nullptr) {
        CTabCtrl* tabs = GetTabControl();
        if (tabs != nullptr) tabs->InsertItem(GetPageCount() - 1, page->GetCaption());
    }
}

void CPropertySheet::RemovePage(CPropertyPage* page) { RemovePage(GetPageIndex(page)); }

void CPropertySheet::RemovePage(int index)
{
    if (index < 0 || index >= GetPageCount()) return;
    CPropertyPage* page = m_pages[static_cast<std::size_t>(index)];
    // A neighbour is shown while the old indexes still hold, before the page leaves the list.
    // Removing active page 0 first shows page 1, and the correction of m_active below then makes
    // that 0.
    if (m_hWnd != nullptr && index == m_active && GetPageCount() > 1) ShowPage(index == 0 ? 1 : index - 1);
    m_pages.erase(m_pages.begin() + index);
    m_modified.erase(std::remove(m_modified.begin(), m_modified.end(), page), m_modified.end());
    // Keeps m_active on the same page after the indexes shift: with page 3 active, removing page 1
    // gives 2. For the last remaining page it stays at 0 rather than going to -1.
    if (m_active > index || m_active >= GetPageCount()) m_active = std::max(0, m_active - 1);
    m_psh.nPages = static_cast<UINT>(m_pages.size());
    if (m_hWnd != nullptr) {
        if (CTabCtrl* tabs = GetTabControl()) {
            tabs->DeleteItem(index);
            tabs->SetCurSel(m_active);
        }
        // Only the window is destroyed; the page object remains its owner's and may be added
        // again.
        if (page->m_hWnd != nullptr) page->DestroyWindow();
        UpdateApplyButton();
    }
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* page) const
{
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(m_active); }

int CPropertySheet::GetActiveIndex() const { return m_active; }

BOOL CPropertySheet::SetActivePage(int index)
{
    // This check also covers the overload taking a page, as GetPageIndex gives -1 for a page that
    // is not in the sheet.
    if (index < 0 || index >= GetPageCount()) return FALSE;
    if (m_hWnd == nullptr) {
        m_active = index;
        m_psh.nStartPage = static_cast<UINT>(index);
        return TRUE;
    }
    // With a window the change may be refused, either by the page being left or by the one to be
    // shown; before that, the index is simply remembered.
    return ::SendMessageW(m_hWnd, PSM_SETCURSEL, static_cast<WPARAM>(index), 0) != 0;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

CTabCtrl* CPropertySheet::GetTabControl() const
{
    return static_cast<CTabCtrl*>(FromHandle(reinterpret_cast<HWND>(::SendMessageW(m_hWnd, PSM_GETTABCONTROL, 0, 0))));
}

// ---- Making the sheet ----

BOOL CPropertySheet::MakeSheet(HWND owner, DWORD style, DWORD exStyle)
{
    RegisterSheetClass();
    // The pages' area: as large as the largest page template.
    short pageWidth = 0, pageHeight = 0;
    for (CPropertyPage* page : m_pages) {
        const DialogTemplate* found = page->FindTemplate();
        // One page without a template stops the whole sheet before a window is made, since its
        // size could not be counted in the layout.
        if (found == nullptr) return FALSE;
        pageWidth = std::max(pageWidth, found->cx);
        pageHeight = std::max(pageHeight, found->cy);
    }
    const short tabWidth = static_cast<short>(pageWidth + tabExtraWidth);
    const short tabHeight = static_cast<short>(pageHeight + tabExtraHeight);
    m_items.clear();
    m_items.push_back(DialogItemTemplate{
        WC_TABCONTROL, nullptr, WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | (m_bStacked ? TCS_MULTILINE : 0u), 0,
        margin, margin, tabWidth, tabHeight, static_cast<WORD>(AFX_IDC_TAB_CONTROL)});
    struct Button {
        int id;
        LPCWSTR text;
        bool present;
    };
    const Button buttons[] = {{IDOK, L"OK", true},
                              {IDCANCEL, L"Cancel", true},
                              {ID_APPLY_NOW, L"&Apply", !(m_psh.dwFlags & PSH_NOAPPLYNOW)},
                              {ID_HELP, L"Help", (m_psh.dwFlags & PSH_HASHELP) != 0}};
    int count = 0;
    for (const Button& b : buttons) count += b.present ? 1 : 0;
    const short rowWidth = static_cast<short>(count * buttonWidth + (count - 1) * buttonGap);
    // All sizes are dialog units. For pages of 200 x 100 and 180 x 140 the page area is 200 x 140
    // and the tab control 206 x 160. Three buttons take 3 * 50 + 2 * 4 = 158, so the sheet is 206
    // + 14 = 220 wide, the row starts at x = 220 - 7 - 158 = 55 and y = 7 + 160 + 7 = 174, and the
    // sheet is 174 + 14 + 7 = 195 high.
    const short width = static_cast<short>(std::max(tabWidth, rowWidth) + 2 * margin);
    const short rowTop = static_cast<short>(margin + tabHeight + margin);
    short x = static_cast<short>(width - margin - rowWidth);
    for (const Button& b : buttons) {
        if (!b.present) continue;
        const DWORD kind = b.id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        m_items.push_back(DialogItemTemplate{WC_BUTTON, b.text, kind | WS_VISIBLE | WS_TABSTOP, 0, x, rowTop,
                                             buttonWidth, buttonHeight, static_cast<WORD>(b.id)});
        x = static_cast<short>(x + buttonWidth + buttonGap);
    }
    // The template only points to the caption, the class name and the items, so m_items and
    // m_strCaption must not change until the window has been created.
    m_template = DialogTemplate{0,
                                style,
                                exStyle,
                                0,
                                0,
                                width,
                                static_cast<short>(rowTop + buttonHeight + margin),
                                m_strCaption.IsEmpty() ? nullptr : m_strCaption.GetString(),
                                sheetClass,
                                m_items.data(),
                                static_cast<int>(m_items.size())};
    // The hook ties this object to the window while it is being created, so that WM_INITDIALOG
    // already reaches the message map and SheetProc finds the sheet. It has to be removed right
    // after the call, whether or not that succeeded.
    AfxHookWindowCreate(this);
    HWND window = CreateDialogIndirectParamW(AfxGetInstanceHandle(), &m_template, owner, AfxDlgProc, 0);
    AfxUnhookWindowCreate();
    return window != nullptr;
}

INT_PTR CPropertySheet::DoModal()
{
    m_bModeless = FALSE;
    m_psh.dwFlags &= ~PSH_MODELESS;
    HWND owner = m_pParentWnd != nullptr ? m_pParentWnd->GetSafeHwnd() : nullptr;
    if (owner == nullptr) {
        CWnd* main = AfxGetMainWnd();
        owner = main != nullptr ? main->GetSafeHwnd() : nullptr;
    }
    // Remembers whether this call disabled the owner, so that an owner that was disabled before
    // stays so afterwards.
    const bool disabledOwner = owner != nullptr && ::IsWindowEnabled(owner);
    if (disabledOwner) ::EnableWindow(owner, FALSE);
    m_nModalResult = -1;
    // Set before the window exists, so that EndDialog called while the sheet is being initialized
    // is taken as the end of a modal sheet; the test after MakeSheet then skips the loop.
    m_nFlags |= WF_CONTINUEMODAL;
    if (MakeSheet(owner, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CONTEXTHELP, 0)) {
        if (m_nFlags & WF_CONTINUEMODAL) RunModalLoop(MLF_SHOWONIDLE);
        if (m_hWnd != nullptr) ::ShowWindow(m_hWnd, SW_HIDE);
    }
    m_nFlags &= ~(WF_CONTINUEMODAL | WF_MODALLOOP);
    if (disabledOwner) ::EnableWindow(owner, TRUE);
    if (m_hWnd != nullptr) ::DestroyWindow(m_hWnd);
    // Still -1 when MakeSheet failed, as only EndDialog or the modal loop's end would have
    // replaced it.
    return m_nModalResult;
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD exStyle)
{
    m_bModeless = TRUE;
    m_psh.dwFlags |= PSH_MODELESS;
    if (style == static_cast<DWORD>(-1))
        style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CONTEXTHELP | WS_VISIBLE;
    if (parent != nullptr) m_pParentWnd = parent;
    m_nModalResult = -1;
    return MakeSheet(parent != nullptr ? parent->GetSafeHwnd() : nullptr, style, exStyle);
}

LRESULT CPropertySheet::HandleInitDialog(WPARAM, LPARAM)
{
    if (HWND tabs = ::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL)) {
        RECT made{};
        ::GetWindowRect(tabs, &made);
        // Measured before the virtual OnInitDialog runs, because an override may shrink the tab
        // control before it calls the base; this is the height the base restores.
        m_tabHeight = made.bottom - made.top;
    }
    return OnInitDialog();
}

void CPropertySheet::SetTabControlHeight(int height)
{
    HWND tabs = ::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL);
    if (tabs == nullptr) return;
    CRect rect;
    ::GetWindowRect(tabs, &rect);
    // A signed difference moves everything below the tabs: going from 300 to 326 pixels gives 26,
    // and the buttons move down and the sheet grows by 26. A smaller height gives a negative
    // change and the reverse.
    const int change = height - rect.Height();
    if (change == 0) return;
    ::SetWindowPos(tabs, nullptr, 0, 0, rect.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW, ID_HELP}) {
        HWND button = ::GetDlgItem(m_hWnd, id);
        // Apply and Help are not made for every sheet, so a missing button is passed over.
        if (button == nullptr) continue;
        CRect place;
        ::GetWindowRect(button, &place);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(&place), 2);
        ::SetWindowPos(button, nullptr, place.left, place.top + change, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CRect sheet;
    ::GetWindowRect(m_hWnd, &sheet);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, sheet.Width(), sheet.Height() + change,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CPropertySheet::OnInitDialog()
{
    // A derived sheet may have made the tab control lower first, to tighten the layout: the pages lie in it, so
    // it takes back the height the largest page needs, and the buttons and the sheet follow.
    if (HWND made = ::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL)) {
        CRect now;
        ::GetWindowRect(made, &now);
        if (now.Height() < m_tabHeight) SetTabControlHeight(m_tabHeight);
    }
    CTabCtrl* tabs = GetTabControl();
    // Every page gets its tab now, but only the page shown below gets a window; the others wait
    // for ShowPage.
    for (int i = 0; i < GetPageCount(); ++i) tabs->InsertItem(i, m_pages[static_cast<std::size_t>(i)]->GetCaption());
    if (m_active < 0 || m_active >= GetPageCount()) m_active = 0;
    if (GetPageCount() > 0 && !ShowPage(m_active)) return FALSE;
    if (m_bModeless && !(m_psh.dwFlags & (PSH_WIZARD | PSH_WIZARD97))) {
        // A modeless sheet is driven by its owner: the standard buttons go.
        for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW}) {
            if (HWND button = ::GetDlgItem(m_hWnd, id)) {
                ::ShowWindow(button, SW_HIDE);
                ::EnableWindow(button, FALSE);
            }
        }
    }
    // The Apply button is made enabled, so it has to be brought in line with m_modified once here.
    UpdateApplyButton();
    return TRUE;
}

// Worked out anew for each page shown rather than stored, because the area changes with the tab
// control's height and with the number of tab rows. TCM_ADJUSTRECT with FALSE turns the control's
// outer rectangle into the part left for a page. Without a tab control, pages fill the whole
// client area.
CRect CPropertySheet::PageArea() const
{
    HWND tabs = ::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL);
    CRect area;
    if (tabs == nullptr) {
        ::GetClientRect(m_hWnd, &area);
        return area;
    }
    ::GetWindowRect(tabs, &area);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(&area), 2);
    ::SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    return area;
}

// The steps are ordered so that a failure leaves the old page in place: the new page is created,
// placed and asked while still hidden, and only after it accepts is the old one hidden and
// m_active changed. The page being left is not asked here; callers that need its consent call
// LeaveActivePage first.
BOOL CPropertySheet::ShowPage(int index)
{
    CPropertyPage* page = GetPage(index);
    if (page == nullptr) return FALSE;
    if (page->m_hWnd == nullptr) {
        if (!page->CreatePage(m_hWnd)) return FALSE;
        // A new window fills in the controls itself (OnInitDialog); the first OnSetActive does nothing more.
        page->m_bFirstSetActive = TRUE;
        // Must come before PageArea, which would otherwise give the area without the added room.
        MakeRoomForGrownPage(page);
    }
    const CRect area = PageArea();
    ::SetWindowPos(page->m_hWnd, HWND_TOP, area.left, area.top, area.Width(), area.Height(), SWP_NOACTIVATE);
    if (NotifyPage(page, PSN_SETACTIVE) != 0) return FALSE;
    for (CPropertyPage* other : m_pages)
        if (other != page && other->m_hWnd != nullptr) ::ShowWindow(other->m_hWnd, SW_HIDE);
    ::ShowWindow(page->m_hWnd, SW_SHOW);
    m_active = index;
    HWND tabs = ::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL);
    // The selection already matches after a click on a tab, but not after PSM_SETCURSEL or a
    // refused apply. TCM_SETCURSEL sends no TCN_SELCHANGE, so this does not lead back into
    // ShowPage.
    if (tabs != nullptr && ::SendMessageW(tabs, TCM_GETCURSEL, 0, 0) != index)
        ::SendMessageW(tabs, TCM_SETCURSEL, index, 0);
    return TRUE;
}

// Compares the page's window with its template's size, so it only works right after CreatePage.
// Once ShowPage has stretched the page over the page area, a small page would look as if it had
// grown.
void CPropertySheet::MakeRoomForGrownPage(CPropertyPage* page)
{
    const DialogTemplate* found = page->FindTemplate();
    HWND tabs = ::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL);
    if (found == nullptr || tabs == nullptr) return;
    CRect made(0, 0, found->cx, found->cy);
    ::MapDialogRect(page->m_hWnd, &made);
    CRect now;
    ::GetWindowRect(page->m_hWnd, &now);
    const int grown = now.Height() - made.Height();
    if (grown <= 0) return;
    CRect tab;
    ::GetWindowRect(tabs, &tab);
    SetTabControlHeight(tab.Height() + grown);
}

LRESULT CPropertySheet::NotifyPage(CPropertyPage* page, UINT code, LPARAM lParam) const
{
    // A page without a window answers 0, which every caller takes as consent. Pages never shown,
    // or a sheet without pages, therefore cannot block OK, Cancel or a change of tab.
    if (page == nullptr || page->m_hWnd == nullptr) return 0;
    // The sheet is named as sender because CPropertyPage::OnNotify ignores these codes from
    // windows other than the page and its parent. The record may live on the stack, as
    // SendMessageW returns only after the page has answered.
    PSHNOTIFY notify{{m_hWnd, 0, code}, lParam};
    return ::SendMessageW(page->m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

bool CPropertySheet::LeaveActivePage() { return NotifyPage(GetActivePage(), PSN_KILLACTIVE) == 0; }

// Asks the pages in tab order and stops at the first refusal; pages before it have already applied
// and are not undone. PSNRET_INVALID_NOCHANGEPAGE, the refusal CPropertyPage gives, also brings
// the refusing page to the front.
bool CPropertySheet::ApplyAll(bool closing)
{
    // A copy, so that a page adding or removing pages while it applies does not invalidate the
    // loop.
    const std::vector<CPropertyPage*> pages = m_pages;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const LRESULT answer = NotifyPage(pages[i], PSN_APPLY, closing ? TRUE : FALSE);
        if (answer == PSNRET_INVALID || answer == PSNRET_INVALID_NOCHANGEPAGE) {
            if (answer == PSNRET_INVALID_NOCHANGEPAGE && m_hWnd != nullptr) ShowPage(static_cast<int>(i));
            return false;
        }
    }
    return true;
}

void CPropertySheet::PressOK()
{
    // The active page must be read first, since OnApply works on the members that PSN_KILLACTIVE
    // fills. A refusal at either step leaves the sheet open and m_modified as it was.
    if (!LeaveActivePage() || !ApplyAll(true)) return;
    m_modified.clear();
    // Done before Finish, which may destroy the window. A sheet nested in a page stays open and
    // needs its Apply button disabled.
    UpdateApplyButton();
    Finish(IDOK);
}

void CPropertySheet::Finish(int result)
{
    // A sheet inside a page is part of that page's window: pressing its OK or Cancel applies or resets its pages
    // and leaves it to the page, whose own life ends it.
    if (m_bModeless && (GetStyle() & WS_CHILD))
        m_nModalResult = result;
    else
        EndDialog(result);
}

void CPropertySheet::PressCancel()
{
    // Only the active page is asked whether to cancel; after its consent, each page with a window
    // is told to reset.
    if (NotifyPage(GetActivePage(), PSN_QUERYCANCEL) != 0) return;
    const std::vector<CPropertyPage*> pages = m_pages;
    for (CPropertyPage* page : pages) NotifyPage(page, PSN_RESET);
    Finish(IDCANCEL);
}

void CPropertySheet::PressApply()
{
    if (!LeaveActivePage() || !ApplyAll(false)) return;
    m_modified.clear();
    UpdateApplyButton();
    // The page shown goes on being edited.
    NotifyPage(GetActivePage(), PSN_SETACTIVE);
}

void CPropertySheet::UpdateApplyButton()
{
    if (m_hWnd == nullptr) return;
    if (HWND apply = ::GetDlgItem(m_hWnd, ID_APPLY_NOW)) ::EnableWindow(apply, m_modified.empty() ? FALSE : TRUE);
}

void CPropertySheet::EndDialog(int result)
{
    m_nModalResult = result;
    // Either flag marks a modal sheet, whose window DoModal destroys after the loop. Destroying it
    // here would take it away while the loop still runs.
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL))
        EndModalLoop(result);
    else if (m_hWnd != nullptr)
        ::DestroyWindow(m_hWnd);
}

void CPropertySheet::PressButton(int button)
{
    ::SendMessageW(m_hWnd, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
}

void CPropertySheet::SetTitle(LPCWSTR caption, UINT)
{
    // Kept as well as shown, because MakeSheet takes the title from this member when the sheet is
    // made later or again.
    m_strCaption = caption;
    if (m_hWnd != nullptr) ::SetWindowTextW(m_hWnd, caption);
}

void CPropertySheet::MapDialogRect(LPRECT rect) const { ::MapDialogRect(m_hWnd, rect); }

void CPropertySheet::OnClose()
{
    // A modeless sheet goes at once, without PSN_QUERYCANCEL or PSN_RESET to its pages. For a
    // modal one, the default dialog handling turns the close into an IDCANCEL command, which ends
    // in PressCancel.
    if (m_bModeless)
        DestroyWindow();
    else
        Default();
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg)
{
    // Only keyboard messages are offered to the dialog navigation, for Tab, Enter, Escape and the
    // mnemonics. TRUE from IsDialogMessageW means the key has been dealt with and must not be
    // dispatched again.
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
    // A sheet inside a page leaves the keyboard to the outermost sheet, whose navigation enters it.
    if (GetStyle() & WS_CHILD) return FALSE;
    return ::IsDialogMessageW(m_hWnd, msg);
}

LRESULT SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* sheet = DYNAMIC_DOWNCAST(CPropertySheet, CWnd::FromHandlePermanent(window));
    // Covers messages that arrive when no CPropertySheet is attached to the window, such as those
    // sent before the object is tied to it.
    if (sheet == nullptr) return DefDlgProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(static_cast<DWORD_PTR>(wParam))) {
        case IDOK: sheet->PressOK(); return 0;
        case IDCANCEL: sheet->PressCancel(); return 0;
        case ID_APPLY_NOW: sheet->PressApply(); return 0;
        case ID_HELP: sheet->NotifyPage(sheet->GetActivePage(), PSN_HELP); return 0;
        default: break;
        }
        break;
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom != static_cast<UINT_PTR>(AFX_IDC_TAB_CONTROL)) break;
        // TRUE makes the tab control keep its old selection, so the answer is the reverse of
        // LeaveActivePage. After consent TCN_SELCHANGE follows, and ShowPage can run without
        // asking again.
        if (header->code == TCN_SELCHANGING) return sheet->LeaveActivePage() ? FALSE : TRUE;
        if (header->code == TCN_SELCHANGE) {
            const int chosen = static_cast<int>(::SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0));
            // The control has already moved its selection by now. If the new page cannot be shown,
            // m_active still names the old one and the selection is set back to it.
            if (!sheet->ShowPage(chosen)) ::SendMessageW(header->hwndFrom, TCM_SETCURSEL, sheet->m_active, 0);
            return 0;
        }
        break;
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
        CPropertyPage* page = nullptr;
        for (CPropertyPage* p : sheet->m_pages)
            if (p->m_hWnd == reinterpret_cast<HWND>(wParam)) page = p;
        if (page == nullptr) return 0;
        auto& modified = sheet->m_modified;
        // Erasing before adding keeps at most one entry for a page, however often it reports a
        // change. With two changed pages, Apply stays enabled until both have been applied or have
        // withdrawn.
        modified.erase(std::remove(modified.begin(), modified.end(), page), modified.end());
        if (message == PSM_CHANGED) modified.push_back(page);
        sheet->UpdateApplyButton();
        return 0;
    }
    case PSM_QUERYSIBLINGS:
        // Loops over a copy, as a page may change the list while answering. The page that asked is
        // queried too if it has a window.
        for (CPropertyPage* page : std::vector<CPropertyPage*>(sheet->m_pages))
            if (page->m_hWnd != nullptr)
                if (const LRESULT answer = ::SendMessageW(page->m_hWnd, PSM_QUERYSIBLINGS, wParam, lParam))
                    return answer;
        return 0;
    case PSM_PRESSBUTTON: {
        const int id = ButtonFor(static_cast<int>(wParam));
        // Sent as a command rather than to the button, so it works even where the button is hidden
        // or disabled, as in a modeless sheet, and passes through the message maps like a click.
        if (id != 0)
            ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(window, id)));
        return 0;
    }
    case PSM_SETCURSEL: {
        int index = static_cast<int>(wParam);
        // A page pointer in lParam takes precedence over the index in wParam; a page not in the
        // sheet becomes -1 and is refused below.
        if (lParam != 0) index = sheet->GetPageIndex(reinterpret_cast<CPropertyPage*>(lParam));
        if (index < 0 || index >= sheet->GetPageCount()) return FALSE;
        // Selecting the page already active succeeds without PSN_KILLACTIVE, so its controls are
        // neither read nor checked.
        if (index == sheet->m_active) return TRUE;
        if (!sheet->LeaveActivePage()) return FALSE;
        return sheet->ShowPage(index);
    }
    case PSM_GETTABCONTROL: return reinterpret_cast<LRESULT>(::GetDlgItem(window, AFX_IDC_TAB_CONTROL));
    case PSM_GETCURRENTPAGEHWND: {
        CPropertyPage* page = sheet->GetActivePage();
        return reinterpret_cast<LRESULT>(page != nullptr ? page->m_hWnd : nullptr);
    }
    case PSM_APPLY: sheet->PressApply(); return TRUE;
    case PSM_SETTITLEW: ::SetWindowTextW(window, reinterpret_cast<LPCWSTR>(lParam)); return 0;
    default: break;
    }
    return DefDlgProcW(window, message, wParam, lParam);
}
