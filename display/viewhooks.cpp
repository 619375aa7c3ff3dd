#include "display/viewhooks.h"

// Colour indices name no palette in this system: what is drawn after this
// call keeps the current OpenGL colour.
void VIEWSetColorIndex(int) {}
