#pragma once
// The plug-in's bitmaps: pictures of our own, made as BMP bytes when the
// library loads.

#include "platform/win32/resource_strings.h"

enum : UINT {
    IDB_SPLASH = 596,  // the splash picture, 465 x 284
    IDB_SETUP_PICK = 6025,    // the project setup's pick button, 48 x 21; pure green is see-through
    IDB_SETUP_PICTURE = 6007, // the project setup's picture of a project rectangle, 128 x 128; pure green is see-through
    IDB_WELCOME = 6015, // the welcome window's banner, 433 x 69; its RGB(192, 192, 192) corners are see-through
};

// Every bitmap of the plug-in.
extern const ResourceBitmap kestrovaBitmaps[];
extern const int kestrovaBitmapCount;
