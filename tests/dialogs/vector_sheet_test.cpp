// The traced-curves sheet in the host under Xvfb, opened by the test plug-in's command on a new request whose block
// holds a test picture (tests/dialogs/plugin/vector_commands.cc) and answered by script lines: the block Generate
// hands on, field by field, and the operation it makes; the black-and-white preview against numpy; sizes from the
// picture's resolution; spins, slider and the filter switch; placement; refused values, and values no tracing is
// made from refused at Generate; sizes kept to the picture's shape; the colour filter kept when a picture is opened
// and when the operation is opened again.

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/sheet_host.h"
#include "dialogs/test_bmp.h"

namespace {

using sheet_test::HostRun;
using sheet_test::Picture;
using sheet_test::Rgb;
using sheet_test::WriteBmp;

const char* const sheetWindow = "window \"Raster To Vector\"\n";
const char* const imageEdits = "window \"Image Edits\"\n";
const char* const vectorEdits = "tab \"Vector Edits\"\nwindow \"Vector Edits\"\n";

// Five greys in blocks of 10 x 10: black, white, (100,100,100), (160,160,160), (127,128,128).
const Rgb greys[5] = {{0, 0, 0}, {255, 255, 255}, {100, 100, 100}, {160, 160, 160}, {127, 128, 128}};
// Four colours in blocks of 10 x 10: blue (pixel (0, 0), so colour 0), red, black, white.
const Rgb colours[4] = {{0, 0, 255}, {255, 0, 0}, {0, 0, 0}, {255, 255, 255}};

class VectorSheet : public sheet_test::SheetHost {
protected:
    void SetUp() override
    {
        sheet_test::SheetHost::SetUp();
        WriteBmp(File("greys.bmp"), 50, 10, 72, [](int x, int) { return greys[x / 10]; });
        WriteBmp(File("colours.bmp"), 40, 10, 72, [](int x, int) { return colours[x / 10]; });
        // A black disc on white: what the tracing finds is one closed curve.
        WriteBmp(File("disc.bmp"), 40, 30, 0, [](int x, int y) {
            const int dx = x - 20, dy = y - 15;
            return dx * dx + dy * dy < 100 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
        });
    }
    // A project first (the operation goes into it), then the sheet on `picture` (a file of the folder, or "none").
    HostRun Run(const std::string& picture, const std::string& lines)
    {
        const std::string path = picture == "none" ? picture : File(picture);
        return Host("TestProjectSetup\nwindow \"Project Setup\"\nclick Generate\nvectorpicture " + path +
                    "\nTestVectorSheet\n" + lines);
    }
    // The "block <field>: value" lines as field -> value (the last Generate's).
    static std::map<std::string, std::string> Block(const HostRun& run)
    {
        std::map<std::string, std::string> block;
        for (const std::string& line : run.Lines("block ")) {
            const std::size_t colon = line.find(": ");
            if (colon != std::string::npos) block[line.substr(0, colon)] = line.substr(colon + 2);
        }
        return block;
    }
    // Every Generate's block, in order.
    static std::vector<std::map<std::string, std::string>> Blocks(const HostRun& run)
    {
        std::vector<std::map<std::string, std::string>> blocks;
        for (const std::string& line : run.Lines("block ")) {
            const std::size_t colon = line.find(": ");
            if (colon == std::string::npos) continue;
            if (line.rfind("name: ", 0) == 0) blocks.emplace_back();
            if (!blocks.empty()) blocks.back()[line.substr(0, colon)] = line.substr(colon + 2);
        }
        return blocks;
    }
    static std::string Field(const std::map<std::string, std::string>& block, const std::string& name)
    {
        return block.count(name) != 0 ? block.at(name) : "missing";
    }
    // The colour at the centre of picture pixel (x, y) (y from the bottom) of a w x h picture drawn in `box`.
    static std::vector<int> Sample(const Picture& box, const Picture& probed, int w, int h, int x, int y)
    {
        const auto at = probed.at.find(Point(box, w, h, x, y));
        return at != probed.at.end() ? at->second : std::vector<int>{};
    }
    static std::pair<int, int> Point(const Picture& box, int w, int h, int x, int y)
    {
        return {box.box[0] + static_cast<int>((x + 0.5) * (box.box[2] - box.box[0] + 1) / w),
                box.box[3] - static_cast<int>((y + 0.5) * (box.box[3] - box.box[1] + 1) / h)};
    }
    // The block centres (x = 5, 15, ...; y = 5) of a `blocks` x 1 row of 10 x 10 blocks, as probe points.
    static std::vector<int> Centres(const Picture& box, int blocks)
    {
        std::vector<int> points;
        for (int b = 0; b < blocks; ++b) {
            const auto p = Point(box, blocks * 10, 10, b * 10 + 5, 5);
            points.push_back(p.first);
            points.push_back(p.second);
        }
        return points;
    }
    // numpy's black and white of the file `picture` (threshold_reference.py) at the block centres of a `blocks` x 1
    // row of 10 x 10 blocks; empty when the reference cannot run.
    std::vector<int> Reference(const std::string& picture, int threshold, int invert, int blocks) const
    {
        std::string command = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/threshold_reference.py \"" + File(picture) +
                              "\" " + std::to_string(threshold) + " " + std::to_string(invert);
        for (int b = 0; b < blocks; ++b) command += " " + std::to_string(b * 10 + 5) + " 5";
        command += " > \"" + File("numpy.txt") + "\"";
        if (std::system(command.c_str()) != 0) return {};
        std::istringstream lines(sheet_test::ReadText(File("numpy.txt")));
        std::vector<int> reference;
        for (std::string word; lines >> word;) {
            int x = 0, y = 0, v = -1;
            lines >> x >> y >> v;
            reference.push_back(v);
        }
        return reference;
    }
    // The grey of each block centre of a picture read with Centres(box, blocks) (-1 where the three channels
    // differ).
    static std::vector<int> BlockGreys(const Picture& probed, const Picture& box, int blocks)
    {
        std::vector<int> out;
        for (int b = 0; b < blocks; ++b) {
            const std::vector<int> c = Sample(box, probed, blocks * 10, 10, b * 10 + 5, 5);
            out.push_back(c.size() == 3 && c[0] == c[1] && c[1] == c[2] ? c[0] : -1);
        }
        return out;
    }
};

TEST_F(VectorSheet, GenerateHandsOnTheBlockFieldByFieldAndTracesCurves)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    const HostRun run = Run("disc.bmp", std::string("set 1000 Outline\ncheck 1318\n") + imageEdits +
                                            "slide 1672 100\nspin 1674 down\n" + sheetWindow + vectorEdits +
                                            "set 1440 20\nset 1671 0.005\nuncheck 1319\ncheck 1320\nset 1675 0.02\n"
                                            "click 1670\nrect 0 0 4 3\n" +
                                            sheetWindow + "click Generate\nvectorprobe sheet\n"
                                            "vectorprobe operation\nvectorprobe file " + File("disc.bmp") + "\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const auto block = Block(run);
    const std::string noStates = "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 "
                                 "-1 -1 -1 -1";
    const std::map<std::string, std::string> expected = {
        {"name", "Outline"},
        {"invert", "1"},
        {"threshold", "99"},
        // The filter was never switched on: no colours, every state -1.
        {"filter", "count 0 on 0"},
        {"states", noStates},
        {"sizes", "4 3"},
        {"resolution", "20"},
        {"insertion", "0 0 0"},
        {"second", "4 3 0"},
        {"smoothing", "0 0.0050000000000000001"},
        {"arcs", "1 0.02"},
        {"path", File("disc.bmp")},
    };
    for (const auto& [field, value] : expected) EXPECT_EQ(Field(block, field), value) << field << "\n" << run.out;
    const std::vector<std::string> file = run.Lines("file: ");
    ASSERT_EQ(file.size(), 1u) << run.out;
    EXPECT_EQ(Field(block, "image"), file[0]);
    EXPECT_EQ(run.Lines("request kind: "), std::vector<std::string>{"3"});
    EXPECT_EQ(run.Lines("sheet: "), std::vector<std::string>{"gone"});
    // The committed operation is the current one and holds the disc's outline.
    const std::vector<std::string> operation = run.Lines("operation: ");
    ASSERT_EQ(operation.size(), 1u) << run.out;
    EXPECT_EQ(operation[0].rfind("type 3 traces ", 0), 0u) << operation[0];
    EXPECT_NE(operation[0], "type 3 traces 0");
}

TEST_F(VectorSheet, BlackWhitePreviewFollowsThresholdInvertAndFilter)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    // Filter on, red (colour 1) pressed: black in the source preview and white in the black-and-white one; pure
    // black is white there whatever its button.
    const std::string filterLines = "vectorpicture " + File("colours.bmp") + "\nTestVectorSheet\n" + imageEdits +
                                    "click 6043\nclick 1319\n" + sheetWindow + "snap vector-source " +
                                    File("source.png") + "\nsnap vector-bw " + File("filtered.png") + "\n" +
                                    imageEdits + "click 1320\n" + sheetWindow + "snap vector-bw " +
                                    File("black_checked.png") + "\nclick Cancel\n";
    const HostRun greysRun = Run("greys.bmp", "snap vector-bw " + File("plain.png") + "\ncheck 1318\nsnap vector-bw " +
                                                  File("inverted.png") + "\nclick 1667\nsnap vector-bw " +
                                                  File("reset.png") + "\nclick Cancel\n" + filterLines);
    ASSERT_EQ(greysRun.code, 0) << greysRun.out << greysRun.err;
    // The boxes first, then every snap read once with all its probes.
    const std::map<std::string, Picture> boxes = ReadAll({{"plain.png", {}}, {"source.png", {}}});
    const Picture& box = boxes.at("plain.png");
    ASSERT_TRUE(box.read && box.drawn) << greysRun.out;
    const Picture& colourBox = boxes.at("source.png");
    ASSERT_TRUE(colourBox.read && colourBox.drawn) << greysRun.out;
    const std::map<std::string, Picture> pictures =
        ReadAll({{"plain.png", Centres(box, 5)},
                 {"inverted.png", Centres(box, 5)},
                 {"reset.png", Centres(box, 5)},
                 {"source.png", Centres(colourBox, 4)},
                 {"filtered.png", Centres(colourBox, 4)},
                 {"black_checked.png", Centres(colourBox, 4)}});
    for (const auto& [png, picture] : pictures) ASSERT_TRUE(picture.read) << png << " cannot be read";
    struct Case {
        const char* png;
        int invert;
        std::vector<int> expected; // black, white, 100, 160, (127,128,128) at threshold 128
    };
    const Case cases[] = {
        {"plain.png", 0, {255, 0, 255, 0, 0}},
        {"inverted.png", 1, {0, 255, 0, 255, 0}},
        // Reset clears the invert flag and thresholds again.
        {"reset.png", 0, {255, 0, 255, 0, 0}},
    };
    // numpy's black and white of the file at the block centres, once for each invert flag.
    std::map<int, std::vector<int>> references;
    for (const Case& c : cases)
        if (references.count(c.invert) == 0) references[c.invert] = Reference("greys.bmp", 128, c.invert, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.png);
        EXPECT_EQ(BlockGreys(pictures.at(c.png), box, 5), c.expected);
        // numpy says the same of the file.
        EXPECT_EQ(references.at(c.invert), c.expected);
    }

    const Picture& source = pictures.at("source.png");
    EXPECT_EQ(Sample(colourBox, source, 40, 10, 5, 5), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(Sample(colourBox, source, 40, 10, 15, 5), (std::vector<int>{0, 0, 0}));
    // Blue, red (pressed), black, white.
    EXPECT_EQ(BlockGreys(pictures.at("filtered.png"), colourBox, 4), (std::vector<int>{0, 255, 255, 0}));
    EXPECT_EQ(BlockGreys(pictures.at("black_checked.png"), colourBox, 4), (std::vector<int>{0, 255, 255, 0}));
}

