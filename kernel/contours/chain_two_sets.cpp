// Chaining two sets of traces into groups.

#include "kernel/contours/chain_two_sets.h"

#include <cstdlib>
#include <initializer_list>

#include "kernel/curves/trace_join.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"

namespace {

// Largest XY distance at which two trace ends count as the same node.
constexpr double kMergeTolerance = 1e-6;

enum class WalkKind { Alternating, Bridged };

// The first branch of the ring that is free and of the set.
ChainBranch* firstFreeOfSet(ChainBranch* ring, int set)
{
    // Ring order decides between several candidates, so the order of the input lists affects which
    // chain is formed.
    ChainBranch* b = ring;
    if (b) do {
            if (!b->used && b->set == set) return b;
            b = b->next;
        } while (b != ring);
    return nullptr;
}

// A trace is in the graph twice, as an outgoing branch at its start and an incoming one at its
// end. The choosers search both rings, so marking one member alone would let the trace be taken
// again from its other end.
void markUsed(ChainBranch* b)
{
    b->used = 1;
    b->twin->used = 1;
}

// Both rings are tagged because the members of a pair sit on different nodes: the outgoing one at
// the start, the incoming one at the end.
void setOfGraph(ChainNode* nodes, int set)
{
    ChainNode* n = nodes;
    if (n) do {
            for (ChainBranch* ring : {n->inbranches, n->outbranches}) {
                ChainBranch* b = ring;
                if (b) do {
                        b->set = set;
                        b = b->next;
                    } while (b != ring);
            }
            n = n->next;
        } while (n != nodes);
}

// Each list gets a graph of its own, which is tagged before it is concatenated, so the tag cannot
// reach branches of the other set. On failure the parts already added stay in the caller's graph,
// which the caller frees.
int addSet(PtrArray* lists, int set, ChainNode** nodes)
{
    for (int i = 0; i < lists->count; ++i) {
        ChainNode* part = nullptr;
        int status = CHAINBuildGraph(static_cast<TraceNode*>(lists->slots[i]), &part);
        if (status != KRT_OK) return status;
        setOfGraph(part, set);
        if (part) LSTNodeConcat(part, nodes);
    }
    return KRT_OK;
}

// Moves the branch's points into a new trace on a new tagged node at the end of the group's list.
int takeTrace(ChainBranch* branch, TraceNode** group)
{
    TraceNode* node = static_cast<TraceNode*>(calloc(1, sizeof(TraceNode)));
    if (!node) return KRT_ERR_NOMEM;
    // The node must be a ring of one before anything can fail, since the error path frees it as a
    // list.
    node->next = node->prev = node;
    int status = LSTCreate(static_cast<int>(sizeof(TracePt)), &node->trace);
    // The points are moved, not copied, so the input trace stays in its list but is empty
    // afterwards.
    if (status == KRT_OK && branch->trace) status = LSTMoveAll(branch->trace, node->trace);
    if (status != KRT_OK) {
        TRACEListFree(&node);
        return status;
    }
    node->stamp = branch->set == 0 ? CHAIN_TAG_FIRST_SET : CHAIN_TAG_SECOND_SET;
    LSTNodeAppend(node, group);
    return KRT_OK;
}

// The group takes over the list and the caller's pointer is cleared; if the allocation fails, the
// list stays with the caller.
int appendGroup(TraceNode** list, CutGroup** groups)
{
    CutGroup* group = static_cast<CutGroup*>(calloc(1, sizeof(CutGroup)));
    if (!group) return KRT_ERR_NOMEM;
    group->next = group->prev = group;
    group->traces = *list;
    *list = nullptr;
    LSTNodeAppend(group, groups);
    return KRT_OK;
}

// Walks one group from the start branch; the group's list gets the walked traces.
int walkGroup(WalkKind kind, ChainNextFn next, int* reverse, ChainBranch* current, TraceNode** group)
{
    ChainBranch* bridgeFrom = nullptr; // the last first-set branch taken after the start
    markUsed(current);
    while (true) {
        // The flag was set by the chooser that picked this branch. The points are turned before
        // they are moved, so the group's traces run head to tail.
        if (kind == WalkKind::Alternating && *reverse) LSTReverse(current->trace);
        int status = takeTrace(current, group);
        if (status != KRT_OK) return status;
        // Marked before the chooser runs, so that it cannot return the branch just taken.
        markUsed(current);
        ChainBranch* following = nullptr;
        next(reverse, current, &following);
        if (!following) return KRT_OK;
        // A rejected branch is not marked used, so it can still start a later group. In an
        // alternating walk the second-set trace leading to it has already joined this group and
        // stays there.
        if (kind == WalkKind::Bridged) {
            if (!CHAINIsBridgedPair(current, following)) return KRT_OK;
        } else if (following->set == 0) {
            if (bridgeFrom && !CHAINIsBridgedPair(bridgeFrom, following)) return KRT_OK;
            bridgeFrom = following;
        }
        current = following;
    }
}

// One group after another until the start chooser finds nothing; a loop, so the
// stack does not grow with the number of groups.
int walkGroups(WalkKind kind, ChainStartFn start, ChainNextFn next, ChainNode** nodes, CutGroup** groups)
{
    if (!start || !next || !nodes || !groups) return KRT_ERR_ARG;
    // Every group uses up at least its start branch, so with a chooser that returns only free
    // branches the loop comes to an end.
    while (true) {
        int reverse = 0;
        ChainNode* node = nullptr;
        ChainBranch* branch = nullptr;
        start(&reverse, *nodes, &node, &branch);
        if (!branch) return KRT_OK;
        TraceNode* list = nullptr;
        int status = walkGroup(kind, next, &reverse, branch, &list);
        if (status == KRT_OK && list) status = appendGroup(&list, groups);
        // Only the unfinished group is freed; groups appended earlier stay in the caller's ring.
        if (status != KRT_OK) {
            TRACEListFree(&list);
            return status;
        }
    }
}

int joinTwoSets(WalkKind kind, PtrArray* firstSet, PtrArray* secondSet, CutGroup** groups)
{
    ChainNode* nodes = nullptr;
    int status = CHAINBuildGraphTwoSets(firstSet, secondSet, &nodes);
    // Until this merge every trace has two nodes of its own and touches no other, so the walks
    // would find no neighbours.
    if (status == KRT_OK) status = CHAINMergeNodes(kMergeTolerance, &nodes);
    if (status == KRT_OK) {
        status = kind == WalkKind::Alternating
                     ? CHAINWalkAlternating(CHAINStartFirstSet, CHAINNextAlternating, &nodes, groups)
                     : CHAINWalkBridged(CHAINStartFirstSet, CHAINNextBridged, &nodes, groups);
    }
    // Frees nodes and branches only; the traces still belong to the input lists. It also runs
    // after a failure.
    CHAINFreeGraph(&nodes);
    return status;
}

// Whether the branch joins one of the two nodes.
bool touches(ChainNode* node, ChainBranch* a) { return node == a->startnode || node == a->endnode; }

// Counts second-set branches between the node and either end of a. Incoming branches are judged by
// their start and outgoing ones by their end, the far side in each case. Nodes are compared by
// address, which works because merging left one node per place.
int bridgesAt(ChainNode* node, ChainBranch* a)
{
    int count = 0;
    ChainBranch* b = node->inbranches;
    if (b) do {
            if (b->set == 1 && touches(b->startnode, a)) ++count;
            b = b->next;
        } while (b != node->inbranches);
    b = node->outbranches;
    if (b) do {
            if (b->set == 1 && touches(b->endnode, a)) ++count;
            b = b->next;
        } while (b != node->outbranches);
    return count;
}

} // namespace

