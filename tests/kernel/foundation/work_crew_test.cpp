#include "kernel/foundation/work_crew.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// The crew hands every part out exactly once and returns only when all are
// done, however many of its threads come, come late or not at all; the
// sanitizer build turns a late thread touching a finished pass into a failure.

namespace {

// Runs a pass and counts how often each part was called.
std::vector<int> CallsPerPart(int parts, int helpers)
{
    std::vector<std::atomic<int>> calls(static_cast<size_t>(std::max(parts, 0)));
    CREWRunEach(parts, helpers, [&](int k) { calls[static_cast<size_t>(k)].fetch_add(1); });
    std::vector<int> counts;
    for (auto& c : calls) counts.push_back(c.load());
    return counts;
}

struct Split {
    int parts, helpers;
};

TEST(WorkCrew, EveryPartOnceWhateverTheSplit)
{
    const Split table[] = {{0, 3}, {1, 0}, {1, 7}, {2, 1}, {5, 0}, {7, 7}, {64, 3}, {64, 7}, {1000, 7}, {3, 100}};
    for (const Split& s : table) {
        SCOPED_TRACE(testing::Message() << s.parts << " parts, " << s.helpers << " helpers");
        EXPECT_EQ(CallsPerPart(s.parts, s.helpers), std::vector<int>(static_cast<size_t>(s.parts), 1));
    }
}

TEST(WorkCrew, ReturnsOnlyAfterEveryPartsWritesAreDone)
{
    // Back-to-back passes: threads that wake for one pass find it finished
    // and must neither run its parts nor hold up the next.
    std::vector<long> out(256);
    for (int pass = 0; pass < 300; ++pass) {
        CREWRunEach(static_cast<int>(out.size()), 7, [&](int k) {
            long sum = 0;
            for (int step = 0; step <= k; ++step) sum += step + pass;
            out[static_cast<size_t>(k)] = sum;
        });
        for (size_t k = 0; k < out.size(); ++k)
            ASSERT_EQ(out[k], static_cast<long>(k) * (static_cast<long>(k) + 1) / 2 + static_cast<long>(k + 1) * pass)
                << "pass " << pass << " part " << k;
    }
}

TEST(WorkCrew, HelpersTakePartsBesideTheCaller)
{
    // Part 0 is the caller's, however late the caller runs after offering the pass (a crew thread that woke at
    // once used to take every part). It waits (20 s at most, far above any load) for a part to start on another
    // thread; if only the caller worked, it would wait the whole time and fail. Many passes, so that a crew
    // thread racing the caller is met.
    const std::thread::id caller = std::this_thread::get_id();
    for (int pass = 0; pass < 50; ++pass) {
        std::mutex lock;
        std::set<std::thread::id> workers;
        std::atomic<bool> otherThread{false};
        std::atomic<bool> firstOnCaller{false};
        CREWRunEach(8, 3, [&](int k) {
            {
                std::lock_guard<std::mutex> hold(lock);
                workers.insert(std::this_thread::get_id());
            }
            if (std::this_thread::get_id() != caller) otherThread = true;
            if (k == 0) {
                firstOnCaller = std::this_thread::get_id() == caller;
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!otherThread && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        ASSERT_TRUE(firstOnCaller) << "pass " << pass;
        ASSERT_TRUE(otherThread) << "pass " << pass;
        ASSERT_GE(workers.size(), 2u) << "pass " << pass;
    }
}

TEST(WorkCrew, CallsFromSeveralThreadsAtOnceEachGetEveryPart)
{
    // While one call has the crew, another does its parts alone: both complete.
    constexpr int kCallers = 4, kParts = 97;
    std::vector<std::vector<int>> counts(kCallers);
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c)
        callers.emplace_back([&counts, c] {
            for (int round = 0; round < 50; ++round) {
                counts[static_cast<size_t>(c)] = CallsPerPart(kParts, 5);
                if (counts[static_cast<size_t>(c)] != std::vector<int>(kParts, 1)) return;
            }
        });
    for (std::thread& t : callers) t.join();
    for (int c = 0; c < kCallers; ++c) EXPECT_EQ(counts[static_cast<size_t>(c)], std::vector<int>(kParts, 1)) << c;
}

// Waits up to 20 s for the flag; false if it never came.
bool awaitFlag(const std::atomic<bool>& flag)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!flag && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    return flag;
}

TEST(WorkCrew, BesideRunsBothPartsAtOnceOnTheirOwnThreads)
{
    // Each part waits for the other to have started: done one after the
    // other, the first would time out. Back-to-back calls also check that a
    // crew thread never runs the caller's part or a finished call's part.
    const std::thread::id caller = std::this_thread::get_id();
    for (int call = 0; call < 200; ++call) {
        std::atomic<bool> started[2] = {false, false};
        std::atomic<int> calls[2] = {0, 0};
        std::thread::id ranOn[2];
        bool sawOther[2] = {false, false};
        const bool ran = CREWRunBesideEach([&](int k) {
            calls[k].fetch_add(1);
            ranOn[k] = std::this_thread::get_id();
            started[k] = true;
            sawOther[k] = awaitFlag(started[1 - k]);
        });
        ASSERT_TRUE(ran) << "call " << call;
        ASSERT_EQ(calls[0].load(), 1) << "call " << call;
        ASSERT_EQ(calls[1].load(), 1) << "call " << call;
        ASSERT_TRUE(sawOther[0] && sawOther[1]) << "call " << call;
        ASSERT_EQ(ranOn[0], caller) << "call " << call;
        ASSERT_NE(ranOn[1], caller) << "call " << call;
    }
}

// Has the crew, from another thread, with a pass whose caller's part waits until released.
class CrewHeld {
public:
    CrewHeld()
        : holder_([this] {
              CREWRunEach(2, 1, [this](int k) {
                  if (k != 0) return;
                  holding_ = true;
                  awaitFlag(release_);
              });
          })
    {
    }
    CrewHeld(const CrewHeld&) = delete;
    CrewHeld& operator=(const CrewHeld&) = delete;
    ~CrewHeld() { release(); }

    // True once the pass has the crew.
    bool held() const { return awaitFlag(holding_); }
    void release()
    {
        release_ = true;
        if (holder_.joinable()) holder_.join();
    }

private:
    std::atomic<bool> holding_{false}, release_{false};
    std::thread holder_; // last: started once the flags are made
};

TEST(WorkCrew, BesideDoesNothingWhileAnotherCallHasTheCrew)
{
    CrewHeld crewHeld;
    ASSERT_TRUE(crewHeld.held());
    std::atomic<int> calls{0};
    const bool ran = CREWRunBesideEach([&](int) { calls.fetch_add(1); });
    crewHeld.release();
    EXPECT_FALSE(ran);
    EXPECT_EQ(calls.load(), 0);
    // Once the crew is free again, it is had.
    EXPECT_TRUE(CREWRunBesideEach([&](int) { calls.fetch_add(1); }));
    EXPECT_EQ(calls.load(), 2);
}

TEST(WorkCrew, StartBesideRunsTheTaskWhileTheCallerGoesOn)
{
    // The task waits for a flag the caller raises only after the start has returned: run before returning, it would
    // time out. Back-to-back tasks also check that waiting frees each and that none runs twice.
    const std::thread::id caller = std::this_thread::get_id();
    struct Task {
        std::atomic<bool> goOn{false};
        std::atomic<int> calls{0};
        bool sawCaller = false;
        std::thread::id ranOn;
    };
    for (int call = 0; call < 100; ++call) {
        Task task;
        CrewTask* started = CREWStartBeside(
            &task,
            [](void* context, int) {
                Task* t = static_cast<Task*>(context);
                t->calls.fetch_add(1);
                t->ranOn = std::this_thread::get_id();
                t->sawCaller = awaitFlag(t->goOn);
            },
            2);
        ASSERT_NE(started, nullptr) << "call " << call;
        task.goOn = true;
        CREWWaitBeside(started);
        ASSERT_EQ(task.calls.load(), 1) << "call " << call;
        ASSERT_TRUE(task.sawCaller) << "call " << call;
        ASSERT_NE(task.ranOn, caller) << "call " << call;
    }
}

TEST(WorkCrew, ATaskBesideHasTheCrewForItsOwnPasses)
{
    // Inside the task its passes may use the threads it was given, and the crew is free for them: its first part
    // waits for a part taken by another thread, which a pass done alone never has.
    struct Task {
        int threads = 0;
        std::vector<int> calls = std::vector<int>(40, 0);
        std::atomic<bool> helped{false};
        bool sawHelp = false;
    } task;
    CrewTask* started = CREWStartBeside(
        &task,
        [](void* context, int) {
            Task* t = static_cast<Task*>(context);
            t->threads = CREWThreads();
            const std::thread::id self = std::this_thread::get_id();
            CREWRunEach(40, 2, [t, self](int k) {
                ++t->calls[static_cast<size_t>(k)];
                if (std::this_thread::get_id() != self) t->helped = true;
                if (k == 0) t->sawHelp = awaitFlag(t->helped);
            });
        },
        3);
    ASSERT_NE(started, nullptr);
    CREWWaitBeside(started);
#ifdef _OPENMP
    EXPECT_EQ(task.threads, 3);
#endif
    EXPECT_EQ(task.calls, std::vector<int>(40, 1));
    EXPECT_TRUE(task.sawHelp);
}

TEST(WorkCrew, StartBesideStartsNothingWhileAnotherCallHasTheCrew)
{
    CrewHeld crewHeld;
    ASSERT_TRUE(crewHeld.held());
    std::atomic<int> calls{0};
    const auto count = [](void* context, int) { static_cast<std::atomic<int>*>(context)->fetch_add(1); };
    CrewTask* refused = CREWStartBeside(&calls, count, 2);
    crewHeld.release();
    EXPECT_EQ(refused, nullptr);
    CREWWaitBeside(refused);
    EXPECT_EQ(calls.load(), 0);
    CrewTask* started = CREWStartBeside(&calls, count, 2);
    EXPECT_NE(started, nullptr);
    CREWWaitBeside(started);
    EXPECT_EQ(calls.load(), 1);
}

} // namespace
