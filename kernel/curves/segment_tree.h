#pragma once
// A bounding-box tree over the straight elements of traces, for nearest
// distance queries: the answer is the smallest of the same per-segment
// distances (SEGClosestPoint3D) an element-by-element walk takes, found
// without measuring the segments whose boxes lie farther than the best so far.

#include "kernel/curves/trace.h"

// One node of the tree: a box and either two children or a run of segments.
struct SegTreeNode {
    double lo[3]; // box minimum
    double hi[3]; // box maximum
    int32_t left; // child indices, -1 for a leaf
    int32_t right;
    int32_t first; // leaf: first entry of the tree's segment order
    int32_t count; // leaf: number of segments
};

// The tree; segment k runs from a[k] to b[k], points borrowed from the traces it was built from.
struct SegTree {
    SegTreeNode* nodes; // owned
    int32_t nnodes;
    const Point3** a; // owned array of borrowed points
    const Point3** b;
    int32_t* order; // owned; segment indices as the leaves take them
    int32_t nsegs;
    int32_t last; // segment nearest to the previous query, a first bound for the next; -1 none
};

// Collects every line element of the traces (trace pointers, count of them); 0, KRT_ERR_ARG (an arc or circle: not indexed), KRT_ERR_NOMEM.
int SEGTREEBuild(Trace* const* traces, int ntraces, SegTree** out);
// Distance from p to the nearest segment (1e10 when there is none), as the element walk measures it.
double SEGTREENearest(SegTree* tree, const Point3* p);
// Frees the tree and nulls the caller's pointer.
void SEGTREEFree(SegTree** tree);
