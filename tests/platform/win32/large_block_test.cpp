#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win32/large_block.h"

namespace {

bool AllZero(const void* block, size_t bytes)
{
    const auto* p = static_cast<const unsigned char*>(block);
    return std::all_of(p, p + bytes, [](unsigned char c) { return c == 0; });
}

// Sizes either side of the point where blocks turn to huge pages, and an odd size past it.
const size_t kSizes[] = {0, 1, 4096, (size_t(4) << 20) - 1, size_t(4) << 20, (size_t(9) << 20) + 3};

TEST(LargeBlock, ZeroedBlocksReadZeroEvenWhereTheLastBlockWasWritten)
{
    for (size_t bytes : kSizes) {
        SCOPED_TRACE(bytes);
        // A block of the same size written all over and freed first: its memory may come back.
        void* dirty = LargeBlockAlloc(bytes, false);
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xA5, bytes);
        std::free(dirty);
        void* block = LargeBlockAlloc(bytes, true);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(AllZero(block, bytes));
        std::free(block);
    }
}

TEST(LargeBlock, UnzeroedLargeBlocksStartOnAHugePageAndHoldEveryByte)
{
    const size_t bytes = (size_t(9) << 20) + 3;
    auto* block = static_cast<unsigned char*>(LargeBlockAlloc(bytes, false));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (size_t(2) << 20), 0u);
    std::memset(block, 0x5A, bytes);
    EXPECT_EQ(block[bytes - 1], 0x5A);
    std::free(block);
}

TEST(LargeBlock, VectorsSizedWithoutAValueStartZeroAndCopyWhole)
{
    using Bytes = std::vector<unsigned char, LargeBlockAllocator<unsigned char>>;
    const size_t bytes = size_t(6) << 20;
    {
        Bytes dirty(bytes);
        std::fill(dirty.begin(), dirty.end(), 0xC3);
    }
    Bytes fresh(bytes);
    EXPECT_TRUE(AllZero(fresh.data(), bytes));
    fresh[12345] = 7;
    const Bytes copy = fresh;
    EXPECT_EQ(copy, fresh);
    // Values given explicitly are written as given.
    const std::vector<int, LargeBlockAllocator<int>> filled(1000, -3);
    EXPECT_EQ(std::count(filled.begin(), filled.end(), -3), 1000);
}

TEST(LargeBlock, ReleasedBlocksComeBackForTheNextBlockOfTheirSize)
{
    // A few bytes short of 10 MB: five huge pages, a size no other block of these tests takes.
    const size_t bytes = (size_t(10) << 20) - 3;
    auto* first = static_cast<unsigned char*>(LargeBlockAlloc(bytes, false));
    ASSERT_NE(first, nullptr);
    std::memset(first, 0xE7, bytes);
    const size_t keptBefore = LargeBlockKeptBytes();
    LargeBlockRelease(first);
    // The allocator may hold a little more than was asked for: at least the five pages are kept.
    EXPECT_GE(LargeBlockKeptBytes(), keptBefore + (size_t(10) << 20));
    // Asked zeroed, the written block comes back zero; it is then no longer kept.
    auto* again = static_cast<unsigned char*>(LargeBlockAlloc(bytes - 100, true));
    EXPECT_EQ(again, first);
    EXPECT_TRUE(AllZero(again, bytes - 100));
    EXPECT_EQ(LargeBlockKeptBytes(), keptBefore);
    // A much smaller request leaves a kept block alone.
    LargeBlockRelease(again);
    void* small = LargeBlockAlloc(size_t(4) << 20, true);
    EXPECT_NE(small, again);
    EXPECT_TRUE(AllZero(small, size_t(4) << 20));
    std::free(small);
    // A block that came back is an ordinary block: std::free frees it.
    void* taken = LargeBlockAlloc(bytes, false);
    EXPECT_EQ(taken, again);
    std::free(taken);
}

TEST(LargeBlock, BlocksOfOtherOriginsAreFreedNotKept)
{
    const size_t keptBefore = LargeBlockKeptBytes();
    LargeBlockRelease(nullptr);
    LargeBlockRelease(std::malloc(100));
    LargeBlockRelease(LargeBlockAlloc(4096, true));
    // Large, but most likely not on a huge-page boundary: kept only if it is, and then whole.
    void* plain = std::calloc(1, size_t(6) << 20);
    ASSERT_NE(plain, nullptr);
    const bool aligned = reinterpret_cast<uintptr_t>(plain) % (size_t(2) << 20) == 0;
    LargeBlockRelease(plain);
    if (aligned)
        EXPECT_GE(LargeBlockKeptBytes(), keptBefore + (size_t(6) << 20));
    else
        EXPECT_EQ(LargeBlockKeptBytes(), keptBefore);
    // A vector's storage goes back the same way.
    {
        std::vector<unsigned char, LargeBlockAllocator<unsigned char>> pixels(size_t(14) << 20);
        pixels.back() = 1;
    }
    EXPECT_GE(LargeBlockKeptBytes(), size_t(14) << 20);
}

TEST(LargeBlock, KeptBlocksStayWithinTheCap)
{
    // Blocks of 4 MB, then blocks of 100 MB that push the oldest out.
    for (int k = 0; k < 9; ++k) LargeBlockRelease(LargeBlockAlloc(size_t(4) << 20, false));
    EXPECT_LE(LargeBlockKeptBytes(), size_t(256) << 20);
    for (int k = 0; k < 3; ++k) {
        LargeBlockRelease(LargeBlockAlloc(size_t(100) << 20, false));
        EXPECT_LE(LargeBlockKeptBytes(), size_t(256) << 20);
        EXPECT_GE(LargeBlockKeptBytes(), size_t(100) << 20);
    }
    // A block past the cap on its own is not kept.
    const size_t keptBefore = LargeBlockKeptBytes();
    LargeBlockRelease(LargeBlockAlloc(size_t(300) << 20, false));
    EXPECT_EQ(LargeBlockKeptBytes(), keptBefore);
}

} // namespace
