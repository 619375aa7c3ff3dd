#pragma once
// Plug-ins of the host. A plug-in library holds exactly one plug-in object,
// made statically: its base constructor registers it while the host loads the
// library, as commands register themselves. The host reads the plug-ins to
// load from the registry (CRhinoPlugInManager), checks the library's
// declaration exports, and calls OnLoadPlugIn at start (load time 1) or before
// the plug-in's first command; OnUnloadPlugIn when it exits.

#include <string>
#include <vector>

#include "platform/opennurbs/ON_UUID.h"
#include "platform/opennurbs/ON_wString.h"
#include "platform/win32/win_types.h"

class CRhinoDoc;
class CRhinoProfileContext;
class CPropertyPage;
class ON_BinaryArchive;
template <class T>
class ON_SimpleArray;

// The SDK version a plug-in library must declare (both exports).
constexpr int RHINO_PLUG_IN_SDK_VERSION = 200612060;

// Options of a document write, read by number: 0 selected objects only, 6 geometry only, 7 a version-3 file.
class CRhinoFileWriteOptions {
public:
    bool Mode(int mode) const { return mode >= 0 && mode < 32 && (m_modes & (1u << mode)) != 0; }
    void SetMode(int mode, bool on)
    {
        if (mode < 0 || mode >= 32) return;
        if (on)
            m_modes |= 1u << mode;
        else
            m_modes &= ~(1u << mode);
    }

private:
    unsigned int m_modes = 0;
};

// Options of a document read, by number: 1 an Open, 2 from a template; a merge sets neither.
class CRhinoFileReadOptions {
public:
    bool Mode(int mode) const { return mode >= 0 && mode < 32 && (m_modes & (1u << mode)) != 0; }
    void SetMode(int mode, bool on)
    {
        if (mode < 0 || mode >= 32) return;
        if (on)
            m_modes |= 1u << mode;
        else
            m_modes &= ~(1u << mode);
    }

private:
    unsigned int m_modes = 0;
};

class CRhinoPlugIn {
public:
    enum plug_in_type : int {
        unknown_plugin_type = 0,
        render_plugin = 1,
        file_import_plugin = 2,
        file_export_plugin = 4,
        digitizer_plugin = 8,
        utility_plugin = 16,
    };
    enum plug_in_load_time : int {
        load_plugin_disabled = 0,
        load_plugin_at_startup = 1,
        load_plugin_when_needed = 2,
    };

    // Registers the object with the load in progress.
    CRhinoPlugIn();
    virtual ~CRhinoPlugIn();
    CRhinoPlugIn(const CRhinoPlugIn&) = delete;
    CRhinoPlugIn& operator=(const CRhinoPlugIn&) = delete;

    virtual ON_UUID PlugInID() const = 0;
    virtual const wchar_t* PlugInName() const = 0;
    // The name unless overridden.
    virtual const wchar_t* LocalPlugInName() const;
    virtual const wchar_t* PlugInVersion() const = 0;
    // unknown_plugin_type here.
    virtual plug_in_type PlugInType() const;
    // True here.
    virtual bool OnLoadPlugIn();
    // Says why OnLoadPlugIn failed; nothing here.
    virtual void OnLoadPlugInErrorString(ON_wString& error);
    // False here: dialogs keep their fonts.
    virtual bool ScaleDialogFont();
    // Nothing here.
    virtual void OnSaveAllSettings();
    // Nothing here.
    virtual void OnUnloadPlugIn();
    // Reads the plug-in's settings from its profile section (its registry key, in the user's registry) right
    // after it loads; nothing here.
    virtual void LoadProfile(const wchar_t* section, CRhinoProfileContext& context);
    // Writes them when the host unloads the plug-in, before OnUnloadPlugIn; nothing here.
    virtual void SaveProfile(const wchar_t* section, CRhinoProfileContext& context);
    // Told the registry key the host accepted the plug-in under, before it loads; nothing here.
    virtual void OnRegisterPlugIn(const wchar_t* registry_key);
    // Load when needed (2) here.
    virtual int PlugInLoadTime();
    // False here: no entry in the help menu.
    virtual bool AddToPlugInHelpMenu() const;
    // False here.
    virtual bool OnDisplayPlugInHelp() const;
    // Called when one of the plug-in's menus opens (WM_INITMENUPOPUP's parameters); nothing here.
    virtual void OnInitPlugInMenuPopups(WPARAM wparam, LPARAM lparam);
    // A command of the plug-in's menu; false here: the command is not the plug-in's.
    virtual bool OnPlugInMenuCommand(WPARAM wparam);
    // The status-bar prompt of an item of the plug-in's menu, shown while it is chosen; null here (none).
    virtual const wchar_t* GetMenuMessageString(HMENU menu, UINT command_id) const;
    // False here: no document chunk.
    virtual bool CallWriteDocument(const CRhinoFileWriteOptions& options);
    // True here.
    virtual bool NoteWriteOptions(const CRhinoFileWriteOptions& options);
    // True here (an empty chunk).
    virtual bool WriteDocument(CRhinoDoc& doc, ON_BinaryArchive& archive, const CRhinoFileWriteOptions& options);
    // True here (the chunk is skipped).
    virtual bool ReadDocument(CRhinoDoc& doc, ON_BinaryArchive& archive, const CRhinoFileReadOptions& options);
    // Pages the plug-in adds to the object properties dialog; none here.
    virtual void AddPagesToObjectPropertiesDialog(ON_SimpleArray<CPropertyPage*>& pages);
    // An interface of the plug-in's objects by its id, for other plug-ins; null here.
    virtual void* GetPlugInObjectInterface(const ON_UUID& interface_id);
    // Sees every message to the main frame before the frame handles it; 0 here (the answer is not used).
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    // The library's folder with a trailing '/'; empty for a plug-in the host did not load.
    const wchar_t* GetPlugInFolder() const;
    // The registry key the host found the plug-in under (host key\<installation>\Plug-ins\<id>).
    const wchar_t* GetPlugInRegistryKey() const;
    // True once OnLoadPlugIn succeeded.
    bool IsLoaded() const;
    // Adds the pop-up at `index` of `menu`, under its text there, to the end of the main frame's menu bar; its
    // commands and openings then come to this plug-in. False without a main frame or such a pop-up.
    bool InsertPlugInMenuToRhinoMenu(HMENU menu, int index);
    // Takes the pop-up out of the main frame's menu bar (the menu itself is kept); false when it is not there.
    bool RemovePlugInMenuFromRhino(HMENU popup);

private:
    friend class CRhinoPlugInManager;
    ON_wString m_folder;
    ON_wString m_registry_key;
    bool m_loaded = false;
    bool m_load_failed = false;
    bool m_accepted = false;
};

