// Lists, combo boxes, sliders, spins and the list control in their parent's
// picture: the selection highlighted, a combo's list drawn while open, a
// slider's thumb and a spin's arrows where their values put them, and lists
// scrolled by keys, the wheel and their bars.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "picture_support.h"
#include "platform/win32/windows.h"
#include "window_support.h"

using win32_test::Bgr;
using win32_test::ClientShot;
using win32_test::FromColour;
using win32_test::NotificationLog;
using win32_test::Pump;
using win32_test::WindowText;

namespace {

// Sends window messages to real controls under one parent, pumps so that painting settles, then
// reads pixels from a shot of the parent and compares them with system colours. Selection, scroll
// position and pixels are checked side by side, and a log of the children's notifications shows
// which acts reach the parent. A control's own coordinates and the shot's differ by where the
// control stands, which InParent or an explicit + 10 bridges. Steps often start from the state the
// preceding ones left, so their order within a test matters.
const Bgr highlight = FromColour(GetSysColor(COLOR_HIGHLIGHT)), window = FromColour(GetSysColor(COLOR_WINDOW)),
          face = FromColour(GetSysColor(COLOR_BTNFACE));

// A drop-down combo's field: the stock font's cell, a pixel above and below it and the sunken edge's 3 each side.
int ComboFieldHeight() { return win32_test::StockCellHeight() + 2 + 6; }

// A 400 x 300 parent that logs its children's notifications; its controls at (10, 10) by default.
class PaintedControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        NotificationLog::Clear();
        m_parent = CreateWindowExW(0, NotificationLog::ClassName(), L"parent", WS_POPUP | WS_VISIBLE, 50, 40, 400,
                                   300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_parent, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(m_parent);
        Pump();
        NotificationLog::Clear();
    }
    // A child window's menu argument carries its id. The default 7 is the number that ends up in
    // logged lines such as "LBN_SELCHANGE 7"; a sibling takes another id so that its lines can be
    // told apart.
    HWND Make(LPCWSTR className, DWORD style, int width, int height, int id = 7, int x = 10, int y = 10)
    {
        return CreateWindowExW(0, className, nullptr, style | WS_CHILD | WS_VISIBLE, x, y, width, height, m_parent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    }
    // A rectangle of a control's client area in the parent's client coordinates.
    RECT InParent(HWND control, RECT rect) const
    {
        MapWindowPoints(control, m_parent, reinterpret_cast<LPPOINT>(&rect), 2);
        return rect;
    }
    // Whether anything in the rectangle (parent coordinates) differs from `back`: text drawn on it.
    static bool Drawn(const ClientShot& shot, const RECT& rect, Bgr back)
    {
        // Right and bottom are exclusive, as in Win32 rectangles, so an empty rectangle counts as
        // not drawn. One differing pixel is enough, so the caller must keep borders and neighbours
        // out of the rectangle.
        for (LONG y = rect.top; y < rect.bottom; ++y)
            for (LONG x = rect.left; x < rect.right; ++x)
                if (shot.At(x, y) != back) return true;
        return false;
    }
    static LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }
    HWND m_parent = nullptr;
};

// The rectangle is in the list's client coordinates and follows scrolling, so an entry above the
// top one has a negative top. LB_ERR fails the test but does not stop it.
RECT ListItem(HWND list, int index)
{
    RECT rect{};
    EXPECT_NE(SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect)), LB_ERR);
    return rect;
}

} // namespace

