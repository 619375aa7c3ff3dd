#pragma once
// Classification passes: turn a caller's predicate over grid nodes into the
// node marks and cell marks of a height grid's flag words.

#include "kernel/heightgrid/gbuff.h"

// Predicate over node (i, j), or over the cell whose first node it is; non-zero when it holds.
typedef int (*GBuffNodePredicate)(void* context, GBuff* grid, int i, int j);

// ---- Classification ----
// Clears GBUFF_MARK everywhere, then marks every node the predicate accepts; 0, KRT_ERR_ARG (no grid, flags or predicate).
int GBUFFClassifyNodes(GBuff* grid, void* context, GBuffNodePredicate predicate);
// Sets GBUFF_CELLMARK on every cell the predicate accepts and clears it on the others; 0, KRT_ERR_ARG.
int GBUFFClassifyCells(GBuff* grid, void* context, GBuffNodePredicate predicate);

// ---- Debug drawing ----
// Hands every node carrying GBUFF_CELLMARK, at its height, to the debug point hook.
void GBUFFDrawCellMarks(const GBuff* grid);
