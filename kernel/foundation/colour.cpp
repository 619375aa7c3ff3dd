/*
 * Converts colours between integer channels, real channels and COLORREF, and looks up two fixed
 * tables. The setters and the real-to-integer conversion limit their channels, while CLRRGBToRGBA
 * and CLRToColorRef take integer channels as they come and count on 0..255.
 */
#include "kernel/foundation/colour.h"

namespace {

uint16_t clampChannel(int value)
{
    // The cast wraps before the clamp: 300 gives 255, -1 becomes 65535 and gives 255, but 65536
    // becomes 0.
    const uint16_t v = static_cast<uint16_t>(value);
    return v > 255 ? 255 : v;
}

double clampUnit(double value)
{
    if (!(value <= 1.0)) // a NaN fails the test too and becomes 1
        value = 1.0;
    return value < 0.0 ? 0.0 : value;
}

// Truncates channel x 255; out-of-range or NaN input is held to 0..255
// rather than converted out of the integer range.
uint16_t toByteChannel(double channel)
{
    const double scaled = channel * 255;
    // NaN fails this test and gives 0, whereas clampUnit turns it into 1. A channel of 0.5 scales
    // to 127.5 and gives 127.
    if (!(scaled > 0.0)) return 0;
    return scaled >= 255.0 ? 255 : static_cast<uint16_t>(scaled);
}

// Entries are in COLORREF order with red lowest, so 0x0080FF is red 255, green 128, blue 0. White
// is not among them, so a white result means an unknown index.
constexpr COLORREF kPalette[47] = {
    0x8080FF, 0x80FFFF, 0x80FF80, 0x80FF00, 0xFFFF80, 0xFF8000, 0xC080FF, 0xFF80FF, 0x0000FF, 0x00FFFF,
    0x00FF80, 0x40FF00, 0xFFFF00, 0xC08000, 0xC08080, 0xFF00FF, 0x404080, 0x4080FF, 0x00FF00, 0x808000,
    0x804000, 0xFF8080, 0x400080, 0x8000FF, 0x000080, 0x0080FF, 0x008000, 0x408000, 0xFF0000, 0xA00000,
    0x800080, 0xFF0080, 0x000040, 0x004080, 0x004000, 0x404000, 0x800000, 0x400000, 0x400040, 0x800040,
    0x000000, 0x008080, 0x408080, 0x808080, 0x808040, 0xC0C0C0, 0x400040,
};

// Indexes 0 and 4 are both red, so a colour does not lead back to one index.
constexpr ColorRGB kPrimaries[7] = {
    {255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {0, 255, 255}, {255, 0, 0}, {255, 0, 255}, {255, 255, 0},
};

} // namespace

void CLRSetRGB(int red, int green, int blue, ColorRGB* out)
{
    *out = {clampChannel(red), clampChannel(green), clampChannel(blue)};
}

void CLRSetRGBFromTriple(ColorRGB triple, ColorRGB* out) { CLRSetRGB(triple.red, triple.green, triple.blue, out); }

void CLRSetRGBA(double red, double green, double blue, double alpha, ColorRGBA* out)
{
    *out = {clampUnit(red), clampUnit(green), clampUnit(blue), clampUnit(alpha)};
}

void CLRRGBToRGBA(const ColorRGB* in, ColorRGBA* out)
{
    *out = {in->red / 255.0, in->green / 255.0, in->blue / 255.0, 1.0};
}

void CLRRGBAToRGB(const ColorRGBA* in, ColorRGB* out)
{
    *out = {toByteChannel(in->red), toByteChannel(in->green), toByteChannel(in->blue)};
}

COLORREF CLRToColorRef(ColorRGB colour)
{
    // Channels 255, 128, 0 give 255 + 32768 = 0x0080FF. A channel above 255 would carry into the
    // next one.
    return static_cast<COLORREF>(colour.red) + static_cast<COLORREF>(colour.green) * 256u +
           static_cast<COLORREF>(colour.blue) * 65536u;
}

void CLRFromColorRef(ColorRGB* out, COLORREF ref)
{
    *out = {static_cast<uint16_t>(ref & 0xFF), static_cast<uint16_t>((ref >> 8) & 0xFF),
            static_cast<uint16_t>((ref >> 16) & 0xFF)};
}

ColorRGB* CLRIndexColor(ColorRGB* out, int index)
{
    *out = (index >= 0 && index < 7) ? kPrimaries[index] : ColorRGB{255, 255, 255};
    return out;
}

COLORREF CLRPaletteColor(int index) { return (index >= 0 && index < 47) ? kPalette[index] : 0xFFFFFF; }
