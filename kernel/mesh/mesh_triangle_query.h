#pragma once
// Point and plane queries on one mesh triangle, its corners taken in the
// order of MESHGetTriangleVertices (mesh_finalize.h) and its stored unit
// normal used as its plane's normal. A null triangle gives KRT_ERR_EMPTY and
// a triangle whose first two edges share no vertex KRT_ERR_ARG, where a
// query has a status.

#include <cstdint>

#include "kernel/foundation/types.h"
#include "kernel/mesh/mesh.h"

// ---- Points ----
// 0 and *inside 1 when p lies in the triangle in XY by summed areas: after edge i the sum of the areas p makes
// with edges 0..i is zero (p on that edge between its ends: *edge is that edge) or exceeds the triangle's by
// 1e-6 (outside); a flagged triangle is outside; the corner listing's status.
int G3DPointInMeshTriangleXY(const Point3* p, const MeshTriangle* triangle, MeshEdge** edge, int* inside);
// 0, *dist and *nearest from p to the triangle (G3DRayTriangleDistance with its normal); *dist = DBL_MAX
// first; KRT_ERR_DEGENERATE for a triangle without a normal.
int G3DPointTriangleDistance(const MeshTriangle* triangle, const Point3* p, double* dist, Point3* nearest);

// ---- Planes ----
// 1 when the plane (p, n) cuts the triangle (a corner on the plane counts), 0 when all corners lie strictly on
// one side, the planes are parallel or the triangle is missing or broken.
int G3DPlaneCutsTriangle(const MeshTriangle* triangle, const Point3* p, const Point3* n);
// 0 and the points where the plane (p, n) crosses the triangle's edges, in edge order, with their edges; a
// corner on the plane is the crossing itself and is counted once, an edge lying in the plane has none;
// *count 0, 1 or 2 (0 for parallel planes); KRT_ERR_DEGENERATE with *count 0 for a normal of length 1e-6 or less.
int G3DPlaneTriangleSection(const MeshTriangle* triangle, const Point3* p, const Point3* n, Point3* x1,
                            MeshEdge** edge1, Point3* x2, MeshEdge** edge2, int32_t* count);
