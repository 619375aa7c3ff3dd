#pragma once
// File-name position inside a path.

// ---- Paths ----
// Index of the first character after the last backslash or slash of a zero-terminated path; 0 when none (or null).
int FIOFileNameIndex(const wchar_t* path);
