#pragma once
#include <algorithm>
#include <type_traits>
// A crew of worker threads for passes split into independent parts. The
// calling thread works on the parts itself from the start (the first part is
// always its own), and the crew's threads join as they wake; the call returns
// once every part is done, without waiting for threads that have not woken
// yet. A thread pool that must gather all its threads before it returns (an
// OpenMP parallel region)
// costs a wake-up of every thread on every call, which on a loaded or
// virtual machine can be milliseconds: more than a short pass itself.
//
// The crew's threads are started on first use and kept for the process;
// when none can be started, or another call has the crew, the caller does
// every part alone. Parts run at once on several threads: each must touch
// only its own share of the data.

// Part k (0 <= k < parts) of a pass.
typedef void (*CrewPart)(void* context, int k);

// ---- Running a pass ----
// Threads a pass may use, the caller included: OMP_NUM_THREADS when set, else every core (1 without threads).
int CREWThreads();

// The crew threads worth waking for a pass of `work` units when each thread
// should have at least `least` of them: none for a pass a single thread does
// in less time than a wake-up takes, at most CREWThreads() - 1.
int CREWHelpersFor(long work, long least);

// Calls part(context, k) once for every k in [0, parts), on the calling thread and at most `helpers` crew threads;
// part 0 runs on the calling thread.
void CREWRun(int parts, int helpers, void* context, CrewPart part);

// Calls part(context, 0) on the calling thread while one crew thread calls
// part(context, 1), and returns once both are done. The two may wait on each
// other: part 1 starts when a crew thread wakes, which may be after part 0
// has started. False, with nothing called, when no crew thread can be had
// (none could be started, or another call has the crew).
bool CREWRunBeside(void* context, CrewPart part);

// ---- Work beside the caller ----
// A task run on a crew thread while its caller goes on; made by CREWStartBeside.
struct CrewTask;

// Starts task(context, 0) on a crew thread and returns at once; the task's own passes may use `threads` threads (as
// OMP_NUM_THREADS would set for it alone), not every core. Once a crew thread has taken the task, the crew is free again for other calls, the task's
// passes among them. Null, with nothing started, when no crew thread can be had (none could be started, or another
// call has the crew). A task started must be waited for with CREWWaitBeside.
CrewTask* CREWStartBeside(void* context, CrewPart task, int threads);

// Returns once the task has run, and frees it; null does nothing.
void CREWWaitBeside(CrewTask* task);

// CREWRun with any callable f(k).
template <typename F>
void CREWRunEach(int parts, int helpers, F&& f)
{
    using Callable = std::remove_reference_t<F>;
    CREWRun(parts, helpers, const_cast<void*>(static_cast<const void*>(&f)),
            [](void* context, int k) { (*static_cast<Callable*>(context))(k); });
}

// f(i) for every i in [0, count), in chunks of `chunk` items (at least 1)
// handed out one at a time, on the calling thread and at most `helpers` crew
// threads.
template <typename F>
void CREWForEach(long count, int helpers, long chunk, F&& f)
{
    if (chunk < 1) chunk = 1;
    const long parts = (count + chunk - 1) / chunk;
    if (parts <= 1 || helpers <= 0) {
        for (long i = 0; i < count; ++i) f(i);
        return;
    }
    CREWRunEach(static_cast<int>(parts), helpers, [&](int p) {
        const long end = std::min(count, (p + 1) * chunk);
        for (long i = p * chunk; i < end; ++i) f(i);
    });
}

// CREWRunBeside with any callable f(k).
template <typename F>
bool CREWRunBesideEach(F&& f)
{
    using Callable = std::remove_reference_t<F>;
    return CREWRunBeside(const_cast<void*>(static_cast<const void*>(&f)),
                         [](void* context, int k) { (*static_cast<Callable*>(context))(k); });
}
