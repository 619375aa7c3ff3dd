// The stacked dialog: pages made on demand over a placeholder, shown one at a
// time by id, first, next and previous (wrapping), every change reported in
// order, and pages destroyed with the dialog.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "MFCExtensions/TStackedDialog.h"
#include "ext_test_support.h"
#include "platform/mfc/afxwin.h"

namespace {

using ext_test::Joined;

constexpr UINT idStack = 7100;
constexpr UINT idStackPlaceholder = 900;
constexpr UINT idFirst = 7101, idSecond = 7102, idThird = 7103;
constexpr UINT idMissing = 7199; // no template

constexpr DWORD pageStyle = WS_CHILD | DS_CONTROL;
const DialogItemTemplate stackItems[] = {
    {WC_STATIC, nullptr, WS_CHILD, 0, 20, 15, 150, 80, idStackPlaceholder},
    {WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 20, 110, 40, 14, IDOK},
};
const DialogItemTemplate pageItems[] = {
    {WC_EDIT, nullptr, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 7, 7, 60, 14, 901},
};
const DialogTemplate templates[] = {
    {idStack, WS_POPUP | WS_CAPTION, 0, 10, 10, 200, 140, L"Stack", nullptr, stackItems,
     static_cast<int>(std::size(stackItems))},
    {idFirst, pageStyle, 0, 0, 0, 150, 80, L"First", nullptr, pageItems, 1},
    {idSecond, pageStyle, 0, 0, 0, 150, 80, L"Second", nullptr, pageItems, 1},
    {idThird, pageStyle, 0, 0, 0, 150, 80, L"Third", nullptr, pageItems, 1},
};
const ResourceString noStrings[] = {{1, L"unused"}};
const ResourceModule stackModule{noStrings, 1, templates, static_cast<int>(std::size(templates))};

// Shared log, appended to in call order by NotingPage and NotingStack. Tests clear it just before
// the step they examine, so an expected string covers that step alone.
std::vector<std::wstring> events;

// The ids run on from 7100, so 7102 becomes "2". The subtraction is unsigned: an id below 7100
// would wrap to a huge number.
std::wstring Short(UINT id) { return std::to_wstring(id - 7100); }

// A page that notes what the stack tells it.
class NotingPage : public TStackedPage {
public:
    NotingPage(UINT id, CWnd* parent) : TStackedPage(id, parent), m_id(id) {}
    // Marks the end of the C++ object, as distinct from its window. No test deletes a page, so
    // this entry shows the stack doing it.
    ~NotingPage() override { events.push_back(L"deleted " + Short(m_id)); }
    void OnActivatePage() override
    {
        // Visibility is sampled inside the callback, so the suffix tells on which side of showing
        // the window the call came. IsWindowVisible also needs visible parents: a shown page in a
        // hidden dialog logs as hidden.
        events.push_back(L"activate " + Short(m_id) + (IsWindowVisible() ? L" visible" : L" hidden"));
    }
    void OnDeactivatePage() override
    {
        events.push_back(L"deactivate " + Short(m_id) + (IsWindowVisible() ? L" visible" : L" hidden"));
    }
    void OnCreatePage() override { events.push_back(L"create " + Short(m_id)); }
    void OnDestroyPage() override
    {
        // A live handle here means the hook runs before the window is torn down; the expected logs
        // all read "window".
        events.push_back(L"destroy " + Short(m_id) + (GetSafeHwnd() != nullptr ? L" window" : L" gone"));
    }

private:
    UINT m_id;
};

// Supplies the pages and records the dialog's own notification in the same log as the pages'
// callbacks, which lets one string check the order between the two.
class NotingStack : public TStackedDialog {
public:
    NotingStack() : TStackedDialog(idStackPlaceholder, idStack) {}
    TStackedPage* CreatePage(UINT pageId) override { return new NotingPage(pageId, this); }
    void OnPageChanged(UINT pageId, BOOL shown) override
    {
        events.push_back(L"changed " + Short(pageId) + (shown ? L" shown" : L" hidden"));
    }
};

// Gives each test a fresh, visible dialog built from stackModule. The resource handle is global,
// so TearDown puts back the one SetUp replaced.
class StackedDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = AfxGetResourceHandle();
        // Must precede Create, which looks up its template through this handle.
        AfxSetResourceHandle(&stackModule);
        events.clear();
        ASSERT_TRUE(stack.Create(idStack));
        // The template has no WS_VISIBLE. With the dialog still hidden, IsWindowVisible would be
        // false for its pages too and the callbacks would log "hidden".
        stack.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // One test destroys the window itself, so the handle is checked first.
        if (stack.GetSafeHwnd() != nullptr) stack.DestroyWindow();
        ScriptRunToQuiescence();
        AfxSetResourceHandle(m_previous);
    }
    // Three pages, 1, 2 and 3; the events from then on.
    void AddThree()
    {
        // The order of adding is the order that next and previous walk. A failed ASSERT returns
        // from this helper only, not from the calling test.
        for (UINT id : {idFirst, idSecond, idThird}) ASSERT_NE(stack.AddPage(id), nullptr);
        events.clear();
    }
    std::wstring Shown()
    {
        StackedPageRecord* active = stack.GetActivePage();
        return active != nullptr ? Short(active->pageId) : L"-";
    }

    NotingStack stack;

