#pragma once
// The plug-in's cursors.

#include "platform/win32/resource_strings.h"

// Every cursor of the plug-in.
extern const ResourceCursor kestrovaCursors[];
extern const int kestrovaCursorCount;
