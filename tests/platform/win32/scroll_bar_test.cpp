// A window's standard scroll bars: their values, when they show, what they
// look like in the parent's picture, and what a press on them sends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture_support.h"
#include "platform/win32/windows.h"
#include "window_support.h"

using win32_test::Bgr;
using win32_test::ClientShot;
using win32_test::FromColour;
using win32_test::Pump;
using win32_test::RecordingClass;

namespace {

// A white 200 x 150 window with a recording child at (10, 10), 60 x 100, a thin border and a vertical bar: its
// client area is 41 x 98 from (11, 11), the bar (52, 11)-(69, 109), its arrows 17 pixels long, its track
// (52, 28)-(69, 92).
struct BarScene {
    BarScene()
    {
        top = CreateWindowExW(0, win32_test::PictureClass(), L"bars", WS_POPUP | WS_VISIBLE, 100, 50, 200, 150, nullptr, nullptr,
                              nullptr, nullptr);
        child = CreateWindowExW(0, RecordingClass::Name(), nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 10,
                                10, 60, 100, top, reinterpret_cast<HMENU>(UINT_PTR{5}), nullptr, nullptr);
        const SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
        SetScrollInfo(child, SB_VERT, &info, TRUE);
        Pump();
        RecordingClass::Clear();
    }
    ~BarScene()
    {
        DestroyWindow(top);
        Pump();
        RecordingClass::Clear();
    }
    // A point of the parent's client area as the screen has it.
    LPARAM Screen(int x, int y) const
    {
        POINT point{x, y};
        ClientToScreen(top, &point);
        return MAKELPARAM(point.x, point.y);
    }
    // A point of the parent's client area in the child's client coordinates.
    LPARAM Client(int x, int y) const
    {
        POINT point{x, y};
        MapWindowPoints(top, child, &point, 1);
        return MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
    }
    // The scroll codes and positions the child got, as "code position".
    std::vector<std::string> Scrolls() const
    {
        std::vector<std::string> out;
        for (const auto& seen : RecordingClass::Of(child, WM_VSCROLL))
            out.push_back(std::to_string(LOWORD(seen.wParam)) + " " + std::to_string(HIWORD(seen.wParam)));
        return out;
    }
    HWND top, child;
};

SCROLLINFO Read(HWND window, int bar)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    EXPECT_TRUE(GetScrollInfo(window, bar, &info));
    return info;
}

} // namespace

