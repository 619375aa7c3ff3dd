// Projects saved with the host's document and read back, through the host
// program with the plug-in (and probe commands) loaded under its own id: the
// plug-in's chunk in the saved file (version pair, then the project chunk,
// decoded by tests/tools/project_chunk.py), which write options carry it, a
// chunk of an unknown version or damaged, a save that fails, and Save, New and
// Open with the operations recomputed (or marked) after the opening; and the
// Projects tree's menus, with Delete Project undone through the host's Undo.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kernel/foundation/memory_budget.h"
#include "kernel/foundation/report.h"
#include "project/ReliefObject.h"
#include "project/Rop.h"
#include "tests/host_session.h"

#if defined(KESTROVA_HOST_PROGRAM) && defined(KESTROVA_DOCUMENT_PROBE)

namespace {

using kestrova_test::HostRun;
using Bytes = std::vector<unsigned char>;

const char* const kestrovaIdText = "900B004D-582D-44B7-A17E-E9DC3504DCF0";

Bytes ReadBytes(const std::filesystem::path& path)
{
    const std::string text = kestrova_test::ReadText(path);
    return Bytes(text.begin(), text.end());
}

int32_t HostIntAt(const Bytes& bytes, size_t at)
{
    uint32_t value = 0;
    for (int k = 3; k >= 0; --k) value = value << 8 | bytes.at(at + static_cast<size_t>(k));
    return static_cast<int32_t>(value);
}

// The plug-in's id as the file stores it: uint32, two uint16, then 8 bytes, little-endian.
Bytes StoredId()
{
    // {900B004D-582D-44B7-A17E-E9DC3504DCF0}
    return {0x4D, 0x00, 0x0B, 0x90, 0x2D, 0x58, 0xB7, 0x44, 0xA1, 0x7E, 0xE9, 0xDC, 0x35, 0x04, 0xDC, 0xF0};
}

// Where the plug-in's id starts inside the file, or npos.
size_t FindId(const Bytes& file)
{
    const Bytes id = StoredId();
    for (size_t at = 0; at + id.size() <= file.size(); ++at)
        if (std::equal(id.begin(), id.end(), file.begin() + static_cast<std::ptrdiff_t>(at))) return at;
    return std::string::npos;
}

// What the plug-in wrote into its chunk of the file: the bytes after its id up to the chunk's end (the chunk's
// length stands just before the id). Empty when the file holds no chunk of the plug-in.
Bytes PlugInChunk(const Bytes& file)
{
    const size_t at = FindId(file);
    if (at == std::string::npos || at < 4) return {};
    const int32_t length = HostIntAt(file, at - 4);
    if (length < 16 || at + static_cast<size_t>(length) > file.size()) return {};
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(at + 16),
                 file.begin() + static_cast<std::ptrdiff_t>(at + static_cast<size_t>(length)));
}

std::vector<std::string> Starting(const HostRun& run, const std::string& prefix) { return run.Lines({prefix}); }

// Every place the bytes of `pattern` start in the file.
std::vector<size_t> Find(const Bytes& file, const Bytes& pattern)
{
    std::vector<size_t> found;
    for (auto at = file.begin(); (at = std::search(at, file.end(), pattern.begin(), pattern.end())) != file.end(); ++at)
        found.push_back(static_cast<size_t>(at - file.begin()));
    return found;
}

