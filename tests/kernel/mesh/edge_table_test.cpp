/*
 * Checks the edge table from which a mesh is built, and the steps around it. Faces given by
 * 1-based vertex numbers are added one by one and become entries of two 0-based vertex indices and
 * up to two 1-based triangle numbers. MESHEdgeTableCheck then wants three edges for each triangle,
 * and MESHBuildFromEdgeTable turns a good table and a vertex array into a mesh inside a part. The
 * array changes owner only when the build succeeds. Other tests cover coinciding corners and the
 * text dump of a table.
 */
#include "kernel/mesh/edge_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/foundation/status.h"
#include "kernel/mesh/mesh_finalize.h"
#include "kernel/mesh/mesh_validate.h"
#include "kernel/mesh/part.h"
#include "tests/kernel/kernel_test_support.h"
#include "mesh_fixture.h"

using namespace kestrova_test;
using meshtest::OwnedPart;

// Entries compared and printed field by field (global, so that the comparisons of gtest find them).
inline bool operator==(const MeshEdgeEntry& a, const MeshEdgeEntry& b)
{
    // All four fields count, including which triangle is `first` and which is `second`. A `second`
    // of 0 means that the edge has one triangle so far.
    return a.lo == b.lo && a.hi == b.hi && a.first == b.first && a.second == b.second;
}

// Prints an entry in the field order of the expected lists, so a failed comparison can be held
// against them directly.
inline std::ostream& operator<<(std::ostream& os, const MeshEdgeEntry& e)
{
    return os << "(" << e.lo << ", " << e.hi << ", " << e.first << ", " << e.second << ")";
}

namespace {

using Face = std::vector<int>;

// The table of the faces, numbered 1, 2, ... in order, with room for three entries a face.
std::vector<MeshEdgeEntry> tableOf(const std::vector<Face>& faces)
{
    // Three entries a face is the most that can be needed, when no edge is shared. The extra one
    // keeps data() pointing at real storage even for an empty list of faces.
    std::vector<MeshEdgeEntry> table(3 * faces.size() + 1, MeshEdgeEntry{});
    int count = 0;
    for (size_t t = 0; t < faces.size(); ++t) {
        const Face& f = faces[t];
        // Triangle numbers start at 1 because 0 in an entry means no triangle.
        EXPECT_EQ(MESHEdgeTableAddTriangle(f[0], f[1], f[2], static_cast<int>(t) + 1, table.data(),
                                           static_cast<int>(table.size()), &count),
                  KRT_OK);
    }
    // Cuts the table to the entries in use, so its size can serve as the edge count.
    table.resize(count);
    return table;
}

// A malloc'd vertex array at the positions, as the mesh takes it over.
MeshVertex* vertexArray(const std::vector<Point3>& pts)
{
    // calloc leaves the fields other than the position at zero, among them the edge list pointer
    // and count. The memory must come from malloc's family because the tests give it back with
    // std::free when a build is refused.
    MeshVertex* v = static_cast<MeshVertex*>(std::calloc(pts.size(), sizeof(MeshVertex)));
    for (size_t i = 0; i < pts.size(); ++i) {
        v[i].x = pts[i].x;
        v[i].y = pts[i].y;
        v[i].z = pts[i].z;
    }
    return v;
}

// The faces share the edge between vertices 2 and 3, so they have 3 + 3 - 1 = 5 edges. In kQuad,
// vertices 2 and 3 are the ends of the square's diagonal.
const std::vector<Face> kTwoFaces = {{1, 2, 3}, {3, 2, 4}};
const std::vector<Point3> kQuad = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};

} // namespace

