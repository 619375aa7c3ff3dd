// Tool bars in a dialog and in a frame: buttons from a tool-bar resource,
// their pictures, presses by mouse and by `click`, command update at idle,
// status-bar panes, and the tips of tool-bar buttons.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mfc/afxwin.h"
#include "platform/mfc/snap_support.h"
#include "resources/string_table.h"
#include "tool_tip_support.h"

namespace {

using snap_test::Png;
using snap_test::Rgb;

// The bitmap and the tool-bar resource share this id, which is how one LoadToolBar call finds
// both.
constexpr UINT idToolBar = 700;
// The script lines below spell these numbers out as text, such as click 33266, so a change here
// has to be made there too.
constexpr UINT idSetup = 33001, idRelief = 33266, idPuff = 33285, idPreferences = 33010, idUnits = 33500;
constexpr int imageWidth = 16, imageHeight = 15;

// The colour inside each image; around it two pixels of the face grey, which the bar leaves out.
const COLORREF imageColours[] = {RGB(220, 20, 20), RGB(20, 180, 40), RGB(30, 60, 230), RGB(200, 0, 200)};

// A 24-bit BMP file of the four images side by side.
std::vector<BYTE> ToolBarBmp()
{
    // A BMP row is padded to a multiple of four bytes. Here 64 pixels take 192 bytes, and (192 +
    // 3) / 4 * 4 leaves 192.
    const int width = imageWidth * 4, height = imageHeight, stride = (width * 3 + 3) / 4 * 4;
    // 54 is the 14-byte file header plus the 40-byte info header, and the file comes to 54 + 192 *
    // 15 = 2934 bytes. Header fields not set below stay zero, among them the compression field,
    // which means plain pixels.
    std::vector<BYTE> file(54 + static_cast<size_t>(stride) * height, 0);
    // Writes the low byte first, as BMP fields are stored, whatever the byte order of the machine.
    auto put32 = [&file](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<BYTE>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    // A positive height means the rows are stored from the bottom up, which the pixel loop
    // follows.
    put32(22, height);
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int inImage = x % imageWidth;
            // The coloured block covers columns 2 to 13 and rows 2 to 12 of each 16 by 15 image.
            // The snap test probes these edges.
            const bool inside = inImage >= 2 && inImage < imageWidth - 2 && y >= 2 && y < imageHeight - 2;
            const COLORREF c = inside ? imageColours[x / imageWidth] : RGB(192, 192, 192);
            // The top row goes last: y = 0 lands in stored row 14, at 54 + 14 * 192 = 2742.
            BYTE* p = &file[54 + static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * 3];
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    return file;
}

const std::vector<BYTE>& Bmp()
{
    // The resource table keeps a bare pointer to these bytes, so they have to live as long as the
    // program. They are built on the first call.
    static const std::vector<BYTE> bytes = ToolBarBmp();
    return bytes;
}

// Sorted by id, as string tables are.
const ResourceString strings[] = {
    {idSetup, L"Setup WorkSpace \n Project Setup "},
    {idPreferences, L"Kestrova Preferences\nPreferences"},
    {idRelief, L"Raster To 3D Relief \n Create 3D Relief"},
    {idPuff, L"Puffed Volume Generation \n Create Puffed Volume"},
    {idUnits, L"Units: inches"},
};
// A 0 is a separator. It takes a place among the buttons but no image, so six entries use four
// images.
const WORD items[] = {idSetup, 0, idRelief, idPuff, 0, idPreferences};
const ResourceToolBar toolBars[] = {{idToolBar, imageWidth, imageHeight, items, 6}};

const ResourceModule& TestModule()
{
    static const ResourceBitmap bitmaps[] = {{idToolBar, Bmp().data(), static_cast<DWORD>(Bmp().size())}};
    // The counts are written by hand and have to follow the arrays: 5 strings, 1 bitmap, 1 tool
    // bar.
    static const ResourceModule module{strings, 5, nullptr, 0, bitmaps, 1, toolBars, 1};
    return module;
}

const DialogItemTemplate dialogItems[] = {
    {WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 10, 60, 50, 14, IDOK},
    {WC_BUTTON, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 70, 60, 50, 14, IDCANCEL},
};
const DialogTemplate dialogTemplate{4712, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 10, 10, 160, 100,
                                    L"Tool Bar Test", nullptr, dialogItems, 2};

// Bars that ask their parent at idle, as bars in a dialog must: a dialog is no frame.
LRESULT AskParent(CControlBar& bar, WPARAM wParam)
{
    // wParam says whether a command without a handler is to be disabled. A hidden bar skips the
    // round, and its buttons keep their state.
    if ((bar.GetStyle() & WS_VISIBLE) && bar.GetParent() != nullptr)
        bar.OnUpdateCmdUI(bar.GetParent(), static_cast<BOOL>(wParam));
    return 0;
}

class DialogToolBar : public CToolBar {
public:
    LRESULT OnIdle(WPARAM wParam, LPARAM) { return AskParent(*this, wParam); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DialogToolBar, CToolBar)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdle)
END_MESSAGE_MAP()

class DialogStatusBar : public CStatusBar {
public:
    LRESULT OnIdle(WPARAM wParam, LPARAM) { return AskParent(*this, wParam); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DialogStatusBar, CStatusBar)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdle)
END_MESSAGE_MAP()

class ToolDialog : public CDialog {
public:
    ToolDialog() { InitModalIndirect(&dialogTemplate); }

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (!bar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS) ||
            !bar.LoadToolBar(idToolBar)) {
            // A bar that fails to load ends the dialog with IDABORT, so a modal test sees a wrong
            // result instead of a missing bar.
            EndDialog(IDABORT);
            return FALSE;
        }
        const UINT panes[] = {ID_SEPARATOR, idUnits};
        status.Create(this);
        status.SetIndicators(panes, 2);
        RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
        // With TRUE the buttons without a handler are disabled at once, so a script does not
        // depend on when the first idle pass comes.
        if (updateAtStart) bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
        return TRUE;
    }

