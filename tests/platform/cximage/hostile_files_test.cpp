// Pictures made to cost far more than their bytes: huge declared sizes with
// no data behind them, cut streams, files that are no files. Each is loaded
// as the relief loads a picture (Load, then IncreaseBpp(24)) in a child
// process, which must refuse it with its reason quickly and in little memory.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "child_cost.h"
#include "platform/cximage/picture_tools.h"
#include "platform/cximage/ximage.h"

using namespace picture_test;

namespace {

void PutBe16(Bytes& out, unsigned value)
{
    out.push_back(BYTE(value >> 8));
    out.push_back(BYTE(value));
}

void PutLe16(Bytes& out, unsigned value)
{
    out.push_back(BYTE(value));
    out.push_back(BYTE(value >> 8));
}

void PutLe32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(BYTE(value >> (8 * i)));
}

enum class JpegKind { baseline, progressive, arithmetic };

// A colour JPEG up to its first scan's header: a quantisation table, the frame (4:2:0 or 4:4:4) and, for
// Huffman coding, tables of one code each (a DC difference of 0, an end of block), so that every block of
// the picture can take two bits, the fewest any file can spend on it.
Bytes JpegHead(JpegKind kind, unsigned width, unsigned height, bool subsampled)
{
    Bytes out = {0xFF, 0xD8};
    out.insert(out.end(), {0xFF, 0xDB, 0, 67, 0});
    out.insert(out.end(), 64, 1);
    const BYTE frame = kind == JpegKind::baseline ? 0xC0 : kind == JpegKind::progressive ? 0xC2 : 0xC9;
    out.insert(out.end(), {0xFF, frame, 0, 17, 8});
    PutBe16(out, height);
    PutBe16(out, width);
    out.push_back(3);
    for (BYTE id = 1; id <= 3; ++id) out.insert(out.end(), {id, BYTE(id == 1 && subsampled ? 0x22 : 0x11), 0});
    if (kind != JpegKind::arithmetic) {
        out.insert(out.end(), {0xFF, 0xC4, 0, 38});
        for (BYTE table : {0x00, 0x10}) {
            out.push_back(table);
            out.push_back(1); // one code of one bit
            out.insert(out.end(), 15, 0);
            out.push_back(0); // DC: a difference of category 0; AC: end of block
        }
    }
    // The first scan: all components, the whole band (a progressive file's first scan is its DC one).
    out.insert(out.end(), {0xFF, 0xDA, 0, 12, 3, 1, 0, 2, 0, 3, 0, 0});
    out.push_back(kind == JpegKind::progressive ? 0 : 63);
    out.push_back(0);
    return out;
}

// An 8-bit BMP with a grey palette and the given pixel data (RLE8 codes, or raw rows).
Bytes Bmp8(uint32_t width, uint32_t height, uint32_t compression, const Bytes& data)
{
    Bytes out = {'B', 'M'};
    PutLe32(out, 14 + 40 + 1024 + uint32_t(data.size()));
    PutLe32(out, 0);
    PutLe32(out, 14 + 40 + 1024);
    PutLe32(out, 40);
    PutLe32(out, width);
    PutLe32(out, height);
    PutLe16(out, 1);
    PutLe16(out, 8);
    PutLe32(out, compression);
    PutLe32(out, uint32_t(data.size()));
    for (int i = 0; i < 4; ++i) PutLe32(out, 0);
    for (int i = 0; i < 256; ++i) PutLe32(out, uint32_t(i) * 0x010101u);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// An RLE8 BMP whose only code ends the picture: every pixel from two bytes.
Bytes RunLengthEndOnly(uint32_t width, uint32_t height) { return Bmp8(width, height, BI_RLE8, {0, 1}); }

// A GIF whose screen and first picture have the given sizes, with a transparent index (so the canvas is filled
// with it), followed by `data` as the picture's LZW bytes of minimum code size 2.
Bytes GifWith(unsigned screen, unsigned picture, const Bytes& data)
{
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    PutLe16(out, screen);
    PutLe16(out, screen);
    out.insert(out.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});
    out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, 1, 0});
    out.push_back(0x2C);
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, picture);
    PutLe16(out, picture);
    out.push_back(0);
    out.push_back(2);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Loads the picture as the relief does and says how it went: "loaded W x H" or the reason of the refusal.
