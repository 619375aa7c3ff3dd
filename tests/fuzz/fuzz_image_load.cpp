// Fuzz target: loading a picture file whose format is recognised from its
// first bytes (BMP, JPEG or GIF). The bytes are written to a file of this
// process and loaded by path. A load gives a whole picture or an empty one
// with a reason, and never crashes or leaks.
// Seeds: pictures of every format written by tests/tools/image_fixtures.py.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "picture_checks.h"
#include "platform/cximage/CxImage.h"

namespace {

const std::string& FilePath()
{
    static const std::string path = "/tmp/kestrova_fuzz_picture_" + std::to_string(getpid());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    picture_fuzz::LowerPixelLimit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = FilePath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    CxImage image;
    const bool loaded = image.Load(path.c_str(), CXIMAGE_FORMAT_UNKNOWN);
    std::remove(path.c_str());
    picture_fuzz::CheckOutcome(image, loaded);
    return 0;
}
