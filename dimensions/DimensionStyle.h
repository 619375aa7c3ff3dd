#pragma once
// The dimension style: the sizes and number formats every dimension
// annotation takes its arrow heads, extension lines, label size and label
// text from. The model database owns two, filled with the two presets, and
// points its current style at the first; dimensions read the current style
// through the database at every layout and draw.

#include "platform/mfc/CString.h"

// Preset numbers of SetPreset: any value other than 0 gives the large preset.
enum DimensionStylePreset : int {
    DIMSTYLE_PRESET_SMALL = 0, // the current style's values
    DIMSTYLE_PRESET_LARGE = 1,
};

class DimensionStyle {
public:
    // "Arial", precision 0 and 0, scale 1, text height 1, extension overshoot and offset 0.5, arrow 2 by
    // 1.75, decimal numbers; text gap and shoulder 2 (the large preset's).
    DimensionStyle();

    // Writes every field of the preset, the font name included: 0 the small preset, anything else the large.
    void SetPreset(int preset);

    CString m_fontName;          // font face of the label; labels are drawn in stroke characters, so unread
    int m_linearPrecision;       // decimal places of lengths and radii minus one
    int m_angularPrecision;      // decimal places of angles minus one
    double m_scale;              // overall factor of arrow heads, label shift and stroke label size
    double m_textHeight;         // label height; a label is estimated characters x height x 2/3 wide
    double m_extensionOvershoot; // how far an extension line runs past the dimension line
    double m_extensionOffset;    // gap between the measured point and its extension line
    double m_arrowLength;        // arrow head length along its direction, before scaling
    double m_arrowWidth;         // full width of an arrow head's base, before scaling
    int m_numberFormat;          // 0 decimal, 1 whole number and fraction, 2 feet and inches
    double m_textGap;            // distance of the label from the dimension line, or beyond the arc
    double m_shoulderLength;     // horizontal landing at the end of an arc dimension's leader
};
