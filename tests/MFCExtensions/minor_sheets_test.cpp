// The toolkit's minor windows: the options sheet shell, the plain and the
// help-context property sheets, the arc-fitting dialog and the command-input
// edit that broadcasts its keys and wheel turns. Help requests are read from
// what the help call prints (no viewer runs in tests).

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MFCExtensions/CApplyOnlyPropSheet.h"
#include "MFCExtensions/CArcFitDlg.h"
#include "MFCExtensions/CCmdInputEdit.h"
#include "MFCExtensions/CCmdInsertSheet.h"
#include "MFCExtensions/COptSetUp.h"
#include "framework/AppServices.h"
#include "framework/KdrDoc.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/snap_support.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own made current for the test, holding the help file the plug-in's environment names
// (Help/Kestrova.chm, the plug-in folder being none here); the help call prints what it opens.
class HelpFolder : public snap_test::ScriptLinesTest {
protected:
    // The steps depend on their order: the test folder becomes current before Help is created, so
    // the relative path the tests expect to see printed leads into that folder.
    void SetUp() override
    {
        ScriptLinesTest::SetUp();
        // The value is copied into a string before the variable is removed, because the pointer
        // from getenv need not stay valid after unsetenv.
        const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
        if (desktop != nullptr) m_desktop = desktop;
        unsetenv("XDG_CURRENT_DESKTOP");
        // mkdtemp writes the real name over the trailing X characters, so the pattern has to be a
        // writable array and holds the folder's name afterwards.
        char pattern[] = "/tmp/kestrova_minor_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        m_previous = fs::current_path();
        fs::current_path(m_folder);
        fs::create_directories("Help");
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement.
        std::ofstream("Help/Kestrova.chm") << "help";
    }
    // Undoes SetUp from the inside out: pending messages run while the folder still exists, and
    // the old directory is made current again before the folder is removed, so the next test does
    // not start in a deleted one.
    void TearDown() override
    {
        ScriptRunToQuiescence();
        fs::current_path(m_previous);
        fs::remove_all(m_folder);
        if (!m_desktop.empty()) setenv("XDG_CURRENT_DESKTOP", m_desktop.c_str(), 1);
        ScriptLinesTest::TearDown();
    }
    std::string m_folder, m_desktop;
    fs::path m_previous;
};

// ---- The sheets ----

TEST(MinorSheets, ConstructWithTheirRuntimeClasses)
{
    COptSetUp byText(L"Options", nullptr, 2);
    COptSetUp byId(1u);
    EXPECT_STREQ(byText.GetRuntimeClass()->m_lpszClassName, "COptSetUp");
    // IsKindOf walks the chain of runtime classes, so this also checks that the class was declared
    // with the property sheet among its bases.
    EXPECT_TRUE(byText.IsKindOf(RUNTIME_CLASS(CPropertySheet)));
    EXPECT_EQ(byText.GetPageCount(), 0);
    EXPECT_EQ(byText.m_strCaption, CString(L"Options"));

    CApplyOnlyPropSheet apply(L"Apply");
    EXPECT_STREQ(apply.GetRuntimeClass()->m_lpszClassName, "CApplyOnlyPropSheet");
    EXPECT_TRUE(apply.IsKindOf(RUNTIME_CLASS(CPropertySheet)));

    CCmdInsertSheet insert(L"Insert");
    EXPECT_STREQ(insert.GetRuntimeClass()->m_lpszClassName, "CCmdInsertSheet");
    // -1 stands for no help context; the help test below relies on a new sheet starting with it.
    EXPECT_EQ(insert.GetHelpContext(), -1);
    EXPECT_EQ(insert.m_value, 0);
    EXPECT_TRUE(insert.m_textA.IsEmpty() && insert.m_textB.IsEmpty());
}

TEST(MinorSheets, ApplyOnlySheetIsCreatedAsAPlainWindow)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"Parent", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    CApplyOnlyPropSheet sheet(L"Apply");
    // The style, rectangle, parent and id given here must reach the real window, which is why the
    // checks below ask the system by handle and not the sheet object. The title given here also
    // wins over the constructor's "Apply".
    ASSERT_TRUE(sheet.Create(AfxRegisterWndClass(0), L"Child sheet", WS_CHILD | WS_VISIBLE, CRect(5, 5, 105, 55),
                             &parent, 77));
    EXPECT_EQ(::GetParent(sheet.GetSafeHwnd()), parent.GetSafeHwnd());
    EXPECT_EQ(::GetDlgCtrlID(sheet.GetSafeHwnd()), 77);
    CString text;
    sheet.GetWindowText(text);
    EXPECT_EQ(text, CString(L"Child sheet"));
    sheet.DestroyWindow();
    parent.DestroyWindow();
}

