#pragma once
// The region the clipping tests cut traces with, and the rings of pieces the
// whole-list clip hands back.

#include "kernel/contours/region_tree.h"
#include "kernel/curves/intersections.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"

namespace kestrova_test {

// The square (0,0)-(10,10) with the island (4,4)-(6,6) and an array for the
// crossings a clip finds; the region owns its traces for the test.
struct SquareWithIsland {
    OwnedTrace outer{makeRectangle(0, 0, 10, 10)};
    OwnedTrace hole{makeRectangle(4, 4, 6, 6)};
    Loop* loop = makeLoop(outer.t);
    ElemArray* found = nullptr;
    SquareWithIsland()
    {
        loop->innerloops = makeLoop(hole.t);
        EXPECT_EQ(ARRCreate(sizeof(Intersection), 10, 10, &found), KRT_OK);
    }
    SquareWithIsland(const SquareWithIsland&) = delete;
    SquareWithIsland& operator=(const SquareWithIsland&) = delete;
    ~SquareWithIsland()
    {
        freeLoopTree(&loop);
        ARRFree(found);
    }
};

// Owns an array of trace lists, as the whole-list clip hands them out, with every list on it.
struct OwnedRings : OwnedPtrArray {
    ~OwnedRings()
    {
        for (int i = 0; a && i < a->count; ++i) {
            TraceNode* ring = static_cast<TraceNode*>(a->slots[i]);
            TRACEListFree(&ring);
        }
    }
};

// The summed length of the traces of every list the array holds, and their count.
inline double ringsLength(const PtrArray* array, int* traces)
{
    double total = 0.0;
    *traces = 0;
    for (int i = 0; array && i < array->count; ++i)
        for (Trace* trace : tracesOf(static_cast<TraceNode*>(array->slots[i]))) {
            double length = 0.0;
            TRACEGetLength(trace, &length);
            total += length;
            ++*traces;
        }
    return total;
}

} // namespace kestrova_test
