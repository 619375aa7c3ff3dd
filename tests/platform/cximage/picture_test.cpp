// The picture itself: creation and limits, the pixel model, the stored header
// and information block, depth changes, nearest-pixel resampling, palette
// swaps, copies and saving.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "byte_layout.h"
#include "platform/cximage/picture_tools.h"
#include "platform/cximage/ximage.h"

using namespace picture_test;
using kestrova_test::Concat;
using kestrova_test::Le32;

namespace {

// Drives CxImage through its public calls: a test builds a small picture, applies an operation and
// compares sizes, raw bytes or colours with values worked out by hand, an earlier copy or pixels
// from a reference script. Tables of cases feed most of the loops, and Pattern24 supplies varied
// 24-bit input. Rows count from the bottom throughout, and the helpers flip the top-first
// reference data to match. The resampling test and the first saving test write their files before
// starting the script, and stop as skipped if its Python modules are missing. The pixel limit is
// static state that outlives a picture, so the test that changes it puts it back.
constexpr RGBQUAD kWhite{255, 255, 255, 0};

// RGBQUAD holds blue first, so the arguments go in reverse. Each int is cut to a byte: 260 becomes
// 4, which the palette formula in the depth test uses to get varied colours.
RGBQUAD Rgb(int r, int g, int b) { return RGBQUAD{BYTE(b), BYTE(g), BYTE(r), 0}; }

TEST(PictureCreate, DepthsSizesAndLimits)
{
    // A refused case carries 0 for stride and colours, since the picture must then report itself
    // empty.
    struct Case {
        DWORD width, height, bpp;
        bool made;
        DWORD stride, colours;
    };
    // Stride is the row's bits rounded up to whole groups of 32: 9 pixels at 4 bits are 36 bits,
    // so 64 bits or 8 bytes, and 5 at 24 bits are 120, so 16 bytes. The width of 65536 is refused
    // although it makes few pixels, which shows that a side has its own limit of 65535.
    const Case cases[] = {
        {3, 2, 24, true, 12, 0},      {5, 1, 24, true, 16, 0},
        {3, 2, 8, true, 4, 256},      {9, 2, 4, true, 8, 16},
        {33, 1, 1, true, 8, 2},       {3, 2, 16, false, 0, 0},
        {3, 2, 32, false, 0, 0},      {0, 2, 24, false, 0, 0},
        {3, 0, 24, false, 0, 0},      {65536, 1, 1, false, 0, 0},
        {65535, 1, 1, true, 8192, 2}, {65535, 4097, 1, false, 0, 0}, // 2^28 + 61439 pixels: past the limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.bpp);
        CxImage image;
        ASSERT_EQ(image.Create(c.width, c.height, c.bpp), c.made) << image.GetLastError();
        EXPECT_EQ(image.IsValid(), c.made);
        EXPECT_EQ(image.GetEffWidth(), c.stride);
        EXPECT_EQ(image.GetNumColors(), c.colours);
        EXPECT_EQ(image.GetSize(), c.stride * (c.made ? c.height : 0));
        // Refusal must leave no half-made picture: no width, no row pointer, and a message saying
        // why.
        if (!c.made) {
            EXPECT_EQ(image.GetWidth(), 0u);
            EXPECT_EQ(image.GetBits(0), nullptr);
            EXPECT_STRNE(image.GetLastError(), "");
        } else if (c.colours > 0) {
            // An even grey ramp from black to white; new pixels are entry 0, black.
            EXPECT_TRUE(SameColour(image.GetPaletteColor(0), Rgb(0, 0, 0)));
            // The last entry follows from the depth, 1, 15 or 255, so this checks that the ramp
            // reaches white whatever its number of steps.
            EXPECT_TRUE(SameColour(image.GetPaletteColor(BYTE(c.colours - 1)), kWhite));
            // The top right pixel is the last one stored, where a row or buffer that came out too
            // short would show.
            EXPECT_TRUE(SameColour(image.GetPixelColor(long(c.width) - 1, long(c.height) - 1), Rgb(0, 0, 0)));
        }
    }
    // Asks for 2^40 pixels to show the clamp. The call returns the limit it replaces, which is
    // restored below so that tests run later in the same process keep their usual limit.
    const uint64_t previous = CxImage::SetPixelLimit(uint64_t(1) << 40);
    EXPECT_EQ(CxImage::GetPixelLimit(), CXIMAGE_MAX_PIXELS) << "the limit is never raised past the maximum";
    CxImage::SetPixelLimit(previous);
}

TEST(PictureCreate, LargePicturesAndBlankCopiesStartBlackWhereAPictureWasBefore)
{
    // 6 MB of pixels: past the size whose memory is given out untouched.
    const DWORD width = 2048, height = 1024;
    // Pass 0 checks Create and pass 1 checks Copy without pixels, the two ways this test gets a
    // new buffer that has to read as black.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "created" : "blank copy");
        CxImage source;
        {
            // This picture dies at the closing brace, before the new one is made, so its memory
            // full of 0xEE may be handed out again. Without that, fresh zero pages from the system
            // could hide a buffer nobody cleared.
            CxImage before;
            ASSERT_TRUE(before.Create(width, height, 24));
            std::memset(before.GetBits(0), 0xEE, before.GetSize());
            // The source keeps its own pixels of 0xEE, so a blank copy that took them over by
            // mistake would fail as well.
            if (pass == 1) source.Copy(before);
        }
        CxImage image;
        if (pass == 0)
            ASSERT_TRUE(image.Create(width, height, 24));
        else
            image.Copy(source, false);
        // A row of 2048 x 3 = 6144 bytes is already a multiple of 4, so there is no padding and
        // the check below covers pixel bytes alone.
        ASSERT_EQ(image.GetSize(), size_t(width) * 3 * height);
        const BYTE* bits = image.GetBits(0);
        EXPECT_TRUE(std::all_of(bits, bits + image.GetSize(), [](BYTE b) { return b == 0; }));
    }
}

