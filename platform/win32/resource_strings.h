#pragma once
// Module resources as far as strings go: a module's string table, and
// LoadStringW reading from it.

#include "platform/win32/win_types.h"

// One string of a string table.
struct ResourceString {
    UINT id;
    LPCWSTR text;
};

// The resources of one module: its string table, sorted by id.
struct ResourceModule {
    const ResourceString* strings;
    int count;
};

// The text of a string id in the module, or null when it has none.
LPCWSTR FindResourceString(HINSTANCE module, UINT id);
// Copies the string of `id` into `buffer` (cut to `bufferSize` - 1 characters, terminated);
// returns the characters copied, 0 when the module has no such string.
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int bufferSize);
