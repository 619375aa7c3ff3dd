// The progress of kernel work in the host's main frame: the bar sits in pane 0
// of the main frame's status bar, follows the kernel's steps and gives the pane
// its text back when cleared.

#include <gtest/gtest.h>

#include "kernel/foundation/progress_bar.h"
#include "kernel/foundation/run_state.h"
#include "platform/mfc/CWinApp.h"
#include "platform/rhino/rhinoSdk.h"

namespace {

TEST(StatusProgress, AKernelOperationOfTenStepsFillsTheBarInThePane)
{
    CWinApp app;
    CRhinoMainFrame* frame = RhinoApp().CreateMainFrame();
    ASSERT_NE(frame, nullptr);
    CStatusBar& statusBar = frame->StatusBar();

    CProgressBar* bar = KRTProgressCreate(L"Faceting Faces", 100, 10, 0, 0);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->GetSafeHwnd(), nullptr);
    EXPECT_EQ(bar->GetParent(), &statusBar);
    CRect pane;
    statusBar.GetItemRect(0, &pane);
    CRect placed;
    bar->GetWindowRect(&placed);
    statusBar.ScreenToClient(&placed);
    EXPECT_TRUE(placed.left >= pane.left && placed.right <= pane.right) << "the bar lies inside pane 0";
    EXPECT_STREQ(statusBar.GetPaneText(0), L"Faceting Faces");

    KRTBeginProgressOperation(bar->GetSafeHwnd());
    KRTProgressSetPos(0);
    int positions[10] = {};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(KRTStepProgress(), 0);
        positions[i] = bar->GetPos();
    }
    KRTEndProgressOperation();
    for (int i = 1; i < 10; ++i) {
        EXPECT_GE(positions[i], positions[i - 1]) << i;
    }
    // One more step of the bar itself reaches the upper bound: the kernel's first step only starts the count.
    EXPECT_EQ(positions[9], 9);
    KRTProgressStep();
    EXPECT_EQ(bar->GetPos(), 10);

    // The message pane goes back to its idle message, and the bar out of sight.
    KRTProgressClear();
    EXPECT_STREQ(statusBar.GetPaneText(0), L"Ready");
    EXPECT_FALSE(bar->IsWindowVisible());
    KRTProgressDestroy();
    EXPECT_EQ(KRTProgressCurrent(), nullptr);
    app.m_pMainWnd = nullptr;
    // The host's main frame goes too, so that nothing names a main window afterwards.
    frame->DestroyWindow();
}

TEST(StatusProgress, WithoutAMainFrameEveryCallDoesNothing)
{
    CWinApp app;
    ASSERT_EQ(AfxGetMainWnd(), nullptr);
    CProgressBar* bar = KRTProgressCreate(L"Loading File", 100, 10, 0, 0);
    EXPECT_EQ(bar == nullptr || bar->GetSafeHwnd() == nullptr, true);
    EXPECT_EQ(KRTProgressSetRange(0, 10, 1), 0);
    EXPECT_EQ(KRTProgressSetPos(5), 0);
    EXPECT_EQ(KRTProgressStep(), 0);
    KRTBeginProgressOperation(nullptr);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(KRTStepProgress(), 0);
    }
    KRTEndProgressOperation();
    KRTProgressClear();
    KRTProgressDestroy();
    EXPECT_EQ(KRTProgressCurrent(), nullptr);
}

} // namespace
