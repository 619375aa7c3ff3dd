// The host bridge end to end: kestrova-host runs scripts with the database
// probe registered (its own registry), and the probe's lines are read back:
// the import of every kind of host object, a model selection pushed to the
// host, the frame transform against numpy, and the phantom box through
// undo, zooming, saving and opening.

#include "database/probe_session.h"

#if defined(KESTROVA_HOST_PROGRAM) && defined(KESTROVA_DATABASE_PROBE)

using namespace probe_test;

// The script creates one object per command, loads them into the model, and the test compares
// three views of the result: the model list, the host list with its links, and the answers of
// DbFind. Serials follow creation order, so the expected lines depend on the position of each
// command in the script.
TEST_F(ProbeSession, EveryKindOfHostObjectBecomesModelObjectsWithLinks)
{
    // The file must exist before the host starts, because the script's Import command reads it
    // during the run.
    writeTetrahedron(file("tetra.stl"));
    const HostRun run = Host("Line 0 0 0 3 4 0\n"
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
    // Curves and surfaces are numbered separately from 0 while the host serial runs through both.
    // Host 8 follows six curves and one surface, so it is surface 1. The point counts as a curve
    // here and takes index 5.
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
    // The space in the prefix keeps lines that begin with "curves" out. Curves are gathered first
    // and surfaces appended, which gives the order of the expected list wherever the two groups
    // stand in the output.
    std::vector<std::string> listed = linesStarting(run.out, "curve ");
    for (const std::string& line : linesStarting(run.out, "surface ")) listed.push_back(line);
    EXPECT_EQ(listed, models);
    // The first number of a link is the model index from the list above; the last is 8 for objects
    // held as curves and 16 for those held as surfaces. Host 6 has the kind "point" but the link
    // 5,1,8, as it is curve 5.
    struct Host {
        int serial;
        std::string kind, link;
    } hosts[] = {{1, "curve", "0,1,8"}, {2, "curve", "1,1,8"},        {3, "curve", "2,1,8"},
                 {4, "curve", "3,1,8"}, {5, "curve", "4,1,8"},        {6, "point", "5,1,8"},
                 {7, "mesh", "0,1,16"}, {8, "polysurface", "1,1,16"}, {9, "mesh", "2,1,16"}};
    const std::vector<std::string> hostLines = linesStarting(run.out, "host ");
    // This has to stop the test, since the loop below uses the index of a host line to read the
    // fixed table, and an extra line would read past its end.
    ASSERT_EQ(hostLines.size(), std::size(hosts));
    for (std::size_t i = 0; i < hostLines.size(); ++i) {
        SCOPED_TRACE(hostLines[i]);
        // Searching backwards from position 0 can match just at the start, so this compares a
        // prefix. What follows it differs by kind, such as the end points of a curve, and is left
        // out.
        EXPECT_EQ(hostLines[i].rfind("host " + std::to_string(hosts[i].serial) + " " + hosts[i].kind + " link " +
                                         hosts[i].link + " selected 0 highlighted 0",
                                     0),
                  0u);
    }
    // The whole coordinates 3 and 4 survive printing and parsing exactly, so the values can be
    // compared without a tolerance.
    EXPECT_EQ(numbersAfter(hostLines[0], "ends"), (std::vector<double>{0, 0, 0, 3, 4, 0}));
    EXPECT_EQ(linesStarting(run.out, "DbFind:"),
              (std::vector<std::string>{"DbFind: host 8 gives surface 1", "DbFind: host 6 gives curve 5"}));
}

// Echo lines cut the output into sections, so that each event and host line can be tied to the
// selection command that caused it.
TEST_F(ProbeSession, AModelSelectionPushedToTheHostSelectsAndHighlights)
{
    // The lines become curves 0 to 2 on hosts 1 to 3, and the plane becomes surface 0 on host 4.
    // The second curve selection overlaps the first in curve 2, which shows that a new selection
    // is applied as a difference. Highlighting is then switched off for curve 2 alone, to part it
    // from selection.
    const HostRun run = Host("Line 0 0 0 1 0 0\n"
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
    // Collects the event lines and host lines between two markers, in output order. Markers are
    // compared as whole lines, so "-- select 2" is not mistaken for "-- select 0 2". Host lines
    // are cut before " ends"; a line without that word, as for the polysurface, stays whole
    // because substr accepts npos as a length.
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
    // Curves 0 and 2 are hosts 1 and 3. The words "in host" mark events raised while the probe
    // itself changes the selection, in contrast to the last section.
    EXPECT_EQ(first.first, (std::vector<std::string>{"event select 1 in host", "event select 3 in host"}));
    EXPECT_EQ(first.second, (std::vector<std::string>{"host 1 curve link 0,1,8 selected 2 highlighted 1",
                                                      "host 2 curve link 1,1,8 selected 0 highlighted 0",
                                                      "host 3 curve link 2,1,8 selected 2 highlighted 1",
                                                      "host 4 polysurface link 0,1,16 selected 0 highlighted 0"}));
    const auto second = section("-- select 2", "-- the host's own selection");
    // Host 3 is in both the old and the new curve selection, so it raises no event. Host 1 leaves,
    // and host 4 joins through the separate surface selection.
    EXPECT_EQ(second.first, (std::vector<std::string>{"event deselect 1 in host", "event select 4 in host"}));
    // Host 3 stays selected after its highlight is switched off, so the two states are kept apart.
    // It also stays selected after the surface command, which therefore does not clear the curves.
    EXPECT_EQ(second.second, (std::vector<std::string>{"host 1 curve link 0,1,8 selected 0 highlighted 0",
                                                       "host 2 curve link 1,1,8 selected 0 highlighted 0",
                                                       "host 3 curve link 2,1,8 selected 2 highlighted 0",
                                                       "host 4 polysurface link 0,1,16 selected 2 highlighted 1"}));
    // One line per DbSelect. The second goes from curves {0, 2} to {2}: one left, one stayed, none
    // added. The third counts surfaces on their own, so the curve still selected does not show up
    // as left or stayed.
    EXPECT_EQ(linesStarting(run.out, "DbSelect:"),
              (std::vector<std::string>{"DbSelect: left 0 stayed 0 added 2", "DbSelect: left 1 stayed 1 added 0",
                                        "DbSelect: left 0 stayed 0 added 1"}));
    const auto own = section("-- the host's own selection", "");
    // Sel is the host's own command, so its event must come without "in host"; otherwise a user's
    // selection could not be told from one pushed by the model.
    EXPECT_EQ(own.first, std::vector<std::string>{"event select 2"}) << "no flag when the user selects";
}

// Two lines are moved through the same frame in opposite directions, and the resulting end points
// are compared with those of a separate numpy script fed the same text.
TEST_F(ProbeSession, AFrameMovesTheHostLinesBothWaysAsNumpyDoes)
{
    // A frame turned 40 degrees about (1, 2, 2) / 3 and moved to (5, -2, 7).
    const double angle = 40.0 * 3.14159265358979323846 / 180.0, c = std::cos(angle), s = std::sin(angle);
    // The squares add up to 1/9 + 4/9 + 4/9 = 1. The rotation formula below needs a unit axis, or
    // the frame's axes would not be orthonormal.
    const double u[3] = {1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0};
    double rotation[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Entry of the cross-product matrix of u: zero on the diagonal, minus the remaining
            // component where j follows i cyclically, plus it otherwise. For i = 0, j = 1 it is
            // -u[2]; for i = 0, j = 2 it is u[1].
            const double cross = i == j ? 0.0 : ((j == (i + 1) % 3) ? -u[(i + 2) % 3] : u[(i + 1) % 3]);
            // Rodrigues' formula: cosine on the diagonal, the outer product of the axis scaled by
            // 1 - c, and the cross-product matrix scaled by s. For entry 0,0 this gives 0.7660 +
            // 0.2340 / 9, about 0.7920.
            rotation[i][j] = (i == j ? c : 0.0) + (1.0 - c) * u[i] * u[j] + s * cross;
        }
    std::ostringstream frame;
    // Seventeen significant digits carry a double through text without loss. The default of six
    // would leave the axes orthonormal to about six digits, far too coarse for the 1e-12 tolerance
    // below.
    frame.precision(17);
    frame << "5 -2 7";
    // The frame's axes are the rotation's columns, written as rows.
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 3; ++k) frame << " " << rotation[k][axis];
    // Kept as text so that the host command and the numpy command get identical end points.
    const std::string ends[2] = {"1 0 0 3 2 3", "-1 2 0.5 4 -3 2"};
    // The first number after "curves" picks the curve and the second the direction, 1 for the
    // first line and 0 for the second. The numpy command below passes the same direction flags.
    const HostRun run = Host("Line " + ends[0] + "\nLine " + ends[1] +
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
        // The moved lines are new host objects with serials 3 and 4, yet keep the model links 0
        // and 1 of the lines they replaced.
        EXPECT_EQ(hostLines[k].rfind("host " + std::to_string(3 + k) + " curve link " + std::to_string(k) + ",1,8", 0),
                  0u);
        // Both passes use the same file; the shell's redirection truncates it, so no numbers
        // remain from the first pass.
        const std::string reference = file("numpy.txt");
        const std::string command = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/frame_transform.py " +
                                    std::string(k == 0 ? "1 " : "0 ") + frame.str() + " " + ends[k] + " > \"" +
                                    reference + "\"";
        const int status = std::system(command.c_str());
        // The skip must be tested before the assertion below, which would turn exit status 1 into
        // a failure. WEXITSTATUS has a meaning just for a process that ended normally, hence
        // WIFEXITED first. GTEST_SKIP returns from the test body, so no further line is compared.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 1) GTEST_SKIP() << "python3 with numpy is missing";
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::istringstream expected(ReadText(reference));
        const std::vector<double> got = numbersAfter(hostLines[k], "ends");
        ASSERT_EQ(got.size(), 6u);
        for (double g : got) {
            double want = 0.0;
            // Reads the script's numbers in step with the host's six coordinates, and fails if the
            // script printed too few.
            ASSERT_TRUE(expected >> want);
            EXPECT_NEAR(g, want, 1e-12);
        }
    }
}

// One script covers the phantom's whole life: replacement by a newer box, undo, zooming, and a
// save and reopen. The three DbList calls give the host lines that are compared together below.
TEST_F(ProbeSession, ThePhantomBoxStaysOutOfUndoAndFilesButFramesTheViews)
{
    // Undo has removed the line before the zoom, and the point is added after DbView, so the
    // phantom is the one object the zoom can frame. The point then gives the saved file something
    // to show on reopening.
    const HostRun run = Host("Line 0 0 0 1 0 0\n"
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
    // Each call yields a new serial even when the box is the same as before, as with hosts 3 and
    // 4.
    EXPECT_EQ(linesStarting(run.out, "DbPhantom:"),
              (std::vector<std::string>{"DbPhantom: host 2, undo recording on", "DbPhantom: host 3, undo recording on",
                                        "DbPhantom: host 4, undo recording off"}));
    const std::vector<std::string> hosts = linesStarting(run.out, "host ");
    // The first DbList gives the line and the phantom, the second the phantom alone, the third the
    // point alone. The first box, host 2, is already gone from the first list because the second
    // replaced it.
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
    // Reading stops at the first word that is not a number, so the two groups of four can share
    // one line.
    const std::vector<double> box = numbersAfter(view[0], "phantom");
    const std::vector<double> screen = numbersAfter(view[0], "screen");
    ASSERT_EQ(box.size(), 4u) << view[0];
    ASSERT_EQ(screen.size(), 4u) << view[0];
    const double x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3];
    const double left = screen[0], top = screen[1], right = screen[2], bottom = screen[3];
    EXPECT_GE(x0, left);
    EXPECT_LE(x1, right);
    // The smaller and larger of top and bottom are taken, so the check holds whether screen y
    // grows downwards or upwards.
    EXPECT_GE(y0, std::min(top, bottom));
    EXPECT_LE(y1, std::max(top, bottom));
    // The box is 20 wide and 10 deep, seen from the top. In a view 1000 units wide it must cover
    // more than 800, which leaves room for a margin but rejects a zoom that missed the phantom.
    EXPECT_GT(x1 - x0, 0.8 * (right - left)) << "the box fills the view's width";
    EXPECT_NEAR((x0 + x1) / 2, (left + right) / 2, 1e-6) << "centred";
    EXPECT_NEAR((y0 + y1) / 2, (top + bottom) / 2, 1e-6) << "centred";
}


// ---- Export and the list file ----

namespace {

// A region file of the traces: points "x,y,z", arc middle points followed by ", 1".
void writeRegionFile(const std::string& path, const std::vector<std::vector<std::string>>& traces)
{
    // Binary mode keeps the line ends written below as exactly one carriage return and one line
    // feed.
    std::ofstream out(path, std::ios::binary);
    out << "VERSION 2.0\r\n";
    for (const auto& trace : traces) {
        out << "REGION START\r\n";
        for (const std::string& point : trace) out << point << "\r\n";
        out << "REGION END\r\n";
    }
}

// The output of a tool script of tests/tools; "(failed)" added when it fails.
std::string runTool(const std::string& arguments)
{
    std::string out;
    // Error output is merged into the pipe, so a Python traceback appears in the text of a failed
    // comparison.
    FILE* pipe = popen(("/usr/bin/python3 " KESTROVA_TEST_TOOLS "/" + arguments + " 2>&1").c_str(), "r");
    if (!pipe) return "cannot run";
    // A line longer than the buffer arrives in several pieces, which the appending joins again.
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    // pclose gives the wait status, which is zero for a normal exit with code 0. The added word
    // makes an exact comparison fail even if the script printed the expected text before it
    // failed.
    return pclose(pipe) == 0 ? out : out + "(failed)";
}

} // namespace

TEST_F(ProbeSession, TracedCurvesExportedByTheirShape)
{
    // In order: a point, a line, an arc, a closed circle, a polyline, two mixed traces, and a
    // trace whose arc point lies on the straight line between its ends. That last one has no
    // circle through its three points.
    writeRegionFile(file("traces.zrn"),
                    {{"1.000000,2.000000,3.000000"},
                     {"0.000000,0.000000,0.000000", "3.000000,4.000000,0.000000"},
                     {"2.000000,0.000000,0.000000", "0.500000,1.700000,0.000000, 1", "-1.200000,0.300000,0.000000"},
                     {"7.000000,5.000000,0.000000", "5.000000,7.000000,0.000000, 1", "3.000000,5.000000,0.000000, 1",
                      "7.000000,5.000000,0.000000"},
                     {"0.000000,0.000000,0.000000", "1.000000,0.000000,0.000000", "1.000000,1.000000,0.000000",
                      "0.000000,1.000000,0.000000"},
                     {"0.000000,0.000000,0.000000", "2.000000,0.000000,0.000000", "3.000000,1.000000,0.000000, 1",
                      "4.000000,0.000000,0.000000", "5.000000,0.000000,0.000000", "6.000000,1.000000,0.000000"},
                     {"0.000000,0.000000,0.000000", "1.000000,1.000000,0.000000, 1", "2.000000,0.000000,0.000000",
                      "3.000000,0.000000,0.000000"},
                     {"0.000000,0.000000,0.000000", "1.000000,0.000000,0.000000, 1", "2.000000,0.000000,0.000000"}});
    const HostRun run = Host("DbExport curves \"" + file("traces.zrn") + "\"\nList\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    // The straight "arc" is counted among the eight curves but not added, and the answer is still
    // true.
    EXPECT_EQ(linesStarting(run.out, "DbExport:"),
              std::vector<std::string>{"DbExport: 8 curves, 7 added, answer true"});
    // Shape comes from the pattern of points and arc flags, not from the geometry: curve 7 gets
    // 256 like the true arc of curve 2, although it cannot be built. Both mixed traces get 0.
    EXPECT_EQ(linesStarting(run.out, "curve "),
              (std::vector<std::string>{"curve 0 shape 32", "curve 1 shape 64", "curve 2 shape 256",
                                        "curve 3 shape 512", "curve 4 shape 128", "curve 5 shape 0",
                                        "curve 6 shape 0", "curve 7 shape 256"}));
    const std::vector<std::string> ids = linesStarting(run.out, "id ");
    ASSERT_EQ(ids.size(), 7u) << run.out;
    // Mixed traces are split where arcs begin and end. In curve 5, (2,0), (3,1), (4,0) form a half
    // circle about (3,0) with radius 1; the single segment before it becomes a line, and the two
    // after it join into one polyline.
    const std::string expected[] = {
        "id 0 -> host 1 point 1 2 3",
        "id 1 -> host 2 line 0 0 0 > 3 4 0",
        "id 2 -> host 3 arc centre ",
        "id 3 -> host 4 circle centre 5 5 0 radius 2",
        "id 4 -> host 5 polyline 0 0 0, 1 0 0, 1 1 0, 0 1 0",
        "id 5 -> host 6 polycurve [line 0 0 0 > 2 0 0; arc centre 3 0 0 radius 1 angle 3.141592654; polyline 4 0 0, "
        "5 0 0, 6 1 0]",
        "id 6 -> host 7 polycurve [arc centre 1 0 0 radius 1 angle 3.141592654; polyline 2 0 0, 3 0 0]",
    };
    for (std::size_t k = 0; k < ids.size(); ++k) {
        // The arc's centre is not a round number, so just the start of its line is compared here
        // and its values are checked with a tolerance below.
        if (k == 2)
            EXPECT_EQ(ids[k].rfind(expected[k], 0), 0u) << ids[k];
        else
            EXPECT_EQ(ids[k], expected[k]);
    }
    // The arc's centre and radius against the circumcircle of its three points.
    const double ax = 2, ay = 0, bx = 0.5, by = 1.7, cx = -1.2, cy = 0.3;
    // Four times the signed area of the triangle, here 9.98. It is zero for three points on one
    // line, so the divisions below rely on the points chosen.
    const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    // With these points the centre comes to about (0.3949, 0.0955) and the radius to about 1.608.
    const double ux = ((ax * ax + ay * ay) * (by - cy) + (bx * bx + by * by) * (cy - ay) + (cx * cx + cy * cy) * (ay - by)) / d;
    const double uy = ((ax * ax + ay * ay) * (cx - bx) + (bx * bx + by * by) * (ax - cx) + (cx * cx + cy * cy) * (bx - ax)) / d;
    const std::vector<double> centre = numbersAfter(ids[2], "centre");
    ASSERT_GE(centre.size(), 3u) << ids[2];
    EXPECT_NEAR(centre[0], ux, 1e-9);
    EXPECT_NEAR(centre[1], uy, 1e-9);
    const std::vector<double> radius = numbersAfter(ids[2], "radius");
    ASSERT_FALSE(radius.empty()) << ids[2];
    EXPECT_NEAR(radius[0], std::hypot(ax - ux, ay - uy), 1e-9);
}

// Each project is exported to the host and then written from there as STL, so a tool script can
// compare the faces in the file with the display mesh the probe wrote as text.
TEST_F(ProbeSession, AProjectExportedSingleAndSplitFacesAwayFromItsDisplayMesh)
{
    std::string script;
    for (const char* run : {"single raised", "split raised", "split flat"}) {
        // Turns "split raised" into "split_raised", the stem shared by the .txt and .stl files and
        // used again in the checks below.
        const std::string name = std::string(run).replace(std::string(run).find(' '), 1, "_");
        // Delete empties the host after each export, so SelAll in the next round picks up just
        // that round's meshes. Serials go on counting, which is why the meshes below are hosts 1
        // to 4.
        script += "DbExport project 10 5 " + std::string(run) + " \"" + file((name + ".txt").c_str()) +
                  "\"\nSelAll\nExport \"" + file((name + ".stl").c_str()) + "\"\nDelete\n";
    }
    const HostRun run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    // A grid of 11 x 6 nodes has 10 x 5 cells of two triangles each, hence 100 triangles. The line
    // is the same for the three runs.
    EXPECT_EQ(linesStarting(run.out, "DbExport:"),
              std::vector<std::string>(3, "DbExport: project 11 x 6 nodes, 100 triangles, answer true"));
    // Raised: the interior nodes up, so only two corner triangles lie wholly on the base.
    EXPECT_EQ(linesStarting(run.out, "exported "),
              (std::vector<std::string>{"exported host 1 mesh 66 vertices 100 faces",
                                        "exported host 2 mesh 66 vertices 98 faces",
                                        "exported host 3 mesh 66 vertices 2 faces",
                                        "exported host 4 mesh 66 vertices 100 faces"}));
    // The split halves add up to the same 100 faces, 98 + 2, as the single mesh. The flat project
    // has no height, so its box ends at 0 and its split yields one mesh. The newline belongs to
    // the text, since runTool returns the output untrimmed.
    const std::pair<const char*, const char*> checks[] = {
        {"single_raised", "faces 100 box 0 0 0 10 5 1.5 opposite 100 unmatched 0\n"},
        {"split_raised", "faces 100 box 0 0 0 10 5 1.5 opposite 100 unmatched 0\n"},
        {"split_flat", "faces 100 box 0 0 0 10 5 0 opposite 100 unmatched 0\n"},
    };
    for (const auto& [name, expected] : checks) {
        SCOPED_TRACE(name);
        EXPECT_EQ(runTool("export_normals.py \"" + file((std::string(name) + ".txt").c_str()) + "\" \"" +
                          file((std::string(name) + ".stl").c_str()) + "\""),
                  expected);
    }
}

TEST_F(ProbeSession, AHostMeshWithADeletedTriangleExportsTheOthers)
{
    writeTetrahedron(file("tetra.stl"));
    const HostRun run = Host("Import \"" + file("tetra.stl") + "\"\nDbExport surface 1 1\nDbExport surface 1\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(linesStarting(run.out, "DbExport:"),
              (std::vector<std::string>{"DbExport: surface of 4 triangles, 1 meshes added",
                                        "DbExport: surface of 4 triangles, 1 meshes added"}));
    // Each face brings three vertices of its own, so three faces give 9 and four give 12. The
    // report above still counts 4 triangles in both cases. The imported mesh is host 1, so the
    // exports are 2 and 3.
    EXPECT_EQ(linesStarting(run.out, "exported "),
              (std::vector<std::string>{"exported host 2 mesh 9 vertices 3 faces",
                                        "exported host 3 mesh 12 vertices 4 faces"}));
}

// Curves are added, written to a list file, cleared by New and read back. The DbList after New
// shows an empty model, which proves that the curves listed last came from the file.
TEST_F(ProbeSession, TheListFileBringsCurvesBackIntoANewModel)
{
    writeRegionFile(file("curves.zrn"),
                    {{"0.000000,0.000000,0.000000", "3.000000,4.000000,0.000000"},
                     {"7.000000,5.000000,0.000000", "5.000000,7.000000,0.000000, 1", "3.000000,5.000000,0.000000, 1",
                      "7.000000,5.000000,0.000000"},
                     {"1.000000,2.000000,3.000000"}});
    const HostRun run = Host("DbListFile add \"" + file("curves.zrn") + "\"\nDbList\nDbListFile write \"" +
                             file("list.bin") + "\"\nNew\nDbList\nDbListFile read \"" + file("list.bin") +
                             "\"\nDbList\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(linesStarting(run.out, "DbListFile:"),
              (std::vector<std::string>{"DbListFile: added 3 curves, status 0", "DbListFile: write 0 0",
                                        "DbListFile: read 0 0, 3 curves, 0 meshes"}));
    EXPECT_EQ(linesStarting(run.out, "DbList:"),
              (std::vector<std::string>{"DbList: 3 curves, 0 surfaces", "DbList: 0 curves, 0 surfaces",
                                        "DbList: 3 curves, 0 surfaces"}));
    const std::vector<std::string> curves = linesStarting(run.out, "curve ");
    ASSERT_EQ(curves.size(), 6u) << run.out;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(curves[static_cast<std::size_t>(k + 3)], curves[static_cast<std::size_t>(k)]);
    // A separate Python reader checks the written file too, so a mistake shared by the write and
    // read commands cannot go unnoticed.
    const std::string listing = runTool("list_file.py \"" + file("list.bin") + "\"");
    EXPECT_EQ(linesStarting(listing, "curves "), std::vector<std::string>{"curves 3"}) << listing;
    EXPECT_EQ(linesStarting(listing, "meshes "), std::vector<std::string>{"meshes 0"}) << listing;
    // Curve 1 is the circle trace, whose four points include the repeated start point. The space
    // after the number keeps a curve such as 10 from matching.
    EXPECT_EQ(linesStarting(listing, "curve 1 "), std::vector<std::string>{"curve 1 points 4"}) << listing;
}

#endif
