#pragma once
// The region the clipping tests cut traces with.

#include "kernel/contours/region_tree.h"
#include "kernel/curves/intersections.h"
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

} // namespace kestrova_test
