// Queues across threads: posting order, sending across threads, joins that
// serve sends, timers on the real and the virtual clock, message hooks.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/windows.h"
#include "window_support.h"

using win32_test::MakeRecordingWindow;
using win32_test::Pump;
using win32_test::RecordingClass;

namespace {

// Runs real threads against windows owned by the test's own thread to check queues, sends between
// threads, waits, timers and message hooks. Workers get a pointer to a job or result on the test's
// stack, so a test waits for its worker before that storage goes away. Messages reaching a
// recording window land in the log RecordingClass shares between tests, which the fixture empties
// before and after each one. Procedures that cannot capture reach their test through statics or
// globals, which a test sets before use.
class ThreadTest : public ::testing::Test {
protected:
    void SetUp() override { RecordingClass::Clear(); }
    void TearDown() override
    {
        // Teardown also runs after a failed ASSERT leaves a test early, so the real clock comes
        // back even then.
        SetVirtualTime(FALSE);
        // Pumping comes before the clear because messages delivered here can still be logged.
        Pump();
        RecordingClass::Clear();
    }
};

struct PostJob {
    HWND window;
    int count;
};

DWORD PostMany(LPVOID parameter)
{
    auto* job = static_cast<PostJob*>(parameter);
    // The index travels in wParam, so the receiver can check the order: the message at place i
    // must carry i.
    for (int i = 0; i < job->count; ++i) PostMessageW(job->window, WM_USER, static_cast<WPARAM>(i), 0);
    // A value other than 0, so the test can tell that the procedure's return value became the
    // thread's exit code.
    return 7;
}

struct StepJob {
    HWND bar;
    int steps;
};

DWORD StepBar(LPVOID parameter)
{
    auto* job = static_cast<StepJob*>(parameter);
    // A send returns only once the bar's thread has handled it, so this loop advances only while
    // that thread serves sends.
    for (int i = 0; i < job->steps; ++i) SendMessageW(job->bar, PBM_STEPIT, 0, 0);
    return 0;
}

} // namespace

TEST_F(ThreadTest, TenThousandPostsFromAWorkerArriveInOrderOnTheWindowsThread)
{
    HWND window = MakeRecordingWindow();
    PostJob job{window, 10000};
    DWORD id = 0;
    HANDLE worker = CreateThread(nullptr, 0, PostMany, &job, 0, &id);
    ASSERT_NE(worker, nullptr);
    EXPECT_NE(id, GetCurrentThreadId());
    ASSERT_EQ(WaitForSingleObject(worker, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(worker, &code));
    EXPECT_EQ(code, 7u);
    CloseHandle(worker);
    // Posting only queues a message; the window procedure logs it when the owning thread pumps,
    // here after the worker has ended.
    Pump();
    const auto seen = RecordingClass::Of(window, WM_USER);
    ASSERT_EQ(seen.size(), 10000u);
    // With the count fixed at 10000, matching every index from 0 to 9999 rules out loss,
    // duplicates and reordering.
    for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i].wParam, i);
    DestroyWindow(window);
}

