#pragma once
// Inside the GDI substitute: the table of objects, the pixels drawing works
// on, window pictures and the fonts. Everything here is used with the one
// GDI lock held (Gdi::mutex); nothing calls into the window table while
// holding it (the other order is allowed: the window table may call
// ForgetClientPicture under its own lock).

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/win32/gdi.h"

namespace win32_internal::gdi {

// ---- Pixels ----

// A view of a target's pixels: a window picture or a bitmap. Coordinates are checked by the caller.
struct Pixels {
    LONG width = 0;
    LONG height = 0;
    BYTE* bits = nullptr;
    LONG stride = 0;
    bool bottomUp = false;
    WORD bpp = 24;
    const RGBQUAD* table = nullptr; // colour table up to 8 bits
    int tableSize = 0;
    BYTE* drawn = nullptr; // a window picture's mask: 1 for each pixel drawn since it was last cleared

    BYTE* Row(LONG y) const
    {
        const LONG stored = bottomUp ? height - 1 - y : y;
        return bits + static_cast<size_t>(stored) * static_cast<size_t>(stride);
    }
    bool Inside(LONG x, LONG y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // The colour at (x, y), as 0x00BBGGRR.
    COLORREF Get(LONG x, LONG y) const;
    // Sets (x, y) to the colour (its top byte ignored).
    void Set(LONG x, LONG y, COLORREF colour);
    // Fills the part of `rect` inside the pixels.
    void Fill(const RECT& rect, COLORREF colour);
};

// The part of `rect` inside the pixels (empty rectangles come back empty, never inverted).
RECT ClipToPixels(const Pixels& pixels, const RECT& rect);

// ---- Objects ----

struct Bitmap {
    BITMAPINFOHEADER header{};     // as made; biHeight < 0 for top-down rows
    std::vector<RGBQUAD> colours;  // up to 8 bits
    std::unique_ptr<BYTE[]> pixels; // rows of `stride` bytes
    LONG stride = 0;
    bool section = false;       // a DIB section (its pixels were handed out)
    uintptr_t selectedInto = 0; // the memory context holding it, 0 when none

    LONG Width() const { return header.biWidth; }
    LONG Height() const { return header.biHeight < 0 ? -header.biHeight : header.biHeight; }
    Pixels View();
};

struct Pen {
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

struct Brush {
    UINT style = BS_SOLID;
    COLORREF colour = 0;
};

struct Context {
    HWND window = nullptr; // a window's context (null with neither flag: the screen's)
    bool memory = false;   // a memory context, drawing into `bitmap`
    bool whole = false;    // a window's context of its whole window rectangle (GetWindowDC), else of its client area
    uintptr_t pen = 0;
    uintptr_t brush = 0;
    uintptr_t font = 0;
    uintptr_t bitmap = 0;
    POINT position{0, 0};
    COLORREF text = 0;
    COLORREF background = 0xFFFFFF;
    int backgroundMode = OPAQUE;
};

enum class Kind { context, bitmap, pen, brush, font };

struct Object {
    Kind kind = Kind::pen;
    bool stock = false;
    int selections = 0; // contexts a pen, brush or font is selected into
    Context context;
    Pen pen;
    Brush brush;
    LOGFONTW font{};
    std::unique_ptr<Bitmap> bitmap;
};

// ---- Window pictures ----

// A window's picture: 24-bit, blue-green-red, rows top-down, each padded to four bytes.
struct Picture {
    LONG width = 0;
    LONG height = 0;
    LONG stride = 0;
    std::vector<BYTE> pixels;
    uint64_t version = 0; // changes with every drawing into the picture (a screen shows it again then)
    // One byte a pixel, rows from the top: whether it was drawn since the window last began painting. A window
    // with WS_EX_TRANSPARENT shows only these pixels over its parent.
    std::vector<BYTE> drawn;

