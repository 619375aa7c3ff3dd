// Older forms of the work-geometry build and helpers around it that the
// plug-in keeps but does not call: the build over breps faceted by the
// kernel, model objects made straight from host arrays, the user-data
// attachment, the host collections, and the curve twins of mesh binding.

#include <cstdlib>
#include <new>

#include "database/CMObjId.h"
#include "database/CTarnwickUserData.h"
#include "database/GCurve.h"
#include "database/GSurface.h"
#include "database/HostObjectRef.h"
#include "database/MCurve.h"
#include "database/MDataBase.h"
#include "database/MRhinoCurve.h"
#include "database/MRhinoSurface.h"
#include "kernel/contours/geomobj.h"
#include "kernel/curves/host_nurbs.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/host_units.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/face_faceting.h"
#include "kernel/mesh/part.h"
#include "platform/mfc/afx_message_box.h"
#include "platform/opennurbs/ON_Brep.h"
#include "platform/opennurbs/ON_Curve.h"
#include "platform/opennurbs/ON_Mesh.h"
#include "platform/opennurbs/ON_Point.h"
#include "platform/opennurbs/ON_Surface.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoObject.h"

namespace {

// Turns arrays of host objects into kernel work geometry or directly into model objects, and moves
// finished traces onto the curves their tags name. In the build, breps become faces of a part that
// is then faceted, while curves go into a geometry object that is then traced, and each result is
// handed out only when it holds something. The methods that add model objects work without that
// build and give each object a record of its host. A status runs through the steps, so the first
// failure stops those that follow.
constexpr int WORK_RECORD_TYPE = 7;
constexpr UINT IDS_WORK_CURVE_FAILED = 62197;
// The flag of AddHostBrepFacesToPart that asks for the faces.
constexpr int BREP_FACES_FLAG = 2;

CRhinoObject* hostAt(PtrArray* hosts, int index) { return static_cast<CRhinoObject*>(hosts->slots[index]); }

int serialOf(const CRhinoObject* host) { return static_cast<int>(host->RuntimeSerialNumber()); }

// Every normal or locked active object of the active document of the kinds, into a new array.
int collectHosts(PtrArray** out, unsigned int kinds, bool all, bool selected)
{
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc || !out) return KRT_OK;
    CRhinoObjectIterator it(*doc, CRhinoObjectIterator::normal_or_locked_objects,
                            CRhinoObjectIterator::active_objects);
    it.SetObjectFilter(kinds);
    // The all flag wins over selected. With both false the filter also stays off, so the result is
    // the same as for all.
    if (selected && !all) it.EnableSelectedObjectFilter(true);
    int count = 0;
    for (CRhinoObject* host = it.First(); host; host = it.Next()) ++count;
    // With nothing found, *out is left untouched, so the caller must have set it to null
    // beforehand to tell the cases apart.
    if (count == 0) return KRT_OK;
    int status = ARRPtrCreate(count, count, out);
    // The first pass only counted, so that the array could be made at its full size; this second
    // pass starts the iterator again to fill it. If an append fails, the array stays in *out for
    // the caller to free.
    for (CRhinoObject* host = it.First(); status == KRT_OK && host; host = it.Next()) status = ARRPtrAppend(host, *out);
    return status;
}

// The surface objects made for the entries, each with a zeroed record, added.
template <typename Each>
int addEmptySurfaces(MDataBaseRHINO& bridge, Each forEach)
{
    int status = KRT_OK;
    forEach([&]() {
        // The walk belongs to the caller's forEach and cannot be stopped from here, so after the
        // first failure the remaining calls do nothing and the first status is kept.
        if (status != KRT_OK) return;
        // A zeroed record has a null hostObject, so qualifyingHost passes over these surfaces
        // until a real host is filled in.
        HostObjectRef* ref = static_cast<HostObjectRef*>(std::calloc(1, sizeof(HostObjectRef)));
        MRhinoSurface* surface = ref ? new (std::nothrow) MRhinoSurface(nullptr, bridge.m_owner) : nullptr;
        if (!surface) {
            // Until SetHostObjectRef below hands the record to the surface, it is still this
            // function's to free. If the record itself failed, ref is null and free does nothing.
            std::free(ref);
            status = KRT_ERR_NOMEM;
            return;
        }
        surface->SetHostObjectRef(ref);
        bridge.AddSurface(surface);
    });
    return status;
}

} // namespace

// ---- The build over breps ----

