// The region selector in the host, opened by the test plug-in's command over selected host curves: its list
// (styles, column, one row per selected curve), its place at the mouse cursor, its timer under virtual time,
// its tips, and the owner's pointer cleared when it closes.

#include <string>
#include <vector>

#include "dialogs/sheet_host.h"

namespace {

using sheet_test::HostRun;

class RegionSelector : public sheet_test::SheetHost {
protected:
    HostRun Run(const std::string& script) { return Host(script, "-u DISPLAY", "", "--virtual-time"); }
};

TEST_F(RegionSelector, ListsOneRegionPerSelectedCurveAtTheCursor)
{
    const struct {
        const char* name;
        const char* curves;
        int rows;
    } cases[] = {
        {"none selected", "Circle 0 0 0 1\nCircle 0 0 0 2\nmodelcurves load\n", 0},
        {"all of three", "Circle 0 0 0 1\nCircle 0 0 0 2\nLine 0 0 0 5 0 0\nmodelcurves load\nmodelcurves selectall\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = Run(std::string(c.curves) + "mouse . move 30 40\nTestRegionSelector\nregionprobe\n"
                                                        "click 1\nregiondelete\n");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        EXPECT_EQ(run.Lines("regionselected: "), std::vector<std::string>{std::to_string(c.rows)}) << run.out;
        EXPECT_EQ(run.Lines("regioncolumn: "), std::vector<std::string>{"Regions 167 0"});
        std::vector<std::string> rows;
        for (int k = 0; k < c.rows; ++k) rows.push_back(std::to_string(k) + " Region");
        EXPECT_EQ(run.Lines("regionrow: "), rows);
        EXPECT_EQ(run.Lines("regionstyle: "), std::vector<std::string>{"1 1"});
        const std::vector<std::string> place = run.Lines("regionplace: ");
        ASSERT_EQ(place.size(), 1u) << run.out;
        int x = 0, y = 0, cx = 0, cy = 0;
        ASSERT_EQ(std::sscanf(place[0].c_str(), "%d %d cursor %d %d", &x, &y, &cx, &cy), 4) << place[0];
        EXPECT_EQ(x, cx);
        EXPECT_EQ(y, cy);
        EXPECT_FALSE(cx == 0 && cy == 0) << "the mouse line moved the cursor";
    }
}

TEST_F(RegionSelector, TheTimerFiresOnceAndClosingClearsTheOwnersPointer)
{
    const struct {
        const char* name;
        const char* closing;
    } cases[] = {{"OK", "click 1"}, {"close box", "close"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = Run(std::string("TestRegionSelector\nregionprobe\nregionwait 300\nregionprobe\nregionwait 300\n") + c.closing +
                                "\nregionprobe\nregiondelete\n");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        EXPECT_EQ(run.Lines("event: region timer "), std::vector<std::string>{"201"}) << run.out;
        EXPECT_EQ(run.Lines("regionstate: "), (std::vector<std::string>{"alive set", "alive set", "gone cleared"}));
    }
}

TEST_F(RegionSelector, TipsReadTheStringOfTheControlsId)
{
    // A tool id with a string; the list's id, which has none: an empty tip; a window that is no control (id 0)
    // and the tool id 0: no text written.
    const HostRun run = Run("TestRegionSelector\nregiontip tool 62594\nregiontip 1147\nregiontip 4444\n"
                            "regiontip tool 0\nclick 1\nregiondelete\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines("regiontip: "), (std::vector<std::string>{"Regions", "", "(untouched)", "(untouched)"}));
}

} // namespace
