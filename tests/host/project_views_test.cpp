// The plug-in's project in the host's views, as Kestrova.rhp draws it on this process's X display: after every
// step a user takes on a project the views show the project, every operation of it combined, the same picture as
// "Generate Project" gives straight after; and the README's own example script, played as a newcomer plays it,
// makes what its words say.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/kestrova_host_session.h"
#include "platform/rhino/CRhinoView.h"

namespace {

using kestrova_test::HostResult;

// A picture read back by Pillow, rows from the top, three bytes a pixel.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// Reads the PNG files with Pillow, in one run of the reference reader; false, saying why, when one cannot be read.
bool ReadPictures(const std::vector<std::string>& files, std::vector<Picture>* pictures, std::string* why)
{
    std::string command = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/picture_reference.py read";
    for (const std::string& file : files) command += " \"" + file + "\" \"" + file + ".rgb\"";
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        *why = "the PNG reader did not start";
        return false;
    }
    std::string output;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr) output += line;
    if (pclose(pipe) != 0) {
        *why = "the PNG reader failed: " + output;
        return false;
    }
    std::istringstream sizes(output);
    pictures->clear();
    for (const std::string& file : files) {
        Picture picture;
        int dpiX = 0, dpiY = 0;
        sizes >> picture.width >> picture.height >> dpiX >> dpiY;
        std::ifstream in(file + ".rgb", std::ios::binary);
        picture.rgb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (picture.width <= 0 || picture.rgb.size() != 3u * picture.width * picture.height) {
            *why = file + ": its bytes do not match its size";
            return false;
        }
        pictures->push_back(std::move(picture));
    }
    return true;
}

// The share of pixels, 0 to 1, whose colours differ by more than a shading step in a channel.
double Differing(const Picture& a, const Picture& b)
{
    if (a.width != b.width || a.height != b.height) return 1.0;
    std::size_t differing = 0;
    for (std::size_t k = 0; k < a.rgb.size(); k += 3) {
        bool differs = false;
        for (std::size_t c = 0; c < 3; ++c) differs = differs || std::abs(int(a.rgb[k + c]) - int(b.rgb[k + c])) > 16;
        if (differs) ++differing;
    }
    return double(differing) / (double(a.width) * a.height);
}

class ProjectViews : public kestrova_test::KestrovaHostSession {
protected:
    void SetUp() override
    {
        if (!CRhinoView::HaveDisplay()) GTEST_SKIP() << "no X display; run the tests under xvfb-run -a";
        onDisplay = true;
        KestrovaHostSession::SetUp();
        std::filesystem::copy_file(KESTROVA_TEST_DATA "/../../samples/emblem.jpg", folder / "photo.jpg");
    }
};

// The project's menu in the Projects tree on one of its items, then one of the menu's items.
std::string TreeMenu(const std::string& item, const std::string& choice)
{
    const std::string path = "\"Projects/ Project Setup " + item + "\"";
    return "window \"Kestrova Browser\"\ntab \"Projects Tree\"\nmouse 6001 rdown " + path + "\nmouse 6001 rup " + path +
           "\nmenu \"" + choice + "\"\n";
}

