// Device contexts and DIB sections: handles that name live objects only, and
// sections laid out as their header says.

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <vector>
#include <ostream>
#include <utility>

#include "platform/win32/gdi.h"
#include "platform/win32/windows.h"
#include "picture_support.h"

namespace {

// A header with room for a full colour table after it, as callers of sections up to 8 bits provide.
struct InfoWithColours {
    // The header has to stay first and the colours right behind it: Info() reads the struct as a
    // BITMAPINFO, whose colour table starts at byte 40, just past the header.
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD colours[256];
    // The pointer is a view of this object, so it is good only while the object lives; the tests
    // below keep the struct in a variable across the call.
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

// A positive height asks for rows stored bottom-up, a negative one for top-down. The colour table,
// biClrUsed and biSizeImage stay zero, so a caller wanting colours fills in both the entries and
// their count.
InfoWithColours Header(LONG width, LONG height, WORD bpp)
{
    InfoWithColours info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bpp;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Two kinds of context are played against each other: one taken from a window and one from the
// screen. The refused calls come first, then the same handles are released, and the drawing calls
// are repeated on the dead one.
TEST(DeviceContext, IsReleasedOnceAndOnlyByItsWindowAndDeadOnesFailEveryCall)
{
    HWND window = CreateWindowExW(0, L"Static", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(uintptr_t(0x1234))), nullptr) << "no window, no context";
    // A null window asks for the screen's context. It has to be released with null again, as the
    // wrong pairing below shows.
    HDC dc = GetDC(window), other = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_NE(dc, other);
    // A refused release must leave the context alive: the fill a few lines down still draws
    // through it, and the proper release then returns 1.
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0) << "not taken from that window";
    EXPECT_EQ(DeleteDC(dc), FALSE) << "a window's context is released, not deleted";
    EXPECT_EQ(DeleteObject(other), FALSE) << "a device context is no object to delete";
    const RECT all{0, 0, 10, 10};
    // Windows takes a system colour index plus one in place of a brush handle; the added one keeps
    // index 0 from looking like a null brush.
    EXPECT_NE(FillRect(dc, &all, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)), 0);
    EXPECT_EQ(FillRect(other, &all, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)), 0) << "the screen draws nothing";
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    EXPECT_EQ(ReleaseDC(window, dc), 0) << "already released";
    EXPECT_EQ(ReleaseDC(nullptr, other), 1);
    // A released context fails whatever is asked of it.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    // A sound 2 x 2 header, so that only the released context can make the section below fail.
    const InfoWithColours info = Header(2, 2, 24);
    // Starts out non-null, so the check after the call proves that a failure writes null rather
    // than leaving the pointer untouched.
    void* bits = reinterpret_cast<void*>(1);
    SIZE extent{};
    EXPECT_EQ(CreateDIBSection(dc, info.Info(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(SelectObject(dc, pen), nullptr);
    EXPECT_EQ(LineTo(dc, 5, 5), FALSE);
    EXPECT_EQ(FillRect(dc, &all, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)), 0);
    // Zero would not do as the failure value here, since it is also the colour black; CLR_INVALID
    // cannot be mistaken for a previous colour.
    EXPECT_EQ(SetBkColor(dc, 0), CLR_INVALID);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), 0);
    EXPECT_EQ(GetTextExtentPoint32W(dc, L"a", 1, &extent), FALSE);
    EXPECT_EQ(CreateCompatibleDC(dc), nullptr);
    // A context whose window has gone draws nothing.
    HDC orphan = GetDC(window);
    // The context is taken before the window goes, so it outlives its window: fills fail from here
    // on, yet it must still be handed back, and releasing it under the dead window's handle
    // returns 1.
    DestroyWindow(window);
    EXPECT_EQ(FillRect(orphan, &all, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)), 0);
    EXPECT_EQ(ReleaseDC(window, orphan), 1);
    // Succeeds because the earlier attempt to select the pen into the dead context failed and left
    // it selected nowhere.
    EXPECT_EQ(DeleteObject(pen), TRUE);
}

