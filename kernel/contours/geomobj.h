#pragma once
// The geometry object: a named container of curve geometry for one object of
// the model database. It owns its trace list, the curve records the traces
// were made from with the NLib stack holding their data, the box of the
// traces and a change stamp.
//
// Rules. `box` holds every trace after every operation that adds, moves or
// replaces traces: adding a trace grows it, the other operations recompute it.
// The stamp is a KRTNextId value, renewed by creation and by the changes that
// say so below; callers that cache anything per object compare stamps. A
// "set" is a trace list given by its first node, the object's own or another;
// the *Traces variants work on the set and then recompute the object's box
// from its own traces. Whole-object transforms do nothing without traces.

#include <cstdint>

#include "kernel/curves/nlib_records.h"
#include "kernel/curves/trace.h"
#include "kernel/curves/trace_transform.h"
#include "kernel/foundation/nlib_stack.h"
#include "kernel/foundation/types.h"

// Wide characters in a name, its terminator included.
constexpr int GEOMOBJ_NAME_LENGTH = 256;

// A geometry object. Created by GEOMOBJCreate, freed by GEOMOBJFree.
struct GeomObj {
    int32_t reserved;                  // zero at creation; unused here
    wchar_t name[GEOMOBJ_NAME_LENGTH]; // zero-terminated; empty after creation, set by GEOMOBJRead
    int32_t type;                      // object type (7 for the model database's objects)
    int32_t units;                     // the creator's units value; stored and streamed, not interpreted
    TraceNode* traces;                 // owned trace list; null when empty
    Ring* curves;                      // owned ring of owned KdrCurve pointers; created on the first add
    NlibStack* stack;                  // owned NLib stack of the curves' data; null until GEOMOBJCreateNurbs
    Box box;                           // box of the traces; empty while there are none
    int32_t stamp;                     // change stamp
};

// ---- Life cycle ----
// 0 and *out a new empty object (empty box, fresh stamp); -7 (out untouched).
int GEOMOBJCreate(int units, int type, GeomObj** out);
// Gives the object its NLib stack (an existing one is kept); 0, -2 no object, -7.
int GEOMOBJCreateNurbs(GeomObj* object);
// Frees the traces, the curves with their ring and the stack (released, then freed), then the object; nulls the
// pointer; nothing for a null pointer or object.
void GEOMOBJFree(GeomObj** object);
// Moves the source into the destination and frees the source (its pointer nulled): a missing destination object
// becomes the source itself; otherwise stacks merge (a lone stack ends with the destination), curves and traces
// follow the destination's, boxes unite and the destination takes a fresh stamp; 0, -2 or a list failure.
int GEOMOBJMerge(GeomObj** source, GeomObj** destination);

// ---- Traces and curves ----
// Number of traces; 0 for no object.
int GEOMOBJCountTraces(GeomObj* object);
// Appends the trace (taken over) in a new node with its own stamp and grows the box; 0 for no trace;
// -2 no object; -7 with the trace still the caller's (the box stays grown).
int GEOMOBJAddTrace(Trace* trace, GeomObj* object);
// Installs the list as the object's (the previous one is left to the caller) and recomputes the box;
// a null list changes nothing; -2 no object.
int GEOMOBJSetTraces(GeomObj* object, TraceNode* first);
// Box = union of the trace boxes (empty without traces); the stamp stays.
void GEOMOBJRecomputeBox(GeomObj* object);
// Appends the curve pointer (taken over), creating the ring first; 0 also for no curve; -2 no object.
int GEOMOBJAddCurve(KdrCurve* curve, GeomObj* object);
// Appends *curve when the object, the address and the ring all exist; reports nothing.
void GEOMOBJAppendCurve(KdrCurve** curve, GeomObj* object);
// Frees the trace and the curve at the index (each list on its own; past its end nothing); box and stamp stay; 0.
int GEOMOBJRemoveEntry(int index, GeomObj* object);
// 0 and the box; -2 no object.
int GEOMOBJGetBox(GeomObj* object, Box* box);
// Union of the traces' boxes in the frame, from the empty box; the box is untouched without traces.
void GEOMOBJGetBoxInCsys(const Csys* frame, GeomObj* object, Box* box);
// Sets the first trace node's stamp and the object's stamp to 1; 0.
int GEOMOBJResetStamps(GeomObj* object);
// Joins traces whose ends meet within 1e-6; box and stamp stay; 0 for no object or no traces.
int GEOMOBJChainTraces(GeomObj* object);

