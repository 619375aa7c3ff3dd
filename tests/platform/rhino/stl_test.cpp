// STL files of meshes: what Export writes, Import reads back; a damaged file
// adds nothing and its fault is named by line or triangle.

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/rhino/CRhinoScript.h"
#include "platform/rhino/RhinoStl.h"
#include "rhino_test_support.h"

namespace {

using rhino_test::FolderDocumentTest;

// STL files written into the test's folder and imported.
class StlFiles : public FolderDocumentTest {
protected:
    StlFiles() : FolderDocumentTest("kestrova-stl") {}

    std::wstring path(const char* name) const { return wide(folder / name); }
    void write(const char* name, const std::string& bytes) const
    {
        // The stream is a temporary, so the file is flushed and closed before write returns, and
        // an Import that follows reads the whole of it.
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    // The lines go on the fixture's own queue, whose failures stay readable after the run. The
    // result is 0 when no line failed and 1 otherwise; which line failed, and why, stands in
    // lines.failures.
    int run(std::initializer_list<std::wstring> texts)
    {
        for (const std::wstring& text : texts) lines.Add(text);
        return RhinoRunScriptLines(lines, false);
    }
    // The index is the object's place in the document, from 0, while the script's Sel counts from
    // 1. at() throws past the end, but the cast checks nothing, so the caller must know that a
    // mesh stands there.
    const ON_Mesh* meshOf(std::size_t index) const
    {
        return static_cast<const CRhinoMeshObject*>(RhinoApp().ActiveDoc()->Objects().at(index))->Mesh();
    }

    ScriptLineQueue lines;
};

// A binary STL of the triangles (each nine floats).
std::string binaryStl(const std::vector<std::vector<float>>& triangles, std::uint32_t count)
{
    // 80 header bytes, 4 for the count and 50 a triangle: two triangles make 84 + 100 = 184 bytes.
    // The count is the caller's, not triangles.size(), so a test can declare more triangles than
    // it writes.
    std::string bytes(80, ' ');
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((count >> (8 * i)) & 0xFF);
    for (const std::vector<float>& t : triangles) {
        // A zero normal comes first, so a record has 3 + 9 = 12 floats, 48 bytes; the two zero
        // bytes after them bring it to 50.
        std::vector<float> record(3, 0.0f);
        record.insert(record.end(), t.begin(), t.end());
        for (float value : record) {
            std::uint32_t bits;
            // Copies the bit pattern, so NaN and infinity reach the file too: 1.0f is 0x3F800000
            // and is written 00 00 80 3F, lowest byte first on any machine.
            std::memcpy(&bits, &value, 4);
            for (int i = 0; i < 4; ++i) bytes += static_cast<char>((bits >> (8 * i)) & 0xFF);
        }
        bytes += std::string(2, '\0');
    }
    return bytes;
}

ON_BoundingBox boxOf(const ON_Mesh& mesh)
{
    ON_BoundingBox box;
    mesh.GetBBox(&box.m_min.x, &box.m_max.x);
    return box;
}

} // namespace

TEST_F(StlFiles, ExportOfSelectedMeshesReadsBackEqual)
{
    const std::wstring file = path("out.stl");
    // When Export runs, the first box and the point are selected. The point has no mesh and the
    // second box is not selected, so neither may reach the file. Import then adds its mesh behind
    // the three objects, at index 3.
    ASSERT_EQ(run({L"Box -1 -2 -3 4 5.5 6.25", L"Box 10 10 10 11 11 11", L"Point 0 0 0", L"Sel 1", L"Sel 3",
                   L"Export \"" + file + L"\"", L"SelNone", L"Import \"" + file + L"\""}),
              0)
        << (lines.failures.empty() ? "" : rhino_test::narrow(lines.failures[0].c_str()));
    ASSERT_EQ(RhinoApp().ActiveDoc()->Objects().size(), 4u);
    const ON_Mesh& original = *meshOf(0);
    const ON_Mesh& back = *meshOf(3);
    EXPECT_EQ(back.FaceCount(), 2 * original.QuadCount()) << "only the selected box, its quads as two triangles";
    EXPECT_EQ(back.TriangleCount(), back.FaceCount());
    // STL stores three corners for each triangle: twelve triangles carry 36, which the reader must
    // merge by equal position to get back to 8.
    EXPECT_EQ(back.VertexCount(), 8) << "equal corners are one vertex";
    const ON_BoundingBox a = boxOf(original), b = boxOf(back);
    // The fuzz target's seeds are files these writers made.
    if (const char* seeds = std::getenv("KESTROVA_WRITE_FUZZ_SEEDS"))
        std::filesystem::copy_file(folder / "out.stl", std::filesystem::path(seeds) / "ascii_box",
                                   std::filesystem::copy_options::overwrite_existing);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(a.m_min[k], b.m_min[k]);
        EXPECT_EQ(a.m_max[k], b.m_max[k]);
    }
}

