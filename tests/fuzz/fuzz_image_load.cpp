// Fuzz target: loading a picture file whose format is recognised from its
// first bytes (BMP, JPEG or GIF). The bytes are written to a file of this
// process and loaded by path. A load gives a whole picture or an empty one
// with a reason, and never crashes or leaks.
// Seeds: pictures of every format written by tests/tools/image_fixtures.py.

#include <cstddef>
#include <cstdint>

#include "picture_checks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    picture_fuzz::LowerPixelLimit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    picture_fuzz::LoadThroughFile(data, size, true);
    return 0;
}
