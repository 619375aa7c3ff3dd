// The main frame and the menus plug-ins add to it, as the command line opens and chooses them.

#include <filesystem>
#include <string>

#include "platform/mfc/CWinApp.h"
#include "platform/rhino/CRhinoCommandWindow.h"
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

// The host's own pop-ups, chosen from a script: each item runs the line a script would type, at once, its failure
// failing the script's line; a file item takes its file from the dialog's answer line.
class HostMenus : public rhino_test::FolderDocumentTest {
protected:
    HostMenus() : FolderDocumentTest("kestrova-host-menus") {}
    void SetUp() override
    {
        FolderDocumentTest::SetUp();
        ASSERT_NE(RhinoApp().CreateMainFrame(), nullptr);
        m_limit = ScriptGetQuietLimit();
        ScriptSetQuietLimit(2000);
    }
    void TearDown() override
    {
        ScriptSetQuietLimit(m_limit);
        FolderDocumentTest::TearDown();
    }
    // Runs the lines as a script; the exit code, the failures through `lines`.
    int Run(std::initializer_list<std::wstring> texts)
    {
        lines = ScriptLineQueue();
        for (const std::wstring& text : texts) lines.Add(text);
        return RhinoRunScriptLines(lines, false);
    }
    int Live(bool selected)
    {
        int count = 0;
        for (const CRhinoObject* object : doc().Objects())
            count += !object->IsDeleted() && (!selected || object->IsSelected()) ? 1 : 0;
        return count;
    }
    std::wstring Path(const char* name) { return wide(folder / name); }

    ScriptLineQueue lines;

private:
    DWORD m_limit = 0;
};

TEST_F(HostMenus, ComeBeforeThePlugInsWithTheirAccelerators)
{
    ON_wString listing;
    ASSERT_TRUE(RhinoApp().ListMenu(L"File", &listing));
    EXPECT_EQ(Narrow(listing), "[ ] New\n[ ] Open...\n[ ] Save\n[ ] Save As...\n-\n[ ] Import...\n[ ] Export...\n-\n"
                               "[ ] Exit\n");
    ASSERT_TRUE(RhinoApp().ListMenu(L"Edit", &listing));
    EXPECT_EQ(Narrow(listing), "[ ] Undo\n[ ] Redo\n-\n[ ] Delete\n[ ] Select All\n");
    ASSERT_TRUE(RhinoApp().ListMenu(L"View", &listing));
    EXPECT_EQ(Narrow(listing).substr(0, 17), "[ ] Zoom Extents\n");
    HMENU bar = GetMenu(RhinoApp().MainFrame()->GetSafeHwnd());
    ASSERT_GE(GetMenuItemCount(bar), 3);
    wchar_t text[64] = {};
    GetMenuStringW(GetSubMenu(bar, 0), 2, text, 64, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"&Save\tCtrl+S");
}

TEST_F(HostMenus, ItemsRunTheirLinesAndFailAsTheLinesFail)
{
    ASSERT_EQ(Run({L"Line 0 0 0 1 0 0", L"Line 2 0 0 3 0 0", L"Menu \"Select All\""}), 0) << lines.failures.size();
    EXPECT_EQ(Live(true), 2);
    ASSERT_EQ(Run({L"Menu Delete"}), 0);
    EXPECT_EQ(Live(false), 0);
    ASSERT_EQ(Run({L"Menu Undo"}), 0);
    EXPECT_EQ(Live(false), 2);
    ASSERT_EQ(Run({L"Menu Redo"}), 0);
    EXPECT_EQ(Live(false), 0);
    ASSERT_EQ(Run({L"Menu Undo"}), 0);
    // Nothing left to redo: the item fails the line, as Redo typed would.
    ASSERT_EQ(Run({L"Menu Redo", L"Menu Redo", L"Echo not reached"}), 1);
    ASSERT_EQ(lines.failures.size(), 1u);
    EXPECT_EQ(lines.failures[0], L"2: Redo: there is nothing to redo");
    EXPECT_EQ(lines.Remaining(), 1);

    // The active view's display mode, checked in the View pop-up.
    RhinoApp().CreateStandardViews(64, 48);
    RhinoApp().SetActiveView(RhinoApp().FindView(L"Front"));
    ASSERT_EQ(Run({L"Menu Shaded"}), 0);
    EXPECT_EQ(RhinoApp().FindView(L"Front")->Viewport().DisplayMode(), ON::shaded_display);
    EXPECT_EQ(RhinoApp().FindView(L"Top")->Viewport().DisplayMode(), ON::wireframe_display);
    ON_wString listing;
    ASSERT_TRUE(RhinoApp().ListMenu(L"View", &listing));
    EXPECT_NE(Narrow(listing).find("[x] Shaded\n[ ] Wireframe"), std::string::npos) << Narrow(listing);
    ASSERT_EQ(Run({L"Menu Wireframe"}), 0);
    EXPECT_EQ(RhinoApp().FindView(L"Front")->Viewport().DisplayMode(), ON::wireframe_display);
}

