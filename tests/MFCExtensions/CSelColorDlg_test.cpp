// The colour picker as a modeless window of this process, driven by script lines: what it shows on opening,
// the edits' filter, presses and drags in the field, on the bar and with swatches and custom boxes, the
// custom table, the drag cursor, and pictures of the whole dialog probed pixel by pixel.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MFCExtensions/CSelColorDlg.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/snap_support.h"
#include "platform/mfc/tool_tip_support.h"
#include "resources/dialog_templates.h"
#include "tests/MFCExtensions/ext_test_support.h"

using ext_test::Narrow;

namespace {

using snap_test::Png;

constexpr COLORREF white = RGB(255, 255, 255);

void ClearCustomColours()
{
    for (int i = 0; i < 20; ++i) AfxCustomColorTable().SetColor(i, white);
}

// A picker open as a modeless window; lines go to it, as the newest visible window.
class Picker {
public:
    explicit Picker(std::unique_ptr<CSelColorDlg> dialog) : dlg(std::move(dialog))
    {
        created = dlg->Create(CSelColorDlg::IDD) != FALSE;
        if (created) dlg->ShowWindow(SW_SHOW);
        ScriptRunToQuiescence();
    }
    ~Picker()
    {
        if (created) dlg->DestroyWindow();
        ScriptRunToQuiescence();
    }
    // Runs a line and what it causes; its failure reason, empty on success.
    std::string Line(const std::wstring& text)
    {
        const std::wstring reason = tip_test::RunLine(text);
        ScriptRunToQuiescence();
        return std::string(reason.begin(), reason.end());
    }
    std::string Text(int id) const
    {
        CString text;
        dlg->GetDlgItemText(id, text);
        return Narrow(text);
    }
    // "h s l r g b hex" as the edits show them.
    std::string Edits() const
    {
        return Text(IDC_SEL_HUE) + " " + Text(IDC_SEL_SATURATION) + " " + Text(IDC_SEL_LUMINANCE) + " " +
               Text(IDC_SEL_RED) + " " + Text(IDC_SEL_GREEN) + " " + Text(IDC_SEL_BLUE) + " " + Text(IDC_SEL_HEX);
    }
    std::unique_ptr<CSelColorDlg> dlg;
    bool created = false;
};

std::string Describe(int h, int s, int l, RGBColour c)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", c.red, c.green, c.blue);
    return std::to_string(h) + " " + std::to_string(s) + " " + std::to_string(l) + " " + std::to_string(c.red) +
           " " + std::to_string(c.green) + " " + std::to_string(c.blue) + " " + hex;
}

// The edits after the model has made the colour of (h, l, s).
std::string FromModel(int h, int s, int l) { return Describe(h, s, l, HLStoRGB(h, l, s)); }

