// The cut sheets in the host, driven by script lines through the test plug-in's cut sheets: the button texts
// in generate mode and without it, Apply reading every page before it ends the modal sheet, a refused value,
// pages marked modified on activation, the place, help, the main window while the sheet is minimised, and the modeless sheet storing its pages on OK and on Apply.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs/sheet_host.h"

namespace {

using sheet_test::HostRun;

class CutSheet : public sheet_test::SheetHost {
protected:
    HostRun Run(const std::string& script) { return Host(script, "-u DISPLAY"); }
};

TEST_F(CutSheet, GenerateModeRenamesOkAndApplyAndMarksThePagesModified)
{
    const struct {
        const char* command;
        const char* options;
        std::vector<std::string> buttons;
    } cases[] = {
        {"TestCutSheet", "generate",
         {"1 Generate shown enabled", "2 Cancel shown enabled", "12321 Save shown enabled", "9 Help shown enabled"}},
        {"TestCutSheet", "",
         {"1 OK shown enabled", "2 Cancel shown enabled", "12321 &Apply shown disabled", "9 Help shown enabled"}},
        {"TestCutSheetModeless", "generate",
         {"1 Generate shown enabled", "2 Cancel shown enabled", "12321 Save shown enabled", "9 Help shown enabled"}},
        // The modeless sheet marks its pages modified whatever the mode.
        {"TestCutSheetModeless", "",
         {"1 OK shown enabled", "2 Cancel shown enabled", "12321 &Apply shown enabled", "9 Help shown enabled"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.options);
        const HostRun run = Run(std::string("cutoptions ") + c.options + "\n" + c.command + "\ncutprobe\nclick 2\n");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        EXPECT_EQ(run.Lines("cutbutton: "), c.buttons) << run.out;
    }
}

TEST_F(CutSheet, ActivationMarksEveryShownPageModified)
{
    const HostRun run = Run("TestCutSheet\ncutactivate\ncutprobe\nclick 2\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::string> buttons = run.Lines("cutbutton: ");
    ASSERT_EQ(buttons.size(), 4u) << run.out;
    EXPECT_EQ(buttons[2], "12321 &Apply shown enabled");
}

TEST_F(CutSheet, ApplyReadsEveryPageCallsTheActivePagesApplyAndEndsTheSheet)
{
    const struct {
        const char* name;
        const char* lines;
        std::string result;
        std::vector<std::string> applied;
        int messages;
    } cases[] = {
        {"both pages typed", "cutactivate\nset 1301 4\ntab 1\nset 1302 5\nclick 12321\n", "12321 4 5", {"Second OnApply"}, 0},
        {"first page only", "cutactivate\nset 1301 6\nclick 12321\n", "12321 6 2.5", {"First OnApply"}, 0},
        // A value that is no number is refused; the sheet stays open and is cancelled afterwards.
        {"refused", "cutactivate\nset 1301 x\nclick 12321\nanswer ok\ncutprobe\nclick 2\n", "2 1.5 2.5", {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = Run(std::string("TestCutSheet\n") + c.lines);
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        EXPECT_EQ(run.Lines("cutsheet: "), std::vector<std::string>{c.result}) << run.out;
        std::vector<std::string> applied;
        for (const std::string& event : run.Lines("event: "))
            if (event.find("OnApply") != std::string::npos) applied.push_back(event);
        EXPECT_EQ(applied, c.applied) << run.out;
        EXPECT_EQ(static_cast<int>(run.Lines("message: ").size()), c.messages) << run.out;
    }
}

TEST_F(CutSheet, TheModalSheetOpensAtTheMainWindowsCornerAndOpensItsHelpTopic)
{
    std::filesystem::create_directories(folder / "Help");
    std::ofstream(folder / "Help" / "Kestrova.chm") << "help";
    const HostRun run = Run("movemain 60 50\ncutoptions help 4321\nTestCutSheet\ncutprobe\nclick 9\nclick 2\n"
                            "TestCutSheet\nclick 9\nclick 2\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines("cutplace: "), std::vector<std::string>{"60 50 main 60 50"});
    // The second sheet has no help context: Help opens nothing.
    EXPECT_EQ(run.Lines("help: "), std::vector<std::string>{File("Help/Kestrova.chm") + " context 4321"});
}

// The host's interface thread has no thread object, so the sheet is never the thread's main window there: the
// main window, disabled by the modal loop, stays disabled when the sheet is minimised and restored.
TEST_F(CutSheet, MinimisingLeavesTheMainWindowAloneWhenTheSheetIsNotTheThreadsMainWindow)
{
    const HostRun run = Run("TestCutSheet\ncutprobe\ncutshow minimize\ncutprobe\ncutshow restore\ncutprobe\nclick 2\n"
                            "cutshow minimize\n");
    EXPECT_EQ(run.Lines("cutmain: "), (std::vector<std::string>{"0", "0", "0"})) << run.out;
    // The sheet is gone: the line after it fails, and the main window was given back.
    EXPECT_EQ(run.code, 1);
}

TEST_F(CutSheet, TheModelessSheetStoresItsPagesOnOkAndOnApplyAndGoes)
{
    const struct {
        const char* name;
        const char* lines;
        std::vector<std::string> stored;
    } cases[] = {
        {"OK", "set 1301 3\nclick 1\n", {"cut stores request 7 3.000000 2.500000"}},
        {"Apply", "set 1301 3\ntab 1\nset 1302 8\nclick 12321\n", {"cut stores request 7 3.000000 8.000000"}},
        {"Generate", "click Generate\n", {"cut stores request 7 1.500000 2.500000"}},
        {"Cancel", "set 1301 3\nclick 2\n", {}},
        {"refused", "set 1301 x\nclick 1\nanswer ok\nclick 2\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string options = std::string(c.name) == "Generate" ? "cutoptions generate\n" : "";
        const HostRun run = Run(options + "TestCutSheetModeless\n" + c.lines);
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        std::vector<std::string> stored;
        for (const std::string& event : run.Lines("event: "))
            if (event.rfind("cut stores", 0) == 0) stored.push_back(event);
        EXPECT_EQ(stored, c.stored) << run.out;
        const std::vector<std::string> events = run.Lines("event: ");
        ASSERT_FALSE(events.empty()) << run.out;
        EXPECT_EQ(events.back(), "modeless cut sheet deleted") << run.out;
    }
}

} // namespace
