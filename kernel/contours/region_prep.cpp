#include "kernel/contours/region_prep.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "kernel/contours/chaining.h"
#include "kernel/curves/intersections.h"
#include "kernel/contours/self_intersections.h"
#include "kernel/curves/trace_close.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_copy.h"
#include "kernel/contours/trace_edits.h"
#include "kernel/contours/trace_simplify.h"
#include "kernel/curves/trace_box.h"
#include "kernel/curves/trace_clean.h"
#include "kernel/curves/trace_convert.h"
#include "kernel/curves/trace_join.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/foundation/work_crew.h"

namespace {

int appendTrace(Trace** trace, TraceNode** list)
{
    TraceNode* node = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
    if (!node) return KRT_ERR_NOMEM;
    node->next = node->prev = node;
    node->trace = *trace;
    *trace = nullptr;
    LSTNodeAppend(node, list);
    return KRT_OK;
}

// KRT_ERR_ABORTED once the running operation is aborted, else `status`. Each step over a trace of a hundred
// thousand corners takes some tens of milliseconds: an abort is seen between them.
int unlessAborted(int status) { return status == KRT_OK && KRTIsAborted() ? KRT_ERR_ABORTED : status; }

// Steps 1 to 5 on one input trace: copy, round, flatten, de-degenerate,
// simplify. *copy is null when the trace vanished.
int cleanCopy(int flags, double tol, Trace* source, Trace** copy)
{
    int status = unlessAborted(TRCFIXCopyTrace(source, copy));
    if (status != KRT_OK) return status;
    TRACERoundCoords(*copy);
    Box box{};
    TRACEGetBox(*copy, &box);
    if (!(flags & TRCFIX_PREP_KEEP_Z) && box.v[5] - box.v[2] > 1e-14) TRCFIXSetHeight(box.v[5], *copy);
    if (KRTIsAborted()) return KRT_ERR_ABORTED;
    if (!(flags & TRCFIX_PREP_KEEP_DEGENERATE)) {
        status = unlessAborted(TRACERemoveDegenerate(copy));
        if (status != KRT_OK || !*copy) return status;
    }
    if (tol != 0) status = TRCFIXSimplify(tol, 0, nullptr, *copy);
    return unlessAborted(status);
}

// Step 6: the copy, or the loops it is cut into, onto the chain list. An open
// curve that may stay open keeps its open pieces beside its loops.
int splitOnto(int flags, double tol, Trace** copy, TraceNode** chain)
{
    if (flags & TRCFIX_PREP_NO_SPLIT) return appendTrace(copy, chain);
    int crosses = 0;
    int status = TRCQIsSelfIntersecting(*copy, &crosses);
    if (status != KRT_OK) return status;
    if (!crosses) return appendTrace(copy, chain);
    TraceNode* loops = nullptr;
    const bool keepOpen = (flags & TRCFIX_PREP_ALLOW_OPEN) && !TRCQIsClosed(*copy);
    status = keepOpen ? TRCFIXSplitIntoLoopsKeepOpen(tol, copy, &loops) : TRCFIXSplitIntoLoops(tol, copy, &loops);
    LSTNodeConcat(loops, chain);
    if (*copy) LSTDestroy(copy);
    return status != KRT_OK ? KRT_ERR_SPLIT : KRT_OK;
}

// Snaps every trace of the list at tol; 1 when all are closed afterwards.
bool snapAll(double tol, TraceNode* list)
{
    bool closed = true;
    TraceNode* node = list;
    do {
        if (!TRCQIsClosed(node->trace)) TRCFIXCloseBySnap(tol, node->trace);
        closed = closed && TRCQIsClosed(node->trace);
        node = node->next;
    } while (node != list);
    return closed;
}

// Steps 8 and 9: close the chained traces, joining ends where one stays open.
int closeChain(int flags, TraceNode** chain)
{
    double arcTol = 0.001;
    TOLGet(TOL_ARC, &arcTol);
    bool stayedOpen = false;
    TraceNode* node = *chain;
    do {
        if (!TRCQIsClosed(node->trace)) TRCFIXCloseBySnap(arcTol, node->trace);
        stayedOpen = !TRCQIsClosed(node->trace);
        node = node->next;
    } while (!stayedOpen && node != *chain);
    if (!stayedOpen) return KRT_OK;
    const int status = TRACEJoinEnds(0.001, chain);
    if (status != KRT_OK) return status;
    if (flags & TRCFIX_PREP_ALLOW_OPEN) {
        snapAll(1e-6, *chain);
        return KRT_OK;
    }
    return snapAll(0.001, *chain) ? KRT_OK : KRT_ERR_OPEN_REGION;
}

// Steps 1 to 9 for one input trace, the result appended to *output.
int prepareOne(int flags, double tol, Trace* source, TraceNode** output)
{
    Trace* copy = nullptr;
    TraceNode* chain = nullptr;
    int status = cleanCopy(flags, tol, source, &copy);
    if (status == KRT_OK && copy) status = unlessAborted(splitOnto(flags, tol, &copy, &chain));
    if (status == KRT_OK && chain) status = unlessAborted(CHAINJoinTraces(1e-6, 0, &chain));
    if (status == KRT_OK && chain) status = closeChain(flags, &chain);
    if (status == KRT_OK)
        LSTNodeConcat(chain, output);
    else
        TRACEListFree(&chain);
    LSTDestroy(&copy);
    return status;
}

// A run of consecutive input traces, prepared in order into a list of its own.
struct PreparedRun {
    TraceNode* first = nullptr; // the run's first input node
    long count = 0;
    TraceNode* output = nullptr;
    int status = KRT_OK;
};

// Each trace is prepared on its own, so runs of them can be prepared on several threads; a thread is worth waking
// for a few milliseconds of work.
constexpr long kCornersPerThread = 4096;
constexpr int kRunsPerThread = 4; // a run with a large trace in it is then not left to one thread at the end

void prepareRun(int flags, double tol, PreparedRun* run)
{
    TraceNode* node = run->first;
    for (long k = 0; k < run->count && run->status == KRT_OK; ++k, node = node->next)
        run->status = prepareOne(flags, tol, node->trace, &run->output);
}

// The input cut into runs of about equal corner counts, as many as `runs` at the most; `counts` holds each trace's
// corners in input order, `corners` their sum.
std::vector<PreparedRun> cutIntoRuns(TraceNode* input, const std::vector<long>& counts, long corners, int runs)
{
    std::vector<PreparedRun> cut;
    cut.reserve(static_cast<size_t>(runs));
    long done = 0;
    TraceNode* node = input;
    for (const long count : counts) {
        const long made = static_cast<long>(cut.size());
        if (made == 0 || (made < runs && done * runs >= corners * made)) cut.push_back({node, 0});
        ++cut.back().count;
        done += count;
        node = node->next;
    }
    return cut;
}

} // namespace

