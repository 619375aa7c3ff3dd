// Drawing: fills, lines, rectangles, edges, focus rectangles and block
// transfers, by the pixel rules gdi.h states.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/win32/gdi.h"
#include "platform/win32/gdi_internal.h"

using namespace win32_internal::gdi;

namespace {

// Calls plot(x, y) for each pixel of the line from (x0, y0) to (x1, y1), the end left out: step i along the
// longer axis, round(i * shorter / longer) steps (halves up) along the other.
template <typename Plot>
void WalkLine(LONG x0, LONG y0, LONG x1, LONG y1, Plot plot)
{
    // Widened to 64 bits before subtracting, since the difference of two LONGs can exceed a LONG.
    const int64_t dx = static_cast<int64_t>(x1) - x0, dy = static_cast<int64_t>(y1) - y0;
    const int64_t ax = std::llabs(dx), ay = std::llabs(dy);
    const int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    // Equal end points give n = 0, so the loop never runs and the divisions by 2 * ax or 2 * ay
    // never see a zero.
    const int64_t n = std::max(ax, ay);
    for (int64_t i = 0; i < n; ++i) {
        // From (0, 0) to (4, 2), y is (4i + 4) / 8, which plots (0, 0), (1, 1), (2, 1), (3, 2).
        // The sign is applied after the rounding, so a half step goes away from the start in
        // either direction.
        if (ax >= ay)
            plot(static_cast<LONG>(x0 + sx * i), static_cast<LONG>(y0 + sy * ((2 * i * ay + ax) / (2 * ax))));
        else
            plot(static_cast<LONG>(x0 + sx * ((2 * i * ax + ay) / (2 * ay))), static_cast<LONG>(y0 + sy * i));
    }
}

// Sets one pixel of a pen's line: a width x width square for a wide pen.
void Stamp(Pixels& pixels, const Pen& pen, LONG x, LONG y)
{
    // Widths of 0 and 1 both draw a single pixel, bounds-checked here before the Set.
    if (pen.width <= 1) {
        if (pixels.Inside(x, y)) pixels.Set(x, y, Plain(pen.colour));
        return;
    }
    // Width 3 at x = 10 covers 9 to 11. An even width has its extra pixel on the left and top:
    // width 2 covers 9 and 10.
    const LONG left = x - pen.width / 2, top = y - pen.width / 2;
    pixels.Fill(RECT{left, top, left + pen.width, top + pen.width}, Plain(pen.colour));
}

// Gives null both for a pen that is not found and for a PS_NULL pen, so callers have one test for
// "no outline". The result points into the found object rather than to a copy.
const Pen* PenOf(Gdi& gdi, const Context& context)
{
    const Object* pen = gdi.Find(context.pen, Kind::pen);
    return pen != nullptr && pen->pen.style != PS_NULL ? &pen->pen : nullptr;
}

// One operation of a block transfer on a source and a destination colour.
bool Combine(DWORD rop, COLORREF source, COLORREF destination, COLORREF* out)
{
    // An unsupported code leaves *out untouched and returns false; Transfer relies on that result
    // to reject the code before it touches any pixel.
    switch (rop) {
    case SRCCOPY: *out = source; return true;
    case SRCPAINT: *out = source | destination; return true;
    case SRCAND: *out = source & destination; return true;
    case SRCINVERT: *out = source ^ destination; return true;
    // The mask clears the top byte that the complement would otherwise set in the COLORREF.
    case NOTSRCCOPY: *out = ~source & 0xFFFFFF; return true;
    case DSTINVERT: *out = ~destination & 0xFFFFFF; return true;
    case BLACKNESS: *out = 0; return true;
    case WHITENESS: *out = 0xFFFFFF; return true;
    default: return false;
    }
}

// For these three operations Transfer never looks at the source context, so the caller's source
// handle does not matter.
bool NeedsSource(DWORD rop) { return rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS; }

// Maps destination offsets to source offsets for a transfer: identity, or the stretch's centre sampling.
using SourceIndex = LONG (*)(LONG d, LONG destinationSize, LONG sourceSize);

LONG Same(LONG d, LONG, LONG) { return d; }
LONG Sampled(LONG d, LONG destinationSize, LONG sourceSize)
{
    // Samples at the middle of each destination pixel. Shrinking 4 to 2 reads offsets 1 and 3;
    // enlarging 2 to 4 reads 0, 0, 1, 1. For d below destinationSize the result stays below
    // sourceSize, and 64-bit products keep large sizes from overflowing.
    return static_cast<LONG>((2 * static_cast<int64_t>(d) + 1) * sourceSize / (2 * static_cast<int64_t>(destinationSize)));
}

// A block transfer: for each destination pixel of (x, y, width, height), the source pixel at
// (sx + index(dx), sy + index(dy)); pixels whose source or destination lies outside their target stay.
BOOL Transfer(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, DWORD rop,
              SourceIndex index)
{
    COLORREF probe = 0;
    // A trial Combine on dummy colours validates rop up front, so the result of the later call can
    // be ignored. Zero sizes pass this test: the contexts are still checked, then nothing is drawn
    // and the result is TRUE.
    if (!Combine(rop, 0, 0, &probe) || width < 0 || height < 0 || sw < 0 || sh < 0) return FALSE;
    const bool needsSource = NeedsSource(rop);
    SIZE client{0, 0}, sourceClient{0, 0};
    if (!ClientSizeOf(dc, &client)) return FALSE;
    if (needsSource && !ClientSizeOf(source, &sourceClient)) return FALSE;
    Gdi& gdi = State();
    // Both client sizes are fetched before this point. The mutex is not recursive, so code below
    // must not call anything that locks it again, such as MoveToEx.
    std::lock_guard<std::mutex> lock(gdi.mutex);
    Context* context = nullptr;
    Context* sourceContext = nullptr;
    Pixels target, from;
    if (!TargetOf(gdi, reinterpret_cast<uintptr_t>(dc), client, &context, &target)) return FALSE;
    if (needsSource && !TargetOf(gdi, reinterpret_cast<uintptr_t>(source), sourceClient, &sourceContext, &from))
        return FALSE;
    // Read first: source and destination may be the same pixels.
    std::vector<COLORREF> read(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // Marks the pixels that may be written. Without a source all of them start as present; with
    // one, only those whose source pixel was inside get marked in the loop below.
    std::vector<char> present(read.size(), needsSource ? 0 : 1);
    if (needsSource) {
        for (LONG dy = 0; dy < height; ++dy) {
            const LONG syy = sy + index(dy, height, sh);
            for (LONG dx = 0; dx < width; ++dx) {
                const LONG sxx = sx + index(dx, width, sw);
                if (!from.Inside(sxx, syy)) continue;
                // Row-major position, computed the same way in the writing pass so that both
                // passes agree on each pixel.
                const size_t at = static_cast<size_t>(dy) * width + dx;
                read[at] = from.Get(sxx, syy);
                present[at] = 1;
            }
        }
    }
    // The second pass writes only after all source pixels are in the buffer. With an overlapping
    // copy, such as a scroll by one row, a single pass could read pixels it had already
    // overwritten.
    for (LONG dy = 0; dy < height; ++dy) {
        for (LONG dx = 0; dx < width; ++dx) {
            const size_t at = static_cast<size_t>(dy) * width + dx;
            if (!present[at] || !target.Inside(x + dx, y + dy)) continue;
            COLORREF out = 0;
            Combine(rop, read[at], target.Get(x + dx, y + dy), &out);
            target.Set(x + dx, y + dy, out);
        }
    }
    return TRUE;
}

} // namespace

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (rect == nullptr) return 0;
    return WithTarget(dc, [&](Gdi& gdi, Context&, Pixels& pixels) {
        COLORREF colour = 0;
        bool isNull = false;
        if (!BrushColour(gdi, brush, &colour, &isNull)) return false;
        // A null brush paints nothing but still counts as success; only a brush BrushColour cannot
        // resolve makes the call fail.
        if (!isNull) pixels.Fill(*rect, colour);
        return true;
    });
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (rect == nullptr) return 0;
    const RECT r = *rect;
    return WithTarget(dc, [&](Gdi& gdi, Context&, Pixels& pixels) {
        COLORREF colour = 0;
        bool isNull = false;
        if (!BrushColour(gdi, brush, &colour, &isNull)) return false;
        // An empty or inverted rectangle is a success with nothing drawn, but the brush has
        // already been checked by then.
        if (isNull || r.right <= r.left || r.bottom <= r.top) return true;
        // Four one-pixel strips just inside the rectangle. They overlap at the corners, which is
        // harmless because all have the same colour.
        pixels.Fill(RECT{r.left, r.top, r.right, r.top + 1}, colour);
        pixels.Fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, colour);
        pixels.Fill(RECT{r.left, r.top, r.left + 1, r.bottom}, colour);
        pixels.Fill(RECT{r.right - 1, r.top, r.right, r.bottom}, colour);
        return true;
    });
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old)
{
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    Object* object = gdi.Find(dc, Kind::context);
    if (object == nullptr) return FALSE;
    // The old position must be handed out before the next line replaces it; both happen under one
    // lock, so no other thread's move can fall between them.
    if (old != nullptr) *old = object->context.position;
    object->context.position = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, LPPOINT point)
{
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    Object* object = gdi.Find(dc, Kind::context);
    // Unlike the optional pointer of MoveToEx, a null point is a failure here.
    if (object == nullptr || point == nullptr) return FALSE;
    *point = object->context.position;
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
    return WithTarget(dc, [&](Gdi& gdi, Context& context, Pixels& pixels) {
        // Without a visible pen nothing is drawn, yet the position below still moves.
        if (const Pen* pen = PenOf(gdi, context))
            WalkLine(context.position.x, context.position.y, x, y,
                     [&](LONG px, LONG py) { Stamp(pixels, *pen, px, py); });
        // Updated only after the walk, which starts from the old position. The end pixel was left
        // out, so a following LineTo draws it as its own first pixel.
        context.position = POINT{x, y};
        return true;
    });
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    // Corners may come in any order; everything below assumes left <= right and top <= bottom.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return WithTarget(dc, [&](Gdi& gdi, Context& context, Pixels& pixels) {
        COLORREF colour = 0;
        bool isNull = true;
        // A brush that cannot be resolved is treated as a null one, so the outline is still drawn.
        if (!BrushColour(gdi, reinterpret_cast<HBRUSH>(context.brush), &colour, &isNull)) isNull = true;
        const Pen* pen = PenOf(gdi, context);
        if (right - left < 1 || bottom - top < 1) return true;
        if (pen == nullptr) {
            // Without a pen the fill stops one pixel short on the right and bottom: (0, 0, 10, 10)
            // fills 0 to 8 on both axes.
            if (!isNull) pixels.Fill(RECT{left, top, right - 1, bottom - 1}, colour);
            return true;
        }
        // Filled before the outline, so that a wide pen, which reaches inwards, lies on top of the
        // interior.
        if (!isNull) pixels.Fill(RECT{left + 1, top + 1, right - 1, bottom - 1}, colour);
        // Corner pixels in clockwise order, hence the right - 1 and bottom - 1. Each side omits
        // its end and the next side starts there, so a 10 x 10 outline visits 4 * 9 = 36 pixels,
        // each once.
        const POINT corners[] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}};
        for (int i = 0; i < 4; ++i) {
            const POINT a = corners[i], b = corners[(i + 1) % 4];
            WalkLine(a.x, a.y, b.x, b.y, [&](LONG px, LONG py) { Stamp(pixels, *pen, px, py); });
        }
        // A single pixel has no outline to walk around.
        if (right - left == 1 && bottom - top == 1) Stamp(pixels, *pen, corners[2].x, corners[2].y);
        return true;
    });
}

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags)
{
    if (rect == nullptr || (flags & ~(BF_RECT | BF_MIDDLE | BF_ADJUST)) != 0) return FALSE;
    if ((edge & ~0xFu) != 0) return FALSE;
    // Raised and sunken exclude each other within the outer ring and within the inner one; asking
    // for both is refused before anything is drawn.
    const bool bothOuter = (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) == (BDR_RAISEDOUTER | BDR_SUNKENOUTER);
    const bool bothInner = (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) == (BDR_RAISEDINNER | BDR_SUNKENINNER);
    if (bothOuter || bothInner) return FALSE;
    struct Ring {
        COLORREF topLeft, bottomRight;
    };
    // Outer rings must be pushed before inner ones, because the drawing loop works inwards through
    // this list.
    std::vector<Ring> rings;
    if (edge & BDR_RAISEDOUTER) rings.push_back({GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW)});
    if (edge & BDR_SUNKENOUTER) rings.push_back({GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT)});
    if (edge & BDR_RAISEDINNER) rings.push_back({GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW)});
    if (edge & BDR_SUNKENINNER) rings.push_back({GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT)});
    // Drawing shrinks this copy; the caller's rectangle changes only at the end, after success and
    // with BF_ADJUST.
    RECT area = *rect;
    const BOOL drawn = WithTarget(dc, [&](Gdi&, Context&, Pixels& pixels) {
        for (const Ring& ring : rings) {
            if (area.right <= area.left || area.bottom <= area.top) break;
            // The order decides the shared corners: right and bottom are filled last, so the
            // top-right and bottom-left pixels take the bottomRight colour when all sides are
            // drawn.
            if (flags & BF_LEFT) pixels.Fill(RECT{area.left, area.top, area.left + 1, area.bottom}, ring.topLeft);
            if (flags & BF_TOP) pixels.Fill(RECT{area.left, area.top, area.right, area.top + 1}, ring.topLeft);
            if (flags & BF_RIGHT)
                pixels.Fill(RECT{area.right - 1, area.top, area.right, area.bottom}, ring.bottomRight);
            if (flags & BF_BOTTOM)
                pixels.Fill(RECT{area.left, area.bottom - 1, area.right, area.bottom}, ring.bottomRight);
            // Only the sides asked for move inwards. Two rings with BF_RECT turn (0, 0, 20, 10)
            // into (2, 2, 18, 8), which is what BF_MIDDLE fills and BF_ADJUST returns.
            if (flags & BF_LEFT) ++area.left;
            if (flags & BF_TOP) ++area.top;
            if (flags & BF_RIGHT) --area.right;
            if (flags & BF_BOTTOM) --area.bottom;
        }
        if (flags & BF_MIDDLE) pixels.Fill(area, GetSysColor(COLOR_BTNFACE));
        return true;
    });
    if (drawn && (flags & BF_ADJUST)) *rect = area;
    return drawn;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect)
{
    if (rect == nullptr) return FALSE;
    const RECT r = *rect;
    return WithTarget(dc, [&](Gdi&, Context&, Pixels& pixels) {
        if (r.right <= r.left || r.bottom <= r.top) return true;
        auto invert = [&pixels](LONG x, LONG y) {
            // Inverts every other pixel in a checkerboard. The test uses target coordinates, not
            // offsets in the rectangle, and also holds for negative sums. XOR with 0xFFFFFF undoes
            // itself when repeated.
            if ((x + y) % 2 == 0 && pixels.Inside(x, y)) pixels.Set(x, y, pixels.Get(x, y) ^ 0xFFFFFF);
        };
        // Each pixel of the outline once, so that two draws cancel.
        for (LONG x = r.left; x < r.right; ++x) {
            invert(x, r.top);
            // In a rectangle one pixel high the top and bottom rows are the same; inverting both
            // would erase the outline.
            if (r.bottom - 1 > r.top) invert(x, r.bottom - 1);
        }
        // The rows above already covered the corners, so the columns skip the first and last row.
        for (LONG y = r.top + 1; y < r.bottom - 1; ++y) {
            invert(r.left, y);
            if (r.right - 1 > r.left) invert(r.right - 1, y);
        }
        return true;
    });
}

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop)
{
    return Transfer(dc, x, y, width, height, source, sx, sy, width, height, rop, Same);
}

BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, DWORD rop)
{
    // Transfer itself refuses only negative sizes, so zero is excluded here. Negative sizes do not
    // mirror the image; they fail.
    if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0) return FALSE;
    return Transfer(dc, x, y, width, height, source, sx, sy, sw, sh, rop, Sampled);
}

namespace {

// The classic 7 x 7 check mark, row by row from the top.
constexpr const char* checkMark[7] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};
// Two rings of 1 pixel on each side leave a 9 x 9 interior, in which the 7 x 7 mark has a margin
// of 1: 3 + 7 + 3 = 13.
constexpr LONG checkBox = 13;
// RadioPart has this size built in as the 11 in its centre formula, so the two must change
// together.
constexpr LONG radioSize = 12;

COLORREF Sys(int index) { return GetSysColor(index); }

// The ring a pixel of the 12 x 12 radio disc falls in: 0 outer, 1 inner, 2 inside, 3 the dot, -1 outside; by
// its distance from the disc's centre (5.5, 5.5), in quarter pixels squared to stay in integers.
int RadioPart(LONG x, LONG y)
{
    const LONG dx = 2 * x - 11, dy = 2 * y - 11; // twice the offset from the centre
    const LONG d = dx * dx + dy * dy;            // four times the squared distance
    // The limits are four times the squared radii 6, 5, 4 and 2, tested from the outside in. Pixel
    // (0, 0) gives 242 and is outside; along row 5, x = 0 gives 122 (outer), 1 gives 82 (inner), 2
    // gives 50 (inside) and 4 gives 10 (the dot).
    if (d > 4 * 36) return -1;
    if (d > 4 * 25) return 0;
    if (d > 4 * 16) return 1;
    if (d > 4 * 4) return 2;
    return 3;
}

