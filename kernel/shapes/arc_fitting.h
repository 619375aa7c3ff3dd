#pragma once
// Arc fitting of traced contours: runs of consecutive points of a trace that
// lie on one circle within a tolerance become three-point arcs, or a full
// circle where a run closes on itself; other points stay as line segments.
// Works in place on the trace's ring, never past its last node. Points taken
// out of the trace go to the ring's spares; inserted middle points are zero
// in every field but the position and TRACEPT_ARC_MID.
//
// A circle is given by its world centre, the unit normal of its plane oriented
// by the turning sense of the points it was built from, and its radius. A
// zero normal stands for "no circle".

#include "kernel/curves/trace.h"

// ---- Fitting ----
// FITFitArcs on every trace of the list in order; the first nonzero status; 0 for an empty list.
int FITFitArcsList(double tol, double minArcLength, TraceNode* first);
// Fits one trace in place; 0, or the first failing insertion's status.
int FITFitArcs(double tol, double minArcLength, Trace* trace);

// ---- Steps of the fit ----
// *boundary = the trace's last node, *count = nodes from start to it inclusive; `current` is not written.
int FITFindRunBoundary(Trace* trace, RNode* start, RNode** current, RNode** boundary, int* count);
// Circle through three points (radius set to 0 first); KRT_ERR_COLLINEAR for collinear points, or the arc builder's status.
int FITCircleThrough3Points(const Point3* p1, const Point3* p2, const Point3* p3, Point3* centre, Point3* normal,
                            double* radius);
// 1 when the run tail..head keeps the good circle's sense, does not turn back, lies on the circle and covers its arc.
int FITRunFitsCircle(double tol, RNode* tail, RNode* middle, RNode* head, const Point3* centre, const Point3* normal,
                     const Point3* goodNormal, double radius);
// 1 when every point after the tail up to the head, and every chord midpoint between them, lies on the circle.
int FITRunOnCircle(double tol, RNode* tail, RNode* head, const Point3* centre, const Point3* normal, double radius);
// 1 when the point lies within 2 tol of the radius and within tol (as a sine) of the circle's plane.
int FITPointOnCircle(double tol, const Point3* point, const Point3* centre, const Point3* normal, double radius);
// 1 when the run pushed outwards by its largest radius is at least tol longer than the arc tail-middle-head.
int FITRunCoversArc(double tol, RNode* tail, RNode* middle, RNode* head, const Point3* centre);
// 1 when the run first..last may not become an arc: fewer than 4 nodes, or its arc is shorter than minArcLength.
int FITArcTooShort(double minArcLength, RNode* first, RNode* last, const Point3* centre, const Point3* normal,
                   double radius);
// Replaces the nodes strictly between first and last by one arc middle point (a full circle when the ends meet within TOL_ARC); KRT_ERR_ARG for fewer than 3 nodes; the insertion's status.
int FITReplaceRunByArc(Trace* trace, RNode* first, RNode* last, const Point3* centre, const Point3* normal,
                       double radius);
// Replaces the nodes strictly between first and last by two arc middle points at a third and two thirds, in travel order; KRT_ERR_ARG for fewer than 4 nodes.
int FITReplaceRunByCircle(Trace* trace, RNode* first, RNode* last, const Point3* centre, const Point3* normal,
                          double radius);
