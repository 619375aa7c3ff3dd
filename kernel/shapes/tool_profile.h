#pragma once
// Cutter profiles: the silhouette of one half of a cutter seen from the side,
// from the top of its shank down to its tip, as a Trace in the cutter's frame
// (tip at the origin, axis +z, outline in the XZ plane at x <= 0). Every point
// carries the outward unit normal of the outline in its `normal`; a corner
// appears twice, once with the normal of each edge meeting there. Arcs are
// three-point arcs (middle point flagged TRACEPT_ARC_MID); TOOLPT_FLUTE_END
// marks where the cutting part ends.
//
// Each builder hands out two traces: the exact profile (with its arcs) and the
// stroked profile (every arc replaced by points within the chord tolerance,
// each stroked point with the outline's normal there). Both slots are set
// only on success and what they held is not freed. Angles are in degrees.
// All outlines begin with P(0, L) up, P(-X, L) up, P(-X, L) out, X being the
// width at the top (the top radius, or the neck radius where there is a neck).
//
// Statuses: -2 a non-finite or out-of-range argument (tolerance not positive,
// a neck wider than the head it sits on, a negative corner radius), -1 an
// undercut whose top would have no width or a type-12 outline that is not
// planar, has no width or lies in a plane without the x direction, -9 no
// type-12 outline, -7 and the stroking's statuses.

#include <cstdint>

#include "kernel/curves/trace.h"

// Flag bit of a profile point: the cutting part ends here.
constexpr int32_t TOOLPT_FLUTE_END = 0x800;

// Ball (types 2, 6): ball radius r; the profile radius is not used; top radius T.
int TOOLProfileBall(double tol, double r, double profileRadius, double topRadius, double taperAngle, double fluteLength,
                    double totalLength, Trace** stroked, Trace** exact);
// Flat (types 1, 5, 8): with the recessed flag, the centre is recessed to height w inside radius R - w.
int TOOLProfileFlat(int recessed, double R, double topRadius, double ringWidth, double taperAngle, double fluteLength,
                    double totalLength, Trace** stroked, Trace** exact);
// Bull (types 3, 7): corner radius r on the cutter's radius; with the recessed flag the corner is a half circle
// ending on its inner side and the centre is recessed to height r.
int TOOLProfileBull(double tol, int recessed, double radius, double r, double profileRadius, double topRadius,
                    double taperAngle, double fluteLength, double totalLength, Trace** stroked, Trace** exact);
// Necked flat (type 9): a flat end of radius R below a neck of radius S.
int TOOLProfileNeckedFlat(double R, double S, double fluteLength, double totalLength, Trace** stroked, Trace** exact);
// Undercut (type 10): radius R at the tip with corner radius r, narrowing upward by the taper angle; the neck
// radius is not used.
int TOOLProfileUndercut(double tol, double R, double S, double fluteLength, double totalLength, double taperAngle,
                        double r, Trace** stroked, Trace** exact);
// Head on a neck (type 11): a ball (r = R) or torus (r < R) head below a neck of radius S; for r above R no head.
int TOOLProfileHeadOnNeck(double tol, double R, double S, double r, double fluteLength, double totalLength,
                          Trace** stroked, Trace** exact);
// From a trace (type 12): the planar user outline, its first coordinate the distance from the axis and its other
// in-plane coordinate the height, scaled to span from the axis to R; the exact profile is the outline itself, in
// its own coordinates, running upward.
int TOOLProfileFromTrace(double tol, double R, double totalLength, Trace* outline, Trace** stroked, Trace** exact);