void DrawCheckBox(Pixels& pixels, const RECT& r, UINT state)
{
    const bool inactive = (state & DFCS_INACTIVE) != 0;
    // A checked three-state box shows the third state: a grey mark on the button face instead of a
    // dark one on the window colour.
    const bool indeterminate = (state & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED);
    const bool faceInside = inactive || indeterminate || (state & DFCS_PUSHED);
    // The box has a fixed size at the top left of r; the right and bottom of r are not used.
    const RECT box{r.left, r.top, r.left + checkBox, r.top + checkBox};
    const COLORREF rings[2][2] = {{Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT)},
                                  {Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT)}};
    RECT area = box;
    // Outer ring first, then the inner one on the shrunk area. The second colour is filled last
    // and so owns the top-right and bottom-left corners.
    for (const auto& ring : rings) {
        pixels.Fill(RECT{area.left, area.top, area.right, area.top + 1}, ring[0]);
        pixels.Fill(RECT{area.left, area.top, area.left + 1, area.bottom}, ring[0]);
        pixels.Fill(RECT{area.right - 1, area.top, area.right, area.bottom}, ring[1]);
        pixels.Fill(RECT{area.left, area.bottom - 1, area.right, area.bottom}, ring[1]);
        area = RECT{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
    }
    pixels.Fill(area, Sys(faceInside ? COLOR_BTNFACE : COLOR_WINDOW));
    if (!(state & DFCS_CHECKED)) return;
    const COLORREF mark = Sys(inactive || indeterminate ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
    for (LONG y = 0; y < 7; ++y)
        for (LONG x = 0; x < 7; ++x)
            if (checkMark[y][x] == '#' && pixels.Inside(box.left + 3 + x, box.top + 3 + y))
                pixels.Set(box.left + 3 + x, box.top + 3 + y, mark);
}

void DrawRadio(Pixels& pixels, const RECT& r, UINT state)
{
    const bool inactive = (state & DFCS_INACTIVE) != 0;
    const COLORREF inside = Sys(inactive || (state & DFCS_PUSHED) ? COLOR_BTNFACE : COLOR_WINDOW);
    // An unchecked button gives the dot the inside colour, which makes it vanish without a
    // separate case.
    const COLORREF dot = (state & DFCS_CHECKED) ? Sys(inactive ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT) : inside;
    for (LONG y = 0; y < radioSize; ++y)
        for (LONG x = 0; x < radioSize; ++x) {
            const int part = RadioPart(x, y);
            if (part < 0 || !pixels.Inside(r.left + x, r.top + y)) continue;
            // Splits the disc along its rising diagonal for the light from the upper left; pixels
            // with x + y = 11 count as lower right.
            const bool upperLeft = x + y < radioSize - 1;
            COLORREF colour = inside;
            if (part == 0) colour = Sys(upperLeft ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
            if (part == 1) colour = Sys(upperLeft ? COLOR_3DDKSHADOW : COLOR_3DLIGHT);
            if (part == 3) colour = dot;
            pixels.Set(r.left + x, r.top + y, colour);
        }
}

// A solid triangle of `base` (odd) pixels pointing along `direction`, its base centred in the rectangle.
void DrawArrow(Pixels& pixels, const RECT& r, UINT direction, COLORREF colour, LONG shift)
{
    const LONG width = r.right - r.left, height = r.bottom - r.top;
    LONG base = std::min(width, height) / 2;
    // An odd base lets the one-pixel tip sit exactly over its middle. A smaller side below 2 ends
    // up with no base and draws nothing.
    if (base % 2 == 0) --base;
    if (base < 1) return;
    // In a 16 x 16 rectangle base goes from 8 to 7 and depth is 4, giving rows of 1, 3, 5 and 7
    // pixels.
    const LONG depth = (base + 1) / 2;
    const bool vertical = direction == DFCS_SCROLLUP || direction == DFCS_SCROLLDOWN;
    // The bounding box of the triangle is base x depth when vertical and depth x base otherwise.
    // The shift moves it right and down alike.
    const LONG cx = r.left + (width - (vertical ? base : depth)) / 2 + shift;
    const LONG cy = r.top + (height - (vertical ? depth : base)) / 2 + shift;
    for (LONG row = 0; row < depth; ++row) {
        // Row 0 is the tip: one pixel; each row further from it two more.
        const LONG half = row;
        const LONG across = base / 2;
        for (LONG k = across - half; k <= across + half; ++k) {
            LONG x = 0, y = 0;
            // Rows count from the tip, so up and left run forwards from cy or cx, while down and
            // right run backwards from the far end.
            switch (direction) {
            case DFCS_SCROLLUP: x = cx + k, y = cy + row; break;
            case DFCS_SCROLLDOWN: x = cx + k, y = cy + depth - 1 - row; break;
            case DFCS_SCROLLLEFT: x = cx + row, y = cy + k; break;
            default: x = cx + depth - 1 - row, y = cy + k; break;
            }
            if (pixels.Inside(x, y)) pixels.Set(x, y, colour);
        }
    }
}

} // namespace

BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state)
{
    if (rect == nullptr || (state & ~0x07FFu) != 0) return FALSE;
    // The low byte selects the control's shape; the bits above it, up to 0x0400, are modifiers
    // such as pushed or checked.
    const UINT kind = state & 0xFF;
    if (type == DFC_BUTTON) {
        if (kind != DFCS_BUTTONCHECK && kind != DFCS_BUTTONRADIO && kind != DFCS_BUTTON3STATE &&
            kind != DFCS_BUTTONPUSH)
            return FALSE;
        if (kind == DFCS_BUTTONPUSH) {
            RECT face = *rect;
            return DrawEdge(dc, &face, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
        }
        const RECT r = *rect;
        return WithTarget(dc, [&](Gdi&, Context&, Pixels& pixels) {
            if (kind == DFCS_BUTTONRADIO)
                DrawRadio(pixels, r, state);
            else
                DrawCheckBox(pixels, r, state);
            return true;
        });
    }
    if (type == DFC_MENU) {
        if (kind != DFCS_MENUCHECK) return FALSE;
        // Centres the 7 x 7 mark: a rectangle from 0 to 13 puts it at 3. Only the mark's own
        // pixels are set, so the background shows through.
        const LONG left = (rect->left + rect->right - 7) / 2, top = (rect->top + rect->bottom - 7) / 2;
        return WithTarget(dc, [&](Gdi&, Context&, Pixels& pixels) {
            for (LONG y = 0; y < 7; ++y)
                for (LONG x = 0; x < 7; ++x)
                    if (checkMark[y][x] == '#' && pixels.Inside(left + x, top + y))
                        pixels.Set(left + x, top + y, Sys(COLOR_BTNTEXT));
            return true;
        });
    }
    if (type == DFC_SCROLL) {
        // A combo box button is drawn with the same arrow as scroll-down. The four directions are
        // the values 0 to 3, so one comparison rejects the rest.
        const UINT direction = kind == DFCS_SCROLLCOMBOBOX ? DFCS_SCROLLDOWN : kind;
        if (direction > DFCS_SCROLLRIGHT) return FALSE;
        RECT face = *rect;
        // The face must come first, since its BF_MIDDLE fill would cover the arrow.
        if (!DrawEdge(dc, &face, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE)) return FALSE;
        const RECT r = *rect;
        const COLORREF colour = Sys((state & DFCS_INACTIVE) ? COLOR_BTNSHADOW : COLOR_BTNTEXT);
        return WithTarget(dc, [&](Gdi&, Context&, Pixels& pixels) {
            // A pushed button moves its arrow one pixel right and down, in step with the sunken
            // edge.
            DrawArrow(pixels, r, direction, colour, (state & DFCS_PUSHED) ? 1 : 0);
            return true;
        });
    }
    return FALSE;
}
