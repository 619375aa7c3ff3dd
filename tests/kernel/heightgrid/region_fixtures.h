#pragma once
// Polygons, regions and unit grids shared by the region fill and scan tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/foundation/status.h"
#include "kernel/heightgrid/region_fill.h"
#include "kernel/shapes/trace_build.h"

namespace regiontest {

struct XY {
    double x, y;
};

inline Trace* polygon(const std::vector<XY>& pts)
{
    std::vector<ShapePoint> sp;
    for (const XY& p : pts) sp.push_back({{p.x, p.y, 0}, false});
    Trace* trace = nullptr;
    EXPECT_EQ(SHAPEBuildTrace(sp.data(), int(sp.size()), &trace), KRT_OK);
    return trace;
}

// A region of one outer polygon and its islands; owns its loops and traces.
struct Region {
    Loop outer{};
    std::vector<Loop*> islands;
    explicit Region(const std::vector<XY>& pts, const std::vector<std::vector<XY>>& holes = {})
    {
        outer.next = outer.prev = &outer;
        outer.trace = polygon(pts);
        for (const auto& hole : holes) {
            Loop* island = static_cast<Loop*>(std::calloc(1, sizeof(Loop)));
            island->next = island->prev = island;
            island->trace = polygon(hole);
            LSTNodeAppend(island, &outer.innerloops);
            islands.push_back(island);
        }
    }
    ~Region()
    {
        LSTDestroy(&outer.trace);
        for (Loop* island : islands) {
            LSTDestroy(&island->trace);
            std::free(island);
        }
    }
};

inline GBuff* unitGrid(int nx, int ny)
{
    const Box box{{0, 0, 0, double(nx - 1), double(ny - 1), 0}};
    GBuff* grid = nullptr;
    EXPECT_EQ(GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, 1, nx - 1, ny - 1, &grid), KRT_OK);
    EXPECT_EQ(GBUFFAllocFlags(grid), KRT_OK);
    return grid;
}

inline bool inside(const GBuff* grid, int i, int j) { return !(grid->flags[i * grid->ny + j] & GBUFF_OUTSIDE); }

// Row j as a string of '#' (inside) and '.' (outside), column 0 first.
inline std::string row(const GBuff* grid, int j)
{
    std::string s;
    for (int i = 0; i < grid->nx; ++i) s += inside(grid, i, j) ? '#' : '.';
    return s;
}

} // namespace regiontest
