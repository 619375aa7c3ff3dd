// The dump of the decimator's input: its lines for each mask choice, and the
// names it must not write through (a file or a link already there).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "project/ROpman.h"
#include "project/Rop.h"
#include "project/rop_fixtures.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder made the temporary folder for the test, removed with what is in it afterwards.
class DecimationDumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kes_dump_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        const char* old = std::getenv("TMPDIR");
        hadTmpdir = old != nullptr;
        if (hadTmpdir) savedTmpdir = old;
        setenv("TMPDIR", folder.c_str(), 1);
        // A 3 x 2 grid from (10, 20) at spacing 0.5: raised, flat and negative nodes, one flat by less than 1e-14.
        relief.rop = rop_test::NewRop(ROP_RELIEF, L"R");
        ASSERT_NE(relief.rop, nullptr);
        relief->grid = rop_test::FlatGrid(3, 2, 0.0f);
        ASSERT_NE(relief->grid, nullptr);
        GBuff& grid = *relief->grid;
        grid.range[0] = 10.0;
        grid.range[2] = 20.0;
        grid.dx = grid.dy = 0.5;
        const float heights[6] = {0.0f, 1.5f, 1e-15f, 2.0f, 0.0f, -0.25f};
        for (int k = 0; k < 6; ++k) grid.heights[k] = heights[k];
    }
    void TearDown() override
    {
        if (hadTmpdir)
            setenv("TMPDIR", savedTmpdir.c_str(), 1);
        else
            unsetenv("TMPDIR");
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // The names in the folder.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        return names;
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The dump's name for a point in time.
    static std::string NameAt(std::time_t when)
    {
        std::tm fields{};
        localtime_r(&when, &fields);
        char name[64];
        std::snprintf(name, sizeof name, "KesDecimationData%d%d%d%d.txt", fields.tm_wday + 1, fields.tm_hour,
                      fields.tm_min, fields.tm_sec);
        return name;
    }

    std::string folder;
    bool hadTmpdir = false;
    std::string savedTmpdir;
    rop_test::OwnedRop relief;
    CROpman opman;
};

TEST_F(DecimationDumpTest, WritesTheParametersTheNodesAndTheMaskOfEachChoice)
{
    const std::string head = "Aspect Ratio: 0.250000\n"
                             "Limit Length: 0.500000\n"
                             "Chordal Deviation: 0.001000\n"
                             "3 2 \n"
                             "10.000000 20.000000 0.000000 \n"
                             "10.000000 20.500000 1.500000 \n"
                             "10.500000 20.000000 0.000000 \n"
                             "10.500000 20.500000 2.000000 \n"
                             "11.000000 20.000000 0.000000 \n"
                             "11.000000 20.500000 -0.250000 \n";
    struct Case {
        int reliefPart;
        int singleMesh;
        const char* mask; // one value a node, in node order
    };
    const Case cases[] = {
        {1, 0, "0 \n1 \n0 \n1 \n0 \n1 \n"}, // the raised part: |z| above 1e-14, negative heights included
        {0, 0, "1 \n0 \n1 \n0 \n1 \n0 \n"}, // the base: the flat nodes
        {1, 1, "1 \n1 \n1 \n1 \n1 \n1 \n"}, // a single mesh takes every node
        {0, 1, "1 \n1 \n1 \n1 \n1 \n1 \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "relief part " << c.reliefPart << ", single " << c.singleMesh);
        opman.DumpDecimationParams(relief.rop, 0.25, 0.5, 0.001, c.reliefPart, c.singleMesh);
        const std::vector<std::string> names = Names();
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].rfind("KesDecimationData", 0), 0u) << names[0];
        const fs::path path = fs::path(folder) / names[0];
        EXPECT_EQ(Read(path), head + c.mask);
        // Readable by the user alone: the heights are the user's work.
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        fs::remove(path);
    }
}

TEST_F(DecimationDumpTest, NeverWritesThroughANameAlreadyThere)
{
    // What may sit at the name: a file of the user's, or a link to one elsewhere.
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link" : "a file");
        const fs::path target = fs::path(folder) / "target.txt";
        std::vector<fs::path> placed;
        // The names of this second and the next two, in case the clock turns during the call.
        std::time_t now = std::time(nullptr);
        for (std::time_t when = now; when <= now + 2; ++when) {
            const fs::path path = fs::path(folder) / NameAt(when);
            if (link) {
                std::ofstream(target) << "kept\n";
                fs::create_symlink(target, path);
            } else {
                std::ofstream(path) << "kept\n";
            }
            placed.push_back(path);
        }
        const std::size_t before = Names().size();
        opman.DumpDecimationParams(relief.rop, 0.25, 0.5, 0.001, 1, 0);
        ASSERT_LE(std::time(nullptr), now + 2) << "the clock ran past the names placed";
        EXPECT_EQ(Names().size(), before);
        for (const fs::path& path : placed) EXPECT_EQ(Read(path), "kept\n") << path;
        for (const fs::path& path : placed) fs::remove(path);
        fs::remove(target);
    }
}

TEST_F(DecimationDumpTest, AnOperationWithoutGridWritesNothing)
{
    rop_test::OwnedRop bare;
    bare.rop = rop_test::NewRop(ROP_RELIEF, L"B");
    ASSERT_NE(bare.rop, nullptr);
    opman.DumpDecimationParams(bare.rop, 0.25, 0.5, 0.001, 1, 0);
    opman.DumpDecimationParams(nullptr, 0.25, 0.5, 0.001, 1, 0);
    EXPECT_TRUE(Names().empty());
}

} // namespace
