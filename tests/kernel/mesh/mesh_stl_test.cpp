// STL text of meshes and parts: the box stock read back as a closed solid
// with normals that follow the winding, exact lines, windows with their
// borders, empty and flagged tables, two solids for a part, write failures,
// and the facet counter on written and hand-made text.

#include "kernel/mesh/mesh_stl.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/mesh/stock_mesh.h"
#include "mesh_fixture.h"
#include "tests/kernel/stl_check.h"

namespace {

using namespace meshtest;
using kestrova_test::Facet;
using kestrova_test::TextFile;

// The "%e" numbers of a point as the C library writes them (-0 written as 0).
std::string numbers(const Point3& p)
{
    char text[96];
    std::snprintf(text, sizeof text, "%e %e %e", p.x + 0.0, p.y + 0.0, p.z + 0.0);
    return text;
}

// The lines of one facet.
std::string facetText(const Point3& normal, const std::vector<Point3>& corners)
{
    std::string text = " FACET NORMAL " + numbers(normal) + "\n   OUTER LOOP\n";
    for (const Point3& p : corners) text += "     VERTEX   " + numbers(p) + "\n";
    return text + "   ENDLOOP\n ENDFACET\n";
}

int32_t countFacets(const std::string& text)
{
    TextFile file;
    std::fputs(text.c_str(), file.get());
    std::rewind(file.get());
    int32_t count = -1;
    EXPECT_EQ(MESHCountStlFacets(file.get(), &count), KRT_OK);
    return count;
}

std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string tempPath(const char* stem) { return ::testing::TempDir() + stem + std::to_string(getpid()); }

std::wstring wide(const std::string& path) { return std::filesystem::path(path).wstring(); }

TEST(MeshStl, BoxStockIsAClosedSolidWhoseNormalsFollowTheWinding)
{
    const Box box{{-1, 2, 0.5, 3, 5, 1.5}};
    const Point3 margin{0.25, 0, 1};
    OwnedMesh stock;
    ASSERT_EQ(STOCKCreateBoxMesh(&box, &margin, &stock.m), KRT_OK);
    TextFile out;
    ASSERT_EQ(MESHWriteStl(out.get(), stock.m), KRT_OK);
    const std::string text = out.text();
    const std::vector<Facet> facets = kestrova_test::parseStl(text);
    ASSERT_EQ(facets.size(), 12u);
    kestrova_test::expectClosedSolid(facets, true);
    // Outward: every normal points away from the box's centre.
    for (const Facet& f : facets) {
        const Point3 centre{1, 3.5, 1.5};
        const Point3 d{f.corner[0].x - centre.x, f.corner[0].y - centre.y, f.corner[0].z - centre.z};
        EXPECT_GT(kestrova_test::dot(d, f.normal), 0);
    }
    EXPECT_EQ(countFacets(text), 12);
}

TEST(MeshStl, FacetLinesAreExact)
{
    // A finished square whose corners read back in an order other than edge0's own: the facet follows the corners.
    OwnedMesh square(fromArrays(kUnitSquare));
    TextFile out;
    ASSERT_EQ(MESHWriteStl(out.get(), square.m), KRT_OK);
    std::string want = "SOLID\n";
    for (int t = 0; t < square->trianglecount; ++t)
        want += facetText(square->triangles[t].normal, corners(square.m, t));
    want += "ENDSOLID\n";
    EXPECT_EQ(out.text(), want);
    EXPECT_EQ(stdoutOf([&] { EXPECT_EQ(MESHPrintStl(square.m), KRT_OK); }), want);
    for (int t = 0; t < 2; ++t) EXPECT_EQ(square->triangles[t].normal.z, 1);

    // Numbers in every range come out as the C library's "%e" gives them.
    OwnedMesh odd(finalised({{{0.1, -123456.789, 1e-7}, {2.5e10, -0.0, 3}, {-7.77777e-5, 9.5, -2}}}));
    TextFile oddOut;
    ASSERT_EQ(MESHWriteStl(oddOut.get(), odd.m), KRT_OK);
    EXPECT_EQ(oddOut.text(), "SOLID\n" + facetText(odd->triangles[0].normal, corners(odd.m, 0)) + "ENDSOLID\n");
}

TEST(MeshStl, EmptyAndFlaggedTables)
{
    OwnedMesh empty;
    ASSERT_EQ(MESHCreate(L"empty", nullptr, &empty.m), KRT_OK);
    OwnedMesh flagged(finalised({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}}}));
    for (int t = 0; t < flagged->trianglecount; ++t) flagged->triangles[t].flags |= MESH_TRIANGLE_FLAGGED;
    struct Case {
        const char* name;
        const Mesh* mesh;
        bool window;
        std::string text;
    };
    const Case cases[] = {
        {"empty table", empty.m, false, ""},
        {"empty table, window", empty.m, true, "SOLID\nENDSOLID\n"},
        {"all flagged", flagged.m, false, "SOLID\nENDSOLID\n"},
        {"all flagged, window", flagged.m, true, "SOLID\nENDSOLID\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextFile out;
        EXPECT_EQ(c.window ? MESHWriteStlInWindow(out.get(), c.mesh, -100, 100, -100, 100)
                           : MESHWriteStl(out.get(), c.mesh),
                  KRT_OK);
        EXPECT_EQ(out.text(), c.text);
    }
    TextFile out;
    EXPECT_EQ(MESHWriteStl(nullptr, flagged.m), KRT_ERR_EMPTY);
    EXPECT_EQ(MESHWriteStl(out.get(), nullptr), KRT_ERR_EMPTY);
    EXPECT_EQ(MESHWriteStlInWindow(out.get(), nullptr, 0, 1, 0, 1), KRT_ERR_EMPTY);
    EXPECT_EQ(PARTWriteStlInWindow(out.get(), nullptr, 0, 1, 0, 1), KRT_ERR_EMPTY);
    EXPECT_EQ(MESHPrintStl(nullptr), KRT_ERR_EMPTY);
    Mesh tableless{};
    EXPECT_EQ(MESHWriteStl(out.get(), &tableless), KRT_ERR_EMPTY);
    EXPECT_EQ(out.text(), "");
}