TEST_F(PaintedControls, AListBoxHighlightsItsSelectionAndScrollsItIntoView)
{
    // The border takes a pixel on each side, which leaves 118 x 100 inside, and the bar takes 17
    // more of the width.
    HWND list = Make(WC_LISTBOX, LBS_NOTIFY | WS_BORDER | WS_VSCROLL, 120, 102);
    for (int i = 0; i < 20; ++i)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((L"Entry " + std::to_wstring(i)).c_str()));
    SendMessageW(list, LB_SETCURSEL, 2, 0);
    Pump();
    RECT client{};
    GetClientRect(list, &client);
    EXPECT_EQ(client.right, 120 - 2 - 17) << "20 entries of 16 pixels need the bar";
    {
        ClientShot shot(m_parent);
        const RECT selected = InParent(list, ListItem(list, 2)), other = InParent(list, ListItem(list, 3));
        EXPECT_EQ(shot.At(selected.left + 1, selected.top + 1), highlight);
        EXPECT_EQ(shot.At(other.left + 1, other.top + 1), window);
        EXPECT_TRUE(Drawn(shot, RECT{other.left + 2, other.top, other.left + 40, other.bottom}, window)) << "its text";
    }
    struct Case {
        const char* how;
        void (*act)(HWND);
        int selected, top;
    };
    // 100 pixels show 6 whole entries: the last page starts at 14.
    const Case cases[] = {
        {"a program's selection", [](HWND l) { SendMessageW(l, LB_SETCURSEL, 15, 0); }, 15, 10},
        {"the End key", [](HWND l) { SendMessageW(l, WM_KEYDOWN, VK_END, 0); }, 19, 14},
        {"Home, then Page Down", [](HWND l) {
             // Home selects entry 0 at the top; Page Down then moves to the last whole entry
             // shown, 5, so nothing scrolls.
             SendMessageW(l, WM_KEYDOWN, VK_HOME, 0);
             SendMessageW(l, WM_KEYDOWN, VK_NEXT, 0);
         }, 5, 0},
        {"the wheel, two notches down, which leaves the selection", [](HWND l) {
             SendMessageW(l, LB_SETCURSEL, 0, 0);
             // A notch is 120 and moves three entries, so 240 takes the top from 0 to 6. The
             // negative amount sits in the high word, hence the cast.
             SendMessageW(l, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), 0);
         }, 0, 6},
        {"a click on the fourth entry shown", [](HWND l) {
             SendMessageW(l, LB_SETTOPINDEX, 4, 0);
             // The fourth row with entry 4 on top is entry 7; y = 53 lies inside that row's 48 to
             // 64.
             SendMessageW(l, WM_LBUTTONDOWN, 0, MAKELPARAM(20, 3 * 16 + 5));
             SendMessageW(l, WM_LBUTTONUP, 0, MAKELPARAM(20, 3 * 16 + 5));
         }, 7, 4},
    };
    // The acts run in order on one list, so their notifications add up: End, Home, Page Down and
    // the click give the 4 counted after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.act(list);
        Pump();
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), c.selected);
        EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), c.top);
        EXPECT_EQ(GetScrollPos(list, SB_VERT), c.top);
        const RECT item = ListItem(list, c.selected);
        // The wheel leaves entry 0 six rows above the view, at -96, where there is no pixel of it
        // to read, so only entries wholly inside are looked at.
        if (item.top >= 0 && item.bottom <= client.bottom) {
            ClientShot shot(m_parent);
            const RECT at = InParent(list, item);
            EXPECT_EQ(shot.At(at.left + 1, at.top + 1), highlight);
        }
    }
    // Keys and clicks tell the parent; a program's selection does not.
    EXPECT_EQ(std::count(NotificationLog::Lines().begin(), NotificationLog::Lines().end(), "LBN_SELCHANGE 7"), 4);
    // Disabled: the selection on the face colour, nothing highlighted.
    EnableWindow(list, FALSE);
    Pump();
    ClientShot shot(m_parent);
    // The click left entry 7 selected with entry 4 on top, so it is still in view.
    const RECT at = InParent(list, ListItem(list, 7));
    EXPECT_EQ(shot.At(at.left + 1, at.top + 1), face);
}

