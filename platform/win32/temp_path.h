#pragma once
// The folder for temporary files: $TMPDIR when it is set to a folder given
// in full (it starts with '/'), else the system's temporary folder, /tmp.
// The text always ends with '/'.

#include "platform/win32/win_types.h"

// Copies the folder with its terminator into `buffer` of `bufferLength` characters and returns its length without
// the terminator. When it does not fit, nothing is copied and the result is the length the buffer needs, terminator
// included. 0 when a null buffer is given a length.
DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);