// A vertex number n is stored as |n| - 1, with the smaller index in `lo`. Face {3, 2, 4} after {1,
// 2, 3} shows the order: 3-2 finds entry (1, 2) and fills its `second`, then 2-4 appends (1, 3)
// and 4-3 appends (2, 3).
TEST(EdgeTable, EntriesInTheOrderTheirEdgesAreMet)
{
    struct Case {
        const char* name;
        std::vector<Face> faces;
        std::vector<MeshEdgeEntry> want;
        int check;
    };
    const Case cases[] = {
        {"two faces sharing an edge",
         kTwoFaces,
         {{0, 1, 1, 0}, {1, 2, 1, 2}, {0, 2, 1, 0}, {1, 3, 2, 0}, {2, 3, 2, 0}},
         KRT_OK},
        // The numbers differ in sign only: entered, as an edge from vertex 1 to itself; (5, 2) then meets (-2, 5).
        {"opposite signs", {{2, -2, 5}}, {{1, 1, 1, 0}, {1, 4, 1, 1}}, KRT_OK},
        // Face 1 repeats a number and is left out; its count of 0 below the largest number fails the check.
        {"repeated number", {{4, 4, 7}, {1, 2, 3}}, {{0, 1, 2, 0}, {1, 2, 2, 0}, {0, 2, 2, 0}}, KRT_ERR_EDGE_COUNT},
        // A third face on edge (1, 2) replaces the second, which then counts two edges.
        {"third face on an edge",
         {{1, 2, 3}, {2, 1, 4}, {1, 2, 5}},
         {{0, 1, 1, 3}, {1, 2, 1, 0}, {0, 2, 1, 0}, {0, 3, 2, 0}, {1, 3, 2, 0}, {1, 4, 3, 0}, {0, 4, 3, 0}},
         KRT_ERR_EDGE_COUNT},
        {"negative numbers", {{-1, -2, -3}}, {{0, 1, 1, 0}, {1, 2, 1, 0}, {0, 2, 1, 0}}, KRT_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<MeshEdgeEntry> table = tableOf(c.faces);
        EXPECT_EQ(table, c.want);
        // The check runs on failing tables too: adding the faces succeeded in every case, and a
        // wrong number of edges per triangle only comes out here.
        EXPECT_EQ(MESHEdgeTableCheck(static_cast<int>(table.size()), table.data()), c.check);
    }
}

TEST(EdgeTable, AddsStopAtTheCapacity)
{
    // Room for four entries: the first face takes three, and the second would need two more, five
    // in all.
    MeshEdgeEntry table[4] = {};
    int count = 0;
    ASSERT_EQ(MESHEdgeTableAddTriangle(1, 2, 3, 1, table, 4, &count), KRT_OK);
    // Two of the second face's edges are new and only one place is left: nothing is entered.
    EXPECT_EQ(MESHEdgeTableAddTriangle(3, 2, 4, 2, table, 4, &count), KRT_ERR_NOMEM);
    EXPECT_EQ(count, 3);
    // Entry 1 is the edge (1, 2) that both faces have. Filling it before finding out that the
    // other edges do not fit would leave triangle 2 with a single edge.
    EXPECT_EQ(table[1].second, 0) << "the shared edge is not half entered";
    EXPECT_EQ(table[3].first, 0);
    // The capacity passed is now 3, equal to the count, so the table is full for this call and the
    // next.
    EXPECT_EQ(MESHEdgeTableAdd(3, 2, 2, table, 3, &count), KRT_OK) << "a found edge needs no room";
    EXPECT_EQ(MESHEdgeTableAdd(2, 4, 2, table, 3, &count), KRT_ERR_NOMEM);
    EXPECT_EQ(MESHEdgeTableAdd(1, 2, 1, nullptr, 3, &count), KRT_ERR_ARG);
    EXPECT_EQ(MESHEdgeTableAddTriangle(1, 2, 3, 1, table, 3, nullptr), KRT_ERR_ARG);
}

TEST(EdgeTable, DegenerateTriangles)
{
    // The points bracket the tolerance: 5e-15 off a corner still counts as the same place, 2e-14
    // no longer does.
    const Point3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0}, nearA{5e-15, -5e-15, 0}, offA{2e-14, 0, 0};
    EXPECT_FALSE(MESHIsDegenerateTriangle(&a, &b, &c));
    EXPECT_TRUE(MESHIsDegenerateTriangle(&a, &b, &nearA)) << "third against first";
    EXPECT_TRUE(MESHIsDegenerateTriangle(&b, &c, &c));
    EXPECT_FALSE(MESHIsDegenerateTrianglePts(a, b, offA));
    // First against second corner; with the two cases above, each pair of corners has been the
    // coinciding one.
    EXPECT_TRUE(MESHIsDegenerateTrianglePts(nearA, a, b));
}

