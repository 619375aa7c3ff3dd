/*
 * Runs one operation over the meshes of a part: a traversal that sets a colour and calls back, a
 * normal check, or a search for a picked entity. The walks go through forEachMesh, which does
 * nothing for a missing part or mesh ring. A nearest-entity pick keeps its best distance outside
 * the walk and lends its address to each per-mesh search, so what one mesh achieves limits the
 * next. The region search instead gathers two lists during a single walk and intersects them
 * afterwards. Entry points without a With suffix supply the view's own projection or region test.
 */
#include "kernel/mesh/part_draw.h"

#include <cfloat>

#include "display/dbgdraw.h"
#include "display/viewdraw.h"
#include "kernel/curves/nlib_records.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/ring.h"
#include "kernel/mesh/mesh_transform.h"

namespace {

// A ring node's data points at a slot holding the mesh pointer, not at the mesh itself, hence the
// second dereference.
Mesh* meshOf(RNode* node) { return *static_cast<Mesh**>(node->data); }

// fn(mesh) for every mesh of the part in ring order.
template <typename Fn>
void forEachMesh(const PartGeom* part, Fn fn)
{
    if (!part || !part->meshes) return;
    LSTForEachNode(part->meshes->head, [&](RNode* node) { fn(meshOf(node)); });
}

// Every mesh coloured, then walked by the mesh traversal with the callback.
template <typename Callback>
void colouredTraversal(const PartGeom* part, COLORREF colour, Callback callback,
                       void (*traverse)(const Mesh*, Callback))
{
    // Tested before the walk, so that a missing callback also leaves the view's current colour
    // alone.
    if (!callback) return;
    forEachMesh(part, [&](Mesh* mesh) {
        PARTSetMeshColour(mesh, colour);
        traverse(mesh, callback);
    });
}

// 1 when some live feature edge of the mesh lies in the region.
bool hasEdgeInRegion(MeshPickRegionFn inRegion, const Mesh* mesh, int region)
{
    for (int32_t k = 0; k < mesh->edgecount; ++k) {
        const MeshEdge& e = mesh->edges[k];
        // The deleted flag is tested first, so a dead edge's vertices never reach the region test;
        // one hit settles the mesh.
        if (!(e.flags & MESH_EDGE_DELETED) && MESHIsFeatureEdge(&e) && inRegion(e.vert0, e.vert1, region)) return true;
    }
    return false;
}

// Appends the mesh to the list, creating the list on first use; a list that cannot be made stays empty.
void addToList(PtrArray** list, Mesh* mesh)
{
    if (!*list && ARRPtrCreate(5, 5, list) != 0) return;
    ARRPtrAppend(mesh, *list);
}

// A null list holds nothing, which is the state when no mesh reached that region.
bool listHolds(const PtrArray* list, const Mesh* mesh)
{
    for (int i = 0; list && i < list->count; ++i)
        if (list->slots[i] == mesh) return true;
    return false;
}

} // namespace

void PARTSetMeshColour(const Mesh* mesh, COLORREF colour)
{
    ColorRGB rgb{};
    if (mesh && mesh->face)
        rgb = mesh->face->material.colour;
    else
        CLRFromColorRef(&rgb, colour);
    // The view takes the low byte of each channel.
    VIEWSetColor(static_cast<unsigned char>(rgb.red), static_cast<unsigned char>(rgb.green),
                 static_cast<unsigned char>(rgb.blue));
}

void PARTForEachFeatureEdge(const PartGeom* part, COLORREF colour, MeshEdgeCallback callback)
{
    // The callback type is deduced from the callback and from the traversal, so both must name
    // exactly the same function type.
    colouredTraversal(part, colour, callback, MESHDRAWForEachFeatureEdge);
}

void PARTForEachEdge(const PartGeom* part, COLORREF colour, MeshEdgeCallback callback)
{
    colouredTraversal(part, colour, callback, MESHDRAWForEachEdge);
}

void PARTForEachFeatureVertex(const PartGeom* part, COLORREF colour, MeshVertexCallback callback)
{
    colouredTraversal(part, colour, callback, MESHDRAWForEachFeatureVertex);
}

void PARTForEachTriangle(const PartGeom* part, COLORREF colour, MeshTriangleCallback callback)
{
    colouredTraversal(part, colour, callback, MESHDRAWForEachTriangle);
}

void PARTForEachShadedTriangle(const PartGeom* part, COLORREF colour, MeshShadedTriangleCallback callback)
{
    colouredTraversal(part, colour, callback, MESHDRAWForEachShadedTriangle);
}

void PARTCheckNormals(const PartGeom* part)
{
    forEachMesh(part, [](Mesh* mesh) { MESHDRAWCheckNormals(mesh); });
}

