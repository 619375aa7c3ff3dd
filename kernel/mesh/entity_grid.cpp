// The entity grid over a part: making, reuse, reset, the vertex filler, cells
// and statistics.

#include "kernel/mesh/entity_grid.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>

#include "kernel/foundation/report.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/grid_insert.h"

namespace {

// The kind bits in list order: list k of a cell holds kind kKinds[k].
constexpr int32_t kKinds[GRID_LIST_COUNT] = {GRID_VERTICES,    GRID_EDGES,        GRID_TRIANGLES,
                                             GRID_TRI_OFFSETS, GRID_EDGE_OFFSETS, GRID_VERTEX_OFFSETS};

// The fillers of this build, in the order of the kind bits.
struct KindFiller {
    int32_t kind;
    SGridFiller fill;
};
// SGRIDFill walks these rows from front to back, so their order is the order of filling.
constexpr KindFiller kFillers[] = {
    {GRID_VERTICES, SGRIDAddMeshVertices},        {GRID_EDGES, SGRIDAddMeshEdges},
    {GRID_TRIANGLES, SGRIDAddMeshTriangles},      {GRID_TRI_OFFSETS, SGRIDAddMeshTriangleOffsets},
    {GRID_EDGE_OFFSETS, SGRIDAddMeshEdgeOffsets}, {GRID_VERTEX_OFFSETS, SGRIDAddMeshVertexOffsets},
};

// A point on a cell boundary counts into the lower cell by this fraction of a cell.
constexpr double kBoundaryBias = 1e-6;
// A quotient this far above a whole number of cells needs one cell more.
constexpr double kCellSlack = 1e-14;
// Slack of the z range test.
constexpr double kZSlack = 1e-14;

// The match is on a single kind bit; a mask of two kinds finds no list and gives -1.
int listIndex(int32_t kind)
{
    for (int k = 0; k < GRID_LIST_COUNT; ++k)
        if (kKinds[k] == kind) return k;
    return -1;
}

// Cells along a range: the whole quotient, one more when it exceeds that by more than the slack; at least 2.
int cellsAlong(double range, double cell)
{
    const double q = range / cell;
    int n = static_cast<int>(q);
    // The slack keeps rounding noise from adding a cell: a quotient of 3.5 gives 4 cells, while 5
    // + 2e-15 stays at 5. The minimum of 2 also covers coordinates so large that widening by one
    // cell is lost in rounding.
    if (q - n > kCellSlack) ++n;
    return n < 2 ? 2 : n;
}

// An index from a cell coordinate: truncated, clamped to 0..n-1 (a NaN gives 0).
int clampedIndex(double q, int n)
{
    if (!(q > 0)) return 0;
    // The bound is tested on the double, before the cast, because converting a value outside the
    // range of int is undefined.
    return q >= n ? n - 1 : static_cast<int>(q);
}

// Geometry shared by both makers: the cell after the cap of cells across the box, ranges and counts.
struct Layout {
    double cell;
    double xmin, xmax, ymin, ymax;
    int nx, ny;
};

int layOut(const Box* box, double requested, Layout* out)
{
    // The negated comparison refuses a NaN as well as zero and negative cells.
    if (!(requested > 0) || !std::isfinite(requested)) return KRT_ERR_ARG;
    const double xext = box->v[3] - box->v[0], yext = box->v[4] - box->v[1];
    if (!std::isfinite(xext) || !std::isfinite(yext) || xext < 0 || yext < 0) return KRT_ERR_ARG;
    double c = requested;
    // Both tests work on the running value, so the longer side decides. For a box of 500 by 50 and
    // a requested cell of 2, 500 / 2 is 250, so the cell becomes 5; 50 / 5 is then within the
    // limit. The ranges widen to 510 and 60, which makes 102 by 12 cells.
    if (xext / c > SGRID_MAX_CELLS_ACROSS) c = xext / SGRID_MAX_CELLS_ACROSS;
    if (yext / c > SGRID_MAX_CELLS_ACROSS) c = yext / SGRID_MAX_CELLS_ACROSS;
    out->cell = c;
    out->xmin = box->v[0] - c;
    out->xmax = box->v[3] + c;
    out->ymin = box->v[1] - c;
    out->ymax = box->v[4] + c;
    out->nx = cellsAlong(out->xmax - out->xmin, c);
    out->ny = cellsAlong(out->ymax - out->ymin, c);
    return KRT_OK;
}

// A zero-filled grid record with its zero-filled cells; null without memory.
SpatialGrid* allocateGrid(const Layout& layout)
{
    SpatialGrid* grid = static_cast<SpatialGrid*>(std::calloc(1, sizeof(SpatialGrid)));
    if (!grid) return nullptr;
    const size_t cells = static_cast<size_t>(layout.nx) * static_cast<size_t>(layout.ny);
    grid->cells = static_cast<GridCell*>(std::calloc(cells, sizeof(GridCell)));
    if (!grid->cells) {
        std::free(grid);
        return nullptr;
    }
    // The cap on cells across the box holds each count near 102, so the product fits an int32.
    grid->ncells = static_cast<int32_t>(cells);
    grid->cell = layout.cell;
    grid->xmin = layout.xmin;
    grid->xmax = layout.xmax;
    grid->ymin = layout.ymin;
    grid->ymax = layout.ymax;
    grid->nx = layout.nx;
    grid->ny = layout.ny;
    return grid;
}

// About the part's triangles per cell, clamped to the block limits.
int listBlockSize(PartGeom* part, int cells)
{
    int64_t triangles = 0;
    if (part->meshes)
        LSTForEachNode(part->meshes->head, [&](RNode* node) {
            // A node's data is the address of a mesh pointer, hence the double indirection; a null
            // mesh adds nothing.
            if (const Mesh* mesh = *static_cast<Mesh**>(node->data)) triangles += mesh->trianglecount;
        });
    // With 50000 triangles over 1224 cells the quotient is 40, used as it is; a sparse part falls
    // to SGRID_MIN_BLOCK.
    const int64_t b = triangles / (cells < 1 ? 1 : cells);
    return static_cast<int>(b < SGRID_MIN_BLOCK ? SGRID_MIN_BLOCK : (b > SGRID_MAX_BLOCK ? SGRID_MAX_BLOCK : b));
}

} // namespace

