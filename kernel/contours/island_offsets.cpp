// Offsets of regions with islands, the simple copy of a loop, midpoints against loops, loop-tree walks.

#include "kernel/contours/island_offsets.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "kernel/contours/chaining.h"
#include "kernel/contours/point_in_trace.h"
#include "kernel/contours/region_offset.h"
#include "kernel/contours/trace_simplify.h"
#include "kernel/contours/trace_edits.h"
#include "kernel/contours/trace_split.h"
#include "kernel/curves/contour_utils.h"
#include "kernel/curves/intersections.h"
#include "kernel/curves/trace_close.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_copy.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_closest.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/curves/trace_points.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/shapes/contour_filters.h"
#include "kernel/shapes/tool_geometry.h"
#include "kernel/shapes/trace_build.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"

namespace {

// The longest piece of the source cut at its own crossings and rejoined, taken out of the pieces; null when the source
// does not cross itself or nothing is left.
int longestPiece(Trace* source, Trace** kept)
{
    *kept = nullptr;
    ElemArray* crossings = nullptr;
    int status = ARRCreate(sizeof(Intersection), 10, 10, &crossings);
    if (status == KRT_OK) status = TRCQSelfIntersections(source, crossings);
    TraceNode* pieces = nullptr;
    if (status == KRT_OK && ARRCount(crossings) > 0) {
        status = TRCFIXSplitAtSelfIntersections(crossings, source, &pieces);
        if (status == KRT_OK) status = CHAINJoinTraces(1e-6, 1, &pieces);
    }
    ARRFree(crossings);
    if (status != KRT_OK) {
        TRACEListFree(&pieces);
        return status;
    }
    TraceNode* best = nullptr;
    double bestLength = -1.0;
    LSTForEachNode(pieces, [&](TraceNode* node) {
        double length = 0.0;
        if (!node->trace || TRACEGetLength(node->trace, &length) != KRT_OK) return;
        // Only a strictly longer piece replaces the one found first.
        if (length > bestLength) best = node, bestLength = length;
    });
    if (best) {
        *kept = best->trace;
        best->trace = nullptr;
    }
    TRACEListFree(&pieces);
    return KRT_OK;
}

} // namespace

int OFFSETSimpleLoopCopy(Trace* source, Trace** out)
{
    if (!source || !out) return KRT_ERR_ARG;
    Trace* kept = nullptr;
    int status = longestPiece(source, &kept);
    if (status != KRT_OK) return status;
    if (!kept) return TRCFIXCopyTrace(source, out);
    if (!TRCQIsClosed(kept)) TRCFIXCloseBySnap(1e-6, kept);
    if (TRCQIsClosed(kept)) {
        Point3 start{}, keptStart{}, tangent{};
        TRACEGetPointTangent(0, source, &start, &tangent);
        TRACEGetPointTangent(0, kept, &keptStart, &tangent);
        if (ptDistXY(start, keptStart) > 0.001) status = TRCFIXAlignStartPoint(source, kept);
    }
    if (status != KRT_OK) {
        LSTDestroy(&kept);
        return status;
    }
    *out = kept;
    return KRT_OK;
}

