// GDI objects and device contexts: the table of live objects, stock objects,
// selecting and deleting, bitmaps, window pictures and the system colours.
// Drawing is in gdi_draw.cpp, text in gdi_text.cpp.

#include "platform/win32/gdi.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/win32/gdi_internal.h"
#include "platform/win32/window.h"
#include "platform/win32/window_internal.h"

namespace win32_internal::gdi {

namespace {

// Handles are opaque to callers; this module uses the number inside one as the key into the table
// of live objects.
uintptr_t ValueOf(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

// The fixed colours of the display elements; false for an index that names none.
bool SystemColour(int index, COLORREF* colour)
{
    // An unlisted index leaves the output as it was, so callers that go on regardless start it at
    // 0. GetSysColor, GetSysColorBrush and BrushColour all read this one list and so agree.
    switch (index) {
    case COLOR_SCROLLBAR: *colour = RGB(200, 200, 200); return true;
    case COLOR_ACTIVECAPTION: *colour = RGB(153, 180, 209); return true;
    case COLOR_WINDOWFRAME: *colour = RGB(0, 0, 0); return true;
    case COLOR_WINDOW: *colour = RGB(255, 255, 255); return true;
    case COLOR_WINDOWTEXT: *colour = RGB(0, 0, 0); return true;
    case COLOR_CAPTIONTEXT: *colour = RGB(0, 0, 0); return true;
    case COLOR_HIGHLIGHT: *colour = RGB(0, 120, 215); return true;
    case COLOR_HIGHLIGHTTEXT: *colour = RGB(255, 255, 255); return true;
    case COLOR_BTNFACE: *colour = RGB(240, 240, 240); return true;
    case COLOR_BTNSHADOW: *colour = RGB(160, 160, 160); return true;
    case COLOR_GRAYTEXT: *colour = RGB(109, 109, 109); return true;
    case COLOR_BTNTEXT: *colour = RGB(0, 0, 0); return true;
    case COLOR_BTNHIGHLIGHT: *colour = RGB(255, 255, 255); return true;
    case COLOR_3DDKSHADOW: *colour = RGB(105, 105, 105); return true;
    case COLOR_3DLIGHT: *colour = RGB(227, 227, 227); return true;
    case COLOR_INFOTEXT: *colour = RGB(0, 0, 0); return true;
    case COLOR_INFOBK: *colour = RGB(255, 255, 225); return true;
    default: return false;
    }
}

template <typename Handle>
Handle HandleOf(uintptr_t value)
{
    return reinterpret_cast<Handle>(value);
}

// Rows inside a bitmap are padded to whole 4-byte units: 3 pixels at 24 bits are 72 bits, (72 +
// 31) / 32 = 3 units, so 12 bytes.
LONG DibStride(LONG width, WORD bpp) { return static_cast<LONG>((static_cast<int64_t>(width) * bpp + 31) / 32 * 4); }
// Rows as SetBitmapBits, GetBitmapBits and CreateBitmap exchange them are padded to 2 bytes only:
// the same 3 pixels take (72 + 15) / 16 = 5 units, so 10 bytes. CopyPlainRows converts between the
// two layouts.
LONG PlainStride(LONG width, WORD bpp) { return static_cast<LONG>((static_cast<int64_t>(width) * bpp + 15) / 16 * 2); }

// A bitmap of that layout with zeroed pixels; null when its bytes would pass 2 GB or memory runs out.
std::unique_ptr<Bitmap> MakeBitmap(LONG width, LONG height, WORD bpp, bool topDown)
{
    const int64_t stride = DibStride(width, bpp);
    const int64_t bytes = stride * height;
    // The height here is a plain count of rows, so a negative one is refused too; the row order
    // comes in through topDown instead.
    if (width <= 0 || height <= 0 || bytes > INT32_MAX) return nullptr;
    auto bitmap = std::make_unique<Bitmap>();
    // A negative biHeight records that the top row is stored first. Bitmap::View reads the order
    // back from this sign.
    bitmap->header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, topDown ? -height : height, 1, bpp, BI_RGB,
                                      static_cast<DWORD>(bytes), 0, 0, 0, 0};
    bitmap->stride = static_cast<LONG>(stride);
    bitmap->pixels.reset(new (std::nothrow) BYTE[static_cast<size_t>(bytes)]());
    if (!bitmap->pixels) return nullptr;
    return bitmap;
}

// The stock flag makes DeleteObject report success without removing the object, and lets a bitmap
// sit in several memory contexts at once.
Object Stock(Kind kind)
{
    Object object;
    object.kind = kind;
    object.stock = true;
    return object;
}

// A negative lfHeight asks for a character height of 11 units rather than a cell height. The copy
// takes the terminating zero of the face name along with its letters.
LOGFONTW StockFont()
{
    LOGFONTW font{};
    font.lfHeight = -11;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    const wchar_t face[] = L"Liberation Sans";
    std::copy(std::begin(face), std::end(face), font.lfFaceName);
    return font;
}

// Fills the table before State hands it out, which is why no lock is taken here. Indices not
// filled here make GetStockObject answer null.
void MakeStockObjects(Gdi& gdi)
{
    auto brush = [&gdi](int index, UINT style, COLORREF colour) {
        Object object = Stock(Kind::brush);
        object.brush = Brush{style, colour};
        gdi.stock[index] = gdi.Add(std::move(object));
    };
    brush(WHITE_BRUSH, BS_SOLID, RGB(255, 255, 255));
    brush(LTGRAY_BRUSH, BS_SOLID, RGB(192, 192, 192));
    brush(GRAY_BRUSH, BS_SOLID, RGB(128, 128, 128));
    brush(DKGRAY_BRUSH, BS_SOLID, RGB(64, 64, 64));
    brush(BLACK_BRUSH, BS_SOLID, RGB(0, 0, 0));
    brush(NULL_BRUSH, BS_NULL, 0);
    auto pen = [&gdi](int index, int style, COLORREF colour) {
        Object object = Stock(Kind::pen);
        object.pen = Pen{style, 1, colour};
        gdi.stock[index] = gdi.Add(std::move(object));
    };
    pen(WHITE_PEN, PS_SOLID, RGB(255, 255, 255));
    pen(BLACK_PEN, PS_SOLID, RGB(0, 0, 0));
    pen(NULL_PEN, PS_NULL, 0);
    // Three separate objects with equal contents, so each index has a handle of its own.
    for (int index : {ANSI_VAR_FONT, SYSTEM_FONT, DEFAULT_GUI_FONT}) {
        Object object = Stock(Kind::font);
        object.font = StockFont();
        gdi.stock[index] = gdi.Add(std::move(object));
    }
    // The 1 by 1 bitmap that a new memory context holds. It is kept outside the stock map, so
    // GetStockObject cannot return it; a caller meets it as the old object when selecting the
    // first bitmap of its own.
    Object bitmap = Stock(Kind::bitmap);
    bitmap.bitmap = MakeBitmap(1, 1, 24, true);
    gdi.defaultBitmap = gdi.Add(std::move(bitmap));
}

// Selects one object into a context; the one of its kind before, 0 when it cannot be selected.
uintptr_t Select(Gdi& gdi, uintptr_t dc, uintptr_t handle)
{
    // The caller holds the lock. Pens, brushes and fonts are counted per selection and may sit in
    // many contexts; a bitmap records the single context that holds it. DeleteObject relies on
    // both records.
    Object* dcObject = gdi.Find(dc, Kind::context);
    if (dcObject == nullptr) return 0;
    Context& context = dcObject->context;
    auto found = gdi.objects.find(handle);
    if (found == gdi.objects.end()) return 0;
    Object& object = found->second;
    uintptr_t* slot = nullptr;
    switch (object.kind) {
    case Kind::pen: slot = &context.pen; break;
    case Kind::brush: slot = &context.brush; break;
    case Kind::font: slot = &context.font; break;
    case Kind::bitmap: {
        // Only a memory context draws into a bitmap; a window's context draws into the window's
        // picture, so a bitmap is refused there.
        if (!context.memory) return 0;
        Bitmap& bitmap = *object.bitmap;
        // The shared default bitmap may sit in any number of contexts; others in one at a time.
        if (!object.stock && bitmap.selectedInto != 0 && bitmap.selectedInto != dc) return 0;
        const uintptr_t old = context.bitmap;
        if (old == handle) return old;
        // The outgoing bitmap is released so that it can be selected elsewhere or deleted. Stock
        // bitmaps carry no such mark, as one context could not speak for all the others.
        if (Object* previous = gdi.Find(old, Kind::bitmap); previous != nullptr && !previous->stock)
            previous->bitmap->selectedInto = 0;
        if (!object.stock) bitmap.selectedInto = dc;
        context.bitmap = handle;
        return old;
    }
    // A context is an entry of the same table, so its handle can be found here, but it cannot be
    // selected into another.
    case Kind::context: return 0;
    }
    const uintptr_t old = *slot;
    // Selecting what is already there succeeds and leaves its count alone.
    if (old == handle) return old;
    // The count moves from the old object to the new one. A pen held by two contexts has a count
    // of 2, and DeleteObject refuses it until both have let go.
    if (auto previous = gdi.objects.find(old); previous != gdi.objects.end()) --previous->second.selections;
    ++object.selections;
    *slot = handle;
    return old;
}

// Selects everything out of a context that is going.
void Deselect(Gdi& gdi, Context& context)
{
    // Undoes the one count that Select added for each slot. Without this, a pen left in a released
    // context could never be deleted.
    for (uintptr_t handle : {context.pen, context.brush, context.font})
        if (auto found = gdi.objects.find(handle); found != gdi.objects.end()) --found->second.selections;
    if (Object* bitmap = gdi.Find(context.bitmap, Kind::bitmap); bitmap != nullptr && !bitmap->stock)
        bitmap->bitmap->selectedInto = 0;
}

// Makes a context with a black pen, a white brush and the default font. `whole` marks one that
// covers the entire window, frame included, rather than the client area. The caller holds the
// lock.
uintptr_t NewContext(Gdi& gdi, HWND window, bool memory, bool whole = false)
{
    Object object;
    object.kind = Kind::context;
    object.context.window = window;
    object.context.memory = memory;
    object.context.whole = whole;
    const uintptr_t handle = gdi.Add(std::move(object));
    // These go through Select so that the counts Deselect later takes away were really added.
    Select(gdi, handle, gdi.stock.at(BLACK_PEN));
    Select(gdi, handle, gdi.stock.at(WHITE_BRUSH));
    Select(gdi, handle, gdi.stock.at(DEFAULT_GUI_FONT));
    // The slot is set directly, which is enough for a stock bitmap since it carries no mark of who
    // holds it. The context is looked up by handle because the local object was moved into the
    // table.
    if (memory) gdi.objects.at(handle).context.bitmap = gdi.defaultBitmap;
    return handle;
}

// Each kind of context has one way out: memory contexts through DeleteDC, the others through
// ReleaseDC, which must also name the window the context was made for. A mismatch removes nothing.
bool RemoveContext(Gdi& gdi, uintptr_t handle, bool memory, HWND window)
{
    Object* object = gdi.Find(handle, Kind::context);
    if (object == nullptr || object->context.memory != memory || (!memory && object->context.window != window))
        return false;
    // This has to come before the erase, as the slots that name the selected objects go with the
    // context.
    Deselect(gdi, object->context);
    gdi.objects.erase(handle);
    return true;
}

// A DIB section laid out as the header says; 0 when it is unfit.
uintptr_t NewSection(Gdi& gdi, const BITMAPINFO* info, UINT usage, void** bits)
{
    // The caller holds the lock. The fields are checked before any of them is used to size the
    // pixels or the colour table.
    const BITMAPINFOHEADER& in = info->bmiHeader;
    const WORD bpp = in.biBitCount;
    const bool knownDepth = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
    if (in.biSize < sizeof(BITMAPINFOHEADER) || in.biWidth <= 0 || in.biHeight == 0 || in.biPlanes != 1 ||
        !knownDepth || in.biCompression != BI_RGB)
        return 0;
    // There is no logical palette in these device contexts for indices to name.
    if (usage != DIB_RGB_COLORS && (usage != DIB_PAL_COLORS || bpp <= 8)) return 0;
    // Widened before the sign is turned: the lowest 32-bit height, -2147483648, has no positive
    // 32-bit counterpart. As 64 bits it becomes 2147483648 and the next line refuses it.
    const int64_t rows = in.biHeight < 0 ? -static_cast<int64_t>(in.biHeight) : in.biHeight;
    if (rows > INT32_MAX) return 0;
    std::unique_ptr<Bitmap> bitmap = MakeBitmap(in.biWidth, static_cast<LONG>(rows), bpp, in.biHeight < 0);
    if (!bitmap) return 0;
    const DWORD imageSize = bitmap->header.biSizeImage;
    // The caller's header is kept, including the sign of its height, except for the two sizes,
    // which are replaced by those of what was really allocated.
    bitmap->header = in;
    bitmap->header.biSize = sizeof(BITMAPINFOHEADER);
    bitmap->header.biSizeImage = imageSize;
    bitmap->section = true;
    if (bpp <= 8) {
        // A count of 0 or one beyond the depth means the full table: 4 bits with biClrUsed 0 reads
        // 16 entries, 8 bits with 300 reads 256. The caller's structure must hold that many
        // entries after its header.
        const DWORD full = 1u << bpp;
        const DWORD count = in.biClrUsed == 0 || in.biClrUsed > full ? full : in.biClrUsed;
        bitmap->colours.assign(info->bmiColors, info->bmiColors + count);
    }
    // Taken before the bitmap is moved into the table. Moving hands over ownership but leaves the
    // pixel bytes where they are, so the caller's pointer stays good until the bitmap is deleted.
    BYTE* memory = bitmap->pixels.get();
    Object object;
    object.kind = Kind::bitmap;
    object.bitmap = std::move(bitmap);
    const uintptr_t handle = gdi.Add(std::move(object));
    if (bits != nullptr) *bits = memory;
    return handle;
}

// Copies between a bitmap and rows of CreateBitmap's layout; the bytes copied.
LONG CopyPlainRows(Bitmap& bitmap, BYTE* outside, size_t count, bool into)
{
    // With `into` set the bytes flow from outside to the bitmap, otherwise the other way. Only the
    // unpadded part common to both layouts is moved, so the extra padding of the bitmap's rows is
    // never exposed or overwritten.
    const LONG plain = PlainStride(bitmap.Width(), bitmap.header.biBitCount);
    const size_t rowBytes = static_cast<size_t>(std::min(plain, bitmap.stride));
    Pixels pixels = bitmap.View();
    size_t done = 0;
    for (LONG y = 0; y < bitmap.Height() && done < count; ++y) {
        // The last row may be partial. For 3 by 2 pixels at 24 bits, a count of 15 moves 10 bytes
        // and then 5; a count of 50 stops after both rows and returns 20.
        const size_t take = std::min(rowBytes, count - done);
        if (into)
            std::memcpy(pixels.Row(y), outside + done, take);
        else
            std::memcpy(outside + done, pixels.Row(y), take);
        done += std::min(static_cast<size_t>(plain), count - done);
    }
    return static_cast<LONG>(done);
}

} // namespace

// ---- Pixels ----

COLORREF Pixels::Get(LONG x, LONG y) const
{
    // The position is not checked: x and y must lie inside the pixels.
    const BYTE* row = Row(y);
    switch (bpp) {
    case 24:
    case 32: {
        // Colour bytes are stored blue, green, red. At 32 bits the fourth byte is ignored when
        // reading and left as it was when writing.
        const BYTE* p = row + static_cast<size_t>(x) * (bpp / 8);
        return RGB(p[2], p[1], p[0]);
    }
    case 16: {
        // The low byte comes first, holding five bits per colour with red on top.
        const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
        // Repeats the top bits at the bottom so that the full range is reached: 31 becomes 248 | 7
        // = 255, and 16 becomes 128 | 4 = 132.
        auto five = [](unsigned c) { return static_cast<int>((c << 3) | (c >> 2)); };
        return RGB(five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31));
    }
    default: {
        const int perByte = 8 / bpp;
        // The leftmost pixel sits in the highest bits of its byte. At 1 bit, x = 10 is in byte 1
        // at shift 7 - 2 = 5; at 4 bits, x = 3 is the low half of byte 1.
        const int shift = (perByte - 1 - x % perByte) * bpp;
        const int index = (row[x / perByte] >> shift) & ((1 << bpp) - 1);
        // Pixel data can name an entry past a short colour table; such a pixel reads as black.
        if (index >= tableSize) return 0;
        return RGB(table[index].rgbRed, table[index].rgbGreen, table[index].rgbBlue);
    }
    }
}

