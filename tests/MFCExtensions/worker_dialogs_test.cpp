// The dialogs that run a work on a worker thread, driven by dialog lines as a user would: the end by the
// timer after the join, the bar, the one cancel path (button, Escape, close box, quiet limit) that waits for
// the work, the corner on the main window, and a modal dialog on a second interface thread.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MFCExtensions/CKesProgressDlg.h"
#include "MFCExtensions/CModal2ModelessDlg.h"
#include "MFCExtensions/CProcessInThreadDlg.h"
#include "MFCExtensions/CProgressCtrlDlg.h"
#include "kernel/foundation/run_state.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/dialog_lines.h"
#include "ocr_support.h"
#include "platform/mfc/snap_support.h"
#include "resources/dialog_templates.h"

namespace {

// A gate one thread opens and others wait at (with a bound, so that a fault fails rather than hangs).
class Latch {
public:
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    bool Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_open; });
    }
    bool IsOpen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_open;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// What a test work does and what it saw.
struct Work {
    enum Kind { AtOnce, Steps, UntilAborted, QuietUntilAborted, Latched, SelfAbort, UntilTicks, UntilBarMoves };
    Kind kind = AtOnce;
    int steps = 0;                      // Steps: how many kernel steps
    Latch started;                      // the work has begun
    Latch release;                      // Latched: the work may return
    std::atomic<int>* ticks = nullptr;  // UntilTicks: returns once this reaches 3
    std::atomic<bool> returned{false};  // the work's last act
    std::atomic<bool> sawAbort{false};  // the abort flag was seen raised
    std::atomic<DWORD> thread{0};       // where it ran
    std::atomic<HWND> bar{nullptr};     // UntilBarMoves: the bar, once the dialog has it
    std::atomic<int> barStart{0};       // UntilBarMoves: returns once the bar has passed this
};

Work* current = nullptr;

