#pragma once
// Ring lists: the universal element ring `Ring`, the element stack
// `NodeStack`, singly linked chains and walkers over NLib allocation lists,
// all on intrusive node rings. Node rings are circular and doubly linked; a
// null head is the empty ring and the last node is the head's `prev`.
//
// Node-ring primitives take untyped pointers so that any record beginning with
// the two links (traces, loops, parts, chunk blocks) can be passed as it is:
// "node" is the record, "head slot" is the address of the caller's head pointer,
// "out node" is the address of the caller's node pointer. Nodes freed by the
// primitives must have been allocated with malloc/calloc. Element nodes
// (RNode) are freed only through ring_nodes.h, since some live in blocks.

#include <cstdint>

#include "kernel/foundation/nlib_stack.h"
#include "kernel/foundation/status.h"

// The first two words of every kernel list node.
struct ListNode {
    ListNode* next; // next node of the ring; the ring's owner owns every node
    ListNode* prev; // previous node; the head's prev is the last node
};

struct RNodeBlock; // many nodes with their buffers in one allocation (ring_nodes.h)

// A node of a Ring or a NodeStack: the links, then a private element copy.
struct RNode {
    RNode* next;       // next node of its ring (live or spare); owned by the Ring or NodeStack
    RNode* prev;       // previous node of its ring
    void* data;        // zero-filled buffer of twice the element size, the first half the element; owned by the node
                       // (in a block: one element long, and owned by the block)
    RNodeBlock* block; // the block holding node and buffer; null when each is a heap block of its own
};

// A ring of element copies with a ring of spare nodes reused before allocating.
struct Ring {
    RNode* head;      // live ring in list order, owned; null when empty (first word: a Ring* is a head slot)
    RNode* spare;     // spare nodes with their buffers, owned, reused first-released first-reused
    int32_t elemSize; // bytes per element, positive
    int32_t reserved; // zero after creation; untouched by the ring operations (traces keep a tag here)
    RNode* extra;     // a third node ring, owned: freed with its buffers on destroy when not null
};

// A stack of element copies; the top is the last node of the live ring.
struct NodeStack {
    RNode* live;      // stacked nodes, oldest first; owned
    RNode* spare;     // spare nodes with their buffers; owned
    int32_t elemSize; // bytes per element, positive
    RNode* top;       // last pushed node (a node of live); null when the stack is empty
};

// A node of a singly linked, null-terminated chain.
struct SListNode {
    SListNode* next; // next node; null at the end; the chain's owner owns every node
};

// Comparator of two nodes: positive when the first belongs after the second.
typedef int (*LSTNodeCompareFn)(const void* first, const void* second);
// Predicate of LSTNodeFilter: non-zero when the node is to be dropped.
typedef int (*LSTNodePredicateFn)(void* node);
// Free callback of LSTNodeFilter: receives the address of the node pointer.
typedef void (*LSTNodeFreeFn)(void* nodeSlot);