std::string LoadAsTheReliefDoes(const std::string& path)
{
    CxImage image;
    if (!image.Load(path.c_str(), CXIMAGE_FORMAT_UNKNOWN)) return image.GetLastError();
    if (!image.IncreaseBpp(24)) return std::string("raised: ") + image.GetLastError();
    return "loaded " + std::to_string(image.GetWidth()) + " x " + std::to_string(image.GetHeight());
}

struct HostileCase {
    const char* what;
    std::string file;   // in the test's folder, or an absolute path
    const char* reason; // part of the refusal
};

TEST(HostilePictures, EachIsRefusedWithItsReasonQuicklyInLittleMemoryAndNothingIsWritten)
{
    const std::filesystem::path folder = MakeTempFolder("hostile");
    ASSERT_FALSE(folder.empty());
    const auto put = [&](const char* name, const Bytes& bytes) {
        EXPECT_TRUE(WriteFile(folder / name, bytes));
        return (folder / name).string();
    };
    ASSERT_EQ(mkfifo((folder / "fifo.jpg").c_str(), 0600), 0);
    {
        // 300 MB that take no disk: all zeros.
        std::FILE* sparse = std::fopen((folder / "sparse.bmp").c_str(), "wb");
        ASSERT_NE(sparse, nullptr);
        ASSERT_EQ(ftruncate(fileno(sparse), off_t(300) << 20), 0);
        std::fclose(sparse);
    }
    Bytes withEnd = JpegHead(JpegKind::baseline, 16384, 16384, true);
    withEnd.insert(withEnd.end(), {0xFF, 0xD9});
    const HostileCase cases[] = {
        {"baseline JPEG of 16384 x 16384 cut after its scan header",
         put("baseline.jpg", JpegHead(JpegKind::baseline, 16384, 16384, true)), "truncated JPEG data"},
        {"baseline JPEG of 16384 x 16384 that ends after its scan header", put("ended.jpg", withEnd),
         "truncated JPEG data"},
        {"progressive 4:4:4 JPEG of 16384 x 16384 cut after its scan header",
         put("progressive.jpg", JpegHead(JpegKind::progressive, 16384, 16384, false)), "coefficient buffers"},
        {"RLE8 BMP of 16384 x 16384 holding only its end code", put("rle.bmp", RunLengthEndOnly(16384, 16384)),
         "run-length data too short"},
        {"GIF of 16384 x 16384 cut in its data", put("cut.gif", GifWith(16384, 16384, {4, 0x84, 0x8F, 0xA9, 0xCB})),
         "truncated GIF data"},
        {"GIF screen of 16384 x 16384 around a picture of one pixel",
         put("screen.gif", GifWith(16384, 1, {2, 0x44, 0x01, 0, 0x3B})), "GIF screen"},
        {"/dev/zero", "/dev/zero", "not a regular file"},
        {"a FIFO with no writer", (folder / "fifo.jpg").string(), "not a regular file"},
        {"300 MB of zeros", (folder / "sparse.bmp").string(), "not a BMP, JPEG or GIF picture"},
    };
    const auto before = kestrova_test::FolderSnapshot(folder);
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        const kestrova_test::ChildCost cost = kestrova_test::RunInChild([&] { return LoadAsTheReliefDoes(c.file); });
        ASSERT_TRUE(cost.finished) << "still running after the guard: it hangs";
        ASSERT_TRUE(cost.exited) << cost.printed;
        EXPECT_NE(cost.answer.find(c.reason), std::string::npos) << cost.answer;
        EXPECT_LT(cost.cpuSeconds, 1.0);
        EXPECT_LT(cost.peakGrowthKb, 100 * 1024);
    }
    EXPECT_EQ(kestrova_test::FolderSnapshot(folder), before);
    std::filesystem::remove_all(folder);
}

TEST(HostilePictures, ACutStreamWithinEveryLimitStopsAtItsFirstReadPastTheEnd)
{
    // Both declare 4096 x 4096, which every limit allows, and hold nothing after their scan header. libjpeg left
    // to itself would make up the rest and write every row (48 MB, and as much again of coefficients for the
    // progressive file); stopped at the first read past the end, no row is written. The time the child spends
    // is that of making the empty picture, which is not measured here: in a build without optimisation that
    // alone takes a second.
    const std::filesystem::path folder = MakeTempFolder("cut");
    ASSERT_FALSE(folder.empty());
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"progressive 4:2:0", JpegHead(JpegKind::progressive, 4096, 4096, true)},
        {"arithmetic-coded", JpegHead(JpegKind::arithmetic, 4096, 4096, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (folder / "cut.jpg").string();
        ASSERT_TRUE(WriteFile(path, c.file));
        const kestrova_test::ChildCost cost = kestrova_test::RunInChild([&] { return LoadAsTheReliefDoes(path); });
        ASSERT_TRUE(cost.exited) << cost.printed;
        EXPECT_EQ(cost.answer, "truncated JPEG data");
        EXPECT_LT(cost.peakGrowthKb, 24 * 1024);
    }
    std::filesystem::remove_all(folder);
}

