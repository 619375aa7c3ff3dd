#pragma once
// New height grids of parts, of parts seen through a ball cutter and of
// regions, and the distances from a grid's nodes to a part. The part and
// cutter grids put a skirt around their covered area: in every node column
// and row, the node just before the first covered node and the node just
// after the last one drop to the base height, so that a mesh made from the
// grid falls to the base at the border.
//
// Each builder hands its grid out through the caller's pointer, set only on
// success; a half-built grid is freed.

#include "kernel/contours/region_tree.h"
#include "kernel/foundation/array.h"
#include "kernel/heightgrid/gbuff.h"
#include "kernel/mesh/part.h"

// ---- Builders ----
// 0 and a box grid (GBUFFBuildBoxBuff) with flag words and default block settings; the first failing status.
int GBUFFBuildBoxBuffBlocks(const Box* box, Point3 margin, double tol, double cell, GBuff** out);
// 0 and the ball centre heights of a ball cutter of the radius dropped onto the part (touched nodes), the rest at
// basez (the lowest centre height) or the part's minimum z, with skirts; the grid keeps no reference to the
// cutter or spatial grid made for it; KRT_ERR_ARG for a missing part or out, a cell not above 1e-14 or a radius
// not above 0; a cutter, offset, spatial-grid or sampler status.
int GBUFFBuildPartCutterBuff(PartGeom* part, double radius, double tol, double cell, GBuff** out);
// GBUFFBuildPartCutterBuff, then flag words and default block settings; the first failing status.
int GBUFFBuildPartCutterBuffBlocks(PartGeom* part, double radius, double tol, double cell, GBuff** out);
// 0 and the part's triangles rasterised from above over its box (with normals for content 0x10), the rest at its
// minimum z, with skirts; KRT_ERR_ARG for a missing part or out or a cell not above 1e-14; the sampler's status.
int GBUFFBuildPartBuff(int content, PartGeom* part, double cell, GBuff** out);
// 0 and a grid over the box widened by two cells, at the box's top inside the union of the ring's regions and
// at its bottom elsewhere (GBUFF_OUTSIDE set there); KRT_ERR_ARG for a missing box or out or a cell not above
// 1e-14; KRT_ERR_NOMEM; a fill's status.
int GBUFFBuildRegionBuff(double cell, const Loop* regions, const Box* box, GBuff** out);

// ---- Queries ----
// 0 with out[i * ny + j] the least distance from node (i, j) (x, y, height) to the part's triangles listed in its
// cell of a spatial grid over the part, 3.4e38 when none or when the node lies outside that grid; KRT_ERR_ARG
// for a missing argument or a grid without heights; the spatial grid's or a distance's status.
int GBUFFPartDistances(double radius, PartGeom* part, const GBuff* grid, float* out);

// ---- Arrays ----
// ARRAppend of a copy of the element; its status.
int GBUFFArrayAppend(ElemArray* array, const void* element);