// A double or an int as the file stores it, little-endian.
template <typename T>
Bytes Stored(T value)
{
    Bytes bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// A text as the project data stores it: UTF-16LE units.
Bytes StoredText(const std::string& text)
{
    Bytes bytes;
    for (char c : text) bytes.insert(bytes.end(), {static_cast<unsigned char>(c), 0});
    return bytes;
}

// The workspace record of the project named " Project Setup " made dense: its length and width made `size` and its
// dots per unit `dots`, where the record keeps them (the name's text starts 4 bytes into the record's body, the
// length 520, the width 528 and the dots 536).
Bytes WithDenseProject(Bytes file, double size, int32_t dots)
{
    const std::vector<size_t> names = Find(file, StoredText(" Project Setup "));
    EXPECT_EQ(names.size(), 1u);
    if (names.size() != 1) return {};
    const size_t body = names[0] - 4;
    for (auto [offset, value] : {std::pair<size_t, Bytes>{520, Stored(size)}, {528, Stored(size)}, {536, Stored(dots)}})
        std::copy(value.begin(), value.end(), file.begin() + static_cast<std::ptrdiff_t>(body + offset));
    return file;
}

class DocumentHost : public kestrova_test::HostSession {
protected:
    DocumentHost() : HostSession(kestrovaIdText, KESTROVA_DOCUMENT_PROBE, "kestrova-document") { virtualTime = true; }
    void SetUp() override
    {
        HostSession::SetUp();
        // A grey ramp, black on the left to white on the right, 20 x 10 pixels.
        const int width = 20, height = 10;
        const int row = (width * 3 + 3) & ~3;
        Bytes bmp = {'B', 'M'};
        const auto put = [&bmp](uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) bmp.push_back(static_cast<unsigned char>(value >> (8 * i)));
        };
        for (uint32_t v : {54u + row * height, 0u, 54u, 40u, uint32_t(width), uint32_t(height)}) put(v, 4);
        put(1, 2);
        put(24, 2);
        for (uint32_t v : {0u, uint32_t(row * height), 7874u, 7874u, 0u, 0u}) put(v, 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) bmp.push_back(static_cast<unsigned char>(255 * x / (width - 1)));
            for (int pad = width * 3; pad < row; ++pad) bmp.push_back(0);
        }
        std::ofstream(File("ramp.bmp"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    }
public:
    std::string File(const std::string& name) const { return (folder / name).string(); }

    // A project of 10 x 5 at 2 nodes a unit, named by its position, with a relief R<n> of the ramp.
    std::string ProjectWithRelief(int n) const
    {
        return "DocCommand setup\nset 6002 5\nset 6003 10\nset 6004 2\nclick Generate\n"
               "DocCommand relief\nfile " +
               File("ramp.bmp") + "\nset 1000 R" + std::to_string(n) + "\nclick Generate\n";
    }

    // A project with an operation of every kind, made as a user makes them: two rails (serial numbers 1 and 2)
    // and a circle (3) drawn first, then a workspace " Project Setup " of 10 x 5 at 2 nodes a unit, a relief R
    // of the ramp, a tracing T of it on the Vectors tab, a sweep S along the rails and a puff P in the circle.
    std::string EveryKind() const
    {
        return "Polyline -1 3 0 4 4 0 11 3.5 0\nLine -1 1.5 0 11 2 0\nCircle 6 2.5 0 1.5\nSelNone\n"
               "DocCommand setup\nset 6002 5\nset 6003 10\nset 6004 2\nclick Generate\n"
               "DocCommand relief\nfile " +
               File("ramp.bmp") +
               "\nset 1000 R\nclick Generate\n"
               "window \"Kestrova Browser\"\ntab \"Vectors Tree\"\nclick 33270\nfile " +
               File("ramp.bmp") +
               "\nwindow \"  Vector Operation\"\nset 1000 T\ntab \"Vector Edits\"\nset 6009 8\nset 6010 4\n"
               "click Generate\n"
               "window \"Kestrova Browser\"\ntab \"Projects Tree\"\nclick 33273\nwindow \" Sweeping Operation\"\n"
               "set 1000 S\nclick 33275\nset 1008 1.5\nclick 1003\npick 1 2\nclick Generate\n"
               "SelNone\nSel 3\nDocCommand puff\nset 1000 P\nclick Generate\nSelNone\n";
    }
    // The document saved as `name` ("== session" then what the probe lines `probes` print), then opened again in a
    // new document and regenerated ("== reopened" then the same).
    std::string SavedAndReopened(const std::string& name, const std::string& probes) const
    {
        return "Save \"" + File(name) + "\"\nEcho == session\n" + probes + "New\nDocProbe regen 1\nOpen \"" +
               File(name) + "\"\nEcho == reopened\n" + probes;
    }
    // A right click on the Projects tree's item at `path` below the project (the project itself for "").
    static std::string RightClick(const std::string& path)
    {
        const std::string item = "\"Projects/ Project Setup " + (path.empty() ? "" : "/" + path) + "\"";
        return "window \"Kestrova Browser\"\nmouse 6001 rdown " + item + "\nmouse 6001 rup " + item + "\n";
    }
    // A square project of `workspace`'s width and cells a unit, made through its sheet.
    static std::string SquareProject(const RopWorkspaceParams& workspace)
    {
        const std::string side = std::to_string(int(workspace.width));
        return "DocCommand setup\nwindow \" Project Setup \"\nset 6002 " + side + "\nset 6003 " + side + "\nset 6004 " +
               std::to_string(workspace.resolution) + "\nclick Generate\n";
    }
    // The square project with a puff P on the circle inscribed in it, the puff picked in the Projects tree, where
    // Ctrl+X and Ctrl+V cut and paste it.
    static std::string SquareWithAPickedPuff(const RopWorkspaceParams& workspace)
    {
        const std::string middle = std::to_string(workspace.width / 2);
        return SquareProject(workspace) + "Circle " + middle + " " + middle + " 0 " + middle +
               "\nSelNone\nSel last 1 curve\nDocCommand puff\nset 1000 P\nclick Generate\nSelNone\n"
               "window \"Kestrova Browser\"\nDocProbe pick 2\n";
    }
    // The project menu's Export to Rhino, then the host's export of the two meshes made (the relief's and the base's)
    // as the STL file `file`.
    static std::string ExportedAs(const std::string& file)
    {
        return RightClick("") + "menu \"Export to Rhino\"\nSelNone\nSel last 2 mesh\nExport \"" + file + "\"\nSelNone\n";
    }

protected:
    // The decoder's exit code on the chunk's payload (after the version pair) read as `version`.
    int Decode(const Bytes& chunk, const char* version, std::vector<std::string>* lines = nullptr)
    {
        const std::filesystem::path path = folder / "payload.bin";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(chunk.data() + 8), static_cast<std::streamsize>(chunk.size() - 8));
        const std::string command =
            std::string("/usr/bin/python3 " KESTROVA_TEST_TOOLS "/project_chunk.py ") + version + " " + path.string();
        FILE* pipe = ::popen(command.c_str(), "r");
        char line[4096];
        while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr)
            if (lines != nullptr) {
                std::string text(line);
                if (!text.empty() && text.back() == '\n') text.pop_back();
                lines->push_back(text);
            }
        const int status = pipe != nullptr ? ::pclose(pipe) : -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Runs the script under a file size limit of `kilobytes` (the host then sees its writes fail).
    HostRun LimitedHost(const std::string& script, int kilobytes)
    {
        return BoundedHost(script, "trap \"\" XFSZ; ulimit -f " + std::to_string(kilobytes * 2) + "; exec ");
    }

    // Runs the script with a ceiling of `seconds`, past which the host is stopped (exit 124): a run that would
    // hang fails instead.
    HostRun TimedHost(const std::string& script, int seconds)
    {
        return BoundedHost(script, "exec timeout --kill-after=5 " + std::to_string(seconds) + " ");
    }

    // Runs the script in the host started by `start` (shell words ending in one that runs the host), with the
    // host's further `options`.
    HostRun BoundedHost(const std::string& script, const std::string& start, const std::string& options = "")
    {
        std::ofstream(folder / "bounded.txt") << script;
        const std::string command = "sh -c '" + start + "env -u DISPLAY \"" KESTROVA_HOST_PROGRAM "\" --seed 5 " +
                                    options + " --script \"" + (folder / "bounded.txt").string() + "\"' > \"" +
                                    (folder / "bounded-out.txt").string() + "\" 2>&1";
        const int status = std::system(command.c_str());
        HostRun run;
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = kestrova_test::ReadText(folder / "bounded-out.txt");
        return run;
    }

    // Runs the script in the host with `seed` in place of the seed the other runs take: "--seed N", or "" for ids
    // drawn at random.
    HostRun HostSeeded(const std::string& script, const std::string& seed)
    {
        std::ofstream(folder / "seeded.txt") << script;
        const std::string command = "env -u DISPLAY \"" KESTROVA_HOST_PROGRAM "\" " + seed + " --script \"" +
                                    (folder / "seeded.txt").string() + "\" > \"" +
                                    (folder / "seeded-out.txt").string() + "\" 2>&1";
        const int status = std::system(command.c_str());
        HostRun run;
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = kestrova_test::ReadText(folder / "seeded-out.txt");
        return run;
    }

    // Writes the bytes as the session's file `name`.
    void WriteBytes(const std::string& name, const Bytes& bytes)
    {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

TEST_F(DocumentHost, TheSavedChunkIsTheVersionPairThenTheProjectsInTheFormOfTheFileVersion)
{
    const HostRun run = Host(ProjectWithRelief(1) + "Save " + File("now.3dm") + "\nSaveAs " + File("old.3dm") +
                             " --version 3\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    struct Case {
        const char* file;
        int major, minor;
        const char* form;
        const char* otherForm;
    };
    for (const Case& c : {Case{"now.3dm", 1, 5, "1.5", "1.0"}, Case{"old.3dm", 1, 0, "1.0", "1.5"}}) {
        SCOPED_TRACE(c.file);
        const Bytes chunk = PlugInChunk(ReadBytes(folder / c.file));
        ASSERT_GT(chunk.size(), 8u);
        EXPECT_EQ(HostIntAt(chunk, 0), c.major);
        EXPECT_EQ(HostIntAt(chunk, 4), c.minor);
        std::vector<std::string> lines;
        // The decoder holds every record to the field sizes of its form: 8-bit texts in 1.0, wide in 1.5.
        ASSERT_EQ(Decode(chunk, c.form, &lines), 0);
        std::vector<std::string> kept;
        for (const std::string& line : lines)
            if (line.rfind("reliefCount ", 0) == 0 || line.find(".type ") != std::string::npos ||
                line.find(".name ") != std::string::npos)
                kept.push_back(line.substr(0, line.find(" length ")));
        // " Project Setup " and "R1", as code points.
        const std::vector<std::string> expected = {"reliefCount 2", "0.type 1",
                                                   "0.name 20.50.72.6f.6a.65.63.74.20.53.65.74.75.70.20|",
                                                   "1.type 2", "1.name 52.31|"};
        EXPECT_EQ(kept, expected);
        EXPECT_NE(Decode(chunk, c.otherForm), 0);
    }
}

TEST_F(DocumentHost, OnlySelectedObjectsLeaveTheProjectsOutUnlessTheFileIsOfVersionThree)
{
    const HostRun run = Host(ProjectWithRelief(1) + "Point 1 1 0\nSelAll\nSaveAs " + File("selected.3dm") +
                             " --selected\nSaveAs " + File("selected3.3dm") + " --selected --version 3\nSaveAs " +
                             File("whole.3dm") + "\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_TRUE(PlugInChunk(ReadBytes(folder / "selected.3dm")).empty());
    const Bytes old = PlugInChunk(ReadBytes(folder / "selected3.3dm"));
    ASSERT_GT(old.size(), 8u);
    EXPECT_EQ(HostIntAt(old, 4), 0);
    EXPECT_GT(PlugInChunk(ReadBytes(folder / "whole.3dm")).size(), 8u);
}

TEST_F(DocumentHost, AChunkOfAnotherVersionOpensWithoutProjectsAndOneLineNamesIt)
{
    ASSERT_EQ(Host(ProjectWithRelief(1) + "Save " + File("a.3dm") + "\n").code, 0);
    Bytes file = ReadBytes(folder / "a.3dm");
    const size_t at = FindId(file);
    ASSERT_NE(at, std::string::npos);
    // The version pair (1, 5) becomes (2, 0).
    ASSERT_EQ(HostIntAt(file, at + 16), 1);
    ASSERT_EQ(HostIntAt(file, at + 20), 5);
    file[at + 16] = 2;
    file[at + 20] = 0;
    std::ofstream(folder / "b.3dm", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

    const HostRun run = Host(ProjectWithRelief(1) + "DocProbe hints\nOpen " + File("b.3dm") +
                             "\nDocProbe ops\nDocProbe tree\nOpen " + File("a.3dm") + "\nDocProbe ops\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    // One line names the version; the host's own line names the plug-in.
    const std::vector<std::string> named = Starting(run, "Kestrova: ");
    ASSERT_EQ(named.size(), 1u) << run.out;
    EXPECT_NE(named[0].find("version 2.0 "), std::string::npos) << named[0];
    EXPECT_EQ(Starting(run, "plug-in Kestrova: ").size(), 1u) << run.out;
    EXPECT_EQ(Starting(run, "hint 2014").size(), 2u) << "only the good file's two operations are announced";
    const std::vector<std::string> counts = Starting(run, "operations: ");
    EXPECT_EQ(counts, (std::vector<std::string>{"operations: 0", "operations: 2"}));
    EXPECT_EQ(Starting(run, "tree projects: "), std::vector<std::string>{"tree projects: Projects image 0"});
}

TEST_F(DocumentHost, ASaveThatCannotBeWrittenLeavesTheOldFileByteForByte)
{
    ASSERT_EQ(Host(ProjectWithRelief(1) + "Save " + File("kept.3dm") + "\n").code, 0);
    const Bytes before = ReadBytes(folder / "kept.3dm");
    ASSERT_FALSE(before.empty());
    ASSERT_GT(PlugInChunk(before).size(), 8u);
    // Five more reliefs make the document larger than the limit; the first file fits well under it.
    std::string more;
    for (int n = 2; n <= 6; ++n) more += "DocCommand relief\nfile " + File("ramp.bmp") + "\nclick Generate\n";
    const int limit = static_cast<int>(before.size() / 1024) + 8;
    const HostRun run = LimitedHost("Open " + File("kept.3dm") + "\n" + more + "DocProbe ops\nSave\n", limit);
    EXPECT_NE(run.code, 0);
    EXPECT_EQ(Starting(run, "operations: "), std::vector<std::string>{"operations: 7"}) << run.out;
    EXPECT_EQ(Starting(run, "Save failed: ").size(), 1u) << run.out;
    EXPECT_EQ(ReadBytes(folder / "kept.3dm"), before);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find("kept.3dm."), std::string::npos) << entry.path();
}

// ---- Opening: what the watcher does when the opening ends ----

// Two projects, each a workspace, a relief of the ramp and a puff in a circle, saved, a new document, then the
// file opened again with regenerate-on-load `regen`.
std::string TwoProjectsSavedAndReopened(const DocumentHost& test, int regen)
{
    std::string script;
    for (int n = 1; n <= 2; ++n)
        script += test.ProjectWithRelief(n) + "SelNone\nCircle 5 2.5 0 " + std::to_string(n) +
                  "\nSelAll\nDocCommand puff\nset 1000 P" + std::to_string(n) + "\nclick Generate\nSelNone\n";
    return script + "DocProbe ops\nDocProbe grids\nSave " + test.File("two.3dm") + "\nNew\nDocProbe regen " +
           std::to_string(regen) + "\nDocProbe hints\nOpen " + test.File("two.3dm") +
           "\nDocProbe ops\nDocProbe grids\nDocProbe tree\nDocProbe icons\nwindow \"Kestrova Browser\"\nsnap 6001 " +
           test.File("projects" + std::to_string(regen) + ".png") + "\ntab 1\nsnap 6029 " +
           test.File("vectors" + std::to_string(regen) + ".png") + "\n";
}

// The Projects tree of the two projects, each item's image its kind + `mark`.
std::vector<std::string> TwoProjectsTree(int mark)
{
    std::vector<std::string> lines = {"tree projects: Projects image 0"};
    for (const char* n : {"1", "2"})
        for (auto [name, kind] : {std::pair<std::string, int>{" Project Setup ", 1}, {std::string("R") + n, 2},
                                  {std::string("P") + n, 5}})
            lines.push_back("tree projects: " + name + " image " + std::to_string(kind + mark));
    return lines;
}

// The browser's buttons and sheets as a user drives them: a workspace of 40 x 40 mm at 2 cells a millimetre, the
// puff's border drawn before it and every other curve after it, then a relief of the ramp kept to a rectangle, a
// puff on a border with a detail inside, and a sweep on two rails. The grids are printed, the document saved as
// `file`.
std::string ProjectsOnCurves(const DocumentHost& test, const std::string& file)
{
    return "Options units mm\nCircle 10 30 0 6\nKestrova\n"
           "window \"Kestrova Browser\"\nclick 33001\nwindow \" Project Setup \"\n"
           "set 6002 40\nset 6003 40\nset 6004 2\nclick Generate\n"
           // 1 the border; 3 the phantom box; 4 the detail, 5 and 6 the rails, 7 the rectangle
           "Circle 10 30 0 2\nPolyline 22 5 0 30 9 0 38 6 0\nLine 22 2 0 38 3 0\nRectangle 2 2 16 16\n"
           "window \"Kestrova Browser\"\nclick 33266\nfile " +
           test.File("ramp.bmp") +
           "\nwindow \" Create 3D Relief\"\nset 1000 \"Kept relief\"\ntab \"Parameter Edits\"\n"
           "set 1018 18\nset 1007 18\nclick 1672\npick 7\nclick Generate\n"
           "window \"Kestrova Browser\"\nclick 33285\nwindow \" Puffing Operation\"\nset 1000 \"Detailed puff\"\n"
           "click 33280\nset 1683 3\nclick 1680\npick 1\nclick 1682\npick 4\nclick Generate\n"
           "window \"Kestrova Browser\"\nclick 33273\nwindow \" Sweeping Operation\"\nset 1000 \"Rails sweep\"\n"
           "click 33275\nset 1008 3\nclick 1003\npick 5 6\nclick Generate\n"
           "DocProbe grids\nSaveAs \"" +
           test.File(file) + "\"\n";
}

// What the run's message boxes said, but for the relief sheet's picture windows that find no display to draw on.
std::vector<std::string> Messages(const HostRun& run)
{
    std::vector<std::string> said = Starting(run, "message: ");
    std::erase(said, "message: ChoosePixelFormat Failed");
    return said;
}

// The live objects each `List` of the run counted ("N objects"), in order.
std::vector<int> ObjectCounts(const HostRun& run)
{
    std::vector<int> objects;
    for (const std::string& line : run.Lines({""}))
        if (line.size() > 8 && line.compare(line.size() - 8, 8, " objects") == 0) objects.push_back(std::stoi(line));
    return objects;
}

// A document of a relief kept to a curve, a puff on a border and a detail, a sweep on two rails (curves drawn
// before and after the workspace), opened in a host in each state a user meets: as its first command, after the
// plug-in's command, after New; with ids drawn from a seed in both processes or at random. Each opening binds
// every operation to its curves as the saving session had them: saved again at once, the plug-in's chunk is the
// same byte for byte, and "Generate Project" (with no edit, nothing asked) makes the saving session's grid node for
// node.
TEST_F(DocumentHost, ADocumentOpenedInAnyStateKeepsEveryOperationsCurves)
{
    const std::string generate = "window \"Kestrova Browser\"\ntab \"Projects Tree\"\n"
                                 "mouse 6001 rdown \"Projects/ Project Setup \"\n"
                                 "mouse 6001 rup \"Projects/ Project Setup \"\nmenu \"Generate Project\"\n"
                                 "DocProbe grids\n";
    const auto opened = [&](const std::string& saved) {
        return "Open \"" + File("saved.kdoc") + "\"\nSaveAs \"" + File(saved) + "\"\n" + generate;
    };
    struct Opening {
        const char* what;
        std::string before;             // the lines the host runs first
        std::vector<std::string> saved; // the files its openings save again, in order
        std::string after;              // then, in the same host
    };
    const Opening openings[] = {
        {"as the first command, then after New", "", {"first.kdoc", "after-new.kdoc"}, "New\n"},
        {"after the plug-in's command", "Kestrova\n", {"after-kestrova.kdoc"}, ""},
    };
    for (const char* seed : {"--seed 1", ""}) {
        SCOPED_TRACE(std::string("ids ") + (*seed ? seed : "at random"));
        const HostRun made = HostSeeded(ProjectsOnCurves(*this, "saved.kdoc"), seed);
        ASSERT_EQ(made.code, 0) << made.out;
        EXPECT_TRUE(Messages(made).empty()) << made.out;
        const std::vector<std::string> grid = Starting(made, "grid ");
        ASSERT_EQ(grid.size(), 1u) << made.out;
        EXPECT_EQ(grid[0].find(" nonzero 0 "), std::string::npos) << grid[0];
        const Bytes chunk = PlugInChunk(ReadBytes(folder / "saved.kdoc"));
        ASSERT_FALSE(chunk.empty());
        for (const Opening& opening : openings) {
            SCOPED_TRACE(opening.what);
            std::string script = opening.before + opened(opening.saved[0]);
            if (opening.saved.size() > 1) script += opening.after + opened(opening.saved[1]);
            const HostRun run = HostSeeded(script, seed);
            ASSERT_EQ(run.code, 0) << run.out;
            EXPECT_TRUE(Messages(run).empty()) << "Generate asked for curves: " << run.out;
            EXPECT_EQ(Starting(run, "grid "), std::vector<std::string>(opening.saved.size(), grid[0])) << run.out;
            for (const std::string& saved : opening.saved) {
                const Bytes again = PlugInChunk(ReadBytes(folder / saved));
                EXPECT_TRUE(again == chunk)
                    << saved << " holds another chunk: " << again.size() << " bytes, not " << chunk.size();
            }
        }
    }
}

// The lines of the run from the first one starting with `marker` on (all of them without it).
std::vector<std::string> From(const std::vector<std::string>& lines, const std::string& marker)
{
    for (size_t k = 0; k < lines.size(); ++k)
        if (lines[k].rfind(marker, 0) == 0) return std::vector<std::string>(lines.begin() + static_cast<long>(k), lines.end());
    return lines;
}

TEST_F(DocumentHost, ReopenedWithRegenerationEveryOperationIsAnnouncedThenRecomputedInTreeOrder)
{
    const HostRun run = Host(TwoProjectsSavedAndReopened(*this, 1));
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::string> ops = Starting(run, "op: ");
    const std::vector<std::string> built = {"op: 1  Project Setup  computed 1", "op: 2 R1 computed 1",
                                            "op: 5 P1 computed 1",                "op: 1  Project Setup  computed 1",
                                            "op: 2 R2 computed 1",                "op: 5 P2 computed 1"};
    ASSERT_EQ(ops.size(), 12u) << run.out;
    EXPECT_EQ(std::vector<std::string>(ops.begin(), ops.begin() + 6), built);
    EXPECT_EQ(std::vector<std::string>(ops.begin() + 6, ops.end()), built) << "every operation is computed again";

    const std::vector<std::string> after = From(run.Lines({"hint ", "computed "}), "hint 6");
    // The probe hears a broadcast after the browser: the recomputation that hint 2016 starts in the trees,
    // with its own broadcasts, comes before the hint's own line.
    const std::vector<std::string> expected = {
        "hint 2014 1  Project Setup ", "hint 2014 2 R1", "hint 2014 5 P1", "hint 2014 1  Project Setup ",
        "hint 2014 2 R2", "hint 2014 5 P2", "computed  Project Setup ", "computed R1", "computed P1",
        "computed  Project Setup ", "computed R2", "computed P2", "hint 2016"};
    std::vector<std::string> seen;
    for (const std::string& line : after)
        if (line != "hint 6") seen.push_back(line);
    EXPECT_EQ(seen, expected) << run.out;

    // The project grids, float32 for float32, as they were before the save.
    const std::vector<std::string> grids = Starting(run, "grid ");
    ASSERT_EQ(grids.size(), 4u) << run.out;
    EXPECT_EQ(grids[0], grids[2]);
    EXPECT_EQ(grids[1], grids[3]);
    EXPECT_NE(grids[0].find(" nonzero "), std::string::npos);
    EXPECT_EQ(grids[0].find(" nonzero 0 "), std::string::npos) << "the relief and the puff raised the grid";
    EXPECT_NE(grids[0], grids[1]) << "the second puff's circle is larger";
    // Computed, the items show their kinds unmarked.
    EXPECT_EQ(Starting(run, "tree projects: "), TwoProjectsTree(0));
}

TEST_F(DocumentHost, ReopenedWithoutRegenerationTheItemsStayMarkedAsRead)
{
    const HostRun run = Host(TwoProjectsSavedAndReopened(*this, 0));
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(Starting(run, "hint 2014").size(), 6u);
    EXPECT_TRUE(Starting(run, "hint 2016").empty());
    EXPECT_TRUE(Starting(run, "computed ").empty()) << run.out;
    EXPECT_EQ(Starting(run, "grid ").size(), 2u) << "only the grids before the save";
    EXPECT_EQ(Starting(run, "tree projects: "), TwoProjectsTree(5));
}

// The Projects tree's pictures after the two openings: every operation's item shows another picture while it is
// marked as read than once it is computed; the root's is the same.
TEST_F(DocumentHost, TheTreesPicturesShowTheReadMarkUntilTheOperationsAreRecomputed)
{
    std::vector<std::vector<std::string>> icons;
    for (int regen : {1, 0}) {
        const HostRun run = Host(TwoProjectsSavedAndReopened(*this, regen));
        ASSERT_EQ(run.code, 0) << run.out << run.err;
        icons.push_back(Starting(run, "icon "));
        ASSERT_EQ(icons.back().size(), 7u) << run.out;
        ASSERT_TRUE(std::filesystem::exists(folder / ("vectors" + std::to_string(regen) + ".png")));
    }
    ASSERT_EQ(icons[0], icons[1]) << "the items stand in the same places";
    // Seven points across the middle row of each item's picture.
    std::string points;
    for (const std::string& line : icons[0]) {
        const size_t y = line.rfind(' '), x = line.rfind(' ', y - 1);
        const int cx = std::stoi(line.substr(x + 1, y - x - 1)), cy = std::stoi(line.substr(y + 1));
        for (int dx = -6; dx <= 6; dx += 2) points += " " + std::to_string(cx + dx) + " " + std::to_string(cy);
    }
    std::vector<std::vector<std::string>> colours;
    for (const char* picture : {"projects1.png", "projects0.png"}) {
        const std::string command = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/image_window_check.py \"" +
                                    File(picture) + "\"" + points + " > \"" + File("check.txt") + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << picture;
        std::vector<std::string> at;
        std::istringstream lines(kestrova_test::ReadText(folder / "check.txt"));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("at ", 0) == 0) at.push_back(line);
        ASSERT_EQ(at.size(), 7u * 7u) << picture;
        colours.push_back(at);
    }
    for (size_t item = 0; item < 7; ++item) {
        SCOPED_TRACE(icons[0][item]);
        const auto row = [&](int run) {
            return std::vector<std::string>(colours[run].begin() + static_cast<long>(item * 7),
                                            colours[run].begin() + static_cast<long>(item * 7 + 7));
        };
        if (item == 0)
            EXPECT_EQ(row(0), row(1));
        else
            EXPECT_NE(row(0), row(1));
    }
}

TEST_F(DocumentHost, UnitsFollowTheDocumentInTheOptionsAndWhenOneIsOpened)
{
    // Millimetres to inches in the options: the plug-in switches, its projects go, the trees are rebuilt. A
    // millimetre document opened then switches it back before its projects are read.
    const HostRun run = Host(ProjectWithRelief(1) + "Save " + File("mm.3dm") +
                             "\nDocProbe hints\nDocProbe ops\nOptions units inches\nDocProbe ops\nOpen " +
                             File("mm.3dm") + "\nDocProbe ops\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(Starting(run, "units: "), (std::vector<std::string>{"units: 1", "units: 0", "units: 1"}));
    EXPECT_EQ(Starting(run, "operations: "),
              (std::vector<std::string>{"operations: 2", "operations: 0", "operations: 2"}));
    const std::vector<std::string> hints = run.Lines({"hint ", "units: "});
    const auto inches = std::find(hints.begin(), hints.end(), "units: 1");
    ASSERT_NE(inches, hints.end());
    EXPECT_NE(std::find(inches, hints.end(), "hint 6"), hints.end()) << run.out;
}

TEST_F(DocumentHost, FeetInTheOptionsUnloadThePlugInAndItsDocumentHooksRest)
{
    ASSERT_EQ(Host(ProjectWithRelief(1) + "Save " + File("mm.3dm") + "\n").code, 0);
    const std::string script = ProjectWithRelief(1) + "Options units inches\n" + ProjectWithRelief(2) +
                               "Options units feet\nDocProbe ops\nSave " + File("feet.3dm") + "\nOpen " +
                               File("mm.3dm") + "\nDocProbe ops\nKestrova\n";
    const HostRun run = Host(script);
    // The plug-in's own command fails, and as the script's last line it ends the run with its failure.
    EXPECT_EQ(run.code, 1) << run.out << run.err;
    EXPECT_EQ(run.Lines({"message: Units Not Supported"}),
              std::vector<std::string>{"message: Units Not Supported by Kestrova ! Try mm or Inches"});
    EXPECT_EQ(Starting(run, "operations: "), (std::vector<std::string>{"operations: 0", "operations: 0"}));
    EXPECT_EQ(Starting(run, "hint 2014").size(), 0u);
    EXPECT_TRUE(PlugInChunk(ReadBytes(folder / "feet.3dm")).empty()) << "no chunk is written after the unload";
    EXPECT_EQ(Starting(run, "plug-in Kestrova: ").size(), 1u) << "the chunk of the opened file is left unread";
    // The failing line is the last one: the plug-in's own command.
    const std::string lastLine = ":" + std::to_string(std::count(script.begin(), script.end(), '\n')) + ": ";
    EXPECT_NE(run.err.find("script" + lastLine), std::string::npos) << run.err;
}

// ---- Documents that ask too much ----

// A border drawn with one mistyped coordinate, and a saved border one flipped byte made huge: each is refused as
// too large to trace, at once and without taking memory, where its halving used to run for ever. The document
// opens with the puff not computed.
TEST_F(DocumentHost, AHugeCoordinateInABorderIsRefusedAtOnce)
{
    const std::string setup = "DocCommand setup\nset 6002 10\nset 6003 10\nset 6004 2\nclick Generate\n";
    // The fine border's y of 2.75 is the document's only one, so that a byte of it can be found and flipped. The
    // huge one comes second: both are picked for its puff.
    const std::string puffs = "SelNone\nPolyline 2 2.75 0 8 2 0 8 8 0 2 8 0 2 2.75 0\nSelAll\nDocCommand puff\n"
                              "set 1000 Fine\nclick Generate\nDocProbe heap\n"
                              "Polyline 2 2 0 1e160 2 0 8 8 0 2 8 0 2 2 0\nSelAll\nDocCommand puff\n"
                              "set 1000 Huge\nclick Generate\nDocProbe heap\n";
    const HostRun drawn = TimedHost(setup + puffs + "DocProbe ops\nSave " + File("fine.3dm") + "\n", 60);
    ASSERT_EQ(drawn.code, 0) << drawn.out;
    EXPECT_EQ(drawn.Lines({"message: The curve"}),
              std::vector<std::string>{"message: The curve is too large to trace."})
        << drawn.out;
    const std::vector<std::string> heap = Starting(drawn, "heap: ");
    ASSERT_EQ(heap.size(), 2u) << drawn.out;
    EXPECT_LT(std::stoll(heap[1].substr(6)) - std::stoll(heap[0].substr(6)), 100ll << 20) << drawn.out;
    EXPECT_EQ(Starting(drawn, "op: "),
              (std::vector<std::string>{"op: 1  Project Setup  computed 1", "op: 5 Fine computed 1"}))
        << "the refused puff is not kept";

    // 2.75 is 0x4006000000000000; its top byte 0x40 flipped to 0x68 makes it about 5e192.
    Bytes file = ReadBytes(folder / "fine.3dm");
    const std::vector<size_t> at = Find(file, Stored(2.75));
    ASSERT_EQ(at.size(), 2u) << "the border's first and last point";
    file[at[0] + 7] = 0x68;
    WriteBytes("flipped.3dm", file);
    // A host command first: an opening as a fresh host's very first command binds no curves to the operations.
    const HostRun opened = TimedHost("New\nDocProbe regen 1\nOpen " + File("flipped.3dm") + "\nDocProbe ops\n", 60);
    ASSERT_EQ(opened.code, 0) << opened.out;
    EXPECT_EQ(opened.Lines({"message: The curve"}),
              std::vector<std::string>{"message: The curve is too large to trace."})
        << opened.out;
    EXPECT_EQ(Starting(opened, "op: "),
              (std::vector<std::string>{"op: 1  Project Setup  computed 1", "op: 5 Fine computed 0"}));
}

// A border of more corners than one curve may have points (131 072) is refused with the curve's message when its
// puff is generated, before its corners are taken: at once and within little memory however many corners it has
// (one past the cap, and a million, which took 1.6 GB and more than a minute). Measured from the puff's command to
// the refusal: its sheet, its pick and its Generate.
TEST_F(DocumentHost, ABorderOfMoreCornersThanACurveMayHaveIsRefusedAtOnce)
{
    for (int corners : {131073, 1000000}) {
        SCOPED_TRACE(std::to_string(corners) + " corners");
        // On a circle of radius 40 about the workspace's middle, the last corner on the first.
        std::string polyline = "Polyline";
        char point[64];
        for (int k = 0; k < corners; ++k) {
            const double angle = 2 * M_PI * (k == corners - 1 ? 0 : k) / (corners - 1);
            std::snprintf(point, sizeof point, " %.6f %.6f 0", 50 + 40 * std::cos(angle), 50 + 40 * std::sin(angle));
            polyline += point;
        }
        const HostRun run = BoundedHost("DocCommand setup\nset 6002 100\nset 6003 100\nset 6004 1\nclick Generate\n" +
                                            polyline + "\nSelAll\nDocProbe mark\nDocCommand puff\nset 1000 Many\n"
                                                       "click Generate\nDocProbe since\nDocProbe ops\n",
                                        "export ASAN_OPTIONS=\"$ASAN_OPTIONS:quarantine_size_mb=0\"; exec timeout 300 ");
        ASSERT_EQ(run.code, 0) << run.out.substr(0, 4000);
        EXPECT_EQ(Messages(run), std::vector<std::string>{"message: The curve is too long to trace at this tolerance."});
        EXPECT_EQ(Starting(run, "op: "), std::vector<std::string>{"op: 1  Project Setup  computed 1"})
            << "the refused puff is not kept";
        const std::vector<std::string> since = Starting(run, "since: ");
        ASSERT_EQ(since.size(), 1u) << run.out;
        double seconds = 0, cpu = 0;
        long long growth = 0;
        ASSERT_EQ(std::sscanf(since[0].c_str(), "since: seconds %lf cpu %lf growth %lld", &seconds, &cpu, &growth), 3)
            << since[0];
        std::printf("%d corners: refused in %.3f s (%.3f s of processor time), the peak %.1f MB above the resident "
                    "size before\n",
                    corners, seconds, cpu, growth / 1048576.0);
        // The processor time, which a busy machine does not stretch, against what taking the corners cost (more than
        // a minute for a million): a refusal takes a few hundredths of a second of it, sanitized.
        EXPECT_LT(cpu, 5.0);
        EXPECT_LT(growth, 200ll << 20);
    }
}

// A small document whose project asks for a dense grid. Within the memory share, its regeneration at the opening
// runs under the progress dialog, whose Abort leaves every operation as read; past the share it is refused at
// once with the size named, and the Project Setup sheet refuses such a grid before it is generated.
TEST_F(DocumentHost, ADenseProjectOpensUnderTheProgressDialogOrIsRefusedByTheMemoryShare)
{
    ASSERT_EQ(Host(ProjectWithRelief(1) + "Save " + File("small.3dm") + "\n").code, 0);
    const Bytes small = ReadBytes(folder / "small.3dm");
    // 20 x 20 millimetres at 200 dots: 4001 x 4001 nodes; at 500: 10001 x 10001, past 1 percent of any machine.
    WriteBytes("dense.3dm", WithDenseProject(small, 20.0, 200));
    WriteBytes("denser.3dm", WithDenseProject(small, 20.0, 500));
    const std::string script = "DocProbe regen 1\nDocProbe share 1\nOpen " + File("denser.3dm") +
                               "\nDocProbe ops\nDocProbe tree\n"
                               "DocCommand setup\nset 6002 20\nset 6003 20\nset 6004 500\nclick Generate\n"
                               "click Cancel\nDocProbe ops\n"
                               "DocProbe share 50\nOpen " +
                               File("dense.3dm") +
                               "\nwindow \"Processing...\"\nclick 6007\nDocProbe ops\nDocProbe tree\n";
    const HostRun run = TimedHost(script, 120);
    ASSERT_EQ(run.code, 0) << run.out;
    const std::vector<std::string> refusals = Starting(run, "message: ");
    ASSERT_EQ(refusals.size(), 2u) << "the opening and the sheet: " << run.out;
    for (const std::string& refusal : refusals) {
        EXPECT_NE(refusal.find("This needs 34 GB of memory, more than the "), std::string::npos) << refusal;
        EXPECT_NE(refusal.find("(1% of this machine's "), std::string::npos) << refusal;
    }
    // The opening's names the project and the document.
    EXPECT_EQ(
        refusals[0].rfind("message: \" Project Setup \" in " + File("denser.3dm") + " is not computed. This needs ", 0),
        0u)
        << refusals[0];
    const std::vector<std::string> asRead = {"op: 1  Project Setup  computed 0", "op: 2 R1 computed 0"};
    const std::vector<std::string> ops = Starting(run, "op: ");
    ASSERT_EQ(ops.size(), 6u) << run.out;
    EXPECT_EQ(std::vector<std::string>(ops.begin(), ops.begin() + 2), asRead) << "refused";
    EXPECT_EQ(std::vector<std::string>(ops.begin() + 2, ops.begin() + 4), asRead) << "the sheet added nothing";
    EXPECT_EQ(std::vector<std::string>(ops.begin() + 4, ops.end()), asRead) << "aborted";
    const std::vector<std::string> tree = {"tree projects: Projects image 0", "tree projects:  Project Setup  image 6",
                                           "tree projects: R1 image 7"};
    std::vector<std::string> trees = Starting(run, "tree projects: ");
    EXPECT_EQ(trees, (std::vector<std::string>{tree[0], tree[1], tree[2], tree[0], tree[1], tree[2]}));
}

// With "Regenerate on load" off, a project opened is not computed: its export says so, naming it, and adds
// nothing; generated, it exports.
TEST_F(DocumentHost, ExportingAProjectNotGeneratedSinceTheOpeningNamesIt)
{
    const std::string menu = "window \"Kestrova Browser\"\nmouse 6001 rdown \"Projects/ Project Setup \"\n"
                             "mouse 6001 rup \"Projects/ Project Setup \"\nmenu ";
    const HostRun run = Host(ProjectWithRelief(1) + "Save " + File("a.3dm") + "\nNew\nDocProbe regen 0\nOpen " +
                             File("a.3dm") + "\n" + menu + "\"Export to Rhino\"\nList\n" + menu +
                             "\"Generate Project\"\nEcho generated\n" + menu + "\"Export to Rhino\"\nList\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines({"message: The"}), std::vector<std::string>{"message: The project \" Project Setup \" has not "
                                                                    "been generated since it was opened. Generate it, "
                                                                    "then export it."})
        << run.out;
    // The objects List counts: none added by the first export, the relief's and the base's meshes by the second.
    const std::vector<int> objects = ObjectCounts(run);
    ASSERT_EQ(objects.size(), 2u) << run.out;
    EXPECT_EQ(objects[1] - objects[0], 2) << run.out;
}

// An export whose meshes would not fit beside the project is refused before anything is taken, and adds nothing.
// Decimated it takes more than without: the project and share are chosen (from this machine's memory) so that the
// project and a plain export fit and a decimated one does not; its one message then says so and names the size
// without decimation, and that export, decimation turned off, is added.
TEST_F(DocumentHost, ARefusedDecimatedExportSaysThatOneWithoutDecimationFits)
{
    int share = 0, side = 0;
    std::string expected;
    for (int s = 1; s <= 100 && share == 0; ++s) {
        KRTSetMemoryShare(s);
        const uint64_t budget = KRTMemoryBudget();
        for (int mm = 10; mm <= 400 && share == 0; ++mm) {
            const uint64_t nodes = uint64_t(10 * mm + 1) * uint64_t(10 * mm + 1);
            // The project and the views' rasteriser drawing it.
            const uint64_t held = CReliefObject::ProjectHeldBytes(nodes, 0) + CReliefObject::RasterBytes(nodes);
            RopWorkspaceParams workspace{};
            workspace.width = workspace.length = mm;
            workspace.resolution = 10;
            if (CReliefObject::WorkspaceMemoryBytes(workspace) <= budget &&
                held + nodes * RELIEF_EXPORT_BYTES_PER_NODE <= budget &&
                held + nodes * RELIEF_DECIMATION_BYTES_PER_NODE > budget) {
                share = s;
                side = mm;
                expected = "message: " +
                           KRTUtf8(KRTMemoryRefusalText(nodes * RELIEF_DECIMATION_BYTES_PER_NODE, budget - held,
                                                        KRT_ADVICE_NO_DECIMATION, nodes * RELIEF_EXPORT_BYTES_PER_NODE)
                                       .c_str());
            }
        }
    }
    KRTSetMemoryShare(KRT_MEMORY_SHARE_DEFAULT);
    ASSERT_GT(share, 0) << "no project of 10 dots a millimetre falls between the two on this machine";
    const std::string menu = "window \"Kestrova Browser\"\nmouse 6001 rdown \"Projects/ Project Setup \"\n"
                             "mouse 6001 rup \"Projects/ Project Setup \"\nmenu \"Export to Rhino\"\n";
    const std::string options = "window \"Kestrova Browser\"\nclick 33010\nwindow \"Kestrova Options\"\n";
    const HostRun run =
        Host("DocProbe share " + std::to_string(share) + "\nDocCommand setup\nset 6002 " + std::to_string(side) +
             "\nset 6003 " + std::to_string(side) + "\nset 6004 10\nclick Generate\nEcho made\n" + options +
             "check 6063\nclick OK\nList\n" + menu + "List\n" + options + "uncheck 6063\nclick OK\n" + menu + "List\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines({"message: "}), std::vector<std::string>{expected}) << run.out;
    EXPECT_NE(expected.find("Without decimation the export needs "), std::string::npos) << expected;
    const std::vector<int> objects = ObjectCounts(run);
    ASSERT_EQ(objects.size(), 3u) << run.out;
    EXPECT_EQ(objects[1], objects[0]) << "nothing added";
    EXPECT_EQ(objects[2] - objects[1], 1) << "the flat project's one mesh, without decimation";
}

// A project edited in the Project Setup sheet is checked in place of itself, as Generate checks it: a project that
// fits the share alone but not twice (the size chosen from this machine's memory) is generated again from its sheet
// with no message, while a second project of its size is refused at the sheet.
TEST_F(DocumentHost, TheSetupSheetChecksAnEditedProjectInPlaceOfItself)
{
    int share = 0, side = 0;
    for (int s = 1; s <= 100 && share == 0; ++s) {
        KRTSetMemoryShare(s);
        const uint64_t budget = KRTMemoryBudget();
        for (int mm = 10; mm <= 400 && share == 0; ++mm) {
            const uint64_t nodes = uint64_t(10 * mm + 1) * uint64_t(10 * mm + 1);
            RopWorkspaceParams workspace{};
            workspace.width = workspace.length = mm;
            workspace.resolution = 10;
            const uint64_t alone = CReliefObject::WorkspaceMemoryBytes(workspace);
            // A second one beside it, the rasteriser then drawing both.
            if (alone <= budget &&
                CReliefObject::ProjectHeldBytes(nodes, 0) + CReliefObject::WorkspaceMemoryBytes(workspace, 1, nodes) >
                    budget) {
                share = s;
                side = mm;
            }
        }
    }
    KRTSetMemoryShare(KRT_MEMORY_SHARE_DEFAULT);
    ASSERT_GT(share, 0) << "no project of 10 dots a millimetre fits once but not twice on this machine";
    const std::string sides = "set 6002 " + std::to_string(side) + "\nset 6003 " + std::to_string(side) + "\n";
    const std::string edit = "window \"Kestrova Browser\"\nmouse 6001 rdown \"Projects/ Project Setup \"\n"
                             "mouse 6001 rup \"Projects/ Project Setup \"\nmenu \"Edit\"\nwindow \" Project Setup \"\n";
    const HostRun run = Host("DocProbe share " + std::to_string(share) + "\nDocCommand setup\n" + sides +
                             "set 6004 10\nclick Generate\nEcho made\n" + edit + "click Generate\nEcho edited\n" +
                             "DocCommand setup\n" + sides + "set 6004 10\nclick Generate\nEcho second\nclick Cancel\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    std::vector<std::string> said;
    for (const std::string& line : run.Lines({"message: ", "made", "edited", "second"})) said.push_back(line.substr(0, 20));
    EXPECT_EQ(said, (std::vector<std::string>{"made", "edited", "message: This needs ", "second"})) << run.out;
}

// Three 300 x 300 mm projects at 1 cell a millimetre, opened with "Regenerate on load" under a share of 1%: the
// views' rasteriser draws them together, so its working memory counts once for the three, not once for each (which
// took 127 MB of each project's 153 MB estimate and left two of the three not computed).
TEST_F(DocumentHost, ThreeProjectsShownTogetherCountTheRasteriserOnce)
{
    const std::string project = "DocCommand setup\nset 6002 300\nset 6003 300\nset 6004 1\nclick Generate\n";
    RopWorkspaceParams workspace{};
    workspace.width = workspace.length = 300;
    workspace.resolution = 1;
    const uint64_t nodes = CReliefObject::WorkspaceNodes(workspace);
    ASSERT_EQ(nodes, 90601u);
    KRTSetMemoryShare(1);
    const bool fits = 2 * CReliefObject::ProjectHeldBytes(nodes, 0) +
                          CReliefObject::WorkspaceMemoryBytes(workspace, 1, 2 * nodes) <=
                      KRTMemoryBudget();
    KRTSetMemoryShare(KRT_MEMORY_SHARE_DEFAULT);
    if (!fits) GTEST_SKIP() << "1% of this machine does not hold three such projects";
    ASSERT_EQ(Host(project + project + project + "Save " + File("three.kdoc") + "\n").code, 0);
    const HostRun run = Host("DocProbe share 1\nDocProbe regen 1\nOpen " + File("three.kdoc") + "\nDocProbe ops\n");
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_TRUE(Messages(run).empty()) << run.out;
    EXPECT_EQ(Starting(run, "op: "), std::vector<std::string>(3, "op: 1  Project Setup  computed 1")) << run.out;
}

// With the share at 100% the budget is the machine's memory: a project past it is refused with the machine named
// once and alike as what projects may hold, and the need with no more digits than it takes (once "This needs
// 35.9261898 GB of memory, more than the 23.5387000 GB ... (100% of this machine's 23.5387001 GB)").
TEST_F(DocumentHost, AtAShareOf100TheRefusalNamesTheMachinesMemoryOnce)
{
    // 20 x 20 millimetres at the fewest cells whose estimate passes the machine's memory.
    RopWorkspaceParams workspace{};
    workspace.width = workspace.length = 20;
    int dots = 0;
    for (int d = 1; d < 820 && dots == 0; ++d) {
        workspace.resolution = d;
        if (CReliefObject::WorkspaceMemoryBytes(workspace, 1) > KRTMachineMemory()) dots = d;
    }
    if (dots == 0) GTEST_SKIP() << "no grid of the most nodes a grid may have passes this machine's memory";
    const HostRun run = Host("DocProbe share 100\nDocCommand setup\nset 6002 20\nset 6003 20\nset 6004 " +
                             std::to_string(dots) + "\nclick Generate\nclick Cancel\nDocProbe ops\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::string> said = Messages(run);
    ASSERT_EQ(said.size(), 1u) << run.out;
    const std::regex sentence(R"(message: This needs (\d+(?:\.\d+)?) (\S+) of memory, more than the (\S+ \S+) that )"
                              R"(projects may hold together \(100% of this machine's (\S+ \S+)\)\. Choose fewer cells )"
                              R"(per unit or a smaller workspace\.)");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(said[0], parts, sentence)) << said[0];
    EXPECT_EQ(parts[3], parts[4]) << "the budget is the machine's memory";
    EXPECT_EQ(parts[4].str(), KRTUtf8(KRTFormatMachineMemory().c_str()));
    std::string digits = parts[1].str();
    std::erase(digits, '.');
    EXPECT_LE(digits.size(), 4u) << said[0];
    EXPECT_EQ(Starting(run, "operations: "), std::vector<std::string>{"operations: 0"});
}

// A puff cut and pasted back 600 times under a small share: each cut is a step of Undo that keeps the puff's grid,
// until the projects and Undo together would pass the share; then the oldest steps go, and one line says that Undo
// reaches back less far. The heap the sanitizer counts and the resident size (its quarantine off) grow by no more
// than the share and a margin of a quarter of it, and a second project of the first one's size is still made:
// what Undo keeps is let go for it rather than refuse it. The latest steps can still be undone.
TEST_F(DocumentHost, CutAndPastedAgainAndAgainUndoStaysWithinTheShare)
{
    KRTSetMemoryShare(1);
    const uint64_t budget = KRTMemoryBudget();
    KRTSetMemoryShare(KRT_MEMORY_SHARE_DEFAULT);
    // A square at 5 cells a millimetre whose puff's grid, kept once a cycle, passes twice the share in 600 cycles.
    RopWorkspaceParams workspace{};
    workspace.resolution = 5;
    for (int mm = 20; mm <= 2000; ++mm) {
        workspace.width = workspace.length = mm;
        if (600 * CReliefObject::WorkspaceNodes(workspace) * RELIEF_GRID_BYTES_PER_NODE >= 2 * budget) break;
    }
    const uint64_t nodes = CReliefObject::WorkspaceNodes(workspace);
    if (CReliefObject::ProjectHeldBytes(nodes, 1) + CReliefObject::WorkspaceMemoryBytes(workspace, 1, nodes) > budget)
        GTEST_SKIP() << "1% of this machine does not hold two such projects";
    const std::string setup = SquareProject(workspace);
    std::string script = "DocProbe share 1\n" + SquareWithAPickedPuff(workspace) + "DocProbe heap\nDocProbe held\n";
    constexpr int cycles = 600, every = 100;
    // The caret goes to the project once its puff is cut, and the paste, at the project's end, makes the puff the
    // caret again.
    for (int n = 1; n <= cycles; ++n)
        script += "key Ctrl+X\nkey Ctrl+V\n" + std::string(n % every == 0 ? "DocProbe heap\nDocProbe held\n" : "");
    script += "DocProbe ops\nDocProbe doc\n" + setup + "Echo made\nDocProbe ops\nUndo\nUndo\nEcho undone\nDocProbe ops\n";
    const HostRun run =
        BoundedHost(script, "export ASAN_OPTIONS=\"$ASAN_OPTIONS:quarantine_size_mb=0\"; exec timeout 600 ");
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_TRUE(Messages(run).empty()) << run.out;
    const std::vector<std::string> heap = Starting(run, "heap: "), held = Starting(run, "held: ");
    ASSERT_EQ(heap.size(), size_t(1 + cycles / every)) << run.out;
    ASSERT_EQ(held.size(), heap.size());
    const auto field = [](const std::string& line, const std::string& name) {
        return std::stoll(line.substr(line.find(name) + name.size()));
    };
    const long long margin = static_cast<long long>(budget / 4);
    for (size_t k = 1; k < heap.size(); ++k) {
        SCOPED_TRACE("after " + std::to_string(k * every) + " cycles");
        EXPECT_LE(field(held[k], "held: "), static_cast<long long>(budget)) << "the ledger within the share";
        EXPECT_LT(field(heap[k], "heap: ") - field(heap[0], "heap: "), static_cast<long long>(budget) + margin);
        EXPECT_LT(field(heap[k], "resident: ") - field(heap[0], "resident: "), static_cast<long long>(budget) + margin);
    }
    const std::vector<std::string> dropped = Starting(run, "Undo now reaches back less far");
    EXPECT_FALSE(dropped.empty()) << "the oldest steps went, and the user was told";
    // The second project is made, and the latest steps can still be undone: that project, then the last paste.
    const std::vector<std::string> ops = Starting(run, "op: ");
    EXPECT_EQ(ops, (std::vector<std::string>{"op: 1  Project Setup  computed 1", "op: 5 P computed 1",
                                             "op: 1  Project Setup  computed 1", "op: 5 P computed 1",
                                             "op: 1  Project Setup  computed 1", "op: 1  Project Setup  computed 1"}))
        << run.out;
}

// A puff cut and pasted back 150 times at a share of 1% leaves Undo holding what the project does not, up to the
// share. An export runs on its dialog's worker, yet lets Undo's oldest steps go as a step on the interface thread
// does, rather than refuse and advise deleting the user's work. The square is chosen from this machine's memory so
// that a decimated export passes what the project leaves of the share, with all of Undo let go, and a plain one
// fits once Undo lets go of some: the decimated one is refused, lets nothing go, names what Undo keeps and advises
// turning decimation off; the plain one is then made, the user told that Undo reaches back less far, and the
// latest steps still undo (the export, then the last paste).
TEST_F(DocumentHost, AnExportPastWhatUndoLeavesLetsUndosOldestStepsGo)
{
    constexpr int cycles = 150, dots = 6;
    KRTSetMemoryShare(1);
    const uint64_t budget = KRTMemoryBudget();
    KRTSetMemoryShare(KRT_MEMORY_SHARE_DEFAULT);
    RopWorkspaceParams workspace{};
    workspace.resolution = dots;
    uint64_t nodes = 0;
    for (int mm = 20; mm <= 400 && nodes == 0; ++mm) {
        workspace.width = workspace.length = mm;
        const uint64_t n = CReliefObject::WorkspaceNodes(workspace);
        const uint64_t project = CReliefObject::ProjectHeldBytes(n, 1) + CReliefObject::RasterBytes(n);
        if (CReliefObject::WorkspaceMemoryBytes(workspace, 1) <= budget &&
            project + n * RELIEF_EXPORT_BYTES_PER_NODE <= budget &&
            project + n * RELIEF_DECIMATION_BYTES_PER_NODE > budget &&
            project + cycles * n * RELIEF_GRID_BYTES_PER_NODE >= budget)
            nodes = n;
    }
    if (nodes == 0) GTEST_SKIP() << "no square at " << dots << " cells a millimetre falls so in 1% of this machine";
    std::string script = "DocProbe share 1\n" + SquareWithAPickedPuff(workspace);
    for (int n = 1; n <= cycles; ++n) script += "key Ctrl+X\nkey Ctrl+V\n";
    const std::string options = "window \"Kestrova Browser\"\nclick 33010\nwindow \"Kestrova Options\"\n";
    const std::string exportIt = RightClick("") + "menu \"Export to Rhino\"\n";
    script += "DocProbe held\nList\n" + options + "check 6063\nclick OK\nEcho decimated\n" + exportIt + options +
              "uncheck 6063\nclick OK\nEcho plain\n" + exportIt + "List\nUndo\nList\nUndo\nDocProbe ops\n";
    const HostRun run = TimedHost(script, 600);
    ASSERT_EQ(run.code, 0) << run.out;
    // Undo had filled the share: less was left than even the plain export needs.
    const std::vector<std::string> held = Starting(run, "held: ");
    ASSERT_EQ(held.size(), 1u) << run.out;
    const uint64_t holding = std::stoull(held[0].substr(6)),
                   kept = std::stoull(held[0].substr(held[0].find(" kept: ") + 7));
    ASSERT_LE(holding, budget) << held[0];
    EXPECT_GT(holding + nodes * RELIEF_EXPORT_BYTES_PER_NODE, budget) << held[0];
    KRTSetMemoryShare(1);
    const std::string expected =
        "message: " + KRTUtf8(KRTMemoryRefusalText(nodes * RELIEF_DECIMATION_BYTES_PER_NODE, budget - holding,
                                                   KRT_ADVICE_NO_DECIMATION, nodes * RELIEF_EXPORT_BYTES_PER_NODE, kept)
                                  .c_str());
    KRTSetMemoryShare(KRT_MEMORY_SHARE_DEFAULT);
    EXPECT_EQ(Messages(run), std::vector<std::string>{expected}) << run.out;
    EXPECT_NE(expected.find("is kept for Undo. Without decimation the export needs "), std::string::npos) << expected;
    // Only the plain export let the oldest steps go, and said so.
    const std::string& out = run.out;
    const size_t decimated = out.find("\ndecimated\n"), plain = out.find("\nplain\n");
    ASSERT_TRUE(decimated != std::string::npos && plain != std::string::npos) << out;
    const std::string dropped = "Undo now reaches back less far";
    EXPECT_EQ(out.substr(decimated, plain - decimated).find(dropped), std::string::npos) << out;
    EXPECT_NE(out.find(dropped, plain), std::string::npos) << out;
    const std::vector<int> objects = ObjectCounts(run);
    ASSERT_EQ(objects.size(), 3u) << run.out;
    EXPECT_EQ(objects[1] - objects[0], 2) << "the relief's and the base's meshes";
    EXPECT_EQ(objects[2], objects[0]) << "Undo takes the export back";
    EXPECT_EQ(Starting(run, "op: "), std::vector<std::string>{"op: 1  Project Setup  computed 1"})
        << "and then the last paste";
}

// The bytes the memory share allows this machine at 1%.
uint64_t BudgetAtOnePercent()
{
    const int previous = KRTSetMemoryShare(1);
    const uint64_t budget = KRTMemoryBudget();
    KRTSetMemoryShare(previous);
    return budget;
}

// The square at 5 cells a millimetre with a puff whose exported meshes, kept `times` over, take at least `part` of
// the share `budget` (the relief's mesh keeps at least 56 bytes a node: a vertex, its normal, two triangles), while
// the project and an export of it fit the share; its nodes, or 0 when no square falls so.
uint64_t SquareExportedPast(uint64_t budget, int times, double part, RopWorkspaceParams* workspace)
{
    *workspace = RopWorkspaceParams{};
    workspace->resolution = 5;
    for (int mm = 20; mm <= 1000; ++mm) {
        workspace->width = workspace->length = mm;
        const uint64_t nodes = CReliefObject::WorkspaceNodes(*workspace);
        if (double(times) * double(nodes) * 56 < part * double(budget)) continue;
        const uint64_t project = CReliefObject::ProjectHeldBytes(nodes, 1) + CReliefObject::RasterBytes(nodes);
        return project + nodes * RELIEF_EXPORT_BYTES_PER_NODE <= budget ? nodes : 0;
    }
    return 0;
}

// The fields of a probe line: the number after `name`.
long long Field(const std::string& line, const std::string& name)
{
    const size_t at = line.find(name);
    return at == std::string::npos ? -1 : std::stoll(line.substr(at + name.size()));
}

// "Export to Rhino" and Undo, twenty times, under a share of 1%: each export undone is what Redo could make again
// until the next export drops it, and its meshes go with it. The document keeps the last export's two meshes
// deleted and no more, what they keep is what the ledger counts as kept for Undo, and the heap and the resident
// size stay within a quarter of the share of where the first cycle left them (nineteen more exports' meshes take
// half the share). Redo still brings the last export back, and the document saved then opens with its objects.
TEST_F(DocumentHost, ExportsUndoneAgainAndAgainKeepOnlyWhatRedoCanBringBack)
{
    const uint64_t budget = BudgetAtOnePercent();
    constexpr int cycles = 20;
    RopWorkspaceParams workspace{};
    if (SquareExportedPast(budget, cycles - 1, 0.5, &workspace) == 0)
        GTEST_SKIP() << "1% of this machine does not hold such a project with an export";
    const std::string measure = "DocProbe heap\nDocProbe doc\nDocProbe held\n";
    std::string script = "DocProbe share 1\n" + SquareWithAPickedPuff(workspace) + "List\n";
    for (int n = 1; n <= cycles; ++n)
        script += RightClick("") + "menu \"Export to Rhino\"\nUndo\n" + (n == 1 || n == cycles ? measure : "");
    script += "Redo\nList\nSaveAs \"" + File("exported.3dm") + "\"\nOpen \"" + File("exported.3dm") + "\"\nList\n";
    const HostRun run =
        BoundedHost(script, "export ASAN_OPTIONS=\"$ASAN_OPTIONS:quarantine_size_mb=0\"; exec timeout 600 ");
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_TRUE(Messages(run).empty()) << run.out;
    const std::vector<std::string> heap = Starting(run, "heap: "), tables = Starting(run, "doc: "),
                                   held = Starting(run, "held: ");
    ASSERT_EQ(heap.size(), 2u) << run.out;
    ASSERT_EQ(tables.size(), 2u);
    ASSERT_EQ(held.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(tables[k]);
        EXPECT_EQ(Field(tables[k], " deleted "), 2) << "the relief's and the base's meshes of the last export";
        EXPECT_GT(Field(tables[k], " keeps "), 0);
        EXPECT_EQ(Field(tables[k], " keeps "), Field(held[k], " kept: ")) << held[k];
    }
    EXPECT_EQ(Field(tables[1], " objects "), Field(tables[0], " objects ")) << "the exports undone before are freed";
    const long long quarter = static_cast<long long>(budget / 4);
    EXPECT_LT(Field(heap[1], "heap: ") - Field(heap[0], "heap: "), quarter) << heap[0] << "\n" << heap[1];
    EXPECT_LT(Field(heap[1], "resident: ") - Field(heap[0], "resident: "), quarter) << heap[0] << "\n" << heap[1];
    const std::vector<int> objects = ObjectCounts(run);
    ASSERT_EQ(objects.size(), 3u) << run.out;
    EXPECT_EQ(objects[1], objects[0] + 2) << "Redo brings the last export back";
    EXPECT_EQ(objects[2], objects[1]) << "saved and opened again alike";
}

// Exports whose meshes the host's Delete then deletes, again and again under a share of 1%: each Delete is a step of
// Undo keeping two meshes, until what deleted meshes keep, beside the project, would pass the share; then the oldest
// steps go with the meshes only they could bring back, and the line says that Undo reaches back less far. The
// ledger stays within the share, what the document's deleted objects keep is what it counts as kept for Undo, and
// the last Delete still undoes.
TEST_F(DocumentHost, DeletedMeshesPastTheShareLetTheOldestStepsGoAndSaySo)
{
    const uint64_t budget = BudgetAtOnePercent();
    constexpr int cycles = 30;
    RopWorkspaceParams workspace{};
    if (SquareExportedPast(budget, cycles, 1.0, &workspace) == 0)
        GTEST_SKIP() << "1% of this machine does not hold such a project with an export";
    std::string script = "DocProbe share 1\n" + SquareWithAPickedPuff(workspace);
    for (int n = 1; n <= cycles; ++n)
        script += RightClick("") + "menu \"Export to Rhino\"\nSelNone\nSel last 2 mesh\nDelete\n";
    script += "DocProbe held\nDocProbe doc\nList\nUndo\nList\n";
    const HostRun run = TimedHost(script, 600);
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_TRUE(Messages(run).empty()) << run.out;
    EXPECT_FALSE(Starting(run, "Undo now reaches back less far").empty()) << run.out;
    const std::vector<std::string> held = Starting(run, "held: "), tables = Starting(run, "doc: ");
    ASSERT_EQ(held.size(), 1u) << run.out;
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_LE(Field(held[0], "held: "), static_cast<long long>(budget)) << held[0];
    EXPECT_EQ(Field(tables[0], " keeps "), Field(held[0], " kept: ")) << tables[0] << "\n" << held[0];
    const long long deleted = Field(tables[0], " deleted ");
    EXPECT_GT(deleted, 0) << tables[0];
    EXPECT_LT(deleted, 2 * cycles) << "the oldest Deletes went with their meshes";
    const std::vector<int> objects = ObjectCounts(run);
    ASSERT_EQ(objects.size(), 2u) << run.out;
    EXPECT_EQ(objects[1], objects[0] + 2) << "the last Delete undone";
}

// ---- A long session ----

// Puffs made and cut again and again in one document leave nothing behind: each cycle's phantom boxes, deleted
// with undo recording off, are purged rather than kept in the document's table until New. The heap the sanitizer
// counts (its quarantine would hide frees from the resident size) stays the same after a first few cycles, and
// the resident size, with the quarantine off, grows by less than 5 MB. The document records no undo here: each cut
// kept for Undo would rightly hold what it took.
TEST_F(DocumentHost, PuffsMadeAndCutInALongSessionTakeNoMoreMemory)
{
    std::string script = "DocCommand setup\nset 6002 10\nset 6003 10\nset 6004 2\nclick Generate\nSelNone\n"
                         "Circle 5 5 0 2\nDocProbe undo 0\n";
    const std::string cycle = "SelAll\nDocCommand puff\nwindow \" Puffing Operation\"\nset 1000 P\nclick Generate\n"
                              "Echo made\nDocProbe cut P\n";
    // The first cycles fill caches and free some again; from the twentieth on, a cycle holds what it keeps.
    constexpr int warmUp = 20, measured = 80;
    for (int n = 1; n <= warmUp + measured; ++n)
        script += cycle + (n == warmUp || n == warmUp + measured ? "DocProbe heap\nDocProbe doc\n" : "");
    const HostRun run = BoundedHost(script + "DocProbe ops\n",
                                    "export ASAN_OPTIONS=\"$ASAN_OPTIONS:quarantine_size_mb=0\"; exec timeout 180 ");
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(Starting(run, "op: "), std::vector<std::string>{"op: 1  Project Setup  computed 1"}) << "each puff cut";
    const std::vector<std::string> heap = Starting(run, "heap: ");
    ASSERT_EQ(heap.size(), 2u) << run.out;
    const auto field = [](const std::string& line, const std::string& name) {
        return std::stoll(line.substr(line.find(name) + name.size()));
    };
    // Two phantom boxes a cycle kept until New made 0.9 KB a cycle: the document's table holds as many objects
    // after the long session as after the first cycles.
    const std::vector<std::string> tables = Starting(run, "doc: ");
    ASSERT_EQ(tables.size(), 2u) << run.out;
    EXPECT_EQ(tables[1], tables[0]);
    EXPECT_LT(field(heap[1], "heap: ") - field(heap[0], "heap: "), measured * 256) << heap[0] << "\n" << heap[1];
    EXPECT_LT(field(heap[1], "resident: ") - field(heap[0], "resident: "), 5ll << 20) << heap[0] << "\n" << heap[1];
}

// ---- Data the plug-in could not read ----

// A chunk the plug-in refuses (another version) is kept: saved as it was, byte for byte, while the user has given
// the plug-in nothing new, and otherwise only when the user agrees to replace it.
TEST_F(DocumentHost, ARefusedChunkIsSavedBackUnchangedUnlessTheUserAgreesToReplaceIt)
{
    ASSERT_EQ(Host(ProjectWithRelief(1) + "Save " + File("a.3dm") + "\n").code, 0);
    Bytes file = ReadBytes(folder / "a.3dm");
    const size_t at = FindId(file);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(HostIntAt(file, at + 16), 1);
    file[at + 16] = 2;
    WriteBytes("b.3dm", file);
    const Bytes refused = PlugInChunk(file);

    const std::string open = "Open " + File("b.3dm") + "\n";
    const HostRun run = Host(open + "Save " + File("same.3dm") + "\n" + open + "DocProbe ops\nSaveAs " +
                             File("saved.3dm") + "\n" + open + ProjectWithRelief(2) + "SaveAs " + File("kept.3dm") +
                             "\n" + open + ProjectWithRelief(3) + "SaveAs " + File("replaced.3dm") + "\nanswer yes\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::string> said = Starting(run, "plug-in Kestrova: ");
    ASSERT_EQ(said.size(), 4u) << run.out;
    EXPECT_NE(said[0].find("could not be read; it is kept and saved back unchanged"), std::string::npos) << said[0];
    EXPECT_EQ(Starting(run, "operations: "), std::vector<std::string>{"operations: 0"});
    EXPECT_EQ(PlugInChunk(ReadBytes(folder / "same.3dm")), refused) << "nothing new";
    EXPECT_EQ(PlugInChunk(ReadBytes(folder / "saved.3dm")), refused);
    EXPECT_EQ(PlugInChunk(ReadBytes(folder / "kept.3dm")), refused) << "the question's default keeps it";
    const Bytes replaced = PlugInChunk(ReadBytes(folder / "replaced.3dm"));
    ASSERT_GT(replaced.size(), 8u);
    EXPECT_EQ(HostIntAt(replaced, 0), 1) << "the plug-in's own chunk, version 1.5";
    std::vector<std::string> lines;
    ASSERT_EQ(Decode(replaced, "1.5", &lines), 0);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1.name 52.33|"), lines.end()) << "R3";
    // Asked at the two saves after new projects, never before.
    EXPECT_EQ(run.Lines({"message: Kestrova could not read its data"}).size(), 2u) << run.out;
}

// A document whose plug-in data was damaged in one byte, anywhere the reader can tell (counts, lengths, kinds,
// picture sizes, curve counts; in each operation's record): the plug-in refuses it whole, shows nothing of it
// and says which document; the host keeps it, and a Save after a plain Open asks nothing and writes it back byte
// for byte. Once the user makes a project, the Save asks, and No still keeps the damaged data.
TEST_F(DocumentHost, ADamagedChunkShowsNothingAndIsKeptByteForByte)
{
    ASSERT_EQ(Host(EveryKind() + "Save " + File("a.3dm") + "\n").code, 0);
    const Bytes file = ReadBytes(folder / "a.3dm");
    const size_t id = FindId(file);
    ASSERT_NE(id, std::string::npos);
    // The plug-in's data: the version pair, then the header (text, version, two counts), then the records.
    const size_t data = id + 16, counts = data + 8 + 72;
    std::vector<size_t> records;
    for (size_t at = counts + 8; at + 8 <= file.size() && records.size() < 5;
         at += 8 + static_cast<size_t>(HostIntAt(file, at + 4)))
        records.push_back(at);
    ASSERT_EQ(records.size(), 5u);
    struct Damage {
        const char* what;
        size_t at;
        int32_t was; // the int32 that starts there, as written
    };
    const Damage damages[] = {
        {"the count of reliefs, sweeps, puffs and workspaces", counts, 4},
        {"the workspace record's length", records[0] + 4, HostIntAt(file, records[0] + 4)},
        {"the relief record's kind", records[1], ROP_RELIEF},
        {"the relief's picture width", records[1] + 8 + 1236 + 4, 20},
        {"the sweep's count of rails", records[2] + 8 + 592, 2},
        {"the puff's count of borders", records[3] + 8 + 556, 1},
        {"the tracing's picture height", records[4] + 8 + 1272, 10},
        {"the tracing record's length", records[4] + 4, HostIntAt(file, records[4] + 4)},
    };
    std::string script;
    for (size_t k = 0; k < std::size(damages); ++k) {
        ASSERT_EQ(HostIntAt(file, damages[k].at), damages[k].was) << damages[k].what;
        Bytes damaged = file;
        damaged[damages[k].at] ^= 0x40;
        WriteBytes("damaged" + std::to_string(k) + ".3dm", damaged);
        script += "Echo case " + std::to_string(k) + "\nOpen " + File("damaged" + std::to_string(k) + ".3dm") +
                  "\nDocProbe ops\nDocProbe tree\nSaveAs " + File("same" + std::to_string(k) + ".3dm") + "\n";
    }
    script += "Echo case new\nOpen " + File("damaged0.3dm") + "\n" + ProjectWithRelief(2) + "SaveAs " +
              File("kept.3dm") + "\nanswer no\n";
    const HostRun run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::string> lines =
        run.Lines({"case ", "Kestrova: ", "plug-in Kestrova: ", "operations: ", "tree ", "message: Kestrova"});
    for (size_t k = 0; k < std::size(damages); ++k) {
        SCOPED_TRACE(damages[k].what);
        const std::string path = File("damaged" + std::to_string(k) + ".3dm");
        const std::vector<std::string> caseLines = From(lines, "case " + std::to_string(k));
        const std::vector<std::string> shown(caseLines.begin() + 1,
                                             caseLines.begin() + std::min<std::ptrdiff_t>(6, caseLines.size()));
        EXPECT_EQ(shown, (std::vector<std::string>{
                             "Kestrova: the project data in " + path + " is damaged; none of its projects is opened",
                             "plug-in Kestrova: its data in " + path +
                                 " could not be read; it is kept and saved back unchanged",
                             "operations: 0", "tree projects: Projects image 0", "tree vectors: Vectors image 0"}));
        EXPECT_EQ(PlugInChunk(ReadBytes(folder / ("same" + std::to_string(k) + ".3dm"))), PlugInChunk(ReadBytes(path)));
    }
    // Asked once: at the save after the new project.
    const std::vector<std::string> asked = From(lines, "case new");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("message: Kestrova", 0) == 0; }),
              1);
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                            [](const std::string& l) { return l.rfind("message: Kestrova", 0) == 0; }),
              1);
    EXPECT_EQ(PlugInChunk(ReadBytes(folder / "kept.3dm")), PlugInChunk(ReadBytes(folder / "damaged0.3dm")));
}

// One damaged byte in the plug-in's id (among its chunk's first 16) makes the data a plug-in's the host does not
// know: the opening says so in one line naming the document, and shows no project but keeps the curves; a Save
// writes the data back byte for byte, with no empty chunk of the plug-in's own in front of it, so that the file
// holds the one chunk it had.
TEST_F(DocumentHost, ADamagedPlugInIdIsNamedAtTheOpeningAndItsDataSavedBackAlone)
{
    ASSERT_EQ(Host(EveryKind() + "Save " + File("a.kdoc") + "\n").code, 0);
    const Bytes file = ReadBytes(folder / "a.kdoc");
    const size_t id = FindId(file);
    ASSERT_NE(id, std::string::npos);
    // The whole chunk: its type code and length, then the id and the data.
    const size_t start = id - 8, end = id + static_cast<size_t>(HostIntAt(file, id - 4));
    std::string script;
    const size_t damaged[] = {0, 7, 15};
    for (size_t k : damaged) {
        Bytes bytes = file;
        bytes[id + k] ^= 0x40;
        WriteBytes("damaged" + std::to_string(k) + ".kdoc", bytes);
        script += "Echo case " + std::to_string(k) + "\nOpen " + File("damaged" + std::to_string(k) + ".kdoc") +
                  "\nDocProbe ops\nDocProbe tree\nList\nSaveAs " + File("same" + std::to_string(k) + ".kdoc") + "\n";
    }
    const HostRun run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    for (size_t k : damaged) {
        SCOPED_TRACE("byte " + std::to_string(k) + " of the id");
        const std::string path = File("damaged" + std::to_string(k) + ".kdoc");
        const std::vector<std::string> lines =
            From(run.Lines({"case ", "Open", "Kestrova", "plug-in ", "message: ", "operations: ", "tree ", "1 curve",
                            "2 curve", "3 curve"}),
                 "case " + std::to_string(k));
        ASSERT_GE(lines.size(), 8u) << run.out;
        EXPECT_EQ(lines[1].rfind("Open: " + path + " holds data of a plug-in this host does not know (", 0), 0u)
            << lines[1];
        EXPECT_NE(lines[1].find("); it is kept and saved back unchanged"), std::string::npos) << lines[1];
        std::vector<std::string> rest;
        for (size_t n = 2; n < 8; ++n) rest.push_back(lines[n].substr(0, lines[n].find(" (")));
        EXPECT_EQ(rest, (std::vector<std::string>{"operations: 0", "tree projects: Projects image 0",
                                                  "tree vectors: Vectors image 0", "1 curve", "2 curve", "3 curve"}));
        const Bytes saved = ReadBytes(folder / ("same" + std::to_string(k) + ".kdoc"));
        Bytes chunk(file.begin() + static_cast<std::ptrdiff_t>(start), file.begin() + static_cast<std::ptrdiff_t>(end));
        chunk[id - start + k] ^= 0x40;
        EXPECT_EQ(Find(saved, chunk).size(), 1u) << "the damaged chunk saved back whole";
        EXPECT_EQ(FindId(saved), std::string::npos) << "no chunk of the plug-in's own beside it";
    }
}

// A document whose operations cannot be computed at its opening as they were saved: a puff whose border's id was
// damaged (its curve cannot be found) and a relief whose smoothing was (a value no build takes). Each says so naming
// the operation and the document, where the sheets' messages once spoke of curves nobody selected ("No Curves
// Selected !") or of an argument ("An argument was not valid."); both stay not computed. Then the same document with
// one byte of its workspace's cells per unit changed, so that the grid would pass the most nodes one grid may have:
// the message names the project and the document before what the sheet says of such a grid, where it once said
// that alone, and nothing of the project is computed.
TEST_F(DocumentHost, OperationsThatCannotBeComputedAtTheOpeningAreNamedWithTheDocument)
{
    ASSERT_EQ(Host(EveryKind() + "Save " + File("a.kdoc") + "\n").code, 0);
    const Bytes saved = ReadBytes(folder / "a.kdoc");
    const size_t id = FindId(saved);
    ASSERT_NE(id, std::string::npos);
    // The plug-in's data: the version pair, then the header (text, version, two counts), then the records, each
    // a kind and a length before its body.
    const size_t counts = id + 16 + 8 + 72;
    std::vector<size_t> records;
    for (size_t at = counts + 8; at + 8 <= saved.size() && records.size() < 5;
         at += 8 + static_cast<size_t>(HostIntAt(saved, at + 4)))
        records.push_back(at);
    ASSERT_EQ(records.size(), 5u);
    Bytes file = saved;
    const size_t relief = records[1] + 8, puff = records[3] + 8;
    ASSERT_EQ(HostIntAt(file, relief + 1072), 3) << "the relief's smoothing";
    ASSERT_EQ(HostIntAt(file, puff + 556), 1) << "the puff's one border";
    file[relief + 1072] = 99;
    file[puff + 560 + 15] ^= 0x40;
    WriteBytes("damaged.kdoc", file);
    // The workspace's length and width (5 and 10 mm) and its cells per unit (2) stand together in its record; 2 + 16
    // * 256 = 4098 cells a millimetre would make 20 491 x 40 981 nodes.
    Bytes extents;
    for (double side : {5.0, 10.0}) {
        unsigned char bytes[8];
        std::memcpy(bytes, &side, 8);
        extents.insert(extents.end(), bytes, bytes + 8);
    }
    extents.insert(extents.end(), {2, 0, 0, 0});
    file = saved;
    const std::vector<size_t> workspace = Find(Bytes(file.begin() + static_cast<std::ptrdiff_t>(records[0]),
                                                     file.begin() + static_cast<std::ptrdiff_t>(records[1])),
                                               extents);
    ASSERT_EQ(workspace.size(), 1u) << "the workspace's extents";
    file[records[0] + workspace[0] + 17] = 16;
    WriteBytes("large.kdoc", file);

    const HostRun run = Host("DocProbe regen 1\nOpen " + File("damaged.kdoc") + "\nDocProbe ops\nOpen " +
                             File("large.kdoc") + "\nDocProbe ops\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::string path = File("damaged.kdoc"), large = File("large.kdoc");
    std::string limit = std::to_string(RELIEF_MAX_GRID_NODES);
    for (std::size_t at = limit.size(); at > 3; at -= 3) limit.insert(at - 3, " ");
    EXPECT_EQ(
        Messages(run),
        (std::vector<std::string>{
            "message: \"R\" in " + path +
                " is not computed: a value it was saved with is not valid. Edit it to set its values again.",
            "message: \"P\" in " + path +
                " is not computed: a curve it uses could not be found in the document. Edit it to choose its "
                "curves again.",
            "message: \" Project Setup \" in " + large + " is not computed. This grid would have more than " + limit +
                " nodes, the most one grid may have. Choose fewer cells per unit or a smaller workspace."}))
        << run.out;
    EXPECT_EQ(Starting(run, "op: "),
              (std::vector<std::string>{"op: 1  Project Setup  computed 1", "op: 2 R computed 0", "op: 4 S computed 1",
                                        "op: 5 P computed 0", "op: 3 T computed 1", "op: 1  Project Setup  computed 0",
                                        "op: 2 R computed 0", "op: 4 S computed 0", "op: 5 P computed 0",
                                        "op: 3 T computed 1"}));
}

// ---- The Projects tree's menus ----

const std::string projectMenu = "menu: Generate Project, Export to Rhino, Edit, Rename, Paste (grey), Delete Project";
const std::string operationMenu = "menu: Generate, Export All, Edit, Rename, Cut, Copy, Paste (grey), Properties";

// A right click shows the menu of the item clicked, whatever was selected before: the project's for the project,
// the operation menu for an operation of each kind (the tracing in the Vectors tree too), also after Generate
// Project walked the whole project and on labels as short as "P"; with operations selected together, the project
// menu (whose export takes them all) on one of them, and on an item outside them that item's own menu, alone
// selected. Properties chosen where it stands deletes nothing.
TEST_F(DocumentHost, ARightClickShowsTheMenuOfTheItemClicked)
{
    struct Case {
        const char* what;
        std::string steps;    // before the right click
        std::string clicked;  // the item's path below the project; "" the project
        std::string menu;     // the menu shown
        std::string selected; // the Projects tree's selection afterwards
    };
    const std::string ctrlClick = "window \"Kestrova Browser\"\nmouse 6001 down \"Projects/ Project Setup /S\" ctrl\n"
                                  "mouse 6001 up \"Projects/ Project Setup /S\" ctrl\n";
    const std::string click = "window \"Kestrova Browser\"\nmouse 6001 down \"Projects/ Project Setup /R\"\n"
                              "mouse 6001 up \"Projects/ Project Setup /R\"\n";
    const std::vector<Case> cases = {
        {"the project", "", "", projectMenu, "selected:  Project Setup *"},
        {"a relief", "", "R", operationMenu, "selected: R*"},
        {"a sweep", "", "S", operationMenu, "selected: S*"},
        {"a puff", "", "P", operationMenu, "selected: P*"},
        {"a puff after Generate Project", RightClick("") + "menu \"Generate Project\"\n", "P", operationMenu,
         "selected: P*"},
        {"a relief after Generate Project", RightClick("") + "menu \"Generate Project\"\n", "R", operationMenu,
         "selected: R*"},
        {"one of two operations selected together", click + ctrlClick, "R", projectMenu, "selected: R* S"},
        {"an operation outside the selection", click + ctrlClick, "P", operationMenu, "selected: P*"},
    };
    std::string script = EveryKind() + "DocProbe menus\n";
    for (const Case& c : cases)
        script += c.steps + "Echo case " + c.what + "\n" + RightClick(c.clicked) + "DocProbe selected\n";
    // Properties on the puff's menu after the project was generated, where Delete Project stood before.
    script += RightClick("") + "menu \"Generate Project\"\n" + RightClick("P") +
              "menu \"Properties\"\nDocProbe ops\n"
              "window \"Kestrova Browser\"\ntab \"Vectors Tree\"\nEcho case the tracing\n"
              "mouse 6029 rdown \"Vectors/T\"\nmouse 6029 rup \"Vectors/T\"\n";
    const HostRun run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    // Each case's lines: its marker, the menu its right click showed, the selection it left.
    const std::vector<std::string> lines = From(run.Lines({"case ", "menu: ", "selected: "}), "case ");
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        const std::vector<std::string> before = c.steps.find("Generate Project") != std::string::npos
                                                    ? std::vector<std::string>{projectMenu}
                                                    : std::vector<std::string>{};
        expected.insert(expected.end(), before.begin(), before.end());
        expected.insert(expected.end(), {std::string("case ") + c.what, c.menu, c.selected});
    }
    expected.insert(expected.end(), {projectMenu, operationMenu, "case the tracing", operationMenu});
    EXPECT_EQ(lines, expected) << run.out;
    EXPECT_EQ(run.Lines({"operations: "}), std::vector<std::string>{"operations: 5"}) << "Properties deleted nothing";
}

// Delete Project asks first, No being the answer when none is given; agreed to, it takes the project with every
// operation of its run, and is one step of the host's undo: Undo brings them back as they were, grid for grid, in
// both trees, and leaves the curves drawn before it alone; Redo takes them again and Undo brings them back again.
TEST_F(DocumentHost, DeleteProjectAsksFirstAndIsOneUndoStep)
{
    const std::string look = "DocProbe ops\nDocProbe grids\nDocProbe tree\nList\n";
    const std::string remove = RightClick("") + "menu \"Delete Project\"\n";
    const HostRun run = Host(EveryKind() + "Echo made\n" + look + remove + "answer no\n" + remove + "Echo kept\n" +
                             look + remove + "answer yes\nEcho deleted\n" + look + "Undo\nEcho undone\n" + look +
                             "Redo\nEcho redone\n" + look + "Undo\nEcho undone again\n" + look + RightClick("") +
                             "menu \"Generate Project\"\nEcho generated\nDocProbe grids\n");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(run.Lines({"message: Okay"}),
              std::vector<std::string>(3, "message: Okay to Delete project 1 of 1, \" Project Setup \" (5 x 10 mm, 2 "
                                          "dots/mm), with all it holds?"))
        << run.out;
    // What each moment shows: its operations, grids, trees and the document's objects.
    std::vector<std::vector<std::string>> moments;
    for (const std::string& line : run.Lines({"made", "kept", "deleted", "undone", "redone", "generated", "op: ",
                                              "grid ", "tree ", "1 curve", "2 curve", "3 curve", "operations: "})) {
        if (line.rfind("op: ", 0) != 0 && line.rfind("grid ", 0) != 0 && line.rfind("tree ", 0) != 0 &&
            line.find("curve") == std::string::npos && line.rfind("operations: ", 0) != 0)
            moments.emplace_back();
        else if (!moments.empty())
            moments.back().push_back(line);
    }
    ASSERT_EQ(moments.size(), 7u) << run.out;
    const std::vector<std::string>& made = moments[0];
    EXPECT_EQ(std::count_if(made.begin(), made.end(), [](const std::string& l) { return l.rfind("op: ", 0) == 0; }), 5);
    EXPECT_EQ(std::count_if(made.begin(), made.end(), [](const std::string& l) { return l.rfind("grid ", 0) == 0; }),
              1);
    EXPECT_EQ(moments[1], made) << "No, asked or not, keeps the project";
    const std::vector<std::string> gone = {
        "operations: 0", "tree projects: Projects image 0", "tree vectors: Vectors image 0", "1 curve", "2 curve",
        "3 curve"};
    for (size_t k : {2u, 4u}) {
        std::vector<std::string> shown;
        for (const std::string& line : moments[k]) shown.push_back(line.substr(0, line.find(" (")));
        EXPECT_EQ(shown, gone) << "moment " << k << ": " << run.out;
    }
    EXPECT_EQ(moments[3], made) << "Undo brings the project back as it was";
    EXPECT_EQ(moments[5], made) << "and again after Redo";
    // The operations brought back still use their curves: generated again, the project's grid is the same.
    const std::vector<std::string> grids = run.Lines({"grid "});
    EXPECT_EQ(moments[6], std::vector<std::string>{grids.front()});
}

// A deleted project kept for Undo still counts in the memory share with what its grids and display mesh hold, so
// that a project made beside it cannot take the process past the share; brought back by Undo it counts as a listed
// project again, and once its undo record goes (a new document) nothing of it counts.
TEST_F(DocumentHost, ADeletedProjectKeptForUndoCountsInTheMemoryShare)
{
    const std::string held = "DocProbe held\n";
    const HostRun run = Host(EveryKind() + held + RightClick("") + "menu \"Delete Project\"\nanswer yes\n" + held +
                             "Undo\n" + held + "Redo\n" + held + "New\n" + held);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    std::vector<uint64_t> bytes;
    for (const std::string& line : run.Lines({"held: "})) bytes.push_back(std::stoull(line.substr(6)));
    ASSERT_EQ(bytes.size(), 5u) << run.out;
    EXPECT_GT(bytes[0], 0u) << "the project counts while listed";
    EXPECT_GT(bytes[1], 0u) << "and while its deletion may be undone";
    EXPECT_LT(bytes[1], bytes[0]) << "without what only the views keep for a listed project";
    EXPECT_EQ(bytes[2], bytes[0]) << "listed again";
    EXPECT_EQ(bytes[3], bytes[1]) << "deleted again";
    EXPECT_EQ(bytes[4], 0u) << "nothing once the undo record went";
}

// With two operations selected together the project menu's Delete Project takes the one clicked, after asking;
// Undo puts it back in its place in the list and the tree, and it is computed as before.
TEST_F(DocumentHost, DeletingAnOperationFromASelectionIsUndoneInItsPlace)
{
    const std::string select = "window \"Kestrova Browser\"\nmouse 6001 down \"Projects/ Project Setup /R\"\n"
                               "mouse 6001 up \"Projects/ Project Setup /R\"\n"
                               "mouse 6001 down \"Projects/ Project Setup /S\" ctrl\n"
                               "mouse 6001 up \"Projects/ Project Setup /S\" ctrl\n";
    const std::string look = "DocProbe ops\nDocProbe tree\nDocProbe grids\n";
    const HostRun run =
        Host(EveryKind() + look + select + RightClick("S") + "menu \"Delete Project\"\nanswer yes\nEcho deleted\n" +
             look + "Undo\nEcho undone\n" + look);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::string> lines = run.Lines({"op: ", "tree projects: ", "grid ", "deleted", "undone"});
    const auto at = [&lines](const std::string& marker) { return std::find(lines.begin(), lines.end(), marker); };
    ASSERT_NE(at("deleted"), lines.end());
    ASSERT_NE(at("undone"), lines.end());
    const std::vector<std::string> before(lines.begin(), at("deleted"));
    const std::vector<std::string> deleted(at("deleted") + 1, at("undone"));
    const std::vector<std::string> undone(at("undone") + 1, lines.end());
    EXPECT_EQ(std::count(deleted.begin(), deleted.end(), "op: 4 S computed 1"), 0) << run.out;
    EXPECT_EQ(std::count(deleted.begin(), deleted.end(), "tree projects: S image 4"), 0) << run.out;
    EXPECT_EQ(std::count(deleted.begin(), deleted.end(), "op: 2 R computed 1"), 1) << "only the one clicked goes";
    EXPECT_EQ(undone, before) << run.out;
}

// ---- Undo, Redo and Abort keep the project that is shown and saved ----

// The lines starting with one of the prefixes, gathered under the marker line ("== NAME", printed by Echo) they
// follow.
std::map<std::string, std::vector<std::string>> Sections(const HostRun& run, const std::vector<std::string>& prefixes)
{
    std::map<std::string, std::vector<std::string>> sections;
    std::string at;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("== ", 0) == 0) {
            at = line.substr(3);
            sections[at];
            continue;
        }
        for (const std::string& prefix : prefixes)
            if (line.rfind(prefix, 0) == 0) {
                sections[at].push_back(line);
                break;
            }
    }
    return sections;
}