void Pixels::Set(LONG x, LONG y, COLORREF colour)
{
    // The mask has one byte per pixel and no row padding, so it is indexed by width, not stride.
    // Picture::View supplies it; Bitmap::View does not. As in Get, the position must be inside.
    if (drawn != nullptr) drawn[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = 1;
    BYTE* row = Row(y);
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    switch (bpp) {
    case 24:
    case 32: {
        BYTE* p = row + static_cast<size_t>(x) * (bpp / 8);
        p[0] = static_cast<BYTE>(b);
        p[1] = static_cast<BYTE>(g);
        p[2] = static_cast<BYTE>(r);
        return;
    }
    case 16: {
        // Each colour keeps its top five bits: pure red gives 31 << 10 = 0x7C00, stored as the
        // bytes 00 and 7C.
        const unsigned v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        row[2 * x] = static_cast<BYTE>(v & 0xFF);
        row[2 * x + 1] = static_cast<BYTE>(v >> 8);
        return;
    }
    default: {
        // Takes the table entry with the smallest squared distance, the first one on a tie. In a
        // black and white table, grey 128 is 49152 from black and 48387 from white, so it turns
        // white. An empty table gives index 0.
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < tableSize; ++i) {
            const long dr = r - table[i].rgbRed, dg = g - table[i].rgbGreen, db = b - table[i].rgbBlue;
            const long distance = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || distance < bestDistance) best = i, bestDistance = distance;
        }
        const int perByte = 8 / bpp;
        const int shift = (perByte - 1 - x % perByte) * bpp;
        BYTE& byte = row[x / perByte];
        // Only this pixel's bits change; its neighbours share the byte and must survive. At 4 bits
        // an even x has the mask 0xF0.
        const int mask = ((1 << bpp) - 1) << shift;
        byte = static_cast<BYTE>((byte & ~mask) | ((best << shift) & mask));
        return;
    }
    }
}

