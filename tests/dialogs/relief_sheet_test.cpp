// The relief sheet in the host under Xvfb, opened by the test plug-in's command on a new relief request whose
// block holds a test picture (tests/dialogs/plugin/relief_commands.cc) and answered by script lines: the block
// Generate hands on, field by field; the previews as window pictures; sizes; the colour buttons; refused values.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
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

// Five blocks of 10 x 10 in each of two rows: the bottom row blue, red, green, yellow, magenta; the top row red,
// green, blue, yellow, magenta. Pixel (0, 0), the bottom left, is blue.
const Rgb fiveBottom[5] = {{0, 0, 255}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {255, 0, 255}};
const Rgb fiveTop[5] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}};
Rgb FivePixel(int x, int y)
{
    const Rgb* row = y < 10 ? fiveBottom : fiveTop;
    return row[x / 10];
}

// Eight colours in 8 blocks of 5 x 10.
const Rgb eight[8] = {{255, 0, 0}, {0, 255, 0},   {0, 0, 255},   {255, 255, 0},
                      {255, 0, 255}, {0, 255, 255}, {255, 255, 255}, {0, 0, 0}};
Rgb EightPixel(int x, int) { return eight[x / 5]; }

class ReliefSheet : public sheet_test::SheetHost {
protected:
    void SetUp() override
    {
        sheet_test::SheetHost::SetUp();
        WriteBmp(File("five.bmp"), 50, 20, 72, FivePixel);
        WriteBmp(File("eight.bmp"), 40, 10, 72, EightPixel);
        WriteBmp(File("wide.bmp"), 300, 150, 100, [](int x, int y) { return Rgb{x % 256, y % 256, 128}; });
        // Without a resolution, as most pictures come.
        WriteBmp(File("flat.bmp"), 40, 10, 0, [](int x, int) { return Rgb{x * 6, 0, 0}; });
        WriteBmp(File("upright.bmp"), 10, 40, 0, [](int, int y) { return Rgb{0, y * 6, 0}; });
    }
    // The sheet opened on `picture` (a file of the test's folder, or "none").
    HostRun Run(const std::string& picture, const std::string& lines)
    {
        const std::string path = picture == "none" ? picture : File(picture);
        return Host("reliefpicture " + path + "\nTestReliefSheet\n" + lines);
    }
    // The "block <field>: value" lines as field -> value.
    static std::map<std::string, std::string> Block(const HostRun& run)
    {
        std::map<std::string, std::string> block;
        for (const std::string& line : run.Lines("block ")) {
            const std::size_t colon = line.find(": ");
            if (colon != std::string::npos) block[line.substr(0, colon)] = line.substr(colon + 2);
        }
        return block;
    }
};

TEST_F(ReliefSheet, GenerateHandsOnTheBlockFieldByField)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    const HostRun run = Run("five.bmp", "set 1000 Terrace\n"
                                        "choose 1001 \"Subtract\"\n"
                                        "check 1318\n"
                                        "window \"Image Edits\"\n"
                                        "slide 1006 128\n"
                                        "spin 1009 down\n"
                                        "click 6043\n"
                                        "click 1319\n"
                                        "window \"Create 3D Relief\"\n"
                                        "tab \"Parameter Edits\"\n"
                                        "window \"Parameter Edits\"\n"
                                        "set 1015 0.75\n"
                                        "slide 1676 7\n"
                                        "click 1670\nrect 1 2 41 32\n"
                                        "window \"Create 3D Relief\"\n"
                                        "click Generate\n"
                                        "reliefprobe file " + File("five.bmp") + "\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const auto block = Block(run);
    const std::map<std::string, std::string> expected = {
        {"name", "Terrace"},
        {"mode", "2"},
        {"weights", "128 254 255"},
        {"invert", "1"},
        {"height", "0.75"},
        {"sizes", "40 30"},
        {"smoothing", "7"},
        {"aspect", "0"},
        {"insertion", "1 2 0"},
        {"filter", "count 5 on 1"},
        {"states", "0 1 0 0 0 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1"},
        {"path", File("five.bmp")},
        {"curves", "none"},
    };
    for (const auto& [field, value] : expected)
        EXPECT_EQ(block.count(field) != 0 ? block.at(field) : "missing", value) << field << "\n" << run.out;
    // The block's picture holds the file's pixels.
    const std::vector<std::string> file = run.Lines("file: ");
    ASSERT_EQ(file.size(), 1u) << run.out;
    EXPECT_EQ(block.count("image") != 0 ? block.at("image") : "missing", file[0]);
}

