// The memory budget: the machine's memory against what the system reports, the share a process may take of it
// (clamped to its range), the ledger of what the projects hold and the checks beside it with the refusal kept,
// and sizes written for people, told apart.

#include "kernel/foundation/memory_budget.h"

#include <gtest/gtest.h>

#include <sys/sysinfo.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "kernel/foundation/status.h"
#include "platform/win32/memory_status.h"

namespace {

// The share a test sets, put back however it ends, with no holder left entered.
struct ShareScope {
    explicit ShareScope(int percent) { KRTSetMemoryShare(percent); }
    ~ShareScope()
    {
        KRTSetMemoryShare(KRT_MEMORY_SHARE_DEFAULT);
        KRTForgetHeldMemory();
    }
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
        // The share of the machine's memory rounded down: at 100% all of it, as the messages that name both say.
        EXPECT_EQ(budget, uint64_t((unsigned __int128)KRTMachineMemory() * unsigned(c.share) / 100));
        if (c.share == 100) {
            EXPECT_EQ(budget, KRTMachineMemory());
        }
        EXPECT_EQ(KRTCheckMemory(budget), KRT_OK);
        EXPECT_EQ(KRTCheckMemory(budget + 1), KRT_ERR_MEMORY_SHARE);
        EXPECT_EQ(KRTLastRefusedBytes(), budget + 1);
    }
}

