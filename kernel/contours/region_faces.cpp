// The region tree's Loop nodes borrow the caller's traces; the faces own
// copies of them, so the tree goes on every exit and the caller's list stays
// the caller's.

#include "kernel/contours/region_faces.h"

#include <cmath>
#include <cstdlib>

#include "kernel/curves/contour_utils.h"
#include "kernel/curves/trace_clean.h"
#include "kernel/curves/trace_copy.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "platform/nlib/nlib_alloc.h"
#include "platform/nlib/nlib_build.h"

namespace {

// Frees a ring of loop nodes and, by recursion, the rings nested inside them. Each popped node is
// already out of the ring, so its own islands can be released before the node is. The traces are
// left alone because the nodes only borrow them.
void freeLoopNodes(Loop** ring)
{
    while (*ring) {
        Loop* loop = nullptr;
        LSTNodePop(ring, &loop);
        freeLoopNodes(&loop->innerloops);
        std::free(loop);
    }
}

void freeTrim(NlibTrim* trim)
{
    if (!trim) return;
    NLIBFreeCurve(trim->paramCurve);
    std::free(trim);
}

// Also has to cope with a loop that appendLoop left half built: its trim ring is null when
// creating that ring failed, hence the test before the slots are walked.
void freeLoop(NlibLoop* loop)
{
    if (!loop) return;
    if (loop->trims) NLIBForEachSlot<NlibTrim>(loop->trims, [](NlibTrim*& trim) { freeTrim(trim); });
    LSTDestroy(&loop->trims);
    std::free(loop);
}

// Tears down from the inside out, because the loops can only be reached through the face. Only the
// KdrSurface record is freed here, not the NURBS surface it points to.
void freeFace(NlibFace* face)
{
    if (!face) return;
    if (face->loops) NLIBForEachSlot<NlibLoop>(face->loops, [](NlibLoop*& loop) { freeLoop(loop); });
    LSTDestroy(&face->loops);
    std::free(face->surface);
    std::free(face);
}

// A loop of one trim on a copy of the trace, appended to the face's loop list.
int appendLoop(Trace* trace, NlibFace* face, NlibStack* stack)
{
    auto* loop = static_cast<NlibLoop*>(std::calloc(1, sizeof(NlibLoop)));
    if (!loop) return KRT_ERR_NOMEM;
    loop->next = loop->prev = loop;
    int status = LSTAppend(face->loops, &loop);
    if (status != KRT_OK) {
        // The loop is freed here only because the face's ring did not take it. Once it is in the
        // ring, later failures just return, and makeFace releases the partial loop through
        // freeFace. The trim below follows the same rule with the loop's trim ring.
        std::free(loop);
        return status;
    }
    status = LSTCreate(sizeof(NlibTrim*), &loop->trims);
    auto* trim = status == KRT_OK ? static_cast<NlibTrim*>(std::calloc(1, sizeof(NlibTrim))) : nullptr;
    if (status == KRT_OK && !trim) status = KRT_ERR_NOMEM;
    if (status == KRT_OK) {
        status = LSTAppend(loop->trims, &trim);
        if (status != KRT_OK) std::free(trim);
    }
    if (status != KRT_OK) return status;
    trim->loop = loop;
    trim->paramCurve = static_cast<KdrCurve*>(std::calloc(1, sizeof(KdrCurve)));
    if (!trim->paramCurve) return KRT_ERR_NOMEM;
    status = TRCFIXCopyTrace(trace, &trim->paramCurve->uvTrace);
    // The (u, v) trace is a heap copy owned by the trim, but this curve lives on the NLib stack,
    // so the stack must outlast the face.
    if (status == KRT_OK) status = NLIBDegree1CurveFromTrace(trace, &trim->paramCurve->curve, stack);
    return status;
}

// One face for the boundary and its islands; the face goes to the ring only when whole.
int makeFace(Loop* boundary, NlibSurface* surface, bool first, Ring* faces, NlibStack* stack)
{
    NlibFace* face = static_cast<NlibFace*>(std::calloc(1, sizeof(NlibFace)));
    if (!face) return KRT_ERR_NOMEM;
    int status = KRT_OK;
    face->surface = static_cast<KdrSurface*>(std::calloc(1, sizeof(KdrSurface)));
    if (!face->surface) status = KRT_ERR_NOMEM;
    // The first face points at the caller's surface itself, while later faces get a copy, so no
    // two faces made in one call share an NlibSurface.
    if (status == KRT_OK && first) face->surface->surface = surface;
    if (status == KRT_OK && !first) {
        NlibSurface* copy = S_getsus(stack);
        if (copy) U_inisur(copy);
        if (!copy || U_surcop(surface, copy, stack) != NLIB_OK) status = KRT_ERR_NLIB;
        face->surface->surface = copy;
    }
    if (status == KRT_OK) status = LSTCreate(sizeof(NlibLoop*), &face->loops);
    if (status == KRT_OK) status = appendLoop(boundary->trace, face, stack);
    // The boundary goes in before its islands, which makes the first loop of a face its outer one.
    // The walk ends when the next island would be the first again, and does not start when there
    // are none.
    for (Loop* island = boundary->innerloops; status == KRT_OK && island;
         island = island->next == boundary->innerloops ? nullptr : island->next)
        status = appendLoop(island->trace, face, stack);
    if (status == KRT_OK) status = LSTAppend(faces, &face);
    // Covers a failed append to the ring as well: until that succeeds nobody else holds the face.
    if (status != KRT_OK) freeFace(face);
    return status;
}

Point3 stepToward(const Point3& from, const Point3& to, double length)
{
    const double dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Coincident points give no direction; returning the start avoids a division by zero.
    if (d == 0.0) return from;
    return {from.x + dx / d * length, from.y + dy / d * length, from.z + dz / d * length};
}

bool samePlace(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

} // namespace

int NLIBDegree1CurveFromTrace(Trace* trace, NlibCurve** out, NlibStack* stack)
{
    if (!trace || !out || !stack) return KRT_ERR_ARG;
    const int n = LSTCount(trace);
    if (n < 2) return KRT_ERR_DEGENERATE;
    // The sizes are highest indices, as NLib counts: n points need index n - 1, and degree 1 needs
    // n + 2 knots, so index n + 1.
    NlibCurve* curve = S_getcur(n - 1, 1, n + 1, stack);
    NlibHPoint* points = S_getc1d(n - 1, stack);
    double* knots = S_getr1d(n + 1, stack);
    if (!curve || !points || !knots) return KRT_ERR_NOMEM;
    int k = 0;
    for (RNode* p = trace->head; p; p = p->next == trace->head ? nullptr : p->next, ++k) {
        const Point3& pos = TRACEPointOf(p)->pos;
        points[k] = {pos.x, pos.y, pos.z, 1.0};
    }
    knots[0] = 0.0;
    // Uniform inner knots, with both ends doubled by the lines around this one. For n = 4 the loop
    // writes 0, 1/3, 2/3, 1 into knots[1] to knots[4], and the whole vector is 0, 0, 1/3, 2/3, 1,
    // 1. The divisor is not zero because n is at least 2.
    for (int i = 0; i < n; ++i) knots[i + 1] = static_cast<double>(i) / (n - 1);
    knots[n + 1] = 1.0;
    U_curspu(curve, points, knots);
    *out = curve;
    return KRT_OK;
}

int FACETHoistNestedLoops(Loop** first)
{
    if (!first || !*first) return KRT_OK;
    // With A holding B, B holding C, C holding D and D holding E, the visit to A moves C to the
    // top ring. The walk then reaches C and moves E up, which leaves A, C and E on top with B and
    // D as islands.
    for (Loop* outer = *first;;) {
        for (Loop* island = outer->innerloops; island;
             island = island->next == outer->innerloops ? nullptr : island->next) {
            if (!island->innerloops) continue;
            Loop* nested = island->innerloops;
            // Cut before the move, so the nested loops hang from one place only; otherwise
            // freeLoopNodes would reach them twice.
            island->innerloops = nullptr;
            LSTNodeConcat(nested, first);
        }
        outer = outer->next;
        if (outer == *first) break;
    }
    return KRT_OK;
}

int FACETOrientLoops(Loop* first)
{
    if (!first) return KRT_OK;
    Loop* outer = first;
    do {
        int turn = 0;
        int status = G3DTraceTurn(outer->trace, &turn);
        if (status != KRT_OK) return status;
        // Opposite directions for boundary and island are what lets FACETMergeTouchingIslands
        // splice an island in without reversing it: the joined ring keeps the face on its left
        // throughout.
        if (turn == -1) LSTReverse(outer->trace);
        for (Loop* island = outer->innerloops; island;
             island = island->next == outer->innerloops ? nullptr : island->next) {
            status = G3DTraceTurn(island->trace, &turn);
            if (status != KRT_OK) return status;
            if (turn == 1) LSTReverse(island->trace);
        }
        outer = outer->next;
    } while (outer != first);
    return KRT_OK;
}

int FACETFindTouchingPoints(Trace* outer, Trace* island, RNode** outerNode, RNode** islandNode)
{
    if (!outer || !island || !outer->head || !island->head) return 0;
    // Compares every point with every point, so the cost is the product of the two counts. Only
    // stored points are compared: an island point in the middle of a boundary segment is not a
    // touch. The outputs are written only on a hit.
    for (RNode* a = outer->head; a; a = a->next == outer->head ? nullptr : a->next)
        for (RNode* b = island->head; b; b = b->next == island->head ? nullptr : b->next) {
            const Point3 &pa = TRACEPointOf(a)->pos, &pb = TRACEPointOf(b)->pos;
            if (TOLEqual(std::sqrt((pa.x - pb.x) * (pa.x - pb.x) + (pa.y - pb.y) * (pa.y - pb.y) +
                                   (pa.z - pb.z) * (pa.z - pb.z)),
                         0.0)) {
                *outerNode = a;
                *islandNode = b;
                return 1;
            }
        }
    return 0;
}

void FACETSeparatePinchPoint(Trace* merged, RNode* outerNode, RNode* islandNode, double tolerance)
{
    const Point3 pinch = TRACEPointOf(outerNode)->pos;
    // This comparison is exact, whereas FACETFindTouchingPoints accepts a tiny gap.
    if (!samePlace(pinch, TRACEPointOf(islandNode)->pos)) return;
    RNode* ppt0 = outerNode->prev;
    RNode* npt0 = outerNode->next;
    RNode* ppt1 = islandNode->prev;
    RNode* npt1 = islandNode->next;
    // Neighbours at the pinch itself carry no direction: the next point outward does.
    auto dropBackward = [&](RNode*& node) {
        // Stopping at either pinch node keeps those two for the removal at the end, and ends the
        // walk when a whole side lies on the pinch.
        while (node != outerNode && node != islandNode && samePlace(TRACEPointOf(node)->pos, pinch)) {
            RNode* gone = node;
            node = node->prev;
            LSTRemove(gone, merged);
        }
    };
    auto dropForward = [&](RNode*& node) {
        while (node != outerNode && node != islandNode && samePlace(TRACEPointOf(node)->pos, pinch)) {
            RNode* gone = node;
            node = node->next;
            LSTRemove(gone, merged);
        }
    };
    dropBackward(ppt0);
    dropBackward(ppt1);
    dropForward(npt0);
    dropForward(npt1);
    const double half = tolerance / 2;
    // With the pinch at the origin, a tolerance of 0.02 and a neighbour at (-5, 0, 0), the new
    // point is (-0.01, 0, 0). All four are computed before the ring is changed.
    const Point3 points[4] = {
        stepToward(pinch, TRACEPointOf(ppt0)->pos, half), stepToward(pinch, TRACEPointOf(ppt1)->pos, half),
        stepToward(pinch, TRACEPointOf(npt0)->pos, half), stepToward(pinch, TRACEPointOf(npt1)->pos, half)};
    // Each new point goes between the pinch node and the neighbour it leans to: after the previous
    // neighbours, but after the pinch nodes themselves for the next ones. The pinch nodes
    // therefore have to stay until all four are in.
    RNode* after[4] = {ppt0, ppt1, outerNode, islandNode};
    for (int k = 0; k < 4; ++k) {
        TracePt pt{};
        pt.pos = points[k];
        LSTInsertAfter(after[k], merged, &pt);
    }
    LSTRemove(outerNode, merged);
    LSTRemove(islandNode, merged);
}

int FACETMergeTouchingIslands(Loop* first, double tolerance)
{
    if (!first) return KRT_OK;
    Loop* outer = first;
    do {
        // Islands that do not touch are collected here and handed back once the ring has been
        // emptied. Later islands are tested against the boundary as already merged, so one may
        // join through the points of an earlier island.
        Loop* kept = nullptr;
        while (outer->innerloops) {
            Loop* island = nullptr;
            LSTNodePop(&outer->innerloops, &island);
            RNode* outerNode = nullptr;
            RNode* islandNode = nullptr;
            if (!FACETFindTouchingPoints(outer->trace, island->trace, &outerNode, &islandNode)) {
                LSTNodeAppend(island, &kept);
                continue;
            }
            // The island's points join the boundary from the one after the touch round to the touch itself.
            Trace* islandTrace = island->trace;
            RNode* ring = islandNode->next;
            // Emptied before the splice, so the caller's island trace no longer refers to points
            // that now belong to the boundary.
            islandTrace->head = nullptr;
            LSTNodeSpliceAfter(ring, &outerNode);
            // Only the node goes, so its own nested loops must have been hoisted before this.
            std::free(island);
            FACETSeparatePinchPoint(outer->trace, outerNode, islandNode, tolerance);
        }
        outer->innerloops = kept;
        // A trace with length keeps at least two points, so the caller's record is never destroyed here.
        if (!TRACEIsDegenerate(outer->trace)) {
            const int status = TRACERemoveDegenerate(&outer->trace);
            if (status != KRT_OK) return status;
        }
        outer = outer->next;
    } while (outer != first);
    return KRT_OK;
}

int FACETFacesFromRegions(double tolerance, TraceNode* traces, NlibSurface* surface, Ring** faces, NlibStack* stack)
{
    if (!traces) return KRT_ERR_EMPTY;
    if (!surface || !faces || !stack) return KRT_ERR_ARG;
    if (!*faces) {
        const int status = LSTCreate(sizeof(NlibFace*), faces);
        if (status != KRT_OK) return status;
    }
    Loop* tree = nullptr;
    int status = RGNLoopsFromTraces(traces, &tree);
    if (status == KRT_OK) status = RGNBuildTree(&tree);
    // The order matters: hoisting leaves just boundaries and direct islands, orienting relies on
    // that split, and merging relies on the directions. After a failure the remaining steps are
    // skipped, but control still reaches the release of the tree.
    if (status == KRT_OK) status = FACETHoistNestedLoops(&tree);
    if (status == KRT_OK) status = FACETOrientLoops(tree);
    if (status == KRT_OK) status = FACETMergeTouchingIslands(tree, tolerance);
    if (status == KRT_OK && tree) {
        Loop* outer = tree;
        bool first = true;
        do {
            status = makeFace(outer, surface, first, *faces, stack);
            first = false;
            outer = outer->next;
        } while (status == KRT_OK && outer != tree);
    }
    freeLoopNodes(&tree);
    return status;
}

void FACETFreeRegionFaces(Ring** faces)
{
    if (!faces || !*faces) return;
    // The ring holds pointers, so the faces must be freed before the ring that leads to them.
    NLIBForEachSlot<NlibFace>(*faces, [](NlibFace*& face) { freeFace(face); });
    LSTDestroy(faces);
}
