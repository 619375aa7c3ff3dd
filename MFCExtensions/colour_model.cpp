/*
 * Converts colours both ways between red, green, blue and hue, luminance, saturation. RGBtoHLS
 * works from the highest and lowest channel. HLStoRGB goes back by finding two channel levels and
 * asking HueToRGB where red, green and blue lie between them, a third of the circle apart.
 */
#include "MFCExtensions/colour_model.h"

#include <algorithm>

HLSColour RGBtoHLS(RGBColour colour)
{
    const int r = colour.red, g = colour.green, b = colour.blue;
    const int high = std::max({r, g, b});
    const int low = std::min({r, g, b});
    const int sum = high + low;
    const int luminance = (sum * HLSMAX + RGBMAX) / (2 * RGBMAX);
    // Greys leave here, before the divisions by d and, for black, by a sum of 0.
    if (high == low) return HLSColour{static_cast<uint8_t>(HLS_UNDEFINED_HUE), static_cast<uint8_t>(luminance), 0};

    const int d = high - low;
    const int saturation = luminance <= HLSMAX / 2 ? (d * HLSMAX + sum / 2) / sum
                                                   : (d * HLSMAX + (2 * RGBMAX - sum) / 2) / (2 * RGBMAX - sum);
    // How far each channel falls short of the highest, in sixths of the circle.
    const int rd = ((high - r) * (HLSMAX / 6) + d / 2) / d;
    const int gd = ((high - g) * (HLSMAX / 6) + d / 2) / d;
    const int bd = ((high - b) * (HLSMAX / 6) + d / 2) / d;
    int hue = 0;
    if (r == high)
        hue = bd - gd;
    else if (g == high)
        hue = HLSMAX / 3 + rd - bd;
    else
        hue = 2 * HLSMAX / 3 + gd - rd;
    // Reds leaning to blue come out negative: 255, 0, 128 gives 20 - 40 = -20, so 220.
    if (hue < 0) hue += HLSMAX;
    if (hue > HLSMAX) hue -= HLSMAX;
    return HLSColour{static_cast<uint8_t>(hue), static_cast<uint8_t>(luminance), static_cast<uint8_t>(saturation)};
}

int HueToRGB(int lo, int hi, int hue)
{
    // One turn is enough for the -80 to 320 that HLStoRGB passes for hues 0 to 240.
    if (hue > HLSMAX) hue -= HLSMAX;
    if (hue < 0) hue += HLSMAX;
    if (hue < HLSMAX / 6) return lo + ((hi - lo) * hue + HLSMAX / 12) / (HLSMAX / 6);
    if (hue < HLSMAX / 2) return hi;
    if (hue < 2 * HLSMAX / 3) return lo + ((hi - lo) * (2 * HLSMAX / 3 - hue) + HLSMAX / 12) / (HLSMAX / 6);
    return lo;
}

RGBColour HLStoRGB(int hue, int luminance, int saturation)
{
    if (saturation == 0) {
        const auto grey = static_cast<uint8_t>(luminance * RGBMAX / HLSMAX);
        return RGBColour{grey, grey, grey};
    }
    // Luminance 120 with saturation 240 gives m2 = 240 and m1 = 0; hue 0 then yields 255, 0, 0.
    const int m2 = luminance <= HLSMAX / 2 ? (luminance * (HLSMAX + saturation) + HLSMAX / 2) / HLSMAX
                                           : luminance + saturation - (luminance * saturation + HLSMAX / 2) / HLSMAX;
    const int m1 = 2 * luminance - m2;
    auto channel = [m1, m2](int h) {
        return static_cast<uint8_t>((HueToRGB(m1, m2, h) * RGBMAX + HLSMAX / 2) / HLSMAX);
    };
    return RGBColour{channel(hue + HLSMAX / 3), channel(hue), channel(hue - HLSMAX / 3)};
}