private:
    HINSTANCE m_previous = nullptr;
};

} // namespace

TEST_F(StackedDialogTest, AnEmptyStackFindsNothingAndActivatesNothing)
{
    EXPECT_EQ(stack.GetFirstPage(), nullptr);
    EXPECT_EQ(stack.GetLastPage(), nullptr);
    EXPECT_EQ(stack.GetActivePage(), nullptr);
    EXPECT_EQ(stack.GetNextPage(), nullptr);
    EXPECT_EQ(stack.GetPrevPage(), nullptr);
    EXPECT_EQ(stack.FindPage(idFirst), nullptr);
    stack.ActivateFirstPage();
    stack.ActivateNextPage();
    stack.ActivatePrevPage();
    stack.DeactivateActivePage();
    stack.SetActivePage(idFirst);
    EXPECT_TRUE(events.empty());
    // The template passes 0 for the extended style, so the dialog adds this bit itself.
    EXPECT_TRUE(stack.GetExStyle() & WS_EX_CONTROLPARENT) << "tabbing enters the pages";
}

TEST_F(StackedDialogTest, AddedPagesAreMadeAndPlacedHiddenOverThePlaceholder)
{
    StackedPageRecord* record = stack.AddPage(idSecond, 11, 22, 33);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Joined(events, L", "), L"create 2");
    EXPECT_TRUE(record->created);
    EXPECT_FALSE(record->IsActive());
    EXPECT_EQ(record->owner, &stack);
    EXPECT_EQ(record->data1, 11u);
    EXPECT_EQ(record->data2, 22u);
    EXPECT_EQ(record->data3, 33u);
    TStackedPage* page = record->GetPage();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->IsWindowVisible());
    EXPECT_TRUE(page->IsWindowEnabled());
    EXPECT_EQ(page->GetParent(), &stack);
    CRect placeholder, placed;
    stack.GetDlgItem(idStackPlaceholder)->GetWindowRect(&placeholder);
    page->GetWindowRect(&placed);
    EXPECT_EQ(placed.TopLeft(), placeholder.TopLeft());
    // A copy keeps every field but the owner.
    const StackedPageRecord copy = *record;
    EXPECT_EQ(copy.owner, nullptr);
    EXPECT_EQ(copy.page, record->page);
    EXPECT_EQ(copy.data3, 33u);
    // A page that cannot be made is not listed.
    EXPECT_EQ(stack.AddPage(idMissing), nullptr);
    EXPECT_EQ(stack.GetLastPage(), record);
    // Enter and Esc inside a page do not close it.
    page->OnOK();
    page->OnCancel();
    EXPECT_TRUE(::IsWindow(page->GetSafeHwnd()));
}

