#pragma once
// GDI: device contexts, the drawing objects (pens, brushes, fonts, bitmaps),
// drawing into a window's client picture or into a bitmap, text through
// FreeType, the fixed system colours, and the client picture every window
// keeps.
//
// Handles name entries of one process-wide table of live objects; a handle
// that names no live object of the right kind fails the call, as a released
// or deleted one does on Windows, and no handle value is reused. One lock
// guards the table, the pictures and all drawing, so any thread may draw.
//
// Contents: objects and stock objects; device contexts; bitmaps; drawing;
// text; system colours; client pictures. The pixel rules below are what
// pictures are tested against: every dialog picture is drawn by them.
//
// ---- Pixels ----
// - Coordinates are device pixels from the top-left corner of the target
//   (a window's client area, or the bitmap selected into a memory context),
//   x to the right, y down. There are no mapping modes or origins.
// - A colour's top byte is ignored: PALETTERGB and PALETTEINDEX values draw
//   as the RGB in their low three bytes.
// - A rectangle covers left <= x < right and top <= y < bottom. One whose
//   right is not past its left (or bottom past its top) covers nothing.
// - Everything is clipped to the target; there are no clip regions. A
//   window's children keep pictures of their own, laid over the parent's
//   when it is shown (CopyClientPicture), so a parent never draws over them.
// - Bitmaps of 24 and 32 bits take colours as they are; 16 bits as 5-5-5;
//   1, 4 and 8 bits the nearest entry of their colour table (the first of
//   equally near ones, by the sum of squared differences).
//
// ---- Objects ----
// - Pens: PS_SOLID or PS_NULL, any width (0 counts as 1). A line of a pen
//   wider than 1 stamps a width x width square, from offset -width/2, on
//   each pixel of the one-pixel line. Brushes: BS_SOLID, BS_NULL, and the
//   system-colour brushes (GetSysColorBrush, or COLOR_x + 1 where a brush is
//   taken, as a window class background is).
// - A new device context holds BLACK_PEN, WHITE_BRUSH, DEFAULT_GUI_FONT,
//   black text on a white OPAQUE background, and its current position at
//   (0, 0); a memory context also holds a 1 x 1 black bitmap.
// - SelectObject gives back the object of the same kind selected before.
//   A bitmap is selected into one memory context at a time, never into a
//   window's. An object selected into a live context cannot be deleted
//   (DeleteObject fails and the object stays usable): select it out first.
//   Releasing or deleting a context selects its objects out.
// - Stock objects are shared and never deleted (DeleteObject on one does
//   nothing and answers TRUE).
//
// ---- Drawing ----
// - FillRect fills the rectangle with the brush (a null brush: nothing).
// - LineTo draws from the current position to the point, which it does not
//   draw, and makes the point current. With n = max(|dx|, |dy|), pixel i
//   (0 <= i < n) is at the start plus i steps along the longer axis and
//   round(i * shorter / longer) steps (halves rounded up) along the other, so
//   horizontal, vertical and diagonal lines are exact in all eight
//   directions. A null pen draws nothing but still moves.
// - Rectangle (the corners are put in order first): the pen draws the
//   outline through the outer pixels (left, top) to (right - 1, bottom - 1);
//   the brush fills inside it. With a null pen the brush fills
//   (left, top, right - 1, bottom - 1), a pixel short on the right and bottom.
// - DrawEdge draws each ring of the edge from the outside in, one pixel
//   wide: the left and top sides in the ring's top-left colour, then the
//   right and bottom sides in its bottom-right colour, so the top-right and
//   bottom-left corners take the bottom-right colour. Colours of the rings:
//   raised outer 3DLIGHT / 3DDKSHADOW, raised inner BTNHIGHLIGHT /
//   BTNSHADOW, sunken outer BTNSHADOW / BTNHIGHLIGHT, sunken inner
//   3DDKSHADOW / 3DLIGHT. BF_MIDDLE fills what is inside with BTNFACE;
//   BF_ADJUST moves each side drawn in by its rings.
// - DrawFocusRect inverts (colour XOR white) every pixel of the rectangle's
//   one-pixel outline whose x + y is even, each pixel once, so drawing the
//   same rectangle again restores what was there.
// - BitBlt copies the source rectangle, clipped to both targets (a pixel
//   whose source lies outside its target is left alone); source and
//   destination may overlap. StretchBlt takes for destination column d of w
//   the source column sx + floor((2d + 1) * sw / (2w)), and rows alike: the
//   source pixel under each destination pixel's centre.
//
// ---- Text ----
// - Every font is Liberation Sans (fonts-liberation: the measures of the
//   narrow sans-serif dialogs are laid out for), Bold from FW_BOLD on, at a
//   whole number of pixels to the em: a negative LOGFONT height is the em, a
//   positive one the largest em whose cell height fits it, 0 the stock
//   font's 11. A character Liberation Sans lacks is measured and drawn in
//   DejaVu Sans (fonts-dejavu-core) at the same em, and everything is when
//   Liberation Sans is not installed. Italic, underline and other faces are
//   not drawn.
// - The stock fonts (DEFAULT_GUI_FONT, ANSI_VAR_FONT, SYSTEM_FONT) are
//   Liberation Sans with an em of 11 pixels: 8 points at 96 dots per inch,
//   rounded as a LOGFONT height is.
// - Measures come from FreeType with the classic TrueType hinting (stems
//   fitted to whole pixels across and down): ascent and descent are the
//   size's ascender and descender rounded up to whole pixels, the cell height
//   their sum; a character's width is its hinted advance; a text's width the
//   sum of its characters' widths (no kerning). GetTextExtentPoint32W gives
//   that width and the cell height.
// - Text is drawn from the top-left corner of its cell: the baseline lies
//   ascent pixels below it. Glyphs are FreeType's grey anti-aliased bitmaps,
//   blended onto what lies below in the text colour. In OPAQUE mode each
//   line's cell is first filled with the background colour.
// - Without either font file text draws nothing and measures 6 pixels a
//   character, ascent 11 and descent 3.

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
struct HPEN__;
// A pen.
typedef HPEN__* HPEN;
// Any GDI object.
typedef void* HGDIOBJ;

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
    LONG bmWidthBytes; // bytes per row: a multiple of 4 for a DIB section, of 2 for other bitmaps
    WORD bmPlanes;     // 1
    WORD bmBitsPixel;  // bits per pixel
    LPVOID bmBits;     // a DIB section's pixels; null for other bitmaps
};

