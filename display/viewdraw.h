#pragma once
// Drawing primitives through which kernel display code sets a colour and
// draws lines and points without knowing where the drawing goes. Here they
// draw with OpenGL into the context current on the calling thread.

#include "kernel/foundation/types.h"

// Make r, g, b the current OpenGL colour.
void VIEWSetColor(unsigned char r, unsigned char g, unsigned char b);
// Draw the line p0-p1 in the current colour and width.
void VIEWDrawLine(const Point3* p0, const Point3* p1);
// Draw one point at the kernel point size (see VIEWPointSize), leaving the context's point size as it was.
void VIEWDrawPoint(const Point3* p);
// The kernel point size: 25 size steps above the smallest size, as the context current at the first point
// reported them; computed once for the process.
float VIEWPointSize();
