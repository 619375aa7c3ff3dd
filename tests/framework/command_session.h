#pragma once
// The command framework in the host: a session folder and a registry naming
// the command plug-in (tests/framework/plugin) as kestrova-host's only
// plug-in, a script run in the host without a display, and its output read
// back line by line.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rhino/rhinoSdk.h"
#include "platform/win32/registry.h"
#include "registry_folder.h"

#if defined(KESTROVA_HOST_PROGRAM) && defined(KESTROVA_COMMAND_PLUGIN)

namespace command_test {

inline constexpr char kPlugInId[] = "5B1C9E2A-7D34-4F8B-9A61-680000000000";

struct HostRun {
    int code = -1;
    std::string out, err;

    // The printed lines that start with one of the prefixes, in order, whole.
    std::vector<std::string> Lines(const std::vector<std::string>& prefixes) const
    {
        std::vector<std::string> found;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            for (const std::string& prefix : prefixes)
                if (line.rfind(prefix, 0) == 0) {
                    found.push_back(line);
                    break;
                }
        return found;
    }
};

class CommandSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-commands-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        const char* installation = "5.0";
        ASSERT_TRUE(setText(CRhinoPlugInManager::HostKey(), "MostRecent", installation));
        const std::string path =
            std::string(CRhinoPlugInManager::HostKey()) + "\\" + installation + "\\Plug-ins\\" + kPlugInId;
        ASSERT_TRUE(setText(path, "FileName", KESTROVA_COMMAND_PLUGIN));
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Runs the script in the host without an X display.
    HostRun Host(const std::string& script)
    {
        std::ofstream(folder / "session.txt") << script;
        const std::string command = "env -u DISPLAY \"" KESTROVA_HOST_PROGRAM "\" --seed 5 --script \"" +
                                    (folder / "session.txt").string() + "\" > \"" + (folder / "out.txt").string() +
                                    "\" 2> \"" + (folder / "err.txt").string() + "\"";
        const int status = std::system(command.c_str());
        HostRun run;
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = read(folder / "out.txt");
        run.err = read(folder / "err.txt");
        return run;
    }

    kestrova_test::RegistryFolder registry;
    std::filesystem::path folder;

private:
    static bool setText(const std::string& path, const char* name, const std::string& value)
    {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                            &key, nullptr) != ERROR_SUCCESS)
            return false;
        const bool set = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.data()),
                                        static_cast<DWORD>(value.size())) == ERROR_SUCCESS;
        RegCloseKey(key);
        return set;
    }
    static std::string read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

} // namespace command_test

#endif
