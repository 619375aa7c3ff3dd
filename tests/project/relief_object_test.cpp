// The relief converter's conversions against numpy doing the same from their
// definitions, their edge cases, the colours they collect, and refusals.

#include <gtest/gtest.h>

#include <cstring>

#include "kernel/foundation/run_state.h"
#include "platform/cximage/picture_tools.h"
#include "platform/win32/controls.h"
#include "project/RasterImage.h"
#include "project/ReliefObject.h"

using namespace picture_test;

namespace {

// Runs the grey, threshold and colour-filter conversions of a relief object on one small picture
// and compares the pixels with files written by a Python reference script. The remaining tests
// check results that can be worked out by hand: extreme thresholds, rounding at the threshold,
// black under the colour filters, the order of collected colours, and refusals. A conversion needs
// its pictures set on the relief object first, and the weighted ones their weights too; the result
// is then read from the grey picture. Most tests share the same source picture, so its marked
// pixels are fixed points that several expectations depend on.
RGBQUAD RgbQuad(int r, int g, int b) { return RGBQUAD{BYTE(b), BYTE(g), BYTE(r), 0}; }

// A picture with the colours the cases single out in its bottom row: the two of the weighted-grey
// examples, pure black, a colour the 32-colour reduction turns black, white.
CRasterImage SourcePicture()
{
    // The marked colours land at x = 0 to 4 of row 0, and later tests address them by those
    // positions. The far corner (22, 16) is black as well, so exactly two pure black pixels are
    // expected in the 23 x 17 picture; another pattern or another black pixel would break the
    // threshold counts.
    CRasterImage picture;
    picture.Copy(Pattern24(23, 17, 7));
    const RGBQUAD marked[] = {RgbQuad(30, 60, 90), RgbQuad(200, 100, 50), RgbQuad(0, 0, 0), RgbQuad(20, 10, 30), RgbQuad(255, 255, 255)};
    for (long x = 0; x < long(std::size(marked)); ++x) picture.SetPixelColor(x, 0, marked[x]);
    picture.SetPixelColor(22, 16, RgbQuad(0, 0, 0));
    return picture;
}

// Both members must describe the same operation with the same arguments, because the reference
// script sees only the string and the converter only the function. The strings are joined with
// spaces into one command line, so none may contain a space.
struct Conversion {
    const char* reference; // the operation as relief_conversions.py takes it
    bool (*run)(CReliefObject&);
};

// The position in this table is also the number of the reference output file. In the lambdas the
// comma operator sets the weights first and then returns the result of the conversion, so a
// refusal still reaches the assertion.
const Conversion kConversions[] = {
    {"grey:255,255,255,0", [](CReliefObject& r) { return r.SetWeights(255, 255, 255), r.MakeGrayImage(0); }},
    {"grey:255,255,255,1", [](CReliefObject& r) { return r.SetWeights(255, 255, 255), r.MakeGrayImage(1); }},
    {"grey:255,0,0,0", [](CReliefObject& r) { return r.SetWeights(255, 0, 0), r.MakeGrayImage(0); }},
    {"grey:200,100,50,1", [](CReliefObject& r) { return r.SetWeights(200, 100, 50), r.MakeGrayImage(1); }},
    {"grey:0,0,0,0", [](CReliefObject& r) { return r.SetWeights(0, 0, 0), r.MakeGrayImage(0); }},
    // Weights past 255 wrap to the low byte; negative ones truncate toward zero first.
    {"grey:1000,-7,300,0", [](CReliefObject& r) { return r.SetWeights(1000, -7, 300), r.MakeGrayImage(0); }},
    {"grey:-255,0,0,1", [](CReliefObject& r) { return r.SetWeights(-255, 0, 0), r.MakeGrayImage(1); }},
    {"threshold:128,1", [](CReliefObject& r) { return r.ThresholdToBlackWhite(128, 1); }},
    {"threshold:77,0", [](CReliefObject& r) { return r.ThresholdToBlackWhite(77, 0); }},
    {"threshold:255,1", [](CReliefObject& r) { return r.ThresholdToBlackWhite(255, 1); }},
    {"threshold:255,0", [](CReliefObject& r) { return r.ThresholdToBlackWhite(255, 0); }},
    {"threshold:0,1", [](CReliefObject& r) { return r.ThresholdToBlackWhite(0, 1); }},
    {"filterbw:0",
     [](CReliefObject& r) {
         const int32_t flags[32] = {};
         return r.ColorFilterToBlackWhite(flags);
     }},
    {"filterbw:0b1011",
     [](CReliefObject& r) {
         // Flags 0, 1 and 3 are set, which is the mask 0b1011 of the reference. The -1 checks that
         // a negative flag counts as set, and the elements not listed are zero.
         const int32_t flags[32] = {1, 1, 0, -1};
         return r.ColorFilterToBlackWhite(flags);
     }},
    {"filtergrey:255,255,255,0,0",
     [](CReliefObject& r) {
         const int32_t flags[32] = {};
         return r.SetWeights(255, 255, 255), r.ColorFilterToGray(flags, 0);
     }},
    {"filtergrey:200,100,50,1,0b110",
     [](CReliefObject& r) {
         // Flags 1 and 2 give the mask 0b110; the low bit stands for the first flag.
         int32_t flags[32] = {0, 1, 1};
         return r.SetWeights(200, 100, 50), r.ColorFilterToGray(flags, 1);
     }},
    {"filtergrey:30,60,90,0,0xFFFFFFF0",
     [](CReliefObject& r) {
         int32_t flags[32];
         // The first four flags are clear and the other 28 set, matching 0xFFFFFFF0. The value 7
         // checks that a flag is tested for being nonzero, not for being 1.
         for (int i = 0; i < 32; ++i) flags[i] = i < 4 ? 0 : 7;
         return r.SetWeights(30, 60, 90), r.ColorFilterToGray(flags, 0);
     }},
};

TEST(ReliefConversions, EqualNumpyDoingTheSameFromTheDefinitions)
{
    const std::string folder = MakeTempFolder("relief");
    CRasterImage source = SourcePicture();
    const std::string path = folder + "/source.bmp";
    // The script reads its input from this file, so both sides start from the same pixels.
    ASSERT_TRUE(source.Save(path.c_str(), CXIMAGE_FORMAT_BMP));
    std::string command = "relief_conversions.py " + path + " " + folder + "/out", output;
    // Appending in table order is what ties output n to conversion n in the loop below.
    for (const Conversion& c : kConversions) command += std::string(" ") + c.reference;
    RUN_REFERENCE(command, &output);
    for (size_t n = 0; n < std::size(kConversions); ++n) {
        SCOPED_TRACE(kConversions[n].reference);
        // Each conversion gets a fresh grey picture and a fresh relief object, so neither pixels
        // nor weights carry over from the case before.
        CRasterImage grey(source.GetWidth(), source.GetHeight());
        ASSERT_TRUE(grey.CopyFrom(&source));
        CReliefObject relief;
        relief.SetSourceImage(&source);
        relief.SetGrayImage(&grey);
        ASSERT_TRUE(kConversions[n].run(relief));
        const Bytes expected = ReadFile(folder + "/out_" + std::to_string(n) + ".rgb");
        EXPECT_EQ(FirstDifference(grey, expected, source.GetWidth(), source.GetHeight()), "");
    }
    // The two worked examples: (30, 60, 90) at weights 255 is 60; (200, 100, 50) at (255, 0, 0) is 66.
    CRasterImage grey(source.GetWidth(), source.GetHeight());
    grey.CopyFrom(&source);
    CReliefObject relief;
    relief.SetSourceImage(&source);
    relief.SetGrayImage(&grey);
    relief.SetWeights(255, 255, 255);
    ASSERT_TRUE(relief.MakeGrayImage(0));
    EXPECT_TRUE(SameColour(grey.GetPixelColor(0, 0), RgbQuad(60, 60, 60)));
    // Only red counts here, yet the sum is still divided by three and not by the total of the
    // weights: 200 / 3 = 66.67, cut to 66.
    relief.SetWeights(255, 0, 0);
    ASSERT_TRUE(relief.MakeGrayImage(0));
    EXPECT_TRUE(SameColour(grey.GetPixelColor(1, 0), RgbQuad(66, 66, 66)));
}

// Counts of black and white pixels.
std::pair<int, int> BlackAndWhite(const CxImage& image)
{
    // Pixels of other colours are counted in neither number. Two counts that add up to the pixel
    // total therefore prove that the picture is purely black and white.
    int black = 0, white = 0;
    for (long y = 0; y < long(image.GetHeight()); ++y)
        for (long x = 0; x < long(image.GetWidth()); ++x) {
            const RGBQUAD c = image.GetPixelColor(x, y);
            black += SameColour(c, RgbQuad(0, 0, 0));
            white += SameColour(c, RgbQuad(255, 255, 255));
        }
    return {black, white};
}

// The relief object works on the two pictures beside it through their addresses, so a Pair is used
// where it was built and not copied. The pictures are declared before the relief object and so
// outlive it on destruction. The grey picture starts as a copy of the source, which gives it the
// matching size the conversions require.
struct Pair {
    CRasterImage source = SourcePicture();
    CRasterImage grey;
    CReliefObject relief;
    Pair()
    {
        grey.Copy(source);
        relief.SetSourceImage(&source);
        relief.SetGrayImage(&grey);
    }
    int Pixels() const { return int(source.GetWidth() * source.GetHeight()); }
};

TEST(ReliefConversions, EdgeCasesOfGreyAndThresholds)
{
    {
        Pair p;
        CRasterImage white(4, 3);
        white.IncreaseBpp(24);
        for (long y = 0; y < 3; ++y)
            for (long x = 0; x < 4; ++x) white.SetPixelColor(x, y, RgbQuad(255, 255, 255));
        CRasterImage grey(4, 3);
        grey.CopyFrom(&white);
        // Replaces the pictures the Pair had set; the conversion then runs on the white 4 x 3
        // pair, whose 12 pixels must all become 255 - 255 = 0.
        p.relief.SetSourceImage(&white);
        p.relief.SetGrayImage(&grey);
        p.relief.SetWeights(255, 255, 255);
        ASSERT_TRUE(p.relief.MakeGrayImage(1));
        EXPECT_EQ(BlackAndWhite(grey).first, 12) << "an inverted white picture is black";
    }
    // No pixel value can exceed 255, so even white falls on the black side, with either tone.
    for (int tone : {0, 1}) {
        Pair p;
        ASSERT_TRUE(p.relief.ThresholdToBlackWhite(255, tone));
        EXPECT_EQ(BlackAndWhite(p.grey).first, p.Pixels()) << "threshold 255 makes every pixel black, tone " << tone;
    }
    Pair p;
    ASSERT_TRUE(p.relief.ThresholdToBlackWhite(0, 1));
    EXPECT_EQ(BlackAndWhite(p.grey), std::make_pair(2, p.Pixels() - 2)) << "all but the two pure black pixels";
    // Works on the result of the threshold above, so the counts swap: 2 black and 389 white become
    // 389 and 2.
    ASSERT_TRUE(p.relief.InvertGrayImage());
    EXPECT_EQ(BlackAndWhite(p.grey), std::make_pair(p.Pixels() - 2, 2));
    // In place: the grey picture's mean against the threshold, no tone.
    p.grey.SetPixelColor(0, 0, RgbQuad(100, 101, 102));
    // The sum is 301 and the mean 100.33, which is above 100 and must give white. A mean cut to a
    // whole number would be 100 and give black.
    p.grey.SetPixelColor(1, 0, RgbQuad(100, 100, 101));
    ASSERT_TRUE(p.relief.ThresholdGrayImage(100));
    EXPECT_TRUE(SameColour(p.grey.GetPixelColor(0, 0), RgbQuad(255, 255, 255)));
    EXPECT_TRUE(SameColour(p.grey.GetPixelColor(1, 0), RgbQuad(255, 255, 255)));
    // The previous call overwrote this pixel, so it is set again. Its mean is now exactly 100, and
    // a value equal to the threshold goes to black.
    p.grey.SetPixelColor(1, 0, RgbQuad(100, 100, 100));
    ASSERT_TRUE(p.relief.ThresholdGrayImage(100));
    EXPECT_TRUE(SameColour(p.grey.GetPixelColor(1, 0), RgbQuad(0, 0, 0)));
}

TEST(ReliefConversions, ColoursThatReduceToBlackStayBlackWhateverTheirFlag)
{
    // Pixel (3, 0) reduces to black, as pure black (2, 0) is; black's flag is the third (0,0 is 30,60,90).
    for (int32_t flag : {0, 1}) {
        int32_t flags[32] = {};
        flags[2] = flag;
        Pair bw;
        ASSERT_TRUE(bw.relief.ColorFilterToBlackWhite(flags));
        Pair relief;
        relief.relief.SetWeights(255, 255, 255);
        // With inversion on, an ordinary black pixel would come out as 255. Expecting 0 at both
        // positions shows that black is exempt from the inversion as well as from its flag.
        ASSERT_TRUE(relief.relief.ColorFilterToGray(flags, 1));
        for (long x : {2L, 3L}) {
            EXPECT_TRUE(SameColour(bw.grey.GetPixelColor(x, 0), RgbQuad(0, 0, 0))) << x;
            EXPECT_TRUE(SameColour(relief.grey.GetPixelColor(x, 0), RgbQuad(0, 0, 0))) << x;
        }
        // White is kept: white in black and white, 255 - 255 = 0 in the inverted grey; unmasked (30, 60, 90).
        EXPECT_TRUE(SameColour(bw.grey.GetPixelColor(4, 0), RgbQuad(255, 255, 255)));
        EXPECT_TRUE(SameColour(relief.grey.GetPixelColor(0, 0), RgbQuad(195, 195, 195))) << "trunc(255 - 60)";
    }
}

// RGBQUAD has no equality operator, so colours are compared as text, which also makes a failed
// comparison readable.
std::vector<std::string> Names(const ColorArray& colours)
{
    std::vector<std::string> names;
    for (const RGBQUAD& c : colours) names.push_back(Describe(c));
    return names;
}

TEST(CollectColors, FirstPixelFirstThenColumnByColumnAppendingToTheArray)
{
    CReliefObject relief;
    const RGBQUAD red = RgbQuad(255, 0, 0), green = RgbQuad(0, 255, 0), blue = RgbQuad(0, 0, 255), grey = RgbQuad(9, 9, 9);
    struct Case {
        const char* what;
        DWORD width, height;
        // Each entry is x, y and colour; pixels not listed stay black and so also appear among the
        // collected colours.
        std::vector<std::tuple<long, long, RGBQUAD>> pixels; // on a black picture
        ColorArray before;
        ColorArray after;
    };
    // In the 2 x 2 case column 0 is finished before column 1 starts: black at (0, 0), red at (0,
    // 1), then green at (1, 0). In the 2 x 9 case the second red at (1, 8) adds nothing, because
    // red was already found at (0, 8).
    const Case cases[] = {
        {"one colour", 3, 2, {}, {}, {RgbQuad(0, 0, 0)}},
        {"column by column: (1, 0) before (0, 1)", 2, 2, {{0, 1, red}, {1, 0, green}}, {}, {RgbQuad(0, 0, 0), red, green}},
        {"taller than wide: colours only in the upper rows",
         2,
         9,
         {{0, 8, red}, {1, 7, blue}, {1, 8, red}},
         {},
         {RgbQuad(0, 0, 0), red, blue}},
        {"pixel (0, 0) is appended even when held; others only when new",
         2,
         1,
         {{0, 0, grey}, {1, 0, blue}},
         {grey, blue},
         {grey, blue, grey}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRasterImage picture(c.width, c.height);
        picture.IncreaseBpp(24);
        for (const auto& [x, y, colour] : c.pixels) picture.SetPixelColor(x, y, colour);
        // The call appends to the array it is given, so it works on a copy and the case table
        // stays constant.
        ColorArray colours = c.before;
        ASSERT_TRUE(relief.CollectColors(&picture, colours));
        EXPECT_EQ(Names(colours), Names(c.after));
    }
    ColorArray none;
    EXPECT_FALSE(relief.CollectColors(nullptr, none));
    EXPECT_TRUE(none.empty());
}

TEST(ReliefConversions, MissingOrMismatchedPicturesChangeNothing)
{
    const int32_t flags[32] = {};
    // The lambda with the flags captures them, which a plain function pointer cannot hold; hence
    // std::function here, unlike in the conversion table.
    const std::function<bool(CReliefObject&)> conversions[] = {
        [](CReliefObject& r) { return r.MakeGrayImage(0); },
        [](CReliefObject& r) { return r.ThresholdToBlackWhite(100, 1); },
        [&](CReliefObject& r) { return r.ColorFilterToGray(flags, 0); },
    };
    const std::function<bool(CReliefObject&)> greyOnly[] = {
        [](CReliefObject& r) { return r.InvertGrayImage(); },
        [](CReliefObject& r) { return r.ThresholdGrayImage(100); },
        [&](CReliefObject& r) { return r.ColorFilterToBlackWhite(flags); },
    };
    CRasterImage source = SourcePicture();
    CRasterImage smaller;
    smaller.Copy(Pattern24(5, 5, 1));
    // Kept for the comparison at the end, which covers all the refused calls at once.
    const CRasterImage untouched = smaller;
    for (const auto& convert : conversions) {
        CReliefObject noSource, noGrey, mismatched;
        noSource.SetGrayImage(&smaller);
        noGrey.SetSourceImage(&source);
        mismatched.SetSourceImage(&source);
        mismatched.SetGrayImage(&smaller);
        EXPECT_FALSE(convert(noSource));
        EXPECT_FALSE(convert(noGrey));
        EXPECT_FALSE(convert(mismatched));
    }
    for (const auto& convert : greyOnly) {
        CReliefObject noGrey;
        noGrey.SetSourceImage(&source);
        EXPECT_FALSE(convert(noGrey));
        CReliefObject enough;
        enough.SetGrayImage(&smaller);
        CRasterImage scratch;
        scratch.Copy(smaller);
        // These calls succeed and write to their grey picture, so a scratch copy takes the place
        // of the small one, which must still be unchanged at the end.
        enough.SetGrayImage(&scratch);
        EXPECT_TRUE(convert(enough)) << "the source is not needed";
    }
    EXPECT_EQ(FirstDifference(smaller, untouched), "");
    EXPECT_EQ(smaller.GetBpp(), 24);
}

TEST(ReliefConversions, PalettePicturesGiveWhatTheirColoursGive)
{
    // An 8-bit source and grey picture go through the pixel calls; the result is that of their colours.
    Pair wide;
    CRasterImage source8;
    source8.Copy(wide.source);
    ASSERT_TRUE(source8.DecreaseBpp(8, false, nullptr, 32));
    CRasterImage source24;
    // Made from the reduced picture and not from the original, so the colours lost in the
    // reduction are missing on both sides and any difference comes from the conversion.
    source24.Copy(source8);
    ASSERT_TRUE(source24.IncreaseBpp(24));
    CRasterImage grey8, grey24;
    ASSERT_TRUE(grey8.Create(source8.GetWidth(), source8.GetHeight(), 8)); // its grey ramp holds every grey
    grey24.Copy(source24);
    for (int invert : {0, 1}) {
        CReliefObject a, b;
        a.SetSourceImage(&source8), a.SetGrayImage(&grey8), a.SetWeights(200, 100, 50);
        b.SetSourceImage(&source24), b.SetGrayImage(&grey24), b.SetWeights(200, 100, 50);
        ASSERT_TRUE(a.MakeGrayImage(invert));
        ASSERT_TRUE(b.MakeGrayImage(invert));
        // The result must be written through the palette, without the picture being turned into a
        // 24-bit one.
        EXPECT_EQ(grey8.GetBpp(), 8);
        EXPECT_EQ(FirstDifference(grey8, grey24), "");
        ASSERT_TRUE(a.ThresholdToBlackWhite(90, invert));
        ASSERT_TRUE(b.ThresholdToBlackWhite(90, invert));
        EXPECT_EQ(FirstDifference(grey8, grey24), "");
    }
}

TEST(ReliefConversions, ProgressStepsOncePerColumnOfAThreshold)
{
    const HWND bar = CreateWindowExW(0, PROGRESS_CLASS, nullptr, 0, 0, 0, 100, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    // The range is far wider than the steps expected, so the bar does not wrap round to its start;
    // with a step of 1 its position is the number of steps shown.
    SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 10000));
    SendMessageW(bar, PBM_SETSTEP, 1, 0);
    const auto position = [bar] { return static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0)); };
    Pair p;
    KRTBeginProgressOperation(bar);
    ASSERT_TRUE(p.relief.ThresholdToBlackWhite(100, 1));
    // The first step after the start only counts.
    EXPECT_EQ(position(), int(p.source.GetWidth()) - 1);
    p.relief.SetWeights(1, 1, 1);
    ASSERT_TRUE(p.relief.MakeGrayImage(0));
    // The grey conversion adds three steps to the same running operation, so the position goes
    // from 22 to 25.
    EXPECT_EQ(position(), int(p.source.GetWidth()) - 1 + 3);
    // The operation is ended while its bar still exists; the window is destroyed only afterwards.
    KRTEndProgressOperation();
    DestroyWindow(bar);
}

} // namespace
