// The endpoint graph of the chaining: building it from a trace list, merging
// nodes within a tolerance, joining branches and freeing it.

#include <cstdlib>
#include <initializer_list>

#include "kernel/contours/chaining.h"
#include "kernel/foundation/point_math.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"

namespace {

// Adds one trace to the graph: two nodes of its own and a branch pair; -7 with nothing added.
int addTrace(Trace* trace, ChainNode** nodes)
{
    Point3 start{}, end{}, tangent{};
    TRACEGetPointTangent(0, trace, &start, &tangent);
    TRACEGetPointTangent(1, trace, &end, &tangent);
    ChainNode* from = static_cast<ChainNode*>(calloc(1, sizeof(ChainNode)));
    ChainNode* to = static_cast<ChainNode*>(calloc(1, sizeof(ChainNode)));
    if (!from || !to || CHAINLinkBranchPair(trace, from, to) != KRT_OK) {
        free(from);
        free(to);
        return KRT_ERR_NOMEM;
    }
    from->next = from->prev = from;
    to->next = to->prev = to;
    from->pt = start;
    to->pt = end;
    LSTNodeAppend(from, nodes);
    LSTNodeAppend(to, nodes);
    return KRT_OK;
}

// Every branch of the ring gets the node as its end (or start) node, on both members of its pair.
void redirect(ChainBranch* ring, ChainNode* node, bool asEnd)
{
    if (!ring) return;
    ChainBranch* b = ring;
    do {
        if (asEnd)
            b->endnode = b->twin->endnode = node;
        else
            b->startnode = b->twin->startnode = node;
        b = b->next;
    } while (b != ring);
}

// Moves b's branches to a; b is left empty and marked merged.
void mergeInto(ChainNode* a, ChainNode* b)
{
    redirect(b->inbranches, a, true);
    redirect(b->outbranches, a, false);
    LSTNodeConcat(b->inbranches, &a->inbranches);
    LSTNodeConcat(b->outbranches, &a->outbranches);
    b->inbranches = b->outbranches = nullptr;
    b->merged = 1;
}

} // namespace

int CHAINBuildGraph(TraceNode* first, ChainNode** nodes)
{
    if (!nodes) return KRT_ERR_ARG;
    ChainNode* graph = nullptr;
    TraceNode* node = first;
    if (node) do {
            if (node->trace) {
                const int status = addTrace(node->trace, &graph);
                if (status != KRT_OK) {
                    CHAINFreeGraph(&graph);
                    return status;
                }
            }
            node = node->next;
        } while (node != first);
    *nodes = graph;
    return KRT_OK;
}

int CHAINMergeNodes(double tol, ChainNode** nodes)
{
    if (!nodes) return KRT_ERR_ARG;
    ChainNode* head = *nodes;
    if (!head) return KRT_OK;
    // Each comparison is made against the surviving node's own position, so merges never chain through b.
    for (ChainNode* a = head;; a = a->next) {
        if (!a->merged)
            for (ChainNode* b = a->next; b != head; b = b->next)
                if (!b->merged && ptDistXY(a->pt, b->pt) <= tol) mergeInto(a, b);
        if (a->next == head) break;
    }
    ChainNode* rebuilt = nullptr;
    ChainNode* n = nullptr;
    while (LSTNodePop(nodes, &n) == KRT_OK) {
        if (n->merged)
            free(n);
        else
            LSTNodeAppend(n, &rebuilt);
    }
    *nodes = rebuilt;
    return KRT_OK;
}

int CHAINJoinBranches(ChainBranch* first, ChainBranch* next)
{
    if (!first || !next) return KRT_ERR_ARG;
    if (first->trace == next->trace) return KRT_OK;
    Trace* moved = next->trace;
    const int status = LSTMergeInto(&moved, &first->trace);
    if (status != KRT_OK) return status;
    ChainNode* junction = first->endnode;
    ChainBranch* oldTwin = first->twin;
    ChainBranch* nextTwin = next->twin;
    LSTNodeUnlink(next, &next->startnode->outbranches);
    LSTNodeUnlink(oldTwin, &junction->inbranches);
    first->endnode = next->endnode;
    nextTwin->startnode = first->startnode;
    nextTwin->trace = first->trace;
    first->twin = nextTwin;
    nextTwin->twin = first;
    free(next);
    free(oldTwin);
    return KRT_OK;
}

void CHAINFreeGraph(ChainNode** nodes)
{
    if (!nodes) return;
    ChainNode* n = nullptr;
    while (LSTNodePop(nodes, &n) == KRT_OK) {
        LSTNodeFreeAll(&n->inbranches);
        LSTNodeFreeAll(&n->outbranches);
        free(n);
    }
    *nodes = nullptr;
}

int CHAINLinkBranchPair(Trace* trace, ChainNode* from, ChainNode* to)
{
    ChainBranch* out = static_cast<ChainBranch*>(calloc(1, sizeof(ChainBranch)));
    ChainBranch* in = static_cast<ChainBranch*>(calloc(1, sizeof(ChainBranch)));
    if (!out || !in) {
        free(out);
        free(in);
        return KRT_ERR_NOMEM;
    }
    for (ChainBranch* b : {out, in}) {
        b->next = b->prev = b;
        b->trace = trace;
        b->startnode = from;
        b->endnode = to;
    }
    out->twin = in;
    in->twin = out;
    LSTNodeAppend(out, &from->outbranches);
    LSTNodeAppend(in, &to->inbranches);
    return KRT_OK;
}