int SGRIDPrepare(int kinds, PartGeom* part, const Box* box, double cell, SpatialGrid** grid)
{
    if (!box) return KRT_OK;
    if (!grid) return KRT_ERR_ARG;
    int status = KRT_OK;
    // Freeing leaves *grid null, which sends the next test to SGRIDCreate. A grid that is kept
    // also keeps its own ranges and cell, even when the box passed here differs; vertices beyond
    // them in x or y go to the border cells through clamping.
    if (*grid && SGRIDNeedsRebuild(kinds, part, box, cell, *grid)) SGRIDFree(grid);
    if (!*grid)
        status = SGRIDCreate(kinds, part, box, cell, nullptr, grid);
    else
        SGRIDReset(kinds, *grid);
    if (status != KRT_OK) return status;
    // After a failed fill *grid stays set with whatever was inserted up to then, and the caller
    // still has to free it.
    return SGRIDFill(kinds, part, *grid);
}

int SGRIDCreate(int kinds, PartGeom* part, const Box* box, double cell, const double* zrange, SpatialGrid** out)
{
    if (!box) return KRT_OK;
    if (!part || !out) return KRT_ERR_ARG;
    // layOut looks at x and y alone, so the z bounds need their own test.
    if (!std::isfinite(box->v[2]) || !std::isfinite(box->v[5])) return KRT_ERR_ARG;
    Layout layout{};
    int status = layOut(box, cell, &layout);
    if (status != KRT_OK) return status;
    SpatialGrid* grid = allocateGrid(layout);
    if (!grid) return KRT_ERR_NOMEM;
    grid->part = part;
    grid->kinds = kinds;
    // The margin uses the cell after the cap, which may be larger than the one requested.
    grid->zmin = zrange ? zrange[0] : box->v[2] - 2 * layout.cell;
    grid->zmax = zrange ? zrange[1] : box->v[5] + 2 * layout.cell;
    const int block = listBlockSize(part, grid->ncells);
    for (int c = 0; c < grid->ncells && status == KRT_OK; ++c)
        for (int k = 0; k < GRID_LIST_COUNT && status == KRT_OK; ++k)
            if (kinds & kKinds[k]) status = ARRChunkPtrCreate(block, &grid->cells[c].lists[k]);
    // The cells are zero-filled, so lists not yet made are null and a half-built grid can be torn
    // down like a full one.
    if (status != KRT_OK) {
        SGRIDFree(&grid);
        return status;
    }
    // SGRIDNeedsRebuild compares this stamp with the part's and counts on later ids being greater.
    grid->stamp = KRTNextId();
    *out = grid;
    return KRT_OK;
}