// Each kind goes through the same cycle: select the first object, replace it by the second,
// restore the initial one, then delete the second. The first objects survive the loop and are used
// afterwards for the rules on contexts.
TEST(GdiObjects, SelectingGivesBackThePreviousOfEachKindAndDeletedObjectsFail)
{
    HDC dc = CreateCompatibleDC(nullptr), second = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    struct Kind {
        const char* what;
        HGDIOBJ first, second;
        // Null means that the initial object is not compared with a known handle, only required to
        // exist; that is the bitmap's case.
        HGDIOBJ initial; // what a new context holds
    };
    LOGFONTW bold{};
    // A negative height asks for the height of the characters, a positive one for that of the
    // whole cell.
    bold.lfHeight = -14;
    bold.lfWeight = FW_BOLD;
    // The order matters: the code after the loop takes the pen as entry 0 and the bitmap as entry
    // 3.
    const Kind kinds[] = {
        {"pen", CreatePen(PS_SOLID, 1, RGB(1, 2, 3)), CreatePen(PS_NULL, 1, 0), GetStockObject(BLACK_PEN)},
        {"brush", CreateSolidBrush(RGB(4, 5, 6)), CreateSolidBrush(RGB(7, 8, 9)), GetStockObject(WHITE_BRUSH)},
        {"font", CreateFontIndirectW(&bold), CreateFontIndirectW(&bold), GetStockObject(DEFAULT_GUI_FONT)},
        {"bitmap", CreateCompatibleBitmap(dc, 4, 4), CreateBitmap(2, 2, 1, 1, nullptr), nullptr},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        ASSERT_NE(k.first, nullptr);
        ASSERT_NE(k.second, nullptr);
        // Kept so that it can go back in later; without that the second object would stay selected
        // and could not be deleted.
        HGDIOBJ initial = SelectObject(dc, k.first);
        ASSERT_NE(initial, nullptr);
        if (k.initial != nullptr) {
            EXPECT_EQ(initial, k.initial);
        }
        // The return value is the object being pushed out, so from here on the first one is free
        // and the second is held.
        EXPECT_EQ(SelectObject(dc, k.second), k.first);
        EXPECT_EQ(DeleteObject(k.second), FALSE) << "still selected";
        // With a null buffer GetObjectW only returns the size it would need, which makes it a
        // cheap test of whether a handle is still live.
        EXPECT_NE(GetObjectW(k.second, 0, nullptr), 0) << "and still there";
        EXPECT_EQ(SelectObject(dc, initial), k.second);
        EXPECT_EQ(DeleteObject(k.second), TRUE);
        EXPECT_EQ(DeleteObject(k.second), FALSE) << "deleted already";
        EXPECT_EQ(SelectObject(dc, k.second), nullptr) << "a deleted object is not selected";
        EXPECT_EQ(GetObjectW(k.second, 0, nullptr), 0);
    }
    // A bitmap sits in one memory context at a time, never in a window's.
    HGDIOBJ bitmap = kinds[3].first;
    // From here the bitmap is held by dc, which is what makes the next two selections fail.
    HGDIOBJ defaultBitmap = SelectObject(dc, bitmap);
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(SelectObject(screen, bitmap), nullptr);
    ReleaseDC(nullptr, screen);
    // Still refused: the two failed selections have not taken the bitmap out of dc.
    EXPECT_EQ(DeleteObject(bitmap), FALSE);
    // Deleting the context selects its objects out.
    SelectObject(dc, kinds[0].first);
    // At this point dc holds both the first pen and the bitmap. Deleting it must let go of both,
    // or their deletion at the end of the test would fail.
    EXPECT_EQ(DeleteDC(dc), TRUE);
    EXPECT_EQ(DeleteDC(dc), FALSE);
    EXPECT_NE(SelectObject(second, bitmap), nullptr) << "free again once its context went";
    // Pushes the bitmap out of the second context by putting in the one dc began with; while
    // selected, the bitmap could not be deleted by the loop that follows.
    SelectObject(second, defaultBitmap);
    for (const Kind& k : kinds) EXPECT_EQ(DeleteObject(k.first), TRUE) << k.what;
    // Stock objects are never deleted.
    EXPECT_EQ(DeleteObject(GetStockObject(BLACK_PEN)), TRUE);
    // The deletion just above reported success, yet the pen can still be selected: for stock
    // objects it succeeds without doing anything.
    EXPECT_NE(SelectObject(second, GetStockObject(BLACK_PEN)), nullptr);
    EXPECT_EQ(CreatePen(7, 1, 0), nullptr) << "styles other than solid and null are refused";
    DeleteDC(second);
}

