#pragma once
// Inspection aids for height grids: every node, or chains of touched nodes,
// handed to the debug-draw hooks or drawn as lines in the current view, and a
// report of narrow pits in the touched surface on standard output. Node
// (i, j) stands for the point (xmin + i dx, ymin + j dy, height).

#include "kernel/heightgrid/gbuff.h"

// ---- Debug-draw hooks ----
// Every node as a hook point: colour 5 above the floor (by 1e-6 of |floorz|, at least 1e-6), else 3.
void GBUFFDrawHeights(const GBuff* grid);
// Every node inside the filled region as a hook point of colour 5.
void GBUFFDrawInside(const GBuff* grid);
// Every node as a hook point: colour 2 when marked, else 6.
void GBUFFDrawMarks(const GBuff* grid);
// Hook edges between neighbours along every column that are both touched.
void GBUFFDrawTouchedColumns(const GBuff* grid);
// The same for column i only; nothing for an index off the lattice.
void GBUFFDrawTouchedColumn(const GBuff* grid, int i);

// ---- View lines ----
// Lines between neighbours along every column that are both touched, in the current colour.
void GBUFFViewTouchedColumns(const GBuff* grid);
// Lines between neighbours along every row that are both touched, in the current colour.
void GBUFFViewTouchedRows(const GBuff* grid);

// ---- Reports ----
// Prints "Spike Detected at section I and pos J" for every touched node of a column lying more than depth below
// both its touched neighbours along the column, columns and nodes in increasing order.
void GBUFFPrintSpikes(const GBuff* grid, double depth);
