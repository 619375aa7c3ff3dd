#include "resources/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

// The operations tree's pictures, 16 x 16 each on white (see-through): 0 the root (a stack of pages), 1 a
// project (a framed grid), 2 a relief (a hill), 3 a raster-to-vector operation (a traced wave), 4 a sweep (a
// band along a rail), 5 a puff (a dome); 6 to 10 are 1 to 5 on a red checkered ground, the mark of an
// operation read from a document and not computed since. No picture but the checks holds a strong red.
Rgb OperationPicture(int picture, int x, int y)
{
    const Rgb white{255, 255, 255};
    switch (picture) {
    case 0: { // three pages, each down and right of the one behind it
        for (int page = 2; page >= 0; --page) {
            const int x0 = 1 + 3 * (2 - page), y0 = 1 + 3 * (2 - page);
            if (x < x0 || x > x0 + 8 || y < y0 || y > y0 + 8) continue;
            const bool edge = x == x0 || x == x0 + 8 || y == y0 || y == y0 + 8;
            return edge ? Rgb{60, 60, 60} : Rgb{235, 235, 200};
        }
        return white;
    }
    case 1: { // a blue frame holding a grid
        if (x < 1 || x > 14 || y < 1 || y > 14) return white;
        if (x == 1 || x == 14 || y == 1 || y == 14) return {0, 40, 160};
        return (x % 4 == 1 || y % 4 == 1) ? Rgb{90, 130, 220} : Rgb{225, 235, 250};
    }
    case 2: { // a green hill
        const double top = 14.0 - 11.0 * std::exp(-((x - 7.5) * (x - 7.5)) / 12.0);
        if (y < top || y > 14) return white;
        return y < top + 1.5 ? Rgb{0, 90, 0} : Rgb{60, 170, 60};
    }
    case 3: { // a black wave
        const double wave = 8.0 + 4.5 * std::sin((x - 1) * 0.6);
        return (x >= 1 && x <= 14 && std::fabs(y - wave) < 1.2) ? Rgb{0, 0, 0} : white;
    }
    case 4: { // a teal band over a grey rail
        if (y == 13 && x >= 1 && x <= 14) return {90, 90, 90};
        const int d = x + y;
        return (d >= 12 && d <= 17 && x >= 1 && x <= 14 && y >= 1 && y <= 12) ? Rgb{0, 140, 140} : white;
    }
    case 5: { // a purple dome
        const double dx = x - 7.5, dy = y - 13.0;
        if (y > 13 || dx * dx + dy * dy > 42.0) return white;
        return dx * dx + dy * dy > 30.0 ? Rgb{70, 0, 100} : Rgb{150, 60, 190};
    }
    default: { // 6 to 10: picture - 5 on red checks
        const Rgb over = OperationPicture(picture - 5, x, y);
        if (over.r != 255 || over.g != 255 || over.b != 255) return over;
        return ((x / 4 + y / 4) % 2 == 0) ? Rgb{220, 0, 0} : Rgb{255, 170, 170};
    }
    }
}

Rgb OperationImagesPixel(int x, int y) { return OperationPicture(x / 16, x % 16, y); }

constexpr Rgb seeThrough{0, 255, 0};

// The pick button: a dashed rectangle with a cross at its first and opposite corners.
Rgb PickPixel(int x, int y)
{
    const bool crossA = (std::abs(x - 12) <= 3 && y == 5) || (x == 12 && std::abs(y - 5) <= 3);
    const bool crossB = (std::abs(x - 36) <= 3 && y == 15) || (x == 36 && std::abs(y - 15) <= 3);
    if (crossA || crossB) return {200, 30, 30};
    const bool edgeX = (y == 5 || y == 15) && x >= 12 && x <= 36;
    const bool edgeY = (x == 12 || x == 36) && y >= 5 && y <= 15;
    if ((edgeX && (x / 3) % 2 == 0) || (edgeY && (y / 2) % 2 == 0)) return {0, 0, 0};
    return seeThrough;
}

