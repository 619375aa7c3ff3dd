// The dialog input commands in the host, driven by the getter lines through the command plug-in
// (tests/framework/plugin): the parent is minimised on construction and restored before each input returns, a
// cancel keeps what the command held, and a parent that deletes the command in the restore's WM_SIZE leaves
// nothing touched afterwards (the sanitizer run would catch it).

#include "framework/command_session.h"

#if defined(KESTROVA_HOST_PROGRAM) && defined(KESTROVA_COMMAND_PLUGIN)

namespace {

using command_test::CommandSession;
using Lines = std::vector<std::string>;

const std::vector<std::string> kInputTraced = {"size ", "made", "deleted", "point ", "rect ", "pick "};

TEST_F(CommandSession, PointInputKeepsTheHostsPointExactlyAndACancelKeepsTheOldOne)
{
    const auto run = Host("CmdInput point 2\npoint 1.5 -2 0\ncancel\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    // Minimised once made, restored before GetPoint returns (the second restore finds it shown: no WM_SIZE);
    // the cancel answers the host's cancel (1).
    EXPECT_EQ(run.Lines(kInputTraced), (Lines{"size 1", "made", "size 0", "point 0 1.5 -2 0", "point 1 1.5 -2 0"}))
        << run.out;
}

TEST_F(CommandSession, RectangleInputGivesTheCornersInTheHostsOrder)
{
    const auto run = Host("CmdInput rect 2\nrect 4 3 0 0\ncancel\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    // First corner, (x1, y0), opposite corner, (x0, y1); a cancel leaves them and says so.
    EXPECT_EQ(run.Lines(kInputTraced),
              (Lines{"size 1", "made", "size 0", "rect 0 4 3 0 0 3 0 0 0 0 4 0 0", "rect 1 4 3 0 0 3 0 0 0 0 4 0 0"}))
        << run.out;
}

TEST_F(CommandSession, PickGivesTheLinkedModelCurvesInPickOrder)
{
    // Six lines, five of them made model curves 0..4; links rewritten to counts 1, 2 and 1 on serials 1, 2, 3.
    std::string setup;
    for (int i = 0; i < 5; ++i) setup += "Line " + std::to_string(i) + " 0 0 " + std::to_string(i) + " 1 0\n";
    setup += "CmdImport\nCmdLink 1 0 1 8\nCmdLink 2 1 2 8\nCmdLink 3 3 1 8\nLine 9 0 0 9 1 0\n";
    struct Case {
        const char* name;
        std::string lines;
        Lines expected;
    };
    const Case cases[] = {
        {"three linked curves", "CmdInput pick 1\npick 3 1 2\n", {"size 1", "made", "size 0", "pick 3,0,1,2"}},
        {"objects without a link", "CmdInput pick 1\npick 6\n", {"size 1", "made", "size 0", "pick none"}},
        {"a cancel", "CmdInput pick 1\ncancel\n", {"size 1", "made", "size 0", "pick null"}},
        {"no parent", "CmdInput pick 1 noparent\npick 1\n", {"made", "pick 0"}},
    };
    // All cases in one session, one after the other.
    std::string script = setup;
    Lines expected;
    for (const Case& c : cases) {
        script += c.lines;
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    }
    const auto run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines({"imported "}), Lines{"imported 5"});
    EXPECT_EQ(run.Lines(kInputTraced), expected) << run.out;
}

TEST_F(CommandSession, AParentDeletingTheCommandInTheRestoreIsSafe)
{
    const std::string lines[] = {"CmdInput point 1 delete\npoint 1 2 3\n", "CmdInput point 1 delete\ncancel\n",
                                 "CmdInput rect 1 delete\nrect 0 0 1 1\n",
                                 "Line 0 0 0 1 0 0\nCmdImport\n"
                                 "CmdInput pick 1 delete\npick 1\n"};
    const Lines results[] = {{"size 1", "made", "size 0", "deleted", "point 0"},
                             {"size 1", "made", "size 0", "deleted", "point 1"},
                             {"size 1", "made", "size 0", "deleted", "rect 0"},
                             {"size 1", "made", "size 0", "deleted", "pick 0"}};
    // All in one session: a use after the deletion would stop the host there.
    std::string script;
    Lines expected;
    for (int i = 0; i < 4; ++i) {
        script += lines[i];
        expected.insert(expected.end(), results[i].begin(), results[i].end());
    }
    const auto run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines(kInputTraced), expected) << run.out;
    EXPECT_EQ(run.err.find("AddressSanitizer"), std::string::npos) << run.err;
}

} // namespace

#endif
