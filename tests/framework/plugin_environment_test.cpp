// Where the plug-in's help file is: the language's own file when it is there, else the plain one. A plug-in the
// host has not loaded has an empty folder, so the paths are relative to the working folder here.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/PlugInEnvironment.h"

namespace {

TEST(PlugInEnvironment, TheHelpFileIsTheLanguagesOwnWhenItExists)
{
    struct Case {
        const char* lang;
        std::vector<std::string> files;
        const wchar_t* path;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", {"Help/KestrovaDEU.chm", "Help/Kestrova.chm"}, L"Help/KestrovaDEU.chm"},
        {"de_DE.UTF-8", {"Help/Kestrova.chm"}, L"Help/Kestrova.chm"},
        {"fr_FR.UTF-8", {"Help/KestrovaDEU.chm"}, L"Help/Kestrova.chm"},
        {"C", {"Help/KestrovaENU.chm"}, L"Help/KestrovaENU.chm"},
        // Not looked at: the plain file whether or not it is there.
        {"C", {}, L"Help/Kestrova.chm"},
    };
    const std::filesystem::path start = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-help-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const char* lang = std::getenv("LANG");
    const std::string previous = lang != nullptr ? lang : "";
    std::filesystem::current_path(pattern);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " with " + std::to_string(c.files.size()) + " files");
        std::filesystem::remove_all("Help");
        std::filesystem::create_directories("Help");
        for (const std::string& file : c.files) std::ofstream(file) << "help";
        setenv("LANG", c.lang, 1);
        EXPECT_STREQ(CPlugInEnvironment::GetInstance()->GetHelpFilePath().GetString(), c.path);
    }
    EXPECT_STREQ(CPlugInEnvironment::GetInstance()->GetPlugInFolder().GetString(), L"");
    std::filesystem::current_path(start);
    std::filesystem::remove_all(pattern);
    if (lang != nullptr)
        setenv("LANG", previous.c_str(), 1);
    else
        unsetenv("LANG");
}

} // namespace
