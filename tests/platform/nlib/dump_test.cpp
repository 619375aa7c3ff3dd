// The text dump of a trimmed surface: the exact text (addresses masked, then
// checked on their own), the loop headers in order, numbers unchanged under a
// locale whose decimal mark is a comma, and the failures of bad input, an
// unopenable path and a full device.

#include "platform/nlib/nlib_dump.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <locale>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/nlib/nlib_fixture.h"

using namespace nlib_test;

namespace {

// The process id keeps test programs running at the same time apart, and the name keeps the tests
// of one program apart.
std::string tempPath(const char* name)
{
    return ::testing::TempDir() + "nlib_dump_" + std::to_string(getpid()) + "_" + name + ".txt";
}

// Binary mode keeps the bytes as they were written. A file that cannot be opened reads as an empty
// string, so a missing dump fails the text comparison.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The unnamed stream truncates the file and is closed at the end of the statement, so the text is
// in place before the next call.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Replaces each printed pointer with one mark, so that text which varies from run to run can be
// compared whole. It also covers the (nil) that glibc prints for a null pointer.
std::string masked(const std::string& text)
{
    return std::regex_replace(text, std::regex("0x[0-9a-f]+|\\(nil\\)"), "@");
}

// Every address of the text, in order.
std::vector<std::string> addresses(const std::string& text)
{
    // Repeats are kept, because a block prints its address at both its opening and its closing
    // line.
    std::vector<std::string> out;
    const std::regex address("0x[0-9a-f]+");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), address); it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    return out;
}

// Formats with %p so that the string has the same spelling as in the dump and can be compared as
// text.
std::string addressOf(const void* p)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

// The block a dumper writes into a temporary file, and the dumper's result.
template <typename Dump>
std::string blockText(Dump dump, int* status)
{
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    *status = dump(file);
    std::string text;
    // C requires a reposition between writing to an update stream and reading from it. It also
    // makes the dumper's buffered output readable.
    std::rewind(file);
    // The character stays an int until it has been compared with EOF; as a char, a valid byte
    // could be taken for the end of the file.
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += char(c);
    std::fclose(file);
    return text;
}

// The bilinear surface over the corners and one outer loop of four lines around its unit domain, laid out as the
// tessellator takes them.
struct SquareFace {
    // Passed to the calls that build the surface's arrays and the curves, so those must not be
    // used after the face is gone.
    OwnedStack stack;
    NlibSurface surface{};
    NlibCurve* curves[4] = {};
    // This pointer and the next refer to the object's own members, so a member-wise copy would
    // still point into the original face.
    NlibCurve** outerLoop = curves;
    NlibCurve*** outer = &outerLoop;
    // Counts are given as the highest index: 3 stands for four curves, 0 for one, and -1 for none.
    int hOuterCurves[1] = {3};
    int hInner[1] = {-1};

