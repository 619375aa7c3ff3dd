#pragma once
// Helpers of the picture tests: files, the reference scripts in tests/tools,
// test pictures and pixel comparisons in the library's pixel model.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cximage/CxImage.h"

namespace picture_test {

using Bytes = std::vector<BYTE>;

inline Bytes ReadFile(const std::string& path)
{
    Bytes bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        BYTE chunk[65536];
        size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return bytes;
}

inline bool WriteFile(const std::string& path, const Bytes& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// A new empty folder under the test temporary folder.
inline std::string MakeTempFolder(const char* tag)
{
    std::string path = ::testing::TempDir() + "kestrova_" + tag + "_XXXXXX";
    return mkdtemp(path.data()) ? path : std::string();
}

// Runs a shell command; its exit status (-1 when it did not end normally) and what it printed.
inline int RunCommand(const std::string& command, std::string* output)
{
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    std::string text;
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    const int rc = pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Runs one of the reference scripts; skips the test when its python modules are missing.
#define RUN_REFERENCE(script_and_args, output)                                                                         \
    do {                                                                                                               \
        const int rc_ = ::picture_test::RunCommand(                                                                    \
            std::string("/usr/bin/python3 ") + KESTROVA_TEST_TOOLS "/" + script_and_args, output);                     \
        if (rc_ == 3) GTEST_SKIP() << "reference modules missing: " << *(output);                                      \
        ASSERT_EQ(rc_, 0) << *(output);                                                                                \
    } while (0)

inline bool SameColour(RGBQUAD a, RGBQUAD b)
{
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed;
}

inline std::string Describe(RGBQUAD c)
{
    std::ostringstream s;
    s << "(r " << int(c.rgbRed) << ", g " << int(c.rgbGreen) << ", b " << int(c.rgbBlue) << ")";
    return s.str();
}

// Pixel (x, y) of raw RGB bytes stored top row first, y counted from the bottom.
inline RGBQUAD RawPixel(const Bytes& rgb, DWORD width, DWORD height, long x, long y)
{
    const size_t at = (size_t(height - 1 - y) * width + size_t(x)) * 3;
    return RGBQUAD{rgb[at + 2], rgb[at + 1], rgb[at], 0};
}

// The first pixel where the picture differs from raw RGB (top row first) of the given size; "" when equal.
inline std::string FirstDifference(const CxImage& image, const Bytes& rgb, DWORD width, DWORD height)
{
    if (image.GetWidth() != width || image.GetHeight() != height) {
        std::ostringstream s;
        s << "size " << image.GetWidth() << " x " << image.GetHeight() << ", expected " << width << " x " << height;
        return s.str();
    }
    if (rgb.size() != size_t(width) * height * 3) return "reference has " + std::to_string(rgb.size()) + " bytes";
    for (long y = 0; y < long(height); ++y)
        for (long x = 0; x < long(width); ++x) {
            const RGBQUAD want = RawPixel(rgb, width, height, x, y), got = image.GetPixelColor(x, y);
            if (!SameColour(want, got)) {
                std::ostringstream s;
                s << "pixel (" << x << ", " << y << ") is " << Describe(got) << ", expected " << Describe(want);
                return s.str();
            }
        }
    return "";
}

// The first pixel where two pictures differ in colour; "" when equal in size and colours.
inline std::string FirstDifference(const CxImage& a, const CxImage& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return "sizes differ";
    for (long y = 0; y < long(a.GetHeight()); ++y)
        for (long x = 0; x < long(a.GetWidth()); ++x)
            if (!SameColour(a.GetPixelColor(x, y), b.GetPixelColor(x, y)))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                       "): " + Describe(a.GetPixelColor(x, y)) + " against " + Describe(b.GetPixelColor(x, y));
    return "";
}

// A 24-bit picture of varied colours: gradients, a block of one colour and scattered noise.
inline CxImage Pattern24(DWORD width, DWORD height, unsigned seed)
{
    CxImage image;
    if (!image.Create(width, height, 24)) return image;
    unsigned state = seed * 2654435761u + 1;
    for (long y = 0; y < long(height); ++y)
        for (long x = 0; x < long(width); ++x) {
            state = state * 1103515245u + 12345u;
            BYTE r = BYTE(x * 255 / (width > 1 ? width - 1 : 1)), g = BYTE(y * 255 / (height > 1 ? height - 1 : 1));
            BYTE b = BYTE((x + 2 * y) * 7);
            if ((x + y) % 5 == 0) r = BYTE(state >> 24), g = BYTE(state >> 16), b = BYTE(state >> 8);
            if (x >= long(width / 4) && x < long(width / 2) && y >= long(height / 3) && y < long(height / 2))
                r = 250, g = 20, b = 30;
            image.SetPixelColor(x, y, RGBQUAD{b, g, r, 0});
        }
    return image;
}

} // namespace picture_test
