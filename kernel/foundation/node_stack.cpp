// The element stack `NodeStack`: the top is the last live node; popped nodes
// wait on the spare ring with their buffers.
#include <cstdlib>
#include <cstring>

#include "kernel/foundation/ring.h"
#include "kernel/foundation/ring_nodes.h"
#include "kernel/foundation/status.h"

// Keeps a last-in, first-out stack of fixed-size elements on two rings, one live and one spare. A
// push takes its node by way of the spare ring, and pop and reset send nodes back there, so
// buffers are reused until destroy frees both rings. The element size set at creation is the
// number of bytes each push and pop copies.
int LSTStackCreate(int elemSize, NodeStack** outStack)
{
    if (outStack == nullptr || elemSize <= 0) return KRT_ERR_ARG;
    NodeStack* stack = static_cast<NodeStack*>(std::calloc(1, sizeof(NodeStack)));
    if (stack == nullptr) return KRT_ERR_NOMEM;
    stack->elemSize = elemSize;
    *outStack = stack;
    return KRT_OK;
}

int LSTStackPush(NodeStack* stack, const void* element)
{
    if (stack == nullptr || element == nullptr) return KRT_ERR_ARG;
    RNode* node = RNODETakeSpare(&stack->spare, stack->elemSize);
    if (node == nullptr) return KRT_ERR_NOMEM;
    std::memcpy(node->data, element, stack->elemSize);
    LSTNodeAppend(node, &stack->live);
    stack->top = node;
    return KRT_OK;
}

int LSTStackPop(NodeStack* stack, void* destination)
{
    if (stack == nullptr || stack->top == nullptr) return 0;
    RNode* top = stack->top;
    if (destination != nullptr) std::memcpy(destination, top->data, stack->elemSize);
    // The node leaves the live ring before joining the spare one, as its links can serve only one
    // ring at a time.
    LSTNodeUnlink(top, &stack->live);
    LSTNodeAppend(top, &stack->spare);
    // In a ring the node before the head is the tail, here the new top.
    stack->top = stack->live != nullptr ? stack->live->prev : nullptr;
    return 1;
}

int LSTStackCount(NodeStack* stack) { return stack != nullptr ? LSTNodeCount(stack->live) : 0; }

int LSTStackReset(NodeStack* stack)
{
    if (stack == nullptr) return KRT_OK;
    LSTNodeConcat(stack->live, &stack->spare);
    // The nodes now belong to the spare ring; a live pointer left behind would let them be used
    // twice.
    stack->live = nullptr;
    stack->top = nullptr;
    return KRT_OK;
}

int LSTStackDestroy(NodeStack** stackSlot)
{
    if (stackSlot == nullptr || *stackSlot == nullptr) return KRT_OK;
    NodeStack* stack = *stackSlot;
    RNODEFreeRing(&stack->live);
    RNODEFreeRing(&stack->spare);
    std::free(stack);
    *stackSlot = nullptr;
    return KRT_OK;
}
