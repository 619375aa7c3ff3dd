// EXIF orientation: the tag read from an APP1 block, and the stored rows
// placed in the shown picture.

#include "platform/cximage/orientation.h"

#include <cstring>

namespace cximage {

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;
constexpr size_t kExifPrefix = 6;  // "Exif\0\0"
constexpr size_t kEntryBytes = 12; // tag, type, count, value

// The TIFF block inside the EXIF marker: its bytes and their order.
struct TiffBlock {
    const BYTE* data;
    size_t size;
    bool bigEndian;

    uint16_t u16(size_t at) const
    {
        return bigEndian ? uint16_t(data[at] << 8 | data[at + 1]) : uint16_t(data[at] | data[at + 1] << 8);
    }
    uint32_t u32(size_t at) const
    {
        return bigEndian ? uint32_t(u16(at)) << 16 | u16(at + 2) : uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16;
    }
    bool holds(uint64_t at, uint64_t bytes) const { return at + bytes <= size; }
};

} // namespace

int ExifOrientation(const BYTE* data, size_t size)
{
    if (!data || size < kExifPrefix + 8 || std::memcmp(data, "Exif\0\0", kExifPrefix) != 0) return 1;
    TiffBlock tiff{data + kExifPrefix, size - kExifPrefix, false};
    if (tiff.data[0] == 'M' && tiff.data[1] == 'M')
        tiff.bigEndian = true;
    else if (tiff.data[0] != 'I' || tiff.data[1] != 'I')
        return 1;
    if (tiff.u16(2) != 42) return 1;
    // The first directory holds the picture's own tags, the orientation among them.
    const uint64_t directory = tiff.u32(4);
    if (!tiff.holds(directory, 2)) return 1;
    const uint16_t entries = tiff.u16(size_t(directory));
    for (uint64_t k = 0; k < entries; ++k) {
        const uint64_t entry = directory + 2 + k * kEntryBytes;
        if (!tiff.holds(entry, kEntryBytes)) return 1;
        if (tiff.u16(size_t(entry)) != kOrientationTag) continue;
        if (tiff.u16(size_t(entry) + 2) != kShortType || tiff.u32(size_t(entry) + 4) < 1) return 1;
        const uint16_t orientation = tiff.u16(size_t(entry) + 8);
        return orientation >= 1 && orientation <= 8 ? orientation : 1;
    }
    return 1;
}

bool OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

PixelRun ShownRunOfStoredRow(CxImage& shown, int orientation, DWORD storedWidth, DWORD storedHeight, DWORD row,
                             int bytesPerPixel)
{
    // Shown pixel (x, y) counts y from the top; the bits keep rows bottom-up.
    const DWORD shownHeight = shown.GetHeight();
    const auto at = [&](DWORD x, DWORD y) { return shown.GetBits(shownHeight - 1 - y) + size_t(x) * bytesPerPixel; };
    const ptrdiff_t across = bytesPerPixel;
    const ptrdiff_t down = -ptrdiff_t(shown.GetEffWidth()); // one shown row further down
    const DWORD lastX = storedWidth - 1, lastRow = storedHeight - 1;
    switch (orientation) {
    case 2: return {at(lastX, row), -across};
    case 3: return {at(lastX, lastRow - row), -across};
    case 4: return {at(0, lastRow - row), across};
    case 5: return {at(row, 0), down};
    case 6: return {at(lastRow - row, 0), down};
    case 7: return {at(lastRow - row, lastX), -down};
    case 8: return {at(row, lastX), -down};
    default: return {at(0, row), across};
    }
}

} // namespace cximage
