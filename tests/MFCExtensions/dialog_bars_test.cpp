// The tool and status bars that live in a dialog, updated at idle from the
// dialog's own map, and the coordinate entry dialog with its 0.1 steps, both
// driven by script lines in this process.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MFCExtensions/CDlgBars.h"
#include "MFCExtensions/CEnterCoords.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/snap_support.h"
#include "platform/mfc/tool_tip_support.h"
#include "resources/dialog_templates.h"
#include "tests/MFCExtensions/ext_test_support.h"

using ext_test::Narrow;

namespace {

using snap_test::Png;

// ---- Bars in a dialog ----

constexpr UINT idEnabled = 32801;  // handled: enabled or not as the dialog says, and checked
constexpr UINT idUnhandled = 32802; // no handler anywhere
constexpr UINT idPane = 62052;      // a status pane whose handler disables it (a string of the table: its width)

const DialogTemplate barsTemplate{0, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 40, 40, 200, 100, L"Bars dialog",
                                  nullptr, nullptr, 0};

class BarsDialog : public CDialog {
public:
    BarsDialog() = default;
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        const UINT buttons[] = {idEnabled, ID_SEPARATOR, idUnhandled};
        toolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP);
        toolBar.SetButtons(buttons, 3);
        const UINT panes[] = {ID_SEPARATOR, idPane};
        statusBar.Create(this);
        panesSet = statusBar.SetIndicators(panes, 2);
        RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
        return TRUE;
    }

    CDlgToolBar toolBar;
    CDlgStatusBar statusBar;
    BOOL panesSet = FALSE;
    BOOL enable = TRUE;
    int check = 1;
    int asked = 0; // update requests that reached the dialog

protected:
    void OnUpdateEnabled(CCmdUI* ui)
    {
        ++asked;
        ui->Enable(enable);
        ui->SetCheck(check);
    }
    void OnUpdatePane(CCmdUI* ui)
    {
        ++asked;
        ui->Enable(FALSE);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BarsDialog, CDialog)
ON_UPDATE_COMMAND_UI(idEnabled, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(idPane, OnUpdatePane)
END_MESSAGE_MAP()

class DialogBars : public snap_test::ScriptLinesTest {
protected:
    void SetUp() override
    {
        ScriptLinesTest::SetUp();
        ASSERT_TRUE(dialog.CreateIndirect(&barsTemplate));
        ASSERT_TRUE(dialog.panesSet);
        ScriptRunToQuiescence();
    }
    void TearDown() override
    {
        dialog.DestroyWindow();
        ScriptRunToQuiescence();
        ScriptLinesTest::TearDown();
    }
    UINT ButtonState(UINT id) const
    {
        return dialog.toolBar.GetButtonStyle(dialog.toolBar.CommandToIndex(id)) & (TBBS_DISABLED | TBBS_CHECKED);
    }
    UINT PaneStyle(UINT id) const
    {
        UINT itemId = 0, style = 0;
        int width = 0;
        dialog.statusBar.GetPaneInfo(dialog.statusBar.CommandToIndex(id), itemId, style, width);
        return style & SBPS_DISABLED;
    }

    BarsDialog dialog;
};

TEST_F(DialogBars, AtIdleTheDialogsHandlersSetTheButtonsAndPanes)
{
    struct Case {
        BOOL enable;
        int check;
        WPARAM disableIfNoHandler;
        UINT handled;   // TBBS_DISABLED | TBBS_CHECKED of the handled button afterwards
        UINT unhandled; // TBBS_DISABLED of the button without a handler
    };
    const Case cases[] = {
        {TRUE, 1, TRUE, TBBS_CHECKED, TBBS_DISABLED},
        {FALSE, 0, TRUE, TBBS_DISABLED, TBBS_DISABLED},
        {TRUE, 0, FALSE, 0, 0},
        {FALSE, 1, FALSE, TBBS_DISABLED | TBBS_CHECKED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.enable) + " " + std::to_string(c.check) + " " +
                     std::to_string(c.disableIfNoHandler));
        // Every state starts clear, so that what is seen came from this update.
        dialog.toolBar.SetButtonStyle(dialog.toolBar.CommandToIndex(idUnhandled), TBBS_BUTTON);
        dialog.enable = c.enable;
        dialog.check = c.check;
        dialog.SendMessageToDescendants(WM_IDLEUPDATECMDUI, c.disableIfNoHandler, 0, TRUE, TRUE);
        EXPECT_EQ(ButtonState(idEnabled), c.handled);
        EXPECT_EQ(ButtonState(idUnhandled) & TBBS_DISABLED, c.unhandled);
        EXPECT_EQ(PaneStyle(idPane), SBPS_DISABLED);
    }
}