// A click on the Projects tree's item at `path` below the project (the project itself for ""); `ctrl` adds it to
// the selection. A click on the item that is already the caret edits its label, as a user's does.
std::string Click(const std::string& path, bool ctrl = false)
{
    const std::string item = "\"Projects/ Project Setup " + (path.empty() ? "" : "/" + path) + "\"";
    const std::string held = ctrl ? " ctrl" : "";
    return "window \"Kestrova Browser\"\nmouse 6001 down " + item + held + "\nmouse 6001 up " + item + held + "\n";
}

// What the session holds: its operations, the projects' grids and the trees.
const std::string look = "DocProbe ops\nDocProbe grids\nDocProbe tree\n";
const std::vector<std::string> looked = {"op: ", "grid ", "tree "};

// The Delete key, Ctrl+X and the menu's Cut, on one operation and on two selected together, are each one step of
// the host's undo: Undo puts every operation back in its place, computed as it was, the project's grid node for
// node and the saved chunk byte for byte as before the cut; Redo cuts again, and Undo undoes that again. In a
// document just opened, whose last operation computed (the puff) is the one chosen, a click on the puff and the
// Delete key cut it, and Undo brings it back. Undo and Redo walk one history: past the cuts, Undo takes
// back the puff made last, and Redo makes it again; a paste after a point drawn and undone is a step of its own,
// after which there is nothing left to redo.
TEST_F(DocumentHost, CuttingOperationsIsOneUndoStepThatPutsEachBackInItsPlace)
{
    struct Case {
        const char* name;
        std::string cut; // the lines that select and cut
        std::vector<std::string> gone;
    };
    const Case cases[] = {
        {"Delete on the puff", Click("") + Click("P") + "key Delete\n", {"P"}},
        {"Ctrl+X on the sweep", Click("") + Click("S") + "key Ctrl+X\n", {"S"}},
        {"Delete on the relief and the sweep", Click("") + Click("R") + Click("S", true) + "key Delete\n", {"R", "S"}},
        {"Ctrl+X on the relief and the puff", Click("") + Click("R") + Click("P", true) + "key Ctrl+X\n", {"R", "P"}},
        {"the menu's Cut on the relief", RightClick("R") + "menu \"Cut\"\n", {"R"}},
    };
    const auto moment = [this](const std::string& name) {
        return "Save \"" + File(name + ".3dm") + "\"\nEcho == " + name + "\n" + look;
    };
    std::string script = EveryKind() + moment("made");
    for (size_t k = 0; k < std::size(cases); ++k) {
        const std::string n = std::to_string(k);
        script += cases[k].cut + moment("cut" + n) + "Undo\n" + moment("undone" + n) + "Redo\n" + moment("redone" + n) +
                  "Undo\n" + moment("again" + n);
    }
    // Past the cuts, the steps that made the operations: the puff made last goes, and comes back.
    script += "Undo\n" + moment("older") + "Redo\n" + moment("older redone") + "Point 20 20 0\nUndo\n" + Click("") +
              "key Ctrl+V\nList\nDocProbe doc\n";
    // A document just opened: the puff chosen is clicked, and the Delete key after the click acts on it; the first
    // Undo undoes it.
    script += "DocProbe regen 1\nOpen \"" + File("made.3dm") + "\"\n" + moment("opened") + "DocProbe selected\n" +
              Click("P") + "key Delete\n" + moment("opened cut") + "Undo\n" + moment("opened undone");
    const HostRun run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_TRUE(Messages(run).empty()) << run.out;
    const auto sections = Sections(run, looked);
    const Bytes made = PlugInChunk(ReadBytes(folder / "made.3dm"));
    ASSERT_FALSE(made.empty());
    const std::vector<std::string>& before = sections.at("made");
    ASSERT_FALSE(before.empty());
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        const std::string n = std::to_string(k);
        const std::vector<std::string>& cut = sections.at("cut" + n);
        for (const std::string& name : cases[k].gone)
            for (const std::string& line : cut) EXPECT_EQ(line.find(" " + name + " "), std::string::npos) << line;
        EXPECT_EQ(sections.at("undone" + n), before) << run.out;
        EXPECT_EQ(sections.at("redone" + n), cut);
        EXPECT_EQ(sections.at("again" + n), before);
        EXPECT_TRUE(PlugInChunk(ReadBytes(folder / ("undone" + n + ".3dm"))) == made) << "undone";
        EXPECT_TRUE(PlugInChunk(ReadBytes(folder / ("again" + n + ".3dm"))) == made) << "undone again";
        EXPECT_TRUE(PlugInChunk(ReadBytes(folder / ("redone" + n + ".3dm"))) ==
                    PlugInChunk(ReadBytes(folder / ("cut" + n + ".3dm"))))
            << "redone";
        EXPECT_FALSE(PlugInChunk(ReadBytes(folder / ("cut" + n + ".3dm"))) == made) << "cut";
    }
    const std::vector<std::string>& older = sections.at("older");
    EXPECT_EQ(std::count(older.begin(), older.end(), "op: 5 P computed 1"), 0) << run.out;
    EXPECT_NE(std::find(older.begin(), older.end(), "op: 4 S computed 1"), older.end()) << run.out;
    EXPECT_EQ(sections.at("older redone"), before);
    EXPECT_TRUE(run.Lines({"Undo was cancelled", "Redo was cancelled"}).empty()) << run.out;
    // The three curves are all there, none deleted by an Undo, and the point stays undone: the paste after it left
    // nothing to redo.
    EXPECT_EQ(run.Lines({"1 curve", "2 curve", "3 curve"}).size(), 3u) << run.out;
    EXPECT_TRUE(run.Lines({"4 point"}).empty()) << run.out;
    const std::vector<std::string>& opened = sections.at("opened");
    EXPECT_EQ(std::count(opened.begin(), opened.end(), "op: 5 P computed 1"), 1) << run.out;
    EXPECT_EQ(run.Lines({"selected:"}), std::vector<std::string>{"selected: P*"}) << "the puff was chosen already";
    const std::vector<std::string>& openedCut = sections.at("opened cut");
    EXPECT_EQ(std::count_if(openedCut.begin(), openedCut.end(),
                            [](const std::string& line) { return line.find(" P ") != std::string::npos; }),
              0)
        << run.out;
    EXPECT_EQ(sections.at("opened undone"), opened);
}