void Pixels::Fill(const RECT& rect, COLORREF colour)
{
    // Clipping once here is what lets the loops below go without a check for each pixel.
    const RECT area = ClipToPixels(*this, rect);
    // The 24-bit path writes bytes without calling Set, so the mask has to be marked here or those
    // pixels would count as not drawn.
    if (drawn != nullptr)
        for (LONG y = area.top; y < area.bottom; ++y)
            std::memset(drawn + static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(area.left), 1,
                        static_cast<size_t>(area.right - area.left));
    if (bpp == 24) {
        const BYTE bgr[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
        for (LONG y = area.top; y < area.bottom; ++y) {
            BYTE* p = Row(y) + static_cast<size_t>(area.left) * 3;
            for (LONG x = area.left; x < area.right; ++x, p += 3) std::memcpy(p, bgr, 3);
        }
        return;
    }
    for (LONG y = area.top; y < area.bottom; ++y)
        for (LONG x = area.left; x < area.right; ++x) Set(x, y, colour);
}

// Right and bottom are exclusive. On 8 by 8 pixels, {-5, 2, 10, 20} becomes {0, 2, 8, 8}. A
// rectangle wholly outside collapses to zero width or height instead of turning inside out, so
// loops over it do nothing.
RECT ClipToPixels(const Pixels& pixels, const RECT& rect)
{
    RECT r{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min(rect.right, pixels.width),
           std::min(rect.bottom, pixels.height)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// The view owns nothing: it points into this bitmap's pixels and colour table, and must not
// outlive the bitmap or the lock that keeps it from being deleted.
Pixels Bitmap::View()
{
    Pixels view;
    view.width = Width();
    view.height = Height();
    view.bits = pixels.get();
    view.stride = stride;
    view.bottomUp = header.biHeight > 0;
    view.bpp = header.biBitCount;
    view.table = colours.data();
    view.tableSize = static_cast<int>(colours.size());
    return view;
}

// ---- Pictures ----

void Picture::Resize(LONG w, LONG h)
{
    // An unchanged size keeps everything, so repeated drawing adds to the same picture. Otherwise
    // the top left part common to both sizes is carried over, and the rest starts as zero bytes
    // marked not drawn.
    if (w == width && h == height) return;
    Picture resized;
    resized.width = w;
    resized.height = h;
    // Three bytes per pixel, padded to 4: a width of 5 gives (15 + 3) / 4 * 4 = 16 bytes a row,
    // the same as DibStride at 24 bits.
    resized.stride = (w * 3 + 3) / 4 * 4;
    resized.pixels.assign(static_cast<size_t>(resized.stride) * static_cast<size_t>(h), 0);
    resized.drawn.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (LONG y = 0; y < std::min(h, height); ++y) {
        std::memcpy(resized.pixels.data() + static_cast<size_t>(y) * resized.stride,
                    pixels.data() + static_cast<size_t>(y) * stride, static_cast<size_t>(std::min(w, width)) * 3);
        std::memcpy(resized.drawn.data() + static_cast<size_t>(y) * w, drawn.data() + static_cast<size_t>(y) * width,
                    static_cast<size_t>(std::min(w, width)));
    }
    *this = std::move(resized);
}

// Points into the picture's own buffers, so a later Resize to another size leaves the view
// dangling. With the mask attached, whatever is drawn through the view is recorded as drawn.
Pixels Picture::View()
{
    Pixels view;
    view.width = width;
    view.height = height;
    view.bits = pixels.data();
    view.stride = stride;
    view.drawn = drawn.data();
    return view;
}

// ---- The state ----

uintptr_t Gdi::Add(Object object)
{
    // Numbers go up by 4 and that of an erased object is not handed out again, so a stale handle
    // finds nothing rather than a newer object. Handles must stay clear of 1 to 31, which
    // BrushColour reads as colour indices.
    const uintptr_t handle = next;
    next += 4;
    objects.emplace(handle, std::move(object));
    return handle;
}

// Null for a dead handle and equally for a live one of another kind, so callers need no separate
// check of the kind. The pointer is good only while the lock is held and the object is not erased.
Object* Gdi::Find(uintptr_t handle, Kind kind)
{
    auto it = objects.find(handle);
    return it != objects.end() && it->second.kind == kind ? &it->second : nullptr;
}

// The first call builds the state, stock objects included, and the language makes other threads
// wait until it is done. It is never destroyed, so calls made while the program shuts down still
// find it. Everything after that goes through its mutex.
Gdi& State()
{
    static Gdi* gdi = [] {
        auto* made = new Gdi;
        MakeStockObjects(*made);
        return made;
    }();
    return *gdi;
}

bool BrushColour(Gdi& gdi, HBRUSH brush, COLORREF* colour, bool* isNull)
{
    *isNull = false;
    const uintptr_t value = ValueOf(brush);
    // By Win32 convention a small brush value is a system colour index plus one: COLOR_WINDOW is
    // 5, so the value 6 gives index 5, white. The added one keeps index 0 apart from a null brush.
    if (value >= 1 && value <= 31) return SystemColour(static_cast<int>(value) - 1, colour);
    const Object* object = gdi.Find(value, Kind::brush);
    if (object == nullptr) return false;
    *isNull = object->brush.style == BS_NULL;
    *colour = Plain(object->brush.colour);
    return true;
}

// Never fails: a context without a live font gets the default one, which is there because
// MakeStockObjects made it and DeleteObject leaves stock objects in place. The reference is good
// only under the lock.
const LOGFONTW& FontOf(Gdi& gdi, const Context& context)
{
    if (const Object* font = gdi.Find(context.font, Kind::font)) return font->font;
    return gdi.objects.at(gdi.stock.at(DEFAULT_GUI_FONT)).font;
}

bool ClientSizeOf(HDC dc, SIZE* client)
{
    // The window and its kind are copied out under the lock, and the window is asked for its size
    // after the lock is released.
    HWND window = nullptr;
    bool whole = false;
    {
        Gdi& gdi = State();
        std::lock_guard<std::mutex> lock(gdi.mutex);
        const Object* object = gdi.Find(dc, Kind::context);
        if (object == nullptr) return false;
        // Success without a size: a memory context takes its extent from its bitmap, and TargetOf
        // ignores the size for it.
        if (object->context.memory) return true;
        window = object->context.window;
        whole = object->context.whole;
    }
    RECT rect{};
    if (window == nullptr || !(whole ? GetWindowRect(window, &rect) : GetClientRect(window, &rect))) return false;
    *client = SIZE{std::max<LONG>(0, rect.right - rect.left), std::max<LONG>(0, rect.bottom - rect.top)};
    return true;
}

// Finds what a context draws on: the selected bitmap of a memory context, or the stored picture of
// a window. The caller holds the lock for as long as it uses the context and pixels handed back.
bool TargetOf(Gdi& gdi, uintptr_t dc, const SIZE& client, Context** context, Pixels* pixels)
{
    Object* object = gdi.Find(dc, Kind::context);
    if (object == nullptr) return false;
    *context = &object->context;
    if (object->context.memory) {
        Object* bitmap = gdi.Find(object->context.bitmap, Kind::bitmap);
        if (bitmap == nullptr) return false;
        *pixels = bitmap->bitmap->View();
        return true;
    }
    // A context made for no window has nothing to draw on, so drawing fails although the context
    // itself is valid.
    if (object->context.window == nullptr) return false;
    // The first use creates the picture. Frame and client area have separate pictures, so drawing
    // on one leaves the other alone.
    Picture& picture = (object->context.whole ? gdi.framePictures : gdi.pictures)[object->context.window];
    picture.Resize(client.cx, client.cy);
    // Must follow Resize, which may replace the whole picture and its version with it. The number
    // goes up at each request for the target, whether or not any pixel then changes.
    picture.version = ++gdi.pictureVersions;
    *pixels = picture.View();
    return true;
}

} // namespace win32_internal::gdi

using namespace win32_internal::gdi;

namespace {

LONG ClientWidth(const RECT& r) { return std::max<LONG>(0, r.right - r.left); }
LONG ClientHeight(const RECT& r) { return std::max<LONG>(0, r.bottom - r.top); }

// The common part of two rectangles, or an empty one when they do not meet: widths 0 to 10 and 20
// to 30 give left 20 and right 10, which is raised to 20.
RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

using win32_internal::PictureLayer;

// Lays the window's visible descendants out bottom-up (a parent below its children, the bottom of each z order
// first), each clipped to its parent's visible part: a descendant's frame, then its client area.
void CollectLayers(HWND window, POINT rootOrigin, const RECT& clip, std::vector<PictureLayer>* layers)
{
    std::vector<HWND> children;
    // The system lists children from the top of the z order down. They are gathered first so that
    // the loop below can go through them backwards, bottom first.
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        HWND child = *it;
        // Skipping a hidden child skips its descendants as well, since the recursion is not
        // reached.
        if (!(GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE)) continue;
        // Screen coordinates serve as the common ground: the child's client origin less the root's
        // gives its place in the root's client area, however deep the nesting.
        POINT origin{0, 0};
        ClientToScreen(child, &origin);
        origin.x -= rootOrigin.x;
        origin.y -= rootOrigin.y;
        RECT client{};
        GetClientRect(child, &client);
        const RECT placed{origin.x, origin.y, origin.x + ClientWidth(client), origin.y + ClientHeight(client)};
        // With a clip of 0 to 100, a child 40 wide at 80 is placed at 80 to 120 and shown at 80 to
        // 100. The unclipped place is kept too, as the hole left out when the frame's picture is
        // laid.
        const RECT shown = Intersect(placed, clip);
        RECT frame{};
        GetWindowRect(child, &frame);
        frame = RECT{frame.left - rootOrigin.x, frame.top - rootOrigin.y, frame.right - rootOrigin.x,
                     frame.bottom - rootOrigin.y};
        // The frame is clipped by the parent's visible part but not by the child's own client
        // area, which it surrounds. Pushing before recursing puts the child below its own
        // children.
        layers->push_back(PictureLayer{child, origin, shown, frame, clip, placed});
        CollectLayers(child, rootOrigin, shown, layers);
    }
}

// Lays down the pixels of a picture that it drew (a transparent window's, a frame's), within `area` of the output
// (bottom-up rows of `stride` bytes, `height` of them) and outside `hole`.
void LayDrawnPixels(const Picture& picture, POINT origin, const RECT& area, BYTE* out, size_t stride, LONG height,
                    const RECT& hole = RECT{})
{
    // The area must already be cut to both the picture and the output; no position is checked
    // here.
    for (LONG y = area.top; y < area.bottom; ++y) {
        const LONG py = y - origin.y;
        const BYTE* from = picture.pixels.data() + static_cast<size_t>(py) * static_cast<size_t>(picture.stride);
        const BYTE* drawn = picture.drawn.data() + static_cast<size_t>(py) * static_cast<size_t>(picture.width);
        // The picture stores its top row first and the output its bottom row first, so row 0 of
        // the area lands in output row height - 1.
        BYTE* to = out + static_cast<size_t>(height - 1 - y) * stride;
        // The default hole is empty and no row falls in it, so nothing is skipped.
        const bool rowInHole = y >= hole.top && y < hole.bottom;
        for (LONG x = area.left; x < area.right; ++x) {
            if (rowInHole && x >= hole.left && x < hole.right) continue;
            const LONG px = x - origin.x;
            if (drawn[px]) std::memcpy(to + 3 * static_cast<size_t>(x), from + 3 * static_cast<size_t>(px), 3);
        }
    }
}

// Draws a child's frame rings from the outside in, within the part of its parent that shows.
template <typename Fill>
void DrawFrame(const PictureLayer& layer, Fill fill)
{
    // The root layer is given an empty frame, so only descendants have rings drawn.
    if (layer.frame.right <= layer.frame.left) return;
    const LONG_PTR style = GetWindowLongPtrW(layer.window, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(layer.window, GWL_EXSTYLE);
    RECT area = layer.frame;
    for (const win32_internal::FrameRing& ring : win32_internal::FrameRingsOf(static_cast<DWORD>(style),
                                                                                static_cast<DWORD>(exStyle))) {
        // A window too small for all its rings stops here once nothing is left inside.
        if (area.right <= area.left || area.bottom <= area.top) return;
        fill(Intersect(RECT{area.left, area.top, area.right, area.top + 1}, layer.frameClip), ring.topLeft);
        fill(Intersect(RECT{area.left, area.top, area.left + 1, area.bottom}, layer.frameClip), ring.topLeft);
        // Right and bottom come after top and left, so the two corners they share take the bottom
        // right colour.
        fill(Intersect(RECT{area.right - 1, area.top, area.right, area.bottom}, layer.frameClip), ring.bottomRight);
        fill(Intersect(RECT{area.left, area.bottom - 1, area.right, area.bottom}, layer.frameClip), ring.bottomRight);
        // Each ring is one pixel thick: a frame from 0 to 10 leaves 1 to 9 for the next ring.
        area = RECT{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
    }
}

} // namespace

namespace win32_internal {

std::vector<PictureLayer> ClientPictureLayers(HWND window)
{
    RECT client{};
    // A handle that names no window gives an empty list, as does a window whose client area cannot
    // be read.
    if (!IsWindow(window) || !GetClientRect(window, &client)) return {};
    POINT rootOrigin{0, 0};
    ClientToScreen(window, &rootOrigin);
    const RECT whole{0, 0, ::ClientWidth(client), ::ClientHeight(client)};
    // The root goes in first, below everything else, at the origin all other layers are measured
    // from. Its frame is left empty because only its client area is pictured.
    std::vector<PictureLayer> layers{PictureLayer{window, POINT{0, 0}, whole, RECT{}, RECT{}, RECT{}}};
    CollectLayers(window, rootOrigin, whole, &layers);
    return layers;
}

bool FillDeviceRect(HDC dc, const RECT& rect, COLORREF colour)
{
    // The rectangle may reach past the target; Pixels::Fill cuts it down.
    return gdi::WithTarget(dc, [&](gdi::Gdi&, gdi::Context&, gdi::Pixels& pixels) {
        pixels.Fill(rect, gdi::Plain(colour));
        return true;
    });
}

// Drops the frame's picture and keeps the client area's; the next drawing through a whole-window
// context starts a blank one.
void ForgetFramePicture(HWND window)
{
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    gdi.framePictures.erase(window);
}

// Pictures are stored by window handle and stay until erased, so both kinds are dropped here
// together.
void ForgetClientPicture(HWND window)
{
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    gdi.pictures.erase(window);
    gdi.framePictures.erase(window);
}

bool DeviceContextWindow(HDC dc, HWND* window)
{
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    const Object* object = gdi.Find(dc, Kind::context);
    // Memory contexts and contexts made for no window have none to report; the output is then left
    // untouched.
    if (object == nullptr || object->context.memory || object->context.window == nullptr) return false;
    *window = object->context.window;
    return true;
}

void SetClientPicture(HWND window, LONG width, LONG height, const BYTE* bottomUpBgr, size_t stride)
{
    // The source must hold `height` rows of `stride` bytes, each with at least width * 3 bytes of
    // colour. They are copied, so the caller keeps its buffer.
    if (width <= 0 || height <= 0 || bottomUpBgr == nullptr) return;
    Picture picture;
    picture.Resize(width, height);
    // The source has its bottom row first and a picture its top row first, so row 0 is read from
    // source row height - 1. The copy is built before the lock is taken, which keeps the lock
    // short.
    for (LONG y = 0; y < height; ++y)
        std::memcpy(picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.stride),
                    bottomUpBgr + static_cast<size_t>(height - 1 - y) * stride, static_cast<size_t>(width) * 3);
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    // Numbered after Resize, which would have reset it, and under the lock that guards the shared
    // counter.
    picture.version = ++gdi.pictureVersions;
    gdi.pictures[window] = std::move(picture);
}

uint64_t ClientPictureVersion(HWND window)
{
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    // Versions come from one counter, so the later of the two changes whenever either picture does.
    auto client = gdi.pictures.find(window);
    auto frame = gdi.framePictures.find(window);
    // A window with no picture of either kind has version 0.
    return std::max(client == gdi.pictures.end() ? 0 : client->second.version,
                    frame == gdi.framePictures.end() ? 0 : frame->second.version);
}

} // namespace win32_internal

// ---- Objects ----

HGDIOBJ GetStockObject(int index)
{
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    auto found = gdi.stock.find(index);
    return found != gdi.stock.end() ? reinterpret_cast<HGDIOBJ>(found->second) : nullptr;
}

HPEN CreatePen(int style, int width, COLORREF colour)
{
    // Dashed and other styles are refused rather than drawn as solid.
    if (style != PS_SOLID && style != PS_NULL) return nullptr;
    Object object;
    object.kind = Kind::pen;
    // A width of 0 or less becomes 1, the thinnest line.
    object.pen = Pen{style, std::max(1, width), colour};
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    return reinterpret_cast<HPEN>(gdi.Add(std::move(object)));
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    Object object;
    object.kind = Kind::brush;
    object.brush = Brush{BS_SOLID, colour};
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    return reinterpret_cast<HBRUSH>(gdi.Add(std::move(object)));
}

HBRUSH GetSysColorBrush(int index)
{
    COLORREF colour = 0;
    if (!SystemColour(index, &colour)) return nullptr;
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    // One brush is made per index and then handed out again and again, so repeated calls do not
    // fill the table.
    auto found = gdi.systemBrushes.find(index);
    if (found != gdi.systemBrushes.end()) return reinterpret_cast<HBRUSH>(found->second);
    Object object = Object{};
    object.kind = Kind::brush;
    // Marked as stock so that a caller's DeleteObject does nothing; otherwise the map of system
    // brushes would go on giving out a dead handle.
    object.stock = true;
    object.brush = Brush{BS_SOLID, colour};
    const uintptr_t handle = gdi.Add(std::move(object));
    gdi.systemBrushes[index] = handle;
    return reinterpret_cast<HBRUSH>(handle);
}

HFONT CreateFontIndirectW(const LOGFONTW* font)
{
    if (font == nullptr) return nullptr;
    Object object;
    object.kind = Kind::font;
    object.font = *font;
    // The caller's name may fill the whole array without a terminator, so the last character is
    // forced to zero before anything reads it as a string.
    object.font.lfFaceName[LF_FACESIZE - 1] = L'\0';
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    return reinterpret_cast<HFONT>(gdi.Add(std::move(object)));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    return reinterpret_cast<HGDIOBJ>(Select(gdi, ValueOf(dc), ValueOf(object)));
}

BOOL DeleteObject(HGDIOBJ object)
{
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    auto found = gdi.objects.find(ValueOf(object));
    // Contexts share the table but have selections to undo first, so they go only through
    // ReleaseDC and DeleteDC.
    if (found == gdi.objects.end() || found->second.kind == Kind::context) return FALSE;
    Object& target = found->second;
    // Tested before the selection checks: deleting a stock object counts as success even while it
    // is selected, and changes nothing.
    if (target.stock) return TRUE;
    if (target.selections > 0) return FALSE;
    // Bitmaps are not counted in `selections`; the context that holds one is what protects it.
    if (target.kind == Kind::bitmap && target.bitmap->selectedInto != 0) return FALSE;
    gdi.objects.erase(found);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ handle)
{
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    auto found = gdi.objects.find(ValueOf(handle));
    if (found == gdi.objects.end()) return 0;
    switch (found->second.kind) {
    case Kind::pen: return OBJ_PEN;
    case Kind::brush: return OBJ_BRUSH;
    case Kind::font: return OBJ_FONT;
    case Kind::bitmap: return OBJ_BITMAP;
    case Kind::context: return found->second.context.memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

int GetObjectW(HGDIOBJ handle, int size, LPVOID out)
{
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    auto found = gdi.objects.find(ValueOf(handle));
    if (found == gdi.objects.end()) return 0;
    Object& object = found->second;
    // A null buffer asks for the size needed. A buffer that is too small gets nothing and the
    // answer is 0, so no structure is ever cut off.
    auto give = [size, out](const void* what, int bytes) {
        if (out == nullptr) return bytes;
        if (size < bytes) return 0;
        std::memcpy(out, what, static_cast<size_t>(bytes));
        return bytes;
    };
    switch (object.kind) {
    case Kind::pen: {
        const LOGPEN pen{static_cast<UINT>(object.pen.style), POINT{object.pen.width, 0}, object.pen.colour};
        return give(&pen, sizeof pen);
    }
    case Kind::brush: {
        const LOGBRUSH brush{object.brush.style, object.brush.colour, 0};
        return give(&brush, sizeof brush);
    }
    case Kind::font: return give(&object.font, sizeof object.font);
    case Kind::bitmap: {
        const Bitmap& bitmap = *object.bitmap;
        DIBSECTION section{};
        section.dsBm.bmWidth = bitmap.Width();
        section.dsBm.bmHeight = bitmap.Height();
        section.dsBm.bmPlanes = 1;
        section.dsBm.bmBitsPixel = bitmap.header.biBitCount;
        // An ordinary bitmap reports the 2-byte row length that GetBitmapBits and SetBitmapBits
        // use, not its stored stride, and no pointer to its pixels.
        if (!bitmap.section) {
            section.dsBm.bmWidthBytes = PlainStride(bitmap.Width(), bitmap.header.biBitCount);
            return give(&section.dsBm, sizeof section.dsBm);
        }
        section.dsBm.bmWidthBytes = bitmap.stride;
        section.dsBm.bmBits = bitmap.pixels.get();
        section.dsBmih = bitmap.header;
        // A section fills the larger structure when the buffer has room or only the size is asked
        // for; a caller with room for a BITMAP alone gets just that first part.
        if (out == nullptr || size >= static_cast<int>(sizeof section)) return give(&section, sizeof section);
        return give(&section.dsBm, sizeof section.dsBm);
    }
    case Kind::context: return 0;
    }
    return 0;
}

// ---- Device contexts ----

HDC GetDC(HWND window)
{
    // A null window is accepted and gives a context that holds settings and selections but has no
    // surface, so TargetOf fails for it.
    if (window != nullptr && !IsWindow(window)) return nullptr;
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    return reinterpret_cast<HDC>(NewContext(gdi, window, false));
}

HDC GetWindowDC(HWND window)
{
    // Unlike GetDC, a window is required, because the whole-window flag means nothing without one.
    if (window == nullptr || !IsWindow(window)) return nullptr;
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    return reinterpret_cast<HDC>(NewContext(gdi, window, false, true));
}

int ReleaseDC(HWND window, HDC dc)
{
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    // Every GetDC adds an entry to the table, and this is what takes it out again; the window must
    // be the one given to GetDC or GetWindowDC.
    return RemoveContext(gdi, ValueOf(dc), false, window) ? 1 : 0;
}

HDC CreateCompatibleDC(HDC dc)
{
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    // The given context is only checked for being alive; nothing is copied from it, and null is
    // fine.
    if (dc != nullptr && gdi.Find(dc, Kind::context) == nullptr) return nullptr;
    return reinterpret_cast<HDC>(NewContext(gdi, nullptr, true));
}

BOOL DeleteDC(HDC dc)
{
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    return RemoveContext(gdi, ValueOf(dc), true, nullptr) ? TRUE : FALSE;
}

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint)
{
    if (paint == nullptr || !IsWindow(window)) return nullptr;
    *paint = PAINTSTRUCT{};
    bool erase = false;
    bool frame = false;
    {
        // The flags are read, and the frame's cleared, in one step under the window table's lock.
        // That lock is released before any message is sent, since the handlers run arbitrary
        // window code that may need it.
        std::lock_guard<std::mutex> lock(win32_internal::TableMutex());
        win32_internal::WindowEntry* entry = win32_internal::EntryLocked(window);
        // A pending erase counts only together with a pending paint.
        erase = entry != nullptr && entry->needsPaint && entry->needsErase;
        frame = entry != nullptr && entry->needsFramePaint && win32_internal::ShowsFrameLocked(*entry);
        if (entry != nullptr) entry->needsFramePaint = false;
    }
    // The frame first, as the system paints it before the client area.
    if (frame) SendMessageW(window, WM_NCPAINT, 1, 0);
    // The mask is cleared before the erase message, so that what the window draws from here on,
    // background included, is what counts as drawn.
    if (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT) {
        // A transparent window shows its parent wherever this paint leaves it alone.
        Gdi& gdi = State();
        std::lock_guard<std::mutex> lock(gdi.mutex);
        auto found = gdi.pictures.find(window);
        if (found != gdi.pictures.end()) std::fill(found->second.drawn.begin(), found->second.drawn.end(), 0);
    }
    HDC dc = GetDC(window);
    paint->hdc = dc;
    // The whole client area is reported as needing paint, not a smaller invalid part.
    GetClientRect(window, &paint->rcPaint);
    // A handler that answers 0 has not erased the background, and fErase passes that duty on to
    // the painter.
    if (erase) paint->fErase = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
    ValidateRect(window, nullptr);
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (paint == nullptr) return FALSE;
    // The context from BeginPaint is released here, so `paint` must still hold the one it was
    // given, with the same window.
    return ReleaseDC(window, paint->hdc) != 0;
}

namespace {

// Runs `change(context)` on a live context under the lock; `fallback` for a dead one.
template <typename Result, typename Change>
Result OnContext(HDC dc, Result fallback, Change change)
{
    // The change runs with the lock held, so it must not call a function that takes the lock
    // again: the mutex is not recursive and would hang.
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    Object* object = gdi.Find(dc, Kind::context);
    return object != nullptr ? change(object->context) : fallback;
}

} // namespace

int SetBkMode(HDC dc, int mode)
{
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    // The exchange stores the new mode and returns the previous one in one step; 0, which is
    // neither mode, marks a failure.
    return OnContext(dc, 0, [mode](Context& c) { return std::exchange(c.backgroundMode, mode); });
}

int GetBkMode(HDC dc)
{
    return OnContext(dc, 0, [](Context& c) { return c.backgroundMode; });
}

COLORREF SetBkColor(HDC dc, COLORREF colour)
{
    // CLR_INVALID marks a dead context, as 0 would be taken for black.
    return OnContext(dc, CLR_INVALID, [colour](Context& c) { return std::exchange(c.background, colour); });
}

COLORREF GetBkColor(HDC dc)
{
    return OnContext(dc, CLR_INVALID, [](Context& c) { return c.background; });
}

COLORREF SetTextColor(HDC dc, COLORREF colour)
{
    return OnContext(dc, CLR_INVALID, [colour](Context& c) { return std::exchange(c.text, colour); });
}

COLORREF GetTextColor(HDC dc)
{
    return OnContext(dc, CLR_INVALID, [](Context& c) { return c.text; });
}

// ---- Bitmaps ----

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    // Cleared before any check, so that a caller sees null after every kind of failure.
    if (bits != nullptr) *bits = nullptr;
    // Pixels are always allocated here; a request to place them in a file mapping is refused.
    if (info == nullptr || section != nullptr) return nullptr;
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    if (dc != nullptr && gdi.Find(dc, Kind::context) == nullptr) return nullptr;
    return reinterpret_cast<HBITMAP>(NewSection(gdi, info, usage, bits));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    if (gdi.Find(dc, Kind::context) == nullptr) return nullptr;
    // Any live context gets a 24-bit bitmap with the top row first, whatever is selected into it.
    std::unique_ptr<Bitmap> bitmap = MakeBitmap(width, height, 24, true);
    if (!bitmap) return nullptr;
    Object object;
    object.kind = Kind::bitmap;
    object.bitmap = std::move(bitmap);
    return reinterpret_cast<HBITMAP>(gdi.Add(std::move(object)));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32)) return nullptr;
    std::unique_ptr<Bitmap> bitmap = MakeBitmap(width, height, static_cast<WORD>(bitsPerPixel), true);
    if (!bitmap) return nullptr;
    // Index 0 is black and 1 is white, so a set bit reads as white, and Pixels::Set has two
    // entries to choose the nearer from.
    if (bitsPerPixel == 1) bitmap->colours = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    if (bits != nullptr) {
        // The caller must supply every row in the 2-byte layout: 3 by 2 pixels at 24 bits need 2 *
        // 10 = 20 bytes.
        const size_t bytes = static_cast<size_t>(PlainStride(width, static_cast<WORD>(bitsPerPixel))) * height;
        // Dropping const is sound because this direction only reads the outside bytes.
        CopyPlainRows(*bitmap, static_cast<BYTE*>(const_cast<void*>(bits)), bytes, true);
    }
    Object object;
    object.kind = Kind::bitmap;
    object.bitmap = std::move(bitmap);
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    return reinterpret_cast<HBITMAP>(gdi.Add(std::move(object)));
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits)
{
    if (bits == nullptr) return 0;
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    Object* object = gdi.Find(bitmap, Kind::bitmap);
    // The stock bitmap is shared by all memory contexts that have no other, so its pixels may not
    // be changed.
    if (object == nullptr || object->stock) return 0;
    return CopyPlainRows(*object->bitmap, static_cast<BYTE*>(const_cast<void*>(bits)), count, true);
}

