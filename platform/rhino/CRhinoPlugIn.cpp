/*
 * Loads plug-in libraries named in the registry, checks them and runs the accepted plug-ins
 * through their life. LoadPlugInsFromRegistry passes each listed file to LoadPlugIn, where the
 * library's static constructors report their objects through Constructed while dlopen runs. Only
 * when every check has passed are its commands and its plug-in object registered. EnsureLoaded
 * then runs OnLoadPlugIn at once for a startup plug-in and otherwise when it is called later, and
 * UnloadPlugIns ends the loaded ones in reverse order. The manager's lists hold plain pointers to
 * objects owned by the libraries, so a plug-in's destructor has to take itself out of them.
 */
#include "platform/rhino/CRhinoPlugIn.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoCommand.h"
#include "platform/rhino/CRhinoCommandTable.h"
#include "platform/rhino/CRhinoMainFrame.h"
#include "platform/rhino/CRhinoProfileContext.h"
#include "platform/win32/registry.h"
#include "platform/win32/wide_text.h"

namespace {

constexpr char kHostKey[] = "Software\\McNeel\\Rhinoceros\\4.0";
constexpr char kDefaultInstallation[] = "4.0";

// Text that cannot be converted from UTF-8 gives an empty string, not an error.
std::wstring wide(const std::string& text)
{
    std::wstring out;
    if (!WideFromUtf8(text, out)) out.clear();
    return out;
}

// A text value of the key (REG_SZ), or false.
bool readText(HKEY key, const char* name, std::string& text)
{
    // The first query asks only for type and size, so a value that is not REG_SZ is turned down
    // before any buffer is made.
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) return false;
    std::string bytes(size + 1, '\0');
    DWORD capacity = size;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(bytes.data()), &capacity) != ERROR_SUCCESS)
        return false;
    // The second query may report another length than the first, so the text is cut to the smaller
    // of the two.
    bytes.resize(std::min<std::size_t>(capacity, size));
    // The stored text may or may not end with its terminator.
    while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    text = bytes;
    return true;
}

// Keeps the trailing slash: "/opt/tools/a.so" gives "/opt/tools/", and a bare "a.so" gives "./".
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

} // namespace

CRhinoPlugIn::CRhinoPlugIn() { CRhinoPlugInManager::Manager().Constructed(this); }

// The main frame drops its references first, while the object is still in the manager's lists;
// after that no list holds the dying pointer.
CRhinoPlugIn::~CRhinoPlugIn()
{
    CRhinoMainFrame::ForgetPlugIn(this);
    CRhinoPlugInManager::Manager().Destroyed(this);
}

// Goes through the virtual PlugInName, so a plug-in that overrides only that one gets the same
// local name.
const wchar_t* CRhinoPlugIn::LocalPlugInName() const { return PlugInName(); }

CRhinoPlugIn::plug_in_type CRhinoPlugIn::PlugInType() const { return unknown_plugin_type; }

bool CRhinoPlugIn::OnLoadPlugIn() { return true; }

void CRhinoPlugIn::OnLoadPlugInErrorString(ON_wString&) {}

bool CRhinoPlugIn::ScaleDialogFont() { return false; }

void CRhinoPlugIn::OnSaveAllSettings() {}

void CRhinoPlugIn::OnUnloadPlugIn() {}

void CRhinoPlugIn::LoadProfile(const wchar_t*, CRhinoProfileContext&) {}

void CRhinoPlugIn::SaveProfile(const wchar_t*, CRhinoProfileContext&) {}

void CRhinoPlugIn::OnRegisterPlugIn(const wchar_t*) {}

const wchar_t* CRhinoPlugIn::GetMenuMessageString(HMENU, UINT) const { return nullptr; }

void CRhinoPlugIn::AddPagesToObjectPropertiesDialog(ON_SimpleArray<CPropertyPage*>&) {}

void* CRhinoPlugIn::GetPlugInObjectInterface(const ON_UUID&) { return nullptr; }

LRESULT CRhinoPlugIn::WindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

