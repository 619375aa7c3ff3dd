#pragma once
// A plug-in registered for the host program in the registry a test uses (kestrova_test::RegistryFolder makes one
// of its own): the host's installation "5.0" named the most recent, and the plug-in's library named under its id
// there, so that the host loads it and no other.

#include <string>

#include "platform/rhino/rhinoSdk.h"
#include "platform/win32/registry.h"

namespace kestrova_test {

// Sets a text value of the key under HKEY_LOCAL_MACHINE, making the key when it is missing.
inline bool SetRegistryText(const std::string& path, const char* name, const std::string& text)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const bool set = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                                    static_cast<DWORD>(text.size())) == ERROR_SUCCESS;
    RegCloseKey(key);
    return set;
}

// Names `library` as the plug-in `id` of the installation "5.0", and that installation as the most recent.
inline bool RegisterHostPlugIn(const std::string& id, const std::string& library)
{
    const std::string installation = "5.0";
    return SetRegistryText(CRhinoPlugInManager::HostKey(), "MostRecent", installation) &&
           SetRegistryText(std::string(CRhinoPlugInManager::HostKey()) + "\\" + installation + "\\Plug-ins\\" + id,
                           "FileName", library);
}

} // namespace kestrova_test
