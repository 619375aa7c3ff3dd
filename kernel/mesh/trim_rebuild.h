#pragma once
// Trim curves rebuilt in a surface's (u, v) domain from the 3-D curves of
// their edges, the 3-D traces of a part's trims, and their walk.
//
// An edge's 3-D curve is approximated as a polyline and each point projected
// onto a flat triangulation of the surface: either the parameter grid (the
// surface's parameter lines in both directions, each grid cell two triangles)
// or the leaves of the face's quadtree (each leaf two triangles). The (u, v)
// of the nearest triangle point is interpolated across its triangle. Between
// two projected points the chord's midpoint is projected in turn, and the
// halves refined until the chord lies within the tolerance of the surface; a
// refinement that runs over NLIB_REFINE_MAX_CALLS calls, or strays from the
// span it refines, gives up and the plain point is kept. So the rebuilt
// (u, v) are as good as the triangulation: within its flatness tolerance of
// the surface's own parameters.
//
// Grid node (i, j) is the surface point at (u[i], v[j]); grid cell (i, j)
// spans u[i] to u[i + 1] and v[j] to v[j + 1], its triangle 1 the nodes
// (i, j), (i + 1, j), (i + 1, j + 1), its triangle 2 the nodes (i, j),
// (i + 1, j + 1), (i, j + 1). A leaf's triangles are its corners (SW, SE, NE)
// and (NE, NW, SW).
//
// (u, v) points and triangles hold u in x, v in y and 0 in z. Rebuilt traces
// are plain points; a reversed trim's trace runs against its edge, as the
// trim does.

#include <cstdint>

#include "kernel/curves/nlib_records.h"
#include "kernel/curves/quadtree.h"
#include "kernel/curves/trace.h"
#include "kernel/foundation/array.h"
#include "kernel/mesh/part.h"
#include "platform/nlib/nlib_types.h"

// Calls a refinement of one span may make; the next one fails.
constexpr int NLIB_REFINE_MAX_CALLS = 50;

// The parameter grid of a surface.
struct ParamGrid {
    int32_t nodeCount;  // u values x v values
    int32_t unused[2];  // kept zero
    ElemArray* uValues; // owned: doubles, strictly ascending
    ElemArray* vValues; // owned: doubles, strictly ascending
    void* spare;        // kept null
};

// A point projected onto a flat triangle of the surface.
struct SurfaceProjection {
    Point3 point;       // the nearest point of the triangle
    Point3 triangle[3]; // the triangle in space
    Point3 uv[3];       // the same triangle in (u, v)
};

// Drawing callback of NLIBWalkTrimTraces: kind 1, a segment's two ends, the caller's context.
typedef void (*NlibTraceSegmentFn)(int kind, const Point3* from, const Point3* to, void* context);

// ---- The parameter grid ----
// 0 and two new arrays of the surface's parameter lines, sorted without repeats (values within the knot tolerance
// are one): the domain's ends and every cut the quadtree's subdivision of the untrimmed surface makes at the
// tolerance (cusps and a closed direction's halving first, then flatness and twist). KRT_ERR_EMPTY for no
// record or NLib surface or out, KRT_ERR_ARG for a tolerance not positive and finite; the knot tolerance's,
// cusps' or collection's failure, KRT_ERR_NOMEM (nothing handed out).
int NLIBSurfaceParameterLines(double tolerance, const KdrSurface* surface, ElemArray** uValues, ElemArray** vValues);
// 0 and the grid filled from NLIBSurfaceParameterLines with its node count; its failure (grid zeroed).
int NLIBBuildParamGrid(double tolerance, const KdrSurface* surface, ParamGrid* grid);
// Frees the value arrays and zeroes the grid; nothing for null.
void NLIBFreeParamGrid(ParamGrid* grid);

// ---- Edges to (u, v) traces on the grid ----
// 0 with a new node holding the trim's (u, v) trace appended to *ring: its edge's 3-D curve approximated at
// the tolerance (arcs stroked), mapped by NLIBTraceToUVTrace and reversed for a reversed trim.
// KRT_ERR_EMPTY for no trim, edge, edge curve or NLib curve, no surface or ring; a step's failure (ring as it was).
int NLIBTrimUVTraceFromEdge(double tolerance, const KdrSurface* surface, const ParamGrid* grid, const NlibTrim* trim,
                            TraceNode** ring);
// 0 and *out the (u, v) trace of the 3-D trace: the first point's projection, then per segment the refined
// points, or the plain projection where the refinement fails or adds nothing. KRT_ERR_EMPTY for missing
// arguments or an empty trace, KRT_ERR_ARG for a point without a nearest node, a projection's failure,
// KRT_ERR_NOMEM (nothing handed out).
int NLIBTraceToUVTrace(double tolerance, Trace* trace, const KdrSurface* surface, const ParamGrid* grid, Trace** out);
// 0 with the point projected through the two triangles of the four cells around node (i, j); when that lands
// farther than the tolerance, or nowhere, NLIBProjectToSurfaceAll decides. Its failure.
int NLIBProjectToSurfaceLocal(double tolerance, const Point3* p, int i, int j, const NlibSurface* surface,
                              const ParamGrid* grid, Point3* out, Point3* uv);
