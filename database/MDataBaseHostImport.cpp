// Host objects to model objects: the import of a host curve, point, mesh or
// brep as host-backed model objects, the names they get from the host and
// the two look-ups between a host object id and its model objects.

#include "database/MDataBaseRHINO.h"

#include <new>

#include "database/CMObjId.h"
#include "database/HostObjectRef.h"
#include "database/MRhinoCurve.h"
#include "database/MRhinoSurface.h"
#include "kernel/curves/host_nurbs.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/status.h"
#include "platform/mfc/CObList.h"
#include "platform/opennurbs/ON_Brep.h"
#include "platform/opennurbs/ON_Curve.h"
#include "platform/opennurbs/ON_Mesh.h"
#include "platform/opennurbs/ON_Point.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"

namespace {

// String ids of the names the import gives.
enum ImportNameId : UINT {
    IDS_HOST_MESH = 62181,
    IDS_HOST_POINT = 62562,
    IDS_HOST_LINE = 62563,
    IDS_HOST_ARC = 62564,
    IDS_HOST_CIRCLE = 62565,
    IDS_HOST_CURVE = 62566,
    IDS_HOST_POLYLINE = 62567,
    IDS_HOST_ONE_FACE = 62638,
    IDS_HOST_FACE = 62639,
};

// How closely a host curve must follow a line or a circle to be named after it.
constexpr double NAME_SHAPE_TOLERANCE = 1e-12;

// Whether the model objects of a host object start shown: its attributes say visible and its layer is shown.
// The host's own hidden state is not asked separately.
bool hostIsVisible(const CRhinoObject& host)
{
    const CRhinoObjectAttributes attributes(host.Attributes());
    if (!attributes.IsVisible()) return false;
    const CRhinoLayer* layer = host.ObjectLayer();
    // An object whose layer cannot be found counts as being on a shown layer.
    return !layer || layer->IsVisible();
}

void showOrHide(MGraphic* object, bool visible)
{
    if (visible)
        object->Show();
    else
        object->Hide();
}

// The host's serial number is unsigned, while the names print it with %d, hence the cast. A number
// above 2147483647 would come out negative.
int serialOf(const CRhinoObject& host) { return static_cast<int>(host.RuntimeSerialNumber()); }

// The host object a model object's record names, or null.
CRhinoObject* boundHost(const MGraphic* object)
{
    const HostObjectRef* ref = object ? object->GetHostObjectRef() : nullptr;
    return ref ? ref->hostObject : nullptr;
}

// The text of string `id` (empty when the resources have none) followed by the number text.
CString nameOf(UINT id, const CString& number)
{
    CString name;
    if (!name.LoadString(id)) name.Empty();
    // The callers' number text starts with its own space, so a missing string still gives a usable
    // name, such as " 57".
    name += number;
    return name;
}

} // namespace

// ---- The import ----

void MDataBaseRHINO::AddHostObject(CRhinoObject* host, CObList* made)
{
    // Dispatches on the host's object type; a type with no case here makes nothing and leaves
    // `made` as it was. Undeleting a host object without a link and adopting unlinked host objects
    // both come through here.
    if (!host) return;
    switch (host->ObjectType()) {
    case ON::brep_object:
    case ON::surface_object: AddBrepHostObjectChecked(host, made); break;
    case ON::point_object:
    case ON::curve_object: AddCurveHostObject(host, made); break;
    case ON::mesh_object: AddMeshHostObject(host, made); break;
    default: break;
    }
}

// Reports a failed brep import and still returns its status. The mesh and curve imports have no
// status and give up silently when memory runs out.
int MDataBaseRHINO::AddBrepHostObjectChecked(CRhinoObject* host, CObList* made)
{
    const int status = AddBrepHostObject(host, made);
    if (status != KRT_OK) KRTReportError(status);
    return status;
}

// Makes one surface object per brep face, with the face index as the part index, then links the
// host to the whole run. The link holds just a first index and a count: if face 0 of a three-face
// brep lands at 40, the link is (40, 3) and look-ups read positions 40 to 42. The faces must
// therefore stand next to each other in the surface list, in face order.
int MDataBaseRHINO::AddBrepHostObject(CRhinoObject* host, CObList* made)
{
    const ON_Brep* brep = host ? ON_Brep::Cast(host->Geometry()) : nullptr;
    // Geometry that is not a brep counts as nothing to do, not as a failure.
    if (!brep) return KRT_OK;
    const int faces = ONCONVBrepFaceCount(brep);
    const bool visible = hostIsVisible(*host);
    int status = KRT_OK;
    int first = -1;
    int count = 0;
    for (int face = 0; face < faces; ++face) {
        MRhinoSurface* surface = new (std::nothrow) MRhinoSurface();
        // Face 0 gets part index 0, the record that hiding, showing, deselecting and the bounding
        // boxes look for, so those treat a host of many faces once.
        HostObjectRef* ref = surface ? HostObjectRefCreate(serialOf(*host), face, host) : nullptr;
        // Covers both failures, since no record is made without a surface. Faces already added
        // stay: if face 2 of 5 fails, faces 0 and 1 are kept and linked with a count of 2, and the
        // caller gets KRT_ERR_NOMEM.
        if (!ref) {
            delete surface;
            status = KRT_ERR_NOMEM;
            break;
        }
        // Must come before the naming, which takes the host, serial number and part index from
        // this record and does nothing without it.
        surface->SetHostObjectRef(ref);
        const int index = AddSurface(surface);
        if (face == 0) first = index;
        NameSurfaceFromHost(surface);
        showOrHide(surface, visible);
        ++count;
        if (made) made->AddTail(surface);
    }
    // Linked once the faces are made, to as many as were made.
    if (count > 0) SetHostObjectLink(host, first, count, HOST_LINK_SURFACES);
    return status;
}

