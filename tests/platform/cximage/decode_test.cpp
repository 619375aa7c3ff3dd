// Decoding: the pictures of tests/tools/image_fixtures.py against Pillow and
// OpenCV, cut and damaged files, file positions after a decode, and the
// header checks that run before anything is allocated.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/cximage/picture_tools.h"
#include "platform/cximage/ximage.h"

using namespace picture_test;

namespace {

// Checks the BMP, JPEG and GIF decoder against pictures whose right result is known beforehand.
// One group of tests shares the fixture ReferencePictures: a Python script writes the pictures and
// their expected pixels once, a manifest is read into a map, and each test looks its files up
// there by name. The other tests need no Python: they build BMP files in memory from a BmpRecipe
// through BmpBytes, so that single codes or header fields can be varied. The pixel limit belongs
// to CxImage as a whole, not to one picture, so tests change it only through PixelLimitScope.
struct Reference {
    std::string file;
    DWORD width = 0, height = 0;
    long dpiX = 0, dpiY = 0;
};

// Lowers the pixel limit for a scope.
class PixelLimitScope {
public:
    // One call sets the new limit and yields the value the destructor hands back. Because a
    // destructor does it, the old limit also returns when a failed ASSERT leaves the test early.
    explicit PixelLimitScope(uint64_t pixels) : m_previous(CxImage::SetPixelLimit(pixels)) {}
    ~PixelLimitScope() { CxImage::SetPixelLimit(m_previous); }

private:
    uint64_t m_previous;
};

// The fixture pictures and their references, made once per test process.
class ReferencePictures : public ::testing::Test {
protected:
    // googletest runs this once before the first test of the group. It only records the script's
    // status and output; SetUp judges them before each test. If the script wrote no manifest, the
    // loop reads nothing and the map stays empty.
    static void SetUpTestSuite()
    {
        s_folder = MakeTempFolder("pictures");
        s_status = RunCommand("/usr/bin/python3 " KESTROVA_TEST_TOOLS "/image_fixtures.py " + s_folder, &s_output);
        std::ifstream manifest(s_folder + "/manifest.txt");
        std::string line;
        while (std::getline(manifest, line)) {
            std::istringstream fields(line);
            std::string name;
            Reference r;
            // Fields are split at white space, so neither a name nor a file name may hold a blank.
            // Numbers missing at the end of a line stay 0.
            fields >> name >> r.file >> r.width >> r.height >> r.dpiX >> r.dpiY;
            // A repeated name replaces the earlier entry, so the size of the map counts distinct
            // names.
            s_references[name] = r;
        }
    }
    void SetUp() override
    {
        // Status 3 is taken as absent Python modules and skips the test; any other status but 0
        // fails it. Either way the test body does not run, so it can count on a filled map.
        if (s_status == 3) GTEST_SKIP() << "reference modules missing: " << s_output;
        ASSERT_EQ(s_status, 0) << s_output;
    }
    // at() throws for a name the manifest lacks, which googletest reports as a failure; operator[]
    // would quietly add an empty entry.
    static std::string PathOf(const std::string& name) { return s_folder + "/" + s_references.at(name).file; }
    static std::string Folder() { return s_folder; }
    static const std::map<std::string, Reference>& References() { return s_references; }

private:
    static inline std::string s_folder, s_output;
    // The start value is neither 0 nor 3, so a set-up that never got as far as the script counts
    // as a failure.
    static inline int s_status = -1;
    static inline std::map<std::string, Reference> s_references;
};

// Bit flags: kBoth is kPillow | kOpenCv, and the tests pick them apart with &.
enum Refs { kPillow = 1, kOpenCv = 2, kBoth = 3 };

struct DecodeCase {
    const char* name;
    int refs;             // the references the decode must equal
    // In the table below, 16-bit and 32-bit files are expected as 24 bits, while 1, 4 and 8-bit
    // ones stay as they are.
    WORD bpp;             // the depth the picture keeps
    const char* why = ""; // why a reference is left out
};

// Each name must be a manifest name, as it is also the stem of the reference files.
const DecodeCase kDecodeCases[] = {
    {"bmp24_info", kBoth, 24},
    {"bmp24_topdown", kBoth, 24},
    {"bmp24_core", kBoth, 24},
    {"bmp8_info", kBoth, 8},
    {"bmp8_topdown", kBoth, 8},
    {"bmp8_core", kBoth, 8},
    {"bmp4_info", kBoth, 4},
    {"bmp1_info", kBoth, 1},
    {"bmp16_rgb", kPillow, 24, "OpenCV shifts 5-bit channels without scaling them to 255"},
    {"bmp16_565", kPillow, 24, "OpenCV shifts 5-bit channels without scaling them to 255"},
    {"bmp32_rgb", kBoth, 24},
    {"bmp32_v4", kBoth, 24},
    {"bmp32_v5", kPillow, 24, "OpenCV ignores the red-first bit fields"},
    {"bmp8_rle", kBoth, 8},
    {"bmp4_rle", kBoth, 4},
    {"jpeg_420", kBoth, 24},
    {"jpeg_444", kBoth, 24},
    {"jpeg_progressive", kBoth, 24},
    {"jpeg_nodpi", kBoth, 24},
    {"jpeg_grey", kBoth, 8},
    {"gif_plain", kPillow, 8, "OpenCV reads no GIF"},
    {"gif_interlaced", kPillow, 8, "OpenCV reads no GIF"},
    {"gif_local_palette", kPillow, 8, "OpenCV reads no GIF"},
    {"gif_transparent", kPillow, 8, "OpenCV reads no GIF"},
};

TEST_F(ReferencePictures, DecodeEqualsPillowAndOpenCvPixelForPixel)
{
    // Equal counts, together with the at() below for every row, show that both lists hold the same
    // names. A fixture added to the script without a row here fails at this line.
    ASSERT_EQ(References().size(), std::size(kDecodeCases)) << "the table and the fixture script list other cases";
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(c.name);
        const Reference& ref = References().at(c.name);
        CxImage image;
        ASSERT_TRUE(image.Load(PathOf(c.name).c_str(), CXIMAGE_FORMAT_UNKNOWN)) << image.GetLastError();
        EXPECT_EQ(image.GetBpp(), c.bpp);
        EXPECT_EQ(image.GetXDPI(), ref.dpiX);
        EXPECT_EQ(image.GetYDPI(), ref.dpiY);
        // The expected pixels lie beside the picture under its case name: .pil from Pillow, .cv
        // from OpenCV and .bits for the raw rows.
        const std::string base = Folder() + "/" + c.name;
        if (c.refs & kPillow) {
            EXPECT_EQ(FirstDifference(image, ReadFile(base + ".pil"), ref.width, ref.height), "") << "against Pillow";
        }
        if (c.refs & kOpenCv) {
            EXPECT_EQ(FirstDifference(image, ReadFile(base + ".cv"), ref.width, ref.height), "") << "against OpenCV";
        }
        if (c.bpp == 24) {
            // Rows bottom-up, blue first, padded to four bytes, as numpy lays out Pillow's pixels.
            const Bytes bits = ReadFile(base + ".bits");
            // The sizes must agree before memcmp, which would otherwise read past the shorter
            // buffer. A row three pixels wide counts 12 bytes, 9 of colour and 3 of padding, and
            // the padding is compared too.
            ASSERT_EQ(bits.size(), size_t(image.GetEffWidth()) * image.GetHeight());
            EXPECT_EQ(0, std::memcmp(image.GetBits(0), bits.data(), bits.size()));
        }
    }
}

