#pragma once
// A plug-in's profile: named values in sections, kept in the user's registry
// (HKEY_CURRENT_USER). A section is a key path, normally the plug-in's own
// registry key; strings are REG_SZ, integers REG_DWORD, numbers REG_SZ text
// that reads back to the same double.

#include "platform/opennurbs/ON_wString.h"

class CRhinoProfileContext {
public:
    // False when the key cannot be made or written.
    bool SaveProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* value) const;
    bool SaveProfileInt(const wchar_t* section, const wchar_t* entry, int value) const;
    bool SaveProfileDouble(const wchar_t* section, const wchar_t* entry, double value) const;
    // False, the value untouched, when the entry is missing or of another kind.
    bool LoadProfileString(const wchar_t* section, const wchar_t* entry, ON_wString& value) const;
    bool LoadProfileInt(const wchar_t* section, const wchar_t* entry, int* value) const;
    bool LoadProfileDouble(const wchar_t* section, const wchar_t* entry, double* value) const;
};
