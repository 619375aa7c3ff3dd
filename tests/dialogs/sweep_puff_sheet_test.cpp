// The sweep and puff sheets in the host under Xvfb, opened by the test plug-in's commands on new requests
// (tests/dialogs/plugin/sweep_puff_commands.cc) and answered by script lines: the blocks Generate hands on, field
// by field; the conversions between plot and block; the spins; the plots as window pictures.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "dialogs/sheet_host.h"

namespace {

using sheet_test::HostRun;
using sheet_test::Picture;

// The "block <field>: value" lines as field -> value.
std::map<std::string, std::string> Block(const HostRun& run)
{
    std::map<std::string, std::string> block;
    for (const std::string& line : run.Lines("block ")) {
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos) block[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return block;
}

// The numbers of a probe line after `word`.
std::vector<double> After(const std::string& line, const std::string& word, int count)
{
    std::vector<double> values;
    std::size_t at = line.find(word + " ");
    if (at == std::string::npos) return values;
    const char* p = line.c_str() + at + word.size() + 1;
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        values.push_back(std::strtod(p, &end));
        if (end == p) break;
        p = end;
    }
    return values;
}

class SweepPuffSheet : public sheet_test::SheetHost {
protected:
    HostRun Sweep(const std::string& before, const std::string& lines)
    {
        return Host(before + "TestSweepSheet\nwindow \"Create Swept Volume\"\n" + lines);
    }
    HostRun Puff(const std::string& before, const std::string& lines)
    {
        return Host(before + "TestPuffSheet\nwindow \"Puff\"\n" + lines);
    }
    // The 3 x 3 pixels about each of the centres (x, y pairs), as probe points of a picture.
    static std::vector<int> Around(const std::vector<int>& centres)
    {
        std::vector<int> points;
        for (size_t k = 0; k + 1 < centres.size(); k += 2)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    points.push_back(centres[k] + dx);
                    points.push_back(centres[k + 1] + dy);
                }
        return points;
    }
    // Whether a pixel of the 3 x 3 about (x, y), probed with Around, is within 40 of the colour in every channel.
    static bool ColourNear(const Picture& picture, int x, int y, std::vector<int> rgb)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const auto found = picture.at.find({x + dx, y + dy});
                if (found == picture.at.end()) continue;
                const std::vector<int>& colour = found->second;
                bool near = colour.size() == 3;
                for (int c = 0; near && c < 3; ++c) near = std::abs(colour[c] - rgb[c]) <= 40;
                if (near) return true;
            }
        return false;
    }
};

TEST_F(SweepPuffSheet, SweepGenerateHandsOnTheBlockFieldByField)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    const HostRun run = Sweep("sweepblock 0 0.5 0 0 0.5 1\n", "set 1000 Groove\n"
                                                             "choose 1001 \"Subtract\"\n"
                                                             "check 1318\n"
                                                             "set 1008 2.5\n"
                                                             "click Generate\n");
    const auto block = Block(run);
    EXPECT_EQ(block.at("name"), "Groove") << run.out << run.err;
    EXPECT_EQ(block.at("mode"), "2");
    EXPECT_EQ(block.at("section"), "0");
    // The typed scale reaches the plot at once: the same line A (150, 25) to B (25, 150) now stands for 2.5 times
    // as much, and the block keeps that scale as well.
    EXPECT_EQ(block.at("first"), "1.25 0 0");
    EXPECT_EQ(block.at("second"), "0 0 1.25");
    EXPECT_EQ(block.at("scale"), "2.5");
    EXPECT_EQ(block.at("plot scale"), "2.5");
    EXPECT_EQ(block.at("fill"), "1");
    EXPECT_EQ(block.at("rails"), "none");
}