// ---- Transforms (box recomputed and a fresh stamp unless said otherwise) ----
// Moves the traces; the box is shifted by the offset.
void GEOMOBJTranslate(GeomObj* object, const Point3* offset);
// Moves the set.
void GEOMOBJTranslateTraces(GeomObj* object, const Point3* offset, TraceNode* set);
// n = 0 moves the set; n > 0 adds, for k = 1..n, a copy of each of the set's traces moved by k offsets (the set
// counted first, so it may be the object's own); -2 no set or n < 0; the first failure (the pending copy freed).
// Copies grow the box and carry fresh node stamps; the object's stamp stays.
int GEOMOBJArrayTranslate(int n, GeomObj* object, const Point3* offset, TraceNode* set);
// Turns the traces by the angle (radians) about the axis through the centre.
void GEOMOBJRotate(GeomObj* object, const Point3* centre, const Point3* axis, double angle);
// Turns the set.
void GEOMOBJRotateTraces(GeomObj* object, const Point3* centre, const Point3* axis, double angle, TraceNode* set);
// As GEOMOBJArrayTranslate, with copies turned by k angles.
int GEOMOBJArrayRotate(int n, GeomObj* object, const Point3* centre, const Point3* axis, double angle, TraceNode* set);
// GEOMOBJMirrorTraces on the object's own list; 0 without traces.
int GEOMOBJMirror(int copy, GeomObj* object, int type, const Point3* mirrorPoint);
// Mirrors the set in the XfmMirrorType plane through the point, or with copy set adds a mirrored copy of each
// of its traces (counted first); 0 or the first failure (returned before box and stamp are renewed).
int GEOMOBJMirrorTraces(int copy, GeomObj* object, int type, const Point3* mirrorPoint, TraceNode* set);
// Scales about the origin; a factor equal to 1 within 1e-14 changes nothing, the stamp included.
void GEOMOBJScale(GeomObj* object, double factor);
// Scales the set about the origin, as GEOMOBJScale.
void GEOMOBJScaleTraces(GeomObj* object, double factor, TraceNode* set);
// Scales about the origin by one factor per axis.
void GEOMOBJScaleXYZ(GeomObj* object, double fx, double fy, double fz);
// Scales the set by one factor per axis.
void GEOMOBJScaleTracesXYZ(GeomObj* object, double fx, double fy, double fz, TraceNode* set);
// Moves the object so that a box point lands on the origin: z the box's min z (bottom set) or max z; x, y by the
// reference: 0 centre, 1 (min x, min y), 2 (max x, min y), 3 (max x, max y), 4 (min x, max y); another reference
// moves nothing.
void GEOMOBJAlign(GeomObj* object, int bottom, int reference);
// Maps the traces into the frame of the origin and directions (nothing when the directions make no frame).
void GEOMOBJTransform(GeomObj* object, const Point3* origin, const Point3* xDir, const Point3* yDir);
// Converts the traces into the frame (direction 0) or out of it (1), gives the first node a fresh stamp; the
// object takes a fresh stamp also without traces.
void GEOMOBJTransformCsys(int direction, GeomObj* object, const Csys* frame);

// ---- Display ----
// Hands the traces to the debug-draw hook.
void GEOMOBJDebugDraw(GeomObj* object);
// The trace point nearest the window position (Chebyshev distance in pixels, the first at the smallest distance,
// within 9999): *point and *distance; without one only *distance (+DBL_MAX) is written.
void GEOMOBJPickPoint(GeomObj* object, int windowX, int windowY, Point3* point, double* distance);
