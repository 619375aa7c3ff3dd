#pragma once
// Cutters: the milling cutter record `MTool` and its life (creation,
// re-setting, copies, offset copies, comparison). A cutter is its type, its
// dimensions, its spindle direction and two outlines of its silhouette: the
// exact profile (lines and three-point arcs) and the stroked profile (the
// same outline with every arc replaced by lines within a chord tolerance),
// both built by tool_profile.h in the cutter's own frame: tip at the origin,
// axis +z, outline in the XZ plane on the -x side. Lengths are in the
// document's unit, angles in degrees.
//
// The standard types (-1, 1, 2, 3, 5, 6, 7) are derived from the dimensions
// whatever type is asked for; the other types are kept as given. Creation and
// re-setting check every argument and build both profiles before anything is
// handed out or changed: a failure leaves no cutter, or the cutter as it was.
// Each cutter owns both its profiles; copies get copies of them.

#include <cstdint>

#include "kernel/curves/trace.h"

// Type codes of a cutter. There is no type 4.
enum ToolType : int32_t {
    TOOL_DERIVED = -1,      // none given: derive a standard type from the dimensions
    TOOL_FLAT = 1,          // flat end
    TOOL_BALL = 2,          // ball end
    TOOL_BULL = 3,          // bull nose: flat end with a corner radius
    TOOL_TAPER_FLAT = 5,    // tapered flat end
    TOOL_TAPER_BALL = 6,    // tapered ball end
    TOOL_TAPER_BULL = 7,    // tapered bull nose
    TOOL_FLAT_OUTLINE = 8,  // flat outline from the radius, flute and total lengths
    TOOL_NECKED_FLAT = 9,   // flat end with a neck of its own diameter above the flutes
    TOOL_UNDERCUT = 10,     // widest at the tip, narrowing upward by the taper angle
    TOOL_HEAD_ON_NECK = 11, // ball or torus head below a neck
    TOOL_FROM_TRACE = 12,   // outline given as a trace, scaled to the radius
};

// Spindle directions.
enum ToolDirection : int32_t {
    TOOL_CLOCKWISE = 1,
    TOOL_COUNTER_CLOCKWISE = 2,
};

// Capacities of the text fields in characters, terminator included; a text holds at most one UTF-16 unit fewer.
enum {
    TOOL_NAME_CHARS = 129,
    TOOL_MATERIAL_CHARS = 258,
    TOOL_TEXT_CHARS = 1024,
};

// Chord tolerances of the stroked profile when a cutter is created, and when it is re-set.
constexpr double TOOL_CREATE_CHORD_TOL = 0.001;
constexpr double TOOL_RESET_CHORD_TOL = 0.005;

// One milling cutter. Zero-filled when allocated; the id comes first (list readers rely on it).
struct MTool {
    int32_t id;                            // unique, from KRTNextId; renewed by every creation, re-setting and copy
    wchar_t name[TOOL_NAME_CHARS];         // at most 128 UTF-16 units, terminated
    wchar_t profileText[TOOL_TEXT_CHARS];  // kept with a type-12 cutter; only the binary records use it
    int32_t type;                          // ToolType
    double radius;                         // half the diameter
    double cornerRadius;                   // corner or ball radius
    double fluteLength;                    // height of the cutting part above the tip
    double totalLength;                    // overall height
    double taperAngle;                     // degrees; 0 for a straight cutter
    double tipAngle;                       // degrees; kept and stored, nothing computes with it
    double reservedReal;                   // stored from record version 2.5
    int32_t direction;                     // ToolDirection
    int32_t flutes;                        // number of flutes; kept and stored
    int32_t toolNumber;                    // kept and stored
    int32_t reservedPair[2];               // stored from record version 2.5
    int32_t reservedInt;                   // stored in every record version
    wchar_t material[TOOL_MATERIAL_CHARS]; // at most 257 UTF-16 units, terminated
    double topRadius;                      // radius at the top of the flutes (tapered cutters differ from radius)
    double profileRadius;                  // equal to radius; the profile builders take the width from it
    double tangentX;                       // radius + (1 - cos a) corner radius
    double tangentHeight;                  // (1 - sin a) corner radius
    double taperLength;                    // flute length - tangent height
    double taperTan;                       // tan a
    double taperCos;                       // cos a
    double taperSin;                       // sin a
    Trace* strokedProfile;                 // owned; null for offset copies
    Trace* exactProfile;                   // owned; null for offset copies
    double offsetDistance;                 // what TOOLCreateOffset grew the cutter by; 0 otherwise
    int32_t recessed;                      // non-zero: the cutter does not cut near its axis
    double ringWidth;                      // cutting ring of a recessed cutter; never above the radius
    int32_t reservedV5;                    // stored from record version 5
    wchar_t extraText[TOOL_TEXT_CHARS];    // stored from record version 4
    double spareReal;                      // given for the non-standard types; stored from record version 5
    double neckDiameter;                   // neck above the cutting part of types 9 to 11
};

// ---- Cutters ----
// New cutter from the parameters (name null: empty; outline: the type-12 outline, may be null); *out set only on
// success; -2 for a bad argument (non-finite, L <= 0, L <= FL or FL < 0 without an outline, diameter <= 0, corner
// radius above the radius, ring width above the radius, a type without a rule); -7; a profile builder's status.
int TOOLCreate(const wchar_t* name, int clockwise, double diameter, double cornerRadius, double fluteLength,
               double totalLength, double taperAngle, double tipAngle, int recessed, double ringWidth, int type,
               double neckDiameter, double spareReal, Trace* outline, MTool** out);
// Re-sets the cutter from the parameters of TOOLCreate (stroked at the re-set tolerance); -2 for a null cutter;
// any failure leaves the cutter unchanged.
int TOOLSet(int type, const wchar_t* name, int clockwise, double diameter, double cornerRadius, double fluteLength,
            double totalLength, double taperAngle, double tipAngle, int recessed, double ringWidth, double neckDiameter,
            double spareReal, Trace* outline, MTool* tool);
// 1 for the standard types -1, 1, 2, 3, 5, 6, 7; else 0.
int TOOLIsStandardType(int type);
// Makes `destination` a copy of `source` with copies of both profiles and a new id; what it owned is freed;
// -2 for a null cutter; -7 leaves the destination unchanged.
int TOOLCopy(const MTool* source, MTool* destination);
// New cutter grown by the distance (radii, corner radius and type follow; no profiles); -2; -7;
// -101 when the radius would fall below 1e-14.
int TOOLCreateOffset(const MTool* source, double distance, MTool** out);
// Frees the cutter and both its profiles and nulls the pointer; -2 for a null address or pointer.
int TOOLFree(MTool** tool);
// 1 when direction, type, radius, corner radius, taper angle, offset distance, recessed flag and ring width are all
// exactly equal; 0 otherwise or for a null cutter.
int TOOLCompare(const MTool* a, const MTool* b);
// Builds both profiles with the builder of the cutter's type (a type without a builder builds nothing and returns 0);
// the old profiles are freed only on success; -2 for a null cutter or a bad tolerance; the builder's status.
int TOOLBuildProfile(double chordTol, Trace* outline, MTool* tool);
