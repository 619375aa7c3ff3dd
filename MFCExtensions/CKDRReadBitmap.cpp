#include "MFCExtensions/CKDRReadBitmap.h"

#include <unistd.h>

#include <cstdint>
#include <cwchar>

#include "platform/win32/file_access.h"
#include "platform/win32/wide_text.h"
#include "project/RasterImage.h"

namespace {

constexpr std::int32_t kPictureTag = 8192;
constexpr int kNameUnits = 32;
constexpr char16_t kPictureName[] = u"Ostravelin Bitmap File";

std::int32_t LittleEndian32(const unsigned char* bytes)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
                                     (static_cast<std::uint32_t>(bytes[2]) << 16) |
                                     (static_cast<std::uint32_t>(bytes[3]) << 24));
}

// The name's text up to its terminator is the picture name. The comparison stays inside the 32 units read: a
// name without a terminator there is not the picture name.
bool IsPictureName(const unsigned char* units)
{
    constexpr int length = static_cast<int>(sizeof(kPictureName) / sizeof(kPictureName[0])) - 1;
    for (int i = 0; i < kNameUnits; ++i) {
        const char16_t unit = static_cast<char16_t>(units[2 * i] | (units[2 * i + 1] << 8));
        if (i == length) return unit == u'\0';
        if (unit != kPictureName[i]) return false;
    }
    return false;
}

// Opens a regular file for reading in binary mode. A name that stands for a FIFO or a device opens nothing, so
// that a preview never waits on it or reads it without end.
std::FILE* OpenRegularFile(const CString& path)
{
    ReadOnlyFile file;
    if (!file.Open(Utf8FromWide(path.GetString()))) return nullptr;
    const int descriptor = file.Release();
    std::FILE* stream = fdopen(descriptor, "rb");
    if (stream == nullptr) close(descriptor);
    return stream;
}

} // namespace

CKDRReadBitmap::CKDRReadBitmap(const CString& path) : m_strPath(path) {}

CKDRReadBitmap::CKDRReadBitmap() = default;

CKDRReadBitmap::CKDRReadBitmap(std::FILE* file) : m_pFile(file) {}

CKDRReadBitmap::~CKDRReadBitmap()
{
    delete m_pImage;
    CloseFile();
}

void CKDRReadBitmap::CloseFile()
{
    if (m_pFile != nullptr) std::fclose(m_pFile);
    m_pFile = nullptr;
}

void CKDRReadBitmap::LoadImageFile()
{
    if (m_strPath.IsEmpty()) return;
    delete m_pImage;
    m_pImage = new CRasterImage;
    m_pImage->Load(m_strPath.GetString(), CXIMAGE_FORMAT_UNKNOWN);
}

void CKDRReadBitmap::ReadEmbeddedImage()
{
    if (!m_strPath.IsEmpty()) {
        CloseFile();
        m_pFile = OpenRegularFile(m_strPath);
    }
    while (m_pFile != nullptr && !std::feof(m_pFile)) {
        unsigned char unit[8];
        if (std::fread(unit, 4, 2, m_pFile) < 2) {
            // The end of the file ends the loop; a read error would never reach it.
            if (std::ferror(m_pFile)) break;
            continue;
        }
        if (LittleEndian32(unit) != kPictureTag) continue;
        unsigned char name[2 * kNameUnits];
        if (std::fread(name, 2, kNameUnits, m_pFile) < static_cast<std::size_t>(kNameUnits)) break;
        if (!IsPictureName(name)) break;
        delete m_pImage;
        m_pImage = new CRasterImage;
        m_pImage->Decode(m_pFile, CXIMAGE_FORMAT_JPG);
        m_pImage->SwapIndex(0, 2);
    }
    CloseFile();
}
