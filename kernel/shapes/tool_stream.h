#pragma once
// Binary cutter records and cutter lists, written and read through the kernel
// stream switch (a C file or the host archive alike).
//
// A record is written in the version-5 layout: little-endian, packed, wide
// texts as fixed UTF-16LE fields zero-padded to their size.
//   0 id int32 | 4 name 129 units | 262 type int32 | 266 radius, corner radius,
//   flute length, total length, taper angle, tip angle (6 doubles) | 314 tool
//   number, flutes, reserved (3 int32) | 326 material 258 units
//   from 2.5: 842 direction, 2 reserved int32 | 854 reserved double
//   from 4:   862 recessed flag int32 | 866 ring width double | 874 extra text
//             1024 units
//   from 5:   2922 neck diameter double | 2930 reserved int32 | 2934 spare
//             double | 2942 24 doubles and 25 int32, written as zeros and
//             skipped | 3234 type 12 only: profile text 1024 units, then the
//             exact profile as a trace stream of version 5.0
// A record of an older version ends after its last block (842, 862 or 2922
// bytes; 3234 from version 5 for every type but 12). Derived values, the
// offset distance and the stroked profile are not stored: a reader re-sets
// the cutter from what it read, which derives the type and builds both
// profiles again, then keeps the id it read.
//
// A list is an int32 count, then that many records in list order. Readers
// check sizes and counts against what the stream still holds before they
// allocate, refuse non-finite numbers, and never hand out a partial result.

#include "kernel/foundation/fio.h"
#include "kernel/shapes/tool.h"

// Bytes of a version-5 record of any type but 12.
constexpr int TOOL_RECORD_BYTES = 3234;

// A node of a cutter list; the list is known by its first node (null when empty).
struct ToolNode {
    ToolNode* next; // ring links
    ToolNode* prev;
    MTool* tool; // owned by the node; may be null
};

// ---- Records ----
// Writes one record in the version-5 layout; no cutter writes nothing; -17 at the first short write.
int TOOLWrite(FioHandle stream, const MTool* tool);
// Reads one record of the version into a new cutter (*out set only on success); no stream: 0 and no cutter;
// -18 a cut or corrupt record or a version below 0; -2 for no result slot; the re-set's status.
int TOOLRead(double version, FioHandle stream, MTool** out);

// ---- Lists ----
// Writes the number of nodes holding a cutter, then their records in ring order; -17 or a record's status.
int TOOLWriteList(FioHandle stream, ToolNode* first);
// Reads a list into *out; a count of 0 leaves *out untouched and returns 0; -2 for no stream, -18 a cut or negative
// count or more records than the stream holds; a record's status, the partial list freed.
int TOOLReadList(double version, FioHandle stream, ToolNode** out);
// Frees every cutter and node of the list and nulls the head; 0.
int TOOLFreeList(ToolNode** first);
// The largest id of the list's cutters; -1 for no list or one without cutters.
int TOOLListMaxId(ToolNode* first);
// Sets the neck diameter to the diameter and the version-5 reserved integer to 0; returns the cutter.
MTool* TOOLDefaultNeck(MTool* tool);
