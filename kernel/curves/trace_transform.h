#pragma once
// Rotation, mirroring, scaling and mapping into a frame of traces and trace
// lists (translation lives in trace_translate.h). Points change in place;
// flags and the carried scalar never change, so arcs stay arcs. The list forms
// transform every trace, then give the head node a fresh change stamp.

#include "kernel/curves/trace.h"

// Mirror planes of XFMMirrorTrace, each through the mirror point.
enum XfmMirrorType : int {
    XFM_MIRROR_XY = 0, // z negated
    XFM_MIRROR_XZ = 1, // y negated
    XFM_MIRROR_YZ = 2, // x negated
};

// ---- Trace lists ----
// XFMRotateTrace on every trace, then a fresh stamp on the head node; nothing for no list.
void XFMRotateTraceList(TraceNode* first, const Point3* centre, const Point3* axis, double angle);
// XFMMirrorTrace on every trace, then a fresh stamp on the head node; nothing for no list.
void XFMMirrorTraceList(TraceNode* first, int type, const Point3* mirrorPoint);
// XFMScaleTraceUniform on every trace, then a fresh stamp on the head node; nothing for no list.
void XFMScaleTraceList(TraceNode* first, double factor);
// XFMScaleTrace on every trace, then a fresh stamp on the head node; nothing for no list.
void XFMScaleTraceListXYZ(TraceNode* first, double fx, double fy, double fz);
// XFMTransformTrace on every trace, then a fresh stamp on the head node; 0 also for no list; the frame builder's status (nothing changed).
int XFMTransformTraceList(TraceNode* first, const Point3* origin, const Point3* xDir, const Point3* yDir);

// ---- Single traces ----
// Rotates pos, sidePt and auxPt about the axis (unit length expected) through the centre; nothing for no trace or angle 0.
void XFMRotateTrace(Trace* trace, const Point3* centre, const Point3* axis, double angle);
// Mirrors pos in the plane the type names through the mirror point; any other type leaves the trace as it is.
void XFMMirrorTrace(Trace* trace, int type, const Point3* mirrorPoint);
// Scales pos, sidePt, auxPt, normal and auxVec about the world origin by the factor.
void XFMScaleTraceUniform(Trace* trace, double factor);
// Scales the five triples coordinate by coordinate about the world origin.
void XFMScaleTrace(Trace* trace, double fx, double fy, double fz);
// 0 and the five triples replaced by their coordinates in the frame; the frame builder's status (trace untouched) for bad directions.
int XFMTransformTrace(Trace* trace, const Point3* origin, const Point3* xDir, const Point3* yDir);