TEST(PixelModel, XFromTheLeftYFromTheBottomRowsPaddedWhiteOutside)
{
    CxImage image;
    ASSERT_TRUE(image.Create(3, 2, 24));
    // The reserved byte 99 and the last argument ask for alpha to be stored. The picture has none,
    // so 99 must vanish without touching the neighbouring pixel.
    image.SetPixelColor(0, 0, RGBQUAD{1, 2, 3, 99}, true);
    image.SetPixelColor(2, 0, Rgb(40, 50, 60));
    image.SetPixelColor(1, 1, Rgb(70, 80, 90));
    // Writes outside the picture change nothing.
    for (long x : {-1L, 3L}) image.SetPixelColor(x, 0, Rgb(9, 9, 9));
    for (long y : {-1L, 2L}) image.SetPixelColor(0, y, Rgb(9, 9, 9));
    // Three pixels take 9 bytes and padding fills the row to 12. Pixel (2, 0) starts at byte 6 and
    // is stored blue first, so red 40, green 50, blue 60 reads 60, 50, 40. Row 0 is the bottom of
    // the picture.
    const BYTE bottom[12] = {1, 2, 3, 0, 0, 0, 60, 50, 40, 0, 0, 0};
    const BYTE top[12] = {0, 0, 0, 90, 80, 70, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(image.GetBits(0), bottom, 12));
    EXPECT_EQ(0, std::memcmp(image.GetBits(1), top, 12));
    // Height is 2, so row 2 is the first one past the top and must give null rather than a pointer
    // behind the buffer.
    EXPECT_EQ(image.GetBits(2), nullptr);
    const RGBQUAD first = image.GetPixelColor(0, 0, true);
    EXPECT_TRUE(SameColour(first, RGBQUAD{1, 2, 3, 0}));
    EXPECT_EQ(first.rgbReserved, 0) << "no alpha: the reserved byte reads 0";
    // Steps one pixel over each edge, then far out in both directions. Reading outside gives
    // white, whereas a new picture is black, so the two cannot be confused.
    for (const auto& [x, y] : {std::pair{-1L, 0L}, {3L, 0L}, {0L, -1L}, {0L, 2L}, {-5L, 7L}}) {
        EXPECT_TRUE(SameColour(image.GetPixelColor(x, y), kWhite)) << x << ", " << y;
    }
}

