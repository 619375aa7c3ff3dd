/*
 * Keeps a picture as one block of padded pixel rows, with a palette for the indexed depths, and
 * reads, writes, converts and resizes it. Loading runs from a path or buffer through a byte reader
 * to the codec for the type, which fills a separate picture that is moved in on success; saving
 * encodes to memory and then replaces the file. Conversions likewise build a second picture and
 * move it over this one. Most failures leave a message in m_lastError and return false. The pixel
 * and memory limits are atomics shared by all pictures in the process.
 */
#include "platform/cximage/CxImage.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <new>
#include <utility>

#include "platform/cximage/byte_reader.h"
#include "platform/cximage/codecs.h"
#include "platform/win32/file_access.h"

namespace {

// Starts at the highest value SetPixelLimit accepts, so callers can lower it and raise it back but
// not go beyond.
std::atomic<uint64_t> pixelLimit{CXIMAGE_MAX_PIXELS};
std::atomic<uint64_t> memoryLimit{0}; // 0: the machine's share

// Bytes of memory the machine has for this process: its physical memory, or the control group's limit when lower.
uint64_t MachineMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    // Falls back to 4 GiB when the system does not report its page count or page size.
    uint64_t bytes = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : uint64_t(1) << 32;
    // "max" when the group has no limit.
    std::ifstream group("/sys/fs/cgroup/memory.max");
    uint64_t limit = 0;
    // A missing file or the word "max" makes the extraction fail, and the physical size stands.
    if (group >> limit && limit > 0 && limit < bytes) bytes = limit;
    return bytes;
}

constexpr RGBQUAD kWhite{255, 255, 255, 0};

// Rows are padded to a multiple of four bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 =
// 4 words, so 16 bytes. The product is taken in 64 bits so that a wide row does not wrap.
DWORD StrideOf(DWORD width, WORD bpp) { return static_cast<DWORD>((uint64_t(width) * bpp + 31) / 32 * 4); }

// Squared distance over the three colour channels; the reserved byte is left out. It is at most 3
// x 255 x 255 = 195075, well below the starting value used in Nearest.
int Distance(RGBQUAD a, RGBQUAD b)
{
    const int db = a.rgbBlue - b.rgbBlue, dg = a.rgbGreen - b.rgbGreen, dr = a.rgbRed - b.rgbRed;
    return db * db + dg * dg + dr * dr;
}

// Index of the nearest of the first `count` entries; the lower index wins a tie.
BYTE Nearest(const RGBQUAD* palette, size_t count, RGBQUAD colour)
{
    size_t best = 0;
    int bestDistance = 1 << 30;
    for (size_t i = 0; i < count; ++i) {
        const int d = Distance(palette[i], colour);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            // Nothing can be nearer than an exact match, so the search ends here.
            if (d == 0) break;
        }
    }
    return static_cast<BYTE>(best);
}

// The reduction palette used when the caller gives none.
std::vector<RGBQUAD> FixedPalette()
{
    // Three levels per channel give 27 colours; the five greys added below fill the gaps between
    // black, middle grey and white, for 32 entries in all.
    static const BYTE levels[3] = {0, 128, 255};
    std::vector<RGBQUAD> palette;
    for (BYTE r : levels)
        for (BYTE g : levels)
            for (BYTE b : levels) palette.push_back(RGBQUAD{b, g, r, 0});
    for (BYTE grey : {64, 96, 160, 192, 224}) palette.push_back(RGBQUAD{grey, grey, grey, 0});
    return palette;
}

