#pragma once
// Opening a document or an address the way the shell would. Only two kinds of target are opened: a file that
// exists, and an http, https or mailto address. On a desktop the target goes to xdg-open (see desktop_open.h);
// elsewhere one line "open: <target>" is printed on standard output. Nothing else runs: programs are never
// started, other schemes (file:, ftp:, javascript: ...) are refused.

#include "platform/win32/win_types.h"

// Answers below 33 are failures; the value is the reason (ERROR_FILE_NOT_FOUND, ERROR_INVALID_PARAMETER or this).
constexpr int SE_ERR_NOASSOC = 31; // a verb other than "open", or the desktop's opener could not be started

// Opens `file` with `verb` (null or "open"). `parameters` must be null or empty: no program is started with
// arguments. A relative file path is taken inside `directory` when one is given. The answer is a value above 32
// on success; otherwise ERROR_FILE_NOT_FOUND for a missing file or a refused target (anything but an existing
// file or an http, https or mailto address, or one holding control characters), ERROR_INVALID_PARAMETER for
// parameters, SE_ERR_NOASSOC for another verb or an opener that cannot start. `owner` and `show` (SW_*) do not
// change what is opened.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int show);

// The number an answer of ShellExecuteW stands for: above 32 on success, otherwise the reason.
INT_PTR ShellExecuteResult(HINSTANCE answer);