// A threshold typed into its edit moves the slider and the black-and-white preview at once, as a step of the spin
// does: the preview shows what Generate (Return in the edit) traces with.
TEST_F(VectorSheet, ATypedThresholdMovesTheSliderAndThePreview)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    const HostRun run = Run("greys.bmp", "snap vector-bw " + File("before.png") + "\n" + imageEdits +
                                             "set 1673 160\nvectorprobe controls\nvectorprobe values\n" + sheetWindow +
                                             "snap vector-bw " + File("typed.png") + "\nclick Cancel\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines("slider: "), std::vector<std::string>{"1 254 160"}) << run.out;
    const std::vector<std::string> values = run.Lines("values: ");
    ASSERT_EQ(values.size(), 1u) << run.out;
    EXPECT_EQ(values[0].substr(0, 4), "160 ") << values[0];
    const std::map<std::string, Picture> boxes = ReadAll({{"before.png", {}}});
    const Picture& box = boxes.at("before.png");
    ASSERT_TRUE(box.read && box.drawn) << run.out;
    const std::map<std::string, Picture> pictures =
        ReadAll({{"before.png", Centres(box, 5)}, {"typed.png", Centres(box, 5)}});
    // Black, white, 100, 160, (127,128,128): 100 is white at 128, black at 160; numpy says the same of the file.
    EXPECT_EQ(BlockGreys(pictures.at("before.png"), box, 5), (std::vector<int>{255, 0, 255, 0, 0}));
    EXPECT_EQ(BlockGreys(pictures.at("typed.png"), box, 5), (std::vector<int>{255, 0, 0, 0, 0}));
    EXPECT_EQ(Reference("greys.bmp", 160, 0, 5), (std::vector<int>{255, 0, 0, 0, 0}));
}