// The colour at the centre of picture pixel (x, y) (y from the bottom) of a w x h picture drawn in `box`.
std::vector<int> Sample(const Picture& box, const Picture& probed, int w, int h, int x, int y)
{
    const auto at = probed.at.find({box.box[0] + static_cast<int>((x + 0.5) * (box.box[2] - box.box[0] + 1) / w),
                                    box.box[3] - static_cast<int>((y + 0.5) * (box.box[3] - box.box[1] + 1) / h)});
    return at != probed.at.end() ? at->second : std::vector<int>{};
}

TEST_F(ReliefSheet, PreviewsShowTheBuildsGreyInEveryStateOfInvertFilterAndWeights)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    // Weights 255, 0, 0 throughout; the blocks' centres of five.bmp are probed in each picture.
    const HostRun run = Run("five.bmp", "window \"Image Edits\"\n"
                                        "slide 1011 0\nslide 1012 0\n"
                                        "window \"Create 3D Relief\"\n"
                                        "snap relief-grey " + File("plain.png") + "\n"
                                        "check 1318\n"
                                        "snap relief-grey " + File("inverted_once.png") + "\n"
                                        "window \"Image Edits\"\nslide 1006 255\n"
                                        "window \"Create 3D Relief\"\nsnap relief-grey " + File("inverted_off.png") + "\n"
                                        "window \"Image Edits\"\nclick 6043\n"
                                        "window \"Create 3D Relief\"\nsnap relief-grey " + File("inverted_on.png") + "\n"
                                        "window \"Image Edits\"\nclick 1319\n"
                                        "window \"Create 3D Relief\"\n"
                                        "snap relief-grey " + File("red_removed.png") + "\nsnap relief-source " + File("red_removed_source.png") + "\n"
                                        "window \"Image Edits\"\nclick 1319\n"
                                        "window \"Create 3D Relief\"\nsnap relief-grey " + File("red_restored.png") + "\n"
                                        "uncheck 1318\nsnap relief-grey " + File("on_not_inverted.png") + "\n"
                                        "check 1318\n"
                                        "snap relief-grey " + File("inverted_twice.png") + "\n"
                                        "window \"Image Edits\"\nclick 6042\n"
                                        "window \"Create 3D Relief\"\nsnap relief-grey " + File("inverted_filter_off.png") + "\n"
                                        "click Cancel\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    struct Case {
        const char* png;
        int bottom[5]; // the grey of the bottom row's blocks: blue, red, green, yellow, magenta
    };
    // Whatever changed last (the invert box, a weight, the filter, a colour button), the preview is the grey the
    // relief build makes of the same values.
    const Case cases[] = {
        {"plain.png", {0, 85, 0, 85, 85}},
        // Filter off: the colours are inverted before they are weighted, also when the invert box changed last
        // (with unequal weights that is not 255 minus the grey shown before).
        {"inverted_once.png", {85, 0, 85, 0, 0}},
        {"inverted_off.png", {85, 0, 85, 0, 0}},
        // Filter on: the weighted grey is inverted.
        {"inverted_on.png", {255, 170, 255, 170, 170}},
        // Colour 1 of the list is red (pixel (0, 0)'s blue is colour 0): black, the rest inverted.
        {"red_removed.png", {255, 0, 255, 170, 170}},
        {"red_restored.png", {255, 170, 255, 170, 170}},
        {"on_not_inverted.png", {0, 85, 0, 85, 85}},
        {"inverted_twice.png", {255, 170, 255, 170, 170}},
        {"inverted_filter_off.png", {85, 0, 85, 0, 0}},
    };
    // Nothing zooms or pans the windows meanwhile: the picture lies in the same box in every snap.
    const Picture box = Read("plain.png");
    ASSERT_TRUE(box.read && box.drawn) << run.out;
    // Where picture pixel (x, y) of the 50 x 20 picture lies in the snaps, as probe points.
    const auto probe = [&box](std::vector<int>& points, int x, int y) {
        points.push_back(box.box[0] + static_cast<int>((x + 0.5) * (box.box[2] - box.box[0] + 1) / 50));
        points.push_back(box.box[3] - static_cast<int>((y + 0.5) * (box.box[3] - box.box[1] + 1) / 20));
    };
    // Every snap is read once, with all its probes: the bottom row's block centres of each case, both rows' of the
    // two filter-off previews (against numpy) and the first two blocks of the source window.
    std::map<std::string, std::vector<int>> probes;
    for (const Case& c : cases)
        for (int b = 0; b < 5; ++b) probe(probes[c.png], b * 10 + 5, 5);
    struct Reference {
        const char* png;
        int invert;
    };
    const Reference references[] = {{"plain.png", 0}, {"inverted_once.png", 1}, {"inverted_off.png", 1}};
    for (const Reference& r : references)
        for (int b = 0; b < 10; ++b) probe(probes[r.png], (b % 5) * 10 + 5, (b / 5) * 10 + 5);
    for (int b = 0; b < 2; ++b) probe(probes["red_removed_source.png"], b * 10 + 5, 5);
    const std::map<std::string, Picture> pictures = ReadAll({probes.begin(), probes.end()});
    for (const auto& [png, picture] : pictures) ASSERT_TRUE(picture.read) << png << " cannot be read";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.png);
        const Picture& probed = pictures.at(c.png);
        for (int b = 0; b < 5; ++b) {
            const std::vector<int> grey = Sample(box, probed, 50, 20, b * 10 + 5, 5);
            EXPECT_EQ(grey, (std::vector<int>{c.bottom[b], c.bottom[b], c.bottom[b]})) << "block " << b;
        }
    }
    // numpy's grey of the file at every block's centre, both rows, beside what the filter-off previews show.
    for (const Reference& r : references) {
        SCOPED_TRACE(r.png);
        std::string command = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/relief_grey_reference.py \"" +
                              File("five.bmp") + "\" 255 0 0 " + std::to_string(r.invert);
        for (int b = 0; b < 10; ++b) command += " " + std::to_string((b % 5) * 10 + 5) + " " + std::to_string((b / 5) * 10 + 5);
        command += " > \"" + File("numpy.txt") + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::istringstream lines(sheet_test::ReadText(File("numpy.txt")));
        const Picture& probed = pictures.at(r.png);
        int compared = 0;
        for (std::string word; lines >> word;) {
            int x = 0, y = 0, g = -1;
            lines >> x >> y >> g;
            EXPECT_EQ(Sample(box, probed, 50, 20, x, y), (std::vector<int>{g, g, g})) << x << " " << y;
            ++compared;
        }
        EXPECT_EQ(compared, 10);
    }

    // The source window shows the removed colour black and the others as they are.
    const Picture& source = pictures.at("red_removed_source.png");
    EXPECT_EQ(Sample(box, source, 50, 20, 5, 5), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(Sample(box, source, 50, 20, 15, 5), (std::vector<int>{0, 0, 0}));
}