int TRCFIXPrepareRegions(int flags, double tol, TraceNode* input, TraceNode** out)
{
    if (!input || !out) return KRT_ERR_ARG;
    std::vector<PreparedRun> runs;
    int helpers = 0;
    try {
        // A trace's corners are counted by walking them: once, here.
        std::vector<long> counts;
        long corners = 0;
        TraceNode* node = input;
        do {
            counts.push_back(LSTCount(node->trace));
            corners += counts.back();
            node = node->next;
        } while (node != input);
        helpers = CREWHelpersFor(corners, kCornersPerThread);
        runs = cutIntoRuns(input, counts, corners, helpers == 0 ? 1 : kRunsPerThread * (helpers + 1));
    } catch (const std::bad_alloc&) {
        return KRT_ERR_NOMEM;
    }
    CREWRunEach(static_cast<int>(runs.size()), helpers, [&](int k) { prepareRun(flags, tol, &runs[k]); });
    // The runs' lists joined in input order; the first failure in that order is the answer, as when one thread
    // prepares them all.
    TraceNode* output = nullptr;
    int status = KRT_OK;
    for (PreparedRun& run : runs) {
        if (status == KRT_OK) status = run.status;
        if (status == KRT_OK)
            LSTNodeConcat(run.output, &output);
        else
            TRACEListFree(&run.output);
    }
    if (status != KRT_OK) {
        TRACEListFree(&output);
        return status;
    }
    *out = output;
    return KRT_OK;
}
