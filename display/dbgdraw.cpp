#include "display/dbgdraw.h"

// The hooks deliberately ignore their arguments: the kernel hands them
// pointers into live records from any thread, and a hook that read or kept
// them would race with the caller.

void DBGDRAWPoint(const Point3*) {}

void DBGDRAWColorPoint(int, const Point3*) {}

void DBGDRAWEdge(const Point3*, const Point3*) {}

void DBGDRAWSegment(const Point3*, const Point3*) {}

void DBGDRAWLine(int, const Point3*, const Point3*) {}

void DBGDRAWArc(int, const Point3*, const Point3*, const Point3*) {}

void DBGDRAWExtendedArc(int, const Point3*, const Point3*, const Point3*) {}

void DBGDRAWUpdate() {}

void VIEWProjectPoint(const Point3*, int* windowX, int* windowY)
{
    // Callers compare the result with the pick position and keep the nearest
    // point; left unset, their stale values could pass as a hit.
    if (windowX) *windowX = VIEW_NO_PROJECTION;
    if (windowY) *windowY = VIEW_NO_PROJECTION;
}

int VIEWEdgeInPickRegion(const MeshVertex*, const MeshVertex*, int) { return 0; }
