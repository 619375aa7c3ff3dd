// Singly linked chains, all null-terminated, and the walkers over the
// allocation lists of an NLib stack.
#include <cstdlib>

#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"

namespace {

// Returns a reference to the caller's head pointer, so assigning through it changes the chain's
// start.
SListNode*& Head(void* headSlot) { return *static_cast<SListNode**>(headSlot); }

// Needs a non-null first node and a chain that ends in null; callers test for an empty chain
// beforehand.
template <typename Node>
Node* LastOf(Node* first)
{
    while (first->next != nullptr) first = first->next;
    return first;
}

} // namespace

int LSTSListPop(void* headSlot, void* outNode)
{
    if (headSlot == nullptr || Head(headSlot) == nullptr) return KRT_ERR_EMPTY;
    SListNode* first = Head(headSlot);
    Head(headSlot) = first->next;
    // The popped node is detached, so its holder cannot run on into the remaining chain.
    first->next = nullptr;
    if (outNode != nullptr) *static_cast<SListNode**>(outNode) = first;
    return KRT_OK;
}

int LSTSListRemove(void* node, void* headSlot)
{
    if (node == nullptr || headSlot == nullptr || Head(headSlot) == nullptr) return KRT_ERR_EMPTY;
    SListNode* target = static_cast<SListNode*>(node);
    // link is the address of the pointer leading to the current node, first the head slot and then
    // each next field. Removing the first node therefore needs no special case, and a node not in
    // the chain changes nothing.
    for (SListNode** link = &Head(headSlot); *link != nullptr; link = &(*link)->next) {
        if (*link == target) {
            *link = target->next;
            target->next = nullptr;
            break;
        }
    }
    return KRT_OK;
}

int LSTSListFreeAll(void* headSlot)
{
    // Popping moves the head on before the node is freed, so no freed node is read. An empty chain
    // or null slot ends the loop.
    SListNode* node = nullptr;
    while (LSTSListPop(headSlot, &node) == KRT_OK) std::free(node);
    return KRT_OK;
}

int LSTSListAppend(void* node, void* headSlot)
{
    if (node == nullptr || headSlot == nullptr) return KRT_ERR_ARG;
    SListNode* item = static_cast<SListNode*>(node);
    // Cuts any old link, so exactly one node is appended.
    item->next = nullptr;
    return LSTSListConcat(item, headSlot);
}

int LSTSListConcat(void* chain, void* headSlot)
{
    if (headSlot == nullptr) return KRT_ERR_ARG;
    if (chain == nullptr) return KRT_OK;
    SListNode* first = static_cast<SListNode*>(chain);
    if (Head(headSlot) == nullptr)
        Head(headSlot) = first;
    else
        LastOf(Head(headSlot))->next = first;
    return KRT_OK;
}

NlibStack* LSTAppendNlibStack(NlibStack* from, NlibStack* to)
{
    // Appending a stack to itself would close every list into a loop.
    if (from == nullptr || to == nullptr || from == to) return from;
    for (int i = 0; i < NLIB_STACK_LISTS; ++i) {
        if (to->lists[i] == nullptr)
            to->lists[i] = from->lists[i];
        else
            LastOf(to->lists[i])->next = from->lists[i];
        // Leaves each list reachable from one stack only.
        from->lists[i] = nullptr;
    }
    return from;
}

void LSTWalkNlibStack(NlibStack* stack)
{
    if (stack == nullptr) return;
    // Follows each non-empty list to its end and changes nothing.
    for (NlibAllocNode* head : stack->lists) {
        if (head != nullptr) LastOf(head);
    }
}
