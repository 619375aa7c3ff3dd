#pragma once
// The stream record of a geometry object, written and read through the
// kernel stream switch (a C file or the host archive alike).
//
// Layout, little-endian and packed: int32 trace count C; when C is not 0,
// the name as 129 UTF-16LE units (258 bytes: the name's first units, cut
// before a surrogate pair that would not fit, zero-filled), int32 units,
// int32 type, then the trace-list stream of the traces (its count repeats
// C). An object without traces is the single int32 0 and reads back as no
// object. Curves, the stack and the box are not stored; the box is
// recomputed from the traces read.

#include "kernel/contours/geomobj.h"
#include "kernel/foundation/fio.h"

// UTF-16 units of the name a record holds.
constexpr int GEOMOBJ_STREAM_NAME_UNITS = 129;

// Writes the object's record (no object: the count 0); -17 at the first short write, or the trace list's status.
int GEOMOBJWrite(double version, FioHandle stream, GeomObj* object);
// Reads a record into *out (fresh stamp, box of the traces); count 0: 0 and no object; -18 when a read comes back
// short or a count is negative, exceeds what remains or does not match, or the failing status of creation; nothing
// is handed out on failure. A lone surrogate in the name reads back as U+FFFD.
int GEOMOBJRead(double version, FioHandle stream, GeomObj** out);
