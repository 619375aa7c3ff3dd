// Walking the endpoint graph into chains: where a walk starts, which branch
// continues it at a junction, and the cut of a walk that closes on itself.

#include <cmath>
#include <cstdlib>

#include "kernel/contours/chaining.h"
#include "kernel/foundation/point_math.h"
#include "kernel/curves/trace_closest.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/vector.h"

namespace {

constexpr double kZero = 1e-14;
constexpr double kApart = 1e-6;

void setUsed(ChainBranch* b, int16_t used) { b->used = b->twin->used = used; }

void setUsedPath(PtrArray* path, int from, int to, int16_t used)
{
    for (int i = from; i < to; ++i) setUsed(static_cast<ChainBranch*>(path->slots[i]), used);
}

// Calls visit(branch) on the node's start candidates in one pass of the start choice, in ring order, until it
// returns true (then returns true): pass 0 the out-branch of a free start of an open chain (one way out, none in),
// pass 1 that of a pass-through node (one way out, one in), pass 2 every out-branch.
template <typename Visit>
bool startCandidates(ChainNode* n, int pass, Visit visit)
{
    ChainBranch* outs = n->outbranches;
    if (!outs) return false;
    if (pass == 2) return LSTFindNode(outs, visit) != nullptr;
    const bool oneOut = outs->next == outs;
    const bool ins = n->inbranches != nullptr, oneIn = ins && n->inbranches->next == n->inbranches;
    return oneOut && (pass == 0 ? !ins : oneIn) && visit(outs);
}

// Whether some branch leaving the node is used: only then can a branch of the path start there, since every pair
// of the path is marked used and its out-member sits in the ring of the node it starts from.
bool anyUsed(ChainBranch* ring)
{
    return LSTFindNode(ring, [](const ChainBranch* b) { return b->used != 0; }) != nullptr;
}

// The closure test after the walk reached the end of the path's last branch: true when it closes a loop.
bool closesLoop(void* context, ChainNextFn next, PtrArray* path)
{
    ChainBranch* current = static_cast<ChainBranch*>(path->slots[path->count - 1]);
    // Most steps reach a node the path has not left from; the scan below would cost the path's length each time.
    if (!anyUsed(current->endnode->outbranches)) return false;
    for (int i = 0; i < path->count; ++i) {
        ChainBranch* begin = static_cast<ChainBranch*>(path->slots[i]);
        if (begin->startnode != current->endnode) continue;
        // Would the walk, free to reuse its own path, go on along the branch that began here?
        setUsedPath(path, 0, path->count, 0);
        ChainBranch* answer = nullptr;
        next(context, current, &answer);
        setUsedPath(path, 0, path->count, 1);
        if (answer && answer != begin) continue;
        // The lead-in before the loop goes back to the free branches.
        setUsedPath(path, 0, i, 0);
        ARRPtrDropThrough(path, i - 1);
        return true;
    }
    return false;
}

// A ring of links holding the path's branches in order; -7 with nothing made.
int linkRing(PtrArray* path, ChainLink** ring)
{
    *ring = nullptr;
    for (int i = 0; i < path->count; ++i) {
        ChainLink* link = static_cast<ChainLink*>(calloc(1, sizeof(ChainLink)));
        if (!link) {
            LSTNodeFreeAll(ring);
            return KRT_ERR_NOMEM;
        }
        link->next = link->prev = link;
        link->branch = static_cast<ChainBranch*>(path->slots[i]);
        LSTNodeAppend(link, ring);
    }
    return KRT_OK;
}

// Walks one chain from the branch into the path.
int walkChain(void* context, ChainNextFn next, ChainBranch* branch, PtrArray* path)
{
    ChainBranch* current = branch;
    for (;;) {
        const int status = ARRPtrAppend(current, path);
        if (status != KRT_OK) return status;
        if (closesLoop(context, next, path)) return KRT_OK;
        ChainBranch* following = nullptr;
        next(context, current, &following);
        if (!following) return KRT_OK;
        setUsed(following, 1);
        current = following;
    }
}

// Middle of an element of S, for the side test: a line's midpoint, an arc's middle point.
bool elementMiddle(const TraceEle& ele, Point3* middle)
{
    if (ele.kind == TELE_LINE) {
        *middle = ptMid(ele.pts[0]->pos, ele.pts[1]->pos);
        return true;
    }
    if (ele.kind == TELE_ARC || ele.kind == TELE_CIRCLE) {
        *middle = ele.pts[1]->pos;
        return true;
    }
    return false;
}

// Side of L seen from S where S first departs from L by more than 1e-6: 1 left, -1 right, 0 never departs.
int sideOfLonger(Trace* shorter, Trace* longer)
{
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(shorter, &cursor, &ele)) {
        Point3 m{};
        if (!elementMiddle(ele, &m)) continue;
        Point3 d = pm::sub(m, ele.pts[0]->pos);
        const double len = pm::length(d);
        if (len <= kZero) continue;
        d = pm::scale(d, 1.0 / len);
        Point3 c{};
        double dist = 0.0, param = 0.0;
        TracePt *s0 = nullptr, *s1 = nullptr;
        RNode *n0 = nullptr, *n1 = nullptr;
        TRACEClosestPoint2D(&m, longer, &c, &dist, &param, &s0, &s1, &n0, &n1);
        if (dist <= kApart) continue;
        const double vx = (c.x - m.x) / dist, vy = (c.y - m.y) / dist;
        return d.x * vy - d.y * vx > 0.0 ? 1 : -1;
    }
    return 0;
}

} // namespace

