// The drivers of the Voronoi kit: the order in which it is reset, fed, asked
// for a diagram and offsets, and released.

#include "kernel/contours/voronoi_bridge.h"

#include <cstdlib>
#include <vector>

#include "kernel/contours/island_offsets.h"
#include "kernel/contours/region_lists.h"
#include "kernel/contours/trace_edits.h"
#include "kernel/contours/trace_simplify.h"
#include "kernel/contours/trace_split.h"
#include "kernel/curves/intersections.h"
#include "kernel/curves/offset_checks.h"
#include "kernel/curves/trace_clean.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/curves/trace_points.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/contour_filters.h"
#include "kernel/shapes/tool_geometry.h"
#include "kernel/shapes/trace_build.h"
#include "platform/voronoi/voronoi_kit.h"

namespace {

// The frame of the boundary diagram: one box size around the input.
constexpr double kFrameFactor = 1.0;

// Reset, then the boundary's sites and the diagram of them.
int diagramOf(Trace* boundary)
{
    API_ResetInput();
    API_CheckThresholds();
    int status = VDOFFAddBoundarySites(boundary);
    if (status == KRT_OK) status = API_ComputeDiagram(kFrameFactor);
    return status;
}

// Moves every trace of *from, simplified at tol and cleaned of degenerate elements, to the tail of *into; nodes without
// a trace or whose trace vanished are freed. A failure leaves the rest in *from.
int cleanInto(double tol, TraceNode** from, TraceNode** into)
{
    while (*from) {
        TraceNode* node = nullptr;
        int status = LSTNodePop(from, &node);
        if (status != KRT_OK) return status;
        if (node->trace) {
            // A simplification that fails leaves the trace as it was, which is still an offset.
            TRCFIXSimplify(tol, 0, nullptr, node->trace);
            status = TRACERemoveDegenerate(&node->trace);
        }
        if (status != KRT_OK) {
            LSTNodePrepend(node, from);
            return status;
        }
        if (node->trace)
            LSTNodeAppend(node, into);
        else
            std::free(node);
    }
    return KRT_OK;
}

// The offsets of the boundary cleaned into *result (z untouched); the kit keeps its data.
int boundaryOffsets(int side, double distance, double tolerance, double simplifyTolerance, Trace* boundary,
                    TraceNode** result)
{
    int status = diagramOf(boundary);
    TraceNode* working = nullptr;
    if (status == KRT_OK && distance > 1e-6) {
        status = VDOFFComputeOffsets(tolerance, side, distance, &working);
        if (status == KRT_OK) status = cleanInto(simplifyTolerance * 0.1, &working, result);
    }
    TRACEListFree(&working);
    return status;
}

// The cutter's half-width at the height above its tip; a height a hair below the tip counts as the tip.
int halfWidth(const MTool* cutter, double height, double* width)
{
    if (height < 0.0 && height >= -1e-6) height = 0.0;
    return TOOLGetRadiusAtHeight(cutter, height, width);
}

// The cut loops of one region loop: the cutter's offsets around it at the base height; *reached false (nothing made)
// when the loop starts below the base.
int cutLoopsOf(const MTool* cutter, double base, int side, double tolerance, double extra, Loop* loop, double* step,
               bool* reached, TraceNode** made)
{
    Point3 start{}, tangent{};
    *reached = false;
    int status = TRACEGetPointTangent(0, loop->trace, &start, &tangent);
    if (status != KRT_OK || base - start.z > 1e-6) return status;
    *reached = true;
    status = halfWidth(cutter, start.z - base, step);
    Trace* simple = nullptr;
    if (status == KRT_OK) status = OFFSETSimpleLoopCopy(loop->trace, &simple);
    TraceNode* offsets = nullptr;
    if (status == KRT_OK && *step <= 1e-6) {
        status = SHAPEMakeTraceNode(simple, &offsets);
        if (status == KRT_OK) simple = nullptr;
    } else if (status == KRT_OK) {
        TraceNode* input = nullptr;
        status = SHAPEMakeTraceNode(simple, &input);
        if (status == KRT_OK) {
            simple = nullptr;
            status = VDOFFComputeDiagram(input);
            TRACEListFree(&input);
        }
        if (status == KRT_OK) status = VDOFFComputeOffsets(tolerance, side, *step + extra, &offsets);
        TRACEForEachTrace(offsets, [](Trace* t) { TRCFIXSimplify(1e-6, 0, nullptr, t); });
    }
    LSTDestroy(&simple);
    if (status == KRT_OK) {
        status = LSTForEachNodeWhileOk(offsets, [&](TraceNode* node) {
            const int aligned = TRCFIXAlignStartPoint(loop->trace, node->trace);
            TRACESetZ(base, node->trace);
            return aligned;
        });
    }
    if (status != KRT_OK) {
        TRACEListFree(&offsets);
        return status;
    }
    *made = offsets;
    return KRT_OK;
}

// Cut loops made from the traces of a list, which they take over; the list's nodes are freed.
int loopsOwning(TraceNode** traces, Loop** ring)
{
    *ring = nullptr;
    if (!*traces) return KRT_OK;
    const int status = RGNLoopsFromTraces(*traces, ring);
    if (status != KRT_OK) return status;
    LSTNodeFreeAll(traces);
    return KRT_OK;
}

// The pieces of every cut loop of `loop` between the crossings, kept where they clear the traces of the other region
// loops by the step distance, at the base height and simplified.
int clearPieces(const std::vector<Loop*>& regions, std::size_t self, Loop* cutLoops, double step, double base,
                double tolerance, double simplifyTolerance, ElemArray* intersections, TraceNode** kept)
{
    return LSTForEachNodeWhileOk(cutLoops, [&](Loop* cut) {
        TraceNode* pieces = nullptr;
        int status = TRCFIXSplitAtSelfIntersections(intersections, cut->trace, &pieces);
        while (status == KRT_OK && pieces) {
            TraceNode* piece = nullptr;
            LSTNodePop(&pieces, &piece);
            int clear = 1;
            for (std::size_t j = 0; status == KRT_OK && clear && j < regions.size(); ++j) {
                if (j != self)
                    status = OFFSETMinDistanceCheck(step, tolerance, regions[j]->trace, piece->trace, &clear);
            }
            if (status == KRT_OK && clear) {
                TRACESetZ(base, piece->trace);
                TRCFIXSimplify(simplifyTolerance, 0, nullptr, piece->trace);
                LSTNodeAppend(piece, kept);
            } else {
                TRACEListFree(&piece);
            }
        }
        TRACEListFree(&pieces);
        return status;
    });
}

} // namespace