TEST(GdiObjects, DescribeThemselves)
{
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(10, 20, 30));
    // PALETTERGB sets the top byte to 2 on top of the three colour bytes, so the comparison below
    // also shows that this byte is not stripped.
    HBRUSH brush = CreateSolidBrush(PALETTERGB(40, 50, 60));
    LOGFONTW asked{};
    asked.lfHeight = 16;
    asked.lfWeight = FW_BOLD;
    std::wcscpy(asked.lfFaceName, L"MS Sans Serif");
    HFONT font = CreateFontIndirectW(&asked);
    LOGPEN logPen{};
    LOGBRUSH logBrush{};
    LOGFONTW logFont{};
    // The return value is the number of bytes written, hence the comparison with the size of the
    // structure.
    EXPECT_EQ(GetObjectW(pen, sizeof logPen, &logPen), int(sizeof logPen));
    // The width is stored as a POINT, of which only x counts.
    EXPECT_EQ(logPen.lopnWidth.x, 3);
    EXPECT_EQ(logPen.lopnColor, RGB(10, 20, 30));
    EXPECT_EQ(GetObjectW(brush, sizeof logBrush, &logBrush), int(sizeof logBrush));
    EXPECT_EQ(logBrush.lbColor, PALETTERGB(40, 50, 60)) << "kept as given";
    EXPECT_EQ(GetObjectW(font, sizeof logFont, &logFont), int(sizeof logFont));
    EXPECT_EQ(logFont.lfHeight, 16);
    EXPECT_STREQ(logFont.lfFaceName, L"MS Sans Serif");
    // A buffer of 4 bytes cannot hold a LOGFONTW; the answer is 0, not a partly filled structure.
    EXPECT_EQ(GetObjectW(font, 4, &logFont), 0) << "too small";
    LOGFONTW stock{};
    ASSERT_EQ(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock), int(sizeof stock));
    EXPECT_EQ(stock.lfHeight, -11);
    EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
    EXPECT_EQ(GetObjectType(font), OBJ_FONT);
    // None of the three was ever selected into a context, so nothing stands in the way of deleting
    // them.
    for (HGDIOBJ object : {HGDIOBJ(pen), HGDIOBJ(brush), HGDIOBJ(font)}) EXPECT_EQ(DeleteObject(object), TRUE);
    EXPECT_EQ(GetObjectType(pen), 0u);
}

