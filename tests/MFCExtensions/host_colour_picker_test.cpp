// The colour picker in the host program, opened by the test plug-in's command on a colour and answered by the
// script's dialog lines: the result, the custom colours kept from one picker to the next while the host runs,
// and a picture of the dialog checked against the model.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "MFCExtensions/colour_model.h"
#include "MFCExtensions/progress_plugin_host.h"
#include "platform/mfc/snap_support.h"

#if defined(KESTROVA_HOST_PROGRAM) && defined(KESTROVA_PROGRESS_PLUGIN)

namespace {

std::string Result(int result, RGBColour c)
{
    return "colour " + std::to_string(result) + " " + std::to_string(c.red) + " " + std::to_string(c.green) + " " +
           std::to_string(c.blue);
}

TEST(HostColourPicker, ScriptLinesPickColoursAndTheCustomColoursLastWhileTheHostRuns)
{
    progress_test::ProgressPluginHost host("kestrova-picker");
    ASSERT_TRUE(host.Ready());
    const std::string snap = host.File("picker.png");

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
    std::string out, err;
    EXPECT_TRUE(host.Run(script, "", &out, &err)) << out << err;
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
    EXPECT_EQ(png.At(380, 40),
              snap_test::Rgb(RGB(HLStoRGB(fieldHue, 19, fieldSat).red, HLStoRGB(fieldHue, 19, fieldSat).green,
                                 HLStoRGB(fieldHue, 19, fieldSat).blue)));
    EXPECT_EQ(png.At(290, 40), snap_test::Rgb(RGB(10, 20, 30)));
}

} // namespace

#endif
