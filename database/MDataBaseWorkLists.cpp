// The kernel's views of the model lists: rings of curve-object pointers, and
// the work curves and work part whose lists name the traces and meshes the
// model objects own. Nothing here copies a trace or mesh, and emptying a
// list never frees what its entries name.

#include <cstdlib>

#include "database/MCurve.h"
#include "database/MDataBase.h"
#include "database/MSurface.h"
#include "kernel/contours/geomobj.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/part.h"

namespace {

// Whether the list entry is a live object of the type bit, and visible unless `anyVisibility`.
bool qualifies(const MObject* object, int typeBit, bool visibleOnly)
{
    // The type test is a bit mask, so sharing one bit with typeBit is enough. The null check has
    // to come first because the other two tests call into the object.
    if (!object || !object->IsLive() || (object->GetTypeFlags() & typeBit) == 0) return false;
    if (!visibleOnly) return true;
    const MGraphic* graphic = dynamic_cast<const MGraphic*>(object);
    // An entry that is not an MGraphic has no visibility to ask about, so it fails whenever
    // visibility is required.
    return graphic && graphic->IsVisible();
}

// Appends a pointer to every qualifying curve of the list; 0 or the failing append's status.
int appendCurvePointers(Ring* ring, const CObList* objects, bool visibleOnly)
{
    if (!objects) return KRT_OK;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;) {
        MObject* object = static_cast<MObject*>(objects->GetNext(at));
        if (!qualifies(object, MTYPE_CURVE, visibleOnly)) continue;
        // The ring's elements are pointer-sized, so the address of the local pointer is passed.
        // Readers dereference node->data once to get back to the object.
        const int status = LSTAppend(ring, &object);
        // Entries appended before the failure stay in the ring, so each caller decides what a
        // partial ring means.
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

// The kernel record an object's wrapper holds (a curve's trace, a surface's mesh); null without one.
void* kernelRecordOf(const MObject* object)
{
    if (const MCurve* curve = dynamic_cast<const MCurve*>(object)) return curve->GetKernelObject();
    if (const MSurface* surface = dynamic_cast<const MSurface*>(object)) return surface->GetKernelObject();
    return nullptr;
}

} // namespace

// ---- Curve pointer lists ----

int MDataBase::FillCurveNodeList(Ring* ring, CObList* objects)
{
    if (!ring) return KRT_ERR_ARG;
    // Clearing comes before the list is looked at, so a null list gives an empty ring and KRT_OK
    // rather than the previous contents.
    LSTClear(ring);
    return appendCurvePointers(ring, objects, true);
}

// The ring returned is the database's own, shared with GetSelectedCurveNodeList. The next call to
// either one clears it, so a caller must finish with the pointers or copy them first. Null means a
// missing ring or a failed append, while an empty ring means that no curve qualified.
Ring* MDataBase::FillCurvePointerRing(int visibleOnly, CObList* objects)
{
    if (!m_curvePointerRing) return nullptr;
    LSTClear(m_curvePointerRing);
    return appendCurvePointers(m_curvePointerRing, objects, visibleOnly != 0) == KRT_OK ? m_curvePointerRing
                                                                                       : nullptr;
}

Ring* MDataBase::GetSelectedCurveNodeList() { return FillCurvePointerRing(1, &m_curveSelection); }

// Each call makes a separate ring that the database does not keep, so later fills leave it alone
// and the caller has to destroy it.
Ring* MDataBase::CreateCurvePointerRing(int visibleOnly, CObList* objects)
{
    Ring* ring = nullptr;
    if (LSTCreate(static_cast<int>(sizeof(void*)), &ring) != KRT_OK) return nullptr;
    if (appendCurvePointers(ring, objects, visibleOnly != 0) != KRT_OK) LSTDestroy(&ring);
    return ring;
}

// ---- Trace nodes ----

TraceNode* MDataBase::TakeTraceNode()
{
    TraceNode* node = nullptr;
    if (m_traceNodePool && LSTNodePop(&m_traceNodePool, &node) == KRT_OK) return node;
    node = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
    // A fresh node is linked to itself, which makes it a valid circular list of one.
    if (node) node->next = node->prev = node;
    return node;
}

void MDataBase::PoolNodeList(TraceNode** list)
{
    TraceNode* node = nullptr;
    while (list && *list && LSTNodePop(list, &node) == KRT_OK) {
        // The trace belongs to a model object, so the node only drops its pointer. A pooled node
        // therefore cannot carry an old trace into its next use.
        node->trace = nullptr;
        LSTNodeAppend(node, &m_traceNodePool);
    }
}

int MDataBase::AppendTraceNode(Trace* trace, TraceNode** list)
{
    TraceNode* node = TakeTraceNode();
    if (!node) return KRT_ERR_NOMEM;
    node->trace = trace;
    const int status = LSTNodeAppend(node, list);
    if (status != KRT_OK) {
        // A node that could not be linked goes back to the pool instead of leaking, without the
        // trace it was given.
        node->trace = nullptr;
        LSTNodeAppend(node, &m_traceNodePool);
    }
    return status;
}

TraceNode* MDataBase::FillTraceNodesWith(CObList* objects, GeomObj* geometry, bool visibleOnly, bool hiddenBlind)
{
    if (!geometry) return nullptr;
    // The old nodes are pooled before the null check on objects, so a null list still empties the
    // geometry. If an append fails later, null is returned but the nodes added so far stay in
    // geometry->traces.
    PoolNodeList(&geometry->traces);
    if (!objects) return nullptr;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;) {
        MObject* object = static_cast<MObject*>(objects->GetNext(at));
        if (!qualifies(object, MTYPE_CURVE, visibleOnly)) continue;
        const MGraphic* graphic = dynamic_cast<const MGraphic*>(object);
        if (hiddenBlind && graphic && graphic->IsHidden()) continue;
        const MCurve* curve = dynamic_cast<const MCurve*>(object);
        // A qualifying curve without a trace still gets a node, with a null trace. Three curves of
        // which the second is untraced give three nodes, so readers must test node->trace.
        if (AppendTraceNode(curve ? curve->GetKernelObject() : nullptr, &geometry->traces) != KRT_OK) return nullptr;
    }
    return geometry->traces;
}

