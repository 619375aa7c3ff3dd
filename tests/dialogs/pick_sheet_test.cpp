// The pick sheet in the host, driven by script lines through the test plug-in's command and verbs
// (tests/dialogs/plugin). These runs need no X display: the image windows only say that they have no pixel
// format.

#include <algorithm>
#include <array>
#include <sstream>

#include "dialogs/sheet_host.h"

namespace {

using sheet_test::HostRun;

// Opens modeless sheets with TestPickSheet, after sheetoptions lines that vary them, and drives
// them with keys, clicks and window commands. The plug-in reports what happens as event lines in
// the host's output, so an order of steps is checked by comparing the positions of those lines,
// and a state by the lines a probe prints. The flag probe runs through many of the cases: it reads
// 1 while a sheet exists and 0 once the last is gone. Everything a case needs is in its script,
// and a case that needs a fresh start makes another run.
class PickSheet : public sheet_test::SheetHost {
protected:
    HostRun HeadlessHost(const std::string& script, const std::string& environment = "")
    {
        // A caller's assignment such as LANG=C goes behind the option, the order env expects.
        return Host(script, "-u DISPLAY " + environment);
    }
};

using sheet_test::Layout;
using sheet_test::ParseLayout;
using sheet_test::Rect;

// A Rect holds left, top, right and bottom in that order, with y growing downwards.
int Width(const Rect& r) { return r[2] - r[0]; }
int Height(const Rect& r) { return r[3] - r[1]; }

TEST_F(PickSheet, ButtonsStayAndTheSheetOpensTopmostAtTheMainWindowsCornerInItsOwnLayout)
{
    // Holds the option word and what it should lead to: apply tells whether button 12321 exists,
    // multiline how the tab control is reported.
    struct Case {
        std::string options;
        bool apply;
        bool multiline;
    };
    const Case cases[] = {
        {"", true, true},
        {"noapply", false, true},
        {"unstacked", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("options: " + c.options);
        // The main window is moved before the sheet opens, because the sheet takes its place from
        // it at opening.
        const HostRun run =
            HeadlessHost("movemain 40 30\nsheetoptions " + c.options + "\nTestPickSheet\nprobe layout\nclose\n");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        // One probe prints both layouts: the pick sheet's under "layout" and that of a plain
        // framework sheet under "plain", which serves as the reference. No pixel sizes need to be
        // written down here.
        const Layout sheet = ParseLayout(run.Lines("layout: "));
        const Layout plain = ParseLayout(run.Lines("plain: "));
        // Asserted first because at() throws for a missing key, and the run's output is more
        // useful than an exception.
        ASSERT_EQ(sheet.rects.count("sheet"), 1u) << run.out;
        ASSERT_EQ(plain.rects.count("sheet"), 1u) << run.out;

        // Every standard button the flags make is shown and enabled, though the sheet is modeless.
        std::vector<std::string> buttons = {"button 1", "button 2", "button 9"};
        if (c.apply) buttons.push_back("button 12321");
        for (const std::string& button : buttons) {
            ASSERT_EQ(sheet.rects.count(button), 1u) << button << "\n" << run.out;
            EXPECT_EQ(sheet.rest.at(button), " shown enabled") << button;
        }
        // The button must be reported absent exactly once with noapply and not at all otherwise,
        // so a button that is merely hidden does not count as left out.
        EXPECT_EQ(std::count(sheet.absent.begin(), sheet.absent.end(), "button 12321"), c.apply ? 0 : 1);

        // Topmost, its top-left corner on the main window's, its size its own.
        const Rect& main = sheet.rects.at("main");
        const Rect& placed = sheet.rects.at("sheet");
        EXPECT_EQ(main[0], 40);
        EXPECT_EQ(main[1], 30);
        EXPECT_EQ(placed[0], main[0]);
        EXPECT_EQ(placed[1], main[1]);
        EXPECT_EQ(Width(placed), Width(plain.rects.at("sheet")));
        EXPECT_EQ(Height(placed), Height(plain.rects.at("sheet")));
        // Guards the size checks above: the sheet takes over the main window's corner but not its
        // size.
        EXPECT_NE(Width(placed), Width(main));
        EXPECT_NE(run.Find("layout: topmost 1"), std::string::npos);

        // The tab layout ends as the framework's own: the tab control around the page, the buttons below it.
        for (const std::string& part : {std::string("tab"), std::string("page"), std::string("button 1"),
                                        std::string("button 2"), std::string("button 9")})
            EXPECT_EQ(sheet.rects.at(part), plain.rects.at(part)) << part;
        const Rect& tab = sheet.rects.at("tab");
        const Rect& page = sheet.rects.at("page");
        // The page may touch the edges of the tab control but not cross them.
        EXPECT_TRUE(page[0] >= tab[0] && page[1] >= tab[1] && page[2] <= tab[2] && page[3] <= tab[3]);
        // A button's top has to be greater than the tab control's bottom, which puts it wholly
        // below.
        for (const std::string& button : buttons) EXPECT_GT(sheet.rects.at(button)[1], tab[3]) << button;
        EXPECT_EQ(sheet.rest.at("tab"), c.multiline ? " multiline" : " single");
    }
}

TEST_F(PickSheet, KeysGoThroughTheSheetsOwnDialogHandlingAndNoFurther)
{
    // Five Tabs lead from the tab control over OK, Cancel, Apply and Help to the page's first edit control; a
    // letter there reaches it once, as key and character; Tab and Enter never reach it.
    const HostRun run = HeadlessHost("TestPickSheet\n"
                                     "probe focus\n"
                                     "key Tab\nkey Tab\nkey Tab\nkey Tab\nkey Tab\n"
                                     "probe focus\n"
                                     "key A\n"
                                     "probe keys\n"
                                     "key Tab\n"
                                     "probe focus\n"
                                     "probe keys\n"
                                     "key Enter\n"
                                     "probe keys\n"
                                     "probe flag\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    // Three probes: focus starts on the tab control 12320, is on the page's edit 1001 after five
    // Tabs, and moves on to 1002 with the sixth.
    EXPECT_EQ(run.Lines("focus: "),
              (std::vector<std::string>{"12320 in Test sheet 1", "1001 in Test sheet 1", "1002 in Test sheet 1"}));
    // The counts add up over the run. A Tab or Enter that got through to the control would raise
    // the second or third line to "2 down".
    EXPECT_EQ(run.Lines("keys: "),
              (std::vector<std::string>{"1 down, 1 characters", "1 down, 1 characters", "1 down, 1 characters"}));
    // Enter pressed the default button: the page was told, the sheet went.
    const std::size_t ok = run.Find("event: Grey OnOK");
    ASSERT_NE(ok, std::string::npos) << run.out;
    // The search starts at the OnOK line, so only a deletion after it counts.
    EXPECT_NE(run.Find("event: Test sheet 1 deleted", ok), std::string::npos);
    EXPECT_EQ(run.Lines("flag: "), std::vector<std::string>{"0"});

    // Needs a run of its own, since Enter has already closed the sheet of the first.
    const HostRun escape = HeadlessHost("TestPickSheet\nkey Escape\nprobe flag\n");
    ASSERT_EQ(escape.code, 0) << escape.out << escape.err;
    EXPECT_NE(escape.Find("event: Grey OnCancel"), std::string::npos) << escape.out;
    EXPECT_EQ(escape.Find("event: Grey OnOK"), std::string::npos);
    EXPECT_NE(escape.Find("event: Test sheet 1 deleted"), std::string::npos);
    EXPECT_EQ(escape.Lines("flag: "), std::vector<std::string>{"0"});
}

TEST_F(PickSheet, ARestoreReachesTheActivePageOnceAndAMinimiseNotAtAll)
{
    // The Echo lines are markers that cut the output into the part printed while minimising and
    // the part printed while restoring.
    const HostRun run = HeadlessHost("TestPickSheet\n"
                                     "tab 1\n"
                                     "Echo minimising\n"
                                     "sheetshow minimize\n"
                                     "Echo restoring\n"
                                     "sheetshow restore\n"
                                     "Echo restored\n"
                                     "close\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::size_t minimising = run.Find("minimising\n"), restoring = run.Find("restoring\n"),
                      restored = run.Find("restored\n");
    // Has to hold before the output is cut: substr throws when its start is npos.
    ASSERT_TRUE(minimising != std::string::npos && restoring != std::string::npos && restored != std::string::npos);
    const std::string whileMinimising = run.out.substr(minimising, restoring - minimising);
    const std::string whileRestoring = run.out.substr(restoring, restored - restoring);
    EXPECT_EQ(whileMinimising.find("WM_SIZE"), std::string::npos) << whileMinimising;
    // The active page is the second one; the first hears nothing.
    EXPECT_EQ(whileRestoring.find("Grey WM_SIZE"), std::string::npos) << whileRestoring;
    // The 0 is the message's size type, SIZE_RESTORED in the Windows API; the width and height
    // that follow are left open.
    const std::string once = "event: Vector WM_SIZE 0 ";
    const std::size_t first = whileRestoring.find(once);
    ASSERT_NE(first, std::string::npos) << whileRestoring;
    // Searches on from behind the first match for the bare message name, so a second WM_SIZE fails
    // the case whatever its page or type.
    EXPECT_EQ(whileRestoring.find("WM_SIZE", first + once.size()), std::string::npos) << whileRestoring;
}

TEST_F(PickSheet, TheCloseBoxCancelsTheActivePageBeforeTheWindowsGo)
{
    // The second tab is chosen first, so that the cancel can be told from one sent to the first
    // page, which must hear nothing.
    const HostRun run = HeadlessHost("TestPickSheet\ntab 1\nprobe flag\nclose\nprobe flag\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::size_t cancel = run.Find("event: Vector OnCancel");
    ASSERT_NE(cancel, std::string::npos) << run.out;
    // The page has to be told while its window still exists, so that it can still reach its
    // controls in OnCancel.
    EXPECT_LT(cancel, run.Find("event: Vector window goes"));
    EXPECT_LT(run.Find("event: Vector window goes"), run.Find("event: Test sheet 1 deleted"));
    EXPECT_EQ(run.Find("event: Grey OnCancel"), std::string::npos);
    EXPECT_EQ(run.Lines("flag: "), (std::vector<std::string>{"1", "0"}));
}

TEST_F(PickSheet, OpenSheetsShareTheFlagAndTheKeysUntilTheLastGoes)
{
    const HostRun run = HeadlessHost("TestPickSheet\n"
                                     "TestPickSheet\n"
                                     "probe flag\n"
                                     "close\n"
                                     "probe flag\n"
                                     "key Tab\n"
                                     "probe focus\n"
                                     "probe keys\n"
                                     "close\n"
                                     "probe flag\n"
                                     "sheetoptions unshown\n"
                                     "TestPickSheet\n"
                                     "probe flag\n"
                                     "deletesheet\n"
                                     "probe flag\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    // Two sheets open give 1, closing one leaves 1, closing the other gives 0. The third sheet is
    // made with the unshown option and raises the flag again, and deletesheet clears it without a
    // close.
    EXPECT_EQ(run.Lines("flag: "), (std::vector<std::string>{"1", "1", "0", "1", "0"}));
    // The newer sheet went first; the older one still handles the keys: Tab moved its focus and reached no
    // control.
    EXPECT_LT(run.Find("event: Test sheet 2 deleted"), run.Find("event: Test sheet 1 deleted"));
    EXPECT_EQ(run.Lines("focus: "), std::vector<std::string>{"1001 in Test sheet 1"});
    // The edit counts nothing because the sheet used the Tab to move the focus, just as it does
    // with a single sheet open.
    EXPECT_EQ(run.Lines("keys: "), std::vector<std::string>{"0 down, 0 characters"});
    EXPECT_NE(run.Find("event: Test sheet 3 deleted"), std::string::npos);
}

TEST_F(PickSheet, GenerateHandsOnTheRequestAfterDestroyingTheSheetAndBeforeItIsFreed)
{
    const HostRun run = HeadlessHost("sheetoptions generate\nTestPickSheet\nclick OK\nprobe flag\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::size_t gone = run.Find("event: Grey window goes");
    const std::size_t commits = run.Find("event: Test sheet 1 commits");
    const std::size_t deleted = run.Find("event: Test sheet 1 deleted");
    // All three positions are asserted before they are compared, because npos is the largest value
    // and would pass as the later of two.
    ASSERT_NE(gone, std::string::npos) << run.out;
    ASSERT_NE(commits, std::string::npos) << run.out;
    ASSERT_NE(deleted, std::string::npos) << run.out;
    // The commit lies between two ends: the page's window is already gone, but the sheet object is
    // not yet deleted.
    EXPECT_LT(gone, commits);
    EXPECT_LT(commits, deleted);
    EXPECT_EQ(run.Lines("flag: "), std::vector<std::string>{"0"});
}

TEST_F(PickSheet, HelpOpensThePlugInsHelpFileAtTheSheetsContext)
{
    struct Case {
        std::string language;
        std::vector<std::string> files; // under the plug-in's folder
        std::string options;
        std::string printed; // the help line's file under the plug-in's folder, empty for none
    };
    // The German run takes the DEU file if it is there and falls back to the plain one if not. The
    // last two cases open nothing: one sheet has no help context, the other has no file.
    const Case cases[] = {
        {"LANG=C", {"Help/Kestrova.chm"}, "help 1234", "Help/Kestrova.chm context 1234"},
        {"LANG=de_DE.UTF-8",
         {"Help/Kestrova.chm", "Help/KestrovaDEU.chm"},
         "help 6004",
         "Help/KestrovaDEU.chm context 6004"},
        {"LANG=de_DE.UTF-8", {"Help/Kestrova.chm"}, "help 6004", "Help/Kestrova.chm context 6004"},
        {"LANG=C", {"Help/Kestrova.chm"}, "", ""},
        {"LANG=C", {}, "help 1234", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language + " " + c.options);
        // Without this the DEU file of the second case would still be there in the third, and the
        // fallback would not be tested.
        std::filesystem::remove_all(folder / "Help");
        for (const std::string& file : c.files) {
            // With no files listed the loop does not run, so the last case has no Help folder at
            // all.
            std::filesystem::create_directories((folder / file).parent_path());
            std::ofstream(folder / file) << "help";
        }
        const HostRun run =
            HeadlessHost("sheetoptions " + c.options + "\nTestPickSheet\nclick Help\nclose\n", c.language);
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        const std::vector<std::string> help = run.Lines("help: ");
        if (c.printed.empty()) {
            EXPECT_TRUE(help.empty()) << run.out;
        } else {
            // The context number is part of the expected text, so the right file at the wrong
            // topic fails too.
            EXPECT_EQ(help, std::vector<std::string>{File(c.printed)});
        }
    }
}

} // namespace
