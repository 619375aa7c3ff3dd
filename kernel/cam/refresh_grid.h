#pragma once
// Refreshable height grids. A grid remembers what it was sampled from (its
// content flags, origin, cutter and source grid) and with which settings
// (range, cell, tolerance, floor); an update rebuilds it in place only when
// the request differs from those or when an origin, cutter or source has been
// renewed since. Ids from KRTNextId serve as change stamps: a record whose
// stamp is greater than the grid's id is newer than the grid.
//
// The origin's stamp is read by what the request samples: with a cutter the
// origin is a part's spatial grid of cutter offsets (its `stamp`), without
// one it is the part itself (its `stamp`).
//
// Samplers, by the grid's kind:
// - 0, a part seen through a cutter: the cutter dropped onto the tool offsets
//   its spatial grid lists; each node gets the highest tip position found,
//   and GBUFF_TOUCHED, or the floor when no offset lies under it;
// - 1, the cutter image of a source grid: a grey dilation of the source by
//   the cutter's footprint;
// - 2, a part's triangles rasterised from above (kernel/mesh/part_raster.h);
// - 4, nothing.
// A failed rebuild leaves the grid reset with content -1, so that any later
// request rebuilds it.

#include "kernel/foundation/spatial_grid.h"
#include "kernel/heightgrid/gbuff.h"
#include "kernel/mesh/part.h"
#include "kernel/shapes/tool.h"

// ---- Staleness and updates ----
// 1 when the grid must be rebuilt for the request (range: the widened range the update would store, x and y
// compared), 0 when it is up to date.
int GBUFFIsStale(int content, void* origin, const MTool* tool, const double range[6], double floorz, double tol,
                 double cell, const GBuff* source, const GBuff* grid);
// 0 with the grid (a GBUFFInit record) brought up to date over the range widened by two cells in x and y, or
// left alone when it is; KRT_ERR_ARG for a null grid, a cell not above 1e-14 or a range without a lattice;
// KRT_ERR_NOMEM; a sampler's status. Every failure with a grid leaves it reset with content -1.
int GBUFFUpdateGrid(int content, void* origin, MTool* tool, const double range[6], double floorz, double cell,
                    double tol, GBuff* source, GBuff* grid);
// As GBUFFUpdateGrid with the lattice snapped to the reference range's corner and the source kept; the z range
// becomes that of all heights; the same statuses.
int GBUFFUpdateAlignedGrid(int content, void* origin, MTool* tool, double cell, const double range[6],
                           const double reference[6], double floorz, double tol, GBuff* source, GBuff* grid);
// Moves range's x and y minima down onto the lattice of cell steps from the reference's minima.
void GBUFFSnapRange(double cell, const double reference[6], double range[6]);
// 0 with the grid rebuilt over exactly the range (all six values kept), the node spacing fitted so that the nodes
// span it, sampled through the cutter (with one) or by piercing the origin's triangles; KRT_ERR_ARG for a null
// grid, a cell not above 1e-14, fewer than two nodes along an axis or x and y spacings that differ by more than
// their rounding; KRT_ERR_NOMEM; a sampler's status; failures reset the grid with content -1.
int GBUFFBuildFittedGrid(int content, void* origin, MTool* tool, const double range[6], double cell, double tol,
                         GBuff* grid);

// ---- Samplers ----
// 0 with every node pierced through the grid's origin (a spatial grid of part triangles), columns outer;
// KRT_ERR_ARG for a null grid; the first failing node's status.
int GBUFFPierceAll(GBuff* grid);
// 0 with node (i, j) at the highest triangle point over it and touched, or at floorz and untouched; KRT_ERR_ARG
// for a missing argument, a node off the lattice or a grid without heights or flags; the query's status.
int GBUFFPierceNode(GBuff* grid, SpatialGrid* sgrid, int i, int j);
// 0 with the grid the cutter image of the source: floorz of the source where no footprint reaches, else the
// highest source height plus footprint entry; touched where above the source's floor; KRT_ERR_ARG for a missing
// argument or array; the footprint's status; failures reset the grid with content -1.
int GBUFFCutterImage(const MTool* tool, const GBuff* source, GBuff* grid);
// 0 with *image (malloc, size x size doubles, entry (a, b) at a * size + b) the cutter's footprint on a lattice
// of the cell: -h(d) within the radius, -DBL_MAX beyond, side 2 ceil(radius / cell) + 1; KRT_ERR_ARG for a missing
// argument, a radius not above 0 or not finite, a cell not above 1e-14 or a side beyond 4097; KRT_ERR_NOMEM; the
// cutter's height query's status (*image then null).
int GBUFFCutterFootprint(const MTool* tool, double radius, double cell, double** image, int* size);
// 0 with every node the highest cutter tip position over the offsets of the grid's origin (a spatial grid of
// tool offsets) and touched, or floorz untouched, and the z range that of the touched heights; KRT_ERR_ARG for a
// grid without heights, flags, cutter or origin; the offsets' or the cutter's query status.
int GBUFFSampleCutter(int content, GBuff* grid);
