// The host side of the bridge that the other bridge parts share: the link
// from a host object to its model objects and back, the phantom bounding box
// (and its twin, the second phantom) and the host utilities nothing in the
// plug-in calls yet.

#include "database/MDataBaseRHINO.h"

#include <new>
#include <vector>

#include "database/CMObjId.h"
#include "database/CMObList.h"
#include "database/CPhantomBoundingBox.h"
#include "database/HostObjectRef.h"
#include "database/MDataBase.h"
#include "kernel/foundation/box.h"
#include "platform/opennurbs/ON_Plane.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"

namespace {

// The ids of the phantom box and of the second phantom: one of each per process, nil while there is none.
ON_UUID phantomId;
ON_UUID secondPhantomId;

// The kinds of host object the bridge imports (point, curve, surface, brep, mesh).
constexpr unsigned int IMPORTED_KINDS =
    ON::point_object | ON::curve_object | ON::surface_object | ON::brep_object | ON::mesh_object;

// Switches the document's undo recording off for its life, and back on afterwards only when it was on.
class UndoRecordingOff {
public:
    explicit UndoRecordingOff(CRhinoDoc& doc) : m_doc(doc), m_was(doc.UndoRecordingIsEnabled())
    {
        doc.EnableUndoRecording(false);
    }
    ~UndoRecordingOff()
    {
        if (m_was) m_doc.EnableUndoRecording(true);
    }
    UndoRecordingOff(const UndoRecordingOff&) = delete;
    UndoRecordingOff& operator=(const UndoRecordingOff&) = delete;

private:
    CRhinoDoc& m_doc;
    bool m_was;
};

// The phantom operations change the document on the interface thread only; elsewhere they say so.
bool onInterfaceThread()
{
    if (RhinoApp().IsInterfaceThread()) return true;
    RhinoApp().Print(L"Kestrova: the bounding box is changed on the interface thread only; it was left as it was.\n");
    return false;
}

// The phantom box of the active document with that id, or null.
CPhantomBoundingBox* phantomOf(const ON_UUID& id)
{
    if (ON_UuidIsNil(id)) return nullptr;
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    return doc ? CPhantomBoundingBox::Cast(doc->LookupObject(id)) : nullptr;
}

// Deletes the phantom the id names (when it names one), with undo recording off, and purges it: no undo can bring
// it back, and kept deleted in the document's table every box the user ever saw would stay until New. The id
// becomes nil.
void deletePhantom(ON_UUID& id)
{
    if (CPhantomBoundingBox* phantom = phantomOf(id)) {
        CRhinoDoc& doc = *RhinoApp().ActiveDoc();
        UndoRecordingOff off(doc);
        if (doc.DeleteObject(CRhinoObjRef(phantom), true, false)) {
            CRhinoObject* deleted = phantom;
            doc.PurgeObject(deleted);
        }
    }
    id = ON_nil_uuid;
}

// Replaces the phantom the id names by a new one that `fill` gives its boxes, added with undo recording off; the
// id then names it. Nothing more when it cannot be made or added.
template <typename Fill>
void replacePhantom(ON_UUID& id, Fill fill)
{
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc) return;
    if (phantomOf(id)) deletePhantom(id);
    CPhantomBoundingBox* phantom = new (std::nothrow) CPhantomBoundingBox();
    if (!phantom) return;
    fill(*phantom);
    bool added = false;
    {
        UndoRecordingOff off(*doc);
        added = doc->AddObject(phantom, false, false);
    }
    if (!added) {
        delete phantom;
        return;
    }
    id = phantom->ModelObjectId();
}

ON_BoundingBox onBox(const Box& box)
{
    return ON_BoundingBox(ON_3dPoint(box.v[0], box.v[1], box.v[2]), ON_3dPoint(box.v[3], box.v[4], box.v[5]));
}

// Appends the objects of `list` from position `first`, `count` of them or to its end.
void objectsFrom(const CMObList* list, int first, int count, CObList* objects)
{
    if (!list || !objects || first < 0 || first >= list->GetCount()) return;
    POSITION at = list->FindIndex(first);
    for (int n = 0; n < count && at != nullptr; ++n) objects->AddTail(list->GetNext(at));
}

MObject* objectAt(const CMObList* list, int first, int offset)
{
    if (!list || offset < 0) return nullptr;
    const long long position = static_cast<long long>(first) + offset;
    if (position < 0 || position >= list->GetCount()) return nullptr;
    return static_cast<MObject*>(list->GetAt(list->FindIndex(static_cast<INT_PTR>(position))));
}

