// The add-delete command and the undo round trip in the host, through the command plug-in
// (tests/framework/plugin): one host command adds two new model curves and deletes the host curve of one that a
// sweep uses once the user says Yes; the host's Undo and Redo bring the host objects back and forth, and the
// command's undo record moves the model states with them. No keeps the used curve.

#include <algorithm>

#include "framework/command_session.h"

#if defined(KESTROVA_HOST_PROGRAM) && defined(KESTROVA_COMMAND_PLUGIN)

namespace {

using command_test::CommandSession;
using Lines = std::vector<std::string>;

const std::vector<std::string> kRoundTripTraced = {"event ", "states ", "message: ", "setup "};

// The question names the sweep that uses the curve; it belongs to no project.
const char* const kQuestion = "message: Some of these curves are used by \"Sweep\". Delete them anyway?";

// A host curve (serial 1) made model curve 0, used by a sweep.
const std::string kSetup = "Line 0 0 0 1 0 0\nCmdImport\nCmdUse 0\n";

TEST_F(CommandSession, YesDeletesTheUsedCurveAndUndoRedoRoundTrip)
{
    const auto run = Host(kSetup + "CmdAddDelete\nanswer yes\nUndo\nRedo\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const Lines lines = run.Lines(kRoundTripTraced);
    const auto from = std::find(lines.begin(), lines.end(), "event begin CmdAddDelete");
    ASSERT_NE(from, lines.end()) << run.out;
    // One command: two adds and one delete; then the host's Undo (its steps last first) brings the curve back and
    // takes the adds away, and the model follows (added 4, 4; deleted 2), the command undone (16); Redo brings
    // both back (32).
    EXPECT_EQ(Lines(from, lines.end()),
              (Lines{"event begin CmdAddDelete", kQuestion, "event add 2", "event add 3", "event delete 1",
                     "states 2 2 4 undo 4 history 1,0", "event end CmdAddDelete 0", "event begin Undo",
                     "event undelete 1", "event delete 3", "event delete 2", "event end Undo 0",
                     "states 4 4 2 undo 16 history 0,1", "event begin Redo", "event undelete 2", "event undelete 3",
                     "event delete 1", "event end Redo 0", "states 2 2 4 undo 32 history 1,0"}))
        << run.out;
}

TEST_F(CommandSession, NoKeepsTheUsedCurveAndAddsOnly)
{
    const auto run = Host(kSetup + "CmdAddDelete\nanswer no\nUndo\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const Lines lines = run.Lines(kRoundTripTraced);
    const auto from = std::find(lines.begin(), lines.end(), "event begin CmdAddDelete");
    ASSERT_NE(from, lines.end()) << run.out;
    EXPECT_EQ(Lines(from, lines.end()),
              (Lines{"event begin CmdAddDelete", kQuestion, "event add 2", "event add 3",
                     "states 2 2 undo 4 history 1,0", "event end CmdAddDelete 0", "event begin Undo", "event delete 3",
                     "event delete 2", "event end Undo 0", "states 4 4 undo 16 history 0,1"}))
        << run.out;
}

TEST_F(CommandSession, AnUnusedCurveGoesWithoutAQuestion)
{
    const auto run = Host("Line 0 0 0 1 0 0\nCmdImport\nCmdAddDelete setup\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const Lines lines = run.Lines(kRoundTripTraced);
    const auto from = std::find(lines.begin(), lines.end(), "event begin CmdAddDelete");
    ASSERT_NE(from, lines.end()) << run.out;
    // Set up after an empty construction, which committed nothing, the command answers that it committed.
    EXPECT_EQ(Lines(from, lines.end()),
              (Lines{"event begin CmdAddDelete", "event add 2", "event add 3", "event delete 1", "setup true",
                     "states 2 2 4 undo 4 history 1,0", "event end CmdAddDelete 0"}))
        << run.out;
}

} // namespace

#endif
