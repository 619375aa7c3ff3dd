// The host's dock bars on their own: a test bar made by its run-time class,
// docked in each side of the main frame, shown and hidden, its client dialog
// over its client area with controls that follow the dialog's edges, and a
// tab control whose tabs switch pages.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/rhino/CRhinoUiDialog.h"
#include "platform/rhino/CRhinoUiDockBar.h"
#include "platform/win32/dialog_template.h"
#include "platform/win32/gdi.h"
#include "rhino_test_support.h"

namespace {

constexpr UINT barDialogId = 5701;
constexpr UINT pageOneId = 5702;
constexpr UINT pageTwoId = 5703;
constexpr COLORREF clientColour = RGB(200, 30, 30);

// Four statics, one per way of following the dialog's edges; a tab control for the pages.
const DialogItemTemplate barItems[] = {
    {WC_STATIC, L"all", SS_LEFT | WS_VISIBLE, 0, 10, 10, 40, 20, 101},
    {WC_STATIC, L"stays", SS_LEFT | WS_VISIBLE, 0, 10, 40, 20, 10, 102},
    {WC_STATIC, L"corner", SS_LEFT | WS_VISIBLE, 0, 60, 60, 20, 10, 103},
    {WC_STATIC, L"wide", SS_LEFT | WS_VISIBLE, 0, 10, 70, 30, 10, 104},
};
const DialogItemTemplate pageItems[] = {{WC_STATIC, L"page", SS_LEFT | WS_VISIBLE, 0, 2, 2, 20, 8, 201}};
const DialogTemplate testTemplates[] = {
    {barDialogId, WS_CHILD | DS_CONTROL, 0, 0, 0, 100, 100, nullptr, nullptr, barItems, 4},
    {pageOneId, WS_CHILD | DS_CONTROL, 0, 0, 0, 60, 40, nullptr, nullptr, pageItems, 1},
    {pageTwoId, WS_CHILD | DS_CONTROL, 0, 0, 0, 60, 40, nullptr, nullptr, pageItems, 1},
};
const ResourceString noStrings[] = {{1, L"unused"}};
const ResourceModule testModule{noStrings, 1, testTemplates, static_cast<int>(std::size(testTemplates))};

// The client: a red face, so that pictures show where it lies.
class TestBarDialog : public CRhinoUiDockBarDialog {
    DECLARE_DYNCREATE(TestBarDialog)
public:
    BOOL OnInitDialog() override
    {
        CRhinoUiDockBarDialog::OnInitDialog();
        m_Resize.Add(this, 101, 15);
        m_Resize.Add(this, 102, CRhinoUiDialogItemResizer::anchor_left | CRhinoUiDialogItemResizer::anchor_top);
        m_Resize.Add(this, 103, CRhinoUiDialogItemResizer::anchor_right | CRhinoUiDialogItemResizer::anchor_bottom);
        m_Resize.Add(this, 104,
                     CRhinoUiDialogItemResizer::anchor_left | CRhinoUiDialogItemResizer::anchor_right |
                         CRhinoUiDialogItemResizer::anchor_bottom);
        return TRUE;
    }
    BOOL OnEraseBkgnd(CDC* dc)
    {
        CRect area;
        GetClientRect(&area);
        dc->FillSolidRect(&area, clientColour);
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestBarDialog, CRhinoUiDockBarDialog)
BEGIN_MESSAGE_MAP(TestBarDialog, CRhinoUiDockBarDialog)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

// A bar whose id, controls and what it was told are set and read by the tests.
class TestDockBar : public CRhinoUiDockBar {
    DECLARE_DYNCREATE(TestDockBar)
public:
    TestDockBar()
    {
        SetInitialSizeFloating(CSize(120, 300));
        SetInitialSizeDockedVert(CSize(150, 400));
        SetInitialSizeDockedHorz(CSize(500, 90));
    }
    ON_UUID DockBarID() const override { return m_id; }
    const wchar_t* DockBarName() const override { return L"Test Bar"; }
    bool CreateDockBarControls() override
    {
        return !failControls && CreateDockBarClientDialog(barDialogId, RUNTIME_CLASS(TestBarDialog));
    }
    void OnShowDockBar(bool show) override { told.push_back(show ? "shown" : "hidden"); }
    void OnDockBarPositionChanged(UINT site) override { told.push_back("docked " + std::to_string(site)); }

