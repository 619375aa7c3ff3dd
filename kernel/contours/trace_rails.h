#pragma once
// Operations on several traces at once: breaking a trace into one trace per
// element, intersecting a trace with the traces of a list that lie across a
// direction, deciding whether a point projects past the open end of a trace,
// and preparing two rails for a section that spans them (trimming the rails
// at the section's ends, or moving their first elements onto those ends).
// New list nodes are zero-filled TraceNodes linked to themselves.

#include "kernel/curves/arc.h"
#include "kernel/curves/trace.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/types.h"

// ---- Rails and sections ----
// 0 and the piece of each rail that runs on from the section's end on it (first rail piece at the section's start when that rail is nearer); the direction becomes the section's plane normal when flag is set; KRT_ERR_ARG null trace; G3D_ERR_NOT_COPLANAR rails in no common plane; G3D_ERR_NO_TRACE (-1) rails that are no planar or straight traces; KRT_ERR_EMPTY when no piece meets the section; a plane query's failure.
int G3DTrimRailsAtSection(Trace* rail1, Trace* rail2, Trace* section, TraceNode** out1, TraceNode** out2,
                          Point3* direction, int flag);
// 0 and two new nodes with copies of the rails whose first elements start or end at the section's ends; KRT_ERR_ARG null trace; G3D_ERR_NO_TRACE (-1) rails not in one plane as planar or straight traces; a copy's failure.
int G3DSnapRailsToSection(Trace* rail1, Trace* rail2, Trace* section, TraceNode** out1, TraceNode** out2);

// ---- Exploding and crossing ----
// 0 and one new trace per element (a copy of the whole trace when it has at most one) appended to *list; KRT_ERR_ARG no trace; on failure only the nodes this call added are freed.
int G3DExplodeTrace(Trace* trace, TraceNode** list);
// 0 and the crossings (Intersection records) of `trace` (in the frame's coordinates) with every trace of *list lying in a plane across `direction`, taken into the frame; KRT_ERR_ARG for a missing trace, list or array; 0 (array untouched) for an empty list.
int G3DIntersectTraceWithList(Trace* skip, Trace* trace, const Point3* direction, const Csys* frame, TraceNode** list,
                              ElemArray* result);

// ---- End candidates ----
// 0 and *answer 1 when the point projects beyond the open end of the element (number from 1 of count); a construction's or G3DIsEndCandidate's failure.
int G3DElementEndCandidate(const Point3* point, const TraceEle* ele, int number, int count, int* answer);
// 1 when the parameter lies beyond the open end of element `number` (from 1) of `count`: before the first's start or past the last's end; KRT_ERR_ARG for an element that is neither first nor last.
int G3DIsEndCandidate(int count, int number, double param);
// 0 and *param: the arc parameter of p (in the arc's frame; 0 at the first point), above 1 past the end (complementary arc's scale) or below 0 before the start, whichever end is nearer along the circle.
int G3DArcExtendedParam(const Arc* arc, double startAngle, double endAngle, int clockwise, const Point3* p,
                        double* param);
