#pragma once
// The fallback mesher of a trimmed face: the face's loops handed to the NURBS library's own tessellator, tried with a
// growing merge tolerance, and its triangles and edges read back into a kernel mesh with full edge topology.
// Sections: nlib_tessellate.cpp (the driver, the trim arrays, one try), nlib_tess_mesh.cpp (the mesh from the tables).

#include "kernel/curves/nlib_records.h"
#include "kernel/mesh/mesh.h"
#include "platform/nlib/nlib_tess.h"

// Meshes the face through the tessellator within the chord tolerance: up to four tries, the third tolerance 1e-9,
// 1e-8, 1e-7, 1e-6, the surface restored after each failed one. 0 and a new mesh, or the last try's status;
// KRT_ERR_EMPTY for a face without loop list (nothing is read).
int FACETTessellateFaceNlib(double tolerance, NlibFace* face, Mesh** out);

// Lays the face's loops out as the tessellator's trim arrays on the stack: the first loop is the one outer loop,
// the others its inner loops; a trim whose curve has sub-curves gives those, one level deep. 0, KRT_ERR_EMPTY for a
// face without loop list or surface, or -7 (outputs unset).
int FACETBuildNlibTrimArrays(NlibFace* face, NlibSurface** surface, NlibCurve**** outer, NlibCurve***** inner,
                             int* hOuter, int** hOuterCurves, int** hInner, int*** hInnerCurves, NlibStack* stack);

// One try of the tessellator on a backup of the surface: 0 on success; -1 when it fails (the surface restored: into
// its own arrays while its layout is unchanged, else onto the stack); -53 when a surface copy fails; any other result
// of the tessellator unchanged.
int FACETRunNlibTessellator(NlibSurface* surface, NlibCurve*** outer, NlibCurve**** inner, int hOuter,
                            int* hOuterCurves, int* hInner, int** hInnerCurves, double tol1, double tol2, double tol3,
                            double** u, double** v, int* hPoints, NlibTessellation** triangulation,
                            NlibTessellation** companion, NlibStack* stack);

// The mesh of one successful try: its triangles and edges read, each point evaluated on the surface at its (u, v)
// into the stack. 0 and a new mesh; -7 when a table or the points cannot be had; FACETMeshFromTessellation's failure.
int FACETReadTessellation(const NlibSurface* surface, const double* u, const double* v, int hPoints,
                          NlibTessellation* triangulation, NlibTessellation* companion, NlibStack* stack, Mesh** out);

// A mesh from tessellation tables: vertices at the points rounded to single precision, edges alfE[j]-betE[j], per-
// vertex edge lists, triangles found through their vertices' common edges (a pair without one flags the triangle),
// normals and box. 0 and a new mesh with a new id; -7 on no memory; KRT_ERR_ARG for a negative count, a missing
// array or an index outside the points; the normals' failure (nothing handed out on any failure).
int FACETMeshFromTessellation(const NlibPoint* points, const int* alfE, const int* betE, const int* alfT,
                              const int* betT, const int* gamT, int pointCount, int edgeCount, int triangleCount,
                              Mesh** out);

// ---- The tessellator called ----
// What FACETRunNlibTessellator calls: always N_tessur in the product; tests put a double in its place.
using NlibTessellator = int16_t (*)(NlibSurface*, NlibCurve***, NlibCurve****, int, int*, int*, int**, double, double,
                                    double, double**, double**, int*, NlibTessellation**, NlibTessellation**,
                                    NlibStack*);
extern NlibTessellator FACETNlibTessellator;