void VDOFFFree() { API_FreeAll(); }

void VDOFFFreeTraceHolder(VDOFFTraceHolder** holder)
{
    if (!holder || !*holder) return;
    LSTDestroy(&(*holder)->trace);
    std::free(*holder);
    *holder = nullptr;
}

int VDOFFComputeOffsets(double tolerance, int side, double distance, TraceNode** list)
{
    API_ResetOffsets();
    const int status = API_ComputeOff(distance, side == 1 ? 1 : 0, side == 1 ? 0 : 1);
    if (status != KRT_OK) return status;
    return VDOFFReadOffsets(tolerance, list);
}

int VDOFFComputeDiagram(TraceNode* boundaries)
{
    if (!boundaries) return KRT_OK;
    API_ResetInput();
    API_CheckThresholds();
    int status = LSTForEachNodeWhileOk(boundaries, [](TraceNode* node) { return VDOFFAddBoundarySites(node->trace); });
    if (status == KRT_OK) status = API_ComputeDiagram(kFrameFactor);
    return status;
}

int VDOFFOffsetBoundary(int side, double distance, double tolerance, double simplifyTolerance, Trace* boundary,
                        TraceNode** out)
{
    int status = KRT_OK;
    TraceNode* result = nullptr;
    if (!boundary) {
        status = KRT_OK;
    } else if (!out) {
        status = KRT_ERR_ARG;
    } else {
        status = boundaryOffsets(side, distance, tolerance, simplifyTolerance, boundary, &result);
        if (status == KRT_OK && result) {
            Point3 start{}, tangent{};
            status = TRACEGetPointTangent(0, boundary, &start, &tangent);
            if (status == KRT_OK) TRACEForEachTrace(result, [&](Trace* t) { TRACESetZ(start.z, t); });
        }
        if (status == KRT_OK) {
            LSTNodeConcat(result, out);
            result = nullptr;
        }
    }
    TRACEListFree(&result);
    VDOFFFree();
    return status;
}

