#pragma once
// The colour picker's model: hue, luminance and saturation on the scale 0 to
// 240 over red, green and blue 0 to 255, in integer arithmetic with
// truncating division, so the picker's field, bar and edits agree to the
// unit wherever they are computed. Hue runs 0 to 239 round the circle (red
// 0, green 80, blue 160); a grey has no hue and takes 160.

#include <cstdint>

enum : int {
    HLSMAX = 240, // the scale of hue, luminance and saturation
    RGBMAX = 255, // the scale of red, green and blue
    HLS_UNDEFINED_HUE = HLSMAX * 2 / 3,
};

struct HLSColour {
    uint8_t hue, luminance, saturation;
};

struct RGBColour {
    uint8_t red, green, blue;
};

// Hue, luminance and saturation of a colour.
HLSColour RGBtoHLS(RGBColour colour);
// The colour of a hue, luminance and saturation (hue taken round the circle, the others as given).
RGBColour HLStoRGB(int hue, int luminance, int saturation);
// One channel of HLStoRGB on the scale 0 to 240: between `lo` and `hi` by where `hue` lies on the circle.
int HueToRGB(int lo, int hi, int hue);
