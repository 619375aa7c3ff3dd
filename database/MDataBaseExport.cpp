// Export into the host document: curve objects become host points, lines,
// arcs, circles, polylines or poly-curves; kernel meshes, triangle arrays and
// a project's display mesh become host meshes. The new host objects are the
// host's own: nothing links them back to model objects.
//
// Export is how the user's reliefs and traced curves reach the document, so
// a failure is never reported as success: the input is checked before
// anything is added (an index outside the vertices, normals not one per
// vertex), every mesh is checked before it is added, a mesh the host refuses
// answers false, and an exception while a mesh is built or added answers
// false. The document changes on the interface thread only: called from
// another thread these add nothing, answer false and say so.

#include "database/MDataBaseRHINO.h"

#include <cmath>
#include <exception>
#include <vector>

#include "database/GCurve.h"
#include "database/MCurve.h"
#include "database/MSurface.h"
#include "kernel/foundation/array.h"
#include "kernel/heightgrid/gbuff.h"
#include "kernel/mesh/mesh.h"
#include "kernel/mesh/mesh_finalize.h"
#include "platform/mfc/CObList.h"
#include "platform/opennurbs/ON_ArcCurve.h"
#include "platform/opennurbs/ON_Circle.h"
#include "platform/opennurbs/ON_Line.h"
#include "platform/opennurbs/ON_LineCurve.h"
#include "platform/opennurbs/ON_Mesh.h"
#include "platform/opennurbs/ON_PolyCurve.h"
#include "platform/opennurbs/ON_Polyline.h"
#include "platform/opennurbs/ON_PolylineCurve.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "project/Rop.h"

namespace {

// A display-mesh triangle whose three corners lie within this of height 0 belongs to the flat base.
constexpr double FLAT_BASE_HEIGHT = 1e-14;

// The active document when the call runs on the interface thread; else null, said on the command line.
CRhinoDoc* documentForExport()
{
    if (!RhinoApp().IsInterfaceThread()) {
        RhinoApp().Print(L"Kestrova: objects are added to the document on the interface thread only; nothing was "
                         L"added.\n");
        return nullptr;
    }
    return RhinoApp().ActiveDoc();
}

ON_3dPoint pointOf(const TracePt* point) { return ON_3dPoint(point->pos.x, point->pos.y, point->pos.z); }

// The elements of the trace in order.
std::vector<TraceEle> elementsOf(Trace* trace)
{
    std::vector<TraceEle> elements;
    RNode* cursor = nullptr;
    TraceEle element{};
    while (TRACENextElement(trace, &cursor, &element)) elements.push_back(element);
    return elements;
}

// The poly-curve segment of a run of lines: the starts of its lines and the point that ends it.
ON_Curve* runSegment(ON_Polyline& points, bool endsTrace)
{
    if (points.Count() == 2 && !endsTrace) return new ON_LineCurve(points[0], points[1]);
    points.Clean(0.0);
    // A run that cleans down to one point has no segment to give.
    if (points.Count() < 2) return nullptr;
    return new ON_PolylineCurve(points);
}

// One poly-curve of the trace's elements in order: runs of lines, arcs, circles; points left out.
void buildPolyCurve(const std::vector<TraceEle>& elements, ON_PolyCurve& poly)
{
    ON_Polyline run;
    const auto flush = [&poly, &run](bool endsTrace) {
        if (run.Count() == 0) return;
        if (ON_Curve* segment = runSegment(run, endsTrace)) poly.Append(segment);
        run.Empty();
    };
    for (const TraceEle& element : elements) {
        if (element.kind == TELE_LINE) {
            run.Append(pointOf(element.pts[0]));
            continue;
        }
        if (element.kind != TELE_ARC && element.kind != TELE_CIRCLE) continue;
        if (run.Count() > 0) {
            run.Append(pointOf(element.pts[0]));
            flush(false);
        }
        if (element.kind == TELE_ARC) {
            ON_Arc arc;
            if (arc.Create(pointOf(element.pts[0]), pointOf(element.pts[1]), pointOf(element.pts[2])))
                poly.Append(new ON_ArcCurve(arc));
        } else {
            ON_Circle circle;
            if (circle.Create(pointOf(element.pts[0]), pointOf(element.pts[1]), pointOf(element.pts[2])))
                poly.Append(new ON_ArcCurve(circle));
        }
    }
    if (run.Count() > 0) {
        run.Append(pointOf(elements.back().pts[1]));
        flush(true);
    }
}

// The host object the curve's shape calls for; null when none could be added.
CRhinoObject* addCurve(CRhinoDoc& doc, int shape, const std::vector<TraceEle>& elements)
{
    switch (shape) {
    case MTYPE_SHAPE_POINT:
        for (const TraceEle& element : elements)
            if (element.kind == TELE_POINT)
                if (CRhinoObject* added = doc.AddPointObject(pointOf(element.pts[0]))) return added;
        return nullptr;
    case MTYPE_SHAPE_LINE:
        for (const TraceEle& element : elements) {
            ON_Line line;
            if (element.kind == TELE_LINE && line.Create(pointOf(element.pts[0]), pointOf(element.pts[1])))
                if (CRhinoObject* added = doc.AddCurveObject(line)) return added;
        }
        return nullptr;
    case MTYPE_SHAPE_ARC:
        for (const TraceEle& element : elements) {
            ON_Arc arc;
            if (element.kind == TELE_ARC &&
                arc.Create(pointOf(element.pts[0]), pointOf(element.pts[1]), pointOf(element.pts[2])))
                if (CRhinoObject* added = doc.AddCurveObject(arc)) return added;
        }
        return nullptr;
    case MTYPE_SHAPE_CIRCLE:
        for (const TraceEle& element : elements) {
            ON_Circle circle;
            if (element.kind == TELE_CIRCLE &&
                circle.Create(pointOf(element.pts[0]), pointOf(element.pts[1]), pointOf(element.pts[2])))
                if (CRhinoObject* added = doc.AddCurveObject(circle)) return added;
        }
        return nullptr;
    case MTYPE_SHAPE_POLYLINE: {
        ON_Polyline polyline;
        for (const TraceEle& element : elements) polyline.Append(pointOf(element.pts[0]));
        if (!elements.empty()) {
            const TraceEle& last = elements.back();
            polyline.Append(pointOf(last.pts[last.kind == TELE_LINE ? 1 : last.kind == TELE_ARC ? 2 : 3]));
        }
        polyline.Clean(0.0);
        return polyline.IsValid(0.0) ? doc.AddCurveObject(polyline) : nullptr;
    }
    default: {
        ON_PolyCurve poly;
        buildPolyCurve(elements, poly);
        return doc.AddCurveObject(poly);
    }
    }
}

// Adds the mesh when it is valid; false when it is not or the host refuses it.
bool addMesh(CRhinoDoc& doc, const ON_Mesh& mesh) { return mesh.IsValid() && doc.AddMeshObject(mesh) != nullptr; }

} // namespace