int CHAINWalkGraph(void* context, ChainStartFn start, ChainNextFn next, ChainNode** nodes, PtrArray* path,
                   PtrArray* chains)
{
    if (!start || !next || !nodes || !path || !chains) return KRT_ERR_ARG;
    for (;;) {
        ChainNode* node = nullptr;
        ChainBranch* branch = nullptr;
        start(context, *nodes, &node, &branch);
        if (!node || !branch) return KRT_OK;
        setUsed(branch, 1);
        int status = walkChain(context, next, branch, path);
        ChainLink* ring = nullptr;
        if (status == KRT_OK) status = linkRing(path, &ring);
        if (status == KRT_OK && (status = ARRPtrAppend(ring, chains)) != KRT_OK) LSTNodeFreeAll(&ring);
        ARRPtrClear(path);
        if (status != KRT_OK) return status;
    }
}

void CHAINStartOpenFirst(void*, ChainNode* first, ChainNode** node, ChainBranch** branch)
{
    *node = nullptr;
    *branch = nullptr;
    for (int pass = 0; pass < 3 && !*branch; ++pass)
        *node = LSTFindNode(first, [pass, branch](ChainNode* n) {
            return startCandidates(n, pass, [branch](ChainBranch* b) {
                if (b->used) return false;
                *branch = b;
                return true;
            });
        });
}

int CHAINStartsBuild(ChainNode* first, ChainStarts* starts)
{
    *starts = ChainStarts{};
    // Counted first, so that each list is one block of its final size.
    LSTForEachNode(first, [starts](ChainNode* n) {
        for (ChainStartList& list : starts->passes)
            startCandidates(n, static_cast<int>(&list - starts->passes), [&list](ChainBranch*) {
                ++list.capacity;
                return false;
            });
    });
    for (ChainStartList& list : starts->passes) {
        list.starts = static_cast<ChainStart*>(malloc(sizeof(ChainStart) * (list.capacity + 1)));
        if (!list.starts) {
            CHAINStartsFree(starts);
            return KRT_ERR_NOMEM;
        }
    }
    LSTForEachNode(first, [starts](ChainNode* n) {
        for (ChainStartList& list : starts->passes)
            startCandidates(n, static_cast<int>(&list - starts->passes), [&list, n](ChainBranch* b) {
                list.starts[list.count++] = {n, b};
                return false;
            });
    });
    return KRT_OK;
}