// ---- Ring (ring_list.cpp) ----
// New empty ring; KRT_ERR_ARG for a size not positive, KRT_ERR_NOMEM; *outRing set only on success.
int LSTCreate(int elemSize, Ring** outRing);
// As LSTCreate; a non-empty node ring in *poolSlot becomes the new ring's spare ring.
int LSTCreateOnPool(int elemSize, RNode** poolSlot, Ring** outRing);
// New ring with `count` spare nodes made in advance; KRT_ERR_ARG for size < 1 or count < 0; KRT_ERR_NOMEM.
int LSTCreateReserved(int elemSize, int count, Ring** outRing);
// Frees live, spare and extra nodes with their buffers and the header; nulls the slot; 0.
int LSTDestroy(Ring** ringSlot);
// Moves every live node, in order, to the tail of the spare ring; 0.
int LSTClear(Ring* ring);
// Copies the element into a node linked as the first; 0, or KRT_ERR_NOMEM.
int LSTPrepend(Ring* ring, const void* element);
// Copies the element into a node linked as the last; 0, or KRT_ERR_NOMEM.
int LSTAppend(Ring* ring, const void* element);
// Copies the element into a node linked after `node` (a node of the ring); 0, or KRT_ERR_NOMEM.
int LSTInsertAfter(RNode* node, Ring* ring, const void* element);
// Overwrites a node's element with a copy; 0; KRT_ERR_ARG for a null node, ring or element.
int LSTSetElement(RNode* node, Ring* ring, const void* element);
// Unlinks the node (no search) and appends it to the spare ring; 0.
int LSTRemove(RNode* node, Ring* ring);
// As LSTRemove when the node is found in the live ring; 0 found or not; KRT_ERR_ARG for a null ring.
int LSTRemoveIfPresent(RNode* node, Ring* ring);
// Unlinks a node found in the live ring and leaves it to the caller; 0 found or not; KRT_ERR_ARG.
int LSTDetach(RNode* node, Ring* ring);
// Unlinks the node without searching, moving the head when needed; 0; KRT_ERR_ARG for a null node.
int LSTUnlinkNode(RNode* node, Ring* ring);
// Links a node as the last of the live ring; 0; KRT_ERR_ARG for a null node.
int LSTLinkNode(RNode* node, Ring* ring);
// Links a node after another node of a ring; 0; KRT_ERR_ARG for a null node.
int LSTLinkNodeAfter(RNode* node, RNode* after);
// Number of elements (the ring must exist).
int LSTCount(Ring* ring);
// Reverses the live ring; 0 (nothing for a null ring).
int LSTReverse(Ring* ring);
// Element buffer at a 0-based index; null past the end; a negative index gives the first.
void* LSTGetAt(Ring* ring, int index);
// 0-based position of the node in the live ring; -1 when absent.
int LSTIndexOf(RNode* node, Ring* ring);
// New ring holding copies of all elements in order; KRT_ERR_ARG for a null ring.
int LSTCopy(Ring* ring, Ring** outRing);
// Moves the nodes after `node` into a new ring (none made when `node` is the last); KRT_ERR_ARG for a null node.
int LSTSplitAfter(RNode* node, Ring* ring, Ring** outRing);
// Moves the live and spare rings of `from` to the ends of those of `to`; KRT_ERR_ARG when either is null.
int LSTMoveAll(Ring* from, Ring* to);
// LSTMoveAll, then destroys the source and nulls its slot; KRT_ERR_ARG for a null slot or ring.
int LSTMergeInto(Ring** fromSlot, Ring** toSlot);
// Splices the source's live ring after `node` when found in `to`; always destroys the source; KRT_ERR_ARG.
int LSTInsertRingAfter(Ring** fromSlot, RNode* node, Ring* to);

// ---- NodeStack (node_stack.cpp) ----
// New empty stack; KRT_ERR_ARG for a size not positive, KRT_ERR_NOMEM.
int LSTStackCreate(int elemSize, NodeStack** outStack);
// Pushes a copy of the element; 0, or KRT_ERR_NOMEM.
int LSTStackPush(NodeStack* stack, const void* element);
// Pops the top into `destination`; 1 when popped, 0 for an empty stack.
int LSTStackPop(NodeStack* stack, void* destination);
// Number of stacked elements.
int LSTStackCount(NodeStack* stack);
// Moves every stacked node to the spare ring; 0.
int LSTStackReset(NodeStack* stack);
// Frees live and spare nodes with their buffers and the header; nulls the slot; 0.
int LSTStackDestroy(NodeStack** stackSlot);

// ---- Singly linked chains (chains.cpp): null-terminated; head slot = address of the first-node pointer ----
// Hands out the first node with its link cleared; KRT_ERR_EMPTY for an empty chain.
int LSTSListPop(void* headSlot, void* outNode);
// Removes the node from the chain; 0 found or not; KRT_ERR_EMPTY for an empty chain or a null node.
int LSTSListRemove(void* node, void* headSlot);
// Pops and frees (free()) every node; 0.
int LSTSListFreeAll(void* headSlot);
// Links the node at the end of the chain (as the head of an empty chain); 0; KRT_ERR_ARG for a null node.
int LSTSListAppend(void* node, void* headSlot);
// Links a whole chain at the end of the chain; 0.
int LSTSListConcat(void* chain, void* headSlot);

