#pragma once
// Operations over a whole part: transforms of all its meshes or of a listed
// subset, array copies, moving a part to the origin, new parts holding one
// stock mesh, and triangle and memory statistics.
//
// A mesh list is a Ring of Mesh pointers, normally a subset of the part's own
// `meshes` ring (it may be that ring itself); membership is not checked and
// the list is not changed. Only the nodes a list holds when an operation
// starts are walked, so copies added to the part's own ring are not visited
// again. Every operation that changes meshes leaves the part's box enclosing
// them and renews its stamp; the box follows in one of three ways: moved with
// the meshes, recomputed from the mesh boxes (PARTUpdateBox), or folded (started
// empty and widened by each mesh's new box while the meshes are transformed).
// Angles are radians; mirror planes are MirrorPlane codes (mesh_transform.h).
// A part's meshes inherit the rules of the mesh transforms: a factor not above
// 0 scales nothing, a unit factor changes nothing.

#include <cstdint>

#include "kernel/foundation/ring.h"
#include "kernel/foundation/types.h"
#include "kernel/mesh/part.h"

// Anchor of PARTMoveToOrigin: which point of the box comes to the origin in x and y.
enum PartAnchor : int {
    PART_ANCHOR_CENTRE = 0,      // the centre of the box
    PART_ANCHOR_LOWER_LEFT = 1,  // (minimum x, minimum y)
    PART_ANCHOR_LOWER_RIGHT = 2, // (maximum x, minimum y)
    PART_ANCHOR_UPPER_RIGHT = 3, // (maximum x, maximum y)
    PART_ANCHOR_UPPER_LEFT = 4,  // (minimum x, maximum y)
};

// Sides below which a stock box is refused.
constexpr double PART_STOCK_MIN_SIDE = 1e-6;

// ---- Whole parts ----
// Moves every mesh and the box (an empty box stays empty) by the vector; a new stamp. Nothing without a part.
void PARTTranslate(PartGeom* part, const Point3* vector);
// Turns every mesh about the axis through the point; box folded and a new stamp when the part has meshes.
void PARTRotate(PartGeom* part, const Point3* point, const Point3* axis, double angle);
// Scales every mesh about the origin (products rounded through single precision), box folded, a new stamp;
// nothing at all for a factor within 1e-14 of 1 or without a part.
void PARTScale(PartGeom* part, double factor);
// Scales each axis about the origin; box folded (empty without meshes) and a new stamp.
void PARTScaleXYZ(PartGeom* part, double fx, double fy, double fz);
// Takes every mesh out of the frame (outOfFrame non-zero) or into it (0); box folded and a new stamp.
void PARTTransformByFrame(int outOfFrame, PartGeom* part, const Csys* frame);
// Takes every mesh into the frame of the origin and the unit x and y directions (z = x cross y), so that the
// frame becomes the world; box folded and a new stamp. 0; FRAMEFromXY's status for directions shorter than 1e-6
// or further than 1e-6 from perpendicular, the part untouched; KRT_ERR_ARG for a missing argument.
int PARTTransformToAxes(PartGeom* part, const Point3* origin, const Point3* xDir, const Point3* yDir);
// PARTMirrorMeshes over the part's own mesh ring: copy non-zero leaves the meshes followed by their mirror
// images; 0 and nothing for a part without meshes; PARTMirrorMeshes' status.
int PARTMirror(int copy, PartGeom* part, int plane, const Point3* point);
// Moves the part so that the anchor point comes to the origin: x and y by the PartAnchor code, z the box's
// minimum (bottom non-zero) or maximum; box moved, a new stamp. Nothing for any other code or without a part.
void PARTMoveToOrigin(PartGeom* part, int bottom, int anchor);

// ---- Listed meshes ----
// Each transforms the listed meshes, then recomputes the box and renews the stamp; nothing at all without a
// part, its mesh ring or a list holding meshes.
void PARTTranslateMeshes(PartGeom* part, const Point3* vector, Ring* list);
void PARTRotateMeshes(PartGeom* part, const Point3* point, const Point3* axis, double angle, Ring* list);
// Also nothing at all for a factor within 1e-14 of 1.
void PARTScaleMeshes(PartGeom* part, double factor, Ring* list);
void PARTScaleMeshesXYZ(PartGeom* part, double fx, double fy, double fz, Ring* list);
// Mirrors each listed mesh in place (copy 0) or adds a mirrored copy of it to the part (copy non-zero), then
// recomputes the box and renews the stamp. 0 and nothing without a part, its mesh ring or a list holding
// meshes; a copy's or an add's status at once (the pending copy freed, what was done stays, box and stamp as
// they were).
int PARTMirrorMeshes(int copy, PartGeom* part, int plane, const Point3* point, Ring* list);

// ---- Array copies ----
// count 0: PARTTranslateMeshes. Else `count` rounds, round k adding to the part a copy of every listed mesh
// moved by k x vector. 0; KRT_ERR_ARG without a part or list or for a negative count; a copy's or an add's
// status at once (the pending copy freed, copies already added stay).
int PARTCopyTranslated(int count, PartGeom* part, const Point3* vector, Ring* list);
// The same with rotations about the axis through the point: round k turns its copies by k x angle.
int PARTCopyRotated(int count, PartGeom* part, const Point3* point, const Point3* axis, double angle, Ring* list);

// ---- Parts holding one stock mesh ----
// Each builds its mesh (stock_mesh.h) into a new part (units 0) and hands the part out: 0 and *out; the check's
// KRT_ERR_ARG, the builder's, PARTCreate's or the add's status with nothing handed out.
// Type 0; refused when a side plus its margin is below PART_STOCK_MIN_SIDE on x, y or z.
int PARTCreateBoxStock(const Box* box, const Point3* margin, PartGeom** out);
// Type 0; refused when a side is below PART_STOCK_MIN_SIDE on x or y.
int PARTCreatePartingPlane(const Box* box, PartGeom** out);
// Type PART_TYPE_VOLUME: the closed cylinder of STOCKCreateCylinderMesh.
int PARTCreateCylinderStock(const Point3* centre, const Point3* xDir, const Point3* axis, double height, double radius,
                            PartGeom** out);
// Type 0; refused when a side plus its margin is below PART_STOCK_MIN_SIDE on x or y.
int PARTCreateRectStock(const Box* box, double marginX, double marginY, PartGeom** out);

// ---- Statistics ----
// 0 and the sums of MESHGetTriangleStats over the meshes (all three zeroed first); KRT_ERR_ARG without a part
// or an output.
int PARTGetTriangleStats(const PartGeom* part, int32_t* total, int32_t* facingDown, int32_t* flagged);
// Walks the meshes and adds nothing to *total: no memory figure is kept per mesh. 0.
int PARTSumMeshMemory(const PartGeom* part, int64_t* total);
// Logs "Part Geometry Statistics: <name>" and "Total Memory for <n> meshes:  <k> Kb", the estimate being the
// mesh records, their entity records, their pool slots and one pointer per mesh, in whole kilobytes rounded
// down. Nothing without a part.
void PARTPrintStatistics(const PartGeom* part);
