/*
 * Exercises circular doubly linked node rings, a Ring container built on them, a stack of nodes,
 * null-terminated single chains, and helpers that walk rings or move NLib lists. Small helpers
 * build a structure from a list of ints and read it back as a vector, so a check compares whole
 * sequences. A Ring holds its elements in a live ring at head and keeps released nodes in a second
 * ring at spare, from which later insertions draw; many checks therefore compare node addresses,
 * not just values. Ownership runs through the tests: a node cut, popped or detached belongs to the
 * test, which must free it or link it again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// An intrusive record: the two links, then a value.
struct Item {
    Item* next;
    Item* prev;
    int value;
};

// The item starts with both links null, not pointing to itself, so the function it is handed to
// has to set them. It comes from calloc because the tests and RecordAndFree release items with
// std::free.
Item* NewItem(int value)
{
    Item* item = static_cast<Item*>(std::calloc(1, sizeof(Item)));
    item->value = value;
    return item;
}

// A node ring of malloc'd items with the given values.
Item* MakeItems(std::vector<int> values)
{
    // Starts from an empty slot: the first append makes a one-node ring and the later ones leave
    // head on the first value. An empty list gives a null head.
    Item* head = nullptr;
    for (int v : values) LSTNodeAppend(NewItem(v), &head);
    return head;
}

// The values in ring order, checking the back links on the way.
std::vector<int> Values(Item* head)
{
    std::vector<int> values;
    // The loop below reads a node before it tests anything, so an empty ring has to return here.
    if (head == nullptr) return values;
    Item* node = head;
    // A ring has no null end: the walk stops when it is back at the head. The test must come after
    // the step, or it would stop before the first node.
    do {
        EXPECT_EQ(node->next->prev, node);
        values.push_back(node->value);
        node = node->next;
    } while (node != head);
    return values;
}

// Reads int elements through LSTCount and LSTGetAt, so it suits rings made with sizeof(int).
// Unlike the Item version it goes by index and does not check the back links.
std::vector<int> Values(Ring* ring)
{
    std::vector<int> values;
    for (int i = 0, n = LSTCount(ring); i < n; ++i) values.push_back(*static_cast<int*>(LSTGetAt(ring, i)));
    return values;
}

// Nodes of a node ring, in order.
std::vector<RNode*> Nodes(RNode* head)
{
    std::vector<RNode*> nodes;
    // The count is taken once, before the walk, because head itself moves along. Counting again
    // from a later node would give the same number, but the walk has no other end mark.
    for (int i = 0, n = LSTNodeCount(head); i < n; ++i, head = head->next) nodes.push_back(head);
    return nodes;
}

// The caller owns the result and must destroy it. Passing the address of the loop variable works
// because the ring copies the element. An empty list gives a ring whose head is null.
Ring* MakeRing(std::vector<int> values)
{
    Ring* ring = nullptr;
    EXPECT_EQ(LSTCreate(sizeof(int), &ring), KRT_OK);
    for (int v : values) EXPECT_EQ(LSTAppend(ring, &v), KRT_OK);
    return ring;
}

// Negative, zero or positive as the first value is less than, equal to or greater than the second.
// The difference must fit in an int, as it does for the small values used here.
int CompareItems(const void* first, const void* second)
{
    return static_cast<const Item*>(first)->value - static_cast<const Item*>(second)->value;
}

// Compares by value / 10, so 11 and 12 are equal.
int CompareTens(const void* first, const void* second)
{
    // Integer division drops the last digit: 21 against 22 gives 2 - 2 = 0, and 21 against 10
    // gives 2 - 1 = 1.
    return static_cast<const Item*>(first)->value / 10 - static_cast<const Item*>(second)->value / 10;
}

// Nonzero means accepted, which for LSTNodeFilter means the node is dropped.
int IsOdd(void* node) { return static_cast<Item*>(node)->value % 2; }

// The callback gets nothing but a node slot, so what it records has to live outside the test. It
// keeps its contents between uses: clear it before a filter call whose record is checked.
std::vector<int> freedByCallback;
void RecordAndFree(void* nodeSlot)
{
    // The argument is the address of a pointer to the node, not the node itself. The value has to
    // be recorded before the free, and the slot is then cleared.
    Item** slot = static_cast<Item**>(nodeSlot);
    freedByCallback.push_back((*slot)->value);
    std::free(*slot);
    *slot = nullptr;
}

} // namespace

// ---- node-ring primitives ----

TEST(NodeRing, AppendPrependAndInsertKeepLinks)
{
    Item* head = nullptr;
    LSTNodeAppend(NewItem(2), &head);
    LSTNodePrepend(NewItem(1), &head);
    LSTNodeAppend(NewItem(4), &head);
    // A separate pointer to node 2 serves as the insertion slot, so head still names node 1. The
    // ring is 1, 2, 4 at this point and 3 goes in after 2.
    Item* second = head->next;
    LSTNodeInsertAfter(NewItem(3), &second);
    EXPECT_EQ(Values(head), (std::vector<int>{1, 2, 3, 4}));
    // Prepending null counts as success and leaves the four nodes alone.
    EXPECT_EQ(LSTNodePrepend(nullptr, &head), KRT_OK);
    EXPECT_EQ(LSTNodeCount(head), 4);
    LSTNodeFreeAll(&head);
    EXPECT_EQ(head, nullptr);
}

TEST(NodeRing, InsertAfterIntoEmptySlotMakesOneNodeRing)
{
    // With a null slot there is no node to insert after, so the item itself becomes the ring and
    // the slot is set to it. Both its links point back to it, which is the form of a one-node
    // ring.
    Item* slot = nullptr;
    Item* item = NewItem(7);
    LSTNodeInsertAfter(item, &slot);
    EXPECT_EQ(slot, item);
    EXPECT_EQ(item->next, item);
    EXPECT_EQ(item->prev, item);
    LSTNodeFreeAll(&slot);
}

TEST(NodeRing, SpliceAfterPutsRingBetweenNodeAndFollower)
{
    Item* target = MakeItems({1, 2, 3});
    Item* inserted = MakeItems({10, 11});
    // A copy of the head pointer is passed as the slot, so target still names node 1 for the check
    // whatever happens to position.
    Item* position = target;
    LSTNodeSpliceAfter(inserted, &position);
    EXPECT_EQ(Values(target), (std::vector<int>{1, 10, 11, 2, 3}));
    // Splicing into an empty slot hands over the whole ring. After that more and empty name the
    // same node, so the ring is freed once, through empty.
    Item* empty = nullptr;
    Item* more = MakeItems({5});
    LSTNodeSpliceAfter(more, &empty);
    EXPECT_EQ(empty, more);
    LSTNodeFreeAll(&target);
    LSTNodeFreeAll(&empty);
}

TEST(NodeRing, ConcatJoinsAtEndAndRejectsNullSlot)
{
    Item* head = MakeItems({1, 2});
    EXPECT_EQ(LSTNodeConcat(MakeItems({3, 4}), &head), KRT_OK);
    EXPECT_EQ(Values(head), (std::vector<int>{1, 2, 3, 4}));
    // A null source is a successful no-op, while a null slot is an error and leaves the source
    // ring with the caller.
    EXPECT_EQ(LSTNodeConcat(nullptr, &head), KRT_OK);
    EXPECT_EQ(LSTNodeCount(head), 4);
    EXPECT_EQ(LSTNodeConcat(head, nullptr), KRT_ERR_EMPTY);
    // Joining onto an empty slot makes the source ring the result. Now head and empty both name
    // it, and a single free through head releases it.
    Item* empty = nullptr;
    EXPECT_EQ(LSTNodeConcat(head, &empty), KRT_OK);
    EXPECT_EQ(empty, head);
    LSTNodeFreeAll(&head);
}

TEST(NodeRing, CutFromSplitsRings)
{
    Item* head = MakeItems({1, 2, 3, 4});
    // The cut takes this node and all that follow it up to the old end: 1, 2, 3, 4 cut at 3 leaves
    // 1, 2 in the slot, and 3, 4 close up into a ring of their own led by third.
    Item* third = head->next->next;
    LSTNodeCutFrom(third, &head);
    EXPECT_EQ(Values(head), (std::vector<int>{1, 2}));
    EXPECT_EQ(Values(third), (std::vector<int>{3, 4}));

    // Cutting at the last node of a two-node ring leaves two rings of one node, each linked to
    // itself.
    Item* last = head->prev;
    LSTNodeCutFrom(last, &head);
    EXPECT_EQ(Values(head), (std::vector<int>{1}));
    EXPECT_EQ(Values(last), (std::vector<int>{2}));

    // Cutting at the head takes the whole ring and sets the slot to null, so a second pointer is
    // needed to reach the nodes afterwards.
    Item* whole = head;
    LSTNodeCutFrom(whole, &head);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(Values(whole), (std::vector<int>{1}));
    LSTNodeFreeAll(&whole);
    LSTNodeFreeAll(&last);
    LSTNodeFreeAll(&third);
}

TEST(NodeRing, UnlinkMovesHeadAndLeavesNodeSelfLinked)
{
    Item* head = MakeItems({1, 2, 3});
    // Keeps hold of the node, because unlinking the head moves the slot on to the next node. The
    // node is not freed by the call; that is left to the test.
    Item* first = head;
    EXPECT_EQ(LSTNodeUnlink(first, &head), KRT_OK);
    EXPECT_EQ(Values(head), (std::vector<int>{2, 3}));
    EXPECT_EQ(first->next, first);
    EXPECT_EQ(first->prev, first);
    std::free(first);

    Item* middle = head->next;
    LSTNodeUnlink(middle, &head);
    std::free(middle);
    // The last node: with nothing left to move on to, the slot becomes null.
    Item* only = head;
    LSTNodeUnlink(only, &head);
    EXPECT_EQ(head, nullptr);
    std::free(only);

    Item* empty = nullptr;
    // Both an empty ring and a null slot are reported as KRT_ERR_EMPTY, and loose still belongs to
    // the test, which frees it.
    Item* loose = NewItem(9);
    EXPECT_EQ(LSTNodeUnlink(loose, &empty), KRT_ERR_EMPTY);
    EXPECT_EQ(LSTNodeUnlink(loose, nullptr), KRT_ERR_EMPTY);
    std::free(loose);
}

TEST(NodeRing, PopHandsOutHeadAndLeavesOutNodeOnEmpty)
{
    Item* head = MakeItems({1, 2});
    Item* popped = nullptr;
    EXPECT_EQ(LSTNodePop(&head, &popped), KRT_OK);
    EXPECT_EQ(popped->value, 1);
    EXPECT_EQ(popped->next, popped);
    EXPECT_EQ(Values(head), (std::vector<int>{2}));
    std::free(popped);

    Item* empty = nullptr;
    // A made-up address that is compared but not read through. If it is still there after the
    // call, the failed pop did not write to its output.
    Item* untouched = reinterpret_cast<Item*>(0x1234);
    EXPECT_EQ(LSTNodePop(&empty, &untouched), KRT_ERR_EMPTY);
    EXPECT_EQ(untouched, reinterpret_cast<Item*>(0x1234));
    EXPECT_EQ(LSTNodePop(nullptr, &untouched), KRT_ERR_EMPTY);
    LSTNodeFreeAll(&head);
}

TEST(NodeRing, FilterDropsAcceptedNodesAndKeepsOrder)
{
    Item* head = MakeItems({1, 2, 3, 4, 5, 6});
    freedByCallback.clear();
    // Accepted nodes are passed to the callback in ring order. The head, 1, is among them, so the
    // slot has to move on to 2.
    EXPECT_EQ(LSTNodeFilter(IsOdd, RecordAndFree, &head), KRT_OK);
    EXPECT_EQ(Values(head), (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(freedByCallback, (std::vector<int>{1, 3, 5}));

    LSTNodeFilter(IsOdd, nullptr, &head); // nothing odd left: nothing freed
    EXPECT_EQ(Values(head), (std::vector<int>{2, 4, 6}));
    LSTNodeFilter(nullptr, nullptr, &head); // no predicate: every node goes
    EXPECT_EQ(head, nullptr);
}

TEST(NodeRing, ReverseMakesLastNodeTheHead)
{
    Item* head = MakeItems({1, 2, 3, 4});
    LSTNodeReverse(&head);
    EXPECT_EQ(Values(head), (std::vector<int>{4, 3, 2, 1}));
    Item* empty = nullptr;
    EXPECT_EQ(LSTNodeReverse(&empty), KRT_OK);
    EXPECT_EQ(empty, nullptr);
    LSTNodeFreeAll(&head);
}

TEST(NodeRing, FirstLastCountAndIndexes)
{
    Item* head = MakeItems({1, 2, 3});
    Item* found = nullptr;
    LSTNodeFirst(head, &found);
    EXPECT_EQ(found, head);
    LSTNodeLast(head, &found);
    EXPECT_EQ(found->value, 3);
    // found still names node 3 here, so the null seen next was written by the call: a missing last
    // node is reported by clearing the output, unlike a failed pop.
    LSTNodeLast(nullptr, &found);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(LSTNodeCount(head), 3);
    EXPECT_EQ(LSTNodeCount(nullptr), 0);

    struct Case {
        int index;
        int value;
    }; // value 0: no node
    // Indexes do not wrap round the ring: with three nodes, 2 is the last and 3 already gives
    // null. A negative index gives null too, whereas LSTGetAt takes it as the first element.
    for (Case c : {Case{0, 1}, Case{2, 3}, Case{3, 0}, Case{-1, 0}, Case{100, 0}}) {
        // Starts as a non-null value, so a null result must have been stored by the call.
        Item* at = reinterpret_cast<Item*>(0x1);
        LSTNodeAt(head, c.index, &at);
        if (c.value == 0)
            EXPECT_EQ(at, nullptr) << "index " << c.index;
        else
            EXPECT_EQ(at->value, c.value) << "index " << c.index;
    }
    LSTNodeFreeAll(&head);
}

TEST(NodeRing, SortOrdersByComparator)
{
    Item* head = MakeItems({5, 3, 9, 1, 7, 3});
    EXPECT_EQ(LSTNodeSort(CompareItems, &head), KRT_OK);
    EXPECT_EQ(Values(head), (std::vector<int>{1, 3, 3, 5, 7, 9}));
    LSTNodeFreeAll(&head);

    Item* empty = nullptr;
    EXPECT_EQ(LSTNodeSort(CompareItems, &empty), KRT_OK);
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(LSTNodeSort(CompareItems, nullptr), KRT_ERR_EMPTY);
    // Without a comparator the call fails before it touches the ring, so the order stays 2, 1.
    Item* unsorted = MakeItems({2, 1});
    EXPECT_EQ(LSTNodeSort(nullptr, &unsorted), KRT_ERR_ARG);
    EXPECT_EQ(Values(unsorted), (std::vector<int>{2, 1}));
    LSTNodeFreeAll(&unsorted);
}

TEST(NodeRing, SortDoesNotKeepOrderOfEqualNodes)
{
    // (x1, a, x2) with a before both and x1 equal to x2 sorts to (a, x2, x1).
    Item* head = MakeItems({21, 10, 22});
    // By tens the keys are 2, 1, 2, so 21 and 22 tie, and 22 comes out ahead although it went in
    // last. This fixes the exact order of ties: a stable sort would give 10, 21, 22 and fail here.
    LSTNodeSort(CompareTens, &head);
    EXPECT_EQ(Values(head), (std::vector<int>{10, 22, 21}));
    LSTNodeFreeAll(&head);
}

// ---- Ring ----

TEST(Ring, CreateRejectsSizesThatAreNotPositive)
{
    for (int size : {0, -4}) {
        Ring* ring = reinterpret_cast<Ring*>(0x1);
        EXPECT_EQ(LSTCreate(size, &ring), KRT_ERR_ARG) << size;
        // A rejected size leaves the output slot as it was; it is not set to null.
        EXPECT_EQ(ring, reinterpret_cast<Ring*>(0x1));
    }
    OwnedRing owned(nullptr);
    // A reference and not a copy, so what LSTCreate stores and LSTDestroy clears is the pointer
    // held in owned.
    Ring*& ring = owned.t;
    ASSERT_EQ(LSTCreate(12, &ring), KRT_OK);
    EXPECT_EQ(ring->head, nullptr);
    EXPECT_EQ(ring->spare, nullptr);
    EXPECT_EQ(ring->elemSize, 12);
    EXPECT_EQ(ring->reserved, 0);
    EXPECT_EQ(ring->extra, nullptr);
    LSTDestroy(&ring);
    EXPECT_EQ(ring, nullptr);
    // Destroying a slot that is already null, or passing no slot at all, is a successful no-op, so
    // cleanup may be repeated.
    EXPECT_EQ(LSTDestroy(&ring), KRT_OK);
    EXPECT_EQ(LSTDestroy(nullptr), KRT_OK);
}

TEST(Ring, ElementsAreCopiesInBuffersOfTwiceTheSize)
{
    Ring* ring = MakeRing({});
    int value = 5;
    LSTAppend(ring, &value);
    // Changes the caller's variable after the append; the stored element must still read 5.
    value = 6;
    EXPECT_EQ(*static_cast<int*>(LSTGetAt(ring, 0)), 5);
    // The element is one int but its buffer has room for two, so index 1 is still inside the
    // allocation.
    int* buffer = static_cast<int*>(ring->head->data);
    EXPECT_EQ(buffer[1], 0); // second half zero-filled
    LSTDestroy(&ring);
}

TEST(Ring, PrependAppendInsertAfterAndSet)
{
    Ring* ring = MakeRing({2, 4});
    int one = 1, three = 3, five = 5;
    LSTPrepend(ring, &one);
    // After the prepend the ring is 1, 2, 4, so head->next is 2 and the new 3 lands between 2 and
    // 4.
    LSTInsertAfter(ring->head->next, ring, &three);
    LSTAppend(ring, &five);
    EXPECT_EQ(Values(ring), (std::vector<int>{1, 2, 3, 4, 5}));
    int nine = 9;
    EXPECT_EQ(LSTSetElement(ring->head, ring, &nine), KRT_OK);
    EXPECT_EQ(Values(ring), (std::vector<int>{9, 2, 3, 4, 5}));
    LSTDestroy(&ring);
}

TEST(Ring, ClearedNodesAreReusedFirstReleasedFirstReused)
{
    Ring* ring = MakeRing({1, 2, 3});
    // Node addresses are recorded so that the checks can tell reuse from new nodes that merely
    // hold the same values.
    std::vector<RNode*> before = Nodes(ring->head);
    LSTClear(ring);
    EXPECT_EQ(LSTCount(ring), 0);
    EXPECT_EQ(Nodes(ring->spare), before);
    // Insertions take nodes from the front of the spare ring, which LSTClear left in the old
    // order, so 7 lands in the node that held 1. The third append uses up the last spare.
    for (int v : {7, 8, 9}) LSTAppend(ring, &v);
    EXPECT_EQ(Nodes(ring->head), before);
    EXPECT_EQ(Values(ring), (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(ring->spare, nullptr);
    LSTDestroy(&ring);
}

TEST(Ring, RemovedNodesGoToSpareTailAndComeBackInThatOrder)
{
    Ring* ring = MakeRing({1, 2, 3, 4});
    // The pointers are taken before any removal, since removing the head changes ring->head.
    RNode* second = ring->head->next;
    RNode* fourth = ring->head->prev;
    RNode* first = ring->head;
    LSTRemove(second, ring);
    LSTRemove(fourth, ring);
    LSTRemoveIfPresent(first, ring);
    EXPECT_EQ(Values(ring), (std::vector<int>{3}));
    EXPECT_EQ(Nodes(ring->spare), (std::vector<RNode*>{second, fourth, first}));
    int v = 10;
    // The spares are now second, fourth, first. The prepend takes second and the append takes
    // fourth, which leaves first as a spare.
    LSTPrepend(ring, &v);
    EXPECT_EQ(ring->head, second);
    LSTAppend(ring, &v);
    EXPECT_EQ(ring->head->prev, fourth);
    LSTDestroy(&ring);
}

TEST(Ring, RemoveWhileWalking)
{
    Ring* ring = MakeRing({1, 2, 3, 4, 5, 6});
    RNode* node = ring->head;
    for (int i = 0, n = LSTCount(ring); i < n; ++i) {
        // The follower must be saved first: LSTRemove links the node into the spare ring, so its
        // next pointer would then lead among the spares. The count is also fixed before the loop,
        // since the ring shrinks during it.
        RNode* next = node->next;
        if (*static_cast<int*>(node->data) % 2 == 0) LSTRemove(node, ring);
        node = next;
    }
    EXPECT_EQ(Values(ring), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(LSTNodeCount(ring->spare), 3);

    // Removing every node, head first, empties the ring.
    while (ring->head != nullptr) LSTRemove(ring->head, ring);
    EXPECT_EQ(LSTCount(ring), 0);
    EXPECT_EQ(LSTNodeCount(ring->spare), 6);
    LSTDestroy(&ring);
}

TEST(Ring, RemoveIfPresentAndDetachIgnoreForeignNodes)
{
    Ring* ring = MakeRing({1, 2});
    Ring* other = MakeRing({9});
    // A node that is not in the ring is no error: the call reports success and leaves both rings
    // as they were. A null ring is an error, though.
    EXPECT_EQ(LSTRemoveIfPresent(other->head, ring), KRT_OK);
    EXPECT_EQ(LSTDetach(other->head, ring), KRT_OK);
    EXPECT_EQ(Values(ring), (std::vector<int>{1, 2}));
    EXPECT_EQ(Values(other), (std::vector<int>{9}));
    EXPECT_EQ(LSTRemoveIfPresent(ring->head, nullptr), KRT_ERR_ARG);
    EXPECT_EQ(LSTDetach(ring->head, nullptr), KRT_ERR_ARG);
    EXPECT_EQ(LSTRemove(nullptr, ring), KRT_OK);
    LSTDestroy(&ring);
    LSTDestroy(&other);
}

TEST(Ring, DetachedNodeBelongsToCallerUntilLinkedAgain)
{
    Ring* ring = MakeRing({1, 2, 3});
    RNode* first = ring->head;
    EXPECT_EQ(LSTDetach(first, ring), KRT_OK);
    EXPECT_EQ(Values(ring), (std::vector<int>{2, 3}));
    // This is the difference from LSTRemove: a detached node does not become a spare, so the ring
    // no longer frees or reuses it.
    EXPECT_EQ(ring->spare, nullptr);
    // Linking puts the node at the end, not back in its old place, so 2, 3 becomes 2, 3, 1.
    EXPECT_EQ(LSTLinkNode(first, ring), KRT_OK);
    EXPECT_EQ(Values(ring), (std::vector<int>{2, 3, 1}));

    RNode* second = ring->head;
    EXPECT_EQ(LSTUnlinkNode(second, ring), KRT_OK);
    EXPECT_EQ(Values(ring), (std::vector<int>{3, 1}));
    EXPECT_EQ(second->next, second);
    // Puts the node back so that destroying the ring frees it as well.
    LSTLinkNode(second, ring);
    // A null node is an argument error for the link and unlink calls, whereas LSTRemove accepts
    // it.
    EXPECT_EQ(LSTUnlinkNode(nullptr, ring), KRT_ERR_ARG);
    EXPECT_EQ(LSTLinkNode(nullptr, ring), KRT_ERR_ARG);
    EXPECT_EQ(LSTLinkNodeAfter(nullptr, ring->head), KRT_ERR_ARG);
    LSTDestroy(&ring);
}

TEST(Ring, UnlinkAndLinkNodeAfter)
{
    Ring* ring = MakeRing({1, 2, 3});
    RNode* second = ring->head->next;
    LSTUnlinkNode(second, ring);
    EXPECT_EQ(Values(ring), (std::vector<int>{1, 3}));
    // The call takes a position node and no ring. Here that node is 3, the last, so 2 goes between
    // 3 and the head; ring->head is not changed and 2 reads as the new end.
    LSTLinkNodeAfter(second, ring->head->next);
    EXPECT_EQ(Values(ring), (std::vector<int>{1, 3, 2}));
    LSTDestroy(&ring);
}

TEST(Ring, GetAtIndexes)
{
    Ring* ring = MakeRing({10, 20, 30});
    struct Case {
        int index;
        int value;
    }; // value 0: null
    // Any negative index here gives the first element, while 3, one past the end, gives null and
    // does not wrap round.
    for (Case c : {Case{-1, 10}, Case{-50, 10}, Case{0, 10}, Case{2, 30}, Case{3, 0}, Case{4, 0}}) {
        void* at = LSTGetAt(ring, c.index);
        if (c.value == 0)
            EXPECT_EQ(at, nullptr) << "index " << c.index;
        else
            EXPECT_EQ(*static_cast<int*>(at), c.value) << "index " << c.index;
    }
    Ring* empty = MakeRing({});
    // The rule for negative indexes needs a first element; an empty ring gives null.
    EXPECT_EQ(LSTGetAt(empty, -1), nullptr);
    LSTDestroy(&ring);
    LSTDestroy(&empty);
}

TEST(Ring, IndexOf)
{
    Ring* ring = MakeRing({10, 20, 30});
    // Holds the same value as the first element of ring. The -1 below shows that the search
    // compares nodes, not contents.
    Ring* other = MakeRing({10});
    EXPECT_EQ(LSTIndexOf(ring->head, ring), 0);
    EXPECT_EQ(LSTIndexOf(ring->head->prev, ring), 2);
    EXPECT_EQ(LSTIndexOf(other->head, ring), -1);
    EXPECT_EQ(LSTIndexOf(nullptr, ring), -1);
    LSTDestroy(&ring);
    LSTDestroy(&other);
}

TEST(Ring, ReverseAndCount)
{
    Ring* ring = MakeRing({1, 2, 3});
    LSTReverse(ring);
    EXPECT_EQ(Values(ring), (std::vector<int>{3, 2, 1}));
    Ring* empty = MakeRing({});
    LSTReverse(empty);
    EXPECT_EQ(LSTCount(empty), 0);
    EXPECT_EQ(LSTReverse(nullptr), KRT_OK);
    LSTDestroy(&ring);
    LSTDestroy(&empty);
}

TEST(Ring, CopyHoldsOwnCopiesWithoutSpares)
{
    OwnedRing owned(MakeRing({1, 2, 3, 4}));
    Ring* ring = owned.t;
    // Leaves a spare node in the source, so the null spare in the copy shows that spares are not
    // copied.
    LSTRemove(ring->head->prev, ring);
    OwnedRing ownedCopy(nullptr);
    Ring*& copy = ownedCopy.t;
    ASSERT_EQ(LSTCopy(ring, &copy), KRT_OK);
    EXPECT_EQ(Values(copy), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(copy->elemSize, ring->elemSize);
    EXPECT_EQ(copy->spare, nullptr);
    EXPECT_NE(copy->head->data, ring->head->data);
    Ring* untouched = reinterpret_cast<Ring*>(0x1);
    EXPECT_EQ(LSTCopy(nullptr, &untouched), KRT_ERR_ARG);
    EXPECT_EQ(untouched, reinterpret_cast<Ring*>(0x1));
}

TEST(Ring, SplitAfter)
{
    OwnedRing owned(MakeRing({1, 2, 3}));
    Ring* ring = owned.t;
    Ring* tail = reinterpret_cast<Ring*>(0x1);
    // After the last node there is nothing to split off: the call succeeds, sets tail to null and
    // makes no empty ring. Callers have to check tail as well as the status.
    EXPECT_EQ(LSTSplitAfter(ring->head->prev, ring, &tail), KRT_OK);
    EXPECT_EQ(tail, nullptr);
    EXPECT_EQ(Values(ring), (std::vector<int>{1, 2, 3}));

    ASSERT_EQ(LSTSplitAfter(ring->head, ring, &tail), KRT_OK);
    // Holds the second ring from here on, because the failing call at the end sets tail to null.
    const OwnedRing split(tail);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(Values(ring), (std::vector<int>{1}));
    EXPECT_EQ(Values(tail), (std::vector<int>{2, 3}));
    EXPECT_EQ(tail->elemSize, ring->elemSize);
    EXPECT_EQ(LSTSplitAfter(nullptr, ring, &tail), KRT_ERR_ARG);
    EXPECT_EQ(tail, nullptr); // cleared before the check
}

TEST(Ring, MoveAllJoinsLiveAndSpareRings)
{
    Ring* from = MakeRing({3, 4, 5});
    // Gives the source a spare node, so that both of its rings have something to move.
    LSTRemove(from->head->prev, from);
    Ring* to = MakeRing({1, 2});
    EXPECT_EQ(LSTMoveAll(from, to), KRT_OK);
    EXPECT_EQ(Values(to), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(LSTNodeCount(to->spare), 1);
    // The source ends up empty but still exists, so it has to be destroyed separately;
    // LSTMergeInto does that itself.
    EXPECT_EQ(from->head, nullptr);
    EXPECT_EQ(from->spare, nullptr);
    EXPECT_EQ(LSTMoveAll(nullptr, to), KRT_ERR_ARG);
    EXPECT_EQ(LSTMoveAll(to, nullptr), KRT_ERR_ARG);
    LSTDestroy(&from);
    LSTDestroy(&to);
}

TEST(Ring, MergeIntoDestroysSource)
{
    Ring* from = MakeRing({3});
    Ring* to = MakeRing({1, 2});
    EXPECT_EQ(LSTMergeInto(&from, &to), KRT_OK);
    EXPECT_EQ(from, nullptr);
    EXPECT_EQ(Values(to), (std::vector<int>{1, 2, 3}));
    Ring* missing = nullptr;
    EXPECT_EQ(LSTMergeInto(&missing, &to), KRT_ERR_ARG);
    Ring* source = MakeRing({4});
    // A failed merge does not consume the source, which the test then has to destroy.
    EXPECT_EQ(LSTMergeInto(&source, &missing), KRT_ERR_ARG);
    EXPECT_NE(source, nullptr);
    EXPECT_EQ(LSTMergeInto(nullptr, &to), KRT_ERR_ARG);
    LSTDestroy(&source);
    LSTDestroy(&to);
}

TEST(Ring, InsertRingAfterSplicesAndAlwaysDestroysSource)
{
    Ring* to = MakeRing({1, 2, 3});
    Ring* from = MakeRing({10, 11});
    EXPECT_EQ(LSTInsertRingAfter(&from, to->head, to), KRT_OK);
    EXPECT_EQ(from, nullptr);
    EXPECT_EQ(Values(to), (std::vector<int>{1, 10, 11, 2, 3}));

    // A node outside the target: the source and its elements are freed, the target unchanged.
    Ring* foreign = MakeRing({99});
    from = MakeRing({20, 21});
    // The status is KRT_OK here as well, so it does not tell a caller whether the elements were
    // spliced in or freed.
    EXPECT_EQ(LSTInsertRingAfter(&from, foreign->head, to), KRT_OK);
    EXPECT_EQ(from, nullptr);
    EXPECT_EQ(Values(to), (std::vector<int>{1, 10, 11, 2, 3}));

    from = MakeRing({30});
    // Without a target ring the call fails before it takes the source, so from stays valid and is
    // destroyed below.
    EXPECT_EQ(LSTInsertRingAfter(&from, to->head, nullptr), KRT_ERR_ARG);
    EXPECT_NE(from, nullptr);
    LSTDestroy(&from);
    LSTDestroy(&foreign);
    LSTDestroy(&to);
}

TEST(Ring, CreateReservedFillsSpareRing)
{
    OwnedRing owned(nullptr);
    Ring*& ring = owned.t;
    ASSERT_EQ(LSTCreateReserved(sizeof(int), 3, &ring), KRT_OK);
    // The spare nodes are recorded before the appends use them up, to show that the appends take
    // exactly these, in this order.
    std::vector<RNode*> spares = Nodes(ring->spare);
    EXPECT_EQ(spares.size(), 3u);
    for (int v : {1, 2, 3}) LSTAppend(ring, &v);
    EXPECT_EQ(Nodes(ring->head), spares);
    // Empties the slot, because the same slot receives another ring below. A reserve of 0 is valid
    // and leaves no spares; a negative one is rejected.
    LSTDestroy(&ring);

    Ring* untouched = reinterpret_cast<Ring*>(0x1);
    EXPECT_EQ(LSTCreateReserved(0, 3, &untouched), KRT_ERR_ARG);
    EXPECT_EQ(LSTCreateReserved(4, -1, &untouched), KRT_ERR_ARG);
    EXPECT_EQ(untouched, reinterpret_cast<Ring*>(0x1));
    ASSERT_EQ(LSTCreateReserved(4, 0, &ring), KRT_OK);
    EXPECT_EQ(ring->spare, nullptr);
}

TEST(Ring, CreateOnPoolStartsWithPoolAsSpares)
{
    Ring* donor = MakeRing({1, 2});
    std::vector<RNode*> pool = Nodes(donor->head);
    RNode* poolHead = donor->head;
    // Takes the nodes away from the donor, so that destroying it frees the container and leaves
    // them for the pool.
    donor->head = nullptr;
    LSTDestroy(&donor);

    OwnedRing owned(nullptr);
    Ring*& ring = owned.t;
    ASSERT_EQ(LSTCreateOnPool(sizeof(int), &poolHead, &ring), KRT_OK);
    EXPECT_EQ(poolHead, pool[0]); // the caller's slot is not cleared
    // The pool nodes now belong to the ring and go with it in LSTDestroy. The test's poolHead
    // still names the first of them, so it must not be freed as well.
    EXPECT_EQ(Nodes(ring->spare), pool);
    int v = 5;
    LSTAppend(ring, &v);
    EXPECT_EQ(ring->head, pool[0]);
    LSTDestroy(&ring);

    RNode* emptyPool = nullptr;
    ASSERT_EQ(LSTCreateOnPool(sizeof(int), &emptyPool, &ring), KRT_OK);
    EXPECT_EQ(ring->spare, nullptr);
}

TEST(Ring, DestroyFreesExtraRing)
{
    Ring* ring = MakeRing({1});
    Ring* donor = MakeRing({2, 3});
    ring->extra = donor->head;
    // The nodes may have one owner: without this, both the donor and ring would free them.
    donor->head = nullptr;
    LSTDestroy(&donor);
    LSTDestroy(&ring); // the leak checker fails the test if the extra ring leaks
    EXPECT_EQ(ring, nullptr);
}

// ---- NodeStack ----

TEST(NodeStack, PushPopInReverseOrder)
{
    NodeStack* stack = nullptr;
    ASSERT_EQ(LSTStackCreate(sizeof(int), &stack), KRT_OK);
    int value = 42;
    // The result is 1 when an element was popped and 0 when the stack was empty, and in the empty
    // case the output keeps its old value, 42.
    EXPECT_EQ(LSTStackPop(stack, &value), 0);
    EXPECT_EQ(value, 42);
    int a = 1, b = 2;
    LSTStackPush(stack, &a);
    LSTStackPush(stack, &b);
    EXPECT_EQ(LSTStackCount(stack), 2);
    EXPECT_EQ(LSTStackPop(stack, &value), 1);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(LSTStackPop(stack, &value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(stack->top, nullptr);
    EXPECT_EQ(LSTStackPop(stack, &value), 0);
    LSTStackDestroy(&stack);
    EXPECT_EQ(stack, nullptr);

    NodeStack* untouched = reinterpret_cast<NodeStack*>(0x1);
    EXPECT_EQ(LSTStackCreate(0, &untouched), KRT_ERR_ARG);
    EXPECT_EQ(untouched, reinterpret_cast<NodeStack*>(0x1));
}

TEST(NodeStack, ResetKeepsNodesForTheNextPushes)
{
    NodeStack* stack = nullptr;
    ASSERT_EQ(LSTStackCreate(sizeof(int), &stack), KRT_OK);
    int a = 1, b = 2;
    LSTStackPush(stack, &a);
    LSTStackPush(stack, &b);
    // Nodes are listed from the bottom up: nodes[0] held a and nodes[1] held b. After the reset
    // the same pushes must fill the same nodes in that order, with top on the last one pushed.
    std::vector<RNode*> nodes = Nodes(stack->live);
    LSTStackReset(stack);
    EXPECT_EQ(LSTStackCount(stack), 0);
    EXPECT_EQ(stack->top, nullptr);
    LSTStackPush(stack, &a);
    LSTStackPush(stack, &b);
    EXPECT_EQ(Nodes(stack->live), nodes);
    EXPECT_EQ(stack->top, nodes[1]);
    LSTStackDestroy(&stack);
}

// ---- singly linked chains ----

namespace {

struct Link {
    Link* next;
    int value;
};

// The zeroed next pointer makes a new link a complete chain of one, which is why a chain can be
// started below by plain assignment.
Link* NewLink(int value)
{
    Link* link = static_cast<Link*>(std::calloc(1, sizeof(Link)));
    link->value = value;
    return link;
}

std::vector<int> ChainValues(Link* head)
{
    std::vector<int> values;
    for (; head != nullptr; head = head->next) values.push_back(head->value);
    return values;
}

} // namespace

TEST(SList, AppendConcatPopRemoveAreNullTerminated)
{
    Link* head = nullptr;
    EXPECT_EQ(LSTSListAppend(NewLink(1), &head), KRT_OK);
    EXPECT_EQ(LSTSListAppend(NewLink(2), &head), KRT_OK);
    Link* chain = NewLink(3);
    LSTSListAppend(NewLink(4), &chain);
    EXPECT_EQ(LSTSListConcat(chain, &head), KRT_OK);
    EXPECT_EQ(ChainValues(head), (std::vector<int>{1, 2, 3, 4}));
    // The fourth link must end the chain: these chains stop at null and do not lead back to the
    // head as the rings do.
    EXPECT_EQ(head->next->next->next->next, nullptr);

    Link* third = head->next->next;
    EXPECT_EQ(LSTSListRemove(third, &head), KRT_OK);
    // The removed link is cut off from the chain, so it no longer leads to 4, and the test frees
    // it.
    EXPECT_EQ(third->next, nullptr);
    std::free(third);
    Link* first = head;
    EXPECT_EQ(LSTSListRemove(first, &head), KRT_OK);
    std::free(first);
    EXPECT_EQ(ChainValues(head), (std::vector<int>{2, 4}));
    Link* stranger = NewLink(9);
    // A link that is not in a non-empty chain is ignored with success. Once the chain is empty,
    // the same call with the same link returns KRT_ERR_EMPTY, as the end of the test shows.
    EXPECT_EQ(LSTSListRemove(stranger, &head), KRT_OK);
    EXPECT_EQ(ChainValues(head), (std::vector<int>{2, 4}));
    EXPECT_EQ(LSTSListRemove(nullptr, &head), KRT_ERR_EMPTY);

    Link* popped = nullptr;
    EXPECT_EQ(LSTSListPop(&head, &popped), KRT_OK);
    EXPECT_EQ(popped->value, 2);
    EXPECT_EQ(popped->next, nullptr);
    std::free(popped);
    LSTSListFreeAll(&head);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(LSTSListPop(&head, &popped), KRT_ERR_EMPTY);
    EXPECT_EQ(LSTSListRemove(stranger, &head), KRT_ERR_EMPTY);
    std::free(stranger);
}

// ---- NLib stack walkers ----

TEST(NlibStackWalkers, AppendMovesEveryListAndEmptiesSource)
{
    // The nodes live on the test's own stack, so the functions called here may relink them but
    // must not free them.
    NlibAllocNode nodes[4] = {};
    NlibStack from{};
    NlibStack to{};
    from.lists[0] = &nodes[0];  // into an empty target list
    from.lists[36] = &nodes[1]; // after the target's two nodes
    nodes[1].next = &nodes[2];
    to.lists[36] = &nodes[3];
    NlibAllocNode targetSecond{};
    // List 36 now holds two nodes on each side. After the append it must run nodes[3],
    // targetSecond, nodes[1], nodes[2], so the source is joined behind the target's last node and
    // the target keeps its head.
    nodes[3].next = &targetSecond;

    EXPECT_EQ(LSTAppendNlibStack(&from, &to), &from);
    EXPECT_EQ(to.lists[0], &nodes[0]);
    EXPECT_EQ(to.lists[36], &nodes[3]);
    EXPECT_EQ(targetSecond.next, &nodes[1]);
    EXPECT_EQ(nodes[2].next, nullptr);
    for (NlibAllocNode* head : from.lists) EXPECT_EQ(head, nullptr);
    LSTWalkNlibStack(&to); // walks to every end without changing anything
    EXPECT_EQ(to.lists[36], &nodes[3]);
    // Tying a list to its own end would turn it into a loop, and the next walk would not finish.
    // nodes[2].next staying null shows that this did not happen.
    EXPECT_EQ(LSTAppendNlibStack(&to, &to), &to); // a stack onto itself changes nothing
    EXPECT_EQ(nodes[2].next, nullptr);
}

// ---- Walkers over node rings ----

TEST(NodeRingWalkers, ForEachVisitsEveryNodeOnceFromTheHead)
{
    Item* head = MakeItems({3, 1, 4, 1, 5});
    std::vector<int> seen;
    LSTForEachNode(head, [&seen](Item* item) { seen.push_back(item->value); });
    EXPECT_EQ(seen, (std::vector<int>{3, 1, 4, 1, 5}));
    // seen is not cleared, so the second walk adds to it: starting at the second node it gives 1,
    // 4, 1, 5 and then wraps round to 3.
    LSTForEachNode(head->next, [&seen](const Item* item) { seen.push_back(item->value); }); // any node may lead
    EXPECT_EQ(seen, (std::vector<int>{3, 1, 4, 1, 5, 1, 4, 1, 5, 3}));
    Item* empty = nullptr;
    LSTForEachNode(empty, [](Item*) { ADD_FAILURE() << "called on an empty ring"; });
    LSTNodeFreeAll(&head);
}

TEST(NodeRingWalkers, WhileOkStopsAtTheFirstFailureAndReturnsIt)
{
    Item* head = MakeItems({10, 20, 30, 40});
    struct Case {
        int failAt; // value whose call fails; 0 for none
        int expected;
        std::vector<int> visited;
    } cases[] = {
        {10, KRT_ERR_NOMEM, {10}},
        {30, KRT_ERR_NOMEM, {10, 20, 30}},
        {40, KRT_ERR_NOMEM, {10, 20, 30, 40}},
        {0, KRT_OK, {10, 20, 30, 40}},
    };
    // The failing node counts as visited, but none after it. The case that fails at 40 checks that
    // an error on the last node is still returned when the ring ends there.
    for (const Case& c : cases) {
        std::vector<int> visited;
        const int status = LSTForEachNodeWhileOk(head, [&](Item* item) {
            visited.push_back(item->value);
            return item->value == c.failAt ? KRT_ERR_NOMEM : KRT_OK;
        });
        EXPECT_EQ(status, c.expected) << c.failAt;
        EXPECT_EQ(visited, c.visited) << c.failAt;
    }
    Item* empty = nullptr;
    // The callback would return an error if it were called, so KRT_OK shows that an empty ring
    // makes no calls.
    EXPECT_EQ(LSTForEachNodeWhileOk(empty, [](Item*) { return KRT_ERR_ARG; }), KRT_OK);
    LSTNodeFreeAll(&head);
}

TEST(NodeRingWalkers, FindStopsAtTheFirstMatchSoTheCallMayFreeIt)
{
    Item* head = MakeItems({3, 1, 4, 1, 5});
    std::vector<int> visited;
    Item* found = LSTFindNode(head, [&](Item* item) {
        visited.push_back(item->value);
        return item->value == 1;
    });
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, head->next); // the first of the two
    EXPECT_EQ(visited, (std::vector<int>{3, 1}));

    // The matching call unlinks its node, the head among them, and wrecks its links as a free would: the walk must
    // not touch it again (under the sanitizers a read of a freed node would be caught the same way).
    for (int value : {4, 3}) {
        // head is captured by reference because removing 3, the head, has to move it on to the
        // next node. Removing 4 first covers a node in the middle.
        Item* unlinked = LSTFindNode(head, [&head, value](Item* item) {
            if (item->value != value) return false;
            LSTNodeUnlink(item, &head);
            // LSTNodeUnlink leaves the node linked to itself, which a walk could still follow.
            // Null links make a further step from it fail visibly.
            item->next = nullptr;
            item->prev = nullptr;
            return true;
        });
        ASSERT_NE(unlinked, nullptr);
        EXPECT_EQ(unlinked->value, value);
        std::free(unlinked);
    }
    EXPECT_EQ(Values(head), (std::vector<int>{1, 1, 5}));

    // With 1, 1, 5 left no value is above 5, so the walk goes once round the ring and returns
    // null.
    EXPECT_EQ(LSTFindNode(head, [](const Item* item) { return item->value > 5; }), nullptr);
    Item* empty = nullptr;
    EXPECT_EQ(LSTFindNode(empty, [](Item*) { return true; }), nullptr);
    LSTNodeFreeAll(&head);
}