// A project with a puff PA and a second project are made, the first deleted, and the deletion undone: the first
// project comes back first in the tree and is its caret, so a puff PB made then joins it, in the list and in its
// grid only; the second project stays flat. Saved, opened again and regenerated, the document holds the same
// operations and grids, node for node.
TEST_F(DocumentHost, AfterUndoingADeletedProjectANewOperationGoesOnlyIntoTheProjectShownAsCurrent)
{
    const std::string setup =
        "DocCommand setup\nwindow \" Project Setup \"\nset 6002 5\nset 6003 10\nset 6004 2\nclick Generate\n";
    const std::string script =
        "Circle 3 2.5 0 1.5\nSelNone\n" + setup +
        "Sel 1\nDocCommand puff\nwindow \" Puffing Operation\"\nset 1000 PA\nclick Generate\nSelNone\n" + setup +
        RightClick("") + "menu \"Delete Project\"\nanswer yes\n" + "Undo\n" +
        "Rectangle 6 1 9 4\nSelNone\nSel last 1 curve\nDocCommand puff\nwindow \" Puffing Operation\"\nset 1000 PB\n"
        "click Generate\nSelNone\n" +
        SavedAndReopened("two.3dm", look);
    const HostRun run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(Messages(run), std::vector<std::string>{"message: Okay to Delete project 1 of 2, \" Project Setup \" "
                                                      "(5 x 10 mm, 2 dots/mm), with all it holds?"})
        << run.out;
    const auto sections = Sections(run, {"op: ", "grid ", "tree projects: "});
    const std::vector<std::string>& session = sections.at("session");
    const std::vector<std::string> ops(session.begin(), session.begin() + 4);
    EXPECT_EQ(ops, (std::vector<std::string>{"op: 1  Project Setup  computed 1", "op: 5 PB computed 1",
                                             "op: 5 PA computed 1", "op: 1  Project Setup  computed 1"}))
        << run.out;
    std::vector<std::string> grids;
    for (const std::string& line : session)
        if (line.rfind("grid ", 0) == 0) grids.push_back(line);
    ASSERT_EQ(grids.size(), 2u) << run.out;
    EXPECT_EQ(grids[0].find(" nonzero 0 "), std::string::npos) << grids[0];
    EXPECT_NE(grids[1].find(" nonzero 0 "), std::string::npos) << "the second project holds nothing: " << grids[1];
    EXPECT_EQ(sections.at("reopened"), session) << run.out;
}