std::unique_ptr<CSelColorDlg> Opened(int r, int g, int b)
{
    return std::make_unique<CSelColorDlg>(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
}

TEST(SelColorDlg, OpensWithTheColoursModelCrosshairAndEdits)
{
    const struct {
        int r, g, b;          // -1: the constructor without a colour
        const char* edits;    // hue sat lum red green blue hex
        int cursorX, cursorY;
    } cases[] = {
        {255, 255, 255, "160 0 240 255 255 255 FFFFFF", 127, 190}, // a grey sits on the bottom row
        {255, 0, 128, "220 240 120 255 0 128 FF0080", 174, 0},
        {10, 20, 30, "140 120 19 10 20 30 0A141E", 111, 95},
        {-1, 0, 0, "0 240 120 255 0 0 FF0000", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edits);
        Picker picker(c.r < 0 ? std::make_unique<CSelColorDlg>() : Opened(c.r, c.g, c.b));
        ASSERT_TRUE(picker.created);
        EXPECT_EQ(picker.Edits(), c.edits);
        EXPECT_EQ(picker.dlg->m_nCursorX, c.cursorX);
        EXPECT_EQ(picker.dlg->m_nCursorY, c.cursorY);
        EXPECT_EQ(picker.dlg->GetColor(), c.r < 0 ? RGB(255, 0, 0) : RGB(c.r, c.g, c.b));
        EXPECT_EQ(picker.dlg->m_nPressMode, -1);
        EXPECT_EQ(picker.dlg->m_nDragSource, -1);
    }
}

TEST(SelColorDlg, EditsKeepDigitsWithinRangeAndFollowEachOther)
{
    // Expected values come from the model: a red, green or blue edit makes the colour, and hue, saturation and
    // luminance follow from it; a hue, saturation or luminance edit makes the colour of the three.
    auto fromRgb = [](int r, int g, int b) {
        const HLSColour m = RGBtoHLS(RGBColour{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
        return Describe(m.hue, m.saturation, m.luminance,
                        RGBColour{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
    };
    const struct {
        const wchar_t* line;
        std::string edits;
    } steps[] = {
        {L"set 1006 1a2", fromRgb(12, 20, 30)},   // letters are dropped
        {L"set 1006 300", fromRgb(255, 20, 30)},  // limited to 255
        {L"set 1006 7", fromRgb(7, 20, 30)},
        {L"set 1006 99999999999999999999", fromRgb(255, 20, 30)}, // far past any int: still the top of the range
        {L"set 1007 \"\"", fromRgb(255, 20, 30)}, // emptied: the old value comes back
        {L"set 1008 x", fromRgb(255, 20, 30)},    // no digit at all: the same
        {L"set 1012 00FF", fromRgb(0, 255, 30)},  // red and green read, blue kept; six digits shown
        {L"set 1012 zz", fromRgb(0, 255, 30)},    // nothing readable: nothing changes
        {L"set 1012 8080", fromRgb(128, 128, 30)},
        {L"set 1003 999", FromModel(239, 149, 74)}, // hue limited to 239; saturation and luminance kept
        {L"set 1004 250", FromModel(239, 240, 74)}, // saturation limited to 240
        {L"set 1005 60", FromModel(239, 240, 60)},
        {L"set 1005 0", FromModel(239, 240, 0)},
    };
    Picker picker(Opened(10, 20, 30));
    ASSERT_TRUE(picker.created);
    // The saturation and luminance of (128, 128, 30), which the hue edit keeps.
    const HLSColour before = RGBtoHLS(RGBColour{128, 128, 30});
    ASSERT_EQ(before.saturation, 149);
    ASSERT_EQ(before.luminance, 74);
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.line, step.line + std::wcslen(step.line)));
        ASSERT_EQ(picker.Line(step.line), "");
        EXPECT_EQ(picker.Edits(), step.edits);
    }
    // The crosshair follows the hue and saturation edits.
    EXPECT_EQ(picker.dlg->m_nCursorX, 190);
    EXPECT_EQ(picker.dlg->m_nCursorY, 0);
}

TEST(SelColorDlg, FieldAndBarPressesSetTheColourByTheirFormulas)
{
    Picker picker(Opened(255, 255, 255));
    ASSERT_TRUE(picker.created);
    // A press in the field moves the crosshair there and takes hue and saturation from it, luminance kept.
    ASSERT_EQ(picker.Line(L"mouse . down 100 50"), "");
    EXPECT_EQ(picker.dlg->m_nPressMode, 0);
    EXPECT_EQ(GetCapture(), picker.dlg->GetSafeHwnd());
    const int h1 = static_cast<int>(86 / 190.0 * 239), s1 = static_cast<int>(240 - 37 / 190.0 * 240);
    EXPECT_EQ(picker.Edits(), FromModel(h1, s1, 240));
    // Dragging on: a point past the field's edge holds the crosshair at the edge.
    ASSERT_EQ(picker.Line(L"mouse . move 300 -5"), "");
    EXPECT_EQ(picker.dlg->m_nCursorX, 190);
    EXPECT_EQ(picker.dlg->m_nCursorY, 0);
    EXPECT_EQ(picker.Edits(), FromModel(239, 240, 240));
    ASSERT_EQ(picker.Line(L"mouse . up 300 -5"), "");
    EXPECT_EQ(picker.dlg->m_nPressMode, -1);
    EXPECT_EQ(GetCapture(), nullptr);

    // Back to a middle point, then the bar: luminance 240 - trunc((y - 13) / 190 * 240).
    ASSERT_EQ(picker.Line(L"mouse . down 109 108"), "");
    ASSERT_EQ(picker.Line(L"mouse . up 109 108"), "");
    const int h2 = static_cast<int>(95 / 190.0 * 239), s2 = static_cast<int>(240 - 95 / 190.0 * 240);
    const struct {
        int y, luminance;
    } bar[] = {{60, 240 - static_cast<int>(47 / 190.0 * 240)}, {13, 240}, {203, 0}, {150, 240 - static_cast<int>(137 / 190.0 * 240)}};
    for (const auto& b : bar) {
        SCOPED_TRACE(b.y);
        ASSERT_EQ(picker.Line(L"mouse . down 228 " + std::to_wstring(b.y)), "");
        EXPECT_EQ(picker.dlg->m_nPressMode, 1);
        EXPECT_EQ(picker.Edits(), FromModel(h2, s2, b.luminance));
        ASSERT_EQ(picker.Line(L"mouse . up 228 " + std::to_wstring(b.y)), "");
    }
    // Dragging off the bar's ends gives its end values.
    ASSERT_EQ(picker.Line(L"mouse . down 228 100"), "");
    ASSERT_EQ(picker.Line(L"mouse . move 228 250"), "");
    EXPECT_EQ(picker.Edits(), FromModel(h2, s2, 0));
    ASSERT_EQ(picker.Line(L"mouse . move 228 2"), "");
    EXPECT_EQ(picker.Edits(), FromModel(h2, s2, 240));
    ASSERT_EQ(picker.Line(L"mouse . up 228 2"), "");
}

// Client points of the pieces a drag starts or ends on.
const wchar_t* const currentSwatch = L"290 40";
const wchar_t* const newSwatch = L"380 40";
std::wstring Box(int i) { return std::to_wstring(11 + 24 * (i % 10) + 5) + L" " + std::to_wstring((i < 10 ? 216 : 243) + 5); }

TEST(SelColorDlg, ColourDragsStoreInBoxesAndPickTheirColours)
{
    ClearCustomColours();
    AfxCustomColorTable().SetColor(7, RGB(1, 2, 3));
    Picker picker(Opened(10, 20, 30));
    ASSERT_TRUE(picker.created);
    ASSERT_EQ(picker.Line(L"set 1012 C08040"), "");
    const COLORREF made = RGB(0xC0, 0x80, 0x40), opened = RGB(10, 20, 30);

    const struct {
        std::vector<std::wstring> lines;
        COLORREF colour; // GetColor after the lines
        int box;         // a box to check, -1 none
        COLORREF boxColour;
    } cases[] = {
        // The new colour dragged onto box 3 is stored there; the new colour stays.
        {{L"mouse . down " + std::wstring(newSwatch), L"mouse . move 100 230", L"mouse . up " + Box(3)}, made, 3, made},
        // The current colour dragged onto box 12 of the second row.
        {{L"mouse . down " + std::wstring(currentSwatch), L"mouse . move 100 230", L"mouse . up " + Box(12)}, made, 12, opened},
        // A click on a box picks its colour.
        {{L"mouse . down " + Box(7), L"mouse . up " + Box(7)}, RGB(1, 2, 3), -1, 0},
        // A box dragged onto itself picks its colour too.
        {{L"mouse . down " + Box(3), L"mouse . move 30 230", L"mouse . up " + Box(3)}, made, -1, 0},
        // A click on the current swatch makes it the new colour.
        {{L"mouse . down " + std::wstring(currentSwatch), L"mouse . up " + std::wstring(currentSwatch)}, opened, -1, 0},
        // Box 7 dragged onto the new swatch.
        {{L"mouse . down " + Box(7), L"mouse . move 300 100", L"mouse . up " + std::wstring(newSwatch)}, RGB(1, 2, 3), -1, 0},
        // The current colour dragged onto the new swatch.
        {{L"mouse . down " + std::wstring(currentSwatch), L"mouse . move 330 40", L"mouse . up " + std::wstring(newSwatch)}, opened, -1, 0},
        // A right press cancels a drag: the release on box 5 stores nothing and the colour stays.
        {{L"mouse . down " + std::wstring(currentSwatch), L"mouse . move 100 230", L"mouse . rdown 100 230",
          L"mouse . up " + Box(5)}, opened, 5, white},
        // Dropped between boxes: nothing.
        {{L"mouse . down " + std::wstring(newSwatch), L"mouse . move 100 230", L"mouse . up 32 225"}, opened, 4, white},
        // A press on nothing carries no colour: clicking between boxes, or dragging from bare dialog onto the
        // new swatch or onto a box, leaves everything as it was.
        {{L"mouse . down 32 225", L"mouse . up 32 225"}, opened, -1, 0},
        {{L"mouse . down 300 150", L"mouse . move 350 100", L"mouse . up " + std::wstring(newSwatch)}, opened, -1, 0},
        {{L"mouse . down 300 150", L"mouse . move 100 230", L"mouse . up " + Box(6)}, opened, 6, white},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const auto& line : c.lines) trace += std::string(line.begin(), line.end()) + "; ";
        SCOPED_TRACE(trace);
        for (const auto& line : c.lines) ASSERT_EQ(picker.Line(line), "");
        EXPECT_EQ(picker.dlg->GetColor(), c.colour);
        if (c.box >= 0) {
            EXPECT_EQ(AfxCustomColorTable().GetColor(c.box), c.boxColour);
        }
        EXPECT_EQ(picker.dlg->m_nPressMode, -1);
    }
    // What a drop stored moved the next slot past it: box 12 was the highest, so the next is 13.
    EXPECT_EQ(picker.dlg->m_nNextCustom, 13);
    ClearCustomColours();
}

TEST(SelColorDlg, DragShowsItsCursorUntilReleasedOrCancelled)
{
    Picker picker(Opened(10, 20, 30));
    ASSERT_TRUE(picker.created);
    const HCURSOR drag = LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDC_SEL_DRAG_CURSOR));
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(drag, nullptr);
    ASSERT_NE(drag, arrow);
    const struct {
        std::vector<const wchar_t*> lines;
        HCURSOR cursor;
    } cases[] = {
        {{L"mouse . move 300 150"}, arrow},
        {{L"mouse . down 290 40"}, drag},    // the current swatch asks for the cursor at the press
        {{L"mouse . move 300 100"}, drag},
        {{L"mouse . up 300 100"}, arrow},
        {{L"mouse . down 380 40", L"mouse . move 300 100"}, drag}, // the new swatch at the first move
        {{L"mouse . rdown 300 100"}, arrow},
        // A press in the field takes the capture: no cursor request reaches the dialog while it is held.
        {{L"mouse . up 300 100", L"mouse . down 100 100", L"mouse . move 120 100"}, arrow},
        {{L"mouse . up 120 100"}, arrow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lines.back(), c.lines.back() + std::wcslen(c.lines.back())));
        for (const wchar_t* line : c.lines) ASSERT_EQ(picker.Line(line), "");
        EXPECT_EQ(GetCursor(), c.cursor);
    }
}