int SGRIDCreateForBox(const Box* box, double cell, SpatialGrid** out)
{
    if (!box) return KRT_OK;
    if (!out) return KRT_ERR_ARG;
    Layout layout{};
    const int status = layOut(box, cell, &layout);
    if (status != KRT_OK) return status;
    SpatialGrid* grid = allocateGrid(layout);
    if (!grid) return KRT_ERR_NOMEM;
    // The lists are still null here; SGRIDFindOrAddCellPoint makes a cell's vertex list when a
    // point first needs it.
    grid->stamp = KRTNextId();
    *out = grid;
    return KRT_OK;
}

int SGRIDNeedsRebuild(int kinds, const PartGeom* part, const Box*, double cell, const SpatialGrid* grid)
{
    // The comparison is with the cell after the cap: a request for 2 that was raised to 5 yields a
    // grid that also serves requests up to 5.
    if (!grid || grid->part != part || grid->kinds != kinds || cell > grid->cell) return 1;
    return part && part->stamp > grid->stamp ? 1 : 0;
}

int SGRIDReset(int kinds, SpatialGrid* grid)
{
    if (!grid) return KRT_OK;
    for (int c = 0; c < grid->ncells; ++c)
        for (int k = 0; k < GRID_LIST_COUNT; ++k)
            if ((kinds & kKinds[k]) && grid->cells[c].lists[k]) ARRChunkPtrClear(grid->cells[c].lists[k]);
    // The new stamp marks the grid as up to date with its part, so a refill must follow; until
    // then an empty grid would pass as current.
    grid->stamp = KRTNextId();
    return KRT_OK;
}

