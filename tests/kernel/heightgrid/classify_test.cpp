/*
 * Exercises the two classification passes, which ask a predicate about each node or cell of a grid
 * and store the answer as one bit in the flag words. The tests run a pass with a constant or
 * recording predicate, then compare the flag words, the recorded visits or the returned status.
 * Visit order is part of what is checked, as is leaving unrelated bits alone.
 */
#include "kernel/heightgrid/classify.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

int always(void*, GBuff*, int, int) { return 1; }
int never(void*, GBuff*, int, int) { return 0; }

// Records the nodes it is asked about; holds on the diagonal.
int recordDiagonal(void* context, GBuff*, int i, int j)
{
    // The context must point to a live vector of pairs, so this predicate can't be used with the
    // null context the other tests pass.
    static_cast<std::vector<std::pair<int, int>>*>(context)->push_back({i, j});
    return i == j;
}

struct Classify : ::testing::Test {
    OwnedGrid grid{makeGrid(3, 4)};
    uint32_t word(int i, int j) const { return grid->flags[GBUFFNodeOffset(grid, i, j)]; }
};

TEST_F(Classify, AlwaysMarksEveryNodeNeverClearsEarlierMarks)
{
    ASSERT_EQ(GBUFFClassifyNodes(grid, nullptr, always), KRT_OK);
    for (int k = 0; k < grid->nnodes; ++k) EXPECT_EQ(grid->flags[k], uint32_t(GBUFF_MARK));
    ASSERT_EQ(GBUFFClassifyNodes(grid, nullptr, never), KRT_OK);
    // Compares the whole word with zero, so it also relies on the fresh grid having no other bits
    // set.
    for (int k = 0; k < grid->nnodes; ++k) EXPECT_EQ(grid->flags[k], 0u);
}

TEST_F(Classify, NodesVisitedColumnByColumnWithTheContextPassedThrough)
{
    std::vector<std::pair<int, int>> seen;
    ASSERT_EQ(GBUFFClassifyNodes(grid, &seen, recordDiagonal), KRT_OK);
    ASSERT_EQ(seen.size(), 12u);
    EXPECT_EQ(seen.front(), std::make_pair(0, 0));
    EXPECT_EQ(seen[1], std::make_pair(0, 1)); // y fastest
    // With four nodes per column, visit k is node (k / 4, k % 4): visit 4 is (1, 0) and visit 11
    // is (2, 3).
    EXPECT_EQ(seen[4], std::make_pair(1, 0));
    EXPECT_EQ(seen.back(), std::make_pair(2, 3));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(word(i, j) & GBUFF_MARK, i == j ? uint32_t(GBUFF_MARK) : 0u) << i << "," << j;
}

TEST_F(Classify, NodePassKeepsOtherBits)
{
    const uint32_t others = GBUFF_OUTSIDE | GBUFF_CELLMARK | GBUFF_TOUCHED | (5u << GBUFF_TRACESTATE_SHIFT);
    for (int k = 0; k < grid->nnodes; ++k) grid->flags[k] = others | GBUFF_MARK;
    ASSERT_EQ(GBUFFClassifyNodes(grid, nullptr, never), KRT_OK);
    for (int k = 0; k < grid->nnodes; ++k) EXPECT_EQ(grid->flags[k], others);
}

TEST_F(Classify, CellPassSetsAndClearsOnlyCellsFirstNodes)
{
    // Starting with both bits set makes a cleared cell bit visible and shows that the node mark
    // survives.
    for (int k = 0; k < grid->nnodes; ++k) grid->flags[k] = GBUFF_CELLMARK | GBUFF_MARK;
    std::vector<std::pair<int, int>> seen;
    ASSERT_EQ(GBUFFClassifyCells(grid, &seen, recordDiagonal), KRT_OK);
    ASSERT_EQ(seen.size(), 6u); // 2 x 3 cells
    EXPECT_EQ(seen.back(), std::make_pair(1, 2));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            // Nodes with i == 2 or j == 3 start no cell, so they keep the preset bit: (2, 0) stays
            // marked, while (1, 0) is cleared.
            const bool lastLine = i == 2 || j == 3;
            const bool marked = lastLine || i == j; // the last column and row are not touched
            EXPECT_EQ(word(i, j), GBUFF_MARK | (marked ? uint32_t(GBUFF_CELLMARK) : 0u)) << i << "," << j;
        }
}

TEST(ClassifyCells, OneColumnOfNodesHasNoCells)
{
    GBuff* grid = makeGrid(1, 5);
    std::vector<std::pair<int, int>> seen;
    EXPECT_EQ(GBUFFClassifyCells(grid, &seen, recordDiagonal), KRT_OK);
    EXPECT_TRUE(seen.empty());
    GBUFFFree(&grid);
}

TEST(ClassifyPasses, RefuseMissingGridFlagsOrPredicate)
{
    EXPECT_EQ(GBUFFClassifyNodes(nullptr, nullptr, always), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFClassifyCells(nullptr, nullptr, always), KRT_ERR_ARG);
    GBuff* grid = makeGrid(2, 2);
    EXPECT_EQ(GBUFFClassifyNodes(grid, nullptr, nullptr), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFClassifyCells(grid, nullptr, nullptr), KRT_ERR_ARG);
    std::free(grid->flags);
    // Nulled so that the later calls and the final free don't see the released block.
    grid->flags = nullptr;
    EXPECT_EQ(GBUFFClassifyNodes(grid, nullptr, always), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFClassifyCells(grid, nullptr, always), KRT_ERR_ARG);
    GBUFFDrawCellMarks(grid); // without flags there is nothing to hand out
    GBUFFFree(&grid);
}

} // namespace
