#pragma once
// The plug-in's resource module: the texts of its message string ids.

#include "platform/win32/resource_strings.h"

// The plug-in's resource module, for LoadStringW and AfxSetResourceHandle.
HINSTANCE KestrovaResources();