// A sweep's Generate stopped by Abort leaves the sweep marked as not computed with its last result, which its
// project keeps: the relief generated after it to its end, the project's grid is as before, node for node. Then
// aborts of random operations, each followed by another operation generated to its end, leave the project as it
// was; saved, opened again and regenerated, the document gives the same grid.
TEST_F(DocumentHost, AnAbortedOperationKeepsItsLastResultInItsProject)
{
    const std::string abort = "window \"Processing...\"\nclick 6007\n";
    std::string script = EveryKind() + "Echo == made\n" + look + RightClick("S") + "menu \"Generate\"\n" + abort +
                         "Echo == aborted\n" + look + RightClick("R") + "menu \"Generate\"\nEcho == relief\n" + look;
    std::mt19937 random(97);
    const char* const names[] = {"R", "S", "P"};
    for (int k = 0; k < 6; ++k) {
        const unsigned stopped = random() % 3, generated = (stopped + 1 + random() % 2) % 3;
        script += RightClick(names[stopped]) + "menu \"Generate\"\n" + abort + RightClick(names[generated]) +
                  "menu \"Generate\"\n";
    }
    // Generate Project stopped at its first operation: the project shows every operation still.
    script += RightClick("") + "menu \"Generate Project\"\n" + abort + "Echo == project\n" + look;
    script += SavedAndReopened("aborted.3dm", look);
    const HostRun run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_TRUE(Messages(run).empty()) << run.out;
    const auto sections = Sections(run, {"op: ", "grid "});
    const auto grid = [&sections](const std::string& name) {
        std::vector<std::string> grids;
        for (const std::string& line : sections.at(name))
            if (line.rfind("grid ", 0) == 0) grids.push_back(line);
        return grids;
    };
    ASSERT_EQ(grid("made").size(), 1u) << run.out;
    const std::vector<std::string>& aborted = sections.at("aborted");
    EXPECT_EQ(std::count(aborted.begin(), aborted.end(), "op: 4 S computed 0"), 1) << "the abort stopped it";
    EXPECT_EQ(grid("aborted"), grid("made"));
    EXPECT_EQ(grid("relief"), grid("made")) << "the sweep is still in the project";
    EXPECT_EQ(grid("project"), grid("made"));
    EXPECT_EQ(grid("session"), grid("made"));
    EXPECT_EQ(grid("reopened"), grid("made"));
}

// ---- One history: every change of the projects is a step of Undo, and an Abort takes the whole change back ----

// The Projects tree's item at `path` below the first project, as a click selects it; the project's own item clicked
// first, so that a click on the caret never starts a rename.
std::string ClickAlone(const std::string& path) { return Click("") + (path.empty() ? "" : Click(path)); }

// A puff named `name`, `height` high and combined by `mode` ("Unite" or "Create"), inside the last curve drawn.
std::string PuffOnLastCurve(const std::string& name, const std::string& height, const std::string& mode = "Unite")
{
    return "SelNone\nSel last 1 curve\nDocCommand puff\nwindow \" Puffing Operation\"\nset 1000 " + name +
           "\nset 1683 " + height + "\nchoose 1018 " + mode + "\nclick Generate\nSelNone\n";
}

