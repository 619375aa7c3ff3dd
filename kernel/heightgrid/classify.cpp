/*
 * Runs a caller's predicate over a height grid and records the answers as bits in the grid's flag
 * words, one bit for nodes and another for cells. The cell marks can then be drawn as debug points
 * at their stored heights.
 */
#include "kernel/heightgrid/classify.h"

#include "display/dbgdraw.h"
#include "kernel/foundation/status.h"

int GBUFFClassifyNodes(GBuff* grid, void* context, GBuffNodePredicate predicate)
{
    if (!grid || !grid->flags || !predicate) return KRT_ERR_ARG;
    // The loop only sets GBUFF_MARK, so marks from an earlier pass must be gone before it starts.
    GBUFFClearMarks(grid);
    for (int i = 0; i < grid->nx; ++i)
        for (int j = 0; j < grid->ny; ++j)
            if (predicate(context, grid, i, j)) grid->flags[GBUFFNodeOffset(grid, i, j)] |= GBUFF_MARK;
    return KRT_OK;
}

int GBUFFClassifyCells(GBuff* grid, void* context, GBuffNodePredicate predicate)
{
    if (!grid || !grid->flags || !predicate) return KRT_ERR_ARG;
    // A cell's mark lives in its first node, so the last column and row of
    // nodes carry none and are left alone.
    for (int i = 0; i + 1 < grid->nx; ++i)
        for (int j = 0; j + 1 < grid->ny; ++j) {
            // Both outcomes are written, so no clearing pass is needed and the word's other bits
            // survive. A 4 by 3 grid asks about 3 * 2 = 6 cells.
            uint32_t& word = grid->flags[GBUFFNodeOffset(grid, i, j)];
            if (predicate(context, grid, i, j))
                word |= GBUFF_CELLMARK;
            else
                word &= ~static_cast<uint32_t>(GBUFF_CELLMARK);
        }
    return KRT_OK;
}

void GBUFFDrawCellMarks(const GBuff* grid)
{
    if (!grid || !grid->flags || !grid->heights) return;
    for (int i = 0; i < grid->nx; ++i)
        for (int j = 0; j < grid->ny; ++j) {
            const int k = GBUFFNodeOffset(grid, i, j);
            if (!(grid->flags[k] & GBUFF_CELLMARK)) continue;
            Point3 p = GBUFFNodePoint(grid, i, j);
            // The point is drawn at the node's stored height, whatever z it came with.
            p.z = grid->heights[k];
            DBGDRAWPoint(&p);
        }
}
