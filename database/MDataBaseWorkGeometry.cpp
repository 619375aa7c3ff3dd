// The work geometry: the host objects behind the model objects an operation
// uses, made into kernel geometry. Host curves and points become the work
// curves (traces within a chord tolerance), host meshes and the host's render
// meshes of breps become kernel meshes that go to their surface objects.
//
// Every kernel mesh, curve record and trace made here carries a HostObjectRef
// naming its host object: a mesh in its source pointer (freed when the mesh is
// bound), a curve record in its source pointer (freed with the work curves), a
// trace as the only element of its extra ring (freed with the trace).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "database/GCurve.h"
#include "database/GSurface.h"
#include "database/HostObjectRef.h"
#include "database/MCurve.h"
#include "database/MDataBase.h"
#include "database/MSurface.h"
#include "display/BusyStateGuard.h"
#include "kernel/contours/geomobj.h"
#include "kernel/contours/geomobj_traces.h"
#include "kernel/curves/host_nurbs.h"
#include "kernel/curves/trace_copy.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/host_units.h"
#include "kernel/foundation/memory_budget.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/mesh/host_mesh.h"
#include "kernel/mesh/part.h"
#include "kernel/mesh/part_transform.h"
#include "kernel/shapes/curve_approx.h"
#include "platform/mfc/afx_message_box.h"
#include "platform/opennurbs/ON_Brep.h"
#include "platform/opennurbs/ON_Curve.h"
#include "platform/opennurbs/ON_Mesh.h"
#include "platform/opennurbs/ON_NurbsCurve.h"
#include "platform/opennurbs/ON_Point.h"
#include "platform/opennurbs/ON_PolyCurve.h"
#include "platform/opennurbs/ON_PolylineCurve.h"
#include "platform/opennurbs/ON_Surface.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoObject.h"

