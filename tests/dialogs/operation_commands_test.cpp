// The command handler's operation commands in the host, called as the browser's buttons call them (the test
// plug-in's KesCommand, tests/dialogs/plugin/operation_commands.cc) and answered by script lines: which sheet
// each opens with which title, help and request, what Generate and Cancel leave behind, editing, and the
// pictures a command refuses.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/sheet_host.h"

namespace {

using sheet_test::HostRun;

// A 24-bit BMP of width x height whose pixel (x, y) (rows from the bottom) is grey level(x, y).
void WriteBmpOf(const std::string& path, int width, int height, const std::function<int(int, int)>& level)
{
    const uint32_t row = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t size = row * static_cast<uint32_t>(height);
    std::vector<unsigned char> out;
    const auto put = [&out](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    out.push_back('B');
    out.push_back('M');
    for (uint32_t v : {54 + size, 0u, 54u, 40u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) put(v, 4);
    put(1, 2);
    put(24, 2);
    for (uint32_t v : {0u, size, 2835u, 2835u, 0u, 0u}) put(v, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) out.push_back(static_cast<unsigned char>(level(x, y)));
        for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < row; ++pad) out.push_back(0);
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                                static_cast<std::streamsize>(out.size()));
}

// A 24-bit BMP of width x height, every pixel grey `level`.
void WriteGreyBmp(const std::string& path, int width, int height, int level)
{
    WriteBmpOf(path, width, height, [level](int, int) { return level; });
}

// Makes the pixels x0 <= x < x1, y0 <= y < y1 (rows from the bottom) of a BMP written by WriteBmp black.
void BlackenBmp(const std::string& path, int width, int x0, int y0, int x1, int y1)
{
    const long row = (static_cast<long>(width) * 3 + 3) & ~3L;
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    const std::string black(static_cast<std::size_t>(x1 - x0) * 3, '\0');
    for (int y = y0; y < y1; ++y) {
        file.seekp(54 + y * row + x0 * 3);
        file.write(black.data(), static_cast<std::streamsize>(black.size()));
    }
}

class OperationCommands : public sheet_test::SheetHost {
protected:
    void SetUp() override
    {
        sheet_test::SheetHost::SetUp();
        WriteGreyBmp(File("grey.bmp"), 20, 10, 200);
    }
    HostRun Run(const std::string& script) { return Host(script, "-u DISPLAY"); }
    // The messages shown, but for the relief sheet's picture windows' complaint of no display.
    static std::vector<std::string> Messages(const HostRun& run)
    {
        std::vector<std::string> shown;
        for (const std::string& text : run.Lines("message: "))
            if (text != "ChoosePixelFormat Failed") shown.push_back(text);
        return shown;
    }

