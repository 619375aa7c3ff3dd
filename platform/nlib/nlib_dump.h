#pragma once
// The debug text dump of a trimmed surface as the tessellator receives it (the arrays of N_tessur): the surface,
// then for each outer loop its curves and the curves of each of its inner loops. The layout, line by line:
//
//   "\n ////////////////////////////////////////////////////\n"
//   surface block
//   per outer loop i: "___________OUTER LOOP %d ____________\n", a curve block per curve, then per inner loop j:
//                     "_______INNER LOOP %d  of OUTER LOOP %d _________\n" (j, i) and a curve block per curve
//   "\n ////////////////////////////////////////////////////\n"
//
// Surface block: "\n SURFACE %p -------------------\n", "U Degree  %d      V Degree %d\n", "U Knot vector\n" and
// the u knot block, "V Knot vector\n" and the v knot block, the net block, "SURFACE %p --------------------\n".
// Curve block: "\n CURVE %p -------------------\n", "degree %d\n", the knot block, the polygon block,
// "CURVE %p -------------------\n". Knot block: "KNOT VECTOR  of length %d \n", every knot as "%f" with nothing
// between them, "\n". Polygon block: "CONTROL POLYGON of length %d \n", then "%f %f %f %f \n" per stored point.
// Net block: "CONTROL NET of size %d X %d \n", then per u row "\n" and "%f %f %f %f \n" per point of the row.
//
// %p is an address as "0x" and lower-case hex ("(nil)" for null), %f six decimals with a point: numbers are written
// the same whatever locale the process runs in.

#include <cstdio>

#include "platform/nlib/nlib_types.h"

// What the dumpers return besides success (the numbers the kernel's statuses give the same failures).
enum NlibDumpStatus : int {
    NLIB_DUMP_BAD_INPUT = -2,     // a record, array or count is missing or out of range; nothing written
    NLIB_DUMP_OPEN_FAILED = -8,   // the file could not be opened for writing
    NLIB_DUMP_WRITE_FAILED = -16, // a write, the flush or the close failed
};

// Writes the whole dump into the file at the path (UTF-8) by the rule every file the programs write follows
// (platform/win32/file_access.h: a file replaced whole, a device or FIFO written in place). The character count
// of the dump's last line; NLIB_DUMP_BAD_INPUT before anything is opened when the surface or a listed curve lacks
// its arrays, a count is below -1 or a count array a listed loop needs is missing; NLIB_DUMP_OPEN_FAILED;
// NLIB_DUMP_WRITE_FAILED (a file then kept as it was).
int NLIBDumpTrimmedSurface(const char* path, const NlibSurface* surface, NlibCurve*** outer, NlibCurve**** inner,
                           int hOuter, const int* hOuterCurves, const int* hInner, int** hInnerCurves);

// ---- Blocks, each into a file the caller opened: 0, NLIB_DUMP_BAD_INPUT (nothing written) or
// NLIB_DUMP_WRITE_FAILED ----
int NLIBDumpSurface(std::FILE* file, const NlibSurface* surface);
int NLIBDumpCurve(std::FILE* file, const NlibCurve* curve);
int NLIBDumpKnotVector(std::FILE* file, const NlibKnots* knots);
int NLIBDumpControlPolygon(std::FILE* file, const NlibPolygon* polygon);
int NLIBDumpControlNet(std::FILE* file, const NlibNet* net);
