/*
 * Exercises the DXF reader end to end: DXF text goes into a temporary file, is read into a part,
 * and the part's meshes are checked by triangle count and with MESHValidate. The text is assembled
 * from lists of lines: polyface and face3d give the lines of one entity, join wraps entities in a
 * section, and dxf turns the lines into text. One test reads a file produced by a Python script
 * instead, and the last one calls the token and group helpers directly. A failed import is
 * expected to return an error status and leave the part pointer null.
 */
#include "kernel/mesh/dxf_import.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/foundation/status.h"
#include "kernel/mesh/mesh_finalize.h"
#include "kernel/mesh/mesh_validate.h"
#include "kernel/mesh/part.h"
#include "mesh_fixture.h"

using namespace meshtest;

namespace {

// A temporary file holding the text; removed at the end of the test.
struct TempFile {
    // Declared before `wide` because members are initialised in this order and `wide` is built
    // from the finished path. The widening turns one char into one wchar_t, which holds for ASCII
    // paths only.
    std::string path;
    std::wstring wide;
    explicit TempFile(const std::string& name) : path(::testing::TempDir() + name), wide(path.begin(), path.end()) {}
    // Binary mode keeps "\n" and "\r\n" exactly as given. The stream is a temporary, so it is
    // flushed and closed when the statement ends, before an import opens the file. A second write
    // replaces the earlier content.
    void write(const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }
    ~TempFile() { std::remove(path.c_str()); }
};

// DXF text of the group pairs and keyword lines, each line ended by `eol`.
std::string dxf(const std::vector<std::string>& lines, const std::string& eol = "\n")
{
    std::string out;
    for (const std::string& l : lines) out += l + eol;
    return out;
}

// A polyface POLYLINE with the flag word, counts, vertices and face records (each a list of indices, "74" when
// four are given).
std::vector<std::string> polyface(int flags, int nv, int nf, const std::vector<std::vector<double>>& vertices,
                                  const std::vector<std::vector<int>>& faces)
{
    // The counts are written as given and need not match the lists, which lets a case declare a
    // count that is zero or far too large.
    std::vector<std::string> l = {
        "  0", "POLYLINE",        "  8", "0", " 66", "1", " 70", std::to_string(flags), " 71", std::to_string(nv),
        " 72", std::to_string(nf)};
    for (const auto& v : vertices) {
        // std::to_string prints a double with six decimals, so 1 becomes "1.000000"; the search
        // patterns given to replaced() rely on this form. The flag 192 is 128 + 64, while the face
        // records below carry 128 alone.
        l.insert(l.end(), {"  0", "VERTEX", "  8", "0", " 10", std::to_string(v[0]), " 20", std::to_string(v[1]), " 30",
                           std::to_string(v[2]), " 70", "192"});
    }
    for (const auto& f : faces) {
        l.insert(l.end(), {"  0", "VERTEX", " 10", "0", " 20", "0", " 30", "0", " 70", "128"});
        const char* codes[4] = {" 71", " 72", " 73", " 74"};
        // Indices count from 1 and keep their sign. A face may have at most four, the size of
        // `codes`.
        for (size_t k = 0; k < f.size(); ++k) l.insert(l.end(), {codes[k], std::to_string(f[k])});
    }
    l.insert(l.end(), {"  0", "SEQEND"});
    return l;
}

// The lines of one 3DFACE from twelve numbers, x, y and z for each of four corners. After the four
// leading strings, the code of number k stands at 4 + 2k and its value at 5 + 2k;
// ThreeDFacesAndLines uses this layout to swap two codes.
std::vector<std::string> face3d(const std::vector<double>& c)
{
    std::vector<std::string> l = {"  0", "3DFACE", "  8", "0"};
    const char* codes[12] = {" 10", " 20", " 30", " 11", " 21", " 31", " 12", " 22", " 32", " 13", " 23", " 33"};
    for (int k = 0; k < 12; ++k) l.insert(l.end(), {codes[k], std::to_string(c[k])});
    return l;
}

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> out = {"  0", "SECTION", "  2", "ENTITIES"};
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    out.insert(out.end(), {"  0", "ENDSEC", "  0", "EOF"});
    return out;
}

// The text with the first occurrence of `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    // A pattern that is not found is reported here and the text goes back unchanged, so the cause
    // is shown next to the wrong import status it leads to.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Corners 1 to 4 in order round the square. The face {1, 2, 3, 4} splits along 1-3 into (1, 2, 3)
