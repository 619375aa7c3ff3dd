#pragma once
// Writes the upper surface of 3-D triangles into the heights of a height
// grid. Each triangle is cut by whole node columns (or node rows, for
// triangles at least as tall as wide); on each scan line the triangle's entry
// and exit decide the span of nodes, whose heights are interpolated between
// the two. A node only ever rises, so many triangles leave their upper
// envelope in the grid.
//
// Many triangles at once go through a tile raster: the grid is cut into tiles
// of GBUFF_RASTER_TILE x GBUFF_RASTER_TILE nodes, each keeping the lowest
// height in it; triangles are gathered, then binned to the strips of tiles
// (a tile column, or a tile row for triangles scanned by rows) their boxes
// touch, leaving out every tile already at or above the triangle's highest
// corner, and the strips are scanned in parallel, each by one thread and each
// triangle only within the strip. A node only rises, so the heights are those
// of the triangles written one by one, whatever the thread count. Tiles are
// copied aside before their first change, so that an abort or a failure can
// put the grid back as it was. A plateau (flatten) is written at once and
// stamps its nodes, which the triangles gathered before it then leave alone:
// the sweep of many small regions, a plateau and its rim after another, runs
// in a few large flushes, not one per region. With more than one thread, a
// full batch is written on a crew thread while the caller gathers the
// next; a plateau asked for meanwhile is written once that batch is done,
// with the grid's flags as they were when it was asked for.

#include "kernel/foundation/types.h"
#include "kernel/heightgrid/gbuff.h"

// Side of a raster tile, in nodes.
constexpr int GBUFF_RASTER_TILE = 16;

// Triangles gathered for a grid, its tile minima and the copies of changed tiles; made by GBUFFTileRasterCreate.
struct GBuffTileRaster;

// ---- Rasterising ----
// Raises the nodes under triangle p, q, r to its height there; 0, KRT_ERR_ARG (null or non-finite input), or a crossing's status.
int GBUFFRasteriseTriangle(const Point3* p, const Point3* q, const Point3* r, GBuff* grid);
// Crossings of the triangle's edges with the carrier line of start..end: smallest and largest line parameter and points; 0 or the last segment test's status.
int GBUFFScanTriangle(const Point3* const triangle[3], const Point3* start, const Point3* end, double* mint,
                      double* maxt, Point3* minpt, Point3* maxpt);

// ---- Tile raster ----
// *out = a new tile raster over the grid (borrowed; only the raster changes its heights until freed); 0, KRT_ERR_ARG (no heights or nodes), KRT_ERR_NOMEM.
int GBUFFTileRasterCreate(GBuff* grid, GBuffTileRaster** out);
// Frees the raster and nulls the pointer, after any batch being written; triangles not flushed and plateaus not yet written are dropped, the grid keeps its heights.
void GBUFFTileRasterFree(GBuffTileRaster** raster);
// Gathers triangle p, q, r; a full batch is written (beside the caller with threads to spare, after the one written before is done); 0, KRT_ERR_ARG (null or non-finite input), or the status of writing the batch before or this one.
int GBUFFTileRasterAdd(GBuffTileRaster* raster, const Point3* p, const Point3* q, const Point3* r);
// Writes every gathered triangle and plateau asked for into the grid, strips of tiles in parallel, polling the abort flag per strip; 0, KRT_ERR_ABORTED (the batch is dropped part written), KRT_ERR_NOMEM.
int GBUFFTileRasterFlush(GBuffTileRaster* raster);
// Sets every node without GBUFF_OUTSIDE (the grid needs flag words) to height h, at once or, while a full batch is
// written beside the caller, once it is done; the heights as if every triangle gathered before had been flushed first:
// those triangles leave the plateau's nodes alone; 0, KRT_ERR_ARG (no flags), KRT_ERR_ABORTED (the abort flag, nothing
// written), KRT_ERR_NOMEM.
int GBUFFTileRasterFlatten(GBuffTileRaster* raster, float h);
// The same for the nodes of columns first..last only (clamped to the grid): the caller has every other node outside.
int GBUFFTileRasterFlattenColumns(GBuffTileRaster* raster, float h, int first, int last);
// The same for the nodes of columns first..last and rows low..high only (clamped to the grid), so that a small
// region costs its own box, not whole columns: the caller has every other node outside.
int GBUFFTileRasterFlattenBlock(GBuffTileRaster* raster, float h, int first, int last, int low, int high);
// Puts back the heights every changed tile had when the raster was made, after any batch being written; drops the batch and the plateaus not yet written; 0.
int GBUFFTileRasterRestore(GBuffTileRaster* raster);