// A project 10 wide (x) and 5 long (y), made the current operation, as the browser's first button makes it.
const char* const tenByFive = "KesCommand setup\nset 6002 5\nset 6003 10\nset 6004 2\nclick Generate\n";

TEST_F(ReliefSheet, ANewReliefIsSizedToFitTheProjectOrSaysHowItWasSized)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    const std::string note = "The picture has no resolution and there is no project to fit it into: it is sized at "
                             "one pixel a unit.";
    const struct {
        const char* name;
        const char* project;
        const char* picture;
        std::string params; // sizeX sizeY aspect insertX insertY
        std::string note;
    } cases[] = {
        // Without a resolution: the largest rectangle of the picture's shape the project holds.
        {"wide, no resolution", tenByFive, "flat.bmp", "10 2.5 4 0 0", "hidden "},
        {"tall, no resolution", tenByFive, "upright.bmp", "1.25 5 0.25 0 0", "hidden "},
        // Without a project to fit: a pixel a unit, and the page says so.
        {"no resolution, no project", "", "flat.bmp", "40 10 4 0 0", "shown " + note},
        // A picture with a resolution keeps what it had: the project's sizes, or none without one.
        {"a resolution, a project", tenByFive, "five.bmp", "10 5 2.5 0 0", "hidden "},
        {"a resolution, no project", "", "five.bmp", "0 0 1 0 0", "hidden "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = Host(std::string(c.project) + "reliefpicture " + File(c.picture) +
                                 "\nTestReliefSheet\ntab \"Parameter Edits\"\nreliefprobe params\nreliefprobe note\n");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        EXPECT_EQ(run.Lines("params: "), std::vector<std::string>{c.params}) << run.out;
        EXPECT_EQ(run.Lines("note: "), std::vector<std::string>{c.note}) << run.out;
    }
}

