#pragma once
// The triangles that cover the cells of a node window of a height grid, as
// the STL text and the shaded drawing of a grid hand them on. Blocks of
// 2 x 2 cells follow the grid's block rule with a tenth of the grid
// tolerance; a last column or row of cells that the blocks leave over gets
// two triangles per cell, the corner cell once. Where one side of a block
// edge is cut at its middle node and the other is not, the uncut triangle is
// split there too, so that neighbouring triangles always share whole edges.
// Every triangle is handed out counter-clockwise seen from +z. The walk goes
// column of blocks by column, each block's rule applied once, and keeps
// three columns of blocks at a time, never the window's triangles.

#include "kernel/heightgrid/gbuff.h"
#include "kernel/heightgrid/mesh_arrays.h"

// ---- Covering triangles ----
// Hands every covering triangle of the window to the sink; 0, KRT_ERR_ARG (bad grid or window), KRT_ERR_NOMEM, or the sink's status.
int GBUFFForEachWindowTriangle(const GBuff* grid, int i0, int i1, int j0, int j1, GBuffTriangleSink sink,
                               void* context);

// ---- Nodes and windows ----
// 1 when node n lies in the grid, else 0.
int GBUFFNodeInGrid(const GBuff* grid, GBuffNode n);
// Position of node n: x, y of the lattice and z its height.
Point3 GBUFFNodePosition(const GBuff* grid, GBuffNode n);
// 1 when the node window lies in the grid with i0 <= i1 and j0 <= j1, else 0.
int GBUFFWindowInGrid(const GBuff* grid, int i0, int i1, int j0, int j1);
