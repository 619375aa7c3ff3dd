/*
 * Keeps circular doubly linked lists whose links live inside the callers' own nodes. A list is a
 * slot holding its first node: null means empty, and the head's prev is the last node, so both
 * ends are reached without a walk. Insertions, removals and joins go through a few link helpers,
 * and filtering and freeing are loops over LSTNodePop. Nothing here allocates, checks that a node
 * belongs to the given ring, or locks, so callers must see to all three.
 */
#include "kernel/foundation/ring.h"

#include <cstdlib>
#include <cstring>

#include "kernel/foundation/status.h"

namespace {

// Slots come as void* so that callers can pass the address of a pointer to their own node type.
ListNode** HeadSlot(void* slot) { return static_cast<ListNode**>(slot); }

// A cast without an offset: the links must be the first thing in every node.
ListNode* AsNode(void* node) { return static_cast<ListNode*>(node); }

void SetOut(void* outNode, ListNode* node)
{
    if (outNode != nullptr) *static_cast<ListNode**>(outNode) = node;
}

// Links `node` between `before` and `before->next`.
void LinkAfter(ListNode* node, ListNode* before)
{
    // Read before `before->next` is overwritten. In a one-node ring `after` is `before` itself,
    // and the same four writes still close the ring.
    ListNode* after = before->next;
    node->prev = before;
    node->next = after;
    before->next = node;
    after->prev = node;
}

// Links `node` after `position`; without a position, makes it a one-node ring in `emptySlot`.
void LinkAfterOrStart(ListNode* node, ListNode* position, ListNode** emptySlot)
{
    if (position != nullptr) {
        LinkAfter(node, position);
        return;
    }
    node->next = node;
    node->prev = node;
    *emptySlot = node;
}

// Takes `node` out of the ring it is in and leaves it linked to itself.
void UnlinkSelf(ListNode* node)
{
    // In a one-node ring these writes change nothing. The self-links left below make unlinking the
    // node a second time harmless.
    node->prev->next = node->next;
    node->next->prev = node->prev;
    node->next = node;
    node->prev = node;
}

// Joins ring `tail` after the last node of ring `head` (both non-null).
void JoinRings(ListNode* head, ListNode* tail)
{
    // Both last nodes are read before any link changes. Rings A B and C D become A B C D, with D's
    // next back at A.
    ListNode* headLast = head->prev;
    ListNode* tailLast = tail->prev;
    headLast->next = tail;
    tail->prev = headLast;
    tailLast->next = head;
    head->prev = tailLast;
}

} // namespace

int LSTNodePrepend(void* node, void* headSlot)
{
    if (node == nullptr) return KRT_OK;
    // In a ring the place after the last node is also the place before the head, so prepending is
    // an append followed by moving the head.
    LSTNodeAppend(node, headSlot);
    *HeadSlot(headSlot) = AsNode(node);
    return KRT_OK;
}

int LSTNodeAppend(void* node, void* headSlot)
{
    if (node == nullptr || headSlot == nullptr) return KRT_OK;
    ListNode* head = *HeadSlot(headSlot);
    // The new last node goes after the old last one, which is the head's prev.
    ListNode* position = head != nullptr ? head->prev : nullptr;
    // The node's old links are overwritten, so it must not still be in another ring.
    LinkAfterOrStart(AsNode(node), position, HeadSlot(headSlot));
    return KRT_OK;
}

int LSTNodeInsertAfter(void* node, void* positionSlot)
{
    if (node == nullptr || positionSlot == nullptr) return KRT_OK;
    // The slot holds the position, not the head, and is written only when it is empty. A node put
    // after the last one becomes the new last.
    LinkAfterOrStart(AsNode(node), *HeadSlot(positionSlot), HeadSlot(positionSlot));
    return KRT_OK;
}

int LSTNodeSpliceAfter(void* ring, void* positionSlot)
{
    if (ring == nullptr || positionSlot == nullptr) return KRT_OK;
    ListNode*& position = *HeadSlot(positionSlot);
    if (position == nullptr) {
        position = AsNode(ring);
        return KRT_OK;
    }
    // Joining the spliced ring after the ring that starts at the position's
    // follower puts it between the position and that follower.
    JoinRings(position->next, AsNode(ring));
    return KRT_OK;
}

int LSTNodeConcat(void* ring, void* headSlot)
{
    if (headSlot == nullptr) return KRT_ERR_EMPTY;
    if (ring == nullptr) return KRT_OK;
    ListNode*& head = *HeadSlot(headSlot);
    if (head == nullptr)
        head = AsNode(ring);
    else
        JoinRings(head, AsNode(ring));
    // The caller's own pointer to `ring` is not cleared and now points into the middle of the
    // joined list.
    return KRT_OK;
}

int LSTNodeCutFrom(void* node, void* headSlot)
{
    if (node == nullptr || headSlot == nullptr || *HeadSlot(headSlot) == nullptr) return KRT_OK;
    ListNode*& head = *HeadSlot(headSlot);
    ListNode* cut = AsNode(node);
    // Cutting at the head takes the whole ring: its links are already right, so just the slot is
    // emptied.
    if (cut == head) {
        head = nullptr;
        return KRT_OK;
    }
    // Cutting A B C D at C leaves A B in the slot and C D as a ring of its own, reached through
    // `node`.
    ListNode* keptLast = cut->prev;
    ListNode* cutLast = head->prev;
    keptLast->next = head;
    head->prev = keptLast;
    cutLast->next = cut;
    cut->prev = cutLast;
    return KRT_OK;
}