// The active document's host objects that the iterator's filters pass, in document order.
std::vector<CRhinoObject*> documentObjects(CRhinoObjectIterator::object_state state, unsigned int kinds)
{
    std::vector<CRhinoObject*> objects;
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc) return objects;
    CRhinoObjectIterator it(*doc, state, CRhinoObjectIterator::active_objects);
    if (kinds != 0) it.SetObjectFilter(kinds);
    for (CRhinoObject* object = it.First(); object; object = it.Next()) objects.push_back(object);
    return objects;
}

} // namespace

// ---- Links and look-ups ----

bool MDataBaseRHINO::SetHostObjectLink(CRhinoObject* host, int first, int count, int kind)
{
    if (!host) return false;
    if (CMObjId* link = CMObjId::Find(host)) {
        link->m_firstIndex = first;
        link->m_count = count;
        link->m_kind = kind;
        return true;
    }
    CMObjId* link = new (std::nothrow) CMObjId();
    if (!link) return false;
    link->m_firstIndex = first;
    link->m_count = count;
    link->m_kind = kind;
    if (!host->AttachUserData(link)) {
        delete link;
        RhinoApp().Print(L"Unable to attach Kestrova User Data.\n");
        return false;
    }
    return true;
}

void MDataBaseRHINO::GetCurveObjectsFrom(int first, int count, CObList* objects)
{
    objectsFrom(m_owner ? m_owner->GetCurveList() : nullptr, first, count, objects);
}

void MDataBaseRHINO::GetSurfaceObjectsFrom(int first, int count, CObList* objects)
{
    objectsFrom(m_owner ? m_owner->GetSurfaceList() : nullptr, first, count, objects);
}

MObject* MDataBaseRHINO::GetCurveObjectAt(int first, int offset)
{
    return objectAt(m_owner ? m_owner->GetCurveList() : nullptr, first, offset);
}

MObject* MDataBaseRHINO::GetSurfaceObjectAt(int first, int offset)
{
    return objectAt(m_owner ? m_owner->GetSurfaceList() : nullptr, first, offset);
}

// ---- The phantom bounding box ----

void MDataBaseRHINO::UpdatePhantomBoundingBox(const Box& box)
{
    if (!onInterfaceThread()) return;
    replacePhantom(phantomId, [&](CPhantomBoundingBox& phantom) { phantom.SetBox(onBox(box)); });
}

void MDataBaseRHINO::DeletePhantomBoundingBox()
{
    if (!onInterfaceThread()) return;
    deletePhantom(phantomId);
}

bool MDataBaseRHINO::IsPhantomObject(const CRhinoObject* object) const
{
    // By its class: a phantom being deleted no longer answers the look-up of its id, and its delete event must
    // still be known as a phantom's (nothing may keep it: it is purged right after).
    return object != nullptr && CPhantomBoundingBox::Cast(object) != nullptr;
}

ON_UUID MDataBaseRHINO::GetPhantomId() { return phantomId; }

ON_UUID MDataBaseRHINO::GetSecondPhantomId() { return secondPhantomId; }

void MDataBaseRHINO::DeleteSecondPhantom()
{
    if (!onInterfaceThread()) return;
    deletePhantom(secondPhantomId);
}

void MDataBaseRHINO::ReplaceSecondPhantom(const Box& pointBox, const Box& objectBox)
{
    if (!onInterfaceThread()) return;
    replacePhantom(secondPhantomId, [&](CPhantomBoundingBox& phantom) {
        phantom.SetPointFromBox(onBox(pointBox));
        phantom.SetObjectBox(onBox(objectBox));
    });
}

// ---- Host utilities ----

void MDataBaseRHINO::DeleteAllHostObjects()
{
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc) return;
    const auto everyState = static_cast<CRhinoObjectIterator::object_state>(CRhinoObjectIterator::normal_objects |
                                                                            CRhinoObjectIterator::locked_objects |
                                                                            CRhinoObjectIterator::hidden_objects);
    for (CRhinoObject* object : documentObjects(everyState, 0)) doc->DeleteObject(CRhinoObjRef(object), true, true);
}

int MDataBaseRHINO::CountHostObjects() const
{
    return static_cast<int>(documentObjects(CRhinoObjectIterator::normal_or_locked_objects, IMPORTED_KINDS).size());
}

