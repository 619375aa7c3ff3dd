#pragma once
// Trimmed faces meshed on their quadtree. Leaves wholly inside the trimmed
// region take the crack-free fans of quad_mesh.h; leaves a loop crosses are
// cut along it, and the closed pieces inside ear-clipped. One vertex numbering
// serves every triangle: cell corners first, then every loop point, then the
// crossings as the cells are cut, so that neighbouring cells and the loops
// share each vertex. A trace point carries its vertex id in the tag the ear
// clipper reads (TRITracePointTag).
//
// Loops are closed (u, v) traces of points only (x u, y v): the first the
// outer boundary, counter-clockwise, the others holes, clockwise.

#include "kernel/curves/intersections.h"
#include "kernel/curves/nlib_records.h"
#include "kernel/curves/quadtree.h"
#include "kernel/curves/trace.h"
#include "kernel/foundation/array.h"
#include "kernel/mesh/mesh.h"

// ---- The mesh ----
// 0 and *out the mesh of the face's surface inside the loops over the refined tree, which stays the caller's,
// balanced and numbered; KRT_ERR_ARG without tree, loops, surface record or NLib surface; KRT_ERR_MISMATCH when a
// crossing lands on a point more than 1e-6 away or loses its element; KRT_ERR_NOMEM; a step's failure. Nothing
// handed out on failure.
int FACETMeshTrimmedQuadtree(const wchar_t* name, const KdrSurface* surface, TraceNode* loops, QuadNode* root,
                             Mesh** out);

// ---- Steps ----
// 0 with every arc and circle of the loops stroked within the tolerance, as the trimmed mesher needs; the stroke's
// failure (the list as it was from the failing trace on).
int FACETStrokeLoops(double tolerance, TraceNode* loops);
// 0 with every point of every trace given the next vertex id and its (x, y) appended to *uv as (u, v); the closing
// point of a closed trace shares its first point's id; KRT_ERR_ARG when an argument is missing.
int FACETAddTraceVertices(TraceNode* list, int* vertexCount, ElemArray** uv);
// 0 and *out the closed counter-clockwise boundary of the leaf: each corner from SW with its id, the middle point of
// every side touching two leaves with its id after the side's first corner, the first point repeated; KRT_ERR_ARG
// for a non-leaf, the cell type's failure, KRT_ERR_NOMEM (nothing handed out).
int FACETCellBoundaryTrace(QuadNode* leaf, Trace** out);
// 0 and *flag 1 when the cell's centre lies inside the first loop and in none of the others; 0 outside the first
// loop's box or in a hole; -1 on the first loop; KRT_ERR_ARG without cell, loops or flag; a point test's failure.
int FACETCellInsideRegion(const QuadNode* cell, TraceNode* loops, int* flag);
// 0 with every crossing of the array on the trace given a vertex: the trace point it falls on (within 1e-14 of an
// element end, on this trace or the other), else a new id with its (u, v) appended; a crossing inside an element
// gets a new point of the trace there, and that crossing and the later ones in the element move onto it.
// KRT_ERR_ARG without array or trace; KRT_ERR_MISMATCH for a chosen point more than 1e-6 from its crossing.
int FACETInsertIntersectionVertices(ElemArray* intersections, Trace* trace, int* vertexCount, ElemArray** uv);
// 0 with each crossing's element index on the trace renumbered from its element start; KRT_ERR_ARG without array or
// trace; KRT_ERR_MISMATCH when an element start is no longer in the trace.
int FACETRenumberIntersectionElements(Trace* trace, ElemArray* intersections);
// 0 with each piece whose middle point by length lies inside the cell or on its boundary kept in *pieces, each other
// moved to the tail of *trimList; a point test's failure (every piece kept in one of the lists).
int FACETSortPiecesByCell(Trace* cellTrace, TraceNode** pieces, TraceNode** trimList);
// -1, 0 or 1 ordering two crossings along the trace by the element index, then the parameter of their places on it.
int FACETCompareIntersectionsAlong(const Trace* trace, const Intersection* a, const Intersection* b);