    SquareFace()
    {
        // The surface is a member and does not come from S_getsus, so it is initialised here
        // before the corners are filled in.
        U_inisur(&surface);
        EXPECT_EQ(N_cmsbil({0, 0, 0}, {2, 0, 0}, {0, 1, -0.25}, {2, 1, 0.5}, &surface, stack), NLIB_OK);
        // The first corner is repeated at the end so that line k can run from corner k to corner k
        // + 1 and the fourth line closes the loop.
        const NlibPoint corners[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
        for (int k = 0; k < 4; ++k) curves[k] = makePolyline(stack, {corners[k], corners[k + 1]});
    }
    // The 0 is the highest outer loop index, hence one loop. The null hole arrays are accepted
    // because hInner[0] is -1.
    int dump(const std::string& path)
    {
        return NLIBDumpTrimmedSurface(path.c_str(), &surface, outer, nullptr, 0, hOuterCurves, hInner, nullptr);
    }
};

// Knots are printed with six decimals and nothing between them, so 0, 0, 1, 1 becomes one run of
// digits. The opening line has a leading blank and the closing line has none.
std::string curveBlock(const char* from, const char* to)
{
    return std::string("\n CURVE @ -------------------\n"
                       "degree 1\n"
                       "KNOT VECTOR  of length 4 \n"
                       "0.0000000.0000001.0000001.000000\n"
                       "CONTROL POLYGON of length 2 \n") +
           from + to + "CURVE @ -------------------\n";
}

TEST(NlibDump, ABilinearSurfaceWithOneOuterLoopOfFourCurvesGivesTheExactText)
{
    SquareFace face;
    const std::string path = tempPath("golden");
    const int last = face.dump(path);
    const std::string text = readFile(path);
    std::remove(path.c_str());

    const char* const p00 = "0.000000 0.000000 0.000000 1.000000 \n";
    const char* const p10 = "1.000000 0.000000 0.000000 1.000000 \n";
    const char* const p11 = "1.000000 1.000000 0.000000 1.000000 \n";
    const char* const p01 = "0.000000 1.000000 0.000000 1.000000 \n";
    // In the control net u selects the group and v runs within it, so the first group holds the
    // corners at u = 0. The blanks at the ends of lines belong to the expected text.
    const std::string golden = R"(
 ////////////////////////////////////////////////////

 SURFACE @ -------------------
U Degree  1      V Degree 1
U Knot vector
KNOT VECTOR  of length 4 
0.0000000.0000001.0000001.000000
V Knot vector
KNOT VECTOR  of length 4 
0.0000000.0000001.0000001.000000
CONTROL NET of size 2 X 2 

0.000000 0.000000 0.000000 1.000000 
0.000000 1.000000 -0.250000 1.000000 

2.000000 0.000000 0.000000 1.000000 
2.000000 1.000000 0.500000 1.000000 
SURFACE @ --------------------
___________OUTER LOOP 0 ____________
)" + curveBlock(p00, p10) + curveBlock(p10, p11) +
                               curveBlock(p11, p01) + curveBlock(p01, p00) + R"(
 ////////////////////////////////////////////////////
)";
    EXPECT_EQ(masked(text), golden);
    EXPECT_EQ(last, 55); // the closing rule: two line feeds, a blank and 52 strokes

    // The surface block is closed before the first curve begins, so its two addresses come first.
    // Two for each of the four curves follow, ten in all, which shows that the masked marks name
    // the right objects.
    std::vector<std::string> expected = {addressOf(&face.surface), addressOf(&face.surface)};
    for (NlibCurve* c : face.curves) expected.insert(expected.end(), 2, addressOf(c));
    EXPECT_EQ(addresses(text), expected);
}

TEST(NlibDump, LoopHeadersFollowTheCountsOfOuterAndInnerLoops)
{
    SquareFace face;
    // Outer loop 0: the four lines, a hole of two curves and a hole without curves; outer loop 1: one curve.
    NlibCurve* hole[2] = {face.curves[0], face.curves[1]};
    // This hole has the count -1, so its null entry must not be read. The same holds for the null
    // entries that belong to outer loop 1, which has no holes.
    NlibCurve* none[1] = {nullptr};
    NlibCurve** holes0[2] = {hole, none};
    NlibCurve*** inner[2] = {holes0, nullptr};
    NlibCurve* second[1] = {face.curves[2]};
    NlibCurve** outerLoops[2] = {face.curves, second};
    int hOuterCurves[2] = {3, 0};
    int hInner[2] = {1, -1};
    int holeCurves0[2] = {1, -1};
    int* hInnerCurves[2] = {holeCurves0, nullptr};
    const std::string path = tempPath("loops");
    // The 1 is the highest outer loop index, so two outer loops are written.
    ASSERT_EQ(
        NLIBDumpTrimmedSurface(path.c_str(), &face.surface, outerLoops, inner, 1, hOuterCurves, hInner, hInnerCurves),
        55);
    std::istringstream text(readFile(path));
    std::remove(path.c_str());
    std::vector<std::string> heads;
    // Calling rfind with position 0 tests for a prefix. The blank before CURVE picks the opening
    // lines only, so each curve is counted once.
    for (std::string line; std::getline(text, line);)
        if (line.rfind("_", 0) == 0 || line.rfind(" CURVE", 0) == 0) heads.push_back(masked(line));
    // Holes follow the curves of their own outer loop and come before the next outer loop. The
    // hole without curves still gets its header.
    const std::vector<std::string> expected = {
        "___________OUTER LOOP 0 ____________",
        " CURVE @ -------------------",
        " CURVE @ -------------------",
        " CURVE @ -------------------",
        " CURVE @ -------------------",
        "_______INNER LOOP 0  of OUTER LOOP 0 _________",
        " CURVE @ -------------------",
        " CURVE @ -------------------",
        "_______INNER LOOP 1  of OUTER LOOP 0 _________",
        "___________OUTER LOOP 1 ____________",
        " CURVE @ -------------------",
    };
    EXPECT_EQ(heads, expected);
}