bool MDataBaseRHINO::AddObjectToDocument(MObject* object, ON_UUID* id)
{
    const MCurve* curve = dynamic_cast<const MCurve*>(object);
    const GCurve* wrapper = curve ? dynamic_cast<const GCurve*>(curve->GetGeometry()) : nullptr;
    Trace* trace = wrapper ? wrapper->GetTrace() : nullptr;
    if (!trace || LSTCount(trace) == 0) return false;
    CRhinoDoc* doc = documentForExport();
    if (!doc) return false;
    const CRhinoObject* added = addCurve(*doc, curve->ClassifyShape(), elementsOf(trace));
    if (!added) return false;
    if (id) *id = added->Attributes().m_uuid;
    return true;
}

bool MDataBaseRHINO::AddObjectsToDocument(CObList* objects, ElemArray* ids)
{
    if (ids) ARRClear(ids);
    // Off the interface thread nothing is added: said once for the list, not once per object.
    if (!objects || objects->IsEmpty() || !documentForExport()) return false;
    bool added = false;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;) {
        ON_UUID id = ON_nil_uuid;
        if (!AddObjectToDocument(static_cast<MObject*>(objects->GetNext(at)), &id)) continue;
        added = true;
        if (ids) ARRAppend(&id, ids);
    }
    return added;
}

bool MDataBaseRHINO::AddSurfaceMeshToDocument(MObject* object)
{
    const MSurface* surface = dynamic_cast<const MSurface*>(object);
    const Mesh* kernel = surface ? surface->GetKernelObject() : nullptr;
    if (!kernel) return false;
    CRhinoDoc* doc = documentForExport();
    if (!doc) return false;
    try {
        ON_Mesh mesh(kernel->trianglecount, 3 * kernel->trianglecount, false, false);
        int face = 0;
        for (int t = 0; t < kernel->trianglecount; ++t) {
            MeshVertex* corners[3] = {};
            if (!MESHIsLiveTriangle(&kernel->triangles[t]) ||
                MESHGetTriangleVertices(&kernel->triangles[t], corners) != KRT_OK)
                continue;
            const int first = mesh.VertexCount();
            for (const MeshVertex* corner : corners)
                if (!mesh.SetVertex(mesh.VertexCount(), ON_3dPoint(corner->x, corner->y, corner->z)))
                    return false;
            mesh.SetTriangle(face++, first, first + 1, first + 2);
        }
        if (!mesh.IsValid()) return false;
        mesh.ComputeFaceNormals();
        return addMesh(*doc, mesh);
    } catch (const std::exception&) {
        return false;
    }
}