int VDOFFOffsetBoundaryInPlace(int side, double distance, double tolerance, double simplifyTolerance, Trace* boundary,
                               TraceNode** list)
{
    int status = KRT_OK;
    TraceNode* result = nullptr;
    if (boundary && !list) status = KRT_ERR_ARG;
    if (boundary && list) status = boundaryOffsets(side, distance, tolerance, simplifyTolerance, boundary, &result);
    if (status == KRT_OK && list) {
        LSTNodeConcat(result, list);
        result = nullptr;
    }
    TRACEListFree(&result);
    VDOFFFree();
    return status;
}

int VDOFFToolOffsetsAtHeight(double tolerance, const MTool* cutter, double base, double height, int side, double extra,
                             TraceNode** list)
{
    if (!cutter || !list) return KRT_ERR_ARG;
    double width = 0.0;
    int status = TOOLGetRadiusAtHeight(cutter, height - base, &width);
    if (status != KRT_OK || width <= 1e-6) return status;
    TraceNode *working = nullptr, *made = nullptr;
    status = VDOFFComputeOffsets(tolerance, side, width + extra, &working);
    if (status == KRT_OK) status = cleanInto(tolerance * 0.1, &working, &made);
    if (status == KRT_OK) status = OFFSETDropTracesByArea(1e-6, nullptr, &made);
    if (status == KRT_OK) {
        LSTNodeConcat(made, list);
        made = nullptr;
    }
    TRACEListFree(&working);
    TRACEListFree(&made);
    return status;
}

int VDOFFCutLoopsForTool(const MTool* cutter, double base, int side, double tolerance, double simplifyTolerance,
                         double extra, ElemArray* intersections, Loop* loops)
{
    if (!loops || !cutter || !intersections) return KRT_ERR_ARG;
    std::vector<Loop*> regions;
    LSTForEachNode(loops, [&](Loop* loop) { regions.push_back(loop); });
    // Every region loop's new cut loops are made before any old ones go, so a failure changes nothing.
    std::vector<Loop*> made(regions.size(), nullptr);
    std::vector<double> steps(regions.size(), 0.0);
    std::vector<bool> reached(regions.size(), false);
    auto freeMade = [&]() {
        for (Loop*& ring : made) LSTFreeCutLoops(&ring);
    };
    int status = KRT_OK;
    for (std::size_t i = 0; status == KRT_OK && i < regions.size(); ++i) {
        if (!regions[i]->trace) continue;
        TraceNode* offsets = nullptr;
        bool atBase = false;
        status = cutLoopsOf(cutter, base, side, tolerance, extra, regions[i], &steps[i], &atBase, &offsets);
        reached[i] = atBase;
        if (status == KRT_OK) status = loopsOwning(&offsets, &made[i]);
        TRACEListFree(&offsets);
    }
    VDOFFFree();

    if (status == KRT_OK) status = ARRClear(intersections);
    for (std::size_t i = 0; status == KRT_OK && i < regions.size(); ++i) {
        for (std::size_t j = i + 1; status == KRT_OK && j < regions.size(); ++j) {
            status = LSTForEachNodeWhileOk(made[i], [&](Loop* a) {
                return LSTForEachNodeWhileOk(
                    made[j], [&](Loop* b) { return TRCQIntersectTraces(a->trace, b->trace, intersections); });
            });
        }
    }
    if (status == KRT_OK && ARRCount(intersections) == 0) {
        for (Loop* ring : made)
            LSTForEachNode(ring, [&](Loop* cut) { TRCFIXSimplify(simplifyTolerance, 0, nullptr, cut->trace); });
    } else if (status == KRT_OK) {
        // Where the cut loops of two region loops cross, only the pieces that keep their distance from the other
        // region loops stay.
        std::vector<Loop*> pieces(regions.size(), nullptr);
        for (std::size_t i = 0; status == KRT_OK && i < regions.size(); ++i) {
            if (!made[i]) continue;
            TraceNode* kept = nullptr;
            status =
                clearPieces(regions, i, made[i], steps[i], base, tolerance, simplifyTolerance, intersections, &kept);
            if (status == KRT_OK) status = loopsOwning(&kept, &pieces[i]);
            TRACEListFree(&kept);
        }
        // The crossings name the traces about to go.
        ARRClear(intersections);
        freeMade();
        made = pieces;
        if (status != KRT_OK) freeMade();
    }
    if (status != KRT_OK) {
        freeMade();
        return status;
    }
    for (std::size_t i = 0; i < regions.size(); ++i) {
        if (!reached[i]) continue;
        Loop* old = static_cast<Loop*>(regions[i]->cutloops);
        LSTFreeCutLoops(&old);
        regions[i]->cutloops = made[i];
    }
    return KRT_OK;
}