void MDataBaseRHINO::CollectBoundHostObjects(ON_SimpleArray<CRhinoObject*>& hosts, int groups, bool visibleOnly)
{
    if (!m_owner) return;
    std::vector<CMObList*> lists;
    if (groups & MTYPE_CURVE) lists.push_back(m_owner->GetCurveList());
    if (groups & MTYPE_SURFACE) lists.push_back(m_owner->GetSurfaceList());
    for (CMObList* list : lists) {
        for (POSITION at = list->GetHeadPosition(); at != nullptr;) {
            const MObject* object = static_cast<const MObject*>(list->GetNext(at));
            const HostObjectRef* ref = object && object->IsLive() ? object->GetHostObjectRef() : nullptr;
            CRhinoObject* host = ref && ref->partIndex == 0 ? ref->hostObject : nullptr;
            if (!host || !host->Geometry() || IsPhantomObject(host)) continue;
            if (visibleOnly) {
                const CRhinoLayer* layer = host->ObjectLayer();
                if (layer && !layer->IsVisible()) continue;
                if (!ref->hiddenByBridge && (host->IsHidden() || !host->IsVisible())) continue;
            }
            hosts.Append(host);
        }
    }
}

namespace {

void boxOfHosts(MDataBaseRHINO& bridge, int groups, bool visibleOnly, const Csys* frame, Box* box)
{
    if (!box) return;
    BOXInit(box);
    ON_SimpleArray<CRhinoObject*> hosts;
    bridge.CollectBoundHostObjects(hosts, groups, visibleOnly);
    if (hosts.Count() == 0) return;
    ON_Plane plane;
    if (frame) {
        const double* a = frame->axes.m;
        plane = ON_Plane(ON_3dPoint(frame->origin.x, frame->origin.y, frame->origin.z), ON_3dVector(a[0], a[1], a[2]),
                         ON_3dVector(a[3], a[4], a[5]));
    }
    ON_BoundingBox found;
    if (RhinoGetTightBoundingBox(hosts, found, false, frame ? &plane : nullptr, false) && found.IsValid())
        *box = Box{{found.m_min.x, found.m_min.y, found.m_min.z, found.m_max.x, found.m_max.y, found.m_max.z}};
}

} // namespace

void MDataBaseRHINO::GetHostCurvesBox(Box* box, bool visibleOnly, const Csys* frame)
{
    boxOfHosts(*this, MTYPE_CURVE, visibleOnly, frame, box);
}

void MDataBaseRHINO::GetHostSurfacesBox(Box* box, bool visibleOnly, const Csys* frame)
{
    boxOfHosts(*this, MTYPE_SURFACE, visibleOnly, frame, box);
}

void MDataBaseRHINO::GetHostObjectsBox(Box* box, bool visibleOnly, const Csys* frame)
{
    boxOfHosts(*this, MTYPE_CURVE | MTYPE_SURFACE, visibleOnly, frame, box);
}

void MDataBaseRHINO::GetVisibleHostObjectsBox(Box* box) { GetHostObjectsBox(box, true, nullptr); }

void MDataBaseRHINO::GetVisibleHostObjectsBoxInFrame(Box* box, const Csys* frame)
{
    GetHostObjectsBox(box, true, frame);
}

void MDataBaseRHINO::PurgeStaleObjects(CMObList* list)
{
    if (!list) return;
    MDataBase* db = m_owner;
    const bool curves = db && (list == &db->m_curveList || list == &db->m_curveSelection);
    const bool surfaces = db && (list == &db->m_surfaceList || list == &db->m_surfaceSelection);
    for (POSITION at = list->GetHeadPosition(); at != nullptr;) {
        const POSITION here = at;
        MObject* object = static_cast<MObject*>(list->GetNext(at));
        if (!object || !object->IsLive()) continue;
        const HostObjectRef* ref = object->GetHostObjectRef();
        const CRhinoObject* host = ref ? ref->hostObject : nullptr;
        if (host && host->Geometry() && !host->IsDeleted()) continue;
        // Taken out of a master list the objects after it would move, and every link past it would name the
        // wrong objects: an object of the database's lists is deleted instead (deselected first), keeping its
        // position.
        if (curves)
            db->DeleteCurve(object, 1);
        else if (surfaces)
            db->DeleteSurface(object, 1);
        else
            list->RemoveAt(here);
    }
}

void MDataBaseRHINO::PurgeAllStaleObjects()
{
    if (!m_owner) return;
    PurgeStaleObjects(m_owner->GetSurfaceList());
    PurgeStaleObjects(m_owner->GetCurveList());
}

void MDataBaseRHINO::AdoptUnlinkedHostObjects()
{
    PurgeAllStaleObjects();
    for (CRhinoObject* host : documentObjects(CRhinoObjectIterator::normal_or_locked_objects, 0))
        if (host->Geometry() && !CMObjId::Find(host)) AddHostObject(host, nullptr);
}
