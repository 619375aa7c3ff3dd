#pragma once
// The host program with the test plug-in of the worker dialogs and the colour picker (tests/MFCExtensions/plugin)
// registered: a folder of its own for the script, the output and any pictures, and a registry of its own naming
// the plug-in. No desktop: help requests are printed.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host_registration.h"
#include "host_session.h"
#include "registry_folder.h"

#if defined(KESTROVA_HOST_PROGRAM) && defined(KESTROVA_PROGRESS_PLUGIN)

namespace progress_test {

class ProgressPluginHost {
public:
    // `folderName` starts the name of the temporary folder.
    explicit ProgressPluginHost(const std::string& folderName)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (folderName + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        m_folder = pattern;
        m_ready = kestrova_test::RegisterHostPlugIn("E2B6D4DD-5B02-4C2C-8AD6-E9F2A1B6C63C", KESTROVA_PROGRESS_PLUGIN);
    }
    ~ProgressPluginHost()
    {
        std::error_code ignored;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
    }
    ProgressPluginHost(const ProgressPluginHost&) = delete;
    ProgressPluginHost& operator=(const ProgressPluginHost&) = delete;

    // Whether the folder was made and the plug-in registered.
    bool Ready() const { return m_ready; }

    std::string File(const std::string& name) const { return (m_folder / name).string(); }

    // Runs the host on `script` with `options` ("--virtual-time") before it; what it printed in `out` and on
    // its standard error in `errors`, and whether it ended with status 0.
    bool Run(const std::string& script, const std::string& options, std::string* out, std::string* errors)
    {
        std::ofstream(m_folder / "script.txt") << script;
        const std::string command = "env -u XDG_CURRENT_DESKTOP \"" KESTROVA_HOST_PROGRAM "\" " + options +
                                    " --script \"" + File("script.txt") + "\" > \"" + File("out.txt") + "\" 2> \"" +
                                    File("err.txt") + "\"";
        const int status = m_ready ? std::system(command.c_str()) : -1;
        *out = kestrova_test::ReadText(m_folder / "out.txt");
        *errors = kestrova_test::ReadText(m_folder / "err.txt");
        return m_ready && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    kestrova_test::RegistryFolder m_registry; // made before the constructor registers the plug-in in it
    std::filesystem::path m_folder;
    bool m_ready = false;
};

} // namespace progress_test

#endif
