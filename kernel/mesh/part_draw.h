#pragma once
// Display and picks over every mesh of a part: traversals that colour each
// mesh and hand its entities to the caller's callback, the normal check of all
// meshes, searches for the feature vertex or feature edge nearest to a window
// point over all meshes, and the search for the mesh with feature edges in two
// pick regions. The meshes are walked once from the head of the part's ring;
// nothing is changed.
//
// Colour: before the first entity of a mesh reaches the callback, the mesh's
// colour is made current - the display colour of the face it was faceted from,
// else the caller's default COLORREF (red in bits 0-7, green 8-15, blue
// 16-23) - so a callback that draws needs no colour of its own.
//
// Picks carry their best distance from mesh to mesh: a later mesh replaces the
// outputs only with a strictly nearer candidate, so the result is the nearest
// over the part, the first in ring and array order among equals; an output is
// written only when something is found. The named entry points project through
// VIEWProjectPoint and test regions with VIEWEdgeInPickRegion, the ...With
// forms through the caller's projection and region test of the view being
// picked in.

#include "kernel/foundation/colour.h"
#include "kernel/foundation/types.h"
#include "kernel/mesh/mesh_draw.h"
#include "kernel/mesh/part.h"

// 1 when the edge from `first` to `second` lies in pick region `region` of the view.
typedef int (*MeshPickRegionFn)(const MeshVertex* first, const MeshVertex* second, int region);

// Window distance at which the feature-edge picks start.
constexpr double PARTDRAW_EDGE_PICK_START = 1e11;

// ---- Traversals (nothing for a missing part or callback): per mesh its colour, then the mesh traversal ----
// MESHDRAWForEachFeatureEdge over every mesh.
void PARTForEachFeatureEdge(const PartGeom* part, COLORREF colour, MeshEdgeCallback callback);
// MESHDRAWForEachEdge over every mesh.
void PARTForEachEdge(const PartGeom* part, COLORREF colour, MeshEdgeCallback callback);
// MESHDRAWForEachFeatureVertex over every mesh.
void PARTForEachFeatureVertex(const PartGeom* part, COLORREF colour, MeshVertexCallback callback);
// MESHDRAWForEachTriangle over every mesh.
void PARTForEachTriangle(const PartGeom* part, COLORREF colour, MeshTriangleCallback callback);
// MESHDRAWForEachShadedTriangle over every mesh.
void PARTForEachShadedTriangle(const PartGeom* part, COLORREF colour, MeshShadedTriangleCallback callback);
// MESHDRAWCheckNormals for every mesh; nothing for a missing part.
void PARTCheckNormals(const PartGeom* part);
// Makes the mesh's colour current: its face's display colour, else the default COLORREF split into channels.
void PARTSetMeshColour(const Mesh* mesh, COLORREF colour);

// ---- Picks (nothing for a missing part or output) ----
// *distance set to the largest double first; the nearest feature vertex by the larger of the window distances
// along x and y, nearer than MESHDRAW_PICK_LIMIT: its position in *out and that distance in *distance.
void PARTPickFeatureVertexPoint(const PartGeom* part, int x, int y, Point3* out, double* distance);
void PARTPickFeatureVertexPointWith(MeshWindowProjectFn project, const PartGeom* part, int x, int y, Point3* out,
                                    double* distance);
// The same search: the mesh and the vertex.
void PARTPickFeatureVertex(const PartGeom* part, int x, int y, Mesh** mesh, MeshVertex** vertex);
void PARTPickFeatureVertexWith(MeshWindowProjectFn project, const PartGeom* part, int x, int y, Mesh** mesh,
                               MeshVertex** vertex);
// The feature edge whose window segment passes nearest to (x, y), nearer than PARTDRAW_EDGE_PICK_START: its mesh
// and edge.
void PARTPickFeatureEdge(const PartGeom* part, int x, int y, Mesh** mesh, MeshEdge** edge);
void PARTPickFeatureEdgeWith(MeshWindowProjectFn project, const PartGeom* part, int x, int y, Mesh** mesh,
                             MeshEdge** edge);
// The feature edge with the end nearest to (x, y) (squared window distance below PARTDRAW_EDGE_PICK_START, vert0
// before vert1): its mesh and edge.
void PARTPickFeatureEdgeEnd(const PartGeom* part, int x, int y, Mesh** mesh, MeshEdge** edge);
void PARTPickFeatureEdgeEndWith(MeshWindowProjectFn project, const PartGeom* part, int x, int y, Mesh** mesh,
                                MeshEdge** edge);
// *mesh cleared, then the first mesh (in ring order) with feature edges in both pick regions; none without a part
// or mesh ring.
void PARTFindMeshInPickRegions(const PartGeom* part, int firstRegion, int secondRegion, Mesh** mesh);
void PARTFindMeshInPickRegionsWith(MeshPickRegionFn inRegion, const PartGeom* part, int firstRegion, int secondRegion,
                                   Mesh** mesh);
