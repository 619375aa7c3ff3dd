// Bounding-box tree over trace segments for nearest distance queries.

#include "kernel/curves/segment_tree.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "kernel/curves/segment.h"
#include "kernel/foundation/status.h"

namespace {

// Answers nearest-distance queries against the line elements of a set of traces. SEGTREEBuild
// counts and collects the segments, then BuildNode sorts them into nested boxes; SEGTREENearest
// walks those boxes nearest first and skips those beyond the best distance so far. End points are
// kept by address and boxes by value, so the traces must outlive the tree and their points must
// not move. Queries write the last winning segment into the tree, so a shared tree needs outside
// locking for concurrent queries.
constexpr int kLeafSize = 4;
constexpr double kFar = 1e10; // what the element walk reports without elements

void SegmentBox(const SegTree* t, int s, double lo[3], double hi[3])
{
    for (int k = 0; k < 3; ++k) {
        lo[k] = std::min((*t->a[s])[k], (*t->b[s])[k]);
        hi[k] = std::max((*t->a[s])[k], (*t->b[s])[k]);
    }
}

// The sum is twice the centre, which orders segments just as well.
double Centre(const SegTree* t, int s, int axis) { return (*t->a[s])[axis] + (*t->b[s])[axis]; }

// Builds the subtree over order[first .. first + count) and returns its node index.
int BuildNode(SegTree* t, int first, int count)
{
    // The slot is taken before the children are built, so the root is always node 0, where the
    // search starts.
    const int index = t->nnodes++;
    SegTreeNode node{{1e300, 1e300, 1e300}, {-1e300, -1e300, -1e300}, -1, -1, first, count};
    for (int k = first; k < first + count; ++k) {
        double lo[3], hi[3];
        SegmentBox(t, t->order[k], lo, hi);
        for (int c = 0; c < 3; ++c) {
            node.lo[c] = std::min(node.lo[c], lo[c]);
            node.hi[c] = std::max(node.hi[c], hi[c]);
        }
    }
    // Splitting by count always ends, even when all centres coincide: 5 segments become 2 and 3.
    // Neither half is empty, so n segments need at most 2n - 1 nodes. The split axis is x or y
    // only.
    if (count > kLeafSize) {
        const int axis = node.hi[0] - node.lo[0] >= node.hi[1] - node.lo[1] ? 0 : 1;
        int* begin = t->order + first;
        std::nth_element(begin, begin + count / 2, begin + count,
                         [t, axis](int x, int y) { return Centre(t, x, axis) < Centre(t, y, axis); });
        node.left = BuildNode(t, first, count / 2);
        node.right = BuildNode(t, first + count / 2, count - count / 2);
    }
    t->nodes[index] = node;
    return index;
}

// Squared distance from p to the box; 0 inside.
double BoxDistance2(const double lo[3], const double hi[3], const Point3& p)
{
    double s = 0.0;
    for (int c = 0; c < 3; ++c) {
        // For a box from 0 to 2 on each axis and p (5,1,-1), the terms are 9, 0 and 1, giving 10.
        const double d = p[c] < lo[c] ? lo[c] - p[c] : (p[c] > hi[c] ? p[c] - hi[c] : 0.0);
        s += d * d;
    }
    return s;
}

// Squared distance beyond which nothing can come below best, with room for the rounding of either measure.
double PruneBound2(double best)
{
    // The margin keeps a box whose rounded distance lands slightly above best. For best 1 the
    // bound is 1 + 2e-9 before squaring.
    const double bound = best + 1e-9 * (1.0 + best);
    return bound * bound;
}

// The search state of one query.
struct Query {
    Point3 p;
    double best = kFar;
    double bound2 = PruneBound2(kFar);
};

void Measure(SegTree* t, int s, Query* q)
{
    double lo[3], hi[3];
    SegmentBox(t, s, lo, hi);
    if (BoxDistance2(lo, hi, q->p) > q->bound2) return; // the segment's own box is already too far
    Point3 foot;
    double param;
    double d = kFar;
    if (SEGClosestPoint3D(&q->p, t->a[s], t->b[s], &foot, &param, &d) != KRT_OK) return;
    // Strictly closer segments alone replace the best, so measuring the same segment twice in a
    // query is harmless. Distances of 1e10 or more never do, so that is the largest answer.
    if (d < q->best) {
        q->best = d;
        q->bound2 = PruneBound2(d);
        t->last = s;
    }
}

int CountLines(Trace* const* traces, int ntraces, int* count)
{
    *count = 0;
    for (int k = 0; k < ntraces; ++k) {
        RNode* cursor = nullptr;
        TraceEle e{};
        while (traces[k] && TRACENextElement(traces[k], &cursor, &e)) {
            // One arc or circle rejects the whole build. Other non-line kinds are skipped.
            if (e.kind == TELE_ARC || e.kind == TELE_CIRCLE) return KRT_ERR_ARG;
            if (e.kind == TELE_LINE) ++*count;
        }
    }
    return KRT_OK;
}

} // namespace