TEST(PixelModel, PalettePicturesTakeTheNearestEntryLowerIndexOnATie)
{
    CxImage image;
    // Nine pixels at 4 bits leave the last one alone in its byte, which the nibble checks at the
    // end use.
    ASSERT_TRUE(image.Create(9, 2, 4));
    // Replaces the grey ramp with black, so that entries 3, 5 and 7 are the only colours and the
    // many equal black entries test which index wins.
    for (BYTE i = 0; i < 16; ++i) image.SetPaletteColor(i, Rgb(0, 0, 0));
    image.SetPaletteColor(3, Rgb(100, 0, 0));
    image.SetPaletteColor(5, Rgb(0, 100, 0));
    image.SetPaletteColor(7, Rgb(50, 50, 0));
    struct Case {
        RGBQUAD colour;
        BYTE index;
    };
    // By squared distance, (90, 10, 0) is 200 from entry 3 but 3200 from entry 7. The tie (75, 25,
    // 0) is 625 + 625 = 1250 from both, and the lower index 3 has to win.
    const Case cases[] = {
        {Rgb(100, 0, 0), 3}, {Rgb(90, 10, 0), 3}, {Rgb(0, 95, 0), 5},
        {Rgb(50, 50, 0), 7}, {Rgb(10, 0, 0), 0}, // black is entry 0, the first of many black entries
        {Rgb(75, 25, 0), 3},                     // as near to entry 3 as to entry 7
    };
    long x = 0;
    for (const Case& c : cases) {
        image.SetPixelColor(x, 1, c.colour);
        EXPECT_EQ(image.GetPixelIndex(x, 1), c.index) << Describe(c.colour);
        // Reading the colour back gives the palette entry, not the colour asked for: (90, 10, 0)
        // comes back as (100, 0, 0).
        EXPECT_TRUE(SameColour(image.GetPixelColor(x, 1), image.GetPaletteColor(c.index)));
        ++x;
    }
    // Nibbles: the left pixel of a pair is the high one.
    image.SetPixelIndex(0, 0, 0xA);
    image.SetPixelIndex(1, 0, 0x5);
    image.SetPixelIndex(8, 0, 0xF);
    image.SetPixelIndex(2, 0, 16); // past the palette: ignored
    EXPECT_EQ(image.GetBits(0)[0], 0xA5);
    // Pixel 8 lies in byte 8 / 2 = 4 as the high nibble. The low nibble belongs to no pixel and
    // stays 0.
    EXPECT_EQ(image.GetBits(0)[4], 0xF0);
    EXPECT_EQ(image.GetPixelIndex(2, 0), 0);
}

TEST(StoredRecords, HeaderAndInformationBlockOfAThreeByTwoPicture)
{
    CxImage image;
    ASSERT_TRUE(image.Create(3, 2, 24));
    // The two directions differ so that a swap of them would show. The header stores dots per
    // metre: 96 / 0.0254 is 3779.5, rounded to 3780, and 72 / 0.0254 is 2834.6, rounded to 2835.
    image.SetXDPI(96);
    image.SetYDPI(72);
    BYTE header[CXIMAGE_HEADER_BYTES], info[CXIMAGE_INFO_BYTES];
    image.GetHeaderBytes(header);
    image.GetInfoBytes(info);
    // Size 40, width 3, height 2, one plane and 24 bits, BI_RGB, 12 x 2 bytes, 3780 and 2835 pixels per
    // metre (96 and 72 dpi), no palette entries, none important.
    const kestrova_test::Bytes expectedHeader = Concat(
        {Le32(40), Le32(3), Le32(2), {1, 0, 24, 0}, Le32(0), Le32(24), Le32(3780), Le32(2835), Le32(0), Le32(0)});
    EXPECT_EQ(kestrova_test::Bytes(header, header + sizeof header), expectedHeader);
    // Seven 32-bit values fill the first 28 bytes, led by the stride of 12. Unlike the header,
    // this block holds the resolution in dots per inch. The resize below adds zeros, so the rest
    // of the block must be zero too.
    kestrova_test::Bytes expectedInfo = Concat({Le32(12), Le32(0), Le32(3), Le32(2), Le32(24), Le32(96), Le32(72)});
    expectedInfo.resize(CXIMAGE_INFO_BYTES, 0);
    EXPECT_EQ(kestrova_test::Bytes(info, info + sizeof info), expectedInfo);

    // The placeholder the raster image starts from: 4 bits, 16 entries, rows of 4 bytes, no resolution.
    ASSERT_TRUE(image.Create(3, 2, 4));
    // The second Create must also drop the resolution set earlier, hence the two zeros after the
    // image size. Three pixels at 4 bits are 12 bits, so a row is 4 bytes and the image 8.
    image.GetHeaderBytes(header);
    EXPECT_EQ(
        kestrova_test::Bytes(header, header + sizeof header),
        Concat({Le32(40), Le32(3), Le32(2), {1, 0, 4, 0}, Le32(0), Le32(8), Le32(0), Le32(0), Le32(16), Le32(0)}));
    // The structure has to agree with the bytes just checked, as both describe the same picture.
    const BITMAPINFOHEADER h = image.GetBitmapInfoHeader();
    EXPECT_EQ(h.biSizeImage, 8u);
    EXPECT_EQ(h.biClrUsed, 16u);
}

