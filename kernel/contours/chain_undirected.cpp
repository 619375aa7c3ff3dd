// Chaining through the point hash, walking traces in either direction.

#include "kernel/contours/chain_undirected.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "kernel/curves/trace_copy.h"
#include "kernel/curves/trace_clean.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

namespace {

// Joins traces end to end into chains, whichever way each one runs. Endpoints are looked up in a
// spatial hash so that matching ones share a graph node, and each trace becomes a pair of twin
// branches, one in its start node's outgoing ring, one in its end node's incoming ring. A walk
// picks a start, collects branches in a path and marks them used, flipping pairs it must take
// backwards. The path is then joined from the traces themselves, or copied with the originals
// listed beside the copy. Taking a trace clears it in both twins, which shows later steps what is
// left.
constexpr double kHashTolerance = 1e-6;
constexpr int kBucketWord = 2; // the bucket's list that holds its nodes

// Equal results need equal bit patterns, so values are narrowed to float after rounding; with
// decimals at 0 the narrowing is the only rounding.
unsigned bitsOf(double value, int decimals)
{
    float f = static_cast<float>(value);
    if (decimals > 0) f = static_cast<float>(TOLRoundDecimals(f, decimals));
    f += 0.0f; // -0 hashes as +0
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Both twins carry the flag because a later search may meet the pair in either node's ring.
void markUsed(ChainBranch* b, int16_t used)
{
    b->used = used;
    b->twin->used = used;
}

// The first branch of the ring that is not used and not `except`.
ChainBranch* firstFree(ChainBranch* ring, const ChainBranch* except = nullptr)
{
    return LSTFindNode(ring, [except](const ChainBranch* b) { return !b->used && b != except; });
}

int countOf(ChainBranch* ring) { return LSTNodeCount(ring); }

// Walks on from the branch already in the path until the chain ends or closes.
int walkOn(ChainBranch* current, PtrArray* path)
{
    // Ends because CHAINNextUndirected offers only unused branches and each one taken is marked
    // used at once.
    while (true) {
        int status = ARRPtrAppend(current, path);
        if (status != KRT_OK) return status;
        ChainNode* end = current->endnode;
        for (int i = 0; i < path->count; ++i) {
            // The scan includes the branch just added, so a trace whose ends share a node closes
            // on itself. Example: with A-B, B-C, C-B in the path, the end B matches the start of
            // slot 1; slot 0 is released and dropped, and the loop B-C, C-B remains.
            if (static_cast<ChainBranch*>(path->slots[i])->startnode != end) continue;
            // The chain closes at path[i]: the lead-in before it is released for later chains.
            for (int k = 0; k < i; ++k) markUsed(static_cast<ChainBranch*>(path->slots[k]), 0);
            if (i > 0) ARRPtrDropThrough(path, i - 1);
            return KRT_OK;
        }
        ChainBranch* next = nullptr;
        int reverse = 0;
        CHAINNextUndirected(current, &next, &reverse);
        if (!next) return KRT_OK;
        // The flip must come before the next round, which reads endnode as the far end of the
        // walk.
        if (reverse) CHAINFlipBranch(next);
        markUsed(next, 1);
        current = next;
    }
}

// A zero-filled list node linked to itself.
TraceNode* newListNode()
{
    TraceNode* node = static_cast<TraceNode*>(calloc(1, sizeof(TraceNode)));
    if (node) node->next = node->prev = node;
    return node;
}

// Appends the trace to the end of *joined (or makes it *joined); the trace is consumed.
int appendTrace(Trace** trace, Trace** joined)
{
    if (!*joined) {
        *joined = *trace;
        *trace = nullptr;
        return KRT_OK;
    }
    return LSTMergeInto(trace, joined);
}

// Joins the path's traces, reversed where walked backwards, into one new list node; the branches lose their traces.
int joinPath(PtrArray* path, TraceNode** result)
{
    TraceNode* node = newListNode();
    if (!node) return KRT_ERR_NOMEM;
    int status = KRT_OK;
    for (int i = 0; i < path->count && status == KRT_OK; ++i) {
        ChainBranch* b = static_cast<ChainBranch*>(path->slots[i]);
        Trace* trace = b->trace;
        // Cleared in both twins before joining, so collectUnwalked cannot hand out a trace that
        // has already gone into a chain.
        b->trace = b->twin->trace = nullptr;
        // The trace itself is turned only here; until then the flip has changed just the branch
        // pair.
        if (b->reversed) LSTReverse(trace);
        status = appendTrace(&trace, &node->trace);
        // Disposes of a trace that a failed append left behind; a trace handed over as the first
        // piece is already null here.
        LSTDestroy(&trace);
    }
    if (status != KRT_OK) {
        // Pieces already joined go with the node, while the path's later branches still hold their
        // traces.
        TRACEListFree(&node);
        return status;
    }
    LSTNodeAppend(node, result);
    return KRT_OK;
}

// A joined copy of the path into *joined, then one node per path trace, unreversed, into *chain.
int copyPath(PtrArray* path, TraceNode** joined, TraceNode** chain)
{
    TraceNode* node = newListNode();
    if (!node) return KRT_ERR_NOMEM;
    int status = KRT_OK;
    for (int i = 0; i < path->count && status == KRT_OK; ++i) {
        ChainBranch* b = static_cast<ChainBranch*>(path->slots[i]);
        Trace* copy = nullptr;
        status = TRCFIXCopyTrace(b->trace, &copy);
        if (status != KRT_OK) break;
        // Only the copy is turned, so the caller's own trace keeps its direction.
        if (b->reversed) LSTReverse(copy);
        status = appendTrace(&copy, &node->trace);
        LSTDestroy(&copy);
    }
    if (status != KRT_OK) {
        TRACEListFree(&node);
        return status;
    }
    LSTNodeAppend(node, joined);
    // A second loop, so the originals leave their branches only after the whole copy has
    // succeeded.
    for (int i = 0; i < path->count; ++i) {
        ChainBranch* b = static_cast<ChainBranch*>(path->slots[i]);
        TraceNode* link = newListNode();
        if (!link) return KRT_ERR_NOMEM;
        link->trace = b->trace;
        // Clearing the trace also stops CHAINWalkFromTrace from finding it again in its next
        // round.
        b->trace = b->twin->trace = nullptr;
        LSTNodeAppend(link, chain);
    }
    return KRT_OK;
}

// Frees the nodes of a list whose traces the graph walk has taken over.
void freeNodesOnly(TraceNode** list)
{
    LSTNodeFreeAll(list);
    *list = nullptr;
}

// The traces no walk has taken, back into a list (each sits in one outgoing member).
void collectUnwalked(ChainNode* nodes, TraceNode** list)
{
    LSTForEachNode(nodes, [list](ChainNode* n) {
        // Looking only at outgoing rings meets each pair once; a flip moves both twins, so this
        // holds for turned pairs too. The test is on the trace, not the used flag, because a
        // failed walk leaves branches marked used that still hold theirs.
        LSTForEachNode(n->outbranches, [list](ChainBranch* b) {
            if (!b->trace) return;
            TraceNode* node = newListNode();
            if (!node) {
                LSTDestroy(&b->trace);
            } else {
                node->trace = b->trace;
                LSTNodeAppend(node, list);
            }
            b->trace = b->twin->trace = nullptr;
        });
    });
}

} // namespace

// Gives a bucket from 0 to buckets - 1, and 0 for bad arguments. Example: tol 0.05 becomes 0.5,
// then 5, so coordinates are rounded to 2 decimals. A tol of 1 or more, or of 0 or less, gives 0
// decimals.
unsigned CHAINHashPointRounded(double tol, int buckets, const Point3* point)
{
    if (buckets < 1 || !point) return 0;
    int decimals = 0;
    while (tol > 0.0 && tol < 1.0 && decimals < 15) {
        tol *= 10.0;
        ++decimals;
    }
    const unsigned x = bitsOf(point->x, decimals), y = bitsOf(point->y, decimals), z = bitsOf(point->z, decimals);
    // The three quotients add up to less than a third of the unsigned range, so the sum cannot
    // wrap. Example: (1, 0, 0) with tol 1 has x bits 1065353216, which divided by 13 gives
    // 81950247, and modulo 81397 that is bucket 64865.
    return (x / 13u + y / 11u + z / 7u) % static_cast<unsigned>(buckets);
}

int CHAINFindOrAddNode(int buckets, double tol, SpatialGrid* hash, const Point3* point, ChainNode** node,
                       ChainNode** nodes)
{
    // The bucket number indexes the grid's cells, so buckets may not exceed ncells.
    if (!hash || !point || !node || !nodes || buckets < 1 || buckets > hash->ncells) return KRT_ERR_ARG;
    unsigned bucket = 0;
    // Tolerances up to 1e-6 use the grid's own hash and are raised to 1e-6 for the distance test.
    // One graph must be built with a single tol and bucket count, or equal points would be looked
    // up in different buckets.
    if (tol > kHashTolerance) {
        bucket = CHAINHashPointRounded(tol, buckets, point);
    } else {
        bucket = SGRIDHashPoint(static_cast<unsigned>(buckets), point);
        tol = kHashTolerance;
    }
    ChunkPtrArray** entries = &hash->cells[bucket].lists[kBucketWord];
    if (!*entries) {
        int status = ARRChunkPtrCreate(10, entries);
        if (status != KRT_OK) return status;
    }
    for (int i = 0; i < (*entries)->count; ++i) {
        ChainNode* candidate = static_cast<ChainNode*>(ARRChunkPtrGetAt(*entries, i));
        // The first node within tol wins, not the nearest, so the result depends on the order of
        // insertion.
        if (ptDist(candidate->pt, *point) <= tol) {
            *node = candidate;
            return KRT_OK;
        }
    }
    ChainNode* made = static_cast<ChainNode*>(calloc(1, sizeof(ChainNode)));
    if (!made) return KRT_ERR_NOMEM;
    made->next = made->prev = made;
    made->pt = *point;
    // Entered in the bucket before it joins the graph's list, so that on failure the node can be
    // freed with nothing pointing to it.
    int status = ARRChunkPtrAppend(made, *entries);
    if (status != KRT_OK) {
        free(made);
        return status;
    }
    LSTNodeAppend(made, nodes);
    *node = made;
    return KRT_OK;
}

int CHAINBuildHashedGraph(double tol, TraceNode* first, ChainNode** nodes)
{
    if (!nodes) return KRT_ERR_ARG;
    SpatialGrid* hash = nullptr;
    int status = SGRIDCreateHash(CHAIN_HASH_BUCKETS, &hash);
    if (status != KRT_OK) return status;
    ChainNode* graph = nullptr;
    // Stops at the first failure; list items without a trace add nothing to the graph.
    status = LSTForEachNodeWhileOk(first, [&](const TraceNode* item) -> int {
        if (!item->trace) return KRT_OK;
        Point3 start{}, end{}, tangent{};
        TRACEGetPointTangent(0, item->trace, &start, &tangent);
        TRACEGetPointTangent(1, item->trace, &end, &tangent);
        ChainNode* from = nullptr;
        ChainNode* to = nullptr;
        int result = CHAINFindOrAddNode(CHAIN_HASH_BUCKETS, tol, hash, &start, &from, &graph);
        if (result == KRT_OK) result = CHAINFindOrAddNode(CHAIN_HASH_BUCKETS, tol, hash, &end, &to, &graph);
        if (result == KRT_OK) {
            // A shared node moves to the endpoint added last but stays in its old bucket, so later
            // distance tests measure from the new position. For a trace whose ends share one node,
            // the end point stays.
            from->pt = start;
            to->pt = end;
            result = CHAINLinkBranchPair(item->trace, from, to);
        }
        return result;
    });
    // The grid is needed only while endpoints are matched; the nodes live on in the graph's own
    // list.
    SGRIDFree(&hash);
    if (status != KRT_OK) {
        CHAINFreeGraph(&graph);
        return status;
    }
    *nodes = graph;
    return KRT_OK;
}

// Expects the member in its end node's incoming ring. Example: for a trace from A to B, that
// member moves to B's outgoing ring and its twin from A's outgoing to A's incoming ring, and both
// then read start B, end A. Each must be unlinked before it is appended, since its links serve one
// ring at a time.
void CHAINFlipBranch(ChainBranch* branch)
{
    ChainNode* end = branch->endnode;
    ChainNode* start = branch->startnode;
    ChainBranch* twin = branch->twin;
    // Set on this member only, which is the one the walks put in the path and joinPath and
    // copyPath read.
    branch->reversed = 1;
    LSTNodeUnlink(branch, &end->inbranches);
    LSTNodeAppend(branch, &end->outbranches);
    branch->startnode = end;
    branch->endnode = start;
    LSTNodeUnlink(twin, &start->outbranches);
    LSTNodeAppend(twin, &start->inbranches);
    twin->startnode = end;
    twin->endnode = start;
}

void CHAINStartUndirected(ChainNode* first, ChainNode** node, ChainBranch** branch, int* reverse)
{
    *node = nullptr;
    *branch = nullptr;
    *reverse = 0;
    // Each pass scans all nodes before the next begins. Starting at free ends keeps open chains
    // whole; the last pass picks up what remains, such as closed loops whose nodes have two
    // branches each.
    for (int pass = 0; pass < 3 && !*branch; ++pass) {
        LSTFindNode(first, [&](ChainNode* n) {
            // Used branches count too, so a node keeps its kind when its branches are walked.
            const int outs = countOf(n->outbranches), ins = countOf(n->inbranches);
            ChainBranch* out = nullptr;
            ChainBranch* in = nullptr;
            if (pass == 0) {
                if (outs == 1 && ins == 0 && !n->outbranches->used)
                    out = n->outbranches;
                else if (outs == 0 && ins == 1 && !n->inbranches->used)
                    in = n->inbranches;
            } else if (pass == 2 || outs + ins > 2) {
                // An outgoing branch is preferred because it needs no flip.
                out = firstFree(n->outbranches);
                if (!out) in = firstFree(n->inbranches);
            }
            if (!out && !in) return false;
            *node = n;
            *branch = out ? out : in;
            *reverse = out ? 0 : 1;
            return true;
        });
    }
}

void CHAINNextUndirected(ChainBranch* current, ChainBranch** next, int* reverse)
{
    *next = nullptr;
    *reverse = 0;
    ChainNode* n = current->endnode;
    // The counts include used branches. Example: for A-B and C-B, node B has no way out and two
    // in, so C-B is taken backwards. With two ways out and one in, neither test holds and the
    // chain ends there.
    if (countOf(n->outbranches) == 1 && !n->outbranches->used) {
        *next = n->outbranches;
        return;
    }
    if (countOf(n->inbranches) == 2) {
        *next = firstFree(n->inbranches, current);
        if (*next) *reverse = 1;
    }
}

int CHAINWalkUndirected(ChainNode** nodes, PtrArray* path, TraceNode** result)
{
    if (!nodes || !path || !result) return KRT_ERR_ARG;
    *result = nullptr;
    while (true) {
        ChainNode* node = nullptr;
        ChainBranch* branch = nullptr;
        int reverse = 0;
        CHAINStartUndirected(*nodes, &node, &branch, &reverse);
        // The last start pass accepts every free branch, so finding none means the whole graph is
        // walked. Each round keeps at least one branch used, so the loop ends.
        if (!branch) return KRT_OK;
        if (reverse) CHAINFlipBranch(branch);
        markUsed(branch, 1);
        int status = walkOn(branch, path);
        if (status == KRT_OK && path->count > 0) status = joinPath(path, result);
        // Cleared before the status check, since walkOn searches the path from slot 0 and must not
        // meet branches of an earlier chain.
        ARRPtrClear(path);
        if (status != KRT_OK) return status;
    }
}

void CHAINFindTraceBranch(Trace* trace, ChainNode* first, ChainNode** node, ChainBranch** branch, int* reverse)
{
    *node = nullptr;
    *branch = nullptr;
    *reverse = 0;
    if (!trace) return;
    ChainBranch* b = nullptr; // the outgoing member that carries the trace
    ChainNode* n = LSTFindNode(first, [&](ChainNode* candidate) {
        // Matched by address, so an equal copy of the trace is not found.
        b = LSTFindNode(candidate->outbranches, [trace](const ChainBranch* member) { return member->trace == trace; });
        return b != nullptr;
    });
    if (!n) return;
    ChainNode* end = b->endnode;
    // Fewer than two branches means that only this trace reaches the node. A walk towards it would
    // stop at once, so it starts there and goes back through the trace instead.
    if (countOf(end->inbranches) + countOf(end->outbranches) < 2) {
        *node = end;
        *branch = b->twin;
        *reverse = 1;
    } else {
        *node = n;
        *branch = b;
    }
}

int CHAINWalkFromTrace(Trace* trace, ChainNode** nodes, PtrArray* path, TraceNode** joined, TraceNode** chain)
{
    if (!nodes || !path || !joined || !chain) return KRT_ERR_ARG;
    *joined = nullptr;
    *chain = nullptr;
    // A second walk happens only when the first closed a loop and dropped the trace with the
    // lead-in. The trace then still sits in its branch and gets a chain of its own, so the results
    // can hold more than one chain.
    while (true) {
        ChainNode* node = nullptr;
        ChainBranch* branch = nullptr;
        int reverse = 0;
        CHAINFindTraceBranch(trace, *nodes, &node, &branch, &reverse);
        if (!branch) return KRT_OK;
        if (reverse) CHAINFlipBranch(branch);
        markUsed(branch, 1);
        int status = walkOn(branch, path);
        if (status == KRT_OK && path->count > 0) status = copyPath(path, joined, chain);
        ARRPtrClear(path);
        if (status != KRT_OK) return status;
    }
}

int CHAINJoinTracesUndirected(double tol, TraceNode** list)
{
    if (!list) return KRT_ERR_ARG;
    if (!*list) return KRT_OK;
    PtrArray* path = nullptr;
    int status = ARRPtrCreate(TRACEListCount(*list), 10, &path);
    if (status != KRT_OK) return status;
    TraceNode* side = nullptr;
    TraceNode* joined = nullptr;
    ChainNode* graph = nullptr;
    // Very short traces are set aside first, so they add no nodes or branches to the graph.
    status = TRACEListSeparateEmpty(list, &side);
    if (status == KRT_OK) status = CHAINBuildHashedGraph(tol, *list, &graph);
    if (status == KRT_OK) {
        // From here the graph's walks own the list's traces.
        freeNodesOnly(list);
        status = CHAINWalkUndirected(&graph, path, &joined);
        // After a failed walk the list gets the chains finished so far followed by the traces
        // still in the graph.
        if (status != KRT_OK) collectUnwalked(graph, &joined);
        *list = joined;
        joined = nullptr;
    }
    // Put back after the list has been replaced, and on failure as well.
    if (side) LSTNodeConcat(side, list);
    CHAINFreeGraph(&graph);
    ARRPtrFree(path);
    return status;
}

int CHAINExtractChainOfTrace(double tol, Trace* trace, TraceNode** list, TraceNode** joined, TraceNode** chain)
{
    if (!list || !joined || !chain) return KRT_ERR_ARG;
    *joined = nullptr;
    *chain = nullptr;
    if (!*list) return KRT_OK;
    PtrArray* path = nullptr;
    int status = ARRPtrCreate(TRACEListCount(*list), 10, &path);
    if (status != KRT_OK) return status;
    TraceNode* side = nullptr;
    ChainNode* graph = nullptr;
    // A trace set aside here is not in the graph, so asking for its chain returns success with
    // both results null.
    status = TRACEListSeparateEmpty(list, &side);
    if (status == KRT_OK) status = CHAINBuildHashedGraph(tol, *list, &graph);
    if (status == KRT_OK) {
        TraceNode* copy = nullptr;
        TraceNode* links = nullptr;
        // Unlike the joining variant, the list keeps its nodes, so the chain nodes point to the
        // same traces as the list and must not free them. The results are handed over on failure
        // too, with whatever was made by then.
        status = CHAINWalkFromTrace(trace, &graph, path, &copy, &links);
        *joined = copy;
        *chain = links;
    }
    if (side) LSTNodeConcat(side, list);
    CHAINFreeGraph(&graph);
    ARRPtrFree(path);
    return status;
}