TEST(ScrollBar, KeepsItsPageAndPositionInTheRangeAndShowsOnlyWhenThereIsSomethingToScroll)
{
    BarScene scene;
    struct Case {
        const char* name;
        SCROLLINFO set;
        int wantMin, wantMax;
        UINT wantPage;
        int wantPos;
        bool shown;
    };
    const Case cases[] = {
        {"a position past the end stops where the last page starts",
         {sizeof(SCROLLINFO), SIF_ALL, 0, 99, 10, 500, 0}, 0, 99, 10, 90, true},
        {"a page larger than the range is cut to it, and the bar goes",
         {sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 9, 50, 0, 0}, 0, 9, 10, 0, false},
        {"a range back that needs scrolling shows it again", {sizeof(SCROLLINFO), SIF_RANGE, 0, 40, 0, 0, 0}, 0, 40,
         10, 0, true},
        {"a negative position stops at the minimum", {sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, -7, 0}, 0, 40, 10, 0,
         true},
        {"an empty range with SIF_DISABLENOSCROLL keeps the bar",
         {sizeof(SCROLLINFO), SIF_RANGE | SIF_DISABLENOSCROLL, 5, 5, 0, 0, 0}, 5, 5, 1, 5, true},
        {"without it, the same range hides the bar", {sizeof(SCROLLINFO), SIF_RANGE, 5, 5, 0, 0, 0}, 5, 5, 1, 5,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int returned = SetScrollInfo(scene.child, SB_VERT, &c.set, TRUE);
        const SCROLLINFO got = Read(scene.child, SB_VERT);
        EXPECT_EQ(got.nMin, c.wantMin);
        EXPECT_EQ(got.nMax, c.wantMax);
        EXPECT_EQ(got.nPage, c.wantPage);
        EXPECT_EQ(got.nPos, c.wantPos);
        EXPECT_EQ(returned, c.wantPos);
        EXPECT_EQ((GetWindowLongW(scene.child, GWL_STYLE) & WS_VSCROLL) != 0, c.shown);
        RECT client{};
        GetClientRect(scene.child, &client);
        EXPECT_EQ(client.right, c.shown ? 41 : 58) << "the bar takes its width from the client area";
    }
    // Each change of what shows told the window its new client size.
    std::vector<LPARAM> sizes;
    for (const auto& seen : RecordingClass::Of(scene.child, WM_SIZE)) sizes.push_back(seen.lParam);
    EXPECT_EQ(sizes, (std::vector<LPARAM>{MAKELPARAM(58, 98), MAKELPARAM(41, 98), MAKELPARAM(58, 98)}));

    // The older calls: the position before comes back, the range is read as set.
    SetScrollRange(scene.child, SB_VERT, 10, 30, FALSE);
    EXPECT_EQ(SetScrollPos(scene.child, SB_VERT, 25, FALSE), 10);
    EXPECT_EQ(GetScrollPos(scene.child, SB_VERT), 25);
    int low = 0, high = 0;
    EXPECT_TRUE(GetScrollRange(scene.child, SB_VERT, &low, &high));
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 30);
    EXPECT_TRUE(ShowScrollBar(scene.child, SB_BOTH, TRUE));
    EXPECT_EQ(GetWindowLongW(scene.child, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), LONG(WS_VSCROLL | WS_HSCROLL));
    RECT client{};
    GetClientRect(scene.child, &client);
    EXPECT_EQ(client.bottom, 98 - 17);
    EXPECT_TRUE(EnableScrollBar(scene.child, SB_VERT, ESB_DISABLE_BOTH));
    EXPECT_FALSE(EnableScrollBar(scene.child, SB_VERT, ESB_DISABLE_BOTH)) << "nothing changed";

    // What is not a window's bar fails.
    const SCROLLINFO any{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 3, 0};
    EXPECT_EQ(SetScrollInfo(scene.child, SB_CTL, &any, TRUE), 0);
    SCROLLINFO unsized{0, SIF_ALL, 0, 0, 0, 0, 0};
    EXPECT_FALSE(GetScrollInfo(scene.child, SB_VERT, &unsized));
    HWND dead = scene.child;
    DestroyWindow(dead);
    EXPECT_EQ(SetScrollInfo(dead, SB_VERT, &any, TRUE), 0);
    EXPECT_FALSE(ShowScrollBar(dead, SB_VERT, FALSE));
}

TEST(ScrollBar, IsDrawnInTheClassicLookWithItsThumbWhereThePositionIs)
{
    const Bgr face = FromColour(GetSysColor(COLOR_BTNFACE)), track = FromColour(GetSysColor(COLOR_SCROLLBAR)),
              arrow = FromColour(GetSysColor(COLOR_BTNTEXT)), grey = FromColour(GetSysColor(COLOR_BTNSHADOW)),
              black{0, 0, 0}, white = FromColour(GetSysColor(COLOR_WINDOW));
    struct Case {
        const char* name;
        int position;
        bool enabled;
        Bgr arrowTip, nearTop, nearBottom; // (60, 19) and (60, 100), (60, 32), (60, 88)
    };
    // 64 pixels of track for 100 positions, 10 a page: an 8-pixel thumb over 56 free pixels and 90 positions.
    const Case cases[] = {
        {"at the top", 0, true, arrow, face, track},
        {"at the end", 90, true, arrow, track, face},
        {"disabled: grey arrows, no thumb", 0, false, grey, track, track},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarScene scene;
        SetScrollPos(scene.child, SB_VERT, c.position, TRUE);
        EnableWindow(scene.child, c.enabled);
        Pump();
        ClientShot shot(scene.top);
        ASSERT_NE(shot.bitmap, nullptr);
        EXPECT_EQ(shot.At(10, 10), black) << "the thin border";
        EXPECT_EQ(shot.At(69, 60), black);
        EXPECT_EQ(shot.At(9, 60), white) << "outside the child";
        EXPECT_EQ(shot.At(52, 11), FromColour(GetSysColor(COLOR_3DLIGHT))) << "the up arrow's raised edge";
        EXPECT_EQ(shot.At(55, 14), face);
        EXPECT_EQ(shot.At(60, 19), c.arrowTip);
        EXPECT_EQ(shot.At(60, 100), c.arrowTip) << "the down arrow";
        EXPECT_EQ(shot.At(60, 60), track);
        EXPECT_EQ(shot.At(60, 32), c.nearTop);
        EXPECT_EQ(shot.At(60, 88), c.nearBottom);
    }
}