// What GetObjectW tells of a DIB section.
struct DIBSECTION {
    BITMAP dsBm;             // the bitmap
    BITMAPINFOHEADER dsBmih; // its header, biSizeImage filled in
    DWORD dsBitfields[3];    // colour masks; zero for BI_RGB
    HANDLE dshSection;       // file mapping: always null here
    DWORD dsOffset;          // offset into the file mapping: 0
};

// What GetObjectW tells of a pen.
struct LOGPEN {
    UINT lopnStyle;     // PS_SOLID or PS_NULL
    POINT lopnWidth;    // x: the width; y unused
    COLORREF lopnColor; // as given
};

// What GetObjectW tells of a brush.
struct LOGBRUSH {
    UINT lbStyle;      // BS_SOLID or BS_NULL
    COLORREF lbColor;  // a solid brush's colour
    ULONG_PTR lbHatch; // 0
};

constexpr int LF_FACESIZE = 32;

// A font as asked for. Only the height and the weight change what is drawn (see Text above).
struct LOGFONTW {
    LONG lfHeight; // < 0: the em in pixels; > 0: the cell height; 0: the stock font's
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight; // FW_BOLD and above draw bold
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE]; // kept as given; every face draws as Liberation Sans
};
typedef LOGFONTW* LPLOGFONTW;

