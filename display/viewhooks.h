#pragma once
// Hooks of the view drawing primitives that carry no behaviour in this
// system but must stay callable for the drawing code that calls them.

#include "kernel/foundation/array.h"

// Select a drawing colour by index; the index has no meaning here.
void VIEWSetColorIndex(int colourIndex);
// Draw a polyline through a list of points; polylines are not drawn here.
void VIEWDrawPolyline(const ElemArray* points);
