#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "kernel/contours/region_file.h"
#include "tests/kernel/kernel_test_support.h"
#include "kernel/foundation/status.h"

using namespace kestrova_test;

namespace {

// A file name in the test's temporary folder, removed at the end of the test.
struct TempFile {
    std::string path;
    std::wstring wide;
    explicit TempFile(const char* stem)
    {
        path = ::testing::TempDir() + "kestrova_" + stem + "_" + std::to_string(getpid()) + ".zrn";
        wide.assign(path.begin(), path.end());
        std::remove(path.c_str());
    }
    ~TempFile() { std::remove(path.c_str()); }
    void write(const std::string& bytes) const
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    std::string read() const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

std::vector<TP> pointsOf(Trace* trace)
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
    const std::vector<TP> points = pointsOf(got);
    ASSERT_EQ(points.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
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
    EXPECT_EQ(text.rfind("VERSION 2.0\r\nREGION START\r\n0.000000,0.000000,0.000000\r\n", 0), 0u);
    EXPECT_NE(text.find("1.000000,1.000000,1.000000, 1\r\n"), std::string::npos);
    EXPECT_NE(text.find("2.000000,0.000000,1.000000\r\n"), std::string::npos);

    OwnedList read;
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
    ASSERT_EQ(traces.size(), kShapes.size());
    for (size_t i = 0; i < kShapes.size(); ++i) {
        SCOPED_TRACE(i);
        expectSamePoints(traces[i], kShapes[i]);
    }
}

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
    EXPECT_NE(access(file.path.c_str(), F_OK), 0);
}

TEST(RegionFile, UnopenableFilesGiveMinusEight)
{
    const wchar_t* missing = L"/nonexistent-folder/kestrova.zrn";
    OwnedTrace trace(kShapes[0]);
    OwnedList read;
    int duplicates = 0;
    EXPECT_EQ(RGNFILEWrite(missing, nullptr), KRT_ERR_NOFILE);
    EXPECT_EQ(RGNFILEAppendTrace(missing, trace.t), KRT_ERR_NOFILE);
    EXPECT_EQ(RGNFILERead(missing, &read.first, &duplicates), KRT_ERR_NOFILE);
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
    OwnedList read;
    read.add(makeTrace({{7, 7, 7}, {8, 8, 8}})); // already in the list: counts as a repeat
    int duplicates = -1;
    ASSERT_EQ(RGNFILERead(file.wide.c_str(), &read.first, &duplicates), KRT_OK);
    EXPECT_EQ(duplicates, 2);
    ASSERT_EQ(TRACEListCount(read.first), 3);
    expectSamePoints(read.first->next->trace, {{1, 2, 3}, {4, 5, 6}});
    expectSamePoints(read.first->next->next->trace, {{4, 5, 6}, {1, 2, 3}});
}

struct ReadCase {
    const char* name;
    const char* text;
    std::vector<std::vector<TP>> traces;
};

TEST(RegionFile, ReadsBothSeparatorsSpellingsAndArcMarks)
{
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
        ASSERT_EQ(TRACEListCount(read.first), static_cast<int>(c.traces.size()));
        TraceNode* node = read.first;
        for (const auto& want : c.traces) {
            expectSamePoints(node->trace, want);
            node = node->next;
        }
    }
}

TEST(RegionFile, MalformedFilesFailWithoutInventingPoints)
{
    const std::string tooLong = "VERSION 2.0\nREGION START\n" + std::string(1030, '1') + ",2,3\nREGION END\n";
    const std::string withNul = std::string("VERSION 2.0\nREGION START\n1,2") + '\0' + ",3\nREGION END\n";
    const std::string block = "VERSION 2.0\nREGION START\n";
    const std::pair<const char*, std::string> cases[] = {
        {"letters in a number", block + "1.0,abc,2\nREGION END\n"},
        {"trailing letters", block + "1.0,2.0,3.0x\nREGION END\n"},
        {"empty field", block + "1.0,,3\nREGION END\n"},
        {"NaN", block + "nan,1,2\nREGION END\n"},
        {"infinity", block + "1,inf,2\nREGION END\n"},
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
        int duplicates = -7;
        EXPECT_EQ(RGNFILERead(file.wide.c_str(), &read.first, &duplicates), KRT_ERR_READ);
        EXPECT_EQ(read.first, nullptr);
        EXPECT_EQ(duplicates, -7);
    }
}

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
    for (int i = 0; i < count; ++i) text += std::to_string(i) + ".5,-1,2\n";
    text += "REGION END\n";
    file.write(text);
    OwnedList read;
    int duplicates = -1;
    ASSERT_EQ(RGNFILERead(file.wide.c_str(), &read.first, &duplicates), KRT_OK);
    ASSERT_EQ(TRACEListCount(read.first), 1);
    const std::vector<Point3> points = positionsOf(read.first->trace);
    ASSERT_EQ(static_cast<int>(points.size()), count);
    EXPECT_DOUBLE_EQ(points[count - 1].x, count - 0.5);
}

} // namespace
