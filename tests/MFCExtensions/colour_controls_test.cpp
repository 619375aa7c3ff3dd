// The colour controls drawn by their owners: the palette check box, the
// colour swatch button, the colour list box and the titled colour dialog.
// Pictures come from `snap` lines (and, where a repaint must already have
// happened, straight from the window's picture); pixels are probed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MFCExtensions/CColorButton.h"
#include "MFCExtensions/CColorCheck.h"
#include "MFCExtensions/CColorListBox.h"
#include "MFCExtensions/CKdrColorDialog.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/snap_support.h"

namespace {

using snap_test::Png;
using snap_test::Rgb;
using snap_test::Snap;

typedef std::vector<int> Colour;

Colour Inverted(const Colour& c) { return {255 - c[0], 255 - c[1], 255 - c[2]}; }
Colour GreyColour(int g) { return {g, g, g}; }

enum : UINT { IDC_CHECK = 601, IDC_SWATCH = 602, IDC_LIST = 603, IDC_CAPTIONED = 604 };

// A page holding the controls; a click on the check box sets it to the opposite of its state, as the image
// pages do.
class Page : public CWnd {
public:
    Page()
    {
        CreateEx(0, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)), L"Colour page",
                 WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr);
        check.Create(L"Red", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 10, 110, 30), this, IDC_CHECK);
        check.SetButtonStyle(BS_OWNERDRAW);
        // Buttons of the page's template: windows without objects until a CColorButton takes one over.
        ::CreateWindowExW(0, WC_BUTTON, L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 50, 60, 30, m_hWnd,
                          reinterpret_cast<HMENU>(IDC_SWATCH), nullptr, nullptr);
        ::CreateWindowExW(0, WC_BUTTON, L"Hit", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 80, 50, 80, 30, m_hWnd,
                          reinterpret_cast<HMENU>(IDC_CAPTIONED), nullptr, nullptr);
        list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOTIFY, CRect(200, 10, 300, 110), this, IDC_LIST);
        ScriptRunToQuiescence();
    }
    ~Page() override
    {
        DestroyWindow();
        ScriptRunToQuiescence();
    }
    void OnCheckClicked()
    {
        ++clicks;
        check.SetCheck(check.GetCheck() ? 0 : 1);
    }

    CColorCheck check;
    HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }
    CColorListBox list;
    int clicks = 0;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Page, CWnd)
ON_BN_CLICKED(IDC_CHECK, OnCheckClicked)
END_MESSAGE_MAP()

class ColourControls : public snap_test::ScriptLinesTest {
protected:
    // Runs one dialog line now; the test fails when it fails.
    void Run(const std::wstring& text)
    {
        ScriptLine line;
        std::wstring reason;
        ASSERT_TRUE(ScriptSplitLine(text, &line.words, &reason));
        ASSERT_TRUE(ScriptRunDialogLine(line, &reason)) << std::string(reason.begin(), reason.end());
        ScriptRunToQuiescence();
    }
    void Repaint(CWnd& window)
    {
        window.Invalidate();
        ScriptRunToQuiescence();
    }
};

// ---- The palette check box ----

// Pixels of the two-stroke mark and of the swatch away from it, in the button's own coordinates.
const POINT markPixels[] = {{4, 7}, {7, 11}, {8, 9}, {6, 9}};
const POINT swatchPixels[] = {{3, 3}, {10, 11}, {11, 5}};

void ExpectSwatch(const Png& png, COLORREF swatch, bool marked, int mark, const char* what)
{
    SCOPED_TRACE(what);
    for (const POINT& p : swatchPixels) EXPECT_EQ(png.At(p.x, p.y), Rgb(swatch)) << p.x << "," << p.y;
    for (const POINT& p : markPixels)
        EXPECT_EQ(png.At(p.x, p.y), marked ? Rgb(static_cast<COLORREF>(mark) & 0xFFFFFF) : Rgb(swatch))
            << p.x << "," << p.y;
}

