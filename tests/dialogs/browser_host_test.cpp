// The browser in the host, made as the plug-in's load makes it (the sheet test plug-in's KesBrowser,
// tests/dialogs/plugin/browser_commands.cc), driven by script lines: tabs swap the tool bars, buttons show
// their tips and start their commands, and pictures show the layout.

#include <sstream>
#include <string>
#include <vector>

#include "dialogs/sheet_host.h"

namespace {

using sheet_test::HostRun;

std::vector<int> Numbers(const std::string& text)
{
    std::vector<int> values;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        try {
            values.push_back(std::stoi(word));
        } catch (...) {
        }
    }
    return values;
}

class BrowserHost : public sheet_test::SheetHost {
protected:
    HostRun Run(const std::string& script) { return Host(script, "-u DISPLAY"); }
};

// Each tab click loads its tool bar; hovering a button shows the part of its string after the newline.
TEST_F(BrowserHost, TabsSwapTheToolBarsAndButtonsShowTheirTips)
{
    // Buttons are 31 pixels square from x = 2, separators 8 wide: the first is centred at (17, 17), the
    // second of the Projects bar (after a separator) at (56, 17).
    const HostRun run = Run("KesBrowser make\nwindow \"Kestrova\"\nKesBrowser buttons\nhover 59392 56 17\n"
                            "tab \"Vectors Tree\"\nKesBrowser buttons\nhover 59392 17 17\n"
                            "tab \"Projects Tree\"\nKesBrowser buttons\nhover 59392 17 17\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::string projects = " 33001 0 33266 33285 33273 0 33002 0 33010";
    EXPECT_EQ(run.Lines("buttons:"), (std::vector<std::string>{projects, " 33270 0 33002", projects})) << run.out;
    EXPECT_EQ(run.Lines("tooltip: "),
              (std::vector<std::string>{" Create 3D Relief", " Create Curves from Image", " Project Setup "}))
        << run.out;
}

// A sheet's Generate computes behind a progress dialog; the script's next line, naming another window, waits for
// that dialog to end by itself and then acts there: no line is needed between them.
TEST_F(BrowserHost, TheLineAfterGenerateWaitsForTheProgressDialog)
{
    const HostRun run = Run("KesBrowser make\nKesCommand setup\nset 6002 5\nset 6003 10\nset 6004 2\nclick Generate\n"
                            "window \"Kestrova\"\ntab \"Vectors Tree\"\nKesBrowser buttons\nkesprobe ops\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("script:"), std::string::npos) << run.out;
    EXPECT_EQ(run.Lines("buttons:"), std::vector<std::string>{" 33270 0 33002"}) << run.out;
    // The project was computed to the end, not cancelled by a line meant elsewhere.
    const std::vector<std::string> ops = run.Lines("op: ");
    ASSERT_EQ(ops.size(), 1u) << run.out;
    EXPECT_NE(ops[0].find("type 1 computed 1"), std::string::npos) << ops[0];
}

// Each button starts its command. Without a project, relief, puff and sweep open project setup first; raster to
// vector asks for a picture first (a missing one ends the command naming it); export with nothing current says so;
// preferences opens the options dialog.
TEST_F(BrowserHost, EachButtonStartsItsCommand)
{
    const std::string missing = File("missing.bmp");
    const std::string setup = "CWorkSpaceParamsSheet \" Project Setup \"";
    struct Case {
        const char* name;
        std::string lines; // after the browser is made
        std::string sheet; // the start of the one sheet open, if any
        std::string message; // a part of the one message shown, if any
    };
    const Case cases[] = {
        {"setup", "click 33001\n", setup, ""},
        {"relief", "click 33266\n", setup, ""},
        {"puff", "click 33285\n", setup, ""},
        {"sweep", "click 33273\n", setup, ""},
        {"export", "click 33002\nanswer ok\n", "", "No Curves/Meshes found to Export"},
        {"preferences", "click 33010\nwindow \"Kestrova Options\"\nclick Cancel\n", "", ""},
        {"raster to vector", "tab \"Vectors Tree\"\nclick 33270\nfile " + missing + "\nanswer ok\n", "", "missing.bmp"},
    };
    // Raster to vector comes last: its tab keeps the Vectors tool bar.
    std::string script = "KesBrowser make\n";
    for (const Case& c : cases) {
        script += std::string("echo case ") + c.name + "\nwindow \"Kestrova\"\n" + c.lines + "kesprobe sheets\n";
        if (!c.sheet.empty()) script += "window \" Project Setup \"\nclick Cancel\n";
    }
    const HostRun run = Run(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    // Split the output by case.
    std::vector<std::string> sheets(std::size(cases)), messages(std::size(cases));
    std::istringstream lines(run.out);
    std::string line;
    int at = -1;
    while (std::getline(lines, line)) {
        if (line.rfind("case ", 0) == 0) {
            ++at;
        } else if (at >= 0 && line.rfind("sheet: ", 0) == 0) {
            sheets[at] += line.substr(7);
        } else if (at >= 0 && line.rfind("message: ", 0) == 0 && line != "message: ChoosePixelFormat Failed") {
            messages[at] += line.substr(9);
        }
    }
    ASSERT_EQ(at + 1, static_cast<int>(std::size(cases))) << run.out;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        if (cases[i].sheet.empty()) {
            EXPECT_EQ(sheets[i], "");
        } else {
            EXPECT_EQ(sheets[i].rfind(cases[i].sheet, 0), 0u) << sheets[i];
        }
        if (cases[i].message.empty()) {
            EXPECT_EQ(messages[i], "");
        } else {
            EXPECT_NE(messages[i].find(cases[i].message), std::string::npos) << messages[i];
        }
    }
}

// The browser's dialog, as it opens, makes model objects of what the host document held before the plug-in's
// model existed; a second look finds each object once.
TEST_F(BrowserHost, OpeningLoadsTheDocumentsObjects)
{
    const HostRun run = Run("Line 0 0 0 1 0 0\nLine 0 1 0 1 1 0\nBox 0 0 0 1 1 1\nKesBrowser make\nkesprobe model\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines("model: "), (std::vector<std::string>{"curves 2 surfaces 1"})) << run.out;
}

// Docked on the left of the main frame; after the frame's resize (to 900 x 640) the tool bar reaches the dialog's right edge
// and the tab control runs from 2 pixels below it to the bottom, as the pictures show at the edges.
TEST_F(BrowserHost, TheBarIsDockedLeftAndTheTabsFillItBelowTheToolBar)
{
    const HostRun run = Run("KesBrowser make\nKesBrowser frame 900 640\nwindow \"Kestrova\"\nKesBrowser layout\n"
                            "snap . " + File("frame.png") + "\nsnap \"Kestrova Browser\" " + File("browser.png") + "\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::string> layout = run.Lines("layout: ");
    ASSERT_EQ(layout.size(), 4u) << run.out;
    const std::vector<int> bar = Numbers(layout[0]), tools = Numbers(layout[1]), tabs = Numbers(layout[2]),
                           client = Numbers(layout[3]);
    ASSERT_EQ(bar.size(), 4u);
    ASSERT_EQ(tools.size(), 4u);
    ASSERT_EQ(tabs.size(), 4u);
    ASSERT_EQ(client.size(), 2u);
    EXPECT_EQ(bar[0], 0);
    EXPECT_EQ(bar[1], 0);
    EXPECT_EQ(bar[2], 250);
    EXPECT_EQ(client[0], 250);
    EXPECT_EQ(client[1], bar[3] - bar[1]);
    EXPECT_LT(bar[3], 640); // the resized frame's client area, above its status bar
    EXPECT_EQ(tools, (std::vector<int>{0, 0, client[0], tools[3]}));
    EXPECT_EQ(tabs, (std::vector<int>{0, tools[3] + 2, client[0], client[1]}));

    // The frame: the tab control's dark right line is the bar's last column; the frame's own area follows.
    const int middle = bar[3] / 2;
    const int below = tools[3];
    const int width = client[0], height = client[1];
    // Both snaps read by one start of Python.
    const std::map<std::string, sheet_test::Picture> pictures = ReadAll(
        {{"frame.png", {249, middle, 250, middle}},
         {"browser.png", {10, below, 10, below + 1, 10, below + 2, width - 1, height / 2, width / 2, height - 1}}});
    const sheet_test::Picture& frame = pictures.at("frame.png");
    ASSERT_TRUE(frame.read) << run.out;
    EXPECT_EQ(frame.at.at({249, middle}), (std::vector<int>{105, 105, 105}));
    EXPECT_NE(frame.at.at({250, middle}), (std::vector<int>{105, 105, 105}));

    // The browser: the face between the tool bar and the tabs, the current tab's white top line 2 pixels below
    // the tool bar, the display area's dark right and bottom lines on the last column and row.
    const sheet_test::Picture& browser = pictures.at("browser.png");
    ASSERT_TRUE(browser.read) << run.out;
    EXPECT_EQ(browser.width, width);
    EXPECT_EQ(browser.height, height);
    const std::vector<int> face{240, 240, 240}, white{255, 255, 255}, dark{105, 105, 105};
    EXPECT_EQ(browser.at.at({10, below}), face);
    EXPECT_EQ(browser.at.at({10, below + 1}), face);
    EXPECT_EQ(browser.at.at({10, below + 2}), white);
    EXPECT_EQ(browser.at.at({width - 1, height / 2}), dark);
    EXPECT_EQ(browser.at.at({width / 2, height - 1}), dark);
}

} // namespace
