// The colour picker in the host program, opened by the test plug-in's command on a colour and answered by the
// script's dialog lines: the result, the custom colours kept from one picker to the next while the host runs,
// and a picture of the dialog checked against the model.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MFCExtensions/colour_model.h"
#include "platform/mfc/snap_support.h"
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

std::string Hex(RGBColour c)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", c.red, c.green, c.blue);
    return text;
}

std::string Result(int result, RGBColour c)
{
    return "colour " + std::to_string(result) + " " + std::to_string(c.red) + " " + std::to_string(c.green) + " " +
           std::to_string(c.blue);
}

TEST(HostColourPicker, ScriptLinesPickColoursAndTheCustomColoursLastWhileTheHostRuns)
{
    kestrova_test::RegistryFolder registry;
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-picker-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    const std::string installation = "5.0";
    ASSERT_TRUE(SetText(CRhinoPlugInManager::HostKey(), "MostRecent", installation));
    ASSERT_TRUE(SetText(std::string(CRhinoPlugInManager::HostKey()) + "\\" + installation +
                            "\\Plug-ins\\E2B6D4DD-5B02-4C2C-8AD6-E9F2A1B6C63C",
                        "FileName", KESTROVA_PROGRESS_PLUGIN));
    const std::string snap = (folder / "picker.png").string();

    // Each case: the command and the lines that answer its picker; the result line it must print.
    const int fieldHue = static_cast<int>(86 / 190.0 * 239), fieldSat = static_cast<int>(240 - 37 / 190.0 * 240);
    const struct {
        std::string lines;
        std::string result;
    } cases[] = {
        // OK returns the new colour; Cancel leaves the caller's colour.
        {"TestSelColor 255 0 128\nset 1006 10\nclick 1", Result(1, {10, 0, 128})},
        {"TestSelColor 255 0 128\nset 1006 10\nclick 2", Result(2, {255, 0, 128})},
        {"TestSelColor 255 255 255\nset 1012 00FF\nclick 1", Result(1, {0, 255, 255})},
        // A press in the field: hue and saturation from the crosshair, the opening luminance.
        {"TestSelColor 10 20 30\nmouse . down 100 50\nmouse . up 100 50\nsnap . " + snap + "\nclick 1",
         Result(1, HLStoRGB(fieldHue, 19, fieldSat))},
        // Two colours added to the custom boxes: boxes 0 and 1.
        {"TestSelColor 1 2 3\nclick 3\nset 1012 040506\nclick 3\nclick 2", Result(2, {1, 2, 3})},
        // The next picker still has them: a click on box 1 picks its colour, and the next added colour goes
        // to box 2.
        {"TestSelColor 90 90 90\nmouse . down 40 221\nmouse . up 40 221\nclick 3\nclick 1", Result(1, {4, 5, 6})},
    };
    std::string script;
    for (const auto& c : cases) script += c.lines + "\n";
    std::ofstream(folder / "script.txt") << script;
    const std::string command = "env -u XDG_CURRENT_DESKTOP \"" KESTROVA_HOST_PROGRAM "\" --script \"" +
                                (folder / "script.txt").string() + "\" > \"" + (folder / "out.txt").string() +
                                "\" 2> \"" + (folder / "err.txt").string() + "\"";
    const int status = std::system(command.c_str());
    const std::string out = ReadText(folder / "out.txt");
    const std::string err = ReadText(folder / "err.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out << err;
    EXPECT_EQ(out.find("script:"), std::string::npos) << out;

    std::vector<std::string> results, customs;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("colour ", 0) == 0) results.push_back(line);
        if (line.rfind("custom ", 0) == 0) customs.push_back(line);
    }
    ASSERT_EQ(results.size(), std::size(cases)) << out;
    for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i], cases[i].result) << cases[i].lines;
    ASSERT_EQ(customs.size(), std::size(cases));
    std::string white;
    for (int i = 0; i < 17; ++i) white += " FFFFFF";
    EXPECT_EQ(customs[3], "custom" + std::string(" FFFFFF FFFFFF FFFFFF") + white);
    EXPECT_EQ(customs[4], "custom 010203 040506 FFFFFF" + white);
    EXPECT_EQ(customs[5], "custom 010203 040506 040506" + white);

    // The picture taken after the field press: field and bar as the model paints them for crosshair (86, 37).
    std::string output;
    EXPECT_TRUE(snap_test::RunCommand(
        "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/colour_picker_reference.py picture " + snap + " 86 37", &output));
    EXPECT_EQ(output, "ok\n");
    snap_test::Png png;
    ASSERT_TRUE(snap_test::ReadPng(snap, &png));
    // The new-colour swatch shows the colour the press made; the current one the opening colour.
    EXPECT_EQ(png.At(380, 40), snap_test::Rgb(RGB(HLStoRGB(fieldHue, 19, fieldSat).red,
                                                  HLStoRGB(fieldHue, 19, fieldSat).green,
                                                  HLStoRGB(fieldHue, 19, fieldSat).blue)));
    EXPECT_EQ(png.At(290, 40), snap_test::Rgb(RGB(10, 20, 30)));
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace

#endif