TEST(ScrollBar, APressScrollsByLinePageOrThumbAndEndsWhenTheButtonGoesUp)
{
    struct Case {
        const char* name;
        POINT press;                 // in the parent's client area
        std::vector<POINT> moves;    // with the button held
        std::vector<std::string> got; // "code position" of each WM_VSCROLL
    };
    const Case cases[] = {
        {"the down arrow", {60, 100}, {}, {"1 0", "8 0"}},
        {"the up arrow", {60, 15}, {}, {"0 0", "8 0"}},
        {"the track below the thumb", {60, 70}, {}, {"3 0", "8 0"}},
        // From the thumb's top (28) the mouse goes 28 pixels down: half the free track, 45 of 90 positions; then
        // past the end, which holds at the last position.
        {"a drag of the thumb", {60, 30}, {{60, 58}, {60, 58}, {60, 200}}, {"5 45", "5 90", "4 90", "8 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarScene scene;
        EXPECT_EQ(SendMessageW(scene.child, WM_NCHITTEST, 0, scene.Screen(c.press.x, c.press.y)), HTVSCROLL);
        SendMessageW(scene.child, WM_NCLBUTTONDOWN, HTVSCROLL, scene.Screen(c.press.x, c.press.y));
        EXPECT_EQ(GetCapture(), scene.child) << "the bar holds the mouse while the button is down";
        for (POINT move : c.moves) PostMessageW(scene.child, WM_MOUSEMOVE, MK_LBUTTON, scene.Client(move.x, move.y));
        const POINT last = c.moves.empty() ? c.press : c.moves.back();
        PostMessageW(scene.child, WM_LBUTTONUP, 0, scene.Client(last.x, last.y));
        Pump();
        EXPECT_EQ(scene.Scrolls(), c.got);
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_TRUE(RecordingClass::Of(scene.child, WM_LBUTTONUP).empty()) << "the press took the button's release";
    }
    // The other places a point can be.
    BarScene scene;
    EXPECT_EQ(SendMessageW(scene.child, WM_NCHITTEST, 0, scene.Screen(30, 50)), HTCLIENT);
    EXPECT_EQ(SendMessageW(scene.child, WM_NCHITTEST, 0, scene.Screen(10, 50)), HTBORDER);
    EXPECT_EQ(SendMessageW(scene.child, WM_NCHITTEST, 0, scene.Screen(5, 50)), HTNOWHERE);
    // A disabled bar takes no press.
    EnableScrollBar(scene.child, SB_VERT, ESB_DISABLE_DOWN);
    SendMessageW(scene.child, WM_NCLBUTTONDOWN, HTVSCROLL, scene.Screen(60, 100));
    EnableWindow(scene.child, FALSE);
    SendMessageW(scene.child, WM_NCLBUTTONDOWN, HTVSCROLL, scene.Screen(60, 70));
    Pump();
    EXPECT_TRUE(scene.Scrolls().empty());
    EXPECT_EQ(GetCapture(), nullptr);
}
