#pragma once
// Plane tests over traces: whether one, two or three traces (or a trace and a
// point) lie in one plane, handing that plane out as a Csys (its XY plane the
// plane, its z axis the unit normal) or, when only a line is determined, that
// line as a point and a direction. Also the world-space centroid of a planar
// contour and arc fitting of planar traces.
//
// Statuses: G3D_ERR_NO_TRACE (-1) no trace at all, KRT_ERR_ARG a null trace (or a
// trace that is not planar for the centroid), KRT_ERR_DEGENERATE a vector or
// plane that cannot be built, G3D_ERR_NOT_COPLANAR (-4) the geometry lies in no
// common plane, KRT_ERR_COLLINEAR only a line is determined (and handed out).
// Outputs a path does not name keep what the caller put there.

#include "kernel/curves/trace.h"
#include "kernel/foundation/types.h"

// Status: no trace was given at all.
constexpr int G3D_ERR_NO_TRACE = -1;
// Status: the geometry lies in no common plane, or a trace is not planar.
constexpr int G3D_ERR_NOT_COPLANAR = -4;

// The plane kind of a trace.
enum TracePlaneKind : int {
    TRACE_PLANE_NONE = -1,      // no trace given
    TRACE_PLANE_NOT_PLANAR = 0, // the points leave every plane
    TRACE_PLANE_PLANAR = 1,     // the points lie in one plane
    TRACE_PLANE_STRAIGHT = 2,   // two points: only a line
    TRACE_PLANE_POINT = 3,      // a single point
};

// ---- Planes of traces ----
// 0 and the common plane of three traces; G3D_ERR_NOT_COPLANAR when they share none; KRT_ERR_COLLINEAR when only lines are determined and no plane follows.
int G3DCommonPlaneOfThreeTraces(Trace* first, Trace* second, Trace* third, Csys* plane);
// 1 and the common plane of the two traces (either may be null); 0 with status KRT_ERR_COLLINEAR and the line, or G3D_ERR_NO_TRACE, KRT_ERR_DEGENERATE, G3D_ERR_NOT_COPLANAR.
int G3DCommonPlaneOfTraces(Trace* first, Trace* second, int* kind1, int* kind2, Csys* plane, Point3* linePoint,
                           Point3* lineDirection, int* status);
// 0 and the plane holding the trace and the point; KRT_ERR_COLLINEAR with the direction only a line gives; G3D_ERR_NOT_COPLANAR off the plane; KRT_ERR_ARG no trace.
int G3DPlaneOfPointAndTrace(const Point3* point, Trace* trace, int* kind, Csys* plane, Point3* direction);
// 0 after fitting arcs into the trace (FITFitArcs with tol and minArcLength) when it is planar; the plane query's failure.
int G3DFitArcsIfPlanar(double tol, double minArcLength, Trace* trace);
// 0 and the area centroid (in world coordinates) of a planar trace; KRT_ERR_ARG when not planar; the centroid is zero on every failure.
int G3DTraceCentroid(Trace* trace, Point3* centroid);

// ---- One trace ----
// 1 and the trace's plane at its start point; 0 with the status of the classification, point query or frame.
int G3DTracePlaneFrame(Trace* trace, Csys* plane, int* status);
// 0 and the trace's TracePlaneKind with its unit plane normal (planar kinds); KRT_ERR_ARG for no trace; the plane query's other failures.
int G3DClassifyTrace(Trace* trace, int* kind, Point3* normal);

// ---- Frames, lines and points: the steps of the calls above ----
// 1 and the plane through p, q, r (origin r); 0 with status KRT_ERR_COLLINEAR and the line (p, q - p) for collinear points.
int G3DPlaneFrameFrom3Points(const Point3* p, const Point3* q, const Point3* r, Csys* plane, Point3* linePoint,
                             Point3* lineDirection, int* status);
// 1 when the line (point, direction made unit in place) lies in the frame's XY plane; status KRT_ERR_DEGENERATE for a frame without z axis.
int G3DLineInCsysPlane(const Csys* csys, const Point3* point, Point3* direction, int* status);
// 1 when the point lies in the frame's XY plane (the origin itself answers 1 with status KRT_ERR_DEGENERATE).
int G3DPointInCsysPlane(const Csys* csys, const Point3* point, int* status);
// 1 when a and b (each made unit in place when at least 1e-14 long) are perpendicular within 1e-14; status KRT_ERR_DEGENERATE for a shorter vector.
int G3DArePerpendicular(Point3* a, Point3* b, int* status);
// 1 when the XY planes of the two frames are one plane (their z axes parallel or opposite).
int G3DCsysPlanesCoincide(const Csys* a, const Csys* b);
// Copies origin and axes.
void G3DCopyCsys(const Csys* source, Csys* destination);
