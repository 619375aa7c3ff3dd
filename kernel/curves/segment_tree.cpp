// Bounding-box tree over trace segments for nearest distance queries.

#include "kernel/curves/segment_tree.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "kernel/curves/segment.h"
#include "kernel/foundation/status.h"

namespace {

constexpr int kLeafSize = 4;
constexpr double kFar = 1e10;  // what the element walk reports without elements

void SegmentBox(const SegTree* t, int s, double lo[3], double hi[3]) {
    for (int k = 0; k < 3; ++k) {
        lo[k] = std::min((*t->a[s])[k], (*t->b[s])[k]);
        hi[k] = std::max((*t->a[s])[k], (*t->b[s])[k]);
    }
}

double Centre(const SegTree* t, int s, int axis) { return (*t->a[s])[axis] + (*t->b[s])[axis]; }

// Builds the subtree over order[first .. first + count) and returns its node index.
int BuildNode(SegTree* t, int first, int count) {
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

double BoxDistance(const SegTreeNode& n, const Point3& p) {
    double s = 0.0;
    for (int c = 0; c < 3; ++c) {
        const double d = p[c] < n.lo[c] ? n.lo[c] - p[c] : (p[c] > n.hi[c] ? p[c] - n.hi[c] : 0.0);
        s += d * d;
    }
    return std::sqrt(s);
}

// True when nothing in the box can come below best, with room for the rounding of either measure.
bool Beyond(double boxDistance, double best) { return boxDistance - 1e-9 * (1.0 + best) > best; }

void Measure(SegTree* t, int s, const Point3& p, double* best) {
    Point3 foot;
    double param;
    double d = kFar;
    if (SEGClosestPoint3D(&p, t->a[s], t->b[s], &foot, &param, &d) != KRT_OK)
        return;
    if (d < *best) {
        *best = d;
        t->last = s;
    }
}

int CountLines(Trace* const* traces, int ntraces, int* count) {
    *count = 0;
    for (int k = 0; k < ntraces; ++k) {
        RNode* cursor = nullptr;
        TraceEle e{};
        while (traces[k] && TRACENextElement(traces[k], &cursor, &e)) {
            if (e.kind == TELE_ARC || e.kind == TELE_CIRCLE)
                return KRT_ERR_ARG;
            if (e.kind == TELE_LINE)
                ++*count;
        }
    }
    return KRT_OK;
}

}  // namespace

int SEGTREEBuild(Trace* const* traces, int ntraces, SegTree** out) {
    if (!out || (!traces && ntraces > 0))
        return KRT_ERR_ARG;
    int n = 0;
    if (int status = CountLines(traces, ntraces, &n); status != KRT_OK)
        return status;
    auto* t = static_cast<SegTree*>(std::calloc(1, sizeof(SegTree)));
    if (!t)
        return KRT_ERR_NOMEM;
    t->last = -1;
    t->a = new (std::nothrow) const Point3*[n + 1];
    t->b = new (std::nothrow) const Point3*[n + 1];
    t->order = new (std::nothrow) int32_t[n + 1];
    t->nodes = new (std::nothrow) SegTreeNode[2 * n + 1];
    if (!t->a || !t->b || !t->order || !t->nodes) {
        SEGTREEFree(&t);
        return KRT_ERR_NOMEM;
    }
    for (int k = 0; k < ntraces; ++k) {
        RNode* cursor = nullptr;
        TraceEle e{};
        while (traces[k] && TRACENextElement(traces[k], &cursor, &e))
            if (e.kind == TELE_LINE) {
                t->a[t->nsegs] = &e.pts[0]->pos;
                t->b[t->nsegs] = &e.pts[1]->pos;
                t->order[t->nsegs] = t->nsegs;
                ++t->nsegs;
            }
    }
    if (t->nsegs > 0)
        BuildNode(t, 0, t->nsegs);
    *out = t;
    return KRT_OK;
}

double SEGTREENearest(SegTree* t, const Point3* p) {
    double best = kFar;
    if (!t || !p || t->nsegs == 0)
        return best;
    if (t->last >= 0)
        Measure(t, t->last, *p, &best);
    int stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const SegTreeNode& n = t->nodes[stack[--top]];
        if (Beyond(BoxDistance(n, *p), best))
            continue;
        if (n.left < 0) {
            for (int k = n.first; k < n.first + n.count; ++k)
                Measure(t, t->order[k], *p, &best);
            continue;
        }
        // The nearer child goes on top so that it is searched first and tightens the bound.
        const double dl = BoxDistance(t->nodes[n.left], *p);
        const double dr = BoxDistance(t->nodes[n.right], *p);
        stack[top++] = dl <= dr ? n.right : n.left;
        stack[top++] = dl <= dr ? n.left : n.right;
    }
    return best;
}

void SEGTREEFree(SegTree** tree) {
    if (!tree || !*tree)
        return;
    delete[] (*tree)->a;
    delete[] (*tree)->b;
    delete[] (*tree)->order;
    delete[] (*tree)->nodes;
    std::free(*tree);
    *tree = nullptr;
}
