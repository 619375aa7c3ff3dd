// The element ring `Ring`: live nodes holding element copies, and spare nodes
// kept with their buffers so that re-filling a cleared ring allocates nothing.
#include <cstdlib>
#include <cstring>

#include "kernel/foundation/ring.h"
#include "kernel/foundation/ring_nodes.h"
#include "kernel/foundation/status.h"

namespace {

// Links `node` after `after`, both of one ring.
void LinkAfter(RNode* node, RNode* after)
{
    // Both neighbours are reached through `after->next`, so that link is overwritten last. With
    // `after` alone in its ring, `after->next` is `after` itself and the same four steps give a
    // two-node ring.
    node->prev = after;
    node->next = after->next;
    after->next->prev = node;
    after->next = node;
}

bool Contains(Ring* ring, RNode* node) { return LSTIndexOf(node, ring) >= 0; }

// A node for a new element: the spare head when there is one, else a new node.
RNode* TakeNode(Ring* ring, const void* element)
{
    // A spare node still holds its old element. The copy replaces just the first `elemSize` bytes,
    // so what lies beyond them in a reused buffer is not zeroed again.
    RNode* node = RNODETakeSpare(&ring->spare, ring->elemSize);
    if (node != nullptr) std::memcpy(node->data, element, ring->elemSize);
    return node;
}

int NewRing(int elemSize, Ring** outRing)
{
    if (elemSize <= 0) return KRT_ERR_ARG;
    // calloc makes the live, spare and extra rings empty and `reserved` zero, so just the element
    // size is left to set.
    Ring* ring = static_cast<Ring*>(std::calloc(1, sizeof(Ring)));
    if (ring == nullptr) return KRT_ERR_NOMEM;
    ring->elemSize = elemSize;
    *outRing = ring;
    return KRT_OK;
}

} // namespace

int LSTCreate(int elemSize, Ring** outRing)
{
    if (outRing == nullptr) return KRT_ERR_ARG;
    return NewRing(elemSize, outRing);
}

int LSTCreateOnPool(int elemSize, RNode** poolSlot, Ring** outRing)
{
    int status = LSTCreate(elemSize, outRing);
    // The ring now owns the pool nodes and frees them on destroy, yet `*poolSlot` still points at
    // them, so the caller must not free them too. Their buffers must hold at least `elemSize`
    // bytes, because later appends copy into them unchecked.
    if (status == KRT_OK && poolSlot != nullptr && *poolSlot != nullptr) (*outRing)->spare = *poolSlot;
    return status;
}

int LSTCreateReserved(int elemSize, int count, Ring** outRing)
{
    if (outRing == nullptr || elemSize < 1 || count < 0) return KRT_ERR_ARG;
    Ring* ring = nullptr;
    int status = NewRing(elemSize, &ring);
    if (status != KRT_OK) return status;
    for (int i = 0; i < count; ++i) {
        RNode* node = RNODENew(elemSize);
        if (node == nullptr) {
            // Frees the nodes made so far along with the header; if the third of three nodes
            // fails, the first two go here. `*outRing` has not been written yet.
            LSTDestroy(&ring);
            return KRT_ERR_NOMEM;
        }
        LSTNodeAppend(node, &ring->spare);
    }
    *outRing = ring;
    return KRT_OK;
}

int LSTDestroy(Ring** ringSlot)
{
    if (ringSlot == nullptr || *ringSlot == nullptr) return KRT_OK;
    Ring* ring = *ringSlot;
    RNODEFreeRing(&ring->head);
    RNODEFreeRing(&ring->spare);
    RNODEFreeRing(&ring->extra);
    std::free(ring);
    *ringSlot = nullptr;
    return KRT_OK;
}

int LSTClear(Ring* ring)
{
    if (ring == nullptr) return KRT_OK;
    // The nodes join the spare ring as one piece, without a walk or a free. The head must then be
    // nulled, or the same nodes would be both live and spare.
    LSTNodeConcat(ring->head, &ring->spare);
    ring->head = nullptr;
    return KRT_OK;
}

int LSTPrepend(Ring* ring, const void* element)
{
    if (ring == nullptr || element == nullptr) return KRT_ERR_ARG;
    RNode* node = TakeNode(ring, element);
    if (node == nullptr) return KRT_ERR_NOMEM;
    return LSTNodePrepend(node, &ring->head);
}

int LSTAppend(Ring* ring, const void* element)
{
    if (ring == nullptr || element == nullptr) return KRT_ERR_ARG;
    RNode* node = TakeNode(ring, element);
    if (node == nullptr) return KRT_ERR_NOMEM;
    return LSTNodeAppend(node, &ring->head);
}

int LSTInsertAfter(RNode* node, Ring* ring, const void* element)
{
    if (node == nullptr || ring == nullptr || element == nullptr) return KRT_ERR_ARG;
    RNode* inserted = TakeNode(ring, element);
    if (inserted == nullptr) return KRT_ERR_NOMEM;
    // The head never moves here: after the last node, the new node becomes the head's `prev` and
    // so the new last one.
    LinkAfter(inserted, node);
    return KRT_OK;
}

int LSTSetElement(RNode* node, Ring* ring, const void* element)
{
    if (node == nullptr || ring == nullptr || element == nullptr) return KRT_ERR_ARG;
    std::memcpy(node->data, element, ring->elemSize);
    return KRT_OK;
}

int LSTRemove(RNode* node, Ring* ring)
{
    if (node == nullptr || ring == nullptr) return KRT_OK;
    // Unlinking comes first because it needs the node's old links, which the append overwrites.
    // The node must be in this live ring, as nothing checks it; LSTRemoveIfPresent does, at the
    // cost of a walk.
    LSTNodeUnlink(node, &ring->head);
    return LSTNodeAppend(node, &ring->spare);
}

