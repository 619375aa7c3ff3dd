// Adding to the model database: model objects the host bridge made, and
// bare kernel traces and meshes wrapped here as curve and surface objects.
// Every object that enters takes state 2 and a default name when it has
// none, and is appended to its group's master list, once. Also the two
// setters that replace the work part and the work curves, and the
// application of a host attribute record.

#include "database/MDataBase.h"

#include <cwchar>
#include <memory>

#include "database/MCurve.h"
#include "database/MSurface.h"
#include "framework/KdrDoc.h"
#include "framework/Layer.h"
#include "kernel/contours/geomobj.h"
#include "kernel/mesh/part.h"

namespace {

// String id of the surface type name, the first part of a surface's default name.
constexpr UINT IDS_SURFACE_TYPE_NAME = 62181;

// The record's text up to its terminator, or the whole buffer when it has none.
CString recordText(const wchar_t* text)
{
    return CString(text, static_cast<int>(wcsnlen(text, HOST_ATTRIBUTE_TEXT_UNITS)));
}

// The name `prefix` followed by the count in decimal.
CString numberedName(const CString& prefix, int count)
{
    CString name;
    name.Format(L"%s%d", prefix.GetString(), count);
    return name;
}

// Calls `visit` with each Mesh pointer of the ring, in ring order, and its index.
template <typename Visit>
void forEachMesh(Ring* meshes, Visit visit)
{
    RNode* head = meshes ? meshes->head : nullptr;
    if (!head) return;
    RNode* node = head;
    int index = 0;
    do {
        visit(*static_cast<Mesh**>(node->data), index++);
        node = node->next;
    } while (node != head);
}

// Calls `visit` with each node of the trace list from `first` round the ring, and its index.
template <typename Visit>
void forEachTraceNode(TraceNode* first, Visit visit)
{
    if (!first) return;
    TraceNode* node = first;
    int index = 0;
    do {
        visit(node, index++);
        node = node->next;
    } while (node && node != first);
}

} // namespace

// ---- Work geometry ----

void MDataBase::SetWorkPart(PartGeom* part)
{
    if (part == m_workPart) return;
    ReleaseWorkPart(m_workPart);
    m_workPart = part;
}

void MDataBase::SetWorkCurves(GeomObj* curves)
{
    if (curves == m_workCurves) return;
    ReleaseWorkCurves(m_workCurves);
    m_workCurves = curves;
}

void MDataBase::ReleaseWorkPart(PartGeom*& part)
{
    if (!part) return;
    // The meshes belong to surface objects: empty the ring first so that freeing the part leaves them.
    if (part->meshes) LSTClear(part->meshes);
    PARTFree(&part);
}

void MDataBase::ReleaseWorkCurves(GeomObj*& curves)
{
    if (!curves) return;
    // The traces belong to curve objects: their nodes go to the pool before the record is freed with what
    // else it owns.
    PoolTraceNodes(curves);
    GEOMOBJFree(&curves);
}

void MDataBase::PoolTraceNodes(GeomObj* curves)
{
    if (!curves) return;
    TraceNode* node = nullptr;
    while (curves->traces && LSTNodePop(&curves->traces, &node) == KRT_OK) {
        node->trace = nullptr;
        LSTNodeAppend(node, &m_traceNodePool);
    }
}

// ---- Adding objects ----

int MDataBase::CountLive(const CMObList& master)
{
    int live = 0;
    for (POSITION at = master.GetHeadPosition(); at != nullptr;) {
        const MObject* object = static_cast<const MObject*>(master.GetNext(at));
        if (object && object->IsLive()) ++live;
    }
    return live;
}

int MDataBase::IndexIn(const CMObList& master, const MObject* object)
{
    int index = 0;
    for (POSITION at = master.GetHeadPosition(); at != nullptr; ++index)
        if (master.GetNext(at) == object) return index;
    return -1;
}

int MDataBase::GetCurveCount() const { return CountLive(m_curveList); }

int MDataBase::GetSurfaceCount() const { return CountLive(m_surfaceList); }

int MDataBase::AddCurve(MGraphic* object)
{
    if (!object) return -1;
    const int known = IndexIn(m_curveList, object);
    if (known >= 0) return known;
    object->SetOwner(this);
    object->SetState(MSTATE_NORMAL);
    NameCurve(object);
    m_curveList.AddTail(object);
    return static_cast<int>(m_curveList.GetCount()) - 1;
}

int MDataBase::AddSurface(MGraphic* object)
{
    if (!object) return -1;
    const int known = IndexIn(m_surfaceList, object);
    if (known >= 0) return known;
    object->SetState(MSTATE_NORMAL);
    NameSurface(object);
    m_surfaceList.AddTail(object);
    return static_cast<int>(m_surfaceList.GetCount()) - 1;
}

void MDataBase::AddCurves(CObList* objects)
{
    if (!objects) return;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;)
        AddCurve(DYNAMIC_DOWNCAST(MGraphic, objects->GetNext(at)));
}

void MDataBase::AddSurfaces(CObList* objects)
{
    if (!objects) return;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;)
        AddSurface(DYNAMIC_DOWNCAST(MGraphic, objects->GetNext(at)));
}

