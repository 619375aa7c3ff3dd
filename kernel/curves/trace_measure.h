#pragma once
// Read-only measures of a trace: points and tangents at its ends and middle,
// the frame at a location, lengths, the point half way by length, the middle
// by point count, the plane normal with a planarity test, and straightness.
// A vector or element no longer than 1e-14 has no direction.

#include "kernel/curves/trace.h"

// ---- Straightness and plane ----
// 0 and straight = 1 when every point lies within tol of the line through the ends; KRT_ERR_ARG no trace; KRT_ERR_DEGENERATE fewer than 2 points or tol above the length.
int TRACEIsStraight(double tol, Trace* trace, int* straight);
// 0 and the unit normal of the trace's plane, planar = 1 when every local plane is within tol (1 - |cos|); KRT_ERR_ARG, KRT_ERR_DEGENERATE or KRT_ERR_COLLINEAR as the points allow.
int TRACEGetPlaneNormal(double tol, Trace* trace, int* planar, Point3* normal);

// ---- Points and tangents ----
// 0 and the point and unit tangent at the start (which 0), end (1) or middle by length (2); KRT_ERR_ARG for no trace (outputs untouched), KRT_ERR_EMPTY for a trace without points (outputs zero).
int TRACEGetPointTangent(int which, Trace* trace, Point3* point, Point3* tangent);
// 0 and the point and tangent half way by length between two nodes, with the start node of its element; KRT_ERR_EMPTY for no trace.
int TRACEPointAtDistance(Trace* trace, RNode* from, const Point3* fromPos, RNode* to, const Point3* toPos, RNode** node,
                         Point3* point, Point3* tangent);
// 0 and the tangent and right-hand side normal at parameter t of the element starting at `start`; point = the trace's first point; KRT_ERR_ARG no trace, KRT_ERR_EMPTY no points.
int TRACEFrameAtDistance(double t, TracePt* firstSlot, TracePt* secondSlot, RNode* start, RNode* after, Trace* trace,
                         Point3* point, Point3* tangent, Point3* normal);
// 0 and the middle point by point count (an arc's middle point when it falls on an arc); KRT_ERR_ARG for no or an empty trace.
int TRACEMidPoint(Trace* trace, Point3* point);

// ---- Lengths ----
// 0 and the length in space; KRT_ERR_EMPTY for no trace.
int TRACEGetLength(Trace* trace, double* length);
// 0 and the length with lines measured in XY (arcs as in space); KRT_ERR_EMPTY for no trace.
int TRACEGetLengthXY(Trace* trace, double* length);
// 0 and the length of the elements from `from` until the cursor reaches `to` (to the end when from is to); KRT_ERR_EMPTY for no trace.
int TRACEGetLengthBetween(Trace* trace, RNode* from, RNode* to, double* length);