int LSTRemoveIfPresent(RNode* node, Ring* ring)
{
    if (ring == nullptr) return KRT_ERR_ARG;
    if (node != nullptr && Contains(ring, node)) return LSTRemove(node, ring);
    return KRT_OK;
}

int LSTDetach(RNode* node, Ring* ring)
{
    if (ring == nullptr) return KRT_ERR_ARG;
    // The node does not go to the spare ring, so the caller must free it or link it again.
    if (node != nullptr && Contains(ring, node)) LSTNodeUnlink(node, &ring->head);
    return KRT_OK;
}

int LSTUnlinkNode(RNode* node, Ring* ring)
{
    if (node == nullptr || ring == nullptr) return KRT_ERR_ARG;
    LSTNodeUnlink(node, &ring->head);
    return KRT_OK;
}

int LSTLinkNode(RNode* node, Ring* ring)
{
    if (node == nullptr || ring == nullptr) return KRT_ERR_ARG;
    return LSTNodeAppend(node, &ring->head);
}

int LSTLinkNodeAfter(RNode* node, RNode* after)
{
    if (node == nullptr || after == nullptr) return KRT_ERR_ARG;
    LinkAfter(node, after);
    return KRT_OK;
}

int LSTCount(Ring* ring) { return ring != nullptr ? LSTNodeCount(ring->head) : 0; }

int LSTReverse(Ring* ring)
{
    if (ring != nullptr) LSTNodeReverse(&ring->head);
    return KRT_OK;
}

void* LSTGetAt(Ring* ring, int index)
{
    if (ring == nullptr || ring->head == nullptr) return nullptr;
    RNode* node = nullptr;
    // LSTNodeAt gives null for a negative index, so the index is clamped first: -3 reads element
    // 0, while 3 in a ring of three gives null.
    LSTNodeAt(ring->head, index < 0 ? 0 : index, &node);
    return node != nullptr ? node->data : nullptr;
}

int LSTIndexOf(RNode* node, Ring* ring)
{
    if (node == nullptr || ring == nullptr || ring->head == nullptr) return -1;
    int index = 0;
    RNode* walk = ring->head;
    do {
        // Compares node addresses, not elements, so an equal element in another node does not
        // match.
        if (walk == node) return index;
        ++index;
        walk = walk->next;
    } while (walk != ring->head);
    return -1;
}

int LSTCopy(Ring* ring, Ring** outRing)
{
    if (ring == nullptr || outRing == nullptr) return KRT_ERR_ARG;
    Ring* copy = nullptr;
    int status = LSTCreate(ring->elemSize, &copy);
    if (status != KRT_OK) return status;
    RNode* node = ring->head;
    // Counting first covers the empty ring: `n` is 0 and the null head is never followed.
    for (int i = 0, n = LSTCount(ring); i < n; ++i, node = node->next) {
        status = LSTAppend(copy, node->data);
        if (status != KRT_OK) {
            LSTDestroy(&copy);
            return status;
        }
    }
    *outRing = copy;
    return KRT_OK;
}

int LSTSplitAfter(RNode* node, Ring* ring, Ring** outRing)
{
    if (outRing != nullptr) *outRing = nullptr;
    if (node == nullptr || ring == nullptr || outRing == nullptr) return KRT_ERR_ARG;
    // The last node's `next` is the head, so nothing follows it; the call succeeds with `*outRing`
    // null, which callers must expect.
    if (node->next == ring->head) return KRT_OK;
    Ring* tail = nullptr;
    // Created before the cut, so a failed allocation leaves the source ring whole.
    int status = LSTCreate(ring->elemSize, &tail);
    if (status != KRT_OK) return status;
    RNode* first = node->next;
    // Splitting A B C D after B leaves A B in `ring` and gives C D to `tail`. The spare nodes all
    // stay with `ring`.
    LSTNodeCutFrom(first, &ring->head);
    tail->head = first;
    *outRing = tail;
    return KRT_OK;
}

int LSTMoveAll(Ring* from, Ring* to)
{
    if (from == nullptr || to == nullptr) return KRT_ERR_ARG;
    // Nodes move without copying, so both rings must have the same element size. The `extra` ring
    // stays with `from`.
    LSTNodeConcat(from->head, &to->head);
    LSTNodeConcat(from->spare, &to->spare);
    from->head = nullptr;
    from->spare = nullptr;
    return KRT_OK;
}

int LSTMergeInto(Ring** fromSlot, Ring** toSlot)
{
    if (fromSlot == nullptr || toSlot == nullptr || *fromSlot == nullptr || *toSlot == nullptr) return KRT_ERR_ARG;
    LSTMoveAll(*fromSlot, *toSlot);
    // The source's live and spare rings are empty by now, so this frees its header and any `extra`
    // nodes.
    return LSTDestroy(fromSlot);
}

int LSTInsertRingAfter(Ring** fromSlot, RNode* node, Ring* to)
{
    if (to == nullptr) return KRT_ERR_ARG;
    if (fromSlot == nullptr || *fromSlot == nullptr) return KRT_OK;
    Ring* from = *fromSlot;
    if (node != nullptr && from->head != nullptr && Contains(to, node)) {
        RNode* position = node;
        // The splice takes a slot, so a local copy of the pointer serves and `to->head` stays as
        // it is. Putting X Y after A in A B gives A X Y B.
        LSTNodeSpliceAfter(from->head, &position);
        // Without this the destroy below would free nodes that now belong to `to`.
        from->head = nullptr;
    }
    // When `node` is not in `to`, the source's elements are freed here and the call still returns
    // 0. Its spare nodes are freed in either case, not moved.
    return LSTDestroy(fromSlot);
}