// What the holders hold counts against the budget together: a step that fits alone is refused beside them, with
// what was left kept; a step in place of a holder counts that holder's bytes as free.
TEST(MemoryBudget, WhatTheHoldersHoldCountsBesideEveryStep)
{
    ShareScope scope(10);
    const uint64_t budget = KRTMemoryBudget();
    const int first = 0, second = 0;
    KRTHoldMemory(&first, budget / 2);
    KRTHoldMemory(&second, budget / 4);
    EXPECT_EQ(KRTHeldMemory(nullptr), budget / 2 + budget / 4);
    EXPECT_EQ(KRTHeldMemory(&second), budget / 4);
    const uint64_t left = budget - budget / 2 - budget / 4;
    EXPECT_EQ(KRTMemoryLeft(nullptr), left);
    EXPECT_EQ(KRTCheckMemory(left), KRT_OK);
    EXPECT_EQ(KRTCheckMemory(left + 1), KRT_ERR_MEMORY_SHARE) << "fits the budget alone, not beside the holders";
    EXPECT_EQ(KRTLastRefusedBytes(), left + 1);
    EXPECT_EQ(KRTLastRefusedLeft(), left);
    // The first holder built again: its own half is free for it.
    EXPECT_EQ(KRTMemoryLeft(&first), left + budget / 2);
    EXPECT_EQ(KRTCheckMemoryInPlace(&first, left + budget / 2), KRT_OK);
    EXPECT_EQ(KRTCheckMemoryInPlace(&first, left + budget / 2 + 1), KRT_ERR_MEMORY_SHARE);
    EXPECT_EQ(KRTLastRefusedLeft(), left + budget / 2);
    // Entered again, a holder's bytes replace what it held; 0 takes it out.
    KRTHoldMemory(&first, budget / 8);
    EXPECT_EQ(KRTHeldMemory(nullptr), budget / 8 + budget / 4);
    KRTHoldMemory(&first, 0);
    EXPECT_EQ(KRTHeldMemory(&first), 0u);
    EXPECT_EQ(KRTHeldMemory(nullptr), budget / 4);
    // Holders past the budget (the share lowered under them) leave nothing, and refuse any step.
    KRTHoldMemory(&first, budget);
    EXPECT_EQ(KRTMemoryLeft(nullptr), 0u);
    EXPECT_EQ(KRTCheckMemory(1), KRT_ERR_MEMORY_SHARE);
    EXPECT_EQ(KRTCheckMemory(0), KRT_OK);
    KRTForgetHeldMemory();
    EXPECT_EQ(KRTHeldMemory(nullptr), 0u);
    EXPECT_EQ(KRTMemoryLeft(nullptr), budget);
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

// Sizes named in one message read differently whenever they differ, however close: more decimals where the usual
// ones would print both alike, none more than that; equal sizes still read alike.
TEST(MemoryBudget, SizesThatDifferReadDifferently)
{
    struct Case {
        std::vector<uint64_t> sizes;
        std::vector<std::wstring> texts;
    };
    const uint64_t mb = uint64_t(1) << 20, gb = uint64_t(1) << 30;
    const Case cases[] = {
        // Far apart: as KRTFormatBytes writes them.
        {{241 * mb, 12 * gb}, {L"241 MB", L"12 GB"}},
        // The refusal of a needed 241.3 MB beside a left 240.9 MB used to read "241 MB ... the 241 MB".
        {{241 * mb + 3 * mb / 10, 241 * mb - mb / 10}, {L"241.3 MB", L"240.9 MB"}},
        {{12 * gb + gb / 5, 12 * gb + gb / 10, 12 * gb + gb / 5}, {L"12.2 GB", L"12.1 GB", L"12.2 GB"}},
        // One byte apart in megabytes needs six decimals, in bytes none.
        {{241 * mb + 1, 241 * mb}, {L"241.000001 MB", L"241.000000 MB"}},
        {{1000, 1001}, {L"1000 bytes", L"1001 bytes"}},
        {{5 * mb, 5 * mb}, {L"5.0 MB", L"5.0 MB"}},
        // A unit apart: already different.
        {{1023 * mb, gb}, {L"1023 MB", L"1.0 GB"}},
        // Only sizes that read alike take more digits: a need far from the two close sizes keeps its usual ones.
        {{36 * gb - gb / 16, 241 * mb + 1, 241 * mb}, {L"36 GB", L"241.000001 MB", L"241.000000 MB"}},
        // Four significant digits where four tell sizes apart, however many decimals the others need.
        {{241 * mb + 3 * mb / 10, 241 * mb + 2 * mb / 10, 1 * mb, 1 * mb + 1},
         {L"241.3 MB", L"241.2 MB", L"1.000000 MB", L"1.000001 MB"}},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> texts;
        switch (c.sizes.size()) {
        case 2: texts = KRTFormatBytesApart({c.sizes[0], c.sizes[1]}); break;
        case 3: texts = KRTFormatBytesApart({c.sizes[0], c.sizes[1], c.sizes[2]}); break;
        case 4: texts = KRTFormatBytesApart({c.sizes[0], c.sizes[1], c.sizes[2], c.sizes[3]}); break;
        }
        EXPECT_EQ(texts, c.texts) << c.sizes[0];
    }
    // Sizes a double no longer tells apart are written in bytes.
    const uint64_t huge = uint64_t(1) << 62;
    EXPECT_EQ(KRTFormatBytesApart({huge, huge + 1}),
              (std::vector<std::wstring>{L"4611686018427387904 bytes", L"4611686018427387905 bytes"}));
}

// The machine's memory has one figure, three significant digits, in every message whatever sizes stand beside it:
// a size equal to it reads as it does, a size a byte from it reads apart from it.
TEST(MemoryBudget, TheMachinesMemoryReadsAlikeBesideAnySizes)
{
    const uint64_t machine = KRTMachineMemory();
    const std::wstring figure = KRTFormatMachineMemory();
    EXPECT_TRUE(std::regex_match(figure, std::wregex(LR"((\d\.\d\d|\d\d\.\d|\d{3,4}) (KB|MB|GB|TB))"))) << figure;
    const uint64_t mb = uint64_t(1) << 20;
    const std::vector<std::vector<uint64_t>> besides = {
        {machine / 2, machine / 10},  {machine + machine / 2, machine}, {machine - 1, machine / 100},
        {machine + 1, 5 * mb},        {machine / 100 * 99, machine},
    };
    for (const std::vector<uint64_t>& beside : besides) {
        SCOPED_TRACE(beside[0]);
        const std::vector<std::wstring> texts = KRTFormatBytesApart({beside[0], machine, beside[1]});
        EXPECT_EQ(texts[1], figure);
        for (size_t k : {0u, 2u}) {
            if (beside[k / 2] == machine)
                EXPECT_EQ(texts[k], figure);
            else
                EXPECT_NE(texts[k], figure);
        }
    }
}
