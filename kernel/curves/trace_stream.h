#pragma once
// The binary stream format of traces and trace lists, written and read
// through the kernel stream switch (a C file or the host archive alike).
//
// A trace: int32 point count N, then per point x, y, z as doubles and, from
// stream version 4 on, the flags as an int32 (28 bytes a point; 24 before).
// A trace list: int32 trace count M, then M traces in list order. All values
// little-endian, packed. Only the position and the flags of a point are
// stored; a point read back has every other field zero. The writer and the
// reader must be given the same version.

#include "kernel/curves/trace.h"
#include "kernel/foundation/fio.h"

// ---- Trace lists ----
// Writes the trace count and every trace of the list; no list writes nothing and returns 0; KRT_ERR_WRITE or the first failing status.
int TRACEListWrite(double version, FioHandle stream, TraceNode* first);
// Reads a trace list into *out, dropping empty traces and snapping nearly closed ones shut; no stream or a count of 0:
// 0 and no list; KRT_ERR_READ for any cut, negative or oversized count or cut point; KRT_ERR_NOMEM; nothing handed out
// on a failure.
int TRACEListRead(double version, FioHandle stream, TraceNode** out);

// ---- Single traces ----
// Writes one trace; no trace writes nothing and returns 0; KRT_ERR_WRITE at the first short write.
int TRACEWrite(double version, FioHandle stream, Trace* trace);
// Reads one trace into *out; no stream or a count of 0: 0 and no trace; KRT_ERR_READ for a cut, negative or oversized
// count or cut points (a read never reports KRT_ERR_WRITE); KRT_ERR_NOMEM; nothing handed out on a failure.
int TRACERead(double version, FioHandle stream, Trace** out);
