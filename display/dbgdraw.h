#pragma once
// Debug-draw hooks and picking queries that the kernel calls while it works.
// They are the one place where a debug viewer can be attached; in this system
// they draw nothing, keep nothing and read nothing they are given, so they
// return at once on any thread, the regeneration worker included.

#include "kernel/foundation/types.h"

struct MeshVertex;

// Hook for one point the kernel tests.
void DBGDRAWPoint(const Point3* point);
// Hook for one point with a caller-chosen colour index.
void DBGDRAWColorPoint(int colourIndex, const Point3* point);
// Hook for an edge between two points.
void DBGDRAWEdge(const Point3* a, const Point3* b);
// Hook for a segment of a region offset.
void DBGDRAWSegment(const Point3* a, const Point3* b);
// Hook for a line with a caller-chosen colour index.
void DBGDRAWLine(int colourIndex, const Point3* start, const Point3* end);
// Hook for a three-point arc element (start, middle, end).
void DBGDRAWArc(int colourIndex, const Point3* start, const Point3* middle, const Point3* end);
// Hook for a full-circle element (start and its two middle points).
void DBGDRAWExtendedArc(int colourIndex, const Point3* start, const Point3* middle1, const Point3* middle2);
// Hook asking the viewer to refresh after a batch of drawing.
void DBGDRAWUpdate();

// Window position of a point; there is no view to project through, so both
// outputs get VIEW_NO_PROJECTION, which fails every pick distance test.
void VIEWProjectPoint(const Point3* point, int* windowX, int* windowY);
// Whether a mesh edge lies in pick region `region`: never, so always 0.
int VIEWEdgeInPickRegion(const MeshVertex* first, const MeshVertex* second, int region);

// Window coordinate of a point that has no projection: farther than any pick
// limit from every window position, yet small enough that a caller's
// difference with a window coordinate cannot overflow an int.
inline constexpr int VIEW_NO_PROJECTION = -1000000000;
