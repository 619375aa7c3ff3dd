// Fuzz target: decoding a JPEG stream from an open file, as pictures held
// inside other files are read. The bytes follow a few bytes of lead-in and
// are followed by a tail; the decode starts after the lead-in. Besides the
// checks of every decoder, the file must be left between the stream's start
// and the file's end, a picture decoded leaves it just past the stream's end
// marker, and the same bytes decoded from memory give the same picture.
// Seeds: JPEG pictures written by tests/tools/image_fixtures.py.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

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
    std::fclose(file);
    if (!decoded) return 0;

    // What the stream read up to is its end marker.
    std::vector<uint8_t> held(data, data + size);
    held.insert(held.end(), tail, tail + 4);
    picture_fuzz::Check(after >= 6 && held[size_t(after - 6)] == 0xFF && held[size_t(after - 5)] == 0xD9);
    // The bytes the file held from the stream's start, decoded from memory, give the same picture. The tail
    // is given too: libjpeg decodes a damaged scan by one of two paths, picked by how many bytes it has in
    // hand, and the two guess differently, so a damaged picture cut at its end marker may come out otherwise.
    CxImage again;
    picture_fuzz::Check(again.Decode(held.data(), DWORD(held.size()), CXIMAGE_FORMAT_JPG));
    picture_fuzz::Check(again.GetWidth() == image.GetWidth() && again.GetHeight() == image.GetHeight());
    picture_fuzz::Check(std::memcmp(again.GetBits(0), image.GetBits(0), image.GetSize()) == 0);
    return 0;
}