// Sets the memory a picture may take for a scope.
class MemoryLimitScope {
public:
    explicit MemoryLimitScope(uint64_t bytes) { CxImage::SetMemoryLimit(bytes); }
    ~MemoryLimitScope() { CxImage::SetMemoryLimit(0); }
};

TEST(HostilePictures, EachLimitSitsWhereTheHeaderStatesIt)
{
    const auto zeros = [](size_t count) { return Bytes(count, 0); };
    const auto withData = [](Bytes head, const Bytes& data, bool end) {
        head.insert(head.end(), data.begin(), data.end());
        if (end) head.insert(head.end(), {0xFF, 0xD9});
        return head;
    };
    // 64 x 64 at 4:4:4 is 192 blocks: 48 bytes at two bits a block, with the end marker 50 bytes remain.
    const Bytes atBound = withData(JpegHead(JpegKind::baseline, 64, 64, false), zeros(48), true);
    const Bytes belowBound = withData(JpegHead(JpegKind::baseline, 64, 64, false), zeros(45), true);
    // 6688 x 6688 at 4:4:4 keeps 268 376 064 bytes of coefficients, within 256 MB; 6696 x 6696 does not.
    struct Case {
        const char* what;
        Bytes file;
        uint64_t memory;     // the memory limit to set, 0 for the machine's
        const char* outcome; // "loaded W x H" or part of the reason
    };
    const Case cases[] = {
        {"RLE8 of 256 x 256 from two bytes: 32768 pixels a byte", RunLengthEndOnly(256, 256), 0, "loaded 256 x 256"},
        {"RLE8 of 256 x 257 from two bytes", RunLengthEndOnly(256, 257), 0, "run-length data too short"},
        {"JPEG whose every block takes two bits", atBound, 0, "loaded 64 x 64"},
        {"JPEG three bytes short of two bits a block", belowBound, 0, "needs 48 bytes or more, 47 remain"},
        {"progressive JPEG just within the coefficient limit, cut", JpegHead(JpegKind::progressive, 6688, 6688, false),
         0, "truncated JPEG data"},
        {"progressive JPEG just past the coefficient limit", JpegHead(JpegKind::progressive, 6696, 6696, false), 0,
         "needs 257 MB of coefficient buffers, past the limit of 256 MB"},
        {"BMP of 590 x 590 within 1 MB at 24 bits", Bmp8(590, 590, BI_RGB, zeros(592 * 590)), 1 << 20,
         "loaded 590 x 590"},
        {"BMP of 592 x 592 past 1 MB at 24 bits", Bmp8(592, 592, BI_RGB, zeros(592 * 592)), 1 << 20, CXIMAGE_TOO_LARGE},
        {"JPEG of 592 x 592 past 1 MB at 24 bits", JpegHead(JpegKind::baseline, 592, 592, true), 1 << 20,
         CXIMAGE_TOO_LARGE},
        {"GIF of 592 x 592 past 1 MB at 24 bits", GifWith(592, 592, {}), 1 << 20, CXIMAGE_TOO_LARGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryLimitScope memory(c.memory);
        CxImage image;
        std::string outcome;
        if (image.Decode(c.file.data(), DWORD(c.file.size()), CXIMAGE_FORMAT_UNKNOWN))
            outcome = "loaded " + std::to_string(image.GetWidth()) + " x " + std::to_string(image.GetHeight());
        else
            outcome = image.GetLastError();
        EXPECT_NE(outcome.find(c.outcome), std::string::npos) << outcome;
    }
    // The picture whose blocks all took two bits is whole: every block a DC of 0, a mid grey.
    CxImage grey;
    ASSERT_TRUE(grey.Decode(atBound.data(), DWORD(atBound.size()), CXIMAGE_FORMAT_JPG)) << grey.GetLastError();
    for (long y = 0; y < 64; y += 9)
        for (long x = 0; x < 64; x += 7) EXPECT_TRUE(SameColour(grey.GetPixelColor(x, y), RGBQUAD{128, 128, 128, 0}));
}

} // namespace
