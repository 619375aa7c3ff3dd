// Property pages that show sheets of further pages inside themselves: the
// nested sheets' making and placing, what OK reads, the sibling query, and
// script lines reaching a nested page's controls, in a modeless sheet of this
// process.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MFCExtensions/CChildPropertyPage.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/snap_support.h"
#include "platform/mfc/tool_tip_support.h"

namespace {

constexpr int idPlaceholder = 6039;
constexpr int idSecondPlaceholder = 6040;
constexpr DWORD editStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;

// The hosting page: two hidden group boxes, the first one large, the second under it.
const DialogItemTemplate hostItems[] = {
    {WC_BUTTON, nullptr, BS_GROUPBOX, 0, 8, 6, 150, 70, idPlaceholder},
    {WC_BUTTON, nullptr, BS_GROUPBOX, 0, 8, 84, 150, 50, idSecondPlaceholder},
};
const DialogTemplate hostTemplate{0, WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 170, 140, L"Host", nullptr,
                                  hostItems, 2};

const DialogItemTemplate firstItems[] = {{WC_EDIT, nullptr, editStyle, 0, 4, 4, 40, 12, 1101}};
const DialogItemTemplate secondItems[] = {{WC_EDIT, nullptr, editStyle, 0, 4, 4, 40, 12, 1102}};
const DialogItemTemplate thirdItems[] = {{WC_EDIT, nullptr, editStyle, 0, 4, 4, 40, 12, 1103}};
const DialogTemplate firstTemplate{0, WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 100, 30, L"First", nullptr,
                                   firstItems, 1};
const DialogTemplate secondTemplate{0, WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 100, 30, L"Second", nullptr,
                                    secondItems, 1};
const DialogTemplate thirdTemplate{0, WS_CHILD | WS_CAPTION | DS_CONTROL, 0, 0, 0, 100, 30, L"Third", nullptr,
                                   thirdItems, 1};

std::vector<std::wstring> asked; // names of the pages the sibling query reached, in order

// A nested page with one number, which counts its reads and answers the sibling query as told.
class NumberPage : public CChildPropertyPage {
public:
    NumberPage(const DialogTemplate& page, int edit, std::wstring name) : m_edit(edit), m_name(std::move(name))
    {
        m_lpDialogTemplate = &page;
    }
    void DoDataExchange(CDataExchange* exchange) override
    {
        CChildPropertyPage::DoDataExchange(exchange);
        if (exchange->m_bSaveAndValidate) ++reads;
        DDX_Text(exchange, m_edit, value);
    }

    int value = 0;
    int reads = 0;
    LRESULT answer = 0;
    WPARAM seenW = 0;
    LPARAM seenL = 0;

protected:
    LRESULT OnQuery(WPARAM wParam, LPARAM lParam)
    {
        asked.push_back(m_name);
        seenW = wParam;
        seenL = lParam;
        return answer;
    }
    DECLARE_MESSAGE_MAP()

private:
    int m_edit;
    std::wstring m_name;
};

BEGIN_MESSAGE_MAP(NumberPage, CChildPropertyPage)
ON_MESSAGE(PSM_QUERYSIBLINGS, OnQuery)
END_MESSAGE_MAP()

class HostPage : public CChildPropertyPage {
public:
    HostPage() { m_lpDialogTemplate = &hostTemplate; }
    using CChildPropertyPage::GetNestedSheet;
};

class NestedSheets : public snap_test::ScriptLinesTest {
protected:
    void SetUp() override
    {
        ScriptLinesTest::SetUp();
        asked.clear();
        host.AddNestedPage(idPlaceholder, &first);
        host.AddNestedPage(idSecondPlaceholder, &third);
        host.AddNestedPage(idPlaceholder, &second);
        sheet.AddPage(&host);
        ASSERT_TRUE(sheet.Create());
        ScriptRunToQuiescence();
    }
    void TearDown() override
    {
        if (sheet.GetSafeHwnd() != nullptr) sheet.DestroyWindow();
        ScriptRunToQuiescence();
        ScriptLinesTest::TearDown();
    }
    std::string Line(const std::wstring& text)
    {
        const std::wstring reason = tip_test::RunLine(text);
        ScriptRunToQuiescence();
        return std::string(reason.begin(), reason.end());
    }
    // The rectangle of `window` in `of`'s client coordinates.
    static CRect In(HWND window, HWND of)
    {
        CRect r;
        ::GetWindowRect(window, &r);
        ::MapWindowPoints(nullptr, of, reinterpret_cast<LPPOINT>(&r), 2);
        return r;
    }