void CHAINStartsNext(ChainStarts* starts, ChainNode** node, ChainBranch** branch)
{
    *node = nullptr;
    *branch = nullptr;
    for (ChainStartList& list : starts->passes) {
        while (list.cursor < list.count && list.starts[list.cursor].branch->used) ++list.cursor;
        if (list.cursor < list.count) {
            *node = list.starts[list.cursor].node;
            *branch = list.starts[list.cursor].branch;
            return;
        }
    }
}

void CHAINStartsFree(ChainStarts* starts)
{
    for (ChainStartList& list : starts->passes) free(list.starts);
    *starts = ChainStarts{};
}

void CHAINNextByTurn(void* context, ChainBranch* current, ChainBranch** next)
{
    *next = nullptr;
    const int leftturns = context ? *static_cast<int*>(context) : 0;
    ChainBranch* ring = current->endnode->outbranches;
    if (!ring || ring == current) return;
    if (ring->next == ring) {
        if (!ring->used) *next = ring;
        return;
    }
    ChainBranch* choice = nullptr;
    double best = 0.0, overlap = 0.0;
    bool overlapSeen = false;
    ChainBranch* b = ring;
    do {
        double angle = 0.0;
        if (!b->used && b->trace && CHAINTurnAngle(current, b, &angle) == KRT_OK) {
            if (!choice) {
                choice = b;
                best = angle;
            } else if (std::fabs(angle - best) <= kZero) {
                overlapSeen = true;
                overlap = angle;
            } else if (leftturns == 0 ? angle < best : angle > best) {
                choice = b;
                best = angle;
            }
        }
        b = b->next;
    } while (b != ring);
    if (overlapSeen && std::fabs(best - overlap) <= kZero) {
        // Branches leaving along the same tangent: decided by where they part.
        b = ring;
        do {
            double angle = 0.0;
            if (!b->used && b->trace && b != choice && CHAINTurnAngle(current, b, &angle) == KRT_OK &&
                std::fabs(angle - overlap) <= kZero)
                CHAINResolveOverlap(leftturns, current, b, &choice);
            b = b->next;
        } while (b != ring);
    }
    *next = choice;
}

int CHAINTurnAngle(ChainBranch* from, ChainBranch* to, double* angle)
{
    Point3 p{}, arriving{}, leaving{};
    TRACEGetPointTangent(1, from->trace, &p, &arriving);
    TRACEGetPointTangent(0, to->trace, &p, &leaving);
    double degrees = 0.0;
    VECAngleXY(&arriving, &leaving, nullptr, nullptr, &degrees);
    if (degrees <= kZero || std::fabs(degrees - 360.0) <= kZero)
        degrees = 0.0;
    else if (std::fabs(degrees - 180.0) <= kZero)
        degrees = 180.0;
    else if (degrees > 180.0)
        degrees -= 360.0;
    *angle = degrees;
    return KRT_OK;
}

void CHAINResolveOverlap(int leftturns, ChainBranch*, ChainBranch* candidate, ChainBranch** choice)
{
    double lc = 0.0, lb = 0.0;
    TRACEGetLength(candidate->trace, &lc);
    TRACEGetLength((*choice)->trace, &lb);
    const bool candidateShorter = lb > lc;
    Trace* shorter = candidateShorter ? candidate->trace : (*choice)->trace;
    Trace* longer = candidateShorter ? (*choice)->trace : candidate->trace;
    const int side = sideOfLonger(shorter, longer);
    if (side == 0) return;
    // The shorter trace turns off to the right of the longer when the longer lies to its left.
    const bool shorterTurnsRight = side > 0;
    const bool shorterWins = leftturns == 0 ? shorterTurnsRight : !shorterTurnsRight;
    if (shorterWins == candidateShorter) *choice = candidate;
}