TEST_F(VectorSheet, SizesComeFromThePictureResolution)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    WriteBmp(File("dpi300.bmp"), 600, 300, 300, [](int x, int) { return Rgb{x % 256, 0, 0}; });
    WriteBmp(File("nodpi.bmp"), 600, 300, 0, [](int x, int) { return Rgb{x % 256, 0, 0}; });
    WriteBmp(File("dpi100.bmp"), 300, 150, 100, [](int x, int) { return Rgb{0, x % 256, 0}; });
    WriteBmp(File("zoom.bmp"), 550, 275, 0, [](int x, int) { return Rgb{0, 0, x % 256}; });
    struct Case {
        const char* name;
        const char* picture;
        std::string lines;
        std::vector<std::string> sizes;
    };
    const Case cases[] = {
        {"resolution", "dpi300.bmp", "vectorprobe sizes\n", {"2 1 0 0"}},
        {"no resolution", "nodpi.bmp", "vectorprobe sizes\n", {"0 0 0 0"}},
        // A second picture with a resolution replaces sizes the user typed.
        {"second picture", "nodpi.bmp",
         std::string(vectorEdits) + "uncheck 1019\nset 6009 7\nspin 6012 up\nvectorprobe sizes\n" + sheetWindow +
             "click 32775\nfile " + File("dpi100.bmp") + "\nvectorprobe sizes\n",
         {"7 0.10000000000000001 0 0", "3 1.5 0 0"}},
    };
    std::string lines;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        lines += "vectorpicture " + File(c.picture) + "\nTestVectorSheet\n" + c.lines + sheetWindow + "click Cancel\n";
        expected.insert(expected.end(), c.sizes.begin(), c.sizes.end());
    }
    const HostRun run = Run("zoom.bmp", "vectorprobe zoom\nclick Cancel\n" + lines);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines("sizes: "), expected) << run.out;
    // The first view of a 550 x 275 picture: its larger side 275 pixels.
    EXPECT_EQ(run.Lines("zoom: "), std::vector<std::string>{"source 0.5 bw 0.5"});
}