TEST(GdiObjects, PlainBitmapsKeepTheirRowsTwoByteAligned)
{
    // 3 x 2 pixels of 24 bits: 9 bytes a row, padded to 10.
    const BYTE rows[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0};
    // The rows are handed over top row first, with 3 x 24 = 72 bits rounded up to a multiple of
    // 16: 80 bits, or 10 bytes.
    HBITMAP bitmap = CreateBitmap(3, 2, 1, 24, rows);
    ASSERT_NE(bitmap, nullptr);
    BITMAP described{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof described, &described), int(sizeof described));
    EXPECT_EQ(described.bmWidthBytes, 10);
    EXPECT_EQ(described.bmBits, nullptr) << "only a DIB section hands out its pixels";
    DIBSECTION asSection{};
    // Asking with the larger structure is how a caller tells the two apart: a plain bitmap fills
    // only the BITMAP part and returns that smaller size.
    EXPECT_EQ(GetObjectW(bitmap, sizeof asSection, &asSection), int(sizeof(BITMAP))) << "no section to describe";
    BYTE back[20] = {};
    EXPECT_EQ(GetBitmapBits(bitmap, sizeof back, back), 20);
    // Compares the 9 pixel bytes of each row and leaves out the padding byte; the second row
    // starts at byte 10.
    EXPECT_EQ(std::memcmp(back, rows, 9), 0);
    EXPECT_EQ(std::memcmp(back + 10, rows + 10, 9), 0);
    // The pixels as a memory context sees them: row 0 at the top.
    HDC dc = CreateCompatibleDC(nullptr), target = CreateCompatibleDC(nullptr);
    // The negative height puts the top row first in memory, so the copy can be compared with the
    // source rows in the same order.
    const InfoWithColours info = Header(3, -2, 24);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, info.Info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldSource = SelectObject(dc, bitmap), oldTarget = SelectObject(target, section);
    EXPECT_TRUE(BitBlt(target, 0, 0, 3, 2, dc, 0, 0, SRCCOPY));
    const BYTE* copied = static_cast<const BYTE*>(bits);
    EXPECT_EQ(std::memcmp(copied, rows, 9), 0);
    // In the section 9 bytes are padded to 12, so its second row starts at 12 while the source's
    // starts at 10.
    EXPECT_EQ(std::memcmp(copied + 12, rows + 10, 9), 0) << "a section's rows are padded to four bytes";
    // Three bytes are just the first pixel. The one-pixel copy that follows carries the change
    // into the section, whose first byte was 1 until then.
    EXPECT_EQ(SetBitmapBits(bitmap, 3, "\xFF\xFF\xFF"), 3);
    EXPECT_TRUE(BitBlt(target, 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(copied[0], 0xFF);
    SelectObject(dc, oldSource);
    SelectObject(target, oldTarget);
    DeleteDC(dc);
    DeleteDC(target);
    EXPECT_EQ(DeleteObject(bitmap), TRUE);
    EXPECT_EQ(DeleteObject(section), TRUE);
    EXPECT_EQ(CreateBitmap(3, 2, 1, 8, nullptr), nullptr) << "only 1, 24 and 32 bits";
}

// The same fill is made in each pixel format and the raw bytes of the row are compared, which
// checks the bit packing, the row order and the choice of the nearest table colour together.
TEST(DibSection, DrawingFollowsEachLayout)
{
    struct Case {
        WORD bpp;
        LONG height; // negative: top-down
        // May be shorter than the stored row, as only these bytes are compared. With pixels 0, 2,
        // 2, 0 in 4 bits, the left pixel takes the high half of each byte: 0x02, 0x20. With 0, 1,
        // 1, 0 in 1 bit, the leftmost pixel is the top bit: binary 01100000, or 0x60.
        std::vector<BYTE> row1; // bytes of the second row from the top after the fill
    };
    // A 4 x 2 section, its colour table (up to 8 bits): black, dark red, red, white. The fill of the pixels
    // (1, 1) and (2, 1) with RGB(230, 10, 10) takes red.
    const Case cases[] = {
        {24, 2, {0, 0, 0, 10, 10, 230, 10, 10, 230, 0, 0, 0}},
        {24, -2, {0, 0, 0, 10, 10, 230, 10, 10, 230, 0, 0, 0}},
        {32, -2, {0, 0, 0, 0, 10, 10, 230, 0, 10, 10, 230, 0, 0, 0, 0, 0}},
        {16, -2, {0, 0, 0x21, 0x70, 0x21, 0x70, 0, 0}}, // 5-5-5: red 28, green 1, blue 1
        {8, 2, {0, 2, 2, 0}},
        {4, -2, {0x02, 0x20}},
        {1, -2, {0x60}}, // two entries only: black and dark red, the nearer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits, height " << c.height);
        InfoWithColours info = Header(4, c.height, c.bpp);
        info.colours[0] = RGBQUAD{0, 0, 0, 0};
        // RGBQUAD lists blue, green, red, so the 128 in third place is the red part.
        info.colours[1] = RGBQUAD{0, 0, 128, 0};
        info.colours[2] = RGBQUAD{0, 0, 255, 0};
        info.colours[3] = RGBQUAD{255, 255, 255, 0};
        // Above 8 bits the pixels hold colours themselves, and no table is announced. Up to 8 bits
        // the count limits the table to the entries set above.
        info.bmiHeader.biClrUsed = c.bpp <= 8 ? 4 : 0;
        // One bit can only name entries 0 and 1, so red and white drop out. For a red of 230, dark
        // red at 128 is nearer than black.
        if (c.bpp == 1) info.bmiHeader.biClrUsed = 2;
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(nullptr, info.Info(), DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(section, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, section);
        HBRUSH red = CreateSolidBrush(RGB(230, 10, 10));
        // Right and bottom are exclusive: this covers x 1 and 2 in row 1 only.
        const RECT two{1, 1, 3, 2};
        EXPECT_NE(FillRect(dc, &two, red), 0);
        DIBSECTION described{};
        GetObjectW(section, sizeof described, &described);
        // Taken from the section itself, since the packed row can be shorter than the stored one:
        // 4 pixels of 4 bits need 2 bytes but occupy 4.
        const LONG stride = described.dsBm.bmWidthBytes;
        // The second row from the top is stored first when the rows run bottom-up.
        const BYTE* row = static_cast<const BYTE*>(bits) + (c.height > 0 ? 0 : stride);
        EXPECT_EQ(std::vector<BYTE>(row, row + c.row1.size()), c.row1);
        // The section and the brush are deleted only after the context has let go of the one and
        // is gone itself, because selected objects refuse deletion.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(red);
        DeleteObject(section);
    }
}

TEST(DibSection, RowsArePaddedAndTheHeaderIsKept)
{
    struct Case {
        LONG width, height;
        WORD bpp;
        LONG stride;
    };
    // The last number is the width times the bits, rounded up to 32 bits, in bytes. 5 x 24 = 120
    // bits become 128, so 16 bytes; 9 x 1 bits become 32, so 4 bytes.
    const Case cases[] = {{5, 3, 24, 16}, {5, -3, 32, 20}, {9, 2, 1, 4}, {3, 4, 8, 4}, {7, 1, 16, 16}, {3, 2, 4, 4}};
    HDC dc = GetDC(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.bpp);
        const InfoWithColours info = Header(c.width, c.height, c.bpp);
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, info.Info(), DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        ASSERT_NE(bits, nullptr);
        // The sign of the height only gives the row order, so it is dropped for the size: 5 x -3
        // at 32 bits takes 20 x 3 = 60 bytes.
        const size_t bytes = size_t(c.stride) * size_t(c.height < 0 ? -c.height : c.height);
        const std::vector<BYTE> zeros(bytes, 0);
        EXPECT_EQ(0, std::memcmp(bits, zeros.data(), bytes)) << "new pixels are zero";
        std::memset(bits, 0xAB, bytes); // the whole section is the caller's to write
        DIBSECTION section{};
        ASSERT_EQ(GetObjectW(bitmap, sizeof section, &section), int(sizeof section));
        EXPECT_EQ(section.dsBm.bmBits, bits);
        EXPECT_EQ(section.dsBm.bmWidthBytes, c.stride);
        // The BITMAP part reports the height without its sign; the row order can be read only from
        // the header part checked next.
        EXPECT_EQ(section.dsBm.bmHeight, c.height < 0 ? -c.height : c.height);
        EXPECT_EQ(section.dsBmih.biHeight, c.height) << "a top-down section stays top-down";
        // Header() left this field at zero, so the value must have been worked out when the
        // section was made.
        EXPECT_EQ(section.dsBmih.biSizeImage, DWORD(bytes));
        BITMAP plain{};
        // A caller who knows only BITMAP gets just that part of a section, with the matching
        // smaller size returned.
        EXPECT_EQ(GetObjectW(bitmap, sizeof plain, &plain), int(sizeof plain));
        EXPECT_EQ(plain.bmBitsPixel, c.bpp);
        EXPECT_EQ(GetObjectW(bitmap, 4, &plain), 0);
        EXPECT_EQ(DeleteObject(bitmap), TRUE);
        EXPECT_EQ(DeleteObject(bitmap), FALSE);
        EXPECT_EQ(GetObjectW(bitmap, sizeof section, &section), 0);
    }
    ReleaseDC(nullptr, dc);
}

TEST(DibSection, UnfitHeadersMakeNothing)
{
    struct Case {
        const char* what;
        InfoWithColours info;
        UINT usage;
        HANDLE mapping;
    };
    // Starts from a header that would be accepted and lets the case spoil it, so that each failure
    // can be put down to the change named. The run-length case also sets 8 bits, the depth that
    // compression goes with.
    auto with = [](auto change) {
        InfoWithColours info = Header(4, 4, 24);
        change(info.bmiHeader);
        return info;
    };
    const Case cases[] = {
        {"width 0", with([](BITMAPINFOHEADER& h) { h.biWidth = 0; }), DIB_RGB_COLORS, nullptr},
        {"height 0", with([](BITMAPINFOHEADER& h) { h.biHeight = 0; }), DIB_RGB_COLORS, nullptr},
        {"two planes", with([](BITMAPINFOHEADER& h) { h.biPlanes = 2; }), DIB_RGB_COLORS, nullptr},
        {"7 bits", with([](BITMAPINFOHEADER& h) { h.biBitCount = 7; }), DIB_RGB_COLORS, nullptr},
        {"run-length", with([](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8, h.biBitCount = 8; }), DIB_RGB_COLORS,
         nullptr},
        {"short header", with([](BITMAPINFOHEADER& h) { h.biSize = 12; }), DIB_RGB_COLORS, nullptr},
        {"over 2 GB", with([](BITMAPINFOHEADER& h) { h.biWidth = 40000, h.biHeight = 40000; }), DIB_RGB_COLORS,
         nullptr},
        {"palette indices without a palette", with([](BITMAPINFOHEADER& h) { h.biBitCount = 8; }), DIB_PAL_COLORS,
         nullptr},
        {"a file mapping", Header(4, 4, 24), DIB_RGB_COLORS, reinterpret_cast<HANDLE>(uintptr_t(8))},
    };
    // The size case needs 40000 x 3 x 40000 = 4,800,000,000 bytes. Cut to 32 bits that would be
    // 505,032,704, which looks acceptable, so the limit has to be tested in wider arithmetic.
    for (const Case& c : cases) {
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, c.info.Info(), c.usage, &bits, c.mapping, 0), nullptr) << c.what;
        EXPECT_EQ(bits, nullptr) << c.what;
    }
    // Neither a header nor a place for the pixel pointer is given; the call must fail without
    // touching either.
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
}

} // namespace

