/*
 * Checks the run state that a long kernel operation shares with its user interface, then ids,
 * versions, named timers, private heaps and upper-casing. The progress tests send steps to a
 * StepBar window and read back its counts. The pump tests post messages to the thread's queue and
 * see whether they reach a CountingWindow, and whether idle rounds reach a TestApp. Run state, id
 * counter and timer list outlive a single test, so the fixture ends the operation after each run
 * state test, and tests that need a known id or an empty timer list set that up first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cwchar>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win32/message_queue.h"
#include "tests/kernel/step_bar.h"

using kestrova_test::StepBar;

namespace {

class RunStateTest : public ::testing::Test {
protected:
    // Runs after the test body, when its local windows are already destroyed. Several tests leave
    // their operation open or a control installed; ending it here keeps a later test from
    // inheriting the flags or stepping a dead window.
    void TearDown() override { KRTEndProgressOperation(); }
};

} // namespace

TEST_F(RunStateTest, TenStepsOfAnOperationSendNineStepMessagesAndNoneAfterItsEnd)
{
    StepBar bar;
    // With a step of 1 the position equals the number of step messages, so both checks below can
    // expect 9: the first of the ten steps only counts, and steps 2 to 10 each send one message.
    SendMessageW(bar.Window(), PBM_SETSTEP, 1, 0);
    KRTBeginProgressOperation(bar.Window());
    for (int i = 0; i < 10; ++i) KRTStepProgress();
    EXPECT_EQ(bar.Steps(), 9);
    EXPECT_EQ(bar.Position(), 9);
    KRTEndProgressOperation();
    for (int i = 0; i < 5; ++i) KRTStepProgress();
    EXPECT_EQ(bar.Steps(), 9);
    EXPECT_EQ(bar.Position(), 9);
}

TEST_F(RunStateTest, ThreeStepsStepTheControlTwice)
{
    StepBar bar;
    KRTBeginOperation();
    // The control is installed after the operation has begun, and the stepping rule is the same as
    // in the test above: of three steps the first is silent, so two messages move the bar by 2 x
    // 10.
    SetGlobalProgressCtrl(bar.Window());
    KRTStepProgress();
    KRTStepProgress();
    KRTStepProgress();
    EXPECT_EQ(bar.Steps(), 2);
    EXPECT_EQ(bar.Position(), 20); // the control's own step of 10
    KRTResetRunState();            // the count restarts: the next step only counts
    KRTStepProgress();
    EXPECT_EQ(bar.Steps(), 2);
}

TEST_F(RunStateTest, GlobalProgressControlPositionAndStep)
{
    StepBar bar;
    SetGlobalProgressPos(30); // no control yet: nothing
    EXPECT_EQ(StepGlobalProgressCtrl(), 0);
    SetGlobalProgressCtrl(bar.Window());
    SetGlobalProgressPos(30);
    EXPECT_EQ(bar.PositionsSet(), 1);
    // Unlike KRTStepProgress, this call has no silent first step: a single call moves the bar from
    // 30 to 40 and accounts for the one step message counted at the end. It also needs no
    // operation to be running.
    EXPECT_EQ(StepGlobalProgressCtrl(), 30); // the answer is the old position
    EXPECT_EQ(bar.Position(), 40);
    SetGlobalProgressCtrl(nullptr);
    EXPECT_EQ(StepGlobalProgressCtrl(), 0);
    EXPECT_EQ(bar.Steps(), 1);
}

TEST_F(RunStateTest, BeginEndAndAbortFlags)
{
    KRTBeginOperation();
    EXPECT_EQ(KRTIsOperationRunning(), 1);
    EXPECT_EQ(KRTIsAborted(), 0);
    KRTSetOperationTag(7);
    EXPECT_EQ(KRTOperationTag(), 7);
    KRTRequestAbort();
    EXPECT_EQ(KRTIsAborted(), 1);
    EXPECT_EQ(KRTStepProgress(), 1); // steps report the abort to the loop
    EXPECT_EQ(KRTPollAbort(), 1);
    // A reset in mid-operation clears the abort request and puts the tag back to -1, but the
    // operation goes on running. KRTEndOperation below clears all three.
    KRTResetRunState();
    EXPECT_EQ(KRTIsOperationRunning(), 1);
    EXPECT_EQ(KRTIsAborted(), 0);
    EXPECT_EQ(KRTOperationTag(), -1);
    // An abort left over from before must not cancel the next operation, so beginning one drops
    // the request.
    KRTRequestAbort();
    KRTBeginOperation();
    EXPECT_EQ(KRTIsAborted(), 0);
    KRTSetOperationTag(3);
    KRTEndOperation();
    EXPECT_EQ(KRTIsOperationRunning(), 0);
    EXPECT_EQ(KRTIsAborted(), 0);
    EXPECT_EQ(KRTOperationTag(), -1);
}

TEST_F(RunStateTest, AbortFromAnotherThreadReachesTheWorkerLoop)
{
    // The operation has to begin before the request is made, because beginning clears the abort
    // flag. In the other order the request would be lost, the worker's loop would never see a
    // nonzero step and join would hang.
    KRTBeginOperation();
    std::thread worker([] {
        while (KRTStepProgress() == 0) std::this_thread::yield();
    });
    KRTRequestAbort();
    worker.join();
    EXPECT_EQ(KRTIsAborted(), 1);
}

namespace {

// A window that counts the messages dispatched to it.
class CountingWindow {
public:
    CountingWindow()
    {
        // A window class name can be registered once per process, while several tests create this
        // window. The static initializer makes the registration run for the first object only.
        static const bool registered = [] {
            WNDCLASSW info{};
            info.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
                // Creation messages arrive before the constructor has stored the object's address,
                // when the user data is still null. They lie below WM_USER and go to
                // DefWindowProcW, so the null pointer is not followed.
                if (message >= WM_USER) {
                    auto* self = reinterpret_cast<CountingWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
                    return ++self->received;
                }
                return DefWindowProcW(window, message, wParam, lParam);
            };
            info.lpszClassName = L"KestrovaRunStateCounter";
            return RegisterClassW(&info) != 0;
        }();
        (void)registered;
        m_window =
            CreateWindowExW(0, L"KestrovaRunStateCounter", nullptr, 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~CountingWindow() { DestroyWindow(m_window); }
    // The window holds the address of this one object and the destructor destroys the window, so a
    // copy would destroy it a second time.
    CountingWindow(const CountingWindow&) = delete;
    CountingWindow& operator=(const CountingWindow&) = delete;
    HWND Window() const { return m_window; }
    int received = 0;

private:
    HWND m_window = nullptr;
};

// An application that wants three rounds of idle time.
class TestApp : public CWinApp {
public:
    // Returns true for counts 0 and 1 and false for 2, so a complete idle pass records 0, 1, 2. An
    // empty list means that idle time was never given.
    BOOL OnIdle(LONG count) override
    {
        idleCounts.push_back(count);
        return count < 2;
    }
    std::vector<LONG> idleCounts;
};

} // namespace

TEST_F(RunStateTest, PumpMessagesOutsideAnOperationTouchesNothing)
{
    // The application is not handed to KRTPumpMessages; constructing it is enough for the pump to
    // find it, as the idle counts of the next test show.
    TestApp app;
    CountingWindow window;
    PostMessageW(window.Window(), WM_USER, 0, 0);
    KRTPumpMessages();
    EXPECT_EQ(window.received, 0);
    EXPECT_TRUE(app.idleCounts.empty());
    MSG msg;
    // Finding the message proves that the pump left it queued. Removing it also keeps it out of
    // the queue for later tests on this thread.
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(RunStateTest, PumpMessagesDispatchesThenIdles)
{
    TestApp app;
    CountingWindow window;
    PostMessageW(window.Window(), WM_USER, 0, 0);
    PostMessageW(window.Window(), WM_USER + 1, 0, 0);
    KRTBeginOperation();
    KRTPumpMessages();
    EXPECT_EQ(window.received, 2);
    EXPECT_EQ(app.idleCounts, (std::vector<LONG>{0, 1, 2}));
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(RunStateTest, PumpMessagesStopsAtQuitAndLeavesItQueued)
{
    TestApp app;
    CountingWindow window;
    // Quit is requested first, yet the WM_USER posted after it comes out of the queue first below.
    // The pump notices the pending quit before dispatching anything and gives no idle time. The
    // two removing peeks then empty the queue, so the quit cannot stop the pump in another test.
    PostQuitMessage(3);
    PostMessageW(window.Window(), WM_USER, 0, 0);
    KRTBeginOperation();
    KRTPumpMessages();
    EXPECT_TRUE(app.idleCounts.empty());
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
}

// From wherever it was set (other tests of this process may have drawn ids before, as a point hash does), the
// counter hands out each id once, rising, past any block reserved.
TEST(Ids, CounterRisesFromWhereItIsSet)
{
    EXPECT_EQ(KRTSetNextId(0), 0);
    EXPECT_EQ(KRTNextId(), 0);
    EXPECT_EQ(KRTNextId(), 1);
    // The argument is a floor, not an amount to add: with 2 as the next id, reserving 100 moves
    // the counter to 100, not 102. Reserving 5 at 101 changes nothing, since the counter is
    // already past it. Only KRTSetNextId moves it back.
    EXPECT_EQ(KRTReserveIds(100), 100);
    EXPECT_EQ(KRTNextId(), 100);
    EXPECT_EQ(KRTReserveIds(5), 101);
    EXPECT_EQ(KRTNextId(), 101);
    EXPECT_EQ(KRTSetNextId(7), 7);
    EXPECT_EQ(KRTNextId(), 7);
}

TEST(Ids, TwoThreadsNeverDrawTheSameId)
{
    constexpr int perThread = 20000;
    // Each thread fills its own vector, so the counter is all they share. A set drops duplicates,
    // so it reaches 40000 entries only if no id was drawn twice, within a thread or across both.
    std::vector<int> first, second;
    std::thread a([&] {
        for (int i = 0; i < perThread; ++i) first.push_back(KRTNextId());
    });
    std::thread b([&] {
        for (int i = 0; i < perThread; ++i) second.push_back(KRTNextId());
    });
    a.join();
    b.join();
    std::set<int> all(first.begin(), first.end());
    all.insert(second.begin(), second.end());
    EXPECT_EQ(all.size(), static_cast<std::size_t>(2 * perThread));
}

TEST(Version, KnownVersionsAndParts)
{
    EXPECT_EQ(KRTKernelVersion(), 1.5);
    struct Case {
        double version;
        int known;
    };
    // Versions are matched exactly: 1.25 lies between two known ones and 1.5000001 is just beside
    // one, and both are refused.
    for (Case c : {Case{1.5, 1}, Case{1.0, 1}, Case{0.0, 1}, Case{1.25, 0}, Case{2.0, 0}, Case{1.5000001, 0}})
        EXPECT_EQ(KRTIsKnownVersion(c.version), c.known) << c.version;
    int major = 0, minor = 0;
    EXPECT_EQ(KRTKernelVersionParts(&major, &minor), 5);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 5);
}

TEST(Timers, StartStopCountRunsPerName)
{
    // The timer list is shared by the whole process, so it is emptied first. Stopping a name that
    // was never started adds no entry.
    KRTTimersReset();
    KRTTimerStop(L"never started");
    EXPECT_EQ(KRTTimerList(), nullptr);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(KRTTimerStart(L"AddVerts"), KRT_OK);
        KRTTimerStop(L"AddVerts");
    }
    // This timer is started but never stopped. A run is counted at the stop, so it is listed with
    // 0 runs and reports exactly 0.0.
    EXPECT_EQ(KRTTimerStart(L"lAddTriIndices"), KRT_OK);
    const KrtTimer* timer = KRTTimerList();
    ASSERT_NE(timer, nullptr);
    EXPECT_STREQ(timer->name, L"AddVerts");
    EXPECT_EQ(timer->runs, 2);
    EXPECT_GE(timer->totalSeconds, 0.0);
    ASSERT_NE(timer->next, nullptr);
    EXPECT_STREQ(timer->next->name, L"lAddTriIndices");
    EXPECT_EQ(timer->next->runs, 0);
    EXPECT_EQ(timer->next->next, nullptr);
    EXPECT_GE(KRTTimerReport(L"AddVerts"), 0.0);
    EXPECT_EQ(KRTTimerReport(L"lAddTriIndices"), 0.0);
    EXPECT_GE(KRTTimersReport(), 0.0);
    EXPECT_EQ(KRTTimerStart(nullptr), KRT_ERR_ARG);
    KRTTimersFree();
    EXPECT_EQ(KRTTimerList(), nullptr);
}

TEST(Timers, LongNamesAreCutToTheirField)
{
    KRTTimersReset();
    const std::wstring longName(600, L'n');
    EXPECT_EQ(KRTTimerStart(longName.c_str()), KRT_OK);
    // Stopping with the full 600 characters must still find the entry stored under the shortened
    // name; otherwise runs would stay 0.
    KRTTimerStop(longName.c_str());
    const KrtTimer* timer = KRTTimerList();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(std::wcslen(timer->name), static_cast<std::size_t>(KRT_TIMER_NAME_CHARS - 1));
    EXPECT_EQ(timer->runs, 1);
    EXPECT_EQ(timer->next, nullptr);
    KRTTimersFree();
}

TEST(PrivateHeap, ZeroedBlocksAndTwoThreads)
{
    HANDLE heap = KRTHeapCreate(4096);
    ASSERT_NE(heap, nullptr);
    unsigned char* block = static_cast<unsigned char*>(KRTHeapAlloc(heap, 64));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(std::all_of(block, block + 64, [](unsigned char b) { return b == 0; }));
    EXPECT_EQ(KRTHeapAlloc(heap, -1), nullptr);
    // The sizes cycle from 16 to 79 bytes, and both threads allocate and free in the one heap
    // while the first block stays in use. The lambda returns nothing because ASSERT macros leave
    // the function with a plain return.
    auto churn = [heap] {
        for (int i = 0; i < 5000; ++i) {
            void* p = KRTHeapAlloc(heap, 16 + i % 64);
            ASSERT_NE(p, nullptr);
            ASSERT_NE(KRTHeapFree(heap, p), 0);
        }
    };
    std::thread a(churn), b(churn);
    a.join();
    b.join();
    EXPECT_NE(KRTHeapFree(heap, block), 0);
    EXPECT_EQ(KRTHeapFree(heap, block), 0); // not a block of the heap any more
    KRTHeapAlloc(heap, 32);                 // freed with the heap
    EXPECT_NE(KRTHeapDestroy(heap), 0);
}

TEST(Upcase, UpperCasesWideCharactersInPlace)
{
    wchar_t text[] = L"abc xyz 123";
    EXPECT_EQ(KRTUpcase(text), text);
    EXPECT_STREQ(text, L"ABC XYZ 123");
    EXPECT_EQ(KRTUpcase(nullptr), nullptr);
}

TEST(Upcase, UpperCasesBeyondTheSingleByteRangeInAUnicodeLocale)
{
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied before the locale changes. It is restored before the check, so a failed comparison
    // cannot leave the new locale behind.
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "the C.UTF-8 locale is not available";
    wchar_t text[] = L"\u00e9t\u00e9 \u0101\u0434"; // Latin-1, Latin Extended-A, Cyrillic
    KRTUpcase(text);
    std::setlocale(LC_CTYPE, previous.c_str());
    EXPECT_STREQ(text, L"\u00c9T\u00c9 \u0100\u0414");
}
