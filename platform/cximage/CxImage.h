#pragma once
// The image library: a picture of 1, 4, 8 or 24 bits per pixel with its
// palette and resolution, loaded from BMP, JPEG or GIF files and saved as BMP
// or PNG.
//
// Pixel model. x counts columns from 0 at the left, y rows from 0 at the
// bottom. The pixel bits are rows bottom-up, each padded to a multiple of four
// bytes (GetEffWidth); a 24-bit pixel is blue, green, red; a pixel of 1, 4 or
// 8 bits is an index into a palette of 2^bpp entries, the first bit or nibble
// of a byte the leftmost pixel. Colours are RGBQUAD. There is no alpha: the
// reserved byte reads 0 and is ignored on writes. Outside the picture
// GetPixelColor gives white and SetPixelColor does nothing.
//
// Loading. A decoder checks every size and count it reads against the bytes
// that remain and against the pixel and memory limits below before it
// allocates, and stops at the first read past the end of a cut file. A
// failed load or decode returns false and leaves the picture empty, with the
// reason in GetLastError. Top-down files are turned bottom-up. A JPEG comes
// out as it is meant to be shown: turned or mirrored by its EXIF orientation
// (width and height swapped for a quarter turn), CMYK and YCCK ones in RGB.
// Load reads only a regular file, opened without waiting on it.
//
// Header and information block. GetBitmapInfoHeader describes the picture as
// a BITMAPINFOHEADER; GetHeaderBytes and GetInfoBytes give the two records as
// they are stored, little-endian:
//   header (40 bytes): 40, width, height (positive), 1, bpp, 0 (BI_RGB),
//     stride x height, x and y pixels per metre from the resolution (0 when
//     none), palette entries (0 at 24 bits), 0.
//   information block (424 bytes): int32 stride at 0, 0 at 4, width at 8,
//     height at 12, bpp at 16, x dpi at 20, y dpi at 24; zero elsewhere.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/gdi.h"
#include "platform/win32/large_block.h"
#include "platform/win32/win_types.h"

namespace cximage {
class ByteReader;
} // namespace cximage

// Image types: what Load, Decode and Save read or write (0: recognised from the bytes).
enum ENUM_CXIMAGE_FORMATS {
    CXIMAGE_FORMAT_UNKNOWN = 0,
    CXIMAGE_FORMAT_BMP = 1,
    CXIMAGE_FORMAT_GIF = 2,
    CXIMAGE_FORMAT_JPG = 3,
    CXIMAGE_FORMAT_PNG = 4,
};

// Largest picture side, in pixels.
constexpr DWORD CXIMAGE_MAX_SIDE = 65535;
// Largest picture, in pixels (width x height), unless lowered with CxImage::SetPixelLimit.
constexpr uint64_t CXIMAGE_MAX_PIXELS = uint64_t(1) << 28;

// ---- What a picture file may cost ----
// A decoder refuses a picture before it makes anything for it when the picture would cost far more than its
// file's bytes can describe, or more memory than the machine can spare. Each figure below is far past what real
// files need.
//
// Pixels a picture may have per byte of its file where the format can give pixels no data of their own: BMP
// run-length codes that end a row or the picture early or move past pixels, a GIF screen larger than its picture.
// A run code gives at most 127.5 pixels a byte; an end-of-line code ending an empty row of the widest picture
// (65535 pixels) 32767.5. Every picture whose rows each take at least their end-of-line code stays within it.
constexpr uint64_t CXIMAGE_MAX_PIXELS_PER_BYTE = 32768;
// The coefficient buffers of a JPEG file read in several scans (progressive, or one scan per component): libjpeg
// keeps 128 bytes per 8 x 8 block of every component for the whole picture before it gives the first row. This
// holds a 4:2:0 colour picture of 89 megapixels, a 4:4:4 one of 44 and a grey one of 134; progressive files are
// pictures for screens, far smaller. libjpeg's own memory is bounded by this and 64 MB for its row buffers.
constexpr uint64_t CXIMAGE_JPEG_MAX_COEFFICIENT_BYTES = uint64_t(256) << 20;
// One picture may take at 24 bits at most this share of the machine's memory (its physical memory, or its control
// group's limit when lower): the relief holds the picture, a grey copy and a resampled copy at once.
constexpr uint64_t CXIMAGE_MEMORY_SHARE_DIVISOR = 4;
// The reason a load gives for a picture past that share.
constexpr char CXIMAGE_TOO_LARGE[] = "picture too large for the memory of this machine";

