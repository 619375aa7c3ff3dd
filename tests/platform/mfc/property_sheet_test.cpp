// Property sheets: pages whose values live without their windows, the order of a tab change, Apply, nested
// sheets and pressing buttons.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/afxwin.h"

namespace {

// Script lines name controls by these numbers: "set 1015 4.5" writes into the idPageHeight edit. A
// number changed here must be changed in the script texts as well.
constexpr int idPageHeight = 1015;
constexpr int idPageName = 1016;
constexpr int idPageInvert = 1318;
constexpr int idPlaceholder = 6039;
constexpr int idInnerA = 1020;
constexpr int idInnerB = 1021;

constexpr DWORD pageStyle = WS_CHILD | WS_CAPTION | DS_CONTROL;

// The group box lacks WS_VISIBLE because it only marks a place: ReliefPage reads its rectangle and
// puts the nested sheet there.
const DialogItemTemplate reliefItems[] = {
    {WC_EDIT, nullptr, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 7, 7, 40, 14, idPageHeight},
    {WC_BUTTON, L"", BS_GROUPBOX, 0, 7, 30, 150, 60, idPlaceholder},
};
const DialogItemTemplate filterItems[] = {
    {WC_BUTTON, L"Invert", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 7, 7, 60, 10, idPageInvert},
};
const DialogItemTemplate nameItems[] = {
    {WC_EDIT, nullptr, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 7, 7, 80, 14, idPageName},
};
const DialogItemTemplate innerAItems[] = {
    {WC_EDIT, nullptr, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 7, 7, 40, 14, idInnerA},
};
const DialogItemTemplate innerBItems[] = {
    {WC_EDIT, nullptr, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 7, 7, 40, 14, idInnerB},
};

// Lines such as "tab Filter" pick a page by the caption given here. The last number is the length
// of the item array and must follow it, as 2 does for reliefItems.
const DialogTemplate pageTemplates[] = {
    {7001, pageStyle, 0, 0, 0, 170, 100, L"Relief", nullptr, reliefItems, 2},
    {7002, pageStyle, 0, 0, 0, 170, 100, L"Filter", nullptr, filterItems, 1},
    {7003, pageStyle, 0, 0, 0, 170, 100, L"Name", nullptr, nameItems, 1},
    {7004, pageStyle, 0, 0, 0, 120, 40, L"Inner A", nullptr, innerAItems, 1},
    {7005, pageStyle, 0, 0, 0, 120, 40, L"Inner B", nullptr, innerBItems, 1},
};
const ResourceString noPageStrings[] = {{1, L"unused"}};
const ResourceModule testModule{noPageStrings, 1, pageTemplates, static_cast<int>(std::size(pageTemplates))};

// One log serves all pages and sheets, so its entries show the order of calls across objects.
// Tests clear it again after Create to drop the entries of the first activation.
std::vector<std::string>& PageLog()
{
    static std::vector<std::string> log;
    return log;
}

// A page that logs its activation.
class LoggingPage : public CPropertyPage {
public:
    LoggingPage(UINT templateId, const char* name) : CPropertyPage(templateId), m_name(name) {}
    BOOL OnSetActive() override
    {
        PageLog().push_back(m_name + " OnSetActive");
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override
    {
        // Written before the base class decides, so a page that refuses to be left still leaves
        // this entry in the log.
        PageLog().push_back(m_name + " OnKillActive");
        return CPropertyPage::OnKillActive();
    }
    BOOL OnApply() override
    {
        // Logging first puts this entry ahead of what the base call sets off: "relief OnApply"
        // precedes "innerA OnKillActive", which comes from the nested sheet.
        PageLog().push_back(m_name + " OnApply");
        return CPropertyPage::OnApply();
    }

private:
    std::string m_name;
};

// Serves both nested pages; only the template, the edit's id and the log name differ. The id must
// be that of the edit in the given template, or the exchange finds no control.
class InnerPage : public LoggingPage {
public:
    InnerPage(UINT templateId, int id, const char* name) : LoggingPage(templateId, name), m_id(id) {}
    void DoDataExchange(CDataExchange* exchange) override { DDX_Text(exchange, m_id, value); }
    int value = 0;

private:
    int m_id;
};

// The first page: a height, and a sheet of two inner pages in its placeholder.
class ReliefPage : public LoggingPage {
public:
    ReliefPage() : LoggingPage(7001, "relief") {}
    BOOL OnInitDialog() override
    {
        // The base call comes first and loads height into the edit while the nested sheet has no
        // window yet.
        LoggingPage::OnInitDialog();
        // The pages are added before Create, which needs a first page to show.
        nested.AddPage(&innerA);
        nested.AddPage(&innerB);
        // WS_EX_CONTROLPARENT lets keyboard navigation in the outer dialog reach the controls
        // inside the nested sheet.
        if (!nested.Create(this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CONTROLPARENT)) return FALSE;
        CRect place;
        GetDlgItem(idPlaceholder)->GetWindowRect(&place);
        // GetWindowRect gives screen coordinates, but a child window is placed in its parent's
        // client coordinates.
        ScreenToClient(&place);
        // With SWP_NOSIZE the two zeros are ignored, and the nested sheet keeps the size that
        // Create gave it.
        nested.SetWindowPos(nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    void DoDataExchange(CDataExchange* exchange) override
    {
        DDX_Text(exchange, idPageHeight, height);
        // Saving this page also saves the inner page on show. Only that one is asked, since an
        // inner page that was never shown has no window to read.
        if (exchange->m_bSaveAndValidate && nested.GetSafeHwnd() != nullptr) nested.GetActivePage()->UpdateData(TRUE);
    }
    void OnOK() override
    {
        // The nested sheet gets its OK before the base class finishes this page's, so the inner
        // values are stored by the time the outer page is done.
        if (nested.GetSafeHwnd() != nullptr) nested.PressButton(PSBTN_OK);
        LoggingPage::OnOK();
    }
    // The starting value doubles as the expected one after Cancel, which must leave it untouched.
    double height = 0.2;
    CPropertySheet nested;
    InnerPage innerA{7004, idInnerA, "innerA"};
    InnerPage innerB{7005, idInnerB, "innerB"};
};

class FilterPage : public LoggingPage {
public:
    FilterPage() : LoggingPage(7002, "filter") {}
    void DoDataExchange(CDataExchange* exchange) override { DDX_Check(exchange, idPageInvert, invert); }
    int invert = 0;
};

class NamePage : public LoggingPage {
public:
    NamePage() : LoggingPage(7003, "name") {}
    void DoDataExchange(CDataExchange* exchange) override { DDX_Text(exchange, idPageName, name); }
    CString name = L"Relief";
};

// A sheet that logs the tab control's notifications before it handles them.
class LoggingSheet : public CPropertySheet {
public:
    LoggingSheet() : CPropertySheet(L"Relief Parameters") {}

protected:
    // FALSE tells the message map that the notification is not finished, so it goes on to
    // CPropertySheet, which does the real work. TRUE would stop it here and the page would not
    // change.
    BOOL OnChanging(UINT, NMHDR*, LRESULT*)
    {
        PageLog().push_back("TCN_SELCHANGING");
        return FALSE;
    }
    BOOL OnChanged(UINT, NMHDR*, LRESULT*)
    {
        PageLog().push_back("TCN_SELCHANGE");
        return FALSE;
    }
    DECLARE_MESSAGE_MAP()
};

// Only the outer sheet is of this class. A tab change in the nested sheet, a plain CPropertySheet,
// therefore logs page entries but no TCN_ entries.
BEGIN_MESSAGE_MAP(LoggingSheet, CPropertySheet)
ON_NOTIFY_EX(TCN_SELCHANGING, AFX_IDC_TAB_CONTROL, OnChanging)
ON_NOTIFY_EX(TCN_SELCHANGE, AFX_IDC_TAB_CONTROL, OnChanged)
END_MESSAGE_MAP()

class PropertySheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PageLog().clear();
        m_previousResources = AfxGetResourceHandle();
        // The page templates exist only in testModule, so it must be current before a test creates
        // the sheet.
        AfxSetResourceHandle(&testModule);
        m_previousSource = ScriptSetLineSource(&lines);
        sheet.AddPage(&relief);
        sheet.AddPage(&filter);
        sheet.AddPage(&name);
    }
    void TearDown() override
    {
        // The window goes first, while the pages, the line source and the test resources are still
        // in place; the messages this leaves behind are then run before those are put back.
        if (sheet.GetSafeHwnd() != nullptr) sheet.DestroyWindow();
        ScriptRunToQuiescence();
        ScriptSetLineSource(m_previousSource);
        AfxSetResourceHandle(m_previousResources);
    }
    // Runs a dialog line as a script does, then lets the thread settle.
    void Run(const wchar_t* text)
    {
        ScriptLine line;
        std::wstring reason;
        // ASSERT_TRUE leaves only Run, not the test that called it, so the test goes on after a
        // line that cannot be split.
        ASSERT_TRUE(ScriptSplitLine(text, &line.words, &reason));
        EXPECT_TRUE(ScriptRunDialogLine(line, &reason)) << std::string(reason.begin(), reason.end());
        ScriptRunToQuiescence();
    }