    void OnSetup() { commands.push_back(idSetup); }
    void OnRelief() { commands.push_back(idRelief); }
    void OnUpdateSetup(CCmdUI* ui) { ui->Enable(enableSetup); }
    void OnUpdateRelief(CCmdUI* ui) { ui->SetCheck(checkRelief); }
    void OnUpdateUnits(CCmdUI* ui) { ui->SetText(units); }
    BOOL OnTip(UINT, NMHDR* header, LRESULT*)
    {
        // Recorded before the answer is chosen, so a declined request counts as asked.
        tipsAsked.push_back(static_cast<UINT>(header->idFrom));
        // FALSE leaves the notification unhandled, and the bar's own string is used.
        if (ownTip.empty()) return FALSE;
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        // A pointer into ownTip is handed over, a member that lives as long as the dialog.
        info->lpszText = const_cast<LPWSTR>(ownTip.c_str());
        return TRUE;
    }

    DialogToolBar bar;
    DialogStatusBar status;
    BOOL enableSetup = TRUE;
    int checkRelief = 0;
    const wchar_t* units = L"mm";
    bool updateAtStart = false;
    std::wstring ownTip;
    std::vector<UINT> commands, tipsAsked;
    DECLARE_MESSAGE_MAP()
};

// idPuff and idPreferences have no entry here, so an update with TRUE disables their buttons.
BEGIN_MESSAGE_MAP(ToolDialog, CDialog)
ON_COMMAND(idSetup, OnSetup)
ON_COMMAND(idRelief, OnRelief)
ON_UPDATE_COMMAND_UI(idSetup, OnUpdateSetup)
ON_UPDATE_COMMAND_UI(idRelief, OnUpdateRelief)
ON_UPDATE_COMMAND_UI(idUnits, OnUpdateUnits)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnTip)
END_MESSAGE_MAP()

// A frame whose bar asks it at idle, as bars do by default.
class ToolFrame : public CFrameWnd {
public:
    void OnUpdateRelief(CCmdUI* ui) { ui->Enable(FALSE); }
    // Empty, but its entry in the map makes the frame a handler of idPuff, which keeps the button
    // enabled without an update handler.
    void OnPuff() {}
    CToolBar bar;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ToolFrame, CFrameWnd)
ON_UPDATE_COMMAND_UI(idRelief, OnUpdateRelief)
ON_COMMAND(idPuff, OnPuff)
END_MESSAGE_MAP()