// A workspace of 40 x 40 mm at 1 cell a millimetre, then a relief from the photo in its lower left, a spherical
// puff in its upper right, a sweep along two rails in its upper left, the relief edited, the puff generated again
// from its item, the sweep cut from the tree and an export undone: after each, the Top view (shaded) and the
// Perspective view (wire) are captured, then again after "Generate Project". Each pair is the same picture but for
// the curves' highlight (less than 0.5 % of the pixels), and every step that changes the project changes the Top
// view's picture.
TEST_F(ProjectViews, EveryStepShowsWhatGenerateProjectShows)
{
    struct Step {
        const char* name;
        std::string lines;
        bool changes; // the project's heights
    };
    const Step steps[] = {
        {"workspace",
         "window \"Kestrova Browser\"\nclick 33001\nwindow \" Project Setup \"\nset 6002 40\nset 6003 40\n"
         "set 6004 1\nclick Generate\nZoom extents\n",
         true},
        {"relief",
         "window \"Kestrova Browser\"\nclick 33266\nfile photo.jpg\nwindow \" Create 3D Relief\"\n"
         "set 1000 \"Photo relief\"\ntab \"Parameter Edits\"\nset 1018 20\nset 1007 15\nclick Generate\n",
         true},
        {"puff",
         "Circle 30 30 0 7\nwindow \"Kestrova Browser\"\nclick 33285\nwindow \" Puffing Operation\"\n"
         "set 1000 \"Border puff\"\nclick 33280\nset 1683 3\nclick 1680\npick last 1 curve\nclick Generate\n",
         true},
        {"sweep",
         "Polyline 2 32 0 10 36 0 20 33 0\nLine 2 27 0 20 28 0\nwindow \"Kestrova Browser\"\nclick 33273\n"
         "window \" Sweeping Operation\"\nset 1000 \"Rails sweep\"\nclick 33275\nset 1008 3\nclick 1003\n"
         "pick last 2 curve\nclick Generate\n",
         true},
        // No curve selected: the relief keeps to no curves.
        {"edit",
         "SelNone\n" + TreeMenu("/Photo relief", "Edit") +
             "window \" Create 3D Relief\"\ntab \"Parameter Edits\"\nset 1015 2\nclick Generate\n",
         true},
        {"regeneration", TreeMenu("/Border puff", "Generate"), false},
        {"cut", TreeMenu("/Rails sweep", "Cut"), true},
        {"export undone", TreeMenu("", "Export to Rhino") + "Undo\n", false},
    };
    std::string script = "Options units mm\nKestrova\nDisplay Top shaded\nDisplay Perspective wire\n";
    std::vector<std::string> files;
    const auto capture = [&](const std::string& name) {
        for (const char* view : {"Top", "Perspective"}) {
            files.push_back(File(name + "-" + view + ".png"));
            script += std::string("Capture ") + view + " \"" + files.back() + "\"\n";
        }
    };
    for (const Step& step : steps) {
        script += step.lines;
        capture(std::string(step.name) + "-step");
        script += TreeMenu("", "Generate Project");
        capture(std::string(step.name) + "-project");
    }
    // Views of a quarter of the default size, the lattice still apart in them: drawn four times as fast.
    const HostResult run = Host(script, "--view-size 320x240");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("message: "), std::string::npos) << run.out;
    std::vector<Picture> pictures;
    std::string why;
    ASSERT_TRUE(ReadPictures(files, &pictures, &why)) << why;

    for (std::size_t s = 0; s < std::size(steps); ++s) {
        SCOPED_TRACE(steps[s].name);
        const std::size_t at = 4 * s;
        EXPECT_LE(Differing(pictures[at], pictures[at + 2]), 0.005) << "Top";
        EXPECT_LE(Differing(pictures[at + 1], pictures[at + 3]), 0.005) << "Perspective";
        if (s > 0 && steps[s].changes) {
            EXPECT_GT(Differing(pictures[at], pictures[at - 2]), 0.01) << "Top unchanged";
        }
    }
}

// The share of pixels, 0 to 1, not of the colour of the picture's top left corner (the views' background).
double Drawn(const Picture& picture)
{
    std::size_t drawn = 0;
    for (std::size_t k = 0; k < picture.rgb.size(); k += 3)
        if (!std::equal(picture.rgb.begin() + static_cast<long>(k), picture.rgb.begin() + static_cast<long>(k) + 3,
                        picture.rgb.begin()))
            ++drawn;
    return picture.rgb.empty() ? 0.0 : double(drawn) / (double(picture.width) * picture.height);
}

// A puff's "Select Borders" right after a tracing, as a newcomer goes: the document holds no curve the pick could
// take (the tracing's curves are the plug-in's until they are exported), so the pick says so on the command line and
// in a message naming what to do, and the sheet stays. The tracing's curves exported from its menu in the Vectors
// tree, the next pick runs: while it waits, the Top view shows what it showed before (the project, shaded), and a
// traced curve picked makes the puff.
TEST_F(ProjectViews, APickAfterATracingShowsTheViewsAsTheyWereOrSaysThereIsNoCurveToPick)
{
    const std::string puffSheet =
        "window \"Kestrova Browser\"\ntab \"Projects Tree\"\n"
        "mouse 6001 down \"Projects/ Project Setup \"\nmouse 6001 up \"Projects/ Project Setup \"\n"
        "click 33285\nwindow \" Puffing Operation\"\n";
    const std::string script =
        "Options units mm\nKestrova\nDisplay Top shaded\n"
        "window \"Kestrova Browser\"\nclick 33001\nwindow \" Project Setup \"\nset 6002 40\nset 6003 40\nset 6004 1\n"
        "click Generate\nZoom extents\n"
        "window \"Kestrova Browser\"\ntab \"Vectors Tree\"\nclick 33270\nfile photo.jpg\n"
        "window \"  Vector Operation\"\nset 1000 Traced\ntab \"Vector Edits\"\n"
        "set 6009 30\nset 6010 20\nset 1440 2\nclick Generate\n" +
        puffSheet + "click 1680\nsnap \" Puffing Operation\" sheet.png\nclick Cancel\nEcho == refused\n" +
        "window \"Kestrova Browser\"\ntab \"Vectors Tree\"\nmouse 6029 rdown \"Vectors/Traced\"\n"
        "mouse 6029 rup \"Vectors/Traced\"\nmenu \"Export All\"\n" +
        puffSheet +
        "Capture Top before.png\nclick 1680\nsnap Top picking.png\npick last 1 curve\nset 1000 Puffed\n"
        "click Generate\nEcho == picked\n";
    const HostResult run = Host(script, "--view-size 320x240");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::string said = "There is no curve in the document to pick. Draw one, or put a tracing's curves into the "
                             "document: choose the tracing in the Vectors Tree and Export All from its menu.";
    const std::size_t refused = run.out.find("== refused");
    ASSERT_NE(refused, std::string::npos) << run.out;
    const std::string first = run.out.substr(0, refused), second = run.out.substr(refused);
    EXPECT_NE(first.find("No curve to pick: the document holds none.\n"), std::string::npos) << first;
    EXPECT_NE(first.find("message: " + said + "\n"), std::string::npos) << first;
    EXPECT_EQ(second.find("message: "), std::string::npos) << "the exported curves are picked: " << second;
    EXPECT_NE(second.find("== picked"), std::string::npos) << second;
    std::vector<Picture> pictures;
    std::string why;
    ASSERT_TRUE(ReadPictures({File("before.png"), File("picking.png")}, &pictures, &why)) << why;
    EXPECT_GT(Drawn(pictures[0]), 0.1) << "the project is drawn before the pick";
    EXPECT_LE(Differing(pictures[0], pictures[1]), 0.005) << "the Top view while the pick waits";
}