TEST_F(StlFiles, BinaryFilesAreReadAndTheirFaultsNamed)
{
    // A unit square cut along the edge from (1, 0) to (0, 1): six corners, four of them distinct,
    // hence four vertices after the import.
    const std::vector<std::vector<float>> two = {{0, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 0, 0, 1, 1, 0, 0, 1, 0}};
    write("good.stl", binaryStl(two, 2));
    if (const char* seeds = std::getenv("KESTROVA_WRITE_FUZZ_SEEDS"))
        std::filesystem::copy_file(folder / "good.stl", std::filesystem::path(seeds) / "binary_square",
                                   std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(run({L"Import " + path("good.stl")}), 0);
    ASSERT_EQ(RhinoApp().ActiveDoc()->Objects().size(), 1u);
    EXPECT_EQ(meshOf(0)->FaceCount(), 2);
    EXPECT_EQ(meshOf(0)->VertexCount(), 4);

    // A header that starts "solid" does not make a binary file ASCII when its size fits its count.
    std::string solidHeader = binaryStl(two, 2);
    solidHeader.replace(0, 5, "solid");
    ON_Mesh mesh;
    std::wstring reason;
    EXPECT_TRUE(
        RhinoReadStl(reinterpret_cast<const unsigned char*>(solidHeader.data()), solidHeader.size(), mesh, reason));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::string bytes;
        const wchar_t* reason;
    };
    // The needed size is 84 + 50 * count: 234 for 3. For 0xFFFFFFFF it is 214748364834, which does
    // not fit in 32 bits, so the reader has to compute it wider. Triangles are numbered from 1.
    const Case cases[] = {
        {binaryStl(two, 3), L"binary STL: 3 triangles need 234 bytes, the file has 184"},
        {binaryStl(two, 0xFFFFFFFFu), L"binary STL: 4294967295 triangles need 214748364834 bytes, the file has 184"},
        {binaryStl({two[0], {0, 0, 0, 1, nan, 0, 0, 1, 0}}, 2),
         L"binary STL: triangle 2 has a coordinate that is not a finite number"},
        {binaryStl({{inf, 0, 0, 1, 0, 0, 0, 1, 0}}, 1),
         L"binary STL: triangle 1 has a coordinate that is not a finite number"},
        {binaryStl({}, 0), L"binary STL: the file holds no triangle"},
        {std::string(40, '\0'), L"binary STL: the file has 40 bytes, fewer than its 84-byte header"},
        // Text is no binary file, whatever its bytes 80 to 83 would count.
        {std::string(40, 'x'), L"not an STL file: text that does not begin with \"solid\", and not the size of a "
                               L"binary STL file (84 + 50 bytes a triangle)"},
        {std::string(200, 'x'), L"not an STL file: text that does not begin with \"solid\", and not the size of a "
                                L"binary STL file (84 + 50 bytes a triangle)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rhino_test::narrow(c.reason));
        EXPECT_FALSE(
            RhinoReadStl(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), mesh, reason));
        EXPECT_EQ(reason, c.reason);
        // When the first case starts, the mesh still holds the two triangles of the solid-header
        // read, so this also asks a refused read to empty it.
        EXPECT_EQ(mesh.VertexCount() + mesh.FaceCount(), 0);
    }
}