TEST(EdgeTable, BuiltMeshSharesTheTablesEdges)
{
    const std::vector<MeshEdgeEntry> table = tableOf(kTwoFaces);
    // An empty part to receive the mesh.
    OwnedPart part(std::vector<Mesh*>{});
    MeshVertex* vertices = vertexArray(kQuad);
    ASSERT_EQ(MESHBuildFromEdgeTable(4, 5, 2, vertices, table.data(), part.p), KRT_OK);
    ASSERT_EQ(PARTCountMeshes(part.p), 1);
    Mesh* mesh = meshtest::meshesOf(part.p)[0];
    // The mesh adopts the caller's array rather than copying it, so this test must not free it
    // after the successful build.
    EXPECT_EQ(mesh->vertices, vertices);
    EXPECT_EQ(mesh->edgestride, 1);
    // Each of the 5 edges is listed at both of its end vertices, which makes 10 places.
    EXPECT_EQ(mesh->edgepoolused, 10);
    EXPECT_EQ(MESHValidate(mesh), KRT_OK);
    // Packed: each vertex's list is its own run of the pool, in vertex order.
    EXPECT_EQ(mesh->vertices[0].edgelist, mesh->edgepool);
    // The list lengths are 2, 3, 3 and 2, so the runs start at 0, 2, 5 and 8 in the pool.
    for (int v = 1; v < 4; ++v)
        EXPECT_EQ(mesh->vertices[v].edgelist, mesh->vertices[v - 1].edgelist + mesh->vertices[v - 1].edgelistcount);
    EXPECT_EQ(mesh->vertices[1].edgelistcount, 3);
    // Edges keep the order of the table: entry 1 is (1, 2, 1, 2), and its 1-based triangle numbers
    // become pointers to triangles 0 and 1.
    EXPECT_EQ(mesh->edges[1].tri0, &mesh->triangles[0]);
    EXPECT_EQ(mesh->edges[1].tri1, &mesh->triangles[1]);
    // The normal's sign follows the edge numbering: face 2 runs counter-clockwise yet points down.
    expectPoint(mesh->triangles[0].normal, 0, 0, 1);
    expectPoint(mesh->triangles[1].normal, 0, 0, -1);
    MeshVertex* corners[3] = {};
    ASSERT_EQ(MESHGetTriangleVertices(&mesh->triangles[1], corners), KRT_OK);
    // The corners come back in the order of the face {3, 2, 4}, less one for the 0-based index.
    EXPECT_EQ(corners[0], &vertices[2]);
    EXPECT_EQ(corners[1], &vertices[1]);
    EXPECT_EQ(corners[2], &vertices[3]);
    // The build also brings the part's bounding box up to date.
    expectPoint(part.p->box.maxCorner(), 1, 1, 0);
}