// Plot and block both ways: what a loaded block shows, what drags, double clicks and section buttons store.
TEST_F(SweepPuffSheet, SectionsConvertBetweenPlotAndBlock)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    struct Case {
        const char* name;
        std::string block, lines;
        std::string plot;   // a part of the plot probe line, "" for none
        std::string first, second;
    } cases[] = {
        {"default line at scale 1", "sweepblock 0 0.5 0 0 0.5 1\n", "", "A 150 25 B 25 150", "0.5 0 0", "0 0 0.5"},
        {"handle A dragged at scale 0.1", "sweepblock 0 0.05 0 0 0.05 0.1\n",
         "mouse 100 down 150 275\nmouse 100 move 275 275\nmouse 100 up 275 275\n", "A 275 25", "0.10000000000000001 0 0",
         "0 0 0.050000000000000003"},
        {"handle B dragged up", "sweepblock 0 0.5 0 0 0.5 1\n",
         "mouse 100 down 25 150\nmouse 100 move 40 100\nmouse 100 up 40 100\n", "B 25 200", "0.5 0 0", "0 0 0.70000000000000007"},
        {"convex arc loaded at plot scale 0.1", "sweepblock 1 0.05 0 0 0.05 0.1\n", "", "r 125 125",
         "0.050000000000000003 0 0", "0 0 0.050000000000000003"},
        {"arc radius dragged past the origin", "sweepblock 1 0.05 0 0 0.05 0.1\n",
         "mouse 100 down 150 275\nmouse 100 move 0 275\nmouse 100 up 0 275\n", "r -25 -25", "-0.01 0 0", "0 0 -0.01"},
        {"ellipse axes dragged", "sweepblock 3 0.2 0 0 0.4 1\n",
         "mouse 100 down 75 275\nmouse 100 move 125 275\nmouse 100 up 125 275\n"
         "mouse 100 down 25 175\nmouse 100 move 25 225\nmouse 100 up 25 225\n",
         "ab 100 50", "0.40000000000000002 0 0", "0 0 0.20000000000000001"},
        {"line end typed into the coordinate dialog", "sweepblock 0 0.5 0 0 0.5 1\n",
         "mouse 100 dblclick 150 275\nset 1010 0.3\nset 1011 0.1\nclick 1\n", "A 100 50", "0.29999999999999999 0 0.10000000000000001",
         "0 0 0.5"},
        {"arc radii typed at scale 0.1", "sweepblock 2 0.05 0 0 0.05 0.1\n",
         "mouse 100 dblclick 150 275\nset 1010 0.02\nset 1011 0.04\nclick 1\n", "r 50 100", "0.02 0 0", "0 0 0.040000000000000001"},
        {"a cancelled coordinate dialog changes nothing", "sweepblock 0 0.5 0 0 0.5 1\n",
         "mouse 100 dblclick 150 275\nset 1010 0.3\nclick 2\n", "A 150 25", "0.5 0 0", "0 0 0.5"},
        {"switched to the convex arc before Generate", "sweepblock 0 0.5 0 0 0.5 1\n", "click 33275\n", "profile 1",
         "0.20000000000000001 0 0", "0 0 0.20000000000000001"},
        {"a block scale of 0 loads at scale 1", "sweepblock 3 0.2 0 0 0.4 0\n", "", "ab 50 100", "0.20000000000000001 0 0",
         "0 0 0.40000000000000002"},
    };
    // One host run for all cases: each opens a sheet of its own and generates it.
    std::string script;
    for (const Case& c : cases)
        script += c.block + "TestSweepSheet\nwindow \"Create Swept Volume\"\n" + c.lines + "sweepprobe\nclick Generate\n";
    const HostRun run = Host(script);
    const std::vector<std::string> plots = run.Lines("plot: "), firsts = run.Lines("block first: "),
                                   seconds = run.Lines("block second: ");
    const std::size_t n = sizeof cases / sizeof cases[0];
    ASSERT_EQ(plots.size(), n) << run.out << run.err;
    ASSERT_EQ(firsts.size(), n) << run.out << run.err;
    ASSERT_EQ(seconds.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        const Case& c = cases[i];
        if (!c.plot.empty()) {
            EXPECT_NE(plots[i].find(c.plot), std::string::npos) << c.name << ": " << plots[i];
        }
        EXPECT_EQ(firsts[i], c.first) << c.name;
        EXPECT_EQ(seconds[i], c.second) << c.name;
    }
}