TEST_F(ReliefSheet, GenerateWithASizeOfZeroNamesItAndKeepsTheSheet)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    // A picture with a resolution and no project: both sizes 0.
    const HostRun run = Run("five.bmp", "click Generate\nreliefprobe sheet\n"
                                        "tab \"Parameter Edits\"\nwindow \"Parameter Edits\"\nset 1018 3\n"
                                        "window \"Create 3D Relief\"\nclick Generate\nreliefprobe sheet\n"
                                        "window \"Parameter Edits\"\nset 1007 -1\n"
                                        "window \"Create 3D Relief\"\nclick Generate\nreliefprobe sheet\n"
                                        "window \"Parameter Edits\"\nset 1007 2\n"
                                        "window \"Create 3D Relief\"\nclick Generate\nreliefprobe sheet\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::string> messages = run.Lines("message: ");
    ASSERT_GE(messages.size(), 3u) << run.out;
    EXPECT_EQ(messages[0], "The relief has no size: Size X is 0 and Size Y is 0. Enter sizes greater than 0 on "
                           "\"Parameter Edits\".");
    EXPECT_EQ(messages[1], "The relief's Size Y is 0. Enter a size greater than 0 on \"Parameter Edits\".");
    EXPECT_EQ(messages[2], "The relief's Size Y is -1. Enter a size greater than 0 on \"Parameter Edits\".");
    EXPECT_EQ(run.Lines("sheet: "), (std::vector<std::string>{"open", "open", "open", "gone"})) << run.out;
    // Only the last Generate handed its block on.
    EXPECT_EQ(Block(run).at("sizes"), "3 2");
    EXPECT_EQ(run.Lines("block sizes: ").size(), 1u);
}

