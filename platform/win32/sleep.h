#pragma once
// Pausing the calling thread.

#include "platform/win32/win_types.h"

// Suspends the calling thread for at least `milliseconds`; 0 gives up the rest of its time slice.
void Sleep(DWORD milliseconds);
