#pragma once
// The database probe in kestrova-host: a session folder with a registry that
// names the probe as the host's only plug-in, scripts run in the host, and
// the probe's lines read back.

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

#if defined(KESTROVA_HOST_PROGRAM) && defined(KESTROVA_DATABASE_PROBE)

namespace probe_session {


constexpr char kProbeId[] = "E5A1C7D2-3B4F-4E6A-9C8D-7F1E2A3B4C5D";

inline std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines that start with the prefix, in order.
inline std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : linesOf(text))
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

// The numbers after the word in the line.
inline std::vector<double> numbersAfter(const std::string& line, const std::string& word)
{
    std::vector<double> values;
    const std::size_t at = line.find(" " + word + " ");
    if (at == std::string::npos) return values;
    std::istringstream in(line.substr(at + word.size() + 2));
    for (double value; in >> value;) values.push_back(value);
    return values;
}

struct HostRun {
    int code = -1;
    std::string out, err;
};

// A folder for the session's files and a registry naming the probe as the host's only plug-in.
class ProbeSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-probe-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        const char* installation = "5.0";
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, CRhinoPlugInManager::HostKey(), 0, nullptr,
                                  REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, "MostRecent", 0, REG_SZ, reinterpret_cast<const BYTE*>(installation), 3),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        const std::string path =
            std::string(CRhinoPlugInManager::HostKey()) + "\\" + installation + "\\Plug-ins\\" + kProbeId;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::string library = KESTROVA_DATABASE_PROBE;
        ASSERT_EQ(RegSetValueExA(key, "FileName", 0, REG_SZ, reinterpret_cast<const BYTE*>(library.data()),
                                 static_cast<DWORD>(library.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Runs the script in the host without an X display (views exist but do not draw).
    HostRun host(const std::string& script)
    {
        std::ofstream(folder / "session.txt") << script;
        const std::string command = "env -u DISPLAY \"" KESTROVA_HOST_PROGRAM "\" --seed 5 --script \"" +
                                    (folder / "session.txt").string() + "\" > \"" + (folder / "out.txt").string() +
                                    "\" 2> \"" + (folder / "err.txt").string() + "\"";
        const int status = std::system(command.c_str());
        HostRun run;
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = readText(folder / "out.txt");
        run.err = readText(folder / "err.txt");
        return run;
    }
    std::string file(const char* name) const { return (folder / name).string(); }

    kestrova_test::RegistryFolder registry;
    std::filesystem::path folder;
};

} // namespace probe_session

#endif
