#pragma once
// OpenGL immediate-mode primitives for drawing kernel objects: three preset
// colours, a lit textured triangle and lines of a clamped width. Each draws
// into the OpenGL context current on the calling thread.

#include "kernel/foundation/types.h"

// Narrowest and widest line width the line drawers use.
inline constexpr double GLDRAW_MIN_LINE_WIDTH = 0.5;
inline constexpr double GLDRAW_MAX_LINE_WIDTH = 10.0;

// Replace preset colour 0 (components 0 to 1).
void GLDRAWSetColor0(double r, double g, double b);
// Replace preset colour 1 (components 0 to 1).
void GLDRAWSetColor1(double r, double g, double b);
// Replace preset colour 2 (components 0 to 1).
void GLDRAWSetColor2(double r, double g, double b);
// Make preset 0, 1 or 2 the current OpenGL colour; any other value does nothing.
void GLDRAWSetColor(int preset);
// Emit the three lit, textured vertices of one triangle inside an open
// GL_TRIANGLES bracket, with the unit face normal of their winding
// ((0, 0, 1) for coincident or collinear corners); a null corner emits nothing.
void GLDRAWTriangle(const Point3* a, const Point3* b, const Point3* c);
// Select colour index `colourIndex` and draw the line a-b at the current width.
void GLDRAWColorLine(int colourIndex, const Point3* a, const Point3* b);
// Select colour index `colourIndex` and draw the line a-b at a clamped width.
void GLDRAWColorWideLine(int colourIndex, double width, const Point3* a, const Point3* b);
// Draw the line a-b at the clamped width, then restore the previous width.
void GLDRAWWideLine(double width, const Point3* a, const Point3* b);
// Set the clamped line width and keep it; returns the width in force before.
float GLDRAWSetLineWidth(double width);
// Line width for a line weight: 0 gives 0.5, above 10 gives 10, else the weight.
double GLDRAWLineWidthFromWeight(int weight);
