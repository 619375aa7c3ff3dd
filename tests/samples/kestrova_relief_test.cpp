// The command kestrova-relief, run as the program it is on pictures of every
// format and shape, on bad inputs and misused command lines: exit codes, the
// lines it prints, and the files it writes (or does not).

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_cost.h"
#include "file_nodes.h"

namespace {

namespace fs = std::filesystem;

const std::string kProgram = KESTROVA_RELIEF_PROGRAM;

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the program in `folder` with `args`; standard output and error kept apart. A program that writes into
// FIFOs is ended by SIGALRM (exit code 142) should it wait on one for good. `limit`, when given, is a bound on
// the size of a file the program may write.
Outcome RunProgram(const fs::path& folder, const std::vector<std::string>& args, unsigned hangGuardSeconds = 0,
                   rlim_t limit = RLIM_INFINITY)
{
    const fs::path outFile = folder.parent_path() / (folder.filename().string() + ".out");
    const fs::path errFile = folder.parent_path() / (folder.filename().string() + ".err");
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(126);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        if (hangGuardSeconds > 0) alarm(hangGuardSeconds);
        if (limit != RLIM_INFINITY) {
            // A write past the bound fails (EFBIG) rather than ending the program.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit bound{limit, limit};
            if (setrlimit(RLIMIT_FSIZE, &bound) != 0) _exit(126);
        }
        std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(kProgram.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome outcome;
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = ReadFile(outFile);
    outcome.err = ReadFile(errFile);
    fs::remove(outFile);
    fs::remove(errFile);
    return outcome;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Standard error without the progress lines a slow build prints ("kestrova-relief: STEP... N s").
std::string WithoutProgress(const std::string& err)
{
    std::string kept;
    for (const std::string& line : Lines(err))
        if (line.rfind("kestrova-relief: ", 0) != 0 || line.size() < 5 || line.compare(line.size() - 2, 2, " s") != 0 ||
            line.find("... ") == std::string::npos)
            kept += line + "\n";
    return kept;
}

// What an ASCII STL file holds, read here on its own: facets, the extent of its corners, the highest corner at
// the picture's lower-left corner (x = y = 0).
struct StlFacts {
    long facets = 0;
    double maxX = -1e300, maxY = -1e300, minX = 1e300, minY = 1e300, maxZ = -1e300;
    double cornerZ = -1e300;
};

StlFacts ReadStl(const fs::path& path)
{
    StlFacts facts;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "FACET") ++facts.facets;
        if (first != "VERTEX") continue;
        double x, y, z;
        words >> x >> y >> z;
        facts.maxX = std::max(facts.maxX, x);
        facts.maxY = std::max(facts.maxY, y);
        facts.minX = std::min(facts.minX, x);
        facts.minY = std::min(facts.minY, y);
        facts.maxZ = std::max(facts.maxZ, z);
        if (x == 0.0 && y == 0.0) facts.cornerZ = std::max(facts.cornerZ, z);
    }
    return facts;
}

// How the edges of an ASCII STL file's facets are used, their corners welded by position as a mesh checker welds
// them: edges in other than two facets, and edges that two facets run the same way (a solid's facets run each of
// its edges once each way).
struct EdgeUses {
    long facets = 0, edges = 0;
    long notInTwo = 0, sameWay = 0;
};

EdgeUses CountEdgeUses(const fs::path& path)
{
    using Corner = std::tuple<double, double, double>;
    std::map<std::pair<Corner, Corner>, int> directed;
    std::vector<Corner> facet;
    EdgeUses uses;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first != "VERTEX") continue;
        double x = 0, y = 0, z = 0;
        words >> x >> y >> z;
        facet.emplace_back(x, y, z);
        if (facet.size() < 3) continue;
        ++uses.facets;
        for (int k = 0; k < 3; ++k) ++directed[{facet[k], facet[(k + 1) % 3]}];
        facet.clear();
    }
    std::map<std::pair<Corner, Corner>, int> undirected;
    for (const auto& [edge, count] : directed) {
        if (count > 1) ++uses.sameWay;
        undirected[std::minmax(edge.first, edge.second)] += count;
    }
    uses.edges = long(undirected.size());
    for (const auto& [edge, count] : undirected) uses.notInTwo += count != 2;
    return uses;
}

