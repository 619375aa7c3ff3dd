#pragma once
// The plug-in's bitmaps: pictures of our own, made as BMP bytes when the
// library loads.

#include "platform/win32/resource_strings.h"

enum : UINT {
    IDB_RELIEF_TOOLBAR = 137, // the relief sheet's tool bar: one 18 x 18 image (an opening folder)
    IDB_BROWSER_TOOLBAR = 588, // the browser's Projects tool bar: six 24 x 24 buttons; RGB(192, 192, 192) is the face
    IDB_BROWSER_TABS = 6003,   // the browser's tab pictures: four 24 x 16 side by side; RGB(192, 192, 192) is see-through
    IDB_VECTORS_TOOLBAR = 6016, // the browser's Vectors tool bar: two 24 x 24 buttons; RGB(192, 192, 192) is the face
    IDB_PICK = 490,    // the pick buttons' arrow, 15 x 15; its RGB(0, 255, 0) is see-through
    IDB_SPLASH = 596,  // the splash picture, 465 x 284
    IDB_SWEEP_TOOLBAR = 599,  // the sweep page's four 24 x 24 section buttons: line, convex, concave arc, ellipse
    IDB_PUFF_TOOLBAR = 601,   // the puff page's three 25 x 25 shape buttons: sphere, ellipse, parabola
    IDB_SWEEP_CONVEX = 605,   // the sweep page's section pictures, 130 x 130 each: a convex quarter arc,
    IDB_SWEEP_LINE = 606,     // a straight chamfer,
    IDB_SWEEP_ELLIPSE = 607,  // a quarter ellipse
    IDB_SWEEP_CONCAVE = 608,  // and a concave quarter arc, each filled red under its profile
    IDB_SETUP_PICK = 6025,    // the project setup's pick button, 48 x 21; pure green is see-through
    IDB_SETUP_PICTURE = 6007, // the project setup's picture of a project rectangle, 128 x 128; pure green is see-through
    IDB_WELCOME = 6015, // the welcome window's banner, 433 x 69; its RGB(192, 192, 192) corners are see-through
    IDB_OPERATION_IMAGES = 6031, // the operations tree's eleven 16 x 16 item pictures side by side; white is see-through
};

// Every bitmap of the plug-in.
extern const ResourceBitmap kestrovaBitmaps[];
extern const int kestrovaBitmapCount;
// Every tool bar of the plug-in, each with its bitmap of the same id: the relief sheet's (137), the sweep page's
// (599), the puff page's (601) and the browser's Projects (588) and Vectors (6016) tool bars.
extern const ResourceToolBar kestrovaToolBars[];
extern const int kestrovaToolBarCount;
