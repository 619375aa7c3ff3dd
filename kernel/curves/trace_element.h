#pragma once
// Queries and edits of one trace element: length, middle point, quadrant
// points, normals and tangents at its ends, and appending it to another trace.

#include "kernel/curves/trace.h"

// ---- Element queries ----
// 0 always; the element's length (0 for no element and for TELE_POINT).
int TRACEElementLength(const TraceEle* ele, double* length);
// 0 always; the middle of a line, the point half way along an arc or circle; a point element writes nothing.
int TRACEElementMidpoint(const TraceEle* ele, Point3* point);
// 0 always; the points of an arc or circle at the quarter angles of its own frame that lie on it.
int TRACEElementQuadrantPoints(const TraceEle* ele, Point3 points[4], int* count);
// Unit normals (left of travel) and tangents at the element's start and end in XY; all zero when undefined.
void TRACEElementNormals(const TraceEle* ele, Point3* startNormal, Point3* endNormal, Point3* startTangent,
                         Point3* endTangent);

// ---- Trace query and edit ----
// 1 when any element of the trace is an arc or a circle.
int TRACEHasArcs(Trace* trace);
// Writes the normals into the element's end points, then appends copies of its points to *out (created when null).
void TRACEAppendElement(const TraceEle* ele, const Point3* startNormal, const Point3* endNormal, Trace** out);