// The Scale box shows the plot's scale, the one the section's points are read at, whatever edit scale the block
// carries (a new block's comes from another default): what the sheet shows is what Generate uses.
TEST_F(SweepPuffSheet, TheScaleShownIsThePlotsScale)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    const HostRun run = Sweep("sweepblock 1 1 0 0 1 2\n", "sweepprobe\nclick Generate\n");
    const std::vector<std::string> probes = run.Lines("sweep: ");
    ASSERT_EQ(probes.size(), 1u) << run.out << run.err;
    EXPECT_EQ(After(probes[0], "scale", 1), std::vector<double>{2.0});
    EXPECT_EQ(After(probes[0], "editscale", 1), std::vector<double>{2.0});
    const auto block = Block(run);
    EXPECT_EQ(block.at("scale"), "2") << run.out;
    EXPECT_EQ(block.at("plot scale"), "2");
    EXPECT_EQ(block.at("first"), "1 0 0");
}

TEST_F(SweepPuffSheet, SweepScaleSpinAndReadOut)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    const HostRun run = Sweep("sweepblock 0 0.5 0 0 0.5 1\n", "set 1008 0.1\nspin 1009 up\nsweepprobe\n"
                                                             "set 1008 0.1\nspin 1009 down\nsweepprobe\n"
                                                             "set 1008 1e6\nspin 1009 up\nsweepprobe\n"
                                                             "set 1008 1\nmouse 100 move 150 150\nsweepprobe\n"
                                                             "click 33277\nsweepprobe\nclick 33276\nsweepprobe\n"
                                                             "hover 1003 8 8\n");
    const std::vector<std::string> probes = run.Lines("sweep: ");
    ASSERT_EQ(probes.size(), 6u) << run.out << run.err;
    EXPECT_EQ(After(probes[0], "editscale", 1), std::vector<double>{1.0});
    EXPECT_EQ(After(probes[0], "scale", 1), std::vector<double>{1.0}) << "the plot follows the spin";
    EXPECT_EQ(After(probes[1], "editscale", 1), std::vector<double>{0.01});
    EXPECT_EQ(After(probes[2], "editscale", 1), std::vector<double>{1e6}) << "the spin stops at 1e6";
    // No button held: the read-out follows the mouse in user units.
    EXPECT_NE(probes[3].find("cursor 0.500000 0.500000"), std::string::npos) << probes[3];
    EXPECT_NE(probes[4].find("type 2 "), std::string::npos) << probes[4];
    EXPECT_NE(probes[4].find("picture 608"), std::string::npos) << probes[4];
    EXPECT_NE(probes[5].find("type 3 "), std::string::npos) << probes[5];
    EXPECT_NE(probes[5].find("picture 607"), std::string::npos) << probes[5];
    // The rail button's tip, named before the page opened.
    EXPECT_EQ(run.Lines("tooltip: "), std::vector<std::string>{"Operation Info"}) << run.out;
}

TEST_F(SweepPuffSheet, RefusedValuesKeepTheSheetOpen)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    struct Case {
        const char* name;
        bool sweep;
        std::string lines;
    } cases[] = {
        {"sweep scale 0", true, "set 1008 0\n"},
        {"sweep scale above 1e6", true, "set 1008 2e6\n"},
        {"sweep scale not a number", true, "set 1008 abc\n"},
        {"puff smoothing 21", false, "set 1440 21\n"},
        {"puff smoothing -1", false, "set 1440 -1\n"},
    };
    // One host run: each refused sheet is cancelled after its message.
    std::string script;
    for (const Case& c : cases)
        script += std::string(c.sweep ? "TestSweepSheet\nwindow \"Create Swept Volume\"\n" : "TestPuffSheet\nwindow \"Puff\"\n") +
                  c.lines + "click Generate\nanswer ok\nclick Cancel\n";
    const HostRun run = Host(script);
    EXPECT_EQ(run.Lines("message: ").size(), sizeof cases / sizeof cases[0]) << run.out << run.err;
    EXPECT_TRUE(run.Lines("block ").empty()) << "nothing is handed on";
    EXPECT_EQ(run.err.find("script:"), std::string::npos) << run.err;
}

