#pragma once
// Allocation on an NLib stack. Every allocator hands out a zero-filled block
// on the stack, or null when the stack is null, a size is negative or too
// large, or memory runs out; nothing is allocated then. Sizes are highest
// indices (h gives entries 0..h). 2-D arrays are tables of row pointers,
// indexed [u][v], whose rows lie in the same block.

#include "platform/nlib/nlib_types.h"

// ---- The stack ----
// Prepares an empty stack (every chain empty, nothing freed); NLIB_FAILED for no stack.
int16_t N_inurbs(NlibStack* stack);
// Frees every block of every chain and leaves the stack empty; NLIB_FAILED for no stack.
int16_t N_enurbs(NlibStack* stack);

// ---- Arrays ----
// Doubles 0..h.
double* S_getr1d(int h, NlibStack* stack);
// Homogeneous points 0..h.
NlibHPoint* S_getc1d(int h, NlibStack* stack);
// Points 0..h.
NlibPoint* S_getp1d(int h, NlibStack* stack);
// Ints 0..h.
int* S_geti1d(int h, NlibStack* stack);
// Int-array pointers 0..h.
int** S_geti1p(int h, NlibStack* stack);
// Curve pointers 0..h (a curve array).
NlibCurve** S_getcua(int h, NlibStack* stack);
// Curve-array pointers 0..h.
NlibCurve*** S_getcub(int h, NlibStack* stack);
// Pointers 0..h to arrays of curve arrays.
NlibCurve**** S_getcuc(int h, NlibStack* stack);
// Doubles [0..hu][0..hv].
double** S_getr2d(int hu, int hv, NlibStack* stack);
// Points [0..hu][0..hv].
NlibPoint** S_getp2d(int hu, int hv, NlibStack* stack);
// Homogeneous points [0..hu][0..hv].
NlibHPoint** S_getc2d(int hu, int hv, NlibStack* stack);

// ---- Records ----
// An empty curve record.
NlibCurve* S_getcus(NlibStack* stack);
// An empty surface record.
NlibSurface* S_getsus(NlibStack* stack);
// A curve record of degree p with a polygon header of highest index hcp and a
// knot header of highest index hk, both without arrays (U_curspu attaches them).
NlibCurve* S_getcur(int hcp, int16_t p, int hk, NlibStack* stack);
