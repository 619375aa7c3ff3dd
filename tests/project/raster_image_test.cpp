// The raster image: placeholder, copies, resampling, resolution, frame-buffer
// capture on real OpenGL and DIB sections.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <memory>

#include "display/gl_context.h"
#include "platform/cximage/picture_tools.h"
#include "project/RasterImage.h"

using namespace picture_test;

namespace {

// Checks CRasterImage against pixels the tests can work out themselves. A seeded pattern from
// Picture24 goes through copies, resampling, a BMP file or a DIB section and is then compared by
// colour, while the capture test compares with what GL drew. Rgb takes red first and fills RGBQUAD
// in its blue, green, red byte order, so expected colours read naturally. Row 0 is the bottom row
// throughout, which is why neither the DIB loop nor the frame-buffer loop flips y.
RGBQUAD Rgb(int r, int g, int b) { return RGBQUAD{BYTE(b), BYTE(g), BYTE(r), 0}; }

CRasterImage Picture24(DWORD width, DWORD height, unsigned seed)
{
    CRasterImage picture;
    picture.Copy(Pattern24(width, height, seed));
    return picture;
}

TEST(RasterImage, PlaceholderIsFourBitsBlackAndRaisedToTwentyFour)
{
    CRasterImage placeholder(5, 3);
    EXPECT_EQ(placeholder.GetImageWidth(), 5u);
    EXPECT_EQ(placeholder.GetImageHeight(), 3u);
    EXPECT_EQ(placeholder.GetBpp(), 4);
    ASSERT_TRUE(placeholder.IncreaseBpp(24));
    // Column 4, row 2 is the far corner of the 5 x 3 picture.
    EXPECT_TRUE(SameColour(placeholder.GetPixelColor(4, 2), Rgb(0, 0, 0)));
    EXPECT_EQ(placeholder.GetImageBits(), placeholder.GetBits(0));
    CRasterImage empty, zero(0u, 4u);
    EXPECT_EQ(empty.GetImageWidth(), 0u);
    EXPECT_EQ(empty.GetImageBits(), nullptr);
    // One zero dimension is enough to leave the picture invalid, even with a height of 4.
    EXPECT_FALSE(zero.IsValid());
    // Owners free pictures through the library's class.
    std::unique_ptr<CxImage> owned(new CRasterImage(2, 2));
    EXPECT_TRUE(owned->IsValid());
}

TEST(RasterImage, CopiesNeedASizedReceiverAndTakeTheWholeSource)
{
    CRasterImage source = Picture24(6, 4, 3);
    source.SetXDPI(300);
    CRasterImage empty;
    EXPECT_FALSE(empty.CopyFrom(&source));
    EXPECT_FALSE(empty.IsValid()) << "an empty receiver stays empty";
    CRasterImage one(1, 1);
    EXPECT_TRUE(one.CopyFrom(&source));
    EXPECT_EQ(one.GetImageWidth(), 6u);
    EXPECT_EQ(one.GetBpp(), 24);
    EXPECT_EQ(FirstDifference(one, source), "");
    EXPECT_FALSE(one.CopyFrom(nullptr));
    // A 24-bit source into a 4-bit placeholder of its size, as the sheets do.
    CRasterImage placeholder(6, 4);
    // The receiver takes on the source's depth and resolution as well as its pixels, so it does
    // not stay at 4 bits.
    EXPECT_TRUE(placeholder.CopyRegion(0, 6, 0, 4, &source));
    EXPECT_EQ(placeholder.GetBpp(), 24);
    EXPECT_EQ(FirstDifference(placeholder, source), "");
    EXPECT_EQ(placeholder.GetXDPI(), 300);
    CRasterImage elsewhere;
    // The rectangle spans a single pixel, yet all 6 x 4 arrive. Unlike CopyFrom, this call also
    // accepts an empty receiver.
    EXPECT_TRUE(elsewhere.CopyRect(RECT{2, 1, 3, 2}, &source)) << "the rectangle does not matter";
    EXPECT_EQ(FirstDifference(elsewhere, source), "");
    // Starting from -1 shows that both values are written: only the X resolution was set on the
    // source, so y must come back as 0.
    double x = -1, y = -1;
    EXPECT_TRUE(elsewhere.GetDpi(x, y));
    EXPECT_EQ(x, 300.0);
    EXPECT_EQ(y, 0.0);
}

TEST(RasterImage, ResampleToKeepsOwnSizeAndRepeatsPixelsWhenLarger)
{
    CRasterImage source = Picture24(5, 3, 8);
    CRasterImage same, larger;
    EXPECT_TRUE(source.ResampleTo(5, 3, &same));
    EXPECT_EQ(FirstDifference(same, source), "");
    EXPECT_TRUE(source.ResampleTo(15, 7, &larger));
    ASSERT_EQ(larger.GetImageWidth(), 15u);
    // Every target pixel is one of the source pixels: colours are never mixed.
    for (long y = 0; y < 7; ++y)
        for (long x = 0; x < 15; ++x) {
            // Each target pixel takes the source pixel under its centre. Across, 15 / 5 gives
            // three columns per source column. Down, (y + 0.5) * 3 / 7 in whole numbers is (2y +
            // 1) * 3 / 14, so target rows 0 to 6 read source rows 0, 0, 1, 1, 1, 2, 2.
            const RGBQUAD expected = source.GetPixelColor(x / 3, (2 * y + 1) * 3 / 14);
            EXPECT_TRUE(SameColour(larger.GetPixelColor(x, y), expected)) << x << ", " << y;
        }
    // A failed resample also empties the target, which still held the 15 x 7 result.
    EXPECT_FALSE(source.ResampleTo(0, 3, &larger));
    EXPECT_FALSE(larger.IsValid());
    EXPECT_FALSE(source.ResampleTo(2, 2, nullptr));
}

TEST(RasterImage, DecodesFromAnOpenFile)
{
    CRasterImage picture = Picture24(4, 2, 1);
    const std::string path = MakeTempFolder("raster") + "/p.bmp";
    ASSERT_TRUE(picture.Save(path.c_str(), CXIMAGE_FORMAT_BMP));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // The constructor reads from the caller's open stream and does not close it; the fclose below
    // would otherwise close it twice.
    CRasterImage decoded(file, CXIMAGE_FORMAT_BMP);
    std::fclose(file);
    EXPECT_EQ(FirstDifference(decoded, picture), "");
}

TEST(RasterImage, DibSectionsHoldTheColoursInPaddedRows)
{
    CRasterImage picture = Picture24(5, 3, 4);
    // An arbitrary non-null value, not a window the test created.
    HWND window = reinterpret_cast<HWND>(uintptr_t(0x42));
    struct Case {
        unsigned int format;
        int bytes;
    };
    for (const Case& c : {Case{RASTER_FORMAT_RGB, 3}, Case{RASTER_FORMAT_RGBA, 4}}) {
        SCOPED_TRACE(c.bytes);
        HBITMAP bitmap = nullptr;
        ASSERT_TRUE(picture.CreateDibSection(window, c.format, &bitmap));
        DIBSECTION section{};
        // GetObjectW gives the full DIBSECTION size only for a DIB section; for an ordinary bitmap
        // it fills just the BITMAP part.
        ASSERT_EQ(GetObjectW(bitmap, sizeof section, &section), int(sizeof section));
        EXPECT_EQ(section.dsBmih.biBitCount, 8 * c.bytes);
        EXPECT_EQ(section.dsBmih.biHeight, 3) << "bottom-up, as the picture";
        // Rows are padded to four bytes: 5 pixels take 15 bytes in RGB, padded to 16, and 20 in
        // RGBA, which needs no padding.
        const LONG stride = (5 * c.bytes + 3) / 4 * 4;
        EXPECT_EQ(section.dsBm.bmWidthBytes, stride);
        const BYTE* bits = static_cast<const BYTE*>(section.dsBm.bmBits);
        for (long y = 0; y < 3; ++y)
            for (long x = 0; x < 5; ++x) {
                const BYTE* p = bits + y * stride + x * c.bytes;
                EXPECT_TRUE(SameColour(RGBQUAD{p[0], p[1], p[2], 0}, picture.GetPixelColor(x, y))) << x << ", " << y;
                if (c.bytes == 4) {
                    EXPECT_EQ(p[3], 0);
                }
            }
        EXPECT_EQ(DeleteObject(bitmap), TRUE);
    }
    // A palette picture gives its colours too.
    CRasterImage palette = Picture24(5, 3, 4);
    // The reduction to 8 bits may change colours, so the section is compared with the reduced
    // picture and not with the 24-bit one.
    ASSERT_TRUE(palette.DecreaseBpp(8, false, nullptr, 32));
    HBITMAP bitmap = nullptr;
    ASSERT_TRUE(palette.CreateDibSection(window, RASTER_FORMAT_RGB, &bitmap));
    DIBSECTION section{};
    GetObjectW(bitmap, sizeof section, &section);
    // Row 2 at 16 bytes a row, then pixel 4 at 3 bytes each: offset 44, the last pixel of the top
    // row.
    const BYTE* top = static_cast<const BYTE*>(section.dsBm.bmBits) + 2 * 16 + 4 * 3;
    EXPECT_TRUE(SameColour(RGBQUAD{top[0], top[1], top[2], 0}, palette.GetPixelColor(4, 2)));
    DeleteObject(bitmap);

    // A non-null start value shows that a refused format clears the output handle.
    bitmap = reinterpret_cast<HBITMAP>(uintptr_t(1));
    EXPECT_FALSE(picture.CreateDibSection(window, 0x80E0 /* GL_BGR */, &bitmap));
    EXPECT_EQ(bitmap, nullptr);
    EXPECT_FALSE(CRasterImage().CreateDibSection(window, RASTER_FORMAT_RGB, &bitmap));
    EXPECT_FALSE(picture.CreateDibSection(window, RASTER_FORMAT_RGB, nullptr));
}

// An empty subclass, so that the tests get their own suite name on the GL fixture.
class FrameBufferCapture : public GlPixelTest {};

TEST_F(FrameBufferCapture, GivesWhatWasDrawnBottomRowFirst)
{
    // A red bottom row, a green left column above it, a blue block near the top right.
    auto quad = [](float x0, float y0, float x1, float y1, float r, float g, float b) {
        glColor3f(r, g, b);
        glBegin(GL_QUADS);
        glVertex2f(x0, y0), glVertex2f(x1, y0), glVertex2f(x1, y1), glVertex2f(x0, y1);
        glEnd();
    };
    quad(0, 0, kSize, 1, 1, 0, 0);
    quad(0, 1, 1, kSize, 0, 1, 0);
    quad(40, 50, 50, 60, 0, 0, 1);
    struct Case {
        // x, y, width and height, in frame pixels.
        int viewport[4];
    };
    // Whole frame; an odd width so rows are padded; a window off the origin.
    for (const Case& c : {Case{{0, 0, kSize, kSize}}, Case{{0, 0, 21, 9}}, Case{{37, 45, 17, 11}}}) {
        SCOPED_TRACE(testing::Message() << c.viewport[0] << " " << c.viewport[1] << " " << c.viewport[2] << " "
                                        << c.viewport[3]);
        CRasterImage picture;
        ASSERT_EQ(picture.CaptureFrameBuffer(c.viewport), 1);
        ASSERT_EQ(picture.GetImageWidth(), DWORD(c.viewport[2]));
        EXPECT_EQ(picture.GetBpp(), 24);
        int checked = 0;
        for (long y = 0; y < c.viewport[3]; ++y)
            for (long x = 0; x < c.viewport[2]; ++x) {
                // The picture counts from the viewport's corner, the frame from its own. With the
                // viewport at 37, 45, picture pixel 3, 5 is frame pixel 40, 50, the blue block's
                // lower left corner.
                const auto rgb = pixel(c.viewport[0] + int(x), c.viewport[1] + int(y));
                ASSERT_TRUE(SameColour(picture.GetPixelColor(x, y), Rgb(rgb[0], rgb[1], rgb[2]))) << x << ", " << y;
                ++checked;
            }
        EXPECT_EQ(checked, c.viewport[2] * c.viewport[3]);
    }
    CRasterImage whole;
    const int viewport[4] = {0, 0, kSize, kSize};
    ASSERT_EQ(whole.CaptureFrameBuffer(viewport), 1);
    // These colours come from the drawing calls and not from reading the frame back, so a flip
    // shared by both reads would still show.
    EXPECT_TRUE(SameColour(whole.GetPixelColor(10, 0), Rgb(255, 0, 0))) << "the frame's bottom row is row 0";
    EXPECT_TRUE(SameColour(whole.GetPixelColor(45, 55), Rgb(0, 0, 255)));
    // The caller's packing is left as it was.
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // GL's own default is 4, so a capture that merely reset the packing to the default would fail
    // here.
    EXPECT_EQ(alignment, 1);
    const int empty[4] = {0, 0, 0, 5};
    // A viewport without width fails and also drops the full-frame picture held until now.
    EXPECT_EQ(whole.CaptureFrameBuffer(empty), 0);
    EXPECT_FALSE(whole.IsValid());
}

} // namespace