namespace {

// How the loops of a region are offset: by a fixed distance, or by a cutter's half-width at a height.
struct IslandOffsetJob {
    const MTool* cutter; // null: the fixed distance
    double distance;     // the fixed distance
    int mode;            // cutter: 0 inside the region, 1 outside it
    double height;       // cutter: the base of the half-widths and the height of the result
    double allowance;    // cutter: added to the inward boundary's and the islands' half-widths
    const double* extra; // cutter: added to the outward boundary's half-width when given
    double simplify;     // cutter: the kept loops' simplification
    double* used;        // cutter: receives the boundary's distance when given
};

// A working list whose traces go with it.
struct WorkList {
    TraceNode* list = nullptr;
    WorkList() = default;
    WorkList(const WorkList&) = delete;
    WorkList& operator=(const WorkList&) = delete;
    ~WorkList() { TRACEListFree(&list); }
};

// Appends the trace as a new node; the trace is freed when that fails.
int appendTrace(Trace* trace, TraceNode** list)
{
    TraceNode* node = nullptr;
    const int status = SHAPEMakeTraceNode(trace, &node);
    if (status != KRT_OK) {
        LSTDestroy(&trace);
        return status;
    }
    LSTNodeAppend(node, list);
    return KRT_OK;
}

int appendCopy(Trace* trace, TraceNode** list)
{
    Trace* copy = nullptr;
    const int status = TRCFIXCopyTrace(trace, &copy);
    return status == KRT_OK ? appendTrace(copy, list) : status;
}

double startZ(Trace* trace) { return trace && trace->head ? TRACEPointOf(trace->head)->pos.z : 0.0; }

// A simple copy of the loop turned counter-clockwise (sense 1) or clockwise (sense -1).
int orientedCopy(Trace* source, int sense, Trace** out)
{
    Trace* copy = nullptr;
    int status = OFFSETSimpleLoopCopy(source, &copy);
    int turn = 0;
    if (status == KRT_OK) status = G3DTraceTurn(copy, &turn);
    if (status == KRT_OK && turn == -sense) status = LSTReverse(copy);
    if (status != KRT_OK) {
        LSTDestroy(&copy);
        return status;
    }
    *out = copy;
    return KRT_OK;
}

std::vector<Trace*> tracesOf(TraceNode* list)
{
    std::vector<Trace*> traces;
    TRACEForEachTrace(list, [&](Trace* trace) { traces.push_back(trace); });
    return traces;
}

// Whether a piece (or loop) of the offsets bounds the free area: on or inside a boundary loop (the first n), strictly
// inside no island loop.
int piecePlaced(Trace* piece, const std::vector<Trace*>& loops, size_t n, bool* keep)
{
    *keep = false;
    int location = 0;
    for (size_t k = 0; k < n && !*keep; ++k) {
        const int status = OFFSETMidpointInTrace(piece, loops[k], &location);
        if (status != KRT_OK) return status;
        *keep = location != 0;
    }
    for (size_t k = n; k < loops.size() && *keep; ++k) {
        const int status = OFFSETMidpointInTrace(piece, loops[k], &location);
        if (status != KRT_OK) return status;
        *keep = location != 1;
    }
    return KRT_OK;
}

// Loops that do not cross: an island loop stays inside a boundary loop, a boundary loop outside every island loop.
int loopPlaced(size_t i, const std::vector<Trace*>& loops, size_t n, bool* keep)
{
    const bool island = i >= n;
    *keep = !island;
    for (size_t k = island ? 0 : n; k < (island ? n : loops.size()); ++k) {
        int location = 0;
        const int status = OFFSETMidpointInTrace(loops[i], loops[k], &location);
        if (status != KRT_OK) return status;
        if (location == 1) {
            *keep = island;
            break;
        }
    }
    return KRT_OK;
}

// The offset loops cut where they cross one another or the reference traces, and the pieces or loops that bound the
// free area moved to *kept; *crossed whether anything crossed.
int selectPieces(bool checkRegion, TraceNode* loopList, size_t n, const std::vector<Trace*>& references, Loop* region,
                 Loop* islands, TraceNode** kept, bool* crossed)
{
    const std::vector<Trace*> loops = tracesOf(loopList);
    ElemArray* crossings = nullptr;
    int status = ARRCreate(sizeof(Intersection), 100, 100, &crossings);
    for (size_t i = 0; status == KRT_OK && i < loops.size(); ++i) {
        for (size_t j = i + 1; status == KRT_OK && j < loops.size(); ++j)
            status = TRCQIntersectTraces(loops[i], loops[j], crossings);
        for (size_t j = 0; status == KRT_OK && j < references.size(); ++j)
            status = TRCQIntersectTraces(loops[i], references[j], crossings);
    }
    *crossed = status == KRT_OK && ARRCount(crossings) > 0;
    WorkList chosen;
    for (size_t i = 0; status == KRT_OK && i < loops.size(); ++i) {
        if (!*crossed) {
            bool keep = false;
            status = loopPlaced(i, loops, n, &keep);
            if (status == KRT_OK && keep) status = appendCopy(loops[i], &chosen.list);
            continue;
        }
        WorkList pieces;
        status = TRCFIXSplitAtSelfIntersections(crossings, loops[i], &pieces.list);
        while (status == KRT_OK && pieces.list) {
            TraceNode* node = nullptr;
            LSTNodePop(&pieces.list, &node);
            bool keep = false;
            status = piecePlaced(node->trace, loops, n, &keep);
            if (keep) {
                LSTNodeAppend(node, &chosen.list);
            } else {
                LSTDestroy(&node->trace);
                std::free(node);
            }
        }
    }
    ARRFree(crossings);
    // The pieces must bound the region's own free area, not only that of the offsets.
    const int count = TRACEListCount(chosen.list);
    for (int i = 0; status == KRT_OK && checkRegion && i < count; ++i) {
        TraceNode* node = nullptr;
        LSTNodePop(&chosen.list, &node);
        Point3 middle{}, tangent{};
        int where = 0;
        status = TRACEGetPointTangent(2, node->trace, &middle, &tangent);
        if (status == KRT_OK) status = RGNPointInLoop(&middle, region, islands, &where);
        if (status == KRT_OK && where != 0) {
            LSTNodeAppend(node, &chosen.list);
        } else {
            LSTDestroy(&node->trace);
            std::free(node);
        }
    }
    if (status == KRT_OK) {
        *kept = chosen.list;
        chosen.list = nullptr;
    }
    return status;
}

// The half-width of the cutter at the loop's start height above the base.
int halfWidth(const IslandOffsetJob& job, Trace* loop, double* r)
{
    return TOOLGetRadiusAtHeight(job.cutter, startZ(loop) - job.height, r);
}

int offsetWithIslands(const IslandOffsetJob& job, double tolerance, Loop* region, Loop* islands, TraceNode** result)
{
    WorkList copies, loops, kept;
    Trace* boundary = nullptr;
    int status = orientedCopy(region->trace, 1, &boundary);
    if (status == KRT_OK) status = appendTrace(boundary, &copies.list);
    if (status != KRT_OK) return status;

    // The boundary's offset: inward by the distance, or by the cutter's half-width in or out.
    int side = 1;
    double distance = job.distance, reach = job.distance, z = job.height;
    if (!job.cutter) {
        z = startZ(islands && islands->trace ? islands->trace : region->trace);
        TRACESetZ(z, boundary);
    } else {
        double r = 0.0;
        status = halfWidth(job, boundary, &r);
        if (status != KRT_OK) return status;
        if (job.mode == 1 && job.extra) r += *job.extra;
        distance = job.mode == 0 ? r + job.allowance : r;
        reach = r;
        side = job.mode == 0 ? 1 : 0;
        if (job.used) *job.used = distance;
        if (reach > 1e-6 && job.mode != 0 && job.mode != 1) return KRT_OK;
    }
    if (reach > 1e-6) status = OFFSETOffsetRegion(side, distance, tolerance, nullptr, boundary, &loops.list);
    if (status != KRT_OK) return status;
    if (!loops.list) {
        // No room for the cutter inside the boundary: nothing to lay.
        if (job.cutter && reach > 1e-6) return KRT_OK;
        status = appendCopy(boundary, &loops.list);
        if (status != KRT_OK) return status;
    }
    const size_t n = static_cast<size_t>(TRACEListCount(loops.list));

    // Islands outward.
    std::vector<Trace*> references{job.cutter ? boundary : region->trace};
    status = LSTForEachNodeWhileOk(islands, [&](Loop* island) -> int {
        if (!island->trace) return KRT_OK;
        Trace* copy = nullptr;
        int step = orientedCopy(island->trace, -1, &copy);
        if (step == KRT_OK) step = appendTrace(copy, &copies.list);
        if (step != KRT_OK) return step;
        references.push_back(job.cutter ? copy : island->trace);
        double islandDistance = job.distance, islandReach = job.distance;
        if (!job.cutter) {
            TRACESetZ(z, copy);
        } else {
            step = halfWidth(job, copy, &islandReach);
            islandDistance = islandReach + job.allowance;
        }
        if (step != KRT_OK) return step;
        if (islandReach <= 1e-6) return appendCopy(copy, &loops.list);
        TraceNode* offsets = nullptr;
        step = OFFSETOffsetRegion(1, islandDistance, tolerance, nullptr, copy, &offsets);
        if (offsets) LSTNodeConcat(offsets, &loops.list);
        return step;
    });
    if (status != KRT_OK) return status;

    bool crossed = false;
    if (islands) {
        // Loops outside the region are what an outside offset asks for: only inside offsets are held to the region.
        const bool checkRegion = !job.cutter || job.mode == 0;
        status = selectPieces(checkRegion, loops.list, n, references, region, islands, &kept.list, &crossed);
    } else {
        kept.list = loops.list;
        loops.list = nullptr;
    }
    if (status == KRT_OK && crossed && kept.list) status = CHAINJoinTraces(1e-14, 1, &kept.list);
    if (status == KRT_OK) status = OFFSETDropTracesByArea(std::max(tolerance * tolerance, 1e-6), nullptr, &kept.list);
    if (status == KRT_OK && job.cutter) {
        status = LSTForEachNodeWhileOk(
            kept.list, [&](TraceNode* node) -> int { return TRCFIXSimplify(job.simplify, 0, nullptr, node->trace); });
    }
    if (status != KRT_OK) return status;
    TRACEForEachTrace(kept.list, [&](Trace* trace) {
        TRACESetZ(z, trace);
        TRACESetPointFlags(1, trace);
    });
    if (kept.list) LSTNodeConcat(kept.list, result);
    kept.list = nullptr;
    return KRT_OK;
}

} // namespace

