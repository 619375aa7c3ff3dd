#pragma once
// Chosen edges of a finalised mesh turned into traces of line points (the
// world positions of mesh vertices): the chains of its boundary or feature
// edges, the outlines of its areas facing along a frame's z axis, and walks
// along feature edges from vertex to vertex.
//
// Chaining takes the chosen edges in list order: each unused edge seeds a
// trace running from its first vertex to its second, which then grows at its
// end only, by the earliest later unused edge touching the end (points within
// 1e-14 coincide), until the end meets the first point (a closed trace
// repeats it) or nothing continues it (an open trace). The region builders
// append their traces to the caller's list and then clean every trace of the
// list, earlier ones included: zero-length elements are removed, traces left
// with one point dropped.
//
// The operations keep their visit marks in MESH_MARK of the mesh's records
// and clear them before they return, so none of them may run on a mesh while
// another user of that bit does.

#include "kernel/curves/trace.h"
#include "kernel/foundation/types.h"
#include "kernel/mesh/mesh.h"

// The edges SILHBuildEdgeRegions chains.
enum SilhEdgeKind : int {
    SILH_BOUNDARY_EDGES = 1, // edges with one triangle
    SILH_FEATURE_EDGES = 2,  // edges MESHIsFeatureEdge accepts
};

// ---- Region builders ----
// 0 with the chains of the kind's edges appended to the list (any other kind chains nothing but still cleans
// the list); KRT_ERR_ARG without a mesh or list; KRT_ERR_NOMEM (traces appended so far stay, no cleaning).
int SILHBuildEdgeRegions(int kind, Mesh* mesh, TraceNode** list);
// 0 with the outline of every connected area of triangles facing along or against the frame's z axis ((0, 0, 1)
// without a frame) appended to the list: its edges on the boundary and those next to triangles not facing so;
// KRT_ERR_ARG without a mesh or list; KRT_ERR_NOMEM as SILHBuildEdgeRegions.
int SILHBuildFlatRegions(const Csys* frame, Mesh* mesh, TraceNode** list);

// ---- Walks along feature edges ----
// A walk moves from its current vertex along a feature edge in the vertex's list, never back to the vertex it
// came from.
//
// 0 and *out the walk from `current` (coming from `previous`, which may be null) taking at each vertex the edge
// whose far end differs least in z (the earlier on ties), as the trace of `start` then every vertex reached; it
// stops back at the start, where it closes, or at a vertex reached before; *out null when no step was made;
// KRT_ERR_ARG without a mesh, current vertex or out; KRT_ERR_NOMEM.
int SILHTraceFeatureChain(Mesh* mesh, MeshVertex* start, MeshVertex* previous, MeshVertex* current, Trace** out);
// 0 and *out the shorter of two walks from vertex a towards edge b's vertex b, one leaving along edge a, the
// other along the first other feature edge at vertex a, each taking the first edge to a vertex not yet reached;
// 0 with *out untouched when both edges and both vertices are the same; KRT_ERR_ARG without a mesh, edge a,
// vertex a or out; KRT_ERR_NOMEM.
int SILHShortestFeaturePath(Mesh* mesh, MeshEdge* edgeA, MeshVertex* vertexA, MeshEdge* edgeB, MeshVertex* vertexB,
                            Trace** out);
// 0 and *out the loop of feature edges through the edge: walked from its second vertex taking the edge of least
// change in z, and when that does not close, also from its first vertex towards where the first walk stopped,
// the two joined at their closest ends; KRT_ERR_ARG without a mesh, edge or out; KRT_ERR_NOMEM, or the end
// pairing's status.
int SILHTraceFeatureLoop(Mesh* mesh, MeshEdge* edge, Trace** out);
