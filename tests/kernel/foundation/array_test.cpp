/*
 * Exercises two growable arrays, one storing elements by value and one storing pointers, through
 * creation, editing, moving, growing and shrinking. Small helpers build an array from a list and
 * read its used part back as a vector, so a test compares whole contents after an edit. Beside
 * contents, the tests hold both kinds to shared rules: vacated places are zeroed, the high-water
 * mark outlives removals and falls to zero on a clear, and refused calls change nothing. The
 * pointer arrays do not own what they point to.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kernel/foundation/array.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;
#include "kernel/foundation/status.h"

namespace {

// Appends one value at a time, so a list longer than the capacity also goes through growth. The
// caller frees the result.
ElemArray* MakeElemInts(std::vector<int> values, int capacity = 5, int step = 0)
{
    ElemArray* array = nullptr;
    EXPECT_EQ(ARRCreate(sizeof(int), capacity, step, &array), KRT_OK);
    for (int v : values) EXPECT_EQ(ARRAppend(&v, array), KRT_OK);
    return array;
}

// Copies just the counted elements, so comparisons ignore spare capacity. An array without a block
// also works, as its count is zero.
std::vector<int> Used(ElemArray* array)
{
    const int* data = static_cast<const int*>(array->data);
    return std::vector<int>(data, data + array->count);
}

// The places from the count to the capacity are zero.
bool TailZero(ElemArray* array)
{
    const int* data = static_cast<const int*>(array->data);
    for (int i = array->count; i < array->capacity; ++i) {
        if (data[i] != 0) return false;
    }
    return true;
}

// Their addresses are the stored pointers, and their rising values give the pointer sort an order
// to produce.
int A = 1, B = 2, C = 3, D = 4;

// The capacity is fixed at 4, so a fifth pointer forces the array to grow. Null entries are
// accepted by the append.
PtrArray* MakePtrs(std::vector<void*> pointers)
{
    PtrArray* array = nullptr;
    EXPECT_EQ(ARRPtrCreate(4, 0, &array), KRT_OK);
    for (void* p : pointers) EXPECT_EQ(ARRPtrAppend(p, array), KRT_OK);
    return array;
}

std::vector<void*> Used(PtrArray* array) { return std::vector<void*>(array->slots, array->slots + array->count); }

int CompareTargets(const void* a, const void* b)
{
    // The sort passes the addresses of two slots, so it takes two dereferences to reach the
    // integers. Values from 1 to 4 cannot overflow the subtraction.
    return **static_cast<int* const*>(a) - **static_cast<int* const*>(b);
}

} // namespace

TEST(ElemArray, CreateChecksArgumentsAndDefaultsStep)
{
    // A marker address that is never dereferenced: a refused create must leave the caller's
    // pointer as it was.
    ElemArray* untouched = reinterpret_cast<ElemArray*>(0x1);
    EXPECT_EQ(ARRCreate(4, 0, 1, &untouched), KRT_ERR_ARG);
    EXPECT_EQ(ARRCreate(0, 5, 1, &untouched), KRT_ERR_ARG);
    EXPECT_EQ(ARRCreate(-8, 5, 1, &untouched), KRT_ERR_ARG);
    EXPECT_EQ(untouched, reinterpret_cast<ElemArray*>(0x1));
    // A step of zero or below is replaced by 5, so the sixth append takes the capacity from 5 to
    // 10 and the new places must be zero.
    for (int step : {0, -3}) {
        ElemArray* array = MakeElemInts({1, 2, 3, 4, 5}, 5, step);
        EXPECT_EQ(array->growStep, 5);
        int sixth = 6;
        ARRAppend(&sixth, array);
        EXPECT_EQ(array->capacity, 10);
        EXPECT_EQ(Used(array), (std::vector<int>{1, 2, 3, 4, 5, 6}));
        EXPECT_TRUE(TailZero(array));
        ARRFree(array);
    }
}

TEST(ElemArray, AppendAndInsertCheckArguments)
{
    ElemArray* array = MakeElemInts({1, 3});
    int two = 2, four = 4, zero = 0;
    // Starting from 1, 3 the inserts give 1, 2, 3, then 1, 2, 3, 4, then 0, 1, 2, 3, 4. The count
    // is a valid position, but one past it would leave a gap and is refused.
    EXPECT_EQ(ARRInsertAt(&two, 1, array), KRT_OK);
    EXPECT_EQ(ARRInsertAt(&four, array->count, array), KRT_OK); // at the count: an append
    EXPECT_EQ(ARRInsertAt(&zero, 0, array), KRT_OK);
    EXPECT_EQ(Used(array), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ARRInsertAt(&four, array->count + 1, array), KRT_ERR_ARG);
    EXPECT_EQ(ARRInsertAt(&four, -1, array), KRT_ERR_ARG);
    EXPECT_EQ(ARRInsertAt(nullptr, 0, array), KRT_ERR_ARG);
    EXPECT_EQ(ARRAppend(nullptr, array), KRT_ERR_ARG);
    EXPECT_EQ(ARRAppend(&four, nullptr), KRT_ERR_ARG);
    // Refused calls must not raise the high-water mark, so it equals the five elements really
    // stored.
    EXPECT_EQ(array->highWater, 5);
    ARRFree(array);
}

TEST(ElemArray, RemovesWithBadIndexesChangeNothing)
{
    ElemArray* array = MakeElemInts({1, 2, 3});
    // Index 3 equals the count, the first position past the end. Such indexes are reported as
    // success with no effect, unlike the insert, which returns an error.
    for (int index : {-1, 3, 100}) {
        EXPECT_EQ(ARRRemoveAt(array, index), KRT_OK);
        EXPECT_EQ(ARRDropThrough(array, index), KRT_OK);
        EXPECT_EQ(ARRTruncate(array, index), KRT_OK);
        EXPECT_EQ(Used(array), (std::vector<int>{1, 2, 3})) << index;
    }
    // The three removing calls also accept a null array as nothing to do.
    EXPECT_EQ(ARRRemoveAt(nullptr, 0), KRT_OK);
    EXPECT_EQ(ARRDropThrough(nullptr, 0), KRT_OK);
    EXPECT_EQ(ARRTruncate(nullptr, 0), KRT_OK);
    ARRFree(array);
}

TEST(ElemArray, RemoveDropTruncateZeroVacatedPlaces)
{
    ElemArray* array = MakeElemInts({1, 2, 3, 4, 5, 6, 7}, 8);
    ARRRemoveAt(array, 1);
    EXPECT_EQ(Used(array), (std::vector<int>{1, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(TailZero(array));
    // Dropping through index 1 removes places 0 and 1 together, so 1, 3, 4, 5, 6, 7 becomes 4, 5,
    // 6, 7.
    ARRDropThrough(array, 1);
    EXPECT_EQ(Used(array), (std::vector<int>{4, 5, 6, 7}));
    EXPECT_TRUE(TailZero(array));
    ARRTruncate(array, 2);
    EXPECT_EQ(Used(array), (std::vector<int>{4, 5}));
    EXPECT_TRUE(TailZero(array));
    // The count is down to 2 but the mark still records the seven elements once held; removals do
    // not lower it.
    EXPECT_EQ(array->highWater, 7);
    ARRDropThrough(array, 1); // through the last: a clear
    EXPECT_EQ(array->count, 0);
    EXPECT_EQ(array->highWater, 0);
    ARRFree(array);
}

TEST(ElemArray, SwapAndReverse)
{
    ElemArray* array = MakeElemInts({1, 2, 3, 4, 5});
    EXPECT_EQ(ARRSwap(array, 0, 4), KRT_OK);
    // Swapping a place with itself must succeed and keep the element.
    EXPECT_EQ(ARRSwap(array, 2, 2), KRT_OK);
    EXPECT_EQ(Used(array), (std::vector<int>{5, 2, 3, 4, 1}));
    EXPECT_EQ(ARRSwap(array, 0, array->count), KRT_ERR_ARG);
    EXPECT_EQ(ARRSwap(array, -1, 0), KRT_ERR_ARG);
    EXPECT_EQ(ARRSwap(nullptr, 0, 0), KRT_ERR_ARG);
    // With five elements the middle one stays where it is while the outer pairs change places.
    EXPECT_EQ(ARRReverse(array), KRT_OK);
    EXPECT_EQ(Used(array), (std::vector<int>{1, 4, 3, 2, 5}));
    EXPECT_EQ(ARRReverse(nullptr), KRT_ERR_ARG);
    ARRFree(array);
}

TEST(ElemArray, CopyKeepsShapeAndContents)
{
    OwnedArray<int> owned(MakeElemInts({}, 500, 100));
    ElemArray* array = owned.a;
    for (int v : {9, 8, 7, 6}) ARRAppend(&v, array);
    // Truncating makes the count 3 while the high-water mark stays 4, so the copy is seen to carry
    // both numbers instead of deriving one from the other.
    ARRTruncate(array, 3);
    OwnedArray<int> ownedCopy;
    // Binding to the owner's member lets the kernel write the new array straight into the owner.
    ElemArray*& copy = ownedCopy.a;
    ASSERT_EQ(ARRCopy(array, &copy), KRT_OK);
    EXPECT_EQ(copy->capacity, 500);
    EXPECT_EQ(copy->count, 3);
    EXPECT_EQ(copy->highWater, 4);
    EXPECT_EQ(copy->growStep, 100);
    EXPECT_EQ(Used(copy), (std::vector<int>{9, 8, 7}));
    EXPECT_TRUE(TailZero(copy));
    EXPECT_EQ(ARRCopy(nullptr, &copy), KRT_ERR_ARG);
}

TEST(ElemArray, MoveAllGrowsTargetExactlyAndEmptiesSource)
{
    OwnedArray<int> ownedTarget(MakeElemInts({1, 2, 3, 4}, 5));
    OwnedArray<int> ownedSource(MakeElemInts({5, 6, 7}, 5));
    ElemArray* target = ownedTarget.a;
    ElemArray* source = ownedSource.a;
    // Four and three elements need 7 places but the target has 5. It grows to exactly 7, not by
    // its step to 10.
    EXPECT_EQ(ARRMoveAll(target, source), KRT_OK);
    EXPECT_EQ(Used(target), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(target->capacity, 7);
    EXPECT_EQ(source->count, 0);
    // The source keeps its block and its high-water mark, so it can be filled again without
    // allocating.
    EXPECT_EQ(source->capacity, 5);
    EXPECT_EQ(source->highWater, 3);
    EXPECT_TRUE(TailZero(source));

    // Elements of 16 and 8 bytes cannot share an array, so the move is refused and both counts
    // stay at 1.
    OwnedArray<char[16]> ownedWide;
    ElemArray*& wide = ownedWide.a;
    ASSERT_EQ(ARRCreate(16, 2, 0, &wide), KRT_OK);
    OwnedArray<char[8]> ownedNarrow;
    ElemArray*& narrow = ownedNarrow.a;
    ASSERT_EQ(ARRCreate(8, 2, 0, &narrow), KRT_OK);
    char element[16] = {1};
    ARRAppend(element, wide);
    ARRAppend(element, narrow);
    EXPECT_EQ(ARRMoveAll(wide, narrow), KRT_ERR_ARG);
    EXPECT_EQ(wide->count, 1);
    EXPECT_EQ(narrow->count, 1);
    EXPECT_EQ(ARRMoveAll(nullptr, narrow), KRT_ERR_ARG);
}

TEST(ElemArray, ClearSortAndSizes)
{
    ElemArray* array = MakeElemInts({3, 1, 2});
    EXPECT_EQ(ARRSort(array, compareInts), KRT_OK);
    EXPECT_EQ(Used(array), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ARRCount(array), 3);
    // Byte sizes follow the count and the capacity: 3 * 4 = 12 used and 5 * 4 = 20 allocated with
    // four-byte integers.
    EXPECT_EQ(ARRBytesUsed(array), 12);
    EXPECT_EQ(ARRBytesAllocated(array), 20);
    EXPECT_EQ(ARRClear(array), KRT_OK);
    EXPECT_EQ(array->count, 0);
    EXPECT_EQ(array->highWater, 0);
    EXPECT_EQ(array->capacity, 5);
    EXPECT_TRUE(TailZero(array));
    EXPECT_EQ(ARRClear(nullptr), KRT_ERR_ARG);
    EXPECT_EQ(ARRSort(nullptr, compareInts), KRT_ERR_ARG);
    // The size queries answer zero for a null array, where clear and sort return an error.
    EXPECT_EQ(ARRCount(nullptr), 0);
    EXPECT_EQ(ARRBytesUsed(nullptr), 0);
    EXPECT_EQ(ARRBytesAllocated(nullptr), 0);
    ARRFree(array);
    ARRFree(nullptr);
}

TEST(ElemArray, GrowNeverShrinksAndShrinkFitsCount)
{
    ElemArray* array = MakeElemInts({1, 2});
    // A request below the capacity changes nothing; a larger one is met exactly, without rounding
    // up to the step.
    EXPECT_EQ(ARRGrow(array, 3), KRT_OK);
    EXPECT_EQ(array->capacity, 5);
    EXPECT_EQ(ARRGrow(array, 9), KRT_OK);
    EXPECT_EQ(array->capacity, 9);
    EXPECT_TRUE(TailZero(array));
    EXPECT_EQ(ARRShrink(array), KRT_OK);
    EXPECT_EQ(array->capacity, 2);
    EXPECT_EQ(Used(array), (std::vector<int>{1, 2}));
    EXPECT_EQ(ARRShrink(nullptr), KRT_ERR_ARG);
    ARRFree(array);
}

TEST(ElemArray, ShrinkOfEmptyArrayLeavesNoBlockAndStaysUsable)
{
    ElemArray* array = MakeElemInts({1});
    ARRClear(array);
    // With no elements left the block itself goes and the data pointer becomes null. The next
    // append has to allocate again, and one step from zero gives a capacity of 5.
    EXPECT_EQ(ARRShrink(array), KRT_OK);
    EXPECT_EQ(array->data, nullptr);
    EXPECT_EQ(array->capacity, 0);
    int seven = 7;
    EXPECT_EQ(ARRAppend(&seven, array), KRT_OK);
    EXPECT_EQ(array->capacity, 5);
    EXPECT_EQ(Used(array), (std::vector<int>{7}));
    ARRFree(array);

    PtrArray* pointers = MakePtrs({});
    EXPECT_EQ(ARRPtrShrink(pointers), KRT_OK);
    EXPECT_EQ(pointers->slots, nullptr);
    EXPECT_EQ(pointers->capacity, 0);
    EXPECT_EQ(ARRPtrAppend(&A, pointers), KRT_OK);
    EXPECT_EQ(Used(pointers), (std::vector<void*>{&A}));
    ARRPtrFree(pointers);
}

TEST(PtrArray, AppendInsertAndArguments)
{
    PtrArray* untouched = reinterpret_cast<PtrArray*>(0x1);
    EXPECT_EQ(ARRPtrCreate(0, 0, &untouched), KRT_ERR_ARG);
    EXPECT_EQ(untouched, reinterpret_cast<PtrArray*>(0x1));

    // A null pointer may be appended, as here, but inserting one is refused.
    PtrArray* array = MakePtrs({&A, nullptr, &C});
    EXPECT_EQ(ARRPtrInsertAt(&B, 1, array), KRT_OK);
    EXPECT_EQ(ARRPtrInsertAt(nullptr, 0, array), KRT_ERR_ARG);
    EXPECT_EQ(ARRPtrInsertAt(&D, 6, array), KRT_ERR_ARG);
    EXPECT_EQ(ARRPtrAppend(&D, array), KRT_OK); // grows past the capacity of 4
    EXPECT_EQ(Used(array), (std::vector<void*>{&A, &B, nullptr, &C, &D}));
    // Capacity 4 plus the default step of 5 gives 9.
    EXPECT_EQ(array->capacity, 9);
    EXPECT_EQ(ARRPtrAppend(&D, nullptr), KRT_ERR_ARG);
    EXPECT_EQ(ARRPtrCount(array), 5);
    EXPECT_EQ(ARRPtrCount(nullptr), 0);
    ARRPtrFree(array);
}

TEST(PtrArray, DropThroughMovesRestAndNullsPlaces)
{
    PtrArray* array = MakePtrs({&A, &B, &C, &D});
    EXPECT_EQ(ARRPtrDropThrough(array, 1), KRT_OK);
    EXPECT_EQ(Used(array), (std::vector<void*>{&C, &D}));
    // The two remaining pointers moved to the front, so their old slots must be nulled or they
    // would keep stale copies.
    EXPECT_EQ(array->slots[2], nullptr);
    EXPECT_EQ(array->slots[3], nullptr);
    EXPECT_EQ(array->highWater, 4);
    ARRPtrFree(array);

    array = MakePtrs({&A, &B, &C, &D});
    // Index 3 is the last one, so this acts as a clear and resets the high-water mark too.
    EXPECT_EQ(ARRPtrDropThrough(array, 3), KRT_OK);
    EXPECT_EQ(array->count, 0);
    EXPECT_EQ(array->highWater, 0);
    EXPECT_EQ(ARRPtrDropThrough(array, -1), KRT_OK);
    ARRPtrFree(array);
}

TEST(PtrArray, RemoveTruncateSwapReverseSort)
{
    PtrArray* array = MakePtrs({&D, &B, &A, &C});
    EXPECT_EQ(ARRPtrSort(array, CompareTargets), KRT_OK);
    EXPECT_EQ(Used(array), (std::vector<void*>{&A, &B, &C, &D}));
    EXPECT_EQ(ARRPtrReverse(array), KRT_OK);
    EXPECT_EQ(Used(array), (std::vector<void*>{&D, &C, &B, &A}));
    // Swapping the ends of D, C, B, A gives A, C, B, D; removing index 1 then leaves A, B, D.
    EXPECT_EQ(ARRPtrSwap(array, 0, 3), KRT_OK);
    EXPECT_EQ(ARRPtrSwap(array, 0, 4), KRT_ERR_ARG);
    EXPECT_EQ(ARRPtrRemoveAt(array, 1), KRT_OK);
    EXPECT_EQ(ARRPtrRemoveAt(array, -1), KRT_OK);
    EXPECT_EQ(Used(array), (std::vector<void*>{&A, &B, &D}));
    EXPECT_EQ(array->slots[3], nullptr);
    EXPECT_EQ(ARRPtrTruncate(array, 1), KRT_OK);
    EXPECT_EQ(Used(array), (std::vector<void*>{&A}));
    EXPECT_EQ(array->slots[1], nullptr);
    EXPECT_EQ(ARRPtrReverse(nullptr), KRT_ERR_ARG);
    ARRPtrFree(array);
}

TEST(PtrArray, CopyMoveAllClearGrow)
{
    OwnedPtrArray owned(MakePtrs({&A, &B}));
    PtrArray* array = owned.a;
    OwnedPtrArray ownedCopy;
    PtrArray*& copy = ownedCopy.a;
    ASSERT_EQ(ARRPtrCopy(array, &copy), KRT_OK);
    EXPECT_EQ(Used(copy), Used(array));
    EXPECT_EQ(copy->capacity, array->capacity);
    EXPECT_EQ(copy->growStep, array->growStep);
    // Two pointers join the two already there and fit the capacity of 4. Both arrays held the same
    // addresses, since a copy duplicates the slots and not the records.
    EXPECT_EQ(ARRPtrMoveAll(array, copy), KRT_OK);
    EXPECT_EQ(Used(array), (std::vector<void*>{&A, &B, &A, &B}));
    EXPECT_EQ(copy->count, 0);
    EXPECT_EQ(copy->slots[0], nullptr);
    EXPECT_EQ(ARRPtrMoveAll(array, nullptr), KRT_ERR_ARG);
    EXPECT_EQ(ARRPtrGrow(array, 10), KRT_OK);
    EXPECT_EQ(array->capacity, 10);
    EXPECT_EQ(Used(array), (std::vector<void*>{&A, &B, &A, &B}));
    EXPECT_EQ(ARRPtrClear(array), KRT_OK);
    EXPECT_EQ(array->count, 0);
    EXPECT_EQ(array->slots[0], nullptr);
    EXPECT_EQ(A, 1); // clearing leaves the pointed-to records alone
    EXPECT_EQ(ARRPtrClear(nullptr), KRT_ERR_ARG);
    ARRPtrFree(nullptr);
}

// Callers compact the slots in place and lower the count themselves (the scan's active edges do): a later clear or
// drop must still null every slot the array ever used, as well as the rest of the block.
TEST(PtrArray, ClearsNullEverySlotUsedSinceTheLastClear)
{
    OwnedPtrArray owned(MakePtrs({&A, &B, &C, &D, &A, &B}));
    PtrArray* array = owned.a;
    ASSERT_EQ(ARRPtrGrow(array, 12), KRT_OK);
    array->slots[0] = &D; // kept in place: the slots past the new count still hold pointers
    // Six slots were used, but the count now says 2. Clearing by the count would leave old
    // pointers in slots 2 to 5, so the clear must reach beyond it.
    array->count = 2;
    ASSERT_EQ(ARRPtrClear(array), KRT_OK);
    for (int i = 0; i < array->capacity; ++i) EXPECT_EQ(array->slots[i], nullptr) << i;

    for (void* p : {&A, &B, &C, &D, &A}) ASSERT_EQ(ARRPtrAppend(p, array), KRT_OK);
    // Slots 3 and 4 still hold pointers beyond the lowered count. Dropping the first entry moves B
    // and C down, and the slots from 2 onward must be null.
    array->count = 3;
    ASSERT_EQ(ARRPtrDropThrough(array, 0), KRT_OK);
    EXPECT_EQ(Used(array), (std::vector<void*>{&B, &C}));
    for (int i = 2; i < array->capacity; ++i) EXPECT_EQ(array->slots[i], nullptr) << i;
}
