#include "display/viewhooks.h"

// Colour indices name no palette in this system: what is drawn after this
// call keeps the current OpenGL colour.
void VIEWSetColorIndex(int) {}

// Polylines draw nothing in this system; the curve drawing relies only on the
// hook being callable.
void VIEWDrawPolyline(const ElemArray*) {}

// Stroke characters draw nothing in this system; label drawing relies only on the hook being callable.
void DrawStrokeCharacters(double, double, const wchar_t*, double) {}