class ToolBarTest : public snap_test::ScriptLinesTest {
protected:
    void SetUp() override
    {
        AfxSetResourceHandle(&TestModule());
        ScriptLinesTest::SetUp();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp; the program's resources are put back for the tests
        // that follow.
        ScriptLinesTest::TearDown();
        AfxSetResourceHandle(KestrovaResources());
    }
    // Where a loaded bar puts the button of a command, in the bar's client coordinates.
    static CRect ButtonRect(UINT command)
    {
        // The layout comes from the resource, so a bar without a window gives the same rectangles
        // as the one in the dialog. idSetup gives (2, 2, 25, 24).
        CToolBar loaded;
        loaded.LoadToolBar(idToolBar);
        CRect rect;
        loaded.GetItemRect(loaded.CommandToIndex(command), &rect);
        return rect;
    }
};

std::wstring Number(long value) { return std::to_wstring(value); }

} // namespace

TEST_F(ToolBarTest, AResourceGivesTheButtonsTheirPlacesAndAMissingOneChangesNothing)
{
    CToolBar bar;
    ASSERT_TRUE(bar.LoadToolBar(idToolBar));
    EXPECT_EQ(bar.GetCount(), 6);
    EXPECT_EQ(bar.GetButtonSize(), CSize(imageWidth + 7, imageHeight + 7));
    // Separators count in the index: idSetup is 0, the separator 1, idRelief 2.
    EXPECT_EQ(bar.CommandToIndex(idRelief), 2);
    EXPECT_EQ(bar.CommandToIndex(4242), -1);
    EXPECT_EQ(bar.GetButtonStyle(1), TBBS_SEPARATOR);
    // Buttons 23 pixels wide, separators 8, from 2 pixels in.
    const CRect expected[] = {{2, 2, 25, 24}, {25, 2, 33, 24}, {33, 2, 56, 24},
                              {56, 2, 79, 24}, {79, 2, 87, 24}, {87, 2, 110, 24}};
    for (int i = 0; i < 6; ++i) {
        CRect rect;
        bar.GetItemRect(i, &rect);
        EXPECT_EQ(rect, expected[i]) << i;
    }
    UINT id = 0, style = 0;
    int image = -1;
    bar.GetButtonInfo(5, id, style, image);
    EXPECT_EQ(id, idPreferences);
    EXPECT_EQ(image, 3) << "images are numbered over the buttons, separators left out";
    EXPECT_FALSE(bar.LoadToolBar(4242));
    EXPECT_EQ(bar.GetCount(), 6);
    EXPECT_EQ(bar.BarHeight(), imageHeight + 7 + 4 + 1) << "a button, 2 pixels above and below, the bottom border";
}

TEST_F(ToolBarTest, IdleUpdateBringsEachHandlersStateToTheButtonsAndPanes)
{
    struct Case {
        const char* what;
        BOOL enableSetup;
        int checkRelief;
        BOOL disableIfNoHandler; // the idle message's wParam
        UINT setup, relief, puff; // the state bits each button ends with
    };
    // Masks out the other style bits, so a case compares just the states an update can change.
    const UINT states = TBBS_DISABLED | TBBS_CHECKED | TBBS_INDETERMINATE | TBBS_CHECKBOX;
    const Case cases[] = {
        {"handlers enable and check; no handler, not asked", TRUE, 1, FALSE, 0, TBBS_CHECKED | TBBS_CHECKBOX, 0},
        {"a handler disables; no handler, asked", FALSE, 0, TRUE, TBBS_DISABLED, TBBS_CHECKBOX, TBBS_DISABLED},
        {"indeterminate", TRUE, 2, TRUE, 0, TBBS_INDETERMINATE | TBBS_CHECKBOX, TBBS_DISABLED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToolDialog dialog;
        dialog.enableSetup = c.enableSetup;
        dialog.checkRelief = c.checkRelief;
        ASSERT_TRUE(dialog.CreateIndirect(&dialogTemplate));
        dialog.ShowWindow(SW_SHOW);
        if (c.disableIfNoHandler) {
            // A real idle pass: the application's main window and its descendants hear of it.
            CWinApp app(L"Tool bars");
            app.m_pMainWnd = &dialog;
            AfxRunIdle();
            // The dialog belongs to the test and outlives app, so the link is dropped before app
            // goes.
            app.m_pMainWnd = nullptr;
        } else {
            // FALSE asks the same handlers but leaves buttons without one alone, so idPuff keeps 0
            // here and gets TBBS_DISABLED in the other branch.
            dialog.SendMessageToDescendants(WM_IDLEUPDATECMDUI, FALSE, 0, TRUE, TRUE);
        }
        CToolBar& bar = dialog.bar;
        EXPECT_EQ(bar.GetButtonStyle(bar.CommandToIndex(idSetup)) & states, c.setup);
        // SetCheck marks the button as a check box whatever the value, so even 0 leaves
        // TBBS_CHECKBOX set.
        EXPECT_EQ(bar.GetButtonStyle(bar.CommandToIndex(idRelief)) & states, c.relief);
        EXPECT_EQ(bar.GetButtonStyle(bar.CommandToIndex(idPuff)) & states, c.puff);
        EXPECT_STREQ(dialog.status.GetPaneText(1), L"mm");
        dialog.DestroyWindow();
    }
    // A hidden bar asks nothing; a pane's text follows its handler.
    ToolDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(&dialogTemplate));
    dialog.bar.ShowWindow(SW_HIDE);
    // The handler would now disable the button, so the clear bit below shows that the hidden bar
    // did not ask.
    dialog.enableSetup = FALSE;
    dialog.units = L"inches";
    dialog.SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    EXPECT_EQ(dialog.bar.GetButtonStyle(0) & TBBS_DISABLED, 0u);
    EXPECT_STREQ(dialog.status.GetPaneText(1), L"inches");
    dialog.DestroyWindow();
}