int MDataBaseRHINO::AddHostBrepFacesToPart(PtrArray* hosts, PtrArray* attributes, int flags, PartGeom* part)
{
    // The flag is tested as a bit: flags of 2 or 3 add the faces, while 1 returns KRT_OK without
    // reading the hosts.
    if ((flags & BREP_FACES_FLAG) == 0 || !part) return KRT_OK;
    for (int i = 0; hosts && i < hosts->count; ++i) {
        const ON_Object* shape = hostAt(hosts, i) ? hostAt(hosts, i)->Geometry() : nullptr;
        const ON_Brep* brep = ON_Brep::Cast(shape);
        // The host's brep is read as it is: its own geometry is never changed here.
        if (!brep) continue;
        // Attributes are matched to hosts by index. The array may be null or shorter than hosts,
        // and hosts beyond its end go without an attribute.
        const ON_Object* attribute =
            attributes && i < attributes->count ? static_cast<const ON_Object*>(attributes->slots[i]) : nullptr;
        Ring *breps = nullptr, *faces = nullptr;
        int status = ONCONVAddBrep(brep, attribute, &breps, &faces, part->nlibStack);
        if (status == KRT_OK) status = PARTAddFaces(&breps, &faces, part);
        // What the part did not take is freed here: the faces live with their breps.
        LSTDestroy(&faces);
        NLIBFreeBrepList(&breps);
        // The status is looked at only after both rings are released, so success and failure clean
        // up alike. Faces of earlier hosts remain in the part, which the caller has to free on an
        // error.
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

int MDataBaseRHINO::BuildWorkGeometryFromBreps(PtrArray* hosts, PartGeom** partOut, GeomObj** curvesOut)
{
    // Both outputs are nulled before any work, so every exit that hands nothing over leaves them
    // null.
    if (partOut) *partOut = nullptr;
    if (curvesOut) *curvesOut = nullptr;
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc())
        m_unitSystem = static_cast<int>(doc->Properties().ModelUnitsAndTolerances().m_unit_system);
    double scale = 1.0;
    ONCONVUnitSystemScale(m_unitSystem, &m_unitFlag, &scale);
    PartGeom* part = nullptr;
    GeomObj* geometry = nullptr;
    int status = KRT_OK;
    // Without a brep no part is made and part stays null, but the curves are still built.
    if (CountBrepHostObjects(hosts) > 0) {
        status = PARTCreate(0, WORK_RECORD_TYPE, &part);
        if (status == KRT_OK) status = PARTCreateNlibStack(part);
        if (status == KRT_OK) status = AddHostBrepFacesToPart(hosts, nullptr, BREP_FACES_FLAG, part);
        // The tolerance is scaled only when the unit system is supported. With a tolerance of 0.01
        // and a scale of 2, the breps are faceted at 0.02; in unsupported units they are faceted
        // at 0.01.
        const double tolerance = m_tolerances[0] * (m_unitFlag != HOST_UNITS_UNSUPPORTED ? scale : 1.0);
        if (status == KRT_OK) status = FACETFacetPartFaces(tolerance, part);
    }
    if (status == KRT_OK) status = GEOMOBJCreate(m_unitFlag, WORK_RECORD_TYPE, &geometry);
    if (status == KRT_OK) status = GEOMOBJCreateNurbs(geometry);
    // A curve failure is shown to the user here and then returned as KRT_OK with both outputs
    // null, and the finished part is dropped as well. Callers must therefore test the outputs, not
    // just the status.
    if (status == KRT_OK && AddHostCurves(hosts, geometry) != KRT_OK) {
        AfxMessageBox(IDS_WORK_CURVE_FAILED, MB_OK, 0);
        FreeBridgePart(&part);
        FreeBridgeCurves(&geometry);
        return KRT_OK;
    }
    if (status == KRT_OK && geometry->curves) {
        const double chord = m_unitFlag == HOST_UNITS_METRIC ? m_tolerances[1] : m_tolerances[0];
        status = TraceWorkCurves(chord, geometry);
    }
    if (status != KRT_OK) {
        KRTReportError(status);
        FreeBridgePart(&part);
        FreeBridgeCurves(&geometry);
        return status;
    }
    // Ownership passes to the caller only if the part has meshes and an output was given;
    // otherwise the part is freed here. The curves below follow the same rule, judged by their
    // traces.
    if (part && PARTCountMeshes(part) > 0 && partOut)
        *partOut = part;
    else
        FreeBridgePart(&part);
    if (geometry->traces && curvesOut)
        *curvesOut = geometry;
    else
        FreeBridgeCurves(&geometry);
    return KRT_OK;
}

// ---- Model objects straight from host arrays ----

bool MDataBaseRHINO::AttachTarnwickUserData(CRhinoObject* host)
{
    // Every path returns true, so the result does not say whether the data was attached; only the
    // printed message does.
    CRhinoDoc* doc = host ? host->Document() : nullptr;
    if (!doc) return true;
    if (host->GetUserData(CTarnwickUserDataUuid)) {
        RhinoApp().Print(L"TarnwickUserData already attached.\n");
        return true;
    }
    // The data goes onto a duplicate, which then replaces the original through the document, so a
    // failure before that point leaves the document's object as it was.
    CRhinoObject* copy = static_cast<CRhinoObject*>(host->DuplicateObject());
    CTarnwickUserData* data = copy ? new (std::nothrow) CTarnwickUserData() : nullptr;
    if (!data || !copy->AttachUserData(data)) {
        RhinoApp().Print(L"Unable to attach TarnwickUserData.\n");
        // Data that was not attached still belongs to this function, so it is deleted separately
        // from the copy. Either pointer may be null here, which delete accepts.
        delete data;
        delete copy;
        return true;
    }
    if (!doc->ReplaceObject(CRhinoObjRef(host), copy)) {
        RhinoApp().Print(L"Error updating object.\n");
        // By now the data is attached and goes with the copy, so deleting it here as well would
        // free it twice.
        delete copy;
        return true;
    }
    RhinoApp().Print(L"TarnwickUserData was added successfully.\n");
    doc->Redraw();
    return true;
}

int MDataBaseRHINO::AddEmptySurfaceObjects(Ring* entries)
{
    return addEmptySurfaces(*this, [&](auto add) {
        for (RNode* node = entries ? entries->head : nullptr; node;) {
            if (*static_cast<void**>(node->data)) add();
            // The ring is circular, so the walk ends when the next node is the head again. A ring
            // of one entry is visited once, and a null ring not at all.
            node = node->next == entries->head ? nullptr : node->next;
        }
    });
}

int MDataBaseRHINO::AddMeshHostObjects(PtrArray* hosts)
{
    return addEmptySurfaces(*this, [&](auto add) {
        for (int i = 0; hosts && i < hosts->count; ++i)
            if (hostAt(hosts, i) && ON_Mesh::Cast(hostAt(hosts, i)->Geometry())) add();
    });
}

int MDataBaseRHINO::AddCurveHostObjects(PtrArray* hosts)
{
    for (int i = 0; hosts && i < hosts->count; ++i) {
        CRhinoObject* host = hostAt(hosts, i);
        const ON_Object* shape = host ? host->Geometry() : nullptr;
        // Points are accepted along with curves, matching the kinds CollectHostCurvesAndPoints
        // gathers. Null slots and other geometry are skipped without an error.
        if (!ON_Curve::Cast(shape) && !ON_Point::Cast(shape)) continue;
        HostObjectRef* ref = HostObjectRefCreate(serialOf(host), -1, host);
        MRhinoCurve* curve = ref ? new (std::nothrow) MRhinoCurve(nullptr, m_owner) : nullptr;
        if (!curve) {
            HostObjectRefFree(&ref);
            // Curves added for earlier hosts stay in the model; there is no rollback.
            return KRT_ERR_NOMEM;
        }
        curve->SetHostObjectRef(ref);
        AddCurve(curve);
    }
    return KRT_OK;
}

int MDataBaseRHINO::AddBrepHostObjects(PtrArray* hosts)
{
    for (int i = 0; hosts && i < hosts->count; ++i) {
        if (!hostAt(hosts, i) || !ON_Brep::Cast(hostAt(hosts, i)->Geometry())) continue;
        // The list only satisfies the call and is dropped after each host. Destroying a CObList
        // does not delete the objects it names.
        CObList made(10);
        const int status = AddBrepHostObject(hostAt(hosts, i), &made);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

int MDataBaseRHINO::AddBrepHostObjectsChecked(PtrArray* hosts)
{
    if (CountBrepHostObjects(hosts) == 0) return KRT_OK;
    const int status = AddBrepHostObjects(hosts);
    // AddBrepHostObjects returns its status without reporting it, so the report is made here,
    // once.
    if (status != KRT_OK) KRTReportError(status);
    return status;
}

// ---- Host collections ----

int MDataBaseRHINO::CollectHostCurvesAndPoints(PtrArray** out, bool all, bool selected)
{
    return collectHosts(out, ON::point_object | ON::curve_object, all, selected);
}

int MDataBaseRHINO::CollectHostSurfaces(PtrArray** out, bool all, bool selected)
{
    return collectHosts(out, ON::surface_object | ON::brep_object | ON::mesh_object, all, selected);
}

// Both the pointer and the serial number must match, because the address of a deleted host can be
// reused by another. The referenced host is compared but not dereferenced. The pointer test comes
// first, so serialOf is not called on a null slot.
bool MDataBaseRHINO::IsReferencedHostInArray(const HostObjectRef* ref, PtrArray* hosts)
{
    if (!ref || !ref->hostObject) return false;
    for (int i = 0; hosts && i < hosts->count; ++i)
        if (hostAt(hosts, i) == ref->hostObject && serialOf(hostAt(hosts, i)) == ref->serialNumber) return true;
    return false;
}

// ---- Binding traces ----

bool MDataBaseRHINO::BindWorkTraces(TraceNode* first)
{
    // A bound trace now belongs to its curve, so the node lets go of it and freeing the list later
    // cannot free it too. Traces that found no curve stay in their nodes and remain the list
    // owner's to free.
    for (TraceNode* node = first; node; node = node->next == first ? nullptr : node->next)
        if (node->trace && BindWorkTraceToCurve(node->trace)) node->trace = nullptr;
    return true;
}

// Finds the curve through the host recorded in the trace's tag. A null result means the trace was
// not taken and still belongs to the caller. Unlike BindWorkMeshToSurface, this leaves the tag on
// the trace.
MObject* MDataBaseRHINO::BindWorkTraceToCurve(Trace* trace)
{
    const HostObjectRef* tag =
        trace && trace->extra ? static_cast<const HostObjectRef*>(trace->extra->data) : nullptr;
    if (!tag) return nullptr;
    const CMObjId* link = CMObjId::Find(tag->hostObject);
    if (!link) return nullptr;
    MCurve* curve = dynamic_cast<MCurve*>(GetCurveObjectAt(link->m_firstIndex, tag->partIndex));
    GCurve* wrapper = curve ? dynamic_cast<GCurve*>(curve->GetGeometry()) : nullptr;
    if (!wrapper) return nullptr;
    Trace* old = wrapper->GetTrace();
    // Binding the trace a curve already holds must not free it. For a different one, the work
    // lists are emptied first because their nodes may still name the old trace.
    if (old != trace) {
        if (old && m_owner) m_owner->ForgetWorkLists();
        LSTDestroy(&old);
    }
    wrapper->SetTrace(trace);
    NameCurveFromHost(curve);
    return curve;
}

// ---- Counting and freeing ----

int MDataBaseRHINO::CountCurveHostObjects(PtrArray* hosts)
{
    int count = 0;
    // Only curves are counted, so an array of two curves and a point gives 2, although
    // AddCurveHostObjects would make three objects from it.
    for (int i = 0; hosts && i < hosts->count; ++i)
        if (hostAt(hosts, i) && ON_Curve::Cast(hostAt(hosts, i)->Geometry())) ++count;
    return count;
}

namespace {

template <typename Wrapper>
int countHolding(CMObList* list)
{
    int count = 0;
    for (POSITION at = list ? list->GetHeadPosition() : nullptr; at != nullptr;) {
        const MGraphic* object = dynamic_cast<const MGraphic*>(static_cast<MObject*>(list->GetNext(at)));
        const Wrapper* wrapper = object ? dynamic_cast<const Wrapper*>(object->GetGeometry()) : nullptr;
        // An object counts only if its geometry is the wanted wrapper type and that wrapper holds
        // a record, so objects with no geometry yet are left out.
        if (wrapper && wrapper->HoldsRecord()) ++count;
    }
    return count;
}

} // namespace

int MDataBaseRHINO::CountMeshedSurfaces() { return m_owner ? countHolding<GSurface>(m_owner->GetSurfaceList()) : 0; }

int MDataBaseRHINO::CountTracedCurves() { return m_owner ? countHolding<GCurve>(m_owner->GetCurveList()) : 0; }

int MDataBaseRHINO::CountTracedSelectedCurves()
{
    return m_owner ? countHolding<GCurve>(m_owner->GetCurveSelection()) : 0;
}

void MDataBaseRHINO::FreeHostArrays(PtrArray** first, PtrArray** second, PtrArray** third)
{
    for (PtrArray** array : {first, second, third}) {
        // Null arguments and arrays already freed are skipped. Each pointer is nulled after its
        // array is freed, so calling again with the same variables does nothing.
        if (!array || !*array) continue;
        ARRPtrFree(*array);
        *array = nullptr;
    }
}