int LSTNodeUnlink(void* node, void* headSlot)
{
    if (headSlot == nullptr || *HeadSlot(headSlot) == nullptr) return KRT_ERR_EMPTY;
    if (node == nullptr) return KRT_OK;
    ListNode*& head = *HeadSlot(headSlot);
    ListNode* item = AsNode(node);
    // The head moves on first, because UnlinkSelf overwrites the item's next. The node is not
    // freed.
    if (item == head) head = (item->next == item) ? nullptr : item->next;
    UnlinkSelf(item);
    return KRT_OK;
}

int LSTNodeFilter(LSTNodePredicateFn predicate, LSTNodeFreeFn freeNode, void* headSlot)
{
    if (headSlot == nullptr) return KRT_OK;
    ListNode* kept = nullptr;
    ListNode* node = nullptr;
    while (LSTNodePop(headSlot, &node) == KRT_OK) {
        // A predicate result of 0 keeps the node; without a predicate all nodes go. Kept nodes are
        // appended in the order they are popped, so their order is unchanged.
        if (predicate != nullptr && predicate(node) == 0) {
            LSTNodeAppend(node, &kept);
        } else if (freeNode != nullptr) {
            // The callback gets the address of the node pointer, not the node. Meanwhile the
            // list's slot holds only the nodes not yet looked at.
            freeNode(&node);
        } else {
            std::free(node);
        }
    }
    *HeadSlot(headSlot) = kept;
    return KRT_OK;
}

int LSTNodePop(void* headSlot, void* outNode)
{
    if (headSlot == nullptr || *HeadSlot(headSlot) == nullptr) return KRT_ERR_EMPTY;
    ListNode* head = *HeadSlot(headSlot);
    LSTNodeUnlink(head, headSlot);
    // The popped node comes out linked to itself and belongs to the caller. On an empty list
    // `outNode` is left untouched.
    SetOut(outNode, head);
    return KRT_OK;
}

int LSTNodeFreeAll(void* headSlot)
{
    // Nodes are released with std::free, so they must come from malloc or calloc and own nothing
    // else.
    ListNode* node = nullptr;
    while (LSTNodePop(headSlot, &node) == KRT_OK) std::free(node);
    return KRT_OK;
}

int LSTNodeReverse(void* headSlot)
{
    if (headSlot == nullptr || *HeadSlot(headSlot) == nullptr) return KRT_OK;
    ListNode*& head = *HeadSlot(headSlot);
    ListNode* node = head;
    do {
        // Saved before the swap, after which the node's next leads backwards.
        ListNode* next = node->next;
        node->next = node->prev;
        node->prev = next;
        node = next;
    } while (node != head);
    head = head->next; // the old last node, now after the old head
    return KRT_OK;
}

void LSTNodeFirst(void* head, void* outNode) { SetOut(outNode, AsNode(head)); }

// Gives the last node when passed the head; for another node it gives that node's predecessor.
void LSTNodeLast(void* node, void* outNode) { SetOut(outNode, node != nullptr ? AsNode(node)->prev : nullptr); }

int LSTNodeCount(void* head)
{
    if (head == nullptr) return 0;
    int count = 0;
    ListNode* node = AsNode(head);
    // The test comes after the step, since the walk starts at the node that ends it.
    do {
        ++count;
        node = node->next;
    } while (node != head);
    return count;
}

void LSTNodeAt(void* head, int index, void* outNode)
{
    ListNode* found = nullptr;
    if (head != nullptr && index >= 0) {
        ListNode* node = AsNode(head);
        int position = 0;
        // Stops on returning to the head, so an index past the end gives null and does not wrap
        // round.
        do {
            if (position == index) {
                found = node;
                break;
            }
            ++position;
            node = node->next;
        } while (node != head);
    }
    SetOut(outNode, found);
}

int LSTNodeSort(LSTNodeCompareFn compare, void* headSlot)
{
    if (headSlot == nullptr) return KRT_ERR_EMPTY;
    if (compare == nullptr) return KRT_ERR_ARG;
    ListNode*& remaining = *HeadSlot(headSlot);
    ListNode* sorted = nullptr;
    // A selection sort: each pass moves the smallest remaining node to the end of `sorted`, so the
    // comparisons grow with the square of the length.
    while (remaining != nullptr) {
        ListNode* candidate = remaining;
        for (ListNode* node = remaining->next; node != remaining; node = node->next) {
            if (compare(candidate, node) > 0) candidate = node;
        }
        // Popping the candidate makes its follower the head of the remaining ring.
        ListNode* follower = candidate->next;
        UnlinkSelf(candidate);
        // The remaining ring now starts at the follower, so equal nodes may change order: 2a 1 2b
        // becomes 1 2b 2a.
        remaining = (follower == candidate) ? nullptr : follower;
        LSTNodeAppend(candidate, &sorted);
    }
    remaining = sorted;
    return KRT_OK;
}
