#include "platform/win32/gdi.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/win32/message_queue.h"
#include "platform/win32/window.h"
#include "platform/win32/window_internal.h"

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
    // The window a live device context draws into; false for a dead context.
    bool WindowOf(std::uintptr_t handle, HWND* window)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_entries.find(handle);
        if (it == m_entries.end() || it->second.kind != Kind::deviceContext) return false;
        *window = it->second.dc.window;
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

// ---- Client pictures ----

// A window's picture: 24-bit, blue-green-red, rows top-down, each padded to four bytes.
struct Picture {
    LONG width = 0;
    LONG height = 0;
    LONG stride = 0;
    std::vector<BYTE> pixels;

    BYTE* Row(LONG y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(stride); }
    const BYTE* Row(LONG y) const { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(stride); }

    // Takes the size; what fits of the old picture stays, the rest is black.
    void Resize(LONG w, LONG h)
    {
        if (w == width && h == height) return;
        Picture resized;
        resized.width = w;
        resized.height = h;
        resized.stride = (w * 3 + 3) / 4 * 4;
        resized.pixels.assign(static_cast<size_t>(resized.stride) * static_cast<size_t>(h), 0);
        for (LONG y = 0; y < std::min(h, height); ++y)
            std::memcpy(resized.Row(y), Row(y), static_cast<size_t>(std::min(w, width)) * 3);
        *this = std::move(resized);
    }
};

// Pictures by window. Nothing here calls into the window table while holding the lock.
struct PictureStore {
    std::mutex mutex;
    std::unordered_map<HWND, Picture> pictures;
};

PictureStore& Pictures()
{
    static PictureStore* store = new PictureStore;
    return *store;
}

LONG ClientWidth(const RECT& r) { return std::max<LONG>(0, r.right - r.left); }
LONG ClientHeight(const RECT& r) { return std::max<LONG>(0, r.bottom - r.top); }

RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// A window's place in the composed picture: where its client origin falls and what of it shows.
struct Layer {
    HWND window;
    POINT origin; // client origin in the root's client coordinates
    RECT clip;    // the part that shows, in the root's client coordinates
};

// Lays the window's visible descendants out bottom-up (a parent below its children, the bottom of each z order
// first), each clipped to its parent's visible part.
void CollectLayers(HWND window, POINT rootOrigin, const RECT& clip, std::vector<Layer>* layers)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        HWND child = *it;
        if (!(GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE)) continue;
        POINT origin{0, 0};
        ClientToScreen(child, &origin);
        origin.x -= rootOrigin.x;
        origin.y -= rootOrigin.y;
        RECT client{};
        GetClientRect(child, &client);
        const RECT placed{origin.x, origin.y, origin.x + ClientWidth(client), origin.y + ClientHeight(client)};
        const RECT shown = Intersect(placed, clip);
        layers->push_back(Layer{child, origin, shown});
        CollectLayers(child, rootOrigin, shown, layers);
    }
}

} // namespace

namespace win32_internal {

bool FillDeviceRect(HDC dc, const RECT& rect, COLORREF colour)
{
    HWND window = nullptr;
    if (!Table().WindowOf(ValueOf(dc), &window) || window == nullptr) return false;
    RECT client{};
    if (!GetClientRect(window, &client)) return false;
    const RECT area = Intersect(rect, client);
    const BYTE bgr[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
    PictureStore& store = Pictures();
    std::lock_guard<std::mutex> lock(store.mutex);
    Picture& picture = store.pictures[window];
    picture.Resize(ClientWidth(client), ClientHeight(client));
    for (LONG y = area.top; y < area.bottom; ++y) {
        BYTE* pixel = picture.Row(y) + static_cast<size_t>(area.left) * 3;
        for (LONG x = area.left; x < area.right; ++x, pixel += 3) std::memcpy(pixel, bgr, 3);
    }
    return true;
}

void ForgetClientPicture(HWND window)
{
    PictureStore& store = Pictures();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.pictures.erase(window);
}

bool DeviceContextWindow(HDC dc, HWND* window)
{
    HWND found = nullptr;
    if (!Table().WindowOf(ValueOf(dc), &found) || found == nullptr) return false;
    *window = found;
    return true;
}

void SetClientPicture(HWND window, LONG width, LONG height, const BYTE* bottomUpBgr, size_t stride)
{
    if (width <= 0 || height <= 0 || bottomUpBgr == nullptr) return;
    Picture picture;
    picture.Resize(width, height);
    for (LONG y = 0; y < height; ++y)
        std::memcpy(picture.Row(y), bottomUpBgr + static_cast<size_t>(height - 1 - y) * stride,
                    static_cast<size_t>(width) * 3);
    PictureStore& store = Pictures();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.pictures[window] = std::move(picture);
}

} // namespace win32_internal

DWORD GetSysColor(int index)
{
    switch (index) {
    case COLOR_ACTIVECAPTION: return RGB(153, 180, 209);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    case COLOR_BTNSHADOW: return RGB(160, 160, 160);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    default: return 0;
    }
}

HBITMAP CopyClientPicture(HWND window)
{
    RECT client{};
    if (!IsWindow(window) || !GetClientRect(window, &client)) return nullptr;
    const LONG width = ClientWidth(client), height = ClientHeight(client);
    if (width == 0 || height == 0) return nullptr;
    POINT rootOrigin{0, 0};
    ClientToScreen(window, &rootOrigin);
    const RECT whole{0, 0, width, height};
    std::vector<Layer> layers{Layer{window, POINT{0, 0}, whole}};
    CollectLayers(window, rootOrigin, whole, &layers);

    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return nullptr;
    BYTE* out = static_cast<BYTE*>(bits);
    const size_t outStride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;

    PictureStore& store = Pictures();
    std::lock_guard<std::mutex> lock(store.mutex);
    for (const Layer& layer : layers) {
        auto found = store.pictures.find(layer.window);
        if (found == store.pictures.end()) continue;
        const Picture& picture = found->second;
        // The picture may be older than the window's last resize: only what it covers is laid down.
        const RECT covered{layer.origin.x, layer.origin.y, layer.origin.x + picture.width,
                           layer.origin.y + picture.height};
        const RECT area = Intersect(layer.clip, covered);
        for (LONG y = area.top; y < area.bottom; ++y) {
            const BYTE* from = picture.Row(y - layer.origin.y) + static_cast<size_t>(area.left - layer.origin.x) * 3;
            BYTE* to = out + static_cast<size_t>(height - 1 - y) * outStride + static_cast<size_t>(area.left) * 3;
            std::memcpy(to, from, static_cast<size_t>(area.right - area.left) * 3);
        }
    }
    return bitmap;
}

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
    bool erase = false;
    {
        std::lock_guard<std::mutex> lock(win32_internal::TableMutex());
        const win32_internal::WindowEntry* entry = win32_internal::EntryLocked(window);
        erase = entry != nullptr && entry->needsPaint && entry->needsErase;
    }
    HDC dc = GetDC(window);
    paint->hdc = dc;
    GetClientRect(window, &paint->rcPaint);
    if (erase) paint->fErase = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
    ValidateRect(window, nullptr);
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (paint == nullptr) return FALSE;
    return ReleaseDC(window, paint->hdc) != 0;
}