// and (1, 3, 4), which is why {3, 2, 1} and {4, 1, 3} count as repeats in a case below.
const std::vector<std::vector<double>> kUnitSquareRows = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

} // namespace

TEST(DxfImport, MeshesWrittenByAnIndependentWriter)
{
    TempFile file("kestrova_ezdxf_meshes.dxf");
    const std::string cmd = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/dxf_meshes.py " + file.path + " 2>&1";
    const int rc = std::system(cmd.c_str());
    // A script killed by a signal or ending with a nonzero code skips the test instead of failing
    // it.
    if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0) GTEST_SKIP() << "python3 with ezdxf is not available";

    OwnedPart part;
    ASSERT_EQ(DXFINReadPartFile(file.wide.c_str(), &part.p), KRT_OK);
    ASSERT_NE(part.p, nullptr);
    EXPECT_EQ(part.p->type, PART_TYPE_DXF);
    const std::vector<Mesh*> meshes = meshesOf(part.p);
    ASSERT_EQ(meshes.size(), 3u);
    // The polyface meshes in file order, then one mesh of all 3DFACEs: two, one and no triangle.
    const int wantTriangles[3] = {3, 2, 3};
    // The -1 leaves the vertex count of the merged 3DFACE mesh unchecked.
    const int wantVertices[3] = {5, 4, -1};
    for (int m = 0; m < 3; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(liveTriangles(meshes[m]), wantTriangles[m]);
        if (wantVertices[m] > 0) {
            EXPECT_EQ(meshes[m]->vertexcount, wantVertices[m]);
        }
        EXPECT_EQ(MESHValidate(meshes[m]), KRT_OK);
        // The mesh is named after the file's path, cut to MESH_NAME_CHARS characters when the path
        // is longer.
        EXPECT_EQ(std::wstring(meshes[m]->name), file.wide.substr(0, MESH_NAME_CHARS));
    }
    // Coordinates come through single precision.
    const MeshVertex& v = meshes[1]->vertices[1];
    // The exact comparison is intended: 3.3f widened to double is about 3.29999995, so a value
    // kept in double precision all the way would not match.
    EXPECT_EQ(v.x, static_cast<double>(3.3f));
    EXPECT_EQ(v.y, static_cast<double>(0.1f));
    EXPECT_EQ(v.z, static_cast<double>(0.1f));
    bool found = false;
    // The corner is looked for among all vertices, so the test does not depend on their order in
    // the merged mesh.
    for (int k = 0; k < meshes[2]->vertexcount; ++k) {
        const MeshVertex& w = meshes[2]->vertices[k];
        if (w.x == static_cast<double>(0.1f) && w.y == static_cast<double>(1.2f) && w.z == static_cast<double>(0.7f))
            found = true;
    }
    EXPECT_TRUE(found) << "the first face's fourth corner, rounded through float";
}

