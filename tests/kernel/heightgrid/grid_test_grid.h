#pragma once
// Height grids for the block, STL and shaded-drawing tests.

#include <gtest/gtest.h>

#include <functional>

#include "kernel/foundation/status.h"
#include "kernel/heightgrid/contour_trace.h"
#include "kernel/heightgrid/gbuff.h"

namespace gridtest {

// Owns one grid for the length of a test.
struct OwnedGrid {
    GBuff* grid = nullptr;
    OwnedGrid() = default;
    explicit OwnedGrid(GBuff* g) : grid(g) {}
    OwnedGrid(const OwnedGrid&) = delete;
    OwnedGrid& operator=(const OwnedGrid&) = delete;
    ~OwnedGrid() { GBUFFFree(&grid); }
    GBuff* operator->() const { return grid; }
    operator GBuff*() const { return grid; }
};

// nx x ny nodes at spacing `cell` from (x0, y0), base and floor height `base`, heights h(i, j) (default: base).
inline GBuff* makeGrid(int nx, int ny, double cell = 1.0, double x0 = 0.0, double y0 = 0.0, double base = 0.0,
                       const std::function<double(int, int)>& h = nullptr)
{
    const Box box{{x0, y0, base, x0 + cell * (nx - 1), y0 + cell * (ny - 1), base + 1}};
    GBuff* grid = nullptr;
    EXPECT_EQ(GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, cell, cell * (nx - 1), cell * (ny - 1), &grid), KRT_OK);
    EXPECT_EQ(grid->nx, nx);
    EXPECT_EQ(grid->ny, ny);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            grid->heights[GBUFFNodeOffset(grid, i, j)] = static_cast<float>(h ? h(i, j) : base);
    return grid;
}

inline void setHeight(GBuff* grid, int i, int j, double h)
{
    grid->heights[GBUFFNodeOffset(grid, i, j)] = static_cast<float>(h);
}

inline void setTraceState(GBuff* grid, int i, int j, uint32_t state)
{
    uint32_t& word = grid->flags[GBUFFNodeOffset(grid, i, j)];
    word = (word & ~static_cast<uint32_t>(GBUFF_TRACESTATE)) | (state << GBUFF_TRACESTATE_SHIFT);
}

// Heights with bumps, ridges, planar slopes and flat parts: small whole
// numbers and halves, so that straight runs are exact and every value is
// written exactly in STL text.
inline double bumpyHeight(int i, int j)
{
    const int pattern = (i * 7 + j * 3 + (i * j) % 5) % 9;
    if (i < 4 && j < 4) return 2.0;            // a flat corner
    if (i >= 8 && j < 6) return 1.0 + 0.5 * i; // a planar slope
    return 1.0 + 0.5 * (pattern % 4) + (pattern == 7 ? 2.0 : 0.0);
}

} // namespace gridtest