// Pixels are packed from the high end of each byte. At 4 bits pixel 5 is the low half of byte 2;
// at 1 bit pixel 10 is in byte 1, shifted down by 5. The position is not checked here, so callers
// keep x inside the row.
BYTE IndexIn(const BYTE* row, long x, WORD bpp)
{
    switch (bpp) {
    case 8: return row[x];
    case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    default: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
}

// The counterpart of IndexIn. At 4 and 1 bits the other pixels in the same byte are kept, and
// index bits beyond the depth are dropped.
void PutIndex(BYTE* row, long x, WORD bpp, BYTE idx)
{
    switch (bpp) {
    case 8: row[x] = idx; break;
    case 4:
        if (x & 1)
            row[x >> 1] = static_cast<BYTE>((row[x >> 1] & 0xF0) | (idx & 0x0F));
        else
            row[x >> 1] = static_cast<BYTE>((row[x >> 1] & 0x0F) | (idx << 4));
        break;
    default: {
        const BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
        row[x >> 3] = static_cast<BYTE>((idx & 1) ? row[x >> 3] | bit : row[x >> 3] & ~bit);
    }
    }
}

// A path of wide characters as UTF-8; false for a character that is no Unicode scalar value.
bool Utf8Path(const wchar_t* wide, std::string& out)
{
    out.clear();
    for (; *wide; ++wide) {
        // Each wide character is taken as one whole code point, as wchar_t is on Linux. A negative
        // value becomes a huge unsigned one and is refused at the end of the chain.
        const uint32_t c = static_cast<uint32_t>(*wide);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Surrogate halves are refused, not joined into pairs.
            if (c >= 0xD800 && c < 0xE000) return false;
            // For example U+20AC becomes the bytes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x110000) {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            return false;
        }
    }
    return true;
}

// Writes byte by byte, so the stored order does not depend on the machine: 0x01020304 is stored as
// 04 03 02 01.
void PutLe32(BYTE* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(value >> (8 * i));
}

} // namespace

// ---- Life ----

CxImage::CxImage() = default;

// A constructor cannot return Create's answer. After a failure the picture is empty, so callers
// ask IsValid and GetLastError.
CxImage::CxImage(DWORD width, DWORD height, DWORD bpp, DWORD imagetype) { Create(width, height, bpp, imagetype); }

CxImage::CxImage(std::FILE* file, DWORD imagetype) { Decode(file, imagetype); }

CxImage::CxImage(const CxImage& source) { Copy(source); }

CxImage& CxImage::operator=(const CxImage& source)
{
    Copy(source);
    return *this;
}

CxImage::CxImage(CxImage&& source) noexcept { *this = std::move(source); }

CxImage& CxImage::operator=(CxImage&& source) noexcept
{
    // Without this test a self-move would end in SetEmpty on the very picture being kept.
    if (this == &source) return *this;
    TakeDescription(source);
    m_bits = std::move(source.m_bits);
    m_palette = std::move(source.m_palette);
    m_lastError = std::move(source.m_lastError);
    // The source still has its old width and height, which must not outlive the pixels it gave
    // away.
    source.SetEmpty();
    return *this;
}

CxImage::~CxImage() = default;

// Takes the size, depth, stride, type and resolution. Pixels and palette are left to the caller,
// which copies or moves them.
void CxImage::TakeDescription(const CxImage& source)
{
    m_width = source.m_width;
    m_height = source.m_height;
    m_bpp = source.m_bpp;
    m_stride = source.m_stride;
    m_type = source.m_type;
    m_xDpi = source.m_xDpi;
    m_yDpi = source.m_yDpi;
}

// Swapping with temporaries gives the memory back at once, which clearing a vector need not do.
// The last error is left alone, so a message can be set before or after.
void CxImage::SetEmpty()
{
    m_width = m_height = 0;
    m_bpp = 0;
    m_stride = 0;
    m_type = CXIMAGE_FORMAT_UNKNOWN;
    m_xDpi = m_yDpi = 0;
    decltype(m_bits)().swap(m_bits);
    std::vector<RGBQUAD>().swap(m_palette);
}

// Returns false so that a caller can record the reason and leave in one statement. It is const
// because reading operations such as Encode report through it too.
bool CxImage::Fail(const char* why) const
{
    m_lastError = why;
    return false;
}

