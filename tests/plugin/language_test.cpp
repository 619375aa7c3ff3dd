// The plug-in's language library in the host: the plug-in loaded from a folder of its own, where the library of
// the user's language is "KestrovaResource" + the three-letter abbreviation of LANG's locale + ".dll". With
// LANG=de_DE and the German library there, the plug-in's look-ups return its strings, tool tips, menu and
// templates, and ours for what it lacks; without it, or for another language, ours, and nothing is shown; a
// malformed library is refused with its line on standard error.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host_registration.h"
#include "host_session.h"
#include "plugin/language_plugin/printable_text.h"
#include "platform/win32/resource_strings.h"
#include "registry_folder.h"
#include "resources/language_library.h"
#include "resources/string_table.h"

#if defined(KESTROVA_HOST_PROGRAM) && defined(KESTROVA_LANGUAGE_PLUGIN)

namespace {

namespace fs = std::filesystem;

const fs::path golden = KESTROVA_TEST_DATA "/language/KestrovaResourceDEU.dll";

// The lines KesLanguage prints when the look-ups find the tables of `module` first, then the plug-in's own.
std::vector<std::string> ExpectedLines(HINSTANCE module)
{
    const auto find = [module](UINT id) {
        LPCWSTR text = FindResourceString(module, id);
        return text != nullptr ? text : FindResourceString(KestrovaResources(), id);
    };
    std::vector<std::string> lines;
    for (UINT id : {1u, 33001u, 62613u, 62647u})
        lines.push_back("string " + std::to_string(id) + " " + PrintableText(find(id)));
    const ResourceToolBar* bar = FindResourceToolBar(module, 588);
    if (bar == nullptr) bar = FindResourceToolBar(KestrovaResources(), 588);
    for (int i = 0; bar != nullptr && i < bar->itemCount; ++i) {
        if (bar->items[i] == 0) continue;
        LPCWSTR text = find(bar->items[i]);
        const wchar_t* tip = text != nullptr ? std::wcschr(text, L'\n') : nullptr;
        lines.push_back("tip " + std::to_string(bar->items[i]) + " " +
                        PrintableText(tip != nullptr ? tip + 1 : nullptr));
    }
    const ResourceMenu* menu = FindResourceMenu(module, 6000);
    if (menu == nullptr) menu = FindResourceMenu(KestrovaResources(), 6000);
    if (menu == nullptr) lines.push_back("menu none");
    for (int i = 0; menu != nullptr && i < menu->itemCount; ++i) {
        char flags[16];
        std::snprintf(flags, sizeof flags, "%x", menu->items[i].flags);
        lines.push_back("menu " + std::to_string(menu->items[i].depth) + " " + std::string(flags) + " " +
                        std::to_string(menu->items[i].id) + " " + PrintableText(menu->items[i].text));
    }
    const DialogTemplate* dialog = FindResourceDialog(module, 6011);
    if (dialog == nullptr) dialog = FindResourceDialog(KestrovaResources(), 6011);
    lines.push_back("dialog 6011 " + PrintableText(dialog != nullptr ? dialog->caption : nullptr));
    return lines;
}

class LanguageInHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kestrova-language-host-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        // A copy of the plug-in in a folder of its own: its language library lies beside it.
        fs::create_directory(m_folder / "plugin");
        fs::copy_file(KESTROVA_LANGUAGE_PLUGIN, m_folder / "plugin" / "KestrovaLanguageTest.rhp");
        ASSERT_TRUE(kestrova_test::RegisterHostPlugIn("6A1F3C52-8B4D-4E71-9C20-572000000001",
                                                      (m_folder / "plugin" / "KestrovaLanguageTest.rhp").string()));
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    // Runs KesLanguage in the host under LANG=`lang`.
    kestrova_test::HostRun Run(const std::string& lang)
    {
        std::ofstream(m_folder / "script.txt") << "KesLanguage\n";
        const std::string command = "env -u DISPLAY LANG=" + lang + " \"" KESTROVA_HOST_PROGRAM "\" --script \"" +
                                    (m_folder / "script.txt").string() + "\" > \"" + (m_folder / "out.txt").string() +
                                    "\" 2> \"" + (m_folder / "err.txt").string() + "\"";
        const int status = std::system(command.c_str());
        kestrova_test::HostRun run;
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = kestrova_test::ReadText(m_folder / "out.txt");
        run.err = kestrova_test::ReadText(m_folder / "err.txt");
        return run;
    }
    fs::path Beside(const std::string& name) const { return m_folder / "plugin" / name; }

    kestrova_test::RegistryFolder m_registry; // made before SetUp registers the plug-in in it
    fs::path m_folder;
};

const std::vector<std::string> probes = {"string ", "tip ", "menu ", "dialog "};

} // namespace

TEST_F(LanguageInHost, GermanLibraryFirstThenOursWithoutItOursAndNothingShown)
{
    fs::copy_file(golden, Beside("KestrovaResourceDEU.dll"));
    LanguageReadError error;
    const std::string text = kestrova_test::ReadText(golden);
    std::unique_ptr<LanguageLibrary> german = ReadLanguageLibrary(text, error);
    ASSERT_NE(german, nullptr);

    kestrova_test::HostRun run = Run("de_DE.UTF-8");
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> expected = ExpectedLines(german->Module());
    EXPECT_EQ(run.Lines(probes), expected);
    // What the German library gave: its string and tool tips, its menu, its caption.
    EXPECT_NE(
        std::find(expected.begin(), expected.end(), "string 33001 Arbeitsbereich einrichten \\n Projekt einrichten"),
        expected.end());
    EXPECT_NE(std::find(expected.begin(), expected.end(), "tip 33010 Einstellungen"), expected.end());
    EXPECT_NE(std::find(expected.begin(), expected.end(), "menu 0 10 0 &Kestrova"), expected.end());
    EXPECT_NE(std::find(expected.begin(), expected.end(), "dialog 6011 Verarbeitung..."), expected.end());

    // Another language finds no library of its own: ours, and nothing shown.
    const std::vector<std::string> ours = ExpectedLines(KestrovaResources());
    ASSERT_NE(ours, expected);
    run = Run("fr_FR.UTF-8");
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.Lines(probes), ours);

    // The German library gone: ours again.
    fs::remove(Beside("KestrovaResourceDEU.dll"));
    run = Run("de_DE");
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.Lines(probes), ours);
}

TEST_F(LanguageInHost, MalformedLibraryRefusedWithItsLineAndOursUsed)
{
    std::ofstream(Beside("KestrovaResourceDEU.dll")) << "KESTROVA LANGUAGE LIBRARY 1\nstring 1 \"Projekte\"\n"
                                                        "toolbar 588 size 24 24 items 33001 x\n";
    kestrova_test::HostRun run = Run("de_DE.UTF-8");
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.err, Beside("KestrovaResourceDEU.dll").string() + ":3: 'x' is no number\n");
    EXPECT_EQ(run.Lines(probes), ExpectedLines(KestrovaResources()));
}

#endif