TEST(Depth, IncreaseKeepsEveryColour)
{
    for (DWORD from : {1u, 4u, 8u}) {
        for (DWORD to : {4u, 8u, 24u}) {
            // Leaves the six real increases: 1 to 4, 8 and 24, 4 to 8 and 24, and 8 to 24. Equal
            // and lower targets are tried after the loops.
            if (to <= from) continue;
            SCOPED_TRACE(testing::Message() << from << " to " << to);
            CxImage image;
            ASSERT_TRUE(image.Create(7, 3, from));
            const DWORD colours = image.GetNumColors();
            // Blue equals the index, so no two entries share a colour and a pixel given the wrong
            // entry cannot look right. Red and green wrap past a byte at higher indices.
            for (DWORD i = 0; i < colours; ++i) image.SetPaletteColor(BYTE(i), Rgb(int(i * 13), 200 - int(i), int(i)));
            for (long y = 0; y < 3; ++y)
                for (long x = 0; x < 7; ++x) image.SetPixelIndex(x, y, BYTE((x * 3 + y) % colours));
            image.SetXDPI(150);
            // IncreaseBpp works in place, so the comparison needs a copy made beforehand.
            const CxImage before = image;
            ASSERT_TRUE(image.IncreaseBpp(to)) << image.GetLastError();
            EXPECT_EQ(image.GetBpp(), to);
            EXPECT_EQ(image.GetXDPI(), 150);
            EXPECT_EQ(FirstDifference(image, before), "");
            // Between palette depths the index itself must survive, not just the colour. At 24
            // bits there is no index to compare.
            if (to != 24) {
                EXPECT_EQ(image.GetPixelIndex(4, 2), before.GetPixelIndex(4, 2));
            }
        }
    }
    CxImage image;
    ASSERT_TRUE(image.Create(2, 2, 8));
    // Asking for the present depth succeeds, while a lower depth, an unsupported one and an empty
    // picture are refused.
    EXPECT_TRUE(image.IncreaseBpp(8));
    EXPECT_FALSE(image.IncreaseBpp(4));
    EXPECT_FALSE(image.IncreaseBpp(16));
    EXPECT_FALSE(CxImage().IncreaseBpp(24));
}

// The library's reduction palette, as its documentation lists it.
std::vector<RGBQUAD> ThirtyTwoColours()
{
    // Blue changes fastest: with the levels numbered 0 to 2, a colour sits at 9r + 3g + b, so
    // (255, 0, 0) is entry 18 and mid grey is 13. The five extra greys follow at 27 to 31. This
    // order matters, since a test checks entries by index and settles ties by the lower one.
    std::vector<RGBQUAD> colours;
    for (int r : {0, 128, 255})
        for (int g : {0, 128, 255})
            for (int b : {0, 128, 255}) colours.push_back(Rgb(r, g, b));
    for (int grey : {64, 96, 160, 192, 224}) colours.push_back(Rgb(grey, grey, grey));
    return colours;
}

