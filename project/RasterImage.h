#pragma once
// The system's picture: the image library's picture, owned, copied, resampled
// and deleted through one class with a virtual destructor. It adds no state:
// size, depth, palette, pixels and resolution are the library's, in its pixel
// model (x from the left, y from the bottom row, RGBQUAD colours, 24-bit rows
// bottom-up, blue first, padded to four bytes).

#include <cstdio>

#include "platform/cximage/ximage.h"

// OpenGL pixel formats a DIB section can be made for.
constexpr unsigned int RASTER_FORMAT_RGB = 0x1907;  // GL_RGB: 24-bit section, blue, green, red
constexpr unsigned int RASTER_FORMAT_RGBA = 0x1908; // GL_RGBA: 32-bit section, blue, green, red, 0

class CRasterImage : public CxImage {
public:
    // An empty picture.
    CRasterImage();
    // A width x height placeholder of 4 bits per pixel, all black: callers copy into it or raise it to
    // 24 bits before setting pixels. Empty when the size is 0 or past the library's limits.
    CRasterImage(unsigned int width, unsigned int height);
    // The picture decoded from the file's current position with the library's decoder for the type.
    CRasterImage(std::FILE* file, DWORD imagetype);
    ~CRasterImage() override;

    // Releases data of the picture's own: there is none, the library frees the pixels.
    void ReleaseData();

    // Width and height in pixels; 0 when empty.
    unsigned int GetImageWidth() const;
    unsigned int GetImageHeight() const;
    // The pixel bits (the bottom row first); null when empty.
    BYTE* GetImageBits();
    // Resamples to width x height by nearest pixel into `destination`, replacing its content; true when
    // the destination holds the result (false for a size of 0, an empty picture or no destination).
    bool ResampleTo(int width, int height, CxImage* destination);
    // Becomes a copy of `source` (pixels, palette, resolution) when this picture already has a size;
    // false, changing nothing, when it is empty or there is no source.
    bool CopyFrom(const CxImage* source);
    // Becomes a copy of the whole of `source`, whatever the four numbers say (callers pass its full
    // extent); true when copied.
    bool CopyRegion(int left, int right, int bottom, int top, const CxImage* source);
    // Becomes a copy of the whole of `source`, whatever the rectangle says; true when copied.
    bool CopyRect(const RECT& rect, const CxImage* source);
    // The resolution in dots per inch (0 when the picture has none); true.
    bool GetDpi(double& xDpi, double& yDpi) const;
    // Reads the current OpenGL read buffer's pixels in `viewport` (x, y, width, height) into a 24-bit
    // picture, the frame buffer's bottom row as the picture's bottom row: 1, or 0 when no picture of
    // that size can be made. The OpenGL context must be current on this thread.
    int CaptureFrameBuffer(const int viewport[4]);
    // Makes a DIB section of the picture's size taken on the window's device context, 24 bits for
    // RASTER_FORMAT_RGB or 32 for RASTER_FORMAT_RGBA, rows bottom-up and padded to four bytes, holding
    // the picture's colours; hands it out through `bitmap` (to be freed with DeleteObject). False, and a
    // null bitmap, for another format, an empty picture or when no section is made.
    bool CreateDibSection(HWND window, unsigned int pixelFormat, HBITMAP* bitmap);
};
