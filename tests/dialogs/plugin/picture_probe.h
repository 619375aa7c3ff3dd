#pragma once
// What the picture sheets' test commands share: numbers and texts printed to the host's command line, a digest of a
// picture's pixels and the picture an image window shows, written as PNG.

#include <cstdio>
#include <cstring>
#include <string>

#include "dialogs/ImageFilterPage.h"
#include "display/OpenGL.h"
#include "platform/rhino/rhinoSdk.h"
#include "platform/win32/gdi.h"
#include "project/RasterImage.h"

namespace picture_probe {

inline std::string Number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

inline void Print(const std::string& line) { RhinoApp().Print("%s\n", line.c_str()); }

inline std::string Narrow(const wchar_t* text)
{
    std::string out;
    for (; *text != L'\0'; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

// A digest of the picture's pixels, row by row: equal pictures give equal digests.
inline std::string PixelDigest(CxImage* image)
{
    if (image == nullptr || !image->IsValid()) return "none";
    unsigned long long hash = 1469598103934665603ull;
    for (long y = 0; y < static_cast<long>(image->GetHeight()); ++y)
        for (long x = 0; x < static_cast<long>(image->GetWidth()); ++x) {
            const RGBQUAD c = image->GetPixelColor(x, y, false);
            for (BYTE b : {c.rgbRed, c.rgbGreen, c.rgbBlue}) hash = (hash ^ b) * 1099511628211ull;
        }
    char text[64];
    std::snprintf(text, sizeof text, "%lux%lu:%016llx", static_cast<unsigned long>(image->GetWidth()),
                  static_cast<unsigned long>(image->GetHeight()), hash);
    return text;
}

// "file: <digest>" of the picture in the file (raised to 24 bits), as a block's picture is printed.
inline void PrintFileDigest(const std::wstring& path)
{
    CRasterImage picture;
    picture.Load(path.c_str());
    if (picture.IsValid() && picture.GetBpp() != 24) picture.IncreaseBpp(24);
    Print("file: " + PixelDigest(&picture));
}

// The client picture of an image window into a PNG file; a picture-source answer (`written`, `reason`).
inline void SnapWindow(COpenGL* window, const std::wstring& path, bool* written, std::wstring* reason)
{
    *written = false;
    if (window == nullptr || window->GetSafeHwnd() == nullptr) {
        *reason = L"no such image window";
        return;
    }
    ::RedrawWindow(window->GetSafeHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    HBITMAP bitmap = CopyClientPicture(window->GetSafeHwnd());
    if (bitmap == nullptr) {
        *reason = L"no picture";
        return;
    }
    DIBSECTION section{};
    ::GetObjectW(bitmap, sizeof section, &section);
    const BITMAP& bits = section.dsBm;
    CxImage image;
    bool made = image.Create(static_cast<DWORD>(bits.bmWidth), static_cast<DWORD>(bits.bmHeight), 24);
    for (LONG y = 0; made && y < bits.bmHeight; ++y)
        std::memcpy(image.GetBits(static_cast<DWORD>(y)),
                    static_cast<const BYTE*>(bits.bmBits) + static_cast<size_t>(y) * static_cast<size_t>(bits.bmWidthBytes),
                    static_cast<size_t>(bits.bmWidth) * 3);
    ::DeleteObject(bitmap);
    *written = made && image.Save(path.c_str(), CXIMAGE_FORMAT_PNG);
    if (!*written) *reason = L"the picture cannot be written";
}

// "buttons: N shown" then "button I RRGGBB checked|released [disabled]" for each shown colour button.
inline void PrintButtons(CColorButtonPage& page)
{
    int shown = 0;
    std::string lines;
    for (int i = 0; i < FILTER_COLOR_BUTTONS; ++i) {
        CColorCheck& button = page.m_colorButtons[i];
        if (button.GetSafeHwnd() == nullptr || !button.IsWindowVisible()) continue;
        ++shown;
        const COLORREF c = button.m_crSwatch;
        char swatch[8];
        std::snprintf(swatch, sizeof swatch, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
        lines += "button " + std::to_string(i) + " " + swatch + (button.GetCheck() == 1 ? " checked" : " released") +
                 (button.IsWindowEnabled() ? "" : " disabled") + "\n";
    }
    Print("buttons: " + std::to_string(shown) + " shown");
    RhinoApp().Print("%s", lines.c_str());
}

} // namespace picture_probe
