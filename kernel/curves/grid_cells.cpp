// Cells of an entity grid near plan boxes, segments and lines.

#include "kernel/curves/grid_cells.h"

#include <cmath>

#include "kernel/curves/segment.h"
#include "kernel/foundation/status.h"

namespace {

// How far a widened range reaches beyond its box, in cells.
constexpr double kWidening = 1e-6;
// A line direction shorter than this in plan is taken as vertical.
constexpr double kShortDirection = 1e-6;

// A plain index: truncated toward zero, clamped into 0..n-1 (a NaN gives 0).
int plainIndex(double q, int n)
{
    if (!(q > 0)) return 0;
    return q >= n ? n - 1 : static_cast<int>(q);
}

// The widened first index: clamped up to 0 only; n (empty) at or beyond the grid's end and for a NaN.
int firstIndex(double q, int n)
{
    if (!(q < n)) return n;
    return q <= 0 ? 0 : static_cast<int>(q);
}

// The widened last index: clamped down to n-1 only; -1 (empty) for a quotient at or below -1 and for a NaN.
int lastIndex(double q, int n)
{
    if (!(q > -1)) return -1;
    return q >= n ? n - 1 : static_cast<int>(q);
}

double squared(double v) { return v * v; }

int appendCell(SpatialGrid* grid, int i, int j, Ring* cells)
{
    GridCell* cell = &grid->cells[static_cast<int64_t>(i) * grid->ny + j];
    return LSTAppend(cells, &cell);
}

bool usable(const SpatialGrid* grid) { return grid && grid->cells && grid->nx > 0 && grid->ny > 0 && grid->cell > 0; }

} // namespace

double SGRIDCellReach(const SpatialGrid* grid) { return std::sqrt(2.1) * grid->cell / 2 + 1e-6; }

Point3 SGRIDCellCentre(const SpatialGrid* grid, int i, int j)
{
    return {grid->xmin + i * grid->cell + grid->cell / 2, grid->ymin + j * grid->cell + grid->cell / 2, 0};
}

void SGRIDGetCellRange(const SpatialGrid* grid, double x0, double x1, double y0, double y1, int* i0, int* i1, int* j0,
                       int* j1)
{
    const double c = grid->cell;
    *i0 = plainIndex((x0 - grid->xmin) / c, grid->nx);
    *i1 = plainIndex((x1 - grid->xmin) / c, grid->nx);
    *j0 = plainIndex((y0 - grid->ymin) / c, grid->ny);
    *j1 = plainIndex((y1 - grid->ymin) / c, grid->ny);
}

void SGRIDGetBoxCellRange(const SpatialGrid* grid, double x0, double x1, double y0, double y1, int* i0, int* i1,
                          int* j0, int* j1)
{
    const double c = grid->cell;
    *i0 = firstIndex((x0 - grid->xmin) / c - kWidening, grid->nx);
    *i1 = lastIndex((x1 - grid->xmin) / c + kWidening, grid->nx);
    *j0 = firstIndex((y0 - grid->ymin) / c - kWidening, grid->ny);
    *j1 = lastIndex((y1 - grid->ymin) / c + kWidening, grid->ny);
}

int SGRIDListSegmentCells(const Point3* a, const Point3* b, double distance, SpatialGrid* grid, Ring* cells)
{
    if (!a || !b || !cells || !usable(grid)) return KRT_ERR_ARG;
    const double reach = SGRIDCellReach(grid) + distance;
    int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    SGRIDGetCellRange(grid, std::fmin(a->x, b->x), std::fmax(a->x, b->x), std::fmin(a->y, b->y), std::fmax(a->y, b->y),
                      &i0, &i1, &j0, &j1);
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) {
            const Point3 centre = SGRIDCellCentre(grid, i, j);
            Point3 foot{};
            double t = 0, dist = 0;
            int status = SEGClosestPoint2D(&centre, a, b, &foot, &t, &dist);
            if (status == KRT_OK && squared(foot.x - centre.x) + squared(foot.y - centre.y) <= reach * reach)
                status = appendCell(grid, i, j, cells);
            if (status != KRT_OK) return status;
        }
    return KRT_OK;
}

int SGRIDListLineCells(const Point3* p, const Point3* v, double distance, SpatialGrid* grid, Ring* cells)
{
    if (!p || !v || !cells || !usable(grid)) return KRT_ERR_ARG;
    const double reach = SGRIDCellReach(grid) + distance;
    const Point3 n{v->y, -v->x, 0};
    const double length = std::sqrt(n.x * n.x + n.y * n.y);
    for (int i = 0; i < grid->nx; ++i)
        for (int j = 0; j < grid->ny; ++j) {
            const Point3 centre = SGRIDCellCentre(grid, i, j);
            const double dx = p->x - centre.x, dy = p->y - centre.y;
            const double d =
                length >= kShortDirection ? std::fabs(dx * n.x + dy * n.y) / length : std::sqrt(dx * dx + dy * dy);
            if (!(d <= reach)) continue;
            const int status = appendCell(grid, i, j, cells);
            if (status != KRT_OK) return status;
        }
    return KRT_OK;
}
