#pragma once
// Closed planar traces turned into trimmed faces on one NURBS surface: the
// traces nested into outer boundaries and islands, loops inside islands made
// boundaries of their own, boundaries turned counter-clockwise and islands
// clockwise, and an island touching its boundary at a point merged into it.
// Each boundary gives a face whose loops are the boundary, then its islands;
// each loop has one trim whose curve carries a copy of the trace as its (u, v)
// trace and the degree-1 curve through its points.
//
// The nesting works on the caller's traces: some are reversed, and the points
// of a merged island move into its boundary's trace, leaving the island's
// trace empty in the caller's list.

#include "kernel/contours/region_tree.h"
#include "kernel/curves/nlib_records.h"
#include "kernel/curves/trace.h"
#include "kernel/foundation/ring.h"
#include "platform/nlib/nlib_types.h"

// 0 with one face per boundary appended to *faces (a ring of NlibFace pointers, made when null), the first on the
// surface, each later one on a copy of it on the stack; KRT_ERR_EMPTY for no traces; KRT_ERR_NOMEM; KRT_ERR_NLIB
// when the surface cannot be copied; KRT_ERR_DEGENERATE for a loop of fewer than two points; a step's failure.
// The faces appended before a failure stay. Free them with FACETFreeRegionFaces.
int FACETFacesFromRegions(double tolerance, TraceNode* traces, NlibSurface* surface, Ring** faces, NlibStack* stack);
// Frees every face of the ring with its surface record, loops, trims, curves and their traces (the NLib records
// stay with their stack), then the ring; nulls *faces.
void FACETFreeRegionFaces(Ring** faces);
// Moves the islands of every island to the top ring, walking loops appended on the way too: the top ring then
// holds every loop of even depth with its direct islands. Always 0.
int FACETHoistNestedLoops(Loop** first);
// 0 with every boundary counter-clockwise and every island clockwise (traces reversed in place); the turning
// test's failure.
int FACETOrientLoops(Loop* first);
// 0 with every island that touches its boundary at a point spliced into the boundary's trace, the pinch opened
// by half the tolerance; the merged boundary's zero-length elements removed. The island's loop node is freed and
// its trace left empty. The degenerate removal's failure.
int FACETMergeTouchingIslands(Loop* first, double tolerance);
// 1 and the first pair of points (outer in order, then island in order) within 1e-14 of each other; 0 when none.
int FACETFindTouchingPoints(Trace* outer, Trace* island, RNode** outerNode, RNode** islandNode);
// Opens the pinch where the two nodes of the merged trace meet at exactly one place: points equal to the pinch
// next to either node are dropped, four points half the tolerance along the neighbouring directions are put in,
// and the two pinch nodes removed. Nothing when the points differ.
void FACETSeparatePinchPoint(Trace* merged, RNode* outerNode, RNode* islandNode, double tolerance);
// 0 and *out the degree-1 curve through the trace's points (weights 1, knots 0, 0, 1/(n-1), ..., 1, 1) on the
// stack; KRT_ERR_DEGENERATE for fewer than two points; KRT_ERR_ARG without trace or out; KRT_ERR_NOMEM.
int NLIBDegree1CurveFromTrace(Trace* trace, NlibCurve** out, NlibStack* stack);