// The lines of the run that follow the marker "== NAME", up to the next marker.
std::vector<std::string> At(const std::map<std::string, std::vector<std::string>>& sections, const std::string& name)
{
    const auto found = sections.find(name);
    return found != sections.end() ? found->second : std::vector<std::string>{"(no section " + name + ")"};
}

// Undo and Redo walk one history, the plug-in's steps and the host's alike: Undo right after making a puff takes it
// out, and right after an edit gives the puff its values and heights back, Redo making each again; a line drawn
// before the puff, used by nothing, is undone once the puff's step is; a puff deleted with the Delete key before
// another was made comes back once that one's steps are undone. Saved then, opened again and regenerated, the
// document holds the session's operations and grids, node for node.
TEST_F(DocumentHost, UndoAndRedoWalkOneHistoryThroughOperationsMadeEditedAndDeleted)
{
    const auto moment = [](const std::string& name) { return "Echo == " + name + "\n" + look; };
    const std::string edit = RightClick("P1") + "menu \"Edit\"\nwindow \" Puffing Operation\"\nset 1683 9\nclick Generate\n";
    std::string script = "DocCommand setup\nwindow \" Project Setup \"\nset 6002 60\nset 6003 40\nset 6004 2\n"
                         "click Generate\nLine 2 2 0 10 2 0\nCircle 15 20 0 8\n" +
                         PuffOnLastCurve("P1", "6") + moment("made");
    script += "Undo\n" + moment("made undone") + "Redo\n" + moment("made redone");
    script += edit + moment("edited") + "Undo\n" + moment("edit undone") + "Redo\n" + moment("edit redone") +
              "Undo\n";
    // Back past the puff's own step to the line drawn before it, and forward again.
    script += "Undo\nUndo\nUndo\nEcho == line undone\nList\nRedo\nRedo\nRedo\n" + moment("forward again");
    // A second puff deleted with the Delete key, then a third made: Undo reaches the deletion after the third's steps.
    script += "Circle 25 40 0 8\n" + PuffOnLastCurve("P2", "6") + moment("two") + ClickAlone("P2") + "key Delete\n" +
              moment("P2 deleted") + "Circle 20 50 0 5\n" + PuffOnLastCurve("P3", "6") + "Undo\n" +
              moment("P3 undone") + "Undo\nUndo\n" + moment("P2 back");
    script += SavedAndReopened("walked.3dm", look);
    const HostRun run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_TRUE(Messages(run).empty()) << run.out;
    EXPECT_TRUE(run.Lines({"Undo was cancelled", "Redo was cancelled"}).empty()) << run.out;
    const auto sections = Sections(run, looked);
    const std::vector<std::string> made = At(sections, "made");
    ASSERT_EQ(std::count(made.begin(), made.end(), "op: 5 P1 computed 1"), 1) << run.out;
    const std::vector<std::string> undone = At(sections, "made undone");
    EXPECT_EQ(std::count(undone.begin(), undone.end(), "op: 5 P1 computed 1"), 0) << "Undo took the new puff out";
    EXPECT_EQ(std::count(undone.begin(), undone.end(), "tree projects: P1 image 5"), 0);
    EXPECT_EQ(At(sections, "made redone"), made);
    EXPECT_NE(At(sections, "edited"), made) << "9 mm high: other heights";
    EXPECT_EQ(At(sections, "edit undone"), made) << "its values and heights as before the edit";
    EXPECT_EQ(At(sections, "edit redone"), At(sections, "edited"));
    // The line went with the third Undo (after the puff and its circle); everything came back.
    EXPECT_EQ(run.Lines({"1 curve", "2 curve"}).size(), 0u) << run.out;
    EXPECT_EQ(At(sections, "forward again"), made);
    EXPECT_EQ(At(sections, "P3 undone"), At(sections, "P2 deleted"));
    EXPECT_EQ(At(sections, "P2 back"), At(sections, "two")) << "the deleted puff is back";
    // Opened again and regenerated: the operations, trees and grids of the session.
    EXPECT_EQ(At(sections, "reopened"), At(sections, "session")) << run.out;
    EXPECT_EQ(At(sections, "session"), At(sections, "two"));
}

// An Edit stopped by Abort takes the whole edit back: the puff keeps the values and the heights it had before its
// sheet, in the session, in what it exports and in the document saved then, which opens and regenerates to the
// session's grid node for node.
TEST_F(DocumentHost, AnAbortedEditLeavesTheOperationAsItWasInTheSessionAndTheSavedDocument)
{
    const std::string abort = "window \"Processing...\"\nclick 6007\n";
    const std::string script =
        "DocCommand setup\nwindow \" Project Setup \"\nset 6002 60\nset 6003 40\nset 6004 3\nclick Generate\n"
        "Circle 20 30 0 12\n" +
        PuffOnLastCurve("P", "5") + "Echo == made\n" + look + RightClick("P") +
        "menu \"Edit\"\nwindow \" Puffing Operation\"\nset 1683 7\nclick Generate\n" + abort + "Echo == aborted\n" +
        look + RightClick("") + "menu \"Export to Rhino\"\nList\n" + SavedAndReopened("aborted.3dm", look);
    const HostRun run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_TRUE(Messages(run).empty()) << run.out;
    const auto sections = Sections(run, looked);
    EXPECT_EQ(At(sections, "aborted"), At(sections, "made")) << run.out;
    EXPECT_EQ(At(sections, "session"), At(sections, "made"));
    EXPECT_EQ(At(sections, "reopened"), At(sections, "made")) << "the document holds the values before the edit";
    EXPECT_EQ(run.Lines({"2 objects", "3 objects", "4 objects"}), std::vector<std::string>{"4 objects"})
        << "the circle, the phantom box and the export's two meshes" << run.out;
}

// Setup's Generate stopped by Abort takes the whole change back: the project keeps its cells and its grid, its
// operation stays computed, its export is made, and the document saved then opens and regenerates to the same grid.
TEST_F(DocumentHost, AnAbortedSetupGenerationLeavesTheProjectAsItWas)
{
    const std::string abort = "window \"Processing...\"\nclick 6007\n";
    const std::string script =
        "DocCommand setup\nwindow \" Project Setup \"\nset 6002 60\nset 6003 60\nset 6004 12\nclick Generate\n"
        "Circle 30 30 0 15\n" +
        PuffOnLastCurve("P", "5") + "Echo == made\n" + look + RightClick("") +
        "menu \"Edit\"\nwindow \" Project Setup \"\nset 6004 10\nclick Generate\n" + abort + "Echo == aborted\n" +
        look + RightClick("") + "menu \"Export to Rhino\"\nList\n" + SavedAndReopened("setup.3dm", look);
    const HostRun run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_TRUE(Messages(run).empty()) << run.out;
    const auto sections = Sections(run, looked);
    const std::vector<std::string> made = At(sections, "made");
    ASSERT_EQ(std::count(made.begin(), made.end(), "op: 5 P computed 1"), 1) << run.out;
    EXPECT_EQ(At(sections, "aborted"), made) << run.out;
    EXPECT_EQ(At(sections, "reopened"), made) << "721 x 721 nodes at 12 cells a millimetre, as before";
    EXPECT_EQ(run.Lines({"2 objects", "3 objects", "4 objects"}), std::vector<std::string>{"4 objects"}) << run.out;
}

// The host's Delete of a curve an operation uses asks, as its Redo does; after Yes the puff shows as not computed,
// its heights out of the project, as the document saved then opens. Undo brings the curve and the puff's heights
// back, node for node; the Redo that deletes the curve again asks again.
TEST_F(DocumentHost, TheHostsDeleteOfACurveInUseAsksAndTheSessionShowsWhatTheDocumentOpensAs)
{
    const std::string question =
        "message: Some of these curves are used by \"PA\" in project 1 of 1, \" Project Setup \". Delete them anyway?";
    const std::string script =
        "DocCommand setup\nwindow \" Project Setup \"\nset 6002 60\nset 6003 40\nset 6004 2\nclick Generate\n"
        "Circle 20 30 0 8\n" +
        PuffOnLastCurve("PA", "6") + "Echo == made\n" + look + "Sel last 1 curve\nDelete\nanswer yes\nEcho == deleted\n" + look +
        "Undo\nEcho == undone\n" + look + "Redo\nanswer yes\nEcho == redone\n" + look +
        SavedAndReopened("deleted.3dm", look);
    const HostRun run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::vector<std::string> said = Messages(run);
    ASSERT_EQ(said.size(), 3u) << run.out;
    EXPECT_EQ(said[0], question) << "the Delete asks";
    EXPECT_EQ(said[1], question) << "so does its Redo";
    EXPECT_NE(said[2].find("\"PA\" in "), std::string::npos) << "the opening says the puff cannot be computed";
    const auto sections = Sections(run, looked);
    const std::vector<std::string> made = At(sections, "made"), deleted = At(sections, "deleted");
    EXPECT_EQ(std::count(made.begin(), made.end(), "op: 5 PA computed 1"), 1) << run.out;
    EXPECT_EQ(std::count(deleted.begin(), deleted.end(), "op: 5 PA computed 0"), 1) << run.out;
    for (const std::string& line : deleted) {
        if (line.rfind("grid ", 0) == 0) {
            EXPECT_NE(line.find(" nonzero 0 "), std::string::npos) << line;
        }
    }
    EXPECT_EQ(At(sections, "undone"), made);
    EXPECT_EQ(At(sections, "redone"), deleted);
    EXPECT_EQ(At(sections, "reopened"), deleted) << "the session showed what the document opens as";
}

// The lines of `lines` that start with `prefix`.
std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

// Two puffs whose squares the host's Delete took (answered Yes, the question naming both) are left without curves and
// not computed. A third puff made from another square picked in its sheet is generated without a word about the
// others, and the project's grid holds it alone; "Generate Project" then says once that the two are not computed,
// naming each with its project, and gives the same grid; the Generate of one of them names it alone.
TEST_F(DocumentHost, PuffsLeftWithoutTheirCurvesAreNamedOncePerActionAndBlameNoOther)
{
    const std::string project = "project 1 of 1, \" Project Setup \"";
    const std::string script =
        "DocCommand setup\nwindow \" Project Setup \"\nset 6002 60\nset 6003 40\nset 6004 2\nclick Generate\n"
        "Rectangle 5 5 20 20\n" +
        PuffOnLastCurve("PA", "4") + "Rectangle 5 22 20 38\n" + PuffOnLastCurve("PC", "4") +
        "Sel last 2 curve\nDelete\nanswer yes\nEcho == deleted\n" + look +
        "Rectangle 30 5 50 20\nSelNone\nwindow \"Kestrova Browser\"\nclick 33285\nwindow \" Puffing Operation\"\n"
        "set 1000 PB\nclick 33280\nset 1683 4\nclick 1680\npick last 1 curve\nclick Generate\nEcho == made\n" +
        look + RightClick("") + "menu \"Generate Project\"\nEcho == generated\n" + look + RightClick("PA") +
        "menu \"Generate\"\nEcho == one generated\n" + look;
    const HostRun run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::string noCurves = "No Curves Selected ! Please select border and/or detail curves to proceed";
    EXPECT_EQ(Messages(run),
              (std::vector<std::string>{"message: Some of these curves are used by \"PA\" in " + project +
                                            "; \"PC\" in " + project + ". Delete them anyway?",
                                        "message: \"PA\" in " + project + "; \"PC\" in " + project +
                                            " are not computed. " + noCurves,
                                        "message: \"PA\" in " + project + " is not computed. " + noCurves}))
        << run.out;
    const auto sections = Sections(run, looked);
    const std::vector<std::string> made = At(sections, "made");
    for (const char* op : {"op: 5 PA computed 0", "op: 5 PC computed 0", "op: 5 PB computed 1"})
        EXPECT_EQ(std::count(made.begin(), made.end(), op), 1) << op << "\n" << run.out;
    const std::vector<std::string> grids = Starting(made, "grid ");
    ASSERT_EQ(grids.size(), 1u) << run.out;
    EXPECT_EQ(grids[0].find(" nonzero 0 "), std::string::npos) << "PB's heights are in the project";
    EXPECT_NE(grids, Starting(At(sections, "deleted"), "grid "));
    EXPECT_EQ(At(sections, "generated"), made) << "the project generated again holds PB alone, as before";
    EXPECT_EQ(At(sections, "one generated"), made);
}

// A relief kept inside a circle picked in its sheet: the pick leaves the circle selected, and the host's Delete that
// would take it asks, naming the relief and its project. No keeps the circle and the relief node for node; after Yes
// the relief is computed without its limit, and the document saved then opens and regenerates to that relief.
TEST_F(DocumentHost, TheHostsDeleteOfAReliefsContainmentCurveAsksNamingTheRelief)
{
    const std::string script = "Circle 5 5 0 3\nSelNone\nDocCommand setup\nwindow \" Project Setup \"\nset 6002 10\n"
                               "set 6003 10\nset 6004 4\nclick Generate\nDocCommand relief\nfile \"" +
                               File("ramp.bmp") +
                               "\"\nwindow \" Create 3D Relief\"\nset 1000 R\ntab \"Parameter Edits\"\nclick 1672\n"
                               "pick last 1 curve\nclick Generate\nList\nEcho == made\n" +
                               look + "Delete\nanswer no\nEcho == kept\n" + look +
                               "List\nDelete\nanswer yes\n"
                               "Echo == deleted\n" +
                               look + SavedAndReopened("limit.3dm", look);
    const HostRun run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::string question =
        "message: Some of these curves are used by \"R\" in project 1 of 1, \" Project Setup \". Delete them anyway?";
    EXPECT_EQ(Messages(run), (std::vector<std::string>{question, question})) << run.out;
    EXPECT_EQ(run.Lines({"1 curve"}), (std::vector<std::string>{"1 curve (2 2 0) (8 8 0) layer \"Default\" selected",
                                                                "1 curve (2 2 0) (8 8 0) layer \"Default\" selected"}))
        << "the pick leaves the circle selected, and No keeps it\n"
        << run.out;
    const auto sections = Sections(run, looked);
    const std::vector<std::string> made = At(sections, "made"), deleted = At(sections, "deleted");
    EXPECT_EQ(std::count(made.begin(), made.end(), "op: 2 R computed 1"), 1) << run.out;
    EXPECT_EQ(At(sections, "kept"), made);
    EXPECT_EQ(std::count(deleted.begin(), deleted.end(), "op: 2 R computed 1"), 1) << run.out;
    EXPECT_NE(Starting(deleted, "grid "), Starting(made, "grid ")) << "the relief covers the whole picture";
    EXPECT_EQ(At(sections, "reopened"), deleted) << "the session showed what the document opens as";
}

// The host's Move of curves that operations use, and its Delete of a relief's containment curve, with the command:
// each operation that used them is computed again from its curves as they now are, and its project with it. The
// Projects tree shows it computed, and what the session shows and exports then is what the document saved then
// gives, opened again and regenerated, node for node. Undo gives back the relief from before the change, node for
// node, and Redo the one after it. A copy kept before its curve moved is computed where the curve is once pasted.
TEST_F(DocumentHost, AHostChangeOfACurveInUseComputesItsOperationAgainAsTheSavedDocumentOpens)
{
    struct Case {
        const char* what;
        std::string made;   // from a new document: the curves and the operations that use them
        std::string change; // the host's change (and what follows it)
        int steps;          // the steps of Undo the change makes
    };
    const std::string setup =
        "DocCommand setup\nwindow \" Project Setup \"\nset 6002 40\nset 6003 60\nset 6004 2\nclick Generate\n";
    const std::string sweep = "Polyline -5 28 0 20 36 0 65 30 0\nLine -5 22 0 65 26 0\nwindow \"Kestrova Browser\"\n"
                              "click 33273\nwindow \" Sweeping Operation\"\nset 1000 S\nclick 33275\nset 1008 1.5\n"
                              "click 1003\npick last 2 curve\nclick Generate\nSelNone\n";
    // A relief of the ramp kept inside a circle, in a project of 10 x 10 mm at 4 cells a millimetre.
    const std::string relief = "Circle 5 5 0 3\nSelNone\nDocCommand setup\nwindow \" Project Setup \"\nset 6002 10\n"
                               "set 6003 10\nset 6004 4\nclick Generate\nDocCommand relief\nfile \"" +
                               File("ramp.bmp") +
                               "\"\nwindow \" Create 3D Relief\"\nset 1000 R\ntab \"Parameter Edits\"\nclick 1672\n"
                               "pick last 1 curve\nclick Generate\n";
    const std::string puff = setup + "Circle 30 20 0 8\n" + PuffOnLastCurve("P", "4");
    const std::string moved = "SelNone\nSel last 1 curve\nMove 15 0 0\nSelNone\n";
    const Case cases[] = {
        {"a puff's border moved", puff, moved, 1},
        {"a sweep's rail and a puff's border moved together",
         setup + sweep + "Circle 30 12 0 6\n" + PuffOnLastCurve("P", "4"),
         "SelNone\nSel last 2 curve\nMove 0 -4 0\nSelNone\n", 1},
        {"a relief's containment curve moved", relief, "SelNone\nSel last 1 curve\nMove 2 0 0\nSelNone\n", 1},
        {"a relief's containment curve deleted", relief, "SelNone\nSel last 1 curve\nDelete\nanswer yes\n", 1},
        {"a puff copied, its border moved, the copy pasted", puff + ClickAlone("P") + "key Ctrl+C\n",
         moved + ClickAlone("P") + "key Ctrl+V\n", 2},
    };
    std::string script, reopen = "DocProbe regen 1\n";
    for (size_t k = 0; k < std::size(cases); ++k) {
        const std::string n = " " + std::to_string(k), saved = File("changed" + std::to_string(k) + ".3dm");
        script += "New\n" + cases[k].made + "Echo == made" + n + "\n" + look + cases[k].change + "Echo == changed" +
                  n + "\n" + look + "Save \"" + saved + "\"\n";
        for (int step = 0; step < cases[k].steps; ++step) script += "Undo\n";
        script += "Echo == undone" + n + "\n" + look;
        for (int step = 0; step < cases[k].steps; ++step) script += "Redo\n";
        script += "Echo == redone" + n + "\n" + look + ExportedAs(File("session" + std::to_string(k) + ".stl"));
        reopen += "Open \"" + saved + "\"\nEcho == reopened" + n + "\n" + look +
                  ExportedAs(File("reopened" + std::to_string(k) + ".stl"));
    }
    const HostRun run = Host(script + reopen);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    // The Delete of the relief's containment curve asks, and so does its Redo (answered by the box's default, Yes).
    const std::string question =
        "message: Some of these curves are used by \"R\" in project 1 of 1, \" Project Setup \". Delete them anyway?";
    EXPECT_EQ(Messages(run), (std::vector<std::string>{question, question})) << run.out;
    const auto sections = Sections(run, looked);
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].what);
        const std::string n = " " + std::to_string(k);
        const std::vector<std::string> made = At(sections, "made" + n), changed = At(sections, "changed" + n);
        ASSERT_FALSE(Starting(made, "grid ").empty()) << run.out;
        EXPECT_NE(Starting(changed, "grid "), Starting(made, "grid ")) << "the relief follows its curves";
        for (const std::string& op : Starting(changed, "op: "))
            EXPECT_NE(op.find(" computed 1"), std::string::npos) << op;
        EXPECT_EQ(At(sections, "undone" + n), made) << "the relief before the change";
        EXPECT_EQ(At(sections, "redone" + n), changed);
        EXPECT_EQ(At(sections, "reopened" + n), changed) << "the document saved then opens as the session held it";
        const Bytes exported = ReadBytes(folder / ("session" + std::to_string(k) + ".stl"));
        EXPECT_FALSE(exported.empty());
        EXPECT_TRUE(exported == ReadBytes(folder / ("reopened" + std::to_string(k) + ".stl")))
            << "the session exports what the document gives";
    }
}

// A puff's square moved by the host, its project generated again, then Undo: the square is back where it was, and
// so is the relief, node for node. What the session exports then is what the document saved then exports once
// opened again and regenerated.
TEST_F(DocumentHost, UndoAfterAMoveAndAGenerationGivesBackTheReliefTheSavedDocumentGives)
{
    const std::string script =
        "DocCommand setup\nwindow \" Project Setup \"\nset 6002 40\nset 6003 40\nset 6004 4\nclick Generate\n"
        "Rectangle 10 10 25 25\n" +
        PuffOnLastCurve("P", "4") + "Echo == made\n" + look + "Sel last 1 curve\nMove 10 0 0\nSelNone\nEcho == moved\n" +
        look + RightClick("") + "menu \"Generate Project\"\nEcho == generated\n" + look + "Undo\nEcho == undone\n" +
        look + "List\n" + ExportedAs(File("undone.stl")) + "Save \"" + File("undone.3dm") +
        "\"\nNew\nDocProbe regen 1\nOpen \"" + File("undone.3dm") + "\"\nEcho == reopened\n" + look +
        ExportedAs(File("reopened.stl"));
    const HostRun run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_TRUE(Messages(run).empty()) << run.out;
    const auto sections = Sections(run, looked);
    const std::vector<std::string> made = At(sections, "made");
    ASSERT_EQ(Starting(made, "grid ").size(), 1u) << run.out;
    EXPECT_NE(At(sections, "moved"), made) << "the puff follows its square";
    EXPECT_EQ(At(sections, "generated"), At(sections, "moved"));
    const std::vector<std::string> square = run.Lines({"3 curve"});
    ASSERT_EQ(square.size(), 1u) << run.out;
    EXPECT_EQ(square[0].rfind("3 curve (10 10 0) (25 25 0) ", 0), 0u) << "the square is back: " << square[0];
    EXPECT_EQ(At(sections, "undone"), made) << "and so is the relief";
    EXPECT_EQ(At(sections, "reopened"), made);
    const Bytes exported = ReadBytes(folder / "undone.stl");
    EXPECT_FALSE(exported.empty());
    EXPECT_TRUE(exported == ReadBytes(folder / "reopened.stl")) << "the session exports what the document gives";
}

