// Tool tips under virtual time: a window's own tips (EnableToolTips), wide
// and narrow receivers, tracking tips, the tool-tip control's own tools, and
// the tip window's picture.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/mfc/afxwin.h"
#include "platform/mfc/snap_support.h"
#include "tool_tip_support.h"

namespace {

using tip_test::PumpUntil;
using tip_test::RunLine;
using tip_test::ShownTip;
using tip_test::ShownTipText;

// Moves the scripted mouse over small dialogs and a frame while the clock is virtual, and checks
// which tool tip shows, when, where and with what text. A mouse line starts a tip's delay,
// PumpUntil lets the timer fall due, the tip control asks the receiving window for its text, and
// the window records the request before answering. The tests then compare both ends: the request
// as the window saw it, and the tip found on the desktop. The fixture waits for tips to be gone
// before and after a test, because ShownTip finds a visible tip whoever owns it.
constexpr int idAlpha = 1001, idBeta = 1002;

// The label carries 0xFFFF, the customary id of a static control that nobody refers to. The tests
// count on such a control getting no tip.
const DialogItemTemplate tipItems[] = {
    {WC_BUTTON, L"Alpha", BS_PUSHBUTTON | WS_VISIBLE, 0, 10, 10, 50, 14, idAlpha},
    {WC_BUTTON, L"Beta", BS_PUSHBUTTON | WS_VISIBLE, 0, 10, 30, 50, 14, idBeta},
    {WC_STATIC, L"Label", SS_LEFT | WS_VISIBLE, 0, 10, 50, 50, 10, 0xFFFF},
};
// The last value counts the entries of tipItems and has to change with them.
const DialogTemplate tipTemplate{4713, WS_POPUP | WS_CAPTION, 0, 20, 20, 150, 80, L"Tip Test", nullptr, tipItems, 3};

// One request for a tip's text, copied field by field because the notification's header is good
// only during the call.
struct Asked {
    UINT code;
    UINT_PTR idFrom;
    UINT flags;
    CFrameWnd* routing;
};

// A dialog with tool tips for its children that names each tip after the control's id.
class TipDialog : public CDialog {
public:
    // With `tips` false the dialog never turns its own tips on, so a tip that shows must come from
    // a control the test made itself.
    explicit TipDialog(bool tips = true) : m_tips(tips) { InitModalIndirect(&tipTemplate); }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (m_tips) EnableToolTips(TRUE);
        return TRUE;
    }
    BOOL OnTipW(UINT, NMHDR* header, LRESULT* result)
    {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        asked.push_back(Asked{header->code, header->idFrom, info->uFlags, GetRoutingFrame()});
        // The flag decides what idFrom means. With TTF_IDISHWND it is the tool's window handle, so
        // the Alpha button gives "Tip 1001"; without it, it is the tool's own number, so tool 7
        // gives "Tool 7".
        const int id = (info->uFlags & TTF_IDISHWND) ? ::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom))
                                                     : static_cast<int>(header->idFrom);
        const std::wstring text = ((info->uFlags & TTF_IDISHWND) ? L"Tip " : L"Tool ") + std::to_wstring(id);
        // szText is a fixed buffer of 80 characters; the texts built here stay far below that.
        std::wcscpy(info->szText, text.c_str());
        *result = 0;
        // TRUE ends the routing of the notification; FALSE would let it go on to other handlers.
        return TRUE;
    }
    std::vector<Asked> asked;
    DECLARE_MESSAGE_MAP()

private:
    bool m_tips;
};

BEGIN_MESSAGE_MAP(TipDialog, CDialog)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnTipW)
END_MESSAGE_MAP()

// A dialog whose notifications are narrow: it gives its tips as UTF-8.
class NarrowDialog : public TipDialog {
public:
    // This answer makes the sender use the narrow codes, so TTN_NEEDTEXTA comes instead of
    // TTN_NEEDTEXTW. The base class still handles the wide code, and a wide request would show up
    // in `asked` with the wrong code.
    LRESULT OnNotifyFormat(WPARAM, LPARAM) { return NFR_ANSI; }
    BOOL OnTipA(UINT, NMHDR* header, LRESULT*)
    {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
        asked.push_back(Asked{header->code, header->idFrom, info->uFlags, GetRoutingFrame()});
        // Nine bytes of UTF-8 that must come out as six wide characters in the tip; a conversion
        // byte by byte would give nine.
        std::strcpy(info->szText, "Caf\xC3\xA9 \xE2\x82\xAC");
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(NarrowDialog, TipDialog)
ON_MESSAGE(WM_NOTIFYFORMAT, OnNotifyFormat)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnTipA)
END_MESSAGE_MAP()

// A frame with a button, tips on: its notifications are routed through the frame.
class TipFrame : public CFrameWnd {
public:
    BOOL OnTip(UINT, NMHDR*, LRESULT*)
    {
        // The routing frame is set only during the dispatch, so it has to be noted here. Returning
        // FALSE with no text filled in leaves the tip without anything to show.
        routing.push_back(GetRoutingFrame());
        return FALSE;
    }
    std::vector<CFrameWnd*> routing;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TipFrame, CFrameWnd)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnTip)
