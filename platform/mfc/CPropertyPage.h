#pragma once
// Property sheets and pages: a sheet shows one page at a time under a row of
// tabs, with OK, Cancel, Apply and (with PSH_HASHELP) Help buttons.
//
// A page's window is made the first time its tab is shown; its values are
// members of the page object, so they live without the window: a page never
// shown keeps the values it was given. Changing tabs asks the page being left
// to read its controls (OnKillActive, which refuses the change when a value is
// not valid), then shows the new one (OnSetActive). OK reads the active page,
// then lets every page with a window apply (OnApply, OnOK) and ends the
// sheet; Cancel lets every page with a window reset (OnReset, OnCancel) and
// ends it; Apply applies and keeps the sheet, and is enabled only while a
// page has told the sheet it changed (SetModified). A modal sheet ends its
// modal loop; a top-level modeless sheet destroys its window; a sheet nested
// in a page (a child window) keeps it, as part of the page. A modeless sheet hides
// and disables OK, Cancel and Apply when it is made.
//
// The sheet tells its pages what happens through WM_NOTIFY (PSN_*), and its
// pages and programs talk to it through PSM_* messages, as the common
// property sheet does.

#include <vector>

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CTabCtrl.h"

class CPropertySheet;

// ---- Sheet and page records ----
constexpr DWORD PSH_DEFAULT = 0x00000000;
constexpr DWORD PSH_PROPTITLE = 0x00000001;
constexpr DWORD PSH_PROPSHEETPAGE = 0x00000008;
constexpr DWORD PSH_WIZARD = 0x00000020;
constexpr DWORD PSH_NOAPPLYNOW = 0x00000080;
constexpr DWORD PSH_HASHELP = 0x00000200;
constexpr DWORD PSH_MODELESS = 0x00000400;
constexpr DWORD PSH_WIZARD97 = 0x01000000;

constexpr DWORD PSP_DEFAULT = 0x00000000;
constexpr DWORD PSP_USETITLE = 0x00000008;
constexpr DWORD PSP_HASHELP = 0x00000020;

// What the sheet is made with.
struct PROPSHEETHEADERW {
    DWORD dwSize;
    DWORD dwFlags; // PSH_*
    HWND hwndParent;
    HINSTANCE hInstance;
    LPCWSTR pszCaption;
    UINT nPages;
    UINT nStartPage;
};

// What a page is made with.
struct PROPSHEETPAGEW {
    DWORD dwSize;
    DWORD dwFlags; // PSP_*
    HINSTANCE hInstance;
    UINT pszTemplate; // the page's dialog template id
    LPCWSTR pszTitle; // the tab's caption with PSP_USETITLE
    LPARAM lParam;
};

// ---- Messages to a sheet ----
constexpr UINT PSM_SETCURSEL = WM_USER + 101;
constexpr UINT PSM_CHANGED = WM_USER + 104;
constexpr UINT PSM_QUERYSIBLINGS = WM_USER + 108;
constexpr UINT PSM_UNCHANGED = WM_USER + 109;
constexpr UINT PSM_APPLY = WM_USER + 110;
constexpr UINT PSM_SETTITLEW = WM_USER + 120;
constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;
constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;

constexpr int PSBTN_BACK = 0;
constexpr int PSBTN_NEXT = 1;
constexpr int PSBTN_FINISH = 2;
constexpr int PSBTN_OK = 3;
constexpr int PSBTN_APPLYNOW = 4;
constexpr int PSBTN_CANCEL = 5;
constexpr int PSBTN_HELP = 6;

// ---- Notifications to a page ----
constexpr UINT PSN_FIRST = 0U - 200U;
constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
constexpr UINT PSN_APPLY = PSN_FIRST - 2;
constexpr UINT PSN_RESET = PSN_FIRST - 3;
constexpr UINT PSN_HELP = PSN_FIRST - 5;
constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;
constexpr LRESULT PSNRET_NOERROR = 0;
constexpr LRESULT PSNRET_INVALID = 1;
constexpr LRESULT PSNRET_INVALID_NOCHANGEPAGE = 2;

// A notification to a page: lParam TRUE for PSN_APPLY when the sheet closes.
struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
};