long Count(const std::string& text, const std::string& word)
{
    long n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

// The number after `before` in `text`; -1 when absent.
long NumberAfter(const std::string& text, const std::string& before)
{
    const std::size_t at = text.find(before);
    return at == std::string::npos ? -1 : std::atol(text.c_str() + at + before.size());
}

std::vector<std::string> Listing(const fs::path& folder)
{
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class KestrovaReliefTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string pattern = (fs::temp_directory_path() / "kestrova-relief-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        s_root = pattern;
        s_pictures = s_root / "pictures";
        const std::string command =
            "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/relief_pictures.py " + s_pictures.string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ofstream(s_pictures / "notes.txt") << "a text file, not a picture\n";
        const std::string jpeg = ReadFile(s_pictures / "disc.jpg");
        std::ofstream(s_pictures / "cut.jpg", std::ios::binary) << jpeg.substr(0, jpeg.size() / 3);
        fs::create_directory(s_pictures / "folder.jpg");
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        fs::remove_all(s_root, ignored);
    }

    // A fresh empty folder to run in.
    fs::path Fresh(const std::string& name)
    {
        const fs::path folder = s_root / name;
        fs::remove_all(folder);
        fs::create_directories(folder);
        return folder;
    }
    static std::string Picture(const char* name) { return (s_pictures / name).string(); }

    static fs::path s_root, s_pictures;
};

fs::path KestrovaReliefTest::s_root;
fs::path KestrovaReliefTest::s_pictures;

} // namespace