TEST_F(ColourControls, CheckBoxFrameSwatchAndMarkColours)
{
    Page page;
    struct Case {
        COLORREF swatch;
        Colour mark; // what the mark shows: 255 minus the swatch, low 24 bits
    };
    const Case cases[] = {
        {RGB(0, 0, 0), {255, 0, 0}},
        {RGB(0, 255, 0), {255, 1, 255}},
        {RGB(10, 20, 30), {245, 236, 225}}, // 255 - 0x1E140A = 0xFFE1ECF5
    };
    for (const Case& c : cases) {
        page.check.SetColor(c.swatch);
        EXPECT_EQ(page.check.m_nMarkColor, static_cast<int>(255u - c.swatch));
        page.check.SetCheck(1);
        Repaint(page.check);
        Png png;
        ASSERT_TRUE(Snap(L"601", "check_colours", &png));
        EXPECT_EQ(png.At(3, 3), Rgb(c.swatch));
        for (const POINT& p : markPixels) EXPECT_EQ(png.At(p.x, p.y), c.mark) << p.x << "," << p.y;
        // The sunken frame, ring by ring.
        const struct {
            int x, y, grey;
        } frame[] = {{1, 5, 80},  {5, 1, 80},  {1, 13, 80}, {0, 5, 100}, {5, 0, 100}, {0, 14, 100},
                     {14, 5, 255}, {5, 14, 255}, {14, 14, 255}, {13, 5, 180}, {5, 13, 180}, {13, 13, 180}};
        for (const auto& f : frame) EXPECT_EQ(png.At(f.x, f.y), GreyColour(f.grey)) << f.x << "," << f.y;
    }
    // Unchecked: the swatch alone.
    page.check.SetColor(RGB(0, 0, 200));
    page.check.SetCheck(0);
    Repaint(page.check);
    Png png;
    ASSERT_TRUE(Snap(L"601", "check_unchecked", &png));
    ExpectSwatch(png, RGB(0, 0, 200), false, 0, "unchecked");
}

TEST_F(ColourControls, CheckBoxPressShowsWhatAClickGivesAndOnlyThePageChangesTheState)
{
    Page page;
    page.check.SetColor(RGB(0, 0, 200));
    const int mark = static_cast<int>(255u - RGB(0, 0, 200));
    Repaint(page.check);
    Png png;

    // Pressed: the mark an unchecked box would get; no click yet.
    Run(L"mouse 601 down 5 5");
    ASSERT_TRUE(Snap(L"601", "check_pressed", &png));
    ExpectSwatch(png, RGB(0, 0, 200), true, mark, "pressed while unchecked");
    EXPECT_EQ(page.clicks, 0);
    EXPECT_EQ(page.check.GetCheck(), 0);
    EXPECT_EQ(page.check.m_nLastAction, static_cast<int>(ODA_SELECT));
    EXPECT_NE(page.check.m_nLastState & ODS_SELECTED, 0);

    // Released: the page's handler checks the box; the mark stays.
    Run(L"mouse 601 up 5 5");
    ASSERT_TRUE(Snap(L"601", "check_released", &png));
    ExpectSwatch(png, RGB(0, 0, 200), true, mark, "released, now checked");
    EXPECT_EQ(page.clicks, 1);
    EXPECT_EQ(page.check.GetCheck(), 1);

    // A full draw shows the stored state; pressing a checked box takes the mark away while it is down.
    Repaint(page.check);
    ASSERT_TRUE(Snap(L"601", "check_entire", &png));
    ExpectSwatch(png, RGB(0, 0, 200), true, mark, "full draw of a checked box");
    Run(L"mouse 601 down 5 5");
    ASSERT_TRUE(Snap(L"601", "check_pressed_checked", &png));
    ExpectSwatch(png, RGB(0, 0, 200), false, mark, "pressed while checked");
    Run(L"mouse 601 up 5 5");
    EXPECT_EQ(page.check.GetCheck(), 0);

    // Without a handler that changes it, a click leaves the state alone: a full draw then shows it again.
    page.check.SetCheck(1);
    Run(L"click 601"); // the page unchecks it
    page.check.SetCheck(1); // and is told again
    Repaint(page.check);
    ASSERT_TRUE(Snap(L"601", "check_told", &png));
    ExpectSwatch(png, RGB(0, 0, 200), true, mark, "told checked after the click");
}

