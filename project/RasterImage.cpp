/*
 * Connects the image library's picture with OpenGL and GDI: one method fills it from the frame
 * buffer, another turns it into a DIB section, and others forward to the library, some after a
 * null or size check. The methods share nothing but the inherited picture. Both bridges depend on
 * its rows starting at the bottom, so pixels move across without a flip.
 */
#include "project/RasterImage.h"

#include <GL/gl.h>

#include <cstring>

CRasterImage::CRasterImage() = default;

CRasterImage::CRasterImage(unsigned int width, unsigned int height)
{
    Create(width, height, 4, CXIMAGE_FORMAT_UNKNOWN);
}

CRasterImage::CRasterImage(std::FILE* file, DWORD imagetype) : CxImage(file, imagetype) {}

CRasterImage::~CRasterImage() { ReleaseData(); }

void CRasterImage::ReleaseData() {}

unsigned int CRasterImage::GetImageWidth() const { return GetWidth(); }

unsigned int CRasterImage::GetImageHeight() const { return GetHeight(); }

BYTE* CRasterImage::GetImageBits() { return GetBits(0); }

bool CRasterImage::ResampleTo(int width, int height, CxImage* destination)
{
    if (destination == nullptr) return false;
    return Resample(width, height, 1, destination);
}

bool CRasterImage::CopyFrom(const CxImage* source)
{
    // The size tested is this picture's own, not the source's; CopyRect has no such test and fills
    // an empty picture too.
    if (source == nullptr || GetWidth() == 0 || GetHeight() == 0) return false;
    Copy(*source, true, true, true);
    return true;
}

bool CRasterImage::CopyRegion(int left, int right, int bottom, int top, const CxImage* source)
{
    // RECT's fields run left, top, right, bottom, so the arguments change places here.
    const RECT rect{left, top, right, bottom};
    return CopyRect(rect, source);
}

bool CRasterImage::CopyRect(const RECT&, const CxImage* source)
{
    if (source == nullptr) return false;
    Copy(*source, true, true, true);
    return true;
}

bool CRasterImage::GetDpi(double& xDpi, double& yDpi) const
{
    xDpi = static_cast<double>(GetXDPI());
    yDpi = static_cast<double>(GetYDPI());
    return true;
}

int CRasterImage::CaptureFrameBuffer(const int viewport[4])
{
    ReleaseData();
    const int width = viewport[2], height = viewport[3];
    // The signed test comes first because a negative size cast to DWORD would turn into a huge
    // one.
    if (width <= 0 || height <= 0 || !Create(DWORD(width), DWORD(height), 24, CXIMAGE_FORMAT_JPG)) {
        Destroy();
        return 0;
    }
    glFinish();
    // Rows are packed as the picture lays them out; the caller's packing settings are put back after.
    GLint alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels);
    // A row of 5 pixels is 15 bytes, padded to 16 here as in the picture; a row length or skip
    // left by the caller would shift the writes, possibly past the pixel block.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(viewport[0], viewport[1], width, height, GL_BGR, GL_UNSIGNED_BYTE, GetBits(0));
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_PACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_PACK_SKIP_PIXELS, skipPixels);
    return 1;
}

bool CRasterImage::CreateDibSection(HWND window, unsigned int pixelFormat, HBITMAP* bitmap)
{
    if (bitmap == nullptr) return false;
    *bitmap = nullptr;
    const int bytesPerPixel = pixelFormat == RASTER_FORMAT_RGB ? 3 : pixelFormat == RASTER_FORMAT_RGBA ? 4 : 0;
    if (bytesPerPixel == 0 || !IsValid()) return false;
    const DWORD width = GetWidth(), height = GetHeight();
    // Rounds up to a multiple of four: width 5 at 3 bytes gives (15 + 3) / 4 * 4 = 16.
    const DWORD stride = (width * bytesPerPixel + 3) / 4 * 4;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    // A positive height makes the section bottom-up, so row 0 of the picture goes to the start of
    // its bits.
    info.bmiHeader.biHeight = static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(8 * bytesPerPixel);
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = stride * height;
    HDC dc = GetDC(window);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Released before the result is tested, so the failure return below doesn't leak the device
    // context.
    ReleaseDC(window, dc);
    if (section == nullptr) return false;
    BYTE* to = static_cast<BYTE*>(bits);
    for (DWORD y = 0; y < height; ++y, to += stride) {
        // Both sides are then blue, green, red, so a row is copied whole; other depths go pixel by
        // pixel through GetPixelColor, which resolves palette entries.
        if (bytesPerPixel == 3 && GetBpp() == 24) {
            std::memcpy(to, GetBits(y), size_t(width) * 3);
            continue;
        }
        for (DWORD x = 0; x < width; ++x) {
            const RGBQUAD c = GetPixelColor(long(x), long(y));
            BYTE* pixel = to + size_t(x) * bytesPerPixel;
            pixel[0] = c.rgbBlue;
            pixel[1] = c.rgbGreen;
            pixel[2] = c.rgbRed;
        }
    }
    *bitmap = section;
    return true;
}