TEST(DxfImport, HandWrittenFiles)
{
    struct Case {
        const char* name;
        std::string text;
        int status;
        std::vector<int> triangles; // per mesh, in order
    };
    // The square of kUnitSquareRows again, as twelve numbers in a row.
    const std::vector<double> quadFace = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    // Flags 8 | 64 make 72, and bit 8 rules the polyline out although bit 64 is set. The first "
    // 20\n1.000000" in a text is the y of vertex 3, and the first " 21\n0.000000" is the y of
    // corner 2. The value 1e999 overflows even a double, while 1e39 fits a double and exceeds the
    // float maximum of about 3.4e38, so the two kinds of bad number are told apart.
    const Case cases[] = {
        {"CR LF line ends",
         dxf(join({polyface(64, 4, 1, kUnitSquareRows, {{1, 2, 3, 4}}), face3d(quadFace)}), "\r\n"),
         KRT_OK,
         {2, 2}},
        {"a 3D polyline (flag 8) and a plain one are passed over",
         dxf(join({polyface(8 | 64, 4, 1, kUnitSquareRows, {{1, 2, 3, 4}}), polyface(0, 4, 1, kUnitSquareRows, {{1, 2, 3}}),
                   polyface(64, 4, 1, kUnitSquareRows, {{1, 2, 3}})})),
         KRT_OK,
         {1}},
        {"negative indices mark invisible edges",
         dxf(join({polyface(64, 4, 1, kUnitSquareRows, {{-1, 2, -3, 4}})})),
         KRT_OK,
         {2}},
        {"a fourth index 0 is a three-corner face",
         dxf(join({polyface(64, 4, 1, kUnitSquareRows, {{1, 2, 3, 0}})})),
         KRT_OK,
         {1}},
        {"a face repeating a vertex adds nothing",
         dxf(join({polyface(64, 4, 2, kUnitSquareRows, {{1, 2, 2}, {1, 3, 4}})})),
         KRT_OK,
         {1}},
        {"a face repeating a triangle already read, either way round, adds nothing",
         dxf(join({polyface(64, 4, 3, kUnitSquareRows, {{1, 2, 3, 4}, {3, 2, 1}, {4, 1, 3}})})),
         KRT_OK,
         {2}},
        {"an edge met by a third face cannot be linked",
         dxf(join({polyface(64, 5, 3, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 1}},
                            {{1, 2, 3}, {1, 3, 4}, {1, 3, 5}})})),
         KRT_ERR_READ,
         {}},
        {"no entities", dxf({"  0", "SECTION", "  2", "HEADER", "  0", "ENDSEC", "  0", "EOF"}), KRT_OK, {}},
        {"cut after the 72 group", dxf({"  0", "POLYLINE", " 70", "64", " 71", "4", " 72", "1"}), KRT_ERR_SEEK, {}},
        {"cut inside the faces", dxf(polyface(64, 4, 2, kUnitSquareRows, {{1, 2, 3}})).substr(0, 400), KRT_ERR_SEEK, {}},
        {"huge vertex count", dxf(join({polyface(64, 2000000000, 1, kUnitSquareRows, {{1, 2, 3}})})), KRT_ERR_READ, {}},
        {"huge face count", dxf(join({polyface(64, 4, 1000000000, kUnitSquareRows, {{1, 2, 3}})})), KRT_ERR_READ, {}},
        {"vertex count 0", dxf(join({polyface(64, 0, 1, kUnitSquareRows, {{1, 2, 3}})})), KRT_ERR_READ, {}},
        {"face index past the vertices", dxf(join({polyface(64, 4, 1, kUnitSquareRows, {{1, 2, 5}})})), KRT_ERR_READ, {}},
        {"face index 0", dxf(join({polyface(64, 4, 1, kUnitSquareRows, {{0, 2, 3}})})), KRT_ERR_READ, {}},
        {"fourth index past the vertices", dxf(join({polyface(64, 4, 1, kUnitSquareRows, {{1, 2, 3, -9}})})), KRT_ERR_READ, {}},
        {"a coordinate that is no finite number",
         replaced(dxf(join({polyface(64, 4, 1, kUnitSquareRows, {{1, 2, 3}})})), " 20\n1.000000", " 20\n1e999"),
         KRT_ERR_READ,
         {}},
        {"a 3DFACE corner that is no finite number",
         replaced(dxf(join({face3d(quadFace)})), " 21\n0.000000", " 21\nnan"),
         KRT_ERR_READ,
         {}},
        {"a coordinate beyond single precision",
         replaced(dxf(join({polyface(64, 4, 1, kUnitSquareRows, {{1, 2, 3}})})), " 20\n1.000000", " 20\n1e39"),
         KRT_ERR_READ,
         {}},
        {"a 3DFACE corner beyond single precision",
         replaced(dxf(join({face3d(quadFace)})), " 21\n0.000000", " 21\n-2e130"),
         KRT_ERR_READ,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew in each round, so the file of one case is deleted before the next is written.
        TempFile file("kestrova_dxf_case.dxf");
        file.write(c.text);
        OwnedPart part;
        // A wrong status ends the whole test, and the later cases do not run; the trace above
        // names the case that stopped it.
        ASSERT_EQ(DXFINReadPartFile(file.wide.c_str(), &part.p), c.status);
        if (c.status != KRT_OK) {
            EXPECT_EQ(part.p, nullptr);
            continue;
        }
        ASSERT_NE(part.p, nullptr);
        // Comparing the whole list checks the number of meshes along with the triangles in each. A
        // file without entities still gives a part, with an empty list.
        std::vector<int> got;
        for (Mesh* m : meshesOf(part.p)) {
            got.push_back(liveTriangles(m));
            EXPECT_EQ(MESHValidate(m), KRT_OK);
        }
        EXPECT_EQ(got, c.triangles);
    }
}

