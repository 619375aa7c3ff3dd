// Device contexts and DIB sections: handles that name live objects only, and
// sections laid out as their header says.

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <utility>

#include "platform/win32/gdi.h"
#include "platform/win32/windows.h"

namespace {

// A header with room for a full colour table after it, as callers of sections up to 8 bits provide.
struct InfoWithColours {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD colours[256];
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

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

TEST(DeviceContext, IsReleasedOnceAndOnlyByItsWindow)
{
    HWND window = reinterpret_cast<HWND>(uintptr_t(0x1234));
    HDC dc = GetDC(window), other = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_NE(dc, other);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0) << "not taken from that window";
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    EXPECT_EQ(ReleaseDC(window, dc), 0) << "already released";
    EXPECT_EQ(DeleteObject(other), FALSE) << "a device context is released, not deleted";
    EXPECT_EQ(ReleaseDC(nullptr, other), 1);
    // A released context makes no section.
    const InfoWithColours info = Header(2, 2, 24);
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(dc, info.Info(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
}

TEST(DibSection, RowsArePaddedAndTheHeaderIsKept)
{
    struct Case {
        LONG width, height;
        WORD bpp;
        LONG stride;
    };
    const Case cases[] = {{5, 3, 24, 16}, {5, -3, 32, 20}, {9, 2, 1, 4}, {3, 4, 8, 4}, {7, 1, 16, 16}, {3, 2, 4, 4}};
    HDC dc = GetDC(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.bpp);
        const InfoWithColours info = Header(c.width, c.height, c.bpp);
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, info.Info(), DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        ASSERT_NE(bits, nullptr);
        const size_t bytes = size_t(c.stride) * size_t(c.height < 0 ? -c.height : c.height);
        const std::vector<BYTE> zeros(bytes, 0);
        EXPECT_EQ(0, std::memcmp(bits, zeros.data(), bytes)) << "new pixels are zero";
        std::memset(bits, 0xAB, bytes); // the whole section is the caller's to write
        DIBSECTION section{};
        ASSERT_EQ(GetObjectW(bitmap, sizeof section, &section), int(sizeof section));
        EXPECT_EQ(section.dsBm.bmBits, bits);
        EXPECT_EQ(section.dsBm.bmWidthBytes, c.stride);
        EXPECT_EQ(section.dsBm.bmHeight, c.height < 0 ? -c.height : c.height);
        EXPECT_EQ(section.dsBmih.biHeight, c.height) << "a top-down section stays top-down";
        EXPECT_EQ(section.dsBmih.biSizeImage, DWORD(bytes));
        BITMAP plain{};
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
    for (const Case& c : cases) {
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, c.info.Info(), c.usage, &bits, c.mapping, 0), nullptr) << c.what;
        EXPECT_EQ(bits, nullptr) << c.what;
    }
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
}

} // namespace

// ---- Client pictures ----

