#pragma once
// Dialog templates as C++ data: a dialog's frame and its controls in dialog
// units, kept in a module's resources and found by module and id.

#include "platform/win32/win_types.h"

// One control of a dialog template.
struct DialogItemTemplate {
    LPCWSTR className; // a registered class: "Button", "Edit", "msctls_trackbar32", ...
    LPCWSTR text;      // caption or initial text; null for none
    DWORD style;       // WS_CHILD is added when the control is made
    DWORD exStyle;
    short x, y;   // dialog units from the dialog's client origin
    short cx, cy; // size in dialog units
    WORD id;      // control id
};

// A dialog template: the dialog's frame, then its controls in tab order.
struct DialogTemplate {
    UINT id;     // resource id
    DWORD style; // WS_* and DS_* styles of the dialog
    DWORD exStyle;
    short x, y;                      // dialog units from the owner's client origin (screen without owner)
    short cx, cy;                    // client size in dialog units
    LPCWSTR caption;                 // title; null for none
    LPCWSTR className;               // null: the standard dialog class
    const DialogItemTemplate* items; // the controls
    int itemCount;
};

// The template `id` of the module, or null when the module has none.
const DialogTemplate* FindResourceDialog(HINSTANCE module, UINT id);