TEST_F(SweepPuffSheet, PuffGenerateHandsOnTheBlockFieldByField)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    const HostRun run = Puff("puffblock 1 37.5\n", "puffprobe\nset 1000 Cushion\nchoose 1018 \"Unite\"\nuncheck 1318\n"
                                                  "set 1683 0.4\nset 1440 7\nclick Generate\n");
    const std::vector<std::string> handles = run.Lines("handles: ");
    ASSERT_EQ(handles.size(), 1u) << run.out << run.err;
    EXPECT_EQ(handles[0].rfind("175 187.5 200", 0), 0u) << handles[0];
    const auto block = Block(run);
    EXPECT_EQ(block.at("name"), "Cushion");
    EXPECT_EQ(block.at("mode"), "1");
    EXPECT_EQ(block.at("shape"), "1");
    EXPECT_EQ(block.at("profile"), "37.5 75");
    EXPECT_EQ(block.at("height"), "0.40000000000000002");
    EXPECT_EQ(block.at("smoothing"), "7 0");
    EXPECT_EQ(block.at("borders"), "none");
    EXPECT_EQ(block.at("details"), "none");
}

// Each shape keeps its own handle: the one shown at Generate is stored.
TEST_F(SweepPuffSheet, PuffShapesAndHandles)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    struct Case {
        const char* name;
        std::string block, lines, shape, profile;
    } cases[] = {
        {"spherical as loaded", "puffblock 0 40\n", "", "0", "40 75"},
        {"switched to the parabola", "puffblock 0 40\n", "click 33286\n", "2", "50 150"},
        {"switched to the ellipse", "puffblock 2 10\n", "click 33281\n", "1", "37.5 75"},
        {"spherical handle dragged", "puffblock 0 25\n", "mouse 0 down 150 125\nmouse 0 move 150 100\nmouse 0 up 150 100\n",
         "0", "50 75"},
        {"spherical handle stops at 225", "puffblock 0 25\n",
         "mouse 0 down 150 125\nmouse 0 move 150 90\nmouse 0 move 150 60\nmouse 0 up 150 60\n", "0", "60 75"},
        {"ellipsoidal handle dragged below the axis", "puffblock 1 37.5\n",
         "mouse 0 down 150 112\nmouse 0 move 150 200\nmouse 0 up 150 200\n", "1", "-50 75"},
    };
    std::string script;
    for (const Case& c : cases)
        script += c.block + "TestPuffSheet\nwindow \"Parameters\"\n" + c.lines + "window \"Puff\"\nclick Generate\n";
    const HostRun run = Host(script);
    const std::vector<std::string> shapes = run.Lines("block shape: "), profiles = run.Lines("block profile: ");
    const std::size_t n = sizeof cases / sizeof cases[0];
    ASSERT_EQ(shapes.size(), n) << run.out << run.err;
    ASSERT_EQ(profiles.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(shapes[i], cases[i].shape) << cases[i].name;
        EXPECT_EQ(profiles[i], cases[i].profile) << cases[i].name;
    }
}