int SGRIDFill(int kinds, PartGeom* part, SpatialGrid* grid)
{
    if (!grid) return KRT_OK;
    for (const KindFiller& f : kFillers) {
        if (!(kinds & f.kind)) continue;
        const int status = f.fill(part, grid);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

int SGRIDAddMeshVertices(PartGeom* part, SpatialGrid* grid)
{
    if (!part || !grid || !part->meshes) return KRT_OK;
    return LSTForEachNodeWhileOk(part->meshes->head, [grid](RNode* node) {
        Mesh* mesh = *static_cast<Mesh**>(node->data);
        // The casts give the lambda's returns one type, int, as its deduced return type requires.
        if (!mesh) return static_cast<int>(KRT_OK);
        for (int k = 0; k < mesh->vertexcount; ++k) {
            const int status = SGRIDAddVertex(grid, &mesh->vertices[k]);
            if (status != KRT_OK) return status;
        }
        return static_cast<int>(KRT_OK);
    });
}

int SGRIDAddVertex(SpatialGrid* grid, MeshVertex* vertex)
{
    if (!grid || !vertex || (vertex->flags & MESH_VERTEX_DELETED)) return KRT_OK;
    // Written so that a NaN height is outside too.
    if (!(vertex->z <= grid->zmax + kZSlack && vertex->z >= grid->zmin - kZSlack)) return KRT_OK;
    int i = 0, j = 0;
    // The address of x is read as an array of two, so y must directly follow x in MeshVertex.
    SGRIDCellOfVertex(grid, &vertex->x, &i, &j);
    ChunkPtrArray* list = SGRIDCellList(grid, i, j, GRID_VERTICES);
    // The indices are already clamped to the grid, so a null list here means that the grid does
    // not carry vertices.
    if (!list) return KRT_ERR_ARG;
    return ARRChunkPtrAppend(vertex, list);
}

// With xmin -5 and a cell of 5, x = 10 gives 3 - 1e-6, which truncates to column 2. Without the
// bias it would be column 3.
void SGRIDCellOfVertex(const SpatialGrid* grid, const double* xy, int* i, int* j)
{
    *i = clampedIndex((xy[0] - grid->xmin) / grid->cell - kBoundaryBias, grid->nx);
    *j = clampedIndex((xy[1] - grid->ymin) / grid->cell - kBoundaryBias, grid->ny);
}

ChunkPtrArray* SGRIDCellList(const SpatialGrid* grid, int i, int j, int kind)
{
    const int k = listIndex(kind);
    if (!grid || !grid->cells || k < 0 || i < 0 || j < 0 || i >= grid->nx || j >= grid->ny) return nullptr;
    // Cells are stored column by column, with j running fastest: for ny of 12, cell (2, 3) is
    // element 27. The product is formed in 64 bits.
    return grid->cells[static_cast<int64_t>(i) * grid->ny + j].lists[k];
}

int SGRIDFindOrAddCellPoint(SpatialGrid* grid, int blockSize, MeshVertex* table, int* count, const Point3* point,
                            MeshVertex** found)
{
    if (found) *found = nullptr;
    if (!grid || !grid->cells || grid->nx < 1 || grid->ny < 1 || !point) return KRT_ERR_ARG;
    // Without the boundary bias, a point exactly on a boundary goes to the upper cell, one higher
    // than SGRIDCellOfVertex gives.
    const int i = clampedIndex((point->x - grid->xmin) / grid->cell, grid->nx);
    const int j = clampedIndex((point->y - grid->ymin) / grid->cell, grid->ny);
    // The address of the slot is passed on, not the list, so that a list made on demand is stored
    // in the cell.
    ChunkPtrArray** list = &grid->cells[static_cast<int64_t>(i) * grid->ny + j].lists[0];
    return SGRIDFindOrAddInList(list, blockSize, table, count, point, found);
}

void SGRIDLogStatistics(const SpatialGrid* grid)
{
    if (!grid) return;
    // The three offset kinds: triangle, edge and vertex offsets.
    constexpr int kOffsetLists[3] = {3, 4, 5};
    // This start value is what the log shows as the minimum when no cell has an entry of that
    // kind.
    constexpr int kNone = 1000000;
    int most[3] = {0, 0, 0}, least[3] = {kNone, kNone, kNone};
    int64_t bytes = 32 * static_cast<int64_t>(grid->nx) * grid->ny;
    for (int c = 0; c < grid->ncells; ++c)
        for (int k = 0; k < 3; ++k) {
            ChunkPtrArray* list = grid->cells[c].lists[kOffsetLists[k]];
            if (!list) continue;
            if (list->count > most[k]) most[k] = list->count;
            // Empty lists are left out of the minimum, which would otherwise be 0 for nearly any
            // grid.
            if (list->count > 0 && list->count < least[k]) least[k] = list->count;
            bytes += ARRChunkPtrMemory(list);
        }
    wchar_t line[128];
    std::swprintf(line, 128, L"Grid Statistics: %d X %d ", grid->nx, grid->ny);
    KRTLog(line);
    std::swprintf(line, 128, L"Maxtcount: %d, Maxecount: %d, Maxvcount: %d", most[0], most[1], most[2]);
    KRTLog(line);
    std::swprintf(line, 128, L"Mintcount: %d, Minecount: %d, Minvcount: %d", least[0], least[1], least[2]);
    KRTLog(line);
    std::swprintf(line, 128, L"Memory for Grid Cells:  %d  Kb", static_cast<int>(bytes / 1024));
    KRTLog(line);
}
