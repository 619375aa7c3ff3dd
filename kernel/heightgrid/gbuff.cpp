#include "kernel/heightgrid/gbuff.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kernel/foundation/array.h"
#include "kernel/foundation/memory_budget.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "platform/win32/large_block.h"

namespace {

// Below this a cell size is taken as zero.
constexpr double kMinCell = 1e-14;
// Slack, as a fraction of a cell, when a length is compared with whole cells.
constexpr double kCellSlack = 1e-12;
// The largest node count the per-node arrays are addressed with (int indices).
constexpr int64_t kMaxNodes = INT32_MAX;

// The box widened by the margin: x and y on both sides, z only at the top.
void widenedRange(const Box* box, Point3 margin, double range[6])
{
    GBUFFRangeFromBox(box, range);
    range[0] -= margin.x;
    range[1] += margin.x;
    range[2] -= margin.y;
    range[3] += margin.y;
    range[5] += margin.z;
}

// Whole cells in a length, allowing a rounding error of the division.
double cellsIn(double length, double cell)
{
    const double cells = length / cell;
    return cells + kCellSlack * std::fmax(1.0, std::fabs(cells));
}

// Node count of a lattice of `cells` cells (truncated); 0 when no lattice can be held.
int32_t nodeCount(double cells)
{
    if (!std::isfinite(cells) || cells <= -1.0 || cells >= static_cast<double>(kMaxNodes - 1)) return 0;
    return static_cast<int32_t>(std::trunc(cells)) + 1;
}

// Node count whose last node reaches the end of `cells` cells (cellsIn already applied).
int32_t coveringNodeCount(double cells)
{
    if (cells < 0.0) return 0;
    int32_t n = nodeCount(cells);
    if (n > 0 && cells - (n - 1) > 2 * kCellSlack * std::fmax(1.0, cells)) n += 1;
    return n;
}

// A zero-filled, initialised record of a grid built over a box.
int newBoxGrid(const double range[6], double tol, double cell, GBuff** out)
{
    GBuff* grid = static_cast<GBuff*>(std::calloc(1, sizeof(GBuff)));
    if (!grid) return KRT_ERR_NOMEM;
    GBUFFInit(grid);
    grid->content = GBUFF_CONTENT_HEIGHTS;
    grid->tol = tol;
    grid->kind = GBUFF_KIND_BOX;
    std::memcpy(grid->range, range, sizeof(grid->range));
    grid->basez = range[4];
    grid->floorz = range[4];
    grid->cell = cell;
    grid->dx = cell;
    grid->dy = cell;
    *out = grid;
    return KRT_OK;
}

// Allocates the heights (all `height`) and flag words of nx * ny nodes and takes the id.
int allocBoxArrays(GBuff* grid, int32_t nx, int32_t ny, float height)
{
    if (nx < 1 || ny < 1 || static_cast<int64_t>(nx) * ny > kMaxNodes) return KRT_ERR_ARG;
    const int memory = KRTCheckMemory(uint64_t(nx) * uint64_t(ny) * (sizeof(float) + sizeof(uint32_t)));
    if (memory != KRT_OK) return memory;
    grid->nx = nx;
    grid->ny = ny;
    const int32_t n = nx * ny;
    grid->heights = static_cast<float*>(LargeBlockAlloc(static_cast<size_t>(n) * sizeof(float), true));
    if (!grid->heights) return KRT_ERR_NOMEM;
    grid->nnodes = n;
    if (height != 0.0f)
        for (int32_t k = 0; k < n; ++k) grid->heights[k] = height;
    const int status = GBUFFAllocFlags(grid);
    if (status != KRT_OK) return status;
    grid->id = KRTNextId();
    return KRT_OK;
}

// Builds the record and arrays, freeing the half-built grid on failure.
int finishBoxGrid(const double range[6], double tol, double cell, int32_t nx, int32_t ny, float height, GBuff** grid)
{
    int status = newBoxGrid(range, tol, cell, grid);
    if (status != KRT_OK) return status;
    status = allocBoxArrays(*grid, nx, ny, height);
    if (status != KRT_OK) GBUFFFree(grid);
    return status;
}

// Gives `basez` to the margin nodes of one line of nodes: from each end inward
// while the node's coordinate lies strictly outside [lo, hi].
void lowerMarginRun(GBuff* grid, int count, int stride, int first, double start, double step, double lo, double hi)
{
    const float base = static_cast<float>(grid->basez);
    for (int k = 0; k < count && start + k * step < lo; ++k) grid->heights[first + k * stride] = base;
    for (int k = count - 1; k >= 0 && start + k * step > hi; --k) grid->heights[first + k * stride] = base;
}

// Lowers every column and row of the grid outside the widened box to `basez`.
void lowerMargins(GBuff* grid, const double widened[6])
{
    const double x0 = grid->range[0], y0 = grid->range[2];
    for (int i = 0; i < grid->nx; ++i)
        lowerMarginRun(grid, grid->ny, 1, i * grid->ny, y0, grid->dy, widened[2], widened[3]);
    for (int j = 0; j < grid->ny; ++j)
        lowerMarginRun(grid, grid->nx, grid->ny, j, x0, grid->dx, widened[0], widened[1]);
}

// Words looked at together by updateFlags.
constexpr int32_t kFlagBlock = 64;

// Clears `clear` and sets `set` in every flag word. Blocks that already read
// so are only read: the tracer clears its states on every call, and a grid
// mostly holds none.
void updateFlags(GBuff* grid, uint32_t clear, uint32_t set)
{
    uint32_t* words = grid->flags;
    for (int32_t start = 0; start < grid->nnodes; start += kFlagBlock) {
        const int32_t end = std::min(grid->nnodes, start + kFlagBlock);
        uint32_t change = 0;
        for (int32_t k = start; k < end; ++k) change |= (words[k] & clear) | (~words[k] & set);
        if (change == 0) continue;
        for (int32_t k = start; k < end; ++k) words[k] = (words[k] & ~clear) | set;
    }
}

} // namespace

