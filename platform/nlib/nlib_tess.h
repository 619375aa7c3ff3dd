#pragma once
// Tessellation of a trimmed surface. Trim loops are curves in the surface's (u, v) domain: one outer loop per
// outer-loop index and, for each outer loop, any number of inner loops (holes). Every array named "highest" holds
// highest indices, so a loop of h + 1 curves has h; a face without holes has highest inner index -1.
//
// Everything the tessellation hands out lives on the caller's stack and goes with it.

#include "platform/nlib/nlib_types.h"

// One tessellation's triangles and edges, as N_tessur leaves them for N_tesbat and N_tesbae. Opaque.
struct NlibTessellation;

// Tessellates the trimmed surface. Loops are polygonised in (u, v) until each piece lies within tol1 of its curve on
// the surface, points nearer than tol3 merged, holes bridged into their outer loop, the polygon ear-clipped, then
// triangles split at their longest edge (their neighbour with them) until each lies within tol2 of the surface.
// outer[o] is the curve array of outer loop o (curves 0..hOuterCurves[o]); inner[o][i] the curve array of inner
// loop i of outer loop o (curves 0..hInnerCurves[o][i], loops 0..hInner[o]). Hands out the points' parameters
// u[0..*hPoints], v[0..*hPoints] and the tessellation with its companion. NLIB_OK, or NLIB_FAILED when loops cross,
// collapse or cannot be polygonised, or the stack runs out; the surface may be changed either way.
int16_t N_tessur(NlibSurface* surface, NlibCurve*** outer, NlibCurve**** inner, int hOuter, int* hOuterCurves,
                 int* hInner, int** hInnerCurves, double tol1, double tol2, double tol3, double** u, double** v,
                 int* hPoints, NlibTessellation** triangulation, NlibTessellation** companion, NlibStack* stack);

// The triangles of a tessellation: point indices alfT[t], betT[t], gamT[t] for t in 0..*hTriangles, counter-
// clockwise in (u, v). NLIB_OK, or NLIB_FAILED (nothing written) for a null tessellation, an index past hPoints or
// no memory.
int16_t N_tesbat(NlibTessellation* triangulation, NlibTessellation* companion, int hPoints, int** alfT, int** betT,
                 int** gamT, int* hTriangles, NlibStack* stack);

// The edges of a tessellation, each once: point indices alfE[e], betE[e] for e in 0..*hEdges. NLIB_OK, or
// NLIB_FAILED (nothing written) for a null companion, an index past hPoints or no memory.
int16_t N_tesbae(NlibTessellation* triangulation, NlibTessellation* companion, int hPoints, int** alfE, int** betE,
                 int* hEdges, NlibStack* stack);
