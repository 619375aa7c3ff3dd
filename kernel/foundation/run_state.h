#pragma once
// The run state of the one running operation (running and abort flags,
// progress steps to the global progress control, operation tag), the id
// counter, the kernel data version, profiling timers, a private heap and
// wide upper-casing. Flags, step count and id counter are atomic: the
// operation's worker thread and the user-interface thread share them.

#include <cstdint>

#include "platform/win32/win_types.h"

// Capacity, in wide characters with the terminator, of a timer name (longer names are cut).
enum { KRT_TIMER_NAME_CHARS = 258 };

// One named profiling timer.
struct KrtTimer {
    KrtTimer* next;                     // next timer, in order of first use; the timer list owns every timer
    wchar_t name[KRT_TIMER_NAME_CHARS]; // the timer's name
    int32_t runs;                       // completed start/stop pairs
    double totalSeconds;                // summed run time
    double startClock;                  // clock of the last start, in milliseconds
};

// ---- Run state (run_state.cpp) ----
// KRTBeginOperation, then makes `progressCtrl` the global progress control.
void KRTBeginProgressOperation(HWND progressCtrl);
// KRTEndOperation, then clears the global progress control.
void KRTEndProgressOperation();
// Marks an operation running with no abort and no steps.
void KRTBeginOperation();
// Marks no operation running: flags 0, tag -1, steps 0.
void KRTEndOperation();
// Clears abort, tag and steps; the running flag stays.
void KRTResetRunState();
// Counts one unit of work; every step after the first advances the progress control; returns the abort flag.
int KRTStepProgress();
// Pumps waiting messages, then returns the abort flag.
int KRTPollAbort();
// Requests the running operation to stop at its next check.
void KRTRequestAbort();
// 1 while an operation runs.
int KRTIsOperationRunning();
// 1 once an abort was requested.
int KRTIsAborted();
// Sets the free tag of the running operation.
void KRTSetOperationTag(int tag);
// The tag of the running operation; -1 when none.
int KRTOperationTag();
// Pumps the calling thread's waiting messages, then runs idle processing; nothing when no operation runs.
void KRTPumpMessages();

// ---- Global progress control (run_state.cpp): the steps of the progress calls ----
// Makes `progressCtrl` (or null) the control progress steps advance.
void SetGlobalProgressCtrl(HWND progressCtrl);
// Sends PBM_SETPOS with the position to the control, when one is set.
void SetGlobalProgressPos(int position);
// Sends PBM_STEPIT to the control when one is set; its answer, else 0.
int StepGlobalProgressCtrl();

// ---- Ids (run_state.cpp) ----
// Hands out the next id (0 first after load).
int KRTNextId();
// Sets the id counter; returns it.
int KRTSetNextId(int next);
// Raises the id counter to `next` when lower; returns the counter.
int KRTReserveIds(int next);

// ---- Version (kernel_version.cpp) ----
// Splits the version into major and minor number (1.5: 1 and 5); returns the minor.
int KRTKernelVersionParts(int* outMajor, int* outMinor);
// The kernel data version, 1.5.
double KRTKernelVersion();
// 1 when the value is exactly one of the versions the kernel knows (1.5, 1.0, 0.0).
int KRTIsKnownVersion(double version);

// ---- Timers (timers.cpp) ----
// Frees all timers and starts timing now.
void KRTTimersReset();
// Frees all timers; the timing start becomes 0.
void KRTTimersFree();
// Starts the named timer (made on first use); 0; KRT_ERR_ARG for a null name; KRT_ERR_NOMEM with the list unchanged.
int KRTTimerStart(const wchar_t* name);
// Stops the named timer, adding the run to its total; nothing for a name never started.
void KRTTimerStop(const wchar_t* name);
// The average run time in seconds of the named timer; 0 when it has no runs.
double KRTTimerReport(const wchar_t* name);
// Seconds since the timing start.
double KRTTimersReport();
// The first timer of the list (in order of first use); null when there is none.
const KrtTimer* KRTTimerList();
// The process clock in milliseconds.
double KRTClock();

// ---- Private heap, safe for use by two threads (private_heap.cpp) ----
// New growable heap of the given initial size; null without memory.
HANDLE KRTHeapCreate(int initialSize);
// A zero-filled block of `bytes`; null for a negative size or without memory.
void* KRTHeapAlloc(HANDLE heap, int bytes);
// Frees a block of the heap; non-zero on success.
int KRTHeapFree(HANDLE heap, void* block);
// Frees the heap and all its blocks; non-zero on success.
int KRTHeapDestroy(HANDLE heap);

// ---- Text (upcase.cpp) ----
// Upper-cases the wide string in place; returns it.
wchar_t* KRTUpcase(wchar_t* text);