    ScriptLineQueue lines;
    ReliefPage relief;
    FilterPage filter;
    NamePage name;
    // Declared after the pages, so it is destroyed before the pages it was given.
    LoggingSheet sheet;

private:
    HINSTANCE m_previousResources = nullptr;
    ScriptLineSource* m_previousSource = nullptr;
};

} // namespace

TEST_F(PropertySheetTest, AModelessSheetShowingOnlyItsFirstPageHandsBackEveryPagesValuesOnOk)
{
    // Filter and Name are never shown in this test, so these values must come back without having
    // passed through a control.
    filter.invert = 1;
    name.name = L"Given";
    ASSERT_TRUE(sheet.Create());
    EXPECT_NE(relief.GetSafeHwnd(), nullptr);
    EXPECT_EQ(filter.GetSafeHwnd(), nullptr);
    EXPECT_EQ(name.GetSafeHwnd(), nullptr);
    // The modeless sheet's own buttons are gone: its owner drives it.
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(sheet.GetSafeHwnd(), IDOK)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(sheet.GetSafeHwnd(), IDOK)));
    Run(L"set 1015 4.5");
    Run(L"set 1020 12");
    sheet.PressButton(PSBTN_OK);
    ScriptRunToQuiescence();
    EXPECT_EQ(sheet.GetSafeHwnd(), nullptr);
    EXPECT_DOUBLE_EQ(relief.height, 4.5);
    EXPECT_EQ(relief.innerA.value, 12); // the nested sheet's shown page
    EXPECT_EQ(relief.innerB.value, 0);  // never shown: as given
    EXPECT_EQ(filter.invert, 1);
    EXPECT_STREQ(name.name, L"Given");
    EXPECT_TRUE(lines.failures.empty());
}