TEST(Depth, DecreaseToThirtyTwoColoursKeepsPaletteColoursAndTakesTheNearest)
{
    const std::vector<RGBQUAD> palette = ThirtyTwoColours();
    CxImage image;
    ASSERT_TRUE(image.Create(32, 3, 24));
    // Row 0 holds the palette in order and row 1 backwards, so every palette colour is tried at
    // two places. Row 2 is kept for colours that have to be rounded.
    for (long x = 0; x < 32; ++x) {
        image.SetPixelColor(x, 0, palette[x]);
        image.SetPixelColor(x, 1, palette[31 - x]);
    }
    struct Case {
        RGBQUAD colour, nearest;
    };
    // Squared distances decide these: (200, 30, 10) is 4025 from (255, 0, 0) and 6184 from (128,
    // 0, 0). Grey 112 is 768 from both neighbours; 128 wins because it is entry 13 while 96 is
    // entry 28.
    const Case cases[] = {
        {Rgb(100, 100, 100), Rgb(96, 96, 96)},
        {Rgb(200, 30, 10), Rgb(255, 0, 0)},
        {Rgb(64, 0, 0), Rgb(0, 0, 0)},            // as near to black as to dark red: the lower index
        {Rgb(112, 112, 112), Rgb(128, 128, 128)}, // as near to grey 96 as to 128: the lower index
        {Rgb(250, 250, 250), Rgb(255, 255, 255)},
        {Rgb(20, 140, 240), Rgb(0, 128, 255)},
    };
    for (size_t i = 0; i < std::size(cases); ++i) image.SetPixelColor(long(i), 2, cases[i].colour);
    const CxImage original = image;
    // A null palette with a count of 32 selects the fixed palette at 8 bits. The remaining 224
    // entries must be black, as the loop below checks.
    ASSERT_TRUE(image.DecreaseBpp(8, false, nullptr, 32)) << image.GetLastError();
    EXPECT_EQ(image.GetBpp(), 8);
    for (size_t i = 0; i < 256; ++i) {
        const RGBQUAD expected = i < palette.size() ? palette[i] : Rgb(0, 0, 0);
        EXPECT_TRUE(SameColour(image.GetPaletteColor(BYTE(i)), expected)) << i;
    }
    // Going back to 24 bits makes the pixels hold their colours directly, so the checks below
    // cover the reduction and the widening together.
    ASSERT_TRUE(image.IncreaseBpp(24));
    for (long x = 0; x < 32; ++x) {
        EXPECT_TRUE(SameColour(image.GetPixelColor(x, 0), original.GetPixelColor(x, 0))) << x;
        EXPECT_TRUE(SameColour(image.GetPixelColor(x, 1), original.GetPixelColor(x, 1))) << x;
    }
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(SameColour(image.GetPixelColor(long(i), 2), cases[i].nearest)) << Describe(cases[i].colour);
}

TEST(Depth, DecreaseWithAGivenPaletteAndRefusals)
{
    // At 6 x 4 the pattern's single-colour block covers x 1 to 2 at y 1, which is why pixel (1, 1)
    // is looked at below.
    CxImage image = Pattern24(6, 4, 3);
    RGBQUAD given[3] = {Rgb(250, 20, 30), Rgb(0, 0, 0), Rgb(255, 255, 255)};
    ASSERT_TRUE(image.DecreaseBpp(4, false, given, 3));
    EXPECT_EQ(image.GetNumColors(), 16u);
    EXPECT_TRUE(SameColour(image.GetPaletteColor(3), Rgb(0, 0, 0)));
    // Entries 3 to 15 are black like entry 1. The lower index wins a tie, so no pixel may point
    // past the three colours given.
    for (long y = 0; y < 4; ++y)
        for (long x = 0; x < 6; ++x) EXPECT_LT(image.GetPixelIndex(x, y), 3) << x << ", " << y;
    EXPECT_TRUE(SameColour(image.GetPixelColor(1, 1), Rgb(250, 20, 30))) << "the pattern's red block";

    // A fresh 24-bit picture, so that each refusal comes from the argument under test and not from
    // the depth already reached.
    CxImage other = Pattern24(6, 4, 3);
    EXPECT_FALSE(other.DecreaseBpp(8, true, nullptr, 32)) << "no error diffusion";
    EXPECT_FALSE(other.DecreaseBpp(4, false, nullptr, 0)) << "the fixed palette needs 8 bits";
    EXPECT_FALSE(other.DecreaseBpp(2, false, given, 3));
    EXPECT_EQ(other.GetBpp(), 24) << "refusals change nothing";
    EXPECT_FALSE(image.DecreaseBpp(8, false, nullptr, 32)) << "4 bits cannot be lowered to 8";
}

