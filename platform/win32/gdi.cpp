#include "platform/win32/gdi.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/win32/message_queue.h"
#include "platform/win32/window.h"

namespace {

// A device context: the window it draws into and the font selected.
struct DeviceContext {
    HWND window = nullptr;
    HGDIOBJ font = nullptr; // null: the stock GUI font
};

// A DIB section: its header as made, colour table and pixels.
struct DibSection {
    BITMAPINFOHEADER header{};
    std::vector<RGBQUAD> colours;
    std::unique_ptr<BYTE[]> pixels;
    LONG stride = 0;
};

enum class Kind { deviceContext, dibSection, font };

struct Entry {
    Kind kind;
    DeviceContext dc;
    std::unique_ptr<DibSection> dib;
};

// Every live GDI object by handle value. Values count up from a base that no
// small integer or null reaches, and are never reused.
class HandleTable {
public:
    std::uintptr_t Add(Entry entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::uintptr_t handle = m_next;
        m_next += 4;
        m_entries.emplace(handle, std::move(entry));
        return handle;
    }
    // Removes the entry when it exists and is of the kind; true when removed.
    bool Remove(std::uintptr_t handle, Kind kind, const DeviceContext* expectedDc = nullptr)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_entries.find(handle);
        if (it == m_entries.end() || it->second.kind != kind) return false;
        if (expectedDc != nullptr && it->second.dc.window != expectedDc->window) return false;
        m_entries.erase(it);
        return true;
    }
    // Swaps the context's selected font; false when the context is dead.
    bool SwapFont(std::uintptr_t handle, HGDIOBJ font, HGDIOBJ* old)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_entries.find(handle);
        if (it == m_entries.end() || it->second.kind != Kind::deviceContext) return false;
        *old = it->second.dc.font;
        it->second.dc.font = font;
        return true;
    }
    bool Has(std::uintptr_t handle, Kind kind)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_entries.find(handle);
        return it != m_entries.end() && it->second.kind == kind;
    }
    // Copies what GetObjectW tells of a DIB section; false when the handle names none.
    bool DescribeDib(std::uintptr_t handle, DIBSECTION* out)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_entries.find(handle);
        if (it == m_entries.end() || it->second.kind != Kind::dibSection) return false;
        const DibSection& dib = *it->second.dib;
        *out = DIBSECTION{};
        out->dsBm.bmWidth = dib.header.biWidth;
        out->dsBm.bmHeight = dib.header.biHeight < 0 ? -dib.header.biHeight : dib.header.biHeight;
        out->dsBm.bmWidthBytes = dib.stride;
        out->dsBm.bmPlanes = 1;
        out->dsBm.bmBitsPixel = dib.header.biBitCount;
        out->dsBm.bmBits = dib.pixels.get();
        out->dsBmih = dib.header;
        return true;
    }

private:
    std::mutex m_mutex;
    std::uintptr_t m_next = 0x10000;
    std::unordered_map<std::uintptr_t, Entry> m_entries;
};

HandleTable& Table()
{
    static HandleTable table;
    return table;
}

std::uintptr_t ValueOf(const void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }

HGDIOBJ StockFont()
{
    static const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(Table().Add(Entry{Kind::font, DeviceContext{}, nullptr}));
    return font;
}

// Advance widths of the stock GUI font: DejaVu Sans at 8 points and 96 dots per inch, through FreeType, each
// character measured once. Without the font file every character counts as 6 pixels, the dialog base width.
class FontMetrics {
public:
    int Advance(wchar_t c)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Open();
        auto it = m_advances.find(c);
        if (it != m_advances.end()) return it->second;
        int advance = 6;
        if (m_face != nullptr && FT_Load_Char(m_face, static_cast<FT_ULong>(c), FT_LOAD_DEFAULT) == 0)
            advance = static_cast<int>((m_face->glyph->advance.x + 32) >> 6);
        m_advances.emplace(c, advance);
        return advance;
    }
    int LineHeight()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Open();
        if (m_face == nullptr) return 13;
        return static_cast<int>((m_face->size->metrics.ascender - m_face->size->metrics.descender + 63) >> 6);
    }

private:
    void Open()
    {
        if (m_tried) return;
        m_tried = true;
        if (FT_Init_FreeType(&m_library) != 0) return;
        if (FT_New_Face(m_library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &m_face) != 0 ||
            FT_Set_Char_Size(m_face, 0, 8 * 64, 96, 96) != 0)
            m_face = nullptr;
    }

    std::mutex m_mutex;
    bool m_tried = false;
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    std::unordered_map<wchar_t, int> m_advances;
};

FontMetrics& GuiFont()
{
    static FontMetrics* metrics = new FontMetrics;
    return *metrics;
}

} // namespace