TEST_F(PropertySheetTest, ATabChangeAsksThePageLeftThenShowsTheNewOne)
{
    ASSERT_TRUE(sheet.Create());
    PageLog().clear();
    Run(L"tab Filter");
    // The old page is asked between the two notifications, and the new page becomes active only
    // after the second.
    EXPECT_EQ(PageLog(), (std::vector<std::string>{"TCN_SELCHANGING", "relief OnKillActive", "TCN_SELCHANGE",
                                               "filter OnSetActive"}));
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_NE(filter.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(relief.IsWindowVisible());
    // The tick reaches invert only when the page is left: "tab 2" makes Filter save, and the last
    // check of the test finds 1.
    Run(L"check 1318");
    Run(L"tab 2");
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    // A value that is not valid keeps the page: the change is refused.
    Run(L"tab 0");
    Run(L"set 1015 wide");
    PageLog().clear();
    // "wide" is not a number, so the exchange fails in relief's OnKillActive. No TCN_SELCHANGE
    // follows, the index stays 0, and the message box shows up as a printed line.
    Run(L"tab 1");
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(PageLog(), (std::vector<std::string>{"TCN_SELCHANGING", "relief OnKillActive"}));
    EXPECT_EQ(lines.printed, (std::vector<std::wstring>{L"message: Enter a number."}));
    EXPECT_EQ(filter.invert, 1);
}

// The nested sheet's tabs by mouse and keys: a click on "Inner B" shows it and leaves the keyboard on the tabs
// (its page, made then, would take it for its edit); Ctrl+Tab then goes back to "Inner A", the right arrow on.
TEST_F(PropertySheetTest, NestedTabsChangeByAClickAndKeepTheKeyboardForCtrlTabAndTheArrows)
{
    ASSERT_TRUE(sheet.Create());
    HWND tabs = ::GetDlgItem(relief.nested.GetSafeHwnd(), AFX_IDC_TAB_CONTROL);
    ASSERT_NE(tabs, nullptr);
    RECT second{};
    // Index 1 is the second tab. The rectangle is in the tab control's client coordinates, which
    // mouse messages use too, so its middle can be posted without conversion.
    ASSERT_TRUE(::SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
    const LPARAM at = MAKELPARAM((second.left + second.right) / 2, (second.top + second.bottom) / 2);
    PageLog().clear();
    ::PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(tabs, WM_LBUTTONUP, 0, at);
    ScriptRunToQuiescence();
    EXPECT_EQ(relief.nested.GetActiveIndex(), 1);
    EXPECT_NE(relief.innerB.GetSafeHwnd(), nullptr);
    EXPECT_EQ(PageLog(), (std::vector<std::string>{"innerA OnKillActive", "innerB OnSetActive"}));
    EXPECT_EQ(::GetFocus(), tabs);
    // Keys go down in the given order and up in reverse: Control down, Tab down, Tab up, Control
    // up. Control is thus still held when Tab is handled. Nothing is dispatched until all are
    // posted, so every message goes to the window that had the focus at the start.
    auto press = [](std::initializer_list<int> keys) {
        for (int key : keys) ::PostMessageW(::GetFocus(), WM_KEYDOWN, static_cast<WPARAM>(key), 1);
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
            ::PostMessageW(::GetFocus(), WM_KEYUP, static_cast<WPARAM>(*it), 0xC0000001);
        ScriptRunToQuiescence();
    };
    press({VK_CONTROL, VK_TAB});
    // With two pages, going on from index 1 wraps round to 0.
    EXPECT_EQ(relief.nested.GetActiveIndex(), 0);
    EXPECT_EQ(::GetFocus(), tabs);
    press({VK_RIGHT});
    EXPECT_EQ(relief.nested.GetActiveIndex(), 1);
    EXPECT_EQ(sheet.GetActiveIndex(), 0) << "the outer sheet keeps its page";
    EXPECT_TRUE(lines.failures.empty());
}

TEST_F(PropertySheetTest, ApplyStaysDisabledUntilAPageIsModified)
{
    ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
    const HWND apply = ::GetDlgItem(sheet.GetSafeHwnd(), ID_APPLY_NOW);
    ASSERT_NE(apply, nullptr);
    Run(L"set 1015 7");
    // Changing the edit is not enough: Apply is enabled by the page's own SetModified call.
    EXPECT_FALSE(::IsWindowEnabled(apply));
    relief.SetModified();
    EXPECT_TRUE(::IsWindowEnabled(apply));
    PageLog().clear();
    sheet.PressButton(PSBTN_APPLYNOW);
    EXPECT_DOUBLE_EQ(relief.height, 7.0);
    EXPECT_FALSE(::IsWindowEnabled(apply));
    EXPECT_NE(sheet.GetSafeHwnd(), nullptr); // Apply keeps the sheet
    // The page's OK applies the sheet nested in it, which stays in the page.
    EXPECT_EQ(PageLog(), (std::vector<std::string>{"relief OnKillActive", "relief OnApply", "innerA OnKillActive",
                                               "innerA OnApply", "relief OnSetActive"}));
    EXPECT_NE(relief.nested.GetSafeHwnd(), nullptr);
    // A second round shows that the nested sheet still works after an Apply: the 5 typed into its
    // edit arrives in innerA.value.
    Run(L"set 1020 5");
    relief.SetModified();
    sheet.PressButton(PSBTN_APPLYNOW);
    EXPECT_EQ(relief.innerA.value, 5);
}

TEST_F(PropertySheetTest, AModalSheetAnsweredByLinesEndsWithOkOrCancel)
{
    // DoModal does not return until the sheet ends, so its answers have to be queued beforehand;
    // the modal loop takes them in order.
    lines.Add(L"set 1015 9");
    lines.Add(L"tab Name");
    lines.Add(L"set 1016 Chosen");
    // 1 is IDOK, the id of the OK button; the second sheet below is ended by a button's caption
    // instead.
    lines.Add(L"click 1");
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_TRUE(lines.failures.empty());
    EXPECT_DOUBLE_EQ(relief.height, 9.0);
    EXPECT_STREQ(name.name, L"Chosen");

    LoggingSheet second;
    ReliefPage page;
    second.AddPage(&page);
    lines.Add(L"set 1015 3");
    lines.Add(L"click Cancel");
    EXPECT_EQ(second.DoModal(), IDCANCEL);
    // The typed 3 stays in the edit and is lost with the window, because Cancel does not save the
    // page.
    EXPECT_DOUBLE_EQ(page.height, 0.2);
    EXPECT_EQ(page.GetSafeHwnd(), nullptr);
}