TEST_F(DialogBars, TheApplicationsIdleReachesTheBarsOfItsMainWindow)
{
    CWinApp app(L"Bars");
    app.m_pMainWnd = &dialog;
    dialog.enable = FALSE;
    app.OnIdle(0);
    EXPECT_EQ(ButtonState(idEnabled), TBBS_DISABLED | TBBS_CHECKED);
    EXPECT_EQ(ButtonState(idUnhandled), TBBS_DISABLED);
    EXPECT_EQ(PaneStyle(idPane), SBPS_DISABLED);
    app.m_pMainWnd = nullptr;
}

TEST_F(DialogBars, AHiddenBarAnswersZeroAndAsksNothing)
{
    dialog.toolBar.ShowWindow(SW_HIDE);
    dialog.statusBar.ShowWindow(SW_HIDE);
    dialog.enable = FALSE;
    EXPECT_EQ(dialog.toolBar.SendMessage(WM_IDLEUPDATECMDUI, TRUE), 0);
    EXPECT_EQ(dialog.statusBar.SendMessage(WM_IDLEUPDATECMDUI, TRUE), 0);
    EXPECT_EQ(dialog.asked, 0);
    EXPECT_EQ(ButtonState(idEnabled), 0u);
    EXPECT_EQ(ButtonState(idUnhandled), 0u);
    EXPECT_EQ(PaneStyle(idPane), 0u);
    // Shown again, the same message reaches the dialog.
    dialog.toolBar.ShowWindow(SW_SHOW);
    EXPECT_EQ(dialog.toolBar.SendMessage(WM_IDLEUPDATECMDUI, TRUE), 0);
    EXPECT_EQ(dialog.asked, 1);
    EXPECT_EQ(ButtonState(idEnabled), TBBS_DISABLED | TBBS_CHECKED);
}

TEST_F(DialogBars, TheBarStandsAtTheTopOfTheClientAreaInTheSnap)
{
    CRect bar;
    dialog.toolBar.GetWindowRect(&bar);
    dialog.ScreenToClient(&bar);
    EXPECT_EQ(bar.top, 0);
    EXPECT_EQ(bar.left, 0);
    CRect client;
    dialog.GetClientRect(&client);
    EXPECT_EQ(bar.Width(), client.Width());

    Png png;
    ASSERT_TRUE(snap_test::Snap(L"Bars dialog", "dialog_bars", &png));
    ASSERT_EQ(png.width, client.Width());
    // The bar's bottom border line runs across the top of the client area; under it lies the dialog's face.
    const std::vector<int> shadow = snap_test::Rgb(GetSysColor(COLOR_BTNSHADOW));
    const std::vector<int> face = snap_test::Rgb(GetSysColor(COLOR_BTNFACE));
    for (int x : {2, client.Width() / 2, client.Width() - 3}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(png.At(x, bar.bottom - 1), shadow);
        EXPECT_EQ(png.At(x, bar.bottom + 4), face);
    }
    // The first button's raised frame: its top-left corner is highlighted.
    CRect button;
    dialog.toolBar.GetItemRect(0, &button);
    EXPECT_EQ(png.At(button.left, button.top), snap_test::Rgb(GetSysColor(COLOR_BTNHIGHLIGHT)));
}

// ---- The coordinate entry dialog ----

