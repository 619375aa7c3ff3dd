// The model follows the host document: host objects deleted, undeleted,
// replaced (a transform, an undo or redo of one), shown or hidden, and freed
// for good. Each call finds the model objects through the link on the host
// object and changes their state, their binding or their visibility, and
// tells the operation guard. Every call fails quietly: a host object without
// a link, links that do not pair up or a record naming another host object
// change nothing.

#include "database/MDataBaseRHINO.h"

#include <utility>
#include <vector>

#include "database/CMObjId.h"
#include "database/CMObList.h"
#include "database/HostObjectRef.h"
#include "database/MDBaseMopsInterface.h"
#include "database/MDataBase.h"
#include "database/MGraphic.h"
#include "platform/mfc/CObList.h"
#include "platform/rhino/CRhinoDoc.h"

namespace {

// The model objects a link names, in list order (none for a kind that is neither curves nor surfaces).
std::vector<MObject*> linkedObjects(MDataBaseRHINO& bridge, const CMObjId& link)
{
    CObList found(10);
    if (link.m_kind == HOST_LINK_CURVES)
        bridge.GetCurveObjectsFrom(link.m_firstIndex, link.m_count, &found);
    else if (link.m_kind == HOST_LINK_SURFACES)
        bridge.GetSurfaceObjectsFrom(link.m_firstIndex, link.m_count, &found);
    std::vector<MObject*> objects;
    for (POSITION at = found.GetHeadPosition(); at != nullptr;) objects.push_back(static_cast<MObject*>(found.GetNext(at)));
    return objects;
}

CRhinoObject* boundHost(const MObject* object)
{
    const HostObjectRef* ref = object ? object->GetHostObjectRef() : nullptr;
    return ref ? ref->hostObject : nullptr;
}

// The pairs of a replacement: the old host object's model objects with the new one's, in step until either
// list ends. Empty, and false, when the links do not pair up or a record names another host object.
bool pairUp(MDataBaseRHINO& bridge, CRhinoObject* oldHost, CRhinoObject* newHost,
            std::vector<std::pair<MObject*, MObject*>>* pairs)
{
    const CMObjId* oldLink = oldHost ? CMObjId::Find(oldHost) : nullptr;
    const CMObjId* newLink = newHost ? CMObjId::Find(newHost) : nullptr;
    if (!oldLink || !newLink || oldLink->m_count != newLink->m_count || oldLink->m_kind != newLink->m_kind)
        return false;
    const std::vector<MObject*> olds = linkedObjects(bridge, *oldLink);
    const std::vector<MObject*> news = linkedObjects(bridge, *newLink);
    for (std::size_t i = 0; i < olds.size() && i < news.size(); ++i) {
        if (boundHost(olds[i]) != oldHost || boundHost(news[i]) != newHost) {
            pairs->clear();
            return false;
        }
        pairs->emplace_back(olds[i], news[i]);
    }
    return true;
}

MDBaseMopsInterface* guardOf(MDataBase* db) { return db ? db->GetMopsInterface() : nullptr; }

// Appends the model objects of the link to `objects` (a scratch list when none is given) and deletes them with
// force, or undeletes them.
void moveLinked(MDataBaseRHINO& bridge, MDataBase* db, const CMObjId& link, CObList* objects, bool remove)
{
    CObList scratch(10);
    if (!objects) objects = &scratch;
    const bool curves = link.m_kind == HOST_LINK_CURVES;
    if (!db || (!curves && link.m_kind != HOST_LINK_SURFACES)) return;
    if (curves)
        bridge.GetCurveObjectsFrom(link.m_firstIndex, link.m_count, objects);
    else
        bridge.GetSurfaceObjectsFrom(link.m_firstIndex, link.m_count, objects);
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;) {
        MObject* object = static_cast<MObject*>(objects->GetNext(at));
        if (remove && curves)
            db->DeleteCurve(object, 1);
        else if (remove)
            db->DeleteSurface(object, 1);
        else if (curves)
            db->UndeleteCurve(object);
        else
            db->UndeleteSurface(object);
    }
}

} // namespace

bool MDataBaseRHINO::OnHostObjectDeleted(CRhinoObject* host, CObList* objects)
{
    const CMObjId* link = host ? CMObjId::Find(host) : nullptr;
    if (!link) return false;
    moveLinked(*this, m_owner, *link, objects, true);
    return true;
}

bool MDataBaseRHINO::OnHostObjectUndeleted(CRhinoObject* host, CObList* objects)
{
    const CMObjId* link = host ? CMObjId::Find(host) : nullptr;
    if (!link) {
        AddHostObject(host, objects);
        return true;
    }
    moveLinked(*this, m_owner, *link, objects, false);
    if (link->m_kind == HOST_LINK_CURVES)
        if (MDBaseMopsInterface* guard = guardOf(m_owner)) guard->OnCurvesUndeleted();
    return true;
}