TEST_F(PaintedControls, AComboBoxOpensItsListOverItsSiblingsAndChoosesByMouse)
{
    // The height given covers the field and its open list; the window itself shrinks to the field.
    HWND combo = Make(WC_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL, 120, 120);
    for (LPCWSTR text : {L"Create", L"Unite", L"Subtract", L"Intersect"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    // A sibling where the list will open, to show the list drawn over it and the sibling back
    // afterwards.
    Make(PROGRESS_CLASS, 0, 120, 60, 8, 10, 40);
    Pump();
    RECT rect{};
    GetWindowRect(combo, &rect);
    const int field = ComboFieldHeight();
    EXPECT_EQ(rect.bottom - rect.top, field) << "a drop-down list stands as high as its field";
    EXPECT_EQ(GetWindowLongW(combo, GWL_STYLE) & WS_VSCROLL, 0) << "its bar is its list's";
    Bgr beneath{};
    {
        ClientShot shot(m_parent);
        EXPECT_TRUE(Drawn(shot, RECT{14, 14, 60, 28}, window)) << "the chosen entry's text";
        EXPECT_EQ(shot.At(10 + 105, 10 + 5), face) << "the button's face";
        EXPECT_TRUE(Drawn(shot, RECT{10 + 104, 10 + 5, 10 + 115, 10 + 17}, face)) << "the button's arrow";
        // Inside the progress bar and under the coming list: kept to compare once the list has
        // closed.
        beneath = shot.At(12, 50);
        EXPECT_NE(beneath, highlight) << "the sibling below while closed";
    }
    // Pressed, the list opens below with the chosen entry highlighted: 4 entries of 16 and a border.
    SendMessageW(combo, WM_LBUTTONDOWN, 0, Point(30, 10));
    SendMessageW(combo, WM_LBUTTONUP, 0, Point(30, 10));
    Pump();
    EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    {
        ClientShot shot(m_parent);
        const int top = 10 + field + 1; // below the field, inside the list's border
        EXPECT_EQ(shot.At(12, top + 16 + 1), highlight) << "Unite";
        EXPECT_EQ(shot.At(12, top + 1), window) << "Create";
        EXPECT_TRUE(Drawn(shot, RECT{12, top + 32, 80, top + 48}, window)) << "Subtract's text";
        EXPECT_EQ(shot.At(12, top + 64), FromColour(GetSysColor(COLOR_WINDOWFRAME))) << "the list's border";
    }
    // The mouse moves over the fourth entry, then lets go there.
    const int fourth = field + 1 + 3 * 16 + 5;
    // Mouse positions count from the combo's own corner even below its window, so the shot adds 10
    // to reach the same row.
    SendMessageW(combo, WM_MOUSEMOVE, MK_LBUTTON, Point(30, fourth));
    Pump();
    EXPECT_EQ(ClientShot(m_parent).At(12, 10 + fourth), highlight);
    NotificationLog::Clear();
    SendMessageW(combo, WM_LBUTTONUP, 0, Point(30, fourth));
    Pump();
    EXPECT_EQ(NotificationLog::Lines(),
              (std::vector<std::string>{"CBN_SELCHANGE 7", "CBN_CLOSEUP 7", "CBN_SELENDOK 7"}));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3);
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(ClientShot(m_parent).At(12, 50), beneath) << "the list has gone";
    // F4 opens it, Escape closes it without a choice.
    NotificationLog::Clear();
    SendMessageW(combo, WM_KEYDOWN, VK_F4, 0);
    SendMessageW(combo, WM_KEYDOWN, VK_ESCAPE, 0);
    // No CBN_SELCHANGE here: the keys moved nothing, and the cancel comes where a choice would
    // give CBN_SELENDOK.
    EXPECT_EQ(NotificationLog::Lines(),
              (std::vector<std::string>{"CBN_DROPDOWN 7", "CBN_CLOSEUP 7", "CBN_SELENDCANCEL 7"}));
}

TEST_F(PaintedControls, ASlidersThumbStandsAtItsPositionAndFollowsADrag)
{
    HWND slider = Make(TRACKBAR_CLASS, TBS_AUTOTICKS, 200, 36);
    SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    // The thumb's centre runs from 7 to 200 - 5 - 3 = 192: 18.5 pixels a position.
    struct Case {
        int position, centre;
    };
    for (const Case& c : {Case{0, 7}, Case{10, 192}, Case{4, 81}}) {
        SCOPED_TRACE(c.position);
        SendMessageW(slider, TBM_SETPOS, TRUE, c.position);
        Pump();
        ClientShot shot(m_parent);
        // 36 pixels deep with ticks below: the thumb 20 deep from y = 5, the channel round y = 15, the ticks from
        // y = 27. The thumb's raised top edge at its centre; well away from it the background there, and the
        // channel's sunken edge.
        EXPECT_EQ(shot.At(10 + c.centre, 10 + 5), FromColour(GetSysColor(COLOR_3DLIGHT)));
        // The last of the thumb's 20 rows, 5 to 24, is its dark lower edge.
        EXPECT_EQ(shot.At(10 + c.centre, 10 + 24), FromColour(GetSysColor(COLOR_3DDKSHADOW)));
        // A column clear of the thumb: 150 for centres 7 and 81, 50 for 192.
        const int away = c.centre < 100 ? 150 : 50;
        EXPECT_EQ(shot.At(10 + away, 10 + 5), face);
        EXPECT_EQ(shot.At(10 + away, 10 + 13), FromColour(GetSysColor(COLOR_BTNSHADOW))) << "the channel's edge";
        // A tick below the thumb at each end.
        EXPECT_EQ(shot.At(10 + 7, 10 + 28), (Bgr{0, 0, 0}));
        EXPECT_EQ(shot.At(10 + 192, 10 + 28), (Bgr{0, 0, 0}));
        EXPECT_EQ(shot.At(10 + 100, 10 + 28), face) << "no tick between";
    }
    // Held at its centre and dragged to where position 7 stands.
    NotificationLog::Clear();
    // Pressing exactly at the centre makes the grab offset zero, so the pointer's x is the wanted
    // centre: 7 + 7 * 18.5 = 136.5, hence 137.
    SendMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, Point(81, 8));
    SendMessageW(slider, WM_MOUSEMOVE, MK_LBUTTON, Point(137, 8));
    SendMessageW(slider, WM_LBUTTONUP, 0, Point(137, 8));
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 7);
    EXPECT_EQ(NotificationLog::Lines(), (std::vector<std::string>{"WM_HSCROLL TB_THUMBTRACK 7",
                                                                  "WM_HSCROLL TB_THUMBPOSITION 7",
                                                                  "WM_HSCROLL TB_ENDTRACK 0"}));
    // A press on the channel beyond the thumb pages.
    SendMessageW(slider, TBM_SETPAGESIZE, 0, 2);
    NotificationLog::Clear();
    // The thumb now stands near 137, so 185 is beyond it: one page of 2 takes 7 to 9.
    SendMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, Point(185, 8));
    SendMessageW(slider, WM_LBUTTONUP, 0, Point(185, 8));
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 9);
    EXPECT_EQ(NotificationLog::Lines(),
              (std::vector<std::string>{"WM_HSCROLL TB_PAGEDOWN 9", "WM_HSCROLL TB_ENDTRACK 0"}));
}