namespace {

struct Bgr {
    BYTE b, g, r;
    bool operator==(const Bgr&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Bgr& c)
{
    return out << "rgb(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

Bgr FromColour(COLORREF c) { return Bgr{GetBValue(c), GetGValue(c), GetRValue(c)}; }

// A copied client picture, freed with the object.
struct Snapshot {
    explicit Snapshot(HWND window) : bitmap(CopyClientPicture(window))
    {
        if (bitmap != nullptr) GetObjectW(bitmap, sizeof section, &section);
    }
    ~Snapshot()
    {
        if (bitmap != nullptr) DeleteObject(bitmap);
    }
    LONG Width() const { return section.dsBm.bmWidth; }
    LONG Height() const { return section.dsBm.bmHeight; }
    // Client coordinates: y down from the top row.
    Bgr At(LONG x, LONG y) const
    {
        const BYTE* p = static_cast<const BYTE*>(section.dsBm.bmBits) +
                        static_cast<size_t>(Height() - 1 - y) * section.dsBm.bmWidthBytes + static_cast<size_t>(x) * 3;
        return Bgr{p[0], p[1], p[2]};
    }
    HBITMAP bitmap;
    DIBSECTION section{};
};

// Everything waiting for the calling thread, painting included.
void PaintAll()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

LPCWSTR PictureClass()
{
    static const bool registered = [] {
        WNDCLASSW info{};
        info.lpfnWndProc = DefWindowProcW;
        info.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        info.lpszClassName = L"KestrovaPictureTest";
        return RegisterClassW(&info) != 0;
    }();
    EXPECT_TRUE(registered);
    return L"KestrovaPictureTest";
}

// A 120 x 80 window erased in the window colour, with a progress bar at (10, 20), 50 x 10.
struct PictureScene {
    PictureScene()
    {
        top = CreateWindowExW(0, PictureClass(), L"picture", WS_POPUP | WS_VISIBLE, 40, 30, 120, 80, nullptr, nullptr,
                              nullptr, nullptr);
        bar = CreateWindowExW(0, PROGRESS_CLASS, nullptr, WS_CHILD | WS_VISIBLE, 10, 20, 50, 10, top,
                              reinterpret_cast<HMENU>(UINT_PTR{7}), nullptr, nullptr);
    }
    ~PictureScene()
    {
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
        SendMessageW(scene.bar, PBM_SETPOS, 40, 0);
        SendMessageW(scene.bar, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(c.bar));
        SendMessageW(scene.bar, PBM_SETBKCOLOR, 0, static_cast<LPARAM>(c.background));
        PaintAll();
        Snapshot shot(scene.top);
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
        for (auto [x, y] : {std::pair{9L, 25L}, {60L, 25L}, {30L, 19L}, {30L, 30L}, {0L, 0L}, {119L, 79L}})
            EXPECT_EQ(shot.At(x, y), window) << x << ", " << y;
    }
}

TEST(ClientPicture, ChildrenAreClippedHiddenOnesLeftOutAndPicturesFollowTheWindow)
{
    PictureScene scene;
    SendMessageW(scene.bar, PBM_SETBARCOLOR, 0, RGB(0, 0, 255));
    SendMessageW(scene.bar, PBM_SETPOS, 100, 0);
    // Partly outside its parent: only the part inside shows.
    MoveWindow(scene.bar, 100, 70, 50, 30, TRUE);
    PaintAll();
    const Bgr blue{255, 0, 0}, window = FromColour(GetSysColor(COLOR_WINDOW));
    {
        Snapshot shot(scene.top);
        ASSERT_NE(shot.bitmap, nullptr);
        EXPECT_EQ(shot.At(100, 70), blue);
        EXPECT_EQ(shot.At(119, 79), blue);
        EXPECT_EQ(shot.At(99, 79), window);
        // The bar's own picture is the bar's client area.
        Snapshot own(scene.bar);
        ASSERT_NE(own.bitmap, nullptr);
        EXPECT_EQ(own.Width(), 50);
        EXPECT_EQ(own.Height(), 30);
        EXPECT_EQ(own.At(0, 0), blue);
    }
    ShowWindow(scene.bar, SW_HIDE);
    PaintAll();
    EXPECT_EQ(Snapshot(scene.top).At(119, 79), window) << "a hidden child is not shown";

    // Grown, the window erases the new part too.
    MoveWindow(scene.top, 40, 30, 200, 100, TRUE);
    PaintAll();
    {
        Snapshot shot(scene.top);
        ASSERT_NE(shot.bitmap, nullptr);
        EXPECT_EQ(shot.Width(), 200);
        EXPECT_EQ(shot.Height(), 100);
        EXPECT_EQ(shot.At(199, 99), window);
    }
    HWND top = scene.top;
    DestroyWindow(top);
    EXPECT_EQ(CopyClientPicture(top), nullptr) << "a dead window has no picture";
}

TEST(ClientPicture, AWindowThatNeverDrewIsBlack)
{
    HWND plain = CreateWindowExW(0, PROGRESS_CLASS, nullptr, WS_POPUP, 0, 0, 4, 3, nullptr, nullptr, nullptr, nullptr);
    // Hidden: never painted.
    Snapshot shot(plain);
    ASSERT_NE(shot.bitmap, nullptr);
    EXPECT_EQ(shot.At(3, 2), (Bgr{0, 0, 0}));
    DestroyWindow(plain);
    EXPECT_EQ(CopyClientPicture(nullptr), nullptr);
}
