/*
 * Prepares height grids for machining: a scan lattice, a grid around a trace and a refined view of
 * one cell. The scan set-up works on the caller's grid, making or reusing the storage held there
 * before it writes the lattice fields. The trace builder derives its cell size from cutter radius
 * and tolerance, samples a new grid and hands it to the caller. The cell tracer samples part of an
 * existing cutter grid again at a finer step, follows the contours there and frees that temporary
 * grid.
 */
#include "kernel/cam/machining_grids.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kernel/cam/refresh_grid.h"
#include "kernel/curves/trace_box.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/mesh_offsets.h"

namespace {

// Makes the array when absent, then empties it.
int readyArray(int elemSize, void** field)
{
    // The element size counts only when the array is made; an array already in the field keeps the
    // one it has.
    if (!*field) {
        ElemArray* array = nullptr;
        const int status = ARRCreate(elemSize, 500, 100, &array);
        if (status != KRT_OK) return status;
        *field = array;
    }
    return ARRClear(static_cast<ElemArray*>(*field));
}

// Makes the list array when absent and appends new empty trace lists until it holds n.
int readyLists(int n, void** field)
{
    auto* lists = static_cast<PtrArray*>(*field);
    if (!lists) {
        const int status = ARRPtrCreate(n, 10, &lists);
        if (status != KRT_OK) return status;
        *field = lists;
    } else if (lists->count < n) {
        const int status = ARRPtrGrow(lists, n);
        if (status != KRT_OK) return status;
    }
    // Counting on from the present size lets a call after a failed one carry on where that
    // stopped. With 3 lists there and n = 5, two are added and the first 3 keep their points.
    while (lists->count < n) {
        Trace* list = nullptr;
        int status = LSTCreate(sizeof(TracePt), &list);
        if (status != KRT_OK) return status;
        status = ARRPtrAppend(list, lists);
        if (status != KRT_OK) {
            // A list that could not be appended has no other owner, so it is destroyed here.
            LSTDestroy(&list);
            return status;
        }
    }
    return KRT_OK;
}

// Heights, normals (when there are some) and flags of at least n nodes.
int growNodes(int32_t n, GBuff* grid)
{
    // Arrays that are large enough stay as they are, with their old heights and flags.
    if (n <= grid->nnodes && grid->heights && grid->flags) return KRT_OK;
    const int32_t size = std::max(n, grid->nnodes);
    // The new blocks are obtained before any old one is freed, so running out of memory leaves the
    // grid as it was. Nothing is copied over: after growing, the nodes start at zero.
    auto* heights = static_cast<float*>(std::calloc(static_cast<size_t>(size), sizeof(float)));
    auto* flags = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(size), sizeof(uint32_t)));
    Point3* normals =
        grid->normals ? static_cast<Point3*>(std::calloc(static_cast<size_t>(size), sizeof(Point3))) : nullptr;
    if (!heights || !flags || (grid->normals && !normals)) {
        std::free(heights);
        std::free(flags);
        std::free(normals);
        return KRT_ERR_NOMEM;
    }
    std::free(grid->heights);
    std::free(grid->flags);
    std::free(grid->normals);
    grid->heights = heights;
    grid->flags = flags;
    grid->normals = normals;
    grid->nnodes = size;
    return KRT_OK;
}

} // namespace

int GBUFFSetupScanLists(const MachiningParams* params, double cell, const Box* box, GBuff* grid)
{
    if (!params || !params->tool || !params->part || !box || !grid || !(cell > 0.0)) return KRT_ERR_ARG;
    double range[6];
    GBUFFRangeFromBox(box, range);
    const double L = std::max(range[1] - range[0], range[3] - range[2]);
    if (!(L > 0.0) || !std::isfinite(L)) return KRT_ERR_ARG;
    // A box of 50 by 20 with cell 1 gives only 50 cells along its longer side, so the cell becomes
    // 0.5; that makes 101 by 41 nodes.
    if (L / cell < 100) cell = L / 100;
    const double cx = std::trunc((range[1] - range[0]) / cell);
    const double cy = std::trunc((range[3] - range[2]) / cell);
    // The node count is tested in double before the casts, so that nx * ny still fits in int32_t
    // further down.
    if (!((cx + 1) * (cy + 1) <= INT32_MAX)) return KRT_ERR_ARG;
    const int32_t nx = static_cast<int32_t>(cx) + 1;
    const int32_t ny = static_cast<int32_t>(cy) + 1;
    int status = KRT_OK;
    if (!grid->scanstack) {
        NodeStack* stack = nullptr;
        status = LSTStackCreate(sizeof(TracePt), &stack);
        if (status != KRT_OK) return status;
        grid->scanstack = stack;
    }
    LSTStackReset(static_cast<NodeStack*>(grid->scanstack));
    if ((status = readyArray(sizeof(TracePt), &grid->scantracepts)) != KRT_OK) return status;
    if ((status = readyArray(sizeof(Point3), &grid->scanpoints)) != KRT_OK) return status;
    if ((status = readyArray(sizeof(TracePt), &grid->scanrecords)) != KRT_OK) return status;
    if ((status = readyLists(nx, &grid->columnlists)) != KRT_OK) return status;
    if ((status = readyLists(ny, &grid->rowlists)) != KRT_OK) return status;
    if ((status = growNodes(nx * ny, grid)) != KRT_OK) return status;
    // The lattice fields change only once all storage is there; a failure above leaves the old
    // cell, range and node counts in place.
    grid->cell = grid->dx = grid->dy = cell;
    std::copy(range, range + 6, grid->range);
    grid->nx = nx;
    grid->ny = ny;
    grid->tol = (params->tol1 + params->tol2) / 2;
    return KRT_OK;
}