    NumberPage first{firstTemplate, 1101, L"First"};
    NumberPage second{secondTemplate, 1102, L"Second"};
    NumberPage third{thirdTemplate, 1103, L"Third"};
    HostPage host;
    CPropertySheet sheet{L"Outer"};
};

TEST_F(NestedSheets, PagesOnOnePlaceholderShareOneSheetAndEachSheetCoversItsPlaceholder)
{
    ASSERT_EQ(host.GetNestedSheetCount(), 2);
    struct Case {
        int sheet;
        int placeholder;
        std::vector<std::wstring> tabs;
    };
    const Case cases[] = {
        {0, idPlaceholder, {L"First", L"Second"}},
        {1, idSecondPlaceholder, {L"Third"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        CNestedPropSheet* nested = host.GetNestedSheet(c.sheet);
        ASSERT_NE(nested, nullptr);
        ASSERT_NE(nested->GetSafeHwnd(), nullptr);
        EXPECT_EQ(::GetParent(nested->GetSafeHwnd()), host.GetSafeHwnd());
        EXPECT_TRUE(nested->GetExStyle() & WS_EX_CONTROLPARENT);
        EXPECT_TRUE(nested->GetStyle() & WS_TABSTOP);
        CTabCtrl* tabs = nested->GetTabControl();
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(tabs->GetItemCount(), static_cast<int>(c.tabs.size()));
        for (int i = 0; i < tabs->GetItemCount(); ++i) {
            wchar_t caption[64] = {};
            TCITEMW item{TCIF_TEXT, 0, 0, caption, 64, 0, 0};
            tabs->SendMessage(TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            EXPECT_EQ(std::wstring(caption), c.tabs[static_cast<std::size_t>(i)]);
        }
        EXPECT_EQ(host.GetNestedPageCount(c.sheet), static_cast<int>(c.tabs.size()));
        EXPECT_EQ(nested->GetActiveIndex(), 0);
        // A w x h placeholder gives a (w + 4) x (h + 4) sheet around it, whose tab control fills it.
        const CRect placeholder = In(::GetDlgItem(host.GetSafeHwnd(), c.placeholder), host.GetSafeHwnd());
        ASSERT_GT(placeholder.Width(), 0);
        CRect expected = placeholder;
        expected.InflateRect(2, 2);
        EXPECT_EQ(In(nested->GetSafeHwnd(), host.GetSafeHwnd()), expected);
        EXPECT_EQ(In(tabs->GetSafeHwnd(), nested->GetSafeHwnd()),
                  CRect(0, 0, placeholder.Width() + 4, placeholder.Height() + 4));
    }
    // The nested pages counted through the sheets in order; outside: none.
    EXPECT_EQ(host.GetNestedPage(0), &first);
    EXPECT_EQ(host.GetNestedPage(1), &second);
    EXPECT_EQ(host.GetNestedPage(2), &third);
    EXPECT_EQ(host.GetNestedPage(3), nullptr);
    EXPECT_EQ(host.GetNestedPage(-1), nullptr);
    EXPECT_EQ(host.GetNestedActivePage(1), &third);
    EXPECT_EQ(host.GetNestedActivePage(2), nullptr);
    EXPECT_EQ(host.GetNestedPageCount(-1), 0);
}

TEST_F(NestedSheets, TabAndSetReachANestedPagesControlsAndOkReadsOnlyTheActiveNestedPages)
{
    ASSERT_EQ(Line(L"window \"Host\""), "");
    ASSERT_EQ(Line(L"set 1101 5"), "");
    ASSERT_EQ(Line(L"set 1103 9"), "");
    ASSERT_EQ(Line(L"tab \"Second\""), "");
    EXPECT_EQ(host.GetNestedActivePage(0), &second);
    EXPECT_EQ(first.value, 5); // read when it was left
    ASSERT_EQ(Line(L"set 1102 7"), "");
    // Text put into the inactive page's edit behind its back is not read by OK.
    ::SetDlgItemTextW(first.GetSafeHwnd(), 1101, L"44");
    const int firstReads = first.reads;
    const int thirdReads = third.reads;
    host.OnOK();
    EXPECT_EQ(first.value, 5);
    EXPECT_EQ(first.reads, firstReads);
    EXPECT_EQ(second.value, 7);
    EXPECT_EQ(third.value, 9);
    EXPECT_GT(third.reads, thirdReads);
    // A nested sheet keeps its window when its OK is pressed.
    EXPECT_NE(host.GetNestedSheet(0)->GetSafeHwnd(), nullptr);
}

TEST_F(NestedSheets, TheHostingPagesExchangeReadsTheActiveNestedPagesAndStopsAtARefusal)
{
    ASSERT_EQ(Line(L"window \"Host\""), "");
    ASSERT_EQ(Line(L"set 1101 12"), "");
    ASSERT_EQ(Line(L"set 1103 13"), "");
    EXPECT_TRUE(host.UpdateData(TRUE));
    EXPECT_EQ(first.value, 12);
    EXPECT_EQ(third.value, 13);
    // A value a nested page refuses makes the hosting page's exchange fail.
    ASSERT_EQ(Line(L"set 1103 x"), "");
    lines.Add(L"answer ok");
    EXPECT_FALSE(host.UpdateData(TRUE));
    EXPECT_EQ(third.value, 13);
}

TEST_F(NestedSheets, TheSiblingQueryStopsAtTheFirstNonZeroAnswer)
{
    struct Case {
        LRESULT first, third;
        LRESULT answer;
        std::vector<std::wstring> asked;
    };
    const Case cases[] = {
        {0, 0, 0, {L"First", L"Third"}},
        {4, 6, 4, {L"First"}},
        {0, 6, 6, {L"First", L"Third"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        asked.clear();
        first.answer = c.first;
        third.answer = c.third;
        EXPECT_EQ(host.SendMessage(PSM_QUERYSIBLINGS, 17, 23), c.answer);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(first.seenW, 17u);
        EXPECT_EQ(first.seenL, 23);
    }
}

TEST(NestedSheetRecords, AStartPageIsTakenOnlyWithinThePageCountAndTheRecordsGoWithThePage)
{
    NumberPage a{firstTemplate, 1101, L"First"}, b{secondTemplate, 1102, L"Second"};
    auto page = std::make_unique<HostPage>();
    page->AddNestedPage(idPlaceholder, &a);
    page->AddNestedPage(idPlaceholder, &b);
    page->SetNestedStartPage(idPlaceholder, 2);
    EXPECT_EQ(page->GetNestedSheet(0)->m_startPage, 0);
    page->SetNestedStartPage(idSecondPlaceholder, 1);
    EXPECT_EQ(page->GetNestedSheet(0)->m_startPage, 0);
    page->SetNestedStartPage(idPlaceholder, 1);
    EXPECT_EQ(page->GetNestedSheet(0)->m_startPage, 1);
    // Shown, the start page is the active one.
    CPropertySheet sheet(L"Outer");
    sheet.AddPage(page.get());
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(page->GetNestedActivePage(0), &b);
    sheet.DestroyWindow();
    // The page deletes its records (the leak check of the sanitised build watches).
    page.reset();
}

} // namespace