TEST_F(ReferencePictures, EveryCutFileFailsAndLeavesThePictureEmpty)
{
    for (const auto& [name, ref] : References()) {
        SCOPED_TRACE(name);
        const Bytes bytes = ReadFile(PathOf(name));
        // Decoding stops after a GIF's first picture: only its trailer may be missing.
        const size_t needed = name.rfind("gif", 0) == 0 ? bytes.size() - 1 : bytes.size();
        CxImage image;
        // The shortest complete input must decode first; without that, the failures of the shorter
        // cuts would prove nothing.
        ASSERT_TRUE(image.Decode(bytes.data(), DWORD(needed), CXIMAGE_FORMAT_UNKNOWN)) << image.GetLastError();
        // Starts at length 0, so empty input must be refused as well.
        for (size_t length = 0; length < needed; ++length) {
            // Gives the object a valid picture before every attempt, so that an empty one
            // afterwards is the work of the failed Decode and not a leftover of the previous
            // round.
            image.Create(2, 2, 24);
            if (image.Decode(bytes.data(), DWORD(length), CXIMAGE_FORMAT_UNKNOWN)) {
                ADD_FAILURE() << "a cut at " << length << " of " << bytes.size() << " decoded";
                // One report per file is enough; the remaining lengths would repeat it.
                break;
            }
            EXPECT_FALSE(image.IsValid());
            EXPECT_EQ(image.GetWidth(), 0u);
            EXPECT_STRNE(image.GetLastError(), "");
        }
    }
}