    // Takes the size; what fits of the old picture stays, the rest is black and not drawn.
    void Resize(LONG w, LONG h);
    Pixels View();
};

// ---- Fonts ----

// A font's measures in pixels.
struct FontMetrics {
    int ascent = 11;
    int descent = 3;
    int Height() const { return ascent + descent; }
};

// Liberation Sans (DejaVu Sans for what it lacks) through FreeType, regular and bold, at whole pixels to the em. Faces, sizes and advances are
// made once and kept.
class TextEngine {
public:
    TextEngine();
    ~TextEngine();
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    FontMetrics Metrics(const LOGFONTW& font);
    int Advance(const LOGFONTW& font, wchar_t c);
    // Blends the characters' glyphs onto the pixels in the colour, the first character's cell at (x, top),
    // each advancing by dx[i] when given, else by its width; only pixels inside `clip` change.
    void Draw(Pixels& pixels, const LOGFONTW& font, int x, int top, const wchar_t* text, int count, const int* dx,
              COLORREF colour, const RECT& clip);

private:
    struct Face;
    Face* FaceFor(const LOGFONTW& font);
    Face* FaceAt(bool bold, int em);
    int EmFor(bool bold, LONG height);

    struct Library;
    std::unique_ptr<Library> m_library;
};

// ---- The state ----

struct Gdi {
    std::mutex mutex;
    std::unordered_map<uintptr_t, Object> objects;
    uintptr_t next = 0x10000; // handle values: multiples of 4 from here, never reused
    std::unordered_map<int, uintptr_t> stock;
    std::unordered_map<int, uintptr_t> systemBrushes;
    uintptr_t defaultBitmap = 0;
    std::unordered_map<HWND, Picture> pictures;
    uint64_t pictureVersions = 0; // the last version given to a picture
    std::unordered_map<HWND, Picture> framePictures; // what WM_NCPAINT drew, over the whole window rectangle
    TextEngine text;

    uintptr_t Add(Object object);
    // The live object of the kind, or null.
    Object* Find(uintptr_t handle, Kind kind);
    Object* Find(const void* handle, Kind kind) { return Find(reinterpret_cast<uintptr_t>(handle), kind); }
};

Gdi& State();

// The colour of a brush argument (an HBRUSH or COLOR_x + 1); false for a null brush or a dead one.
bool BrushColour(Gdi& gdi, HBRUSH brush, COLORREF* colour, bool* isNull);
// The font selected into a context.
const LOGFONTW& FontOf(Gdi& gdi, const Context& context);
// A colour with its top byte cleared.
constexpr COLORREF Plain(COLORREF colour) { return colour & 0x00FFFFFF; }
constexpr LONG FloorDiv(LONG a, LONG b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// ---- Drawing targets ----

// The pixels a context draws into, found with the GDI lock held. `client` is the size of what a window's context
// draws into (its client area, or its window rectangle for GetWindowDC), read before the lock was taken; false
// for a dead context, the screen's or a dead window.
bool TargetOf(Gdi& gdi, uintptr_t dc, const SIZE& client, Context** context, Pixels* pixels);

// Runs `draw(gdi, context, pixels)` on the context's target under the GDI lock; FALSE when there is none.
// The window's client size is read first, outside the lock.
template <typename Draw>
BOOL WithTarget(HDC dc, Draw draw);

// The size a window's context draws into (client area or window rectangle), read outside the GDI lock; false
// for a dead context or window.
bool ClientSizeOf(HDC dc, SIZE* client);

template <typename Draw>
BOOL WithTarget(HDC dc, Draw draw)
{
    SIZE client{0, 0};
    if (!ClientSizeOf(dc, &client)) return FALSE;
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    Context* context = nullptr;
    Pixels pixels;
    if (!TargetOf(gdi, reinterpret_cast<uintptr_t>(dc), client, &context, &pixels)) return FALSE;
    return draw(gdi, *context, pixels) ? TRUE : FALSE;
}

} // namespace win32_internal::gdi
