/*
 * Builds new height grids of boxes, parts and regions, and measures distances from grid nodes to a
 * part. The part builders set a range around the part's box, let GBUFFUpdateGrid sample it, then
 * lower a skirt around the covered nodes and give the grid a new id. The cutter variant first
 * builds mesh offsets and a spatial grid with a temporary ball cutter, and drops both helpers
 * before the grid is handed out. The region builder lays out its own lattice and fills it region
 * by region. A grid reaches the caller only when every step has succeeded; otherwise it is freed.
 */
#include "kernel/cam/part_grids.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/cam/refresh_grid.h"
#include "kernel/foundation/chunk_array.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/spatial_grid.h"
#include "kernel/foundation/status.h"
#include "kernel/heightgrid/grid_blocks.h"
#include "kernel/heightgrid/region_fill.h"
#include "kernel/mesh/entity_grid.h"
#include "kernel/mesh/mesh_offsets.h"
#include "kernel/mesh/mesh_triangle_query.h"
#include "kernel/shapes/tool.h"

namespace {

// Cells are tested as !(cell > kMinCell), a form that turns away NaN as well as values that are
// too small.
constexpr double kMinCell = 1e-14;
// Just below the largest float, so it can be stored in the output and nearly any real distance
// replaces it.
constexpr float kFarDistance = 3.4e38f;

// Sets flag words and the default block settings of a new grid.
int addBlocks(GBuff* grid)
{
    const int status = GBUFFAllocFlags(grid);
    return status != KRT_OK ? status : GBUFFSetBlockSettings(grid, 0, 0);
}

// The skirt: in every column, then every row, the node before the first covered node and the one after the last
// get basez.
template <typename Covered>
void addSkirt(GBuff* grid, Covered covered)
{
    const float base = static_cast<float>(grid->basez);
    auto line = [&](int n, auto node) {
        // Of 6 nodes with 2 and 3 covered, nodes 1 and 4 get the base while 0 and 5 keep their
        // heights. With 0 to 3 covered only node 4 changes, since there is no node before the
        // first. A line without covered nodes is left alone, which also guarantees that the
        // backward search for the last one ends.
        int first = 0;
        while (first < n && !covered(node(first))) ++first;
        if (first == n) return;
        int last = n - 1;
        while (!covered(node(last))) --last;
        const int before = node(first - 1 < 0 ? 0 : first - 1);
        const int after = node(last + 1 >= n ? n - 1 : last + 1);
        if (first > 0) grid->heights[before] = base;
        if (last < n - 1) grid->heights[after] = base;
    };
    for (int i = 0; i < grid->nx; ++i) line(grid->ny, [&](int j) { return GBUFFNodeOffset(grid, i, j); });
    for (int j = 0; j < grid->ny; ++j) line(grid->nx, [&](int i) { return GBUFFNodeOffset(grid, i, j); });
}

// A new zero-filled grid record made ready by GBUFFInit.
GBuff* newGrid()
{
    auto* grid = static_cast<GBuff*>(std::calloc(1, sizeof(GBuff)));
    return grid ? GBUFFInit(grid) : nullptr;
}

// The mesh offsets of every mesh of the part for the cutter.
int buildOffsets(double tol, const MTool* cutter, PartGeom* part)
{
    RNode* first = part->meshes ? part->meshes->head : nullptr;
    // The meshes form a ring, so the walk ends when the next node is the first one again.
    for (RNode* node = first; node; node = node->next == first ? nullptr : node->next) {
        Mesh* mesh = *static_cast<Mesh**>(node->data);
        if (!mesh) continue;
        const int status = MOFFBuild(tol, cutter, mesh, &mesh->offsets);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

// The part seen through the cutter, sampled into a new grid; the grid keeps no reference to cutter or spatial
// grid, both of which end with this call.
int sampleThroughBall(PartGeom* part, MTool* cutter, double radius, double tol, double cell, GBuff** out)
{
    // The offsets have to exist before the spatial grid is prepared, because the kinds requested
    // from it are offsets of triangles, edges and vertices.
    int status = buildOffsets(tol, cutter, part);
    if (status != KRT_OK) return status;
    constexpr int kinds = GRID_TRI_OFFSETS | GRID_EDGE_OFFSETS | GRID_VERTEX_OFFSETS;
    // The preparation fills the spatial grid; the part's stamp then records that its offsets changed.
    SpatialGrid* sg = nullptr;
    status = SGRIDPrepare(kinds, part, &part->box, radius, &sg);
    if (status == KRT_OK && !sg) status = KRT_ERR_ARG;
    if (status == KRT_OK) part->stamp = KRTNextId();
    GBuff* grid = status == KRT_OK ? newGrid() : nullptr;
    if (status == KRT_OK && !grid) status = KRT_ERR_NOMEM;
    if (status == KRT_OK) {
        // The margin is the radius plus ten cells, leaving room for the cutter to touch from
        // outside the box and for a border of untouched nodes. With radius 3, cell 0.5 and a part
        // from x = 0 to 40, the range runs from -8 to 48.
        const Box& b = part->box;
        const double range[6] = {b.v[0] - radius - 10 * cell,
                                 b.v[3] + radius + 10 * cell,
                                 b.v[1] - radius - 10 * cell,
                                 b.v[4] + radius + 10 * cell,
                                 b.v[2],
                                 b.v[5] + radius};
        status = GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, sg, cutter, range, b.v[2], cell, tol, nullptr, grid);
    }
    SGRIDFree(&sg);
    if (grid) {
        // The spatial grid is already gone and the caller frees the cutter next, so neither
        // pointer may stay in the grid.
        grid->origin = nullptr;
        grid->tool = nullptr;
    }
    if (status != KRT_OK) {
        GBUFFFree(&grid);
        return status;
    }
    *out = grid;
    return KRT_OK;
}

} // namespace

int GBUFFBuildBoxBuffBlocks(const Box* box, Point3 margin, double tol, double cell, GBuff** out)
{
    if (!out) return KRT_ERR_ARG;
    GBuff* grid = nullptr;
    int status = GBUFFBuildBoxBuff(box, margin, tol, cell, &grid);
    if (status == KRT_OK) status = addBlocks(grid);
    if (status != KRT_OK) {
        GBUFFFree(&grid);
        return status;
    }
    *out = grid;
    return KRT_OK;
}

int GBUFFBuildPartCutterBuff(PartGeom* part, double radius, double tol, double cell, GBuff** out)
{
    if (!part || !out || !(cell > kMinCell) || !std::isfinite(cell) || !(radius > 0.0) || !std::isfinite(radius))
        return KRT_ERR_ARG;
    MTool* cutter = nullptr;
    int status = TOOLCreate(L"Temporary", 1, 2 * radius, radius, 5 * radius, 10 * radius, 0, 0, 0, 0, TOOL_BALL, 0, 0,
                            nullptr, &cutter);
    if (status != KRT_OK) return status;
    GBuff* grid = nullptr;
    status = sampleThroughBall(part, cutter, radius, tol, cell, &grid);
    TOOLFree(&cutter);
    if (status != KRT_OK) return status;
    // This value stays only when no node was touched; otherwise the loop replaces it with the
    // lowest raised height.
    grid->basez = part->box.v[2];
    double top = -DBL_MAX;
    bool first = true;
    const int32_t n = grid->nx * grid->ny;
    for (int32_t k = 0; k < n; ++k) {
        if (!(grid->flags[k] & GBUFF_TOUCHED)) continue;
        // Adding the radius turns the sampled height into that of the ball's centre. Touched
        // heights 1, 4 and 2.5 with radius 3 become 4, 7 and 5.5, so basez ends at 4 and top at 7.
        grid->heights[k] = static_cast<float>(grid->heights[k] + radius);
        // The height is read back after rounding to float, so that basez and top match stored
        // heights exactly.
        const double h = grid->heights[k];
        grid->basez = first ? h : std::min(grid->basez, h);
        top = std::max(top, h);
        first = false;
    }
    // The skirt needs the final basez and so comes after the loop. It writes heights but tests
    // flags, so the column pass does not change what the row pass finds covered.
    addSkirt(grid, [grid](int k) { return (grid->flags[k] & GBUFF_TOUCHED) != 0; });
    grid->range[4] = grid->basez;
    grid->range[5] = top;
    grid->id = KRTNextId();
    *out = grid;
    return KRT_OK;
}

int GBUFFBuildPartCutterBuffBlocks(PartGeom* part, double radius, double tol, double cell, GBuff** out)
{
    if (!out) return KRT_ERR_ARG;
    GBuff* grid = nullptr;
    int status = GBUFFBuildPartCutterBuff(part, radius, tol, cell, &grid);
    if (status == KRT_OK) status = addBlocks(grid);
    if (status != KRT_OK) {
        GBUFFFree(&grid);
        return status;
    }
    *out = grid;
    return KRT_OK;
}

int GBUFFBuildPartBuff(int content, PartGeom* part, double cell, GBuff** out)
{
    if (!part || !out || !(cell > kMinCell)) return KRT_ERR_ARG;
    GBuff* grid = newGrid();
    if (!grid) return KRT_ERR_NOMEM;
    constexpr double kWiden = 9.999999999999999e-05;
    const Box& b = part->box;
    const double range[6] = {b.v[0] - kWiden, b.v[3] + kWiden, b.v[1] - kWiden,
                             b.v[4] + kWiden, b.v[2] - kWiden, b.v[5] + kWiden};
    // Without a cutter the part itself is the origin, and its lowest z is the floor for nodes that
    // no triangle covers.
    const int status = GBUFFUpdateGrid(content, part, nullptr, range, b.v[2], cell, 1e-6, nullptr, grid);
    // A sampler that succeeds without leaving heights counts as an argument error, as the skirt
    // below reads them.
    if (status != KRT_OK || !grid->heights) {
        GBUFFFree(&grid);
        return status != KRT_OK ? status : KRT_ERR_ARG;
    }
    // The floor is rounded to float like the stored heights; compared as a double, a value such as
    // 0.1 would never equal its stored form. A surface lying exactly at the floor counts as
    // uncovered.
    const float floor = static_cast<float>(grid->floorz);
    addSkirt(grid, [grid, floor](int k) { return grid->heights[k] != floor; });
    grid->range[4] = grid->basez;
    grid->id = KRTNextId();
    *out = grid;
    return KRT_OK;
}

int GBUFFBuildRegionBuff(double cell, const Loop* regions, const Box* box, GBuff** out)
{
    if (!box || !out || !(cell > kMinCell)) return KRT_ERR_ARG;
    GBuff* grid = newGrid();
    if (!grid) return KRT_ERR_NOMEM;
    grid->content = GBUFF_CONTENT_HEIGHTS;
    grid->tol = 0.1 * cell;
    grid->kind = GBUFF_KIND_BOX;
    GBUFFRangeFromBox(box, grid->range);
    grid->range[0] -= 2 * cell;
    grid->range[1] += 2 * cell;
    grid->range[2] -= 2 * cell;
    grid->range[3] += 2 * cell;
    grid->basez = grid->range[4];
    grid->cell = grid->dx = grid->dy = cell;
    const double cx = std::trunc((grid->range[1] - grid->range[0]) / cell);
    const double cy = std::trunc((grid->range[3] - grid->range[2]) / cell);
    // These limits are tested in double, before the casts to int32_t.
    if (!(cx < 1e8 && cy < 1e8) || (cx + 3) * (cy + 3) > INT32_MAX) {
        GBUFFFree(&grid);
        return KRT_ERR_ARG;
    }
    int32_t nx = static_cast<int32_t>(cx) + 1;
    int32_t ny = static_cast<int32_t>(cy) + 1;
    // The remainder needs the nonzero blockstep that GBUFFInit leaves in the grid. The nodes added
    // here lie beyond range[1] and range[3], which stay as they are.
    nx = nx + nx % (2 * grid->blockstep) + 1;
    ny = ny + ny % (2 * grid->blockstep) + 1;
    grid->nx = nx;
    grid->ny = ny;
    grid->floorz = grid->basez;
    const int32_t n = nx * ny;
    grid->heights = static_cast<float*>(std::calloc(static_cast<size_t>(n), sizeof(float)));
    grid->nnodes = n;
    int status = grid->heights ? GBUFFAllocFlags(grid) : KRT_ERR_NOMEM;
    // Each fill marks every node outside first, so the union is gathered region by region.
    std::vector<char> inside(static_cast<size_t>(status == KRT_OK ? n : 0), 0);
    // The regions form a ring too; a null ring skips the loop, and a failed fill ends it.
    for (const Loop* region = regions; status == KRT_OK && region;
         region = region->next == regions ? nullptr : region->next) {
        status = GBUFFFillRegion(region, grid);
        for (int32_t k = 0; status == KRT_OK && k < n; ++k)
            if (!(grid->flags[k] & GBUFF_OUTSIDE)) inside[k] = 1;
    }
    if (status != KRT_OK) {
        GBUFFFree(&grid);
        return status;
    }
    // Without regions the whole lattice counts as inside and takes the box's top height.
    const bool filled = regions != nullptr;
    for (int32_t k = 0; k < n; ++k) {
        const bool in = !filled || inside[k];
        // The flags still hold the result of the last fill alone, so each node's outside bit is
        // rewritten from the union.
        if (in)
            grid->flags[k] &= ~static_cast<uint32_t>(GBUFF_OUTSIDE);
        else
            grid->flags[k] |= GBUFF_OUTSIDE;
        grid->heights[k] = static_cast<float>(in ? grid->range[5] : grid->basez);
    }
    grid->id = KRTNextId();
    *out = grid;
    return KRT_OK;
}

int GBUFFPartDistances(double radius, PartGeom* part, const GBuff* grid, float* out)
{
    if (!part || !grid || !out || !grid->heights) return KRT_ERR_ARG;
    SpatialGrid* sg = nullptr;
    int status = SGRIDPrepare(GRID_TRIANGLES, part, &part->box, radius, &sg);
    if (status != KRT_OK) {
        SGRIDFree(&sg);
        return status;
    }
    const int32_t n = grid->nx * grid->ny;
    // The caller provides nx * ny floats. They are zeroed first so that nodes not reached after a
    // failure hold a defined value.
    std::fill(out, out + n, 0.0f);
    for (int i = 0; status == KRT_OK && i < grid->nx; ++i)
        for (int j = 0; status == KRT_OK && j < grid->ny; ++j) {
            const Point3 p = {grid->range[0] + i * grid->dx, grid->range[2] + j * grid->dy,
                              grid->heights[GBUFFNodeOffset(grid, i, j)]};
            float d = kFarDistance;
            // Position in cells of the spatial grid: with xmin = 10 and cell 4, x = 17 gives 1.75
            // and thus cell 1. The sign is tested before the cast, which would turn -0.5 into cell
            // 0. Without a spatial grid, -1 fails that test.
            const double u = sg ? (p.x - sg->xmin) / sg->cell : -1.0;
            const double v = sg ? (p.y - sg->ymin) / sg->cell : -1.0;
            if (sg && u >= 0 && v >= 0 && u < sg->nx && v < sg->ny) {
                ChunkPtrArray* list = SGRIDCellList(sg, static_cast<int>(u), static_cast<int>(v), GRID_TRIANGLES);
                for (int k = 0; list && k < list->count; ++k) {
                    double dist = DBL_MAX;
                    Point3 nearest{};
                    status = G3DPointTriangleDistance(static_cast<MeshTriangle*>(ARRChunkPtrGetAt(list, k)), &p, &dist,
                                                      &nearest);
                    // This leaves only the triangle loop; the node still gets the least distance
                    // found so far, then the status stops both outer loops.
                    if (status != KRT_OK) break;
                    if (dist < d) d = static_cast<float>(dist);
                }
            }
            out[GBUFFNodeOffset(grid, i, j)] = d;
        }
    SGRIDFree(&sg);
    return status;
}

// Passes straight on to ARRAppend, which takes the same two arguments in the opposite order.
int GBUFFArrayAppend(ElemArray* array, const void* element) { return ARRAppend(element, array); }