TEST_F(ColourControls, CheckBoxFocusRectangleInvertsAndDisabledGreys)
{
    Page page;
    page.check.SetColor(RGB(0, 0, 200));
    ::SetFocus(page.Item(IDC_SWATCH)); // the focus elsewhere first
    Repaint(page.check);
    Png before, focused, unfocused, disabled;
    ASSERT_TRUE(Snap(L"601", "focus_before", &before));
    CClientDC dc(&page.check);
    const int cx = dc.GetTextExtent(CString(L"Red")).cx;
    // The focus rectangle's right side lies beyond the caption's cell: what is there only the focus changes.
    const int right = cx + 23;
    const int even = right % 2 == 0 ? 2 : 3, odd = even + 1;

    page.check.SetFocus();
    ScriptRunToQuiescence();
    ASSERT_TRUE(Snap(L"601", "focus_on", &focused));
    EXPECT_EQ(focused.At(right, even), Inverted(before.At(right, even)));
    EXPECT_EQ(focused.At(right, odd), before.At(right, odd));

    ::SetFocus(page.Item(IDC_SWATCH));
    ScriptRunToQuiescence();
    ASSERT_TRUE(Snap(L"601", "focus_off", &unfocused));
    EXPECT_EQ(unfocused.At(right, even), before.At(right, even));

    // Disabled: the swatch and the bottom line of the frame grey over 11 x 12 pixels, the caption is grey.
    page.check.EnableWindow(FALSE);
    ScriptRunToQuiescence();
    ASSERT_TRUE(Snap(L"601", "check_disabled", &disabled));
    EXPECT_EQ(disabled.At(5, 5), GreyColour(192));
    EXPECT_EQ(disabled.At(5, 13), GreyColour(192)) << "the inner frame line under the swatch";
    EXPECT_EQ(disabled.At(13, 5), GreyColour(180)) << "the right inner line stays";
    // The caption's cell, centred in the rows 1 to 14 it is drawn in; the control leaves the rest undrawn.
    TEXTMETRIC metrics{};
    dc.GetTextMetrics(&metrics);
    const int cellTop = 1 + (14 - static_cast<int>(metrics.tmHeight)) / 2;
    int grey = 0, black = 0, blackBefore = 0;
    for (int y = cellTop; y < cellTop + static_cast<int>(metrics.tmHeight); ++y)
        for (int x = 18; x < 18 + cx; ++x) {
            grey += disabled.At(x, y) == GreyColour(100);
            black += disabled.At(x, y) == GreyColour(0);
            blackBefore += before.At(x, y) == GreyColour(0);
        }
    EXPECT_GT(grey, 0);
    EXPECT_EQ(black, 0);
    EXPECT_GT(blackBefore, 0) << "an enabled caption is black";
}

// ---- The colour swatch button ----

struct BevelProbe {
    int x, y;
    Colour colour;
};

