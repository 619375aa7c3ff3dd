#pragma once
// Ear-clipping triangulation of a simple planar polygon into triangles of the
// caller's vertex indices; no points are created. The polygon's points are
// projected into a plane frame of their own (the first vertex with a proper
// turn gives it), every vertex is classed convex, reflex or degenerate, and
// ears are cut one at a time, each cut restarting from the ring's head, so a
// polygon of n vertices costs about n^3.
//
// Three entry points feed the triangulator: an indexed polygon from a point
// array and an index array, with or without cleaning, and the points of a
// closed trace, whose vertex indices are the values the points carry. Cleaning
// turns coincident, collinear and otherwise degenerate vertices into zero-area
// triangles kept apart at the back of the index array, so that a caller can use
// or drop them.
//
// Layout of `indices` after a triangulation: the ear triangles at the front, in
// reverse order of cutting, each (previous, next, vertex) - the reverse of the
// polygon's own winding; then the zero-area triangles in order of removal, each
// (vertex, next, previous). The first 3 x (triangles - degenerateCount) entries
// are the proper triangles. Every comparison uses 1e-14, and projected
// coordinates, 2-D differences, cross and dot products are snapped to 0 within it.

#include <cstdint>

#include "kernel/curves/trace.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/ring.h"

// Vertex classes of a TriVertex.
enum TriVertexClass : int {
    TRI_VERTEX_REFLEX = -1,    // the polygon turns against its sense here
    TRI_VERTEX_DEGENERATE = 0, // collinear with its neighbours or on one of them
    TRI_VERTEX_CONVEX = 2,     // the polygon turns with its sense here
};

// Entries of a new polygon's staging table; a larger polygon grows it at load.
constexpr int TRI_TABLE_SIZE = 200;

// One vertex of the working polygon.
struct TriVertex {
    double u;        // coordinate along the plane frame's x axis
    double v;        // coordinate along the plane frame's y axis
    int index;       // the caller's vertex index that goes into the triangles
    int vertexClass; // TriVertexClass; valid after classification, kept up to date for the neighbours of every removal
};

// The working polygon of one triangulation, owned by the caller through the pointer the entry point fills.
struct TriPolygon {
    int16_t clockwise;      // 1 when the polygon runs clockwise in its plane frame: every turn test flips its sign
    int vertexCount;        // vertices still in `vertices`; 0 when cleaning has left only two
    int degenerateCount;    // zero-area triangles at the back of `indices`
    Ring* vertices;         // TriVertex records in polygon order, owned; every walk starts at the head
    ElemArray* indices;     // the result, int, three per triangle; owned
    TriVertex* vertexTable; // staging table: the loader writes vertex i into entry i; owned
    int vertexTableSize;    // entries `vertexTable` holds
};

// ---- Vertex indices carried by trace points ----
// The vertex index a trace point carries (its scalar value, read as an int).
inline int TRITracePointTag(const TracePt* pt) { return static_cast<int>(pt->value); }
// Gives a trace point its vertex index.
inline void TRISetTracePointTag(TracePt* pt, int tag) { pt->value = tag; }

// ---- Entry points: 0 and the triangles in (*polygon)->indices; a null *polygon is created, else reset ----
// The polygon of points[indices[i]] without cleaning; KRT_ERR_ARG for null arguments, no points or an index outside
// the point array; KRT_ERR_FAIL when no vertex gives a plane frame or none is lowest; a failed step's status.
int TRITriangulateArraysNoClean(ElemArray* points, ElemArray* indices, TriPolygon** polygon);
// As TRITriangulateArraysNoClean with cleaning: proper triangles first, zero-area triangles last; KRT_ERR_FAIL also
// when every vertex left is degenerate.
int TRITriangulateArrays(ElemArray* points, ElemArray* indices, TriPolygon** polygon);
// As TRITriangulateArrays for the points of a closed trace, indexed by the values they carry; KRT_ERR_ARG for no
// trace or an empty one.
int TRITriangulateTracePoints(Trace* trace, TriPolygon** polygon);
// 0 and a new empty polygon at a null *polygon (set only on success; KRT_ERR_NOMEM), or the existing one reset:
// triangles, vertices, counts and flag cleared, ring nodes and blocks kept; KRT_ERR_ARG for a null slot.
int TRICreatePolygon(TriPolygon** polygon);
// Frees the table, the ring, the index array and the record, and nulls the pointer; nothing for a null slot or pointer.
void TRIFree(TriPolygon** polygon);

// ---- Steps: arithmetic in the plane frame ----
// x with a magnitude of at most 1e-14 replaced by 0.
double TRISnapZero(double x);
// The TriVertexClass of `cur` between `prev` and `next`, in the polygon's sense.
int TRIClassifyVertex(const TriPolygon* polygon, const TriVertex* prev, const TriVertex* cur, const TriVertex* next);
// 1 when `cur` lies on the line of its neighbours (the turn within 1e-14 of 0), whatever the sense.
int TRIIsCollinearVertex(const TriVertex* prev, const TriVertex* cur, const TriVertex* next);
// 1 when a and b lie within 1e-14 of each other.
int TRIPointsCoincide(const TriVertex* a, const TriVertex* b);
// 1 when p lies strictly between s0 and s1 on their line; 0 also when two of the three points coincide.
int TRIPointOnSegment(const TriVertex* p, const TriVertex* s0, const TriVertex* s1);
// 1 when p lies strictly on the same side of all three edges of the triangle a b c, whichever way it runs.
int TRIPointInTriangle(const TriVertex* p, const TriVertex* a, const TriVertex* b, const TriVertex* c);

// ---- Steps: the polygon ----
// 0 and every vertex classed from the lowest (skipping collinear vertices when `turningOnly`), the sense set from
// it; KRT_ERR_FAIL when no vertex qualifies.
int TRIClassifyFromLowest(TriPolygon* polygon, int turningOnly);
// 1 when the vertex of `node` (a node of polygon->vertices) is an ear: no other vertex inside its triangle and none
// touching an edge with a neighbour on the triangle's side of it.
int TRIIsEar(const TriPolygon* polygon, RNode* node);
// 0; records the ear of `node` at the front, unlinks it and reclassifies its former neighbours; an insertion's status.
int TRICutEar(TriPolygon* polygon, RNode* node);
// 0; records the zero-area triangle of `node` at the back, unlinks it and reclassifies its former neighbours.
int TRIRemoveDegenerateVertex(TriPolygon* polygon, RNode* node);
// 0; removes vertices on their predecessor until a full circuit removes none (vertexCount 0 when two are left).
int TRIRemoveCoincident(TriPolygon* polygon);
// 0; removes vertices strictly between their neighbours until a full circuit removes none (vertexCount 0 at two).
int TRIRemoveCollinear(TriPolygon* polygon);
// 0; removes one run of degenerate vertices (none when there is none); KRT_ERR_FAIL when every vertex is degenerate.
int TRIRemoveDegenerateRun(TriPolygon* polygon);
// 0; degenerate runs, coincident and collinear vertices removed until a pass changes nothing; the first failure.
int TRICleanUntilStable(TriPolygon* polygon);
// 0; ears cut until three vertices are left, then the head's triangle; a walk that cuts no ear ends with the
// triangles so far.
int TRIClipEarsNoClean(TriPolygon* polygon);
// As TRIClipEarsNoClean, cleaning after every ear; a walk that meets no convex vertex or cuts no ear ends without a
// final triangle.
int TRIClipEars(TriPolygon* polygon);