TEST_F(ReliefSheet, SizesFollowTheOpenedPictureTheAspectLockAndPicks)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    std::ofstream(File("broken.bmp")) << "BM not a picture";
    const HostRun run = Run("none", "click 32775\nfile " + File("wide.bmp") + "\n"
                                    "reliefprobe params\nreliefprobe images\n"
                                    // An unreadable picture changes nothing and says which file.
                                    "click 32775\nfile " + File("broken.bmp") + "\n"
                                    "reliefprobe params\nreliefprobe images\n"
                                    "tab \"Parameter Edits\"\nwindow \"Parameter Edits\"\n"
                                    "check 1019\nset 1018 10\nreliefprobe params\n"
                                    "spin 1029 up\nreliefprobe params\n"
                                    "click 1670\nrect 0 0 40 30\nreliefprobe params\n"
                                    "click 1670\ncancel\nreliefprobe params\n"
                                    "click 1671\ncancel\nreliefprobe params\n"
                                    "click 1671\npoint 3 4 5\nreliefprobe params\n"
                                    "window \"Create 3D Relief\"\nclick Generate\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines("params: "), (std::vector<std::string>{
                                         "3 1.5 2 0 0", "3 1.5 2 0 0", "10 5 2 0 0",
                                         "10.199999999999999 5.0999999999999996 2 0 0", "40 30 2 0 0",
                                         "40 30 2 0 0", "40 30 2 0 0", "40 30 2 3 4"}))
        << run.out;
    EXPECT_EQ(run.Lines("images: "), (std::vector<std::string>{"source 300 150 grey 300 150",
                                                               "source 300 150 grey 300 150"}));
    // The first message; the commit without a project reports its own afterwards.
    const std::vector<std::string> messages = run.Lines("message: ");
    ASSERT_FALSE(messages.empty()) << run.out;
    EXPECT_EQ(messages[0], "The picture \"" + File("broken.bmp") + "\" could not be read.");
    const auto block = Block(run);
    EXPECT_EQ(block.at("sizes"), "40 30");
    EXPECT_EQ(block.at("insertion"), "3 4 5");
    EXPECT_EQ(block.at("aspect"), "1");
    EXPECT_EQ(block.at("path"), File("wide.bmp"));
}

TEST_F(ReliefSheet, ColourButtonsFollowTheReducedPicture)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    const HostRun run = Run("five.bmp", "window \"Image Edits\"\nreliefprobe buttons\n"
                                        "click 6043\nclick 1320\nreliefprobe buttons\n"
                                        "window \"Create 3D Relief\"\n"
                                        "click 32775\nfile " + File("eight.bmp") + "\n"
                                        "reliefprobe buttons\n"
                                        "window \"Image Edits\"\nclick 6042\nreliefprobe buttons\n"
                                        "window \"Create 3D Relief\"\nclick Generate\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::string> counts = run.Lines("buttons: ");
    EXPECT_EQ(counts, (std::vector<std::string>{"32 shown", "5 shown", "8 shown", "8 shown"})) << run.out;
    const std::vector<std::string> buttons = run.Lines("button ");
    ASSERT_EQ(buttons.size(), 32u + 5u + 8u + 8u) << run.out;
    // Filter off at first: all disabled and black.
    EXPECT_EQ(buttons[0], "0 000000 released disabled");
    // Button 0 is pixel (0, 0)'s blue; then the colours column by column; button 2 pressed.
    EXPECT_EQ(std::vector<std::string>(buttons.begin() + 32, buttons.begin() + 37),
              (std::vector<std::string>{"0 0000FF released", "1 FF0000 released", "2 00FF00 checked",
                                        "3 FFFF00 released", "4 FF00FF released"}));
    // A new picture with the filter on: its eight colours, every button released.
    EXPECT_EQ(std::vector<std::string>(buttons.begin() + 37, buttons.begin() + 45),
              (std::vector<std::string>{"0 FF0000 released", "1 00FF00 released", "2 0000FF released",
                                        "3 FFFF00 released", "4 FF00FF released", "5 00FFFF released",
                                        "6 FFFFFF released", "7 000000 released"}));
    // Filter off keeps the buttons, disabled.
    EXPECT_EQ(buttons.back(), "7 000000 released disabled");
    const auto block = Block(run);
    EXPECT_EQ(block.at("filter"), "count 8 on 0");
    EXPECT_EQ(block.at("states"),
              "0 0 0 0 0 0 0 0 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1");
}

TEST_F(ReliefSheet, TheToolBarTipAndTheBand)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    const HostRun run = Run("five.bmp", "hover 59392 12 12\nreliefprobe band\nclick Cancel\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines("tooltip: "), std::vector<std::string>{"Open Raster Image"});
    const std::vector<std::string> band = run.Lines("band: ");
    ASSERT_EQ(band.size(), 1u);
    std::istringstream words(band[0]);
    std::string name;
    int source[4] = {}, grey[4] = {};
    words >> name >> source[0] >> source[1] >> source[2] >> source[3] >> name >> grey[0] >> grey[1] >> grey[2] >> grey[3];
    // Both previews lie in the band where the pointer gives the source window the focus, side by side.
    for (const int* r : {source, grey}) {
        EXPECT_GT(r[1], 96) << band[0];
        EXPECT_LT(r[3], 376) << band[0];
    }
    EXPECT_LT(source[2], grey[0]) << band[0];
}