// ---- Client pictures ----

namespace {

using win32_test::Bgr;
using win32_test::ClientShot;
using win32_test::FromColour;
using win32_test::PaintAll;

// A 120 x 80 window erased in the window colour, with a progress bar at (10, 20), 50 x 10.
struct PictureScene {
    PictureScene()
    {
        // A popup without border styles has no frame, so its client area is the full 120 x 80 and
        // picture coordinates start at its corner, wherever it stands on the screen.
        top = CreateWindowExW(0, win32_test::PictureClass(), L"picture", WS_POPUP | WS_VISIBLE, 40, 30, 120, 80, nullptr, nullptr,
                              nullptr, nullptr);
        // Needs the top window to exist already, as its parent. For a child window the menu
        // argument carries its identifier, here 7.
        bar = CreateWindowExW(0, PROGRESS_CLASS, nullptr, WS_CHILD | WS_VISIBLE, 10, 20, 50, 10, top,
                              reinterpret_cast<HMENU>(UINT_PTR{7}), nullptr, nullptr);
    }
    ~PictureScene()
    {
        // Destroying the parent destroys the bar with it. The result is not looked at, since a
        // test may have destroyed the window itself before this runs.
        DestroyWindow(top);
        PaintAll();
    }
    HWND top, bar;
};

} // namespace