bool CxImage::Create(DWORD width, DWORD height, DWORD bpp, DWORD imagetype)
{
    // The old picture goes first, so a refused size or depth leaves an empty picture and not the
    // previous one.
    SetEmpty();
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) return Fail("bits per pixel must be 1, 4, 8 or 24");
    // Tested before anything is allocated, so an oversized request costs no memory.
    if (!FitsLimits(width, height)) return Fail("picture size is zero or past the limits");
    const WORD depth = static_cast<WORD>(bpp);
    const DWORD stride = StrideOf(width, depth);
    try {
        // Sized without a fill: the fresh block is already zero.
        m_bits = decltype(m_bits)(size_t(stride) * height);
        if (depth <= 8) {
            const DWORD entries = 1u << depth;
            m_palette.resize(entries);
            for (DWORD i = 0; i < entries; ++i) {
                // Builds an even grey ramp from black to white: 0 and 255 at 1 bit, steps of 17 at
                // 4 bits, steps of 1 at 8 bits.
                const BYTE grey = static_cast<BYTE>(i * 255 / (entries - 1));
                m_palette[i] = RGBQUAD{grey, grey, grey, 0};
            }
        }
    } catch (const std::bad_alloc&) {
        SetEmpty();
        return Fail("out of memory");
    }
    // The description is filled in after both allocations have succeeded, so a picture that
    // reports a size also has its pixels.
    m_width = width;
    m_height = height;
    m_bpp = depth;
    m_stride = stride;
    m_type = imagetype;
    m_lastError.clear();
    return true;
}

bool CxImage::Destroy()
{
    SetEmpty();
    return true;
}

bool CxImage::IsValid() const { return !m_bits.empty(); }

// The last two flags are accepted and ignored; the palette is copied whatever they say. Without
// copypixels the copy still gets a pixel block of the same size.
void CxImage::Copy(const CxImage& source, bool copypixels, bool, bool)
{
    if (this == &source) return;
    try {
        // Both copies are made in locals first, so running out of memory cannot leave new pixels
        // beside an old palette. In that case the picture is emptied and the reason kept.
        decltype(m_bits) bits = copypixels ? source.m_bits : decltype(m_bits)(source.m_bits.size());
        std::vector<RGBQUAD> palette = source.m_palette;
        m_bits = std::move(bits);
        m_palette = std::move(palette);
    } catch (const std::bad_alloc&) {
        SetEmpty();
        Fail("out of memory");
        return;
    }
    TakeDescription(source);
    m_lastError.clear();
}

// ---- Files ----

bool CxImage::Load(const char* filename, DWORD imagetype)
{
    if (filename == nullptr) {
        SetEmpty();
        return Fail("no file name");
    }
    // Only a regular file, opened without waiting: a FIFO or a device never ends or never starts.
    ReadOnlyFile opened;
    if (!opened.Open(filename)) {
        SetEmpty();
        m_lastError = std::string("cannot open ") + filename + ": " + opened.Reason();
        return false;
    }
    // Until this succeeds the descriptor still belongs to opened, so the failure path has nothing
    // to close by hand.
    std::FILE* file = fdopen(opened.Descriptor(), "rb");
    if (file == nullptr) {
        SetEmpty();
        m_lastError = std::string("cannot open ") + filename;
        return false;
    }
    // From here fclose closes the descriptor. Had opened kept it, it would be closed twice, and
    // the second close could hit a file opened meanwhile under the same number.
    opened.Release();
    const bool loaded = Decode(file, imagetype);
    std::fclose(file);
    return loaded;
}

bool CxImage::Load(const wchar_t* filename, DWORD imagetype)
{
    std::string path;
    if (filename == nullptr || !Utf8Path(filename, path)) {
        SetEmpty();
        return Fail("the file name is not valid text");
    }
    return Load(path.c_str(), imagetype);
}

bool CxImage::Decode(std::FILE* file, DWORD imagetype)
{
    if (file == nullptr) {
        SetEmpty();
        return Fail("no file");
    }
    cximage::ByteReader reader(file);
    return DecodeFrom(reader, imagetype);
}

bool CxImage::Decode(const BYTE* buffer, DWORD size, DWORD imagetype)
{
    cximage::ByteReader reader(buffer, size);
    return DecodeFrom(reader, imagetype);
}