// The measures of a device context's font.
struct TEXTMETRICW {
    LONG tmHeight;  // the cell height: ascent + descent
    LONG tmAscent;  // from the top of the cell to the baseline
    LONG tmDescent; // from the baseline to the bottom of the cell
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth; // the width of 'x'
    LONG tmMaxCharWidth; // the width of 'W'
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
typedef TEXTMETRICW* LPTEXTMETRICW;

// ---- Colours ----
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
// A colour as a palette-relative value; it draws as RGB(red, green, blue).
constexpr COLORREF PALETTERGB(int red, int green, int blue) { return 0x02000000 | RGB(red, green, blue); }

// ---- Objects ----
constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;

constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE DEFAULT_CHARSET = 1;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1; // RGB(192, 192, 192)
constexpr int GRAY_BRUSH = 2;   // RGB(128, 128, 128)
constexpr int DKGRAY_BRUSH = 3; // RGB(64, 64, 64)
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

// A stock object; null for an index not listed above.
HGDIOBJ GetStockObject(int index);
// A solid pen (PS_SOLID) or a pen that draws nothing (PS_NULL); null for another style.
HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
// The shared brush of a system colour; null for an unknown index. Never deleted.
HBRUSH GetSysColorBrush(int index);
// A font as the description asks (see Text above); null for a null description.
HFONT CreateFontIndirectW(const LOGFONTW* font);
// Selects a pen, brush, font or bitmap into the context; the object of that kind selected before, or null
// for a dead context, a dead object, a bitmap into a window's context or a bitmap selected elsewhere.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Deletes a pen, brush, font or bitmap (freeing a bitmap's pixels); FALSE for anything else, for a dead object
// and for one selected into a live context.
BOOL DeleteObject(HGDIOBJ object);
constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_MEMDC = 10;
// The kind of a live object (OBJ_*), 0 for a dead one.
DWORD GetObjectType(HGDIOBJ object);
// Copies what an object is into `out`: a DIBSECTION (or, with less room, a BITMAP) of a bitmap, a LOGPEN, a
// LOGBRUSH, a LOGFONTW. The bytes copied; 0 for a dead object or too small a size. A null `out`: the size
// it would copy.
int GetObjectW(HGDIOBJ object, int size, LPVOID out);

// ---- Device contexts ----
// The device context of a window's client area (a null window: the screen, which measures text but draws
// nothing); null for a dead window. Released with ReleaseDC.
HDC GetDC(HWND window);
// The device context of a window's whole window rectangle, its frame included, from its top-left corner; null
// for a dead window or null. What it draws lands in the window's frame picture, which the frame of a child
// shows (see Client pictures). Released with ReleaseDC.
HDC GetWindowDC(HWND window);
// Releases a device context taken from the window with GetDC or GetWindowDC: 1, or 0 when it was not.
int ReleaseDC(HWND window, HDC dc);
// A memory device context that draws into the bitmap selected into it; `dc` (may be null) only has to be
// live. Deleted with DeleteDC.
HDC CreateCompatibleDC(HDC dc);
// Deletes a memory device context; FALSE for anything else.
BOOL DeleteDC(HDC dc);
// Begins painting a window: WM_ERASEBKGND when an erase is pending, the window validated, its device context
// handed out through `paint`; null for a dead window.
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
// Ends painting: releases the device context BeginPaint gave.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
// Each setter returns the value before: 0 (modes) or CLR_INVALID (colours) for a dead context or a bad mode.
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);

// ---- Bitmaps ----
// A bitmap laid out as `info` says (BI_RGB, 1 plane, 1/4/8/16/24/32 bits, colour table copied up to 8
// bits), its zero-filled pixels handed out through `bits`; null when the header is unfit, `dc` is not a
// live device context or `section` names a file mapping (there are none). A null `dc` is allowed.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// A black 24-bit bitmap of that size, whatever `dc` (which has to be live) holds; null for a size not above 0.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A bitmap of 1 (black 0, white 1), 24 or 32 bits per pixel in one plane, filled from `bits` when not null:
// rows top-down, each a multiple of 2 bytes, pixels blue-green-red(-unused). Null for other depths or sizes.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// Copies `count` bytes in CreateBitmap's layout into, or out of, a bitmap; the bytes copied, 0 for a dead
// bitmap.
LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits);
LONG GetBitmapBits(HBITMAP bitmap, LONG count, LPVOID bits);

// ---- Drawing ----
// Each returns FALSE (0) for a dead context, a context of a dead window, the screen's context or a dead
// object, and draws nothing then.
// Fills with a brush: an HBRUSH or COLOR_x + 1.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// Outlines the rectangle with the brush, one pixel wide, inside it.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
// Makes (x, y) the current position; the one before through `old` when not null.
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetCurrentPositionEx(HDC dc, LPPOINT point);
BOOL LineTo(HDC dc, int x, int y);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);

constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr UINT BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_MIDDLE = 0x0800;
constexpr UINT BF_ADJUST = 0x2000;
// Draws an edge (BDR_* outer and inner, at most one of raised and sunken each) on the sides BF_* names;
// FALSE for other flags (diagonals, flat, mono and soft edges are not drawn).
BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
BOOL DrawFocusRect(HDC dc, const RECT* rect);

constexpr UINT DFC_MENU = 2;
constexpr UINT DFC_SCROLL = 3;
constexpr UINT DFC_BUTTON = 4;
constexpr UINT DFCS_MENUCHECK = 0x0001;
constexpr UINT DFCS_BUTTONCHECK = 0x0000;
constexpr UINT DFCS_BUTTONRADIO = 0x0004;
constexpr UINT DFCS_BUTTON3STATE = 0x0008;
constexpr UINT DFCS_BUTTONPUSH = 0x0010;
constexpr UINT DFCS_SCROLLUP = 0x0000;
constexpr UINT DFCS_SCROLLDOWN = 0x0001;
constexpr UINT DFCS_SCROLLLEFT = 0x0002;
constexpr UINT DFCS_SCROLLRIGHT = 0x0003;
constexpr UINT DFCS_SCROLLCOMBOBOX = 0x0005;
constexpr UINT DFCS_INACTIVE = 0x0100;
constexpr UINT DFCS_PUSHED = 0x0200;
constexpr UINT DFCS_CHECKED = 0x0400;
// Draws a standard control's part in the classic look, filling the rectangle:
// - DFC_BUTTON, DFCS_BUTTONPUSH: the button face (COLOR_BTNFACE) in EDGE_RAISED, or EDGE_SUNKEN when
//   DFCS_PUSHED.
// - DFC_BUTTON, DFCS_BUTTONCHECK and DFCS_BUTTON3STATE: a 13 x 13 box at the rectangle's top-left in
//   EDGE_SUNKEN, COLOR_WINDOW inside (COLOR_BTNFACE when DFCS_PUSHED or DFCS_INACTIVE), with the 7 x 7
//   check mark from (3, 3) in COLOR_WINDOWTEXT (COLOR_BTNSHADOW when DFCS_INACTIVE) when DFCS_CHECKED;
//   DFCS_BUTTON3STATE with DFCS_CHECKED is the indeterminate state: the mark in COLOR_BTNSHADOW on
//   COLOR_BTNFACE.
// - DFC_BUTTON, DFCS_BUTTONRADIO: a 12 x 12 disc at the top-left: its outer ring COLOR_BTNSHADOW above
//   and left, COLOR_BTNHIGHLIGHT below and right; its inner ring COLOR_3DDKSHADOW and COLOR_3DLIGHT;
//   COLOR_WINDOW inside (COLOR_BTNFACE when DFCS_PUSHED or DFCS_INACTIVE); a dot 4 pixels across at its
//   centre in COLOR_WINDOWTEXT (COLOR_BTNSHADOW when DFCS_INACTIVE) when DFCS_CHECKED.
// - DFC_SCROLL: a push button (as above) with a solid triangle pointing up, down, left or right
//   (DFCS_SCROLLCOMBOBOX: down), COLOR_BTNTEXT, or COLOR_BTNSHADOW when DFCS_INACTIVE, centred (moved one
//   pixel right and down when DFCS_PUSHED); its base is the odd width at most half the button's shorter side.
// - DFC_MENU, DFCS_MENUCHECK: the 7 x 7 check mark centred in the rectangle, COLOR_BTNTEXT (the menus' text),
//   over what is there.
// FALSE for another type or state.
BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state);

constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;   // source OR destination
constexpr DWORD SRCAND = 0x008800C6;     // source AND destination
constexpr DWORD SRCINVERT = 0x00660046;  // source XOR destination
constexpr DWORD NOTSRCCOPY = 0x00330008; // NOT source
constexpr DWORD DSTINVERT = 0x00550009;  // NOT destination
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
// Copies a rectangle of `source` (at sx, sy) to (x, y) by one of the operations above; FALSE for another.
// The source may be null for DSTINVERT, BLACKNESS and WHITENESS.
BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
// The same, resampled from sw x sh to width x height; FALSE for a size not above 0.
BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                DWORD rop);