TEST(EdgeTable, BuildRefusesABadTableBeforeTouchingAnything)
{
    const std::vector<MeshEdgeEntry> good = tableOf(kTwoFaces);
    struct Case {
        const char* name;
        int n, m, k;
        std::vector<MeshEdgeEntry> table;
        int want;
    };
    // The good table with entry i replaced, so a case differs from a valid input in one place.
    auto with = [&](int i, MeshEdgeEntry e) {
        std::vector<MeshEdgeEntry> t = good;
        t[i] = e;
        return t;
    };
    // Passing 4 edges drops the last entry, (2, 3, 2, 0), and leaves triangle 2 with two.
    // Replacing entry 3 by (1, 3, 1, 0) hands an edge of triangle 2 to triangle 1, which then has
    // four.
    const Case cases[] = {
        {"vertex past the count", 3, 5, 2, good, KRT_ERR_ARG},
        {"vertex index -1 (number 0)", 4, 5, 2, with(0, {-1, 1, 1, 0}), KRT_ERR_ARG},
        {"triangle past the count", 4, 5, 1, good, KRT_ERR_ARG},
        {"triangle number 0", 4, 5, 2, with(0, {0, 1, 0, 0}), KRT_ERR_ARG},
        {"second triangle negative", 4, 5, 2, with(0, {0, 1, 1, -1}), KRT_ERR_ARG},
        {"triangle with two edges", 4, 4, 2, good, KRT_ERR_EDGE_COUNT},
        {"triangle with four edges", 4, 5, 2, with(3, {1, 3, 1, 0}), KRT_ERR_EDGE_COUNT},
        {"no triangles", 4, 5, 0, good, KRT_ERR_ARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedPart part(std::vector<Mesh*>{});
        MeshVertex* vertices = vertexArray(kQuad);
        // A marker value: a build that began to count edges per vertex before checking the table
        // would overwrite it.
        vertices[2].edgelistcount = 42;
        EXPECT_EQ(MESHBuildFromEdgeTable(c.n, c.m, c.k, vertices, c.table.data(), part.p), c.want);
        EXPECT_EQ(PARTCountMeshes(part.p), 0);
        EXPECT_EQ(vertices[2].edgelistcount, 42) << "the caller's vertices untouched";
        EXPECT_EQ(vertices[2].edgelist, nullptr);
        // After a refused build the array still belongs to the caller.
        std::free(vertices);
    }
    MeshVertex* vertices = vertexArray(kQuad);
    EXPECT_EQ(MESHBuildFromEdgeTable(4, 5, 2, vertices, good.data(), nullptr), KRT_ERR_ARG);
    std::free(vertices);
}

TEST(EdgeTable, DumpWritesTheTableAndTheCounts)
{
    const std::string path = ::testing::TempDir() + "kestrova_edge_dump.txt";
    const std::wstring wide(path.begin(), path.end());
    // Reads the file afresh on each call, since the test dumps to the same path twice.
    auto linesOf = [&]() {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    // Face 2 lost its second edge to face 3, face 1 kept three.
    const std::vector<MeshEdgeEntry> table = tableOf({{1, 2, 3}, {2, 3, 4}, {3, 2, 5}});
    // The dump does not judge the table: triangle 2 has only two edges and the call still
    // succeeds, listing the 2 among the counts.
    ASSERT_EQ(MESHEdgeTableDump(wide.c_str(), static_cast<int>(table.size()), table.data()), KRT_OK);
    EXPECT_EQ(linesOf(), (std::vector<std::string>{
                             "Scratchpad Dump", "---------------", "0)  0     1     1     0", "1)  1     2     1     3",
                             "2)  0     2     1     0", "3)  2     3     2     0", "4)  1     3     2     0",
                             "5)  1     4     3     0", "6)  2     4     3     0", "", "", "", "Triangle Edge Counts",
                             "--------------------", "1)  3", "2)  2", "3)  3"}));
    // A count of 0 with a valid pointer is accepted and gives the headings alone. The file holds
    // nothing of the first dump, so it is overwritten rather than extended.
    const MeshEdgeEntry none[1] = {};
    ASSERT_EQ(MESHEdgeTableDump(wide.c_str(), 0, none), KRT_OK);
    EXPECT_EQ(linesOf(), (std::vector<std::string>{"Scratchpad Dump", "---------------", "", "", "",
                                                   "Triangle Edge Counts", "--------------------"}));
    std::remove(path.c_str());

    // A null path and a null table give the same status, even with a count of 0.
    EXPECT_EQ(MESHEdgeTableDump(nullptr, 0, none), KRT_ERR_EMPTY);
    EXPECT_EQ(MESHEdgeTableDump(wide.c_str(), 0, nullptr), KRT_ERR_EMPTY);
    EXPECT_EQ(MESHEdgeTableDump(L"", 0, none), KRT_ERR_ARG);
    EXPECT_EQ(MESHEdgeTableDump(L"/nonexistent-dir/kestrova/dump.txt", 0, none), KRT_ERR_OPEN);
    EXPECT_EQ(MESHEdgeTableCheck(0, nullptr), KRT_ERR_EMPTY);
}
