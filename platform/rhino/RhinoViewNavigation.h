#pragma once
// Turning and moving a view's camera by the mouse, and reading points and
// objects off a view: what a person does in the views on a desktop.
//
// Pixels are the view's screen port: x to the right from its left edge, y
// down from its top. A drag of (dx, dy) pixels:
// - orbits the camera about its target point: dx turns it about the world z
//   axis, dy tilts it about its own x axis, kOrbitRadiansPerPixel a pixel, so
//   the model follows the mouse; the target stays in the middle;
// - pans: camera and target move so that the point under the mouse stays
//   under it (at the target's depth for a perspective view).
// The wheel zooms about the point under the cursor, which stays where it is:
// a notch in (positive delta) takes the view kZoomStep nearer.

#include <vector>

#include "platform/opennurbs/ON_3dPoint.h"

class ON_Viewport;
class CRhinoDoc;
class CRhinoObject;

constexpr double kOrbitRadiansPerPixel = 0.01;
constexpr double kZoomStep = 0.8;   // the part of the view one notch in keeps
constexpr double kPickPixels = 6.0; // how near a click must come to an object to pick it

// Turns the camera about its target by a drag of (dx, dy) pixels; false when the view is not valid.
bool RhinoViewOrbit(ON_Viewport& vp, int dx, int dy);
// Moves camera and target by a drag of (dx, dy) pixels; false when the view is not valid.
bool RhinoViewPan(ON_Viewport& vp, int dx, int dy);
// Zooms by `notches` wheel notches (positive: in) about the pixel (x, y); false when the view is not valid.
bool RhinoViewZoomAt(ON_Viewport& vp, double notches, int x, int y);

// Where the pixel's ray meets the view's construction plane: z = 0 for the Top and Perspective views, y = 0 for
// Front, x = 0 for Right (the plane facing a parallel camera through the origin). False when it does not meet it.
bool RhinoViewPlanePoint(const ON_Viewport& vp, int x, int y, ON_3dPoint* point);
// The screen distance in pixels from the pixel to the object as the view draws it (curves sampled along their
// spans, points, mesh vertices); a negative number for an object it cannot measure.
double RhinoViewObjectDistance(const ON_Viewport& vp, const CRhinoObject& object, int x, int y);
// The selectable visible objects of the document the pixel lies within kPickPixels of, nearest first.
std::vector<const CRhinoObject*> RhinoViewObjectsNear(const ON_Viewport& vp, const CRhinoDoc& doc, int x, int y);
// The selectable visible objects whose boxes lie wholly inside the pixel rectangle, in document order.
std::vector<const CRhinoObject*> RhinoViewObjectsInside(const ON_Viewport& vp, const CRhinoDoc& doc, int x0, int y0,
                                                        int x1, int y1);
