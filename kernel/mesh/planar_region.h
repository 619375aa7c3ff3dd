#pragma once
// Planar regions (outer loops with their islands) meshed as one trimmed face
// of a bilinear plane over the region's box: the loops become degree-1 trim
// curves in the plane's unit (u, v) square, outer loops counter-clockwise and
// islands clockwise, and the face goes through the trimmed quadtree mesher,
// then the NURBS library's tessellator when that fails.

#include "kernel/contours/region_tree.h"
#include "kernel/foundation/types.h"
#include "kernel/mesh/mesh.h"
#include "platform/nlib/nlib_types.h"

// 0 and *out a new "TestMesh" of the regions, not linked to a face; KRT_ERR_ARG without loops or out;
// KRT_ERR_DEGENERATE for a box without x or y extent; KRT_ERR_NOMEM; KRT_ERR_NLIB when the plane or a curve is
// refused; the failure of a turning test, a trim curve or the trimmed tree; when both meshers fail, the last
// one's failure. The caller's loops and traces are not changed.
int FACETMeshPlanarRegion(double tolerance, Loop* loops, const Box* box, Mesh** out);
// 0 and *out the degree-1 plane over the box: u with x, v with y over [0, 1], its corners at zmin except
// (xmax, ymax) at zmax; KRT_ERR_NLIB when the library refuses it.
int NLIBMakePlaneSurface(const Box* box, NlibSurface** out, NlibStack* stack);
// 0 and *out the polyline curve through the trace's points, from the last to the first when reverse is set;
// KRT_ERR_EMPTY for no trace; KRT_ERR_NOMEM when no curve record can be had; KRT_ERR_NLIB when it is refused
// (fewer than two points).
int NLIBPolylineFromTrace(int reverse, Trace* trace, NlibCurve** out, NlibStack* stack);
// 0 with the curve made planar and its control points mapped from the plane's x, y onto its (u, v) square, the
// weights kept; KRT_ERR_EMPTY when either is missing; KRT_ERR_DEGENERATE for a plane without x or y extent.
int NLIBMapCurveToPlaneDomain(const NlibSurface* plane, NlibCurve* curve);
