// The main frame and the menus plug-ins add to it, as the command line opens and chooses them.

#include <string>

#include "platform/mfc/CWinApp.h"
#include "rhino_test_support.h"

namespace {

std::string Narrow(const ON_wString& text)
{
    std::string out;
    for (const wchar_t* c = text.Array(); *c; ++c) out += static_cast<char>(*c);
    return out;
}

TEST(MainFrame, IsMadeOnceWithStatusBarMenuBarAndDockSites)
{
    CWinApp app;
    CRhinoMainFrame* frame = RhinoApp().CreateMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(RhinoApp().CreateMainFrame(), frame);
    EXPECT_EQ(RhinoApp().MainFrame(), frame);
    ASSERT_NE(frame->GetMessageBar(), nullptr);
    EXPECT_EQ(frame->GetMessageBar()->GetDlgCtrlID(), 0xE801);
    EXPECT_NE(GetMenu(frame->GetSafeHwnd()), nullptr);
    for (UINT site : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT, AFX_IDW_DOCKBAR_BOTTOM})
        EXPECT_NE(GetDlgItem(frame->GetSafeHwnd(), static_cast<int>(site)), nullptr) << site;
    // The progress of long work looks for the main window's message bar.
    EXPECT_EQ(AfxGetMainWnd(), frame);
    EXPECT_EQ(frame->GetMessageBar(), &frame->StatusBar());
    app.m_pMainWnd = nullptr;
}

// A pop-up's state carries its item count in the high byte: from eight items on, that count sets the bit a
// separator's state has, and such a pop-up must still be found, listed as a pop-up and searched.
TEST(MainFrame, APopUpOfEightOrMoreItemsIsNoSeparator)
{
    CRhinoMainFrame* frame = RhinoApp().CreateMainFrame();
    ASSERT_NE(frame, nullptr);
    HMENU outer = CreatePopupMenu();
    HMENU inner = CreatePopupMenu();
    std::string expected;
    for (UINT i = 0; i < 8; ++i) {
        const std::wstring text = L"Inner " + std::to_wstring(i);
        AppendMenuW(inner, MF_STRING, 900 + i, text.c_str());
    }
    AppendMenuW(outer, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), L"Eight");
    expected += "[ ] Eight >\n";
    AppendMenuW(outer, MF_SEPARATOR, 0, nullptr);
    expected += "-\n";
    for (UINT i = 0; i < 7; ++i) {
        const std::wstring text = L"Outer " + std::to_wstring(i);
        AppendMenuW(outer, MF_STRING, 800 + i, text.c_str());
        expected += "[ ] Outer " + std::to_string(i) + "\n";
    }
    ASSERT_EQ(GetMenuItemCount(outer), 9);
    ASSERT_TRUE(frame->InsertPlugInMenu(outer, L"Nine", nullptr));

    ON_wString listing;
    ASSERT_TRUE(RhinoApp().ListMenu(L"Nine", &listing)) << Narrow(listing);
    EXPECT_EQ(Narrow(listing), expected);
    ASSERT_TRUE(RhinoApp().ListMenu(L"Eight", &listing)) << Narrow(listing);
    EXPECT_EQ(Narrow(listing).substr(0, 12), "[ ] Inner 0\n");

    EXPECT_TRUE(frame->RemovePlugInMenu(outer));
    DestroyMenu(outer);
}

TEST(MainFrame, APlugInsMenuIsListedChosenAndRemoved)
{
    ASSERT_NE(RhinoApp().CreateMainFrame(), nullptr);
    const std::string file = std::string(KESTROVA_TEST_PLUGINS) + "/test_plugin_menu.so";
    const char* id = "BEF3E1AA-2EDF-48F9-97A3-B6CFDEE3F309";
    testing::internal::CaptureStdout();
    ASSERT_TRUE(CRhinoPlugInManager::Manager().LoadPlugIn(file, id, "Software\\Test\\Plug-ins\\BEF3E1AA"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("menu inserted: 1"), std::string::npos);

    ON_wString listing;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(RhinoApp().ListMenu(L"Test Menu", &listing));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("menu opens at"), std::string::npos)
        << "the pop-up opens before it is listed";
    EXPECT_EQ(Narrow(listing), "[ ] Toggle\n-\n[ ] Say Hello\n[ ] Disabled (disabled)\n[ ] More >\n");

    struct Case {
        const wchar_t* text;
        bool runs;
        const char* said; // what the plug-in says, or a piece of the reason
    };
    const Case cases[] = {
        {L"Toggle", true, "menu command 33009"},
        {L"Say &Hello", true, "menu command 33005"}, // '&' ignored on both sides
        {L"Deep", true, "menu command 33010"},       // inside a nested pop-up
        {L"Disabled", false, "is disabled"},
        {L"Nothing", false, "no menu item \"Nothing\""},
        {L"More", false, "no menu item"}, // a pop-up is not an item to run
    };
    for (const Case& c : cases) {
        ON_wString reason;
        testing::internal::CaptureStdout();
        EXPECT_EQ(RhinoApp().RunMenuItem(c.text, &reason), c.runs) << Narrow(c.text);
        const std::string said = testing::internal::GetCapturedStdout() + Narrow(reason);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
    // The frame's messages reach the plug-in first; the chosen item's prompt is in the status bar.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(RhinoApp().RunMenuItem(L"Say Hello", nullptr));
    const std::string seen = testing::internal::GetCapturedStdout();
    EXPECT_LT(seen.find("frame sees a command"), seen.find("menu command 33005")) << seen;
    EXPECT_EQ(RhinoApp().MainFrame()->StatusBar().GetPaneText(0), CString(L"Says hello"));
    // The toggle's check mark follows the plug-in's flag when the pop-up opens again.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(RhinoApp().ListMenu(L"&Test Menu", &listing));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Narrow(listing).substr(0, 11), "[x] Toggle\n");
    ASSERT_TRUE(RhinoApp().ListMenu(L"More", &listing));
    EXPECT_EQ(Narrow(listing), "[ ] Deep\n");
    EXPECT_FALSE(RhinoApp().ListMenu(L"Nothing", &listing));
    EXPECT_NE(Narrow(listing).find("no menu"), std::string::npos);

    // Removed: gone from the bar, its items no longer found.
    testing::internal::CaptureStdout();
    EXPECT_EQ(RhinoApp().RunCommandByName(L"MenuPlugInCommand"), CRhinoCommand::success);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("menu removed: 1"), std::string::npos);
    EXPECT_FALSE(RhinoApp().ListMenu(L"Test Menu", &listing));
    EXPECT_FALSE(RhinoApp().RunMenuItem(L"Toggle", nullptr));
    RhinoApp().FileNew();
}

} // namespace