bool CxImage::DecodeFrom(cximage::ByteReader& reader, DWORD imagetype)
{
    // Emptied before anything is read, so after any failure the picture is empty and never shows
    // the previous contents.
    SetEmpty();
    if (imagetype == CXIMAGE_FORMAT_UNKNOWN) {
        BYTE magic[6] = {};
        // The decoder starts on this same reader, so the signature must remain unread. The count n
        // guards each comparison, since a short input leaves the rest of magic at zero.
        const size_t n = reader.Peek(magic, sizeof magic);
        if (n >= 2 && magic[0] == 'B' && magic[1] == 'M')
            imagetype = CXIMAGE_FORMAT_BMP;
        else if (n >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF)
            imagetype = CXIMAGE_FORMAT_JPG;
        else if (n == 6 && (std::memcmp(magic, "GIF87a", 6) == 0 || std::memcmp(magic, "GIF89a", 6) == 0))
            imagetype = CXIMAGE_FORMAT_GIF;
        else
            return Fail("not a BMP, JPEG or GIF picture");
    }
    // The decoder fills a picture of its own, so a decode that breaks off midway never becomes
    // visible in this one.
    CxImage decoded;
    std::string error;
    bool ok = false;
    switch (imagetype) {
    case CXIMAGE_FORMAT_BMP: ok = cximage::DecodeBmp(reader, decoded, error); break;
    case CXIMAGE_FORMAT_JPG: ok = cximage::DecodeJpeg(reader, decoded, error); break;
    case CXIMAGE_FORMAT_GIF: ok = cximage::DecodeGif(reader, decoded, error); break;
    default: error = "this image type cannot be read"; break;
    }
    if (!ok) {
        m_lastError = error.empty() ? "cannot decode the picture" : error;
        return false;
    }
    *this = std::move(decoded);
    // Set after the move, which has just overwritten the type with the one in the decoded picture.
    m_type = imagetype;
    m_lastError.clear();
    return true;
}

// Works from the picture as it stands and changes only the stored message, which a success clears.
bool CxImage::Encode(std::vector<BYTE>& bytes, DWORD imagetype) const
{
    if (!IsValid()) return Fail("the picture is empty");
    std::string error;
    bool ok = false;
    switch (imagetype) {
    case CXIMAGE_FORMAT_BMP: ok = cximage::EncodeBmp(*this, bytes, error); break;
    case CXIMAGE_FORMAT_PNG: ok = cximage::EncodePng(*this, bytes, error); break;
    default: error = "pictures are saved as BMP or PNG only"; break;
    }
    m_lastError = ok ? std::string() : error;
    return ok;
}

bool CxImage::Save(const char* filename, DWORD imagetype) const
{
    if (filename == nullptr) return Fail("no file name");
    std::vector<BYTE> bytes;
    // The whole file is encoded in memory before the target is touched, so an empty picture, an
    // unsupported type or an encoder failure leaves an existing file as it was.
    if (!Encode(bytes, imagetype)) return false;
    std::string error;
    if (FileReplaceWhole(filename, bytes.data(), bytes.size(), FileReplaceOptions(), &error) == 0) return true;
    m_lastError = error;
    return false;
}

bool CxImage::Save(const wchar_t* filename, DWORD imagetype) const
{
    std::string path;
    if (filename == nullptr || !Utf8Path(filename, path)) return Fail("the file name is not valid text");
    return Save(path.c_str(), imagetype);
}

const char* CxImage::GetLastError() const { return m_lastError.c_str(); }

// ---- Size, bits and resolution ----

DWORD CxImage::GetWidth() const { return m_width; }
DWORD CxImage::GetHeight() const { return m_height; }
WORD CxImage::GetBpp() const { return m_bpp; }
DWORD CxImage::GetEffWidth() const { return m_stride; }

// Answers null for an empty picture or a row past the last one. The pointer goes into the
// picture's own block, so it is good only until that block is replaced or freed.
BYTE* CxImage::GetBits(DWORD row)
{
    if (m_bits.empty() || row >= m_height) return nullptr;
    // Widened before multiplying, so the offset is not computed in 32 bits.
    return m_bits.data() + size_t(row) * m_stride;
}

