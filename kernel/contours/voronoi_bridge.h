#pragma once
// The bridge between traces and the Voronoi kit (platform/voronoi): closed
// boundaries go in as sites, the kit's diagram comes back as a medial axis
// and its offset curves as closed traces. The region offset falls back on
// VDOFFOffsetBoundary when its own method leaves nothing.
//
// The kit holds one diagram per thread: every driver starts by resetting it,
// and a sequence (sites, diagram, offsets, read-back or medial axis) runs on
// one thread. Values read from the kit are in its frame and map to the model
// as kit value / scale + shift of their axis; traces come back with z 0 unless
// a driver says otherwise.
//
// Sides: side 1 is the left of the direction in which a boundary runs, any
// other value its right; left of a counter-clockwise boundary is its inside.
// Offset curves keep the boundary on their right: on the left they run with
// the boundary, on the right against it.
//
// Statuses: the kit's failures are the kernel's numbers. KRT_ERR_DEGENERATE
// (-3) for boundaries that cross or overlap themselves or each other,
// KRT_ERR_EMPTY (-9) for a kit that got no site or holds no diagram.
//
// Sections and their files: boundary input (voronoi_sites.cpp), offset
// read-back (voronoi_readback.cpp), medial axis (voronoi_medial_axis.cpp),
// drivers (voronoi_drivers.cpp).

#include "kernel/contours/region_tree.h"
#include "kernel/curves/trace.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/types.h"
#include "kernel/shapes/tool.h"

// One parabolic edge of the diagram, between a point site and a segment site; kit units. Its place at clearance r
// is F + r (a, b) + side sqrt(d (2r - d)) (b, -a), the apex F + d/2 (a, b) where the root would be negative.
struct Parabola {
    double footX, footY; // foot F of the point on the segment's line
    double a, b;         // unit normal of the line, turned so that the point lies on its positive side
    int side;            // branch: -1, 0 (the axis) or +1
    double d;            // distance of the point from the line
};

// A holder of one trace.
struct VDOFFTraceHolder {
    Trace* trace; // owned by the holder
};

// ---- Drivers ----
// 0 and *out (appended to) the closed offsets of the boundary at the distance on the side, simplified at
// simplifyTolerance / 10, cleaned, at the z of the boundary's start; an empty result for a distance <= 1e-6 or
// past the boundary's reach; 0 with nothing for no boundary; KRT_ERR_ARG for no out list; a step's status (*out
// untouched). The kit is empty afterwards.
int VDOFFOffsetBoundary(int side, double distance, double tolerance, double simplifyTolerance, Trace* boundary,
                        TraceNode** out);
// As VDOFFOffsetBoundary with the offsets appended to the caller's list at z 0 (no z set).
int VDOFFOffsetBoundaryInPlace(int side, double distance, double tolerance, double simplifyTolerance, Trace* boundary,
                               TraceNode** list);
// 0 and the closed offsets of the kit's diagram at the distance on the side appended to the list (tolerance not
// read); KRT_ERR_EMPTY without a diagram; the read-back's status.
int VDOFFComputeOffsets(double tolerance, int side, double distance, TraceNode** list);
// 0 and the kit holding the diagram of every trace of the list (0 for no list); the first boundary input's or the
// computation's failure. The kit's data stays for the caller.
int VDOFFComputeDiagram(TraceNode* boundaries);
// Releases all of the kit's data.
void VDOFFFree();
// 0 and the offsets of the kit's diagram at the cutter's half-width at height - base plus extra appended to the list,
// simplified at tolerance / 10, cleaned, those of area <= 1e-6 dropped; nothing for a half-width <= 1e-6; the
// half-width's or a step's failure. The kit's data stays.
int VDOFFToolOffsetsAtHeight(double tolerance, const MTool* cutter, double base, double height, int side, double extra,
                             TraceNode** list);
// 0 and the cut loops (Loop::cutloops, replaced) that the cutter traces at the base height around every loop of the
// ring starting no lower than it, cut where loops of different region loops cross and kept where they clear the
// others; the intersection array is work space, empty afterwards; KRT_ERR_ARG without loops, cutter or array; a
// step's failure (no loop changed). The kit is empty afterwards.
int VDOFFCutLoopsForTool(const MTool* cutter, double base, int side, double tolerance, double simplifyTolerance,
                         double extra, ElemArray* intersections, Loop* loops);
// Destroys the holder's trace and frees the holder; nulls the pointer; nothing for null.
void VDOFFFreeTraceHolder(VDOFFTraceHolder** holder);

// ---- Boundary input ----
// 0 and every element of the trace in the kit: lines as segments, arcs and circles as arcs of at most 90 degrees
// (x, y only; elements shorter than 1e-6 skipped); KRT_ERR_EMPTY for no trace; an arc construction's or
// evaluation's failure (sites entered before it stay).
int VDOFFAddBoundarySites(Trace* trace);

// ---- Offset read-back ----
// 0 and one closed trace per offset curve of the kit appended to the list (tolerance not read); KRT_ERR_NOMEM or a
// list step's failure (traces appended before it stay).
int VDOFFReadOffsets(double tolerance, TraceNode** list);
// Appends the vertex (model x, y; z 0): as a plain point, or completing the pending arc from start about centre
// (orientation 1 counter-clockwise, else clockwise) with its middle point; *pending cleared; an append's status.
int VDOFFAppendOffsetElement(double x, double y, int orientation, const Point3* start, const Point3* centre,
                             int* pending, Trace* trace);

// ---- Medial axis ----
// 0 and the pruned medial axis of the kit's diagram appended to the list: straight traces between two points or two
// segments, parabolas sampled within threshold / 2, corners kept by the depth, sagitta and angle tests; degenerate
// elements removed; KRT_ERR_ARG for a threshold that is negative or not finite; a step's failure.
int VDOFFMedialAxis(double threshold, TraceNode** list);
// 0 and the filtered walk over the kit's edges (from edge 4 on) appended to the list; a step's failure.
int VDOFFMedialAxisEdges(double threshold, TraceNode** list);
// 0 and every edge of the kit as traces, the frame's four sides drawn as displaced strokes; a step's failure.
int VDOFFAllVoronoiEdges(double threshold, TraceNode** list);
// true when the edge belongs to the pruned medial axis at the threshold.
bool VDOFFIsMedialAxisEdge(double threshold, int edge);
// 0 and the two kit points appended to the trace as model points; an append's status.
int VDOFFAppendEdgeLine(double x1, double y1, double x2, double y2, Trace* trace);
// 0 and the edge between a point and a segment appended to the list as one or two sampled traces (from the apex when
// it passes it); a straight trace when the point ends the segment; nothing for other sites; a step's failure.
int VDOFFParabolaEdgeToTraces(double threshold, int edge, double rStart, double rEnd, double x1, double y1, double x2,
                              double y2, TraceNode** list);
// 0 always; the model point (z 0) of the parabola (a Parabola) at the clearance; the evaluator of the sampling.
int VDOFFParabolaPoint(void* parabola, double clearance, Point3* point);
// 0 and one trace from the first to the last kit point through the parabola's points at the inner clearances
// appended to the list; nothing for count 0; a step's failure (the trace destroyed).
int VDOFFAppendSampledEdge(const Parabola* parabola, double x1, double y1, double x2, double y2,
                           const double* clearances, int count, TraceNode** list);