// A project seen from above: a grid of cells inside its rectangle, the first corner marked at the lower left and
// the opposite corner at the upper right, arrows along the width and the length.
Rgb ProjectPixel(int x, int y)
{
    const bool inside = x >= 24 && x <= 112 && y >= 16 && y <= 100;
    const bool edge = inside && (x == 24 || x == 112 || y == 16 || y == 100);
    if ((std::abs(x - 24) <= 4 && std::abs(y - 100) <= 4) || (std::abs(x - 112) <= 4 && std::abs(y - 16) <= 4))
        return {200, 30, 30};
    if (edge) return {20, 40, 140};
    if (inside) return (x - 24) % 11 == 0 || (y - 16) % 12 == 0 ? Rgb{150, 165, 190} : Rgb{225, 230, 240};
    const bool widthArrow = y == 112 && x >= 24 && x <= 112;
    const bool lengthArrow = x == 10 && y >= 16 && y <= 100;
    const bool heads = (y >= 109 && y <= 115 && (x - 24 == std::abs(y - 112) || 112 - x == std::abs(y - 112))) ||
                       (x >= 7 && x <= 13 && (y - 16 == std::abs(x - 10) || 100 - y == std::abs(x - 10)));
    if (widthArrow || lengthArrow || heads) return {60, 60, 60};
    return seeThrough;
}

// The relief sheet's tool bar button: an opening folder on the face colour (RGB(192, 192, 192) is not drawn).
Rgb OpenFolderPixel(int x, int y)
{
    const bool back = x >= 2 && x <= 13 && y >= 5 && y <= 14;
    const bool tab = x >= 2 && x <= 7 && y >= 3 && y <= 4;
    const bool front = y >= 8 && y <= 14 && x >= 4 + (14 - y) / 2 && x <= 16 - (14 - y) / 2;
    if (front) return {240, 200, 60};
    if (back || tab) return {170, 130, 30};
    return {192, 192, 192};
}

const std::vector<BYTE> openFolder = MakeBmp(18, 18, OpenFolderPixel);
const std::vector<BYTE> pick = MakeBmp(48, 21, PickPixel);
const std::vector<BYTE> project = MakeBmp(128, 128, ProjectPixel);

// The pick buttons' arrow: a white arrow head with a black outline and a black tail, on the see-through green.
Rgb PickArrowPixel(int x, int y)
{
    const Rgb black{0, 0, 0}, white{255, 255, 255}, green{0, 255, 0};
    const int across = x - 3;
    if (y >= 1 && y <= 10 && across >= 0 && across <= y - 1)
        return across == 0 || across == y - 1 || y == 10 ? black : white;
    if (y >= 10 && y <= 13 && (x == 7 || x == 8)) return black;
    return green;
}

const std::vector<BYTE> pickArrow = MakeBmp(15, 15, PickArrowPixel);

// The browser's button pictures, 24 x 24 each on the face colour, by what the button starts.
enum class Glyph { Setup, Relief, Puff, Sweep, Vectors, Export, Preferences };

Rgb GlyphPixel(Glyph glyph, int x, int y)
{
    const Rgb face{192, 192, 192};
    const double dx = x - 11.5, dy = y - 11.5;
    switch (glyph) {
    case Glyph::Setup: // a project's rectangle with its corner marked
        if ((x >= 3 && x <= 20 && (y == 5 || y == 18)) || (y >= 5 && y <= 18 && (x == 3 || x == 20)))
            return {0, 0, 160};
        return x >= 3 && x <= 6 && y >= 15 && y <= 18 ? Rgb{220, 0, 0} : face;
    case Glyph::Relief: // a dome rising from a base
        if (y >= 18 && y <= 20 && x >= 2 && x <= 21) return {110, 70, 30};
        return dy < 6 && dx * dx + (dy - 6) * (dy - 6) <= 81 ? Rgb{200, 150, 80} : face;
    case Glyph::Puff: // a puffed shape
        return dx * dx / 100 + dy * dy / 36 <= 1 ? Rgb{40, 160, 60} : face;
    case Glyph::Sweep: // a band swept along a curve
        return std::abs(y - 12 - static_cast<int>(4 * std::sin(x / 3.5))) <= 2 && x >= 2 && x <= 21
                   ? Rgb{230, 120, 20}
                   : face;
    case Glyph::Vectors: // a traced zig-zag
        return x >= 2 && x <= 21 && std::abs(y - (4 + std::abs((x % 8) - 4) * 4)) <= 1 ? Rgb{0, 0, 0} : face;
    case Glyph::Export: // an arrow to the right
        if (y >= 10 && y <= 13 && x >= 3 && x <= 14) return {200, 0, 0};
        return x >= 14 && x <= 20 && std::abs(y - 11.5) <= 20 - x ? Rgb{200, 0, 0} : face;
    case Glyph::Preferences: { // a wheel with teeth
        const double r = std::sqrt(dx * dx + dy * dy);
        const bool tooth = r <= 10 && (std::abs(dx) <= 1.5 || std::abs(dy) <= 1.5);
        return (r >= 4 && r <= 8) || tooth ? Rgb{90, 90, 90} : face;
    }
    }
    return face;
}

