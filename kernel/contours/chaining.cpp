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

// Joins the chain's branches into its first branch's trace.
int joinChain(ChainLink* chain)
{
    for (ChainLink* link = chain->next; link != chain; link = link->next) {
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