TEST_F(ToolBarTest, ABarInAFrameAsksTheFrameAtIdle)
{
    auto* frame = new ToolFrame; // a frame deletes itself with its window
    ASSERT_TRUE(frame->CreateEx(0, AfxRegisterWndClass(0), L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                                200, nullptr, nullptr));
    ASSERT_TRUE(frame->bar.Create(frame));
    ASSERT_TRUE(frame->bar.LoadToolBar(idToolBar));
    {
        CWinApp app(L"Frames");
        app.m_pMainWnd = frame;
        AfxRunIdle();
        app.m_pMainWnd = nullptr;
    }
    CToolBar& bar = frame->bar;
    EXPECT_NE(bar.GetButtonStyle(bar.CommandToIndex(idRelief)) & TBBS_DISABLED, 0u) << "its handler disables it";
    EXPECT_EQ(bar.GetButtonStyle(bar.CommandToIndex(idPuff)) & TBBS_DISABLED, 0u) << "the frame runs the command";
    EXPECT_NE(bar.GetButtonStyle(bar.CommandToIndex(idSetup)) & TBBS_DISABLED, 0u) << "nothing runs it";
    // The window takes the frame with it, so neither frame nor bar may be used after this.
    frame->DestroyWindow();
}

TEST_F(ToolBarTest, ClickAndTheMouseGiveOneCommandEachAndADisabledButtonFailsTheLine)
{
    const CRect setup = ButtonRect(idSetup);
    const CPoint middle = setup.CenterPoint();
    lines.Add(L"click 33266");
    lines.Add(L"click 33285"); // no handler: disabled by the update when the dialog opened
    lines.Add(L"click 4242");
    lines.Add(L"mouse 59392 down " + Number(middle.x) + L" " + Number(middle.y));
    lines.Add(L"mouse 59392 up " + Number(middle.x) + L" " + Number(middle.y));
    lines.Add(L"mouse 59392 down " + Number(middle.x) + L" " + Number(middle.y));
    // x = 25 + 40 = 65 falls on the button of idPuff, 56 to 79. A press counts only when it is
    // released on its own button, so neither command runs.
    lines.Add(L"mouse 59392 up " + Number(setup.right + 40) + L" " + Number(middle.y)); // released elsewhere
    // 2 is IDCANCEL. This ends the modal loop, so it has to be the last line.
    lines.Add(L"click 2");
    ToolDialog dialog;
    dialog.updateAtStart = true;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.commands, (std::vector<UINT>{idRelief, idSetup}));
    ASSERT_EQ(lines.failures.size(), 2u);
    EXPECT_EQ(lines.failures[0], L"2: click: tool-bar button 33285 of tool bar 59392 is disabled");
    EXPECT_EQ(lines.failures[1], L"3: click: \"Tool Bar Test\" has no control or tool-bar button 4242");
    EXPECT_EQ(lines.Remaining(), 0);
}