// ---- Control ids of a sheet ----
constexpr int AFX_IDC_TAB_CONTROL = 12320;
constexpr int ID_APPLY_NOW = 12321;
constexpr int ID_HELP = 9;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage();
    // A page on dialog template `templateId`; its tab reads string `captionId`, else the template's caption.
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    ~CPropertyPage() override;
    void Construct(UINT templateId, UINT captionId = 0);

    // Tells the sheet the page's values changed (Apply becomes enabled) or no longer differ.
    void SetModified(BOOL changed = TRUE);
    // Sends PSM_QUERYSIBLINGS to the sheet: every page with a window is asked until one answers non-zero.
    LRESULT QuerySiblings(WPARAM wParam, LPARAM lParam);

    // The page becomes the one shown; FALSE keeps it from being shown. The first time the controls were
    // filled by OnInitDialog; later ones write the members into the controls.
    virtual BOOL OnSetActive();
    // The page stops being shown (or OK or Apply is pressed): reads and checks the controls; FALSE refuses.
    virtual BOOL OnKillActive();
    // Apply or OK: OnOK; FALSE keeps the sheet open.
    virtual BOOL OnApply();
    // Cancel: OnCancel.
    virtual void OnReset();
    void OnOK() override;
    void OnCancel() override;
    // Cancel asks first; FALSE keeps the sheet open.
    virtual BOOL OnQueryCancel();
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // The tab's caption.
    CString GetCaption() const;

    PROPSHEETPAGEW m_psp{};
    CString m_strCaption;
    BOOL m_bFirstSetActive = TRUE;

private:
    friend class CPropertySheet;
    // Makes the page's window as a child of the sheet; FALSE when its template is missing or a control fails.
    BOOL CreatePage(HWND sheet);
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet();
    explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit CPropertySheet(LPCWSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;
    void Construct(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    void Construct(LPCWSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);

    // ---- Pages ----
    void AddPage(CPropertyPage* page);
    void RemovePage(CPropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(CPropertyPage* page) const;
    // The page shown; before the window exists, the page that will be shown first.
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);
    CTabCtrl* GetTabControl() const;

    // ---- Running ----
    // Runs the sheet modally; IDOK or IDCANCEL (-1 when it could not be made).
    virtual INT_PTR DoModal();
    // Makes the sheet modeless (style -1: a captioned pop-up, shown); FALSE when it could not be made.
    virtual BOOL Create(CWnd* parent = nullptr, DWORD style = static_cast<DWORD>(-1), DWORD exStyle = 0);
    // Ends a modal sheet with `result`; destroys a modeless one's window.
    void EndDialog(int result);
    // Presses a button (PSBTN_*), as a click would.
    void PressButton(int button);
    void SetTitle(LPCWSTR caption, UINT style = 0);
    // Whether the tabs stand in rows (TRUE, the default) or one scrolling row.
    void EnableStackedTabs(BOOL stacked) { m_bStacked = stacked; }
    void MapDialogRect(LPRECT rect) const;

    virtual BOOL OnInitDialog();
    BOOL PreTranslateMessage(MSG* msg) override;

    PROPSHEETHEADERW m_psh{};
    CString m_strCaption;
    CWnd* m_pParentWnd = nullptr;
    BOOL m_bStacked = TRUE;
    BOOL m_bModeless = FALSE;

protected:
    // Makes the tab control `height` pixels high, its width kept; the standard buttons move down (up) and the
    // sheet grows (shrinks) by as much.
    void SetTabControlHeight(int height);
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    friend LRESULT SheetProc(HWND, UINT, WPARAM, LPARAM);
    // Builds the sheet's own template (tab control and buttons around the largest page) and makes the window.
    BOOL MakeSheet(HWND owner, DWORD style, DWORD exStyle);
    // Shows page `index` (making its window the first time) without asking the current one.
    BOOL ShowPage(int index);
    // The rectangle pages fill, in the sheet's client coordinates.
    CRect PageArea() const;
    // A page that grew taller than its template while it opened (a tool bar made room for itself above its
    // controls) gets the room: the tab control grows by as much, the buttons and the sheet with it.
    void MakeRoomForGrownPage(CPropertyPage* page);
    // Sends a PSN_* notification to a page with a window; its answer.
    LRESULT NotifyPage(CPropertyPage* page, UINT code, LPARAM lParam = 0) const;
    bool LeaveActivePage();
    bool ApplyAll(bool closing);
    void PressOK();
    void PressCancel();
    // Ends the sheet after OK or Cancel was pressed: a modal loop ends, a top-level modeless sheet's window goes,
    // a sheet inside a page stays with the page.
    void Finish(int result);
    void PressApply();
    void UpdateApplyButton();

    std::vector<CPropertyPage*> m_pages;
    std::vector<CPropertyPage*> m_modified;
    int m_active = 0;
    std::vector<DialogItemTemplate> m_items; // the sheet's own controls
    int m_tabHeight = 0;                     // the tab control's height in pixels as made, around the largest page
    DialogTemplate m_template{};
};

// The window procedure of sheets: what the common property sheet does with what the message maps leave.
LRESULT SheetProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam);
