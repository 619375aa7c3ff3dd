#pragma once
// A bounding-box tree over the straight elements of traces, for nearest
// distance queries: the answer is the smallest of the same per-segment
// distances (SEGClosestPoint3D) an element-by-element walk takes, found
// without measuring the segments whose boxes lie farther than the best so far.

#include "kernel/curves/trace.h"

// One node of the tree: a box and either two children or a run of segments.
struct SegTreeNode {
    double lo[3];  // box minimum
    double hi[3];  // box maximum
    int32_t left;  // index of the first child in the tree's nodes; -1 for a leaf
    int32_t right; // index of the second child; -1 for a leaf
    int32_t first; // leaf: first entry of the tree's segment order
    int32_t count; // leaf: number of segments
};

// The tree; segment k runs from a[k] to b[k], points borrowed from the traces it was built from.
struct SegTree {
    SegTreeNode* nodes; // owned; the root first
    int32_t nnodes;     // nodes in use
    const Point3** a;   // segment start points: the array owned, the points borrowed from the traces
    const Point3** b;   // segment end points: the array owned, the points borrowed
    int32_t* order;     // owned; segment indices as the leaves take them
    int32_t nsegs;      // number of segments
    int32_t last;       // segment nearest to the previous query, a first bound for the next; -1 none
};

// ---- Tree ----
// Collects every line element of the traces (trace pointers, count of them); 0, KRT_ERR_ARG (an arc or circle: not indexed), KRT_ERR_NOMEM.
int SEGTREEBuild(Trace* const* traces, int ntraces, SegTree** out);
// Distance from p to the nearest segment (1e10 when there is none), as the element walk measures it.
double SEGTREENearest(SegTree* tree, const Point3* p);
// Frees the tree and nulls the caller's pointer.
void SEGTREEFree(SegTree** tree);