TEST(SelColorDlg, AddCustomColourFillsBoxesInTurnAndTheTablePersists)
{
    ClearCustomColours();
    {
        Picker picker(Opened(10, 20, 30));
        ASSERT_TRUE(picker.created);
        // Twenty-one colours: boxes 0 to 19, then box 0 again.
        for (int i = 0; i < 21; ++i) {
            SCOPED_TRACE(i);
            wchar_t line[32];
            std::swprintf(line, 32, L"set 1012 %02X1020", i + 1);
            ASSERT_EQ(picker.Line(line), "");
            ASSERT_EQ(picker.Line(L"click 3"), "");
            EXPECT_EQ(AfxCustomColorTable().GetColor(i % 20), RGB(i + 1, 0x10, 0x20));
        }
        EXPECT_EQ(AfxCustomColorTable().GetColor(1), RGB(2, 0x10, 0x20));
        EXPECT_EQ(picker.dlg->m_nNextCustom, 1);
    }
    // A new picker starts after the run of white boxes at the end: with boxes 0 to 4 coloured, box 5.
    ClearCustomColours();
    for (int i = 0; i < 5; ++i) AfxCustomColorTable().SetColor(i, RGB(i, i, i));
    {
        Picker picker(Opened(200, 100, 50));
        ASSERT_TRUE(picker.created);
        ASSERT_EQ(picker.Line(L"click 3"), "");
        EXPECT_EQ(AfxCustomColorTable().GetColor(5), RGB(200, 100, 50));
        // Box 2 of the earlier picker's colours picks its colour here.
        ASSERT_EQ(picker.Line(L"mouse . down " + Box(2)), "");
        ASSERT_EQ(picker.Line(L"mouse . up " + Box(2)), "");
        EXPECT_EQ(picker.dlg->GetColor(), RGB(2, 2, 2));
    }
    // With box 19 coloured there is no white run: the slot goes on from 0.
    AfxCustomColorTable().SetColor(19, RGB(9, 9, 9));
    {
        Picker picker(Opened(1, 1, 1));
        ASSERT_TRUE(picker.created);
        ASSERT_EQ(picker.Line(L"click 3"), "");
        EXPECT_EQ(AfxCustomColorTable().GetColor(0), RGB(1, 1, 1));
    }
    ClearCustomColours();
}

