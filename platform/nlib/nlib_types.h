#pragma once
// Records of the NURBS-library substitute (NLib): the allocation stack and the
// curve and surface records with the arrays they point to. Callers read and
// write these layouts directly, so their field order is fixed.
//
// Model. Every array and record NLib builds lives on an allocation stack:
// a block of the stack is an NlibAllocNode header followed by its payload, and
// the stack keeps 37 chains of such blocks, one per kind of payload. Releasing
// the stack (N_enurbs) frees every block of every chain at once; nothing else
// ever needs freeing. Control points are homogeneous: (w x, w y, w z, w) with
// w > 0. Knot vectors and control polygons are given by their highest index,
// as NLib counts everything.
//
// A curve of degree p with control points P[0..n] has knots U[0..m], m = n + p + 1,
// and is defined on [U[p], U[m - p]]. A surface has rows[i][j] = P(i, j), i the u
// index (0..hu, degree p, knots U[0..hu + p + 1]) and j the v index (0..hv,
// degree q, knots V[0..hv + q + 1]).

#include <cstdint>

// ---- Allocation stack ----

// Number of block chains of a stack.
enum { NLIB_STACK_LISTS = 37 };

// Header of one block of a stack; the payload follows it.
struct NlibAllocNode {
    void* owner;         // NLib's own word (the payload size in bytes); never touched by the kernel's walkers
    NlibAllocNode* next; // next block of the same chain; null at the end
};

// The 37 block chains, in NLib's fixed order; a null head is an empty chain.
struct NlibStack {
    NlibAllocNode* lists[NLIB_STACK_LISTS];
};

// Which chain holds which kind of block. The spare chains are free for the
// library's later calls (tessellation scratch, fitting tables).
enum NlibChain : int {
    NLIB_CHAIN_DOUBLES = 0,       // double arrays (S_getr1d)
    NLIB_CHAIN_HPOINTS = 1,       // homogeneous point arrays (S_getc1d)
    NLIB_CHAIN_POINTS = 2,        // point arrays (S_getp1d)
    NLIB_CHAIN_INTS = 3,          // int arrays (S_geti1d)
    NLIB_CHAIN_INT_TABLES = 4,    // arrays of int arrays (S_geti1p)
    NLIB_CHAIN_CURVES = 5,        // curve records (S_getcus, S_getcur)
    NLIB_CHAIN_SURFACES = 6,      // surface records (S_getsus)
    NLIB_CHAIN_CURVE_ARRAYS = 7,  // arrays of curve pointers (S_getcua)
    NLIB_CHAIN_CURVE_TABLES = 8,  // arrays of curve arrays (S_getcub)
    NLIB_CHAIN_CURVE_TABLES2 = 9, // arrays of arrays of curve arrays (S_getcuc)
    NLIB_CHAIN_DOUBLES_2D = 10,   // 2-D double arrays (S_getr2d)
    NLIB_CHAIN_POINTS_2D = 11,    // 2-D point arrays (S_getp2d)
    NLIB_CHAIN_HPOINTS_2D = 12,   // 2-D homogeneous point arrays (S_getc2d)
    NLIB_CHAIN_KNOT_VECTORS = 13, // knot-vector headers
    NLIB_CHAIN_POLYGONS = 14,     // control-polygon headers
    NLIB_CHAIN_NETS = 15,         // control-net headers
    NLIB_CHAIN_FIRST_SPARE = 16,  // chains 16..36 are spare
};

// ---- Points ----

// A point of three doubles.
struct NlibPoint {
    double x, y, z;
};

// A homogeneous control point: the weighted coordinates, then the weight.
struct NlibHPoint {
    double x, y, z, w;
};

// ---- Curve and surface records ----

// A knot vector.
struct NlibKnots {
    int32_t m; // highest index
    double* U; // U[0..m], non-decreasing
};

// A control polygon.
struct NlibPolygon {
    int32_t n;      // highest index
    NlibHPoint* Pw; // Pw[0..n]
};

// A control net.
struct NlibNet {
    int32_t hu;        // highest u index
    int32_t hv;        // highest v index
    NlibHPoint** rows; // rows[0..hu], each row[0..hv]
};

// A NURBS curve. An initialised empty curve has null pointers and degree 0.
struct NlibCurve {
    NlibPolygon* polygon; // control points; on a stack
    int16_t degree;       // p
    NlibKnots* knots;     // knots; on a stack
};

// A NURBS surface. An initialised empty surface has null pointers and degrees 0.
struct NlibSurface {
    NlibNet* net; // control net; on a stack
    int16_t p;    // degree in u
    int16_t q;    // degree in v
    NlibKnots* U; // u knots; on a stack
    NlibKnots* V; // v knots; on a stack
};

// ---- Results ----

// What every NLib call that reports returns (as a 16-bit integer).
enum NlibResult : int16_t {
    NLIB_OK = 0,     // done
    NLIB_FAILED = 1, // not done: bad input, outside the domain or no memory; nothing was written
};