TEST_F(ReliefSheet, RefusedValuesShowTheMessageAndKeepTheSheetAndTheValues)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    struct Case {
        const char* name;
        std::string lines;
        std::string message;
    };
    const Case cases[] = {
        {"weight", "window \"Image Edits\"\nset 1023 300\n", "Enter an integer between 0 and 255."},
        {"height", "tab \"Parameter Edits\"\nwindow \"Parameter Edits\"\nset 1015 abc\n", "Enter a number."},
        {"smoothing", "tab \"Parameter Edits\"\nwindow \"Parameter Edits\"\nset 1025 21\n",
         "Enter an integer between 0 and 20."},
    };
    // One sheet after the other in one host, each refused, then cancelled; each case's lines end at its
    // "sheet: " probe line.
    std::string lines;
    for (const Case& c : cases)
        lines += "reliefpicture " + File("five.bmp") + "\nTestReliefSheet\nreliefprobe values\n" + c.lines +
                 "window \"Create 3D Relief\"\nclick Generate\nanswer ok\nreliefprobe sheet\nreliefprobe values\n"
                 "click Cancel\n";
    const HostRun run = Host(lines);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    std::vector<HostRun> parts(std::size(cases));
    std::size_t part = 0;
    std::istringstream out(run.out);
    for (std::string line; std::getline(out, line) && part < parts.size();) {
        parts[part].out += line + "\n";
        if (line.rfind("values: ", 0) == 0 && parts[part].Lines("values: ").size() == 2) ++part;
    }
    ASSERT_EQ(part, parts.size()) << run.out;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const HostRun& caseRun = parts[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(caseRun.Lines("message: "), std::vector<std::string>{c.message}) << caseRun.out;
        EXPECT_EQ(caseRun.Lines("sheet: "), std::vector<std::string>{"open"});
        const std::vector<std::string> values = caseRun.Lines("values: ");
        ASSERT_EQ(values.size(), 2u) << caseRun.out;
        EXPECT_EQ(values[0], values[1]);
    }
    EXPECT_TRUE(run.Lines("block ").empty()) << run.out;
}

TEST_F(ReliefSheet, PickedCurvesBecomeTheContainmentCurvesAndACancelledPickLeavesNone)
{
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    std::string lines;
    for (int i = 0; i < 3; ++i) lines += "Line " + std::to_string(i) + " 0 0 " + std::to_string(i) + " 1 0\n";
    // As on every operation page: a pick's list replaces the one before, a cancelled pick leaves none, and the
    // model's selected curves at Generate then stand in (none here: the test plug-in has no watcher to follow the
    // host's selection).
    const struct {
        const char* name;
        const char* picks;
        const char* curves;
    } cases[] = {
        {"picked, in pick order", "click 1672\npick 3 1\n", "2,0"},
        {"picked again", "click 1672\npick 3 1\nclick 1672\npick 2\n", "1"},
        {"picked, then a pick cancelled", "click 1672\npick 3 1\nclick 1672\ncancel\n", "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = Host(lines + "reliefimport\nreliefpicture " + File("five.bmp") +
                                 "\nTestReliefSheet\ntab \"Parameter Edits\"\nwindow \"Parameter Edits\"\n"
                                 "set 1018 5\nset 1007 2\n" + c.picks +
                                 "window \"Create 3D Relief\"\nclick Generate\n");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        const auto block = Block(run);
        ASSERT_EQ(block.count("curves"), 1u) << run.out;
        EXPECT_EQ(block.at("curves"), c.curves) << run.out;
    }
}

} // namespace