TEST(SelColorDlg, TableAndLayoutAnswerOutsideTheirRange)
{
    CCustomColorTable table;
    EXPECT_EQ(table.GetCount(), 20);
    EXPECT_EQ(table.GetColor(0), white);
    table.SetColor(20, RGB(1, 1, 1));
    table.SetColor(-1, RGB(1, 1, 1));
    EXPECT_EQ(table.GetColor(20), 0u);
    EXPECT_EQ(table.GetColor(-1), 0u);
    EXPECT_EQ(table.GetColor(19), white);
    table.SetPosition(3, 7, 9);
    EXPECT_EQ(table.GetX(3), 7);
    EXPECT_EQ(table.GetY(3), 9);
    EXPECT_EQ(table.GetX(20), 0);
    EXPECT_EQ(table.GetY(-1), 0);

    CSelColorDlg dlg(5, 6, 7);
    dlg.LayoutCustomColors(true);
    for (int k : {0, 9, 10, 19}) {
        SCOPED_TRACE(k);
        const BYTE grey = static_cast<BYTE>(255 - 13 * k);
        EXPECT_EQ(dlg.GetCustomColor(static_cast<int16_t>(k)), RGB(grey, grey, grey));
        EXPECT_EQ(AfxCustomColorTable().GetX(k), 11 + 24 * (k % 10));
        EXPECT_EQ(AfxCustomColorTable().GetY(k), k < 10 ? 216 : 243);
    }
    dlg.SetCustomColor(4, RGB(9, 8, 7));
    EXPECT_EQ(dlg.GetCustomColor(4), RGB(9, 8, 7));
    EXPECT_EQ(dlg.GetCustomColor(20), 0u);
    ClearCustomColours();
}