// An empty subclass gives the tests a suite name of their own while they share the folder and help
// file of the base.
class InsertSheetHelp : public HelpFolder {};

TEST_F(InsertSheetHelp, HelpOpensOnlyWithAContext)
{
    CCmdInsertSheet byText(L"Insert");
    CCmdInsertSheet byId(1u);
    testing::internal::CaptureStdout();
    // The handler is called directly, so neither sheet needs a window. TRUE means the command
    // counts as handled even though no help opens.
    EXPECT_TRUE(byText.OnCmdMsg(CCmdInsertSheet::ID_HELP_COMMAND, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(byId.OnCmdMsg(CCmdInsertSheet::ID_HELP_COMMAND, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no context, no help";

    byId.SetHelpContext(4711);
    testing::internal::CaptureStdout();
    byId.OnCmdMsg(CCmdInsertSheet::ID_HELP_COMMAND, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "help: Help/Kestrova.chm context 4711\n");
    // Going back to -1 silences help again, which shows that the context is looked up at each
    // command and not remembered from the first one.
    byId.SetHelpContext(-1);
    testing::internal::CaptureStdout();
    byId.OnCmdMsg(CCmdInsertSheet::ID_HELP_COMMAND, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// ---- The arc-fitting dialog ----

class ArcFit : public HelpFolder {};

TEST_F(ArcFit, ValuesAndOptionsComeBackOnOk)
{
    // The lines are queued before DoModal, which returns only once one of them closes the dialog.
    // Click 1 is OK and click 2, further down, is Cancel.
    Add({L"set 1293 0.05", L"set 1292 2.5", L"set 1291 400", L"check 1288", L"check 1050", L"uncheck 1049",
         L"click 1"});
    CArcFitDlg dialog;
    EXPECT_EQ(dialog.m_tolerance + dialog.m_minRadius + dialog.m_maxRadius, 0);
    EXPECT_FALSE(dialog.m_fitArcs || dialog.m_keepLines || dialog.m_closeGaps);
    // Starts as TRUE so that unchecking 1049 makes a visible change; from FALSE, the check after
    // OK would pass even if the box were never read.
    dialog.m_keepLines = TRUE;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The message is evaluated only when the check fails, so failures[0] is read only if there is
    // an entry.
    EXPECT_TRUE(lines.failures.empty()) << std::string(lines.failures[0].begin(), lines.failures[0].end());
    EXPECT_DOUBLE_EQ(dialog.m_tolerance, 0.05);
    EXPECT_DOUBLE_EQ(dialog.m_minRadius, 2.5);
    EXPECT_DOUBLE_EQ(dialog.m_maxRadius, 400);
    EXPECT_TRUE(dialog.m_fitArcs);
    EXPECT_FALSE(dialog.m_keepLines);
    EXPECT_TRUE(dialog.m_closeGaps);

    // Cancel keeps what the caller had.
    Add({L"set 1293 9", L"click 2"});
    // The same object runs a second time: the 9 typed into 1293 is dropped and the 0.05 from the
    // first run remains.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_DOUBLE_EQ(dialog.m_tolerance, 0.05);
}

TEST_F(ArcFit, HelpButtonAndF1OpenTheDialogsOwnContext)
{
    CArcFitDlg dialog;
    // The help button leaves the dialog open, so a Cancel has to follow or DoModal would not
    // return.
    Add({L"click 9", L"click 2"});
    testing::internal::CaptureStdout();
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "help: Help/Kestrova.chm context 292\n");

    // Created modeless this time, so that the test itself can send the message while the dialog is
    // open.
    ASSERT_TRUE(dialog.Create(CArcFitDlg::IDD));
    // The record names control 1293 and context 0, yet the expected topic is 292: the dialog
    // answers with its own context whichever control asked.
    HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, 1293, nullptr, 0, {0, 0}};
    testing::internal::CaptureStdout();
    EXPECT_EQ(dialog.SendMessage(WM_HELPINFO, 0, reinterpret_cast<LPARAM>(&info)), TRUE);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "help: Help/Kestrova.chm context 292\n");
    dialog.DestroyWindow();
}

// ---- The command-input edit ----

struct Heard {
    int hint;
    int value; // the key code, or the wheel delta
};

// The hint decides what type the untyped object is cast to. Only plain numbers are copied out, so
// the list does not depend on the event records afterwards; other hints are ignored and cannot
// upset the counts in the tests.
void Listen(void* context, void*, int hint, void* object)
{
    auto* heard = static_cast<std::vector<Heard>*>(context);
    if (hint == HINT_KEY_DOWN || hint == HINT_KEY_UP) {
        const auto* key = static_cast<const KdrKeyEvent*>(object);
        // The record is the document's own, filled before the broadcast.
        EXPECT_EQ(key, &CAppServices::GetInstance()->GetDoc()->m_lastKey);
        heard->push_back({hint, key->keyCode});
    } else if (hint == HINT_MOUSE_WHEEL) {
        const auto* wheel = static_cast<const KdrWheelEvent*>(object);
        EXPECT_EQ(wheel->unset, 0);
        EXPECT_EQ(wheel->document, nullptr);
        heard->push_back({hint, wheel->delta});
    }
}

class CommandInput : public snap_test::ScriptLinesTest {
protected:
    void SetUp() override
    {
        ScriptLinesTest::SetUp();
        // Installed before the windows exist; the receiver found here is kept so that TearDown can
        // put it back.
        m_previous = CAppServices::GetInstance()->GetDoc()->SetHintReceiver(Listen, &heard);
        ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), L"Command input", WS_POPUP | WS_VISIBLE, 0, 0, 300, 60,
                                    nullptr, nullptr));
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(5, 5, 295, 30), &window, 801));
        ScriptRunToQuiescence();
    }
    void TearDown() override
    {
        // Destroying the parent takes the edit with it. The receiver is replaced only after the
        // queue is empty, but must be replaced before the fixture goes, since it holds the address
        // of `heard`.
        window.DestroyWindow();
        ScriptRunToQuiescence();
        CAppServices::GetInstance()->GetDoc()->SetHintReceiver(m_previous, nullptr);
        ScriptLinesTest::TearDown();
    }
    // Splits and runs one script line, then drains the queue, so its broadcasts are already in
    // `heard` on return. A failed ASSERT leaves only this helper; the calling test is marked
    // failed but goes on.
    void Run(const std::wstring& text)
    {
        ScriptLine line;
        std::wstring reason;
        ASSERT_TRUE(ScriptSplitLine(text, &line.words, &reason));
        ASSERT_TRUE(ScriptRunDialogLine(line, &reason)) << std::string(reason.begin(), reason.end());
        ScriptRunToQuiescence();
    }

    std::vector<Heard> heard;
    CWnd window;
    CCmdInputEdit edit;
    KdrHintReceiverFn m_previous = nullptr;
};