    // A committed project of 10 x 5 at 2 dots per unit (operation 0), as the setup button makes it.
    static std::string Project()
    {
        return "KesCommand setup\nset 6002 5\nset 6003 10\nset 6004 2\nclick Generate\n";
    }
    std::string Relief() const { return "KesCommand relief\nfile " + File("grey.bmp") + "\n"; }
    // A sweep (operation 1 after Project()) along a line across the project, picked in the host as the
    // sweep sheet's rail: the host's line is made a model object first, as the browser does when it opens.
    static std::string Sweep()
    {
        return "Line 2 1 0 8 1 0\nKesCommand load\nKesCommand sweep\nclick 1003\npick 2\nclick Generate\n";
    }
};

TEST_F(OperationCommands, EachCommandOpensTheSheetOfItsKind)
{
    struct Case {
        const char* name;
        std::string lines;
        std::string sheet; // the one open sheet
    };
    const std::string setup = "CWorkSpaceParamsSheet \" Project Setup \" help 6004 kind 1 ";
    const std::string relief = "CReliefParamSheet \" Create 3D Relief\" help 6004 kind 2 ";
    const std::string generate = " ok \"Generate\" apply gone";
    const std::string vector = "CVectorParamSheet \"  Vector Operation\" help 1376 kind 3 ";
    const std::string sweep = "CSweptVolumeParams \" Sweeping Operation\" help 1377 kind 4 ";
    const std::string puff = "CPuffParamSheet \" Puffing Operation\" help 1376 kind 5 ";
    const Case cases[] = {
        {"setup", "KesCommand setup\n", setup + "name \" Project Setup \" block new edits none" + generate},
        // Raster to vector needs no project: the file dialog comes first.
        {"vectors without a project", "KesCommand vectors\nfile " + File("grey.bmp") + "\n",
         vector + "name \"  Vector Operation\" block new edits none" + generate},
        {"sweep without a project", "KesCommand sweep\n",
         setup + "name \" Project Setup \" block new edits none" + generate},
        {"puff without a project", "KesCommand puff\n",
         setup + "name \" Project Setup \" block new edits none" + generate},
        {"sweep in a project", Project() + "KesCommand sweep\n",
         sweep + "name \" Sweeping Operation\" block new edits none" + generate},
        {"puff in a project", Project() + "KesCommand puff\n",
         puff + "name \" Puffing Operation\" block new edits none" + generate},
        // Without a project the relief button opens project setup, and no file dialog (the next line would go to it).
        {"relief without a project", "KesCommand relief\n",
         setup + "name \" Project Setup \" block new edits none" + generate},
        {"relief in a project", Project() + Relief(),
         relief + "name \" Create 3D Relief\" block new edits none" + generate},
        // A workspace block keeps no name of its own: the request of an edited project has an empty one.
        // An edit's sheet works on a block of its own, not the operation's: the operation keeps its values until
        // Generate.
        {"editing the project", Project() + "KesCommand edit 0\n", setup + "name \"\" block other edits 0" + generate},
        {"editing a relief", Project() + Relief() + "set 1000 Terrace\nclick Generate\nKesCommand edit 1\n",
         relief + "name \"Terrace\" block other edits 1" + generate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = Run(c.lines + "kesprobe sheets\nclick Cancel\nkesprobe sheets\n");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        // The sheet, then nothing once it is cancelled.
        EXPECT_EQ(run.Lines("sheet: "), std::vector<std::string>{c.sheet}) << run.out;
        EXPECT_TRUE(Messages(run).empty()) << run.out;
    }
}

TEST_F(OperationCommands, GenerateComputesAndMakesCurrentCancelLeavesNothing)
{
    struct Case {
        const char* name;
        std::string lines;
        std::vector<std::string> ops;
    };
    const Case cases[] = {
        {"project generated", Project(),
         {"0 type 1 computed 1 name \" Project Setup \"", "current: 0", "running: 0"}},
        {"relief generated", Project() + Relief() + "click Generate\n",
         {"0 type 1 computed 1 name \" Project Setup \"", "1 type 2 computed 1 name \"Relief Operation\"",
          "current: 1", "running: 0"}},
        // Generate on an edited relief computes the same operation again: nothing is added.
        {"relief edited", Project() + Relief() + "click Generate\nKesCommand current 0\nKesCommand edit 1\nclick Generate\n",
         {"0 type 1 computed 1 name \" Project Setup \"", "1 type 2 computed 1 name \"Relief Operation\"",
          "current: 1", "running: 0"}},
        // An edit cancelled leaves the operation and its block as they were (nothing freed twice).
        {"relief edit cancelled", Project() + Relief() + "click Generate\nKesCommand edit 1\nclick Cancel\n",
         {"0 type 1 computed 1 name \" Project Setup \"", "1 type 2 computed 1 name \"Relief Operation\"",
          "current: 1", "running: 0"}},
        // Cancel: the block, its picture and its record go with the request (the sanitizer sees any leak).
        {"relief cancelled", Project() + Relief() + "click Cancel\n",
         {"0 type 1 computed 1 name \" Project Setup \"", "current: 0", "running: 0"}},
        {"setup cancelled", "KesCommand setup\nclick Cancel\n", {"current: -", "running: 0"}},
        // The raster-to-vector block made before the file dialog goes when the dialog is cancelled.
        {"vectors, file dialog cancelled", "KesCommand vectors\nclick Cancel\n", {"current: -", "running: 0"}},
        {"sweep cancelled", Project() + "KesCommand sweep\nclick Cancel\n",
         {"0 type 1 computed 1 name \" Project Setup \"", "current: 0", "running: 0"}},
        {"puff cancelled", Project() + "KesCommand puff\nclick Cancel\n",
         {"0 type 1 computed 1 name \" Project Setup \"", "current: 0", "running: 0"}},
        // A sheet open keeps the operation flag raised.
        {"setup open", "KesCommand setup\n", {"current: -", "running: 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = Run(c.lines + "kesprobe ops\n");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        std::vector<std::string> ops = run.Lines("op: ");
        for (const std::string& extra : run.Lines("current: ")) ops.push_back("current: " + extra);
        for (const std::string& extra : run.Lines("running: ")) ops.push_back("running: " + extra);
        EXPECT_EQ(ops, c.ops) << run.out;
    }
}

TEST_F(OperationCommands, EditingASweepComputesItAgainWithTheSheetsValues)
{
    // The sweep's grid as made, after an edit cancelled, and after an edit that renames it and raises its
    // scale from 1 to 2, then Generate.
    const HostRun run =
        Run(Project() + Sweep() + "kesprobe grid 1\nKesCommand edit 1\nkesprobe sheets\nclick Cancel\n" +
            "kesprobe grid 1\nKesCommand edit 1\nset 1000 Groove\nset 1008 2\nclick Generate\nkesprobe grid 1\n" +
            "kesprobe sheets\nkesprobe ops\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_TRUE(Messages(run).empty()) << run.out;
    // The edit opens the sweep sheet on a block of its own (not the operation's), named as the operation; Generate
    // closes it.
    EXPECT_EQ(run.Lines("sheet: "),
              std::vector<std::string>{"CSweptVolumeParams \" Sweeping Operation\" help 1377 kind 4 name \"Sweep "
                                       "Operation\" block other edits 1 ok \"Generate\" apply gone"})
        << run.out;
    const std::vector<std::string> grids = run.Lines("grid: 1 nodes 231 raised ");
    ASSERT_EQ(grids.size(), 3u) << run.out;
    // Made along its rail: a groove of raised nodes, far from all of the 21 x 11.
    const auto raised = [](const std::string& line) { return std::stoi(line); };
    const auto top = [](const std::string& line) { return std::stod(line.substr(line.find("top ") + 4)); };
    EXPECT_GT(raised(grids[0]), 0);
    EXPECT_LT(raised(grids[0]), 231);
    EXPECT_GT(top(grids[0]), 0.0);
    // Cancelled: as it was. Generated: the same operation, computed again with the larger section.
    EXPECT_EQ(grids[1], grids[0]);
    EXPECT_GT(raised(grids[2]), raised(grids[0]));
    EXPECT_GT(top(grids[2]), top(grids[0]));
    EXPECT_EQ(run.Lines("op: "), (std::vector<std::string>{"0 type 1 computed 1 name \" Project Setup \"",
                                                           "1 type 4 computed 1 name \"Groove\""}));
    EXPECT_EQ(run.Lines("running: "), std::vector<std::string>{"0"});
}

// Each new operation's sheet comes named after its kind with the first number no operation of the document has, as
// a copy is named apart: two of a kind generated as their sheets come have two names. A name typed that another
// operation has, or none, is refused in the words a rename's refusal uses, and the sheet stays open with the text
// typed (a second Generate is refused alike); the edited operation's own name is its to keep.
TEST_F(OperationCommands, ANewOperationComesWithANameOfItsOwnAndATakenOneIsRefused)
{
    WriteGreyBmp(File("disc.bmp"), 20, 10, 255);
    BlackenBmp(File("disc.bmp"), 20, 6, 3, 12, 8);
    const std::string tracing = "KesCommand vectors\nfile " + File("disc.bmp") +
                                "\ntab \"Vector Edits\"\nset 6009 4\nset 6010 2\nset 1440 10\nclick Generate\n";
    struct Case {
        const char* kind;
        std::string twice; // the operation made as its sheet comes, twice
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"relief",
         Relief() + "click Generate\n" + Relief() + "click Generate\n",
         {"Relief Operation", "Relief Operation0"}},
        {"tracing", tracing + tracing, {"Raster To Vector Operation", "Raster To Vector Operation0"}},
        {"sweep",
         Sweep() + "KesCommand sweep\nclick 1003\npick 2\nclick Generate\n",
         {"Sweep Operation", "Sweep Operation0"}},
        {"puff",
         "Circle 5 2.5 0 2\nKesCommand load\nKesCommand puff\nclick 1680\npick 2\nclick Generate\n"
         "KesCommand puff\nclick 1680\npick 2\nclick Generate\n",
         {"Puff Operation", "Puff Operation0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const HostRun run = Run(Project() + c.twice + "kesprobe ops\n");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        EXPECT_TRUE(Messages(run).empty()) << run.out;
        std::vector<std::string> names;
        for (const std::string& op : run.Lines("op: "))
            if (op.rfind("0 ", 0) != 0)
                names.push_back(op.substr(op.find("name \"") + 6, op.rfind('"') - op.find("name \"") - 6));
        EXPECT_EQ(names, c.names) << run.out;
    }

    const std::string taken =
        "Another operation is named \"Relief Operation\": each operation needs a name of its own.";
    const std::string empty = "An operation needs a name: the name cannot be empty.";
    const HostRun run = Run(Project() + Relief() + "click Generate\n" + Relief() +
                            "set 1000 \"Relief Operation\"\nclick Generate\nkesprobe sheets\nclick Generate\n"
                            "set 1000 \"  \"\nclick Generate\nset 1000 Terrace\nclick Generate\nkesprobe sheets\n"
                            // An edit keeps its own name, and is refused another's.
                            "KesCommand edit 2\nset 1000 \"Relief Operation\"\nclick Generate\nset 1000 Terrace\n"
                            "click Generate\nkesprobe ops\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(Messages(run), (std::vector<std::string>{taken, taken, empty, taken})) << run.out;
    // Refused, the sheet stayed open; named anew, it generated.
    const std::vector<std::string> sheets = run.Lines("sheet: ");
    ASSERT_EQ(sheets.size(), 1u) << run.out;
    EXPECT_NE(sheets[0].find("CReliefParamSheet"), std::string::npos) << sheets[0];
    EXPECT_EQ(run.Lines("op: "), (std::vector<std::string>{"0 type 1 computed 1 name \" Project Setup \"",
                                                           "1 type 2 computed 1 name \"Relief Operation\"",
                                                           "2 type 2 computed 1 name \"Terrace\""}));
}

TEST_F(OperationCommands, EnsureProjectAnswersByTheFirstCurrentOperation)
{
    struct Case {
        const char* name;
        std::string lines;
        std::string answer;
        int sheets; // setup sheets open after it
    };
    const Case cases[] = {
        {"no project", "", "-1", 1},
        {"a project, none current", Project() + "KesCommand current none\n", "0", 0},
        {"the project current", Project(), "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = Run(c.lines + "KesCommand ensure\nkesprobe sheets\n");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        EXPECT_EQ(run.Lines("ensure: "), std::vector<std::string>{c.answer});
        EXPECT_EQ(static_cast<int>(run.Lines("sheet: CWorkSpaceParamsSheet").size()), c.sheets) << run.out;
    }
}

TEST_F(OperationCommands, EditIsRefusedWhileASheetIsOpenAndRedrawsOtherwise)
{
    // A sheet open: 62050 and nothing more opens.
    HostRun run = Run(Project() + "KesCommand setup\nKesCommand edit 0\nanswer ok\nkesprobe sheets\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(Messages(run),
              std::vector<std::string>{"An operation is being edited. Close its sheet first."});
    EXPECT_EQ(run.Lines("sheet: ").size(), 1u) << run.out;
    EXPECT_NE(run.Lines("sheet: ")[0].find("kind 1 name \" Project Setup \" block new edits none"), std::string::npos)
        << run.out;

    // No operation: nothing at all; type 6: nothing opens, the views are still redrawn.
    run = Run("KesCommand edit none\nkesprobe sheets\nKesCommand edit odd\nkesprobe sheets\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_TRUE(run.Lines("sheet: ").empty()) << run.out;
    EXPECT_EQ(run.Lines("hint "), std::vector<std::string>{"0"}) << run.out;
}

TEST_F(OperationCommands, PreferencesOkCopiesTheTenSettingsCancelKeepsThem)
{
    // The options verbs of the same plug-in set and print the handler's settings.
    const std::string start =
        "optionsset colorRelief 255 0 0\noptionsset colorBase 0 255 0\noptionsset baseZHeight 0.5\n"
        "optionsset regenOnLoad 0\noptionsset reliefDisplayType 1\noptionsset meshSingle 0\n"
        "optionsset decimateCheck 0\noptionsset decimateAspectRatio 0.25\noptionsset decimateLimitingLength 0.5\n"
        "optionsset decimateChordalDeviation 0.001\n";
    const std::string changes = "click 6047\nset 1006 200\nset 1007 100\nset 1008 50\nclick 1\n"
                                "click 6045\nset 1006 10\nset 1007 20\nset 1008 30\nclick 1\n"
                                "set 1675 0.75\nclick 6051\ncheck 6049\ncheck 6050\ncheck 6063\n"
                                "set 6056 0.5\nset 6057 2.5\nset 6058 0.02\n";
    struct Case {
        const char* name;
        const char* button;
        std::vector<std::string> settings;
    };
    const Case cases[] = {
        {"OK", "OK",
         {"colorBase 200 100 50", "colorRelief 10 20 30", "baseZHeight 0.75", "regenOnLoad 1", "reliefDisplayType 0",
          "meshSingle 1", "decimateCheck 1", "decimateAspectRatio 0.5", "decimateLimitingLength 2.5",
          "decimateChordalDeviation 0.02"}},
        {"Cancel", "Cancel",
         {"colorBase 0 255 0", "colorRelief 255 0 0", "baseZHeight 0.5", "regenOnLoad 0", "reliefDisplayType 1",
          "meshSingle 0", "decimateCheck 0", "decimateAspectRatio 0.25", "decimateLimitingLength 0.5",
          "decimateChordalDeviation 0.001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run =
            Run(start + "KesCommand prefs\n" + changes + "click " + c.button + "\noptionsprobe settings\n");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        EXPECT_EQ(run.Lines("setting: "), c.settings) << run.out;
    }
}

TEST_F(OperationCommands, ExportPutsTheCurrentProjectsMeshIntoTheDocument)
{
    // The left half of the picture black: the relief leaves that part of the 10 x 5 project at 0.
    WriteGreyBmp(File("half.bmp"), 20, 10, 255);
    BlackenBmp(File("half.bmp"), 20, 0, 0, 10, 10);
    const std::string relief = Project() + "KesCommand relief\nfile " + File("half.bmp") + "\nclick Generate\n";
    // Three black squares apart on white, 4 x 1.2 units at 10 dots a unit. Inverted, the dark pixels are the
    // ones outlined: the tracing finds three outlines (not inverted, the white around them would be the shape).
    WriteGreyBmp(File("three.bmp"), 40, 12, 255);
    for (int x : {3, 16, 29}) BlackenBmp(File("three.bmp"), 40, x, 3, x + 6, 9);
    const std::string traced = Project() + "KesCommand vectors\nfile " + File("three.bmp") +
                               "\ncheck 1318\ntab \"Vector Edits\"\nset 6009 4\nset 6010 1.2\nset 1440 10\n"
                               "click Generate\n";
    struct Case {
        const char* name;
        std::string lines;
        std::vector<std::string> meshes; // "V F area A" per mesh, in the order added
        std::vector<std::string> messages;
        int curves = 0;
    };
    const Case cases[] = {
        // 21 x 11 nodes: one mesh of every node and 2 x 10 x 20 triangles.
        {"no decimation, with base", relief + "KesCommand single 1\nKesCommand decimate 0\n", {"231 400 area 50"}, {}},
        // Decimation with the base: one mesh over every node, covering the project's plan.
        {"decimation, with base", relief + "KesCommand single 1\nKesCommand decimate 1\n", {"", "area 50"}, {}},
        {"nothing current", relief + "KesCommand current none\n", {}, {"No Curves/Meshes found to Export"}},
        // A tracing exports its curves, one a traced outline, and no mesh.
        {"three traced curves", traced, {}, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = Run(c.lines + "KesCommand export\n" + (c.messages.empty() ? "" : "answer ok\n") +
                                "kesprobe doc\n");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        EXPECT_EQ(run.Lines("export: "), std::vector<std::string>{"0"});
        const std::vector<std::string> meshes = run.Lines("mesh: ");
        if (c.meshes.size() == 2 && c.meshes[0].empty()) {
            // A decimated mesh: its counts are the decimator's; its plan area is the project's.
            ASSERT_EQ(meshes.size(), 1u) << run.out;
            EXPECT_NE(meshes[0].find(c.meshes[1]), std::string::npos) << meshes[0];
        } else {
            EXPECT_EQ(meshes, c.meshes) << run.out;
        }
        EXPECT_EQ(Messages(run), c.messages) << run.out;
        EXPECT_EQ(static_cast<int>(run.Lines("curve:").size()), c.curves) << run.out;
        // Whatever it found, the export ends by redrawing the views, after its message.
        const std::size_t end = run.Find("export: 0");
        ASSERT_NE(end, std::string::npos);
        const std::size_t redraw = run.out.rfind("hint ", end);
        ASSERT_NE(redraw, std::string::npos);
        EXPECT_EQ(run.out.substr(redraw, end - redraw), "hint 0\n") << run.out;
        if (!c.messages.empty()) {
            EXPECT_LT(run.out.rfind("message: ", end), redraw) << run.out;
        }
    }

    // Decimation without the base: the raised part, then the flat base, whose plan areas make up the project's.
    const HostRun run = Run(relief + "KesCommand single 0\nKesCommand decimate 1\nKesCommand export\nkesprobe doc\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::string> meshes = run.Lines("mesh: ");
    ASSERT_EQ(meshes.size(), 2u) << run.out;
    double total = 0.0;
    for (const std::string& mesh : meshes) {
        const double area = std::stod(mesh.substr(mesh.find("area ") + 5));
        EXPECT_GT(area, 0.0) << mesh;
        total += area;
    }
    EXPECT_NEAR(total, 50.0, 1e-3) << run.out;
}

TEST_F(OperationCommands, AnAbortedOrClosedExportAddsNothing)
{
    // Each export runs with its worker held in its first step of the progress bar (the test plug-in's
    // "export held"), so the line after the command is handled while the export still runs, however quickly it
    // would end: without the hold an export of the display mesh, which only steps the bar on the worker, could
    // end before an Abort line was read. A watcher registered by the test plug-in sees every object the
    // document gets. Every way to stop the dialog is tried in one run, then the same export to its end, which
    // does add.
    WriteGreyBmp(File("half.bmp"), 20, 10, 255);
    BlackenBmp(File("half.bmp"), 20, 0, 0, 10, 10);
    const std::string relief = Project() + "KesCommand relief\nfile " + File("half.bmp") + "\nclick Generate\n";
    struct Case {
        const char* name;
        std::string settings;
        std::size_t meshes; // added by the export that runs to its end
    };
    const Case cases[] = {
        // The decimator polls the abort flag between its passes and inside them.
        {"decimated relief and base", "KesCommand single 0\nKesCommand decimate 1\n", 2},
        // The display mesh is computed already: the worker only steps the bar.
        {"display mesh, relief and base", "KesCommand single 0\nKesCommand decimate 0\n", 2},
        {"display mesh with base", "KesCommand single 1\nKesCommand decimate 0\n", 1},
    };
    // Abort, and the dialog's IDCANCEL from its close box and from Escape.
    const char* const stops[] = {"click 6007\n", "close\n", "key Escape\n"};
    const std::vector<std::string> ops = {"0 type 1 computed 1 name \" Project Setup \"",
                                          "1 type 2 computed 1 name \"Relief Operation\""};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string script = relief + "kesprobe watch\n" + c.settings;
        for (const char* stop : stops)
            script += "KesCommand export held\n" + std::string(stop) + "kesprobe doc\nkesprobe ops\n";
        script += "KesCommand export held\nkesprobe doc\nkesprobe ops\n";
        const HostRun run = Run(script);
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        // The objects the watcher saw added during each export, which prints "export: 0" once it has returned.
        std::vector<std::size_t> added;
        std::size_t seen = 0;
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);) {
            if (line == "added: mesh") ++seen;
            if (line.rfind("export: ", 0) == 0) {
                EXPECT_EQ(line, "export: 0");
                added.push_back(seen);
                seen = 0;
            }
        }
        EXPECT_EQ(added, (std::vector<std::size_t>{0, 0, 0, c.meshes})) << run.out;
        // The document held nothing until the last export; the operations are as they were, and the kernel
        // operation has ended each time.
        EXPECT_EQ(run.Lines("mesh: ").size(), c.meshes) << run.out;
        EXPECT_EQ(run.Lines("added: ").size(), c.meshes) << run.out;
        EXPECT_TRUE(Messages(run).empty()) << run.out;
        std::vector<std::string> everyTime;
        for (int i = 0; i < 4; ++i) everyTime.insert(everyTime.end(), ops.begin(), ops.end());
        EXPECT_EQ(run.Lines("op: "), everyTime) << run.out;
        EXPECT_EQ(run.Lines("running: "), std::vector<std::string>(4, "0")) << run.out;
    }
}

TEST_F(OperationCommands, ExportedMeshesReadBackByNumPyKeepTheReliefWithinTheChordalDeviation)
{
    // A relief that rises in a curved bump from a black strip at the left, so that decimation has to
    // approximate: 20 x 10 pixels over the 10 x 5 project, 21 x 11 nodes.
    WriteBmpOf(File("bump.bmp"), 20, 10, [](int x, int y) {
        if (x < 6) return 0;
        const double pi = std::acos(-1.0);
        return static_cast<int>(std::lround(
            255 * (0.3 + 0.7 * std::sin(pi * (x - 6) / 14.0) * std::sin(pi * (y + 0.5) / 10.0))));
    });
    const std::string relief = Project() + "KesCommand relief\nfile " + File("bump.bmp") + "\nclick Generate\n";
    // Each export's meshes are written by the host's Export, one file a mesh, in the order added.
    int meshes = 0;
    const auto exported = [this, &meshes](const std::vector<std::string>& names) {
        std::string lines;
        for (const std::string& name : names)
            lines += "kesprobe selectmesh " + std::to_string(meshes++) + "\nExport \"" + File(name + ".stl") + "\"\n";
        return lines;
    };
    const double deviations[] = {0.05, 0.01};
    // (Appended one at a time: the meshes are counted in script order.)
    std::string script = relief + "optionsset decimateLimitingLength 10\nKesCommand single 1\nKesCommand decimate 0\n";
    script += "KesCommand export\n" + exported({"plain"});
    for (const double deviation : deviations) {
        const std::string tag = std::to_string(static_cast<int>(deviation * 100));
        script += "optionsset decimateChordalDeviation " + std::to_string(deviation) + "\nKesCommand decimate 1\n";
        script += "KesCommand single 1\nKesCommand export\n" + exported({"single" + tag});
        script += "KesCommand single 0\nKesCommand export\n" + exported({"relief" + tag, "base" + tag});
    }
    const HostRun run = Run(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    ASSERT_EQ(run.Lines("export: ").size(), 5u) << run.out;

    struct Measured {
        int facets = 0;
        double box[6] = {};
        double off = 0.0, deviation = 0.0;
        int covered = 0;
    };
    // exported_relief_check.py on the plain export and the decimated ones.
    const auto check = [this](const std::vector<std::string>& names, int* nx, int* ny) {
        std::string command =
            "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/exported_relief_check.py \"" + File("plain.stl") + "\"";
        for (const std::string& name : names) command += " \"" + File(name + ".stl") + "\"";
        command += " > \"" + File("numpy.txt") + "\"";
        std::vector<Measured> measured;
        if (std::system(command.c_str()) != 0) return measured;
        std::istringstream lines(sheet_test::ReadText(File("numpy.txt")));
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string kind, word;
            Measured m;
            words >> kind >> word >> m.facets;
            if (kind == "plain") words >> word >> *nx >> *ny;
            words >> word;
            for (double& v : m.box) words >> v;
            if (kind == "decimated") words >> word >> m.off >> word >> m.deviation >> word >> m.covered;
            if (!words) return std::vector<Measured>{};
            measured.push_back(m);
        }
        return measured;
    };

    int previous = 0; // facets of the single decimated mesh at the looser deviation
    for (const double deviation : deviations) {
        SCOPED_TRACE(testing::Message() << "chordal deviation " << deviation);
        const std::string tag = std::to_string(static_cast<int>(deviation * 100));
        int nx = 0, ny = 0;
        const std::vector<Measured> m = check({"single" + tag, "relief" + tag, "base" + tag}, &nx, &ny);
        ASSERT_EQ(m.size(), 4u) << sheet_test::ReadText(File("numpy.txt"));
        const Measured &plain = m[0], &single = m[1], &raised = m[2], &base = m[3];
        // The plain export: every node of the grid, two facets a cell, over the project's box.
        EXPECT_EQ(nx, 21);
        EXPECT_EQ(ny, 11);
        EXPECT_EQ(plain.facets, 2 * (nx - 1) * (ny - 1));
        EXPECT_EQ((std::vector<double>(plain.box, plain.box + 5)), (std::vector<double>{0, 0, 0, 10, 5}));
        EXPECT_GT(plain.box[5], 1.0);
        // Decimated: fewer facets, corners on the plain surface, and every node of the plain surface they
        // cover within the chordal deviation of the plane above or below it (the STL's floats: 1e-5).
        for (const Measured* d : {&single, &raised, &base}) {
            EXPECT_LT(d->facets, plain.facets);
            EXPECT_LE(d->off, 1e-5);
            EXPECT_LE(d->deviation, deviation + 1e-5);
        }
        EXPECT_LT(raised.facets + base.facets, plain.facets);
        // With the base, one mesh over the whole project; without, the raised part then the flat base at 0,
        // which between them cover every node.
        EXPECT_EQ((std::vector<double>(single.box, single.box + 6)), (std::vector<double>(plain.box, plain.box + 6)));
        EXPECT_EQ(single.covered, nx * ny);
        EXPECT_EQ(raised.box[5], plain.box[5]);
        EXPECT_EQ(base.box[2], 0.0);
        EXPECT_EQ(base.box[5], 0.0);
        EXPECT_GE(raised.covered + base.covered, nx * ny);
        // The bump is curved: the tighter deviation needs more facets, and comes near the looser bound.
        if (previous > 0) {
            EXPECT_GT(single.facets, previous);
        } else {
            EXPECT_GT(single.deviation, deviation / 2) << "the decimation was never tested against its bound";
        }
        previous = single.facets;
    }
}

TEST_F(OperationCommands, TheWebLinkOpensTheAddressOfItsString)
{
    const HostRun run = Run("KesCommand web\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines("open: "), std::vector<std::string>{"https://www.kestrova.example/"}) << run.out;
}

TEST_F(OperationCommands, APictureThatCannotBeUsedEndsTheCommandNamingTheFile)
{
    // Pictures: a missing file, a JPEG cut after its header, a BMP of 0 x 0, paths of 255 and 256 characters.
    {
        const unsigned char head[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01,
                                      0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xDB};
        std::ofstream(File("cut.jpg"), std::ios::binary).write(reinterpret_cast<const char*>(head), sizeof head);
    }
    WriteGreyBmp(File("empty.bmp"), 0, 0, 0);
    const std::string base = File("");
    const auto named = [&base](std::size_t length) {
        return base + std::string(length - base.size() - 4, 'p') + ".bmp";
    };
    const std::string fits = named(255), tooLong = named(256);
    ASSERT_EQ(fits.size(), 255u);
    WriteGreyBmp(fits, 4, 4, 100);
    WriteGreyBmp(tooLong, 4, 4, 100);
    struct Case {
        const char* name;
        std::string path;
        std::string reason; // the message's reason; empty: the sheet opens
    };
    const Case cases[] = {
        {"missing", File("absent.bmp"), "it could not be read"},
        {"truncated JPEG", File("cut.jpg"), "it could not be read"},
        {"0 x 0", File("empty.bmp"), "it could not be read"},
        {"255 characters", fits, ""},
        {"256 characters", tooLong, "its path is longer than 255 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = Run(Project() + "KesCommand relief\nfile " + c.path + "\n" +
                                (c.reason.empty() ? "" : "answer ok\n") + "kesprobe sheets\nkesprobe ops\n");
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        const std::vector<std::string> messages = Messages(run);
        if (c.reason.empty()) {
            EXPECT_TRUE(messages.empty()) << run.out;
            ASSERT_EQ(run.Lines("sheet: ").size(), 1u) << run.out;
            EXPECT_NE(run.Lines("sheet: ")[0].find("CReliefParamSheet"), std::string::npos);
            continue;
        }
        ASSERT_EQ(messages.size(), 1u) << run.out;
        const std::string start = "The picture \"" + c.path + "\" cannot be used: " + c.reason;
        EXPECT_EQ(messages[0].substr(0, start.size()), start);
        EXPECT_TRUE(run.Lines("sheet: ").empty()) << run.out;
        EXPECT_EQ(run.Lines("op: ").size(), 1u) << run.out;
    }
}

} // namespace