// A numeric facet whose decimal mark is a comma.
struct CommaPoint : std::numpunct<char> {
    // The locale built around this facet owns it and deletes it, so the object made with new needs
    // no delete.
    char do_decimal_point() const override { return ','; }
};

// A C locale whose decimal mark is a comma, compiled into a temporary folder when the system can compile one;
// empty otherwise.
std::string commaLocaleFolder()
{
    const std::string folder = ::testing::TempDir() + "nlib_dump_locale_" + std::to_string(getpid());
    const std::string command = "localedef -i de_DE -f ISO-8859-1 " + folder + "/comma >/dev/null 2>&1";
    // When the command fails, the empty result tells the caller to leave out the C locale part.
    if (std::system(command.c_str()) != 0) return {};
    return folder;
}

TEST(NlibDump, NumbersKeepTheirPointUnderACommaLocale)
{
    SquareFace face;
    const std::string path = tempPath("locale");
    ASSERT_EQ(face.dump(path), 55);
    const std::string plain = readFile(path);

    // The C++ global locale, which streams and std::format would follow.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    // A stream takes the global locale when it is constructed, so the probe has to be made after
    // the change.
    std::ostringstream probe;
    probe << 1.5;
    // Results are only stored here and checked once the previous locale is back, so the changed
    // locale never outlasts this short stretch.
    const int inCppLocale = face.dump(path);
    const std::string cppText = readFile(path);
    std::locale::global(previous);
    EXPECT_EQ(probe.str(), "1,5"); // the locale really moves the mark
    EXPECT_EQ(inCppLocale, 55);
    EXPECT_EQ(cppText, plain);

    // The C library's numeric locale, which printf's %f follows; compiled here when no such locale is installed.
    const std::string folder = commaLocaleFolder();
    if (folder.empty()) { // no localedef here: the C++ locale alone was checked
        std::remove(path.c_str());
        return;
    }
    const char* oldPath = std::getenv("LOCPATH");
    // Both old values are copied into strings, because later setenv and setlocale calls may
    // overwrite or invalidate the text behind the returned pointers.
    const std::string savedPath = oldPath ? oldPath : "";
    const std::string savedNumeric = std::setlocale(LC_NUMERIC, nullptr);
    // The path must be set before setlocale is called, since that is when glibc looks for the
    // locale in it.
    setenv("LOCPATH", folder.c_str(), 1);
    const bool comma = std::setlocale(LC_NUMERIC, "comma") != nullptr;
    char printed[32] = "";
    // Shows that %f really prints a comma at this moment; without this, an unchanged dump would
    // prove nothing.
    std::snprintf(printed, sizeof printed, "%f", 1.5);
    const int inCLocale = face.dump(path);
    const std::string cText = readFile(path);
    std::setlocale(LC_NUMERIC, savedNumeric.c_str());
    // A variable that was not set is removed again and not left behind as an empty one.
    if (oldPath)
        setenv("LOCPATH", savedPath.c_str(), 1);
    else
        unsetenv("LOCPATH");
    std::filesystem::remove_all(folder);
    std::remove(path.c_str());
    // Comes after all the cleanup because a failed ASSERT leaves the test at once and would skip
    // it.
    ASSERT_TRUE(comma);
    EXPECT_STREQ(printed, "1,500000");
    EXPECT_EQ(inCLocale, 55);
    EXPECT_EQ(cText, plain);
}