int OFFSETMidpointInTrace(Trace* a, Trace* b, int* location)
{
    if (!location) return KRT_ERR_ARG;
    *location = 0;
    if (!a || !b || !a->head) return KRT_ERR_ARG;
    RNode* last = a->head->prev;
    RNode* node = nullptr;
    Point3 middle{}, tangent{};
    int status = TRACEPointAtDistance(a, a->head, &TRACEPointOf(a->head)->pos, last, &TRACEPointOf(last)->pos, &node,
                                      &middle, &tangent);
    if (status != KRT_OK) return status;
    Point3 closest{};
    double distance = 0.0, parameter = 0.0;
    TracePt *first = nullptr, *second = nullptr;
    RNode *start = nullptr, *next = nullptr;
    TRACEClosestPoint2D(&middle, b, &closest, &distance, &parameter, &first, &second, &start, &next);
    if (distance <= 1e-14) {
        *location = -1;
        return KRT_OK;
    }
    return TRCQPointInTrace(&middle, b, location);
}

int OFFSETOffsetRegionWithIslands(double tolerance, double distance, Loop* region, Loop* islands, TraceNode** result)
{
    if (!region || !region->trace || !result) return KRT_ERR_ARG;
    IslandOffsetJob job{};
    job.distance = distance;
    return offsetWithIslands(job, tolerance, region, islands, result);
}