GBuff* GBUFFInit(GBuff* grid)
{
    if (!grid) return grid;
    grid->tool = nullptr;
    grid->heights = nullptr;
    grid->normals = nullptr;
    grid->origin = nullptr;
    grid->blocktris = nullptr;
    grid->blockaux = nullptr;
    grid->flags = nullptr;
    for (double& v : grid->range) v = 0.0;
    grid->cell = grid->dx = grid->dy = grid->tol = grid->basez = grid->floorz = 0.0;
    grid->content = grid->nx = grid->ny = grid->nnodes = grid->nblocktris = 0;
    grid->blockstep = 1;
    grid->blockmode = 3;
    return grid;
}

int GBUFFBuildExactRangeBuff(const Box* box, Point3 margin, double tol, double cell, double xlen, double ylen,
                             GBuff** out)
{
    if (!box || !out) return KRT_ERR_ARG;
    // The node counts follow from the lengths, not from the range: the
    // callers pass a box whose extents equal the lengths.
    int32_t nx = 0, ny = 0;
    if (GBUFFExactRangeNodeCounts(cell, xlen, ylen, &nx, &ny) != KRT_OK) return KRT_ERR_ARG;
    double range[6];
    widenedRange(box, margin, range);
    GBuff* grid = nullptr;
    const int status = finishBoxGrid(range, tol, cell, nx, ny, 0.0f, &grid);
    if (status == KRT_OK) *out = grid;
    return status;
}

int GBUFFExactRangeNodeCounts(double cell, double xlen, double ylen, int32_t* nx, int32_t* ny)
{
    if (!nx || !ny || !(cell > kMinCell)) return KRT_ERR_ARG;
    // A negative or unbounded length gives no lattice at all.
    const int32_t countX = nodeCount(cellsIn(xlen, cell));
    const int32_t countY = nodeCount(cellsIn(ylen, cell));
    if (countX < 1 || countY < 1) return KRT_ERR_ARG;
    *nx = countX;
    *ny = countY;
    return KRT_OK;
}

int GBUFFBuildBoxBuff(const Box* box, Point3 margin, double tol, double cell, GBuff** out)
{
    if (!box || !out || !(cell > kMinCell)) return KRT_ERR_ARG;
    double widened[6];
    widenedRange(box, margin, widened);
    double range[6];
    std::memcpy(range, widened, sizeof(range));
    // The lattice starts one cell below the widened box so that a margin of
    // base height surrounds what is built on it, and it runs on until its
    // last node reaches the top of the recorded range.
    range[0] -= cell;
    range[2] -= cell;
    const int32_t nx = coveringNodeCount(cellsIn(range[1] - range[0], cell));
    const int32_t ny = coveringNodeCount(cellsIn(range[3] - range[2], cell));
    GBuff* grid = nullptr;
    const int status = finishBoxGrid(range, tol, cell, nx, ny, static_cast<float>(range[5]), &grid);
    if (status != KRT_OK) return status;
    lowerMargins(grid, widened);
    *out = grid;
    return KRT_OK;
}

int GBUFFAllocFlags(GBuff* grid)
{
    if (!grid) return KRT_ERR_ARG;
    if (grid->flags) return KRT_OK;
    if (grid->nnodes <= 0) return KRT_ERR_ARG;
    grid->flags = static_cast<uint32_t*>(LargeBlockAlloc(static_cast<size_t>(grid->nnodes) * sizeof(uint32_t), true));
    return grid->flags ? KRT_OK : KRT_ERR_NOMEM;
}

int GBUFFClearFlags(GBuff* grid)
{
    if (!grid) return KRT_ERR_ARG;
    if (grid->flags) std::memset(grid->flags, 0, static_cast<size_t>(grid->nnodes) * sizeof(uint32_t));
    return KRT_OK;
}

int GBUFFReset(GBuff* grid)
{
    if (!grid) return KRT_ERR_ARG;
    const size_t n = grid->nnodes > 0 ? static_cast<size_t>(grid->nnodes) : 0;
    if (grid->heights) std::memset(grid->heights, 0, n * sizeof(float));
    if (grid->normals) std::memset(grid->normals, 0, n * sizeof(Point3));
    GBUFFClearFlags(grid);
    grid->id = KRTNextId();
    return KRT_OK;
}