void PARTPickFeatureVertexPointWith(MeshWindowProjectFn project, const PartGeom* part, int x, int y, Point3* out,
                                    double* distance)
{
    // With an argument missing, no output is touched, *distance included. Past this check, a
    // *distance still at DBL_MAX tells the caller that nothing was found and *out is unchanged.
    if (!project || !part || !out || !distance) return;
    *distance = DBL_MAX;
    // An in-out bound: a search that finds a vertex lowers it to that vertex's distance. If three
    // meshes have their nearest vertices at 7, 9 and 3, the first sets it to 7, the second returns
    // null and the third replaces the result with 3.
    long long limit = MESHDRAW_PICK_LIMIT;
    forEachMesh(part, [&](Mesh* mesh) {
        const MeshVertex* v = MESHDRAWNearestFeatureVertex(project, mesh, x, y, &limit);
        if (!v) return;
        *out = {v->x, v->y, v->z};
        *distance = static_cast<double>(limit);
    });
}

void PARTPickFeatureVertexPoint(const PartGeom* part, int x, int y, Point3* out, double* distance)
{
    PARTPickFeatureVertexPointWith(VIEWProjectPoint, part, x, y, out, distance);
}

void PARTPickFeatureVertexWith(MeshWindowProjectFn project, const PartGeom* part, int x, int y, Mesh** mesh,
                               MeshVertex** vertex)
{
    // Unlike the point form, nothing is reset here, so a caller must clear *mesh and *vertex
    // beforehand to recognise a miss.
    if (!project || !part || !mesh || !vertex) return;
    long long limit = MESHDRAW_PICK_LIMIT;
    forEachMesh(part, [&](Mesh* m) {
        const MeshVertex* v = MESHDRAWNearestFeatureVertex(project, m, x, y, &limit);
        // Null means no vertex of this mesh beats the earlier ones, so the pair already stored
        // must stay together.
        if (!v) return;
        *mesh = m;
        *vertex = const_cast<MeshVertex*>(v);
    });
}

void PARTPickFeatureVertex(const PartGeom* part, int x, int y, Mesh** mesh, MeshVertex** vertex)
{
    PARTPickFeatureVertexWith(VIEWProjectPoint, part, x, y, mesh, vertex);
}

void PARTPickFeatureEdgeWith(MeshWindowProjectFn project, const PartGeom* part, int x, int y, Mesh** mesh,
                             MeshEdge** edge)
{
    if (!project || !part || !mesh || !edge) return;
    double best = PARTDRAW_EDGE_PICK_START;
    forEachMesh(part, [&](Mesh* m) {
        MeshEdge* e = MESHDRAWNearestFeatureEdge(project, m, x, y, &best);
        if (!e) return;
        *mesh = m;
        *edge = e;
    });
}

void PARTPickFeatureEdge(const PartGeom* part, int x, int y, Mesh** mesh, MeshEdge** edge)
{
    PARTPickFeatureEdgeWith(VIEWProjectPoint, part, x, y, mesh, edge);
}

void PARTPickFeatureEdgeEndWith(MeshWindowProjectFn project, const PartGeom* part, int x, int y, Mesh** mesh,
                                MeshEdge** edge)
{
    if (!project || !part || !mesh || !edge) return;
    // Here the bound is a squared distance, so the start value of 1e11 admits ends up to about
    // 316,228 window units away.
    double best = PARTDRAW_EDGE_PICK_START;
    forEachMesh(part, [&](Mesh* m) {
        MeshEdge* e = MESHDRAWNearestFeatureEdgeEnd(project, m, x, y, &best, nullptr);
        if (!e) return;
        *mesh = m;
        *edge = e;
    });
}

void PARTPickFeatureEdgeEnd(const PartGeom* part, int x, int y, Mesh** mesh, MeshEdge** edge)
{
    PARTPickFeatureEdgeEndWith(VIEWProjectPoint, part, x, y, mesh, edge);
}

void PARTFindMeshInPickRegionsWith(MeshPickRegionFn inRegion, const PartGeom* part, int firstRegion, int secondRegion,
                                   Mesh** mesh)
{
    // The output is cleared before the other arguments are checked, so each later return without a
    // match leaves null.
    if (!mesh) return;
    *mesh = nullptr;
    if (!inRegion || !part || !part->meshes) return;
    PtrArray* inFirst = nullptr;
    PtrArray* inSecond = nullptr;
    // Both lists fill in ring order, and a mesh may enter both, through different edges or the
    // same one. With A and B touching the first region and B and C the second, the lists are A, B
    // and B, C, and the result is B.
    forEachMesh(part, [&](Mesh* m) {
        if (hasEdgeInRegion(inRegion, m, firstRegion)) addToList(&inFirst, m);
        if (hasEdgeInRegion(inRegion, m, secondRegion)) addToList(&inSecond, m);
    });
    // Walking the first list in order makes the match the earliest in the ring; a set *mesh ends
    // the loop.
    for (int i = 0; inFirst && i < inFirst->count && !*mesh; ++i)
        if (listHolds(inSecond, static_cast<Mesh*>(inFirst->slots[i]))) *mesh = static_cast<Mesh*>(inFirst->slots[i]);
    // The lists only borrowed their meshes, which stay owned by the part.
    ARRPtrFree(inFirst);
    ARRPtrFree(inSecond);
}

void PARTFindMeshInPickRegions(const PartGeom* part, int firstRegion, int secondRegion, Mesh** mesh)
{
    PARTFindMeshInPickRegionsWith(VIEWEdgeInPickRegion, part, firstRegion, secondRegion, mesh);
}
