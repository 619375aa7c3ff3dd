// The worker dialogs in the host program, opened by the test plug-in's command and answered by the script's
// dialog lines: one session runs every case, under virtual time.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rhino/rhinoSdk.h"
#include "platform/win32/registry.h"
#include "registry_folder.h"

#if defined(KESTROVA_HOST_PROGRAM) && defined(KESTROVA_PROGRESS_PLUGIN)

namespace {

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool SetText(const std::string& path, const char* name, const std::string& text)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    const bool set = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                                    static_cast<DWORD>(text.size())) == ERROR_SUCCESS;
    RegCloseKey(key);
    return set;
}

// One "dialog ..." line of the command.
struct Outcome {
    int result = 0, bar = 0, returned = 0, ticks = 0;
};

TEST(HostProgressDialogs, ScriptLinesDriveTheWorkerDialogs)
{
    kestrova_test::RegistryFolder registry;
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-progress-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    const std::string installation = "5.0";
    ASSERT_TRUE(SetText(CRhinoPlugInManager::HostKey(), "MostRecent", installation));
    ASSERT_TRUE(SetText(std::string(CRhinoPlugInManager::HostKey()) + "\\" + installation +
                            "\\Plug-ins\\E2B6D4DD-5B02-4C2C-8AD6-E9F2A1B6C63C",
                        "FileName", KESTROVA_PROGRESS_PLUGIN));

    // Each case: the command line, then the lines that answer its dialog, then what the command must print
    // (-99: not checked).
    const struct {
        const char* lines;
        Outcome expected;
    } cases[] = {
        // A work that returns at once: one tick of 100 ms after the join.
        {"TestProgressDialog thread atonce", {IDOK, 0, 1, 100}},
        {"TestProgressDialog ctrl atonce", {IDOK, -99, 1, -99}},
        // k + 1 steps leave the bar at k; past 50 it starts again from 0.
        {"TestProgressDialog thread steps 1", {IDOK, 0, 1, 100}},
        {"TestProgressDialog thread steps 26", {IDOK, 25, 1, 100}},
        {"TestProgressDialog thread steps 51", {IDOK, 50, 1, 100}},
        {"TestProgressDialog thread steps 53", {IDOK, 1, 1, 100}},
        // Every way to cancel ends the dialog with IDCANCEL, and only once the work has returned.
        {"TestProgressDialog thread untilaborted\nclick 1666", {IDCANCEL, -99, 1, -99}},
        {"TestProgressDialog ctrl untilaborted\nclick 1666", {IDCANCEL, -99, 1, -99}},
        {"TestProgressDialog ctrl untilaborted\nkey Escape", {IDCANCEL, -99, 1, -99}},
        {"TestProgressDialog thread untilaborted\nkey Escape", {IDCANCEL, -99, 1, -99}},
        {"TestProgressDialog thread untilaborted\nclose", {IDCANCEL, -99, 1, -99}},
        {"TestProgressDialog ctrl untilaborted\nclose", {IDCANCEL, -99, 1, -99}},
        // No work: the dialog waits for Cancel; no worker ran.
        {"TestProgressDialog ctrl none\nclick 1666", {IDCANCEL, -1, 0, -99}},
        // A work that raises the abort flag itself still ends with IDOK.
        {"TestProgressDialog thread selfabort", {IDOK, -99, 1, -99}},
        {"TestProgressDialog ctrl selfabort", {IDOK, -99, 1, -99}},
    };
    std::string script;
    for (const auto& c : cases) script += std::string(c.lines) + "\n";
    std::ofstream(folder / "script.txt") << script;
    const std::string command = "env -u XDG_CURRENT_DESKTOP \"" KESTROVA_HOST_PROGRAM "\" --virtual-time --script \"" +
                                (folder / "script.txt").string() + "\" > \"" + (folder / "out.txt").string() +
                                "\" 2> \"" + (folder / "err.txt").string() + "\"";
    const int status = std::system(command.c_str());
    const std::string out = ReadText(folder / "out.txt");
    const std::string err = ReadText(folder / "err.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out << err;
    EXPECT_EQ(out.find("script:"), std::string::npos) << out;

    std::vector<Outcome> seen;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        Outcome o;
        if (std::sscanf(line.c_str(), "dialog %d bar %d returned %d ticks %d", &o.result, &o.bar, &o.returned,
                        &o.ticks) == 4)
            seen.push_back(o);
    }
    ASSERT_EQ(seen.size(), std::size(cases)) << out;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(cases[i].lines);
        const Outcome& e = cases[i].expected;
        EXPECT_EQ(seen[i].result, e.result);
        if (e.bar != -99) {
            EXPECT_EQ(seen[i].bar, e.bar);
        }
        EXPECT_EQ(seen[i].returned, e.returned);
        if (e.ticks != -99) {
            EXPECT_EQ(seen[i].ticks, e.ticks);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace

#endif
