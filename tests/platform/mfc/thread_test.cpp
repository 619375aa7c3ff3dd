// Threads of the framework: objects deleted only after a join, the exit of the application, and a worker's
// message box answered on the interface thread.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/mfc/afxwin.h"

namespace {

// Shared by the tests, so each one that starts WaitForStop has to clear it before the thread runs.
std::atomic<bool> stopRequested{false};

void RequestStop() { stopRequested = true; }

// A thread object that says when it goes.
class CountedThread : public CWinThread {
public:
    CountedThread(AFX_THREADPROC procedure, LPVOID parameter, std::atomic<int>* deleted)
        : CWinThread(procedure, parameter), m_deleted(deleted)
    {
    }
    // The count is how the tests see the moment of deletion, since the object itself can no longer
    // be read then.
    ~CountedThread() override { ++*m_deleted; }

private:
    // Not owned; the counter has to outlive the object.
    std::atomic<int>* m_deleted;
};

// Counts its rounds so that a test can tell the thread is running, and returns once the flag is
// up.
UINT WaitForStop(LPVOID parameter)
{
    auto* steps = static_cast<std::atomic<int>*>(parameter);
    while (!stopRequested) {
        ++*steps;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 7;
}

// A thread with a message loop of its own, ended by WM_QUIT.
class LoopThread : public CWinThread {
public:
    BOOL InitInstance() override { return TRUE; }
    // This value becomes the exit code: the test posts WM_QUIT with 0 and still reads 5.
    int ExitInstance() override { return 5; }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_USER) received += static_cast<int>(msg->wParam);
        return CWinThread::PreTranslateMessage(msg);
    }
    std::atomic<int> received{0};
};

} // namespace

TEST(WinThread, AnAutoDeleteObjectGoesWithTheJoinAndNotBefore)
{
    stopRequested = false;
    std::atomic<int> deleted{0}, steps{0};
    auto* thread = new CountedThread(WaitForStop, &steps, &deleted);
    ASSERT_TRUE(thread->CreateThread());
    // Copied out first, because the join deletes the object and m_hThread goes with it.
    const HANDLE handle = thread->m_hThread;
    while (steps < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(WaitForSingleObject(handle, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(deleted, 0);
    RequestStop();
    EXPECT_EQ(WaitForSingleObject(handle, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(deleted, 1);
}

TEST(WinThread, AnObjectItsOwnerDeletesJoinsFirst)
{
    stopRequested = false;
    std::atomic<int> deleted{0}, steps{0};
    auto* thread = new CountedThread(WaitForStop, &steps, &deleted);
    thread->m_bAutoDelete = FALSE;
    ASSERT_TRUE(thread->CreateThread(CREATE_SUSPENDED));
    EXPECT_EQ(steps, 0);
    thread->ResumeThread();
    // The delete below blocks this thread until the worker ends, so another thread has to raise
    // the flag.
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        RequestStop();
    });
    delete thread; // waits for the thread to end
    EXPECT_TRUE(stopRequested);
    EXPECT_EQ(deleted, 1);
    stopper.join();
}

TEST(WinThread, TheApplicationsExitRaisesTheAbortAndJoinsEveryThread)
{
    stopRequested = false;
    AfxAddExitAbortHandler(RequestStop);
    // Declared outside the block because the threads use them until the application's destructor
    // has joined them.
    std::atomic<int> deleted{0}, steps{0};
    {
        CWinApp app(L"Relief");
        for (int i = 0; i < 3; ++i) {
            auto* thread = new CountedThread(WaitForStop, &steps, &deleted);
            ASSERT_TRUE(thread->CreateThread());
        }
        while (steps < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_TRUE(stopRequested);
    EXPECT_EQ(deleted, 3);
}

TEST(WinThread, AThreadWithAMessageLoopRunsUntilItsQuit)
{
    auto* thread = new LoopThread;
    thread->m_bAutoDelete = FALSE;
    ASSERT_TRUE(thread->CreateThread());
    // Posts to a thread that has not made its queue yet are kept for it.
    for (int i = 1; i <= 100; ++i)
        while (!PostThreadMessageW(thread->m_nThreadID, WM_USER, static_cast<WPARAM>(i), 0))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Posted last, so the loop handles the hundred messages before it ends.
    PostThreadMessageW(thread->m_nThreadID, WM_QUIT, 0, 0);
    EXPECT_EQ(WaitForSingleObject(thread->m_hThread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread->m_hThread, &code));
    EXPECT_EQ(code, 5u);
    // 1 + 2 + ... + 100 = 100 * 101 / 2 = 5050, so a lost or repeated message would change the
    // sum.
    EXPECT_EQ(thread->received, 5050);
    delete thread;
}

TEST(WinThread, AWorkersMessageBoxIsAnsweredOnTheInterfaceThreadWhileItJoins)
{
    ScriptLineQueue lines;
    lines.Add(L"answer no");
    ScriptLineSource* previous = ScriptSetLineSource(&lines);
    {
        CWinApp app(L"Relief");
        struct Shared {
            std::atomic<int> answer{0};
        } shared;
        // Started suspended so that m_bAutoDelete is cleared before the worker can end; the handle
        // and the object then stay valid for the wait and the delete.
        CWinThread* worker = AfxBeginThread(
            [](LPVOID parameter) -> UINT {
                static_cast<Shared*>(parameter)->answer = AfxMessageBox(L"Stop the relief?", MB_YESNO);
                return 0;
            },
            &shared, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        ASSERT_NE(worker, nullptr);
        worker->m_bAutoDelete = FALSE;
        worker->ResumeThread();
        // The worker is blocked in its message box meanwhile. This wait has to serve the box on
        // this thread, or the two would wait for each other.
        EXPECT_EQ(WaitForSingleObject(worker->m_hThread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
        delete worker;
        EXPECT_EQ(shared.answer, IDNO);
    }
    ScriptSetLineSource(previous);
    // A single entry shows that the box was put up once, with its text.
    EXPECT_EQ(lines.printed, (std::vector<std::wstring>{L"message: Stop the relief?"}));
    EXPECT_EQ(lines.Remaining(), 0);
}