TEST_F(VectorSheet, SpinsSliderAndFilterSwitch)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    // values: threshold W H resolution smoothing-tolerance arc-tolerance
    struct Step {
        std::string lines;
        std::string field; // which word of "values" to look at: 0 threshold, 1 W, 3 resolution, 5 arc tolerance
        std::string value;
    };
    const Step steps[] = {
        {std::string(imageEdits) + "set 1673 0\nspin 1674 down\n", "0", "0"},
        {std::string(imageEdits) + "set 1673 255\nspin 1674 up\n", "0", "255"},
        {std::string(imageEdits) + "set 1673 7\nspin 1674 up\n", "0", "8"},
        {std::string(imageEdits) + "slide 1672 200\n", "0", "200"},
        {std::string(vectorEdits) + "set 1440 10\nspin 6011 up\nspin 1668 down\n", "3", "1"},
        {std::string(vectorEdits) + "spin 1668 up\n", "3", "11"},
        {std::string(vectorEdits) + "set 6009 0.05\nspin 6011 down\n", "1", "0"},
        {std::string(vectorEdits) + "set 1675 0.005\nspin 6011 up\nspin 1009 down\n", "5", "0"},
    };
    std::string lines;
    for (const Step& s : steps) lines += s.lines + "vectorprobe values\n" + sheetWindow;
    const HostRun run = Run("greys.bmp", std::string(imageEdits) + "vectorprobe controls\nclick 6043\n"
                                         "vectorprobe controls\nclick 6042\n" + sheetWindow + lines +
                                         "click Cancel\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::string> values = run.Lines("values: ");
    ASSERT_EQ(values.size(), std::size(steps)) << run.out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::istringstream words(values[i]);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        ASSERT_EQ(w.size(), 6u) << values[i];
        EXPECT_EQ(w[static_cast<std::size_t>(std::stoi(steps[i].field))], steps[i].value)
            << "step " << i << ": " << steps[i].lines << values[i];
    }
    // The filter disables the threshold controls and enables the buttons; the slider stops short of 0 and 255.
    EXPECT_EQ(run.Lines("controls: "), (std::vector<std::string>{"slider 1 edit 1 spin 1 button0 0",
                                                                   "slider 0 edit 0 spin 0 button0 1"}));
    EXPECT_EQ(run.Lines("slider: "), (std::vector<std::string>{"1 254 128", "1 254 128"}));
}