TEST_F(CommandInput, KeysAreBroadcastDownThenUpAndStillEdit)
{
    EXPECT_EQ(edit.m_spareA + edit.m_spareB, 0);
    Run(L"type 801 \"ab1\"");
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString(L"ab1"));
    // Letter keys report the upper-case code whatever is typed, so "a" is heard as 'A' while the
    // edit shows "a". Each key goes down and up before the next one starts.
    const std::vector<std::pair<int, int>> expected = {{1001, 'A'}, {1002, 'A'}, {1001, 'B'},
                                                       {1002, 'B'}, {1001, '1'}, {1002, '1'}};
    // Must stop the test on a mismatch, because the loop indexes `expected` by the size of
    // `heard`.
    ASSERT_EQ(heard.size(), expected.size());
    for (size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].hint, expected[i].first) << i;
        EXPECT_EQ(heard[i].value, expected[i].second) << i;
    }
}

TEST_F(CommandInput, AWheelNotchBackwardsIsBroadcastAsMinus120)
{
    Run(L"wheel 801 -120");
    // Two notches of 120 in one event have to arrive as a single broadcast of 240, so two lines
    // give two entries and not three.
    Run(L"wheel 801 240");
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].hint, HINT_MOUSE_WHEEL);
    EXPECT_EQ(heard[0].value, -120);
    EXPECT_EQ(heard[1].value, 240);
}

} // namespace
