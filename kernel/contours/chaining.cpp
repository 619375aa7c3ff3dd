// Joining the traces of a list into chains through the endpoint graph, and
// rebuilding the list from the chains.

#include "kernel/contours/chaining.h"

#include <cstdlib>

#include "kernel/curves/trace_clean.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"

namespace {

ChainLink* chainAt(PtrArray* chains, int i) { return static_cast<ChainLink*>(chains->slots[i]); }

// New list nodes, one per chain, made before the caller's list is touched; -7 with none kept.
int newNodes(int count, TraceNode*** out)
{
    TraceNode** nodes = static_cast<TraceNode**>(calloc(count > 0 ? count : 1, sizeof(TraceNode*)));
    if (!nodes) return KRT_ERR_NOMEM;
    for (int i = 0; i < count; ++i) {
        nodes[i] = static_cast<TraceNode*>(calloc(1, sizeof(TraceNode)));
        if (!nodes[i]) {
            for (int j = 0; j < i; ++j) free(nodes[j]);
            free(nodes);
            return KRT_ERR_NOMEM;
        }
        nodes[i]->next = nodes[i]->prev = nodes[i];
    }
    *out = nodes;
    return KRT_OK;
}

// Asks for the records a join will touch, a few links ahead of it: each join chases pointers from the link to the
// branch, its twin and nodes, and the trace with its end nodes, and with many traces these lie far beyond the caches.
// Requested in stages, so that each stage reads only what an earlier one has brought in. A stage stops at the ring's
// last link: the branches behind the join are freed already.
class JoinPrefetch {
public:
    explicit JoinPrefetch(ChainLink* chain) : last_(chain->prev)
    {
        for (int k = 0; k < kStages; ++k) {
            stage_[k] = chain;
            for (int i = 0; i < kAhead[k]; ++i) stage_[k] = onward(stage_[k]);
        }
    }

    // Asks for the records of the links ahead and moves every stage one link on.
    void step()
    {
        __builtin_prefetch(stage_[0]->branch, 1);
        const ChainBranch* b = stage_[1]->branch;
        __builtin_prefetch(b->trace, 1);
        __builtin_prefetch(b->twin, 1);
        __builtin_prefetch(b->startnode, 1);
        const Trace* trace = stage_[2]->branch->trace;
        if (trace) __builtin_prefetch(trace->head, 1);
        trace = stage_[3]->branch->trace;
        if (trace && trace->head) __builtin_prefetch(trace->head->prev, 1);
        for (ChainLink*& link : stage_) link = onward(link);
    }

private:
    static constexpr int kStages = 4;
    static constexpr int kAhead[kStages] = {16, 11, 6, 3};
    ChainLink* onward(ChainLink* link) const { return link == last_ ? link : link->next; }

    ChainLink* last_;
    ChainLink* stage_[kStages];
};

// Joins the chain's branches into its first branch's trace.
int joinChain(ChainLink* chain)
{
    if (chain->next == chain) return KRT_OK;
    JoinPrefetch ahead(chain);
    for (ChainLink* link = chain->next; link != chain; link = link->next) {
        ahead.step();
        const int status = CHAINJoinBranches(chain->branch, link->branch);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

// The walk of CHAINJoinTraces: the turn preference for the next chooser, the start cursors for the start chooser.
struct TurnWalk {
    int leftturns;
    ChainStarts starts;
};

void startOpenFirst(void* context, ChainNode*, ChainNode** node, ChainBranch** branch)
{
    CHAINStartsNext(&static_cast<TurnWalk*>(context)->starts, node, branch);
}

void nextByTurn(void* context, ChainBranch* current, ChainBranch** next)
{
    CHAINNextByTurn(&static_cast<TurnWalk*>(context)->leftturns, current, next);
}

} // namespace

int CHAINChainsToTraceList(PtrArray* chains, TraceNode** list)
{
    if (!chains) return KRT_OK;
    if (!list) return KRT_ERR_ARG;
    TraceNode** nodes = nullptr;
    int status = newNodes(chains->count, &nodes);
    if (status != KRT_OK) return status;
    for (int i = 0; i < chains->count && status == KRT_OK; ++i) status = joinChain(chainAt(chains, i));
    if (status != KRT_OK) {
        for (int i = 0; i < chains->count; ++i) free(nodes[i]);
        free(nodes);
        return status;
    }
    // The chains hold every trace now; the old nodes go, their traces stay.
    LSTNodeFreeAll(list);
    for (int i = 0; i < chains->count; ++i) {
        ChainLink* chain = chainAt(chains, i);
        nodes[i]->trace = chain->branch->trace;
        chain->branch->trace = nullptr;
        chain->branch->twin->trace = nullptr;
        LSTNodeAppend(nodes[i], list);
    }
    free(nodes);
    CHAINFreeChains(chains);
    return KRT_OK;
}

void CHAINFreeChains(PtrArray* chains)
{
    if (!chains) return;
    for (int i = 0; i < chains->count; ++i) {
        ChainLink* ring = chainAt(chains, i);
        LSTNodeFreeAll(&ring);
    }
    ARRPtrClear(chains);
}

int CHAINJoinTraces(double tol, int leftturns, TraceNode** list)
{
    if (!list) return KRT_ERR_ARG;
    if (!*list) return KRT_OK;
    const int n = TRACEListCount(*list);
    PtrArray *path = nullptr, *chains = nullptr;
    int status = ARRPtrCreate(n, 10, &path);
    if (status == KRT_OK) status = ARRPtrCreate(n, 10, &chains);
    ChainNode* graph = nullptr;
    if (status == KRT_OK) status = CHAINBuildGraph(*list, &graph);
    if (status == KRT_OK) status = CHAINMergeNodes(tol, &graph);
    // The walk chooses its starts as CHAINStartOpenFirst does, through cursors that never rescan the graph.
    TurnWalk walk{leftturns, ChainStarts{}};
    if (status == KRT_OK) status = CHAINStartsBuild(graph, &walk.starts);
    if (status == KRT_OK) status = CHAINWalkGraph(&walk, startOpenFirst, nextByTurn, &graph, path, chains);
    if (status == KRT_OK) status = CHAINChainsToTraceList(chains, list);
    CHAINStartsFree(&walk.starts);
    CHAINFreeGraph(&graph);
    CHAINFreeChains(chains);
    ARRPtrFree(path);
    ARRPtrFree(chains);
    return status;
}

int CHAINJoinTraceList(double tol, TraceNode** list)
{
    if (!list) return KRT_ERR_ARG;
    if (!*list) return KRT_OK;
    TraceNode* empty = nullptr;
    int status = TRACEListSeparateEmpty(list, &empty);
    if (status == KRT_OK) status = CHAINJoinTraces(tol, 0, list);
    // The set-aside traces come back at the end whatever happened, so that none is lost.
    LSTNodeConcat(empty, list);
    return status;
}