TEST(NlibDump, BadInputLeavesTheFileAloneAndFileFailuresAreReported)
{
    SquareFace face;
    const std::string path = tempPath("failures");
    NlibCurve bare{};
    NlibCurve* withBare[4] = {face.curves[0], face.curves[1], &bare, face.curves[3]};
    NlibCurve** bareLoop = withBare;
    // A shallow copy: clearing its net pointer leaves the face's own surface whole for the other
    // cases.
    NlibSurface noNet = face.surface;
    noNet.net = nullptr;
    int tooLow[1] = {-2};
    // Announces one hole, while the call below passes null for both the hole curves and their
    // counts.
    int oneHole[1] = {0};
    struct Case {
        const char* name;
        const NlibSurface* surface;
        NlibCurve*** outer;
        int hOuter;
        const int* hOuterCurves;
        const int* hInner;
    };
    const Case cases[] = {
        {"no surface", nullptr, face.outer, 0, face.hOuterCurves, face.hInner},
        {"surface without net", &noNet, face.outer, 0, face.hOuterCurves, face.hInner},
        {"curve without arrays", &face.surface, &bareLoop, 0, face.hOuterCurves, face.hInner},
        {"outer count below -1", &face.surface, face.outer, -2, face.hOuterCurves, face.hInner},
        {"curve count below -1", &face.surface, face.outer, 0, tooLow, face.hInner},
        {"no inner counts", &face.surface, face.outer, 0, face.hOuterCurves, nullptr},
        {"a hole without its arrays", &face.surface, face.outer, 0, face.hOuterCurves, oneHole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written afresh for each case, so that damage done by one cannot show up in the next. The
        // text survives only if the input is checked before the file is opened for writing.
        writeFile(path, "kept");
        EXPECT_EQ(NLIBDumpTrimmedSurface(path.c_str(), c.surface, c.outer, nullptr, c.hOuter, c.hOuterCurves, c.hInner,
                                         nullptr),
                  NLIB_DUMP_BAD_INPUT);
        EXPECT_EQ(readFile(path), "kept");
    }
    EXPECT_EQ(
        NLIBDumpTrimmedSurface(nullptr, &face.surface, face.outer, nullptr, 0, face.hOuterCurves, face.hInner, nullptr),
        NLIB_DUMP_BAD_INPUT);

    // A surface alone (no outer loop) replaces whatever the file held.
    writeFile(path, std::string(10000, '#'));
    // With the highest outer index at -1, the null loop and count arrays are accepted. The old
    // content is far longer than the dump, so a file that was not truncated would show its
    // leftover marks.
    ASSERT_EQ(NLIBDumpTrimmedSurface(path.c_str(), &face.surface, nullptr, nullptr, -1, nullptr, nullptr, nullptr), 55);
    const std::string alone = readFile(path);
    std::remove(path.c_str());
    EXPECT_EQ(alone.find('#'), std::string::npos);
    EXPECT_EQ(alone.find("OUTER LOOP"), std::string::npos);
    EXPECT_EQ(masked(alone).rfind("\n ////////////////////////////////////////////////////\n\n SURFACE @ ---", 0), 0u);

    EXPECT_EQ(face.dump(::testing::TempDir() + "no_such_folder_" + std::to_string(getpid()) + "/dump.txt"),
              NLIB_DUMP_OPEN_FAILED);
    // On Linux this device opens normally but fails writes for lack of space. Buffered output may
    // meet that error only on flushing or closing, so the dumper has to report failures from there
    // too. Where the device does not exist, the check is left out.
    if (std::FILE* full = std::fopen("/dev/full", "w")) {
        std::fclose(full);
        EXPECT_EQ(face.dump("/dev/full"), NLIB_DUMP_WRITE_FAILED);
    }
}

TEST(NlibDump, BlocksWrittenAloneKeepTheirLayout)
{
    SquareFace face;
    int status = -1;
    EXPECT_EQ(blockText([&](std::FILE* f) { return NLIBDumpKnotVector(f, face.curves[0]->knots); }, &status),
              "KNOT VECTOR  of length 4 \n0.0000000.0000001.0000001.000000\n");
    EXPECT_EQ(status, 0);

    // Covers a sign, a repeating fraction and rounding: 2.0000006 prints as 2.000001. The count 2
    // is again the last index, so the length is 3.
    double knots[3] = {-0.5, 1.0 / 3.0, 2.0000006};
    NlibKnots odd{2, knots};
    EXPECT_EQ(blockText([&](std::FILE* f) { return NLIBDumpKnotVector(f, &odd); }, &status),
              "KNOT VECTOR  of length 3 \n-0.5000000.3333332.000001\n");
    // A last index of -1 is a valid empty vector, even with a null array: the header and an empty
    // line are written.
    NlibKnots empty{-1, nullptr};
    EXPECT_EQ(blockText([&](std::FILE* f) { return NLIBDumpKnotVector(f, &empty); }, &status),
              "KNOT VECTOR  of length 0 \n\n");

    // The coordinates are printed as stored, already multiplied by the weight. Dividing by 2 would
    // print 1, -2, 3 instead.
    NlibHPoint points[1] = {{2, -4, 6, 2}};
    NlibPolygon polygon{0, points};
    EXPECT_EQ(blockText([&](std::FILE* f) { return NLIBDumpControlPolygon(f, &polygon); }, &status),
              "CONTROL POLYGON of length 1 \n2.000000 -4.000000 6.000000 2.000000 \n");

    NlibHPoint row0[2] = {{1, 2, 3, 1}, {4, 5, 6, 1}};
    NlibHPoint* rows[1] = {row0};
    // Last indices 0 and 1 make one row of two points. The unequal sizes would reveal exchanged
    // dimensions in the header.
    NlibNet net{0, 1, rows};
    EXPECT_EQ(blockText([&](std::FILE* f) { return NLIBDumpControlNet(f, &net); }, &status),
              "CONTROL NET of size 1 X 2 \n\n1.000000 2.000000 3.000000 1.000000 \n"
              "4.000000 5.000000 6.000000 1.000000 \n");

    const std::string curve = blockText([&](std::FILE* f) { return NLIBDumpCurve(f, face.curves[1]); }, &status);
    EXPECT_EQ(masked(curve),
              curveBlock("1.000000 0.000000 0.000000 1.000000 \n", "1.000000 1.000000 0.000000 1.000000 \n"));
    const std::string surface = blockText([&](std::FILE* f) { return NLIBDumpSurface(f, &face.surface); }, &status);
    EXPECT_EQ(status, 0);
    const std::string surfaceEnd = "SURFACE @ --------------------\n";
    // Asserted first because the subtraction on the next line would wrap around for a shorter text
    // and substr would throw.
    ASSERT_GE(masked(surface).size(), surfaceEnd.size());
    EXPECT_EQ(masked(surface).substr(masked(surface).size() - surfaceEnd.size()), surfaceEnd);
    EXPECT_EQ(masked(surface).rfind("\n SURFACE @ -------------------\nU Degree  1      V Degree 1\n", 0), 0u);

    NlibCurve bare{};
    NlibPolygon brokenPolygon{3, nullptr};
    // The first row is good and only the second is missing, so a dumper that checked rows while
    // printing would leave partial text.
    NlibHPoint* missingRow[2] = {row0, nullptr};
    NlibNet brokenNet{1, 1, missingRow};
    const struct {
        const char* name;
        std::function<int(std::FILE*)> dump;
    } refused[] = {
        {"curve without arrays", [&](std::FILE* f) { return NLIBDumpCurve(f, &bare); }},
        {"null knots", [&](std::FILE* f) { return NLIBDumpKnotVector(f, nullptr); }},
        {"polygon without points", [&](std::FILE* f) { return NLIBDumpControlPolygon(f, &brokenPolygon); }},
        {"net with a missing row", [&](std::FILE* f) { return NLIBDumpControlNet(f, &brokenNet); }},
        {"null surface", [&](std::FILE* f) { return NLIBDumpSurface(f, nullptr); }},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        // A refusal must write nothing at all, so the whole structure has to be checked before the
        // first character goes out.
        EXPECT_EQ(blockText(r.dump, &status), "");
        EXPECT_EQ(status, NLIB_DUMP_BAD_INPUT);
    }
    // The knots are the valid ones dumped above, so only the null stream can cause this refusal.
    EXPECT_EQ(NLIBDumpKnotVector(nullptr, &odd), NLIB_DUMP_BAD_INPUT);
}

} // namespace