TEST_F(StlFiles, AsciiFaultsNameTheirLineAndAddNothing)
{
    const std::string facet = "facet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n  vertex 0 1 0\n "
                              "endloop\nendfacet\n";
    struct Case {
        std::string text;
        const wchar_t* reason;
    };
    const Case cases[] = {
        {"solid a\n" + facet + "facet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 zero 0\n",
         L"ASCII STL line 12: \"zero\" is not a finite number"},
        {"solid a\nfacet normal 0 0 1\n outer loop\n  vertex 0 0 1e39\n  vertex 1 0 0\n  vertex 0 1 0\n",
         L"ASCII STL line 4: a coordinate is not a finite number within single precision"},
        {"solid a\nfacet normal 0 0 1\n outer loop\n  vertex nan 0 0\n",
         L"ASCII STL line 4: \"nan\" is not a finite number"},
        {"solid a\n" + facet, L"ASCII STL line 8: the file ends before \"endsolid\""},
        {"solid a\n" + facet + "facet normal 0 0 1\n outer loop\n  vertex 0 0 0\n endloop\n",
         L"ASCII STL line 12: \"vertex\" expected, found \"endloop\""},
        {"solid a\nendsolid a\n", L"ASCII STL: the file holds no triangle"},
        {"solid a\n" + facet + "endsolid a\nsolid b\n", L"ASCII STL line 10: the file ends before \"endsolid\""},
        {"solid a\n" + facet + "endsolid a\nrest\n",
         L"ASCII STL line 10: \"solid\" or the end of the file expected after \"endsolid\", found \"rest\""},
        {"solid a\n" + facet + "triangle\n",
         L"ASCII STL line 9: \"facet\" or \"endsolid\" expected, found \"triangle\""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(rhino_test::narrow(c.reason));
        const std::string name = "bad" + std::to_string(n++) + ".stl";
        write(name.c_str(), c.text);
        ScriptLineQueue queue;
        queue.Add(L"Import " + path(name.c_str()));
        EXPECT_EQ(RhinoRunScriptLines(queue, false), 1);
        ASSERT_EQ(queue.failures.size(), 1u);
        EXPECT_EQ(queue.failures[0], L"1: Import: " + path(name.c_str()) + L": " + c.reason);
        EXPECT_TRUE(RhinoApp().ActiveDoc()->Objects().empty());
    }
    // The largest float, as a writer prints it with nine digits, is still a float; just past it is not.
    const std::string largest = "solid a\nfacet normal 0 0 1\nouter loop\nvertex 3.40282347e+38 0 0\nvertex 0 1 0\n"
                                "vertex 0 0 1\nendloop\nendfacet\nendsolid\n";
    ON_Mesh mesh;
    std::wstring reason;
    // As a double, 3.40282347e+38 is slightly above the largest float, about 3.402823466e+38, but
    // rounds to it. Comparing the double with the float maximum would refuse a number that the
    // reader has to accept.
    ASSERT_TRUE(RhinoReadStl(reinterpret_cast<const unsigned char*>(largest.data()), largest.size(), mesh, reason));
    EXPECT_EQ(mesh.m_V[0].x, std::numeric_limits<float>::max());
    std::string past = largest;
    // From about 3.402823568e+38 upwards, rounding to float gives infinity, and 3.40282357e+38 is
    // just past that. Both texts are 14 characters long.
    past.replace(past.find("3.40282347e+38"), 14, "3.40282357e+38");
    EXPECT_FALSE(RhinoReadStl(reinterpret_cast<const unsigned char*>(past.data()), past.size(), mesh, reason));

    // The same facet twice: equal corners merge to 3 vertices, but both faces stay.
    write("good.stl", "solid a\n" + facet + facet + "endsolid a\n");
    ASSERT_EQ(run({L"Import " + path("good.stl")}), 0);
    EXPECT_EQ(meshOf(0)->FaceCount(), 2);
    EXPECT_EQ(meshOf(0)->VertexCount(), 3);
}

TEST_F(StlFiles, ExportNeedsASelectedMeshAndAWritableFolder)
{
    EXPECT_EQ(run({L"Point 0 0 0", L"Sel 1", L"Export " + path("none.stl")}), 1);
    EXPECT_EQ(lines.failures.at(0), L"3: Export: no mesh is selected");
    EXPECT_FALSE(std::filesystem::exists(folder / "none.stl"));
    ScriptLineQueue queue;
    queue.Add(L"Box 0 0 0 1 1 1");
    queue.Add(L"SelAll");
    queue.Add(L"Export " + path("missing/folder.stl"));
    EXPECT_EQ(RhinoRunScriptLines(queue, false), 1);
    ASSERT_EQ(queue.failures.size(), 1u);
    // rfind from position 0 tests the beginning alone; the reason after the last colon is left
    // open.
    EXPECT_EQ(queue.failures[0].rfind(L"3: Export: " + path("missing/folder.stl") + L": ", 0), 0u);
}