// 0 with the point projected onto the nearest triangle of the whole grid (cells v outer, u inner; a triangle
// measured only when the point lies within its box grown by twice the best distance) and that distance;
// KRT_ERR_EMPTY for a grid without a cell, an evaluation's failure.
int NLIBProjectToSurfaceAll(const Point3* p, const NlibSurface* surface, const ParamGrid* grid, double* dist,
                            Point3* out, Point3* uv);
// Refines the span between the projections a and b (with their (u, v)) of the 3-D span first..last: the
// chord's midpoint is projected; when it lands at least the tolerance from the midpoint, (a, p) and (p, b) are
// refined in turn, else b's (u, v) is appended to *out (made on first use). 0 with nothing added when a and b lie
// within the tolerance. Each call counts in *calls. KRT_ERR_REBUILD when a call finds *calls above
// NLIB_REFINE_MAX_CALLS, when the midpoint lands farther than its nearest grid node, or when the projection
// lies more than 10 x tolerance from the span; KRT_ERR_ARG for a midpoint without a nearest node; a
// projection's failure; KRT_ERR_NOMEM.
int NLIBRefineUVSegment(double tolerance, const Point3* a, const Point3* uvA, const Point3* b, const Point3* uvB,
                        const Point3* first, const Point3* last, const NlibSurface* surface, const ParamGrid* grid,
                        int* calls, Trace** out);

// ---- Steps of the grid road ----
// 0, the indices of the grid node nearest the point (every node evaluated) and its distance; *i and *j -1 when
// no node evaluates; KRT_ERR_EMPTY for missing arguments.
int NLIBNearestGridNode(const Point3* p, const NlibSurface* surface, const ParamGrid* grid, int* i, int* j,
                        double* dist);
// 0 and triangle 1 or 2 of cell (i, j) in space and in (u, v); KRT_ERR_REBUILD for a cell outside the grid,
// KRT_ERR_ARG for another triangle number, an evaluation's failure.
int NLIBGridCellTriangle(const NlibSurface* surface, const ParamGrid* grid, int i, int j, int which, Point3 triangle[3],
                         Point3 uv[3]);
// 1 when the point lies within the triangle's box grown by `reach` on each axis, else 0.
int NLIBTriangleBoxReach(const Point3 triangle[3], const Point3* p, double reach);
// The (u, v) of a point of the triangle (or its foot in the triangle's plane): the vertices' (u, v) interpolated
// as the point lies between them; the first vertex's for a triangle without a normal. Always 0.
int NLIBTrianglePointToUV(const Point3 triangle[3], const Point3 uv[3], const Point3* p, Point3* out);
// Copies the projection.
void NLIBKeepNearestTriangle(const SurfaceProjection* from, SurfaceProjection* to);
// Measures the point against the triangle: when nearer than *best, the projection and *best are updated.
// 0, or KRT_ERR_DEGENERATE for a triangle without a normal (nothing kept).
int NLIBMeasureTriangle(const Point3* p, const Point3 triangle[3], const Point3 uv[3], double* best,
                        SurfaceProjection* nearest);

// ---- Edges to (u, v) traces on quadtree leaves ----
// As NLIBTrimUVTraceFromEdge with the leaves (a ring from FACETQuadListLeaves) in place of the grid.
int NLIBTrimUVTraceFromEdgeCells(double tolerance, const KdrSurface* surface, QuadRingNode* cells, const NlibTrim* trim,
                                 TraceNode** ring);
// As NLIBTraceToUVTrace through NLIBProjectToSurfaceCells.
int NLIBTraceToUVTraceCells(double tolerance, Trace* trace, const KdrSurface* surface, QuadRingNode* cells,
                            Trace** out);
// 0 with the point projected onto the leaves' triangles: the leaves whose surface centre lies within the
// tolerance of the nearest centre, with the leaves across their sides; every leaf when that lands farther than
// the tolerance. KRT_ERR_EMPTY for no surface, no cells or outs; an evaluation's failure, KRT_ERR_NOMEM.
int NLIBProjectToSurfaceCells(double tolerance, const Point3* p, const NlibSurface* surface, QuadRingNode* cells,
                              Point3* out, Point3* uv);
// As NLIBRefineUVSegment through NLIBProjectToSurfaceCells: without the nearest-node test and the re-projection,
// with the call limit and the 10 x tolerance test.
int NLIBRefineUVSegmentCells(double tolerance, const Point3* a, const Point3* uvA, const Point3* b, const Point3* uvB,
                             const Point3* first, const Point3* last, const NlibSurface* surface, QuadRingNode* cells,
                             int* calls, Trace** out);
// 0 with the leaf's two triangles measured against the point (NLIBMeasureTriangle); an evaluation's failure.
int NLIBCellTrianglesNearest(const Point3* p, const QuadNode* cell, const NlibSurface* surface, double* best,
                             SurfaceProjection* nearest);

// ---- A part's 3-D trim traces ----
// 0 once NLIBTrimCurveTo3DTrace has run on every trim of every loop of every face, in order; KRT_ERR_EMPTY for no
// part or face list; the first failure, which ends the run (traces made before it stay).
int NLIBPartTrimTraces(double tolerance, PartGeom* part);
// Calls fn(1, previous point, point, context) for each consecutive pair of points of every stored 3-D trace, in
// face, loop and trim order; 0, KRT_ERR_EMPTY for no part, face list or callback.
int NLIBWalkTrimTraces(const PartGeom* part, NlibTraceSegmentFn fn, void* context);
