#pragma once
// Window pictures read back pixel by pixel.

#include <gtest/gtest.h>

#include <ostream>

#include "platform/win32/gdi.h"
#include "platform/win32/windows.h"

namespace win32_test {

struct Bgr {
    BYTE b, g, r;
    bool operator==(const Bgr&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Bgr& c)
{
    return out << "rgb(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

inline Bgr FromColour(COLORREF c) { return Bgr{GetBValue(c), GetGValue(c), GetRValue(c)}; }

// A copied client picture, freed with the object.
struct ClientShot {
    explicit ClientShot(HWND window) : bitmap(CopyClientPicture(window))
    {
        if (bitmap != nullptr) GetObjectW(bitmap, sizeof section, &section);
    }
    ~ClientShot()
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

// A window class erased in the window colour (white), so that pictures of its windows have a known ground.
inline LPCWSTR PictureClass()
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

// Everything waiting for the calling thread, painting included.
inline void PaintAll()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

} // namespace win32_test