// Size of the stored header and of the information block.
constexpr size_t CXIMAGE_HEADER_BYTES = 40;
constexpr size_t CXIMAGE_INFO_BYTES = 424;

class CxImage {
public:
    // An empty picture.
    CxImage();
    // A width x height picture of bpp bits, as Create makes it (empty when Create fails).
    CxImage(DWORD width, DWORD height, DWORD bpp, DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
    // The picture decoded from the file's current position, as Decode does.
    CxImage(std::FILE* file, DWORD imagetype);
    // A deep copy.
    CxImage(const CxImage& source);
    CxImage& operator=(const CxImage& source);
    CxImage(CxImage&& source) noexcept;
    CxImage& operator=(CxImage&& source) noexcept;
    virtual ~CxImage();

    // ---- Life ----
    // Makes a width x height picture of 1, 4, 8 or 24 bits, all pixels 0; a picture of up to 8 bits gets
    // an even grey palette (entry 0 black, the last white). False, and empty, for another depth, a side
    // of 0 or a size past the limits. The resolution is 0.
    bool Create(DWORD width, DWORD height, DWORD bpp, DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
    // Empties the picture; true.
    bool Destroy();
    // True when the picture has pixels.
    bool IsValid() const;
    // Makes this picture a copy of source: size, depth, palette, resolution, type and, with copypixels,
    // the pixels (else all 0). There is no selection or alpha to copy.
    void Copy(const CxImage& source, bool copypixels = true, bool copyselection = true, bool copyalpha = true);

    // ---- Files ----
    // Loads a file: BMP, GIF or JPEG, or recognised from its first bytes with type 0.
    bool Load(const char* filename, DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
    bool Load(const wchar_t* filename, DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
    // Decodes from an open file's current position and leaves the file just past the picture's bytes
    // when it can seek (a JPEG after its end marker, a GIF after its first picture, a BMP after its data).
    bool Decode(std::FILE* file, DWORD imagetype);
    // Decodes from memory.
    bool Decode(const BYTE* buffer, DWORD size, DWORD imagetype);
    // Encodes as BMP (the picture's own depth) or PNG (8-bit RGB) into `bytes`.
    bool Encode(std::vector<BYTE>& bytes, DWORD imagetype) const;
    // Saves as Encode encodes, by the rule every file the programs write follows (platform/win32/file_access.h):
    // through a temporary file beside the target that replaces it only when complete.
    bool Save(const char* filename, DWORD imagetype) const;
    bool Save(const wchar_t* filename, DWORD imagetype) const;
    // Why the last Create, load, decode, save or conversion failed ("" after success).
    const char* GetLastError() const;

    // ---- Size, bits and resolution ----
    DWORD GetWidth() const;
    DWORD GetHeight() const;
    // Bits per pixel: 1, 4, 8 or 24; 0 when empty.
    WORD GetBpp() const;
    // Bytes per row, padding included.
    DWORD GetEffWidth() const;
    // The first byte of row `row` (0: the bottom row, the start of the bits); null when empty or past the top.
    BYTE* GetBits(DWORD row = 0);
    const BYTE* GetBits(DWORD row = 0) const;
    // Bytes of all rows.
    DWORD GetSize() const;
    // The type the picture was made or loaded as.
    DWORD GetType() const;
    // Resolution in dots per inch; 0 when the picture carries none.
    long GetXDPI() const;
    long GetYDPI() const;
    void SetXDPI(long dpi);
    void SetYDPI(long dpi);

    // ---- Palette ----
    // True for a picture of up to 8 bits.
    bool IsIndexed() const;
    // Entries of the palette: 2^bpp, or 0 at 24 bits.
    DWORD GetNumColors() const;
    // Palette entry (black when idx is past the palette).
    RGBQUAD GetPaletteColor(BYTE idx) const;
    // Sets a palette entry; false past the palette.
    bool SetPaletteColor(BYTE idx, RGBQUAD colour);
    // Index of the entry nearest to the colour (squared RGB distance, the lower index on a tie); 0 at 24 bits.
    BYTE GetNearestIndex(RGBQUAD colour) const;

    // ---- Pixels ----
    // Colour at (x, y); white outside the picture. The reserved byte is 0 whether alpha is asked or not.
    RGBQUAD GetPixelColor(long x, long y, bool bGetAlpha = true) const;
    // Sets (x, y) to the colour (a palette picture: its nearest entry); nothing outside the picture.
    void SetPixelColor(long x, long y, RGBQUAD colour, bool bSetAlpha = false);
    // Palette index at (x, y); 0 outside the picture or at 24 bits.
    BYTE GetPixelIndex(long x, long y) const;
    // Sets the palette index at (x, y); nothing outside, at 24 bits or past the palette.
    void SetPixelIndex(long x, long y, BYTE idx);

    // ---- Conversions ----
    // Raises the depth to 4, 8 or 24 bits keeping every colour (palette entries kept, new ones black);
    // true when already at that depth, false for a lower one or an empty picture.
    bool IncreaseBpp(DWORD nbit);
    // Lowers the depth to 1, 4 or 8 bits, each pixel taking its nearest palette entry. The palette is
    // `ppal` (its first clrimportant entries, all 2^nbit when 0) or, with no palette, the library's fixed
    // 32 colours, which need 8 bits: the 27 colours whose channels are 0, 128 or 255 (blue fastest),
    // then the greys 64, 96, 160, 192, 224. Entries past those are black. Error diffusion is not done:
    // asking for it fails, as does a depth above the picture's.
    bool DecreaseBpp(DWORD nbit, bool errordiffusion, RGBQUAD* ppal = nullptr, DWORD clrimportant = 0);
    // Resamples to newx x newy into iDst (null: this picture), replacing its content. Mode 1 only: nearest
    // pixel, target column d from source column (2d + 1) * width / (2 * newx) in integers, rows alike.
    // A side below 1, an empty source or another mode leaves the target empty and returns false.
    bool Resample(long newx, long newy, int mode = 1, CxImage* iDst = nullptr);
    // Swaps two palette entries and the indices of every pixel using them, so the picture looks the
    // same; false without a palette or for an index past it.
    bool SwapIndex(BYTE idx1, BYTE idx2);

    // ---- Stored records ----
    BITMAPINFOHEADER GetBitmapInfoHeader() const;
    // The header's 40 bytes.
    void GetHeaderBytes(BYTE out[CXIMAGE_HEADER_BYTES]) const;
    // The information block's 424 bytes.
    void GetInfoBytes(BYTE out[CXIMAGE_INFO_BYTES]) const;

    // ---- Limits ----
    // Largest width x height Create and the decoders accept (fuzz targets lower it to keep runs small).
    static uint64_t GetPixelLimit();
    // Sets that limit, at most CXIMAGE_MAX_PIXELS; returns the previous one.
    static uint64_t SetPixelLimit(uint64_t pixels);
    // True when a width x height picture is within the limits (sides 1 to CXIMAGE_MAX_SIDE).
    static bool FitsLimits(uint64_t width, uint64_t height);
    // Bytes a picture may take at 24 bits: the machine's share (CXIMAGE_MEMORY_SHARE_DIVISOR) unless set.
    static uint64_t GetMemoryLimit();
    // Sets that figure (tests lower it; 0 goes back to the machine's share); returns the previous one.
    static uint64_t SetMemoryLimit(uint64_t bytes);
    // True when a width x height picture at 24 bits takes no more than GetMemoryLimit.
    static bool FitsMemory(uint64_t width, uint64_t height);

protected:
    // Records why an operation failed; returns false for the caller to pass on.
    bool Fail(const char* why) const;

private:
    bool DecodeFrom(cximage::ByteReader& reader, DWORD imagetype);
    void SetEmpty();
    // Takes the source's size, depth, stride, type and resolution (not its bits or palette).
    void TakeDescription(const CxImage& source);

    DWORD m_width = 0;
    DWORD m_height = 0;
    WORD m_bpp = 0;     // 0 when empty
    DWORD m_stride = 0; // bytes per row
    DWORD m_type = CXIMAGE_FORMAT_UNKNOWN;
    long m_xDpi = 0;
    long m_yDpi = 0;
    // Rows bottom-up, in a large block: a fresh picture is zero without being written.
    std::vector<BYTE, LargeBlockAllocator<BYTE>> m_bits;
    std::vector<RGBQUAD> m_palette; // 2^bpp entries up to 8 bits, else none
    mutable std::string m_lastError;
};