TEST_F(ToolBarTest, TheSnapShowsEachImageAtItsButtonAndDisabledOnesGreyed)
{
    ToolDialog dialog;
    dialog.enableSetup = FALSE;
    dialog.checkRelief = 1;
    dialog.updateAtStart = true;
    ASSERT_TRUE(dialog.CreateIndirect(&dialogTemplate));
    dialog.ShowWindow(SW_SHOW);
    ScriptRunToQuiescence();
    Png png;
    ASSERT_TRUE(snap_test::Snap(L"Tool Bar Test", "tool_bar", &png));
    CRect placed;
    dialog.bar.GetWindowRect(&placed);
    // From screen to client coordinates, the ones the picture is measured in.
    dialog.ScreenToClient(&placed);
    EXPECT_EQ(placed.TopLeft(), CPoint(0, 0)) << "the bar stands at the top of the client area";
    EXPECT_EQ(placed.Width(), png.width);
    const std::vector<int> face = Rgb(GetSysColor(COLOR_BTNFACE)), shadow = Rgb(GetSysColor(COLOR_BTNSHADOW)),
                           light = Rgb(GetSysColor(COLOR_BTNHIGHLIGHT));
    struct Probe {
        UINT command;
        std::vector<int> inside; // the image's middle
        std::vector<int> around; // the image's face-grey border
        int shift;               // pressed and checked images move one pixel
    };
    const Probe probes[] = {
        {idSetup, shadow, face, 0}, // disabled by its handler: greyed
        {idRelief, Rgb(imageColours[1]), light, 1}, // checked
        {idPuff, shadow, face, 0},                  // no handler: disabled at the update
        {idPreferences, shadow, face, 0},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.command);
        CRect rect;
        dialog.bar.GetItemRect(dialog.bar.CommandToIndex(p.command), &rect);
        rect.OffsetRect(placed.left, placed.top);
        // The 16-pixel image is centred in the 23-pixel button with 3 pixels to its left: idRelief
        // starts at 33 + 3 + 1 = 37, the last 1 for being checked.
        const int left = rect.left + (rect.Width() - imageWidth) / 2 + p.shift;
        const int top = rect.top + (rect.Height() - imageHeight) / 2 + p.shift;
        EXPECT_EQ(png.At(left + imageWidth / 2, top + imageHeight / 2), p.inside);
        EXPECT_EQ(png.At(left + 2, top + 2), p.inside) << "the image starts two pixels in";
        EXPECT_EQ(png.At(left + 1, top + 1), p.around);
        // Column 14 and row 13 are the first past the coloured block, so this catches an image
        // that is stretched or one pixel off.
        EXPECT_EQ(png.At(left + imageWidth - 2, top + imageHeight - 2), p.around);
    }
    // Enabled again, the first button shows its own colours.
    dialog.enableSetup = TRUE;
    dialog.SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    ScriptRunToQuiescence();
    ASSERT_TRUE(snap_test::Snap(L"Tool Bar Test", "tool_bar_enabled", &png));
    CRect rect;
    dialog.bar.GetItemRect(0, &rect);
    // The bar stands at (0, 0), so its own coordinates serve for the picture without an offset.
    EXPECT_EQ(png.At(rect.left + rect.Width() / 2, rect.top + rect.Height() / 2), Rgb(imageColours[0]));
    dialog.DestroyWindow();
}

TEST_F(ToolBarTest, AButtonsTipIsItsStringsSecondPartUnlessTheOwnerNamesOne)
{
    tip_test::VirtualTime virtualTime;
    struct Case {
        const wchar_t* ownTip; // what the dialog answers, empty: nothing
        UINT command;
        const wchar_t* shown;
    };
    // The text after the line break is shown as it stands: the leading space of idRelief's second
    // part stays.
    const Case cases[] = {
        {L"", idRelief, L" Create 3D Relief"},
        {L"", idPreferences, L"Preferences"},
        {L"From the dialog", idSetup, L"From the dialog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ToolDialog dialog;
        dialog.ownTip = c.ownTip;
        ASSERT_TRUE(dialog.CreateIndirect(&dialogTemplate));
        dialog.ShowWindow(SW_SHOW);
        const CPoint at = ButtonRect(c.command).CenterPoint();
        EXPECT_EQ(tip_test::RunLine(L"mouse 59392 move " + Number(at.x) + L" " + Number(at.y)), L"");
        EXPECT_TRUE(tip_test::PumpUntil([] { return tip_test::ShownTip() != nullptr; }));
        EXPECT_EQ(tip_test::ShownTipText(), c.shown);
        EXPECT_EQ(dialog.tipsAsked, std::vector<UINT>{c.command}) << "the owner is asked first, once";
        dialog.DestroyWindow();
        // The old tip has to be gone before the next case, which would otherwise find it and read
        // its text.
        tip_test::PumpUntil([] { return tip_test::ShownTip() == nullptr; });
    }
}