END_MESSAGE_MAP()

bool TipShows() { return ShownTip() != nullptr; }
bool TipGone() { return ShownTip() == nullptr; }

// The clock is a member, so it turns virtual before SetUp and goes back after TearDown; both waits
// therefore jump over the tips' timers.
class ToolTipTest : public ::testing::Test {
protected:
    void SetUp() override { PumpUntil(TipGone); }
    void TearDown() override { PumpUntil(TipGone); }
    tip_test::VirtualTime virtualTime;
};

} // namespace

TEST_F(ToolTipTest, AfterTheDelayTheToolsWindowNamesTheTipItShows)
{
    struct Case {
        const char* what;
        bool narrow;
        const wchar_t* line;
        const wchar_t* shown; // null: no tip
        UINT code;
    };
    const Case cases[] = {
        {"over a button", false, L"mouse 1001 move 5 5", L"Tip 1001", TTN_NEEDTEXTW},
        {"a narrow receiver", true, L"mouse 1002 move 5 5", L"Caf\u00e9 \u20ac", TTN_NEEDTEXTA},
        {"off every control", false, L"mouse . move 200 5", nullptr, 0},
        {"over a label without an id", false, L"mouse Label move 2 2", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TipDialog wide;
        NarrowDialog narrow;
        // Both dialogs are constructed, but only the chosen one gets a window.
        TipDialog& dialog = c.narrow ? narrow : wide;
        ASSERT_TRUE(dialog.CreateIndirect(&tipTemplate));
        dialog.ShowWindow(SW_SHOW);
        ScriptRunToQuiescence();
        // Taken before the mouse moves, so that the difference checked below covers the whole
        // initial delay.
        const DWORD before = GetTickCount();
        ASSERT_EQ(RunLine(c.line), L"");
        ScriptRunToQuiescence();
        // ScriptRunToQuiescence runs messages without waiting for timers, so the clock has not yet
        // jumped to the end of the delay.
        EXPECT_FALSE(TipShows()) << "not before the delay";
        if (c.shown == nullptr) {
            EXPECT_FALSE(PumpUntil(TipShows));
            EXPECT_TRUE(dialog.asked.empty());
        } else {
            EXPECT_TRUE(PumpUntil(TipShows));
            EXPECT_EQ(ShownTipText(), c.shown);
            EXPECT_GE(GetTickCount() - before, 500u) << "the initial delay passed on the clock";
            ASSERT_EQ(dialog.asked.size(), 1u);
            EXPECT_EQ(dialog.asked[0].code, c.code);
            EXPECT_NE(dialog.asked[0].flags & TTF_IDISHWND, 0u);
            const int expectedId = c.narrow ? idBeta : idAlpha;
            EXPECT_EQ(reinterpret_cast<HWND>(dialog.asked[0].idFrom), ::GetDlgItem(dialog, expectedId));
            EXPECT_EQ(dialog.asked[0].routing, nullptr) << "no frame routes a dialog's notifications";
        }
        dialog.DestroyWindow();
        PumpUntil(TipGone);
    }
}

TEST_F(ToolTipTest, TheTipWindowDrawsItsTextAndMovesOffTheToolAndWithTrackingTips)
{
    TipDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(&tipTemplate));
    dialog.EnableTrackingToolTips(TRUE);
    dialog.ShowWindow(SW_SHOW);
    ASSERT_EQ(RunLine(L"mouse 1001 move 5 5"), L"");
    ASSERT_TRUE(PumpUntil(TipShows));
    HWND tip = ShownTip();
    POINT cursor{5, 5};
    ::ClientToScreen(::GetDlgItem(dialog, idAlpha), &cursor);
    CRect placed;
    ::GetWindowRect(tip, &placed);
    EXPECT_EQ(placed.TopLeft(), CPoint(cursor.x, cursor.y + 20)) << "below the cursor";
    // Its picture: a black border around the tip colour, the text inside.
    snap_test::Png png;
    ASSERT_TRUE(snap_test::Snap(L"Tip 1001", "tip", &png));
    CClientDC screen(nullptr);
    const CSize text = screen.GetTextExtent(L"Tip 1001", 8);
    // The text has 4 pixels at either side and 2 above and below, the border included; the loop
    // below searches just that inner area.
    EXPECT_EQ(png.width, text.cx + 8);
    EXPECT_EQ(png.height, text.cy + 4);
    EXPECT_EQ(png.At(0, 0), snap_test::Rgb(RGB(0, 0, 0)));
    EXPECT_EQ(png.At(png.width - 1, png.height - 1), snap_test::Rgb(RGB(0, 0, 0)));
    EXPECT_EQ(png.At(1, 1), snap_test::Rgb(GetSysColor(COLOR_INFOBK)));
    // Counting starts inside the padding, so the black border cannot pass for text.
    int dark = 0;
    for (int y = 2; y < png.height - 2; ++y)
        for (int x = 4; x < png.width - 4; ++x) dark += png.At(x, y)[0] < 100 ? 1 : 0;
    EXPECT_GT(dark, 10) << "the text is drawn";
    // A tracking tip follows the mouse over its tool.
    ASSERT_EQ(RunLine(L"mouse 1001 move 30 8"), L"");
    ScriptRunToQuiescence();
    ::GetWindowRect(tip, &placed);
    // The mouse went from (5, 5) to (30, 8), which is 25 right and 3 down; the tip keeps its 20
    // pixels below the cursor.
    EXPECT_EQ(placed.TopLeft(), CPoint(cursor.x + 25, cursor.y + 3 + 20));
    // Onto another tool: the first tip goes, the other comes after the delay.
    ASSERT_EQ(RunLine(L"mouse 1002 move 5 5"), L"");
    ScriptRunToQuiescence();
    EXPECT_FALSE(TipShows());
    ASSERT_TRUE(PumpUntil(TipShows));
    EXPECT_EQ(ShownTipText(), L"Tip 1002");
    // A click hides it.
    ASSERT_EQ(RunLine(L"mouse 1002 down 5 5"), L"");
    ScriptRunToQuiescence();
    EXPECT_FALSE(TipShows());
    dialog.DestroyWindow();
}

