// The preview's picture reader on files the test writes: ordinary pictures
// loaded through the image library, and pictures embedded in data files found
// by their marker unit and name. Pillow writes the JPEG stream and decodes it
// as the reference (tests/tools/preview_picture.py).

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MFCExtensions/CKDRReadBitmap.h"
#include "platform/mfc/snap_support.h"
#include "project/RasterImage.h"

namespace {

namespace fs = std::filesystem;
typedef std::vector<unsigned char> Bytes;

void Put32(Bytes& out, std::int32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(value) >> (8 * i)));
}

// A name of 32 UTF-16LE units: the text, then zeros (none when `terminated` is false and the text fills all 32).
Bytes NameField(const std::u16string& text, std::size_t units = 32)
{
    Bytes out;
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t c = i < text.size() ? text[i] : u'\0';
        out.push_back(static_cast<unsigned char>(c & 0xFF));
        out.push_back(static_cast<unsigned char>(c >> 8));
    }
    return out;
}

const std::u16string pictureName = u"Ostravelin Bitmap File";

class PreviewReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kestrova_preview_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        const std::string jpeg = m_folder + "/picture.jpg", raw = m_folder + "/picture.rgb";
        std::string output;
        ASSERT_TRUE(snap_test::RunCommand("/usr/bin/python3 " KESTROVA_TEST_TOOLS "/preview_picture.py jpeg " + jpeg +
                                              " " + raw + " 40 30",
                                          &output))
            << output;
        m_jpeg = Read(jpeg);
        m_reference = Read(raw);
        ASSERT_EQ(m_reference.size(), 40u * 30u * 3u);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    static Bytes Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string Write(const std::string& name, const Bytes& bytes) const
    {
        const std::string path = m_folder + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // `filler` bytes (tags other than the marker's), the marker unit, the name, the stream, a tail unit.
    Bytes Embedded(std::size_t filler, const Bytes& name, const Bytes& stream) const
    {
        Bytes out;
        for (std::size_t i = 0; i < filler; ++i) out.push_back(static_cast<unsigned char>(0x11 + i % 7));
        Put32(out, 8192);
        Put32(out, 77);
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), stream.begin(), stream.end());
        Put32(out, 1);
        Put32(out, 2);
        return out;
    }
    // The picture read equals Pillow's decode, pixel for pixel.
    void ExpectReference(const CRasterImage* image) const
    {
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(image->IsValid());
        ASSERT_EQ(image->GetWidth(), 40u);
        ASSERT_EQ(image->GetHeight(), 30u);
        int differing = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                // The library counts rows from the bottom.
                const RGBQUAD c = image->GetPixelColor(x, 29 - y);
                const unsigned char* r = &m_reference[3 * (static_cast<std::size_t>(y) * 40 + x)];
                differing += c.rgbRed != r[0] || c.rgbGreen != r[1] || c.rgbBlue != r[2];
            }
        EXPECT_EQ(differing, 0);
    }
    static CString Wide(const std::string& path) { return CString(std::wstring(path.begin(), path.end()).c_str()); }

    std::string m_folder;
    Bytes m_jpeg, m_reference;
};

