#pragma once
// The host side of the drawing primitives: the viewport that host drawing goes
// to, and the labelled axis arrows of a coordinate frame, which only the host
// viewport draws. The switch itself and the primitives are in
// display/viewdraw.h.

#include "display/viewdraw.h"

// Makes the viewport the target of host drawing (null: none, and host drawing draws nothing).
void VIEWSetTargetViewport(CRhinoViewport* viewport);

// One axis of `lengthPixels` screen pixels from the origin along the unit direction, in the viewport's current
// draw colour, with the label (when given) 16 pixels beyond the tip. Nothing without a target viewport or
// where the viewport has no world-to-screen scale. The flag is not used.
void VIEWDrawAxisArrow(int flag, const Point3* origin, const Point3* direction, const wchar_t* label, int lengthPixels);
// The frame's three axes in the colour r, g, b, labelled "X", "Y" and "Z"; nothing for a null frame.
void VIEWDrawFrameAxes(int flag, unsigned char r, unsigned char g, unsigned char b, const Csys* frame,
                       int lengthPixels);