void MDataBase::ApplyRecord(MGraphic* object, const HostAttributeArray* attributes, int index, bool curve)
{
    if (!object) return;
    ApplyHostAttributes(object, attributes ? attributes->GetAt(index) : nullptr);
    if (curve)
        NameCurve(object);
    else
        NameSurface(object);
}

void MDataBase::AddCurvesWithAttributes(CObList* objects, HostAttributeArray* attributes)
{
    if (!objects) return;
    int index = 0;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr; ++index) {
        MGraphic* object = DYNAMIC_DOWNCAST(MGraphic, objects->GetNext(at));
        AddCurve(object);
        ApplyRecord(object, attributes, index, true);
    }
}

void MDataBase::AddSurfacesWithAttributes(CObList* objects, HostAttributeArray* attributes)
{
    if (!objects) return;
    int index = 0;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr; ++index) {
        MGraphic* object = DYNAMIC_DOWNCAST(MGraphic, objects->GetNext(at));
        AddSurface(object);
        ApplyRecord(object, attributes, index, false);
    }
}

// ---- Creating objects ----

MSurface* MDataBase::CreateSurface(Mesh* mesh)
{
    MSurface* surface = new MSurface(mesh, this);
    AddSurface(surface);
    return surface;
}

CObList* MDataBase::CreateSurfacesFrom(Ring* meshes, const HostAttributeArray* attributes, bool withRecords)
{
    auto made = std::make_unique<CObList>(10);
    forEachMesh(meshes, [&](Mesh* mesh, int index) {
        MSurface* surface = CreateSurface(mesh);
        if (withRecords) ApplyRecord(surface, attributes, index, false);
        made->AddHead(surface);
    });
    return made.release();
}

CObList* MDataBase::CreateSurfacesWithAttributes(Ring* meshes, HostAttributeArray* attributes)
{
    return CreateSurfacesFrom(meshes, attributes, true);
}

CObList* MDataBase::CreateSurfaces(Ring* meshes) { return CreateSurfacesFrom(meshes, nullptr, false); }

CObList* MDataBase::CreateCurve(Trace* trace)
{
    if (!trace) return nullptr;
    auto made = std::make_unique<CObList>(10);
    MCurve* curve = new MCurve(trace, this);
    AddCurve(curve);
    made->AddTail(curve);
    return made.release();
}

CObList* MDataBase::CreateCurvesFrom(TraceNode* first, const HostAttributeArray* attributes, bool withRecords)
{
    auto made = std::make_unique<CObList>(10);
    forEachTraceNode(first, [&](TraceNode* node, int index) {
        MCurve* curve = new MCurve(node->trace, this);
        AddCurve(curve);
        if (withRecords) ApplyRecord(curve, attributes, index, true);
        made->AddTail(curve);
    });
    return made.release();
}

CObList* MDataBase::CreateCurvesWithAttributes(TraceNode* first, HostAttributeArray* attributes)
{
    return CreateCurvesFrom(first, attributes, true);
}

CObList* MDataBase::CreateCurves(TraceNode* first) { return CreateCurvesFrom(first, nullptr, false); }

CObList* MDataBase::CreateSurfaceObjects(Ring* meshes)
{
    auto made = std::make_unique<CObList>(10);
    forEachMesh(meshes, [&](Mesh* mesh, int) {
        if (mesh) made->AddTail(new MSurface(mesh, this));
    });
    return made.release();
}

CObList* MDataBase::CreateCurveObjects(TraceNode* first)
{
    auto made = std::make_unique<CObList>(10);
    forEachTraceNode(first, [&](TraceNode* node, int) {
        made->AddTail(new MCurve(node->trace, this)); // the constructor adds the shape class to the flags
    });
    return made.release();
}

void MDataBase::ApplyAttributesToSurfaces(CObList* objects, HostAttributeArray* attributes)
{
    if (!objects) return;
    int index = 0;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr; ++index)
        ApplyRecord(DYNAMIC_DOWNCAST(MGraphic, objects->GetNext(at)), attributes, index, false);
}

// ---- Names and attributes ----

void MDataBase::NameCurve(MGraphic* object)
{
    if (!object || !object->GetName().IsEmpty()) return;
    const int count = GetCurveCount();
    CString type = object->GetTypeName();
    if (type.IsEmpty()) type = L"Region";
    object->SetName(numberedName(type, count));
}

void MDataBase::NameSurface(MGraphic* object)
{
    if (!object || !object->GetName().IsEmpty()) return;
    CString type;
    if (!type.LoadString(IDS_SURFACE_TYPE_NAME) || type.IsEmpty()) type = L"Mesh";
    object->SetName(numberedName(type, GetSurfaceCount()));
}

void MDataBase::ApplyHostAttributes(MGraphic* object, const HostAttributeRecord* record)
{
    if (!object) return;
    if (!record) {
        object->SetName(CString());
        object->SetColorByLayer(1);
        return;
    }
    if (const CLayerList* layers = CKdrDoc::GetInstance()->GetLayerList()) {
        CLayer* named = nullptr;
        if (layers->FindByName(recordText(record->layerName), &named) >= 0 && named)
            object->SetLayer(named);
        else if (CLayer* first = layers->GetAt(0))
            object->SetLayer(first);
    }
    object->SetColor(&record->color);
    object->SetName(recordText(record->name));
    object->SetColorByLayer(record->colorByLayer != 0 ? 1 : 0);
}
