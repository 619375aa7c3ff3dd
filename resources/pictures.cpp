#include "resources/pictures.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

// A 24-bit BMP file of `width` x `height` whose pixel (x, y), y from the top, is colour(x, y).
template <typename Colour>
std::vector<BYTE> MakeBmp(int width, int height, Colour colour)
{
    const std::uint32_t row = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t pixels = row * static_cast<std::uint32_t>(height);
    std::vector<BYTE> out;
    const auto put = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
    };
    out.push_back('B');
    out.push_back('M');
    put(54 + pixels, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(static_cast<std::uint32_t>(width), 4);
    put(static_cast<std::uint32_t>(height), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(pixels, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (int y = height - 1; y >= 0; --y) { // bottom-up
        for (int x = 0; x < width; ++x) {
            const Rgb c = colour(x, y);
            out.push_back(static_cast<BYTE>(c.b));
            out.push_back(static_cast<BYTE>(c.g));
            out.push_back(static_cast<BYTE>(c.r));
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(width) * 3; pad < row; ++pad) out.push_back(0);
    }
    return out;
}

int Clamp(double v) { return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v)); }

// A relief lit from the upper left: a dome and a ring raised from a slate-blue ground, a band along the bottom.
Rgb SplashPixel(int x, int y)
{
    if (y >= 244) return {40, 70, 110};
    const double dx = x - 232.0, dy = y - 120.0;
    const double r = std::sqrt(dx * dx + dy * dy);
    double slope = 0.0;
    if (r < 70.0) slope = -(dx + dy) / 70.0;                    // the dome
    else if (r > 90.0 && r < 110.0) slope = -(dx + dy) / r;      // the ring
    const double shade = 150.0 + 80.0 * slope;
    return {Clamp(shade * 0.55), Clamp(shade * 0.75), Clamp(shade)};
}

// A banner: grey-blue stripes growing lighter to the right, its four corners in the see-through grey.
Rgb BannerPixel(int x, int y)
{
    const bool corner = (x < 6 || x >= 427) && (y < 6 || y >= 63);
    if (corner) return {192, 192, 192};
    const int light = 60 + (x * 150) / 433;
    return (y / 8) % 2 == 0 ? Rgb{light / 2, light / 2 + 20, light} : Rgb{light / 3, light / 3 + 30, light};
}

// The pick buttons' arrow: a white arrow head with a black outline and a black tail, on the see-through green.
Rgb PickPixel(int x, int y)
{
    const Rgb black{0, 0, 0}, white{255, 255, 255}, green{0, 255, 0};
    const int across = x - 3;
    if (y >= 1 && y <= 10 && across >= 0 && across <= y - 1)
        return across == 0 || across == y - 1 || y == 10 ? black : white;
    if (y >= 10 && y <= 13 && (x == 7 || x == 8)) return black;
    return green;
}

const std::vector<BYTE> pick = MakeBmp(15, 15, PickPixel);
const std::vector<BYTE> splash = MakeBmp(465, 284, SplashPixel);
const std::vector<BYTE> banner = MakeBmp(433, 69, BannerPixel);

} // namespace

// Sorted by id.
const ResourceBitmap kestrovaBitmaps[] = {
    {IDB_PICK, pick.data(), static_cast<DWORD>(pick.size())},
    {IDB_SPLASH, splash.data(), static_cast<DWORD>(splash.size())},
    {IDB_WELCOME, banner.data(), static_cast<DWORD>(banner.size())},
};
const int kestrovaBitmapCount = static_cast<int>(sizeof(kestrovaBitmaps) / sizeof(kestrovaBitmaps[0]));
