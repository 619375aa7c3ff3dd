#pragma once
// The plug-in itself in the host program: Kestrova.rhp registered by the registration tool in a registry of the
// test's own, in a folder of the test's own, and scripts run by kestrova-host there, in that folder, without an X
// display unless the test asks for this process's own (its views then draw, and scripts can capture them).

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "registry_folder.h"

namespace kestrova_test {

inline std::string ReadAll(const std::filesystem::path& path)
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

class KestrovaHostSession : public ::testing::Test {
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
    // The host in the session's folder running the script, without an X display unless `onDisplay` is set;
    // `environment`: further NAME=value words for its environment.
    HostResult Host(const std::string& script, const std::string& options = "", const std::string& environment = "")
    {
        std::ofstream(folder / "script.txt") << script;
        return Shell("cd \"" + folder.string() + "\" && env " + (onDisplay ? "" : "-u DISPLAY ") + environment +
                     " \"" KESTROVA_HOST_PROGRAM "\" --seed 3 " + options + " --script \"" +
                     (folder / "script.txt").string() + "\"");
    }
    // A file in the session's folder, by name.
    std::string File(const std::string& name) const { return (folder / name).string(); }

    kestrova_test::RegistryFolder registry;
    std::filesystem::path folder;
    bool onDisplay = false; // the host runs on this process's X display
};

} // namespace kestrova_test
