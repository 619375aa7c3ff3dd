// Fuzz target: the GIF decoder on arbitrary bytes in memory. It must never
// crash or leak; a decode gives a whole picture or an empty one with a reason.
// Seeds: pictures written by tests/tools/image_fixtures.py.

#include <cstddef>
#include <cstdint>

#include "picture_checks.h"
#include "platform/cximage/CxImage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    picture_fuzz::LowerPixelLimit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CxImage image;
    const bool decoded = image.Decode(data, static_cast<DWORD>(size), CXIMAGE_FORMAT_GIF);
    picture_fuzz::CheckOutcome(image, decoded);
    return 0;
}
