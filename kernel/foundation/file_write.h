#pragma once
// Named files the kernel writes, by the rule every file the programs write
// follows (platform/win32/file_access.h): a regular file, or a name not there
// yet, is replaced whole, so that a failure leaves the old file as it was; a
// character device or a FIFO is written in place; anything else is refused.

#include <cstdio>
#include <functional>

// Writes the file `fileName` names through `write`, which prints into the stream it is given and returns a
// status. KRT_OK when all was written and put in place; else the status `write` failed with, `openFailure` when
// the file could not be opened (no name, a missing folder, a socket, a FIFO that no program reads), or
// KRT_ERR_WRITE_TEXT when a write or the replacement failed.
int KRTWriteFile(const wchar_t* fileName, int openFailure, const std::function<int(std::FILE*)>& write);
