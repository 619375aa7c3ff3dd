// The select-by-diameter page in the host, on a modal sheet of the test plug-in over host circles made model
// curves: which circles OK selects, the spins' limits, a pick setting a diameter, and the diameters remembered
// for the next opening.

#include <string>
#include <vector>

#include "dialogs/sheet_host.h"

namespace {

using sheet_test::HostRun;

class SelectByGeom : public sheet_test::SheetHost {
protected:
    HostRun Run(const std::string& script) { return Host(script, "-u DISPLAY"); }
    // Circles of radius 1.9, 2, 2.5, 3 and 3.1 (serials 1 to 5), a half arc of radius 2.4
    // (serial 6) and a line (serial 7), all made model curves backed by the host's curves: their traces come
    // from the work curves the page builds as it opens.
    static std::string Curves()
    {
        return "Circle 0 0 0 1.9\nCircle 0 0 0 2\nCircle 0 0 0 2.5\nCircle 0 0 0 3\nCircle 0 0 0 3.1\n"
               "Arc 0 0 0 2.4 0 180\nLine 0 0 0 1 0 0\nmodelcurves load\n";
    }
};

TEST_F(SelectByGeom, OkSelectsTheCurvesWhoseRadiusLiesBetweenHalfOfEachDiameter)
{
    const struct {
        const char* name;
        const char* lines;
        const char* selected;
    } cases[] = {
        {"inner 4 outer 6", "set 1600 4\nset 1570 6\n", " 2 3 4 6"},
        {"inner 4.2 outer 5", "set 1600 4.2\nset 1570 5\n", " 3 6"},
        {"one radius", "set 1600 5\nset 1570 5\n", " 3"},
        {"outer below inner", "set 1600 6\nset 1570 4\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = Run(Curves() + "TestSelectByGeom\ngeomprobe\n" + c.lines + "click 1\ngeomselected\n");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        // The tolerance stays well inside the 0.1 between the circles that must differ.
        const std::vector<std::string> tolerance = run.Lines("geomtolerance: ");
        ASSERT_EQ(tolerance.size(), 1u) << run.out;
        EXPECT_LT(std::stod(tolerance[0]), 0.05);
        EXPECT_EQ(run.Lines("geomselected:"), std::vector<std::string>{c.selected}) << run.out;
        EXPECT_EQ(run.Lines("geom: ").size(), 1u);
    }
}

TEST_F(SelectByGeom, CancelSelectsNothingAndRemembersNothing)
{
    const HostRun run = Run(Curves() + "TestSelectByGeom\nset 1600 4\nset 1570 6\nclick 2\ngeomselected\n"
                                       "TestSelectByGeom\ngeomprobe\nclick 2\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines("geomselected:"), std::vector<std::string>{""});
    EXPECT_EQ(run.Lines("geomtext: "), std::vector<std::string>{"0 0"});
}

TEST_F(SelectByGeom, TheDiametersComeBackOnTheNextOpening)
{
    const HostRun run = Run(Curves() + "TestSelectByGeom\nset 1600 4\nset 1570 6\nclick 1\n"
                                       "TestSelectByGeom\ngeomprobe\nclick 2\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines("geomremembered: "), (std::vector<std::string>{"4 6", "4 6"}));
    EXPECT_EQ(run.Lines("geomtext: "), std::vector<std::string>{"4 6"});
    EXPECT_EQ(run.Lines("geombutton: "), (std::vector<std::string>{"1604 enabled icon", "1605 enabled icon"}));
}

TEST_F(SelectByGeom, SpinsStepByTheStepAndStopAtZeroAndAtTheInnerDiameter)
{
    const struct {
        const char* lines;
        const char* text; // inner outer after
    } cases[] = {
        {"spin 1601 up", "0.2 0"},
        {"set 1600 0.1\nspin 1601 down", "0 0"},
        {"set 1600 1\nspin 1601 down", "0.8 0"},
        {"set 1600 2\nset 1570 2.1\nspin 1571 down", "2 2"},
        {"set 1600 2\nset 1570 3\nspin 1571 down", "2 2.8"},
        {"set 1600 2\nset 1570 3\nspin 1571 up", "2 3.2"},
    };
    std::string script = Curves();
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        script += std::string("TestSelectByGeom\n") + c.lines + "\ngeomprobe\nclick 2\n";
        expected.push_back(c.text);
    }
    const HostRun run = Run(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines("geomtext: "), expected);
}

TEST_F(SelectByGeom, APickSetsTheDiameterToTwiceThePickedCurvesRadius)
{
    const struct {
        const char* name;
        const char* lines;
        const char* text;
    } cases[] = {
        {"inner from a circle", "click 1604\npick 3\n", "5 0"},
        {"outer from an arc", "click 1605\npick 6\n", "0 4.8"},
        // A typed value beside the pick is kept.
        {"outer typed, inner picked", "set 1570 7\nclick 1604\npick 2\n", "4 7"},
        {"a cancelled pick", "set 1600 1\nclick 1604\ncancel\n", "1 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = Run(Curves() + "TestSelectByGeom\n" + c.lines + "geomprobe\nclick 2\n");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        EXPECT_EQ(run.Lines("geomtext: "), std::vector<std::string>{c.text}) << run.out;
    }
}

} // namespace