TEST_F(PaintedControls, ASpinsArrowStepsItsBuddyAndShowsPushedWhileHeld)
{
    HWND buddy = Make(WC_EDIT, WS_BORDER, 60, 20, 9);
    // UDS_SETBUDDYINT writes the position into the buddy as text, which is what the cases read
    // back.
    HWND spin = Make(UPDOWN_CLASS, UDS_SETBUDDYINT, 15, 20, 7, 70, 10);
    SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    SendMessageW(spin, UDM_SETRANGE32, 0, 100);
    SendMessageW(spin, UDM_SETPOS32, 0, 5);
    Pump();
    const Bgr light = FromColour(GetSysColor(COLOR_3DLIGHT)), shadow = FromColour(GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(ClientShot(m_parent).At(70, 10), light) << "the up arrow raised";
    EXPECT_TRUE(Drawn(ClientShot(m_parent), RECT{72, 12, 83, 19}, face)) << "its arrow";
    struct Case {
        // In the spin's client coordinates, while pushed is in the parent's: the lower arrow
        // starts halfway down, at 10 + 10.
        POINT press;
        const wchar_t* text;
        POINT pushed; // the top-left pixel of the pushed arrow, in the parent
    };
    // The second case starts from the first one's 6, so the order matters: up makes 5 into 6, down
    // brings 5 back.
    for (const Case& c : {Case{{7, 4}, L"6", {70, 10}}, Case{{7, 15}, L"5", {70, 20}}}) {
        SCOPED_TRACE(std::string(c.text, c.text + 1));
        NotificationLog::Clear();
        // The step happens on the press, so text and picture are read before the release.
        SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, Point(c.press.x, c.press.y));
        Pump();
        EXPECT_EQ(WindowText(buddy), c.text);
        EXPECT_EQ(ClientShot(m_parent).At(c.pushed.x, c.pushed.y), shadow) << "pushed while held";
        SendMessageW(spin, WM_LBUTTONUP, 0, Point(c.press.x, c.press.y));
        Pump();
        EXPECT_EQ(ClientShot(m_parent).At(c.pushed.x, c.pushed.y), light) << "raised again";
        ASSERT_FALSE(NotificationLog::Lines().empty());
        EXPECT_EQ(NotificationLog::Lines().front(), c.text == std::wstring(L"6") ? "UDN_DELTAPOS 7 1" : "UDN_DELTAPOS 7 -1");
    }
}