TEST(Resample, NearestPixelEqualsNumpyIndexingAndPillowOnIntegerUpscales)
{
    const std::string folder = MakeTempFolder("resample");
    struct Size {
        long width, height;
        bool pillow; // an integer upscale, where Pillow's nearest pixel is the same rule
    };
    // The first three scale each side by a whole number: 1 x 1, 2 x 2 and 3 x 1. The others need
    // not divide evenly, and 6 x 30 shrinks the width while it stretches the height.
    const Size sizes[] = {{13, 7, true},  {26, 14, true}, {39, 7, true}, {5, 3, false},
                          {20, 4, false}, {1, 1, false},  {6, 30, false}};
    for (WORD bpp : {WORD(24), WORD(8)}) {
        SCOPED_TRACE(bpp);
        CxImage source = Pattern24(13, 7, 11);
        // The reduction comes before the save, so the script reads the same 32 colours that
        // Resample works on.
        if (bpp == 8) {
            ASSERT_TRUE(source.DecreaseBpp(8, false, nullptr, 32));
        }
        source.SetXDPI(200);
        const std::string path = folder + "/source" + std::to_string(bpp) + ".bmp";
        ASSERT_TRUE(source.Save(path.c_str(), CXIMAGE_FORMAT_BMP)) << source.GetLastError();
        std::string command = "picture_reference.py resample ", output;
        // The path appears twice, as the picture to read and as the start of the output names,
        // which then get the size added, as in "_26x14.np". One run makes the references for all
        // sizes of a depth.
        command.append(path).append(" ").append(path);
        for (const Size& s : sizes)
            command.append(" ").append(std::to_string(s.width)).append("x").append(std::to_string(s.height));
        RUN_REFERENCE(command, &output);
        for (const Size& s : sizes) {
            SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
            // The target starts as an unrelated 24-bit picture, so its size, depth and resolution
            // must all be replaced by those of the result.
            CxImage target = Pattern24(2, 2, 1);
            ASSERT_TRUE(source.Resample(s.width, s.height, 1, &target)) << source.GetLastError();
            EXPECT_EQ(target.GetBpp(), bpp);
            EXPECT_EQ(target.GetXDPI(), 200);
            const std::string base = path + "_" + std::to_string(s.width) + "x" + std::to_string(s.height);
            EXPECT_EQ(FirstDifference(target, ReadFile(base + ".np"), DWORD(s.width), DWORD(s.height)), "");
            if (s.pillow) {
                EXPECT_EQ(FirstDifference(target, ReadFile(base + ".pil"), DWORD(s.width), DWORD(s.height)), "");
            }
        }
    }
}

TEST(Resample, InPlaceAndRefusals)
{
    CxImage image = Pattern24(4, 3, 2);
    CxImage original = image;
    // With no target the picture itself is replaced. Both sides double, so pixel (7, 5) comes from
    // (7 / 2, 5 / 2), which is (3, 2) in whole numbers.
    ASSERT_TRUE(image.Resample(8, 6));
    EXPECT_EQ(image.GetWidth(), 8u);
    EXPECT_TRUE(SameColour(image.GetPixelColor(7, 5), original.GetPixelColor(3, 2)));
    CxImage target = Pattern24(3, 3, 5);
    struct Case {
        long width, height;
        int mode;
    };
    // Covers a zero side, a negative side, a mode other than 1 and a width past the limit of
    // 65535.
    for (const Case& c : {Case{0, 5, 1}, Case{5, 0, 1}, Case{-2, 5, 1}, Case{5, 5, 2}, Case{70000, 1, 1}}) {
        // Filled again in each round, otherwise an empty target could be left over from the round
        // before.
        target = Pattern24(3, 3, 5);
        EXPECT_FALSE(original.Resample(c.width, c.height, c.mode, &target)) << c.width << " " << c.mode;
        EXPECT_FALSE(target.IsValid()) << "the target is left empty";
    }
    EXPECT_TRUE(original.IsValid()) << "a failure into another target leaves the source";
    EXPECT_FALSE(CxImage().Resample(2, 2, 1, &target));
}

