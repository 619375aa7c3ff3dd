#include "kernel/foundation/work_crew.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

// One pass on offer: its parts are claimed one at a time by whoever is working on it.
struct Job {
    CrewPart part;
    void* context;
    int parts;
    int helpers;                // crew threads allowed to join
    std::atomic<int> next{0};   // the next part to claim
    std::atomic<int> done{0};   // parts finished
    std::atomic<int> joined{0}; // crew threads that came for it
};

struct Crew {
    std::mutex lock;
    std::condition_variable wake;
    std::shared_ptr<Job> offered; // null while no pass runs
    unsigned long generation = 0; // passes offered so far
    int threads = 0;
};

// Never destroyed: its threads sleep on it until the process ends.
Crew& crew()
{
    static Crew* const shared = new Crew;
    return *shared;
}

// Counts a finished part; the one that finishes the pass wakes the caller if it sleeps on it.
void partDone(Job& job)
{
    if (job.done.fetch_add(1, std::memory_order_release) + 1 == job.parts) job.done.notify_all();
}

void workOn(Job& job)
{
    for (int k; (k = job.next.fetch_add(1, std::memory_order_relaxed)) < job.parts;) {
        job.part(job.context, k);
        partDone(job);
    }
}

// A crew thread: each pass offered is taken once. A late riser may find the
// pass already finished and withdrawn, or its parts all claimed: it holds
// the job itself, so nothing it touches has gone.
void member(Crew* c)
{
    unsigned long seen = 0;
    std::unique_lock<std::mutex> hold(c->lock);
    for (;;) {
        c->wake.wait(hold, [&] { return c->offered && c->generation != seen; });
        seen = c->generation;
        std::shared_ptr<Job> job = c->offered;
        hold.unlock();
        if (job->joined.fetch_add(1, std::memory_order_relaxed) < job->helpers) workOn(*job);
        job.reset();
        hold.lock();
    }
}

// Starts crew threads until there are `wanted`; fewer when the system refuses. Called with the lock held.
void grow(Crew& c, int wanted)
{
    while (c.threads < wanted) {
        try {
            std::thread(member, &c).detach();
        } catch (const std::system_error&) {
            return;
        }
        ++c.threads;
    }
}

constexpr int kSpins = 2000; // pauses before a waiting caller sleeps: a few microseconds

void spinPause()
{
#if defined(__SSE2__)
    _mm_pause();
#endif
}

void alone(int parts, void* context, CrewPart part)
{
    for (int k = 0; k < parts; ++k) part(context, k);
}

} // namespace

int CREWThreads()
{
#ifdef _OPENMP
    return std::max(1, omp_get_max_threads());
#else
    return 1;
#endif
}

int CREWHelpersFor(long work, long least)
{
    const long threads = CREWThreads();
    if (least <= 0 || work < 2 * least || threads < 2) return 0;
    return static_cast<int>(std::min(threads, work / least) - 1);
}

namespace {

// Offers the job to the crew, grown to at least `threads` threads first; false when there is none or another call
// has it.
bool offer(const std::shared_ptr<Job>& job, int threads)
{
    Crew& c = crew();
    {
        std::lock_guard<std::mutex> hold(c.lock);
        grow(c, std::max(threads, job->helpers));
        if (c.offered || c.threads == 0) return false;
        c.offered = job;
        ++c.generation;
    }
    c.wake.notify_all();
    return true;
}

// Takes the job off offer, unless another has taken its place (a task beside the caller withdraws itself when taken).
void withdraw(const std::shared_ptr<Job>& job)
{
    Crew& c = crew();
    std::lock_guard<std::mutex> hold(c.lock);
    if (c.offered == job) c.offered.reset();
}

// Waits until the job's parts are all done, then withdraws it. A short spin
// catches parts about to end; past it the caller sleeps until the last part
// wakes it: on a busy machine a spinning or yielding waiter takes the very
// core the part it waits for needs.
void finish(const std::shared_ptr<Job>& job)
{
    for (int spins = 0; spins < kSpins && job->done.load(std::memory_order_acquire) < job->parts; ++spins) spinPause();
    for (int done; (done = job->done.load(std::memory_order_acquire)) < job->parts;)
        job->done.wait(done, std::memory_order_acquire);
    withdraw(job);
}

std::shared_ptr<Job> makeJob(int parts, int helpers, void* context, CrewPart part)
{
    Job* made = new (std::nothrow) Job{part, context, parts, helpers};
    if (!made) return nullptr;
    try {
        return std::shared_ptr<Job>(made);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

bool CREWRunBeside(void* context, CrewPart part)
{
    std::shared_ptr<Job> job = makeJob(2, 1, context, part);
    if (!job) return false;
    job->next.store(1, std::memory_order_relaxed); // part 0 is the caller's alone
    if (!offer(job, 0)) return false;
    part(context, 0);
    partDone(*job);
    finish(job);
    return true;
}

void CREWRun(int parts, int helpers, void* context, CrewPart part)
{
    helpers = std::min(helpers, parts - 1);
    if (helpers <= 0) return alone(parts, context, part);
    std::shared_ptr<Job> job = makeJob(parts, helpers, context, part);
    if (!job) return alone(parts, context, part);
    // Part 0 is the caller's before the crew hears of the pass: descheduled right after the offer, the caller
    // would otherwise find every part taken by a crew thread that woke at once.
    job->next.store(1, std::memory_order_relaxed);
    // While another call has the crew (or there is none), this pass is done here.
    if (!offer(job, 0)) return alone(parts, context, part);
    part(context, 0);
    job->done.fetch_add(1, std::memory_order_release);
    workOn(*job);
    // Only parts already claimed are left: wait for those, not for the threads that never came.
    finish(job);
}

namespace {

// Sets the threads the calling thread's passes may use, as OMP_NUM_THREADS does for a process.
void useThreads(int threads)
{
#ifdef _OPENMP
    omp_set_num_threads(std::max(1, threads));
#else
    (void)threads;
#endif
}

} // namespace

struct CrewTask {
    std::shared_ptr<Job> job; // one part: the task
    void* context;
    CrewPart task;
    int threads;
};

CrewTask* CREWStartBeside(void* context, CrewPart task, int threads)
{
    CrewTask* made = new (std::nothrow) CrewTask{nullptr, context, task, threads};
    if (!made) return nullptr;
    made->job = makeJob(1, 1, made, [](void* self, int) {
        CrewTask* t = static_cast<CrewTask*>(self);
        // Taken: the crew is free again, so that the task's own passes can have it.
        withdraw(t->job);
        useThreads(t->threads);
        t->task(t->context, 0);
    });
    // The crew grown for the task's passes too: the thread that takes the task is busy with it.
    if (!made->job || !offer(made->job, threads)) {
        delete made;
        return nullptr;
    }
    return made;
}

void CREWWaitBeside(CrewTask* task)
{
    if (!task) return;
    finish(task->job);
    delete task;
}
