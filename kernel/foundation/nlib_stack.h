#pragma once
// The NLib allocation stack as the list walkers see it: 37 list heads, each
// starting a null-terminated singly linked list whose link is the second word
// of its nodes (the first word belongs to the node's owner).

enum { NLIB_STACK_LISTS = 37 };

// One allocation node as the walkers see it: an owner word, then the link.
struct NlibAllocNode {
    void* owner;         // belongs to the node's owner; never touched by the walkers
    NlibAllocNode* next; // next node of the same list (NLib's, never the walkers'); null at the end
};

// The 37 allocation list heads, in their fixed order; a null head is an empty list.
struct NlibStack {
    NlibAllocNode* lists[NLIB_STACK_LISTS]; // first node of each list; the nodes belong to NLib
};