TEST(MeshStl, WindowsAreInclusiveAndIgnoreHeight)
{
    // Each triangle is its own mesh triangle; its x offset tells which it is.
    OwnedMesh mesh(finalised({
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},     // inside
        {{2, 0, 50}, {3, 0, -50}, {2, 1, 9}},  // one corner on the border x = 3, any z
        {{4, 0, 0}, {5.001, 0, 0}, {4, 1, 0}}, // one corner just outside
        {{0, 1, 0}, {1, 1, 0}, {0, 2.5, 0}},   // on the top border y = 2.5
        {{0, -0.5, 0}, {1, 0, 0}, {0, 1, 0}},  // below the window
    }));
    TextFile out;
    ASSERT_EQ(MESHWriteStlInWindow(out.get(), mesh.m, 0, 3, 0, 2.5), KRT_OK);
    const std::vector<Facet> facets = kestrova_test::parseStl(out.text());
    ASSERT_EQ(facets.size(), 3u);
    EXPECT_EQ(facets[0].corner[0].x + facets[0].corner[1].x + facets[0].corner[2].x, 1);
    EXPECT_EQ(facets[1].corner[0].x + facets[1].corner[1].x + facets[1].corner[2].x, 7);
    EXPECT_EQ(facets[2].corner[0].y + facets[2].corner[1].y + facets[2].corner[2].y, 4.5);

    // A part's window: one solid over every mesh.
    OwnedPart part(partOf(3));
    TextFile partOut;
    ASSERT_EQ(PARTWriteStlInWindow(partOut.get(), part.p, -1, 11, -1, 2), KRT_OK);
    const std::string text = partOut.text();
    EXPECT_EQ(kestrova_test::parseStl(text).size(), 2u);
    EXPECT_EQ(text.find("SOLID\n"), 0u);
    EXPECT_EQ(text.find("SOLID\n", 1), text.size() - 6); // only the ENDSOLID line's tail
}

