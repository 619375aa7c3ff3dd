// The menu with a drawn title: its title item measured in the bold title
// font, drawn on the caption colour when the pop-up is tracked (a `snap` of
// the pop-up while it is shown, probed by pixel), and never chosen.

#include <gtest/gtest.h>

#include <string>

#include "MFCExtensions/CTMenu.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/snap_support.h"

namespace {

using snap_test::Png;
using snap_test::Rgb;

enum : UINT { ID_SHOW = 901, ID_HIDE = 902 };

// The title's text size in the bold stock variable-pitch font, on a screen context.
SIZE TitleText(const wchar_t* title)
{
    LOGFONTW font{};
    EXPECT_EQ(::GetObjectW(::GetStockObject(ANSI_VAR_FONT), sizeof font, &font), static_cast<int>(sizeof font));
    font.lfWeight = FW_BOLD;
    HFONT bold = ::CreateFontIndirectW(&font);
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ previous = ::SelectObject(screen, bold);
    SIZE size{};
    ::GetTextExtentPoint32W(screen, title, static_cast<int>(std::wstring(title).size()), &size);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(screen, &metrics);
    if (size.cy == 0) size.cy = metrics.tmHeight;
    ::SelectObject(screen, previous);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(bold);
    return size;
}

TEST(TitledMenu, TheTitleItemIsSizedFromTheBoldFont)
{
    const int check = ::GetSystemMetrics(SM_CXMENUCHECK);
    for (const wchar_t* title : {L"Layers", L"A much longer title of the menu", L""}) {
        CTMenu menu;
        ASSERT_TRUE(menu.HasTitleFont());
        MEASUREITEMSTRUCT measure{};
        measure.CtlType = ODT_MENU;
        ASSERT_TRUE(menu.CreatePopupMenu());
        menu.AddTitle(title);
        menu.MeasureItem(&measure);
        const SIZE text = TitleText(title);
        EXPECT_EQ(static_cast<int>(measure.itemWidth), text.cx + check + 10) << measure.itemWidth;
        EXPECT_EQ(static_cast<int>(measure.itemHeight), text.cy + 2);
        EXPECT_GT(measure.itemHeight, 2u) << "the empty title keeps the font's line height";
    }
}

TEST(TitledMenu, TheTitleIsADisabledOwnerDrawnItemWithIdZeroOnTop)
{
    CTMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, ID_SHOW, L"Show");
    menu.AddTitle(L"Layers");
    ASSERT_EQ(menu.GetMenuItemCount(), 2);
    EXPECT_EQ(menu.GetMenuItemID(0), 0u);
    EXPECT_EQ(menu.GetMenuState(0, MF_BYPOSITION), static_cast<UINT>(MF_OWNERDRAW | MF_DISABLED));
    EXPECT_EQ(menu.GetMenuItemID(1), static_cast<UINT>(ID_SHOW));
    EXPECT_EQ(CMenu::FromHandlePermanent(menu.GetSafeHmenu()), &menu);
}

class TrackedTitle : public snap_test::ScriptLinesTest {
protected:
    void SetUp() override
    {
        ScriptLinesTest::SetUp();
        ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), L"Menu owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100,
                                   nullptr, nullptr));
        ASSERT_TRUE(menu.CreatePopupMenu());
        menu.AppendMenu(MF_STRING, ID_SHOW, L"Show");
        menu.AppendMenu(MF_STRING, ID_HIDE, L"Hide");
        menu.AddTitle(L"Layers");
    }
    void TearDown() override
    {
        owner.DestroyWindow();
        ScriptRunToQuiescence();
        ScriptLinesTest::TearDown();
    }
    UINT Track() { return static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD, 40, 30, &owner)); }

    CWnd owner;
    CTMenu menu;
};

TEST_F(TrackedTitle, ASnapOfThePopUpShowsTheTitleOnTheCaptionColour)
{
    const std::string path = snap_test::TempPng("titled_menu");
    lines.Add(L"snap . " + snap_test::Wide(path));
    lines.Add(L"menu \"Hide\"");
    EXPECT_EQ(Track(), static_cast<UINT>(ID_HIDE));
    ASSERT_TRUE(lines.failures.empty()) << std::string(lines.failures[0].begin(), lines.failures[0].end());
    Png png;
    ASSERT_TRUE(snap_test::ReadPng(path, &png));
    std::remove(path.c_str());

    MEASUREITEMSTRUCT measure{};
    menu.MeasureItem(&measure);
    const int height = static_cast<int>(measure.itemHeight);
    ASSERT_GE(png.width, static_cast<int>(measure.itemWidth));
    ASSERT_GT(png.height, height);
    const auto caption = Rgb(::GetSysColor(COLOR_ACTIVECAPTION));
    const auto face = Rgb(::GetSysColor(COLOR_BTNFACE));
    // Inside the sunken edge, left of the indented title and below it: the caption colour, as measured high.
    for (const POINT& p : {POINT{2, 2}, POINT{5, height / 2}, POINT{png.width - 3, height - 2}})
        EXPECT_EQ(png.At(p.x, p.y), caption) << p.x << "," << p.y;
    // The edge itself is not the caption colour; the item below the title is on the menu's face.
    EXPECT_NE(png.At(0, height / 2), caption);
    EXPECT_EQ(png.At(2, height + 2), face);
    // The title's text: dark pixels of the caption text right of the check-mark column.
    int dark = 0;
    for (int x = ::GetSystemMetrics(SM_CXMENUCHECK) + 8; x < png.width - 2; ++x)
        for (int y = 2; y < height - 2; ++y) dark += png.At(x, y)[0] < 100;
    EXPECT_GT(dark, 10);
}

TEST_F(TrackedTitle, TheTitleCannotBeChosen)
{
    lines.Add(L"menu \"Layers\"");
    EXPECT_EQ(Track(), 0u);
    ASSERT_EQ(lines.failures.size(), 1u);
    lines.Add(L"menu \"Show\"");
    EXPECT_EQ(Track(), static_cast<UINT>(ID_SHOW));
    EXPECT_EQ(lines.failures.size(), 1u);
    // Nothing else is left shown once a choice is made.
    EXPECT_EQ(GetTrackedPopupWindow(), nullptr);
}

} // namespace
