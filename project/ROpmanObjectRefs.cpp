// The curves operations use: sweep rails and puff border and detail curves,
// kept as model-object pointers in each operation's reference records.

#include "project/ROpman.h"

#include <cstring>

#include "kernel/foundation/status.h"
#include "project/Rop.h"

namespace {

// Whether the record's object list holds the object.
bool refersTo(const RopObjectRefs* refs, const MObject* object)
{
    if (!refs || !refs->objects) return false;
    return LSTFindNode(refs->objects->head, [object](RNode* node) {
               const MObject* listed = nullptr;
               std::memcpy(&listed, node->data, sizeof(listed));
               return listed == object;
           }) != nullptr;
}

} // namespace

int CROpman::IsObjectReferenced(const MObject* object) const
{
    if (!operations) return 0;
    RNode* found = LSTFindNode(operations->head, [object](RNode* node) {
        const Rop* rop = RopFromNode(node);
        if (!rop) return false;
        if (rop->type == ROP_SWEEP && rop->sweep) return refersTo(rop->sweep->rails, object);
        if (rop->type == ROP_PUFF && rop->puff)
            return refersTo(rop->puff->borderCurves, object) || refersTo(rop->puff->detailCurves, object);
        return false;
    });
    return found ? 1 : 0;
}

namespace {

// Takes every entry of the object out of the record's list by turning the list once round: each head node
// is unlinked, then released when it names the object or linked again at the tail.
int removeFrom(RopObjectRefs* refs, const MObject* object)
{
    if (!refs || !refs->objects) return KRT_OK;
    Ring* ring = refs->objects;
    const int count = LSTCount(ring);
    for (int k = 0; k < count && ring->head; ++k) {
        RNode* node = ring->head;
        const MObject* listed = nullptr;
        std::memcpy(&listed, node->data, sizeof(listed));
        const int status = listed == object ? LSTRemove(node, ring) : LSTUnlinkNode(node, ring);
        if (status != KRT_OK) return status;
        if (listed != object) {
            const int linked = LSTLinkNode(node, ring);
            if (linked != KRT_OK) return linked;
        }
    }
    return KRT_OK;
}

} // namespace

int CROpman::RemoveObjectReferences(const MObject* object)
{
    if (!operations) return KRT_OK;
    int last = KRT_OK;
    LSTForEachNode(operations->head, [&](RNode* node) {
        const Rop* rop = RopFromNode(node);
        int status = KRT_OK;
        if (rop && rop->type == ROP_SWEEP && rop->sweep) status = removeFrom(rop->sweep->rails, object);
        if (rop && rop->type == ROP_PUFF && rop->puff) {
            status = removeFrom(rop->puff->borderCurves, object);
            if (status == KRT_OK) status = removeFrom(rop->puff->detailCurves, object);
        }
        if (status != KRT_OK) last = status;
    });
    return last;
}