TEST(Palette, SwapIndexSwapsEntriesAndPixelsSoThePictureLooksTheSame)
{
    CxImage image;
    ASSERT_TRUE(image.Create(5, 2, 8));
    // Row 0 gets indices 0 1 2 3 0 and row 1 gets 2 3 0 1 2, so both swapped entries and two
    // untouched ones occur in each row.
    for (long x = 0; x < 5; ++x) image.SetPixelIndex(x, 0, BYTE(x % 4)), image.SetPixelIndex(x, 1, BYTE((x + 2) % 4));
    image.SetPaletteColor(0, Rgb(255, 0, 0));
    image.SetPaletteColor(2, Rgb(0, 0, 255));
    const CxImage before = image;
    ASSERT_TRUE(image.SwapIndex(0, 2));
    EXPECT_EQ(FirstDifference(image, before), "");
    EXPECT_TRUE(SameColour(image.GetPaletteColor(0), Rgb(0, 0, 255)));
    for (long x = 0; x < 5; ++x) {
        const BYTE was = before.GetPixelIndex(x, 0);
        // Row 0 must become 2 1 0 3 2. Swapping the entries without the pixels would turn red into
        // blue, so both have to change together.
        EXPECT_EQ(image.GetPixelIndex(x, 0), was == 0 ? 2 : was == 2 ? 0 : was) << x;
    }
    CxImage rgb = Pattern24(2, 2, 1);
    EXPECT_FALSE(rgb.SwapIndex(0, 2)) << "no palette";
    CxImage four;
    ASSERT_TRUE(four.Create(2, 2, 4));
    EXPECT_FALSE(four.SwapIndex(0, 20)) << "past the palette";
}

TEST(Copy, DeepCopiesAndMoves)
{
    CxImage source = Pattern24(5, 4, 9);
    source.SetXDPI(300);
    source.SetYDPI(150);
    CxImage copy;
    copy.Copy(source);
    EXPECT_EQ(FirstDifference(copy, source), "");
    EXPECT_EQ(copy.GetYDPI(), 150);
    // Changes the copy only; a shared buffer would let this show in the source.
    copy.SetPixelColor(0, 0, Rgb(1, 2, 3));
    EXPECT_FALSE(SameColour(source.GetPixelColor(0, 0), Rgb(1, 2, 3))) << "pixels are not shared";
    CxImage blank;
    blank.Copy(source, false);
    EXPECT_EQ(blank.GetWidth(), 5u);
    EXPECT_TRUE(SameColour(blank.GetPixelColor(4, 3), Rgb(0, 0, 0)));
    // Copying a picture onto itself must not release the pixels before they are read.
    copy.Copy(copy);
    EXPECT_TRUE(SameColour(copy.GetPixelColor(0, 0), Rgb(1, 2, 3)));
    CxImage moved(std::move(copy));
    // Looks at the moved-from picture on purpose: it has to report itself empty, as its pixels now
    // belong to the other object.
    EXPECT_FALSE(copy.IsValid());
    EXPECT_TRUE(SameColour(moved.GetPixelColor(0, 0), Rgb(1, 2, 3)));
    CxImage* through = new CxImage(source);
    EXPECT_EQ(FirstDifference(*through, source), "");
    delete through;
}