HDC GetDC(HWND window)
{
    Entry entry{Kind::deviceContext, DeviceContext{window}, nullptr};
    return reinterpret_cast<HDC>(Table().Add(std::move(entry)));
}

int ReleaseDC(HWND window, HDC dc)
{
    const DeviceContext expected{window};
    return Table().Remove(ValueOf(dc), Kind::deviceContext, &expected) ? 1 : 0;
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    if (bits != nullptr) *bits = nullptr;
    if (info == nullptr || section != nullptr) return nullptr;
    if (dc != nullptr && !Table().Has(ValueOf(dc), Kind::deviceContext)) return nullptr;
    const BITMAPINFOHEADER& in = info->bmiHeader;
    const WORD bpp = in.biBitCount;
    const bool knownDepth = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
    if (in.biSize < sizeof(BITMAPINFOHEADER) || in.biWidth <= 0 || in.biHeight == 0 || in.biPlanes != 1 ||
        !knownDepth || in.biCompression != BI_RGB)
        return nullptr;
    // There is no logical palette in these device contexts for indices to name.
    if (usage != DIB_RGB_COLORS && (usage != DIB_PAL_COLORS || bpp <= 8)) return nullptr;
    const int64_t rows = in.biHeight < 0 ? -static_cast<int64_t>(in.biHeight) : in.biHeight;
    const int64_t stride = (static_cast<int64_t>(in.biWidth) * bpp + 31) / 32 * 4;
    const int64_t bytes = stride * rows;
    if (bytes > INT32_MAX) return nullptr;

    auto dib = std::make_unique<DibSection>();
    dib->header = in;
    dib->header.biSize = sizeof(BITMAPINFOHEADER);
    dib->header.biSizeImage = static_cast<DWORD>(bytes);
    dib->stride = static_cast<LONG>(stride);
    if (bpp <= 8) {
        const DWORD full = 1u << bpp;
        const DWORD count = in.biClrUsed == 0 || in.biClrUsed > full ? full : in.biClrUsed;
        dib->colours.assign(info->bmiColors, info->bmiColors + count);
    }
    dib->pixels.reset(new (std::nothrow) BYTE[static_cast<size_t>(bytes)]());
    if (!dib->pixels) return nullptr;
    BYTE* memory = dib->pixels.get();
    const std::uintptr_t handle = Table().Add(Entry{Kind::dibSection, DeviceContext{}, std::move(dib)});
    if (bits != nullptr) *bits = memory;
    return reinterpret_cast<HBITMAP>(handle);
}

BOOL DeleteObject(HGDIOBJ object) { return Table().Remove(ValueOf(object), Kind::dibSection) ? TRUE : FALSE; }

int GetObjectW(HGDIOBJ object, int size, LPVOID out)
{
    DIBSECTION section;
    if (!Table().DescribeDib(ValueOf(object), &section)) return 0;
    if (out == nullptr) return static_cast<int>(sizeof(DIBSECTION));
    if (size >= static_cast<int>(sizeof(DIBSECTION))) {
        std::memcpy(out, &section, sizeof section);
        return static_cast<int>(sizeof(DIBSECTION));
    }
    if (size >= static_cast<int>(sizeof(BITMAP))) {
        std::memcpy(out, &section.dsBm, sizeof section.dsBm);
        return static_cast<int>(sizeof(BITMAP));
    }
    return 0;
}

HGDIOBJ GetStockObject(int index) { return index == DEFAULT_GUI_FONT ? StockFont() : nullptr; }

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    if (!Table().Has(ValueOf(object), Kind::font)) return nullptr;
    HGDIOBJ old = nullptr;
    if (!Table().SwapFont(ValueOf(dc), object, &old)) return nullptr;
    return old != nullptr ? old : StockFont();
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size)
{
    if (size == nullptr || !Table().Has(ValueOf(dc), Kind::deviceContext)) return FALSE;
    int width = 0;
    for (int i = 0; text != nullptr && i < count; ++i) width += GuiFont().Advance(text[i]);
    *size = SIZE{width, GuiFont().LineHeight()};
    return TRUE;
}

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint)
{
    if (paint == nullptr || !IsWindow(window)) return nullptr;
    *paint = PAINTSTRUCT{};
    RECT pending{};
    const BOOL needed = GetUpdateRect(window, &pending, FALSE);
    HDC dc = GetDC(window);
    paint->hdc = dc;
    GetClientRect(window, &paint->rcPaint);
    if (needed) paint->fErase = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
    ValidateRect(window, nullptr);
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (paint == nullptr) return FALSE;
    return ReleaseDC(window, paint->hdc) != 0;
}
