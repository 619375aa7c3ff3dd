#pragma once
// Colour records with integer and real channels, their conversions to and
// from the Windows COLORREF, a table of primary colours and a 48-entry
// palette picked by index.

#include <cstdint>

// The Windows 32-bit colour: red in bits 0-7, green in 8-15, blue in 16-23.
typedef uint32_t COLORREF;

// Integer channels.
struct ColorRGB {
    uint16_t red, green, blue; // 0..255 in use
};

// Real channels.
struct ColorRGBA {
    double red, green, blue, alpha; // 0..1 each
};

// ---- Setting and converting ----
// Stores each channel taken as an unsigned 16-bit value and clamped to at most 255.
void CLRSetRGB(int red, int green, int blue, ColorRGB* out);
// CLRSetRGB of the triple's three channels.
void CLRSetRGBFromTriple(ColorRGB triple, ColorRGB* out);
// Stores each channel clamped to 0..1 (a NaN becomes 1).
void CLRSetRGBA(double red, double green, double blue, double alpha, ColorRGBA* out);
// Each channel / 255; alpha 1.
void CLRRGBToRGBA(const ColorRGB* in, ColorRGBA* out);
// Each channel x 255, truncated toward zero and kept within 0..255; alpha ignored.
void CLRRGBAToRGB(const ColorRGBA* in, ColorRGB* out);
// red + green x 256 + blue x 65536.
COLORREF CLRToColorRef(ColorRGB colour);
// Splits a COLORREF into its three channels.
void CLRFromColorRef(ColorRGB* out, COLORREF ref);

// ---- Tables ----
// Fills *out from the primary-colour table (white for an unknown index) and returns out.
ColorRGB* CLRIndexColor(ColorRGB* out, int index);
// The palette colour of an index; white outside 0..46.
COLORREF CLRPaletteColor(int index);