int CRhinoPlugIn::PlugInLoadTime() { return load_plugin_when_needed; }

bool CRhinoPlugIn::AddToPlugInHelpMenu() const { return false; }

bool CRhinoPlugIn::OnDisplayPlugInHelp() const { return false; }

void CRhinoPlugIn::OnInitPlugInMenuPopups(WPARAM, LPARAM) {}

bool CRhinoPlugIn::OnPlugInMenuCommand(WPARAM) { return false; }

bool CRhinoPlugIn::CallWriteDocument(const CRhinoFileWriteOptions&) { return false; }

bool CRhinoPlugIn::NoteWriteOptions(const CRhinoFileWriteOptions&) { return true; }

bool CRhinoPlugIn::WriteDocument(CRhinoDoc&, ON_BinaryArchive&, const CRhinoFileWriteOptions&) { return true; }

bool CRhinoPlugIn::ReadDocument(CRhinoDoc&, ON_BinaryArchive&, const CRhinoFileReadOptions&) { return true; }

const wchar_t* CRhinoPlugIn::GetPlugInFolder() const { return m_folder; }

const wchar_t* CRhinoPlugIn::GetPlugInRegistryKey() const { return m_registry_key; }

bool CRhinoPlugIn::IsLoaded() const { return m_loaded; }

CRhinoPlugIn::plug_in_type CRhinoUtilityPlugIn::PlugInType() const { return utility_plugin; }

const char* CRhinoPlugInManager::HostKey() { return kHostKey; }

CRhinoPlugInManager& CRhinoPlugInManager::Manager()
{
    // Never destroyed: plug-in objects of libraries leave it during exit.
    static CRhinoPlugInManager* manager = new CRhinoPlugInManager;
    return *manager;
}

void CRhinoPlugInManager::Constructed(CRhinoPlugIn* plugin)
{
    // An object constructed outside a load is not recorded, so it can never be accepted as a
    // library's plug-in.
    if (m_loading) m_constructed.push_back(plugin);
}

// Either list may lack the pointer, in which case its erase removes nothing.
void CRhinoPlugInManager::Destroyed(CRhinoPlugIn* plugin)
{
    m_plugins.erase(std::remove(m_plugins.begin(), m_plugins.end(), plugin), m_plugins.end());
    m_constructed.erase(std::remove(m_constructed.begin(), m_constructed.end(), plugin), m_constructed.end());
}

// The result is always false, so that a check can print its reason and leave LoadPlugIn in one
// return statement.
bool CRhinoPlugInManager::Refuse(const std::string& key_id, const std::string& reason)
{
    RhinoApp().Print("plug-in %s: %s\n", key_id.c_str(), reason.c_str());
    return false;
}

int CRhinoPlugInManager::LoadPlugInsFromRegistry()
{
    HKEY host = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kHostKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                        nullptr, &host, nullptr) != ERROR_SUCCESS) {
        RhinoApp().Print("plug-ins: the host key cannot be opened\n");
        return 0;
    }
    std::string installation;
    // A value that is missing, empty or of another type is replaced by the default and written
    // back. The length written leaves out the terminator, which readText accepts.
    if (!readText(host, "MostRecent", installation) || installation.empty()) {
        installation = kDefaultInstallation;
        RegSetValueExA(host, "MostRecent", 0, REG_SZ, reinterpret_cast<const BYTE*>(installation.data()),
                       static_cast<DWORD>(installation.size()));
    }
    RegCloseKey(host);

    // With the installation "4.0" this is the host key followed by \4.0\Plug-ins, so 4.0 occurs
    // twice in the path: once from the host key and once from the installation.
    const std::string listPath = std::string(kHostKey) + "\\" + installation + "\\Plug-ins";
    HKEY list = nullptr;
    // No list key simply means no plug-ins: the count is 0 and nothing is printed.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, listPath.c_str(), 0, KEY_READ, &list) != ERROR_SUCCESS) return 0;
    // The ids are gathered before any library is loaded. Plug-in code runs during LoadPlugIn, and
    // a key it added or removed would otherwise shift the enumeration's indexes.
    std::vector<std::string> ids;
    char name[512];
    for (DWORD index = 0; RegEnumKeyA(list, index, name, sizeof name) == ERROR_SUCCESS; ++index) ids.push_back(name);

    int accepted = 0;
    for (const std::string& id : ids) {
        HKEY key = nullptr;
        std::string fileName;
        if (RegOpenKeyExA(list, id.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            Refuse(id, "its key cannot be opened");
            continue;
        }
        const bool named = readText(key, "FileName", fileName);
        RegCloseKey(key);
        if (!named || fileName.empty()) {
            Refuse(id, "no FileName");
            continue;
        }
        if (LoadPlugIn(fileName, id, listPath + "\\" + id)) ++accepted;
    }
    RegCloseKey(list);
    return accepted;
}

