#pragma once
// Scan context over a region's edge table, handing out the inside spans row by
// row, and queries of the lowest grid height inside a region.

#include <cstdint>

#include "kernel/heightgrid/region_fill.h"

// A loaded edge table and the crossings of its current row.
struct GBuffScan {
    int32_t ymin;          // first node row of the loaded edges
    int32_t ymax;          // last node row of the loaded edges
    ElemArray* edgearray;  // GBuffEdge records; owned
    PtrArray* activeedges; // crossings of the current row, by column; owned
    int32_t cursor;        // index of the next crossing pair to hand out
};

// ---- Scan context ----
// 0 and a new context with both arrays; KRT_ERR_NOMEM, or the array creation's status; *out set only on success.
int GBUFFScanCreate(GBuffScan** out);
// Frees the context and nulls the caller's pointer; nothing for null.
void GBUFFScanFree(GBuffScan** scan);
// Replaces the edge table by the edges of every trace of the list; 0, KRT_ERR_ARG (null list or context), KRT_ERR_NOMEM.
int GBUFFScanLoadTraceList(TraceNode* list, const GBuff* grid, GBuffScan* scan, int* ymin, int* ymax);
// Replaces the edge table by the edges of the region's trace and its islands'; 0, KRT_ERR_ARG, KRT_ERR_NOMEM.
int GBUFFScanLoadRegion(const Loop* region, const GBuff* grid, GBuffScan* scan, int* ymin, int* ymax);
// Makes the row current: its crossings, sorted by column; 0, KRT_ERR_ARG (null context).
int GBUFFScanBeginRow(const GBuff* grid, int row, GBuffScan* scan);
// 1 and the next span's node columns c0..c1 of the current row; 0 (and back to the first span) when none is left.
int GBUFFScanNextSpan(GBuffScan* scan, int* c0, int* c1);

// ---- Lowest height ----
// GBUFFRegionLowestHeight, then down the chain of first islands' first nested boundaries; 0 or the first failure.
int GBUFFTreeLowestHeight(const Loop* region, const GBuff* grid, double* lowest);
// Lowers *lowest to the lowest height inside the region and at its boundary points; 0, KRT_ERR_ARG, KRT_ERR_NOMEM.
int GBUFFRegionLowestHeight(const Loop* region, const GBuff* grid, double* lowest);
// Lowers *lowest to the lowest height of the span nodes of rows ymin..ymax; flags untouched; 0, KRT_ERR_ARG (no edge, no heights), KRT_ERR_NOMEM.
int GBUFFScanLowestHeight(const GBuff* grid, ElemArray* edgearray, int ymin, int ymax, double* lowest);