TEST_F(ColourControls, SwatchButtonBevelsRingByRing)
{
    Page page;
    CColorButton button;
    const COLORREF face = RGB(20, 120, 200);
    // The button is 60 x 30: rings from the outside, top-left sides then bottom-right sides.
    struct Case {
        int bevel;
        std::vector<BevelProbe> probes;
    };
    const Case cases[] = {
        {2,
         {{10, 0, GreyColour(255)}, {0, 10, GreyColour(255)}, {10, 29, GreyColour(127)}, {59, 10, GreyColour(127)},
          {10, 1, GreyColour(223)}, {1, 10, GreyColour(223)}, {10, 28, GreyColour(85)}, {58, 10, GreyColour(85)}, {10, 2, Rgb(face)}}},
        {-2,
         {{10, 0, GreyColour(127)}, {0, 10, GreyColour(127)}, {10, 29, GreyColour(255)}, {59, 10, GreyColour(255)},
          {10, 1, GreyColour(85)}, {1, 10, GreyColour(85)}, {10, 28, GreyColour(1)}, {58, 10, GreyColour(1)}, {10, 2, Rgb(face)}}},
        {1, {{10, 0, GreyColour(255)}, {0, 10, GreyColour(255)}, {10, 29, GreyColour(128)}, {59, 10, GreyColour(128)}, {10, 1, Rgb(face)}}},
        {-1, {{10, 0, GreyColour(128)}, {0, 10, GreyColour(128)}, {10, 29, GreyColour(255)}, {59, 10, GreyColour(255)}, {10, 1, Rgb(face)}}},
        {0, {{10, 0, Rgb(face)}, {59, 29, Rgb(face)}}},
        {4,
         {{10, 0, GreyColour(255)}, {10, 1, GreyColour(223)}, {10, 2, GreyColour(213)}, {10, 3, GreyColour(207)}, {10, 29, GreyColour(127)},
          {10, 28, GreyColour(85)}, {10, 27, GreyColour(63)}, {10, 26, GreyColour(51)}, {10, 4, Rgb(face)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bevel);
        ASSERT_TRUE(button.Attach(IDC_SWATCH, &page, face, RGB(1, 1, 1), RGB(128, 128, 128), c.bevel));
        EXPECT_EQ(button.GetBevel(), c.bevel);
        Repaint(button);
        Png png;
        ASSERT_TRUE(Snap(L"602", "bevel", &png));
        ASSERT_EQ(png.width, 60);
        for (const BevelProbe& p : c.probes) EXPECT_EQ(png.At(p.x, p.y), p.colour) << p.x << "," << p.y;
        EXPECT_EQ(png.At(30, 15), Rgb(face));
    }
}

TEST_F(ColourControls, SwatchButtonPressedLookFocusAndDisabledCaption)
{
    Page page;
    CColorButton swatch, captioned;
    const COLORREF face = RGB(20, 120, 200);
    ASSERT_TRUE(swatch.Attach(IDC_SWATCH, &page, face, RGB(1, 1, 1), RGB(128, 128, 128), 2));
    ASSERT_TRUE(captioned.Attach(IDC_CAPTIONED, &page, RGB(250, 250, 250), RGB(1, 1, 1), RGB(200, 30, 30), 2));
    swatch.Invalidate();
    Repaint(captioned);
    Png png;

    // Pressed with the focus: a one-pixel sunken frame and the focus rectangle 4 pixels inside the edge.
    Run(L"mouse 602 down 10 10");
    ASSERT_TRUE(Snap(L"602", "swatch_pressed", &png));
    const BevelProbe pressed[] = {{10, 0, GreyColour(128)}, {0, 10, GreyColour(128)}, {10, 29, GreyColour(255)}, {59, 10, GreyColour(255)},
                                  {10, 1, Rgb(face)}, {4, 4, Inverted(Rgb(face))}, {4, 5, Rgb(face)},
                                  {55, 25, Inverted(Rgb(face))}, {20, 4, Inverted(Rgb(face))}, {3, 3, Rgb(face)}};
    for (const BevelProbe& p : pressed) EXPECT_EQ(png.At(p.x, p.y), p.colour) << p.x << "," << p.y;

    // Released with the focus kept: the stored raised frame and the focus rectangle.
    Run(L"mouse 602 up 10 10");
    ASSERT_TRUE(Snap(L"602", "swatch_focused", &png));
    EXPECT_EQ(png.At(10, 0), GreyColour(255));
    EXPECT_EQ(png.At(10, 1), GreyColour(223));
    EXPECT_EQ(png.At(4, 4), Inverted(Rgb(face)));

    // Disabled: the caption in the disabled colour over the normal one; an enabled one in the text colour.
    const auto countCaption = [](const Png& picture, const Colour& colour) {
        int n = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) n += picture.At(x, y) == colour;
        return n;
    };
    ASSERT_TRUE(Snap(L"604", "captioned_enabled", &png));
    EXPECT_GT(countCaption(png, GreyColour(1)), 0);
    EXPECT_EQ(countCaption(png, Colour{200, 30, 30}), 0);
    ::EnableWindow(page.Item(IDC_CAPTIONED), FALSE);
    ScriptRunToQuiescence();
    ASSERT_TRUE(Snap(L"604", "captioned_disabled", &png));
    EXPECT_GT(countCaption(png, Colour{200, 30, 30}), 0);
    EXPECT_EQ(countCaption(png, GreyColour(1)), 0);
}

TEST_F(ColourControls, SwatchButtonAttachOfAMissingIdKeepsTheColours)
{
    Page page;
    CColorButton button;
    ASSERT_TRUE(button.Attach(IDC_SWATCH, &page, RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), 2));
    EXPECT_FALSE(button.Attach(9999, &page, RGB(90, 90, 90), RGB(91, 91, 91), RGB(92, 92, 92), -3));
    EXPECT_EQ(button.GetFaceColor(), RGB(1, 2, 3));
    EXPECT_EQ(button.GetTextColor(), RGB(4, 5, 6));
    EXPECT_EQ(button.GetDisabledColor(), RGB(7, 8, 9));
    EXPECT_EQ(button.GetBevel(), 2);
    // Attached again: the same window, new colours.
    ASSERT_TRUE(button.Attach(IDC_SWATCH, &page, RGB(200, 0, 0), RGB(1, 1, 1), RGB(128, 128, 128), 2));
    EXPECT_EQ(button.GetSafeHwnd(), ::GetDlgItem(page.GetSafeHwnd(), IDC_SWATCH));
    button.Invalidate();
    ScriptRunToQuiescence();
    Png png;
    ASSERT_TRUE(Snap(L"602", "reattached", &png));
    EXPECT_EQ(png.At(30, 15), Colour({200, 0, 0}));
    // SetFaceColor repaints by itself.
    button.SetFaceColor(RGB(0, 90, 0));
    ScriptRunToQuiescence();
    ASSERT_TRUE(Snap(L"602", "face_set", &png));
    EXPECT_EQ(png.At(30, 15), Colour({0, 90, 0}));
}