    static inline ON_UUID nextId{};
    static inline bool failControls = false;
    std::vector<std::string> told;

private:
    const ON_UUID m_id = nextId; // the id given when the bar is made
};
IMPLEMENT_DYNCREATE(TestDockBar, CRhinoUiDockBar)

// A class that is no dock bar.
class NotABar : public CControlBar {
    DECLARE_DYNCREATE(NotABar)
};
IMPLEMENT_DYNCREATE(NotABar, CControlBar)

CRect RectIn(HWND window, HWND parent)
{
    CRect rect;
    ::GetWindowRect(window, &rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The colour at (x, y) of what the window shows, its pending paints done.
COLORREF PixelOf(HWND window, int x, int y)
{
    ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    HBITMAP picture = CopyClientPicture(window);
    if (picture == nullptr) return CLR_INVALID;
    DIBSECTION section{};
    COLORREF colour = CLR_INVALID;
    if (GetObjectW(picture, sizeof section, &section) == static_cast<int>(sizeof section) && x >= 0 && y >= 0 &&
        x < section.dsBm.bmWidth && y < section.dsBm.bmHeight) {
        const BYTE* row = static_cast<const BYTE*>(section.dsBm.bmBits) +
                          static_cast<size_t>(section.dsBm.bmHeight - 1 - y) * section.dsBm.bmWidthBytes;
        colour = RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
    DeleteObject(picture);
    return colour;
}

class DockBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousResources = AfxGetResourceHandle();
        AfxSetResourceHandle(const_cast<ResourceModule*>(&testModule));
        frame = RhinoApp().CreateMainFrame();
        ASSERT_NE(frame, nullptr);
        frame->MoveWindow(0, 0, 1000, 700, TRUE);
        static int serial = 0;
        TestDockBar::nextId = ON_UuidFromString(("5B1E0C3A-8D2F-4A61-9E7C-5700000000" + std::to_string(10 + ++serial)).c_str());
        TestDockBar::failControls = false;
    }
    void TearDown() override
    {
        for (CRhinoUiDockBar* bar : CRhinoUiDockBarManager::DockBars()) bar->DestroyWindow();
        if (frame != nullptr) frame->RecalcLayout();
        AfxSetResourceHandle(m_previousResources);
    }
    TestDockBar* Make(UINT site, bool visible = false)
    {
        return static_cast<TestDockBar*>(
            CRhinoUiDockBarManager::CreateRhinoDockBar(RUNTIME_CLASS(TestDockBar), plugInId, visible, site));
    }
    HWND Site(UINT id) const { return ::GetDlgItem(frame->GetSafeHwnd(), static_cast<int>(id)); }
    // The frame's client area above the status bar.
    CRect FreeArea() const
    {
        CRect client;
        frame->GetClientRect(&client);
        client.bottom = RectIn(frame->StatusBar().GetSafeHwnd(), frame->GetSafeHwnd()).top;
        return client;
    }

    CWinApp app;
    CRhinoMainFrame* frame = nullptr;
    const ON_UUID plugInId = ON_UuidFromString("5B1E0C3A-8D2F-4A61-9E7C-570000000001");

private:
    HINSTANCE m_previousResources = nullptr;
};

TEST_F(DockBarTest, IsMadeByItsClassHiddenDockedAndKnownByItsId)
{
    TestDockBar* bar = Make(AFX_IDW_DOCKBAR_LEFT);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsKindOf(RUNTIME_CLASS(TestDockBar)));
    EXPECT_FALSE(bar->IsWindowVisible());
    EXPECT_EQ(bar->DockSide(), AFX_IDW_DOCKBAR_LEFT);
    EXPECT_FALSE(bar->IsFloating());
    EXPECT_EQ(::GetParent(bar->GetSafeHwnd()), Site(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_EQ(bar->GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_LEFT);
    EXPECT_EQ(bar->PlugInID(), plugInId);
    EXPECT_EQ(CRhinoUiDockBarManager::FindDockBar(TestDockBar::nextId), bar);
    EXPECT_EQ(bar->told, (std::vector<std::string>{"docked " + std::to_string(AFX_IDW_DOCKBAR_LEFT)}));
    CString caption;
    bar->GetWindowText(caption);
    EXPECT_EQ(caption, CString(L"Test Bar"));
    // A hidden bar takes no room.
    EXPECT_EQ(RectIn(Site(AFX_IDW_DOCKBAR_LEFT), frame->GetSafeHwnd()).Width(), 0);

    // The id is taken; a class that is no dock bar and a bar whose controls fail make nothing.
    EXPECT_EQ(Make(AFX_IDW_DOCKBAR_RIGHT), nullptr);
    EXPECT_EQ(CRhinoUiDockBarManager::CreateRhinoDockBar(RUNTIME_CLASS(NotABar), plugInId), nullptr);
    EXPECT_EQ(CRhinoUiDockBarManager::CreateRhinoDockBar(RUNTIME_CLASS(TestDockBar), plugInId, false, 0x1234),
              nullptr);
    TestDockBar::nextId = ON_UuidFromString("5B1E0C3A-8D2F-4A61-9E7C-570000000002");
    TestDockBar::failControls = true;
    EXPECT_EQ(Make(AFX_IDW_DOCKBAR_LEFT), nullptr);
    EXPECT_EQ(CRhinoUiDockBarManager::FindDockBar(TestDockBar::nextId), nullptr);
    EXPECT_EQ(CRhinoUiDockBarManager::DockBars().size(), 1u);
}

// Each site gives a shown bar its docked size across the side, the room left along it.
TEST_F(DockBarTest, TakesItsSideOfTheFrameWhileShown)
{
    struct Case {
        UINT site;
        const char* where;
    };
    const Case cases[] = {{AFX_IDW_DOCKBAR_LEFT, "left"},
                          {AFX_IDW_DOCKBAR_RIGHT, "right"},
                          {AFX_IDW_DOCKBAR_TOP, "top"},
                          {AFX_IDW_DOCKBAR_BOTTOM, "bottom"}};
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        TestDockBar::nextId = ON_UuidFromString(("5B1E0C3A-8D2F-4A61-9E7C-5700000001" + std::to_string(10 + ++serial)).c_str());
        TestDockBar* bar = Make(c.site, true);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->IsWindowVisible());
        const CRect free = FreeArea();
        const CRect placed = RectIn(bar->GetSafeHwnd(), frame->GetSafeHwnd());
        CRect expected = free;
        if (c.site == AFX_IDW_DOCKBAR_LEFT) expected.right = free.left + 150;
        if (c.site == AFX_IDW_DOCKBAR_RIGHT) expected.left = free.right - 150;
        if (c.site == AFX_IDW_DOCKBAR_TOP) expected.bottom = free.top + 90;
        if (c.site == AFX_IDW_DOCKBAR_BOTTOM) expected.top = free.bottom - 90;
        EXPECT_EQ(placed, expected);
        // The client dialog covers the bar's client area.
        CWnd* client = bar->DockBarClientWnd();
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(client->GetParent(), bar);
        EXPECT_EQ(RectIn(client->GetSafeHwnd(), frame->GetSafeHwnd()), expected);
        bar->DestroyWindow();
        frame->RecalcLayout();
    }
}

TEST_F(DockBarTest, ShowControlBarHidesAndShowsAndThePictureFollows)
{
    TestDockBar* bar = Make(AFX_IDW_DOCKBAR_LEFT);
    ASSERT_NE(bar, nullptr);
    const HWND window = frame->GetSafeHwnd();
    const int middle = FreeArea().CenterPoint().y;
    EXPECT_NE(PixelOf(window, 10, middle), clientColour);

    ASSERT_TRUE(CRhinoUiDockBarManager::ShowDockBar(bar, true));
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(PixelOf(window, 0, middle), clientColour);
    EXPECT_EQ(PixelOf(window, 149, middle), clientColour);
    EXPECT_NE(PixelOf(window, 150, middle), clientColour);

    frame->ShowControlBar(bar, FALSE, FALSE);
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(RectIn(Site(AFX_IDW_DOCKBAR_LEFT), window).Width(), 0);
    EXPECT_NE(PixelOf(window, 10, middle), clientColour);

    // A resized frame keeps the bar's width and stretches its height; the client follows.
    frame->ShowControlBar(bar, TRUE, FALSE);
    frame->MoveWindow(0, 0, 800, 500, TRUE);
    const CRect placed = RectIn(bar->GetSafeHwnd(), window);
    EXPECT_EQ(placed.Width(), 150);
    EXPECT_EQ(placed.Height(), FreeArea().Height());
    EXPECT_EQ(RectIn(bar->DockBarClientWnd()->GetSafeHwnd(), window), placed);
    EXPECT_EQ(bar->told, (std::vector<std::string>{"docked " + std::to_string(AFX_IDW_DOCKBAR_LEFT), "shown"}));
}

TEST_F(DockBarTest, AClientIsMadeOnceAndOnlyOfADockBarDialogClass)
{
    TestDockBar* bar = Make(AFX_IDW_DOCKBAR_LEFT);
    ASSERT_NE(bar, nullptr);
    CWnd* client = bar->DockBarClientWnd();
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(client->IsKindOf(RUNTIME_CLASS(TestBarDialog)));
    EXPECT_FALSE(bar->CreateDockBarClientDialog(barDialogId, RUNTIME_CLASS(TestBarDialog)));
    EXPECT_EQ(bar->DockBarClientWnd(), client);
    // Once the client is gone the bar makes no client of another class or of a missing template.
    client->DestroyWindow();
    EXPECT_EQ(bar->DockBarClientWnd(), nullptr);
    EXPECT_FALSE(bar->CreateDockBarClientDialog(barDialogId, RUNTIME_CLASS(NotABar)));
    EXPECT_FALSE(bar->CreateDockBarClientDialog(4999, RUNTIME_CLASS(TestBarDialog)));
    EXPECT_EQ(bar->DockBarClientWnd(), nullptr);
    EXPECT_TRUE(bar->CreateDockBarClientDialog(barDialogId, RUNTIME_CLASS(TestBarDialog)));
}

// Each control keeps its distances to the edges it follows as the dialog grows by 40 x 30.
TEST_F(DockBarTest, TheItemResizerFollowsTheEdgesEachControlHoldsTo)
{
    TestDockBar* bar = Make(AFX_IDW_DOCKBAR_LEFT, true);
    ASSERT_NE(bar, nullptr);
    CWnd* client = bar->DockBarClientWnd();
    ASSERT_NE(client, nullptr);
    client->MoveWindow(0, 0, 200, 200, TRUE);
    std::vector<CRect> before;
    for (int id = 101; id <= 104; ++id) before.push_back(RectIn(::GetDlgItem(client->GetSafeHwnd(), id), client->GetSafeHwnd()));
    client->MoveWindow(0, 0, 240, 230, TRUE);
    struct Case {
        int id;
        CRect moved; // how each side moved: left, top, right, bottom
    };
    const Case cases[] = {
        {101, CRect(0, 0, 40, 30)},   // all four: grows both ways
        {102, CRect(0, 0, 0, 0)},     // left and top: stays
        {103, CRect(40, 30, 40, 30)}, // right and bottom: moves with the corner
        {104, CRect(0, 30, 40, 30)},  // left, right and bottom: grows across, moves down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const CRect was = before[static_cast<size_t>(c.id - 101)];
        const CRect now = RectIn(::GetDlgItem(client->GetSafeHwnd(), c.id), client->GetSafeHwnd());
        EXPECT_EQ(now, CRect(was.left + c.moved.left, was.top + c.moved.top, was.right + c.moved.right,
                             was.bottom + c.moved.bottom));
    }
}

TEST_F(DockBarTest, TheTabControlShowsThePageOfTheCurrentTab)
{
    TestDockBar* bar = Make(AFX_IDW_DOCKBAR_LEFT, true);
    ASSERT_NE(bar, nullptr);
    CWnd* client = bar->DockBarClientWnd();
    ASSERT_NE(client, nullptr);
    CRhinoUiTabPageCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(5, 5, 145, 300), client, 300));
    CRhinoUiTabCtrlPage one(pageOneId), two(pageTwoId);
    ASSERT_TRUE(tabs.AddPage(&one, L"One"));
    ASSERT_TRUE(tabs.AddPage(&two, L"Two"));
    EXPECT_EQ(one.GetParent(), client);
    EXPECT_EQ(tabs.PageCount(), 2);
    // The pages lie over the display area.
    CRect area(5, 5, 145, 300);
    tabs.AdjustRect(FALSE, &area);
    EXPECT_EQ(RectIn(two.GetSafeHwnd(), client->GetSafeHwnd()), area);