// The cast only reuses the overload above, which changes no member; the result is const again on
// return.
const BYTE* CxImage::GetBits(DWORD row) const { return const_cast<CxImage*>(this)->GetBits(row); }

DWORD CxImage::GetSize() const { return static_cast<DWORD>(m_bits.size()); }
DWORD CxImage::GetType() const { return m_type; }
long CxImage::GetXDPI() const { return m_xDpi; }
long CxImage::GetYDPI() const { return m_yDpi; }
// Zero stands for no resolution, and negative values are stored as zero.
void CxImage::SetXDPI(long dpi) { m_xDpi = dpi > 0 ? dpi : 0; }
void CxImage::SetYDPI(long dpi) { m_yDpi = dpi > 0 ? dpi : 0; }

// ---- Palette ----

bool CxImage::IsIndexed() const { return !m_palette.empty(); }
DWORD CxImage::GetNumColors() const { return static_cast<DWORD>(m_palette.size()); }

// An index past the palette, or any index in a 24-bit picture, gives a zeroed entry, which is
// black.
RGBQUAD CxImage::GetPaletteColor(BYTE idx) const { return idx < m_palette.size() ? m_palette[idx] : RGBQUAD{}; }

// Only the palette entry changes, so every pixel with this index takes the new colour.
bool CxImage::SetPaletteColor(BYTE idx, RGBQUAD colour)
{
    if (idx >= m_palette.size()) return false;
    colour.rgbReserved = 0;
    m_palette[idx] = colour;
    return true;
}

BYTE CxImage::GetNearestIndex(RGBQUAD colour) const
{
    return m_palette.empty() ? 0 : Nearest(m_palette.data(), m_palette.size(), colour);
}

// ---- Pixels ----

RGBQUAD CxImage::GetPixelColor(long x, long y, bool) const
{
    // An empty picture has width and height 0, so it always answers white here and the pixel block
    // is never touched.
    if (x < 0 || y < 0 || x >= long(m_width) || y >= long(m_height)) return kWhite;
    const BYTE* row = m_bits.data() + size_t(y) * m_stride;
    if (m_bpp == 24) return RGBQUAD{row[3 * x], row[3 * x + 1], row[3 * x + 2], 0};
    // Create gives the palette an entry for every index the depth can hold, so the lookup needs no
    // range test.
    return m_palette[IndexIn(row, x, m_bpp)];
}

void CxImage::SetPixelColor(long x, long y, RGBQUAD colour, bool)
{
    if (x < 0 || y < 0 || x >= long(m_width) || y >= long(m_height)) return;
    BYTE* row = m_bits.data() + size_t(y) * m_stride;
    if (m_bpp == 24) {
        row[3 * x] = colour.rgbBlue;
        row[3 * x + 1] = colour.rgbGreen;
        row[3 * x + 2] = colour.rgbRed;
    } else {
        // An indexed picture stores the nearest palette entry, so reading the pixel back may give
        // a different colour.
        PutIndex(row, x, m_bpp, GetNearestIndex(colour));
    }
}

// Zero is also the answer for 24-bit pictures and positions outside, so it cannot be told apart
// from a real index 0.
BYTE CxImage::GetPixelIndex(long x, long y) const
{
    if (m_bpp == 24 || x < 0 || y < 0 || x >= long(m_width) || y >= long(m_height)) return 0;
    return IndexIn(m_bits.data() + size_t(y) * m_stride, x, m_bpp);
}

void CxImage::SetPixelIndex(long x, long y, BYTE idx)
{
    // The index is tested here because PutIndex would silently cut it: at 4 bits, 17 would be
    // stored as 1.
    if (m_bpp == 24 || idx >= m_palette.size() || x < 0 || y < 0 || x >= long(m_width) || y >= long(m_height)) return;
    PutIndex(m_bits.data() + size_t(y) * m_stride, x, m_bpp, idx);
}

// ---- Conversions ----