// ---- NLib allocation stack walkers (chains.cpp) ----
// Appends each of the 37 lists of `from` to the matching list of `to`, then empties `from`; returns `from`.
NlibStack* LSTAppendNlibStack(NlibStack* from, NlibStack* to);
// Walks each of the 37 lists to its last node; changes nothing.
void LSTWalkNlibStack(NlibStack* stack);

// ---- Node-ring primitives (ring.cpp): the steps of the calls above ----
// Links the node before the head and makes it the head; 0 (nothing for a null node).
int LSTNodePrepend(void* node, void* headSlot);
// Links the node as the new last node (the head of an empty ring); 0.
int LSTNodeAppend(void* node, void* headSlot);
// Links the node after the node in the slot; an empty slot receives a one-node ring; 0.
int LSTNodeInsertAfter(void* node, void* positionSlot);
// Links a whole ring after the node in the slot (its head first); an empty slot receives it; 0.
int LSTNodeSpliceAfter(void* ring, void* positionSlot);
// Links a whole ring at the end of the ring in the slot; 0; KRT_ERR_EMPTY for a null slot.
int LSTNodeConcat(void* ring, void* headSlot);
// Cuts the ring before the node: the node and its followers up to the last form their own ring; 0.
int LSTNodeCutFrom(void* node, void* headSlot);
// Takes the node out of its ring, moving the head when needed; 0; KRT_ERR_EMPTY for a null slot or empty ring.
int LSTNodeUnlink(void* node, void* headSlot);
// Drops every node the predicate accepts (all for a null predicate) through the callback or free(); 0.
int LSTNodeFilter(LSTNodePredicateFn predicate, LSTNodeFreeFn freeNode, void* headSlot);
// Unlinks the head node into *outNode, linked to itself; 0; KRT_ERR_EMPTY for a null slot or empty ring.
int LSTNodePop(void* headSlot, void* outNode);
// Pops and frees every node (only the nodes themselves); 0.
int LSTNodeFreeAll(void* headSlot);
// Reverses the ring: the old last node becomes the head; 0.
int LSTNodeReverse(void* headSlot);
// Hands out the head.
void LSTNodeFirst(void* head, void* outNode);
// Hands out the node before the given one (the last when given the head); null for a null node.
void LSTNodeLast(void* node, void* outNode);
// Number of nodes; 0 for null.
int LSTNodeCount(void* head);
// The node at a 0-based index; null for a negative index or one past the end.
void LSTNodeAt(void* head, int index, void* outNode);
// Selection-sorts the ring with the comparator; 0; KRT_ERR_EMPTY for a null slot; KRT_ERR_ARG for a null comparator.
int LSTNodeSort(LSTNodeCompareFn compare, void* headSlot);

// ---- Walkers over node rings (any record beginning with the two links; a null head is the empty ring) ----
// Calls fn(node) on every node from the head on, in ring order; fn must not unlink nodes.
template <typename Node, typename Fn>
void LSTForEachNode(Node* head, Fn fn)
{
    if (!head) return;
    Node* node = head;
    do {
        fn(node);
        node = node->next;
    } while (node != head);
}

// As LSTForEachNode with fn returning a status: stops at the first one other than KRT_OK and returns it; KRT_OK else.
template <typename Node, typename Fn>
int LSTForEachNodeWhileOk(Node* head, Fn fn)
{
    if (!head) return KRT_OK;
    Node* node = head;
    do {
        const int status = fn(node);
        if (status != KRT_OK) return status;
        node = node->next;
    } while (node != head);
    return KRT_OK;
}

// The first node from the head on for which pred(node) is true, null when none. The walk ends there, touching the
// ring no further, so pred may unlink or free nodes in the call that returns true.
template <typename Node, typename Pred>
Node* LSTFindNode(Node* head, Pred pred)
{
    if (!head) return nullptr;
    Node* node = head;
    do {
        if (pred(node)) return node;
        node = node->next;
    } while (node != head);
    return nullptr;
}
