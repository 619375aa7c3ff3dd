// The colour picker's integer model: the values it must give exactly, then every colour against Python's
// colorsys (tests/tools/colour_picker_reference.py).

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "MFCExtensions/colour_model.h"

namespace {

// Tests the integer conversions between RGB and hue, luminance and saturation at two depths. Small
// tables pin down exact values, wrap-around and rounding, so a failure there names the case. The
// exhaustive tests then pack each result as three bytes into a temporary file and pass its path to
// a script, which decides whether they agree. No inputs are stored with the results, so the
// nesting of the loops is all that ties a result to its input and must match what the script
// expects.
TEST(ColourModel, KnownColoursGiveTheirHueLuminanceAndSaturation)
{
    // The last row by hand: (10 + 30) * 240 + 255 = 9855, and over 510 that truncates to luminance
    // 19; saturation is (30 - 10) * 240 / 40 = 120.
    const struct {
        RGBColour rgb;
        int hue, luminance, saturation;
    } cases[] = {
        {{255, 255, 255}, 160, 240, 0}, // a grey has no hue: 160
        {{0, 0, 0}, 160, 0, 0},
        {{128, 128, 128}, 160, 120, 0}, // (256 * 240 + 255) / 510 = 120
        {{255, 0, 128}, 220, 120, 240}, // the intermediate hue -20 wraps round the circle
        {{255, 0, 0}, 0, 120, 240},
        {{0, 255, 0}, 80, 120, 240},
        {{0, 0, 255}, 160, 120, 240},
        {{255, 255, 0}, 40, 120, 240},
        {{128, 64, 255}, 173, 150, 240}, // luminance above 120 takes the other saturation formula
        {{10, 20, 30}, 140, 19, 120},
    };
    for (const auto& c : cases) {
        // The casts make the byte channels print as numbers, not characters.
        SCOPED_TRACE(testing::Message() << int(c.rgb.red) << "," << int(c.rgb.green) << "," << int(c.rgb.blue));
        const HLSColour hls = RGBtoHLS(c.rgb);
        EXPECT_EQ(hls.hue, c.hue);
        EXPECT_EQ(hls.luminance, c.luminance);
        EXPECT_EQ(hls.saturation, c.saturation);
    }
}

TEST(ColourModel, HueLuminanceAndSaturationGiveTheirColour)
{
    // Grey truncates but colour rounds: 120 of 240 is 127.5, which is 127 in the grey row and 128
    // as the blue of the last row.
    const struct {
        int hue, luminance, saturation;
        RGBColour rgb;
    } cases[] = {
        {0, 120, 240, {255, 0, 0}},
        {80, 120, 240, {0, 255, 0}},
        {160, 120, 240, {0, 0, 255}},
        {220, 120, 240, {255, 0, 128}},
        {0, 240, 0, {255, 255, 255}},     // no saturation: a grey of the luminance
        {33, 120, 0, {127, 127, 127}},    // 120 * 255 / 240 truncates
        {0, 0, 240, {0, 0, 0}},
        {40, 180, 240, {255, 255, 128}},  // above 120 the light side's formula
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hue << "," << c.luminance << "," << c.saturation);
        const RGBColour rgb = HLStoRGB(c.hue, c.luminance, c.saturation);
        EXPECT_EQ(rgb.red, c.rgb.red);
        EXPECT_EQ(rgb.green, c.rgb.green);
        EXPECT_EQ(rgb.blue, c.rgb.blue);
    }
}

TEST(ColourModel, HueToChannelTakesTheHueRoundTheCircle)
{
    const struct {
        int hue, expected;
    } cases[] = {
        {0, 0},    {20, 120}, {39, 234},  {40, 240}, {119, 240}, {120, 240}, {140, 120},
        {159, 6},  {160, 0},  {239, 0},   {260, 120}, // above 240 loses 240
        {-220, 120},                                    // negative gains 240
    };
    // Between limits 0 and 240 the expected channel changes by 6 for each hue step on its slopes:
    // 39 gives 234, and 159, one step before 160, gives 6.
    for (const auto& c : cases) EXPECT_EQ(HueToRGB(0, 240, c.hue), c.expected) << "hue " << c.hue;
}

// Runs the reference on the files (either may be "-"); its output, or a failure.
::testing::AssertionResult AgreesWithColorsys(const std::string& hlsPath, const std::string& rgbPath)
{
    // Error output is merged in, so that a Python traceback shows up in the failure message.
    const std::string command = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/colour_picker_reference.py model " +
                                hlsPath + " " + rgbPath + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return ::testing::AssertionFailure() << "cannot run " << command;
    std::string output;
    char text[512];
    while (std::fgets(text, sizeof text, pipe) != nullptr) output += text;
    // The output has been read to its end, so the script cannot be stuck on a full pipe while this
    // waits for it.
    const int status = pclose(pipe);
    // Searching backwards from position 0 makes this a prefix test; empty output fails it too.
    if (status != 0 || output.rfind("ok ", 0) != 0) return ::testing::AssertionFailure() << output;
    return ::testing::AssertionSuccess() << output;
}

std::string TempFile(const char* tag)
{
    // The process id keeps parallel runs apart, the tag the tests within one run.
    return ::testing::TempDir() + "kestrova_colour_model_" + std::to_string(getpid()) + "_" + tag + ".bin";
}

void Write(const std::string& path, const std::vector<unsigned char>& bytes)
{
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // script opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// All 16 777 216 colours, red slowest.
TEST(ColourModel, EveryColourGivesColorsysHueLuminanceAndSaturation)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(3u << 24);
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                const HLSColour hls =
                    RGBtoHLS(RGBColour{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
                // Colour (1, 0, 2) starts at byte 3 * (65536 + 2) = 196614.
                bytes.insert(bytes.end(), {hls.hue, hls.luminance, hls.saturation});
            }
    const std::string path = TempFile("hls");
    Write(path, bytes);
    EXPECT_TRUE(AgreesWithColorsys(path, "-"));
    // Reached after a mismatch as well, since EXPECT_TRUE does not leave the test.
    std::remove(path.c_str());
}

// Every hue, luminance and saturation, hue slowest.
TEST(ColourModel, EveryHueLuminanceAndSaturationGivesColorsysColour)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(3u * 240 * 241 * 241);
    // Hue stops at 239 because 240 is 0 again on the circle, while luminance and saturation
    // include 240, their maximum.
    for (int h = 0; h < 240; ++h)
        for (int l = 0; l <= 240; ++l)
            for (int s = 0; s <= 240; ++s) {
                const RGBColour rgb = HLStoRGB(h, l, s);
                bytes.insert(bytes.end(), {rgb.red, rgb.green, rgb.blue});
            }
    const std::string path = TempFile("rgb");
    Write(path, bytes);
    EXPECT_TRUE(AgreesWithColorsys("-", path));
    std::remove(path.c_str());
}

} // namespace