// An operation of two curves, one of them moved by the host: Undo, Redo and Undo again each give the operation both
// its curves as they stood, and the document saved after each opens, regenerated, to the relief the session holds,
// node for node (the first Undo to the relief from before the move, the Redo to the moved one).
TEST_F(DocumentHost, UndoAndRedoOfAMoveKeepBothCurvesOfAnOperationInTheSavedDocument)
{
    struct Case {
        const char* what;
        std::string curves; // two curves drawn, the operation on them picked as its sheet picks them
    };
    const Case cases[] = {
        {"a sweep along two rails",
         "Polyline -5 28 0 20 36 0 65 30 0\nLine -5 12 0 65 16 0\nwindow \"Kestrova Browser\"\nclick 33273\n"
         "window \" Sweeping Operation\"\nset 1000 S\nclick 33275\nset 1008 1.5\nclick 1003\npick last 2 curve\n"
         "click Generate\nSelNone\n"},
        {"a puff in two squares",
         "Rectangle 4 4 16 16\nRectangle 22 20 34 32\nSelNone\nSel last 2 curve\nDocCommand puff\n"
         "window \" Puffing Operation\"\nset 1000 P\nset 1683 4\nclick Generate\nSelNone\n"},
    };
    const char* const moments[] = {"moved", "undone", "redone", "undone again"};
    const char* const steps[] = {"SelNone\nSel last 1 curve\nMove 6 3 0\nSelNone\n", "Undo\n", "Redo\n", "Undo\n"};
    std::string script, reopen = "DocProbe regen 1\n";
    for (size_t k = 0; k < std::size(cases); ++k) {
        script += "New\nDocCommand setup\nwindow \" Project Setup \"\nset 6002 40\nset 6003 40\nset 6004 4\n"
                  "click Generate\n" +
                  cases[k].curves + "Echo == " + std::to_string(k) + " made\n" + look;
        for (size_t m = 0; m < std::size(moments); ++m) {
            const std::string name = std::to_string(k) + " " + moments[m];
            const std::string saved = File("two" + std::to_string(k) + "-" + std::to_string(m) + ".3dm");
            script += steps[m] + std::string("Echo == ") + name + "\n" + look + "Save \"" + saved + "\"\n";
            reopen += "Open \"" + saved + "\"\nEcho == reopened " + name + "\n" + look;
        }
    }
    const HostRun run = Host(script + reopen);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_TRUE(Messages(run).empty()) << run.out;
    const auto sections = Sections(run, {"op: ", "grid "});
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].what);
        const std::string n = std::to_string(k);
        const std::vector<std::string> made = At(sections, n + " made"), moved = At(sections, n + " moved");
        ASSERT_EQ(Starting(made, "grid ").size(), 1u) << run.out;
        EXPECT_NE(moved, made) << "the operation follows its curve";
        EXPECT_EQ(At(sections, n + " undone"), made);
        EXPECT_EQ(At(sections, n + " redone"), moved);
        EXPECT_EQ(At(sections, n + " undone again"), made);
        for (const char* moment : moments)
            EXPECT_EQ(At(sections, "reopened " + n + " " + moment), At(sections, n + " " + moment))
                << "the document saved " << moment << " opens as the session held it";
    }
}

// A puff's square moved by the host, the puff's computation after the move stopped by Abort: the square stays
// moved, and the puff is left not computed, out of its project's relief and marked so in the tree; the document
// saved then opens, regenerated, alike, and Generate then computes the puff where the square now is, as the move
// not stopped does. One Undo takes the move back, square and relief; Redo leaves the puff not computed again.
TEST_F(DocumentHost, AbortAfterAHostMoveKeepsTheMoveAndLeavesTheOperationNotComputedAsSaved)
{
    const std::string saved = File("aborted.3dm");
    const std::string move = "SelNone\nSel last 1 curve\nMove 10 0 0\n";
    const std::string generate = RightClick("P") + "menu \"Generate\"\n";
    const std::string script =
        "DocCommand setup\nwindow \" Project Setup \"\nset 6002 40\nset 6003 40\nset 6004 4\nclick Generate\n"
        "Rectangle 10 10 25 25\n" +
        PuffOnLastCurve("P", "4") + "Echo == made\n" + look + move + "SelNone\nEcho == computed\n" + look + "Undo\n" +
        move + "window \"Processing...\"\nclick 6007\nSelNone\nEcho == aborted\n" + look + "List\nSave \"" + saved +
        "\"\nUndo\nEcho == undone\n" + look + "List\nRedo\nEcho == redone\n" + look + generate +
        "Echo == generated\n" + look + "DocProbe regen 1\nOpen \"" + saved + "\"\nEcho == reopened\n" + look +
        generate + "Echo == reopened generated\n" + look;
    const HostRun run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_TRUE(Messages(run).empty()) << run.out;
    const auto sections = Sections(run, looked);
    const std::vector<std::string> made = At(sections, "made"), computed = At(sections, "computed"),
                                   aborted = At(sections, "aborted");
    ASSERT_EQ(Starting(made, "grid ").size(), 1u) << run.out;
    EXPECT_NE(computed, made) << "the puff follows its square";
    EXPECT_EQ(Starting(aborted, "op: 5 "), std::vector<std::string>{"op: 5 P computed 0"}) << run.out;
    EXPECT_NE(Starting(aborted, "tree projects: P "), Starting(made, "tree projects: P ")) << "shown not computed";
    EXPECT_NE(Starting(aborted, "grid ")[0].find(" nonzero 0 "), std::string::npos) << "out of the relief";
    EXPECT_EQ(At(sections, "reopened"), aborted) << "saved and opened as the session held it";
    EXPECT_EQ(At(sections, "generated"), computed) << "Generate computes it where its square is";
    EXPECT_EQ(At(sections, "reopened generated"), computed);
    EXPECT_EQ(At(sections, "undone"), made) << "one Undo takes the move back";
    EXPECT_EQ(At(sections, "redone"), aborted);
    // The square, as List shows it after the Abort and after the Undo: its box.
    std::vector<std::string> boxes;
    const std::regex listed("^[0-9]+ curve (\\([^)]*\\) \\([^)]*\\))");
    std::istringstream out(run.out);
    std::smatch box;
    for (std::string line; std::getline(out, line);)
        if (std::regex_search(line, box, listed)) boxes.push_back(box[1]);
    EXPECT_EQ(boxes, (std::vector<std::string>{"(20 10 0) (35 25 0)", "(10 10 0) (25 25 0)"})) << run.out;
}

// ---- The Projects tree keeps every operation once ----

// A 40 x 60 mm project at 2 cells a millimetre with puffs P1 and P2 6 mm high, united, on circles of radius 8.
std::string TwoPuffs()
{
    return "DocCommand setup\nwindow \" Project Setup \"\nset 6002 60\nset 6003 40\nset 6004 2\nclick Generate\n"
           "Circle 15 20 0 8\n" +
           PuffOnLastCurve("P1", "6") + "Circle 30 40 0 8\n" + PuffOnLastCurve("P2", "6");
}

// The number of the lines equal to `line`.
long Count(const std::vector<std::string>& lines, const std::string& line)
{
    return std::count(lines.begin(), lines.end(), line);
}

// The Delete key and Ctrl+X on the root "Projects" ask first, naming how many projects go (No, the default, keeps
// them), and once agreed to take every project as one step of Undo: Undo brings them all back as they were, Redo
// takes them again. Saved after the Undo, the document opens as the session held it.
TEST_F(DocumentHost, TheRootsDeleteAsksNamingTheProjectsAndIsOneStepOfUndo)
{
    const std::string root = "window \"Kestrova Browser\"\nmouse 6001 down \"Projects\"\nmouse 6001 up \"Projects\"\n";
    const auto moment = [](const std::string& name) { return "Echo == " + name + "\n" + look; };
    const HostRun run =
        Host(TwoPuffs() + ProjectWithRelief(2) + moment("before") + root + "key Delete\n" + moment("kept") + root +
             "key Ctrl+X\nanswer yes\n" + moment("gone") + "Undo\n" + moment("back") + "Redo\n" + moment("gone again") +
             "Undo\n" + SavedAndReopened("root.3dm", look));
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const std::string question = "message: Delete all 2 projects and every operation in them?";
    EXPECT_EQ(Messages(run), (std::vector<std::string>{question, question})) << run.out;
    const auto sections = Sections(run, looked);
    const std::vector<std::string> before = At(sections, "before");
    EXPECT_EQ(At(sections, "kept"), before) << "No keeps everything";
    const std::vector<std::string> gone = At(sections, "gone");
    EXPECT_EQ(std::count_if(gone.begin(), gone.end(), [](const std::string& l) { return l.rfind("op: ", 0) == 0; }), 0)
        << run.out;
    EXPECT_EQ(At(sections, "back"), before);
    EXPECT_EQ(At(sections, "gone again"), gone);
    EXPECT_EQ(At(sections, "session"), before);
    EXPECT_EQ(At(sections, "reopened"), before);
}

// Cut and pasted, then Undo: the paste is the step undone, so the puff is once in its project (cut); Redo pastes it
// again and the project is drawn as its grid stands, its puff the caret; the saved document opens as the session
// held it, the puff listed once.
TEST_F(DocumentHost, UndoRightAfterAPasteTakesThePasteBackAndNothingElse)
{
    const auto moment = [](const std::string& name) {
        return "Echo == " + name + "\n" + look + "DocProbe selected\n";
    };
    const HostRun run = Host(TwoPuffs() + moment("made") + ClickAlone("P2") + "key Ctrl+X\n" + moment("cut") +
                             RightClick("") + "menu \"Paste\"\n" + moment("pasted") + "Undo\n" + moment("undone") +
                             "Redo\n" + moment("redone") + SavedAndReopened("pasted.3dm", look));
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_TRUE(Messages(run).empty()) << run.out;
    const auto sections = Sections(run, {"op: ", "grid ", "tree ", "selected:"});
    const auto withoutCaret = [](std::vector<std::string> lines) {
        std::erase_if(lines, [](const std::string& line) { return line.rfind("selected:", 0) == 0; });
        return lines;
    };
    const std::vector<std::string> made = withoutCaret(At(sections, "made")), cut = withoutCaret(At(sections, "cut"));
    EXPECT_EQ(Count(made, "op: 5 P2 computed 1"), 1);
    EXPECT_EQ(Count(cut, "op: 5 P2 computed 1"), 0);
    EXPECT_EQ(withoutCaret(At(sections, "pasted")), made) << "back in its place: the end of its project";
    EXPECT_EQ(withoutCaret(At(sections, "undone")), cut) << "Undo takes the paste back, not the cut before it";
    EXPECT_EQ(withoutCaret(At(sections, "redone")), made);
    EXPECT_EQ(Count(At(sections, "redone"), "selected: P2*"), 1) << "the pasted puff is the caret, its project shown";
    EXPECT_EQ(At(sections, "reopened"), At(sections, "session"));
    EXPECT_EQ(Count(At(sections, "reopened"), "op: 5 P2 computed 1"), 1);
}

// Puffs copied, then their curves deleted while the copies wait in the clipboard: the paste puts them in the project
// not computed, and says so for each, naming it, its project and the cause in the words an opening of a document
// uses. P1 is left with its detail curve alone (too few to compute with), P2 with none. Undo takes the paste back.
TEST_F(DocumentHost, APasteWhoseCurvesWentNamesEachOperationAndTheCause)
{
    // Curves 1 and 2 the border and detail of P1, 3 the border of P2.
    const std::string made =
        "Circle 15 20 0 8\nCircle 15 20 0 2\nCircle 40 20 0 8\nSelNone\n"
        "DocCommand setup\nwindow \" Project Setup \"\nset 6002 60\nset 6003 40\nset 6004 2\nclick Generate\n"
        "DocCommand puff\nwindow \" Puffing Operation\"\nset 1000 P1\nclick 1680\npick 1\nclick 1682\npick 2\n"
        "click Generate\nDocCommand puff\nwindow \" Puffing Operation\"\nset 1000 P2\nclick 1680\npick 3\n"
        "click Generate\n";
    const HostRun run = Host(made + ClickAlone("P1") + Click("P2", true) + "key Ctrl+C\nSel 1\nSel 3\nDelete\n"
                             "answer yes\nEcho == pasting\n" + Click("") + "key Ctrl+V\nEcho == pasted\n" + look +
                             "Undo\nEcho == undone\n" + look);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const auto sections = Sections(run, {"op: ", "message: "});
    const std::string cause = " is not computed: a curve it uses could not be found in the document. Edit it to "
                              "choose its curves again.";
    EXPECT_EQ(At(sections, "pasting"),
              (std::vector<std::string>{"message: \"P10\" in project 1 of 1, \" Project Setup \"" + cause,
                                        "message: \"P20\" in project 1 of 1, \" Project Setup \"" + cause}))
        << run.out;
    const std::vector<std::string> pasted = At(sections, "pasted");
    EXPECT_EQ(Count(pasted, "op: 5 P10 computed 0"), 1) << run.out;
    EXPECT_EQ(Count(pasted, "op: 5 P20 computed 0"), 1) << run.out;
    EXPECT_EQ(At(sections, "undone"), (std::vector<std::string>{"op: 1  Project Setup  computed 1",
                                                                 "op: 5 P1 computed 0", "op: 5 P2 computed 0"}))
        << "Undo takes both copies back";
}

// Operations copied or cut together are pasted together, after the caret, in their order, as one step: Undo takes
// exactly them back, Redo pastes them again, Undo again; none is lost or listed twice, and the pasted copies are
// named apart from their originals, as stored and as shown.
TEST_F(DocumentHost, WhatIsCopiedOrCutTogetherIsPastedTogetherAsOneStep)
{
    struct Case {
        const char* what;
        std::string lines;                 // from three puffs: select, copy or cut, choose where, paste
        std::vector<std::string> pasted;   // the operations' lines after the paste
        int steps;                         // the steps made: the paste, and a cut before it
    };
    const std::string three = TwoPuffs() + "Circle 30 15 0 5\n" + PuffOnLastCurve("P3", "3");
    const Case cases[] = {
        {"two copied, Ctrl+V on the project", ClickAlone("P1") + Click("P2", true) + "key Ctrl+C\n" + Click("") +
                                                  "key Ctrl+V\n",
         {"op: 1  Project Setup  computed 1", "op: 5 P1 computed 1", "op: 5 P2 computed 1", "op: 5 P3 computed 1",
          "op: 5 P10 computed 1", "op: 5 P20 computed 1"},
         1},
        {"two cut, the project menu's Paste", ClickAlone("P1") + Click("P3", true) + "key Ctrl+X\n" + RightClick("") +
                                                  "menu \"Paste\"\n",
         {"op: 1  Project Setup  computed 1", "op: 5 P2 computed 1", "op: 5 P1 computed 1", "op: 5 P3 computed 1"},
         2},
        // The cut leaves the project the caret: Ctrl+V pastes into it.
        {"three cut, Ctrl+V on the project", ClickAlone("P1") + Click("P2", true) + Click("P3", true) +
                                                 "key Delete\nkey Ctrl+V\n",
         {"op: 1  Project Setup  computed 1", "op: 5 P1 computed 1", "op: 5 P2 computed 1", "op: 5 P3 computed 1"},
         2},
    };
    std::string script = three + "Echo == start\n" + look;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const std::string n = std::to_string(k);
        // Each case starts where the one before ended: its paste (and cut) undone, the three puffs as made.
        script += cases[k].lines + "Echo == pasted " + n + "\n" + look + "Undo\nEcho == undone " + n + "\n" + look +
                  "Redo\nEcho == redone " + n + "\n" + look;
        for (int step = 0; step < cases[k].steps; ++step) script += "Undo\n";
        script += "Echo == again " + n + "\n" + look;
    }
    const HostRun run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_TRUE(Messages(run).empty()) << run.out;
    const auto sections = Sections(run, looked);
    const auto ops = [&sections](const std::string& name) {
        std::vector<std::string> lines;
        for (const std::string& line : At(sections, name))
            if (line.rfind("op: ", 0) == 0) lines.push_back(line);
        return lines;
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].what);
        const std::string n = std::to_string(k);
        EXPECT_EQ(ops("pasted " + n), cases[k].pasted) << run.out;
        EXPECT_EQ(At(sections, "redone " + n), At(sections, "pasted " + n));
        // Each label is its operation's stored name.
        for (const std::string& line : ops("pasted " + n)) {
            const std::string name = line.substr(6, line.rfind(" computed") - 6);
            if (name.find("Project") != std::string::npos) continue;
            EXPECT_EQ(Count(At(sections, "pasted " + n), "tree projects: " + name + " image 5"), 1) << name;
        }
        EXPECT_EQ(At(sections, "again " + n), At(sections, "start")) << "the copy or cut undone too";
    }
    EXPECT_EQ(ops("undone 0"), ops("start")) << "the copies' paste undone";
}

// Whichever of the four ways a puff is pasted, its item's label is its stored name, a copy's new name included, and
// the document saved then opens with those names; the menus' Paste and Ctrl+V put it in one place for one caret:
// after the caret's operation, at its project's end for the project.
TEST_F(DocumentHost, APastedOperationIsLabelledWithItsStoredNameWhicheverWayItIsPasted)
{
    struct Case {
        const char* what;
        std::string lines;
        std::vector<std::string> ops; // the operations' names afterwards, in list order
    };
    const Case cases[] = {
        {"the Delete key, then Ctrl+V after the caret the cut left", ClickAlone("P2") + "key Delete\nkey Ctrl+V\n",
         {"P1", "P2"}},
        {"Ctrl+C, then Ctrl+V after the copied one", ClickAlone("P1") + "key Ctrl+C\nkey Ctrl+V\n", {"P1", "P10", "P2"}},
        {"the menu's Cut, then Paste from the operation menu", RightClick("P1") + "menu \"Cut\"\n" + RightClick("P2") +
                                                                   "menu \"Paste\"\n",
         {"P10", "P2", "P1"}},
        {"Ctrl+X, then Paste from the project menu", ClickAlone("P1") + "key Ctrl+X\n" + RightClick("") +
                                                         "menu \"Paste\"\n",
         {"P10", "P2", "P1"}},
    };
    std::string script = TwoPuffs(), reopen = "DocProbe regen 1\n";
    for (size_t k = 0; k < std::size(cases); ++k) {
        const std::string n = std::to_string(k), file = File("pasted" + n + ".3dm");
        script += cases[k].lines + "Save \"" + file + "\"\nEcho == pasted " + n + "\n" + look;
        reopen += "Open \"" + file + "\"\nEcho == reopened " + n + "\n" + look;
    }
    const HostRun run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_TRUE(Messages(run).empty()) << run.out;
    const HostRun opened = Host(reopen);
    ASSERT_EQ(opened.code, 0) << opened.out << opened.err;
    const auto session = Sections(run, looked), again = Sections(opened, looked);
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].what);
        const std::string n = std::to_string(k);
        std::vector<std::string> names, labels;
        for (const std::string& line : At(session, "pasted " + n)) {
            if (line.rfind("op: 5 ", 0) == 0) names.push_back(line.substr(6, line.rfind(" computed") - 6));
            if (line.rfind("tree projects: P", 0) == 0 && line.rfind("tree projects: Projects ", 0) != 0)
                labels.push_back(line.substr(15, line.rfind(" image") - 15));
        }
        EXPECT_EQ(names, cases[k].ops) << run.out;
        EXPECT_EQ(labels, names) << "each label the stored name";
        EXPECT_EQ(At(again, "reopened " + n), At(session, "pasted " + n)) << "saved with the names shown";
    }
}

// A tracing renamed on the Vectors page (its menu's Rename, the name typed, Return) is named so in its block and its
// label, saved so and opened so; one Undo gives it its old name back, and does nothing more.
TEST_F(DocumentHost, ATracingRenamedOnTheVectorsPageIsSavedSoAndOneUndoTakesItBack)
{
    const std::string rename = "window \"Kestrova Browser\"\ntab \"Vectors Tree\"\nmouse 6029 rdown \"Vectors/T\"\n"
                               "mouse 6029 rup \"Vectors/T\"\nmenu Rename\ntype T \"Cat outline\"\nkey enter\n";
    const HostRun run = Host(EveryKind() + "Echo == made\n" + look + rename + "Echo == renamed\n" + look + "Save \"" +
                             File("renamed.3dm") + "\"\nUndo\nEcho == undone\n" + look + "New\nDocProbe regen 1\nOpen \"" +
                             File("renamed.3dm") + "\"\nEcho == reopened\n" + look);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_TRUE(Messages(run).empty()) << run.out;
    const auto sections = Sections(run, looked);
    const auto has = [&sections](const std::string& section, const std::string& line) {
        const std::vector<std::string> lines = At(sections, section);
        return std::count(lines.begin(), lines.end(), line) == 1;
    };
    ASSERT_TRUE(has("made", "op: 3 T computed 1")) << run.out;
    for (const char* section : {"renamed", "reopened"}) {
        SCOPED_TRACE(section);
        EXPECT_TRUE(has(section, "op: 3 Cat outline computed 1")) << "stored in its block: " << run.out;
        EXPECT_TRUE(has(section, "tree vectors: Cat outline image 3")) << "shown";
        EXPECT_FALSE(has(section, "op: 3 T computed 1"));
    }
    EXPECT_EQ(At(sections, "undone"), At(sections, "made"));
}

