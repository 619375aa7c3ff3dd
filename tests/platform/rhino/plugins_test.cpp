// Plug-ins loaded from the registry: what is accepted, what is refused and why.

#include <dlfcn.h>

#include <cmath>
#include <string>

#include "platform/win32/error_codes.h"
#include "platform/win32/registry.h"
#include "registry_folder.h"
#include "rhino_test_support.h"

namespace {

// One registry key to write and the outcome expected of it. The same table drives both the
// registration and the checks, so a new case needs only a new row.
struct Entry {
    const char* key_id;  // the registry key's name
    const char* file;    // the library in the test plug-in folder
    const char* refusal; // a piece of the refusal line, or null when the plug-in is accepted
};

// Must run after the host key exists, since the installation name is part of the path. A failed
// ASSERT returns from this helper alone, so the calling test records the failure but carries on.
void registerPlugIn(const std::string& installation, const Entry& entry)
{
    const std::string path =
        std::string(CRhinoPlugInManager::HostKey()) + "\\" + installation + "\\Plug-ins\\" + entry.key_id;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const std::string file = std::string(KESTROVA_TEST_PLUGINS) + "/" + entry.file;
    ASSERT_EQ(RegSetValueExA(key, "FileName", 0, REG_SZ, reinterpret_cast<const BYTE*>(file.data()),
                             static_cast<DWORD>(file.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Counts overlapping occurrences, because each search resumes one character after the last hit:
// "aa" is found twice in "aaa". An empty piece would count the text's length plus one.
int count(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

TEST(PlugIns, LoadedFromTheRegistryOrRefusedOneLineEach)
{
    kestrova_test::RegistryFolder registry;
    // The first row must stay first: the checks below take it as entries[0], and its command is
    // the one whose name the last row's plug-in finds taken.
    const Entry entries[] = {
        {"3C7A5E21-9B4D-4F60-8E1A-2D3C4B5A6F70", "test_plugin_good.so", nullptr},
        {"4D8B6F32-AC5E-4071-9F2B-3E4D5C6B7A81", "test_plugin_second.so", nullptr},
        {"11111111-2222-4333-8444-555555555555", "no_such_plugin.so", "missing file"},
        {"5E9C7A43-BD6F-4182-A03C-4F5E6D7C8B92", "test_plugin_noexports.so", "no declaration exports"},
        {"6FAD8B54-CE7A-4293-B14D-506F7E8D9CA3", "test_plugin_oldsdk.so", "SDK version 200612059"},
        {"22222222-3333-4444-8555-666666666666", "test_plugin_otherid.so", "is not the key's"},
        {"8BCFAD76-EA9C-44B5-936F-728B9AAFBEC5", "test_plugin_twoobjects.so", "2 plug-in objects"},
        {"9CD0BE87-FBAD-45C6-A470-839CABB0CFD6", "test_plugin_takenname.so", "command name TestPlugInCommand is taken"},
    };
    // The registry holds no host key yet: loading makes it, with its installation name.
    testing::internal::CaptureStdout();
    EXPECT_EQ(CRhinoPlugInManager::Manager().LoadPlugInsFromRegistry(), 0);
    // Dropped, so that the counts below see the output of the second pass alone.
    testing::internal::GetCapturedStdout();
    HKEY host = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, CRhinoPlugInManager::HostKey(), 0, KEY_READ, &host), ERROR_SUCCESS);
    char installation[64] = {};
    // One byte less than the zero-filled buffer, so the name stays terminated even if the stored
    // value fills the space or carries no terminating zero.
    DWORD size = sizeof installation - 1, type = 0;
    ASSERT_EQ(RegQueryValueExA(host, "MostRecent", nullptr, &type, reinterpret_cast<LPBYTE>(installation), &size),
              ERROR_SUCCESS);
    RegCloseKey(host);
    for (const Entry& entry : entries) registerPlugIn(installation, entry);

    testing::internal::CaptureStdout();
    // Two rows have a null refusal; the other six must not add to the count.
    EXPECT_EQ(CRhinoPlugInManager::Manager().LoadPlugInsFromRegistry(), 2);
    const std::string said = testing::internal::GetCapturedStdout();

    for (const Entry& entry : entries) {
        // The colon is what marks a refusal. An accepted plug-in prints "test plug-in <id> loads
        // from", which also contains "plug-in <id>", so without the colon its count could not be
        // 0.
        const std::string line = std::string("plug-in ") + entry.key_id + ": ";
        if (!entry.refusal) {
            EXPECT_EQ(count(said, line), 0) << said;
            EXPECT_NE(CRhinoPlugInManager::Manager().Find(ON_UuidFromString(entry.key_id)), nullptr) << entry.file;
            continue;
        }
        EXPECT_EQ(count(said, line), 1) << entry.file << "\n" << said;
        const std::size_t at = said.find(line);
        ASSERT_NE(at, std::string::npos);
        // Cuts out this plug-in's line alone, so that a reason printed for another plug-in cannot
        // satisfy the check. Without a line end the rest of the text is taken.
        const std::string refusal = said.substr(at, said.find('\n', at) - at);
        EXPECT_NE(refusal.find(entry.refusal), std::string::npos) << refusal;
        EXPECT_EQ(CRhinoPlugInManager::Manager().Find(ON_UuidFromString(entry.key_id)), nullptr) << entry.file;
    }

    // Loaded at start, once, knowing its folder and key.
    const std::string loaded = "test plug-in 3C7A5E21-9B4D-4F60-8E1A-2D3C4B5A6F70 loads from ";
    EXPECT_EQ(count(said, loaded), 1) << said;
    const std::string expectedKey = std::string(CRhinoPlugInManager::HostKey()) + "\\" + installation +
                                    "\\Plug-ins\\3C7A5E21-9B4D-4F60-8E1A-2D3C4B5A6F70";
    // The plug-in prints its folder directly before " with key ", so this also checks that the
    // folder ends with a slash.
    EXPECT_NE(said.find(loaded + KESTROVA_TEST_PLUGINS + "/ with key " + expectedKey), std::string::npos) << said;
    CRhinoPlugIn* good = CRhinoPlugInManager::Manager().Find(ON_UuidFromString(entries[0].key_id));
    ASSERT_NE(good, nullptr);
    EXPECT_TRUE(good->IsLoaded());
    EXPECT_EQ(good->PlugInType(), CRhinoPlugIn::utility_plugin);

    // Its command runs; a refused plug-in's command is not in the table.
    testing::internal::CaptureStdout();
    EXPECT_EQ(RhinoApp().RunCommandByName(L"TestPlugInCommand"), CRhinoCommand::success);
    const std::string ran = testing::internal::GetCapturedStdout();
    EXPECT_NE(ran.find("test command runs"), std::string::npos);
    // OnLoadPlugIn prints "loads from" whenever it runs, so a count of 0 shows that running the
    // command did not call it again.
    EXPECT_EQ(count(ran, "loads from"), 0) << "loaded once";
    ASSERT_NE(RhinoApp().FindCommand(L"TestPlugInCommand"), nullptr);
    // The name belongs to the first plug-in, not to the refused one that wanted the same name.
    EXPECT_EQ(RhinoApp().FindCommand(L"TestPlugInCommand")->PlugIn(), good);
    EXPECT_EQ(RhinoApp().FindCommand(L"OldSdkCommand"), nullptr);
    EXPECT_EQ(RhinoApp().FindCommand(L"TwoObjectsCommand"), nullptr);
    // The command added a point to the document. A new document keeps it from the next test, which
    // expects to find no objects.
    RhinoApp().FileNew();
}

TEST(PlugIns, APlugInWhoseLoadFailsStaysUnloadedAndItsCommandsFail)
{
    const std::string file = std::string(KESTROVA_TEST_PLUGINS) + "/test_plugin_loadfails.so";
    const char* id = "ADE1CF98-0CBE-46D7-B581-94ADBCC1D0E7";
    testing::internal::CaptureStdout();
    // True although OnLoadPlugIn returns false in this variant: the result tells that the library
    // was accepted and the manager knows it, while IsLoaded below tells whether the hook
    // succeeded.
    EXPECT_TRUE(CRhinoPlugInManager::Manager().LoadPlugIn(file, id, "Software\\Test\\Plug-ins\\ADE1CF98"));
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find(std::string("plug-in ") + id + ": OnLoadPlugIn failed"), std::string::npos) << said;
    CRhinoPlugIn* plugin = CRhinoPlugInManager::Manager().Find(ON_UuidFromString(id));
    ASSERT_NE(plugin, nullptr);
    EXPECT_FALSE(plugin->IsLoaded());
    testing::internal::CaptureStdout();
    EXPECT_EQ(RhinoApp().RunCommandByName(L"LoadFailsCommand"), CRhinoCommand::failure);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("loads from"), std::string::npos) << "not tried again";
    // The command's first step is to add a point, so an empty document shows that its body never
    // ran.
    EXPECT_TRUE(RhinoApp().ActiveDoc()->Objects().empty());
}

// The profile goes through the user's registry under the plug-in's key: read after the load, written at the
// unload, and read back the same.
TEST(PlugIns, TheProfileRoundTripsThroughTheUsersRegistry)
{
    kestrova_test::RegistryFolder registry;
    const std::string file = std::string(KESTROVA_TEST_PLUGINS) + "/test_plugin_profile.so";
    const char* id = "C0F4F2BB-3FE0-490A-A8B4-C7D0EFF4A41A";
    // The same key as the narrow text given to LoadPlugIn below; the two must agree, or the seeded
    // count would not be the one the plug-in reads.
    const wchar_t* key = L"Software\\Test\\Plug-ins\\C0F4F2BB";
    CRhinoProfileContext profile;
    // Only the count is seeded. LoadProfile adds one to it, so 4 is printed as 5, and the absent
    // name and scale are printed as "(none)" and -1.
    ASSERT_TRUE(profile.SaveProfileInt(key, L"Loads", 4));

    testing::internal::CaptureStdout();
    ASSERT_TRUE(CRhinoPlugInManager::Manager().LoadPlugIn(file, id, "Software\\Test\\Plug-ins\\C0F4F2BB"));
    const std::string loaded = testing::internal::GetCapturedStdout();
    const std::string registered = std::string("plug-in ") + id + " registered under Software\\Test";
    const std::string read = std::string("profile of ") + id + ": loads 5, name (none), scale -1";
    ASSERT_NE(loaded.find(registered), std::string::npos) << loaded;
    ASSERT_NE(loaded.find(read), std::string::npos) << loaded;
    EXPECT_LT(loaded.find(registered), loaded.find("loads from")) << "registered before it loads";
    // Also catches a missing "loads from": find would then return npos, which the comparison above
    // accepts but this one does not.
    EXPECT_LT(loaded.find("loads from"), loaded.find(read)) << "the profile is read once it loaded";

    testing::internal::CaptureStdout();
    // SaveProfile writes m_loads as it stands, so the count read back below is 5 and not 6.
    CRhinoPlugInManager::Manager().UnloadPlugIns();
    testing::internal::GetCapturedStdout();
    int loads = 0;
    ON_wString name;
    double scale = 0.0;
    EXPECT_TRUE(profile.LoadProfileInt(key, L"Loads", &loads));
    EXPECT_EQ(loads, 5);
    EXPECT_TRUE(profile.LoadProfileString(key, L"Name", name));
    // An accented letter and quotation marks, which must survive the way into the registry and
    // back.
    EXPECT_EQ(name, ON_wString(L"Zo\u00eb \"quoted\""));
    EXPECT_TRUE(profile.LoadProfileDouble(key, L"Scale", &scale));
    // The sum is 0.30000000000000004, not the double nearest 0.3, so a value stored with too few
    // digits would fail here.
    EXPECT_EQ(scale, 0.1 + 0.2) << "a number reads back to the same double";
    // Missing entries and entries of another kind leave the value alone.
    EXPECT_FALSE(profile.LoadProfileInt(key, L"Name", &loads));
    EXPECT_EQ(loads, 5);
    EXPECT_FALSE(profile.LoadProfileString(key, L"Nothing", name));
    EXPECT_FALSE(profile.LoadProfileDouble(L"Software\\No\\Such\\Key", L"Scale", &scale));
    // Not a number is refused at the save, with false as the answer.
    EXPECT_FALSE(profile.SaveProfileDouble(key, L"Scale", std::nan("")));
    // It was the user's hive, not the machine's.
    HKEY machine = nullptr;
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Test\\Plug-ins\\C0F4F2BB", 0, KEY_READ, &machine),
              ERROR_SUCCESS);
}

} // namespace
