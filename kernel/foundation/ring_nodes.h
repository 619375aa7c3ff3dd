#pragma once
// Element nodes shared by the element rings, stacks and chunk arrays: a node
// with a zero-filled buffer of twice the element size, or a node of a block.
//
// A block (RNodeBlock) holds many nodes and their buffers in one allocation,
// headers in one array and buffers in another, each in address order. It
// serves code that fills long rings at once (a traced contour, a read trace):
// the nodes are handed out as a ring to be used as a ring's spare nodes, so
// that filling it allocates nothing and writes memory in one stream, and the
// page faults of a large block are few (huge pages where the system gives
// them). Once handed out, block nodes are ordinary ring nodes: they move
// between rings and are freed one by one like the others. The block itself
// is freed when its maker has let it go and the last node it handed out has
// been freed; a block's count of nodes in use is atomic, so nodes of one
// block may be freed on different threads. Freed blocks of one huge page are
// kept (up to 256 MiB in all, for the whole process) and made into new
// blocks before the system is asked for memory: its page faults cost far
// more than filling the nodes.

#include <cstddef>

#include "kernel/foundation/ring.h"

// ---- Element nodes ----
// The head of the spare ring, popped, or a new node when there is none; null without memory.
RNode* RNODETakeSpare(RNode** spareSlot, int bufferUnit);
// New node linked to itself with a zero-filled buffer of 2 x `bufferUnit` bytes; null without memory.
RNode* RNODENew(int bufferUnit);
// Frees every node of the ring in the slot together with its buffer (a block node goes back to its block); empties the slot.
void RNODEFreeRing(RNode** headSlot);
// Frees one node that belongs to no ring, as RNODEFreeRing does; nothing for null.
void RNODEFree(RNode* node);

// ---- Large scratch ----
// Uninitialised memory of `bytes` bytes, freed with std::free; null without memory. From half a huge page up it is
// aligned to and sized in huge pages, which the system is asked to use: the first touch of a fresh small page costs
// more than most passes spend on what it holds.
void* RNODEAllocLarge(std::size_t bytes);

// ---- Node blocks ----
// Nodes for elements of `elemSize` bytes that fit a block of `bytes` bytes (at least 1).
int RNODEBlockNodesIn(long bytes, int elemSize);
// New block of `capacity` nodes for elements of `elemSize` bytes, held by the caller; null for sizes below 1 or without memory.
RNodeBlock* RNODEBlockNew(int capacity, int elemSize);
// Nodes the block can still hand out.
int RNODEBlockRoom(const RNodeBlock* block);
// Element size the block was made for.
int RNODEBlockElemSize(const RNodeBlock* block);
// Links the block's next `count` nodes, in address order, at the end of the ring in the slot; 0, KRT_ERR_ARG (count above the room).
int RNODEBlockTake(RNodeBlock* block, int count, RNode** ringSlot);
// Faults in the pages of the nodes the block has not handed out yet, so that filling them later costs no page fault.
void RNODEBlockPrefault(RNodeBlock* block);
// Lets go of the caller's hold and nulls the slot: the block is freed now when none of its nodes is in use, else with the last.
void RNODEBlockRelease(RNodeBlock** blockSlot);
// Unlinks the first block of a chain of held blocks (see RNODEReclaimRing) and hands it out, still held; null for none.
RNodeBlock* RNODEBlockPop(RNodeBlock** chainSlot);
// As RNODEFreeRing, except that a block of elements of `elemSize` bytes left with no node in use and no holder is not
// freed but emptied (all its nodes free again), held by the caller and linked at the head of the chain in *reclaimedSlot.
void RNODEReclaimRing(RNode** headSlot, int elemSize, RNodeBlock** reclaimedSlot);