int SEGTREEBuild(Trace* const* traces, int ntraces, SegTree** out)
{
    if (!out || (!traces && ntraces > 0)) return KRT_ERR_ARG;
    int n = 0;
    if (int status = CountLines(traces, ntraces, &n); status != KRT_OK) return status;
    auto* t = static_cast<SegTree*>(std::calloc(1, sizeof(SegTree)));
    if (!t) return KRT_ERR_NOMEM;
    // calloc leaves the counters at zero, but 0 is a valid segment index, so "no previous winner"
    // needs -1.
    t->last = -1;
    t->a = new (std::nothrow) const Point3*[n + 1];
    t->b = new (std::nothrow) const Point3*[n + 1];
    t->order = new (std::nothrow) int32_t[n + 1];
    t->nodes = new (std::nothrow) SegTreeNode[2 * n + 1];
    if (!t->a || !t->b || !t->order || !t->nodes) {
        // calloc also leaves the node pointers null until they are set, so a partly allocated tree
        // can be released the same way.
        SEGTREEFree(&t);
        return KRT_ERR_NOMEM;
    }
    for (int k = 0; k < ntraces; ++k) {
        RNode* cursor = nullptr;
        TraceEle e{};
        // This walk must accept the same elements as CountLines, which sized the arrays.
        while (traces[k] && TRACENextElement(traces[k], &cursor, &e))
            if (e.kind == TELE_LINE) {
                t->a[t->nsegs] = &e.pts[0]->pos;
                t->b[t->nsegs] = &e.pts[1]->pos;
                t->order[t->nsegs] = t->nsegs;
                ++t->nsegs;
            }
    }
    // Without line elements the build still succeeds, and queries on the tree return 1e10.
    if (t->nsegs > 0) BuildNode(t, 0, t->nsegs);
    *out = t;
    return KRT_OK;
}

double SEGTREENearest(SegTree* t, const Point3* p)
{
    if (!t || !p || t->nsegs == 0) return kFar;
    Query q;
    q.p = *p;
    // Starting with the previous winner tightens the bound early when successive query points are
    // close together.
    if (t->last >= 0) Measure(t, t->last, &q);
    struct Entry {
        int node;
        double d2; // squared distance to the node's box
    };
    Entry stack[128];
    int top = 0;
    stack[top++] = {0, BoxDistance2(t->nodes[0].lo, t->nodes[0].hi, q.p)};
    while (top > 0) {
        const Entry e = stack[--top];
        // The bound may have shrunk since this entry was pushed, so it is tested again here.
        if (e.d2 > q.bound2) continue;
        const SegTreeNode& n = t->nodes[e.node];
        if (n.left < 0) {
            for (int k = n.first; k < n.first + n.count; ++k) Measure(t, t->order[k], &q);
            continue;
        }
        // The nearer child goes on top so that it is searched first and tightens the bound.
        const Entry l{n.left, BoxDistance2(t->nodes[n.left].lo, t->nodes[n.left].hi, q.p)};
        const Entry r{n.right, BoxDistance2(t->nodes[n.right].lo, t->nodes[n.right].hi, q.p)};
        stack[top++] = l.d2 <= r.d2 ? r : l;
        stack[top++] = l.d2 <= r.d2 ? l : r;
    }
    return q.best;
}

void SEGTREEFree(SegTree** tree)
{
    if (!tree || !*tree) return;
    // The arrays come from new[] and the tree itself from calloc, so each needs its matching
    // release.
    delete[](*tree)->a;
    delete[](*tree)->b;
    delete[](*tree)->order;
    delete[](*tree)->nodes;
    std::free(*tree);
    *tree = nullptr;
}
