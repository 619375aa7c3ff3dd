// Image lists, icons made from them, and the drag image (image_list.h).

#include "platform/win32/image_list.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win32/controls.h"

namespace {

// One picture: blue-green-red rows from the top, and where it is transparent.
struct Picture {
    // Both vectors are row-major with no padding, one entry per pixel: three bytes in `bgr`, one
    // flag in `transparent`. Code that fills a Picture must size both to width times height, as
    // drawing indexes them without a check.
    int width = 0, height = 0;
    std::vector<BYTE> bgr;
    std::vector<bool> transparent;

    // For a picture 16 wide, pixel (2, 1) starts at byte 3 * (1 * 16 + 2) = 54. The cast makes the
    // product size_t before it can overflow int. There is no range check.
    BYTE* Pixel(int x, int y) { return &bgr[3 * (static_cast<size_t>(y) * width + x)]; }
};

// Every picture in `pictures` has the size cx by cy, because both AddPictures and
// ImageList_ReplaceIcon cut to that size before storing. A picture's position in the vector is the
// index callers use.
struct ImageList {
    int cx = 0, cy = 0;
    UINT flags = 0;
    COLORREF background = CLR_NONE;
    std::vector<Picture> pictures;
    bool Masked() const { return (flags & ILC_MASK) != 0; }
};

// State of the single drag, guarded by the registry's mutex. A null `list` means no drag is under
// way. `shown` is true only while `entered` is: entering sets both, leaving clears both, and
// showing is refused before entering.
struct DragState {
    HIMAGELIST list = nullptr; // a list of its own holding the one picture
    POINT hot{0, 0};
    POINT point{0, 0};
    HWND lock = nullptr;
    bool entered = false;
    bool shown = false;
};

// Handles are plain numbers used as map keys, never pointers to the objects, so a stale or foreign
// handle simply fails its lookup. The mutex is not recursive: nothing that takes it may be called
// while it is held.
struct Registry {
    std::mutex mutex;
    std::map<uintptr_t, std::shared_ptr<ImageList>> lists;
    std::map<uintptr_t, std::shared_ptr<Picture>> icons;
    uintptr_t next = 0x10000;
    DragState drag;
};

Registry& Lists()
{
    // Allocated on first use and never deleted, so calls made while other statics are being
    // destroyed still find it.
    static Registry* registry = new Registry;
    return *registry;
}

// The lock covers only the lookup. The returned shared pointer keeps the list alive for the caller
// even if its handle is destroyed in the meantime.
std::shared_ptr<ImageList> Find(HIMAGELIST handle)
{
    std::lock_guard<std::mutex> lock(Lists().mutex);
    auto it = Lists().lists.find(reinterpret_cast<uintptr_t>(handle));
    return it != Lists().lists.end() ? it->second : nullptr;
}

std::shared_ptr<Picture> FindIcon(HICON handle)
{
    std::lock_guard<std::mutex> lock(Lists().mutex);
    auto it = Lists().icons.find(reinterpret_cast<uintptr_t>(handle));
    return it != Lists().icons.end() ? it->second : nullptr;
}

// Takes no lock itself, so the caller must hold the registry's mutex. Lists and icons draw from
// the same counter, so a list handle and an icon handle do not share a number: the first is
// 0x10000, the next 0x10004.
uintptr_t NewHandle()
{
    const uintptr_t handle = Lists().next;
    Lists().next += 4;
    return handle;
}

// A bitmap read as 24-bit rows from the top; false for a dead bitmap or a depth other than 1, 24 and 32.
bool ReadBitmap(HBITMAP bitmap, Picture* out)
{
    BITMAP info{};
    if (GetObjectW(bitmap, sizeof info, &info) == 0) return false;
    const int width = info.bmWidth, height = info.bmHeight, depth = info.bmBitsPixel;
    if (depth != 1 && depth != 24 && depth != 32) return false;
    // GetBitmapBits gives rows padded to 16 bits. At 24 bits a width of 5 is 120 bits, rounded up
    // to 8 words or 16 bytes; at 1 bit a width of 10 takes 2 bytes.
    const size_t row = ((static_cast<size_t>(width) * depth + 15) / 16) * 2;
    std::vector<BYTE> raw(row * static_cast<size_t>(height));
    if (GetBitmapBits(bitmap, static_cast<LONG>(raw.size()), raw.data()) == 0) return false;
    out->width = width;
    out->height = height;
    out->bgr.assign(static_cast<size_t>(width) * height * 3, 0);
    out->transparent.assign(static_cast<size_t>(width) * height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const BYTE* line = &raw[row * static_cast<size_t>(y)];
            BYTE* pixel = out->Pixel(x, y);
            if (depth == 1) {
                // The leftmost pixel is the highest bit: x = 10 is in byte 1 under 0x80 >> 2 =
                // 0x20. A set bit becomes white, which AddPictures takes as transparent when the
                // bitmap serves as a mask.
                const BYTE v = (line[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
                pixel[0] = pixel[1] = pixel[2] = v;
            } else {
                // The step is 3 or 4 bytes; the fourth byte of a 32-bit pixel is dropped.
                const BYTE* p = line + static_cast<size_t>(x) * (depth / 8);
                pixel[0] = p[0];
                pixel[1] = p[1];
                pixel[2] = p[2];
            }
        }
    return true;
}

// Cuts a whole bitmap into the list's pictures; the first's index, -1 when none fits.
int AddPictures(ImageList& list, const Picture& whole, const Picture* mask, bool byColour, COLORREF maskColour)
{
    // This check also keeps the row reads below inside `whole`, since y runs only to the list's
    // height.
    if (whole.height < list.cy || whole.width < list.cx) return -1;
    const int first = static_cast<int>(list.pictures.size());
    // Only whole widths are cut: a bitmap 50 wide and a list 16 wide give pictures at 0, 16 and
    // 32, and the last 2 columns are ignored. The loop ends because ImageList_Create refuses a
    // width not above 0.
    for (int left = 0; left + list.cx <= whole.width; left += list.cx) {
        Picture picture;
        picture.width = list.cx;
        picture.height = list.cy;
        picture.bgr.resize(static_cast<size_t>(list.cx) * list.cy * 3);
        picture.transparent.assign(static_cast<size_t>(list.cx) * list.cy, false);
        for (int y = 0; y < list.cy; ++y)
            for (int x = 0; x < list.cx; ++x) {
                // Pixel is not const, hence the cast; the source is only read.
                const BYTE* from = const_cast<Picture&>(whole).Pixel(left + x, y);
                BYTE* to = picture.Pixel(x, y);
                std::copy(from, from + 3, to);
                bool clear = false;
                // A mask colour takes precedence over a mask bitmap. Pixels beyond the edge of a
                // mask smaller than the image stay opaque.
                if (byColour)
                    clear = RGB(from[2], from[1], from[0]) == (maskColour & 0xFFFFFF);
                else if (mask != nullptr && left + x < mask->width && y < mask->height)
                    clear = const_cast<Picture*>(mask)->Pixel(left + x, y)[0] != 0;
                // In a list without ILC_MASK every flag is stored false, whatever mask or colour
                // was passed.
                picture.transparent[static_cast<size_t>(y) * list.cx + x] = list.Masked() && clear;
            }
        list.pictures.push_back(std::move(picture));
    }
    return first;
}

// Draws part of a picture through a memory context: the opaque pixels (all with `opaque`), the transparent
// ones in `fill` unless it is CLR_NONE; with `maskOnly` the mask itself.
BOOL DrawPicture(const Picture& picture, HDC dc, int x, int y, int dx, int dy, bool opaque, COLORREF fill,
                 bool maskOnly)
{
    // The part drawn is clipped to the picture, never stretched; a size of 0 or less means the
    // whole extent.
    const int width = dx > 0 ? std::min(dx, picture.width) : picture.width;
    const int height = dy > 0 ? std::min(dy, picture.height) : picture.height;
    if (width <= 0 || height <= 0) return FALSE;
    // CreateBitmap expects rows padded to 16 bits: a width of 5 is 15 bytes, rounded up to 16.
    const size_t row = ((static_cast<size_t>(width) * 3 + 1) / 2) * 2;
    std::vector<BYTE> colours(row * height), mask(row * height);
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            const size_t at = row * py + 3 * static_cast<size_t>(px);
            // Rows in the picture are picture.width apart, not `width`, which may be smaller when
            // only a part is drawn.
            const bool clear = !opaque && picture.transparent[static_cast<size_t>(py) * picture.width + px];
            const BYTE* p = &picture.bgr[3 * (static_cast<size_t>(py) * picture.width + px)];
            BYTE* c = &colours[at];
            BYTE* m = &mask[at];
            if (maskOnly) {
                c[0] = c[1] = c[2] = clear ? 255 : 0;
                // A zero mask clears the destination, so the black and white of the mask replace
                // whatever was there.
                m[0] = m[1] = m[2] = 0;
            } else if (clear && fill != CLR_NONE) {
                c[0] = GetBValue(fill);
                c[1] = GetGValue(fill);
                c[2] = GetRValue(fill);
                m[0] = m[1] = m[2] = 0;
            } else {
                // Transparent pixels must be black here, because the second blit ORs them over the
                // destination that the first one kept.
                c[0] = clear ? 0 : p[0];
                c[1] = clear ? 0 : p[1];
                c[2] = clear ? 0 : p[2];
                m[0] = m[1] = m[2] = clear ? 255 : 0;
            }
        }
    HBITMAP colourBitmap = CreateBitmap(width, height, 1, 24, colours.data());
    HBITMAP maskBitmap = CreateBitmap(width, height, 1, 24, mask.data());
    HDC memory = CreateCompatibleDC(dc);
    BOOL drawn = FALSE;
    if (colourBitmap != nullptr && maskBitmap != nullptr && memory != nullptr) {
        // Keep what lies under the transparent pixels, then lay the opaque ones over it.
        HGDIOBJ old = SelectObject(memory, maskBitmap);
        // On a destination byte of 0x40, a transparent pixel gives 0x40 & 0xFF = 0x40, then | 0 =
        // 0x40. An opaque 0x90 gives 0x40 & 0 = 0, then | 0x90 = 0x90. The AND must come first, or
        // the colours would mix with the background.
        drawn = BitBlt(dc, x, y, width, height, memory, 0, 0, SRCAND);
        SelectObject(memory, colourBitmap);
        drawn = drawn && BitBlt(dc, x, y, width, height, memory, 0, 0, SRCPAINT);
        // GDI does not delete a bitmap that is still selected into a context, so the old one goes
        // back before the cleanup.
        SelectObject(memory, old);
    }
    if (memory != nullptr) DeleteDC(memory);
    if (colourBitmap != nullptr) DeleteObject(colourBitmap);
    if (maskBitmap != nullptr) DeleteObject(maskBitmap);
    return drawn;
}

} // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int)
{
    if (cx <= 0 || cy <= 0) return nullptr;
    auto list = std::make_shared<ImageList>();
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    // The list is filled in before the lock is taken and becomes reachable only once it is in the
    // map.
    std::lock_guard<std::mutex> lock(Lists().mutex);
    const uintptr_t handle = NewHandle();
    Lists().lists[handle] = list;
    return reinterpret_cast<HIMAGELIST>(handle);
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    std::lock_guard<std::mutex> lock(Lists().mutex);
    // Removes the registry's reference; a call still holding the list from Find finishes with it,
    // and the memory goes with the last reference.
    return Lists().lists.erase(reinterpret_cast<uintptr_t>(list)) > 0 ? TRUE : FALSE;
}

int ImageList_GetImageCount(HIMAGELIST handle)
{
    std::shared_ptr<ImageList> list = Find(handle);
    return list ? static_cast<int>(list->pictures.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy)
{
    std::shared_ptr<ImageList> list = Find(handle);
    if (!list) return FALSE;
    if (cx != nullptr) *cx = list->cx;
    if (cy != nullptr) *cy = list->cy;
    return TRUE;
}

int ImageList_Add(HIMAGELIST handle, HBITMAP image, HBITMAP mask)
{
    std::shared_ptr<ImageList> list = Find(handle);
    Picture whole, maskPicture;
    if (!list || !ReadBitmap(image, &whole)) return -1;
    // A mask that cannot be read counts as none: the pictures are still added, fully opaque.
    const bool hasMask = mask != nullptr && ReadBitmap(mask, &maskPicture);
    return AddPictures(*list, whole, hasMask ? &maskPicture : nullptr, false, 0);
}

int ImageList_AddMasked(HIMAGELIST handle, HBITMAP image, COLORREF maskColour)
{
    std::shared_ptr<ImageList> list = Find(handle);
    Picture whole;
    if (!list || !ReadBitmap(image, &whole)) return -1;
    return AddPictures(*list, whole, nullptr, true, maskColour);
}

int ImageList_ReplaceIcon(HIMAGELIST handle, int index, HICON icon)
{
    std::shared_ptr<ImageList> list = Find(handle);
    std::shared_ptr<Picture> picture = FindIcon(icon);
    // An icon larger than the list's pictures is cropped to its top-left corner; one smaller in
    // either direction is refused.
    if (!list || !picture || picture->width < list->cx || picture->height < list->cy) return -1;
    Picture fitted;
    fitted.width = list->cx;
    fitted.height = list->cy;
    for (int y = 0; y < list->cy; ++y)
        for (int x = 0; x < list->cx; ++x) {
            const BYTE* p = picture->Pixel(x, y);
            fitted.bgr.insert(fitted.bgr.end(), p, p + 3);
            // The icon may be wider than the list, so its flags are indexed by its own width.
            fitted.transparent.push_back(list->Masked() &&
                                         picture->transparent[static_cast<size_t>(y) * picture->width + x]);
        }
    if (index == -1) {
        list->pictures.push_back(std::move(fitted));
        return static_cast<int>(list->pictures.size()) - 1;
    }
    if (index < 0 || index >= static_cast<int>(list->pictures.size())) return -1;
    list->pictures[static_cast<size_t>(index)] = std::move(fitted);
    return index;
}

BOOL ImageList_Remove(HIMAGELIST handle, int index)
{
    std::shared_ptr<ImageList> list = Find(handle);
    if (!list) return FALSE;
    if (index == -1) {
        list->pictures.clear();
        return TRUE;
    }
    if (index < 0 || index >= static_cast<int>(list->pictures.size())) return FALSE;
    // The pictures after `index` move down by one, so indexes a caller kept for them must be
    // adjusted.
    list->pictures.erase(list->pictures.begin() + index);
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST handle, COLORREF colour)
{
    std::shared_ptr<ImageList> list = Find(handle);
    // CLR_NONE is also what a live list without a background returns, so the result alone does not
    // tell a dead list.
    if (!list) return CLR_NONE;
    const COLORREF old = list->background;
    list->background = colour;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST handle)
{
    std::shared_ptr<ImageList> list = Find(handle);
    return list ? list->background : CLR_NONE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style)
{
    return ImageList_DrawEx(list, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

BOOL ImageList_DrawEx(HIMAGELIST handle, int index, HDC dc, int x, int y, int dx, int dy, COLORREF background,
                      COLORREF, UINT style)
{
    std::shared_ptr<ImageList> list = Find(handle);
    if (!list || index < 0 || index >= static_cast<int>(list->pictures.size())) return FALSE;
    // The default is resolved first so that ILD_TRANSPARENT can then override the list's own
    // colour as well as one passed in.
    if (background == CLR_DEFAULT) background = list->background;
    // ILD_TRANSPARENT draws transparently whatever the background colour.
    if (style & ILD_TRANSPARENT) background = CLR_NONE;
    const Picture& picture = list->pictures[static_cast<size_t>(index)];
    // A list without a mask is drawn opaque, so neither the background nor ILD_TRANSPARENT has any
    // effect on it.
    return DrawPicture(picture, dc, x, y, dx, dy, !list->Masked(), background, (style & ILD_MASK) != 0);
}

HICON ImageList_GetIcon(HIMAGELIST handle, int index, UINT)
{
    std::shared_ptr<ImageList> list = Find(handle);
    if (!list || index < 0 || index >= static_cast<int>(list->pictures.size())) return nullptr;
    // The icon is a full copy, so changing or destroying the list later leaves it as it was. The
    // lock is taken only after Find has released it.
    auto icon = std::make_shared<Picture>(list->pictures[static_cast<size_t>(index)]);
    std::lock_guard<std::mutex> lock(Lists().mutex);
    const uintptr_t made = NewHandle();
    Lists().icons[made] = icon;
    return reinterpret_cast<HICON>(made);
}

BOOL DestroyIcon(HICON icon)
{
    std::lock_guard<std::mutex> lock(Lists().mutex);
    return Lists().icons.erase(reinterpret_cast<uintptr_t>(icon)) > 0 ? TRUE : FALSE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT flags)
{
    std::shared_ptr<Picture> picture = FindIcon(icon);
    if (!picture) return FALSE;
    // No opaque flag is needed: an icon from a list without a mask has no transparent pixels. The
    // mask is drawn only when DI_MASK is given without DI_IMAGE.
    return DrawPicture(*picture, dc, x, y, cx, cy, false, CLR_NONE, (flags & DI_NORMAL) == DI_MASK);
}

BOOL GetIconSize(HICON icon, int* cx, int* cy)
{
    std::shared_ptr<Picture> picture = FindIcon(icon);
    if (!picture) return FALSE;
    if (cx != nullptr) *cx = picture->width;
    if (cy != nullptr) *cy = picture->height;
    return TRUE;
}

// ---- The drag image ----

BOOL ImageList_BeginDrag(HIMAGELIST handle, int index, int hotX, int hotY)
{
    std::shared_ptr<ImageList> list = Find(handle);
    if (!list || index < 0 || index >= static_cast<int>(list->pictures.size())) return FALSE;
    // Any earlier drag ends only once the arguments have proved good, so a failed call leaves it
    // running. `list` stays valid even if `handle` was that drag's own list. This call,
    // ImageList_Create and Find each take the mutex, so they must run before it is locked below.
    ImageList_EndDrag();
    HIMAGELIST copy = ImageList_Create(list->cx, list->cy, list->flags, 1, 0);
    std::shared_ptr<ImageList> copied = Find(copy);
    copied->background = list->background;
    copied->pictures.push_back(list->pictures[static_cast<size_t>(index)]);
    std::lock_guard<std::mutex> lock(Lists().mutex);
    // The new drag starts neither entered nor shown, at (0, 0), until ImageList_DragEnter places
    // it.
    Lists().drag = DragState{copy, POINT{hotX, hotY}, POINT{0, 0}, nullptr, false, false};
    return TRUE;
}

BOOL ImageList_DragEnter(HWND lock, int x, int y)
{
    std::lock_guard<std::mutex> guard(Lists().mutex);
    DragState& drag = Lists().drag;
    if (drag.list == nullptr) return FALSE;
    drag.lock = lock;
    drag.point = POINT{x, y};
    drag.entered = true;
    drag.shown = true;
    return TRUE;
}

BOOL ImageList_DragMove(int x, int y)
{
    std::lock_guard<std::mutex> guard(Lists().mutex);
    DragState& drag = Lists().drag;
    if (drag.list == nullptr) return FALSE;
    // The position is recorded even while the image is hidden or not yet entered.
    drag.point = POINT{x, y};
    return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL show)
{
    std::lock_guard<std::mutex> guard(Lists().mutex);
    DragState& drag = Lists().drag;
    // Showing or hiding needs a drag that has entered; after ImageList_DragLeave it fails until
    // the next ImageList_DragEnter.
    if (drag.list == nullptr || !drag.entered) return FALSE;
    drag.shown = show != FALSE;
    return TRUE;
}

BOOL ImageList_DragLeave(HWND)
{
    std::lock_guard<std::mutex> guard(Lists().mutex);
    DragState& drag = Lists().drag;
    // The picture, hot spot and last position are kept, so the same drag can enter again. Succeeds
    // even when no drag is under way.
    drag.entered = false;
    drag.shown = false;
    return TRUE;
}

void ImageList_EndDrag()
{
    // The handle is taken out and the state reset under the lock, but the list is destroyed after
    // the inner block, since ImageList_Destroy locks the same mutex. With no drag under way this
    // does nothing more than reset the state.
    HIMAGELIST list = nullptr;
    {
        std::lock_guard<std::mutex> guard(Lists().mutex);
        list = Lists().drag.list;
        Lists().drag = DragState{};
    }
    if (list != nullptr) ImageList_Destroy(list);
}

HIMAGELIST ImageList_GetDragImage(POINT* point, POINT* hotSpot)
{
    std::lock_guard<std::mutex> guard(Lists().mutex);
    const DragState& drag = Lists().drag;
    // With no drag under way both points read (0, 0), because ImageList_EndDrag resets the whole
    // state.
    if (point != nullptr) *point = drag.point;
    if (hotSpot != nullptr) *hotSpot = drag.hot;
    return drag.list;
}

BOOL ImageList_DragShowing()
{
    std::lock_guard<std::mutex> guard(Lists().mutex);
    return Lists().drag.shown ? TRUE : FALSE;
}
