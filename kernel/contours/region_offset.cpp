// The region offset: attempts of the own method, loop selection, the Voronoi
// fallback, open traces as out-and-back loops.

#include "kernel/contours/region_offset.h"

#include <algorithm>
#include <cstdlib>

#include "kernel/contours/chaining.h"
#include "kernel/contours/raw_offset.h"
#include "kernel/contours/region_file.h"
#include "kernel/contours/region_tree.h"
#include "kernel/contours/self_intersections.h"
#include "kernel/contours/trace_debug.h"
#include "kernel/contours/trace_simplify.h"
#include "kernel/contours/trace_split.h"
#include "kernel/contours/voronoi_bridge.h"
#include "kernel/curves/contour_utils.h"
#include "kernel/curves/intersections.h"
#include "kernel/curves/offset_checks.h"
#include "kernel/curves/trace_area.h"
#include "kernel/curves/trace_clean.h"
#include "kernel/curves/trace_close.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_join.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_points.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/shapes/contour_filters.h"
#include "kernel/shapes/trace_build.h"

namespace {

// Loops smaller than this are noise of the distance tolerance.
double smallAreaFloor()
{
    double dist = 0.0;
    TOLGet(TOL_DIST, &dist);
    // A length tolerance scaled into an area limit: a TOL_DIST of 0.001 gives a floor of 0.01. If
    // TOLGet leaves dist alone the floor is 0.
    return 10.0 * dist;
}

void freeNode(TraceNode* node)
{
    LSTDestroy(&node->trace);
    std::free(node);
}

// A copy of the source, simplified at `simplify` and resolved to its longest simple loop when simplify > 0, reversed
// when asked; *out set only on success.
int workingCopy(Trace* source, double simplify, bool reverse, Trace** out)
{
    Trace* copy = nullptr;
    int status = LSTCopy(source, &copy);
    if (status == KRT_OK && simplify > 0.0) status = TRCFIXSimplify(simplify, 0, nullptr, copy);
    // Runs after the simplification because dropping points can itself make a trace cross itself.
    if (status == KRT_OK && simplify > 0.0) status = TRCFIXResolveSelfIntersections(&copy);
    if (status == KRT_OK && reverse) status = LSTReverse(copy);
    if (status != KRT_OK || !copy) {
        LSTDestroy(&copy);
        // A copy that ends up null without a failing step is reported as KRT_ERR_EMPTY, so callers
        // may use the copy whenever the status is KRT_OK.
        return status != KRT_OK ? status : KRT_ERR_EMPTY;
    }
    *out = copy;
    return KRT_OK;
}

// One pass over the list: each node is taken off while judge(node, *loops, &keep) decides, kept at the tail or freed.
// A failing judge puts its node back and ends the pass with its status.
template <typename Judge>
int filterLoops(TraceNode** loops, Judge judge)
{
    // The count is taken before the pass, so nodes put back at the tail are not judged twice. A
    // complete pass keeps the survivors in their old order; a failing one leaves the list rotated,
    // since the nodes already kept stand behind the unjudged ones.
    const int count = TRACEListCount(*loops);
    for (int i = 0; i < count; ++i) {
        TraceNode* node = nullptr;
        LSTNodePop(loops, &node);
        bool keep = false;
        // The node is off the list here, so judge compares it with the others only: those kept so
        // far and those not judged yet. With A, B, C and B dropped, A is held against B and C, B
        // against C and A, and C against A alone.
        const int status = judge(node, *loops, &keep);
        if (status != KRT_OK || keep)
            LSTNodeAppend(node, loops);
        else
            freeNode(node);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

// Gives 0 when G3DTraceTurn sets no sense; callers test for 1 and -1 and must allow for this third
// value.
int turnOf(Trace* trace)
{
    int sense = 0;
    G3DTraceTurn(trace, &sense);
    return sense;
}

// Callers read *where as 1 when a lies in b. They treat -1 as undecided and ask again with the
// traces swapped, so the order of the arguments matters.
int inside(Trace* a, Trace* b, int* where)
{
    *where = 0;
    return RGNTraceInTrace(a, b, where);
}

bool anyOpen(TraceNode* list)
{
    return LSTFindNode(list, [](TraceNode* node) { return !TRCQIsClosed(node->trace); }) != nullptr;
}

// Simplification tolerance of the first attempt and its base for the later ones.
double firstSimplify(double tolerance, const double* maxSimplify)
{
    // With a limit of 0.005 and a tolerance of 0.01 this gives 0.005, and the later attempts then
    // simplify at 0.015, 0.045 and 0.135.
    return maxSimplify ? std::min(*maxSimplify, tolerance) : tolerance;
}

// The out-and-back loop round an open working copy: out along it with flags 0, back with OFFSET_PT_RETURN.
int outAndBack(Trace* copy)
{
    // The flags are cleared before the copy is made, so both halves start from 0 and only the way
    // back is marked. Points A, B, C give A, B, C with 0 and C, B, A with OFFSET_PT_RETURN;
    // cutRuns later tells the sides apart by this mark alone.
    TRACESetPointFlags(0, copy);
    Trace* back = nullptr;
    int status = LSTCopy(copy, &back);
    if (status == KRT_OK) status = LSTReverse(back);
    if (status == KRT_OK) TRACESetPointFlags(OFFSET_PT_RETURN, back);
    if (status == KRT_OK) status = LSTMergeInto(&back, &copy);
    LSTDestroy(&back);
    return status;
}

// The runs of points that belong to the source's side: without OFFSET_PT_RETURN, and without OFFSET_PT_CAP unless
// the caps are kept; each run a new trace appended to *pieces.
int cutRuns(bool keepCaps, TraceNode* loops, TraceNode** pieces)
{
    // Walks each loop from its head and closes the current run at every point that is not kept. A
    // run that spans the head therefore comes out as two pieces, which openTrace joins again.
    return LSTForEachNodeWhileOk(loops, [&](TraceNode* loopNode) -> int {
        Trace* run = nullptr;
        const auto finish = [&]() -> int {
            // Does nothing without a run, so several dropped points in a row make no empty pieces.
            if (!run) return KRT_OK;
            TraceNode* node = nullptr;
            const int status = SHAPEMakeTraceNode(run, &node);
            if (status != KRT_OK) {
                LSTDestroy(&run);
                return status;
            }
            LSTNodeAppend(node, pieces);
            // The node now owns the trace; clearing run makes the next kept point start a new one.
            run = nullptr;
            return KRT_OK;
        };
        int status = LSTForEachNodeWhileOk(loopNode->trace->head, [&](RNode* node) -> int {
            const TracePt* p = TRACEPointOf(node);
            const bool back = (p->flags & OFFSET_PT_RETURN) != 0, cap = (p->flags & OFFSET_PT_CAP) != 0;
            // A cap point counts as kept with keepCaps even when it also carries OFFSET_PT_RETURN.
            // For the flags 0, 0, CAP, RETURN, 0 the runs are points 1-2 and 5 without caps, and
            // points 1-3 and 5 with them.
            const bool kept = keepCaps ? (!back || cap) : (!back && !cap);
            if (!kept) return finish();
            int made = run ? KRT_OK : LSTCreate(sizeof(TracePt), &run);
            if (made == KRT_OK) made = LSTAppend(run, p);
            return made;
        });
        // Called even after a failure, so that an unfinished run goes to *pieces or is destroyed;
        // the earlier status still wins.
        const int last = finish();
        return status != KRT_OK ? status : last;
    });
}

// The attempts shared by the open-trace and small-loop offsets: loop builder, area floor, outer selection; the source
// simplified at k r (k = 3, 9, 27) for attempts 2 to 4. `open` builds the out-and-back loop of each working copy.
int loopAttempts(bool open, int side, double distance, double tolerance, double r, double firstSimplifyAt,
                 Trace* source, TraceNode** result)
{
    // The area floor follows r and stays the same while the simplification grows: with r = 0.5 it
    // is 0.25, unless smallAreaFloor is larger.
    const double minArea = std::max(r * r, smallAreaFloor());
    Trace* copy = nullptr;
    int status = workingCopy(source, firstSimplifyAt, false, &copy);
    double k = 3.0;
    for (int attempt = 1; status == KRT_OK && attempt <= 4; ++attempt) {
        if (open) status = outAndBack(copy);
        // Side 0 is reached by offsetting the reversed copy. The loops then run against the
        // source, and the callers reverse them when this returns.
        if (status == KRT_OK && side == 0) status = LSTReverse(copy);
        if (status == KRT_OK) status = OFFSETOffsetCore(1, distance, tolerance, nullptr, copy, result);
        if (status == KRT_OK) status = OFFSETDropTracesByArea(minArea, nullptr, result);
        if (status == KRT_OK) status = OFFSETSelectOuterLoops(distance, tolerance, copy, result);
        // Only an empty result leads to another attempt; a failure ends the loop at once. After
        // the fourth attempt an empty result stands, with KRT_OK.
        if (status != KRT_OK || *result || attempt == 4) break;
        LSTDestroy(&copy);
        // Starts from the source again, because the old copy may already be doubled by outAndBack
        // or reversed. For r = 0.01 the attempts 2 to 4 simplify at 0.03, 0.09 and 0.27.
        status = workingCopy(source, k * r, false, &copy);
        k *= 3.0;
    }
    LSTDestroy(&copy);
    return status;
}

int openTrace(bool keepCaps, int side, double distance, double tolerance, const double* maxSimplify, Trace* source,
              TraceNode** result)
{
    if (!result) return KRT_ERR_ARG;
    // Frees what *result holds on entry, so it must be null or a valid list. It is set again only
    // at the end, and stays empty after a failure.
    TRACEListFree(result);
    if (!source) return KRT_OK;
    if (TRCQIsClosed(source)) return KRT_ERR_ARG;
    const double r = firstSimplify(tolerance, maxSimplify);
    TraceNode* loops = nullptr;
    // Without maxSimplify the first attempt uses the source as it is, while r still sets the area
    // floor and the steps of the later attempts.
    int status = loopAttempts(true, side, distance, tolerance, r, maxSimplify ? r : 0.0, source, &loops);
    // Undoes the reversal made in loopAttempts, so the pieces run in the source's direction again.
    if (status == KRT_OK && loops && side == 0) status = TRACEListReverse(loops);
    TraceNode* pieces = nullptr;
    if (status == KRT_OK) status = cutRuns(keepCaps, loops, &pieces);
    TRACEListFree(&loops);
    double chord = 0.0;
    TOLGet(TOL_ARC, &chord);
    // Rejoins a run that wrapped round a loop's start.
    if (status == KRT_OK && pieces) status = TRACEJoinEnds(chord, &pieces);
    // Skipped when caps are kept, so that short cap pieces are not taken out.
    if (status == KRT_OK && pieces && !keepCaps) status = TRACEListRemoveDegenerate(&pieces);
    if (status != KRT_OK) {
        TRACEListFree(&pieces);
        return status;
    }
    *result = pieces;
    return KRT_OK;
}

} // namespace

// Builds raw offset traces, cuts them where they cross themselves and each other, chains the
// pieces into loops and keeps the closed ones that are large enough and clear of the source. The
// loops are candidates only: the select functions decide which of them belong to the offset.
int OFFSETOffsetCore(int builder, double distance, double tolerance, const double*, Trace* source, TraceNode** result)
{
    if (!result) return KRT_ERR_ARG;
    TRACEListFree(result);
    if (!source) return KRT_OK;
    // A source of fewer than two points gives 0 here and an empty result, before an array of no
    // elements would be asked for.
    const int half = LSTCount(source) / 2;
    if (half == 0) return KRT_OK;
    ElemArray* crossings = nullptr;
    int status = ARRCreate(sizeof(Intersection), half, half, &crossings);
    double area = 0.0;
    if (status == KRT_OK) status = TRACEGetArea(source, &area);
    TraceNode* raw = nullptr;
    if (status == KRT_OK) {
        status = builder == 1 ? OFFSETRawOffsetLoop(distance, tolerance, source, &raw)
                              : OFFSETRawOffsetPieces(distance, tolerance, source, &raw);
    }
    // Fixed before the loop: each original trace is popped from the head once, while pieces and
    // uncrossed traces go to the tail behind the unexamined ones.
    const int rawCount = TRACEListCount(raw);
    // Traces that cross themselves are cut into pieces once; the pieces are not examined again.
    for (int i = 0; status == KRT_OK && i < rawCount; ++i) {
        TraceNode* node = nullptr;
        LSTNodePop(&raw, &node);
        int crosses = 0;
        status = TRCQIsSelfIntersecting(node->trace, &crosses);
        if (status == KRT_OK && crosses) {
            TraceNode* loops = nullptr;
            ARRClear(crossings);
            status = TRCQSelfIntersections(node->trace, crossings);
            if (status == KRT_OK) status = TRCFIXSplitAtSelfIntersections(crossings, node->trace, &loops);
            if (status == KRT_OK) status = TRACEListDropDegenerate(&loops);
            // Pieces join the list even when a step above failed, so the TRACEListFree at the end
            // releases them.
            if (loops) LSTNodeConcat(loops, &raw);
            freeNode(node);
        } else {
            LSTNodeAppend(node, &raw);
        }
    }
    ARRFree(crossings);
    // Tests the count from before the cutting: pieces of a single raw trace were already parted at
    // its own crossings and need no mutual split.
    if (status == KRT_OK && raw && rawCount > 1) {
        status = TRCFIXSplitAtMutualIntersections(&raw);
        if (status == KRT_OK) status = TRACEListDropDegenerate(&raw);
    }
    double zero = 0.0;
    TOLGet(TOL_ZERO, &zero);
    // The joining gap is scaled from TOL_ZERO: a value of 1e-9 would give 1e-6.
    if (status == KRT_OK && raw) status = CHAINJoinTraces(1000.0 * zero, 1, &raw);

    const double minArea = std::max(tolerance * tolerance, smallAreaFloor());
    while (status == KRT_OK && raw) {
        TraceNode* node = nullptr;
        LSTNodePop(&raw, &node);
        Trace* loop = node->trace;
        // The status is not needed, since the closed test below drops a loop that the snap could
        // not close.
        if (!TRCQIsClosed(loop)) TRCFIXCloseBySnap(1e-7, loop);
        bool keep = false;
        double loopArea = 0.0;
        if (TRCQIsClosed(loop) && TRACEGetArea(loop, &loopArea) == KRT_OK && loopArea > minArea) {
            // A loop that touches the source cuts into the offset band; a failed test drops it too.
            int cross = 0;
            keep = TRCQTracesCross(1e-6, loop, source, &cross) == KRT_OK && !cross;
        }
        if (keep)
            LSTNodeAppend(node, result);
        else
            freeNode(node);
    }
    // After a failure the loop above did not run, and the traces still in raw are released here.
    TRACEListFree(&raw);
    return status;
}

int OFFSETDropLoopsOffDistance(double distance, double tolerance, Trace* working, TraceNode** loops)
{
    if (!loops) return KRT_ERR_ARG;
    return filterLoops(loops, [&](TraceNode* node, TraceNode*, bool* keep) -> int {
        int accepted = 0;
        const int status = OFFSETLoopAtDistance(distance, tolerance, working, node->trace, &accepted);
        *keep = accepted != 0;
        return status;
    });
}

// Narrows the candidates in three passes: distance from the working copy, then turn and area, then
// nesting. The order lets the pairwise nesting tests run on few loops, and keeps loops already
// refused from ruling out good ones.
int OFFSETSelectInnerLoops(double distance, double tolerance, Trace* working, TraceNode** loops)
{
    if (!loops || !working) return KRT_ERR_ARG;
    if (!*loops) return KRT_OK;
    int status = OFFSETDropLoopsOffDistance(distance, tolerance, working, loops);
    if (status != KRT_OK || !*loops) return status;
    double workingArea = 0.0;
    TRACEGetArea(working, &workingArea);
    // Drops loops that turn as -1 and those whose area is not below the working copy's.
    status = filterLoops(loops, [&](TraceNode* node, TraceNode*, bool* keep) -> int {
        double area = 0.0;
        *keep = turnOf(node->trace) != -1 && TRACEGetArea(node->trace, &area) == KRT_OK && area < workingArea;
        return KRT_OK;
    });
    // A lone loop is returned on the distance, turn and area tests alone; nesting and lying inside
    // the working copy are tested from two loops on.
    if (status != KRT_OK || TRACEListCount(*loops) < 2) return status;
    // A loop that encloses another is no offset of the working copy's inside.
    return filterLoops(loops, [&](TraceNode* q, TraceNode* others, bool* keep) -> int {
        *keep = false;
        int where = 0, back = 0;
        TraceNode* r = others;
        // The count ends the walk, not a null next; with no others left r is never read.
        for (int n = TRACEListCount(others); n > 0; --n, r = r->next) {
            int step = inside(r->trace, q->trace, &where);
            if (step == KRT_OK && where == -1) step = inside(q->trace, r->trace, &back);
            if (step != KRT_OK) return step;
            // q goes when r lies inside it, or when the first answer was -1 and the swapped
            // question does not place q inside r.
            if (where == 1 || (where == -1 && back != 1)) return KRT_OK;
        }
        const int step = inside(q->trace, working, &where);
        *keep = where == 1;
        return step;
    });
}

// Two passes: the first leaves the outermost loops among those not turning as 1, the second
// settles the loops that do. Loops turning as 1 pass the first untested, because whether they are
// holes depends on which outer loops remain.
int OFFSETSelectOuterLoops(double distance, double tolerance, Trace* working, TraceNode** loops)
{
    if (!loops || !working) return KRT_ERR_ARG;
    if (!*loops) return KRT_OK;
    int status = filterLoops(loops, [&](TraceNode* q, TraceNode* others, bool* keep) -> int {
        *keep = true;
        if (turnOf(q->trace) == 1) return KRT_OK;
        int where = 0, back = 0;
        int step = inside(working, q->trace, &where);
        // An outer loop has to have some relation to the working copy; 0 means none, and the loop
        // goes.
        if (step != KRT_OK || where == 0) {
            *keep = false;
            return step;
        }
        TraceNode* r = others;
        for (int n = TRACEListCount(others); n > 0; --n, r = r->next) {
            step = inside(q->trace, r->trace, &where);
            if (step == KRT_OK && where == -1) step = inside(r->trace, q->trace, &back);
            if (step != KRT_OK) return step;
            // The reverse of the test in OFFSETSelectInnerLoops: here the loop that lies inside
            // another is dropped and the enclosing one stays.
            if (where == 1 || (where == -1 && back != 1)) {
                *keep = false;
                return KRT_OK;
            }
        }
        return KRT_OK;
    });
    if (status != KRT_OK || TRACEListCount(*loops) < 2) return status;
    // A hole stays when it lies inside an outer loop and at the distance from the working copy.
    return filterLoops(loops, [&](TraceNode* q, TraceNode* others, bool* keep) -> int {
        const int sense = turnOf(q->trace);
        *keep = sense == -1;
        if (*keep) return KRT_OK;
        bool candidate = false;
        TraceNode* r = others;
        for (int n = TRACEListCount(others); n > 0; --n, r = r->next) {
            int where = 0;
            const bool same = turnOf(r->trace) == sense;
            // The question depends on the turn: for a loop of the same turn, whether it lies
            // inside q; for one of the other turn, whether q lies inside it.
            const int step = same ? inside(r->trace, q->trace, &where) : inside(q->trace, r->trace, &where);
            if (step != KRT_OK) return step;
            if (where == 1) {
                // The first hit decides. A q turning as 1 inside an outer loop turning as -1
                // becomes a candidate; a q that encloses a loop of its own turn does not.
                candidate = !same;
                break;
            }
        }
        if (!candidate) return KRT_OK;
        int accepted = 0;
        const int step = OFFSETLoopAtDistance(distance, tolerance, working, q->trace, &accepted);
        *keep = accepted != 0;
        return step;
    });
}

// Sends open traces and tiny loops to their own functions, then tries up to four simplifications
// with the own method, and turns to the Voronoi offset only when that yields no usable loops.
int OFFSETOffsetRegion(int side, double distance, double tolerance, const double* maxSimplify, Trace* source,
                       TraceNode** result)
{
    if (!result) return KRT_ERR_ARG;
    TRACEListFree(result);
    if (!source) return KRT_OK;
    if (!TRCQIsClosed(source)) return OFFSETOffsetOpenTrace(side, distance, tolerance, maxSimplify, source, result);
    double area = 0.0;
    int status = TRACEGetArea(source, &area);
    if (status != KRT_OK) return status;
    const double floor = smallAreaFloor();
    if (area < floor) return OFFSETOffsetSmallLoop(side, distance, tolerance, maxSimplify, source, result);

    const OffsetDebugFiles files = OFFSETDebugFiles();
    if (files.region) {
        KRTDebugDrawTraceDefault(source);
        // The status is ignored: a dump that cannot be written does not stop the offset.
        RGNFILEAppendTrace(files.region, source);
    }
    const double r = firstSimplify(tolerance, maxSimplify);
    const double minArea = std::max(r * r, floor);
    Trace* copy = nullptr;
    status = workingCopy(source, maxSimplify ? r : 0.0, side == 0, &copy);
    // Taken once from the first copy and used for all attempts. A source turning as 1 is reversed
    // for side 0, so its copy turns as -1 and the outer selection applies; for the other side it
    // stays 1 and the inner one does.
    const int sense = status == KRT_OK ? turnOf(copy) : 0;
    double k = 3.0;
    for (int attempt = 1; status == KRT_OK && attempt <= 4; ++attempt) {
        double copyArea = 0.0;
        status = TRACEGetArea(copy, &copyArea);
        // Too small for any loop at this simplification: no offset, and the fallback would find none either.
        if (status == KRT_OK && minArea > copyArea) {
            LSTDestroy(&copy);
            return KRT_OK;
        }
        if (status == KRT_OK) status = OFFSETOffsetCore(0, distance, tolerance, nullptr, copy, result);
        if (status == KRT_OK) status = OFFSETDropTracesByArea(minArea, nullptr, result);
        if (status == KRT_OK) {
            status = sense == -1 ? OFFSETSelectOuterLoops(distance, tolerance, copy, result)
                                 : OFFSETSelectInnerLoops(distance, tolerance, copy, result);
        }
        if (status != KRT_OK || *result || attempt == 4) break;
        LSTDestroy(&copy);
        status = workingCopy(source, k * r, side == 0, &copy);
        k *= 3.0;
    }
    LSTDestroy(&copy);
    // A failed step returns its status here; the fallback is for an empty outcome, not for errors.
    if (status != KRT_OK) return status;
    // One open trace discards the whole result, so the fallback replaces all of it and the two
    // methods are never mixed.
    if (anyOpen(*result)) TRACEListFree(result);
    if (!*result) {
        // Works on the source itself, not on a simplified or reversed copy, and so is given side.
        status = VDOFFOffsetBoundary(side, distance, tolerance, r, source, result);
        // Where the offset shrinks to the medial axis the fallback traces it out and back: held to the own floor.
        if (status == KRT_OK) status = OFFSETDropTracesByArea(minArea, nullptr, result);
        if (status != KRT_OK || !*result) return status;
    }
    // The fallback's loops run as the own method's do, so one reversal serves both.
    if (side == 0) status = TRACEListReverse(*result);
    if (files.region) KRTDebugDrawTraceListDefault(*result);
    return status;
}

int OFFSETOffsetOpenTrace(int side, double distance, double tolerance, const double* maxSimplify, Trace* source,
                          TraceNode** result)
{
    return openTrace(false, side, distance, tolerance, maxSimplify, source, result);
}

// Unlike OFFSETOffsetOpenTrace, cap points stay in the pieces and degenerate pieces are not
// removed.
int OFFSETOffsetOpenTraceCapped(int side, double distance, double tolerance, const double* maxSimplify, Trace* source,
                                TraceNode** result)
{
    return openTrace(true, side, distance, tolerance, maxSimplify, source, result);
}

int OFFSETOffsetSmallLoop(int side, double distance, double tolerance, const double*, Trace* source, TraceNode** result)
{
    if (!result) return KRT_ERR_ARG;
    TRACEListFree(result);
    if (!source) return KRT_OK;
    if (!TRCQIsClosed(source)) return KRT_ERR_ARG;
    // The tolerance stands in for r and maxSimplify is ignored: the first attempt is unsimplified,
    // the others use 3, 9 and 27 times the tolerance. There is no Voronoi fallback, so the result
    // may be empty with KRT_OK.
    int status = loopAttempts(false, side, distance, tolerance, tolerance, 0.0, source, result);
    if (status == KRT_OK && *result && side == 0) status = TRACEListReverse(*result);
    return status;
}
