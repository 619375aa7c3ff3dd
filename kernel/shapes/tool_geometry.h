#pragma once
// What machining asks of a cutter (tool.h): its radius at a height above the
// tip, the height of its surface at a distance from its axis, the width it
// cuts at a depth, and where its tip goes when it touches a surface.
//
// The standard types answer from their dimensions. The profiled types 8 to 12
// answer the radius at a height from their stored stroked profile, which
// offset copies do not carry (-2). Every query refuses a null cutter, and a
// negative or non-finite height, distance or depth, with -2; none ever hands
// out NaN. Outputs are written only on success.

#include "kernel/foundation/types.h"
#include "kernel/shapes/tool.h"

// Radius at the height above the tip: from the dimensions (standard types) or the crossing of the stroked profile
// nearest the axis (types 8 to 12); -2 for another type, a missing profile or no crossing.
int TOOLGetRadiusAtHeight(const MTool* tool, double height, double* radius);
// Height of the cutter's surface above the tip at the distance from its axis; -2 for a type other than 1, 2, 3,
// 5, 6, 7.
int TOOLGetHeightAtRadius(const MTool* tool, double distance, double* height);
// Width the cutter cuts at the depth, written for the standard types only (others: unchanged, 0); a full
// engagement gives 0.999 of the diameter.
int TOOLGetCutWidth(double depth, const MTool* tool, double* width);
// Width a ball of the cutter's radius cuts at the depth (the chord tolerance stands for a depth of about 0).
int TOOLGetBallCutWidth(double depth, const MTool* tool, double* width);
// Chord of a ball of the cutter's radius at the depth (the full diameter from the depth of its centre on);
// -9 for a null cutter.
int TOOLGetBallChordWidth(const MTool* tool, double depth, double* width);
// The radius, or for a tapered cutter the larger of the radius and a quarter of the top radius; 0 for no cutter.
double TOOLGetRadiusOrQuarterTop(const MTool* tool);
// Tip position of the cutter touching the surface at `point` whose unit normal (out of the material) is `normal`;
// -2 for a non-standard type, a downward or zero normal, or a non-finite argument.
int TOOLGetContactPoint(const MTool* tool, const Point3* point, const Point3* normal, Point3* tip);