TEST_F(ReferencePictures, DamagedBytesGiveAFailureOrAWholePicture)
{
    // Small pictures keep the many decodes quick; the limit also guards against damaged sizes.
    PixelLimitScope limit(1 << 16);
    // A fixed seed, with the map walked in name order, gives the same damage on every run, so a
    // failure can be repeated.
    unsigned state = 12345;
    // A linear congruential generator relying on unsigned wrap-around. The low eight bits are
    // dropped because they repeat after short periods.
    auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
    int failed = 0, decoded = 0;
    for (const auto& [name, ref] : References()) {
        SCOPED_TRACE(name);
        const Bytes original = ReadFile(PathOf(name));
        for (int variant = 0; variant < 150; ++variant) {
            Bytes bytes = original;
            const int changes = 1 + int(next() % 4);
            // The new byte is drawn before its position, since an assignment evaluates its right
            // side first. A position may come up twice or get its old value back, so some variants
            // can equal the original.
            for (int k = 0; k < changes; ++k) bytes[next() % bytes.size()] = BYTE(next());
            CxImage image;
            if (image.Decode(bytes.data(), DWORD(bytes.size()), CXIMAGE_FORMAT_UNKNOWN)) {
                ++decoded;
                ASSERT_TRUE(image.IsValid());
                ASSERT_EQ(image.GetSize(), image.GetEffWidth() * image.GetHeight());
                // Every pixel can be read: the picture is whole.
                unsigned sum = 0;
                for (long y = 0; y < long(image.GetHeight()); ++y)
                    for (long x = 0; x < long(image.GetWidth()); ++x) sum += image.GetPixelColor(x, y).rgbRed;
                (void)sum;
            } else {
                ++failed;
                ASSERT_FALSE(image.IsValid());
                ASSERT_STRNE(image.GetLastError(), "");
            }
        }
    }
    // Both outcomes occur, so both paths were checked.
    EXPECT_GT(failed, 0);
    EXPECT_GT(decoded, 0);
}

