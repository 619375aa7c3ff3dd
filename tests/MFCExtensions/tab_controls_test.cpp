// Tab controls for dialogs that lay out their own controls: controls attached
// to tabs, shown and enabled with their tab, and the flat tab control's
// posted notice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MFCExtensions/CFlatTabCtrl.h"
#include "MFCExtensions/CSTabCtrl.h"
#include "ext_test_support.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/snap_support.h"
#include "platform/mfc/tool_tip_support.h"

namespace {

using ext_test::Joined;

using tip_test::RunLine;

// The script lines and expected logs spell these ids out as digits ("tab 700 1", "803 hide"), so a
// changed id must be changed in those strings too.
constexpr UINT idTabs = 700;
constexpr UINT idFlat = 710;
constexpr UINT idFirstButton = 801;
constexpr int buttonCount = 4;

const DialogTemplate tabsTemplate{4771, WS_POPUP | WS_CAPTION, 0, 10, 10, 260, 160, L"Tabs", nullptr, nullptr, 0};

// Null outside a running fixture, so a button that gets a message then records nothing. SetUp
// points it at the fixture's log and TearDown clears it once the dialog is gone.
std::vector<std::wstring>* spyLog = nullptr;

// A button that notes when it is shown, hidden, enabled or disabled.
class SpyButton : public CButton {
public:
    void Note(const wchar_t* what)
    {
        if (spyLog != nullptr) spyLog->push_back(std::to_wstring(GetDlgCtrlID()) + L" " + what);
    }
    // Windows sends WM_SHOWWINDOW and WM_ENABLE only when the state really changes, so hiding a
    // button that is already hidden leaves no entry in the log.
    void OnShowWindow(BOOL show, UINT) { Note(show ? L"show" : L"hide"); }
    void OnEnable(BOOL enable) { Note(enable ? L"enable" : L"disable"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SpyButton, CButton)
ON_WM_SHOWWINDOW()
ON_WM_ENABLE()
END_MESSAGE_MAP()

class TabsDialog : public CDialog {
public:
    TabsDialog() { InitModalIndirect(&tabsTemplate); }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // The three tabs must exist before SetUp attaches buttons, because attaching to an index
        // without a tab is refused. The valid indexes are 0 to 2.
        tabs.Create(WS_CHILD | WS_VISIBLE, CRect(5, 5, 305, 105), this, idTabs);
        for (LPCWSTR caption : {L"One", L"Two", L"Three"}) tabs.InsertItem(tabs.GetItemCount(), caption);
        // The buttons are children of the dialog and siblings of the tab control, laid over its
        // area: button 2 gets id 803 and spans x 110 to 155. Being siblings, they don't follow the
        // tab control's own enabling or hiding unless its code passes that on.
        for (int i = 0; i < buttonCount; ++i)
            buttons[i].Create(L"B", BS_PUSHBUTTON | WS_CHILD | WS_VISIBLE, CRect(10 + 50 * i, 40, 55 + 50 * i, 60),
                              this, idFirstButton + i);
        flat.Create(WS_CHILD | WS_VISIBLE, CRect(5, 120, 305, 160), this, idFlat);
        for (LPCWSTR caption : {L"Left", L"Right"}) flat.InsertItem(flat.GetItemCount(), caption);
        return TRUE;
    }
    void OnTabsChange(NMHDR*, LRESULT* r) { heard.push_back(L"tabs TCN_SELCHANGE"), *r = 0; }
    // Mapped so that a notification from the flat control reaching the dialog would appear in
    // `heard`; the flat control's test expects the posted message alone.
    void OnFlatChange(NMHDR*, LRESULT* r) { heard.push_back(L"flat TCN_SELCHANGE"), *r = 0; }
    LRESULT OnFlatPosted(WPARAM w, LPARAM l)
    {
        heard.push_back(L"posted " + std::to_wstring(w) + L" " + std::to_wstring(l));
        return 0;
    }
    // "1" for a visible and enabled button, "h" hidden, "d" disabled, "hd" both; one word per button.
    std::wstring States()
    {
        std::wstring text;
        // IsWindowVisible also needs every ancestor visible, so the words mean something only
        // after the dialog itself is shown. With tab 1 selected the result is "hd hd 1 1".
        for (SpyButton& b : buttons) {
            std::wstring state;
            if (!b.IsWindowVisible()) state += L"h";
            if (!b.IsWindowEnabled()) state += L"d";
            text += (text.empty() ? L"" : L" ") + (state.empty() ? std::wstring(L"1") : state);
        }
        return text;
    }

    CSTabCtrl tabs;
    CFlatTabCtrl flat;
    SpyButton buttons[buttonCount];
    std::vector<std::wstring> heard;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TabsDialog, CDialog)
ON_NOTIFY(TCN_SELCHANGE, idTabs, OnTabsChange)
ON_NOTIFY(TCN_SELCHANGE, idFlat, OnFlatChange)
ON_MESSAGE(CFlatTabCtrl::selectionMessage, OnFlatPosted)
END_MESSAGE_MAP()

class TabControlsTest : public snap_test::ScriptLinesTest {
protected:
    void SetUp() override
    {
        ScriptLinesTest::SetUp();
        spyLog = &log;
        ASSERT_TRUE(dialog.CreateIndirect(&tabsTemplate));
        dialog.ShowWindow(SW_SHOW);
        // Buttons 801 and 802 on tab 0, 803 on tab 1 and on tab 2, 804 on no tab.
        const struct {
            int button, tab;
        } attached[] = {{0, 0}, {1, 0}, {2, 1}, {2, 2}};
        for (const auto& a : attached) ASSERT_TRUE(dialog.tabs.AttachControlToTab(&dialog.buttons[a.button], a.tab));
        // Attaching hides buttons and so writes to the log; clearing it here leaves each test only
        // the changes it causes itself.
        ScriptRunToQuiescence();
        log.clear();
    }
    void TearDown() override
    {
        // The window goes while `spyLog` still points at a live log, since destroying the dialog
        // may still send messages to the buttons.
        dialog.DestroyWindow();
        ScriptRunToQuiescence();
        spyLog = nullptr;
        ScriptLinesTest::TearDown();
    }
    // Returns an empty string when every line ran; otherwise it stops at the first failure and
    // returns that line with its reason. Messages are drained after each line, so a posted notice
    // is handled before the next line or the caller's checks.
    std::wstring Run(const std::vector<std::wstring>& texts)
    {
        for (const std::wstring& text : texts) {
            const std::wstring failure = RunLine(text);
            if (!failure.empty()) return text + L": " + failure;
            ScriptRunToQuiescence();
        }
        return L"";
    }

