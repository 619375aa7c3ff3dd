#pragma once
// What the picture sheets' test commands share: numbers and texts printed to the host's command line, a digest of a
// picture's pixels and the picture an image window shows, written as PNG; the picture a sheet's next block is
// opened with, and the probes and `snap` names every picture sheet answers.

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>

#include "dialogs/ImageFilterPage.h"
#include "display/OpenGL.h"
#include "platform/mfc/dialog_lines.h"
#include "platform/rhino/rhinoSdk.h"
#include "platform/win32/gdi.h"
#include "project/RasterImage.h"
#include "project/Rop.h"
#include "window_picture.h"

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
    *written = sheet_plugin::SaveClientPicture(window->GetSafeHwnd(), path, reason);
}

// `snap NAME <png>` for a sheet's two image windows: false when NAME names neither; a window is null while its
// sheet is closed.
struct NamedWindow {
    const wchar_t* name;
    COpenGL* window;
};
inline bool SnapEither(const std::wstring& name, const NamedWindow& first, const NamedWindow& second,
                       const std::wstring& path, bool* written, std::wstring* reason)
{
    if (name != first.name && name != second.name) return false;
    SnapWindow(name == first.name ? first.window : second.window, path, written, reason);
    return true;
}

// `<verb> <path>|none`: the picture the sheet's next block is opened with (none: no picture).
inline bool SetPicturePath(const ScriptLine& line, const wchar_t* verb, std::wstring* picturePath, std::wstring* reason)
{
    if (line.words.size() < 2) {
        *reason = std::wstring(verb) + L": <path>|none";
        return false;
    }
    *picturePath = line.words[1] == L"none" ? std::wstring() : line.words[1];
    return true;
}

// A new block's picture as the handler's opener gives it: every colour-filter state unset, and the picture at
// `picturePath` with its path when there is one and it can be read.
template <class Block>
void LoadBlockPicture(Block* block, const std::wstring& picturePath)
{
    for (int32_t& state : block->filterFlags) state = -1;
    if (picturePath.empty()) return;
    auto* image = new CRasterImage;
    if (image->Load(picturePath.c_str()) && image->IsValid()) {
        block->image = image;
        std::wcsncpy(block->imagePath, picturePath.c_str(), ROP_NAME_CHARS - 1);
    } else {
        delete image;
    }
}

// "block filter: count N on U" and "block states: S0 S1 ..." of a block's colour filter.
template <class Block>
void PrintBlockFilter(const Block& b)
{
    Print("block filter: count " + std::to_string(b.filterCount) + " on " + std::to_string(b.useColorFilter));
    std::string states;
    for (int32_t state : b.filterFlags) states += (states.empty() ? "" : " ") + std::to_string(state);
    Print("block states: " + states);
}

// The probes every picture sheet answers, "file <path>" ("file: <digest>" of the picture in the file) and "sheet"
// ("sheet: open|gone"); false when the line is neither.
inline bool SheetProbe(const ScriptLine& line, HWND sheet)
{
    const std::wstring what = line.words.size() >= 2 ? line.words[1] : L"";
    if (what == L"file" && line.words.size() >= 3) {
        PrintFileDigest(line.words[2]);
        return true;
    }
    if (what == L"sheet") {
        Print(std::string("sheet: ") + (::IsWindow(sheet) ? "open" : "gone"));
        return true;
    }
    return false;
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
