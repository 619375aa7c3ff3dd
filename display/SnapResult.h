#pragma once
// The record an object snap fills: where the pick was, how far the snapped
// point lies from it, the point and what kind of point it is. A snap that
// finds nothing leaves the record as it was.

#include "kernel/foundation/types.h"

// Kinds of snapped points, the same bits as the snap modes that ask for them.
enum SnapKind : int {
    SNAP_END = 1,           // an end or an element's start
    SNAP_MIDDLE = 2,        // an element's middle
    SNAP_CENTRE = 4,        // a centroid or an arc's centre
    SNAP_INTERSECTION = 16, // the crossing of two curves
    SNAP_QUADRANT = 32,     // a quadrant point of an arc or circle
};

struct SnapResult {
    int windowX = 0; // the pick in window coordinates; filled by the mesh snap only
    int windowY = 0;
    double distance = 0.0;  // from the pick to the point, as the view measures it
    Point3 point{};         // the snapped point
    int kind = 0;           // SnapKind
    void* object = nullptr; // the mesh snapped to; mesh snap only
    int objectType = 0;     // the mesh snap's object type (the surface type flag)
};
