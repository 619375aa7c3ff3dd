#pragma once
// The raw offset of one trace: every element moved sideways by the distance
// to the LEFT of its direction of travel (left unit normal of a direction t is
// (-t.y, t.x, 0)), the moved elements linked by round joins where the trace
// turns away from that side. The output may overlap and cross itself; the
// region offset (region_offset.h) cuts, joins and selects its loops.
//
// Two builders: the pieces builder breaks its output at sharp turns toward
// the offset side (and returns a full circle's offset on its own); the loop
// builder always makes one trace and marks the joins at the turn-around points
// of an out-and-back loop (where OFFSET_PT_RETURN changes) as cap joins.
//
// Per offset element the builders keep six vectors: offset start and end, unit
// normals at start and end (from the source toward the offset) and the unit
// tangents there (normal x Z). New points take a template's flags: the source
// point's with TRACEPT_ARC_MID cleared and OFFSET_PT_MOVED added.

#include <cstdint>

#include "kernel/curves/trace.h"

// Flag bits of offset points.
constexpr int32_t OFFSET_PT_MOVED = 0x20;   // a point of an offset element
constexpr int32_t OFFSET_PT_JOIN = 0x80;    // a point of a corner join
constexpr int32_t OFFSET_PT_CAP = 0x100;    // a point of a cap join (the turn-around of an out-and-back loop)
constexpr int32_t OFFSET_PT_RETURN = 0x200; // a point of the return half of an out-and-back loop (set by the caller)

// ---- Builders ----
// 0 and the raw offset pieces appended to *result, each simplified at 1e-8 (empty ones dropped); a full circle ends
// the walk at once with its offset as the last piece; KRT_ERR_ARG for no source or result; a failed append's status
// (the pieces handed over so far stay).
int OFFSETRawOffsetPieces(double distance, double tolerance, Trace* source, TraceNode** result);
// As OFFSETRawOffsetPieces, but one trace, full circles offset as arcs and every closed source closed by a cap join
// round its first point.
int OFFSETRawOffsetLoop(double distance, double tolerance, Trace* source, TraceNode** result);

// ---- Elements ----
// 0 and the line moved by the distance, both normals the left normal and both tangents the unit direction;
// KRT_ERR_DEGENERATE when it is not longer than 1e-6 in XY.
int OFFSETOffsetLine(double distance, const TracePt* start, const TracePt* end, Point3* offsetStart, Point3* offsetEnd,
                     Point3* startNormal, Point3* endNormal, Point3* startTangent, Point3* endTangent);
// Always 0; the arc (or the full circle whose third point is flagged as a middle point) through the three points
// moved by the distance as a new trace in *arc with its six vectors; *arc null for collinear points or a
// counter-clockwise arc of radius at most the distance.
int OFFSETOffsetArc(double distance, const TracePt* start, const TracePt* middle, const TracePt* end,
                    Point3* offsetStart, Point3* offsetEnd, Point3* startNormal, Point3* endNormal,
                    Point3* startTangent, Point3* endTangent, Trace** arc);
// 0 and the round join about the corner from the previous end normal to the next start normal appended to the output
// (points at equal steps finer than the chord angle of the tolerance on the distance, the last position left out;
// none when the tolerance exceeds the distance; the last point moved onto nextStart when the normals agree);
// flags from the template plus OFFSET_PT_CAP (cap) or OFFSET_PT_JOIN; an append's status.
int OFFSETAddCornerJoin(int cap, const TracePt* corner, const Point3* prevEndTangent, const Point3* prevEndNormal,
                        const Point3* nextStartNormal, const Point3* nextStart, double distance, double tolerance,
                        Trace* output, const TracePt* pointTemplate);
// 1 when the dot product of the two vectors (written to *product) exceeds 1e-6, else 0.
int OFFSETTurnsTowardNormal(const Point3* a, const Point3* b, double* product);

// ---- Debug dumps ----
// Files the offsets append to in the region text format, each null (the default) for none; borrowed, per thread:
// the loop builder's source and raw result, and the region offset's source.
struct OffsetDebugFiles {
    const wchar_t* rawSource; // the loop builder's source
    const wchar_t* rawResult; // the loop builder's raw result
    const wchar_t* region;    // the region offset's source
};
// Sets this thread's dump files (null: no dumps); returns the previous setting.
OffsetDebugFiles OFFSETSetDebugFiles(const OffsetDebugFiles* files);
// This thread's dump files.
OffsetDebugFiles OFFSETDebugFiles();