TEST(ClientPicture, ShowsTheBackgroundAndAProgressBarAtItsPlaceInItsColours)
{
    struct Case {
        COLORREF bar, background;
        // COLORREF keeps red in its lowest byte while these expectations list blue first:
        // 0x7F102030 loses its top byte and gives blue 0x10, green 0x20, red 0x30.
        Bgr wantBar, wantBackground;
    };
    // A colour's top byte is ignored; CLR_DEFAULT stands for the system colours.
    const Case cases[] = {
        {RGB(255, 0, 0), RGB(0, 255, 0), Bgr{0, 0, 255}, Bgr{0, 255, 0}},
        {0x5A0000FFu, 0x01FF0000u, Bgr{0, 0, 255}, Bgr{255, 0, 0}},
        {0x7F102030u, 0xFE405060u, Bgr{0x10, 0x20, 0x30}, Bgr{0x40, 0x50, 0x60}},
        {CLR_DEFAULT, CLR_DEFAULT, FromColour(GetSysColor(COLOR_HIGHLIGHT)), FromColour(GetSysColor(COLOR_BTNFACE))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.bar << " on " << c.background);
        PictureScene scene;
        SendMessageW(scene.bar, PBM_SETRANGE32, 0, 100);
        // With the range set to 0 to 100, position 40 fills 50 x 40 / 100 = 20 pixels: x 10 to 29
        // in the parent, followed by background from 30 to 59.
        SendMessageW(scene.bar, PBM_SETPOS, 40, 0);
        SendMessageW(scene.bar, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(c.bar));
        SendMessageW(scene.bar, PBM_SETBKCOLOR, 0, static_cast<LPARAM>(c.background));
        // Has to come after the bar's settings and before the picture is taken; a window that has
        // not painted shows none of its colours.
        PaintAll();
        ClientShot shot(scene.top);
        ASSERT_NE(shot.bitmap, nullptr);
        EXPECT_EQ(shot.Width(), 120);
        EXPECT_EQ(shot.Height(), 80);
        EXPECT_EQ(shot.section.dsBm.bmBitsPixel, 24);
        const Bgr window = FromColour(GetSysColor(COLOR_WINDOW));
        // 40 % of 50 pixels filled from the left, the rest the bar's background.
        for (LONG y : {20L, 29L}) {
            EXPECT_EQ(shot.At(10, y), c.wantBar);
            EXPECT_EQ(shot.At(29, y), c.wantBar);
            EXPECT_EQ(shot.At(30, y), c.wantBackground);
            EXPECT_EQ(shot.At(59, y), c.wantBackground);
        }
        // The first four points lie one pixel outside the bar's left, right, top and bottom edges,
        // the last two in opposite corners of the window.
        for (auto [x, y] : {std::pair{9L, 25L}, {60L, 25L}, {30L, 19L}, {30L, 30L}, {0L, 0L}, {119L, 79L}})
            EXPECT_EQ(shot.At(x, y), window) << x << ", " << y;
    }
}