TEST_F(SweepPuffSheet, PuffSpinsAndSlider)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    const HostRun run = Puff("", "set 1683 0.05\nspin 1684 up\npuffprobe\n"
                                 "set 1683 0.05\nspin 1684 down\npuffprobe\n"
                                 "set 1440 20\nspin 1686 up\npuffprobe\n"
                                 "set 1440 0\nspin 1686 down\npuffprobe\n"
                                 "slide 1685 -12\npuffprobe\n"
                                 "spin 1686 up\npuffprobe\n"
                                 "hover 59392 14 14\nhover 59392 52 14\n");
    const std::vector<std::string> probes = run.Lines("puff: ");
    ASSERT_EQ(probes.size(), 6u) << run.out << run.err;
    EXPECT_NEAR(After(probes[0], "height", 1).at(0), 0.15, 1e-12);
    EXPECT_EQ(After(probes[1], "height", 1), std::vector<double>{0.0}) << "never below 0";
    EXPECT_EQ(After(probes[2], "smoothing", 1), std::vector<double>{20.0});
    EXPECT_EQ(After(probes[2], "slider", 1), std::vector<double>{-20.0});
    EXPECT_EQ(After(probes[3], "smoothing", 1), std::vector<double>{0.0});
    EXPECT_EQ(After(probes[3], "slider", 1), std::vector<double>{0.0});
    EXPECT_EQ(After(probes[4], "smoothing", 1), std::vector<double>{12.0}) << "the slider is upside down";
    EXPECT_EQ(After(probes[5], "smoothing", 1), std::vector<double>{13.0});
    EXPECT_EQ(After(probes[5], "slider", 1), std::vector<double>{-13.0});
    // The shape buttons' tips: the text after the first newline of their strings.
    EXPECT_EQ(run.Lines("tooltip: "), (std::vector<std::string>{"Sphere", "Ellipse"})) << run.out;
}

// The plots as pictures, read by pixel probes (client row = 300 - plot y).
TEST_F(SweepPuffSheet, PlotsDrawTheirGeometry)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    // Both sheets in one host, one after the other; then every snap read by one start of Python.
    const HostRun run = Sweep("sweepblock 0 0.5 0 0 0.5 1\n", "snap sweep-plot " + File("line.png") +
                                                                  "\nclick 33275\nsnap sweep-plot " + File("arc.png") +
                                                                  "\nclick Cancel\npuffblock 0 25\nTestPuffSheet\n"
                                                                  "window \"Puff\"\nsnap puff-preview " +
                                                                  File("sphere.png") + "\nclick 33286\nsnap puff-preview " +
                                                                  File("parabola.png") + "\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::map<std::string, Picture> pictures =
        ReadAll({{"line.png", Around({200, 40, 240, 225, 212, 62, 88, 212, 150, 275, 25, 150})},
                 {"arc.png", Around({60, 240, 75, 275, 88, 212})},
                 {"sphere.png", Around({150, 40, 40, 150, 60, 60, 210, 140, 150, 125})},
                 {"parabola.png", Around({190, 112, 150, 100})}});
    for (const auto& [png, picture] : pictures) ASSERT_TRUE(picture.read) << png << " cannot be read";
    const std::vector<int> grey{204, 204, 204}, red{255, 0, 0}, blue{0, 0, 255}, white{255, 255, 255};
    const Picture& line = pictures.at("line.png");
    // Grid lines every 25, white between them.
    EXPECT_TRUE(ColourNear(line, 200, 40, grey));
    EXPECT_TRUE(ColourNear(line, 240, 225, grey));
    EXPECT_EQ(line.at.at({212, 62}), white);
    // The line from A (150, 25) to B (25, 150) through (87.5, 87.5), its handles blue.
    EXPECT_TRUE(ColourNear(line, 88, 212, red));
    EXPECT_TRUE(ColourNear(line, 150, 275, blue));
    EXPECT_TRUE(ColourNear(line, 25, 150, blue));
    // The convex arc of radius 50 about (25, 25): (25 + 50 cos 0.785, 25 + 50 sin 0.785), its handle at (75, 25).
    const Picture& arc = pictures.at("arc.png");
    EXPECT_TRUE(ColourNear(arc, 60, 240, red));
    EXPECT_TRUE(ColourNear(arc, 75, 275, blue));
    EXPECT_FALSE(ColourNear(arc, 88, 212, red)) << "the line is gone";

    const std::vector<int> orange{255, 128, 0}, green{0, 128, 0};
    const Picture& sphere = pictures.at("sphere.png");
    EXPECT_TRUE(ColourNear(sphere, 150, 40, orange));
    EXPECT_TRUE(ColourNear(sphere, 40, 150, orange));
    EXPECT_TRUE(ColourNear(sphere, 60, 60, grey)) << "grid every 30";
    // The arc through (225, 150), (150, 175), (75, 150) has its centre at (150, 50), radius 125.
    EXPECT_TRUE(ColourNear(sphere, 210, 140, green));
    EXPECT_TRUE(ColourNear(sphere, 150, 125, blue));
    // The parabola of height 50: at x = 150 + 40, y = 150 + 50 (1 - 1600 / 6400) = 187.5.
    const Picture& parabola = pictures.at("parabola.png");
    EXPECT_TRUE(ColourNear(parabola, 190, 112, green));
    EXPECT_TRUE(ColourNear(parabola, 150, 100, blue));
}

