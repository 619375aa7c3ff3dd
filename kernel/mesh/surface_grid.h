#pragma once
// Iso-parameter grid meshes: the u and v values at which the quadtree's
// subdivision rule would cut a rectangle, and the mesh of a surface over the
// full grid of given u and v values.

#include "kernel/curves/nlib_records.h"
#include "kernel/foundation/array.h"
#include "kernel/mesh/mesh.h"
#include "platform/nlib/nlib_types.h"

// 0 with every cut the quadtree's rule makes inside the rectangle, recursively, appended to the value lists (u
// cuts to uValues, v cuts to vValues; duplicates stay); the cusp lists may be null. KRT_ERR_ARG for missing
// lists or surface or a tolerance not positive and finite; the first failing status.
int FACETCollectSplitValues(double tolerance, const NlibSurface* surface, double ulo, double uhi, double vlo,
                            double vhi, const ElemArray* uCusps, const ElemArray* vCusps, ElemArray* uValues,
                            ElemArray* vValues);
// 0 and *out the mesh of the surface over the grid: vertex i * nu + j at (u_j, v_i), each grid cell as the
// triangles (t, t + 1, t + 1 + nu) and (t, t + nu + 1, t + nu); KRT_ERR_ARG for fewer than two values in either
// list or no NLib surface; KRT_ERR_NOMEM; the mesh layer's failure.
int FACETMeshSurfaceGrid(const wchar_t* name, const KdrSurface* surface, const ElemArray* uValues,
                         const ElemArray* vValues, Mesh** out);
// -1, 0 or 1 as *a is below, equal to or above *b: the ascending order of value lists (ARRSort).
int FACETCompareDoubles(const void* a, const void* b);