TEST_F(ThreadTest, AWorkerSteppingAProgressBarBySendWhileBeingJoinedNeverDeadlocks)
{
    HWND bar = CreateWindowExW(0, PROGRESS_CLASS, nullptr, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The range ends far above the 2000 steps, so the position never passes the maximum and wraps
    // round; 2000 steps of 1 must read exactly 2000.
    SendMessageW(bar, PBM_SETRANGE32, 0, 100000);
    SendMessageW(bar, PBM_SETSTEP, 1, 0);
    StepJob job{bar, 2000};
    HANDLE worker = CreateThread(nullptr, 0, StepBar, &job, 0, nullptr);
    // The join carries out every step the worker sends to the bar's thread.
    ASSERT_EQ(WaitForSingleObject(worker, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 2000);
    CloseHandle(worker);
    DestroyWindow(bar);
}

TEST_F(ThreadTest, TwoThreadsSendingToEachOtherBothGetAnswers)
{
    HWND mine = MakeRecordingWindow();
    // Sets what the recording window returns for this message, so a 55 in theirAnswer can only
    // have come back from this thread's window.
    RecordingClass::Answer(WM_USER + 5) = 55;
    std::atomic<HWND> theirs{nullptr};
    std::atomic<bool> done{false};
    // Needs no atomic: the other thread writes it and this one reads it only after the join.
    LRESULT theirAnswer = 0;
    std::thread other([&] {
        HWND window = CreateWindowExW(0, PROGRESS_CLASS, nullptr, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        SendMessageW(window, PBM_SETPOS, 33, 0);
        // Published only after the position is set, so whoever sees the handle also finds 33 in
        // the bar.
        theirs = window;
        theirAnswer = SendMessageW(mine, WM_USER + 5, 0, 0); // answered while this thread waits below
        // A window dies with its thread, so the loop keeps this one alive until the main thread
        // has its answer. Peeking is what lets the thread serve sends arriving from outside.
        while (!done) {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
            std::this_thread::yield();
        }
    });
    while (theirs.load() == nullptr) std::this_thread::yield();
    // This send waits for the other thread, which is itself waiting for this one: both are served.
    EXPECT_EQ(SendMessageW(theirs, PBM_GETPOS, 0, 0), 33);
    // Set only after the send above has returned; earlier, the other thread could end and take its
    // window along before answering.
    done = true;
    other.join();
    EXPECT_EQ(theirAnswer, 55);
    // The other thread has ended: its window went with it, sends to it answer 0.
    EXPECT_FALSE(IsWindow(theirs));
    EXPECT_EQ(SendMessageW(theirs, PBM_GETPOS, 0, 0), 0);
    DestroyWindow(mine);
}

TEST_F(ThreadTest, ATimerOfAnotherThreadsWindowCannotBeSet)
{
    HWND window = MakeRecordingWindow();
    // Starts at neither 0 nor the timer's id, so the check below passes only if the worker's call
    // really returned 0.
    UINT_PTR fromWorker = 99;
    std::thread worker([&] { fromWorker = SetTimer(window, 2000, 100, nullptr); });
    worker.join();
    EXPECT_EQ(fromWorker, 0u);
    EXPECT_EQ(SetTimer(window, 2000, 100, nullptr), 2000u);
    EXPECT_TRUE(KillTimer(window, 2000));
    EXPECT_FALSE(KillTimer(window, 2000));
    DestroyWindow(window);
}

TEST_F(ThreadTest, UnderVirtualTimeALongTimerFiresAtOnceAndAKilledOneNever)
{
    HWND window = MakeRecordingWindow();
    SetVirtualTime(TRUE);
    // Two clocks are compared: GetTickCount follows virtual time, while GetRealTickCount keeps
    // measuring what really passed.
    const uint64_t realStart = GetRealTickCount();
    const DWORD clockStart = GetTickCount();
    SetTimer(window, 1, 3500, nullptr);
    SetTimer(window, 2, 1000, nullptr);
    KillTimer(window, 2); // killed before it is due: never fires
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 1u);
    // Unsigned subtraction keeps the difference right even if the 32-bit tick count wraps between
    // the two readings.
    EXPECT_GE(GetTickCount() - clockStart, 3500u);
    // The real clock did not wait for the timer's period (a few milliseconds pass, more on a busy machine).
    EXPECT_LT(GetRealTickCount() - realStart, 3500u);
    DispatchMessageW(&msg);
    // One pending WM_TIMER at a time: the next interval starts when one is taken.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 1u);
    KillTimer(window, 1);
    for (const auto& seen : RecordingClass::Of(window, WM_TIMER)) EXPECT_NE(seen.wParam, 2u);
    DestroyWindow(window);
}

TEST_F(ThreadTest, OnTheRealClockATimerWaitsForItsTime)
{
    // A lambda used as a timer procedure cannot capture, so the counter is static; it is reset
    // because a static keeps its value if the test is repeated in one process.
    static std::atomic<int> calls{0};
    calls = 0;
    const uint64_t start = GetRealTickCount();
    // Without a window the requested id is ignored and a new one returned, which KillTimer needs
    // later.
    const UINT_PTR id = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) { ++calls; });
    ASSERT_NE(id, 0u);
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    DispatchMessageW(&msg); // a thread timer's procedure runs
    EXPECT_EQ(calls.load(), 1);
    // Allows 5 ms less than the 50 ms period, leaving room for the clock's rounding.
    EXPECT_GE(GetRealTickCount() - start, 45u);
    KillTimer(nullptr, id);
}