bool MDataBaseRHINO::OnHostObjectReplaced(CRhinoObject* oldHost, CRhinoObject* newHost)
{
    std::vector<std::pair<MObject*, MObject*>> pairs;
    // Every pair is checked before any is swapped, so that a replacement that cannot be done whole leaves the
    // model as it was.
    if (!pairUp(*this, oldHost, newHost, &pairs)) return false;
    CMObjId* oldLink = CMObjId::Find(oldHost);
    CMObjId* newLink = CMObjId::Find(newHost);
    if (m_owner) {
        const bool curves = oldLink->m_kind == HOST_LINK_CURVES;
        CMObList& master = curves ? m_owner->m_curveList : m_owner->m_surfaceList;
        CMObList& deleted = curves ? m_owner->m_deletedCurveList : m_owner->m_deletedSurfaceList;
        for (auto& [survivor, twin] : pairs) {
            HostObjectRef* survivorRef = survivor->GetHostObjectRef();
            HostObjectRef* twinRef = twin->GetHostObjectRef();
            std::swap(survivorRef->hostObject, twinRef->hostObject);
            std::swap(survivorRef->serialNumber, twinRef->serialNumber);
            const int survivorState = survivor->GetState();
            const bool survivorDeleted = deleted.Find(survivor) != nullptr;
            survivor->SetState(twin->GetState());
            twin->SetState(survivorState);
            auto* survivorGraphic = static_cast<MGraphic*>(survivor);
            static_cast<MGraphic*>(twin)->SetName(survivorGraphic->GetName());
            // The twin leaves any selection it is in before it retires.
            if (curves)
                m_owner->DeselectCurve(twin);
            else
                m_owner->DeselectSurface(twin);
            m_owner->MoveObject(&master, twin, &deleted);
            // A deleted survivor comes back to the master list; one that was not deleted keeps its own state,
            // so that its state word still matches the lists it is in (the twin's would not when exactly one
            // of the two is selected).
            if (survivorDeleted)
                m_owner->MoveObject(&deleted, survivor, &master);
            else
                survivor->SetState(survivorState);
            if (MDBaseMopsInterface* guard = guardOf(m_owner)) guard->OnObjectReplaced(survivor, twin);
        }
    }
    std::swap(oldLink->m_firstIndex, newLink->m_firstIndex);
    std::swap(oldLink->m_count, newLink->m_count);
    std::swap(oldLink->m_kind, newLink->m_kind);
    return true;
}

bool MDataBaseRHINO::OnHostObjectReplacedEntry(CRhinoObject* oldHost, CRhinoObject* newHost)
{
    return OnHostObjectReplaced(oldHost, newHost);
}

bool MDataBaseRHINO::CheckHostObjectReplaced(CRhinoObject* oldHost, CRhinoObject* newHost)
{
    std::vector<std::pair<MObject*, MObject*>> pairs;
    if (!pairUp(*this, oldHost, newHost, &pairs)) return false;
    for (auto& [survivor, twin] : pairs)
        if (MDBaseMopsInterface* guard = guardOf(m_owner)) guard->OnObjectReplaced(survivor, twin);
    return true;
}

bool MDataBaseRHINO::NotifyHostObjectDeleting(CRhinoObject* host)
{
    const CMObjId* link = host ? CMObjId::Find(host) : nullptr;
    if (!link) return false;
    MDBaseMopsInterface* guard = guardOf(m_owner);
    if (!guard) return true;
    for (MObject* object : linkedObjects(*this, *link)) {
        if (link->m_kind == HOST_LINK_CURVES)
            guard->OnCurveDeleting(object);
        else
            guard->OnSurfaceDeleting(object);
    }
    return true;
}

bool MDataBaseRHINO::OnHostObjectPurged(CRhinoObject* host)
{
    const CMObjId* link = host ? CMObjId::Find(host) : nullptr;
    if (!link) return false;
    std::vector<MObject*> bound;
    bool live = false;
    for (MObject* object : linkedObjects(*this, *link)) {
        if (boundHost(object) != host) continue;
        bound.push_back(object);
        live = live || object->IsLive();
    }
    if (live) {
        OnHostObjectDeleted(host, nullptr);
        NotifyHostObjectDeleting(host);
    }
    for (MObject* object : bound) object->GetHostObjectRef()->hostObject = nullptr;
    return true;
}

bool MDataBaseRHINO::NotifyHostObjectAdded(CRhinoObject* host)
{
    const CMObjId* link = host ? CMObjId::Find(host) : nullptr;
    if (!link || link->m_kind == HOST_LINK_CURVES) return false;
    if (link->m_kind != HOST_LINK_SURFACES) return true;
    for (MObject* object : linkedObjects(*this, *link)) {
        if (boundHost(object) != host) return false;
        if (MDBaseMopsInterface* guard = guardOf(m_owner)) guard->OnObjectAdded(object);
    }
    return true;
}

void MDataBaseRHINO::ShowHostObjectModels(bool visible, CRhinoObject* host)
{
    const CMObjId* link = host ? CMObjId::Find(host) : nullptr;
    if (!link) return;
    for (MObject* object : linkedObjects(*this, *link)) {
        auto* graphic = static_cast<MGraphic*>(object);
        if (visible)
            graphic->Show();
        else
            graphic->Hide();
    }
}

bool MDataBaseRHINO::SetHostObjectModelsDeleted(bool apply, CRhinoObject* host, bool remove, bool restore)
{
    const CMObjId* link = host ? CMObjId::Find(host) : nullptr;
    if (!link) return false;
    if (!apply || remove == restore || !m_owner) return true;
    const bool curves = link->m_kind == HOST_LINK_CURVES;
    if (!curves && link->m_kind != HOST_LINK_SURFACES) return true;
    CMObList& master = curves ? m_owner->m_curveList : m_owner->m_surfaceList;
    CMObList& deleted = curves ? m_owner->m_deletedCurveList : m_owner->m_deletedSurfaceList;
    for (MObject* object : linkedObjects(*this, *link)) {
        if (!curves && !boundHost(object)) return false;
        if (remove)
            m_owner->MoveObject(&master, object, &deleted);
        else
            m_owner->MoveObject(&deleted, object, &master);
    }
    return true;
}