// The vertical axis labels stand whole between the group box's edge, which the sheet draws over the plot's left
// columns, and the axis: every label pixel the plot draws near its left edge shows in the sheet as drawn, none
// lies on or right of the axis. A scale whose labels are too wide for the room left of the origin moves the view
// right, and the mouse follows it.
TEST_F(SweepPuffSheet, TheVerticalAxisLabelsStandWhole)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    const struct {
        std::string scale;
        bool shifted;
    } cases[] = {{"0.1", false}, {"1000", true}};
    std::string lines;
    for (const auto& c : cases)
        lines += "set 1008 " + c.scale + "\nsnap . " + File("sheet-" + c.scale + ".png") + "\nsnap sweep-plot " +
                 File("plot-" + c.scale + ".png") + "\nsweepprobe\n";
    // 125 plot units right of the axis, which the widest label, "1100.00", moves 16 right, and 125 above the base.
    lines += "mouse 100 move 166 150\nsweepprobe\n";
    const HostRun run = Sweep("sweepblock 1 0.05 0 0 0.05 0.1\n", lines);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::string> probes = run.Lines("sweep: "), places = run.Lines("plotplace: ");
    ASSERT_EQ(probes.size(), 3u) << run.out;
    ASSERT_EQ(places.size(), 3u) << run.out;
    int left = 0, top = 0;
    ASSERT_EQ(std::sscanf(places[0].c_str(), "%d %d", &left, &top), 2);
    // Label j (0 to 10; the 11th lies above the plot) stands on the plot row 25.2 (j + 1), its glyphs below 9
    // rows high: client rows from 300 - 25.2 (j + 1) - 10 to 300 - 25.2 (j + 1) + 1.
    const auto labelOfRow = [](int y) {
        for (int j = 0; j <= 10; ++j) {
            const double base = 300.0 - 25.2 * (j + 1);
            if (y >= base - 10.0 && y <= base + 1.0) return j;
        }
        return -1;
    };
    constexpr int underTheEdge = 8; // columns the sheet is compared in: the group box's edge and beside it
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.scale);
        const std::vector<double> shift = After(probes[i], "shift", 1);
        ASSERT_EQ(shift.size(), 1u) << probes[i];
        EXPECT_EQ(shift[0] > 0.0, c.shifted) << probes[i];
        const int axis = 25 + static_cast<int>(shift[0]);
        std::vector<int> inPlot, inSheet;
        for (int y = 0; y < 280; ++y) {
            if (labelOfRow(y) < 0) continue;
            for (int x = 0; x < axis + 4; ++x) {
                inPlot.insert(inPlot.end(), {x, y});
                if (x < underTheEdge) inSheet.insert(inSheet.end(), {left + x, top + y});
            }
        }
        const std::string plotFile = "plot-" + c.scale + ".png", sheetFile = "sheet-" + c.scale + ".png";
        const std::map<std::string, Picture> pictures = ReadAll({{plotFile, inPlot}, {sheetFile, inSheet}});
        const Picture& plot = pictures.at(plotFile);
        const Picture& sheet = pictures.at(sheetFile);
        ASSERT_TRUE(plot.read && sheet.read);
        // The labels are drawn in the handles' blue, blended.
        const auto ink = [](const std::vector<int>& rgb) {
            return rgb.size() == 3 && rgb[2] > rgb[0] + 60 && rgb[2] > rgb[1] + 60;
        };
        int inked = 0, hidden = 0, pastTheAxis = 0;
        std::vector<int> ofLabel(11, 0);
        for (std::size_t k = 0; k + 1 < inPlot.size(); k += 2) {
            const int x = inPlot[k], y = inPlot[k + 1];
            const std::vector<int>& drawn = plot.at.at({x, y});
            if (!ink(drawn)) continue;
            ++inked;
            ++ofLabel[static_cast<std::size_t>(labelOfRow(y))];
            if (x >= axis - 1) ++pastTheAxis;
            if (x < underTheEdge) {
                const auto shown = sheet.at.find({left + x, top + y});
                if (shown == sheet.at.end() || shown->second != drawn) ++hidden;
            }
        }
        EXPECT_GT(inked, 0) << "no labels";
        EXPECT_EQ(hidden, 0) << "label pixels under the group box's edge, of " << inked;
        EXPECT_EQ(pastTheAxis, 0) << "label pixels on or right of the axis";
        for (std::size_t j = 0; j < ofLabel.size(); ++j) EXPECT_GT(ofLabel[j], 0) << "label " << j;
    }
    // Half the plot, 125 units, is 500 at scale 1000.
    EXPECT_NE(probes[2].find("cursor 500.000000 500.000000"), std::string::npos) << probes[2];
}