TEST_F(VectorSheet, PlacementFromTheEditsOrThePickedRectangle)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    struct Case {
        const char* name;
        std::string lines;
        std::string sizes, insertion, second;
    };
    const Case cases[] = {
        {"nothing picked", "uncheck 1019\nset 6009 2\nset 6010 1\n", "2 1", "0 0 0", "2 1 0"},
        {"typed insertion", "uncheck 1019\nset 6009 2\nset 6010 1\nset 6022 5\nset 6023 5\n", "2 1", "5 5 0",
         "7 6 0"},
        {"picked", "click 1670\nrect 0 0 4 3\n", "4 3", "0 0 0", "4 3 0"},
        {"picked off the origin", "click 1670\nrect 1 2 5 5\n", "4 3", "1 2 0", "5 5 0"},
        {"picked, then moved", "click 1670\nrect 1 2 5 5\nset 6022 2\n", "4 3", "2 2 0", "6 5 0"},
        {"cancelled pick", "uncheck 1019\nset 6009 2\nset 6010 1\nclick 1670\ncancel\n", "2 1", "0 0 0", "2 1 0"},
    };
    // One sheet after the other in one host, each generated.
    std::string lines;
    for (const Case& c : cases)
        lines += "vectorpicture " + File("disc.bmp") + "\nTestVectorSheet\n" + vectorEdits + c.lines + sheetWindow +
                 "click Generate\n";
    const HostRun run = Run("none", "click Cancel\n" + lines);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const auto blocks = Blocks(run);
    ASSERT_EQ(blocks.size(), std::size(cases)) << run.out;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(Field(blocks[i], "sizes"), cases[i].sizes);
        EXPECT_EQ(Field(blocks[i], "insertion"), cases[i].insertion);
        EXPECT_EQ(Field(blocks[i], "second"), cases[i].second);
    }
}