TEST(Save, BmpAndPngReadBackEqualInPillow)
{
    const std::string folder = MakeTempFolder("save");
    struct Case {
        const char* name;
        DWORD bpp;
        DWORD type;
        long dpi;
    };
    const Case cases[] = {
        {"rgb.bmp", 24, CXIMAGE_FORMAT_BMP, 96},     {"grey.bmp", 8, CXIMAGE_FORMAT_BMP, 0},
        {"nibbles.bmp", 4, CXIMAGE_FORMAT_BMP, 300}, {"bits.bmp", 1, CXIMAGE_FORMAT_BMP, 72},
        {"rgb.png", 24, CXIMAGE_FORMAT_PNG, 150},    {"palette.png", 8, CXIMAGE_FORMAT_PNG, 0},
    };
    // The pictures are kept because the script runs once, after all files are written, and its
    // answers are compared in a second loop.
    std::vector<CxImage> images;
    std::string command = "picture_reference.py read";
    for (const Case& c : cases) {
        CxImage image = Pattern24(11, 6, 4);
        // The palette gets an entry for every index of the depth, 2, 16 or 256, because the count
        // passed along with it is 0.
        if (c.bpp < 24) {
            std::vector<RGBQUAD> palette;
            for (int i = 0; i < (1 << c.bpp); ++i)
                palette.push_back(Rgb(i * 37 % 256, 255 - i * 11 % 256, i * 90 % 256));
            ASSERT_TRUE(image.DecreaseBpp(c.bpp, false, palette.data(), 0));
        }
        image.SetXDPI(c.dpi);
        image.SetYDPI(c.dpi);
        const std::string path = folder + "/" + c.name;
        ASSERT_TRUE(image.Save(path.c_str(), c.type)) << image.GetLastError();
        // Each picture adds an input and an output path. The script answers with width, height and
        // two resolutions per picture, read below in the same order as the table.
        command += " " + path + " " + path + ".rgb";
        images.push_back(image);
    }
    std::string output;
    RUN_REFERENCE(command, &output);
    std::istringstream lines(output);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name;
        DWORD width = 0, height = 0;
        long dpiX = -1, dpiY = -1;
        ASSERT_TRUE(lines >> width >> height >> dpiX >> dpiY) << output;
        EXPECT_EQ(FirstDifference(images[i], ReadFile(path + ".rgb"), width, height), "");
        // Files hold dots per metre, so 96 dpi is stored as 3780, which is 96.01 going back. The
        // whole number must still match, and 0 stands for no resolution.
        EXPECT_EQ(dpiX, c.dpi);
        EXPECT_EQ(dpiY, c.dpi);
        // BMP files are also read back by the library itself, where the depth must survive as well
        // as the colours.
        if (c.type == CXIMAGE_FORMAT_BMP) {
            CxImage back;
            ASSERT_TRUE(back.Load(path.c_str()));
            EXPECT_EQ(back.GetBpp(), c.bpp);
            EXPECT_EQ(FirstDifference(back, images[i]), "");
        }
    }
}

TEST(Save, FailuresLeaveNoFileAndReplacingIsWhole)
{
    const std::string folder = MakeTempFolder("savefail");
    CxImage image = Pattern24(3, 3, 1);
    // Three different reasons to fail: a folder that does not exist, a format Save refuses, and a
    // picture with no pixels.
    EXPECT_FALSE(image.Save((folder + "/no/such/folder/x.bmp").c_str(), CXIMAGE_FORMAT_BMP));
    EXPECT_FALSE(image.Save((folder + "/x.jpg").c_str(), CXIMAGE_FORMAT_JPG));
    EXPECT_FALSE(CxImage().Save((folder + "/empty.bmp").c_str(), CXIMAGE_FORMAT_BMP));
    struct stat info;
    // A nonzero result from stat shows that the refused save did not even create an empty file.
    EXPECT_NE(stat((folder + "/x.jpg").c_str(), &info), 0);
    EXPECT_NE(stat((folder + "/empty.bmp").c_str(), &info), 0);

    const std::string path = folder + "/picture.bmp";
    // The old file is far longer than the new one. Writing over its start without cutting it would
    // leave 5000 bytes instead of 14 + 40 + 3 rows of 12 = 90.
    ASSERT_TRUE(WriteFile(path, Bytes(5000, 'x')));
    ASSERT_TRUE(image.Save(path.c_str(), CXIMAGE_FORMAT_BMP));
    const Bytes saved = ReadFile(path);
    EXPECT_EQ(saved.size(), 14u + 40u + 12u * 3u) << "the old file's bytes are all gone";
    // Nothing but the picture is left in the folder.
    std::string listing;
    // The -A option lists dot files too, so a temporary file left behind would show, whether from
    // this save or from the failed ones before it.
    ASSERT_EQ(RunCommand("ls -A " + folder, &listing), 0);
    EXPECT_EQ(listing, "picture.bmp\n");
}

} // namespace