TEST_F(ReferencePictures, DecodingFromAFileLeavesItJustPastThePicture)
{
    struct Case {
        const char* name;
        DWORD type;
        size_t unread; // bytes of the picture's file that stay unread
    };
    const Case cases[] = {
        {"jpeg_420", CXIMAGE_FORMAT_JPG, 0},           {"jpeg_progressive", CXIMAGE_FORMAT_UNKNOWN, 0},
        {"bmp24_info", CXIMAGE_FORMAT_BMP, 0},         {"bmp8_rle", CXIMAGE_FORMAT_UNKNOWN, 0},
        {"gif_interlaced", CXIMAGE_FORMAT_UNKNOWN, 1}, // the trailer
    };
    // The five bytes in front make sure that decoding starts at the current file position and not
    // at the start of the file.
    const Bytes lead = {'l', 'e', 'a', 'd', '!'}, tail = {'T', 'A', 'I', 'L'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes picture = ReadFile(PathOf(c.name));
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        // The picture twice, as a data file holding pictures one after the other would.
        for (const Bytes* part : {&lead, &picture, &picture, &tail}) std::fwrite(part->data(), 1, part->size(), file);
        // Besides finding the first picture, the seek is required by the C library between writing
        // to a stream and reading from it.
        std::fseek(file, long(lead.size()), SEEK_SET);
        CxImage first, second;
        ASSERT_TRUE(first.Decode(file, c.type)) << first.GetLastError();
        // For a GIF of 100 bytes this is 5 + 100 - 1 = 104; skipping the one unread byte then
        // lands on 105, where the second copy starts.
        EXPECT_EQ(std::ftell(file), long(lead.size() + picture.size() - c.unread));
        std::fseek(file, long(c.unread), SEEK_CUR);
        ASSERT_TRUE(second.Decode(file, c.type)) << second.GetLastError();
        EXPECT_EQ(FirstDifference(first, second), "");
        std::fseek(file, long(c.unread), SEEK_CUR);
        char rest[8] = {};
        // Asks for eight bytes and must get four, which shows that the file ends right after the
        // tail.
        EXPECT_EQ(std::fread(rest, 1, sizeof rest, file), tail.size());
        EXPECT_EQ(std::string(rest, tail.size()), "TAIL");
        std::fclose(file);
    }
}

TEST_F(ReferencePictures, TypedDecodeReadsOnlyThatFormat)
{
    const Bytes jpeg = ReadFile(PathOf("jpeg_420")), bmp = ReadFile(PathOf("bmp8_info")),
                gif = ReadFile(PathOf("gif_plain"));
    CxImage image;
    EXPECT_TRUE(image.Decode(jpeg.data(), DWORD(jpeg.size()), CXIMAGE_FORMAT_JPG));
    EXPECT_FALSE(image.Decode(jpeg.data(), DWORD(jpeg.size()), CXIMAGE_FORMAT_BMP));
    // The object held the JPEG decoded two lines up, so this also shows that a refused type clears
    // an earlier picture.
    EXPECT_FALSE(image.IsValid());
    EXPECT_FALSE(image.Decode(bmp.data(), DWORD(bmp.size()), CXIMAGE_FORMAT_GIF));
    EXPECT_FALSE(image.Decode(gif.data(), DWORD(gif.size()), CXIMAGE_FORMAT_JPG));
    EXPECT_FALSE(image.Decode(gif.data(), DWORD(gif.size()), CXIMAGE_FORMAT_PNG));
    EXPECT_STREQ(image.GetLastError(), "this image type cannot be read");
    // The same object must still decode after a row of failures.
    EXPECT_TRUE(image.Decode(gif.data(), DWORD(gif.size()), CXIMAGE_FORMAT_GIF));
    EXPECT_EQ(image.GetType(), DWORD(CXIMAGE_FORMAT_GIF));
}

TEST_F(ReferencePictures, JpegResolutionFollowsTheJfifUnits)
{
    const Bytes original = ReadFile(PathOf("jpeg_nodpi"));
    // The JFIF segment follows the start marker: units at offset 13, densities (big-endian) at 14 and 16.
    ASSERT_EQ(std::string(original.begin() + 6, original.begin() + 10), "JFIF");
    struct Case {
        BYTE units;
        int xDensity, yDensity;
        long dpiX, dpiY;
    };
    // The third row works out as 59 * 2.54 = 149.86, rounded to 150, and 118 * 2.54 = 299.72,
    // rounded to 300.
    const Case cases[] = {
        {0, 300, 300, 0, 0},     // an aspect ratio only
        {1, 300, 150, 300, 150}, // dots per inch
        {2, 59, 118, 150, 300},  // dots per centimetre, rounded to the inch
        {3, 300, 300, 0, 0},     // no such unit
    };
    for (const Case& c : cases) {
        Bytes bytes = original;
        bytes[13] = c.units;
        // High byte first: 300 becomes 0x01, 0x2C.
        bytes[14] = BYTE(c.xDensity >> 8), bytes[15] = BYTE(c.xDensity);
        bytes[16] = BYTE(c.yDensity >> 8), bytes[17] = BYTE(c.yDensity);
        CxImage image;
        ASSERT_TRUE(image.Decode(bytes.data(), DWORD(bytes.size()), CXIMAGE_FORMAT_JPG)) << image.GetLastError();
        EXPECT_EQ(image.GetXDPI(), c.dpiX) << int(c.units);
        EXPECT_EQ(image.GetYDPI(), c.dpiY) << int(c.units);
    }
}