int GBUFFBuildTraceCutterBuff(Trace* trace, const MachiningParams* params, GBuff** out)
{
    if (!trace || !params || !params->tool || !params->part || !params->sgrid || !out) return KRT_ERR_ARG;
    const double r = MOFFCuttingRadius(params->tool);
    const double c = (params->tol1 + params->tol2) / 2;
    if (!(r > 0.0) || !(c > 0.0)) return KRT_ERR_ARG;
    // The cell h is half the chord that a circle of radius r has at depth c. For r = 5 and c = 0.1
    // the depth is 4.9, h = sqrt(25 - 24.01), about 0.995, and the margin m about 14.95. The test
    // below picks c just when c exceeds r, which also keeps a negative value out of the square
    // root.
    const double depth = r - c;
    // Where the depth exceeds the radius the chord has no meaning: the tolerance itself is the spacing.
    double h = r * r - depth * depth < c * c ? c : std::sqrt(r * r - depth * depth);
    const double m = r + 10 * h;
    Box box;
    int status = TRACEGetBox(trace, &box);
    if (status != KRT_OK) return status;
    auto* grid = static_cast<GBuff*>(std::calloc(1, sizeof(GBuff)));
    if (!grid) return KRT_ERR_NOMEM;
    GBUFFInit(grid);
    const Box& pb = params->part->box;
    // The corners are ordered by min and max here, so the trace's box may hold them either way
    // round.
    const double range[6] = {std::min(box.v[0], box.v[3]) - m,
                             std::max(box.v[0], box.v[3]) + m,
                             std::min(box.v[1], box.v[4]) - m,
                             std::max(box.v[1], box.v[4]) + m,
                             0.0,
                             0.0};
    const double floorz = std::min(pb.v[2], pb.v[5]) - 10 * h;
    // Origin and tool are not cleared afterwards, so the params' spatial grid and cutter have to
    // outlive the new grid.
    status = GBUFFUpdateGrid(GBUFF_CONTENT_HEIGHTS, params->sgrid, params->tool, range, floorz, h, c, nullptr, grid);
    if (status != KRT_OK) {
        GBUFFFree(&grid);
        return status;
    }
    *out = grid;
    return KRT_OK;
}

int GBUFFTraceCellContours(GBuff* grid, int i, int j, void* classifyContext, GBuffNodePredicate classify,
                           void* edgeContext, GBuffEdgeTest edgeTest, void* emitContext, GBuffPointEmitter emit,
                           TraceNode** list)
{
    // Origin and cutter are needed because the cell is sampled afresh from them, not interpolated
    // from the stored heights.
    if (!grid || grid->kind != GBUFF_KIND_PART_CUTTER || !grid->tool || !grid->origin || i < 0 || j < 0 ||
        i >= grid->nx || j >= grid->ny)
        return KRT_ERR_ARG;
    auto* fine = static_cast<GBuff*>(std::calloc(1, sizeof(GBuff)));
    if (!fine) return KRT_ERR_NOMEM;
    GBUFFInit(fine);
    // The cell lies between node lines i and i + 1: with range[0] = 10, dx = 0.5 and i = 3 it
    // spans x from 11.5 to 12.
    const double x0 = grid->range[0] + i * grid->dx, x1 = grid->range[0] + (i + 1) * grid->dx;
    const double y0 = grid->range[2] + j * grid->dy, y1 = grid->range[2] + (j + 1) * grid->dy;
    const double range[6] = {std::min(x0, x1), std::max(x0, x1), std::min(y0, y1),
                             std::max(y0, y1), grid->range[4],   grid->range[5]};
    int status =
        GBUFFBuildFittedGrid(grid->content, grid->origin, grid->tool, range, grid->cell * 0.1, grid->tol, fine);
    if (status == KRT_OK)
        status = GBUFFTraceContours(fine, nullptr, classifyContext, classify, edgeContext, edgeTest, emitContext, emit,
                                    list);
    // The fine grid goes whether or not the tracing succeeded, so the callbacks must not keep
    // pointers into it.
    GBUFFFree(&fine);
    return status;
}
