// The curves operations use: relief containment curves, sweep rails and puff
// border and detail curves, kept as model-object pointers in each operation's
// reference records.

#include "project/ROpman.h"

#include <array>
#include <vector>

#include "database/HostObjectRef.h"
#include "database/MDataBase.h"
#include "database/MObject.h"
#include "kernel/foundation/status.h"
#include "platform/opennurbs/ON_UUID.h"
#include "platform/mfc/CObList.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/Rop.h"

namespace {

// The reference records of the curves an operation computes from: a relief's containment curves, a sweep's rails,
// a puff's borders then details; null where the operation has none.
std::array<RopObjectRefs*, 2> curveRecords(const Rop& rop)
{
    if (rop.type == ROP_RELIEF && rop.relief) return {rop.relief->curves, nullptr};
    if (rop.type == ROP_SWEEP && rop.sweep) return {rop.sweep->rails, nullptr};
    if (rop.type == ROP_PUFF && rop.puff) return {rop.puff->borderCurves, rop.puff->detailCurves};
    return {nullptr, nullptr};
}

// Whether the record's object list holds the object.
bool refersTo(const RopObjectRefs* refs, const MObject* object)
{
    if (!refs || !refs->objects) return false;
    return LSTFindNode(refs->objects->head, [object](RNode* node) {
               const MObject* listed = RopObjectFromNode(node);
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

std::vector<Rop*> CROpman::OperationsUsing(const std::vector<const MObject*>& curves) const
{
    std::vector<Rop*> users;
    if (!operations) return users;
    LSTForEachNode(operations->head, [&](RNode* node) {
        Rop* rop = RopFromNode(node);
        if (!rop) return;
        for (const RopObjectRefs* refs : curveRecords(*rop))
            for (const MObject* curve : curves)
                if (curve && refersTo(refs, curve)) {
                    users.push_back(rop);
                    return;
                }
    });
    return users;
}

namespace {

// Before a record first lets go of a curve, it keeps the host ids of every curve it lists, in list order, so
// that the curve can be taken again when its host object comes back (an undo, a redo, an undelete). A record
// that already has ids keeps them; one listing a curve without a host object keeps none, as the ids could not
// give its whole list back.
int keepHostIds(RopObjectRefs* refs, const MDataBase* dataBase)
{
    if (refs->hostIds || !dataBase) return KRT_OK;
    ElemArray* ids = nullptr;
    int status = ARRCreate(16, LSTCount(refs->objects), 1, &ids);
    bool whole = true;
    LSTForEachNode(refs->objects->head, [&](RNode* node) {
        const MObject* listed = RopObjectFromNode(node);
        ON_UUID id;
        if (!dataBase->GetHostObjectUuid(listed, &id)) whole = false;
        if (status == KRT_OK && whole) status = ARRAppend(&id, ids);
    });
    if (status != KRT_OK || !whole) {
        ARRFree(ids);
        return whole ? status : KRT_OK;
    }
    refs->hostIds = ids;
    return KRT_OK;
}

// Takes every entry of the object out of the record's list by turning the list once round: each head node
// is unlinked, then released when it names the object or linked again at the tail. With a database, a record
// that lists the object keeps its host ids first.
int removeFrom(RopObjectRefs* refs, const MObject* object, const MDataBase* dataBase)
{
    if (!refs || !refs->objects || !refersTo(refs, object)) return KRT_OK;
    const int kept = keepHostIds(refs, dataBase);
    if (kept != KRT_OK) return kept;
    Ring* ring = refs->objects;
    const int count = LSTCount(ring);
    for (int k = 0; k < count && ring->head; ++k) {
        RNode* node = ring->head;
        const MObject* listed = RopObjectFromNode(node);
        const int status = listed == object ? LSTRemove(node, ring) : LSTUnlinkNode(node, ring);
        if (status != KRT_OK) return status;
        if (listed != object) {
            const int linked = LSTLinkNode(node, ring);
            if (linked != KRT_OK) return linked;
        }
    }
    return KRT_OK;
}

// Takes the object out of every sweep's rails and every puff's border and detail curves; with a database, each
// record that lists it first keeps the host ids of its curves (keepHostIds).
int removeReferences(Ring* operations, const MObject* object, const MDataBase* keepIdsFrom)
{
    if (!operations) return KRT_OK;
    int last = KRT_OK;
    LSTForEachNode(operations->head, [&](RNode* node) {
        const Rop* rop = RopFromNode(node);
        int status = KRT_OK;
        if (rop && rop->type == ROP_SWEEP && rop->sweep) status = removeFrom(rop->sweep->rails, object, keepIdsFrom);
        if (rop && rop->type == ROP_PUFF && rop->puff) {
            status = removeFrom(rop->puff->borderCurves, object, keepIdsFrom);
            if (status == KRT_OK) status = removeFrom(rop->puff->detailCurves, object, keepIdsFrom);
        }
        if (status != KRT_OK) last = status;
    });
    return last;
}

} // namespace

int CROpman::RemoveObjectReferences(const MObject* object) { return removeReferences(operations, object, nullptr); }

namespace {

// Takes the deleted objects out of the record's list, the others keeping their order; how many went.
int dropDeleted(RopObjectRefs* refs)
{
    if (!refs || !refs->objects) return 0;
    std::vector<const MObject*> gone;
    LSTForEachNode(refs->objects->head, [&gone](RNode* node) {
        const MObject* listed = RopObjectFromNode(node);
        if (listed && !listed->IsLive()) gone.push_back(listed);
    });
    for (const MObject* object : gone) removeFrom(refs, object, nullptr);
    return static_cast<int>(gone.size());
}

} // namespace

int CROpman::CurvesUsed(const Rop& op)
{
    const auto count = [](const RopObjectRefs* refs) { return refs && refs->objects ? LSTCount(refs->objects) : 0; };
    if (op.type == ROP_SWEEP && op.sweep) return count(op.sweep->rails);
    if (op.type == ROP_PUFF && op.puff) return count(op.puff->borderCurves) + count(op.puff->detailCurves);
    return 0;
}

std::vector<int> CROpman::CurveHosts(const Rop& op)
{
    std::vector<int> hosts;
    for (const RopObjectRefs* refs : curveRecords(op)) {
        if (!refs || !refs->objects) continue;
        LSTForEachNode(refs->objects->head, [&hosts](RNode* node) {
            const MObject* listed = RopObjectFromNode(node);
            // A curve deleted (a relief's containment curve stays listed) is one the operation no longer has.
            const HostObjectRef* ref = listed && listed->IsLive() ? listed->GetHostObjectRef() : nullptr;
            hosts.push_back(ref && ref->hostObject ? ref->serialNumber : 0);
        });
    }
    return hosts;
}

int CROpman::ForgetDeletedCurves(Rop& op)
{
    if (op.type == ROP_SWEEP && op.sweep) return dropDeleted(op.sweep->rails);
    if (op.type == ROP_PUFF && op.puff) return dropDeleted(op.puff->borderCurves) + dropDeleted(op.puff->detailCurves);
    return 0;
}

int CROpman::ReleaseObjectReferences(const MObject* object)
{
    return removeReferences(operations, object, handler ? handler->GetModelDataBase() : nullptr);
}

namespace {

// The record's list := the model objects bound to its stored host ids, in id order and in the order the
// database gives them; the old list is freed first. A record without ids keeps its list.
int rebind(RopObjectRefs* refs, MDataBase* dataBase)
{
    if (!refs || !refs->hostIds) return KRT_OK;
    LSTDestroy(&refs->objects);
    int status = LSTCreate(static_cast<int>(sizeof(MObject*)), &refs->objects);
    if (status != KRT_OK) return status;
    const ElemArray& ids = *refs->hostIds;
    if (!dataBase || ids.elemSize != 16) return KRT_OK;
    CObList found(10);
    for (int k = 0; k < ids.count; ++k) {
        const auto* id = static_cast<const unsigned char*>(ids.data) + size_t(k) * 16;
        if (!dataBase->FindObjectsByHostId(id, &found)) continue;
        for (POSITION at = found.GetHeadPosition(); at != nullptr;) {
            MObject* object = static_cast<MObject*>(found.GetNext(at));
            if (!object) continue;
            status = LSTAppend(refs->objects, &object);
            if (status != KRT_OK) return status;
        }
    }
    return KRT_OK;
}

} // namespace

int CROpman::RebindObjectIds()
{
    if (!operations || LSTCount(operations) == 0) return KRT_OK;
    MDataBase* dataBase = handler ? handler->GetModelDataBase() : nullptr;
    return LSTForEachNodeWhileOk(operations->head, [dataBase](RNode* node) -> int {
        Rop* rop = RopFromNode(node);
        if (!rop) return KRT_OK;
        for (RopObjectRefs* refs : curveRecords(*rop)) {
            const int status = rebind(refs, dataBase);
            if (status != KRT_OK) return status;
        }
        return KRT_OK;
    });
}
