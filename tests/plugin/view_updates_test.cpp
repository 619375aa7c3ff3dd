// The views' redraws and the display mesh's trips to OpenGL, counted in the
// host program with the plug-in loaded under its own id (and its probe
// commands) for what a user does: a Generate of a workspace, of a puff on it,
// the puff's regeneration from its tree item, and an undo. Whatever hints each
// step broadcasts ask every view for one redraw, served by the one redraw
// after the step; and each array of the display mesh goes to OpenGL once per
// change of it, for all four views together. An extra redraw or an extra copy
// fails here.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rhino/CRhinoView.h"
#include "tests/host_session.h"

#if defined(KESTROVA_HOST_PROGRAM) && defined(KESTROVA_DOCUMENT_PROBE)

namespace {

const char* const kestrovaIdText = "900B004D-582D-44B7-A17E-E9DC3504DCF0";

// What "DocProbe draws" printed: the redraws of each view, then how often each array went to OpenGL.
struct Counts {
    std::map<std::string, int> redraws; // by view name
    std::array<int, 6> sent{};          // vertices, normals, colours, indices, grid nodes, lattice
};

// Every "DocProbe draws" of the run's output, in order: its "draws" lines, closed by its "sent" line.
std::vector<Counts> ReadCounts(const kestrova_test::HostRun& run)
{
    std::vector<Counts> all;
    Counts current;
    for (const std::string& line : run.Lines({"draws ", "sent "})) {
        std::istringstream in(line);
        std::string word, name;
        in >> word;
        if (word == "draws") {
            in >> name >> current.redraws[name];
            continue;
        }
        for (int& value : current.sent) in >> name >> value;
        all.push_back(current);
        current = {};
    }
    return all;
}

class ViewUpdates : public kestrova_test::HostSession {
protected:
    ViewUpdates() : HostSession(kestrovaIdText, KESTROVA_DOCUMENT_PROBE, "kestrova-updates", Display::Own) {}
    void SetUp() override
    {
        if (!CRhinoView::HaveDisplay()) GTEST_SKIP() << "no X display; run the tests under xvfb-run -a";
        HostSession::SetUp();
    }
};

TEST_F(ViewUpdates, EachStepRedrawsEveryViewOnceAndSendsOnlyTheArraysItChanged)
{
    // Two views shaded (the mesh's triangles), two wire (the lattice over the mesh's positions). The counts are
    // printed before and after each Generate, with its sheet open. The circle is object 3 (the project's phantom
    // box is 2).
    const std::string script = "New\nOptions units mm\nKestrova\nDisplay Perspective shaded\nDisplay Front shaded\n"
                               "window \"Kestrova Browser\"\nclick 33001\nwindow \" Project Setup \"\n"
                               "set 6002 10\nset 6003 20\nset 6004 2\n"
                               "DocProbe draws\nclick Generate\nDocProbe draws\n"
                               "Circle 10 5 0 3\n"
                               "window \"Kestrova Browser\"\nclick 33285\nwindow \" Puffing Operation\"\n"
                               "set 1000 Puff\nclick 1680\npick 3\n"
                               "DocProbe draws\nclick Generate\nDocProbe draws\n"
                               "window \"Kestrova Browser\"\n"
                               "mouse 6001 rdown \"Projects/ Project Setup /Puff\"\n"
                               "mouse 6001 rup \"Projects/ Project Setup /Puff\"\nmenu \"Generate\"\n"
                               "DocProbe draws\n"
                               "Undo\n"
                               "DocProbe draws\n";
    const kestrova_test::HostRun run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<Counts> counts = ReadCounts(run);
    ASSERT_EQ(counts.size(), 6u) << run.out;

    struct Step {
        const char* what;
        int from, to;            // the counts before and after it
        int redraws;             // of every view
        bool atMost;             // the redraws at most that many
        std::array<int, 6> sent; // vertices, normals, colours, indices, grid nodes, lattice
    };
    const Step steps[] = {
        // Everything the first time: the triangles for the shaded views, the lattice for the wire ones.
        {"the workspace's Generate", 0, 1, 1, false, {1, 1, 1, 1, 0, 1}},
        // Drawn, then picked: the pick's redraw (the curve selected); nothing sent.
        {"a circle drawn and picked", 1, 2, 1, false, {0, 0, 0, 0, 0, 0}},
        // The puff's heights and normals; one colour everywhere as before, the same triangles and lattice.
        {"the puff's Generate", 2, 3, 1, false, {1, 1, 0, 0, 0, 0}},
        // Computed again to the same heights: the project's grid as it was, so nothing is built or sent.
        {"the puff regenerated", 3, 4, 1, false, {0, 0, 0, 0, 0, 0}},
        // Undo takes the puff back, the last step: the project flat again, its heights and normals sent once; the
        // same colours, triangles and lattice.
        {"the puff undone", 4, 5, 1, true, {1, 1, 0, 0, 0, 0}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const Counts& before = counts[size_t(step.from)];
        const Counts& after = counts[size_t(step.to)];
        ASSERT_EQ(after.redraws.size(), 4u) << run.out;
        for (const auto& [view, redraws] : after.redraws) {
            const int made = redraws - before.redraws.at(view);
            if (step.atMost)
                EXPECT_LE(made, step.redraws) << view;
            else
                EXPECT_EQ(made, step.redraws) << view;
        }
        for (int a = 0; a < 6; ++a) EXPECT_EQ(after.sent[a] - before.sent[a], step.sent[a]) << "array " << a;
    }
}

} // namespace

#endif
