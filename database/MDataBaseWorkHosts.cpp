// The two ends of the work-geometry build: gathering the host objects behind
// the chosen model objects, and binding the meshes the build made back to
// their surface objects.

#include <vector>

#include "database/CMObjId.h"
#include "database/GSurface.h"
#include "database/HostObjectRef.h"
#include "database/MDataBase.h"
#include "database/MSurface.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/mesh.h"
#include "platform/rhino/CRhinoLayerTable.h"
#include "platform/rhino/CRhinoObject.h"

namespace {

// The host object a model object of the walked list brings, or null (see the header for the rules).
CRhinoObject* qualifyingHost(const MObject* object, int state, bool visibleOnly)
{
    if (!object || (state != 0 && object->GetState() != state)) return nullptr;
    const HostObjectRef* ref = object->GetHostObjectRef();
    if (!ref || !ref->hostObject || ref->partIndex != 0) return nullptr;
    if (visibleOnly && !MDataBaseRHINO::IsHostObjectVisible(ref->hostObject)) return nullptr;
    return ref->hostObject;
}

// The host objects found, with the mesh tolerance of the record that brought each.
struct Found {
    CRhinoObject* host;
    double meshTolerance;
};

void gather(const CObList* list, int state, bool visibleOnly, std::vector<Found>* found)
{
    if (!list) return;
    for (POSITION at = list->GetHeadPosition(); at != nullptr;) {
        const MObject* object = static_cast<const MObject*>(list->GetNext(at));
        if (CRhinoObject* host = qualifyingHost(object, state, visibleOnly))
            found->push_back({host, object->GetHostObjectRef()->meshTolerance});
    }
}

// A new array of the hosts into *out when there are any; 0, or the failing call's status, reported (an array
// already made stays with the caller).
int fillArray(const std::vector<CRhinoObject*>& hosts, PtrArray** out)
{
    if (hosts.empty() || !out) return KRT_OK;
    const int count = static_cast<int>(hosts.size());
    int status = ARRPtrCreate(count, count, out);
    for (std::size_t i = 0; status == KRT_OK && i < hosts.size(); ++i) status = ARRPtrAppend(hosts[i], *out);
    if (status != KRT_OK) KRTReportError(status);
    return status;
}

} // namespace

bool MDataBaseRHINO::IsHostObjectVisible(const CRhinoObject* host)
{
    if (!host || host->IsHidden()) return false;
    const CRhinoLayer* layer = host->ObjectLayer();
    if (layer && !layer->IsVisible()) return false;
    return host->Attributes().IsVisible();
}

int MDataBaseRHINO::CollectSurfaceHostObjects(PtrArray** toFacet, PtrArray** alreadyFaceted, double tolerance,
                                              bool visibleOnly, bool unselected, bool selected)
{
    if (!m_owner) return KRT_OK;
    std::vector<Found> found;
    if (selected) gather(m_owner->GetSurfaceSelection(), MSTATE_SELECTED, visibleOnly, &found);
    if (unselected) gather(m_owner->GetSurfaceList(), MSTATE_NORMAL, visibleOnly, &found);
    std::vector<CRhinoObject*> facet, faceted;
    for (const Found& entry : found) (entry.meshTolerance == tolerance ? faceted : facet).push_back(entry.host);
    const int status = fillArray(facet, toFacet);
    return status != KRT_OK ? status : fillArray(faceted, alreadyFaceted);
}

int MDataBaseRHINO::CollectCurveHostObjects(PtrArray** hosts, bool visibleOnly, bool unselected, bool selected)
{
    if (!m_owner) return KRT_OK;
    std::vector<Found> found;
    if (selected) gather(m_owner->GetCurveSelection(), MSTATE_SELECTED, visibleOnly, &found);
    if (unselected) gather(m_owner->GetCurveList(), MSTATE_NORMAL, visibleOnly, &found);
    std::vector<CRhinoObject*> all;
    for (const Found& entry : found) all.push_back(entry.host);
    return fillArray(all, hosts);
}

int MDataBaseRHINO::CollectListHostObjects(PtrArray** hosts, CObList* objects)
{
    std::vector<Found> found;
    gather(objects, 0, true, &found);
    std::vector<CRhinoObject*> all;
    for (const Found& entry : found) all.push_back(entry.host);
    return fillArray(all, hosts);
}

bool MDataBaseRHINO::BindWorkMeshes(Ring* meshes)
{
    RNode* head = meshes ? meshes->head : nullptr;
    if (!head || !m_owner) return true;
    RNode* node = head;
    do {
        MSurface* surface = BindWorkMeshToSurface(*static_cast<Mesh**>(node->data));
        if (surface) {
            m_owner->ApplyHostAttributes(surface, nullptr);
            NameSurfaceFromHost(surface);
            Box box;
            BOXInit(&box);
            surface->ComputeBoundingBox(nullptr, &box);
            m_owner->UnionBox(&box);
        }
        node = node->next;
    } while (node != head);
    return true;
}

MSurface* MDataBaseRHINO::BindWorkMeshToSurface(Mesh* mesh)
{
    HostObjectRef* tag = mesh ? reinterpret_cast<HostObjectRef*>(mesh->source) : nullptr;
    if (!tag) return nullptr;
    const HostObjectRef kept = *tag;
    const CMObjId* link = CMObjId::Find(kept.hostObject);
    if (!link) return nullptr;
    MSurface* surface = dynamic_cast<MSurface*>(GetSurfaceObjectAt(link->m_firstIndex, kept.partIndex));
    GSurface* wrapper = surface ? dynamic_cast<GSurface*>(surface->GetGeometry()) : nullptr;
    if (!wrapper) return nullptr;

    HostObjectRefFree(&tag);
    mesh->source = nullptr;
    Mesh* old = wrapper->GetMesh();
    wrapper->SetMesh(nullptr);
    if (old && old != mesh) {
        // The database's own lists may name the mesh that goes.
        if (m_owner) m_owner->ForgetWorkLists();
        MESHFree(&old);
    }
    wrapper->SetMesh(mesh);

    // A linked surface holds its record; the next build reads the tolerance there.
    if (HostObjectRef* ref = surface->GetHostObjectRef()) {
        ref->serialNumber = kept.serialNumber;
        ref->partIndex = kept.partIndex;
        ref->hostObject = kept.hostObject;
        ref->meshTolerance = kept.meshTolerance;
    }
    return surface;
}
