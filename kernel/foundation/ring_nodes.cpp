#include "kernel/foundation/ring_nodes.h"

#include <cstdlib>

#include "kernel/foundation/status.h"

RNode* RNODENew(int bufferUnit)
{
    RNode* node = static_cast<RNode*>(std::calloc(1, sizeof(RNode)));
    if (node == nullptr) return nullptr;
    node->data = std::calloc(2, static_cast<std::size_t>(bufferUnit));
    if (node->data == nullptr) {
        std::free(node);
        return nullptr;
    }
    node->next = node;
    node->prev = node;
    return node;
}

RNode* RNODETakeSpare(RNode** spareSlot, int bufferUnit)
{
    RNode* node = nullptr;
    if (LSTNodePop(spareSlot, &node) == KRT_OK) return node;
    return RNODENew(bufferUnit);
}

void RNODEFreeRing(RNode** headSlot)
{
    RNode* node = nullptr;
    while (LSTNodePop(headSlot, &node) == KRT_OK) {
        std::free(node->data);
        node->data = nullptr;
        std::free(node);
    }
}