class EnterCoords : public snap_test::ScriptLinesTest {
protected:
    void SetUp() override
    {
        ScriptLinesTest::SetUp();
        dialog.m_x = 1.5;
        dialog.m_y = -2;
        ASSERT_TRUE(dialog.Create(CEnterCoords::IDD));
        dialog.ShowWindow(SW_SHOW);
        ScriptRunToQuiescence();
    }
    void TearDown() override
    {
        dialog.DestroyWindow();
        ScriptRunToQuiescence();
        ScriptLinesTest::TearDown();
    }
    std::string Line(const std::wstring& text)
    {
        const std::wstring reason = tip_test::RunLine(text);
        ScriptRunToQuiescence();
        return std::string(reason.begin(), reason.end());
    }
    double Shown(int id) const
    {
        CString text;
        dialog.GetDlgItemText(id, text);
        return std::stod(Narrow(text));
    }

    CEnterCoords dialog;
};

TEST_F(EnterCoords, TheTemplateHoldsItsControlsAndTheValuesShowOnOpening)
{
    wchar_t caption[64] = {};
    ::GetWindowTextW(dialog.GetSafeHwnd(), caption, 64);
    EXPECT_EQ(std::wstring(caption), L"Enter Co-Ordinates");
    for (int id : {int(IDOK), int(IDCANCEL), int(IDC_ENTER_COORDS_X), int(IDC_ENTER_COORDS_Y), int(IDC_ENTER_COORDS_X_SPIN),
                   int(IDC_ENTER_COORDS_Y_SPIN)})
        EXPECT_NE(::GetDlgItem(dialog.GetSafeHwnd(), id), nullptr) << id;
    EXPECT_DOUBLE_EQ(Shown(IDC_ENTER_COORDS_X), 1.5);
    EXPECT_DOUBLE_EQ(Shown(IDC_ENTER_COORDS_Y), -2.0);
    // A fresh dialog holds zeros.
    CEnterCoords fresh;
    EXPECT_EQ(fresh.m_x, 0.0);
    EXPECT_EQ(fresh.m_y, 0.0);
}

TEST_F(EnterCoords, EachArrowStepsItsOwnValueFromWhatWasTyped)
{
    struct Case {
        const wchar_t* typeX; // typed into X first; null: nothing typed
        const wchar_t* typeY;
        const wchar_t* spin;
        double x, y; // both values afterwards, in the members and the edits
    };
    const Case cases[] = {
        {L"2.5", nullptr, L"spin 1012 up", 2.6, -2.0},
        {L"2.5", nullptr, L"spin 1012 down", 2.4, -2.0},
        {nullptr, L"7", L"spin 1013 up", 1.5, 7.1},
        {nullptr, L"7", L"spin 1013 down", 1.5, 6.9},
        // Typed into both, one stepped: the other typed value is read too, not lost.
        {L"-3", L"4", L"spin 1012 up", -2.9, 4.0},
        {L"-3", L"4", L"spin 1013 down", -3.0, 3.9},
        // Nothing typed: from the value the dialog shows.
        {nullptr, nullptr, L"spin 1012 up", 1.6, -2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(CString(c.spin)));
        dialog.m_x = 1.5;
        dialog.m_y = -2;
        dialog.UpdateData(FALSE);
        if (c.typeX != nullptr) {
            ASSERT_EQ(Line(std::wstring(L"set 1010 ") + c.typeX), "");
        }
        if (c.typeY != nullptr) {
            ASSERT_EQ(Line(std::wstring(L"set 1011 ") + c.typeY), "");
        }
        ASSERT_EQ(Line(c.spin), "");
        EXPECT_NEAR(dialog.m_x, c.x, 1e-12);
        EXPECT_NEAR(dialog.m_y, c.y, 1e-12);
        EXPECT_NEAR(Shown(IDC_ENTER_COORDS_X), c.x, 1e-9);
        EXPECT_NEAR(Shown(IDC_ENTER_COORDS_Y), c.y, 1e-9);
    }
}

TEST_F(EnterCoords, TextThatIsNoNumberIsNeitherSteppedNorOverwritten)
{
    ASSERT_EQ(Line(L"set 1010 abc"), "");
    lines.Add(L"answer ok"); // the exchange's message about the text
    ASSERT_EQ(Line(L"spin 1012 up"), "");
    CString text;
    dialog.GetDlgItemText(IDC_ENTER_COORDS_X, text);
    EXPECT_EQ(Narrow(text), "abc");
    EXPECT_EQ(dialog.m_x, 1.5);
    EXPECT_EQ(dialog.m_y, -2.0);
}

} // namespace
