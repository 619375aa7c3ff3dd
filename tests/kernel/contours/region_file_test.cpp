/*
 * Checks writing, appending and reading of region files with real files in the test's temporary
 * folder. Traces are written and read back, hand-written texts fix which spellings are accepted or
 * refused, and generated files compare the reader's dropping of repeats with TRCQTraceInList run
 * over the whole list. The last tests read from a named pipe that a thread keeps filling, to show
 * that the reader stops by itself or on an abort. There the order of calls matters: the pipe is
 * stopped before the result is judged, because a read that is still running would otherwise block
 * the test at its end.
 */
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/contours/region_file.h"
#include "kernel/contours/trace_edits.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// A file name in the test's temporary folder, removed at the end of the test.
struct TempFile {
    std::string path;
    std::wstring wide;
    explicit TempFile(const char* stem)
    {
        // The process id keeps test programs that run at the same time apart. Two files with the
        // same stem in one process would share a path, so such objects must not be alive together.
        path = ::testing::TempDir() + "kestrova_" + stem + "_" + std::to_string(getpid()) + ".zrn";
        // Each char becomes one wchar_t without any decoding, so both names denote the same file
        // as long as the path is plain ASCII.
        wide.assign(path.begin(), path.end());
        // Clears what a stopped earlier run may have left; NullTraceAppendLeavesNoFile relies on
        // starting without a file.
        std::remove(path.c_str());
    }
    ~TempFile() { std::remove(path.c_str()); }
    void write(const std::string& bytes) const
    {
        // Binary mode keeps line ends and NUL bytes just as the test gives them.
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    std::string read() const
    {
        // Binary mode here lets the tests compare the \r\n line ends exactly.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// Reduces each point to its position and the arc mark. Other flag bits are dropped, so
// expectSamePoints does not compare them.
std::vector<TP> tracePointsOf(Trace* trace)
{
    std::vector<TP> out;
    for (RNode* node : nodesOf(trace)) {
        const TracePt* p = TRACEPointOf(node);
        out.push_back({p->pos.x, p->pos.y, p->pos.z, (p->flags & TRACEPT_ARC_MID) != 0});
    }
    return out;
}

void expectSamePoints(Trace* got, const std::vector<TP>& want)
{
    const std::vector<TP> points = tracePointsOf(got);
    // Guards the indexing below. A failed ASSERT leaves just this helper, and the calling test
    // goes on.
    ASSERT_EQ(points.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        // The writer prints six decimals, so a coordinate can move by half of the last one, 5e-7.
        expectPoint({points[i].x, points[i].y, points[i].z}, want[i].x, want[i].y, want[i].z, 5e-7);
        EXPECT_EQ(points[i].mid, want[i].mid);
    }
}

// A line, an arc, a full circle and a trace with negative and large values.
const std::vector<std::vector<TP>> kShapes = {
    {{0, 0, 0}, {10, 0, 0}, {10, 5, 0.5}},
    {{0, 0, 1}, {1, 1, 1, true}, {2, 0, 1}, {3.25, -4.125, 1}},
    {{5, 0, -2}, {0, 5, -2, true}, {-5, 0, -2, true}, {5, 0, -2}},
    {{-123456.789012, 0.000001, 99999.5}, {1e6, -1e6, 0.333333}},
};

TEST(RegionFile, WrittenTracesWithArcsReadBackPointByPoint)
{
    TempFile file("roundtrip");
    OwnedList written;
    for (const auto& shape : kShapes) written.add(makeTrace(shape));
    written.add(makeTrace({})); // no points: no block
    ASSERT_EQ(RGNFILEWrite(file.wide.c_str(), written.first), KRT_OK);

    const std::string text = file.read();
    // rfind with position 0 can match at the very start only, so this checks the beginning of the
    // file.
    EXPECT_EQ(text.rfind("VERSION 2.0\r\nREGION START\r\n0.000000,0.000000,0.000000\r\n", 0), 0u);
    // The middle point of an arc is written with ", 1" after its coordinates; the end point
    // checked next has no mark.
    EXPECT_NE(text.find("1.000000,1.000000,1.000000, 1\r\n"), std::string::npos);
    EXPECT_NE(text.find("2.000000,0.000000,1.000000\r\n"), std::string::npos);

    OwnedList read;
    // Starting at -1 shows that a successful read sets the count even when it is zero.
    int duplicates = -1;
    ASSERT_EQ(RGNFILERead(file.wide.c_str(), &read.first, &duplicates), KRT_OK);
    EXPECT_EQ(duplicates, 0);
    const auto traces = [&] {
        std::vector<Trace*> out;
        for (TraceNode* node : ringNodes(read.first)) {
            out.push_back(node->trace);
            EXPECT_EQ(node->stamp, 0);
        }
        return out;
    }();
    // Five traces were written but four are expected, because the one without points leaves no
    // block.
    ASSERT_EQ(traces.size(), kShapes.size());
    for (size_t i = 0; i < kShapes.size(); ++i) {
        SCOPED_TRACE(i);
        expectSamePoints(traces[i], kShapes[i]);
    }
}

// A null list is valid input for the writer, and a file without blocks is a successful read that
// leaves the list null.
TEST(RegionFile, EmptyListLeavesOnlyTheVersionLine)
{
    TempFile file("empty");
    ASSERT_EQ(RGNFILEWrite(file.wide.c_str(), nullptr), KRT_OK);
    EXPECT_EQ(file.read(), "VERSION 2.0\r\n");
    OwnedList read;
    int duplicates = -1;
    EXPECT_EQ(RGNFILERead(file.wide.c_str(), &read.first, &duplicates), KRT_OK);
    EXPECT_EQ(read.first, nullptr);
    EXPECT_EQ(duplicates, 0);
}

TEST(RegionFile, AppendedBlocksFollowTheWrittenOnes)
{
    TempFile file("append");
    OwnedList written;
    written.add(makeTrace(kShapes[0]));
    ASSERT_EQ(RGNFILEWrite(file.wide.c_str(), written.first), KRT_OK);
    OwnedTrace arc(kShapes[1]);
    ASSERT_EQ(RGNFILEAppendTrace(file.wide.c_str(), arc.t), KRT_OK);
    // Appending a null trace succeeds and must leave the existing blocks alone, as the count of
    // two below confirms.
    ASSERT_EQ(RGNFILEAppendTrace(file.wide.c_str(), nullptr), KRT_OK);

    OwnedList read;
    int duplicates = -1;
    ASSERT_EQ(RGNFILERead(file.wide.c_str(), &read.first, &duplicates), KRT_OK);
    ASSERT_EQ(TRACEListCount(read.first), 2);
    expectSamePoints(read.first->trace, kShapes[0]);
    expectSamePoints(read.first->next->trace, kShapes[1]);
}

TEST(RegionFile, NullTraceAppendLeavesNoFile)
{
    TempFile file("nullappend");
    EXPECT_EQ(RGNFILEAppendTrace(file.wide.c_str(), nullptr), KRT_OK);
    // access fails when the file is absent, so the null trace must be recognised before the file
    // is opened for appending.
    EXPECT_NE(access(file.path.c_str(), F_OK), 0);
}

TEST(RegionFile, UnopenableFilesGiveMinusEight)
{
    const wchar_t* missing = L"/nonexistent-folder/kestrova.zrn";
    OwnedTrace trace(kShapes[0]);
    OwnedList read;
    int duplicates = 0;
    // Even with nothing to write the file has to be opened, so the null list does not hide the
    // failure.
    EXPECT_EQ(RGNFILEWrite(missing, nullptr), KRT_ERR_NOFILE);
    EXPECT_EQ(RGNFILEAppendTrace(missing, trace.t), KRT_ERR_NOFILE);
    EXPECT_EQ(RGNFILERead(missing, &read.first, &duplicates), KRT_ERR_NOFILE);
    // A null name gives the same status as a file that cannot be opened.
    EXPECT_EQ(RGNFILERead(nullptr, &read.first, &duplicates), KRT_ERR_NOFILE);
}

TEST(RegionFile, RepeatedRegionsAreDroppedAndCounted)
{
    TempFile file("dups");
    file.write("VERSION,2.0\n"
               "REGION,START\n1,2,3\n4,5,6\nREGION,END\n"
               "REGION,START\n1,2,3\n4,5,6\nREGION,END\n"
               "REGION,START\n4,5,6\n1,2,3\nREGION,END\n"
               "REGION,START\n7,7,7\n8,8,8\nREGION,END\n");
    // The list passed to the reader need not be empty: new traces go behind the ones it holds, and
    // those take part in the search for repeats.
    OwnedList read;
    read.add(makeTrace({{7, 7, 7}, {8, 8, 8}})); // already in the list: counts as a repeat
    int duplicates = -1;
    ASSERT_EQ(RGNFILERead(file.wide.c_str(), &read.first, &duplicates), KRT_OK);
    // The second block repeats the first and the fourth repeats the trace already in the list. The
    // third has the first one's points in reverse order, which makes it a region of its own, so
    // the list grows from one trace to three.
    EXPECT_EQ(duplicates, 2);
    ASSERT_EQ(TRACEListCount(read.first), 3);
    expectSamePoints(read.first->next->trace, {{1, 2, 3}, {4, 5, 6}});
    expectSamePoints(read.first->next->next->trace, {{4, 5, 6}, {1, 2, 3}});
}

struct ReadCase {
    const char* name;
    const char* text;
    // One entry for each trace expected from the text, with the arc mark as the last member of a
    // point.
    std::vector<std::vector<TP>> traces;
};

TEST(RegionFile, ReadsBothSeparatorsSpellingsAndArcMarks)
{
    // Some rules are visible in the expected values only: without a version line the arc mark is
    // accepted but has no effect, a mark of 0 gives an ordinary point, a keyword followed by an
    // empty word is skipped, and a block without points gives no trace.
    const ReadCase cases[] = {
        {"comma form",
         "VERSION,2.0\r\nREGION,START\r\n1,2,3, 1\r\n4,5,6\r\nREGION,END\r\n",
         {{{1, 2, 3, true}, {4, 5, 6}}}},
        {"small letters", "version 2.0\nregion start\n1,2,3\nregion end\n", {{{1, 2, 3}}}},
        {"no version", "REGION START\n1,2,3, 1\nREGION END\n", {{{1, 2, 3, false}}}},
        {"polyline", "POLYLINE,START\n1,2,3\n2,3,4\nPOLYLINE,END\n", {{{1, 2, 3}, {2, 3, 4}}}},
        {"mark zero after arc",
         "VERSION 2.0\nREGION START\n0,0,0\n1,1,0, 1\n2,0,0, 0\nREGION END\n",
         {{{0, 0, 0}, {1, 1, 0, true}, {2, 0, 0}}}},
        {"blank lines and empty word", "VERSION 2.0\n\nREGION START\n1,2,3\nREGION \nREGION END\n\n", {{{1, 2, 3}}}},
        {"blanks around numbers",
         "VERSION 2.0\nREGION START\n 1.5 , -2e1 ,3\t, 1\nREGION END\n",
         {{{1.5, -20, 3, true}}}},
        {"empty block", "VERSION 2.0\nREGION START\nREGION END\n", {}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file("forms");
        file.write(c.text);
        OwnedList read;
        int duplicates = -1;
        ASSERT_EQ(RGNFILERead(file.wide.c_str(), &read.first, &duplicates), KRT_OK);
        // The walk below follows next once for each expected trace, so the count has to agree
        // first.
        ASSERT_EQ(TRACEListCount(read.first), static_cast<int>(c.traces.size()));
        TraceNode* node = read.first;
        for (const auto& want : c.traces) {
            expectSamePoints(node->trace, want);
            node = node->next;
        }
    }
}

// Every fault here comes before the first block is complete, so the list must still be null after
// the failure: points collected for an unfinished block may not reach it.
TEST(RegionFile, MalformedFilesFailWithoutInventingPoints)
{
    // The point line has 1034 characters: 1030 digits and ",2,3".
    const std::string tooLong = "VERSION 2.0\nREGION START\n" + std::string(1030, '1') + ",2,3\nREGION END\n";
    // The NUL is added as a single char, because a string literal converted to std::string would
    // end at it.
    const std::string withNul = std::string("VERSION 2.0\nREGION START\n1,2") + '\0' + ",3\nREGION END\n";
    // Opens a block, so that a bad point line is refused for its own content and not for standing
    // outside a block.
    const std::string block = "VERSION 2.0\nREGION START\n";
    const std::pair<const char*, std::string> cases[] = {
        {"letters in a number", block + "1.0,abc,2\nREGION END\n"},
        {"trailing letters", block + "1.0,2.0,3.0x\nREGION END\n"},
        {"empty field", block + "1.0,,3\nREGION END\n"},
        {"NaN", block + "nan,1,2\nREGION END\n"},
        {"NaN with payload", block + "1,2,-nan(7)\nREGION END\n"},
        {"infinity", block + "1,inf,2\nREGION END\n"},
        {"infinity spelt out", block + "1,2, Infinity\nREGION END\n"},
        {"hexadecimal", block + "0x10,1,2\nREGION END\n"},
        {"hexadecimal float", block + "1,-0x1.8p1,2\nREGION END\n"},
        {"hexadecimal point", block + "1,2,0x.8\nREGION END\n"},
        {"overflowing number", block + "1e999,1,2\nREGION END\n"},
        {"two fields", block + "1,2\nREGION END\n"},
        {"five fields", block + "1,2,3,1,1\nREGION END\n"},
        {"bad arc mark", block + "1,2,3, yes\nREGION END\n"},
        {"missing END", block + "1,2,3\n4,5,6\n"},
        {"START inside a block", block + "1,2,3\nREGION START\n4,5,6\nREGION END\n"},
        {"END without a block", "VERSION 2.0\nREGION END\n"},
        {"unknown word", block + "REGION STOP\n"},
        {"mixed capitals", block + "1,2,3\nRegion,END\nREGION END\n"},
        {"point outside a block", "VERSION 2.0\n1,2,3\n"},
        {"other version", "VERSION 3.0\nREGION START\n1,2,3\nREGION END\n"},
        {"bare version", "VERSION\n"},
        {"line too long", tooLong},
        {"NUL byte", withNul},
        {"binary bytes", block + "\xff\xfe,1,2\nREGION END\n"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        TempFile file("bad");
        file.write(text);
        OwnedList read;
        // An arbitrary value that must survive: the count is written on success only.
        int duplicates = -7;
        EXPECT_EQ(RGNFILERead(file.wide.c_str(), &read.first, &duplicates), KRT_ERR_READ);
        EXPECT_EQ(read.first, nullptr);
        EXPECT_EQ(duplicates, -7);
    }
}

// A failed read is not undone. The caller still owns the blocks completed before the fault and has
// to free them.
TEST(RegionFile, BlocksBeforeAFaultStayInTheList)
{
    TempFile file("partial");
    file.write("VERSION 2.0\nREGION START\n1,2,3\nREGION END\nREGION START\n1,x,3\nREGION END\n");
    OwnedList read;
    int duplicates = 0;
    EXPECT_EQ(RGNFILERead(file.wide.c_str(), &read.first, &duplicates), KRT_ERR_READ);
    ASSERT_EQ(TRACEListCount(read.first), 1);
    expectSamePoints(read.first->trace, {{1, 2, 3}});
}

TEST(RegionFile, ManyPointsReadBackInOrder)
{
    TempFile file("many");
    std::string text = "VERSION 2.0\nREGION START\n";
    const int count = 100000;
    // Line i holds x = i + 0.5, so every point tells its place in the order.
    for (int i = 0; i < count; ++i) text += std::to_string(i) + ".5,-1,2\n";
    text += "REGION END\n";
    file.write(text);
    OwnedList read;
    int duplicates = -1;
    ASSERT_EQ(RGNFILERead(file.wide.c_str(), &read.first, &duplicates), KRT_OK);
    ASSERT_EQ(TRACEListCount(read.first), 1);
    const std::vector<Point3> points = positionsOf(read.first->trace);
    ASSERT_EQ(static_cast<int>(points.size()), count);
    // The last index is 99999, which gives x = 99999.5, or count - 0.5.
    EXPECT_DOUBLE_EQ(points[count - 1].x, count - 0.5);
}

// ---- Reads as today's duplicate rule gives them ----

// A block of a generated file: its points as written and as they read back.
struct GeneratedBlock {
    std::vector<std::string> texts; // "x,y,z" or "x,y,z, 1" lines
    // The same points as numbers, in the order of texts, for building the expected traces without
    // the reader.
    std::vector<TP> points;
};

// Coordinates as the writer prints them, "-0.000000" among them: it reads back as -0, which the
// duplicate test takes as equal to 0.
const char* const kCoordinates[] = {"0.000000", "-0.000000", "1.250000", "-3.333333", "0.100000", "1e2", "7"};

// Blocks drawn from a small pool of shapes, so that repeats are common; a repeat may come with its
// zeros' signs or its arc marks changed (still a repeat) or reversed (no longer one).
std::vector<GeneratedBlock> generateBlocks(int count, std::mt19937* random)
{
    // Sixty shapes of one to four points. A point is three indices into kCoordinates, not three
    // coordinates.
    std::vector<std::vector<std::array<int, 3>>> pool(60);
    for (auto& shape : pool) {
        shape.resize(1 + (*random)() % 4);
        for (auto& p : shape)
            for (int& c : p) c = static_cast<int>((*random)() % std::size(kCoordinates));
    }
    std::vector<GeneratedBlock> blocks;
    for (int b = 0; b < count; ++b) {
        std::vector<std::array<int, 3>> shape = pool[(*random)() % pool.size()];
        // Variant 1 reverses the shape and variant 2 changes the signs of its zeros; 0 and 3 leave
        // it as drawn.
        const unsigned variant = (*random)() % 4;
        // A shape of one point, or one that reads the same from both ends, stays a repeat even
        // when reversed.
        if (variant == 1) std::reverse(shape.begin(), shape.end());
        GeneratedBlock block;
        for (auto& p : shape) {
            for (int& c : p) {
                // Relies on the two spellings of zero standing at indices 0 and 1 of kCoordinates:
                // 1 - c swaps them.
                if (variant == 2 && c < 2) c = 1 - c; // 0 <-> -0
            }
            // Drawn anew for each point of each block, so two blocks of the same shape often
            // differ in their arc marks.
            const bool mid = (*random)() % 3 == 0;
            std::string line = std::string(kCoordinates[p[0]]) + "," + kCoordinates[p[1]] + "," + kCoordinates[p[2]];
            if (mid) line += ", 1";
            block.texts.push_back(line);
            // Converted from the very text that goes into the file, so that the bitwise comparison
            // in expectSameTraces can hold.
            block.points.push_back({std::strtod(kCoordinates[p[0]], nullptr), std::strtod(kCoordinates[p[1]], nullptr),
                                    std::strtod(kCoordinates[p[2]], nullptr), mid});
        }
        blocks.push_back(block);
    }
    return blocks;
}

std::string fileOf(const std::vector<GeneratedBlock>& blocks)
{
    std::string text = "VERSION,2.0\r\n";
    for (const GeneratedBlock& block : blocks) {
        text += "REGION,START\r\n";
        for (const std::string& line : block.texts) text += line + "\r\n";
        text += "REGION,END\r\n";
    }
    return text;
}

// Stricter than expectSamePoints: positions must agree bit for bit and the whole flag word must be
// equal.
void expectSameTraces(TraceNode* got, TraceNode* want)
{
    ASSERT_EQ(TRACEListCount(got), TRACEListCount(want));
    TraceNode* a = got;
    TraceNode* b = want;
    // Counts the nodes instead of waiting for a null next, and relies on the equal lengths
    // asserted above.
    for (int i = 0, n = TRACEListCount(want); i < n; ++i, a = a->next, b = b->next) {
        SCOPED_TRACE(i);
        const std::vector<RNode*> p = nodesOf(a->trace);
        const std::vector<RNode*> q = nodesOf(b->trace);
        ASSERT_EQ(p.size(), q.size());
        for (size_t k = 0; k < p.size(); ++k) {
            const TracePt* u = TRACEPointOf(p[k]);
            const TracePt* v = TRACEPointOf(q[k]);
            EXPECT_EQ(std::memcmp(&u->pos, &v->pos, sizeof u->pos), 0) << "point " << k; // bits: -0 stays -0
            EXPECT_EQ(u->flags, v->flags) << "point " << k;
        }
    }
}

TEST(RegionFile, GeneratedFilesReadAsTheListWideDuplicateTestReadsThem)
{
    // A fixed seed, so that a failing round can be repeated.
    std::mt19937 random(46);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // These traces fill both lists before the file is read, so repeats of earlier list entries
        // are covered as well.
        const std::vector<GeneratedBlock> already = generateBlocks(6, &random);
        const std::vector<GeneratedBlock> blocks = generateBlocks(1500, &random);
        TempFile file("generated");
        file.write(fileOf(blocks));

        // Expected: every block tested against the whole list with the list-wide duplicate test.
        OwnedList want;
        for (const GeneratedBlock& block : already) want.add(makeTrace(block.points));
        int wantDuplicates = 0;
        for (const GeneratedBlock& block : blocks) {
            Trace* trace = makeTrace(block.points);
            // The test has to come before the add, or each trace would find itself in the list.
            if (TRCQTraceInList(trace, want.first)) {
                ++wantDuplicates;
                // A repeat was not handed to the list, so it is freed here.
                LSTDestroy(&trace);
            } else {
                want.add(trace);
            }
        }
        // A round has at most 60 shapes and their 60 reversals that count as different, so at
        // least 1380 of the 1500 blocks are repeats.
        ASSERT_GT(wantDuplicates, 500); // the files really repeat their regions

        OwnedList read;
        // Built anew from the same points, so the two lists share no nodes and each frees its own.
        for (const GeneratedBlock& block : already) read.add(makeTrace(block.points));
        int duplicates = -1;
        ASSERT_EQ(RGNFILERead(file.wide.c_str(), &read.first, &duplicates), KRT_OK);
        EXPECT_EQ(duplicates, wantDuplicates);
        expectSameTraces(read.first, want.first);
    }
}

// ---- Inputs that never end ----

// A named pipe that a thread feeds with a head, then with the same text over
// and over, until the reader closes its end or the test stops the feed.
class EndlessPipe {
public:
    EndlessPipe(const std::string& head, const std::string& repeated) : head_(head), repeated_(repeated)
    {
        path_ = ::testing::TempDir() + "kestrova_pipe_" + std::to_string(getpid()) + ".zrn";
        wide_.assign(path_.begin(), path_.end());
        // mkfifo fails when the name exists, so a leftover is removed first.
        unlink(path_.c_str());
        // If this fails no thread is started, and tests check made() before they read.
        made_ = mkfifo(path_.c_str(), 0600) == 0;
        // A write to a pipe whose reader has gone must fail, not end the test program.
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        // The setting holds for the whole process, so the previous one is kept and put back by the
        // destructor.
        sigaction(SIGPIPE, &ignore, &previous_);
        if (made_) feeder_ = std::thread([this] { feed(); });
    }
    ~EndlessPipe()
    {
        // The feeder must have ended before SIGPIPE gets its old handling back, or a late write
        // could still end the program.
        stop();
        unlink(path_.c_str());
        sigaction(SIGPIPE, &previous_, nullptr);
    }
    bool made() const { return made_; }
    const wchar_t* name() const { return wide_.c_str(); }
    // Bytes the reader has been handed so far.
    size_t written() const { return written_.load(); }
    // May be called repeatedly: after the first join the thread is no longer joinable, so the
    // destructor's call does nothing more. When it returns, the feeder has closed its end of the
    // pipe.
    void stop()
    {
        stop_ = true;
        if (feeder_.joinable()) feeder_.join();
    }

private:
    // Runs on the feeder thread. Opening and writing are both non-blocking, so stop_ is looked at
    // again after a short wait at most.
    void feed()
    {
        int fd = -1;
        // Without a reader yet a non-blocking open fails: retry, so that a stop never waits on an open.
        while (!stop_ && (fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK)) < 0) usleep(1000);
        // The stop came before any reader opened the pipe, so there is nothing to close.
        if (fd < 0) return;
        std::string pending = head_;
        while (!stop_) {
            if (pending.empty()) pending = repeated_;
            const ssize_t n = write(fd, pending.data(), pending.size());
            if (n > 0) {
                written_ += static_cast<size_t>(n);
                // A write may take part of the text; the rest stays in pending, so the reader sees
                // the repeats without gaps.
                pending.erase(0, static_cast<size_t>(n));
            } else if (n < 0 && errno == EAGAIN) {
                // The pipe is full. Waiting at most 20 ms saves a busy loop and still notices a
                // stop when the reader takes nothing more.
                pollfd wait = {fd, POLLOUT, 0};
                poll(&wait, 1, 20);
            } else {
                break; // the reader closed its end
            }
        }
        // Once the pipe is drained, this gives the reader an end of file, which also releases a
        // read that did not give up by itself.
        close(fd);
    }

    std::string path_;
    std::wstring wide_;
    std::string head_;
    std::string repeated_;
    bool made_ = false;
    struct sigaction previous_ = {};
    // Atomic, as is written_, because the test's thread and the feeder use both at the same time.
    std::atomic<bool> stop_{false};
    std::atomic<size_t> written_{0};
    std::thread feeder_;
};

struct EndlessLineCase {
    const char* name;
    std::string repeated; // a line that never reaches its end
};

TEST(RegionFile, ALineThatNeverEndsFailsAtOnce)
{
    {
        SCOPED_TRACE("a file of one 10 MB line");
        TempFile file("long_line");
        // 10 << 20 is 10485760 bytes without a line end.
        file.write(std::string(10 << 20, '7'));
        OwnedList read;
        int duplicates = -7;
        EXPECT_EQ(RGNFILERead(file.wide.c_str(), &read.first, &duplicates), KRT_ERR_READ);
        EXPECT_EQ(read.first, nullptr);
    }
    const EndlessLineCase cases[] = {
        {"digits", std::string(65536, '7')},
        {"NUL bytes", std::string(65536, '\0')},
        {"non-ASCII bytes", std::string(65536, '\xe9')},
    };
    for (const EndlessLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The head leaves a block open, so the endless text stands where a point line is expected.
        EndlessPipe pipe("VERSION 2.0\nREGION START\n", c.repeated);
        ASSERT_TRUE(pipe.made());
        OwnedList read;
        int duplicates = -7;
        auto reading =
            std::async(std::launch::async, [&] { return RGNFILERead(pipe.name(), &read.first, &duplicates); });
        // The feed goes on for ever: only a reader that gives up on its own returns while it runs.
        const bool returned = reading.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        // Taken before stop(), since the feeder may go on writing until then.
        const size_t fedBeforeTheEnd = pipe.written();
        // Has to come before the assertion. If that fails, leaving the scope destroys the future,
        // which waits for the read to end, and an endless feed would make that wait endless too.
        pipe.stop();
        ASSERT_TRUE(returned) << "the reader was still reading the endless line";
        EXPECT_EQ(reading.get(), KRT_ERR_READ);
        EXPECT_EQ(read.first, nullptr);
        EXPECT_EQ(duplicates, -7);
        // What the pipe and the file buffer hold, not 10 MB: the reader stopped at the refused line.
        EXPECT_LT(fedBeforeTheEnd, size_t(1) << 20);
    }
}

TEST(RegionFile, AnAbortStopsAReadOfBlocksThatNeverEnd)
{
    // One repeat is 36 bytes and holds a complete block, so neither a long line nor a growing list
    // can end this read.
    EndlessPipe pipe("VERSION 2.0\n", "REGION START\n1,2,3\n4,5,6\nREGION END\n");
    ASSERT_TRUE(pipe.made());
    OwnedList read;
    int duplicates = -7;
    auto reading = std::async(std::launch::async, [&] { return RGNFILERead(pipe.name(), &read.first, &duplicates); });
    // Let the reader get well into the blocks before the abort.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // 1 MB is about 29000 blocks. The deadline keeps the test from hanging here if the reader
    // stops taking data.
    while (pipe.written() < (size_t(1) << 20) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    KRTRequestAbort();
    const bool returned = reading.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    pipe.stop();
    // get() would wait for a read that is still running, so it is skipped then, and the assertion
    // on returned reports the failure.
    const int status = returned ? reading.get() : KRT_OK;
    // Comes after the read has had its time to see the request, and before the assertions, because
    // a failed one leaves the test and the abort would still be set for the tests that follow.
    KRTResetRunState();
    ASSERT_TRUE(returned) << "the read went on after the abort";
    EXPECT_EQ(status, KRT_ERR_ABORTED);
    // The first block stays, every later one was a repeat; the count of repeats is not reported.
    ASSERT_EQ(TRACEListCount(read.first), 1);
    expectSamePoints(read.first->trace, {{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(duplicates, -7);
}

} // namespace