int CHAINBuildGraphTwoSets(PtrArray* firstSet, PtrArray* secondSet, ChainNode** nodes)
{
    if (!firstSet || !secondSet || !nodes) return KRT_ERR_ARG;
    ChainNode* graph = nullptr;
    // The first set goes in first, so its nodes lead the ring and survive when they merge with
    // second-set nodes.
    int status = addSet(firstSet, 0, &graph);
    if (status == KRT_OK) status = addSet(secondSet, 1, &graph);
    if (status != KRT_OK) {
        CHAINFreeGraph(&graph);
        return status;
    }
    *nodes = graph;
    return KRT_OK;
}

void CHAINStartFirstSet(void*, ChainNode* first, ChainNode** node, ChainBranch** branch)
{
    *node = nullptr;
    *branch = nullptr;
    ChainNode* n = first;
    if (n) do {
            // Looking at outgoing branches is enough, as each trace has exactly one. The pick
            // follows node order and does not seek the beginning of a chain.
            ChainBranch* b = firstFreeOfSet(n->outbranches, 0);
            if (b) {
                *node = n;
                *branch = b;
                return;
            }
            n = n->next;
        } while (n != first);
}

void CHAINNextAlternating(void* reverse, ChainBranch* current, ChainBranch** next)
{
    int* flag = static_cast<int*>(reverse);
    *next = nullptr;
    if (current->set == 0) {
        ChainNode* n = current->endnode;
        ChainBranch* forward = firstFreeOfSet(n->outbranches, 1);
        ChainBranch* backward = firstFreeOfSet(n->inbranches, 1);
        // A second-set trace is taken only if a free first-set trace leaves its far end. Say A
        // ends at (1,0), B runs from (2,0) to (1,0) and C starts at (2,0): B arrives at A's end,
        // so it is the backward choice, the flag becomes 1 and C comes next.
        if (forward && firstFreeOfSet(forward->endnode->outbranches, 0)) {
            *next = forward;
            *flag = 0;
        } else if (backward && firstFreeOfSet(backward->startnode->outbranches, 0)) {
            *next = backward;
            *flag = 1;
        }
        return;
    }
    // Reversing the points did not change the graph, so for a trace walked backwards the far end
    // is still its start node. The flag is then cleared, because first-set traces are walked
    // forwards.
    ChainNode* n = *flag ? current->startnode : current->endnode;
    *flag = 0;
    *next = firstFreeOfSet(n->outbranches, 0);
}