int OFFSETOffsetPocketAtHeight(int mode, double height, double tolerance, double, double simplify, double allowance,
                               const double* extra, const MTool* cutter, Loop* region, Loop* islands, double* used,
                               TraceNode** result)
{
    if (!region || !region->trace || !cutter || !result) return KRT_ERR_ARG;
    const IslandOffsetJob job{cutter, 0.0, mode, height, allowance, extra, simplify, used};
    return offsetWithIslands(job, tolerance, region, islands, result);
}

Loop* OFFSETReverseLoopTree(int kind, int depth, Loop* first)
{
    Loop* last = nullptr;
    LSTForEachNode(first, [&](Loop* loop) {
        if (loop->trace && (kind == 1 || (kind == 2 && depth % 2 != 0))) LSTReverse(loop->trace);
        last = loop;
        if (Loop* inner = OFFSETReverseLoopTree(kind, depth + 1, loop->innerloops)) last = inner;
    });
    return last;
}

Loop* OFFSETOrientLoopTree(int kind, int depth, Loop* first)
{
    Loop* last = nullptr;
    LSTForEachNode(first, [&](Loop* loop) {
        int sense = 0;
        if (loop->trace) G3DTraceTurn(loop->trace, &sense);
        const bool reverse = (kind == 0 && sense == 1) || (kind == 1 && sense == -1) || (kind == 2 && depth % 2 != 0);
        if (loop->trace && reverse) LSTReverse(loop->trace);
        last = loop;
        if (Loop* inner = OFFSETOrientLoopTree(kind, depth + 1, loop->innerloops)) last = inner;
    });
    return last;
}
