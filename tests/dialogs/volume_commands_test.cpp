// The interactive puff and sweep commands in the host under Xvfb, made by the test plug-in's commands
// (tests/dialogs/plugin/volume_commands.cc): their sheets, picks with `pick`, OK building one mesh into the host
// document, heights compared with the kernel builders run straight on the same curves and with the profiles'
// own shapes, and failures that leave nothing behind.

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "dialogs/sheet_host.h"

namespace {

using sheet_test::HostRun;

constexpr const char* caption = "window \"Shape the Profile\"\n";

// "x y: z" lines after `prefix` as (x, y) -> z; NAN for "none".
std::map<std::pair<double, double>, double> Heights(const HostRun& run, const std::string& prefix)
{
    std::map<std::pair<double, double>, double> heights;
    for (const std::string& line : run.Lines(prefix)) {
        double x = 0, y = 0;
        char z[40] = {};
        if (std::sscanf(line.c_str(), "%lf %lf: %39s", &x, &y, z) != 3) continue;
        heights[{x, y}] = std::string(z) == "none" ? NAN : std::strtod(z, nullptr);
    }
    return heights;
}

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
    const HostRun run = Host(std::string("TestPuffCmd\nvolumecmd probe\n") +      // 0: puff 0, open
                             "volumecmd puff\nvolumecmd probe\n"                   // 1: default puff, none
                             "TestSweepCmd\nvolumecmd clone\nvolumecmd probe\n"     // 2: sweep -1 and its clone
                             "volumecmd sweep 7\nvolumecmd clone\nvolumecmd probe\n" // 3: sweep 7 and its clone
                             "volumecmd delete\nvolumecmd probe\n"                  // 4: nothing left
                             "TestSweepCmd\n" + caption + "click 1\nvolumecmd probe\n" // 5: OK closes the sheet
                             "TestPuffCmd\n" + caption + "click Cancel\nvolumecmd probe\nvolumecmd delete\n");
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
        const std::string x = std::to_string(c.x), x2 = std::to_string(c.x + 2);
        curves += "Circle " + x + " 0 0 0.5\nCircle " + x2 + " 0 0 0.3\n";
        const std::string borders = std::to_string(serial + 1) + " " + std::to_string(serial + 2);
        const std::string serials = std::to_string(serial + 1) + "," + std::to_string(serial + 2);
        serial += 2;
        script += "TestPuffCmd\n" + std::string(caption) + c.lines + "click 1680\npick " + borders +
                  "\nclick 1\nmeshprobe\nvolumeref puff " + c.ref + " " + serials + " " + x + " 0 " + x2 + " 0 " +
                  std::to_string(c.x + 0.25) + " 0 " + std::to_string(c.x + 0.1) + " 0.3 " + std::to_string(c.x + 1) +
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
        // The newest mesh covers the two circles' box (x - 0.5 .. x + 2.3, -0.5 .. 0.5), give or take two cells.
        const MeshLine made = meshes.at(static_cast<std::size_t>(k * (k + 1) / 2 + k));
        const double want[6] = {c.x - 0.5, -0.5, 0, c.x + 2.3, 0.5, c.peak};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(made.box[i], want[i], i == 2 || i == 5 ? c.peak * 0.01 + 1e-9 : 0.021) << i;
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

} // namespace
