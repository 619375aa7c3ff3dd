#pragma once
// The region tree: closed boundary traces nested by containment. The top ring
// holds the loops inside no other loop; every loop carries the ring of loops
// lying directly inside it (its islands). Loops borrow their traces from the
// caller's TraceList; the tree owns only its nodes and their owned lists.

#include <cstdint>

#include "kernel/curves/trace.h"

// One node of a region tree; allocated zero-filled and linked to itself.
struct Loop {
    Loop* next;           // next loop of the same ring
    Loop* prev;           // previous loop of the same ring
    Loop* innerloops;     // ring of loops lying directly inside this one; null when none
    Trace* trace;         // the boundary; borrowed from the caller's list
    TraceNode* tracelist; // traces owned by the node
    void* cutgroups;      // ring of trace groups owned by the node
    void* cutloops;       // ring of cut-loop records owned by the node
    int32_t depth;        // nesting level, written by RGNNumberDepths
};

// A holder of boundary traces and the loops made on them.
struct RegionHolder {
    RegionHolder* next;
    RegionHolder* prev;
    void* unused[2];
    TraceNode* traces;    // the boundary traces
    Loop* sharedloops;    // loops made on the holder's own traces
    Loop* copiedloops;    // loops made on copies of the traces (each loop owns its copy)
};
