#pragma once
// Loops of a region tree made by hand for the clipping tests.

#include <cstdlib>

#include "kernel/curves/intersections.h"
#include "kernel/contours/region_tree.h"
#include "kernel/foundation/array.h"
#include "tests/kernel/curves/trace_fixture.h"

namespace regiontest {

// A closed square trace from (lo, lo) to (hi, hi), counter-clockwise.
inline Trace* square(double lo, double hi)
{
    return makeTrace({{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}, {lo, lo, 0}});
}

// A zero-filled loop on the trace, linked to itself; free it with free().
inline Loop* makeLoop(Trace* trace)
{
    Loop* loop = static_cast<Loop*>(calloc(1, sizeof(Loop)));
    loop->next = loop->prev = loop;
    loop->trace = trace;
    return loop;
}

// The square (0,0)-(10,10) with the island (4,4)-(6,6) and an array for the
// crossings a clip finds; the region owns its traces for the test.
struct ClipRegion {
    OwnedTrace outer{square(0, 10)};
    OwnedTrace hole{square(4, 6)};
    Loop* loop = makeLoop(outer.t);
    ElemArray* found = nullptr;
    ClipRegion()
    {
        loop->innerloops = makeLoop(hole.t);
        ARRCreate(sizeof(Intersection), 10, 10, &found);
    }
    ~ClipRegion()
    {
        free(loop->innerloops);
        free(loop);
        ARRFree(found);
    }
};

} // namespace regiontest