TEST_F(VectorSheet, RefusedValuesShowTheMessageAndKeepTheSheetAndTheValues)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    struct Case {
        const char* name;
        std::string lines;
        std::string message;
    };
    const Case cases[] = {
        {"threshold", std::string(imageEdits) + "set 1673 300\n", "Enter an integer between 0 and 255."},
        {"resolution", std::string(vectorEdits) + "set 1440 0\n", "Enter an integer between 1 and 2147483647."},
        // The block keeps the resolution as a signed 32-bit number: one past it would be stored negative.
        {"resolution past the block's", std::string(vectorEdits) + "set 1440 2147483648\n",
         "Enter an integer between 1 and 2147483647."},
    };
    std::string lines;
    for (const Case& c : cases)
        lines += "vectorpicture " + File("greys.bmp") + "\nTestVectorSheet\nvectorprobe values\n" + c.lines + sheetWindow +
                 "click Generate\nanswer ok\nvectorprobe sheet\nvectorprobe values\nclick Cancel\n";
    const HostRun run = Run("none", "click Cancel\n" + lines);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::string> messages = run.Lines("message: ");
    const std::vector<std::string> values = run.Lines("values: ");
    ASSERT_EQ(messages.size(), std::size(cases)) << run.out;
    ASSERT_EQ(values.size(), 2 * std::size(cases)) << run.out;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(messages[i], cases[i].message);
        EXPECT_EQ(values[2 * i], values[2 * i + 1]);
    }
    EXPECT_EQ(run.Lines("sheet: "), std::vector<std::string>(std::size(cases), "open"));
    EXPECT_TRUE(run.Lines("block ").empty()) << run.out;
}