TEST_F(ThreadTest, AWaitForAThreadCanTimeOut)
{
    static std::atomic<bool> release{false};
    release = false;
    HANDLE worker = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 3;
        },
        nullptr, 0, nullptr);
    // The worker cannot end while release is false, so this wait must run out its 20 ms.
    EXPECT_EQ(WaitForSingleObject(worker, 20), WAIT_TIMEOUT);
    DWORD code = 0;
    GetExitCodeThread(worker, &code);
    EXPECT_EQ(code, STILL_ACTIVE);
    // Has to come before the endless wait, which would otherwise never return.
    release = true;
    EXPECT_EQ(WaitForSingleObject(worker, INFINITE), WAIT_OBJECT_0);
    GetExitCodeThread(worker, &code);
    EXPECT_EQ(code, 3u);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    CloseHandle(worker);
}

TEST_F(ThreadTest, ASuspendedThreadStartsOnResume)
{
    static std::atomic<bool> ran{false};
    ran = false;
    HANDLE worker = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            ran = true;
            return 0;
        },
        nullptr, CREATE_SUSPENDED, nullptr);
    // Gives a thread that wrongly started at once time to set the flag.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(ran);
    // ResumeThread returns the suspend count from before the call: 1 for a thread created
    // suspended, which now drops to 0 and runs.
    EXPECT_EQ(ResumeThread(worker), 1u);
    WaitForSingleObject(worker, INFINITE);
    EXPECT_TRUE(ran);
    CloseHandle(worker);
}

namespace {

// A hook procedure gets no context argument, so its handle and call count live outside the test.
HHOOK installed = nullptr;
int hookCalls = 0;

// lParam points at the message about to be handed to the caller, so changing it in place changes
// what PeekMessageW returns. A negative code must be passed on untouched, and wParam tells a
// removal from a mere look.
LRESULT SwallowKeys(int code, WPARAM wParam, LPARAM lParam)
{
    ++hookCalls;
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code >= 0 && wParam == PM_REMOVE && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
        msg->message = WM_NULL;
        msg->wParam = 0;
        msg->lParam = 0;
    }
    return CallNextHookEx(installed, code, wParam, lParam);
}

} // namespace

TEST_F(ThreadTest, AGetMessageHookTurnsAKeyMessageIntoWmNull)
{
    HWND window = MakeRecordingWindow();
    installed = SetWindowsHookExW(WH_GETMESSAGE, SwallowKeys, nullptr, GetCurrentThreadId());
    ASSERT_NE(installed, nullptr);
    hookCalls = 0;
    PostMessageW(window, WM_KEYDOWN, VK_TAB, 0);
    PostMessageW(window, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_KEYDOWN); // only a taken message is changed
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_NULL);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER);
    // One look and two removals: the key passes the hook twice, WM_USER once.
    EXPECT_EQ(hookCalls, 3);
    EXPECT_TRUE(UnhookWindowsHookEx(installed));
    EXPECT_FALSE(UnhookWindowsHookEx(installed));
    EXPECT_EQ(SetWindowsHookExW(WH_GETMESSAGE, SwallowKeys, nullptr, 123456), nullptr); // no such thread
    DestroyWindow(window);
}

