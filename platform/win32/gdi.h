#pragma once
// GDI: device contexts taken from windows, device-independent bitmap
// sections, the stock GUI font and text measured in it, the fixed system
// colours, and the client picture every window keeps. Handles name entries of one process-wide table of live objects;
// a handle that names no live object of the right kind fails the call, as a
// released or deleted one does on Windows, and no handle value is reused.
// A DIB section's pixels are ordinary memory of this process, zero-filled
// when made, freed by DeleteObject.
//
// Client pictures: what a window draws through its device contexts lands in
// a 24-bit picture of its client size that the window keeps until it is
// destroyed (a colour's top byte is ignored). The picture follows the client
// size: what still fits stays, the rest starts black. A window that never
// drew has no picture.

#include "platform/win32/win_types.h"

// A palette entry or a 32-bit pixel: blue, green, red, reserved, in that order.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

// The 40-byte header of a device-independent bitmap.
struct BITMAPINFOHEADER {
    DWORD biSize;         // size of this header: 40
    LONG biWidth;         // width in pixels
    LONG biHeight;        // height in pixels; positive: rows bottom-up, negative: top-down
    WORD biPlanes;        // always 1
    WORD biBitCount;      // bits per pixel: 1, 4, 8, 16, 24 or 32
    DWORD biCompression;  // BI_RGB, BI_RLE8, BI_RLE4 or BI_BITFIELDS
    DWORD biSizeImage;    // bytes of pixel data (may be 0 for BI_RGB)
    LONG biXPelsPerMeter; // horizontal resolution, pixels per metre
    LONG biYPelsPerMeter; // vertical resolution, pixels per metre
    DWORD biClrUsed;      // colour-table entries (0: all 2^biBitCount up to 8 bits)
    DWORD biClrImportant; // colours needed to show the bitmap (0: all)
};

// A header followed by its colour table (as many entries as the header says).
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;

constexpr UINT DIB_RGB_COLORS = 0; // the colour table holds RGBQUAD colours
constexpr UINT DIB_PAL_COLORS = 1; // the colour table holds indices into the DC's palette

struct HDC__;
// A device context.
typedef HDC__* HDC;
struct HBITMAP__;
// A bitmap.
typedef HBITMAP__* HBITMAP;
// Any GDI object.
typedef void* HGDIOBJ;

// Stock objects.
constexpr int DEFAULT_GUI_FONT = 17; // DejaVu Sans, 8 points at 96 dots per inch

// What BeginPaint hands out.
struct PAINTSTRUCT {
    HDC hdc;      // the window's device context until EndPaint
    BOOL fErase;  // TRUE when the background still needs erasing
    RECT rcPaint; // the area to paint: the whole client area
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// What GetObjectW tells of a bitmap.
struct BITMAP {
    LONG bmType;       // 0
    LONG bmWidth;      // width in pixels
    LONG bmHeight;     // height in pixels, positive
    LONG bmWidthBytes; // bytes per row, a multiple of 4
    WORD bmPlanes;     // 1
    WORD bmBitsPixel;  // bits per pixel
    LPVOID bmBits;     // the pixels
};

// What GetObjectW tells of a DIB section.
struct DIBSECTION {
    BITMAP dsBm;             // the bitmap
    BITMAPINFOHEADER dsBmih; // its header, biSizeImage filled in
    DWORD dsBitfields[3];    // colour masks; zero for BI_RGB
    HANDLE dshSection;       // file mapping: always null here
    DWORD dsOffset;          // offset into the file mapping: 0
};

// The device context of a window's client area (a null window: the screen); released with ReleaseDC.
HDC GetDC(HWND window);
// Releases a device context taken from the window with GetDC: 1, or 0 when it was not.
int ReleaseDC(HWND window, HDC dc);
// A bitmap laid out as `info` says (BI_RGB, 1 plane, 1/4/8/16/24/32 bits, colour table copied up to 8
// bits), its zero-filled pixels handed out through `bits`; null when the header is unfit, `dc` is not a
// live device context or `section` names a file mapping (there are none). A null `dc` is allowed.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// A stock object (DEFAULT_GUI_FONT); null for other indices. Stock objects are never deleted.
HGDIOBJ GetStockObject(int index);
// Selects a font into a device context; the font selected before (the stock GUI font at first), or null for a
// dead context or an object that is not a font.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// The extent of the first `count` characters of `text` in the context's font: advance widths summed across,
// the font's line height down. FALSE for a dead context.
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
// Begins painting a window: WM_ERASEBKGND when an erase is pending, the window validated, its device context
// handed out through `paint`; null for a dead window.
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
// Ends painting: releases the device context BeginPaint gave.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// Deletes a bitmap and frees its pixels; FALSE for anything else.
BOOL DeleteObject(HGDIOBJ object);
// Copies a DIBSECTION (size at least its size) or a BITMAP (size at least that) of a bitmap into `out`;
// returns the bytes copied, 0 for a bad handle or too small a size. A null `out`: the DIBSECTION size.
int GetObjectW(HGDIOBJ object, int size, LPVOID out);

// ---- System colours ----
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_BTNHIGHLIGHT = 20;

// The colour of a display element: fixed values, the same on every machine. 0 for an unknown index.
DWORD GetSysColor(int index);

// ---- Client pictures ----

// What the window shows in its client area: its own picture with those of its visible descendants laid over
// it at their places (bottom of the z order first), as a 24-bit bottom-up DIB section of the client size.
// Parts that nothing drew are black. Null for a dead window or an empty client area. DeleteObject frees it.
HBITMAP CopyClientPicture(HWND window);
