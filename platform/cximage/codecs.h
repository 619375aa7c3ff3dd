#pragma once
// The format readers and writers behind CxImage. A decoder fills `out` (made
// with Create) only from bytes it has checked; on failure it returns false
// with the reason in `error`, and the caller empties the picture.

#include <string>
#include <vector>

#include "platform/cximage/CxImage.h"
#include "platform/cximage/byte_reader.h"

namespace cximage {

// Checks a picture's declared size before anything is made for it: the side and pixel limits ("<format> size is
// zero or past the limits"), then the memory it would take at 24 bits (CXIMAGE_TOO_LARGE). False with the reason.
bool CheckDeclaredSize(uint64_t width, uint64_t height, const char* format, std::string& error);

// A BMP file: file header, core/info/V4/V5 header, 1 to 32 bits, RGB, RLE and bit-field pixels.
bool DecodeBmp(ByteReader& reader, CxImage& out, std::string& error);
// A JPEG stream up to its end marker: grey pictures at 8 bits with a grey palette, colour ones (RGB, YCbCr, CMYK,
// YCCK) at 24, each turned to its EXIF orientation.
bool DecodeJpeg(ByteReader& reader, CxImage& out, std::string& error);
// A GIF's first picture on its logical screen, at 8 bits with its palette; reading stops after it.
bool DecodeGif(ByteReader& reader, CxImage& out, std::string& error);

// A BMP file of the picture's depth with an info header.
bool EncodeBmp(const CxImage& image, std::vector<BYTE>& out, std::string& error);
// A PNG file of 8-bit RGB, with the resolution when there is one.
bool EncodePng(const CxImage& image, std::vector<BYTE>& out, std::string& error);

// Writes the 40 bytes of a BITMAPINFOHEADER, little-endian, field by field.
void WriteInfoHeader(const BITMAPINFOHEADER& header, BYTE out[CXIMAGE_HEADER_BYTES]);
// Pixels per metre for a resolution in dots per inch, rounded; 0 for none.
LONG PixelsPerMetre(long dpi);
// Dots per inch for pixels per metre, rounded; 0 for none.
long DotsPerInch(int64_t pixelsPerMetre);

} // namespace cximage