bool CxImage::IncreaseBpp(DWORD nbit)
{
    if (!IsValid()) return Fail("the picture is empty");
    if (nbit != 4 && nbit != 8 && nbit != 24) return Fail("bits per pixel can be raised to 4, 8 or 24");
    // Asking for the present depth succeeds and changes nothing.
    if (nbit == m_bpp) return true;
    if (nbit < m_bpp) return Fail("the picture already has more bits per pixel");
    CxImage raised;
    if (!raised.Create(m_width, m_height, nbit, m_type)) return Fail(raised.GetLastError());
    if (nbit == 24) {
        for (DWORD y = 0; y < m_height; ++y) {
            const BYTE* from = GetBits(y);
            BYTE* to = raised.GetBits(y);
            for (DWORD x = 0; x < m_width; ++x) {
                const RGBQUAD c = m_palette[IndexIn(from, x, m_bpp)];
                to[3 * x] = c.rgbBlue;
                to[3 * x + 1] = c.rgbGreen;
                to[3 * x + 2] = c.rgbRed;
            }
        }
    } else {
        // Create left a grey ramp here. It is wiped so that the entries beyond the old palette are
        // black, and the old entries keep their places: going from 1 to 4 bits keeps 0 and 1 and
        // blackens 2 to 15. The pixels can then be copied index for index.
        std::fill(raised.m_palette.begin(), raised.m_palette.end(), RGBQUAD{});
        std::copy(m_palette.begin(), m_palette.end(), raised.m_palette.begin());
        for (DWORD y = 0; y < m_height; ++y) {
            const BYTE* from = GetBits(y);
            BYTE* to = raised.GetBits(y);
            for (DWORD x = 0; x < m_width; ++x) PutIndex(to, x, raised.m_bpp, IndexIn(from, x, m_bpp));
        }
    }
    // Create starts the new picture without a resolution, so it is carried over before the move
    // replaces this one.
    raised.m_xDpi = m_xDpi;
    raised.m_yDpi = m_yDpi;
    *this = std::move(raised);
    return true;
}

bool CxImage::DecreaseBpp(DWORD nbit, bool errordiffusion, RGBQUAD* ppal, DWORD clrimportant)
{
    if (!IsValid()) return Fail("the picture is empty");
    if (nbit != 1 && nbit != 4 && nbit != 8) return Fail("bits per pixel can be lowered to 1, 4 or 8");
    // An equal depth passes, so an 8-bit picture can be matched to another 8-bit palette.
    if (nbit > m_bpp) return Fail("the picture has fewer bits per pixel");
    if (errordiffusion) return Fail("error diffusion is not available");
    std::vector<RGBQUAD> palette;
    if (ppal != nullptr) {
        const DWORD entries = 1u << nbit;
        // For 4 bits, a clrimportant of 0 or 20 reads 16 entries from ppal and one of 5 reads 5;
        // the caller's array must hold that many.
        const DWORD count = clrimportant == 0 || clrimportant > entries ? entries : clrimportant;
        palette.assign(ppal, ppal + count);
        for (RGBQUAD& entry : palette) entry.rgbReserved = 0;
    } else {
        if (nbit != 8) return Fail("the library's palette needs 8 bits per pixel");
        palette = FixedPalette();
    }
    CxImage reduced;
    if (!reduced.Create(m_width, m_height, nbit, m_type)) return Fail(reduced.GetLastError());
    std::fill(reduced.m_palette.begin(), reduced.m_palette.end(), RGBQUAD{});
    // A short palette leaves black entries behind it. The searches below use the short list, so
    // those fillers are never chosen.
    std::copy(palette.begin(), palette.end(), reduced.m_palette.begin());
    // Neighbouring pixels often share a colour: the last answer is kept.
    RGBQUAD last = GetPixelColor(0, 0);
    BYTE lastIndex = Nearest(palette.data(), palette.size(), last);
    for (DWORD y = 0; y < m_height; ++y) {
        BYTE* to = reduced.GetBits(y);
        for (DWORD x = 0; x < m_width; ++x) {
            const RGBQUAD c = GetPixelColor(x, y);
            if (c.rgbBlue != last.rgbBlue || c.rgbGreen != last.rgbGreen || c.rgbRed != last.rgbRed) {
                last = c;
                lastIndex = Nearest(palette.data(), palette.size(), c);
            }
            PutIndex(to, x, reduced.m_bpp, lastIndex);
        }
    }
    reduced.m_xDpi = m_xDpi;
    reduced.m_yDpi = m_yDpi;
    *this = std::move(reduced);
    return true;
}