int GBUFFClearTraceState(GBuff* grid)
{
    if (!grid) return KRT_ERR_ARG;
    if (grid->flags) updateFlags(grid, GBUFF_TRACESTATE, 0);
    return KRT_OK;
}

int GBUFFClearMarks(GBuff* grid)
{
    if (!grid) return KRT_ERR_ARG;
    if (grid->flags) updateFlags(grid, GBUFF_MARK, 0);
    return KRT_OK;
}

int GBUFFSetOutside(int value, GBuff* grid)
{
    if (!grid) return KRT_ERR_ARG;
    if (grid->flags) updateFlags(grid, GBUFF_OUTSIDE, (value & 1) ? GBUFF_OUTSIDE : 0u);
    return KRT_OK;
}

int GBUFFMarkAll(GBuff* grid)
{
    if (!grid || !grid->flags) return KRT_ERR_ARG;
    updateFlags(grid, 0, GBUFF_MARK);
    return KRT_OK;
}

int GBUFFClearCellMarks(GBuff* grid)
{
    if (!grid || !grid->flags) return KRT_ERR_ARG;
    updateFlags(grid, GBUFF_CELLMARK, 0);
    return KRT_OK;
}

namespace {

// The scan lists of a machining set-up: the stack, the work arrays and every column and row list.
void freeScanLists(GBuff* g)
{
    auto* stack = static_cast<NodeStack*>(g->scanstack);
    if (stack) LSTStackDestroy(&stack);
    ARRFree(static_cast<ElemArray*>(g->scanpoints));
    ARRFree(static_cast<ElemArray*>(g->scanrecords));
    ARRFree(static_cast<ElemArray*>(g->scantracepts));
    for (void* field : {g->columnlists, g->rowlists}) {
        auto* lists = static_cast<PtrArray*>(field);
        if (!lists) continue;
        for (int k = 0; k < lists->count; ++k) {
            auto* list = static_cast<Ring*>(lists->slots[k]);
            if (list) LSTDestroy(&list);
        }
        ARRPtrFree(lists);
    }
    g->scanstack = g->scanpoints = g->scanrecords = g->scantracepts = g->columnlists = g->rowlists = nullptr;
}

} // namespace

int GBUFFFree(GBuff** grid)
{
    if (!grid || !*grid) return KRT_OK;
    GBuff* g = *grid;
    // The heights are rebuilt at the same size most often; the flag words are most often never written,
    // and a fresh zeroed block costs nothing until it is.
    LargeBlockRelease(g->heights);
    std::free(g->normals);
    std::free(g->blocktris);
    std::free(g->blockaux);
    std::free(g->flags);
    freeScanLists(g);
    std::free(g);
    *grid = nullptr;
    return KRT_OK;
}

void GBUFFTranslate(GBuff* grid, Point3 vector)
{
    if (!grid) return;
    grid->basez += vector.z;
    Box box;
    GBUFFBoxFromRange(grid->range, &box);
    for (int k = 0; k < 3; ++k) {
        box.v[k] += vector[k];
        box.v[k + 3] += vector[k];
    }
    GBUFFRangeFromBox(&box, grid->range);
    if (!grid->heights) return;
    const float dz = static_cast<float>(vector.z);
    const int32_t n = grid->nx * grid->ny;
    for (int32_t k = 0; k < n; ++k) grid->heights[k] += dz;
}

int GBUFFAverage(const GBuff* a, const GBuff* b, GBuff* out)
{
    if (!a || !b || !out) return KRT_ERR_FAIL;
    // Each grid is read with its own ny, so b and out need at least a's
    // columns and rows, and all three need their heights.
    if (!a->heights || !b->heights || !out->heights || b->nx < a->nx || b->ny < a->ny || out->nx < a->nx ||
        out->ny < a->ny)
        return KRT_ERR_ARG;
    for (int i = 0; i < a->nx; ++i)
        for (int j = 0; j < a->ny; ++j) {
            const double sum = static_cast<double>(a->heights[i * a->ny + j]) + b->heights[i * b->ny + j];
            out->heights[i * out->ny + j] = static_cast<float>(sum / 2.0);
        }
    return KRT_OK;
}

void GBUFFRangeFromBox(const Box* box, double range[6])
{
    for (int k = 0; k < 3; ++k) {
        range[2 * k] = std::fmin(box->v[k], box->v[k + 3]);
        range[2 * k + 1] = std::fmax(box->v[k], box->v[k + 3]);
    }
}

void GBUFFBoxFromRange(const double range[6], Box* box)
{
    for (int k = 0; k < 3; ++k) {
        box->v[k] = range[2 * k];
        box->v[k + 3] = range[2 * k + 1];
    }
}

Point3 GBUFFNodePoint(const GBuff* grid, int i, int j)
{
    return {grid->range[0] + i * grid->dx, grid->range[2] + j * grid->dy, 0.0};
}