TraceNode* MDataBase::FillTraceNodes(int visibleOnly, CObList* objects, GeomObj* geometry)
{
    return FillTraceNodesWith(objects, geometry, visibleOnly != 0, false);
}

GeomObj* MDataBase::BuildWorkCurves()
{
    if (!m_workCurves) return nullptr;
    // The result is not checked: the object is returned even when no curve qualified, so callers
    // look at its traces to see whether there is anything in it.
    FillTraceNodes(1, &m_curveList, m_workCurves);
    GetHostCurvesBox(&m_workCurves->box, true, nullptr);
    m_workCurves->stamp = m_changeStamp;
    return m_workCurves;
}

TraceNode* MDataBase::BuildAllCurvesObject()
{
    // Visibility is not required here, but objects that report themselves hidden are left out. A
    // curve that fails IsVisible without being hidden is therefore included, unlike in
    // BuildWorkCurves.
    return FillTraceNodesWith(&m_curveList, m_allCurvesGeometry, false, true);
}

int MDataBase::FillTraceNodesFromRing(Ring* objects, TraceNode** list)
{
    if (!list) return KRT_ERR_ARG;
    PoolNodeList(list);
    RNode* head = objects ? objects->head : nullptr;
    if (!head) return KRT_OK;
    RNode* node = head;
    do {
        const MObject* object = *static_cast<MObject**>(node->data);
        if (object) {
            const int status = AppendTraceNode(static_cast<Trace*>(kernelRecordOf(object)), list);
            if (status != KRT_OK) return status;
        }
        node = node->next;
    } while (node != head);
    return KRT_OK;
}

// The work lists hold plain pointers to traces and meshes owned elsewhere. Mesh and trace binding
// call this before freeing a replaced record, since the lists would otherwise still point at it.
// The work geometry has to be filled again before its next use.
void MDataBase::ForgetWorkLists()
{
    PoolTraceNodes(m_workCurves);
    PoolTraceNodes(m_allCurvesGeometry);
    if (m_workPart && m_workPart->meshes) LSTClear(m_workPart->meshes);
}

// ---- The work part's meshes ----

Ring* MDataBase::FillWorkPartMeshes(int visibleOnly, CObList* objects)
{
    if (!m_workPart || !m_workPart->meshes) return nullptr;
    Ring* meshes = m_workPart->meshes;
    LSTClear(meshes);
    if (!objects) return meshes;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;) {
        MObject* object = static_cast<MObject*>(objects->GetNext(at));
        if (!qualifies(object, MTYPE_SURFACE, visibleOnly != 0)) continue;
        const MSurface* surface = dynamic_cast<const MSurface*>(object);
        Mesh* mesh = surface ? surface->GetKernelObject() : nullptr;
        // Surfaces without a mesh are skipped, so the ring can be shorter than the list of
        // qualifying surfaces and positions in the two do not match.
        if (!mesh) continue;
        if (LSTAppend(meshes, &mesh) != KRT_OK) {
            // The kernel is never handed a part that names only some of the surfaces.
            LSTClear(meshes);
            return nullptr;
        }
    }
    return meshes;
}

// All builds share m_workPart, so building from the selection replaces what was built from the
// surface list. If the fill fails the part is still returned, with an empty mesh ring. The box is
// taken after the fill so that it belongs to the new meshes.
PartGeom* MDataBase::BuildWorkPartFrom(CObList* objects)
{
    if (!m_workPart) return nullptr;
    FillWorkPartMeshes(1, objects);
    PARTGetFrameBox(nullptr, m_workPart, &m_workPart->box);
    m_workPart->stamp = m_changeStamp;
    return m_workPart;
}

PartGeom* MDataBase::BuildWorkPartFromSurfaces() { return BuildWorkPartFrom(&m_surfaceList); }

PartGeom* MDataBase::BuildWorkPartFromSelection() { return BuildWorkPartFrom(&m_surfaceSelection); }

// This refills the same ring the work part uses but leaves the part's box and stamp as the last
// build set them.
Ring* MDataBase::FillSelectedSurfaceMeshes() { return FillWorkPartMeshes(1, &m_surfaceSelection); }
