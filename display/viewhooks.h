#pragma once
// Hooks of the view drawing primitives that carry no behaviour in this
// system but must stay callable for the drawing code that calls them.

// Select a drawing colour by index; the index has no meaning here.
void VIEWSetColorIndex(int colourIndex);
