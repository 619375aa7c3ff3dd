// GIF streams through giflib, record by record: extensions are read for the
// transparent index of the graphic control block, and the first picture is
// decoded onto the logical screen; reading stops after it.

#include <gif_lib.h>

#include <algorithm>
#include <string>

#include "platform/cximage/codecs.h"

namespace cximage {

namespace {

// An LZW code gives at most one string of its table, whose 4096 entries are no longer than 4096 pixels; a code
// takes 12 bits once the table is full and fewer, for shorter strings, before.
constexpr uint64_t kMaxPixelsPerCode = 4096;
constexpr uint64_t kMaxCodeBits = 12;

int ReadBytes(GifFileType* gif, GifByteType* buffer, int length)
{
    if (length <= 0) return 0;
    return static_cast<int>(static_cast<ByteReader*>(gif->UserData)->Read(buffer, static_cast<size_t>(length)));
}

// Closes the giflib file whatever happens to the decode.
struct GifCloser {
    GifFileType* gif;
    ~GifCloser()
    {
        int ignored = 0;
        if (gif != nullptr) DGifCloseFile(gif, &ignored);
    }
};

std::string GifError(const char* what, int code)
{
    const char* reason = GifErrorString(code);
    return std::string(what) + (reason ? std::string(": ") + reason : std::string());
}

// Decodes the picture whose descriptor was just read onto a screen-sized canvas.
bool DecodePicture(GifFileType* gif, int transparent, CxImage& out, std::string& error)
{
    const GifImageDesc& desc = gif->Image;
    if (desc.Left < 0 || desc.Top < 0 || desc.Width < 0 || desc.Height < 0) {
        error = "bad GIF picture position";
        return false;
    }
    // A picture reaching past the logical screen widens the canvas to hold it.
    const uint64_t width = std::max<uint64_t>(uint64_t(gif->SWidth), uint64_t(desc.Left) + uint64_t(desc.Width));
    const uint64_t height = std::max<uint64_t>(uint64_t(gif->SHeight), uint64_t(desc.Top) + uint64_t(desc.Height));
    if (!CheckDeclaredSize(width, height, "GIF", error)) return false;
    // The picture's pixels come from its LZW codes, a screen larger than the picture from nothing: both are
    // weighed against the bytes that remain before the canvas is made.
    const uint64_t remaining = static_cast<ByteReader*>(gif->UserData)->Remaining();
    const uint64_t pixels = uint64_t(desc.Width) * uint64_t(desc.Height);
    if (pixels > kMaxPixelsPerCode) {
        const uint64_t needed = (pixels - kMaxPixelsPerCode) / kMaxPixelsPerCode * kMaxCodeBits / 8;
        if (needed > remaining) {
            error = "truncated GIF data: a " + std::to_string(desc.Width) + " x " + std::to_string(desc.Height) +
                    " picture needs " + std::to_string(needed) + " bytes or more, " + std::to_string(remaining) +
                    " remain";
            return false;
        }
    }
    if ((width * height + CXIMAGE_MAX_PIXELS_PER_BYTE - 1) / CXIMAGE_MAX_PIXELS_PER_BYTE > remaining) {
        error = "GIF screen of " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels too large for the " + std::to_string(remaining) + " bytes that remain";
        return false;
    }
    if (!out.Create(static_cast<DWORD>(width), static_cast<DWORD>(height), 8, CXIMAGE_FORMAT_GIF)) {
        error = out.GetLastError();
        return false;
    }
    // The picture's own colours, else the file's; without either, the grey ramp Create gave stands.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (map != nullptr) {
        for (int i = 0; i < 256; ++i) {
            RGBQUAD entry{};
            if (i < map->ColorCount) entry = RGBQUAD{map->Colors[i].Blue, map->Colors[i].Green, map->Colors[i].Red, 0};
            out.SetPaletteColor(static_cast<BYTE>(i), entry);
        }
    }
    // Pixels the picture does not cover show the transparent index, else index 0.
    const BYTE background = transparent >= 0 ? static_cast<BYTE>(transparent) : 0;
    if (background != 0) {
        for (DWORD y = 0; y < height; ++y) std::fill_n(out.GetBits(y), width, background);
    }
    std::vector<GifPixelType> line(static_cast<size_t>(std::max(desc.Width, 1)));
    // Interlaced pictures send every eighth row from 0, every eighth from 4, every fourth from 2, then the odd rows.
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    const int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = desc.Interlace ? kStart[pass] : 0;
        const int step = desc.Interlace ? kStep[pass] : 1;
        for (int r = start; r < desc.Height; r += step) {
            if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) {
                error = GifError("truncated or damaged GIF picture", gif->Error);
                return false;
            }
            // GIF rows run from the top; the picture keeps them from the bottom.
            BYTE* row = out.GetBits(static_cast<DWORD>(height - 1 - (uint64_t(desc.Top) + r)));
            std::copy(line.begin(), line.begin() + desc.Width, row + desc.Left);
        }
    }
    return true;
}

} // namespace

bool DecodeGif(ByteReader& reader, CxImage& out, std::string& error)
{
    int code = 0;
    GifCloser file{DGifOpen(&reader, ReadBytes, &code)};
    GifFileType* gif = file.gif;
    if (gif == nullptr) {
        error = GifError("not a GIF file", code);
        return false;
    }
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            error = GifError("damaged GIF file", gif->Error);
            return false;
        }
        if (type == TERMINATE_RECORD_TYPE) {
            error = "the GIF file holds no picture";
            return false;
        }
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) {
                error = GifError("damaged GIF picture descriptor", gif->Error);
                return false;
            }
            return DecodePicture(gif, transparent, out, error);
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int extension = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &extension, &block) == GIF_ERROR) {
                error = GifError("damaged GIF extension", gif->Error);
                return false;
            }
            // Graphic control: length 4, flags (bit 0: transparency), delay, transparent index.
            if (extension == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4 && (block[1] & 1))
                transparent = block[4];
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                    error = GifError("damaged GIF extension", gif->Error);
                    return false;
                }
            }
        }
    }
}

} // namespace cximage