// ---- Pictures ----

std::vector<int> GreyRgb(int v) { return {v, v, v}; }

bool IsBlack(const Png& png, int x, int y) { return png.At(x, y) == std::vector<int>{0, 0, 0}; }

// The frame drawn on `r`: dark all round, then one pixel out light grey top and left, white right and bottom.
void ExpectFrame(const Png& png, int left, int top, int right, int bottom, const char* what)
{
    SCOPED_TRACE(what);
    const int mx = (left + right) / 2, my = (top + bottom) / 2;
    EXPECT_EQ(png.At(mx, top), GreyRgb(120));
    EXPECT_EQ(png.At(left, my), GreyRgb(120));
    EXPECT_EQ(png.At(right - 1, my), GreyRgb(120));
    EXPECT_EQ(png.At(mx, bottom - 1), GreyRgb(120));
    EXPECT_EQ(png.At(mx, top - 1), GreyRgb(160));
    EXPECT_EQ(png.At(left - 1, my), GreyRgb(160));
    EXPECT_EQ(png.At(right, my), GreyRgb(255));
    EXPECT_EQ(png.At(mx, bottom), GreyRgb(255));
}

// Pixels of the crosshair centred on (cx, cy): arms 8 pixels long that leave 2 pixels round the centre.
void ExpectCrosshair(const Png& png, int cx, int cy)
{
    for (int d = -12; d <= 12; ++d) {
        const bool arm = (d >= -10 && d <= -3) || (d >= 3 && d <= 10);
        EXPECT_EQ(IsBlack(png, cx, cy + d), arm) << "vertical " << d;
        EXPECT_EQ(IsBlack(png, cx + d, cy), arm) << "horizontal " << d;
    }
}

