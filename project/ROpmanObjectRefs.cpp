// The curves operations use: sweep rails and puff border and detail curves,
// kept as model-object pointers in each operation's reference records.

#include "project/ROpman.h"

#include <cstring>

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