TEST_F(VectorSheet, GenerateRefusesValuesNoTracingIsMadeFromNamingThemAndKeepsEverythingTyped)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    // The disc's picture stores no resolution: the sizes come as 0 and 0.
    struct Case {
        const char* name;
        std::string lines; // on "Vector Edits" before Generate; none: that page never shown
        std::string message;
        std::string focus; // where the typing goes after the refusal
    };
    const Case cases[] = {
        {"as it comes", "",
         "The tracing has no size: Size W is 0 and Size H is 0. Enter sizes greater than 0 on \"Vector Edits\".",
         "6009 on Vector Edits"},
        {"one size 0", "uncheck 1019\nset 6009 5\n",
         "The tracing's Size H is 0. Enter a size greater than 0 on \"Vector Edits\".", "6010 on Vector Edits"},
        {"less than one dot", "uncheck 1019\nset 1440 10\nset 6009 0.05\nset 6010 2\n",
         "The tracing's Size W of 0.05 at Resolution 10 is less than one dot. Enter a larger size or resolution on "
         "\"Vector Edits\".",
         "6009 on Vector Edits"},
        {"too many dots", "uncheck 1019\nset 1440 1000\nset 6009 100\nset 6010 75\n",
         "The tracing's Size W 100 and Size H 75 at Resolution 1000 make 100000 x 75000 dots, more than a tracing may "
         "have (65535 a side and 268435456 in all). Enter smaller sizes or a lower resolution on \"Vector Edits\".",
         "6009 on Vector Edits"},
    };
    // Each sheet named (a name of its own, the tracings before it being listed), refused, looked at, then given sizes
    // a tracing is made from and generated.
    const auto named = [](std::size_t i) { return "Cat lines " + std::to_string(i); };
    std::string lines;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        lines += "vectorpicture " + File("disc.bmp") + "\nTestVectorSheet\nset 1000 \"" + named(i) + "\"\n" +
                 (c.lines.empty() ? "" : vectorEdits + c.lines) + "vectorprobe texts\n" + sheetWindow +
                 "click Generate\nanswer ok\nvectorprobe sheet\nvectorprobe texts\nvectorprobe focus\n" + sheetWindow +
                 vectorEdits + "uncheck 1019\nset 1440 20\nset 6009 4\nset 6010 3\n" + sheetWindow +
                 "click Generate\nvectorprobe sheet\nvectorprobe operation\n";
    }
    const HostRun run = Run("none", "click Cancel\n" + lines);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::string> messages = run.Lines("message: ");
    const std::vector<std::string> texts = run.Lines("texts: ");
    const std::vector<std::string> focus = run.Lines("focus: ");
    const std::vector<std::string> sheets = run.Lines("sheet: ");
    const auto blocks = Blocks(run);
    const std::vector<std::string> operations = run.Lines("operation: ");
    ASSERT_EQ(messages.size(), std::size(cases)) << run.out;
    ASSERT_EQ(texts.size(), 2 * std::size(cases)) << run.out;
    ASSERT_EQ(focus.size(), std::size(cases)) << run.out;
    ASSERT_EQ(sheets.size(), 2 * std::size(cases)) << run.out;
    ASSERT_EQ(blocks.size(), std::size(cases)) << "only the second Generate of each sheet hands a block on\n"
                                               << run.out;
    ASSERT_EQ(operations.size(), std::size(cases)) << run.out;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(messages[i], cases[i].message);
        // Open after the refusal, showing what was typed, the value named ready for typing.
        EXPECT_EQ(sheets[2 * i], "open");
        if (cases[i].lines.empty())
            EXPECT_EQ(texts[2 * i], named(i) + "|absent|absent|absent") << "\"Vector Edits\" not shown yet";
        else
            EXPECT_EQ(texts[2 * i + 1], texts[2 * i]);
        EXPECT_EQ(texts[2 * i + 1].rfind(named(i) + "|", 0), 0u) << texts[2 * i + 1];
        EXPECT_EQ(focus[i], cases[i].focus);
        // Then traced, with the name typed before the refusal.
        EXPECT_EQ(sheets[2 * i + 1], "gone");
        EXPECT_EQ(Field(blocks[i], "name"), named(i));
        EXPECT_EQ(Field(blocks[i], "sizes"), "4 3");
        EXPECT_EQ(operations[i].rfind("type 3 traces ", 0), 0u) << operations[i];
        EXPECT_NE(operations[i], "type 3 traces 0");
    }
    EXPECT_EQ(texts[1].rfind(named(0) + "|0|0|", 0), 0u) << "the sizes as they came: " << texts[1];
}

