#pragma once
// Point-level operations on a trace: flags and heights of every point, and the
// point cursor that walks the positions one by one.

#include "kernel/curves/trace.h"

// ---- Flags and heights ----
// Sets every point's flags to value, keeping TRACEPT_ARC_MID where it was set.
void TRACESetPointFlags(int value, Trace* trace);
// Sets the z of every position.
void TRACESetZ(double z, Trace* trace);
// Adds dz to the z of every position.
void TRACEOffsetZ(double dz, Trace* trace);
// 2 when the flags carry bit 0x02 and lack bit 0x40, else 1.
int TRACEPointFlagKind(const int* flags);
// 1 when every point's flags share a bit with the mask (also for a trace without points); 0 for no trace.
int TRACEAllPointsFlagged(Trace* trace, int mask);

// ---- Point cursor ----
// Hands out the next position and its 0x08 flag; 1 while further points follow, 0 after the last.
int TRACEPtCursorNext(TracePtCursor* cursor, Point3* point, int* flag);
// 1 and the next position, 0 at the end.
int TRACEPtCursorStep(TracePtCursor* cursor, Point3* point);