// The marker's triangle for a luminance: column 240 + i black from y - i to y + i - 1.
void ExpectMarker(const Png& png, int luminance)
{
    const int y = static_cast<int>(204 - luminance / 240.0 * 190);
    for (int i = 0; i <= 7; ++i)
        for (int dy = -8; dy <= 8; ++dy) {
            const bool inside = i <= 5 && dy >= -i && dy < i;
            EXPECT_EQ(IsBlack(png, 240 + i, y + dy), inside) << "marker column " << i << " row " << dy;
        }
}

::testing::AssertionResult FieldAndBarMatch(const std::string& path, int cursorX, int cursorY)
{
    std::string output;
    const bool ran = snap_test::RunCommand("/usr/bin/python3 " KESTROVA_TEST_TOOLS "/colour_picker_reference.py picture " +
                                               path + " " + std::to_string(cursorX) + " " + std::to_string(cursorY),
                                           &output);
    if (!ran || output != "ok\n") return ::testing::AssertionFailure() << output;
    return ::testing::AssertionSuccess();
}

TEST(SelColorDlg, PicturesShowFieldBarFramesCrosshairMarkerSwatchesBoxesAndBand)
{
    ClearCustomColours();
    AfxCustomColorTable().SetColor(4, RGB(10, 200, 30));
    AfxCustomColorTable().SetColor(13, RGB(200, 10, 30));
    const struct {
        int r, g, b;
        std::vector<const wchar_t*> lines; // before the snap
        COLORREF newColour;
    } cases[] = {
        {255, 255, 255, {}, white},
        {255, 0, 128, {}, RGB(255, 0, 128)},
        // After a field press (crosshair (86, 37)) and a bar press: the bar follows the crosshair.
        {10, 20, 30, {L"mouse . down 100 50", L"mouse . up 100 50", L"mouse . down 228 60", L"mouse . up 228 60"}, 0},
        // An edit moves the crosshair; the earlier one is gone from the picture.
        {10, 20, 30, {L"set 1003 30"}, 0},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(index);
        Picker picker(Opened(c.r, c.g, c.b));
        ASSERT_TRUE(picker.created);
        for (const wchar_t* line : c.lines) ASSERT_EQ(picker.Line(line), "");
        const std::string path = snap_test::TempPng(("picker" + std::to_string(index++)).c_str());
        ASSERT_EQ(picker.Line(L"snap . " + snap_test::Wide(path)), "");
        Png png;
        ASSERT_TRUE(snap_test::ReadPng(path, &png));
        const CSelColorDlg& d = *picker.dlg;
        EXPECT_TRUE(FieldAndBarMatch(path, d.m_nCursorX, d.m_nCursorY));
        std::remove(path.c_str());
        CRect client;
        picker.dlg->GetClientRect(&client);
        ASSERT_EQ(png.width, client.Width());
        ASSERT_EQ(png.height, client.Height());

        ExpectFrame(png, 13, 12, 205, 204, "field");
        ExpectFrame(png, 217, 12, 239, 204, "bar");
        ExpectFrame(png, 271, 29, 317, 50, "current swatch");
        ExpectFrame(png, 358, 29, 404, 50, "new swatch");
        ExpectCrosshair(png, d.m_nCursorX + 14, d.m_nCursorY + 13);
        ExpectMarker(png, d.m_luminance);
        if (c.newColour != 0) {
            EXPECT_EQ(d.GetColor(), c.newColour);
        }
        for (int x : {272, 315})
            for (int y : {30, 48}) {
                EXPECT_EQ(png.At(x, y), snap_test::Rgb(RGB(c.r, c.g, c.b))) << "current swatch " << x << "," << y;
                EXPECT_EQ(png.At(x + 87, y), snap_test::Rgb(d.GetColor())) << "new swatch " << x + 87 << "," << y;
            }
        // The boxes, the second row where it is hit-tested (y = 243), each framed.
        for (int i : {0, 4, 9, 10, 13, 19}) {
            SCOPED_TRACE(i);
            const int x = 11 + 24 * (i % 10), y = i < 10 ? 216 : 243;
            const COLORREF colour = AfxCustomColorTable().GetColor(i);
            EXPECT_EQ(png.At(x, y), snap_test::Rgb(colour));
            EXPECT_EQ(png.At(x + 13, y + 12), snap_test::Rgb(colour));
            ExpectFrame(png, x - 1, y - 1, x + 15, y + 14, "box");
        }
        // The bottom band: lines across the width at bottom - i in grey 255 - 2i (the bottom edge itself is
        // outside), and the two grey lines above it without their end points.
        const int bottom = client.bottom, right = client.right;
        for (int i : {1, 2, 15, 30}) {
            EXPECT_EQ(png.At(0, bottom - i), GreyRgb(255 - 2 * i)) << i;
            EXPECT_EQ(png.At(right - 1, bottom - i), GreyRgb(255 - 2 * i)) << i;
        }
        const std::vector<int> face = snap_test::Rgb(GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(png.At(3, bottom - 34), snap_test::Rgb(GetSysColor(COLOR_BTNSHADOW)));
        EXPECT_EQ(png.At(right - 4, bottom - 34), snap_test::Rgb(GetSysColor(COLOR_BTNSHADOW)));
        EXPECT_EQ(png.At(right - 3, bottom - 34), face);
        EXPECT_EQ(png.At(2, bottom - 34), face);
        EXPECT_EQ(png.At(3, bottom - 33), snap_test::Rgb(GetSysColor(COLOR_BTNHIGHLIGHT)));
        EXPECT_EQ(png.At(right - 3, bottom - 33), face);
        EXPECT_EQ(png.At(10, bottom - 32), face);
    }
    ClearCustomColours();
}

// Every control stays clear of what the dialog paints: the field, bar and marker, the swatches, the boxes and
// the bottom band.
TEST(SelColorDlg, ControlsLieClearOfThePaintedAreas)
{
    Picker picker(Opened(1, 2, 3));
    ASSERT_TRUE(picker.created);
    CRect client;
    picker.dlg->GetClientRect(&client);
    const CRect painted[] = {
        CRect(0, 0, 252, 262),                                    // field, bar, marker, boxes and their margins
        CRect(270, 28, 318, 51), CRect(357, 28, 405, 51),         // swatches with their frames
        CRect(0, client.bottom - 34, client.right, client.bottom) // the band and its grey lines
    };
    int controls = 0;
    for (HWND child = ::GetWindow(picker.dlg->GetSafeHwnd(), GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        CRect rect;
        ::GetWindowRect(child, &rect);
        picker.dlg->ScreenToClient(&rect);
        ++controls;
        for (const CRect& area : painted) {
            CRect overlap;
            EXPECT_FALSE(overlap.IntersectRect(&rect, &area))
                << "control " << ::GetDlgCtrlID(child) << " at " << rect.left << "," << rect.top << " " << rect.right
                << "," << rect.bottom;
        }
        EXPECT_LE(rect.right, client.right);
    }
    EXPECT_EQ(controls, 19);
}

} // namespace