void RunWork(Work& work)
{
    work.thread = GetCurrentThreadId();
    work.started.Open();
    switch (work.kind) {
    case Work::AtOnce: break;
    case Work::Steps:
        for (int i = 0; i < work.steps; ++i) KRTStepProgress();
        break;
    case Work::UntilAborted:
        // A long computation that checks the flag now and then, as the kernel's loops do.
        while (!KRTStepProgress()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        work.sawAbort = true;
        // It takes a while to wind down: the dialog must wait for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        break;
    case Work::QuietUntilAborted:
        // One that checks the flag without a step: nothing reaches the dialog meanwhile.
        while (!KRTIsAborted()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        work.sawAbort = true;
        break;
    case Work::Latched:
        // A computation that never checks the flag.
        work.release.Wait();
        work.sawAbort = KRTIsAborted() != 0;
        break;
    case Work::SelfAbort:
        KRTRequestAbort();
        work.sawAbort = KRTIsAborted() != 0;
        break;
    case Work::UntilBarMoves:
        // Something else advances the bar meanwhile; asking it is a message to the interface thread.
        for (int i = 0; i < 4000; ++i) {
            HWND bar = work.bar.load();
            if (bar != nullptr && SendMessageW(bar, PBM_GETPOS, 0, 0) > work.barStart) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        break;
    case Work::UntilTicks:
        while (work.ticks->load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        break;
    }
    work.returned = true;
}

void WorkFunction(DWORD_PTR argument) { RunWork(*reinterpret_cast<Work*>(argument)); }

// Verbs a script uses to meet the work: `awaitwork` holds the interface thread until the work has begun,
// `release` lets a latched work return.
bool AwaitWork(const ScriptLine&, std::wstring* reason)
{
    if (current != nullptr && current->started.Wait()) return true;
    *reason = L"awaitwork: the work did not begin";
    return false;
}

bool Release(const ScriptLine&, std::wstring* reason)
{
    if (current == nullptr) {
        *reason = L"release: no work";
        return false;
    }
    current->release.Open();
    return true;
}

// `stepbar N`: N steps of the kernel's progress, as a work reports them.
bool StepBar(const ScriptLine& line, std::wstring* reason)
{
    const int count = line.words.size() == 2 ? std::stoi(line.words[1]) : -1;
    if (count < 0) {
        *reason = L"stepbar <count>";
        return false;
    }
    for (int i = 0; i < count; ++i) KRTStepProgress();
    return true;
}

// `awaitreturn` holds the interface thread until the work has returned.
bool AwaitReturn(const ScriptLine&, std::wstring* reason)
{
    for (int i = 0; i < 2000 && !(current != nullptr && current->returned); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (current != nullptr && current->returned) return true;
    *reason = L"awaitreturn: the work did not return";
    return false;
}

// `pastend` holds the interface thread until the end timer of a dialog whose work has returned has fallen due
// (three of its periods): the dialog's next turn takes its tick before the line after this one.
bool PassTheEndTimer(const ScriptLine&, std::wstring*)
{
    const uint64_t due = GetRealTickCount() + 3 * CWorkerDialog::timerPeriod;
    while (GetRealTickCount() < due) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
}

// What the dialogs below record on the interface thread.
struct Seen {
    int endTicks = 0;             // ticks of the end timer
    int otherTicks = 0;           // ticks of timer 7
    int positionAtJoin = -1;      // the bar when the worker had been joined
    bool returnedAtJoin = false;  // the work had returned by then
    bool cancelEnabledAtJoin = true;
    int cancelEnabledAtEnd = -1;  // the cancel button enabled (1) or not (0) as the end timer ended the dialog
    POINT corner{-1, -1};         // the dialog's top-left corner after its start

    void NoteCorner(CWnd& dialog)
    {
        RECT rect{};
        dialog.GetWindowRect(&rect);
        corner = POINT{rect.left, rect.top};
    }
    void NoteJoin(CProgressCtrl& bar, HWND dialog, int cancelId)
    {
        positionAtJoin = bar.GetPos();
        returnedAtJoin = current != nullptr && current->returned;
        cancelEnabledAtJoin = ::IsWindowEnabled(::GetDlgItem(dialog, cancelId)) != FALSE;
    }
};

// The progress-control dialog with the record.
class TestProgressCtrlDlg : public CProgressCtrlDlg {
public:
    explicit TestProgressCtrlDlg(Seen& seen, bool stepTimer = true) : m_seen(seen), m_stepTimer(stepTimer) {}
    Seen& m_seen;
    bool m_stepTimer;

protected:
    BOOL OnInitDialog() override
    {
        const BOOL result = CProgressCtrlDlg::OnInitDialog();
        // Without its steps, the bar shows only the work's, whatever the machine's speed.
        if (!m_stepTimer && m_nStepTimer != 0) {
            KillTimer(stepTimerId);
            m_nStepTimer = 0;
        }
        if (current != nullptr) current->bar = m_progress.GetSafeHwnd();
        m_seen.NoteCorner(*this);
        return result;
    }
    void OnWorkReturned() override
    {
        m_seen.NoteJoin(m_progress, m_hWnd, IDC_PROGRESS_CANCEL);
        CProgressCtrlDlg::OnWorkReturned();
    }
    void OnTimer(UINT_PTR id)
    {
        if (id == endTimerId) ++m_seen.endTicks;
        CProgressCtrlDlg::OnTimer(id);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestProgressCtrlDlg, CProgressCtrlDlg)
ON_WM_TIMER()
END_MESSAGE_MAP()

// The thread-run dialog whose job is the current work; it starts timer 7 (10 ms) beside its own.
class TestProcessDlg : public CProcessInThreadDlg {
public:
    explicit TestProcessDlg(Seen& seen, bool otherTimer = false) : m_seen(seen), m_otherTimer(otherTimer)
    {
        m_pJob = this;
        m_pJobData = &m_seen;
    }
    Seen& m_seen;
    bool m_otherTimer;
    std::atomic<int> m_otherTicks{0};
    std::atomic<HWND> m_made{nullptr}; // the dialog's window, for other threads to look at

protected:
    BOOL OnInitDialog() override
    {
        const BOOL result = CProcessInThreadDlg::OnInitDialog();
        m_made = m_hWnd;
        m_seen.NoteCorner(*this);
        if (m_otherTimer) SetTimer(7, 10);
        return result;
    }
    void Process() override { RunWork(*current); }
    void OnWorkReturned() override
    {
        m_seen.NoteJoin(m_progress, m_hWnd, IDC_PROGRESS_CANCEL);
        CProcessInThreadDlg::OnWorkReturned();
    }
    void OnTimer(UINT_PTR id)
    {
        if (id == endTimerId) ++m_seen.endTicks;
        if (id == 7) {
            ++m_seen.otherTicks;
            ++m_otherTicks;
        }
        CProcessInThreadDlg::OnTimer(id);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestProcessDlg, CProcessInThreadDlg)
ON_WM_TIMER()
END_MESSAGE_MAP()

// The regeneration dialog with its computation replaced by the current work.
class TestKesProgressDlg : public CKesProgressDlg {
public:
    explicit TestKesProgressDlg(Seen& seen) : m_seen(seen) {}
    Seen& m_seen;
    int m_templateWidth = 0, m_templateHeight = 0; // the client size in pixels
    std::wstring m_caption, m_abortText, m_barClass;
    bool m_abortIsDefault = false;
    int m_rangeLow = -1, m_rangeHigh = -1, m_startPos = -1;
    RECT m_barClient{}; // the bar's client area in the dialog's client coordinates

protected:
    BOOL OnInitDialog() override
    {
        const BOOL result = CKesProgressDlg::OnInitDialog();
        RECT client{};
        GetClientRect(&client);
        m_templateWidth = client.right - client.left;
        m_templateHeight = client.bottom - client.top;
        m_seen.NoteCorner(*this);
        wchar_t text[64] = {};
        GetWindowTextW(m_hWnd, text, 64);
        m_caption = text;
        HWND abort = ::GetDlgItem(m_hWnd, IDC_KES_PROGRESS_ABORT);
        ::GetWindowTextW(abort, text, 64);
        m_abortText = abort != nullptr ? text : L"";
        m_abortIsDefault = abort != nullptr && (GetWindowLongPtrW(abort, GWL_STYLE) & BS_DEFPUSHBUTTON) != 0;
        HWND bar = ::GetDlgItem(m_hWnd, IDC_PROGRESS_BAR);
        text[0] = 0;
        if (bar != nullptr) GetClassNameW(bar, text, 64);
        m_barClass = text;
        m_progress.GetRange(m_rangeLow, m_rangeHigh);
        m_startPos = m_progress.GetPos();
        if (bar != nullptr) {
            ::GetClientRect(bar, &m_barClient);
            ::MapWindowPoints(bar, m_hWnd, reinterpret_cast<POINT*>(&m_barClient), 2);
        }
        return result;
    }
    void RunOperation() override { RunWork(*current); }
    void OnWorkReturned() override
    {
        m_seen.NoteJoin(m_progress, m_hWnd, IDC_KES_PROGRESS_ABORT);
        CKesProgressDlg::OnWorkReturned();
    }
    void OnTimer(UINT_PTR id)
    {
        CKesProgressDlg::OnTimer(id);
        if (id != endTimerId) return;
        ++m_seen.endTicks;
        if (!IsEnding()) m_seen.cancelEnabledAtEnd = ::IsWindowEnabled(::GetDlgItem(m_hWnd, IDC_KES_PROGRESS_ABORT));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestKesProgressDlg, CKesProgressDlg)
ON_WM_TIMER()
END_MESSAGE_MAP()

class WorkerDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScriptAddVerb(L"awaitwork", AwaitWork, true);
        ScriptAddVerb(L"release", Release, true);
        ScriptAddVerb(L"stepbar", StepBar, true);
        m_previous = ScriptSetLineSource(&lines);
        KRTEndProgressOperation();
    }
    void TearDown() override
    {
        // A test that failed half-way must not leave a work waiting.
        work.release.Open();
        ScriptSetLineSource(m_previous);
        ScriptSetQuietLimit(30000);
        SetVirtualTime(FALSE);
        current = nullptr;
        // The run state is left as no operation.
        EXPECT_EQ(KRTIsOperationRunning(), 0);
        EXPECT_EQ(KRTIsAborted(), 0);
    }
    void Start(Work::Kind kind, int steps = 0)
    {
        work.kind = kind;
        work.steps = steps;
        current = &work;
    }
    // The lines in order.
    void Lines(std::initializer_list<const wchar_t*> texts)
    {
        for (const wchar_t* text : texts) lines.Add(text);
    }

    ScriptLineQueue lines;
    Work work;
    Seen seen;
    ScriptLineSource* m_previous = nullptr;
};

// ---- The end by the timer ----

TEST_F(WorkerDialogTest, AWorkThatReturnsAtOnceEndsWithOkAfterExactlyOneTickUnderVirtualTime)
{
    SetVirtualTime(TRUE);
    {
        Start(Work::AtOnce);
        TestProcessDlg dialog(seen);
        const uint64_t before = GetTickCount64();
        EXPECT_EQ(dialog.DoModal(), IDOK);
        // One period of the end timer, which starts only when the work has returned and been joined.
        EXPECT_EQ(GetTickCount64() - before, 100u);
        EXPECT_EQ(seen.endTicks, 1);
        EXPECT_TRUE(seen.returnedAtJoin);
        EXPECT_NE(work.thread.load(), GetCurrentThreadId());
    }
    {
        Seen again;
        Work atOnce;
        current = &atOnce;
        TestProgressCtrlDlg dialog(again);
        dialog.m_pfnWork = WorkFunction;
        dialog.m_workArgument = reinterpret_cast<DWORD_PTR>(&atOnce);
        const uint64_t before = GetTickCount64();
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_GE(GetTickCount64() - before, 100u);
        EXPECT_EQ(again.endTicks, 1);
        EXPECT_TRUE(atOnce.returned);
        EXPECT_EQ(dialog.m_nStepTimer, 0u);
    }
    EXPECT_TRUE(lines.failures.empty());
}

TEST_F(WorkerDialogTest, AWorkThatReturnsAtOnceStillShowsTheDialogForAboutOnePeriod)
{
    Start(Work::AtOnce);
    TestProcessDlg dialog(seen);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(95));
    EXPECT_EQ(seen.endTicks, 1);
}

TEST_F(WorkerDialogTest, ATimerOtherThanTheEndTimerDoesNotCloseTheDialog)
{
    Start(Work::UntilTicks);
    TestProcessDlg dialog(seen, true);
    work.ticks = &dialog.m_otherTicks;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_GE(seen.otherTicks, 3);
    EXPECT_TRUE(seen.returnedAtJoin);
}

TEST_F(WorkerDialogTest, WithoutBothJobFieldsNoJobRunsAndTheDialogStillEndsWithOk)
{
    Start(Work::AtOnce);
    for (int missing = 0; missing < 2; ++missing) {
        Seen record;
        TestProcessDlg dialog(record);
        (missing == 0 ? dialog.m_pJob : dialog.m_pJobData) = nullptr;
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(record.endTicks, 1);
    }
    EXPECT_FALSE(work.started.IsOpen());
}

// ---- The bar ----

TEST_F(WorkerDialogTest, KPlusOneStepsLeaveTheBarAtKAndItWrapsPastTheTop)
{
    // The first step of an operation only counts; the bar (0 to 50, step 1) starts again from 0 after 50.
    const struct {
        int steps;
        int position;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {26, 25}, {51, 50}, {52, 0}, {60, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        Work steps;
        steps.kind = Work::Steps;
        steps.steps = c.steps;
        current = &steps;
        Seen record;
        TestProcessDlg dialog(record);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(record.positionAtJoin, c.position);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        Work steps;
        steps.kind = Work::Steps;
        steps.steps = c.steps;
        current = &steps;
        Seen record;
        TestKesProgressDlg dialog(record);
        dialog.m_pOp = reinterpret_cast<Rop*>(&steps);
        dialog.m_pOpman = reinterpret_cast<CROpman*>(&record);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(record.positionAtJoin, c.position);
    }
}

TEST_F(WorkerDialogTest, TheProgressControlDialogTakesItsRangeStepAndStartPosition)
{
    // 51 steps of 2 from 10 in 10..110: the work's 50 advancing steps reach 110 exactly; one more wraps.
    const struct {
        int steps;
        int position;
    } cases[] = {{1, 10}, {51, 110}, {52, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        Work steps;
        steps.kind = Work::Steps;
        steps.steps = c.steps;
        current = &steps;
        Seen record;
        TestProgressCtrlDlg dialog(record, false);
        dialog.m_nRangeLow = 10;
        dialog.m_nRangeHigh = 110;
        dialog.m_nStep = 2;
        dialog.m_nStartPos = 10;
        dialog.m_pfnWork = WorkFunction;
        dialog.m_workArgument = reinterpret_cast<DWORD_PTR>(&steps);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(record.positionAtJoin, c.position);
    }
}

TEST_F(WorkerDialogTest, TheProgressControlDialogsTimerStepsTheBarWhileTheWorkRuns)
{
    Start(Work::UntilBarMoves);
    work.barStart = 1;
    TestProgressCtrlDlg dialog(seen);
    dialog.m_pfnWork = WorkFunction;
    dialog.m_workArgument = reinterpret_cast<DWORD_PTR>(&work);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The work itself made no step: the timer moved the bar past the start position.
    EXPECT_GT(seen.positionAtJoin, 1);
    EXPECT_EQ(dialog.m_nStepTimer, 0u);
}

// ---- Cancel ----

TEST_F(WorkerDialogTest, EveryWayToCancelWaitsForTheWorkAndGivesCancel)
{
    const wchar_t* ways[] = {L"click 1666", L"key Escape", L"close"};
    for (const wchar_t* way : ways) {
        SCOPED_TRACE(std::string(way, way + std::wcslen(way)));
        for (int kind = 0; kind < 2; ++kind) {
            Work polling;
            polling.kind = Work::UntilAborted;
            current = &polling;
            ScriptLineQueue script;
            script.Add(L"awaitwork");
            script.Add(way);
            ScriptSetLineSource(&script);
            Seen record;
            INT_PTR result = 0;
            if (kind == 0) {
                TestProcessDlg dialog(record);
                result = dialog.DoModal();
            } else {
                TestProgressCtrlDlg dialog(record);
                dialog.m_pfnWork = WorkFunction;
                dialog.m_workArgument = reinterpret_cast<DWORD_PTR>(&polling);
                result = dialog.DoModal();
            }
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_TRUE(polling.sawAbort);
            // The dialog ended only after the work had returned by itself and its worker was joined, and then at
            // once: a cancelled work's dialog does not wait for its end timer.
            EXPECT_TRUE(record.returnedAtJoin);
            EXPECT_FALSE(record.cancelEnabledAtJoin);
            EXPECT_EQ(record.endTicks, 0);
            EXPECT_TRUE(script.failures.empty()) << std::string(script.failures[0].begin(), script.failures[0].end());
            EXPECT_EQ(script.Remaining(), 0);
        }
    }
    ScriptSetLineSource(&lines);
}

TEST_F(WorkerDialogTest, AWorkThatNeverChecksKeepsItsDialogOpenUntilItReturns)
{
    Start(Work::Latched);
    Lines({L"awaitwork", L"click 1666", L"release"});
    TestProcessDlg dialog(seen);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(work.sawAbort);
    EXPECT_TRUE(seen.returnedAtJoin);
    EXPECT_EQ(lines.Remaining(), 0);
    EXPECT_TRUE(lines.failures.empty());
}

TEST_F(WorkerDialogTest, AWorkThatRequestsTheAbortItselfStillEndsWithOk)
{
    Start(Work::SelfAbort);
    {
        TestProcessDlg dialog(seen);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(work.sawAbort);
    }
    Work again;
    again.kind = Work::SelfAbort;
    current = &again;
    Seen record;
    TestProgressCtrlDlg dialog(record);
    dialog.m_pfnWork = WorkFunction;
    dialog.m_workArgument = reinterpret_cast<DWORD_PTR>(&again);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(again.sawAbort);
}

TEST_F(WorkerDialogTest, WithoutAWorkFunctionTheDialogShowsTheStartPositionAndWaitsForCancel)
{
    ScriptAddVerb(
        L"probebar",
        [](const ScriptLine&, std::wstring* reason) -> bool {
            HWND dialog = GetActiveWindow();
            HWND bar = GetDlgItem(dialog, IDC_PROGRESS_BAR);
            const LRESULT position = SendMessageW(bar, PBM_GETPOS, 0, 0);
            if (position == 7 && IsWindowVisible(dialog)) return true;
            *reason = L"probebar: the bar is at " + std::to_wstring(position);
            return false;
        },
        true);
    Lines({L"probebar", L"click 1666"});
    TestProgressCtrlDlg dialog(seen);
    dialog.m_nStartPos = 7;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(lines.failures.empty()) << std::string(lines.failures[0].begin(), lines.failures[0].end());
    EXPECT_EQ(lines.Remaining(), 0);
    // No work ran, so no abort flag is left raised for the next operation.
    EXPECT_EQ(KRTIsAborted(), 0);
}

TEST_F(WorkerDialogTest, TheQuietLimitTakesTheCancelPath)
{
    // A bar that advances is no quiet dialog: the work here checks the flag without stepping.
    ScriptSetQuietLimit(150);
    Start(Work::QuietUntilAborted);
    Seen record;
    TestKesProgressDlg dialog(record);
    Rop* slot = reinterpret_cast<Rop*>(&work);
    dialog.m_pOp = slot;
    dialog.m_pOpman = reinterpret_cast<CROpman*>(&record);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(work.sawAbort);
    EXPECT_TRUE(record.returnedAtJoin);
    EXPECT_FALSE(record.cancelEnabledAtJoin);
    EXPECT_EQ(dialog.m_pOp, slot);
    ASSERT_EQ(lines.failures.size(), 1u);
    EXPECT_NE(lines.failures[0].find(L"quiet limit"), std::wstring::npos);
}

TEST_F(WorkerDialogTest, WhenTheLoopEndsWithoutTheWorkDoModalStillWaitsForIt)
{
    // A work that never checks the flag outlasts two quiet limits, after which the modal loop ends by
    // itself: DoModal must not return before the work has.
    ScriptSetQuietLimit(100);
    Start(Work::Latched);
    TestProcessDlg dialog(seen);
    // The work returns once the loop has ended by itself, its window gone: DoModal is waiting for it then.
    std::thread releaser([this, &dialog] {
        for (int i = 0; i < 20000; ++i) {
            const HWND made = dialog.m_made.load();
            if (made != nullptr && !IsWindow(made)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        work.release.Open();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(work.returned);
    EXPECT_TRUE(work.sawAbort);
    releaser.join();
    EXPECT_EQ(lines.failures.size(), 2u);
}

// ---- The regeneration dialog ----

TEST_F(WorkerDialogTest, TheRegenerationDialogMatchesItsTemplate)
{
    Start(Work::AtOnce);
    TestKesProgressDlg dialog(seen);
    dialog.m_pOp = reinterpret_cast<Rop*>(&work);
    dialog.m_pOpman = reinterpret_cast<CROpman*>(&seen);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // 257 x 47 dialog units.
    EXPECT_EQ(dialog.m_templateWidth, MulDiv(257, 6, 4));
    EXPECT_EQ(dialog.m_templateHeight, MulDiv(47, 13, 8));
    EXPECT_EQ(dialog.m_caption, L"Processing...");
    EXPECT_EQ(dialog.m_abortText, L"Abort");
    EXPECT_TRUE(dialog.m_abortIsDefault);
    EXPECT_EQ(dialog.m_barClass, PROGRESS_CLASS);
    EXPECT_EQ(dialog.m_rangeLow, 0);
    EXPECT_EQ(dialog.m_rangeHigh, 50);
    EXPECT_EQ(dialog.m_startPos, 0);
}

// Snapped as the work reports its steps: the bar filled from the left to its share, the Abort button read back.
TEST_F(WorkerDialogTest, TheRegenerationDialogShowsItsBarMovingAndItsAbortButton)
{
    char pattern[] = "/tmp/kestrova-progress-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const std::vector<std::pair<int, std::filesystem::path>> shots = {
        {0, folder / "p0.png"}, {50, folder / "p50.png"}, {100, folder / "p100.png"}};
    Start(Work::Latched);
    // The first step only counts; the bar runs from 0 to 50.
    const std::wstring steps[] = {L"stepbar 0", L"stepbar 26", L"stepbar 25"};
    std::vector<std::wstring> texts = {L"awaitwork"};
    for (std::size_t i = 0; i < shots.size(); ++i) {
        texts.push_back(steps[i]);
        texts.push_back(L"snap . " + shots[i].second.wstring());
    }
    texts.push_back(L"release");
    for (const std::wstring& text : texts) lines.Add(text.c_str());
    TestKesProgressDlg dialog(seen);
    dialog.m_pOp = reinterpret_cast<Rop*>(&work);
    dialog.m_pOpman = reinterpret_cast<CROpman*>(&seen);
    EXPECT_EQ(dialog.DoModal(), IDOK);

    const RECT bar = dialog.m_barClient;
    const LONG width = bar.right - bar.left;
    ASSERT_GT(width, 100);
    const std::vector<int> highlight = snap_test::Rgb(GetSysColor(COLOR_HIGHLIGHT));
    std::vector<std::filesystem::path> pictures;
    for (const auto& [percent, path] : shots) {
        SCOPED_TRACE(percent);
        pictures.push_back(path);
        snap_test::Png png;
        ASSERT_TRUE(snap_test::ReadPng(path.string(), &png));
        int filled = 0;
        const int middle = (bar.top + bar.bottom) / 2;
        for (LONG x = bar.left; x < bar.right; ++x) filled += png.At(x, middle) == highlight;
        EXPECT_NEAR(filled, width * percent / 100, 1);
        if (percent > 0) {
            EXPECT_EQ(png.At(bar.left, middle), highlight) << "filled from the left";
        }
    }
    std::map<std::string, std::string> read;
    std::string error;
    ASSERT_TRUE(kestrova_test::OcrRead(pictures, &read, &error)) << error;
    for (const std::filesystem::path& path : pictures)
        EXPECT_EQ(kestrova_test::OcrTokens(read[path.string()]).count("abort"), 1u) << read[path.string()];
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

TEST_F(WorkerDialogTest, AbortMidWayGivesCancelAfterTheLatchAndLeavesTheSlotAlone)
{
    Start(Work::Latched);
    Lines({L"awaitwork", L"click 6007", L"release"});
    TestKesProgressDlg dialog(seen);
    Rop* slot = reinterpret_cast<Rop*>(&work);
    dialog.m_pOp = slot;
    dialog.m_pOpman = reinterpret_cast<CROpman*>(&seen);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(work.sawAbort);
    EXPECT_TRUE(seen.returnedAtJoin);
    EXPECT_FALSE(seen.cancelEnabledAtJoin);
    EXPECT_EQ(dialog.m_pOp, slot);
    EXPECT_TRUE(lines.failures.empty()) << std::string(lines.failures[0].begin(), lines.failures[0].end());
}

// Abort takes at any moment while the dialog shows: one after the work returned, while the end timer runs, ends the
// dialog at once with Cancel (the caller drops what was computed), and leaves no abort raised for the next work.
TEST_F(WorkerDialogTest, AnAbortAfterTheWorkReturnedEndsWithCancel)
{
    // The work has returned (and its done message is queued or handled) when the click comes.
    ScriptAddVerb(L"awaitreturn", AwaitReturn, true);
    Start(Work::AtOnce);
    Lines({L"awaitreturn", L"click 6007"});
    TestKesProgressDlg dialog(seen);
    dialog.m_pOp = reinterpret_cast<Rop*>(&work);
    dialog.m_pOpman = reinterpret_cast<CROpman*>(&seen);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.WasCancelled());
    EXPECT_EQ(KRTIsAborted(), 0);
}

// The end never overtakes a click on Abort: a press that came after the work returned, held while the end's tick
// falls due, is waited for, and its release cancels. A dialog that ends with OK disables Abort before it ends.
TEST_F(WorkerDialogTest, TheEndWaitsForAPressOnAbortAndDisablesAbortWhenItEndsWithOk)
{
    ScriptAddVerb(L"awaitreturn", AwaitReturn, true);
    ScriptAddVerb(L"pastend", PassTheEndTimer, true);
    const struct {
        const char* name;
        std::vector<const wchar_t*> lines;
        INT_PTR result;
    } cases[] = {
        {"pressed, held past the tick, released", {L"awaitreturn", L"mouse 6007 down 5 5", L"pastend", L"mouse 6007 up 5 5"},
         IDCANCEL},
        {"no click", {}, IDOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines = ScriptLineQueue();
        for (const wchar_t* line : c.lines) lines.Add(line);
        Start(Work::AtOnce);
        Seen record;
        TestKesProgressDlg dialog(record);
        dialog.m_pOp = reinterpret_cast<Rop*>(&work);
        dialog.m_pOpman = reinterpret_cast<CROpman*>(&record);
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(lines.Remaining(), 0);
        EXPECT_TRUE(lines.failures.empty()) << std::string(lines.failures[0].begin(), lines.failures[0].end());
        EXPECT_GE(record.endTicks, 1);
        if (c.result == IDOK) {
            EXPECT_EQ(record.cancelEnabledAtEnd, 0);
        }
        work.returned = false;
    }
    EXPECT_EQ(KRTIsAborted(), 0);
}

TEST_F(WorkerDialogTest, ADialogThatEndsByItselfTakesOnlyTheLinesMeantForIt)
{
    // A line for another window waits until the dialog has ended by itself, so that a script needs nothing
    // between a command that computes and its next line; lines naming the dialog or its controls are its own.
    const std::string picture = ::testing::TempDir() + "worker_dialog_lines.png";
    const std::wstring snap = L"snap . " + std::wstring(picture.begin(), picture.end());
    const struct {
        const wchar_t* line;
        bool taken;
    } cases[] = {
        {L"window \"Kestrova Browser\"", false}, {L"click 4242", false},    {L"set 1000 Terrace", false},
        {L"tab \"Projects Tree\"", false},       {L"window \"Processing...\"", true},
        {snap.c_str(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line, c.line + std::wcslen(c.line)));
        lines = ScriptLineQueue();
        Start(Work::AtOnce);
        Lines({c.line});
        TestKesProgressDlg dialog(seen);
        dialog.m_pOp = reinterpret_cast<Rop*>(&work);
        dialog.m_pOpman = reinterpret_cast<CROpman*>(&seen);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(lines.Remaining(), c.taken ? 0 : 1);
        EXPECT_TRUE(lines.failures.empty()) << std::string(lines.failures[0].begin(), lines.failures[0].end());
    }
    EXPECT_EQ(std::remove(picture.c_str()), 0) << "the snap of the dialog was written";
}

TEST_F(WorkerDialogTest, TheRegenerationDialogRunsNothingWithoutSlotOrManager)
{
    Start(Work::AtOnce);
    for (int missing = 0; missing < 2; ++missing) {
        Seen record;
        TestKesProgressDlg dialog(record);
        dialog.m_pOp = missing == 0 ? nullptr : reinterpret_cast<Rop*>(&work);
        dialog.m_pOpman = missing == 1 ? nullptr : reinterpret_cast<CROpman*>(&record);
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    EXPECT_FALSE(work.started.IsOpen());
}

// ---- Work handed to the interface thread ----

// A job that hands its result over rather than touching anything of the interface itself.
class HandingDlg : public CProcessInThreadDlg {
public:
    HandingDlg()
    {
        m_pJob = this;
        m_pJobData = this;
    }
    std::vector<std::string> log;
    DWORD ranOn = 0;
    bool joinedBeforeHanded = false;

protected:
    void Process() override
    {
        HandToInterface([this] {
            ranOn = GetCurrentThreadId();
            log.push_back("first");
        });
        HandToInterface([this] { log.push_back(WasCancelled() ? "second, cancelled" : "second"); });
    }
};

TEST_F(WorkerDialogTest, WorkHandedToTheInterfaceThreadRunsThereAfterTheJoin)
{
    HandingDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(dialog.ranOn, GetCurrentThreadId());
}

// ---- Placement ----

TEST_F(WorkerDialogTest, EachDialogsCornerLiesOnTheMainWindowsOrOnTheOrigin)
{
    CWinApp app(L"Relief");
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 600, 400,
                               nullptr, nullptr));
    for (int withMain = 0; withMain < 2; ++withMain) {
        app.m_pMainWnd = withMain ? &frame : nullptr;
        const POINT expected = withMain ? POINT{40, 30} : POINT{0, 0};
        Start(Work::AtOnce);
        Seen a, b, c;
        {
            TestProcessDlg dialog(a);
            dialog.DoModal();
        }
        {
            TestProgressCtrlDlg dialog(b);
            dialog.m_pfnWork = WorkFunction;
            dialog.m_workArgument = reinterpret_cast<DWORD_PTR>(&work);
            dialog.DoModal();
        }
        {
            TestKesProgressDlg dialog(c);
            dialog.m_pOp = reinterpret_cast<Rop*>(&work);
            dialog.m_pOpman = reinterpret_cast<CROpman*>(&c);
            dialog.DoModal();
        }
        for (const Seen* s : {&a, &b, &c}) {
            EXPECT_EQ(s->corner.x, expected.x);
            EXPECT_EQ(s->corner.y, expected.y);
        }
    }
    app.m_pMainWnd = nullptr;
    frame.DestroyWindow();
}

// ---- A modal dialog on a second interface thread ----

const DialogItemTemplate askItems[] = {
    {WC_EDIT, nullptr, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 4, 4, 60, 12, 1001},
    {WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 70, 4, 40, 14, IDOK},
};
const DialogTemplate askTemplate{0, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 120, 24, L"Ask", nullptr, askItems, 2};

// A dialog that keeps its edit's text and the thread it ran on.
class AskDialog : public CDialog {
public:
    AskDialog() { InitModalIndirect(&askTemplate); }
    std::wstring text;
    std::atomic<INT_PTR> result{0};
    std::atomic<DWORD> thread{0};

protected:
    BOOL OnInitDialog() override
    {
        thread = GetCurrentThreadId();
        return CDialog::OnInitDialog();
    }
    void OnOK() override
    {
        wchar_t buffer[64] = {};
        ::GetWindowTextW(::GetDlgItem(m_hWnd, 1001), buffer, 64);
        text = buffer;
        CDialog::OnOK();
    }
};

TEST(Modal2Modeless, ADialogOnASecondThreadIsAnsweredByLinesWhileTheFirstGoesOn)
{
    // Lines are read on this thread only: the second thread's modal loop must leave this one alone.
    ScriptLineQueue lines;
    lines.Add(L"click OK");
    ScriptLineSource* previous = ScriptSetLineSource(&lines);
    AskDialog dialog;
    CRuntimeClass* runtime = RUNTIME_CLASS(CModal2ModelessDlg);
    auto* thread = static_cast<CModal2ModelessDlg*>(runtime->CreateObject());
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(thread->RunDialog(&dialog));
    const HANDLE handle = thread->m_hThread;
    const DWORD threadId = thread->m_nThreadID;
    // The first thread is not held: it waits only until the second shows its dialog and waits.
    ASSERT_TRUE(WaitForThreadIdle(threadId, 10000));
    EXPECT_EQ(dialog.thread.load(), threadId);
    ASSERT_TRUE(IsWindow(dialog.GetSafeHwnd()));
    EXPECT_EQ(lines.Remaining(), 1);
    const HWND edit = GetDlgItem(dialog.GetSafeHwnd(), 1001);
    // Each line is posted to the dialog's thread; the next one waits until that thread is idle again.
    for (const wchar_t* text : {L"set 1001 \"far away\"", L"click OK"}) {
        ScriptLine line;
        line.number = 1;
        std::wstring reason;
        ASSERT_TRUE(ScriptSplitLine(text, &line.words, &reason));
        EXPECT_TRUE(ScriptRunDialogLine(line, &reason)) << std::string(reason.begin(), reason.end());
        if (text[0] == L's') {
            // Handled there before the line returned.
            wchar_t shown[64] = {};
            GetWindowTextW(edit, shown, 64);
            EXPECT_STREQ(shown, L"far away");
        }
        // The first thread goes on with its own messages meanwhile.
        ScriptRunToQuiescence();
    }
    // The thread ends when the dialog closes, and its object goes with the join.
    EXPECT_EQ(WaitForSingleObject(handle, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(dialog.text, L"far away");
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    ScriptSetLineSource(previous);
}

} // namespace