TEST_F(PaintedControls, TheListControlsReportViewScrollsToItsLastRowAndDrawsIt)
{
    HWND list = Make(WC_LISTVIEW, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER, 160, 122);
    LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, 0, 120, const_cast<LPWSTR>(L"Name"), 0, 0};
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    for (int i = 0; i < 30; ++i) {
        std::wstring text = L"Row " + std::to_wstring(i);
        LVITEMW item{LVIF_TEXT, i, 0, 0, 0, text.data(), 0, 0, 0};
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    Pump();
    // 120 pixels less the 20 of the header hold 5 rows of 17: the last page starts at row 25.
    EXPECT_EQ(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), 5);
    struct Case {
        const char* how;
        void (*act)(HWND);
    };
    const Case cases[] = {
        {"LVM_ENSUREVISIBLE", [](HWND l) { SendMessageW(l, LVM_ENSUREVISIBLE, 29, FALSE); }},
        {"the End key", [](HWND l) { SendMessageW(l, WM_KEYDOWN, VK_END, 0); }},
        {"the wheel", [](HWND l) { SendMessageW(l, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-1200)), 0); }},
        {"the bar's track pressed below the thumb, page after page", [](HWND l) {
             RECT outer{};
             GetWindowRect(l, &outer);
             // Nine pixels in from the right edge is inside the bar, and 30 up from the bottom is
             // clear of the arrow button at its end.
             POINT at{outer.right - 9, outer.bottom - 30};
             const LPARAM screen = MAKELPARAM(at.x, at.y);
             ScreenToClient(l, &at);
             // Twenty-five rows have to be covered, so eight presses suffice for pages of four
             // rows or more.
             for (int i = 0; i < 8; ++i) {
                 // Non-client messages carry screen coordinates while the button release carries
                 // client ones, hence the two forms of one point.
                 SendMessageW(l, WM_NCLBUTTONDOWN, HTVSCROLL, screen);
                 // Posted, so that the release is handled in the pump and the press has ended
                 // before the next one.
                 PostMessageW(l, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
                 Pump();
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Back to the top each time, or the previous case's end position would pass for this
        // one's.
        SendMessageW(list, LVM_ENSUREVISIBLE, 0, FALSE);
        ASSERT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 0);
        c.act(list);
        Pump();
        EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 25);
        EXPECT_EQ(GetScrollPos(list, SB_VERT), 25);
        // LVM_GETITEMRECT reads which rectangle is wanted from left, then overwrites all four
        // fields.
        RECT row{LVIR_BOUNDS, 0, 0, 0};
        ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 29, reinterpret_cast<LPARAM>(&row)));
        // Row 29 is the fifth row shown: four rows of 17 below the header of 20 give 88.
        EXPECT_EQ(row.top, 20 + 4 * 17);
        ClientShot shot(m_parent);
        const RECT at = InParent(list, row);
        // The End key also selects row 29, so there the text lies on the highlight colour.
        const bool selected = std::string(c.how) == "the End key";
        EXPECT_TRUE(Drawn(shot, RECT{at.left + 6, at.top, at.left + 60, at.bottom}, selected ? highlight : window))
            << "the last row's text";
        EXPECT_TRUE(Drawn(shot, InParent(list, RECT{6, 0, 60, 19}), face)) << "the header stays on top";
    }
}
