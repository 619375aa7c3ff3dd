// Fuzz target: loading a picture file of any format by path, as
// fuzz_image_load does, at the library's real pixel limit. scripts/fuzz runs
// it with its base target's seeds and an RSS limit of 1 GB: a small input that
// declares a huge picture must be refused, not decoded into gigabytes.

#include <cstddef>
#include <cstdint>

#include "picture_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    picture_fuzz::LoadThroughFile(data, size, false);
    return 0;
}
