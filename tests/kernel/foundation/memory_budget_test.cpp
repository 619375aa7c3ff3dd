// The memory budget: the machine's memory against what the system reports, the share a process may take of it
// (clamped to its range), the check before an allocation with the refused size kept, and sizes written for
// people.

#include "kernel/foundation/memory_budget.h"

#include <gtest/gtest.h>

#include <sys/sysinfo.h>

#include <fstream>
#include <string>

#include "kernel/foundation/status.h"
#include "platform/win32/memory_status.h"

namespace {

// The share a test sets, put back however it ends.
struct ShareScope {
    explicit ShareScope(int percent) { KRTSetMemoryShare(percent); }
    ~ShareScope() { KRTSetMemoryShare(KRT_MEMORY_SHARE_DEFAULT); }
};

} // namespace

TEST(MemoryBudget, TheMachinesMemoryIsItsOwnOrItsGroupsWhenLower)
{
    struct sysinfo info {};
    ASSERT_EQ(sysinfo(&info), 0);
    uint64_t expected = uint64_t(info.totalram) * info.mem_unit;
    std::ifstream group("/sys/fs/cgroup/memory.max");
    uint64_t limit = 0;
    if (group >> limit && limit < expected) expected = limit;
    EXPECT_EQ(KRTMachineMemory(), expected);

    MEMORYSTATUSEX status{};
    EXPECT_FALSE(GlobalMemoryStatusEx(&status)) << "the record's size must be given";
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    EXPECT_EQ(status.ullTotalPhys, expected);
    EXPECT_LE(status.ullAvailPhys, status.ullTotalPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
}

TEST(MemoryBudget, TheShareBoundsWhatOneAllocationMayTake)
{
    struct Case {
        int asked;
        int share;
    };
    for (const Case c : {Case{1, 1}, Case{100, 100}, Case{37, 37}, Case{0, 50}, Case{101, 50}, Case{-5, 50}}) {
        SCOPED_TRACE(c.asked);
        ShareScope scope(c.asked);
        EXPECT_EQ(KRTMemoryShare(), c.share);
        const uint64_t budget = KRTMemoryBudget();
        EXPECT_EQ(budget, KRTMachineMemory() / 100 * uint64_t(c.share));
        EXPECT_EQ(KRTCheckMemory(budget), KRT_OK);
        EXPECT_EQ(KRTCheckMemory(budget + 1), KRT_ERR_MEMORY_SHARE);
        EXPECT_EQ(KRTLastRefusedBytes(), budget + 1);
    }
}

TEST(MemoryBudget, SizesAreWrittenAsPeopleReadThem)
{
    struct Case {
        uint64_t bytes;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, L"0 bytes"},
        {1023, L"1023 bytes"},
        {1024, L"1.0 KB"},
        {1536, L"1.5 KB"},
        {uint64_t(15) << 20, L"15 MB"},
        {uint64_t(3) << 29, L"1.5 GB"},
        {14802960148ull, L"14 GB"},
        {uint64_t(5) << 40, L"5.0 TB"},
    };
    for (const Case& c : cases) EXPECT_EQ(KRTFormatBytes(c.bytes), c.text) << c.bytes;
}
