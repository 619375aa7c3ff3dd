/*
 * Turns a handler's settings into an ordered vector of text lines, so that two snapshots of the
 * same handler can be compared index by index. Members reads the handler afresh on every call and
 * formats each value through one of the two Line overloads, numbers through double and strings in
 * quotes. MemberLine searches such a vector by name. Nothing is kept between calls, so a snapshot
 * stays as it was when the handler changes later.
 */
#pragma once
// The command handler's default and preference members as "name=value"
// lines, so that tests compare every member at once and a difference names
// the member. Reals are written with 17 significant digits: equal lines
// mean equal values.

#include <cwchar>
#include <string>
#include <vector>

#include "plugin/KestrovaCmdHandler.h"

namespace handler_test {

// Integer members convert to double here and print without a fraction, so one overload serves both
// counts and reals: 8.5 under reliefHeight[1] gives "reliefHeight[1]=8.5".
inline std::wstring Line(const wchar_t* name, double value)
{
    // The longest finite result of %.17g has 24 characters (sign, 17 digits, point, e+308), so 64
    // leaves ample room.
    wchar_t text[64];
    std::swprintf(text, 64, L"%.17g", value);
    return std::wstring(name) + L"=" + text;
}

inline std::wstring Line(const wchar_t* name, const CString& value)
{
    // The quotes make an empty string visible as name='' and show leading or trailing blanks in a
    // failed comparison.
    return std::wstring(name) + L"='" + value.GetString() + L"'";
}

// Every member the settings store, and the base height.
inline std::vector<std::wstring> Members(const CKestrovaCmdHandler& h)
{
    // The order is fixed, so index k names the same member in two snapshots, and tests rely on
    // that. A setting left out of this list can change without any comparison noticing it. Paired
    // elements get a line each, so that a change in one unit's value shows by itself.
    return {
        Line(L"gettingStarted", h.gettingStarted),
        Line(L"modelUnits", h.modelUnits),
        Line(L"projectLength[0]", h.projectLength[0]),
        Line(L"projectLength[1]", h.projectLength[1]),
        Line(L"projectWidth[0]", h.projectWidth[0]),
        Line(L"projectWidth[1]", h.projectWidth[1]),
        Line(L"projectXSize[0]", h.projectXSize[0]),
        Line(L"projectXSize[1]", h.projectXSize[1]),
        Line(L"reliefOpName", h.reliefOpName),
        Line(L"reliefOpType", h.reliefOpType),
        Line(L"reliefEditRed", h.reliefEditRed),
        Line(L"reliefEditGreen", h.reliefEditGreen),
        Line(L"reliefEditBlue", h.reliefEditBlue),
        Line(L"reliefInvertColor", h.reliefInvertColor),
        Line(L"reliefEditSmoothing", h.reliefEditSmoothing),
        Line(L"reliefHeight[0]", h.reliefHeight[0]),
        Line(L"reliefHeight[1]", h.reliefHeight[1]),
        Line(L"rasvecOpName", h.rasvecOpName),
        Line(L"rasvecBooleanOpType", h.rasvecBooleanOpType),
        Line(L"rasvecMaintainAspect", h.rasvecMaintainAspect),
        Line(L"rasvecFitArc", h.rasvecFitArc),
        Line(L"rasvecSizeX[0]", h.rasvecSizeX[0]),
        Line(L"rasvecSizeX[1]", h.rasvecSizeX[1]),
        Line(L"rasvecSizeY[0]", h.rasvecSizeY[0]),
        Line(L"rasvecSizeY[1]", h.rasvecSizeY[1]),
        Line(L"rasvecTolerance[0]", h.rasvecTolerance[0]),
        Line(L"rasvecTolerance[1]", h.rasvecTolerance[1]),
        Line(L"rasvecEditThreshold", h.rasvecEditThreshold),
        Line(L"rasvecCheckArcFitting", h.rasvecCheckArcFitting),
        Line(L"rasvecArcFitTol[0]", h.rasvecArcFitTol[0]),
        Line(L"rasvecArcFitTol[1]", h.rasvecArcFitTol[1]),
        Line(L"rasvecResolution[0]", h.rasvecResolution[0]),
        Line(L"rasvecResolution[1]", h.rasvecResolution[1]),
        Line(L"sweepOpName", h.sweepOpName),
        Line(L"sweepBooleanOpType", h.sweepBooleanOpType),
        Line(L"sweepCrossSectionType", h.sweepCrossSectionType),
        Line(L"sweepCsScale", h.sweepCsScale),
        Line(L"sweepEditScale[0]", h.sweepEditScale[0]),
        Line(L"sweepEditScale[1]", h.sweepEditScale[1]),
        Line(L"sweepCheckFill", h.sweepCheckFill),
        Line(L"puffH", h.puffH),
        Line(L"puffR", h.puffR),
        Line(L"puffOpName", h.puffOpName),
        Line(L"puffEditSmooth", h.puffEditSmooth),
        Line(L"puffCheckSmooth", h.puffCheckSmooth),
        Line(L"puffMaxHt[0]", h.puffMaxHt[0]),
        Line(L"puffMaxHt[1]", h.puffMaxHt[1]),
        Line(L"puffSelectionType", h.puffSelectionType),
        Line(L"puffBoolOpType", h.puffBoolOpType),
        Line(L"colorBase", h.colorBase),
        Line(L"colorRelief", h.colorRelief),
        Line(L"baseZHeight", h.baseZHeight),
        Line(L"regenOnLoad", h.regenOnLoad),
        Line(L"memoryShare", h.memoryShare),
        Line(L"reliefDisplayType", h.reliefDisplayType),
        Line(L"meshSingle", h.meshSingle),
        Line(L"decimateCheck", h.decimateCheck),
        Line(L"decimateAspectRatio", h.decimateAspectRatio),
        Line(L"decimateLimitingLength", h.decimateLimitingLength),
        Line(L"decimateChordalDeviation", h.decimateChordalDeviation),
    };
}

// The line of one member; empty when there is none of that name.
inline std::wstring MemberLine(const CKestrovaCmdHandler& h, const std::wstring& name)
{
    // The "=" is part of the compared prefix, so a name must match in full: "rasvecTolerance"
    // finds nothing, while "rasvecTolerance[0]" finds its line.
    for (const std::wstring& line : Members(h))
        if (line.compare(0, name.size() + 1, name + L"=") == 0) return line;
    // A found line holds at least its name and "=", so an empty result cannot be mistaken for a
    // member with an empty value.
    return std::wstring();
}

} // namespace handler_test
