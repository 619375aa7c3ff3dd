// Device contexts and DIB sections: handles that name live objects only, and
// sections laid out as their header says.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/win32/gdi.h"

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