    struct Step {
        const char* how;
        int tab;
    };
    const Step steps[] = {{"program", 1}, {"program", 0}, {"user", 1}, {"user", 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.how) + " " + std::to_string(step.tab));
        if (std::string(step.how) == "program")
            ASSERT_TRUE(tabs.ActivatePage(step.tab));
        else
            tabs.SendMessage(WM_USERACTION, UA_SELECT_TAB, step.tab);
        EXPECT_EQ(tabs.GetCurSel(), step.tab);
        EXPECT_EQ(tabs.ActivePage(), step.tab == 0 ? &one : &two);
        EXPECT_EQ(one.IsWindowVisible() != FALSE, step.tab == 0);
        EXPECT_EQ(two.IsWindowVisible() != FALSE, step.tab == 1);
    }
    EXPECT_FALSE(tabs.ActivatePage(2));
    // The pages follow a moved tab control.
    tabs.MoveWindow(10, 20, 130, 200, TRUE);
    CRect moved(10, 20, 140, 220);
    tabs.AdjustRect(FALSE, &moved);
    EXPECT_EQ(RectIn(one.GetSafeHwnd(), client->GetSafeHwnd()), moved);
    one.DestroyWindow();
    two.DestroyWindow();
    tabs.DestroyWindow();
}

} // namespace
