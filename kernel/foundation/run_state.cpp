/*
 * Keeps process-wide atomics through which working code reports progress and learns of an abort
 * request. Beginning an operation clears the abort flag and step count; the work then calls the
 * step or poll functions, which return the abort flag, and must stop by itself when that is
 * non-zero. Ending clears the flag too, so read it beforehand.
 */
#include "kernel/foundation/run_state.h"

#include <atomic>

#include "platform/mfc/CWinApp.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/controls.h"

namespace {

std::atomic<int> operationRunning{0};
std::atomic<int> abortRequested{0};
std::atomic<int> progressSteps{0};
std::atomic<int> operationTag{-1};
std::atomic<HWND> globalProgressCtrl{nullptr};
std::atomic<int> nextId{0};

} // namespace

void KRTBeginOperation()
{
    // The operation tag is left alone here, so a tag set before the begin survives it.
    operationRunning.store(1);
    abortRequested.store(0);
    progressSteps.store(0);
}

void KRTBeginProgressOperation(HWND progressCtrl)
{
    KRTBeginOperation();
    SetGlobalProgressCtrl(progressCtrl);
}

void KRTEndOperation()
{
    operationRunning.store(0);
    abortRequested.store(0);
    operationTag.store(-1);
    progressSteps.store(0);
}

void KRTEndProgressOperation()
{
    KRTEndOperation();
    SetGlobalProgressCtrl(nullptr);
}

void KRTResetRunState()
{
    abortRequested.store(0);
    operationTag.store(-1);
    progressSteps.store(0);
}

int KRTIsOperationRunning() { return operationRunning.load(); }

int KRTIsAborted() { return abortRequested.load(); }

void KRTRequestAbort() { abortRequested.store(1); }

int KRTPollAbort()
{
    KRTPumpMessages();
    return KRTIsAborted();
}

void KRTSetOperationTag(int tag) { operationTag.store(tag); }

int KRTOperationTag() { return operationTag.load(); }

int KRTStepProgress()
{
    // The first step after a reset only counts; every later one advances the control.
    if (progressSteps.fetch_add(1) != 0) StepGlobalProgressCtrl();
    return KRTIsAborted();
}

void KRTPumpMessages()
{
    if (!KRTIsOperationRunning()) return;
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return;
    MSG waiting;
    // PumpMessage waits when the queue is empty, so peek first; PM_NOREMOVE leaves the message for
    // it to fetch.
    while (PeekMessageW(&waiting, nullptr, 0, 0, PM_NOREMOVE)) {
        if (!app->PumpMessage()) {
            // The application's loop must see the quit message that ended this pump.
            PostQuitMessage(0);
            return;
        }
    }
    for (LONG idleCount = 0; app->OnIdle(idleCount); ++idleCount) {}
}

void SetGlobalProgressCtrl(HWND progressCtrl) { globalProgressCtrl.store(progressCtrl); }

void SetGlobalProgressPos(int position)
{
    // One load serves both the test and the send, so a concurrent clear cannot slip null between
    // them.
    HWND control = globalProgressCtrl.load();
    if (control != nullptr) SendMessageW(control, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

int StepGlobalProgressCtrl()
{
    HWND control = globalProgressCtrl.load();
    if (control == nullptr) return 0;
    return static_cast<int>(SendMessageW(control, PBM_STEPIT, 0, 0));
}

int KRTNextId() { return nextId.fetch_add(1); }

int KRTSetNextId(int next)
{
    nextId.store(next);
    return next;
}

int KRTReserveIds(int next)
{
    int current = nextId.load();
    // A failed exchange reloads current, so the test repeats against the newest value and the
    // counter is never lowered here. From 5, a next of 9 stores and returns 9; from 12, it returns
    // 12.
    while (current < next && !nextId.compare_exchange_weak(current, next)) {}
    return current < next ? next : current;
}
