// JPEG pictures stored otherwise than they are shown: every EXIF orientation,
// CMYK with and without Adobe's marker, and YCCK, against Pillow's view of
// each (tests/tools/shown_jpeg_fixtures.py); and the EXIF reader on blocks
// that are damaged or hold no orientation.

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "platform/cximage/orientation.h"
#include "platform/cximage/picture_tools.h"
#include "platform/cximage/ximage.h"

using namespace picture_test;

namespace {

// Checks that JPEG pictures load the way a viewer shows them, turned by their EXIF orientation and
// converted from CMYK or YCCK, and that the orientation reader copes with damaged blocks. A Python
// script run once for the suite writes the pictures, their reference pixels and a manifest, which
// fills a static map of expected sizes and tolerances. SetUp looks at the script's exit status
// before a test body uses that map. The YCCK test encodes its own file with libjpeg and asks a
// second script for the reference. The orientation test builds its blocks in memory and needs
// neither script nor files.
struct Shown {
    DWORD width = 0, height = 0;
    int tolerance = 0; // grey levels per channel a decode may differ from Pillow's
};

// The largest difference of one channel between the picture and raw RGB (top row first) of its size.
int LargestDifference(const CxImage& image, const Bytes& rgb)
{
    // RawPixel does not check its index, so callers first make sure that the sizes agree. Bytes
    // widen to int before the subtraction, so 10 - 20 gives -10 and not 246.
    int largest = 0;
    const DWORD width = image.GetWidth(), height = image.GetHeight();
    for (long y = 0; y < long(height); ++y)
        for (long x = 0; x < long(width); ++x) {
            const RGBQUAD want = RawPixel(rgb, width, height, x, y), got = image.GetPixelColor(x, y);
            largest = std::max({largest, std::abs(want.rgbRed - got.rgbRed), std::abs(want.rgbGreen - got.rgbGreen),
                                std::abs(want.rgbBlue - got.rgbBlue)});
        }
    return largest;
}

// GoogleTest makes a new fixture object for each test, so the results of the single script run are
// kept in static members.
class ShownJpegs : public ::testing::Test {
protected:
    // Stores the exit status instead of judging it, which leaves SetUp to skip or fail each test
    // with the script's own output. If the script wrote no manifest, the loop reads nothing and
    // the map stays empty.
    static void SetUpTestSuite()
    {
        s_folder = MakeTempFolder("shown_jpegs");
        s_status = RunCommand("/usr/bin/python3 " KESTROVA_TEST_TOOLS "/shown_jpeg_fixtures.py " + s_folder, &s_output);
        std::ifstream manifest(s_folder + "/manifest.txt");
        std::string name;
        Shown shown;
        while (manifest >> name >> shown.width >> shown.height >> shown.tolerance) s_shown[name] = shown;
    }
    // Exit status 3 means the Python modules are missing, which skips. Any other nonzero status,
    // including the starting -1, fails the test before its body runs.
    void SetUp() override
    {
        if (s_status == 3) GTEST_SKIP() << "reference modules missing: " << s_output;
        ASSERT_EQ(s_status, 0) << s_output;
    }
    // The extension needs its dot, as nothing is put between the name and it.
    static std::string Path(const std::string& name, const char* extension)
    {
        return s_folder + "/" + name + extension;
    }
    // Uses at, so a name the manifest lacks throws instead of adding an empty entry.
    static const Shown& ShownOf(const std::string& name) { return s_shown.at(name); }
    static size_t Count() { return s_shown.size(); }
    static const std::string& Folder() { return s_folder; }

private:
    static inline std::string s_folder, s_output;
    static inline int s_status = -1;
    static inline std::map<std::string, Shown> s_shown;
};

// What a loaded picture must report beyond the manifest: a grey JPEG stays at 8 bits and the
// others come out at 24.
struct ShownCase {
    const char* name;
    WORD bpp;
    long xDpi, yDpi; // stored at 300 x 150; a quarter turn swaps them
};

// Orientations 5 to 8 include a quarter turn, so 300 x 150 dpi reads 150 x 300. A value past 8
// leaves the picture unturned, and the CMYK files carry no resolution.
const ShownCase kShownCases[] = {
    {"orient1", 24, 300, 150},     {"orient2", 24, 300, 150},      {"orient3", 24, 300, 150},
    {"orient4", 24, 300, 150},     {"orient5", 24, 150, 300},      {"orient6", 24, 150, 300},
    {"orient7", 24, 150, 300},     {"orient8", 24, 150, 300},      {"orient6_motorola", 24, 150, 300},
    {"grey_orient5", 8, 150, 300}, {"orient_past8", 24, 300, 150}, {"cmyk_adobe", 24, 0, 0},
    {"cmyk_plain", 24, 0, 0},
};

TEST_F(ShownJpegs, EveryPictureComesOutAsPillowShowsIt)
{
    // Each table name is looked up in the manifest below, so with equal counts neither list can
    // hold a case the other lacks.
    ASSERT_EQ(Count(), std::size(kShownCases)) << "the table and the fixture script list other cases";
    for (const ShownCase& c : kShownCases) {
        SCOPED_TRACE(c.name);
        const Shown& shown = ShownOf(c.name);
        CxImage image;
        ASSERT_TRUE(image.Load(Path(c.name, ".jpg").c_str(), CXIMAGE_FORMAT_UNKNOWN)) << image.GetLastError();
        ASSERT_EQ(image.GetWidth(), shown.width);
        ASSERT_EQ(image.GetHeight(), shown.height);
        EXPECT_EQ(image.GetBpp(), c.bpp);
        EXPECT_EQ(image.GetXDPI(), c.xDpi);
        EXPECT_EQ(image.GetYDPI(), c.yDpi);
        const Bytes reference = ReadFile(Path(c.name, ".ref"));
        // Must stop the test on a mismatch, because LargestDifference would otherwise read past
        // the end of the reference.
        ASSERT_EQ(reference.size(), size_t(shown.width) * shown.height * 3);
        if (shown.tolerance == 0)
            EXPECT_EQ(FirstDifference(image, reference, shown.width, shown.height), "");
        else
            EXPECT_LE(LargestDifference(image, reference), shown.tolerance);
    }
}

TEST_F(ShownJpegs, DecodingFromAnOpenFileTurnsThePictureToo)
{
    // The preview of a data file decodes a JPEG stream from the file's current position.
    std::FILE* file = std::fopen(Path("orient8", ".jpg").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // The constructor reads from the open file and leaves closing it to the caller. The file is
    // closed before the picture is looked at, so the pixels must already be decoded by then.
    CxImage image(file, CXIMAGE_FORMAT_JPG);
    std::fclose(file);
    ASSERT_TRUE(image.IsValid()) << image.GetLastError();
    const Shown& shown = ShownOf("orient8");
    EXPECT_EQ(FirstDifference(image, ReadFile(Path("orient8", ".ref")), shown.width, shown.height), "");
}

TEST_F(ShownJpegs, ADamagedCmykPictureSaysWhatIsWrongWithIt)
{
    const Bytes whole = ReadFile(Path("cmyk_adobe", ".jpg"));
    CxImage image;
    // Only the first two thirds of the file are passed. Decoding must fail outright and not hand
    // back a picture with its lower part blank.
    EXPECT_FALSE(image.Decode(whole.data(), DWORD(whole.size() * 2 / 3), CXIMAGE_FORMAT_JPG));
    EXPECT_FALSE(image.IsValid());
    // With a start position of 0, rfind only matches at the beginning, so this checks the start of
    // the message and lets details follow.
    EXPECT_EQ(std::string(image.GetLastError()).rfind("truncated JPEG", 0), 0u) << image.GetLastError();
}

// A YCCK file as libjpeg writes one from CMYK samples: Adobe's marker, the samples inverted.
Bytes YcckJpeg(const Bytes& cmyk, JDIMENSION width, JDIMENSION height)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on a fatal error.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates and grows its own, and stores the final address and
    // size when compression finishes. That is why the bytes are copied after jpeg_finish_compress
    // and the buffer is freed here.
    jpeg_mem_dest(&cinfo, &memory, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    // Comes after jpeg_set_defaults, which picks the stored colour space from the input and would
    // undo this choice.
    jpeg_set_colorspace(&cinfo, JCS_YCCK);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < height) {
        // libjpeg takes rows through a non-const pointer but only reads them when compressing. It
        // advances next_scanline itself, which ends the loop.
        JSAMPROW row = const_cast<JSAMPLE*>(cmyk.data() + size_t(cinfo.next_scanline) * width * 4);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes bytes(memory, memory + size);
    std::free(memory);
    jpeg_destroy_compress(&cinfo);
    return bytes;
}

TEST_F(ShownJpegs, YcckPictureComesOutAsPillowShowsIt)
{
    const JDIMENSION width = 29, height = 19;
    Bytes cmyk(size_t(width) * height * 4);
    // A row is 29 x 4 = 116 bytes, so k / 116 is the row number and each row is shifted by 11 from
    // the one below it in memory. Changing the width means changing 116 too.
    for (size_t k = 0; k < cmyk.size(); ++k) cmyk[k] = BYTE((k * 37 + k / 116 * 11) % 256);
    const std::string path = Folder() + "/ycck.jpg";
    ASSERT_TRUE(WriteFile(path, YcckJpeg(cmyk, width, height)));
    std::string output;
    RUN_REFERENCE("picture_reference.py read " + path + " " + path + ".ref", &output);
    CxImage image;
    ASSERT_TRUE(image.Load(path.c_str(), CXIMAGE_FORMAT_UNKNOWN)) << image.GetLastError();
    ASSERT_EQ(image.GetWidth(), width);
    ASSERT_EQ(image.GetHeight(), height);
    // Lossy data and two separate colour conversions may round differently, so 2 levels per
    // channel are allowed.
    EXPECT_LE(LargestDifference(image, ReadFile(path + ".ref")), 2);
}

// ---- The EXIF reader on its own ----

// An EXIF block: the prefix, the byte order, 42, the first directory's offset, then the directory's entries
// (tag, type, count, value) and what follows them.
Bytes ExifBlock(bool bigEndian, uint32_t directory, const std::vector<std::array<uint32_t, 4>>& entries,
                size_t keep = size_t(-1))
{
    Bytes bytes = {'E', 'x', 'i', 'f', 0, 0};
    auto put16 = [&](uint32_t v) {
        if (bigEndian)
            bytes.insert(bytes.end(), {BYTE(v >> 8), BYTE(v)});
        else
            bytes.insert(bytes.end(), {BYTE(v), BYTE(v >> 8)});
    };
    // Built from two halves whose order follows the byte order: 0x01020304 is written 01 02 03 04
    // for big-endian and 04 03 02 01 for little-endian.
    auto put32 = [&](uint32_t v) {
        if (bigEndian) {
            put16(v >> 16);
            put16(v & 0xFFFF);
        } else {
            put16(v & 0xFFFF);
            put16(v >> 16);
        }
    };
    bytes.insert(bytes.end(),
                 bigEndian ? std::initializer_list<BYTE>{'M', 'M'} : std::initializer_list<BYTE>{'I', 'I'});
    put16(42);
    put32(directory);
    while (bytes.size() < 6 + directory) bytes.push_back(0);
    // The directory offset counts from the byte order mark, after the 6-byte prefix. At 8 it
    // directly follows the header and the loop above adds nothing; at 20 it adds 12 zero bytes.
    put16(uint32_t(entries.size()));
    for (const auto& e : entries) {
        put16(e[0]);
        put16(e[1]);
        put32(e[2]);
        // Type 3 is a 16-bit value, which sits in the first half of the 4-byte field in either
        // byte order. Written as 32 bits in big-endian it would land in the second half.
        if (e[1] == 3) {
            put16(e[3]);
            put16(0);
        } else {
            put32(e[3]);
        }
    }
    // An offset of 0 says that no further directory follows.
    put32(0);
    // The number of bytes to keep includes the prefix, and its default is larger than any block,
    // so nothing is cut.
    if (keep < bytes.size()) bytes.resize(keep);
    return bytes;
}

TEST(ExifOrientation, ReadFromTheFirstDirectoryOrOneWhenMissingOrDamaged)
{
    using Entries = std::vector<std::array<uint32_t, 4>>;
    // The width entry comes first, so the reader has to step over a whole 12-byte entry to reach
    // the orientation.
    const Entries widthThenSix = {{0x0100, 4, 1, 640}, {0x0112, 3, 1, 6}};
    struct Case {
        const char* what;
        Bytes block;
        int orientation;
    };
    Bytes notExif = ExifBlock(false, 8, widthThenSix);
    notExif[0] = 'e';
    Bytes badOrder = ExifBlock(false, 8, widthThenSix);
    badOrder[6] = 'I', badOrder[7] = 'M';
    Bytes notTiff = ExifBlock(true, 8, widthThenSix);
    // In big-endian, 42 is stored as 0 and 42 at bytes 8 and 9, so this changes the number to 43
    // and leaves the rest valid.
    notTiff[9] = 43;
    // Valid values are 1 to 8, and everything doubtful gives 1. The offset 0xFFFFFFF0 would wrap
    // to 0 if 16 were added in 32 bits, so a bounds check must not overflow. The entry cut short
    // keeps 10 of its 12 bytes: its value 6 is still there, yet the incomplete entry must not
    // count.
    const Case cases[] = {
        {"little-endian, after another tag", ExifBlock(false, 8, widthThenSix), 6},
        {"big-endian", ExifBlock(true, 8, widthThenSix), 6},
        {"directory further on", ExifBlock(true, 20, {{0x0112, 3, 1, 8}}), 8},
        {"the only tag", ExifBlock(false, 8, {{0x0112, 3, 1, 3}}), 3},
        {"orientation 0", ExifBlock(false, 8, {{0x0112, 3, 1, 0}}), 1},
        {"orientation 9", ExifBlock(false, 8, {{0x0112, 3, 1, 9}}), 1},
        {"orientation as a long", ExifBlock(false, 8, {{0x0112, 4, 1, 6}}), 1},
        {"a count of 0", ExifBlock(false, 8, {{0x0112, 3, 0, 6}}), 1},
        {"no orientation tag", ExifBlock(false, 8, {{0x0100, 4, 1, 640}}), 1},
        {"not an EXIF block", notExif, 1},
        {"neither byte order", badOrder, 1},
        {"not 42", notTiff, 1},
        {"directory past the end", Bytes{'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 0xF0, 0xFF, 0xFF, 0xFF, 1, 0}, 1},
        {"entry cut short", ExifBlock(false, 8, widthThenSix, 6 + 8 + 2 + 12 + 10), 1},
        {"count of entries cut", ExifBlock(false, 8, widthThenSix, 6 + 8 + 1), 1},
        {"prefix only", Bytes{'E', 'x', 'i', 'f', 0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read from a copy of its own size, so that a read past the block shows under the sanitizer.
        std::unique_ptr<BYTE[]> exact(new BYTE[c.block.size()]);
        std::memcpy(exact.get(), c.block.data(), c.block.size());
        EXPECT_EQ(cximage::ExifOrientation(exact.get(), c.block.size()), c.orientation);
    }
    // An empty block must be turned away by its length before a byte is read through the null
    // pointer.
    EXPECT_EQ(cximage::ExifOrientation(nullptr, 0), 1);
}

} // namespace
