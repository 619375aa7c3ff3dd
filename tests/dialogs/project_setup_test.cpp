// The project setup sheet in the host, opened by the test plug-in's command on a new project request filled
// from the handler's defaults (tests/dialogs/plugin/setup_commands.cc) and answered by script lines: the block
// committed by Generate field by field, the slider's range as the typed dots move, refused values.

#include <string>
#include <vector>

#include "dialogs/sheet_host.h"

namespace {

using sheet_test::HostRun;

class ProjectSetup : public sheet_test::SheetHost {
protected:
    HostRun Run(const std::string& script) { return Host(script, "-u DISPLAY"); }
};

TEST_F(ProjectSetup, GenerateCommitsTheBlockFieldByField)
{
    struct Case {
        const char* name;
        const char* units;
        std::string lines; // after the sheet opened, before Generate
        std::string project;
    };
    // The defaults: 1 x 1 inch at 50 dots per inch, 50 x 50 mm at 4 per millimetre; the corners start at 0.
    const Case cases[] = {
        {"inch, as opened", "in", "", "metric 0 dots 50 length 1 width 1 first 0 0 0 third 0 0 0"},
        {"millimetre, typed", "mm", "set 6002 30\nset 6003 20.5\nset 6004 6\n",
         "metric 1 dots 6 length 30 width 20.5 first 0 0 0 third 0 0 0"},
        // The rectangle's first corner (1, 2), then (4, 2), the opposite corner (4, 7): width 3, length 5.
        {"inch, picked", "in", "click 6007\nrect 1 2 4 7\n", "metric 0 dots 50 length 5 width 3 first 1 2 0 third 4 7 0"},
        {"millimetre, picked", "mm", "click 6007\nrect 10 20 40 70\n",
         "metric 1 dots 4 length 50 width 30 first 10 20 0 third 40 70 0"},
        // A cancelled pick changes nothing of what was typed.
        {"inch, pick cancelled", "in", "set 6002 2\nclick 6007\ncancel\n",
         "metric 0 dots 50 length 2 width 1 first 0 0 0 third 0 0 0"},
        // Spins at their floors: 0.1 stepped down stays the single-precision step (0.10000000149011612), dots 1
        // stays 1; 1.0 stepped up is 1.1000000014901161. Generate reads them back from the edits, which show 15
        // significant digits.
        {"millimetre, spins at their floors", "mm",
         "set 6002 0.1\nspin 1334 down\nset 6003 1\nspin 1335 up\nset 6004 1\nspin 1336 down\n",
         "metric 1 dots 1 length 0.10000000149011599 width 1.1000000014901199 first 0 0 0 third 0 0 0"},
        {"inch, slider released", "in", "slide 6024 120\n", "metric 0 dots 120 length 1 width 1 first 0 0 0 third 0 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = Run(std::string("Options units ") + c.units + "\nTestProjectSetup\n" + c.lines +
                                "window \"Project Setup\"\nclick Generate\nsetupprobe sheet\nsetupprobe project\n");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        EXPECT_EQ(run.Lines("sheet: "), std::vector<std::string>{"gone"}) << run.out;
        const std::vector<std::string> project = run.Lines("project: ");
        ASSERT_EQ(project.size(), 1u) << run.out;
        EXPECT_EQ(project[0], c.project);
    }
}

TEST_F(ProjectSetup, TheSliderRangeMovesWhenTheTypedDotsReachOrLeaveItsEnds)
{
    struct Case {
        const char* name;
        const char* units;
        std::vector<const char*> typed;
        std::string after; // the last probe
    };
    const Case cases[] = {
        {"inch as opened", "in", {}, "50-150 at 50 dots/inches"},
        {"millimetre as opened", "mm", {}, "1-8 at 4 dots/mm"},
        {"inch 200", "in", {"200"}, "150-250 at 200 dots/inches"},
        {"inch 150, the top", "in", {"150"}, "100-200 at 150 dots/inches"},
        // Inside the range neither the range nor the thumb moves.
        {"inch 100 stays", "in", {"100"}, "50-150 at 50 dots/inches"},
        {"millimetre 20 then 2", "mm", {"20", "2"}, "1-8 at 2 dots/mm"},
        {"inch 30 never wraps", "in", {"30"}, "1-101 at 30 dots/inches"},
        // A text that is not yet a number moves nothing.
        {"inch not a number", "in", {"2x"}, "50-150 at 50 dots/inches"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string lines;
        for (const char* dots : c.typed) lines += std::string("set 6004 ") + dots + "\n";
        const HostRun run = Run(std::string("Options units ") + c.units + "\nTestProjectSetup\n" + lines +
                                "setupprobe slider\nclick Cancel\n");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        const std::vector<std::string> slider = run.Lines("slider: ");
        ASSERT_EQ(slider.size(), 1u) << run.out;
        EXPECT_EQ(slider[0], c.after);
        // The bitmaps became the button's image and the picture's icon.
        EXPECT_EQ(run.Lines("image: "), (std::vector<std::string>{"48 x 21", "128 x 128"})) << run.out;
    }
}

TEST_F(ProjectSetup, RefusedDotsShowTheMessageKeepTheSheetOpenAndASpinStepsFromTheOldValue)
{
    for (const char* typed : {"0", "x"}) {
        SCOPED_TRACE(typed);
        const HostRun run = Run(std::string("Options units mm\nTestProjectSetup\nset 6004 ") + typed +
                                "\nclick Generate\nanswer ok\nsetupprobe sheet\nsetupprobe project\n"
                                "spin 1336 up\nanswer ok\nclick Generate\nsetupprobe sheet\nsetupprobe project\n");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        const std::vector<std::string> messages = run.Lines("message: ");
        ASSERT_EQ(messages.size(), 2u) << run.out; // Generate's exchange, then the spin's
        EXPECT_EQ(messages[0], std::string(typed) == "0" ? "Enter an integer between 1 and 2147483647."
                                                         : "Enter a positive integer.");
        EXPECT_EQ(run.Lines("sheet: "), (std::vector<std::string>{"open", "gone"}));
        const std::vector<std::string> project = run.Lines("project: ");
        ASSERT_EQ(project.size(), 2u) << run.out;
        EXPECT_EQ(project[0], "none");
        // The spin stepped the old 4, not what was typed.
        EXPECT_EQ(project[1].substr(0, 16), "metric 1 dots 5 ") << project[1];
    }
}

} // namespace
