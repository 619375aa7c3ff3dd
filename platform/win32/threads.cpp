/*
 * Runs threads behind handle numbers and lets other threads wait for their end. One table maps the
 * handles to shared records and also lists the records not yet joined. CreateThread enters a
 * record and starts its thread, which passes a gate that ResumeThread can open, runs its routine
 * and ends in Finish; a waiter stays in WaitFor until then and joins through Reap. The table has a
 * mutex and so has each record: code that holds both takes the record's first, as Reap does.
 */
#include "platform/win32/threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/win32/window_internal.h"

using namespace win32_internal;

namespace {

// One thread made by CreateThread.
struct ThreadRecord {
    std::thread thread;
    DWORD id = 0;
    std::atomic<bool> finished{false};
    std::atomic<DWORD> exitCode{STILL_ACTIVE};
    std::mutex mutex;
    std::condition_variable resume;
    bool suspended = false;
    bool joined = false;
    void (*joinCallback)(void*) = nullptr; // run once after the join
    void* joinContext = nullptr;
    std::vector<std::weak_ptr<ThreadQueue>> waiters; // queues to wake when the thread ends
};

// Every thread handle, and every thread not yet joined. Leaked on purpose: threads may outlive statics.
struct ThreadTable {
    std::mutex mutex;
    std::unordered_map<HANDLE, std::shared_ptr<ThreadRecord>> handles;
    // Keeps a record alive until Reap, even after CloseHandle: destroying a std::thread that is
    // still joinable would end the program.
    std::vector<std::shared_ptr<ThreadRecord>> unjoined;
    // Handle values step by 4 and are not reused: 0x40000, then 0x40004.
    uintptr_t next = 0x40000;
};

ThreadTable& Threads()
{
    static ThreadTable* table = new ThreadTable;
    return *table;
}

// The shared pointer keeps the record alive for the caller even when another thread closes the
// handle meanwhile; null for an unknown handle.
std::shared_ptr<ThreadRecord> Find(HANDLE handle)
{
    std::lock_guard<std::mutex> lock(Threads().mutex);
    auto it = Threads().handles.find(handle);
    return it == Threads().handles.end() ? nullptr : it->second;
}

void Finish(ThreadRecord& record, DWORD exitCode)
{
    std::vector<std::weak_ptr<ThreadQueue>> waiters;
    {
        std::lock_guard<std::mutex> lock(record.mutex);
        // The code is stored before the flag, so whoever sees the thread finished also reads its
        // real exit code.
        record.exitCode.store(exitCode);
        record.finished.store(true);
        waiters.swap(record.waiters);
    }
    for (const auto& weak : waiters)
        if (std::shared_ptr<ThreadQueue> queue = weak.lock()) WakeQueue(*queue);
}

// Joins a finished thread once (the std::thread is done by then), then runs its join callback.
void Reap(const std::shared_ptr<ThreadRecord>& record)
{
    void (*callback)(void*) = nullptr;
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(record->mutex);
        // Of several waiters the first one joins; the others block on the mutex until the join is
        // over and leave here.
        if (record->joined) return;
        record->joined = true;
        if (record->thread.joinable()) record->thread.join();
        callback = std::exchange(record->joinCallback, nullptr);
        context = record->joinContext;
        std::lock_guard<std::mutex> tableLock(Threads().mutex);
        auto& unjoined = Threads().unjoined;
        unjoined.erase(std::remove(unjoined.begin(), unjoined.end(), record), unjoined.end());
    }
    // Called with both locks released, so the callback may itself use the thread functions.
    if (callback != nullptr) callback(context);
}

bool WaitFor(const std::shared_ptr<ThreadRecord>& record, uint64_t deadlineMs)
{
    {
        std::lock_guard<std::mutex> lock(record->mutex);
        // Tested and queued under the mutex that Finish holds while it sets the flag: either the
        // flag is seen here, or the queue is in the list that Finish wakes. Otherwise a thread
        // ending in between would wake nobody.
        if (!record->finished.load()) record->waiters.push_back(CurrentQueue());
    }
    if (!WaitServing([&record] { return record->finished.load(); }, deadlineMs)) return false;
    Reap(record);
    return true;
}

} // namespace

