#pragma once
// Host curves, points, poly-curves, surfaces and breps (geometry-library
// objects) turned into the kernel's NLib records (kernel/curves/nlib_records.h).
//
// Model. A curve or surface reaches NLib as IGES-style data: the host's knots
// with its superfluous knot added at each end, Euclidean control points and
// their weights (1 when not rational), and the parameter range from the knot
// at the degree's position to the one as far from the end. The IGES data
// lives on a scratch stack released before the call returns; the NLib curve or
// surface is built on the caller's stack and stays there until that stack is
// released, also when a later step fails. NLib checks every result.
//
// Lists. A converter that appends to a list (a Ring of record pointers) creates
// it when the caller's pointer is still null, and releases the record it made
// when the record did not reach the list. A curve or surface without a NURBS
// form is no error: nothing is added and the result is 0. Inside a brep the
// records keep the host's positions: a curve or surface without a NURBS form
// (or a missing one) leaves a null pointer in its list, so that every index
// resolves to the record made from the host geometry at that index.
//
// Statuses: KRT_ERR_EMPTY for a missing host object, KRT_ERR_ARG for a missing
// list address or a brep index outside its array, KRT_ERR_NOMEM, KRT_ERR_NLIB
// when NLib refuses the data (a dimension other than 2 or 3 included), or a
// list operation's status.

#include "kernel/curves/nlib_records.h"
#include "kernel/foundation/ring.h"
#include "platform/nlib/nlib_types.h"

class ON_Brep;
class ON_BrepFace;
class ON_Curve;
class ON_NurbsCurve;
class ON_NurbsSurface;
class ON_Object;
class ON_Point;
class ON_PolyCurve;
class ON_Surface;

// ---- Curves and points ----
// Sets the record's dimension, rational, closed and periodic flags from the host curve and builds its NLib curve on
// the stack (z 0 in 2-D); 0, KRT_ERR_ARG for a missing argument, KRT_ERR_NOMEM, KRT_ERR_NLIB.
int ReadCurve(const ON_NurbsCurve* host, KdrCurve* record, NlibStack* stack);
// Appends a new record for the curve, through its NURBS form when it is not a NURBS curve; nothing without one.
int ONCONVAddCurve(const ON_Curve* curve, Ring** list, NlibStack* stack);
// Appends a new record whose NLib curve is a degenerate quadratic at the point; its four flags stay 0;
// KRT_ERR_NLIB when NLib cannot make it (a coordinate that is not finite).
int ONCONVAddPoint(const ON_Point* point, Ring** list, NlibStack* stack);
// More than one segment: appends one compound whose sub-curves are the segments' records in order (segments without
// a NURBS form skipped; nothing appended when none has one). One segment: its record straight into the list. None:
// nothing. The first failing segment stops the conversion with its status.
int ONCONVAddPolyCurve(const ON_PolyCurve* polyCurve, Ring** list, NlibStack* stack);
// A poly-curve: appends a wrapper record whose sub-curves ONCONVAddPolyCurve fills (nothing when it fills none).
// Any other curve: ONCONVAddCurve.
int ONCONVAddAnyCurve(const ON_Curve* curve, Ring** list, NlibStack* stack);

// ---- Surfaces ----
// Sets the record's six flags from the host surface and builds its NLib surface on the stack (z 0 in 2-D); the
// weight of a rational surface is read from the stored homogeneous point; 0, KRT_ERR_ARG, KRT_ERR_NOMEM, KRT_ERR_NLIB.
int ReadSurface(const ON_NurbsSurface* host, KdrSurface* record, NlibStack* stack);
// Appends a new record for the surface, through its NURBS form when it is not a NURBS surface; nothing without one.
int ONCONVAddSurface(const ON_Surface* surface, Ring** list, NlibStack* stack);

// ---- Breps ----
// Checks every index of the brep, then fills every list of the record but `faces`: edges, loops, vertices, parameter
// curves, edge curves, surfaces, trims, then the edges' and loops' links. A trim with edge index -1 gets no edge and
// adds none to its loop's edges; a loop's edges list each run of its trims on one edge once. KRT_ERR_ARG (nothing
// built) for an index outside its array or a loop used by two faces or twice; else the first failure.
int ONCONVBrepToNlib(const ON_Brep* brep, NlibBrep* out, NlibStack* stack);
// Fills the face from the host face: a new loop list in host order, every loop after the first linked into the
// first's island ring, the surface and the owner; KRT_ERR_ARG for an index outside the brep's lists, a loop
// already placed in a face or a face that has loops already. The index is not used.
int ONCONVFaceLoops(const ON_BrepFace* face, int index, NlibBrep* brep, NlibFace* out);
// Converts the brep with one face per host face (default material, loops, surface, untrimmed flag), then appends the
// brep to the brep list and its faces in order to the face list. Until the brep is in its list a failure releases it
// and leaves both lists as they were. The attributes are not used.
int ONCONVAddBrep(const ON_Brep* brep, const ON_Object* attributes, Ring** brepList, Ring** faceList, NlibStack* stack);
// Number of faces of the brep; 0 for none.
int ONCONVBrepFaceCount(const ON_Brep* brep);