// ---- Text ----
constexpr UINT ETO_OPAQUE = 0x0002;  // fill `rect` with the background colour first
constexpr UINT ETO_CLIPPED = 0x0004; // clip the text to `rect`
// Draws `count` characters with the top-left of their cell at (x, y), each advancing by `dx[i]` when `dx`
// is given, else by its width.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int* dx);
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);

constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_NOPREFIX = 0x0800;
// Draws text in the rectangle; `count` -1: up to the terminating NUL.
// - Lines: one with DT_SINGLELINE, else the text split at CR LF, LF or CR, stacked from the top, a cell
//   height apart. With DT_WORDBREAK a line wider than the rectangle is broken after the last space that
//   lets it fit (the spaces at the break dropped); a word wider than the rectangle stays whole on its line.
// - A line's cell starts at left (DT_LEFT), at left + floor((width - line width) / 2) (DT_CENTER) or at
//   right - line width (DT_RIGHT). A single line's cell starts at top, at top + floor((height - cell
//   height) / 2) (DT_VCENTER) or at bottom - cell height (DT_BOTTOM).
// - Unless DT_NOPREFIX, '&' is dropped and the character after it underlined at the baseline + 1 ("&&" is
//   one '&').
// - Drawing is clipped to the rectangle unless DT_NOCLIP. DT_CALCRECT draws nothing and sets the right and
//   bottom to fit the text.
// Returns the height of the text (with DT_VCENTER or DT_BOTTOM from the rectangle's top to the text's
// bottom); 0 on failure.
int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
// The extent of the first `count` characters of `text` in the context's font: their width and the cell
// height. FALSE for a dead context.
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
BOOL GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics);

// ---- System colours ----
// The look of every window and control is Windows' classic one, without themes: flat faces in COLOR_BTNFACE,
// raised and sunken edges (DrawEdge), the parts DrawFrameControl draws, text in the window's font. These
// colours are fixed: no theme or setting changes them.
constexpr int COLOR_SCROLLBAR = 0;          // RGB(200, 200, 200): a scroll bar's track
constexpr int COLOR_ACTIVECAPTION = 2;      // RGB(153, 180, 209)
constexpr int COLOR_WINDOW = 5;             // white
constexpr int COLOR_WINDOWFRAME = 6;        // black: a WS_BORDER line, the default push button's frame
constexpr int COLOR_WINDOWTEXT = 8;         // black
constexpr int COLOR_CAPTIONTEXT = 9;        // black
constexpr int COLOR_HIGHLIGHT = 13;         // RGB(0, 120, 215)
constexpr int COLOR_HIGHLIGHTTEXT = 14;     // white
constexpr int COLOR_BTNFACE = 15;           // RGB(240, 240, 240)
constexpr int COLOR_BTNSHADOW = 16;         // RGB(160, 160, 160)
constexpr int COLOR_GRAYTEXT = 17;          // RGB(109, 109, 109)
constexpr int COLOR_BTNTEXT = 18;           // black
constexpr int COLOR_BTNHIGHLIGHT = 20;      // white
constexpr int COLOR_3DDKSHADOW = 21;        // RGB(105, 105, 105)
constexpr int COLOR_3DLIGHT = 22;           // RGB(227, 227, 227)
constexpr int COLOR_INFOTEXT = 23;          // black: tool-tip text
constexpr int COLOR_INFOBK = 24;            // RGB(255, 255, 225): tool-tip background
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_BTNHILIGHT = COLOR_BTNHIGHLIGHT;

// The colour of a display element: fixed values, the same on every machine. 0 for an unknown index.
DWORD GetSysColor(int index);

// ---- Client pictures ----
// What a window draws through its device contexts lands in a 24-bit picture of its client size that the
// window keeps until it is destroyed. The picture follows the client size: what still fits stays, the rest
// starts black. A window that never drew has no picture.

// A window also keeps the frame picture its WM_NCPAINT drew through GetWindowDC (borders and scroll bars).
//
// What the window shows in its client area: its own picture with those of its visible descendants laid over
// it at their places (bottom of the z order first), as a 24-bit bottom-up DIB section of the client size. A
// descendant is laid as its frame picture outside its client area (when it has one), then its client picture
// inside it. Parts that nothing drew are black. Null for a dead window or an empty client area. DeleteObject frees it.
HBITMAP CopyClientPicture(HWND window);
