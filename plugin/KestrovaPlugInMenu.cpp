// The plug-in object's menu items that reach beyond the browser: the removal
// of the host's registration (Unload).

#include "platform/mfc/afx_message_box.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/win32/message_box.h"
#include "platform/win32/wide_text.h"
#include "plugin/KestrovaPlugIn.h"
#include "register/HostRegistration.h"

namespace {

constexpr UINT IDS_REGISTRY_ENTRY_ERROR = 62632;
constexpr UINT IDS_REGISTRY_READ_ERROR = 62633;

// The registry cannot be read: nothing is deleted.
int unreadableRegistry()
{
    AfxMessageBox(IDS_REGISTRY_READ_ERROR, MB_OK | MB_ICONSTOP);
    return 1;
}

} // namespace

int CKestrovaPlugIn::RemoveRegistration()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    HKEY machine = nullptr;
    if (!RetryRegistryStep([&] { return RegConnectRegistryW(nullptr, HKEY_LOCAL_MACHINE, &machine); }))
        return unreadableRegistry();
    // Only read: what the plug-in deletes it opens on its own, below.
    HKEY host = nullptr;
    if (!RetryRegistryStep([&] { return RegOpenKeyExA(machine, kHostKey, 0, KEY_READ, &host); })) {
        RegCloseKey(machine);
        return unreadableRegistry();
    }
    MostRecentValue mostRecent;
    const bool read = RetryRegistryStep([&] { return QueryMostRecent(host, mostRecent); });
    RegCloseKey(host);
    // A "MostRecent" that names no one installation (empty, not text, a path) would lead the deletion elsewhere.
    std::string installation;
    if (!read || !InstallationName(mostRecent, installation)) {
        RegCloseKey(machine);
        return unreadableRegistry();
    }
    std::wstring key;
    if (!WideFromUtf8(PlugInRegistrationKey(installation), key)) {
        RegCloseKey(machine);
        return unreadableRegistry();
    }
    DeleteRegistryTree(key.c_str(), nullptr, machine);
    RegCloseKey(machine);
    return 0;
}

bool CKestrovaPlugIn::DeleteRegistryTree(LPCWSTR subKey, LPCWSTR valueName, HKEY parent)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const std::string key = Utf8FromWide(subKey != nullptr ? subKey : L"");
    const std::string value = valueName != nullptr ? Utf8FromWide(valueName) : std::string();
    const TreeDeletion outcome =
        DeleteRegistryKeyTree(key.c_str(), valueName != nullptr ? value.c_str() : nullptr, parent);
    if (outcome == TreeDeletion::notOpened || outcome == TreeDeletion::notDeleted)
        AfxMessageBox(IDS_REGISTRY_ENTRY_ERROR, MB_OK | MB_ICONSTOP);
    return outcome == TreeDeletion::deleted;
}
