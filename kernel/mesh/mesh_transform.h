#pragma once
// Moving, turning, mirroring and scaling a mesh in place, the mesh taken into
// or out of a coordinate frame, and three read-only tests: whether an edge or
// a vertex lies on a feature of the mesh, and whether a whole mesh lies
// inside a closed trace.
//
// Every transform rewrites the vertex records (deleted ones included) and
// renews the mesh stamp; all but translation rebuild the triangle normals and
// the box with MESHComputeNormals (a translation moves the box as it is).
// Triangles keep their vertex order, so a mirror turns a closed mesh's
// normals inward. An argument that changes nothing (a zero vector, a zero
// angle, unit factors) leaves even the stamp alone; a missing mesh is ignored.

#include "kernel/curves/trace.h"
#include "kernel/foundation/types.h"
#include "kernel/mesh/mesh.h"

// Plane of a mirror, through the point given with it.
enum MirrorPlane : int {
    MIRROR_XY = 0, // z negated
    MIRROR_XZ = 1, // y negated
    MIRROR_YZ = 2, // x negated
};

// Dot products of two triangle normals at most this far from 0 make their edge a feature edge.
constexpr double MESH_FEATURE_DOT = 0.75;

// ---- Transforms ----
// Adds the vector to every vertex and to both box corners.
void MESHTranslate(Mesh* mesh, const Point3* vector);
// Turns every vertex by `angle` radians about the axis (unit length expected, used as given) through `point`,
// counter-clockwise seen from the axis's tip.
void MESHRotate(Mesh* mesh, const Point3* point, const Point3* axis, double angle);
// Mirrors every vertex in the MirrorPlane `plane` through `point`; any other code mirrors nothing but still
// rebuilds normals and renews the stamp.
void MESHMirror(Mesh* mesh, int plane, const Point3* point);
// Scales about the origin, every product rounded through single precision; a factor not above 0 or exactly 1
// changes nothing.
void MESHScaleUniform(Mesh* mesh, double factor);
// Scales each axis about the origin (a factor not above 0 counts as 1), rounding as MESHScaleUniform.
void MESHScale(Mesh* mesh, double fx, double fy, double fz);
// Takes every vertex out of the frame into world coordinates (outOfFrame non-zero) or from world coordinates
// into the frame (0), at full precision.
void MESHTransformByFrame(int outOfFrame, Mesh* mesh, const Csys* frame);

// ---- Feature tests ----
// 1 for a live edge with exactly one triangle, or with two whose normals' dot product is at most
// MESH_FEATURE_DOT in magnitude; 0 otherwise (a fold back on itself is no feature).
int MESHIsFeatureEdge(const MeshEdge* edge);
// 1 when one of the vertex's edges is a feature edge.
int MESHIsFeatureVertex(const MeshVertex* vertex);
// 0 and *inside 1 when every live vertex with edges, taken into the frame, lies inside the closed trace in the
// frame's XY plane (on the trace counts as inside); *inside 0 for a missing trace or mesh or any vertex
// outside; KRT_ERR_ARG without a frame or flag; KRT_ERR_NOMEM, or a point test's status. The caller's trace
// is not touched: the test runs on a copy taken into the frame.
int MESHIsInsideTrace(const Csys* frame, Trace* trace, const Mesh* mesh, int* inside);