TEST_F(ToolTipTest, AControlsOwnToolsShowThroughRelayOrTheirWindowsMessages)
{
    TipDialog dialog(false);
    ASSERT_TRUE(dialog.CreateIndirect(&tipTemplate));
    dialog.ShowWindow(SW_SHOW);
    CToolTipCtrl tips;
    ASSERT_TRUE(tips.Create(&dialog, TTS_ALWAYSTIP));
    // A temporary object lives only until idle time: the button is looked up each time.
    auto alpha = [&dialog] { return dialog.GetDlgItem(idAlpha); };
    ASSERT_TRUE(tips.AddTool(alpha(), L"Alpha tip"));
    const CRect area(120, 5, 200, 40);
    // A tool that is a rectangle of the dialog, not a window: its number 7 arrives in idFrom
    // without TTF_IDISHWND, and its text is asked of the dialog through OnTipW.
    ASSERT_TRUE(tips.AddTool(&dialog, LPSTR_TEXTCALLBACK, &area, 7));
    EXPECT_EQ(tips.GetToolCount(), 2);
    CString text;
    tips.GetText(text, alpha());
    EXPECT_STREQ(text, L"Alpha tip");
    tips.GetText(text, &dialog, 7);
    EXPECT_STREQ(text, L"Tool 7") << "a callback tool's window is asked";
    tips.UpdateTipText(L"Renamed", alpha());
    tips.GetText(text, alpha());
    EXPECT_STREQ(text, L"Renamed");

    // Relayed by hand.
    MSG move{alpha()->GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(3, 3), 0, {}};
    // The message is made up and never dispatched, so the relay alone can start this tip.
    tips.RelayEvent(&move);
    ASSERT_TRUE(PumpUntil(TipShows));
    EXPECT_EQ(ShownTipText(), L"Renamed");
    // Seen through the tool window's own messages.
    ASSERT_EQ(RunLine(L"mouse . move 150 20"), L"");
    // Waiting for the text, not for just any tip, matters here: the "Renamed" tip may still be
    // showing when the wait begins.
    ASSERT_TRUE(PumpUntil([] { return ShownTipText() == L"Tool 7"; }));
    tips.Pop();
    EXPECT_FALSE(TipShows());
    tips.DelTool(alpha());
    EXPECT_EQ(tips.GetToolCount(), 1);
    tips.GetText(text, alpha());
    EXPECT_STREQ(text, L"");
    tips.Activate(FALSE);
    // The point lies inside the rectangle of tool 7, which is still registered, so only the
    // deactivation can keep the tip away.
    ASSERT_EQ(RunLine(L"mouse . move 160 21"), L"");
    EXPECT_FALSE(PumpUntil(TipShows)) << "an inactive control shows nothing";
    tips.DestroyWindow();
    dialog.DestroyWindow();
}

TEST_F(ToolTipTest, AFramesTipNotificationsCarryItsRoutingFrame)
{
    auto* frame = new TipFrame; // a frame deletes itself with its window
    ASSERT_TRUE(frame->CreateEx(0, AfxRegisterWndClass(0), L"Tip Frame", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100,
                                nullptr, nullptr));
    CButton button;
    ASSERT_TRUE(button.Create(L"Go", BS_PUSHBUTTON | WS_VISIBLE, CRect(10, 10, 80, 30), frame, 300));
    frame->EnableToolTips(TRUE);
    ASSERT_EQ(RunLine(L"mouse 300 move 4 4"), L"");
    EXPECT_FALSE(PumpUntil(TipShows)) << "the frame gave no text";
    ASSERT_EQ(frame->routing.size(), 1u);
    EXPECT_EQ(frame->routing[0], frame);
    EXPECT_EQ(CCmdTarget::GetRoutingFrame(), nullptr) << "only while it routes";
    // The frame object goes with its window, so `routing` has to be read before this call.
    frame->DestroyWindow();
}
