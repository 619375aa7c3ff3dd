#pragma once
// Arc stroking, tessellation and boxes. An arc of radius r and sweep s
// strokes into n = trunc(sqrt(r / (tol * 0.5)) * (s * 0.75)) segments,
// clamped to [15, 99] for a span and [5, 99] for a circle from angle 0, so
// that every chord stays within the chord tolerance tol (normally TOL_ARC)
// until the 99 cap binds. The n + 1 points come from the two-term cosine
// recurrence, one sine and cosine pair per arc. Every stroking routine
// clears the array it is given before appending.

#include "kernel/curves/arc.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/types.h"

// ---- Boxes ----
// 0 and the box of the arc (kind 1) or circle (kind 0) through three points from its tessellation at TOL_ARC, widened by it (the points' box for collinear points); KRT_ERR_NOMEM without scratch; a tessellation's failure with the points' box; KRT_ERR_FAIL for an empty stroke.
int ARCGetBox(int kind, const Point3* p0, const Point3* p1, const Point3* p2, Box* box);
// ARCGetBoxXY of the arc built in XY; the builder's failure (box untouched) when no arc can be made.
int ARCGetBoxXYFrom3Points(const Point3* p0, const Point3* p1, const Point3* p2, Box* box);
// None; XY box (z 0) of the record from its end points and the quadrant extremes its sweep passes.
void ARCGetBoxXY(const Arc* arc, Box* box);

// ---- Arcs and circles through three points ----
// World points from p0 through p1 to p2; collinear points give the two-point chord p0, p2 with status 0.
int ARCTessellate(double tol, const Point3* p0, const Point3* p1, const Point3* p2, ElemArray* pts);
// World points along the full circle through the three points, from p0 back to p0; KRT_ERR_COLLINEAR for collinear points.
int ARCTessellateCircle(double tol, const Point3* p0, const Point3* p1, const Point3* p2, ElemArray* pts);

// ---- Arc records ----
// The record's counter-clockwise sweep from its start angle (clockwise flag not consulted), points to world.
int ARCStrokeInFrame(double tol, const Arc* arc, const Csys* frame, ElemArray* pts);
// ARCStrokeCircle with the record's radius, points taken to world through the frame; its status.
int ARCStrokeCircleInFrame(double tol, const Arc* arc, const Csys* frame, ElemArray* pts);
// n + 1 points of the sweep s from angle a0 about the record's centre ([15, 99] segments); KRT_ERR_NOMEM with the points so far.
int ARCStrokeSpan(double tol, const Arc* arc, double radius, double a0, double sweep, ElemArray* pts);
// The full circle of the given radius from angle 0 about the record's centre ([5, 99] segments).
int ARCStrokeCircle(double tol, double radius, const Arc* arc, ElemArray* pts);
// count + 1 points of the sweep (count capped at 99); KRT_ERR_ARG for a count below 1. The leading double is not read.
int ARCStrokeSpanByCount(double unused, const Point3* centre, double radius, double a0, double sweep, int count,
                         ElemArray* pts);
// count + 1 points of the full circle from angle 0 (no cap); KRT_ERR_ARG for a count below 1. The leading double is not read.
int ARCCirclePoints(double unused, double radius, const Point3* centre, int count, ElemArray* pts);

// ---- Scratch array ----
// None; *out = this thread's scratch array of Point3 (capacity and grow step 100, made on first use; null when that fails).
void ARCGetScratchPoints(ElemArray** out);