TEST(MeshStl, PartFilesHoldOneSolidPerMesh)
{
    OwnedPart part(partOf(2));
    const std::string path = tempPath("kestrova_part_stl_");
    ASSERT_EQ(PARTWriteStl(wide(path).c_str(), part.p), KRT_OK);
    std::string text = readWholeFile(path);
    const std::string first = text.substr(0, text.find("ENDSOLID\n") + 9);
    const std::string second = text.substr(first.size());
    EXPECT_EQ(kestrova_test::parseStl(first).size(), 1u);
    EXPECT_EQ(kestrova_test::parseStl(second).size(), 1u);
    EXPECT_NE(first, second);
    EXPECT_EQ(countFacets(text), 2);

    // The single-mesh file writer writes what MESHWriteStl writes.
    ASSERT_EQ(MESHWriteStlFile(wide(path).c_str(), meshAt(part.p, 1)), KRT_OK);
    EXPECT_EQ(readWholeFile(path), second);
    // A missing mesh leaves the file as it was.
    EXPECT_EQ(MESHWriteStlFile(wide(path).c_str(), nullptr), KRT_ERR_EMPTY);
    EXPECT_EQ(readWholeFile(path), second);
    std::filesystem::remove(path);

    const std::wstring nowhere = wide(::testing::TempDir() + "no_such_dir/part.stl");
    EXPECT_EQ(PARTWriteStl(nowhere.c_str(), part.p), KRT_ERR_WRITE);
    EXPECT_EQ(MESHWriteStlFile(nowhere.c_str(), meshAt(part.p, 0)), KRT_ERR_NOFILE);
    EXPECT_EQ(PARTWriteStl(nowhere.c_str(), nullptr), KRT_ERR_EMPTY);
}

TEST(MeshStl, WriteFailuresAreReported)
{
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "no /dev/full";
    OwnedMesh mesh(triangleAt(0, 0));
    EXPECT_EQ(MESHWriteStl(full, mesh.m), KRT_ERR_WRITE_TEXT);
    std::clearerr(full);
    EXPECT_EQ(MESHWriteStlInWindow(full, mesh.m, 0, 1, 0, 1), KRT_ERR_WRITE_TEXT);
    std::fclose(full);
    EXPECT_EQ(MESHWriteStlFile(L"/dev/full", mesh.m), KRT_ERR_WRITE_TEXT);
}

TEST(MeshStl, FacetCounterMatchesWholeWordsOnly)
{
    struct Case {
        const char* name;
        std::string text;
        int32_t count;
    };
    const Case cases[] = {
        {"upper case", "SOLID\n FACET\n   OUTER LOOP\n   OUTER LOOP\nENDSOLID\n", 2},
        {"lower case", "solid x\nfacet normal 0 0 1\nouter loop\nendloop\nendfacet\nendsolid\n", 1},
        {"mixed case", "Outer loop\nOUTER\touter\rOuTeR", 2},
        {"part of a word", "OUTERLOOP OUTE R xOUTER OUTER5", 0},
        {"word at the end", "OUTER", 1},
        {"long words", std::string(5000, 'O') + " OUTER " + std::string(1023, 'x') + "OUTER", 1},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(countFacets(c.text), c.count);
    }
    int32_t count = 0;
    EXPECT_EQ(MESHCountStlFacets(nullptr, &count), KRT_ERR_EMPTY);
}

// The counter reads in blocks of a power of two bytes (256 kB now): texts of several blocks whose words, decoys
// among them, fall on every side of a block's end, counted against the words read one by one.
TEST(MeshStl, FacetCounterFindsWordsAcrossItsBlocks)
{
    const char* const words[] = {"OUTER", "outer", "OUTERS", "xOUTER", "OUTE", "UTER", "Outer", "LOOP", "u", "U"};
    const char* const blanks[] = {" ", "\n", "\t", "\r\n", "  "};
    for (size_t lead = 0; lead < 7; ++lead) {
        SCOPED_TRACE("lead " + std::to_string(lead));
        // Word and blank lengths that do not divide the block, so that over a few blocks every word ends a block
        // at some offset.
        std::string text(lead, 'x');
        text += " ";
        for (size_t k = 0; text.size() < 3 * (size_t(1) << 18) + 100; ++k) {
            text += words[(k * 7 + lead) % std::size(words)];
            text += blanks[k % std::size(blanks)];
        }
        text += "OUTER";
        std::istringstream in(text);
        int32_t want = 0;
        for (std::string word; in >> word;) want += word == "OUTER" || word == "outer";
        ASSERT_GT(want, 10000);
        EXPECT_EQ(countFacets(text), want);
        // From a position within the text: only the rest is counted.
        TextFile file;
        std::fputs(text.c_str(), file.get());
        ASSERT_EQ(std::fseek(file.get(), long(text.size() / 2), SEEK_SET), 0);
        std::istringstream rest(text.substr(text.size() / 2));
        int32_t restWant = 0;
        for (std::string word; rest >> word;) restWant += word == "OUTER" || word == "outer";
        int32_t count = -1;
        EXPECT_EQ(MESHCountStlFacets(file.get(), &count), KRT_OK);
        EXPECT_EQ(count, restWant);
    }
}

} // namespace
