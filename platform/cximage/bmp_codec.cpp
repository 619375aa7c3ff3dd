// BMP files: the 14-byte file header, then a core (12 bytes), info (40),
// Adobe (52, 56), V4 (108) or V5 (124) header, an optional colour table and
// the pixels, rows bottom-up unless the height is negative.

#include <algorithm>
#include <cstring>

#include "platform/cximage/codecs.h"

namespace cximage {

namespace {

// Turns a BMP byte stream into a bottom-up CxImage and writes one back out. Decoding moves one
// ByteReader forward through a fixed order: headers into a Layout, checks on that Layout, the
// colour table, a skip to the pixel data, then raw or run-length pixels. The palette and
// resolution go in last, because the pixel readers are what create the picture. A step that fails
// sets the error text and returns false, which ends the decode. Encoding works from a finished
// picture and appends file header, information header, palette and rows to a byte vector.
constexpr size_t kFileHeaderBytes = 14;

uint16_t Le16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to uint32_t before its shift, so a top byte of 0x80 or more never lands in
// the sign bit of an int. Building the value bytewise also makes alignment and the host's byte
// order irrelevant.
uint32_t Le32(const BYTE* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutLe32(BYTE* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(v >> (8 * i));
}
// Appends at the end of the vector, where the overload above overwrites four bytes in place.
void PutLe32(std::vector<BYTE>& out, uint32_t v)
{
    BYTE bytes[4];
    PutLe32(bytes, v);
    out.insert(out.end(), bytes, bytes + 4);
}

// One colour channel of a 16- or 32-bit pixel: its mask, scaled to 0..255.
struct Channel {
    uint32_t mask = 0;
    // Zero bits below the mask's lowest set bit.
    int shift = 0;
    uint32_t top = 0; // the mask's largest value, shifted down

    explicit Channel(uint32_t m) : mask(m)
    {
        // An absent channel must leave here: with no set bit to find, the loop below would not
        // end. top stays 0, which Of reads as "no such channel".
        if (mask == 0) return;
        while (((mask >> shift) & 1) == 0) ++shift;
        top = mask >> shift;
    }
    BYTE Of(uint32_t pixel) const
    {
        if (top == 0) return 0;
        const uint32_t v = (pixel & mask) >> shift;
        // Scales so that the mask's largest value becomes 255. With mask 0x03E0, shift is 5 and
        // top 31, so 31 gives 255 and 16 gives 16 * 255 / 31 = 131. The product is taken in 64
        // bits because a wide mask can make v nearly 2^32.
        return static_cast<BYTE>(top == 255 ? v : uint64_t(v) * 255 / top);
    }
};

// What the headers say.
struct Layout {
    uint32_t headerSize = 0;
    int64_t width = 0;
    // Row count without its sign; the direction is kept in topDown.
    int64_t rows = 0;
    bool topDown = false;
    uint16_t planes = 0;
    uint16_t bpp = 0;
    uint32_t compression = BI_RGB;
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t colours = 0;   // colour-table entries in the file
    // Stay 0 for depths of 8 bits or less and for 24 without bit fields, whose pixels are not
    // split by masks.
    uint32_t masks[3] = {}; // red, green, blue
};

// Reads the file header, then the header's own size field, then as much header as that size
// states. Only the fields are gathered here; whether depth, compression and size fit together is
// left to CheckLayout. On success the reader stands at the colour table, past any separate colour
// masks.
bool ReadHeaders(ByteReader& reader, Layout& layout, uint32_t& dataOffset, uint32_t& fileSize, std::string& error)
{
    BYTE file[kFileHeaderBytes];
    if (!reader.ReadExact(file, sizeof file) || file[0] != 'B' || file[1] != 'M') {
        error = "not a BMP file";
        return false;
    }
    // Used only at the end of DecodeBmp to step over trailing data; a size that does not fit the
    // remaining bytes is ignored there and does not fail the load.
    fileSize = Le32(file + 2);
    dataOffset = Le32(file + 10);
    BYTE header[124] = {};
    if (!reader.ReadExact(header, 4)) {
        error = "truncated BMP header";
        return false;
    }
    layout.headerSize = Le32(header);
    const uint32_t size = layout.headerSize;
    // This list also protects the reads that follow: no accepted size exceeds the 124-byte buffer,
    // and size - 4 cannot wrap below zero.
    if (size != 12 && size != 40 && size != 52 && size != 56 && size != 108 && size != 124) {
        error = "unknown BMP header size";
        return false;
    }
    if (!reader.ReadExact(header + 4, size - 4)) {
        error = "truncated BMP header";
        return false;
    }
    // The core header has 16-bit unsigned sides and no compression, resolution or colour count, so
    // those fields keep their defaults and the rows are always bottom-up.
    if (size == 12) {
        layout.width = Le16(header + 4);
        layout.rows = Le16(header + 6);
        layout.planes = Le16(header + 8);
        layout.bpp = Le16(header + 10);
        if (layout.bpp > 8 && layout.bpp != 24) {
            error = "unsupported bits per pixel in a core BMP header";
            return false;
        }
        // A core header cannot state a shorter table, so the full 2^bpp entries are expected: 16
        // at 4 bits.
        layout.colours = layout.bpp <= 8 ? 1u << layout.bpp : 0;
        return true;
    }
    layout.width = static_cast<int32_t>(Le32(header + 4));
    // Widened to 64 bits before the sign is dropped, since the negation of -2^31 does not fit an
    // int32_t.
    const int64_t height = static_cast<int32_t>(Le32(header + 8));
    layout.topDown = height < 0;
    layout.rows = height < 0 ? -height : height;
    layout.planes = Le16(header + 12);
    layout.bpp = Le16(header + 14);
    layout.compression = Le32(header + 16);
    layout.sizeImage = Le32(header + 20);
    layout.xPelsPerMeter = static_cast<int32_t>(Le32(header + 24));
    layout.yPelsPerMeter = static_cast<int32_t>(Le32(header + 28));
    const uint32_t used = Le32(header + 32);
    // A count of 0 means the full table. Deeper pictures keep 0 here even if the file carries a
    // table; the skip to the pixel offset in DecodeBmp passes over it.
    if (layout.bpp <= 8) layout.colours = used != 0 ? used : 1u << std::min<uint16_t>(layout.bpp, 8);
    if (layout.compression == BI_BITFIELDS) {
        // From 52 bytes on, the masks are part of the header at offset 40. A 40-byte header is
        // followed by them as 12 separate bytes, which must be consumed here or they would be
        // taken for what comes next.
        if (size >= 52) {
            for (int i = 0; i < 3; ++i) layout.masks[i] = Le32(header + 40 + 4 * i);
        } else {
            BYTE masks[12];
            if (!reader.ReadExact(masks, sizeof masks)) {
                error = "truncated BMP colour masks";
                return false;
            }
            for (int i = 0; i < 3; ++i) layout.masks[i] = Le32(masks + 4 * i);
        }
    } else if (layout.bpp == 16) {
        // Without stated masks a 16-bit pixel is five bits each of red, green and blue, with the
        // top bit unused.
        layout.masks[0] = 0x7C00, layout.masks[1] = 0x03E0, layout.masks[2] = 0x001F;
    } else if (layout.bpp == 32) {
        layout.masks[0] = 0xFF0000, layout.masks[1] = 0xFF00, layout.masks[2] = 0xFF;
    }
    return true;
}

// Must pass before anything is sized from the Layout: the later shifts by bpp, stride arithmetic
// and casts to DWORD rely on the depths and sides accepted here.
bool CheckLayout(const Layout& layout, std::string& error)
{
    const uint16_t bpp = layout.bpp;
    const bool depthKnown = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
    bool pairs = false;
    switch (layout.compression) {
    case BI_RGB: pairs = depthKnown; break;
    case BI_RLE8: pairs = bpp == 8; break;
    case BI_RLE4: pairs = bpp == 4; break;
    case BI_BITFIELDS: pairs = bpp == 16 || bpp == 32; break;
    default: break;
    }
    if (!depthKnown || !pairs) {
        error = "unsupported BMP depth or compression";
        return false;
    }
    if (layout.planes != 1) {
        error = "a BMP must have one plane";
        return false;
    }
    // A negative width is passed as 0, because a direct cast to unsigned would turn it into a huge
    // number.
    if (!CheckDeclaredSize(layout.width > 0 ? uint64_t(layout.width) : 0, uint64_t(layout.rows), "BMP", error))
        return false;
    if (layout.topDown && (layout.compression == BI_RLE8 || layout.compression == BI_RLE4)) {
        error = "a compressed BMP cannot be top-down";
        return false;
    }
    return true;
}

// Clears the padding after a row's last pixel, so rows read from files hold nothing stray.
void ClearPadding(BYTE* row, DWORD width, WORD bpp, DWORD stride)
{
    const uint64_t bits = uint64_t(width) * bpp;
    const size_t full = static_cast<size_t>(bits / 8);
    const int rest = static_cast<int>(bits % 8);
    // Pixels fill a byte from its high bit, so the top `rest` bits are kept. For 5 pixels at 1
    // bit, rest is 5 and 0xFF00 >> 5 has the low byte 0xF8. The remaining 3 bytes of the 4-byte
    // stride are then zeroed below.
    if (rest != 0) row[full] = static_cast<BYTE>(row[full] & (0xFF00 >> rest));
    const size_t used = full + (rest != 0 ? 1 : 0);
    std::memset(row + used, 0, stride - used);
}

// Copies rows of 1, 4, 8 or 24 bits straight into the picture and converts 16- and 32-bit pixels
// to 24 bits through the channel masks.
bool ReadRaw(ByteReader& reader, const Layout& layout, CxImage& out, std::string& error)
{
    // Rounds the row up to whole 32-bit units: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3
    // units, 12 bytes.
    const uint64_t fileStride = (uint64_t(layout.width) * layout.bpp + 31) / 32 * 4;
    // Compared before Create, so a short file cannot cause a large allocation.
    if (fileStride * uint64_t(layout.rows) > reader.Remaining()) {
        error = "truncated BMP pixel data";
        return false;
    }
    const DWORD width = static_cast<DWORD>(layout.width), rows = static_cast<DWORD>(layout.rows);
    if (!out.Create(width, rows, layout.bpp <= 8 ? layout.bpp : 24, CXIMAGE_FORMAT_BMP)) {
        error = out.GetLastError();
        return false;
    }
    const DWORD stride = out.GetEffWidth();
    const Channel red(layout.masks[0]), green(layout.masks[1]), blue(layout.masks[2]);
    // Row buffer for the two converted depths only; it stays empty when rows are read in place.
    std::vector<BYTE> line(layout.bpp > 24 || layout.bpp == 16 ? static_cast<size_t>(fileStride) : 0);
    for (DWORD i = 0; i < rows; ++i) {
        // The first row of a top-down file is the top of the picture, which is the last row of the
        // bits.
        BYTE* row = out.GetBits(layout.topDown ? rows - 1 - i : i);
        if (layout.bpp <= 8 || layout.bpp == 24) {
            // The file's rows are laid out as ours: same depth, same padding.
            if (!reader.ReadExact(row, stride)) {
                error = "truncated BMP pixel data";
                return false;
            }
            ClearPadding(row, width, out.GetBpp(), stride);
            continue;
        }
        if (!reader.ReadExact(line.data(), line.size())) {
            error = "truncated BMP pixel data";
            return false;
        }
        for (DWORD x = 0; x < width; ++x) {
            const uint32_t pixel = layout.bpp == 16 ? Le16(&line[2 * size_t(x)]) : Le32(&line[4 * size_t(x)]);
            row[3 * x] = blue.Of(pixel);
            row[3 * x + 1] = green.Of(pixel);
            row[3 * x + 2] = red.Of(pixel);
        }
    }
    return true;
}

// Run-length pixels: (count, index) runs, and escapes 0 0 end of line, 0 1 end of
// picture, 0 2 dx dy move, 0 n a literal run of n indices padded to two bytes.
// Pixels the codes never reach keep index 0; runs past a row's end are dropped.
bool ReadRle(ByteReader& reader, const Layout& layout, CxImage& out, std::string& error)
{
    const bool four = layout.compression == BI_RLE4;
    const DWORD width = static_cast<DWORD>(layout.width), rows = static_cast<DWORD>(layout.rows);
    // End-of-line, move and end-of-picture codes give pixels without data: a picture past what its bytes could
    // give at CXIMAGE_MAX_PIXELS_PER_BYTE is refused before it is made.
    const uint64_t pixels = uint64_t(width) * rows;
    // Rounded up, so a single row of 65535 pixels needs 2 bytes, the size of one end-of-line code.
    if ((pixels + CXIMAGE_MAX_PIXELS_PER_BYTE - 1) / CXIMAGE_MAX_PIXELS_PER_BYTE > reader.Remaining()) {
        error = "BMP run-length data too short for a " + std::to_string(width) + " x " + std::to_string(rows) +
                " picture: " + std::to_string(reader.Remaining()) + " bytes";
        return false;
    }
    if (!out.Create(width, rows, layout.bpp, CXIMAGE_FORMAT_BMP)) {
        error = out.GetLastError();
        return false;
    }
    int64_t x = 0, y = 0;
    // Advances x even when the pixel is dropped, so an overlong run stays on its row instead of
    // wrapping to the next.
    auto put = [&](BYTE idx) {
        if (x < int64_t(width) && y < int64_t(rows)) out.SetPixelIndex(static_cast<long>(x), static_cast<long>(y), idx);
        ++x;
    };
    BYTE code[2];
    // The longest literal is 255 bytes plus one of padding, exactly this size.
    BYTE literal[256];
    while (y < int64_t(rows)) {
        if (!reader.ReadExact(code, 2)) {
            error = "truncated BMP run-length data";
            return false;
        }
        if (code[0] > 0) {
            // At 4 bits the run alternates the two nibbles, high first: count 5 with 0x12 gives 1,
            // 2, 1, 2, 1.
            for (int k = 0; k < code[0]; ++k) put(four ? ((k & 1) ? code[1] & 0x0F : code[1] >> 4) : code[1]);
            continue;
        }
        if (code[1] == 0) {
            x = 0;
            ++y;
        } else if (code[1] == 1) {
            return true;
        } else if (code[1] == 2) {
            BYTE move[2];
            if (!reader.ReadExact(move, 2)) {
                error = "truncated BMP run-length data";
                return false;
            }
            // Both distances are unsigned, so a move goes only right and up. One that passes the
            // top row ends the loop, and the picture is accepted as it stands.
            x += move[0];
            y += move[1];
        } else {
            const int count = code[1];
            // Five 4-bit indices take 3 bytes and one byte of padding, so 4 are read.
            const int bytes = four ? (count + 1) / 2 : count;
            if (!reader.ReadExact(literal, static_cast<size_t>(bytes + (bytes & 1)))) {
                error = "truncated BMP run-length data";
                return false;
            }
            for (int k = 0; k < count; ++k)
                put(four ? ((k & 1) ? literal[k / 2] & 0x0F : literal[k / 2] >> 4) : literal[k]);
        }
    }
    // Every row was reached; an end-of-picture code that follows belongs to the picture.
    BYTE end[2];
    // Peeked first, since other bytes here are not part of the codes. Consuming the code keeps the
    // reader's position at the true end of the pixel data.
    if (reader.Peek(end, 2) == 2 && end[0] == 0 && end[1] == 1) reader.Skip(2);
    return true;
}

} // namespace

// An inch is 0.0254 m, so the factor is 10000 / 254, with 127 added to round to nearest: 96 dpi
// gives 960127 / 254 = 3780. DotsPerInch turns 3780 back into 96.
LONG PixelsPerMetre(long dpi)
{
    if (dpi <= 0) return 0;
    const int64_t ppm = (int64_t(dpi) * 10000 + 127) / 254;
    return static_cast<LONG>(std::min<int64_t>(ppm, INT32_MAX));
}

// Rounds to nearest, so a tiny positive resolution can come out as 0, which means none: 19 per
// metre gives 9826 / 10000 = 0, while 20 gives 1.
long DotsPerInch(int64_t pixelsPerMetre)
{
    if (pixelsPerMetre <= 0) return 0;
    return static_cast<long>((pixelsPerMetre * 254 + 5000) / 10000);
}

// Writes field by field at fixed offsets, so the stored bytes do not depend on struct padding or
// host byte order.
void WriteInfoHeader(const BITMAPINFOHEADER& h, BYTE out[CXIMAGE_HEADER_BYTES])
{
    PutLe32(out + 0, h.biSize);
    PutLe32(out + 4, static_cast<uint32_t>(h.biWidth));
    PutLe32(out + 8, static_cast<uint32_t>(h.biHeight));
    out[12] = static_cast<BYTE>(h.biPlanes);
    out[13] = static_cast<BYTE>(h.biPlanes >> 8);
    out[14] = static_cast<BYTE>(h.biBitCount);
    out[15] = static_cast<BYTE>(h.biBitCount >> 8);
    PutLe32(out + 16, h.biCompression);
    PutLe32(out + 20, h.biSizeImage);
    PutLe32(out + 24, static_cast<uint32_t>(h.biXPelsPerMeter));
    PutLe32(out + 28, static_cast<uint32_t>(h.biYPelsPerMeter));
    PutLe32(out + 32, h.biClrUsed);
    PutLe32(out + 36, h.biClrImportant);
}

bool DecodeBmp(ByteReader& reader, CxImage& out, std::string& error)
{
    Layout layout;
    uint32_t dataOffset = 0, fileSize = 0;
    if (!ReadHeaders(reader, layout, dataOffset, fileSize, error) || !CheckLayout(layout, error)) return false;

    std::vector<RGBQUAD> palette;
    if (layout.bpp <= 8) {
        // Core tables store blue, green, red; the later headers add a fourth byte, which is not
        // kept.
        const size_t entryBytes = layout.headerSize == 12 ? 3 : 4;
        if (uint64_t(layout.colours) * entryBytes > reader.Remaining()) {
            error = "truncated BMP colour table";
            return false;
        }
        // A table may state more entries than the depth can index. With 20 entries at 4 bits, 16
        // are kept and the other 4 are read and dropped, so the reader still passes the whole
        // table.
        const uint32_t kept = std::min<uint32_t>(layout.colours, 1u << layout.bpp);
        palette.resize(kept);
        BYTE entry[4];
        for (uint32_t i = 0; i < layout.colours; ++i) {
            if (!reader.ReadExact(entry, entryBytes)) {
                error = "truncated BMP colour table";
                return false;
            }
            if (i < kept) palette[i] = RGBQUAD{entry[0], entry[1], entry[2], 0};
        }
    }
    // Pixels start at the stated offset; one that points back into the headers means right after them.
    if (dataOffset > reader.Taken() && !reader.Skip(dataOffset - reader.Taken())) {
        error = "truncated BMP file: no pixel data";
        return false;
    }
    const bool rle = layout.compression == BI_RLE8 || layout.compression == BI_RLE4;
    if (!(rle ? ReadRle(reader, layout, out, error) : ReadRaw(reader, layout, out, error))) return false;
    if (layout.bpp <= 8) {
        // Has to follow the pixel reader, whose Create fills in a grey palette. Every entry is
        // set, so those missing from a short table become black, not grey.
        for (DWORD i = 0; i < out.GetNumColors(); ++i)
            out.SetPaletteColor(static_cast<BYTE>(i), i < palette.size() ? palette[i] : RGBQUAD{});
    }
    out.SetXDPI(DotsPerInch(layout.xPelsPerMeter));
    out.SetYDPI(DotsPerInch(layout.yPelsPerMeter));
    // Data the file's size counts past the pixels (a colour profile) belongs to this picture too.
    if (fileSize > reader.Taken() && fileSize - reader.Taken() <= reader.Remaining())
        reader.Skip(fileSize - reader.Taken());
    return true;
}

// Needs no row conversion, because the picture's bits already have the file's order and padding.
// The checks come before out is cleared, so a refused picture leaves its old content alone.
bool EncodeBmp(const CxImage& image, std::vector<BYTE>& out, std::string& error)
{
    if (!image.IsValid()) {
        error = "the picture is empty";
        return false;
    }
    const BITMAPINFOHEADER header = image.GetBitmapInfoHeader();
    // Where the pixels begin: 14 + 40 + 4 * 256 = 1078 for an 8-bit picture, 54 at 24 bits.
    const uint64_t offset = kFileHeaderBytes + CXIMAGE_HEADER_BYTES + 4 * uint64_t(image.GetNumColors());
    const uint64_t total = offset + image.GetSize();
    // The file header holds the total size and the pixel offset as 32-bit fields.
    if (total > UINT32_MAX) {
        error = "the picture is too large for a BMP file";
        return false;
    }
    out.clear();
    out.reserve(static_cast<size_t>(total));
    out.push_back('B');
    out.push_back('M');
    PutLe32(out, static_cast<uint32_t>(total));
    PutLe32(out, 0);
    PutLe32(out, static_cast<uint32_t>(offset));
    BYTE info[CXIMAGE_HEADER_BYTES];
    WriteInfoHeader(header, info);
    out.insert(out.end(), info, info + sizeof info);
    for (DWORD i = 0; i < image.GetNumColors(); ++i) {
        const RGBQUAD c = image.GetPaletteColor(static_cast<BYTE>(i));
        out.insert(out.end(), {c.rgbBlue, c.rgbGreen, c.rgbRed, 0});
    }
    const BYTE* bits = image.GetBits(0);
    out.insert(out.end(), bits, bits + image.GetSize());
    return true;
}

} // namespace cximage