// The lines of the README's example script: the indented block after the sentence that introduces it.
std::vector<std::string> ReadmeExample()
{
    std::ifstream readme(KESTROVA_TEST_DATA "/../../README.md");
    std::vector<std::string> lines;
    bool introduced = false;
    for (std::string line; std::getline(readme, line);) {
        if (!introduced) {
            introduced = line.rfind("A script of a relief from", 0) == 0;
            continue;
        }
        if (line.rfind("    ", 0) == 0) {
            lines.push_back(line.substr(4));
            continue;
        }
        if (!lines.empty()) break;
    }
    return lines;
}

// The README's example, played as it stands in a folder holding photo.jpg (320 x 240 pixels: a light background, a
// disc darkening towards its rim): the project it writes as STL spans the whole workspace, 100 mm along x and 80
// along y; the relief in it is 100 mm wide and keeps the photo's proportions, 75 mm long (its light background is
// raised, so raised nodes reach its every side and no further); the light areas stand higher than the dark ones; the
// document and the picture of the view are written.
TEST_F(ProjectViews, TheReadmesExampleMakesWhatItsWordsSay)
{
    const std::vector<std::string> example = ReadmeExample();
    ASSERT_GT(example.size(), 20u) << "the README's example was not found";
    std::string script;
    for (const std::string& line : example) script += line + "\n";
    const HostResult run = Host(script);
    ASSERT_EQ(run.code, 0) << script << run.out << run.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(File("mine.kdoc")));

    double low[3] = {1e9, 1e9, 1e9}, high[3] = {-1e9, -1e9, -1e9}, raisedLow[2] = {1e9, 1e9},
           raisedHigh[2] = {-1e9, -1e9};
    // The highest vertex near a point of the workspace, within a quarter of a cell (0.5 mm).
    struct Probe {
        double x, y, z = -1;
    } lightCorner{1, 1}, darkRim{17.5, 37.5};
    std::ifstream stl(File("mine.stl"));
    int vertices = 0;
    for (std::string word; stl >> word;) {
        if (word != "vertex") continue;
        double p[3] = {};
        stl >> p[0] >> p[1] >> p[2];
        ++vertices;
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
        for (Probe* probe : {&lightCorner, &darkRim})
            if (std::abs(p[0] - probe->x) < 0.125 && std::abs(p[1] - probe->y) < 0.125) probe->z = std::max(probe->z, p[2]);
        if (p[2] <= 1e-6) continue;
        for (int k = 0; k < 2; ++k) {
            raisedLow[k] = std::min(raisedLow[k], p[k]);
            raisedHigh[k] = std::max(raisedHigh[k], p[k]);
        }
    }
    ASSERT_GT(vertices, 0) << "no relief in mine.stl";
    EXPECT_NEAR(low[0], 0, 1e-6);
    EXPECT_NEAR(low[1], 0, 1e-6);
    EXPECT_NEAR(high[0], 100, 1e-6) << "along x";
    EXPECT_NEAR(high[1], 80, 1e-6) << "along y";
    // The photo over 100 x 75 mm: raised nodes within a cell (0.5 mm) of each of its sides, none past them.
    EXPECT_LE(raisedLow[0], 0.5);
    EXPECT_LE(raisedLow[1], 0.5);
    EXPECT_GE(raisedHigh[0], 99.5);
    EXPECT_GE(raisedHigh[1], 74.5) << "the photo's proportions: 4:3";
    EXPECT_LE(raisedHigh[1], 75.5) << "the photo's proportions: 4:3";
    // Light raised: the background's grey (235) against the rim's (80), both measured on the photo.
    ASSERT_GE(lightCorner.z, 0) << "no vertex at the light corner";
    ASSERT_GE(darkRim.z, 0) << "no vertex on the dark rim";
    EXPECT_GT(lightCorner.z, 2 * darkRim.z) << "the light background stands higher than the dark rim";

    std::vector<Picture> pictures;
    std::string why;
    ASSERT_TRUE(ReadPictures({File("mine.png")}, &pictures, &why)) << why;
    // The shaded relief shows: pixels that are not the grey of the background (the corner's).
    EXPECT_GT(Drawn(pictures[0]), 1.0 / 50);
}

} // namespace
