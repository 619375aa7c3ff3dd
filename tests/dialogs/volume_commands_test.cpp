// The interactive puff and sweep commands in the host under Xvfb, made by the test plug-in's commands
// (tests/dialogs/plugin/volume_commands.cc): their sheets, picks with `pick`, OK building one mesh into the host
// document, heights compared with the kernel builders run straight on the same curves and with the profiles'
// own shapes, and failures that leave nothing behind.

#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/sheet_host.h"

namespace {

using sheet_test::HostRun;

constexpr const char* caption = "window \"Shape the Profile\"\n";

// The numbers of a "mesh: V F box x0 y0 z0 x1 y1 z1" line.
struct MeshLine {
    int vertices = 0, faces = 0;
    double box[6] = {};
};

std::vector<MeshLine> Meshes(const HostRun& run)
{
    std::vector<MeshLine> meshes;
    for (const std::string& line : run.Lines("mesh: ")) {
        MeshLine m;
        if (std::sscanf(line.c_str(), "%d %d box %lf %lf %lf %lf %lf %lf", &m.vertices, &m.faces, &m.box[0], &m.box[1],
                        &m.box[2], &m.box[3], &m.box[4], &m.box[5]) == 8)
            meshes.push_back(m);
    }
    return meshes;
}

// The "ref x y: k mesh m" lines: the kernel's node height k and the document's mesh height m over that node.
struct RefLine {
    double x = 0, y = 0, kernel = NAN, mesh = NAN;
};

std::vector<RefLine> Refs(const HostRun& run)
{
    std::vector<RefLine> refs;
    for (const std::string& line : run.Lines("ref ")) {
        RefLine r;
        char mesh[40] = {};
        if (std::sscanf(line.c_str(), "%lf %lf: %lf mesh %39s", &r.x, &r.y, &r.kernel, mesh) != 4) continue;
        r.mesh = std::string(mesh) == "none" ? NAN : std::strtod(mesh, nullptr);
        refs.push_back(r);
    }
    return refs;
}

class VolumeCommands : public sheet_test::SheetHost {};

// The command's sheet opens on construction; a default puff command opens none; a clone opens its own; deleting
// a command closes its sheet, and OK closes it too.
TEST_F(VolumeCommands, ConstructionCloneAndSheets)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    const HostRun run = Host(std::string("TestPuffCmd\nvolumecmd probe\n") +         // 0: puff 0, open
                             "volumecmd puff\nvolumecmd probe\n"                     // 1: default puff, none
                             "TestSweepCmd\nvolumecmd clone\nvolumecmd probe\n"      // 2: sweep -1 and its clone
                             "volumecmd sweep 7\nvolumecmd clone\nvolumecmd probe\n" // 3: sweep 7 and its clone
                             "volumecmd delete\nvolumecmd probe\n"                   // 4: nothing left
                             "TestSweepCmd\n" +
                             caption +
                             "click 1\nvolumecmd probe\n" // 5: OK closes the sheet
                             "TestPuffCmd\n" +
                             caption + "click Cancel\nvolumecmd probe\nvolumecmd delete\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::string> commands = run.Lines("volumecmd: "), clones = run.Lines("volumeclone: "),
                                   sheets = run.Lines("sheets: ");
    const std::vector<std::string> expected = {"puff value 0 sheet open title Puff and Sweep",
                                               "puff value 0 sheet none title ",
                                               "sweep value -1 sheet open title Puff and Sweep",
                                               "sweep value 7 sheet open title Puff and Sweep",
                                               "none",
                                               "sweep value -1 sheet none title Puff and Sweep",
                                               "puff value 0 sheet none title Puff and Sweep"};
    EXPECT_EQ(commands, expected) << run.out;
    EXPECT_EQ(clones, (std::vector<std::string>{"sweep value -1 sheet open title Puff and Sweep",
                                                "sweep value 7 sheet open title Puff and Sweep"}));
    // The previous command goes with its sheet when the next is made.
    EXPECT_EQ(sheets, (std::vector<std::string>{"1", "0", "2", "2", "0", "0", "0"})) << run.out;
    EXPECT_TRUE(run.Lines("meshes: ").empty());
}

// Closed borders picked, OK: one mesh over their box whose heights are the kernel's puff with the page's profile,
// peaking at (profile height / width) x puffing height over each border's centre.
TEST_F(VolumeCommands, PuffBuildsOneMeshOverItsBorders)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    struct Case {
        const char* name;
        double x;          // the borders' offset
        std::string lines; // page lines before the pick
        std::string ref;   // shape, profile height and width, puffing height, smoothing (-1 off)
        double peak;       // the profile's top
    } cases[] = {
        {"spherical, smoothed 3", 0, "", "0 25 75 0.1 3", 25.0 / 75 * 0.1},
        {"ellipsoidal, height spun up, not smoothed", 10, "click 33281\nspin 1684 up\nuncheck 1318\n",
         "1 37.5 75 0.2 -1", 37.5 / 75 * 0.2},
        {"paraboloidal handle dragged up, smoothing 0 by the slider", 20,
         "click 33286\nwindow \"Parameters\"\nmouse 0 down 150 100\nmouse 0 move 150 70\nmouse 0 up 150 70\n"
         "slide 1685 0\nwindow \"Shape the Profile\"\n",
         "2 80 150 0.1 0", 80.0 / 150 * 0.1},
    };
    std::string curves, script;
    int serial = 0;
    for (const Case& c : cases) {
        const std::string x = std::to_string(c.x), x2 = std::to_string(c.x + 1);
        curves += "Circle " + x + " 0 0 0.25\nCircle " + x2 + " 0 0 0.15\n";
        const std::string borders = std::to_string(serial + 1) + " " + std::to_string(serial + 2);
        const std::string serials = std::to_string(serial + 1) + "," + std::to_string(serial + 2);
        serial += 2;
        script += "TestPuffCmd\n" + std::string(caption) + c.lines + "click 1680\npick " + borders +
                  "\nclick 1\nmeshprobe\nvolumeref puff " + c.ref + " " + serials + " " + x + " 0 " + x2 + " 0 " +
                  std::to_string(c.x + 0.125) + " 0 " + std::to_string(c.x + 0.05) + " 0.15 " + std::to_string(c.x + 0.5) +
                  " 0\n";
    }
    const HostRun run = Host(curves + "reliefimport\n" + script + "volumecmd delete\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::string> counts = run.Lines("meshes: ");
    ASSERT_EQ(counts.size(), 3u) << run.out;
    const std::vector<RefLine> refs = Refs(run);
    const std::vector<MeshLine> meshes = Meshes(run);
    ASSERT_EQ(refs.size(), 15u) << run.out << run.err;
    EXPECT_EQ(run.Lines("ref status: "), std::vector<std::string>(3, "0"));
    for (int k = 0; k < 3; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(counts[static_cast<std::size_t>(k)], std::to_string(k + 1)) << "one mesh per build";
        // The newest mesh covers the two circles' box (x - 0.25 .. x + 1.15, -0.25 .. 0.25), give or take two
        // cells.
        const MeshLine made = meshes.at(static_cast<std::size_t>(k * (k + 1) / 2 + k));
        const double want[6] = {c.x - 0.25, -0.25, 0, c.x + 1.15, 0.25, c.peak};
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(made.box[i], want[i], i == 2 || i == 5 ? c.peak * 0.01 + 1e-9 : 0.021) << i;
        EXPECT_LE(made.box[5], c.peak + 1e-7) << "nothing above the profile's top";
        for (int p = 0; p < 5; ++p) {
            const RefLine& r = refs[static_cast<std::size_t>(5 * k + p)];
            EXPECT_NEAR(r.mesh, r.kernel, 1e-6 + 1e-5 * std::fabs(r.kernel)) << r.x << " " << r.y;
        }
        // Over the larger circle's centre the puff reaches its top; between the circles it is flat at 0.
        EXPECT_NEAR(refs[static_cast<std::size_t>(5 * k)].kernel, c.peak, c.peak * 0.01);
        EXPECT_EQ(refs[static_cast<std::size_t>(5 * k + 4)].mesh, 0.0);
    }
}

// Rails picked, OK: one mesh over the rails' box grown by twice the section's height, with the section's own
// heights across the rail and the kernel's sweep at every probe.
TEST_F(VolumeCommands, SweepBuildsOneMeshAlongItsRails)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    struct Case {
        const char* name;
        std::string curve;                     // the rail, serial k + 1
        std::string lines;                     // page lines before the pick
        std::string ref;                       // section, first.x, first.z, second.x, second.z, fill
        double height;                         // the section's height
        double box[4];                         // the rail's box
        std::vector<std::array<double, 3>> at; // x, y and the section's height there
    } cases[] = {
        {"line at scale 0.1",
         "Line 0 0 0 2 0 0",
         "set 1008 0.1\n",
         "0 0.05 0 0 0.05 0",
         0.05,
         {0, 0, 2, 0},
         {{1, 0, 0.05}, {1, 0.025, 0.025}, {1, -0.04, 0.01}, {1, 0.06, 0}}},
        {"convex arc at scale 0.1",
         "Line 4 0 0 4 1 0",
         "set 1008 0.1\nclick 33275\n",
         "1 0.02 0 0 0.02 0",
         0.02,
         {4, 0, 4, 1},
         {{4, 0.5, 0.02}, {4.01, 0.5, 0.017320508}, {4.03, 0.5, 0}}},
        {"filled circle",
         "Circle 8 0 0 0.3",
         "set 1008 0.1\ncheck 1318\n",
         "0 0.05 0 0 0.05 1",
         0.05,
         {7.7, -0.3, 8.3, 0.3},
         {{8, 0, 0.05}, {8.2, 0.1, 0.05}, {8.36, 0, 0}}},
    };
    std::string curves, script;
    int serial = 0;
    for (const Case& c : cases) {
        curves += c.curve + "\n";
        const std::string rail = std::to_string(++serial);
        script += "TestSweepCmd\n" + std::string(caption) + c.lines + "click 1003\npick " + rail +
                  "\nclick 1\nmeshprobe\nvolumeref sweep " + c.ref + " " + rail;
        for (const auto& p : c.at) script += " " + std::to_string(p[0]) + " " + std::to_string(p[1]);
        script += "\n";
    }
    const HostRun run = Host(curves + "reliefimport\n" + script + "volumecmd delete\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::string> counts = run.Lines("meshes: ");
    const std::vector<MeshLine> meshes = Meshes(run);
    const std::vector<RefLine> refs = Refs(run);
    ASSERT_EQ(counts.size(), 3u) << run.out;
    ASSERT_EQ(meshes.size(), 6u) << run.out;
    EXPECT_EQ(run.Lines("ref status: "), std::vector<std::string>(3, "0"));
    std::size_t probe = 0;
    for (int k = 0; k < 3; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(counts[static_cast<std::size_t>(k)], std::to_string(k + 1)) << "one mesh per build";
        const MeshLine made = meshes.at(static_cast<std::size_t>(k * (k + 1) / 2 + k));
        // The grid starts one cell below the grown box and covers it; circles are boxed a little wide.
        const double grow = 2 * c.height;
        const double want[6] = {c.box[0] - grow, c.box[1] - grow, 0, c.box[2] + grow, c.box[3] + grow, c.height};
        // The top is the section's (an arc stroked into chords reaches a little less).
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(made.box[i], want[i], i == 2 ? 1e-9 : i == 5 ? 0.02 * c.height : 0.021) << i;
        EXPECT_LE(made.box[5], c.height + 1e-7);
        for (const auto& p : c.at) {
            ASSERT_LT(probe, refs.size()) << run.out;
            const RefLine& r = refs[probe++];
            EXPECT_NEAR(r.mesh, r.kernel, 1e-6 + 1e-5 * std::fabs(r.kernel)) << r.x << " " << r.y;
            // The node nearest the probe lies within half a cell of it.
            EXPECT_NEAR(r.kernel, p[2], 0.006) << r.x << " " << r.y;
        }
    }
}

// Wrong picks, cancelled picks and sheets, and refused values: a message where something failed, no mesh, and
// nothing leaked (the host runs under LeakSanitizer and exits 0). A new pick replaces a wrong one.
TEST_F(VolumeCommands, FailuresLeaveNothingBehind)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    const std::string puff = "TestPuffCmd\n" + std::string(caption), sweep = "TestSweepCmd\n" + std::string(caption);
    const std::string open = "A region is not closed.", none = "The list is empty or the object was not found.";
    struct Case {
        const char* name;
        std::string lines;
        std::string message; // "" for none
        int meshes;
    } cases[] = {
        {"puff on an open border", puff + "click 1680\npick 1\nclick 1\n", open, 0},
        {"puff, pick cancelled", puff + "click 1680\ncancel\nclick 1\n", "", 0},
        {"puff, picked, sheet cancelled", puff + "click 1680\npick 2\nclick Cancel\n", "", 0},
        {"puff with details only", puff + "click 1682\npick 2\nclick 1\n", none, 0},
        {"puff on a point", puff + "click 1680\npick 3\nclick 1\n", none, 0},
        {"sweep, pick cancelled", sweep + "click 1003\ncancel\nclick 1\n", "", 0},
        {"sweep along a point", sweep + "set 1008 0.1\nclick 1003\npick 3\nclick 1\n", none, 0},
        {"sweep with a refused scale keeps its sheet",
         sweep + "click 1003\npick 2\nset 1008 0\nclick 1\nanswer ok\n"
                 "volumecmd probe\nclick Cancel\n",
         "Enter a number between 1e-06 and 1000000.", 0},
        {"an open border picked again as the circle", puff + "click 1680\npick 1\nclick 1680\npick 2\nclick 1\n", "",
         1},
    };
    std::string script = "Line 0 0 0 1 0 0\nCircle 5 0 0 0.3\nPoint 9 9 0\nreliefimport\n";
    for (const Case& c : cases) script += "echo case\n" + c.lines + "meshprobe\n";
    const HostRun run = Host(script + "volumecmd delete\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    // Each case's lines between its "case" and its mesh count.
    std::vector<std::vector<std::string>> messages;
    std::vector<int> counts;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        if (line == "case") messages.emplace_back();
        if (line.rfind("message: ", 0) == 0 && !messages.empty()) messages.back().push_back(line.substr(9));
        if (line.rfind("meshes: ", 0) == 0) counts.push_back(std::stoi(line.substr(8)));
    }
    const std::size_t n = sizeof cases / sizeof cases[0];
    ASSERT_EQ(messages.size(), n) << run.out;
    ASSERT_EQ(counts.size(), n) << run.out;
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::vector<std::string> want =
            cases[i].message.empty() ? std::vector<std::string>{} : std::vector<std::string>{cases[i].message};
        EXPECT_EQ(messages[i], want);
        EXPECT_EQ(counts[i], cases[i].meshes);
    }
    // The refused scale left the sheet open until it was cancelled.
    EXPECT_EQ(run.Lines("sheets: "), std::vector<std::string>{"1"});
}

} // namespace