namespace {

// The kernel type of the records the model database makes.
constexpr int WORK_RECORD_TYPE = 7;
// Message shown when a host curve cannot be converted.
constexpr UINT IDS_WORK_CURVE_FAILED = 62197;

CRhinoObject* hostAt(PtrArray* hosts, int index) { return static_cast<CRhinoObject*>(hosts->slots[index]); }

int countHosts(PtrArray* hosts, bool (*matches)(const ON_Object*))
{
    int count = 0;
    for (int i = 0; hosts && i < hosts->count; ++i)
        if (hostAt(hosts, i) && matches(hostAt(hosts, i)->Geometry())) ++count;
    return count;
}

HostObjectRef* meshTag(Mesh* mesh) { return reinterpret_cast<HostObjectRef*>(mesh->source); }

// Frees a mesh made here that no surface object took, with its tag.
void freeTaggedMesh(Mesh* mesh)
{
    HostObjectRef* tag = meshTag(mesh);
    HostObjectRefFree(&tag);
    mesh->source = nullptr;
    MESHFree(&mesh);
}

// The render mesh settings of the active document (the default ones without a document).
ON_MeshParameters documentMeshParameters()
{
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    return doc ? doc->Properties().RenderMeshSettings() : ON_MeshParameters();
}

// A kernel mesh of the host mesh (its quads split by the conversion; the host mesh is not touched), tagged
// {serial, part index, host, tolerance} and added to the part. A mesh the conversion cannot make is skipped.
int addTaggedMesh(const ON_Mesh* hostMesh, CRhinoObject* host, int partIndex, double tolerance, PartGeom* part)
{
    Mesh* mesh = nullptr;
    int status = ONCONVMeshFromONMesh(L"", hostMesh, &mesh);
    if (status == KRT_ERR_NOMEM) return status;
    if (status != KRT_OK || !mesh) return KRT_OK;
    HostObjectRef* tag = HostObjectRefCreate(static_cast<int>(host->RuntimeSerialNumber()), partIndex, host);
    if (!tag) {
        MESHFree(&mesh);
        return KRT_ERR_NOMEM;
    }
    tag->meshTolerance = tolerance;
    mesh->source = reinterpret_cast<HostMeshSource*>(tag);
    status = PARTAddMesh(mesh, part);
    if (status != KRT_OK) freeTaggedMesh(mesh);
    return status;
}

// Tagged kernel meshes of the host's render meshes of the object, mesh j with part index j.
int addRenderMeshes(const ON_SimpleArray<const ON_Mesh*>& meshes, CRhinoObject* host, double tolerance,
                    PartGeom* part)
{
    for (int j = 0; j < meshes.Count(); ++j) {
        const int status = addTaggedMesh(meshes[j], host, j, tolerance, part);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

// Whether every render mesh the host holds was made at the tolerance (false when it holds none).
bool renderMeshesFit(const ON_SimpleArray<const ON_Mesh*>& meshes, double tolerance)
{
    if (meshes.Count() == 0) return false;
    for (int j = 0; j < meshes.Count(); ++j) {
        const ON_MeshParameters* made = meshes[j]->MeshParameters();
        if (!made || made->m_tolerance != tolerance) return false;
    }
    return true;
}

// The host makes the object's render meshes at the tolerance, the document's settings otherwise.
void remesh(CRhinoObject* host, double tolerance, ON_SimpleArray<const ON_Mesh*>* meshes)
{
    ON_MeshParameters parameters = documentMeshParameters();
    parameters.m_tolerance = tolerance;
    host->CreateMeshes(ON::render_mesh, parameters, false);
    meshes->Empty();
    host->GetMeshes(ON::render_mesh, *meshes);
}

// The points a host curve's trace has at least: a polyline's, or a curve of degree 1's, corners, a poly-curve's
// segments' together, the two ends of any other curve.
uint64_t leastTracePoints(const ON_Curve& curve)
{
    if (const ON_PolyCurve* polyCurve = ON_PolyCurve::Cast(&curve)) {
        uint64_t points = 0;
        for (int i = 0; i < polyCurve->Count(); ++i)
            if (const ON_Curve* segment = polyCurve->SegmentCurve(i)) points += leastTracePoints(*segment);
        return points;
    }
    if (const auto* polyline = dynamic_cast<const ON_PolylineCurve*>(&curve)) return polyline->m_pline.size();
    if (const ON_NurbsCurve* nurbs = ON_NurbsCurve::Cast(&curve); nurbs && nurbs->Degree() == 1)
        return uint64_t(std::max(nurbs->CVCount(), 0));
    return 2;
}

// KRT_ERR_CURVE_TOO_LONG when a host curve of the list would have more points than one curve may, by its corners
// alone: refused before any of it is converted or traced.
int checkCurveCorners(PtrArray* hosts)
{
    for (int i = 0; hosts && i < hosts->count; ++i) {
        const CRhinoObject* host = hostAt(hosts, i);
        const ON_Curve* curve = host ? ON_Curve::Cast(host->Geometry()) : nullptr;
        if (curve && leastTracePoints(*curve) > uint64_t(NLIB_APPROX_MAX_POINTS)) return KRT_ERR_CURVE_TOO_LONG;
    }
    return KRT_OK;
}

// Gives the trace a one-node extra ring whose element is the tag (freed with the trace).
int tagTrace(Trace* trace, HostObjectRef* tag)
{
    RNode* node = static_cast<RNode*>(std::calloc(1, sizeof(RNode)));
    if (!node) return KRT_ERR_NOMEM;
    node->next = node->prev = node;
    node->data = tag;
    trace->extra = node;
    return KRT_OK;
}

} // namespace

// ---- Counting ----

int MDataBaseRHINO::CountMeshHostObjects(PtrArray* hosts)
{
    return countHosts(hosts, [](const ON_Object* geometry) { return ON_Mesh::Cast(geometry) != nullptr; });
}

int MDataBaseRHINO::CountBrepHostObjects(PtrArray* hosts)
{
    return countHosts(hosts, [](const ON_Object* geometry) {
        return ON_Brep::Cast(geometry) != nullptr || ON_Surface::Cast(geometry) != nullptr;
    });
}

// ---- Meshes ----

int MDataBaseRHINO::FacetHostObjects(PtrArray* hosts, double tolerance, PartGeom* part)
{
    for (int i = 0; hosts && i < hosts->count; ++i) {
        CRhinoObject* host = hostAt(hosts, i);
        if (!host) continue;
        int status = KRT_OK;
        if (const ON_Mesh* hostMesh = ON_Mesh::Cast(host->Geometry())) {
            status = addTaggedMesh(hostMesh, host, 0, tolerance, part);
        } else {
            ON_SimpleArray<const ON_Mesh*> meshes;
            remesh(host, tolerance, &meshes);
            status = addRenderMeshes(meshes, host, tolerance, part);
        }
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

int MDataBaseRHINO::AddHostRenderMeshes(PtrArray* hosts, double tolerance, PartGeom* part)
{
    for (int i = 0; hosts && i < hosts->count; ++i) {
        CRhinoObject* host = hostAt(hosts, i);
        if (!host) continue;
        int status = KRT_OK;
        if (const ON_Mesh* hostMesh = ON_Mesh::Cast(host->Geometry())) {
            status = addTaggedMesh(hostMesh, host, 0, tolerance, part);
        } else {
            ON_SimpleArray<const ON_Mesh*> meshes;
            host->GetMeshes(ON::render_mesh, meshes);
            // The host may have dropped or remade its meshes since they were taken: only meshes made at this
            // tolerance are taken as they are.
            if (!renderMeshesFit(meshes, tolerance)) remesh(host, tolerance, &meshes);
            status = addRenderMeshes(meshes, host, tolerance, part);
        }
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

// ---- Curves ----

int MDataBaseRHINO::AddHostCurves(PtrArray* hosts, GeomObj* geometry)
{
    if (!geometry) return KRT_ERR_ARG;
    for (int i = 0; hosts && i < hosts->count; ++i) {
        CRhinoObject* host = hostAt(hosts, i);
        if (!host) continue;
        const ON_Object* shape = host->Geometry();
        int status = KRT_OK;
        if (const ON_PolyCurve* polyCurve = ON_PolyCurve::Cast(shape))
            status = ONCONVAddPolyCurve(polyCurve, &geometry->curves, geometry->stack);
        else if (const ON_Curve* curve = ON_Curve::Cast(shape))
            status = ONCONVAddCurve(curve, &geometry->curves, geometry->stack);
        else if (const ON_Point* point = ON_Point::Cast(shape))
            status = ONCONVAddPoint(point, &geometry->curves, geometry->stack);
        if (status != KRT_OK) return status;
        int made = 0;
        NLIBForEachSlot<KdrCurve>(geometry->curves, [&](KdrCurve* record) {
            if (status != KRT_OK || !record || record->source) return;
            HostObjectRef* tag = HostObjectRefCreate(static_cast<int>(host->RuntimeSerialNumber()), made++, host);
            if (!tag) status = KRT_ERR_NOMEM;
            record->source = tag;
        });
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

int MDataBaseRHINO::TraceWorkCurves(double tolerance, GeomObj* geometry)
{
    if (!geometry) return KRT_ERR_ARG;
    int status = KRT_OK;
    NLIBForEachSlot<KdrCurve>(geometry->curves, [&](KdrCurve* record) {
        if (status != KRT_OK) return;
        Trace* trace = nullptr;
        status = NLIBCurveRecordToTrace(tolerance, record, &trace);
        if (status != KRT_OK || !trace) return;
        const HostObjectRef* source = record ? static_cast<const HostObjectRef*>(record->source) : nullptr;
        HostObjectRef* tag = source ? HostObjectRefCreate(source->serialNumber, source->partIndex, source->hostObject)
                                    : HostObjectRefCreate(0, 0, nullptr);
        if (!tag) {
            status = KRT_ERR_NOMEM;
        } else {
            tag->meshTolerance = tolerance;
            status = tagTrace(trace, tag);
            if (status != KRT_OK) HostObjectRefFree(&tag);
        }
        if (status == KRT_OK) status = GEOMOBJAddTrace(trace, geometry);
        if (status != KRT_OK) LSTDestroy(&trace);
    });
    return status;
}

void MDataBaseRHINO::FreeBridgeCurves(GeomObj** curves)
{
    if (!curves || !*curves) return;
    NLIBForEachSlot<KdrCurve>((*curves)->curves, [](KdrCurve* record) {
        if (!record) return;
        HostObjectRef* tag = static_cast<HostObjectRef*>(record->source);
        HostObjectRefFree(&tag);
        record->source = nullptr;
    });
    GEOMOBJFree(curves);
}

void MDataBaseRHINO::FreeBridgePart(PartGeom** part)
{
    if (!part || !*part) return;
    NLIBForEachSlot<Mesh>((*part)->meshes, [](Mesh* mesh) {
        if (!mesh) return;
        HostObjectRef* tag = meshTag(mesh);
        HostObjectRefFree(&tag);
        mesh->source = nullptr;
    });
    PARTFree(part);
}

// ---- The build ----

int MDataBaseRHINO::BuildWorkData(const double* tolerances, PartGeom** workPart, GeomObj** workCurves,
                                  PtrArray* toFacet, PtrArray* alreadyFaceted, PtrArray* curves)
{
    m_otherUnitsTolerance = 0;
    if (tolerances && tolerances != m_tolerances) {
        m_tolerances[0] = tolerances[0];
        m_tolerances[1] = tolerances[1];
    }
    const double meshTolerance = m_tolerances[0];
    // Only the interface thread marks the application busy; a build elsewhere only reads host geometry.
    std::optional<CBusyStateGuard> busy;
    if (RhinoApp().IsInterfaceThread()) busy.emplace(0);

    if (CRhinoDoc* doc = RhinoApp().ActiveDoc())
        m_unitSystem = static_cast<int>(doc->Properties().ModelUnitsAndTolerances().m_unit_system);
    double scale = 1.0;
    ONCONVUnitSystemScale(m_unitSystem, &m_unitFlag, &scale);

    // Work curves never outlive the build after them: what it does not make, nobody is handed.
    FreeBridgeCurves(workCurves);

    const int facetBreps = CountBrepHostObjects(toFacet), facetMeshes = CountMeshHostObjects(toFacet);
    const int fastBreps = CountBrepHostObjects(alreadyFaceted), fastMeshes = CountMeshHostObjects(alreadyFaceted);
    PartGeom* part = nullptr;
    int status = KRT_OK;
    if (facetBreps + facetMeshes + fastBreps + fastMeshes > 0) {
        status = PARTCreate(0, WORK_RECORD_TYPE, &part);
        if (status == KRT_OK) status = PARTCreateNlibStack(part);
        if (status == KRT_OK && facetBreps + facetMeshes > 0) status = FacetHostObjects(toFacet, meshTolerance, part);
        if (status == KRT_OK && fastBreps + fastMeshes > 0)
            status = AddHostRenderMeshes(alreadyFaceted, meshTolerance, part);
        if (status == KRT_OK && m_unitFlag != HOST_UNITS_UNSUPPORTED) PARTScale(part, scale);
    }
    GeomObj* geometry = nullptr;
    if (status == KRT_OK) status = GEOMOBJCreate(m_unitFlag, WORK_RECORD_TYPE, &geometry);
    if (status == KRT_OK) status = GEOMOBJCreateNurbs(geometry);
    if (status != KRT_OK) {
        KRTReportError(status);
        FreeBridgePart(&part);
        FreeBridgeCurves(&geometry);
        return status;
    }
    status = checkCurveCorners(curves);
    if (status != KRT_OK) {
        KRTReportError(status);
        FreeBridgePart(&part);
        FreeBridgeCurves(&geometry);
        return status;
    }
    status = AddHostCurves(curves, geometry);
    if (status != KRT_OK) {
        AfxMessageBox(IDS_WORK_CURVE_FAILED, MB_OK, 0);
        FreeBridgePart(&part);
        FreeBridgeCurves(&geometry);
        return status;
    }
    if (geometry->curves && LSTCount(geometry->curves) > 0) {
        const double chord = m_unitFlag == HOST_UNITS_METRIC     ? m_tolerances[1]
                             : m_unitFlag == HOST_UNITS_IMPERIAL ? m_tolerances[0]
                                                                 : m_tolerances[m_otherUnitsTolerance];
        status = TraceWorkCurves(chord, geometry);
        if (status != KRT_OK) {
            // A curve past the memory share is advised as a curve, not as a grid.
            if (status == KRT_ERR_MEMORY_SHARE)
                KRTReportMemoryRefusal(KRTLastRefusedBytes(), KRTLastRefusedLeft(), KRT_ADVICE_CURVE, 0,
                                       KRTLastRefusedKept());
            else
                KRTReportError(status);
            FreeBridgePart(&part);
            FreeBridgeCurves(&geometry);
            return status;
        }
    }

    if (part && PARTCountMeshes(part) > 0) {
        FreeBridgePart(workPart);
        *workPart = part;
        BindWorkMeshes(part->meshes);
        // Meshes no surface object took are the build's own: they go now, and the part's box is the box of
        // the meshes the surface objects hold.
        std::vector<RNode*> unbound;
        for (RNode* node = part->meshes->head; node;) {
            if (meshTag(*static_cast<Mesh**>(node->data))) unbound.push_back(node);
            node = node->next == part->meshes->head ? nullptr : node->next;
        }
        for (RNode* node : unbound) {
            freeTaggedMesh(*static_cast<Mesh**>(node->data));
            LSTRemove(node, part->meshes);
        }
        PARTGetFrameBox(nullptr, part, &part->box);
        LSTClear(part->meshes);
    } else {
        FreeBridgePart(&part);
    }
    if (geometry->traces) {
        *workCurves = geometry;
        // As the meshes go to their surface objects, the traces go to their curve objects, which the selections
        // by geometry read; only the interface thread touches the model objects.
        if (RhinoApp().IsInterfaceThread()) BindWorkTraceCopies(geometry->traces);
    } else {
        FreeBridgeCurves(&geometry);
    }
    return KRT_OK;
}

void MDataBaseRHINO::BindWorkTraceCopies(TraceNode* traces)
{
    TraceNode* copies = nullptr;
    if (!traces || TRCFIXCopyTraceList(traces, &copies) != KRT_OK || !copies) return;
    // A copy is a ring of the same points without the extra ring: each gets a tag of its own like its original's.
    TraceNode* original = traces;
    TraceNode* copy = copies;
    do {
        const HostObjectRef* source =
            original->trace && original->trace->extra ? static_cast<const HostObjectRef*>(original->trace->extra->data)
                                                      : nullptr;
        HostObjectRef* tag =
            source && copy->trace ? HostObjectRefCreate(source->serialNumber, source->partIndex, source->hostObject)
                                  : nullptr;
        if (tag) {
            tag->meshTolerance = source->meshTolerance;
            if (tagTrace(copy->trace, tag) != KRT_OK) HostObjectRefFree(&tag);
        }
        original = original->next;
        copy = copy->next;
    } while (original != traces && copy != copies);
    BindWorkTraces(copies);
    TRACEListFree(&copies);
}

// ---- Entry points ----

namespace {

// Deep copies of the work curves' traces at the tail of the caller's list.
void copyTraces(GeomObj* workCurves, TraceNode** out)
{
    if (!out || !workCurves || !workCurves->traces) return;
    TraceNode* copy = nullptr;
    if (TRCFIXCopyTraceList(workCurves->traces, &copy) == KRT_OK && copy) LSTNodeConcat(copy, out);
}

} // namespace

int MDataBaseRHINO::BuildWorkCurvesFromObjects(Ring* objects, TraceNode** out)
{
    m_tolerances[0] = 0.001;
    RNode* head = objects ? objects->head : nullptr;
    if (!head) return 0;
    const int count = LSTCount(objects);
    PtrArray* hosts = nullptr;
    if (ARRPtrCreate(count, count, &hosts) != KRT_OK) return 0;
    RNode* node = head;
    do {
        const MObject* object = *static_cast<MObject**>(node->data);
        const HostObjectRef* ref = object ? object->GetHostObjectRef() : nullptr;
        if (ref && ref->hostObject && ref->partIndex == 0 && ARRPtrAppend(ref->hostObject, hosts) != KRT_OK) {
            ARRPtrFree(hosts);
            return 0;
        }
        node = node->next;
    } while (node != head);
    const int status = BuildWorkData(m_tolerances, &m_bridgeWorkPart, &m_bridgeWorkCurves, nullptr, nullptr, hosts);
    copyTraces(m_bridgeWorkCurves, out);
    ARRPtrFree(hosts);
    return status;
}

int MDataBaseRHINO::BuildWorkCurves(double tolerance)
{
    m_tolerances[0] = tolerance;
    PtrArray* hosts = nullptr;
    if (CollectCurveHostObjects(&hosts, true, true, true) == KRT_OK)
        BuildWorkData(m_tolerances, &m_bridgeWorkPart, &m_bridgeWorkCurves, nullptr, nullptr, hosts);
    ARRPtrFree(hosts);
    return 0;
}

int MDataBaseRHINO::BuildWorkCurvesFromList(CObList* objects, TraceNode** out)
{
    double tolerance = 0.0;
    TOLGet(TOL_ARC, &tolerance);
    m_tolerances[0] = m_tolerances[1] = tolerance;
    PtrArray* hosts = nullptr;
    if (CollectListHostObjects(&hosts, objects) == KRT_OK) {
        BuildWorkData(m_tolerances, &m_bridgeWorkPart, &m_bridgeWorkCurves, nullptr, nullptr, hosts);
        copyTraces(m_bridgeWorkCurves, out);
    }
    ARRPtrFree(hosts);
    return 0;
}

int MDataBaseRHINO::BuildWorkGeometry(double tolerance, bool unselectedSurfaces, bool selectedSurfaces,
                                      bool unselectedCurves, bool selectedCurves)
{
    m_tolerances[0] = tolerance;
    PtrArray *toFacet = nullptr, *alreadyFaceted = nullptr, *curves = nullptr;
    int status = KRT_OK;
    if (unselectedSurfaces || selectedSurfaces)
        status = CollectSurfaceHostObjects(&toFacet, &alreadyFaceted, tolerance, true, unselectedSurfaces,
                                           selectedSurfaces);
    if (status == KRT_OK && (unselectedCurves || selectedCurves))
        status = CollectCurveHostObjects(&curves, true, unselectedCurves, selectedCurves);
    if (status == KRT_OK)
        BuildWorkData(m_tolerances, &m_bridgeWorkPart, &m_bridgeWorkCurves, toFacet, alreadyFaceted, curves);
    ARRPtrFree(toFacet);
    ARRPtrFree(alreadyFaceted);
    ARRPtrFree(curves);
    return 0;
}

int MDataBaseRHINO::BuildWorkGeometryFromAll(double tolerance)
{
    return BuildWorkGeometry(tolerance, true, true, true, true);
}

bool MDataBaseRHINO::FreeSurfaceGeometry()
{
    if (!m_owner) return true;
    // The database's own lists name these meshes: they are emptied first.
    m_owner->ForgetWorkLists();
    CMObList* list = m_owner->GetSurfaceList();
    for (POSITION at = list->GetHeadPosition(); at != nullptr;) {
        MGraphic* object = dynamic_cast<MGraphic*>(static_cast<MObject*>(list->GetNext(at)));
        GSurface* wrapper = object ? dynamic_cast<GSurface*>(object->GetGeometry()) : nullptr;
        if (wrapper && wrapper->GetMesh()) wrapper->FreeGeometry();
    }
    return true;
}

bool MDataBaseRHINO::FreeCurveGeometry()
{
    if (!m_owner) return true;
    m_owner->ForgetWorkLists();
    CMObList* list = m_owner->GetCurveList();
    for (POSITION at = list->GetHeadPosition(); at != nullptr;) {
        MGraphic* object = dynamic_cast<MGraphic*>(static_cast<MObject*>(list->GetNext(at)));
        GCurve* wrapper = object ? dynamic_cast<GCurve*>(object->GetGeometry()) : nullptr;
        if (wrapper && wrapper->GetTrace()) wrapper->FreeGeometry();
    }
    return true;
}
