// The operation sheet base in the host, driven by script lines through the test plug-in's operation sheet
// (tests/dialogs/plugin): a project request, a page of its own and a page nesting two more. Generate's button
// row, what reaches the request and the commit after the sheet is gone, Cancel, a refused value and edit mode.

#include <algorithm>
#include <sstream>

#include "dialogs/sheet_host.h"

namespace {

using sheet_test::HostRun;
using sheet_test::Layout;
using sheet_test::ParseLayout;

class OperationSheet : public sheet_test::SheetHost {
protected:
    HostRun Run(const std::string& script) { return Host(script, "-u DISPLAY"); }
    static int Count(const HostRun& run, const std::string& text)
    {
        int n = 0;
        for (std::size_t at = run.Find(text); at != std::string::npos; at = run.Find(text, at + 1)) ++n;
        return n;
    }
};

TEST_F(OperationSheet, GenerateStandsWhereCancelStoodAndCancelWhereApplyStood)
{
    const HostRun run = Run("TestOperationSheet\nprobe oplayout\nclick Cancel\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines("oplayout: ok reads "), std::vector<std::string>{"Generate"});
    const Layout sheet = ParseLayout(run.Lines("oplayout: "));
    const Layout plain = ParseLayout(run.Lines("opplain: "));
    for (const char* button : {"button 1", "button 2", "button 9"})
        ASSERT_EQ(sheet.rects.count(button), 1u) << button << "\n" << run.out;
    ASSERT_EQ(plain.rects.count("button 12321"), 1u) << run.out;
    EXPECT_EQ(sheet.rects.at("button 1"), plain.rects.at("button 2"));
    EXPECT_EQ(sheet.rects.at("button 2"), plain.rects.at("button 12321"));
    EXPECT_EQ(sheet.rects.at("button 9"), plain.rects.at("button 9"));
    EXPECT_EQ(sheet.absent, std::vector<std::string>{"button 12321"});
}

TEST_F(OperationSheet, EveryTypedValueReachesTheRequestWhichIsCommittedOnceAfterTheSheetIsGone)
{
    struct Case {
        const char* name;
        std::string lines; // after the sheet opened, before Generate
        std::string listed;
    };
    const Case cases[] = {
        // Typed on the first page only; the page nesting the others was never shown.
        {"first page only", "set 1201 8\n", "1 project 8 4 2"},
        // Every page typed; the nested page typed last was left again, the outer page holding it is active.
        {"nested page left",
         "set 1201 6\ntab 1\nwindow \"Grid\"\nset 1202 5\ntab \"Cells\"\nset 1203 3\ntab \"Length\"\n",
         "1 project 6 5 3"},
        // The nested page typed last is still active; the first page is not shown.
        {"nested page active", "set 1201 7\ntab 1\nwindow \"Grid\"\ntab \"Cells\"\nset 1203 5\n", "1 project 7 4 5"},
        // Back on the first page after typing in the nested one.
        {"outer page left", "tab 1\nwindow \"Grid\"\nset 1202 9\nwindow \"Operation sheet\"\ntab 0\nset 1201 2.5\n",
         "1 project 2.5 9 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = Run("TestOperationSheet\n" + c.lines +
                                "window \"Operation sheet\"\nclick Generate\nduring\nprobe ops\nprobe opsheet\n");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        EXPECT_EQ(run.Lines("ops: "), std::vector<std::string>{c.listed}) << run.out;
        EXPECT_EQ(Count(run, "event: hint 2011"), 1) << run.out;
        // The progress dialog of the commit took the line that followed Generate: the sheet was gone by then.
        EXPECT_EQ(run.Lines("during: "), std::vector<std::string>{"Processing..., sheet window gone"}) << run.out;
        const std::size_t stores = run.Find("event: Operation sheet stores");
        const std::size_t committed = run.Find("event: hint 2011, sheet window gone");
        const std::size_t deleted = run.Find("event: Operation sheet deleted");
        ASSERT_NE(stores, std::string::npos) << run.out;
        ASSERT_NE(committed, std::string::npos) << run.out;
        ASSERT_NE(deleted, std::string::npos) << run.out;
        EXPECT_LT(stores, committed);
        EXPECT_LT(committed, deleted);
        EXPECT_EQ(run.Lines("opsheet: "), std::vector<std::string>{"window gone, object deleted"});
    }
}

TEST_F(OperationSheet, CancelAndARefusedValueCommitNothing)
{
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> sheet; // the opsheet probes
        bool stored;
    };
    const Case cases[] = {
        {"cancel", "TestOperationSheet\nset 1201 9\ntab 1\nclick Cancel\nprobe ops\nprobe opsheet\n",
         {"window gone, object deleted"}, false},
        {"close box", "TestOperationSheet\nset 1201 9\nclose\nprobe ops\nprobe opsheet\n",
         {"window gone, object deleted"}, false},
        // The refusal's message is answered; the sheet stays and can still be cancelled.
        {"refused",
         "TestOperationSheet\nset 1201 abc\nclick Generate\nanswer ok\nprobe ops\nprobe opsheet\nclick Cancel\n"
         "probe opsheet\n",
         {"window alive, object live", "window gone, object deleted"}, false},
        {"refused in a nested page",
         "TestOperationSheet\ntab 1\nwindow \"Grid\"\nset 1202 x\nwindow \"Operation sheet\"\nclick Generate\n"
         "answer ok\nprobe ops\nprobe opsheet\nclick Cancel\nprobe opsheet\n",
         {"window alive, object live", "window gone, object deleted"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sanitised host fails its exit when the request or the sheet leaked.
        const HostRun run = Run(c.script);
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        EXPECT_EQ(run.Lines("ops: "), std::vector<std::string>{"0"}) << run.out;
        EXPECT_EQ(run.Find("event: hint 2011"), std::string::npos) << run.out;
        EXPECT_EQ(run.Find("event: Operation sheet stores") != std::string::npos, c.stored) << run.out;
        EXPECT_EQ(run.Lines("opsheet: "), c.sheet) << run.out;
    }
}

TEST_F(OperationSheet, InEditModeTheStandardButtonsStayApplyIsEnabledAtOnceAndCommitsNothing)
{
    const HostRun run =
        Run("opsheetoptions edit\nTestOperationSheet\nprobe oplayout\nset 1201 3\nclick 12321\nprobe ops\nprobe opsheet\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::string> ok = run.Lines("oplayout: ok reads ");
    ASSERT_EQ(ok.size(), 1u) << run.out;
    EXPECT_NE(ok[0], "Generate");
    const Layout sheet = ParseLayout(run.Lines("oplayout: "));
    const Layout plain = ParseLayout(run.Lines("opplain: "));
    for (const char* button : {"button 1", "button 2", "button 12321", "button 9"}) {
        ASSERT_EQ(sheet.rects.count(button), 1u) << button << "\n" << run.out;
        EXPECT_EQ(sheet.rects.at(button), plain.rects.at(button)) << button;
    }
    EXPECT_EQ(sheet.rest.at("button 12321"), " shown enabled");
    // Apply read and stored the values, closed the sheet and committed nothing.
    EXPECT_NE(run.Find("event: Operation sheet stores"), std::string::npos) << run.out;
    EXPECT_EQ(run.Find("event: hint 2011"), std::string::npos) << run.out;
    EXPECT_EQ(run.Lines("ops: "), std::vector<std::string>{"0"});
    EXPECT_EQ(run.Lines("opsheet: "), std::vector<std::string>{"window gone, object deleted"});
}

} // namespace