// A document with a tracing T, saved and opened again as the settings come (no regeneration on opening): on the
// Vectors page T, still marked as read, is renamed "Cat outline" (its menu's Rename, the name typed, Return), cut
// (a click, Delete) and pasted back (the root clicked, Ctrl+V) as a tracing of the session would be, each change
// one step of Undo that Redo makes again; the tracing pasted back is saved and opens under its new name, as read.
TEST_F(DocumentHost, ATracingOfADocumentOpenedWithoutRegenerationIsRenamedCutAndPastedBackEachOneUndoStep)
{
    const auto vectorsClick = [](const std::string& path) {
        const std::string item = "\"" + path + "\"";
        return "window \"Kestrova Browser\"\ntab \"Vectors Tree\"\nmouse 6029 down " + item + "\nmouse 6029 up " +
               item + "\n";
    };
    const std::string rename = "window \"Kestrova Browser\"\ntab \"Vectors Tree\"\nmouse 6029 rdown \"Vectors/T\"\n"
                               "mouse 6029 rup \"Vectors/T\"\nmenu Rename\ntype T \"Cat outline\"\nkey enter\n";
    const auto moment = [this](const std::string& name) {
        return "Save \"" + File(name + ".3dm") + "\"\nEcho == " + name + "\n" + look;
    };
    const auto step = [&moment](const std::string& name, const std::string& lines) {
        return lines + moment(name) + "Undo\n" + moment(name + " undone") + "Redo\n" + moment(name + " redone");
    };
    const HostRun run =
        Host(EveryKind() + "Save \"" + File("made.3dm") + "\"\nNew\nOpen \"" + File("made.3dm") + "\"\n" +
             moment("opened") + step("renamed", rename) +
             step("cut", vectorsClick("Vectors") + vectorsClick("Vectors/Cat outline") + "key Delete\n") +
             step("pasted", vectorsClick("Vectors") + "key Ctrl+V\n") + "New\nOpen \"" + File("pasted redone.3dm") +
             "\"\n" + moment("reopened"));
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_TRUE(Messages(run).empty()) << run.out;
    const auto sections = Sections(run, looked);
    const auto count = [&sections](const std::string& section, const std::string& line) {
        const std::vector<std::string> lines = At(sections, section);
        return std::count(lines.begin(), lines.end(), line);
    };
    // Opened as read, not computed.
    ASSERT_EQ(count("opened", "op: 3 T computed 0"), 1) << run.out;
    ASSERT_EQ(count("opened", "tree vectors: T image 8"), 1) << run.out;
    EXPECT_EQ(count("renamed", "op: 3 Cat outline computed 0"), 1) << "stored in its block: " << run.out;
    EXPECT_EQ(count("renamed", "tree vectors: Cat outline image 8"), 1) << "shown, still as read";
    EXPECT_EQ(count("renamed", "op: 3 T computed 0"), 0);
    EXPECT_EQ(At(sections, "renamed undone"), At(sections, "opened"));
    EXPECT_EQ(At(sections, "renamed redone"), At(sections, "renamed"));
    for (const std::string& line : At(sections, "cut")) {
        EXPECT_EQ(line.rfind("op: 3 ", 0), std::string::npos) << "cut: " << line;
        EXPECT_EQ(line.find("Cat outline"), std::string::npos) << "cut: " << line;
    }
    EXPECT_EQ(At(sections, "cut undone"), At(sections, "renamed"));
    EXPECT_EQ(At(sections, "cut redone"), At(sections, "cut"));
    EXPECT_EQ(count("pasted", "op: 3 Cat outline computed 0"), 1) << run.out;
    EXPECT_EQ(count("pasted", "tree vectors: Cat outline image 8"), 1) << run.out;
    EXPECT_EQ(At(sections, "pasted undone"), At(sections, "cut"));
    EXPECT_EQ(At(sections, "pasted redone"), At(sections, "pasted"));
    EXPECT_EQ(At(sections, "reopened"), At(sections, "pasted")) << "saved as the session held it";
}

// A drag that changes the order of overlapping operations recombines the project at once, as one step of Undo: PA
// (3 mm, united) dragged after PB (2 mm, made over half of it) gives the relief a fresh regeneration of that order
// gives, and exports it; Undo puts the order and the relief back. PA chosen (clicked) first and then pressed again
// and dragged moves as well, undone by one Undo. A drag out of the tree is a cut: Undo brings the operation back.
// Saved, the document opens as the session held it.
TEST_F(DocumentHost, ADragChangesTheProjectAndIsOneStepOfUndo)
{
    // An export adds the relief's mesh and the base's.
    const std::string exported = "SelNone\nSel last 2 mesh\nExport \"%\"\nSelNone\n";
    const auto exportAs = [&](const std::string& file) {
        std::string lines = RightClick("") + "menu \"Export to Rhino\"\n" + exported;
        lines.replace(lines.find('%'), 1, File(file));
        return lines;
    };
    const std::string drag = "window \"Kestrova Browser\"\n"
                             "drag 6001 \"Projects/ Project Setup /PA\" \"Projects/ Project Setup /PB\"\n";
    const std::string script =
        "DocCommand setup\nwindow \" Project Setup \"\nset 6002 40\nset 6003 40\nset 6004 4\nclick Generate\n"
        "Circle 20 20 0 10\n" +
        PuffOnLastCurve("PA", "3", "Unite") + "Rectangle 20 0 40 40\n" + PuffOnLastCurve("PB", "2", "Create") +
        "Echo == made\n" + look + drag + "Echo == dragged\n" + look + exportAs("dragged.stl") + RightClick("") +
        "menu \"Generate Project\"\nEcho == generated\n" + look + exportAs("generated.stl") + "Undo\nUndo\nUndo\n" +
        "Echo == undone\n" + look + Click("PA") + "DocProbe selected\n" + drag + "Echo == chosen dragged\n" + look +
        "Undo\nEcho == chosen undone\n" + look +
        "window \"Kestrova Browser\"\ndrag 6001 \"Projects/ Project Setup /PB\" outside\n"
        "answer yes\nEcho == out\n" + look + "Undo\nEcho == in\n" + look + SavedAndReopened("dragged.3dm", look);
    const HostRun run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const auto sections = Sections(run, looked);
    const auto ops = [&sections](const std::string& name) {
        std::vector<std::string> lines;
        for (const std::string& line : At(sections, name))
            if (line.rfind("op: ", 0) == 0 || line.rfind("grid ", 0) == 0) lines.push_back(line);
        return lines;
    };
    const std::vector<std::string> made = ops("made"), dragged = ops("dragged");
    ASSERT_EQ(made.size(), 4u) << run.out;
    ASSERT_EQ(dragged.size(), 4u) << run.out;
    EXPECT_EQ(dragged[1], "op: 5 PB computed 1");
    EXPECT_EQ(dragged[2], "op: 5 PA computed 1");
    EXPECT_NE(dragged[3], made[3]) << "where they overlap, the order decides the relief";
    EXPECT_EQ(ops("generated"), dragged) << "the relief the new order regenerates to";
    EXPECT_EQ(ReadBytes(folder / "dragged.stl"), ReadBytes(folder / "generated.stl")) << "and exports";
    EXPECT_FALSE(ReadBytes(folder / "dragged.stl").empty());
    EXPECT_EQ(ops("undone"), made) << "the two exports' steps, then the drag's";
    EXPECT_EQ(run.Lines({"selected:"}), std::vector<std::string>{"selected: PA*"});
    EXPECT_EQ(ops("chosen dragged"), dragged) << "the chosen puff dragged as the other was";
    EXPECT_EQ(ops("chosen undone"), made);
    const std::vector<std::string> out = ops("out");
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const std::string& l) { return l.find(" PB ") != std::string::npos; }),
              0);
    EXPECT_EQ(At(sections, "in"), At(sections, "undone"));
    EXPECT_EQ(At(sections, "reopened"), At(sections, "session"));
}

// A project of more operations than the Projects tree shows at once: pasted in one after another, each joins the
// project's grid, and the document opened again with "Regenerate on load" is computed whole, however far the
// tree was scrolled to its last item, node for node as the session held it.
TEST_F(DocumentHost, AProjectOfMoreOperationsThanTheTreeShowsIsComputedWhole)
{
    std::string script = "Circle 5 2.5 0 1.5\nSelNone\nDocCommand setup\nset 6002 5\nset 6003 10\nset 6004 2\n"
                         "click Generate\nSel 1\nDocCommand puff\nset 1000 P\nclick Generate\nSelNone\n"
                         "window \"Kestrova Browser\"\nDocProbe pick 2\nkey Ctrl+C\n";
    // Each copy goes in right after the project's own item, so that P moves down one item a paste (the mouse would
    // have to scroll the tree to reach it).
    for (int k = 0; k < 40; ++k)
        script += "DocProbe pick 1\nkey Ctrl+V\nDocProbe pick " + std::to_string(k + 3) + "\nkey Ctrl+C\n";
    script += SavedAndReopened("many.3dm", look);
    const HostRun run = Host(script);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_TRUE(Messages(run).empty()) << run.out;
    const auto sections = Sections(run, {"op: ", "grid "});
    const std::vector<std::string>& session = sections.at("session");
    EXPECT_EQ(std::count_if(session.begin(), session.end(),
                            [](const std::string& line) { return line.find(" computed 1") != std::string::npos; }),
              42)
        << run.out;
    EXPECT_EQ(sections.at("reopened"), session) << run.out;
}

// A session of random steps a user takes: projects and puffs made, set up anew and edited in their sheets (their
// Generate run to its end or stopped by Abort), items of the Projects tree clicked (one or several, the root too),
// renamed and dragged (onto another item or out of the tree), the Delete key, Ctrl+X, Ctrl+C and Ctrl+V (a paste
// undone at once now and then), Undo and Redo (now and then a run of them reaching far back), Delete Project, the
// host's Delete and Move of the curves drawn last (used by puffs or not; a Move's computation now and then stopped
// by Abort, a Move now and then followed by Generate Project and Undo), Generate and Generate Project run to their
// end or stopped, exports, and the document saved now and then. Every document saved, opened again and regenerated,
// holds
// the operations the session listed, in its order, each once, and the grids the session's projects held, node for
// node. At its end the session is undone step by step back to its start, where no operation is left, and redone to
// its end, which holds the operations and grids it held before, each once: none lost or doubled by the history.
// KESTROVA_RANDOM_STEPS and KESTROVA_RANDOM_SEED make a longer or another run (default: 40 steps, seed 97);
// KESTROVA_RANDOM_LOG names a file for the session's script and output, beside which go what the reopening
// printed and the documents saved.
TEST_F(DocumentHost, RandomSessionsSaveDocumentsThatOpenAsTheSessionHeldThem)
{
    const char* stepsText = std::getenv("KESTROVA_RANDOM_STEPS");
    const char* seedText = std::getenv("KESTROVA_RANDOM_SEED");
    const int steps = stepsText != nullptr ? std::atoi(stepsText) : 40;
    std::mt19937 random(seedText != nullptr ? static_cast<unsigned>(std::atoi(seedText)) : 97u);
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int saved = 0, puffs = 0, names = 0;
    const auto save = [&]() {
        const std::string n = std::to_string(++saved);
        return "Save \"" + File("random" + n + ".3dm") + "\"\nEcho == saved " + n + "\nDocProbe ops\nDocProbe grids\n";
    };
    const std::string browser = "window \"Kestrova Browser\"\ntab \"Projects Tree\"\n";
    const std::string abort = "window \"Processing...\"\nclick 6007\n";
    // A project with a puff to start from. A new puff is named P<n>p: a copy is named with digits after its
    // original's name, which no new puff's name can then be.
    std::string script = "DocCommand setup\nset 6002 5\nset 6003 8\nset 6004 2\nclick Generate\n"
                         "Circle 2.5 2.5 0 1\nSelNone\nSel last 1 curve\nDocCommand puff\nset 1000 P0p\nclick Generate\n"
                         "SelNone\n";
    for (int step = 0; step < steps; ++step) {
        const int what = pick(100);
        const std::string item = std::to_string(pick(12));
        if (what < 6) {
            script += "DocCommand setup\nwindow \" Project Setup \"\nset 6002 " + std::to_string(4 + pick(3)) +
                      "\nset 6003 " + std::to_string(6 + pick(5)) + "\nset 6004 " + std::to_string(2 + pick(2)) +
                      "\nclick Generate\n";
        } else if (what < 17) {
            const double x = 1.5 + 0.25 * pick(8), y = 1.5 + 0.25 * pick(8);
            script += "Circle " + std::to_string(x) + " " + std::to_string(y) + " 0 1\nSelNone\nSel last 1 curve\n" +
                      "DocCommand puff\nwindow \" Puffing Operation\"\nset 1000 P" + std::to_string(++puffs) + "p" +
                      "\nclick Generate\nSelNone\n";
        } else if (what < 23) {
            // The caret's sheet: a puff's height or a project's cells; its Generate stopped now and then. When the
            // sheet is the other kind, its Generate runs with the values it holds; whatever is left open is
            // cancelled. The lines of the kind of sheet that did not open fail (and so does the first line after
            // them, which finds no sheet it names).
            const bool stopped = pick(3) == 0;
            const bool height = pick(2) == 0;
            const std::string value = height ? std::to_string(1 + pick(6)) : std::to_string(2 + pick(2));
            script += browser + "DocProbe menu Edit\n";
            for (const bool puff : {true, false}) {
                script += puff ? "window \" Puffing Operation\"\n" : "window \" Project Setup \"\n";
                if (puff == height) script += (puff ? "set 1683 " : "set 6004 ") + value + "\n";
                script += "click Generate\n" + (stopped ? abort : "") + "click Cancel\n";
            }
        } else if (what < 35) {
            script += browser + "DocProbe pick " + std::to_string(pick(12)) + "\n";
            if (pick(3) == 0) script += "DocProbe pick " + std::to_string(1 + pick(12)) + " ctrl\n";
        } else if (what < 47) {
            const char* const keys[] = {"Delete", "Ctrl+X", "Ctrl+C", "Ctrl+V", "Ctrl+V\nUndo"};
            // A question on the root, answered either way; an answer with none asked fails, and the session goes on.
            script += browser + "key " + keys[pick(5)] + "\nanswer " + (pick(2) == 0 ? "yes" : "no") + "\n";
        } else if (what < 51) {
            script += browser + "DocProbe drag " + item + " " + (pick(4) == 0 ? "outside\nanswer yes" : std::to_string(pick(12))) + "\n";
        } else if (what < 54) {
            // A new name, an empty one, or one that may be taken.
            const std::string renames[] = {"N" + std::to_string(++names), "\"\"", "P" + std::to_string(pick(puffs + 1)) + "p"};
            script += browser + "DocProbe rename " + renames[pick(3)] + "\n";
        } else if (what < 66) {
            const char* const undo[] = {"Undo\n", "Undo\nRedo\n", "Redo\n"};
            script += undo[pick(3)];
            if (pick(4) == 0) {
                const int back = 3 + pick(10);
                for (int k = 0; k < back; ++k) script += "Undo\n";
                for (int k = pick(back + 1); k > 0; --k) script += "Redo\n";
            }
        } else if (what < 70) {
            script += browser + "DocProbe menu \"Delete Project\"\nanswer yes\n";
        } else if (what < 74) {
            script += "SelNone\nSel last " + std::to_string(1 + pick(2)) + " curve\nDelete\nanswer yes\n";
        } else if (what < 78) {
            // The host's Move of the curves drawn last (used by puffs or not), the computation it starts now and then
            // stopped by Abort (a move of curves no puff uses starts none), now and then followed by the caret's
            // Generate and Generate Project and an Undo.
            const char* const offsets[] = {"-1", "-0.5", "0", "0.5", "1"};
            script += "SelNone\nSel last " + std::to_string(1 + pick(2)) + " curve\nMove " + offsets[pick(5)] + " " +
                      offsets[pick(5)] + " 0\n";
            if (pick(4) == 0) script += abort;
            script += "SelNone\n";
            if (pick(3) == 0) script += browser + "DocProbe menu Generate\nDocProbe menu \"Generate Project\"\nUndo\n";
        } else if (what < 81) {
            // The caret's own Generate (an operation's or its project's), the other one finding nothing to do.
            script += browser + "DocProbe menu Generate\n" + abort + "DocProbe menu \"Generate Project\"\n" + abort;
        } else if (what < 86) {
            script += browser + "DocProbe menu Generate\nDocProbe menu \"Generate Project\"\n";
        } else if (what < 91) {
            script +=
                browser + (pick(2) == 0 ? "DocProbe menu \"Export to Rhino\"\n" : "DocProbe menu \"Export All\"\n");
        } else {
            script += save();
        }
    }
    // A point drawn last, a step of its own: nothing is left to redo beyond this end.
    script += "Point 0 0 0\n" + save();
    // Back to the start of the history and forward again: more Undo and Redo lines than the steps made, the spare
    // ones finding nothing to do.
    const int last = saved;
    for (int k = 0; k < 4 * steps + 20; ++k) script += "Undo\n";
    script += "Echo == start\nDocProbe ops\n";
    for (int k = 0; k < 4 * steps + 20; ++k) script += "Redo\nanswer yes\n";
    script += save();
    // Lines that find nothing to act on (an abort with no computation running, an answer with no question) fail
    // and the session goes on.
    const HostRun run = BoundedHost(script, "exec timeout --kill-after=5 900 ", "--keep-going");
    // A developer's look at the whole session: its script and what it printed.
    if (const char* log = std::getenv("KESTROVA_RANDOM_LOG")) std::ofstream(log) << script << "\n----\n" << run.out;
    ASSERT_NE(run.code, 124) << "the session did not end";
    EXPECT_EQ(run.out.find("AddressSanitizer"), std::string::npos) << run.out;
    std::string reopen = "DocProbe regen 1\n";
    for (int n = 1; n <= saved; ++n)
        reopen += "Open \"" + File("random" + std::to_string(n) + ".3dm") + "\"\nEcho == opened " + std::to_string(n) +
                  "\nDocProbe ops\nDocProbe grids\n";
    const HostRun opened = TimedHost(reopen, 600);
    if (const char* log = std::getenv("KESTROVA_RANDOM_LOG")) {
        std::ofstream(std::string(log) + ".opened") << opened.out;
        for (int n = 1; n <= saved; ++n)
            std::filesystem::copy_file(File("random" + std::to_string(n) + ".3dm"),
                                       std::string(log) + "." + std::to_string(n) + ".3dm",
                                       std::filesystem::copy_options::overwrite_existing);
    }
    ASSERT_EQ(opened.code, 0) << opened.out;
    const auto session = Sections(run, {"op: ", "grid "});
    const auto again = Sections(opened, {"op: ", "grid "});
    // The operations by kind and name, in order; whether they are computed is the session's own.
    const auto named = [](std::vector<std::string> lines) {
        for (std::string& line : lines)
            if (line.rfind("op: ", 0) == 0) line = line.substr(0, line.rfind(" computed "));
        return lines;
    };
    int equal = 0, withProjects = 0, doubled = 0;
    for (int n = 1; n <= saved; ++n) {
        const std::string k = std::to_string(n);
        ASSERT_EQ(session.count("saved " + k), 1u) << run.out;
        ASSERT_EQ(again.count("opened " + k), 1u) << opened.out;
        const std::vector<std::string> held = named(session.at("saved " + k));
        EXPECT_EQ(named(again.at("opened " + k)), held) << "document " << k;
        equal += named(again.at("opened " + k)) == held ? 1 : 0;
        withProjects +=
            std::any_of(held.begin(), held.end(), [](const std::string& l) { return l.rfind("grid ", 0) == 0; });
        // Each operation once: names stay apart (a copy is named apart from its original), so one named twice is one
        // listed twice. Projects keep their own label, which they share.
        for (const std::string& line : held)
            if (line.rfind("op: 5 ", 0) == 0 && std::count(held.begin(), held.end(), line) > 1) ++doubled;
    }
    EXPECT_EQ(doubled, 0) << "an operation listed twice";
    // Undone to the start of its history, the session holds no operation; redone to its end, what it held before.
    ASSERT_EQ(session.count("start"), 1u);
    EXPECT_TRUE(session.at("start").empty()) << run.out;
    EXPECT_EQ(named(session.at("saved " + std::to_string(saved))), named(session.at("saved " + std::to_string(last))))
        << "the history undone and redone holds what it held";
    std::printf("random session: %d steps, %d documents saved and reopened (%d with projects), %d equal, %d "
                "operations listed twice; undone to its start and redone to its end %s\n",
                steps, saved, withProjects, equal, doubled,
                named(session.at("saved " + std::to_string(saved))) == named(session.at("saved " + std::to_string(last)))
                    ? "as it was"
                    : "NOT as it was");
    EXPECT_GT(withProjects, 0) << "no document held a project";
}

} // namespace

#endif