LONG GetBitmapBits(HBITMAP bitmap, LONG count, LPVOID bits)
{
    if (bits == nullptr || count <= 0) return 0;
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    Object* object = gdi.Find(bitmap, Kind::bitmap);
    if (object == nullptr) return 0;
    return CopyPlainRows(*object->bitmap, static_cast<BYTE*>(bits), static_cast<size_t>(count), false);
}

// ---- System colours ----

DWORD GetSysColor(int index)
{
    COLORREF colour = 0;
    // An unknown index gives 0, which cannot be told from black; GetSysColorBrush answers null for
    // the same index.
    return SystemColour(index, &colour) ? colour : 0;
}

// ---- Client pictures ----

HBITMAP CopyClientPicture(HWND window)
{
    RECT client{};
    if (!IsWindow(window) || !GetClientRect(window, &client)) return nullptr;
    const LONG width = ClientWidth(client), height = ClientHeight(client);
    if (width == 0 || height == 0) return nullptr;
    // The windows are walked before the lock on the drawing state is taken; the pictures are then
    // read under that lock, so no drawing can change them halfway.
    const std::vector<win32_internal::PictureLayer> layers = win32_internal::ClientPictureLayers(window);

    BITMAPINFO info{};
    // A positive height makes the copy store its bottom row first, which the row arithmetic below
    // depends on.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    void* bits = nullptr;
    // NewSection is called directly because CreateDIBSection would take the lock already held
    // here. The pixels start as zeros, so places no layer covers stay black.
    const uintptr_t bitmap = NewSection(gdi, &info, DIB_RGB_COLORS, &bits);
    if (bitmap == 0) return nullptr;
    BYTE* out = static_cast<BYTE*>(bits);
    // Must equal the stride NewSection gave the bitmap; both round 3 bytes per pixel up to 4, so a
    // width of 5 gives 16.
    const size_t outStride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    auto fill = [out, outStride, height](const RECT& rect, COLORREF colour) {
        for (LONG y = rect.top; y < rect.bottom; ++y) {
            BYTE* row = out + static_cast<size_t>(height - 1 - y) * outStride;
            for (LONG x = rect.left; x < rect.right; ++x) {
                row[3 * x] = GetBValue(colour);
                row[3 * x + 1] = GetGValue(colour);
                row[3 * x + 2] = GetRValue(colour);
            }
        }
    };
    // Layers run from bottom to top, and each one overwrites what lies under it: first the frame's
    // rings, then what was drawn over the frame, then the client area.
    for (const win32_internal::PictureLayer& layer : layers) {
        DrawFrame(layer, fill);
        if (auto framed = gdi.framePictures.find(layer.window); framed != gdi.framePictures.end()) {
            // What WM_NCPAINT drew over the rings (scroll bars), outside the client area.
            const Picture& picture = framed->second;
            const RECT covered{layer.frame.left, layer.frame.top, layer.frame.left + picture.width,
                               layer.frame.top + picture.height};
            // The client's place is left out as a hole, because the frame's picture spans the
            // whole window and would otherwise cover it.
            LayDrawnPixels(picture, POINT{layer.frame.left, layer.frame.top}, Intersect(layer.frameClip, covered), out,
                           outStride, height, layer.placed);
        }
        auto found = gdi.pictures.find(layer.window);
        // A window that has drawn nothing has no picture, and what lies beneath it stays visible.
        if (found == gdi.pictures.end()) continue;
        const Picture& picture = found->second;
        // The picture may be older than the window's last resize: only what it covers is laid down.
        const RECT covered{layer.origin.x, layer.origin.y, layer.origin.x + picture.width,
                           layer.origin.y + picture.height};
        const RECT area = Intersect(layer.clip, covered);
        // A transparent window lays only the pixels it drew, so its parent shows through the rest.
        // Any other window is copied as whole rows, undrawn pixels included.
        if (GetWindowLongPtrW(layer.window, GWL_EXSTYLE) & WS_EX_TRANSPARENT) {
            LayDrawnPixels(picture, layer.origin, area, out, outStride, height);
            continue;
        }
        for (LONG y = area.top; y < area.bottom; ++y) {
            const BYTE* from = picture.pixels.data() +
                               static_cast<size_t>(y - layer.origin.y) * static_cast<size_t>(picture.stride) +
                               static_cast<size_t>(area.left - layer.origin.x) * 3;
            BYTE* to = out + static_cast<size_t>(height - 1 - y) * outStride + static_cast<size_t>(area.left) * 3;
            std::memcpy(to, from, static_cast<size_t>(area.right - area.left) * 3);
        }
    }
    // The caller owns the bitmap and frees it with DeleteObject.
    return reinterpret_cast<HBITMAP>(bitmap);
}