HANDLE CreateThread(void*, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags, LPDWORD threadId)
{
    if (start == nullptr) return nullptr;
    auto record = std::make_shared<ThreadRecord>();
    std::shared_ptr<ThreadQueue> queue = MakeQueueForNewThread(&record->id);
    record->suspended = (flags & CREATE_SUSPENDED) != 0;
    HANDLE handle = nullptr;
    {
        std::lock_guard<std::mutex> lock(Threads().mutex);
        handle = reinterpret_cast<HANDLE>(Threads().next);
        Threads().next += 4;
        Threads().handles[handle] = record;
        Threads().unjoined.push_back(record);
    }
    ThreadRecord* raw = record.get();
    try {
        // The raw pointer stays valid because the unjoined list holds the record until the thread
        // has been joined.
        record->thread = std::thread([raw, queue, start, parameter] {
            AdoptQueue(queue);
            {
                std::unique_lock<std::mutex> lock(raw->mutex);
                // Without CREATE_SUSPENDED the gate is already open. The predicate also covers a
                // ResumeThread that came before this wait.
                raw->resume.wait(lock, [raw] { return !raw->suspended; });
            }
            Finish(*raw, start(parameter));
        });
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> lock(Threads().mutex);
        Threads().handles.erase(handle);
        Threads().unjoined.pop_back();
        return nullptr;
    }
    if (threadId != nullptr) *threadId = record->id;
    return handle;
}

DWORD ResumeThread(HANDLE thread)
{
    std::shared_ptr<ThreadRecord> record = Find(thread);
    if (!record) return static_cast<DWORD>(-1);
    std::lock_guard<std::mutex> lock(record->mutex);
    // Suspension is a flag, not a count: the first call on a held thread returns 1, the next one
    // 0.
    const DWORD previous = record->suspended ? 1 : 0;
    record->suspended = false;
    record->resume.notify_all();
    return previous;
}

DWORD WaitForSingleObject(HANDLE thread, DWORD milliseconds)
{
    std::shared_ptr<ThreadRecord> record = Find(thread);
    if (!record || record->id == GetCurrentThreadId()) return WAIT_FAILED;
    // A deadline of 0 stands for no limit, as in JoinAllThreads.
    const uint64_t deadline = milliseconds == INFINITE ? 0 : RealNow() + milliseconds;
    if (milliseconds == 0 && !record->finished.load()) return WAIT_TIMEOUT;
    return WaitFor(record, deadline) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    std::shared_ptr<ThreadRecord> record = Find(thread);
    if (!record || exitCode == nullptr) return FALSE;
    *exitCode = record->exitCode.load();
    return TRUE;
}

DWORD GetThreadId(HANDLE thread)
{
    std::shared_ptr<ThreadRecord> record = Find(thread);
    return record ? record->id : 0;
}

void SetThreadJoinCallback(HANDLE thread, void (*callback)(void*), void* context)
{
    std::shared_ptr<ThreadRecord> record = Find(thread);
    if (!record) return;
    std::lock_guard<std::mutex> lock(record->mutex);
    // After the join a request is dropped; a thread that has ended but is not yet joined still
    // takes one.
    if (record->joined) return;
    record->joinCallback = callback;
    record->joinContext = context;
}

BOOL CloseHandle(HANDLE handle)
{
    std::lock_guard<std::mutex> lock(Threads().mutex);
    return Threads().handles.erase(handle) != 0 ? TRUE : FALSE;
}

void JoinAllThreads()
{
    for (;;) {
        // One record is picked per round and the table unlocked again, since Reap takes it off the
        // list and a thread may start others while it is waited for.
        std::shared_ptr<ThreadRecord> record;
        {
            std::lock_guard<std::mutex> lock(Threads().mutex);
            for (const auto& r : Threads().unjoined)
                if (r->id != GetCurrentThreadId()) record = r;
        }
        if (!record) return;
        {
            // A thread still held at its start is let go, so that it can end.
            std::lock_guard<std::mutex> lock(record->mutex);
            record->suspended = false;
            record->resume.notify_all();
        }
        WaitFor(record, 0);
    }
}