// All refusals come before the first change to the command table or m_plugins, so a refused
// library leaves no command and no plug-in registered. A new check belongs above the loop that
// adds the commands.
bool CRhinoPlugInManager::LoadPlugIn(const std::string& file_name, const std::string& key_id,
                                     const std::string& registry_key)
{
    const ON_UUID keyId = ON_UuidFromString(key_id.c_str());
    if (ON_UuidIsNil(keyId)) return Refuse(key_id, "the key is not a plug-in id");
    struct stat info;
    if (stat(file_name.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return Refuse(key_id, "missing file " + file_name);

    // Whatever the library constructs while it loads is its own: its plug-in objects and its commands.
    CRhinoCommandTable& commands = CRhinoCommandTable::Table();
    // Collecting must be on before dlopen, because the library's static constructors run inside
    // that call.
    m_loading = true;
    m_constructed.clear();
    commands.BeginCollecting();
    // RTLD_NOW makes an unresolved function fail here instead of at its first call. RTLD_LOCAL
    // keeps the libraries apart, since each exports the same declaration names.
    void* library = dlopen(file_name.c_str(), RTLD_NOW | RTLD_LOCAL);
    std::vector<CRhinoCommand*> collected = commands.EndCollecting();
    std::vector<CRhinoPlugIn*> plugins;
    // The swap also empties the member, and it is done before the result of dlopen is looked at,
    // so a failed load leaves no collecting state behind.
    plugins.swap(m_constructed);
    m_loading = false;
    // A library is never closed, refused or not: its objects may already be known elsewhere.
    if (!library) {
        const char* error = dlerror();
        return Refuse(key_id, std::string("cannot be loaded: ") + (error ? error : "unknown error"));
    }

    using VersionFunction = int (*)();
    const auto version = reinterpret_cast<VersionFunction>(dlsym(library, "RhinoPlugInSdkVersion"));
    const auto release = reinterpret_cast<VersionFunction>(dlsym(library, "RhinoPlugInSdkServiceRelease"));
    if (!version || !release) return Refuse(key_id, "no declaration exports");
    // Both numbers must match exactly; an older or a newer SDK is refused alike.
    if (version() != RHINO_PLUG_IN_SDK_VERSION || release() != RHINO_PLUG_IN_SDK_VERSION)
        return Refuse(key_id, "SDK version " + std::to_string(version()) + ", service release " +
                                  std::to_string(release()) + ", not " + std::to_string(RHINO_PLUG_IN_SDK_VERSION));
    // A library that is already open runs no constructors again, so the same file listed under a
    // second id ends here with 0 objects.
    if (plugins.size() != 1) return Refuse(key_id, std::to_string(plugins.size()) + " plug-in objects, not 1");
    CRhinoPlugIn* plugin = plugins.front();
    if (plugin->PlugInID() != keyId)
        return Refuse(key_id, "its plug-in id " + ON_UuidToString(plugin->PlugInID()) + " is not the key's");
    if (Find(keyId)) return Refuse(key_id, "a plug-in with this id is loaded already");
    // Each command's two names are compared, ignoring case, with the table and with both names of
    // the library's earlier commands. Only k < i is looked at, so a command's English and local
    // names may be equal.
    for (std::size_t i = 0; i < collected.size(); ++i) {
        CRhinoCommand* command = collected[i];
        const wchar_t* names[2] = {command->EnglishCommandName(), command->LocalCommandName()};
        for (const wchar_t* commandName : names) {
            bool taken = commands.NameTaken(commandName);
            for (std::size_t k = 0; k < i && !taken; ++k)
                taken = ON_wString(collected[k]->EnglishCommandName()).CompareNoCase(commandName) == 0 ||
                        ON_wString(collected[k]->LocalCommandName()).CompareNoCase(commandName) == 0;
            if (taken)
                return Refuse(key_id, "command name " + Utf8FromWide(commandName ? commandName : L"") + " is taken");
        }
        if (commands.Find(command->CommandUUID())) return Refuse(key_id, "a command id is taken");
    }

    // The owner is set before the command enters the table, so a command found there already has
    // its plug-in.
    for (CRhinoCommand* command : collected) {
        command->m_plugin = plugin;
        commands.Add(command);
    }
    // Folder and key are filled in before OnRegisterPlugIn, which may ask for them, and m_accepted
    // before EnsureLoaded, which turns down a plug-in without it.
    plugin->m_folder = wide(folderOf(file_name));
    plugin->m_registry_key = wide(registry_key);
    plugin->m_accepted = true;
    m_plugins.push_back(plugin);
    plugin->OnRegisterPlugIn(plugin->GetPlugInRegistryKey());
    // The result is not used: a plug-in whose OnLoadPlugIn fails here still counts as accepted and
    // keeps its commands in the table.
    if (plugin->PlugInLoadTime() == CRhinoPlugIn::load_plugin_at_startup) EnsureLoaded(*plugin);
    return true;
}

bool CRhinoPlugInManager::EnsureLoaded(CRhinoPlugIn& plugin)
{
    if (plugin.m_loaded) return true;
    // A failure is remembered, so OnLoadPlugIn is not tried again. The load time is asked on each
    // call until the plug-in is loaded.
    if (plugin.m_load_failed || !plugin.m_accepted || plugin.PlugInLoadTime() == CRhinoPlugIn::load_plugin_disabled)
        return false;
    if (plugin.OnLoadPlugIn()) {
        // Set before LoadProfile, so that IsLoaded is already true there and a nested EnsureLoaded
        // returns at once.
        plugin.m_loaded = true;
        CRhinoProfileContext profile;
        plugin.LoadProfile(plugin.GetPlugInRegistryKey(), profile);
        return true;
    }
    // It stays unloaded for the rest of the run; its commands answer failure.
    plugin.m_load_failed = true;
    ON_wString why;
    plugin.OnLoadPlugInErrorString(why);
    RhinoApp().Print(L"plug-in %s: OnLoadPlugIn failed%ls%ls\n", ON_UuidToString(plugin.PlugInID()).c_str(),
                     why.IsEmpty() ? L"" : L": ", why.Array());
    return false;
}

void CRhinoPlugInManager::UnloadPlugIns()
{
    for (auto it = m_plugins.rbegin(); it != m_plugins.rend(); ++it) {
        // Accepted plug-ins that were never loaded get neither SaveProfile nor OnUnloadPlugIn.
        // Clearing the flag below makes a second call pass over those already unloaded.
        if (!(*it)->m_loaded) continue;
        CRhinoProfileContext profile;
        (*it)->SaveProfile((*it)->GetPlugInRegistryKey(), profile);
        (*it)->OnUnloadPlugIn();
        (*it)->m_loaded = false;
    }
}

const std::vector<CRhinoPlugIn*>& CRhinoPlugInManager::PlugIns() const { return m_plugins; }

CRhinoPlugIn* CRhinoPlugInManager::Find(const ON_UUID& id) const
{
    for (CRhinoPlugIn* plugin : m_plugins)
        if (plugin->PlugInID() == id) return plugin;
    return nullptr;
}
