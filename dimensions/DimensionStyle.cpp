/*
 * Fills a dimension style with its default sizes and formats or with a preset. The constructor's
 * values equal those SetPreset gives for a preset other than the small one.
 */
#include "dimensions/DimensionStyle.h"

DimensionStyle::DimensionStyle()
    : m_fontName(L"Arial"), m_linearPrecision(0), m_angularPrecision(0), m_scale(1.0), m_textHeight(1.0),
      m_extensionOvershoot(0.5), m_extensionOffset(0.5), m_arrowLength(2.0), m_arrowWidth(1.75), m_numberFormat(0),
      m_textGap(2.0), m_shoulderLength(2.0)
{
}

// Overwrites each field the constructor sets, so earlier custom values are lost. The small preset
// shrinks the sizes one by one and keeps the scale at 1.0.
void DimensionStyle::SetPreset(int preset)
{
    const bool small = preset == DIMSTYLE_PRESET_SMALL;
    m_fontName = L"Arial";
    m_linearPrecision = 0;
    m_angularPrecision = 0;
    m_scale = 1.0;
    m_textHeight = small ? 0.5 : 1.0;
    m_extensionOvershoot = small ? 0.2 : 0.5;
    m_extensionOffset = small ? 0.2 : 0.5;
    m_arrowLength = small ? 0.3 : 2.0;
    m_arrowWidth = small ? 0.3 : 1.75;
    m_numberFormat = 0;
    m_textGap = small ? 0.1 : 2.0;
    m_shoulderLength = small ? 0.2 : 2.0;
}
