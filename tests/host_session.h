#pragma once
// A test that runs scripts in the host program, without an X display or on this process's own: a session folder
// of its own, and a registry of its own naming one plug-in as the host's only plug-in. Each script's output is
// read back whole and line by line, and the views' transforms a test plug-in prints are read back per view.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host_registration.h"
#include "registry_folder.h"

namespace kestrova_test {

// The whole file, empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace kestrova_test

#if defined(KESTROVA_HOST_PROGRAM)

namespace kestrova_test {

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

class HostSession : public ::testing::Test {
protected:
    // Where the host's views are: without an X display they exist but do not draw; on this process's display they
    // draw, and a script can snap them (a test that needs that skips itself when there is no display).
    enum class Display { None, Own };

    // `folderName` starts the name of the session's temporary folder.
    HostSession(std::string plugInId, std::string library, std::string folderName, Display display = Display::None)
        : m_plugInId(std::move(plugInId)), m_library(std::move(library)), m_folderName(std::move(folderName)),
          m_display(display)
    {
    }

    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (m_folderName + "-XXXXXX")).string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        ASSERT_TRUE(RegisterHostPlugIn(m_plugInId, m_library));
    }
    void TearDown() override
    {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }

    // Runs the script in the host, on the display the session was made for.
    HostRun Host(const std::string& script)
    {
        std::ofstream(folder / "session.txt") << script;
        const std::string command = std::string(m_display == Display::None ? "env -u DISPLAY " : "") +
                                    "\"" KESTROVA_HOST_PROGRAM "\" --seed 5 " + (virtualTime ? "--virtual-time " : "") +
                                    "--script \"" +
                                    (folder / "session.txt").string() + "\" > \"" + (folder / "out.txt").string() +
                                    "\" 2> \"" + (folder / "err.txt").string() + "\"";
        const int status = std::system(command.c_str());
        HostRun run;
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadText(folder / "out.txt");
        run.err = ReadText(folder / "err.txt");
        return run;
    }

    // A file in the session's folder, by name.
    std::string File(const std::string& name) const { return (folder / name).string(); }

    RegistryFolder registry;
    std::filesystem::path folder;
    // The host's timers fall due only when it would wait for nothing else (--virtual-time), so that what a timer
    // does between two lines (a label's edit after a click on the chosen item) does not hang on how fast the
    // machine runs the lines.
    bool virtualTime = false;

private:
    std::string m_plugInId, m_library, m_folderName;
    Display m_display;
};

} // namespace kestrova_test

#endif