template <std::size_t N>
std::vector<BYTE> ButtonStrip(const Glyph (&glyphs)[N], int height)
{
    return MakeBmp(static_cast<int>(24 * N), height, [&glyphs, height](int x, int y) {
        return GlyphPixel(glyphs[x / 24], x % 24, y * 24 / height);
    });
}

const Glyph projectsGlyphs[] = {Glyph::Setup,  Glyph::Relief, Glyph::Puff,
                                Glyph::Sweep,  Glyph::Export, Glyph::Preferences};
const Glyph vectorsGlyphs[] = {Glyph::Vectors, Glyph::Export};
// The tabs: the Projects tree, the Vectors tree, and two spare pictures.
const Glyph tabGlyphs[] = {Glyph::Relief, Glyph::Vectors, Glyph::Setup, Glyph::Export};
const std::vector<BYTE> projectsButtons = ButtonStrip(projectsGlyphs, 24);
const std::vector<BYTE> vectorsButtons = ButtonStrip(vectorsGlyphs, 24);
const std::vector<BYTE> tabPictures = ButtonStrip(tabGlyphs, 16);
const std::vector<BYTE> splash = MakeBmp(465, 284, SplashPixel);
const std::vector<BYTE> banner = MakeBmp(433, 69, BannerPixel);
const std::vector<BYTE> operationImages = MakeBmp(11 * 16, 16, OperationImagesPixel);

// The sweep's sections in a unit square, x across and z up from the lower left: is (u, v) under the profile?
bool UnderSection(int section, double u, double v)
{
    switch (section) {
    case 0: return u + v <= 1.0;                                               // line
    case 1: return u * u + v * v <= 1.0;                                       // convex quarter arc
    case 2: return (1.0 - u) * (1.0 - u) + (1.0 - v) * (1.0 - v) >= 1.0;     // concave quarter arc
    default: return u * u + v * v / (0.6 * 0.6) <= 1.0 && v <= 0.6;           // quarter ellipse, flatter
    }
}

// A section picture: grey axes, the section's area in red under a dark red profile, on white.
Rgb SectionPixel(int section, int x, int y, int size, int margin)
{
    const double span = size - 2.0 * margin;
    const double u = (x - margin) / span, v = (size - margin - y) / span;
    const double pixel = 1.0 / span;
    if (u < -pixel || v < -pixel || u > 1.0 + pixel || v > 1.0 + pixel) return {255, 255, 255};
    if (std::fabs(u) <= pixel || std::fabs(v) <= pixel) return {90, 90, 90};
    const bool under = UnderSection(section, u, v);
    const bool edge = under != UnderSection(section, u + 2 * pixel, v + 2 * pixel);
    if (edge) return {120, 0, 0};
    return under ? Rgb{230, 60, 60} : Rgb{255, 255, 255};
}

// The sweep tool bar's images, in button order line, convex arc, concave arc, ellipse; the face grey around.
Rgb SweepButtonPixel(int x, int y)
{
    static const int order[4] = {0, 1, 2, 3};
    const Rgb c = SectionPixel(order[x / 24], x % 24, y, 24, 3);
    return c.r == 255 && c.g == 255 && c.b == 255 ? Rgb{192, 192, 192} : c;
}

// The puff tool bar's images: a sphere's arc, a flatter half ellipse, a parabola, in green on the face grey.
Rgb PuffButtonPixel(int x, int y)
{
    const int shape = x / 25;
    const double u = (x % 25 - 12.0) / 10.0, v = (20.0 - y) / 14.0;
    if (y == 20 && std::fabs(u) <= 1.1) return {90, 90, 90};
    if (std::fabs(u) > 1.0 || v < 0.0) return {192, 192, 192};
    double top = 0.0;
    if (shape == 0) top = std::sqrt(std::max(0.0, 1.0 - u * u));
    else if (shape == 1) top = 0.6 * std::sqrt(std::max(0.0, 1.0 - u * u));
    else top = 1.0 - u * u;
    if (std::fabs(v - top) <= 0.09) return {0, 110, 0};
    return v < top ? Rgb{140, 210, 140} : Rgb{192, 192, 192};
}