// A mesh becomes a single surface object with part index 0, however many facets it has.
void MDataBaseRHINO::AddMeshHostObject(CRhinoObject* host, CObList* made)
{
    if (!host || !ON_Mesh::Cast(host->Geometry())) return;
    const bool visible = hostIsVisible(*host);
    MRhinoSurface* surface = new (std::nothrow) MRhinoSurface();
    HostObjectRef* ref = surface ? HostObjectRefCreate(serialOf(*host), 0, host) : nullptr;
    if (!ref) {
        delete surface;
        return;
    }
    surface->SetHostObjectRef(ref);
    const int index = AddSurface(surface);
    NameSurfaceFromHost(surface);
    showOrHide(surface, visible);
    SetHostObjectLink(host, index, 1, HOST_LINK_SURFACES);
    if (made) made->AddTail(surface);
}

// Points and curves both become curve objects, in the curve list and under a curve link.
void MDataBaseRHINO::AddCurveHostObject(CRhinoObject* host, CObList* made)
{
    if (!host) return;
    const ON_Object* geometry = host->Geometry();
    if (!ON_Curve::Cast(geometry) && !ON_Point::Cast(geometry)) return;
    const bool visible = hostIsVisible(*host);
    HostObjectRef* ref = HostObjectRefCreate(serialOf(*host), 0, host);
    MRhinoCurve* curve = ref ? new (std::nothrow) MRhinoCurve() : nullptr;
    if (!curve) {
        // Reached with a null `ref` too, when the record itself could not be made.
        HostObjectRefFree(&ref);
        return;
    }
    curve->SetHostObjectRef(ref);
    const int index = AddCurve(curve);
    NameCurveFromHost(curve);
    showOrHide(curve, visible);
    SetHostObjectLink(host, index, 1, HOST_LINK_CURVES);
    if (made) made->AddTail(curve);
}

// ---- Names ----

void MDataBaseRHINO::NameSurfaceFromHost(MGraphic* object)
{
    // An object not bound to a host keeps the name it has.
    const CRhinoObject* host = boundHost(object);
    if (!host) return;
    const HostObjectRef* ref = object->GetHostObjectRef();
    CString number;
    UINT id = IDS_HOST_MESH;
    if (const ON_Brep* brep = ON_Brep::Cast(host->Geometry())) {
        // For serial number 57, a one-face brep gets " 57" after its text, while the third face of
        // a larger brep gets " 57-2", as part indices count from 0. Geometry that is not a brep
        // keeps the mesh text and the plain number.
        if (ONCONVBrepFaceCount(brep) == 1) {
            id = IDS_HOST_ONE_FACE;
            number.Format(L" %d", ref->serialNumber);
        } else {
            id = IDS_HOST_FACE;
            number.Format(L" %d-%d", ref->serialNumber, ref->partIndex);
        }
    } else {
        number.Format(L" %d", ref->serialNumber);
    }
    object->SetName(nameOf(id, number));
}

void MDataBaseRHINO::NameCurveFromHost(MGraphic* object)
{
    const CRhinoObject* host = boundHost(object);
    if (!host) return;
    const ON_Object* geometry = host->Geometry();
    UINT id = IDS_HOST_CURVE;
    if (ON_Point::Cast(geometry)) {
        id = IDS_HOST_POINT;
    } else if (const ON_Curve* curve = ON_Curve::Cast(geometry)) {
        // The order decides the name: a straight polyline passes the linear test first and is
        // named a line. The tolerance is tight, so a curve straying 1e-9 from a circle keeps the
        // general curve name.
        if (curve->IsLinear(NAME_SHAPE_TOLERANCE))
            id = IDS_HOST_LINE;
        else if (curve->IsPolyline())
            id = IDS_HOST_POLYLINE;
        else if (curve->IsArc(nullptr, nullptr, NAME_SHAPE_TOLERANCE))
            id = curve->IsClosed() ? IDS_HOST_CIRCLE : IDS_HOST_ARC;
    }
    CString number;
    number.Format(L" %d", object->GetHostObjectRef()->serialNumber);
    object->SetName(nameOf(id, number));
}

// ---- The id look-ups ----

bool MDataBaseRHINO::GetHostObjectUuid(const MObject* object, ON_UUID* id) const
{
    // With a null `id` nothing is written; the later failures leave it nil, so a caller never
    // reads an old id.
    if (!id) return false;
    *id = ON_nil_uuid;
    const HostObjectRef* ref = object ? object->GetHostObjectRef() : nullptr;
    // A record can outlive its host: purging a host object sets this pointer to null and keeps the
    // record.
    if (!ref || !ref->hostObject) return false;
    *id = ref->hostObject->ModelObjectId();
    return true;
}

bool MDataBaseRHINO::CollectObjectsOfHostUuid(ON_UUID id, CObList* objects)
{
    if (!objects) return false;
    // Emptied before the look-up, because the calls below append; a failed look-up thus leaves the
    // list empty. True means that the link is of a known kind, not that objects were found: a
    // first index past the end of the list adds none.
    objects->RemoveAll();
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    const CRhinoObject* host = doc ? doc->LookupObject(id) : nullptr;
    const CMObjId* link = CMObjId::Find(host);
    if (!link) return false;
    if (link->m_kind == HOST_LINK_SURFACES) {
        GetSurfaceObjectsFrom(link->m_firstIndex, link->m_count, objects);
        return true;
    }
    if (link->m_kind == HOST_LINK_CURVES) {
        GetCurveObjectsFrom(link->m_firstIndex, link->m_count, objects);
        return true;
    }
    return false;
}