TEST_F(HostMenus, FileItemsTakeTheirFileFromTheDialog)
{
    const std::wstring saved = Path("menu.kdoc");
    ASSERT_EQ(Run({L"Line 0 0 0 1 0 0", L"Menu \"Save As...\"", L"file \"" + saved + L"\""}), 0);
    ASSERT_TRUE(std::filesystem::exists(folder / "menu.kdoc"));
    EXPECT_EQ(doc().PathName(), saved);
    ASSERT_EQ(Run({L"Menu New"}), 0);
    EXPECT_EQ(Live(false), 0);
    ASSERT_EQ(Run({L"Menu Open...", L"file \"" + saved + L"\""}), 0);
    EXPECT_EQ(Live(false), 1);
    // A cancelled dialog runs nothing.
    ASSERT_EQ(Run({L"Menu Open...", L"click 2", L"Echo after"}), 0) << lines.failures.size();
    EXPECT_EQ(Live(false), 1);
}

TEST_F(HostMenus, ExitEndsAScriptWithoutAQuestion)
{
    ASSERT_EQ(Run({L"Line 0 0 0 1 0 0", L"Menu Exit", L"Echo not reached"}), 0);
    EXPECT_EQ(lines.Remaining(), 1);
}

// Which keys choose an item: the editing keys stay with a focus that edits text (an edit control, a tree item's
// name being edited), and with the command line while it has typing to undo (Ctrl+Z) or holds text (Delete); a
// tree, which takes typing for its items, keeps them but Ctrl+Z, having no typing to undo; the others choose
// wherever the focus is.
TEST_F(HostMenus, AcceleratorsLeaveTheEditingKeysToWhatEdits)
{
    HWND frame = RhinoApp().MainFrame()->GetSafeHwnd();
    HWND edit = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, frame, nullptr, nullptr, nullptr);
    HWND label =
        CreateWindowExW(0, L"Static", L"Label", WS_CHILD | WS_VISIBLE, 0, 30, 50, 20, frame, nullptr, nullptr, nullptr);
    HWND tree = CreateWindowExW(0, WC_TREEVIEW, L"", WS_CHILD | WS_VISIBLE | TVS_EDITLABELS, 0, 60, 100, 80, frame,
                                nullptr, nullptr, nullptr);
    TVINSERTSTRUCTW insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<wchar_t*>(L"Projects");
    const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    ASSERT_NE(item, nullptr);
    CRhinoCommandWindow commandLine;
    ASSERT_TRUE(commandLine.Create(frame));
    struct Case {
        WPARAM key;
        bool control;
        HWND focus;
        UINT chosen; // 0: none, the key stays with the focus
    };
    const Case cases[] = {
        {'S', true, nullptr, 0xE103},
        {'S', true, edit, 0xE103},
        {'S', true, commandLine.Window(), 0xE103},
        {'N', true, edit, 0xE100},
        {'O', true, label, 0xE101},
        {'Y', true, edit, 0xE12C},
        {'Z', true, nullptr, 0xE12B},
        {'Z', true, label, 0xE12B},
        {'Z', true, edit, 0},
        {'Z', true, commandLine.Window(), 0xE12B},
        {'Z', true, commandLine.Edit(), 0xE12B},
        {VK_DELETE, false, label, 0xE120},
        {VK_DELETE, false, edit, 0},
        {VK_DELETE, false, commandLine.Window(), 0xE120},
        {VK_DELETE, false, commandLine.Edit(), 0xE120},
        {'Z', true, tree, 0xE12B},
        {'Y', true, tree, 0xE12C},
        {VK_DELETE, false, tree, 0},
        {'C', true, commandLine.Edit(), 0},
        {'A', true, edit, 0},
        {'C', true, edit, 0},
        {'S', false, nullptr, 0},
        {VK_DELETE, true, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + (c.control ? " with Ctrl" : ""));
        EXPECT_EQ(CRhinoMainFrame::AcceleratorCommand(c.key, c.control, c.focus), c.chosen);
    }
    // The tree item's name being edited: the keys are the name's.
    HWND name = reinterpret_cast<HWND>(SendMessageW(tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(item)));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(CRhinoMainFrame::AcceleratorCommand('Z', true, name), 0u);
    EXPECT_EQ(CRhinoMainFrame::AcceleratorCommand(VK_DELETE, false, name), 0u);
    DestroyWindow(tree);
    // Typing in the command line: both keys are its own; the typing taken back with Backspace, Ctrl+Z still undoes
    // it there, while Delete has nothing left to delete; the line entered (its text and typing gone), both are the
    // document's again.
    HWND typed = commandLine.Edit();
    const auto chosen = [&](WPARAM key, bool control) {
        return CRhinoMainFrame::AcceleratorCommand(key, control, typed);
    };
    for (wchar_t c : std::wstring(L"Li")) SendMessageW(typed, WM_CHAR, c, 0);
    EXPECT_EQ(chosen('Z', true), 0u);
    EXPECT_EQ(chosen(VK_DELETE, false), 0u);
    for (int i = 0; i < 2; ++i) SendMessageW(typed, WM_CHAR, 0x08, 0);
    EXPECT_EQ(chosen('Z', true), 0u);
    EXPECT_EQ(chosen(VK_DELETE, false), 0xE120u);
    SetWindowTextW(typed, L"");
    EXPECT_EQ(chosen('Z', true), 0xE12Bu);
    EXPECT_EQ(chosen(VK_DELETE, false), 0xE120u);
    DestroyWindow(label);
    DestroyWindow(edit);
}

} // namespace
