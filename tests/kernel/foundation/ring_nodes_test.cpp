#include "kernel/foundation/ring_nodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "kernel/foundation/status.h"

// Block nodes are ordinary ring nodes once handed out: these tests move and
// free them every way a ring does, and the sanitizer build turns any node or
// block freed twice, too early or never into a failure.

namespace {

struct Element {
    double value;
    int tag;
};

// The values of a ring of Elements in order, checking the back links on the way.
std::vector<double> ElementValues(Ring* ring)
{
    std::vector<double> values;
    LSTForEachNode(ring->head, [&](RNode* node) {
        EXPECT_EQ(node->next->prev, node);
        values.push_back(static_cast<Element*>(node->data)->value);
    });
    return values;
}

// A ring of `count` elements 0, 1, ... filled through spare nodes taken from the block.
Ring* FilledFrom(RNodeBlock* block, int count)
{
    Ring* ring = nullptr;
    EXPECT_EQ(LSTCreate(sizeof(Element), &ring), KRT_OK);
    EXPECT_EQ(RNODEBlockTake(block, count, &ring->spare), KRT_OK);
    for (int k = 0; k < count; ++k) {
        const Element e{double(k), k};
        EXPECT_EQ(LSTAppend(ring, &e), KRT_OK);
    }
    return ring;
}

TEST(NodeBlock, FillsARingInAddressOrderWithoutAllocating)
{
    RNodeBlock* block = RNODEBlockNew(10, sizeof(Element));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(RNODEBlockRoom(block), 10);
    Ring* ring = FilledFrom(block, 6);
    EXPECT_EQ(RNODEBlockRoom(block), 4);
    EXPECT_EQ(ring->spare, nullptr);
    EXPECT_EQ(ElementValues(ring), (std::vector<double>{0, 1, 2, 3, 4, 5}));
    RNode* node = ring->head;
    for (int k = 0; k + 1 < 6; ++k, node = node->next) {
        EXPECT_EQ(node->block, block);
        EXPECT_EQ(node->next, node + 1);
        EXPECT_GE(static_cast<char*>(node->next->data) - static_cast<char*>(node->data), long(sizeof(Element)));
    }
    EXPECT_EQ(RNODEBlockTake(block, 5, &ring->spare), KRT_ERR_ARG); // more than is left
    EXPECT_EQ(ring->spare, nullptr);
    // The maker lets go first: the ring's nodes keep the block alive until the ring goes.
    RNODEBlockRelease(&block);
    EXPECT_EQ(block, nullptr);
    const Element e{6, 6};
    EXPECT_EQ(LSTAppend(ring, &e), KRT_OK); // a heap node beside the block's
    EXPECT_EQ(ring->head->prev->block, nullptr);
    EXPECT_EQ(ElementValues(ring).size(), 7u);
    LSTDestroy(&ring);
}

TEST(NodeBlock, NodesMovedSplitAndFreedOneByOneOnTwoThreads)
{
    RNodeBlock* block = RNODEBlockNew(2000, sizeof(Element));
    Ring* a = FilledFrom(block, 1000);
    Ring* b = FilledFrom(block, 1000);
    RNODEBlockRelease(&block);
    // Half of a moves to b's end, one node is detached and freed alone, a is cleared and destroyed with spares.
    Ring* tail = nullptr;
    ASSERT_EQ(LSTSplitAfter(static_cast<RNode*>(a->head->prev->prev), a, &tail), KRT_OK);
    ASSERT_EQ(LSTMergeInto(&tail, &b), KRT_OK);
    RNode* loose = a->head;
    ASSERT_EQ(LSTDetach(loose, a), KRT_OK);
    RNODEFree(loose);
    ASSERT_EQ(LSTClear(a), KRT_OK);
    EXPECT_EQ(LSTCount(b), 1001);
    std::thread other([&] { LSTDestroy(&a); });
    LSTDestroy(&b);
    other.join();
}

TEST(NodeBlock, ReclaimingGivesBackEmptiedBlocksOnly)
{
    RNodeBlock* first = RNODEBlockNew(8, sizeof(Element));
    RNodeBlock* second = RNODEBlockNew(8, sizeof(Element));
    Ring* ring = FilledFrom(first, 8);
    Ring* kept = FilledFrom(second, 4); // stays in use: `second` cannot come back
    ASSERT_EQ(RNODEBlockTake(second, 3, &ring->spare), KRT_OK);
    const Element e{9, 9};
    ASSERT_EQ(LSTAppend(ring, &e), KRT_OK); // from second's nodes, now spare in ring
    ASSERT_EQ(LSTAppend(kept, &e), KRT_OK);
    RNODEBlockRelease(&first);
    RNODEBlockRelease(&second);
    LSTClear(ring);
    RNodeBlock* reclaimed = nullptr;
    RNODEReclaimRing(&ring->spare, sizeof(Element), &reclaimed);
    EXPECT_EQ(ring->spare, nullptr);
    RNodeBlock* back = RNODEBlockPop(&reclaimed);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(reclaimed, nullptr);
    EXPECT_EQ(RNODEBlockRoom(back), 8); // emptied: all eight can be handed out again
    Ring* again = FilledFrom(back, 8);
    EXPECT_EQ(again->head->block, back);
    RNODEBlockRelease(&back);
    // A block of another element size is freed, not handed back.
    RNodeBlock* odd = RNODEBlockNew(2, 24);
    RNode* oddRing = nullptr;
    ASSERT_EQ(RNODEBlockTake(odd, 2, &oddRing), KRT_OK);
    RNODEBlockRelease(&odd);
    RNODEReclaimRing(&oddRing, sizeof(Element), &reclaimed);
    EXPECT_EQ(reclaimed, nullptr);
    LSTDestroy(&again);
    LSTDestroy(&kept);
    LSTDestroy(&ring);
}

// A freed block of one huge page comes back as the next block of that size,
// for any element size: its memory is not asked of the system again.
TEST(NodeBlock, FreedHugePageBlockIsHandedOutAgain)
{
    const int count = RNODEBlockNodesIn(long(2) << 20, sizeof(Element));
    RNodeBlock* block = RNODEBlockNew(count, sizeof(Element));
    ASSERT_NE(block, nullptr);
    Ring* ring = FilledFrom(block, 10);
    RNode* const firstNode = ring->head;
    RNODEBlockRelease(&block);
    LSTDestroy(&ring); // the last node in use: the block is kept, not freed
    RNodeBlock* again = RNODEBlockNew(RNODEBlockNodesIn(long(2) << 20, 40), 40);
    ASSERT_NE(again, nullptr);
    RNode* node = nullptr;
    ASSERT_EQ(RNODEBlockTake(again, 1, &node), KRT_OK);
    EXPECT_EQ(node, firstNode);
    EXPECT_EQ(RNODEBlockElemSize(again), 40);
    RNODEBlockRelease(&again);
    RNODEFree(node);
}

TEST(NodeBlock, LargeBlockPrefaultedAndFilled)
{
    const int count = RNODEBlockNodesIn(long(5) << 20, sizeof(Element));
    EXPECT_GT(count, 100000);
    RNodeBlock* block = RNODEBlockNew(count, sizeof(Element));
    ASSERT_NE(block, nullptr);
    RNODEBlockPrefault(block);
    Ring* ring = FilledFrom(block, count);
    EXPECT_EQ(RNODEBlockRoom(block), 0);
    EXPECT_EQ(static_cast<Element*>(ring->head->prev->data)->tag, count - 1);
    RNODEBlockRelease(&block);
    LSTDestroy(&ring);
    EXPECT_EQ(RNODEBlockNew(0, 8), nullptr);
    EXPECT_EQ(RNODEBlockNew(4, 0), nullptr);
}

TEST(LargeScratch, WholeSizeUsableAndLargeOnesOnHugePageBoundaries)
{
    constexpr std::size_t kHuge = std::size_t(2) << 20;
    const std::size_t sizes[] = {0, 1, 4096, kHuge / 2 - 8, kHuge / 2, kHuge - 1, kHuge, kHuge + 1, 3 * kHuge + 5};
    for (std::size_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        auto* memory = static_cast<unsigned char*>(RNODEAllocLarge(bytes));
        ASSERT_NE(memory, nullptr);
        // Every byte asked for is there (the sanitizer build checks the ends).
        for (std::size_t k = 0; k < bytes; k += 4093) memory[k] = static_cast<unsigned char>(k);
        if (bytes > 0) {
            memory[bytes - 1] = 7;
        }
        if (bytes >= kHuge / 2) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % kHuge, 0u);
        }
        std::free(memory);
    }
}

} // namespace
