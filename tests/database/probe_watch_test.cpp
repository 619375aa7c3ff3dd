// The model follows the host end to end: the probe's watcher hands each host
// event to the model at once (DbWatch on), scripts delete, undo, move, hide
// and select host objects, and the model lists read back after each DbList
// (states, deleted and selected lists, bound serials, names, links) are
// compared with what the host has done.

#include "database/probe_session.h"
#include "database/watch_sessions.h"

#if defined(KESTROVA_HOST_PROGRAM) && defined(KESTROVA_DATABASE_PROBE)

using namespace probe_test;
using namespace watch_sessions;

namespace {

int count(const std::string& out, const std::string& line)
{
    const std::vector<std::string> lines = linesOf(out);
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

} // namespace

TEST_F(ProbeSession, TheModelFollowsDeletesUndoMovesHidingAndSelectionsOfHostObjects)
{
    for (const Session& session : watch_sessions::Sessions()) {
        SCOPED_TRACE(session.name);
        const HostRun run = Host(session.script);
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        EXPECT_EQ(listings(run.out), session.listings) << run.out;
    }
}

TEST_F(ProbeSession, ARailKeptThroughAMoveAndReleasedByTwoSweepsWhenItsHostCurveIsDeleted)
{
    // Moving the rail's host curve replaces it: the sweep keeps the surviving curve object.
    const HostRun moved = Host("DbWatch on\nCircle 0 0 0 1\nDbSweep 0\nSel 1\nMove 1 0 0\nDbRails\nUndo\nDbRails\n");
    ASSERT_EQ(moved.code, 0) << moved.out << moved.err;
    EXPECT_EQ(linesStarting(moved.out, "rails "), (std::vector<std::string>{"rails 0: 0", "rails 0: 0"}));
    EXPECT_EQ(linesStarting(moved.out, "apply replace"),
              (std::vector<std::string>{"apply replace 1 2 rebound", "apply replace 2 1 rebound"}));

    // Deleting it lets go of it in both sweeps that use it, other rails kept, with one hint 59; the undo
    // brings the curve object back, and into both sweeps at the places it had.
    const HostRun deleted = Host("DbWatch on\nLine 0 0 0 1 0 0\nLine 0 1 0 1 1 0\nDbSweep 0 1\nDbSweep 1 0\n"
                                 "DbSweep 1\nSel 1\nDelete\nDbRails\nUndo\nDbRails\nDbList\n");
    ASSERT_EQ(deleted.code, 0) << deleted.out << deleted.err;
    EXPECT_EQ(linesStarting(deleted.out, "rails "),
              (std::vector<std::string>{"rails 0: 1", "rails 1: 1", "rails 2: 1", "rails 0: 0,1", "rails 1: 1,0",
                                        "rails 2: 1"}));
    EXPECT_EQ(count(deleted.out, "hint 59"), 1);
    EXPECT_EQ(linesStarting(deleted.out, "apply "),
              (std::vector<std::string>{"apply add 1 true", "apply add 2 true", "apply delete 1 true",
                                        "apply undelete 1 true"}));
    const auto lists = listings(deleted.out);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0][0], curveLine(0, "Line 1", 2, 0, 1));
}

#endif
