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

} // namespace
