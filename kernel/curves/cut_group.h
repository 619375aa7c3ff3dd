#pragma once
// Cut groups: traces to be handled as one run, gathered in a node ring of
// groups, each group holding a TraceList.

#include <cstdint>

#include "kernel/curves/trace.h"

// A group of a group list (a node ring addressed by its first group); allocated zero-filled.
struct CutGroup {
    CutGroup* next;    // next group of the ring; the group list owns every group
    CutGroup* prev;    // previous group; the first group's prev is the last
    int32_t reserved;  // zero, not read
    TraceNode* traces; // the group's traces (owned); null when empty
    int32_t reserved2; // zero, not read
};
