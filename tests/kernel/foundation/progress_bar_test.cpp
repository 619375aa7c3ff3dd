// The status-bar progress bar and the kernel's current bar.

#include <gtest/gtest.h>

#include <atomic>

#include "kernel/foundation/progress_bar.h"
#include "kernel/foundation/run_state.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWinThread.h"

namespace {

// A main frame with a status bar of three panes: the message pane and two of fixed width.
class ProgressBarTest : public ::testing::Test {
protected:
    // Builds a real frame and status bar, because the bars under test are placed by the measured
    // pane rectangles and are children of the status bar.
    void SetUp() override
    {
        frame = new CFrameWnd; // a frame deletes itself with its window
        ASSERT_TRUE(frame->CreateEx(0, AfxRegisterWndClass(0), L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640,
                                    480, nullptr, nullptr));
        ASSERT_TRUE(statusBar.Create(frame));
        const UINT panes[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
        ASSERT_TRUE(statusBar.SetIndicators(panes, 3));
        statusBar.SetPaneInfo(1, ID_SEPARATOR, SBPS_NORMAL, 196); // 200 pixels with its borders
        statusBar.SetPaneText(0, L"Working");
        statusBar.SetPaneText(2, L"Layer 2");
        // The progress bar finds its status bar through the application's main window; the test
        // that clears this pointer gets bars without a window.
        app.m_pMainWnd = frame;
    }
    void TearDown() override
    {
        // The kernel's current bar outlives a test body, so it is destroyed first, while the
        // status bar it belongs to still has a window.
        KRTProgressDestroy();
        app.m_pMainWnd = nullptr;
        // If SetUp stopped early the frame may be null or have no window, and then there is
        // nothing to destroy.
        if (::IsWindow(frameHandle())) frame->DestroyWindow();
    }
    HWND frameHandle() const { return frame != nullptr ? frame->GetSafeHwnd() : nullptr; }
    CRect Pane(int index) const
    {
        CRect pane;
        statusBar.GetItemRect(index, &pane);
        return pane;
    }
    // The bar's rectangle in the client coordinates of its parent, the same ones GetItemRect uses,
    // so that it can be compared with a pane directly.
    static CRect Placed(CProgressBar& bar)
    {
        CRect rect;
        bar.GetWindowRect(&rect);
        bar.GetParent()->ScreenToClient(&rect);
        return rect;
    }

    CWinApp app{L"Relief"};
    CFrameWnd* frame = nullptr;
    CStatusBar statusBar;
};

} // namespace

TEST_F(ProgressBarTest, TheBarFillsItsShareOfThePaneAfterTheLabel)
{
    struct Case {
        const char* what;
        LPCWSTR label;
        int percent;
        int paneIndex;
    };
    const Case cases[] = {
        {"all of the message pane", L"", 100, 0},
        {"40 percent of a fixed pane", L"", 40, 1},
        {"after a label", L"Faceting Faces", 100, 0},
        {"nothing left", L"", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CProgressBar bar(c.label, c.percent, 5000, FALSE, c.paneIndex);
        ASSERT_NE(bar.GetSafeHwnd(), nullptr);
        EXPECT_EQ(bar.GetParent(), &statusBar);
        const CRect pane = Pane(c.paneIndex);
        int left = pane.left + 1;
        if (c.label[0] != L'\0') {
            // The label's width depends on the font, so it is measured with the status bar's own
            // font. The previous font is selected back before the device context is released.
            CClientDC dc(&statusBar);
            CFont* previous = dc.SelectObject(statusBar.GetFont());
            left += dc.GetTextExtent(c.label, static_cast<int>(wcslen(c.label))).cx;
            dc.SelectObject(previous);
            EXPECT_GT(left, pane.left + 1);
        }
        // The percentage applies to what the label leaves of the pane, not to the whole pane, and
        // the division drops the fraction.
        int right = pane.right - (pane.right - left) * (100 - c.percent) / 100 - 1;
        // At 0 percent the formula above gives left - 1; the bar is then empty but never has a
        // negative width.
        if (right < left) right = left;
        // A tenth of the pane's height is left free above and below; integer division makes that 0
        // for a pane lower than 10 pixels.
        const int inset = pane.Height() / 10;
        EXPECT_EQ(Placed(bar), CRect(left, pane.top + inset, right, pane.bottom - inset));
        EXPECT_STREQ(statusBar.GetPaneText(c.paneIndex), c.label);
    }
}

TEST_F(ProgressBarTest, FortyPercentOfATwoHundredPixelPaneEndsAtEighty)
{
    // The fixed pane is 200 pixels wide: the bar spans from one pixel in to 200 - 199 * 60 / 100 - 1.
    CProgressBar bar(L"", 40, 100, FALSE, 1);
    const CRect pane = Pane(1);
    ASSERT_EQ(pane.Width(), 200);
    const CRect placed = Placed(bar);
    EXPECT_EQ(placed.left - pane.left, 1);
    // 199 * 60 / 100 is 119 in integers, so the right edge is at 200 - 119 - 1 = 80.
    EXPECT_EQ(placed.right - pane.left, 80);
}

TEST_F(ProgressBarTest, TheCurrentBarSetsStepsAndShowsItself)
{
    // The kernel keeps this bar as the current one, which the KRTProgress functions act on;
    // KRTProgressDestroy ends it, so the pointer must not be used after that.
    CProgressBar* bar = KRTProgressCreate(nullptr, 100, 5000, 0, 0);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(KRTProgressCurrent(), bar);
    EXPECT_TRUE(bar->IsKindOf(RUNTIME_CLASS(CProgressCtrl)));
    EXPECT_EQ(KRTProgressSetRange(0, 3, 1), TRUE);
    bar->Hide();
    EXPECT_FALSE(bar->GetStyle() & WS_VISIBLE);
    EXPECT_EQ(KRTProgressSetPos(0), 0);
    EXPECT_TRUE(bar->GetStyle() & WS_VISIBLE); // a position change shows a hidden bar
    KRTProgressSetText(L"Loading File");
    EXPECT_STREQ(statusBar.GetPaneText(0), L"Loading File");
    // A step returns the position before it moved, so two steps from 0 return 0 and 1 and leave
    // the bar at 2.
    EXPECT_EQ(KRTProgressStep(), 0);
    EXPECT_EQ(KRTProgressStep(), 1);
    EXPECT_EQ(bar->GetPos(), 2);
    int lower = -1, upper = -1;
    bar->GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 3);
    // Returns the colour that was set before; CLR_DEFAULT means none had been chosen.
    EXPECT_EQ(bar->SetBarColor(RGB(1, 2, 3)), CLR_DEFAULT);
    KRTProgressHideClear();
    EXPECT_FALSE(bar->GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(bar->GetStyle() & PBS_SMOOTH);
    KRTProgressDestroy();
    EXPECT_EQ(KRTProgressCurrent(), nullptr);
}

TEST_F(ProgressBarTest, DestroyingGivesThePaneItsTextBack)
{
    KRTProgressCreate(L"Creating Objects", 100, 10, 0, 0);
    EXPECT_STREQ(statusBar.GetPaneText(0), L"Creating Objects");
    KRTProgressDestroy();
    EXPECT_STREQ(statusBar.GetPaneText(0), L"Ready"); // the message pane shows the idle message

    KRTProgressCreate(L"Faceting Curves", 50, 10, 1, 2);
    EXPECT_STREQ(statusBar.GetPaneText(2), L"Faceting Curves");
    KRTProgressClearHide();
    // Clearing already gives the pane its earlier text back, while the bar still exists.
    // Destroying it afterwards must not change that text again.
    EXPECT_STREQ(statusBar.GetPaneText(2), L"Layer 2");
    KRTProgressDestroy();
    EXPECT_STREQ(statusBar.GetPaneText(2), L"Layer 2");
    EXPECT_EQ(statusBar.GetWindow(GW_CHILD), nullptr); // the control went with its bar
}

TEST_F(ProgressBarTest, WithoutAStatusBarEveryCallDoesNothing)
{
    app.m_pMainWnd = nullptr;
    CProgressBar* bar = KRTProgressCreate(L"Loading File", 100, 10, 0, 0);
    ASSERT_NE(bar, nullptr);
    // The object is still created and becomes current, but has no window; callers have to expect a
    // non-null bar that shows nothing.
    EXPECT_EQ(bar->GetSafeHwnd(), nullptr);
    EXPECT_EQ(KRTProgressSetRange(0, 10, 1), FALSE);
    EXPECT_EQ(KRTProgressSetPos(4), 0);
    EXPECT_EQ(KRTProgressStep(), 0);
    // 0xFF000000 is CLR_DEFAULT, returned because there is no control that could hold a colour.
    EXPECT_EQ(bar->SetBkColor(RGB(0, 0, 0)), 0xFF000000u);
    EXPECT_FALSE(bar->Resize());
    KRTProgressSetText(L"Faceting");
    KRTProgressClear();
    EXPECT_STREQ(statusBar.GetPaneText(0), L"Working");
    KRTProgressDestroy();
    // And without a current bar at all.
    EXPECT_EQ(KRTProgressSetRange(0, 10, 1), 0);
    // With no current bar the functions return 0 as well, so code that reports progress need not
    // check whether a bar exists.
    EXPECT_EQ(KRTProgressSetPos(1), 0);
    EXPECT_EQ(KRTProgressStep(), 0);
    KRTProgressSetText(L"x");
    KRTProgressSetSize(10);
    KRTProgressClear();
    KRTProgressHideClear();
    KRTProgressClearHide();
    KRTProgressDestroy();
    EXPECT_EQ(KRTProgressCurrent(), nullptr);
}

TEST_F(ProgressBarTest, PeekAndPumpPumpsOnTheInterfaceThreadAndOnlyReportsAbortElsewhere)
{
    CProgressBar bar(L"", 100, 10, FALSE, 0);
    ::PostMessageW(frameHandle(), WM_NULL, 0, 0);
    EXPECT_TRUE(bar.PeekAndPump());
    MSG left;
    // The posted message was taken from the queue by PeekAndPump, so nothing may be left.
    EXPECT_FALSE(::PeekMessageW(&left, nullptr, 0, 0, PM_NOREMOVE));
    // A quit ends the pump and stays for the application's own loop.
    ::PostQuitMessage(3);
    EXPECT_FALSE(bar.PeekAndPump());
    // Removes the quit message, which would otherwise stay in this thread's queue and disturb what
    // follows.
    ASSERT_TRUE(::PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(left.message, static_cast<UINT>(WM_QUIT));

    // On a worker nothing is pumped; only the abort flag is reported.
    struct Shared {
        CProgressBar* bar;
        std::atomic<int> running{0}, aborted{0};
    } shared{&bar};
    KRTResetRunState();
    // The abort flag belongs to a running operation, so one is begun before the worker asks for it
    // and ended once the worker is done.
    KRTBeginOperation();
    ::PostMessageW(frameHandle(), WM_NULL, 0, 0);
    // Started suspended so that m_bAutoDelete can be cleared before the thread runs. Otherwise the
    // thread object could delete itself before its handle is waited on. The wait also keeps the
    // shared struct on this stack alive for as long as the worker uses it.
    CWinThread* worker = AfxBeginThread(
        [](LPVOID parameter) -> UINT {
            auto* s = static_cast<Shared*>(parameter);
            s->running = s->bar->PeekAndPump() ? 1 : 0;
            KRTRequestAbort();
            s->aborted = s->bar->PeekAndPump() ? 1 : 0;
            return 0;
        },
        &shared, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(worker, nullptr);
    worker->m_bAutoDelete = FALSE;
    worker->ResumeThread();
    ::WaitForSingleObject(worker->m_hThread, INFINITE);
    delete worker;
    EXPECT_EQ(shared.running.load(), 1);
    EXPECT_EQ(shared.aborted.load(), 0);
    EXPECT_TRUE(::PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE)); // the interface thread's post is still there
    KRTEndOperation();
    KRTResetRunState();
}