// ---- The colour list box ----

// A pixel of the window's picture as it is now, with nothing run before.
Colour PixelNow(HWND window, int x, int y)
{
    HBITMAP bitmap = CopyClientPicture(window);
    if (bitmap == nullptr) return {};
    DIBSECTION section{};
    GetObjectW(bitmap, sizeof section, &section);
    const BYTE* p = static_cast<const BYTE*>(section.dsBm.bmBits) +
                    static_cast<size_t>(section.dsBm.bmHeight - 1 - y) * section.dsBm.bmWidthBytes +
                    static_cast<size_t>(x) * 3;
    Colour c{p[2], p[1], p[0]};
    DeleteObject(bitmap);
    return c;
}

TEST_F(ColourControls, ListBoxItemsShowTheirOwnColourSelectedOrNot)
{
    Page page;
    const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 150, 0), RGB(0, 0, 250)};
    EXPECT_EQ(page.list.AddColorString(L"red", colours[0]), 0);
    EXPECT_EQ(page.list.AddColorString(L"blue", colours[2]), 1);
    EXPECT_EQ(page.list.InsertColorString(1, L"green", colours[1]), 1);
    EXPECT_EQ(page.list.InsertColorString(7, L"nowhere", RGB(1, 1, 1)), LB_ERR);
    const int height = GetSystemMetrics(SM_CYMENUCHECK);
    EXPECT_EQ(page.list.GetItemHeight(0), height);
    ScriptRunToQuiescence();

    const auto expectItems = [&](const char* what, const Colour* only) {
        SCOPED_TRACE(what);
        Png png;
        ASSERT_TRUE(Snap(L"603", "list", &png));
        for (int i = 0; i < 3; ++i)
            for (int x : {0, 50, 99}) EXPECT_EQ(png.At(x, i * height + height / 2), only ? *only : Rgb(colours[i])) << i;
        EXPECT_EQ(png.At(50, 3 * height + 2), GreyColour(255)) << "below the items: the window colour";
    };
    expectItems("none selected", nullptr);
    Run(L"choose 603 1");
    EXPECT_EQ(page.list.GetCurSel(), 1);
    expectItems("the middle one selected", nullptr);
    Run(L"choose 603 2");
    expectItems("the selection moved on", nullptr);

    // A new colour shows at once, before anything else runs.
    page.list.SetItemColor(0, RGB(250, 250, 0));
    EXPECT_EQ(PixelNow(page.list.GetSafeHwnd(), 50, height / 2), Colour({250, 250, 0}));

    page.list.EnableWindow(FALSE);
    ScriptRunToQuiescence();
    const Colour face = Rgb(GetSysColor(COLOR_BTNFACE));
    expectItems("disabled", &face);
}

// ---- The colour dialog with a caller's title ----

class TitledColour : public CKdrColorDialog {
public:
    using CKdrColorDialog::CKdrColorDialog;
    BOOL OnInitDialog() override
    {
        const BOOL answer = CKdrColorDialog::OnInitDialog();
        GetWindowText(shownTitle);
        return answer;
    }
    CString shownTitle;
};

TEST_F(ColourControls, ColourDialogTitleAndAnswer)
{
    struct Case {
        const wchar_t* title;
        std::vector<const wchar_t*> lines;
        INT_PTR result;
        COLORREF colour;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {L"Relief Color", {L"set 706 10", L"set 707 20", L"set 708 30", L"click 1"}, IDOK, RGB(10, 20, 30),
         L"Relief Color"},
        {L"", {L"set 707 300", L"click OK"}, IDOK, RGB(5, 255, 7), L"Color"},
        {L"Base Color", {L"set 706 99", L"click 2"}, IDCANCEL, RGB(5, 6, 7), L"Base Color"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.title).size());
        for (const wchar_t* text : c.lines) lines.Add(text);
        TitledColour dialog(RGB(5, 6, 7));
        dialog.m_strTitle = c.title;
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.GetColor(), c.colour);
        EXPECT_STREQ(dialog.shownTitle.GetString(), c.shown);
        EXPECT_TRUE(lines.failures.empty());
    }
}

} // namespace
