#pragma once
// The NLib allocation stack as the list walkers see it: 37 list heads, each
// starting a null-terminated singly linked list whose link is the second word
// of its nodes (the first word belongs to the node's owner). The layout is
// the NURBS library's own (NlibStack, NlibAllocNode, NLIB_STACK_LISTS).

#include "platform/nlib/nlib_types.h"
