// Named profiling timers on the process clock.
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <mutex>

#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"

namespace {

// Guards timers and timingStart. Find, Append and FreeTimers take no lock themselves and must be
// called with this one held; std::mutex is not recursive, so locking it again inside them would
// deadlock.
std::mutex timerMutex;
KrtTimer* timers = nullptr;
double timingStart = 0.0;

// Names compare as stored: cut to the capacity of a timer's name.
KrtTimer* Find(const wchar_t* name)
{
    for (KrtTimer* timer = timers; timer != nullptr; timer = timer->next) {
        if (std::wcsncmp(timer->name, name, KRT_TIMER_NAME_CHARS - 1) == 0) return timer;
    }
    return nullptr;
}

KrtTimer* Append(const wchar_t* name)
{
    // The zero fill supplies the null next, zero runs and zero total that the list walks and
    // KRTTimerStop build on.
    KrtTimer* timer = static_cast<KrtTimer*>(std::calloc(1, sizeof(KrtTimer)));
    if (timer == nullptr) return nullptr;
    std::wcsncpy(timer->name, name, KRT_TIMER_NAME_CHARS - 1);
    timer->name[KRT_TIMER_NAME_CHARS - 1] = L'\0';
    // Walking the links rather than the nodes lets an empty list take the same path. New timers go
    // at the end, so the list keeps creation order.
    KrtTimer** link = &timers;
    while (*link != nullptr) link = &(*link)->next;
    *link = timer;
    return timer;
}

void FreeTimers()
{
    while (timers != nullptr) {
        KrtTimer* next = timers->next;
        std::free(timers);
        timers = next;
    }
}

} // namespace

double KRTClock() { return static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC; }

void KRTTimersReset()
{
    std::lock_guard<std::mutex> lock(timerMutex);
    FreeTimers();
    timingStart = KRTClock();
}

void KRTTimersFree()
{
    std::lock_guard<std::mutex> lock(timerMutex);
    FreeTimers();
    timingStart = 0.0;
}

int KRTTimerStart(const wchar_t* name)
{
    if (name == nullptr) return KRT_ERR_ARG;
    std::lock_guard<std::mutex> lock(timerMutex);
    KrtTimer* timer = Find(name);
    if (timer == nullptr) timer = Append(name);
    if (timer == nullptr) return KRT_ERR_NOMEM;
    // A start before the previous run was stopped overwrites its start time, and that earlier
    // stretch is not added.
    timer->startClock = KRTClock();
    return KRT_OK;
}

void KRTTimerStop(const wchar_t* name)
{
    if (name == nullptr) return;
    std::lock_guard<std::mutex> lock(timerMutex);
    KrtTimer* timer = Find(name);
    if (timer == nullptr) return;
    timer->totalSeconds += (KRTClock() - timer->startClock) / 1000.0;
    ++timer->runs;
}

double KRTTimerReport(const wchar_t* name)
{
    if (name == nullptr) return 0.0;
    std::lock_guard<std::mutex> lock(timerMutex);
    KrtTimer* timer = Find(name);
    // A timer started but not yet stopped has zero runs; returning here avoids dividing by zero.
    // Otherwise 3 seconds over 2 runs report 1.5.
    if (timer == nullptr || timer->runs == 0) return 0.0;
    return timer->totalSeconds / timer->runs;
}

double KRTTimersReport()
{
    std::lock_guard<std::mutex> lock(timerMutex);
    return (KRTClock() - timingStart) / 1000.0;
}

const KrtTimer* KRTTimerList()
{
    // The nodes still belong to the list: KRTTimersReset and KRTTimersFree release them, so the
    // pointer must not be kept across either.
    std::lock_guard<std::mutex> lock(timerMutex);
    return timers;
}
