// The dimension style: its construction values and the two presets, which
// write every field, the font name included.

#include <gtest/gtest.h>

#include <vector>

#include "dimensions/DimensionStyle.h"

namespace {

// Every field but the font name, in field order.
std::vector<double> valuesOf(const DimensionStyle& s)
{
    return {double(s.m_linearPrecision),
            double(s.m_angularPrecision),
            s.m_scale,
            s.m_textHeight,
            s.m_extensionOvershoot,
            s.m_extensionOffset,
            s.m_arrowLength,
            s.m_arrowWidth,
            double(s.m_numberFormat),
            s.m_textGap,
            s.m_shoulderLength};
}

const std::vector<double> smallPreset = {0, 0, 1.0, 0.5, 0.2, 0.2, 0.3, 0.3, 0, 0.1, 0.2};
const std::vector<double> largePreset = {0, 0, 1.0, 1.0, 0.5, 0.5, 2.0, 1.75, 0, 2.0, 2.0};

// A style with every field changed away from both presets.
DimensionStyle scrambled()
{
    DimensionStyle s;
    s.m_fontName = L"Courier";
    s.m_linearPrecision = s.m_angularPrecision = s.m_numberFormat = 3;
    s.m_scale = s.m_textHeight = s.m_extensionOvershoot = s.m_extensionOffset = 9.5;
    s.m_arrowLength = s.m_arrowWidth = s.m_textGap = s.m_shoulderLength = 9.5;
    return s;
}

} // namespace

TEST(DimensionStyle, ConstructionValues)
{
    const DimensionStyle style;
    EXPECT_EQ(style.m_fontName, L"Arial");
    // The constructor's column, with text gap and shoulder taken from the large preset.
    EXPECT_EQ(valuesOf(style), largePreset);
}

TEST(DimensionStyle, PresetsWriteEveryField)
{
    struct Case {
        const char* name;
        std::vector<int> presets;
        const std::vector<double>* expected;
    };
    const Case cases[] = {
        {"small", {0}, &smallPreset},
        {"large", {1}, &largePreset},
        {"small then large", {0, 1}, &largePreset},
        {"large then small", {1, 0}, &smallPreset},
        {"seven is large", {7}, &largePreset},
        {"negative is large", {-1}, &largePreset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DimensionStyle style = scrambled();
        for (int preset : c.presets) style.SetPreset(preset);
        EXPECT_EQ(valuesOf(style), *c.expected);
        EXPECT_EQ(style.m_fontName, L"Arial");
    }
}

TEST(DimensionStyle, LabelSizesOfTheCurrentStyle)
{
    DimensionStyle current;
    current.SetPreset(DIMSTYLE_PRESET_SMALL);
    // An arrow head 0.3 by 0.3 at scale 1; a label of ten characters about 10 x 0.5 x 2/3 wide.
    EXPECT_EQ(current.m_arrowLength * current.m_scale, 0.3);
    EXPECT_EQ(current.m_arrowWidth * current.m_scale, 0.3);
    EXPECT_NEAR(10 * current.m_textHeight * 2.0 / 3.0, 3.333, 1e-3);
}
