#pragma once
// Hooks of the view drawing primitives that carry no behaviour in this
// system but must stay callable for the drawing code that calls them.

#include "kernel/foundation/array.h"

// Select a drawing colour by index; the index has no meaning here.
void VIEWSetColorIndex(int colourIndex);
// Draw a polyline through a list of points; polylines are not drawn here.
void VIEWDrawPolyline(const ElemArray* points);
// Draw a text in stroke characters at (x, y) of the current model-view frame, sized by the scale; stroke
// characters are not drawn here.
void DrawStrokeCharacters(double x, double y, const wchar_t* text, double scale);