TEST(ClientPicture, ChildrenAreClippedHiddenOnesLeftOutAndPicturesFollowTheWindow)
{
    PictureScene scene;
    SendMessageW(scene.bar, PBM_SETBARCOLOR, 0, RGB(0, 0, 255));
    // No range is set here, so the control's default of 0 to 100 applies and the bar is completely
    // filled.
    SendMessageW(scene.bar, PBM_SETPOS, 100, 0);
    // Partly outside its parent: only the part inside shows.
    MoveWindow(scene.bar, 100, 70, 50, 30, TRUE);
    PaintAll();
    const Bgr blue{255, 0, 0}, window = FromColour(GetSysColor(COLOR_WINDOW));
    {
        ClientShot shot(scene.top);
        ASSERT_NE(shot.bitmap, nullptr);
        // The bar now spans x 100 to 149 and y 70 to 99, but the parent ends at 119 and 79. These
        // two checks are the corners of the part left over.
        EXPECT_EQ(shot.At(100, 70), blue);
        EXPECT_EQ(shot.At(119, 79), blue);
        EXPECT_EQ(shot.At(99, 79), window);
        // The bar's own picture is the bar's client area.
        ClientShot own(scene.bar);
        ASSERT_NE(own.bitmap, nullptr);
        // Clipping by the parent affects only the parent's picture; the bar's own one keeps the
        // full 50 x 30.
        EXPECT_EQ(own.Width(), 50);
        EXPECT_EQ(own.Height(), 30);
        EXPECT_EQ(own.At(0, 0), blue);
    }
    ShowWindow(scene.bar, SW_HIDE);
    PaintAll();
    // This very pixel was blue before, so the parent must have erased the place the bar left.
    EXPECT_EQ(ClientShot(scene.top).At(119, 79), window) << "a hidden child is not shown";

    // Grown, the window erases the new part too.
    MoveWindow(scene.top, 40, 30, 200, 100, TRUE);
    PaintAll();
    {
        ClientShot shot(scene.top);
        ASSERT_NE(shot.bitmap, nullptr);
        EXPECT_EQ(shot.Width(), 200);
        EXPECT_EQ(shot.Height(), 100);
        // The last pixel of the enlarged area, which lay outside the window before it grew.
        EXPECT_EQ(shot.At(199, 99), window);
    }
    HWND top = scene.top;
    DestroyWindow(top);
    EXPECT_EQ(CopyClientPicture(top), nullptr) << "a dead window has no picture";
}