// Picks the source pixel under the centre of each target pixel. With iDst the result goes there
// and this picture keeps its pixels; without it the picture replaces itself.
bool CxImage::Resample(long newx, long newy, int mode, CxImage* iDst)
{
    CxImage* target = iDst ? iDst : this;
    const char* why = nullptr;
    if (mode != 1) {
        why = "only nearest-pixel resampling (mode 1) is available";
    } else if (!IsValid()) {
        why = "the picture is empty";
    } else if (newx < 1 || newy < 1) {
        why = "the new size is zero";
    } else if (!FitsLimits(uint64_t(newx), uint64_t(newy))) {
        why = "the new size is past the limits";
    }
    CxImage result;
    if (why == nullptr && !result.Create(DWORD(newx), DWORD(newy), m_bpp, m_type)) {
        why = "out of memory";
    }
    if (why != nullptr) {
        const std::string reason = why;
        // A failure empties the target, which is this picture when no iDst was given. Both
        // pictures receive the message when they differ.
        target->Destroy();
        target->m_lastError = reason;
        if (target != this) m_lastError = reason;
        return false;
    }
    // Replaces the grey ramp from Create, so that indices can be copied without looking up
    // colours.
    result.m_palette = m_palette;
    result.m_xDpi = m_xDpi;
    result.m_yDpi = m_yDpi;
    // Source column of each target column: the one under the target pixel's centre.
    std::vector<DWORD> column(static_cast<size_t>(newx));
    // Reducing 5 columns to 2 takes column 1 x 5 / 4 = 1 and column 3 x 5 / 4 = 3. The factor (2d
    // + 1) / (2 newx) stays below 1, so the result never reaches the source width.
    for (long d = 0; d < newx; ++d)
        column[d] = static_cast<DWORD>((2 * int64_t(d) + 1) * m_width / (2 * int64_t(newx)));
    for (long d = 0; d < newy; ++d) {
        const DWORD sy = static_cast<DWORD>((2 * int64_t(d) + 1) * m_height / (2 * int64_t(newy)));
        const BYTE* from = GetBits(sy);
        BYTE* to = result.GetBits(DWORD(d));
        if (m_bpp == 24) {
            for (long x = 0; x < newx; ++x) std::memcpy(to + 3 * x, from + 3 * size_t(column[x]), 3);
        } else {
            for (long x = 0; x < newx; ++x) PutIndex(to, x, m_bpp, IndexIn(from, column[x], m_bpp));
        }
    }
    *target = std::move(result);
    return true;
}

// Exchanges two palette entries and then the pixels that refer to them, so the picture looks the
// same and only its numbering changes. It works in place and allocates nothing.
bool CxImage::SwapIndex(BYTE idx1, BYTE idx2)
{
    if (m_palette.empty()) return Fail("the picture has no palette");
    if (idx1 >= m_palette.size() || idx2 >= m_palette.size()) return Fail("index past the palette");
    if (idx1 == idx2) return true;
    std::swap(m_palette[idx1], m_palette[idx2]);
    for (DWORD y = 0; y < m_height; ++y) {
        BYTE* row = GetBits(y);
        for (DWORD x = 0; x < m_width; ++x) {
            const BYTE idx = IndexIn(row, x, m_bpp);
            // The two cases exclude each other: a pixel just changed to idx2 must not be changed
            // back by the second test.
            if (idx == idx1)
                PutIndex(row, x, m_bpp, idx2);
            else if (idx == idx2)
                PutIndex(row, x, m_bpp, idx1);
        }
    }
    return true;
}

// ---- Stored records ----

