#pragma once
// Everything of the image-library substitute in one include.

#include "platform/win32/gdi.h"
#include "platform/cximage/CxImage.h"