// A utility plug-in: adds commands and tools, nothing else.
class CRhinoUtilityPlugIn : public CRhinoPlugIn {
public:
    // utility_plugin.
    plug_in_type PlugInType() const override;
};

// The plug-ins the host loaded, in load order.
class CRhinoPlugInManager {
public:
    // The host's key in HKEY_LOCAL_MACHINE; the installation's name is its value "MostRecent".
    static const char* HostKey();
    // The manager of the process.
    static CRhinoPlugInManager& Manager();

    // Makes sure the host key and its "MostRecent" value exist, then loads every plug-in listed under
    // <host key>\<MostRecent>\Plug-ins (a refused one prints "plug-in <id>: <reason>" and the others go on).
    // The number accepted.
    int LoadPlugInsFromRegistry();
    // Loads one library for the key's id and registry key; true when accepted (see the refusals above).
    bool LoadPlugIn(const std::string& file_name, const std::string& key_id, const std::string& registry_key);
    // Runs OnLoadPlugIn unless it ran; false when it failed (now or before) or loading is disabled.
    bool EnsureLoaded(CRhinoPlugIn& plugin);
    // OnUnloadPlugIn of every loaded plug-in, newest first. Libraries stay open.
    void UnloadPlugIns();
    // The accepted plug-ins, in load order.
    const std::vector<CRhinoPlugIn*>& PlugIns() const;
    // The accepted plug-in with the id, or null.
    CRhinoPlugIn* Find(const ON_UUID& id) const;

    // Called by the plug-in base: registration during a load, and leaving when destroyed.
    void Constructed(CRhinoPlugIn* plugin);
    void Destroyed(CRhinoPlugIn* plugin);

private:
    bool Refuse(const std::string& key_id, const std::string& reason);

    std::vector<CRhinoPlugIn*> m_plugins;
    std::vector<CRhinoPlugIn*> m_constructed;
    bool m_loading = false;
};

// The declaration exports of a plug-in library: both SDK version numbers.
#define RHINO_PLUG_IN_DECLARE                                                                                          \
    extern "C" __attribute__((visibility("default"))) int RhinoPlugInSdkVersion()                                      \
    {                                                                                                                  \
        return RHINO_PLUG_IN_SDK_VERSION;                                                                              \
    }                                                                                                                  \
    extern "C" __attribute__((visibility("default"))) int RhinoPlugInSdkServiceRelease()                               \
    {                                                                                                                  \
        return RHINO_PLUG_IN_SDK_VERSION;                                                                              \
    }

// One of the library's developer texts, exported under its name (RhinoPlugInDeveloperOrganization, ...).
#define RHINO_PLUG_IN_TEXT(export_name, text)                                                                          \
    extern "C" __attribute__((visibility("default"))) const wchar_t* export_name() { return text; }