// Windows ignores the handle CallNextHookEx is given: a newer hook that passes null, or the handle of a hook other
// than its own, or that has unhooked itself meanwhile (a sheet that a key closed), still hands every message to the
// older ones, each once. (The main frame's accelerators passed null, and the desktop's own watcher of clicks and
// keys, installed before them, never saw one.)
TEST_F(ThreadTest, CallNextHookExGoesDownTheWholeChainWhateverHandleItIsGiven)
{
    static std::vector<std::string> calls;
    static HHOOK oldest = nullptr, middle = nullptr, newest = nullptr;
    calls.clear();
    oldest = SetWindowsHookExW(
        WH_GETMESSAGE,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            calls.push_back("oldest");
            return CallNextHookEx(oldest, code, wParam, lParam);
        },
        nullptr, 0);
    middle = SetWindowsHookExW(
        WH_GETMESSAGE,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            calls.push_back("middle");
            return CallNextHookEx(newest, code, wParam, lParam); // another hook's handle
        },
        nullptr, 0);
    newest = SetWindowsHookExW(
        WH_GETMESSAGE,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            calls.push_back("newest");
            return CallNextHookEx(nullptr, code, wParam, lParam);
        },
        nullptr, 0);
    ASSERT_TRUE(oldest != nullptr && middle != nullptr && newest != nullptr);
    HWND window = MakeRecordingWindow();
    PostMessageW(window, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(calls, (std::vector<std::string>{"newest", "middle", "oldest"}));
    // Outside a hook procedure the handle given is where the call goes on from.
    calls.clear();
    CallNextHookEx(newest, HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&msg));
    EXPECT_EQ(calls, (std::vector<std::string>{"middle", "oldest"}));
    // The newest unhooks itself, then passes the message on.
    static HHOOK leaving = nullptr;
    leaving = SetWindowsHookExW(
        WH_GETMESSAGE,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            calls.push_back("leaving");
            // From here the handle is no longer valid, yet the call below must still reach the
            // three older hooks.
            UnhookWindowsHookEx(leaving);
            return CallNextHookEx(leaving, code, wParam, lParam);
        },
        nullptr, 0);
    calls.clear();
    PostMessageW(window, WM_USER, 0, 0);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(calls, (std::vector<std::string>{"leaving", "newest", "middle", "oldest"}));
    EXPECT_FALSE(UnhookWindowsHookEx(leaving));
    for (HHOOK hook : {newest, middle, oldest}) EXPECT_TRUE(UnhookWindowsHookEx(hook));
    DestroyWindow(window);
}

TEST_F(ThreadTest, ACreationHookCanRefuseAWindow)
{
    static HHOOK hook = nullptr;
    hook = SetWindowsHookExW(
        WH_CBT,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            // This code arrives before the new window gets any message; a nonzero return makes
            // CreateWindowExW fail with null.
            if (code == HCBT_CREATEWND) {
                auto* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
                // A window may be created without a name, and building a wstring from null is
                // undefined, so null is tested first.
                if (create->lpcs->lpszName != nullptr && std::wstring(create->lpcs->lpszName) == L"refused") return 1;
                EXPECT_TRUE(IsWindow(reinterpret_cast<HWND>(wParam)));
            }
            return CallNextHookEx(hook, code, wParam, lParam);
        },
        nullptr, 0);
    EXPECT_EQ(CreateWindowExW(0, RecordingClass::Name(), L"refused", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_TRUE(RecordingClass::Log().empty()); // refused before any message
    HWND made = CreateWindowExW(0, RecordingClass::Name(), L"made", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(made, nullptr);
    UnhookWindowsHookEx(hook);
    DestroyWindow(made);
}

TEST_F(ThreadTest, AMessageBoxOfAWorkerIsShownByTheInterfaceThread)
{
    static DWORD shownOn = 0;
    // The observer answers in place of a user, and its IDNO becomes the result of MessageBoxW in
    // the worker.
    SetMessageBoxObserver(
        [](const MSGBOXPARAMSW*, void*) {
            shownOn = GetCurrentThreadId();
            return IDNO;
        },
        nullptr);
    // Must be set before the worker starts, since it decides which thread shows the worker's box.
    SetInterfaceThreadId(GetCurrentThreadId());
    int answer = 0;
    HANDLE worker = CreateThread(
        nullptr, 0,
        [](LPVOID out) -> DWORD {
            *static_cast<int*>(out) = MessageBoxW(nullptr, L"from the worker", L"t", MB_YESNO);
            return 0;
        },
        &answer, 0, nullptr);
    // The worker stays in MessageBoxW until this thread has run the observer, so the wait has to
    // serve that request; a plain block would leave both threads waiting for each other.
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    // Both settings outlive the test unless undone, and later message boxes would still be
    // answered by this observer.
    SetInterfaceThreadId(0);
    SetMessageBoxObserver(nullptr, nullptr);
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(shownOn, GetCurrentThreadId());
}