TEST_F(ReferencePictures, PicturesPastThePixelLimitAreRefusedBeforeDecoding)
{
    // 851 pixels JPEG, 323 GIF, 161 BMP against a limit of 160.
    PixelLimitScope limit(160);
    for (const char* name : {"jpeg_420", "gif_plain", "bmp4_rle"}) {
        CxImage image;
        EXPECT_FALSE(image.Load(PathOf(name).c_str())) << name;
        EXPECT_NE(std::string(image.GetLastError()).find("past the limits"), std::string::npos) << name;
    }
}

// ---- BMP files built here ----

struct BmpRecipe {
    // Signed because a negative height marks a top-down picture; BmpBytes writes its two's
    // complement, so -2 becomes 0xFFFFFFFE.
    int32_t width = 0, height = 0;
    uint16_t bpp = 8;
    uint32_t compression = BI_RGB;
    std::vector<RGBQUAD> palette;
    // Written as given: whoever fills it pads raw rows to four bytes or supplies the run-length
    // codes.
    Bytes pixels;
};

// Writes the low bytes of the value, lowest first. The count may be at most 4, as a shift by 32 is
// undefined.
void PutLe(Bytes& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(BYTE(value >> (8 * i)));
}

Bytes BmpBytes(const BmpRecipe& recipe)
{
    // File header, info header, then four bytes per palette entry: with 8 colours the pixels start
    // at 14 + 40 + 32 = 86.
    const uint32_t offset = 14 + 40 + 4 * uint32_t(recipe.palette.size());
    Bytes out = {'B', 'M'};
    PutLe(out, offset + uint32_t(recipe.pixels.size()), 4);
    PutLe(out, 0, 4);
    PutLe(out, offset, 4);
    for (uint32_t v : {40u, uint32_t(recipe.width), uint32_t(recipe.height)}) PutLe(out, v, 4);
    PutLe(out, 1, 2);
    PutLe(out, recipe.bpp, 2);
    // Compression, size of the pixel data, two resolutions left at 0, colours used and important
    // colours.
    for (uint32_t v : {recipe.compression, uint32_t(recipe.pixels.size()), 0u, 0u, uint32_t(recipe.palette.size()), 0u})
        PutLe(out, v, 4);
    for (const RGBQUAD& c : recipe.palette) out.insert(out.end(), {c.rgbBlue, c.rgbGreen, c.rgbRed, 0});
    out.insert(out.end(), recipe.pixels.begin(), recipe.pixels.end());
    return out;
}

std::vector<RGBQUAD> DistinctPalette(int count)
{
    std::vector<RGBQUAD> palette;
    // RGBQUAD lists blue, green, red, so entry 1 is blue 40, green 225, red 20. Blue wraps at
    // entry 7 (280 becomes 24), yet the eight entries used here stay distinct.
    for (int i = 0; i < count; ++i) palette.push_back(RGBQUAD{BYTE(i * 40), BYTE(255 - i * 30), BYTE(i * 17 + 3), 0});
    return palette;
}

