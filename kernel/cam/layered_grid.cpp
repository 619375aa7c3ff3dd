// Layered entity grids, the tree holder and a triangle's normal.

#include "kernel/cam/layered_grid.h"

#include <cmath>
#include <cstdlib>

#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/entity_grid.h"

int GRID3DCreate(int kinds, PartGeom* part, const Box* box, double cell, double layerHeight, Grid3d** out)
{
    // Success does not promise a grid: with a null box *out is left untouched, so the caller's
    // pointer should be null beforehand.
    if (!box) return KRT_OK;
    if (!part || !out || !(layerHeight > 0) || !std::isfinite(layerHeight)) return KRT_ERR_ARG;
    const double zmin = box->v[2], zmax = box->v[5];
    const double height = zmax - zmin;
    // An empty box with minima DBL_MAX and maxima -DBL_MAX overflows to minus infinity and is
    // refused here.
    if (!std::isfinite(height) || height < 0) return KRT_ERR_ARG;
    double h = layerHeight;
    // Layers are thickened rather than the box cut short: height 100 at layer height 1 becomes 25
    // layers of 4, plus the extra one below.
    if (height / h > GRID3D_MAX_LAYERS) h = height / GRID3D_MAX_LAYERS;
    // The added layer keeps the top of the box covered and gives a flat box one layer. Height 10
    // at 3 makes 4 layers, the last ending at 12.
    const int count = static_cast<int>(height / h) + 1;
    Grid3d* grid = static_cast<Grid3d*>(std::calloc(1, sizeof(Grid3d)));
    if (!grid) return KRT_ERR_NOMEM;
    grid->layers = static_cast<SpatialGrid**>(std::calloc(static_cast<size_t>(count), sizeof(SpatialGrid*)));
    int status = grid->layers ? KRT_OK : KRT_ERR_NOMEM;
    // The count is set only once the array exists, so GRID3DFree can clean up after a failure at
    // any step; layers not yet made are null from calloc.
    if (status == KRT_OK) grid->layerCount = count;
    for (int k = 0; k < count && status == KRT_OK; ++k) {
        // Neighbouring layers compute their shared boundary with the same expression, so rounding
        // opens no gap between them.
        const double zrange[2] = {zmin + k * h, zmin + (k + 1) * h};
        status = SGRIDCreate(kinds, part, box, cell, zrange, &grid->layers[k]);
    }
    if (status != KRT_OK) {
        GRID3DFree(&grid);
        return status;
    }
    // Every layer has the plan layout the entity grid gives the box and cell.
    const SpatialGrid* first = grid->layers[0];
    grid->part = part;
    grid->kinds = kinds;
    grid->cell = first->cell;
    grid->layerHeight = h;
    grid->xmin = first->xmin;
    grid->xmax = first->xmax;
    grid->ymin = first->ymin;
    grid->ymax = first->ymax;
    grid->zmin = zmin;
    grid->zmax = zmax;
    grid->nx = first->nx;
    grid->ny = first->ny;
    grid->stamp = KRTNextId();
    *out = grid;
    return KRT_OK;
}

int GRID3DNeedsRebuild(int kinds, const PartGeom* part, const Box*, double cell, double layerHeight, const Grid3d* grid)
{
    if (!grid || grid->part != part || grid->kinds != kinds) return 1;
    // The grid's values are those after capping, so a request for layer height 1 that was
    // thickened to 4 can reuse its grid. A finer request also reuses a coarser one.
    if (cell > grid->cell || layerHeight > grid->layerHeight) return 1;
    return part && part->stamp > grid->stamp ? 1 : 0;
}

// On entry *grid must be null or a live grid, since it may be reused or freed. If the final fill
// fails, *grid still holds the grid and the caller must free it.
int GRID3DPrepare(int kinds, PartGeom* part, const Box* box, double cell, double layerHeight, Grid3d** grid)
{
    if (!box) return KRT_OK;
    if (!grid) return KRT_ERR_ARG;
    if (*grid && !GRID3DNeedsRebuild(kinds, part, box, cell, layerHeight, *grid)) {
        GRID3DReset(kinds, *grid);
    } else {
        // This nulls *grid, so a failed creation leaves no dangling pointer behind.
        GRID3DFree(grid);
        const int status = GRID3DCreate(kinds, part, box, cell, layerHeight, grid);
        if (status != KRT_OK) return status;
    }
    return GRID3DFill(kinds, part, *grid);
}

void GRID3DReset(int kinds, Grid3d* grid)
{
    if (!grid) return;
    for (int k = 0; k < grid->layerCount; ++k) SGRIDReset(kinds, grid->layers[k]);
}

int GRID3DFill(int kinds, PartGeom* part, Grid3d* grid)
{
    if (!grid) return KRT_ERR_ARG;
    for (int k = 0; k < grid->layerCount; ++k) {
        const int status = SGRIDFill(kinds, part, grid->layers[k]);
        // Layers below the failing one stay filled.
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

void GRID3DFree(Grid3d** grid)
{
    if (!grid || !*grid) return;
    Grid3d* g = *grid;
    if (g->layers)
        for (int k = 0; k < g->layerCount; ++k) SGRIDFree(&g->layers[k]);
    std::free(g->layers);
    std::free(g);
    *grid = nullptr;
}

int RGRIDCreate(PartGeom* part, RGrid** out)
{
    if (!out) return KRT_ERR_ARG;
    RGrid* holder = static_cast<RGrid*>(std::calloc(1, sizeof(RGrid)));
    if (!holder) return KRT_ERR_NOMEM;
    // Both parts are built into the holder first, and *out is set only when both succeed.
    int status = OBBBuildPartTree(part, &holder->tree);
    if (status == KRT_OK) status = ARRChunkPtrCreate(RGRID_LIST_BLOCK, &holder->list);
    if (status != KRT_OK) {
        RGRIDFree(&holder);
        return status;
    }
    *out = holder;
    return KRT_OK;
}

// RGRIDPrepare therefore replaces the holder on each call, and pointers into the old tree or list
// must not be kept across it.
int RGRIDNeedsRebuild(const PartGeom*, const RGrid*) { return 1; }

int RGRIDPrepare(PartGeom* part, RGrid** holder)
{
    if (!holder) return KRT_ERR_ARG;
    if (RGRIDNeedsRebuild(part, *holder)) RGRIDFree(holder);
    return *holder ? KRT_OK : RGRIDCreate(part, holder);
}

void RGRIDFree(RGrid** holder)
{
    if (!holder || !*holder) return;
    OBBFreeTree(&(*holder)->tree);
    // The list is null when RGRIDCreate gives up after a failed tree build.
    if ((*holder)->list) ARRChunkPtrFree((*holder)->list);
    std::free(*holder);
    *holder = nullptr;
}

void SGRIDGetTriangleNormal(const MeshTriangle* triangle, Point3* normal)
{
    if (triangle && normal) *normal = triangle->normal;
}
