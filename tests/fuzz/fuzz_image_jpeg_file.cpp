// Fuzz target: decoding a JPEG stream from an open file, as pictures held
// inside other files are read. The bytes follow a few bytes of lead-in and
// are followed by a tail; the decode starts after the lead-in. Besides the
// checks of every decoder, the file must be left between the stream's start
// and the file's end, and a picture decoded there again gives the same,
// unless the stream's bytes alone are too few for its declared size (what
// follows the stream in the file counts toward what remains).
// Seeds: JPEG pictures written by tests/tools/image_fixtures.py.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "picture_checks.h"
#include "platform/cximage/CxImage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    picture_fuzz::LowerPixelLimit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char lead[] = "lead", tail[] = "TAIL";
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return 0;
    std::fwrite(lead, 1, 4, file);
    std::fwrite(data, 1, size, file);
    std::fwrite(tail, 1, 4, file);
    const long total = long(size) + 8;
    std::fseek(file, 4, SEEK_SET);
    CxImage image;
    const bool decoded = image.Decode(file, CXIMAGE_FORMAT_JPG);
    picture_fuzz::CheckOutcome(image, decoded);
    const long after = std::ftell(file);
    picture_fuzz::Check(after >= 4 && after <= total);
    if (decoded) {
        // The stream ended at `after`: decoding those bytes from memory gives the same picture.
        CxImage again;
        const size_t length = size_t(after - 4) <= size ? size_t(after - 4) : size;
        if (!again.Decode(data, DWORD(length), CXIMAGE_FORMAT_JPG)) {
            picture_fuzz::Check(std::strstr(again.GetLastError(), "bytes or more") != nullptr);
            std::fclose(file);
            return 0;
        }
        picture_fuzz::Check(again.GetWidth() == image.GetWidth() && again.GetHeight() == image.GetHeight());
        picture_fuzz::Check(std::memcmp(again.GetBits(0), image.GetBits(0), image.GetSize()) == 0);
    }
    std::fclose(file);
    return 0;
}