void CHAINNextBridged(void*, ChainBranch* current, ChainBranch** next)
{
    *next = nullptr;
    if (current->set == 1) return;
    // Bridges are sought at the start of the current trace, and the next one also starts at the
    // bridge's far end, so the two lie side by side. The bridge itself is only looked across,
    // neither taken nor marked.
    ChainNode* n = current->startnode;
    ChainBranch* forward = firstFreeOfSet(n->outbranches, 1);
    ChainBranch* backward = firstFreeOfSet(n->inbranches, 1);
    if (forward) {
        *next = firstFreeOfSet(forward->endnode->outbranches, 0);
    } else if (backward) {
        *next = firstFreeOfSet(backward->startnode->outbranches, 0);
    }
}

int CHAINIsBridgedPair(ChainBranch* a, ChainBranch* b)
{
    if (!a || !b || b->set == 1) return 0;
    // Two traces side by side with one bridge between their starts and one between their ends give
    // 1 + 1 = 2 and pass; a bridge at one end only gives 1 and fails.
    const int count = bridgesAt(b->startnode, a) + bridgesAt(b->endnode, a);
    return count >= 2 ? 1 : 0;
}

int CHAINWalkAlternating(ChainStartFn start, ChainNextFn next, ChainNode** nodes, CutGroup** groups)
{
    return walkGroups(WalkKind::Alternating, start, next, nodes, groups);
}

int CHAINWalkBridged(ChainStartFn start, ChainNextFn next, ChainNode** nodes, CutGroup** groups)
{
    return walkGroups(WalkKind::Bridged, start, next, nodes, groups);
}

int CHAINJoinAlternating(PtrArray* firstSet, PtrArray* secondSet, CutGroup** groups)
{
    if (!firstSet || !secondSet || !groups) return KRT_ERR_ARG;
    // Of four lists, those at 1 and 3 are turned, in the caller's own data. This must come before
    // the graph is built, which reads each trace's direction from its end points.
    for (int i = 1; i < firstSet->count; i += 2) {
        TraceNode* list = static_cast<TraceNode*>(firstSet->slots[i]);
        if (list) TRACEListReverse(list);
    }
    return joinTwoSets(WalkKind::Alternating, firstSet, secondSet, groups);
}

int CHAINJoinBridged(int reverseFirstSet, PtrArray* firstSet, PtrArray* secondSet, CutGroup** groups)
{
    if (!firstSet || !secondSet || !groups) return KRT_ERR_ARG;
    // Turning the first set changes which ends are the start nodes, and so where the bridged walk
    // looks for its bridges.
    for (int i = 0; reverseFirstSet && i < firstSet->count; ++i) {
        TraceNode* list = static_cast<TraceNode*>(firstSet->slots[i]);
        if (list) TRACEListReverse(list);
    }
    return joinTwoSets(WalkKind::Bridged, firstSet, secondSet, groups);
}