TEST_F(VectorSheet, WithTheAspectKeptATypedOrSteppedSizeSetsTheOtherFromThePicture)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    // A disc in a picture twice as wide as high, with no resolution: sizes 0 and 0 until one is typed.
    WriteBmp(File("wide.bmp"), 40, 20, 0, [](int x, int y) {
        const int dx = x - 20, dy = y - 10;
        return dx * dx + dy * dy < 49 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
    });
    struct Step {
        const char* name;
        std::string lines;
        std::string sizes; // W|H as the edits show them afterwards
    };
    const Step steps[] = {
        {"width typed", "set 6009 4\n", "4|2"},
        {"height typed", "set 6010 3\n", "6|3"},
        {"width stepped", "spin 6011 up\n", "6.1|3.05"},
        {"height stepped", "spin 6012 down\n", "5.9|2.95"},
        // A size that is no positive number leaves the other as it was.
        {"width 0 typed", "set 6009 0\n", "0|2.95"},
        {"picked rectangle", "click 1670\nrect 0 0 4 3\n", "4|3"},
        {"unchecked", "uncheck 1019\nset 6009 5\n", "5|3"},
        {"checked again", "check 1019\nset 6010 1\n", "2|1"},
    };
    const std::string sheet = "vectorpicture " + File("wide.bmp") + "\nTestVectorSheet\n" + vectorEdits + "set 1440 20\n";
    std::string lines = sheet;
    for (const Step& s : steps) lines += s.lines + "vectorprobe texts\n";
    lines += sheetWindow + std::string("click Generate\nvectorprobe operation\n");
    // Then a width typed key by key, the edit never left, and Return: Generate sees the height it set.
    lines += sheet + "set 6009 \"\"\ntype 6009 \"4\"\nkey Return\nvectorprobe sheet\nvectorprobe operation\n";
    const HostRun run = Run("none", "click Cancel\n" + lines);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::string> texts = run.Lines("texts: ");
    ASSERT_EQ(texts.size(), std::size(steps)) << run.out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // name|W|H|resolution
        const std::size_t first = texts[i].find('|'), last = texts[i].rfind('|');
        EXPECT_EQ(texts[i].substr(first + 1, last - first - 1), steps[i].sizes) << steps[i].name;
    }
    // Generate traces at the sizes the aspect gave, both times.
    EXPECT_TRUE(run.Lines("message: ").empty()) << run.out;
    const auto blocks = Blocks(run);
    ASSERT_EQ(blocks.size(), 2u) << run.out;
    EXPECT_EQ(Field(blocks[0], "sizes"), "2 1");
    EXPECT_EQ(Field(blocks[1], "sizes"), "4 2");
    EXPECT_EQ(run.Lines("sheet: "), std::vector<std::string>{"gone"});
    const std::vector<std::string> operations = run.Lines("operation: ");
    ASSERT_EQ(operations.size(), 2u) << run.out;
    for (const std::string& operation : operations) {
        EXPECT_EQ(operation.rfind("type 3 traces ", 0), 0u) << operation;
        EXPECT_NE(operation, "type 3 traces 0");
    }
}

TEST_F(VectorSheet, TheColourFilterSurvivesANewPictureAndReopening)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    // Filter on, then a picture opened: the block holds that file's pixels and its colours. Then stored with the
    // filter on and colour 1 pressed, and opened again: the same colour is pressed again. (Opened again as a new
    // tracing, it is named apart from the first.)
    // The pictures' 72 dots an inch give sizes a tracing at 100 dots a unit is made from.
    const std::string resolution = std::string(sheetWindow) + vectorEdits + "set 1440 100\n" + sheetWindow;
    const HostRun run = Run("greys.bmp", std::string(imageEdits) + "click 6043\nclick 1318\n" + sheetWindow +
                                             "click 32775\nfile " + File("colours.bmp") + "\n" + imageEdits +
                                             "vectorprobe buttons\n" + resolution + "click Generate\n"
                                             "vectorprobe file " + File("colours.bmp") + "\n"
                                             "vectorpicture " + File("colours.bmp") + "\nTestVectorSheet\n" +
                                             imageEdits + "click 6043\nclick 1319\n" + resolution +
                                             "click Generate\nTestVectorSheet again\n" + imageEdits +
                                             "vectorprobe buttons\n" + sheetWindow + "set 1000 Again\n"
                                             "click Generate\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const auto blocks = Blocks(run);
    ASSERT_EQ(blocks.size(), 3u) << run.out;
    const std::vector<std::string> file = run.Lines("file: ");
    ASSERT_EQ(file.size(), 1u) << run.out;
    EXPECT_EQ(Field(blocks[0], "image"), file[0]);
    EXPECT_EQ(Field(blocks[0], "path"), File("colours.bmp"));
    EXPECT_EQ(Field(blocks[0], "filter"), "count 4 on 1");
    // Every button released for the new picture's colours; after reopening, colour 1 pressed again.
    EXPECT_EQ(run.Lines("button "),
              (std::vector<std::string>{"0 0000FF released", "1 FF0000 released", "2 000000 released",
                                        "3 FFFFFF released", "0 0000FF released", "1 FF0000 checked",
                                        "2 000000 released", "3 FFFFFF released"}));
    const std::string states = "0 1 0 0 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1";
    EXPECT_EQ(Field(blocks[1], "states"), states);
    EXPECT_EQ(Field(blocks[2], "states"), states);
    EXPECT_EQ(Field(blocks[2], "filter"), "count 4 on 1");
}

} // namespace
