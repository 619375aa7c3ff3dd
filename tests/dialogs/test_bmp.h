#pragma once
// Small 24-bit BMP fixtures for the picture sheets' tests.

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace sheet_test {

struct Rgb {
    int r, g, b;
};

// A 24-bit BMP of width x height at `dpi` (0: no resolution) whose pixel (x, y), y from the bottom row, is
// colour(x, y).
inline void WriteBmp(const std::string& path, int width, int height, int dpi, const std::function<Rgb(int, int)>& colour)
{
    const uint32_t row = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t size = row * static_cast<uint32_t>(height);
    const uint32_t ppm = static_cast<uint32_t>(std::lround(dpi / 0.0254));
    std::vector<unsigned char> out;
    const auto put = [&out](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    out.push_back('B');
    out.push_back('M');
    put(54 + size, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(static_cast<uint32_t>(width), 4);
    put(static_cast<uint32_t>(height), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(size, 4);
    put(ppm, 4);
    put(ppm, 4);
    put(0, 4);
    put(0, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = colour(x, y);
            out.push_back(static_cast<unsigned char>(c.b));
            out.push_back(static_cast<unsigned char>(c.g));
            out.push_back(static_cast<unsigned char>(c.r));
        }
        for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < row; ++pad) out.push_back(0);
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                                static_cast<std::streamsize>(out.size()));
}

} // namespace sheet_test
