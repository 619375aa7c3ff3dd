#pragma once
// Cutters drawn as solids of revolution. A cutter's profile is a trace in the
// cutter's own frame (x the radius, z the height); it is turned about the
// frame's z axis in equal sectors, and the strip between the two copies of
// the profile that bound each sector is drawn as lit triangles or as lines.
// A point flagged TOOLPT_FLUTE_END (0x800) ends the profile's first zone:
// colour B draws the first zone, colour A the rest.
//
// Copy k of the profile turns every point (x, y, z) by the angle θ = k · 2π / n
// into (x cos θ + y sin θ, −x sin θ + y cos θ, z), turns its direction vector
// the same way, and maps both into the placement frame (origin + x X + y Y + z Z,
// directions without the origin). Each point's direction vector is its vertex
// normal in shaded drawing.
//
// Colour, lines and points go through the drawing primitives of
// display/viewdraw.h, triangles straight to OpenGL: the caller has made the
// context current, chosen the drawing target and set the lighting.
//
// The two copies of one sector live in two scratch traces of the calling
// thread, made on its first call, kept for the thread's life and left empty
// by every call; after a thread's first call for a profile of a given length,
// drawing allocates nothing.

#include "kernel/curves/trace.h"
#include "kernel/foundation/colour.h"
#include "kernel/foundation/types.h"

// ---- Entry point ----
// Draws the profile turned about the cutter axis in `sectors` sectors (below 2: 20). `shaded` non-zero draws
// triangles, 0 lines. The placement frame has its origin at `position` and the axes of `frame` (the world axes
// when null); a given axis, read in that frame's coordinates, becomes its z axis (FRAMEFromZ, then that axis set
// times the frame's), and an axis shorter than 1e-6 leaves the frame's axes as they are.
// KRT_OK, also for a null profile (nothing drawn); KRT_ERR_ARG for a null position or colour; the status of
// making or filling a scratch trace (KRT_ERR_NOMEM) with nothing drawn.
int GLDRAWToolShape(int shaded, Trace* profile, const Point3* position, const Point3* axis, const Csys* frame,
                    const ColorRGB* colourA, const ColorRGB* colourB, int sectors);

// ---- Strips between two copies of one profile ----
// Walk the copies point by point together and stop at the end of the shorter; nothing when a copy or colour is null.
// For each segment i (points i − 1 to i, from 1): the triangles A[i−1] B[i−1] B[i] and A[i−1] B[i] A[i] in one
// GL_TRIANGLES primitive, each corner with its direction vector as normal, reversed where it points against the
// triangle's winding normal. Colour B up to the segment that ends at the last point of the first run of marked
// points (from point 1 on), colour A from the next segment; no marked point, or a run that reaches the last
// point, keeps the whole strip in colour B.
void GLDRAWProfileStripShaded(const ColorRGB* colourA, const ColorRGB* colourB, Trace* copyA, Trace* copyB);
// The lines B[i−1]-B[i] of copy B, with the chord A[1]-B[1] before the first and the chord A[i]-B[i] after
// segment i at every later marked point, each chord once. Colour B until the first marked point (from point 1 on),
// whose segment and everything after it are in colour A.
void GLDRAWProfileStripWire(const ColorRGB* colourA, const ColorRGB* colourB, Trace* copyA, Trace* copyB);

// ---- Inspection ----
// Points the calling thread's two scratch traces hold between calls: 0 (also before the thread's first call).
int GLDRAWToolScratchPoints();
