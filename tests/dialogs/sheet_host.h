#pragma once
// The host program with the sheet test plug-in (tests/dialogs/plugin) registered: a temporary folder holds a
// copy of the plug-in library, so that the plug-in's folder (Default.bmp, Help/) is the test's own, and a
// registry of its own names it. Scripts run with a temporary script file; pictures are read with
// tests/tools/image_window_check.py.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host_registration.h"
#include "host_session.h"
#include "registry_folder.h"

namespace sheet_test {

using kestrova_test::ReadText;

struct HostRun {
    int code = -1;
    std::string out, err;

    // The printed lines that start with `prefix`, without it, in order.
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        std::vector<std::string> found;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
        return found;
    }
    // The position of `text` in the output after position `from`; npos when absent.
    std::size_t Find(const std::string& text, std::size_t from = 0) const { return out.find(text, from); }
};

// What image_window_check.py says of a picture.
struct Picture {
    bool read = false;
    int width = 0, height = 0;
    int background[3] = {0, 0, 0};
    bool drawn = false; // a box exists
    int box[4] = {0, 0, 0, 0};
    int holes = 0;
    std::map<std::pair<int, int>, std::vector<int>> at;
};

// A folder with the plug-in library and a registry naming it; the host runs there.
class SheetEnvironment {
public:
    static constexpr const char* pluginId = "900B004D-582D-44B7-A17E-E9DC3504DCF0";

    // Makes the folder and registers the plug-in; Ready() says whether that worked.
    SheetEnvironment()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-sheet-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        folder = pattern;
        const std::filesystem::path library = folder / "sheet_plugin.so";
        std::error_code failed;
        std::filesystem::copy_file(KESTROVA_SHEET_PLUGIN, library, failed);
        if (failed) return;
        m_ready = kestrova_test::RegisterHostPlugIn(pluginId, library.string());
    }
    ~SheetEnvironment()
    {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
    SheetEnvironment(const SheetEnvironment&) = delete;
    SheetEnvironment& operator=(const SheetEnvironment&) = delete;

    bool Ready() const { return m_ready; }

    static bool HaveDisplay()
    {
        const char* display = std::getenv("DISPLAY");
        return display != nullptr && *display != '\0';
    }

    // Runs the script in the host; `environment` goes before the program as `env` words ("-u DISPLAY",
    // "LANG=de_DE.UTF-8"), `options` after it ("--virtual-time"), and the host runs in `workingFolder` when one
    // is given. No desktop: help requests are printed.
    HostRun Host(const std::string& script, const std::string& environment = "", const std::string& workingFolder = "",
                 const std::string& options = "")
    {
        std::ofstream(folder / "script.txt") << script;
        const std::string moveTo = workingFolder.empty() ? "" : "cd \"" + workingFolder + "\" && ";
        const std::string command = moveTo + "env -u XDG_CURRENT_DESKTOP " + environment +
                                    " \"" KESTROVA_HOST_PROGRAM "\" " + options + " --script \"" + File("script.txt") +
                                    "\" > \"" + File("out.txt") + "\" 2> \"" + File("err.txt") + "\"";
        const int status = std::system(command.c_str());
        HostRun run;
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadText(folder / "out.txt");
        run.err = ReadText(folder / "err.txt");
        return run;
    }

    // Reads a snapped picture, with the colours at the points (x, y pairs).
    Picture Read(const std::string& png, const std::vector<int>& points = {}) { return ReadAll({{png, points}})[png]; }

    // Reads several snapped pictures, each with the colours at its points, with one start of Python (the start
    // costs more than the reading): png -> what was read, `read` false for a picture that could not be read.
    std::map<std::string, Picture> ReadAll(const std::vector<std::pair<std::string, std::vector<int>>>& pictures)
    {
        std::string command = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/image_window_check.py";
        for (const auto& [png, points] : pictures) {
            command += " -- \"" + File(png) + "\"";
            for (int value : points) command += " " + std::to_string(value);
        }
        command += " > \"" + File("check.txt") + "\"";
        const int status = std::system(command.c_str());
        std::map<std::string, Picture> read;
        for (const auto& picture : pictures) read[picture.first] = Picture{};
        if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 2)) return read;
        std::map<std::string, std::string> names; // the path printed -> the name asked for
        for (const auto& picture : pictures) names[File(picture.first)] = picture.first;
        std::istringstream lines(ReadText(folder / "check.txt"));
        Picture* current = nullptr;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("picture ", 0) == 0) {
                const auto name = names.find(line.substr(8));
                current = name != names.end() ? &read[name->second] : nullptr;
                if (current != nullptr) current->read = true;
            } else if (line.rfind("unreadable ", 0) == 0) {
                if (current != nullptr) *current = Picture{};
                current = nullptr;
            } else if (current != nullptr) {
                Take(*current, line);
            }
        }
        return read;
    }

    std::string File(const std::string& name) const { return (folder / name).string(); }

    std::filesystem::path folder;

private:
    // One line of image_window_check.py into `picture`.
    static void Take(Picture& picture, const std::string& line)
    {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "size") {
            words >> picture.width >> picture.height;
        } else if (word == "background") {
            words >> picture.background[0] >> picture.background[1] >> picture.background[2];
        } else if (word == "box") {
            picture.drawn =
                static_cast<bool>(words >> picture.box[0] >> picture.box[1] >> picture.box[2] >> picture.box[3]);
        } else if (word == "holes") {
            words >> picture.holes;
        } else if (word == "at") {
            int x = 0, y = 0, r = 0, g = 0, b = 0;
            words >> x >> y >> r >> g >> b;
            picture.at[{x, y}] = {r, g, b};
        }
    }

    kestrova_test::RegistryFolder m_registry; // made before the constructor registers the plug-in in it
    bool m_ready = false;
};

// A fixture with an environment of its own for each test.
using Rect = std::array<int, 4>;

// "what L T R B ..." lines of a probe, by what they name ("sheet", "tab", "button 1", ...), with the words after.
struct Layout {
    std::map<std::string, Rect> rects;
    std::map<std::string, std::string> rest;
    std::vector<std::string> absent;
};

inline Layout ParseLayout(const std::vector<std::string>& lines)
{
    Layout layout;
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string name, word;
        words >> name;
        if (name == "button") {
            words >> word;
            name += " " + word;
        }
        Rect rect{};
        if (!(words >> rect[0] >> rect[1] >> rect[2] >> rect[3])) {
            if (line.find("absent") != std::string::npos) layout.absent.push_back(name);
            continue;
        }
        layout.rects[name] = rect;
        std::string more;
        std::getline(words, more);
        layout.rest[name] = more;
    }
    return layout;
}

class SheetHost : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_environment.Ready()) << "the plug-in cannot be registered"; }

    static bool HaveDisplay() { return SheetEnvironment::HaveDisplay(); }
    HostRun Host(const std::string& script, const std::string& environment = "", const std::string& workingFolder = "",
                 const std::string& options = "")
    {
        return m_environment.Host(script, environment, workingFolder, options);
    }
    Picture Read(const std::string& png, const std::vector<int>& points = {})
    {
        return m_environment.Read(png, points);
    }
    std::map<std::string, Picture> ReadAll(const std::vector<std::pair<std::string, std::vector<int>>>& pictures)
    {
        return m_environment.ReadAll(pictures);
    }
    std::string File(const std::string& name) const { return m_environment.File(name); }

    SheetEnvironment m_environment;
    const std::filesystem::path& folder = m_environment.folder;
};

} // namespace sheet_test
