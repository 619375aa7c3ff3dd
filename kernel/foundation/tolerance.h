#pragma once
// The process-wide tolerance table (eight slots whose values follow the
// document's length unit), the fixed-literal tolerant comparisons and the
// tolerant rounding of doubles.
//
// Thread safety: the user-interface thread loads presets while the
// regeneration worker reads slots. Every slot and the remembered preset are
// lock-free atomics, so a read is one atomic load and never tears. A read
// made while a preset is being loaded sees each slot either before or after
// the switch; callers that need two slots from one preset read them while no
// switch is in progress (the plug-in only switches between operations).

// Slot indexes of the tolerance table.
enum TolSlot : int {
    TOL_ZERO = 0,      // proximity tolerance of the contour offset core
    TOL_DIST = 1,      // distance tolerance: zero-length vectors, arcs, intersections, offsets
    TOL_SLOT2 = 2,     // unused
    TOL_COLLINEAR = 3, // dot-product tolerance of the collinearity test
    TOL_SLOT4 = 4,     // unused
    TOL_SLOT5 = 5,     // unused
    TOL_ANGLE = 6,     // angle tolerance of arcs, arc intersections and contour construction
    TOL_ARC = 7,       // chord tolerance for stroking arcs into points
};

// Number of slots in the tolerance table.
constexpr int TOL_SLOT_COUNT = 8;

// ---- Tolerance table ----
// Remembers preset and loads all slots: preset 0 (inch documents) for 0, preset 1 (millimetre) for any other value.
void TOLLoadPreset(int preset);
// The argument of the last TOLLoadPreset call, exactly as passed (0 before any call).
int TOLGetPreset();
// 0 and the slot's value in *out; KRT_ERR_ARG for a slot outside 0..7 (*out untouched).
int TOLGet(int slot, double* out);
// 0 and the slot overwritten; KRT_ERR_ARG for a slot outside 0..7 (nothing written).
int TOLSet(int slot, double value);

// ---- Tolerant comparisons and rounding ----
// 1 when abs(a - b) <= 1e-14, else 0.
int TOLEqual(double a, double b);
// 1 when abs(a - b) <= tol, else 0.
int TOLEqualWithin(double a, double b, double tol);
// 1 when abs(a - b) <= 1e-6, else 0.
int TOLEqualCoarse(double a, double b);
// x rounded to a whole number; values within 1e-14 of a whole number snap to it, an exact half goes down.
double TOLRound(double x);
// x rounded to `decimals` places (negative counts as 0) with the snapping of TOLRound.
double TOLRoundDecimals(double x, int decimals);
