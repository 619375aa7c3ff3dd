/*
 * Exercises two arrays that grow block by block: one copies elements of a size given at creation,
 * the other stores the caller's pointers. Appending past the capacity links in another block
 * instead of moving the old ones, so element addresses stay valid. The element count, not the
 * capacity, bounds what the index calls accept, and clearing resets the count but keeps the
 * blocks. Tests read the struct fields directly beside the calls, and free the arrays they create.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kernel/foundation/chunk_array.h"
#include "kernel/foundation/status.h"
#include "kernel/kernel_test_support.h"

namespace {

struct Twelve {
    int a, b, c;
};

// Appends copies, so the elements outlive the loop variable whose address is passed. The checks
// are EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value. The
// caller owns the array and must pass it to ARRChunkFree.
ChunkArray* MakeChunkInts(std::vector<int> values, int blockSize)
{
    ChunkArray* array = nullptr;
    EXPECT_EQ(ARRChunkCreate(sizeof(int), blockSize, &array), KRT_OK);
    for (int v : values) EXPECT_EQ(ARRChunkAppend(&v, array), KRT_OK);
    return array;
}

std::vector<int> ChunkValues(ChunkArray* array)
{
    std::vector<int> values;
    for (int i = 0; i < array->count; ++i) values.push_back(*static_cast<int*>(ARRChunkGetAt(array, i)));
    return values;
}

} // namespace

TEST(ChunkArray, CreateChecksBlockSize)
{
    // A marker address that is compared but not dereferenced: a rejected block size must leave the
    // output pointer unwritten, so callers cannot rely on it becoming null.
    ChunkArray* untouched = reinterpret_cast<ChunkArray*>(0x1);
    EXPECT_EQ(ARRChunkCreate(4, 0, &untouched), KRT_ERR_ARG);
    EXPECT_EQ(untouched, reinterpret_cast<ChunkArray*>(0x1));
    ChunkPtrArray* untouchedPtr = reinterpret_cast<ChunkPtrArray*>(0x1);
    EXPECT_EQ(ARRChunkPtrCreate(-1, &untouchedPtr), KRT_ERR_ARG);
    EXPECT_EQ(untouchedPtr, reinterpret_cast<ChunkPtrArray*>(0x1));
}

TEST(ChunkArray, AppendAddsBlocksAndKeepsAddresses)
{
    ChunkArray* array = nullptr;
    ASSERT_EQ(ARRChunkCreate(sizeof(Twelve), 4, &array), KRT_OK);
    EXPECT_EQ(array->capacity, 4);
    std::vector<void*> addresses;
    // Five elements with a block size of 4: indexes 0 to 3 fill the first block and the fifth
    // append links a second, taking the capacity from 4 to 8.
    for (int i = 0; i < 5; ++i) {
        Twelve t{i, i * 10, i * 100};
        ASSERT_EQ(ARRChunkAppend(&t, array), KRT_OK);
        addresses.push_back(ARRChunkGetAt(array, i));
    }
    EXPECT_EQ(LSTNodeCount(array->blocks), 2);
    EXPECT_EQ(array->capacity, 8);
    EXPECT_EQ(ARRChunkGetAt(array, 4), array->blocks->next->data); // start of the second block
    EXPECT_EQ(static_cast<char*>(ARRChunkGetAt(array, 1)) - static_cast<char*>(ARRChunkGetAt(array, 0)),
              static_cast<long>(2 * sizeof(Twelve)));
    // Checked again after the growth: the addresses noted during the appends must still be the
    // elements' addresses and hold their values.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ARRChunkGetAt(array, i), addresses[i]);
        EXPECT_EQ(static_cast<Twelve*>(addresses[i])->c, i * 100);
    }
    // A refused append must not count: highWater stays at the five real elements.
    EXPECT_EQ(ARRChunkAppend(nullptr, array), KRT_ERR_ARG);
    EXPECT_EQ(array->highWater, 5);
    ARRChunkFree(array);
}

TEST(ChunkArray, IndexesOutsideTheCountGiveNothing)
{
    ChunkArray* array = MakeChunkInts({1, 2, 3}, 2);
    // Three elements in blocks of 2 give room for 4, so index 3 lies in allocated storage yet is
    // refused, because the count is the limit. Index 4 is past the storage as well.
    for (int index : {3, 4, -1, -3}) {
        EXPECT_EQ(ARRChunkGetAt(array, index), nullptr) << index;
        EXPECT_EQ(ARRChunkSwap(array, 0, index), KRT_ERR_ARG) << index;
    }
    EXPECT_EQ(ARRChunkNextAt(array, -1, nullptr), nullptr);
    EXPECT_EQ(ARRChunkNextAt(array, -2, nullptr), nullptr);
    ARRChunkFree(array);
}

TEST(ChunkArray, NextAtWalksEveryElement)
{
    ChunkArray* array = MakeChunkInts({1, 2, 3, 4, 5, 6, 7}, 3);
    // Each call gets the pointer returned for the previous index. With blocks of 3, the steps to
    // indexes 3 and 6 cross into a new block, where adding to the old pointer would not do.
    void* at = nullptr;
    for (int i = 0; i < array->count; ++i) {
        at = ARRChunkNextAt(array, i, at);
        EXPECT_EQ(at, ARRChunkGetAt(array, i)) << i;
    }
    EXPECT_EQ(ARRChunkNextAt(array, 9, nullptr), nullptr); // a fourth block does not exist
    ARRChunkFree(array);
}

TEST(ChunkArray, ClearKeepsBlocks)
{
    ChunkArray* array = MakeChunkInts({1, 2, 3, 4, 5}, 2);
    ARRChunkClear(array);
    EXPECT_EQ(array->count, 0);
    EXPECT_EQ(array->highWater, 0);
    // Five elements in blocks of 2 took three blocks, and their room for 6 survives the clear. The
    // append below then starts again at index 0 without growing.
    EXPECT_EQ(array->capacity, 6);
    EXPECT_EQ(ARRChunkGetAt(array, 0), nullptr);
    int nine = 9;
    ARRChunkAppend(&nine, array);
    EXPECT_EQ(ChunkValues(array), (std::vector<int>{9}));
    EXPECT_EQ(array->capacity, 6);
    ARRChunkFree(array);
}

TEST(ChunkArray, SwapAndSelectionSort)
{
    ChunkArray* array = MakeChunkInts({5, 3, 8, 1, 9, 2, 7}, 3);
    // Indexes 0 and 6 lie in the first and third blocks, so the swap has to work across blocks.
    EXPECT_EQ(ARRChunkSwap(array, 0, 6), KRT_OK);
    EXPECT_EQ(ChunkValues(array), (std::vector<int>{7, 3, 8, 1, 9, 2, 5}));
    EXPECT_EQ(ARRChunkSort(kestrova_test::compareInts, array), KRT_OK);
    EXPECT_EQ(ChunkValues(array), (std::vector<int>{1, 2, 3, 5, 7, 8, 9}));
    EXPECT_EQ(ARRChunkSort(kestrova_test::compareInts, nullptr), KRT_ERR_EMPTY);
    ARRChunkFree(array);
}

TEST(ChunkArray, MemoryFigures)
{
    ChunkArray* array = nullptr;
    ASSERT_EQ(ARRChunkCreate(8, 100, &array), KRT_OK);
    char element[8] = {};
    // 201 elements are one more than two blocks of 100 hold, which forces a third. Each block is
    // charged 100 * 8 = 800 bytes plus its list node, whether full or not.
    for (int i = 0; i < 201; ++i) ARRChunkAppend(element, array);
    EXPECT_EQ(LSTNodeCount(array->blocks), 3);
    EXPECT_EQ(ARRChunkMemory(array), static_cast<int>(sizeof(ChunkArray) + 3 * (800 + sizeof(RNode))));
    EXPECT_EQ(ARRChunkMemory(nullptr), 0);
    ARRChunkFree(array);

    ChunkPtrArray* pointers = nullptr;
    ASSERT_EQ(ARRChunkPtrCreate(10, &pointers), KRT_OK);
    EXPECT_EQ(ARRChunkPtrMemory(pointers), 24 + 52);
    EXPECT_EQ(ARRChunkPtrMemory(nullptr), 0);
    ARRChunkPtrFree(pointers);
}

TEST(ChunkPtrArray, AppendGetSetSwapSortClear)
{
    int values[5] = {50, 10, 40, 20, 30};
    ChunkPtrArray* array = nullptr;
    ASSERT_EQ(ARRChunkPtrCreate(2, &array), KRT_OK);
    for (int& v : values) ASSERT_EQ(ARRChunkPtrAppend(&v, array), KRT_OK);
    EXPECT_EQ(ARRChunkPtrAppend(nullptr, array), KRT_ERR_ARG);
    EXPECT_EQ(array->capacity, 6);
    EXPECT_EQ(ARRChunkPtrGetAt(array, 4), &values[4]);
    EXPECT_EQ(ARRChunkPtrGetAt(array, 5), nullptr);
    EXPECT_EQ(ARRChunkPtrGetAt(array, -1), nullptr);

    // Makes slots 0 and 1 hold the same pointer for a moment. The later call puts &values[0] back,
    // so that the sort sees each value once.
    ARRChunkPtrSetAt(array, 0, &values[1]);
    // Five pointers in blocks of 2 leave a capacity of 6, so index 5 has storage behind it but
    // still counts as outside.
    ARRChunkPtrSetAt(array, 5, &values[0]);  // past the count: nothing
    ARRChunkPtrSetAt(array, -1, &values[0]); // negative: nothing
    EXPECT_EQ(ARRChunkPtrGetAt(array, 0), &values[1]);
    EXPECT_EQ(array->count, 5);
    ARRChunkPtrSetAt(array, 0, &values[0]);

    EXPECT_EQ(ARRChunkPtrSwap(array, 0, array->count), KRT_ERR_ARG);
    EXPECT_EQ(ARRChunkPtrSwap(array, 0, 1), KRT_OK);
    EXPECT_EQ(ARRChunkPtrGetAt(array, 0), &values[1]);

    // The comparator receives the stored pointers themselves.
    EXPECT_EQ(ARRChunkPtrSort(kestrova_test::compareInts, array), KRT_OK);
    std::vector<int> sorted;
    for (int i = 0; i < array->count; ++i) sorted.push_back(*static_cast<int*>(ARRChunkPtrGetAt(array, i)));
    EXPECT_EQ(sorted, (std::vector<int>{10, 20, 30, 40, 50}));

    ARRChunkPtrClear(array);
    EXPECT_EQ(array->count, 0);
    EXPECT_EQ(array->capacity, 6);
    EXPECT_EQ(ARRChunkPtrGetAt(array, 0), nullptr);
    ARRChunkPtrFree(array);
}