TEST(DxfImport, ThreeDFacesAndLines)
{
    TempFile file("kestrova_dxf_faces.dxf");
    // Four distinct corners: two; a repeated fourth: one; collinear: none; corners out of order (10 after 20),
    // last in the file: none.
    std::vector<std::string> outOfOrder = face3d({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    // Only the code strings " 10" and " 20" change places. Both values are 0, so the order of the
    // codes is the sole difference from the first face.
    std::swap(outOfOrder[4], outOfOrder[6]);
    file.write(dxf(join({face3d({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}), face3d({2, 0, 0, 3, 0, 0, 2, 1, 0, 2, 1, 0}),
                         face3d({0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}), outOfOrder})));
    OwnedPart part;
    ASSERT_EQ(DXFINReadPartFile(file.wide.c_str(), &part.p), KRT_OK);
    const std::vector<Mesh*> meshes = meshesOf(part.p);
    // The 3DFACEs of a file share one mesh, so the four faces add up to 2 + 1 + 0 + 0 triangles in
    // it.
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(liveTriangles(meshes[0]), 3);

    // More faces than the counted room: the mesh grows.
    std::vector<std::string> many = {"  0", "SECTION"};
    // Forty unit squares in a row along x: face k spans k to k + 1 and shares an edge with the
    // next one. Two triangles each make the 80 expected below.
    for (int k = 0; k < 40; ++k) {
        const std::vector<std::string> f = face3d({double(k), 0, 0, k + 1.0, 0, 0, k + 1.0, 1, 0, double(k), 1, 0});
        many.insert(many.end(), f.begin(), f.end());
    }
    // This text has neither ENDSEC nor EOF; running out of lines after a complete face is still a
    // successful read.
    file.write(dxf(many));
    OwnedPart big;
    ASSERT_EQ(DXFINReadPartFile(file.wide.c_str(), &big.p), KRT_OK);
    ASSERT_EQ(meshesOf(big.p).size(), 1u);
    EXPECT_EQ(liveTriangles(meshesOf(big.p)[0]), 80);

    OwnedPart none;
    // Starting from a non-null value lets the check below tell a pointer that was nulled from one
    // that was left alone.
    none.p = reinterpret_cast<PartGeom*>(&file); // must be nulled
    EXPECT_EQ(DXFINReadPartFile(L"/nonexistent-dir/none.dxf", &none.p), KRT_ERR_NOFILE);
    EXPECT_EQ(none.p, nullptr);
    EXPECT_EQ(DXFINReadPartFile(file.wide.c_str(), nullptr), KRT_ERR_ARG);
}

TEST(DxfImport, TokensAndGroups)
{
    struct Case {
        const wchar_t* line;
        const wchar_t* token;
    };
    // Leading blanks are dropped and the token ends at the next blank, so "a b" gives "a". The
    // last case pins what happens without a line end: the final character is lost and "EOF" comes
    // back as "EO".
    const Case cases[] = {
        {L"  10\n", L"10"}, {L"\t3DFACE \r\n", L"3DFACE"}, {L"a b\n", L"a"}, {L"   \n", L""}, {L"EOF", L"EO"},
    };
    for (const Case& c : cases) {
        wchar_t line[DXFIN_LINE_CHARS];
        std::wcscpy(line, c.line);
        // The line is trimmed in place and the token's length returned, hence the writable copy of
        // each literal.
        EXPECT_EQ(DXFINTrimToken(line), static_cast<int>(std::wcslen(c.token)));
        EXPECT_STREQ(line, c.token);
    }
    TempFile file("kestrova_dxf_groups.dxf");
    file.write(" 10\n2.5\n 20\n7\n 71\n-12\n");
    FILE* f = std::fopen(file.path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    double d = -1;
    int i = -1;
    // Each call reads one pair, a code line and a value line, so the order of the calls must
    // follow the file.
    EXPECT_EQ(DXFINReadGroupReal(f, L"10", &d), 1);
    EXPECT_EQ(d, 2.5);
    // The pair read here is 20 / 7. Since it is used up despite the mismatch, the next call finds
    // 71.
    EXPECT_EQ(DXFINReadGroupReal(f, L"30", &d), 0) << "the pair is consumed, the value untouched";
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(DXFINReadGroupInt(f, L"71", &i), 1);
    EXPECT_EQ(i, -12);
    // The result 0 stands for a different code as well as for the end of the file; a caller cannot
    // tell them apart by it.
    EXPECT_EQ(DXFINReadGroupInt(f, L"71", &i), 0) << "end of file";
    std::fclose(f);
}