bool MDataBaseRHINO::AddSurfaceMeshesToDocument(CObList* objects)
{
    if (!objects || objects->IsEmpty() || !documentForExport()) return false;
    bool added = false;
    for (POSITION at = objects->GetHeadPosition(); at != nullptr;)
        added = AddSurfaceMeshToDocument(static_cast<MObject*>(objects->GetNext(at))) || added;
    return added;
}

bool MDataBaseRHINO::AddTriangleMeshToDocument(int vertexCount, int triangleCount, const double* vertices,
                                               const int* indices)
{
    if (vertexCount < 0 || triangleCount <= 0 || !vertices || !indices) return false;
    for (long k = 0; k < 3L * triangleCount; ++k)
        if (indices[k] < 0 || indices[k] >= vertexCount) return false;
    CRhinoDoc* doc = documentForExport();
    if (!doc) return false;
    try {
        ON_Mesh mesh(triangleCount, 3 * triangleCount, false, false);
        for (int k = 0; k < triangleCount; ++k) {
            for (int c = 0; c < 3; ++c) {
                const double* v = vertices + 3L * indices[3L * k + c];
                if (!mesh.SetVertex(3 * k + c, ON_3dPoint(v[0], v[1], v[2]))) return false;
            }
            mesh.SetTriangle(k, 3 * k, 3 * k + 1, 3 * k + 2);
        }
        return addMesh(*doc, mesh);
    } catch (const std::exception&) {
        return false;
    }
}

bool MDataBaseRHINO::AddOperationMeshToDocument(Rop* op, bool singleMesh)
{
    const RopWorkspaceParams* workspace = op ? op->workspace : nullptr;
    if (!workspace || !workspace->meshVertices || !workspace->meshIndices || !workspace->meshNormals) return false;
    const std::vector<double>& coordinates = *workspace->meshVertices;
    const std::vector<int32_t>& triples = *workspace->meshIndices;
    const std::vector<double>& normals = *workspace->meshNormals;
    // Checked before anything is built: whole vertices, one normal per vertex, whole triangles over them.
    if (coordinates.size() % 3 != 0 || normals.size() != coordinates.size() || triples.size() % 3 != 0) return false;
    const int vertexCount = static_cast<int>(coordinates.size() / 3);
    for (const int32_t index : triples)
        if (index < 0 || index >= vertexCount) return false;
    CRhinoDoc* doc = documentForExport();
    if (!doc) return false;
    // Two triangles per grid cell.
    const int faceRoom = op->grid ? (2 * op->grid->nx - 2) * (op->grid->ny - 1) : static_cast<int>(triples.size() / 3);
    try {
        ON_Mesh relief(faceRoom, vertexCount, true, false);
        ON_Mesh base(singleMesh ? 0 : faceRoom, singleMesh ? 0 : vertexCount, !singleMesh, false);
        for (ON_Mesh* mesh : {&relief, &base}) {
            if (mesh == &base && singleMesh) continue;
            for (int i = 0; i < vertexCount; ++i) {
                const double* v = &coordinates[3 * static_cast<std::size_t>(i)];
                const double* n = &normals[3 * static_cast<std::size_t>(i)];
                if (!mesh->SetVertex(i, ON_3dPoint(v[0], v[1], v[2])) ||
                    !mesh->SetVertexNormal(i, ON_3dVector(n[0], n[1], n[2])))
                    return false;
            }
        }
        const auto flat = [&coordinates](int32_t index) {
            return std::fabs(coordinates[3 * static_cast<std::size_t>(index) + 2]) <= FLAT_BASE_HEIGHT;
        };
        // The display mesh winds the other way round: each face reverses its triple.
        for (std::size_t f = 0; f + 2 < triples.size(); f += 3) {
            const int32_t a = triples[f], b = triples[f + 1], c = triples[f + 2];
            ON_Mesh& mesh = !singleMesh && flat(a) && flat(b) && flat(c) ? base : relief;
            mesh.SetTriangle(mesh.FaceCount(), c, b, a);
        }
        if (singleMesh) return addMesh(*doc, relief);
        if (relief.FaceCount() == 0 && base.FaceCount() == 0) return false;
        // Both are checked before either is added, so that a failure leaves the document as it was.
        if ((relief.FaceCount() > 0 && !relief.IsValid()) || (base.FaceCount() > 0 && !base.IsValid())) return false;
        bool added = true;
        if (relief.FaceCount() > 0) added = addMesh(*doc, relief) && added;
        if (base.FaceCount() > 0) added = addMesh(*doc, base) && added;
        return added;
    } catch (const std::exception&) {
        return false;
    }
}
