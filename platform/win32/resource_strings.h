#pragma once
// Module resources: a module's string table and dialog templates, and
// LoadStringW reading from the table.

#include "platform/win32/dialog_template.h"
#include "platform/win32/win_types.h"

// One string of a string table.
struct ResourceString {
    UINT id;
    LPCWSTR text;
};

// The resources of one module: its string table, sorted by id, and its dialog templates.
struct ResourceModule {
    const ResourceString* strings;
    int count;
    const DialogTemplate* dialogs = nullptr;
    int dialogCount = 0;
};

// The text of a string id in the module, or null when it has none.
LPCWSTR FindResourceString(HINSTANCE module, UINT id);
// Copies the string of `id` into `buffer` (cut to `bufferSize` - 1 characters, terminated);
// returns the characters copied, 0 when the module has no such string.
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int bufferSize);
