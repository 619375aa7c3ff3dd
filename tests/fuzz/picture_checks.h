#pragma once
// What every picture decoder's fuzz target checks after a decode: a success
// is a whole picture within the limits, a failure an empty picture with a
// reason. Most targets lower the pixel limit so that damaged sizes cost
// little memory; the *_real_limit variants keep the real one and run within
// an RSS limit of 1 GB, so that a file costing far more than its bytes fails.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/cximage/CxImage.h"

namespace picture_fuzz {

// Pixels a fuzzed picture may have: enough for every seed, small enough for quick runs.
constexpr uint64_t kPixelLimit = uint64_t(1) << 18;

inline void Check(bool holds)
{
    if (!holds) std::abort();
}

inline void LowerPixelLimit() { CxImage::SetPixelLimit(kPixelLimit); }

// A success within the pixel limit in force; with `everyPixel` false (pictures may be large at the real
// limit) the last byte of the bits and each row's end pixels stand for every pixel.
inline void CheckOutcome(const CxImage& image, bool decoded, bool everyPixel = true)
{
    if (!decoded) {
        Check(!image.IsValid() && image.GetWidth() == 0 && image.GetBits(0) == nullptr);
        Check(image.GetLastError()[0] != '\0');
        return;
    }
    Check(image.IsValid());
    Check(uint64_t(image.GetWidth()) * image.GetHeight() <= CxImage::GetPixelLimit());
    const WORD bpp = image.GetBpp();
    Check(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24);
    Check(image.GetSize() == image.GetEffWidth() * image.GetHeight());
    Check(image.GetNumColors() == (bpp == 24 ? 0u : 1u << bpp));
    if (!everyPixel) {
        const long right = long(image.GetWidth()) - 1;
        unsigned ends = image.GetBits(image.GetHeight() - 1)[image.GetEffWidth() - 1];
        for (long y = 0; y < long(image.GetHeight()); ++y)
            ends += image.GetPixelColor(0, y).rgbBlue + image.GetPixelColor(right, y).rgbBlue;
        Check(ends <= 255u * (2 * image.GetHeight() + 1));
        return;
    }
    // Every pixel reads: the bits are whole.
    unsigned sum = 0;
    for (long y = 0; y < long(image.GetHeight()); ++y)
        for (long x = 0; x < long(image.GetWidth()); ++x) sum += image.GetPixelColor(x, y).rgbGreen;
    Check(sum <= 255u * image.GetWidth() * image.GetHeight());
}

// Writes the bytes to a file of this process, loads it by path as the relief does (the format recognised from
// its first bytes) and checks the outcome.
inline void LoadThroughFile(const uint8_t* data, size_t size, bool everyPixel)
{
    static const std::string path = "/tmp/kestrova_fuzz_picture_" + std::to_string(getpid());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    CxImage image;
    const bool loaded = image.Load(path.c_str(), CXIMAGE_FORMAT_UNKNOWN);
    std::remove(path.c_str());
    CheckOutcome(image, loaded, everyPixel);
}

} // namespace picture_fuzz
