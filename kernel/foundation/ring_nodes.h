#pragma once
// Element nodes shared by the element rings, stacks and chunk arrays: a node
// with a zero-filled buffer of twice the element size.

#include "kernel/foundation/ring.h"

// ---- Element nodes ----
// The head of the spare ring, popped, or a new node when there is none; null without memory.
RNode* RNODETakeSpare(RNode** spareSlot, int bufferUnit);
// New node linked to itself with a zero-filled buffer of 2 x `bufferUnit` bytes; null without memory.
RNode* RNODENew(int bufferUnit);
// Frees every node of the ring in the slot together with its buffer; empties the slot.
void RNODEFreeRing(RNode** headSlot);