// Each sheet grows with its page as the page makes room for its tool bar: the sheet shows the whole plot, its
// lower axis and labels included, as the plot draws them.
TEST_F(SweepPuffSheet, EachSheetShowsItsWholePlot)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    const struct {
        const char* name;
        bool sweep;
        const char* plot;
    } cases[] = {{"sweep", true, "sweep-plot"}, {"puff", false, "puff-preview"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string lines = "snap . " + File("sheet.png") + "\nsnap " + c.plot + " " + File("plot.png") + "\n" +
                                  (c.sweep ? "sweepprobe\n" : "puffprobe\n");
        const HostRun run = c.sweep ? Sweep("", lines) : Puff("", lines);
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        const std::vector<std::string> place = run.Lines("plotplace: "), client = run.Lines("sheetclient: ");
        ASSERT_EQ(place.size(), 1u) << run.out;
        ASSERT_EQ(client.size(), 1u) << run.out;
        int left = 0, top = 0, right = 0, bottom = 0, width = 0, height = 0;
        ASSERT_EQ(std::sscanf(place[0].c_str(), "%d %d %d %d", &left, &top, &right, &bottom), 4);
        ASSERT_EQ(std::sscanf(client[0].c_str(), "%d %d", &width, &height), 2);
        EXPECT_EQ(bottom - top, 300);
        EXPECT_LE(bottom, height) << "the plot reaches below the sheet";
        // The plot's lowest rows (the lower axis and its labels) across its width, in both pictures.
        std::vector<int> inPlot, inSheet;
        // Every column but the two at each side, where the group box's edges lie over the plot.
        for (int y = 270; y < 300; y += 3)
            for (int x = 2; x < 298; ++x) {
                inPlot.insert(inPlot.end(), {x, y});
                inSheet.insert(inSheet.end(), {left + x, top + y});
            }
        const std::map<std::string, Picture> pictures = ReadAll({{"plot.png", inPlot}, {"sheet.png", inSheet}});
        const Picture& plot = pictures.at("plot.png");
        const Picture& sheet = pictures.at("sheet.png");
        ASSERT_TRUE(plot.read && sheet.read);
        int differing = 0, inked = 0;
        for (std::size_t k = 0; k + 1 < inPlot.size(); k += 2) {
            const std::vector<int>& drawn = plot.at.at({inPlot[k], inPlot[k + 1]});
            const auto shown = sheet.at.find({inSheet[k], inSheet[k + 1]});
            if (shown == sheet.at.end() || shown->second != drawn) ++differing;
            if (drawn != std::vector<int>{255, 255, 255}) ++inked;
        }
        EXPECT_EQ(differing, 0) << "of " << inPlot.size() / 2 << " points of the plot's lowest rows";
        EXPECT_GT(inked, 0) << "the probed rows hold something of the plot besides white";
    }
}

} // namespace
