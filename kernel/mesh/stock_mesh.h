#pragma once
// The box of a mesh in a coordinate frame, and the builders of small named
// meshes standing for raw material (stock), a parting plane, extruded walls,
// a closed cylinder or a single facet.
//
// Every builder creates a mesh under a fixed name, adds its triangles with
// MESHAddTriangle (the winding given decides which way each faces) and
// finalises it, so coincident corners are merged and every normal is
// recomputed from the winding. A box given with swapped corners builds the
// same mesh. The caller owns the mesh handed out and frees it with MESHFree;
// on failure the half-built mesh is freed and *out is left as it was (the
// extrusion nulls it first). Degenerate input is not refused: its triangles
// are flagged by the finalisation.

#include "kernel/curves/trace.h"
#include "kernel/foundation/types.h"
#include "kernel/mesh/mesh.h"

// Two consecutive wall points within this distance make no wall.
constexpr double STOCK_POINT_TOL = 1e-6;

// ---- Boxes ----
// 0 and the box of the corners of the unflagged triangles, taken into the frame when one is given (world
// coordinates without); the empty box when none is live; KRT_ERR_ARG without a mesh or box; a corner lookup's
// status (box untouched).
int MESHGetFrameBox(const Csys* frame, const Mesh* mesh, Box* box);

// ---- Stock from a box ----
// 0 and a closed box ("Stock Mesh", twelve outward triangles) grown by margin.x and margin.y on both sides and
// by margin.z upwards only; KRT_ERR_ARG without a box, margin or out; KRT_ERR_NOMEM.
int STOCKCreateBoxMesh(const Box* box, const Point3* margin, Mesh** out);
// 0 and two upward triangles ("Parting Plane Mesh") over the box's x-y extent at its mid height; KRT_ERR_ARG.
int STOCKCreatePartingPlaneMesh(const Box* box, Mesh** out);
// 0 and two upward triangles ("Stock Mesh") over the x-y extent grown by the margins, at the box's lowest z;
// KRT_ERR_ARG.
int STOCKCreateRectMesh(const Box* box, double marginX, double marginY, Mesh** out);

// ---- Facets ----
// 0 and one triangle ("Stock Mesh") over the three points in order; KRT_ERR_ARG without points, normal or out.
int STOCKCreateTriangleMesh(const Point3 points[3], const Point3* normal, Mesh** out);
// 0 and the triangles (P0, P1, P2) and (P2, P3, P4) ("Stock Mesh"); with P4 = P0 the quadrilateral P0..P3 split
// along P0-P2; KRT_ERR_ARG without points or out.
int STOCKCreateQuadMesh(const Point3 points[5], Mesh** out);

// ---- Walls and cylinders ----
// *out nulled, then 0 and the walls ("ExtrusionMesh") swept by every segment of the trace's points (arc middles
// taken as points) along length x direction, two triangles per segment facing along segment x offset; 0 and no
// mesh for a trace without points; KRT_ERR_ARG without a trace, direction or out.
int STOCKCreateExtrusionMesh(Trace* trace, const Point3* direction, double length, Mesh** out);
// The same walls ("Cylinder Stock Mesh") over the trace stroked within the chord tolerance when it holds arcs;
// 0 and no mesh without a trace; KRT_ERR_ARG without a direction or out; the stroke's status.
int STOCKCreateProfileCylinderMesh(Trace* trace, const Point3* direction, double length, Mesh** out);
// 0 and a closed cylinder ("Cylinder Stock Mesh") of the radius about the axis (not normalised; the height is
// taken along it) from the centre, its circle stroked within the chord tolerance from centre + radius x xDir:
// walls facing out, both caps facing along the axis; KRT_ERR_ARG without a point or out or for a zero axis;
// the circle's or the stroke's status.
int STOCKCreateCylinderMesh(const Point3* centre, const Point3* xDir, const Point3* axis, double height, double radius,
                            Mesh** out);
