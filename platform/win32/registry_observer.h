#pragma once
// Sees the registry's value writes as they happen, so that a test can tell
// where among other events a program wrote its settings.

#include "platform/win32/registry.h"

// Told of each successful RegSetValueEx (W or A) after the value is stored, even one that left the value as it
// was: the root (HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER), the key's path below it with its names joined by '\'
// ("" for the root itself) and the value's name ("" for the default value).
typedef void (*RegistryWriteObserverFn)(HKEY root, const wchar_t* keyPath, const wchar_t* valueName, void* context);

// Installs (or with null removes) the write observer; returns the previous one.
RegistryWriteObserverFn SetRegistryWriteObserver(RegistryWriteObserverFn observer, void* context);
