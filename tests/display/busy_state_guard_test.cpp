// The busy guard: the flag and one idle pass at each end of a guard's life,
// uncounted nesting, and nothing at all without a main window.

#include <gtest/gtest.h>

#include <vector>

#include "display/BusyStateGuard.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"

namespace {

// An application that records the busy flag and the count of every idle pass.
class IdleWatch : public CWinApp {
public:
    BOOL OnIdle(LONG count) override
    {
        counts.push_back(count);
        flags.push_back(CBusyStateGuard::IsBusy());
        return FALSE;
    }
    std::vector<LONG> counts;
    std::vector<int> flags;
};

TEST(BusyStateGuard, MarksBusyWithAnIdlePassAtEachEnd)
{
    IdleWatch app;
    CWnd mainWindow;
    app.m_pMainWnd = &mainWindow;
    {
        CBusyStateGuard outer(0);
        EXPECT_EQ(CBusyStateGuard::IsBusy(), 1);
        {
            CBusyStateGuard inner(0);
        }
        // Not counted: the inner guard's end cleared the flag.
        EXPECT_EQ(CBusyStateGuard::IsBusy(), 0);
    }
    EXPECT_EQ(CBusyStateGuard::IsBusy(), 0);
    EXPECT_EQ(app.counts, (std::vector<LONG>{-1, -1, -1, -1}));
    EXPECT_EQ(app.flags, (std::vector<int>{1, 1, 0, 0}));
    app.m_pMainWnd = nullptr;
}

TEST(BusyStateGuard, WithoutAMainWindowNothingHappens)
{
    IdleWatch app;
    {
        CBusyStateGuard guard(0);
        EXPECT_EQ(CBusyStateGuard::IsBusy(), 0);
    }
    EXPECT_TRUE(app.counts.empty());
}

} // namespace
