// The host bridge end to end: kestrova-host runs scripts with the database
// probe registered (its own registry), and the probe's lines are read back:
// the import of every kind of host object, a model selection pushed to the
// host, the frame transform against numpy, and the phantom box through
// undo, zooming, saving and opening.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "database/probe_session.h"

#if defined(KESTROVA_HOST_PROGRAM) && defined(KESTROVA_DATABASE_PROBE)

using namespace probe_session;

namespace {

// A tetrahedron as ASCII STL.
void writeTetrahedron(const std::string& path)
{
    const double v[4][3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    std::ofstream out(path);
    out << "solid tetra\n";
    for (const auto& f : faces) {
        out << "facet normal 0 0 0\nouter loop\n";
        for (int k : f) out << "vertex " << v[k][0] << " " << v[k][1] << " " << v[k][2] << "\n";
        out << "endloop\nendfacet\n";
    }
    out << "endsolid tetra\n";
}

} // namespace

TEST_F(ProbeSession, EveryKindOfHostObjectBecomesModelObjectsWithLinks)
{
    writeTetrahedron(file("tetra.stl"));
    const HostRun run = host("Line 0 0 0 3 4 0\n"
                             "Polyline 0 0 0 1 0 0 1 1 0\n"
                             "Circle 5 5 0 2\n"
                             "Arc 0 0 0 1 0 90\n"
                             "Curve 0 0 0 1 2 0 3 -1 0 4 1 0 6 0 0\n"
                             "Point 1 2 3\n"
                             "Box 0 0 0 1 1 1\n"
                             "PlaneSrf 0 0 1 1\n"
                             "Import \"" +
                             file("tetra.stl") +
                             "\"\n"
                             "DbLoad\n"
                             "DbList\n"
                             "DbFind 8\n"
                             "DbFind 6\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(linesStarting(run.out, "DbLoad:"), std::vector<std::string>{"DbLoad: 9 host objects, 9 model objects"});
    const std::vector<std::string> models = {
        "curve 0 MRhinoCurve \"Line 1\" state 2 hidden 0 part 0 host 1",
        "curve 1 MRhinoCurve \"Polyline 2\" state 2 hidden 0 part 0 host 2",
        "curve 2 MRhinoCurve \"Circle 3\" state 2 hidden 0 part 0 host 3",
        "curve 3 MRhinoCurve \"Arc 4\" state 2 hidden 0 part 0 host 4",
        "curve 4 MRhinoCurve \"Curve 5\" state 2 hidden 0 part 0 host 5",
        "curve 5 MRhinoCurve \"Point 6\" state 2 hidden 0 part 0 host 6",
        "surface 0 MRhinoSurface \"Mesh 7\" state 2 hidden 0 part 0 host 7",
        "surface 1 MRhinoSurface \"Subtract 8\" state 2 hidden 0 part 0 host 8",
        "surface 2 MRhinoSurface \"Mesh 9\" state 2 hidden 0 part 0 host 9",
    };
    std::vector<std::string> listed = linesStarting(run.out, "curve ");
    for (const std::string& line : linesStarting(run.out, "surface ")) listed.push_back(line);
    EXPECT_EQ(listed, models);
    struct Host {
        int serial;
        std::string kind, link;
    } hosts[] = {{1, "curve", "0,1,8"}, {2, "curve", "1,1,8"},        {3, "curve", "2,1,8"},
                 {4, "curve", "3,1,8"}, {5, "curve", "4,1,8"},        {6, "point", "5,1,8"},
                 {7, "mesh", "0,1,16"}, {8, "polysurface", "1,1,16"}, {9, "mesh", "2,1,16"}};
    const std::vector<std::string> hostLines = linesStarting(run.out, "host ");
    ASSERT_EQ(hostLines.size(), std::size(hosts));
    for (std::size_t i = 0; i < hostLines.size(); ++i) {
        SCOPED_TRACE(hostLines[i]);
        EXPECT_EQ(hostLines[i].rfind("host " + std::to_string(hosts[i].serial) + " " + hosts[i].kind + " link " +
                                         hosts[i].link + " selected 0 highlighted 0",
                                     0),
                  0u);
    }
    EXPECT_EQ(numbersAfter(hostLines[0], "ends"), (std::vector<double>{0, 0, 0, 3, 4, 0}));
    EXPECT_EQ(linesStarting(run.out, "DbFind:"),
              (std::vector<std::string>{"DbFind: host 8 gives surface 1", "DbFind: host 6 gives curve 5"}));
}

TEST_F(ProbeSession, AModelSelectionPushedToTheHostSelectsAndHighlights)
{
    const HostRun run = host("Line 0 0 0 1 0 0\n"
                             "Line 0 1 0 1 1 0\n"
                             "Line 0 2 0 1 2 0\n"
                             "PlaneSrf 0 0 1 1\n"
                             "DbLoad\n"
                             "Echo -- select 0 2\n"
                             "DbSelect curves 0 2\n"
                             "DbList\n"
                             "Echo -- select 2\n"
                             "DbSelect curves 2\n"
                             "DbSelect surfaces 0\n"
                             "DbHighlight off curves 2\n"
                             "DbList\n"
                             "Echo -- the host's own selection\n"
                             "Sel 2\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::string> lines = linesOf(run.out);
    const auto section = [&](const std::string& from, const std::string& to) {
        std::vector<std::string> events, hosts;
        bool in = false;
        for (const std::string& line : lines) {
            if (line == from)
                in = true;
            else if (line == to)
                in = false;
            else if (in && line.rfind("event ", 0) == 0)
                events.push_back(line);
            else if (in && line.rfind("host ", 0) == 0)
                hosts.push_back(line.substr(0, line.find(" ends")));
        }
        return std::make_pair(events, hosts);
    };
    const auto first = section("-- select 0 2", "-- select 2");
    EXPECT_EQ(first.first, (std::vector<std::string>{"event select 1 in host", "event select 3 in host"}));
    EXPECT_EQ(first.second, (std::vector<std::string>{"host 1 curve link 0,1,8 selected 2 highlighted 1",
                                                      "host 2 curve link 1,1,8 selected 0 highlighted 0",
                                                      "host 3 curve link 2,1,8 selected 2 highlighted 1",
                                                      "host 4 polysurface link 0,1,16 selected 0 highlighted 0"}));
    const auto second = section("-- select 2", "-- the host's own selection");
    EXPECT_EQ(second.first, (std::vector<std::string>{"event deselect 1 in host", "event select 4 in host"}));
    EXPECT_EQ(second.second, (std::vector<std::string>{"host 1 curve link 0,1,8 selected 0 highlighted 0",
                                                       "host 2 curve link 1,1,8 selected 0 highlighted 0",
                                                       "host 3 curve link 2,1,8 selected 2 highlighted 0",
                                                       "host 4 polysurface link 0,1,16 selected 2 highlighted 1"}));
    EXPECT_EQ(linesStarting(run.out, "DbSelect:"),
              (std::vector<std::string>{"DbSelect: left 0 stayed 0 added 2", "DbSelect: left 1 stayed 1 added 0",
                                        "DbSelect: left 0 stayed 0 added 1"}));
    const auto own = section("-- the host's own selection", "");
    EXPECT_EQ(own.first, std::vector<std::string>{"event select 2"}) << "no flag when the user selects";
}

TEST_F(ProbeSession, AFrameMovesTheHostLinesBothWaysAsNumpyDoes)
{
    // A frame turned 40 degrees about (1, 2, 2) / 3 and moved to (5, -2, 7).
    const double angle = 40.0 * 3.14159265358979323846 / 180.0, c = std::cos(angle), s = std::sin(angle);
    const double u[3] = {1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0};
    double rotation[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double cross = i == j ? 0.0 : ((j == (i + 1) % 3) ? -u[(i + 2) % 3] : u[(i + 1) % 3]);
            rotation[i][j] = (i == j ? c : 0.0) + (1.0 - c) * u[i] * u[j] + s * cross;
        }
    std::ostringstream frame;
    frame.precision(17);
    frame << "5 -2 7";
    // The frame's axes are the rotation's columns, written as rows.
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 3; ++k) frame << " " << rotation[k][axis];
    const std::string ends[2] = {"1 0 0 3 2 3", "-1 2 0.5 4 -3 2"};
    const HostRun run = host("Line " + ends[0] + "\nLine " + ends[1] +
                             "\nDbLoad\n"
                             "DbFrame curves 0 1 " +
                             frame.str() +
                             "\n"
                             "DbFrame curves 1 0 " +
                             frame.str() + "\nDbList\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    // The transformed lines replaced the first two, in order.
    const std::vector<std::string> hostLines = linesStarting(run.out, "host ");
    ASSERT_EQ(hostLines.size(), 2u) << run.out;
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(hostLines[k]);
        EXPECT_EQ(hostLines[k].rfind("host " + std::to_string(3 + k) + " curve link " + std::to_string(k) + ",1,8", 0),
                  0u);
        const std::string reference = file("numpy.txt");
        const std::string command = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/frame_transform.py " +
                                    std::string(k == 0 ? "1 " : "0 ") + frame.str() + " " + ends[k] + " > \"" +
                                    reference + "\"";
        const int status = std::system(command.c_str());
        if (WIFEXITED(status) && WEXITSTATUS(status) == 1) GTEST_SKIP() << "python3 with numpy is missing";
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::istringstream expected(readText(reference));
        const std::vector<double> got = numbersAfter(hostLines[k], "ends");
        ASSERT_EQ(got.size(), 6u);
        for (double g : got) {
            double want = 0.0;
            ASSERT_TRUE(expected >> want);
            EXPECT_NEAR(g, want, 1e-12);
        }
    }
}

TEST_F(ProbeSession, ThePhantomBoxStaysOutOfUndoAndFilesButFramesTheViews)
{
    const HostRun run = host("Line 0 0 0 1 0 0\n"
                             "DbPhantom 0 0 0 1 1 1\n"
                             "DbPhantom -10 -5 0 10 5 2\n"
                             "Echo -- two phantoms asked for\n"
                             "DbList\n"
                             "Undo\n"
                             "Echo -- after undo\n"
                             "DbList\n"
                             "DbUndoRecording off\n"
                             "DbPhantom -10 -5 0 10 5 2\n"
                             "DbUndoRecording on\n"
                             "Zoom extents\n"
                             "DbView Top\n"
                             "Point 3 3 3\n"
                             "SaveAs \"" +
                             file("saved.kdoc") +
                             "\"\n"
                             "Open \"" +
                             file("saved.kdoc") +
                             "\"\n"
                             "Echo -- reopened\n"
                             "DbList\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(linesStarting(run.out, "DbPhantom:"),
              (std::vector<std::string>{"DbPhantom: host 2, undo recording on", "DbPhantom: host 3, undo recording on",
                                        "DbPhantom: host 4, undo recording off"}));
    const std::vector<std::string> hosts = linesStarting(run.out, "host ");
    EXPECT_EQ(hosts, (std::vector<std::string>{
                         "host 1 curve link none selected 0 highlighted 0 ends 0 0 0 1 0 0",
                         "host 3 phantom box -10 -5 0 10 5 2",
                         "host 3 phantom box -10 -5 0 10 5 2",
                         "host 1 point link none selected 0 highlighted 0",
                     }))
        << "one phantom with the last box; undo took the line, not the phantom; the reopened file holds no "
           "phantom";
    const std::vector<std::string> view = linesStarting(run.out, "DbView Top:");
    ASSERT_EQ(view.size(), 1u);
    const std::vector<double> box = numbersAfter(view[0], "phantom");
    const std::vector<double> screen = numbersAfter(view[0], "screen");
    ASSERT_EQ(box.size(), 4u) << view[0];
    ASSERT_EQ(screen.size(), 4u) << view[0];
    const double x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3];
    const double left = screen[0], top = screen[1], right = screen[2], bottom = screen[3];
    EXPECT_GE(x0, left);
    EXPECT_LE(x1, right);
    EXPECT_GE(y0, std::min(top, bottom));
    EXPECT_LE(y1, std::max(top, bottom));
    EXPECT_GT(x1 - x0, 0.8 * (right - left)) << "the box fills the view's width";
    EXPECT_NEAR((x0 + x1) / 2, (left + right) / 2, 1e-6) << "centred";
    EXPECT_NEAR((y0 + y1) / 2, (top + bottom) / 2, 1e-6) << "centred";
}

#endif