BITMAPINFOHEADER CxImage::GetBitmapInfoHeader() const
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = static_cast<LONG>(m_width);
    // In a Windows bitmap header a positive height declares that the rows run from the bottom up.
    header.biHeight = static_cast<LONG>(m_height);
    header.biPlanes = 1;
    header.biBitCount = m_bpp;
    header.biCompression = BI_RGB;
    header.biSizeImage = GetSize();
    header.biXPelsPerMeter = cximage::PixelsPerMetre(m_xDpi);
    header.biYPelsPerMeter = cximage::PixelsPerMetre(m_yDpi);
    // The full palette size, 2, 16 or 256, or zero for a 24-bit picture.
    header.biClrUsed = GetNumColors();
    header.biClrImportant = 0;
    return header;
}

void CxImage::GetHeaderBytes(BYTE out[CXIMAGE_HEADER_BYTES]) const
{
    cximage::WriteInfoHeader(GetBitmapInfoHeader(), out);
}

void CxImage::GetInfoBytes(BYTE out[CXIMAGE_INFO_BYTES]) const
{
    // Clearing the whole block first gives the bytes that no field below covers a fixed value.
    std::memset(out, 0, CXIMAGE_INFO_BYTES);
    PutLe32(out + 0, m_stride);
    // Offset 4 would hold where the pixels lie in memory: never written, so a stored block names no address.
    PutLe32(out + 8, m_width);
    PutLe32(out + 12, m_height);
    PutLe32(out + 16, m_bpp);
    PutLe32(out + 20, static_cast<uint32_t>(m_xDpi));
    PutLe32(out + 24, static_cast<uint32_t>(m_yDpi));
}

// ---- Limits ----

uint64_t CxImage::GetPixelLimit() { return pixelLimit.load(); }

// Hands back the previous limit, so a caller can restore it afterwards. Larger requests are cut to
// the fixed maximum.
uint64_t CxImage::SetPixelLimit(uint64_t pixels) { return pixelLimit.exchange(std::min(pixels, CXIMAGE_MAX_PIXELS)); }

bool CxImage::FitsLimits(uint64_t width, uint64_t height)
{
    // The sides are tested first, so the product is formed only for sides already within bounds.
    return width >= 1 && height >= 1 && width <= CXIMAGE_MAX_SIDE && height <= CXIMAGE_MAX_SIDE &&
           width * height <= pixelLimit.load();
}

uint64_t CxImage::GetMemoryLimit()
{
    const uint64_t set = memoryLimit.load();
    if (set != 0) return set;
    // Measured once, at the first call that needs it; a later change of the machine's or the
    // group's memory is not noticed.
    static const uint64_t share = MachineMemory() / CXIMAGE_MEMORY_SHARE_DIVISOR;
    return share;
}

// Passing 0 returns to the machine's share. The value handed back is the limit that was in force,
// so it is the computed share, not 0, when none had been set.
uint64_t CxImage::SetMemoryLimit(uint64_t bytes)
{
    const uint64_t previous = GetMemoryLimit();
    memoryLimit.store(bytes);
    return previous;
}

bool CxImage::FitsMemory(uint64_t width, uint64_t height)
{
    // Counts 24 bits per pixel whatever the real depth, so a picture that fits still fits once
    // raised to 24: 1000 x 1000 counts as 3000000 bytes. The width is cut to the largest side
    // before the cast, which would otherwise wrap a huge value to a small one.
    return uint64_t(StrideOf(static_cast<DWORD>(std::min<uint64_t>(width, CXIMAGE_MAX_SIDE)), 24)) * height <=
           GetMemoryLimit();
}

namespace cximage {

bool CheckDeclaredSize(uint64_t width, uint64_t height, const char* format, std::string& error)
{
    // The limits come first because FitsMemory cuts the width at the largest side and would count
    // too little for a wider picture.
    if (!CxImage::FitsLimits(width, height)) {
        error = std::string(format) + " size is zero or past the limits";
        return false;
    }
    if (!CxImage::FitsMemory(width, height)) {
        error = CXIMAGE_TOO_LARGE;
        return false;
    }
    return true;
}

} // namespace cximage