// Palette indices of a picture as text rows, the top row first.
std::vector<std::string> IndexRows(const CxImage& image)
{
    std::vector<std::string> rows;
    // Row 0 is the bottom one, so counting down gives the top row first. The signed type lets y
    // reach -1 and end the loop.
    for (long y = long(image.GetHeight()) - 1; y >= 0; --y) {
        std::string row;
        // Gives a digit only for indices 0 to 9, enough for the palettes of eight used here.
        for (long x = 0; x < long(image.GetWidth()); ++x) row += char('0' + image.GetPixelIndex(x, y));
        rows.push_back(row);
    }
    return rows;
}

TEST(RunLengthBmp, CodesPlacePixelsAndLeaveSkippedOnesAtIndexZero)
{
    struct Case {
        const char* name;
        uint16_t bpp;
        uint32_t compression;
        Bytes codes; // bottom row first
        std::vector<std::string> rows;
    };
    // In the first case, 4,1 draws four ones; 0,2,3,1 moves from x 4 to x 7 one row up, where 2,5
    // draws two fives. After the line end, 0,3 copies 1 2 3 and skips a padding byte, and of the
    // nine fours only the seven up to x 9 are kept. In the last case the move of nine rows leaves
    // the picture of four, so the run 7,7 after it draws nothing.
    const Case cases[] = {
        {"8 bits: run, move right and up, run, line end, odd literal, run past the row's end, picture end",
         8,
         BI_RLE8,
         {4, 1, 0, 2, 3, 1, 2, 5, 0, 0, 0, 3, 1, 2, 3, 0, 9, 4, 0, 1},
         {"0000000000", "1234444444", "0000000550", "1111000000"}},
        {"4 bits: alternating run, move, run, line end, literal of five, picture end",
         4,
         BI_RLE4,
         {4, 0x12, 0, 2, 3, 1, 2, 0x55, 0, 0, 0, 5, 0x12, 0x34, 0x50, 0, 0, 1},
         {"0000000000", "1234500000", "0000000550", "1212000000"}},
        {"a move past the top ends the picture",
         8,
         BI_RLE8,
         {2, 3, 0, 2, 0, 9, 7, 7},
         {"0000000000", "0000000000", "0000000000", "3300000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpRecipe recipe;
        recipe.width = 10, recipe.height = 4, recipe.bpp = c.bpp, recipe.compression = c.compression;
        recipe.palette = DistinctPalette(8);
        recipe.pixels = c.codes;
        const Bytes file = BmpBytes(recipe);
        CxImage image;
        ASSERT_TRUE(image.Decode(file.data(), DWORD(file.size()), CXIMAGE_FORMAT_BMP)) << image.GetLastError();
        EXPECT_EQ(image.GetBpp(), c.bpp);
        EXPECT_EQ(IndexRows(image), c.rows);
        // Ties the index to its colour: the first character of the last row is the bottom left
        // pixel.
        EXPECT_TRUE(SameColour(image.GetPixelColor(0, 0), recipe.palette[c.rows.back()[0] - '0']));
    }
}

TEST(BmpHeaders, FieldsThatDisagreeWithTheBytesAreRefused)
{
    BmpRecipe good;
    good.width = 3, good.height = 2, good.bpp = 8, good.palette = DistinctPalette(4);
    // Three 8-bit pixels pad to a row of four bytes, so two rows take eight, all of index 1.
    good.pixels = Bytes(8, 1);
    {
        // The unpatched file must decode, so that each refusal below comes from its patch alone.
        const Bytes file = BmpBytes(good);
        CxImage image;
        ASSERT_TRUE(image.Decode(file.data(), DWORD(file.size()), CXIMAGE_FORMAT_BMP)) << image.GetLastError();
    }
    struct Patch {
        size_t offset; // byte of the file to overwrite, little-endian
        uint32_t value;
        int bytes;
    };
    struct Case {
        const char* what;
        std::vector<Patch> patches;
        const char* error;
    };
    // Offsets follow the layout of BmpBytes: 10 pixel offset, 14 header size, 18 width, 22 height,
    // 26 planes, 28 depth, 30 compression, 46 colours used. For "rows past the end", a height of 3
    // needs 12 bytes where 8 exist.
    const Case cases[] = {
        {"header size of no known header", {{14, 44, 4}}, "unknown BMP header size"},
        {"width 0", {{18, 0, 4}}, "zero or past the limits"},
        {"negative width", {{18, uint32_t(-3), 4}}, "zero or past the limits"},
        {"height 0", {{22, 0, 4}}, "zero or past the limits"},
        {"side past 65535", {{18, 65536, 4}}, "zero or past the limits"},
        {"more pixels than the limit", {{18, 60000, 4}}, "zero or past the limits"},
        {"two planes", {{26, 2, 2}}, "one plane"},
        {"seven bits per pixel", {{28, 7, 2}}, "depth or compression"},
        {"run-length codes of 24-bit pixels", {{28, 24, 2}, {30, BI_RLE8, 4}}, "depth or compression"},
        {"unknown compression", {{30, 9, 4}}, "depth or compression"},
        {"colour table past the end", {{46, 1000000, 4}}, "colour table"},
        {"pixel data past the end", {{10, 4000, 4}}, "no pixel data"},
        {"rows past the end", {{22, 3, 4}}, "truncated BMP pixel data"},
        {"a top-down run-length picture", {{22, uint32_t(-2), 4}, {30, BI_RLE8, 4}}, "top-down"},
    };
    // Makes 60000 x 2 = 120000 pixels too many against 65536, although each side alone is allowed.
    PixelLimitScope limit(1 << 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so patches do not add up.
        Bytes file = BmpBytes(good);
        for (const Patch& p : c.patches)
            for (int i = 0; i < p.bytes; ++i) file[p.offset + i] = BYTE(p.value >> (8 * i));
        CxImage image;
        EXPECT_FALSE(image.Decode(file.data(), DWORD(file.size()), CXIMAGE_FORMAT_BMP));
        EXPECT_FALSE(image.IsValid());
        const std::string error = image.GetLastError();
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(PictureFiles, LoadReportsMissingAndUnknownFilesAndTakesWidePaths)
{
    const std::string folder = MakeTempFolder("load");
    CxImage image;
    EXPECT_FALSE(image.Load((folder + "/missing.bmp").c_str()));
    EXPECT_NE(std::string(image.GetLastError()).find("cannot open"), std::string::npos);
    // The name ends in .bmp but the content is plain text, so the expected message shows that the
    // bytes decide.
    ASSERT_TRUE(WriteFile(folder + "/notes.bmp", Bytes{'h', 'e', 'l', 'l', 'o'}));
    EXPECT_FALSE(image.Load((folder + "/notes.bmp").c_str()));
    EXPECT_STREQ(image.GetLastError(), "not a BMP, JPEG or GIF picture");

    BmpRecipe recipe;
    // Two pixels of three bytes, then two bytes of padding; the second pixel is blue 4, green 5,
    // red 6.
    recipe.width = 2, recipe.height = 1, recipe.bpp = 24, recipe.pixels = {1, 2, 3, 4, 5, 6, 0, 0};
    const std::string narrow = folder + "/r\xC3\xA9lief \xE2\x82\xAC.bmp"; // "relief" with an acute e, a euro sign
    ASSERT_TRUE(WriteFile(narrow, BmpBytes(recipe)));
    // Names the same file as the UTF-8 bytes above, so Load must convert the wide path to UTF-8.
    // Widening the folder char by char is right only while its path is plain ASCII.
    const std::wstring wide = std::wstring(folder.begin(), folder.end()) + L"/r\u00E9lief \u20AC.bmp";
    ASSERT_TRUE(image.Load(wide.c_str(), CXIMAGE_FORMAT_UNKNOWN)) << image.GetLastError();
    EXPECT_TRUE(SameColour(image.GetPixelColor(1, 0), RGBQUAD{4, 5, 6, 0}));
    EXPECT_EQ(image.GetType(), DWORD(CXIMAGE_FORMAT_BMP));
}

} // namespace