    // Declared before `dialog` so that it is destroyed after it.
    std::vector<std::wstring> log;
    TabsDialog dialog;
};

} // namespace

TEST_F(TabControlsTest, AttachingHidesTheControlOnlyForATabTheControlHas)
{
    EXPECT_EQ(dialog.States(), L"h h h 1") << "attached controls wait for their tab";
    // The control's own selection is already tab 0 here, as the return value of the first
    // SetCurSel in a later test shows; the current tab is tracked separately and stays -1 until a
    // selection is made.
    EXPECT_EQ(dialog.tabs.GetCurrentTab(), -1) << "before the first selection";
    struct Case {
        int tab;
        BOOL attached;
    };
    // 3 is one past the last tab. The accepted case hides the button, so each round shows it again
    // first.
    const Case cases[] = {{3, FALSE}, {-1, FALSE}, {99, FALSE}, {2, TRUE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        SpyButton& spare = dialog.buttons[3];
        spare.ShowWindow(SW_SHOW);
        EXPECT_EQ(dialog.tabs.AttachControlToTab(&spare, c.tab), c.attached);
        EXPECT_EQ(spare.IsWindowVisible() != FALSE, c.attached == FALSE);
    }
    EXPECT_FALSE(dialog.tabs.AttachControlToTab(nullptr, 0));
}

TEST_F(TabControlsTest, TheSelectedTabsControlsAloneAreShownAndEnabled)
{
    struct Case {
        const char* what;
        std::vector<std::wstring> lines;
        const wchar_t* states;
        int current;
        const wchar_t* heard;
    };
    const Case cases[] = {
        {"the user picks the second tab", {L"tab 700 1"}, L"hd hd 1 1", 1, L"tabs TCN_SELCHANGE"},
        {"a control on two tabs shows on both",
         {L"tab 700 1", L"tab 700 Three"},
         L"hd hd 1 1",
         2,
         L"tabs TCN_SELCHANGE, tabs TCN_SELCHANGE"},
        {"back to the first", {L"tab 700 2", L"tab 700 0"}, L"1 1 hd 1", 0, L"tabs TCN_SELCHANGE, tabs TCN_SELCHANGE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new window with no current tab. The dialog object is reused, and
        // `heard` survives the rebuild, so it is cleared separately.
        TearDown();
        SetUp();
        dialog.heard.clear();
        ASSERT_EQ(Run(c.lines), L"");
        EXPECT_EQ(dialog.States(), c.states);
        EXPECT_EQ(dialog.tabs.GetCurrentTab(), c.current);
        EXPECT_EQ(Joined(dialog.heard, L", "), c.heard);
    }
}

TEST_F(TabControlsTest, SetCurSelLaysOutTheControlsEvenForTheCurrentTab)
{
    EXPECT_EQ(dialog.tabs.SetCurSel(1), 0) << "the previous selection";
    EXPECT_EQ(dialog.States(), L"hd hd 1 1");
    EXPECT_EQ(dialog.tabs.GetCurrentTab(), 1);
    log.clear();
    EXPECT_EQ(dialog.tabs.SetCurSel(1), 1);
    // Every control hidden and shown again once; those of other tabs were hidden already.
    EXPECT_EQ(Joined(log, L", "), L"803 disable, 803 hide, 803 enable, 803 show");
    EXPECT_EQ(dialog.States(), L"hd hd 1 1");
    EXPECT_TRUE(dialog.heard.empty()) << "no notification for a selection by the program";
}

TEST_F(TabControlsTest, EnablingTheTabControlReachesTheControlsOfEveryTab)
{
    ASSERT_EQ(Run({L"tab 700 1"}), L"");
    dialog.tabs.EnableWindow(FALSE);
    EXPECT_EQ(dialog.States(), L"hd hd d 1");
    // Enabling reaches 801 and 802 as well, although they stay hidden; selecting a tab, even the
    // current one, disables them again.
    dialog.tabs.EnableWindow(TRUE);
    EXPECT_EQ(dialog.States(), L"h h 1 1") << "the hidden ones too";
    dialog.tabs.SetCurSel(1);
    EXPECT_EQ(dialog.States(), L"hd hd 1 1") << "until the next selection";
    // Disabled, it refuses the user.
    dialog.tabs.EnableWindow(FALSE);
    EXPECT_NE(Run({L"tab 700 0"}), L"");
}

TEST_F(TabControlsTest, TheFlatTabControlPostsItsParentInPlaceOfTheNotification)
{
    ASSERT_EQ(Run({L"tab 710 Right"}), L"");
    // The message carries no index: both parameters are 0 although tab 1 was picked, so a receiver
    // asks the control for its selection.
    EXPECT_EQ(Joined(dialog.heard, L", "), L"posted 0 0");
    EXPECT_EQ(dialog.flat.GetCurSel(), 1);
    // Without a parent it posts nothing.
    CFlatTabCtrl alone;
    ASSERT_TRUE(alone.CreateEx(0, WC_TABCONTROL, nullptr, WS_POPUP, 0, 0, 100, 30, nullptr, nullptr));
    ASSERT_EQ(alone.GetParent(), nullptr);
    // Starts at a nonzero value so that the 0 checked below must have been written by the handler.
    LRESULT result = 7;
    alone.OnSelChange(nullptr, &result);
    EXPECT_EQ(result, 0);
    MSG msg{};
    EXPECT_FALSE(
        PeekMessageW(&msg, nullptr, CFlatTabCtrl::selectionMessage, CFlatTabCtrl::selectionMessage, PM_NOREMOVE));
    alone.DestroyWindow();
    // A created one answers WM_CREATE as its base does.
    EXPECT_STREQ(dialog.flat.GetRuntimeClass()->m_lpszClassName, "CFlatTabCtrl");
    EXPECT_STREQ(dialog.tabs.GetRuntimeClass()->m_lpszClassName, "CSTabCtrl");
}

TEST_F(TabControlsTest, ATabControlFromATemplateStartsWithoutCurrentTabAndFreesItsPagesWithItsWindow)
{
    // A tab control made as a plain one, then subclassed: it never sees WM_CREATE.
    class CountingTabs : public CSTabCtrl {
    public:
        INT_PTR Pages() const { return m_pages.GetCount(); }
    };
    CTabCtrl plain;
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE, CRect(5, 170, 305, 200), &dialog, 720));
    for (LPCWSTR caption : {L"Near", L"Far"}) plain.InsertItem(plain.GetItemCount(), caption);
    // Detaches the window without destroying it, so the second object can take over a live window
    // whose tabs are already in place.
    const HWND window = plain.UnsubclassWindow();
    CountingTabs subclassed;
    ASSERT_TRUE(subclassed.SubclassWindow(window));
    EXPECT_EQ(subclassed.GetCurrentTab(), -1);
    ASSERT_TRUE(subclassed.AttachControlToTab(&dialog.buttons[3], 1));
    ASSERT_TRUE(subclassed.AttachControlToTab(&dialog.buttons[3], 0));
    EXPECT_EQ(subclassed.Pages(), 2);
    // Returns 0 because tab 0 was already the control's selection, yet the call still moves the
    // current tab from -1 to 0 and shows the button.
    EXPECT_EQ(subclassed.SetCurSel(0), 0);
    EXPECT_EQ(subclassed.GetCurrentTab(), 0);
    EXPECT_TRUE(dialog.buttons[3].IsWindowVisible());
    // The object outlives its window here, so the count of 0 comes from the window's destruction
    // and not from the destructor.
    subclassed.DestroyWindow();
    EXPECT_EQ(subclassed.Pages(), 0) << "the pages go with the window";
}