TEST_F(StackedDialogTest, NextAndPreviousWrapAroundAndEveryChangeIsReportedInOrder)
{
    AddThree();
    struct Case {
        const char* what;
        const wchar_t* from; // the page shown first, "-" for none
        void (TStackedDialog::*step)();
        const wchar_t* shown;
        const wchar_t* events;
    };
    // Each row gives a starting page, one step, and the page and log expected after it. In the
    // first, next wraps from 3: page 3 is told while still visible, the dialog reports it hidden,
    // then page 1 is shown, told and reported. With none shown, the hiding half drops out, and
    // next starts at the first page, previous at the last.
    const Case cases[] = {
        {"next from the third", L"3", &TStackedDialog::ActivateNextPage, L"1",
         L"deactivate 3 visible, changed 3 hidden, activate 1 visible, changed 1 shown"},
        {"previous from the first", L"1", &TStackedDialog::ActivatePrevPage, L"3",
         L"deactivate 1 visible, changed 1 hidden, activate 3 visible, changed 3 shown"},
        {"next from the first", L"1", &TStackedDialog::ActivateNextPage, L"2",
         L"deactivate 1 visible, changed 1 hidden, activate 2 visible, changed 2 shown"},
        {"next with none shown", L"-", &TStackedDialog::ActivateNextPage, L"1", L"activate 1 visible, changed 1 shown"},
        {"previous with none shown", L"-", &TStackedDialog::ActivatePrevPage, L"3",
         L"activate 3 visible, changed 3 shown"},
        {"first", L"2", &TStackedDialog::ActivateFirstPage, L"1",
         L"deactivate 2 visible, changed 2 hidden, activate 1 visible, changed 1 shown"},
        {"deactivate", L"2", &TStackedDialog::DeactivateActivePage, L"-", L"deactivate 2 visible, changed 2 hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Hides what the previous row left shown, so rows do not depend on their order.
        stack.DeactivateActivePage();
        // "3" becomes 7100 + 3 = 7103, the third page; "-" leaves none shown.
        if (std::wstring(c.from) != L"-") stack.SetActivePage(7100 + std::stoul(c.from));
        events.clear();
        (stack.*c.step)();
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(Joined(events, L", "), c.events);
        // Exactly the shown page's window is visible.
        for (UINT id : {idFirst, idSecond, idThird})
            EXPECT_EQ(stack.FindPage(id)->GetPage()->IsWindowVisible() != FALSE, Short(id) == c.shown);
    }
}

TEST_F(StackedDialogTest, ShowingTheShownPageHidesAndShowsItAgain)
{
    AddThree();
    stack.SetActivePage(idSecond);
    events.clear();
    // Setting the page already shown is no shortcut: the full hide and show sequence runs again.
    stack.SetActivePage(idSecond);
    EXPECT_EQ(Joined(events, L", "), L"deactivate 2 visible, changed 2 hidden, activate 2 visible, changed 2 shown");
    // An unknown id hides the shown page and shows none.
    events.clear();
    stack.SetActivePage(idMissing);
    EXPECT_EQ(Joined(events, L", "), L"deactivate 2 visible, changed 2 hidden");
    EXPECT_EQ(Shown(), L"-");
    // The record's own calls go through the stack.
    stack.FindPage(idThird)->Activate();
    EXPECT_EQ(Shown(), L"3");
    // Page 3 is the one shown, yet deactivating the record of page 1 hides it: the call acts on
    // the stack's active page, not on its own record.
    stack.FindPage(idFirst)->Deactivate();
    EXPECT_EQ(Shown(), L"-");
}

TEST_F(StackedDialogTest, OfTwoPagesWithOneIdOnlyTheFirstIsEverShownById)
{
    StackedPageRecord* first = stack.AddPage(idFirst, 1);
    StackedPageRecord* twin = stack.AddPage(idFirst, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(stack.FindPage(idFirst), first);
    stack.SetActivePage(idFirst);
    EXPECT_EQ(stack.GetActivePage(), first);
    // Next names the twin, whose id finds the first again.
    stack.ActivateNextPage();
    // The walk from the first record reaches the twin, but activation goes by id: 7101 is looked
    // up from the front and yields the first record.
    EXPECT_EQ(stack.GetActivePage(), first);
    stack.ActivatePrevPage();
    EXPECT_EQ(stack.GetActivePage(), first);
    EXPECT_FALSE(twin->IsActive());
    EXPECT_FALSE(twin->GetPage()->IsWindowVisible());
}

TEST_F(StackedDialogTest, DestroyingTheShownPageReportsNoChangeAndItIsNeverShownAgain)
{
    AddThree();
    stack.SetActivePage(idSecond);
    StackedPageRecord* second = stack.FindPage(idSecond);
    events.clear();
    stack.DestroyPage(second);
    // There is no "changed" entry, unlike hiding through SetActivePage. The page hears both calls
    // while its window still exists, and the object is deleted last.
    EXPECT_EQ(Joined(events, L", "), L"deactivate 2 visible, destroy 2 window, deleted 2");
    EXPECT_FALSE(second->created);
    EXPECT_EQ(second->GetPage(), nullptr);
    EXPECT_TRUE(second->IsActive()) << "the flag is left as it was";
    EXPECT_EQ(stack.FindPage(idSecond), second) << "still listed";
    // Hiding it only clears its flag; showing it does nothing (the sanitiser sees the gone page untouched).
    events.clear();
    // The second record is still flagged active but has no page to call, so no "deactivate 2"
    // comes before page 3 shows.
    stack.SetActivePage(idThird);
    EXPECT_EQ(Joined(events, L", "), L"activate 3 visible, changed 3 shown");
    events.clear();
    // Page 3 is hidden before the target is considered, and the target has no page, so the stack
    // ends with none active.
    stack.SetActivePage(idSecond);
    EXPECT_EQ(Joined(events, L", "), L"deactivate 3 visible, changed 3 hidden");
    EXPECT_EQ(Shown(), L"-");
    // Destroying twice does nothing; deleting takes the record out.
    events.clear();
    stack.DestroyPage(second);
    // From here on second must not be read; the next check searches by id instead.
    stack.DeletePage(second);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(stack.FindPage(idSecond), nullptr);
    // Deleting a record whose page still exists destroys the page first. Page 1 was not shown in
    // this test, yet it gets its deactivate call, logged as hidden.
    stack.DeletePage(stack.FindPage(idFirst));
    EXPECT_EQ(Joined(events, L", "), L"deactivate 1 hidden, destroy 1 window, deleted 1");
    EXPECT_EQ(stack.GetFirstPage(), stack.GetLastPage());
}

TEST_F(StackedDialogTest, TheDialogsWindowTakesEveryPageWithIt)
{
    AddThree();
    stack.SetActivePage(idThird);
    events.clear();
    // Pages go in the order they were added, each finished before the next begins, even though the
    // third is the active one. TearDown then finds no handle and skips its own destroy.
    stack.DestroyWindow();
    // The dialog is hidden before it is destroyed, and the shown page with it.
    EXPECT_EQ(Joined(events, L", "),
              L"deactivate 1 hidden, destroy 1 window, deleted 1, deactivate 2 hidden, destroy 2 window, "
              L"deleted 2, deactivate 3 hidden, destroy 3 window, deleted 3");
    EXPECT_EQ(stack.GetFirstPage(), nullptr);
}
