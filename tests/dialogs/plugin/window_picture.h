#pragma once
// What a window of the sheet test plug-in shows, written as a PNG picture for `snap`.

#include <cstring>
#include <string>

#include "platform/cximage/ximage.h"
#include "platform/win32/gdi.h"

namespace sheet_plugin {

// The window's client picture as a PNG at `path`, after its pending paints; false with the reason when none.
inline bool SaveClientPicture(HWND window, const std::wstring& path, std::wstring* reason)
{
    ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    HBITMAP bitmap = CopyClientPicture(window);
    if (bitmap == nullptr) {
        *reason = L"no picture";
        return false;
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
    made = made && image.Save(path.c_str(), CXIMAGE_FORMAT_PNG);
    if (!made) *reason = L"the picture cannot be written";
    return made;
}

} // namespace sheet_plugin
