/*
 * Shows the state of a height grid by handing its nodes, or pairs of neighbouring touched nodes,
 * to drawing calls, and prints pits found along its columns. The drawing functions check the grid,
 * then let eachNode or walkTouched cover the lattice and pass in what to do per node or pair. The
 * grid is only read. Without a flags array nothing counts as touched, and the functions that index
 * flags directly return first.
 */
#include "kernel/heightgrid/grid_debug.h"

#include <cmath>
#include <cstdio>

#include "display/dbgdraw.h"
#include "display/viewdraw.h"

namespace {

bool usable(const GBuff* grid) { return grid && grid->heights && grid->nx > 0 && grid->ny > 0; }

bool touched(const GBuff* grid, int n) { return grid->flags && (grid->flags[n] & GBUFF_TOUCHED); }

Point3 nodePoint(const GBuff* grid, int i, int j)
{
    return {grid->range[0] + i * grid->dx, grid->range[2] + j * grid->dy, grid->heights[GBUFFNodeOffset(grid, i, j)]};
}

// Walks one column (along j) or row (along i) and hands every pair of consecutive touched nodes to draw.
template <typename Draw>
void walkTouched(const GBuff* grid, bool column, int k, Draw draw)
{
    const int n = column ? grid->ny : grid->nx;
    Point3 previous{};
    bool previousTouched = false;
    for (int m = 0; m < n; ++m) {
        const int i = column ? k : m, j = column ? m : k;
        const Point3 p = nodePoint(grid, i, j);
        const bool now = touched(grid, GBUFFNodeOffset(grid, i, j));
        // An untouched node breaks the chain: touched, touched, untouched, touched gives one pair.
        // The previous node is updated at untouched nodes too, so no pair spans a gap.
        if (m > 0 && previousTouched && now) draw(&previous, &p);
        previous = p;
        previousTouched = now;
    }
}

template <typename Each>
void eachNode(const GBuff* grid, Each each)
{
    if (!usable(grid)) return;
    for (int i = 0; i < grid->nx; ++i)
        for (int j = 0; j < grid->ny; ++j) {
            const Point3 p = nodePoint(grid, i, j);
            each(GBUFFNodeOffset(grid, i, j), &p);
        }
}

void hookEdge(const Point3* a, const Point3* b) { DBGDRAWEdge(a, b); }
void viewLine(const Point3* a, const Point3* b) { VIEWDrawLine(a, b); }

} // namespace

void GBUFFDrawHeights(const GBuff* grid)
{
    if (!usable(grid)) return;
    // The margin grows with the floor: floorz -1000 gives a threshold of -999.999, floorz 0 gives
    // 1e-6. A relative 1e-6 is several float steps, so the threshold stays above the floor after
    // the cast.
    const double s = std::fabs(grid->floorz) >= 1.0 ? std::fabs(grid->floorz) : 1.0;
    const float threshold = static_cast<float>(grid->floorz + s * 1e-6);
    eachNode(grid, [&](int n, const Point3* p) { DBGDRAWColorPoint(grid->heights[n] > threshold ? 5 : 3, p); });
}

void GBUFFDrawInside(const GBuff* grid)
{
    if (!usable(grid) || !grid->flags) return;
    eachNode(grid, [&](int n, const Point3* p) {
        if (!(grid->flags[n] & GBUFF_OUTSIDE)) DBGDRAWColorPoint(5, p);
    });
}

void GBUFFDrawMarks(const GBuff* grid)
{
    if (!usable(grid) || !grid->flags) return;
    eachNode(grid, [&](int n, const Point3* p) { DBGDRAWColorPoint(grid->flags[n] & GBUFF_MARK ? 2 : 6, p); });
}

void GBUFFDrawTouchedColumns(const GBuff* grid)
{
    if (!usable(grid)) return;
    for (int i = 0; i < grid->nx; ++i) walkTouched(grid, true, i, hookEdge);
}

void GBUFFDrawTouchedColumn(const GBuff* grid, int i)
{
    if (!usable(grid) || i < 0 || i >= grid->nx) return;
    walkTouched(grid, true, i, hookEdge);
}

void GBUFFViewTouchedColumns(const GBuff* grid)
{
    if (!usable(grid)) return;
    for (int i = 0; i < grid->nx; ++i) walkTouched(grid, true, i, viewLine);
}

void GBUFFViewTouchedRows(const GBuff* grid)
{
    if (!usable(grid)) return;
    for (int j = 0; j < grid->ny; ++j) walkTouched(grid, false, j, viewLine);
}

void GBUFFPrintSpikes(const GBuff* grid, double depth)
{
    if (!usable(grid) || !grid->flags) return;
    for (int i = 0; i < grid->nx; ++i)
        for (int j = 1; j + 1 < grid->ny; ++j) {
            // Offsets a + 1 and a + 2 are taken as the next two nodes along j, so this depends on
            // a column being stored contiguously.
            const int a = GBUFFNodeOffset(grid, i, j - 1), n = a + 1, b = a + 2;
            if (!touched(grid, a) || !touched(grid, n) || !touched(grid, b)) continue;
            const double h = grid->heights[n];
            // Both sides must exceed the depth strictly: with depth 2, heights 10, 7, 10 are
            // reported and 10, 8, 10 are not.
            if (grid->heights[a] - depth > h && grid->heights[b] - depth > h)
                std::printf("Spike Detected at section %d and pos %d\n", i, j);
        }
    std::fflush(stdout);
}
