#pragma once
// The stamps of a trace list's nodes in ring order, to check which nodes a
// list routine kept and in what order.

#include <vector>

#include "kernel/curves/trace.h"

inline std::vector<int> stampsOf(TraceNode* first)
{
    std::vector<int> out;
    if (!first) return out;
    TraceNode* node = first;
    do {
        out.push_back(node->stamp);
        node = node->next;
    } while (node != first);
    return out;
}
