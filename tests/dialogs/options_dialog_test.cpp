// The preferences dialog in the host, run by the test plug-in's command as the handler's preferences command
// runs it, and answered by script lines: what OK and Cancel hand back to the handler, the enabled states, the
// project recoloured while the dialog is open, the spins, a refused value, the dialog's place and its help.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/sheet_host.h"

namespace {

using sheet_test::HostRun;

// Plays one script per run in the host and compares the lines it prints, picked out by prefixes
// such as setting, colour, enabled and text, with literal expectations. Settings puts known values
// in front, Pick adds the lines for a colour choice, and SettingsOf turns printed settings into a
// map. The order inside a script matters: optionsset and optionsproject lines come before
// TestKestrovaOptions, which opens the dialog, and each optionsprobe prints what holds at that
// moment. The exit code is asserted before the printed lines are compared.
class OptionsDialog : public sheet_test::SheetHost {
protected:
    // The second argument has the form of env's option for removing a variable, so the host runs
    // without DISPLAY.
    HostRun Run(const std::string& script) { return Host(script, "-u DISPLAY"); }

    // Starting settings every case sets, so that the defaults of the handler do not matter.
    static std::string Settings(int displayType = 0)
    {
        // All ten settings are written and the text ends in a newline, so a case can append lines
        // of its own. A later optionsset for the same name wins: cases add "decimateCheck 1" after
        // the 0 given here.
        return "optionsset colorRelief 255 0 0\noptionsset colorBase 0 255 0\noptionsset baseZHeight 0.5\n"
               "optionsset regenOnLoad 0\noptionsset reliefDisplayType " +
               std::to_string(displayType) +
               "\noptionsset meshSingle 0\noptionsset decimateCheck 0\noptionsset decimateAspectRatio 0.25\n"
               "optionsset decimateLimitingLength 0.5\noptionsset decimateChordalDeviation 0.001\n";
    }
    // The settings printed by "optionsprobe settings", by name.
    static std::map<std::string, std::string> SettingsOf(const HostRun& run)
    {
        // Meant for a run with one settings probe, since a second would overwrite the values of
        // the first. The map is returned by value, so callers may index the result directly; a
        // name that was not printed then reads as an empty string and fails the comparison.
        std::map<std::string, std::string> found;
        for (const std::string& line : run.Lines("setting: ")) {
            // Only the first space splits, so "colorRelief 255 0 0" becomes the name colorRelief
            // and the value "255 0 0".
            const std::size_t space = line.find(' ');
            found[line.substr(0, space)] = line.substr(space + 1);
        }
        return found;
    }
    // A pick in the colour picker: red, green and blue typed, then OK.
    static std::string Pick(int button, int r, int g, int b)
    {
        // The last "click 1" answers the picker and not the options dialog, which stays open for
        // the lines that follow. Pick(6045, 0, 0, 255) clicks 6045, types 0, 0 and 255 into 1006,
        // 1007 and 1008 and accepts.
        return "click " + std::to_string(button) + "\nset 1006 " + std::to_string(r) + "\nset 1007 " +
               std::to_string(g) + "\nset 1008 " + std::to_string(b) + "\nclick 1\n";
    }
};

// Every field changed in the dialog, then OK or Cancel.
TEST_F(OptionsDialog, OkHandsEveryFieldBackAndCancelNone)
{
    // The order counts. Settings() starts with display type 0, where 6047 and 1675 are disabled,
    // so 6052 is clicked before the base colour and base height are changed. In the same way 6063
    // is checked before the three decimation edits it enables are typed into.
    const std::string changes = Pick(6045, 10, 20, 30) + "click 6052\n" + Pick(6047, 200, 100, 50) +
                                "set 1675 0.75\ncheck 6049\ncheck 6050\ncheck 6063\nset 6056 0.5\nset 6057 2.5\n"
                                "set 6058 0.02\n";
    // Must repeat the values of Settings() exactly, as text: the whole maps are compared, so
    // "0.50" for "0.5" or one extra setting would fail the case.
    const std::map<std::string, std::string> before = {
        {"colorRelief", "255 0 0"},        {"colorBase", "0 255 0"},
        {"baseZHeight", "0.5"},            {"regenOnLoad", "0"},
        {"reliefDisplayType", "0"},        {"meshSingle", "0"},
        {"decimateCheck", "0"},            {"decimateAspectRatio", "0.25"},
        {"decimateLimitingLength", "0.5"}, {"decimateChordalDeviation", "0.001"},
    };
    // Every value differs from its counterpart in before, so a field that OK fails to hand back
    // shows up by itself.
    const std::map<std::string, std::string> after = {
        {"colorRelief", "10 20 30"},       {"colorBase", "200 100 50"},
        {"baseZHeight", "0.75"},           {"regenOnLoad", "1"},
        {"reliefDisplayType", "1"},        {"meshSingle", "1"},
        {"decimateCheck", "1"},            {"decimateAspectRatio", "0.5"},
        {"decimateLimitingLength", "2.5"}, {"decimateChordalDeviation", "0.02"},
    };
    // The expected maps are held by reference, so before and after have to outlive this array. The
    // answers are the ids of the buttons pressed, 1 for OK and 2 for Cancel.
    const struct {
        const char* ending;
        const char* answer;
        const std::map<std::string, std::string>& expected;
    } cases[] = {{"click 1", "1", after}, {"click 2", "2", before}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        // The settings are probed after the ending line, when the dialog has closed, so the probe
        // sees what the handler kept and not what the controls show.
        const HostRun run =
            Run(Settings() + "TestKestrovaOptions\n" + changes + c.ending + "\noptionsprobe settings\n");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        EXPECT_EQ(run.Lines("options: "), std::vector<std::string>{c.answer});
        EXPECT_EQ(SettingsOf(run), c.expected) << run.out;
    }
}

TEST_F(OptionsDialog, DisplayTypeEnablesTheBaseControlsAndRecoloursTheProjectAtOnce)
{
    // Heights 0, 0.5, -0.6 and 1 against a base height of 0.5: at or below it the base colour (green).
    const HostRun run = Run(Settings() + "optionsproject 2 2 0 0.5 -0.6 1\nTestKestrovaOptions\n"
                                         "optionsprobe enabled 6047 1675 1334 6054 6055 6045\noptionsprobe colours\n"
                                         "click 6052\noptionsprobe enabled 6047 1675 1334 6054 6055 6045\n"
                                         "optionsprobe colours\nclick 6051\n"
                                         "optionsprobe enabled 6047 1675 1334 6054 6055 6045\noptionsprobe colours\n"
                                         "click 1\noptionsprobe settings\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::string> single = {"6047 0", "6054 0", "6055 0", "1675 0", "1334 0", "6045 1"};
    const std::vector<std::string> both = {"6047 1", "6054 1", "6055 1", "1675 1", "1334 1", "6045 1"};
    std::vector<std::string> expected;
    // Puts the states in the order of the probe's ids for each of the three probes, 18 lines in
    // all. For instance 1675 stands fourth in the lists above but is expected second. The space
    // after the id keeps it from matching a longer number that begins the same way.
    for (const auto* states : {&single, &both, &single})
        for (const char* id : {"6047", "1675", "1334", "6054", "6055", "6045"})
            for (const std::string& state : *states)
                if (state.rfind(std::string(id) + " ", 0) == 0) expected.push_back(state);
    EXPECT_EQ(run.Lines("enabled: "), expected);
    // Each line is the index of a height followed by red, green and blue. In the second group the
    // height 0.5 equals the base height and is green, while -0.6 is expected in the relief red,
    // which fits a comparison by magnitude: 0.6 is above 0.5.
    const std::vector<std::string> colours = {
        // Opening the dialog recolours nothing.
        "0 0 0 0", "1 0 0 0", "2 0 0 0", "3 0 0 0",
        // Relief and base colours by height.
        "0 0 255 0", "1 0 255 0", "2 255 0 0", "3 255 0 0",
        // One colour again.
        "0 255 0 0", "1 255 0 0", "2 255 0 0", "3 255 0 0"};
    EXPECT_EQ(run.Lines("colour: "), colours);
    // The type went from 0 to 1 and back before OK, so the last choice is what is handed back.
    EXPECT_EQ(SettingsOf(run)["reliefDisplayType"], "0");
}

TEST_F(OptionsDialog, ColourAndBaseHeightChangesRecolourOnlyWithACurrentOperation)
{
    // With base height 0.5, heights 0 and 2 start on different sides of it. A new relief colour
    // therefore changes only the second, and a base height of 3 puts both in the base colour. In
    // the stepped case one step takes 0.5 to 0.51, which just reaches the second height, and an
    // equal height counts as base.
    const struct {
        const char* name;
        std::string lines;
        std::vector<std::string> colours;
    } cases[] = {
        {"relief colour", "optionsproject 2 1 0 2\nTestKestrovaOptions\n" + Pick(6045, 0, 0, 255),
         {"0 0 255 0", "1 0 0 255"}},
        {"base height typed", "optionsproject 2 1 0 2\nTestKestrovaOptions\nset 1675 3\n", {"0 0 255 0", "1 0 255 0"}},
        {"base height stepped", "optionsproject 2 1 0 0.51\nTestKestrovaOptions\nspin 1334 up\n",
         {"0 0 255 0", "1 0 255 0"}},
        {"no current operation",
         "optionsproject 2 1 0 2\noptionsnocurrent\nTestKestrovaOptions\n" + Pick(6045, 0, 0, 255) + "set 1675 3\n",
         {"0 0 0 0", "1 0 0 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The probe stands before "click 1", so the colours come from the change itself and not
        // from OK. Since opening the dialog recolours nothing, black in the last case shows that
        // no change touched the project.
        const HostRun run = Run(Settings(1) + c.lines + "optionsprobe colours\nclick 1\n");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        EXPECT_EQ(run.Lines("colour: "), c.colours) << run.out;
    }
}

TEST_F(OptionsDialog, CancelKeepsTheSettingsAndPutsTheProjectsColoursBack)
{
    // The click on 6051 switches to one colour after the pick, so blue also covers height 0, which
    // had the base colour until then. Two things are thus changed when Cancel comes, the relief
    // colour and the display type, and both must be undone.
    const HostRun run = Run(Settings(1) + "optionsproject 2 1 0 2\nTestKestrovaOptions\n" + Pick(6045, 0, 0, 255) +
                            "click 6051\noptionsprobe colours\nclick 2\noptionsprobe colours\noptionsprobe settings\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines("options: "), std::vector<std::string>{"2"});
    EXPECT_EQ(run.Lines("colour: "), (std::vector<std::string>{// While open: one new colour everywhere.
                                                               "0 0 0 255", "1 0 0 255",
                                                               // Cancelled: the settings' colours by height.
                                                               "0 0 255 0", "1 255 0 0"}));
    EXPECT_EQ(SettingsOf(run)["colorRelief"], "255 0 0");
    EXPECT_EQ(SettingsOf(run)["reliefDisplayType"], "1");
}

TEST_F(OptionsDialog, SpinsStepTheirValuesWithinTheirLimits)
{
    // The steps are 0.1 for the aspect ratio and the limiting length and 0.01 for the chordal
    // deviation and the base height. Results outside the range are cut to its end: 0.95 + 0.1
    // gives 1 and 0.05 - 0.1 gives 0.
    const struct {
        const char* setting; // optionsset line
        const char* lines;   // before the probe
        const char* text;    // the edit's id and text after
    } cases[] = {
        {"decimateAspectRatio 0.95", "spin 6060 up", "6056 1"},
        {"decimateAspectRatio 0.05", "spin 6060 down", "6056 0"},
        {"decimateAspectRatio 0.25", "spin 6060 up", "6056 0.35"},
        {"decimateAspectRatio 0.25", "spin 6060 down", "6056 0.15"},
        {"decimateLimitingLength 0.05", "spin 6061 down", "6057 0"},
        {"decimateLimitingLength 0.5", "spin 6061 up", "6057 0.6"},
        {"decimateChordalDeviation 0.005", "spin 6062 down", "6058 0"},
        {"decimateChordalDeviation 0.001", "spin 6062 up", "6058 0.011"},
        {"baseZHeight 0.005", "spin 1334 down", "1675 0"},
        {"baseZHeight 0.5", "spin 1334 up", "1675 0.51"},
        {"baseZHeight 0.5", "spin 1334 down", "1675 0.49"},
        // The step starts from what the edit shows.
        {"baseZHeight 0.5", "set 1675 2\nspin 1334 up", "1675 2.01"},
    };
    // All cases share one host run, so each writes the full settings again and ends with Cancel,
    // leaving no dialog open for the next.
    std::string script;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        // Takes the first four characters, so the ids in the table must have four digits.
        const std::string id = std::string(c.text).substr(0, 4);
        // Display type 1 enables the base height controls and decimateCheck 1 the decimation ones,
        // so every spin in the table can be used. The case's own setting comes last in order to
        // override the common one.
        script += Settings(1) + "optionsset decimateCheck 1\noptionsset " + c.setting + "\nTestKestrovaOptions\n" +
                  c.lines + "\noptionsprobe text " + id + "\nclick 2\n";
        expected.push_back(c.text);
    }
    const HostRun run = Run(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines("text: "), expected);
}

TEST_F(OptionsDialog, DecimationControlsFollowTheirCheck)
{
    const std::string ids = "6056 6057 6058 6060 6061 6062";
    // Four probes: as opened, checked, unchecked, and in a second dialog opened with the setting
    // already on. The last shows that the enabled states are also set from the settings at
    // opening, not only by a click.
    const HostRun run = Run(Settings() + "TestKestrovaOptions\noptionsprobe enabled " + ids + "\ncheck 6063\n" +
                            "optionsprobe enabled " + ids + "\nuncheck 6063\noptionsprobe enabled " + ids +
                            "\nclick 2\noptionsset decimateCheck 1\nTestKestrovaOptions\noptionsprobe enabled " + ids +
                            "\nclick 2\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    std::vector<std::string> expected;
    for (const char* state : {"0", "1", "0", "1"})
        for (const char* id : {"6056", "6057", "6058", "6060", "6061", "6062"})
            expected.push_back(std::string(id) + " " + state);
    EXPECT_EQ(run.Lines("enabled: "), expected);
}

TEST_F(OptionsDialog, AValueThatIsNoNumberKeepsTheDialogOpenAndHandsNothingBack)
{
    // The check of 6049 is a valid change made alongside the bad text. It must not be handed back
    // either, so a refused OK may not store part of the fields. The decimation is on so that 6056
    // is enabled.
    const HostRun run = Run(Settings() + "optionsset decimateCheck 1\nTestKestrovaOptions\ncheck 6049\n"
                                         "set 6056 abc\nclick 1\noptionsprobe text 6056\nclick 2\n"
                                         "optionsprobe settings\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines("message: ").size(), 1u) << run.out;
    // Still open after OK: the probe found the dialog and its text.
    EXPECT_EQ(run.Lines("text: "), std::vector<std::string>{"6056 abc"});
    // A single answer, from Cancel: the refused OK did not end the dialog.
    EXPECT_EQ(run.Lines("options: "), std::vector<std::string>{"2"});
    EXPECT_EQ(SettingsOf(run)["regenOnLoad"], "0");
    EXPECT_EQ(SettingsOf(run)["decimateAspectRatio"], "0.25");
}

TEST_F(OptionsDialog, OpensTopmostAtTheBrowsersCornerAndHelpOpensItsTopic)
{
    // Only a help file that exists is opened.
    std::filesystem::create_directories(folder / "Help");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // host starts.
    std::ofstream(folder / "Help" / "Kestrova.chm") << "help";
    const struct {
        const char* name;
        const char* before;   // lines before the dialog opens
        bool atBrowser;       // else at the main window's corner
    } cases[] = {{"no browser", "", false}, {"the plug-in's browser", "KesBrowser make\nKesBrowser own\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The main window is moved off the origin first, so a dialog left at 0, 0 cannot pass for
        // one placed at its corner.
        const HostRun run = Run(Settings() + "movemain 40 30\n" + c.before +
                                "TestKestrovaOptions\noptionsprobe place\nclick 9\nclick 2\n");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        const std::vector<std::string> place = run.Lines("place: ");
        ASSERT_EQ(place.size(), 1u) << run.out;
        int x = 0, y = 0, mainX = 0, mainY = 0, browserX = 0, browserY = 0, topmost = 0;
        char browser[8] = {};
        // Reads the word after "browser" as text because it is either "none" or a coordinate. The
        // width 7 leaves room for the terminating zero in the 8 characters.
        const int read = std::sscanf(place[0].c_str(), "%d %d main %d %d browser %7s", &x, &y, &mainX, &mainY, browser);
        ASSERT_EQ(read, 5) << place[0];
        EXPECT_EQ(mainX, 40);
        EXPECT_EQ(mainY, 30);
        if (c.atBrowser) {
            // Skipped fields (%*d) are not counted, hence 3. Where the line says "none" the first
            // %d fails to match, so a missing browser fails here.
            ASSERT_EQ(std::sscanf(place[0].c_str(), "%*d %*d main %*d %*d browser %d %d topmost %d", &browserX,
                                  &browserY, &topmost), 3) << place[0];
            // The browser's dialog lies inside the main window, below its menu: a corner of its own.
            EXPECT_NE(std::make_pair(browserX, browserY), std::make_pair(mainX, mainY));
            EXPECT_EQ(std::make_pair(x, y), std::make_pair(browserX, browserY));
        } else {
            EXPECT_STREQ(browser, "none");
            ASSERT_EQ(std::sscanf(place[0].c_str(), "%*d %*d main %*d %*d browser none topmost %d", &topmost), 1)
                << place[0];
            EXPECT_EQ(std::make_pair(x, y), std::make_pair(mainX, mainY));
        }
        EXPECT_EQ(topmost, 1);
        const std::vector<std::string> help = run.Lines("help: ");
        // Comparing the whole list also requires that one click on Help opens the topic just once.
        EXPECT_EQ(help, std::vector<std::string>{File("Help/Kestrova.chm") + " context 6023"}) << run.out;
    }
}

} // namespace