TEST_F(KestrovaReliefTest, EveryPictureFormatWeReadBecomesAReliefOfItsAspectWithTrueCounts)
{
    struct Case {
        const char* picture;
        std::vector<std::string> options;
        double width, length; // millimetres the relief spans
        int nx, ny;           // grid nodes
    };
    const Case cases[] = {
        {"disc.jpg", {"--width", "30", "--resolution", "2"}, 30, 22.5, 61, 46},
        {"disc.bmp", {"--width", "30", "--resolution", "2"}, 30, 22.5, 61, 46},
        {"disc.gif", {"--width=30", "--resolution=2"}, 30, 22.5, 61, 46},
        // 3:2 and portrait pictures keep their shape; the length given wins over the aspect.
        {"wide.jpg", {"--width", "30", "--resolution", "1"}, 30, 20, 31, 21},
        {"tall.gif", {"--width", "20", "--resolution", "1"}, 20, 30, 21, 31},
        {"wide.jpg", {"--width", "30", "--length", "10", "--resolution", "1"}, 30, 10, 31, 11},
        // A phone's picture, stored on its side with the EXIF orientation that shows it upright, is the wide
        // picture; a CMYK one with Adobe's inverted samples is the disc, dark still high.
        {"phone.jpg", {"--width", "30", "--resolution", "1"}, 30, 20, 31, 21},
        {"cmyk.jpg", {"--width", "30", "--resolution", "2"}, 30, 22.5, 61, 46},
        // Without a resolution: a node per pixel up to 2 per millimetre (150 pixels over 100 mm: 1); the
        // length from the aspect in whole cells (66.67 mm: 67 cells of 1 mm, 26.67 mm: 53 cells of 0.5 mm).
        {"wide.jpg", {"--width", "100"}, 100, 67, 101, 68},
        {"wide.jpg", {"--width", "40"}, 40, 26.5, 81, 54},
        // A given size that is not a whole number of cells is cut to whole cells, and said so.
        {"disc.jpg", {"--width", "10.3", "--length", "5.2", "--resolution", "2"}, 10, 5, 21, 11},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string label = std::string(c.picture) + " case " + std::to_string(n);
        SCOPED_TRACE(label);
        const fs::path folder = Fresh("run" + std::to_string(n++));
        std::vector<std::string> args = {Picture(c.picture), "-o", "out"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome outcome = RunProgram(folder, args);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_EQ(WithoutProgress(outcome.err), "");
        const std::string stem = fs::path(c.picture).stem().string();
        ASSERT_EQ(Listing(folder / "out"),
                  (std::vector<std::string>{stem + ".stl", stem + "_curves.zrn", stem + "_relief.png"}));
        const std::vector<std::string> lines = Lines(outcome.out);
        ASSERT_EQ(lines.size(), 4u) << outcome.out;
        char extent[160];
        std::snprintf(extent, sizeof extent, "-> %g x %g mm at ", c.width, c.length);
        EXPECT_NE(lines[0].find(extent), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("(grid " + std::to_string(c.nx) + " x " + std::to_string(c.ny) + ")"),
                  std::string::npos)
            << lines[0];

        // The counts printed are what the files hold.
        const StlFacts stl = ReadStl(folder / "out" / (stem + ".stl"));
        EXPECT_EQ(lines[1].rfind("  out/" + stem + ".stl: ", 0), 0u) << lines[1];
        EXPECT_EQ(NumberAfter(lines[1], "solid, "), stl.facets);
        EXPECT_GT(stl.facets, 2L * (c.nx - 1) * (c.ny - 1)) << "a closed solid: top, bottom and walls";
        const std::string curves = ReadFile(folder / "out" / (stem + "_curves.zrn"));
        EXPECT_EQ(NumberAfter(lines[2], "outlines, "), Count(curves, "REGION START"));
        // The disc and the bar, whatever else the tracing finds at a picture's edge.
        EXPECT_GE(Count(curves, "REGION START"), 2);
        EXPECT_EQ(ReadFile(folder / "out" / (stem + "_relief.png")).substr(0, 4), "\x89PNG");
        EXPECT_EQ(lines[3], "  out/" + stem + "_relief.png: a hillshade of the relief");

        // The solid spans the relief's extent; dark is high, up to the height asked (4 by default).
        EXPECT_NEAR(stl.minX, 0.0, 1e-6);
        EXPECT_NEAR(stl.minY, 0.0, 1e-6);
        EXPECT_NEAR(stl.maxX, c.width, 1e-4);
        EXPECT_NEAR(stl.maxY, c.length, 1e-4);
        EXPECT_GT(stl.maxZ, 3.0);
        EXPECT_LE(stl.maxZ, 4.0 + 1e-6);
        EXPECT_LT(stl.cornerZ, 1.0) << "the light ground stays low";
    }
}

TEST_F(KestrovaReliefTest, LightHighRaisesTheGroundToTheHeightAsked)
{
    const fs::path folder = Fresh("light");
    const Outcome outcome = RunProgram(folder, {Picture("disc.bmp"), "--width", "12", "--resolution", "1",
                                                "--light-high", "--height", "10", "--smoothing", "0"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    // The current folder by default.
    const StlFacts stl = ReadStl(folder / "disc.stl");
    EXPECT_NEAR(stl.cornerZ, 10.0 * 230 / 255, 0.2) << "ground grey 230 of 255, light is high";
    EXPECT_NE(outcome.out.find("10 mm high"), std::string::npos) << outcome.out;
}

// Raised areas a grid node apart (the gaps between the horse's legs; the one white pixel of the smallest picture
// with such a gap) meet along edges on the base: the solid is still a manifold, every edge in exactly two facets,
// run once each way.
TEST_F(KestrovaReliefTest, WhereRaisedAreasMeetOnTheBaseTheSolidKeepsEveryEdgeInTwoFacets)
{
    const fs::path folder = Fresh("manifold");
    const std::string command = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/solid_pictures.py " + folder.string();
    const int status = std::system(command.c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << "scikit-image or Pillow is missing";
    ASSERT_EQ(status, 0) << command;
    for (const char* picture : {"horse", "gap"}) {
        SCOPED_TRACE(picture);
        const Outcome outcome = RunProgram(folder, {std::string(picture) + ".bmp", "-o", picture});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        const fs::path stl = folder / picture / (std::string(picture) + ".stl");
        const EdgeUses uses = CountEdgeUses(stl);
        EXPECT_EQ(uses.facets, NumberAfter(outcome.out, "solid, ")) << outcome.out;
        EXPECT_GT(uses.edges, uses.facets) << "a solid's facets share their edges";
        EXPECT_EQ(uses.notInTwo, 0) << "edges not in exactly two facets";
        EXPECT_EQ(uses.sameWay, 0) << "edges that two facets run the same way";
        EXPECT_EQ(2 * uses.edges, 3 * uses.facets) << "every edge in two facets";
    }
}

TEST_F(KestrovaReliefTest, ABadInputIsOneLineWithItsReasonAndWritesNothing)
{
    std::ofstream(s_root / "a-file") << "x";
    const std::string aFile = (s_root / "a-file").string();
    struct Case {
        std::vector<std::string> args;
        std::string line; // what standard error holds, after "kestrova-relief: "
    };
    const std::string disc = Picture("disc.jpg");
    const Case cases[] = {
        {{Picture("none.jpg")}, Picture("none.jpg") + ": no such file"},
        {{Picture("notes.txt")}, Picture("notes.txt") + ": not a picture we read (BMP, JPEG or GIF)"},
        {{Picture("folder.jpg")}, Picture("folder.jpg") + ": a folder, not a picture"},
        {{Picture("disc.png")},
         Picture("disc.png") + ": a PNG picture, which is not read here (BMP, JPEG and GIF are)"},
        {{disc, "-o", aFile + "/out"}, aFile + "/out: the folder cannot be made (Not a directory)"},
        {{disc, "-o", aFile}, aFile + ": not a folder"},
        // Values the relief and tracing operations refuse.
        {{disc, "--smoothing", "35"}, "the smoothing must be from 0 to 34"},
        {{disc, "--smoothing", "-1"}, "the smoothing must be from 0 to 34"},
        {{disc, "--resolution", "0"}, "the resolution must be a whole number of nodes per millimetre, 1 or more"},
        {{disc, "--width", "-5"}, "the width must be a positive number of millimetres"},
        {{disc, "--width", "0"}, "the width must be a positive number of millimetres"},
        {{disc, "--length", "0"}, "the length must be a positive number of millimetres"},
        {{disc, "--length", "-1"}, "the length must be a positive number of millimetres"},
        {{disc, "--resolution", "-1"}, "the resolution must be a whole number of nodes per millimetre, 1 or more"},
        {{disc, "--width", "0.4", "--resolution", "2"},
         "the width must span at least one grid cell, 0.5 mm at 2 nodes per mm"},
        {{disc, "--length", "0.9", "--resolution", "1"},
         "the length must span at least one grid cell, 1 mm at 1 nodes per mm"},
        {{disc, "--height", "0"}, "the height must be a positive number of millimetres"},
        {{disc, "--height", "-1"}, "the height must be a positive number of millimetres"},
        {{disc, "--height", "1e39"}, "the height must be at most 3.40282e+38 mm, the most a height grid holds"},
        {{disc, "--threshold", "256"}, "the threshold must be from 0 to 255"},
        {{disc, "--width", "100000", "--resolution", "10"},
         "a grid of 100000 x 75000 mm at 10 nodes per mm has more than 268435456 nodes"},
        {{disc, "--width", "10", "--length", "1e9", "--resolution", "1"},
         "a grid of 10 x 1e+09 mm at 1 nodes per mm has more than 268435456 nodes"},
        {{disc, "--width", "10", "--resolution", "1000000000"},
         "a grid of 10 x 7.5 mm at 1000000000 nodes per mm has more than 268435456 nodes"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const fs::path folder = Fresh("bad" + std::to_string(n++));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", "out"});
        // A case that names its own output folder keeps it: the last -o wins, so it goes last.
        if (std::find(c.args.begin(), c.args.end(), "-o") != c.args.end()) args = c.args;
        const Outcome outcome = RunProgram(folder, args);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, "kestrova-relief: " + c.line + "\n");
        EXPECT_EQ(outcome.out, "");
        EXPECT_TRUE(Listing(folder).empty()) << "nothing written";
    }
    // A damaged picture names the decoder's reason on its one line.
    const Outcome cut = RunProgram(Fresh("cut"), {Picture("cut.jpg")});
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_EQ(cut.err.rfind("kestrova-relief: " + Picture("cut.jpg") + ": a damaged picture (", 0), 0u) << cut.err;
    EXPECT_EQ(Lines(cut.err).size(), 1u);
    EXPECT_TRUE(Listing(s_root / "cut").empty());
}

TEST_F(KestrovaReliefTest, HelpAndMisuse)
{
    const fs::path folder = Fresh("usage");
    const Outcome help = RunProgram(folder, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: kestrova-relief PICTURE [-o FOLDER]", 0), 0u);
    for (const char* option : {"--width", "--length", "--resolution", "--height", "--light-high", "--smoothing",
                               "--threshold", "-o, --output"})
        EXPECT_NE(help.out.find(std::string("\n  ") + option), std::string::npos) << option;
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(RunProgram(folder, {Picture("disc.jpg"), "-h"}).exitCode, 0) << "help before any work";

    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    const Case cases[] = {
        {{}, "which picture?"},
        {{"-o", "out"}, "which picture?"},
        {{Picture("disc.jpg"), "--width", "wide"}, "--width takes a number, not \"wide\""},
        {{Picture("disc.jpg"), "--smoothing", "1.5"}, "--smoothing takes a whole number, not \"1.5\""},
        {{Picture("disc.jpg"), "--bogus"}, "unknown option --bogus"},
        {{Picture("disc.jpg"), "--light-high=1"}, "unknown option --light-high=1"},
        {{Picture("disc.jpg"), Picture("disc.bmp")}, "one picture at a time"},
        {{Picture("disc.jpg"), "-o"}, "-o needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const Outcome outcome = RunProgram(folder, c.args);
        EXPECT_EQ(outcome.exitCode, 2);
        const std::vector<std::string> lines = Lines(outcome.err);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], std::string("kestrova-relief: ") + c.reason);
        EXPECT_EQ(lines[1].rfind("usage: kestrova-relief PICTURE", 0), 0u);
        EXPECT_EQ(outcome.out, "");
    }
    EXPECT_TRUE(Listing(folder).empty());
}

// Outputs whose names are FIFOs are written into them, the FIFOs staying FIFOs; a socket in an output's place is
// refused by its name, and nothing is left written.
TEST_F(KestrovaReliefTest, OutputsThatAreFifosAreWrittenIntoAndASocketIsRefused)
{
    const std::vector<std::string> args = {Picture("disc.jpg"), "-o", "out", "--width", "30", "--resolution", "2"};
    const fs::path plain = Fresh("plain");
    const Outcome made = RunProgram(plain, args);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::vector<std::string> outputs = Listing(plain / "out");
    ASSERT_EQ(outputs, (std::vector<std::string>{"disc.stl", "disc_curves.zrn", "disc_relief.png"}));

    const fs::path piped = Fresh("piped");
    fs::create_directory(piped / "out");
    std::vector<std::unique_ptr<kestrova_test::FifoReader>> readers;
    for (const std::string& name : outputs) {
        readers.push_back(std::make_unique<kestrova_test::FifoReader>((piped / "out" / name).string()));
        ASSERT_TRUE(readers.back()->IsOpen());
    }
    const Outcome outcome = RunProgram(piped, args, 300);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, made.out) << "the same counts";
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        SCOPED_TRACE(outputs[k]);
        const std::string got = readers[k]->Bytes(), written = ReadFile(plain / "out" / outputs[k]);
        EXPECT_TRUE(got == written) << "the FIFO's reader got " << got.size() << " bytes of " << written.size();
        EXPECT_EQ(kestrova_test::NodeKind((piped / "out" / outputs[k]).string()), 'p');
    }
    EXPECT_EQ(Listing(piped / "out"), outputs);

    const fs::path refused = Fresh("refused");
    fs::create_directory(refused / "out");
    kestrova_test::BoundSocket socket((refused / "out" / "disc.stl").string());
    ASSERT_TRUE(socket.IsOpen());
    const Outcome failed = RunProgram(refused, args, 300);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(WithoutProgress(failed.err), "kestrova-relief: cannot write out/disc.stl: it is a socket (only a file, a "
                                           "character device or a FIFO is written)\n");
    EXPECT_EQ(Listing(refused / "out"), std::vector<std::string>{"disc.stl"});
    EXPECT_EQ(kestrova_test::NodeKind((refused / "out" / "disc.stl").string()), 's');
}

namespace {

// The files in a folder and what they hold.
std::map<std::string, std::string> Contents(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const std::string& name : Listing(folder)) files[name] = ReadFile(folder / name);
    return files;
}

} // namespace

// A second run that fails leaves the files of the run before as they were, byte for byte, and names the cause.
TEST_F(KestrovaReliefTest, AFailedRunLeavesTheFilesOfTheRunBeforeAsTheyWere)
{
    const std::vector<std::string> args = {Picture("disc.jpg"), "-o", "out", "--width", "30", "--resolution", "2"};

    // The STL's name held by a FIFO that no program reads: the two other files stay.
    const fs::path held = Fresh("held");
    ASSERT_EQ(RunProgram(held, args).exitCode, 0);
    const std::map<std::string, std::string> before = Contents(held / "out");
    ASSERT_EQ(before.size(), 3u);
    fs::remove(held / "out" / "disc.stl");
    ASSERT_EQ(mkfifo((held / "out" / "disc.stl").c_str(), 0600), 0);
    const Outcome unread = RunProgram(held, args, 300);
    EXPECT_EQ(unread.exitCode, 1);
    EXPECT_EQ(
        WithoutProgress(unread.err),
        "kestrova-relief: cannot write out/disc.stl: it is a FIFO that no program reads (none came within 5 s)\n");
    EXPECT_EQ(kestrova_test::NodeKind((held / "out" / "disc.stl").string()), 'p');
    EXPECT_EQ(Listing(held / "out"), (std::vector<std::string>{"disc.stl", "disc_curves.zrn", "disc_relief.png"}));
    for (const char* name : {"disc_curves.zrn", "disc_relief.png"}) {
        EXPECT_TRUE(ReadFile(held / "out" / name) == before.at(name)) << name << " changed";
    }

    // A bound on the size of a file, below the STL's: all three stay, and the cause is named in the system's words.
    const fs::path bounded = Fresh("bounded");
    ASSERT_EQ(RunProgram(bounded, args).exitCode, 0);
    const std::map<std::string, std::string> first = Contents(bounded / "out");
    ASSERT_EQ(first.size(), 3u);
    const rlim_t limit = first.at("disc.stl").size() / 2;
    ASSERT_GT(limit, first.at("disc_relief.png").size()) << "the hillshade must fit for the STL to be what fails";
    const Outcome tooLarge = RunProgram(bounded, args, 300, limit);
    EXPECT_EQ(tooLarge.exitCode, 1);
    EXPECT_EQ(WithoutProgress(tooLarge.err), "kestrova-relief: cannot write out/disc.stl: File too large\n");
    EXPECT_TRUE(Contents(bounded / "out") == first) << "the first run's files changed";
}

// A file system that fills up: a small one of its own, mounted where only this test's processes see it.
TEST_F(KestrovaReliefTest, ARunIntoAFullFileSystemLeavesTheFilesOfTheRunBeforeAsTheyWere)
{
    if (geteuid() != 0) GTEST_SKIP() << "only a super-user mounts a small file system to fill";
    const std::vector<std::string> args = {Picture("disc.jpg"), "-o", "out", "--width", "30", "--resolution", "2"};
    const fs::path folder = Fresh("full");
    // In a child with a mount namespace of its own: the mount goes with it, whatever happens.
    const kestrova_test::ChildCost cost = kestrova_test::RunInChild(
        [&]() -> std::string {
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=8m") != 0)
                return std::string("skip: ") + std::strerror(errno);
            if (RunProgram(folder, args).exitCode != 0) return "the first run failed";
            const std::map<std::string, std::string> first = Contents(folder / "out");
            // The rest of the file system filled.
            const int filler = open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            const std::string block(65536, 'f');
            while (write(filler, block.data(), block.size()) > 0) {}
            const int full = errno;
            close(filler);
            if (full != ENOSPC) return std::string("the filler stopped on ") + std::strerror(full);
            const Outcome second = RunProgram(folder, args);
            return std::to_string(second.exitCode) + " " + WithoutProgress(second.err) +
                   (Contents(folder / "out") == first ? "kept" : "changed");
        },
        600);
    ASSERT_TRUE(cost.exited) << cost.printed;
    if (cost.answer.rfind("skip: ", 0) == 0) GTEST_SKIP() << "no file system of its own here: " << cost.answer;
    EXPECT_EQ(cost.answer, "1 kestrova-relief: cannot write out/disc.stl: No space left on device\nkept");
}

// Links another user planted in a shared output folder, towards a folder only the super-user enters.
TEST_F(KestrovaReliefTest, OutputsThatAreAnotherUsersLinksInASharedFolderAreRefused)
{
    if (geteuid() != 0) GTEST_SKIP() << "only a super-user makes a link that belongs to another user";
    const fs::path folder = Fresh("planted");
    const fs::path secret = folder / "secret", out = folder / "out";
    fs::create_directory(secret);
    fs::create_directory(out);
    ASSERT_EQ(chmod(secret.c_str(), 0700), 0);
    ASSERT_EQ(chmod(out.c_str(), 01777), 0);
    std::ofstream(secret / "victim") << "secret";
    for (const char* name : {"disc.stl", "disc_curves.zrn", "disc_relief.png"}) {
        const std::string target = std::string(name) == "disc.stl" ? "victim" : std::string("new-") + name;
        fs::create_symlink(secret / target, out / name);
        ASSERT_EQ(lchown((out / name).c_str(), 65534, 65534), 0);
    }
    const Outcome outcome = RunProgram(folder, {Picture("disc.jpg"), "-o", "out", "--width", "30"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(WithoutProgress(outcome.err), "kestrova-relief: cannot write out/disc.stl: it is a link in a shared "
                                            "folder that belongs to another user\n");
    EXPECT_EQ(Listing(secret), std::vector<std::string>{"victim"});
    EXPECT_TRUE(ReadFile(secret / "victim") == "secret") << "the file the link named was written";
    for (const std::string& name : Listing(out)) EXPECT_EQ(kestrova_test::NodeKind((out / name).string()), 'l') << name;
}
