#pragma once
// What every picture decoder's fuzz target checks after a decode: a success
// is a whole picture within the limits, a failure an empty picture with a
// reason. The limit is lowered so that damaged sizes cost little memory.

#include <cstdint>
#include <cstdlib>

#include "platform/cximage/CxImage.h"

namespace picture_fuzz {

// Pixels a fuzzed picture may have: enough for every seed, small enough for quick runs.
constexpr uint64_t kPixelLimit = uint64_t(1) << 18;

inline void Check(bool holds)
{
    if (!holds) std::abort();
}

inline void LowerPixelLimit() { CxImage::SetPixelLimit(kPixelLimit); }

inline void CheckOutcome(const CxImage& image, bool decoded)
{
    if (!decoded) {
        Check(!image.IsValid() && image.GetWidth() == 0 && image.GetBits(0) == nullptr);
        Check(image.GetLastError()[0] != '\0');
        return;
    }
    Check(image.IsValid());
    Check(uint64_t(image.GetWidth()) * image.GetHeight() <= kPixelLimit);
    const WORD bpp = image.GetBpp();
    Check(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24);
    Check(image.GetSize() == image.GetEffWidth() * image.GetHeight());
    Check(image.GetNumColors() == (bpp == 24 ? 0u : 1u << bpp));
    // Every pixel reads: the bits are whole.
    unsigned sum = 0;
    for (long y = 0; y < long(image.GetHeight()); ++y)
        for (long x = 0; x < long(image.GetWidth()); ++x) sum += image.GetPixelColor(x, y).rgbGreen;
    Check(sum <= 255u * image.GetWidth() * image.GetHeight());
}

} // namespace picture_fuzz