TEST_F(PreviewReader, EmbeddedPictureEqualsPillowsDecode)
{
    struct Case {
        const char* what;
        std::size_t filler;
        Bytes name;
    };
    Bytes trailing = NameField(pictureName);
    trailing[2 * 25] = 'x'; // after the terminator: not compared
    const Case cases[] = {
        {"at the start", 0, NameField(pictureName)},
        {"after three units", 24, NameField(pictureName)},
        {"with text after the terminator", 8, trailing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKDRReadBitmap reader(Wide(Write("embedded.dat", Embedded(c.filler, c.name, m_jpeg))));
        reader.ReadEmbeddedImage();
        EXPECT_EQ(reader.m_pFile, nullptr) << "the scan closes the file";
        ExpectReference(reader.GetImage());
    }
}

TEST_F(PreviewReader, NoPictureWithoutAProperMarker)
{
    Bytes longer = NameField(u"Ostravelin Bitmap Files");
    Bytes unterminated = NameField(u"Ostravelin Bitmap File0123456789"); // 32 units, no terminator
    Bytes shortName = NameField(pictureName);
    shortName.resize(20); // the file ends inside the name
    struct Case {
        const char* what;
        Bytes file;
    };
    Bytes cut = Embedded(0, NameField(pictureName), Bytes(m_jpeg.begin(), m_jpeg.begin() + m_jpeg.size() / 2));
    cut.resize(cut.size() - 8); // and no tail
    const Case cases[] = {
        {"a unit at 12", Embedded(12, NameField(pictureName), m_jpeg)},
        {"a unit at 4", Embedded(4, NameField(pictureName), m_jpeg)},
        {"a wrong name", Embedded(0, NameField(u"Ostravelin Bitmap Fila"), m_jpeg)},
        {"a longer name", Embedded(0, longer, m_jpeg)},
        {"an unterminated name", Embedded(0, unterminated, m_jpeg)},
        {"a short name", Embedded(8, shortName, {})},
        {"fewer than 8 bytes", Bytes{0x00, 0x20, 0, 0, 1}},
        {"an empty file", Bytes{}},
        {"a plain JPEG file", m_jpeg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKDRReadBitmap reader(Wide(Write("data.jpeg", c.file)));
        reader.ReadEmbeddedImage();
        EXPECT_EQ(reader.GetImage(), nullptr);
        EXPECT_EQ(reader.m_pFile, nullptr);
    }
    // A cut stream: the marker is found, the stream does not decode, and the image stays empty.
    CKDRReadBitmap reader(Wide(Write("cut.dat", cut)));
    reader.ReadEmbeddedImage();
    EXPECT_TRUE(reader.GetImage() == nullptr || !reader.GetImage()->IsValid());
    EXPECT_EQ(reader.m_pFile, nullptr);
}

TEST_F(PreviewReader, OrdinaryPictureFilesLoadThroughTheLibrary)
{
    // An upper-case ending loads as a plain picture (the dialog compares the ending lower-cased).
    const std::string jpeg = Write("PICTURE.JPG", m_jpeg);
    CKDRReadBitmap reader(Wide(jpeg));
    reader.LoadImageFile();
    ExpectReference(reader.GetImage());

    // A file that does not load leaves an empty picture; an empty path none at all.
    CKDRReadBitmap broken(Wide(Write("broken.bmp", Bytes{'B', 'M', 1, 2, 3})));
    broken.LoadImageFile();
    ASSERT_NE(broken.GetImage(), nullptr);
    EXPECT_FALSE(broken.GetImage()->IsValid());
    CKDRReadBitmap empty;
    empty.LoadImageFile();
    empty.ReadEmbeddedImage();
    EXPECT_EQ(empty.GetImage(), nullptr);
}

TEST_F(PreviewReader, NamesThatAreNoFilesOpenNothing)
{
    // A missing file, a folder and a FIFO without a writer: the scan neither waits nor reads without end.
    const std::string fifo = m_folder + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {m_folder + "/missing.dat", m_folder, fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        CKDRReadBitmap reader(Wide(path));
        reader.ReadEmbeddedImage();
        EXPECT_EQ(reader.GetImage(), nullptr);
        EXPECT_EQ(reader.m_pFile, nullptr);
    }
    // A file handed over open is scanned and closed.
    const std::string path = Write("handed.dat", Embedded(16, NameField(pictureName), m_jpeg));
    CKDRReadBitmap reader(std::fopen(path.c_str(), "rb"));
    reader.ReadEmbeddedImage();
    EXPECT_EQ(reader.m_pFile, nullptr);
    ExpectReference(reader.GetImage());
}

} // namespace
