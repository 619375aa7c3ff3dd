// The plug-in itself in the host: Kestrova.rhp registered with the
// registration tool in a registry of the test's own, loaded by kestrova-host
// at its start, driven through its browser and menu, and its settings found
// in HKEY_CURRENT_USER after the host quit.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rhino/rhinoSdk.h"
#include "platform/win32/registry.h"
#include "registry_folder.h"

namespace {

constexpr const char* plugInId = "900B004D-582D-44B7-A17E-E9DC3504DCF0";

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct HostResult {
    int code = -1;
    std::string out, err;
};

class KestrovaInHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-plugin-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // The host makes its own key at its first start; the tool then registers the plug-in beside it.
        ASSERT_EQ(Host("").code, 0);
        const HostResult registered = Shell("\"" KESTROVA_REGISTER_PROGRAM "\" /i");
        ASSERT_EQ(registered.code, 0) << registered.err;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    HostResult Shell(const std::string& command)
    {
        const std::string line =
            command + " > \"" + (folder / "out.txt").string() + "\" 2> \"" + (folder / "err.txt").string() + "\"";
        const int status = std::system(line.c_str());
        HostResult run;
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadAll(folder / "out.txt");
        run.err = ReadAll(folder / "err.txt");
        return run;
    }
    // The host without an X display, running the script.
    HostResult Host(const std::string& script, const std::string& options = "")
    {
        std::ofstream(folder / "script.txt") << script;
        return Shell("env -u DISPLAY \"" KESTROVA_HOST_PROGRAM "\" --seed 3 " + options + " --script \"" +
                     (folder / "script.txt").string() + "\"");
    }
    // The plug-in's key below a hive: the host's key, its installation, the plug-in's id.
    static std::string PlugInKey()
    {
        HKEY host = nullptr;
        std::string installation = "4.0";
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, CRhinoPlugInManager::HostKey(), 0, KEY_READ, &host) == ERROR_SUCCESS) {
            char text[256] = {};
            DWORD size = sizeof text - 1;
            if (RegQueryValueExA(host, "MostRecent", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) ==
                ERROR_SUCCESS)
                installation.assign(text, size);
            RegCloseKey(host);
        }
        return std::string(CRhinoPlugInManager::HostKey()) + "\\" + installation + "\\Plug-ins\\" + plugInId;
    }
    // A DWORD setting of the plug-in in the user's registry, or -1 when it is missing.
    static long long UserSetting(const std::string& section, const char* name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, (PlugInKey() + "\\" + section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return -1;
        DWORD value = 0, size = sizeof value, type = 0;
        const bool read = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                              ERROR_SUCCESS &&
                          type == REG_DWORD;
        RegCloseKey(key);
        return read ? static_cast<long long>(value) : -1;
    }
    static bool SetUserSetting(const std::string& section, const char* name, DWORD value)
    {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, (PlugInKey() + "\\" + section).c_str(), 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        const bool set =
            RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) == ERROR_SUCCESS;
        RegCloseKey(key);
        return set;
    }

    kestrova_test::RegistryFolder registry;
    std::filesystem::path folder;
};

// Registered by the tool, the plug-in loads at the host's start with its browser, its menu and its command; the
// browser's Project Setup button makes a workspace listed in the Projects tree with the phantom box over it; at
// the host's end the settings are in the user's registry.
TEST_F(KestrovaInHost, LoadsWithBrowserMenuAndCommandAndWritesItsSettingsAtTheEnd)
{
    EXPECT_EQ(UserSetting("Settings", "GettingStartedKES"), -1) << "no settings before the first run";
    const HostResult run = Host("Kestrova\n"
                         "Menu \"Kestrova\"\n"
                         "window \"Kestrova Browser\"\n"
                         "click 33001\n"
                         "window \" Project Setup \"\n"
                         "set 6002 5\nset 6003 10\nset 6004 2\n"
                         "click Generate\n"
                         "List\n"
                         "window \"Kestrova Browser\"\n"
                         "hover 6001 \"Projects/ Project Setup \"\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("plug-in "), std::string::npos) << "nothing refused or failed: " << run.out;
    EXPECT_NE(run.out.find("[x] Browser\n-\n[ ] Getting Started\n[ ] Help Topics\n-\n[ ] Website\n-\n[ ] Unload\n"
                           "[ ] About ...\n"),
              std::string::npos)
        << run.out;

    // The one object in the document is the phantom box, over the 10 x 5 workspace at the origin.
    const std::regex boxLine(R"((\d+)  \((\S+) (\S+) (\S+)\) \((\S+) (\S+) (\S+)\) layer "Default")");
    std::smatch box;
    ASSERT_TRUE(std::regex_search(run.out, box, boxLine)) << run.out;
    EXPECT_NE(run.out.find("1 objects"), std::string::npos) << run.out;
    EXPECT_LE(std::stod(box[2]), 0.0);
    EXPECT_LE(std::stod(box[3]), 0.0);
    EXPECT_GE(std::stod(box[5]), 10.0);
    EXPECT_GE(std::stod(box[6]), 5.0);

    // Written at the end, read back at the next start: the start-up value and one the setup kept.
    EXPECT_EQ(UserSetting("Settings", "GettingStartedKES"), 1);
    EXPECT_NE(ReadAll(registry.Hive("HKEY_CURRENT_USER")).find("GettingStartedKES"), std::string::npos);
}

// The welcome window opens at the start only when the stored start-up value is 0, and then without holding the
// host: the script goes on while it is open.
TEST_F(KestrovaInHost, TheWelcomeWindowOpensAtTheStartOnlyWhenAskedFor)
{
    HostResult run = Host("Kestrova\nwindow 6006\n");
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_NE(run.err.find("window: no visible window 6006"), std::string::npos) << run.err;

    ASSERT_TRUE(SetUserSetting("Settings", "GettingStartedKES", 1));
    run = Host("window 6006\n");
    EXPECT_NE(run.err.find("window: no visible window 6006"), std::string::npos) << run.err;

    ASSERT_TRUE(SetUserSetting("Settings", "GettingStartedKES", 0));
    run = Host("window 6006\nKestrova\nclose\n");
    EXPECT_EQ(run.code, 0) << run.out << run.err;
}

} // namespace
