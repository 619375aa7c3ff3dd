// The worker dialogs and the operations tree in the host program, opened by the test plug-in's commands and
// driven by the script's dialog lines: one session runs every case of each, under virtual time.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "MFCExtensions/progress_plugin_host.h"

#if defined(KESTROVA_HOST_PROGRAM) && defined(KESTROVA_PROGRESS_PLUGIN)

namespace {

// One "dialog ..." line of the command.
struct Outcome {
    int result = 0, bar = 0, returned = 0, ticks = 0;
};

// Registers the test plug-in in a registry of the test's own and runs the host on `script` under virtual time;
// what it printed, and whether it ended with status 0 (`errors`: its standard error).
bool RunHost(const std::string& script, std::string* out, std::string* errors)
{
    progress_test::ProgressPluginHost host("kestrova-progress");
    return host.Run(script, "--virtual-time", out, errors);
}

TEST(HostProgressDialogs, ScriptLinesDriveTheWorkerDialogs)
{

    // Each case: the command line, then the lines that answer its dialog, then what the command must print
    // (-99: not checked).
    const struct {
        const char* lines;
        Outcome expected;
    } cases[] = {
        // A work that returns at once: one tick of 100 ms after the join.
        {"TestProgressDialog thread atonce", {IDOK, 0, 1, 100}},
        {"TestProgressDialog ctrl atonce", {IDOK, -99, 1, -99}},
        // k + 1 steps leave the bar at k; past 50 it starts again from 0.
        {"TestProgressDialog thread steps 1", {IDOK, 0, 1, 100}},
        {"TestProgressDialog thread steps 26", {IDOK, 25, 1, 100}},
        {"TestProgressDialog thread steps 51", {IDOK, 50, 1, 100}},
        {"TestProgressDialog thread steps 53", {IDOK, 1, 1, 100}},
        // Every way to cancel ends the dialog with IDCANCEL, and only once the work has returned.
        {"TestProgressDialog thread untilaborted\nclick 1666", {IDCANCEL, -99, 1, -99}},
        {"TestProgressDialog ctrl untilaborted\nclick 1666", {IDCANCEL, -99, 1, -99}},
        {"TestProgressDialog ctrl untilaborted\nkey Escape", {IDCANCEL, -99, 1, -99}},
        {"TestProgressDialog thread untilaborted\nkey Escape", {IDCANCEL, -99, 1, -99}},
        {"TestProgressDialog thread untilaborted\nclose", {IDCANCEL, -99, 1, -99}},
        {"TestProgressDialog ctrl untilaborted\nclose", {IDCANCEL, -99, 1, -99}},
        // No work: the dialog waits for Cancel; no worker ran.
        {"TestProgressDialog ctrl none\nclick 1666", {IDCANCEL, -1, 0, -99}},
        // A work that raises the abort flag itself still ends with IDOK.
        {"TestProgressDialog thread selfabort", {IDOK, -99, 1, -99}},
        {"TestProgressDialog ctrl selfabort", {IDOK, -99, 1, -99}},
    };
    std::string script;
    for (const auto& c : cases) script += std::string(c.lines) + "\n";
    std::string out, err;
    EXPECT_TRUE(RunHost(script, &out, &err)) << out << err;
    EXPECT_EQ(out.find("script:"), std::string::npos) << out;

    std::vector<Outcome> seen;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        Outcome o;
        if (std::sscanf(line.c_str(), "dialog %d bar %d returned %d ticks %d", &o.result, &o.bar, &o.returned,
                        &o.ticks) == 4)
            seen.push_back(o);
    }
    ASSERT_EQ(seen.size(), std::size(cases)) << out;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(cases[i].lines);
        const Outcome& e = cases[i].expected;
        EXPECT_EQ(seen[i].result, e.result);
        if (e.bar != -99) {
            EXPECT_EQ(seen[i].bar, e.bar);
        }
        EXPECT_EQ(seen[i].returned, e.returned);
        if (e.ticks != -99) {
            EXPECT_EQ(seen[i].ticks, e.ticks);
        }
    }
}

// Drags in the browser's tree move and delete operations: after each step the operations list must be in the
// tree's order, or projects are computed wrongly.
TEST(HostOperationsTree, ScriptedDragsKeepTheOperationsListInTheTreesOrder)
{
    const struct {
        const char* lines;
        const char* report; // null: the lines print no report
    } steps[] = {
        {"TestOperationsTree open\ndrag 6001 Root/P1/C Root/P1/A", "list P1 A C B P2 D | tree P1 A C B P2 D"},
        {"TestOperationsTree close\nTestOperationsTree open\ndrag 6001 Root/P1/C Root/P1",
         "list P1 C A B P2 D | tree P1 C A B P2 D"},
        {"TestOperationsTree close\nTestOperationsTree open\ndrag 6001 Root/P1/B outside\nanswer yes",
         "list P1 A C P2 D | tree P1 A C P2 D | slot B | hints 1"},
        {"drag 6001 Root/P2 Root", "list P2 D P1 A C | tree P2 D P1 A C | slot B | hints 1"},
        {"drag 6001 Root/P1 Root/P2", "list P2 D P1 A C | tree P2 D P1 A C | slot B | hints 1"},
        {"drag 6001 Root/P2 Root/P1", "list P1 A C P2 D | tree P1 A C P2 D | slot B | hints 1"},
        {"drag 6001 Root/P1/C Root/P2/D\ndrag 6001 Root Root/P2\ndrag 6001 Root/P1/A Root/P2",
         "list P1 A C P2 D | tree P1 A C P2 D | slot B | hints 1"},
        {"drag 6001 Root/P2/D outside\nanswer no", "list P1 A C P2 D | tree P1 A C P2 D | slot B | hints 1"},
        {"drag 6001 Root/P1 outside\nanswer yes", "list P2 D | tree P2 D | slot P1 | hints 2"},
    };
    std::string script;
    for (const auto& s : steps) script += std::string(s.lines) + "\nTestOperationsTree report\n";
    script += "TestOperationsTree close\n";
    std::string out, err;
    EXPECT_TRUE(RunHost(script, &out, &err)) << out << err;
    EXPECT_EQ(out.find("script:"), std::string::npos) << out;
    std::vector<std::string> reports;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("list", 0) == 0) reports.push_back(line);
    ASSERT_EQ(reports.size(), std::size(steps)) << out;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(steps[i].lines);
        EXPECT_EQ(reports[i].substr(0, std::strlen(steps[i].report)), steps[i].report);
    }
    EXPECT_NE(out.find("message: Okay to Delete ?"), std::string::npos) << out;
}

} // namespace

#endif