const std::vector<BYTE> sweepButtons = MakeBmp(4 * 24, 24, SweepButtonPixel);
const std::vector<BYTE> puffButtons = MakeBmp(3 * 25, 25, PuffButtonPixel);
const std::vector<BYTE> sectionConvex = MakeBmp(130, 130, [](int x, int y) { return SectionPixel(1, x, y, 130, 10); });
const std::vector<BYTE> sectionLine = MakeBmp(130, 130, [](int x, int y) { return SectionPixel(0, x, y, 130, 10); });
const std::vector<BYTE> sectionEllipse = MakeBmp(130, 130, [](int x, int y) { return SectionPixel(3, x, y, 130, 10); });
const std::vector<BYTE> sectionConcave = MakeBmp(130, 130, [](int x, int y) { return SectionPixel(2, x, y, 130, 10); });

} // namespace

// Sorted by id.
const ResourceBitmap kestrovaBitmaps[] = {
    {IDB_RELIEF_TOOLBAR, openFolder.data(), static_cast<DWORD>(openFolder.size())},
    {IDB_PICK, pickArrow.data(), static_cast<DWORD>(pickArrow.size())},
    {IDB_BROWSER_TOOLBAR, projectsButtons.data(), static_cast<DWORD>(projectsButtons.size())},
    {IDB_SPLASH, splash.data(), static_cast<DWORD>(splash.size())},
    {IDB_SWEEP_TOOLBAR, sweepButtons.data(), static_cast<DWORD>(sweepButtons.size())},
    {IDB_PUFF_TOOLBAR, puffButtons.data(), static_cast<DWORD>(puffButtons.size())},
    {IDB_SWEEP_CONVEX, sectionConvex.data(), static_cast<DWORD>(sectionConvex.size())},
    {IDB_SWEEP_LINE, sectionLine.data(), static_cast<DWORD>(sectionLine.size())},
    {IDB_SWEEP_ELLIPSE, sectionEllipse.data(), static_cast<DWORD>(sectionEllipse.size())},
    {IDB_SWEEP_CONCAVE, sectionConcave.data(), static_cast<DWORD>(sectionConcave.size())},
    {IDB_BROWSER_TABS, tabPictures.data(), static_cast<DWORD>(tabPictures.size())},
    {IDB_SETUP_PICTURE, project.data(), static_cast<DWORD>(project.size())},
    {IDB_WELCOME, banner.data(), static_cast<DWORD>(banner.size())},
    {IDB_VECTORS_TOOLBAR, vectorsButtons.data(), static_cast<DWORD>(vectorsButtons.size())},
    {IDB_OPERATION_IMAGES, operationImages.data(), static_cast<DWORD>(operationImages.size())},
    {IDB_SETUP_PICK, pick.data(), static_cast<DWORD>(pick.size())},
};
const int kestrovaBitmapCount = static_cast<int>(sizeof(kestrovaBitmaps) / sizeof(kestrovaBitmaps[0]));

namespace {
const WORD reliefToolBarItems[] = {32775};
// Separators (0) between the buttons.
const WORD sweepToolBarItems[] = {33274, 0, 33275, 0, 33277, 0, 33276};
const WORD puffToolBarItems[] = {33280, 0, 33281, 0, 33286};
// 0 is a separator.
const WORD projectsToolBarItems[] = {33001, 0, 33266, 33285, 33273, 0, 33002, 0, 33010};
const WORD vectorsToolBarItems[] = {33270, 0, 33002};
} // namespace

// Sorted by id.
const ResourceToolBar kestrovaToolBars[] = {
    {IDB_RELIEF_TOOLBAR, 18, 18, reliefToolBarItems, 1},
    {IDB_SWEEP_TOOLBAR, 24, 24, sweepToolBarItems, 7},
    {IDB_PUFF_TOOLBAR, 25, 25, puffToolBarItems, 5},
    {IDB_BROWSER_TOOLBAR, 24, 24, projectsToolBarItems,
     static_cast<int>(sizeof(projectsToolBarItems) / sizeof(projectsToolBarItems[0]))},
    {IDB_VECTORS_TOOLBAR, 24, 24, vectorsToolBarItems,
     static_cast<int>(sizeof(vectorsToolBarItems) / sizeof(vectorsToolBarItems[0]))},
};
const int kestrovaToolBarCount = static_cast<int>(sizeof(kestrovaToolBars) / sizeof(kestrovaToolBars[0]));