// Compares two widths for each caption: what the font says the text takes, and what dark pixels
// the painted tab really contains.
TEST(ClientPicture, TabCaptionsAreDrawnWholeInTheFontTheyAreDrawnWith)
{
    // A 16-pixel font as well as the stock one: captions are measured with the font the tabs draw with.
    LOGFONTW large{};
    large.lfHeight = -16;
    // The controls only borrow the font, so it is kept until the windows of all cases are gone and
    // deleted after the loop.
    HFONT largeFont = CreateFontIndirectW(&large);
    ASSERT_NE(largeFont, nullptr);
    const struct {
        const char* name;
        HFONT font; // null: none set, the stock GUI font
        LPCWSTR caption;
    } cases[] = {{"stock, long", nullptr, L"Create Swept Volume"},
                 {"stock, short", nullptr, L"W"},
                 {"large", largeFont, L"Parameter Edits"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND top = CreateWindowExW(0, win32_test::PictureClass(), L"tabs", WS_POPUP | WS_VISIBLE, 0, 0, 400, 60, nullptr, nullptr,
                                   nullptr, nullptr);
        HWND tabs = CreateWindowExW(0, WC_TABCONTROL, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 400, 60, top,
                                    reinterpret_cast<HMENU>(UINT_PTR{3}), nullptr, nullptr);
        // Sent before the tab is inserted, so that the tab is sized for this font from the
        // beginning. FALSE asks for no immediate redraw; the painting comes later.
        if (c.font != nullptr) SendMessageW(tabs, WM_SETFONT, reinterpret_cast<WPARAM>(c.font), FALSE);
        // Only the text member counts under this mask. The structure wants a writable pointer, but
        // inserting merely reads the caption.
        TCITEMW item{TCIF_TEXT, 0, 0, const_cast<LPWSTR>(c.caption), 0, 0, 0};
        SendMessageW(tabs, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        PaintAll();
        RECT tab{};
        ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab)));
        // The caption's width in that font.
        HDC dc = GetDC(tabs);
        // Measures in the font the tabs are expected to use; without one set, that is the stock
        // GUI font.
        SelectObject(dc, c.font != nullptr ? static_cast<HGDIOBJ>(c.font) : GetStockObject(DEFAULT_GUI_FONT));
        SIZE extent{};
        ASSERT_TRUE(GetTextExtentPoint32W(dc, c.caption, static_cast<int>(std::wcslen(c.caption)), &extent));
        ReleaseDC(tabs, dc);
        // The dark columns inside the tab's frame: the caption's ink.
        ClientShot shot(top);
        ASSERT_NE(shot.bitmap, nullptr);
        LONG first = -1, last = -1;
        // The tab's rectangle is in the control's coordinates, and they serve for the parent's
        // picture too because the control sits at (0, 0). The margins keep the frame lines from
        // counting as ink.
        for (LONG x = tab.left + 2; x < tab.right - 2; ++x)
            for (LONG y = tab.top + 1; y < tab.bottom - 1; ++y) {
                const Bgr p = shot.At(x, y);
                // Dark means an average below 100 over the three channels; lighter pixels, such as
                // faint glyph edges, are passed over.
                if (p.b + p.g + p.r >= 3 * 100) continue;
                // Columns are visited from left to right, so the first hit is the left end of the
                // ink and the latest one its right end.
                if (first < 0) first = x;
                last = x;
            }
        ASSERT_GE(first, 0) << "no caption drawn";
        // Glyphs may start and end a pixel or two inside their advances; a clipped caption ends far short.
        EXPECT_GE(last - first + 1, extent.cx - 3) << "ink " << first << ".." << last << ", extent " << extent.cx;
        // Ink wider than the text itself would mean that something other than the caption was
        // counted.
        EXPECT_LE(last - first + 1, extent.cx);
        DestroyWindow(top);
        PaintAll();
    }
    DeleteObject(largeFont);
}

TEST(ClientPicture, AWindowThatNeverDrewIsBlack)
{
    // Created without WS_VISIBLE. At 4 x 3 the pixel checked below, (3, 2), is the last one.
    HWND plain = CreateWindowExW(0, PROGRESS_CLASS, nullptr, WS_POPUP, 0, 0, 4, 3, nullptr, nullptr, nullptr, nullptr);
    // Hidden: never painted.
    ClientShot shot(plain);
    ASSERT_NE(shot.bitmap, nullptr);
    // The extra parentheses keep the macro from taking the commas inside the braces as argument
    // separators.
    EXPECT_EQ(shot.At(3, 2), (Bgr{0, 0, 0}));
    DestroyWindow(plain);
    // Null does not stand for the screen here, unlike in GetDC: there is simply no picture.
    EXPECT_EQ(CopyClientPicture(nullptr), nullptr);
}
